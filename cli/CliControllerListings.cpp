// Help and information listings.
#include "CliController.h"
#include "CliTexts.h"
#include "MorduStdio.h"
#include "ScanRecord.h"
#include "ThreadManager.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "vantor/FileSystem.h"
#include "vantor/Module.h"
#include "vantor/NumberHandler.h"
#include "vantor/StringHandler.h"
#include "vantor/Timer.h"

using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestView;
using mordu_service::ToolView;

namespace {

// The console plug-in library whose presence decides whether tools are listed.
constexpr char kToolLibrary[] = "lumerant_cli.so";
constexpr int kScanProgressMilliseconds = 500;

// Joins the four numbers with CliTexts::DOT between them, so 2, 0, 13 and 7 come out in the order
// major, minor, patch, revision. Without a number handler the digits come from std::to_string, so
// a version can be shown even when that helper is null. Widening to int64_t keeps the whole
// uint32_t range positive.
std::string VersionText(NumberHandler* numbers, const mordu_service::ProductVersion& version) {
  auto text = [numbers](uint32_t value) {
    return numbers != nullptr ? numbers->ToString(static_cast<int64_t>(value))
                              : std::to_string(value);
  };
  return text(version.major()) + CliTexts::DOT + text(version.minor()) + CliTexts::DOT +
         text(version.patch()) + CliTexts::DOT + text(version.revision());
}

}  // namespace

// Prints what the option parse collected. The general listings come first and are steered by
// options_; the listings of each module chosen with "-M" follow, steered by the bits that
// ValidateOptions put into its selection. Without OPTION_INFORMATION or an output object nothing
// is printed.
void CliController::ShowInformation() {
  if (!options_.Has(OPTION_INFORMATION) || output_ == nullptr) return;
  // A missing module list and an empty one count as the same case for the warning below.
  const bool no_modules = modules_ == nullptr || modules_->empty();
  if (options_.Has(OPTION_HELP)) ShowHelp();
  if (options_.Has(OPTION_VERSION)) {
    // The warning is for a plain version request only. Once a module was named with "-M", its
    // absence shows as a null selection->module in the loop further down.
    if (chosen_modules_.empty() && no_modules) {
      output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
      output_->PrintKey(CliTexts::NO_MODULE_LOADED, true);
      output_->NewLine();
    }
    ShowProgramVersion();
    // With "-M" this is skipped, because the loop over chosen_modules_ prints the versions through
    // LISTING_VERSION and they would otherwise appear twice.
    if (chosen_modules_.empty() && modules_ != nullptr) {
      for (ModuleInterfaceView* module : *modules_) ShowModuleVersion(module);
    }
  }
  if (options_.Has(OPTION_LIST_MODULES)) ListModules();
  bool any_found = false;
  for (auto& entry : chosen_modules_) {
    ModuleSelection* selection = entry.second;
    // A name that matched no loaded module still has its entry, with a null module. Such entries
    // leave any_found unchanged, which the fallback at the end relies on.
    if (selection->module == nullptr) continue;
    any_found = true;
    // ListTools falls back to this member for its heading, so it has to follow the entry being
    // listed. After the loop it holds the name of the last module found, no longer the last "-M"
    // of the command line.
    module_name_ = entry.first;
    if (selection->listings & LISTING_HELP) ShowModuleHelp(selection->module);
    if (selection->listings & LISTING_VERSION) ShowModuleVersion(selection->module);
    if (selection->listings & LISTING_DEVICES) ListDevices(selection);
    if (selection->listings & LISTING_TOOLS) ListTools(selection);
    if (selection->listings & LISTING_DIAGNOSTICS) ListDiagnostics(selection);
  }
  // When modules were named but none of them is loaded, a version request shows the versions of
  // all loaded modules instead of nothing. One found module is enough to suppress this.
  if (!chosen_modules_.empty() && !any_found && options_.Has(OPTION_VERSION) &&
      modules_ != nullptr) {
    for (ModuleInterfaceView* module : *modules_) ShowModuleVersion(module);
  }
}

