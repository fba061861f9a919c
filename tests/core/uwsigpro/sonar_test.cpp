// The sonar skeleton from hand-written "sonar.ini" (and "uwsigpro.ini")
// texts through the real reader: the derived sizes at 44.1 kHz / 64 against
// their closed forms, the clamps with their warnings as a table of cases,
// the ping cycle frame by frame (which frames are processed, input
// blanking, the frame of each detection job, the buffer toggle), a constant
// correlation frame summed into exactly 29 samples per range cell, the
// published result sets, without and with a pool of two workers; the
// dropped-ping path with a job held by a latch, and reset and free waiting
// for a held job, leaving nothing allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/delay.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/jobs.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const int kSonarF = 64;
const float kSonarFs = 44100.0f;

// Every child switched off but the detection (whose job step the test
// gives) and the receive beamformer's switch (the beam count).
const char kSkeletonIni[] =
    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = false\n"
    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\nEnableOutputNormalization = false\n"
    "ActivatePreprocAndAnalysisFilterbank = false\nActivatePostprocAndAnalysisFilterbank = false\n"
    "EnableDetection = true\nEnableReceiveBeamformer = true\n";

class SonarTest : public CoreRootTest
{
protected:
    tTovixAlgCoreSonar* init(const std::string& text, float fDelay = 0.0f, int iHyd = 2, int iProj = 2)
    {
        if (!text.empty())
            writeConfigFile("sonar.ini", text);
        return TovixAlgCoreSonarInit(psRoot, psRootProfiler, kSonarF, kSonarFs, iHyd, iProj, fDelay);
    }
};

TEST_F(SonarTest, DerivedSizesAt44kHz)
{
    struct Case
    {
        const char* name;
        std::string text;
        float fDelay;
        int iHardwareDelayFrames;
    };
    const Case cases[] = {
        {"no sonar.ini", "", 0.0f, 0},
        {"skeleton file", kSkeletonIni, 0.0f, 0},
        {"sound card delay (frame buffer 1024)", kSkeletonIni, 7326.0f / 44100.0f, 114},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        tTovixAlgCoreSonar* ps = init(c.text, c.fDelay);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iDetectionFrames, 460);        // ceil(2 * 500 / 1500 / (64 / 44100))
        EXPECT_EQ(ps->iRangeCellSamples, 29);        // nearest(29.4)
        EXPECT_EQ(ps->iNumRangeCells, 1016);         // ceil(460 * 64 / 29)
        EXPECT_EQ(ps->iNumBeams, 61);                // 120 / 2, made odd
        EXPECT_EQ(ps->iFramesBetweenPings, 690);     // ceil(1 s / T)
        EXPECT_EQ(ps->iPulseFrames, 7);              // ceil(0.01 s / T)
        EXPECT_EQ(ps->iPulseSamples, 448);
        EXPECT_EQ(ps->iDetectorInputLength, 1031);   // 0.01 * 1500 / 1 + 1016
        EXPECT_EQ(ps->fFseCenterFrequency, 12050.0f);  // (44100 - 20000) / 2
        EXPECT_EQ(ps->iLowerBin, 5);
        EXPECT_EQ(ps->iUpperBin, 64);
        EXPECT_EQ(ps->iFftSize, 128);
        EXPECT_EQ(ps->iNumBins, 65);
        EXPECT_EQ(ps->iHardwareDelayFrames, c.iHardwareDelayFrames);
        EXPECT_EQ(ps->iHardwareDelaySamples, 64 * c.iHardwareDelayFrames);
        EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[0], 64 * c.iHardwareDelayFrames);
        EXPECT_NEAR(ps->fPingInterval, 690 * 64 / 44100.0, 1e-6);
        EXPECT_EQ(ps->iDetectionFrameIndex, 460);  // the window starts closed
        EXPECT_EQ(ps->iNumPseudoOmniDirections, 181);
        EXPECT_EQ(ps->iBeamAreaWidth, 40);
        EXPECT_EQ(ps->iDecisionMapNumRangeCells, 101);
        EXPECT_EQ(ps->iDecisionMapNumAzimuthCells, 73);
        EXPECT_EQ(ps->iDecisionMapNumElevationCells, 1);
        EXPECT_EQ(ps->iNumPredictionPoints, 9);
        EXPECT_EQ(ps->psRxArray->Params.iNumElements, 2);
        EXPECT_EQ(ps->psTxArray->Params.iNumElements, 2);
        EXPECT_EQ(ps->peSigType[0], c.text.empty() ? 2 : 1);
        EXPECT_TRUE(messages.contains("Initialization of the sonar processing module...", 0));
        EXPECT_TRUE(messages.contains("Center frequency out of range. Set to max. possible value!", 2));
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

