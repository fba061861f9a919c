// The ME control branch while a tab works on it: a frame thread runs the
// branch with a simulated sensor; the test's thread, as the carrier
// compensation and DC anti-field tabs do, presses Adjust and Stop, writes
// error channels, centre subbands, carrier and pilot bins (also outside the
// spectrum), offsets, flags, gains and step sizes, switches the children's
// bActive, and reads what the tabs show.  Run under ThreadSanitizer it must
// be clean; in any build every output stays finite and every state valid.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "core/medsigpro/mesigpro_control.h"
#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"
#include "mesigpro_control_support.h"

namespace mesigpro_control_concurrency_tests
{

typedef tTovixAlgCoreMedsigproMesigproControl tControl;

class MeControlConcurrencyTest : public CoreRootTest
{
};

TEST_F(MeControlConcurrencyTest, TabWritesWhileFramesRun)
{
    // A real spectrum of 256 points has 256 / 2 + 1 = 129 bins, so valid bin indices run from 0 to
    // 128. The random bin writes further down are ranged against this number.
    const int F = 64, kFft = 256, kBins = kFft / 2 + 1, kFrames = 3000;
    // Both channels start on centre subband 20 and carrier bin 80. These match the tones the frame
    // thread synthesises, so both children have signal to work on before the first random write
    // moves them elsewhere.
    writeConfigFile("medsigpro_mesigpro.ini",
                    "ControlbActive = 1\nControliFftOrderHigh = 1024\nControlCarcanbActive = 1\n"
                    "ControlCarcaniNumSubbandsBW = 3\nControlCarcaniNumWaitFrames = 1\n"
                    "ControlCarcanpiErrorMEChannelCh0 = 0\nControlCarcanpiCenterSubbandCh0 = 20\n"
                    "ControlCarcanpiErrorMEChannelCh1 = 1\nControlCarcanpiCenterSubbandCh1 = 20\n"
                    "DCantifieldpiCostfunctionCarrierBin0 = 80\nDCantifieldpiCostfunctionPilotBin0 = 4\n"
                    "DCantifieldpiCostfunctionCarrierBin1 = 80\nDCantifieldpiCostfunctionPilotBin1 = 4\n"
                    "DCantifieldpbActiveControl0 = 1\nDCantifieldpbActiveControl1 = 1\nDCantifieldfControlI = -40\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
    tControl* ps = TovixAlgCoreMedsigproMesigproControlInit(psRoot, psRootProfiler, psList, F, F, 8000.0f, 8000.0f, 2,
                                                            2, kFft, kBins);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psCarcan, nullptr);
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlReset(ps), 0);
    // Both child pointers are borrowed from ps and are used only until ps is freed at the end.
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCc = ps->psCarcan;
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc = ps->psDcantifield;

