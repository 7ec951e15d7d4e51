/*
 * Checks the string helpers behind get_string_handler(): splitting, filtering, ASCII case, digit
 * tests, bounded buffers and UTF-8 conversion. Some helpers change a std::string in place or
 * append to it, while the bounded ones fill a caller's array and report through a return code. The
 * buffer tests run in sequence on one array, so an append depends on what the call before it left
 * there.
 */
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "vantor/StringHandler.h"

namespace {
StringHandler* Strings() { return get_string_handler(); }
}  // namespace

TEST(VantorStringHandler, SplitSkipsEmptyPieces) {
  struct Case {
    std::string text;
    std::string delimiters;
    std::vector<std::string> pieces;
  } cases[] = {
      {"q,e", ",", {"q", "e"}},
      {",", ",", {}},
      {"", ",", {}},
      {",,a,,b,", ",", {"a", "b"}},
      {"a b;c", " ;", {"a", "b", "c"}},
      {"whole", "", {"whole"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Strings()->Split(c.text, c.delimiters), c.pieces) << c.text;
  }
}

TEST(VantorStringHandler, BlanksAndControlCharacters) {
  std::string out = "x";
  Strings()->RemoveSpaces("a b\tc ", out);
  EXPECT_EQ(out, "xab\tc");  // appended, tabs kept

  std::string printable;
  // Besides codes below 0x20, 0x7f and the two bytes c3 a9 are dropped, so UTF-8 text loses its
  // accented letters; '~' (0x7e) stays.
  Strings()->RemoveControlCharacters("a\x01\tb\x7f\xc3\xa9~", printable);
  EXPECT_EQ(printable, "ab~");

  for (auto [in, trimmed] : std::vector<std::pair<std::string, std::string>>{
           {"   ", ""}, {"  a b ", "a b"}, {"\ta ", "\ta"}, {"", ""}}) {
    // Trim takes off spaces but no tabs, which is why "\ta " keeps its first character.
    Strings()->Trim(in);
    EXPECT_EQ(in, trimmed);
  }
}

TEST(VantorStringHandler, CaseTouchesAsciiOnly) {
  std::string text = "Straße-Ä1z";
  Strings()->ToUpper(text);
  EXPECT_EQ(text, "STRAßE-Ä1Z");
  Strings()->ToLower(text);
  EXPECT_EQ(text, "straße-Ä1z");
  EXPECT_FALSE(Strings()->IsUpperCase(""));
  EXPECT_TRUE(Strings()->IsUpperCase("ABC_1"));
  EXPECT_FALSE(Strings()->IsUpperCase("ABc"));
}

TEST(VantorStringHandler, IsNumberLooksAtDigitsUpToTheLimit) {
  // Empty text passes, so a caller that needs at least one digit must check for that itself. With
  // a limit of 2, "12a" passes because the 'a' is not reached.
  EXPECT_TRUE(Strings()->IsNumber("", 10));
  EXPECT_TRUE(Strings()->IsNumber("0123", 10));
  EXPECT_FALSE(Strings()->IsNumber("12a", 10));
  EXPECT_TRUE(Strings()->IsNumber("12a", 2));
  EXPECT_FALSE(Strings()->IsNumber("-1", 10));
}

TEST(VantorStringHandler, BoundedFormattingAndCopying) {
  // Eight bytes hold seven characters and the NUL. "too long!" has nine, so Format fails and
  // empties the buffer, while FormatTruncated keeps the first seven and returns -1.
  char buffer[8];
  EXPECT_EQ(Strings()->Format(buffer, sizeof(buffer), "%03d|%s", 7, "ab"), 0);
  EXPECT_STREQ(buffer, "007|ab");
  EXPECT_NE(Strings()->Format(buffer, sizeof(buffer), "%s", "too long!"), 0);
  EXPECT_STREQ(buffer, "");

  EXPECT_EQ(Strings()->FormatTruncated(buffer, sizeof(buffer), "%s", "too long!"), -1);
  EXPECT_STREQ(buffer, "too lon");
  EXPECT_EQ(Strings()->FormatTruncated(buffer, sizeof(buffer), "%d", 42), 2);

  EXPECT_EQ(Strings()->CopyN(buffer, sizeof(buffer), "abcdef", 3), 0);
  EXPECT_STREQ(buffer, "abc");
  // The count 10 is an upper bound: copying stops at the end of "defg", and 3 + 4 characters fill
  // the buffer exactly. One more letter gives ERANGE and also discards the text already there.
  EXPECT_EQ(Strings()->AppendN(buffer, sizeof(buffer), "defg", 10), 0);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(Strings()->AppendN(buffer, sizeof(buffer), "h", 1), ERANGE);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Strings()->CopyN(buffer, sizeof(buffer), "12345678", 8), ERANGE);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Strings()->LengthN("abc", 2), 2u);
  EXPECT_EQ(Strings()->LengthN(nullptr, 2), 0u);
}

TEST(VantorStringHandler, WideConversionsAreUtf8) {
  // The four characters take 1, 2, 3 and 4 bytes in UTF-8; with the NUL that makes 11, the size of
  // the array below.
  const wchar_t wide[] = L"a\u00e9\u20ac\U0001F600";
  const char utf8[] = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  size_t needed = 0;
  // A null target of size 0 asks for the space needed, and the answer includes the NUL.
  ASSERT_EQ(Strings()->WideToMultiByte(&needed, nullptr, 0, wide, 100), 0);
  EXPECT_EQ(needed, sizeof(utf8));
  char narrow[32];
  size_t converted = 0;
  ASSERT_EQ(Strings()->WideToMultiByte(&converted, narrow, sizeof(narrow), wide, 100), 0);
  EXPECT_STREQ(narrow, utf8);
  EXPECT_EQ(converted, sizeof(utf8));
  // Four bytes would hold 'a' and the two-byte letter, but the result is emptied instead of cut.
  EXPECT_EQ(Strings()->WideToMultiByte(&converted, narrow, 4, wide, 100), ERANGE);
  EXPECT_STREQ(narrow, "");

  wchar_t back[16];
  ASSERT_EQ(Strings()->MultiByteToWide(&converted, back, 16, utf8, 100), 0);
  EXPECT_EQ(std::wstring(back), std::wstring(wide));
  // Four characters and the NUL: with the 32-bit wchar_t of Linux, U+1F600 takes a single element.
  EXPECT_EQ(converted, 5u);
  // 0xc3 opens a two-byte sequence, and '(' cannot continue it.
  EXPECT_EQ(Strings()->MultiByteToWide(&converted, back, 16, "\xc3(", 100), EILSEQ);
  EXPECT_EQ(Strings()->WideLengthN(nullptr, 5), 0u);
  EXPECT_EQ(Strings()->WideLengthN(L"abc", 5), 3u);
}

TEST(VantorStringHandler, BufferAndNulHelpers) {
  // The explicit length carries the text past the NUL; building from the bare literal would stop
  // at "ab".
  std::string with_nul = Strings()->FromBuffer("ab\0cd", 5);
  EXPECT_EQ(with_nul.size(), 5u);
  EXPECT_EQ(Strings()->UpToNul(with_nul), "ab");
  EXPECT_EQ(Strings()->UpToNul("plain"), "plain");
  EXPECT_EQ(Strings()->CompareN("abcX", "abcY", 3), 0);
}
