#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mordu_service {

// What a device tells about itself; returned by value. All texts are UTF-8.
struct SystemComponentInformation {
  // Device name: a translation key of the module's context.
  std::string name;
  // Property list in display order, for example ("MODEL", "WDC WD10EZEX").
  std::vector<std::pair<std::string, std::string>> details;
  // Attributes; "parent" holds the grouping path, parts separated by "\".
  std::map<std::string, std::string> attributes;
};

}  // namespace mordu_service
