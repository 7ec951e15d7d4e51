// morduio_harness: loads one MorduIO build on a simulated machine (or one
// loaded from a capture of a real machine), opens its control device and
// sends requests.
//
//   morduio_harness [--build uefi|legacy] [--driver FILE] [--machine demo|FOLDER]
//                   [--os MAJOR[.MINOR]] COMMAND
//   COMMAND: list                       the PCI functions, one line each as "lspci -n" shows them
//            count                      the number of PCI functions
//            config BB:DD.F INDEX       one configuration dword of a listed function
//            ioctl CODE [HEX-INPUT [OUTPUT-LENGTH]]   one raw request
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "MorduIOCodes.h"
#include "kmdf/DemoMachine.h"
#include "kmdf/DriverHost.h"
#include "kmdf/MachineCapture.h"

namespace {

// Returns the exit code for a bad command line, so callers can return its result directly. The
// others are 2 for a failed machine load, driver load or device open, 3 for a failed request and 4
// for leaks or broken framework rules.
int Usage() {
  fprintf(stderr,
          "usage: morduio_harness [--build uefi|legacy] [--driver FILE] [--machine demo|FOLDER]\n"
          "                       [--os MAJOR[.MINOR]] list | count | config BB:DD.F INDEX |\n"
          "                       ioctl CODE [HEX-INPUT [OUTPUT-LENGTH]]\n");
  return 1;
}

std::string ProgramFolder() {
  char path[4096];
  // readlink does not terminate the string; the size passed leaves one byte for the zero added
  // below.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  std::string text(path);
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

// Reads two digits per byte, so "4d43" gives 4D 43 and an odd length is refused. An empty text is
// valid and gives no bytes. After a failure the vector may already hold the pairs before the bad
// one.
bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    std::string pair = text.substr(i, 2);
    unsigned long value = strtoul(pair.c_str(), &end, 16);
    if (end == nullptr || *end != '\0') return false;
    bytes->push_back(static_cast<uint8_t>(value));
  }
  return true;
}

// Base 0 lets the prefix choose the notation: "16" and "0x10" are both sixteen, while "010" is
// octal eight. Text without digits or with trailing characters is refused.
bool ParseNumber(const char* text, unsigned long long* value) {
  char* end = nullptr;
  *value = strtoull(text, &end, 0);
  return end != text && *end == '\0';
}

// The caller must provide four bytes from `at`. The top byte is cast first so that its shift does
// not run into the sign bit of an int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// A thin wrapper that turns requests into typed calls. It borrows the host and the handle; main
// closes the handle and must keep the host alive meanwhile.
class Client {
 public:
  explicit Client(kmdf::DriverHost* host, int handle) : host_(host), handle_(handle) {}
  // The size of `output` on entry is the output length of the request, so callers size it
  // beforehand.
  kmdf::IoResult Send(uint32_t code, const std::vector<uint8_t>& input,
                      std::vector<uint8_t>* output) {
    return host_->IoControl(handle_, code, input, output);
  }
  // Leaves `count` unchanged when the request fails.
  bool Count(uint32_t* count) {
    std::vector<uint8_t> out(MORDUIO_COUNT_OUTPUT_SIZE, 0);
    if (Send(IOCTL_MORDUIO_GET_PCI_COUNT, {}, &out).status != STATUS_SUCCESS) return false;
    *count = U32At(out, 0);
    return true;
  }
  bool ConfigDword(uint8_t bus, uint8_t device, uint8_t function, uint32_t index, int32_t* status,
                   uint32_t* value) {
    // The request is 7 packed bytes: bus, device, function, then the index with its low byte
    // first. Index 0x102 is sent as 02 01 00 00.
    std::vector<uint8_t> in{bus,
                            device,
                            function,
                            static_cast<uint8_t>(index),
                            static_cast<uint8_t>(index >> 8),
                            static_cast<uint8_t>(index >> 16),
                            static_cast<uint8_t>(index >> 24)};
    std::vector<uint8_t> out(MORDUIO_PCI_CONFIG_OUTPUT_SIZE, 0);
    // Status and value are both stored even when the request fails, so the config command can
    // print them either way. The value is taken from offset 4 of the output.
    kmdf::IoResult result = Send(IOCTL_MORDUIO_READ_PCI_CONFIG, in, &out);
    *status = result.status;
    *value = U32At(out, 4);
    return result.status == STATUS_SUCCESS;
  }

