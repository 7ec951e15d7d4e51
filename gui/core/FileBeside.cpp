#include "FileBeside.h"

#include <QRandomGenerator>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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

std::function<void(int, const std::string&)>& MadeHook() {
  static std::function<void(int, const std::string&)> hook;
  return hook;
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
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
    const QString random = QString::number(QRandomGenerator::global()->generate64(), kRandomBase);
    temporary =
        kHiddenPrefix + random.rightJustified(kRandomDigits, QLatin1Char('0')).toStdString();
    // Owner-only until written: whoever opened it before it got its final bits could read
    // everything written into it after.
    descriptor = openat(folder, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) return false;
  if (MadeHook()) MadeHook()(folder, temporary);
  bool ok = WriteAll(descriptor, data, size);
  // A link's target is never looked at.
  struct stat earlier;
  const bool replaces =
      fstatat(folder, name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(earlier.st_mode);
  // Bits another user set are not taken: over a file planted open to all, the new one would
  // be open to that user too.
  if (ok) {
    const mode_t bits =
        replaces && earlier.st_uid == geteuid() ? earlier.st_mode & 0777 : NewFileBits();
    ok = fchmod(descriptor, bits) == 0;
  }
  if (ok && (replaces || sync_new)) ok = fsync(descriptor) == 0;
  ok = close(descriptor) == 0 && ok;
  if (!ok) {
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  *written = FileBeside{folder, temporary, name};
  return true;
}

void SetFileBesideMadeHookForTesting(std::function<void(int, const std::string&)> hook) {
  MadeHook() = std::move(hook);
}

bool PutFileInPlace(const FileBeside& file) {
  return renameat(file.folder, file.temporary.c_str(), file.folder, file.name.c_str()) == 0;
}

void DiscardFileBeside(const FileBeside& file) { unlinkat(file.folder, file.temporary.c_str(), 0); }
