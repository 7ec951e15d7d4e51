// Finding the ACPI MCFG table: the one part in which the two builds differ.
#include "MorduIO.h"

#if defined(MORDUIO_BUILD_UEFI)
#include "kmdf/AuxKlib.h"

namespace {
// The two constants use opposite byte orders. The provider has 'A' (0x41) in its highest byte,
// while the table signature has 'M' (0x4D) in its lowest, as a little-endian load of the bytes M,
// C, F, G gives it.
constexpr ULONG kProviderAcpi = 0x41435049;  // 'ACPI'
constexpr ULONG kTableMcfg = 0x4746434D;     // 'MCFG'
constexpr ULONG kFirstVersionWithFirmwareTables = 6;
}  // namespace

// The operating system's firmware-table interface (major version 6 and later).
NTSTATUS DiscoverMcfg(MORDUIO_QUEUE_CONTEXT* context) {
  RTL_OSVERSIONINFOW version;
  RtlZeroMemory(&version, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);
  NTSTATUS status = RtlGetVersion(&version);
  if (!NT_SUCCESS(status)) return status;
  // This status is the one DiscoverPciFunctions takes as its cue to enumerate through the I/O
  // ports. The other failures returned below make the load fail instead.
  if (version.dwMajorVersion < kFirstVersionWithFirmwareTables)
    return MORDUIO_STATUS_SYSTEM_TOO_OLD;

  status = AuxKlibInitialize();
  if (!NT_SUCCESS(status)) return status;
  ULONG length = 0;
  // The first call passes no buffer and only asks for the size, so STATUS_BUFFER_TOO_SMALL is an
  // expected answer here and not a failure.
  status = AuxKlibGetSystemFirmwareTable(kProviderAcpi, kTableMcfg, NULL, 0, &length);
  if (!NT_SUCCESS(status) && status != STATUS_BUFFER_TOO_SMALL) return status;

  WDFMEMORY memory = NULL;
  PVOID table = NULL;
  // On success this buffer is left allocated, because every ECAM record made from it keeps
  // pointers to the table and to its entry.
  status = WdfMemoryCreate(WDF_NO_OBJECT_ATTRIBUTES, NonPagedPool, MORDUIO_TAG_MCFG, length,
                           &memory, &table);
  if (!NT_SUCCESS(status)) return status;
  ULONG returned = 0;
  status = AuxKlibGetSystemFirmwareTable(kProviderAcpi, kTableMcfg, table, length, &returned);
  if (!NT_SUCCESS(status)) return status;
  // The table may report another size on the second call. Clamping keeps the entry count within
  // the bytes that were allocated.
  if (returned > length) returned = length;

  ULONG entries = McfgEntryCount((const UCHAR*)table, returned);
  return EnumeratePciByEcam(context, (const UCHAR*)table, entries,
                            MORDUIO_ACCESS_ECAM_FIRMWARE_TABLE);
}

#else  // MORDUIO_BUILD_LEGACY

namespace {

constexpr ULONG64 kBiosAreaStart = 0xE0000;
constexpr ULONG kBiosAreaLength = 0x20000;  // up to 0xFFFFF
constexpr ULONG kRootPointerLength = 36;
constexpr ULONG kRootPointerV1Length = 20;
constexpr ULONG kTableHeaderLength = 36;
constexpr UCHAR kRootPointerSignature[8] = {'R', 'S', 'D', ' ', 'P', 'T', 'R', ' '};

// The sum wraps modulo 256, and a structure passes when it comes to 0: bytes 0xF0 and 0x10 add up
// to 0x100, which is stored as 0.
UCHAR ByteSum(const UCHAR* bytes, ULONG length) {
  UCHAR sum = 0;
  for (ULONG i = 0; i < length; ++i) sum = (UCHAR)(sum + bytes[i]);
  return sum;
}

// Up to 36 bytes are read from `at`, so the caller must leave that many in its buffer.
BOOLEAN IsRootPointerCandidate(const UCHAR* at) {
  for (ULONG i = 0; i < sizeof(kRootPointerSignature); ++i) {
    if (at[i] != kRootPointerSignature[i]) return FALSE;
  }
  // A signature whose checksums fail is a stray match: the search goes on.
  if (ByteSum(at, kRootPointerV1Length) != 0) return FALSE;
  // Byte 15 is the revision. The checksum over all 36 bytes exists from revision 2 on; older
  // pointers end after 20 bytes, and what follows them is unrelated data.
  if (at[15] >= 2 && ByteSum(at, kRootPointerLength) != 0) return FALSE;
  return TRUE;
}

}  // namespace

// Searches the BIOS area for the ACPI root pointer; copies its 36 bytes.
NTSTATUS FindRsdpInBiosArea(UCHAR root_pointer[36]) {
  WDFMEMORY memory = NULL;
  PVOID buffer = NULL;
  NTSTATUS status = WdfMemoryCreate(WDF_NO_OBJECT_ATTRIBUTES, NonPagedPool, MORDUIO_TAG_RSDP,
                                    kBiosAreaLength, &memory, &buffer);
  if (!NT_SUCCESS(status)) return status;
  const UCHAR* area = (const UCHAR*)buffer;
  status = ReadPhysicalMemory(kBiosAreaStart, kBiosAreaLength, (PUCHAR)buffer);
  if (!NT_SUCCESS(status)) {
    WdfObjectDelete(memory);
    return status;
  }
  BOOLEAN found = FALSE;
  // Every byte offset is tried. The last start is 0x20000 - 36 = 0x1FFDC, so both the check and
  // the copy stay inside the buffer.
  for (ULONG at = 0; at + kRootPointerLength <= kBiosAreaLength; ++at) {
    if (IsRootPointerCandidate(area + at)) {
      RtlCopyMemory(root_pointer, area + at, kRootPointerLength);
      found = TRUE;
      break;
    }
  }
  // The 36 bytes are already copied out, so the area can go before the result is judged, on both
  // outcomes.
  WdfObjectDelete(memory);
  if (!found) return MORDUIO_STATUS_NO_ROOT_POINTER;
  // Before revision 2 there is no XSDT address to follow; neither is there with an address of 0.
  if (root_pointer[15] < 2 || LoadU64(root_pointer + 24) == 0)
    return MORDUIO_STATUS_NO_ROOT_POINTER;
  return STATUS_SUCCESS;
}

