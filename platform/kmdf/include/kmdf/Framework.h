// The driver framework's types and calls, as drivers of this tree use them.
// Objects are opaque handles; every object has a parent (the driver object
// unless the attributes name another one) and is deleted with it.
#ifndef KMDF_FRAMEWORK_H
#define KMDF_FRAMEWORK_H

#include "Kernel.h"

// Any typed handle below converts to this one without a cast, so calls such as WdfObjectDelete
// take every kind. The typed handles point to distinct structures, so the compiler rejects a queue
// passed where a request is expected.
typedef void* WDFOBJECT;
typedef struct WDFDRIVER__* WDFDRIVER;
typedef struct WDFDEVICE__* WDFDEVICE;
typedef struct WDFQUEUE__* WDFQUEUE;
typedef struct WDFREQUEST__* WDFREQUEST;
typedef struct WDFMEMORY__* WDFMEMORY;
typedef struct WDFLOOKASIDE__* WDFLOOKASIDE;
typedef struct WDFCOLLECTION__* WDFCOLLECTION;
typedef struct WDFDEVICE_INIT WDFDEVICE_INIT, *PWDFDEVICE_INIT;

#define WDF_NO_HANDLE NULL
#define WDF_NO_OBJECT_ATTRIBUTES NULL

// Zero means WdfFalse here, not the default, so a zeroed structure has to be given WdfUseDefault
// explicitly.
typedef enum _WDF_TRI_STATE { WdfFalse = 0, WdfTrue = 1, WdfUseDefault = 2 } WDF_TRI_STATE;

// Zero is the invalid value, so attributes that were only zeroed do not yet hold a usable level;
// WDF_OBJECT_ATTRIBUTES_INIT sets it to inherit.
typedef enum _WDF_EXECUTION_LEVEL {
  WdfExecutionLevelInvalid = 0,
  WdfExecutionLevelInheritFromParent,
  WdfExecutionLevelPassive,
  WdfExecutionLevelDispatch
} WDF_EXECUTION_LEVEL;

typedef enum _WDF_SYNCHRONIZATION_SCOPE {
  WdfSynchronizationScopeInvalid = 0,
  WdfSynchronizationScopeInheritFromParent,
  WdfSynchronizationScopeDevice,
  WdfSynchronizationScopeQueue,
  WdfSynchronizationScopeNone
} WDF_SYNCHRONIZATION_SCOPE;

// Typed contexts: one type description per context type, found by address.
typedef struct _WDF_OBJECT_CONTEXT_TYPE_INFO {
  ULONG Size;
  const CHAR* ContextName;
  size_t ContextSize;
  // Points back to the description itself. Taking the address through this field gives the same
  // key in each source file, which the context lookup depends on.
  const struct _WDF_OBJECT_CONTEXT_TYPE_INFO* UniqueType;
} WDF_OBJECT_CONTEXT_TYPE_INFO, *PWDF_OBJECT_CONTEXT_TYPE_INFO;
typedef const WDF_OBJECT_CONTEXT_TYPE_INFO* PCWDF_OBJECT_CONTEXT_TYPE_INFO;

// Pastes the type's name into the variable's name, so a type FOO gives WDF_FOO_TYPE_INFO. The
// argument must therefore be a plain identifier, without a namespace or a pointer star.
#define WDF_CONTEXT_TYPE_INFO_NAME(type) WDF_##type##_TYPE_INFO
#define WDF_GET_CONTEXT_TYPE_INFO(type) (WDF_CONTEXT_TYPE_INFO_NAME(type).UniqueType)

// Reached through the accessors that WDF_DECLARE_CONTEXT_TYPE_WITH_NAME generates, which pass the
// matching description and cast the result. The object must have been created with attributes
// naming that same type.
EXTERN_C PVOID WdfObjectGetTypedContextWorker(WDFOBJECT handle,
                                              PCWDF_OBJECT_CONTEXT_TYPE_INFO type_info);

