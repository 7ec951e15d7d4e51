// A simulated machine behind the stand-in kernel: I/O ports (with PCI
// configuration mechanism 1 at 0xCF8/0xCFC), PCI functions with their
// configuration space, physical memory (the BIOS area always present, other
// unbacked addresses reading 0xFF), ECAM windows, the firmware's copy of the
// MCFG table, the OS version and a clock in 100 ns units.
#ifndef KMDF_SIM_MACHINE_H
#define KMDF_SIM_MACHINE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kmdf {

constexpr uint16_t kPciConfigAddressPort = 0xCF8;
constexpr uint16_t kPciConfigDataPort = 0xCFC;
constexpr size_t kPciConfigSpaceSize = 4096;
constexpr uint64_t kBiosAreaStart = 0xE0000;
constexpr uint64_t kBiosAreaEnd = 0x100000;  // exclusive

struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t width;  // bytes: 1, 2 or 4
  uint32_t value;
  bool operator==(const PortAccess& other) const {
    return write == other.write && port == other.port && width == other.width &&
           value == other.value;
  }
};

struct DelayRecord {
  int mode;
  bool alertable;
  int64_t interval;
};

struct PciFunctionId {
  uint16_t segment;
  uint8_t bus;
  uint8_t device;
  uint8_t function;
};

class SimMachine {
 public:
  SimMachine();

  // OS version reported by the version query.
  void SetOsVersion(uint32_t major, uint32_t minor, uint32_t build);
  uint32_t os_major() const { return os_major_; }
  uint32_t os_minor() const { return os_minor_; }
  uint32_t os_build() const { return os_build_; }

  // PCI functions. The configuration space is 4096 bytes; shorter images are
  // padded with zero bytes. Returns the function's configuration space.
  std::vector<uint8_t>& AddPciFunction(const PciFunctionId& id, const std::vector<uint8_t>& config);
  // A function with a type-0/1/2 header filled from the given fields.
  std::vector<uint8_t>& AddPciFunction(const PciFunctionId& id, uint16_t vendor_id,
                                       uint16_t device_id, uint8_t base_class, uint8_t subclass,
                                       uint8_t prog_if, uint8_t header_type, uint8_t revision = 0);
  std::vector<uint8_t>* FindPciFunction(const PciFunctionId& id);
  std::vector<PciFunctionId> PciFunctions() const;  // ascending segment, bus, device, function

  // I/O ports. Ordinary ports keep the last byte written; fixed ports ignore
  // writes and always read their value.
  uint32_t InPort(uint16_t port, int width);
  void OutPort(uint16_t port, int width, uint32_t value);
  void SetFixedPort(uint16_t port, uint8_t value);
  uint8_t PortByte(uint16_t port) const;
  void EnablePortLog(bool enabled) { port_log_enabled_ = enabled; }
  const std::vector<PortAccess>& port_log() const { return port_log_; }
  void ClearPortLog() { port_log_.clear(); }

  // Physical memory.
  void WritePhysical(uint64_t address, const void* data, size_t length);
  void ReadPhysical(uint64_t address, void* out, size_t length) const;
  void AddEcamWindow(uint64_t base, uint16_t segment, uint8_t start_bus, uint8_t end_bus);

  // The firmware's copy of the MCFG table, answered by the firmware-table query.
  void SetFirmwareMcfg(const std::vector<uint8_t>& table);
  void ClearFirmwareMcfg() { firmware_mcfg_.reset(); }
  const std::vector<uint8_t>* firmware_mcfg() const { return firmware_mcfg_.get(); }

  // Clock and the waits that advanced it.
  uint64_t clock() const { return clock_; }
  void Delay(int mode, bool alertable, int64_t interval);
  const std::vector<DelayRecord>& delays() const { return delays_; }

 private:
  struct EcamWindow {
    uint64_t base;
    uint16_t segment;
    uint8_t start_bus;
    uint8_t end_bus;
  };
  static uint64_t Key(const PciFunctionId& id);
  uint8_t ReadPhysicalByte(uint64_t address) const;
  bool ConfigByteForPort(uint16_t port, uint8_t** byte);

  uint32_t os_major_ = 10;
  uint32_t os_minor_ = 0;
  uint32_t os_build_ = 19045;
  std::map<uint64_t, std::vector<uint8_t>> functions_;
  std::vector<uint8_t> ports_;
  std::map<uint16_t, uint8_t> fixed_ports_;
  uint32_t config_address_ = 0;
  bool port_log_enabled_ = false;
  std::vector<PortAccess> port_log_;
  std::map<uint64_t, std::vector<uint8_t>> pages_;  // 4 KiB pages by page number
  std::vector<EcamWindow> ecam_windows_;
  mutable size_t last_window_ = 0;
  std::unique_ptr<std::vector<uint8_t>> firmware_mcfg_;
  uint64_t clock_ = 0;
  std::vector<DelayRecord> delays_;
};

}  // namespace kmdf

#endif  // KMDF_SIM_MACHINE_H
