// The simulated machine the harness and the tests start from.
#ifndef KMDF_DEMO_MACHINE_H
#define KMDF_DEMO_MACHINE_H

#include "SimMachine.h"

namespace kmdf {

constexpr uint64_t kDemoEcamBase = 0xE0000000;

// A handful of functions on buses 0-3 (a PCI bridge, a multi-function device,
// a CardBus bridge, a device without function 0, a device whose function 0
// lacks the multi-function bit but has function 1) and ACPI tables with one
// MCFG allocation for buses 0-255 at kDemoEcamBase.
void BuildDemoMachine(SimMachine* machine);

}  // namespace kmdf

#endif  // KMDF_DEMO_MACHINE_H
