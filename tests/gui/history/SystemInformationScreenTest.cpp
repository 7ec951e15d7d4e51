// The system information screen over fake modules scanned by the program's own scan
// controller: the column, the pages, the export, with and without a BIOS record.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

#include "HistoryTestSupport.h"
#include "core/KavriContext.h"
#include "core/KavriDpi.h"
#include "history/AccordionWidget.h"
#include "history/ClickableLabel.h"
#include "history/ClickableLabelGroup.h"
#include "history/ModuleInformation.h"
#include "history/SystemInformationScreen.h"
#include "logs/export/ReportDialogs.h"
#include "mordu_service/InputRequest.h"
#include "shell/ElidedLabel.h"
#include "shell/KavriController.h"
#include "support/Files.h"
#include "support/QtFiles.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::WaitUntil;
using history_test::ScannedModule;

// Another default screen to leave for.
class IdleScreen : public KavriScreen {
 public:
  using KavriScreen::KavriScreen;
  bool isBusy(QString&) override { return false; }
  // Answers inside the call, so leaving this screen never has to wait.
  void Stop() override { emit Stopped(this); }
  void Unload() override {}
};

// Runs the real controller and screen over three fake modules, whose gates let a test hold a scan
// on the worker thread. A test first adjusts modules, gates or BIOS files, then calls MakeScreen,
// enters the screen, waits until it is idle and reads the column and page. Dialogs are replaced by
// hooks, so exports run without a user.
class SystemInformationScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_.AddDevice("SATA_DISK")->information_.details = {{"MODEL", "WD <Blue> & Co"}};
    storage_.AddDevice("NVME_DRIVE")->information_.details = {{"MODEL", "Fast 1"}};
    alpha_.AddDevice("ALPHA_DEVICE");
    controller_ = std::make_unique<KavriController>(nullptr);
    // In code-unit order: MEMORY, STORAGE, alpha.
    context()->available_modules_ = {&alpha_, &storage_, &memory_};
    // Records each result dialog as "title/text" and answers OK at once, so no modal window blocks
    // the test.
    ReportDialogs::SetResultDialogForTesting([this](QWidget*, mordu_service::InputRequest& r) {
      dialogs_.append(QString::fromStdString(r.title_ + "/" + r.text_));
      r.answer_ = mordu_service::ANSWER_OK;
    });
    // Stands in for the file dialog: keeps the suggested name, picks the HTML filter and returns a
    // path in out_, where Exported() reads the file back.
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString& name, const QString&, QString* filter) {
          default_name_ = name;
          if (filter != nullptr) *filter = QStringLiteral("HTML_FILES (*.html)");
          return QString::fromStdString(out_.path()) + "/info.html";
        });
  }
  void TearDown() override {
    // The screen was built on the controller and is registered with it, so it goes first. The
    // hooks capture this fixture and are cleared before it dies.
    screen_.reset();
    controller_.reset();
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
  }
  KavriContext* context() { return controller_->execution_context(); }

  // The BIOS fixture below the test's system root, with one value that is markup.
  void InstallBios() {
    const std::string from = HARVEL_FIXTURES_DIR "/vantor/bios_root";
    const std::string to = settings_.root();
    for (const char* file :
         {"sys/class/dmi/id/bios_version", "sys/class/dmi/id/board_vendor",
          "sys/class/dmi/id/product_serial", "sys/class/dmi/id/sys_vendor", "proc/cpuinfo"}) {
      ASSERT_TRUE(
          harvel_test::WriteFile(to + "/" + file, harvel_test::ReadFile(from + "/" + file)));
    }
    // Written here instead of copied, so that the general page has a value to escape: it must
    // appear as "Station &lt;9&gt;".
    ASSERT_TRUE(harvel_test::WriteFile(to + "/sys/class/dmi/id/product_name", "Station <9>\n"));
  }
  // Kept out of SetUp so that a test can change the module list or install the BIOS files before
  // the screen is built.
  void MakeScreen() {
    screen_ = std::make_unique<SystemInformationScreen>(controller_.get());
    controller_->AddDefaultScreen(screen_.get());
  }
  void EnterAndWait() {
    controller_->GoToScreen(screen_.get());
    QString message;
    ASSERT_TRUE(WaitUntil([&] { return !screen_->isBusy(message); }));
  }
  AccordionWidget* Column() { return screen_->accordion(); }
  // Counts the LinkLabels below a section, so Entry(2, 1) is the second device of the third
  // section. An index past the end gives nullptr.
  LinkLabel* Entry(int section, int index) {
    QList<LinkLabel*> labels = Column()->Section(section)->findChildren<LinkLabel*>();
    return index < labels.size() ? labels[index] : nullptr;
  }
  // Widgets are found by object name, so the names in these helpers must match those the screen
  // sets.
  QString Header() { return screen_->findChild<ElidedLabel*>("module_header_")->text(); }
  QString Device() { return screen_->findChild<ElidedLabel*>("device_label_")->text(); }
  // toHtml() returns markup that Qt writes anew from the document, not the string the screen
  // passed in. Escaping is therefore checked on bios_html() and on the exported file.
  QString Page() { return screen_->findChild<QTextEdit*>("html_area_")->toHtml(); }
  void Export() {
    QTest::mouseClick(screen_->findChild<QPushButton*>("export_button"), Qt::LeftButton);
  }
  QString Exported() {
    return harvel_test::ReadText(QString::fromStdString(out_.path()) + "/info.html");
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  harvel_test::TempFolder out_;
  ScannedModule storage_{"STORAGE"};
  ScannedModule memory_{"MEMORY"};
  ScannedModule alpha_{"alpha"};
  // Declared after the settings and modules, so it is built later and destroyed earlier than they
  // are.
  std::unique_ptr<KavriController> controller_;
  std::unique_ptr<SystemInformationScreen> screen_;
  QStringList dialogs_;
  QString default_name_;
};

