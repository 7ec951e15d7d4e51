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

constexpr char kFixedShortOptions[] = "o::SADRLM::hbvG::T::U::";
constexpr int kLongLbgInstance = 'Y';
constexpr int kLongProtocol = 'X';

struct FixedLongOption {
  const char* name;
  int has_arg;
  int value;
};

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
  if (c >= 0x23 && c <= 0x2B) return true;
  if (c >= 0x3C && c <= 0x3E) return true;
  switch (c) {
    case 0x5B: case 0x5D: case 0x5E: case 0x60: case 0x7C: case 0x7E:
    case 0x80: case 0x83: case 0x92: case 0x9D: case 0xA0: case 0xA2: case 0xA3:
    case 0xAA: case 0xAE: case 0xB4: case 0xB5: case 0xBA: case 0xBB: case 0xBD:
    case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xE2:
      return true;
    default:
      return false;
  }
}

// A diagnostic option needs a letter that getopt can take in its option string.
bool UsableOptionLetter(const std::string& short_name) {
  if (short_name.empty()) return false;
  const char c = short_name[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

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
        long_option_names_.push_back(entry.second->long_name());
        long_options_.push_back(
            {long_option_names_.back().c_str(), optional_argument, nullptr, short_name[0]});
        short_options_ += short_name[0];
        short_options_ += "::";
      }
    }
  }
  long_options_.push_back({nullptr, 0, nullptr, 0});
  return 0;
}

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

DiagnosticView* CliController::FindDiagnostic(ModuleSelection* selection, std::string text) {
  if (module_name_.empty()) return nullptr;
  ModuleSelection* chosen = FindSelection(chosen_modules_, module_name_);
  if (chosen == nullptr || chosen->module == nullptr) return nullptr;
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
      if (diagnostic != nullptr && diagnostic->attributes().id == entry.first.id) return diagnostic;
    }
  }
  return nullptr;
}

int CliController::OriginalPosition(int argc, char** argv, const char* element) const {
  for (int i = 0; i < argc; ++i)
    if (argv[i] == element) return i;
  return -1;
}

void CliController::AddInformationOption(CliOption own_bit, CliOption duplicate_bit,
                                         CliOption extra_bit, bool sets_general,
                                         std::string& error_text, bool& fatal) {
  if (sets_general) options_.Set(OPTION_GENERAL);
  if (options_.Has(OPTION_INFORMATION)) {
    if (options_.Has(duplicate_bit)) {
      warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
    } else {
      error_text = CliTexts::MORE_THAN_ONE_KIND_OF_INFORMATION;
      fatal = true;
      return;
    }
  }
  options_.Set(own_bit);
  if (extra_bit != own_bit) options_.Set(extra_bit);
  options_.Set(OPTION_INFORMATION);
}

