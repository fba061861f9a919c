// The ME top's frame with the system analysis driving the generator, the
// signal analysis (its autotune firing inside the counted frames) and the
// input spectrum analyser allocates nothing, with the analyser's transforms
// inline and on a job pool (counting allocation functions, hence this
// program of its own).

#include "core/medsigpro/mesigpro.h"

#include "core/runtime/jobs.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>

// 2,000 frames after a warm-up, a reset among them: no heap allocation, no
// memory-manager block, on any thread (the pool's workers included); with
// a pool the analyser's jobs are also finished inside the counted frames.
TEST(MesigproAnalysisNoAlloc, ProcessAndResetAllocateNothing)
{
    // Each pass builds, runs and frees a complete module, so the two modes share no state and the
    // counts start afresh.
    for (const bool bPool : {false, true})
    {
        SCOPED_TRACE(bPool ? "transforms on a pool of 2" : "transforms inline");
        // In the inline pass this holds null, so the next line publishes no pool; otherwise the
        // unique_ptr owns the two workers and must outlive the module that uses them.
        std::unique_ptr<TovixJobPool> pool(bPool ? createJobPool(2, 64) : nullptr);
        setTovixJobPool(pool.get());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        ScopedConfigPath config(folder);
        // Frames of 10 samples at 1000 Hz last 10 ms. Three scenarios of 3 s thus take 300 frames
        // each, 900 in all, and the autotune time of 1 s is 100 frames, so both fit into the
        // frames on either side of the reset.
        writeFileBytes(folder + "medsigpro_mesigpro.ini",
                       "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 2\niFftOrder = 1024\n"
                       "bMEPreproEnabled = 1\nPreprobDemodulationEnabled = 0\nPreprobPreFilterEnabled = 0\n"
                       "PreprobPostFilterEnabled = 0\nPreprobGainAndDelayEnabled = 1\n"
                       "bSignalgeneratorEnabled = 1\nbSystemAnalysisEnabled = 1\nbSignalAnalysisEnabled = 1\n"
                       "bInputspecEnabled = 1\nInputspeciFftOrder = 4096\nInputspecfFrequencyAna = 40\n"
                       "SiggeniNumChannelsWaveread = 2\nSiggeniNumChannelsSinegen = 2\nSiggeniNumChannelsDcgen = 2\n"
                       "SiggeniNumChannelsChirpgen = 2\n"
                       "SysanaiNumScenarios = 3\nSysanapfScenarioTimeSc0 = 3\nSysanapfScenarioTimeSc1 = 3\n"
                       "SysanapfScenarioTimeSc2 = 3\n"
                       "SysanappiModesSc0Ch0 = SINE\nSysanappfAmplitudeStopSc0Ch0 = 1\nSysanappfAmplitudeStepAmpSc0Ch0 = 0.1\n"
                       "SysanappfAmplitudeStepTimeSc0Ch0 = 0.5\nSysanappfFrequencyStartSc0Ch0 = 40\n"
                       "SysanappiModesSc0Ch1 = RAMP\nSysanappfAmplitudeStopSc0Ch1 = 1\nSysanappfAmplitudeStepTimeSc0Ch1 = 2\n"
                       "SysanappiModesSc1Ch0 = CHIRP\nSysanappfAmplitudeStartSc1Ch0 = 0.5\n"
                       "SysanappfFrequencyStartSc1Ch0 = 10\nSysanappfFrequencyStopSc1Ch0 = 100\n"
                       "SysanappfFrequencyRiseTimeSc1Ch0 = 1\nSysanappiModesSc1Ch1 = STEP\n"
                       "SysanappiModesSc2Ch0 = WAV\nSysanappiModesSc2Ch1 = DC\n"
                       "SiganaTdAnalysisbAutotune = 1\nSiganaTdAnalysisfTimeTillAutotune = 1\n");
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        const int F = 10;
        tTovixAlgCoreMedsigproMesigpro* ps = TovixAlgCoreMedsigproMesigproInit(psRoot, psProfiler, F, 1000.0f, 2, 0, 0, 2);
        ASSERT_NE(ps, nullptr);
        // Without these children the frames would skip the work under test, and a count of zero
        // would prove nothing.
        ASSERT_NE(ps->psSysana, nullptr);
        ASSERT_NE(ps->psSigana, nullptr);
        ASSERT_NE(ps->psInputspec, nullptr);
        ASSERT_NE(ps->psPreproExtcon, nullptr);
        TestRows<float> me(2, F), none(1, F), out(2, F), mod(2, F);
        // Five frames are only 50 ms, well short of the autotune time, so the first correction
        // still falls inside the counted frames.
        for (int f = 0; f < 5; ++f)
            TovixAlgCoreMedsigproMesigproProcess(ps, me.ptr(), none.ptr(), none.ptr(), out.ptr(), mod.ptr());

        // Both baselines are taken after the module and the test's own rows exist, so only what
        // the frames request can change them.
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        int iCorrections = 0;
        for (int f = 0; f < 2000; ++f)
        {
            // The argument f * F + j is the running sample number (frame 2, j = 3 gives 23), which
            // keeps the sine continuous across frames. Channel 1 has twice the amplitude of
            // channel 0, so the channels differ.
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < F; ++j)
                    me.data[c][j] = float(std::sin(0.3 * (f * F + j) + c)) * (1.0f + float(c));
            TovixAlgCoreMedsigproMesigproProcess(ps, me.ptr(), none.ptr(), none.ptr(), out.ptr(), mod.ptr());
            // This adds up frames in which the correction is active, so the expected total of 2
            // also demands that each firing lasts a single frame.
            iCorrections += ps->psPreproExtcon->bActive ? 1 : 0;
            // The reset follows frame 1000, leaving 999 frames, or 9.99 s, which is enough for a
            // second autotune and another run through the 9 s of scenarios.
            if (f == 1000)
                TovixAlgCoreMedsigproMesigproReset(ps);
            // True at frames 250, 750, 1250 and 1750, so finishing jobs is itself part of what is
            // counted.
            if (f % 500 == 250)
                TovixAlgCoreMagsigenhInputspecFinishJobs(ps->psInputspec);
        }
        // Jobs still running could allocate after the counter is read, so they are finished first.
        TovixAlgCoreMagsigenhInputspecFinishJobs(ps->psInputspec);
        EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_EQ(iCorrections, 2);  // once before the reset, once after
        // Scenarios are numbered 0 to 2; the value 3 means that the last one has ended since the
        // reset.
        EXPECT_EQ(ps->psSysana->iActScenario, 3);

        EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
        // Unpublished here because the pool is destroyed when this pass's scope ends, after the
        // module has been freed.
        setTovixJobPool(nullptr);
    }
}
