/*
 * Drives the simulated machine through its ports, its physical memory and its clock. PCI
 * configuration space is reached in two ways: by writing an address to port 0xCF8 and using the
 * data ports from 0xCFC, or through a memory window. The other tests cover plain ports, unmapped
 * memory and waits.
 */
#include <gtest/gtest.h>

#include "kmdf/SimMachine.h"

namespace {

using kmdf::SimMachine;

// Builds the address for port 0xCF8, with bit 31 switching configuration access on. Select(2, 3,
// 4, 0x104) gives 0x81021C04: offset bits 11-8 go to bits 27-24, and the lowest two bits are
// dropped because the data port chooses the byte.
uint32_t Select(uint8_t bus, uint8_t device, uint8_t function, uint32_t offset) {
  return 0x80000000u | ((offset & 0xF00) << 16) | (bus << 16) | (device << 11) | (function << 8) |
         (offset & 0xFC);
}

TEST(KmdfSimMachine, Mechanism1ReachesTheSelectedFunctionsConfigurationBytes) {
  SimMachine machine;
  std::vector<uint8_t>& config =
      machine.AddPciFunction({0, 2, 3, 4}, 0xABCD, 0x1234, 1, 2, 3, 0x80, 9);
  // config refers to the machine's own bytes, so the change shows up in later port reads.
  config[0x104] = 0x66;
  machine.OutPort(0xCF8, 4, Select(2, 3, 4, 0));
  EXPECT_EQ(machine.InPort(0xCF8, 4), Select(2, 3, 4, 0));
  EXPECT_EQ(machine.InPort(0xCFC, 4), 0x1234ABCDu);
  // Port 0xCFE is byte 2 of the selected register, the low byte of 0x1234.
  EXPECT_EQ(machine.InPort(0xCFE, 1), 0x34u);
  EXPECT_EQ(machine.InPort(0xCFE, 2), 0x1234u);
  machine.OutPort(0xCF8, 4, Select(2, 3, 4, 8));
  EXPECT_EQ(machine.InPort(0xCFC, 4), 0x01020309u);
  machine.OutPort(0xCF8, 4, Select(2, 3, 4, 0x104));  // offset bits 11-8 in address bits 27-24
  EXPECT_EQ(machine.InPort(0xCFC, 1), 0x66u);
  machine.OutPort(0xCF8, 4, Select(2, 3, 5, 0));  // absent
  EXPECT_EQ(machine.InPort(0xCFC, 4), 0xFFFFFFFFu);
  machine.OutPort(0xCF8, 4, Select(2, 3, 4, 0x40));
  // Port 0xCFD adds 1 to the selected offset, 0x40, so the byte lands at 0x41.
  machine.OutPort(0xCFD, 1, 0x5E);
  EXPECT_EQ(config[0x41], 0x5E);
}

TEST(KmdfSimMachine, DataPortsAreOrdinaryPortsWhileConfigurationIsOff) {
  SimMachine machine;
  machine.AddPciFunction({0, 0, 0, 0}, 0x1111, 0x2222, 0, 0, 0, 0);
  // Bit 31 is clear, so the data ports no longer lead to the function added above.
  machine.OutPort(0xCF8, 4, 0);
  machine.OutPort(0xCFC, 2, 0xBEEF);
  EXPECT_EQ(machine.InPort(0xCFC, 2), 0xBEEFu);
  machine.OutPort(0xCF8, 1, 0x12);  // a byte write does not select anything
  EXPECT_EQ(machine.InPort(0xCF8, 4), 0u);
}

TEST(KmdfSimMachine, PortsKeepBytesLittleEndianAndFixedPortsKeepTheirValue) {
  SimMachine machine;
  machine.OutPort(0x70, 4, 0x44332211);
  // Ports 0x70 to 0x73 hold 11 22 33 44, so two bytes from 0x71 read as 0x3322.
  EXPECT_EQ(machine.InPort(0x71, 2), 0x3322u);
  machine.SetFixedPort(0x72, 0xFF);
  machine.OutPort(0x72, 1, 0x00);
  EXPECT_EQ(machine.InPort(0x70, 4), 0x44FF2211u);
  machine.EnablePortLog(true);
  machine.InPort(0x70, 1);
  // The log was switched on after the earlier accesses, so it holds only this read.
  EXPECT_EQ(machine.port_log(), (std::vector<kmdf::PortAccess>{{false, 0x70, 1, 0x11}}));
}

TEST(KmdfSimMachine, PhysicalMemoryHasTheBiosAreaEcamWindowsAndOpenBusElsewhere) {
  SimMachine machine;
  uint8_t bytes[4];
  machine.ReadPhysical(0xE0000, bytes, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(4, 0));
  machine.ReadPhysical(0x200000, bytes, 4);
  // Memory that nothing backs reads as all ones, while the untouched BIOS area reads as zero.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(4, 0xFF));
  const uint8_t data[] = {1, 2, 3, 4};
  machine.WritePhysical(0x3FFE, data, 4);  // across a page boundary
  machine.ReadPhysical(0x3FFE, bytes, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));

  machine.AddPciFunction({1, 5, 2, 1}, 0xABCD, 0x1234, 0, 0, 0, 0);
  machine.AddEcamWindow(0xB0000000, 1, 4, 6);
  // The window's base stands for bus 0 although its first bus is 4, so bus 5 lies at 5 << 20. With
  // device 2 and function 1 the address is 0xB0511000.
  uint64_t at = 0xB0000000 + (5ull << 20) + (2 << 15) + (1 << 12);
  machine.ReadPhysical(at, bytes, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0xCD, 0xAB, 0x34, 0x12}));
  machine.ReadPhysical(0xB0000000 + (7ull << 20), bytes, 1);  // past the end bus
  EXPECT_EQ(bytes[0], 0xFF);
}

TEST(KmdfSimMachine, WaitsAdvanceTheClockRelativeOrToAnAbsoluteTime) {
  SimMachine machine;
  // A negative time is a wait relative to now; a positive one is a point on the clock, so 5000
  // sets it to 5000 and not 6000.
  machine.Delay(0, false, -1000);
  EXPECT_EQ(machine.clock(), 1000u);
  machine.Delay(0, false, 5000);
  EXPECT_EQ(machine.clock(), 5000u);
  machine.Delay(0, true, 10);  // already past
  EXPECT_EQ(machine.clock(), 5000u);
  // The wait that did not move the clock is recorded too.
  EXPECT_EQ(machine.delays().size(), 3u);
}

}  // namespace
