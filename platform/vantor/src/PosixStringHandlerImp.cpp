/*
 * Implements the string utilities as a singleton without state: byte-wise tests and edits on
 * std::string, and bounded writes into caller buffers. Format, CopyN, AppendN and the two
 * converters return 0 or an errno value, and on failure leave an empty string wherever there is a
 * buffer to hold one. FormatTruncated instead returns a length or -1 and keeps the text that
 * fitted.
 */
#include "PosixStringHandlerImp.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "Utf8Codec.h"

namespace {

// Independent of the locale; bytes above 0x7F pass unchanged, so UTF-8 sequences survive ToUpper
// and ToLower.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Never deleted, so it stays usable while static objects are destroyed at exit.
PosixStringHandlerImp* PosixStringHandlerImp::Instance() {
  static PosixStringHandlerImp* instance = new PosixStringHandlerImp;
  return instance;
}

// Digits only, with no sign or point. Null or empty text has length 0, skips the loop and returns
// true.
bool PosixStringHandlerImp::IsNumber(const char* text, size_t max) {
  size_t length = Instance()->LengthN(text, max);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Appends to out without clearing it. The two strings must be different objects, since push_back
// may invalidate the iteration over in.
void PosixStringHandlerImp::RemoveSpaces(const std::string& in, std::string& out) {
  for (char c : in) {
    if (c != ' ') out.push_back(c);
  }
}

// Keeps 0x20 to 0x7E, so besides control characters it drops tabs, newlines and every byte of a
// non-ASCII UTF-8 character. Appends to out like RemoveSpaces.
void PosixStringHandlerImp::RemoveControlCharacters(const std::string& in, std::string& out) {
  for (char c : in) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E) out.push_back(c);
  }
}

void PosixStringHandlerImp::Trim(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  // Text that is empty or all spaces must stop here: substr throws when its start is npos.
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
}

// True when upper-casing changes nothing, so "A1" and "123" pass and "Ab" does not.
bool PosixStringHandlerImp::IsUpperCase(std::string text) {
  if (text.empty()) return false;
  std::string upper = text;
  ToUpper(upper);
  return upper == text;
}

void PosixStringHandlerImp::ToUpper(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
}

void PosixStringHandlerImp::ToLower(std::string& text) {
  for (char& c : text) c = AsciiLower(c);
}

// Neither pointer may be null: strncmp does not check them.
int PosixStringHandlerImp::CompareN(const char* a, const char* b, size_t count) {
  return strncmp(a, b, count);
}

int PosixStringHandlerImp::Format(char* buffer, size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0) return EINVAL;
  if (format == nullptr) {
    buffer[0] = '\0';
    return EINVAL;
  }
  va_list args;
  va_start(args, format);
  int written = vsnprintf(buffer, size, format, args);
  va_end(args);
  if (written < 0) {
    buffer[0] = '\0';
    return EINVAL;
  }
  // vsnprintf returns the length the full text needs, without the terminator. With size 4, "abc"
  // gives 3 and fits; "abcd" gives 4 and is refused.
  if (static_cast<size_t>(written) >= size) {
    buffer[0] = '\0';
    return ERANGE;
  }
  return 0;
}

// count limits what is read and size what is written. With size 4, "abcdef" and count 3 stores
// "abc"; count 4 returns ERANGE, as no room is left for the terminator.
int PosixStringHandlerImp::CopyN(char* destination, size_t size, const char* source, size_t count) {
  if (destination == nullptr || size == 0) return EINVAL;
  if (source == nullptr) {
    destination[0] = '\0';
    return EINVAL;
  }
  size_t length = strnlen(source, count);
  if (length >= size) {
    destination[0] = '\0';
    return ERANGE;
  }
  // memmove, because source may overlap destination.
  memmove(destination, source, length);
  destination[length] = '\0';
  return 0;
}

int PosixStringHandlerImp::AppendN(char* destination, size_t size, const char* source,
                                   size_t count) {
  if (destination == nullptr || size == 0) return EINVAL;
  size_t present = strnlen(destination, size);
  // present equals size when destination has no terminator within its bounds, so there is no end
  // to append to.
  if (present == size || source == nullptr) {
    destination[0] = '\0';
    return EINVAL;
  }
  size_t length = strnlen(source, count);
  // Failure also discards the text already there. With size 8 and "abcd" present, three more
  // characters fit and four do not.
  if (present + length >= size) {
    destination[0] = '\0';
    return ERANGE;
  }
  memmove(destination + present, source, length);
  destination[present + length] = '\0';
  return 0;
}

