/*
 * Declares the string utilities that callers reach through get_string_handler. Sizes of output
 * buffers include the terminator, and buffers stay owned by the caller. The edits on std::string
 * work in place or append to a second string.
 */
#pragma once
#include "vantor/StringHandler.h"

// The one implementation of the string utilities, shared by both programs.
class PosixStringHandlerImp : public StringHandlerImp {
 public:
  static PosixStringHandlerImp* Instance();

  bool IsNumber(const char* text, size_t max) override;
  void RemoveSpaces(const std::string& in, std::string& out) override;
  void RemoveControlCharacters(const std::string& in, std::string& out) override;
  void Trim(std::string& text) override;
  bool IsUpperCase(std::string text) override;
  void ToUpper(std::string& text) override;
  void ToLower(std::string& text) override;
  int CompareN(const char* a, const char* b, size_t count) override;
  // The macro's numbers count the implicit this as 1, so format is argument 4 and its values start
  // at 5.
  int Format(char* buffer, size_t size, const char* format, ...) override VANTOR_PRINTF(4, 5);
  int CopyN(char* destination, size_t size, const char* source, size_t count) override;
  int AppendN(char* destination, size_t size, const char* source, size_t count) override;
  size_t LengthN(const char* text, size_t max) override;
  // Pass a null destination first to learn the size needed; converted may be null when the count
  // is not wanted.
  int WideToMultiByte(size_t* converted, char* destination, size_t size, const wchar_t* source,
                      size_t count) override;
  int MultiByteToWide(size_t* converted, wchar_t* destination, size_t size, const char* source,
                      size_t count) override;
  size_t WideLengthN(const wchar_t* text, size_t max) override;
  int LocalTime(struct tm* result, const int64_t* seconds) override;
  // Unlike Format, returns the number of characters written, not an errno value.
  int FormatTruncated(char* buffer, size_t size, const char* format, ...) override
      VANTOR_PRINTF(4, 5);
  int PrintToFile(FILE* file, const char* format, ...) override VANTOR_PRINTF(3, 4);
  std::string FromBuffer(const char* data, size_t length) override;
  std::vector<std::string> Split(std::string text, std::string delimiters) override;
};
