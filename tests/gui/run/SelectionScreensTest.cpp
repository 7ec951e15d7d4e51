// The selection part of a diagnostic run: check-box groups, fork screens and their flows,
// the devices tree, the tests tree with its pre-checks and the plans they make, and the
// scan controller's generations.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "common/FindOrAdd.h"
#include "core/DiagnosticsSuite.h"
#include "core/KavriContext.h"
#include "core/SerialDevicesScanController.h"
#include "run/DevicesScreen.h"
#include "run/DiagnosticSelectionScreen.h"
#include "run/ExecutionLogScreen.h"
#include "run/ExecutionScreen.h"
#include "run/GroupableCheckBox.h"
#include "run/KavriComboBox.h"
#include "run/ModuleOperationScreen.h"
#include "run/TestsScreen.h"
#include "shell/KavriController.h"
#include "support/FakeModules.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::FakeModule;

// The contrast ratio of two colours, from their relative luminances.
double Contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each sRGB channel is made linear, then weighted, with weights that add up
  // to 1. For #cccccc each channel is 0.8, which gives ((0.8 + 0.055) / 1.055)^2.4, about 0.604.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // Ordering by max and min makes the argument order irrelevant, and the 0.05 keeps black from
  // dividing by zero. Results run from 1 for equal luminances to 21 for black on white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Clicks near the top left corner instead of QTest's default, the centre. Qt check boxes and radio
// buttons react only over their indicator and label, so the centre of a wide one with a short
// label could miss.
void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

TEST(GroupableCheckBox, GroupStateFollowsChildrenAndClicksReachAllOfThem) {
  GroupableCheckBox parent(QStringLiteral("ALL"), nullptr);
  GroupableCheckBox a, b, c;
  parent.resize(200, 20);
  b.setChecked(true);
  QSignalSpy any(&parent, &GroupableCheckBox::HasAtLeastOneChecked);
  ASSERT_TRUE(parent.AddChild(&a));
  // A child already in the group is refused, so it cannot be counted twice.
  EXPECT_FALSE(parent.AddChild(&a));
  parent.AddChild(&b);
  parent.AddChild(&c);
  EXPECT_EQ(parent.checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(any.count(), 0);  // computing the group state tells nobody

  // From the mixed state a click first checks every child, and the next one clears them all. The
  // user never clicks back into the mixed state.
  Click(&parent);
  EXPECT_EQ(parent.checkState(), Qt::Checked);
  for (GroupableCheckBox* child : {&a, &b, &c}) EXPECT_TRUE(child->isChecked());
  Click(&parent);
  EXPECT_EQ(parent.checkState(), Qt::Unchecked);
  for (GroupableCheckBox* child : {&a, &b, &c}) EXPECT_FALSE(child->isChecked());
  ASSERT_FALSE(any.isEmpty());
  // The signal's argument tells whether some child is still checked, so clearing the whole group
  // has to end with false.
  EXPECT_FALSE(any.last().at(0).toBool());

  // A child's change travels up.
  a.click();
  EXPECT_EQ(parent.checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(any.last().at(0).toBool());
  EXPECT_FALSE(b.isChecked());
}

TEST(GroupableCheckBox, EmptiedAndRefilledGroupStillTogglesOnce) {
  GroupableCheckBox parent;
  GroupableCheckBox a;
  parent.resize(100, 20);
  parent.AddChild(&a);
  parent.RemoveAll();
  EXPECT_EQ(parent.checkState(), Qt::Checked);  // no child at all counts as all checked
  EXPECT_FALSE(parent.RemoveChild(&a));
  // Anything a round left attached to the child would pile up here, and a single click could then
  // flip it more than once. The clicks below must each change it exactly once.
  for (int i = 0; i < 3; ++i) {
    parent.AddChild(&a);
    parent.RemoveAll();
  }
  // Unchecked before it joins, so the group starts from Unchecked rather than from the checked
  // state of an empty group.
  a.setChecked(false);
  parent.AddChild(&a);
  Click(&parent);
  EXPECT_TRUE(a.isChecked());
  Click(&parent);
  EXPECT_FALSE(a.isChecked());
}

TEST(GroupableCheckBox, LongLabelIsElidedAtTheRight) {
  GroupableCheckBox box(QStringLiteral("A VERY LONG LABEL THAT DOES NOT FIT IN THE BOX AT ALL"),
                        nullptr);
  box.resize(80, 20);
  box.show();
  // Lets the pending show and resize events run, since the elided text is read afterwards.
  QTest::qWait(10);
  EXPECT_TRUE(box.elided_text().endsWith(QChar(0x2026)));
  // Elision must start from the full text again; shortening the already shortened label would
  // never give the whole text back.
  box.resize(1000, 20);
  QTest::qWait(10);
  EXPECT_EQ(box.elided_text(), box.text());
}

TEST(FindOrAdd, KeepsFirstInsertionOrderAndOneEntryPerKey) {
  int a = 0, b = 0;
  std::vector<std::pair<int*, int>> list;
  // The call yields a reference into the vector, so use it at once: a later insertion may move the
  // entries. The second call for b finds its entry and makes 1 + 10 = 11, while b stays ahead of a
  // whatever their addresses are.
  FindOrAdd(list, &b) = 1;
  FindOrAdd(list, &a) = 2;
  FindOrAdd(list, &b) += 10;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, &b);
  EXPECT_EQ(list[0].second, 11);
  EXPECT_EQ(list[1].second, 2);
}

// Gives each test a fresh controller whose context already points at a fake module. The context
// holds a raw pointer, so module_ is declared before controller_ and is therefore destroyed after
// it.
class SelectionScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>(nullptr);
    context()->selected_module_ = &module_;
    context()->module_name_ = QStringLiteral("FAKE");
  }
  // The globals are set through a static call and may point at a test's local object, so the
  // pointer is cleared before the next test can see it.
  void TearDown() override { ExecutionScreen::SetGlobalsForTesting(nullptr); }
  KavriContext* context() { return controller_->execution_context(); }

  FakeModule module_{"FAKE"};
  std::unique_ptr<KavriController> controller_;
};

