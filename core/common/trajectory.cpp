#include "core/common/trajectory.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
{

typedef tTovixAlgCoreCommonTrajectory tTrajectory;
typedef tTovixAlgCoreCommonTrajectoryMovingSource tSource;
typedef tTovixAlgCoreCommonTrajectoryPosition tPosition;

// Coordinates beyond this are refused: positions, steps and distances then
// stay finite in single precision.
const T_FLOAT kMaxCoordinate = 1e18f;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tTrajectory, psMovingSource, TovixAlgCoreAtLeastOne(ps->iNumSources)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tTrajectory, "Traject", "trajectory", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Frames of a time: seconds * fs / frameshift truncated toward zero, kept
// within +-2^30 so that differences and the counters cannot overflow.
T_INT secondsToFrame(T_FLOAT fSeconds, const tTrajectory* ps)
{
    const T_INT iFrame = TovixAlgCoreMathFloatToInt(fSeconds * ps->fSampleRate / static_cast<T_FLOAT>(ps->iFrameshift));
    return iFrame > TOVIX_FRAME_COUNTER_LIMIT ? TOVIX_FRAME_COUNTER_LIMIT
                                              : (iFrame < -TOVIX_FRAME_COUNTER_LIMIT ? -TOVIX_FRAME_COUNTER_LIMIT : iFrame);
}

class KeyReader
{
public:
    KeyReader(const tTovixAlgCoreConfig* psConfig, const char* pcPrefix) : m_psConfig(psConfig), m_pcPrefix(pcPrefix)
    {
    }

    // A finite float within +-fLimit (no limit when 0); otherwise the value
    // stays and a warning names the key.
    bool getFloat(const char* pcKey, T_FLOAT* pfValue, T_FLOAT fLimit) const
    {
        T_FLOAT f = *pfValue;
        if (TovixAlgCoreConfigGetFloat(m_pcPrefix, pcKey, &f, m_psConfig) != 0)
            return false;
        if (!std::isfinite(f) || (fLimit > 0.0f && std::fabs(f) > fLimit))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Trajectory: %s%s = %g is not a usable value, using %g.",
                                 m_pcPrefix, pcKey, static_cast<double>(f), static_cast<double>(*pfValue));
            return false;
        }
        *pfValue = f;
        return true;
    }
    bool getInt(const char* pcKey, T_INT* piValue) const
    {
        return TovixAlgCoreConfigGetInt(m_pcPrefix, pcKey, piValue, m_psConfig) == 0;
    }
    const char* prefix() const { return m_pcPrefix; }
    bool getBool(const char* pcKey, T_BOOL* pbValue) const
    {
        return TovixAlgCoreConfigGetBool(m_pcPrefix, pcKey, pbValue, m_psConfig) == 0;
    }

private:
    const tTovixAlgCoreConfig* m_psConfig;
    const char* m_pcPrefix;
};

void freePositions(tTrajectory* ps, tSource* psSource)
{
    if (psSource->psPosition != nullptr)
        TovixAlgCoreMemmanFree1D(&psSource->psPosition, TovixAlgCoreAtLeastOne(psSource->iNumPos),
                                 static_cast<int>(sizeof(tPosition)), ps->psMemManagement);
}

// Reads source s; 0, or 1 when its positions cannot be allocated.
int readSource(tTrajectory* ps, int s, const KeyReader& keys)
{
    tSource* psSource = &ps->psMovingSource[s];
    psSource->iNumPos = 1;
    psSource->iPosIndex = 0;
    psSource->bLoop = 0;
    psSource->iFrameCounter = 0;
    psSource->iReturnFrame = 1;
    char pcKey[TOVIX_TEXT_SIZE];

    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dNumPos", s);
    T_INT iNumPos = 1;
    if (keys.getInt(pcKey, &iNumPos) && (iNumPos < 1 || iNumPos > TOVIX_TRAJECTORY_MAX_POSITIONS))
    {
        const int iUsed = iNumPos < 1 ? 1 : TOVIX_TRAJECTORY_MAX_POSITIONS;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Trajectory: %s%s = %d is outside 1 .. %d, using %d.",
                             keys.prefix(), pcKey, static_cast<int>(iNumPos),
                             static_cast<int>(TOVIX_TRAJECTORY_MAX_POSITIONS), iUsed);
        iNumPos = iUsed;
    }
    psSource->iNumPos = iNumPos;
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dLoop", s);
    keys.getBool(pcKey, &psSource->bLoop);
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dReturnToPos0AfterS", s);
    T_FLOAT fReturn = 0.0f;
    if (keys.getFloat(pcKey, &fReturn, 0.0f))
        psSource->iReturnFrame = secondsToFrame(fReturn, ps);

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
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dPos%dX", s, p);
        keys.getFloat(pcKey, &psPos->fX, kMaxCoordinate);
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dPos%dY", s, p);
        keys.getFloat(pcKey, &psPos->fY, kMaxCoordinate);
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dPos%dZ", s, p);
        keys.getFloat(pcKey, &psPos->fZ, kMaxCoordinate);
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dPos%dtimeInS", s, p);
        T_FLOAT fSeconds = 0.0f;
        keys.getFloat(pcKey, &fSeconds, 0.0f);
        psPos->iFrame = secondsToFrame(fSeconds, ps);
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "MovingSource%dPos%dgainIndB", s, p);
        T_FLOAT fDb = 0.0f;
        keys.getFloat(pcKey, &fDb, 0.0f);
        psPos->fGain = TovixAlgCoreMathPow10(fDb / 20.0f);
        if (!std::isfinite(psPos->fGain))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Trajectory: %s%s = %g is not a usable value, using 0 dB.",
                                 keys.prefix(), pcKey, static_cast<double>(fDb));
            psPos->fGain = 1.0f;
        }
    }
    return 0;
}

