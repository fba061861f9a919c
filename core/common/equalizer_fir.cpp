/*
 * Designs an FIR filter that brings a measured impulse response into a band of lower and upper
 * bounds per frequency bin, and filters audio through a diagonal convolver. Loading the response
 * and loading the target merely store data; the design turns both into taps in pfLpc, and the
 * audio path changes when those taps are applied to the convolver. A new response or target
 * therefore needs a design and an apply, in that order. The transform, the spectrum row and
 * several work rows are shared by loading and design, so their contents do not last from one call
 * to the next.
 */
#include "core/common/equalizer_fir.h"

#include <cmath>
#include <cstring>

#include "core/pal/levinson.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_window.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"

namespace
{

typedef tTovixAlgCoreCommonEqualizerFir tEq;

// The correction curve is held within +-120 dB (power), so that a target
// bound of 0 or a spectral zero cannot make the design infinite.
const float kMinCorrection = 1e-12f;
const float kMaxCorrection = 1e12f;

// FftOrder and MaxFilterLength size the rows in kArrays, so Init reads this table before it
// allocates them. TargetFilterLength sizes nothing here; the design takes its length as an
// argument.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEq, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tEq, bConvEnabled, "ConvEnabled").byDefault(1).written("Conv Enabled"),
    TOVIX_PARAM(tEq, bFftEnabled, "FftEnabled").byDefault(1).written("Fft Enabled"),
    TOVIX_PARAM(tEq, iFftOrder, "FftOrder")
        .byDefault(32768)
        .range(16, 1 << 22)
        .shape()
        .unit("samples")
        .written("Fft Order"),
    TOVIX_PARAM(tEq, iMaxFilterLength, "MaxFilterLength")
        .byDefault(256)
        .range(1, 1 << 20)
        .shape()
        .unit("samples")
        .written("Max Filter Length"),
    TOVIX_PARAM(tEq, iTargetFilterLength, "TargetFilterLength")
        .byDefault(64)
        .min(1)
        .unit("samples")
        .written("Target Filter Length"),
    TOVIX_PARAM(tEq, bUseImpulseResponse, "UseImpulseResponse").byDefault(1).written("Use Impulse Response"),
    TOVIX_PARAM(tEq, bSmoothFrequencyResponse, "SmoothFrequencyResponse").byDefault(1).written("Smooth Frequency Response"),
    TOVIX_PARAM(tEq, bNormalizeImpulseResponse, "NormalizeImpulseResponse").byDefault(1).written("Normalize Impulse Response"),
    TOVIX_PARAM(tEq, bEqualizePower, "EqualizePower").byDefault(1).written("Equalize Power"),
    TOVIX_PARAM(tEq, bUseTargetSpectrum, "UseTargetSpectrum").byDefault(1).written("Use Target Spectrum"),
};
// Smoothing along frequency: a rate in dB per second where one kHz counts
// as one second, read with a "frame rate" of TovixAlgCoreCommonEqualizerFirSmoothingRate.
const tTovixAlgCoreParam kSmoothing[] = {
    TOVIX_PARAM(tEq, fSmoothLower, "SmoothLower").smoothing().byDefault(100.0).min(0.0).written("Smooth Lower"),
    TOVIX_PARAM(tEq, fSmoothUpper, "SmoothUpper").smoothing().byDefault(20.0).min(0.0).written("Smooth Upper"),
};
// The two tables are kept apart because the smoothing constants are converted with a rate that
// depends on the final FftOrder. This one has to be read first.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("FIR equalizer settings", kSettings);
const tTovixAlgCoreParamTable kSmoothingTable = TOVIX_PARAM_TABLE("FIR equalizer smoothing", kSmoothing);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSmoothingTable};

