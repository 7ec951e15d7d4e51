#pragma once

#include <cstddef>
#include <vector>

#include "LogGroup.h"

// How long a device's lists are, as a shown page counts what it leaves out, for a group read
// short (LogEntryRecords::Group): the group holds only the first items of each list.
struct ShownDeviceLengths {
  size_t properties = 0;
  bool resources = false;
  size_t resource_rows = 0;  // the rows a user sees in the resources table
  size_t messages = 0;
  size_t tests_with_result = 0;       // those that have a row
  std::vector<size_t> test_messages;  // of each test the group holds, in order

  // The rows a user sees in the device's sections.
  size_t VisibleRows() const {
    return 1 + properties + (resources ? 1 + resource_rows : 0) + messages + tests_with_result;
  }
};

// The lengths of every device a group read short holds, and the rows of those it left out.
struct ShownLengths {
  std::vector<ShownDeviceLengths> devices;
  size_t rows_left_out = 0;
};

// The lengths of a device read whole.
inline ShownDeviceLengths LengthsOf(const LogDevice& device) {
  ShownDeviceLengths lengths;
  lengths.properties = device.properties_.size();
  lengths.resources = !device.resources_.empty();
  for (const auto& type : device.resources_) {
    for (const auto& instance : type.second) lengths.resource_rows += 2 + instance.second.size();
  }
  lengths.messages = device.messages_.size();
  for (const LogTest& test : device.tests_) {
    if (!test.status_.empty()) ++lengths.tests_with_result;
    lengths.test_messages.push_back(test.messages_.size());
  }
  return lengths;
}
