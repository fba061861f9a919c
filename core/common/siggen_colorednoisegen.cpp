/*
 * Shapes white noise per channel with an FIR filter designed from frequency and level points. A
 * design is a chain of three steps, each reading the array the step before left in the struct:
 * target power, then autocorrelation, then filter coefficients, which setResponses passes to the
 * convolution. Init runs the chain for every channel; afterwards UpdateFilter reruns it for one
 * channel, called directly or by ServeUpdates for flagged channels. The channels share one pair of
 * sorting buffers, so two designs must not run at the same time. Process reads none of the design
 * arrays and works through the convolution alone.
 */
#include "core/common/siggen_colorednoisegen.h"

#include <cmath>

#include "core/pal/levinson.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSiggenColoredNoisegen tGen;

const char* const kPointsFile = "colored_noise_suppoints.ini";
// Largest design FFT: 2^22 points (32 MB of spectrum per channel).
const int kMaxFftOrder = 4194304;
const int kMaxSuppoints = 1024;
// The limits keep the design inside float range: -300 dB is a power of 1e-30 with reciprocal 1e30,
// and even 2^22 bins of that size sum to about 4e36, below the float maximum of about 3.4e38. At
// the other end 250 dB gives a reciprocal of 1e-25, still a normal float.
const float kMinLevelDb = -300.0f;
const float kMaxLevelDb = 250.0f;

// Number of bins from 0 Hz up to and including fs/2, for example 32769 for N = 65536. It sizes the
// design rows in kArrays and bounds the loops over them, so N must not change once the arrays are
// allocated.
int halfPlusOne(const tGen* ps)
{
    return ps->iFftOrderSupPoints / 2 + 1;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tGen, bActive, "bActive").byDefault(0),
    // The three sizes are checked by init itself (rounding, L below N).
    TOVIX_PARAM(tGen, iFilterLength, "iFilterLength").byDefault(500).range(1, kMaxFftOrder - 1).ownerChecks().shape(),
    TOVIX_PARAM(tGen, iFftOrderSupPoints, "iFftOrderSupPoints")
        .byDefault(65536)
        .range(2, kMaxFftOrder)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tGen, iNumSuppoints, "iNumSuppoints").byDefault(8).range(1, kMaxSuppoints).ownerChecks().shape(),
    TOVIX_PARAM(tGen, bShowColoredNoiseSpec, "bShowColoredNoiseSpec").byDefault(0),
};
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tGen, pbActive, "pbActive%d", ps->iNumChannels).byDefault(0),
    TOVIX_PARAM_ARRAY(tGen, pbLoadDataFromFile, "pbLoadDataFromFile%d", ps->iNumChannels).byDefault(0),
};
// The tab's ranges; the design copes with any value (see the header).
const tTovixAlgCoreParam kPoints[] = {
    TOVIX_PARAM_MATRIX(tGen, ppfSupPointsFreq, "%dppfSuppointsFreq%d", ps->iNumChannels, ps->iNumSuppoints)
        .written("%p%d ppfSuppointsFreq%d")
        .byDefault(0)
        .range(0, 0.5)
        .rangeInFs()
        .unit("Hz")
        .ownerChecks(),
    TOVIX_PARAM_MATRIX(tGen, ppfSupPointsVdB, "%dppfSuppointsVdB%d", ps->iNumChannels, ps->iNumSuppoints)
        .written("%p%d ppfSuppointsVdB%d")
        .byDefault(0)
        .range(kMinLevelDb, kMaxLevelDb)
        .unit("dB")
        .ownerChecks(),
};
// Init reads the three tables at different stages: the settings carry N, L and P, the channel
// flags need arrays sized by the channel count, and the points need matrices that can be sized
// only after checkSizes has settled P.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Coloured-noise generator settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Coloured-noise generator channels", kChannels);
const tTovixAlgCoreParamTable kPointsTable = TOVIX_PARAM_TABLE("Coloured-noise generator points", kPoints);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kPointsTable};

