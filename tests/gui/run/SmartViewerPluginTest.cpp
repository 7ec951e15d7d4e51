// The storage module's SMART viewer plug-in in the program folder: choosing Storage offers
// its screen, which runs the tool through the service bridge and can abort it.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "mordu_service/Settings.h"
#include "run/ModuleOperationScreen.h"
#include "run/ModulesScreen.h"
#include "shell/KavriController.h"
#include "support/QueuedSignalRecorder.h"
#include "support/WaitUntil.h"
#include "vantor/FileSystem.h"
#include "vantor/Settings.h"

namespace {

using harvel_test::WaitUntil;

// Each test gets a fresh controller with the modules screen as its default screen, while the
// application and module folders point at the build output. OpenTool and Button then reach the
// plug-in's screen through the widgets a user would click, so the tests need no header of the
// plug-in.
class SmartViewerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so that TearDown can put the folder back for the tests that run after this one in the
    // same program.
    previous_folder_ = get_filesystem()->GetApplicationDirectory();
    // Both folders are set before the controller is built, so nothing it does can look into the
    // earlier ones.
    vantor::SetApplicationDirectoryForTesting(HARVEL_BIN_DIR);
    mordu_service::SetModuleFolderForTesting(HARVEL_BIN_DIR "/modules");
    controller_ = std::make_unique<KavriController>(nullptr);
    controller_->resize(900, 600);
    screen_ = std::make_unique<ModulesScreen>(controller_.get());
    controller_->AddDefaultScreen(screen_.get());
  }
  void TearDown() override {
    // The screen was built with a pointer to the controller, so it goes first, and the folders
    // change back only once both are gone.
    screen_.reset();
    controller_.reset();
    mordu_service::ResetSettingsForTesting();
    vantor::SetApplicationDirectoryForTesting(previous_folder_);
  }
  KavriContext* context() { return controller_->execution_context(); }

  // Opens the storage module's tool screen as a user would: Storage, the tool, NEXT.
  KavriScreen* OpenTool() {
    controller_->GoToScreen(screen_.get());
    mordu_service::ModuleInterfaceView* storage = nullptr;
    for (auto* module : *context()->executor_->loaded_modules())
      if (module->name() == "STORAGE") storage = module;
    // A missing module gives null instead of a crash here; the caller's ASSERT_NE then reports it.
    if (storage == nullptr) return nullptr;
    screen_->SetSelectedModule(storage);
    ModuleOperationScreen* operation = screen_->operation_screen();
    // With exactly one tool, firstKey below can only mean that tool, and it is never asked of an
    // empty map.
    if (operation == nullptr || operation->option_tools().size() != 1) return nullptr;
    // The key of a tool in the map is also the id of its button in the group. The option has to be
    // chosen before NEXT is clicked.
    operation->options()->button(operation->option_tools().firstKey())->click();
    operation->next_button()->click();
    return controller_->current_screen();
  }

  // The screen's buttons sit in the controller's action bar while it is current.
  QPushButton* Button(const char* name) {
    // The search covers all descendants of the controller: "run_button" looks for
    // "smart_viewer_run_button" and gives null if there is none.
    return controller_->findChild<QPushButton*>(QStringLiteral("smart_viewer_") +
                                                QLatin1String(name));
  }

  std::string previous_folder_;
  std::unique_ptr<KavriController> controller_;
  std::unique_ptr<ModulesScreen> screen_;
};