TEST_F(SelectionScreensTest, SwitchingBetweenRecommendedAndCustomMovesTheFlowScreens) {
  DiagnosticSelectionScreen screen(controller_.get());
  controller_->AddFlowScreen(&screen, true);
  screen.InstallDefaultFlow();
  auto flow = [&] { return controller_->flow_screens(); };
  // Only the step to QWidget is checked at run time. The cast down to KavriScreen is not, so pass
  // nothing but screens.
  auto as_screen = [](QObject* object) {
    return static_cast<KavriScreen*>(qobject_cast<QWidget*>(object));
  };
  // The recommended flow goes straight from the choice to execution and log, three screens in all.
  // The custom flow puts the device and test screens in between, which makes five.
  const QList<KavriScreen*> recommended{&screen, as_screen(screen.execution_screen()),
                                        as_screen(screen.execution_log_screen())};
  EXPECT_EQ(flow(), recommended);
  EXPECT_EQ(screen.step_selected_option(), screen.flow_name(0));

  // The spies are attached after the default flow is installed, so they count only the switches
  // made by the clicks below.
  QSignalSpy updated(&screen, &ForkScreen::UpdatedCurrentFlow);
  QSignalSpy possible(&screen, &ForkScreen::IsPossibleFlow);
  Click(screen.form()->radial_button_custom);
  const QList<KavriScreen*> custom{
      &screen, as_screen(screen.devices_screen()), as_screen(screen.tests_screen()),
      as_screen(screen.execution_screen()), as_screen(screen.execution_log_screen())};
  EXPECT_EQ(flow(), custom);
  EXPECT_EQ(screen.next_button()->text(), QStringLiteral("NEXT"));
  EXPECT_EQ(screen.current_flow(), 1);

  Click(screen.form()->radial_button_recommended);
  EXPECT_EQ(flow(), recommended);
  EXPECT_EQ(screen.next_button()->text(), QStringLiteral("RUN_TESTS"));
  EXPECT_EQ(screen.step_selected_option(), screen.flow_name(0));
  EXPECT_EQ(updated.count(), 2);

  // The installed flow again: possible, nothing moves.
  Click(screen.form()->radial_button_recommended);
  // The count stays at the two real switches, to custom and back, while the possible-flow signal
  // still answers the click.
  EXPECT_EQ(updated.count(), 2);
  EXPECT_TRUE(possible.last().at(0).toBool());
  EXPECT_EQ(flow(), recommended);
  // Taking out the fork screen takes its followers along, so the controller's flow holds no
  // pointer to this local screen when it is destroyed.
  controller_->RemoveFlowScreen(&screen);
  EXPECT_TRUE(flow().isEmpty());
}

