#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <sys/stat.h>

// Appends the whole of `source` to `destination` (created when missing, with the mode of
// the service's logs), byte for byte. Nothing happens when the source cannot be opened.
// Both must be regular files: a link is never followed, a FIFO or a device never read or
// written (the programs run as root, and the log folders may be writable by others).
void AppendFile(std::string destination, std::string source);

enum AppendFileResult {
  APPEND_FILE_DONE = 0,           // the whole source is now at the end of the destination
  APPEND_FILE_NO_SOURCE = 1,      // the source does not exist
  APPEND_FILE_FAILED = 2,         // the source cannot be read or is no regular file, or the
                                  // destination could not take it; it is as it was before
  APPEND_FILE_STILL_WRITTEN = 3,  // a writer still held the source open when the wait ran
                                  // out: its complete lines are appended, the source stands
                                  // right after the last of them
};

enum AppendStart {
  APPEND_AS_IS = 0,          // the source follows the destination's last byte, whatever it is
  APPEND_ON_A_NEW_LINE = 1,  // a destination that ends inside a line (a torn write) first
                             // gets its line end, so that the source starts a line of its own
};

// How AppendDescriptor takes its source.
struct AppendOptions {
  AppendStart start = APPEND_AS_IS;
  // With a time, the source's end counts only once no process holds it open for writing
  // (where that cannot be told: once it has not grown for this long); a writer that still
  // holds it after two seconds ends the append with APPEND_FILE_STILL_WRITTEN.
  std::chrono::milliseconds quiet{0};
  // Called once the destination is open, with its status (its size is where the source will
  // begin), before anything in it changes; false ends the append as APPEND_FILE_FAILED.
  std::function<bool(const struct stat& destination)> before_first_byte;
};

// AppendFile with its outcome. A copy that fails part way is taken back, so that the
// destination never keeps half of the source, and the source stands where it stood.
AppendFileResult AppendFileChecked(const std::string& destination, const std::string& source);
// The same with a source already open for reading, read from where it stands to its end. An
// empty source adds nothing, not even the line end; a failed copy takes the line end back too.
AppendFileResult AppendDescriptor(const std::string& destination, int source,
                                  const AppendOptions& options = AppendOptions());