#define GEN_C TovixAlgCoreAtLeastOne(ps->iNumChannels)
// The extents come from the size fields of the struct, so those must be final before the
// allocation. With a single supporting point P - 1 would be 0, hence the lower bound on the
// gradient row.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tGen, pbActive, GEN_C),
    TOVIX_MODULE_ARRAY(tGen, pbUpdateNecessary, GEN_C),
    TOVIX_MODULE_ARRAY(tGen, pfErrorPower, GEN_C),
    TOVIX_MODULE_ARRAY(tGen, pbLoadDataFromFile, GEN_C),
    TOVIX_MODULE_ARRAY(tGen, ppfSupPointsFreq, GEN_C, TovixAlgCoreAtLeastOne(ps->iNumSuppoints)),
    TOVIX_MODULE_ARRAY(tGen, ppfSupPointsVdB, GEN_C, TovixAlgCoreAtLeastOne(ps->iNumSuppoints)),
    TOVIX_MODULE_ARRAY(tGen, ppfGradient, GEN_C, TovixAlgCoreAtLeastOne(ps->iNumSuppoints - 1)),
    TOVIX_MODULE_ARRAY(tGen, ppfSupPointFreqInterp, GEN_C, halfPlusOne(ps)),
    TOVIX_MODULE_ARRAY(tGen, ppfSuppointVInterp, GEN_C, halfPlusOne(ps)),
    TOVIX_MODULE_ARRAY(tGen, ppfSupPointVDummy, GEN_C, halfPlusOne(ps)),
    TOVIX_MODULE_ARRAY(tGen, ppcSupPointVCmplx, GEN_C, ps->iFftOrderSupPoints),
    TOVIX_MODULE_ARRAY(tGen, ppfAcf, GEN_C, ps->iFftOrderSupPoints),
    TOVIX_MODULE_ARRAY(tGen, ppfLpc, GEN_C, ps->iFilterLength),
    TOVIX_MODULE_ARRAY(tGen, ppfLpcTemp, GEN_C, ps->iFilterLength),
    TOVIX_MODULE_ARRAY(tGen, ppfMagnitude, GEN_C, ps->iFftOrderSupPoints / 2),
    TOVIX_MODULE_ARRAY(tGen, ppfWhiteNoise, GEN_C, TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tGen, ppfColoredNoise, GEN_C, TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tGen, ppcColoredNoiseSpec, GEN_C, ps->iFftLengthSpectrum / 2 + 1),
    TOVIX_MODULE_ARRAY(tGen, pfSortFreq, TovixAlgCoreAtLeastOne(ps->iNumSuppoints)),
    TOVIX_MODULE_ARRAY(tGen, pfSortVdB, TovixAlgCoreAtLeastOne(ps->iNumSuppoints)),
    TOVIX_MODULE_ARRAY(tGen, pfSpectrumFrame, ps->iFftLengthSpectrum),
};
#undef GEN_C
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tGen, "ColoredNoisegenerator", "ColoredNoisegenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Doubles from 1 until n is reached: 480 gives 512, 65536 stays, and 1 or less gives 1. The second
// condition ends the loop at 2^22, so p cannot overflow and a larger n returns 2^22.
int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < kMaxFftOrder)
        p *= 2;
    return p;
}

// The sizes as the design needs them: N a power of two in [4, 2^22], L in
// [1, N - 1], P >= 1.
void checkSizes(tGen* ps)
{
    const int iGiven = ps->iFftOrderSupPoints;
    // N is settled first because the filter length is checked against the rounded value. A given
    // 5000 becomes 8192, and anything below 4 becomes 4.
    ps->iFftOrderSupPoints = nextPowerOfTwo(iGiven < 4 ? 4 : iGiven);
    if (iGiven > kMaxFftOrder)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: FFT order %d of the colored noise design too large, using %d.",
                             ps->pcModuleNameLongExt, iGiven, ps->iFftOrderSupPoints);
    if (ps->iFilterLength >= ps->iFftOrderSupPoints || ps->iFilterLength < 1)
    {
        // A length that is too long becomes the largest one allowed: L = 500 with N = 256 gives
        // 255. The field is assigned after the message so that the warning still shows the given
        // length.
        const int iLength = ps->iFilterLength < 1 ? 1 : ps->iFftOrderSupPoints - 1;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: Colored noise filter length %d does not fit the FFT order %d, using %d.",
                             ps->pcModuleNameLongExt, ps->iFilterLength, ps->iFftOrderSupPoints, iLength);
        ps->iFilterLength = iLength;
    }
    if (ps->iNumSuppoints < 1 || ps->iNumSuppoints > kMaxSuppoints)
    {
        const int iPoints = ps->iNumSuppoints < 1 ? 1 : kMaxSuppoints;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: Number of supporting points %d, using %d.",
                             ps->pcModuleNameLongExt, ps->iNumSuppoints, iPoints);
        ps->iNumSuppoints = iPoints;
    }
}