TEST_F(SelectionScreensTest, RecommendedPlanTakesTheFirstDiagnosticsApplicableTests) {
  auto* first = module_.AddDevice("FIRST", "");
  auto* second = module_.AddDevice("SECOND", "");
  auto* t1 = module_.AddTest("T1", {second});
  // FIRST is covered only by EXTENDED, and the recommended plan looks no further than QUICK. FIRST
  // therefore gets no suite, and SECOND gets T1 and T3 in the diagnostic's order.
  auto* t2 = module_.AddTest("T2", {first});  // only in the second diagnostic
  auto* t3 = module_.AddTest("T3", {second});
  module_.AddDiagnostic("QUICK", {t1, t3});
  module_.AddDiagnostic("EXTENDED", {t2});
  // A choice left over from an earlier custom run. It must neither steer the recommended plan nor
  // survive it.
  context()->selected_devices_.append(first);

  DiagnosticSelectionScreen screen(controller_.get());
  // The slot is called by its name, at once because both sides share a thread. Renaming it still
  // compiles: the call then just returns false and the expectations below fail.
  QMetaObject::invokeMethod(&screen, "SetRecommendedTestsState");
  ASSERT_EQ(context()->diagnostics_suites_.size(), 1);
  DiagnosticsSuite* suite = context()->diagnostics_suites_.at(0);
  EXPECT_EQ(suite->device_, second);
  ASSERT_EQ(suite->diagnostics_->size(), 1u);
  EXPECT_EQ(suite->diagnostics_->at(0).first, module_.diagnostics()->at(0));
  const mordu_service::TestList& tests = suite->diagnostics_->at(0).second;
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].first, t1);
  EXPECT_EQ(tests[1].first, t3);
  EXPECT_TRUE(tests[0].second.empty());
  EXPECT_TRUE(context()->selected_devices_.isEmpty());
}

TEST_F(SelectionScreensTest, RecommendedPlanOfAModuleWithoutDiagnosticsIsEmpty) {
  module_.AddDevice("FIRST", "");
  DiagnosticSelectionScreen screen(controller_.get());
  QMetaObject::invokeMethod(&screen, "SetRecommendedTestsState");
  EXPECT_TRUE(context()->diagnostics_suites_.isEmpty());
}

// Looks at direct children only. Rows without a check box, such as spacers, are passed over, and
// null means that no row matched.
QStandardItem* ChildByText(DevicesScreen& screen, QStandardItem* parent, const QString& text) {
  for (int row = 0; row < parent->rowCount(); ++row) {
    GroupableCheckBox* box = screen.item_box(parent->child(row));
    if (box != nullptr && box->text() == text) return parent->child(row);
  }
  return nullptr;
}

