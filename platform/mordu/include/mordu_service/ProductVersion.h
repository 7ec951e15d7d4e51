#pragma once
#include <cstdint>

// glibc's <sys/sysmacros.h> defines major() and minor() as macros; they would break the
// accessors below wherever that header happens to be included first.
#ifdef major
#undef major
#endif
#ifdef minor
#undef minor
#endif

namespace mordu_service {

// A version of four numbers. The service returns its own and each module's; a program
// may fill one with its own version.
class ProductVersion {
 public:
  ProductVersion() = default;
  ProductVersion(uint32_t major_value, uint32_t minor_value, uint32_t patch_value,
                 uint32_t revision_value)
      : major_(major_value), minor_(minor_value), patch_(patch_value), revision_(revision_value) {}
  virtual ~ProductVersion() = default;

  virtual uint32_t major() const { return major_; }
  virtual uint32_t minor() const { return minor_; }
  virtual uint32_t patch() const { return patch_; }
  virtual uint32_t revision() const { return revision_; }

  void set_major(uint32_t value) { major_ = value; }
  void set_minor(uint32_t value) { minor_ = value; }
  void set_patch(uint32_t value) { patch_ = value; }
  void set_revision(uint32_t value) { revision_ = value; }

 private:
  uint32_t major_ = 0;
  uint32_t minor_ = 0;
  uint32_t patch_ = 0;
  uint32_t revision_ = 0;
};

}  // namespace mordu_service