// Points of channels that take them from the supporting-point file.
void loadPointsFromFile(tGen* ps, const char* pcPrefix)
{
    // Opened by the first channel that asks for it and then reused, so the file is read once and
    // its count warnings appear at most once per call.
    tTovixAlgCoreConfig* psFile = nullptr;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        if (ps->pbLoadDataFromFile[i] != 1)
            continue;
        if (psFile == nullptr)
        {
            psFile = TovixAlgCoreConfigLoad(kPointsFile);
            if (psFile == nullptr)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: Cannot read \"%s\".", ps->pcModuleNameLongExt,
                                     kPointsFile);
                // Without the file the flagged channels keep the points already read from the
                // configuration.
                return;
            }
            T_INT iPoints = 0, iChannels = 0;
            TovixAlgCoreConfigGetInt("", "iNumSuppoints", &iPoints, psFile);
            TovixAlgCoreConfigGetInt("", "iNumChannels", &iChannels, psFile);
            // A differing count is reported but does not stop the loading; the loops below keep to
            // the module's own channel and point counts.
            if (iPoints != ps->iNumSuppoints)
                TovixAlgCoreMessage("Number of loaded supporting points is different from length of initialized "
                                    "variables!",
                                    TOVIX_MESSAGE_WARNING);
            if (iChannels != ps->iNumChannels)
                TovixAlgCoreMessage("Number of loaded channels is different from ToVIX initialized number of "
                                    "channels!",
                                    TOVIX_MESSAGE_WARNING);
        }
        for (int j = 0; j < ps->iNumSuppoints; ++j)
        {
            char pcKey[64];
            // Clears what the configuration supplied, so a key that the lookup leaves untouched
            // counts as 0 Hz or 0 dB instead of mixing configured and loaded points.
            ps->ppfSupPointsFreq[i][j] = 0.0f;
            ps->ppfSupPointsVdB[i][j] = 0.0f;
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "Channel%dppfSuppointsFreq%d", i, j);
            TovixAlgCoreConfigGetFloat("", pcKey, &ps->ppfSupPointsFreq[i][j], psFile);
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dppfSuppointsVdB%d", i, j);
            TovixAlgCoreConfigGetFloat(pcPrefix, pcKey, &ps->ppfSupPointsVdB[i][j], psFile);
        }
    }
    TovixAlgCoreConfigFree(psFile);
}

// Hands channel i's filter to the convolution: its own path gets it, the
// paths to the other outputs stay silent.
int setResponses(tGen* ps, int i, bool bAllPaths)
{
    int iResult = 0;
    // A single zero coefficient serves as the silent response. With three channels and i = 1, the
    // paths 1 to 0 and 1 to 2 get it while 1 to 1 gets the filter. The cross paths are written
    // only when bAllPaths is set, as Init does; a redesign leaves them as they are. The loop ends
    // at the first error.
    const T_FLOAT fZero = 0.0f;
    for (int j = 0; j < ps->iNumChannels && iResult == 0; ++j)
    {
        if (j == i)
            iResult = TovixAlgCoreCommonConvMatrixSetImpulseResponse(ps->psConvolution, ps->ppfLpc[i],
                                                                     ps->iFilterLength, i, i);
        else if (bAllPaths)
            iResult = TovixAlgCoreCommonConvMatrixSetImpulseResponse(ps->psConvolution, &fZero, 1, i, j);
    }
    return iResult;
}

