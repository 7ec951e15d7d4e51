#include "AllocatorTuning.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace {

// Blocks are taken below the size the allocator maps on their own, so that they come from
// (and go back to) the thread's heap.
constexpr size_t kMmapThreshold = 32u << 20;
constexpr size_t kHeapBlock = 30u << 20;
constexpr uintptr_t kHugePage = 2u << 20;
// What a heap keeps free at its top when it shrinks: one whole heap of a thread.
constexpr size_t kTopPad = 64u << 20;

}  // namespace

void PrepareHeapForRecords(uint64_t bytes) {
  // A small log leaves the allocator as it is.
  if (bytes < kHeapBlock) return;
  // Once for the program: blocks of kHeapBlock come from the heaps, and a heap keeps what
  // a read gave back for the next one rather than handing it to the kernel and back.
  static std::atomic<uint64_t> kept{0};
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
    // A thread's heap that falls empty is otherwise given back whole, hints and all.
    mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
  });
  const uint64_t count =
      (std::min<uint64_t>(bytes, uint64_t{1} << 30) + kHeapBlock - 1) / kHeapBlock;
  // More than the blocks give back together with the heap's pad, or the heap would hand
  // them to the kernel at once.
  const uint64_t wanted = (count + 1) * kHeapBlock + kTopPad;
  uint64_t previous = kept.load();
  while (previous < wanted && !kept.compare_exchange_weak(previous, wanted)) {
  }
  if (previous < wanted) mallopt(M_TRIM_THRESHOLD, static_cast<int>(wanted));

  std::vector<void*> blocks;
  blocks.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    void* block = std::malloc(kHeapBlock);
    if (block == nullptr) break;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + kHeapBlock) & ~(kHugePage - 1);
    // Untouched yet, so nothing is mapped; a kernel without huge pages just says no.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    blocks.push_back(block);
  }
  for (void* block : blocks) std::free(block);
}
