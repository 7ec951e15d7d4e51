#pragma once
#include <cstdint>
#include <deque>
#include <getopt.h>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CliOptionBits.h"
#include "ModuleSelection.h"
#include "mordu_service/TestStatus.h"

class MorduStdio;
class ScanRecord;
class SignalHandler;
class StringHandler;
class NumberHandler;
class Timer;
class CliSuiteListener;
class CliTestListener;
class EventQueue;
namespace mordu_service {
class DiagnosticView;
class MorduService;
class ModuleInterfaceView;
class ProductVersion;
class SystemComponentView;
class TestView;
class ToolView;
}  // namespace mordu_service

// An ordered list of texts in which appending a text already present does nothing.
class UniqueTextList {
 public:
  void Append(const std::string& text) {
    for (const std::string& t : items_)
      if (t == text) return;
    items_.push_back(text);
  }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// Module selections by name, in order of first mention.
typedef std::vector<std::pair<std::string, ModuleSelection*>> ModuleSelections;

// The single state object of one invocation of the console program: it starts the service
// thread, parses the command line, chooses the output and holds the outcome.
class CliController {
 public:
  // Results.
  enum {
    PARSE_OK = 0,
    PARSE_FATAL = 70,
    PARSE_TEST_NOT_FOUND = 72,
    OUTPUT_NOT_OPENED = 173,
  };
  // Status codes (the exit code unless none is set).
  enum {
    STATUS_NONE = -1,
    STATUS_PASSED = 0,
    STATUS_UNRECOGNIZED_OPTION = 5,
    STATUS_OUTPUT_FILE = 6,
    STATUS_FAILED = 21,
    STATUS_WARNING = 22,
    STATUS_NOT_APPLICABLE = 23,
    STATUS_INVALID = 24,
    STATUS_CANCELED = 25,
    STATUS_MODULE_NOT_AVAILABLE = 30,
    STATUS_NO_DEVICES = 31,
    STATUS_INVALID_DIAGNOSTIC = 32,
    STATUS_TOOL_NOT_AVAILABLE = 34,
  };

  // `console` receives everything that would go to standard output (tests pass their own).
  explicit CliController(std::ostream* console = &std::cout);
  ~CliController();
  CliController(const CliController&) = delete;
  CliController& operator=(const CliController&) = delete;

  int Start(int argc, char** argv);
  int SelectOutput();

  void UpdateStatusFromTest(mordu_service::TestStatus status);
  void UpdateStatus(int code);
  int ExitCode();
  void PrintExecutionStatus();
  // Closes a file output. A file that did not get all of its text (a write or the close
  // failed) makes the status 6, whatever the run gave: the run's record is lost.
  void FinishOutput();

  mordu_service::ModuleInterfaceView* FindModule(std::string name);
  mordu_service::ToolView* FindTool(ModuleSelection* selection, std::string hint);

  // Option parsing.
  int ParseOptions(int argc, char** argv, std::string& error_text);
  int BuildOptionTables();
  bool RunAllWord(std::string word);
  mordu_service::DiagnosticView* FindDiagnostic(ModuleSelection* selection, std::string text);

  // Diagnostic-argument grammar.
  int ScanDeviceArguments(int argc, char** argv, bool final, std::string& error_text);
  int ParseDiagnosticArguments(std::string& error_text);
  int ParseDiagnosticTests(DiagnosticSelection* selection, std::string& error_text);
  int CheckParentheses(std::string text, std::string& error_text);
  int SplitTestList(std::string text, std::vector<std::string*>*& elements,
                    std::string& error_text);
  int ParseTestElement(std::string element, DiagnosticSelection* selection,
                       std::string& error_text);
  int ParseTestParameters(TestSelection* selection, std::string& error_text);
  mordu_service::TestView* FindTest(DiagnosticSelection* selection, std::string name);
  void CollectWarnings();
  void AddModuleWarning();

  // Listings.
  void ShowInformation();
  void ShowHelp();
  void ListModules();
  void ShowProgramVersion();
  void ShowModuleVersion(mordu_service::ModuleInterfaceView* module);
  void ShowModuleHelp(mordu_service::ModuleInterfaceView* module);
  void ListDiagnostics(ModuleSelection* selection);
  void ListTools(ModuleSelection* selection);
  void ListDevices(ModuleSelection* selection);
  void PrintDevice(mordu_service::SystemComponentView* device,
                   mordu_service::ModuleInterfaceView* module);
  std::string TestIdentifier(mordu_service::TestView* test);

  // The main-thread side of a device scan on the service thread.
  void ScanModule(ModuleSelection* selection);

  // Diagnostic execution.
  void RunChosenDiagnostics();
  void BuildRuns(ModuleSelection& selection);
  int RunModuleDiagnostics(ModuleSelection& selection);
  mordu_service::SystemComponentView* FindDevice(ModuleSelection& selection, std::string id);
  static uint64_t CountTests(const std::vector<Run*>& runs);
  void RunAll();
  int RelaunchInBackground(int argc, char** argv);
  void RunTool(int argc, char** argv);