TEST_F(SelectionScreensTest, DeviceTreeIsBuiltFromParentPaths) {
  auto* d1 = module_.AddDevice("D1", "A\\B");
  auto* d2 = module_.AddDevice("D2", "\\A\\\\C\\");
  auto* d3 = module_.AddDevice("D3", "A\\B");
  DevicesScreen screen(controller_.get());
  screen.OnEnter();
  QStandardItem* root = screen.model()->invisibleRootItem();
  ASSERT_EQ(root->rowCount(), 3);  // first spacer row, node A, last spacer row
  QStandardItem* a = ChildByText(screen, root, QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->rowCount(), 2);
  QStandardItem* b = ChildByText(screen, a, QStringLiteral("B"));
  QStandardItem* c = ChildByText(screen, a, QStringLiteral("C"));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b->rowCount(), 2);
  EXPECT_EQ(c->rowCount(), 1);
  EXPECT_NE(screen.tree_view()->indentation(), 0);

  const auto boxes = screen.device_boxes();
  ASSERT_EQ(boxes.size(), 3);
  for (const auto& pair : boxes) EXPECT_TRUE(pair.first->isChecked());
  EXPECT_TRUE(screen.next_button()->isEnabled());

  // Two of three: those two in insertion order, and an empty plan.
  context()->diagnostics_suites_.append(new DiagnosticsSuite());
  boxes[1].first->click();
  QMetaObject::invokeMethod(&screen, "SetSelectedDevices");
  EXPECT_EQ(context()->selected_devices_, (QVector<mordu_service::SystemComponentView*>{d1, d3}));
  EXPECT_TRUE(context()->diagnostics_suites_.isEmpty());
  (void)d2;

  // Unchecking every device disables NEXT.
  boxes[0].first->click();
  boxes[2].first->click();
  EXPECT_FALSE(screen.next_button()->isEnabled());
  boxes[2].first->click();
  EXPECT_TRUE(screen.next_button()->isEnabled());
}

TEST_F(SelectionScreensTest, FlatListWhenTheFirstDeviceHasNoParentAndNoDeviceShowsTheOtherPage) {
  // The first device alone decides between list and tree: D1 has no parent, so the list stays flat
  // although D2 names X.
  module_.AddDevice("D1", "");
  module_.AddDevice("D2", "X");
  DevicesScreen screen(controller_.get());
  screen.OnEnter();
  EXPECT_EQ(screen.tree_view()->indentation(), 0);

  FakeModule empty("EMPTY");
  context()->selected_module_ = &empty;
  DevicesScreen nothing(controller_.get());
  nothing.OnEnter();
  EXPECT_EQ(nothing.form()->stacked_widget->currentIndex(), 1);
  // The screen is never shown, so isVisible() would be false in any case; isHidden() is true only
  // if the button itself was hidden.
  EXPECT_TRUE(nothing.next_button()->isHidden());
}

TEST_F(SelectionScreensTest, InfoButtonOfARebuiltListIsNeverTakenForTheOldOne) {
  module_.AddDevice("D1", "");
  DevicesScreen screen(controller_.get());
  screen.OnEnter();
  ASSERT_EQ(screen.info_buttons().size(), 1);
  screen.info_buttons().at(0)->click();
  EXPECT_NE(screen.shown_info_button(), nullptr);
  // Unloading has to forget the remembered button. A rebuilt list may place a new button at the
  // same address, and a stale pointer would then match it.
  screen.Unload();
  EXPECT_EQ(screen.shown_info_button(), nullptr);
}

// On X11 a tool tip is a window of its own parented to its widget, so it takes the widget's
// style sheet: a see-through background would show as a black box.
TEST_F(SelectionScreensTest, DeviceInformationToolTipIsOpaque) {
  module_.AddDevice("D1", "");
  DevicesScreen screen(controller_.get());
  screen.OnEnter();
  screen.show();
  ASSERT_EQ(screen.info_buttons().size(), 1);
  QAbstractButton* info = screen.info_buttons().at(0);
  // Qt shows no tip for an empty text, so without this check the search below would fail for the
  // wrong reason.
  ASSERT_FALSE(info->toolTip().isEmpty());
  const QPoint middle = info->rect().center();
  // Sent by hand, the event opens the tip without a real pointer or the usual hover delay.
  QHelpEvent hover(QEvent::ToolTip, middle, info->mapToGlobal(middle));
  QCoreApplication::sendEvent(info, &hover);
  QWidget* tip = nullptr;
  // The tip's class is private to Qt, so it can be recognised only by its class name among the
  // top-level windows.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->inherits("QTipLabel") && window->isVisible()) tip = window;
  }
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->palette().color(tip->backgroundRole()).alpha(), 255);
  EXPECT_FALSE(tip->testAttribute(Qt::WA_TranslucentBackground));
  // The tip is a window outside this screen and could otherwise linger into the next test.
  QToolTip::hideText();
}

