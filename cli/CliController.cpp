/*
 * Sets up one run of the console program, picks where its text goes and reduces results to one
 * exit status. Construction waits for the service that runs on its own thread, and destruction
 * stops that thread before freeing what it may use. Between the two, Start fetches the modules,
 * parses the options, opens the output, parses the diagnostic arguments, then prints the banner
 * and warnings. That order matters because later steps read option bits and lists that earlier
 * ones fill. Two ranking rules merge test results and failure codes into status_, which ExitCode
 * returns.
 */
#include "CliController.h"

#include <atomic>
#include <ctime>

#include "CliStdioFile.h"
#include "CliStdioNull.h"
#include "CliSuiteListener.h"
#include "CliTestListener.h"
#include "CliTexts.h"
#include "EventQueue.h"
#include "MorduStdio.h"
#include "ScanRecord.h"
#include "SystemEventsBridge.h"
#include "ThreadManager.h"
#include "XELio.h"
#include "mordu_service/MorduService.h"
#include "vantor/Console.h"
#include "vantor/NumberHandler.h"
#include "vantor/SignalHandler.h"
#include "vantor/StringHandler.h"
#include "vantor/Timer.h"

using mordu_service::ModuleInterfaceView;
using mordu_service::ToolView;

namespace {

// Atomic because the break callback and the execution loop share it. Of two simultaneous requests,
// exchange lets just one see false and go on to abort.
std::atomic<bool> g_abort_once{false};

constexpr uint32_t kProgramMajor = 4;
constexpr uint32_t kProgramMinor = 7;
constexpr uint32_t kProgramPatch = 0;
constexpr uint32_t kProgramRevision = 8081;

// Rank of a status against a new test result; higher wins.
int TestRank(int status) {
  switch (status) {
    case CliController::STATUS_FAILED:
      return 6;
    case CliController::STATUS_WARNING:
      return 5;
    case CliController::STATUS_CANCELED:
      return 4;
    case CliController::STATUS_PASSED:
      return 3;
    case CliController::STATUS_INVALID:
      return 2;
    case CliController::STATUS_NOT_APPLICABLE:
      return 1;
    default:
      return 0;
  }
}

// Ranks of the failure rule: the new code's, and the current status's against it.
int FailureCodeRank(int code) {
  switch (code) {
    case 30:
      return 5;
    case 31:
      return 4;
    case 32:
      return 3;
    case 33:
      return 2;
    case 34:
      return 1;
    default:
      return 0;
  }
}

// Both failure tables use one scale: the current status stays when its number here is above the
// new code's. NOT_APPLICABLE has 5, so among the codes only 30, also 5, replaces it, while PASSED
// at 7 outranks them all. Unlisted statuses such as 24 or 31 get -1 and give way, so of two
// failure codes in a row the later one stands.
int FailureStatusRank(int status) {
  switch (status) {
    case CliController::STATUS_FAILED:
      return 10;
    case CliController::STATUS_WARNING:
      return 9;
    case CliController::STATUS_CANCELED:
      return 8;
    case CliController::STATUS_PASSED:
      return 7;
    case CliController::STATUS_NOT_APPLICABLE:
      return 5;
    default:
      return -1;  // always replaced
  }
}

}  // namespace

bool AbortRequestedOnce() { return g_abort_once.load(); }
void SetAbortRequestedOnce() { g_abort_once = true; }

void OnConsoleBreak() {
  // Whoever asks first aborts; the service is aborted at most once per process.
  if (g_abort_once.exchange(true)) return;
  mordu_service::MorduService* service = ThreadManager::CurrentService();
  if (service != nullptr) service->Abort();
}

CliController::CliController(std::ostream* console) : console_(console) {
  // Reset before the handler is registered, so that a break arriving right after registration is
  // not wiped out.
  g_abort_once = false;
  signal_handler_ = get_signal_handler();
  if (signal_handler_ != nullptr) signal_handler_->Register(&OnConsoleBreak);
  ThreadManager* manager = ThreadManager::Instance();
  service_ = manager->WaitForService();
  AttachSystemEvents(service_);
  scan_record_ = new ScanRecord();
  string_handler_ = get_string_handler();
  number_handler_ = get_number_handler();
  timer_ = get_timer();
  group_ = static_cast<int64_t>(std::time(nullptr));
  version_ = new mordu_service::ProductVersion(kProgramMajor, kProgramMinor, kProgramPatch,
                                               kProgramRevision);
}

