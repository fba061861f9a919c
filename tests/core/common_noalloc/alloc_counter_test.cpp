// The counting allocation functions of the no-allocation programs
// (alloc_counter.cpp) see every way a library can take memory from the C
// heap: the aligned forms too, through which FFTW allocates its buffers.

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cerrno>
#include <cstdlib>

#include <malloc.h>

// One call of each form raises the count by one (where no sanitizer owns the
// C heap); a refused alignment allocates nothing and says so.
TEST(AllocCounter, CountsTheAlignedFormsOfTheCHeap)
{
    if (!tovixTestCountsCHeap())
        GTEST_SKIP() << "a sanitizer owns the C heap";
    struct Form
    {
        const char* pcName;
        void* (*pfAllocate)();
        void (*pfRelease)(void*);
    };
    const Form forms[] = {
        {"malloc", [] { return std::malloc(40); }, std::free},
        {"posix_memalign",
         [] {
             void* pv = nullptr;
             return posix_memalign(&pv, 64, 40) == 0 ? pv : nullptr;
         },
         std::free},
        {"aligned_alloc", [] { return aligned_alloc(64, 128); }, std::free},
        {"memalign", [] { return memalign(32, 40); }, std::free},
        {"fftwf_malloc", [] { return static_cast<void*>(fftwf_malloc(4096)); }, fftwf_free},
    };
    for (const Form& f : forms)
    {
        SCOPED_TRACE(f.pcName);
        const long lBefore = tovixTestCHeapCalls();
        const long lThreadBefore = tovixTestThreadAllocations();
        void* pv = f.pfAllocate();
        EXPECT_NE(pv, nullptr);
        EXPECT_EQ(tovixTestCHeapCalls() - lBefore, 1);
        EXPECT_EQ(tovixTestThreadAllocations() - lThreadBefore, 1);
        f.pfRelease(pv);
    }
    void* pv = nullptr;
    const long lBefore = tovixTestCHeapCalls();
    EXPECT_EQ(posix_memalign(&pv, 24, 40), EINVAL);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(tovixTestCHeapCalls(), lBefore);
}
