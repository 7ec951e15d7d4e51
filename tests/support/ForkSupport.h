#pragma once
// What the fork tests and the fork benchmark set up around the programs that fork (built in
// tests/platform/vantor/forking): a system bus of their own with a login-service stand-in, a
// bus socket that never answers, and the forking programs themselves.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace harvel_test {

// A bus daemon on a socket in a temporary folder, configured as a system bus that lets
// anyone own a name and receive signals, with the login-service stand-in on it sending its
// sleep and lock signals every `pace_us` microseconds.
class PrivateSystemBus {
 public:
  explicit PrivateSystemBus(int pace_us);

  // Whether the daemon program is installed at all.
  static bool DaemonInstalled();
  // Empty once both run; otherwise what failed.
  const std::string& error() const { return error_; }
  const std::string& address() const { return address_; }

 private:
  TempFolder folder_;
  std::string address_;
  std::string error_;
  std::unique_ptr<ChildProcess> daemon_;
  std::unique_ptr<ChildProcess> login_service_;
};

// A socket in a temporary folder that accepts every connection and never sends a byte.
class SilentBus {
 public:
  SilentBus();
  ~SilentBus();
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // Empty when the socket could not be made.
  const std::string& address() const { return address_; }

 private:
  void AcceptLoop();

  TempFolder folder_;
  std::string address_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // written to end the accepting thread
  std::vector<int> accepted_;
  std::thread acceptor_;
};

// The forking program (vantor_fork_program) with `arguments`; its report is its last line.
std::vector<std::string> ForkProgramCommand(const std::vector<std::string>& arguments);
// The program that counts the fork handlers' allocations in children
// (vantor_child_allocations, next to the forking program), for `forks` forks.
std::vector<std::string> ChildAllocationsCommand(int forks);

// One "name value" figure of the program's report, -1 when it is not there.
long ReportFigure(const std::string& report, const std::string& name);

}  // namespace harvel_test
