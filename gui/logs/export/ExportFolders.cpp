#include "ExportFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <linux/fs.h>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/FileBeside.h"

namespace export_files {

const char kMadeUpMark[] = ".kavri-index";

namespace {

std::atomic<bool> g_exchange{true};

// How deep two folders of one name are joined entry by entry; deeper, what the one put back
// holds goes whole beside its namesake. It bounds the descriptors a join holds open at once.
constexpr int kJoinDepth = 64;
// How many numbered names beside an entry are tried before it stays where it is.
constexpr int kBesideNames = 10000;

bool Trusted(const struct stat& info, uid_t chosen_owner) {
  return info.st_uid == geteuid() || info.st_uid == 0 || info.st_uid == chosen_owner;
}

// An entry of a folder as its listing gives it: the name, the inode and the kind (S_IFMT bits;
// 0 where the file system does not tell).
struct Listed {
  std::string name;
  ino_t ino;
  mode_t kind;
};

// The entries of the open folder `folder`, "." and ".." left out; false when they cannot all
// be read.
bool ListEntries(int folder, std::vector<Listed>* entries) {
  entries->clear();
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      const mode_t kind = entry->d_type == DT_UNKNOWN ? 0 : DTTOIF(entry->d_type);
      entries->push_back({entry->d_name, entry->d_ino, kind});
    }
  }
  const bool whole = errno == 0;
  closedir(dir);
  return whole;
}

bool ListNames(int folder, std::vector<std::string>* names) {
  std::vector<Listed> entries;
  const bool whole = ListEntries(folder, &entries);
  names->clear();
  for (Listed& entry : entries) names->push_back(std::move(entry.name));
  return whole;
}

std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  ListNames(folder, &names);
  return names;
}

bool RemoveName(int folder, const char* name, int flags) {
  return !NameChangeRefused(name) && unlinkat(folder, name, flags) == 0;
}

dev_t DeviceOf(int folder) {
  struct stat info;
  return fstat(folder, &info) == 0 ? info.st_dev : static_cast<dev_t>(-1);
}

// Whether the folder open as `inside`, opened through an entry of the open folder `folder`,
// is on the same mount: neither another file system nor a mount of the same one.
bool OnSameMount(int folder, int inside) {
  const unsigned int wanted = STATX_BASIC_STATS | STATX_MNT_ID;
  struct statx outer, inner;
  if (statx(folder, "", AT_EMPTY_PATH, wanted, &outer) != 0 ||
      statx(inside, "", AT_EMPTY_PATH, wanted, &inner) != 0) {
    return false;
  }
  if ((inner.stx_attributes_mask & inner.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return false;
  }
  if ((outer.stx_mask & inner.stx_mask & STATX_MNT_ID) != 0 &&
      outer.stx_mnt_id != inner.stx_mnt_id) {
    return false;
  }
  return outer.stx_dev_major == inner.stx_dev_major && outer.stx_dev_minor == inner.stx_dev_minor;
}

// A folder of `parent` opened without following a link, on the same mount; -1 when it is not.
int OpenFolderInside(int parent, const char* name) {
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0 && !OnSameMount(parent, folder)) {
    close(folder);
    return -1;
  }
  return folder;
}

// The extended attributes of the open file `fd`, names and values; false when they cannot be
// read. A file system without any has none.
using Attributes = std::map<std::string, std::string>;
bool AttributesOf(int fd, Attributes* attributes) {
  attributes->clear();
  std::string list;
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    list.assign(static_cast<size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : flistxattr(fd, &list[0], list.size());
    if (got >= 0) {
      list.resize(static_cast<size_t>(got));
      break;
    }
    // The list grew between the two calls.
    if (errno != ERANGE) return false;
  }
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    std::string value;
    for (;;) {
      const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
      if (size < 0) return false;
      value.assign(static_cast<size_t>(size), '\0');
      const ssize_t got = size == 0 ? 0 : fgetxattr(fd, name.c_str(), &value[0], value.size());
      if (got >= 0) {
        value.resize(static_cast<size_t>(got));
        break;
      }
      if (errno != ERANGE) return false;
    }
    (*attributes)[name] = value;
  }
  return true;
}

