// Every screen and dialog of the program at each DPI bucket: no label that shows a text is
// lower than one line of its font, so no text is cut to the bottoms of its letters, the
// buttons of one action bar share one size and font, and every bar shows the same font.
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QResource>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriDpi.h"
#include "core/MorduServiceExecutor.h"
#include "history/LogsScreen.h"
#include "history/SystemInformationScreen.h"
#include "mordu_service/InputFieldLabel.h"
#include "mordu_service/InputRequest.h"
#include "run/ExecutionLogScreen.h"
#include "run/ExecutionScreen.h"
#include "run/ModuleOperationScreen.h"
#include "run/ModulesScreen.h"
#include "run/TestWidget.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriBootableDialog.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "shell/KavriScreen.h"
#include "shell/KavriWindowForm.h"
#include "support/Files.h"
#include "support/ScannedServiceModule.h"
#include "support/TestSettings.h"
#include "support/TestTranslations.h"
#include "support/WaitUntil.h"
#include "templates/AllTestsScreen.h"
#include "templates/CustomTemplateLogScreen.h"
#include "templates/CustomTemplateNewFinishScreen.h"
#include "templates/CustomTemplateScreen.h"
#include "templates/ExecutionLogScreenAllTests.h"

namespace {

using harvel_test::WaitUntil;
using mordu_service::ModuleInterfaceView;

const QDate kDay(2024, 5, 1);

// One module's block of a run whose one test passed.
std::string Block(const std::string& module, int64_t group) {
  return "+++ 20240501T120000+0000 " + module + " " + std::to_string(group) + "\nUDI: " + module +
         "-0\nSTART TESTS\n20240501T120000+0000 START T\n"
         "20240501T120000+0000 STOP T PASSED 1 S\nSTOP TESTS 0\n--- " +
         module + "\n";
}

// Every label of `root` that shows a text and is lower than a line of its font.
std::vector<std::string> CutLabels(QWidget* root) {
  std::vector<std::string> cut;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().trimmed().isEmpty()) continue;
    const int line = QFontMetrics(label->font()).height();
    const int margin = label->margin();
    const int height = label->contentsRect().height() - 2 * margin;
    // A pixel less is a rounding of the font's ascent and descent, not a cut text.
    if (height < line - 1) {
      cut.push_back(label->objectName().toStdString() + " \"" +
                    label->text().left(40).toStdString() + "\": " + std::to_string(height) +
                    " px of " + std::to_string(line));
    }
  }
  return cut;
}

// The shown "white_button"s of the action bar.
std::vector<QPushButton*> ShownBarButtons(QWidget* root) {
  std::vector<QPushButton*> buttons;
  if (QWidget* bar = root->findChild<QWidget*>(QStringLiteral("action_bar"))) {
    for (QPushButton* button : bar->findChildren<QPushButton*>()) {
      if (button->isVisible() && button->accessibleName() == QLatin1String("white_button"))
        buttons.push_back(button);
    }
  }
  return buttons;
}

// The font of one shown action-bar button, by the screen it was seen on.
struct BarFont {
  std::string where;
  int pixel_size;
  int cap_height;
};

BarFont FontOf(const std::string& screen, QPushButton* button) {
  return {screen + " (" + button->text().toStdString() + ")", QFontInfo(button->font()).pixelSize(),
          QFontMetrics(button->font()).capHeight()};
}

// The shown buttons of the action bar (and a screen's own `export_button` beside it) that
// differ from the others in height or font, or are wider than the rest without their text
// needing it.
std::vector<std::string> UnevenActionButtons(QWidget* root) {
  std::vector<QPushButton*> buttons = ShownBarButtons(root);
  for (QPushButton* button : root->findChildren<QPushButton*>(QStringLiteral("export_button"))) {
    if (button->isVisible()) buttons.push_back(button);
  }
  std::vector<std::string> uneven;
  if (buttons.size() < 2) return uneven;
  int narrowest = buttons[0]->width();
  for (QPushButton* button : buttons) narrowest = std::min(narrowest, button->width());
  const auto describe = [](QPushButton* button) {
    return button->text().toStdString() + " " + std::to_string(button->width()) + " x " +
           std::to_string(button->height()) + " px, " +
           std::to_string(QFontInfo(button->font()).pixelSize()) + " px font";
  };
  std::string bar;
  for (QPushButton* button : buttons) bar += (bar.empty() ? "" : "; ") + describe(button);
  QPushButton* first = buttons[0];
  for (QPushButton* button : buttons) {
    // Its text and a little room either side.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 16;
    if (button->height() != first->height() ||
        QFontInfo(button->font()).pixelSize() != QFontInfo(first->font()).pixelSize() ||
        (button->width() > narrowest && button->width() > needed)) {
      uneven.push_back(button->text().toStdString() + " is uneven in the bar: " + bar);
    }
  }
  return uneven;
}

