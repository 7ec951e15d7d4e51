// Builds the ACPI tables the simulated firmware shows (root pointer, XSDT,
// MCFG) with valid checksums, and places them in a machine's memory.
#ifndef KMDF_ACPI_TABLES_H
#define KMDF_ACPI_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "SimMachine.h"

namespace kmdf {

struct McfgEntry {
  uint64_t base;
  uint16_t segment;
  uint8_t start_bus;
  uint8_t end_bus;
};

struct AcpiLayout {
  uint64_t rsdp_address = 0xF6A40;
  uint64_t xsdt_address = 0x7FEE0000;
  uint64_t mcfg_address = 0x7FEE1000;
  uint64_t other_table_address = 0x7FEE2000;  // a further table listed before the MCFG
  bool with_mcfg = true;                      // list the MCFG in the XSDT
  bool ecam_windows = true;                   // open the ECAM windows the MCFG announces
  bool firmware_copy = true;                  // the firmware-table query answers the MCFG
};

class AcpiTables {
 public:
  // A 36-byte table header followed by the body, length and checksum set.
  static std::vector<uint8_t> Table(const char signature[4], const std::vector<uint8_t>& body,
                                    uint8_t revision = 1);
  static std::vector<uint8_t> Mcfg(const std::vector<McfgEntry>& entries);
  static std::vector<uint8_t> Xsdt(const std::vector<uint64_t>& table_addresses);
  // 36-byte root pointer; revision 2 or later carries the XSDT address and the extended checksum.
  static std::vector<uint8_t> Rsdp(uint64_t xsdt_address, uint8_t revision = 2);
  // Sets byte `at` so that the first `length` bytes sum to zero.
  static void FixChecksum(std::vector<uint8_t>* bytes, size_t at, size_t length);
  // Places root pointer, XSDT, MCFG (and one further table) in the machine as laid out.
  static void Install(SimMachine* machine, const std::vector<McfgEntry>& entries,
                      const AcpiLayout& layout = {});
  // Places a given MCFG image (any bytes) behind a synthesised root pointer and XSDT.
  static void InstallMcfgImage(SimMachine* machine, const std::vector<uint8_t>& mcfg,
                               const AcpiLayout& layout = {});
};

}  // namespace kmdf

#endif  // KMDF_ACPI_TABLES_H
