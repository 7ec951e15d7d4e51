#pragma once
#include <string>

namespace mordu_service {

enum OptionParameterKind {
  OPTION_PARAMETERS_REQUIRED = 1,
  OPTION_PARAMETERS_NONE = 2,
};

// How the console program names one diagnostic or test of a module.
class OptionView {
 public:
  virtual ~OptionView() = default;
  // Short text; for a diagnostic its first character is the option letter ("Q").
  virtual std::string short_name() = 0;
  // Long option name ("quick").
  virtual std::string long_name() = 0;
  // OPTION_PARAMETERS_REQUIRED or OPTION_PARAMETERS_NONE (asked for tests only).
  virtual int parameter_kind() = 0;
  // The name listings show for the option: the long name.
  virtual std::string name() = 0;
};

}  // namespace mordu_service
