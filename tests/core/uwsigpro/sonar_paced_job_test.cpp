// The detection job that the ping cycle submits runs in steps, one a frame:
// two sonars fed the same hydrophone frames, one without a pool (each ping's
// job runs through inside its submission frame) and one with a pool of two
// workers (the job paced by the frames), publish the same results to the bit
// ping after ping (contacts, display maps, the track store), also when both
// are reset while the paced job is half done.  Each frame lets the paced job
// exactly one step further, and the job is done well before the next ping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const int kPacedFrameshift = 64;
const float kPacedRate = 44100.0f;
const int kPacedHydrophones = 4;

// Two Doppler spreads (their join and display maps), the CFAR, contacts and
// tracking; the main control unit off (it would steer the next pulse by the
// results).  The correlation is built (its spreads) but not active, so the
// window adds exact zeros: the test writes the same maps into both sonars'
// detector input, as the correlation of two sonars may differ in the last
// bits (their transforms are planned for their own buffers).
const char kPacedIni[] =
    "EnableMainControlUnit = false\nEnableDetection = true\nEnableTracking = true\nActivateTracking = true\n"
    "ActivateMultichannelCorrelation = false\nMchCorrNumberSpreads = 2\nDetNumGuardCellsRange = 4\nDetCfarFalseAlarmRate = 0.0001\n";

// Rayleigh clutter with a few bright cells that move from ping to ping, the
// same into both sonars' buffer that the window fills.
void writeMaps(tTovixAlgCoreSonar* psA, tTovixAlgCoreSonar* psB, std::mt19937& rng, int iPing)
{
    std::uniform_real_distribution<float> u(1e-6f, 1.0f);
    T_FLOAT*** pppfA = psA->ppppfDetectorInputData[psA->iJobBufferIndex];
    T_FLOAT*** pppfB = psB->ppppfDetectorInputData[psB->iJobBufferIndex];
    for (int s = 0; s < psA->iAllocSpreads; ++s)
        for (int r = 0; r < psA->iAllocInputLength; ++r)
            for (int b = 0; b < psA->iAllocBeams; ++b)
                pppfA[s][r][b] = pppfB[s][r][b] = std::sqrt(-std::log(u(rng)));
    const int iFirst = psA->iDetectorFirstRow;
    for (int t = 0; t < 3; ++t)
    {
        const int r = iFirst + 200 + 250 * t + 3 * iPing, b = 10 + 18 * t + iPing % 3;
        pppfA[t % 2][r][b] = pppfB[t % 2][r][b] = 40.0f;
        pppfA[t % 2][r + 1][b] = pppfB[t % 2][r + 1][b] = 30.0f;
    }
}

class SonarPacedJob : public CoreRootTest
{
protected:
    void TearDown() override
    {
        setTovixJobPool(nullptr);
        CoreRootTest::TearDown();
    }

    // The same frame for both sonars (each may blank its copy); the pool is
    // published for the paced sonar's frames only.
    void frame(tTovixAlgCoreSonar* ps, TestRows<float>& in, TovixJobPool* psPool)
    {
        setTovixJobPool(psPool);
        TestRows<float> copy(kPacedHydrophones, kPacedFrameshift), out(kPacedHydrophones, kPacedFrameshift);
        for (int h = 0; h < kPacedHydrophones; ++h)
            std::memcpy(copy.ptr()[h], in.ptr()[h], sizeof(float) * kPacedFrameshift);
        TovixAlgCoreSonarProcess(ps, copy.ptr(), out.ptr());
    }

    // Waits (no clock) until the paced job has taken the step the last frame
    // allowed: it then waits for the next permit again, or it is done.
    static void awaitStep(tTovixAlgCoreSonar* ps, int iSteps)
    {
        while (TovixAlgCoreFlagLoad(&ps->iPacedSteps) < iSteps && !TovixAlgCoreJobmanIsDone(ps->psJobLatest))
            std::this_thread::yield();
    }

    static void expectSameSets(tTovixAlgCoreSonar* psInline, tTovixAlgCoreSonar* psPaced, int iPing)
    {
        SCOPED_TRACE("ping " + std::to_string(iPing));
        const tTovixAlgCoreSonarDetectionSet* a = TovixAlgCoreSonarAcquireDetectionSet(psInline);
        const tTovixAlgCoreSonarDetectionSet* b = TovixAlgCoreSonarAcquireDetectionSet(psPaced);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->iPingNumber, b->iPingNumber);
        ASSERT_EQ(a->iNumContacts, b->iNumContacts);
        for (int i = 0; i < a->iNumContacts; ++i)
            EXPECT_EQ(std::memcmp(&a->psContactData[i], &b->psContactData[i], sizeof(a->psContactData[i])), 0)
                << "contact " << i;
        int iMapDiffs = 0;
        for (int s = 0; s <= psInline->iAllocSpreads; ++s)
            for (int r = 0; r < psInline->iAllocCells; ++r)
                iMapDiffs += std::memcmp(a->pppfDetectorMap[s][r], b->pppfDetectorMap[s][r],
                                         sizeof(float) * size_t(psInline->iAllocBeams)) != 0;
        EXPECT_EQ(iMapDiffs, 0);
        ASSERT_EQ(a->iNumTracks, b->iNumTracks);
        ASSERT_EQ(a->iNumTrackContacts, b->iNumTrackContacts);
        EXPECT_EQ(a->iTrackNumbering, b->iTrackNumbering);
        if (a->iNumTracks > 0)
        {
            EXPECT_EQ(std::memcmp(a->psTracks, b->psTracks, sizeof(a->psTracks[0]) * size_t(a->iNumTracks)), 0);
        }
        if (a->iNumTrackContacts > 0)
        {
            EXPECT_EQ(std::memcmp(a->psTrackContacts, b->psTrackContacts,
                                  sizeof(a->psTrackContacts[0]) * size_t(a->iNumTrackContacts)),
                      0);
        }
        TovixAlgCoreSonarReleaseDetectionSet(psInline, a);
        TovixAlgCoreSonarReleaseDetectionSet(psPaced, b);
    }
};

