// The noise estimation and the gain rules on the processing side allocate
// nothing: every frame of every entry, run-time switches of the selector
// (taken over at frame boundaries, with and without copy) and the gain
// rules, over many frames.

#include "core/common/noiseest.h"
#include "core/common/noisered.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Drives the noise estimator and two gain rules over 6000 synthetic frames while the estimator
// type is switched again and again, and requires an unchanged heap counter and block count. In
// each frame the estimator runs first and leaves its estimate in ppfNoiseEstMag; both gain rules
// then read that matrix directly from the module. Input changes with every frame and is given both
// as spectra and as magnitudes. One warm-up frame precedes the counting.
TEST(NoiseestNoAlloc, FramesAndSwitchesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int C = 2, K = 129;
    tTovixAlgCoreCommonNoiseest* ps =
        TovixAlgCoreCommonNoiseestInit(psRoot, psProfiler, nullptr, "Sigenh", 44100.0f, K, 64, C, 1, 1, 1, 1, 1);
    tTovixAlgCoreCommonNoiseredWienerRec* psWiener = TovixAlgCoreCommonNoiseredWienerRecInit(psRoot, K, C);
    tTovixAlgCoreCommonNoisered5Terms* ps5 =
        TovixAlgCoreCommonNoisered5TermsInit(psRoot, psProfiler, "", 64, 44100.0f, K, C);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psWiener, nullptr);
    ASSERT_NE(ps5, nullptr);
    TovixAlgCoreCommonNoisered5TermsReset(ps5);
    std::vector<std::vector<tTovixAlgCoreComplex>> spectra(C, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<std::vector<tTovixAlgCoreComplex>> output(C, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<std::vector<float>> magnitudes(C, std::vector<float>(K));
    std::vector<std::vector<T_BOOL>> flags(C, std::vector<T_BOOL>(K, 0));
    std::vector<tTovixAlgCoreComplex*> pcRows, pcOut;
    std::vector<float*> pfRows;
    std::vector<T_BOOL*> pbRows;
    for (int c = 0; c < C; ++c)
    {
        pcRows.push_back(spectra[c].data());
        pcOut.push_back(output[c].data());
        pfRows.push_back(magnitudes[c].data());
        // Only bin 3 of each channel is flagged; the finite check in the loop reads this very bin
        // of the output.
        flags[c][3] = 1;
        pbRows.push_back(flags[c].data());
    }
    // Warm-up frame (the profiler may look the thread up once).
    TovixAlgCoreCommonNoiseestProcess(ps, pcRows.data());

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    const int kTypes[] = {NOISEEST_BASIC, NOISEEST_ADVANCED, NOISEEST_ADVANCED_ROBUST};
    for (int i = 0; i < 6000; ++i)
    {
        for (int c = 0; c < C; ++c)
            for (int k = 0; k < K; ++k)
            {
                // The remainder keeps v between 0 and 0.1 and moves it with frame, bin and
                // channel: i = 1, k = 2, c = 1 gives 7 + 26 + 1 = 34, so 0.034. Exact zeros occur
                // too.
                const float v = float((i * 7 + k * 13 + c) % 101) * 1e-3f;
                spectra[c][k] = {v, -0.5f * v};
                magnitudes[c][k] = 1.5f * v;
            }
        // The type changes every 50 frames and the copy argument every 150, so all six pairs come
        // up within 300 frames: at 0, 50 and 100 the three types with 0, at 150, 200 and 250 the
        // same with 1. The run goes through this 20 times.
        if (i % 50 == 0)
            TovixAlgCoreCommonNoiseestSetType(ps, kTypes[(i / 50) % 3], (i / 150) % 2);
        TovixAlgCoreCommonNoiseestProcess(ps, pcRows.data());
        // Asks for the type in force and not the one requested, because a request is only taken
        // over at a frame boundary. The two other entries are left out while the advanced type is
        // active.
        if (ps->eActiveType != NOISEEST_ADVANCED)
        {
            TovixAlgCoreCommonNoiseestProcessMagnitude(ps, pfRows.data());
            // The input is the module's own smoothed magnitude, so no further buffer is needed.
            TovixAlgCoreCommonNoiseestProcessSmoothed(ps, ps->ppfSmoothedMag);
        }
        TovixAlgCoreCommonNoiseredWienerRecProcess(psWiener, pcRows.data(), pfRows.data(), ps->ppfNoiseEstMag);
        // The one estimate serves as all five noise and magnitude matrices after pfRows; the test
        // is after allocations, not after a meaningful gain.
        TovixAlgCoreCommonNoisered5TermsProcess(ps5, pcRows.data(), pcOut.data(), pfRows.data(), ps->ppfNoiseEstMag,
                                                ps->ppfNoiseEstMag, ps->ppfNoiseEstMag, ps->ppfNoiseEstMag,
                                                ps->ppfNoiseEstMag, pbRows.data());
        bFinite = bFinite && std::isfinite(ps->ppfNoiseEstMag[1][K - 1]) && std::isfinite(pcOut[0][3].re);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);

    // Modules first, then the profiler, then the root they were all allocated from.
    EXPECT_EQ(TovixAlgCoreCommonNoisered5TermsFree(ps5), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseredWienerRecFree(psWiener), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
