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

constexpr char kProgramName[] = "xel_cli";
// The console plug-in library whose presence decides whether tools are listed.
constexpr char kToolLibrary[] = "lumerant_cli.so";
constexpr int kScanProgressMilliseconds = 500;

std::string VersionText(NumberHandler* numbers, const mordu_service::ProductVersion& version) {
  auto text = [numbers](uint32_t value) {
    return numbers != nullptr ? numbers->ToString(static_cast<int64_t>(value))
                              : std::to_string(value);
  };
  return text(version.major()) + CliTexts::DOT + text(version.minor()) + CliTexts::DOT +
         text(version.patch()) + CliTexts::DOT + text(version.revision());
}

}  // namespace

void CliController::ShowInformation() {
  if (!options_.Has(OPTION_INFORMATION) || output_ == nullptr) return;
  const bool no_modules = modules_ == nullptr || modules_->empty();
  if (options_.Has(OPTION_HELP)) ShowHelp();
  if (options_.Has(OPTION_VERSION)) {
    if (chosen_modules_.empty() && no_modules) {
      output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
      output_->PrintKey(CliTexts::NO_MODULE_LOADED, true);
      output_->NewLine();
    }
    ShowProgramVersion();
    if (chosen_modules_.empty() && modules_ != nullptr) {
      for (ModuleInterfaceView* module : *modules_) ShowModuleVersion(module);
    }
  }
  if (options_.Has(OPTION_LIST_MODULES)) ListModules();
  bool any_found = false;
  for (auto& entry : chosen_modules_) {
    ModuleSelection* selection = entry.second;
    if (selection->module == nullptr) continue;
    any_found = true;
    module_name_ = entry.first;
    if (selection->listings & LISTING_HELP) ShowModuleHelp(selection->module);
    if (selection->listings & LISTING_VERSION) ShowModuleVersion(selection->module);
    if (selection->listings & LISTING_DEVICES) ListDevices(selection);
    if (selection->listings & LISTING_TOOLS) ListTools(selection);
    if (selection->listings & LISTING_DIAGNOSTICS) ListDiagnostics(selection);
  }
  if (!chosen_modules_.empty() && !any_found && options_.Has(OPTION_VERSION) &&
      modules_ != nullptr) {
    for (ModuleInterfaceView* module : *modules_) ShowModuleVersion(module);
  }
}

void CliController::ShowHelp() {
  if (output_ == nullptr) return;
  if (chosen_modules_.empty() && (modules_ == nullptr || modules_->empty())) {
    output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
    output_->PrintKey(CliTexts::NO_AVAILABLE_MODULES, true);
    output_->NewLine();
  }
  const std::string name = kProgramName;
  std::string text;
  text += "\n> General options\n";
  text += "  Usage: " + name + " [option]\n";
  text += "  Options:\n";
  text += "    -A, --list-modules              Lists available modules\n";
  text += "    -h, --help                      Shows CLI general help\n";
  text += "    -v, --version                   Lists module(s) version\n";
  text += "    -o, --output                    Redirects CLI output to a file\n";
  text += "    -b, --background                Runs CLI in background mode\n\n";
  text += "> Module specific options\n";
  text += "  Usage: " + name + " -Mmodule_name [option]\n";
  text += "         " + name + " --module=module_name [option]\n";
  text += "  Options:\n";
  text += "    -h, --help                      Shows the help of the selected module\n";
  text += "    -L, --list-diagnostics          Lists diagnostics of the selected module(s)\n";
  text += "    -D, --list-devices              Lists devices of chosen module(s)\n";
  text += "    -R, --list-resources            Lists devices resources of chosen module(s)\n";
  text += "    -S, --list-tools                Lists tools of chosen module(s)\n";
  text += "    -T[hint], --tool=[hint]         Executes a tool of the chosen module\n\n";
  text += "> Perform diagnostics\n";
  text += "  Usage: " + name + " [module] [diagnostic]\"[test(s)]\" [device id(s)]\n";
  text += "    -M[module_name]                 Performs default diagnostic of the module\n";
  text += "    -M[module_name] [diagnostic]    Perform all tests of the diagnostic\n\n";
  text += "  Example:\n";
  text += "   => Perform tests f and r of diagnostic Q on devices 0 and 1 of the storage module\n";
  text += "      " + name + " -Mstorage -Q\"f,r\" 0 1\n\n";
  text += "> Perform Run All\n";
  text += "  Usage: " + name + " -U\"[options]\"\n";
  text += "         " + name + " --run-all=[options]\n";
  text += "    -U                              Perform default diagnostics of all modules\n";
  text += "    -U\"q\", -U\"quick\"                Perform quick diagnostics of all modules\n";
  text += "    -U\"e\", -U\"extended\"             Perform extended diagnostics of all modules\n";
  text += "    -U\"o\", -U\"only-unattended\"      Perform only-unattended diagnostics of all "
          "modules\n\n";
  text += "  Example:\n";
  text += "   => Perform quick, extended and only-unattended tests in all devices of all "
          "modules\n";
  text += "      " + name + " -U\"q,e,o\"\n";
  text += "\n\n> Available module(s): ";
  if (modules_ != nullptr) {
    bool first = true;
    for (ModuleInterfaceView* module : *modules_) {
      if (module == nullptr) continue;
      if (!first) text += std::string(CliTexts::COMMA) + CliTexts::BLANK;
      text += Lower(module->name());
      first = false;
    }
  }
  output_->PrintText(text, true);
  output_->NewLine();
}

