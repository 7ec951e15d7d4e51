#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "KavriGuiExport.h"

// Writing a file into a folder that others may write, as a program running as root must:
// the content goes into a new file made in the folder without a name (never through a link,
// never into a file that was there), and takes the name only by a link or a rename. Until
// then an earlier file of that name stays whole, a link at the name is replaced, never written
// through, and a process that ends however it ends leaves nothing of it behind. Where the file
// system makes no file without a name, or the process holds too many already, the new file is
// a hidden one beside the name instead, which only a killed process leaves.
struct FileBeside {
  int folder = -1;        // the open folder the file is in
  std::string temporary;  // the hidden file written; empty when the file has no name
  std::string name;       // the name it is to take
  // The file without a name, open while any copy of this holds it.
  std::shared_ptr<const int> unnamed;
};

// Writes `size` bytes into a new file in the open folder `folder`, to take the name `name`;
// a hidden name's length does not depend on `name`'s. The file is its owner's alone until
// written, and then gets its bits: when a regular file stands at the name and the process's
// own user owns it, that file's permission bits (never its set-uid, set-gid or sticky bits,
// which a file planted there may carry); over another user's file or over nothing, those of a
// new one, 0666 less the umask. When a regular file stands at the name, the new one is on the
// disk before it may take that file's place.
// `sync_new` asks the same sync of a file that replaces nothing. False, with nothing left
// behind, when the file cannot be made or written.
bool WriteFileBeside(int folder, const std::string& name, const char* data, size_t size,
                     bool sync_new, FileBeside* written);

// Where a file written to take a name in a folder still to be made is made: without a name in
// `unnamed_in`, else with a hidden name in the folder `hidden_in` gives (-1: none); its bits,
// and whether it is synced, come from what stands at the name in `earlier_in` (-1: nothing).
// All three on one file system. `hidden_name`, when given, is the hidden name to use rather
// than one of chance: a name another run finds again, which takes the place of a file of the
// process's own user that a killed process left there.
struct FileBesidePlaces {
  int unnamed_in = -1;
  std::function<int()> hidden_in;
  int earlier_in = -1;
  std::string hidden_name = std::string();
};
// The same as WriteFileBeside, made where `places` say.
bool WriteFileBesideAt(const FileBesidePlaces& places, const std::string& name, const char* data,
                       size_t size, bool sync_new, FileBeside* written);
// The written file takes its name.
bool PutFileInPlace(const FileBeside& file);
// The written file takes `name` in the open folder `folder` (on its file system), in place of
// whatever file stands there.
bool PutFileOver(const FileBeside& file, int folder, const std::string& name);
// The same, where the file cannot take the name at once going through `step` in `folder`
// rather than a name of chance: a name the next export of the same name knows, so that a
// process killed between the two calls leaves nothing it does not take away. A file of the
// process's own user left at `step` by such a process goes first.
bool PutFileOver(const FileBeside& file, int folder, const std::string& name,
                 const std::string& step);
// The written file takes `name` in the open folder `folder`, where nothing may stand yet.
bool PutFileAt(const FileBeside& file, int folder, const std::string& name);
// The entry `from` in `from_folder` takes the name `to` in `to_folder`, where nothing may stand.
bool MoveToFreeName(int from_folder, const char* from, int to_folder, const char* to);
// A hidden name beside `name`, always the same for the same name and `kind`, of the length
// of every hidden name: for what another run of the program is to find again.
std::string HiddenNameOf(const std::string& name, char kind);
// The written file goes, its name untouched.
void DiscardFileBeside(const FileBeside& file);

// Called with each new file's descriptor right after it is made, before anything is written
// into it; one process-wide hook, an empty function removes it.
KAVRI_GUI_EXPORT void SetFileBesideMadeHookForTesting(std::function<void(int file)> hook);
// Called before each call of the file exports that gives, moves or takes away a name (a link,
// a rename, an exchange of two names, a removal): an error number it answers fails that call
// with that error, 0 lets it be made. One process-wide hook, an empty function removes it.
KAVRI_GUI_EXPORT void SetNameChangeHookForTesting(std::function<int(const char* name)> hook);
// True, with errno set, when the hook fails the name change about to be made.
bool NameChangeRefused(const char* name);
// Whether new files are made without a name where the file system can (true, as the program
// does) or always with a hidden name, as where it cannot.
KAVRI_GUI_EXPORT void SetFilesWithoutNameForTesting(bool allowed);
