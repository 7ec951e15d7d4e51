/*
 * Decides whether a test fits a device and checks one configuration value against the test's rule.
 * Both return early when there is nothing to judge, and only a broken rule writes to the result.
 */
#include "ServiceTest.h"

#include <algorithm>

#include "ServiceModule.h"

namespace mordu_service {

bool ServiceTest::AppliesTo(SystemComponentView* device) {
  if (module_ == nullptr || !module_->OwnsDevice(device)) return false;
  if (applies_to_.empty()) return true;
  // The cast relies on the ownership check above, since the module's devices are ServiceDevice
  // objects.
  ServiceDevice* own = static_cast<ServiceDevice*>(device);
  for (const std::string& entry : applies_to_) {
    if (entry == "*" || entry == own->id()) return true;
    const auto& classes = own->classes();
    if (std::find(classes.begin(), classes.end(), entry) != classes.end()) return true;
  }
  return false;
}

void ServiceTest::CheckConfiguration(IniSections sections, IniParseResult* result) {
  if (result == nullptr || !rule_.present) return;
  auto section = sections.find(rule_.section);
  // A missing section passes, even when the key is required.
  if (section == sections.end()) return;
  auto value = section->second.find(rule_.key);
  bool ok = true;
  if (value == section->second.end()) {
    ok = !rule_.required;
  } else if (rule_.digits) {
    const std::string& text = value->second;
    // Eighteen digits at most stay below the 64-bit limit, so std::stoll cannot throw; nineteen
    // could overflow.
    ok = !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ok) {
      const int64_t number = std::stoll(text);
      ok = number >= rule_.min && number <= rule_.max;
    }
  }
  if (!ok) {
    result->code_ = rule_.code;
    result->section_ = rule_.section;
    result->key_ = rule_.key;
  }
}

}  // namespace mordu_service