CliController::~CliController() {
  // After a failed Start the output is already deleted and null, and this does nothing.
  delete output_;
  output_ = nullptr;
  // No handler may stay blocked on a run that will never end, nor reach the service
  // after it has been released.
  SetBlockedSystemEvents(0);
  AttachSystemEvents(nullptr);
  // The service thread is joined before anything it may still touch (the scan record, the
  // listeners and their queue) is freed.
  ThreadManager::DeleteInstance();
  delete scan_record_;
  delete suite_listener_;
  delete test_listener_;
  delete event_queue_;
  delete version_;
  // The selections in both lists are owned here, whereas modules_ is only borrowed from
  // ThreadManager and is not freed.
  for (auto& entry : chosen_modules_) delete entry.second;
  for (auto& entry : run_all_modules_) delete entry.second;
  if (signal_handler_ != nullptr) signal_handler_->Unregister();
}

void CliController::WriteConsoleLine(const std::string& text) { *console_ << text << std::endl; }

std::string CliController::Lower(std::string text) {
  if (string_handler_ != nullptr) {
    string_handler_->ToLower(text);
  } else {
    // Without a handler only the letters A to Z change; other bytes stay as they are.
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

int CliController::Start(int argc, char** argv) {
  if (service_ == nullptr) {
    // Return rather than end the process here, so that the service
    // thread is stopped and joined on the way out. The exit code stays 0.
    WriteConsoleLine(CliTexts::CANNOT_LOAD_SERVICE);
    return 1;
  }
  output_ = nullptr;
  options_.ClearAll();
  std::string error_text;
  modules_ = ThreadManager::Instance()->modules();
  if (modules_ == nullptr) {
    WriteConsoleLine(CliTexts::CANNOT_LOAD_MODULES);
    return 1;
  }

  int result = ParseOptions(argc, argv, error_text);
  // With the bit cleared, SelectOutput does not open the named file, and the parse error goes to
  // another output instead. It also means a failed open can only follow a successful parse, so the
  // file error never overwrites a parse error.
  if (result != PARSE_OK) options_.Clear(OPTION_OUTPUT_FILE);

  const int out = SelectOutput();
  if (out == OUTPUT_NOT_OPENED) {
    status_ = STATUS_OUTPUT_FILE;
    error_text = CliTexts::ERROR_OPENING_FILE;
    result = OUTPUT_NOT_OPENED;
  } else if (result == PARSE_OK) {
    // Both cases leave before the diagnostic arguments are parsed and before the banner is
    // printed; output_ stays set.
    if (options_.Has(OPTION_BACKGROUND)) return RelaunchInBackground(argc, argv);
    if (options_.Has(OPTION_TOOL)) return 0;
    result = ParseDiagnosticArguments(error_text);
  }

  // Must follow the argument parsing, which fills the lists it reads, and precede the banner: when
  // no chosen module is loaded it sets the help and information bits, and these decide whether the
  // abort hint is printed.
  CollectWarnings();

  if (output_ != nullptr) {
    output_->NewLine();
    output_->PrintText(CliTexts::EQUALS_LINE, true);
    output_->PrintText(
        std::string(CliTexts::BLANK) + output_->KeyToText(CliTexts::TITLE, true, true, true), true);
    if (options_.Has(OPTION_GENERAL) || options_.Has(OPTION_HELP) ||
        options_.Has(OPTION_INFORMATION)) {
      output_->PrintText(CliTexts::EQUALS_LINE, true);
      output_->PrintText(CliTexts::BLANK, true);
    } else {
      output_->PrintText(std::string(CliTexts::BLANK) +
                             output_->KeyToText(CliTexts::PRESS_ESC_TO_ABORT, true, true, true),
                         true);
      output_->PrintText(CliTexts::EQUALS_LINE, true);
    }
    output_->NewLine();
  }

  if (result != 0 && output_ != nullptr) {
    output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
    output_->PrintKey(std::string(result == PARSE_FATAL ? CliTexts::FATAL_PARSING_ERROR
                                                        : CliTexts::OUTPUT_REDIRECTION_ERROR) +
                          CliTexts::COLON,
                      false);
    output_->PrintRaw(
        output_->KeyToText(std::string(CliTexts::BLANK) + error_text, false, false, true), false);
    output_->NewLine();
    if (result == PARSE_FATAL || result == OUTPUT_NOT_OPENED) {
      options_.Set(OPTION_HELP);
      ShowHelp();
      delete output_;
      output_ = nullptr;
      return 1;
    }
  }

  if (output_ != nullptr) {
    for (const std::string& warning : warnings_.items()) {
      output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
      output_->PrintKey(warning, true);
      output_->NewLine();
    }
  }
  return result;
}

int CliController::SelectOutput() {
  // The protocol bit wins over an output file, and a file wins over the silent output of a child.
  if (options_.Has(OPTION_PROTOCOL)) {
    output_ = new XELio(console_);
  } else if (options_.Has(OPTION_OUTPUT_FILE)) {
    auto* file = new CliStdioFile(output_file_, console_);
    if (!options_.Has(OPTION_CHILD)) {
      if (file->Open() == 0) {
        output_ = file;
        return 0;
      }
      delete file;
      // The console output takes the file's place so that Start can still print the error and the
      // help.
      output_ = new MorduStdio(console_);
      output_->Open();
      return OUTPUT_NOT_OPENED;
    }
    output_ = file;
  } else if (options_.Has(OPTION_CHILD)) {
    output_ = new CliStdioNull(console_);
  } else {
    output_ = new MorduStdio(console_);
  }
  output_->SetBackground(options_.Has(OPTION_CHILD));
  // A background copy whose file does not open runs on; its output is lost.
  output_->Open();
  return 0;
}

void CliController::UpdateStatusFromTest(mordu_service::TestStatus status) {
  int code;
  switch (status) {
    case mordu_service::TEST_PASSED:
      code = STATUS_PASSED;
      break;
    case mordu_service::TEST_FAIL:
      code = STATUS_FAILED;
      break;
    case mordu_service::TEST_NOT_APPLICABLE:
      code = STATUS_NOT_APPLICABLE;
      break;
    case mordu_service::TEST_CANCELED:
      code = STATUS_CANCELED;
      break;
    case mordu_service::TEST_WARNING:
      code = STATUS_WARNING;
      break;
    case mordu_service::TEST_INVALID:
      code = STATUS_INVALID;
      break;
    default:
      return;
  }
  // Strictly higher, so an equal rank changes nothing. With status 22 (rank 5) a passed test (3)
  // is ignored and a failed one (6) gives 21. STATUS_NONE and codes 30 to 34 rank 0, so any mapped
  // test result replaces them.
  if (TestRank(code) > TestRank(status_)) status_ = code;
}

void CliController::UpdateStatus(int code) {
  // Clearing the status bypasses the ranks, so it works even after a failed test.
  if (code == STATUS_NONE) {
    status_ = STATUS_NONE;
    return;
  }
  if (FailureStatusRank(status_) > FailureCodeRank(code)) return;
  status_ = code;
}

int CliController::ExitCode() {
  // The 0 is stored, so with no status set PrintExecutionStatus shows -1 before this call and 0
  // after it.
  if (status_ == STATUS_NONE) status_ = 0;
  return status_;
}

void CliController::PrintExecutionStatus() {
  if (output_ == nullptr) return;
  output_->Print(CliTexts::EXECUTION_STATUS + std::to_string(status_), false, false, false, false);
}

void CliController::FinishOutput() {
  // The cast gives null for a null output or one that is not a CliStdioFile, and the status stays.
  // The 6 is assigned directly because UpdateStatus would keep a status such as 21, whose rank 10
  // beats the 0 of code 6.
  auto* file = dynamic_cast<CliStdioFile*>(output_);
  if (file != nullptr && file->Close() != 0) status_ = STATUS_OUTPUT_FILE;
}

// The name must already be in lower case: only the module's side is lowered here, unlike FindTool,
// which lowers both.
ModuleInterfaceView* CliController::FindModule(std::string name) {
  if (modules_ == nullptr) return nullptr;
  for (ModuleInterfaceView* module : *modules_) {
    if (module != nullptr && Lower(module->name()) == name) return module;
  }
  return nullptr;
}

ToolView* CliController::FindTool(ModuleSelection* selection, std::string hint) {
  hint = Lower(hint);
  if (selection == nullptr) return nullptr;
  // Refreshes the tool list from the module on every call; a selection without a module is
  // searched with the list it already holds.
  if (selection->module != nullptr) selection->tools = selection->module->tools();
  if (selection->tools == nullptr) return nullptr;
  for (ToolView* tool : *selection->tools) {
    if (tool != nullptr && Lower(tool->hint()) == hint) return tool;
  }
  return nullptr;
}

ModuleSelection* CliController::FindSelection(const ModuleSelections& list,
                                              const std::string& name) const {
  for (const auto& entry : list)
    if (entry.first == name) return entry.second;
  return nullptr;
}
