#ifndef TOVIX_CORE_RUNTIME_MEMMAN_RELEASE_H
#define TOVIX_CORE_RUNTIME_MEMMAN_RELEASE_H
// Blocks that hold handles of a library's own memory.  A context teardown
// that finds such a block left over (its owner was never freed, for example
// after a failing free) hands the block to its tag's release function before
// freeing it, so that the library's memory goes with it.
#include "core/runtime/memman.h"

enum
{
    // The plans of an FFT set-up (core/pal/fft.cpp).
    TOVIX_MEMMAN_TAG_FFT_PLANS = 0x46465450  // "FFTP"
};

// Gets the block's data address; frees what the block refers to, not the
// block.
typedef void (*tTovixAlgCoreMemmanRelease)(void* pvData);

// Sets the release function of a tag (again: replaces it; null: none).
// False when the tag takes none.
bool TovixAlgCoreMemmanSetTagRelease(int iTag, tTovixAlgCoreMemmanRelease pfRelease);

#endif