// The description is one object across the driver's sources (an inline
// variable), so that every source finds the context by the same address.
#define WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(type, accessor)                                 \
  inline const WDF_OBJECT_CONTEXT_TYPE_INFO WDF_CONTEXT_TYPE_INFO_NAME(type) = {           \
      sizeof(WDF_OBJECT_CONTEXT_TYPE_INFO), #type, sizeof(type),                           \
      &WDF_CONTEXT_TYPE_INFO_NAME(type)};                                                  \
  static inline type* accessor(WDFOBJECT handle) {                                         \
    return (type*)WdfObjectGetTypedContextWorker(handle, WDF_GET_CONTEXT_TYPE_INFO(type)); \
  }

typedef VOID EVT_WDF_OBJECT_CONTEXT_CLEANUP(WDFOBJECT object);
typedef EVT_WDF_OBJECT_CONTEXT_CLEANUP* PFN_WDF_OBJECT_CONTEXT_CLEANUP;
typedef VOID EVT_WDF_OBJECT_CONTEXT_DESTROY(WDFOBJECT object);
typedef EVT_WDF_OBJECT_CONTEXT_DESTROY* PFN_WDF_OBJECT_CONTEXT_DESTROY;

typedef struct _WDF_OBJECT_ATTRIBUTES {
  ULONG Size;
  PFN_WDF_OBJECT_CONTEXT_CLEANUP EvtCleanupCallback;
  PFN_WDF_OBJECT_CONTEXT_DESTROY EvtDestroyCallback;
  WDF_EXECUTION_LEVEL ExecutionLevel;
  WDF_SYNCHRONIZATION_SCOPE SynchronizationScope;
  // Null after the init, which leaves the object with its default parent. Set it after the init
  // when the object should be deleted with a different one.
  WDFOBJECT ParentObject;
  size_t ContextSizeOverride;
  PCWDF_OBJECT_CONTEXT_TYPE_INFO ContextTypeInfo;
} WDF_OBJECT_ATTRIBUTES, *PWDF_OBJECT_ATTRIBUTES;

// Overwrites the whole structure, so call it before setting a callback, a parent or a context
// type; anything set earlier is lost.
static inline VOID WDF_OBJECT_ATTRIBUTES_INIT(PWDF_OBJECT_ATTRIBUTES attributes) {
  RtlZeroMemory(attributes, sizeof(WDF_OBJECT_ATTRIBUTES));
  attributes->Size = sizeof(WDF_OBJECT_ATTRIBUTES);
  attributes->ExecutionLevel = WdfExecutionLevelInheritFromParent;
  attributes->SynchronizationScope = WdfSynchronizationScopeInheritFromParent;
}

// Writes only the context type and leaves the other fields alone, so the attributes must already
// be initialised.
#define WDF_OBJECT_ATTRIBUTES_SET_CONTEXT_TYPE(attributes, type) \
  (attributes)->ContextTypeInfo = WDF_GET_CONTEXT_TYPE_INFO(type)

// The do-while wrapper makes both steps one statement, so the macro works as the body of an if
// with an else. The first argument is expanded twice and should have no side effects.
#define WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(attributes, type) \
  do {                                                            \
    WDF_OBJECT_ATTRIBUTES_INIT(attributes);                       \
    WDF_OBJECT_ATTRIBUTES_SET_CONTEXT_TYPE(attributes, type);     \
  } while (0)

// Driver object.
typedef NTSTATUS EVT_WDF_DRIVER_DEVICE_ADD(WDFDRIVER driver, PWDFDEVICE_INIT device_init);
typedef EVT_WDF_DRIVER_DEVICE_ADD* PFN_WDF_DRIVER_DEVICE_ADD;
typedef VOID EVT_WDF_DRIVER_UNLOAD(WDFDRIVER driver);
typedef EVT_WDF_DRIVER_UNLOAD* PFN_WDF_DRIVER_UNLOAD;

// Each flag is its own bit, so they combine with OR: WdfDriverInitNonPnpDriver with WdfVerifyOn
// gives 0x05.
typedef enum _WDF_DRIVER_INIT_FLAGS {
  WdfDriverInitNonPnpDriver = 0x00000001,
  WdfDriverInitNoDispatchOverride = 0x00000002,
  WdfVerifyOn = 0x00000004,
  WdfVerifierOn = 0x00000008
} WDF_DRIVER_INIT_FLAGS;

