#pragma once
#include <cstdint>
#include <string>

namespace mordu_service {

// Outcome of reading config.ini or of one check of it. The layout (bool, two 32-bit
// integers, two strings) is shared by the programs and the service, which fills
// code_, key_ and section_ in TestView::CheckConfiguration.
class IniParseResult {
 public:
  bool file_found_ = false;
  int32_t code_ = 0;     // 0 = no error
  int32_t line_ = -1;    // 1-based line of the error; -1 when none
  std::string key_;      // key concerned (may be empty)
  std::string section_;  // section concerned (may be empty)

  int code() const { return code_; }
  int line() const { return line_; }
  std::string key() const { return key_; }
  std::string section() const { return section_; }
  bool IsError() const { return code_ != 0; }
};

}  // namespace mordu_service