// Builds the complete help in one string and prints it with a single call. The order of the
// appended pieces is the layout of the page: general options, module options, performing tests,
// running all, and last the names of the loaded modules.
void CliController::ShowHelp() {
  if (output_ == nullptr) return;
  if (chosen_modules_.empty() && (modules_ == nullptr || modules_->empty())) {
    output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
    output_->PrintKey(CliTexts::NO_AVAILABLE_MODULES, true);
    output_->NewLine();
  }
  const std::string name = CliTexts::PROGRAM_NAME;
  std::string text;
  text += CliTexts::HELP_GENERAL_OPTIONS;
  text += CliTexts::HELP_USAGE + name + CliTexts::HELP_GENERAL_USAGE;
  text += CliTexts::HELP_OPTIONS;
  text += CliTexts::HELP_GENERAL_OPTION_LINES;
  text += CliTexts::HELP_MODULE_OPTIONS;
  text += CliTexts::HELP_USAGE + name + CliTexts::HELP_MODULE_USAGE;
  text += CliTexts::HELP_USAGE_AGAIN + name + CliTexts::HELP_MODULE_LONG_USAGE;
  text += CliTexts::HELP_OPTIONS;
  text += CliTexts::HELP_MODULE_OPTION_LINES;
  text += CliTexts::HELP_PERFORM;
  text += CliTexts::HELP_USAGE + name + CliTexts::HELP_PERFORM_USAGE;
  text += CliTexts::HELP_PERFORM_LINES;
  text += CliTexts::HELP_EXAMPLE;
  text += CliTexts::HELP_PERFORM_EXAMPLE;
  text += CliTexts::HELP_EXAMPLE_COMMAND + name + CliTexts::HELP_PERFORM_EXAMPLE_ARGUMENTS;
  text += CliTexts::HELP_RUN_ALL;
  text += CliTexts::HELP_USAGE + name + CliTexts::HELP_RUN_ALL_USAGE;
  text += CliTexts::HELP_USAGE_AGAIN + name + CliTexts::HELP_RUN_ALL_LONG_USAGE;
  text += CliTexts::HELP_RUN_ALL_LINES;
  text += CliTexts::HELP_EXAMPLE;
  text += CliTexts::HELP_RUN_ALL_EXAMPLE;
  text += CliTexts::HELP_EXAMPLE_COMMAND + name + CliTexts::HELP_RUN_ALL_EXAMPLE_ARGUMENTS;
  text += CliTexts::HELP_AVAILABLE_MODULES;
  if (modules_ != nullptr) {
    // Tells whether a name was already written, so the separator goes only between names. Null
    // entries are skipped before it is looked at; a null first entry therefore leaves no leading
    // comma.
    bool first = true;
    for (ModuleInterfaceView* module : *modules_) {
      if (module == nullptr) continue;
      if (!first) text += std::string(CliTexts::COMMA) + CliTexts::BLANK;
      // Lower case because ParseModuleOption lowers the "-M" argument before the lookup; the help
      // shows names in the form that is matched.
      text += MorduStdio::VisibleText(Lower(module->name()));
      first = false;
    }
  }
  output_->PrintText(text, true);
  output_->NewLine();
}

void CliController::ListModules() {
  if (output_ == nullptr) return;
  if (modules_ == nullptr || modules_->empty()) {
    // An empty list ends here, before the title and the closing usage hint, so the warning stands
    // alone.
    output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
    output_->PrintKey(CliTexts::NO_MODULE_LOADED, true);
    return;
  }
  output_->PrintText(
      std::string(CliTexts::GREATER) + CliTexts::BLANK + CliTexts::AVAILABLE_MODULES_TITLE, true);
  for (ModuleInterfaceView* module : *modules_) {
    if (module == nullptr) continue;
    const std::string name = Lower(module->name());
    output_->PrintText(std::string(CliTexts::TWO_BLANKS) + CliTexts::DASH + CliTexts::BLANK +
                           MorduStdio::VisibleText(name),
                       true);
    // In protocol mode each module gives two outputs, the text line and a row. The row carries the
    // lowered name itself, while the text line carries the result of VisibleText.
    if (options_.Has(OPTION_PROTOCOL)) output_->PrintRow(CliTexts::MODULE_NAME, name, true);
  }
  const std::string program = CliTexts::PROGRAM_NAME;
  output_->PrintText(CliTexts::SEE_MODULE_HELP + program + CliTexts::MODULE_HELP_USAGE +
                         CliTexts::MODULE_HELP_EXAMPLE + program +
                         CliTexts::MODULE_HELP_EXAMPLE_ARGUMENTS,
                     true);
}

