#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Where a key stands in one of the log records' lists, which keep the order of the file and
// only ever grow at their end. A short list is searched as it is; a long one (a log may hold
// any number of devices in one module) through a table of positions that takes in what was
// appended since the last look-up, so that reading a list of n keys costs n look-ups and not
// n * n / 2 compares. The table holds positions only: it stays right when the list's storage
// moves, as long as it is always asked about the same list (Clear() before another one).
class LogPositionIndex {
 public:
  static constexpr size_t kNotFound = ~size_t{0};

  // Lists of up to this many keys are searched from their start.
  static bool IsShort(size_t size) { return size <= kShortList; }

  // The first position whose key, key_of(list[i]), equals `key`; kNotFound when none does.
  template <typename List, typename KeyOf, typename Key>
  static size_t Scan(const List& list, KeyOf key_of, const Key& key) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (key_of(list[i]) == key) return i;
    }
    return kNotFound;
  }

  // The same through the table.
  template <typename List, typename KeyOf, typename Key>
  size_t Find(const List& list, KeyOf key_of, const Key& key) {
    const size_t size = list.size();
    if (IsShort(size) || size >= kEmpty) return Scan(list, key_of, key);
    if (indexed_ > size) Clear();  // not the list it was built for
    if (slots_.size() < 2 * size) {
      // Grown fourfold, so that it stays at most half full until the next time.
      size_t capacity = 64;
      while (capacity < 4 * size) capacity *= 2;
      slots_.assign(capacity, kEmpty);
      indexed_ = 0;
    }
    for (; indexed_ < size; ++indexed_) Insert(list, key_of, indexed_);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
      const uint32_t position = slots_[slot];
      if (position == kEmpty) return kNotFound;
      if (key_of(list[position]) == key) return position;
    }
  }

  void Clear() {
    slots_.clear();
    indexed_ = 0;
  }

 private:
  static constexpr size_t kShortList = 16;
  static constexpr uint32_t kEmpty = ~uint32_t{0};

  static size_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }
  static size_t Hash(uint64_t value) {
    // Indexes are often small and consecutive: their bits are spread over the whole word.
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return static_cast<size_t>(value);
  }

  // An equal key already in the table keeps its place: the first one is the one found.
  template <typename List, typename KeyOf>
  void Insert(const List& list, KeyOf key_of, size_t position) {
    const auto& key = key_of(list[position]);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
      const uint32_t other = slots_[slot];
      if (other == kEmpty) {
        slots_[slot] = static_cast<uint32_t>(position);
        return;
      }
      if (key_of(list[other]) == key) return;
    }
  }

  std::vector<uint32_t> slots_;  // positions, kEmpty where there is none
  size_t indexed_ = 0;           // the list's first positions that are in the table
};
