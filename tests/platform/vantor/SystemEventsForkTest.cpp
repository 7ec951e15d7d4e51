// Children forked by a program that registers system events, while the library's threads
// work. Each case runs the forking program (vantor_fork_program) in a process of its own, so
// that the library starts there from scratch; the program kills a child that hangs and
// counts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/ForkSupport.h"
#include "support/TempFolder.h"

namespace {

using harvel_test::ChildProcess;
using harvel_test::ReportFigure;

// Sanitizer builds run several times slower.
int Scaled(int milliseconds) { return milliseconds * HARVEL_TIMEOUT_SCALE; }

// The program's report, empty when it gave none within `timeout_ms`.
std::string RunForkProgram(const std::vector<std::string>& arguments, int timeout_ms) {
  ChildProcess program(harvel_test::ForkProgramCommand(arguments), ChildProcess::kInputNull);
  std::string report = program.ReadLine(timeout_ms);
  // Without a report the program is still stuck: it is killed at once.
  const int status = program.Wait(report.empty() ? 0 : Scaled(10000));
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  return report;
}

}  // namespace

// The children inherit condition variables that record the parent's waiters (the
// delivering threads, the dispatcher); a child that woke through them would wait for good.
TEST(VantorSystemEventsFork, ChildrenForkedWhileThreadsDeliverDeliverThemselves) {
  const std::string report =
      RunForkProgram({"deliver", "120", std::to_string(Scaled(3000))}, Scaled(40000));
  EXPECT_EQ(ReportFigure(report, "forked"), 120) << report;
  EXPECT_EQ(ReportFigure(report, "hung"), 0) << report;
  EXPECT_EQ(ReportFigure(report, "failed"), 0) << report;
}

TEST(VantorSystemEventsFork, ChildrenThatRegisterGetBusEventsOfTheirOwn) {
  if (!harvel_test::PrivateSystemBus::DaemonInstalled()) {
    GTEST_SKIP() << "dbus-daemon is not installed";
  }
  // The stand-in sends both signals every millisecond, so events flow at every fork.
  harvel_test::PrivateSystemBus bus(1000);
  ASSERT_EQ(bus.error(), "");
  const std::string report =
      RunForkProgram({"bus", bus.address(), "30", std::to_string(Scaled(3000))}, Scaled(30000));
  EXPECT_GT(ReportFigure(report, "parent_events"), 0) << report;
  EXPECT_GT(ReportFigure(report, "parent_locks"), 0) << report;
  EXPECT_EQ(ReportFigure(report, "forked"), 30) << report;
  EXPECT_EQ(ReportFigure(report, "got"), 30) << report;
}

// The watcher signs in to a bus that takes the connection and never answers: a fork must
// not wait for the sign-in (which gives up only after a minute and a half).
TEST(VantorSystemEventsFork, AForkDoesNotWaitForABusThatNeverAnswers) {
  harvel_test::SilentBus silent;
  ASSERT_NE(silent.address(), "");
  const std::string report = RunForkProgram({"first-fork", silent.address()}, Scaled(15000));
  EXPECT_GE(ReportFigure(report, "first_fork_us"), 0) << "no fork within the time";
}

// A forked child has no signal thread of its own until it registers; from then on it gets its
// signals by the parent's rules, and until then as any process does.
TEST(VantorSystemEventsFork, AChildThatRegistersGetsItsSignalsAsTheParentDoes) {
  const std::string term = "/sig" + std::to_string(SIGTERM);
  const std::string hup = "/sig" + std::to_string(SIGHUP);
  struct Case {
    const char* keys;  // what each child registers: "term", "hup", "both" or "none"
    // r: the child has registered; T, H: a signal; t, h: its handler ran; *: the last signal
    // again until the child ends (one that comes while the first's handler runs is dropped)
    const char* script;
    std::string outcome;  // the handlers that ran, and how the child ended
  } cases[] = {
      {"both", "rTHth.", "HT/exit0"},
      // A child that registers nothing is ended by the signal, as any process is.
      {"none", "rT", "-/sig" + std::to_string(SIGTERM)},
      // A further one after the handler of the first answered ends the child.
      {"both", "rTtT*", "T" + term},
      {"both", "rHhH*", "H" + hup},
      // Nothing registered for it.
      {"term", "rH", "-" + hup},
  };
  for (const Case& c : cases) {
    const std::string report = RunForkProgram(
        {"signals", c.keys, c.script, c.outcome, "5", std::to_string(Scaled(5000))}, Scaled(60000));
    EXPECT_EQ(ReportFigure(report, "expected"), 5) << c.keys << " " << c.script << ": " << report;
  }
}