void CliController::ListModules() {
  if (output_ == nullptr) return;
  if (modules_ == nullptr || modules_->empty()) {
    output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
    output_->PrintKey(CliTexts::NO_MODULE_LOADED, true);
    return;
  }
  output_->PrintText(std::string(CliTexts::GREATER) + CliTexts::BLANK + "Available Modules", true);
  for (ModuleInterfaceView* module : *modules_) {
    if (module == nullptr) continue;
    const std::string name = Lower(module->name());
    output_->PrintText(std::string("  ") + CliTexts::DASH + CliTexts::BLANK + name, true);
    if (options_.Has(OPTION_PROTOCOL)) output_->PrintRow(CliTexts::MODULE_NAME, name, true);
  }
  const std::string program = kProgramName;
  output_->PrintText(std::string("\n") + "> See help of a module" + "\n" + "  Usage: " + program +
                         " -Mmodule_name -h" + "\n" + "  Examples:" + "\n" +
                         "    => See storage help" + "\n" + "           " + program +
                         " -Mstorage -h" + "\n",
                     true);
}

void CliController::ShowProgramVersion() {
  if (output_ == nullptr || version_ == nullptr) return;
  output_->PrintTitle(std::string("  ") + CliTexts::CLI + CliTexts::BLANK + CliTexts::DASH +
                          CliTexts::BLANK + CliTexts::VERSION + CliTexts::BLANK +
                          VersionText(number_handler_, *version_),
                      true);
}

void CliController::ShowModuleVersion(ModuleInterfaceView* module) {
  if (output_ == nullptr || module == nullptr || module->version() == nullptr) return;
  const std::string text = std::string("  ") + module->name() + CliTexts::BLANK + CliTexts::DASH +
                           CliTexts::BLANK + CliTexts::VERSION + CliTexts::BLANK +
                           VersionText(number_handler_, *module->version());
  output_->PrintText(Lower(text), true);
}

void CliController::ShowModuleHelp(ModuleInterfaceView* module) {
  if (output_ == nullptr || module == nullptr) return;
  output_->PrintText(std::string(CliTexts::GREATER) + CliTexts::BLANK, false);
  output_->PrintText(module->help(), true);
  output_->NewLine();
}

std::string CliController::TestIdentifier(TestView* test) {
  const mordu_service::RunAttributes a = test->attributes();
  auto text = [this](uint64_t value) {
    return number_handler_ != nullptr ? number_handler_->ToString(value) : std::to_string(value);
  };
  return text(a.number) + CliTexts::DOT + text(a.kind) + CliTexts::DOT + text(a.sequence);
}