TEST_F(SystemInformationScreenTest, ColumnPagesAndExportWithABiosRecord) {
  InstallBios();
  MakeScreen();
  // Closed before the screen is entered, otherwise the scan could end before the loading state is
  // checked.
  storage_.gate_.Close();  // its scan waits on the worker thread
  controller_->GoToScreen(screen_.get());
  QString message;
  EXPECT_TRUE(screen_->isBusy(message));
  // One system section plus one for each of the three modules, even while their scans run.
  ASSERT_EQ(Column()->SectionCount(), 4);
  EXPECT_EQ(Column()->Section(0)->title(), "SYSTEM_BUTTON");
  // The context lists alpha, STORAGE, MEMORY; the column sorts them. Capitals come before small
  // letters in code-unit order, which puts "alpha" last.
  EXPECT_EQ(Column()->Section(1)->title(), "MEMORY");
  EXPECT_EQ(Column()->Section(2)->title(), "STORAGE");
  EXPECT_EQ(Column()->Section(3)->title(), "alpha");
  EXPECT_FALSE(Column()->Section(2)->isEnabled());  // still loading
  // The general page is there at once.
  EXPECT_EQ(Entry(0, 0)->text(), "GENERAL_BUTTON");
  EXPECT_TRUE(Entry(0, 0)->IsChecked());
  EXPECT_EQ(Header(), "SYSTEM_BUTTON");
  EXPECT_EQ(Device(), "GENERAL_BUTTON");
  EXPECT_TRUE(Page().contains("HV-4711-SN"));
  EXPECT_TRUE(screen_->bios_html().contains("Station &lt;9&gt;"));
  EXPECT_FALSE(screen_->bios_html().contains("<9>"));

  storage_.gate_.Open();
  ASSERT_TRUE(WaitUntil([&] { return !screen_->isBusy(message); }));
  // The empty section is hidden, not removed, so STORAGE keeps position 2 and alpha position 3.
  EXPECT_TRUE(Column()->Section(1)->isHidden());  // no devices
  EXPECT_TRUE(Column()->Section(2)->isEnabled());
  ASSERT_EQ(Column()->Section(2)->BodyWidgetCount(), 2);
  ASSERT_EQ(Column()->Section(3)->BodyWidgetCount(), 1);

  // A device entry: selected on screen and in its module's own group.
  QTest::mouseClick(Entry(2, 1), Qt::LeftButton);
  EXPECT_TRUE(Entry(2, 1)->IsChecked());
  // Only one entry is checked across the whole column, although each module has its own label
  // group.
  EXPECT_FALSE(Entry(0, 0)->IsChecked());
  EXPECT_EQ(Header(), "STORAGE");
  EXPECT_EQ(Device(), "NVME_DRIVE");
  EXPECT_TRUE(Page().contains("Fast 1"));
  // Readers have no entry for the system section, so they sit one below their column position:
  // section 2 is reader 1.
  ModuleInformation* storage = screen_->readers()[1];
  EXPECT_EQ(storage->SelectedDeviceName(), "NVME_DRIVE");
  // Clicking it again keeps it.
  QTest::mouseClick(Entry(2, 1), Qt::LeftButton);
  EXPECT_TRUE(Entry(2, 1)->IsChecked());
  EXPECT_EQ(Device(), "NVME_DRIVE");

  // Export writes the page of the selected entry, so the device whose value holds markup is chosen
  // first.
  QTest::mouseClick(Entry(2, 0), Qt::LeftButton);
  Export();
  EXPECT_EQ(default_name_, "harvel_diagnostics_system_info.html");
  EXPECT_EQ(dialogs_, QStringList({"EXPORT_NOTICE_CAPTION/EXPORT_SUCCESS_INFO"}));
  QString page = Exported();
  EXPECT_TRUE(page.contains("<b>SATA_DISK</b>"));
  EXPECT_TRUE(page.contains("WD &lt;Blue&gt; &amp; Co"));
  EXPECT_FALSE(page.contains("<Blue>"));

  // Going back to the general entry must switch both the page and what the next export writes.
  QTest::mouseClick(Entry(0, 0), Qt::LeftButton);
  EXPECT_TRUE(Page().contains("HV-4711-SN"));
  Export();
  page = Exported();
  EXPECT_TRUE(page.contains("<b>GENERAL_BUTTON</b>"));
  EXPECT_TRUE(page.contains("Station &lt;9&gt;"));
  EXPECT_TRUE(page.contains("HV-4711-SN"));
}

