/*
 * Works out the system root and the program folder for the whole process. An override from the
 * ForTesting functions wins; otherwise the folder comes from the running executable's path and the
 * root from the settings file in that folder. Both live in one shared state, whose mutex is held
 * by every function that reads or changes it.
 */
#include "vantor/Settings.h"

#include <climits>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "SettingsStore.h"

namespace vantor {
namespace {

const char kSettingsFileName[] = "vantor.ini";
const char kSystemRootKey[] = "system_root";

struct SettingsState {
  std::mutex mutex;
  // A flag rather than a test for an empty root, because an empty override counts too: it keeps
  // the settings file from being consulted.
  bool root_overridden = false;
  std::string root;
  bool folder_overridden = false;
  std::string folder;
  // The settings file is read once per program folder.
  bool file_read = false;
  // The folder that file_root was read for; a different program folder makes the cached root
  // stale.
  std::string file_folder;
  std::string file_root;
};

// Never destroyed: threads of the library may still ask while the process exits.
SettingsState& State() {
  static SettingsState* state = new SettingsState;
  return *state;
}

std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// "/" alone, or a trailing "/", would double the separator when folder constants are appended.
std::string WithoutTrailingSlash(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // /opt/app/tool gives /opt/app, while a program directly under / gives an empty string.
  return path.substr(0, slash);
}

std::string ReadRootFromFile(const std::string& folder) {
  std::ifstream file(folder + "/" + kSettingsFileName);
  if (!file) return std::string();
  std::string line;
  std::string root;
  while (std::getline(file, line)) {
    std::string text = TrimBlanks(line);
    if (text.empty() || text[0] == '#' || text[0] == ';') continue;
    // Only the first equal sign splits the line, so a value may contain more of them.
    size_t equal = text.find('=');
    if (equal == std::string::npos) continue;
    if (TrimBlanks(text.substr(0, equal)) != kSystemRootKey) continue;
    // Reading goes on after a match, so the last system_root line wins, even one with an empty
    // value.
    root = TrimBlanks(text.substr(equal + 1));
  }
  // A relative root is taken relative to the program folder, not to the current directory.
  if (!root.empty() && root[0] != '/') root = folder + "/" + root;
  return WithoutTrailingSlash(root);
}

// Called with the state's mutex held; it must not lock again, as std::mutex is not recursive.
std::string FolderLocked(SettingsState& state) {
  if (state.folder_overridden) return state.folder;
  return ExecutableFolder();
}

}  // namespace

void SetSystemRootForTesting(const std::string& root) {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.root_overridden = true;
  state.root = WithoutTrailingSlash(root);
}

void SetApplicationDirectoryForTesting(const std::string& folder) {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // An empty folder removes the override, unlike an empty root in SetSystemRootForTesting.
  state.folder_overridden = !folder.empty();
  state.folder = folder.size() > 1 ? WithoutTrailingSlash(folder) : folder;
}

namespace internal {

std::string SystemRoot() {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.root_overridden) return state.root;
  std::string folder = FolderLocked(state);
  // A missing file is remembered as an empty root, so one created later goes unnoticed while the
  // folder stays the same.
  if (!state.file_read || state.file_folder != folder) {
    state.file_read = true;
    state.file_folder = folder;
    state.file_root = ReadRootFromFile(folder);
  }
  return state.file_root;
}

std::string ApplicationDirectory() {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return FolderLocked(state);
}

}  // namespace internal
}  // namespace vantor
