#include "common/AppendFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

const size_t kCopyBlock = 64 * 1024;

}  // namespace

AppendFileResult AppendFileChecked(const std::string& destination, const std::string& source) {
  struct stat source_info;
  if (stat(source.c_str(), &source_info) != 0) return APPEND_FILE_NO_SOURCE;
  std::ifstream in(source, std::ios::in | std::ios::binary);
  if (!in.is_open()) return APPEND_FILE_NO_SOURCE;
  // A folder opens like a file here but cannot be read as one.
  if (!S_ISREG(source_info.st_mode)) return APPEND_FILE_FAILED;

  struct stat destination_info;
  bool existed = stat(destination.c_str(), &destination_info) == 0;
  std::ofstream out(destination, std::ios::out | std::ios::binary | std::ios::app);
  if (!out.is_open()) return APPEND_FILE_FAILED;

  char block[kCopyBlock];
  bool written = true;
  while (in.read(block, sizeof(block)) || in.gcount() > 0) {
    if (!out.write(block, in.gcount())) {
      written = false;
      break;
    }
  }
  bool read_whole = in.eof() && !in.bad();
  out.flush();
  out.close();
  if (written && read_whole && !out.fail()) return APPEND_FILE_DONE;

  // Take the partial copy back.
  if (existed) {
    if (truncate(destination.c_str(), destination_info.st_size) != 0) {
      // Nothing more can be done; the caller keeps the source.
    }
  } else {
    unlink(destination.c_str());
  }
  return APPEND_FILE_FAILED;
}

void AppendFile(std::string destination, std::string source) {
  AppendFileChecked(destination, source);
}
