// Loads a simulated machine from a capture of a real one.
#ifndef KMDF_MACHINE_CAPTURE_H
#define KMDF_MACHINE_CAPTURE_H

#include <string>

#include "SimMachine.h"

namespace kmdf {

// The capture is laid out as Linux shows it under /sys:
// <root>/bus/pci/devices/<dddd:bb:dd.f>/config (256 or 4096 bytes; shorter
// images read as zero beyond their end) and, when the machine has ACPI tables,
// <root>/firmware/acpi/tables/ (MCFG optional). Linux does not show the root
// pointer and the XSDT, so both are synthesised around the captured MCFG.
// Returns false with a message when the capture is unusable.
bool LoadMachineCapture(const std::string& root, SimMachine* machine, std::string* error);

}  // namespace kmdf

#endif  // KMDF_MACHINE_CAPTURE_H
