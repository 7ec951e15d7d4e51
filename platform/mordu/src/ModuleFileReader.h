#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ServiceModule.h"

namespace mordu_service {

// Builds a module from its JSON module file (format: platform/mordu/modules/README.md).
class ModuleFileReader {
 public:
  // Larger module files are refused unread: a module file describes devices and tests,
  // and the whole of it is held in memory while it is read.
  static constexpr uint64_t kMaxFileSize = 16 * 1024 * 1024;

  // Null with *error set (one line, naming what is wrong) when the file cannot be read (one
  // larger than kMaxFileSize is not read at all) or does not describe a module. `number` is
  // the module's number unless the file gives one.
  static std::unique_ptr<ServiceModule> ReadFile(const std::string& path, uint16_t number,
                                                 std::string* error);
  static std::unique_ptr<ServiceModule> ReadText(const std::string& text, uint16_t number,
                                                 std::string* error);
};

}  // namespace mordu_service
