// The environment of the sonar simulation (see environment.h): set-up from
// "syssim.ini", the bottom relief file, one frame of target motion, reset
// and free.
#include "core/syssim/sonar/environment.h"

#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/sonar_alloc.h"
#include "core/syssim/sonar/surface.h"
#include "core/syssim/sonar/target.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using tovix_sonar_sim::alloc1D;
using tovix_sonar_sim::alloc2D;
using tovix_sonar_sim::free1D;
using tovix_sonar_sim::free2D;
using tovix_sonar_sim::initModule;

namespace
{

typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;

// Stands in for a size that checkSize rejects and is also the default box edge. At 500 m the depth
// tables get 501 entries, one metre apart.
const T_FLOAT kDefaultSize = 500.0f;  // m
// Sizes above this (m) are refused: the depth tables get one entry per metre.
const T_FLOAT kMaximumSize = 100000.0f;
// Grid points a relief file may announce in all (4 MB of depths).
const long kMaximumGridPoints = 1L << 20;
// Scales with the wind: the default 15 m/s out of 30 m/s gives 15 / 30 * 20 = 10 m, and Process
// puts the mean surface level at half of that, 5 m.
const T_FLOAT kSurfaceThresholdPerWind = 20.0f;  // m at the maximum wind speed
const T_FLOAT kMaximumWavesScaling = 5.0f;

// Each entry ties a field to its key without blanks and to the spelling with blanks. Both must
// name the same quantity, so change them together.
#define ENV_PARAM(field, key, spelled) TOVIX_PARAM(tEnv, field, key).written(spelled)
// The real and imaginary part of a wall's reflection coefficient.
#define ENV_REFLECTION(wall, name, blanks)                                                                 \
    TOVIX_PARAM(tEnv, cReflectionCoeff##wall.re, "ComplexReflectionCoeff" name "[realpart]")              \
        .written("Complex Reflection Coeff " name blanks "[real part]"),                                   \
        TOVIX_PARAM(tEnv, cReflectionCoeff##wall.im, "ComplexReflectionCoeff" name "[imagpart]")          \
            .written("Complex Reflection Coeff " name blanks "[imag part]")
// In the order of the file.  No ranges: readConfig checks the values read
// together (a maximum against its minimum) and says what it keeps.
const tTovixAlgCoreParam kEnvParams[] = {
    ENV_PARAM(pfEnvSize[0], "EnvironmentalSizeX[m]", "Environmental Size X [m]"),
    ENV_PARAM(pfEnvSize[1], "EnvironmentalSizeY[m]", "Environmental Size Y [m]"),
    ENV_PARAM(pfEnvSize[2], "EnvironmentalSizeZ[m]", "Environmental Size Z [m]"),
    ENV_PARAM(bSurfaceenabled, "Surfaceenabled", "Surface enabled"),
    ENV_PARAM(bBottomenabled, "Bottomenabled", "Bottom enabled"),
    ENV_PARAM(bEastwallenabled, "Eastwallenabled", "East wall enabled"),
    ENV_PARAM(bWestwallenabled, "Westwallenabled", "West wall enabled"),
    ENV_PARAM(bNorthwallenabled, "Northwallenabled", "North wall enabled"),
    ENV_PARAM(bSouthwallenabled, "Southwallenabled", "South wall enabled"),
    ENV_PARAM(bShowHydrophones, "ShowHydrophones", "Show Hydrophones"),
    ENV_PARAM(bShowProjectors, "ShowProjectors", "Show Projectors"),
    ENV_REFLECTION(East, "East", "    "),
    ENV_REFLECTION(West, "West", "    "),
    ENV_REFLECTION(North, "North", "   "),
    ENV_REFLECTION(South, "South", "   "),
    ENV_PARAM(fSpeedOfSound, "SpeedOfSound[m/s]", "Speed Of Sound [m/s]"),
    ENV_PARAM(iSoundProfileType, "SoundProfileType", "Sound Profile Type"),
    ENV_PARAM(iBottomType, "BottomType", "Bottom Type"),
    ENV_PARAM(iSurfacemodelType, "SurfacemodelType", "Surface model Type"),
    ENV_PARAM(fMinimumShippingActivity, "MinimumShippingActivity", "Minimum Shipping Activity"),
    ENV_PARAM(fMaximumShippingActivity, "MaximumShippingActivity", "Maximum Shipping Activity"),
    ENV_PARAM(fCurrentShippingActivity, "CurrentShippingActivity", "Current Shipping Activity"),
    ENV_PARAM(fMinimumWindSpeed, "MinimumWindSpeed[m/s]", "Minimum Wind Speed [m/s]"),
    ENV_PARAM(fMaximumWindSpeed, "MaximumWindSpeed[m/s]", "Maximum Wind Speed [m/s]"),
    ENV_PARAM(fCurrentWindSpeed, "CurrentWindSpeed[m/s]", "Current Wind Speed [m/s]"),
    ENV_PARAM(fWindDirection, "WindDirection[deg]", "Wind Direction     [deg]"),
    ENV_PARAM(fWindDirectionStandardDeviation, "WindDirectionStandardDeviation", "Wind Direction Standard Deviation"),
    ENV_PARAM(piSurfaceRes[0], "SurfaceGraphResolutionX", "Surface Graph Resolution X"),
    ENV_PARAM(piSurfaceRes[1], "SurfaceGraphResolutionY", "Surface Graph Resolution Y"),
    ENV_PARAM(fBottomThreshold, "BottomThreshold", "Bottom Threshold"),
    ENV_PARAM(fWavesScalingFactor, "Wavesscalingfactor", "Waves scaling factor"),
    ENV_PARAM(sFiles.pcBottomPath, "CommonPathbottomsurface", "Common Path bottom surface"),
    ENV_PARAM(sFiles.pcBottomName, "Bottomsurfacefilename", "Bottom surface file name"),
    ENV_PARAM(iMaximumNumberOfTargets, "MaximumNumberOfTargets", "Maximum Number Of Targets"),
    ENV_PARAM(iNumberOfTargets, "NumberOfTargets", "Number Of Targets"),
    ENV_PARAM(iMaximumNumberOfWaypoints, "MaximumNumberOfWaypoints", "Maximum Number Of Waypoints"),
    ENV_PARAM(sFiles.pcObjectsPath, "CommonPath3DObjects", "Common Path 3D Objects"),
    ENV_PARAM(sFiles.ppcObjectName[0], "MarineMammal3DObject", "Marine Mammal 3D Object"),
    ENV_PARAM(sFiles.ppcObjectName[1], "Ship3DObject", "Ship 3D Object"),
    ENV_PARAM(sFiles.ppcObjectName[2], "Submarine3DObject", "Submarine 3D Object"),
    ENV_PARAM(sFiles.pcTexturesPath, "CommonPath3DTextures", "Common Path 3D Textures"),
    ENV_PARAM(sFiles.ppcTextureName[0], "MarineMammal3DTexture", "Marine Mammal 3D Texture"),
    ENV_PARAM(sFiles.ppcTextureName[1], "Ship3DTexture", "Ship 3D Texture"),
    ENV_PARAM(sFiles.ppcTextureName[2], "Submarine3DTexture", "Submarine 3D Texture"),
};
#undef ENV_REFLECTION
#undef ENV_PARAM
const tTovixAlgCoreParamTable kEnvTable = TOVIX_PARAM_TABLE("Sonar simulation environment", kEnvParams);

// Replaces an unusable box edge by the default instead of clamping it to the nearest limit: 0.5 m
// and 200000 m both become 500 m, while exactly 1 m and 100000 m are kept.
void checkSize(tEnv* ps, int a, const char* pcAxis)
{
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // caught here too. Later code divides by the depth entries derived from this size, and a
    // z-size of at least 1 m guarantees two of them.
    if (!(ps->pfEnvSize[a] >= 1.0f))
    {
        TovixAlgCoreMessagef(2, "Environment module: %s-size of the environment can not be less than one! Set to 500m.",
                             pcAxis);
        ps->pfEnvSize[a] = kDefaultSize;
    }
    else if (ps->pfEnvSize[a] > kMaximumSize)
    {
        TovixAlgCoreMessagef(2, "Environment module: %s-size of the environment (%f m) above %f m. Set to 500m.",
                             pcAxis, static_cast<double>(ps->pfEnvSize[a]), static_cast<double>(kMaximumSize));
        ps->pfEnvSize[a] = kDefaultSize;
    }
}

// Folder and name joined without a separator (a folder ends with "/").
void join(const char* pcPath, const char* pcName, char* pcOut)
{
    // The output buffer must hold TOVIX_TEXT_SIZE characters. A longer result is cut there and
    // still ends with a zero.
    std::snprintf(pcOut, TOVIX_TEXT_SIZE, "%s%s", pcPath, pcName);
}

// The three range checks of one quantity (shipping activity or wind speed).
void checkRange(T_FLOAT* pfMin, T_FLOAT* pfMax, T_FLOAT* pfCurrent, const char* pcWhat, const char* pcUnit)
{
    char pcText[128];
    // The order of the three checks matters: the minimum is corrected first, the maximum is then
    // held against the corrected minimum, and the current value against the corrected maximum.
    // With minimum -2, maximum -1 and current 0.5, the minimum becomes 0, the maximum 0 and the
    // current value 0.
    if (*pfMin < 0.0f)
    {
        std::snprintf(pcText, sizeof(pcText), "Minimum %s (%f) lower 0%s. Set to zero.", pcWhat,
                      static_cast<double>(*pfMin), pcUnit);
        TovixAlgCoreMessage(pcText, 2);
        *pfMin = 0.0f;
    }
    if (*pfMax < *pfMin)
    {
        std::snprintf(pcText, sizeof(pcText), "Maxmimum %s (%f) lower than minimum %s (%f). Set to %f.", pcWhat,
                      static_cast<double>(*pfMax), pcWhat, static_cast<double>(*pfMin), static_cast<double>(*pfMin));
        TovixAlgCoreMessage(pcText, 2);
        *pfMax = *pfMin;
    }
    if (*pfCurrent > *pfMax)
    {
        std::snprintf(pcText, sizeof(pcText), "Current %s (%f) exceeds maximum %s. Reduced to %f.", pcWhat,
                      static_cast<double>(*pfCurrent), pcWhat, static_cast<double>(*pfMax));
        TovixAlgCoreMessage(pcText, 2);
        *pfCurrent = *pfMax;
    }
}

// A count read from the file below iMin (or above iMax) is replaced.
void checkCount(T_INT* piValue, T_INT iMin, T_INT iMax, T_INT iReplacement, const char* pcKey)
{
    // Both bounds belong to the accepted range. A value outside gets the replacement, which need
    // not be the nearest bound: a MaximumNumberOfTargets above TOVIX_SONAR_MAX_TARGETS becomes 1,
    // and five requested targets are then cut to that one.
    if (*piValue >= iMin && *piValue <= iMax)
        return;
    TovixAlgCoreMessagef(2, "Environment module: %s (%d) outside %d..%d. Set to %d.", pcKey, static_cast<int>(*piValue),
                         static_cast<int>(iMin), static_cast<int>(iMax), static_cast<int>(iReplacement));
    *piValue = iReplacement;
}

// Expects the defaults and the key prefix to be in place already. The checks run after the whole
// table has been read because several of them compare two values, and the target count can be
// judged only once its capacity is settled.
void readConfig(tEnv* ps, const tTovixAlgCoreConfig* psConfig)
{
    TovixAlgCoreParamTableRead(&kEnvTable, ps, ps->pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
    checkSize(ps, 0, "x");
    checkSize(ps, 1, "y");
    checkSize(ps, 2, "z");
    // This cap is applied without a message, unlike the other corrections in this function.
    if (ps->fWavesScalingFactor > kMaximumWavesScaling)
        ps->fWavesScalingFactor = kMaximumWavesScaling;
    const tTovixAlgCoreSyssimSonarEnvironmentFiles* f = &ps->sFiles;
    // Row 0 is the name that ReadBottomRelief opens, so it has to be joined before the relief is
    // read.
    join(f->pcBottomPath, f->pcBottomName, ps->ppcBottomFileName[0]);
    for (int i = 0; i < 3; ++i)
    {
        join(f->pcObjectsPath, f->ppcObjectName[i], ps->ppc3DObjectFileName[i]);
        join(f->pcTexturesPath, f->ppcTextureName[i], ps->ppc3DTextureFileName[i]);
    }

    checkRange(&ps->fMinimumShippingActivity, &ps->fMaximumShippingActivity, &ps->fCurrentShippingActivity,
               "shipping activity", "");
    checkRange(&ps->fMinimumWindSpeed, &ps->fMaximumWindSpeed, &ps->fCurrentWindSpeed, "wind speed", " m/s");
    // Capacities below one would give empty target and way-point arrays.
    checkCount(&ps->iMaximumNumberOfTargets, 1, TOVIX_SONAR_MAX_TARGETS, 1, "MaximumNumberOfTargets");
    // Every target is created with this way-point capacity, both the ones made at init and those
    // added later.
    checkCount(&ps->iMaximumNumberOfWaypoints, 1, TOVIX_SONAR_MAX_WAYPOINTS, 1, "MaximumNumberOfWaypoints");
    // Handled ahead of the general check so that too many targets are cut to the capacity, not
    // replaced by 0: with a capacity of 10, 12 becomes 10. The checkCount below then has negative
    // counts left to catch, and -1 becomes 0.
    if (ps->iNumberOfTargets > ps->iMaximumNumberOfTargets)
    {
        char pcText[128];
        std::snprintf(pcText, sizeof(pcText), "Number of targets (%d) exceeds maximum number of targets. Reduced to %d.",
                      static_cast<int>(ps->iNumberOfTargets), static_cast<int>(ps->iMaximumNumberOfTargets));
        TovixAlgCoreMessage(pcText, 2);
        ps->iNumberOfTargets = ps->iMaximumNumberOfTargets;
    }
    checkCount(&ps->iNumberOfTargets, 0, ps->iMaximumNumberOfTargets, 0, "NumberOfTargets");
    // A grid of no points has no step; the surface keeps its default grid.
    checkCount(&ps->piSurfaceRes[0], 1, TOVIX_SONAR_MAX_GRID, TOVIX_SONAR_DEFAULT_GRID, "SurfaceGraphResolutionX");
    // Both resolutions are divisors later, for the surface grid steps and for the roughness
    // averages, so neither may be 0.
    checkCount(&ps->piSurfaceRes[1], 1, TOVIX_SONAR_MAX_GRID, TOVIX_SONAR_DEFAULT_GRID, "SurfaceGraphResolutionY");
}

// Writes through pfEnvSize, piSurfaceRes and piBottomRes, so these arrays must be allocated first.
// Without a configuration these values are what the environment is built from.
void setDefaults(tEnv* ps)
{
    std::memset(&ps->sFiles, 0, sizeof ps->sFiles);
    ps->pfEnvSize[0] = ps->pfEnvSize[1] = ps->pfEnvSize[2] = kDefaultSize;
    ps->fSpeedOfSound = 1500.0f;
    ps->iSoundProfileType = TOVIX_SONAR_PROFILE_MUNK;
    ps->fMinimumWindSpeed = 0.0f;
    ps->fMaximumWindSpeed = 30.0f;
    ps->fCurrentWindSpeed = 15.0f;
    ps->fWindDirection = 60.0f;
    ps->fWindDirectionStandardDeviation = 40.0f;
    ps->fMinimumShippingActivity = 0.0f;
    ps->fMaximumShippingActivity = 1.0f;
    ps->fCurrentShippingActivity = 0.5f;
    // A coefficient of 1 + 0j leaves both the amplitude and the phase of a path unchanged.
    ps->cReflectionCoeffSouth = ps->cReflectionCoeffNorth = ps->cReflectionCoeffEast = ps->cReflectionCoeffWest =
        tTovixAlgCoreComplex{1.0f, 0.0f};
    // Together with the default depth of 500 m this spreads relief values of 0 to 1 over depths of
    // 500 m to 480 m.
    ps->fBottomThreshold = 480.0f;
    ps->bSurfaceenabled = 0;
    ps->bBottomenabled = 0;
    ps->bEastwallenabled = ps->bWestwallenabled = ps->bNorthwallenabled = ps->bSouthwallenabled = 1;
    ps->piSurfaceRes[0] = ps->piSurfaceRes[1] = TOVIX_SONAR_DEFAULT_GRID;
    ps->piBottomRes[0] = ps->piBottomRes[1] = TOVIX_SONAR_DEFAULT_GRID;
    ps->fWavesScalingFactor = 5.0f;
    // Starting values for the roughness. Process replaces them in frames that run with the surface
    // on; otherwise they stay as they are.
    ps->fSurfaceRoughnessRms = 0.01f;
    ps->fSurfaceRoughnessMeanAbs = 0.01f;
    ps->fMeanSurfaceLevel = 0.0f;
    ps->iSurfacemodelType = 3;
    ps->iBottomType = 0;
    ps->iMaximumNumberOfTargets = 10;
    ps->iNumberOfTargets = 1;
    ps->iMaximumNumberOfWaypoints = 1;
    ps->bShowHydrophones = 1;
    ps->bShowProjectors = 1;
}

// Builds the substitute relief: a grid with every point at the full depth of the box. The old grid
// must have been released before the call, because the pointer and both resolutions are
// overwritten here. Returns 1 if the grid can't be allocated.
int flatBottom(tEnv* ps)
{
    // The resolutions have to match the grid allocated next, since free2D is later called with
    // them.
    ps->piBottomRes[0] = ps->piBottomRes[1] = TOVIX_SONAR_DEFAULT_GRID;
    if (alloc2D(&ps->ppfBottomReliefZ, TOVIX_SONAR_DEFAULT_GRID, TOVIX_SONAR_DEFAULT_GRID, "ppfBottomReliefZ",
                ps->psMemManagement) != 0)
        return 1;
    for (int i = 0; i < TOVIX_SONAR_DEFAULT_GRID; ++i)
        for (int j = 0; j < TOVIX_SONAR_DEFAULT_GRID; ++j)
            ps->ppfBottomReliefZ[i][j] = ps->pfEnvSize[2];
    return 0;
}

void reliefFailed(tEnv* ps, const char* pcReason)
{
    TovixAlgCoreMessagef(2, "Environment module: reading the file with bottom surface failed! (%s: %s)",
                         ps->ppcBottomFileName[0], pcReason);
    // Clears the setting itself; the copy that the frames work with follows at the next
    // TakeSettings. The callers still provide a flat grid, so the relief pointer and its
    // resolutions remain usable with the bottom off.
    ps->bBottomenabled = 0;
}

// Codes of the target-list edits (payload: the target's address).
enum
{
    kAddTarget = 1,
    kRemoveTarget = 2,
    kWaypointEdit = 3  // payload: a tTovixAlgCoreSyssimSonarWaypointEdit
};
// Mailbox slots for way-point edits beyond the list edits (the frames take
// them every few milliseconds; a full mailbox refuses an edit with a message).
const T_INT kWaypointEditSlots = 64;

// Compares addresses and does not look into psTarget, so it can be asked about a target that may
// already have been freed.
bool isLive(const tEnv* ps, const tTovixAlgCoreSyssimSonarTarget* psTarget)
{
    for (T_INT i = 0; i < ps->iNumberOfTargets; ++i)
        if (ps->ppsTargets[i] == psTarget)
            return true;
    return false;
}

// Processing side: one posted edit of the list the frames move.
void applyTargetCommand(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes)
{
    // Runs once per command taken from the mailbox. The counter at the end goes up for every
    // command, even one that changed nothing, because the posting side compares it with the number
    // of commands posted; a skipped count would leave edits pending for good and keep removed
    // targets from being freed.
    tEnv* ps = static_cast<tEnv*>(pvOwner);
    tTovixAlgCoreSyssimSonarTarget* psTarget = nullptr;
    // The payload size tells a bare target address from a way-point edit. For an edit psTarget
    // stays null, and the target comes from the edit itself.
    if (iBytes == static_cast<T_INT>(sizeof(psTarget)))
        std::memcpy(&psTarget, pvPayload, sizeof(psTarget));
    const T_INT n = ps->iNumberOfTargets;
    if (iCode == kWaypointEdit && iBytes == static_cast<T_INT>(sizeof(tTovixAlgCoreSyssimSonarWaypointEdit)))
    {
        tTovixAlgCoreSyssimSonarWaypointEdit sEdit;
        std::memcpy(&sEdit, pvPayload, sizeof(sEdit));
        // Only a target the frames hold: an edit never reaches one already
        // handed back for freeing.
        if (isLive(ps, sEdit.psTarget))
            TovixAlgCoreSyssimSonarTargetApplyWaypointEdit(sEdit.psTarget, &sEdit);
    }
    else if (iCode == kAddTarget && psTarget != nullptr && n < ps->iMaximumNumberOfTargets)
    {
        // The slot is filled before the count is raised, so the count does not cover an entry that
        // is still being written.
        ps->ppsTargets[n] = psTarget;
        TovixAlgCoreFieldStore(&ps->iNumberOfTargets, n + 1);
    }
    else if (iCode == kRemoveTarget)
    {
        // Closes the gap by moving the later entries down one place, which keeps their order:
        // removing B from A, B, C leaves A, C, null with a count of 2. An address that is not in
        // the list changes nothing. The GUI list is shifted in the same way, so both lists agree
        // once all commands have been applied.
        for (T_INT i = 0; i < n; ++i)
        {
            if (ps->ppsTargets[i] != psTarget)
                continue;
            for (T_INT k = i; k + 1 < n; ++k)
                ps->ppsTargets[k] = ps->ppsTargets[k + 1];
            ps->ppsTargets[n - 1] = nullptr;
            TovixAlgCoreFieldStore(&ps->iNumberOfTargets, n - 1);
            break;
        }
    }
    // After this the GUI may free a removed target: this side no longer
    // holds it.
    TovixAlgCoreFlagStore(&ps->iTargetCommandsApplied, TovixAlgCoreFieldLoad(&ps->iTargetCommandsApplied) + 1);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarEnvironmentTable()
{
    return &kEnvTable;
}

// Changes the list that the frames loop over, so it belongs on the processing thread between two
// passes over the targets, or wherever no frame can run. Process and Reset call it before they
// touch a target.
int TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    return TovixAlgCoreCommandMailboxRun(&ps->sTargetCommands, applyTargetCommand, ps);
}

// Queues a way-point edit for the next frame. bApplyNow empties the mailbox on the calling thread,
// with all commands waiting in it, and is therefore for callers that know no frame is running. A
// refused edit returns the mailbox's code and leaves the counters alone.
int TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(tTovixAlgCoreSyssimSonarEnvironment* ps,
                                                      const tTovixAlgCoreSyssimSonarWaypointEdit* psEdit,
                                                      bool bApplyNow)
{
    const int r = TovixAlgCoreCommandMailboxPost(&ps->sTargetCommands, kWaypointEdit, *psEdit);
    if (r != 0)
    {
        TovixAlgCoreMessage("Way-point edit not applied: earlier edits still wait for the next frame.", 2);
        return r;
    }
    // Counted after a successful post, so that posted and applied can meet again. Counting a
    // refused edit would make EditsPending report true from then on.
    ++ps->iTargetCommandsPosted;
    if (bApplyNow)
        TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(ps);
    return 0;
}

bool TovixAlgCoreSyssimSonarEnvironmentEditsPending(const tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    // With 5 commands posted and 4 applied an edit is still waiting; at 5 and 5 none is. The
    // posted count is read without an atomic load, so this is a question for the thread that
    // posts.
    return TovixAlgCoreFlagLoad(&ps->iTargetCommandsApplied) != ps->iTargetCommandsPosted;
}

// Copies the settings the GUI may change into sFrame, so that one frame works with the same values
// from start to end. The fields are copied one at a time: two settings edited together can still
// arrive in two successive frames.
void TovixAlgCoreSyssimSonarEnvironmentTakeSettings(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    tTovixAlgCoreSyssimSonarEnvironmentSettings* f = &ps->sFrame;
    TovixAlgCoreFieldStore(&f->fWindSpeed, TovixAlgCoreFieldLoad(&ps->fCurrentWindSpeed));
    TovixAlgCoreFieldStore(&f->fWindDirection, TovixAlgCoreFieldLoad(&ps->fWindDirection));
    TovixAlgCoreFieldStore(&f->fSurfaceThreshold, TovixAlgCoreFieldLoad(&ps->fSurfaceThreshold));
    TovixAlgCoreFieldStore(&f->bSurface, TovixAlgCoreFieldLoad(&ps->bSurfaceenabled));
    TovixAlgCoreFieldStore(&f->bBottom, TovixAlgCoreFieldLoad(&ps->bBottomenabled));
    TovixAlgCoreFieldStore(&f->bEastWall, TovixAlgCoreFieldLoad(&ps->bEastwallenabled));
    TovixAlgCoreFieldStore(&f->bWestWall, TovixAlgCoreFieldLoad(&ps->bWestwallenabled));
    TovixAlgCoreFieldStore(&f->bNorthWall, TovixAlgCoreFieldLoad(&ps->bNorthwallenabled));
    TovixAlgCoreFieldStore(&f->bSouthWall, TovixAlgCoreFieldLoad(&ps->bSouthwallenabled));
}

// Frees the removed targets that the processing side has let go of and closes up the list of those
// still waiting. It belongs to the GUI side, which owns this list; Add and Remove call it first,
// so no separate clean-up call is needed while targets are being edited. Returns the number freed.
int TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    // Read once, so all entries are judged against the same state even if a frame applies more
    // commands meanwhile.
    const T_INT iApplied = TovixAlgCoreFlagLoad(&ps->iTargetCommandsApplied);
    int iFreed = 0;
    T_INT iKept = 0;
    for (T_INT k = 0; k < ps->iNumRemoved; ++k)
    {
        // The stamp is the posted count including the removal itself, so equality already means
        // that the removal was applied. With stamps 7 and 9 and 8 commands applied, the first
        // target is freed, the second moves to slot 0 and one entry remains.
        if (ps->piRemovedAt[k] <= iApplied)
        {
            TovixAlgCoreSyssimSonarTargetFree(ps->ppsRemovedTargets[k]);
            ++iFreed;
            continue;
        }
        // Compacting in place works because iKept is at most k: a write can't hit an entry that
        // has not been looked at yet.
        ps->ppsRemovedTargets[iKept] = ps->ppsRemovedTargets[k];
        ps->piRemovedAt[iKept] = ps->piRemovedAt[k];
        ++iKept;
    }
    for (T_INT k = iKept; k < ps->iNumRemoved; ++k)
        ps->ppsRemovedTargets[k] = nullptr;
    ps->iNumRemoved = iKept;
    ps->iNumRemovedFreed += iFreed;
    return iFreed;
}

// Builds the target completely on the GUI side and only then hands its address to the frames, so
// loading the file and allocating do not take place in a frame. The target enters the frames' list
// when the command is applied. Returns null, with both lists unchanged, if the capacity is
// reached, the target can't be built or the mailbox refuses.
tTovixAlgCoreSyssimSonarTarget* TovixAlgCoreSyssimSonarEnvironmentAddTarget(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps);
    // The GUI's own count is used because the frames' count lags behind while commands wait.
    const T_INT n = ps->iNumberOfTargetsGui;
    if (n >= ps->iMaximumNumberOfTargets)
    {
        TovixAlgCoreMessagef(2, "Maximum number of targets (%d) reached. No target added.",
                             static_cast<int>(ps->iMaximumNumberOfTargets));
        return nullptr;
    }
    char pcTargetKey[32], pcTargetName[32];
    // The list position makes the key: with three targets present the new one gets index 3, the
    // key "Target3" and a target count of 4.
    std::snprintf(pcTargetKey, sizeof(pcTargetKey), "Target%d", static_cast<int>(n));
    std::snprintf(pcTargetName, sizeof(pcTargetName), "Target %d", static_cast<int>(n));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    tTovixAlgCoreSyssimSonarTarget* psTarget = TovixAlgCoreSyssimSonarTargetInit(
        ps->psMemManagement, ps->psProfiler, psList, ps, pcTargetKey, pcTargetName, ps->pcPrefix, ps->iFrameshift,
        ps->fSampleRate, ps->iFftOrder, ps->iMaximumNumberOfWaypoints, n + 1, n);
    TovixAlgCoreConfigFree(psList);
    if (psTarget == nullptr)
    {
        TovixAlgCoreMessagef(3, "Initialization of target %d failed!", static_cast<int>(n));
        return nullptr;
    }
    // Until the post succeeds no frame knows the address, so on a refusal the target can be freed
    // directly, without the detour over the removed list.
    if (TovixAlgCoreCommandMailboxPost(&ps->sTargetCommands, kAddTarget, psTarget) != 0)
    {
        TovixAlgCoreMessagef(2, "Target %d not added: earlier target changes still wait for the next frame.",
                             static_cast<int>(n));
        TovixAlgCoreSyssimSonarTargetFree(psTarget);
        return nullptr;
    }
    ++ps->iTargetCommandsPosted;
    ps->ppsTargetsGui[n] = psTarget;
    ps->iNumberOfTargetsGui = n + 1;
    return psTarget;
}

// Takes the target out of the GUI list at once, but its memory stays until the frames have applied
// the removal, because a running frame may still be using it. Returns 0, -1 for an index outside
// the list, or the mailbox's code, and in the failing cases the list is left as it was.
int TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(tTovixAlgCoreSyssimSonarEnvironment* ps, T_INT iIndex)
{
    // Comes first because it can free places in the removed list, which is checked for room below.
    TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps);
    const T_INT n = ps->iNumberOfTargetsGui;
    if (iIndex < 0 || iIndex >= n)
        return -1;
    tTovixAlgCoreSyssimSonarTarget* psTarget = ps->ppsTargetsGui[iIndex];
    // Every removal still waiting holds a slot of the mailbox, so the list
    // of removed targets (as long as the mailbox) has room.
    if (ps->iNumRemoved >= ps->iNumRemovedSlots)
        return TOVIX_COMMAND_MAILBOX_FULL;
    // The room in the removed list was checked before this post. Once the command is posted the
    // address must be recorded, or nobody would free the target.
    const int r = TovixAlgCoreCommandMailboxPost(&ps->sTargetCommands, kRemoveTarget, psTarget);
    if (r != 0)
        return r;
    ++ps->iTargetCommandsPosted;
    ps->ppsRemovedTargets[ps->iNumRemoved] = psTarget;
    // The stamp is taken after the increment: if this is the 7th command, the target may be freed
    // once 7 commands have been applied.
    ps->piRemovedAt[ps->iNumRemoved] = ps->iTargetCommandsPosted;
    ++ps->iNumRemoved;
    for (T_INT k = iIndex; k + 1 < n; ++k)
    {
        ps->ppsTargetsGui[k] = ps->ppsTargetsGui[k + 1];
        // The targets behind the gap move up one index. The index goes through a field store
        // because the frames work with the same target objects.
        TovixAlgCoreFieldStore(&ps->ppsTargetsGui[k]->iTargetIndex, k);
    }
    ps->ppsTargetsGui[n - 1] = nullptr;
    ps->iNumberOfTargetsGui = n - 1;
    return 0;
}

// Loads the relief as two grid counts followed by the heights, with y running fastest. A file that
// can't be opened or has bad content is not an error for the caller: a message is given, the
// bottom is switched off and a flat grid is used. A non-zero result means that a grid could not be
// allocated.
int TovixAlgCoreSyssimSonarEnvironmentReadBottomRelief(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Released with the old resolutions, so this has to happen before piBottomRes takes the new
    // counts.
    free2D(&ps->ppfBottomReliefZ, ps->piBottomRes[0], ps->piBottomRes[1], psMem);
    bool bNotRegular = false;
    ps->pBottomFile = TovixAlgCoreFileOpenRegular(ps->ppcBottomFileName[0], &bNotRegular);
    if (ps->pBottomFile == nullptr)
    {
        reliefFailed(ps, bNotRegular ? "not a regular file" : "cannot be opened");
        return flatBottom(ps);
    }
    int nx = 0, ny = 0;
    const char* pcReason = nullptr;
    // The comma after a number is optional, since fscanf counts converted numbers and not matched
    // text. The counts are checked before anything is allocated, and both are limited singly
    // before the product is formed. A grid of 1024 x 1024 has exactly 1048576 points, the largest
    // total accepted.
    if (std::fscanf(ps->pBottomFile, "%d ,", &nx) != 1 || std::fscanf(ps->pBottomFile, "%d ,", &ny) != 1)
        pcReason = "no grid counts";
    else if (nx < 1 || ny < 1 || nx > TOVIX_SONAR_MAX_GRID || ny > TOVIX_SONAR_MAX_GRID ||
             static_cast<long>(nx) * ny > kMaximumGridPoints)
        pcReason = "grid counts out of range";
    int iResult = 0;
    if (pcReason == nullptr)
    {
        // Stored before the allocation so that the clean-up after a bad value releases the grid
        // with the counts it was made with.
        ps->piBottomRes[0] = nx;
        ps->piBottomRes[1] = ny;
        iResult = alloc2D(&ps->ppfBottomReliefZ, nx, ny, "ppfBottomReliefZ", psMem);
        const T_FLOAT fSizeZ = ps->pfEnvSize[2];
        // The break below leaves the y loop only; the test of pcReason in this condition is what
        // ends the x loop as well. A failed allocation skips the reading entirely.
        for (int i = 0; iResult == 0 && pcReason == nullptr && i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                // A plain float because "%f" writes one, whatever type T_FLOAT is.
                float v = 0.0f;
                // fscanf accepts words such as "nan" and "inf" as numbers, so the finite test is
                // needed in addition to the conversion count.
                if (std::fscanf(ps->pBottomFile, "%f ,", &v) != 1 || !std::isfinite(v))
                {
                    pcReason = "fewer values than announced, or one that is not a finite number";
                    break;
                }
                // The file holds heights above the floor and the grid holds depths. With a depth
                // of 500 m and a threshold of 480 m, 0 gives 500 m, 0.5 gives 490 m and 1 gives
                // 480 m.
                ps->ppfBottomReliefZ[i][j] = fSizeZ - (fSizeZ - ps->fBottomThreshold) * v;
            }
    }
    // The file is closed here, ahead of the returns below, so that success, bad content and a
    // failed allocation share one close.
    TovixAlgCoreFileClose(ps->pBottomFile);
    ps->pBottomFile = nullptr;
    if (iResult != 0)
        return iResult;
    if (pcReason != nullptr)
    {
        // The partly filled grid must go before flatBottom, which overwrites both its pointer and
        // its resolutions.
        free2D(&ps->ppfBottomReliefZ, ps->piBottomRes[0], ps->piBottomRes[1], psMem);
        reliefFailed(ps, pcReason);
        return flatBottom(ps);
    }
    return 0;
}

tTovixAlgCoreSyssimSonarEnvironment* TovixAlgCoreSyssimSonarEnvironmentInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder)
{
    // The negated comparison also refuses a sample rate that is NaN.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(3, "Environment module: frame shift %d or sample rate %f unusable.",
                             static_cast<int>(iFrameshift), static_cast<double>(fSampleRate));
        return nullptr;
    }
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tEnv* ps = initModule<tEnv>(&psMem, psMemParent, &psProfiler, psProfilerParent, "SonarSystemEnvironment",
                        "Sonar system simulation environment", iFrameshift, fSampleRate, iFftOrder, pcKey,
                        pcLongName);
    if (ps == nullptr)
        return nullptr;
    // Failures are collected with |= and checked once per group. From here on every failure leaves
    // through Free, which tells what exists by testing pointers against null.
    int iFail = 0;
    iFail |= alloc1D(&ps->pcPrefix, TOVIX_TEXT_SIZE, "pcPrefix", psMem);
    iFail |= alloc1D(&ps->piSurfaceRes, 2, "piSurfaceRes", psMem);
    iFail |= alloc1D(&ps->piBottomRes, 2, "piBottomRes", psMem);
    iFail |= alloc1D(&ps->pfEnvSize, 3, "pfEnvSize", psMem);
    iFail |= alloc2D(&ps->ppcBottomFileName, 2, TOVIX_TEXT_SIZE, "ppcBottomFileName", psMem);
    iFail |= alloc2D(&ps->ppc3DObjectFileName, 3, TOVIX_TEXT_SIZE, "ppc3DObjectFileName", psMem);
    iFail |= alloc2D(&ps->ppc3DTextureFileName, 3, TOVIX_TEXT_SIZE, "ppc3DTextureFileName", psMem);
    // Checked at this point because the defaults and the configuration are written straight into
    // these arrays.
    if (iFail != 0)
    {
        TovixAlgCoreSyssimSonarEnvironmentFree(ps);
        return nullptr;
    }
    // The prefix must be complete before readConfig, which looks up the keys with it, and the
    // targets receive it as their parent prefix.
    TovixAlgCoreSyssimSonarJoinPrefix(ps->pcPrefix, TOVIX_TEXT_SIZE, pcParentPrefix, pcKey);
    setDefaults(ps);
    if (psConfig != nullptr)
        readConfig(ps, psConfig);

    // A wind maximum of 0 leaves no band for the surface (instead of 0/0).
    ps->fSurfaceThreshold = ps->fMaximumWindSpeed > 0.0f
                                ? ps->fCurrentWindSpeed / ps->fMaximumWindSpeed * kSurfaceThresholdPerWind
                                : 0.0f;
    // Starting with equal values keeps the first frame from taking the initial wind for an edit.
    ps->fPreviousWindSpeed = ps->fCurrentWindSpeed;
    ps->fPreviousWindDirection = ps->fWindDirection;
    // Placed after the surface threshold has been computed, because the threshold is among the
    // settings copied.
    TovixAlgCoreSyssimSonarEnvironmentTakeSettings(ps);
    // About one entry per metre with both ends included. 500 m gives 501 entries with a step of
    // exactly 1 m; 99.5 m gives 100 entries with a step of 99.5 / 99, about 1.005 m, so the last
    // entry still lies on the floor.
    ps->iNumProfileDepths = ps->iNumGradientDepths = static_cast<T_INT>(ps->pfEnvSize[2]) + 1;
    ps->fProfileDepthStep = ps->fGradientDepthStep =
        ps->pfEnvSize[2] / static_cast<T_FLOAT>(ps->iNumProfileDepths - 1);
    // Divided by the number of points, not by the number of gaps: 250 points over 500 m are 2 m
    // apart and the last one lies at 498 m.
    ps->fSurfaceGridStepX = ps->pfEnvSize[0] / static_cast<T_FLOAT>(ps->piSurfaceRes[0]);
    ps->fSurfaceGridStepY = ps->pfEnvSize[1] / static_cast<T_FLOAT>(ps->piSurfaceRes[1]);

    iFail |= alloc1D(&ps->pfSoundSpeedProfile, ps->iNumProfileDepths, "pfSoundSpeedProfile", psMem);
    iFail |= alloc1D(&ps->pfSoundSpeedGradient, ps->iNumGradientDepths, "pfSoundSpeedGradient", psMem);
    if (iFail == 0)
    {
        TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedProfile(ps);
        TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedGradient(ps);
        iFail |= TovixAlgCoreSyssimSonarEnvironmentReadBottomRelief(ps);
    }
    if (iFail == 0)
    {
        // Computed after the relief has been read, because the file or the flat substitute decides
        // the resolution.
        ps->fBottomGridStepX = ps->pfEnvSize[0] / static_cast<T_FLOAT>(ps->piBottomRes[0]);
        ps->fBottomGridStepY = ps->pfEnvSize[1] / static_cast<T_FLOAT>(ps->piBottomRes[1]);
        ps->psSurface = TovixAlgCoreSyssimSonarSurfaceInit(psMem, psProfiler, ps, "EnvSurface", "Environment Surface",
                                                           pcKey, iFrameshift, fSampleRate, iFftOrder);
        if (ps->psSurface == nullptr)
        {
            TovixAlgCoreMessage("Initialization of surface for environment failed!", 3);
            iFail = 1;
        }
    }
    if (iFail == 0)
    {
        // Two lists of the same targets: the frames loop over ppsTargets, the GUI edits
        // ppsTargetsGui, and the mailbox carries the changes from one to the other. Neither side
        // has to lock the other's list.
        iFail |= alloc1D(&ps->ppsTargets, ps->iMaximumNumberOfTargets, "ppsTargets", psMem);
        iFail |= alloc1D(&ps->ppsTargetsGui, ps->iMaximumNumberOfTargets, "ppsTargetsGui", psMem);
        // Room for an add and a removal of every target at once.
        iFail |= TovixAlgCoreCommandMailboxInit(&ps->sTargetCommands, psMem,
                                                2 * ps->iMaximumNumberOfTargets + 2 + kWaypointEditSlots,
                                                static_cast<T_INT>(sizeof(tTovixAlgCoreSyssimSonarWaypointEdit)));
    }
    if (iFail == 0)
    {
        // The removed list is as long as the mailbox, whose size is taken from the mailbox itself.
        // For the default capacity of 10 targets, 2 * 10 + 2 + 64 = 86 slots are requested.
        ps->iNumRemovedSlots = ps->sTargetCommands.iNumSlots;
        iFail |= alloc1D(&ps->ppsRemovedTargets, ps->iNumRemovedSlots, "ppsRemovedTargets", psMem);
        iFail |= alloc1D(&ps->piRemovedAt, ps->iNumRemovedSlots, "piRemovedAt", psMem);
    }
    for (T_INT i = 0; iFail == 0 && i < ps->iMaximumNumberOfTargets; ++i)
        ps->ppsTargets[i] = ps->ppsTargetsGui[i] = nullptr;
    for (T_INT i = 0; iFail == 0 && i < ps->iNumRemovedSlots; ++i)
    {
        ps->ppsRemovedTargets[i] = nullptr;
        ps->piRemovedAt[i] = 0;
    }
    // Targets are counted as they are made, so a failure frees exactly those.
    const T_INT iWanted = ps->iNumberOfTargets;
    ps->iNumberOfTargets = 0;
    for (T_INT i = 0; iFail == 0 && i < iWanted; ++i)
    {
        char pcTargetKey[32], pcTargetName[32];
        std::snprintf(pcTargetKey, sizeof(pcTargetKey), "Target%d", static_cast<int>(i));
        std::snprintf(pcTargetName, sizeof(pcTargetName), "Target %d", static_cast<int>(i));
        // A target is told the full number wanted, since the count in the environment is still
        // growing while this loop runs.
        ps->ppsTargets[i] = TovixAlgCoreSyssimSonarTargetInit(psMem, psProfiler, psConfig, ps, pcTargetKey,
                                                              pcTargetName, ps->pcPrefix, iFrameshift, fSampleRate,
                                                              iFftOrder, ps->iMaximumNumberOfWaypoints, iWanted, i);
        if (ps->ppsTargets[i] == nullptr)
        {
            TovixAlgCoreMessagef(3, "Initialization of target %d failed!", static_cast<int>(i));
            iFail = 1;
        }
        else
        {
            ps->ppsTargetsGui[i] = ps->ppsTargets[i];
            // Both counts rise together, one target at a time, so the frames and the GUI start
            // from identical lists.
            ps->iNumberOfTargets = ps->iNumberOfTargetsGui = i + 1;
        }
    }
    if (iFail != 0)
    {
        TovixAlgCoreSyssimSonarEnvironmentFree(ps);
        return nullptr;
    }
    return ps;
}

