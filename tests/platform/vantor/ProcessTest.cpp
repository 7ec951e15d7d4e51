// Behaviour seen from a second process: the settings file, the single-instance lock, the
// administrator test and the signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"
#include "support/TempFolder.h"
#include "support/VantorTestSupport.h"
#include "vantor/AppMutex.h"
#include "vantor/Settings.h"

using harvel_test::ChildProcess;
using harvel_test::LayOutProbe;
using harvel_test::ProgramFolder;
using harvel_test::TempFolder;

namespace {

bool EndedBySignal(int status, int signal_number) {
  // -1 is what Wait gives for a child that has not ended. It is no wait status, so it is ruled out
  // before the macros take it apart.
  return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

// Sends the signal until the child ends (the first may still be being answered).
int SignalUntilEnded(ChildProcess& child, int signal_number) {
  // Fifty rounds of up to 100 ms bound the loop at about five seconds; the -1 that follows makes
  // EndedBySignal false.
  for (int i = 0; i < 50; ++i) {
    kill(child.pid(), signal_number);
    int status = child.Wait(100);
    if (status != -1) return status;
  }
  return -1;
}

}  // namespace

TEST(VantorSettingsFile, SystemRootComesFromTheFileBesideTheProgram) {
  struct Case {
    std::string settings;
    std::string expected;  // "@" stands for the program folder
  } cases[] = {
      {"system_root=/srv/image/\n", "/srv/image"},
      {"# test machine\r\nsystem_root = /srv/other\r\n", "/srv/other"},
      {"system_root=captured\n", "@/captured"},
      {"unrelated=1\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Each row gets its own folder and its own probe process, so no setting read for one row can
    // carry over to the next.
    ProgramFolder folder;
    std::string probe = LayOutProbe(folder, c.settings);
    ChildProcess child({probe, "root"});
    ASSERT_TRUE(child.started());
    std::string expected = c.expected;
    // For "@/captured", substr(1) leaves "/captured", which is added to folder.bin(): a relative
    // root is expected to count from the program's folder, not from the working directory.
    if (!expected.empty() && expected[0] == '@') expected = folder.bin() + expected.substr(1);
    EXPECT_EQ(child.ReadLine(), "root=" + expected) << c.settings;
    EXPECT_EQ(child.Wait(), 0);
  }
}

TEST(VantorAppMutexProcess, ASecondProcessIsRefusedWhileThisOneHoldsTheLock) {
  TempFolder root;
  ProgramFolder folder;
  std::string probe = LayOutProbe(folder, "system_root=" + root.path() + "\n");
  {
    // With nobody holding the lock the probe gets 0. It has ended before this process acquires, so
    // the refusal further down can be put down to this process alone.
    ChildProcess free_lock({probe, "lock"});
    EXPECT_EQ(free_lock.ReadLine(), "lock=0");
    EXPECT_EQ(free_lock.Wait(), 0);
  }
  // The two processes compete only if they use the same root: the probe reads it from its settings
  // file, this one is given it directly. The lock is still held when the second probe starts.
  vantor::SetSystemRootForTesting(root.path());
  ASSERT_EQ(get_app_mutex()->Acquire(), 0);
  vantor::SetSystemRootForTesting("");
  ChildProcess second({probe, "lock"});
  // to_string has no overload for char, so 'I' is promoted to int and the expected line is
  // "lock=73".
  EXPECT_EQ(second.ReadLine(), "lock=" + std::to_string('I'));
  EXPECT_EQ(second.Wait(), 0);
}

TEST(VantorUserAccountProcess, AnUnprivilegedUserHasNoAdministratorRights) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  ProgramFolder folder;
  std::string probe = LayOutProbe(folder, "");
  {
    // The same probe run as root must answer 1; otherwise a probe that printed 0 for everybody
    // would pass the check below.
    ChildProcess as_root({probe, "admin"});
    EXPECT_EQ(as_root.ReadLine(), "admin=1");
    EXPECT_EQ(as_root.Wait(), 0);
  }
  // setpriv switches user and then executes the probe in the same process, so the line and the
  // exit status read below are the probe's own.
  ChildProcess as_nobody(
      {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", probe, "admin"});
  ASSERT_TRUE(as_nobody.started());
  std::string line = as_nobody.ReadLine();
  int status = as_nobody.Wait();
  EXPECT_EQ(line, "admin=0");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(VantorSignals, WithNothingRegisteredASignalTakesItsDefaultAction) {
  ProgramFolder folder;
  std::string probe = LayOutProbe(folder, "");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ChildProcess child({probe, "idle"});
    // Waiting for "ready" keeps the signal from arriving while the probe is still starting.
    ASSERT_EQ(child.ReadLine(), "ready");
    kill(child.pid(), signal_number);
    EXPECT_TRUE(EndedBySignal(child.Wait(), signal_number)) << signal_number;
  }
}

TEST(VantorSignals, SigtermIsAShutdownQueryAndASecondOneEndsTheProgram) {
  ProgramFolder folder;
  std::string probe = LayOutProbe(folder, "");
  ChildProcess child({probe, "term"});
  ASSERT_EQ(child.ReadLine(), "ready");
  kill(child.pid(), SIGTERM);
  EXPECT_EQ(child.ReadLine(), "shutdown-query");
  EXPECT_EQ(child.Wait(200), -1);  // still running: the handler answered, nothing ended it
  EXPECT_TRUE(EndedBySignal(SignalUntilEnded(child, SIGTERM), SIGTERM));
}

TEST(VantorSignals, ConsoleBreakReachesTheCallbackUntilItIsUnregistered) {
  ProgramFolder folder;
  std::string probe = LayOutProbe(folder, "");
  ChildProcess child({probe, "break"});
  ASSERT_EQ(child.ReadLine(), "ready");
  kill(child.pid(), SIGINT);
  // Each answer is read before the next SIGINT goes out, because a standard signal that is already
  // pending is not queued a second time.
  EXPECT_EQ(child.ReadLine(), "break");
  kill(child.pid(), SIGINT);
  EXPECT_EQ(child.ReadLine(), "break");
  // The third SIGINT is held back until this line has arrived; from then on the default action is
  // expected to end the probe.
  EXPECT_EQ(child.ReadLine(), "breaks=2");
  kill(child.pid(), SIGINT);
  EXPECT_TRUE(EndedBySignal(child.Wait(), SIGINT));
}

TEST(VantorSignals, AProgramThatForksAsItStartsLeavesItsChildFreeToStartThreads) {
  ProgramFolder folder;
  std::string probe = LayOutProbe(folder, "");
  // Each start catches the library's signal thread at another point of its own start.
  for (int start = 0; start < 30; ++start) {
    ChildProcess child({probe, "fork"}, ChildProcess::kInputNull);
    // The assertion leaves the test at the first start that does not exit with 0, and the message
    // tells which of the 30 it was.
    ASSERT_EQ(child.WaitExit(), 0) << "start " << start;
  }
}
