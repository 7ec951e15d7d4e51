// Loading and unloading both builds: the control device as created, who may
// open it, and that every failure during load is passed up and cleaned up.
#include <dlfcn.h>
#include <set>

#include "MorduioClient.h"
#include "kmdf/DemoMachine.h"
#include "kmdf/Framework.h"

namespace {

using morduio_test::DriverPath;
using morduio_test::Session;

// A status no other check in these tests expects, so seeing it come back shows it was passed up
// unchanged. It is negative, which makes it a failure to NT_SUCCESS.
constexpr NTSTATUS kInjected = (NTSTATUS)0xC0DE0001;

class MorduioLoad : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { kmdf::BuildDemoMachine(&machine_); }
  // A fixture member outlives the hosts, which are locals of the test bodies and use it until they
  // are destroyed.
  kmdf::SimMachine machine_;
};

TEST_P(MorduioLoad, CreatesTheProtectedControlDeviceAndLeavesNothingAtUnload) {
  // The host is used directly because no handle is needed and Shutdown() is to be called between
  // load and unload.
  kmdf::DriverHost host(&machine_);
  ASSERT_EQ(host.Load(DriverPath(GetParam())), STATUS_SUCCESS) << host.load_error();
  kmdf::DeviceInfo info = host.device_info();
  EXPECT_EQ(info.name, "\\Device\\MorduIO");
  EXPECT_EQ(info.symbolic_link, "\\DosDevices\\MorduIO");
  // A protected list, so nothing is inherited, that grants full access to the system account and
  // the administrators group alone.
  EXPECT_EQ(info.sddl, "D:P(A;;GA;;;SY)(A;;GA;;;BA)");
  EXPECT_TRUE(info.exclusive);
  EXPECT_EQ(info.io_type, WdfDeviceIoBuffered);
  EXPECT_TRUE(info.ready);
  EXPECT_TRUE(info.has_shutdown_notification);
  EXPECT_EQ(info.queue_dispatch, WdfIoQueueDispatchSequential);
  EXPECT_EQ(info.queue_power_managed, WdfFalse);
  EXPECT_TRUE(info.queue_default);
  EXPECT_FALSE(info.queue_zero_length_allowed);
  EXPECT_EQ(info.driver_init_flags, static_cast<uint32_t>(WdfDriverInitNonPnpDriver));
  // A driver without Plug and Play has no device-add callback; it creates its control device while
  // loading.
  EXPECT_FALSE(info.driver_has_device_add);
  EXPECT_TRUE(info.driver_has_unload);
  EXPECT_EQ(host.QueueContextBytes().size(), 48u);

  // Indexing a map gives 0 for a tag that was never used, so a missing kind of allocation fails as
  // 0 against 10. Both builds reach the demo machine through ECAM, hence the ECAM records in
  // either.
  std::map<uint32_t, size_t> tags = host.pool_tag_allocations();
  EXPECT_EQ(tags[0x70696470], 10u);  // "pdip": one descriptor per listed function
  EXPECT_EQ(tags[0x70686470], 10u);  // "pdhp": one list item per listed function
  EXPECT_EQ(tags[0x70646470], 10u);  // "pddp": one ECAM record per listed function

  // Shutdown comes before unload, so whatever the shutdown notification does must still leave a
  // state that unload can take down completely.
  host.Shutdown();
  kmdf::LeakReport leaks = host.Unload();
  EXPECT_TRUE(leaks.clean()) << ::testing::PrintToString(leaks.details);
  EXPECT_TRUE(host.violations().empty()) << ::testing::PrintToString(host.violations());
}

TEST_P(MorduioLoad, BuildsTheDeviceInTheFrameworkOrder) {
  kmdf::DriverHost host(&machine_);
  ASSERT_EQ(host.Load(DriverPath(GetParam())), STATUS_SUCCESS);
  // The log also holds calls whose number depends on the machine, so it is first reduced to the
  // calls that shape the driver and its device.
  const std::set<std::string> shaping{"RtlGetVersion",
                                      "WdfDriverCreate",
                                      "WdfControlDeviceInitAllocate",
                                      "WdfControlDeviceInitSetShutdownNotification",
                                      "WdfDeviceInitAssignName",
                                      "WdfDeviceInitSetExclusive",
                                      "WdfDeviceInitSetIoType",
                                      "WdfDeviceCreate",
                                      "WdfDeviceCreateSymbolicLink",
                                      "WdfIoQueueCreate",
                                      "WdfLookasideListCreate",
                                      "WdfCollectionCreate",
                                      "WdfControlFinishInitializing",
                                      "WdfDeviceInitFree"};
  std::vector<std::string> calls;
  for (const std::string& call : host.faults().call_log()) {
    if (shaping.count(call) != 0) calls.push_back(call);
  }
  // The start is compared as a fixed sequence. The device init calls have to come before
  // WdfDeviceCreate, which consumes the init structure, and the queue needs the device to exist.
  // The lookaside list call appears twice because two lists are made.
  const std::vector<std::string> expected_start{"RtlGetVersion",
                                                "WdfDriverCreate",
                                                "WdfControlDeviceInitAllocate",
                                                "WdfControlDeviceInitSetShutdownNotification",
                                                "WdfDeviceInitAssignName",
                                                "WdfDeviceInitSetExclusive",
                                                "WdfDeviceInitSetIoType",
                                                "WdfDeviceCreate",
                                                "WdfDeviceCreateSymbolicLink",
                                                "WdfIoQueueCreate",
                                                "WdfLookasideListCreate",
                                                "WdfLookasideListCreate",
                                                "WdfCollectionCreate"};
  // Guards the iterator arithmetic below against a log shorter than the expected start.
  ASSERT_GE(calls.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected_start.size()),
            expected_start);
  // A control device takes requests once this call is made, so it must follow everything that
  // handlers rely on, the function list included.
  EXPECT_EQ(calls.back(), "WdfControlFinishInitializing");
  EXPECT_EQ(host.faults().CallCount("WdfDeviceInitFree"), 0u);  // consumed by the device
}