TEST_F(SystemInformationScreenTest, WithoutABiosRecordTheGeneralPageIsEmptyAndExportsItsHeader) {
  MakeScreen();
  EXPECT_TRUE(screen_->bios_html().isEmpty());
  EnterAndWait();
  EXPECT_EQ(Device(), "GENERAL_BUTTON");
  // With no record there is no table at all on screen, while the export below still adds its
  // header block.
  EXPECT_FALSE(Page().contains("<table"));
  Export();
  const QString page = Exported();
  EXPECT_TRUE(page.contains("<b>GENERAL_BUTTON</b>"));
  EXPECT_EQ(page.count("<table"), 1);  // the header block alone
}

TEST_F(SystemInformationScreenTest, NoModulesLeavesTheSystemSectionAloneAndIsIdleAtOnce) {
  // Emptied before the screen is built: with no readers there is nothing to wait for, so isBusy is
  // false straight after entry and Stop answers within the call.
  context()->available_modules_.clear();
  MakeScreen();
  controller_->GoToScreen(screen_.get());
  QString message;
  EXPECT_FALSE(screen_->isBusy(message));
  EXPECT_EQ(Column()->SectionCount(), 1);
  EXPECT_TRUE(Column()->Section(0)->content_shown());
  QSignalSpy stopped(screen_.get(), &KavriScreen::Stopped);
  screen_->Stop();
  EXPECT_EQ(stopped.count(), 1);
}

TEST_F(SystemInformationScreenTest, StopWhileReadingAnswersWhenTheLastModuleReports) {
  MakeScreen();
  // Holds back one module so that Stop meets a screen that is still busy and has to put off its
  // answer.
  alpha_.gate_.Close();
  controller_->GoToScreen(screen_.get());
  QSignalSpy stopped(screen_.get(), &KavriScreen::Stopped);
  screen_->Stop();
  // The others report; alpha holds the worker.
  QTest::qWait(100);
  EXPECT_EQ(stopped.count(), 0);
  alpha_.gate_.Open();
  ASSERT_TRUE(WaitUntil([&] { return stopped.count() == 1; }));
  // Waits on after the first Stopped to catch a second one.
  QTest::qWait(50);
  EXPECT_EQ(stopped.count(), 1);
}

