#pragma once
#include <string>
#include <utility>
#include <vector>

#include "TestSelection.h"

namespace mordu_service {
class DiagnosticView;
}

// One diagnostic option of the command line and the tests named for it, which it owns.
struct DiagnosticSelection {
  DiagnosticSelection() = default;
  DiagnosticSelection(const DiagnosticSelection&) = delete;
  DiagnosticSelection& operator=(const DiagnosticSelection&) = delete;
  ~DiagnosticSelection() {
    for (auto& entry : tests) delete entry.second;
  }

  std::string name;        // DiagnosticView::name
  std::string tests_text;  // the text attached to the option letter
  // In order of first mention, found by exact name.
  std::vector<std::pair<std::string, TestSelection*>> tests;
  bool all_tests = false;    // run every test of the diagnostic
  bool module_wide = false;  // applies to the module's devices, not only to ids inside it
  mordu_service::DiagnosticView* diagnostic = nullptr;

  TestSelection* FindTest(const std::string& test_name) const {
    for (const auto& entry : tests)
      if (entry.first == test_name) return entry.second;
    return nullptr;
  }
};
