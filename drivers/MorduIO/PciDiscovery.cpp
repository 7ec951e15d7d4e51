// PCI function discovery: the list built at load and the two ways of reading
// a listed function's configuration space.
#include "MorduIO.h"

namespace {

constexpr USHORT kConfigAddressPort = 0xCF8;
constexpr USHORT kConfigDataPort = 0xCFC;
// The entries start after the 36-byte table header and 8 reserved bytes.
constexpr ULONG kMcfgEntriesOffset = 44;
// Of an entry's 16 bytes the code uses the 64-bit base address at offset 0 and the first and last
// bus numbers at offsets 10 and 11.
constexpr ULONG kMcfgEntrySize = 16;
constexpr ULONG kMcfgMaxEntries = 256;

// `item` is the address of the list item's pointer, hence the double indirection. In a port-built
// list that pointer leads straight to the descriptor.
NTSTATUS PortGetDescriptor(PVOID item, PCI_FUNCTION_DESCRIPTOR* descriptor) {
  if (item == NULL || descriptor == NULL) return STATUS_INVALID_PARAMETER;
  const PCI_FUNCTION_DESCRIPTOR* source = *(PCI_FUNCTION_DESCRIPTOR* const*)item;
  if (source == NULL) return STATUS_INVALID_PARAMETER;
  *descriptor = *source;
  return STATUS_SUCCESS;
}

NTSTATUS PortReadConfigDword(PVOID item, ULONG dword_index, ULONG* value) {
  if (item == NULL || value == NULL) return STATUS_INVALID_PARAMETER;
  const PCI_FUNCTION_DESCRIPTOR* source = *(PCI_FUNCTION_DESCRIPTOR* const*)item;
  if (source == NULL) return STATUS_INVALID_PARAMETER;
  // An index past the reachable space succeeds with all bits set, the value an absent function
  // reads as, so callers cannot detect the limit by the status.
  if (dword_index > MORDUIO_PCI_PORT_MAX_INDEX) {
    *value = 0xFFFFFFFF;
    return STATUS_SUCCESS;
  }
  *value = ReadPciConfigByPort(source->bus, source->device, source->function, dword_index);
  return STATUS_SUCCESS;
}

// In an ECAM list the item leads to a record and the descriptor is one step further. Mixing this
// up with the port variant would copy the record's pointers as if they were descriptor fields.
NTSTATUS EcamGetDescriptor(PVOID item, PCI_FUNCTION_DESCRIPTOR* descriptor) {
  if (item == NULL || descriptor == NULL) return STATUS_INVALID_PARAMETER;
  const ECAM_RECORD* record = *(ECAM_RECORD* const*)item;
  if (record == NULL || record->descriptor == NULL) return STATUS_INVALID_PARAMETER;
  *descriptor = *record->descriptor;
  return STATUS_SUCCESS;
}

// Unlike the port variant this one can fail after the parameter checks, since each read maps
// physical memory.
NTSTATUS EcamReadConfigDword(PVOID item, ULONG dword_index, ULONG* value) {
  if (item == NULL || value == NULL) return STATUS_INVALID_PARAMETER;
  const ECAM_RECORD* record = *(ECAM_RECORD* const*)item;
  if (record == NULL) return STATUS_INVALID_PARAMETER;
  if (dword_index >= MORDUIO_PCI_ECAM_DWORDS) {
    *value = 0xFFFFFFFF;
    return STATUS_SUCCESS;
  }
  UCHAR bytes[4];
  // The index is below 1024 here, so the read stays within the function's 4096 bytes: index 1023
  // gives offset 4092.
  NTSTATUS status = ReadPhysicalMemory(record->address + 4ull * dword_index, 4, bytes);
  if (!NT_SUCCESS(status)) return status;
  *value = LoadU32(bytes);
  return STATUS_SUCCESS;
}

// A list item: one pointer (to a descriptor or an ECAM record), added to the PCI list.
NTSTATUS AddListItem(MORDUIO_QUEUE_CONTEXT* context, PVOID target) {
  WDFMEMORY item_memory = NULL;
  NTSTATUS status = WdfMemoryCreateFromLookaside(context->item_lookaside, &item_memory);
  if (!NT_SUCCESS(status)) return status;
  PVOID* item = (PVOID*)WdfMemoryGetBuffer(item_memory, NULL);
  if (item == NULL) return STATUS_INTERNAL_ERROR;
  *item = target;
  // The collection is what ties the item to the context; no other reference to the item is kept
  // here.
  return WdfCollectionAdd(context->functions, item_memory);
}

// Takes a block from the descriptor lookaside and fills it. The pointer is handed out before the
// fill, so it means something only when the status is a success.
NTSTATUS NewDescriptor(MORDUIO_QUEUE_CONTEXT* context, UCHAR bus, UCHAR device, UCHAR function,
                       const ULONG dwords[4], PCI_FUNCTION_DESCRIPTOR** descriptor) {
  WDFMEMORY memory = NULL;
  NTSTATUS status = WdfMemoryCreateFromLookaside(context->descriptor_lookaside, &memory);
  if (!NT_SUCCESS(status)) return status;
  *descriptor = (PCI_FUNCTION_DESCRIPTOR*)WdfMemoryGetBuffer(memory, NULL);
  return FillPciDescriptor(bus, device, function, dwords[0], dwords[1], dwords[2], dwords[3],
                           *descriptor);
}

}  // namespace

