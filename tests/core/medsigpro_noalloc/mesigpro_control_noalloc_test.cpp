// The ME top's frame with the control branch driving the generator (the
// carrier compensation searching, locking and started again by Adjust, the
// DC anti-field control on) allocates nothing (counting allocation
// functions, hence this program of its own).

#include "core/medsigpro/mesigpro.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

// 3,000 frames after a warm-up, Adjust, Stop and a reset among them: no
// heap allocation, no memory-manager block.
TEST(MesigproControlNoAlloc, ProcessResetAndTheTabsRequestsAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    // At 8000 Hz, bin 32 of the 512 transform and bin 128 of the 2048 one are both 500 Hz, so the
    // carrier compensation and the DC control look at the same carrier. The pilot bin 8 is 31.25
    // Hz.
    writeFileBytes(folder + "medsigpro_mesigpro.ini",
                   "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 2\niFftOrder = 512\n"
                   "bSignalgeneratorEnabled = 1\nbControlEnabled = 1\n"
                   "SiggeniNumChannelsWaveread = 0\nSiggeniNumChannelsSinegen = 2\nSiggeniNumChannelsNoise = 0\n"
                   "SiggeniNumChannelsDcgen = 2\nSiggeniNumChannelsTriggen = 0\nSiggeniNumChannelsChirpgen = 0\n"
                   "SiggeniNumChannelsColoredNoise = 0\n"
                   "ControlbActive = 1\nControliFftOrderHigh = 2048\nControlCarcanbActive = 1\n"
                   "ControlCarcaniNumWaitFrames = 1\nControlCarcaniNumSubbandsBW = 3\n"
                   "ControlCarcanpiErrorMEChannelCh0 = 0\nControlCarcanpiCenterSubbandCh0 = 32\n"
                   "ControlCarcanpiErrorMEChannelCh1 = 1\nControlCarcanpiCenterSubbandCh1 = 32\n"
                   "ControlCarcanfAmplitudeUpperLimit = 3\n"
                   "DCantifieldpiCostfunctionCarrierBin0 = 128\nDCantifieldpiCostfunctionPilotBin0 = 8\n"
                   "DCantifieldpiCostfunctionCarrierBin1 = 128\nDCantifieldpiCostfunctionPilotBin1 = 8\n"
                   "DCantifieldpbActiveControl0 = 1\nDCantifieldpbActiveControl1 = 1\n"
                   "DCantifieldpbInvertDirection1 = 1\nDCantifieldfControlI = -40\n");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 64;
    const float fs = 8000.0f;
    tTovixAlgCoreMedsigproMesigpro* ps = TovixAlgCoreMedsigproMesigproInit(psRoot, psProfiler, F, fs, 2, 0, 0, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psControl, nullptr);
    // Kept for the whole run, across the reset too, for the Adjust and Stop requests and for
    // reading the state.
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan = ps->psControl->psCarcan;
    ASSERT_NE(psCarcan, nullptr);
    TestRows<float> me(2, F), none(1, F), out(2, F), mod(2, F);
    // Carrier at bin 32 of 512 (bin 128 of 2048) with the compensation of the
    // last frame, and sidebands 8 DC bins away that follow the DC values.
    const double w = 2.0 * M_PI * 32.0 / 512.0, wd = 2.0 * M_PI * 8.0 / 2048.0;
    // Closes the loop: the input of a frame is built from the generator controls that the previous
    // frame left behind, so the control sees the effect of its own output. The generated rows in
    // out and mod are not fed back.
    auto frame = [&](int f) {
        const tTovixAlgCoreCommonSiggenExternalControl* psC = ps->psSiggenExternalControl;
        for (int c = 0; c < 2; ++c)
        {
            // An inactive sine channel counts as amplitude 0, whatever value its amplitude field
            // still holds.
            const double a = psC->psSingenControl->pbActive[c] ? psC->psSingenControl->pfAmplitude[c] : 0.0;
            // The control holds the phase in degrees, while std::sin needs radians.
            const double p = psC->psSingenControl->pfPhase[c] * M_PI / 180.0;
            const double d = psC->psDcgenControl->pfAmplitude[c];
            for (int j = 0; j < F; ++j)
            {
                // Running sample number, so the phase does not jump between frames: frame 10, j =
                // 5 gives 645.
                const double t = double(f) * F + j;
                // The compensation arrives with gain 0.8 and a phase shift of 2 rad. It cancels
                // the unit carrier at amplitude 1 / 0.8 = 1.25, below the limit of 3, and for
                // channel 0 at pi - 2 rad, about 65 degrees. The sidebands at 531.25 and 468.75 Hz
                // are equal for d = 0; d = 1 makes them about 0.136 and 0.018, so their imbalance
                // tells the sign of the DC value.
                me.data[c][j] = float(std::sin(w * t + 0.3 * c) + 0.8 * a * std::sin(w * t + p + 2.0) +
                                      0.05 * std::exp(d) * std::sin((w + wd) * t) +
                                      0.05 * std::exp(-d) * std::sin((w - wd) * t));
            }
        }
        TovixAlgCoreMedsigproMesigproProcess(ps, me.ptr(), none.ptr(), none.ptr(), out.ptr(), mod.ptr());
    };
    for (int f = 0; f < 5; ++f)
        frame(f);

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    int iDecisions = 0;
    // Counting goes on from the warm-up's last frame, which keeps the simulated signal continuous;
    // 3,000 frames of 8 ms are 24 s.
    for (int f = 5; f < 3005; ++f)
    {
        // Requests come before the frame, so the same frame already runs with them. The second
        // Adjust restarts the compensation 100 frames after the Stop at 2000.
        if (f == 10 || f == 2100)
            TovixAlgCoreMedsigproMesigproControlCarcanAdjust(psCarcan);
        if (f == 2000)
            TovixAlgCoreMedsigproMesigproControlCarcanStop(psCarcan);
        // Falls between the two Adjust calls, so the frames after it run from the reset state.
        if (f == 1500)
            TovixAlgCoreMedsigproMesigproReset(ps);
        frame(f);
        // Looks at channel 0 after each frame.
        iDecisions += psCarcan->peCurrentState[0] == TOVIX_CARCAN_STATE_DECIDE ? 1 : 0;
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    // Guards against an idle loop: a compensation that never got to deciding would pass the
    // allocation checks without testing them.
    EXPECT_GT(iDecisions, 100);

    // The module goes first, then the profiler, and last the memory root from which both were
    // made.
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
