#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "KavriGuiExport.h"

// Writing a file into a folder that others may write, as a program running as root must:
// the content goes into a new hidden file made beside the name (never through a link, never
// into a file that was there), and takes the name only by a rename. Until then an earlier
// file of that name stays whole, and a link at the name is replaced, never written through.
struct FileBeside {
  int folder = -1;        // the open folder both names are in
  std::string temporary;  // the hidden file written
  std::string name;       // the name it is to take
};

// Writes `size` bytes into a new hidden file beside `name` in the open folder `folder`; the
// hidden name's length does not depend on `name`'s. The file is its owner's alone until
// written, and then gets its bits: when a regular file stands at the name and the process's
// own user owns it, that file's permission bits (never its set-uid, set-gid or sticky bits,
// which a file planted there may carry); over another user's file or over nothing, those of a
// new one, 0666 less the umask. When a regular file stands at the name, the new one is on the
// disk before it may take that file's place.
// `sync_new` asks the same sync of a file that replaces nothing. False, with nothing left
// behind, when the file cannot be made or written.
bool WriteFileBeside(int folder, const std::string& name, const char* data, size_t size,
                     bool sync_new, FileBeside* written);
// The written file takes its name.
bool PutFileInPlace(const FileBeside& file);
// The written file goes, its name untouched.
void DiscardFileBeside(const FileBeside& file);

// Called with the folder and the hidden name right after each hidden file is made, before
// anything is written into it; one process-wide hook, an empty function removes it.
KAVRI_GUI_EXPORT void SetFileBesideMadeHookForTesting(
    std::function<void(int folder, const std::string& temporary)> hook);