// Creates what discovery draws on and then runs it. Both lookaside lists and the collection must
// exist first, because NewDescriptor and AddListItem take them from the queue context without
// checking.
NTSTATUS InitPciFunctionList(WDFDRIVER driver, WDFDEVICE device, WDFQUEUE queue) {
  MORDUIO_QUEUE_CONTEXT* context = GetQueueContext(queue);
  if (context == NULL) return STATUS_INTERNAL_ERROR;
  NTSTATUS status = WdfLookasideListCreate(
      WDF_NO_OBJECT_ATTRIBUTES, sizeof(PCI_FUNCTION_DESCRIPTOR), NonPagedPool,
      WDF_NO_OBJECT_ATTRIBUTES, MORDUIO_TAG_DESCRIPTOR, &context->descriptor_lookaside);
  if (!NT_SUCCESS(status)) return status;
  // List items are a single pointer in size, whichever kind of target they lead to.
  status =
      WdfLookasideListCreate(WDF_NO_OBJECT_ATTRIBUTES, sizeof(PVOID), NonPagedPool,
                             WDF_NO_OBJECT_ATTRIBUTES, MORDUIO_TAG_ITEM, &context->item_lookaside);
  if (!NT_SUCCESS(status)) return status;
  status = WdfCollectionCreate(WDF_NO_OBJECT_ATTRIBUTES, &context->functions);
  if (!NT_SUCCESS(status)) return status;
  return DiscoverPciFunctions(driver, device, queue);
}

NTSTATUS DiscoverPciFunctions(WDFDRIVER driver, WDFDEVICE device, WDFQUEUE queue) {
  UNREFERENCED_PARAMETER(driver);
  UNREFERENCED_PARAMETER(device);
  MORDUIO_QUEUE_CONTEXT* context = GetQueueContext(queue);
  if (context == NULL) return STATUS_INTERNAL_ERROR;
#if defined(MORDUIO_BUILD_UEFI)
  // Each build has its own status for this case, and DiscoverMcfg returns it before anything is
  // added to the list, so the port enumeration starts from an empty one.
  const NTSTATUS fallback = MORDUIO_STATUS_SYSTEM_TOO_OLD;
#else
  const NTSTATUS fallback = MORDUIO_STATUS_NO_ROOT_POINTER;
#endif
  // A success here means the list is already complete, because DiscoverMcfg ends by enumerating
  // through ECAM.
  NTSTATUS status = DiscoverMcfg(context);
  // Only "the build's way is not there at all" leads to the ports; every other failure fails the
  // load.
  if (status == fallback) return EnumeratePciByPort(context);
  return status;
}