TEST_F(SelectionScreensTest, TestsTreePreChecksTheFirstDiagnosticWithATestPerDevice) {
  auto* first = module_.AddDevice("FIRST", "");
  auto* second = module_.AddDevice("SECOND", "");
  // FIRST has QA in QUICK, so only QA starts checked and EA under EXTENDED does not. SECOND has
  // nothing in QUICK, so its pre-checks move on to EXTENDED, with EA and EB.
  auto* quick_a = module_.AddTest("QA", {first});
  auto* ext_a = module_.AddTest("EA", {first, second});
  auto* ext_b = module_.AddTest("EB", {second});
  module_.AddDiagnostic("QUICK", {quick_a});
  module_.AddDiagnostic("EXTENDED", {ext_a, ext_b});
  context()->selected_devices_ = {first, second};
  context()->parameters_["FAKE"] = {{"KEY", "VALUE"}};

  TestsScreen screen(controller_.get());
  screen.OnEnter();
  QTreeWidget* tree = screen.form()->tests_treeWidget;
  // There is one more top-level item than there are devices, and index 1 is a device row.
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());  // two devices: collapsed
  // The test name alone is not a unique key, because EA has a row under both devices.
  std::map<std::pair<mordu_service::SystemComponentView*, std::string>, Qt::CheckState> states;
  const auto rows = screen.test_box_items();
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    // Test rows sit two levels down, under a diagnostic row that is itself under the device row.
    QTreeWidgetItem* device_row = it.value()->parent()->parent();
    states[{screen.item_devices().value(device_row),
            screen.item_tests().value(it.value())->name()}] = it.key()->checkState();
  }
  EXPECT_EQ(states.at({first, "QA"}), Qt::Checked);
  EXPECT_EQ(states.at({first, "EA"}), Qt::Unchecked);
  EXPECT_EQ(states.at({second, "EA"}), Qt::Checked);  // its first diagnostic has nothing for it
  EXPECT_EQ(states.at({second, "EB"}), Qt::Checked);
  EXPECT_EQ(screen.form()->select_all_checkbox->checkState(), Qt::PartiallyChecked);

  screen.form()->iterations_number_comboBox->setCurrentText(QStringLiteral("15"));
  QMetaObject::invokeMethod(&screen, "SetSelectedTests");
  EXPECT_EQ(context()->run_times_, 15);
  ASSERT_EQ(context()->diagnostics_suites_.size(), 2);
  DiagnosticsSuite* suite = context()->diagnostics_suites_.at(1);
  EXPECT_EQ(suite->device_, second);
  // QUICK has no checked test for SECOND and is left out of the suite rather than added empty.
  ASSERT_EQ(suite->diagnostics_->size(), 1u);
  const mordu_service::TestList& tests = suite->diagnostics_->at(0).second;
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].first, ext_a);
  // The parameters stored under the module's name reach each planned test as its own settings.
  EXPECT_EQ(tests[0].second.at("KEY"), "VALUE");
}

