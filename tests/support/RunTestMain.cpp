// Entry of the run and report tests: one QApplication on the offscreen platform, a fixed
// time zone and the program's font family, so that generated pages can be compared
// exactly; a wrong name in a connection or an invocation fails the test that made it.
#include <QApplication>
#include <QFont>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "core/KavriFonts.h"
#include "support/WiringWarnings.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  harvel_test::FailOnWiringWarnings();
  setenv("TZ", "UTC", 1);
  tzset();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  KavriFonts::InstallSubstitution();
  QApplication::setFont(QFont(KavriFonts::FAMILY, 8));
  return RUN_ALL_TESTS();
}
