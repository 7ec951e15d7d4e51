// The framework calls: object model, driver, control device, queue, requests,
// memory, lookaside lists and collections.
#include <algorithm>
#include <cstring>
#include <string>

#include "FrameworkState.h"

namespace kmdf {
namespace detail {

namespace {
// The framework functions have no host parameter, so they reach their state through this pointer.
// DriverHost sets it before DriverEntry and clears it after the teardown.
State* g_active = nullptr;
}  // namespace

State* Active() { return g_active; }
void SetActive(State* state) { g_active = state; }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kDriver:
      return "driver";
    case Kind::kDevice:
      return "device";
    case Kind::kQueue:
      return "queue";
    case Kind::kRequest:
      return "request";
    case Kind::kMemory:
      return "memory";
    case Kind::kLookaside:
      return "lookaside";
    case Kind::kCollection:
      return "collection";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

// Only records the text; the calling function still has to return its own error.
void Violation(State* state, const std::string& text) {
  if (state != nullptr && state->host != nullptr) state->host->AddViolation(text);
}

// Comes first in the calls that can fail, before their arguments are checked, so an injected
// failure leaves no side effects in the framework. With no active state it also returns true,
// which means that code after a false result may use the state without a null check.
bool Inject(State* state, const char* name, NTSTATUS* status) {
  if (state == nullptr) {
    *status = STATUS_INVALID_DEVICE_REQUEST;
    return true;
  }
  int32_t injected = 0;
  if (state->host->faults().ShouldFail(name, &injected)) {
    *status = injected;
    return true;
  }
  return false;
}

// Used by calls that only get logged and cannot be made to fail, such as those returning nothing.
void Note(State* state, const char* name) {
  if (state != nullptr) state->host->faults().Note(name);
}

// A handle is the object's address. It is looked up in the live set before it is followed, so a
// handle to a deleted object gives a violation instead of a read of freed memory. Without a state
// there is nowhere to report to, and the result is just null.
Object* Lookup(State* state, void* handle, Kind kind, const char* call) {
  if (state == nullptr) return nullptr;
  Object* object = static_cast<Object*>(handle);
  if (object == nullptr || state->live.count(object) == 0) {
    Violation(state, std::string(call) + ": stale or null handle");
    return nullptr;
  }
  if (object->kind != kind) {
    Violation(state, std::string(call) + ": handle of a " + KindName(object->kind) + " where a " +
                         KindName(kind) + " belongs");
    return nullptr;
  }
  return object;
}

// Makes an object without attributes, callbacks or context and puts it in the live set at once.
// IoControl creates its requests this way, with no parent.
Object* NewObject(State* state, Kind kind, Object* parent) {
  Object* object = new Object();
  object->kind = kind;
  object->parent = parent;
  if (parent != nullptr) parent->children.push_back(object);
  state->live.insert(object);
  return object;
}

// Finishes an object made by a create call: parent, context and callbacks. All checks come before
// the object is linked anywhere, so after a false result it is in neither the live set nor a child
// list, and the caller can simply delete it. A parent named in the attributes replaces the default
// one.
bool ApplyAttributes(State* state, Object* object, PWDF_OBJECT_ATTRIBUTES attributes,
                     Object* default_parent, const char* call) {
  Object* parent = default_parent;
  if (attributes != nullptr) {
    // The size is a sign that the structure went through its initialiser; the other fields are not
    // read without it.
    if (attributes->Size != sizeof(WDF_OBJECT_ATTRIBUTES)) {
      Violation(state, std::string(call) + ": object attributes not initialised");
      return false;
    }
    if (attributes->ParentObject != nullptr) {
      Object* named = static_cast<Object*>(attributes->ParentObject);
      if (state->live.count(named) == 0) {
        Violation(state, std::string(call) + ": parent object is not alive");
        return false;
      }
      parent = named;
    }
    if (attributes->ContextTypeInfo != nullptr) {
      size_t size = attributes->ContextTypeInfo->ContextSize;
      // The override can only enlarge the context: with a type of 64 bytes, an override of 128
      // gives 128 and one of 16 leaves 64.
      if (attributes->ContextSizeOverride > size) size = attributes->ContextSizeOverride;
      object->context.assign(size, 0);  // contexts start zero-filled
      object->context_type = attributes->ContextTypeInfo->UniqueType;
    }
    object->cleanup = attributes->EvtCleanupCallback;
    object->destroy = attributes->EvtDestroyCallback;
  }
  // From here the object belongs to the tree and has to be removed with DeleteObject.
  object->parent = parent;
  if (parent != nullptr) parent->children.push_back(object);
  state->live.insert(object);
  return true;
}

// Deletes an object and everything below it. The cleanup callback runs when the children are gone
// but the object is still linked; the destroy callback runs after unlinking. The object is in the
// live set during both, so its handle is still accepted there.
void DeleteObject(State* state, Object* object) {
  // Children go first, newest first, so that nothing outlives its parent.
  while (!object->children.empty()) {
    Object* child = object->children.back();
    // The nested call takes the child out of this list, which is what brings the loop to its end.
    DeleteObject(state, child);
  }
  if (object->cleanup != nullptr) object->cleanup(object);
  // Collections hold plain pointers, so the object is taken out of each one, including repeated
  // entries. Otherwise WdfCollectionGetItem could hand out a deleted object.
  for (Object* other : state->live) {
    if (other->kind == Kind::kCollection) {
      other->items.erase(std::remove(other->items.begin(), other->items.end(), object),
                         other->items.end());
    }
  }
  // IoControl reads this pointer for each request; once cleared, requests are refused instead of
  // reaching a deleted queue.
  if (object->parent != nullptr && object->parent->default_queue == object)
    object->parent->default_queue = nullptr;
  if (object->parent != nullptr) {
    auto& siblings = object->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
  }
  if (object->destroy != nullptr) object->destroy(object);
  // TearDown and the driver-create check both test this pointer, so it must not outlive the
  // object.
  if (object == state->driver) state->driver = nullptr;
  state->live.erase(object);
  delete object;
}

// Length counts bytes and not characters, and the terminator is not relied on. Characters from
// 0x80 up become '?', and a null string or buffer gives an empty result.
std::string Narrow(PCUNICODE_STRING text) {
  std::string out;
  if (text == nullptr || text->Buffer == nullptr) return out;
  for (size_t i = 0; i < text->Length / sizeof(WCHAR); ++i) {
    WCHAR c = text->Buffer[i];
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

// Reads the DACL part of a descriptor into the identities with full access and those denied.
// "D:P(A;;GA;;;BA)" skips the P, splits the entry into six fields and puts BA in the allowed list.
// After a false result the lists may hold entries read before the error.
bool ParseSddl(const std::string& sddl, std::vector<std::string>* allowed,
               std::vector<std::string>* denied) {
  if (sddl.compare(0, 2, "D:") != 0) return false;
  size_t at = 2;
  while (at < sddl.size() && sddl[at] != '(') {
    if (sddl[at] < 'A' || sddl[at] > 'Z') return false;  // control flags: P, AI, AR
    ++at;
  }
  // A descriptor with no entries at all is rejected, as "D:P" would be.
  if (at == sddl.size()) return false;
  while (at < sddl.size()) {
    if (sddl[at] != '(') return false;
    size_t end = sddl.find(')', at);
    if (end == std::string::npos) return false;
    std::vector<std::string> fields;
    std::string ace = sddl.substr(at + 1, end - at - 1);
    size_t start = 0;
    // The last field has no semicolon after it, so it is stored before the loop ends. Empty fields
    // are kept, since the position gives a field its meaning.
    for (;;) {
      size_t semi = ace.find(';', start);
      fields.push_back(
          ace.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    // The sixth field names the identity and may not be empty.
    if (fields.size() != 6 || fields[5].empty()) return false;
    const std::string& rights = fields[2];
    // Handles are not split by access right, so only entries giving both read and write count.
    // "GRGW" does; "GR" alone parses but grants nothing. A deny entry counts whatever its rights
    // are.
    bool full = rights == "GA" || rights == "FA" ||
                (rights.find("GR") != std::string::npos && rights.find("GW") != std::string::npos);
    if (fields[0] == "A") {
      if (full) allowed->push_back(fields[5]);
    } else if (fields[0] == "D") {
      denied->push_back(fields[5]);
    } else {
      return false;
    }
    at = end + 1;
  }
  return true;
}

}  // namespace detail
}  // namespace kmdf

using kmdf::detail::Active;
using kmdf::detail::DeviceInit;
using kmdf::detail::Inject;
using kmdf::detail::Kind;
using kmdf::detail::Lookup;
using kmdf::detail::Note;
using kmdf::detail::Object;
using kmdf::detail::State;
using kmdf::detail::Violation;

namespace {

constexpr size_t kMaxMemoryObject = 256u << 20;  // larger requests fail as the pool would

// Device-init structures are not objects and have a set of their own. WdfDeviceCreate and
// WdfDeviceInitFree remove them from it, so later use of the same pointer is reported here without
// following it.
DeviceInit* LookupInit(State* state, PWDFDEVICE_INIT init, const char* call) {
  DeviceInit* found = reinterpret_cast<DeviceInit*>(init);
  if (state == nullptr) return nullptr;
  if (found == nullptr || state->inits.count(found) == 0) {
    Violation(state, std::string(call) + ": device-init structure not allocated or already used");
    return nullptr;
  }
  return found;
}

// Text shorter than the prefix compares as unequal, so no length check is needed first.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// The object is not in the live set yet; callers pass it to ApplyAttributes, which puts it there.
// The count per tag goes up here and serves pool_tag_allocations.
Object* NewMemory(State* state, size_t size, uint32_t tag) {
  Object* memory = new Object();
  memory->kind = Kind::kMemory;
  memory->buffer.assign(size, 0);
  memory->pool_tag = tag;
  state->pool_tags[tag] += 1;
  return memory;
}

// Serves both directions from the same system buffer, so what a handler writes as output
// overwrites its input. It must read or copy the input first. The two directions differ only in
// the length they report.
NTSTATUS RetrieveBuffer(WDFREQUEST request, size_t minimum, PVOID* buffer, size_t* length,
                        bool input, const char* call) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, call, &status)) return status;
  Object* object = Lookup(state, request, Kind::kRequest, call);
  if (object == nullptr) return STATUS_INVALID_HANDLE;
  // A request may not be touched after completion. This can still be detected because IoControl
  // keeps the object until the handler returns.
  if (object->completions != 0) {
    Violation(state, std::string(call) + ": request already completed");
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  if (buffer == nullptr) {
    Violation(state, std::string(call) + ": no place for the buffer pointer");
    return STATUS_INVALID_PARAMETER;
  }
  size_t available = input ? object->input_length : object->output_length;
  // An absent buffer is too small even for a minimum of 0. With 8 bytes of input, a minimum of 8
  // passes and 12 fails.
  if (available == 0 || available < minimum) return STATUS_BUFFER_TOO_SMALL;
  *buffer = object->system_buffer.data();
  if (length != nullptr) *length = available;
  return STATUS_SUCCESS;
}

// Stores the outcome in the request, where IoControl picks it up after the handler returns. The
// first completion stands; a further one is reported and changes nothing.
void Complete(WDFREQUEST request, NTSTATUS status, ULONG_PTR information, const char* call) {
  State* state = Active();
  Note(state, call);
  Object* object = Lookup(state, request, Kind::kRequest, call);
  if (object == nullptr) return;
  object->completions += 1;
  if (object->completions > 1) {
    Violation(state, std::string(call) + ": request completed twice");
    return;
  }
  object->completion_status = status;
  object->information = information;
}

}  // namespace

// Objects of any kind can carry a context, so only liveness and the context type are checked, not
// the kind. The call is neither logged nor open to injected failure. The pointer is good until the
// object is deleted.
EXTERN_C PVOID WdfObjectGetTypedContextWorker(WDFOBJECT handle,
                                              PCWDF_OBJECT_CONTEXT_TYPE_INFO type_info) {
  State* state = Active();
  if (state == nullptr) return nullptr;
  Object* object = static_cast<Object*>(handle);
  if (object == nullptr || state->live.count(object) == 0) {
    Violation(state, "WdfObjectGetTypedContextWorker: stale or null handle");
    return nullptr;
  }
  if (type_info == nullptr || object->context_type != type_info || object->context.empty()) {
    Violation(state, "WdfObjectGetTypedContextWorker: the object has no context of that type");
    return nullptr;
  }
  return object->context.data();
}

EXTERN_C NTSTATUS WdfDriverCreate(PDRIVER_OBJECT driver_object, PCUNICODE_STRING registry_path,
                                  PWDF_OBJECT_ATTRIBUTES driver_attributes,
                                  PWDF_DRIVER_CONFIG driver_config, WDFDRIVER* driver) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfDriverCreate", &status)) return status;
  // The driver object has to be the very one that Load passed to DriverEntry.
  if (driver_object != &state->driver_object || registry_path == nullptr ||
      driver_config == nullptr || driver_config->Size != sizeof(WDF_DRIVER_CONFIG)) {
    Violation(state, "WdfDriverCreate: bad driver object, registry path or configuration");
    return STATUS_INVALID_PARAMETER;
  }
  if (state->driver != nullptr) {
    Violation(state, "WdfDriverCreate: called twice");
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  if ((driver_config->DriverInitFlags & WdfDriverInitNonPnpDriver) != 0 &&
      driver_config->EvtDriverDeviceAdd) {
    Violation(state, "WdfDriverCreate: a non-PnP driver has no device-add callback");
    return STATUS_INVALID_PARAMETER;
  }
  Object* object = new Object();
  object->kind = Kind::kDriver;
  // The default parent is null, as the driver is the root under which other objects are placed by
  // default.
  if (!kmdf::detail::ApplyAttributes(state, object, driver_attributes, nullptr,
                                     "WdfDriverCreate")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  // Copied because the driver's structure may be a local of DriverEntry, while the unload callback
  // is read from it much later.
  object->driver_config = *driver_config;
  state->driver = object;
  if (driver != nullptr) *driver = reinterpret_cast<WDFDRIVER>(object);
  return STATUS_SUCCESS;
}

// Starts the making of a control device: the setters fill the structure returned here and
// WdfDeviceCreate consumes it. If neither that call nor WdfDeviceInitFree takes it, it is counted
// as a leak. Failures give null, since the call has no status to return.
EXTERN_C PWDFDEVICE_INIT WdfControlDeviceInitAllocate(WDFDRIVER driver,
                                                      PCUNICODE_STRING sddl_string) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfControlDeviceInitAllocate", &status)) return nullptr;
  Object* owner = Lookup(state, driver, Kind::kDriver, "WdfControlDeviceInitAllocate");
  if (owner == nullptr) return nullptr;
  std::string sddl = kmdf::detail::Narrow(sddl_string);
  std::vector<std::string> allowed, denied;
  // Parsed here only to reject bad text early. The text itself is stored, and Open parses it again
  // for each caller.
  if (!kmdf::detail::ParseSddl(sddl, &allowed, &denied)) {
    Violation(state,
              "WdfControlDeviceInitAllocate: unreadable security descriptor \"" + sddl + "\"");
    return nullptr;
  }
  DeviceInit* init = new DeviceInit();
  init->driver = owner;
  init->sddl = sddl;
  state->inits.insert(init);
  return reinterpret_cast<PWDFDEVICE_INIT>(init);
}

EXTERN_C VOID WdfControlDeviceInitSetShutdownNotification(
    PWDFDEVICE_INIT device_init, PFN_WDF_DEVICE_SHUTDOWN_NOTIFICATION notification, UCHAR flags) {
  State* state = Active();
  Note(state, "WdfControlDeviceInitSetShutdownNotification");
  DeviceInit* init = LookupInit(state, device_init, "WdfControlDeviceInitSetShutdownNotification");
  if (init == nullptr) return;
  // Without the shutdown bit no callback is stored, and DriverHost::Shutdown then has nothing to
  // call.
  if ((flags & WdfDeviceShutdown) != 0) init->shutdown = notification;
}

EXTERN_C NTSTATUS WdfDeviceInitAssignName(PWDFDEVICE_INIT device_init,
                                          PCUNICODE_STRING device_name) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfDeviceInitAssignName", &status)) return status;
  DeviceInit* init = LookupInit(state, device_init, "WdfDeviceInitAssignName");
  if (init == nullptr) return STATUS_INVALID_PARAMETER;
  std::string name = kmdf::detail::Narrow(device_name);
  // Something must follow the prefix, so the bare directory is refused. Whether the name is
  // already taken is checked in WdfDeviceCreate.
  if (!StartsWith(name, "\\Device\\") || name.size() == strlen("\\Device\\"))
    return STATUS_OBJECT_NAME_INVALID;
  init->name = name;
  return STATUS_SUCCESS;
}

EXTERN_C VOID WdfDeviceInitSetExclusive(PWDFDEVICE_INIT device_init, BOOLEAN is_exclusive) {
  State* state = Active();
  Note(state, "WdfDeviceInitSetExclusive");
  DeviceInit* init = LookupInit(state, device_init, "WdfDeviceInitSetExclusive");
  // Only noted in the structure; it takes effect when WdfDeviceCreate copies it to the device.
  if (init != nullptr) init->exclusive = is_exclusive != 0;
}

EXTERN_C VOID WdfDeviceInitSetIoType(PWDFDEVICE_INIT device_init, WDF_DEVICE_IO_TYPE io_type) {
  State* state = Active();
  Note(state, "WdfDeviceInitSetIoType");
  DeviceInit* init = LookupInit(state, device_init, "WdfDeviceInitSetIoType");
  if (init != nullptr) init->io_type = io_type;
}

// For the path where the driver gives up before the device exists. After a successful
// WdfDeviceCreate the structure is already gone, and calling this is a violation.
EXTERN_C VOID WdfDeviceInitFree(PWDFDEVICE_INIT device_init) {
  State* state = Active();
  Note(state, "WdfDeviceInitFree");
  DeviceInit* init = LookupInit(state, device_init, "WdfDeviceInitFree");
  if (init == nullptr) return;
  state->inits.erase(init);
  delete init;
}

// Turns the filled structure into a device placed under the driver by default. On failure the
// structure stays allocated and the caller's pointer unchanged, so the caller must still free it.
// The new device refuses Open until WdfControlFinishInitializing is called.
EXTERN_C NTSTATUS WdfDeviceCreate(PWDFDEVICE_INIT* device_init,
                                  PWDF_OBJECT_ATTRIBUTES device_attributes, WDFDEVICE* device) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfDeviceCreate", &status)) return status;
  if (device_init == nullptr || device == nullptr) {
    Violation(state, "WdfDeviceCreate: null argument");
    return STATUS_INVALID_PARAMETER;
  }
  DeviceInit* init = LookupInit(state, *device_init, "WdfDeviceCreate");
  if (init == nullptr) return STATUS_INVALID_PARAMETER;
  // Unnamed devices are left out of the comparison, so several of them can exist together.
  for (Object* other : state->live) {
    if (other->kind == Kind::kDevice && !init->name.empty() && other->name == init->name) {
      return STATUS_OBJECT_NAME_COLLISION;
    }
  }
  Object* object = new Object();
  object->kind = Kind::kDevice;
  if (!kmdf::detail::ApplyAttributes(state, object, device_attributes, init->driver,
                                     "WdfDeviceCreate")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  object->name = init->name;
  object->sddl = init->sddl;
  object->exclusive = init->exclusive;
  object->io_type = init->io_type;
  object->shutdown = init->shutdown;
  // The framework takes the structure over: the caller's pointer is cleared.
  state->inits.erase(init);
  delete init;
  *device_init = nullptr;
  *device = reinterpret_cast<WDFDEVICE>(object);
  return STATUS_SUCCESS;
}

// Stores the link that Open looks for. A device holds one link, so a second call with another name
// replaces it.
EXTERN_C NTSTATUS WdfDeviceCreateSymbolicLink(WDFDEVICE device,
                                              PCUNICODE_STRING symbolic_link_name) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfDeviceCreateSymbolicLink", &status)) return status;
  Object* object = Lookup(state, device, Kind::kDevice, "WdfDeviceCreateSymbolicLink");
  if (object == nullptr) return STATUS_INVALID_HANDLE;
  if (object->name.empty()) return STATUS_INVALID_DEVICE_REQUEST;  // a link needs a named device
  std::string link = kmdf::detail::Narrow(symbolic_link_name);
  if (!StartsWith(link, "\\DosDevices\\") && !StartsWith(link, "\\??\\"))
    return STATUS_OBJECT_NAME_INVALID;
  // The search includes the device itself, so giving it the same link twice is also a collision.
  for (Object* other : state->live) {
    if (other->kind == Kind::kDevice && other->symbolic_link == link)
      return STATUS_OBJECT_NAME_COLLISION;
  }
  object->symbolic_link = link;
  return STATUS_SUCCESS;
}

