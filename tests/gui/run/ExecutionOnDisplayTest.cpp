// The run view in the program's window on a display of a given resolution, as a user sees it:
// while the close confirmation is open just after a run has started, the device boxes and
// their rows never lie over each other. Off such a display every test is skipped;
// HARVEL_SCREEN_SHOTS=<folder> keeps what the display shows there.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputRequest.h"
#include "run/DiagnosticWidget.h"
#include "run/ExecutionScreen.h"
#include "run/TestWidget.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "shell/KavriWindow.h"
#include "support/OnDisplay.h"
#include "support/ScannedServiceModule.h"
#include "support/TestSettings.h"
#include "support/TestTranslations.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::DisplayDpi;
using harvel_test::WaitUntil;
using mordu_service::ModuleInterfaceView;

// "a over b" for every two neighbours of `widgets`, in their parent's order, of which the
// first reaches below the top of the second.
void AddOverlaps(const std::vector<QWidget*>& widgets, const char* what,
                 std::vector<std::string>& overlaps) {
  for (size_t i = 1; i < widgets.size(); ++i) {
    const QRect above = widgets[i - 1]->geometry();
    const QRect below = widgets[i]->geometry();
    if (above.y() + above.height() > below.y()) {
      overlaps.push_back(std::string(what) + " " + std::to_string(i - 1) + " (" +
                         std::to_string(above.y()) + "+" + std::to_string(above.height()) +
                         ") over " + std::to_string(i) + " (at " + std::to_string(below.y()) + ")");
    }
  }
}

class ExecutionOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DisplayDpi() == 0) GTEST_SKIP() << "not on a display of a known resolution";
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    window_ = harvel_test::ProgramWindow(&controller_);
    ASSERT_TRUE(harvel_test::ShowOnDisplay(window_.get()));
    KavriContext* context = controller_->execution_context();
    module_ = harvel_test::LoadAndScanModule(context, "STORAGE");
    ASSERT_NE(module_, nullptr);
    context->selected_module_ = module_;
    context->run_times_ = 1;
  }
  void TearDown() override {
    KavriDialogSeam::SetHookForTesting(nullptr);
    if (controller_ != nullptr) controller_->ClearFlowScreens();
    screen_.reset();
    window_.reset();
  }

  // Every test of every device, diagnostic by diagnostic, as "select all" plans them.
  void PlanEveryTest() {
    KavriContext* context = controller_->execution_context();
    for (mordu_service::SystemComponentView* device : *module_->system_components()) {
      auto* list = new mordu_service::DiagnosticList();
      for (mordu_service::DiagnosticView* diagnostic : *module_->diagnostics()) {
        mordu_service::TestList tests;
        for (mordu_service::TestView* test : *diagnostic->tests()) {
          if (test->AppliesTo(device)) tests.push_back({test, {}});
        }
        if (!tests.empty()) list->push_back({diagnostic, tests});
      }
      context->diagnostics_suites_.append(new DiagnosticsSuite{device, list});
    }
  }

  // The boxes of the page and the rows of each box that lie over their neighbours.
  std::vector<std::string> Overlaps() {
    std::vector<std::string> overlaps;
    if (screen_->iteration_widgets().isEmpty()) return overlaps;
    std::vector<QWidget*> boxes;
    for (DiagnosticWidget* box : screen_->iteration_widgets().first()->diagnostic_widgets_) {
      boxes.push_back(box);
      std::vector<QWidget*> rows;
      for (int i = 0; i < box->TestsCount(); ++i) rows.push_back(box->Row(i));
      AddOverlaps(rows, "row", overlaps);
    }
    AddOverlaps(boxes, "box", overlaps);
    return overlaps;
  }

  // Every test takes its time, so that the rows grow while the confirmation is open.
  harvel_test::TestSettings settings_{HARVEL_BIN_DIR "/modules", 1.0};
  std::unique_ptr<KavriWindow> window_;
  KavriController* controller_ = nullptr;
  std::unique_ptr<ExecutionScreen> screen_;
  ModuleInterfaceView* module_ = nullptr;
};

TEST_F(ExecutionOnDisplayTest, RowsStayApartWhileTheCloseConfirmationIsOpen) {
  PlanEveryTest();
  screen_ = std::make_unique<ExecutionScreen>(controller_);
  controller_->AddFlowScreen(screen_.get(), true);
  // The notice before the run is taken as read.
  KavriDialogSeam::SetHookForTesting([](QDialog* dialog) {
    if (auto* notice = qobject_cast<KavriDialog*>(dialog)) notice->answer_button(0)->click();
  });
  controller_->GoToScreen(screen_.get());
  KavriDialogSeam::SetHookForTesting(nullptr);
  QString message;
  ASSERT_TRUE(screen_->isBusy(message));

  // The window's close as the application asks it, a moment after the start, open for as
  // long as the first rows take to grow. A row that grows lies over the next one until its
  // box takes the new height, a few hundredths of a second later; none may last until the
  // next message, a second later.
  QTest::qWait(200);
  mordu_service::InputRequest request(
      TranslationKeys::WARNING, TranslationKeys::CLOSE_CONFIRMATION_MESSAGE,
      mordu_service::REQUEST_WARNING, mordu_service::BUTTONS_OK_CANCEL);
  KavriDialog dialog(&request, window_.get());
  QElapsedTimer clock;
  clock.start();
  std::map<std::string, qint64> since;
  std::string longest;
  qint64 longest_ms = 0;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    std::map<std::string, qint64> now;
    for (const std::string& overlap : Overlaps()) {
      const auto seen = since.find(overlap);
      now[overlap] = seen != since.end() ? seen->second : clock.elapsed();
      if (clock.elapsed() - now[overlap] > longest_ms) {
        longest_ms = clock.elapsed() - now[overlap];
        longest = overlap;
      }
    }
    since.swap(now);
  });
  look.start();
  QTimer::singleShot(
      900, [&] { harvel_test::KeepShot(window_.get(), QStringLiteral("run_close_confirmation")); });
  QTimer::singleShot(1500, &dialog, &KavriDialog::OnClose);
  dialog.exec();
  look.stop();
  EXPECT_LT(longest_ms, 500) << longest;

  screen_->Stop();
  EXPECT_TRUE(WaitUntil([&] { return !screen_->isBusy(message); }, 30000));
}

}  // namespace
