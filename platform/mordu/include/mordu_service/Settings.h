#pragma once
#include <string>

// The service's own settings. A program reads them from "mordu_service.ini" in its program
// folder (lines "key=value": module_folder, failure, delay_scale); in-process tests set
// them here instead. A setting made here wins over the file.
namespace mordu_service {

enum FailureMode {
  FAILURE_NONE = 0,
  FAILURE_NO_INSTANCE = 1,       // GetMorduServiceInstance returns null
  FAILURE_NULL_MODULE_LIST = 2,  // LoadModules returns null
};

// Folder of the module files ("" = back to the settings file / "<program folder>/modules").
void SetModuleFolderForTesting(const std::string& folder);
void SetFailureModeForTesting(FailureMode mode);
// Factor applied to every delay and duration of the modules (0 = no waiting at all;
// a negative value goes back to the settings file / 1).
void SetDelayScaleForTesting(double scale);
// Forgets every test setting.
void ResetSettingsForTesting();

}  // namespace mordu_service
