// The log history against a fixture log in the service's default log folder: search by
// days, the result list, paging, page states, stopping, exports and the DPI steps.
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QResource>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/KavriContext.h"
#include "core/KavriDpi.h"
#include "history/LogsScreen.h"
#include "logs/export/ReportDialogs.h"
#include "logs/reading/LogFileParser.h"
#include "mordu_service/InputRequest.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriController.h"
#include "support/Files.h"
#include "support/QtFiles.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::WaitUntil;

const QDate kDay(2024, 5, 1);

int64_t At(QDate day, int hour, int minute, int second) {
  return QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
}

// One module's block of a run with one test of the given result.
std::string Block(const std::string& module, int64_t group, const std::string& result) {
  return "+++ 20240501T120000+0000 " + module + " " + std::to_string(group) + "\nUDI: " + module +
         "-0\nSTART TESTS\n20240501T120000+0000 START T\n"
         "20240501T120000+0000 STOP T " +
         result + " 1 S\nSTOP TESTS 0\n--- " + module + "\n";
}

// Where Tab goes from `widget`: the next widget of the focus chain that takes Tab focus.
QWidget* NextTabStop(QWidget* widget) {
  QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

// A screen of a flow, to be parked while the log history is visited.
class FlowScreen : public KavriScreen {
 public:
  explicit FlowScreen(KavriController* controller) : KavriScreen(controller) {}
  bool isBusy(QString&) override { return false; }
  void Stop() override { emit Stopped(this); }
  void Unload() override { loaded_ = false; }
};

class LogsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    controller_ = std::make_unique<KavriController>(nullptr);
    controller_->resize(800, 520);
    screen_ = std::make_unique<LogsScreen>(controller_.get());
    controller_->AddDefaultScreen(screen_.get());
    flow_ = std::make_unique<FlowScreen>(controller_.get());
    controller_->AddFlowScreen(flow_.get(), false);
  }
  void TearDown() override {
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    KavriDpi::SetPhysicalDpiYForTesting(0);
    screen_.reset();
    controller_->RemoveFlowScreen(flow_.get());
    flow_.reset();
    controller_.reset();
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  void WriteLog(const std::string& text) {
    ASSERT_TRUE(harvel_test::WriteFile(settings_.root() + "/var/lib/harvel/mordu/mordu.log", text));
  }
  // The usual fixture: a run just before the day, one at its first second, one of three
  // modules at noon, one at its last second, and one on the next day.
  void WriteDayLog() {
    WriteLog(Block("BEFORE", At(kDay, 0, 0, 0) - 1, "SUCCESS") +
             Block("MIDNIGHT", At(kDay, 0, 0, 0), "NOT_APPLICABLE") +
             Block("STORAGE", At(kDay, 12, 0, 0), "SUCCESS") +
             Block("MEMORY", At(kDay, 12, 0, 0), "FAILED") +
             Block("PROCESSOR", At(kDay, 12, 0, 0), "WARNING") +
             Block("LAST", At(kDay, 23, 59, 59), "SUCCESS") +
             Block("NEXT", At(kDay.addDays(1), 9, 0, 0), "SUCCESS"));
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = screen_->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QStackedWidget* Pages() { return Child<QStackedWidget>("logs_stackedWidget"); }
  QTableWidget* Table() { return Child<QTableWidget>("results_tableWidget"); }
  QString Label(const char* name) { return Child<QLabel>(name)->text(); }

  // The last day is widened first, so that no step reverses the interval (which swaps it).
  void SetDays(QDate from, QDate to) {
    Child<QDateEdit>("to_dateEdit")->setDate(QDate::currentDate());
    Child<QDateEdit>("from_dateEdit")->setDate(from);
    Child<QDateEdit>("to_dateEdit")->setDate(to);
  }
  // Searches the given days and waits until the search has ended.
  void Search(QDate from, QDate to) {
    SetDays(from, to);
    QTest::mouseClick(Child<QPushButton>("search_pushButton"), Qt::LeftButton);
    QString message;
    ASSERT_TRUE(WaitUntil([&] { return !screen_->isBusy(message); }));
    QCoreApplication::processEvents();
  }
  // The screen in a window on screen, then a search of the day.
  void ShowAndSearch(QDate day) {
    controller_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller_.get()));
    controller_->GoToScreen(screen_.get());
    Search(day, day);
  }
  ClickableQLabel* Row(int i) {
    QWidget* cell = Table()->cellWidget(i, 0);
    return cell == nullptr ? nullptr : cell->findChild<ClickableQLabel*>();
  }
  QStringList Titles() {
    QStringList titles;
    for (const HtmlLogEntry& entry : screen_->entries()) titles.append(entry.title_);
    return titles;
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  std::unique_ptr<KavriController> controller_;
  std::unique_ptr<LogsScreen> screen_;
  std::unique_ptr<FlowScreen> flow_;
};