// A screen of a flow, left for the log history or the system information, which then show
// their Back button.
class FlowStandIn : public KavriScreen {
 public:
  using KavriScreen::KavriScreen;
  bool isBusy(QString&) override { return false; }
  void Stop() override {}
  void Unload() override {}
};

class LabelsAtEveryDpiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  }
  void SetUp() override {
    // A desktop large enough for the window's full size at 192 DPI.
    KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
    // A module's notice or error is closed as soon as it opens.
    KavriDialogSeam::SetHookForTesting([](QDialog* dialog) { dialog->reject(); });
  }
  void TearDown() override {
    controller_.reset();
    KavriDialogSeam::SetHookForTesting(nullptr);
    KavriDpi::SetPhysicalDpiForTesting(0);
    KavriDpi::SetPhysicalDpiYForTesting(0);
    KavriDpi::SetAvailableGeometryForTesting(QRect());
  }

  // A new controller, shown at the window's size for the bucket.
  void MakeController() {
    controller_.reset();
    controller_ = std::make_unique<KavriController>(nullptr);
    // The window's sheet, which gives the buttons their look and size in the program.
    controller_->setStyleSheet(KavriWindowForm::WindowStyleSheet());
    controller_->resize(KavriDpi::ScaledWindowSize(controller_.get()));
    controller_->show();
  }
  // The stand-in's module ALPHA, scanned, as the module of the run.
  void LoadAlpha() {
    KavriContext* context = controller_->execution_context();
    alpha_ = harvel_test::LoadAndScanModule(context, "ALPHA");
    ASSERT_NE(alpha_, nullptr);
    context->selected_module_ = alpha_;
    context->available_modules_ = {alpha_};
    context->unattended_ = true;
    context->run_times_ = 1;
  }
  // Every test of one diagnostic on the first device.
  void PlanAll() {
    KavriContext* context = controller_->execution_context();
    for (mordu_service::DiagnosticView* diagnostic : *alpha_->diagnostics()) {
      if (diagnostic->name() != "EXTENDED") continue;
      mordu_service::TestList tests;
      for (mordu_service::TestView* test : *diagnostic->tests()) tests.push_back({test, {}});
      auto* list = new mordu_service::DiagnosticList();
      list->push_back({diagnostic, tests});
      context->diagnostics_suites_.append(
          new DiagnosticsSuite{alpha_->system_components()->at(0), list});
    }
  }
  void Settle() {
    QTest::qWait(60);
    QCoreApplication::processEvents();
  }
  void Check(const std::string& name, QWidget* root) {
    Settle();
    for (const std::string& label : CutLabels(root)) {
      ADD_FAILURE() << name << " at " << KavriDpi::Instance()->dpi() << " DPI: " << label;
    }
    for (const std::string& button : UnevenActionButtons(root)) {
      ADD_FAILURE() << name << " at " << KavriDpi::Instance()->dpi() << " DPI: " << button;
    }
    for (QPushButton* button : ShownBarButtons(root)) bar_fonts_.push_back(FontOf(name, button));
  }
  // Every bar seen shows the first one's font: the user goes from one screen to the next
  // with the bar in the same place.
  void CompareBars() {
    ASSERT_FALSE(bar_fonts_.empty());
    const BarFont& first = bar_fonts_.front();
    for (const BarFont& font : bar_fonts_) {
      if (font.pixel_size != first.pixel_size || font.cap_height != first.cap_height) {
        ADD_FAILURE() << "at " << KavriDpi::Instance()->dpi() << " DPI the bar of " << font.where
                      << " has a " << font.pixel_size << " px font of cap height "
                      << font.cap_height << " px, that of " << first.where << " "
                      << first.pixel_size << " px of " << first.cap_height << " px";
      }
    }
  }
  // A run-all or template log screen over a log of ALPHA's run at `group`, on a controller
  // of its own.
  template <class LogScreen>
  void CheckRunLog(const std::string& name, int64_t group) {
    MakeController();
    LoadAlpha();
    LogScreen screen(controller_.get());
    ASSERT_TRUE(harvel_test::WriteFile(settings_.root() + "/var/lib/harvel/mordu/mordu.log",
                                       Block("ALPHA", group)));
    KavriContext* context = controller_->execution_context();
    context->run_times_ = 1;
    context->iteration_start_times_ = {group};
    context->current_iteration_ = 0;
    screen.set_used_modules({alpha_});
    controller_->AddFlowScreen(&screen, false);
    controller_->GoToScreen(&screen);
    Check(name, controller_.get());
    controller_->ClearFlowScreens();
  }

  // The log history after a search of the day, in the state `reach` leaves it.
  void CheckLogs(const std::string& name, const std::string* log,
                 const std::function<void(LogsScreen&)>& reach) {
    const std::string path = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
    std::remove(path.c_str());
    if (log != nullptr) {
      ASSERT_TRUE(harvel_test::WriteFile(path, *log));
    }
    MakeController();
    FlowStandIn flow(controller_.get());
    controller_->AddFlowScreen(&flow, false);
    controller_->GoToScreen(&flow);
    LogsScreen screen(controller_.get());
    controller_->AddDefaultScreen(&screen);
    controller_->GoToScreen(&screen);
    screen.findChild<QDateEdit*>("from_dateEdit")->setDate(kDay);
    screen.findChild<QDateEdit*>("to_dateEdit")->setDate(kDay);
    screen.findChild<QPushButton*>("search_pushButton")->click();
    QString message;
    ASSERT_TRUE(WaitUntil([&] { return !screen.isBusy(message); }, 20000));
    Settle();
    if (reach) reach(screen);
    Check(name, controller_.get());
    controller_->RemoveDefaultScreen(&screen);
    controller_->ClearFlowScreens();
  }

  void CheckEveryScreen() {
    const int64_t noon = QDateTime(kDay, QTime(12, 0, 0)).toSecsSinceEpoch();
    const std::string log = Block("STORAGE", noon) + Block("MEMORY", noon);
    CheckLogs("log history list", &log, nullptr);
    CheckLogs("log history entry", &log, [](LogsScreen& screen) {
      QWidget* cell = screen.findChild<QTableWidget*>("results_tableWidget")->cellWidget(0, 0);
      ASSERT_NE(cell, nullptr);
      QTest::mouseClick(cell->findChild<ClickableQLabel*>(), Qt::LeftButton);
    });
    const std::string other_day = Block("STORAGE", noon - 5 * 86400);
    CheckLogs("log history without entries", &other_day, nullptr);
    CheckLogs("log history without a log", nullptr, nullptr);

    {
      MakeController();
      ModulesScreen screen(controller_.get());
      controller_->AddDefaultScreen(&screen);
      controller_->GoToScreen(&screen);
      QString message;
      ASSERT_TRUE(WaitUntil([&] { return !screen.isBusy(message); }, 20000));
      Check("modules", controller_.get());
      controller_->RemoveDefaultScreen(&screen);
    }
    {
      MakeController();
      LoadAlpha();
      FlowStandIn flow(controller_.get());
      controller_->AddFlowScreen(&flow, false);
      controller_->GoToScreen(&flow);
      SystemInformationScreen screen(controller_.get());
      controller_->AddDefaultScreen(&screen);
      controller_->GoToScreen(&screen);
      QString message;
      ASSERT_TRUE(WaitUntil([&] { return !screen.isBusy(message); }, 20000));
      Check("system information", controller_.get());
      controller_->RemoveDefaultScreen(&screen);
      controller_->ClearFlowScreens();
    }
    {
      MakeController();
      CustomTemplateScreen screen(controller_.get());
      controller_->AddDefaultScreen(&screen);
      controller_->GoToScreen(&screen);
      Check("templates", controller_.get());
      // The two flows it starts, each with its bar of two buttons.
      ASSERT_TRUE(QMetaObject::invokeMethod(&screen, "CreateClicked"));
      Check("new template", controller_.get());
      ASSERT_TRUE(QMetaObject::invokeMethod(&screen, "ExecuteClicked"));
      Check("template file choice", controller_.get());
      controller_->RemoveDefaultScreen(&screen);
    }
    {
      // A module with operations of its own, then its choice of tests.
      MakeController();
      LoadAlpha();
      ModuleOperationScreen screen(controller_.get());
      controller_->AddFlowScreen(&screen, true);
      screen.InstallDefaultFlow();
      controller_->GoToScreen(&screen);
      Check("module operations", controller_.get());
      controller_->GoToNextScreen();
      Check("recommended or custom tests", controller_.get());
      controller_->ClearFlowScreens();
    }
    {
      MakeController();
      LoadAlpha();
      AllTestsScreen screen(controller_.get());
      controller_->AddFlowScreen(&screen, true);
      controller_->GoToScreen(&screen);
      Check("run all", controller_.get());
      controller_->ClearFlowScreens();
    }
    CheckRunLog<ExecutionLogScreenAllTests>("run-all log", noon);
    CheckRunLog<CustomTemplateLogScreen>("template log", noon);
    {
      MakeController();
      FlowStandIn new_template(controller_.get());
      CustomTemplateNewFinishScreen saved(&new_template, 0, controller_.get());
      controller_->AddFlowScreen(&saved, true);
      controller_->GoToScreen(&saved);
      Check("template saved", controller_.get());
      controller_->ClearFlowScreens();
    }
    {
      MakeController();
      LoadAlpha();
      PlanAll();
      ExecutionScreen screen(controller_.get());
      ExecutionLogScreen log_screen(controller_.get());
      controller_->AddFlowScreen(&screen, true);
      controller_->AddFlowScreen(&log_screen, true);
      controller_->GoToScreen(&screen);
      // While the long test runs, and once every test has ended.
      ASSERT_TRUE(WaitUntil(
          [&] {
            for (TestWidget* row : screen.findChildren<TestWidget*>()) {
              if (row->test_status() == ROW_RUNNING &&
                  row->UiTestNameLabel()->text() == QStringLiteral("LONG"))
                return true;
            }
            return false;
          },
          20000));
      Check("execution, running", controller_.get());
      QString message;
      ASSERT_TRUE(WaitUntil([&] { return !screen.isBusy(message); }, 30000));
      Check("execution, ended", controller_.get());
      controller_->GoToNextScreen();
      Check("execution log", controller_.get());
      // Entered again once the log has gone: its status line.
      controller_->GoToPreviousScreen();
      std::remove((settings_.root() + "/var/lib/harvel/mordu/mordu.log").c_str());
      log_screen.Unload();
      controller_->GoToNextScreen();
      Check("execution log without a log", controller_.get());
      controller_->ClearFlowScreens();
    }

    mordu_service::InputRequest request("CONFIRM_CLOSE_TITLE", "CONFIRM_CLOSE_TEXT",
                                        mordu_service::REQUEST_QUESTION,
                                        mordu_service::BUTTONS_YES_NO);
    mordu_service::InputFieldLabel field;
    field.text_ = "A line below the message";
    request.fields_.push_back(&field);
    {
      KavriDialog dialog(&request, nullptr);
      dialog.show();
      Check("question dialog", &dialog);
    }
    {
      KavriBootableDialog dialog(nullptr);
      dialog.show();
      Check("log name dialog", &dialog);
    }
    CompareBars();
  }

  // Tests take their time, so that a running row is seen running.
  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic", 0.5};
  std::unique_ptr<KavriController> controller_;
  ModuleInterfaceView* alpha_ = nullptr;
  std::vector<BarFont> bar_fonts_;
};

// Run once per bucket, in a process whose fonts follow that resolution (QT_FONT_DPI).
TEST_F(LabelsAtEveryDpiTest, NoShownLabelIsLowerThanALineOfItsFont) {
  const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
  if (dpi == 0) GTEST_SKIP() << "QT_FONT_DPI gives the bucket";
  KavriDpi::SetPhysicalDpiForTesting(dpi);
  KavriDpi::SetPhysicalDpiYForTesting(dpi);
  ASSERT_EQ(KavriDpi::Instance()->dpi(), dpi) << "not a bucket";
  CheckEveryScreen();
}

}  // namespace
