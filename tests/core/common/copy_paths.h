#ifndef TOVIX_TESTS_CORE_COMMON_COPY_PATHS_H
#define TOVIX_TESTS_CORE_COMMON_COPY_PATHS_H

// The paths of row copies and delay lines: each kernel set, and on AVX2
// both copy widths (32-byte registers, and 64-byte ones where the processor
// has them).  Tests run each path by limiting both choices.

#include <cstdio>

#include "core/pal/pal_primitives.h"

struct CopyPath
{
    int iIsa;    // TOVIX_PAL_ISA_*
    int iWidth;  // TOVIX_PAL_COPY_*
    const char* pcName;
};

const CopyPath kCopyPaths[] = {
    {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_COPY_AVX2, "plain"},
    {TOVIX_PAL_ISA_SSE2, TOVIX_PAL_COPY_AVX2, "SSE2"},
    {TOVIX_PAL_ISA_AVX2, TOVIX_PAL_COPY_AVX2, "AVX2, 32-byte copies"},
    {TOVIX_PAL_ISA_AVX2, TOVIX_PAL_COPY_WIDE, "AVX2, 64-byte copies"},
};

// Limits the copy width to the path's; false, with a message, where this
// processor lacks that width (the caller skips the path).
inline bool copyWidthAvailable(const CopyPath& path)
{
    if (TovixPalLimitCopyWidth(path.iWidth) == path.iWidth)
        return true;
    std::printf("[  SKIPPED ] path \"%s\": this processor has no 64-byte row copies\n", path.pcName);
    return false;
}

// Back to the best of both (the state every test starts from).
inline void unlimitCopyPaths()
{
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    TovixPalLimitCopyWidth(TOVIX_PAL_COPY_WIDE);
}

#endif