// Copies a physical range through a temporary mapping. Every ECAM access and the legacy table
// search go through here.
NTSTATUS ReadPhysicalMemory(ULONG64 physical_address, ULONG length, PUCHAR buffer) {
  if (buffer == NULL) return STATUS_INVALID_PARAMETER;
  if (length == 0) return STATUS_SUCCESS;  // nothing to map
  // Rejects a range that runs past the top of the address space. From 0xFFFFFFFFFFFFFFFF a length
  // of 1 is accepted, while a length of 2 wraps to 0 and is refused.
  if (physical_address + (length - 1) < physical_address) return STATUS_INVALID_PARAMETER;
  PHYSICAL_ADDRESS address;
  address.QuadPart = (LONGLONG)physical_address;
  volatile const UCHAR* mapped = (volatile const UCHAR*)MmMapIoSpace(address, length, MmNonCached);
  if (mapped == NULL) return MORDUIO_STATUS_MAPPING_FAILED;
  // The volatile pointer keeps the compiler from merging or dropping these accesses, so the copy
  // is made byte by byte.
  for (ULONG i = 0; i < length; ++i) buffer[i] = mapped[i];
  MmUnmapIoSpace((PVOID)mapped, length);
  return STATUS_SUCCESS;
}

NTSTATUS FillPciDescriptor(UCHAR bus, UCHAR device, UCHAR function, ULONG dword0, ULONG dword1,
                           ULONG dword2, ULONG dword3, PCI_FUNCTION_DESCRIPTOR* descriptor) {
  if (descriptor == NULL) return STATUS_INVALID_PARAMETER;
  // Lookaside blocks are reused, so old contents and the padding are cleared before the fields are
  // set.
  RtlZeroMemory(descriptor, sizeof(*descriptor));
  descriptor->bus = bus;
  descriptor->device = device;
  descriptor->function = function;
  // The low half of dword 0 is the vendor and the high half the device: 0x56781234 gives vendor
  // 0x1234 and device 0x5678.
  descriptor->vendor_id = (USHORT)(dword0 & 0xFFFF);
  descriptor->device_id = (USHORT)(dword0 >> 16);
  // Dword 2 holds the class in its top three bytes: 0x06040001 gives base class 06, subclass 04
  // and interface 00. The lowest byte, the revision, gets no field and survives only in dword2.
  descriptor->base_class = (UCHAR)(dword2 >> 24);
  descriptor->subclass = (UCHAR)(dword2 >> 16);
  descriptor->prog_if = (UCHAR)(dword2 >> 8);
  descriptor->header_type = (UCHAR)(dword3 >> 16);
  // Bit 7 marks a multi-function device and is masked off: a header type of 0x81 is layout 1, a
  // bridge. A layout above 2 leaves all four flags 0.
  UCHAR layout = descriptor->header_type & 0x7F;
  descriptor->is_bridge = layout == 1;
  descriptor->is_device = layout == 0;
  descriptor->is_pci_bridge = layout == 1;
  descriptor->is_cardbus_bridge = layout == 2;
  // A CardBus bridge keeps its capability pointer at 0x14, the other layouts at 0x34.
  descriptor->capability_pointer_offset = descriptor->is_cardbus_bridge ? 0x14 : 0x34;
  descriptor->dword0 = dword0;
  descriptor->dword1 = dword1;
  descriptor->dword2 = dword2;
  descriptor->dword3 = dword3;
  return STATUS_SUCCESS;
}

