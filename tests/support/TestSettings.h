#pragma once
#include <string>

#include "support/TempFolder.h"

namespace harvel_test {

// The in-process settings of the platform and the service for one test: a system root of
// its own, the given module folder and the given delay scale (0: the modules never wait).
// Every test setting is forgotten at the end. Tests that use it link vantor and
// mordu_service.
class TestSettings {
 public:
  explicit TestSettings(const std::string& module_folder, double delay_scale = 0);
  ~TestSettings();
  TestSettings(const TestSettings&) = delete;
  TestSettings& operator=(const TestSettings&) = delete;

  const std::string& root() const { return root_.path(); }
  void SetProgramFolder(const std::string& folder);

 private:
  TempFolder root_;
};

}  // namespace harvel_test