// Fallback filter that passes the white noise unchanged. The error power of 1 agrees with it,
// since the usual scale 1 / sqrt(1) is the leading coefficient 1.
void unitImpulse(tGen* ps, int i)
{
    TovixPalSet1DFloatToZero(ps->ppfLpc[i], ps->iFilterLength);
    ps->ppfLpc[i][0] = 1.0f;
    ps->pfErrorPower[i] = 1.0f;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenColoredNoisegenGetType()
{
    return &kType;
}

// Turns the points of channel i into a target power for each grid bin. The sorted copy goes into
// the shared scratch, so the user's own points keep their order and values. Needs the grid that
// Init fills.
void TovixAlgCoreCommonSiggenColoredNoisegenInterpolateSupPoints(tTovixAlgCoreCommonSiggenColoredNoisegen* ps,
                                                                 T_INT i)
{
    // Usable points, sorted by frequency (insertion sort: P is small); of
    // equal frequencies the later point stays.
    float* f = ps->pfSortFreq;
    float* v = ps->pfSortVdB;
    int n = 0;
    for (int j = 0; j < ps->iNumSuppoints; ++j)
    {
        const float fFreq = ps->ppfSupPointsFreq[i][j];
        float fLevel = ps->ppfSupPointsVdB[i][j];
        // Must come before the sort: comparisons with NaN are false, so such a point would end up
        // in an arbitrary place and spoil the slopes.
        if (!std::isfinite(fFreq) || !std::isfinite(fLevel))
            continue;
        fLevel = fLevel < kMinLevelDb ? kMinLevelDb : (fLevel > kMaxLevelDb ? kMaxLevelDb : fLevel);
        // Searches from the end for the insertion place. With 100 and 1000 Hz stored, a new 500 Hz
        // moves k from 2 to 1, and 1000 Hz then shifts up to index 2.
        int k = n;
        while (k > 0 && f[k - 1] > fFreq)
            --k;
        // Merging equal frequencies keeps f strictly increasing, which the slope calculation needs
        // to avoid dividing by zero.
        if (k > 0 && f[k - 1] == fFreq)
        {
            v[k - 1] = fLevel;
            continue;
        }
        for (int m = n; m > k; --m)
        {
            f[m] = f[m - 1];
            v[m] = v[m - 1];
        }
        f[k] = fFreq;
        v[k] = fLevel;
        ++n;
    }
    if (n == 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: Channel %d has no usable supporting point; its colored noise stays white.",
                             ps->pcModuleNameLongExt, i);
        // One point at 0 dB makes the loop below hold that level over the whole grid, so the
        // target power is 1 in every bin.
        f[0] = 0.0f;
        v[0] = 0.0f;
        n = 1;
    }
    float* pfGradient = ps->ppfGradient[i];
    // Slope of each segment in dB per Hz: from 0 dB at 100 Hz to 20 dB at 1100 Hz it is 0.02. A
    // single point has no segment and the loop does not run.
    for (int m = 0; m + 1 < n; ++m)
        pfGradient[m] = (v[m + 1] - v[m]) / (f[m + 1] - f[m]);
    const float* pfGrid = ps->ppfSupPointFreqInterp[i];
    float* pfTarget = ps->ppfSuppointVInterp[i];
    // The segment index is never set back, because the grid frequencies rise with k. One pass over
    // the bins therefore also walks the points once.
    int m = 0;
    for (int k = 0; k < halfPlusOne(ps); ++k)
    {
        const float g = pfGrid[k];
        float x;
        // Outside the points the end levels are held. With n = 1 one of these two branches catches
        // each grid frequency, so the gradient row is not read.
        if (g <= f[0])
            x = v[0];
        else if (g >= f[n - 1])
            x = v[n - 1];
        else
        {
            // Moves on to the segment that contains g; the bound m + 2 < n keeps m + 1 on a stored
            // point. In the example above, 600 Hz gives 0 + 500 * 0.02 = 10 dB.
            while (m + 2 < n && g > f[m + 1])
                ++m;
            x = v[m] + (g - f[m]) * pfGradient[m];
        }
        // The divisor is 10 because the target is a power, not an amplitude: 20 dB becomes 100.
        // The bounded levels keep the result above zero, so the next step can take its reciprocal.
        pfTarget[k] = std::pow(10.0f, x / 10.0f);
    }
}