// A chosen device without an applicable test gets no row; a visit that finds the same
// choice must still keep the user's marks, and a changed choice must still rebuild.
TEST_F(SelectionScreensTest, TestsTreeKeepsTheMarksWhileTheChoiceStaysTheSame) {
  auto* tested = module_.AddDevice("TESTED", "");
  auto* untested = module_.AddDevice("UNTESTED", "");
  module_.AddDiagnostic("QUICK",
                        {module_.AddTest("QA", {tested}), module_.AddTest("QB", {tested})});
  context()->selected_devices_ = {tested, untested};
  TestsScreen screen(controller_.get());
  screen.OnEnter();
  ASSERT_EQ(screen.item_devices().size(), 1);
  // Either box will do: the map is ordered by pointer, so which one comes first is arbitrary, but
  // both start checked.
  GroupableCheckBox* unmarked = screen.test_box_items().firstKey();
  unmarked->setCheckState(Qt::Unchecked);
  screen.OnExit();
  screen.OnEnter();
  // Finding the same box object again shows that the tree was kept, not rebuilt with the mark
  // copied over.
  ASSERT_TRUE(screen.test_box_items().contains(unmarked));
  EXPECT_EQ(unmarked->checkState(), Qt::Unchecked);
  EXPECT_FALSE(context()->selection_changed_);

  screen.OnExit();
  // Dropping UNTESTED changes the choice even though the visible rows would be the same. The
  // comparison must therefore look at the chosen devices, not at the rows, and the rebuild brings
  // both pre-checks back.
  context()->selected_devices_ = {tested};
  screen.OnEnter();
  ASSERT_EQ(screen.test_box_items().size(), 2);
  for (GroupableCheckBox* box : screen.test_box_items().keys())
    EXPECT_EQ(box->checkState(), Qt::Checked);
  screen.OnExit();
}

TEST_F(SelectionScreensTest, ConfigurationModeShowsTheConfiguredRunCountDisabled) {
  auto* device = module_.AddDevice("ONLY", "");
  module_.AddDiagnostic("QUICK", {module_.AddTest("QA", {device})});
  context()->selected_devices_ = {device};
  // An empty shown value means the text is too wide for the box and is expected in the tool tip
  // instead. Of the three cases, 7 fits, while 0 reads INFINITE and 123456789 is too long.
  struct Case {
    int run_times;
    QString shown;
  };
  for (const Case& c :
       {Case{0, QString()}, Case{7, QStringLiteral("7")}, Case{123456789, QString()}}) {
    ConfigIniGlobals globals;
    globals.set_run_times(c.run_times);
    // The globals have to be in place before the screen is entered, since they decide whether the
    // run count can be edited.
    ExecutionScreen::SetGlobalsForTesting(&globals);
    TestsScreen screen(controller_.get());
    screen.OnEnter();
    KavriComboBox* combo = screen.form()->iterations_number_comboBox;
    EXPECT_FALSE(combo->isEnabled());
    // The configured value stays readable on the disabled box's #cccccc.
    combo->ensurePolished();
    // With the background's luminance near 0.604, a ratio of 3 needs text at or below about 0.168.
    // Lighter text can never pass, as even white reaches only about 1.6.
    EXPECT_GE(Contrast(combo->palette().color(QPalette::Disabled, QPalette::Text), "#cccccc"), 3.0);
    // Both roles are checked because which one paints a combo box's text depends on the style and
    // on whether the box is editable.
    EXPECT_GE(Contrast(combo->palette().color(QPalette::Disabled, QPalette::ButtonText), "#cccccc"),
              3.0);
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(combo->itemText(0), c.shown);
    } else {
      // Wider than "00000": elided, the whole text in the tool tip.
      EXPECT_TRUE(combo->itemText(0).endsWith(QChar(0x2026))) << combo->itemText(0).toStdString();
      EXPECT_EQ(combo->toolTip(),
                c.run_times > 0 ? QStringLiteral("123456789") : QStringLiteral("INFINITE"));
    }
    // A single device is expanded straight away, unlike the collapsed rows when there are two.
    EXPECT_TRUE(screen.form()->tests_treeWidget->topLevelItem(1)->isExpanded());
    // The value 1 differs from all three configured counts, so a write from the combo box or the
    // globals would show up.
    context()->run_times_ = 1;
    QMetaObject::invokeMethod(&screen, "SetSelectedTests");
    EXPECT_EQ(context()->run_times_, 1);  // left to the execution screen
    // Drops this round's selection and plan, so the next case again starts with just the one
    // device chosen.
    context()->ClearSelection();
    context()->selected_devices_ = {device};
  }
}

