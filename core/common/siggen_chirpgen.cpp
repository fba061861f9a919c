#include "core/common/siggen_chirpgen.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSiggenChirpgen tChirp;
typedef tTovixAlgCoreCommonSiggenChirpgenExternalControl tControl;

const float kTwoPiF = 6.2831855f;
const double kTwoPi = 6.28318530717959;
const double kPi = 3.141592653589793;

const char* const kModeStrings[] = {"linear", "logarithmic", "linear recursive"};
const int kNumModes = 3;

// The reader removes the blanks of unquoted values, so "linear recursive"
// as written comes back as "linearrecursive": texts are compared without
// their blanks.
bool sameModeText(const char* pcRead, const char* pcMode)
{
    for (;;)
    {
        while (*pcRead == ' ' || *pcRead == '\t')
            ++pcRead;
        while (*pcMode == ' ')
            ++pcMode;
        if (*pcRead != *pcMode)
            return false;
        if (*pcRead == '\0')
            return true;
        ++pcRead;
        ++pcMode;
    }
}

// A channel's mode as the file writes it (its name); a name the generator
// does not know is the linear sweep.
int parseMode(void* pvField, const char* pcText)
{
    T_INT iMode = TOVIX_CHIRP_LINEAR;
    for (int m = 0; m < kNumModes; ++m)
        if (sameModeText(pcText, kModeStrings[m]))
            iMode = m;
    *static_cast<T_INT*>(pvField) = iMode;
    return 0;
}

void formatMode(const void* pvField, char* pcText, int iSize)
{
    TovixAlgCoreStringCopy(TovixAlgCoreCommonSiggenChirpgenModeText(*static_cast<const T_INT*>(pvField)), pcText,
                           iSize);
}

void* modeOf(const void* pvOwner, int iIndex, int)
{
    const tChirp* ps = static_cast<const tChirp*>(pvOwner);
    return ps->piMode != nullptr ? static_cast<void*>(&ps->piMode[iIndex]) : nullptr;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tChirp, bActive, "bActive").byDefault(0),
};
// The tab's ranges; the file's values are used as they are.  "piMode%d" is
// the mode's name.
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tChirp, pbActive, "pbActive%d", ps->iNumChannels)
        .written("pbActive %d").byDefault(0),
    TOVIX_PARAM_ARRAY(tChirp, pfAmplitude, "pfAmplitude%d", ps->iNumChannels)
        .written("pfAmplitude %d").byDefault(0).range(-16, 16).ownerChecks(),
    TOVIX_PARAM_ARRAY(tChirp, pfFrequencyStart, "pfFrequencyStart%d", ps->iNumChannels)
        .written("pfFrequencyStart %d")
        .byDefault(0)
        .range(0, 1e8)
        .unit("Hz")
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tChirp, pfFrequencyStop, "pfFrequencyStop%d", ps->iNumChannels)
        .written("pfFrequencyStop %d")
        .byDefault(0)
        .range(0, 1e8)
        .unit("Hz")
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tChirp, pfRiseTime, "pfRiseTime%d", ps->iNumChannels)
        .written("pfRiseTime %d")
        .byDefault(0)
        .range(0, 10000)
        .unit("s")
        .ownerChecks(),
    TOVIX_PARAM_ITEMS_AT(tChirp, T_INT, "piMode%d", ps->iNumChannels, modeOf)
        .custom(parseMode, formatMode)
        .bare()
        .written("piMode %d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Chirp generator settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Chirp generator channels", kChannels);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable};