// Works on the reciprocal because a prediction-error filter flattens the spectrum it is designed
// for. If the sequence has the spectrum 1/T, the filter's power response times 1/T is roughly
// constant, so the response itself follows T.
void TovixAlgCoreCommonSiggenColoredNoisegenBuildInverseSpectrum(tTovixAlgCoreCommonSiggenColoredNoisegen* ps,
                                                                 T_INT i)
{
    const int N = ps->iFftOrderSupPoints;
    tTovixAlgCoreComplex* pc = ps->ppcSupPointVCmplx[i];
    // The loops below write real parts only, so this clearing supplies the zero imaginary parts. A
    // real, symmetric spectrum is what gives a real, even autocorrelation sequence.
    TovixPalSet1DComplexToZero(pc, N);
    for (int k = 0; k < halfPlusOne(ps); ++k)
    {
        ps->ppfSupPointVDummy[i][k] = 1.0f / ps->ppfSuppointVInterp[i][k];
        pc[k].re = ps->ppfSupPointVDummy[i][k];
    }
    // Fills the upper half by mirroring: for N = 8 the bins 5, 6 and 7 take the values of 3, 2 and
    // 1. Bins 0 and N/2 have no partner.
    for (int k = N / 2 + 1; k < N; ++k)
        pc[k].re = pc[N - k].re;
    TovixAlgCorePalFftInverseReal(ps->psFftSupPoints, pc, ps->ppfAcf[i]);
}

// Solves for the linear predictor of the autocorrelation row and turns it into the
// prediction-error filter in ppfLpc. It writes the struct only; the convolution goes on with its
// earlier filter until setResponses is called.
void TovixAlgCoreCommonSiggenColoredNoisegenComputeFilter(tTovixAlgCoreCommonSiggenColoredNoisegen* ps, T_INT i)
{
    const int L = ps->iFilterLength;
    float* pfA = ps->ppfLpcTemp[i];
    TovixPalSet1DFloatToZero(pfA, L);
    T_FLOAT fError = 0.0f;
    // The filter row is the recursion's scratch (it is rewritten below; the
    // convolution keeps its own copy of the filter in use).
    TovixPalLevinsonDurbin1DFloat(ps->ppfAcf[i], ps->iFftOrderSupPoints, pfA, ps->ppfLpc[i], L, &fError);
    // The negated comparison also catches NaN, and isfinite catches infinity. Either would
    // otherwise reach the square root and the division and spoil every coefficient.
    if (!(fError > 0.0f) || !std::isfinite(fError))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: Colored noise design of channel %d failed; white noise.",
                             ps->pcModuleNameLongExt, i);
        unitImpulse(ps, i);
        return;
    }
    ps->pfErrorPower[i] = fError;
    // The scale carries the absolute level, which the predictor alone would lose. A flat target of
    // 20 dB has power 100 and reciprocal 0.01; the error power is then 0.01, the scale 10, and the
    // filter's power gain 100 again.
    const float fScale = 1.0f / std::sqrt(fError);
    float* pfLpc = ps->ppfLpc[i];
    pfLpc[0] = fScale;
    // The error is the present sample minus its prediction, hence the minus sign. pfA[k - 1]
    // weights the sample k steps back, hence the shift by one. With L = 1 the loop does not run
    // and the filter is a pure gain.
    for (int k = 1; k < L; ++k)
        pfLpc[k] = -pfA[k - 1] * fScale;
}

