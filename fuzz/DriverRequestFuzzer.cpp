// The driver's request dispatch on the simulated machine. Each input loads one build on a
// fresh demo machine, opens the control device, sends its requests and unloads the driver:
// the framework's rules must hold (every request completed once, no more bytes than the
// buffer holds), nothing may be left behind, errors write nothing back, and a refused length
// maps no memory.
//
// Input: byte 0 chooses the build, the system version and the caller; byte 1, when not 0,
// fails that framework or kernel call (the n-th failable one); then requests of
//   selector, input length, output length (two bytes, little-endian), input bytes
// where selector 0-12 is one of the thirteen codes, 13 a code past the last, 14 one that is
// not buffered and 15 a code in the next four bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "MorduIOCodes.h"
#include "kmdf/DemoMachine.h"
#include "kmdf/DriverHost.h"

namespace {

constexpr size_t kMaxRequests = 64;
constexpr size_t kMaxInput = 40;
constexpr size_t kMaxOutput = 1024;
constexpr uint8_t kCallerFill = 0x5A;

const char* const kBuilds[] = {"uefi", "legacy"};

std::string DriverPath(int build) {
  return std::string(HARVEL_BIN_DIR) + "/MorduIO_" + kBuilds[build] + ".so";
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

[[noreturn]] void Fail(const char* what, const std::string& detail = std::string()) {
  fprintf(stderr, "driver: %s %s\n", what, detail.c_str());
  abort();
}

void CheckClean(const kmdf::LeakReport& leaks, const kmdf::DriverHost& host) {
  if (!leaks.clean()) Fail("left behind:", leaks.details.empty() ? "" : leaks.details.front());
  if (!host.violations().empty()) Fail("broke a framework rule:", host.violations().front());
}

uint32_t Code(uint8_t selector, Reader& reader) {
  switch (selector) {
    case 13:
      return MORDUIO_CODE(0xD0D);
    case 14:
      return CTL_CODE(MORDUIO_DEVICE_TYPE, 0xD00, METHOD_NEITHER, FILE_ANY_ACCESS);
    case 15: {
      uint32_t code = 0;
      for (int i = 0; i < 4; ++i) code |= static_cast<uint32_t>(reader.Byte()) << (8 * i);
      return code;
    }
    default:
      return MORDUIO_CODE(0xD00 + selector);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libFuzzer keeps the coverage counters of every library it has seen, so the builds stay
  // mapped: one reference of this process each. Entry and unload still run for every input.
  for (int build = 0; build < 2; ++build) {
    if (dlopen(DriverPath(build).c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) Fail(dlerror());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  const uint8_t setup = reader.Byte();
  const uint8_t fail_call = reader.Byte();

  kmdf::SimMachine machine;
  kmdf::BuildDemoMachine(&machine);
  const uint32_t os_major[] = {10, 6, 5, 5};
  machine.SetOsVersion(os_major[(setup >> 1) & 3], 1, 2600);
  kmdf::DriverHost host(&machine);
  if (fail_call != 0) host.faults().FailNthCall(fail_call, STATUS_INSUFFICIENT_RESOURCES);

  if (host.Load(DriverPath(setup & 1)) != STATUS_SUCCESS) {
    if (host.loaded()) Fail("loaded after a failed entry");
    CheckClean(host.last_leaks(), host);
    return 0;
  }
  int handle = 0;
  const kmdf::Caller caller = (setup & 8) ? kmdf::Caller::System() : kmdf::Caller::Administrator();
  if (host.Open("\\\\.\\MorduIO", caller, &handle) == STATUS_SUCCESS) {
    size_t waits = 0;
    for (size_t n = 0; n < kMaxRequests && !reader.empty(); ++n) {
      const uint8_t selector = reader.Byte() & 0x0F;
      const size_t input_length = reader.Byte() % (kMaxInput + 1);
      size_t output_length = reader.Byte();
      output_length = (output_length | static_cast<size_t>(reader.Byte()) << 8) % (kMaxOutput + 1);
      const uint32_t code = Code(selector, reader);
      std::vector<uint8_t> input(input_length);
      for (uint8_t& byte : input) byte = reader.Byte();
      if (code == IOCTL_MORDUIO_TEST_PORT_BYTE || code == IOCTL_MORDUIO_TEST_PORT_PAIR) ++waits;

      std::vector<uint8_t> output(output_length, kCallerFill);
      const unsigned maps = host.faults().CallCount("MmMapIoSpace");
      const kmdf::IoResult result = host.IoControl(handle, code, input, &output);
      if (!host.violations().empty()) Fail("broke a framework rule:", host.violations().front());
      if (result.status < 0) {
        if (result.information != 0) Fail("an error with a byte count");
        if (output != std::vector<uint8_t>(output_length, kCallerFill)) {
          Fail("an error wrote into the caller's buffer");
        }
      }
      if (result.status == STATUS_INVALID_PARAMETER &&
          host.faults().CallCount("MmMapIoSpace") != maps) {
        Fail("a refused request mapped memory");
      }
      // The record of waits grows by the port tests' waits and nothing else.
      if (machine.delays().size() > waits) Fail("more waits than port tests");
    }
    if (setup & 16) host.Shutdown();
    host.Close(handle);
  }
  CheckClean(host.Unload(), host);
  return 0;
}
