// The request interface: every code with right and wrong lengths, the byte
// counts, the caller's buffer on errors, and the port tests.
#include "MorduioClient.h"
#include "kmdf/AcpiTables.h"
#include "kmdf/DemoMachine.h"

namespace {

using morduio_test::Cat;
using morduio_test::ConfigInput;
using morduio_test::kCallerFill;
using morduio_test::PhysicalInput;
using morduio_test::PortInput;
using morduio_test::Reply;
using morduio_test::Session;
using morduio_test::U32;
using morduio_test::U32At;

// The port most rows use; the fixture gives it a known value.
constexpr uint16_t kPort = 0x80;
constexpr uint64_t kRsdp = 0xF6A40;  // where the demo machine's root pointer lies
constexpr uint64_t kMax = ~0ull;

// One request and its expected result. output_length is the size of the caller's buffer, and also
// the byte count expected whenever output is not empty.
struct Golden {
  const char* name;
  uint32_t code;
  std::vector<uint8_t> input;
  size_t output_length;
  NTSTATUS status;
  std::vector<uint8_t> output;  // empty: the caller's buffer stays as it was
};

// For raw inputs of lengths the request helpers cannot build, such as 5 or 15 bytes.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

// Inputs are chosen so that a handler that cleared its output before taking
// its input (they share one buffer) would read something else: port 0 and
// function 00:00.0 hold other values than port 0x80 and function 01:00.0.
std::vector<Golden> GoldenTable() {
  // Stands for "buffer untouched" in the output column and for "no input" in the input column.
  const std::vector<uint8_t> none;
  // Port 0x80 holds 0x78561237, so a byte read gives 37 and a word read 37 12, each widened with
  // zeros to four bytes. Physical replies start with a zero dword and carry the data at +4: base
  // kRsdp - 2 plus offset 2 reads "RSD ". A range may end at the very last byte (kMax, length 1),
  // but kMax + 1 wraps to 0 and kMax - 1 with length 4 runs past the end, so both are refused. The
  // wide port tests fail because the port returns 0xAA, which is not 0x1AA.
  return {
      {"ReadByte",
       IOCTL_MORDUIO_READ_PORT_BYTE,
       PortInput(kPort, 0xFFFFFFFF),
       4,
       STATUS_SUCCESS,
       {0x37, 0, 0, 0}},
      {"ReadWord",
       IOCTL_MORDUIO_READ_PORT_WORD,
       PortInput(kPort),
       4,
       STATUS_SUCCESS,
       {0x37, 0x12, 0, 0}},
      {"ReadDword",
       IOCTL_MORDUIO_READ_PORT_DWORD,
       PortInput(kPort),
       4,
       STATUS_SUCCESS,
       {0x37, 0x12, 0x56, 0x78}},
      {"ReadByteInput5", IOCTL_MORDUIO_READ_PORT_BYTE, Bytes({0x80, 0, 0, 0, 0}), 4,
       STATUS_INVALID_PARAMETER, none},
      {"ReadByteInput7", IOCTL_MORDUIO_READ_PORT_BYTE, Cat({PortInput(kPort), {0}}), 4,
       STATUS_INVALID_PARAMETER, none},
      {"ReadByteOutput8", IOCTL_MORDUIO_READ_PORT_BYTE, PortInput(kPort), 8,
       STATUS_INVALID_PARAMETER, none},
      {"ReadWordOutput8", IOCTL_MORDUIO_READ_PORT_WORD, PortInput(kPort), 8,
       STATUS_INVALID_PARAMETER, none},
      {"ReadDwordOutput8", IOCTL_MORDUIO_READ_PORT_DWORD, PortInput(kPort), 8,
       STATUS_INVALID_PARAMETER, none},
      {"ReadDwordOutput3", IOCTL_MORDUIO_READ_PORT_DWORD, PortInput(kPort), 3,
       STATUS_INVALID_PARAMETER, none},
      {"WriteByteNoOutput",
       IOCTL_MORDUIO_WRITE_PORT_BYTE,
       PortInput(0x90, 0x44),
       0,
       STATUS_SUCCESS,
       {}},
      {"WriteByteAnyOutput", IOCTL_MORDUIO_WRITE_PORT_BYTE, PortInput(0x90, 0x44), 16,
       STATUS_SUCCESS, none},
      {"WriteWordOutput8", IOCTL_MORDUIO_WRITE_PORT_WORD, PortInput(0x90, 0x4444), 8,
       STATUS_SUCCESS, none},
      {"WriteDwordOutput4", IOCTL_MORDUIO_WRITE_PORT_DWORD, PortInput(0x90, 0x44), 4,
       STATUS_SUCCESS, none},
      {"WriteByteInput2", IOCTL_MORDUIO_WRITE_PORT_BYTE, Bytes({0x90, 0}), 0,
       STATUS_INVALID_PARAMETER, none},
      {"WriteDwordInput8", IOCTL_MORDUIO_WRITE_PORT_DWORD, Cat({PortInput(0x90), {0, 0}}), 0,
       STATUS_INVALID_PARAMETER, none},
      {"Count", IOCTL_MORDUIO_GET_PCI_COUNT, none, 4, STATUS_SUCCESS, {10, 0, 0, 0}},
      {"CountIgnoresInput",
       IOCTL_MORDUIO_GET_PCI_COUNT,
       Bytes({9, 9, 9, 9, 9, 9, 9, 9}),
       4,
       STATUS_SUCCESS,
       {10, 0, 0, 0}},
      {"CountOutput8", IOCTL_MORDUIO_GET_PCI_COUNT, none, 8, STATUS_INVALID_PARAMETER, none},
      {"CountOutput0", IOCTL_MORDUIO_GET_PCI_COUNT, none, 0, STATUS_INVALID_PARAMETER, {}},
      {"ListOneByteShort", IOCTL_MORDUIO_GET_PCI_LIST, none, 32 * 10 - 1, STATUS_INVALID_PARAMETER,
       none},
      {"ListOneRecordLong", IOCTL_MORDUIO_GET_PCI_LIST, none, 32 * 11, STATUS_INVALID_PARAMETER,
       none},
      {"ListOutput0", IOCTL_MORDUIO_GET_PCI_LIST, none, 0, STATUS_INVALID_PARAMETER, {}},
      {"Config",
       IOCTL_MORDUIO_READ_PCI_CONFIG,
       ConfigInput(1, 0, 0, 0),
       8,
       STATUS_SUCCESS,
       {0, 0, 0, 0, 0x5A, 0x1E, 0x00, 0x02}},
      {"ConfigIndex2",
       IOCTL_MORDUIO_READ_PCI_CONFIG,
       ConfigInput(1, 0, 0, 2),
       8,
       STATUS_SUCCESS,
       {0, 0, 0, 0, 0x0C, 0x00, 0x00, 0x02}},
      {"ConfigNotListed", IOCTL_MORDUIO_READ_PCI_CONFIG, ConfigInput(3, 4, 1, 0), 8,
       STATUS_NOT_FOUND, none},
      {"ConfigInput6", IOCTL_MORDUIO_READ_PCI_CONFIG, PortInput(1), 8, STATUS_INVALID_PARAMETER,
       none},
      {"ConfigOutput4", IOCTL_MORDUIO_READ_PCI_CONFIG, ConfigInput(1, 0, 0, 0), 4,
       STATUS_INVALID_PARAMETER, none},
      {"NotHandled", 0xB0003424, ConfigInput(1, 0, 0, 0), 8, STATUS_NOT_IMPLEMENTED, none},
      {"PastTheLastCode", 0xB0003434, none, 8, STATUS_NOT_IMPLEMENTED, none},
      {"Physical",
       IOCTL_MORDUIO_READ_PHYSICAL,
       PhysicalInput(kRsdp - 2, 2, 4),
       8,
       STATUS_SUCCESS,
       {0, 0, 0, 0, 'R', 'S', 'D', ' '}},
      {"PhysicalTwoBytes",
       IOCTL_MORDUIO_READ_PHYSICAL,
       PhysicalInput(kRsdp, 4, 2),
       8,
       STATUS_SUCCESS,
       {0, 0, 0, 0, 'P', 'T', 0, 0}},
      {"PhysicalLength0",
       IOCTL_MORDUIO_READ_PHYSICAL,
       PhysicalInput(kRsdp, 0, 0),
       8,
       STATUS_SUCCESS,
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"PhysicalLastByte",
       IOCTL_MORDUIO_READ_PHYSICAL,
       PhysicalInput(kMax, 0, 1),
       8,
       STATUS_SUCCESS,
       {0, 0, 0, 0, 0xFF, 0, 0, 0}},
      {"PhysicalLength5", IOCTL_MORDUIO_READ_PHYSICAL, PhysicalInput(kRsdp, 0, 5), 8,
       STATUS_INVALID_PARAMETER, none},
      {"PhysicalOffsetOverflows", IOCTL_MORDUIO_READ_PHYSICAL, PhysicalInput(kMax, 1, 1), 8,
       STATUS_INVALID_PARAMETER, none},
      {"PhysicalEndOverflows", IOCTL_MORDUIO_READ_PHYSICAL, PhysicalInput(kMax - 1, 0, 4), 8,
       STATUS_INVALID_PARAMETER, none},
      {"PhysicalInput15", IOCTL_MORDUIO_READ_PHYSICAL,
       Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0}), 8, STATUS_INVALID_PARAMETER, none},
      {"PhysicalOutput12", IOCTL_MORDUIO_READ_PHYSICAL, PhysicalInput(kRsdp, 0, 4), 12,
       STATUS_INVALID_PARAMETER, none},
      {"TestByte", IOCTL_MORDUIO_TEST_PORT_BYTE, PortInput(kPort, 0xAA), 4, STATUS_SUCCESS, none},
      {"TestByteWideValue", IOCTL_MORDUIO_TEST_PORT_BYTE, PortInput(kPort, 0x1AA), 4,
       STATUS_INTERNAL_ERROR, none},
      {"TestByteInput5", IOCTL_MORDUIO_TEST_PORT_BYTE, Bytes({0x80, 0, 0xAA, 0, 0}), 0,
       STATUS_INVALID_PARAMETER, none},
      {"TestPair", IOCTL_MORDUIO_TEST_PORT_PAIR, PortInput(kPort, 0x55), 0, STATUS_SUCCESS, {}},
      {"TestPairWideValue",
       IOCTL_MORDUIO_TEST_PORT_PAIR,
       PortInput(kPort, 0x155),
       0,
       STATUS_INTERNAL_ERROR,
       {}},
      {"TestPairInput7",
       IOCTL_MORDUIO_TEST_PORT_PAIR,
       Cat({PortInput(kPort, 0x55), {0}}),
       0,
       STATUS_INVALID_PARAMETER,
       {}},
  };
}