ULONG ReadPciConfigByPort(UCHAR bus, UCHAR device, UCHAR function, ULONG dword_index) {
  if (dword_index > MORDUIO_PCI_PORT_MAX_INDEX) return 0xFFFFFFFF;
  ULONG value = 0;
  for (ULONG k = 0; k < 4; ++k) {
    ULONG o = 4 * dword_index + k;
    // Bus 1, device 2, function 3, index 4 gives 0x80011310: the enable bit, 0x10000, 0x1000,
    // 0x300 and offset 0x10. The 0xF00 term stays 0, as index 63 ends at offset 255.
    ULONG address = 0x80000000u | ((o & 0xF00) << 16) | ((ULONG)bus << 16) |
                    (((ULONG)device & 0x1F) << 11) | (((ULONG)function & 0x07) << 8) | (o & 0xFC);
    WRITE_PORT_ULONG((PULONG)(ULONG_PTR)kConfigAddressPort, address);
    // The address register selects a whole dword, so the byte within it is chosen by the data
    // port, 0xCFC to 0xCFF.
    UCHAR byte = READ_PORT_UCHAR((PUCHAR)(ULONG_PTR)(kConfigDataPort + (o & 3)));
    value |= (ULONG)byte << (8 * k);
  }
  return value;
}

NTSTATUS EnumeratePciByPort(MORDUIO_QUEUE_CONTEXT* context) {
  for (ULONG bus = 0; bus < 256; ++bus) {
    for (ULONG device = 0; device < 32; ++device) {
      // The multi-function bit of function 0 is not consulted: 1-7 are probed whenever 0 exists.
      for (ULONG function = 0; function < 8; ++function) {
        ULONG dwords[4];
        dwords[0] = ReadPciConfigByPort((UCHAR)bus, (UCHAR)device, (UCHAR)function, 0);
        // A vendor of 0xFFFF means that nothing answered. Without function 0 the device is absent
        // and its other functions are skipped; a gap at a higher number only skips that one
        // function.
        if ((dwords[0] & 0xFFFF) == 0xFFFF) {
          if (function == 0) break;
          continue;
        }
        for (ULONG i = 1; i < 4; ++i)
          dwords[i] = ReadPciConfigByPort((UCHAR)bus, (UCHAR)device, (UCHAR)function, i);
        PCI_FUNCTION_DESCRIPTOR* descriptor = NULL;
        NTSTATUS status =
            NewDescriptor(context, (UCHAR)bus, (UCHAR)device, (UCHAR)function, dwords, &descriptor);
        if (!NT_SUCCESS(status)) return status;
        status = AddListItem(context, descriptor);
        if (!NT_SUCCESS(status)) return status;
      }
    }
  }
  // Set after the last bus, so a failed enumeration leaves the method and callbacks untouched.
  context->access_method = MORDUIO_ACCESS_PORTS;
  context->get_descriptor = PortGetDescriptor;
  context->read_config_dword = PortReadConfigDword;
  return STATUS_SUCCESS;
}

// Entries used: those the table's length announces, but never more than the
// bytes actually at hand hold, and at most 256.
ULONG McfgEntryCount(const UCHAR* table, size_t bytes_available) {
  // The length field occupies bytes 4 to 7, so 8 bytes are needed before it can be read.
  if (table == NULL || bytes_available < 8) return 0;
  size_t length = LoadU32(table + 4);
  if (length > bytes_available) length = bytes_available;
  // Keeps the unsigned subtraction below from wrapping when the table ends before its first entry.
  if (length < kMcfgEntriesOffset) return 0;
  // A partial entry at the end is dropped: a length of 75 leaves 31 bytes after the offset and
  // counts as 1.
  size_t count = (length - kMcfgEntriesOffset) / kMcfgEntrySize;
  return count > kMcfgMaxEntries ? kMcfgMaxEntries : (ULONG)count;
}