int CliController::ParseOptions(int argc, char** argv, std::string& error_text) {
  options_.ClearAll();
  consumed_arguments_.clear();
  tool_ = nullptr;
  // Device ids are looked for by position in argv; the program's own path is never one.
  arguments_scanned_ = 1;

  if (argc <= 1) {
    options_.Set(OPTION_HELP);
    options_.Set(OPTION_INFORMATION);
    return PARSE_OK;
  }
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
  copy.push_back(nullptr);
  opterr = 0;
  optind = 0;
  bool other_option = false;
  bool stop = false;
  while (!stop) {
    int index = 0;
    const int c = getopt_long(argc, copy.data(), short_options_.c_str(), long_options_.data(),
                              &index);
    if (c == -1) break;
    bool fatal = false;
    switch (c) {
      case 'S':
        other_option = true;
        AddInformationOption(OPTION_LIST_TOOLS, OPTION_LIST_TOOLS, OPTION_LIST_TOOLS, true,
                             error_text, fatal);
        break;
      case 'A':
        other_option = true;
        AddInformationOption(OPTION_LIST_MODULES, OPTION_LIST_MODULES, OPTION_LIST_MODULES, true,
                             error_text, fatal);
        break;
      case 'D':
        other_option = true;
        AddInformationOption(OPTION_LIST_DEVICES, OPTION_LIST_DEVICES, OPTION_LIST_DEVICES, true,
                             error_text, fatal);
        break;
      case 'L':
        other_option = true;
        AddInformationOption(OPTION_LIST_DIAGNOSTICS, OPTION_LIST_DIAGNOSTICS,
                             OPTION_LIST_DIAGNOSTICS, true, error_text, fatal);
        break;
      case 'R':
        other_option = true;
        // "-R" lists the devices too, so together with "-D" it is a duplicate.
        AddInformationOption(OPTION_LIST_DEVICES, OPTION_LIST_DEVICES, OPTION_LIST_RESOURCES,
                             true, error_text, fatal);
        break;
      case 'h':
        AddInformationOption(OPTION_HELP, OPTION_HELP, OPTION_HELP, true, error_text, fatal);
        break;
      case 'v':
        AddInformationOption(OPTION_VERSION, OPTION_VERSION, OPTION_VERSION, true, error_text,
                             fatal);
        break;
      case kLongProtocol:
        other_option = true;
        if (options_.Has(OPTION_PROTOCOL)) {
          warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
        } else {
          options_.Set(OPTION_PROTOCOL);
          options_.Clear(OPTION_BACKGROUND);
        }
        break;
      case kLongLbgInstance:
        options_.Set(OPTION_CHILD);
        options_.Clear(OPTION_BACKGROUND);
        break;
      case 'b':
        if (options_.Has(OPTION_TOOL)) {
          error_text = CliTexts::TOOL_IN_BACKGROUND;
          fatal = true;
        } else if (options_.Has(OPTION_PROTOCOL)) {
        } else if (options_.Has(OPTION_BACKGROUND)) {
          warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
        } else if (options_.Has(OPTION_CHILD)) {
        } else {
          options_.Set(OPTION_BACKGROUND);
        }
        break;
      case 'G':
        other_option = true;
        if (options_.Has(OPTION_GROUP)) {
          warnings_.Append(CliTexts::DUPLICATED_GROUP_SET);
          break;
        }
        options_.Set(OPTION_GROUP);
        if (optarg == nullptr) {
          error_text = CliTexts::GROUP_OPTION_WITH_NO_GROUP_ARGUMENT;
          fatal = true;
          break;
        }
        {
          // Extraction into a separate value: a failed read would store 0, and the group
          // must keep the start time when the argument holds no number.
          std::istringstream stream{std::string(optarg)};
          int64_t value = 0;
          if (stream >> value) group_ = value;
        }
        break;
      case 'o':
        options_.Set(OPTION_GENERAL);
        if (options_.Has(OPTION_OUTPUT_FILE)) {
          warnings_.Append(CliTexts::DUPLICATED_OPTION_ENTRY);
          break;
        }
        options_.Set(OPTION_OUTPUT_FILE);
        if (optarg != nullptr) {
          output_file_ = optarg;
        } else if (optind < argc && copy[optind] != nullptr && copy[optind][0] != '-') {
          output_file_ = copy[optind];
          const int position = OriginalPosition(argc, argv, copy[optind]);
          if (position >= 0) consumed_arguments_.insert(position);
        } else {
          output_file_.clear();
        }
        if (output_file_.empty()) {
          error_text = CliTexts::FILE_HAS_NOT_BEEN_SPECIFIED;
          fatal = true;
        }
        break;
      case 'M': {
        if (optarg == nullptr || optarg[0] == '\0') {
          error_text = CliTexts::NO_MODULE_CHOSEN;
          fatal = true;
          break;
        }
        const std::string argument = optarg;
        // The device ids written before this "-M" belong to the previous module.
        const int position = OriginalPosition(argc, argv, copy[optind - 1]);
        if (ScanDeviceArguments(position < 0 ? argc : position, argv, false, error_text) != 0)
          return PARSE_FATAL;
        if (position >= 0) arguments_scanned_ = position + 1;
        module_name_ = Lower(argument);
        if (module_name_ != argument) warnings_.Append(CliTexts::USE_LOWERCASE_ON_MODULE_NAMES);
        ModuleSelection* selection = FindSelection(chosen_modules_, module_name_);
        if (selection != nullptr) {
          error_text = CliTexts::DUPLICATED_MODULES_ENTRY;
          duplicate_modules_.Append(module_name_);
        } else {
          selection = new ModuleSelection();
          chosen_modules_.emplace_back(module_name_, selection);
        }
        selection->module = FindModule(module_name_);
        break;
      }
      case 'T':
        if (module_name_.empty()) {
          error_text = CliTexts::TOOL_BEFORE_MODULE;
          fatal = true;
        } else if (chosen_modules_.size() > 1) {
          error_text = CliTexts::TOOL_FOR_ONLY_ONE_MODULE;
          fatal = true;
        } else if (other_option) {
          error_text = CliTexts::TOOL_WITH_OTHER_OPTIONS;
          fatal = true;
        } else if (optarg == nullptr) {
          error_text = CliTexts::NO_TOOL_CHOSEN;
          fatal = true;
        } else {
          options_.Set(OPTION_TOOL);
          if (options_.Has(OPTION_BACKGROUND)) {
            error_text = CliTexts::TOOL_IN_BACKGROUND;
            fatal = true;
          } else if (options_.Has(OPTION_OUTPUT_FILE)) {
            error_text = CliTexts::TOOL_WITH_OUTPUT_FILE;
            fatal = true;
          } else {
            tool_hint_ = optarg;
            // The remaining arguments belong to the tool.
            stop = true;
          }
        }
        break;
      case 'U': {
        run_all_quick_ = run_all_extended_ = run_all_unattended_ = false;
        if (optarg != nullptr) {
          std::vector<std::string> words;
          if (string_handler_ != nullptr) words = string_handler_->Split(optarg, CliTexts::COMMA);
          bool accepted = !words.empty();
          for (const std::string& word : words) {
            if (!RunAllWord(word)) {
              accepted = false;
              break;
            }
          }
          if (run_all_unattended_ && !run_all_extended_) run_all_quick_ = true;
          if (!accepted) {
            error_text = CliTexts::UNRECOGNIZED_OPTION_FOUND;
            status_ = STATUS_UNRECOGNIZED_OPTION;
            return PARSE_FATAL;
          }
        }
        options_.Set(OPTION_RUN_ALL);
        if (modules_->empty()) {
          UpdateStatus(STATUS_MODULE_NOT_AVAILABLE);
          error_text = CliTexts::NO_MODULE_LOADED;
          fatal = true;
          break;
        }
        for (ModuleInterfaceView* module : *modules_) {
          if (module == nullptr) continue;
          const std::string name = Lower(module->name());
          ModuleSelection* selection = FindSelection(run_all_modules_, name);
          if (selection != nullptr) {
            error_text = CliTexts::DUPLICATED_MODULES_ENTRY;
            duplicate_modules_.Append(name);
          } else {
            selection = new ModuleSelection();
            run_all_modules_.emplace_back(name, selection);
          }
          selection->module = FindModule(name);
        }
        break;
      }
      case '?':
        error_text = CliTexts::UNRECOGNIZED_OPTION_FOUND;
        status_ = STATUS_UNRECOGNIZED_OPTION;
        return PARSE_FATAL;
      default: {
        other_option = true;
        ModuleSelection* selection =
            module_name_.empty() ? nullptr : FindSelection(chosen_modules_, module_name_);
        if (selection == nullptr) {
          error_text = CliTexts::DIAGNOSTIC_SET_FOR_NO_MODULE;
          fatal = true;
          break;
        }
        options_.Set(OPTION_PERFORM);
        if (selection->module == nullptr) break;  // reported later as a missing module
        DiagnosticView* diagnostic =
            FindDiagnostic(selection, std::string(1, static_cast<char>(c)));
        if (diagnostic == nullptr) {
          UpdateStatus(STATUS_INVALID_DIAGNOSTIC);
          error_text = CliTexts::INVALID_DIAGNOSTIC_OPTION;
          fatal = true;
          break;
        }
        auto* chosen = new DiagnosticSelection();
        chosen->name = diagnostic->name();
        chosen->diagnostic = diagnostic;
        if (optarg != nullptr) chosen->tests_text = optarg;
        selection->diagnostics.push_back(chosen);
        break;
      }
    }
    if (fatal) return PARSE_FATAL;
  }

  if (options_.Has(OPTION_TOOL)) {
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
    if (selection->tools != nullptr) {
      for (mordu_service::ToolView* tool : *selection->tools)
        if (tool != nullptr) error_text += tool->hint();
    }
    UpdateStatus(STATUS_TOOL_NOT_AVAILABLE);
    return PARSE_FATAL;
  }

  // Final validation.
  if (ScanDeviceArguments(argc, argv, true, error_text) != 0) return PARSE_FATAL;
  if (!options_.Has(OPTION_INFORMATION) && !chosen_modules_.empty()) options_.Set(OPTION_PERFORM);
  const uint32_t only_output = CliOptionBits::Bit(OPTION_OUTPUT_FILE) |
                               CliOptionBits::Bit(OPTION_GENERAL) |
                               CliOptionBits::Bit(OPTION_CHILD);
  if (options_.Has(OPTION_OUTPUT_FILE) && (options_.bits() & ~only_output) == 0) {
    // "-o" alone writes the help into the file.
    options_.Set(OPTION_HELP);
    options_.Set(OPTION_INFORMATION);
  }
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
  if ((options_.Has(OPTION_LIST_DEVICES) || options_.Has(OPTION_LIST_TOOLS) ||
       options_.Has(OPTION_LIST_DIAGNOSTICS)) &&
      chosen_modules_.empty()) {
    error_text = CliTexts::NO_MODULE_CHOSEN_FOR_MANDATORY_NEED;
    return PARSE_FATAL;
  }
  if (options_.Has(OPTION_RUN_ALL) && options_.Has(OPTION_PERFORM)) {
    error_text = CliTexts::TEST_WITH_INVALID_PARAMETERS_FORMAT;
    return PARSE_FATAL;
  }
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