TEST_P(MorduioLoad, OnlySystemAndAdministratorsOpenItAndOnlyOneAtATime) {
  kmdf::DriverHost host(&machine_);
  ASSERT_EQ(host.Load(DriverPath(GetParam())), STATUS_SUCCESS);
  int first = 0, second = 0;
  // Refused by the access list. The handle variable can be used again because nothing was opened.
  EXPECT_EQ(host.Open("MorduIO", kmdf::Caller::User(), &first), STATUS_ACCESS_DENIED);
  ASSERT_EQ(host.Open("\\\\.\\MorduIO", kmdf::Caller::Administrator(), &first), STATUS_SUCCESS);
  // The system account is allowed by the access list, so this refusal comes from the exclusive
  // flag while the first handle is open.
  EXPECT_EQ(host.Open("\\\\.\\MorduIO", kmdf::Caller::System(), &second), STATUS_ACCESS_DENIED);
  ASSERT_EQ(host.Close(first), STATUS_SUCCESS);
  // The same open succeeds after the close, which shows the device is free again.
  ASSERT_EQ(host.Open("\\\\.\\MorduIO", kmdf::Caller::System(), &second), STATUS_SUCCESS);
  EXPECT_EQ(host.Close(second), STATUS_SUCCESS);
  EXPECT_TRUE(host.Unload().clean());
}

// Every failable call made during load, failed at its first and at its last
// occurrence: the load fails with that call's status and nothing is left.
TEST_P(MorduioLoad, AnyFailureDuringLoadFailsItWithThatStatusAndLeavesNothing) {
  std::vector<std::pair<std::string, unsigned>> points;
  {
    // A trial load without faults records which calls this build makes, so the points to fail
    // follow the driver and need no list kept by hand.
    kmdf::SimMachine machine;
    kmdf::BuildDemoMachine(&machine);
    kmdf::DriverHost host(&machine);
    ASSERT_EQ(host.Load(DriverPath(GetParam())), STATUS_SUCCESS);
    std::set<std::string> seen;
    for (std::string call : host.faults().call_log()) {
      // Each name is taken once, and logged calls with a count of 0 give no point to fail.
      if (seen.insert(call).second && host.faults().CallCount(call) != 0) {
        points.emplace_back(call, 1);
        // A call made five times gives points 1 and 5: the first has little to undo, the last has
        // nearly everything built. A call made once gives a single point.
        if (host.faults().CallCount(call) > 1)
          points.emplace_back(call, host.faults().CallCount(call));
      }
    }
  }
  // Without a lower bound an empty log would let the loop below pass while testing nothing.
  ASSERT_GE(points.size(), 10u);
  for (const auto& point : points) {
    SCOPED_TRACE(point.first + " #" + std::to_string(point.second));
    // A new machine and host for each point, so call counts start from 0 and no earlier failure
    // leaves traces.
    kmdf::SimMachine machine;
    kmdf::BuildDemoMachine(&machine);
    kmdf::DriverHost host(&machine);
    host.faults().FailCall(point.first, point.second, kInjected);
    NTSTATUS expected = kInjected;
    // This call and MmMapIoSpace return a pointer, not a status. The driver sees null and has to
    // choose a status itself, so the injected one cannot come back.
    if (point.first == "WdfControlDeviceInitAllocate") expected = STATUS_INSUFFICIENT_RESOURCES;
    if (point.first == "MmMapIoSpace") expected = MORDUIO_STATUS_MAPPING_FAILED;
    EXPECT_EQ(host.Load(DriverPath(GetParam())), expected);
    EXPECT_FALSE(host.loaded());
    EXPECT_TRUE(host.last_leaks().clean()) << ::testing::PrintToString(host.last_leaks().details);
    EXPECT_TRUE(host.violations().empty()) << ::testing::PrintToString(host.violations());
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, MorduioLoad, ::testing::Values("uefi", "legacy"));

// The second build is loaded after the first is unloaded on the same machine, so a device name or
// link left behind would get in its way.
TEST(MorduioLoadBuilds, EachBuildLoadsFromItsOwnUnitWithItsOwnWayToTheMcfg) {
  kmdf::SimMachine machine;
  kmdf::BuildDemoMachine(&machine);
  Session uefi(&machine);
  ASSERT_EQ(uefi.Load("uefi"), STATUS_SUCCESS);
  EXPECT_EQ(uefi.AccessMethod(), 3);
  EXPECT_TRUE(uefi.Unload().clean());
  Session legacy(&machine);
  ASSERT_EQ(legacy.Load("legacy"), STATUS_SUCCESS);
  EXPECT_EQ(legacy.AccessMethod(), 2);
  EXPECT_TRUE(legacy.Unload().clean());
  // Unloaded for real: neither unit stays mapped in the process.
  for (const char* build : {"uefi", "legacy"}) {
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so null proves
    // it is gone. A unit that stayed mapped would carry its static data into the next load.
    EXPECT_EQ(dlopen(DriverPath(build).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << build;
  }
}

}  // namespace
