// Entry of the GUI test executables: one QApplication on the offscreen platform, so that
// widgets, screens and queued connections work without a display, and a wrong name in a
// connection or an invocation fails the test that made it.
#include <QApplication>
#include <gtest/gtest.h>

#include "support/WiringWarnings.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  harvel_test::FailOnWiringWarnings();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
