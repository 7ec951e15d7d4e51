#pragma once
#include <string>

namespace harvel_test {

// A folder of the test's own (mode 0700, named after the test program, in TMPDIR when it
// names a folder, else in /tmp), removed with everything in it when the object goes. path()
// is empty when the folder could not be made.
class TempFolder {
 public:
  TempFolder();
  // Inside `parent` rather than the temporary folder.
  explicit TempFolder(const std::string& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace harvel_test
