// The sonar's detection job with its tracking against the threads that read
// its results, for the thread sanitizer build: the job at ping rate (200
// pings, about three minutes of sonar time) on a pool of two workers and
// inline without a pool; the processing thread reads every published set
// while the job runs, a GUI thread walks the published track copies and
// writes what the tabs write (path laws, the track count, the simulation
// and stage switches, the tracking's active flag).  Every copy a reader
// holds must be whole: lists in order, contacts inside the copy, contact
// numbers rising within a list.  A second run takes real frames through the
// sonar's process at a short ping interval, with the real detection, the
// simulated tracks and the operator window's display states.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

// Contacts of ping n: three targets moving 1 m per ping and up to 20
// clutter contacts, the same for the same ping number.
void stressDetection(void*, tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT***)
{
    std::mt19937 rng(unsigned(psParams->iPingNumber));
    std::uniform_real_distribution<float> range(20.0f, 500.0f), azimuth(-60.0f, 60.0f);
    const int n = 3 + int(rng() % 21u);
    for (int j = 0; j < n; ++j)
    {
        tTovixAlgCoreSonarContactData& c = ps->psContactData[j];
        c = tTovixAlgCoreSonarContactData();
        c.fRange = j < 3 ? 100.0f * (j + 1) + float(psParams->iPingNumber % 100) : range(rng);
        c.fAzimuth = j < 3 ? -30.0f + 30.0f * j : azimuth(rng);
        c.fElevation = 90.0f;
    }
    ps->iNumContacts = n;
}

// 0 when the copy is whole, else the number of faults found.
int walk(const tTovixAlgCoreSonarDetectionSet* psSet, long* plContacts)
{
    int iFaults = 0;
    int iNext = 0;
    for (int i = 0; i < psSet->iNumTracks; ++i)
    {
        const tTovixAlgCoreSonarTrackSnapshotList* pl = &psSet->psTracks[i];
        iFaults += pl->iListNumber != i;
        iFaults += pl->iFirstContact != iNext;
        iNext = pl->iFirstContact + pl->iNumContacts;
        iFaults += iNext > psSet->iNumTrackContacts;
        for (int k = 1; k < pl->iNumContacts && iNext <= psSet->iNumTrackContacts; ++k)
            iFaults += psSet->psTrackContacts[pl->iFirstContact + k].iContactNumber !=
                       psSet->psTrackContacts[pl->iFirstContact + k - 1].iContactNumber + 1;
        *plContacts += pl->iNumContacts;
    }
    iFaults += iNext != psSet->iNumTrackContacts;
    return iFaults;
}

class SonarTrackingStress : public CoreRootTest
{
};

