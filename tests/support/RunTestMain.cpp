// Entry of the run and report tests: one QApplication on the offscreen platform, a fixed
// time zone and the program's font family, so that generated pages can be compared
// exactly.
#include <QApplication>
#include <QFont>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "core/KavriFonts.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("TZ", "UTC", 1);
  tzset();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  KavriFonts::InstallSubstitution();
  QApplication::setFont(QFont(KavriFonts::FAMILY, 8));
  return RUN_ALL_TESTS();
}
