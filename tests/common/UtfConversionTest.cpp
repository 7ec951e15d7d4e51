/*
 * Checks the conversion between wide strings and UTF-8 in both directions, where one malformed
 * unit makes the whole result empty, the same as for empty or null input.
 */
#include <gtest/gtest.h>

#include "common/UtfConversion.h"

TEST(CommonUtfConversion, WideToUtf8) {
  EXPECT_EQ(WideToUtf8(L"plain"), "plain");
  EXPECT_EQ(WideToUtf8(L"\u00e9\u20ac\U0001F600"), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  // The two halves must join into one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};  // UTF-16 held in wchar_t
  EXPECT_EQ(WideToUtf8(pair), "\xf0\x9f\x98\x80");
  const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
  EXPECT_EQ(WideToUtf8(lone), "");
  const wchar_t beyond[] = {0x110000, 0};
  EXPECT_EQ(WideToUtf8(beyond), "");
  EXPECT_EQ(WideToUtf8(L""), "");
  EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(CommonUtfConversion, Utf8ToWide) {
  EXPECT_EQ(Utf8ToWide("\xc3\xa9x\xf0\x9f\x98\x80"), std::wstring(L"\u00e9x\U0001F600"));
  const char* rejected[] = {"\xc3", "\xc3(", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "\xff"};
  for (const char* text : rejected) EXPECT_EQ(Utf8ToWide(text), std::wstring()) << text;
  EXPECT_EQ(Utf8ToWide(""), std::wstring());
  EXPECT_EQ(Utf8ToWide(nullptr), std::wstring());
}