// A null version_ prints nothing at all, not even the title.
void CliController::ShowProgramVersion() {
  if (output_ == nullptr || version_ == nullptr) return;
  output_->PrintTitle(std::string(CliTexts::TWO_BLANKS) + CliTexts::CLI + CliTexts::BLANK +
                          CliTexts::DASH + CliTexts::BLANK + CliTexts::VERSION + CliTexts::BLANK +
                          VersionText(number_handler_, *version_),
                      true);
}

// Serves both the general version listing and the one for a chosen module, and accepts null
// entries so that its callers can pass list elements unchecked. A module without version data
// gives no line.
void CliController::ShowModuleVersion(ModuleInterfaceView* module) {
  if (output_ == nullptr || module == nullptr || module->version() == nullptr) return;
  const std::string text = CliTexts::TWO_BLANKS + MorduStdio::VisibleText(module->name()) +
                           CliTexts::BLANK + CliTexts::DASH + CliTexts::BLANK + CliTexts::VERSION +
                           CliTexts::BLANK + VersionText(number_handler_, *module->version());
  // Lowers the finished line, so the version label changes along with the module name.
  output_->PrintText(Lower(text), true);
}

void CliController::ShowModuleHelp(ModuleInterfaceView* module) {
  if (output_ == nullptr || module == nullptr) return;
  output_->PrintText(std::string(CliTexts::GREATER) + CliTexts::BLANK, false);
  output_->PrintText(module->help(), true);
  output_->NewLine();
}

// Joins number, kind and sequence with CliTexts::DOT: number 12, kind 3 and sequence 1 give 12, 3,
// 1 in that order. ListDiagnostics and PrintDevice both take the identifier from here, so a test
// carries the same one in either listing; a change of format changes both.
std::string CliController::TestIdentifier(TestView* test) {
  const mordu_service::RunAttributes a = test->attributes();
  auto text = [this](uint64_t value) {
    return number_handler_ != nullptr ? number_handler_->ToString(value) : std::to_string(value);
  };
  return text(a.number) + CliTexts::DOT + text(a.kind) + CliTexts::DOT + text(a.sequence);
}

// Gathers the readable listing in a string and prints it at the end. A module whose diagnostics
// list is null still gets its heading, followed by an empty text.
void CliController::ListDiagnostics(ModuleSelection* selection) {
  if (output_ == nullptr || selection == nullptr || selection->module == nullptr) return;
  ModuleInterfaceView* module = selection->module;
  std::vector<DiagnosticView*>* diagnostics = module->diagnostics();
  output_->PrintKey(std::string(CliTexts::DIAGNOSTICS) + CliTexts::BLANK + CliTexts::DASH +
                        CliTexts::BLANK + MorduStdio::VisibleText(module->name()) +
                        CliTexts::BLANK + CliTexts::MODULE,
                    true);
  std::string text;
  if (diagnostics != nullptr) {
    for (DiagnosticView* diagnostic : *diagnostics) {
      if (diagnostic == nullptr) continue;
      // Added before the tests are looked at, so a diagnostic with a null test list still appears,
      // with nothing below it.
      text += CliTexts::LIST_ITEM +
              output_->KeyToText(MorduStdio::VisibleText(diagnostic->name()), true, true, true) +
              CliTexts::BLANK + output_->KeyToText(CliTexts::TESTS, false, false, true) +
              CliTexts::COLON + CliTexts::NEWLINE;
      std::vector<TestView*>* tests = diagnostic->tests();
      if (tests == nullptr) continue;
      for (TestView* test : *tests) {
        if (test == nullptr) continue;
        // Rows go out at once while the text is still being gathered, so in protocol mode all rows
        // come before the whole readable listing and are not mixed into it.
        if (options_.Has(OPTION_PROTOCOL))
          output_->PrintRow(test->name(), TestIdentifier(test), true);
        text += CliTexts::TAB +
                output_->KeyToText(MorduStdio::VisibleText(test->name()), true, true, true) +
                CliTexts::NEWLINE;
      }
    }
  }
  output_->PrintText(text, true);
}

