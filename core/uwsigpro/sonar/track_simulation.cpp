/*
 * Feeds made-up contacts into the tracking's lists, one per simulated track and ping. Init builds
 * a fixed chain of path-law records; StorePathLaw fills a record field by field, and Process first
 * copies the chain into asPingLaws and then works from that copy. Each new contact takes its
 * travel time from its predecessor in the list, or from the law's start position when it has none,
 * and its position and velocity follow from that time. Nothing is appended while bPathLawsSet is 0
 * or the sound velocity is not positive. The chain belongs to the module and has to be freed
 * before it.
 */
#include "core/uwsigpro/sonar/track_simulation.h"

#include <cmath>

#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar/tracking.h"

namespace
{

typedef tTovixAlgCoreSonarTrackSimulation tSim;
typedef tTovixAlgCoreSonarTrackSimulationPathLaw tLaw;

// Kept in double, so an angle is rounded to T_FLOAT once, after the scaling.
const double kDegrees = 180.0 / 3.14159265358979323846;
const int kLaws = TOVIX_SONAR_TRACK_SIMULATION_PATH_LAWS;

// No arrays and no parameter table are registered here, so Init sets the settings by hand and
// freeLaws has to release the chain.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tSim, "Track simulation", "Track simulation",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

void freeLaws(tSim* ps)
{
    tLaw* pl = ps->psPathLaws;
    while (pl != nullptr)
    {
        // The link is read before the record is freed; afterwards pl no longer leads to the rest
        // of the chain.
        tLaw* psNext = pl->psNext;
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&pl), int(sizeof(tLaw)), ps->psMemManagement);
        pl = psNext;
    }
    ps->psPathLaws = nullptr;
}

// The fields of a law as the tab stores them, each read once.
void loadLaw(const tLaw* psIn, tLaw* psOut)
{
    psOut->iTrackIndex = TovixAlgCoreFieldLoad(&psIn->iTrackIndex);
    psOut->fStartPosX = TovixAlgCoreFieldLoad(&psIn->fStartPosX);
    psOut->fStartPosY = TovixAlgCoreFieldLoad(&psIn->fStartPosY);
    psOut->fStartPosZ = TovixAlgCoreFieldLoad(&psIn->fStartPosZ);
    psOut->fStartVelX = TovixAlgCoreFieldLoad(&psIn->fStartVelX);
    psOut->fStartVelY = TovixAlgCoreFieldLoad(&psIn->fStartVelY);
    psOut->fStartVelZ = TovixAlgCoreFieldLoad(&psIn->fStartVelZ);
    psOut->fAccX = TovixAlgCoreFieldLoad(&psIn->fAccX);
    psOut->fAccY = TovixAlgCoreFieldLoad(&psIn->fAccY);
    psOut->fAccZ = TovixAlgCoreFieldLoad(&psIn->fAccZ);
    // The copy stands alone in asPingLaws, so it carries no link into the chain the tab writes to.
    psOut->psNext = nullptr;
}

}  // namespace

tTovixAlgCoreSonarTrackSimulation* TovixAlgCoreSonarTrackSimulationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the track simulation module...", 0);
    tSim* ps = TovixAlgCoreModuleCreate<tSim>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSimulatedTracks = 5;
    ps->fPingInterval = kTovixSonarTrackingDefaultPingInterval;
    ps->fSoundVelocity = 1500.0f;
    ps->bPathLawsSet = 0;
    ps->iCounter = 0;
    TovixPalRandomStateSeed(&ps->sRandom, TOVIX_PAL_RANDOM_UNIFORM_START, TOVIX_PAL_RANDOM_GAUSSIAN_START);
    // The whole chain now: the tab only writes fields, the job only reads.
    tLaw** ppsNext = &ps->psPathLaws;
    // ppsNext points at the link to fill: first psPathLaws, then the psNext of the record just
    // made. A record is value-initialised before its own link is taken, so the chain ends in null
    // and every index starts at 0.
    for (int i = 0; i < kLaws; ++i)
    {
        if (TovixAlgCoreMemmanAlloc0D(ppsNext, int(sizeof(tLaw)),
                                      i == 0 ? "sStartVelocitypathlaw" : "sNextVelocitypathlaw",
                                      ps->psMemManagement) != 0)
        {
            TovixAlgCoreSonarTrackSimulationFree(ps);
            return nullptr;
        }
        **ppsNext = tLaw();
        ppsNext = &(*ppsNext)->psNext;
    }
    return ps;
}

