#pragma once
#include <cstdint>

namespace mordu_service {

enum RunKind : uint32_t {
  RUN_KIND_NONE = 0,
  RUN_KIND_QUICK = 1,
  RUN_KIND_EXTENDED = 2,
};

// How a diagnostic or test is run and how the console program addresses it.
// `number`.`kind`.`sequence` is the identifier text the console program prints;
// `id` is the key of the module's option maps: two records are the same option
// exactly when their `id`s are equal.
struct RunAttributes {
  uint16_t number = 0;    // the module's number
  uint32_t kind = 0;      // RUN_KIND_QUICK, RUN_KIND_EXTENDED or any other value (neither)
  uint32_t sequence = 0;  // position of the diagnostic or test within its module, from 1
  uint64_t id = 0;        // unique within the module; never 0 for a module's own records

  RunAttributes() = default;
  RunAttributes(uint16_t number_value, uint32_t kind_value, uint32_t sequence_value,
                uint64_t id_value)
      : number(number_value), kind(kind_value), sequence(sequence_value), id(id_value) {}
};

// Option maps are ordered and matched by the 64-bit field alone.
struct RunAttributesLess {
  bool operator()(const RunAttributes& a, const RunAttributes& b) const { return a.id < b.id; }
};

inline bool operator<(const RunAttributes& a, const RunAttributes& b) { return a.id < b.id; }
inline bool operator==(const RunAttributes& a, const RunAttributes& b) { return a.id == b.id; }
inline bool operator!=(const RunAttributes& a, const RunAttributes& b) { return a.id != b.id; }

}  // namespace mordu_service
