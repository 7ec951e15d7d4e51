#pragma once
#include <string>

// The layer's own settings. A program reads them from "vantor.ini" in its program folder
// (line "system_root=/some/folder"; blanks around key and value, CR LF and lines starting
// with "#" or ";" are allowed; a relative root is taken from the program folder); without
// the file the root is "" (the real system). In-process tests set them here instead.
namespace vantor {

// Replaces the system root for this process ("" = the real system).
void SetSystemRootForTesting(const std::string& root);
// Replaces the program folder for this process ("" = the folder of /proc/self/exe).
void SetApplicationDirectoryForTesting(const std::string& folder);

}  // namespace vantor