void CliController::ListDiagnostics(ModuleSelection* selection) {
  if (output_ == nullptr || selection == nullptr || selection->module == nullptr) return;
  ModuleInterfaceView* module = selection->module;
  std::vector<DiagnosticView*>* diagnostics = module->diagnostics();
  output_->PrintKey(std::string(CliTexts::DIAGNOSTICS) + CliTexts::BLANK + CliTexts::DASH +
                        CliTexts::BLANK + module->name() + CliTexts::BLANK + CliTexts::MODULE,
                    true);
  std::string text;
  if (diagnostics != nullptr) {
    for (DiagnosticView* diagnostic : *diagnostics) {
      if (diagnostic == nullptr) continue;
      text += "  - " + output_->KeyToText(diagnostic->name(), true, true, true) + CliTexts::BLANK +
              output_->KeyToText(CliTexts::TESTS, false, false, true) + CliTexts::COLON + "\n";
      std::vector<TestView*>* tests = diagnostic->tests();
      if (tests == nullptr) continue;
      for (TestView* test : *tests) {
        if (test == nullptr) continue;
        if (options_.Has(OPTION_PROTOCOL)) output_->PrintRow(test->name(), TestIdentifier(test), true);
        text += "\t" + output_->KeyToText(test->name(), true, true, true) + "\n";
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
  if (library == nullptr) {
    Module* loader = get_module();
    FileSystem* fs = get_filesystem();
    if (loader != nullptr && fs != nullptr) {
      const std::string path = fs->GetApplicationDirectory() + "/" + kToolLibrary;
      library = loader->Load(path.c_str(), 1);
    }
  }
  if (library == nullptr) {
    output_->Print(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false, true, true, true);
    output_->Print(CliTexts::NO_TOOLS_FOUND_IN_THIS_MODULE, true, true, false, true);
    return;
  }
  if (selection->module != nullptr) selection->tools = selection->module->tools();
  if (!options_.Has(OPTION_LIST_TOOLS)) return;
  const std::string module_name = selection->module != nullptr ? selection->module->name()
                                                               : module_name_;
  output_->PrintKey(module_name + " tools" + CliTexts::COLON, true);
  if (selection->tools == nullptr || selection->tools->empty()) {
    output_->PrintText(output_->KeyToText(CliTexts::NO_TOOLS_FOUND_IN_THIS_MODULE, false, true, true),
                       true);
  } else {
    for (ToolView* tool : *selection->tools) {
      if (tool == nullptr) continue;
      output_->NewLine();
      output_->PrintText(" => ", false);
      output_->PrintTitle(tool->name(), true);
      output_->PrintText("\t" + output_->KeyToText(CliTexts::DESCRIPTION, true, true, true) +
                             "\t" + output_->KeyToText(tool->description(), false, true, true),
                         true);
      output_->PrintText("\t" + output_->KeyToText(CliTexts::HINT, true, true, true) + "\t\t" +
                             tool->hint(),
                         true);
      output_->PrintText(std::string("\tMore info\t") + kProgramName + " -M" +
                             output_->KeyToText(module_name, false, false, true) + " -T" +
                             tool->hint(),
                         true);
    }
  }
  output_->PrintSeparator();
  output_->NewLine();
}

void CliController::ScanModule(ModuleSelection* selection) {
  if (selection == nullptr || selection->module == nullptr) return;
  ModuleInterfaceView* module = selection->module;
  const std::string name = module->name();
  ThreadManager* manager = ThreadManager::Instance();
  manager->SetModule(module);
  manager->RequestScan(scan_record_);
  if (output_ != nullptr) output_->ScanProgress(name, false);
  // Waits on the record instead of spinning; the progress line shows at most twice a
  // second.
  while (!scan_record_->WaitDone(kScanProgressMilliseconds)) {
    if (output_ != nullptr) output_->ScanProgress(name, false);
  }
  selection->devices = module->system_components();
  if (output_ != nullptr) output_->ScanProgress(name, true);
}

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

void CliController::PrintDevice(SystemComponentView* device, ModuleInterfaceView* module) {
  if (device == nullptr || output_ == nullptr) return;
  const bool protocol = options_.Has(OPTION_PROTOCOL);
  if (protocol && options_.Has(OPTION_PERFORM)) return;
  output_->PrintRow(CliTexts::ID, device->id(), true);
  const mordu_service::SystemComponentInformation info = device->information();
  output_->PrintRow(CliTexts::DISPLAY_NAME, info.name, true);
  for (const auto& detail : info.details) output_->PrintRow(detail.first, detail.second, true);

  if (module != nullptr && protocol) {
    mordu_service::OptionMap* names = module->attribute_names();
    std::vector<DiagnosticView*>* diagnostics = module->diagnostics();
    if (names != nullptr && diagnostics != nullptr) {
      for (DiagnosticView* diagnostic : *diagnostics) {
        if (diagnostic == nullptr || diagnostic->tests() == nullptr) continue;
        for (TestView* test : *diagnostic->tests()) {
          if (test == nullptr) continue;
          auto found = names->find(test->attributes());
          if (found == names->end() || found->second == nullptr) continue;
          output_->PrintRow(std::string("TEST_") + test->name(),
                            TestIdentifier(test) + ":::" + found->second->name() + ":::" +
                                (test->AppliesTo(device) ? "1" : "0"),
                            true);
        }
      }
    }
  }

  if (options_.Has(OPTION_LIST_RESOURCES)) {
    const std::vector<mordu_service::SystemComponentResource> resources = device->resources();
    if (!resources.empty()) {
      output_->PrintText(CliTexts::DOT_LINE, true);
      output_->PrintTitle(CliTexts::RESOURCES, true);
      output_->PrintText(CliTexts::DOT_LINE, true);
      bool first = true;
      for (const auto& resource : resources) {
        if (!first) output_->PrintText(CliTexts::DOT_LINE, true);
        first = false;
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
