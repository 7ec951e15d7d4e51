// The framework stand-in's rules, seen through a probe driver: the shared
// system buffer, what is copied back, completion exactly once, buffer
// retrieval, object parents, the leak check, and who may open a device.
#include <gtest/gtest.h>

#include "ProbeCodes.h"
#include "kmdf/DriverHost.h"
#include "kmdf/SimMachine.h"

namespace {

// Marks output bytes that the host has not touched.
constexpr uint8_t kFill = 0x5A;

// Each test gets a new machine with the probe driver loaded and one handle open for an
// administrator. Send passes a request through that handle, and the host notes broken rules in
// violations() for the test to read.
class KmdfFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Load(KMDF_PROBE_DRIVER), STATUS_SUCCESS) << host_.load_error();
    ASSERT_EQ(host_.Open("\\\\.\\KmdfProbe", kmdf::Caller::Administrator(), &handle_),
              STATUS_SUCCESS);
  }
  kmdf::IoResult Send(uint32_t code, const std::vector<uint8_t>& input,
                      std::vector<uint8_t>* output) {
    return host_.IoControl(handle_, code, input, output);
  }
  // Closes the fixture's handle before unloading, so that it is not still open when the leaks are
  // counted.
  kmdf::LeakReport Unload() {
    host_.Close(handle_);
    return host_.Unload();
  }
  kmdf::SimMachine machine_;
  // Declared after machine_, whose address it takes, so it is destroyed first.
  kmdf::DriverHost host_{&machine_};
  int handle_ = 0;
};

TEST_F(KmdfFramework, OneSystemBufferHoldsTheInputAndPoisonBeyondIt) {
  std::vector<uint8_t> output(6, kFill);
  kmdf::IoResult result = Send(PROBE_IOCTL_REPORT_ALL, {1, 2, 3}, &output);
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, 6u);
  // The driver reports 6 bytes but writes none, so the caller gets the shared buffer as it stood:
  // three input bytes, then poison.
  EXPECT_EQ(output, (std::vector<uint8_t>{1, 2, 3, 0xCD, 0xCD, 0xCD}));
}

TEST_F(KmdfFramework, CopiesBackNoMoreThanTheOutputAndFlagsAnOverReport) {
  std::vector<uint8_t> output(4, kFill);
  kmdf::IoResult result = Send(PROBE_IOCTL_OVERREPORT, {}, &output);
  // The reported length stays as the driver gave it, 4 + 8 = 12, while only 4 bytes reach the
  // caller.
  EXPECT_EQ(result.information, 12u);
  EXPECT_EQ(output, std::vector<uint8_t>(4, 0x77));
  ASSERT_EQ(host_.violations().size(), 1u);
  EXPECT_NE(host_.violations()[0].find("more bytes than its output"), std::string::npos);
}

TEST_F(KmdfFramework, AnErrorStatusCopiesNothingBack) {
  std::vector<uint8_t> output(4, kFill);
  EXPECT_EQ(Send(PROBE_IOCTL_ERROR_AFTER_WRITE, {}, &output).status, STATUS_UNSUCCESSFUL);
  // The driver had filled its buffer with 0x11 and reported the full length, yet the caller's own
  // bytes remain.
  EXPECT_EQ(output, std::vector<uint8_t>(4, kFill));
}

TEST_F(KmdfFramework, CompletingTwiceOrNeverIsABreachOfTheRules) {
  std::vector<uint8_t> output;
  EXPECT_EQ(Send(PROBE_IOCTL_COMPLETE_TWICE, {}, &output).status, STATUS_SUCCESS);
  EXPECT_EQ(Send(PROBE_IOCTL_NO_COMPLETE, {}, &output).status, STATUS_PENDING);
  ASSERT_EQ(host_.violations().size(), 2u);
  EXPECT_NE(host_.violations()[0].find("completed twice"), std::string::npos);
  EXPECT_NE(host_.violations()[1].find("not completed"), std::string::npos);
}

TEST_F(KmdfFramework, BufferRetrievalAnswersTooSmallForEmptyOrShortBuffers) {
  struct Case {
    // Byte 0 is the smallest input the driver will ask for, byte 1 the smallest output. {5, 8, 0,
    // 0} asks for 5 bytes of a 4-byte input, so the input retrieval fails; {4, 9, 0, 0} asks for 9
    // of an 8-byte output.
    std::vector<uint8_t> input;
    size_t output_length;
    NTSTATUS input_status;
    NTSTATUS output_status;
  };
  for (const Case& c : {Case{{4, 8, 0, 0}, 8, STATUS_SUCCESS, STATUS_SUCCESS},
                        Case{{5, 8, 0, 0}, 8, STATUS_BUFFER_TOO_SMALL, STATUS_SUCCESS},
                        Case{{4, 9, 0, 0}, 8, STATUS_SUCCESS, STATUS_BUFFER_TOO_SMALL},
                        Case{{}, 8, STATUS_BUFFER_TOO_SMALL, STATUS_SUCCESS},
                        Case{{2, 0}, 0, STATUS_SUCCESS, STATUS_BUFFER_TOO_SMALL}}) {
    std::vector<uint8_t> output(c.output_length, kFill);
    kmdf::IoResult result = Send(PROBE_IOCTL_RETRIEVE, c.input, &output);
    // Without a usable output the two statuses cannot be sent back, so the driver completes the
    // request with the failing one instead.
    if (c.output_status != STATUS_SUCCESS) {
      EXPECT_EQ(result.status, c.output_status);
      continue;
    }
    ASSERT_EQ(result.status, STATUS_SUCCESS);
    EXPECT_EQ(reinterpret_cast<const NTSTATUS*>(output.data())[0], c.input_status);
    EXPECT_EQ(reinterpret_cast<const NTSTATUS*>(output.data())[1], c.output_status);
  }
}

