#pragma once
#include <cstddef>
#include <cstdint>

namespace mordu_service {

// Summary of a module's last successful scan.
class ScanResult {
 public:
  ScanResult(size_t device_count, int64_t time) : device_count_(device_count), time_(time) {}
  virtual ~ScanResult() = default;
  virtual size_t device_count() const { return device_count_; }
  // When the scan ended, seconds since 1970.
  virtual int64_t time() const { return time_; }

 private:
  size_t device_count_;
  int64_t time_;
};

}  // namespace mordu_service
