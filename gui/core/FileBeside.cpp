#include "FileBeside.h"

#include <QRandomGenerator>
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "common/WriteAll.h"

namespace {

// The hidden file's name has one length whatever the name it is to take, so that any name the
// folder takes can be written beside: the prefix and a 64-bit random number in base 36, padded.
const char kHiddenPrefix[] = ".kavri-";
constexpr int kRandomDigits = 13;
constexpr int kRandomBase = 36;

std::function<void(int)>& MadeHook() {
  static std::function<void(int)> hook;
  return hook;
}

std::function<int(const char*)>& NameChangeHook() {
  static std::function<int(const char* name)> hook;
  return hook;
}

std::atomic<bool> g_without_name{true};

// Files without a name stay open until they take their names, and an export of many pages
// holds one for each: they may take half of the process's descriptors, so that the rest of
// the program never runs short. The files after those get hidden names.
std::atomic<long> g_unnamed_open{0};

long UnnamedBudget() {
  static const long budget = [] {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 512L;
    return static_cast<long>(limit.rlim_cur / 2);
  }();
  return budget;
}

bool TakeUnnamed() {
  if (g_unnamed_open.fetch_add(1) < UnnamedBudget()) return true;
  g_unnamed_open.fetch_sub(1);
  return false;
}

std::shared_ptr<const int> HoldUnnamed(int descriptor) {
  return std::shared_ptr<const int>(new int(descriptor), [](const int* held) {
    close(*held);
    g_unnamed_open.fetch_sub(1);
    delete held;
  });
}

// A new file without a name in `folder`, owner-only; -1 where none can be made.
int MakeUnnamed(int folder) {
  if (!g_without_name.load() || !TakeUnnamed()) return -1;
  const int descriptor = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (descriptor < 0) g_unnamed_open.fetch_sub(1);
  return descriptor;
}

// Names that another file may hold already: a few are tried.
constexpr int kHiddenAttempts = 16;

std::string HiddenName() {
  const QString random = QString::number(QRandomGenerator::global()->generate64(), kRandomBase);
  return kHiddenPrefix + random.rightJustified(kRandomDigits, QLatin1Char('0')).toStdString();
}

// A new hidden file beside the names of `folder`, owner-only; -1 where none can be made.
int MakeHidden(int folder, std::string* temporary) {
  int descriptor = -1;
  for (int attempt = 0; attempt < kHiddenAttempts && descriptor < 0; ++attempt) {
    *temporary = HiddenName();
    descriptor = openat(folder, temporary->c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  return descriptor;
}

// A new hidden file of the name `name`, owner-only, in place of a regular file of the
// process's own user that stood there; -1 where none can be made.
int MakeNamedHidden(int folder, const std::string& name, std::string* temporary) {
  *temporary = name;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int descriptor =
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
    struct stat left;
    if (fstatat(folder, name.c_str(), &left, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(left.st_mode) ||
        left.st_uid != geteuid() || unlinkat(folder, name.c_str(), 0) != 0) {
      return -1;
    }
  }
  return -1;
}

// The process's own link to an open file.
std::string LinkTo(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// The open file `descriptor` linked at `name` in `folder`; fails when anything stands there.
bool LinkAt(int descriptor, int folder, const std::string& name) {
  if (NameChangeRefused(name.c_str())) return false;
  if (linkat(AT_FDCWD, LinkTo(descriptor).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  // Without /proc: the same from the descriptor itself, where the process may.
  return errno == ENOENT && linkat(descriptor, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The bits of a new file: 0666 less the process's umask. umask(2) reads the mask only by
// setting it, and a file another thread made in between would get the value set; the kernel
// shows the mask in the process's status instead. Owner-only when that cannot be read.
mode_t NewFileBits() {
  std::string status;
  const int descriptor = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (descriptor >= 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(descriptor, buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR)) {
      if (got > 0) status.append(buffer, static_cast<size_t>(got));
    }
    close(descriptor);
  }
  const char field[] = "\nUmask:";
  const size_t at = status.find(field);
  if (at == std::string::npos) return 0600;
  const char* digits = status.c_str() + at + sizeof(field) - 1;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(digits, &end, 8);
  if (end == digits) return 0600;
  return 0666 & ~static_cast<mode_t>(mask);
}

}  // namespace

bool WriteFileBeside(int folder, const std::string& name, const char* data, size_t size,
                     bool sync_new, FileBeside* written) {
  return WriteFileBesideAt(
      FileBesidePlaces{folder, [folder] { return folder; }, folder, std::string()}, name, data,
      size, sync_new, written);
}

bool WriteFileBesideAt(const FileBesidePlaces& places, const std::string& name, const char* data,
                       size_t size, bool sync_new, FileBeside* written) {
  std::string temporary;
  int folder = places.unnamed_in;
  // Owner-only until written: whoever opened it before it got its final bits could read
  // everything written into it after.
  int descriptor = MakeUnnamed(folder);
  std::shared_ptr<const int> unnamed;
  if (descriptor >= 0) {
    unnamed = HoldUnnamed(descriptor);
  } else {
    folder = places.hidden_in ? places.hidden_in() : -1;
    if (folder < 0) return false;
    descriptor = places.hidden_name.empty()
                     ? MakeHidden(folder, &temporary)
                     : MakeNamedHidden(folder, places.hidden_name, &temporary);
    if (descriptor < 0) return false;
  }
  if (MadeHook()) MadeHook()(descriptor);
  bool ok = WriteAll(descriptor, data, size);
  // A link's target is never looked at.
  struct stat earlier;
  const bool replaces =
      places.earlier_in >= 0 &&
      fstatat(places.earlier_in, name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(earlier.st_mode);
  // Bits another user set are not taken: over a file planted open to all, the new one would
  // be open to that user too.
  if (ok) {
    const mode_t bits =
        replaces && earlier.st_uid == geteuid() ? earlier.st_mode & 0777 : NewFileBits();
    ok = fchmod(descriptor, bits) == 0;
  }
  if (ok && (replaces || sync_new)) ok = fsync(descriptor) == 0;
  if (unnamed == nullptr) {
    ok = close(descriptor) == 0 && ok;
    if (!ok) unlinkat(folder, temporary.c_str(), 0);
  }
  if (!ok) return false;
  *written = FileBeside{folder, temporary, name, std::move(unnamed)};
  return true;
}

void SetFileBesideMadeHookForTesting(std::function<void(int)> hook) {
  MadeHook() = std::move(hook);
}

void SetNameChangeHookForTesting(std::function<int(const char* name)> hook) {
  NameChangeHook() = std::move(hook);
}

bool NameChangeRefused(const char* name) {
  if (!NameChangeHook()) return false;
  const int error = NameChangeHook()(name);
  if (error == 0) return false;
  errno = error;
  return true;
}

void SetFilesWithoutNameForTesting(bool allowed) { g_without_name = allowed; }

namespace {

// `from` takes `name`'s place; where it cannot, it is removed, and errno tells why it could not.
bool RenameOrDrop(int folder, const std::string& from, const std::string& name) {
  if (!NameChangeRefused(name.c_str()) &&
      renameat(folder, from.c_str(), folder, name.c_str()) == 0) {
    return true;
  }
  const int error = errno;
  unlinkat(folder, from.c_str(), 0);
  errno = error;
  return false;
}

}  // namespace

bool PutFileInPlace(const FileBeside& file) { return PutFileOver(file, file.folder, file.name); }

bool PutFileOver(const FileBeside& file, int folder, const std::string& name) {
  if (file.unnamed == nullptr) {
    return !NameChangeRefused(name.c_str()) &&
           renameat(file.folder, file.temporary.c_str(), folder, name.c_str()) == 0;
  }
  if (LinkAt(*file.unnamed, folder, name)) return true;
  if (errno != EEXIST) return false;
  // A file without a name can take only a free name. Over an earlier file it takes a hidden
  // one first and is renamed at once: a process killed between the two calls is the only one
  // that leaves a hidden file.
  for (int attempt = 0; attempt < kHiddenAttempts; ++attempt) {
    const std::string hidden = HiddenName();
    if (LinkAt(*file.unnamed, folder, hidden)) {
      return RenameOrDrop(folder, hidden, name);
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool PutFileOver(const FileBeside& file, int folder, const std::string& name,
                 const std::string& step) {
  if (file.unnamed == nullptr || step.empty()) return PutFileOver(file, folder, name);
  if (LinkAt(*file.unnamed, folder, name)) return true;
  if (errno != EEXIST) return false;
  if (!LinkAt(*file.unnamed, folder, step)) {
    struct stat left;
    if (errno != EEXIST || fstatat(folder, step.c_str(), &left, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(left.st_mode) || left.st_uid != geteuid() || NameChangeRefused(step.c_str()) ||
        unlinkat(folder, step.c_str(), 0) != 0 || !LinkAt(*file.unnamed, folder, step)) {
      return false;
    }
  }
  return RenameOrDrop(folder, step, name);
}

bool PutFileAt(const FileBeside& file, int folder, const std::string& name) {
  if (file.unnamed != nullptr) return LinkAt(*file.unnamed, folder, name);
  return MoveToFreeName(file.folder, file.temporary.c_str(), folder, name.c_str());
}

bool MoveToFreeName(int from_folder, const char* from, int to_folder, const char* to) {
  if (NameChangeRefused(to)) return false;
  if (renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) == 0) return true;
  // A file system that cannot refuse to replace: the name is looked at first.
  struct stat taken;
  return errno == EINVAL && fstatat(to_folder, to, &taken, AT_SYMLINK_NOFOLLOW) != 0 &&
         errno == ENOENT && renameat(from_folder, from, to_folder, to) == 0;
}

std::string HiddenNameOf(const std::string& name, char kind) {
  // FNV-1a over the kind and the name: the same on every run and every machine.
  quint64 hash = 14695981039346656037ULL;
  const auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  };
  add(static_cast<unsigned char>(kind));
  for (const char c : name) add(static_cast<unsigned char>(c));
  const QString digits = QString::number(hash, kRandomBase);
  return kHiddenPrefix + digits.rightJustified(kRandomDigits, QLatin1Char('0')).toStdString();
}

void DiscardFileBeside(const FileBeside& file) {
  // A file without a name goes with its last descriptor.
  if (file.unnamed == nullptr) unlinkat(file.folder, file.temporary.c_str(), 0);
}
