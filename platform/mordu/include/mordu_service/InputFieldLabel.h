#pragma once
#include "InputField.h"

namespace mordu_service {

// The only kind of field a dialog shows; recognised by its run-time type.
class InputFieldLabel : public InputField {
 public:
  InputFieldLabel() = default;
  ~InputFieldLabel() override;
};

}  // namespace mordu_service
