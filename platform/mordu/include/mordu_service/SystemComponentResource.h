#pragma once
#include <string>
#include <utility>
#include <vector>

namespace mordu_service {

// One resource of a device (an I/O range, an interrupt, a memory window ...);
// SystemComponentView::resources returns a list of them by value.
struct SystemComponentResource {
  // Key/value pairs of this resource instance, in display order (UTF-8).
  std::vector<std::pair<std::string, std::string>> properties;
  // Resource type name, for example "IO" or "IRQ"; a single token without blanks.
  std::string type;
};

}  // namespace mordu_service