class MorduioRequests : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    kmdf::BuildDemoMachine(&machine_);
    // Ports 0 to 3 hold 0xEE, so a handler that lost its port number and read port 0 would return
    // EE and not 37.
    for (uint16_t p = 0; p < 4; ++p) machine_.OutPort(p, 1, 0xEE);
    // Fills ports 0x80 to 0x83 with 37 12 56 78, low byte first.
    machine_.OutPort(kPort, 4, 0x78561237);
  }
  kmdf::SimMachine machine_;
};

// (code, input) -> (status, byte count, output). The byte count is what the
// driver wrote: the whole reply of a read code, 0 for the others and for errors.
TEST_P(MorduioRequests, GoldenTableOfCodesAndLengths) {
  Session session(&machine_);
  session.Start(GetParam());
  // The rows share one session and run in table order, so each also checks that the request before
  // it, refused or not, left the driver able to go on.
  for (const Golden& row : GoldenTable()) {
    SCOPED_TRACE(row.name);
    // Taken again for each row because the count runs on from the load and from earlier physical
    // reads.
    unsigned maps_before = session.host().faults().CallCount("MmMapIoSpace");
    Reply reply = session.Send(row.code, row.input, row.output_length);
    EXPECT_EQ(static_cast<uint32_t>(reply.status), static_cast<uint32_t>(row.status));
    // Covers errors as well as successful writes and port tests: these report 0 bytes even if the
    // caller offers a buffer, as WriteByteAnyOutput does with 16.
    if (row.output.empty()) {
      EXPECT_EQ(reply.information, 0u);
      EXPECT_EQ(reply.output, std::vector<uint8_t>(row.output_length, kCallerFill));
    } else {
      // The count is the whole reply, not just the bytes read: PhysicalTwoBytes reads 2 bytes and
      // reports 8.
      EXPECT_EQ(reply.information, row.output_length);
      EXPECT_EQ(reply.output, row.output);
    }
    if (row.status == STATUS_INVALID_PARAMETER) {
      EXPECT_EQ(session.host().faults().CallCount("MmMapIoSpace"),
                maps_before);  // refused before any mapping
    }
    EXPECT_EQ(machine_.PortByte(kPort), 0x37);  // the port tests put the old value back
  }
  // The accepted writes to 0x90 all leave 0x44 in its low byte. The refused WriteDwordInput8
  // carries the value 0, so had it reached the port this would read 0.
  EXPECT_EQ(machine_.PortByte(0x90), 0x44);
  EXPECT_TRUE(session.host().violations().empty())
      << ::testing::PrintToString(session.host().violations());
  EXPECT_TRUE(session.Unload().clean());
}

