/*
 * Gathers a descriptor's output in text_, one poll and one read per ReadSome; the other methods
 * repeat that call against a steady-clock deadline. Nothing is removed from text_: ReadLine only
 * moves line_start_ forward, so ReadUntil and ReadLine can be mixed.
 */
#include "support/OutputReader.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace harvel_test {

namespace {

using Clock = std::chrono::steady_clock;

// Cut off at 0, because poll takes a negative timeout as waiting without limit.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

bool OutputReader::ReadSome(int timeout_ms) {
  if (fd_ < 0 || ended_) return false;
  struct pollfd entry = {fd_, POLLIN, 0};
  if (poll(&entry, 1, timeout_ms) <= 0) return false;
  char buffer[65536];  // a whole pipe's worth at once
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  // An error counts as the end too: a Linux terminal's master side fails with EIO, rather than
  // giving 0, once the other side has closed.
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  text_.append(buffer, static_cast<size_t>(n));
  return true;
}

void OutputReader::ReadFor(int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (int left = milliseconds; left > 0 && !ended_; left = MillisecondsLeft(deadline)) {
    ReadSome(left);
  }
}

bool OutputReader::ReadUntil(const std::string& text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Searches from the start of text_, so text that arrived before this call also counts.
  while (text_.find(text) == std::string::npos) {
    const int left = MillisecondsLeft(deadline);
    if (left <= 0 || !ReadSome(left)) return false;
  }
  return true;
}

std::string OutputReader::ReadLine(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const size_t end = text_.find('\n', line_start_);
    if (end != std::string::npos) {
      std::string line = text_.substr(line_start_, end - line_start_);
      line_start_ = end + 1;
      return line;
    }
    if (ended_) {
      std::string rest = text_.substr(line_start_);
      line_start_ = text_.size();
      return rest;
    }
    const int left = MillisecondsLeft(deadline);
    // When the read met the end, the loop goes round once more to return the unfinished line.
    // After a timeout, a partial line stays for the next call.
    if (left <= 0 || (!ReadSome(left) && !ended_)) return std::string();
  }
}

}  // namespace harvel_test
