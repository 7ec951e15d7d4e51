#pragma once
#include <string>

#include "vantor/Console.h"

// Keys of the controlling terminal. The terminal mode is one state for the whole process:
// set once by the first console that reads in the foreground, restored once on the way out.
class PosixConsole : public Console {
 public:
  PosixConsole();
  int ReadKey() override;

 private:
  std::string pending_;  // bytes read but not handed out yet
};

namespace vantor {
namespace internal {

// Puts the terminal back as it was before the first console changed it; later calls do
// nothing.
void RestoreTerminal();

}  // namespace internal
}  // namespace vantor
