// The controller: status rules, option parsing, the diagnostic-argument grammar and its
// warnings, and the start sequence, against the stand-in service and fixture modules.
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>
#include <type_traits>

#include "CliController.h"
#include "CliTestSupport.h"
#include "CliTexts.h"
#include "ThreadManager.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/TestView.h"
#include "support/FakeModules.h"

using cli_test::Arguments;
using cli_test::Environment;

namespace {

// Gives each test a fresh controller that writes to console_ and works on the modules of the
// ThreadManager. The helpers run the parse steps and look up what they left in the controller.
// Tests with tables of cases call SetUp themselves between cases, because options, warnings,
// status and chosen modules stay in the controller after a parse.
class CliControllerTest : public ::testing::Test {
 protected:
  // Resetting first matters: assigning the result of make_unique directly would construct the new
  // controller while the old one still existed. SetUp is also called from inside test bodies,
  // where TearDown has not run in between.
  void SetUp() override {
    // One controller at a time: it owns the process's service thread.
    controller_.reset();
    // Drops the text of an earlier case, so that a search in the console output sees only what the
    // current controller wrote.
    console_.str("");
    controller_ = std::make_unique<CliController>(&console_);
    controller_->set_modules(ThreadManager::Instance()->modules());
  }
  void TearDown() override { controller_.reset(); }

  // ParseOptions on "xel_cli" + args; returns its result.
  int Parse(const std::vector<std::string>& args) {
    // Held in a member so that the argv handed to the controller stays valid after this call
    // returns, for the diagnostic-argument step and for the checks in the test body.
    arguments_ = std::make_unique<Arguments>(args);
    // Cleared so that a parse that succeeds can be compared with an empty error text, whatever the
    // previous case left here.
    error_.clear();
    return controller_->ParseOptions(arguments_->argc(), arguments_->argv(), error_);
  }
  // ParseOptions, then the diagnostic arguments; returns the first non-zero result.
  int ParseAll(const std::vector<std::string>& args) {
    // The second step works on what ParseOptions stored in the controller, so it runs only after a
    // result of 0. A test that expects an error from ParseAll therefore gets the text of the first
    // step that failed.
    int r = Parse(args);
    if (r == 0) r = controller_->ParseDiagnosticArguments(error_);
    return r;
  }
  // Finds a selection by the name under which the controller keeps it, which is lower case even
  // for "-MSTORAGE". Returns null when the module was not chosen, so tests that are not sure of it
  // assert before they dereference.
  ModuleSelection* Chosen(const std::string& name) {
    for (const auto& entry : controller_->chosen_modules())
      if (entry.first == name) return entry.second;
    return nullptr;
  }
  bool HasWarning(const std::string& text) {
    for (const std::string& w : controller_->warnings().items())
      if (w == text) return true;
    return false;
  }