TEST_P(MorduioRequests, ListHoldsOneRecordPerFunctionInListOrder) {
  Session session(&machine_);
  session.Start(GetParam());
  Reply reply = session.Send(IOCTL_MORDUIO_GET_PCI_LIST, {}, 32 * 10);
  ASSERT_EQ(reply.status, STATUS_SUCCESS);
  EXPECT_EQ(reply.information, 320u);
  for (size_t i = 0; i < 10; ++i) {
    // The bytes between the address and the IDs, and those after the flags, carry nothing and must
    // be 0. Old memory contents copied out with a record would show up here.
    for (size_t at : {3, 4, 5, 6, 7, 8, 9, 10, 24, 25, 26, 27, 28, 29, 30, 31}) {
      EXPECT_EQ(reply.output[32 * i + at], 0) << "record " << i << " byte " << at;
    }
  }
}

TEST_P(MorduioRequests, PortWritesReachThePortWithTheirWidth) {
  Session session(&machine_);
  session.Start(GetParam());
  // The value is wider than the port access: of 0xFFFFBEEF only 0xBEEF may go out.
  ASSERT_EQ(session.Send(IOCTL_MORDUIO_WRITE_PORT_WORD, PortInput(0xA0, 0xFFFFBEEF), 0).status,
            STATUS_SUCCESS);
  ASSERT_EQ(session.Send(IOCTL_MORDUIO_WRITE_PORT_DWORD, PortInput(0xB0, 0xCAFEF00D), 0).status,
            STATUS_SUCCESS);
  ASSERT_EQ(session.Send(IOCTL_MORDUIO_WRITE_PORT_BYTE, PortInput(0xC0, 0xFFFFFF42), 0).status,
            STATUS_SUCCESS);
  // Read back four ports wide, so the zeros above 0xBEEF show that the two neighbouring ports were
  // not written. The byte write is checked the same way with 0x42.
  EXPECT_EQ(machine_.InPort(0xA0, 4), 0x0000BEEFu);
  EXPECT_EQ(machine_.InPort(0xB0, 4), 0xCAFEF00Du);
  EXPECT_EQ(machine_.InPort(0xC0, 4), 0x00000042u);
  // Mechanism 1 through the raw port codes reaches the same functions as the list.
  ASSERT_EQ(session.Send(IOCTL_MORDUIO_WRITE_PORT_DWORD, PortInput(0xCF8, 0x80010000), 0).status,
            STATUS_SUCCESS);
  // 0x80010000, written to the address port just before, selects bus 1, device 0, function 0,
  // offset 0.
  Reply reply = session.Send(IOCTL_MORDUIO_READ_PORT_DWORD, PortInput(0xCFC), 4);
  // Vendor ID 0x1E5A in the low half and device ID 0x0200 in the high half, the same bytes the
  // Config row of the golden table expects.
  EXPECT_EQ(U32At(reply.output, 0), 0x02001E5Au);
}