void CliController::ListTools(ModuleSelection* selection) {
  if (output_ == nullptr || selection == nullptr) return;
  // The plug-in library is looked for in the program folder only, never on the system's
  // library path; it is never unloaded.
  static void* library = nullptr;
  // The handle is static and shared by all calls: after one successful load, later modules reuse
  // it. While it is still null, each call tries the load again.
  if (library == nullptr) {
    Module* loader = get_module();
    FileSystem* fs = get_filesystem();
    // If either helper is missing, the library stays null and the call ends in the same message as
    // a failed load.
    if (loader != nullptr && fs != nullptr) {
      const std::string path = fs->GetApplicationDirectory() + "/" + kToolLibrary;
      library = loader->Load(path.c_str(), 1);
    }
  }
  // Returns before the tools are fetched, so selection->tools keeps the value it had before the
  // call.
  if (library == nullptr) {
    output_->Print(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false, true, true, true);
    output_->Print(CliTexts::NO_TOOLS_FOUND_IN_THIS_MODULE, true, true, false, true);
    return;
  }
  // Comes before the option check on purpose of order: a call without OPTION_LIST_TOOLS prints
  // nothing more but still leaves the tools in the selection.
  if (selection->module != nullptr) selection->tools = selection->module->tools();
  if (!options_.Has(OPTION_LIST_TOOLS)) return;
  // A selection without a module takes the name from module_name_, which ShowInformation sets
  // before calling.
  const std::string module_name = MorduStdio::VisibleText(
      selection->module != nullptr ? selection->module->name() : module_name_);
  output_->PrintKey(module_name + CliTexts::TOOLS_SUFFIX + CliTexts::COLON, true);
  if (selection->tools == nullptr || selection->tools->empty()) {
    output_->PrintText(
        output_->KeyToText(CliTexts::NO_TOOLS_FOUND_IN_THIS_MODULE, false, true, true), true);
  } else {
    for (ToolView* tool : *selection->tools) {
      if (tool == nullptr) continue;
      output_->NewLine();
      output_->PrintText(CliTexts::TOOL_ITEM, false);
      output_->PrintTitle(MorduStdio::VisibleText(tool->name()), true);
      output_->PrintText(
          CliTexts::TAB + output_->KeyToText(CliTexts::DESCRIPTION, true, true, true) +
              CliTexts::TAB +
              output_->KeyToText(MorduStdio::VisibleText(tool->description()), false, true, true),
          true);
      output_->PrintText(CliTexts::TAB + output_->KeyToText(CliTexts::HINT, true, true, true) +
                             CliTexts::TAB + CliTexts::TAB + MorduStdio::VisibleText(tool->hint()),
                         true);
      // Composes a command line the user can type. The hint is used here because it is the text
      // that "-T" takes: ParseToolOption stores it and ResolveTool looks the tool up by it.
      output_->PrintText(std::string(CliTexts::MORE_INFO) + CliTexts::PROGRAM_NAME +
                             CliTexts::MODULE_OPTION +
                             output_->KeyToText(module_name, false, false, true) +
                             CliTexts::TOOL_OPTION + MorduStdio::VisibleText(tool->hint()),
                         true);
    }
  }
  // Closes the listing in both cases, with tools and without.
  output_->PrintSeparator();
  output_->NewLine();
}

// Runs a scan on the shared ThreadManager and blocks until scan_record_ reports it done. Only then
// are the components taken over into the selection, so callers may read selection->devices right
// after the return.
void CliController::ScanModule(ModuleSelection* selection) {
  if (selection == nullptr || selection->module == nullptr) return;
  ModuleInterfaceView* module = selection->module;
  const std::string name = module->name();
  ThreadManager* manager = ThreadManager::Instance();
  // The scan request carries only the record, not the module, so the module has to be set first.
  manager->SetModule(module);
  manager->RequestScan(scan_record_);
  // Shown once before the first wait, so that a scan ending within the first interval also gets a
  // progress line.
  if (output_ != nullptr) output_->ScanProgress(name, false);
  // Waits on the record instead of spinning; the progress line shows at most twice a
  // second.
  while (!scan_record_->WaitDone(kScanProgressMilliseconds)) {
    if (output_ != nullptr) output_->ScanProgress(name, false);
  }
  // Must stay after the wait; read earlier, the list would be the one from before the scan had
  // finished.
  selection->devices = module->system_components();
  // Passing true marks the end of the progress display; the calls above pass false.
  if (output_ != nullptr) output_->ScanProgress(name, true);
}

