// The modules screen's side of the tools' GUI plug-ins: finding, loading and releasing
// them.
#include <QStringList>
#include <string>
#include <vector>

#include "GuiToolPlugin.h"
#include "ModulesScreen.h"
#include "core/KavriContext.h"
#include "shell/KavriController.h"
#include "vantor/FileSystem.h"
#include "vantor/Module.h"

using mordu_service::ModuleInterfaceView;
using mordu_service::ToolView;

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ModulesScreen::LoadGuiTools(ModuleInterfaceView* module) {
  KavriContext* context = controller_->execution_context();
  // Only this module's tools may be offered.
  context->tool_screens_.clear();
  if (module == nullptr) return;
  const std::vector<ToolView*> tools = *module->tools();
  if (tools.empty()) return;
  std::vector<std::string> entries;
  bool listed = false;
  for (ToolView* tool : tools) {
    if (tool == nullptr) continue;
    // A screen made on an earlier visit is still held: offer it again as it is.
    KavriScreen* held = plugin_screens_.value(tool, nullptr);
    if (held != nullptr) {
      context->tool_screens_[tool] = held;
      continue;
    }
    if (!listed) {
      get_filesystem()->ListFiles(get_filesystem()->GetApplicationDirectory() + "/*" +
                                      GuiToolPlugin::FILE_SUFFIX + GuiToolPlugin::LIBRARY_EXTENSION,
                                  &entries);
      listed = true;
    }
    const std::string wanted = QString::fromStdString(tool->name()).toLower().toStdString() +
                               GuiToolPlugin::FILE_SUFFIX + GuiToolPlugin::LIBRARY_EXTENSION;
    for (const std::string& entry : entries) {
      // Case-sensitive substring test of the file name: "xalpha_gui.so" serves ALPHA too.
      if (FileName(entry).find(wanted) == std::string::npos) continue;
      // The first library that gives a screen serves the tool, so every screen has exactly
      // one library to be released through.
      if (LoadGuiTool(tool, entry)) break;
    }
  }
}

bool ModulesScreen::LoadGuiTool(ToolView* tool, const std::string& entry) {
  Module* loader = get_module();
  void* handle = loader->Load(entry.c_str(), 1);
  if (handle == nullptr) return false;
  GetScreenFunction get = reinterpret_cast<GetScreenFunction>(
      loader->GetSymbol(handle, GuiToolPlugin::GET_SCREEN_SYMBOL));
  KavriScreen* screen = nullptr;
  if (get != nullptr && LoadModuleTranslation(QString::fromStdString(tool->name()) +
                                              QLatin1String(GuiToolPlugin::TRANSLATION_SUFFIX))) {
    screen = get(controller_);
  }
  if (screen == nullptr) {
    // Nothing of it is held, so nothing would ever free it later.
    loader->Free(handle);
    return false;
  }
  controller_->execution_context()->tool_screens_[tool] = screen;
  plugin_screens_[tool] = screen;
  plugin_libraries_[handle] = tool;
  return true;
}

void ModulesScreen::ReleaseGuiTools() {
  Module* loader = get_module();
  while (!plugin_libraries_.isEmpty()) {
    void* handle = plugin_libraries_.firstKey();
    ToolView* tool = plugin_libraries_.take(handle);
    KavriScreen* screen = plugin_screens_.take(tool);
    if (screen != nullptr) {
      controller_->RemoveFlowScreen(screen);
      ReleaseToolScreenFunction release = reinterpret_cast<ReleaseToolScreenFunction>(
          loader->GetSymbol(handle, GuiToolPlugin::RELEASE_SCREEN_SYMBOL));
      // Without the release function the screen is the plug-in's to leak; the library is
      // freed all the same.
      if (release != nullptr) release(screen);
    }
    loader->Free(handle);
  }
  plugin_screens_.clear();
}