EXTERN_C VOID WdfControlFinishInitializing(WDFDEVICE device) {
  State* state = Active();
  Note(state, "WdfControlFinishInitializing");
  Object* object = Lookup(state, device, Kind::kDevice, "WdfControlFinishInitializing");
  // Until this is set Open returns STATUS_DEVICE_NOT_READY, which keeps callers out while the
  // driver is still creating its queue.
  if (object != nullptr) object->ready = true;
}

// Creates a queue under its device by default. IoControl sends requests to the default queue only,
// so a queue made without DefaultQueue receives none from it.
EXTERN_C NTSTATUS WdfIoQueueCreate(WDFDEVICE device, PWDF_IO_QUEUE_CONFIG config,
                                   PWDF_OBJECT_ATTRIBUTES queue_attributes, WDFQUEUE* queue) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfIoQueueCreate", &status)) return status;
  Object* owner = Lookup(state, device, Kind::kDevice, "WdfIoQueueCreate");
  if (owner == nullptr) return STATUS_INVALID_HANDLE;
  // A wrong size or an invalid dispatch type shows that the configuration was not set up by its
  // initialiser.
  if (config == nullptr || config->Size != sizeof(WDF_IO_QUEUE_CONFIG) ||
      config->DispatchType == WdfIoQueueDispatchInvalid) {
    Violation(state, "WdfIoQueueCreate: queue configuration not initialised");
    return STATUS_INVALID_PARAMETER;
  }
  if (config->PowerManaged == WdfTrue)
    return STATUS_INVALID_PARAMETER;  // a control device has no power states
  // A device has at most one default queue; the slot is free again after that queue is deleted.
  if (config->DefaultQueue && owner->default_queue != nullptr) return STATUS_INVALID_DEVICE_REQUEST;
  Object* object = new Object();
  object->kind = Kind::kQueue;
  if (!kmdf::detail::ApplyAttributes(state, object, queue_attributes, owner, "WdfIoQueueCreate")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  // The handler's address is read from this copy for each request, so the driver's own structure
  // need not last.
  object->queue_config = *config;
  if (config->DefaultQueue) owner->default_queue = object;
  if (queue != nullptr) *queue = reinterpret_cast<WDFQUEUE>(object);
  return STATUS_SUCCESS;
}

