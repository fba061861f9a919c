// The filterbank pair and the FFT set-ups under it allocate nothing per frame
// (counting allocation functions, see alloc_counter.h): with measured plans,
// over the history ring's wrap, silent frames (noise instead of transforms)
// and the low-delay and decimating variants.

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/pal/fft.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace core_common_noalloc_filterbank_noalloc_test {

namespace
{

// Measured plans for this program (the test programs default to estimates),
// restored afterwards.
struct MeasuredPlans
{
    // The effort is a setting without a handle, so an object of this type has to exist before the
    // first Init that makes a plan. As the destructor puts the default back, a test left early by
    // a failed ASSERT does not pass the setting on to the next one.
    MeasuredPlans() { TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_MEASURE); }
    ~MeasuredPlans() { TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_DEFAULT); }
};

// Rows of the memory manager, as the modules' callers hand them over.
template <typename T>
struct Rows
{
    // Both sizes and the manager are kept because the release needs the same values as the
    // allocation. The member initialiser has set pp to null before the body hands its address
    // over.
    Rows(int iRows, int iCols, tTovixAlgCoreMemManagement* psMem) : r(iRows), c(iCols), mem(psMem)
    {
        TovixAlgCoreMemmanAlloc2D(&pp, iRows, iCols, sizeof(T), "rows", psMem);
    }
    // Gives the block back to psMem, so the object must go out of scope before that manager is
    // closed.
    ~Rows() { TovixAlgCoreMemmanFree2D(&pp, r, c, sizeof(T), mem); }
    int r, c;
    tTovixAlgCoreMemManagement* mem;
    T** pp = nullptr;
};

// One filterbank set-up: R samples go in and come out per frame, a spectrum has N / 2 + 1 bins,
// and L is passed to the synthesis only. With a null pcIni both modules are initialised without a
// configuration.
struct Case
{
    const char* pcName;
    int N, L, R, iChannels;
    bool bLowDelay;
    const char* pcIni;  // configuration text or null
};

}  // namespace

TEST(FilterbankNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    MeasuredPlans measured;
    // The second case has 256 = 5 * 50 + 6, so frames do not divide the transform length evenly.
    const Case cases[] = {
        {"Hann", 512, 512, 128, 3, false, nullptr},
        {"N not a multiple of R", 256, 250, 50, 2, false, nullptr},
        {"low delay", 512, 256, 64, 2, true, nullptr},
        {"decimation, demo mode", 512, 512, 128, 2, false,
         "FbDecEnabled = 1\nDemoMode = 1\nNumNeighboringBins = 1\nMainCutoffFreq = 4000\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreConfig* psConfig = nullptr;
        std::string iniFile;
        if (c.pcIni != nullptr)
        {
            // mkstemp writes the final name over the X characters, hence a writable array and not
            // a pointer to a literal.
            char pcName[] = "/tmp/tovix_fb_noalloc_XXXXXX";
            const int fd = mkstemp(pcName);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, c.pcIni, std::strlen(c.pcIni)), static_cast<ssize_t>(std::strlen(c.pcIni)));
            close(fd);
            // The array ends with this block, but the name is needed again for the removal at the
            // end of the case.
            iniFile = pcName;
            psConfig = TovixAlgCoreConfigLoad(pcName);
            ASSERT_NE(psConfig, nullptr);
        }
        tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        tTovixAlgCoreCommonFilterbankAnalysis* psA = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psProfiler, psConfig, "", "", "", c.bLowDelay, c.N, c.R, 16000.0f, c.iChannels, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psS = TovixAlgCoreCommonFilterbankSynthesisInit(
            psRoot, psProfiler, psConfig, "", "", "", c.bLowDelay, c.N, c.L, c.R, 16000.0f, c.iChannels, 0);
        ASSERT_NE(psA, nullptr);
        ASSERT_NE(psS, nullptr);
        // Checks that the measuring effort reached the plan; an estimated plan would leave the
        // measured path untested.
        EXPECT_NE(psA->psFft->iPlanSource, TOVIX_PAL_FFT_PLANNED_ESTIMATED);
        {
            // The rows live in a block of their own, so their destructors run before the modules
            // and the root are released.
            Rows<float> in(c.iChannels, c.R, psRoot), out(c.iChannels, c.R, psRoot);
            Rows<tTovixAlgCoreComplex> spec(c.iChannels, c.N / 2 + 1, psRoot);
            // Warm-up frame (the profiler may look the thread up once).
            TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.pp, spec.pp);
            TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.pp, out.pp);

            // Read after the warm-up and with the rows allocated, so only the frames below are
            // counted.
            const long lBefore = tovixTestAllocations();
            const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
            bool bFinite = true;
            // The silent stretch lasts 2 * N / R frames. With N = 512 and R = 128 these are the 8
            // frames from 1000 to 1007; after the first 4 the latest 512 samples are all zero, so
            // the rest are silent over the whole transform length. The frames after it bring the
            // signal back.
            for (int t = 0; t < 2000; ++t)
            {
                // Live frames with a silent stretch in the middle.
                const bool bSilent = t >= 1000 && t < 1000 + 2 * c.N / c.R;
                // The sample index t * R + i continues over frames, and the factor ch + 1 gives
                // each channel a frequency of its own.
                for (int ch = 0; ch < c.iChannels; ++ch)
                    for (int i = 0; i < c.R; ++i)
                        in.pp[ch][i] = bSilent ? 0.0f : std::sin(0.01f * float((t * c.R + i) * (ch + 1)));
                TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.pp, spec.pp);
                TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.pp, out.pp);
                bFinite = bFinite && std::isfinite(out.pp[c.iChannels - 1][c.R - 1]);
            }
            // Compared while the rows still exist, because their release would lower the block
            // count and make it differ from the earlier reading.
            EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
            EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
            EXPECT_TRUE(bFinite);
        }
        EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(psS), 0);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psA), 0);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        if (psConfig != nullptr)
        {
            // Released only after both modules that were initialised with it.
            TovixAlgCoreConfigFree(psConfig);
            std::remove(iniFile.c_str());
        }
    }
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}

