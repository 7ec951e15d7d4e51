// The console on a terminal of its own: a pseudo-terminal that is the probe's controlling
// terminal, so that the probe is in its foreground process group.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/OutputReader.h"
#include "support/ProgramFolder.h"
#include "support/VantorTestSupport.h"

using harvel_test::LayOutProbe;
using harvel_test::ProgramFolder;

namespace {

class Terminal {
 public:
  explicit Terminal(const std::string& probe) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    std::string name = ptsname(master_);
    slave_ = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return;
    // Once forked, the child may change the modes at any moment.
    modes_at_start_ = LocalModes();
    output_.set_fd(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      execl(probe.c_str(), probe.c_str(), "keys", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  tcflag_t modes_at_start() const { return modes_at_start_; }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next output line; the terminal turns "\n" into "\r\n".
  std::string ReadLine() {
    std::string line = output_.ReadLine();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  tcflag_t LocalModes() const {
    struct termios mode;
    if (tcgetattr(slave_, &mode) != 0) return 0;
    return mode.c_lflag;
  }

  int Wait() {
    int status = -1;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  tcflag_t modes_at_start_ = 0;
  harvel_test::OutputReader output_;
};

const tcflag_t kLineModes = ICANON | ECHO;

}  // namespace

TEST(VantorConsole, OnlyALoneEscapeCountsAndTheTerminalIsRestoredAtTheEnd) {
  ProgramFolder folder;
  Terminal terminal(LayOutProbe(folder, ""));
  ASSERT_TRUE(terminal.started());
  ASSERT_EQ(terminal.modes_at_start() & kLineModes, kLineModes);
  ASSERT_EQ(terminal.ReadLine(), "ready");
  tcflag_t modes = terminal.LocalModes();
  EXPECT_EQ(modes & kLineModes, 0u);
  EXPECT_NE(modes & ISIG, 0u);  // Ctrl+C still raises the break

  terminal.Type("\x1b[A");  // an arrow key: not an Escape
  // Mostly read on its own, as a key pressed alone; read with the Escape after it, it gives
  // the same keys.
  usleep(100000);
  terminal.Type("\x1b");
  EXPECT_EQ(terminal.ReadLine(), "key=27");
  terminal.Type("\x1bOPa");  // a function key, then a letter
  EXPECT_EQ(terminal.ReadLine(), "key=97");
  terminal.Type("q");
  EXPECT_EQ(terminal.ReadLine(), "done");
  int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(terminal.LocalModes() & kLineModes, kLineModes);
}

TEST(VantorConsole, AnEndingSignalRestoresTheTerminalToo) {
  ProgramFolder folder;
  Terminal terminal(LayOutProbe(folder, ""));
  ASSERT_TRUE(terminal.started());
  ASSERT_EQ(terminal.ReadLine(), "ready");
  EXPECT_EQ(terminal.LocalModes() & kLineModes, 0u);
  kill(terminal.pid(), SIGTERM);
  int status = terminal.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(terminal.LocalModes() & kLineModes, kLineModes);
}
