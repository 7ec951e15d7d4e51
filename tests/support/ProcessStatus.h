#pragma once

namespace harvel_test {

// A field of this process's /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when it is not
// there.
long StatusKb(const char* field);

}  // namespace harvel_test
