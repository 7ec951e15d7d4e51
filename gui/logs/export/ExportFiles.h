#pragma once
// What the file exports share: a descriptor that closes itself, and the rules for putting a
// written file in place of a name in a folder that others may write.
#include <QByteArray>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileBeside.h"

namespace export_files {

// A descriptor that closes itself.
class Descriptor {
 public:
  Descriptor() = default;
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// `name` inside the open folder `folder` is still the file open as `fd`.
inline bool StillAt(int folder, const QByteArray& name, int fd) {
  struct stat at, open;
  return fstatat(folder, name.constData(), &at, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &open) == 0 && at.st_dev == open.st_dev && at.st_ino == open.st_ino;
}

// Nothing or a regular file at `name`: what an export may put a file in place of. A link or
// anything else is left alone.
inline bool MayReplace(int folder, const char* name) {
  struct stat earlier;
  if (fstatat(folder, name, &earlier, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return S_ISREG(earlier.st_mode);
}

// The chosen folder of an export whose file is to be `name` in it; false when the folder is
// missing or when anything but a regular file stands at the name.
inline bool OpenChosenFolder(const QByteArray& path, const QByteArray& name, Descriptor& folder) {
  folder.Reset(open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.get() >= 0 && MayReplace(folder.get(), name.constData());
}

// `bytes` written beside `name` in the open folder `folder`, to take the place of nothing or
// of a regular file; where the file cannot be made without a name, with the hidden name
// `hidden` when one is given (as FileBesidePlaces says). A name is one name in its folder,
// never a path that leads out of it.
inline bool WriteBesideName(int folder, const QByteArray& name, const QByteArray& bytes,
                            FileBeside* file, const std::string& hidden = std::string()) {
  return folder >= 0 && !name.isEmpty() && !name.contains('/') &&
         MayReplace(folder, name.constData()) &&
         WriteFileBesideAt(FileBesidePlaces{folder, [folder] { return folder; }, folder, hidden},
                           name.toStdString(), bytes.constData(), static_cast<size_t>(bytes.size()),
                           false, file);
}

// The written file takes its name (through `step` where one is given, as PutFileOver does),
// unless something other than a regular file has come to stand there meanwhile.
inline bool PutInPlaceOfRegular(const FileBeside& file, const std::string& step = std::string()) {
  return MayReplace(file.folder, file.name.c_str()) &&
         PutFileOver(file, file.folder, file.name, step);
}

}  // namespace export_files
