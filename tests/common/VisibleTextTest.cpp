#include <gtest/gtest.h>
#include <string>

#include "common/VisibleText.h"

// One text through each place's line ends: tab always stays, CR and LF as the place needs,
// every other control becomes its escape, and the bytes of other characters stay whole.
TEST(CommonVisibleText, ControlsBecomeEscapesAndLineEndsStayWhereKept) {
  const std::string text = std::string("\x1b[31m\a\b\f\x7f\0|\t|\r\n|", 16) +
                           "\xc2\x9b\xc2\x80|\xc2\xa0\xc3\xa9\xe2\x82\xac|\x9b\xc2";
  const std::string controls = "\\x1b[31m\\x07\\x08\\x0c\\x7f\\x00|\t|";
  const std::string rest = "|\\x9b\\x80|\xc2\xa0\xc3\xa9\xe2\x82\xac|\x9b\xc2";
  EXPECT_EQ(VisibleText(text, KeptLineEnds::NONE), controls + "\\x0d\\x0a" + rest);
  EXPECT_EQ(VisibleText(text, KeptLineEnds::LINE_FEED), controls + "\\x0d\n" + rest);
  EXPECT_EQ(VisibleText(text, KeptLineEnds::BOTH), controls + "\r\n" + rest);
  EXPECT_EQ(VisibleText("plain caf\xc3\xa9", KeptLineEnds::NONE), "plain caf\xc3\xa9");
  EXPECT_EQ(VisibleText("", KeptLineEnds::NONE), "");
}