TEST_F(LogsScreenTest, SearchListsTheDayNewestFirstWithStatusesAndPagesThroughTheEntries) {
  WriteDayLog();
  controller_->GoToScreen(screen_.get());
  Search(kDay, kDay);
  ASSERT_EQ(Pages()->currentIndex(), LogsScreen::RESULTS_PAGE);
  // The three-module run keeps its modules together; midnight belongs to the day, its last
  // second does not.
  EXPECT_EQ(Titles(), QStringList({"STORAGE", "MEMORY", "PROCESSOR", "MIDNIGHT"}));
  EXPECT_EQ(Label("results_label"), "4 RESULT(S)");
  ASSERT_EQ(Table()->rowCount(), 4);

  const char* icons[] = {"icn_OK16x16", "icn_Error16x16", "icn_Warning16x16",
                         "icn_Unsupported16x16"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QList<QLabel*> labels = Table()->cellWidget(i, 0)->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->text(), QString::number(i + 1) + ". ");
    const QPixmap icon = labels[1]->pixmap(Qt::ReturnByValue);
    const QImage expected =
        QPixmap(QStringLiteral(":/kavri/Resources/Images/Statuses/%1.png").arg(icons[i])).toImage();
    EXPECT_FALSE(expected.isNull());
    EXPECT_EQ(icon.toImage(), expected);
    EXPECT_EQ(Row(i)->text(), screen_->entries()[i].title_ + " - " + screen_->entries()[i].date_);
    // Number labels share one width, so the icons line up.
    EXPECT_EQ(labels[0]->width(), Table()->cellWidget(0, 0)->findChildren<QLabel*>()[0]->width());
    if (i < 3) {
      EXPECT_EQ(NextTabStop(Row(i)), Row(i + 1));  // Tab walks the list
    }
  }

  QTest::mouseClick(Row(2), Qt::LeftButton);
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::LOG_ENTRIES_PAGE);
  EXPECT_EQ(Label("log_entry_header_label"), "PROCESSOR - " + screen_->entries()[2].date_);
  EXPECT_EQ(Label("log_entry_index_label"), "ENTRY: 3 OF 4");
  EXPECT_FALSE(Child<QTextEdit>("log_entry_textEdit")->toPlainText().isEmpty());
  QPushButton* previous = Child<QPushButton>("previous_entry_pushButton");
  QPushButton* next = Child<QPushButton>("next_entry_pushButton");
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(Label("log_entry_index_label"), "ENTRY: 4 OF 4");
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(previous->isEnabled());

  QTest::mouseClick(screen_->back_to_results_button(), Qt::LeftButton);
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::RESULTS_PAGE);
  EXPECT_EQ(Table()->rowCount(), 4);
  // Space on a row opens it like a click.
  QTest::keyClick(Row(0), Qt::Key_Space);
  EXPECT_EQ(Label("log_entry_index_label"), "ENTRY: 1 OF 4");
  EXPECT_FALSE(previous->isEnabled());
}

// The index line is as wide for "1 OF 49" as for "49 OF 49": the paging buttons below it
// stay where they stand while the numbers change.
TEST_F(LogsScreenTest, PagingButtonsStayPutWhateverTheIndexLineReads) {
  std::string log;
  for (int i = 0; i < 49; ++i) log += Block("M" + std::to_string(i), At(kDay, 8, i, 0), "SUCCESS");
  WriteLog(log);
  ShowAndSearch(kDay);
  ASSERT_EQ(Table()->rowCount(), 49);
  QPushButton* previous = Child<QPushButton>("previous_entry_pushButton");
  QPushButton* next = Child<QPushButton>("next_entry_pushButton");
  auto place = [&] {
    QCoreApplication::processEvents();
    return std::make_pair(previous->mapTo(screen_.get(), QPoint()),
                          next->mapTo(screen_.get(), QPoint()));
  };
  QTest::mouseClick(Row(0), Qt::LeftButton);
  ASSERT_EQ(Label("log_entry_index_label"), "ENTRY: 1 OF 49");
  const auto first = place();
  for (int i = 1; i < 49; ++i) {
    QTest::mouseClick(next, Qt::LeftButton);
    SCOPED_TRACE(Label("log_entry_index_label").toStdString());
    ASSERT_EQ(place(), first);
  }
  EXPECT_EQ(Label("log_entry_index_label"), "ENTRY: 49 OF 49");
}

