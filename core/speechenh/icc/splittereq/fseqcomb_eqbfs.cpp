#include "core/speechenh/icc/splittereq/fseqcomb_eqbfs.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs tEb;
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsSet tEbSet;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEb, bActive, "ActiveFseqcombEqbfs")
        .written("Active Fseqcomb Eqbfs")
        .column(31)
        .byDefault(1),
    TOVIX_PARAM(tEb, fShiftHz, "EqbfsShiftHz")
        .written("Eqbfs Shift Hz")
        .column(43)
        .byDefault(50)
        .unit("Hz")
        .range(0, 4000)
        .ownerChecks(),
    TOVIX_PARAM(tEb, fShiftLimitHz, "EqbfsShiftLimitHz")
        .written("Eqbfs Shift Limit Hz")
        .column(43)
        .byDefault(1500)
        .unit("Hz")
        .range(0, 4000)
        .ownerChecks(),
    TOVIX_PARAM(tEb, fEqualizerWeightFactor, "EqbfsEqualizerWeightFactor")
        .written("Eqbfs Equalizer Weight Factor")
        .column(43)
        .byDefault(1)
        .range(0.01, 10)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("Equalizer based frequency shift settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tEb, pfEqFilterShift, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tEb, pcFreqShiftEqOut, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEb, "Eqbfs", "Equalizer based freqshift", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE_PLAIN(tEbSet, "psEqbfsSet");

void freeSet(tEb* ps, tEbSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
}

void readKeys(tEb* ps, const tTovixAlgCoreConfig* psConfig)
{
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig == nullptr)
        return;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    const T_FLOAT fHalf = 0.5f * ps->fSampleRate;
    if (!(ps->fShiftHz >= 0.0f && ps->fShiftHz < fHalf))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Eqbfs Shift Hz %f is not available. Set to %f. ",
                             static_cast<double>(ps->fShiftHz), 50.0);
        ps->fShiftHz = 50.0f;
    }
    if (!(ps->fShiftLimitHz >= 0.0f && ps->fShiftLimitHz < fHalf))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fseqcomb Shift Limit Hz %f is not available. Set to %f. ",
                             static_cast<double>(ps->fShiftLimitHz), 1500.0);
        ps->fShiftLimitHz = 1500.0f;
    }
    if (!(ps->fEqualizerWeightFactor > 0.0f) || std::isinf(ps->fEqualizerWeightFactor))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Eqbfs Freq Shift Add Factor %f is not available. Set to %f. ",
                             static_cast<double>(ps->fEqualizerWeightFactor), 1.0);
        ps->fEqualizerWeightFactor = 1.0f;
    }
}

#if defined(__SSE2__)
inline __m128 loadTwo(const tTovixAlgCoreComplex* p)
{
    return _mm_loadu_ps(&p->re);
}

inline __m128 selectLanes(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
#endif

const tEbSet* takeOver(tEb* ps)
{
    tEbSet* psOld = nullptr;
    const tEbSet* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psOld);
    if (psOld != nullptr)
    {
        if (psSet->bRestartPhasor != 0)
            ps->cPhasor = psSet->cPhaseStep;
        TovixAlgCoreFrameSwapRetire(&ps->sSwap, psOld);
    }
    return psSet;
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsGetType()
{
    return &kType;
}

namespace
{
// bInstall: the first set, made by init before any frame runs (the phasor
// starts at its step); later sets are published.  The builder never looks
// at the set in use: that belongs to the processing thread.
int commitSet(tEb* ps, bool bRestartPhasor, bool bInstall)
{
    freeSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    ps->iShiftLimit = TovixAlgCoreMathFloatToInt(ps->fShiftLimitHz * ps->fBinsPerHz);
    ps->iShift = TovixAlgCoreMathRound(ps->fShiftHz * ps->fBinsPerHz);
    const T_FLOAT fAngle = 2.0f * static_cast<T_FLOAT>(M_PI) * ps->fShiftHz * ps->fFramePeriod;
    ps->cPhaseStep.re = TovixAlgCoreMathCos(fAngle);
    ps->cPhaseStep.im = TovixAlgCoreMathSin(fAngle);
    tEbSet* psSet = TovixAlgCoreRecordCreate<tEbSet>(&kSetType, ps->psMemManagement, [](tEbSet*) {});
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("Eqbfs: could not allocate the parameter set; the previous values stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    psSet->iShift = ps->iShift;
    psSet->iShiftLimit = ps->iShiftLimit;
    psSet->fEqualizerWeightFactor = ps->fEqualizerWeightFactor;
    psSet->cPhaseStep = ps->cPhaseStep;
    psSet->bRestartPhasor = bRestartPhasor ? 1 : 0;
    if (bInstall)
    {
        ps->cPhasor = ps->cPhaseStep;
        TovixAlgCoreFrameSwapInstall(&ps->sSwap, psSet);
    }
    else
    {
        TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSet);
    }
    return 0;
}
}  // namespace

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps,
                                                          bool bRestartPhasor)
{
    return ps != nullptr ? commitSet(ps, bRestartPhasor, false) : 1;
}

tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC equalizer based freqshift module...", TOVIX_MESSAGE_DEBUG);
    if (iNumRows < 0 || iNumSubbands < 1 || iFftOrder < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f) ||
        (iNumRows > 0 && piNumTalkersPerRow == nullptr))
        return nullptr;
    tEb* ps = TovixAlgCoreModuleCreate<tEb>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->fPhasorUpperLimit = 1.0002f;
    ps->fPhasorLowerLimit = 1.0002f;
    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    ps->fBinsPerHz = static_cast<T_FLOAT>(iFftOrder) / fSampleRate;
    readKeys(ps, psConfig);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        commitSet(ps, true, true) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps, &tEb::sSwap, freeSet);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps,
                                                            tTovixAlgCoreComplex*** pppcIn,
                                                            tTovixAlgCoreComplex*** pppcFiltered,
                                                            tTovixAlgCoreComplex*** pppcOut, T_FLOAT*** pppfEqFilter,
                                                            T_BOOL*** pppbPeakDec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tEbSet* psSet = takeOver(ps);
    const T_INT K = ps->iNumSubbands;
    const T_INT iShift = psSet->iShift;
    // Sources k with a target a = k + iShift inside [0, K).
    T_INT kFrom = psSet->iShiftLimit > -iShift ? psSet->iShiftLimit : -iShift;
    kFrom = kFrom > 0 ? kFrom : 0;
    const T_INT kTo = K - iShift < K ? K - iShift : K;
    T_FLOAT* W = ps->pfEqFilterShift;
    tTovixAlgCoreComplex* Z = ps->pcFreqShiftEqOut;
    const T_FLOAT fWeight = psSet->fEqualizerWeightFactor;
    const tTovixAlgCoreComplex cStep = psSet->cPhaseStep;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
        {
            const tTovixAlgCoreComplex* X = pppcIn[r][s];
            const tTovixAlgCoreComplex* Y = pppcFiltered[r][s];
            tTovixAlgCoreComplex* O = pppcOut[r][s];
            const T_FLOAT* G = pppfEqFilter[r][s];
            const T_BOOL* D = pppbPeakDec[r][s];
            const tTovixAlgCoreComplex P = ps->cPhasor;
            for (T_INT k = 0; k < K; ++k)
            {
                Z[k].re = Z[k].im = 0.0f;
                W[k] = 1.0f - G[k];
            }
            T_INT k = kFrom;
#if defined(__SSE2__)
            // Two values at a time, without a branch: the same products and
            // sums as the loop below, a source chosen by its decision, a
            // target left at 0 where its attenuation is not positive.
            const __m128 zero = _mm_setzero_ps(), pr = _mm_set1_ps(P.re), pi = _mm_setr_ps(-P.im, P.im, -P.im, P.im);
            for (; k + 2 <= kTo; k += 2)
            {
                const T_INT a = k + iShift;
                const int d0 = -static_cast<int>(D[k] != 0), d1 = -static_cast<int>(D[k + 1] != 0);
                const __m128 x = selectLanes(_mm_castsi128_ps(_mm_setr_epi32(d0, d0, d1, d1)), loadTwo(Y + k),
                                             loadTwo(X + k));
                const __m128 p = _mm_add_ps(_mm_mul_ps(x, pr), _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)), pi));
                // The two attenuations by one unaligned 8-byte load (the
                // array holds floats, so no double may be read from it).
                const __m128 w2 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(W + a)));
                const __m128 w = _mm_unpacklo_ps(w2, w2);
                const __m128 z = _mm_mul_ps(_mm_add_ps(loadTwo(Z + a), p), w);
                _mm_storeu_ps(&Z[a].re, selectLanes(_mm_cmpgt_ps(w, zero), z, loadTwo(Z + a)));
            }
#endif
            for (; k < kTo; ++k)
            {
                const T_INT a = k + iShift;
                if (!(W[a] > 0.0f))
                    continue;
                // A source that is itself a detected peak contributes its
                // notched value.
                const tTovixAlgCoreComplex x = D[k] != 0 ? Y[k] : X[k];
                Z[a].re = (Z[a].re + (x.re * P.re - x.im * P.im)) * W[a];
                Z[a].im = (Z[a].im + (x.im * P.re + x.re * P.im)) * W[a];
            }
            for (T_INT k = 0; k < K; ++k)
            {
                O[k].re = Y[k].re + Z[k].re * fWeight;
                O[k].im = Y[k].im + Z[k].im * fWeight;
            }
            tTovixAlgCoreComplex Pn;
            Pn.re = P.re * cStep.re - P.im * cStep.im;
            Pn.im = P.im * cStep.re + P.re * cStep.im;
            const T_FLOAT m = std::sqrt(Pn.re * Pn.re + Pn.im * Pn.im);
            if (m > ps->fPhasorUpperLimit || m < ps->fPhasorLowerLimit)
            {
                Pn.re /= m;
                Pn.im /= m;
            }
            ps->cPhasor = Pn;
        }
    }
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps)
{
    const tEbSet* psSet = TovixAlgCoreFrameSwapCurrent(&ps->sSwap);
    ps->cPhasor = psSet != nullptr ? psSet->cPhaseStep : ps->cPhaseStep;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps, &tEb::sSwap, freeSet);
}
