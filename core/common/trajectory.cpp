/*
 * Turns configured points with times and gains into a position, a step and a linear gain per
 * source and frame. Init reads each source's keys, converts seconds to frame numbers and
 * precomputes a constant step between neighbouring points, so processing only evaluates straight
 * lines. After init only each source's frame counter and point index move: process advances them
 * and reset rewinds them. The parameter tables number the positions of all sources in one
 * sequence, and reading depends on that numbering to reach the right key. Free also cleans up
 * after an init that fails half way.
 */
#include "core/common/trajectory.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCommonTrajectory tTrajectory;
typedef tTovixAlgCoreCommonTrajectoryMovingSource tSource;
typedef tTovixAlgCoreCommonTrajectoryPosition tPosition;

// Coordinates beyond this are refused: positions, steps and distances then
// stay finite in single precision.
const T_FLOAT kMaxCoordinate = 1e18f;

// Frames of a time: seconds * fs / frameshift truncated toward zero, kept
// within +-2^30 so that differences and the counters cannot overflow.
T_INT secondsToFrame(T_FLOAT fSeconds, const tTrajectory* ps)
{
    // For example, 1.5 s at 16000 Hz with a frameshift of 256 is 93.75 and becomes frame 93.
    const T_INT iFrame = TovixAlgCoreMathFloatToInt(fSeconds * ps->fSampleRate / static_cast<T_FLOAT>(ps->iFrameshift));
    return iFrame > TOVIX_FRAME_COUNTER_LIMIT ? TOVIX_FRAME_COUNTER_LIMIT
                                              : (iFrame < -TOVIX_FRAME_COUNTER_LIMIT ? -TOVIX_FRAME_COUNTER_LIMIT : iFrame);
}

// A finite value within +-fLimit (no limit when 0); otherwise the value
// stays and a warning names the key.
bool usableValue(const char* pcKey, double dValue, double dKeep, double dLimit)
{
    // NaN compares false with everything, so the limit test alone would let it through; the
    // finiteness test has to be there as well.
    if (!std::isfinite(dValue) || (dLimit > 0.0 && std::fabs(dValue) > dLimit))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Trajectory: %s = %g is not a usable value, using %g.", pcKey,
                             dValue, dKeep);
        return false;
    }
    return true;
}

// Times and gains need only be finite here: secondsToFrame limits the frames later, and readSource
// checks the converted gain.
bool usableNumber(const tTovixAlgCoreParam*, const char*, const char* pcKey, double dValue, double dKeep)
{
    return usableValue(pcKey, dValue, dKeep, 0.0);
}

// With both ends within 1e18 a difference is at most 2e18, and the sum of three such squares is
// 1.2e37, still below the single-precision maximum of about 3.4e38.
bool usableCoordinate(const tTovixAlgCoreParam*, const char*, const char* pcKey, double dValue, double dKeep)
{
    return usableValue(pcKey, dValue, dKeep, static_cast<double>(kMaxCoordinate));
}

// Position item i: the positions of every source, source by source.  The
// source and its position, or false past the last.
bool positionOf(const tTrajectory* ps, int i, int* piSource, int* piPos)
{
    // With sources of 2 and 3 positions, item 3 passes the first source, becomes 1 and is position
    // 1 of source 1. A negative item ends the loop at once and gives false.
    for (int s = 0; s < ps->iNumSources && i >= 0; ++s)
    {
        const tSource* psSource = &ps->psMovingSource[s];
        // A source whose positions are not allocated yet counts as empty, so the tables can be
        // used while init is still filling the sources one after the other.
        const int n = psSource->psPosition != nullptr ? psSource->iNumPos : 0;
        if (i < n)
        {
            *piSource = s;
            *piPos = i;
            return true;
        }
        i -= n;
    }
    return false;
}

// Must skip unallocated sources just as positionOf does, or the count and the items that can be
// found would disagree.
int positionCount(const tTrajectory* ps)
{
    int n = 0;
    for (int s = 0; s < ps->iNumSources; ++s)
        if (ps->psMovingSource[s].psPosition != nullptr)
            n += ps->psMovingSource[s].iNumPos;
    return n;
}

// The pointer leads into the owner's own array, so writing through it changes the trajectory. Null
// for an item past the last position.
tPosition* positionItem(const void* pvOwner, int i)
{
    const tTrajectory* ps = static_cast<const tTrajectory*>(pvOwner);
    int s = 0;
    int p = 0;
    return positionOf(ps, i, &s, &p) ? &ps->psMovingSource[s].psPosition[p] : nullptr;
}