// The inode flags that keep entries from being moved out of a folder or a folder from being
// moved; none where the file system has no such flags.
bool KeptInPlace(int folder) {
  int flags = 0;
  return ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// Whether the process may move the folder `name` (of `info`) out of the open folder `parent`
// (of `parent_info`) into another: it rewrites the moved folder's link to its parent, and a
// folder of sticky bit lets only the owners move what it holds.
bool MayMoveFolder(int parent, const struct stat& parent_info, const char* name,
                   const struct stat& info) {
  if (faccessat(parent, name, W_OK, AT_EACCESS) != 0) return false;
  const uid_t self = geteuid();
  if ((parent_info.st_mode & S_ISVTX) != 0 && self != 0 && info.st_uid != self &&
      parent_info.st_uid != self) {
    return false;
  }
  Descriptor folder;
  folder.Reset(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return folder.get() >= 0 && !KeptInPlace(folder.get());
}

bool StatAt(int folder, const char* name, struct stat* info) {
  return folder >= 0 && fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Exists(int folder, const char* name) {
  struct stat info;
  return StatAt(folder, name, &info);
}

// `name` with " (n)" before its extension, or at its end for a folder or a name whose only dot
// leads it: "mine (2)", "deep (2).txt", ".notes (2)". Within the longest name a folder holds,
// the name shortened first, never within a character.
std::string NumberedName(const std::string& name, bool folder, int n) {
  const std::string number = " (" + std::to_string(n) + ")";
  size_t dot = folder ? std::string::npos : name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  std::string stem = name.substr(0, dot);
  std::string extension = name.substr(dot);
  if (stem.size() + number.size() + extension.size() > NAME_MAX) {
    stem = name;
    extension.clear();
    stem.resize(NAME_MAX - number.size());
    // Not within a character of several bytes.
    while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80) {
      stem.pop_back();
    }
    if (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0x80) != 0) stem.pop_back();
  }
  return stem + number + extension;
}

// Moves the entry `name` of `from` into `to` beside the entry at `to_name`, at the first of
// its numbered names that nothing stands at; false when it cannot be moved.
bool MoveBeside(int from, const char* name, int to, const char* to_name, bool folder) {
  for (int n = 2; n < kBesideNames; ++n) {
    const std::string beside = NumberedName(to_name, folder, n);
    if (MoveToFreeName(from, name, to, beside.c_str())) return true;
    // Taken: the next number. Anything else keeps the entry from moving at all.
    if (!Exists(to, beside.c_str())) return false;
  }
  return false;
}

// What the open folder `from` holds, each put back into the open folder `into` at its own
// name (PutBackAt), those that `into` lacks first: until they are moved they are out of their
// owner's sight.
void JoinFolders(int from, int into, uid_t chosen_owner, int depth) {
  std::vector<std::string> entries = NamesIn(from);
  std::stable_partition(entries.begin(), entries.end(), [into](const std::string& entry) {
    struct stat theirs;
    return !StatAt(into, entry.c_str(), &theirs) && errno == ENOENT;
  });
  for (const std::string& entry : entries) {
    PutBackAt(from, entry.c_str(), into, entry.c_str(), chosen_owner, depth);
  }
}

// The open folder `folder`, which stands at `name` in `parent`, put back into the open folder
// `into` at `at` in `to`: what it holds joins `into`, and what of it stays goes whole beside
// `into`.
bool JoinThenRemove(int parent, const char* name, int folder, int into, int to, const char* at,
                    uid_t chosen_owner, int depth) {
  JoinFolders(folder, into, chosen_owner, depth + 1);
  return RemoveName(parent, name, AT_REMOVEDIR) || MoveBeside(parent, name, to, at, true);
}

}  // namespace