// The kernel gives a signal to any thread that does not block it, and in a child the threads
// made before it registered do not: wherever the child registers from, the signals reach the
// handlers all the same.
TEST(VantorSystemEventsFork, AChildGetsItsSignalsWhicheverThreadRegisters) {
#if defined(__SANITIZE_THREAD__)
  // The sanitizer runs a signal's handler only once the thread that received it calls into the
  // sanitizer again, which a child's waiting thread that does not block the signal may never do.
  GTEST_SKIP() << "ThreadSanitizer does not pass on signals to a forked child's own threads";
#endif
  const std::string term = "/sig" + std::to_string(SIGTERM);
  struct Case {
    const char* where;  // "thread": a thread registers; "after-thread": once a thread runs
    const char* script;
    std::string outcome;
  } cases[] = {
      {"thread", "rTHth.", "HT/exit0"},
      {"after-thread", "rTHth.", "HT/exit0"},
      // A further one still ends the child, and one with nothing registered too.
      {"thread", "rTtT*", "T" + term},
      {"after-thread", "rTtT*", "T" + term},
  };
  for (const Case& c : cases) {
    const std::string report = RunForkProgram(
        {"signals", "both", c.script, c.outcome, "5", std::to_string(Scaled(5000)), c.where},
        Scaled(60000));
    EXPECT_EQ(ReportFigure(report, "expected"), 5) << c.where << " " << c.script << ": " << report;
  }
  const std::string report = RunForkProgram(
      {"signals", "none", "rT", "-" + term, "5", std::to_string(Scaled(5000)), "after-thread"},
      Scaled(60000));
  EXPECT_EQ(ReportFigure(report, "expected"), 5) << report;
}

// A program that registers nothing forks children that register the shutdown query, and sends
// each a SIGTERM while it may still be registering. Every signal is answered by the handler or
// ends the child as it would end any process: none is lost, and no thread spins with it.
TEST(VantorSystemEventsFork, ASignalSentWhileAChildRegistersIsAnsweredOrEndsIt) {
  struct Case {
    const char* where;
    // Enough that a race which one child in several hundred meets shows up.
    int children;
  };
  std::vector<Case> cases = {{"main", 4000}};
#if !defined(__SANITIZE_THREAD__)
  // The sanitizer runs a signal's handler only once the thread that received it calls into the
  // sanitizer again, which the main thread of a child that registered on another does not do.
  cases.push_back({"thread", 1000});
#endif
  for (const Case& c : cases) {
    const std::string children = std::to_string(c.children);
    // Thousands of children, each starting the library's threads, take a busy machine well
    // over a minute: the bound goes with their number.
    const std::string report = RunForkProgram(
        {"term-while-registering", children, "100", "400", std::to_string(Scaled(1000)), c.where},
        Scaled(50 * c.children));
    EXPECT_EQ(ReportFigure(report, "forked"), c.children) << c.where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "lost"), 0) << c.where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "spinning"), 0) << c.where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "other"), 0) << c.where << ": " << report;
  }
}

// A registered child's own children are born with the handlers that pass the signals on, and
// have no signal thread to pass them to. A SIGTERM sent right after each fork must end every
// one of them all the same, as it ends any process, wherever the child registered from; and so
// it must in children made without the fork handlers, which keep those handlers for good.
TEST(VantorSystemEventsFork, TheChildrenOfARegisteredChildEndByASignalSentAtOnce) {
  std::vector<const char*> wheres = {"main", "thread"};
#if !defined(__SANITIZE_THREAD__)
  // The sanitizer holds a caught signal back for its own points in a thread, which a child
  // made past its fork handling never reaches.
  wheres.push_back("thread-bare");
#endif
  for (const char* where : wheres) {
    const std::string report = RunForkProgram(
        {"grandchildren", where, "200", "0", std::to_string(Scaled(3000))}, Scaled(60000));
    EXPECT_EQ(ReportFigure(report, "forked"), 200) << where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "by_term"), 200) << where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "hung"), 0) << where << ": " << report;
  }
}

