#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/KavriGuiExport.h"

// One module's block of a custom template: the module name and its test names in order.
class KAVRI_GUI_EXPORT TemplateEntry {
 public:
  TemplateEntry() = default;
  TemplateEntry(std::string name, std::vector<std::string> tests)
      : name_(std::move(name)), tests_(std::move(tests)) {}

  std::string name() const { return name_; }
  std::vector<std::string> tests() const { return tests_; }
  // The same without a copy, for searches through long lists.
  const std::string& name_ref() const { return name_; }
  const std::vector<std::string>& tests_ref() const { return tests_; }

  bool operator==(const TemplateEntry& other) const {
    return name_ == other.name_ && tests_ == other.tests_;
  }

 private:
  std::string name_;
  std::vector<std::string> tests_;
};

// Byte-wise order of the module names, for lists shown sorted by name.
inline bool TemplateEntryNameLess(const TemplateEntry& a, const TemplateEntry& b) {
  return a.name() < b.name();
}