bool PutBackAt(int from, const char* name, int to, const char* to_name, uid_t chosen_owner,
               int depth) {
  struct stat moved, there;
  if (!StatAt(from, name, &moved)) return errno == ENOENT;
  if (!StatAt(to, to_name, &there)) {
    if (errno != ENOENT) return false;
    if (MoveToFreeName(from, name, to, to_name)) return true;
    // Something came at the name meanwhile: it is looked at as one that was there.
    if (!StatAt(to, to_name, &there)) return false;
  }
  const bool folder = S_ISDIR(moved.st_mode);
  if (folder && S_ISDIR(there.st_mode) && depth < kJoinDepth) {
    // Joined only with a real folder of a trusted owner, on the mount of the two.
    Descriptor moved_folder, there_folder;
    moved_folder.Reset(OpenFolderInside(from, name));
    if (moved_folder.get() >= 0 && OpenInside(to, to_name, chosen_owner, there_folder) &&
        there_folder.get() >= 0) {
      return JoinThenRemove(from, name, moved_folder.get(), there_folder.get(), to, to_name,
                            chosen_owner, depth);
    }
  } else if (!folder && (moved.st_mode & S_IFMT) == (there.st_mode & S_IFMT) &&
             RemoveName(from, name, 0)) {
    // Of two entries of one kind, the one at the path is the newer.
    return true;
  }
  return MoveBeside(from, name, to, to_name, folder);
}

namespace {

// Moves back into `to` every folder of `made_up` but `skip`, by PutBackAt.
void ReturnFolders(int made_up, int to, const char* skip, uid_t chosen_owner) {
  const dev_t device = DeviceOf(made_up);
  for (const std::string& entry : NamesIn(made_up)) {
    struct stat info;
    if (entry == skip || !StatAt(made_up, entry.c_str(), &info) || !S_ISDIR(info.st_mode) ||
        info.st_dev != device) {
      continue;
    }
    PutBackAt(made_up, entry.c_str(), to, entry.c_str(), chosen_owner, 1);
  }
}

// Whether the earlier folder `aside` holds what could not go into the folder `into` in its
// place at its own path: an entry on another mount or file system, a folder that may not
// move, or a folder of a name `into` has too (but `inner`, which both have, looked into alike).
bool HoldsWhatStays(int aside, int into, const char* inner) {
  struct stat folder;
  if (fstat(aside, &folder) != 0) return true;
  for (const std::string& entry : NamesIn(aside)) {
    const char* at = entry.c_str();
    struct stat info, theirs;
    if (!StatAt(aside, at, &info)) continue;
    if (info.st_dev != folder.st_dev || MountedAt(aside, at)) return true;
    if (!S_ISDIR(info.st_mode)) continue;
    if (!StatAt(into, at, &theirs)) {
      if (!MayMoveFolder(aside, folder, at, info)) return true;
      continue;
    }
    if (*inner == '\0' || entry != inner || !S_ISDIR(theirs.st_mode)) return true;
    Descriptor aside_inner, into_inner;
    aside_inner.Reset(OpenFolderInside(aside, at));
    into_inner.Reset(OpenFolderInside(into, at));
    if (aside_inner.get() < 0 || into_inner.get() < 0 ||
        HoldsWhatStays(aside_inner.get(), into_inner.get(), "")) {
      return true;
    }
  }
  return false;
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

bool OpenInside(int parent, const char* name, uid_t chosen_owner, Descriptor& folder) {
  if (!OpenEarlierFolder(parent, name, chosen_owner, folder)) return false;
  if (folder.get() < 0 || OnSameMount(parent, folder.get())) return true;
  folder.Reset(-1);
  return false;
}

bool GiveFolderTraits(int earlier, int made) {
  struct stat theirs, mine;
  Attributes wanted, got;
  if (fstat(earlier, &theirs) != 0 || fstat(made, &mine) != 0 || !AttributesOf(earlier, &wanted) ||
      !AttributesOf(made, &got)) {
    return false;
  }
  if ((mine.st_uid != theirs.st_uid || mine.st_gid != theirs.st_gid) &&
      fchown(made, theirs.st_uid, theirs.st_gid) != 0) {
    return false;
  }
  // What the new folder got of its parent (an inherited access list) and the earlier lacks.
  for (const auto& attribute : got) {
    if (wanted.count(attribute.first) == 0 && fremovexattr(made, attribute.first.c_str()) != 0) {
      return false;
    }
  }
  for (const auto& attribute : wanted) {
    const auto have = got.find(attribute.first);
    if ((have == got.end() || have->second != attribute.second) &&
        fsetxattr(made, attribute.first.c_str(), attribute.second.data(), attribute.second.size(),
                  0) != 0) {
      return false;
    }
  }
  // The mode last: an access list sets the group's bits too.
  if (fchmod(made, theirs.st_mode & 07777) != 0) return false;
  // A set-gid bit the process may not set is dropped without an error: what the folder holds
  // is looked at again.
  return fstat(made, &mine) == 0 && mine.st_uid == theirs.st_uid && mine.st_gid == theirs.st_gid &&
         (mine.st_mode & 07777) == (theirs.st_mode & 07777) && AttributesOf(made, &got) &&
         got == wanted;
}

bool MountedAt(int folder, const char* name) {
  const unsigned int wanted = STATX_BASIC_STATS | STATX_MNT_ID;
  struct statx at, in;
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &at) != 0 ||
      statx(folder, "", AT_EMPTY_PATH, wanted, &in) != 0) {
    return false;
  }
  if ((at.stx_attributes_mask & at.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) return true;
  // A kernel that tells neither: a mount of another file system is seen by its device.
  if ((at.stx_mask & in.stx_mask & STATX_MNT_ID) != 0 && at.stx_mnt_id != in.stx_mnt_id) {
    return true;
  }
  return at.stx_dev_major != in.stx_dev_major || at.stx_dev_minor != in.stx_dev_minor;
}

MountWatch::MountWatch() { table_.Reset(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)); }

