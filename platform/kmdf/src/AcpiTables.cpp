/*
 * Builds ACPI table images byte by byte and places them in the simulated machine's physical
 * memory. Each table body goes through Table, which adds the common 36-byte header and the
 * checksum, while the root pointer has its own layout and is built apart. Install makes an MCFG
 * from entries and passes it to InstallMcfgImage, which links root pointer, XSDT and tables by the
 * addresses in the layout. Those addresses must match the places the images are written to, or a
 * walk from the root pointer finds nothing.
 */
#include "kmdf/AcpiTables.h"

#include <cstring>

namespace kmdf {

namespace {

constexpr char kOemId[] = "SIMMCH";       // 6 bytes
constexpr char kOemTable[] = "SIMTABLE";  // 8 bytes

// Stores the value low byte first, whatever the host's byte order. The vector must already reach
// at + 4, since nothing here grows it.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) (*bytes)[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

void PutU64(std::vector<uint8_t>* bytes, size_t at, uint64_t value) {
  for (int k = 0; k < 8; ++k) (*bytes)[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

}  // namespace

// The byte at the given offset is cleared first so that its old value does not enter the sum. It
// then gets the complement that makes all covered bytes add up to 0 modulo 256: a sum of 0x34
// stores 0xCC, and a sum of 0 stores 0.
void AcpiTables::FixChecksum(std::vector<uint8_t>* bytes, size_t at, size_t length) {
  (*bytes)[at] = 0;
  uint8_t sum = 0;
  for (size_t i = 0; i < length && i < bytes->size(); ++i)
    sum = static_cast<uint8_t>(sum + (*bytes)[i]);
  (*bytes)[at] = static_cast<uint8_t>(0x100 - sum);
}

std::vector<uint8_t> AcpiTables::Table(const char signature[4], const std::vector<uint8_t>& body,
                                       uint8_t revision) {
  std::vector<uint8_t> table(36 + body.size(), 0);
  memcpy(table.data(), signature, 4);
  PutU32(&table, 4, static_cast<uint32_t>(36 + body.size()));
  table[8] = revision;
  memcpy(table.data() + 10, kOemId, 6);
  memcpy(table.data() + 16, kOemTable, 8);
  PutU32(&table, 24, 1);                 // OEM revision
  memcpy(table.data() + 28, "SIMC", 4);  // creator
  PutU32(&table, 32, 1);
  // An empty body may have a null data pointer, which memcpy must not be given.
  if (!body.empty()) memcpy(table.data() + 36, body.data(), body.size());
  // Comes last because the sum covers the whole table; a later change to any byte would make it
  // wrong.
  FixChecksum(&table, 9, table.size());
  return table;
}

// One entry gives a body of 24 bytes and a table of 60, with the first allocation at offset 44.
// The last four bytes of each allocation stay zero.
std::vector<uint8_t> AcpiTables::Mcfg(const std::vector<McfgEntry>& entries) {
  std::vector<uint8_t> body(8 + 16 * entries.size(), 0);  // 8 reserved bytes, then the allocations
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = 8 + 16 * i;
    PutU64(&body, at, entries[i].base);
    body[at + 8] = static_cast<uint8_t>(entries[i].segment);
    body[at + 9] = static_cast<uint8_t>(entries[i].segment >> 8);
    body[at + 10] = entries[i].start_bus;
    body[at + 11] = entries[i].end_bus;
  }
  return Table("MCFG", body);
}

std::vector<uint8_t> AcpiTables::Xsdt(const std::vector<uint64_t>& table_addresses) {
  std::vector<uint8_t> body(8 * table_addresses.size(), 0);
  for (size_t i = 0; i < table_addresses.size(); ++i) PutU64(&body, 8 * i, table_addresses[i]);
  return Table("XSDT", body);
}

std::vector<uint8_t> AcpiTables::Rsdp(uint64_t xsdt_address, uint8_t revision) {
  std::vector<uint8_t> rsdp(36, 0);
  memcpy(rsdp.data(), "RSD PTR ", 8);
  memcpy(rsdp.data() + 9, kOemId, 6);
  rsdp[15] = revision;
  PutU32(&rsdp, 16, 0);  // no RSDT
  PutU32(&rsdp, 20, 36);
  PutU64(&rsdp, 24, xsdt_address);
  // The first checksum covers 20 bytes and the second all 36, including the first checksum's byte,
  // so this order must stay.
  FixChecksum(&rsdp, 8, 20);
  FixChecksum(&rsdp, 32, 36);
  return rsdp;
}

// Takes the MCFG as raw bytes and does not recompute its checksum, so a captured image is stored
// unchanged. The XSDT lists the FACP table first, so a reader has to look past a table it does not
// want.
void AcpiTables::InstallMcfgImage(SimMachine* machine, const std::vector<uint8_t>& mcfg,
                                  const AcpiLayout& layout) {
  std::vector<uint8_t> other = Table("FACP", std::vector<uint8_t>(8, 0));
  std::vector<uint64_t> addresses{layout.other_table_address};
  if (layout.with_mcfg) addresses.push_back(layout.mcfg_address);
  std::vector<uint8_t> xsdt = Xsdt(addresses);
  std::vector<uint8_t> rsdp = Rsdp(layout.xsdt_address);
  machine->WritePhysical(layout.other_table_address, other.data(), other.size());
  // Written even when with_mcfg is false; the table is then in memory but the XSDT does not point
  // to it.
  machine->WritePhysical(layout.mcfg_address, mcfg.data(), mcfg.size());
  machine->WritePhysical(layout.xsdt_address, xsdt.data(), xsdt.size());
  machine->WritePhysical(layout.rsdp_address, rsdp.data(), rsdp.size());
  if (layout.firmware_copy) machine->SetFirmwareMcfg(mcfg);
}

void AcpiTables::Install(SimMachine* machine, const std::vector<McfgEntry>& entries,
                         const AcpiLayout& layout) {
  InstallMcfgImage(machine, Mcfg(entries), layout);
  // Without the windows the MCFG still announces its base addresses, but no configuration space is
  // attached to them here.
  if (layout.ecam_windows) {
    for (const McfgEntry& entry : entries) {
      machine->AddEcamWindow(entry.base, entry.segment, entry.start_bus, entry.end_bus);
    }
  }
}

}  // namespace kmdf