#define EQ_BINS (ps->iFftOrder / 2 + 1)
// Rows of F values hold time signals, rows of F/2 + 1 hold spectra and the rest hold filter
// coefficients. pfIrWindowed is the general work row: besides windowed signals it takes file data
// and, in the linear-phase design, a spectrum.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tEq, pfIrToInvert, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pfIrWindowed, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pcSpectrum, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfIrPower, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfIrPowerSmoothed, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfIrMagnitudeNormalized, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfCorrection, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfEqualized, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfEqualizedSmoothed, EQ_BINS),
    TOVIX_MODULE_ARRAY(tEq, pfAcf, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pfTargetMin, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pfTargetMax, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pfFilterTargetMin, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pfFilterTargetMax, ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tEq, pfLpc, ps->iMaxFilterLength),
    TOVIX_MODULE_ARRAY(tEq, pfLpcTemp, ps->iMaxFilterLength),
    TOVIX_MODULE_ARRAY(tEq, pfPredictor, ps->iMaxFilterLength),
};
#undef EQ_BINS
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEq, "Equalizer", "Time-domain equalizer", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Bins 0 to F/2 of a real transform, both ends included: F = 32768 gives 16385. Init keeps F even,
// so the last bin lies exactly at half the sample rate.
int numBins(const tEq* ps)
{
    return ps->iFftOrder / 2 + 1;
}

// Fills the bins of pfDst in either case, so callers can use the smoothed row without asking
// whether smoothing is on.
void smoothOrCopy(const tEq* ps, const T_FLOAT* pfSrc, T_FLOAT* pfDst)
{
    if (ps->bSmoothFrequencyResponse)
        TovixPalSmoothForwardBackwardRamped1DFloat(pfSrc, pfDst, numBins(ps), ps->fSmoothLower, ps->fSmoothUpper);
    else
        TovixPalCopy1DFloat(pfSrc, pfDst, numBins(ps));
}

// Linear bound of a target point: text beginning with "-i" is minus
// infinity dB (0); otherwise a number in dB.  False (reported) for text that
// is neither, or a value that overflows.
bool parseBound(const char* pcFile, const char* pcKey, const char* pcText, T_FLOAT* pfValue)
{
    // The first two characters decide, so "-inf" and "-Infinity" both match. This has to come
    // before the number parser, since an infinite result is refused below.
    if (pcText[0] == '-' && (pcText[1] == 'i' || pcText[1] == 'I'))
    {
        *pfValue = 0.0f;
        return true;
    }
    double d = 0.0;
    if (TovixAlgCoreParseFloat(pcText, &d) == 0 && std::isfinite(d))
    {
        // 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
        const double dLinear = std::pow(10.0, d / 20.0);
        // The limit lies just below the largest float, so the cast cannot overflow. 780 dB, for
        // example, gives 1e39, which is finite as a double but too large for a float.
        if (std::isfinite(dLinear) && dLinear <= 3.0e38)
        {
            *pfValue = static_cast<T_FLOAT>(dLinear);
            return true;
        }
    }
    // *pfValue is left as it was, so the bound the caller put there beforehand stays in force.
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Equalizer: %s in %s: \"%s\" is not a level in dB; keeping the previous one.",
                         pcKey, pcFile, pcText);
    return false;
}

// Linear interpolation of both bounds between two points, bins k0 <= k < k1.
void fillSegment(tEq* ps, double dFreqP, T_FLOAT fMinP, T_FLOAT fMaxP, double dFreqQ, T_FLOAT fMinQ, T_FLOAT fMaxQ)
{
    const int B = numBins(ps);
    // Bins per Hz. With F = 32768 at 48000 Hz, 1000 Hz falls at 682.67 and is rounded down to bin
    // 682.
    const double dScale = static_cast<double>(ps->iFftOrder) / ps->fSampleRate;
    // The upper limit is B, not B - 1, because the result also serves as an exclusive end: a
    // segment that runs to the top must still cover the last bin.
    auto bin = [B, dScale](double f) {
        const double k = std::floor(f * dScale);
        return k < 0.0 ? 0 : (k > B ? B : static_cast<int>(k));
    };
    const int k0 = bin(dFreqP);
    const int k1 = bin(dFreqQ);
    // The end bin belongs to the next segment, which starts there with t = 0. Two points in the
    // same bin give k0 = k1, so the loop is skipped and the division by k1 - k0 is never by zero.
    // From bin 10 to bin 14, t takes the values 0, 0.25, 0.5 and 0.75.
    for (int k = k0; k < k1; ++k)
    {
        const T_FLOAT t = static_cast<T_FLOAT>(k - k0) / static_cast<T_FLOAT>(k1 - k0);
        ps->pfTargetMin[k] = (1.0f - t) * fMinP + t * fMinQ;
        ps->pfTargetMax[k] = (1.0f - t) * fMaxP + t * fMaxQ;
    }
}