// Fills the two numbers of a key such as "MovingSource%dPos%dX", source first. On -1 the indices
// are left unwritten.
int positionKey(const void* pvOwner, int i, int, const char**, int* piIndices)
{
    return positionOf(static_cast<const tTrajectory*>(pvOwner), i, &piIndices[0], &piIndices[1]) ? 0 : -1;
}

// The lambda captures nothing, so it can serve as a plain function pointer in a constant table;
// the member is fixed by the macro argument.
#define TRAJECTORY_POSITION_MEMBER(member)                                                   \
    [](const void* pvOwner, int i, int) -> void* {                                            \
        tPosition* psPos = positionItem(pvOwner, i);                                          \
        return psPos != nullptr ? static_cast<void*>(&psPos->member) : nullptr;               \
    }

// Counts and switches of each source; the count of positions is checked by
// the reader itself (its own message).
const tTovixAlgCoreParam kSources[] = {
    TOVIX_PARAM_ARRAY_MEMBER(tTrajectory, psMovingSource, iNumPos, "MovingSource%dNumPos", ps->iNumSources)
        .byDefault(1)
        .range(1, TOVIX_TRAJECTORY_MAX_POSITIONS)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM_ARRAY_MEMBER(tTrajectory, psMovingSource, bLoop, "MovingSource%dLoop", ps->iNumSources)
        .byDefault(0),
    TOVIX_PARAM_ARRAY_MEMBER(tTrajectory, psMovingSource, fReturnToPos0AfterS, "MovingSource%dReturnToPos0AfterS",
                             ps->iNumSources)
        .byDefault(0)
        .unit("s")
        .ownerChecks(usableNumber),
};
// The points of every source.
#define TRAJECTORY_POSITION(key, member)                                                                  \
    TOVIX_PARAM_ITEMS_AT(tTrajectory, T_FLOAT, key, positionCount(ps), TRAJECTORY_POSITION_MEMBER(member)) \
        .keyParts(positionKey)
// readSource picks entries by number: 0 to 2 are the coordinates, 3 the time and 4 the gain.
// Reordering the rows here, or those of kSources, means changing the numbers there.
const tTovixAlgCoreParam kPositions[] = {
    TRAJECTORY_POSITION("MovingSource%dPos%dX", fX).ownerChecks(usableCoordinate),
    TRAJECTORY_POSITION("MovingSource%dPos%dY", fY).ownerChecks(usableCoordinate),
    TRAJECTORY_POSITION("MovingSource%dPos%dZ", fZ).ownerChecks(usableCoordinate),
    TRAJECTORY_POSITION("MovingSource%dPos%dtimeInS", fTimeInS).unit("s").ownerChecks(usableNumber),
    TRAJECTORY_POSITION("MovingSource%dPos%dgainIndB", fGaindB).unit("dB").ownerChecks(usableNumber),
};
#undef TRAJECTORY_POSITION
#undef TRAJECTORY_POSITION_MEMBER
const tTovixAlgCoreParamTable kSourcesTable = TOVIX_PARAM_TABLE("Trajectory sources", kSources);
const tTovixAlgCoreParamTable kPositionsTable = TOVIX_PARAM_TABLE("Trajectory positions", kPositions);
const tTovixAlgCoreParamTable* const kTables[] = {&kSourcesTable, &kPositionsTable};

// Init asks for this array by its name, and its size follows iNumSources, so that count has to be
// set before the allocation.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tTrajectory, psMovingSource, TovixAlgCoreAtLeastOne(ps->iNumSources)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tTrajectory, "Traject", "trajectory", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Reads the keys of one source or position (entry k of the table, element
// i) under the prefix.  True when the file gives it.
struct KeyReader
{
    // All three pointers are borrowed. The prefix is a local buffer of init, so a reader must not
    // outlive that call.
    const tTovixAlgCoreConfig* psConfig;
    const char* pcPrefix;
    tTrajectory* ps;

    // The value goes straight into the field the entry describes. For position entries i is the
    // number over all sources, not the position within one source.
    bool read(const tTovixAlgCoreParam* psParam, int i) const
    {
        return TovixAlgCoreParamReadElement(psParam, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate, i,
                                            0) == 0;
    }
};