TEST_F(LogsScreenTest, RunsAreFoundByTheirStartTimesWhateverTheRunCount) {
  WriteDayLog();
  controller_->GoToScreen(screen_.get());
  // With a run count of 0 the groups must still be keyed by their numbers.
  controller_->execution_context()->run_times_ = 0;
  Search(kDay, kDay.addDays(1));
  EXPECT_EQ(Titles(), QStringList({"NEXT", "LAST", "STORAGE", "MEMORY", "PROCESSOR", "MIDNIGHT"}));

  Search(kDay.addDays(1), kDay.addDays(1));
  ASSERT_EQ(Titles(), QStringList({"NEXT"}));
  EXPECT_EQ(Label("results_label"), "1 RESULT(S)");
  QTest::mouseClick(Row(0), Qt::LeftButton);
  EXPECT_EQ(Label("log_entry_index_label"), "ENTRY: 1 OF 1");
  EXPECT_FALSE(Child<QPushButton>("previous_entry_pushButton")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>("next_entry_pushButton")->isEnabled());
}

// A search lets go of the list before it starts reading: two lists are never held at once.
TEST_F(LogsScreenTest, ANewSearchReleasesThePreviousListBeforeItReads) {
  WriteDayLog();
  controller_->GoToScreen(screen_.get());
  Search(kDay, kDay);
  ASSERT_EQ(screen_->entries().size(), 4);
  QTest::mouseClick(Row(1), Qt::LeftButton);
  // The loading page comes before the new read's thread starts.
  int held = -1;
  int rows = -1;
  QObject::connect(Pages(), &QStackedWidget::currentChanged, [&](int page) {
    if (page != LogsScreen::LOADING_PAGE) return;
    held = screen_->entries().capacity();
    rows = Table()->rowCount();
  });
  Search(kDay.addDays(1), kDay.addDays(1));
  EXPECT_EQ(held, 0);
  EXPECT_EQ(rows, 0);
  ASSERT_EQ(Titles(), QStringList({"NEXT"}));
  QTest::mouseClick(Row(0), Qt::LeftButton);
  EXPECT_EQ(Label("log_entry_header_label"), "NEXT - " + screen_->entries()[0].date_);
}

TEST_F(LogsScreenTest, EmptyIntervalAndMissingLogShowTheirMessageAndGiveTheControlsBack) {
  controller_->GoToScreen(screen_.get());
  QSignalSpy hidden(controller_.get(), &KavriController::GlobalButtonsHidden);
  QSignalSpy shown(controller_.get(), &KavriController::GlobalButtonsShown);
  Search(kDay, kDay);  // no log at all
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::STATUS_PAGE);
  EXPECT_EQ(Label("log_status_label"), "LOG_FILE_NOT_FOUND");
  EXPECT_EQ(hidden.count(), 1);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(Child<QPushButton>("search_pushButton")->isEnabled());
  EXPECT_TRUE(Child<QDateEdit>("from_dateEdit")->isEnabled());
  EXPECT_TRUE(Child<QDateEdit>("to_dateEdit")->isEnabled());

  WriteDayLog();
  Search(kDay.addDays(-3), kDay.addDays(-2));
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::STATUS_PAGE);
  EXPECT_EQ(Label("log_status_label"), "NO_LOGS_FOUND_ON_INTERVAL");
  EXPECT_TRUE(screen_->entries().isEmpty());
  EXPECT_EQ(shown.count(), 2);
  EXPECT_TRUE(Child<QPushButton>("search_pushButton")->isEnabled());
}