// Builds A = [1, -c_0, ..., -c_{d-1}] into pfA (d + 1 values).
void predictionFilter(const T_FLOAT* pfPredictor, int d, T_FLOAT* pfA)
{
    // The predictor estimates a sample from those before it; subtracting the estimate from the
    // sample gives the error filter A. A single coefficient 0.9 becomes [1, -0.9].
    pfA[0] = 1.0f;
    for (int k = 0; k < d; ++k)
        pfA[k + 1] = -pfPredictor[k];
}

// Real inverse transform of a real, even spectrum (B bins) into pfOut (F).
void inverseOfRealSpectrum(tEq* ps, const T_FLOAT* pfSpectrum, T_FLOAT* pfOut)
{
    const int B = numBins(ps);
    // Overwrites pcSpectrum. With zero imaginary parts the result is even in circular time, value
    // t equal to value F - t. Applied to a power spectrum it gives the autocorrelation that the
    // Levinson recursion needs.
    for (int k = 0; k < B; ++k)
        ps->pcSpectrum[k] = tTovixAlgCoreComplex{pfSpectrum[k], 0.0f};
    TovixAlgCorePalFftInverseReal(ps->psFft, ps->pcSpectrum, pfOut);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonEqualizerFirGetType()
{
    return &kType;
}

// Bins per kHz, which makes one kHz count as one second for the dB rates. F = 32768 at 48000 Hz
// gives 16385 bins over 24 kHz, about 682.7.
T_FLOAT TovixAlgCoreCommonEqualizerFirSmoothingRate(const tTovixAlgCoreCommonEqualizerFir* psEq)
{
    const double dBins = psEq->iFftOrder / 2 + 1;
    return static_cast<T_FLOAT>(1000.0 * dBins / (0.5 * psEq->fSampleRate));
}

tTovixAlgCoreCommonEqualizerFir* TovixAlgCoreCommonEqualizerFirInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcNodeName,
                                                                    const char* pcDescription, const char* pcPrefix,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumChannels)
{
    // The comparison is negated so that a NaN sample rate is refused too. Zero channels are
    // accepted.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Equalizer: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tEq* ps = TovixAlgCoreModuleCreate<tEq>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                            pcNodeName, pcDescription);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    // The caller's prefix followed by the module's own key. Both tables are read with it, and the
    // convolver gets it as its prefix, so its keys nest under this module's.
    TovixAlgCoreFormatString(pcKeyPrefix, sizeof(pcKeyPrefix), "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                             TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    // An even length is needed for the bin count F/2 + 1. The range ends at an even number, so
    // adding one to an odd length cannot leave it: 4194303 becomes 4194304.
    if (ps->iFftOrder % 2 != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Equalizer: FftOrder %d is odd; using %d.",
                             static_cast<int>(ps->iFftOrder), static_cast<int>(ps->iFftOrder + 1));
        ps->iFftOrder += 1;
    }
    // The smoothing constants follow from the transform length now in force.
    const T_FLOAT fRate = TovixAlgCoreCommonEqualizerFirSmoothingRate(ps);
    // A frameshift of 1 makes each bin one step of the smoothing recursion.
    TovixAlgCoreParamTableSetDefaults(&kSmoothingTable, ps, 1, fRate);
    TovixAlgCoreParamTableRead(&kSmoothingTable, ps, pcKeyPrefix, psConfig, 1, fRate);
    ps->iDesignMethod = TOVIX_EQ_FIR_LINEAR_PHASE_LPC;
    // Neutral values until the first design has run.
    ps->fEnergy = 1.0f;
    ps->fPredictionError = 1.0f;
    ps->fFilterGain = 1.0f;

    if (ps->bConvEnabled)
    {
        ps->psConv = TovixAlgCoreCommonConvDiagInit(ps->psMemManagement, ps->psProfiler, psConfig, "", "",
                                                    pcKeyPrefix, iFrameshift, fSampleRate, iNumChannels);
        // A convolver that cannot be created does not fail Init: design and saving still work, and
        // Process then gives silence.
        if (ps->psConv == nullptr)
            ps->bConvEnabled = 0;
        else
            TovixAlgCoreCommonConvDiagSetMaxFilterLength(ps->psConv, ps->iMaxFilterLength);
    }
    if (ps->bFftEnabled)
    {
        ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iFftOrder, TOVIX_PAL_FFT_REAL);
        // An FFT that was asked for is essential, so here the whole module is given up, including
        // a convolver created above.
        if (ps->psFft == nullptr)
        {
            TovixAlgCoreCommonEqualizerFirFree(ps);
            return nullptr;
        }
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonEqualizerFirFree(ps);
        return nullptr;
    }
    // Both bounds at 1 (0 dB) make a band of zero width. Until a target is loaded, the design thus
    // aims at a flat result.
    TovixPalSet1DFloatToValue(ps->pfTargetMin, ps->iFftOrder, 1.0f);
    TovixPalSet1DFloatToValue(ps->pfTargetMax, ps->iFftOrder, 1.0f);
    TovixPalSet1DFloatToValue(ps->pfFilterTargetMin, ps->iFftOrder, 1.0f);
    TovixPalSet1DFloatToValue(ps->pfFilterTargetMax, ps->iFftOrder, 1.0f);
    return ps;
}

