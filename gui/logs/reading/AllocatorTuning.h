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
//   page hints on it) for the rest of the parse rather than giving it back whole;
// - M_TRIM_THRESHOLD, raised to the most the open reads have asked for, so that the blocks
//   given back below are not trimmed to the kernel at once.
// Then it takes that many bytes from the thread's heap in 30 MiB blocks, marks them
// MADV_HUGEPAGE while nothing is mapped yet, and frees them for the records to use.
//
// The settings last while a read is open (OpenRecordsRead) and no longer: they keep freed
// memory for the parse's speed, not for the rest of the program. Outside any read they
// last until the next read closes.
void PrepareHeapForRecords(uint64_t bytes);

// A read that may tune the heap begins. Reads may overlap; each is closed once.
void OpenRecordsRead();
// A read has freed what its parse used. When it was the last one open, the allocator's usual
// settings come back, the free tops of the heaps the parse readied go back to the system,
// and what is freed from then on goes back as it is freed.
void CloseRecordsRead();
// Gives back to the system what every thread's heap holds free.
void ReleaseFreeHeap();