  Environment environment_;
  std::ostringstream console_;
  std::unique_ptr<CliController> controller_;
  std::unique_ptr<Arguments> arguments_;
  std::string error_;
};

// --- status rules ---------------------------------------------------------------------

// A module may report any 32-bit status; every one must be a valid value of the type.
static_assert(std::is_same<std::underlying_type_t<mordu_service::TestStatus>, int32_t>::value,
              "TestStatus needs a fixed 32-bit type");

struct StatusStep {
  bool is_test;  // a test result, else a failure code
  int value;
};

// Feeds sequences of results into one controller and checks the final status. A test result is
// translated into a status code first: FAIL ends as 21 and NOT_APPLICABLE as 23, while PASSED
// gives 0. Failure codes given to UpdateStatus are taken as they are.
TEST_F(CliControllerTest, StatusRulesKeepTheWorstResult) {
  using mordu_service::TestStatus;
  struct Case {
    std::vector<StatusStep> steps;
    int expected;
  };
  // The order of the steps matters and the larger number does not simply win. After NOT_APPLICABLE
  // has left 23, code 30 replaces it but code 32 does not; after result 4 has left 25, even code
  // 30 changes nothing. Between test results, 4 followed by 5 moves from 25 to 22.
  const Case cases[] = {
      {{{true, 1}, {true, 5}}, 21},   // FAIL then WARNING
      {{{true, 3}, {true, 0}}, 0},    // NOT_APPLICABLE then PASSED
      {{{true, 0}, {false, 31}}, 0},  // 31 after PASSED stays 0
      {{{true, 3}, {false, 32}}, 23},
      {{{true, 3}, {false, 30}}, 30},
      {{{false, 30}, {false, 34}}, 34},
      {{{false, 30}, {true, 0}}, 0},
      {{{true, 4}, {true, 5}}, 22},
      {{{true, 6}, {true, 3}}, 24},
      {{{true, 2}}, -1},  // UNRECOGNIZED changes nothing
      {{{true, 42}}, -1},
      {{{true, -1}}, -1},
      {{{true, INT32_MIN}, {true, INT32_MAX}}, -1},
      {{{true, 0}, {false, -1}}, -1},
      {{{true, 4}, {false, 30}}, 25},
      {{{false, 5}, {true, 6}}, 24},  // the first test result replaces any other code
  };
  for (const Case& c : cases) {
    // -1 means that nothing has been reported yet. Putting it back by hand is enough here because
    // these rules depend on the status alone, so no new controller is needed for each case.
    controller_->set_status(-1);
    for (const StatusStep& step : c.steps) {
      if (step.is_test)
        controller_->UpdateStatusFromTest(static_cast<TestStatus>(step.value));
      else
        controller_->UpdateStatus(step.value);
    }
    EXPECT_EQ(controller_->status(), c.expected) << "case ending " << c.steps.back().value;
  }
  // ExitCode turns "nothing reported" into success and also stores it: status() reads 0
  // afterwards, no longer -1. Code that needs to tell the two apart must read the status before
  // asking for the exit code.
  controller_->set_status(-1);
  EXPECT_EQ(controller_->ExitCode(), 0);
  EXPECT_EQ(controller_->status(), 0);
}

// --- option parsing -------------------------------------------------------------------

struct OptionCase {
  // One command line with everything ParseOptions should leave behind: its return value, the exact
  // error text and the controller's status. A status of -1 says that the parse did not touch it,
  // which can be so even when the result is 70.
  std::vector<std::string> args;
  int result;
  std::string error;
  int status;
};

// Checks each refusal together with its status, because the same text can come with different
// codes. An unknown letter such as "-x" leaves 5, while a word refused for its form, such as "(x"
// or an empty one, gives the same message and leaves -1.
TEST_F(CliControllerTest, OptionChecksAndFatalErrors) {
  const std::string tool_missing_module =
      "|FOLLOWING_MODULE(S)_ARE_NOT_AVAILABLE: nothere - hence the x tool can not be executed";
  const std::string tool_not_found =
      "The following tool is not available to the storage module: nope\n\n"
      "> |Available tools to storage module: wipe";
  // Position decides several cases. "-b" ahead of "-Twipe" is refused, but behind it is accepted,
  // since the parse ends at the tool. A missing module is no error with "-Q", yet is fatal with
  // "-Tx", where status 30 is set. Stray words ahead of the module are reported together with what
  // follows them, so "a", "-A" gives GARBAGE(a, -A).
  const OptionCase cases[] = {
      {{}, 0, "", -1},
      {{"-A", ""}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, -1},
      {{"(x"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, -1},
      {{"-A", "<in"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, -1},
      {{"~"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, -1},
      {{"\xE2\x80\x9C"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, -1},
      {{"-x"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"-Y"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"-X"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"--nothing"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"-A", "-D"}, 70, CliTexts::MORE_THAN_ONE_KIND_OF_INFORMATION, -1},
      {{"-h", "-v"}, 70, CliTexts::MORE_THAN_ONE_KIND_OF_INFORMATION, -1},
      {{"-G"}, 70, CliTexts::GROUP_OPTION_WITH_NO_GROUP_ARGUMENT, -1},
      {{"-o", "-A"}, 70, CliTexts::FILE_HAS_NOT_BEEN_SPECIFIED, -1},
      {{"-o"}, 70, CliTexts::FILE_HAS_NOT_BEEN_SPECIFIED, -1},
      {{"--output="}, 70, CliTexts::FILE_HAS_NOT_BEEN_SPECIFIED, -1},
      {{"-Uq,q"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"-UQ"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"-U,"}, 70, CliTexts::UNRECOGNIZED_OPTION_FOUND, 5},
      {{"-U", "-Mstorage"}, 70, CliTexts::TEST_WITH_INVALID_PARAMETERS_FORMAT, -1},
      {{"-Mstorage", "-U"}, 70, CliTexts::TEST_WITH_INVALID_PARAMETERS_FORMAT, -1},
      {{"-U", "-A"}, 0, "", -1},
      {{"-M"}, 70, CliTexts::NO_MODULE_CHOSEN, -1},
      {{"--module"}, 70, CliTexts::NO_MODULE_CHOSEN, -1},
      {{"--module=", "-Q", "0"}, 0, "", -1},
      {{"--module=", "-Tx"},
       70,
       "|FOLLOWING_MODULE(S)_ARE_NOT_AVAILABLE:  - hence the x tool can not be executed",
       30},
      {{"-Q"}, 70, CliTexts::DIAGNOSTIC_SET_FOR_NO_MODULE, -1},
      {{"-Mvideo", "-Q"}, 70, CliTexts::INVALID_DIAGNOSTIC_OPTION, 32},
      {{"-Mnothere", "-Q"}, 0, "", -1},
      {{"-A", "-Mstorage"}, 70, CliTexts::MODULE_CHOSEN_WITHOUT_NEED, -1},
      {{"-D"}, 70, CliTexts::NO_MODULE_CHOSEN_FOR_MANDATORY_NEED, -1},
      {{"-S"}, 70, CliTexts::NO_MODULE_CHOSEN_FOR_MANDATORY_NEED, -1},
      {{"-Mstorage", "-L", "0"}, 70, CliTexts::UNNECESSARY_DEVICES_CHOSEN, -1},
      {{"-Mstorage", "-Q", "-L"}, 70, CliTexts::INFORMATION_AND_PERFORM, -1},
      {{"-Tx"}, 70, CliTexts::TOOL_BEFORE_MODULE, -1},
      {{"-Mstorage", "-Mvideo", "-Tx"}, 70, CliTexts::TOOL_FOR_ONLY_ONE_MODULE, -1},
      {{"-A", "-Mstorage", "-Tx"}, 70, CliTexts::TOOL_WITH_OTHER_OPTIONS, -1},
      {{"-b", "-Mstorage", "-Twipe"}, 70, CliTexts::TOOL_IN_BACKGROUND, -1},
      {{"-Mstorage", "-T"}, 70, CliTexts::NO_TOOL_CHOSEN, -1},
      {{"-ofile", "-Mstorage", "-Twipe"}, 70, CliTexts::TOOL_WITH_OUTPUT_FILE, -1},
      {{"-Mstorage", "-Twipe", "-b"}, 0, "", -1},
      {{"-Mnothere", "-Tx"}, 70, tool_missing_module, 30},
      {{"-Mstorage", "-Tnope"}, 70, tool_not_found, 34},
      {{"0", "-Mstorage"}, 70, "GARBAGE(0) FOUND_OUTSIDE_MODULE_SCOPE", -1},
      {{"a", "b", "-Mstorage", "-Q"}, 70, "GARBAGE(a, b) FOUND_OUTSIDE_MODULE_SCOPE", -1},
      {{"a", "-A"}, 70, "GARBAGE(a, -A) FOUND_OUTSIDE_MODULE_SCOPE", -1},
      {{"-Mstorage", "-"}, 70, "FOLLOWING_DEVICE(S)_ARE_NOT_AVAILABLE: -", -1},
  };
  for (const OptionCase& c : cases) {
    // Without a new controller the status 5 of one case would show up in the next one that expects
    // -1, and options already set would count as duplicates or conflicts.
    SetUp();
    // The brackets keep empty arguments visible in a failure message: "-A" with an empty word
    // prints as [-A][].
    std::string joined;
    for (const std::string& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(Parse(c.args), c.result) << joined;
    EXPECT_EQ(error_, c.error) << joined;
    EXPECT_EQ(controller_->status(), c.status) << joined;
  }
}

// Covers the option bits and the per-module listings, which are separate. An empty command line
// counts as a request for help, and a repeated option is a warning and not an error.
TEST_F(CliControllerTest, InformationOptionsSetTheirBits) {
  EXPECT_EQ(Parse({}), 0);
  EXPECT_TRUE(controller_->options().Has(OPTION_HELP));
  EXPECT_TRUE(controller_->options().Has(OPTION_INFORMATION));

  SetUp();
  EXPECT_EQ(Parse({"-A", "-A"}), 0);
  EXPECT_EQ(controller_->warnings().items(),
            std::vector<std::string>{CliTexts::DUPLICATED_OPTION_ENTRY});

  SetUp();
  // The second listing option still sets its own bit, but the module keeps the listing asked for
  // first. "-R" after "-D" therefore leaves LISTING_DEVICES and adds the duplicate warning.
  EXPECT_EQ(Parse({"-Mstorage", "-D", "-R"}), 0);
  EXPECT_TRUE(controller_->options().Has(OPTION_LIST_RESOURCES));
  EXPECT_TRUE(HasWarning(CliTexts::DUPLICATED_OPTION_ENTRY));
  EXPECT_EQ(Chosen("storage")->listings, LISTING_DEVICES);

  SetUp();
  EXPECT_EQ(Parse({"--module=storage", "--list-tools", "-S"}), 0);
  EXPECT_EQ(Chosen("storage")->listings, LISTING_TOOLS);
  EXPECT_FALSE(controller_->options().Has(OPTION_PERFORM));

  SetUp();
  // The upper-case name is lowered before the lookup, so the module is found, as the non-null
  // pointer below shows, and the user gets only a warning.
  EXPECT_EQ(Parse({"-MSTORAGE", "-h"}), 0);
  EXPECT_EQ(controller_->module_name(), "storage");
  EXPECT_TRUE(HasWarning(CliTexts::USE_LOWERCASE_ON_MODULE_NAMES));
  EXPECT_NE(Chosen("storage")->module, nullptr);
}

// Every fixed long option reaches the rule of its letter: the outcome of its short form,
// its own bit, and the other-option flag that "-T" refuses.
TEST_F(CliControllerTest, EveryLongOptionReachesItsRule) {
  struct Case {
    const char* name;
    const char* argument;    // attached with "="; null: none
    const char* short_form;  // null: the option has none
    // Words placed in front so that the option is legal. "--list-tools", for instance, needs a
    // module before it; alone it would end in NO_MODULE_CHOSEN_FOR_MANDATORY_NEED and the
    // comparison would say little.
    std::vector<std::string> before;
    CliOption bit;
    // True for options that may not be combined with a tool request, which the last part of the
    // loop provokes.
    bool other_option;
  };
  // In the order of the fixed long-option table.
  const Case cases[] = {
      {"list-tools", nullptr, "-S", {"-Mstorage"}, OPTION_LIST_TOOLS, true},
      {"list-modules", nullptr, "-A", {}, OPTION_LIST_MODULES, true},
      {"list-devices", nullptr, "-D", {"-Mstorage"}, OPTION_LIST_DEVICES, true},
      {"list-resources", nullptr, "-R", {"-Mstorage"}, OPTION_LIST_RESOURCES, true},
      {"list-diagnostics", nullptr, "-L", {"-Mstorage"}, OPTION_LIST_DIAGNOSTICS, true},
      {"module", "storage", "-Mstorage", {}, OPTION_PERFORM, false},
      {"help", nullptr, "-h", {}, OPTION_HELP, false},
      {"version", nullptr, "-v", {}, OPTION_VERSION, false},
      {"group", "5", "-G5", {"-A"}, OPTION_GROUP, true},
      {"tool", "wipe", "-Twipe", {"-Mstorage"}, OPTION_TOOL, false},
      {"background", nullptr, "-b", {"-A"}, OPTION_BACKGROUND, false},
      {"lbg-instance", nullptr, nullptr, {"-A"}, OPTION_CHILD, false},
      {"run-all", "q", "-Uq", {}, OPTION_RUN_ALL, false},
      {"XEL", nullptr, nullptr, {"-A"}, OPTION_PROTOCOL, true},
      {"output", "x.txt", "-ox.txt", {}, OPTION_OUTPUT_FILE, false},
  };
  ASSERT_EQ(controller_->BuildOptionTables(), 0);
  // A copy, because SetUp in the loop below destroys the controller that owns the table; a
  // reference would dangle after the first round.
  const std::vector<struct option> longs = controller_->long_options();
  // The fixed options, the fixture modules' three and the closing record: none left out.
  ASSERT_EQ(longs.size(), std::size(cases) + 4);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_STREQ(longs[i].name, c.name);
    const std::string long_form =
        std::string("--") + c.name + (c.argument != nullptr ? std::string("=") + c.argument : "");
    std::vector<std::string> args = c.before;
    args.push_back(long_form);
    SetUp();
    const int result = Parse(args);
    // Error and bits are saved before the short form is parsed, since that run clears error_ and
    // replaces the controller they come from.
    const std::string error = error_;
    const uint32_t bits = controller_->options().bits();
    EXPECT_TRUE(controller_->options().Has(c.bit)) << long_form;
    if (c.short_form != nullptr) {
      // Only the last word changes, so both forms run behind the same leading words and any
      // difference comes from the option itself.
      args.back() = c.short_form;
      SetUp();
      EXPECT_EQ(Parse(args), result) << long_form;
      EXPECT_EQ(error_, error) << long_form;
      EXPECT_EQ(controller_->options().bits(), bits) << long_form;
    }
    SetUp();
    // The return value is ignored on purpose of the comparison: other rules may refuse the line
    // too. "--background" ends in TOOL_IN_BACKGROUND and "--output" in TOOL_WITH_OUTPUT_FILE, so
    // only the exact text tells whether the other-option flag was set.
    Parse({long_form, "-Mstorage", "-Twipe"});
    EXPECT_EQ(error_ == CliTexts::TOOL_WITH_OTHER_OPTIONS, c.other_option) << long_form;
  }
}

TEST_F(CliControllerTest, GroupKeepsTheFirstNumberAndTheStartTimeOnGarbage) {
  const int64_t start = controller_->group();
  EXPECT_GT(start, 0);
  // The first number stays in force and the second is dropped with a warning, so the group is 5
  // and not 7.
  EXPECT_EQ(Parse({"-G5", "-G7", "-Mstorage"}), 0);
  EXPECT_EQ(controller_->group(), 5);
  EXPECT_TRUE(HasWarning(CliTexts::DUPLICATED_GROUP_SET));

  for (const char* garbage : {"-Gabc", "--group=x1", "-G99999999999999999999999"}) {
    SetUp();
    // Read again after SetUp because each controller takes its own start value; comparing with the
    // one from the top of the test could fail once the clock has moved on. The last garbage value
    // is all digits but too large for int64_t, and is treated like text.
    const int64_t own_start = controller_->group();
    EXPECT_EQ(Parse({garbage, "-Mstorage"}), 0) << garbage;
    EXPECT_EQ(controller_->group(), own_start) << garbage;
  }
  SetUp();
  // Leading blanks and trailing letters are tolerated as long as a number is found between them,
  // so " 42x" gives 42, while "x1" above has no number at its start.
  EXPECT_EQ(Parse({"--group= 42x", "-Mstorage"}), 0);
  EXPECT_EQ(controller_->group(), 42);
}

TEST_F(CliControllerTest, OutputFileAloneShowsTheHelpInTheFile) {
  EXPECT_EQ(Parse({"-o", "out.txt"}), 0);
  EXPECT_EQ(controller_->output_file(), "out.txt");
  EXPECT_TRUE(controller_->options().Has(OPTION_HELP));
  EXPECT_TRUE(controller_->options().Has(OPTION_INFORMATION));

  // The separate file name is not a device id.
  SetUp();
  // The file name follows "-o" as a separate word, so the parser has to consume it. If it did not,
  // "res.txt" would be reported as a stray word ahead of the module.
  EXPECT_EQ(Parse({"-o", "res.txt", "-Mstorage", "0"}), 0);
  EXPECT_EQ(controller_->output_file(), "res.txt");
  ASSERT_NE(Chosen("storage"), nullptr);
  ASSERT_EQ(Chosen("storage")->device_entries.size(), 1u);
  EXPECT_EQ(Chosen("storage")->device_entries[0].first, "0");
}

TEST_F(CliControllerTest, RunAllWords) {
  struct Case {
    const char* option;
    bool quick, extended, unattended;
  };
  // Asking for unattended tests without naming a length switches quick on as well, as "-Uo" shows.
  // Naming extended prevents that, and a bare "-U" leaves all three off. Short and long words can
  // be mixed in one list.
  const Case cases[] = {
      {"-Uq,e,o", true, true, true},
      {"-Uo", true, false, true},
      {"-Uonly-unattended,extended", false, true, true},
      {"-U", false, false, false},
      {"--run-all=quick", true, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Parse({c.option}), 0) << c.option;
    EXPECT_TRUE(controller_->options().Has(OPTION_RUN_ALL));
    EXPECT_EQ(controller_->run_all_quick(), c.quick) << c.option;
    EXPECT_EQ(controller_->run_all_extended(), c.extended) << c.option;
    EXPECT_EQ(controller_->run_all_unattended(), c.unattended) << c.option;
    // Run-all selects both fixture modules without any "-M" on the command line.
    EXPECT_EQ(controller_->run_all_modules().size(), 2u);
  }
}

TEST_F(CliControllerTest, ToolOptionStopsTheParse) {
  // "-Z" is no option of the fixture modules and would be fatal if it were read; the result 0
  // shows that everything after the tool is left alone. The tool name is matched without regard to
  // case, so WIPE finds the tool whose hint is "wipe".
  EXPECT_EQ(Parse({"-Mstorage", "-TWIPE", "anything", "-Z", "0"}), 0);
  EXPECT_TRUE(controller_->options().Has(OPTION_TOOL));
  ASSERT_NE(controller_->tool(), nullptr);
  EXPECT_EQ(controller_->tool()->hint(), "wipe");
  EXPECT_NE(controller_->tool_module(), nullptr);
}

TEST_F(CliControllerTest, DeviceIdsAreTakenByPosition) {
  // Two ids after the first module, then a group and a second module: both ids are the
  // first module's, none is skipped.
  EXPECT_EQ(Parse({"-Mstorage", "0", "1", "-G5", "-Mvideo", "7"}), 0);
  ModuleSelection* storage = Chosen("storage");
  ModuleSelection* video = Chosen("video");
  ASSERT_NE(storage, nullptr);
  ASSERT_NE(video, nullptr);
  ASSERT_EQ(storage->device_entries.size(), 2u);
  EXPECT_EQ(storage->device_entries[0].first, "0");
  EXPECT_EQ(storage->device_entries[1].first, "1");
  EXPECT_TRUE(storage->module_devices_given);
  EXPECT_TRUE(storage->device_entries[0].second->module_wide);
  ASSERT_EQ(video->device_entries.size(), 1u);
  EXPECT_EQ(video->device_entries[0].first, "7");
  EXPECT_TRUE(controller_->options().Has(OPTION_DEVICE_IDS));
  EXPECT_TRUE(controller_->options().Has(OPTION_PERFORM));

  SetUp();
  // Ids are trimmed before they are compared and stored, so " 1 " is kept as "1". The repeated "0"
  // is not stored twice but goes to the duplicate list, from which CollectWarnings later builds
  // its message.
  EXPECT_EQ(Parse({"-Mstorage", "0", "0", " 1 "}), 0);
  EXPECT_EQ(Chosen("storage")->device_entries.size(), 2u);
  EXPECT_EQ(Chosen("storage")->device_entries[1].first, "1");
  EXPECT_EQ(controller_->duplicate_devices().items(), std::vector<std::string>{"0"});
}

TEST_F(CliControllerTest, OptionTablesSkipEntriesWithoutShortName) {
  // A module whose diagnostic options include one without a short name.
  harvel_test::FakeModule module("FAKE");
  module.AddDiagnosticOption(mordu_service::RunAttributes(1, 1, 1, 1), "", "ghost");
  module.AddDiagnosticOption(mordu_service::RunAttributes(1, 1, 2, 2), "Z", "zeta");
  std::vector<mordu_service::ModuleInterfaceView*> modules{&module};
  // The controller receives the address of a local vector, so the vector and the module in it must
  // stay alive for as long as the controller may use them.
  controller_->set_modules(&modules);
  EXPECT_EQ(controller_->BuildOptionTables(), 0);
  // The two colons after a letter are getopt's mark for an optional argument, which is only taken
  // when attached to the option. The entry named "ghost" adds nothing here, as it has no letter to
  // stand for it.
  EXPECT_EQ(controller_->short_options(), "o::SADRLM::hbvG::T::U::Z::");
  const auto& longs = controller_->long_options();
  ASSERT_EQ(longs.size(), 17u);  // 15 fixed, zeta, the closing record
  EXPECT_STREQ(longs[14].name, "output");
  EXPECT_STREQ(longs[15].name, "zeta");
  EXPECT_EQ(longs[15].val, 'Z');
  EXPECT_EQ(longs[15].has_arg, optional_argument);
  EXPECT_EQ(longs[16].name, nullptr);
  // Restored before the local module and vector are destroyed at the end of the body; TearDown,
  // which destroys the controller, runs only after that.
  controller_->set_modules(ThreadManager::Instance()->modules());
}

// "--XEL" and "--lbg-instance" have no letter: a diagnostic whose short text starts with X
// or Y is that module's diagnostic, never the protocol or the background copy.
TEST_F(CliControllerTest, DiagnosticLettersXAndYAreNotTheLongOnlyOptions) {
  // Tries each letter in its short and its long form. With the ordinary fixture modules "-X" and
  // "-Y" are unrecognized, so a success here comes from the module's own diagnostic option.
  for (const char* text : {"X", "Y"}) {
    harvel_test::FakeModule module("FAKE");
    module.AddDiagnosticOption(mordu_service::RunAttributes(), text, "letter");
    module.AddDiagnostic("LETTER_DIAGNOSTIC", {});
    std::vector<mordu_service::ModuleInterfaceView*> modules{&module};
    for (const std::string& option : {std::string("-") + text[0], std::string("--letter")}) {
      SetUp();
      // This has to follow SetUp, which installs the ThreadManager's modules again and would
      // otherwise undo the choice.
      controller_->set_modules(&modules);
      EXPECT_EQ(Parse({"-Mfake", option}), 0) << option << ": " << error_;
      EXPECT_FALSE(controller_->options().Has(OPTION_PROTOCOL)) << option;
      EXPECT_FALSE(controller_->options().Has(OPTION_CHILD)) << option;
      ASSERT_NE(Chosen("fake"), nullptr);
      ASSERT_EQ(Chosen("fake")->diagnostics.size(), 1u) << option;
      EXPECT_EQ(Chosen("fake")->diagnostics[0]->name, "LETTER_DIAGNOSTIC");
    }
    SetUp();
    controller_->set_modules(&modules);
    EXPECT_EQ(Parse({"--XEL", "--lbg-instance", "-A"}), 0) << error_;
    EXPECT_TRUE(controller_->options().Has(OPTION_PROTOCOL));
    EXPECT_TRUE(controller_->options().Has(OPTION_CHILD));
    EXPECT_TRUE(controller_->chosen_modules().empty());
    // Needed in every round, because the module and the vector live only as long as one pass of
    // the loop.
    controller_->set_modules(ThreadManager::Instance()->modules());
  }
}

TEST_F(CliControllerTest, FixedAndModuleOptionTables) {
  EXPECT_EQ(controller_->BuildOptionTables(), 0);
  // storage's Q and E, then video's V, in module and key order.
  EXPECT_EQ(controller_->short_options(), "o::SADRLM::hbvG::T::U::Q::E::V::");
  EXPECT_STREQ(controller_->long_options()[11].name, "lbg-instance");
  EXPECT_GT(controller_->long_options()[11].val, 0xFF);  // no character: no short form
  EXPECT_STREQ(controller_->long_options()[13].name, "XEL");
  EXPECT_GT(controller_->long_options()[13].val, 0xFF);
  EXPECT_STREQ(controller_->long_options()[15].name, "quick");
}

// --- the diagnostic-argument grammar --------------------------------------------------

TEST_F(CliControllerTest, HelpExampleSelectsTestsAndDevices) {
  // The letters after "-Q" are hints of tests within that diagnostic: f selects FAST_READ and r
  // selects RANDOM_SEEK, in the order typed. The ids come as separate words, so they belong to the
  // module and the diagnostic stays module-wide.
  ASSERT_EQ(ParseAll({"-Mstorage", "-Qf,r", "0", "1"}), 0);
  ModuleSelection* storage = Chosen("storage");
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(storage->diagnostics.size(), 1u);
  DiagnosticSelection* quick = storage->diagnostics[0];
  EXPECT_EQ(quick->name, "QUICK_CHECK");
  ASSERT_EQ(quick->tests.size(), 2u);
  EXPECT_EQ(quick->tests[0].first, "FAST_READ");
  EXPECT_EQ(quick->tests[1].first, "RANDOM_SEEK");
  EXPECT_FALSE(quick->all_tests);
  EXPECT_TRUE(quick->module_wide);
  ASSERT_EQ(storage->device_entries.size(), 2u);
  EXPECT_TRUE(storage->device_entries[0].second->module_wide);
  EXPECT_TRUE(storage->module_devices_given);
  EXPECT_FALSE(storage->default_diagnostic);
}

TEST_F(CliControllerTest, DiagnosticWithoutTestsAndModuleWithoutDiagnostic) {
  // A diagnostic named without tests stands for all of its tests. A module named without a
  // diagnostic is marked to run its default one, which is kept as a flag and not as an entry in
  // the diagnostics list.
  ASSERT_EQ(ParseAll({"-Mstorage", "--quick", "-Mvideo"}), 0);
  DiagnosticSelection* quick = Chosen("storage")->diagnostics.at(0);
  EXPECT_TRUE(quick->all_tests);
  EXPECT_TRUE(quick->module_wide);
  EXPECT_TRUE(Chosen("video")->default_diagnostic);
}

struct GrammarCase {
  const char* tests;
  int result;
  const char* error;
};

TEST_F(CliControllerTest, TestListErrors) {
  // Covers the three levels of the grammar: the balance of parentheses over the whole text, the
  // split into tests at outer commas, and the parameters inside each pair. Empty parentheses are
  // accepted and count as no parameters, but an empty place between or beside commas is an error
  // on both inner levels.
  const GrammarCase cases[] = {
      {"f(1,,2)", 70, CliTexts::TEST_PARAMETER_EMPTY},
      {"f(,1)", 70, CliTexts::TEST_PARAMETER_EMPTY},
      {"f(1,)", 70, CliTexts::TEST_PARAMETER_EMPTY},
      {"f(1", 70, CliTexts::PARENTHESES_MISMATCH},
      // The parenthesis count comes first, so this is a mismatch, not a closing without
      // opening; balanced but out of order it reaches the split.
      {"f1,2)", 70, CliTexts::PARENTHESES_MISMATCH},
      {"b),a(", 70, CliTexts::CLOSING_WITHOUT_OPENING},
      {"f(1)r", 70, CliTexts::TEST_WITHOUT_SEPARATOR},
      {"f,,r", 70, CliTexts::EMPTY_TEST},
      {"f,", 70, CliTexts::EMPTY_TEST},
      {",f", 70, CliTexts::EMPTY_TEST},
      {"f(1,,2),r", 70, CliTexts::TEST_PARAMETER_EMPTY},
      {"f()", 0, ""},
      {"f(1,2),r(x)", 0, ""},
      {" f , r ", 0, ""},
  };
  for (const GrammarCase& c : cases) {
    SetUp();
    // The list is attached directly to "-Q", because as a separate word it would be read as a
    // device id and would not reach this grammar.
    EXPECT_EQ(ParseAll({"-Mstorage", std::string("-Q") + c.tests}), c.result) << c.tests;
    if (c.result != 0) {
      EXPECT_EQ(error_, c.error) << c.tests;
    }
  }
}

// Calls the splitter directly to pin down its ownership rule. On success the caller owns the
// vector and every string in it and must delete both; on failure the pointer comes back null and
// there is nothing to delete.
TEST_F(CliControllerTest, SplitKeepsParenthesesInElements) {
  std::vector<std::string*>* elements = nullptr;
  std::string error;
  ASSERT_EQ(controller_->SplitTestList("a(1,2),b", elements, error), 0);
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->size(), 2u);
  EXPECT_EQ(*(*elements)[0], "a(1,2)");
  EXPECT_EQ(*(*elements)[1], "b");
  for (std::string* e : *elements) delete e;
  delete elements;
  // At this point elements still holds the address deleted just above. The call has to overwrite
  // it even though it fails, or the caller would be left with a stale pointer.
  EXPECT_EQ(controller_->SplitTestList("", elements, error), 70);
  EXPECT_EQ(error, CliTexts::EMPTY_DIAGNOSTIC_ARGUMENT);
  EXPECT_EQ(elements, nullptr);
  EXPECT_EQ(controller_->SplitTestList("a(1)", elements, error), 0);
  ASSERT_EQ(elements->size(), 1u);
  for (std::string* e : *elements) delete e;
  delete elements;
}

TEST_F(CliControllerTest, TestParametersAndParameterKinds) {
  ASSERT_EQ(ParseAll({"-Mstorage", "-Qf(1,2,1),r(x)"}), 0);
  DiagnosticSelection* quick = Chosen("storage")->diagnostics.at(0);
  ASSERT_EQ(quick->tests.size(), 2u);
  // Parameters are stored in a map with the text as both key and value, so the repeated 1 in
  // f(1,2,1) collapses and two entries remain.
  const std::map<std::string, std::string> f_params{{"1", "1"}, {"2", "2"}};
  EXPECT_EQ(quick->tests[0].second->parameters, f_params);
  EXPECT_EQ(quick->tests[1].second->parameters.count("x"), 1u);
  // Both tests take no parameters: only a warning.
  EXPECT_EQ(controller_->ignored_arguments().items(), (std::vector<std::string>{"f", "r"}));

  SetUp();
  // This test demands a parameter, so naming it bare is fatal, and the empty parentheses tried
  // next do not count as one. The last case adds that the long name "surface-scan" selects the
  // same test as its letter.
  EXPECT_EQ(ParseAll({"-Mstorage", "-Es"}), 70);
  EXPECT_EQ(error_, CliTexts::NO_ARGUMENTS_ON_MANDATORY_TEST);
  SetUp();
  EXPECT_EQ(ParseAll({"-Mstorage", "-Es()"}), 70);
  SetUp();
  EXPECT_EQ(ParseAll({"-Mstorage", "-Esurface-scan(3)"}), 0);
  EXPECT_EQ(Chosen("storage")->diagnostics.at(0)->tests.at(0).second->parameters.count("3"), 1u);
}

TEST_F(CliControllerTest, UnknownTestWordsBecomeDevicesOfTheirDiagnostic) {
  // A word that names no test of the diagnostic is taken as a device id tied to that diagnostic
  // alone. QUICK_CHECK is then no longer module-wide: it is linked from the entry of X1, and the
  // tests that were recognized stay selected.
  ASSERT_EQ(ParseAll({"-Mstorage", "-Qf,X1"}), 0);
  ModuleSelection* storage = Chosen("storage");
  DiagnosticSelection* quick = storage->diagnostics.at(0);
  ASSERT_EQ(quick->tests.size(), 1u);
  EXPECT_EQ(quick->tests[0].first, "FAST_READ");
  EXPECT_FALSE(quick->module_wide);
  EXPECT_FALSE(quick->all_tests);
  ASSERT_EQ(storage->device_entries.size(), 1u);
  EXPECT_EQ(storage->device_entries[0].first, "X1");
  EXPECT_FALSE(storage->device_entries[0].second->module_wide);
  ASSERT_EQ(storage->device_entries[0].second->diagnostics.size(), 1u);
  EXPECT_EQ(storage->device_entries[0].second->diagnostics[0], quick);
  EXPECT_EQ(controller_->tests_as_devices().items(), std::vector<std::string>{"X1"});

  // A test of another diagnostic is no test of this one; an id given at module level too
  // is redundant.
  SetUp();
  // The letter s names a test of the other storage diagnostic, so under "-Q" it becomes a device.
  // That leaves no test named, which again means all tests. The separate "s" makes the same id a
  // module-level device too, hence the redundancy warning.
  ASSERT_EQ(ParseAll({"-Mstorage", "-Qs", "s"}), 0);
  EXPECT_TRUE(Chosen("storage")->diagnostics.at(0)->all_tests);
  EXPECT_TRUE(HasWarning(CliTexts::REDUNDANT_DEVICE_ENTRY));
}

TEST_F(CliControllerTest, DuplicatesAreCollectedAsWarnings) {
  // Short and long names count as the same test: f(1) and fast-read both repeat the first f and
  // are reported as typed, without their parameters. X1 names no test and becomes a device.
  ASSERT_EQ(
      ParseAll({"-Mstorage", "-Qf,f(1),fast-read,X1,r(x)", "0", "0", "-Mstorage", "-Mmissing"}), 0);
  // Until this call the duplicates, unknown words and missing modules sit in lists of their own.
  // It turns each list into one message in a fixed order, which the comparison below checks as a
  // whole and not just by content.
  controller_->CollectWarnings();
  const std::vector<std::string> expected = {
      "Duplicated module(s) entry, only one entry considered of each: storage",
      "Test(s) not found, argument(s) treated as device: X1",
      "Duplicated test(s) found on diagnostic, only one entry considered: f, fast-read",
      "Duplicated global device, only one entry considered: 0",
      "Not required argument(s) ignored on test(s): r",
      "Following module(s) are not available: missing",
  };
  EXPECT_EQ(controller_->warnings().items(), expected);
  // The repetition's parameters are not used.
  EXPECT_TRUE(Chosen("storage")->diagnostics.at(0)->tests.at(0).second->parameters.empty());
}

TEST_F(CliControllerTest, EveryChosenModuleMissingShowsTheHelp) {
  // ParseAll succeeds although nothing can run, and the status is 30 even before the warnings are
  // collected. The option table shows that "-Mnothere" with "-Q" leaves -1 after ParseOptions, so
  // the code is set in the diagnostic-argument step.
  ASSERT_EQ(ParseAll({"-Mnothere", "-Mgone", "-Q", "0"}), 0);
  EXPECT_EQ(controller_->status(), 30);
  controller_->CollectWarnings();
  EXPECT_EQ(controller_->warnings().items(),
            std::vector<std::string>{"Following module(s) are not available: nothere, gone"});
  EXPECT_TRUE(controller_->options().Has(OPTION_HELP));
  EXPECT_TRUE(controller_->options().Has(OPTION_INFORMATION));
}

TEST_F(CliControllerTest, AnEmptyModuleValueIsAModuleThatIsNotThere) {
  // The empty name is kept as it is and listed among the missing modules, so the message ends
  // right after the colon and blank.
  ASSERT_EQ(ParseAll({"--module="}), 0);
  EXPECT_EQ(controller_->status(), 30);
  controller_->CollectWarnings();
  EXPECT_EQ(controller_->warnings().items(),
            std::vector<std::string>{"Following module(s) are not available: "});
  EXPECT_TRUE(controller_->options().Has(OPTION_HELP));
}

// --- the start sequence ---------------------------------------------------------------

TEST_F(CliControllerTest, StartWithoutArgumentsShowsTheBannerAndHelp) {
  // These tests go through Start, which parses, collects the warnings and writes the banner in one
  // call, so they build their own argument list and do not use Parse.
  Arguments args({});
  ASSERT_EQ(controller_->Start(args.argc(), args.argv()), 0);
  controller_->ShowInformation();
  const std::string out = console_.str();
  const std::string banner = "\n" + std::string(58, '=') + "\n Harvel Care Desk - CLI\n" +
                             std::string(58, '=') + "\n \n\n";
  // Comparing the beginning of the output, and not searching in it, proves that nothing is printed
  // ahead of the banner.
  EXPECT_EQ(out.substr(0, banner.size()), banner);
  EXPECT_NE(out.find("> Available module(s): storage, video\n\n"), std::string::npos);
  EXPECT_EQ(controller_->ExitCode(), 0);
}

TEST_F(CliControllerTest, FatalParseErrorShowsTheErrorAndTheHelp) {
  Arguments args({"-A", "-D"});
  // A fatal parse error makes Start return 1 before any output object exists, so the text goes to
  // the console. The exit code is still 0: this error leaves the status at -1, and ExitCode turns
  // that into success.
  EXPECT_EQ(controller_->Start(args.argc(), args.argv()), 1);
  const std::string out = console_.str();
  EXPECT_NE(out.find("[Warning] Fatal parsing error: user asked for more than one kind of "
                     "information at the same time\n\n> General options"),
            std::string::npos)
      << out;
  EXPECT_EQ(controller_->output(), nullptr);
  EXPECT_EQ(controller_->ExitCode(), 0);
}

TEST_F(CliControllerTest, RunBannerAsksForEscape) {
  Arguments args({"-Mstorage"});
  EXPECT_EQ(controller_->Start(args.argc(), args.argv()), 0);
  EXPECT_NE(
      console_.str().find(" Press ESC To Abort The Diagnostics\n" + std::string(58, '=') + "\n\n"),
      std::string::npos);
  EXPECT_TRUE(controller_->options().Has(OPTION_PERFORM));
}

TEST_F(CliControllerTest, OutputFileThatCannotOpenGivesStatusSix) {
  // The path ends in a slash and so cannot be opened as a file. Unlike the parse error above, this
  // failure has a status of its own, which reaches the exit code.
  Arguments args({"-Mstorage", "-L", "-o", environment_.folder() + "/sub/"});
  EXPECT_EQ(controller_->Start(args.argc(), args.argv()), 1);
  EXPECT_NE(console_.str().find("[Warning] Output redirection error: error opening file\n"),
            std::string::npos)
      << console_.str();
  EXPECT_EQ(controller_->ExitCode(), 6);
}

TEST_F(CliControllerTest, WarningsFollowTheBanner) {
  // One missing module does not stop the start as long as another one is there, so Start returns
  // 0. The expected text also fixes the order, duplicates before missing modules, and the blank
  // line after each warning.
  Arguments args({"-Mstorage", "-D", "-R", "-Mnothere"});
  EXPECT_EQ(controller_->Start(args.argc(), args.argv()), 0);
  EXPECT_NE(console_.str().find("\n[Warning] Duplicated option entry, only one entry considered\n\n"
                                "[Warning] Following module(s) are not available: nothere\n\n"),
            std::string::npos)
      << console_.str();
}

TEST_F(CliControllerTest, ScansRunOnTheServiceThreadOneAfterTheOther) {
  Arguments args({"-Mstorage", "-D"});
  ASSERT_EQ(controller_->Start(args.argc(), args.argv()), 0);
  ModuleSelection* storage = Chosen("storage");
  // The device list can be read as soon as ScanModule returns, although the work is done on the
  // service thread. Scanning the same selection again leaves two devices and does not append to
  // four.
  controller_->ScanModule(storage);
  ASSERT_NE(storage->devices, nullptr);
  EXPECT_EQ(storage->devices->size(), 2u);
  controller_->ScanModule(storage);
  EXPECT_EQ(storage->devices->size(), 2u);
  EXPECT_EQ(ThreadManager::Instance()->command(), COMMAND_BUSY);
}

}  // namespace
