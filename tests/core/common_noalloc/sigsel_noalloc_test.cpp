// The signal selection on the processing side, and a selection changed by
// the tab between frames, allocate nothing (counting allocation functions,
// hence this program of its own).

#include "core/common/sigsel.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <vector>

// 1,000 frames of every variant with every code and a selection change
// before each frame: no heap allocation, no memory-manager block.
TEST(SigselNoAlloc, ProcessAndSelectionChangesAllocateNothing)
{
    // The defaults and the still clock are installed before the first context and the profiler are
    // created. The clock belongs to the whole process, not to a profiler object, so the last line
    // of the test takes it out again.
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int L = 64;
    const int piIn[] = {2, 3};
    const int piOut[] = {6};
    // The selector has two input groups of 2 and 3 channels and one output group of 6 channels.
    // The pointer tables below must have the same shape.
    tTovixAlgCoreCommonSigsel* ps =
        TovixAlgCoreCommonSigselInit(psRoot, psProfiler, nullptr, "Sel", "", L, 48000.0f, L, 2, piIn, 1, piOut);
    ASSERT_NE(ps, nullptr);
    // Output channels 0 to 4 take the codes -5 to -1 with -1 as the last argument. Channel 5 takes
    // code 0 with 1, an ordinary input.
    const int piCodes[] = {-5, -4, -3, -2, -1, 0};
    for (int j = 0; j < 6; ++j)
        ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, j, piCodes[j], piCodes[j] < 0 ? -1 : 1), 0);
    // Five rows are the 2 + 3 input channels. The vectors own the samples and the pointer tables
    // only borrow them, so no vector may be resized from here on.
    std::vector<std::vector<float>> fIn(5, std::vector<float>(L, 0.25f)), fOut(6, std::vector<float>(L));
    std::vector<std::vector<double>> dIn(5, std::vector<double>(L, 0.25)), dOut(6, std::vector<double>(L));
    std::vector<std::vector<tTovixAlgCoreComplex>> cIn(5, std::vector<tTovixAlgCoreComplex>(L)),
        cOut(6, std::vector<tTovixAlgCoreComplex>(L));
    float* ppfIn0[] = {fIn[0].data(), fIn[1].data()};
    float* ppfIn1[] = {fIn[2].data(), fIn[3].data(), fIn[4].data()};
    float** pppfIn[] = {ppfIn0, ppfIn1};
    float* ppfOut[6];
    double* ppdIn0[] = {dIn[0].data(), dIn[1].data()};
    double* ppdIn1[] = {dIn[2].data(), dIn[3].data(), dIn[4].data()};
    double** pppdIn[] = {ppdIn0, ppdIn1};
    double* ppdOut[6];
    tTovixAlgCoreComplex* ppcIn0[] = {cIn[0].data(), cIn[1].data()};
    tTovixAlgCoreComplex* ppcIn1[] = {cIn[2].data(), cIn[3].data(), cIn[4].data()};
    tTovixAlgCoreComplex** pppcIn[] = {ppcIn0, ppcIn1};
    tTovixAlgCoreComplex* ppcOut[6];
    for (int j = 0; j < 6; ++j)
    {
        ppfOut[j] = fOut[size_t(j)].data();
        ppdOut[j] = dOut[size_t(j)].data();
        ppcOut[j] = cOut[size_t(j)].data();
    }
    float** pppfOut[] = {ppfOut};
    double** pppdOut[] = {ppdOut};
    tTovixAlgCoreComplex** pppcOut[] = {ppcOut};
    // Only the float variant is warmed up. The add, double and complex variants must not allocate
    // even on their first call.
    TovixAlgCoreCommonSigselProcess(ps, pppfIn, pppfOut);  // warm-up

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int f = 0; f < 1000; ++f)
    {
        // Even frames select (0, 1) and odd frames (1, 2), the last channel of each input group.
        // Frame 0 repeats what the set-up chose; from frame 1 on each call is a real change.
        TovixAlgCoreCommonSigselSetSelection(ps, 0, 5, f % 2, f % 2 == 0 ? 1 : 2);
        TovixAlgCoreCommonSigselProcess(ps, pppfIn, pppfOut);
        TovixAlgCoreCommonSigselProcessAdd(ps, pppfIn, pppfOut);
        TovixAlgCoreCommonSigselProcessDouble(ps, pppdIn, pppdOut);
        TovixAlgCoreCommonSigselProcessComplex(ps, pppcIn, pppcOut);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);

    // The selector goes first and the root last, because both the selector and the profiler were
    // created from psRoot.
    EXPECT_EQ(TovixAlgCoreCommonSigselFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