void TovixAlgCoreCommonEqualizerFirProcess(tTovixAlgCoreCommonEqualizerFir* psEq, T_FLOAT** ppfInput,
                                           T_FLOAT** ppfOutput)
{
    // The convolver's own active flag is tested as well. When it is off the output is zeroed
    // below, so the caller's buffers never keep old samples and the input is not passed through.
    if (psEq->bConvEnabled && psEq->psConv != nullptr && TovixAlgCoreFieldLoad(&psEq->psConv->bActive))
    {
        TovixAlgCoreCommonConvDiagProcess(psEq->psConv, ppfInput, ppfOutput);
        return;
    }
    for (int c = 0; c < psEq->iNumChannels; ++c)
        TovixPalSet1DFloatToZero(ppfOutput[c], psEq->iFrameshift);
}

// Concerns just the running convolver. The loaded response, the target and the designed taps stay,
// so no new design is needed afterwards.
int TovixAlgCoreCommonEqualizerFirReset(tTovixAlgCoreCommonEqualizerFir* psEq)
{
    if (psEq == nullptr || !psEq->bConvEnabled)
        return 0;
    return TovixAlgCoreCommonConvDiagReset(psEq->psConv);
}

int TovixAlgCoreCommonEqualizerFirFree(tTovixAlgCoreCommonEqualizerFir* psEq)
{
    if (psEq == nullptr)
        return 0;
    // Convolver and FFT were created under this module's memory context, so they are released
    // before the module itself is destroyed.
    const int iConv = TovixAlgCoreCommonConvDiagFree(psEq->psConv);
    psEq->psConv = nullptr;
    // A selector that could not be freed leaves its context behind; the FFT
    // set-up is then left to the context's teardown as well.
    if (iConv == 0)
    {
        TovixAlgCorePalFftFree(psEq->psFft);
        psEq->psFft = nullptr;
    }
    const int iResult = TovixAlgCoreModuleDestroy(&kType, psEq);
    // The convolver's error takes precedence, being the first to occur.
    return iConv != 0 ? iConv : iResult;
}

