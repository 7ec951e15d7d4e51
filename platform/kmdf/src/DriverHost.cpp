/*
 * Loads a driver built as a shared library, runs its DriverEntry and plays the part of the system
 * around it: opening and closing handles, sending control requests and signalling shutdown. Load
 * creates a State and makes it the active one, which is how the framework calls made by the driver
 * find their objects. Open checks the device's security descriptor and returns a handle, and
 * IoControl uses that handle to reach the handler of the device's default queue. Unload runs the
 * driver's callback, deletes the object tree and reports what is left. Breaches of the framework's
 * rules are collected as violations instead of stopping the run.
 */
#include "kmdf/DriverHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>

#include "FrameworkState.h"

namespace kmdf {

using detail::Kind;
using detail::Object;
using detail::State;

namespace {

constexpr uint8_t kPoisonByte = 0xCD;  // fills the system buffer beyond the caller's input

const wchar_t kRegistryPath[] =
    L"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\MorduIO";

State* StateOf(void* state) { return static_cast<State*>(state); }

// Takes the first device found among the live objects, or null when the driver has created none or
// has deleted it.
Object* ControlDevice(State* state) {
  for (Object* object : state->live) {
    if (object->kind == Kind::kDevice) return object;
  }
  return nullptr;
}

std::string DosName(const std::string& name) {
  if (name.compare(0, 4, "\\\\.\\") == 0) return "\\DosDevices\\" + name.substr(4);
  if (name.compare(0, 12, "\\DosDevices\\") == 0) return name;
  if (name.compare(0, 4, "\\??\\") == 0) return "\\DosDevices\\" + name.substr(4);
  return "\\DosDevices\\" + name;
}

}  // namespace

// The callers carry SDDL abbreviations, which Open compares as text with those in the device's
// descriptor. With "D:P(A;;GA;;;SY)(A;;GA;;;BA)" Administrator and System get in through BA or SY,
// while User holds neither and is refused.
Caller Caller::Administrator() { return Caller{{"BA", "WD", "AU"}}; }
Caller Caller::System() { return Caller{{"SY", "BA", "WD"}}; }
Caller Caller::User() { return Caller{{"BU", "WD", "AU"}}; }

DriverHost::DriverHost(SimMachine* machine) : machine_(machine) {}

DriverHost::~DriverHost() {
  if (loaded()) Unload();
}

// Becomes true only after DriverEntry has succeeded, so it is still false while DriverEntry runs.
bool DriverHost::loaded() const { return library_ != nullptr; }

void DriverHost::AddViolation(const std::string& text) { violations_.push_back(text); }

// Must run after TearDown, when objects that hang under the driver are gone, and before FreeAll,
// which empties the sets counted here.
static LeakReport CollectLeaks(State* state) {
  LeakReport report;
  report.objects = state->live.size();
  for (Object* object : state->live) {
    report.details.push_back(std::string("object left: ") + detail::KindName(object->kind));
  }
  report.device_inits = state->inits.size();
  if (report.device_inits != 0)
    report.details.push_back("device-init structure neither used nor freed");
  report.mappings = state->mappings.size();
  for (const auto& mapping : state->mappings) {
    char text[64];
    snprintf(text, sizeof text, "mapping left at 0x%llx",
             static_cast<unsigned long long>(mapping.second.first));
    report.details.push_back(text);
  }
  return report;
}

// The framework deletes the driver object with everything under it.
static void TearDown(State* state) {
  // The open files go first because they hold plain pointers to devices that the next step
  // deletes.
  state->files.clear();
  if (state->driver != nullptr) detail::DeleteObject(state, state->driver);
}

// Whatever is left after TearDown is a leak: reported, then freed so that the next load starts
// clean.
static void FreeAll(State* state) {
  // Plain delete is used instead of DeleteObject, so no cleanup or destroy callback runs for
  // leaked objects.
  std::vector<Object*> rest(state->live.begin(), state->live.end());
  for (Object* object : rest) delete object;
  state->live.clear();
  for (detail::DeviceInit* init : state->inits) delete init;
  state->inits.clear();
  state->mappings.clear();
  state->mapping_sizes.clear();
}

int32_t DriverHost::Load(const std::string& path) {
  load_error_.clear();
  if (loaded()) {
    load_error_ = "a driver is loaded already";
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  // The framework calls carry no host argument and share one active state, so a process can have
  // only one loaded driver at a time.
  if (detail::Active() != nullptr) {
    load_error_ = "another host has a driver loaded in this process";
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  // RTLD_NOW makes a missing symbol fail here with a message instead of in the middle of a driver
  // call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    load_error_ = why != nullptr ? why : "dlopen failed";
    return STATUS_OBJECT_NAME_NOT_FOUND;
  }
  auto entry = reinterpret_cast<DRIVER_INITIALIZE*>(dlsym(library, "DriverEntry"));
  if (entry == nullptr) {
    load_error_ = "no DriverEntry in " + path;
    dlclose(library);
    return STATUS_INVALID_PARAMETER;
  }
  State* state = new State();
  state->host = this;
  state->machine = machine_;
  state->driver_object.host = this;
  state_ = state;
  // Has to precede the entry call, because the framework functions used by DriverEntry fail while
  // no state is active.
  detail::SetActive(state);

  // A writable copy with its terminator, as UNICODE_STRING takes a non-const buffer. Length leaves
  // the terminator out and MaximumLength counts it, both in bytes. The copy dies when Load
  // returns, so the driver may use the path only during DriverEntry.
  std::vector<wchar_t> registry(kRegistryPath, kRegistryPath + wcslen(kRegistryPath) + 1);
  UNICODE_STRING registry_path;
  registry_path.Length = static_cast<USHORT>((registry.size() - 1) * sizeof(WCHAR));
  registry_path.MaximumLength = static_cast<USHORT>(registry.size() * sizeof(WCHAR));
  registry_path.Buffer = registry.data();

  NTSTATUS status = entry(&state->driver_object, &registry_path);
  if (!NT_SUCCESS(status)) {
    // A failed entry: the framework deletes what the driver created.
    TearDown(state);
    last_leaks_ = CollectLeaks(state);
    FreeAll(state);
    detail::SetActive(nullptr);
    delete state;
    state_ = nullptr;
    // The library is closed after the teardown because cleanup and destroy callbacks are code
    // inside it. The unload callback is not called for a failed entry.
    dlclose(library);
    return status;
  }
  library_ = library;
  return status;
}

// Without a loaded driver this returns the report of the last unload or failed load.
LeakReport DriverHost::Unload() {
  if (!loaded()) return last_leaks_;
  State* state = StateOf(state_);
  if (!state->files.empty()) AddViolation("unload with an open handle");
  // The callback runs while the driver object and its children are still alive, so it can use its
  // handles.
  if (state->driver != nullptr && state->driver->driver_config.EvtDriverUnload != nullptr) {
    state->driver->driver_config.EvtDriverUnload(reinterpret_cast<WDFDRIVER>(state->driver));
  }
  TearDown(state);
  last_leaks_ = CollectLeaks(state);
  FreeAll(state);
  detail::SetActive(nullptr);
  delete state;
  state_ = nullptr;
  dlclose(library_);
  library_ = nullptr;
  return last_leaks_;
}

int32_t DriverHost::Open(const std::string& name, const Caller& caller, int* handle) {
  if (!loaded() || handle == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
  State* state = StateOf(state_);
  std::string link = DosName(name);
  Object* device = nullptr;
  for (Object* object : state->live) {
    if (object->kind == Kind::kDevice && object->symbolic_link == link) device = object;
  }
  if (device == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
  if (!device->ready) return STATUS_DEVICE_NOT_READY;
  // The result of the parse is not needed: WdfControlDeviceInitAllocate accepts only descriptors
  // that parse.
  std::vector<std::string> allowed, denied;
  detail::ParseSddl(device->sddl, &allowed, &denied);
  bool granted = false;
  for (const std::string& sid : caller.sids) {
    // A deny entry for any identity of the caller wins, wherever it stands in the descriptor and
    // even if an earlier identity was granted.
    if (std::find(denied.begin(), denied.end(), sid) != denied.end()) return STATUS_ACCESS_DENIED;
    if (std::find(allowed.begin(), allowed.end(), sid) != allowed.end()) granted = true;
  }
  if (!granted) return STATUS_ACCESS_DENIED;
  // An exclusive device accepts a new handle only after Close has brought the count back to zero.
  if (device->exclusive && device->open_handles > 0) return STATUS_ACCESS_DENIED;
  device->open_handles += 1;
  *handle = state->next_handle++;
  state->files[*handle] = detail::OpenFile{device};
  return STATUS_SUCCESS;
}

int32_t DriverHost::Close(int handle) {
  if (!loaded()) return STATUS_INVALID_HANDLE;
  State* state = StateOf(state_);
  auto found = state->files.find(handle);
  if (found == state->files.end()) return STATUS_INVALID_HANDLE;
  // The driver may have deleted the device while the handle was open; its pointer is then stale
  // and must not be followed.
  if (state->live.count(found->second.device) != 0) found->second.device->open_handles -= 1;
  state->files.erase(found);
  return STATUS_SUCCESS;
}

// Runs the handler on the calling thread and returns once it is back. The lock lets one request at
// a time into the driver.
IoResult DriverHost::IoControl(int handle, uint32_t code, const std::vector<uint8_t>& input,
                               std::vector<uint8_t>* output) {
  std::lock_guard<std::mutex> one_at_a_time(dispatch_);
  if (!loaded()) return IoResult{STATUS_INVALID_HANDLE, 0};
  State* state = StateOf(state_);
  auto found = state->files.find(handle);
  if (found == state->files.end() || state->live.count(found->second.device) == 0) {
    return IoResult{STATUS_INVALID_HANDLE, 0};
  }
  Object* device = found->second.device;
  // The low two bits of a control code give the transfer method. 0x222000 is buffered and passes,
  // while 0x222003 ends in 3 and is refused.
  if ((code & 3) != METHOD_BUFFERED) return IoResult{STATUS_NOT_SUPPORTED, 0};
  Object* queue = device->default_queue;
  if (queue == nullptr || queue->queue_config.EvtIoDeviceControl == nullptr) {
    return IoResult{STATUS_INVALID_DEVICE_REQUEST, 0};
  }
  size_t output_length = output != nullptr ? output->size() : 0;
  // One system buffer serves both directions: the input is copied in, the
  // rest is poisoned so that a driver reading bytes it never wrote shows up.
  Object* request = detail::NewObject(state, Kind::kRequest, nullptr);
  request->input_length = input.size();
  request->output_length = output_length;
  // The buffer takes the larger of both lengths: 8 bytes in and 16 out give 16 bytes, of which the
  // last 8 hold the poison value.
  request->system_buffer.assign(std::max(input.size(), output_length), kPoisonByte);
  std::copy(input.begin(), input.end(), request->system_buffer.begin());

  queue->queue_config.EvtIoDeviceControl(reinterpret_cast<WDFQUEUE>(queue),
                                         reinterpret_cast<WDFREQUEST>(request), output_length,
                                         input.size(), code);

  // This result stands when the handler returns without completing the request, since no later
  // completion is waited for.
  IoResult result{STATUS_PENDING, 0};
  if (request->completions == 0) {
    AddViolation("request not completed by its handler");
  } else {
    result.status = request->completion_status;
    result.information = request->information;
    if (request->information > output_length) {
      AddViolation("request completed with more bytes than its output buffer holds");
    }
    // NT_ERROR covers error codes only, so a warning such as STATUS_BUFFER_OVERFLOW still delivers
    // its data. The copy is cut to the caller's buffer, while the reported byte count stays as the
    // driver gave it.
    if (!NT_ERROR(result.status) && output != nullptr) {
      size_t copy = std::min<size_t>(request->information, output_length);
      std::copy(request->system_buffer.begin(), request->system_buffer.begin() + copy,
                output->begin());
    }
  }
  // The request lives until here, past its completion, so that a second completion is recognised
  // as such.
  state->live.erase(request);
  delete request;
  return result;
}

void DriverHost::Shutdown() {
  if (!loaded()) return;
  Object* device = ControlDevice(StateOf(state_));
  if (device != nullptr && device->shutdown != nullptr)
    device->shutdown(reinterpret_cast<WDFDEVICE>(device));
}

// Fields keep their defaults for whatever does not exist yet: the driver part is filled even when
// there is no device.
DeviceInfo DriverHost::device_info() const {
  DeviceInfo info;
  if (!loaded()) return info;
  State* state = StateOf(state_);
  if (state->driver != nullptr) {
    info.driver_init_flags = state->driver->driver_config.DriverInitFlags;
    info.driver_has_device_add = state->driver->driver_config.EvtDriverDeviceAdd != nullptr;
    info.driver_has_unload = state->driver->driver_config.EvtDriverUnload != nullptr;
  }
  Object* device = ControlDevice(state);
  if (device == nullptr) return info;
  info.name = device->name;
  info.symbolic_link = device->symbolic_link;
  info.sddl = device->sddl;
  info.exclusive = device->exclusive;
  info.io_type = device->io_type;
  info.ready = device->ready;
  info.has_shutdown_notification = device->shutdown != nullptr;
  if (device->default_queue != nullptr) {
    const WDF_IO_QUEUE_CONFIG& config = device->default_queue->queue_config;
    info.queue_dispatch = config.DispatchType;
    info.queue_power_managed = config.PowerManaged;
    info.queue_default = config.DefaultQueue != 0;
    info.queue_zero_length_allowed = config.AllowZeroLengthRequests != 0;
  }
  return info;
}

std::vector<uint8_t> DriverHost::QueueContextBytes() const {
  if (!loaded()) return {};
  Object* device = ControlDevice(StateOf(state_));
  if (device == nullptr || device->default_queue == nullptr) return {};
  return device->default_queue->context;
}

// Returns a copy of counts kept in the State, so they are gone after Unload. Deleting a memory
// object does not lower its count.
std::map<uint32_t, size_t> DriverHost::pool_tag_allocations() const {
  if (!loaded()) return {};
  return StateOf(state_)->pool_tags;
}

}  // namespace kmdf
