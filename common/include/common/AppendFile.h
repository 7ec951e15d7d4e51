#pragma once
#include <chrono>
#include <string>

// Appends the whole of `source` to `destination` (created when missing, with the mode of
// the service's logs), byte for byte. Nothing happens when the source cannot be opened.
// Both must be regular files: a link is never followed, a FIFO or a device never read or
// written (the programs run as root, and the log folders may be writable by others).
void AppendFile(std::string destination, std::string source);

enum AppendFileResult {
  APPEND_FILE_DONE = 0,       // the whole source is now at the end of the destination
  APPEND_FILE_NO_SOURCE = 1,  // the source does not exist
  APPEND_FILE_FAILED = 2,     // the source cannot be read or is no regular file, or the
                              // destination could not take it; it is as it was before
};

enum AppendStart {
  APPEND_AS_IS = 0,          // the source follows the destination's last byte, whatever it is
  APPEND_ON_A_NEW_LINE = 1,  // a destination that ends inside a line (a torn write) first
                             // gets its line end, so that the source starts a line of its own
};

// AppendFile with its outcome. A copy that fails part way is taken back, so that the
// destination never keeps half of the source.
AppendFileResult AppendFileChecked(const std::string& destination, const std::string& source);
// The same with a source already open for reading, read from where it stands to its end. An
// empty source adds nothing, not even the line end; a failed copy takes the line end back too.
// With a `quiet` time, the end counts only once the source has not grown for that long (a
// writer may still hold it open), for two seconds at most.
AppendFileResult AppendDescriptor(const std::string& destination, int source,
                                  AppendStart start = APPEND_AS_IS,
                                  std::chrono::milliseconds quiet = std::chrono::milliseconds(0));
