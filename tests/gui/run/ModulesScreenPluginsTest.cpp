// The modules screen's tool GUI plug-ins: which files serve a tool, what is kept of a
// library, and how screens and libraries are given back.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/KavriContext.h"
#include "run/DiagnosticSelectionScreen.h"
#include "run/ModuleOperationScreen.h"
#include "run/ModulesScreen.h"
#include "shell/KavriController.h"
#include "support/FakeModules.h"
#include "vantor/FileSystem.h"
#include "vantor/Settings.h"

namespace {

// Held both when an event is appended and when TakeEvents() empties the list.
std::mutex g_events_mutex;
// Never freed: a fixture library still loaded at exit may report into it.
std::vector<std::string>* g_events = new std::vector<std::string>();

}  // namespace

// Called by the fixture plug-ins.
extern "C" __attribute__((visibility("default"))) void RunPluginFixtureRecord(const char* event) {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  // The text is copied into a std::string here. The log therefore stays readable after the library
  // that passed the pointer has been unloaded, as with "free:good".
  g_events->push_back(event);
}

namespace {

using harvel_test::FakeModule;

// Swapping empties the log, so each call returns just the events since the call before. Tests also
// call it without using the result, to drop events that are not their subject.
std::vector<std::string> TakeEvents() {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  std::vector<std::string> events;
  events.swap(*g_events);
  return events;
}

class ModulesScreenPluginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_folder_ = get_filesystem()->GetApplicationDirectory();
    // The fixture folder is set before the controller and the screen are made, so both see it from
    // the start.
    vantor::SetApplicationDirectoryForTesting(RUN_PLUGIN_FIXTURE_DIR);
    controller_ = std::make_unique<KavriController>(nullptr);
    screen_ = std::make_unique<ModulesScreen>(controller_.get());
    TakeEvents();
  }
  void TearDown() override {
    // The screen was built on a raw pointer to the controller, so it has to go first. The folder
    // is put back last, when neither of them exists any more.
    screen_.reset();
    controller_.reset();
    vantor::SetApplicationDirectoryForTesting(previous_folder_);
  }
  KavriContext* context() { return controller_->execution_context(); }

  std::string previous_folder_;
  std::unique_ptr<KavriController> controller_;
  std::unique_ptr<ModulesScreen> screen_;
};

// The tool name is matched in lower case: GOOD is found as "good" inside "xgood_gui.so", but
// "Mismatch_gui.so" does not contain "mismatch".
TEST_F(ModulesScreenPluginsTest, ToolsAreMatchedByCaseSensitiveSubstringOfTheFileName) {
  FakeModule module("PLUGINS");
  auto* good = module.AddTool("GOOD");          // served by "xgood_gui.so"
  auto* mismatch = module.AddTool("MISMATCH");  // only "Mismatch_gui.so" exists
  auto* null_screen = module.AddTool("NULL_SCREEN");
  auto* no_release = module.AddTool("NO_RELEASE");
  // No event is expected for this tool, as no library is loaded for it.
  module.AddTool("ABSENT");
  screen_->SetSelectedModule(&module);

  const QMap<mordu_service::ToolView*, KavriScreen*> held = screen_->plugin_screens();
  ASSERT_EQ(held.size(), 2);
  EXPECT_TRUE(held.contains(good));
  EXPECT_TRUE(held.contains(no_release));
  EXPECT_FALSE(held.contains(mismatch));
  EXPECT_FALSE(held.contains(null_screen));
  // Two of the five tools hold a library. The one of NULL_SCREEN was loaded too, but is not
  // counted because it is already freed.
  EXPECT_EQ(screen_->plugin_library_count(), 2);
  EXPECT_EQ(context()->tool_screens_, held);
  EXPECT_EQ(held.value(good)->objectName(), QStringLiteral("good"));
  // A tool with a screen opens the operation screen with that tool's option.
  ASSERT_NE(screen_->operation_screen(), nullptr);
  // The two screens are alternatives: one usable tool is enough for the operation screen to be
  // made instead of the selection screen.
  EXPECT_EQ(screen_->selection_screen(), nullptr);
  EXPECT_EQ(screen_->operation_screen()->option_tools().values(),
            (QList<mordu_service::ToolView*>{good, no_release}));

  // The mismatching file is never loaded; the library that gave no screen is freed at once.
  EXPECT_EQ(TakeEvents(),
            (std::vector<std::string>{"load:good", "get_screen:good", "load:null_screen",
                                      "get_screen:null_screen", "free:null_screen",
                                      "load:no_release", "get_screen:no_release"}));
}

// Keeps the events that end in a colon and `name`, in their order. For "release:good" and "good"
// the comparison starts at 12 - 4 - 1 = 7, the colon. The colon forces a whole name: "release"
// does not pick "free:no_release".
std::vector<std::string> EventsOf(const std::vector<std::string>& events, const std::string& name) {
  std::vector<std::string> of;
  for (const std::string& event : events) {
    // The length is tested first because the sizes are unsigned: an event no longer than the name
    // would make the start position wrap around.
    if (event.size() > name.size() &&
        event.compare(event.size() - name.size() - 1, std::string::npos, ":" + name) == 0)
      of.push_back(event);
  }
  return of;
}