// The element count is passed along with the pointer, so iNumPos must not change between the
// allocation in readSource and this call.
void freePositions(tTrajectory* ps, tSource* psSource)
{
    if (psSource->psPosition != nullptr)
        TovixAlgCoreMemmanFree1D(&psSource->psPosition, TovixAlgCoreAtLeastOne(psSource->iNumPos),
                                 static_cast<int>(sizeof(tPosition)), ps->psMemManagement);
}

// Reads source s; 0, or 1 when its positions cannot be allocated.  Its
// positions are items from iFirstItem on.
int readSource(tTrajectory* ps, int s, int iFirstItem, const KeyReader& keys)
{
    tSource* psSource = &ps->psMovingSource[s];
    psSource->iNumPos = 1;
    psSource->iPosIndex = 0;
    psSource->bLoop = 0;
    psSource->iFrameCounter = 0;
    // Kept when the file gives no return time. If the last point of a looping source lies at frame
    // 1 or later, computeSteps moves this to one frame after it.
    psSource->iReturnFrame = 1;
    psSource->fReturnToPos0AfterS = 0.0f;

    // The table leaves this range check to its owner. A count of 0 becomes 1 and 70000 becomes
    // 65536, so from here on there is at least one point and the modulo by iNumPos is defined.
    if (keys.read(&kSources[0], s) &&
        (psSource->iNumPos < 1 || psSource->iNumPos > TOVIX_TRAJECTORY_MAX_POSITIONS))
    {
        const int iUsed = psSource->iNumPos < 1 ? 1 : TOVIX_TRAJECTORY_MAX_POSITIONS;
        char pcKey[TOVIX_TEXT_SIZE];
        TovixAlgCoreParamFormatKey(&kSources[0], keys.pcPrefix, s, 0, pcKey, sizeof(pcKey));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Trajectory: %s = %d is outside 1 .. %d, using %d.", pcKey,
                             static_cast<int>(psSource->iNumPos), static_cast<int>(TOVIX_TRAJECTORY_MAX_POSITIONS),
                             iUsed);
        // Replaced only after the warning, which still shows the value from the file.
        psSource->iNumPos = iUsed;
    }
    keys.read(&kSources[1], s);
    if (keys.read(&kSources[2], s))
        psSource->iReturnFrame = secondsToFrame(psSource->fReturnToPos0AfterS, ps);

    // Has to come before the position keys are read: positionOf finds the items of this source
    // only once psPosition is set.
    if (TovixAlgCoreMemmanAlloc1D(&psSource->psPosition, psSource->iNumPos, static_cast<int>(sizeof(tPosition)),
                                  "psPosition", ps->psMemManagement) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Trajectory: could not allocate %d positions of moving source %d.",
                             static_cast<int>(psSource->iNumPos), s);
        return 1;
    }
    for (int p = 0; p < psSource->iNumPos; ++p)
    {
        tPosition* psPos = &psSource->psPosition[p];
        // iFirstItem is the sum of the counts of the earlier sources. After a source with 2
        // points, point 0 of the next one is item 2.
        const int i = iFirstItem + p;
        keys.read(&kPositions[0], i);
        keys.read(&kPositions[1], i);
        keys.read(&kPositions[2], i);
        psPos->fTimeInS = 0.0f;
        keys.read(&kPositions[3], i);
        psPos->iFrame = secondsToFrame(psPos->fTimeInS, ps);
        psPos->fGaindB = 0.0f;
        keys.read(&kPositions[4], i);
        // Amplitude decibels: 20 dB gives 10 and -20 dB gives 0.1.
        psPos->fGain = TovixAlgCoreMathPow10(psPos->fGaindB / 20.0f);
        // A finite dB value can still leave the single-precision range: 800 dB would be 10^40.
        // Only the linear gain is replaced then; fGaindB keeps what the file gave.
        if (!std::isfinite(psPos->fGain))
        {
            char pcKey[TOVIX_TEXT_SIZE];
            // The owner is passed here because positionKey needs it to split the item number into
            // source and position.
            TovixAlgCoreParamFormatKey(&kPositions[4], keys.pcPrefix, i, 0, pcKey, sizeof(pcKey), ps);
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Trajectory: %s = %g is not a usable value, using 0 dB.",
                                 pcKey, static_cast<double>(psPos->fGaindB));
            psPos->fGain = 1.0f;
        }
    }
    return 0;
}

