#pragma once

#include <string>

#include "KavriGuiExport.h"

// Opens a file the user or the operator names for reading, when it is a regular file or a
// final link leads to one. Anything else (a folder, a FIFO, a device) is refused before it
// is opened, and the descriptor's own type decides again, so nothing can make the window
// wait. Returns a close-on-exec descriptor in blocking mode, or -1 with errno set (EISDIR
// for a folder, EINVAL for anything else that is not a regular file, or the open's error).
KAVRI_GUI_EXPORT int OpenRegularFileToRead(const std::string& path);