TEST_F(ModulesScreenPluginsTest, EachScreenGoesBackToItsLibraryThenTheLibraryIsFreed) {
  FakeModule module("PLUGINS");
  module.AddTool("NO_RELEASE");
  module.AddTool("GOOD");
  screen_->SetSelectedModule(&module);
  ASSERT_EQ(screen_->plugin_library_count(), 2);
  TakeEvents();

  // Destroying the screen is what gives the plug-ins back, so the log now holds only that work.
  screen_.reset();
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(EventsOf(events, "good"), (std::vector<std::string>{"release:good", "free:good"}));
  // Without ReleaseToolScreen the library is still freed.
  EXPECT_EQ(EventsOf(events, "no_release"), (std::vector<std::string>{"free:no_release"}));
  // One library is given back whole before the next one is touched.
  ASSERT_EQ(events.size(), 3u);
  // Either library may come first. "release:good", "free:no_release", "free:good" would fail both
  // halves, because the other library is touched in the middle of good's return.
  EXPECT_TRUE(events[0] == "free:no_release" || events[1] == "free:good");
}

TEST_F(ModulesScreenPluginsTest, ToolScreenInUseIsUnloadedBeforeItIsReleased) {
  FakeModule module("PLUGINS");
  auto* good = module.AddTool("GOOD");
  screen_->SetSelectedModule(&module);
  ModuleOperationScreen* operation = screen_->operation_screen();
  ASSERT_NE(operation, nullptr);
  // Looks up the option number by its tool. The -1 stands for a tool without an option and must
  // not reach button().
  const int option = operation->option_tools().key(good, -1);
  ASSERT_NE(option, -1);
  // The option is chosen before the next button is clicked, since that choice decides which screen
  // opens.
  operation->options()->button(option)->click();
  operation->next_button()->click();
  ASSERT_EQ(controller_->current_screen(), screen_->plugin_screens().value(good));
  TakeEvents();

  // The controller is still alive and has the plug-in's screen as its current one. It must be
  // unloaded while the library's code is still there to run.
  screen_.reset();
  EXPECT_EQ(EventsOf(TakeEvents(), "good"),
            (std::vector<std::string>{"unload:good", "release:good", "free:good"}));
}

// A flow screen that keeps the program busy, so that coming home reloads nothing.
class BusyScreen : public KavriScreen {
 public:
  explicit BusyScreen(KavriController* controller) : KavriScreen(controller) {}
  // The text argument is left untouched; only the returned flag matters to these tests.
  bool isBusy(QString&) override { return busy_; }
  void Stop() override { emit Stopped(this); }
  void Unload() override {}
  // Public so that a test can end the busy state in the middle of its run.
  bool busy_ = true;
};

TEST_F(ModulesScreenPluginsTest, HeldScreensComeBackWithoutLoadingAgainAndOtherModulesKeepTheirs) {
  // Both modules live until the test ends, because the held screens are keyed by pointers to their
  // tools.
  FakeModule first("FIRST");
  auto* good = first.AddTool("GOOD");
  FakeModule second("SECOND");
  auto* no_release = second.AddTool("NO_RELEASE");
  BusyScreen busy(controller_.get());
  controller_->AddDefaultScreen(&busy);

  screen_->SetSelectedModule(&first);
  KavriScreen* good_screen = screen_->plugin_screens().value(good);
  ASSERT_NE(good_screen, nullptr);
  screen_->OnEnter();  // busy: nothing is released
  screen_->SetSelectedModule(&second);
  // Only this module's tools are offered; the other module's screen stays held.
  EXPECT_EQ(context()->tool_screens_.keys(), (QList<mordu_service::ToolView*>{no_release}));
  EXPECT_EQ(screen_->plugin_screens().size(), 2);
  screen_->OnEnter();
  screen_->SetSelectedModule(&first);
  EXPECT_EQ(context()->tool_screens_.value(good), good_screen);
  // The log covers three selections but only two loads, so choosing the first module again used
  // the screen it already had.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"load:good", "get_screen:good",
                                                    "load:no_release", "get_screen:no_release"}));
  EXPECT_EQ(screen_->plugin_library_count(), 2);

  // The next home entry that is not busy releases them all.
  screen_->OnEnter();
  // The log was emptied above and the busy entry adds nothing to it, so the events read next come
  // from the entry that follows.
  busy.busy_ = false;
  screen_->OnEnter();
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(EventsOf(events, "good"), (std::vector<std::string>{"release:good", "free:good"}));
  EXPECT_EQ(EventsOf(events, "no_release"), (std::vector<std::string>{"free:no_release"}));
  EXPECT_EQ(screen_->plugin_library_count(), 0);
  EXPECT_TRUE(screen_->plugin_screens().isEmpty());
  // The busy screen is a local object that dies before the controller does, so it is taken off the
  // controller's list first.
  controller_->RemoveDefaultScreen(&busy);
}

TEST_F(ModulesScreenPluginsTest, ModuleWithoutUsableToolOpensTheSelectionScreen) {
  struct Case {
    const char* label;
    std::vector<std::string> tools;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"no tools", {}, {}},
      {"mismatch and null screen",
       {"MISMATCH", "NULL_SCREEN"},
       {"load:null_screen", "get_screen:null_screen", "free:null_screen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case has its own screen, which starts without held libraries. The context is shared
    // through the controller, so its tool list must be empty after each selection.
    ModulesScreen screen(controller_.get());
    FakeModule module("PLUGINS");
    for (const std::string& tool : c.tools) module.AddTool(tool);
    screen.SetSelectedModule(&module);
    EXPECT_NE(screen.selection_screen(), nullptr);
    EXPECT_EQ(screen.operation_screen(), nullptr);
    EXPECT_TRUE(context()->tool_screens_.isEmpty());
    EXPECT_EQ(screen.plugin_library_count(), 0);
    // Read while the screen still exists, which shows that "free:null_screen" comes from the
    // selection itself and not from the destructor.
    EXPECT_EQ(TakeEvents(), c.events);
  }
}

}  // namespace
