/*
 * Per output, Process copies the input switches into pbActiveNow, lets one weight routine refresh
 * column o of the weights, then adds up the weighted spectra. Weights live on between frames: a
 * routine that finds no usable data leaves them unwritten, and the mix goes on with the last ones.
 * pbActiveNow, the matrices for inversion and the scaled inputs are shared by all outputs, so
 * outputs are handled strictly one after another and an instance serves one Process call at a
 * time. Init has to store the dimensions before the arrays are allocated and fill in the settings
 * after that.
 */
#include "core/common/combiner.h"

#include <cmath>
#include <cstring>

#include "core/pal/matrix.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonCombiner tComb;

const char* const kUnusableCorrelation = "Combiner: correlation values cannot give weights, previous weights kept";

// Keys name the output first; the matrices are [input][output].  Types are
// taken as written; process treats unknown ones as "none".
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tComb, bActive, "bActive").byDefault(1),
    TOVIX_PARAM_ARRAY(tComb, peCombinationType, "peCombinationTypeChOut%d", ps->iNumOutputs)
        .byDefault(0)
        .written("peCombinationType     ChOut%d"),
    TOVIX_PARAM_MATRIX(tComb, ppfScaleFactorInitial, "ppfScaleFactorInitialChOut%dChIn%d", ps->iNumInputs,
                       ps->iNumOutputs)
        .columnFirst()
        .byDefault(1)
        .written("ppfScaleFactorInitial ChOut %dChIn %d"),
    TOVIX_PARAM_MATRIX(tComb, ppbActive, "ppbActiveChOut%dChIn%d", ps->iNumInputs, ps->iNumOutputs)
        .columnFirst()
        .byDefault(1)
        .written("ppbActive             ChOut %dChIn %d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combiner settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// These read the counts from the instance, so the counts must be set before allocation. Init
// accepts a count of zero, hence the lower bound on every dimension.
#define TOVIX_COMB_IN TovixAlgCoreAtLeastOne(ps->iNumInputs)
#define TOVIX_COMB_OUT TovixAlgCoreAtLeastOne(ps->iNumOutputs)
#define TOVIX_COMB_BINS TovixAlgCoreAtLeastOne(ps->iNumBins)

// The matrices for the inversion are sized for all inputs, which covers every subset of active
// ones.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tComb, ppbActive, TOVIX_COMB_IN, TOVIX_COMB_OUT),
    TOVIX_MODULE_ARRAY(tComb, ppfScaleFactorInitial, TOVIX_COMB_IN, TOVIX_COMB_OUT),
    TOVIX_MODULE_ARRAY(tComb, ppfScaleFactor, TOVIX_COMB_IN, TOVIX_COMB_OUT),
    TOVIX_MODULE_ARRAY(tComb, pppfScaleFactorFreq, TOVIX_COMB_IN, TOVIX_COMB_OUT, TOVIX_COMB_BINS),
    TOVIX_MODULE_ARRAY(tComb, ppcScaledIn, TOVIX_COMB_IN, TOVIX_COMB_BINS),
    TOVIX_MODULE_ARRAY(tComb, peCombinationType, TOVIX_COMB_OUT),
    TOVIX_MODULE_ARRAY(tComb, ppfToInvert, TOVIX_COMB_IN, TOVIX_COMB_IN),
    TOVIX_MODULE_ARRAY(tComb, ppfToInverted, TOVIX_COMB_IN, TOVIX_COMB_IN),
    TOVIX_MODULE_ARRAY(tComb, ppfChDeBuffer, TOVIX_COMB_IN, TOVIX_COMB_IN),
    TOVIX_MODULE_ARRAY(tComb, pfAddedToCorr, TOVIX_COMB_OUT),
    TOVIX_MODULE_ARRAY(tComb, pbActiveNow, TOVIX_COMB_IN),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tComb, "Combiner", "Combiner", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The comparison is already false for NaN; isfinite is needed to turn away plus infinity.
inline bool positiveFinite(T_FLOAT f)
{
    return f > 0.0f && std::isfinite(f);
}

void warn(tComb* ps)
{
    TovixAlgCoreMessageLimited(&ps->sLimiter, kUnusableCorrelation, TOVIX_MESSAGE_WARNING);
}

// Equal gain: with three of four inputs active each weight becomes 1/3. The inactive input gets
// the same value, which does no harm because the mix skips it.
void weightsEgc(tComb* ps, int o)
{
    int iCount = 0;
    for (int i = 0; i < ps->iNumInputs; ++i)
        if (ps->pbActiveNow[i])
            ++iCount;
    // Without an active input no weight is used; they stay as they are
    // rather than becoming infinite.
    if (iCount == 0)
        return;
    const T_FLOAT w = 1.0f / static_cast<T_FLOAT>(iCount);
    for (int i = 0; i < ps->iNumInputs; ++i)
        ps->ppfScaleFactor[i][o] = w;
}

// Each active input is weighted by the inverse of its power, scaled so that the weights sum to 1.
// Powers 1 and 4 give fSum = 1.25 and weights 0.8 and 0.2. The first loop checks every active
// power before the second one writes, so column o is either replaced as a whole or left alone.
void weightsMrc(tComb* ps, int o, T_FLOAT** ppfR)
{
    T_FLOAT fSum = 0.0f;
    bool bAny = false;
    for (int i = 0; i < ps->iNumInputs; ++i)
    {
        if (!ps->pbActiveNow[i])
            continue;
        // A power that is zero, negative or not finite gives no weight.
        if (!positiveFinite(ppfR[i][i]))
        {
            warn(ps);
            return;
        }
        fSum += 1.0f / ppfR[i][i];
        bAny = true;
    }
    // The reciprocal of a tiny power can overflow to infinity although the power itself passed the
    // test, so the sum is tested too.
    if (!bAny || !positiveFinite(fSum))
        return;
    for (int i = 0; i < ps->iNumInputs; ++i)
        ps->ppfScaleFactor[i][o] = ps->pbActiveNow[i] ? (1.0f / ppfR[i][i]) / fSum : 0.0f;
}

// Same rule as weightsMrc, applied to each bin on its own: a bin with an unusable power keeps its
// previous weights while the other bins are still updated.
void weightsFmrc(tComb* ps, int o, T_FLOAT*** pppfC)
{
    const int N = ps->iNumInputs;
    for (int b = 0; b < ps->iNumBins; ++b)
    {
        T_FLOAT fSum = 0.0f;
        bool bUsable = false;
        for (int i = 0; i < N; ++i)
        {
            if (!ps->pbActiveNow[i])
                continue;
            if (!positiveFinite(pppfC[i][i][b]))
            {
                // An earlier input may already have set the flag, so it has to be cleared here.
                // The break leaves only the input loop; the test below then skips this bin.
                bUsable = false;
                warn(ps);
                break;
            }
            fSum += 1.0f / pppfC[i][i][b];
            bUsable = true;
        }
        if (!bUsable || !positiveFinite(fSum))
            continue;
        for (int i = 0; i < N; ++i)
            ps->pppfScaleFactorFreq[i][o][b] =
                ps->pbActiveNow[i] ? (1.0f / pppfC[i][i][b]) / fSum : 0.0f;
    }
}

// Weights are the row sums of the inverse of R divided by the sum of all its entries, so they add
// up to 1. For R = [1 0.5; 0.5 2] the row sums are in the ratio 1.5 to 0.5, which gives 0.75 and
// 0.25. Nothing is written to the weights before the inverse and its total have been accepted.
void weightsMvdc(tComb* ps, int o, T_FLOAT** ppfR)
{
    const int N = ps->iNumInputs;
    int k = 0;
    bool bFinite = true;
    for (int a = 0; a < N; ++a)
    {
        if (!ps->pbActiveNow[a])
            continue;
        int l = 0;
        for (int b = 0; b < N; ++b)
        {
            if (!ps->pbActiveNow[b])
                continue;
            const T_FLOAT r = ppfR[a][b];
            bFinite = bFinite && std::isfinite(r);
            // Rows and columns of inactive inputs are squeezed out: with inputs 0 and 2 active,
            // R[2][0] lands in ppfToInvert[1][0]. After the loops k is the number of active inputs
            // and the size of the matrix to invert.
            ps->ppfToInvert[k][l++] = r;
        }
        ++k;
    }
    if (k == 0)
        return;
    // Non-finite entries never become positive definite by loading.
    if (!bFinite)
    {
        warn(ps);
        return;
    }
    // A nonzero result means the inversion failed. Each retry adds 1.0 to the diagonal that is
    // already loaded, so the loading accumulates. At the limit of 64 steps the matrix has been
    // tried 65 times, and the old weights stay.
    int iSteps = 0;
    while (TovixPalInvertPosDef2DFloat(ps->ppfToInvert, ps->ppfChDeBuffer, ps->ppfToInverted, k) != 0)
    {
        if (iSteps == TOVIX_COMBINER_MAX_LOADING_STEPS)
        {
            warn(ps);
            return;
        }
        for (int a = 0; a < k; ++a)
            ps->ppfToInvert[a][a] += 1.0f;
        // Process zeroes this entry at the start of the frame, so it ends up as the total loading
        // of this frame, also when the inversion is given up.
        ps->pfAddedToCorr[o] += 1.0f;
        ++iSteps;
    }
    // Entries of the inverse can be large with opposite signs, so the sum is kept in double to
    // lose less when they cancel.
    double dTotal = 0.0;
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            dTotal += ps->ppfToInverted[a][b];
    const T_FLOAT fTotal = static_cast<T_FLOAT>(dTotal);
    // One test rejects zero, subnormal, infinite and NaN totals, which must not become the divisor
    // below.
    if (!std::isnormal(fTotal))
        return;
    // Walks back from compact rows to input numbers. With inputs 0 and 2 of three active, input 2
    // takes row 1, input 1 gets weight 0 and input 0 takes row 0. The index a has to drop only for
    // active inputs, or rows and inputs would no longer match.
    int a = k;
    for (int i = N - 1; i >= 0; --i)
    {
        if (!ps->pbActiveNow[i])
        {
            ps->ppfScaleFactor[i][o] = 0.0f;
            continue;
        }
        --a;
        T_FLOAT fRow = 0.0f;
        for (int b = 0; b < k; ++b)
            fRow += ps->ppfToInverted[a][b];
        ps->ppfScaleFactor[i][o] = fRow / fTotal;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCombinerGetType()
{
    return &kType;
}

tTovixAlgCoreCommonCombiner* TovixAlgCoreCommonCombinerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig,
                                                            const char* pcNodeKey, const char* pcLongName,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumInputs,
                                                            T_INT iNumOutputs, T_INT iNumBins)
{
    // Negative dimensions are refused before anything is created; zero is allowed.
    if (iFrameshift < 0 || iNumInputs < 0 || iNumOutputs < 0 || iNumBins < 0)
        return nullptr;
    const char* pcSuffix =
        (pcLongName != nullptr && std::strcmp(pcLongName, kType.pcLongName) != 0) ? pcLongName : nullptr;
    tComb* ps = TovixAlgCoreModuleCreate<tComb>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                pcNodeKey, pcSuffix);
    if (ps == nullptr)
        return nullptr;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    ps->iNumBins = iNumBins;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    // Defaults go in first, so that a key absent from the configuration leaves a defined value.
    // Both calls write into the arrays and therefore follow their allocation.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, ps->psMemManagement->pcKey, psConfig, iFrameshift, fSampleRate);
    for (int i = 0; i < iNumInputs; ++i)
        for (int o = 0; o < iNumOutputs; ++o)
        {
            // Types that compute nothing use these weights as they stand, so such an output starts
            // as the plain sum of its active inputs.
            ps->ppfScaleFactor[i][o] = 1.0f;
            TovixPalSet1DFloatToValue(ps->pppfScaleFactorFreq[i][o], iNumBins, 1.0f);
        }
    return ps;
}

void TovixAlgCoreCommonCombinerProcess(tTovixAlgCoreCommonCombiner* ps, tTovixAlgCoreComplex** ppcIn,
                                       tTovixAlgCoreComplex** ppcOut, T_FLOAT** ppfR, T_FLOAT*** pppfC)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iNumInputs;
    const int B = ps->iNumBins;
    for (int o = 0; o < ps->iNumOutputs; ++o)
    {
        // The mix below only accumulates, so every output has to start at zero. Because this
        // happens before any input is read, ppcOut must not share memory with ppcIn.
        std::memset(ppcOut[o], 0, sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(B));
        ps->pfAddedToCorr[o] = 0.0f;
    }
    for (int o = 0; o < ps->iNumOutputs; ++o)
    {
        // A tab may flip switches meanwhile: every step of this output sees
        // the same set of active inputs.
        for (int i = 0; i < N; ++i)
            ps->pbActiveNow[i] = TovixAlgCoreFieldLoad(&ps->ppbActive[i][o]);
        // The type is read once because it selects both the weight routine and, further down, the
        // weight array. A second read could see a change in between and mix with weights this
        // frame did not update.
        const T_INT eType = TovixAlgCoreFieldLoad(&ps->peCombinationType[o]);
        switch (eType)
        {
        case TOVIX_COMBINER_INDIVIDUAL:
            for (int i = 0; i < N; ++i)
                ps->ppfScaleFactor[i][o] = TovixAlgCoreFieldLoad(&ps->ppfScaleFactorInitial[i][o]);
            break;
        case TOVIX_COMBINER_EGC:
            weightsEgc(ps, o);
            break;
        case TOVIX_COMBINER_MRC:
            // Without a matrix the output still mixes, using the weights it already has.
            if (ppfR != nullptr)
                weightsMrc(ps, o, ppfR);
            break;
        case TOVIX_COMBINER_MVDC:
            if (ppfR != nullptr)
                weightsMvdc(ps, o, ppfR);
            break;
        case TOVIX_COMBINER_FMRC:
            if (pppfC != nullptr)
                weightsFmrc(ps, o, pppfC);
            break;
        default:
            break;
        }
        tTovixAlgCoreComplex* __restrict pcY = ppcOut[o];
        for (int i = 0; i < N; ++i)
        {
            if (!ps->pbActiveNow[i])
                continue;
            const tTovixAlgCoreComplex* __restrict pcX = ppcIn[i];
            // Row i is overwritten by each output that uses input i, so after the call it holds
            // the product for the last such output. The rows of inputs not in use keep older
            // values.
            tTovixAlgCoreComplex* __restrict pcS = ps->ppcScaledIn[i];
            if (eType == TOVIX_COMBINER_FMRC)
            {
                const T_FLOAT* __restrict pfW = ps->pppfScaleFactorFreq[i][o];
                for (int b = 0; b < B; ++b)
                {
                    pcS[b].re = pfW[b] * pcX[b].re;
                    pcS[b].im = pfW[b] * pcX[b].im;
                    pcY[b].re += pcS[b].re;
                    pcY[b].im += pcS[b].im;
                }
            }
            else
            {
                const T_FLOAT w = ps->ppfScaleFactor[i][o];
                for (int b = 0; b < B; ++b)
                {
                    pcS[b].re = w * pcX[b].re;
                    pcS[b].im = w * pcX[b].im;
                    pcY[b].re += pcS[b].re;
                    pcY[b].im += pcS[b].im;
                }
            }
        }
    }
}

// After this an output of a type that computes no weights stays silent until another type has
// written some. The per-bin weights are not touched, so type 6 resumes with its last ones if a bin
// is unusable.
int TovixAlgCoreCommonCombinerReset(tTovixAlgCoreCommonCombiner* ps)
{
    for (int i = 0; i < ps->iNumInputs; ++i)
    {
        TovixPalSet1DFloatToZero(ps->ppfScaleFactor[i], ps->iNumOutputs);
        std::memset(ps->ppcScaledIn[i], 0, sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(ps->iNumBins));
    }
    TovixPalSet1DFloatToZero(ps->pfAddedToCorr, ps->iNumOutputs);
    return 0;
}

int TovixAlgCoreCommonCombinerFree(tTovixAlgCoreCommonCombiner* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
