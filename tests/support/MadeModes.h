#pragma once

#include <sys/stat.h>
#include <vector>

#include "core/FileBeside.h"

namespace harvel_test {

// While it lives, the permission bits each file written beside a name has at the moment it is
// made, in order, under the umask 022; the umask and the writer's hook are put back after.
class MadeModes {
 public:
  MadeModes() : mask_(umask(022)) {
    SetFileBesideMadeHookForTesting([this](int file) {
      struct stat info;
      modes_.push_back(fstat(file, &info) == 0 ? info.st_mode & 07777 : 07777);
    });
  }
  ~MadeModes() {
    SetFileBesideMadeHookForTesting(nullptr);
    umask(mask_);
  }
  MadeModes(const MadeModes&) = delete;
  MadeModes& operator=(const MadeModes&) = delete;

  std::vector<mode_t>& modes() { return modes_; }

 private:
  mode_t mask_;
  std::vector<mode_t> modes_;
};

}  // namespace harvel_test