#define CHIRP_ROW(field) TOVIX_MODULE_ARRAY(tChirp, field, TovixAlgCoreAtLeastOne(ps->iNumChannels))
const tTovixAlgCoreModuleArray kArrays[] = {
    CHIRP_ROW(pfAmplitude),      CHIRP_ROW(pfFrequencyAct),        CHIRP_ROW(pfFrequencyStart),
    CHIRP_ROW(pfFrequencyStop),  CHIRP_ROW(pfFrequencyStep),       CHIRP_ROW(pfRiseTime),
    CHIRP_ROW(pfFrequencyStartOld), CHIRP_ROW(pfFrequencyStopOld), CHIRP_ROW(pfRiseTimeOld),
    CHIRP_ROW(pfExponent),       CHIRP_ROW(pfAngularFrequencyAct), CHIRP_ROW(pbActive),
    CHIRP_ROW(piMode),           CHIRP_ROW(piCounter),             CHIRP_ROW(pfSinInnerStates),
    CHIRP_ROW(pfCosInnerStates), CHIRP_ROW(pfSinOuterStates),      CHIRP_ROW(pfCosOuterStates),
    CHIRP_ROW(pfSinTable),       CHIRP_ROW(pfCosTable),            CHIRP_ROW(pfSinConst),
    CHIRP_ROW(pfCosConst),       CHIRP_ROW(pfPhaseState),
};
#undef CHIRP_ROW
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tChirp, "Chirpgenerator", "Chirpgenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Wraps a phase that has left [-2 pi, 2 pi] by whole turns.
inline float wrapPhase(float fPhase)
{
    const double dAbs = std::fabs(static_cast<double>(fPhase));
    if (dAbs > kTwoPi)
    {
        const float fTurns = static_cast<float>(1.0 + std::floor(dAbs / kTwoPiF));
        fPhase = fPhase > 0.0f ? fPhase - fTurns * kTwoPiF : fPhase + fTurns * kTwoPiF;
    }
    return fPhase;
}

