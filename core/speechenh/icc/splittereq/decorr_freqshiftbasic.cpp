#include "core/speechenh/icc/splittereq/decorr_freqshiftbasic.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic tFb;
// Read before the arrays exist (the band count sizes them).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFb, bActive, "ActiveDecorrelationFrequencyShift")
        .written("Active Decorrelation FrequencyShift")
        .byDefault(1),
    TOVIX_PARAM(tFb, iNumPMShiftSubbands, "FreqShiftNumPMShiftSubbands")
        .written("FreqShift NumPMShiftSubbands")
        .byDefault(3)
        .min(1)
        .shape()
        .ownerChecks(),
};
// Per loudspeaker and band, read row by row after allocation; every value
// is checked by init with its own message.  The start angle and the band
// limits have index-dependent defaults, set by init.
const tTovixAlgCoreParam kBands[] = {
    TOVIX_PARAM_ARRAY(tFb, pfModFreq, "FreqShiftPMShiftFreqLsp%d", ps->iNumLoudspeakers)
        .written("FreqShift PMShiftFreq Lsp%d")
        .byDefault(1)
        .unit("Hz")
        .min(0)
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tFb, pfModInitialPhase, "FreqShiftPMInitialPhaseLsp%d", ps->iNumLoudspeakers)
        .written("FreqShift PMInitialPhase Lsp%d")
        .unit("deg")
        .range(0, 360)
        .ownerChecks(),
    TOVIX_PARAM_MATRIX(tFb, ppfPMShiftCenter, "FreqShiftPMShiftCenterLsp%dPMSbb%d", ps->iNumLoudspeakers,
                       ps->iNumPMShiftSubbands)
        .written("FreqShift PMShiftCenter Lsp%d PMSbb%d")
        .byDefault(10)
        .unit("Hz")
        .ownerChecks(),
    TOVIX_PARAM_MATRIX(tFb, ppfPMShiftAmpHz, "FreqShiftPMShiftAmpLsp%dPMSbb%d", ps->iNumLoudspeakers,
                       ps->iNumPMShiftSubbands)
        .written("FreqShift PMShiftAmp Lsp%d PMSbb%d")
        .byDefault(0)
        .unit("Hz")
        .min(0)
        .ownerChecks(),
    TOVIX_PARAM_MATRIX(tFb, ppfPMShiftFreqLimit, "FreqShiftPMShiftFreqLimitLsp%dPMSbb%d", ps->iNumLoudspeakers,
                       ps->iNumPMShiftSubbands)
        .written("FreqShift PMShiftFreqLimit Lsp%d PMSbb%d")
        .unit("Hz")
        .min(0)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Basic frequency shift settings", kSettings);
const tTovixAlgCoreParamTable kBandsTable = TOVIX_PARAM_TABLE("Basic frequency shift bands", kBands);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kBandsTable};
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFb, ppfPMShiftCenter, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tFb, ppfPMShiftAmp, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tFb, ppfPMShiftFreqLimit, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tFb, ppiPMShiftFreqLimitSbb, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands + 1),
    TOVIX_MODULE_ARRAY(tFb, pfModFreq, ps->iNumLoudspeakers),
    TOVIX_MODULE_ARRAY(tFb, pfModInitialPhase, ps->iNumLoudspeakers),
    TOVIX_MODULE_ARRAY(tFb, ppfPMShiftAmpHz, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tFb, ppfPMFactor, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tFb, ppfPMFactorUpdate, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tFb, pfModAngle, ps->iNumLoudspeakers),
    TOVIX_MODULE_ARRAY(tFb, pfModAngleUpdate, ps->iNumLoudspeakers),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFb, "Freqshiftbasic", "Basic frequency shift", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));
const T_FLOAT kTwoPi = 6.2831855f;

