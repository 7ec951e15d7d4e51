#pragma once
// The platform-library tests' probe program in a program folder of its own.
#include <string>

#include "support/ProgramFolder.h"

namespace harvel_test {

// Links (or copies) the probe and the library into the program folder, with `settings` as
// the vantor.ini beside them, so that the probe reads that file and runs for any user.
// Returns the probe's path.
inline std::string LayOutProbe(ProgramFolder& folder, const std::string& settings) {
  folder.Add(VANTOR_PROBE_PATH, "vantor_probe");
  folder.Add(VANTOR_LIBRARY_PATH, "libvantor.so");
  folder.Write("vantor.ini", settings);
  return folder.bin() + "/vantor_probe";
}

}  // namespace harvel_test