  // Accessors.
  const CliOptionBits& options() const { return options_; }
  CliOptionBits& options() { return options_; }
  int status() const { return status_; }
  void set_status(int status) { status_ = status; }
  int64_t group() const { return group_; }
  const std::string& output_file() const { return output_file_; }
  MorduStdio* output() const { return output_; }
  const ModuleSelections& chosen_modules() const { return chosen_modules_; }
  const ModuleSelections& run_all_modules() const { return run_all_modules_; }
  const UniqueTextList& warnings() const { return warnings_; }
  const UniqueTextList& duplicate_modules() const { return duplicate_modules_; }
  const UniqueTextList& duplicate_devices() const { return duplicate_devices_; }
  const UniqueTextList& duplicate_tests() const { return duplicate_tests_; }
  const UniqueTextList& tests_as_devices() const { return tests_as_devices_; }
  const UniqueTextList& ignored_arguments() const { return ignored_arguments_; }
  const std::string& module_name() const { return module_name_; }
  const std::string& tool_hint() const { return tool_hint_; }
  mordu_service::ToolView* tool() const { return tool_; }
  mordu_service::ModuleInterfaceView* tool_module() const { return tool_module_; }
  const std::string& short_options() const { return short_options_; }
  const std::vector<struct option>& long_options() const { return long_options_; }
  bool run_all_quick() const { return run_all_quick_; }
  bool run_all_extended() const { return run_all_extended_; }
  bool run_all_unattended() const { return run_all_unattended_; }
  std::vector<mordu_service::ModuleInterfaceView*>* modules() const { return modules_; }
  // Start takes the module list from the service thread; tests of the parser set it here.
  void set_modules(std::vector<mordu_service::ModuleInterfaceView*>* modules) {
    modules_ = modules;
  }
  // The service the controller reached at construction (null when there is none).
  mordu_service::MorduService* service() const { return service_; }

 private:
  ModuleSelection* FindSelection(const ModuleSelections& list, const std::string& name) const;
  std::string Lower(std::string text);
  // The ordinary start-up line before an output exists.
  void WriteConsoleLine(const std::string& text);
  // Position in the original argv of an element of the parser's copy.
  int OriginalPosition(int argc, char** argv, const char* element) const;
  // Pieces of the execution loop.
  void ExecuteRun(ModuleSelection& selection, Run& run, uint64_t total);
  void FollowTest();
  void ShowTestMessage();
  void PrintMissingDevices(const std::vector<std::string>& ids);
  void RequestAbort();
  void DetachListeners();
  void EndModuleRun();

  // Option parsing: the rule of each option that getopt_long returns, and its handler. A
  // handler gives PARSE_OK or PARSE_FATAL (the error text set).
  struct OptionContext;
  struct OptionRule;
  static const OptionRule& FindOptionRule(int value);
  int AddInformationOption(CliOption bit, CliOption extra_bit, OptionContext& context);
  int ParseListToolsOption(OptionContext& context);
  int ParseListModulesOption(OptionContext& context);
  int ParseListDevicesOption(OptionContext& context);
  int ParseListResourcesOption(OptionContext& context);
  int ParseListDiagnosticsOption(OptionContext& context);
  int ParseHelpOption(OptionContext& context);
  int ParseVersionOption(OptionContext& context);
  int ParseModuleOption(OptionContext& context);
  int ParseGroupOption(OptionContext& context);
  int ParseToolOption(OptionContext& context);
  int ParseBackgroundOption(OptionContext& context);
  int ParseChildOption(OptionContext& context);
  int ParseRunAllOption(OptionContext& context);
  int ParseProtocolOption(OptionContext& context);
  int ParseOutputOption(OptionContext& context);
  int ParseUnrecognizedOption(OptionContext& context);
  int ParseDiagnosticOption(OptionContext& context);
  // After the option loop: the tool of "-T", or else the checks of the whole command line.
  int ResolveTool(std::string& error_text);
  int ValidateOptions(int argc, char** argv, std::string& error_text);

  std::vector<mordu_service::ModuleInterfaceView*>* modules_ = nullptr;
  MorduStdio* output_ = nullptr;
  SignalHandler* signal_handler_ = nullptr;
  StringHandler* string_handler_ = nullptr;
  NumberHandler* number_handler_ = nullptr;
  Timer* timer_ = nullptr;
  ScanRecord* scan_record_ = nullptr;
  CliSuiteListener* suite_listener_ = nullptr;
  CliTestListener* test_listener_ = nullptr;
  mordu_service::ProductVersion* version_ = nullptr;
  ModuleSelections chosen_modules_;
  std::vector<struct option> long_options_;
  CliOptionBits options_;
  UniqueTextList warnings_;
  std::string module_name_;
  // The next position of the original argv that the device scan examines.
  int arguments_scanned_ = 0;
  int64_t group_ = 0;
  std::string short_options_;
  bool canceled_shown_ = false;
  EventQueue* event_queue_ = nullptr;
  UniqueTextList duplicate_modules_;
  UniqueTextList duplicate_devices_;
  UniqueTextList duplicate_tests_;
  UniqueTextList tests_as_devices_;
  UniqueTextList ignored_arguments_;
  std::string tool_hint_;
  mordu_service::ToolView* tool_ = nullptr;
  mordu_service::ModuleInterfaceView* tool_module_ = nullptr;
  int status_ = STATUS_NONE;
  std::string output_file_;
  std::set<int> consumed_arguments_;
  ModuleSelections run_all_modules_;
  bool run_all_quick_ = false;
  bool run_all_extended_ = false;
  bool run_all_unattended_ = false;

  mordu_service::MorduService* service_ = nullptr;
  std::ostream* console_;
  // Long option names must outlive the parse; a deque keeps their addresses.
  std::deque<std::string> long_option_names_;
};

// The console-break callback: aborts the service at most once per process.
void OnConsoleBreak();
// The abort-once flag shared with the execution loop.
bool AbortRequestedOnce();
void SetAbortRequestedOnce();