// The header is read on its own because its length field, at offset 4, tells how many table
// addresses follow it.
NTSTATUS ReadXsdtHeader(ULONG64 xsdt_address, UCHAR header[36]) {
  return ReadPhysicalMemory(xsdt_address, kTableHeaderLength, header);
}

// Adds a copy of the first MCFG table the XSDT lists to `tables`; none leaves it empty.
NTSTATUS FindMcfgInXsdt(ULONG64 xsdt_address, const UCHAR header[36], WDFCOLLECTION* tables) {
  // The collection is created before any early return, so after success the caller can ask for its
  // count even when nothing was found.
  NTSTATUS status = WdfCollectionCreate(WDF_NO_OBJECT_ATTRIBUTES, tables);
  if (!NT_SUCCESS(status)) return status;
  ULONG length = LoadU32(header + 4);
  // Each address takes 8 bytes: a length of 68 gives (68 - 36) / 8 = 4. A length below 36 counts
  // as no entries, since the unsigned subtraction would wrap to a huge number.
  ULONG count = length < kTableHeaderLength ? 0 : (length - kTableHeaderLength) / 8;
  if (count == 0) return STATUS_SUCCESS;

  WDFMEMORY address_memory = NULL;
  PVOID addresses = NULL;
  status = WdfMemoryCreate(WDF_NO_OBJECT_ATTRIBUTES, NonPagedPool, MORDUIO_TAG_XSDT,
                           (size_t)count * 8, &address_memory, &addresses);
  if (!NT_SUCCESS(status)) return status;
  status = ReadPhysicalMemory(xsdt_address + kTableHeaderLength, count * 8, (PUCHAR)addresses);
  // The status in the loop condition also covers the read just above: if that failed, the address
  // buffer holds nothing usable and the loop never starts.
  for (ULONG i = 0; NT_SUCCESS(status) && i < count; ++i) {
    ULONG64 table_address = LoadU64((const UCHAR*)addresses + 8 * i);
    UCHAR signature[4];
    // Four bytes are enough to tell the tables apart; length and body are read for the matching
    // one alone.
    status = ReadPhysicalMemory(table_address, sizeof(signature), signature);
    if (!NT_SUCCESS(status)) break;
    if (signature[0] != 'M' || signature[1] != 'C' || signature[2] != 'F' || signature[3] != 'G')
      continue;
    UCHAR length_bytes[4];
    status = ReadPhysicalMemory(table_address + 4, sizeof(length_bytes), length_bytes);
    if (!NT_SUCCESS(status)) break;
    ULONG table_length = LoadU32(length_bytes);
    WDFMEMORY table_memory = NULL;
    PVOID table = NULL;
    status = WdfMemoryCreate(WDF_NO_OBJECT_ATTRIBUTES, NonPagedPool, MORDUIO_TAG_XSDT, table_length,
                             &table_memory, &table);
    if (!NT_SUCCESS(status)) break;
    status = ReadPhysicalMemory(table_address, table_length, (PUCHAR)table);
    if (!NT_SUCCESS(status)) break;
    status = WdfCollectionAdd(*tables, table_memory);
    // Stopping at the first match means the collection holds one table at most.
    break;
  }
  WdfObjectDelete(address_memory);  // only the table copy outlives the search
  return status;
}

// The BIOS-area scan for the root pointer and the walk of the XSDT.
NTSTATUS DiscoverMcfg(MORDUIO_QUEUE_CONTEXT* context) {
  UCHAR root_pointer[36];
  NTSTATUS status = FindRsdpInBiosArea(root_pointer);
  if (!NT_SUCCESS(status)) return status;
  ULONG64 xsdt_address = LoadU64(root_pointer + 24);
  UCHAR header[36];
  status = ReadXsdtHeader(xsdt_address, header);
  if (!NT_SUCCESS(status)) return status;
  WDFCOLLECTION tables = NULL;
  status = FindMcfgInXsdt(xsdt_address, header, &tables);
  if (!NT_SUCCESS(status)) return status;
  // With a root pointer present but no MCFG listed, this status differs from the one that selects
  // the ports, so the load fails.
  if (WdfCollectionGetCount(tables) != 1) return MORDUIO_STATUS_MCFG_NOT_SINGLE;
  // The size comes from the memory object, not from the table's own length field, and so gives
  // McfgEntryCount an independent bound.
  size_t table_length = 0;
  const UCHAR* table =
      (const UCHAR*)WdfMemoryGetBuffer((WDFMEMORY)WdfCollectionGetItem(tables, 0), &table_length);
  ULONG entries = McfgEntryCount(table, table_length);
  return EnumeratePciByEcam(context, table, entries, MORDUIO_ACCESS_ECAM_BIOS_SCAN);
}

#endif