// A move of d subbands rounded half away from zero; moves of K or more
// (either way) take the band out of the row, so they are kept at +-K, and a
// move that is no number does not move (no conversion out of the int range).
inline T_INT roundHalfAway(double d, T_INT K)
{
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(K))
        return K;
    if (d <= -static_cast<double>(K))
        return -K;
    return static_cast<T_INT>(d > 0.0 ? d + 0.5 : d - 0.5);
}
}  // namespace

T_FLOAT TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(T_FLOAT fPhase)
{
    if (fPhase >= 0.0f && fPhase < kTwoPi)
        return fPhase;
    if (!std::isfinite(fPhase))
        return 0.0f;
    T_FLOAT f = fPhase - kTwoPi * std::floor(fPhase / kTwoPi);
    // Rounding can land exactly on 2 pi (or a hair below 0).
    if (f >= kTwoPi)
        f -= kTwoPi;
    if (f < 0.0f)
        f = 0.0f;
    return f;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC decorrelation module...", TOVIX_MESSAGE_DEBUG);
    tFb* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate<tFb>(&kType, psMemParent, psProfilerParent,
        iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    ps->fBandwidth = static_cast<T_FLOAT>(iNumSubbands) * fSampleRate / static_cast<T_FLOAT>(iFftOrder + 2);
    ps->fBinsPerHz = static_cast<T_FLOAT>(iFftOrder) / fSampleRate;
    ps->bBypass = 0;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (ps->iNumPMShiftSubbands < 1 || ps->iNumPMShiftSubbands > iNumSubbands)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of frequency shift subbands %f out of valid range. Reset to 3. ",
                             static_cast<double>(ps->iNumPMShiftSubbands));
        ps->iNumPMShiftSubbands = 3;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    const T_INT B = ps->iNumPMShiftSubbands;
    TovixAlgCoreParamTableSetDefaults(&kBandsTable, ps);
    for (T_INT i = 0; i < iNumLoudspeakers; ++i)
    {
        ps->pfModInitialPhase[i] = 360.0f / static_cast<T_FLOAT>(iNumLoudspeakers) * static_cast<T_FLOAT>(i);
        for (T_INT j = 0; j < B; ++j)
            ps->ppfPMShiftFreqLimit[i][j] = ps->fBandwidth / static_cast<T_FLOAT>(B) * static_cast<T_FLOAT>(j + 1);
        TovixAlgCoreParamTableReadRow(&kBandsTable, ps, "", psConfig, iFrameshift, fSampleRate, i);

        if (!(ps->pfModFreq[i] > 0.0f) || std::isinf(ps->pfModFreq[i]))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Modulation frequency %f Hz is not available. Set to 0.1 Hz. For disabling the "
                                 "time-variant shift, set FreqShiftPMShiftCenterLsp to 0.",
                                 static_cast<double>(ps->pfModFreq[i]));
            ps->pfModFreq[i] = 0.1f;
        }
        ps->pfModAngleUpdate[i] = kTwoPi * ps->pfModFreq[i] * ps->fFramePeriod;
        T_FLOAT& fAngle = ps->pfModInitialPhase[i];
        if (!(fAngle >= 0.0f && fAngle <= 360.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Initial modulation phase angle of %f degree is not available. Set to 0 degree. ",
                                 static_cast<double>(fAngle));
            fAngle = 0.0f;
        }
        ps->pfModAngle[i] = TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(fAngle * 0.017453292f);
        ps->ppiPMShiftFreqLimitSbb[i][0] = 0;
        for (T_INT j = 0; j < B; ++j)
        {
            T_FLOAT& fCenter = ps->ppfPMShiftCenter[i][j];
            if (!std::isfinite(fCenter))
                fCenter = 10.0f;
            T_FLOAT& fAmp = ps->ppfPMShiftAmpHz[i][j];
            if (!(fAmp >= 0.0f) || std::isinf(fAmp))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Phasemodulation amplitude for loudspeaker %d and shifting band %d has to be "
                                     "positive. Reset to %d. ",
                                     i, j, 0);
                fAmp = 0.0f;
            }
            const T_FLOAT fDefault =
                ps->fBandwidth / static_cast<T_FLOAT>(B) * static_cast<T_FLOAT>(j + 1);
            T_FLOAT& fLimit = ps->ppfPMShiftFreqLimit[i][j];
            if (!(fLimit >= 0.0f && fLimit <= ps->fBandwidth))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Shifting band limit for loudspeaker %d and shifting band %d of %f Hz is not "
                                     "valid. Reset to %f. ",
                                     i, j, static_cast<double>(fLimit), static_cast<double>(fDefault));
                fLimit = fDefault;
            }
            ps->ppiPMShiftFreqLimitSbb[i][j + 1] = static_cast<T_INT>(
                std::ceil(static_cast<T_FLOAT>(iFftOrder + 2) * fLimit / fSampleRate));
            ps->ppfPMShiftAmp[i][j] = fAmp / ps->pfModFreq[i];
            ps->ppfPMFactorUpdate[i][j] = kTwoPi * fCenter * ps->fFramePeriod;
            ps->ppfPMFactor[i][j] = TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(ps->ppfPMFactorUpdate[i][j]);
        }
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, tTovixAlgCoreComplex** ppcIn,
    tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    if (TovixAlgCoreFieldLoad(&ps->bBypass) != 0)
    {
        for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
            TovixPalCopy1DComplex(ppcIn[i], ppcOut[i], K);
    }
    else
    {
        const T_INT B = ps->iNumPMShiftSubbands;
        for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
        {
            tTovixAlgCoreComplex* out = ppcOut[i];
            const tTovixAlgCoreComplex* in = ppcIn[i];
            TovixPalRngSet1DComplexToRandomSpectrum(&ps->sRng, out, K, 1e-7f, 1e-7f);
            const T_FLOAT fAngle = ps->pfModAngle[i];
            const T_FLOAT s = std::sin(fAngle);
            const T_FLOAT c = std::cos(fAngle);
            const T_FLOAT fModFreq = TovixAlgCoreFieldLoad(&ps->pfModFreq[i]);
            for (T_INT j = 0; j < B; ++j)
            {
                const T_FLOAT fAmp = TovixAlgCoreFieldLoad(&ps->ppfPMShiftAmp[i][j]);
                const T_FLOAT fCenter = TovixAlgCoreFieldLoad(&ps->ppfPMShiftCenter[i][j]);
                const T_FLOAT a = s * fAmp + ps->ppfPMFactor[i][j];
                const T_FLOAT er = std::cos(a);
                const T_FLOAT ei = std::sin(a);
                const T_FLOAT d = (fAmp * fModFreq * c + fCenter) * ps->fBinsPerHz;
                const T_INT n = roundHalfAway(static_cast<double>(d), K);
                T_INT lo = TovixAlgCoreFieldLoad(&ps->ppiPMShiftFreqLimitSbb[i][j]);
                T_INT hi = TovixAlgCoreFieldLoad(&ps->ppiPMShiftFreqLimitSbb[i][j + 1]);
                // Sources and targets stay inside the row.
                lo = lo < 0 ? 0 : lo;
                hi = hi > K ? K : hi;
                T_INT kFrom = lo > -n ? lo : -n;
                T_INT kTo = hi < K - n ? hi : K - n;
                for (T_INT k = kFrom; k < kTo; ++k)
                {
                    const tTovixAlgCoreComplex x = in[k];
                    tTovixAlgCoreComplex& o = out[k + n];
                    o.re += x.re * er - x.im * ei;
                    o.im += x.re * ei + x.im * er;
                }
                ps->ppfPMFactor[i][j] = TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(
                    ps->ppfPMFactor[i][j] + TovixAlgCoreFieldLoad(&ps->ppfPMFactorUpdate[i][j]));
            }
            ps->pfModAngle[i] = TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(
                fAngle + TovixAlgCoreFieldLoad(&ps->pfModAngleUpdate[i]));
        }
    }
}

int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