bool MountWatch::Changed() {
  if (table_.get() < 0) return true;
  // The table tells a change since it was opened or last asked as a priority event; an
  // error of the call counts as a change.
  pollfd table = {table_.get(), POLLPRI, 0};
  return poll(&table, 1, 0) != 0;
}

bool PlanCarry(int from, const std::unordered_set<std::string>& own, const char* inner,
               CarryPlan* plan) {
  plan->links.clear();
  plan->folders.clear();
  plan->linked.clear();
  plan->seen.clear();
  plan->own = own;
  if (*inner != '\0') plan->own.insert(inner);
  struct stat folder;
  std::vector<Listed> listed;
  if (fstat(from, &folder) != 0 || !ListEntries(from, &listed)) return false;
  for (const Listed& seen : listed) {
    const std::string& entry = seen.name;
    const bool kept = own.count(entry) != 0 || entry == inner || entry == kMadeUpMark;
    struct stat info;
    // Gone meanwhile: nothing to carry.
    const bool there = (kept && seen.kind != 0) || StatAt(from, entry.c_str(), &info);
    plan->seen[entry] = {seen.ino, seen.kind != 0 || !there ? seen.kind : (info.st_mode & S_IFMT)};
    if (kept || !there) continue;
    if (MountedAt(from, entry.c_str())) return false;
    if (!S_ISDIR(info.st_mode)) {
      plan->links.push_back(entry);
      continue;
    }
    if ((plan->folders.empty() && KeptInPlace(from)) ||
        !MayMoveFolder(from, folder, entry.c_str(), info)) {
      return false;
    }
    plan->folders.push_back(entry);
  }
  return true;
}

