#pragma once
#include <string>
#include <vector>

#include "mordu_service/SystemComponentView.h"

namespace mordu_service {

// A device as the module file describes it; the module's scan makes it visible.
class ServiceDevice : public SystemComponentView {
 public:
  ServiceDevice(std::string id, std::string udi, std::vector<std::string> classes,
                SystemComponentInformation information,
                std::vector<SystemComponentResource> resources)
      : id_(std::move(id)),
        udi_(std::move(udi)),
        classes_(std::move(classes)),
        information_(std::move(information)),
        resources_(std::move(resources)) {}

  std::string id() override { return id_; }
  SystemComponentInformation information() override { return information_; }
  std::vector<SystemComponentResource> resources() override { return resources_; }

  // The unique device identifier the log writes on the device's "UDI" line.
  const std::string& udi() const { return udi_; }
  // Device classes ("hdd", "ssd" ...) that tests name in their applicability list.
  const std::vector<std::string>& classes() const { return classes_; }

 private:
  std::string id_;
  std::string udi_;
  std::vector<std::string> classes_;
  SystemComponentInformation information_;
  std::vector<SystemComponentResource> resources_;
};

}  // namespace mordu_service
