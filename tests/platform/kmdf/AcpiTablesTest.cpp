/*
 * Checks the bytes of generated ACPI tables, first as standalone buffers and then as laid out in a
 * simulated machine's memory. The second test follows the chain as a reader would: root pointer,
 * XSDT, then the MCFG.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "kmdf/AcpiTables.h"

namespace {

using kmdf::AcpiTables;

// Adds modulo 256; a table's checksum byte is chosen so that its bytes add up to 0.
uint8_t Sum(const std::vector<uint8_t>& bytes, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

// Goes from the highest byte down because the fields are little-endian.
uint64_t U64At(const std::vector<uint8_t>& bytes, size_t at) {
  uint64_t value = 0;
  for (int k = 7; k >= 0; --k) value = (value << 8) | bytes[at + k];
  return value;
}

TEST(KmdfAcpiTables, TablesAndRootPointerCarryTheirLayoutAndValidChecksums) {
  std::vector<uint8_t> mcfg = AcpiTables::Mcfg({{0xE0000000, 2, 1, 9}, {0xF0000000, 0, 0, 0}});
  // The allocations start at byte 44 and take 16 bytes each.
  ASSERT_EQ(mcfg.size(), 44u + 32u);
  EXPECT_EQ(std::string(mcfg.begin(), mcfg.begin() + 4), "MCFG");
  EXPECT_EQ(mcfg[4], 76);
  EXPECT_EQ(Sum(mcfg, mcfg.size()), 0);
  EXPECT_EQ(U64At(mcfg, 44), 0xE0000000u);
  EXPECT_EQ(mcfg[52], 2);  // segment
  EXPECT_EQ(mcfg[54], 1);  // start bus
  EXPECT_EQ(mcfg[55], 9);  // end bus

  std::vector<uint8_t> rsdp = AcpiTables::Rsdp(0x12345678, 2);
  ASSERT_EQ(rsdp.size(), 36u);
  EXPECT_EQ(std::string(rsdp.begin(), rsdp.begin() + 8), "RSD PTR ");
  // The first 20 bytes have a checksum of their own, beside the one over all 36.
  EXPECT_EQ(Sum(rsdp, 20), 0);
  EXPECT_EQ(Sum(rsdp, 36), 0);
  EXPECT_EQ(U64At(rsdp, 24), 0x12345678u);
}

TEST(KmdfAcpiTables, InstallPlacesTheChainFromRootPointerToMcfg) {
  kmdf::SimMachine machine;
  kmdf::AcpiLayout layout;
  AcpiTables::Install(&machine, {{0xE0000000, 0, 0, 255}}, layout);
  std::vector<uint8_t> rsdp(36);
  machine.ReadPhysical(layout.rsdp_address, rsdp.data(), 36);
  ASSERT_EQ(U64At(rsdp, 24), layout.xsdt_address);
  std::vector<uint8_t> xsdt(52);
  machine.ReadPhysical(layout.xsdt_address, xsdt.data(), xsdt.size());
  EXPECT_EQ(xsdt[4], 52);  // two table addresses
  EXPECT_EQ(Sum(xsdt, 52), 0);
  EXPECT_EQ(U64At(xsdt, 36), layout.other_table_address);
  EXPECT_EQ(U64At(xsdt, 44), layout.mcfg_address);
  char signature[4];
  machine.ReadPhysical(layout.mcfg_address, signature, 4);
  EXPECT_EQ(std::string(signature, 4), "MCFG");
  ASSERT_NE(machine.firmware_mcfg(), nullptr);
  // One allocation: 44 + 16.
  EXPECT_EQ(machine.firmware_mcfg()->size(), 60u);
}

}  // namespace