 private:
  kmdf::DriverHost* host_;
  int handle_;
};

int List(Client* client) {
  uint32_t count = 0;
  if (!client->Count(&count)) {
    fprintf(stderr, "the PCI count request failed\n");
    return 3;
  }
  // The buffer is sized by the count just obtained, one fixed-size record per function.
  std::vector<uint8_t> list(static_cast<size_t>(count) * MORDUIO_PCI_LIST_RECORD_SIZE, 0);
  // With no functions there is nothing to ask for, and the loop below prints nothing.
  if (count != 0) {
    kmdf::IoResult result = client->Send(IOCTL_MORDUIO_GET_PCI_LIST, {}, &list);
    if (result.status != STATUS_SUCCESS) {
      fprintf(stderr, "the PCI list request failed: status 0x%08X\n",
              static_cast<unsigned>(result.status));
      return 3;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = list.data() + static_cast<size_t>(i) * MORDUIO_PCI_LIST_RECORD_SIZE;
    int32_t status = 0;
    uint32_t dword2 = 0;
    // The revision takes a request of its own for each function: it is the lowest byte of
    // configuration dword 2.
    client->ConfigDword(r[0], r[1], r[2], 2, &status, &dword2);
    // Two-byte IDs are stored low byte first, so 34 12 prints as 1234. Class and subclass are
    // separate bytes and print in order.
    printf("%02x:%02x.%x %02x%02x: %04x:%04x", r[0], r[1], r[2], r[15], r[16], r[11] | (r[12] << 8),
           r[13] | (r[14] << 8));
    // A revision of 0 is left out, as lspci does.
    if ((dword2 & 0xFF) != 0) printf(" (rev %02x)", dword2 & 0xFF);
    printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string build = "uefi";
  std::string driver;
  std::string machine_name = "demo";
  unsigned long long os_major = 10, os_minor = 0;
  int at = 1;
  // Options come before the command and each takes a value, so the index moves twice per round.
  // The first argument without "--" ends the loop.
  for (; at < argc && strncmp(argv[at], "--", 2) == 0; ++at) {
    std::string option = argv[at];
    if (at + 1 >= argc) return Usage();
    const char* value = argv[++at];
    if (option == "--build") {
      build = value;
      if (build != "uefi" && build != "legacy") return Usage();
    } else if (option == "--driver") {
      driver = value;
    } else if (option == "--machine") {
      machine_name = value;
    } else if (option == "--os") {
      // One converted number is enough: "10" keeps the minor version at its default 0, while "6.1"
      // sets both.
      if (sscanf(value, "%llu.%llu", &os_major, &os_minor) < 1) return Usage();
    } else {
      return Usage();
    }
  }
  if (at >= argc) return Usage();
  std::string command = argv[at++];
  // The build name serves only to form this default path; an explicit driver file takes precedence
  // over it.
  if (driver.empty()) driver = ProgramFolder() + "/MorduIO_" + build + ".so";

  kmdf::SimMachine machine;
  if (machine_name == "demo") {
    kmdf::BuildDemoMachine(&machine);
  } else {
    std::string error;
    if (!kmdf::LoadMachineCapture(machine_name, &machine, &error)) {
      fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  // Applied after the machine is set up, so the version comes from the option or the default 10.0
  // for demo and captured machines alike.
  machine.SetOsVersion(static_cast<uint32_t>(os_major), static_cast<uint32_t>(os_minor), 0);

  kmdf::DriverHost host(&machine);
  int32_t status = host.Load(driver);
  if (status != STATUS_SUCCESS) {
    fprintf(stderr, "the driver did not load: status 0x%08X %s\n", static_cast<unsigned>(status),
            host.load_error().c_str());
    // Broken framework rules are printed here too, since a failed load returns before the report
    // at the end.
    for (const std::string& line : host.violations())
      fprintf(stderr, "framework rule broken: %s\n", line.c_str());
    return 2;
  }
  int handle = 0;
  status = host.Open("\\\\.\\MorduIO", kmdf::Caller::Administrator(), &handle);
  if (status != STATUS_SUCCESS) {
    fprintf(stderr, "the device did not open: status 0x%08X\n", static_cast<unsigned>(status));
    return 2;
  }
  Client client(&host, handle);
  int result = 0;
  // Comparing `at` with argc refuses surplus arguments, which then end in the usage text.
  if (command == "list" && at == argc) {
    result = List(&client);
  } else if (command == "count" && at == argc) {
    uint32_t count = 0;
    // The comma expression prints the count and then yields 0 as the exit code.
    result = client.Count(&count) ? (printf("%u\n", count), 0) : 3;
  } else if (command == "config" && at + 2 == argc) {
    unsigned bus, device, function;
    unsigned long long index;
    // Bus, device and function are read as hexadecimal, in the form the list command prints,
    // whereas the index follows the prefix rules of ParseNumber.
    if (sscanf(argv[at], "%x:%x.%x", &bus, &device, &function) != 3 ||
        !ParseNumber(argv[at + 1], &index)) {
      result = Usage();
    } else {
      int32_t read_status = 0;
      uint32_t value = 0;
      client.ConfigDword(static_cast<uint8_t>(bus), static_cast<uint8_t>(device),
                         static_cast<uint8_t>(function), static_cast<uint32_t>(index), &read_status,
                         &value);
      printf("status 0x%08X value 0x%08X\n", static_cast<unsigned>(read_status), value);
      result = read_status == STATUS_SUCCESS ? 0 : 3;
    }
  } else if (command == "ioctl" && at < argc && at + 3 >= argc) {
    unsigned long long code = 0, output_length = 0;
    std::vector<uint8_t> input;
    // Input and output length are optional and are parsed only when given; left out, they mean no
    // input and no output. An output of up to 1 MiB is accepted.
    if (!ParseNumber(argv[at], &code) || (at + 1 < argc && !ParseHex(argv[at + 1], &input)) ||
        (at + 2 < argc && !ParseNumber(argv[at + 2], &output_length)) ||
        output_length > (1u << 20)) {
      result = Usage();
    } else {
      std::vector<uint8_t> output(output_length, 0);
      kmdf::IoResult io = client.Send(static_cast<uint32_t>(code), input, &output);
      printf("status 0x%08X bytes %llu", static_cast<unsigned>(io.status),
             static_cast<unsigned long long>(io.information));
      if (!output.empty()) printf(" output ");
      // Prints the whole output buffer, not just the number of bytes reported, so bytes that
      // stayed zero appear as well.
      for (size_t i = 0; i < output.size(); ++i) printf("%02x", output[i]);
      printf("\n");
      // NT_SUCCESS also accepts success codes other than STATUS_SUCCESS, unlike the exact
      // comparisons used by the other commands.
      result = NT_SUCCESS(io.status) ? 0 : 3;
    }
  } else {
    result = Usage();
  }
  // Every command that gets this far, even one ending in the usage text, closes the handle before
  // the unload, so that the leak report describes a finished session.
  host.Close(handle);
  kmdf::LeakReport leaks = host.Unload();
  for (const std::string& line : leaks.details) fprintf(stderr, "leak: %s\n", line.c_str());
  for (const std::string& line : host.violations())
    fprintf(stderr, "framework rule broken: %s\n", line.c_str());
  // Leaks and broken rules turn a success into 4 but do not hide the exit code of an earlier
  // failure.
  if (result == 0 && (!leaks.clean() || !host.violations().empty())) result = 4;
  return result;
}
