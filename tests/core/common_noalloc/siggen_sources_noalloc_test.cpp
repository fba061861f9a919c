// The signal generator's sources on the processing side allocate nothing:
// sine (all three modes, with outside control and the periodic refresh
// request), DC, trigger, chirp (all modes, with restarts), coloured noise
// (with its spectrum) and the nerve signal generator.  Counting allocation
// functions, hence this program of its own.

#include "core/common/nerve_siggen.h"
#include "core/common/siggen_chirpgen.h"
#include "core/common/siggen_colorednoisegen.h"
#include "core/common/siggen_dcgen.h"
#include "core/common/siggen_singen.h"
#include "core/common/siggen_triggen.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <vector>

// 2,000 frames of every source with settings changed between frames (a
// new sine frequency, mode switches, chirp restarts, triggers): no heap
// allocation and no memory-manager block.
TEST(SiggenSourcesNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int N = 48, C = 2;
    const float fs = 16000.0f;
    tTovixAlgCoreCommonSiggenSingen* psSine =
        TovixAlgCoreCommonSiggenSingenInit(psRoot, psProfiler, nullptr, "Sine", "", N, fs, C);
    tTovixAlgCoreCommonSiggenDcgen* psDc =
        TovixAlgCoreCommonSiggenDcgenInit(psRoot, psProfiler, nullptr, "Dc", "", N, fs, C);
    tTovixAlgCoreCommonSiggenTriggen* psTrig =
        TovixAlgCoreCommonSiggenTriggenInit(psRoot, psProfiler, nullptr, "Trig", "", N, fs, C);
    // Three channels instead of C, one for each chirp mode set below.
    tTovixAlgCoreCommonSiggenChirpgen* psChirp =
        TovixAlgCoreCommonSiggenChirpgenInit(psRoot, psProfiler, nullptr, "Chirp", "", N, fs, 3);
    tTovixAlgCoreCommonSiggenColoredNoisegen* psNoise =
        TovixAlgCoreCommonSiggenColoredNoisegenInit(psRoot, psProfiler, nullptr, "Cn", "", N, fs, C);
    tTovixAlgCoreCommonNerveSiggen* psNerve =
        TovixAlgCoreCommonNerveSiggenInit(psRoot, psProfiler, nullptr, "Nerve", "", N, fs, C);
    // The set-up below writes straight into these structures, so a failed Init has to end the test
    // here.
    ASSERT_NE(psSine, nullptr);
    ASSERT_NE(psDc, nullptr);
    ASSERT_NE(psTrig, nullptr);
    ASSERT_NE(psChirp, nullptr);
    ASSERT_NE(psNoise, nullptr);
    ASSERT_NE(psNerve, nullptr);
    // The control structures are created by an Init call of their own, which therefore belongs
    // before the counting.
    tTovixAlgCoreCommonSiggenSingenExternalControl* psSineControl =
        TovixAlgCoreCommonSiggenSingenInitExternalControl(psSine);
    tTovixAlgCoreCommonSiggenDcgenExternalControl* psDcControl = TovixAlgCoreCommonSiggenDcgenInitExternalControl(psDc);
    tTovixAlgCoreCommonSiggenChirpgenExternalControl* psChirpControl =
        TovixAlgCoreCommonSiggenChirpgenInitExternalControl(psChirp);
    // Channel 0 is set by frequency and channel 1 by bin number, and channel 1 is also driven from
    // outside, so the different ways of choosing a frequency run side by side.
    psSine->pfFreq[0] = 500.0f;
    psSine->pbFftBase[1] = 1;
    psSine->piFreqBin[1] = 7;
    psSineControl->pbActive[1] = 1;
    psSineControl->pfFrequency[1] = 1000.0f;
    // Channel 0 is switched on in the generator itself, channel 1 through the outside control.
    psDc->pbActive[0] = 1;
    psDcControl->pbActive[1] = 1;
    for (int i = 0; i < 3; ++i)
    {
        psChirp->pbActive[i] = 1;
        psChirp->pfAmplitude[i] = 1.0f;
        // The channel number serves as the mode, so one frame covers modes 0, 1 and 2.
        psChirp->piMode[i] = i;
        psChirp->pfFrequencyStart[i] = 100.0f;
        psChirp->pfFrequencyStop[i] = 4000.0f;
        psChirp->pfRiseTime[i] = 0.5f;
    }
    psNoise->pbActive[0] = 1;
    psNoise->bShowColoredNoiseSpec = 1;
    // Three rows because the chirp has three channels; the sources with two use the first two. All
    // of them get the same rows, which is fine as no sample value is checked.
    std::vector<std::vector<float>> rows(3, std::vector<float>(N, 0.0f)), trigger(1, std::vector<float>(N, 0.0f));
    float* ppfOut[] = {rows[0].data(), rows[1].data(), rows[2].data()};
    float* ppfTrigger[] = {trigger[0].data()};
    auto frame = [&](int f) {
        TovixAlgCoreCommonSiggenSingenProcess(psSine, psSineControl, ppfOut);
        TovixAlgCoreCommonSiggenDcgenProcess(psDc, psDcControl, ppfOut);
        TovixAlgCoreCommonSiggenTriggenProcess(psTrig, ppfOut);
        TovixAlgCoreCommonSiggenChirpgenProcess(psChirp, psChirpControl, ppfOut);
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(psNoise, ppfOut);
        // Set before the nerve generator reads it: sample 5 jumps to 5 in every 50th frame and is
        // put back to 0 in the others. That makes 40 pulses in the counted frames.
        trigger[0][5] = (f % 50 == 0) ? 5.0f : 0.0f;
        TovixAlgCoreCommonNerveSiggenProcess(psNerve, ppfTrigger, ppfOut);
    };
    // Frame 0 carries a pulse too, since 0 % 50 is 0, so the triggered path has run once before
    // the counting.
    frame(0);  // warm-up

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int f = 1; f <= 2000; ++f)
    {
        // Steps through 500 to 506, so the sine meets a new frequency in each frame.
        psSine->pfFreq[0] = 500.0f + float(f % 7);
        // The two flags change every 300 and every 600 frames and so pass through all four
        // combinations: both off up to 299, recursion alone from 300, frame-based alone from 600,
        // both from 900, then again from the start at 1200.
        psSine->bRecursionEnabled = (f / 300) % 2;
        psSine->bFramebasedEnabled = (f / 600) % 2;
        // Gives bin 6 at frame 250, 7 at 500 and 5 at 750.
        if (f % 250 == 0)
            psSine->piFreqBin[1] = 5 + f % 3;
        // Five restarts, the last one in the final frame; the request is set before the frame that
        // is to see it.
        if (f % 400 == 0)
            psChirp->bReset = 1;
        // Changes the stop frequency while the chirp may be running. The highest value, at frame
        // 1998, is 5998, still below half the sampling rate of 16000.
        if (f % 333 == 0)
            psChirp->pfFrequencyStop[0] = 4000.0f + float(f);
        frame(f);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);

    // Each control is released through its generator, so the generators must still exist at this
    // point.
    TovixAlgCoreCommonSiggenChirpgenFreeExternalControl(psChirp, psChirpControl);
    TovixAlgCoreCommonSiggenDcgenFreeExternalControl(psDc, psDcControl);
    TovixAlgCoreCommonSiggenSingenFreeExternalControl(psSine, psSineControl);
    EXPECT_EQ(TovixAlgCoreCommonNerveSiggenFree(psNerve), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(psNoise), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(psChirp), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(psTrig), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenFree(psDc), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(psSine), 0);
    // The profiler was allocated from psRoot and has to go before the root is closed and its
    // result checked.
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