typedef struct _WDF_DRIVER_CONFIG {
  ULONG Size;
  PFN_WDF_DRIVER_DEVICE_ADD EvtDriverDeviceAdd;
  PFN_WDF_DRIVER_UNLOAD EvtDriverUnload;
  ULONG DriverInitFlags;
  ULONG DriverPoolTag;
} WDF_DRIVER_CONFIG, *PWDF_DRIVER_CONFIG;

// Zeroes everything but the size and the device-add callback. The unload callback, flags and pool
// tag are therefore set after this call and before WdfDriverCreate. A non-PnP driver passes null
// for device_add and sets WdfDriverInitNonPnpDriver.
static inline VOID WDF_DRIVER_CONFIG_INIT(PWDF_DRIVER_CONFIG config,
                                          PFN_WDF_DRIVER_DEVICE_ADD device_add) {
  RtlZeroMemory(config, sizeof(WDF_DRIVER_CONFIG));
  config->Size = sizeof(WDF_DRIVER_CONFIG);
  config->EvtDriverDeviceAdd = device_add;
}

EXTERN_C NTSTATUS WdfDriverCreate(PDRIVER_OBJECT driver_object, PCUNICODE_STRING registry_path,
                                  PWDF_OBJECT_ATTRIBUTES driver_attributes,
                                  PWDF_DRIVER_CONFIG driver_config, WDFDRIVER* driver);

// Control device.
typedef VOID EVT_WDF_DEVICE_SHUTDOWN_NOTIFICATION(WDFDEVICE device);
typedef EVT_WDF_DEVICE_SHUTDOWN_NOTIFICATION* PFN_WDF_DEVICE_SHUTDOWN_NOTIFICATION;

// Bits for the flags argument of WdfControlDeviceInitSetShutdownNotification; both together are
// 0x03, which fits its UCHAR.
typedef enum _WDF_DEVICE_SHUTDOWN_FLAGS {
  WdfDeviceShutdown = 0x01,
  WdfDeviceLastChanceShutdown = 0x02
} WDF_DEVICE_SHUTDOWN_FLAGS;

// Covers read and write requests. A device control request takes its transfer method from the low
// two bits of its control code instead.
typedef enum _WDF_DEVICE_IO_TYPE {
  WdfDeviceIoUndefined = 0,
  WdfDeviceIoNeither,
  WdfDeviceIoBuffered,
  WdfDeviceIoDirect
} WDF_DEVICE_IO_TYPE;

// First step towards a control device. Answers null on failure. The structure belongs to the
// caller until WdfDeviceCreate consumes it or WdfDeviceInitFree releases it; otherwise it counts
// as a leak when the driver is unloaded.
EXTERN_C PWDFDEVICE_INIT WdfControlDeviceInitAllocate(WDFDRIVER driver,
                                                      PCUNICODE_STRING sddl_string);
EXTERN_C VOID WdfControlDeviceInitSetShutdownNotification(
    PWDFDEVICE_INIT device_init, PFN_WDF_DEVICE_SHUTDOWN_NOTIFICATION notification, UCHAR flags);
// This and the other setters act on the init structure, so they have to run before WdfDeviceCreate
// consumes it.
EXTERN_C NTSTATUS WdfDeviceInitAssignName(PWDFDEVICE_INIT device_init,
                                          PCUNICODE_STRING device_name);
EXTERN_C VOID WdfDeviceInitSetExclusive(PWDFDEVICE_INIT device_init, BOOLEAN is_exclusive);
EXTERN_C VOID WdfDeviceInitSetIoType(PWDFDEVICE_INIT device_init, WDF_DEVICE_IO_TYPE io_type);
// For the failure paths only: call it when a step before WdfDeviceCreate, or that call itself, has
// failed. After a successful create the structure is no longer the caller's.
EXTERN_C VOID WdfDeviceInitFree(PWDFDEVICE_INIT device_init);
// Takes the address of the caller's pointer because success transfers the structure and clears
// that pointer. On failure the pointer stays valid and the caller still has to free it.
EXTERN_C NTSTATUS WdfDeviceCreate(PWDFDEVICE_INIT* device_init,
                                  PWDF_OBJECT_ATTRIBUTES device_attributes, WDFDEVICE* device);