// The order of the three steps is fixed, since each one uses the row the previous one wrote. A
// null generator or a channel out of range returns -1 before anything is touched.
int TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter(tTovixAlgCoreCommonSiggenColoredNoisegen* ps, T_INT i)
{
    if (ps == nullptr || i < 0 || i >= ps->iNumChannels)
        return -1;
    TovixAlgCoreCommonSiggenColoredNoisegenInterpolateSupPoints(ps, i);
    TovixAlgCoreCommonSiggenColoredNoisegenBuildInverseSpectrum(ps, i);
    TovixAlgCoreCommonSiggenColoredNoisegenComputeFilter(ps, i);
    const int iResult = setResponses(ps, i, false);
    // Cleared whatever setResponses returned, so a failed hand-over is not repeated by
    // ServeUpdates until the flag is set again.
    TovixAlgCoreFieldStore(&ps->pbUpdateNecessary[i], 0);
    return iResult;
}

// An error does not stop the loop: if channels 0 and 2 are flagged and 0 fails, 2 is still
// designed and the error of 0 is returned.
int TovixAlgCoreCommonSiggenColoredNoisegenServeUpdates(tTovixAlgCoreCommonSiggenColoredNoisegen* ps)
{
    int iResult = 0;
    for (int i = 0; i < ps->iNumChannels; ++i)
        if (TovixAlgCoreFieldLoad(&ps->pbUpdateNecessary[i]))
        {
            const int r = TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter(ps, i);
            if (iResult == 0)
                iResult = r;
        }
    return iResult;
}

// Builds in stages, because the sizes of the later arrays come from settings read along the way.
// After the module exists, each failure goes through Free, which skips the FFTs and the
// convolution while their pointers are null.
tTovixAlgCoreCommonSiggenColoredNoisegen* TovixAlgCoreCommonSiggenColoredNoisegenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey, const char* pcCaller, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of colored noise module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumChannels < 1)
        return nullptr;
    tGen* ps = TovixAlgCoreModuleCreate<tGen>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                              pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreStringCopy(pcCaller != nullptr ? pcCaller : "", ps->pcModuleNameLongExt,
                           static_cast<int>(sizeof(ps->pcModuleNameLongExt)));
    ps->iNumChannels = iNumChannels;
    ps->iFftLengthSpectrum = nextPowerOfTwo(iFrameshift);
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // These four depend on the channel count alone and are needed early: two of them receive the
    // channel parameters, which are read before the remaining arrays exist.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "pbActive") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "pbUpdateNecessary") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "pfErrorPower") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "pbLoadDataFromFile") != 0)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
        return nullptr;
    }
    // Defaults go in before the reading; the other way round they would overwrite the configured
    // values.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps);
    for (int i = 0; i < iNumChannels; ++i)
        ps->pfErrorPower[i] = 1.0f;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    // Must precede the FFT plans and the remaining allocations, which take N, L and P from the
    // struct.
    checkSizes(ps);

    ps->psFftSupPoints = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iFftOrderSupPoints, TOVIX_PAL_FFT_REAL);
    ps->psFftSpectrum = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iFftLengthSpectrum, TOVIX_PAL_FFT_REAL);
    if (ps->psFftSupPoints == nullptr || ps->psFftSpectrum == nullptr)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
        return nullptr;
    }
    ps->psConvolution = TovixAlgCoreCommonConvMatrixInit(ps->psMemManagement, ps->psProfiler, psConfig, "Conv",
                                                         "Convolution", pcKey, iFrameshift, fSampleRate,
                                                         iNumChannels, iNumChannels);
    if (ps->psConvolution == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Initialization of convolution for colored noise generartion in %s failed!",
                             ps->pcModuleNameLongExt);
        TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
        return nullptr;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kPointsTable, ps);
    TovixAlgCoreParamTableRead(&kPointsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    // Comes after the table has been read, so for flagged channels the file's points replace the
    // configured ones.
    loadPointsFromFile(ps, pcKey);
    const int N = ps->iFftOrderSupPoints;
    for (int i = 0; i < iNumChannels; ++i)
    {
        // The grid depends only on N and the sample rate, so it is filled once and later redesigns
        // reuse it. At 48000 Hz and N = 65536 the spacing is about 0.73 Hz and the last bin lies
        // at 24000 Hz.
        for (int k = 0; k < halfPlusOne(ps); ++k)
            ps->ppfSupPointFreqInterp[i][k] = static_cast<float>(k) / static_cast<float>(N) * fSampleRate;
        // The steps are called one by one instead of through UpdateFilter, because the first
        // hand-over must also silence the paths to the other outputs.
        TovixAlgCoreCommonSiggenColoredNoisegenInterpolateSupPoints(ps, i);
        TovixAlgCoreCommonSiggenColoredNoisegenBuildInverseSpectrum(ps, i);
        TovixAlgCoreCommonSiggenColoredNoisegenComputeFilter(ps, i);
        if (setResponses(ps, i, true) != 0)
        {
            TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
            return nullptr;
        }
    }
    return ps;
}

