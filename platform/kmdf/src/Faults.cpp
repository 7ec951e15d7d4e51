/*
 * Decides which framework calls are made to fail and keeps a log of the calls. Rules are added
 * beforehand; ShouldFail then counts each call, by name and in total, and tests the rules in the
 * order they were added. The counts run from the last Reset and not from the moment a rule is
 * added.
 */
#include "kmdf/Faults.h"

namespace kmdf {

// Occurrences start at 1: with 2, the first call of that name passes, the second fails and the
// third passes again.
void Faults::FailCall(const std::string& name, unsigned occurrence, int32_t status) {
  rules_.push_back(Rule{name, occurrence, false, status});
}

void Faults::FailCallsFrom(const std::string& name, unsigned occurrence, int32_t status) {
  rules_.push_back(Rule{name, occurrence, true, status});
}

void Faults::FailNthCall(unsigned n, int32_t status) {
  // The empty name marks a rule that is tested against the total over all names.
  rules_.push_back(Rule{std::string(), n, false, status});
}

void Faults::Reset() {
  rules_.clear();
  counts_.clear();
  failable_calls_ = 0;
  call_log_.clear();
}

// Leaves rules and counts alone, so pending failures still strike at the same call.
void Faults::ClearLog() { call_log_.clear(); }

// Counts calls that went through ShouldFail, failed ones included; calls passed to Note appear in
// the log only.
unsigned Faults::CallCount(const std::string& name) const {
  for (const auto& entry : counts_) {
    if (entry.first == name) return entry.second;
  }
  return 0;
}

bool Faults::ShouldFail(const char* name, int32_t* status) {
  failable_calls_ += 1;
  unsigned count = 0;
  bool found = false;
  for (auto& entry : counts_) {
    if (entry.first == name) {
      count = ++entry.second;
      found = true;
      break;
    }
  }
  if (!found) {
    counts_.emplace_back(name, 1);
    count = 1;
  }
  // The first matching rule sets the status. Without a match the status is left untouched.
  for (const Rule& rule : rules_) {
    bool hit = rule.name.empty() ? failable_calls_ == rule.occurrence
                                 : rule.name == name && (rule.from_on ? count >= rule.occurrence
                                                                      : count == rule.occurrence);
    if (hit) {
      *status = rule.status;
      call_log_.push_back(std::string(name) + " failed");
      return true;
    }
  }
  call_log_.push_back(name);
  return false;
}

void Faults::Note(const char* name) {
  // Port I/O is not noted at all: enumeration makes hundreds of thousands of port calls.
  call_log_.push_back(name);
}

}  // namespace kmdf