// The record the owner drives the generator with, sized by its channels.
const tTovixAlgCoreModuleArray kControlArrays[] = {
    TOVIX_MODULE_ARRAY(tControl, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfAmplitude, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfFrequencyAct, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfPhaseAct, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfFrequencyStart, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfFrequencyStop, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfRiseTime, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreRecordType kControlType = TOVIX_RECORD_TYPE(tControl, "psExternalControl", kControlArrays);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenChirpgenGetType()
{
    return &kType;
}

const char* TovixAlgCoreCommonSiggenChirpgenModeText(T_INT iMode)
{
    return (iMode >= 0 && iMode < kNumModes) ? kModeStrings[iMode] : kModeStrings[0];
}

int TovixAlgCoreCommonSiggenChirpgenResetChannel(tTovixAlgCoreCommonSiggenChirpgen* ps, T_INT i)
{
    if (ps == nullptr || i < 0 || i >= ps->iNumChannels)
        return 0;
    const float fs = ps->fSampleRate;
    float f0 = TovixAlgCoreFieldLoad(&ps->pfFrequencyStart[i]);
    const float f1 = TovixAlgCoreFieldLoad(&ps->pfFrequencyStop[i]);
    const float T = TovixAlgCoreFieldLoad(&ps->pfRiseTime[i]);
    const float d = f1 - f0;
    ps->piCounter[i] = 0;
    if (T != 0.0f)
    {
        ps->pfFrequencyStep[i] = d / T / fs;
        const float fDelta = d * kTwoPiF / T / fs / fs;
        ps->pfSinTable[i] = std::sin(fDelta);
        ps->pfCosTable[i] = std::cos(fDelta);
        const float fTheta = fDelta + f0 * kTwoPiF / fs;
        ps->pfSinInnerStates[i] = std::sin(fTheta);
        ps->pfCosInnerStates[i] = std::cos(fTheta);
        ps->pfFrequencyAct[i] = 0.0f;
    }
    else
    {
        ps->pfFrequencyStep[i] = 0.0f;
        ps->pfSinInnerStates[i] = 0.0f;
        ps->pfCosInnerStates[i] = 1.0f;
        ps->pfFrequencyAct[i] = d;
    }
    ps->pfSinConst[i] = std::sin(f1 * kTwoPiF / fs);
    ps->pfCosConst[i] = std::cos(f1 * kTwoPiF / fs);
    ps->pfSinOuterStates[i] = 0.0f;
    ps->pfCosOuterStates[i] = 1.0f;
    ps->pfPhaseState[i] = f0 * kTwoPiF / fs;

    if (TovixAlgCoreFieldLoad(&ps->piMode[i]) == TOVIX_CHIRP_LOGARITHMIC && T > 0.0f)
    {
        if (f0 == 0.0f)
        {
            f0 = 0.001f;
            TovixAlgCoreFieldStore(&ps->pfFrequencyStart[i], f0);
        }
        const float fRatio = f1 / f0;
        const float fPerSecond = std::pow(fRatio, 1.0f / T);
        ps->pfExponent[i] = std::pow(fRatio, 1.0f / (T * fs));
        // No positive finite factor (a stop at or below 0 Hz) cannot be
        // swept logarithmically either.
        if (!(fRatio > 0.0f) || !std::isfinite(ps->pfExponent[i]) || !std::isfinite(fPerSecond) ||
            std::fabs(fPerSecond - 1.0f) < 0.01f)
        {
            TovixAlgCoreFieldStore(&ps->piMode[i], static_cast<T_INT>(TOVIX_CHIRP_LINEAR));
            TovixAlgCoreMessage("Chirpgenerator: Fallback to linear chirp, because frequency step is too small.",
                                TOVIX_MESSAGE_WARNING);
        }
        else
        {
            ps->pfFrequencyAct[i] = 0.0f;
            ps->pfAngularFrequencyAct[i] = f0 * kTwoPiF / fs;
        }
    }
    if (TovixAlgCoreFieldLoad(&ps->piMode[i]) == TOVIX_CHIRP_LINEAR)
    {
        if (T > 0.0f)
        {
            ps->pfFrequencyStep[i] = (f1 - f0) / T / fs;
            ps->pfFrequencyAct[i] = 0.0f;
        }
        else
        {
            ps->pfFrequencyStep[i] = 0.0f;
            ps->pfFrequencyAct[i] = f1 - f0;
        }
    }
    return 0;
}

int TovixAlgCoreCommonSiggenChirpgenReset(tTovixAlgCoreCommonSiggenChirpgen* ps)
{
    TovixAlgCoreFieldStore(&ps->bReset, 0);
    const int n = ps->iNumChannels;
    TovixPalSet1DFloatToZero(ps->pfFrequencyAct, n);
    TovixPalSet1DFloatToZero(ps->pfPhaseState, n);
    TovixPalSet1DIntToZero(ps->piCounter, n);
    for (int i = 0; i < n; ++i)
    {
        ps->pfFrequencyStartOld[i] = TovixAlgCoreFieldLoad(&ps->pfFrequencyStart[i]);
        ps->pfFrequencyStopOld[i] = TovixAlgCoreFieldLoad(&ps->pfFrequencyStop[i]);
        ps->pfRiseTimeOld[i] = TovixAlgCoreFieldLoad(&ps->pfRiseTime[i]);
        ps->pfAngularFrequencyAct[i] = ps->pfFrequencyStartOld[i] * kTwoPiF / ps->fSampleRate;
    }
    for (int i = 0; i < n; ++i)
        TovixAlgCoreCommonSiggenChirpgenResetChannel(ps, i);
    return 0;
}

tTovixAlgCoreCommonSiggenChirpgen* TovixAlgCoreCommonSiggenChirpgenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        const char* pcModuleKey, const char* pcCaller,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of Chirp generator module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumChannels < 0)
        return nullptr;
    tChirp* ps = TovixAlgCoreModuleCreate<tChirp>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumModes = kNumModes;
    ps->ppcModeString = kModeStrings;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps);
    for (int d = 0; d < ps->iNumChannels; ++d)
        ps->piMode[d] = TOVIX_CHIRP_LINEAR;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreCommonSiggenChirpgenReset(ps);
    return ps;
}