EXTERN_C NTSTATUS WdfRequestRetrieveInputBuffer(WDFREQUEST request, size_t minimum_required_size,
                                                PVOID* buffer, size_t* length) {
  return RetrieveBuffer(request, minimum_required_size, buffer, length, true,
                        "WdfRequestRetrieveInputBuffer");
}

EXTERN_C NTSTATUS WdfRequestRetrieveOutputBuffer(WDFREQUEST request, size_t minimum_required_size,
                                                 PVOID* buffer, size_t* length) {
  return RetrieveBuffer(request, minimum_required_size, buffer, length, false,
                        "WdfRequestRetrieveOutputBuffer");
}

EXTERN_C VOID WdfRequestComplete(WDFREQUEST request, NTSTATUS status) {
  // With information 0 no output is copied back to the caller, even on success. A handler that
  // returns data has to use the other completion call.
  Complete(request, status, 0, "WdfRequestComplete");
}

EXTERN_C VOID WdfRequestCompleteWithInformation(WDFREQUEST request, NTSTATUS status,
                                                ULONG_PTR information) {
  Complete(request, status, information, "WdfRequestCompleteWithInformation");
}

// Creates a zero-filled buffer owned by a memory object. Unless the attributes name another parent
// it hangs under the driver and lives until unload or WdfObjectDelete.
EXTERN_C NTSTATUS WdfMemoryCreate(PWDF_OBJECT_ATTRIBUTES attributes, POOL_TYPE pool_type,
                                  ULONG pool_tag, size_t buffer_size, WDFMEMORY* memory,
                                  PVOID* buffer) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfMemoryCreate", &status)) return status;
  (void)pool_type;
  if (memory == nullptr || buffer_size == 0) return STATUS_INVALID_PARAMETER;
  // The limit is 256 MiB, and a request of exactly that size is still accepted.
  if (buffer_size > kMaxMemoryObject) return STATUS_INSUFFICIENT_RESOURCES;
  Object* object = NewMemory(state, buffer_size, pool_tag);
  if (!kmdf::detail::ApplyAttributes(state, object, attributes, state->driver, "WdfMemoryCreate")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  *memory = reinterpret_cast<WDFMEMORY>(object);
  // Points into the object's own storage, so it becomes invalid when the object is deleted.
  if (buffer != nullptr) *buffer = object->buffer.data();
  return STATUS_SUCCESS;
}