void TovixAlgCoreCommonSiggenColoredNoisegenProcess(tTovixAlgCoreCommonSiggenColoredNoisegen* ps, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // An inactive channel is fed zeros but still convolved, so after switching off, the last
        // noise samples run out through the filter instead of being cut.
        if (TovixAlgCoreFieldLoad(&ps->pbActive[i]))
            TovixPalSet1DFloatToRandomUniform(F, ps->ppfWhiteNoise[i], 1.0f);
        else
            TovixPalSet1DFloatToZero(ps->ppfWhiteNoise[i], F);
    }
    TovixAlgCoreCommonConvMatrixProcess(ps->psConvolution, ps->ppfWhiteNoise, ps->ppfColoredNoise);
    if (TovixAlgCoreFieldLoad(&ps->bShowColoredNoiseSpec) == 1)
        for (int i = 0; i < ps->iNumChannels; ++i)
        {
            TovixPalCopy1DFloat(ps->ppfColoredNoise[i], ps->pfSpectrumFrame, F);
            // The padding fills the frame up to the transform length, for example 32 zeros after
            // 480 samples. The buffer is shared by the channels, so each transform has to run
            // before the next copy.
            TovixPalSet1DFloatToZero(ps->pfSpectrumFrame + F, ps->iFftLengthSpectrum - F);
            TovixAlgCorePalFftForwardReal(ps->psFftSpectrum, ps->pfSpectrumFrame, ps->ppcColoredNoiseSpec[i]);
        }
    // The convolution writes to the module's own rows first, so the latest frame stays there after
    // the caller changes ppfOut.
    for (int i = 0; i < ps->iNumChannels; ++i)
        TovixPalCopy1DFloat(ps->ppfColoredNoise[i], ppfOut[i], F);
}

// Clears the signal buffers and resets the convolution. The points, the designed filters in ppfLpc
// and the channel switches are not touched, so no new design is needed here.
int TovixAlgCoreCommonSiggenColoredNoisegenReset(tTovixAlgCoreCommonSiggenColoredNoisegen* ps)
{
    const int F = ps->iFrameshift;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        TovixPalSet1DFloatToZero(ps->ppfWhiteNoise[i], F);
        TovixPalSet1DFloatToZero(ps->ppfColoredNoise[i], F);
        TovixPalSet1DComplexToZero(ps->ppcColoredNoiseSpec[i], ps->iFftLengthSpectrum / 2 + 1);
    }
    TovixAlgCoreCommonConvMatrixReset(ps->psConvolution);
    return 0;
}

// Releases the FFTs and the convolution before the module, since they were created with the
// module's memory management. Null is accepted and returns 0. After an error the later releases
// are skipped and the module itself is left in place.
int TovixAlgCoreCommonSiggenColoredNoisegenFree(tTovixAlgCoreCommonSiggenColoredNoisegen* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psFftSupPoints != nullptr)
        iResult = TovixAlgCorePalFftFree(ps->psFftSupPoints);
    ps->psFftSupPoints = nullptr;
    if (iResult == 0 && ps->psFftSpectrum != nullptr)
        iResult = TovixAlgCorePalFftFree(ps->psFftSpectrum);
    ps->psFftSpectrum = nullptr;
    if (iResult == 0 && ps->psConvolution != nullptr)
        iResult = TovixAlgCoreCommonConvMatrixFree(ps->psConvolution);
    ps->psConvolution = nullptr;
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