int TovixAlgCoreCommonSiggenChirpgenFree(tTovixAlgCoreCommonSiggenChirpgen* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

void TovixAlgCoreCommonSiggenChirpgenProcess(tTovixAlgCoreCommonSiggenChirpgen* ps, tControl* psControl,
                                             T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    if (TovixAlgCoreFieldLoad(&ps->bReset) || (psControl != nullptr && psControl->bReset))
    {
        TovixAlgCoreCommonSiggenChirpgenReset(ps);
        if (psControl != nullptr)
        {
            TovixPalSet1DBoolToValue(psControl->pbActive, psControl->iNumChannels, 0);
            psControl->bReset = 0;
        }
        TovixAlgCoreFieldStore(&ps->bReset, 0);
    }
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        float* r = ppfOut[i];
        const bool bDriven = psControl != nullptr && psControl->pbActive[i] == 1;
        if (bDriven)
        {
            TovixAlgCoreFieldStore(&ps->pbActive[i], 1);
            TovixAlgCoreFieldStore(&ps->pfAmplitude[i], psControl->pfAmplitude[i]);
            TovixAlgCoreFieldStore(&ps->pfFrequencyStart[i], psControl->pfFrequencyStart[i]);
            TovixAlgCoreFieldStore(&ps->pfFrequencyStop[i], psControl->pfFrequencyStop[i]);
            TovixAlgCoreFieldStore(&ps->pfRiseTime[i], psControl->pfRiseTime[i]);
        }
        // One restart per frame, for the first value that changed.
        const float fStart = TovixAlgCoreFieldLoad(&ps->pfFrequencyStart[i]);
        const float fStop = TovixAlgCoreFieldLoad(&ps->pfFrequencyStop[i]);
        const float fRise = TovixAlgCoreFieldLoad(&ps->pfRiseTime[i]);
        if (fStart != ps->pfFrequencyStartOld[i])
        {
            TovixAlgCoreCommonSiggenChirpgenResetChannel(ps, i);
            ps->pfFrequencyStartOld[i] = TovixAlgCoreFieldLoad(&ps->pfFrequencyStart[i]);
        }
        else if (fStop != ps->pfFrequencyStopOld[i])
        {
            TovixAlgCoreCommonSiggenChirpgenResetChannel(ps, i);
            ps->pfFrequencyStopOld[i] = fStop;
        }
        else if (fRise != ps->pfRiseTimeOld[i])
        {
            TovixAlgCoreCommonSiggenChirpgenResetChannel(ps, i);
            ps->pfRiseTimeOld[i] = fRise;
        }
        const float f0 = TovixAlgCoreFieldLoad(&ps->pfFrequencyStart[i]);
        const float f1 = fStop;
        const float fAbsD = std::fabs(f1 - f0);
        const int iMode = TovixAlgCoreFieldLoad(&ps->piMode[i]);
        const float fAmplitude = TovixAlgCoreFieldLoad(&ps->pfAmplitude[i]);
        if (iMode == TOVIX_CHIRP_LINEAR_RECURSIVE)
        {
            float so = ps->pfSinOuterStates[i], co = ps->pfCosOuterStates[i];
            float si = ps->pfSinInnerStates[i], ci = ps->pfCosInnerStates[i];
            const float st = ps->pfSinTable[i], ct = ps->pfCosTable[i];
            const float sc = ps->pfSinConst[i], cc = ps->pfCosConst[i];
            const float fStep = ps->pfFrequencyStep[i];
            float fAct = ps->pfFrequencyAct[i];
            for (int j = 0; j < N; ++j)
            {
                float y;
                if (std::fabs(fAct) >= fAbsD)
                {
                    y = so * cc + co * sc;
                    co = co * cc - so * sc;
                    so = y;
                    fAct = f1 - f0;
                }
                else
                {
                    y = so * ci + co * si;
                    co = co * ci - so * si;
                    so = y;
                    const float si1 = si * ct + ci * st;
                    ci = ci * ct - si * st;
                    si = si1;
                }
                fAct += fStep;
                r[j] = y;
            }
            ps->pfFrequencyAct[i] = fAct;
            // The increment's rotation has no correction of its own in the
            // sample loop; left alone, its length drifts and every frame
            // scales the outer state by it until the cosine correction below
            // can no longer hold the amplitude.  One normalisation per frame.
            const float fInner = si * si + ci * ci;
            if (fInner > 0.0f && std::isfinite(fInner))
            {
                const float fScale = 1.0f / std::sqrt(fInner);
                si *= fScale;
                ci *= fScale;
            }
            ps->pfSinInnerStates[i] = si;
            ps->pfCosInnerStates[i] = ci;
            const float fPower = so * so + co * co;
            if (fPower < 0.9999f || fPower > 1.0001f)
            {
                // A sine beyond +-1 cannot be repaired through the cosine: it
                // is put back on the unit circle itself.
                const float fRest = 1.0f - so * so;
                if (fRest < 0.0f)
                    so = so < 0.0f ? -1.0f : 1.0f;
                co = fRest < 0.0f ? 0.0f : (co < 0.0f ? -std::sqrt(fRest) : std::sqrt(fRest));
            }
            ps->pfSinOuterStates[i] = so;
            ps->pfCosOuterStates[i] = co;
        }
        else if (!TovixAlgCoreFieldLoad(&ps->pbActive[i]) || fAmplitude == 0.0f)
        {
            TovixPalSet1DFloatToZero(r, N);
            ps->piCounter[i] = 0;
        }
        else
        {
            float fPhase = ps->pfPhaseState[i];
            float fAct = ps->pfFrequencyAct[i];
            const float fStep = ps->pfFrequencyStep[i];
            const bool bLog = iMode == TOVIX_CHIRP_LOGARITHMIC;
            const float fHold = f1 * kTwoPiF / fs;
            int n = ps->piCounter[i];
            for (int j = 0; j < N; ++j)
            {
                if (std::fabs(fAct) >= fAbsD)
                {
                    fPhase += fHold;
                }
                else if (!bLog)
                {
                    const double dNum = kTwoPi * (static_cast<double>(f0) + static_cast<double>(fStep) * n) +
                                        kPi * static_cast<double>(fStep);
                    fPhase += static_cast<float>(dNum) / fs;
                    fAct += fStep;
                }
                else
                {
                    ps->pfAngularFrequencyAct[i] *= ps->pfExponent[i];
                    fAct = ps->pfAngularFrequencyAct[i] / kTwoPiF * fs - f0;
                    fPhase += ps->pfAngularFrequencyAct[i];
                }
                fPhase = wrapPhase(fPhase);
                r[j] = std::sin(fPhase);
                ++n;
            }
            ps->pfPhaseState[i] = fPhase;
            ps->pfFrequencyAct[i] = fAct;
            ps->piCounter[i] = n;
        }
        // Settings without a number (an infinite frequency from a file, a
        // step that overflows) leave the channel silent rather than put a
        // NaN out; a restart with usable settings brings it back.
        const bool bFinite = std::isfinite(f0) && std::isfinite(f1) && std::isfinite(fAmplitude) &&
                             std::isfinite(ps->pfFrequencyAct[i]) && std::isfinite(ps->pfPhaseState[i]) &&
                             std::isfinite(ps->pfSinOuterStates[i]) && std::isfinite(ps->pfCosOuterStates[i]);
        if (bFinite && f0 + ps->pfFrequencyAct[i] > 0.0f)
            TovixPalMult1DFloatWithScalar(r, fAmplitude, N);
        else
            TovixPalSet1DFloatToZero(r, N);
        if (bDriven)
        {
            psControl->pfFrequencyAct[i] = f0 + ps->pfFrequencyAct[i];
            psControl->pfPhaseAct[i] = ps->pfPhaseState[i];
        }
    }
}

tTovixAlgCoreCommonSiggenChirpgenExternalControl* TovixAlgCoreCommonSiggenChirpgenInitExternalControl(
    tTovixAlgCoreCommonSiggenChirpgen* ps)
{
    if (ps == nullptr)
        return nullptr;
    return TovixAlgCoreRecordCreate<tControl>(&kControlType, ps->psMemManagement,
                                              [&](tControl* p) { p->iNumChannels = ps->iNumChannels; });
}

int TovixAlgCoreCommonSiggenChirpgenFreeExternalControl(tTovixAlgCoreCommonSiggenChirpgen* ps, tControl* psControl)
{
    if (ps == nullptr || psControl == nullptr)
        return 0;
    TovixAlgCoreRecordFree(&kControlType, &psControl, ps->psMemManagement);
    return 0;
}

int TovixAlgCoreCommonSiggenChirpgenDeactivateExternalControl(tControl* psControl)
{
    if (psControl != nullptr)
        TovixPalSet1DBoolToValue(psControl->pbActive, psControl->iNumChannels, 0);
    return 0;
}
