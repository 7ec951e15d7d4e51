// The kernel calls: version query, memory helpers, I/O-space mapping, thread
// delay, port I/O and the firmware-table query, all over the simulated machine.
#include <cstring>
#include <string>

#include "FrameworkState.h"
#include "kmdf/AuxKlib.h"

using kmdf::detail::Active;
using kmdf::detail::Inject;
using kmdf::detail::Note;
using kmdf::detail::State;
using kmdf::detail::Violation;

namespace {

// Caps one mapping at 64 MiB, since MmMapIoSpace allocates and fills the whole range up front; a
// longer request gets null.
constexpr uint64_t kMaxMapping = 64u << 20;
// The two signatures use opposite byte orders. Here 'A' (0x41) sits in the top byte, while in the
// table id below 'M' (0x4D) sits in the lowest, as the four letters read from little-endian
// memory.
constexpr ULONG kProviderAcpi = 0x41435049;  // 'ACPI'
constexpr ULONG kTableMcfg = 0x4746434D;     // 'MCFG'

// The pointer is never dereferenced: its value is the port number, so (PUCHAR)0xCF8 gives port
// 0xCF8. Bits above the low 16 are dropped.
uint16_t PortNumber(const void* port) {
  return static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(port));
}

}  // namespace

EXTERN_C NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW version_information) {
  State* state = Active();
  NTSTATUS status;
  // Inject also answers for a null state, so this early return is what makes the uses of state
  // further down valid. The other calls that start with Inject rely on the same order.
  if (Inject(state, "RtlGetVersion", &status)) return status;
  // The caller must set the size field before the call, and only the exact size of the plain
  // structure is accepted; on a mismatch no field is written.
  if (version_information == nullptr ||
      version_information->dwOSVersionInfoSize != sizeof(RTL_OSVERSIONINFOW)) {
    return STATUS_INVALID_PARAMETER;
  }
  version_information->dwMajorVersion = state->machine->os_major();
  version_information->dwMinorVersion = state->machine->os_minor();
  version_information->dwBuildNumber = state->machine->os_build();
  version_information->dwPlatformId = 2;
  memset(version_information->szCSDVersion, 0, sizeof(version_information->szCSDVersion));
  return STATUS_SUCCESS;
}

EXTERN_C VOID RtlZeroMemory(PVOID destination, SIZE_T length) { memset(destination, 0, length); }

// Uses memcpy, so the two ranges must not overlap.
EXTERN_C VOID RtlCopyMemory(PVOID destination, const VOID* source, SIZE_T length) {
  memcpy(destination, source, length);
}

EXTERN_C VOID RtlFillMemory(PVOID destination, SIZE_T length, UCHAR fill) {
  memset(destination, fill, length);
}

// A mapping is a snapshot of the physical range taken when it is made: the
// driver only reads through its mappings.
EXTERN_C PVOID MmMapIoSpace(PHYSICAL_ADDRESS physical_address, SIZE_T number_of_bytes,
                            MEMORY_CACHING_TYPE cache_type) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "MmMapIoSpace", &status)) return nullptr;
  (void)cache_type;
  uint64_t address = static_cast<uint64_t>(physical_address.QuadPart);
  // Zero is handled before the range test below, where number_of_bytes - 1 would wrap and the
  // result would depend on the address.
  if (number_of_bytes == 0) {
    Violation(state, "MmMapIoSpace: a mapping of 0 bytes");
    return nullptr;
  }
  // The sum is the address of the last byte, so a range may end exactly at the top of the address
  // space. From 0xFFFFFFFFFFFFF000, 0x1000 bytes pass, but 0x1001 wrap to 0 and are refused.
  if (number_of_bytes > kMaxMapping || address + number_of_bytes - 1 < address) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[number_of_bytes]);
  state->machine->ReadPhysical(address, bytes.get(), number_of_bytes);
  // The address is taken before the move empties the pointer. Moving ownership into the map leaves
  // the heap block where it is, so base stays valid until the mapping is erased.
  void* base = bytes.get();
  state->mappings[base] = std::make_pair(address, std::move(bytes));
  // Kept in step with mappings: both get an entry here and both lose it in MmUnmapIoSpace, which
  // compares the lengths.
  state->mapping_sizes[base] = number_of_bytes;
  return base;
}