// The detector's buffers are bounded by TOVIX_SONAR_MAX_DETECTOR_VALUES
// (spreads x input length x beams): the longest range at 1 m cells is
// built; finer cells or more spreads at that range with 61 beams are refused
// with the message naming the keys (a 10 kB file at 0.25 m cells made a
// sonar of 10 million values per buffer, 1.2 GB, before).
TEST_F(SonarTest, DetectorBuffersAreBounded)
{
    struct Case
    {
        const char* pcKeys;
        bool bBuilt;
        double dValues;  // spreads x input length x beams
    } cases[] = {
        {"", true, 1.0 * 1031 * 61},
        // The longest range at 1 m cells (a narrow fan keeps the test small).
        {"DetDetectionRange = 20000\nRxBfFanWidth = 20\n", true, 1.0 * (40552 + 15) * 11},
        {"DetDetectionRange = 20000\nDetTrackRangeCellLength = 0.25\n", false, 1.0 * (168000 + 60) * 61},
        {"DetDetectionRange = 20000\nMchCorrNumberSpreads = 2\n", false, 2.0 * (40552 + 15) * 61},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcKeys);
        MessageCapture messages;
        // Spreads count with the multichannel correlation only.
        std::string text = kSkeletonIni;
        if (std::string(c.pcKeys).find("Spreads") != std::string::npos)
            text.replace(text.find("EnableMultichannelCorrelation = false"), 37, "EnableMultichannelCorrelation = true");
        tTovixAlgCoreSonar* ps = init(text + c.pcKeys);
        EXPECT_EQ(ps != nullptr, c.bBuilt) << messages.dump();
        if (ps != nullptr)
        {
            const double dValues = double(ps->iAllocSpreads) * ps->iAllocInputLength * ps->iAllocBeams;
            EXPECT_NEAR(dValues, c.dValues, 0.01 * c.dValues);
            EXPECT_LE(dValues, double(TOVIX_SONAR_MAX_DETECTOR_VALUES));
            EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        }
        else
        {
            EXPECT_TRUE(messages.contains("values per ping buffer, at most 4194304 are possible (DetectionRange, "
                                          "RangeCellLength, NumberSpreads, the receive fan).",
                                          3))
                << messages.dump();
        }
    }
}