int TovixAlgCoreCommonEqualizerFirLoadIrToInvert(tTovixAlgCoreCommonEqualizerFir* psEq, const char* pcFileName)
{
    if (psEq == nullptr)
        return -1;
    // Read into the work row first: a failed read leaves the response.
    const int iRead = TovixAlgCoreFloatFileRead(pcFileName, psEq->pfIrWindowed, psEq->iFftOrder);
    // A negative count is the reader's error code and is handed on; otherwise it is the number of
    // values read.
    if (iRead < 0)
        return iRead;
    // Clears the whole row first, so that a short response after a longer one is followed by zeros
    // and not by the old tail.
    TovixPalSet1DFloatToZero(psEq->pfIrToInvert, psEq->iFftOrder);
    TovixPalCopy1DFloat(psEq->pfIrWindowed, psEq->pfIrToInvert, iRead);
    psEq->bImpulseResponseLoaded = 1;
    return 0;
}

int TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(tTovixAlgCoreCommonEqualizerFir* psEq, const char* pcFileName)
{
    if (psEq == nullptr || pcFileName == nullptr)
        return -1;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(pcFileName);
    // Returns before the bounds are reset, so a file that cannot be loaded leaves the previous
    // target in place.
    if (psList == nullptr)
        return -1;
    tEq* ps = psEq;
    TovixPalSet1DFloatToValue(ps->pfTargetMin, ps->iFftOrder, 1.0f);
    TovixPalSet1DFloatToValue(ps->pfTargetMax, ps->iFftOrder, 1.0f);
    // Starting at 0 Hz also makes the order check below refuse a negative first frequency.
    double dFreqP = 0.0;
    T_FLOAT fMinP = 1.0f, fMaxP = 1.0f;
    // Points follow without gaps; the first missing frequency ends the list.
    for (int i = 0; i < ps->iFftOrder; ++i)
    {
        char pcKey[TOVIX_TEXT_SIZE];
        char pcText[TOVIX_CONFIG_TEXT_SIZE];
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "Freq%d", i);
        if (TovixAlgCoreConfigGetString("", pcKey, pcText, psList) != 0)
            break;
        double dFreq = 0.0;
        // Equal frequencies are accepted and produce a step: the segment between them is empty and
        // the next one starts with the newer bounds. After a bad frequency the last good bounds
        // hold up to the top.
        if (TovixAlgCoreParseFloat(pcText, &dFreq) != 0 || !std::isfinite(dFreq) || dFreq < dFreqP)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Equalizer: %s in %s: \"%s\" is not a frequency above the previous point; the target "
                                 "ends there.",
                                 pcKey, pcFileName, pcText);
            break;
        }
        // A missing or unreadable Min or Max takes over the bound of the point before, or 1 for
        // the first point.
        T_FLOAT fMin = fMinP, fMax = fMaxP;
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "Min%d", i);
        if (TovixAlgCoreConfigGetString("", pcKey, pcText, psList) == 0)
            parseBound(pcFileName, pcKey, pcText, &fMin);
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "Max%d", i);
        if (TovixAlgCoreConfigGetString("", pcKey, pcText, psList) == 0)
            parseBound(pcFileName, pcKey, pcText, &fMax);
        // The first point has no predecessor, so its bounds are used as the start values too and
        // hold flat from 0 Hz up to it.
        if (i == 0)
        {
            fMinP = fMin;
            fMaxP = fMax;
        }
        fillSegment(ps, dFreqP, fMinP, fMaxP, dFreq, fMin, fMax);
        dFreqP = dFreq;
        fMinP = fMin;
        fMaxP = fMax;
    }
    // Holds the last bounds to the top. The sample rate maps to bin F, which is clamped to B, so
    // the bin at half the sample rate is filled as well. With no points at all this leaves the
    // band at 1.
    fillSegment(ps, dFreqP, fMinP, fMaxP, ps->fSampleRate, fMinP, fMaxP);
    TovixAlgCoreConfigFree(psList);
    return 0;
}