// Steps per frame towards each next point; a next time that is not after
// the point's own is moved to one frame after it (with a warning).
void computeSteps(tSource* psSource)
{
    const int iLast = psSource->iNumPos - 1;
    for (int j = 0; j <= iLast; ++j)
    {
        tPosition* psPos = &psSource->psPosition[j];
        if (j == iLast && !psSource->bLoop)
            break;
        tPosition* psNext = &psSource->psPosition[(j + 1) % psSource->iNumPos];
        T_INT* piNextFrame = j < iLast ? &psNext->iFrame : &psSource->iReturnFrame;
        if (*piNextFrame <= psPos->iFrame)
        {
            TovixAlgCoreMessage("Trajectory: Zero or negative time difference found.", TOVIX_MESSAGE_WARNING);
            *piNextFrame = psPos->iFrame + 1;
        }
        const T_FLOAT fFrames = static_cast<T_FLOAT>(static_cast<int64_t>(*piNextFrame) - psPos->iFrame);
        psPos->fDeltaX = (psNext->fX - psPos->fX) / fFrames;
        psPos->fDeltaY = (psNext->fY - psPos->fY) / fFrames;
        psPos->fDeltaZ = (psNext->fZ - psPos->fZ) / fFrames;
    }
}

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
        ps->iNumSources = 0;
        return ps;
    }
    ps->iNumSources = iNumSources;
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "psMovingSource") != 0)
    {
        TovixAlgCoreCommonTrajectoryFree(ps);
        return nullptr;
    }
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    if (pcKey == nullptr)
        pcKey = (pcModuleKey != nullptr && pcModuleKey[0] != '\0') ? pcModuleKey : kType.pcKey;
    char pcPrefix[TOVIX_TEXT_SIZE];
    if (TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%s%s", pcKeyPrefix != nullptr ? pcKeyPrefix : "",
                                 pcKey) != 0)
    {
        TovixAlgCoreCommonTrajectoryFree(ps);
        return nullptr;
    }
    const KeyReader keys(psConfig, pcPrefix);
    for (int s = 0; s < ps->iNumSources; ++s)
    {
        if (readSource(ps, s, keys) != 0)
        {
            TovixAlgCoreCommonTrajectoryFree(ps);
            return nullptr;
        }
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
        const tPosition* N = &psSource->psPosition[(k + 1) % psSource->iNumPos];
        const T_INT t = psSource->iFrameCounter;
        const T_INT T = k < iLast ? N->iFrame : psSource->iReturnFrame;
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
            fGain = iInterval > 0 ? P->fGain + (N->fGain - P->fGain) * (d / static_cast<T_FLOAT>(iInterval)) : P->fGain;
            const T_INT tNext = t + 1;
            psSource->iFrameCounter = tNext;
            if (k < iLast && N->iFrame <= tNext)
                psSource->iPosIndex = k + 1;
            if (psSource->bLoop && tNext > psSource->iReturnFrame)
            {
                psSource->iFrameCounter = psSource->psPosition[0].iFrame;
                psSource->iPosIndex = 0;
            }
        }
        if (psPositions != nullptr)
            setPosition(&psPositions[s], fX, fY, fZ);
        if (psDisplacements != nullptr)
            setPosition(&psDisplacements[s], fDX, fDY, fDZ);
        if (pfGains != nullptr)
            pfGains[s] = fGain;
    }
}

int TovixAlgCoreCommonTrajectoryReset(tTovixAlgCoreCommonTrajectory* ps)
{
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
    if (ps->psMovingSource != nullptr)
        for (int s = 0; s < ps->iNumSources; ++s)
            freePositions(ps, &ps->psMovingSource[s]);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