// Steps per frame towards each next point; a next time that is not after
// the point's own is moved to one frame after it (with a warning).
void computeSteps(tSource* psSource)
{
    // Works on the points in order and leaves their frames strictly rising, with the return frame
    // of a looping source after the last one. Processing depends on both.
    const int iLast = psSource->iNumPos - 1;
    for (int j = 0; j <= iLast; ++j)
    {
        tPosition* psPos = &psSource->psPosition[j];
        if (j == iLast && !psSource->bLoop)
            break;
        // The last point of a looping source wraps to point 0. With a single point this is the
        // point itself, so its steps are zero.
        tPosition* psNext = &psSource->psPosition[(j + 1) % psSource->iNumPos];
        // A pointer, so that a correction is stored and the next round compares against it: frames
        // 5, 5, 5 become 5, 6, 7. The divisor below is therefore at least 1.
        T_INT* piNextFrame = j < iLast ? &psNext->iFrame : &psSource->iReturnFrame;
        if (*piNextFrame <= psPos->iFrame)
        {
            TovixAlgCoreMessage("Trajectory: Zero or negative time difference found.", TOVIX_MESSAGE_WARNING);
            *piNextFrame = psPos->iFrame + 1;
        }
        // Subtracted in 64 bits because the widest gap, from -2^30 to 2^30, is 2^31, one more than
        // a 32-bit int holds.
        const T_FLOAT fFrames = static_cast<T_FLOAT>(static_cast<int64_t>(*piNextFrame) - psPos->iFrame);
        // Moving from x = 0 at frame 10 to x = 3 at frame 40 gives 0.1 per frame.
        psPos->fDeltaX = (psNext->fX - psPos->fX) / fFrames;
        psPos->fDeltaY = (psNext->fY - psPos->fY) / fFrames;
        psPos->fDeltaZ = (psNext->fZ - psPos->fZ) / fFrames;
    }
}

// The spherical values are derived from the Cartesian ones, so the conversion must come last.
void setPosition(tTovixAlgCorePosition3D* psOut, T_FLOAT fX, T_FLOAT fY, T_FLOAT fZ)
{
    psOut->fX = fX;
    psOut->fY = fY;
    psOut->fZ = fZ;
    TovixAlgCoreMathPosition3DToSpherical(psOut);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonTrajectoryGetType()
{
    return &kType;
}

tTovixAlgCoreCommonTrajectory* TovixAlgCoreCommonTrajectoryInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey, const char* pcCaller, const char* pcKeyPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSources)
{
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (iNumSources < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Trajectory: invalid number of sources, frameshift or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tTrajectory* ps = TovixAlgCoreModuleCreate<tTrajectory>(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                            fSampleRate, pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    if (psConfig == nullptr)
    {
        TovixAlgCoreMessage("Trajectory: No configuration found.", TOVIX_MESSAGE_WARNING);
        // With no sources the loops of process, reset and free do nothing, so callers can use the
        // module as usual.
        ps->iNumSources = 0;
        return ps;
    }
    ps->iNumSources = iNumSources;
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "psMovingSource") != 0)
    {
        // Free copes with a partly built module: it skips a missing source array and sources whose
        // psPosition is null.
        TovixAlgCoreCommonTrajectoryFree(ps);
        return nullptr;
    }
    char pcPrefix[TOVIX_TEXT_SIZE];
    if (TovixAlgCoreModuleKeyPrefix(&kType, ps, pcModuleKey, pcKeyPrefix, pcPrefix, sizeof(pcPrefix)) != 0)
    {
        TovixAlgCoreCommonTrajectoryFree(ps);
        return nullptr;
    }
    const KeyReader keys{psConfig, pcPrefix, ps};
    int iFirstItem = 0;
    for (int s = 0; s < ps->iNumSources; ++s)
    {
        const int iFailed = readSource(ps, s, iFirstItem, keys);
        iFirstItem += ps->psMovingSource[s].iNumPos;
        if (iFailed != 0)
        {
            TovixAlgCoreCommonTrajectoryFree(ps);
            return nullptr;
        }
        // Runs once the whole source is read, since each step needs the following point and the
        // last one may need the return frame.
        computeSteps(&ps->psMovingSource[s]);
    }
    return ps;
}