// The returned pointer is the same one WdfMemoryCreate gives out. The size is written only when
// the caller asks for it.
EXTERN_C PVOID WdfMemoryGetBuffer(WDFMEMORY memory, size_t* buffer_size) {
  State* state = Active();
  Note(state, "WdfMemoryGetBuffer");
  Object* object = Lookup(state, memory, Kind::kMemory, "WdfMemoryGetBuffer");
  if (object == nullptr) return nullptr;
  if (buffer_size != nullptr) *buffer_size = object->buffer.size();
  return object->buffer.data();
}

// Allocates no buffers: it stores size, tag and attributes as a pattern for
// WdfMemoryCreateFromLookaside.
EXTERN_C NTSTATUS WdfLookasideListCreate(PWDF_OBJECT_ATTRIBUTES lookaside_attributes,
                                         size_t buffer_size, POOL_TYPE pool_type,
                                         PWDF_OBJECT_ATTRIBUTES memory_attributes, ULONG pool_tag,
                                         WDFLOOKASIDE* lookaside) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfLookasideListCreate", &status)) return status;
  if (lookaside == nullptr || buffer_size == 0) return STATUS_INVALID_PARAMETER;
  if (buffer_size > kMaxMemoryObject) return STATUS_INSUFFICIENT_RESOURCES;
  Object* object = new Object();
  object->kind = Kind::kLookaside;
  if (!kmdf::detail::ApplyAttributes(state, object, lookaside_attributes, state->driver,
                                     "WdfLookasideListCreate")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  object->lookaside_buffer_size = buffer_size;
  object->lookaside_pool = pool_type;
  object->pool_tag = pool_tag;
  if (memory_attributes != nullptr) {
    object->has_memory_attributes = true;
    // Kept by value for later use. They are first checked when a memory object is made from the
    // list, so a badly initialised structure passes here and fails there.
    object->memory_attributes = *memory_attributes;
  }
  *lookaside = reinterpret_cast<WDFLOOKASIDE>(object);
  return STATUS_SUCCESS;
}