    // The generator's records (the frame thread alone touches them).
    GeneratorRecords gen(2, 2);
    std::atomic<bool> bDone(false);
    // A plain bool is enough here: only the frame thread writes it once that thread runs, and the
    // test reads it after join, which orders the two accesses. bDone has to be atomic because it
    // is polled while the frames still run.
    bool bFinite = true;
    std::thread frames([&] {
        Rows me(2, F);
        // The phase step per sample puts the base tone at 20 cycles per 256 samples, which is bin
        // 20. The third term below uses 4 * w, which lands on bin 80.
        const double w = 2.0 * M_PI * 20.0 / kFft;
        for (int k = 0; k < kFrames; ++k)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < F; ++n)
                {
                    // The sample index runs on across frames (frame 1 starts at t = 64), so the
                    // tones have no phase jump at frame borders.
                    const double t = double(k) * F + n;
                    // The generator records feed back into the next frame's input: an active sine
                    // is added at the base tone with its recorded amplitude and phase, and dcAmp
                    // scales the bin 80 tone. Adding c shifts the phase by one radian between the
                    // channels.
                    me.data[c][n] = float(std::sin(w * t + c) + (gen.sineOn[size_t(c)] ? 0.5 * gen.sineAmp[size_t(c)] * std::sin(w * t + gen.sinePhase[size_t(c)]) : 0.0) +
                                          0.1 * (1.0 + gen.dcAmp[size_t(c)]) * std::sin(4.0 * w * t));
                }
            TovixAlgCoreMedsigproMesigproControlProcess(ps, me.rows(), me.rows(), nullptr, &gen.control);
            // Checking after each frame catches a NaN or infinity that later frames might
            // overwrite. The && chain keeps the flag false once it has failed.
            for (int c = 0; c < 2; ++c)
                bFinite = bFinite && std::isfinite(gen.sineAmp[size_t(c)]) && std::isfinite(gen.sinePhase[size_t(c)]) &&
                          std::isfinite(gen.dcAmp[size_t(c)]);
        }
        bDone.store(true);
    });

    // The fixed seed repeats the sequence of choices with the same library, but how they
    // interleave with frames still varies from run to run.
    std::mt19937 rng(11);
    // Values 12 and 13 of pick have no case of their own and reach default, so about one pass in
    // seven reads instead of writing. The bin range is -20 to 258, well past both ends of 0 to
    // 128.
    std::uniform_int_distribution<int> pick(0, 13), ch(0, 1), bin(-20, 2 * kBins), bit(0, 1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    int iWrites = 0;
    // Volatile keeps the compiler from dropping the sum of the displayed values as unused.
    volatile float sink = 0.0f;
    // Runs until the frames are finished, and for at least 50 passes even if they finish early.
    while (!bDone.load() || iWrites < 50)
    {
        const int c = ch(rng);
        switch (pick(rng))
        {
        case 0:
            TovixAlgCoreMedsigproMesigproControlCarcanAdjust(psCc);
            break;
        case 1:
            TovixAlgCoreMedsigproMesigproControlCarcanStop(psCc);
            break;
        case 2:
            // The remainder keeps the sign of its left operand, so the result spans -4 to 2:
            // channels 0 and 1 plus invalid numbers on both sides.
            TovixAlgCoreFieldStore(&psCc->piErrorMEChannel[c], bin(rng) % 4 - 1);
            break;
        case 3:
            TovixAlgCoreFieldStore(&psCc->piCenterSubband[c], bin(rng));
            break;
        case 4:
            TovixAlgCoreFieldStore(&psDc->piCostfunctionCarrierBin[c], bin(rng));
            break;
        case 5:
            // Division truncates toward zero, giving -2 to 32, so negative pilot bins occur too.
            TovixAlgCoreFieldStore(&psDc->piCostfunctionPilotBin[c], bin(rng) / 8);
            break;
        case 6:
            // Each store stands alone, so a frame may see the new offset with the old direction or
            // active flag. The same holds for the other groups of stores.
            TovixAlgCoreFieldStore(&psDc->pfOffset[c], value(rng));
            TovixAlgCoreFieldStore(&psDc->pbInvertDirection[c], T_BOOL(bit(rng)));
            TovixAlgCoreFieldStore(&psDc->pbActiveControl[c], T_BOOL(bit(rng)));
            break;
        case 7:
            // The gains reach down to zero (0 to 0.002 and 0 to 0.02), and the smoothing constant
            // covers 0 to 1.
            TovixAlgCoreFieldStore(&psDc->fControlI, 1e-3f * (1.0f + value(rng)));
            TovixAlgCoreFieldStore(&psDc->fControlP, 1e-2f * (1.0f + value(rng)));
            TovixAlgCoreFieldStore(&psDc->fSmoothingConstant, 0.5f + 0.5f * value(rng));
            break;
        case 8:
            TovixAlgCoreFieldStore(&psCc->fPhaseRangeMin, 0.01f * (1.0f + value(rng)));
            TovixAlgCoreFieldStore(&psCc->fAmplitudeRangeMin, 0.1f * (1.0f + value(rng)));
            TovixAlgCoreFieldStore(&psCc->fAmplitudeUpperLimit, 2.0f + value(rng));
            TovixAlgCoreFieldStore(&psCc->iNumWaitFrames, 1 + bit(rng));
            break;
        case 9:
            TovixAlgCoreFieldStore(&psCc->pfPhaseInitial[c], 90.0f * value(rng));
            TovixAlgCoreFieldStore(&psCc->pfAmplitudeInitial[c], 1.0f + value(rng));
            TovixAlgCoreFieldStore(&psCc->pfPhaseRangeInitial[c], 45.0f);
            TovixAlgCoreFieldStore(&psCc->pfFrequency[c], 600.0f + 100.0f * value(rng));
            TovixAlgCoreFieldStore(&psCc->bUseCurrentAsInitial, T_BOOL(bit(rng)));
            break;
        case 10:
            // The filter bank may go off while psCc stays active; the next case turns it back on
            // and toggles psDc instead.
            TovixAlgCoreFieldStore(&ps->psAnaFB->bActive, T_BOOL(bit(rng)));
            TovixAlgCoreFieldStore(&psCc->bActive, T_BOOL(1));
            break;
        case 11:
            TovixAlgCoreFieldStore(&ps->psAnaFB->bActive, T_BOOL(1));
            TovixAlgCoreFieldStore(&psDc->bActive, T_BOOL(bit(rng)));
            break;
        default:
            // What the tabs show.
            sink = TovixAlgCoreFieldLoad(&psCc->pfGain[c]) + TovixAlgCoreFieldLoad(&psCc->pfPhase[c]) +
                   TovixAlgCoreFieldLoad(&psCc->pfAmplitude[c]) + TovixAlgCoreFieldLoad(&psCc->pfPhaseCurrentRange[c]) +
                   float(TovixAlgCoreMedsigproMesigproControlCarcanState(psCc, c)) +
                   float(TovixAlgCoreFieldLoad(&psCc->peCurrentStateDomain[c])) +
                   float(TovixAlgCoreFieldLoad(&psCc->peCurrentStateDirection[c])) +
                   TovixAlgCoreFieldLoad(&psDc->pfSmoothedCostfunction[c]) + TovixAlgCoreFieldLoad(&psDc->pfOutput[c]) +
                   TovixAlgCoreFieldLoad(&psDc->pfLowerSideband[c]);
            break;
        }
        ++iWrites;
    }
    // Joining must come before the plain reads below and before the free, since the frame thread
    // uses ps until it ends. The checks from here on are EXPECT, so a failure still reaches the
    // free.
    frames.join();
    EXPECT_TRUE(bFinite);
    for (int c = 0; c < 2; ++c)
    {
        const int iState = TovixAlgCoreMedsigproMesigproControlCarcanState(psCc, c);
        EXPECT_TRUE(iState >= 0 && iState <= 3) << iState;
        EXPECT_TRUE(std::isfinite(psDc->pfOutput[c]));
        EXPECT_TRUE(std::isfinite(psDc->pfControlIPart[c]));
    }
    (void)sink;
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlFree(ps), 0);
}

}  // namespace mesigpro_control_concurrency_tests
