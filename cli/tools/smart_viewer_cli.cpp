// Console front end of the storage module's SMART_VIEWER tool: runs the tool through the
// diagnostic service, reports how it ended and shows what it read, one table per drive.
// Arguments after the tool option are shown as the tool's own options.
#include <cstring>
#include <string>

#include "CliTexts.h"
#include "MorduStdio.h"
#include "ToolCli.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/MorduService.h"
#include "mordu_service/ToolResult.h"
#include "mordu_service/ToolView.h"

namespace {

// Column widths of the attribute table. The name column is as wide as the label column of
// the program's rows, and a long name is cut as a row's label is.
constexpr size_t kIdWidth = 6;
constexpr size_t kNameWidth = 26;
constexpr size_t kValueWidth = 8;
constexpr size_t kWorstWidth = 8;
constexpr size_t kThresholdWidth = 12;

constexpr const char* kHeadings[] = {"ID", "Name", "Value", "Worst", "Threshold", "Raw"};

// `text` followed by blanks up to `width`, and at least one blank.
std::string Cell(const std::string& text, size_t width) {
  return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

class SmartViewerCli : public ToolCli {
 public:
  SmartViewerCli(mordu_service::ModuleInterfaceView* module, mordu_service::ToolView* tool)
      : module_(module), tool_(tool) {}

  int Run(int argc, char** argv) override {
    output_.PrintText(
        std::string("SMART viewer (") +
            (properties["BOOTABLE"] == "TRUE" ? "bootable system" : "installed system") + ")",
        true);
    // Everything after the tool's option belongs to the tool.
    bool tool_arguments = false;
    for (int i = 1; i < argc; ++i) {
      if (tool_arguments)
        output_.PrintText(std::string("  option: ") + MorduStdio::VisibleText(argv[i]), true);
      if (std::strncmp(argv[i], "-T", 2) == 0 || std::strncmp(argv[i], "--tool", 6) == 0)
        tool_arguments = true;
    }
    mordu_service::MorduService* service = GetMorduServiceInstance();
    if (service == nullptr) {
      output_.PrintText("The diagnostic service is not available", true);
      return 1;
    }
    output_.PrintText("Reading the SMART attributes of every disk...", true);
    // The service writes the readings only when asked for them with the tag.
    mordu_service::ToolResult readings;
    const int result = service->ExecuteTool(
        reinterpret_cast<uint64_t>(module_), reinterpret_cast<uint64_t>(tool_),
        {mordu_service::TOOL_RESULT_TAG, reinterpret_cast<uint64_t>(&readings)});
    output_.PrintText(result == 0 ? "Done" : result == 2 ? "Aborted" : "Not available", true);
    if (result == 0) {
      for (const mordu_service::ToolDriveReading& drive : readings.drives) PrintDrive(drive);
    }
    return result;
  }

  int Abort() override {
    if (mordu_service::MorduService* service = GetMorduServiceInstance())
      return service->AbortTool(0);
    return 0;
  }

 private:
  // Names are keys of the module's context; the console shows them converted, as it shows
  // every key. Everything the module reports is made visible before it is laid out.
  void PrintDrive(const mordu_service::ToolDriveReading& drive) {
    output_.NewLine();
    output_.PrintText(CliTexts::TOOL_ITEM, false);
    output_.PrintTitle(MorduStdio::VisibleText(drive.name), true);
    output_.PrintText(
        Line(kHeadings[0], kHeadings[1], kHeadings[2], kHeadings[3], kHeadings[4], kHeadings[5]),
        true);
    for (const mordu_service::ToolAttribute& attribute : drive.attributes) {
      const std::string name = output_.KeyToText(
          MorduStdio::RowLabel(MorduStdio::VisibleText(attribute.name)), true, true, true);
      output_.PrintText(Line(std::to_string(attribute.id), name, std::to_string(attribute.value),
                             std::to_string(attribute.worst), std::to_string(attribute.threshold),
                             MorduStdio::VisibleText(attribute.raw)),
                        true);
    }
    output_.PrintSeparator();
  }

  static std::string Line(const std::string& id, const std::string& name, const std::string& value,
                          const std::string& worst, const std::string& threshold,
                          const std::string& raw) {
    std::string line = Cell(id, kIdWidth) + Cell(name, kNameWidth) + Cell(value, kValueWidth) +
                       Cell(worst, kWorstWidth) + Cell(threshold, kThresholdWidth) + raw;
    // An empty raw value leaves no blanks at the end of the line.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }

  mordu_service::ModuleInterfaceView* module_;
  mordu_service::ToolView* tool_;
  // The console back-end of the program's output interface: the same layout and key
  // conversion as the program's own listings.
  MorduStdio output_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ToolCli* GetToolCli(
    mordu_service::ModuleInterfaceView* module, mordu_service::ToolView* tool) {
  return new SmartViewerCli(module, tool);
}

extern "C" __attribute__((visibility("default"))) void ReleaseToolCli(ToolCli* tool) {
  delete tool;
}