bool TovixAlgCoreSonarTrackSimulationStorePathLaw(tTovixAlgCoreSonarTrackSimulation* ps, int i,
                                                  const tTovixAlgCoreSonarTrackSimulationPathLaw* psLaw)
{
    // Walks i links; running off the end leaves pl null. With 10 records, i = 9 reaches the last
    // one and i = 10 is refused. A negative i skips the loop and is caught by the test after it.
    tLaw* pl = ps->psPathLaws;
    for (int k = 0; k < i && pl != nullptr; ++k)
        pl = pl->psNext;
    if (i < 0 || pl == nullptr)
        return false;
    TovixAlgCoreFieldStore(&pl->fStartPosX, psLaw->fStartPosX);
    TovixAlgCoreFieldStore(&pl->fStartPosY, psLaw->fStartPosY);
    TovixAlgCoreFieldStore(&pl->fStartPosZ, psLaw->fStartPosZ);
    TovixAlgCoreFieldStore(&pl->fStartVelX, psLaw->fStartVelX);
    TovixAlgCoreFieldStore(&pl->fStartVelY, psLaw->fStartVelY);
    TovixAlgCoreFieldStore(&pl->fStartVelZ, psLaw->fStartVelZ);
    TovixAlgCoreFieldStore(&pl->fAccX, psLaw->fAccX);
    TovixAlgCoreFieldStore(&pl->fAccY, psLaw->fAccY);
    TovixAlgCoreFieldStore(&pl->fAccZ, psLaw->fAccZ);
    // Stored after the other fields, because a non-zero index is what makes Process count the
    // record. Record 0 gets index 1.
    TovixAlgCoreFieldStore(&pl->iTrackIndex, i + 1);
    return true;
}