size_t PosixStringHandlerImp::LengthN(const char* text, size_t max) {
  return text == nullptr ? 0 : strnlen(text, max);
}

// A null destination asks for the size: converted then receives the full UTF-8 length plus
// terminator, whatever count is. Otherwise it receives the bytes stored, terminator included, and
// stays 0 on failure.
int PosixStringHandlerImp::WideToMultiByte(size_t* converted, char* destination, size_t size,
                                           const wchar_t* source, size_t count) {
  if (converted != nullptr) *converted = 0;
  if (destination != nullptr && size > 0) destination[0] = '\0';
  if (source == nullptr || (destination != nullptr && size == 0)) return EINVAL;
  std::string text;
  if (!vantor::internal::WideToUtf8(source, static_cast<size_t>(-1), &text)) return EILSEQ;
  if (destination == nullptr) {
    if (converted != nullptr) *converted = text.size() + 1;
    return 0;
  }
  // At most `count` bytes, never cutting a character in two.
  size_t length = text.size();
  // If the first byte left out is a continuation byte (10xxxxxx), the cut falls inside a
  // character, so step back to its lead byte. A two-byte character with count 1 gives length 0.
  if (length > count) {
    length = count;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  // destination was emptied on entry, so this return leaves an empty string.
  if (length >= size) return ERANGE;
  memcpy(destination, text.data(), length);
  destination[length] = '\0';
  if (converted != nullptr) *converted = length + 1;
  return 0;
}

int PosixStringHandlerImp::MultiByteToWide(size_t* converted, wchar_t* destination, size_t size,
                                           const char* source, size_t count) {
  if (converted != nullptr) *converted = 0;
  if (destination != nullptr && size > 0) destination[0] = L'\0';
  if (source == nullptr || (destination != nullptr && size == 0)) return EINVAL;
  std::wstring text;
  if (!vantor::internal::Utf8ToWide(source, static_cast<size_t>(-1), &text)) return EILSEQ;
  if (destination == nullptr) {
    if (converted != nullptr) *converted = text.size() + 1;
    return 0;
  }
  // Here count and size are in wide characters, not bytes, and the cut is made without looking at
  // what follows it.
  size_t length = text.size() < count ? text.size() : count;
  if (length >= size) return ERANGE;
  wmemcpy(destination, text.data(), length);
  destination[length] = L'\0';
  if (converted != nullptr) *converted = length + 1;
  return 0;
}

size_t PosixStringHandlerImp::WideLengthN(const wchar_t* text, size_t max) {
  return text == nullptr ? 0 : wcsnlen(text, max);
}

int PosixStringHandlerImp::LocalTime(struct tm* result, const int64_t* seconds) {
  // Times before 1970 are refused.
  if (result == nullptr || seconds == nullptr || *seconds < 0) return EINVAL;
  time_t value = static_cast<time_t>(*seconds);
  if (localtime_r(&value, result) == nullptr) return EINVAL;
  return 0;
}

int PosixStringHandlerImp::FormatTruncated(char* buffer, size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = '\0';
    return -1;
  }
  va_list args;
  va_start(args, format);
  int written = vsnprintf(buffer, size, format, args);
  va_end(args);
  if (written < 0) {
    buffer[0] = '\0';
    return -1;
  }
  // The buffer keeps the first size - 1 characters, terminated; -1 tells the caller that the text
  // was cut.
  if (static_cast<size_t>(written) >= size) return -1;
  return written;
}

int PosixStringHandlerImp::PrintToFile(FILE* file, const char* format, ...) {
  if (file == nullptr || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  int written = vfprintf(file, format, args);
  va_end(args);
  return written;
}

std::string PosixStringHandlerImp::FromBuffer(const char* data, size_t length) {
  if (data == nullptr) return std::string();
  // The length decides, so zero bytes inside the data are kept.
  return std::string(data, length);
}

// Each character of delimiters separates on its own, and runs of them yield no empty pieces:
// ",a,,b" split at "," gives "a" and "b". With empty delimiters the whole text is one piece.
std::vector<std::string> PosixStringHandlerImp::Split(std::string text, std::string delimiters) {
  std::vector<std::string> pieces;
  size_t position = 0;
  while (position < text.size()) {
    size_t start = text.find_first_not_of(delimiters, position);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(delimiters, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    position = end;
  }
  return pieces;
}

StringHandler* get_string_handler() { return PosixStringHandlerImp::Instance(); }
