#pragma once

#include <cstdint>

// Makes the calling thread's heap ready to hold about `bytes` of new records. A large log's
// records are placed in memory that the kernel maps 2 MiB at a time rather than 4 KiB at a
// time: first touching them page by page costs as much as parsing the log.
//
// What it sets, for the whole process and only once a read wants 30 MiB or more:
// - M_MMAP_THRESHOLD 32 MiB, so that 30 MiB blocks come from (and go back to) the threads'
//   heaps instead of being mapped on their own;
// - M_TOP_PAD 64 MiB, so that a thread's heap that falls empty keeps its top (and the huge
//   page hints on it) for the next read rather than giving it back whole;
// - M_TRIM_THRESHOLD, raised to the most any read has asked for, so that the blocks given
//   back below are not trimmed to the kernel at once.
// Then it takes that many bytes from the thread's heap in 30 MiB blocks, marks them
// MADV_HUGEPAGE while nothing is mapped yet, and frees them for the records to use.
void PrepareHeapForRecords(uint64_t bytes);
