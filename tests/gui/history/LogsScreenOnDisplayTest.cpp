// The log history in the program's window on a display of a given resolution, as a user sees
// it: the date row while entries open and close, and an entry of a long value with long lists
// after it. Off such a display every test is skipped; HARVEL_SCREEN_SHOTS=<folder> keeps what
// the display shows there.
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "core/KavriDpi.h"
#include "history/LogsScreen.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogFileParser.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriController.h"
#include "shell/KavriWindow.h"
#include "support/Files.h"
#include "support/OnDisplay.h"
#include "support/TestSettings.h"
#include "support/TestTranslations.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::DisplayDpi;

const QDate kDay(2024, 5, 1);

int64_t Noon() { return QDateTime(kDay, QTime(12, 0, 0)).toSecsSinceEpoch(); }

// One module's block of the run at noon: a device of the given properties and one failed test
// of `messages` errors.
std::string Block(const std::string& module, const std::string& properties, int messages) {
  const std::string time = "20240501T120000+0000 ";
  std::string block = "+++ " + time + module + " " + std::to_string(Noon()) + "\nUDI: " + module +
                      "-0\n" + properties + "START TESTS\n" + time + "START PATTERN\n";
  char line[96];
  for (int i = 0; i < messages; ++i) {
    std::snprintf(line, sizeof line, "ERROR Data mismatch at address 0x%08X CODE 1\n",
                  0x100000 + 8 * i);
    block += time + line;
  }
  return block + time + "STOP PATTERN FAILED 60 S\nSTOP TESTS 0\n--- " + module + "\n";
}

class LogsScreenOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DisplayDpi() == 0) GTEST_SKIP() << "not on a display of a known resolution";
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    window_ = harvel_test::ProgramWindow(&controller_);
    screen_ = std::make_unique<LogsScreen>(controller_);
    controller_->AddDefaultScreen(screen_.get());
    ASSERT_TRUE(harvel_test::ShowOnDisplay(window_.get()));
    controller_->GoToScreen(screen_.get());
  }
  void TearDown() override {
    screen_.reset();
    window_.reset();
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = screen_->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  void WriteLog(const std::string& text) {
    ASSERT_TRUE(harvel_test::WriteFile(settings_.root() + "/var/lib/harvel/mordu/mordu.log", text));
  }
  // Searches the day and waits until the list is shown.
  void SearchTheDay() {
    Child<QDateEdit>("from_dateEdit")->setDate(kDay);
    Child<QDateEdit>("to_dateEdit")->setDate(kDay);
    QTest::mouseClick(Child<QPushButton>("search_pushButton"), Qt::LeftButton);
    QString message;
    ASSERT_TRUE(harvel_test::WaitUntil([&] { return !screen_->isBusy(message); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_EQ(Child<QStackedWidget>("logs_stackedWidget")->currentWidget()->objectName(),
              QStringLiteral("results_page"));
  }
  void OpenEntry(int row) {
    QWidget* cell = Child<QTableWidget>("results_tableWidget")->cellWidget(row, 0);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->findChild<ClickableQLabel*>(), Qt::LeftButton);
    QTest::qWait(50);
  }
  // Where the date row and its labels stand in the window, once the display has laid it out.
  std::map<std::string, std::string> DateRow() {
    QTest::qWait(200);
    std::map<std::string, std::string> row;
    for (const char* name :
         {"from_label", "to_label", "from_dateEdit", "to_dateEdit", "search_pushButton"}) {
      QWidget* widget = Child<QWidget>(name);
      const QPoint at = widget->mapTo(window_.get(), QPoint(0, 0));
      row[name] = QStringLiteral("%1,%2 %3x%4")
                      .arg(at.x())
                      .arg(at.y())
                      .arg(widget->width())
                      .arg(widget->height())
                      .toStdString();
    }
    return row;
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  std::unique_ptr<KavriWindow> window_;
  KavriController* controller_ = nullptr;
  std::unique_ptr<LogsScreen> screen_;
};

// The date row and its labels stay where they stand when an entry opens, while paging, and
// back on the list.
TEST_F(LogsScreenOnDisplayTest, DateRowStaysWhenAnEntryOpensAndCloses) {
  WriteLog(Block("STORAGE", "", 1) + Block("MEMORY", "", 2));
  const auto on_entering = DateRow();
  SearchTheDay();
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_list"));
  EXPECT_EQ(DateRow(), on_entering) << "on the list";
  OpenEntry(0);
  ASSERT_TRUE(Child<QLabel>("log_entry_index_label")->isVisible());
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_entry"));
  EXPECT_EQ(DateRow(), on_entering) << "with an entry open";
  QTest::mouseClick(Child<QPushButton>("next_entry_pushButton"), Qt::LeftButton);
  EXPECT_EQ(DateRow(), on_entering) << "on the next entry";
  QTest::mouseClick(screen_->back_to_results_button(), Qt::LeftButton);
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_back_to_results"));
  EXPECT_EQ(DateRow(), on_entering) << "back on the list";
}

// With the display's own margins and fonts: the status line shows its message whole, and
// the paging buttons stand at the same place for "3 of 48" as for "49 of 49".
TEST_F(LogsScreenOnDisplayTest, StatusLineIsWholeAndPagingButtonsStayPut) {
  WriteLog(Block("STORAGE", "", 1));
  Child<QDateEdit>("from_dateEdit")->setDate(kDay.addDays(-3));
  Child<QDateEdit>("to_dateEdit")->setDate(kDay.addDays(-2));
  QTest::mouseClick(Child<QPushButton>("search_pushButton"), Qt::LeftButton);
  QString message;
  ASSERT_TRUE(harvel_test::WaitUntil([&] { return !screen_->isBusy(message); }, 60000));
  QTest::qWait(200);
  QLabel* status = Child<QLabel>("log_status_label");
  ASSERT_TRUE(status->isVisible());
  EXPECT_GE(status->contentsRect().height(), status->fontMetrics().height() - 1);
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_no_entries"));

  // Runs a minute apart, each of one module.
  auto runs = [](int count) {
    std::string log;
    for (int i = 0; i < count; ++i) {
      std::string block = Block("M" + std::to_string(i), "", 0);
      const std::string noon = std::to_string(Noon());
      block.replace(block.find(noon), noon.size(), std::to_string(Noon() + 60 * i));
      log += block;
    }
    return log;
  };
  QPushButton* previous = Child<QPushButton>("previous_entry_pushButton");
  WriteLog(runs(48));
  SearchTheDay();
  OpenEntry(2);
  QTest::qWait(200);
  ASSERT_EQ(Child<QLabel>("log_entry_index_label")->text(), QStringLiteral("Entry: 3 of 48"));
  const QPoint at_3_of_48 = previous->mapTo(window_.get(), QPoint());
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_pager_3_of_48"));
  WriteLog(runs(49));
  SearchTheDay();
  OpenEntry(0);
  for (int i = 1; i < 49; ++i) {
    QTest::mouseClick(Child<QPushButton>("next_entry_pushButton"), Qt::LeftButton);
  }
  QTest::qWait(200);
  ASSERT_EQ(Child<QLabel>("log_entry_index_label")->text(), QStringLiteral("Entry: 49 of 49"));
  EXPECT_EQ(previous->mapTo(window_.get(), QPoint()), at_3_of_48);
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_pager_49_of_49"));
}

// An entry whose MODEL is a long value, with its SERIAL after it and a test of many messages:
// the value is cut, and the serial number and the test's first messages are shown.
TEST_F(LogsScreenOnDisplayTest, ALongValueLeavesTheListsAfterItTheirFirstItems) {
  const int messages = 300000;
  WriteLog(Block("STORAGE", "MODEL: " + std::string(280000, 'M') + "\nSERIAL: S3Z9NB0K123456\n",
                 messages));
  SearchTheDay();
  OpenEntry(0);
  QTextEdit* view = Child<QTextEdit>("log_entry_textEdit");
  const QString shown = view->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("characters not shown")));
  EXPECT_TRUE(shown.contains(QStringLiteral("S3Z9NB0K123456")));
  EXPECT_EQ(shown.count(QStringLiteral("Data mismatch")), SHOWN_LIST_ITEMS);
  EXPECT_TRUE(shown.contains(
      QStringLiteral("(list cut: %1 messages not shown").arg(messages - SHOWN_LIST_ITEMS)));
  // Where the value is cut, and what follows it.
  const QTextCursor cut = view->document()->find(QStringLiteral("(value cut:"));
  ASSERT_FALSE(cut.isNull());
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->value() + view->cursorRect(cut).top() - view->viewport()->height() / 4);
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_long_value"));
}

// A log that another program writes anew under every reading: the search ends with the note,
// in full, on the message page.
TEST_F(LogsScreenOnDisplayTest, ALogThatKeepsChangingShowsItsNote) {
  const std::string path = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  const std::string first = Block("STORAGE", "", 1);
  const std::string second = Block("MEMORY", "", 3);
  WriteLog(first);
  std::atomic<int> reads{0};
  LogFileParser::SetReadHookForTesting([&](uint64_t) {
    harvel_test::WriteFile(path, reads.fetch_add(1) % 2 == 0 ? second : first);
  });
  Child<QDateEdit>("from_dateEdit")->setDate(kDay);
  Child<QDateEdit>("to_dateEdit")->setDate(kDay);
  QTest::mouseClick(Child<QPushButton>("search_pushButton"), Qt::LeftButton);
  QString message;
  ASSERT_TRUE(harvel_test::WaitUntil([&] { return !screen_->isBusy(message); }, 60000));
  LogFileParser::SetReadHookForTesting(nullptr);
  QCoreApplication::processEvents();
  QLabel* note = Child<QLabel>("log_status_label");
  EXPECT_EQ(note->text(), QStringLiteral("The log file changed while it was read. Search again."));
  EXPECT_TRUE(note->isVisible());
  EXPECT_GE(note->width(), note->sizeHint().width());
  harvel_test::KeepShot(window_.get(), QStringLiteral("history_log_changed"));
}

}  // namespace
