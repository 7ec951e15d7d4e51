/*
 * Simulates the hardware a driver can touch: I/O ports, physical memory, PCI configuration space
 * and a clock. Configuration bytes are stored once per function under a packed key, and two routes
 * lead to them: the port pair handled by InPort and OutPort, and the memory windows decoded by
 * ReadPhysicalByte. A configuration write through the ports therefore shows up in a window at
 * once. WritePhysical fills sparse pages only, and reads try the windows before those pages.
 */
#include "kmdf/SimMachine.h"

#include <algorithm>
#include <cstring>

namespace kmdf {

namespace {
constexpr uint64_t kPageSize = 4096;
}

SimMachine::SimMachine() : ports_(65536, 0) {
  // The BIOS area is memory on every machine; it reads as zeros until something is placed there.
  for (uint64_t page = kBiosAreaStart / kPageSize; page < kBiosAreaEnd / kPageSize; ++page) {
    pages_[page].assign(kPageSize, 0);
  }
}

void SimMachine::SetOsVersion(uint32_t major, uint32_t minor, uint32_t build) {
  os_major_ = major;
  os_minor_ = minor;
  os_build_ = build;
}

// Packs the id as segment, bus, 5-bit device and 3-bit function: bus 2, device 31, function 3 in
// segment 0 becomes 0x2FB. PciFunctions reverses this layout, so the two must change together.
uint64_t SimMachine::Key(const PciFunctionId& id) {
  return (static_cast<uint64_t>(id.segment) << 16) | (static_cast<uint64_t>(id.bus) << 8) |
         (static_cast<uint64_t>(id.device & 0x1F) << 3) | (id.function & 0x07);
}

std::vector<uint8_t>& SimMachine::AddPciFunction(const PciFunctionId& id,
                                                 const std::vector<uint8_t>& config) {
  std::vector<uint8_t>& space = functions_[Key(id)];
  // Replaces an earlier function with the same id. The space always gets its full size: short
  // input is padded with zeros and longer input is cut.
  space.assign(kPciConfigSpaceSize, 0);
  memcpy(space.data(), config.data(), std::min(config.size(), kPciConfigSpaceSize));
  return space;
}

std::vector<uint8_t>& SimMachine::AddPciFunction(const PciFunctionId& id, uint16_t vendor_id,
                                                 uint16_t device_id, uint8_t base_class,
                                                 uint8_t subclass, uint8_t prog_if,
                                                 uint8_t header_type, uint8_t revision) {
  std::vector<uint8_t> config(kPciConfigSpaceSize, 0);
  // Ids are stored low byte first, so 0x8086 becomes 0x86, 0x80.
  config[0] = vendor_id & 0xFF;
  config[1] = vendor_id >> 8;
  config[2] = device_id & 0xFF;
  config[3] = device_id >> 8;
  config[8] = revision;
  config[9] = prog_if;
  config[10] = subclass;
  config[11] = base_class;
  config[14] = header_type;
  return AddPciFunction(id, config);
}

std::vector<uint8_t>* SimMachine::FindPciFunction(const PciFunctionId& id) {
  auto found = functions_.find(Key(id));
  return found == functions_.end() ? nullptr : &found->second;
}

std::vector<PciFunctionId> SimMachine::PciFunctions() const {
  std::vector<PciFunctionId> out;
  for (const auto& entry : functions_) {
    uint64_t key = entry.first;
    out.push_back(PciFunctionId{static_cast<uint16_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                                static_cast<uint8_t>((key >> 3) & 0x1F),
                                static_cast<uint8_t>(key & 7)});
  }
  return out;
}

// Mechanism 1: a dword written to 0xCF8 with bit 31 set selects bus, device,
// function and register (bits 27-24 carry offset bits 11-8); 0xCFC-0xCFF then
// reach the selected dword's bytes. Absent functions read 0xFF.
bool SimMachine::ConfigByteForPort(uint16_t port, uint8_t** byte) {
  *byte = nullptr;
  // False means the port is an ordinary one at this moment, which includes the data ports while
  // bit 31 is clear. True with a null byte means the access is a configuration access that finds
  // nothing.
  if (port < kPciConfigDataPort || port > kPciConfigDataPort + 3 ||
      (config_address_ & 0x80000000u) == 0) {
    return false;
  }
  // Address 0x8000FB40 selects bus 0, device 31, function 3, offset 0x40; port 0xCFE then adds 2
  // and reaches 0x42. The segment is fixed at 0, so functions in other segments can be reached
  // only through memory windows.
  uint32_t a = config_address_;
  PciFunctionId id{0, static_cast<uint8_t>(a >> 16), static_cast<uint8_t>((a >> 11) & 0x1F),
                   static_cast<uint8_t>((a >> 8) & 7)};
  size_t offset = ((a >> 16) & 0xF00) | (a & 0xFC);
  offset += port - kPciConfigDataPort;
  std::vector<uint8_t>* space = FindPciFunction(id);
  if (space != nullptr && offset < space->size()) *byte = &(*space)[offset];
  return true;
}

uint32_t SimMachine::InPort(uint16_t port, int width) {
  uint32_t value = 0;
  // Only a 4-byte access reaches the address register; narrower ones at the same port use the
  // plain port bytes.
  if (port == kPciConfigAddressPort && width == 4) {
    value = config_address_;
  } else {
    for (int k = 0; k < width; ++k) {
      // The cast wraps past the last port, so a 2-byte read at 0xFFFF takes its high byte from
      // port 0.
      uint16_t p = static_cast<uint16_t>(port + k);
      uint8_t byte;
      uint8_t* config = nullptr;
      if (ConfigByteForPort(p, &config)) {
        byte = config != nullptr ? *config : 0xFF;
      } else {
        auto fixed = fixed_ports_.find(p);
        byte = fixed != fixed_ports_.end() ? fixed->second : ports_[p];
      }
      value |= static_cast<uint32_t>(byte) << (8 * k);
    }
  }
  if (port_log_enabled_)
    port_log_.push_back(PortAccess{false, port, static_cast<uint8_t>(width), value});
  return value;
}

void SimMachine::OutPort(uint16_t port, int width, uint32_t value) {
  // Logged before the write takes effect, so writes that are then dropped still appear.
  if (port_log_enabled_)
    port_log_.push_back(PortAccess{true, port, static_cast<uint8_t>(width), value});
  if (port == kPciConfigAddressPort && width == 4) {
    config_address_ = value;
    return;
  }
  for (int k = 0; k < width; ++k) {
    uint16_t p = static_cast<uint16_t>(port + k);
    uint8_t byte = static_cast<uint8_t>(value >> (8 * k));
    uint8_t* config = nullptr;
    if (ConfigByteForPort(p, &config)) {
      // Writes to an absent function vanish, and so do writes to fixed ports below.
      if (config != nullptr) *config = byte;
    } else if (fixed_ports_.count(p) == 0) {
      ports_[p] = byte;
    }
  }
}

void SimMachine::SetFixedPort(uint16_t port, uint8_t value) { fixed_ports_[port] = value; }

// Looks at a port without logging and without the configuration mechanism, so a data port gives
// its plain stored byte here.
uint8_t SimMachine::PortByte(uint16_t port) const {
  auto fixed = fixed_ports_.find(port);
  return fixed != fixed_ports_.end() ? fixed->second : ports_[port];
}

void SimMachine::WritePhysical(uint64_t address, const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) {
    uint64_t at = address + i;
    std::vector<uint8_t>& page = pages_[at / kPageSize];
    // An empty vector marks a page just created by the lookup. Zero filling means untouched bytes
    // of a written page read as 0, while a page never created reads as 0xFF.
    if (page.empty()) page.assign(kPageSize, 0);
    page[at % kPageSize] = bytes[i];
  }
}