// Every transform of the FFT layer, on unaligned rows (staged) and aligned
// ones (straight through), with measured plans.
TEST(FilterbankNoAlloc, FftTransformsAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    MeasuredPlans measured;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    const int n = 256;
    tTovixAlgCorePalFft* psReal = TovixAlgCorePalFftInit(psRoot, n, TOVIX_PAL_FFT_REAL);
    tTovixAlgCorePalFft* psComplex = TovixAlgCorePalFftInit(psRoot, n, TOVIX_PAL_FFT_COMPLEX);
    ASSERT_NE(psReal, nullptr);
    ASSERT_NE(psComplex, nullptr);
    // 2 n complex values per row, the first one 4 bytes past a 64-byte boundary.
    std::vector<float> storage(3 * (4 * n + 32), 0.5f);
    // Moves up to the next 64-byte boundary, counted in floats of 4 bytes. An address 16 bytes
    // past a boundary gives 16 - 4 = 12 floats, or 48 bytes; one already on it gives 16 % 16 = 0.
    // At most 15 floats are skipped, which the 32 spare floats per row cover together with the
    // offsets below.
    float* pfBase = storage.data() + (16 - (reinterpret_cast<uintptr_t>(storage.data()) % 64) / 4) % 16;
    for (int iAligned = 0; iAligned < 2; ++iAligned)
    {
        float* x = pfBase + (iAligned ? 0 : 1);
        // The step of 4 * 256 + 16 = 1040 floats is 4160 bytes, or 65 times 64, so y and z are
        // aligned, or off by 4 bytes, exactly as x is.
        float* y = x + 4 * n + 16;
        float* z = y + 4 * n + 16;
        tTovixAlgCoreComplex* X = reinterpret_cast<tTovixAlgCoreComplex*>(y);
        const long lBefore = tovixTestAllocations();
        for (int k = 0; k < 100; ++k)
        {
            // The three rows do not overlap, so each call is out of place. A row of 4 * n floats
            // has room for the n complex values of the complex transform, which take 2 * n, as
            // well as for the real ones.
            TovixAlgCorePalFftForwardReal(psReal, x, X);
            TovixAlgCorePalFftInverseReal(psReal, X, z);
            TovixAlgCorePalFftInverseRealUnscaled(psReal, X, z);
            TovixAlgCorePalFftComplex(psComplex, reinterpret_cast<tTovixAlgCoreComplex*>(x), X, 1);
            TovixAlgCorePalFftComplex(psComplex, X, reinterpret_cast<tTovixAlgCoreComplex*>(z), -1);
        }
        EXPECT_EQ(tovixTestAllocations() - lBefore, 0) << (iAligned ? "aligned" : "unaligned");
    }
    // The set-ups come from psRoot and are released before it, or its Deinit could not report a
    // clean end.
    TovixAlgCorePalFftFree(psReal);
    TovixAlgCorePalFftFree(psComplex);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

}  // namespace core_common_noalloc_filterbank_noalloc_test
