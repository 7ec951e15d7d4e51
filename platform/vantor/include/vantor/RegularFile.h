#pragma once
#include <string>
#include <sys/types.h>

namespace vantor {

// Opens a file the way a program running as root must open one in a folder that others
// can write: a final symbolic link is never followed, a FIFO or a device never makes the
// open wait, and only a regular file is kept open. `flags` are open(2) flags (O_RDONLY, or
// O_WRONLY with O_CREAT, O_APPEND, O_TRUNC); `mode` is for a file that O_CREAT makes.
// Returns a close-on-exec descriptor in blocking mode, or -1 with errno set: ELOOP for a
// link, EISDIR for a folder, EINVAL for anything else that is not a regular file, or the
// error of the open itself.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0644);
// The same for `name` inside the open folder `folder` (a descriptor, or AT_FDCWD).
int OpenRegularFileAt(int folder, const std::string& name, int flags, mode_t mode = 0644);
// The same, but a character device (such as /dev/null) is also taken, and used as it is:
// for output a user names, where writing to a device is the usual way to discard it. Links,
// FIFOs, sockets and block devices are still refused.
int OpenRegularFileOrDevice(const std::string& path, int flags, mode_t mode = 0644);
// The same for reading a file the user chose by name (a template, the configuration): a
// final link is followed when it leads to a regular file.
int OpenRegularFileFollowingLink(const std::string& path, int flags);

}  // namespace vantor