uint8_t SimMachine::ReadPhysicalByte(uint64_t address) const {
  // Probes walk one window at a time: try the last window hit first.
  const EcamWindow* hit = nullptr;
  auto inside = [address](const EcamWindow& window) {
    // The base is where bus 0 would lie, even if the window starts later, and each bus takes 1
    // MiB. Base 0xE0000000 with buses 0x10 to 0x1F covers 0xE1000000 up to, but not including,
    // 0xE2000000.
    uint64_t first = window.base + (static_cast<uint64_t>(window.start_bus) << 20);
    uint64_t end = window.base + ((static_cast<uint64_t>(window.end_bus) + 1) << 20);
    return address >= first && address < end;
  };
  if (last_window_ < ecam_windows_.size() && inside(ecam_windows_[last_window_])) {
    hit = &ecam_windows_[last_window_];
  } else {
    for (size_t i = 0; i < ecam_windows_.size(); ++i) {
      if (inside(ecam_windows_[i])) {
        hit = &ecam_windows_[i];
        last_window_ = i;
        break;
      }
    }
  }
  if (hit != nullptr) {
    // Offset 0x1FB040 from the base splits into bus 1, device 31, function 3, register 0x040.
    uint64_t relative = address - hit->base;
    PciFunctionId id{hit->segment, static_cast<uint8_t>(relative >> 20),
                     static_cast<uint8_t>((relative >> 15) & 0x1F),
                     static_cast<uint8_t>((relative >> 12) & 7)};
    auto found = functions_.find(Key(id));
    return found == functions_.end() ? 0xFF : found->second[relative & 0xFFF];
  }
  auto page = pages_.find(address / kPageSize);
  return page == pages_.end() ? 0xFF : page->second[address % kPageSize];
}

void SimMachine::ReadPhysical(uint64_t address, void* out, size_t length) const {
  uint8_t* bytes = static_cast<uint8_t*>(out);
  // Resolving each byte separately lets one read cross pages, functions or window edges.
  for (size_t i = 0; i < length; ++i) bytes[i] = ReadPhysicalByte(address + i);
}

void SimMachine::AddEcamWindow(uint64_t base, uint16_t segment, uint8_t start_bus,
                               uint8_t end_bus) {
  ecam_windows_.push_back(EcamWindow{base, segment, start_bus, end_bus});
}

void SimMachine::SetFirmwareMcfg(const std::vector<uint8_t>& table) {
  firmware_mcfg_.reset(new std::vector<uint8_t>(table));
}

void SimMachine::Delay(int mode, bool alertable, int64_t interval) {
  delays_.push_back(DelayRecord{mode, alertable, interval});
  if (interval < 0) {
    // An interval of -50 adds 50. A positive one moves the clock only forward: at clock 100, 130
    // sets it to 130 and 80 changes nothing.
    clock_ += static_cast<uint64_t>(-interval);  // relative
  } else if (static_cast<uint64_t>(interval) > clock_) {
    clock_ = static_cast<uint64_t>(interval);  // absolute
  }
}

}  // namespace kmdf