bool LinkCarried(int from, int into, CarryPlan* plan) {
  plan->linked.assign(plan->links.size(), CarryPlan::Linked{0, 0});
  for (size_t n = 0; n < plan->links.size(); ++n) {
    const char* entry = plan->links[n].c_str();
    // A link is linked as a link, never followed.
    if (NameChangeRefused(entry)) return false;
    if (linkat(from, entry, into, entry, 0) != 0) {
      if (errno != ENOENT) return false;
      continue;
    }
    struct stat info;
    if (StatAt(into, entry, &info)) plan->linked[n] = {info.st_dev, info.st_ino};
  }
  return true;
}

bool MoveCarried(int from, int into, const CarryPlan& plan, bool* changed) {
  const dev_t device = DeviceOf(from);
  for (const std::string& entry : plan.folders) {
    struct stat info;
    // Gone meanwhile: nothing to move. Mounted meanwhile: it stays, and the export fails.
    if (!StatAt(from, entry.c_str(), &info)) continue;
    if (info.st_dev != device || MountedAt(from, entry.c_str())) {
      *changed = true;
      return false;
    }
    if (!MoveToFreeName(from, entry.c_str(), into, entry.c_str()) && Exists(from, entry.c_str())) {
      return false;
    }
  }
  return true;
}

bool StillCarriable(int from, const CarryPlan& plan, bool all) {
  std::vector<Listed> entries;
  struct stat folder;
  if (fstat(from, &folder) != 0 || !ListEntries(from, &entries)) return false;
  for (const Listed& listed : entries) {
    const std::string& entry = listed.name;
    const auto planned = plan.seen.find(entry);
    struct stat info;
    const bool kind_told = listed.kind != 0;
    // Gone meanwhile: nothing to carry.
    if (!kind_told && !StatAt(from, entry.c_str(), &info)) continue;
    const mode_t kind = kind_told ? listed.kind : (info.st_mode & S_IFMT);
    // Something else at a name planned counts as come, as at a new name.
    const bool come = planned == plan.seen.end() || planned->second.ino != listed.ino ||
                      planned->second.kind != kind;
    if (!all && !come) continue;
    if (kind_told && !StatAt(from, entry.c_str(), &info)) continue;
    if (info.st_dev != folder.st_dev || MountedAt(from, entry.c_str())) return false;
    if (come && S_ISDIR(info.st_mode) && !MayMoveFolder(from, folder, entry.c_str(), info)) {
      return false;
    }
    // At a name the new folder holds already, what came would stay beside it, out of sight:
    // a folder made anew where one was moved from, or anything but a file in place of one of
    // the export's own, which the new export's file replaces.
    if (come && (std::find(plan.folders.begin(), plan.folders.end(), entry) != plan.folders.end() ||
                 (plan.own.count(entry) != 0 && !S_ISREG(info.st_mode)))) {
      return false;
    }
    // Of a folder of sticky bit only the owners move what it holds.
    const uid_t self = geteuid();
    if (come && (folder.st_mode & S_ISVTX) != 0 && self != 0 && info.st_uid != self &&
        folder.st_uid != self) {
      return false;
    }
  }
  return true;
}

void RefreshCarried(int from, int into, const CarryPlan& plan) {
  const dev_t device = DeviceOf(from);
  for (size_t n = 0; n < plan.links.size() && n < plan.linked.size(); ++n) {
    const char* entry = plan.links[n].c_str();
    struct stat link, now;
    // Only a link as it was made: what the user put in its place since stays.
    if (!StatAt(into, entry, &link) || link.st_dev != plan.linked[n].dev ||
        link.st_ino != plan.linked[n].ino) {
      continue;
    }
    if (!StatAt(from, entry, &now)) {
      if (errno == ENOENT) RemoveName(into, entry, 0);
      continue;
    }
    if ((now.st_dev == link.st_dev && now.st_ino == link.st_ino) || now.st_dev != device ||
        MountedAt(from, entry) || NameChangeRefused(entry)) {
      continue;
    }
    if (!S_ISDIR(now.st_mode)) {
      renameat(from, entry, into, entry);
      continue;
    }
    // A folder in place of the file: the link goes only once the folder has its name, and
    // only while it is still the link.
    if (renameat2(from, entry, into, entry, RENAME_EXCHANGE) == 0) {
      struct stat left;
      if (StatAt(from, entry, &left) && left.st_dev == link.st_dev && left.st_ino == link.st_ino) {
        RemoveName(from, entry, 0);
      }
      continue;
    }
    const std::string aside = HiddenNameOf(entry, 'c');
    if (!MoveToFreeName(into, entry, into, aside.c_str())) continue;
    if (MoveToFreeName(from, entry, into, entry)) {
      RemoveName(into, aside.c_str(), 0);
    } else {
      MoveToFreeName(into, aside.c_str(), into, entry);
    }
  }
}