TEST_F(SonarTest, ClampsAndWarnings)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* message;
        int level;
        std::function<void(const tTovixAlgCoreSonar*)> check;
    };
    const double T = 64.0 / 44100.0;
    const Case cases[] = {
        {"range cell longer than a frame", "DetTrackRangeCellLength = 5\n",
         "The range cell length has been changed to 2.1769 meter.", 2,
         [](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->iRangeCellSamples, 64);
             EXPECT_EQ(ps->iNumRangeCells, 460);
         }},
        {"range cell shorter than a sample", "DetTrackRangeCellLength = 0.01\n",
         "The range cell length has been changed to 0.0340 meter.", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iRangeCellSamples, 1); }},
        {"no beam area", "TxBfNumberOfBeamAreas = 0\n",
         "Number of beam areas chosen too small. It's now set to the min. value of 1.", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iNumberOfBeamAreas, 1); }},
        {"too many beam areas", "TxBfNumberOfBeamAreas = 100\n",
         "Number of beam areas chosen too high. It's now set to the max. value of 60.", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iNumberOfBeamAreas, 60); }},
        {"five signals, three areas, steered beams",
         "MaximumNumberProcessedSignals = 5\nNumberProcessedSignals = 5\nTxBfBeamformerType = 1\n",
         "Just the first 3 out of 5 signals will be transmitted in pseudo omni directional mode.", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iNumberProcessedSignals, 5); }},
        {"more signals than the maximum", "NumberProcessedSignals = 3\n",
         "Process just value of max. corr. signals!", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iNumberProcessedSignals, 1); }},
        {"pulse above the maximum and above 1 s", "SigGenPulseLength = 1.5\n",
         "Pulse length changed due to insufficient time reference buffer length!", 2,
         [T](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->fMaximumPulseLength, 1.5f);
             EXPECT_EQ(ps->fPulseLength, 1.0f);
             EXPECT_EQ(ps->iPulseFrames, int(std::ceil(1.5 / T)));  // keeps the frames of 1.5 s
         }},
        {"steering direction outside the fan", "TxBfSteeringDirectionSignal0 = -90\n",
         "steering direction of signal 0 (-90 degrees) lies outside the transmit fan", 2,
         [](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->piSteerDir[0], -60);
             EXPECT_EQ(ps->piInternalSteerDirGeneral[0], 0);
         }},
        {"band below bin 1", "FseCenterFrequency = 5000\n", "the processed band starts at bin -14", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iLowerBin, 1); }},
        {"no sound velocity", "SoundVelocity = 0\n", "SoundVelocity", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->fSoundVelocity, 100.0f); }},
        // 0.1 in single precision lies just above 0.1: trunc(1199.99998) = 1199.
        {"no angular resolution", "RxBfAngularResolution = 0\n", "RxBfAngularResolution", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iNumBeams, 1199); }},
        {"tracking off takes the main control unit with it", "EnableTracking = false\n", nullptr, 0,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->bEnableMainControlUnit, 0); }},
        {"detection section off: its keys are not read", "EnableDetection = false\nDetDetectionRange = 100\n",
         nullptr, 0, [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->fDetectionRange, 500.0f); }},
        {"hardware delay and window longer than the ping interval", "DetMinimumTimeBetweenPings = 0.5\n",
         "The ping interval grows to 574 frames", 2,
         [T](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->iFramesBetweenPings, 345);
             EXPECT_NEAR(ps->fPingInterval, 574 * T, 1e-6);
         }},
        {"older spellings of the writer",
         "MctrlUnitDecision Map Range Start [m] = 12\nMctrlUnitRange Of Interest [m] = 30\n"
         "DetCfar false alarm rate = 0.01\nRxBfArrayType = 1\nRxBfCa Angular Extend = 90\n",
         nullptr, 0,
         [](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->fDecisionMapRangeStart, 12.0f);
             EXPECT_EQ(ps->fRangeOfInterest, 30.0f);
             EXPECT_FLOAT_EQ(ps->fCfarFalseAlarmRate, 0.01f);
             EXPECT_EQ(ps->psRxArray->Params.ptCircArrayParams->iAngularExtend, 90);
         }},
        // Sizes whose product the file could drive to gigabytes and minutes
        // of init: the interpolation's sinc table and the prediction lines.
        {"sinc table beyond its bound", "MchCorrOversamplingFactorSI = 10000\nMchCorrNumSuperimposedSI = 1024\n",
         "MchCorrOversamplingFactorSI x MchCorrNumSuperimposedSI = 10000 x 1024 exceeds the 1048576 values", 2,
         [](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->iOversamplingFactorSI, 100);
             EXPECT_EQ(ps->iNumSuperimposedSI, 16);
         }},
        {"largest sinc table", "MchCorrOversamplingFactorSI = 1024\nMchCorrNumSuperimposedSI = 1024\n", nullptr, 0,
         [](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->iOversamplingFactorSI, 1024);
             EXPECT_EQ(ps->iNumSuperimposedSI, 1024);
         }},
        {"prediction lines above 100", "MctrlUnitNumberOfPredictionLines = 1000\n",
         "MctrlUnitNumberOfPredictionLines = 1000 is out of range (1..100), using 100", 2,
         [](const tTovixAlgCoreSonar* ps) { EXPECT_EQ(ps->iNumberOfPredictionLines, 100); }},
        {"pseudo-omnidirectional steering table", "TxBfBeamformerType = 2\n", nullptr, 0,
         [](const tTovixAlgCoreSonar* ps) {
             EXPECT_EQ(ps->piInternalSteerDirPseudoOmni[0], 10);  // (ceil(20) + 0 * 40) / 2
             EXPECT_EQ(ps->piInternalSteerDirPseudoOmni[1], 30);
             EXPECT_EQ(ps->piInternalSteerDirPseudoOmni[2], 50);
             EXPECT_EQ(ps->iActiveSteerCount, 3);
             EXPECT_EQ(ps->piActiveSteerDir, ps->piInternalSteerDirPseudoOmni);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        tTovixAlgCoreSonar* ps = init(c.text, 7326.0f / 44100.0f);
        ASSERT_NE(ps, nullptr);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(messages.contains(c.message, c.level)) << messages.dump();
        }
        EXPECT_EQ(ps->iHardwareDelayFrames, 114);  // never cut
        c.check(ps);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

TEST_F(SonarTest, DopplerFactors)
{
    tTovixAlgCoreSonar* ps = init("");
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(TovixAlgCoreSonarSpeedToDopplerFactor(ps, 10.0f), 1490.0 / 1510.0, 1e-7);
    EXPECT_NEAR(TovixAlgCoreSonarDopplerFactorToSpeed(ps, TovixAlgCoreSonarSpeedToDopplerFactor(ps, 10.0f)), 10.0,
                1e-3);
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
}

// The test's detection step: counts its calls, checks the filled buffer
// (every beam of spread 0: full cells 29, the last cell 460 * 64 - 1015 * 29
// = 5, nothing beyond) and can be held on a latch.
struct FakeDetection
{
    std::mutex mutex;
    std::condition_variable changed;
    bool bHold = false;
    int iCalls = 0;       // started
    int iFinished = 0;    // returned
    int iBadBuffers = 0;
    std::vector<int> buffers, pings, frames;

    static void stage(void* pv, tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT*** pppf)
    {
        FakeDetection* self = static_cast<FakeDetection*>(pv);
        {
            std::unique_lock<std::mutex> lock(self->mutex);
            ++self->iCalls;
            self->buffers.push_back(psParams->iBufferIndex);
            self->pings.push_back(psParams->iPingNumber);
            if (tovixJobPool() == nullptr)  // inline: the frame that submitted the job
                self->frames.push_back(ps->iProcessCount);
            self->changed.notify_all();
            self->changed.wait(lock, [self] { return !self->bHold; });
        }
        bool bGood = true;
        for (int b = 0; b < psParams->iNumBeams; ++b)
            for (int r = 0; r < psParams->iDetectorInputLength; ++r)
            {
                const float want = r < 1015 ? 29.0f : (r == 1015 ? 5.0f : 0.0f);
                bGood = bGood && pppf[0][r][b] == want;
            }
        for (int s = 0; s < psParams->iNumberSpreads; ++s)
            for (int r = 0; r < psParams->iNumRangeCells; ++r)
                TovixPalCopy1DFloat(pppf[s][r], ps->pppfDetectorInputDataToPlot[s][r], psParams->iNumBeams);
        ps->iNumContacts = 1;
        ps->psContactData[0] = tTovixAlgCoreSonarContactData();
        ps->psContactData[0].fRange = float(psParams->iPingNumber);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->iBadBuffers += bGood ? 0 : 1;
        ++self->iFinished;
        self->changed.notify_all();
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bHold = false;
        changed.notify_all();
    }
    void waitFinished(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this, n] { return iFinished >= n; });
    }
};

