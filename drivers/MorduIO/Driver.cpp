// Loading: the framework driver object, the control device and its queue.
#include "MorduIO.h"

namespace {

DECLARE_CONST_UNICODE_STRING(kDeviceName, L"\\Device\\MorduIO");
DECLARE_CONST_UNICODE_STRING(kSymbolicLink, L"\\DosDevices\\MorduIO");
// Full access for SYSTEM and the Administrators group, nobody else.
DECLARE_CONST_UNICODE_STRING(kDeviceSddl, L"D:P(A;;GA;;;SY)(A;;GA;;;BA)");

// Unload, shutdown and cleanup need no work of the driver's own: every object
// it made is a framework object under the driver or the device.
VOID EvtDriverUnload(WDFDRIVER driver) { UNREFERENCED_PARAMETER(driver); }
VOID EvtDriverContextCleanup(WDFOBJECT object) { UNREFERENCED_PARAMETER(object); }
VOID EvtDeviceShutdown(WDFDEVICE device) { UNREFERENCED_PARAMETER(device); }
VOID EvtDeviceContextCleanup(WDFOBJECT object) { UNREFERENCED_PARAMETER(object); }
VOID EvtQueueContextCleanup(WDFOBJECT object) { UNREFERENCED_PARAMETER(object); }
// Requests are completed before their handler returns, so none is ever held when the queue stops.
VOID EvtIoStop(WDFQUEUE queue, WDFREQUEST request, ULONG action_flags) {
  UNREFERENCED_PARAMETER(queue);
  UNREFERENCED_PARAMETER(request);
  UNREFERENCED_PARAMETER(action_flags);
}

}  // namespace

NTSTATUS DriverEntry(PDRIVER_OBJECT driver_object, PUNICODE_STRING registry_path) {
  RTL_OSVERSIONINFOW version;
  RtlZeroMemory(&version, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);
  NTSTATUS status = RtlGetVersion(&version);
  if (!NT_SUCCESS(status)) return status;

  WDFDRIVER driver = NULL;
  status = CreateDriverObject(driver_object, registry_path, &driver);
  if (!NT_SUCCESS(status)) return status;

  WDFDEVICE device = NULL;
  status = CreateControlDevice(driver, &device);
  if (!NT_SUCCESS(status)) return status;

  WDFQUEUE queue = NULL;
  status = CreateDefaultQueue(device, &queue);
  if (!NT_SUCCESS(status)) return status;

  // The PCI list is built once, here, before the device takes requests.
  status = InitPciFunctionList(driver, device, queue);
  if (!NT_SUCCESS(status)) return status;

  WdfControlFinishInitializing(device);
  return status;
}

NTSTATUS CreateDriverObject(PDRIVER_OBJECT driver_object, PUNICODE_STRING registry_path,
                            WDFDRIVER* driver) {
  if (driver == NULL) return STATUS_INVALID_PARAMETER;
  WDF_DRIVER_CONFIG config;
  WDF_DRIVER_CONFIG_INIT(&config, NULL);
  config.DriverInitFlags = WdfDriverInitNonPnpDriver;
  config.EvtDriverUnload = EvtDriverUnload;
  WDF_OBJECT_ATTRIBUTES attributes;
  WDF_OBJECT_ATTRIBUTES_INIT(&attributes);
  attributes.EvtCleanupCallback = EvtDriverContextCleanup;
  return WdfDriverCreate(driver_object, registry_path, &attributes, &config, driver);
}

NTSTATUS CreateControlDevice(WDFDRIVER driver, WDFDEVICE* device) {
  if (device == NULL) return STATUS_INVALID_PARAMETER;
  PWDFDEVICE_INIT init = WdfControlDeviceInitAllocate(driver, &kDeviceSddl);
  if (init == NULL) return STATUS_INSUFFICIENT_RESOURCES;

  WdfControlDeviceInitSetShutdownNotification(init, EvtDeviceShutdown, WdfDeviceShutdown);
  NTSTATUS status = WdfDeviceInitAssignName(init, &kDeviceName);
  if (NT_SUCCESS(status)) {
    WdfDeviceInitSetExclusive(init, TRUE);  // one open handle at a time
    WdfDeviceInitSetIoType(init, WdfDeviceIoBuffered);
    WDF_OBJECT_ATTRIBUTES attributes;
    WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&attributes, MORDUIO_DEVICE_CONTEXT);
    attributes.EvtCleanupCallback = EvtDeviceContextCleanup;
    // On success the framework takes the init structure over and clears the pointer.
    status = WdfDeviceCreate(&init, &attributes, device);
    if (NT_SUCCESS(status)) status = WdfDeviceCreateSymbolicLink(*device, &kSymbolicLink);
  }
  if (init != NULL) WdfDeviceInitFree(init);
  return status;
}

NTSTATUS CreateDefaultQueue(WDFDEVICE device, WDFQUEUE* queue) {
  if (queue == NULL) return STATUS_INVALID_PARAMETER;
  WDF_IO_QUEUE_CONFIG config;
  WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(&config, WdfIoQueueDispatchSequential);
  config.PowerManaged = WdfFalse;
  config.AllowZeroLengthRequests = FALSE;
  config.EvtIoDeviceControl = EvtIoDeviceControl;
  config.EvtIoStop = EvtIoStop;
  WDF_OBJECT_ATTRIBUTES attributes;
  WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&attributes, MORDUIO_QUEUE_CONTEXT);
  attributes.EvtCleanupCallback = EvtQueueContextCleanup;
  NTSTATUS status = WdfIoQueueCreate(device, &config, &attributes, queue);
  if (!NT_SUCCESS(status)) return status;
  MORDUIO_QUEUE_CONTEXT* context = GetQueueContext(*queue);
  if (context == NULL) return STATUS_INTERNAL_ERROR;
  RtlZeroMemory(context, sizeof(*context));
  return STATUS_SUCCESS;
}
