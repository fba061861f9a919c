// A tab's thread writes every tab-bound field of the running medical chain
// (demodulation types and the low-pass design, stage switches, filter
// flags, gains, the active shielding's constants, flags and weights) while
// the processing thread runs frames: every output stays finite.  Under the
// thread sanitizer the same run shows that the accesses are well-defined.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/opmenhancement.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace medsigpro_concurrency_tests
{

class MedsigproConcurrencyTest : public CoreRootTest
{
};

TEST_F(MedsigproConcurrencyTest, TabWritesWhileFramesRun)
{
    const int F = 64;
    const float fs = 44100.0f;
    writeConfigFile("medsigpro.ini", "bSigenhEnabled = 1\nbMesigproEnabled = 1\nbOpmEnhancementEnabled = 1\n"
                                     "iNumberOfOpmEnhancementInputChannels = 4\n");
    writeConfigFile("medsigpro_mesigpro.ini",
                    "iNumMe = 2\niNumModIn = 0\niNumSppIn = 1\niNumModOut = 2\nbMEPreproEnabled = 1\n"
                    "bSppPreproEnabled = 1\nbSRCEnabled = 1\nbPostprocessingEnabled = 1\nbSignalgeneratorEnabled = 1\n"
                    "PostprobActive = 1\nPreprobGainAndDelayEnabled = 1\n");
    writeConfigFile("opm_enhancement.ini", "bOpmEnhancementActive = 1\nbActiveShieldingEnabled = 1\n"
                                           "bActiveShieldingActive = 1\n"
                                           "iNumberOfOutputChannelsPerActiveShieldedSensor = 6\n");
    tTovixAlgCoreMedsigpro* ps = TovixAlgCoreMedsigproInit(psRoot, psRootProfiler, F, fs, 1, 4, 1, 2, nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    tTovixAlgCoreMedsigproMesigpro* psMe = ps->psSigenh->psMesigpro;
    ASSERT_NE(psMe, nullptr);
    ASSERT_NE(psMe->psMePrepro, nullptr);
    tTovixAlgCoreMedsigproMesigproPrepro* psPre = psMe->psMePrepro;
    ASSERT_NE(psPre->psDemodulation, nullptr);
    ASSERT_NE(psPre->psGainAndDelay, nullptr);
    ASSERT_NE(ps->psSigenh->psOpmenhancement, nullptr);
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield = ps->psSigenh->psOpmenhancement->psActiveshielding;
    ASSERT_NE(psShield, nullptr);
    // The thread writes entry 0 of the sensor flags and row 0 of the weights, so a shielded sensor
    // has to exist. The six output channels per sensor configured above are the bound behind the i
    // % 6 column index.
    ASSERT_EQ(psShield->iNumberOfActiveShieldedSensors, 1);

    // The release store after the last frame pairs with the acquire load in the thread, whose loop
    // has no other exit.
    std::atomic<bool> bDone{false};
    // The assertions that can return early stand before this point: leaving the function while the
    // thread is still joinable would end the process through std::terminate. From here on,
    // failures are collected in bFinite or reported by EXPECT, so the join is reached.
    std::thread tab([&] {
        unsigned i = 0;
        while (!bDone.load(std::memory_order_acquire))
        {
            ++i;
            tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemod = psPre->psDemodulation;
            // i % 6 has the same parity as i, so entry 0 receives the types 0, 2 and 4 and entry 1
            // the types 1, 3 and 5.
            TovixAlgCoreFieldStore(&psDemod->peDemodulationType[i % 2], int(i % 6));
            // Every sixteenth pass sets the low-pass anew while frames run. i = 16 and 48 pass 6
            // with NaN, i = 32 passes 4 with NaN and i = 64 passes 4 with 80, so the NaN argument
            // must not show up in the outputs either.
            if (i % 16 == 0)
                TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(psDemod, i % 32 == 0 ? 4 : 6,
                                                                          i % 64 == 0 ? 80.0f : std::nanf(""));
            TovixAlgCoreFieldStore(&psPre->psPreFilter->pbActive[i % 2], T_BOOL(i % 3 == 0));
            // The gains run from 0.5 to 4.5 and are never 0, which would mute the row.
            TovixAlgCoreFieldStore(&psPre->psGainAndDelay->psGain->pfGains[i % 2], 0.5f + float(i % 5));
            TovixAlgCoreFieldStore(&psMe->bPostprocessingEnabled, T_BOOL(i % 7 != 0));
            TovixAlgCoreFieldStore(&psPre->bPostFilterEnabled, T_BOOL(i % 5 != 0));
            TovixAlgCoreFieldStore(&psShield->fProportionalControlConstant, 0.001f * float(i % 10));
            TovixAlgCoreFieldStore(&psShield->fIntegralControlConstant, 0.0001f * float(i % 10));
            TovixAlgCoreFieldStore(&psShield->fControlTargetValue, 0.01f * float(i % 3));
            TovixAlgCoreFieldStore(&psShield->pbSensorMeasuresTotalField[0], T_BOOL(i % 2));
            TovixAlgCoreFieldStore(&psShield->ppfOutputWeights[0][i % 6], float(i % 4) - 1.5f);
        }
    });
    Rows aux(1, F), in(4, F), amb(1, F), lsp(1, F), out(2, F);
    bool bFinite = true;
    // The first non-finite sample ends the loop early, and control still passes through the join
    // and the free below.
    for (int f = 0; f < 400 && bFinite; ++f)
    {
        // f * F + k carries the phase across the frame border: frame 0 ends at index 63 and frame
        // 1 starts at 64. The amplitudes rise from 1.0 to 1.9 over the channels.
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < F; ++k)
                in.data[c][k] = std::cos(0.3f * float(f * F + k) + float(c)) * (1.0f + 0.3f * float(c));
        TovixAlgCoreMedsigproProcess(ps, aux.rows(), in.rows(), amb.rows(), nullptr, lsp.rows(), out.rows());
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < F; ++k)
                bFinite = bFinite && std::isfinite(ps->ppfMedInEnh[c][k]);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < F; ++k)
                bFinite = bFinite && std::isfinite(out.data[c][k]);
    }
    // The thread works on pointers into the module's memory, so it is stopped and joined before
    // the module is freed.
    bDone.store(true, std::memory_order_release);
    tab.join();
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

}  // namespace medsigpro_concurrency_tests