// Another program writes the log anew under every reading of it: the search ends with the
// note, lists nothing of what it read and gives the controls back.
TEST_F(LogsScreenTest, ALogThatKeepsChangingEndsTheSearchWithItsNote) {
  controller_->GoToScreen(screen_.get());
  WriteDayLog();
  Search(kDay, kDay);
  ASSERT_EQ(Pages()->currentIndex(), LogsScreen::RESULTS_PAGE);
  const std::string path = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  const std::string other = Block("OTHER", At(kDay, 13, 0, 0), "FAILED");
  const std::string day_log = harvel_test::ReadFile(path);
  std::atomic<int> reads{0};
  LogFileParser::SetReadHookForTesting([&](uint64_t) {
    harvel_test::WriteFile(path, reads.fetch_add(1) % 2 == 0 ? other : day_log);
  });
  Search(kDay, kDay);
  LogFileParser::SetReadHookForTesting(nullptr);
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::STATUS_PAGE);
  EXPECT_EQ(Label("log_status_label"), "LOG_FILE_CHANGED");
  EXPECT_TRUE(screen_->entries().isEmpty());
  EXPECT_EQ(Table()->rowCount(), 0);
  EXPECT_TRUE(Child<QPushButton>("search_pushButton")->isEnabled());
  EXPECT_TRUE(Child<QDateEdit>("from_dateEdit")->isEnabled());

  // Quiet again, the next search lists the log as it is.
  Search(kDay, kDay);
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::RESULTS_PAGE);
}

TEST_F(LogsScreenTest, ActionButtonsOfEachPageWithAndWithoutAParkedFlowScreen) {
  WriteDayLog();
  // Which of back, navigator, index line, export entry, export all, back to results show.
  auto state = [&] {
    std::string s;
    for (QWidget* w : {static_cast<QWidget*>(screen_->back_button()),
                       Child<QWidget>("log_entry_navigator_container_widget"),
                       Child<QWidget>("log_entry_index_label"),
                       static_cast<QWidget*>(screen_->export_entry_button()),
                       static_cast<QWidget*>(screen_->export_all_button()),
                       static_cast<QWidget*>(screen_->back_to_results_button())}) {
      s += w->isHidden() ? '-' : 'x';
    }
    return s;
  };
  for (bool parked : {false, true}) {
    SCOPED_TRACE(parked ? "parked" : "not parked");
    if (parked) {
      controller_->GoToScreen(flow_.get());
      controller_->GoToScreen(screen_.get());
      ASSERT_TRUE(controller_->HasBackgroundFlowScreen());
    } else {
      controller_->GoToScreen(screen_.get());
    }
    const std::string back = parked ? "x" : "-";
    EXPECT_EQ(Pages()->currentIndex(), LogsScreen::EMPTY_PAGE);
    EXPECT_EQ(state(), back + "-----");
    Search(kDay.addDays(-3), kDay.addDays(-2));
    EXPECT_EQ(state(), back + "-----");  // status page
    Search(kDay, kDay);
    EXPECT_EQ(state(), back + "---x-");
    QTest::mouseClick(Row(0), Qt::LeftButton);
    EXPECT_EQ(state(), "-xxx-x");
    Pages()->setCurrentIndex(LogsScreen::LOADING_PAGE);
    EXPECT_EQ(state(), "------");
    Pages()->setCurrentIndex(LogsScreen::RESULTS_PAGE);
    if (parked) {
      QTest::mouseClick(screen_->back_button(), Qt::LeftButton);
      EXPECT_EQ(controller_->current_screen(), flow_.get());
      EXPECT_TRUE(screen_->entries().isEmpty());  // leaving empties the list
    }
  }
}

TEST_F(LogsScreenTest, DatesSwapWhenReversedStayWithinTheirLimitsAndResetOnEntry) {
  controller_->GoToScreen(screen_.get());
  QDateEdit* from = Child<QDateEdit>("from_dateEdit");
  QDateEdit* to = Child<QDateEdit>("to_dateEdit");
  const QDate today = QDate::currentDate();
  EXPECT_EQ(from->date(), today);
  EXPECT_EQ(to->date(), today);
  from->setDate(kDay);
  to->setDate(kDay.addDays(-5));  // before the first day: the two change places
  EXPECT_EQ(from->date(), kDay.addDays(-5));
  EXPECT_EQ(to->date(), kDay);
  to->setDate(today.addDays(1));
  EXPECT_EQ(to->date(), today);
  from->setDate(QDate(1969, 12, 31));
  EXPECT_EQ(from->date(), QDate(1970, 1, 1));
  EXPECT_EQ(to->maximumDate(), today);
  EXPECT_EQ(from->minimumDate(), QDate(1970, 1, 1));

  WriteDayLog();
  Search(kDay, kDay);
  EXPECT_EQ(Table()->rowCount(), 4);
  controller_->GoToScreen(flow_.get());
  controller_->GoToScreen(screen_.get());
  EXPECT_EQ(from->date(), today);
  EXPECT_EQ(to->date(), today);
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::EMPTY_PAGE);
  EXPECT_EQ(Table()->rowCount(), 0);
  EXPECT_TRUE(screen_->entries().isEmpty());
}

