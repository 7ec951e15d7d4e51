// Test helpers: a machine, a host with one MorduIO build loaded, and requests
// sent through an open handle.
#ifndef TESTS_DRIVERS_MORDUIO_CLIENT_H
#define TESTS_DRIVERS_MORDUIO_CLIENT_H

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "MorduIOCodes.h"
#include "kmdf/DriverHost.h"
#include "kmdf/SimMachine.h"

namespace morduio_test {

// The build name goes into the file name unchanged: "uefi" gives MorduIO_uefi.so under
// HARVEL_BIN_DIR.
inline std::string DriverPath(const std::string& build) {
  return std::string(HARVEL_BIN_DIR) + "/MorduIO_" + build + ".so";
}

// output keeps the length the caller asked for even when the request fails; information is the
// byte count reported for it.
struct Reply {
  int32_t status;
  uint64_t information;
  std::vector<uint8_t> output;
};

constexpr uint8_t kCallerFill = 0x5A;  // what the caller's buffer holds before a request

inline std::vector<uint8_t> U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline std::vector<uint8_t> U32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
// Little-endian, low half first, so the low byte of v ends up at +0.
inline std::vector<uint8_t> U64(uint64_t v) {
  std::vector<uint8_t> low = U32(uint32_t(v)), high = U32(uint32_t(v >> 32));
  low.insert(low.end(), high.begin(), high.end());
  return low;
}
inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// Little-endian read that needs at + 4 bytes in the vector. The top byte is widened to unsigned
// first, because shifting a set bit 7 into bit 31 would not fit a signed int.
inline uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}
// Port request input: +0 port, +2 value (u32), 6 bytes.
inline std::vector<uint8_t> PortInput(uint16_t port, uint32_t value = 0) {
  return Cat({U16(port), U32(value)});
}
// 7 bytes without padding: bus, device and function at +0 to +2, the dword index at +3. Index 2
// stands for configuration offset 8.
inline std::vector<uint8_t> ConfigInput(uint8_t bus, uint8_t device, uint8_t function,
                                        uint32_t index) {
  return Cat({{bus, device, function}, U32(index)});
}
// 16 bytes: base at +0, offset at +8, length at +12.
inline std::vector<uint8_t> PhysicalInput(uint64_t base, uint32_t offset, uint32_t length) {
  return Cat({U64(base), U32(offset), U32(length)});
}

class Session {
 public:
  explicit Session(kmdf::SimMachine* machine) : host_(machine) {}
  // Every session ends with the framework's rules kept and nothing left behind.
  ~Session() {
    // The handle is closed before the driver goes. After an explicit Unload() it is 0, so it is
    // not closed twice.
    if (handle_ != 0) host_.Close(handle_);
    if (host_.loaded()) {
      kmdf::LeakReport leaks = host_.Unload();
      EXPECT_TRUE(leaks.clean()) << ::testing::PrintToString(leaks.details);
    }
    EXPECT_TRUE(host_.violations().empty()) << ::testing::PrintToString(host_.violations());
  }

  int32_t Load(const std::string& build) { return host_.Load(DriverPath(build)); }
  // Loads and opens; a failure is a test failure.
  void Start(const std::string& build) {
    ASSERT_EQ(Load(build), STATUS_SUCCESS) << host_.load_error();
    // A failing ASSERT leaves only this method, so the calling test still runs on, with handle_
    // not opened.
    ASSERT_EQ(host_.Open("\\\\.\\MorduIO", kmdf::Caller::Administrator(), &handle_),
              STATUS_SUCCESS);
  }
  Reply Send(uint32_t code, const std::vector<uint8_t>& input, size_t output_length) {
    // The fill makes bytes that no one wrote recognisable when the request returns.
    Reply reply{0, 0, std::vector<uint8_t>(output_length, kCallerFill)};
    kmdf::IoResult result = host_.IoControl(handle_, code, input, &reply.output);
    reply.status = result.status;
    reply.information = result.information;
    return reply;
  }
  uint32_t Count() {
    Reply reply = Send(IOCTL_MORDUIO_GET_PCI_COUNT, {}, 4);
    EXPECT_EQ(reply.status, STATUS_SUCCESS);
    return U32At(reply.output, 0);
  }
  std::vector<uint8_t> List() {
    uint32_t count = Count();
    // The list request accepts just the exact size, so the count has to come first: 10 functions
    // need 320 bytes.
    Reply reply = Send(IOCTL_MORDUIO_GET_PCI_LIST, {}, 32 * size_t(count));
    EXPECT_EQ(reply.status, STATUS_SUCCESS);
    return reply.output;
  }
  // "bb:dd.f" of every listed function, in list order.
  std::vector<std::string> ListedFunctions() {
    std::vector<uint8_t> list = List();
    std::vector<std::string> names;
    for (size_t at = 0; at + 32 <= list.size(); at += 32) {
      char name[16];
      // The first three record bytes are the address: 0x00, 0x1F, 0x02 become "00:1f.2".
      snprintf(name, sizeof name, "%02x:%02x.%x", list[at], list[at + 1], list[at + 2]);
      names.push_back(name);
    }
    return names;
  }
  uint8_t AccessMethod() {
    // Byte 4 of the queue context tells how configuration space is reached: 1 through the ports, 2
    // through ECAM found by the root pointer, 3 through ECAM found by the firmware table. 0 is
    // returned when the context is too short to hold it.
    std::vector<uint8_t> context = host_.QueueContextBytes();
    return context.size() > 4 ? context[4] : 0;
  }
  kmdf::LeakReport Unload() {
    if (handle_ != 0) host_.Close(handle_);
    handle_ = 0;
    return host_.Unload();
  }
  kmdf::DriverHost& host() { return host_; }
  int handle() const { return handle_; }

 private:
  kmdf::DriverHost host_;
  int handle_ = 0;
};

}  // namespace morduio_test

#endif  // TESTS_DRIVERS_MORDUIO_CLIENT_H
