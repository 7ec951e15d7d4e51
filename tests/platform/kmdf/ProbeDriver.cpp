// A small driver that breaks or exercises the framework's rules on request,
// so that the stand-in's bookkeeping can be checked. Kernel subset only.
#include "ProbeCodes.h"
#include "kmdf/Framework.h"

namespace {

// Kept on the queue, not on a request, so the collection lasts from one request to the next.
typedef struct _PROBE_CONTEXT {
  WDFCOLLECTION held;
} PROBE_CONTEXT;

// Generates the GetProbeContext accessor, which finds the context by its type and gives NULL for
// an object that has none.
WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(PROBE_CONTEXT, GetProbeContext)

DECLARE_CONST_UNICODE_STRING(kName, L"\\Device\\KmdfProbe");
// The name under which user mode opens the device, as \\.\KmdfProbe.
DECLARE_CONST_UNICODE_STRING(kLink, L"\\DosDevices\\KmdfProbe");
// Everyone may open it, except the plain users group.
DECLARE_CONST_UNICODE_STRING(kSddl, L"D:P(D;;GA;;;BU)(A;;GA;;;WD)");

// Kept for the request handler, which needs the driver's handle to allocate another device init.
WDFDRIVER g_driver = NULL;

// Nothing to release by hand, but a driver without plug and play needs an unload routine to be
// unloadable.
VOID Unload(WDFDRIVER driver) { UNREFERENCED_PARAMETER(driver); }

// Leaves the output alone if the buffer cannot be retrieved, as with an empty one; the caller
// still completes the request.
VOID FillOutput(WDFREQUEST request, UCHAR value, size_t length) {
  PVOID buffer = NULL;
  if (NT_SUCCESS(WdfRequestRetrieveOutputBuffer(request, length, &buffer, NULL)))
    RtlFillMemory(buffer, length, value);
}

// Each branch picks one behaviour for the tests to observe. Outside the two branches that break
// the completion rule on purpose, every path completes its request exactly once.
VOID OnDeviceControl(WDFQUEUE queue, WDFREQUEST request, size_t output_length, size_t input_length,
                     ULONG code) {
  PROBE_CONTEXT* context = GetProbeContext(queue);
  switch (code) {
    case PROBE_IOCTL_REPORT_ALL:
      WdfRequestCompleteWithInformation(request, STATUS_SUCCESS, output_length);
      return;
    case PROBE_IOCTL_COMPLETE_TWICE:
      WdfRequestComplete(request, STATUS_SUCCESS);
      WdfRequestComplete(request, STATUS_SUCCESS);
      return;
    case PROBE_IOCTL_OVERREPORT:
      FillOutput(request, 0x77, output_length);
      // A 4-byte output is reported as 12 bytes.
      WdfRequestCompleteWithInformation(request, STATUS_SUCCESS, output_length + 8);
      return;
    case PROBE_IOCTL_ERROR_AFTER_WRITE:
      FillOutput(request, 0x11, output_length);
      WdfRequestCompleteWithInformation(request, STATUS_UNSUCCESSFUL, output_length);
      return;
    case PROBE_IOCTL_RETRIEVE: {
      // Input: +0 minimum input size, +1 minimum output size. Reply: the two statuses.
      UCHAR minimum_input = 0, minimum_output = 0;
      PVOID input = NULL;
      size_t length = 0;
      // Asks for at least 1 byte only if there is input, so an empty input shows the framework's
      // own answer to a minimum of 0.
      NTSTATUS input_status =
          WdfRequestRetrieveInputBuffer(request, input_length > 0 ? 1 : 0, &input, &length);
      if (NT_SUCCESS(input_status) && length >= 2) {
        // Input and output share one system buffer in a buffered request, so both minimums are
        // copied out before the reply overwrites them.
        minimum_input = ((UCHAR*)input)[0];
        minimum_output = ((UCHAR*)input)[1];
        // Asks again, now with the caller's minimum: for {5, 8, 0, 0} that is 5 bytes of a 4-byte
        // input, and this failure replaces the earlier success.
        input_status = WdfRequestRetrieveInputBuffer(request, minimum_input, &input, &length);
      }
      PVOID output = NULL;
      NTSTATUS output_status =
          WdfRequestRetrieveOutputBuffer(request, minimum_output, &output, &length);
      // The reply is two 4-byte statuses, so it needs 8 bytes whatever minimum the caller chose.
      if (NT_SUCCESS(output_status) && length >= 8) {
        ((NTSTATUS*)output)[0] = input_status;
        ((NTSTATUS*)output)[1] = output_status;
        WdfRequestCompleteWithInformation(request, STATUS_SUCCESS, 8);
      } else {
        // There is room for one status only, and a failed input goes before the output's.
        WdfRequestComplete(request, NT_SUCCESS(input_status) ? output_status : input_status);
      }
      return;
    }
    case PROBE_IOCTL_NO_COMPLETE:
      // Returns with the request still open, which is the breach to be noted.
      return;
    case PROBE_IOCTL_LEAK_MAPPING: {
      PHYSICAL_ADDRESS address;
      address.QuadPart = 0xF0000;
      // The address is dropped, so nothing can unmap it and the unload must report it.
      MmMapIoSpace(address, 16, MmNonCached);
      WdfRequestComplete(request, STATUS_SUCCESS);
      return;
    }
    case PROBE_IOCTL_LEAK_DEVICE_INIT:
      // This init is neither turned into a device nor freed, so it stays for the leak check.
      WdfControlDeviceInitAllocate(g_driver, &kSddl);
      WdfRequestComplete(request, STATUS_SUCCESS);
      return;
    case PROBE_IOCTL_PARENTED: {
      // A memory object under a collection goes with it, and leaves the collection that held it.
      WDFCOLLECTION owner = NULL;
      NTSTATUS status = WdfCollectionCreate(WDF_NO_OBJECT_ATTRIBUTES, &owner);
      WDF_OBJECT_ATTRIBUTES attributes;
      WDF_OBJECT_ATTRIBUTES_INIT(&attributes);
      // The memory belongs to owner but is listed in context->held, so its removal from a
      // collection that is not its parent can be seen.
      attributes.ParentObject = owner;
      WDFMEMORY memory = NULL;
      if (NT_SUCCESS(status))
        status = WdfMemoryCreate(&attributes, NonPagedPool, 0x74736554, 64, &memory, NULL);
      if (NT_SUCCESS(status)) status = WdfCollectionAdd(context->held, memory);
      ULONG before = WdfCollectionGetCount(context->held);
      if (NT_SUCCESS(status)) WdfObjectDelete(owner);
      // Counted after the parent's deletion, without removing the item by hand; 1 before and 0 now
      // make the reply {1, 0}.
      ULONG after = WdfCollectionGetCount(context->held);
      PVOID output = NULL;
      if (NT_SUCCESS(status)) status = WdfRequestRetrieveOutputBuffer(request, 2, &output, NULL);
      if (NT_SUCCESS(status)) {
        ((UCHAR*)output)[0] = (UCHAR)before;
        ((UCHAR*)output)[1] = (UCHAR)after;
        WdfRequestCompleteWithInformation(request, status, 2);
      } else {
        WdfRequestComplete(request, status);
      }
      return;
    }
    case PROBE_IOCTL_WRONG_CONTEXT:
      // The context type was attached to the queue only, so asking a request for it must give
      // NULL.
      WdfRequestComplete(request,
                         GetProbeContext(request) == NULL ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL);
      return;
    case PROBE_IOCTL_STALE_HANDLE: {
      WDFMEMORY memory = NULL;
      NTSTATUS status =
          WdfMemoryCreate(WDF_NO_OBJECT_ATTRIBUTES, NonPagedPool, 0, 8, &memory, NULL);
      if (NT_SUCCESS(status)) {
        WdfObjectDelete(memory);
        // Uses the deleted handle on purpose; NULL counts as the right answer.
        status = WdfMemoryGetBuffer(memory, NULL) == NULL ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
      }
      WdfRequestComplete(request, status);
      return;
    }
    case PROBE_IOCTL_LOOKASIDE: {
      WDFLOOKASIDE lookaside = NULL;
      NTSTATUS status = WdfLookasideListCreate(WDF_NO_OBJECT_ATTRIBUTES, 24, NonPagedPool,
                                               WDF_NO_OBJECT_ATTRIBUTES, 0x50547374, &lookaside);
      WDFMEMORY memory = NULL;
      if (NT_SUCCESS(status)) status = WdfMemoryCreateFromLookaside(lookaside, &memory);
      size_t size = 0;
      // Reads the size back from the memory object instead of repeating the 24 given to the list.
      if (NT_SUCCESS(status)) WdfMemoryGetBuffer(memory, &size);
      PVOID output = NULL;
      if (NT_SUCCESS(status)) status = WdfRequestRetrieveOutputBuffer(request, 1, &output, NULL);
      if (NT_SUCCESS(status)) {
        ((UCHAR*)output)[0] = (UCHAR)size;
        WdfRequestCompleteWithInformation(request, status, 1);
      } else {
        WdfRequestComplete(request, status);
      }
      return;
    }
    default:
      // Unknown codes are completed too, so they do not stay pending.
      WdfRequestComplete(request, STATUS_NOT_IMPLEMENTED);
      return;
  }
}

}  // namespace