TEST_F(SonarTrackingStress, JobReadersAndGuiWritesAtPingRate)
{
    writeConfigFile("sonar.ini",
                    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = true\n"
                    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                    "EnableCca = false\n");
    const int kPings = 200;
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "inline");
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTracking, nullptr);
        TovixAlgCoreSonarSetDetectionStage(ps, stressDetection, nullptr);
        tTovixAlgCoreSonarTracking* psTracking = ps->psTracking;
        tTovixAlgCoreSonarTrackSimulation* psSim = psTracking->psTrackSimulation;
        ASSERT_NE(psSim, nullptr);

        std::atomic<bool> stop{false};
        std::atomic<int> guiFaults{0}, guiWalks{0};
        std::atomic<long> guiContacts{0};
        std::thread gui([&] {
            int k = 0;
            long lContacts = 0;
            while (!stop.load())
            {
                const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
                if (psSet != nullptr)
                {
                    guiFaults += walk(psSet, &lContacts);
                    TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
                    ++guiWalks;
                }
                // What the tabs write while pings run.
                tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
                law.fStartPosX = 50.0f + float(k % 7);
                law.fStartVelY = float(k % 3);
                TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, k % 3, &law);
                TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, k % 12);
                TovixAlgCoreFieldStore(&psSim->bPathLawsSet, (k / 5) % 2);
                TovixAlgCoreFieldStore(&psTracking->psTrackExtraction->bActive, (k / 11) % 2);
                TovixAlgCoreFieldStore(&psTracking->psTrackUpdating->bActive, (k / 13) % 4 != 0);
                TovixAlgCoreFieldStore(&ps->bTrackingActive, (k / 17) % 8 != 0);
                ++k;
            }
            guiContacts = lContacts;
        });

        int iReads = 0, iFaults = 0;
        long lContacts = 0;
        for (int p = 0; p < kPings; ++p)
        {
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            // The processing thread reads the latest results while the job runs.
            do
            {
                const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
                if (psSet != nullptr)
                {
                    iFaults += walk(psSet, &lContacts);
                    iFaults += psSet->iNumContacts < 3;
                    TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
                    ++iReads;
                }
            } while (!TovixAlgCoreJobmanIsDone(ps->psJobLatest));
        }
        TovixAlgCoreSonarWaitForDetection(ps);
        stop = true;
        gui.join();
        EXPECT_EQ(iFaults, 0);
        EXPECT_EQ(guiFaults.load(), 0);
        EXPECT_EQ(ps->iJobsSubmitted, kPings);
        EXPECT_EQ(ps->iDroppedPings, 0);
        // The last copy is the store as the last job left it.
        const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
        ASSERT_NE(psSet, nullptr);
        EXPECT_EQ(psSet->iPingNumber, kPings);
        EXPECT_EQ(psSet->iNumTracks, TovixAlgCoreSonarTrackingCountLists(psTracking->psTrackList));
        TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
        std::printf("%s: %d processing-thread reads, %d GUI walks (%ld track contacts seen)\n",
                    iPool ? "pool" : "inline", iReads, guiWalks.load(), guiContacts.load());
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// Frames through the sonar's own process at a short ping interval (30 ms,
// 21 frames, over a 20 m detection range: the job at ping rate), the real
// detection on a correlation frame with three bright targets and
// simulated tracks on, so the frame thread draws its tiny noise while the
// job draws the simulated tracks' noise.  The frame thread reads the
// latest published set after every frame (the main control unit's place);
// a GUI thread walks the published track copies, posts display states
// under the copy's numbering and writes path laws, the track count and the
// switches.  The pings stand for ten seconds of sonar time.  Every ping is
// either a job or dropped (the job still running), every copy is whole and
// its display states are the window's three.
TEST_F(SonarTrackingStress, FramesThroughTheSonarWithSimulatedTracks)
{
    writeConfigFile("sonar.ini",
                    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = true\n"
                    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = true\n"
                    "EnableCca = true\nDetDetectionRange = 20\nDetMinimumTimeBetweenPings = 0.03\n"
                    "DetNumTrainingsCells = 4\nDetNumGuardCellsRange = 1\nDetNumGuardCellsAzimuth = 1\n"
                    "DetCfarType = 0\nEnableReceiveWhileTransmit = true\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "inline");
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTracking, nullptr);
        ASSERT_NE(ps->psDetection, nullptr);
        tTovixAlgCoreSonarTracking* psTracking = ps->psTracking;
        tTovixAlgCoreSonarTrackSimulation* psSim = psTracking->psTrackSimulation;
        ASSERT_NE(psSim, nullptr);
        const int iPingFrames = ps->iHardwareDelayFrames + ps->iDetectionFrames > ps->iFramesBetweenPings
                                    ? ps->iHardwareDelayFrames + ps->iDetectionFrames
                                    : ps->iFramesBetweenPings;
        ASSERT_LE(iPingFrames, 32) << "a short ping";
        const int kPings = int(std::ceil(10.0 / double(ps->fPingInterval)));  // ten seconds of sonar time
        for (int i = 0; i < 3; ++i)
        {
            tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
            law.fStartPosX = 5.0f + 3.0f * float(i);
            law.fStartPosY = -2.0f + 2.0f * float(i);
            law.fStartVelX = 0.5f;
            TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, i, &law);
        }
        TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 3);
        TovixAlgCoreFieldStore(&psSim->bPathLawsSet, 1);

        std::atomic<bool> stop{false};
        std::atomic<int> guiFaults{0}, guiWalks{0}, guiPosts{0};
        std::thread gui([&] {
            int k = 0;
            long lContacts = 0;
            while (!stop.load())
            {
                const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
                if (psSet != nullptr)
                {
                    guiFaults += walk(psSet, &lContacts);
                    for (int i = 0; i < psSet->iNumTracks; ++i)
                        guiFaults += psSet->psTracks[i].iDisplayState < 0 || psSet->psTracks[i].iDisplayState > 2;
                    // A double click on a track of the copy shown.
                    if (psSet->iNumTracks > 0 && k % 3 == 0)
                        guiPosts += TovixAlgCoreSonarTrackingPostDisplayState(
                                        psTracking, psSet->iTrackNumbering, k % psSet->iNumTracks, k % 3) == 0;
                    TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
                    ++guiWalks;
                }
                if (k % 50 == 0)
                    TovixAlgCoreSonarTrackingPostShowHidden(psTracking);
                tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
                law.fStartPosX = 6.0f + float(k % 7);
                law.fStartVelY = float(k % 3) * 0.1f;
                TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, k % 3, &law);
                TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 1 + k % 4);
                TovixAlgCoreFieldStore(&psSim->bPathLawsSet, (k / 7) % 4 != 0);
                TovixAlgCoreFieldStore(&psTracking->psTrackExtraction->bActive, (k / 11) % 2);
                TovixAlgCoreFieldStore(&ps->bTrackingActive, (k / 17) % 8 != 0);
                ++k;
            }
        });

        // Three bright targets on a floor that changes from frame to frame.
        const int F = ps->iFrameshift, B = ps->iAllocBeams;
        TestRows<float> in(2, F, 0.0f), out(2, F, 0.0f);
        int iReads = 0, iFaults = 0, iLastPing = 0, iMaxContacts = 0;
        long lContacts = 0;
        const long lFrames = long(kPings) * iPingFrames;
        for (long n = 0; n < lFrames; ++n)
        {
            const int c = ps->iPingFrameCounter;
            for (int b = 0; b < B; ++b)
                for (int t = 0; t < F; ++t)
                {
                    const unsigned h = unsigned(n * 7919 + b * 104729 + t * 15485863);
                    float v = 1.0f + float((h >> 7) % 1000u) * 1e-3f;
                    const bool bTarget = (b == 10 || b == 30 || b == 50) && c == 4 + b / 10;
                    ps->ppppfCorrOutputFrame[0][0][b][t] = bTarget ? 400.0f : v;
                }
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            if (psSet != nullptr)
            {
                iFaults += walk(psSet, &lContacts);
                iFaults += psSet->iPingNumber < iLastPing;  // never an older set
                iLastPing = psSet->iPingNumber;
                iMaxContacts = psSet->iNumContacts > iMaxContacts ? psSet->iNumContacts : iMaxContacts;
                TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
                ++iReads;
            }
        }
        TovixAlgCoreSonarWaitForDetection(ps);
        stop = true;
        gui.join();
        EXPECT_EQ(iFaults, 0);
        EXPECT_EQ(guiFaults.load(), 0);
        EXPECT_EQ(ps->iJobsSubmitted + ps->iDroppedPings, kPings);
        if (!iPool)
        {
            EXPECT_EQ(ps->iDroppedPings, 0) << "inline, every ping is a job";
        }
        EXPECT_GT(ps->iJobsSubmitted, 0);
        EXPECT_GT(iMaxContacts, 0) << "the targets are detected";
        const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
        ASSERT_NE(psSet, nullptr);
        EXPECT_EQ(psSet->iPingNumber, ps->iJobsSubmitted);
        EXPECT_EQ(psSet->iNumTracks, TovixAlgCoreSonarTrackingCountLists(psTracking->psTrackList));
        TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
        std::printf("%s: %d pings of %d frames (%.2f s), %d jobs, %d dropped, up to %d contacts a ping; %d "
                    "processing-thread reads, %d GUI walks, %d display states posted (%d applied, %d dropped)\n",
                    iPool ? "pool" : "inline", kPings, iPingFrames, double(kPings) * double(ps->fPingInterval),
                    int(ps->iJobsSubmitted), int(ps->iDroppedPings), iMaxContacts, iReads, guiWalks.load(),
                    guiPosts.load(), int(psTracking->iDisplayStatesApplied), int(psTracking->iDisplayStatesDropped));
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

}  // namespace