void ReturnCarried(int made_up, int to, const char* inner, uid_t chosen_owner) {
  Descriptor from_inner, to_inner;
  if (*inner != '\0') {
    from_inner.Reset(OpenFolderInside(made_up, inner));
    to_inner.Reset(OpenFolderInside(to, inner));
  }
  ReturnCarried(made_up, to, from_inner.get(), to_inner.get(), inner, chosen_owner);
}

void ReturnCarried(int made_up, int to, int made_up_inner, int to_inner, const char* inner,
                   uid_t chosen_owner) {
  ReturnFolders(made_up, to, inner, chosen_owner);
  if (made_up_inner >= 0 && to_inner >= 0) {
    ReturnFolders(made_up_inner, to_inner, "", chosen_owner);
  }
}

std::string StepName(const std::string& page) { return HiddenNameOf(page, 's'); }

void RemoveLeftFile(int folder, const char* name) {
  struct stat info;
  if (StatAt(folder, name, &info) && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
      info.st_dev == DeviceOf(folder) && !MountedAt(folder, name)) {
    RemoveName(folder, name, 0);
  }
}

std::string HiddenFileName(const std::string& step, size_t n) {
  return HiddenNameOf(step + "#" + std::to_string(n), 'h');
}

void RemoveLeftFiles(const std::vector<int>& folders, const std::string& step) {
  // A killed export's files each either took their names or stand at their hidden ones, so
  // that it made no more of them than the folders hold names.
  std::unordered_set<std::string> names;
  for (const int folder : folders) {
    if (folder < 0) continue;
    RemoveLeftFile(folder, step.c_str());
    for (std::string& name : NamesIn(folder)) names.insert(std::move(name));
  }
  for (size_t n = 0; n < names.size(); ++n) {
    const std::string hidden = HiddenFileName(step, n);
    if (names.count(hidden) == 0) continue;
    for (const int folder : folders) {
      if (folder >= 0) RemoveLeftFile(folder, hidden.c_str());
    }
  }
}

bool RemoveMadeUpFolder(int parent, const char* name, const char* inner, uid_t chosen_owner) {
  Descriptor folder;
  if (!OpenInside(parent, name, chosen_owner, folder)) return false;
  if (folder.get() < 0) return true;
  const dev_t device = DeviceOf(folder.get());
  for (const std::string& entry : NamesIn(folder.get())) {
    struct stat info;
    if (entry == kMadeUpMark || !StatAt(folder.get(), entry.c_str(), &info) ||
        info.st_dev != device) {
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      RemoveName(folder.get(), entry.c_str(), 0);
    } else if (entry == inner) {
      RemoveMadeUpFolder(folder.get(), inner, "", chosen_owner);
    }
  }
  // The mark last: a folder killed while it goes is still known as made up, never taken for
  // an earlier one whose files are the user's.
  RemoveName(folder.get(), kMadeUpMark, 0);
  return RemoveName(parent, name, AT_REMOVEDIR);
}

