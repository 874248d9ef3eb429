#ifndef DRENOT_BENCH_SUPPORT_KEEPFREEDMEMORY_H_
#define DRENOT_BENCH_SUPPORT_KEEPFREEDMEMORY_H_

#include <malloc.h>

/// Makes the allocator keep the memory a round frees, instead of handing it back to the system.
/// Otherwise a round that needs more memory than the rounds before it pays page faults that a
/// smaller round beside it does not, and a ratio between the two measures the allocator: a round
/// of 10,000 channels after one of 1,000 would look slower per channel for that alone.
inline void keepFreedMemory() {
	mallopt(M_TRIM_THRESHOLD, 1 << 30);
	mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

#endif