TEST_F(LogsScreenTest, StopAnswersAtOnceWhenIdleAndAfterTheSearchOtherwise) {
  controller_->GoToScreen(screen_.get());
  QSignalSpy stopped(screen_.get(), &KavriScreen::Stopped);
  screen_->Stop();
  EXPECT_EQ(stopped.count(), 1);

  // A log long enough that the abort is seen before its first group is read.
  std::string log;
  for (int run = 0; run < 20000; ++run) log += Block("STORAGE", At(kDay, 0, 0, 0) + run, "SUCCESS");
  WriteLog(log);
  SetDays(kDay, kDay);
  QTest::mouseClick(Child<QPushButton>("search_pushButton"), Qt::LeftButton);
  QString message;
  EXPECT_TRUE(screen_->isBusy(message));
  screen_->Stop();
  EXPECT_EQ(stopped.count(), 1);
  ASSERT_TRUE(WaitUntil([&] { return stopped.count() == 2; }));
  EXPECT_FALSE(screen_->isBusy(message));
  // Aborted on the way to closing: the loading page and the disabled controls stay.
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::LOADING_PAGE);
  EXPECT_FALSE(Child<QPushButton>("search_pushButton")->isEnabled());
  EXPECT_TRUE(screen_->entries().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(stopped.count(), 2);
}

TEST_F(LogsScreenTest, DestroyedWhileTheReaderWaitsForTheListItStopsItAndWaits) {
  WriteDayLog();
  controller_->GoToScreen(screen_.get());
  SetDays(kDay, kDay);
  QTest::mouseClick(Child<QPushButton>("search_pushButton"), Qt::LeftButton);
  // No event is handled meanwhile: the reader ends up waiting for the list to be built.
  QThread::msleep(500);
  screen_.reset();
  SUCCEED();
}

TEST_F(LogsScreenTest, ExportsTheEntryShownAndEveryEntry) {
  WriteDayLog();
  harvel_test::TempFolder out;
  const QString dir = QString::fromStdString(out.path());
  QString answer, answer_filter, filter, default_name;
  QStringList dialogs;
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString& name, const QString& offered, QString* chosen) {
        default_name = name;
        filter = offered;
        if (chosen != nullptr) *chosen = answer_filter;
        return answer;
      });
  ReportDialogs::SetResultDialogForTesting([&](QWidget*, mordu_service::InputRequest& request) {
    dialogs.append(QString::fromStdString(request.title_ + "/" + request.text_));
    request.answer_ = mordu_service::ANSWER_OK;
  });
  controller_->GoToScreen(screen_.get());
  Search(kDay, kDay);

  answer = dir + "/all.html";
  answer_filter = "HTML_FILES (*.html)";
  QTest::mouseClick(screen_->export_all_button(), Qt::LeftButton);
  EXPECT_EQ(default_name, "harvel_diagnostics_log.html");
  EXPECT_FALSE(filter.contains("pdf"));
  EXPECT_TRUE(QFileInfo::exists(dir + "/all.html"));
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::RESULTS_PAGE);

  QTest::mouseClick(Row(1), Qt::LeftButton);
  answer = dir + "/memory.pdf";
  answer_filter = "PDF_FILES (*.pdf)";
  QTest::mouseClick(screen_->export_entry_button(), Qt::LeftButton);
  EXPECT_TRUE(filter.contains("pdf"));
  EXPECT_GT(QFileInfo(dir + "/memory.pdf").size(), 0);
  EXPECT_EQ(dialogs,
            QStringList({"LOG_SAVED_HEADER/LOG_SAVED_OK", "LOG_SAVED_HEADER/LOG_SAVED_OK"}));
  EXPECT_EQ(Pages()->currentIndex(), LogsScreen::LOG_ENTRIES_PAGE);
  EXPECT_EQ(screen_->current_entry(), 1);

  // A folder that is not there fails, and says so.
  answer = dir + "/missing/one.html";
  answer_filter = "HTML_FILES (*.html)";
  QTest::mouseClick(screen_->export_entry_button(), Qt::LeftButton);
  EXPECT_EQ(dialogs.last(), "ERROR/LOG_SAVE_FAILED");
}

