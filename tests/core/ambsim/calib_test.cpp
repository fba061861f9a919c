// The calibration container: the enable corrections of its keys (each with
// its warning, the spectra then copied through), and the three phases in a
// closed loop of one loudspeaker and one microphone (room: half the
// loudspeaker spectrum two frames later): the room estimation's excitation,
// then the delay module and the equaliser switched on by its result (the
// video asked to start), then state 2 with exactly one completion call and
// the equaliser's gains still applied.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <iostream>
#include <string>

#include "ambsim_fixture.h"
#include "core/ambsim/calib.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace core_ambsim_calib_test {

namespace
{

typedef tTovixAlgCoreAmbsimCalib tCalib;

const int kF = 64;
const float kFs = 16000.0f;
const int kN = 256;
const int kB = kN / 2 + 1;

void countCall(void* pv, int)
{
    ++*static_cast<int*>(pv);
}

void fillGenerated(TestRows<tTovixAlgCoreComplex>& gen, TestRows<tTovixAlgCoreComplex>& ref, int t)
{
    for (int b = 0; b < kB; ++b)
    {
        const float m = 0.2f + 0.01f * float(b % 37);
        const float p = 0.7f * float(b) + 1.3f * float(t);
        gen.data[0][b] = {m * std::cos(p), m * std::sin(p)};
        ref.data[0][b] = {0.8f * m * std::cos(p + 0.4f), 0.8f * m * std::sin(p + 0.4f)};
    }
}

}  // namespace

class CalibTest : public AmbsimTest
{
protected:
    tCalib* make(const std::string& ini, tTovixAlgCoreAmbsimVidplay* psVid = nullptr)
    {
        return TovixAlgCoreAmbsimCalibInit(psRoot, psRootProfiler, loadAmbsimIni(ini), psVid, "Calib", "Calibration",
                                           "Ambsim", kF, kFs, kN, 1, 1, 1, 0);
    }
};

TEST_F(CalibTest, EnablesAreCorrectedAndTheSpectraCopiedThrough)
{
    struct Case
    {
        const char* ini;
        const char* warning;
    };
    const Case cases[] = {
        {"AmbsimCalibbDelayEnabled = true\n", "Room estimation is deactivated! Deactivate equlizer and delay."},
        {"AmbsimCalibbRoomestEnabled = true\n", "Only room estimation is active! Deactivate room estimation."},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tCalib* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        if (c.warning != nullptr)
        {
            EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1);
        }
        EXPECT_EQ(ps->bRoomestEnabled + ps->bDelayEnabled + ps->bEqualEnabled, 0);
        EXPECT_EQ(ps->psRoomest, nullptr);
        TestRows<tTovixAlgCoreComplex> gen(1, kB), ref(1, kB), mic(1, kB), out(1, kB);
        fillGenerated(gen, ref, 3);
        TovixAlgCoreAmbsimCalibProcess(ps, ref.ptr(), mic.ptr(), gen.ptr(), out.ptr());
        for (int b = 0; b < kB; ++b)
            ASSERT_EQ(out.data[0][b].re, gen.data[0][b].re);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iCalibState), int(TOVIX_CALIB_STATE_TO_RUN));
        EXPECT_EQ(TovixAlgCoreAmbsimCalibFree(ps), 0);
    }
}