// The least a screen needs to take part in a flow: it is never busy, and it reports a stop from
// within the Stop call itself.
class ToolScreen : public KavriScreen {
 public:
  explicit ToolScreen(KavriController* controller) : KavriScreen(controller) {}
  bool isBusy(QString&) override { return false; }
  void Stop() override { emit Stopped(this); }
  void Unload() override { loaded_ = false; }
};

TEST_F(SelectionScreensTest, OperationScreenOffersOnlyToolsWithAScreen) {
  auto* without = module_.AddTool("ALPHA");
  auto* with = module_.AddTool("BETA");
  ToolScreen tool_screen(controller_.get());
  // A tool can be listed with a null screen. ALPHA must then get no option, which leaves two: the
  // diagnostics and BETA.
  context()->tool_screens_[without] = nullptr;
  context()->tool_screens_[with] = &tool_screen;

  ModuleOperationScreen screen(controller_.get());
  controller_->AddFlowScreen(&screen, true);
  screen.InstallDefaultFlow();
  controller_->GoToScreen(&screen);
  ASSERT_NE(screen.selection_screen(), nullptr);
  ASSERT_EQ(screen.options()->buttons().size(), 2);
  EXPECT_EQ(controller_->flow_screens().size(), 4);  // operation, selection, execution, log

  QAbstractButton* tool_option = screen.options()->button(1);
  ASSERT_NE(tool_option, nullptr);
  tool_option->click();
  // Choosing the tool replaces the whole diagnostics branch, so the four screens shrink to this
  // one and the tool's own.
  EXPECT_EQ(controller_->flow_screens(), (QList<KavriScreen*>{&screen, &tool_screen}));
  screen.next_button()->click();
  EXPECT_EQ(context()->selected_tool_, with);
  EXPECT_EQ(controller_->current_screen(), &tool_screen);

  // After an unload the options are built afresh, not on top of the old ones.
  controller_->GoToScreen(&screen);
  screen.Unload();
  screen.OnEnter();
  EXPECT_EQ(screen.options()->buttons().size(), 2);
  // The count is still two, not four: the flows are dropped together with the option buttons on
  // unload.
  EXPECT_EQ(screen.flow_count(), 2);
  EXPECT_EQ(controller_->flow_screens().size(), 4);
  controller_->RemoveFlowScreen(&screen);
}

TEST(ScanGenerations, EndOfATaskOfAnOlderGenerationChangesNothing) {
  QThread worker;
  SerialDevicesScanController controller(&worker, nullptr);
  QSignalSpy checked(&controller, &DevicesScanController::CheckFinished);
  FakeModule module("M");
  // The closed gate holds the check inside the worker, so it is certain to be unfinished when the
  // generation changes.
  module.gate_.Close();
  controller.RequestCheck(&module);
  // Without this wait the new generation could begin before the first check had started, and no
  // old result would ever arrive.
  ASSERT_TRUE(harvel_test::WaitUntil([&] { return module.gate_.waiting(); }));
  // The modules are reloaded meanwhile; the new module object has the old one's address.
  controller.NewGeneration();
  // The same object is passed on purpose: comparing module pointers cannot tell the two checks
  // apart, only the generation can.
  controller.RequestCheck(&module);
  module.gate_.Open();
  ASSERT_TRUE(harvel_test::WaitUntil([&] { return checked.count() == 1 && !controller.IsBusy(); }));
  // Leaves time for a late second signal; checking the count straight away could miss it.
  QTest::qWait(50);
  EXPECT_EQ(checked.count(), 1);  // only the new generation's check is reported
  // A QThread must not be destroyed while it is running, so its event loop is ended and waited for
  // before the locals go away.
  worker.quit();
  worker.wait();
}

}  // namespace
