/*
 * Holds the name, description and run attributes of one diagnostic and the ordered list of tests
 * it offers.
 */
#pragma once
#include <string>
#include <vector>

#include "mordu_service/DiagnosticView.h"

namespace mordu_service {

class ServiceDiagnostic : public DiagnosticView {
 public:
  ServiceDiagnostic(std::string name, std::string description, RunAttributes attributes)
      : name_(std::move(name)), description_(std::move(description)), attributes_(attributes) {}

  std::string name() override { return name_; }
  std::string description() override { return description_; }
  // Hands out the list itself, not a copy, so callers see later additions.
  std::vector<TestView*>* tests() override { return &tests_; }
  RunAttributes attributes() override { return attributes_; }

  // The test must also be added to the module, which keeps it alive.
  void AddTest(TestView* test) { tests_.push_back(test); }

 private:
  std::string name_;
  std::string description_;
  RunAttributes attributes_;
  std::vector<TestView*> tests_;  // owned by the module
};

}  // namespace mordu_service
