// The de-essers' processing allocates nothing: the frequency-domain one with
// phase-equalising band-passes (one delay line per channel) while its band
// choice flips and its compressor takes threshold and automatic-threshold
// requests between frames, and the time-domain one.

#include "core/common/compressor_fd.h"
#include "core/common/deesser.h"
#include "core/common/deesser_fd.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// Feeds 500 frames to a frequency-domain and a time-domain de-esser side by side and requires an
// unchanged heap counter and block count. A temporary configuration file switches the phase
// equalisers on for the first of them; it is needed for the set-up only and gone before the first
// frame. Both modules work in place on rows refilled for each frame, while requests to the
// compressor arrive between frames.
TEST(DeEsserNoAlloc, ProcessPathsAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    // The process id keeps test programs running at the same time from sharing the file.
    const std::string path = ::testing::TempDir() + "tovix_deesser_noalloc_" + std::to_string(getpid()) + ".ini";
    {
        // The inner block closes the stream, so the text is written out before the configuration
        // is loaded from the path.
        std::ofstream f(path);
        f << "bDsBpMaleEnabledPhaseEq = 1\nbDsBpMaleActivePhaseEq = 1\n"
             "bDsBpFemaleEnabledPhaseEq = 1\nbDsBpFemaleActivePhaseEq = 1\nDsMaleChannel1 = 1\n";
    }
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    // Removed ahead of the check, so a failed load leaves no file behind.
    std::remove(path.c_str());
    ASSERT_NE(psConfig, nullptr);
    // S is 128 / 2 + 1, the bins of a real transform of the length 128 passed below.
    const int C = 3, S = 65, F = 64;
    tTovixAlgCoreCommonDeEsserFd* psFd =
        TovixAlgCoreCommonDeEsserFdInit(psRoot, psProfiler, psConfig, "Ds", F, 16000.0f, C, S, 128);
    tTovixAlgCoreCommonDeEsser* psTd = TovixAlgCoreCommonDeEsserInit(psRoot, psProfiler, nullptr, "De", F, 16000.0f, C);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psFd, nullptr);
    ASSERT_NE(psTd, nullptr);
    // Shows that the configuration took effect; without the phase equaliser the test would pass
    // without covering its delay lines.
    ASSERT_NE(psFd->psEqualizerMale->psPhaseEq, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonDeEsserFdReset(psFd), 0);
    ASSERT_EQ(TovixAlgCoreCommonDeEsserReset(psTd), 0);

    std::vector<std::vector<tTovixAlgCoreComplex>> spectra(C, std::vector<tTovixAlgCoreComplex>(S));
    std::vector<std::vector<float>> frames(C, std::vector<float>(F));
    std::vector<tTovixAlgCoreComplex*> spectraRows(C);
    std::vector<float*> frameRows(C);
    for (int c = 0; c < C; ++c)
    {
        // The modules get these raw pointers, so the vectors behind them must not be resized from
        // here on.
        spectraRows[c] = spectra[c].data();
        frameRows[c] = frames[c].data();
    }
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int k = 0; k < 500; ++k)
    {
        for (int c = 0; c < C; ++c)
        {
            for (int s = 0; s < S; ++s)
                spectra[c][s] = {0.1f * float((s + k + c) % 9), 0.05f * float((s * 3 + k) % 5)};
            // The index n + k * F runs on over frame borders: sample 0 of frame 1 follows sample
            // 63 of frame 0, so the sine has no jumps.
            for (int n = 0; n < F; ++n)
                frames[c][n] = 0.4f * std::sin(0.7f * float(n + k * F + c));
        }
        // Ten times in the run, at k = 0, 50, 100 and so on, with k % C going through channels 0,
        // 2, 1. The automatic-threshold request goes to the next channel, so it never meets the
        // threshold request of the same frame: at k = 50 channel 2 gets -21 and channel 0 the
        // automatic one.
        if (k % 50 == 0)
        {
            psFd->pbMale[k % C] = psFd->pbMale[k % C] ? 0 : 1;
            TovixAlgCoreCommonCompressorFdRequestThreshold(psFd->psCompressor, k % C, -20.0f - float(k % 7));
            TovixAlgCoreCommonCompressorFdRequestAutoSeed(psFd->psCompressor, (k + 1) % C);
        }
        TovixAlgCoreCommonDeEsserFdProcess(psFd, spectraRows.data());
        TovixAlgCoreCommonDeEsserProcess(psTd, frameRows.data());
        // Results are only gathered here and asserted after the loop, which keeps the test
        // framework out of the counted stretch.
        for (int c = 0; c < C; ++c)
            bFinite = bFinite && std::isfinite(spectra[c][S / 2].re) && std::isfinite(frames[c][F / 2]);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);

    EXPECT_EQ(TovixAlgCoreCommonDeEsserFree(psTd), 0);
    EXPECT_EQ(TovixAlgCoreCommonDeEsserFdFree(psFd), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
