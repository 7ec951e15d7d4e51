#pragma once
#include <cstdint>

// The option and state flags of one invocation, as bit numbers.
enum CliOption : unsigned {
  OPTION_HELP = 0,
  OPTION_VERSION = 1,
  OPTION_LIST_MODULES = 2,
  OPTION_LIST_DEVICES = 3,
  OPTION_LIST_RESOURCES = 4,
  OPTION_LIST_DIAGNOSTICS = 5,
  OPTION_PROTOCOL = 6,
  OPTION_DEVICE_IDS = 7,
  OPTION_INFORMATION = 8,
  OPTION_PERFORM = 9,
  OPTION_GROUP = 10,
  OPTION_LIST_TOOLS = 11,
  OPTION_TOOL = 12,
  OPTION_OUTPUT_FILE = 13,
  OPTION_BACKGROUND = 14,
  OPTION_CHILD = 15,
  OPTION_RUN_ALL = 16,
  OPTION_GENERAL = 17,
};

// A set of CliOption flags; all clear at construction.
class CliOptionBits {
 public:
  bool Has(CliOption option) const { return (bits_ & Bit(option)) != 0; }
  void Set(CliOption option) { bits_ |= Bit(option); }
  void Clear(CliOption option) { bits_ &= ~Bit(option); }
  void ClearAll() { bits_ = 0; }
  uint32_t bits() const { return bits_; }
  static uint32_t Bit(CliOption option) { return 1u << option; }

 private:
  uint32_t bits_ = 0;
};