EXTERN_C NTSTATUS WdfDeviceCreateSymbolicLink(WDFDEVICE device,
                                              PCUNICODE_STRING symbolic_link_name);
// Last step of the setup, after the symbolic link and the queues are in place. The control device
// receives no requests until it has been called.
EXTERN_C VOID WdfControlFinishInitializing(WDFDEVICE device);

// I/O queue.
typedef enum _WDF_IO_QUEUE_DISPATCH_TYPE {
  WdfIoQueueDispatchInvalid = 0,
  // Hands the driver one request at a time; the next arrives only once the current one is
  // completed. A request that is never completed therefore stalls the queue.
  WdfIoQueueDispatchSequential,
  WdfIoQueueDispatchParallel,
  WdfIoQueueDispatchManual
} WDF_IO_QUEUE_DISPATCH_TYPE;

// Receives the requests for which the queue has no more specific callback.
typedef VOID EVT_WDF_IO_QUEUE_IO_DEFAULT(WDFQUEUE queue, WDFREQUEST request);
typedef EVT_WDF_IO_QUEUE_IO_DEFAULT* PFN_WDF_IO_QUEUE_IO_DEFAULT;
typedef VOID EVT_WDF_IO_QUEUE_IO_READ(WDFQUEUE queue, WDFREQUEST request, size_t length);
typedef EVT_WDF_IO_QUEUE_IO_READ* PFN_WDF_IO_QUEUE_IO_READ;
typedef VOID EVT_WDF_IO_QUEUE_IO_WRITE(WDFQUEUE queue, WDFREQUEST request, size_t length);
typedef EVT_WDF_IO_QUEUE_IO_WRITE* PFN_WDF_IO_QUEUE_IO_WRITE;
// The output length comes before the input length. Both are size_t, so swapping them in a handler
// compiles without a warning.
typedef VOID EVT_WDF_IO_QUEUE_IO_DEVICE_CONTROL(WDFQUEUE queue, WDFREQUEST request,
                                                size_t output_buffer_length,
                                                size_t input_buffer_length, ULONG io_control_code);
typedef EVT_WDF_IO_QUEUE_IO_DEVICE_CONTROL* PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL;
typedef VOID EVT_WDF_IO_QUEUE_IO_STOP(WDFQUEUE queue, WDFREQUEST request, ULONG action_flags);
typedef EVT_WDF_IO_QUEUE_IO_STOP* PFN_WDF_IO_QUEUE_IO_STOP;

typedef struct _WDF_IO_QUEUE_CONFIG {
  ULONG Size;
  WDF_IO_QUEUE_DISPATCH_TYPE DispatchType;
  WDF_TRI_STATE PowerManaged;
  BOOLEAN AllowZeroLengthRequests;
  BOOLEAN DefaultQueue;
  PFN_WDF_IO_QUEUE_IO_DEFAULT EvtIoDefault;
  PFN_WDF_IO_QUEUE_IO_READ EvtIoRead;
  PFN_WDF_IO_QUEUE_IO_WRITE EvtIoWrite;
  PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL EvtIoDeviceControl;
  PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL EvtIoInternalDeviceControl;
  PFN_WDF_IO_QUEUE_IO_STOP EvtIoStop;
} WDF_IO_QUEUE_CONFIG, *PWDF_IO_QUEUE_CONFIG;

// Leaves the callbacks null and zero-length requests disallowed; set what the driver needs after
// this call and before WdfIoQueueCreate.
static inline VOID WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(
    PWDF_IO_QUEUE_CONFIG config, WDF_IO_QUEUE_DISPATCH_TYPE dispatch_type) {
  RtlZeroMemory(config, sizeof(WDF_IO_QUEUE_CONFIG));
  config->Size = sizeof(WDF_IO_QUEUE_CONFIG);
  // Needed because the zeroing above left WdfFalse here, which would be an explicit choice and not
  // the default.
  config->PowerManaged = WdfUseDefault;
  config->DefaultQueue = TRUE;
  config->DispatchType = dispatch_type;
}

