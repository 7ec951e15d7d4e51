#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/KavriGuiExport.h"

// One module's block of a custom template: the module name and its test names in order.
// An entry never changes once made, so its copies share one list of tests: the screens copy
// the blocks of a large template into several lists, and a copy costs no more than the name.
class KAVRI_GUI_EXPORT TemplateEntry {
 public:
  TemplateEntry() = default;
  TemplateEntry(std::string name, std::vector<std::string> tests)
      : name_(std::move(name)),
        tests_(tests.empty() ? nullptr
                             : std::make_shared<const std::vector<std::string>>(std::move(tests))) {
  }

  std::string name() const { return name_; }
  std::vector<std::string> tests() const { return tests_ref(); }
  // The same without a copy, for searches through long lists.
  const std::string& name_ref() const { return name_; }
  const std::vector<std::string>& tests_ref() const { return tests_ ? *tests_ : NoTests(); }

  bool operator==(const TemplateEntry& other) const {
    return name_ == other.name_ && tests_ref() == other.tests_ref();
  }

 private:
  static const std::vector<std::string>& NoTests() {
    static const std::vector<std::string> none;
    return none;
  }

  std::string name_;
  std::shared_ptr<const std::vector<std::string>> tests_;
};

// Byte-wise order of the module names, for lists shown sorted by name.
inline bool TemplateEntryNameLess(const TemplateEntry& a, const TemplateEntry& b) {
  return a.name_ref() < b.name_ref();
}