// Makes a fresh zero-filled object on each call; nothing is taken from a store of returned
// buffers.
EXTERN_C NTSTATUS WdfMemoryCreateFromLookaside(WDFLOOKASIDE lookaside, WDFMEMORY* memory) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfMemoryCreateFromLookaside", &status)) return status;
  Object* list = Lookup(state, lookaside, Kind::kLookaside, "WdfMemoryCreateFromLookaside");
  if (list == nullptr) return STATUS_INVALID_HANDLE;
  if (memory == nullptr) return STATUS_INVALID_PARAMETER;
  Object* object = NewMemory(state, list->lookaside_buffer_size, list->pool_tag);
  // The default parent is the driver and not the list, so deleting the list does not delete the
  // memory made from it.
  if (!kmdf::detail::ApplyAttributes(
          state, object, list->has_memory_attributes ? &list->memory_attributes : nullptr,
          state->driver, "WdfMemoryCreateFromLookaside")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  *memory = reinterpret_cast<WDFMEMORY>(object);
  return STATUS_SUCCESS;
}

EXTERN_C NTSTATUS WdfCollectionCreate(PWDF_OBJECT_ATTRIBUTES collection_attributes,
                                      WDFCOLLECTION* collection) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfCollectionCreate", &status)) return status;
  if (collection == nullptr) return STATUS_INVALID_PARAMETER;
  Object* object = new Object();
  object->kind = Kind::kCollection;
  if (!kmdf::detail::ApplyAttributes(state, object, collection_attributes, state->driver,
                                     "WdfCollectionCreate")) {
    delete object;
    return STATUS_INVALID_PARAMETER;
  }
  *collection = reinterpret_cast<WDFCOLLECTION>(object);
  return STATUS_SUCCESS;
}