// Scans in any case and prints only with OPTION_LIST_DEVICES. A call without that option therefore
// serves to fill selection->devices.
void CliController::ListDevices(ModuleSelection* selection) {
  if (selection == nullptr) return;
  ScanModule(selection);
  if (!options_.Has(OPTION_LIST_DEVICES) || output_ == nullptr) return;
  output_->NewLine();
  output_->PrintSeparator();
  if (selection->devices == nullptr || selection->devices->empty()) {
    output_->PrintText(
        output_->KeyToText(CliTexts::NO_DEVICES_FOUND_FOR_THIS_MODULE, false, true, true), true);
  } else {
    // Keeps separators between devices only: three devices give two inner separators, besides the
    // one printed above the list.
    bool first = true;
    for (SystemComponentView* device : *selection->devices) {
      if (!first) {
        output_->NewLine();
        output_->PrintSeparator();
      }
      PrintDevice(device, selection->module);
      first = false;
    }
  }
  output_->NewLine();
}

// Prints identity and details first, then in protocol mode one row for each test known to the
// module, then the resources if they were asked for. The module is needed only for the test rows
// and may be null.
void CliController::PrintDevice(SystemComponentView* device, ModuleInterfaceView* module) {
  if (device == nullptr || output_ == nullptr) return;
  const bool protocol = options_.Has(OPTION_PROTOCOL);
  // A protocol run that performs tests gets no device rows at all; a protocol listing does.
  if (protocol && options_.Has(OPTION_PERFORM)) return;
  output_->PrintRow(CliTexts::ID, device->id(), true);
  const mordu_service::SystemComponentInformation info = device->information();
  output_->PrintRow(CliTexts::DISPLAY_NAME, info.name, true);
  for (const auto& detail : info.details) output_->PrintRow(detail.first, detail.second, true);

  if (module != nullptr && protocol) {
    // Maps the attributes of a test to its option entry. Both this map and the diagnostics are
    // needed for a row, so if either is null the test rows are left out and the resources still
    // follow.
    mordu_service::OptionMap* names = module->attribute_names();
    std::vector<DiagnosticView*>* diagnostics = module->diagnostics();
    if (names != nullptr && diagnostics != nullptr) {
      for (DiagnosticView* diagnostic : *diagnostics) {
        if (diagnostic == nullptr || diagnostic->tests() == nullptr) continue;
        for (TestView* test : *diagnostic->tests()) {
          if (test == nullptr) continue;
          // The lookup uses the full attributes of the test. A test without an entry gets no row,
          // because the row value includes the entry's name.
          auto found = names->find(test->attributes());
          if (found == names->end() || found->second == nullptr) continue;
          // The value has three parts divided by ROW_SEPARATOR: the identifier, the entry's name,
          // and whether the test applies to this device. Tests that do not apply are listed too
          // and marked as such.
          output_->PrintRow(
              CliTexts::TEST_ROW_PREFIX + test->name(),
              TestIdentifier(test) + CliTexts::ROW_SEPARATOR + found->second->name() +
                  CliTexts::ROW_SEPARATOR +
                  (test->AppliesTo(device) ? CliTexts::APPLIES : CliTexts::DOES_NOT_APPLY),
              true);
        }
      }
    }
  }

  // "-R" sets this bit together with OPTION_LIST_DEVICES, which is how the call gets past the
  // check in ListDevices.
  if (options_.Has(OPTION_LIST_RESOURCES)) {
    const std::vector<mordu_service::SystemComponentResource> resources = device->resources();
    if (!resources.empty()) {
      output_->PrintText(CliTexts::DOT_LINE, true);
      output_->PrintTitle(CliTexts::RESOURCES, true);
      output_->PrintText(CliTexts::DOT_LINE, true);
      bool first = true;
      for (const auto& resource : resources) {
        // The line above the first resource was printed with the title, so only later ones add
        // their own; two resources give one line between them.
        if (!first) output_->PrintText(CliTexts::DOT_LINE, true);
        first = false;
        // Protocol output leaves out the type row and consists of the property rows alone.
        if (!protocol)
          output_->PrintRow(output_->KeyToText(CliTexts::RESOURCE_TYPE, true, true, true),
                            resource.type, true);
        for (const auto& property : resource.properties)
          output_->PrintRow(output_->ResolveText(property.first, true, true),
                            output_->ResolveText(property.second, true, true), true);
      }
    }
  }
}