class SonarSkeleton : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        writeConfigFile("uwsigpro.ini", "SonarSignalProcessingActive = true\nbSonarEnabled = true\n"
                                        "bSonarActive = true\n");
        writeConfigFile("sonar.ini", kSkeletonIni);
        m_iRootBytes = psRoot->iOwnBytes;
        m_psFirstChild = TovixAlgCoreMemmanGetNext(psRoot);
        psTop = TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, kSonarF, kSonarFs, 2, 2, 1, 2);
        ASSERT_NE(psTop, nullptr);
        ps = psTop->psSonar;
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreSonarSetDetectionStage(ps, FakeDetection::stage, &fake);
        // A constant correlation frame (the correlation is off and leaves it).
        for (int b = 0; b < ps->iNumBeams; ++b)
            for (int n = 0; n < kSonarF; ++n)
                ps->ppppfCorrOutputFrame[0][0][b][n] = 1.0f;
    }
    void TearDown() override
    {
        if (psTop != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUwsigproFree(psTop), 0);
            EXPECT_EQ(psRoot->iOwnBytes, m_iRootBytes);
            EXPECT_EQ(TovixAlgCoreMemmanGetNext(psRoot), m_psFirstChild) << "a context was left";
        }
        setTovixJobPool(nullptr);
        CoreRootTest::TearDown();
    }
    // One frame straight into the sonar: returns whether it was processed
    // (the output frame overwritten) and whether the input was blanked.
    void frame(bool* pbProcessed, bool* pbBlanked)
    {
        TestRows<float> in(2, kSonarF, 1.0f), out(2, kSonarF, 7.0f);
        TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        *pbProcessed = out.data[0][0] == 0.0f;
        *pbBlanked = in.data[1][kSonarF - 1] == 0.0f;
    }
    // Waits until the fake stage has returned n times and the pool has
    // marked the last job done: the stage counts itself finished a little
    // before its job ends, and a ping submitted in that gap is dropped.
    void finish(FakeDetection& f, int n)
    {
        f.waitFinished(n);
        TovixAlgCoreSonarWaitForDetection(ps);
    }
    // Runs frames [from, to) checking the trace: processed exactly in frames
    // 0..459 of each ping, input blanked in frames 0..7.
    void run(int from, int to)
    {
        for (int n = from; n < to; ++n)
        {
            bool bProcessed = false, bBlanked = false;
            frame(&bProcessed, &bBlanked);
            const int c = n % 690;
            ASSERT_EQ(bProcessed, c < 460) << "frame " << n;
            ASSERT_EQ(bBlanked, c <= 7) << "frame " << n;
        }
    }

    tTovixAlgCoreUwsigpro* psTop = nullptr;
    tTovixAlgCoreSonar* ps = nullptr;
    FakeDetection fake;
    int m_iRootBytes = 0;
    tTovixAlgCoreMemManagement* m_psFirstChild = nullptr;
    std::unique_ptr<TovixJobPool> m_pool;
};