// The collection refers to the object without owning it: deleting the collection leaves its items
// alive. The same object may be added twice and then takes two places.
EXTERN_C NTSTATUS WdfCollectionAdd(WDFCOLLECTION collection, WDFOBJECT object) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "WdfCollectionAdd", &status)) return status;
  Object* list = Lookup(state, collection, Kind::kCollection, "WdfCollectionAdd");
  if (list == nullptr) return STATUS_INVALID_HANDLE;
  Object* item = static_cast<Object*>(object);
  if (item == nullptr || state->live.count(item) == 0) {
    Violation(state, "WdfCollectionAdd: stale or null object");
    return STATUS_INVALID_HANDLE;
  }
  list->items.push_back(item);
  return STATUS_SUCCESS;
}

EXTERN_C ULONG WdfCollectionGetCount(WDFCOLLECTION collection) {
  State* state = Active();
  Note(state, "WdfCollectionGetCount");
  Object* list = Lookup(state, collection, Kind::kCollection, "WdfCollectionGetCount");
  // A bad handle gives 0, the same as an empty collection, and the violation text tells them
  // apart.
  return list == nullptr ? 0 : static_cast<ULONG>(list->items.size());
}

EXTERN_C WDFOBJECT WdfCollectionGetItem(WDFCOLLECTION collection, ULONG index) {
  State* state = Active();
  Note(state, "WdfCollectionGetItem");
  Object* list = Lookup(state, collection, Kind::kCollection, "WdfCollectionGetItem");
  // An index past the end gives null without a violation, so a driver can walk the items until it
  // gets null.
  if (list == nullptr || index >= list->items.size()) return nullptr;
  return list->items[index];
}

