// The stand-in framework's bookkeeping, shared by its sources only.
#ifndef KMDF_SRC_FRAMEWORK_STATE_H
#define KMDF_SRC_FRAMEWORK_STATE_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kmdf/DriverHost.h"
#include "kmdf/Framework.h"

struct _DRIVER_OBJECT {
  void* host;
};

namespace kmdf {
namespace detail {

enum class Kind { kDriver, kDevice, kQueue, kRequest, kMemory, kLookaside, kCollection };
const char* KindName(Kind kind);

struct Object {
  Kind kind;
  Object* parent = nullptr;
  std::vector<Object*> children;
  std::vector<uint8_t> context;
  PCWDF_OBJECT_CONTEXT_TYPE_INFO context_type = nullptr;
  PFN_WDF_OBJECT_CONTEXT_CLEANUP cleanup = nullptr;
  PFN_WDF_OBJECT_CONTEXT_DESTROY destroy = nullptr;

  // Memory objects.
  std::vector<uint8_t> buffer;
  uint32_t pool_tag = 0;
  // Lookaside lists.
  size_t lookaside_buffer_size = 0;
  int lookaside_pool = 0;
  bool has_memory_attributes = false;
  WDF_OBJECT_ATTRIBUTES memory_attributes{};
  // Collections (they hold items, never own them).
  std::vector<Object*> items;
  // Driver.
  WDF_DRIVER_CONFIG driver_config{};
  // Device.
  std::string name;
  std::string symbolic_link;
  std::string sddl;
  bool exclusive = false;
  int io_type = 0;
  PFN_WDF_DEVICE_SHUTDOWN_NOTIFICATION shutdown = nullptr;
  bool ready = false;
  Object* default_queue = nullptr;
  int open_handles = 0;
  // Queue.
  WDF_IO_QUEUE_CONFIG queue_config{};
  // Request.
  std::vector<uint8_t> system_buffer;
  size_t input_length = 0;
  size_t output_length = 0;
  int completions = 0;
  NTSTATUS completion_status = 0;
  ULONG_PTR information = 0;
};

struct DeviceInit {
  Object* driver = nullptr;
  std::string sddl;
  std::string name;
  bool exclusive = false;
  int io_type = WdfDeviceIoBuffered;
  PFN_WDF_DEVICE_SHUTDOWN_NOTIFICATION shutdown = nullptr;
};

struct OpenFile {
  Object* device;
};

struct State {
  DriverHost* host = nullptr;
  SimMachine* machine = nullptr;
  _DRIVER_OBJECT driver_object{};
  std::set<Object*> live;
  Object* driver = nullptr;
  std::set<DeviceInit*> inits;
  std::map<void*, std::pair<uint64_t, std::unique_ptr<uint8_t[]>>> mappings;
  std::map<void*, size_t> mapping_sizes;
  std::map<uint32_t, size_t> pool_tags;
  bool aux_initialized = false;
  std::map<int, OpenFile> files;
  int next_handle = 1;
};

// The state of the host that has a driver in it, or null outside a load.
State* Active();
void SetActive(State* state);

void Violation(State* state, const std::string& text);
// True when a framework or kernel call is to fail, with `status` holding what it answers:
// outside a load, or when the host's fault rules say so.
bool Inject(State* state, const char* name, NTSTATUS* status);
// Records a call that cannot fail in the host's call log.
void Note(State* state, const char* name);
Object* Lookup(State* state, void* handle, Kind kind, const char* call);
Object* NewObject(State* state, Kind kind, Object* parent);
// Applies object attributes (parent, context, callbacks); false on bad attributes.
bool ApplyAttributes(State* state, Object* object, PWDF_OBJECT_ATTRIBUTES attributes,
                     Object* default_parent, const char* call);
void DeleteObject(State* state, Object* object);
std::string Narrow(PCUNICODE_STRING text);
bool ParseSddl(const std::string& sddl, std::vector<std::string>* allowed,
               std::vector<std::string>* denied);

}  // namespace detail
}  // namespace kmdf

#endif  // KMDF_SRC_FRAMEWORK_STATE_H