// Jobs run at once here (no pool): the phases follow frame by frame.
TEST_F(CalibTest, ThreePhasesEndInStateTwoWithOneCompletion)
{
    struct Case
    {
        const char* extra;
        bool bEqual;
    };
    const Case cases[] = {
        {"AmbsimCalibbEqualEnabled = true\n", true},
        {"", false},  // room estimation and delay: never state 2, the delayed spectra out
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bEqual);
        const std::string ini = std::string("AmbsimCalibbRoomestEnabled = true\nAmbsimCalibbDelayEnabled = true\n") +
                                c.extra +
                                "AmbsimCalibRoomestfNlmsTime[s] = 0.5\nAmbsimCalibRoomesteMappingSwitch = 2\n"
                                "AmbsimCalibEqualeAdaptSwitch = 1\nAmbsimCalibEqualbTimeSmoothEnabled = false\n"
                                "AmbsimCalibEqualfAdaptationFactor[dB/s] = -7250\n";
        loadAmbsimIni(ini);
        tTovixAlgCoreAmbsimVidplay* psVid = TovixAlgCoreAmbsimVidplayInit(
            psRoot, psRootProfiler, psList, nullptr, "Vidplay", "Video player", "Ambsim", kF, kFs, "v.ogv", 0, 0);
        ASSERT_NE(psVid, nullptr);
        tCalib* ps = TovixAlgCoreAmbsimCalibInit(psRoot, psRootProfiler, psList, psVid, "Calib", "Calibration",
                                                 "Ambsim", kF, kFs, kN, 1, 1, 1, 0);
        ASSERT_NE(ps, nullptr);
        int iCalls = 0;
        TovixAlgCoreAmbsimCalibSetCallback(ps, &countCall, &iCalls);
        ASSERT_EQ(TovixAlgCoreAmbsimCalibReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->psDelay->bActive), 0);
        TestRows<tTovixAlgCoreComplex> gen(1, kB), ref(1, kB), mic(1, kB), out(1, kB);
        std::deque<TestRows<tTovixAlgCoreComplex>> played(2, TestRows<tTovixAlgCoreComplex>(1, kB));
        MessageCapture messages;
        int iRoomDoneAt = -1, iDoneAt = -1;
        const int iMeasureFrames = ps->psRoomest->iFramesPerLsp;
        for (int t = 0; t < 3000; ++t)
        {
            fillGenerated(gen, ref, t);
            TovixAlgCoreAmbsimCalibProcess(ps, ref.ptr(), mic.ptr(), gen.ptr(), out.ptr());
            if (iRoomDoneAt < 0 && TovixAlgCoreFlagLoad(&ps->psDelay->bActive))
                iRoomDoneAt = t;
            if (iDoneAt < 0 && TovixAlgCoreFlagLoad(&ps->iCalibState) == TOVIX_CALIB_STATE_DONE)
                iDoneAt = t;
            // The room: half of what was played two frames ago.
            played.push_front(out);
            played.pop_back();
            for (int b = 0; b < kB; ++b)
                mic.data[0][b] = {0.5f * played[1].data[0][b].re, 0.5f * played[1].data[0][b].im};
        }
        EXPECT_EQ(iRoomDoneAt, iMeasureFrames - 1);
        EXPECT_EQ(messages.count("Room estimation: Done", TOVIX_MESSAGE_DEBUG), 1);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&psVid->iVideoPlayerState), int(TOVIX_VIDPLAY_START));
        EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->psRoomest->bActive), 0);
        std::cout << "room estimation done at frame " << iRoomDoneAt << ", measured delay "
                  << ps->pppiFrameDelayMatrix[0][0][0] << " frames, calibration done at frame " << iDoneAt << "\n";
        EXPECT_LE(std::abs(ps->pppiFrameDelayMatrix[0][0][0] - 2), 1);
        if (c.bEqual)
        {
            EXPECT_GT(iDoneAt, iRoomDoneAt + 250);  // more than trunc(16000) / 64 steps
            EXPECT_EQ(iCalls, 1);
            // Still applied after convergence: out = G x generated.
            for (int b = 0; b < kB; ++b)
                ASSERT_NEAR(out.data[0][b].re, ps->psEqual->ppfEqualFilterMatrix[0][b] * gen.data[0][b].re, 1e-6f);
            EXPECT_NEAR(ps->psEqual->ppfEqualFilterMatrix[0][9], 1.6f, 0.02f);
        }
        else
        {
            EXPECT_EQ(iDoneAt, -1);
            EXPECT_EQ(iCalls, 0);
            // The delayed generated spectra: the input of the measured delay before.
            const int d = ps->psDelay->ppiGenFrameDelayAverage[0][0];
            TestRows<tTovixAlgCoreComplex> expected(1, kB), unused(1, kB);
            fillGenerated(expected, unused, 2999 - d);
            for (int b = 0; b < kB; ++b)
                ASSERT_EQ(out.data[0][b].re, expected.data[0][b].re) << b;
        }
        ASSERT_EQ(TovixAlgCoreAmbsimCalibReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iCalibState), int(TOVIX_CALIB_STATE_TO_RUN));
        EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->psRoomest->bActive), 1);
        EXPECT_EQ(TovixAlgCoreAmbsimCalibFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(psVid), 0);
    }
}

// The same with a pool of two workers: the room estimation's result and the
// equaliser's completion run beside the frames, which go on back to back
// until state 2 (the handler's delays and mapping are published before the
// modules are switched on; run under the thread sanitizer in the sanitizer
// build).
TEST_F(CalibTest, PhasesWithJobsOnAPool)
{
    const std::string ini = "AmbsimCalibbRoomestEnabled = true\nAmbsimCalibbDelayEnabled = true\n"
                            "AmbsimCalibbEqualEnabled = true\n"
                            "AmbsimCalibRoomestfNlmsTime[s] = 0.5\nAmbsimCalibRoomesteMappingSwitch = 2\n"
                            "AmbsimCalibEqualeAdaptSwitch = 1\nAmbsimCalibEqualbTimeSmoothEnabled = false\n"
                            "AmbsimCalibEqualfAdaptationFactor[dB/s] = -7250\n";
    TovixJobPool* pPool = createJobPool(2, 16);
    ASSERT_NE(pPool, nullptr);
    TovixJobPool* pBefore = tovixJobPool();
    setTovixJobPool(pPool);
    tCalib* ps = make(ini);
    ASSERT_NE(ps, nullptr);
    int iCalls = 0;
    TovixAlgCoreAmbsimCalibSetCallback(ps, &countCall, &iCalls);
    ASSERT_EQ(TovixAlgCoreAmbsimCalibReset(ps), 0);
    TestRows<tTovixAlgCoreComplex> gen(1, kB), ref(1, kB), mic(1, kB), out(1, kB);
    std::deque<TestRows<tTovixAlgCoreComplex>> played(2, TestRows<tTovixAlgCoreComplex>(1, kB));
    int t = 0;
    for (; t < 2000000 && TovixAlgCoreFlagLoad(&ps->iCalibState) != TOVIX_CALIB_STATE_DONE; ++t)
    {
        fillGenerated(gen, ref, t);
        TovixAlgCoreAmbsimCalibProcess(ps, ref.ptr(), mic.ptr(), gen.ptr(), out.ptr());
        played.push_front(out);
        played.pop_back();
        for (int b = 0; b < kB; ++b)
            mic.data[0][b] = {0.5f * played[1].data[0][b].re, 0.5f * played[1].data[0][b].im};
    }
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iCalibState), int(TOVIX_CALIB_STATE_DONE)) << t;
    EXPECT_EQ(TovixAlgCoreAmbsimCalibReset(ps), 0);  // waits for the completion job
    EXPECT_EQ(iCalls, 1);
    EXPECT_EQ(TovixAlgCoreAmbsimCalibFree(ps), 0);
    setTovixJobPool(pBefore);
    delete pPool;
}

}  // namespace core_ambsim_calib_test
