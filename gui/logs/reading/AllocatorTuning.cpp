#include "AllocatorTuning.h"

#include <algorithm>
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
// The allocator's own starting values of the three settings.
constexpr int kUsualThreshold = 128 * 1024;
constexpr int kUsualTopPad = 128 * 1024;

// What a heap's top is trimmed by: a free of at least this much from that heap. Only the
// program's first heap is trimmed by malloc_trim; the threads' heaps are by their frees.
constexpr size_t kTrimProbe = 64u << 10;

struct Tuning {
  std::mutex mutex;
  int open_reads = 0;
  bool tuned = false;
  // The trim threshold set: the most any open read has asked for.
  uint64_t kept = 0;
  // One block of each heap that was readied, freed when the usual settings are back.
  std::vector<void*> probes;
};

Tuning& TheTuning() {
  static Tuning tuning;
  return tuning;
}

}  // namespace

void PrepareHeapForRecords(uint64_t bytes) {
  // A small log leaves the allocator as it is.
  if (bytes < kHeapBlock) return;
  const uint64_t count =
      (std::min<uint64_t>(bytes, uint64_t{1} << 30) + kHeapBlock - 1) / kHeapBlock;
  // More than the blocks give back together with the heap's pad, or the heap would hand
  // them to the kernel at once.
  const uint64_t wanted = (count + 1) * kHeapBlock + kTopPad;
  {
    Tuning& tuning = TheTuning();
    std::lock_guard<std::mutex> lock(tuning.mutex);
    if (!tuning.tuned) {
      // Blocks of kHeapBlock come from the heaps, and a heap keeps what the parse gave back
      // for the rest of it rather than handing it to the kernel and back.
      mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
      // A thread's heap that falls empty is otherwise given back whole, hints and all.
      mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
      tuning.tuned = true;
    }
    if (tuning.kept < wanted) {
      tuning.kept = wanted;
      mallopt(M_TRIM_THRESHOLD, static_cast<int>(wanted));
    }
    if (tuning.open_reads > 0) {
      if (void* probe = std::malloc(kTrimProbe)) tuning.probes.push_back(probe);
    }
  }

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

void OpenRecordsRead() {
  Tuning& tuning = TheTuning();
  std::lock_guard<std::mutex> lock(tuning.mutex);
  ++tuning.open_reads;
}

void CloseRecordsRead() {
  Tuning& tuning = TheTuning();
  std::lock_guard<std::mutex> lock(tuning.mutex);
  if (tuning.open_reads > 0) --tuning.open_reads;
  if (tuning.open_reads > 0 || !tuning.tuned) return;
  mallopt(M_TOP_PAD, kUsualTopPad);
  mallopt(M_TRIM_THRESHOLD, kUsualThreshold);
  mallopt(M_MMAP_THRESHOLD, kUsualThreshold);
  tuning.tuned = false;
  tuning.kept = 0;
  // Each freed probe trims the free top of its own heap.
  for (void* probe : tuning.probes) std::free(probe);
  tuning.probes.clear();
  tuning.probes.shrink_to_fit();
}

void ReleaseFreeHeap() { malloc_trim(0); }