TEST_F(LogsScreenTest, NamesFromTheLogAreShownAndExportedAsText) {
  // A NUL byte is shown with what follows it, never taken for the name's end.
  const std::string name("<i>ODD</i>\x1b[31m\0HIDDEN", 22);
  WriteLog(Block(name, At(kDay, 12, 0, 0), "SUCCESS"));
  harvel_test::TempFolder out;
  const QString page = QString::fromStdString(out.path()) + "/all.html";
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString&, const QString&, QString* chosen) {
        if (chosen != nullptr) *chosen = "HTML_FILES (*.html)";
        return page;
      });
  ReportDialogs::SetResultDialogForTesting([](QWidget*, mordu_service::InputRequest& request) {
    request.answer_ = mordu_service::ANSWER_OK;
  });
  controller_->GoToScreen(screen_.get());
  Search(kDay, kDay);
  ASSERT_EQ(Titles(), QStringList({QString::fromStdString(name)}));
  // The control characters read as the console shows them, never as boxes.
  EXPECT_EQ(Row(0)->textFormat(), Qt::PlainText);
  EXPECT_TRUE(Row(0)->text().startsWith("<i>ODD</i>\\x1b[31m\\x00HIDDEN - "))
      << Row(0)->text().toStdString();
  QTest::mouseClick(Row(0), Qt::LeftButton);
  QLabel* header = Child<QLabel>("log_entry_header_label");
  EXPECT_EQ(header->textFormat(), Qt::PlainText);
  EXPECT_TRUE(header->text().startsWith("<i>ODD</i>\\x1b[31m\\x00HIDDEN - "))
      << header->text().toStdString();
  QTest::mouseClick(screen_->back_to_results_button(), Qt::LeftButton);
  QTest::mouseClick(screen_->export_all_button(), Qt::LeftButton);
  const QString index = harvel_test::ReadText(page);
  EXPECT_TRUE(index.contains("&lt;i&gt;ODD&lt;/i&gt;\\x1b[31m\\x00HIDDEN"));
  EXPECT_FALSE(index.contains("<i>ODD"));
  EXPECT_FALSE(index.contains(QChar(0x1b)));
}

