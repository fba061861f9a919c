// A tab's thread writes what the tabs of the signal analysis, the input
// spectrum analyser and the system analysis write (autotune switch and
// target, the analyser's subbands and centre bins, the smoothing constant,
// the run flags and the start / stop / restart requests) while the ME top
// runs its frames: no data race (ThreadSanitizer), every output finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "core/medsigpro/mesigpro.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace mesigpro_analysis_concurrency_tests
{

// Runs the ME top and a simulated tab thread side by side on one shared instance. Init builds the
// modules from a written ini file, then the tab loops over field stores and requests while the
// test's own thread feeds sine frames through Process. Two atomics link the threads: a write
// counter that keeps the frames going until enough writes have landed, and a stop flag. The tab
// has to be joined before the instance is freed, because it writes straight into it.
class MesigproAnalysisConcurrencyTest : public CoreRootTest
{
};

TEST_F(MesigproAnalysisConcurrencyTest, TabWritesWhileFramesRun)
{
    // The analyses have to be enabled here, since the pointers checked below are what the tab
    // writes through. The channel counts repeat those passed to Init.
    writeConfigFile("medsigpro_mesigpro.ini",
                    "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 2\niFftOrder = 512\n"
                    "bMEPreproEnabled = 1\nPreprobDemodulationEnabled = 0\nPreprobPreFilterEnabled = 0\n"
                    "PreprobPostFilterEnabled = 0\nPreprobGainAndDelayEnabled = 1\n"
                    "bSignalgeneratorEnabled = 1\nbSystemAnalysisEnabled = 1\nbSignalAnalysisEnabled = 1\n"
                    "bInputspecEnabled = 1\nInputspeciFftOrder = 2048\nInputspecfFrequencyAna = 40\n"
                    "SiggeniNumChannelsWaveread = 2\nSiggeniNumChannelsSinegen = 2\nSiggeniNumChannelsDcgen = 2\n"
                    "SiggeniNumChannelsChirpgen = 2\n"
                    "SysanaiNumScenarios = 2\nSysanapfScenarioTimeSc0 = 0.3\nSysanapfScenarioTimeSc1 = 0.3\n"
                    "SysanappiModesSc0Ch0 = SINE\nSysanappfAmplitudeStopSc0Ch0 = 1\n"
                    "SysanappfAmplitudeStepAmpSc0Ch0 = 0.1\nSysanappfAmplitudeStepTimeSc0Ch0 = 0.05\n"
                    "SysanappfFrequencyStartSc0Ch0 = 40\nSysanappiModesSc1Ch1 = RAMP\n"
                    "SysanappfAmplitudeStopSc1Ch1 = 1\nSysanappfAmplitudeStepTimeSc1Ch1 = 0.1\n"
                    "SiganaTdAnalysisfTimeTillAutotune = 0.05\nSiganaTdAnalysisfDelaySizeInSeconds = 0.1\n");
    const int F = 10;
    tTovixAlgCoreMedsigproMesigpro* ps =
        TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, F, 1000.0f, 2, 0, 0, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproMesigproSigana* psSigana = ps->psSigana;
    tTovixAlgCoreMedsigproMesigproSysana* psSysana = ps->psSysana;
    tTovixAlgCoreMagsigenhInputspec* psInputspec = ps->psInputspec;
    // Fatal checks belong before the thread starts: returning early with a joinable std::thread
    // would terminate the whole test program.
    ASSERT_NE(psSigana, nullptr);
    ASSERT_NE(psSysana, nullptr);
    ASSERT_NE(psInputspec, nullptr);

    std::atomic<bool> bDone{false};
    std::atomic<int> iWrites{0};
    std::thread tab([&] {
        for (int k = 0; !bDone.load(); ++k)
        {
            TovixAlgCoreFieldStore(&psSigana->psTdana->bAutotune, T_BOOL(k % 2));
            TovixAlgCoreFieldStore(&psSigana->psTdana->fTargetAmplitude, float(1000 + k % 7));
            // Runs from -100 to 199, so negative subbands are stored as well; the carrier below
            // runs the opposite way, from 200 down to -99.
            TovixAlgCoreFieldStore(&psSigana->psSpec->iSubbandSig, k % 300 - 100);
            TovixAlgCoreFieldStore(&psSigana->psSpec->iSubbandCarrier, 200 - k % 300);
            // Alternates between the two channels with values from -50 to 549, past both ends of
            // the 257 bins of a real 512-point spectrum.
            TovixAlgCoreFieldStore(&psSigana->psSpec->piCenterSubband[k % 2], k % 600 - 50);
            TovixAlgCoreFieldStore(&psInputspec->fSmoothingConstant, 0.5f + 0.1f * float(k % 5));
            TovixAlgCoreFieldStore(&psSysana->bScenariosRunning, T_BOOL(k % 3 == 0));
            TovixAlgCoreFieldStore(&psSysana->bActiveOnStart, T_BOOL(k % 5 == 0));
            // Cycles through the request codes 1, 2 and 3.
            TovixAlgCoreMedsigproMesigproSysanaRequest(psSysana, 1 + k % 3);
            // Counted after the whole round, so 2000 means 2000 complete sets of writes.
            iWrites.fetch_add(1);
        }
    });
    TestRows<float> me(2, F), none(1, F), out(2, F), mod(2, F);
    bool bFinite = true;
    // Frames until the tab has written many times (and at least 3000).
    for (int f = 0; f < 3000 || iWrites.load() < 2000; ++f)
    {
        // The sample index f * F + j continues across frames, so the sine has no jumps at frame
        // borders; channel 1 leads by one radian.
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < F; ++j)
                me.data[c][j] = float(std::sin(0.2 * (f * F + j) + c));
        TovixAlgCoreMedsigproMesigproProcess(ps, me.ptr(), none.ptr(), none.ptr(), out.ptr(), mod.ptr());
        // Collected in one flag, so a bad sample neither floods the log nor leaves the loop before
        // the join.
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < F; ++j)
                bFinite = bFinite && std::isfinite(out.data[c][j]) && std::isfinite(mod.data[c][j]);
    }
    bDone.store(true);
    tab.join();
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

}  // namespace mesigpro_analysis_concurrency_tests