void TovixAlgCoreCommonTrajectoryProcess(tTovixAlgCoreCommonTrajectory* ps, tTovixAlgCorePosition3D* psPositions,
                                         tTovixAlgCorePosition3D* psDisplacements, T_FLOAT* pfGains)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    for (int s = 0; s < ps->iNumSources; ++s)
    {
        tSource* psSource = &ps->psMovingSource[s];
        const int iLast = psSource->iNumPos - 1;
        const int k = psSource->iPosIndex;
        const tPosition* P = &psSource->psPosition[k];
        // For a single point this is the same element as P. The wrapped value matters only while a
        // looping source returns to its start.
        const tPosition* N = &psSource->psPosition[(k + 1) % psSource->iNumPos];
        const T_INT t = psSource->iFrameCounter;
        // The frame at which the current interval ends: that of the next point, or the return
        // frame after the last point.
        const T_INT T = k < iLast ? N->iFrame : psSource->iReturnFrame;
        // A source that has not started yet reports these zeros. One held at its last point keeps
        // zero steps, and its counter is no longer advanced, so it cannot overflow however long
        // processing goes on.
        T_FLOAT fX = 0.0f, fY = 0.0f, fZ = 0.0f, fDX = 0.0f, fDY = 0.0f, fDZ = 0.0f, fGain = 0.0f;
        if (t < P->iFrame)
        {
            // Not started yet: silent at the origin.
            psSource->iFrameCounter = t + 1;
        }
        else if (t > P->iFrame && k == iLast && !psSource->bLoop)
        {
            // The path is over: held at the last point.
            fX = P->fX;
            fY = P->fY;
            fZ = P->fZ;
            fGain = P->fGain;
        }
        else
        {
            // Frames since the current point. Positions are computed from the point each time
            // rather than added up, so rounding errors do not accumulate.
            const T_FLOAT d = static_cast<T_FLOAT>(static_cast<int64_t>(t) - P->iFrame);
            fX = P->fX + d * P->fDeltaX;
            fY = P->fY + d * P->fDeltaY;
            fZ = P->fZ + d * P->fDeltaZ;
            fDX = P->fDeltaX;
            fDY = P->fDeltaY;
            fDZ = P->fDeltaZ;
            // The last point of a path that does not loop has no interval
            // of its own (its next time may equal its own frame).  The
            // fraction of the interval first: the difference of two large
            // gains times the frame count could overflow.
            const int64_t iInterval = static_cast<int64_t>(T) - P->iFrame;
            // Interpolates the linear gain, not the decibels: halfway between 1.0 and 0.1 it is
            // 0.55. At the last point of a path without loop d is 0, so either branch gives that
            // point's own gain.
            fGain = iInterval > 0 ? P->fGain + (N->fGain - P->fGain) * (d / static_cast<T_FLOAT>(iInterval)) : P->fGain;
            // The index moves on as soon as the coming frame reaches the next point. With points
            // at frames 10 and 40, the call at frame 39 selects the second point and frame 40
            // starts there with d = 0.
            const T_INT tNext = t + 1;
            psSource->iFrameCounter = tNext;
            if (k < iLast && N->iFrame <= tNext)
                psSource->iPosIndex = k + 1;
            // The return frame itself is still played. With points at 10 and 40 and a return at
            // 60, frame 60 lands on the first point and the counter then goes back to 10, so the
            // silent wait before frame 10 is not repeated.
            if (psSource->bLoop && tNext > psSource->iReturnFrame)
            {
                psSource->iFrameCounter = psSource->psPosition[0].iFrame;
                psSource->iPosIndex = 0;
            }
        }
        if (psPositions != nullptr)
            setPosition(&psPositions[s], fX, fY, fZ);
        // The step goes through the same conversion, so its distance is the speed per frame and
        // its angles give the direction of motion.
        if (psDisplacements != nullptr)
            setPosition(&psDisplacements[s], fDX, fDY, fDZ);
        if (pfGains != nullptr)
            pfGains[s] = fGain;
    }
}

int TovixAlgCoreCommonTrajectoryReset(tTovixAlgCoreCommonTrajectory* ps)
{
    // Frames, steps and gains are fixed after init, so these two fields are enough. The counter
    // goes to 0 rather than to the first point's frame, so an initial wait is played again.
    for (int s = 0; s < ps->iNumSources; ++s)
    {
        ps->psMovingSource[s].iFrameCounter = 0;
        ps->psMovingSource[s].iPosIndex = 0;
    }
    return 0;
}

int TovixAlgCoreCommonTrajectoryFree(tTovixAlgCoreCommonTrajectory* ps)
{
    if (ps == nullptr)
        return 0;
    // The positions go first: freeing them needs both the source array and the memory manager that
    // the destroy call below takes down.
    if (ps->psMovingSource != nullptr)
        for (int s = 0; s < ps->iNumSources; ++s)
            freePositions(ps, &ps->psMovingSource[s]);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