TEST_F(LogsScreenTest, DateControlsGrowWithThePhysicalVerticalDpi) {
  struct Case {
    double dpi;
    int width, edit_height, button_height;
  };
  const Case cases[] = {
      {96, 100, 27, 28}, {130, 115, 33, 34}, {150, 130, 40, 41}, {200, 180, 40, 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    KavriDpi::SetPhysicalDpiYForTesting(c.dpi);
    LogsScreen screen(controller_.get());
    controller_->AddDefaultScreen(&screen);
    controller_->GoToScreen(&screen);
    for (const char* name : {"from_dateEdit", "to_dateEdit"}) {
      QDateEdit* edit = screen.findChild<QDateEdit*>(QLatin1String(name));
      EXPECT_EQ(edit->minimumWidth(), c.width);
      EXPECT_EQ(edit->minimumHeight(), c.edit_height);
    }
    EXPECT_EQ(screen.findChild<QPushButton*>("search_pushButton")->minimumHeight(),
              c.button_height);
    controller_->GoToScreen(screen_.get());
    controller_->RemoveDefaultScreen(&screen);
  }
}

TEST_F(LogsScreenTest, AListOfThousandsKeepsItsOrderNumbersIconsTabOrderAndEntries) {
  const char* results[] = {"SUCCESS", "FAILED", "NOT_APPLICABLE", "ABORTED", "WARNING", "INVALID"};
  const char* icons[] = {"icn_OK16x16",      "icn_Error16x16",   "icn_Unsupported16x16",
                         "icn_Aborted16x16", "icn_Warning16x16", "icn_Invalid_16x16"};
  constexpr int kRuns = 3000;
  std::string log;
  for (int run = 0; run < kRuns; ++run) {
    log += Block("M" + std::to_string(run), At(kDay, 0, 0, 0) + run * 5, results[run % 6]);
  }
  WriteLog(log);
  ShowAndSearch(kDay);
  QTableWidget* table = Table();
  ASSERT_EQ(table->rowCount(), kRuns);
  EXPECT_EQ(table->rowHeight(kRuns - 1), table->rowHeight(0));
  QImage pictures[6];
  for (int i = 0; i < 6; ++i) {
    pictures[i] =
        QPixmap(QStringLiteral(":/kavri/Resources/Images/Statuses/%1.png").arg(icons[i])).toImage();
  }
  // Row i shows run kRuns - 1 - i (newest first), its number, its picture and its text.
  auto check_row = [&](int i) {
    SCOPED_TRACE(i);
    ASSERT_NE(table->cellWidget(i, 0), nullptr);
    QList<QLabel*> labels = table->cellWidget(i, 0)->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    const int run = kRuns - 1 - i;
    EXPECT_EQ(labels[0]->text(), QString::number(i + 1) + ". ");
    EXPECT_EQ(labels[1]->pixmap(Qt::ReturnByValue).toImage(), pictures[run % 6]);
    EXPECT_EQ(Row(i)->text(), "M" + QString::number(run) + " - " + screen_->entries()[i].date_);
    EXPECT_EQ(labels[0]->width(), Table()->cellWidget(0, 0)->findChildren<QLabel*>()[0]->width());
  };

  // Tab walks the rows in order, each scrolled into view as it takes the focus, and Shift+Tab
  // walks back.
  Row(0)->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 120; ++i) {
    ASSERT_EQ(QApplication::focusWidget(), Row(i)) << i;
    check_row(i);
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->model()->index(i, 0))));
    QTest::keyClick(Row(i), Qt::Key_Tab);
  }
  QTest::keyClick(Row(120), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Row(119));

  // Anywhere in the list, a row opens its own entry, and the list comes back where it was.
  QScrollBar* bar = table->verticalScrollBar();
  for (int step : {2, 3, 5, 7}) {
    bar->setValue(bar->maximum() * (step - 1) / step);
    QCoreApplication::processEvents();
    const int position = bar->value();
    const int row = table->rowAt(table->viewport()->height() / 2);
    check_row(row);
    QTest::mouseClick(Row(row), Qt::LeftButton);
    EXPECT_EQ(Label("log_entry_index_label"), QString("ENTRY: %1 OF %2").arg(row + 1).arg(kRuns));
    EXPECT_EQ(Label("log_entry_header_label"), Row(row)->text());
    // The run's device, "M<run>-0", is in the entry shown.
    EXPECT_TRUE(Child<QTextEdit>("log_entry_textEdit")
                    ->toPlainText()
                    .contains("M" + QString::number(kRuns - 1 - row) + "-0"));
    QTest::mouseClick(screen_->back_to_results_button(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), position);
    check_row(row);
  }
  // The last row hands the focus on to what follows the list.
  bar->setValue(bar->maximum());
  QCoreApplication::processEvents();
  Row(kRuns - 1)->setFocus(Qt::TabFocusReason);
  QWidget* after = NextTabStop(Row(kRuns - 1));
  EXPECT_FALSE(table->isAncestorOf(after));
  QTest::keyClick(Row(kRuns - 1), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  // Only the rows in and near view keep widgets.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_LT(table->viewport()->findChildren<ClickableQLabel*>().size(), 300);
}

TEST_F(LogsScreenTest, TheListShowsWholeRowsAndKeepsItsEndInView) {
  std::string log;
  for (int run = 0; run < 40; ++run) log += Block("STORAGE", At(kDay, 8, 0, run), "SUCCESS");
  WriteLog(log);
  ShowAndSearch(kDay);
  QTableWidget* table = Table();
  ASSERT_EQ(table->rowCount(), 40);
  const int row = table->rowHeight(0);
  ASSERT_GT(row, 0);
  EXPECT_EQ(table->height() % row, 0);
  QScrollBar* bar = table->verticalScrollBar();
  bar->setValue(bar->maximum());
  controller_->resize(800, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(table->height() % row, 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The last row shows whole.
  EXPECT_LE(table->visualRect(table->model()->index(39, 0)).bottom(), table->viewport()->height());
}

}  // namespace