TEST_F(SmartViewerPluginTest, StorageOffersTheToolScreenWhichRunsTheTool) {
  // At this scale the tool's three seconds shrink to about 0.15. The abort test needs the full
  // length, so the scale must not outlast this test.
  mordu_service::SetDelayScaleForTesting(0.05);
  KavriScreen* tool = OpenTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->objectName(), QStringLiteral("SmartViewerScreen"));
  EXPECT_EQ(context()->selected_tool_->name(), "SMART_VIEWER");
  QLabel* purpose = tool->findChild<QLabel*>(QStringLiteral("purpose_label"));
  ASSERT_NE(purpose, nullptr);
  EXPECT_TRUE(
      purpose->text().contains(QStringLiteral("SMART attributes")));  // its own translations
  QPushButton* run = Button("run_button");
  QPushButton* abort = Button("abort_button");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(abort, nullptr);
  EXPECT_EQ(run->text(), QStringLiteral("Read"));
  EXPECT_TRUE(run->isEnabled());
  EXPECT_FALSE(abort->isEnabled());

  // Attached before the click so that the end of the run cannot be missed.
  harvel_test::QueuedSignalRecorder finished(context()->executor_,
                                             &MorduServiceExecutor::ExecuteToolFinished);
  run->click();
  QString message;
  // No events have been processed since the click, so the click itself must have made the screen
  // busy.
  EXPECT_TRUE(tool->isBusy(message));
  EXPECT_FALSE(run->isEnabled());
  // Waits for the idle screen and the recorded signal together, so the order in which they arrive
  // does not matter.
  ASSERT_TRUE(WaitUntil([&] { return !tool->isBusy(message) && finished.count() == 1; }, 10000));
  EXPECT_EQ(finished.count(), 1);
  QLabel* status = tool->findChild<QLabel*>(QStringLiteral("status_label"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), QStringLiteral("The SMART attributes were read."));
  EXPECT_TRUE(run->isEnabled());

  // What it read: one table per drive with its attributes, and the report of the run.
  const auto tables = tool->findChildren<QTableWidget*>(QStringLiteral("attributes_table"));
  ASSERT_EQ(tables.size(), 2);
  QTableWidget* disk = tables.at(0);
  ASSERT_EQ(disk->columnCount(), 5);
  QStringList headers;
  for (int column = 0; column < 5; ++column) headers << disk->horizontalHeaderItem(column)->text();
  EXPECT_EQ(headers, QStringList({"Attribute", "Value", "Worst", "Threshold", "Raw value"}));
  // If the attribute is missing the list stays empty, and if it is there twice it holds ten texts;
  // the comparison below fails either way.
  QStringList reallocated;
  for (int row = 0; row < disk->rowCount(); ++row) {
    if (disk->item(row, 0)->text() != QStringLiteral("Reallocated sector count")) continue;
    for (int column = 0; column < 5; ++column) reallocated << disk->item(row, column)->text();
  }
  // The value 200 is above the threshold 140, which agrees with the report's closing sentence.
  EXPECT_EQ(reallocated, QStringList({"Reallocated sector count", "200", "200", "140", "0"}));
  auto* report_view = tool->findChild<QTextBrowser*>(QStringLiteral("report_view"));
  ASSERT_NE(report_view, nullptr);
  const QString report = report_view->toPlainText();
  EXPECT_TRUE(report.contains(QStringLiteral("Hard disk drive")));
  EXPECT_TRUE(report.contains(QStringLiteral("Solid-state drive")));
  EXPECT_TRUE(report.contains(QStringLiteral("Every attribute is above its threshold.")));
}

TEST_F(SmartViewerPluginTest, StopDuringARunAbortsItAndIsReportedWhenItEnds) {
  KavriScreen* tool = OpenTool();  // the tool takes three seconds at full scale
  ASSERT_NE(tool, nullptr);
  QSignalSpy stopped(tool, &KavriScreen::Stopped);
  Button("run_button")->click();
  // Keeps the event loop running for 100 ms, far less than the three seconds of the run, so Stop
  // arrives in the middle of it.
  QTest::qWait(100);
  tool->Stop();
  // Stop only asks for the abort: Stopped must not be emitted from inside the call, but later,
  // when the run has ended.
  EXPECT_TRUE(stopped.isEmpty());
  // The status below tells an abort from a run that ended, so a busy machine may take longer.
  ASSERT_TRUE(WaitUntil([&] { return !stopped.isEmpty(); }, 10000));
  EXPECT_EQ(stopped.size(), 1);
  EXPECT_EQ(tool->findChild<QLabel*>(QStringLiteral("status_label"))->text(),
            QStringLiteral("Reading was aborted."));
  EXPECT_TRUE(tool->findChildren<QTableWidget*>().isEmpty());  // nothing was read
}

}  // namespace
