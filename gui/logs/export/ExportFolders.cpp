#include "ExportFolders.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/FileBeside.h"

namespace export_files {

const char kMadeUpMark[] = ".kavri-index";

namespace {

std::atomic<bool> g_exchange{true};

// How deep a retired folder is followed: an export's own go one level down; what someone put
// deeper moves with the folder that holds it.
constexpr int kRetireDepth = 4;

bool Trusted(const struct stat& info, uid_t chosen_owner) {
  return info.st_uid == geteuid() || info.st_uid == 0 || info.st_uid == chosen_owner;
}

// The names in the open folder `folder`, "." and ".." left out.
std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  return names;
}

bool StatAt(int folder, const char* name, struct stat* info) {
  return folder >= 0 && fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Exists(int folder, const char* name) {
  struct stat info;
  return StatAt(folder, name, &info);
}

bool RetireInto(int parent, const char* name, int into, uid_t chosen_owner, int depth) {
  Descriptor folder;
  if (!OpenEarlierFolder(parent, name, chosen_owner, folder)) return false;
  if (folder.get() < 0) return true;
  const std::vector<std::string> entries = NamesIn(folder.get());
  // What `into` lacks first: until it is moved, it is out of its owner's sight.
  for (const std::string& entry : entries) {
    struct stat theirs;
    if (into >= 0 && !StatAt(into, entry.c_str(), &theirs) && errno == ENOENT) {
      MoveToFreeName(folder.get(), entry.c_str(), into, entry.c_str());
    }
  }
  for (const std::string& entry : entries) {
    struct stat mine, theirs;
    if (!StatAt(folder.get(), entry.c_str(), &mine) || !StatAt(into, entry.c_str(), &theirs)) {
      continue;
    }
    if (S_ISDIR(mine.st_mode)) {
      Descriptor inner;
      if (S_ISDIR(theirs.st_mode) && depth < kRetireDepth &&
          OpenEarlierFolder(into, entry.c_str(), chosen_owner, inner) && inner.get() >= 0) {
        RetireInto(folder.get(), entry.c_str(), inner.get(), chosen_owner, depth + 1);
      }
      continue;
    }
    unlinkat(folder.get(), entry.c_str(), 0);
  }
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

std::string MadeUpFolderName(const std::string& companion) { return HiddenNameOf(companion, 'm'); }

std::string RetiredFolderName(const std::string& companion) { return HiddenNameOf(companion, 'r'); }

bool OpenEarlierFolder(int parent, const char* name, uid_t chosen_owner, Descriptor& folder) {
  folder.Reset(-1);
  struct stat info;
  if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  folder.Reset(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() >= 0 && fstat(folder.get(), &info) == 0 && Trusted(info, chosen_owner)) {
    return true;
  }
  folder.Reset(-1);
  return false;
}

void CarryOver(int from, int into, const char* inner) {
  for (const std::string& entry : NamesIn(from)) {
    struct stat mine;
    if (!StatAt(from, entry.c_str(), &mine)) continue;
    if (S_ISDIR(mine.st_mode)) {
      if (entry != inner) continue;
      Descriptor from_inner, into_inner;
      if (OpenEarlierFolder(from, inner, geteuid(), from_inner) && from_inner.get() >= 0 &&
          OpenEarlierFolder(into, inner, geteuid(), into_inner) && into_inner.get() >= 0) {
        CarryOver(from_inner.get(), into_inner.get(), "");
      }
      continue;
    }
    // A link is linked as a link, never followed.
    if (!Exists(into, entry.c_str())) linkat(from, entry.c_str(), into, entry.c_str(), 0);
  }
}

bool RetireFolder(int parent, const char* name, int into, uid_t chosen_owner) {
  return RetireInto(parent, name, into, chosen_owner, 0);
}

bool RemoveMadeUpFolder(int parent, const char* name, const char* inner, uid_t chosen_owner) {
  Descriptor folder;
  if (!OpenEarlierFolder(parent, name, chosen_owner, folder)) return false;
  if (folder.get() < 0) return true;
  for (const std::string& entry : NamesIn(folder.get())) {
    struct stat info;
    if (!StatAt(folder.get(), entry.c_str(), &info)) continue;
    if (!S_ISDIR(info.st_mode)) {
      unlinkat(folder.get(), entry.c_str(), 0);
    } else if (entry == inner) {
      RemoveMadeUpFolder(folder.get(), inner, "", chosen_owner);
    }
  }
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void TidyLeftovers(int chosen, const std::string& companion, const std::string& page,
                   const char* inner, uid_t chosen_owner) {
  const std::string made_up = MadeUpFolderName(companion);
  const std::string retired = RetiredFolderName(companion);
  Descriptor in_place;
  if (!OpenEarlierFolder(chosen, companion.c_str(), chosen_owner, in_place)) return;
  struct stat info;
  if (in_place.get() >= 0 && StatAt(in_place.get(), kMadeUpMark, &info) && S_ISREG(info.st_mode) &&
      MayReplace(chosen, page.c_str())) {
    renameat(in_place.get(), kMadeUpMark, chosen, page.c_str());
  }
  if (in_place.get() < 0 && StatAt(chosen, retired.c_str(), &info) && S_ISDIR(info.st_mode) &&
      Trusted(info, chosen_owner) &&
      MoveToFreeName(chosen, retired.c_str(), chosen, companion.c_str())) {
    OpenEarlierFolder(chosen, companion.c_str(), chosen_owner, in_place);
  }
  Descriptor left;
  if (OpenEarlierFolder(chosen, made_up.c_str(), chosen_owner, left) && left.get() >= 0) {
    if (Exists(left.get(), kMadeUpMark)) {
      RemoveMadeUpFolder(chosen, made_up.c_str(), inner, chosen_owner);
    } else if (in_place.get() >= 0) {
      RetireFolder(chosen, made_up.c_str(), in_place.get(), chosen_owner);
    }
  }
  if (in_place.get() >= 0) RetireFolder(chosen, retired.c_str(), in_place.get(), chosen_owner);
}

Exchange ExchangeNames(int parent, const char* a, const char* b) {
  if (!g_exchange.load()) return Exchange::UNSUPPORTED;
  if (renameat2(parent, a, parent, b, RENAME_EXCHANGE) == 0) return Exchange::DONE;
  return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? Exchange::UNSUPPORTED
                                                                : Exchange::FAILED;
}

void SetFolderExchangeForTesting(bool allowed) { g_exchange = allowed; }

namespace {
std::function<void()>& MadeUpHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetFolderMadeUpHookForTesting(std::function<void()> hook) { MadeUpHook() = std::move(hook); }

void FolderMadeUp() {
  if (MadeUpHook()) MadeUpHook()();
}

}  // namespace export_files