namespace {

// Each earlier folder of a trusted owner at one of the names `asides` beside the companion
// folder `companion` (not one still being made up), put back at the companion folder's path.
void PutEarlierFoldersBack(int chosen, const std::string& companion,
                           std::initializer_list<const std::string*> asides, uid_t chosen_owner) {
  for (const std::string* aside : asides) {
    Descriptor earlier;
    if (OpenInside(chosen, aside->c_str(), chosen_owner, earlier) && earlier.get() >= 0 &&
        !Exists(earlier.get(), kMadeUpMark)) {
      PutBackAt(chosen, aside->c_str(), chosen, companion.c_str(), chosen_owner, 0);
    }
  }
}

}  // namespace

void TidyLeftovers(int chosen, const std::string& companion, const std::string& page,
                   const char* inner, uid_t chosen_owner) {
  const std::string made_up = MadeUpFolderName(companion);
  const std::string retired = RetiredFolderName(companion);
  Descriptor in_place;
  // What stands at the path is no folder the export may write into: an earlier folder beside
  // goes back beside it, in sight.
  if (!OpenEarlierFolder(chosen, companion.c_str(), chosen_owner, in_place)) {
    PutEarlierFoldersBack(chosen, companion, {&made_up, &retired}, chosen_owner);
    return;
  }
  struct stat info;
  // A new folder in place before its index has its name, beside an earlier folder that holds
  // what would stay out of sight: the export did not stand, and the earlier folder comes back.
  if (in_place.get() >= 0 && StatAt(in_place.get(), kMadeUpMark, &info)) {
    for (const std::string* aside : {&made_up, &retired}) {
      Descriptor earlier;
      if (OpenInside(chosen, aside->c_str(), chosen_owner, earlier) && earlier.get() >= 0 &&
          !Exists(earlier.get(), kMadeUpMark) &&
          HoldsWhatStays(earlier.get(), in_place.get(), inner) &&
          PutEarlierBack(chosen, companion.c_str(), aside->c_str(), made_up.c_str())) {
        OpenEarlierFolder(chosen, companion.c_str(), chosen_owner, in_place);
        break;
      }
    }
  }
  if (in_place.get() >= 0 && StatAt(in_place.get(), kMadeUpMark, &info) && S_ISREG(info.st_mode) &&
      MayReplace(chosen, page.c_str()) && !NameChangeRefused(page.c_str())) {
    renameat(in_place.get(), kMadeUpMark, chosen, page.c_str());
  }
  // An earlier folder moved aside with nothing in its place comes back first, so that what a
  // made-up folder holds of it can go back into it.
  if (in_place.get() < 0) {
    PutEarlierFoldersBack(chosen, companion, {&retired}, chosen_owner);
    OpenEarlierFolder(chosen, companion.c_str(), chosen_owner, in_place);
  }
  Descriptor left;
  if (OpenInside(chosen, made_up.c_str(), chosen_owner, left) && left.get() >= 0 &&
      Exists(left.get(), kMadeUpMark)) {
    if (in_place.get() >= 0) ReturnCarried(left.get(), in_place.get(), inner, chosen_owner);
    RemoveMadeUpFolder(chosen, made_up.c_str(), inner, chosen_owner);
  }
  PutEarlierFoldersBack(chosen, companion, {&made_up, &retired}, chosen_owner);
}

bool PutEarlierBack(int chosen, const char* companion, const char* aside, const char* made_up) {
  if (std::strcmp(aside, made_up) == 0) {
    return ExchangeNames(chosen, aside, companion) == Exchange::DONE;
  }
  return MoveToFreeName(chosen, companion, chosen, made_up) &&
         MoveToFreeName(chosen, aside, chosen, companion);
}

Exchange ExchangeNames(int parent, const char* a, const char* b) {
  if (!g_exchange.load()) return Exchange::UNSUPPORTED;
  if (!NameChangeRefused(b) && renameat2(parent, a, parent, b, RENAME_EXCHANGE) == 0) {
    return Exchange::DONE;
  }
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