int TovixAlgCoreCommonEqualizerFirDesign(tTovixAlgCoreCommonEqualizerFir* psEq, T_INT iLength)
{
    if (psEq == nullptr)
        return -1;
    tEq* ps = psEq;
    // Checked before anything is cleared, so an earlier filter survives the refusal.
    if (ps->psFft == nullptr)
    {
        TovixAlgCoreMessage("Equalizer: the filter design needs the FFT (FftEnabled).", TOVIX_MESSAGE_WARNING);
        return -1;
    }
    const int F = ps->iFftOrder;
    const int B = numBins(ps);
    const int iMax = ps->iMaxFilterLength;
    // A length outside 1 to MaxFilterLength is clamped, not refused.
    int L = iLength < 1 ? 1 : (iLength > iMax ? iMax : iLength);
    // The recursion may stop at an order below the one asked for. The taps it does not reach must
    // be zero, not remains of an earlier design.
    TovixPalSet1DFloatToZero(ps->pfLpc, iMax);
    TovixPalSet1DFloatToZero(ps->pfLpcTemp, iMax);
    TovixPalSet1DFloatToZero(ps->pfPredictor, iMax);
    ps->iNumPredictor = 0;

    // 1. The response's power spectrum, smoothed and normalised.
    const bool bResponse = ps->bUseImpulseResponse && ps->bImpulseResponseLoaded;
    double dEnergy = 1.0;
    // Without a response the spectrum is taken as flat 1, so the target alone shapes the filter.
    if (!bResponse)
    {
        TovixPalSet1DFloatToValue(ps->pfIrPower, B, 1.0f);
        TovixPalSet1DFloatToValue(ps->pfIrPowerSmoothed, B, 1.0f);
        TovixPalSet1DFloatToValue(ps->pfIrMagnitudeNormalized, B, 1.0f);
    }
    else
    {
        // The transform gets a copy, because pfIrToInvert is still needed for the energy sum and
        // for later designs.
        TovixPalCopy1DFloat(ps->pfIrToInvert, ps->pfIrWindowed, F);
        TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfIrWindowed, ps->pcSpectrum);
        TovixPal1DComplexAbsSquaredToDest(ps->pcSpectrum, ps->pfIrPower, B);
        smoothOrCopy(ps, ps->pfIrPower, ps->pfIrPowerSmoothed);
        if (ps->bNormalizeImpulseResponse)
        {
            // Dividing by the energy makes the curve independent of the recording level: doubling
            // the response multiplies both power and energy by 4. The sum runs in double because F
            // may reach millions of values.
            double dSum = 0.0;
            for (int i = 0; i < F; ++i)
                dSum += static_cast<double>(ps->pfIrToInvert[i]) * ps->pfIrToInvert[i];
            // A silent response has nothing to normalise.
            dEnergy = dSum > 0.0 ? dSum : 1.0;
        }
        TovixPalMult1DFloatWithScalarToDest(ps->pfIrPowerSmoothed, ps->pfIrMagnitudeNormalized,
                                            static_cast<T_FLOAT>(1.0 / dEnergy), B);
    }
    ps->fEnergy = static_cast<T_FLOAT>(dEnergy);

    // 2. Correction curve.
    for (int k = 0; k < B; ++k)
    {
        const T_FLOAT v = ps->pfIrMagnitudeNormalized[k];
        T_FLOAT p = v;
        // p is the power the filter has to divide out, so its own power response aims at 1/p.
        // Without the target p stays v, a full inversion.
        if (ps->bUseTargetSpectrum)
        {
            const T_FLOAT fLower = ps->pfTargetMin[k];
            const T_FLOAT fUpper = ps->pfTargetMax[k];
            // Inside the band nothing is corrected; outside, the bin is moved to the nearer bound.
            // For a band of 0.5 to 2, v = 0.1 gives p = 0.2, a filter power of 5 and a result of
            // 0.5; v = 8 gives p = 4 and a result of 2. A lower bound of 0 is never divided by,
            // since v is not negative. An upper bound of 0 gives infinity, which is limited below.
            p = v < fLower ? v / fLower : (v > fUpper ? v / fUpper : 1.0f);
        }
        if (!(p >= kMinCorrection))  // also NaN
            p = kMinCorrection;
        else if (p > kMaxCorrection)
            p = kMaxCorrection;
        ps->pfCorrection[k] = p;
    }

    // 3. The filter.
    int n = 0;
    float fError = 1.0f;
    T_FLOAT* pfA = ps->pfLpcTemp;
    switch (ps->iDesignMethod)
    {
    case TOVIX_EQ_FIR_MINIMUM_PHASE_LPC:
    {
        n = L;
        // The error filter for the autocorrelation of p flattens p, so its power response
        // approaches the prediction error divided by p. Taking A directly as the filter gives the
        // correction with minimum phase and thus little delay.
        inverseOfRealSpectrum(ps, ps->pfCorrection, ps->pfAcf);
        const int d = TovixPalLevinsonDurbin1DFloat(ps->pfAcf, F, ps->pfPredictor, ps->pfLpcTemp, n, &fError);
        ps->iNumPredictor = d;
        predictionFilter(ps->pfPredictor, d, ps->pfLpc);
        break;
    }
    case TOVIX_EQ_FIR_DIRECT_INVERSION:
    {
        n = L < F ? L : F;
        // Rounds down to an odd count so that there is a middle tap: 64 becomes 63, and 63 stays.
        n = (n + 1) / 2 * 2 - 1;
        T_FLOAT* pfInverse = ps->pfEqualized;  // rewritten with the result curve below
        // p is a power, so the amplitude is the inverse of its root. The floor on p keeps this at
        // 1e6 or less.
        for (int k = 0; k < B; ++k)
            pfInverse[k] = 1.0f / std::sqrt(ps->pfCorrection[k]);
        // Zero-phase inverse centred in the n taps, then tapered.
        inverseOfRealSpectrum(ps, pfInverse, ps->pfIrWindowed);
        const int iCentre = (n - 1) / 2;
        for (int i = 0; i < n; ++i)
        {
            // Negative times sit at the end of the circular row: t = -1 is read from F - 1. The
            // shift makes the filter causal with a delay of (n - 1)/2 samples.
            int t = i - iCentre;
            if (t < 0)
                t += F;
            ps->pfLpc[i] = ps->pfIrWindowed[t];
        }
        // Tapers the cut ends, which would otherwise cause ripple in the response.
        TovixPalSet1DFloatToHannWindow(ps->pfLpcTemp, n);
        TovixPalMult1DFloatWith1DFloat(ps->pfLpcTemp, ps->pfLpc, n);
        // There is no prediction in this method, so the gain follows from the energy alone.
        fError = 1.0f;
        break;
    }
    case TOVIX_EQ_FIR_LINEAR_PHASE_LPC:
    default:
    {
        // A is used twice, so it needs about half the taps: L = 64 gives a = 32 and n = 63.
        const int a = (L + 1) / 2;
        n = 2 * a - 1;
        // The root is taken because A and its reverse together have the amplitude |A|^2. With
        // |A|^2 near error/sqrt(p), the power of the pair comes near error^2/p.
        for (int k = 0; k < B; ++k)
            ps->pfIrWindowed[k] = std::sqrt(ps->pfCorrection[k]);
        inverseOfRealSpectrum(ps, ps->pfIrWindowed, ps->pfAcf);
        const int d = TovixPalLevinsonDurbin1DFloat(ps->pfAcf, F, ps->pfPredictor, ps->pfLpcTemp, a, &fError);
        ps->iNumPredictor = d;
        // pfA is the row the recursion has just used as work space, so A can be built only after
        // it has returned.
        predictionFilter(ps->pfPredictor, d, pfA);
        // A convolved with A reversed: 2d + 1 taps, symmetric about d, put
        // in the middle of the n taps.  The first half is summed, the second
        // mirrored, so the taps are exactly symmetric.
        const int iShift = (a - 1) - d;
        // For d = 1 and A = [1, -0.9] the sums are -0.9 and 1.81, giving the taps -0.9, 1.81,
        // -0.9. The shift keeps the middle at a - 1 even when d is smaller than a - 1, so the
        // delay depends on the length alone. At i = d both writes hit the middle tap with the same
        // value.
        for (int i = 0; i <= d; ++i)
        {
            double dSum = 0.0;
            for (int k = 0; k <= i; ++k)
                dSum += static_cast<double>(pfA[d - k]) * pfA[i - k];
            ps->pfLpc[iShift + i] = static_cast<T_FLOAT>(dSum);
            ps->pfLpc[iShift + 2 * d - i] = static_cast<T_FLOAT>(dSum);
        }
        // The two passes of A multiply their errors, and the gain below has to undo both.
        fError = fError * fError;
        break;
    }
    }

    // 4. Gain.
    ps->fPredictionError = fError;
    const double dProduct = static_cast<double>(fError) * dEnergy;
    // The filter's power is too large by the prediction error, and the response was divided by its
    // energy before the design; one factor undoes both. An error of 0.25 with energy 1 gives a
    // gain of 2. A zero or non-finite product falls back to 1.
    const double dGain = (dProduct > 0.0 && std::isfinite(dProduct)) ? 1.0 / std::sqrt(dProduct) : 1.0;
    ps->fFilterGain = static_cast<T_FLOAT>(dGain);
    // The gain is stored even when it is not applied, and the bounds in step 5 then allow for the
    // difference.
    if (ps->bEqualizePower)
        TovixPalMult1DFloatWithScalar(ps->pfLpc, ps->fFilterGain, n);
    ps->iFilterLength = n;

    // 5. Curves for the dialog.
    TovixPalSet1DFloatToZero(ps->pfIrWindowed, F);
    // Padding the taps with zeros to F puts the filter on the same bins as the response, so the
    // two powers can be multiplied bin by bin.
    TovixPalCopy1DFloat(ps->pfLpc, ps->pfIrWindowed, n);
    TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfIrWindowed, ps->pcSpectrum);
    TovixPal1DComplexAbsSquaredToDest(ps->pcSpectrum, ps->pfEqualized, B);
    TovixPalMult1DFloatWith1DFloat(ps->pfIrPower, ps->pfEqualized, B);
    smoothOrCopy(ps, ps->pfEqualized, ps->pfEqualizedSmoothed);
    // Without the gain the filter's power is larger by dProduct, so its bounds are raised by the
    // same factor.
    const double dBack = ps->bEqualizePower ? 1.0 : dProduct;
    for (int k = 0; k < B; ++k)
    {
        // The bounds for the filter alone are the target divided by the response's power. The
        // small floor avoids a division by zero in a silent bin.
        const double dPower = ps->pfIrPowerSmoothed[k] > 0.0f ? ps->pfIrPowerSmoothed[k] : 1e-30;
        ps->pfFilterTargetMin[k] = static_cast<T_FLOAT>(ps->pfTargetMin[k] / dPower * dBack);
        ps->pfFilterTargetMax[k] = static_cast<T_FLOAT>(ps->pfTargetMax[k] / dPower * dBack);
    }
    return 0;
}