TEST_F(SystemInformationScreenTest, LeavingWhileReadingKeepsThePartialColumnAndItFillsUp) {
  MakeScreen();
  storage_.gate_.Close();
  controller_->GoToScreen(screen_.get());
  // A copy of the pointers, compared after coming back: equal addresses mean the same readers were
  // kept.
  const std::vector<ModuleInformation*> readers = screen_->readers();
  ASSERT_EQ(readers.size(), 3u);
  IdleScreen idle(controller_.get());
  controller_->AddDefaultScreen(&idle);
  // Leaves while storage is still held. The readers must survive this, unlike the later departure
  // from an idle screen, which empties the list.
  controller_->GoToScreen(&idle);
  controller_->GoToScreen(screen_.get());
  EXPECT_EQ(screen_->readers(), readers);  // nothing rebuilt
  storage_.gate_.Open();
  QString message;
  ASSERT_TRUE(WaitUntil([&] { return !screen_->isBusy(message); }));
  EXPECT_EQ(Column()->Section(2)->BodyWidgetCount(), 2);
  // Once idle, the next entry rebuilds the column with fresh readers.
  controller_->GoToScreen(&idle);
  EXPECT_TRUE(screen_->readers().empty());
  controller_->GoToScreen(screen_.get());
  EXPECT_EQ(screen_->readers().size(), 3u);
  EXPECT_TRUE(Entry(0, 0)->IsChecked());
  // idle lives on the stack and the controller outlives it until TearDown, so it has to be taken
  // out of the controller before the test returns.
  controller_->RemoveDefaultScreen(&idle);
}

TEST_F(SystemInformationScreenTest, AReportForAReaderThatIsNotThereIsIgnored) {
  MakeScreen();
  EnterAndWait();
  const int sections = Column()->SectionCount();
  // Three modules give readers 0 to 2, so -1 and 3 are the nearest indices outside and 99 is far
  // beyond.
  for (int index : {-1, 3, 99}) {
    EXPECT_TRUE(
        QMetaObject::invokeMethod(screen_.get(), "AddComponentsToInterface", Q_ARG(int, index)));
  }
  EXPECT_EQ(Column()->SectionCount(), sections);
  EXPECT_EQ(Column()->Section(2)->BodyWidgetCount(), 2);
}

// The export button stands inside the panel's box, clear of its right line, at every
// resolution bucket.
TEST_F(SystemInformationScreenTest, ExportButtonStandsInsideThePanel) {
  for (double dpi : {96.0, 192.0}) {
    SCOPED_TRACE(dpi);
    // Set before the screen is built and the window sized, so that both use this round's value.
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    MakeScreen();
    controller_->resize(KavriDpi::ScaleSize(QSize(760, 450)));
    controller_->show();
    EnterAndWait();
    // Lets pending layout and resize events run before any geometry is read.
    QCoreApplication::processEvents();
    auto* panel = screen_->findChild<QFrame*>("info_container");
    auto* button = screen_->findChild<QPushButton*>("export_button");
    const QRect inside = panel->contentsRect();
    // The button's corner is mapped into the panel's coordinates, as contentsRect() uses those
    // too.
    const QRect place(button->mapTo(panel, QPoint(0, 0)), button->size());
    // QRect::right() is left + width - 1, the last column inside. If that is 200, the button may
    // reach 199 at most, which leaves at least one pixel free.
    EXPECT_LT(place.right(), inside.right()) << place.right() << " " << inside.right();
    // Keeps the button from passing the check above merely by being squeezed narrower than its
    // content needs.
    EXPECT_GE(button->width(), button->minimumSizeHint().width());
    // Each round gets a new screen and controller; the old screen goes before the controller it
    // was built on.
    screen_.reset();
    controller_ = std::make_unique<KavriController>(nullptr);
  }
  // The DPI is shared by the whole process, so 192 must not carry over into later tests.
  KavriDpi::SetPhysicalDpiForTesting(0);
}

}  // namespace
