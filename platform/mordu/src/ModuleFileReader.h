#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ServiceModule.h"

namespace mordu_service {

// Builds a module from its JSON module file (format: platform/mordu/modules/README.md).
class ModuleFileReader {
 public:
  // Null with *error set (one line, naming what is wrong) when the file cannot be read
  // or does not describe a module. `number` is the module's number unless the file gives one.
  static std::unique_ptr<ServiceModule> ReadFile(const std::string& path, uint16_t number,
                                                 std::string* error);
  static std::unique_ptr<ServiceModule> ReadText(const std::string& text, uint16_t number,
                                                 std::string* error);
};

}  // namespace mordu_service
