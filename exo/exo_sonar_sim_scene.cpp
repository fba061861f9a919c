/*
 * Finds the running channel simulation in the core and copies its hydrophones and targets into a
 * scene that holds its own values. exoFillSonarSimScene() needs the non-null result of
 * exoSonarChannelSim(), since it tests only the hydrophone system for null. Target values are
 * loaded one by one without a lock, so a scene can mix the coordinates of two moments.
 */
#include "exo/exo_sonar_sim_scene.h"

#include <algorithm>

#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/system.h"
#include "core/syssim/sonar/target.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"

const tTovixAlgCoreSyssimSonarChannelSim* exoSonarChannelSim(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bSyssimEnabled || psCore->psSyssim == nullptr ||
        !psCore->psSyssim->bSimSonarEnabled || psCore->psSyssim->psSimSonar == nullptr)
        return nullptr;
    const tTovixAlgCoreSyssimSonar* psSim = psCore->psSyssim->psSimSonar;
    if (!psSim->bChannelsimulationEnabled || psSim->psChannelSim == nullptr ||
        psSim->psChannelSim->psEnvironment == nullptr)
        return nullptr;
    return psSim->psChannelSim;
}

void exoFillSonarSimScene(const tTovixAlgCoreSyssimSonarChannelSim* psChanSim, TovixSonarSimScene* psScene)
{
    psScene->bChannelSimEnabled = true;
    const tTovixAlgCoreSyssimSonarSystem* psSys = psChanSim->psSystem;
    const int iHyd = psSys != nullptr ? psSys->iNumHydrophones : 0;
    // Three values per hydrophone in one flat array: hydrophone 2 fills indices 6 to 8. Without a
    // system the count is 0 and the array is emptied.
    psScene->afHydrophones.resize(3 * static_cast<size_t>(iHyd));
    for (int h = 0; h < iHyd; ++h)
        std::copy(psSys->ppfRxArrayPos[h], psSys->ppfRxArrayPos[h] + 3, &psScene->afHydrophones[3 * h]);
    // The GUI thread's list: the simulator window itself adds and removes
    // its entries.
    const tTovixAlgCoreSyssimSonarEnvironment* psEnvironment = psChanSim->psEnvironment;
    const int n = psEnvironment->iNumberOfTargetsGui;
    // A negative count gives an empty list, and the loop below then does not run.
    psScene->targets.resize(static_cast<size_t>(std::max(n, 0)));
    for (int t = 0; t < n; ++t)
    {
        const tTovixAlgCoreSyssimSonarTarget* psTarget = psEnvironment->ppsTargetsGui[t];
        TovixSonarSimScene::Target& target = psScene->targets[t];
        // Limits the count to the target's maximum before it sizes the copy: 12 of at most 10
        // gives 10, and -1 gives 0.
        const int iWaypoints = std::max(0, std::min(TovixAlgCoreFieldLoad(&psTarget->iNumberOfWaypoints),
                                                    psTarget->iMaximumNumberOfWaypoints));
        target.afWaypoints.resize(3 * static_cast<size_t>(iWaypoints));
        for (int w = 0; w < iWaypoints; ++w)
            for (int k = 0; k < 3; ++k)
                target.afWaypoints[3 * w + k] = TovixAlgCoreFieldLoad(&psTarget->ppfWaypointPos[w][k]);
        for (int k = 0; k < 3; ++k)
        {
            target.afPosition[k] = TovixAlgCoreFieldLoad(&psTarget->pfCurrPos[k]);
            target.afDirection[k] = TovixAlgCoreFieldLoad(&psTarget->pfMovementDirection[k]);
        }
        // The first speed is read only when there is a way point; otherwise it is 0.
        target.fFirstSpeed = iWaypoints > 0 ? TovixAlgCoreFieldLoad(&psTarget->pfVelocity[0]) : 0.0f;
    }
}
