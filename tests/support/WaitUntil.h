#pragma once
#include <functional>

namespace harvel_test {

// Runs the calling thread's event loop until `done` answers true; false when the time ran
// out first.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);

}  // namespace harvel_test
