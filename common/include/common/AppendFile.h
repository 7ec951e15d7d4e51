#pragma once
#include <string>

// Appends the whole of `source` to `destination` (created when missing), byte for byte.
// Nothing happens when the source cannot be opened.
void AppendFile(std::string destination, std::string source);

enum AppendFileResult {
  APPEND_FILE_DONE = 0,       // the whole source is now at the end of the destination
  APPEND_FILE_NO_SOURCE = 1,  // the source does not exist or cannot be opened
  APPEND_FILE_FAILED = 2,     // the destination could not take it; it is as it was before
};

// AppendFile with its outcome. A copy that fails part way is taken back, so that the
// destination never keeps half of the source.
AppendFileResult AppendFileChecked(const std::string& destination, const std::string& source);
