#pragma once
#include <string>

// The layer's own settings. A program reads them from "vantor.ini" in its program folder
// (line "system_root=/some/folder"); in-process tests set them here instead.
namespace vantor {

// Replaces the system root for this process ("" = the real system).
void SetSystemRootForTesting(const std::string& root);
// Replaces the program folder for this process ("" = the folder of /proc/self/exe).
void SetApplicationDirectoryForTesting(const std::string& folder);

}  // namespace vantor
