#pragma once

#include <utility>
#include <vector>

// The value stored for `key` in a list of (key pointer, value) pairs; a pair (key, empty
// value) is appended when the key is not there yet. The list keeps the order in which keys
// were first met, which is the run order of a plan.
template <typename Key, typename Value>
Value& FindOrAdd(std::vector<std::pair<Key*, Value>>& list, Key* key) {
  for (std::pair<Key*, Value>& entry : list) {
    if (entry.first == key) return entry.second;
  }
  list.emplace_back(key, Value());
  return list.back().second;
}
