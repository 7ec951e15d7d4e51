#pragma once
#include <string>
#include <vector>

#include "SystemComponentInformation.h"
#include "SystemComponentResource.h"

namespace mordu_service {

// One device found by a module's scan. Valid until the module's next scan or unload.
class SystemComponentView {
 public:
  virtual ~SystemComponentView() = default;
  // Identifier the console program selects the device by (unique within the module).
  virtual std::string id() = 0;
  virtual SystemComponentInformation information() = 0;
  virtual std::vector<SystemComponentResource> resources() = 0;
};

}  // namespace mordu_service
