// Forked children of a program that registers system events (vantor_fork_program):
//   (a) of CHILDREN children forked while two threads deliver, how many hang (2 s each);
//   (b) of BUS-CHILDREN children that register while the login-service stand-in sends its
//       signals every millisecond, how many get a bus event of their own within 3 s;
//   (c) the first fork after registering, with a bus socket that accepts and never
//       answers, and with no bus at all;
//   (d) of SIGNAL-CHILDREN children that register the shutdown and log-off queries and get
//       SIGTERM and then SIGHUP, in how many both handlers run (3 s each);
//   (e) a fork on the bus watcher's thread (the bus library starting a bus program), one on
//       the main thread at once and one on another thread after it (10 s at most);
//   (f) the most operator new and delete calls one of 50 children makes in the library's fork
//       handlers (vantor_child_allocations);
//   (g) of SIGNAL-CHILDREN children that register from a thread they make, and of as many that
//       register once a thread of theirs runs, in how many both handlers run (3 s each);
//   (h) of 10 children forked in a handler that answers another thread's delivery, and that
//       make a thread there (or register there), how many end by a signal;
//   (i) of 10 children forked in a break callback, that get four breaks 10 ms apart, in how
//       many calls overlap or more than one break thread runs.
//
//   fork_bench [CHILDREN [BUS-CHILDREN [SIGNAL-CHILDREN]]]     (default 201, 21 and 50)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ForkSupport.h"

namespace {

// The command's report; empty when it did not end within `timeout_ms`.
std::string RunCommand(const std::vector<std::string>& command, int timeout_ms) {
  harvel_test::ChildProcess program(command, harvel_test::ChildProcess::kInputNull);
  std::string report = program.ReadLine(timeout_ms);
  if (program.Wait(5000) == -1) return "";
  return report;
}

// The forking program's report.
std::string Run(const std::vector<std::string>& arguments, int timeout_ms) {
  return RunCommand(harvel_test::ForkProgramCommand(arguments), timeout_ms);
}

// A fork's time from the report, or that it did not return.
std::string ForkTime(const std::string& report, const char* name) {
  const long took_us = harvel_test::ReportFigure(report, name);
  if (took_us < 0) return "no return";
  char text[32];
  snprintf(text, sizeof(text), "%.1f ms", took_us / 1000.0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int children = argc > 1 ? atoi(argv[1]) : 201;
  const int bus_children = argc > 2 ? atoi(argv[2]) : 21;
  const int signal_children = argc > 3 ? atoi(argv[3]) : 50;
  if (children <= 0 || bus_children <= 0 || signal_children <= 0) {
    fprintf(stderr, "usage: fork_bench [CHILDREN [BUS-CHILDREN [SIGNAL-CHILDREN]]]\n");
    return 2;
  }

  std::string report = Run({"deliver", std::to_string(children), "2000"}, 600000);
  printf("(a) forked while delivering: %s\n", report.empty() ? "no report" : report.c_str());

  if (!harvel_test::PrivateSystemBus::DaemonInstalled()) {
    printf("(b) bus events in children: no bus daemon installed\n");
  } else {
    harvel_test::PrivateSystemBus bus(1000);
    if (!bus.error().empty()) {
      printf("(b) bus events in children: %s\n", bus.error().c_str());
    } else {
      report = Run({"bus", bus.address(), std::to_string(bus_children), "3000"}, 120000);
      printf("(b) children that register, event within 3 s: %s\n",
             report.empty() ? "no report" : report.c_str());
    }
  }

  {
    harvel_test::SilentBus silent;
    report = Run({"first-fork", silent.address()}, 200000);
    printf("(c) first fork after Register, bus never answers: %.1f ms\n",
           harvel_test::ReportFigure(report, "first_fork_us") / 1000.0);
  }
  {
    harvel_test::TempFolder empty;
    report = Run({"first-fork", "unix:path=" + (empty / "none")}, 200000);
    printf("(c) first fork after Register, no bus: %.1f ms\n",
           harvel_test::ReportFigure(report, "first_fork_us") / 1000.0);
  }

  report = Run({"signals", "both", "rTHth.", "HT/exit0", std::to_string(signal_children), "3000"},
               signal_children * 4000 + 10000);
  printf("(d) children whose SIGTERM and SIGHUP handlers both ran: %ld of %d (%s)\n",
         harvel_test::ReportFigure(report, "expected"), signal_children,
         report.empty() ? "no report" : report.c_str());

  report = Run({"bus-thread-fork", "10000"}, 20000);
  printf(
      "(e) fork on the bus thread: %s; at once on the main thread: %s; after it on another "
      "thread: %s\n",
      ForkTime(report, "bus_fork_us").c_str(), ForkTime(report, "first_fork_us").c_str(),
      ForkTime(report, "later_fork_us").c_str());

  report = RunCommand(harvel_test::ChildAllocationsCommand(50), 120000);
  printf("(f) allocations and frees in a child's fork handlers, most of 50 children: %ld (%s)\n",
         harvel_test::ReportFigure(report, "most"), report.empty() ? "no report" : report.c_str());

  for (const char* where : {"thread", "after-thread"}) {
    report = Run(
        {"signals", "both", "rTHth.", "HT/exit0", std::to_string(signal_children), "3000", where},
        signal_children * 4000 + 10000);
    printf(
        "(g) children registering %s whose SIGTERM and SIGHUP handlers both ran: %ld of %d (%s)\n",
        where, harvel_test::ReportFigure(report, "expected"), signal_children,
        report.empty() ? "no report" : report.c_str());
  }

  for (const char* shape : {"thread", "register"}) {
    report = Run({"handler-fork", shape, "10", "10000"}, 30000);
    printf("(h) children forked in a handler (%s) ended by a signal: %ld of 10 (%s)\n", shape,
           harvel_test::ReportFigure(report, "crashed"),
           report.empty() ? "no report" : report.c_str());
  }

  report = Run({"break-fork", "10", "10000"}, 30000);
  printf(
      "(i) children forked in a break callback with overlapping calls: %ld, more than one break "
      "thread: %ld, of 10 (%s)\n",
      harvel_test::ReportFigure(report, "overlapped"),
      harvel_test::ReportFigure(report, "many_threads"),
      report.empty() ? "no report" : report.c_str());
  return 0;
}