// One frame of the environment: list edits, settings, wind, surface, roughness, then the targets.
// Edits come first so that a removed target is no longer moved and a new one is moved in the same
// frame.
void TovixAlgCoreSyssimSonarEnvironmentProcess(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(ps);
    TovixAlgCoreSyssimSonarEnvironmentTakeSettings(ps);
    const tTovixAlgCoreSyssimSonarEnvironmentSettings* f = &ps->sFrame;
    const bool bSurface = f->bSurface && ps->psSurface != nullptr;
    // Wind edits reach the surface once the value has stopped changing: a
    // slider being dragged asks for one new spectrum at its end.
    if (f->fWindSpeed != ps->fPreviousWindSpeed)
    {
        // A change is only noted here; the costly update waits for a frame that sees the same
        // value again. With speeds of 10, 12, 12 the second frame sets the flag and the third
        // computes the spectrum. While the surface is off the flag stays set, and the update
        // follows once the surface is on.
        ps->fPreviousWindSpeed = f->fWindSpeed;
        ps->bWindSpeedChanged = 1;
    }
    else if (ps->bWindSpeedChanged && bSurface)
    {
        TovixAlgCoreSyssimSonarSurfaceComputeSpectrum(ps->psSurface);
        ps->bWindSpeedChanged = 0;
    }
    // Direction works by the same rule with its own flag, so turning the wind does not cause a new
    // spectrum.
    if (f->fWindDirection != ps->fPreviousWindDirection)
    {
        ps->fPreviousWindDirection = f->fWindDirection;
        ps->bWindDirectionChanged = 1;
    }
    else if (ps->bWindDirectionChanged && bSurface)
    {
        TovixAlgCoreSyssimSonarSurfaceApplyDirection(ps->psSurface);
        ps->bWindDirectionChanged = 0;
    }
    if (bSurface)
    {
        TovixAlgCoreSyssimSonarSurfaceProcess(ps->psSurface);
        // Roughness of the current surface about its mean level (m).
        ps->fMeanSurfaceLevel = f->fSurfaceThreshold * 0.5f;
        const T_FLOAT* const* ppfH = ps->psSurface->ppfCurrentSurface;
        // Summed in double because a large grid adds up very many small terms.
        double dAbs = 0.0, dSquare = 0.0;
        for (T_INT x = 0; x < ps->piSurfaceRes[0]; ++x)
            for (T_INT y = 0; y < ps->piSurfaceRes[1]; ++y)
            {
                // The deviation is taken from half the threshold, not from the average of the
                // grid. With a threshold of 10 m and two points at 4 m and 8 m, the deviations are
                // -1 and 3, the mean absolute value is 2 m and the RMS is sqrt(5), about 2.24 m.
                const double d = static_cast<double>(ppfH[x][y]) - ps->fMeanSurfaceLevel;
                dAbs += std::fabs(d);
                dSquare += d * d;
            }
        // The cast makes this a floating-point product, so the number of points can't overflow an
        // integer.
        const double dCount = static_cast<double>(ps->piSurfaceRes[0]) * ps->piSurfaceRes[1];
        ps->fSurfaceRoughnessMeanAbs = static_cast<T_FLOAT>(dAbs / dCount);
        ps->fSurfaceRoughnessRms = static_cast<T_FLOAT>(std::sqrt(dSquare / dCount));
    }
    // The list stays fixed during this loop, because commands are applied at the start of the
    // frame and not in between.
    for (T_INT i = 0; i < ps->iNumberOfTargets; ++i)
        TovixAlgCoreSyssimSonarTargetProcess(ps->ppsTargets[i]);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

void TovixAlgCoreSyssimSonarEnvironmentReset(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    // Waiting edits are applied before the loop, so a target just added is reset too and one just
    // removed is left alone.
    TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(ps);
    TovixAlgCoreSyssimSonarEnvironmentTakeSettings(ps);
    if (ps->sFrame.bSurface && ps->psSurface != nullptr)
        TovixAlgCoreSyssimSonarSurfaceReset(ps->psSurface);
    for (T_INT i = 0; i < ps->iNumberOfTargets; ++i)
        TovixAlgCoreSyssimSonarTargetReset(ps->ppsTargets[i]);
}

// Also serves as the clean-up of an init that stopped halfway, which is why parts that may not
// exist yet are tested before use. No frame may run during the call.
int TovixAlgCoreSyssimSonarEnvironmentFree(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    if (ps == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    TovixAlgCoreSyssimSonarSurfaceFree(ps->psSurface);
    ps->psSurface = nullptr;
    // No frame runs: the edits still waiting are applied here, so that
    // every target is either in the list or removed (and then freed).
    if (ps->ppsTargets != nullptr)
        TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(ps);
    // All commands have been applied by now, so every stamp is due and the whole removed list is
    // freed.
    if (ps->piRemovedAt != nullptr)
        TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps);
    if (ps->ppsTargets != nullptr)
    {
        // The targets are freed through this list alone. The GUI list holds the same addresses, so
        // below only its array is released.
        for (T_INT i = 0; i < ps->iNumberOfTargets; ++i)
            TovixAlgCoreSyssimSonarTargetFree(ps->ppsTargets[i]);
        free1D(&ps->ppsTargets, ps->iMaximumNumberOfTargets, psMem);
    }
    ps->iNumberOfTargets = 0;
    ps->iNumberOfTargetsGui = 0;
    free1D(&ps->ppsTargetsGui, ps->iMaximumNumberOfTargets, psMem);
    free1D(&ps->ppsRemovedTargets, ps->iNumRemovedSlots, psMem);
    free1D(&ps->piRemovedAt, ps->iNumRemovedSlots, psMem);
    TovixAlgCoreCommandMailboxFree(&ps->sTargetCommands, psMem);
    free1D(&ps->pcPrefix, TOVIX_TEXT_SIZE, psMem);
    free1D(&ps->pfSoundSpeedProfile, ps->iNumProfileDepths, psMem);
    free1D(&ps->pfSoundSpeedGradient, ps->iNumGradientDepths, psMem);
    // The resolutions are read through piBottomRes, so the test protects an init that failed
    // before this array existed, and the array itself has to outlive the grid.
    if (ps->piBottomRes != nullptr)
        free2D(&ps->ppfBottomReliefZ, ps->piBottomRes[0], ps->piBottomRes[1], psMem);
    free2D(&ps->ppcBottomFileName, 2, TOVIX_TEXT_SIZE, psMem);
    free2D(&ps->ppc3DObjectFileName, 3, TOVIX_TEXT_SIZE, psMem);
    free2D(&ps->ppc3DTextureFileName, 3, TOVIX_TEXT_SIZE, psMem);
    free1D(&ps->pfEnvSize, 3, psMem);
    free1D(&ps->piSurfaceRes, 2, psMem);
    free1D(&ps->piBottomRes, 2, psMem);
    // Comes last, since psMem has served all the releases above and the module itself is given up
    // here.
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tEnv)), psMem, ps->psProfiler);
}