TEST_P(MorduioRequests, PortByteTestWritesWaitsReadsAndRestores) {
  // Reads of this port give 0xFF whatever was written, so the test value 0xAA cannot come back and
  // the request has to fail.
  machine_.SetFixedPort(0x84, 0xFF);  // a port that keeps nothing
  Session session(&machine_);
  session.Start(GetParam());
  machine_.EnablePortLog(true);
  // Read after the load, so the difference below measures this request alone.
  uint64_t clock = machine_.clock();
  EXPECT_EQ(session.Send(IOCTL_MORDUIO_TEST_PORT_BYTE, PortInput(0x84, 0xAA), 0).status,
            STATUS_INTERNAL_ERROR);
  // Save the old value, write the test value, read it back, restore. The last write is there
  // although the comparison failed: the old value goes back on both outcomes.
  EXPECT_EQ(machine_.port_log(), (std::vector<kmdf::PortAccess>{{false, 0x84, 1, 0xFF},
                                                                {true, 0x84, 1, 0xAA},
                                                                {false, 0x84, 1, 0xFF},
                                                                {true, 0x84, 1, 0xFF}}));
  ASSERT_EQ(machine_.delays().size(), 1u);
  EXPECT_EQ(machine_.delays()[0].mode, 0);  // kernel mode
  EXPECT_FALSE(machine_.delays()[0].alertable);
  // A negative interval is relative and counts units of 100 ns, so this is a wait of 100 ms. A
  // positive one would be an absolute time.
  EXPECT_EQ(machine_.delays()[0].interval, -1000000);
  EXPECT_EQ(machine_.clock() - clock, 1000000u);
}

