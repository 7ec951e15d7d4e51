#pragma once
#include <string>

#include "mordu_service/OptionView.h"

namespace mordu_service {

// A console option of a diagnostic or test, as the module file names it.
class ServiceOption : public OptionView {
 public:
  ServiceOption(std::string short_name, std::string long_name, int parameter_kind)
      : short_name_(std::move(short_name)),
        long_name_(std::move(long_name)),
        parameter_kind_(parameter_kind) {}

  std::string short_name() override { return short_name_; }
  std::string long_name() override { return long_name_; }
  int parameter_kind() override { return parameter_kind_; }
  std::string name() override { return long_name_; }

 private:
  std::string short_name_;
  std::string long_name_;
  int parameter_kind_;
};

}  // namespace mordu_service