TEST_F(KmdfFramework, DeletingAnObjectDeletesItsChildrenAndTakesThemOutOfCollections) {
  std::vector<uint8_t> output(2, kFill);
  ASSERT_EQ(Send(PROBE_IOCTL_PARENTED, {}, &output).status, STATUS_SUCCESS);
  // The collection held one item before the parent was deleted and none after.
  EXPECT_EQ(output, (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(host_.violations().empty());
}

TEST_F(KmdfFramework, LookasideBuffersHaveTheListsSizeAndTag) {
  std::vector<uint8_t> output(1, kFill);
  ASSERT_EQ(Send(PROBE_IOCTL_LOOKASIDE, {}, &output).status, STATUS_SUCCESS);
  EXPECT_EQ(output[0], 24);
  EXPECT_EQ(host_.pool_tag_allocations()[0x50547374], 1u);
}

TEST_F(KmdfFramework, StaleHandlesAndContextsOfAnotherTypeAreBreaches) {
  std::vector<uint8_t> output;
  EXPECT_EQ(Send(PROBE_IOCTL_WRONG_CONTEXT, {}, &output).status, STATUS_SUCCESS);
  EXPECT_EQ(Send(PROBE_IOCTL_STALE_HANDLE, {}, &output).status, STATUS_SUCCESS);
  // The driver answers success when it was handed NULL, so the statuses show the refusal and the
  // count shows that each attempt was also noted.
  EXPECT_EQ(host_.violations().size(), 2u);
}

TEST_F(KmdfFramework, UnloadReportsMappingsAndDeviceInitsLeftBehind) {
  std::vector<uint8_t> output;
  Send(PROBE_IOCTL_LEAK_MAPPING, {}, &output);
  Send(PROBE_IOCTL_LEAK_DEVICE_INIT, {}, &output);
  kmdf::LeakReport leaks = Unload();
  EXPECT_EQ(leaks.mappings, 1u);
  EXPECT_EQ(leaks.device_inits, 1u);
  // The two leftovers have counters of their own and do not count as framework objects.
  EXPECT_EQ(leaks.objects, 0u);
  EXPECT_FALSE(leaks.clean());
}

TEST_F(KmdfFramework, ACleanUnloadLeavesNothing) { EXPECT_TRUE(Unload().clean()); }

TEST_F(KmdfFramework, OnlyBufferedRequestsAreCarried) {
  std::vector<uint8_t> output(4, kFill);
  // The driver answers STATUS_NOT_IMPLEMENTED to a code it doesn't know, so this other status
  // shows that the request never reached it.
  EXPECT_EQ(Send(PROBE_IOCTL_NEITHER, {}, &output).status, STATUS_NOT_SUPPORTED);
}

TEST_F(KmdfFramework, OpenFollowsTheSecurityDescriptorAndSharingOfTheDevice) {
  int second = 0;
  // The fixture's handle is still open here.
  EXPECT_EQ(host_.Open("KmdfProbe", kmdf::Caller::System(), &second),
            STATUS_SUCCESS);  // not exclusive
  // The deny entry for the users group stands ahead of the one that admits everyone.
  EXPECT_EQ(host_.Open("KmdfProbe", kmdf::Caller::User(), &second),
            STATUS_ACCESS_DENIED);  // denied first
  EXPECT_EQ(host_.Open("Nothing", kmdf::Caller::System(), &second), STATUS_OBJECT_NAME_NOT_FOUND);
  EXPECT_EQ(host_.Close(12345), STATUS_INVALID_HANDLE);
}

// A first load without faults counts the calls that can fail. Then each of them is made to fail in
// turn, on a new machine and host, so that every way out of the driver's entry routine is taken
// once.
TEST(KmdfFrameworkLoad, EveryFailureDuringEntryIsPassedUpAndCleanedUp) {
  constexpr NTSTATUS kInjected = (NTSTATUS)0xC0DE0003;
  unsigned calls = 0;
  {
    kmdf::SimMachine machine;
    kmdf::DriverHost host(&machine);
    ASSERT_EQ(host.Load(KMDF_PROBE_DRIVER), STATUS_SUCCESS);
    calls = host.faults().failable_calls();
  }
  // Guards the loop below, which would pass without testing anything if no calls were counted.
  ASSERT_GE(calls, 6u);
  for (unsigned n = 1; n <= calls; ++n) {
    SCOPED_TRACE(n);
    kmdf::SimMachine machine;
    kmdf::DriverHost host(&machine);
    host.faults().FailNthCall(n, kInjected);
    NTSTATUS status = host.Load(KMDF_PROBE_DRIVER);
    // A failed device init allocation reaches the driver only as NULL, which it turns into
    // STATUS_INSUFFICIENT_RESOURCES, so the injected status is lost on that path.
    EXPECT_TRUE(status == kInjected || status == STATUS_INSUFFICIENT_RESOURCES)
        << std::hex << status;
    EXPECT_TRUE(host.last_leaks().clean()) << ::testing::PrintToString(host.last_leaks().details);
  }
}

TEST(KmdfFrameworkLoad, AMissingOrEntrylessUnitDoesNotLoad) {
  kmdf::SimMachine machine;
  kmdf::DriverHost host(&machine);
  EXPECT_EQ(host.Load("/nonexistent/driver.so"), STATUS_OBJECT_NAME_NOT_FOUND);
  EXPECT_FALSE(host.load_error().empty());
  EXPECT_EQ(host.Load("libkmdf.so"),
            STATUS_INVALID_PARAMETER);  // found through the RUNPATH, no DriverEntry
}

}  // namespace
