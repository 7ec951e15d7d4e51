#pragma once
#include <string>

namespace harvel_test {

// Reads another process's output from a pipe or terminal with time limits, keeping all of
// it in text(). The descriptor stays its owner's.
class OutputReader {
 public:
  void set_fd(int fd) { fd_ = fd; }
  const std::string& text() const { return text_; }
  bool ended() const { return ended_; }

  // Reads what arrives within `timeout_ms`; false when nothing came or the output ended.
  bool ReadSome(int timeout_ms);
  // Reads for the whole time, or until the output ends.
  void ReadFor(int milliseconds);
  // Reads until `text` has appeared; false when it did not within the time.
  bool ReadUntil(const std::string& text, int timeout_ms);
  // The next line without its "\n", the rest at the end of the output, empty after the
  // timeout.
  std::string ReadLine(int timeout_ms = 10000);

 private:
  int fd_ = -1;
  bool ended_ = false;
  std::string text_;
  size_t line_start_ = 0;  // where the next ReadLine begins in text_
};

}  // namespace harvel_test
