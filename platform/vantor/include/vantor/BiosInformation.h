#pragma once
#include <string>

// The machine's firmware and processor description. The record belongs to the library.
class BiosInformation {
 public:
  const std::string& system_serial_number() const { return system_serial_number_; }
  const std::string& system_manufacturer() const { return system_manufacturer_; }
  const std::string& model() const { return model_; }
  const std::string& system_vendor() const { return system_vendor_; }
  const std::string& bios_version() const { return bios_version_; }
  const std::string& processor_manufacturer() const { return processor_manufacturer_; }
  const std::string& processor_label() const { return processor_label_; }

  std::string system_serial_number_;
  std::string system_manufacturer_;
  std::string model_;
  std::string system_vendor_;
  std::string board_name_;
  std::string bios_vendor_;
  std::string bios_version_;
  std::string bios_date_;
  std::string processor_manufacturer_;
  std::string processor_label_;
};

// Null when the system root has no firmware description.
BiosInformation* get_bios();
