#pragma once
#include <string>

// Process-wide settings of the layer: the system root and the program folder.
namespace vantor {
namespace internal {

// The system root without a trailing "/" ("" on a real system).
std::string SystemRoot();
// The program folder without a trailing "/".
std::string ApplicationDirectory();

}  // namespace internal
}  // namespace vantor
