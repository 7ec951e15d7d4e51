/*
 * Loads folders laid out like a machine's sysfs tree into a simulated machine and checks what it
 * then shows. A stored capture covers the full path from files to PCI functions, ACPI tables and
 * the MCFG's memory window. Small folders written on the spot cover short images, missing tables
 * and input that must be refused with a telling error.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kmdf/AcpiTables.h"
#include "kmdf/MachineCapture.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

const std::string kCapture = std::string(HARVEL_FIXTURES_DIR) + "/machine/sys";

// A capture of its own, written file by file.
class CaptureFolder : public harvel_test::TempFolder {
 public:
  // The string is built from a range, so zero bytes in a binary image are kept.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    harvel_test::WriteFile(*this / relative, std::string(bytes.begin(), bytes.end()));
  }
};

TEST(KmdfMachineCapture, LoadsEveryCapturedFunctionAndItsMcfgWindow) {
  kmdf::SimMachine machine;
  std::string error;
  ASSERT_TRUE(kmdf::LoadMachineCapture(kCapture, &machine, &error)) << error;
  std::vector<kmdf::PciFunctionId> functions = machine.PciFunctions();
  ASSERT_FALSE(functions.empty());
  const std::string image =
      harvel_test::ReadFile(kCapture + "/bus/pci/devices/0000:00:00.0/config");
  const std::vector<uint8_t> captured(image.begin(), image.end());
  std::vector<uint8_t>* config = machine.FindPciFunction({0, 0, 0, 0});
  ASSERT_NE(config, nullptr);
  // Compares only as many bytes as the capture holds; the machine's image may be longer.
  EXPECT_TRUE(std::equal(captured.begin(), captured.end(), config->begin()));
  ASSERT_NE(machine.firmware_mcfg(), nullptr);
  // The captured MCFG's first allocation shows function 00:00.0 at its base.
  const std::vector<uint8_t>& mcfg = *machine.firmware_mcfg();
  uint64_t base = 0;
  // Reads the little-endian base address in the first 8 bytes of the first allocation.
  for (int k = 7; k >= 0; --k) base = (base << 8) | mcfg[44 + k];
  uint8_t vendor[2];
  // The base address stands for bus 0 and each bus takes 1 MiB, so the start bus in byte 54 is
  // added as bus << 20. The first two bytes there are the vendor ID of device 0, function 0.
  machine.ReadPhysical(base + (uint64_t(mcfg[54]) << 20), vendor, 2);
  EXPECT_EQ(vendor[0], captured[0]);
  EXPECT_EQ(vendor[1], captured[1]);
}

TEST(KmdfMachineCapture, ShortImagesReadAsZeroBeyondTheirEndAndNoAcpiMeansNoTables) {
  CaptureFolder folder;
  std::vector<uint8_t> head(64, 0x11);
  folder.Write("bus/pci/devices/0000:03:1f.7/config", head);
  kmdf::SimMachine machine;
  std::string error;
  ASSERT_TRUE(kmdf::LoadMachineCapture(folder.path(), &machine, &error)) << error;
  // The folder's name is hexadecimal: 03:1f.7 is bus 3, device 31, function 7.
  std::vector<uint8_t>* config = machine.FindPciFunction({0, 3, 31, 7});
  ASSERT_NE(config, nullptr);
  // Byte 63 is the last one written to the file and byte 64 the first beyond it.
  EXPECT_EQ((*config)[63], 0x11);
  EXPECT_EQ((*config)[64], 0x00);
  EXPECT_EQ(machine.firmware_mcfg(), nullptr);
  uint8_t signature[8];
  machine.ReadPhysical(kmdf::AcpiLayout().rsdp_address, signature, 8);
  EXPECT_EQ(signature[0], 0);  // no root pointer synthesised
}

TEST(KmdfMachineCapture, TablesWithoutMcfgGiveARootPointerWhoseXsdtListsNoMcfg) {
  CaptureFolder folder;
  folder.Write("bus/pci/devices/0000:00:00.0/config", std::vector<uint8_t>(256, 0x22));
  // Three bytes are no valid table, but the file's presence is enough for a root pointer to be
  // made.
  folder.Write("firmware/acpi/tables/APIC", {1, 2, 3});
  kmdf::SimMachine machine;
  std::string error;
  ASSERT_TRUE(kmdf::LoadMachineCapture(folder.path(), &machine, &error)) << error;
  EXPECT_EQ(machine.firmware_mcfg(), nullptr);
  kmdf::AcpiLayout layout;
  uint8_t rsdp[8];
  machine.ReadPhysical(layout.rsdp_address, rsdp, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rsdp), 8), "RSD PTR ");
  uint8_t xsdt_length[4];
  machine.ReadPhysical(layout.xsdt_address + 4, xsdt_length, 4);
  // A 36-byte header and one 8-byte address.
  EXPECT_EQ(xsdt_length[0], 44);  // one table address, not the MCFG's
}

TEST(KmdfMachineCapture, RefusesAMissingFolderAStrangeNameAndABrokenMcfg) {
  kmdf::SimMachine machine;
  std::string error;
  // One machine and one error string serve all three refusals, so each check looks for words that
  // belong to its own case.
  EXPECT_FALSE(kmdf::LoadMachineCapture("/nonexistent", &machine, &error));
  EXPECT_NE(error.find("no PCI devices folder"), std::string::npos);

  CaptureFolder strange;
  strange.Write("bus/pci/devices/not-a-function/config", std::vector<uint8_t>(64, 0));
  EXPECT_FALSE(kmdf::LoadMachineCapture(strange.path(), &machine, &error));
  EXPECT_NE(error.find("not-a-function"), std::string::npos);

  CaptureFolder broken;
  broken.Write("bus/pci/devices/0000:00:00.0/config", std::vector<uint8_t>(64, 0));
  // The signature and the length field agree with the file's 8 bytes, but the table ends long
  // before byte 44, where allocations would begin.
  broken.Write("firmware/acpi/tables/MCFG", {'M', 'C', 'F', 'G', 8, 0, 0, 0});
  EXPECT_FALSE(kmdf::LoadMachineCapture(broken.path(), &machine, &error));
  EXPECT_NE(error.find("MCFG"), std::string::npos);
}

}  // namespace