EXTERN_C DRIVER_INITIALIZE DriverEntry;

// Builds the driver, then its named control device, link, queue and collection. Each failure is
// returned as it is, and the objects made so far are left to the framework to delete.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver_object, PUNICODE_STRING registry_path) {
  WDF_DRIVER_CONFIG config;
  WDF_DRIVER_CONFIG_INIT(&config, NULL);
  // There is no device-add callback, so the driver must be marked as one without plug and play and
  // create its device itself.
  config.DriverInitFlags = WdfDriverInitNonPnpDriver;
  config.EvtDriverUnload = Unload;
  WDFDRIVER driver = NULL;
  NTSTATUS status =
      WdfDriverCreate(driver_object, registry_path, WDF_NO_OBJECT_ATTRIBUTES, &config, &driver);
  if (!NT_SUCCESS(status)) return status;
  g_driver = driver;
  PWDFDEVICE_INIT init = WdfControlDeviceInitAllocate(driver, &kSddl);
  if (init == NULL) return STATUS_INSUFFICIENT_RESOURCES;
  status = WdfDeviceInitAssignName(init, &kName);
  WDFDEVICE device = NULL;
  // On success the framework takes over the init and sets the pointer to NULL, which is why its
  // address is passed.
  if (NT_SUCCESS(status)) status = WdfDeviceCreate(&init, WDF_NO_OBJECT_ATTRIBUTES, &device);
  // Still set only if naming or creating the device failed; the init then belongs to this routine.
  if (init != NULL) WdfDeviceInitFree(init);
  if (!NT_SUCCESS(status)) return status;
  status = WdfDeviceCreateSymbolicLink(device, &kLink);
  if (!NT_SUCCESS(status)) return status;
  WDF_IO_QUEUE_CONFIG queue_config;
  // The sequential default queue hands over one request at a time, so the handler uses the shared
  // collection without a lock.
  WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(&queue_config, WdfIoQueueDispatchSequential);
  queue_config.EvtIoDeviceControl = OnDeviceControl;
  WDF_OBJECT_ATTRIBUTES attributes;
  WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&attributes, PROBE_CONTEXT);
  WDFQUEUE queue = NULL;
  status = WdfIoQueueCreate(device, &queue_config, &attributes, &queue);
  if (!NT_SUCCESS(status)) return status;
  // The field lies in the queue's context, so the queue must exist first.
  status = WdfCollectionCreate(WDF_NO_OBJECT_ATTRIBUTES, &GetProbeContext(queue)->held);
  if (!NT_SUCCESS(status)) return status;
  // A control device takes no requests until this call, so it comes last, when the queue and its
  // collection are ready.
  WdfControlFinishInitializing(device);
  return STATUS_SUCCESS;
}