void TovixAlgCoreSonarTrackSimulationProcess(struct tTovixAlgCoreSonarTracking* psTracking,
                                             tTovixAlgCoreSonarTrackSimulation* ps,
                                             tTovixAlgCoreSonarTrackList* psTrackList)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The tab's settings, once for the whole ping.
    const bool bSet = TovixAlgCoreFieldLoad(&ps->bPathLawsSet) != 0;
    int iTracks = TovixAlgCoreFieldLoad(&ps->iNumSimulatedTracks);
    const T_FLOAT fInterval = TovixAlgCoreFieldLoad(&ps->fPingInterval);
    const T_FLOAT fVelocity = TovixAlgCoreFieldLoad(&ps->fSoundVelocity);
    // A track count beyond the stored laws stops at the chain's end.
    int iStored = 0;
    // Counting ends at the first record with index 0, even if later ones are filled: with records
    // 0, 1 and 3 stored, iStored becomes 2 and record 3 waits until record 2 is stored too.
    for (const tLaw* pl = ps->psPathLaws; pl != nullptr && iStored < kLaws; pl = pl->psNext)
    {
        loadLaw(pl, &ps->asPingLaws[iStored]);
        if (ps->asPingLaws[iStored].iTrackIndex == 0)
            break;
        ++iStored;
    }
    if (iTracks > iStored)
        iTracks = iStored;
    // Cleared ahead of the checks, so a ping that simulates nothing reports 0 tracks and not the
    // count of the ping before.
    ps->iPingTracks = 0;
    tTovixPalRandomState* psRandom = &ps->sRandom;
    if (bSet && psTrackList != nullptr && fVelocity > 0.0f)
        for (int i = 0; i < iTracks; ++i)
        {
            const tLaw* pl = &ps->asPingLaws[i];
            // List numbers count from 0, while a law's iTrackIndex counts from 1. Append has
            // already stamped the contact; both branches below replace that fTimeStamp with the
            // simulation's own.
            tTovixAlgCoreSonarTrackingContact* pc = TovixAlgCoreSonarTrackingAppend(psTracking, i);
            if (pc == nullptr)
                break;  // the store is full (said by the store)
            const tTovixAlgCoreSonarTrackingContact* pq = pc->psPrev;
            if (pq != nullptr)
            {
                // Example without noise: start (1500, 0, 0) m, velocity (2, 0, 0) m/s, sound at
                // 1500 m/s, interval 1.82 s. The first contact has travel time 1 s, stamp 1.82 s
                // and x = 1502 m. The second has 1502 / 1500 + 1.82 = 2.82 s, stamp 3.64 s and x =
                // 1505.64 m.
                pc->fTravelTime =
                    std::sqrt(pq->fPosX * pq->fPosX + pq->fPosY * pq->fPosY + pq->fPosZ * pq->fPosZ) / fVelocity +
                    pq->fTimeStamp;
                pc->fTimeStamp = pq->fTimeStamp + fInterval;
            }
            else
            {
                pc->fTravelTime = std::sqrt(pl->fStartPosX * pl->fStartPosX + pl->fStartPosY * pl->fStartPosY +
                                            pl->fStartPosZ * pl->fStartPosZ) /
                                  fVelocity;
                pc->fTimeStamp = fInterval;
            }
            const T_FLOAT t = pc->fTravelTime;
            // Positions are computed from the law's start, not from the previous position, so
            // noise does not pile up along the path. It reaches the next contact through the range
            // in its travel time.
            const T_FLOAT h = 0.5f * t * t;
            pc->fPosX = pl->fStartPosX + pl->fStartVelX * t + pl->fAccX * h + TovixPalRandomStateGaussian(psRandom);
            pc->fPosY = pl->fStartPosY + pl->fStartVelY * t + pl->fAccY * h + TovixPalRandomStateGaussian(psRandom);
            pc->fPosZ = pl->fStartPosZ + pl->fStartVelZ * t + pl->fAccZ * h + TovixPalRandomStateGaussian(psRandom);
            pc->fRange = std::sqrt(pc->fPosX * pc->fPosX + pc->fPosY * pc->fPosY + pc->fPosZ * pc->fPosZ);
            pc->fAzimuth = T_FLOAT(std::atan2(double(pc->fPosY), double(pc->fPosX)) * kDegrees);
            // Measured from the z axis: (3, 4, 0) has range 5 and elevation 90, (0, 0, 5) has
            // elevation 0. At range 0 the quotient is undefined, so the horizontal plane is taken.
            pc->fElevation =
                pc->fRange > 0.0f ? T_FLOAT(std::acos(double(pc->fPosZ / pc->fRange)) * kDegrees) : 90.0f;
            pc->fVelX = pl->fStartVelX + pl->fAccX * t;
            pc->fVelY = pl->fStartVelY + pl->fAccY * t;
            pc->fVelZ = pl->fStartVelZ + pl->fAccZ * t;
            pc->fAccX = pl->fAccX;
            pc->fAccY = pl->fAccY;
            pc->fAccZ = pl->fAccZ;
            // Drawn after the three Gaussian values. Adding, removing or reordering draws changes
            // the simulated tracks that a run repeats.
            pc->fWeight = TovixPalRandomStateUniform(psRandom);
            ++ps->iPingTracks;
        }
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

int TovixAlgCoreSonarTrackSimulationReset(tTovixAlgCoreSonarTrackSimulation* ps)
{
    // The stored laws and bPathLawsSet stay, so the simulation goes on with the next ping.
    ps->iCounter = 0;
    return 0;
}

int TovixAlgCoreSonarTrackSimulationFree(tTovixAlgCoreSonarTrackSimulation* ps)
{
    if (ps == nullptr)
        return 0;
    // The records go first, since freeing them needs ps->psMemManagement.
    freeLaws(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
