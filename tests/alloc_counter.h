#ifndef TOVIX_TESTS_ALLOC_COUNTER_H
#define TOVIX_TESTS_ALLOC_COUNTER_H

// Heap allocation counting for the programs that prove a processing path
// allocates nothing.  alloc_counter.cpp replaces the global allocation
// functions, so it is compiled into those programs only, each a program of
// its own: operator new (every form) always, and the C heap (malloc, calloc,
// realloc, memalign, posix_memalign, aligned_alloc, valloc) where no sanitizer
// owns it.

#include <cstdint>

// operator new calls (plain, array and nothrow) so far in this program.
long tovixTestNewCalls();

// C heap allocations (malloc, calloc, realloc and the aligned forms) so far;
// stays 0 where tovixTestCountsCHeap() is false.  operator new allocates
// through malloc, so each of its calls is counted here too where the C heap
// is watched.
long tovixTestCHeapCalls();

// Both counts added: every heap allocation the program can see.
long tovixTestAllocations();

// Allocations made so far by the calling thread (both counts, as above): a
// processing loop that hands work to jobs on a pool is checked with this.
long tovixTestThreadAllocations();

// False under AddressSanitizer and ThreadSanitizer, which own the C heap.
bool tovixTestCountsCHeap();

// A clock for the profiler that stands still: no frame can look late, so the
// profiler's one-time frame-loss message (which does allocate) cannot appear.
int64_t tovixTestStillClock();

// A clock for the profiler (in nanoseconds) that moves on by one second at
// every reading: every measured call takes a second, far past any frame, so
// the first one gives the frame-loss warning, without a wall clock.
int64_t tovixTestLateClock();

#endif
