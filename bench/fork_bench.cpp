// Forked children of a program that registers system events (vantor_fork_program):
//   (a) of CHILDREN children forked while two threads deliver, how many hang (2 s each);
//   (b) of BUS-CHILDREN children that register while the login-service stand-in sends its
//       signals every millisecond, how many get a bus event of their own within 3 s;
//   (c) the first fork after registering, with a bus socket that accepts and never
//       answers, and with no bus at all.
//
//   fork_bench [CHILDREN [BUS-CHILDREN]]     (default 201 and 21)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ForkSupport.h"

namespace {

// The program's report; empty when it did not end within `timeout_ms`.
std::string Run(const std::vector<std::string>& arguments, int timeout_ms) {
  harvel_test::ChildProcess program(harvel_test::ForkProgramCommand(arguments),
                                    harvel_test::ChildProcess::kInputNull);
  std::string report = program.ReadLine(timeout_ms);
  if (program.Wait(5000) == -1) return "";
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  const int children = argc > 1 ? atoi(argv[1]) : 201;
  const int bus_children = argc > 2 ? atoi(argv[2]) : 21;
  if (children <= 0 || bus_children <= 0) {
    fprintf(stderr, "usage: fork_bench [CHILDREN [BUS-CHILDREN]]\n");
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
  return 0;
}
