// Option tables and option parsing of the console program.
#include <getopt.h>
#include <sstream>

#include "CliController.h"
#include "CliTexts.h"
#include "MorduStdio.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "vantor/StringHandler.h"

using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::OptionMap;

namespace {

// In getopt's notation "::" makes an argument optional, and then it counts only when attached, as
// in "-Mname"; a letter without colons takes none. A letter added here also needs a rule in
// FindOptionRule, or it would be handled as a module's diagnostic option.
constexpr char kFixedShortOptions[] = "o::SADRLM::hbvG::T::U::";
// The long-only options take codes past every character, so that no module's diagnostic
// letter (the first character of its short text) can reach their rules.
constexpr int kLongLbgInstance = 0x100;
constexpr int kLongProtocol = 0x101;

// One row of the fixed table. BuildOptionTables copies it into getopt's own structure with a null
// flag pointer, which makes getopt_long return the value itself.
struct FixedLongOption {
  const char* name;
  int has_arg;
  int value;
};

// Where a short form exists, the long name carries the same letter, so "--list-tools" and "-S"
// both return 'S' and reach one handler. getopt_long also accepts unambiguous beginnings:
// "--list-de" is enough for the devices, while "--list-d" also fits the diagnostics and comes back
// as '?'. A new name can therefore make a beginning ambiguous that worked before.
const FixedLongOption kFixedLongOptions[] = {
    {"list-tools", no_argument, 'S'},
    {"list-modules", no_argument, 'A'},
    {"list-devices", no_argument, 'D'},
    {"list-resources", no_argument, 'R'},
    {"list-diagnostics", no_argument, 'L'},
    {"module", optional_argument, 'M'},
    {"help", no_argument, 'h'},
    {"version", no_argument, 'v'},
    {"group", optional_argument, 'G'},
    {"tool", optional_argument, 'T'},
    {"background", no_argument, 'b'},
    {CliTexts::CHILD_MARKER_OPTION, no_argument, kLongLbgInstance},
    {"run-all", optional_argument, 'U'},
    {"XEL", no_argument, kLongProtocol},
    {"output", optional_argument, 'o'},
};

// First bytes that no option or argument may begin with.
bool IsRefusedFirstByte(unsigned char c) {
  // Both ends belong to the range: 0x2B is refused, 0x2C is not.
  if (c >= 0x23 && c <= 0x2B) return true;
  if (c >= 0x3C && c <= 0x3E) return true;
  // The parameter is unsigned so that bytes from 0x80 upwards can match these cases. As a signed
  // char they would be negative and pass through to the default.
  switch (c) {
    case 0x5B:
    case 0x5D:
    case 0x5E:
    case 0x60:
    case 0x7C:
    case 0x7E:
    case 0x80:
    case 0x83:
    case 0x92:
    case 0x9D:
    case 0xA0:
    case 0xA2:
    case 0xA3:
    case 0xAA:
    case 0xAE:
    case 0xB4:
    case 0xB5:
    case 0xBA:
    case 0xBB:
    case 0xBD:
    case 0xC2:
    case 0xC3:
    case 0xC5:
    case 0xC6:
    case 0xE2:
      return true;
    default:
      return false;
  }
}

// A diagnostic option needs a letter that getopt can take in its option string.
bool UsableOptionLetter(const std::string& short_name) {
  if (short_name.empty()) return false;
  const char c = short_name[0];
  // Keeps out ':' and ';', which have a meaning in getopt's option string, and '?', which
  // FindOptionRule reserves for unrecognised options. Comparing ranges keeps the result
  // independent of the locale.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// What an option's handler sees of the parse in progress.
struct CliController::OptionContext {
  // The context refers to the local array and the error text of ParseOptions and must not outlive
  // that call.
  int argc;
  char** argv;               // the command line in its own order
  std::vector<char*>& copy;  // the array that getopt_long reorders
  std::string& error_text;
  int value = 0;                   // what getopt_long returned
  const char* argument = nullptr;  // the option's argument (optarg)
  bool other_option = false;       // an option that "-T" cannot go with came before
  bool stop = false;               // set by "-T": the remaining arguments belong to the tool
};

// Ties a value returned by getopt_long to the member function that handles it. A handler returns
// PARSE_OK to let the parse go on; any other result ends it.
struct CliController::OptionRule {
  int value;
  int (CliController::*handler)(OptionContext& context);
  // "-T" cannot go with this option.
  bool other_option;
};

// The rules of the fixed options, in the order of the long-option table, and the one of an
// unrecognised option; any other value is the letter of a module's diagnostic option.
const CliController::OptionRule& CliController::FindOptionRule(int value) {
  // Searched before the diagnostic rule applies, so a fixed option wins over a module's diagnostic
  // that uses the same letter: 'S' lists tools whatever the modules define.
  static const OptionRule kRules[] = {
      {'S', &CliController::ParseListToolsOption, true},
      {'A', &CliController::ParseListModulesOption, true},
      {'D', &CliController::ParseListDevicesOption, true},
      {'R', &CliController::ParseListResourcesOption, true},
      {'L', &CliController::ParseListDiagnosticsOption, true},
      {'M', &CliController::ParseModuleOption, false},
      {'h', &CliController::ParseHelpOption, false},
      {'v', &CliController::ParseVersionOption, false},
      {'G', &CliController::ParseGroupOption, true},
      {'T', &CliController::ParseToolOption, false},
      {'b', &CliController::ParseBackgroundOption, false},
      {kLongLbgInstance, &CliController::ParseChildOption, false},
      {'U', &CliController::ParseRunAllOption, false},
      {kLongProtocol, &CliController::ParseProtocolOption, true},
      {'o', &CliController::ParseOutputOption, false},
      {'?', &CliController::ParseUnrecognizedOption, false},
  };
  // Its value of 0 is not compared with anything. The handler learns the actual letter from
  // context.value.
  static const OptionRule kDiagnosticRule = {0, &CliController::ParseDiagnosticOption, true};
  for (const OptionRule& rule : kRules)
    if (rule.value == value) return rule;
  return kDiagnosticRule;
}

// Builds the tables for getopt_long from scratch: the fixed options, then one entry for each
// usable diagnostic of the loaded modules, then the end marker. It must run after the modules are
// loaded and before the parse.
int CliController::BuildOptionTables() {
  short_options_ = kFixedShortOptions;
  long_options_.clear();
  long_option_names_.clear();
  for (const FixedLongOption& fixed : kFixedLongOptions)
    long_options_.push_back({fixed.name, fixed.has_arg, nullptr, fixed.value});
  if (modules_ != nullptr) {
    for (ModuleInterfaceView* module : *modules_) {
      if (module == nullptr) continue;
      OptionMap* map = module->diagnostic_map();
      if (map == nullptr) continue;
      for (const auto& entry : *map) {
        if (entry.second == nullptr) continue;
        const std::string short_name = entry.second->short_name();
        // An entry without a usable letter cannot be given on the command line.
        if (!UsableOptionLetter(short_name)) continue;
        // The table keeps only a pointer to the name, so the string has to live in this member.
        // Its container must leave existing elements in place when it grows, since earlier entries
        // already point into them.
        long_option_names_.push_back(entry.second->long_name());
        // An entry with the short name "q" gives a long option that returns 'q' and adds "q::"
        // below, so both forms lead to the same diagnostic. Two modules may add the same letter;
        // FindDiagnostic later decides by the module named last.
        long_options_.push_back(
            {long_option_names_.back().c_str(), optional_argument, nullptr, short_name[0]});
        short_options_ += short_name[0];
        short_options_ += "::";
      }
    }
  }
  // getopt_long finds the end of the table by this row of zeros, as it is given no length.
  long_options_.push_back({nullptr, 0, nullptr, 0});
  return 0;
}

// Sets the flag for one word of the "-U" argument. False means an unknown word or a repeated one;
// the short and the long form set the same flag, so using both counts as a repeat.
bool CliController::RunAllWord(std::string word) {
  if (word == CliTexts::RUN_ALL_Q || word == CliTexts::RUN_ALL_QUICK) {
    if (run_all_quick_) return false;
    run_all_quick_ = true;
    return true;
  }
  if (word == CliTexts::RUN_ALL_E || word == CliTexts::RUN_ALL_EXTENDED) {
    if (run_all_extended_) return false;
    run_all_extended_ = true;
    return true;
  }
  if (word == CliTexts::RUN_ALL_O || word == CliTexts::RUN_ALL_ONLY_UNATTENDED) {
    if (run_all_unattended_) return false;
    run_all_unattended_ = true;
    return true;
  }
  return false;
}

// Works in two steps, because the option texts and the diagnostics are held apart: the map gives
// the key whose short or long name equals the text, and the id in that key then picks the
// diagnostic from the module's list. Null means that either step found nothing.
DiagnosticView* CliController::FindDiagnostic(ModuleSelection* selection, std::string text) {
  if (module_name_.empty()) return nullptr;
  ModuleSelection* chosen = FindSelection(chosen_modules_, module_name_);
  if (chosen == nullptr || chosen->module == nullptr) return nullptr;
  // A caller may pass null to mean the current module, the one under module_name_. That module
  // must be chosen and loaded even when another selection is passed.
  if (selection == nullptr) selection = chosen;
  ModuleInterfaceView* module = selection->module != nullptr ? selection->module : chosen->module;
  OptionMap* map = module->diagnostic_map();
  if (map == nullptr) return nullptr;
  for (const auto& entry : *map) {
    if (entry.second == nullptr) continue;
    if (entry.second->long_name() != text && entry.second->short_name() != text) continue;
    std::vector<DiagnosticView*>* diagnostics = module->diagnostics();
    if (diagnostics == nullptr) return nullptr;
    for (DiagnosticView* diagnostic : *diagnostics) {
      // Only the id is compared. If no diagnostic has it, the search goes on with the next map
      // entry whose name fits.
      if (diagnostic != nullptr && diagnostic->attributes().id == entry.first.id) return diagnostic;
    }
  }
  return nullptr;
}

// Finds the index of an element in the caller's order after getopt_long has moved it. It compares
// pointers, not texts, which works because the copy holds the same pointers as argv: of two equal
// arguments at 2 and 4, each is found at its own place. Gives -1 if the pointer is not in argv.
int CliController::OriginalPosition(int argc, char** argv, const char* element) const {
  for (int i = 0; i < argc; ++i)
    if (argv[i] == element) return i;
  return -1;
}

// Lets one kind of information through per command line, with "bit" as the kind: "-h" is accepted,
// a second "-h" only adds a warning, and "-v" after "-h" ends the parse.
int CliController::AddInformationOption(CliOption bit, CliOption extra_bit,
                                        OptionContext& context) {
  options_.Set(OPTION_GENERAL);
  if (options_.Has(OPTION_INFORMATION)) {
    if (!options_.Has(bit)) {
      context.error_text = CliTexts::MORE_THAN_ONE_KIND_OF_INFORMATION;
      return PARSE_FATAL;
    }
    warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
  }
  // A duplicate also gets here, so "-D -R" gains OPTION_LIST_RESOURCES through extra_bit in spite
  // of the warning.
  options_.Set(bit);
  options_.Set(extra_bit);
  options_.Set(OPTION_INFORMATION);
  return PARSE_OK;
}

int CliController::ParseListToolsOption(OptionContext& context) {
  return AddInformationOption(OPTION_LIST_TOOLS, OPTION_LIST_TOOLS, context);
}

int CliController::ParseListModulesOption(OptionContext& context) {
  return AddInformationOption(OPTION_LIST_MODULES, OPTION_LIST_MODULES, context);
}

int CliController::ParseListDevicesOption(OptionContext& context) {
  return AddInformationOption(OPTION_LIST_DEVICES, OPTION_LIST_DEVICES, context);
}

int CliController::ParseListResourcesOption(OptionContext& context) {
  // "-R" lists the devices too, so together with "-D" it is a duplicate.
  return AddInformationOption(OPTION_LIST_DEVICES, OPTION_LIST_RESOURCES, context);
}

int CliController::ParseListDiagnosticsOption(OptionContext& context) {
  return AddInformationOption(OPTION_LIST_DIAGNOSTICS, OPTION_LIST_DIAGNOSTICS, context);
}

int CliController::ParseHelpOption(OptionContext& context) {
  return AddInformationOption(OPTION_HELP, OPTION_HELP, context);
}

int CliController::ParseVersionOption(OptionContext& context) {
  return AddInformationOption(OPTION_VERSION, OPTION_VERSION, context);
}

// Makes the named module the current one. module_name_ stays in force for the options that follow,
// so a diagnostic letter belongs to the nearest "-M" before it.
int CliController::ParseModuleOption(OptionContext& context) {
  // Only a missing argument is no module: "--module=" names the empty module, which is
  // then reported as not available like any other unknown name.
  if (context.argument == nullptr) {
    // The argument is optional for getopt, so it is found only in the same element, as "-Mname" or
    // "--module=name". A name written as a separate element ends here.
    context.error_text = CliTexts::NO_MODULE_CHOSEN;
    return PARSE_FATAL;
  }
  const std::string argument = context.argument;
  // The device ids written before this "-M" belong to the previous module.
  const int position = OriginalPosition(context.argc, context.argv, context.copy[optind - 1]);
  // If the element cannot be located in argv, the scan runs to the end of the command line. The
  // false marks a scan made in the middle of the parse; ValidateOptions passes true for the last
  // one.
  if (ScanDeviceArguments(position < 0 ? context.argc : position, context.argv, false,
                          context.error_text) != 0)
    return PARSE_FATAL;
  // Moves the mark past this "-M": found at index 3, it becomes 4.
  if (position >= 0) arguments_scanned_ = position + 1;
  module_name_ = Lower(argument);
  // Upper case costs only a warning; the parse continues with the lowered name.
  if (module_name_ != argument) warnings_.Append(CliTexts::USE_LOWERCASE_ON_MODULE_NAMES);
  ModuleSelection* selection = FindSelection(chosen_modules_, module_name_);
  // A repeated module does not end the parse. Its name is noted and the existing selection is used
  // again, so diagnostics given after the second "-M" join those given after the first.
  if (selection != nullptr) {
    context.error_text = CliTexts::DUPLICATED_MODULES_ENTRY;
    duplicate_modules_.Append(module_name_);
  } else {
    selection = new ModuleSelection();
    chosen_modules_.emplace_back(module_name_, selection);
  }
  // A null module is no error at this point. ShowInformation skips such an entry and
  // ParseDiagnosticOption accepts letters for it.
  selection->module = FindModule(module_name_);
  return PARSE_OK;
}

// The first "-G" counts. Later ones add a warning and leave group_ alone, whatever their argument.
int CliController::ParseGroupOption(OptionContext& context) {
  if (options_.Has(OPTION_GROUP)) {
    warnings_.Append(CliTexts::DUPLICATED_GROUP_SET);
    return PARSE_OK;
  }
  options_.Set(OPTION_GROUP);
  if (context.argument == nullptr) {
    context.error_text = CliTexts::GROUP_OPTION_WITH_NO_GROUP_ARGUMENT;
    return PARSE_FATAL;
  }
  // Extraction into a separate value: a failed read would store 0, and the group must keep
  // the start time when the argument holds no number.
  std::istringstream stream{std::string(context.argument)};
  int64_t value = 0;
  // Reads the leading number only: "42abc" gives 42. "abc", or a number too large for int64_t,
  // fails and leaves group_ as it was.
  if (stream >> value) group_ = value;
  return PARSE_OK;
}

// Accepts a tool only for exactly one chosen module. The order of the checks decides which message
// the user gets when several things are wrong.
int CliController::ParseToolOption(OptionContext& context) {
  // No "-M" yet; the module's name itself may be empty.
  if (chosen_modules_.empty()) {
    context.error_text = CliTexts::TOOL_BEFORE_MODULE;
    return PARSE_FATAL;
  }
  if (chosen_modules_.size() > 1) {
    context.error_text = CliTexts::TOOL_FOR_ONLY_ONE_MODULE;
    return PARSE_FATAL;
  }
  // Covers the options whose rule has other_option set, such as "-G" or "-S". Background and
  // output file are not among them and are checked further down with messages of their own.
  if (context.other_option) {
    context.error_text = CliTexts::TOOL_WITH_OTHER_OPTIONS;
    return PARSE_FATAL;
  }
  if (context.argument == nullptr) {
    context.error_text = CliTexts::NO_TOOL_CHOSEN;
    return PARSE_FATAL;
  }
  options_.Set(OPTION_TOOL);
  if (options_.Has(OPTION_BACKGROUND)) {
    context.error_text = CliTexts::TOOL_IN_BACKGROUND;
    return PARSE_FATAL;
  }
  if (options_.Has(OPTION_OUTPUT_FILE)) {
    context.error_text = CliTexts::TOOL_WITH_OUTPUT_FILE;
    return PARSE_FATAL;
  }
  // Kept as text only; the tool itself is looked up by ResolveTool after the parse loop has ended.
  tool_hint_ = context.argument;
  // The remaining arguments belong to the tool.
  context.stop = true;
  return PARSE_OK;
}

// Sets OPTION_BACKGROUND unless a protocol run or the child marker came first. If one of those
// comes later, its own handler clears the bit, so the order on the command line does not matter.
int CliController::ParseBackgroundOption(OptionContext& context) {
  if (options_.Has(OPTION_TOOL)) {
    context.error_text = CliTexts::TOOL_IN_BACKGROUND;
    return PARSE_FATAL;
  }
  // A protocol run stays in the foreground, and a background copy never relaunches.
  if (options_.Has(OPTION_PROTOCOL)) return PARSE_OK;
  if (options_.Has(OPTION_BACKGROUND)) {
    warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
    return PARSE_OK;
  }
  // The copy receives the same arguments, "-b" included. This check covers a marker seen before
  // "-b".
  if (!options_.Has(OPTION_CHILD)) options_.Set(OPTION_BACKGROUND);
  return PARSE_OK;
}

int CliController::ParseChildOption(OptionContext& /*context*/) {
  options_.Set(OPTION_CHILD);
  // RelaunchInBackground appends the marker after the caller's arguments, so "-b" has usually set
  // the bit by now. If it stayed set, the copy would count as a background request again.
  options_.Clear(OPTION_BACKGROUND);
  return PARSE_OK;
}

// Reads the optional word list of "-U" and enters every loaded module in run_all_modules_, a list
// apart from the one "-M" fills. Without an argument the three flags stay false.
int CliController::ParseRunAllOption(OptionContext& context) {
  // Each "-U" starts afresh, so the words of a later one replace those of an earlier one.
  run_all_quick_ = run_all_extended_ = run_all_unattended_ = false;
  if (context.argument != nullptr) {
    std::vector<std::string> words;
    if (string_handler_ != nullptr)
      words = string_handler_->Split(context.argument, CliTexts::COMMA);
    // An argument that gives no words is refused. That includes the case without a string handler,
    // where nothing can be split.
    bool accepted = !words.empty();
    for (const std::string& word : words) {
      if (!RunAllWord(word)) {
        accepted = false;
        break;
      }
    }
    // Unattended alone does not say which tests to run, so it brings quick with it. Together with
    // extended, quick stays as the words set it.
    if (run_all_unattended_ && !run_all_extended_) run_all_quick_ = true;
    if (!accepted) {
      context.error_text = CliTexts::UNRECOGNIZED_OPTION_FOUND;
      status_ = STATUS_UNRECOGNIZED_OPTION;
      return PARSE_FATAL;
    }
  }
  options_.Set(OPTION_RUN_ALL);
  // modules_ cannot be null here, because ParseOptions returns before the parse loop in that case.
  if (modules_->empty()) {
    UpdateStatus(STATUS_MODULE_NOT_AVAILABLE);
    context.error_text = CliTexts::NO_MODULE_LOADED;
    return PARSE_FATAL;
  }
  for (ModuleInterfaceView* module : *modules_) {
    if (module == nullptr) continue;
    const std::string name = Lower(module->name());
    ModuleSelection* selection = FindSelection(run_all_modules_, name);
    // Happens on a second "-U", when all names are already entered, and for two modules whose
    // names differ only in case. The entry is reused and the parse goes on.
    if (selection != nullptr) {
      context.error_text = CliTexts::DUPLICATED_MODULES_ENTRY;
      duplicate_modules_.Append(name);
    } else {
      selection = new ModuleSelection();
      run_all_modules_.emplace_back(name, selection);
    }
    selection->module = FindModule(name);
  }
  return PARSE_OK;
}

int CliController::ParseProtocolOption(OptionContext& /*context*/) {
  if (options_.Has(OPTION_PROTOCOL)) {
    warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
    return PARSE_OK;
  }
  options_.Set(OPTION_PROTOCOL);
  // Undoes a "-b" given earlier; ParseBackgroundOption ignores one given later.
  options_.Clear(OPTION_BACKGROUND);
  return PARSE_OK;
}

// Takes the file name attached to the option or, unlike the other options, from the element after
// it.
int CliController::ParseOutputOption(OptionContext& context) {
  options_.Set(OPTION_GENERAL);
  if (options_.Has(OPTION_OUTPUT_FILE)) {
    warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
    return PARSE_OK;
  }
  options_.Set(OPTION_OUTPUT_FILE);
  // optind already points at the element after "-o" in the copy. The bound keeps an "-o" at the
  // very end from taking the closing null as a name.
  char* next = optind < context.argc ? context.copy[optind] : nullptr;
  if (context.argument != nullptr) {
    output_file_ = context.argument;
  } else if (next != nullptr && next[0] != '-') {
    output_file_ = next;
    const int position = OriginalPosition(context.argc, context.argv, next);
    // getopt_long regards a separate file name as an ordinary argument, so its place in argv is
    // recorded as used up by "-o".
    if (position >= 0) consumed_arguments_.insert(position);
  } else {
    output_file_.clear();
  }
  // Also catches "--output=", which has an argument, but an empty one.
  if (output_file_.empty()) {
    context.error_text = CliTexts::FILE_HAS_NOT_BEEN_SPECIFIED;
    return PARSE_FATAL;
  }
  return PARSE_OK;
}

// getopt_long returns '?' for an unknown or ambiguous name and for an argument given to an option
// that takes none.
int CliController::ParseUnrecognizedOption(OptionContext& context) {
  context.error_text = CliTexts::UNRECOGNIZED_OPTION_FOUND;
  status_ = STATUS_UNRECOGNIZED_OPTION;
  return PARSE_FATAL;
}

int CliController::ParseDiagnosticOption(OptionContext& context) {
  // Null before any "-M"; the module's name itself may be empty.
  ModuleSelection* selection = FindSelection(chosen_modules_, module_name_);
  if (selection == nullptr) {
    context.error_text = CliTexts::DIAGNOSTIC_SET_FOR_NO_MODULE;
    return PARSE_FATAL;
  }
  // Set before the module is checked, so a diagnostic for a missing module still counts as a
  // request to perform tests.
  options_.Set(OPTION_PERFORM);
  if (selection->module == nullptr) return PARSE_OK;  // reported later as a missing module
  // The long form returns the letter as well, so the search text is one character for either form.
  DiagnosticView* diagnostic =
      FindDiagnostic(selection, std::string(1, static_cast<char>(context.value)));
  if (diagnostic == nullptr) {
    UpdateStatus(STATUS_INVALID_DIAGNOSTIC);
    context.error_text = CliTexts::INVALID_DIAGNOSTIC_OPTION;
    return PARSE_FATAL;
  }
  // Each option adds its own entry, so the same letter given twice is kept twice, each with its
  // own tests text.
  auto* chosen = new DiagnosticSelection();
  chosen->name = diagnostic->name();
  chosen->diagnostic = diagnostic;
  if (context.argument != nullptr) chosen->tests_text = context.argument;
  selection->diagnostics.push_back(chosen);
  return PARSE_OK;
}

// Goes from cheap checks of the raw arguments to the parse loop and then to checks of the whole
// line. On PARSE_FATAL error_text holds the reason, but bits set before the failure remain in
// options_.
int CliController::ParseOptions(int argc, char** argv, std::string& error_text) {
  options_.ClearAll();
  consumed_arguments_.clear();
  tool_ = nullptr;
  // Device ids are looked for by position in argv; the program's own path is never one.
  arguments_scanned_ = 1;

  // Without arguments the program shows its help. This comes before the check of modules_, so it
  // works when no module list exists.
  if (argc <= 1) {
    options_.Set(OPTION_HELP);
    options_.Set(OPTION_INFORMATION);
    return PARSE_OK;
  }
  // Also guarantees that the first byte of each argument can be read, which the loop further down
  // does without a check of its own.
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] == '\0') {
      error_text = CliTexts::UNRECOGNIZED_OPTION_FOUND;
      options_.Set(OPTION_HELP);
      options_.Set(OPTION_INFORMATION);
      return PARSE_FATAL;
    }
  }
  if (modules_ == nullptr) {
    error_text = CliTexts::LOADING_MODULES_FAILURE;
    return PARSE_FATAL;
  }
  if (BuildOptionTables() != 0) {
    error_text = CliTexts::FAILURE_BUILDING_GETOPT_STRUCTURE;
    return PARSE_FATAL;
  }
  // Looks at every argument after the program's path, including those after "-T" that are meant
  // for the tool.
  for (int i = 1; i < argc; ++i) {
    if (IsRefusedFirstByte(static_cast<unsigned char>(argv[i][0]))) {
      error_text = CliTexts::UNRECOGNIZED_OPTION_FOUND;
      options_.Set(OPTION_HELP);
      options_.Set(OPTION_INFORMATION);
      return PARSE_FATAL;
    }
  }

  // getopt_long reorders the array it is given: it works on a copy of the pointers, so
  // that argv keeps the command line's order for the device scan.
  std::vector<char*> copy(argv, argv + argc);
  // getopt expects a null pointer after the last argument, and argc does not count it.
  copy.push_back(nullptr);
  // Keeps getopt from writing its own messages; failures are reported through error_text.
  opterr = 0;
  // In the GNU library 0 resets getopt's inner state completely, so an earlier parse in the same
  // process leaves nothing behind.
  optind = 0;
  OptionContext context{argc, argv, copy, error_text};
  while (!context.stop) {
    int index = 0;
    const int c =
        getopt_long(argc, copy.data(), short_options_.c_str(), long_options_.data(), &index);
    if (c == -1) break;
    const OptionRule& rule = FindOptionRule(c);
    // Recorded before the handler runs. The rule of "-T" itself is false, so a tool option does
    // not exclude itself.
    if (rule.other_option) context.other_option = true;
    context.value = c;
    context.argument = optarg;
    if ((this->*rule.handler)(context) != PARSE_OK) return PARSE_FATAL;
  }
  // No checks of the whole command line for a tool: the rest of it is the tool's.
  if (options_.Has(OPTION_TOOL)) return ResolveTool(error_text);
  return ValidateOptions(argc, argv, error_text);
}

