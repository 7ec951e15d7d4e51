// The run-all selection screen on fake modules: which tests the chosen kinds take, the
// order and shape of the plan, the run button and the configured run count.
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/DiagnosticsSuite.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "run/ExecutionScreen.h"
#include "run/GroupableCheckBox.h"
#include "run/KavriComboBox.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "support/FakeModules.h"
#include "support/TestSettings.h"
#include "templates/AllTestsScreen.h"

namespace {

using harvel_test::FakeDevice;
using harvel_test::FakeModule;
using harvel_test::FakeTest;
using mordu_service::RunAttributes;
using mordu_service::SystemComponentView;

// Drives the run-all selection screen inside a real controller, with fake modules in place of
// hardware, and compares the plan it builds as text. Enter registers a screen as a flow screen and
// goes to it. Choose then sets the kind boxes, and LoadModules is called by hand as if scans had
// ended. PlanText turns the resulting suites into one string, so a single comparison covers
// membership, order and repeats. Tests that load modules call KeepPlan first, and each test calls
// Leave before its screen is destroyed. The user-requiring fake here shows which choices drop such
// tests.
class UserTest : public FakeTest {
 public:
  using FakeTest::FakeTest;
  bool RequiresUser() override { return true; }
};

// The screen with its selection slots reachable, stopping short of the run.
class ProbedAllTestsScreen : public AllTestsScreen {
 public:
  using AllTestsScreen::AllTestsScreen;
  using AllTestsScreen::LoadModules;
  void KeepPlan() {
    // Without this cut, the last LoadModules would pass its finished plan on to FillTests. Naming
    // the slot through the derived class is the form C++ demands when a base member is protected.
    disconnect(this, &AllTestsScreen::ModulesLoaded, this, &ProbedAllTestsScreen::FillTests);
  }
  // Checks exactly the given kinds, as a user clicking the boxes.
  void Choose(int kinds) {
    for (auto it = kind_boxes().cbegin(); it != kind_boxes().cend(); ++it) {
      // A click toggles, so only boxes in the wrong state are clicked. From the initial quick and
      // unattended state, Choose(7) clicks just the extended box.
      if (it.value()->isChecked() != ((kinds & it.key()) != 0)) {
        it.value()->click();
      }
    }
  }
};

// The plan of one module as text: per suite "device:diagnostic(test test)".
std::string PlanText(const ModulesSuites& plan) {
  std::string text;
  for (const auto& module : plan) {
    text += module.first->name() + "[";
    for (DiagnosticsSuite* suite : module.second) {
      text += " " + suite->device_->information().name + ":";
      for (const auto& diagnostic : *suite->diagnostics_) {
        text += diagnostic.first->name() + "(";
        for (const auto& test : diagnostic.second) {
          // The "+parameters" mark makes a test that carries parameters differ from the expected
          // strings, none of which has it. The blank after each test explains endings such as "K5
          // )".
          text += test.first->name() + (test.second.empty() ? "" : "+parameters") + " ";
        }
        text += ")";
      }
    }
    text += " ]";
  }
  return text;
}

// Owns the controller but not the screens: a test holds its screen itself, and the controller
// knows it only by raw pointer.
class AllTestsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    context_ = controller_->execution_context();
  }
  void TearDown() override {
    // The globals and the dialog hook are static and may refer to locals of the finished test, so
    // both are cleared before the next test can reach them.
    ExecutionScreen::SetGlobalsForTesting(nullptr);
    KavriDialogSeam::SetHookForTesting(nullptr);
    controller_.reset();
  }
  // The caller owns the result and must pass it to Leave before letting it go, or the controller
  // would keep a pointer to a deleted screen.
  std::unique_ptr<ProbedAllTestsScreen> Enter() {
    auto screen = std::make_unique<ProbedAllTestsScreen>(controller_.get());
    controller_->AddFlowScreen(screen.get(), true);
    controller_->GoToScreen(screen.get());
    return screen;
  }
  void Leave(ProbedAllTestsScreen* screen) { controller_->RemoveFlowScreen(screen); }

  // Declared first, so the settings are in place before SetUp builds the controller and outlive
  // it.
  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  std::unique_ptr<KavriController> controller_;
  // Borrowed from the controller and unusable once TearDown has reset it.
  KavriContext* context_ = nullptr;
};

