// The pages the log history exports, compared with pages exported from the same log by an
// earlier version of the screen (tests/fixtures/logs/history/expected): whatever the list
// keeps of its entries, exporting one entry or all of them writes the same pages.
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPushButton>
#include <QResource>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "history/LogsScreen.h"
#include "logs/export/ReportDialogs.h"
#include "mordu_service/InputRequest.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriController.h"
#include "support/Files.h"
#include "support/QtFiles.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/TestTranslations.h"
#include "support/WaitUntil.h"

namespace {

const QString kExpected = QStringLiteral(HARVEL_FIXTURES_DIR "/logs/history/expected");
const QString kStatuses = QStringLiteral(":/kavri/Resources/Images/Statuses/");

// Every file under `folder`, by its path inside it.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
  // QDirIterator promises no order, so the sort is what lets two folders be compared with a plain
  // list equality.
  files.sort();
  return files;
}

// A page from its head's end on: the head is the same for every page and not the list's.
QString AfterHead(const QString& page) {
  // The result starts with the "</head>" tag itself. A page that lacks the tag is compared whole,
  // not skipped.
  const int end = page.indexOf(QStringLiteral("</head>"));
  return end < 0 ? page : page.mid(end);
}

// Replaces the save chooser and the result dialog with hooks that work on the fixture: a test puts
// the target path in answer_ before each export click, and the text of each result dialog collects
// in dialogs_ in the order shown.
class LogsScreenExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    UseNonSystemLocale();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    ASSERT_TRUE(harvel_test::WriteFile(
        settings_.root() + "/var/lib/harvel/mordu/mordu.log",
        harvel_test::ReadFile(HARVEL_FIXTURES_DIR "/logs/history/export.log")));
    // The hook reads answer_ when it is called, so one installation serves several exports to
    // different paths.
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString&, const QString&, QString* chosen) {
          if (chosen != nullptr) *chosen = KavriTranslate("HTML_FILES") + "(*.html)";
          return answer_;
        });
    // Answering at once keeps the export click from waiting for a user.
    ReportDialogs::SetResultDialogForTesting([this](QWidget*, mordu_service::InputRequest& r) {
      dialogs_.append(QString::fromStdString(r.text_));
      r.answer_ = mordu_service::ANSWER_OK;
    });
  }
  void TearDown() override {
    // Both hooks capture the fixture by its pointer, so they must be gone before it is destroyed.
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  harvel_test::TempFolder out_;
  // Members are initialised in the order they are declared, so out_ has to stay above dir_.
  const QString dir_ = QString::fromStdString(out_.path());
  QString answer_;
  QStringList dialogs_;
};

TEST_F(LogsScreenExportTest, ExportedPagesAreTheOnesEarlierVersionsWrote) {
  KavriController controller(nullptr);
  LogsScreen screen(&controller);
  controller.AddDefaultScreen(&screen);
  controller.resize(800, 520);
  controller.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller));
  // Entering the screen resets both dates to today, so this has to come before the dates are set.
  controller.GoToScreen(&screen);
  const QDate day(2024, 5, 1);
  // The first day goes first. With both dates at today, setting the last day to 2024-05-01 first
  // would reverse the interval and make the two swap, leaving today as the last day.
  screen.findChild<QDateEdit*>(QStringLiteral("from_dateEdit"))->setDate(day);
  screen.findChild<QDateEdit*>(QStringLiteral("to_dateEdit"))->setDate(day);
  QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("search_pushButton")),
                    Qt::LeftButton);
  QString message;
  ASSERT_TRUE(harvel_test::WaitUntil([&] { return !screen.isBusy(message); }));
  // Seven entries give rows 0 to 6, which the click on row 5 below relies on.
  ASSERT_EQ(screen.entries().size(), 7);

  // Everything is exported while the list is still shown, because opening an entry hides this
  // button.
  answer_ = dir_ + "/all.html";
  QTest::mouseClick(screen.export_all_button(), Qt::LeftButton);
  // A module of the run of two, its first.
  QTableWidget* table = screen.findChild<QTableWidget*>(QStringLiteral("results_tableWidget"));
  // Opening the row makes it the current entry, which is the one the entry export writes.
  QTest::mouseClick(table->cellWidget(5, 0)->findChild<ClickableQLabel*>(), Qt::LeftButton);
  answer_ = dir_ + "/entry.html";
  QTest::mouseClick(screen.export_entry_button(), Qt::LeftButton);
  controller.RemoveDefaultScreen(&screen);
  EXPECT_EQ(dialogs_, QStringList({"LOG_SAVED_OK", "LOG_SAVED_OK"}));

  QStringList pages;
  QStringList pictures;
  // Whatever is not a page counts as a picture, so a stray file in the output fails the comparison
  // below.
  for (const QString& file : FilesUnder(dir_)) {
    (file.endsWith(QStringLiteral(".html")) ? pages : pictures).append(file);
  }
  ASSERT_EQ(pages, FilesUnder(kExpected));
  for (const QString& file : pages) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(AfterHead(harvel_test::ReadText(dir_ + "/" + file)),
              AfterHead(harvel_test::ReadText(kExpected + "/" + file)));
  }
  // The pictures the pages name, copied as the program has them.
  QStringList expected_pictures;
  // The names stand in sorted order, as FilesUnder returns them: "icn_Aborted16x16" precedes
  // "icn_Aborted_big" because '1' sorts before '_'.
  for (const char* name :
       {"icn_Aborted16x16.png", "icn_Aborted_big.png", "icn_Broken_16x16.png", "icn_Broken_big.png",
        "icn_Error16x16.png", "icn_Error_big.png", "icn_Invalid_16x16.png", "icn_Invalid_big.png",
        "icn_OK16x16.png", "icn_Unsupported16x16.png", "icn_Unsupported_big.png",
        "icn_Warning16x16.png"})
    expected_pictures.append(QStringLiteral("all_files/images/") + QLatin1String(name));
  for (const char* name : {"icn_Aborted16x16.png", "icn_Aborted_big.png", "icn_OK16x16.png"})
    expected_pictures.append(QStringLiteral("entry_files/images/") + QLatin1String(name));
  EXPECT_EQ(pictures, expected_pictures);
  for (const QString& file : pictures) {
    SCOPED_TRACE(file.toStdString());
    const QImage written(dir_ + "/" + file);
    // Two null images compare equal, so without this check an unreadable file and a missing
    // resource would pass as a match.
    EXPECT_FALSE(written.isNull());
    EXPECT_EQ(written, QImage(kStatuses + QFileInfo(file).fileName()));
  }
}

}  // namespace