// Runs after the parse loop for a command line with "-T". Both failures set a status and a
// message: the module is not loaded, or it has no tool with this hint.
int CliController::ResolveTool(std::string& error_text) {
  ModuleSelection* selection = FindSelection(chosen_modules_, module_name_);
  if (selection == nullptr || selection->module == nullptr) {
    UpdateStatus(STATUS_MODULE_NOT_AVAILABLE);
    error_text = std::string(CliTexts::FOLLOWING_MODULES_NOT_AVAILABLE) + CliTexts::COLON +
                 CliTexts::BLANK + module_name_ + CliTexts::HENCE_THE + tool_hint_ +
                 CliTexts::TOOL_CAN_NOT_BE_EXECUTED;
    return PARSE_FATAL;
  }
  tool_ = FindTool(selection, tool_hint_);
  if (tool_ != nullptr) {
    tool_module_ = FindModule(module_name_);
    return PARSE_OK;
  }
  error_text = CliTexts::TOOL_NOT_AVAILABLE_TO + module_name_ + CliTexts::MODULE_COLON +
               tool_hint_ + CliTexts::AVAILABLE_TOOLS_TO + module_name_ + CliTexts::MODULE_COLON;
  // Ends the message with the hints the user could have given, as far as the selection has a tool
  // list.
  if (selection->tools != nullptr) {
    for (mordu_service::ToolView* tool : *selection->tools)
      if (tool != nullptr) error_text += tool->hint();
  }
  UpdateStatus(STATUS_TOOL_NOT_AVAILABLE);
  return PARSE_FATAL;
}

