// Entry of the tests that run on a virtual display of a given resolution (started by
// tests/gui/shell/dialogs_on_display.sh): one QApplication on that display with the program's
// font, as the program sets it at start, so that every font is laid out for the display's
// resolution; a wrong name in a connection or an invocation fails the test that made it.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include "core/KavriFonts.h"
#include "support/WiringWarnings.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  harvel_test::FailOnWiringWarnings();
  QApplication app(argc, argv);
  KavriFonts::InstallSubstitution();
  QFont font(KavriFonts::FAMILY, 8, -1, false);
  font.setStyleHint(QFont::AnyStyle, QFont::PreferDefault);
  QApplication::setFont(font);
  return RUN_ALL_TESTS();
}