TEST_P(MorduioRequests, PortPairTestUsesTheOnePortTwiceAndRestoresBothBytesInOrder) {
  Session session(&machine_);
  session.Start(GetParam());
  machine_.EnablePortLog(true);
  EXPECT_EQ(session.Send(IOCTL_MORDUIO_TEST_PORT_PAIR, PortInput(kPort, 0x5A), 0).status,
            STATUS_SUCCESS);
  // Both old bytes are saved before the first write. Were the second read to come after a write to
  // the same port, it would save 0x5A and the final restore would leave that in the port. Both
  // writes come before both reads, and the restores close the sequence.
  EXPECT_EQ(machine_.port_log(), (std::vector<kmdf::PortAccess>{{false, kPort, 1, 0x37},
                                                                {false, kPort, 1, 0x37},
                                                                {true, kPort, 1, 0x5A},
                                                                {true, kPort, 1, 0x5A},
                                                                {false, kPort, 1, 0x5A},
                                                                {false, kPort, 1, 0x5A},
                                                                {true, kPort, 1, 0x37},
                                                                {true, kPort, 1, 0x37}}));
  // One wait serves both bytes.
  EXPECT_EQ(machine_.delays().size(), 1u);
}

TEST_P(MorduioRequests, WrongLengthsTouchNoPort) {
  Session session(&machine_);
  session.Start(GetParam());
  machine_.EnablePortLog(true);
  for (uint32_t code :
       {IOCTL_MORDUIO_READ_PORT_BYTE, IOCTL_MORDUIO_WRITE_PORT_WORD, IOCTL_MORDUIO_TEST_PORT_BYTE,
        IOCTL_MORDUIO_TEST_PORT_PAIR, IOCTL_MORDUIO_READ_PCI_CONFIG}) {
    // 8 input bytes fit neither the 6 of a port request nor the 7 of a configuration read. Taken
    // anyway, the input would name port 0x8080, and the access would appear in the log.
    EXPECT_EQ(session.Send(code, std::vector<uint8_t>(8, 0x80), 8).status,
              STATUS_INVALID_PARAMETER);
  }
  EXPECT_TRUE(machine_.port_log().empty());
  // No wait either: the length is checked before a port test starts its sequence.
  EXPECT_TRUE(machine_.delays().empty());
}

