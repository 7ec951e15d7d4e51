#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LogGroup.h"
#include "ShownLengths.h"
#include "core/KavriGuiExport.h"

// The log records of a long list of entries, one module of one run each, packed into one
// string per entry (lengths and numbers in a few bytes, times as numbers): a list of tens of
// thousands of entries keeps about what the log itself holds of them, and an entry's HTML is
// built from its records only when it is opened or exported.
class KAVRI_GUI_EXPORT LogEntryRecords {
 public:
  // One entry per module of `group`, in the group's order.
  void Append(const LogGroup& group);
  // Entry i as a group of its one module, with the run's number.
  LogGroup Group(int i) const;
  // The same for a page that shows only the first items of each list: of the first `devices`
  // devices, the first `items` items of each list (of tests, up to the `items`-th that has a
  // result), and `lengths` (when given) says how long each list is and how many rows a user
  // would see in the devices left out.
  LogGroup Group(int i, size_t devices, size_t items, ShownLengths* lengths) const;
  int size() const { return static_cast<int>(packed_.size()); }
  // How long entry i's packed records are, in bytes: what building its page has to go through.
  size_t packed_size(int i) const { return packed_[static_cast<size_t>(i)].size(); }
  void Clear();

 private:
  std::vector<std::string> packed_;
};