TEST_F(AllTestsScreenTest, ChosenKindsTakeTestsByTheirOwnKindAndLeaveOutUserTests) {
  FakeModule module("M");
  FakeDevice* device = module.AddDevice("DEV");
  const std::set<SystemComponentView*> on{device};
  std::vector<std::unique_ptr<FakeTest>> tests;
  // Kinds 0 to 5 go past the two basic bits on purpose, so the table also pins what happens to 0,
  // 4 and 5.
  for (uint32_t kind = 0; kind <= 5; ++kind) {
    tests.push_back(std::make_unique<FakeTest>("K" + std::to_string(kind), on,
                                               RunAttributes(0, kind, kind + 1, kind + 1)));
  }
  tests.push_back(std::make_unique<UserTest>("U1", on, RunAttributes(0, 1, 7, 7)));
  tests.push_back(std::make_unique<UserTest>("U2", on, RunAttributes(0, 2, 8, 8)));
  // Its kind 1 would match, but the empty device set keeps it out of the DEV suite in every case.
  tests.push_back(std::make_unique<FakeTest>("ELSEWHERE", std::set<SystemComponentView*>{},
                                             RunAttributes(0, 1, 9, 9)));
  std::vector<mordu_service::TestView*> listed;
  for (const auto& test : tests) listed.push_back(test.get());
  listed.push_back(tests[1].get());  // K1 twice: taken once
  // The diagnostic's own kind (none here) plays no part.
  module.AddDiagnostic("D", listed);

  // Adding 4 drops the tests that require a user: 1 takes U1, 5 does not. K0 and K4 match neither
  // 1 nor 2 alone and come in only when both are chosen. K5 is taken for 1 but not for 5. An empty
  // string means the module itself is dropped, not listed with no tests.
  const struct {
    int kinds;
    const char* plan;
  } cases[] = {
      {0, ""},
      {1, "M[ DEV:D(K1 K3 K5 U1 ) ]"},
      {2, "M[ DEV:D(K2 K3 U2 ) ]"},
      {3, "M[ DEV:D(K0 K1 K2 K3 K4 K5 U1 U2 ) ]"},
      {4, ""},
      {5, "M[ DEV:D(K1 K3 ) ]"},
      {6, "M[ DEV:D(K2 K3 ) ]"},
      {7, "M[ DEV:D(K0 K1 K2 K3 K4 K5 ) ]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds);
    auto screen = Enter();
    screen->KeepPlan();
    screen->Choose(c.kinds);
    // With one available module, a single LoadModules call completes the set and builds the plan.
    context_->available_modules_ = {&module};
    screen->LoadModules(&module);
    EXPECT_EQ(PlanText(screen->components_suites()), c.plan);
    EXPECT_EQ(context_->unattended_, (c.kinds & AllTestsScreen::KIND_UNATTENDED) != 0);
    Leave(screen.get());
  }
}

TEST_F(AllTestsScreenTest, PlanTakesModulesInByteOrderOnceEachAndDropsEmptyOnes) {
  FakeModule zulu("Zulu"), alpha("alpha"), bravo("bravo");
  FakeDevice* z0 = zulu.AddDevice("Z0");
  FakeDevice* z1 = zulu.AddDevice("Z1");
  // Two devices times two diagnostics give BOTH four places in the plan, while FIRST_ONLY appears
  // once, under Z0.
  FakeTest both("BOTH", {z0, z1}, RunAttributes(0, 1, 1, 1));
  FakeTest first_only("FIRST_ONLY", {z0}, RunAttributes(0, 1, 2, 2));
  zulu.AddDiagnostic("D1", {&both, &first_only});
  zulu.AddDiagnostic("D2", {&both});  // a test of two diagnostics runs in both
  FakeDevice* a0 = alpha.AddDevice("A0");
  // Kind 2 is not covered by the initial quick choice, so alpha is scanned but has nothing to run.
  FakeTest deep("DEEP", {a0}, RunAttributes(0, 2, 1, 1));
  alpha.AddDiagnostic("D", {&deep});
  FakeDevice* b0 = bravo.AddDevice("B0");
  FakeTest ping("PING", {b0}, RunAttributes(0, 1, 1, 1));
  bravo.AddDiagnostic("D", {&ping});

  auto screen = Enter();
  screen->KeepPlan();
  QSignalSpy loaded(screen.get(), &AllTestsScreen::ModulesLoaded);
  // This order matches neither the byte order nor the order of the scans below, so a sorted result
  // can't come about by luck.
  context_->available_modules_ = {&bravo, &zulu, &alpha};
  // Scans end in any order, one of them twice.
  for (FakeModule* module : {&alpha, &bravo, &bravo}) screen->LoadModules(module);
  // Three calls have been made for three available modules, but bravo came twice. Counting calls
  // instead of distinct modules would have fired the signal here.
  EXPECT_EQ(loaded.count(), 0);
  screen->LoadModules(&zulu);
  EXPECT_EQ(loaded.count(), 1);
  ASSERT_EQ(screen->scanned_modules().size(), 3);
  // Upper-case letters precede lower-case ones in byte order, so "Zulu" comes before "alpha".
  EXPECT_EQ(screen->scanned_modules()[0], &zulu);
  EXPECT_EQ(screen->scanned_modules()[1], &alpha);
  EXPECT_EQ(screen->scanned_modules()[2], &bravo);
  EXPECT_EQ(PlanText(screen->components_suites()),
            "Zulu[ Z0:D1(BOTH FIRST_ONLY )D2(BOTH ) Z1:D1(BOTH )D2(BOTH ) ]bravo[ B0:D(PING ) ]");
  Leave(screen.get());
}

TEST_F(AllTestsScreenTest, RunButtonNeedsQuickOrExtended) {
  auto screen = Enter();
  // Quick and unattended at first.
  EXPECT_TRUE(screen->kind_boxes().value(AllTestsScreen::KIND_QUICK)->isChecked());
  EXPECT_FALSE(screen->kind_boxes().value(AllTestsScreen::KIND_EXTENDED)->isChecked());
  EXPECT_TRUE(screen->kind_boxes().value(AllTestsScreen::KIND_UNATTENDED)->isChecked());
  EXPECT_TRUE(screen->run_button()->isEnabled());
  // Unattended alone (4) does not enable the button; 5, 6 and 7 do, through the lower two bits.
  for (int kinds = 0; kinds <= 7; ++kinds) {
    screen->Choose(kinds);
    EXPECT_EQ(screen->run_button()->isEnabled(), (kinds & 3) != 0) << kinds;
  }
  Leave(screen.get());
}

TEST_F(AllTestsScreenTest, ConfiguredRunCountFillsTheDisabledIterationsBox) {
  // The tool tip carries the full value, with 0 standing for an endless run, while the box may
  // show something shorter.
  const struct {
    int run_times;
    QString tool_tip;
  } cases[] = {
      {3, QStringLiteral("3")},
      {0, KavriTranslate("INFINITE")},
      {123456789, QStringLiteral("123456789")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run_times);
    ConfigIniGlobals globals;
    globals.set_run_times(c.run_times);
    // Set before the screen is built, so the count is there whenever the screen reads it.
    ExecutionScreen::SetGlobalsForTesting(&globals);
    auto screen = Enter();
    KavriComboBox* box = screen->form()->iterations_number_comboBox;
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->toolTip(), c.tool_tip);
    const QString shown = box->itemText(0);
    // Whatever the box shows must fit the width of five digits, which the nine-digit count can't
    // do unshortened.
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown),
              box->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    // Only 3 is shown exactly as in its tool tip; the endless and the nine-digit count must both
    // be shown differently.
    EXPECT_EQ(shown == c.tool_tip, c.run_times == 3);
    EXPECT_TRUE(screen->form()->select_all_checkbox->isHidden());
    Leave(screen.get());
  }
}

TEST_F(AllTestsScreenTest, NoAvailableModuleWarnsAndStays) {
  std::string shown;
  // The seam hands over the dialog, so its request can be read by the test. The ASSERT inside
  // leaves only this lambda, not the test.
  KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
    auto* kavri = qobject_cast<KavriDialog*>(dialog);
    ASSERT_NE(kavri, nullptr);
    shown = kavri->request()->title_ + " " + kavri->request()->text_;
  });
  auto screen = Enter();
  // Cleared after entering, so the run button itself has to notice that nothing is available.
  context_->available_modules_.clear();
  screen->run_button()->click();
  EXPECT_EQ(shown, "WARNING NO_AVAILABLE_TESTS_FOR_RUN_ALL");
  EXPECT_EQ(controller_->current_screen(), screen.get());
  EXPECT_TRUE(screen->scanned_modules().isEmpty());
  Leave(screen.get());
}

}  // namespace