TEST_P(MorduioRequests, APhysicalReadOfLength0MapsNothing) {
  Session session(&machine_);
  session.Start(GetParam());
  // The load may have mapped memory itself, so only the change from here on counts.
  unsigned maps = session.host().faults().CallCount("MmMapIoSpace");
  Reply reply = session.Send(IOCTL_MORDUIO_READ_PHYSICAL, PhysicalInput(kRsdp, 0, 0), 8);
  EXPECT_EQ(reply.status, STATUS_SUCCESS);
  // The reply is still written in full, as zeros, so the caller can tell it from a refused
  // request, which leaves the fill in place.
  EXPECT_EQ(reply.output, std::vector<uint8_t>(8, 0));
  EXPECT_EQ(session.host().faults().CallCount("MmMapIoSpace"), maps);
  EXPECT_TRUE(session.host().violations().empty());
}

TEST_P(MorduioRequests, FrameworkFailuresPassUpAndLeaveTheCallersBuffer) {
  Session session(&machine_);
  session.Start(GetParam());
  constexpr NTSTATUS kInjected = (NTSTATUS)0xC0DE0002;
  // Occurrences are counted from the load on, so the present count plus 1 means the very next
  // call. No other request may come between reading the count and the one meant to fail.
  session.host().faults().FailCall(
      "WdfRequestRetrieveOutputBuffer",
      session.host().faults().CallCount("WdfRequestRetrieveOutputBuffer") + 1, kInjected);
  Reply count = session.Send(IOCTL_MORDUIO_GET_PCI_COUNT, {}, 4);
  EXPECT_EQ(count.status, kInjected);
  // On failure the byte count has to be 0, because with buffered transfer it decides how much is
  // copied back to the caller.
  EXPECT_EQ(count.information, 0u);
  EXPECT_EQ(count.output, std::vector<uint8_t>(4, kCallerFill));

  session.host().faults().FailCall(
      "MmMapIoSpace", session.host().faults().CallCount("MmMapIoSpace") + 1, kInjected);
  Reply physical = session.Send(IOCTL_MORDUIO_READ_PHYSICAL, PhysicalInput(kRsdp, 0, 4), 8);
  // The mapping call reports failure as a null pointer, so the driver answers with its own status
  // in place of the injected one.
  EXPECT_EQ(physical.status, MORDUIO_STATUS_MAPPING_FAILED);
  EXPECT_EQ(physical.information, 0u);
  EXPECT_EQ(physical.output, std::vector<uint8_t>(8, kCallerFill));
  // Shows that neither failed request left an object or a mapping behind.
  EXPECT_TRUE(session.Unload().clean());
}

// Every test of this suite runs on both builds, since the request interface must not depend on how
// the MCFG was found.
INSTANTIATE_TEST_SUITE_P(Builds, MorduioRequests, ::testing::Values("uefi", "legacy"));

}  // namespace