EXTERN_C WDFOBJECT WdfCollectionGetFirstItem(WDFCOLLECTION collection) {
  // Appears in the call log as WdfCollectionGetItem, as that call does the logging.
  return WdfCollectionGetItem(collection, 0);
}

// Takes one entry out and does not delete the object. Later items move down: after removing index
// 1 from three items, the third is at index 1, so a loop that removes while counting up would skip
// items.
EXTERN_C VOID WdfCollectionRemoveItem(WDFCOLLECTION collection, ULONG index) {
  State* state = Active();
  Note(state, "WdfCollectionRemoveItem");
  Object* list = Lookup(state, collection, Kind::kCollection, "WdfCollectionRemoveItem");
  if (list == nullptr) return;
  if (index >= list->items.size()) {
    Violation(state, "WdfCollectionRemoveItem: index out of range");
    return;
  }
  list->items.erase(list->items.begin() + index);
}

// Deletes the object together with all its children and takes it out of the collections that hold
// it.
EXTERN_C VOID WdfObjectDelete(WDFOBJECT object) {
  State* state = Active();
  Note(state, "WdfObjectDelete");
  if (state == nullptr) return;
  Object* target = static_cast<Object*>(object);
  if (target == nullptr || state->live.count(target) == 0) {
    Violation(state, "WdfObjectDelete: stale or null handle");
    return;
  }
  // These two belong to the host: TearDown deletes the driver object, and IoControl deletes the
  // request after its handler returns.
  if (target->kind == Kind::kDriver || target->kind == Kind::kRequest) {
    Violation(state,
              std::string("WdfObjectDelete: a driver may not delete a ") + KindName(target->kind));
    return;
  }
  kmdf::detail::DeleteObject(state, target);
}
