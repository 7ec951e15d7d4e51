// Loads a driver built on the stand-in framework into this process (its own
// shared object, opened with RTLD_LOCAL so two drivers' entry points never
// meet), opens its control device as a client would, sends requests, and
// unloads it with a check that nothing it created was left behind.
// One host has a driver loaded at a time in a process.
#ifndef KMDF_DRIVER_HOST_H
#define KMDF_DRIVER_HOST_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Faults.h"
#include "SimMachine.h"

namespace kmdf {

struct Caller {
  std::vector<std::string> sids;  // SDDL aliases of the caller's token ("SY", "BA", "WD", ...)
  static Caller Administrator();
  static Caller System();
  static Caller User();
};

struct IoResult {
  int32_t status;
  uint64_t information;  // the byte count the driver completed with
};

struct LeakReport {
  size_t objects = 0;       // framework objects still alive
  size_t device_inits = 0;  // device-init structures neither consumed nor freed
  size_t mappings = 0;      // physical mappings never unmapped
  std::vector<std::string> details;
  bool clean() const { return objects == 0 && device_inits == 0 && mappings == 0; }
};

// What the framework knows of the control device, for the tests.
struct DeviceInfo {
  std::string name;
  std::string symbolic_link;
  std::string sddl;
  bool exclusive = false;
  int io_type = 0;
  bool ready = false;
  bool has_shutdown_notification = false;
  int queue_dispatch = 0;
  int queue_power_managed = 0;
  bool queue_default = false;
  bool queue_zero_length_allowed = false;
  uint32_t driver_init_flags = 0;
  bool driver_has_device_add = false;
  bool driver_has_unload = false;
};

class DriverHost {
 public:
  explicit DriverHost(SimMachine* machine);
  ~DriverHost();
  DriverHost(const DriverHost&) = delete;
  DriverHost& operator=(const DriverHost&) = delete;

  // Opens the shared object and runs its DriverEntry. A failed entry leaves
  // nothing loaded; its leak report is in last_leaks().
  int32_t Load(const std::string& path);
  bool loaded() const;
  const std::string& load_error() const { return load_error_; }
  // Runs the unload callback, deletes the driver object with everything under it, closes the
  // object.
  LeakReport Unload();
  const LeakReport& last_leaks() const { return last_leaks_; }

  // The client side. `name` is "\\.\X", "X" or "\DosDevices\X".
  int32_t Open(const std::string& name, const Caller& caller, int* handle);
  int32_t Close(int handle);
  // One device I/O control request; requests from several threads reach the
  // driver one at a time, as through its sequential queue. `output` holds the caller's buffer (its
  // size is the output length); it receives min(information, size) bytes
  // unless the status is an error.
  IoResult IoControl(int handle, uint32_t code, const std::vector<uint8_t>& input,
                     std::vector<uint8_t>* output);
  // The system's shutdown notification.
  void Shutdown();

  Faults& faults() { return faults_; }
  SimMachine* machine() { return machine_; }
  // Breaches of the framework's rules seen so far (completing twice, stale handles, ...).
  const std::vector<std::string>& violations() const { return violations_; }
  DeviceInfo device_info() const;
  // The default queue's typed context, as bytes.
  std::vector<uint8_t> QueueContextBytes() const;
  // Allocations by pool tag (memory objects and lookaside buffers).
  std::map<uint32_t, size_t> pool_tag_allocations() const;

  // For the stand-in itself.
  void AddViolation(const std::string& text);
  void* state() { return state_; }

 private:
  SimMachine* machine_;
  std::mutex dispatch_;
  void* library_ = nullptr;
  void* state_ = nullptr;  // the framework's bookkeeping
  Faults faults_;
  std::vector<std::string> violations_;
  std::string load_error_;
  LeakReport last_leaks_;
};

}  // namespace kmdf

#endif  // KMDF_DRIVER_HOST_H
