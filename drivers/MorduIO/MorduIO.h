// MorduIO: control device, PCI function list and request handlers.
#ifndef MORDUIO_H
#define MORDUIO_H

#include "MorduIOCodes.h"
#include "kmdf/Framework.h"

#if defined(MORDUIO_BUILD_UEFI) == defined(MORDUIO_BUILD_LEGACY)
#error "build MorduIO with exactly one of MORDUIO_BUILD_UEFI and MORDUIO_BUILD_LEGACY"
#endif

// How the PCI list was built.
#define MORDUIO_ACCESS_PORTS 1
// The two ECAM values differ in how the MCFG table was found; both lists are read through the same
// pair of callbacks.
#define MORDUIO_ACCESS_ECAM_BIOS_SCAN 2
#define MORDUIO_ACCESS_ECAM_FIRMWARE_TABLE 3

// Pool tags, as they read in memory.
#define MORDUIO_TAG_DESCRIPTOR 0x70696470   // "pdip"
#define MORDUIO_TAG_ITEM 0x70686470         // "pdhp"
#define MORDUIO_TAG_ECAM_RECORD 0x70646470  // "pddp"
#define MORDUIO_TAG_MCFG 0x4D434647         // "GFCM"
#define MORDUIO_TAG_RSDP 0x50445352         // "RSDP"
#define MORDUIO_TAG_XSDT 0x434D4647         // "GFMC"

// This is the last valid index, not a count: indexes 0 to 63 cover the 256 bytes the ports can
// reach. Code compares with > here, but with >= against the ECAM limit below.
#define MORDUIO_PCI_PORT_MAX_INDEX 63
// A count of dwords: 1024 times 4 bytes is the 4096-byte configuration space of one function.
#define MORDUIO_PCI_ECAM_DWORDS 1024

typedef struct _MORDUIO_DEVICE_CONTEXT {
  ULONG reserved;
} MORDUIO_DEVICE_CONTEXT;
static_assert(sizeof(MORDUIO_DEVICE_CONTEXT) == 4, "device context is one word");

// A snapshot taken during discovery. FillPciDescriptor derives the fields from the four raw dwords
// at the end, which are the first 16 bytes of configuration space.
typedef struct _PCI_FUNCTION_DESCRIPTOR {
  UCHAR bus;
  UCHAR device;
  UCHAR function;
  USHORT vendor_id;
  USHORT device_id;
  UCHAR base_class;
  UCHAR subclass;
  UCHAR prog_if;
  UCHAR header_type;
  // Set for header layout 1, exactly like is_pci_bridge; a CardBus bridge has its own flag and
  // leaves this one 0.
  UCHAR is_bridge;
  UCHAR is_device;
  UCHAR is_pci_bridge;
  UCHAR is_cardbus_bridge;
  // The offset at which the capability pointer is stored, not the pointer's value.
  UCHAR capability_pointer_offset;
  ULONG dword0;
  ULONG dword1;
  ULONG dword2;
  ULONG dword3;
} PCI_FUNCTION_DESCRIPTOR;
// The bytes up to capability_pointer_offset take 17, three bytes of padding align dword0 at 20,
// and four dwords end at 36.
static_assert(sizeof(PCI_FUNCTION_DESCRIPTOR) == 36, "descriptor is 36 bytes");

// `item` is the buffer of a list item, which holds one pointer. What that pointer leads to depends
// on the access method, so an item must be read with the callbacks stored beside its list.
typedef NTSTATUS MORDUIO_GET_DESCRIPTOR(PVOID item, PCI_FUNCTION_DESCRIPTOR* descriptor);
typedef NTSTATUS MORDUIO_READ_CONFIG_DWORD(PVOID item, ULONG dword_index, ULONG* value);

// State shared by discovery and the request handlers: discovery fills the list, then sets the
// access method and both callbacks together.
typedef struct _MORDUIO_QUEUE_CONTEXT {
  ULONG reserved;
  UCHAR access_method;
  WDFLOOKASIDE item_lookaside;
  WDFLOOKASIDE descriptor_lookaside;
  // Holds one memory object per function found, in the order of discovery.
  WDFCOLLECTION functions;
  MORDUIO_GET_DESCRIPTOR* get_descriptor;
  MORDUIO_READ_CONFIG_DWORD* read_config_dword;
} MORDUIO_QUEUE_CONTEXT;
// Eight bytes for the first two fields with padding, plus five 8-byte handles and pointers. The
// assertion therefore holds only with 64-bit pointers.
static_assert(sizeof(MORDUIO_QUEUE_CONTEXT) == 48, "queue context is 48 bytes");

// One function found through memory-mapped configuration.
typedef struct _ECAM_RECORD {
  PCI_FUNCTION_DESCRIPTOR* descriptor;
  // Both `table` and `entry` point into the copied MCFG table, so that copy has to live as long as
  // the record.
  const UCHAR* table;
  const UCHAR* entry;
  // Physical address of the function's own configuration space; a dword is found by adding 4 times
  // its index.
  ULONG64 address;
} ECAM_RECORD;

WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(MORDUIO_DEVICE_CONTEXT, GetDeviceContext)
WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(MORDUIO_QUEUE_CONTEXT, GetQueueContext)

// Loading.
EXTERN_C DRIVER_INITIALIZE DriverEntry;
NTSTATUS CreateDriverObject(PDRIVER_OBJECT driver_object, PUNICODE_STRING registry_path,
                            WDFDRIVER* driver);
NTSTATUS CreateControlDevice(WDFDRIVER driver, WDFDEVICE* device);
NTSTATUS CreateDefaultQueue(WDFDEVICE device, WDFQUEUE* queue);

// PCI function discovery.
NTSTATUS InitPciFunctionList(WDFDRIVER driver, WDFDEVICE device, WDFQUEUE queue);
// Needs the lookaside lists and the collection in the queue context, so InitPciFunctionList calls
// it last.
NTSTATUS DiscoverPciFunctions(WDFDRIVER driver, WDFDEVICE device, WDFQUEUE queue);
NTSTATUS DiscoverMcfg(MORDUIO_QUEUE_CONTEXT* context);  // the build's way of finding the table
NTSTATUS ReadPhysicalMemory(ULONG64 physical_address, ULONG length, PUCHAR buffer);
NTSTATUS FillPciDescriptor(UCHAR bus, UCHAR device, UCHAR function, ULONG dword0, ULONG dword1,
                           ULONG dword2, ULONG dword3, PCI_FUNCTION_DESCRIPTOR* descriptor);
ULONG ReadPciConfigByPort(UCHAR bus, UCHAR device, UCHAR function, ULONG dword_index);
NTSTATUS EnumeratePciByPort(MORDUIO_QUEUE_CONTEXT* context);
ULONG McfgEntryCount(const UCHAR* table, size_t bytes_available);
NTSTATUS EnumeratePciByEcam(MORDUIO_QUEUE_CONTEXT* context, const UCHAR* table, ULONG entry_count,
                            UCHAR method);
// An empty slot is a success with `present` set to FALSE; an error status means the probe itself
// failed.
NTSTATUS ProbeEcamFunction(MORDUIO_QUEUE_CONTEXT* context, WDFLOOKASIDE record_lookaside,
                           const UCHAR* table, const UCHAR* entry, ULONG bus, ULONG device,
                           ULONG function, BOOLEAN* present);
#if defined(MORDUIO_BUILD_LEGACY)
NTSTATUS FindRsdpInBiosArea(UCHAR root_pointer[36]);
NTSTATUS ReadXsdtHeader(ULONG64 xsdt_address, UCHAR header[36]);
NTSTATUS FindMcfgInXsdt(ULONG64 xsdt_address, const UCHAR header[36], WDFCOLLECTION* tables);
#endif

// Requests.
EVT_WDF_IO_QUEUE_IO_DEVICE_CONTROL EvtIoDeviceControl;
NTSTATUS ReadPort(WDFREQUEST request, size_t output_length, size_t input_length, ULONG width);
NTSTATUS WritePort(WDFREQUEST request, size_t output_length, size_t input_length, ULONG width);
NTSTATUS GetPciCount(MORDUIO_QUEUE_CONTEXT* context, WDFREQUEST request, size_t output_length);
NTSTATUS GetPciList(MORDUIO_QUEUE_CONTEXT* context, WDFREQUEST request, size_t output_length);
NTSTATUS ReadPciConfig(MORDUIO_QUEUE_CONTEXT* context, WDFREQUEST request, size_t output_length,
                       size_t input_length);
NTSTATUS ReadPhysical(WDFREQUEST request, size_t output_length, size_t input_length);
NTSTATUS TestPortByte(WDFREQUEST request, size_t input_length);
NTSTATUS TestPortPair(WDFREQUEST request, size_t input_length);

// Little-endian fields at any offset of a request buffer.
static inline USHORT LoadU16(const UCHAR* at) { return (USHORT)(at[0] | (at[1] << 8)); }
// Each byte is widened before its shift, so a top byte of 0x80 or more does not reach the sign bit
// of an int. The bytes 4D 43 46 47 load as 0x4746434D.
static inline ULONG LoadU32(const UCHAR* at) {
  return (ULONG)at[0] | ((ULONG)at[1] << 8) | ((ULONG)at[2] << 16) | ((ULONG)at[3] << 24);
}
static inline ULONG64 LoadU64(const UCHAR* at) {
  return (ULONG64)LoadU32(at) | ((ULONG64)LoadU32(at + 4) << 32);
}
static inline VOID StoreU16(UCHAR* at, USHORT value) {
  at[0] = (UCHAR)value;
  at[1] = (UCHAR)(value >> 8);
}
// Writes the low byte first: 0x12345678 is stored as 78 56 34 12, at any alignment.
static inline VOID StoreU32(UCHAR* at, ULONG value) {
  for (int k = 0; k < 4; ++k) at[k] = (UCHAR)(value >> (8 * k));
}

#endif  // MORDUIO_H
