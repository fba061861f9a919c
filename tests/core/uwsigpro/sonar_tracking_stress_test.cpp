// The sonar's detection job with its tracking against the threads that read
// its results, for the thread sanitizer build: the job at ping rate (200
// pings, about three minutes of sonar time) on a pool of two workers and
// inline without a pool; the processing thread reads every published set
// while the job runs, a GUI thread walks the published track copies and
// writes what the tabs write (path laws, the track count, the simulation
// and stage switches, the tracking's active flag).  Every copy a reader
// holds must be whole: lists in order, contacts inside the copy, contact
// numbers rising within a list.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