TEST_F(SonarSkeleton, SonarSkeletonPingCycle)
{
    FakeDetection pooled;
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "no pool");
        FakeDetection& f = iPool ? pooled : fake;
        if (iPool)
        {
            m_pool.reset(createJobPool(2, 16));
            setTovixJobPool(m_pool.get());
            ASSERT_EQ(TovixAlgCoreSonarReset(ps), 0);
            TovixAlgCoreSonarSetDetectionStage(ps, FakeDetection::stage, &pooled);
        }
        const int k0 = ps->iJobBufferIndex;
        EXPECT_EQ(k0, iPool ? 1 : 0);
        for (int p = 0; p < 3; ++p)
        {
            run(690 * p, 690 * (p + 1));
            finish(f, p + 1);
            EXPECT_EQ(ps->iJobBufferIndex, (k0 + p + 1) % 2);  // toggled once per ping
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            ASSERT_NE(psSet, nullptr);
            EXPECT_EQ(psSet->iPingNumber, p + 1);
            EXPECT_EQ(psSet->iBufferIndex, (k0 + p) % 2);
            EXPECT_EQ(psSet->iNumContacts, 1);
            EXPECT_EQ(psSet->psContactData[0].fRange, float(p + 1));
            EXPECT_EQ(psSet->pppfDetectorMap[0][0][30], 29.0f);
            EXPECT_EQ(psSet->pppfDetectorMap[1][1014][60], 29.0f);  // the sum over the spreads
            EXPECT_EQ(psSet->pppfDetectorMap[1][1015][0], 5.0f);
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
        }
        EXPECT_EQ(f.iCalls, 3);
        EXPECT_EQ(f.iBadBuffers, 0);
        EXPECT_EQ(f.buffers, (std::vector<int>{k0, 1 - k0, k0}));
        EXPECT_EQ(f.pings, (std::vector<int>{1, 2, 3}));
        if (!iPool)
        {
            EXPECT_EQ(f.frames, (std::vector<int>{460, 1150, 1840}));  // submitted in frame 459 of each ping
        }
        EXPECT_EQ(ps->iDroppedPings, 0);
    }
}