// The table must hold `entry_count` whole entries, which McfgEntryCount ensures for the callers,
// and must outlive the list. A count of 0 succeeds with an empty list.
NTSTATUS EnumeratePciByEcam(MORDUIO_QUEUE_CONTEXT* context, const UCHAR* table, ULONG entry_count,
                            UCHAR method) {
  WDFLOOKASIDE record_lookaside = NULL;
  NTSTATUS status =
      WdfLookasideListCreate(WDF_NO_OBJECT_ATTRIBUTES, sizeof(ECAM_RECORD), NonPagedPool,
                             WDF_NO_OBJECT_ATTRIBUTES, MORDUIO_TAG_ECAM_RECORD, &record_lookaside);
  if (!NT_SUCCESS(status)) return status;
  // The segment group is not used: every allocation is enumerated alike.
  for (ULONG e = 0; e < entry_count; ++e) {
    const UCHAR* entry = table + kMcfgEntriesOffset + kMcfgEntrySize * e;
    ULONG start_bus = entry[10];
    ULONG end_bus = entry[11];
    // The counter is wider than a byte, so a last bus of 255 still ends the loop. An entry whose
    // first bus exceeds its last contributes nothing.
    for (ULONG bus = start_bus; bus <= end_bus; ++bus) {
      for (ULONG device = 0; device < 32; ++device) {
        for (ULONG function = 0; function < 8; ++function) {
          BOOLEAN present = FALSE;
          status = ProbeEcamFunction(context, record_lookaside, table, entry, bus, device, function,
                                     &present);
          if (!NT_SUCCESS(status)) return status;
          if (!present && function == 0) break;
        }
      }
    }
  }
  context->access_method = method;
  context->get_descriptor = EcamGetDescriptor;
  context->read_config_dword = EcamReadConfigDword;
  return STATUS_SUCCESS;
}

NTSTATUS ProbeEcamFunction(MORDUIO_QUEUE_CONTEXT* context, WDFLOOKASIDE record_lookaside,
                           const UCHAR* table, const UCHAR* entry, ULONG bus, ULONG device,
                           ULONG function, BOOLEAN* present) {
  *present = FALSE;
  // Each bus takes 1 MiB, each device 32 KiB and each function 4 KiB. With a base of 0xE0000000,
  // bus 1, device 2, function 3 lies at 0xE0113000. The bus number is added whole, not relative to
  // the entry's first bus.
  ULONG64 address =
      LoadU64(entry) + ((ULONG64)bus << 20) + ((ULONG64)device << 15) + ((ULONG64)function << 12);
  UCHAR bytes[16];
  // One mapping fetches all four dwords, so presence and descriptor come from the same read.
  NTSTATUS status = ReadPhysicalMemory(address, sizeof(bytes), bytes);
  if (!NT_SUCCESS(status)) return status;
  ULONG dwords[4] = {LoadU32(bytes), LoadU32(bytes + 4), LoadU32(bytes + 8), LoadU32(bytes + 12)};
  if ((dwords[0] & 0xFFFF) == 0xFFFF) return STATUS_SUCCESS;
  *present = TRUE;

  PCI_FUNCTION_DESCRIPTOR* descriptor = NULL;
  status = NewDescriptor(context, (UCHAR)bus, (UCHAR)device, (UCHAR)function, dwords, &descriptor);
  if (!NT_SUCCESS(status)) return status;
  WDFMEMORY record_memory = NULL;
  status = WdfMemoryCreateFromLookaside(record_lookaside, &record_memory);
  if (!NT_SUCCESS(status)) return status;
  ECAM_RECORD* record = (ECAM_RECORD*)WdfMemoryGetBuffer(record_memory, NULL);
  if (record == NULL) return STATUS_INTERNAL_ERROR;
  record->descriptor = descriptor;
  record->table = table;
  record->entry = entry;
  record->address = address;
  // The list gets the record, not the descriptor, which is why EnumeratePciByEcam must install the
  // ECAM callbacks.
  return AddListItem(context, record);
}