// A child that registers and then, as a daemon does, closes every descriptor from 3 up and
// opens files in their place: its signals still reach the handlers, its signal thread waits
// without a core, and nothing the library sends itself lands in those files.
TEST(VantorSystemEventsFork, AChildThatClosesItsDescriptorsGetsItsSignals) {
  harvel_test::TempFolder folder;
  ASSERT_NE(folder.path(), "");
  // "main": every thread blocks the signals; otherwise one made before registering does not.
  for (const char* where : {"main", "thread", "after-thread"}) {
    const std::string report = RunForkProgram(
        {"daemon", where, "4", std::to_string(Scaled(5000)), folder.path()}, Scaled(50000));
    EXPECT_EQ(ReportFigure(report, "forked"), 4) << where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "handled"), 4) << where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "spinning"), 0) << where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "written"), 0) << where << ": " << report;
    EXPECT_EQ(ReportFigure(report, "hung"), 0) << where << ": " << report;
  }
}

// A handler that answers another thread's delivery forks. The waiting thread and its answer
// are not in the child, and the threads the child makes may take its stack: the child's
// library must not touch the event once the handler returns.
TEST(VantorSystemEventsFork, AChildForkedInAHandlerGoesOnWithoutTheParentsEvent) {
  for (const char* shape : {"thread", "register"}) {
    const std::string report =
        RunForkProgram({"handler-fork", shape, "10", std::to_string(Scaled(10000))}, Scaled(30000));
    EXPECT_EQ(ReportFigure(report, "forked"), 10) << shape << ": " << report;
    EXPECT_EQ(ReportFigure(report, "crashed"), 0) << shape << ": " << report;
    EXPECT_EQ(ReportFigure(report, "failed"), 0) << shape << ": " << report;
    EXPECT_EQ(ReportFigure(report, "wrong_answers"), 0) << shape << ": " << report;
  }
}

// A break callback that forks goes on in the child as its break thread: the child's own
// breaks come to it there, one call after the other.
TEST(VantorSystemEventsFork, AChildForkedInABreakCallbackHasOneBreakThread) {
  const std::string report =
      RunForkProgram({"break-fork", "5", std::to_string(Scaled(10000))}, Scaled(30000));
  EXPECT_EQ(ReportFigure(report, "forked"), 5) << report;
  EXPECT_EQ(ReportFigure(report, "failed"), 0) << report;
}

// The bus library starts a bus program with a fork on the watcher's thread. That fork must not
// wait for the watcher, that is for itself; nor may a fork on another thread that waits for
// the watcher hang on it (the C library runs one fork after the other).
TEST(VantorSystemEventsFork, AForkOnTheBusThreadAndTheForksAroundItReturn) {
  const std::string report =
      RunForkProgram({"bus-thread-fork", std::to_string(Scaled(10000))}, Scaled(20000));
  for (const char* fork : {"bus_fork_us", "first_fork_us", "later_fork_us"}) {
    const long took_us = ReportFigure(report, fork);
    EXPECT_GE(took_us, 0) << fork << " did not return: " << report;
    EXPECT_LT(took_us, Scaled(1000) * 1000L) << fork << ": " << report;
  }
}

// A parent's thread may hold the allocator's lock at the fork, and not every allocator takes
// its locks around a fork: a child whose fork handlers allocated or freed would wait for good.
// The program counts the calls of operator new and delete between the fork and fork()'s
// return in each child, with a signal answered, a handler running and events queued behind it.
TEST(VantorSystemEventsFork, TheForkHandlersAllocateAndFreeNothingInTheChild) {
  ChildProcess program(harvel_test::ChildAllocationsCommand(20), ChildProcess::kInputNull);
  const std::string report = program.ReadLine(Scaled(30000));
  const int status = program.Wait(report.empty() ? 0 : Scaled(10000));
  ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  EXPECT_EQ(ReportFigure(report, "forks"), 20) << report;
  EXPECT_EQ(ReportFigure(report, "failed"), 0) << report;
  EXPECT_EQ(ReportFigure(report, "most"), 0) << report;
}
