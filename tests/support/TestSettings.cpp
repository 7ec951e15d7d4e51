/*
 * Sets process-wide settings in the constructor and clears them in the destructor, so the
 * lifetimes of two objects must not overlap.
 */
#include "support/TestSettings.h"

#include "mordu_service/Settings.h"
#include "vantor/Settings.h"

namespace harvel_test {

TestSettings::TestSettings(const std::string& module_folder, double delay_scale) {
  mordu_service::ResetSettingsForTesting();
  vantor::SetSystemRootForTesting(root_.path());
  mordu_service::SetModuleFolderForTesting(module_folder);
  mordu_service::SetDelayScaleForTesting(delay_scale);
}

// This body runs before root_ is destroyed, so the system root is unset before its folder is
// removed.
TestSettings::~TestSettings() {
  mordu_service::ResetSettingsForTesting();
  vantor::SetSystemRootForTesting("");
  vantor::SetApplicationDirectoryForTesting("");
}

void TestSettings::SetProgramFolder(const std::string& folder) {
  vantor::SetApplicationDirectoryForTesting(folder);
}

}  // namespace harvel_test
