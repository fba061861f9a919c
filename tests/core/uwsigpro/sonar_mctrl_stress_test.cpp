// The main control unit against the threads around it, for the sanitizer
// builds: the detection job makes and deletes tracks (targets coming and
// going, clutter, simulated tracks whose count the GUI changes) on a pool
// of two workers while the processing thread runs the unit's cycles on the
// latest published set; a GUI thread reads the published cone points and
// writes the unit's settings.  Every cone set a reader holds must be whole
// (positive track ids, each once, its points finite) and no map may hold a
// NaN.  Tracks here get contacts from the tracker (stamped with their
// ping's time, one ping interval apart) and from the simulation (1.82 s
// apart), often several of one ping in one list: the time of a list never
// stands still or runs back between the unit's cycles, so no filter step is
// refused, no prediction goes non-finite and the publication never has to
// leave a cone out.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace sonar_mctrl_stress_test
{

// Ping n: up to four targets that come and go by ping number, and clutter.
void comingAndGoing(void*, tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT***)
{
    std::mt19937 rng(unsigned(psParams->iPingNumber) * 7u + 1u);
    std::uniform_real_distribution<float> range(20.0f, 480.0f), azimuth(-90.0f, 90.0f);
    int n = 0;
    for (int t = 0; t < 4; ++t)
        if ((psParams->iPingNumber / (3 + t)) % 2 == 0)
        {
            tTovixAlgCoreSonarContactData& c = ps->psContactData[n++];
            c = tTovixAlgCoreSonarContactData();
            c.fRange = 80.0f * float(t + 1) + float(psParams->iPingNumber % 20);
            c.fAzimuth = -45.0f + 30.0f * float(t);
            c.fElevation = 90.0f;
        }
    const int iClutter = int(rng() % 6u);
    for (int j = 0; j < iClutter; ++j)
    {
        tTovixAlgCoreSonarContactData& c = ps->psContactData[n++];
        c = tTovixAlgCoreSonarContactData();
        c.fRange = range(rng);
        c.fAzimuth = azimuth(rng);
        c.fElevation = 90.0f;
    }
    ps->iNumContacts = n;
}

bool finiteMap(const tTovixAlgCoreSonarMctrlUnit* ps)
{
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    for (int k = 0; k < g.iMapNumRange; ++k)
        for (int j = 0; j < g.iMapNumAzimuth; ++j)
            for (int i = 0; i < g.iMapNumElevation; ++i)
                if (!std::isfinite(ps->pppfDecisionMapMain[k][j][i]))
                    return false;
    return true;
}

class SonarMctrlStress : public CoreRootTest
{
};

TEST_F(SonarMctrlStress, UnitRunsWhileTheJobMakesAndDeletesTracks)
{
    writeConfigFile("sonar.ini",
                    "EnableMainControlUnit = true\nMctrlUnitEnableCognitiveMode = true\n"
                    "EnableMultichannelCorrelation = false\nEnableTracking = true\n"
                    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                    "EnableCca = false\n");
    const int kPings = 60;
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "inline");
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psMctrlUnit, nullptr);
        TovixAlgCoreSonarSetDetectionStage(ps, comingAndGoing, nullptr);
        tTovixAlgCoreSonarTrackSimulation* psSim = ps->psTracking->psTrackSimulation;
        tTovixAlgCoreSonarMctrlUnit* pu = ps->psMctrlUnit;

        std::atomic<bool> stop{false};
        std::atomic<int> guiFaults{0}, guiReads{0};
        std::thread gui([&] {
            int k = 0;
            while (!stop.load())
            {
                const tTovixAlgCoreSonarMctrlConeSet* psCone = TovixAlgCoreSonarMctrlUnitAcquireCone(pu);
                if (psCone != nullptr)
                {
                    // Entries follow the order in which the unit first saw
                    // their tracks, not the ids' order: a whole set has
                    // positive ids, each once.
                    for (int t = 0; t < psCone->iNumTracks; ++t)
                    {
                        guiFaults += psCone->piTrackIds[t] <= 0;
                        for (int u = 0; u < t; ++u)
                            guiFaults += psCone->piTrackIds[u] == psCone->piTrackIds[t];
                    }
                    for (int v = 0; v < psCone->iNumTracks * psCone->iNumPoints * 3; ++v)
                        guiFaults += !std::isfinite(psCone->pfPoints[v]);
                    TovixAlgCoreSonarMctrlUnitReleaseCone(pu, psCone);
                    ++guiReads;
                }
                // What the tabs write while pings run.
                TovixAlgCoreFieldStore(&ps->iDecisionMode, k % 3);
                TovixAlgCoreFieldStore(&ps->iExtractionMode, k % 6);
                TovixAlgCoreFieldStore(&ps->fWeightingOfPredictionModule, 0.5f + float(k % 4));
                TovixAlgCoreFieldStore(&ps->iReductionMode, k % 2);
                tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
                law.fStartPosX = 60.0f + float(k % 9);
                law.fStartVelY = float(k % 3);
                TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, k % 2, &law);
                TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, k % 4);
                TovixAlgCoreFieldStore(&psSim->bPathLawsSet, 1);
                ++k;
            }
        });
        int iNaN = 0, iCycles = 0, iWrittenBack = 0;
        for (int p = 0; p < kPings; ++p)
        {
            // The last window frame of ping p.
            ps->dPingStartTime = p * double(ps->fPingInterval);
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            // The processing thread's frame 0 while the job tracks and builds
            // the map (at least once): it takes only published decisions.
            do
            {
                ps->iPingFrameCounter = 0;
                const int iBefore = pu->iCycles;
                TovixAlgCoreSonarMctrlUnitProcess(pu, ps);
                iWrittenBack += pu->iCycles - iBefore;
                iNaN += !std::isfinite(ps->fRangeOfInterest) || !std::isfinite(ps->fMctrlSearchAreaSum);
                ++iCycles;
            } while (!TovixAlgCoreJobmanIsDone(ps->psJobLatest) && iCycles < 20 * kPings);
            TovixAlgCoreSonarWaitForDetection(ps);
            iNaN += !finiteMap(pu);  // the job's map, once it is done
        }
        ps->iPingFrameCounter = 0;
        TovixAlgCoreSonarMctrlUnitProcess(pu, ps);  // the last ping's decision
        // On a loaded machine the GUI thread may not have run at all yet: it
        // reads at least one published cone set before it is stopped.
        while (guiReads.load() == 0)
            std::this_thread::yield();
        stop = true;
        gui.join();
        EXPECT_EQ(iNaN, 0);
        EXPECT_EQ(guiFaults.load(), 0);
        EXPECT_EQ(pu->psExtraction->psPrediction->iNonFiniteCones, 0);
        EXPECT_EQ(pu->psExtraction->psPrediction->iRefusedSteps, 0);
        EXPECT_GT(guiReads.load(), 0);
        EXPECT_EQ(pu->iBuilds, kPings);
        // Every write-back took a newer decision; the last one the last build's.
        EXPECT_GT(iWrittenBack, 0);
        EXPECT_LE(pu->iCycles, kPings);
        EXPECT_EQ(pu->sWrittenBack.fSum, pu->sResult.fSum);
        EXPECT_EQ(ps->fRangeOfInterest, pu->sResult.fRangeExtent);
        EXPECT_TRUE(std::isfinite(ps->fRangeOfInterest));
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

}  // namespace sonar_mctrl_stress_test
