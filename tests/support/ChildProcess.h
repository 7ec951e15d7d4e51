#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/OutputReader.h"

namespace harvel_test {

// A program started with a pipe on its standard output; standard error is the test's. The
// test's signal mask and an ignored SIGPIPE are not passed on, so that signals act on the
// program as they do when a user starts it. A program still running at the end is killed.
class ChildProcess {
 public:
  // Standard input: a pipe the test writes into, or /dev/null.
  enum Input { kInputPipe, kInputNull };

  // argv[0] is the program's full path.
  explicit ChildProcess(const std::vector<std::string>& argv, Input input = kInputPipe);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& out() const { return output_.text(); }
  bool signaled() const { return signaled_; }

  bool Write(const std::string& bytes);
  void CloseInput();
  void CloseOutput();
  void Signal(int number);

  std::string ReadLine(int timeout_ms = 10000) { return output_.ReadLine(timeout_ms); }
  bool ReadUntil(const std::string& text, int timeout_ms) {
    return output_.ReadUntil(text, timeout_ms);
  }
  void ReadFor(int milliseconds) { output_.ReadFor(milliseconds); }

  // The wait status once the program has ended; -1 when it did not end within the time.
  int Wait(int timeout_ms = 10000);
  // Waits for the end; the exit code, or -1 when a signal ended the program.
  int WaitExit();
  // Reads the output to its end (or until it has been silent for `silence_ms`), then
  // WaitExit().
  int Finish(int silence_ms = 30000);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  OutputReader output_;
  bool reaped_ = false;
  bool signaled_ = false;
};

}  // namespace harvel_test
