#include "kmdf/DemoMachine.h"

#include "kmdf/AcpiTables.h"

namespace kmdf {

void BuildDemoMachine(SimMachine* machine) {
  constexpr uint16_t kVendor = 0x1E5A;  // the simulated machine's own vendor number
  machine->AddPciFunction({0, 0, 0, 0}, kVendor, 0x0100, 0x06, 0x00, 0x00, 0x00,
                          0x02);  // host bridge
  machine->AddPciFunction({0, 0, 1, 0}, kVendor, 0x0101, 0x06, 0x04, 0x00,
                          0x01);  // PCI bridge to bus 1
  machine->AddPciFunction({0, 0, 2, 0}, kVendor, 0x0102, 0x03, 0x00, 0x00, 0x00, 0x01);  // display
  // Function 0 without the multi-function bit, yet function 1 answers.
  machine->AddPciFunction({0, 0, 3, 0}, kVendor, 0x0103, 0x02, 0x00, 0x00, 0x00);
  machine->AddPciFunction({0, 0, 3, 1}, kVendor, 0x0104, 0x02, 0x80, 0x00, 0x00);
  machine->AddPciFunction({0, 0, 0x1F, 0}, kVendor, 0x0110, 0x06, 0x01, 0x00,
                          0x80);  // ISA bridge, multi-function
  machine->AddPciFunction({0, 0, 0x1F, 2}, kVendor, 0x0112, 0x01, 0x06, 0x01, 0x00,
                          0x03);  // SATA, AHCI
  machine->AddPciFunction({0, 0, 0x1F, 3}, kVendor, 0x0113, 0x0C, 0x05, 0x00, 0x00, 0x03);  // SMBus
  machine->AddPciFunction({0, 1, 0, 0}, kVendor, 0x0200, 0x02, 0x00, 0x00, 0x00, 0x0C);  // network
  machine->AddPciFunction({0, 2, 0, 0}, kVendor, 0x0300, 0x06, 0x07, 0x00, 0x02);  // CardBus bridge
  // Function 1 without function 0: the device is skipped whole.
  machine->AddPciFunction({0, 3, 4, 1}, kVendor, 0x0400, 0x08, 0x80, 0x00, 0x00);

  AcpiTables::Install(machine, {McfgEntry{kDemoEcamBase, 0, 0, 255}});
}

}  // namespace kmdf