// A job held on the latch: the next ping is dropped (its buffer cleared,
// one message), the ping after it sums from zero again; a reset issued
// while a job is held returns only after the job.
TEST_F(SonarSkeleton, DroppedPingAndResetWaitForTheJob)
{
    m_pool.reset(createJobPool(2, 16));
    setTovixJobPool(m_pool.get());
    MessageCapture messages;
    fake.bHold = true;
    run(0, 1380);
    {
        std::unique_lock<std::mutex> lock(fake.mutex);
        fake.changed.wait(lock, [this] { return fake.iCalls == 1; });
    }
    EXPECT_EQ(ps->iDroppedPings, 1);
    EXPECT_EQ(ps->iJobBufferIndex, 1);  // not toggled by the dropped ping
    EXPECT_EQ(messages.count("ping dropped", 2), 1) << messages.dump();
    fake.release();
    finish(fake, 1);
    run(1380, 2070);
    finish(fake, 2);
    EXPECT_EQ(fake.buffers, (std::vector<int>{0, 1}));
    EXPECT_EQ(fake.iBadBuffers, 0) << "the dropped ping was summed into the next one";

    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.bHold = true;
    }
    run(2070, 2760);
    {
        std::unique_lock<std::mutex> lock(fake.mutex);
        fake.changed.wait(lock, [this] { return fake.iCalls == 3; });
    }
    std::atomic<int> finishedAtReturn{-1};
    std::thread resetter([&] {
        EXPECT_EQ(TovixAlgCoreUwsigproReset(psTop), 0);
        std::lock_guard<std::mutex> lock(fake.mutex);
        finishedAtReturn = fake.iFinished;
    });
    fake.release();
    resetter.join();
    EXPECT_EQ(finishedAtReturn.load(), 3) << "the reset returned before the held job";
    EXPECT_EQ(ps->iPingFrameCounter, 0);
    EXPECT_EQ(ps->iDetectionFrameIndex, 460);
    // Free while a job is held: it waits as well.
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.bHold = true;
    }
    run(0, 460);
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(fake.mutex);
        fake.changed.wait(lock, [this] { return fake.iCalls == 4; });
        fake.bHold = false;
        fake.changed.notify_all();
    });
    EXPECT_EQ(TovixAlgCoreUwsigproFree(psTop), 0);
    psTop = nullptr;
    releaser.join();
    EXPECT_EQ(fake.iFinished, 4);
    EXPECT_EQ(psRoot->iOwnBytes, m_iRootBytes);
    EXPECT_EQ(TovixAlgCoreMemmanGetNext(psRoot), m_psFirstChild);
}

// A reader thread takes the published sets while the pool runs the jobs
// (the ThreadSanitizer build runs this too): every set it holds is whole,
// its spread slice equal to its sum slice.
TEST_F(SonarSkeleton, ReadersTakePublishedSetsWhileJobsRun)
{
    m_pool.reset(createJobPool(2, 16));
    setTovixJobPool(m_pool.get());
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (!stop.load())
        {
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            if (psSet == nullptr)
                continue;
            for (int r = 0; r < 1016; r += 7)
                for (int b = 0; b < 61; b += 5)
                    torn += psSet->pppfDetectorMap[0][r][b] != psSet->pppfDetectorMap[1][r][b];
            torn += psSet->psContactData[0].fRange != float(psSet->iPingNumber);
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
            ++reads;
        }
    });
    // Each ping's job ends before the next ping, as at the real frame rate
    // (frames here run far faster: on a loaded machine a ping would be
    // dropped and five jobs never finish); the reader runs throughout.
    for (int p = 0; p < 5; ++p)
    {
        run(690 * p, 690 * (p + 1));
        finish(fake, p + 1);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(fake.iBadBuffers, 0);
    EXPECT_EQ(ps->iDroppedPings, 0);
    std::printf("reader took %d sets\n", reads.load());
}

}  // namespace
