#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#define VANTOR_PRINTF(f, a) __attribute__((format(printf, f, a)))

// String utilities. Narrow strings are UTF-8; "in place" changes the argument.
// Case conversions touch ASCII letters only.
class StringHandler {
 public:
  virtual ~StringHandler() = default;

  virtual bool IsNumber(const char* text, size_t max) = 0;
  virtual void RemoveSpaces(const std::string& in, std::string& out) = 0;
  virtual void RemoveControlCharacters(const std::string& in, std::string& out) = 0;
  virtual void Trim(std::string& text) = 0;
  virtual bool IsUpperCase(std::string text) = 0;
  virtual void ToUpper(std::string& text) = 0;
  virtual void ToLower(std::string& text) = 0;
  virtual int CompareN(const char* a, const char* b, size_t count) = 0;
  // Bounded formatting: 0, or an errno value with an empty destination on overflow.
  virtual int Format(char* buffer, size_t size, const char* format, ...) VANTOR_PRINTF(4, 5) = 0;
  // Copy or append at most `count` characters of source; 0, or EINVAL / ERANGE with an
  // empty destination when the arguments are bad or the result does not fit.
  virtual int CopyN(char* destination, size_t size, const char* source, size_t count) = 0;
  virtual int AppendN(char* destination, size_t size, const char* source, size_t count) = 0;
  virtual size_t LengthN(const char* text, size_t max) = 0;
  // UTF-8 <-> wide code points, whatever the process locale. With a null destination
  // *converted is the room needed (terminating zero included); otherwise at most `count`
  // units are converted and *converted counts those written with the zero. 0, or EINVAL,
  // ERANGE (does not fit: empty destination) or EILSEQ (not convertible).
  virtual int WideToMultiByte(size_t* converted, char* destination, size_t size,
                              const wchar_t* source, size_t count) = 0;
  virtual int MultiByteToWide(size_t* converted, wchar_t* destination, size_t size,
                              const char* source, size_t count) = 0;
  virtual size_t WideLengthN(const wchar_t* text, size_t max) = 0;
  // localtime_r; 0 or EINVAL.
  virtual int LocalTime(struct tm* result, const int64_t* seconds) = 0;
  // Truncating format: always ends with NUL; answers -1 when it cut.
  virtual int FormatTruncated(char* buffer, size_t size, const char* format, ...)
      VANTOR_PRINTF(4, 5) = 0;
  // The number of bytes written, negative on an error.
  virtual int PrintToFile(FILE* file, const char* format, ...) VANTOR_PRINTF(3, 4) = 0;
  virtual std::string FromBuffer(const char* data, size_t length) = 0;
  // Pieces of text between any of the delimiter characters; empty pieces are skipped.
  virtual std::vector<std::string> Split(std::string text, std::string delimiters) = 0;
  // The characters up to the first zero byte or the end of the text.
  virtual std::string UpToNul(std::string text) { return text.substr(0, text.find('\0')); }
};

class StringHandlerImp : public StringHandler {};

StringHandler* get_string_handler();
