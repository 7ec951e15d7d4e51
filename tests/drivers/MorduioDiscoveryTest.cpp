// PCI function discovery: through the ports and through ECAM, the MCFG
// allocations, the root-pointer search of the legacy build, the fallbacks and
// the driver's own load statuses.
#include "MorduioClient.h"
#include "kmdf/AcpiTables.h"
#include "kmdf/DemoMachine.h"

namespace {

using kmdf::AcpiLayout;
using kmdf::AcpiTables;
using kmdf::McfgEntry;
using kmdf::SimMachine;
using morduio_test::ConfigInput;
using morduio_test::Reply;
using morduio_test::Session;
using morduio_test::U32At;

// In bus, device, function order. Tests index the list by these positions, for example 5 for
// 00:1f.0 and 9 for 02:00.0, so adding a function to the demo machine shifts them.
const std::vector<std::string> kDemoFunctions{"00:00.0", "00:01.0", "00:02.0", "00:03.0",
                                              "00:03.1", "00:1f.0", "00:1f.2", "00:1f.3",
                                              "01:00.0", "02:00.0"};

// The demo's functions without any ACPI tables.
void DemoFunctionsOnly(SimMachine* machine) {
  // The full demo is built on the side and just its PCI functions are carried over, so its ACPI
  // tables never reach the target machine.
  SimMachine demo;
  kmdf::BuildDemoMachine(&demo);
  for (const kmdf::PciFunctionId& id : demo.PciFunctions())
    machine->AddPciFunction(id, *demo.FindPciFunction(id));
}

// One way of building the list: the build, the OS major version and the presence of ACPI tables go
// in, and method is the access method expected to come out.
struct Way {
  const char* name;
  const char* build;
  uint32_t os_major;
  bool acpi;
  uint8_t method;
};

// Found by GoogleTest through the argument's namespace, so a failing case prints its name and not
// the raw bytes of the struct.
void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class MorduioDiscoveryWays : public ::testing::TestWithParam<Way> {};

// A device without function 0 is skipped whole; function 1 of a device whose
// function 0 lacks the multi-function bit is listed; the list is the same
// whichever way it was built.
TEST_P(MorduioDiscoveryWays, ListsTheSameFunctionsInDiscoveryOrder) {
  const Way& way = GetParam();
  SimMachine machine;
  if (way.acpi) {
    kmdf::BuildDemoMachine(&machine);
  } else {
    DemoFunctionsOnly(&machine);
  }
  // The version must be set before the load, since the driver asks for it with RtlGetVersion while
  // it starts and picks its access method then.
  machine.SetOsVersion(way.os_major, 1, 2600);
  Session session(&machine);
  session.Start(way.build);
  // Checked before the list: if the driver had quietly taken another way, an equal list would
  // prove nothing about the way this case is for.
  EXPECT_EQ(session.AccessMethod(), way.method);
  EXPECT_EQ(session.ListedFunctions(), kDemoFunctions);
  EXPECT_TRUE(session.Unload().clean());
}

// The uefi build uses the firmware table on major version 10 but the ports on 5, even with ACPI
// tables present. The legacy build on version 5 uses the tables when it finds a root pointer and
// the ports when it does not.
INSTANTIATE_TEST_SUITE_P(All, MorduioDiscoveryWays,
                         ::testing::Values(Way{"UefiFirmwareTable", "uefi", 10, true, 3},
                                           Way{"UefiBeforeVista", "uefi", 5, true, 1},
                                           Way{"LegacyBiosScan", "legacy", 5, true, 2},
                                           Way{"LegacyWithoutRootPointer", "legacy", 5, false, 1}),
                         [](const ::testing::TestParamInfo<Way>& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so the names in the table must keep to these.
                           return std::string(info.param.name);
                         });

TEST(MorduioDiscovery, ListRecordsCarryTheDescriptorFields) {
  SimMachine machine;
  kmdf::BuildDemoMachine(&machine);
  Session session(&machine);
  session.Start("uefi");
  std::vector<uint8_t> list = session.List();
  // An ASSERT, because the slices taken below would run past the end of a shorter list.
  ASSERT_EQ(list.size(), 32u * kDemoFunctions.size());
  // Copies record i out of the list; record 9 is bytes 288 to 319. Bytes 0-2 are bus, device and
  // function, 11-12 the vendor ID (5A 1E is 0x1E5A), 13-14 the device ID, 15-17 class, subclass
  // and programming interface, 18 the header type, 19 the capability pointer. Bytes 20-23 are
  // flags: bridge, device, PCI bridge, CardBus bridge.
  auto record = [&list](size_t i) {
    return std::vector<uint8_t>(list.begin() + 32 * i, list.begin() + 32 * i + 32);
  };
  // CardBus bridge 02:00.0: capability pointer at 0x14.
  EXPECT_EQ(record(9),
            (std::vector<uint8_t>{2,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0,
                                  0x5A, 0x1E, 0x00, 0x03, 0x06, 0x07, 0x00, 0x02, 0x14, 0, 0,
                                  0,    1,    0,    0,    0,    0,    0,    0,    0,    0}));
  // PCI bridge 00:01.0: bridge and PCI bridge.
  EXPECT_EQ(record(1),
            (std::vector<uint8_t>{0,    1,    0,    0,    0,    0,    0,    0,    0,    0, 0,
                                  0x5A, 0x1E, 0x01, 0x01, 0x06, 0x04, 0x00, 0x01, 0x34, 1, 0,
                                  1,    0,    0,    0,    0,    0,    0,    0,    0,    0}));
  // Multi-function ISA bridge 00:1f.0: the whole header byte, a device.
  EXPECT_EQ(record(5)[18], 0x80);
  // The device flag ignores the multi-function bit: 0x80 without bit 7 is header type 0, an
  // ordinary device.
  EXPECT_EQ(record(5)[21], 1);
  // SATA 00:1f.2: programming interface.
  EXPECT_EQ(record(6)[17], 0x01);
}

TEST(MorduioDiscovery, AConfigurationReadThroughThePortsIsFourAddressWritesAndByteReads) {
  SimMachine machine;
  kmdf::BuildDemoMachine(&machine);
  // Major version 5 makes the uefi build use the ports, which the assertion on the access method
  // confirms before anything is measured.
  machine.SetOsVersion(5, 2, 3790);
  Session session(&machine);
  session.Start("uefi");
  ASSERT_EQ(session.AccessMethod(), 1);
  // Switched on after the load, so that the many port accesses of discovery stay out of the log.
  machine.EnablePortLog(true);
  Reply reply = session.Send(IOCTL_MORDUIO_READ_PCI_CONFIG, ConfigInput(1, 0, 0, 2), 8);
  ASSERT_EQ(reply.status, STATUS_SUCCESS);
  // Index 2 is offset 8, where the low byte is the revision (0x0C) and the upper three are the
  // class code (0x020000). The value sits at +4 of the reply.
  EXPECT_EQ(U32At(reply.output, 4), 0x0200000Cu);
  std::vector<kmdf::PortAccess> expected;
  for (uint16_t k = 0; k < 4; ++k) {
    // 0x80010008 is the enable bit 31, bus 1 in bits 16-23 and offset 8. The same address is
    // written again before each byte, and byte k is then read at 0xCFC + k: 0x0C at 0xCFC for k =
    // 0, 0x02 at 0xCFF for k = 3.
    expected.push_back({true, 0xCF8, 4, 0x80010008});
    expected.push_back(
        {false, static_cast<uint16_t>(0xCFC + k), 1, (0x0200000Cu >> (8 * k)) & 0xFF});
  }
  // Comparing the whole log fixes order, width and number of accesses, so an additional or wider
  // access fails too.
  EXPECT_EQ(machine.port_log(), expected);
}

TEST(MorduioDiscovery, EcamConfigurationReadsTouchNoPort) {
  SimMachine machine;
  kmdf::BuildDemoMachine(&machine);
  Session session(&machine);
  session.Start("legacy");
  // Off during the load, so the test speaks of the request alone.
  machine.EnablePortLog(true);
  EXPECT_EQ(session.Send(IOCTL_MORDUIO_READ_PCI_CONFIG, ConfigInput(1, 0, 0, 2), 8).status,
            STATUS_SUCCESS);
  EXPECT_TRUE(machine.port_log().empty());
}

// Index limits: 0-63 through the ports, 0-1023 through ECAM; beyond reads 0xFFFFFFFF with success.
TEST(MorduioDiscovery, DwordIndexLimitsFollowTheAccessMethod) {
  struct Case {
    uint32_t os_major;
    uint32_t index;
    uint32_t value;
  };
  // Index 63 is offset 0xFC, the last dword of the 256 bytes the ports reach; 64 is offset 0x100,
  // the first that needs ECAM; 1023 is offset 0xFFC, the last of the 4096-byte space. Major
  // version 5 selects the ports and 10 selects ECAM.
  for (const Case& c : {Case{5, 63, 0x3F3F3F3F}, Case{5, 64, 0xFFFFFFFF}, Case{10, 64, 0x40404040},
                        Case{10, 1023, 0xFFCFFCFF}, Case{10, 1024, 0xFFFFFFFF}}) {
    SCOPED_TRACE(std::to_string(c.os_major) + "/" + std::to_string(c.index));
    SimMachine machine;
    kmdf::BuildDemoMachine(&machine);
    // A reference to the machine's own bytes of 01:00.0, so the edits below are what the driver
    // will read.
    std::vector<uint8_t>& config = *machine.FindPciFunction({0, 1, 0, 0});
    for (size_t at = 0xFC; at < 0x100; ++at) config[at] = 0x3F;
    for (size_t at = 0x100; at < 0x104; ++at) config[at] = 0x40;
    // Read little-endian this gives 0xFFCFFCFF, which differs from the 0xFFFFFFFF of an index out
    // of range, so the last valid dword cannot be mistaken for a refusal.
    config[0xFFC] = 0xFF, config[0xFFD] = 0xFC, config[0xFFE] = 0xCF, config[0xFFF] = 0xFF;
    machine.SetOsVersion(c.os_major, 0, 0);
    Session session(&machine);
    session.Start("uefi");
    Reply reply = session.Send(IOCTL_MORDUIO_READ_PCI_CONFIG, ConfigInput(1, 0, 0, c.index), 8);
    EXPECT_EQ(reply.status, STATUS_SUCCESS);
    // The first reply dword stays 0 even for an index out of range; the all-ones value appears in
    // the second.
    EXPECT_EQ(U32At(reply.output, 0), 0u);
    EXPECT_EQ(U32At(reply.output, 4), c.value);
  }
}

class MorduioEcam : public ::testing::TestWithParam<std::string> {};

// Allocations in table order, each from its start to its end bus; the segment
// number is not reported, so two segments can both show a bus 0.
TEST_P(MorduioEcam, EnumeratesEachAllocationFromStartToEndBus) {
  SimMachine machine;
  machine.AddPciFunction({0, 0, 0, 0}, 0x1111, 1, 6, 0, 0, 0);
  machine.AddPciFunction({0, 5, 2, 0}, 0x1111, 2, 2, 0, 0, 0);
  machine.AddPciFunction({0, 6, 0, 0}, 0x1111, 3, 2, 0, 0, 0);
  machine.AddPciFunction({0, 9, 0, 0}, 0x1111, 4, 2, 0, 0, 0);  // outside every allocation
  machine.AddPciFunction({1, 0, 7, 0}, 0x2222, 5, 1, 0, 0, 0);
  // The fields are base, segment, start bus and end bus. The second allocation starts at bus 5, so
  // a walk that began at bus 0 or stopped before the end bus would miss or add functions.
  AcpiTables::Install(&machine, {McfgEntry{0xC0000000, 0, 0, 0}, McfgEntry{0xD0000000, 0, 5, 6},
                                 McfgEntry{0xF0000000, 1, 0, 0}});
  Session session(&machine);
  session.Start(GetParam());
  EXPECT_EQ(session.ListedFunctions(),
            (std::vector<std::string>{"00:00.0", "05:02.0", "06:00.0", "00:07.0"}));
}

TEST_P(MorduioEcam, AnAllocationOfBuses0To255ReachesBus255) {
  SimMachine machine;
  kmdf::BuildDemoMachine(&machine);
  // The last device of the last bus. An 8-bit bus counter cannot exceed 255, so a loop that waits
  // for it to pass the end bus would not finish here.
  machine.AddPciFunction({0, 255, 31, 0}, 0x1111, 1, 2, 0, 0, 0);
  Session session(&machine);
  session.Start(GetParam());
  // The demo's own functions are all on lower buses, so this one must come last in discovery
  // order.
  EXPECT_EQ(session.ListedFunctions().back(), "ff:1f.0");
}

TEST_P(MorduioEcam, OnlyTheFirst256AllocationsAreRead) {
  SimMachine machine;
  std::vector<McfgEntry> entries;
  for (uint16_t i = 0; i < 300; ++i) {
    // Allocations are 256 MiB apart, the room 256 buses of 1 MiB need, so none overlap. The cast
    // comes before the shift because 299 << 28 does not fit in 32 bits. Each entry has its own
    // segment, which lets a function be placed in a chosen allocation.
    entries.push_back(McfgEntry{0x100000000ull + (uint64_t(i) << 28), i, 0, 0});
  }
  machine.AddPciFunction({255, 0, 0, 0}, 0x1111, 1, 2, 0, 0, 0);  // in allocation 256
  machine.AddPciFunction({256, 0, 1, 0}, 0x1111, 2, 2, 0, 0, 0);  // in allocation 257
  AcpiTables::Install(&machine, entries);
  Session session(&machine);
  session.Start(GetParam());
  // Segment 255 is the 256th entry and is read. Its neighbour in segment 256 has device number 1,
  // so reading one entry too many would show as an additional "00:01.0".
  EXPECT_EQ(session.ListedFunctions(), (std::vector<std::string>{"00:00.0"}));
}

INSTANTIATE_TEST_SUITE_P(Builds, MorduioEcam, ::testing::Values("uefi", "legacy"));

// The firmware answers fewer bytes than the table's length announces: the
// allocations counted are those the bytes at hand hold.
TEST(MorduioDiscovery, McfgEntryCountIsBoundByTheBytesReturned) {
  SimMachine machine;
  machine.AddPciFunction({0, 0, 0, 0}, 0x1111, 1, 6, 0, 0, 0);
  machine.AddPciFunction({0, 1, 0, 0}, 0x1111, 2, 2, 0, 0, 0);
  AcpiTables::Install(&machine, {McfgEntry{0xC0000000, 0, 0, 0}, McfgEntry{0xD0000000, 0, 1, 1}});
  std::vector<uint8_t> truncated = *machine.firmware_mcfg();
  // The allocations begin at byte 44, after a 36-byte header and 8 reserved bytes, and take 16
  // bytes each. The header still announces 76 bytes but 68 are returned: (68 - 44) / 16 gives 1
  // whole allocation.
  truncated.resize(44 + 16 + 8);  // the first allocation and half of the second
  machine.SetFirmwareMcfg(truncated);
  Session session(&machine);
  session.Start("uefi");
  EXPECT_EQ(session.ListedFunctions(), (std::vector<std::string>{"00:00.0"}));
  EXPECT_TRUE(session.Unload().clean());
}

TEST(MorduioDiscovery, McfgShorterThanItsFirstAllocationListsNothing) {
  SimMachine machine;
  machine.AddPciFunction({0, 0, 0, 0}, 0x1111, 1, 6, 0, 0, 0);
  // One byte short of the 44 where allocations start. Subtracting 44 from 43 in unsigned
  // arithmetic would wrap to a huge count, so the length has to be compared first.
  machine.SetFirmwareMcfg(AcpiTables::Table("MCFG", std::vector<uint8_t>(7, 0)));  // 43 bytes
  Session session(&machine);
  session.Start("uefi");
  EXPECT_EQ(session.Count(), 0u);
  // With no functions the exact list size is 0, so an empty output buffer is accepted. With ten
  // functions listed the same request is refused.
  Reply empty = session.Send(IOCTL_MORDUIO_GET_PCI_LIST, {}, 0);
  EXPECT_EQ(empty.status, STATUS_SUCCESS);
  EXPECT_EQ(empty.information, 0u);
}

TEST(MorduioDiscovery, UefiWithoutAnMcfgTableFailsToLoadWithTheQueryStatus) {
  SimMachine machine;
  DemoFunctionsOnly(&machine);
  Session session(&machine);
  // Load and not Start, since the load is meant to fail. The uefi build does not fall back to the
  // ports here, unlike the legacy build when it finds no root pointer.
  EXPECT_EQ(session.Load("uefi"), STATUS_NOT_FOUND);
  EXPECT_TRUE(session.host().last_leaks().clean());
}

TEST(MorduioDiscovery, LegacyWithARootPointerButNoMcfgFailsToLoadWith0xD0040003) {
  SimMachine machine;
  DemoFunctionsOnly(&machine);
  AcpiLayout layout;
  // The root pointer is still installed. That separates this case from a missing root pointer:
  // once one is found, a missing MCFG ends the load and does not lead to the ports.
  layout.with_mcfg = false;
  AcpiTables::Install(&machine, {McfgEntry{kmdf::kDemoEcamBase, 0, 0, 255}}, layout);
  Session session(&machine);
  EXPECT_EQ(session.Load("legacy"), MORDUIO_STATUS_MCFG_NOT_SINGLE);
  // A failed load has already cleaned up, so its report is read from last_leaks() and not from
  // Unload().
  EXPECT_TRUE(session.host().last_leaks().clean())
      << ::testing::PrintToString(session.host().last_leaks().details);
  EXPECT_TRUE(session.host().violations().empty());
}

// Root-pointer candidates of the legacy build's BIOS-area search.
struct RootPointerCase {
  const char* name;
  uint64_t address;  // where the good root pointer goes (0: none)
  uint8_t revision;
  // The value 1 is a marker and not an address: the test body then clears the XSDT field to 0.
  uint64_t xsdt;    // 0: the real XSDT
  uint64_t bad_at;  // a candidate with a failing checksum placed here (0: none)
  int bad_which;    // 20 or 36: which checksum fails
  uint8_t method;   // access method of the list: 2 found, 1 fell back to the ports
};

void PrintTo(const RootPointerCase& c, std::ostream* out) { *out << c.name; }

class MorduioRootPointer : public ::testing::TestWithParam<RootPointerCase> {};

TEST_P(MorduioRootPointer, SearchTakesTheFirstCandidateWhoseChecksumsHold) {
  const RootPointerCase& c = GetParam();
  SimMachine machine;
  DemoFunctionsOnly(&machine);
  AcpiLayout layout;
  layout.rsdp_address = 0x7FEF0000;  // outside the BIOS area: placed by hand below
  AcpiTables::Install(&machine, {McfgEntry{kmdf::kDemoEcamBase, 0, 0, 255}}, layout);
  if (c.bad_at != 0) {
    // A complete root pointer apart from one flipped bit, so nothing but a checksum can rule it
    // out.
    std::vector<uint8_t> bad = AcpiTables::Rsdp(layout.xsdt_address, 2);
    // Byte 8 is the checksum of the first 20 bytes and byte 32 that of all 36. Flipping byte 32
    // leaves the 20-byte sum right, so only a search that also checks the longer sum turns this
    // candidate down.
    bad[c.bad_which == 20 ? 8 : 32] ^= 0x01;
    machine.WritePhysical(c.bad_at, bad.data(), bad.size());
  }
  if (c.address != 0) {
    std::vector<uint8_t> good =
        AcpiTables::Rsdp(c.xsdt != 0 ? c.xsdt : layout.xsdt_address, c.revision);
    // Bytes 24 to 31 hold the XSDT address. They lie outside the first 20 bytes, so just the
    // 36-byte checksum must be made right again; otherwise the candidate would fail for its
    // checksum and not for its zero address.
    if (c.xsdt == 1) {
      for (int k = 24; k < 32; ++k) good[k] = 0;
      AcpiTables::FixChecksum(&good, 32, 36);
    }
    machine.WritePhysical(c.address, good.data(), good.size());
  }
  Session session(&machine);
  session.Start("legacy");
  EXPECT_EQ(session.AccessMethod(), c.method);
  // Holds for the port cases as well: a failed search changes the way, not the result.
  EXPECT_EQ(session.ListedFunctions(), kDemoFunctions);
}

// The BIOS area ends at 0x100000 and a root pointer takes 36 bytes: 0xFFFDC + 36 is exactly
// 0x100000, while 0xFFFDD would end one byte beyond it. 0xFFFDC is not a multiple of 16, so the
// search must also look between 16-byte boundaries. Bad candidates at 0xE1000 lie below the good
// one at 0xF6A40, so an upward search meets them first and has to go on.
INSTANTIATE_TEST_SUITE_P(
    Candidates, MorduioRootPointer,
    ::testing::Values(
        RootPointerCase{"Found", 0xF6A40, 2, 0, 0, 0, 2},
        RootPointerCase{"AtTheLastPositionWhereItFits", 0xFFFDC, 2, 0, 0, 0, 2},
        RootPointerCase{"PastTheLastPositionWhereItFits", 0xFFFDD, 2, 0, 0, 0, 1},
        RootPointerCase{"FirstCandidateFails20ByteChecksum", 0xF6A40, 2, 0, 0xE1000, 20, 2},
        RootPointerCase{"FirstCandidateFails36ByteChecksum", 0xF6A40, 2, 0, 0xE1000, 36, 2},
        RootPointerCase{"OnlyABadCandidate", 0, 2, 0, 0xE1000, 20, 1},
        RootPointerCase{"Revision0HasNoXsdt", 0xF6A40, 0, 0, 0, 0, 1},
        RootPointerCase{"Revision1HasNoXsdt", 0xF6A40, 1, 0, 0, 0, 1},
        RootPointerCase{"XsdtAddressZero", 0xF6A40, 2, 1, 0, 0, 1}),
    [](const ::testing::TestParamInfo<RootPointerCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