// Checks combinations that no single option can judge. Implied options are set first, the
// exclusions follow, and only a line that passes them all has its listings handed to the
// selections.
int CliController::ValidateOptions(int argc, char** argv, std::string& error_text) {
  // Covers the arguments after the last "-M". It has to come before OPTION_DEVICE_IDS is looked at
  // below.
  if (ScanDeviceArguments(argc, argv, true, error_text) != 0) return PARSE_FATAL;
  // A module without any information option means performing its tests: "-Mname" alone sets the
  // bit, "-Mname -h" does not.
  if (!options_.Has(OPTION_INFORMATION) && !chosen_modules_.empty()) options_.Set(OPTION_PERFORM);
  const uint32_t only_output = CliOptionBits::Bit(OPTION_OUTPUT_FILE) |
                               CliOptionBits::Bit(OPTION_GENERAL) |
                               CliOptionBits::Bit(OPTION_CHILD);
  // The child marker is allowed beside "-o", so a background copy started with "-b -o file" still
  // counts as "-o" alone. A chosen module does not, since the line above has set OPTION_PERFORM
  // for it.
  if (options_.Has(OPTION_OUTPUT_FILE) && (options_.bits() & ~only_output) == 0) {
    // "-o" alone writes the help into the file.
    options_.Set(OPTION_HELP);
    options_.Set(OPTION_INFORMATION);
  }
  // The implied bit is set only without information options, so this conflict comes from a
  // diagnostic option, as in "-Mname -h" followed by a diagnostic letter.
  if (options_.Has(OPTION_INFORMATION) && options_.Has(OPTION_PERFORM)) {
    error_text = CliTexts::INFORMATION_AND_PERFORM;
    return PARSE_FATAL;
  }
  if (options_.Has(OPTION_DEVICE_IDS) && !options_.Has(OPTION_PERFORM)) {
    error_text = CliTexts::UNNECESSARY_DEVICES_CHOSEN;
    return PARSE_FATAL;
  }
  if (options_.Has(OPTION_LIST_MODULES) && !chosen_modules_.empty()) {
    error_text = CliTexts::MODULE_CHOSEN_WITHOUT_NEED;
    return PARSE_FATAL;
  }
  // "-R" needs no test of its own, because it sets OPTION_LIST_DEVICES as well.
  if ((options_.Has(OPTION_LIST_DEVICES) || options_.Has(OPTION_LIST_TOOLS) ||
       options_.Has(OPTION_LIST_DIAGNOSTICS)) &&
      chosen_modules_.empty()) {
    error_text = CliTexts::NO_MODULE_CHOSEN_FOR_MANDATORY_NEED;
    return PARSE_FATAL;
  }
  // Also refuses "-U" with a bare "-Mname", which has gained OPTION_PERFORM above.
  if (options_.Has(OPTION_RUN_ALL) && options_.Has(OPTION_PERFORM)) {
    error_text = CliTexts::TEST_WITH_INVALID_PARAMETERS_FORMAT;
    return PARSE_FATAL;
  }
  // Hands the listings to each chosen module, where ShowInformation reads them. Resources have no
  // bit here; PrintDevice asks options_ for them directly.
  for (auto& entry : chosen_modules_) {
    ModuleSelection* selection = entry.second;
    if (options_.Has(OPTION_HELP)) selection->listings |= LISTING_HELP;
    if (options_.Has(OPTION_VERSION)) selection->listings |= LISTING_VERSION;
    if (options_.Has(OPTION_LIST_DEVICES)) selection->listings |= LISTING_DEVICES;
    if (options_.Has(OPTION_LIST_DIAGNOSTICS)) selection->listings |= LISTING_DIAGNOSTICS;
    if (options_.Has(OPTION_LIST_TOOLS)) selection->listings |= LISTING_TOOLS;
  }
  return PARSE_OK;
}