int TovixAlgCoreCommonEqualizerFirApply(tTovixAlgCoreCommonEqualizerFir* psEq, T_INT iChannel)
{
    // iFilterLength becomes positive at the end of a successful design, so this also catches an
    // apply that comes too early.
    if (psEq == nullptr || psEq->iFilterLength <= 0 || psEq->psConv == nullptr)
    {
        TovixAlgCoreMessage("Equalizer: no designed filter to apply.", TOVIX_MESSAGE_WARNING);
        return -1;
    }
    // The length fits, because the design clamps it to the maximum that Init set in the convolver.
    // The taps carry the gain if EqualizePower was on during the design.
    return TovixAlgCoreCommonConvDiagSetImpulseResponse(psEq->psConv, psEq->pfLpc, psEq->iFilterLength, iChannel);
}

int TovixAlgCoreCommonEqualizerFirSaveFilter(tTovixAlgCoreCommonEqualizerFir* psEq, const char* pcFileName)
{
    // Unlike applying, saving needs no convolver, so a filter can be designed and exported with
    // ConvEnabled off.
    if (psEq == nullptr || psEq->iFilterLength <= 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Equalizer: no designed filter to save to %s.",
                             pcFileName != nullptr ? pcFileName : "");
        return -1;
    }
    return TovixAlgCoreFloatFileWrite(pcFileName, psEq->pfLpc, psEq->iFilterLength);
}