TEST_F(SonarPacedJob, SteppedJobEqualsTheJobRunThroughAcrossAReset)
{
    writeConfigFile("sonar.ini", kPacedIni);
    tTovixAlgCoreSonar* psInline = TovixAlgCoreSonarInit(psRoot, psRootProfiler, kPacedFrameshift, kPacedRate, kPacedHydrophones, 2, 0.0f);
    ASSERT_NE(psInline, nullptr);
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 16));
    tTovixAlgCoreSonar* psPaced = TovixAlgCoreSonarInit(psRoot, psRootProfiler, kPacedFrameshift, kPacedRate, kPacedHydrophones, 2, 0.0f);
    ASSERT_NE(psPaced, nullptr);
    ASSERT_NE(psPaced->psDetection, nullptr);
    ASSERT_NE(psPaced->psTracking, nullptr);
    ASSERT_EQ(psPaced->iAllocSpreads, 2);
    const int D = psPaced->iDetectionFrames, P = psPaced->iFramesBetweenPings;
    ASSERT_EQ(psPaced->iHardwareDelayFrames, 0);
    ASSERT_GT(P, D);  // idle frames after each window

    std::mt19937 rng(11);
    TestRows<float> in(kPacedHydrophones, kPacedFrameshift);
    const int kPings = 5, kResetPing = 2, kResetStep = 5;
    int iContacts = 0, iMinSteps = 1 << 30;
    for (int p = 0; p < kPings; ++p)
    {
        for (int c = 0; c < P; ++c)
        {
            frame(psInline, in, nullptr);
            if (c < D)
            {
                frame(psPaced, in, pool.get());
                if (c == D - 2)
                    writeMaps(psInline, psPaced, rng, p);
                if (c == D - 1)
                    awaitStep(psPaced, 1);  // the first step runs at once, then the job waits
                continue;
            }
            // Idle frames: each one lets the job one step further, never more.
            const int iBefore = TovixAlgCoreFlagLoad(&psPaced->iPacedSteps);
            const bool bRunning = !TovixAlgCoreJobmanIsDone(psPaced->psJobLatest);
            frame(psPaced, in, pool.get());
            if (bRunning)
            {
                awaitStep(psPaced, iBefore + 1);
                EXPECT_LE(TovixAlgCoreFlagLoad(&psPaced->iPacedSteps), iBefore + 1) << "frame " << c;
            }
            if (p == kResetPing && c == D + kResetStep)
            {
                // Half-way through the paced job: the reset lets it finish first.
                ASSERT_FALSE(TovixAlgCoreJobmanIsDone(psPaced->psJobLatest));
                setTovixJobPool(nullptr);
                ASSERT_EQ(TovixAlgCoreSonarReset(psInline), 0);
                setTovixJobPool(pool.get());
                ASSERT_EQ(TovixAlgCoreSonarReset(psPaced), 0);
                EXPECT_TRUE(TovixAlgCoreJobmanIsDone(psPaced->psJobLatest));
                expectSameSets(psInline, psPaced, p + 1);
                break;  // both start a ping again from frame 0
            }
        }
        // Done by itself well before the next ping: no wait needed.
        EXPECT_TRUE(TovixAlgCoreJobmanIsDone(psPaced->psJobLatest));
        if (p != kResetPing)
        {
            iMinSteps = std::min(iMinSteps, TovixAlgCoreFlagLoad(&psPaced->iPacedSteps));
            expectSameSets(psInline, psPaced, p + 1);
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(psInline);
            iContacts += psSet->iNumContacts;
            TovixAlgCoreSonarReleaseDetectionSet(psInline, psSet);
        }
    }
    EXPECT_EQ(psPaced->iDroppedPings, 0);
    EXPECT_EQ(psPaced->iJobsSubmitted, 2);  // two pings since the reset
    EXPECT_GT(iContacts, 0);                // the sets compared carry contacts
    // Spread over many frames (the CFAR of two spreads in chunks, the display
    // maps, the contacts, the tracking), each frame one step.
    EXPECT_GE(iMinSteps, 20);
    EXPECT_LT(iMinSteps, P - D);
    setTovixJobPool(pool.get());
    EXPECT_EQ(TovixAlgCoreSonarFree(psPaced), 0);
    setTovixJobPool(nullptr);
    EXPECT_EQ(TovixAlgCoreSonarFree(psInline), 0);
}

}  // namespace