EXTERN_C NTSTATUS WdfIoQueueCreate(WDFDEVICE device, PWDF_IO_QUEUE_CONFIG config,
                                   PWDF_OBJECT_ATTRIBUTES queue_attributes, WDFQUEUE* queue);

// Requests.
EXTERN_C NTSTATUS WdfRequestRetrieveInputBuffer(WDFREQUEST request, size_t minimum_required_size,
                                                PVOID* buffer, size_t* length);
// For METHOD_BUFFERED requests this is the same memory as the input buffer. Read or copy the input
// before writing output, or the reply overwrites what is still to be read. A buffer shorter than
// minimum_required_size fails with STATUS_BUFFER_TOO_SMALL.
EXTERN_C NTSTATUS WdfRequestRetrieveOutputBuffer(WDFREQUEST request, size_t minimum_required_size,
                                                 PVOID* buffer, size_t* length);
// Ends the driver's ownership: each request is completed exactly once, and neither the handle nor
// its buffers may be touched afterwards.
EXTERN_C VOID WdfRequestComplete(WDFREQUEST request, NTSTATUS status);
// For buffered output, information is the number of bytes handed back, so a reply of 16 bytes must
// pass 16; with zero the caller receives no data even on success.
EXTERN_C VOID WdfRequestCompleteWithInformation(WDFREQUEST request, NTSTATUS status,
                                                ULONG_PTR information);

// Memory objects and lookaside lists.
EXTERN_C NTSTATUS WdfMemoryCreate(PWDF_OBJECT_ATTRIBUTES attributes, POOL_TYPE pool_type,
                                  ULONG pool_tag, size_t buffer_size, WDFMEMORY* memory,
                                  PVOID* buffer);
// The buffer belongs to the memory object and goes away with it, so the pointer must not outlive
// the object.
EXTERN_C PVOID WdfMemoryGetBuffer(WDFMEMORY memory, size_t* buffer_size);
// The buffer size is fixed here for each memory object later taken from the list, which is why
// WdfMemoryCreateFromLookaside has no size argument.
EXTERN_C NTSTATUS WdfLookasideListCreate(PWDF_OBJECT_ATTRIBUTES lookaside_attributes,
                                         size_t buffer_size, POOL_TYPE pool_type,
                                         PWDF_OBJECT_ATTRIBUTES memory_attributes, ULONG pool_tag,
                                         WDFLOOKASIDE* lookaside);
EXTERN_C NTSTATUS WdfMemoryCreateFromLookaside(WDFLOOKASIDE lookaside, WDFMEMORY* memory);

// Collections: they hold objects without owning them.
EXTERN_C NTSTATUS WdfCollectionCreate(PWDF_OBJECT_ATTRIBUTES collection_attributes,
                                      WDFCOLLECTION* collection);
EXTERN_C NTSTATUS WdfCollectionAdd(WDFCOLLECTION collection, WDFOBJECT object);
EXTERN_C ULONG WdfCollectionGetCount(WDFCOLLECTION collection);
// The index counts from zero, and a position past the end answers null.
EXTERN_C WDFOBJECT WdfCollectionGetItem(WDFCOLLECTION collection, ULONG index);
EXTERN_C WDFOBJECT WdfCollectionGetFirstItem(WDFCOLLECTION collection);
// Later items move down by one: after removing index 1 of three, the former index 2 is index 1.
// Loops that remove items should run from the end or keep taking index 0. The removed object
// itself is not deleted.
EXTERN_C VOID WdfCollectionRemoveItem(WDFCOLLECTION collection, ULONG index);

// Object deletion: the object and all its children.
EXTERN_C VOID WdfObjectDelete(WDFOBJECT object);

#endif  // KMDF_FRAMEWORK_H