EXTERN_C VOID MmUnmapIoSpace(PVOID base_address, SIZE_T number_of_bytes) {
  State* state = Active();
  Note(state, "MmUnmapIoSpace");
  if (state == nullptr) return;
  auto found = state->mappings.find(base_address);
  if (found == state->mappings.end()) {
    Violation(state, "MmUnmapIoSpace: not a mapping");
    return;
  }
  // A wrong length is reported, but the mapping is still released below, so one mistake does not
  // also leave a live mapping behind.
  if (state->mapping_sizes[base_address] != number_of_bytes) {
    Violation(state, "MmUnmapIoSpace: length differs from the mapping's");
  }
  // Erasing the entry frees the snapshot, so pointers into it dangle from here on.
  state->mappings.erase(found);
  state->mapping_sizes.erase(base_address);
}

// Waits advance the simulated clock instead of the thread sleeping.
EXTERN_C NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE wait_mode, BOOLEAN alertable,
                                         PLARGE_INTEGER interval) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "KeDelayExecutionThread", &status)) return status;
  if (interval == nullptr) return STATUS_INVALID_PARAMETER;
  // The sign is passed on untouched because the machine gives it meaning: negative is relative,
  // positive is absolute.
  state->machine->Delay(wait_mode, alertable != 0, interval->QuadPart);
  return STATUS_SUCCESS;
}

EXTERN_C UCHAR READ_PORT_UCHAR(PUCHAR port) {
  State* state = Active();
  // Outside a load a read gives all ones, the same value an absent PCI function returns.
  return state == nullptr ? 0xFF : static_cast<UCHAR>(state->machine->InPort(PortNumber(port), 1));
}

EXTERN_C USHORT READ_PORT_USHORT(PUSHORT port) {
  State* state = Active();
  return state == nullptr ? 0xFFFF
                          : static_cast<USHORT>(state->machine->InPort(PortNumber(port), 2));
}

EXTERN_C ULONG READ_PORT_ULONG(PULONG port) {
  State* state = Active();
  return state == nullptr ? 0xFFFFFFFF : state->machine->InPort(PortNumber(port), 4);
}

EXTERN_C VOID WRITE_PORT_UCHAR(PUCHAR port, UCHAR value) {
  State* state = Active();
  if (state != nullptr) state->machine->OutPort(PortNumber(port), 1, value);
}

EXTERN_C VOID WRITE_PORT_USHORT(PUSHORT port, USHORT value) {
  State* state = Active();
  if (state != nullptr) state->machine->OutPort(PortNumber(port), 2, value);
}

EXTERN_C VOID WRITE_PORT_ULONG(PULONG port, ULONG value) {
  State* state = Active();
  if (state != nullptr) state->machine->OutPort(PortNumber(port), 4, value);
}

EXTERN_C NTSTATUS AuxKlibInitialize(VOID) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "AuxKlibInitialize", &status)) return status;
  // Set only after Inject lets the call through, so an injected failure leaves the firmware-table
  // query below still locked.
  state->aux_initialized = true;
  return STATUS_SUCCESS;
}

EXTERN_C NTSTATUS AuxKlibGetSystemFirmwareTable(ULONG firmware_table_provider_signature,
                                                ULONG firmware_table_id,
                                                PVOID firmware_table_buffer, ULONG buffer_length,
                                                PULONG return_length) {
  State* state = Active();
  NTSTATUS status;
  if (Inject(state, "AuxKlibGetSystemFirmwareTable", &status)) return status;
  if (!state->aux_initialized) {
    Violation(state, "AuxKlibGetSystemFirmwareTable: AuxKlibInitialize was not called");
    return STATUS_UNSUCCESSFUL;
  }
  // Major versions below 6 do not offer this query, whatever table is asked for.
  if (state->machine->os_major() < 6) return STATUS_NOT_IMPLEMENTED;
  const std::vector<uint8_t>* table = state->machine->firmware_mcfg();
  if (firmware_table_provider_signature != kProviderAcpi || firmware_table_id != kTableMcfg ||
      table == nullptr) {
    return STATUS_NOT_FOUND;
  }
  ULONG needed = static_cast<ULONG>(table->size());
  // The size is stored before the buffer is checked, so a caller can pass a null buffer, get
  // STATUS_BUFFER_TOO_SMALL with the needed length, allocate and call again. A buffer that is too
  // short receives no partial data.
  if (return_length != nullptr) *return_length = needed;
  if (firmware_table_buffer == nullptr || buffer_length < needed) return STATUS_BUFFER_TOO_SMALL;
  memcpy(firmware_table_buffer, table->data(), needed);
  return STATUS_SUCCESS;
}
