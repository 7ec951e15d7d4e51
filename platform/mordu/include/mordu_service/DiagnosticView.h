#pragma once
#include <string>
#include <vector>

#include "RunAttributes.h"

namespace mordu_service {

class TestView;

class DiagnosticView {
 public:
  virtual ~DiagnosticView() = default;
  virtual std::string name() = 0;               // translation key of the module's context
  virtual std::string description() = 0;        // translation key; empty = none
  virtual std::vector<TestView*>* tests() = 0;  // never null; fixed order
  virtual RunAttributes attributes() = 0;       // kind: quick or extended
};

}  // namespace mordu_service
