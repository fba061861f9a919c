/*
 * Filters each channel in place through a low shelf, a row of peak filters and a high shelf, all
 * built from allpass sections. Gains in dB and frequencies in Hz sit in arrays of the module, and
 * every change runs in the same order: check the frequency, derive the coefficients, commit. A
 * commit copies the coefficients into a fresh snapshot and hands it over through a frame swap; the
 * process functions take it up at the top of a frame. Until a commit, edits to the arrays have no
 * effect on the sound. The peak memories travel with the snapshot, while the shelf memories stay
 * in the module and are cleared only on the processing side.
 */
#include "core/common/equalizer_peak.h"

#include <cmath>

#include "core/pal/pal_iir.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

// The coefficient formulas run in single precision with this value of pi.
const T_FLOAT kPi = 3.1415927f;

// Coefficients of one filter as the processing thread uses them.
typedef struct tEqCoef
{
    // V is the linear gain factor. V = 2 gives g = 0.5, V = 0.5 gives g = -0.25, and V = 1 gives g
    // = 0, which leaves the signal as it is.
    T_FLOAT fGain;   // g = (V - 1) / 2
    T_FLOAT fAlpha;  // allpass coefficient
    T_FLOAT fBeta;   // second allpass coefficient (peaks only)
    // Decided once in coefOf at commit time, so the sample loops test a single flag instead of
    // repeating the dead band and finiteness checks.
    T_INT bRun;      // activated, gain factor outside the dead band, all finite
} tEqCoef;

}  // namespace

// Snapshot published to the processing thread.  The peak filters of all
// channels lie in one row: channel c owns [piPeakStart[c], piPeakStart[c+1]).
typedef struct tTovixAlgCoreCommonEqualizerPeakSet
{
    T_INT iNumChannels;
    // At least 1, so that the peak arrays exist even when no channel has a peak filter.
    T_INT iAllocPeaks;      // max(total peaks, 1)
    // Running sum of the counts with the total as its last entry. Counts 1, 0, 3 give 0, 1, 1, 4:
    // channel 1 is empty because its start equals the next one.
    T_INT* piPeakStart;     // [channels + 1]
    tEqCoef* psLow;         // [channels]
    tEqCoef* psHigh;        // [channels]
    tEqCoef* psPeak;        // [iAllocPeaks]
    // The peak filters' input and output memories (x[n-1], x[n-2], y[n-1],
    // y[n-2]) live here, in the processing snapshot, and not in per-channel
    // matrices of the module: a rebuilt snapshot is swapped in whole, so
    // coefficients and memories always belong to the same filter count.
    T_FLOAT* pfPeakMem;     // [iAllocPeaks * 4]: x[n-1], x[n-2], y[n-1], y[n-2]
} tEqSet;

namespace
{

typedef tTovixAlgCoreCommonEqualizerPeak tEq;

// Gains in dB and frequencies in Hz, all 0 until the file sets them.  A
// frequency at or above fs/2 (or at or below 0 Hz for a filter with gain) is
// replaced by the equaliser with its own message.
TovixAlgCoreParamEntry gain(const TovixAlgCoreParamEntry& e)
{
    return e.byDefault(0).unit("dB");
}
TovixAlgCoreParamEntry frequency(const TovixAlgCoreParamEntry& e)
{
    // The upper limit is half the sample rate, so it moves with fs: at 16000 Hz the range ends at
    // 8000 Hz.
    return e.byDefault(0).range(0.0, 0.5).rangeInFs().ownerChecks().unit("Hz");
}
#define TOVIX_EQ_CHANNELS(field, key) TOVIX_PARAM_ARRAY(tEq, field, key, ps->iNumChannels)
// The column count of a row is the filter count of that channel, so the counts have to be final
// before a table built with this macro is used.
#define TOVIX_EQ_PEAKS(field, key) \
    TOVIX_PARAM_MATRIX(tEq, field, key, ps->iNumChannels, ps->piNumPeakFilters[row])

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEq, bActive, "Active%pEqualizer")
        .byDefault(1)
        .alsoWritten("Active %pEqualizer", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
};
// The peak counts are in this table and not in the next one because they size the peak rows: Init
// reads this table, clamps the counts, allocates the rows and only then reads the peaks.
const tTovixAlgCoreParam kChannels[] = {
    gain(TOVIX_EQ_CHANNELS(pfLowShelvGain_dB, "%dLowShelvGain"))
        .alsoWritten("%p%d LowShelv  Gain      ", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
    frequency(TOVIX_EQ_CHANNELS(pfLowShelvBandwidth_Hz, "%dLowShelvBandwidth"))
        .alsoWritten("%p%d LowShelv  Bandwidth ", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
    gain(TOVIX_EQ_CHANNELS(pfHighShelvGain_dB, "%dHighShelvGain"))
        .alsoWritten("%p%d HighShelv Gain      ", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
    frequency(TOVIX_EQ_CHANNELS(pfHighShelvBandwidth_Hz, "%dHighShelvBandwidth"))
        .alsoWritten("%p%d HighShelv Bandwidth ", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
    TOVIX_EQ_CHANNELS(piNumPeakFilters, "%dNumPeakFilters")
        .byDefault(1)
        .range(0, TOVIX_EQUALIZER_PEAK_MAX_FILTERS)
        .ownerChecks()
        .shape()
        .alsoWritten("%p%d NumPeakFilters", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
};
// Usable only once the peak rows exist. The first number in a key is the channel, the second the
// filter within it.
const tTovixAlgCoreParam kPeaks[] = {
    gain(TOVIX_EQ_PEAKS(ppfPeakFiltGain_dB, "%dPeakFilt%dGain"))
        .alsoWritten("%p%d PeakFilt%d Gain      ", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
    frequency(TOVIX_EQ_PEAKS(ppfPeakFiltCenterFreq_Hz, "%dPeakFilt%dCenterFreq"))
        .alsoWritten("%p%d PeakFilt%d CenterFreq", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
    frequency(TOVIX_EQ_PEAKS(ppfPeakFiltBandwidth_Hz, "%dPeakFilt%dBandwidth"))
        .alsoWritten("%p%d PeakFilt%d Bandwidth ", TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED),
};
#undef TOVIX_EQ_CHANNELS
#undef TOVIX_EQ_PEAKS
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Equalizer settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Equalizer channels", kChannels);
const tTovixAlgCoreParamTable kPeaksTable = TOVIX_PARAM_TABLE("Equalizer peaks", kPeaks);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kPeaksTable};

// Peak rows hold max(count, 1) filters of their channel; they are allocated
// once the counts are read and replaced per channel by
// TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters (PeakRows below).
#define TOVIX_EQ_PEAK_ROWS(field) \
    TOVIX_MODULE_ARRAY_ROWS_MANAGED(tEq, field, ps->iNumChannels, TovixAlgCoreAtLeastOne(ps->piNumPeakFilters[row]))
// The sizes are expressions on the module, so iNumChannels must be set before the channel arrays
// are allocated, and piNumPeakFilters before the peak rows.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tEq, piNumPeakFilters, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pbLowShelvActivation, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfLowShelvGain_dB, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfLowShelvBandwidth_Hz, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pbHighShelvActivation, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfHighShelvGain_dB, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfHighShelvBandwidth_Hz, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfLowShelvGain, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfLowShelvAlpha, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfHighShelvGain, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfHighShelvAlpha, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfLowShelvApMemInput, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfLowShelvApMemOutput, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfHighShelvApMemInput, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEq, pfHighShelvApMemOutput, ps->iNumChannels),
    TOVIX_EQ_PEAK_ROWS(ppbPeakFiltActivation),
    TOVIX_EQ_PEAK_ROWS(ppfPeakFiltGain_dB),
    TOVIX_EQ_PEAK_ROWS(ppfPeakFiltCenterFreq_Hz),
    TOVIX_EQ_PEAK_ROWS(ppfPeakFiltBandwidth_Hz),
    TOVIX_EQ_PEAK_ROWS(ppfPeakFiltGain),
    TOVIX_EQ_PEAK_ROWS(ppfPeakFiltAlpha),
    TOVIX_EQ_PEAK_ROWS(ppfPeakFiltBeta),
};
#undef TOVIX_EQ_PEAK_ROWS
// These names are looked up in kArrays as text, so each must match a field listed there. Init
// walks this list after clamping the counts.
const char* const kPeakRowArrays[] = {"ppbPeakFiltActivation", "ppfPeakFiltGain_dB", "ppfPeakFiltCenterFreq_Hz",
                                      "ppfPeakFiltBandwidth_Hz", "ppfPeakFiltGain", "ppfPeakFiltAlpha",
                                      "ppfPeakFiltBeta"};
// No profiler record of its own: the owner's covers it.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEq, "Equalizer", "Time-domain equalizer", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// ------------------------------------------------------------ coefficients

T_FLOAT shelfAlphaLow(T_FLOAT fV, T_FLOAT fCutoff, T_FLOAT fs)
{
    // Reaches 1 at a quarter of the sample rate and grows without bound towards fs/2, which is why
    // checkFrequency keeps the cutoff below that.
    const T_FLOAT t = std::tan(kPi * fCutoff / fs);
    // A cut divides t by V before the same formula is applied, so that a cut by V undoes a boost
    // by 1/V. With t = 1 a boost gives 0, and a cut with V = 0.5 gives 0.5 / 1.5 = 0.333.
    return fV >= 1.0f ? (t - 1.0f) / (t + 1.0f) : (t - fV) / (t + fV);
}

T_FLOAT shelfAlphaHigh(T_FLOAT fV, T_FLOAT fCutoff, T_FLOAT fs)
{
    // The cutoff is mirrored about fs/4, so t shrinks to 0 as the cutoff nears fs/2 and grows very
    // large near 0 Hz.
    const T_FLOAT t = std::tan(kPi * (0.5f * fs - fCutoff) / fs);
    // For a cut t is multiplied by V here, not divided. With t = 1 and V = 0.5 the result is -0.5
    // / 1.5 = -0.333, the negative of the low shelf's value.
    return fV >= 1.0f ? (t - 1.0f) / (t + 1.0f) : (fV * t - 1.0f) / (fV * t + 1.0f);
}

// Derives g and the allpass coefficient from the stored dB and Hz values. Call checkLow first,
// since a bad cutoff goes straight into the tangent, and commit afterwards.
void computeLow(tTovixAlgCoreCommonEqualizerPeak* ps, int c)
{
    const T_FLOAT fV = TovixAlgCoreMathDbToLinear(ps->pfLowShelvGain_dB[c]);
    ps->pfLowShelvGain[c] = (fV - 1.0f) / 2.0f;
    ps->pfLowShelvAlpha[c] = shelfAlphaLow(fV, ps->pfLowShelvBandwidth_Hz[c], ps->fSampleRate);
}

void computeHigh(tTovixAlgCoreCommonEqualizerPeak* ps, int c)
{
    const T_FLOAT fV = TovixAlgCoreMathDbToLinear(ps->pfHighShelvGain_dB[c]);
    ps->pfHighShelvGain[c] = (fV - 1.0f) / 2.0f;
    ps->pfHighShelvAlpha[c] = shelfAlphaHigh(fV, ps->pfHighShelvBandwidth_Hz[c], ps->fSampleRate);
}

// A peak takes its alpha from the low shelf formula with the bandwidth in place of the cutoff, so
// boost and cut are treated the same way as there.
void computePeak(tTovixAlgCoreCommonEqualizerPeak* ps, int c, int j)
{
    const T_FLOAT fs = ps->fSampleRate;
    const T_FLOAT fV = TovixAlgCoreMathDbToLinear(ps->ppfPeakFiltGain_dB[c][j]);
    const T_FLOAT fAlpha = shelfAlphaLow(fV, ps->ppfPeakFiltBandwidth_Hz[c][j], fs);
    ps->ppfPeakFiltGain[c][j] = (fV - 1.0f) / 2.0f;
    ps->ppfPeakFiltAlpha[c][j] = fAlpha;
    // Needs the alpha computed above, so a change of bandwidth or gain moves beta too, even with
    // the centre frequency unchanged. A centre at fs/4 makes the cosine about 0 and so beta about
    // 0.
    ps->ppfPeakFiltBeta[c][j] = -std::cos(2.0f * kPi * ps->ppfPeakFiltCenterFreq_Hz[c][j] / fs) * (1.0f - fAlpha);
}

// Frequency checks (double precision).  At or above fs/2 the allpass turns
// unstable (tan beyond pi/2): replaced by 0.49 fs.  At or below 0 Hz (or not
// a number) the pole lies on the unit circle: replaced by 1 Hz, but only for
// a filter with gain, so that cleared filters (0 dB, 0 Hz) stay silent.
// pcWhat names the filter ("Low shelving filter of channel 0"), pcQuantity
// the value ("bandwidth").
void checkFrequency(const tTovixAlgCoreCommonEqualizerPeak* ps, T_FLOAT* pfValue, bool bHasGain, const char* pcWhat,
                    const char* pcQuantity)
{
    // Example at fs = 16000: 9000 Hz becomes 7840 Hz, and 0 Hz with gain becomes 1 Hz. The 1 Hz
    // floor gives way to 0.49 fs when that is smaller, as at fs = 2, where the result is 0.98 Hz.
    const double fs = ps->fSampleRate;
    const double dOld = *pfValue;
    double dNew = dOld;
    // This test applies with or without gain. A value that is not a number fails it and reaches
    // the next one, whose negated comparison catches it.
    if (dOld >= 0.5 * fs)
        dNew = 0.49 * fs;
    else if (bHasGain && !(dOld > 0.0))
        dNew = 1.0 < 0.49 * fs ? 1.0 : 0.49 * fs;
    else
        return;
    *pfValue = static_cast<T_FLOAT>(dNew);
    // The value has been corrected in place by now, so the parameter array and the coefficients
    // derived from it agree with the figure reported here.
    char pcText[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcText, sizeof(pcText), "%s: invalid %s of %.1f Hz. Reset to %.1f Hz.", pcWhat,
                             pcQuantity, dOld, dNew);
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
}

void checkLow(tTovixAlgCoreCommonEqualizerPeak* ps, int c, bool bHasGain)
{
    char pcWhat[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcWhat, sizeof(pcWhat), "Low shelving filter of channel %d", c);
    checkFrequency(ps, &ps->pfLowShelvBandwidth_Hz[c], bHasGain, pcWhat, "bandwidth");
}

void checkHigh(tTovixAlgCoreCommonEqualizerPeak* ps, int c, bool bHasGain)
{
    char pcWhat[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcWhat, sizeof(pcWhat), "High shelving filter of channel %d", c);
    checkFrequency(ps, &ps->pfHighShelvBandwidth_Hz[c], bHasGain, pcWhat, "bandwidth");
}

// Both frequencies are tested separately, so one call can give two warnings.
void checkPeak(tTovixAlgCoreCommonEqualizerPeak* ps, int c, int j, bool bHasGain)
{
    char pcWhat[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcWhat, sizeof(pcWhat), "Peak filter %d of channel %d", j, c);
    checkFrequency(ps, &ps->ppfPeakFiltCenterFreq_Hz[c][j], bHasGain, pcWhat, "center frequency");
    checkFrequency(ps, &ps->ppfPeakFiltBandwidth_Hz[c][j], bHasGain, pcWhat, "bandwidth");
}

// Activation rule of the setters: gain outside the dead band in dB.
T_BOOL activeByGain(const tTovixAlgCoreCommonEqualizerPeak* ps, T_FLOAT fGain_dB)
{
    // The limits themselves count as inside the band, and a gain that is not a number compares
    // false twice and gives 0. The band is in dB here, whereas coefOf applies the same two limits
    // to g, which is the stricter test for small gains.
    return (fGain_dB > ps->fDeadBandUpper || fGain_dB < ps->fDeadBandLower) ? 1 : 0;
}

// ---------------------------------------------------------- peak arrays

struct PeakRows
{
    // One pointer for each per-peak array of a channel. A further per-peak array also has to be
    // added to kArrays, kPeakRowArrays and the four helpers below, or a change of the filter count
    // would leave it at its old length.
    T_BOOL* pbActivation;
    T_FLOAT* pfGain_dB;
    T_FLOAT* pfCenter;
    T_FLOAT* pfBandwidth;
    T_FLOAT* pfGain;
    T_FLOAT* pfAlpha;
    T_FLOAT* pfBeta;
};

// iCount must be the count the rows were allocated with, because the size is passed to the memory
// manager again. Null members are skipped, so a half-allocated set can be given back too.
void freePeakRows(tTovixAlgCoreMemManagement* psMem, PeakRows* psRows, int iCount)
{
    const int n = TovixAlgCoreAtLeastOne(iCount);
    if (psRows->pbActivation != nullptr)
        TovixAlgCoreMemmanFree1D(&psRows->pbActivation, n, sizeof(T_BOOL), psMem);
    T_FLOAT** const ppf[] = {&psRows->pfGain_dB, &psRows->pfCenter, &psRows->pfBandwidth,
                             &psRows->pfGain,    &psRows->pfAlpha,  &psRows->pfBeta};
    for (T_FLOAT** pp : ppf)
        if (*pp != nullptr)
            TovixAlgCoreMemmanFree1D(pp, n, sizeof(T_FLOAT), psMem);
}

// Zeroed rows for iCount filters; 0, or the allocator's result (nothing left
// allocated).
int allocPeakRows(tTovixAlgCoreMemManagement* psMem, PeakRows* psRows, int iCount)
{
    *psRows = PeakRows{};
    const int n = TovixAlgCoreAtLeastOne(iCount);
    // The names given to the memory manager here are those of the module fields, so the rows are
    // listed alike whether Init or a later change of the count made them.
    int iResult = TovixAlgCoreMemmanAlloc1D(&psRows->pbActivation, n, sizeof(T_BOOL), "ppbPeakFiltActivation", psMem);
    struct
    {
        T_FLOAT** pp;
        const char* pcName;
    } const rows[] = {{&psRows->pfGain_dB, "ppfPeakFiltGain_dB"}, {&psRows->pfCenter, "ppfPeakFiltCenterFreq_Hz"},
                      {&psRows->pfBandwidth, "ppfPeakFiltBandwidth_Hz"}, {&psRows->pfGain, "ppfPeakFiltGain"},
                      {&psRows->pfAlpha, "ppfPeakFiltAlpha"},      {&psRows->pfBeta, "ppfPeakFiltBeta"}};
    // After the first failure the remaining rows are not tried and stay null, which is what lets
    // freePeakRows clean up below.
    for (const auto& r : rows)
        if (iResult == 0)
            iResult = TovixAlgCoreMemmanAlloc1D(r.pp, n, sizeof(T_FLOAT), r.pcName, psMem);
    if (iResult != 0)
        freePeakRows(psMem, psRows, iCount);
    return iResult;
}

// Copies pointers only. The module still refers to the same rows until installPeakRows replaces
// them.
PeakRows peakRowsOf(const tTovixAlgCoreCommonEqualizerPeak* ps, int c)
{
    return PeakRows{ps->ppbPeakFiltActivation[c], ps->ppfPeakFiltGain_dB[c], ps->ppfPeakFiltCenterFreq_Hz[c],
                    ps->ppfPeakFiltBandwidth_Hz[c], ps->ppfPeakFiltGain[c], ps->ppfPeakFiltAlpha[c],
                    ps->ppfPeakFiltBeta[c]};
}

// Overwrites the pointers without freeing what they pointed to, so the caller must have released
// the old rows first. From here on the module owns the new ones.
void installPeakRows(tTovixAlgCoreCommonEqualizerPeak* ps, int c, const PeakRows& r)
{
    ps->ppbPeakFiltActivation[c] = r.pbActivation;
    ps->ppfPeakFiltGain_dB[c] = r.pfGain_dB;
    ps->ppfPeakFiltCenterFreq_Hz[c] = r.pfCenter;
    ps->ppfPeakFiltBandwidth_Hz[c] = r.pfBandwidth;
    ps->ppfPeakFiltGain[c] = r.pfGain;
    ps->ppfPeakFiltAlpha[c] = r.pfAlpha;
    ps->ppfPeakFiltBeta[c] = r.pfBeta;
}

// ------------------------------------------------------------ snapshots

const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tEqSet, piPeakStart, ps->iNumChannels + 1),
    TOVIX_MODULE_ARRAY(tEqSet, psLow, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEqSet, psHigh, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tEqSet, psPeak, ps->iAllocPeaks),
    TOVIX_MODULE_ARRAY(tEqSet, pfPeakMem, 4 * ps->iAllocPeaks),
};
// The array sizes above are evaluated on the record itself, so iNumChannels and iAllocPeaks have
// to be filled in before the arrays are allocated.
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tEqSet, "psEqualizerSet", kSetArrays);

// Takes the module first so that it also serves as the release callback for the frame swap and for
// the module's destruction. The caller's own pointer is not cleared.
void freeSet(tTovixAlgCoreCommonEqualizerPeak* ps, tEqSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
}

tEqCoef coefOf(const tTovixAlgCoreCommonEqualizerPeak* ps, T_BOOL bActivation, T_FLOAT fGain, T_FLOAT fAlpha,
               T_FLOAT fBeta)
{
    // Two conditions decide whether a filter runs: its activation flag must be exactly 1, and g
    // must lie outside the dead band. With a limit of 0.001, V = 1.001 gives g = 0.0005 and the
    // filter stays off, even though its flag may be set.
    tEqCoef s;
    s.fGain = fGain;
    s.fAlpha = fAlpha;
    s.fBeta = fBeta;
    // Non-finite coefficients (an infinite gain from a file) never run.
    s.bRun = (bActivation == 1 && (fGain > ps->fDeadBandUpper || fGain < ps->fDeadBandLower) &&
              std::isfinite(fGain) && std::isfinite(fAlpha) && std::isfinite(fBeta))
                 ? 1
                 : 0;
    return s;
}

// Processing side, top of a frame: takes a published snapshot over (peak
// memories carried across for every channel whose peak count stayed; a
// channel with new peak arrays starts from silence) and applies a pending
// reset.
tEqSet* takeOver(tTovixAlgCoreCommonEqualizerPeak* ps)
{
    // Stays null unless a new snapshot replaced an earlier one, and only then are there memories
    // to carry across.
    tEqSet* psOld = nullptr;
    tEqSet* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psOld);
    if (psOld != nullptr)
    {
        for (int c = 0; c < psSet->iNumChannels; ++c)
        {
            // The offsets can differ even for an untouched channel. If channel 0 goes from 1 to 2
            // filters, channel 1 moves from peak 1 to peak 2, so its memories are copied from
            // float index 4 to index 8.
            const int iOld = psOld->piPeakStart[c], iNew = psSet->piPeakStart[c];
            const int n = psSet->piPeakStart[c + 1] - iNew;
            // Only the count is compared, so new coefficients for the same number of filters
            // continue from the old memories and the sound does not restart.
            if (psOld->piPeakStart[c + 1] - iOld != n)
                continue;
            for (int k = 0; k < 4 * n; ++k)
                psSet->pfPeakMem[4 * iNew + k] = psOld->pfPeakMem[4 * iOld + k];
        }
        // Must follow the copy: once retired, the old snapshot may be freed by the builder side.
        TovixAlgCoreFrameSwapRetire(&ps->sSwap, psOld);
    }
    // Runs after the carry-over, otherwise the copied memories would bring the old state back. The
    // exchange clears the request as it reads it, so one request resets once.
    if (ps->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
            ps->pfLowShelvApMemInput[c] = ps->pfLowShelvApMemOutput[c] = ps->pfHighShelvApMemInput[c] =
                ps->pfHighShelvApMemOutput[c] = 0.0f;
        // There may be no snapshot yet; the shelf memories are in the module and are cleared
        // regardless.
        if (psSet != nullptr)
            for (int k = 0; k < 4 * psSet->iAllocPeaks; ++k)
                psSet->pfPeakMem[k] = 0.0f;
    }
    return psSet;
}

// Peak stage of one channel over iLen samples, in T (float or double).
template <typename T>
void peakStage(const tEqSet* psSet, int c, T* pFrame, int iLen)
{
    // Peaks run one after another on the same buffer, each one taking the output of the one before
    // as its input.
    for (int p = psSet->piPeakStart[c]; p < psSet->piPeakStart[c + 1]; ++p)
    {
        const tEqCoef& k = psSet->psPeak[p];
        if (!k.bRun)
            continue;
        const T a = k.fAlpha, b = k.fBeta, g = k.fGain;
        T_FLOAT* pfMem = &psSet->pfPeakMem[4 * p];
        T x1 = pfMem[0], x2 = pfMem[1], y1 = pfMem[2], y2 = pfMem[3];
        for (int n = 0; n < iLen; ++n)
        {
            const T x = pFrame[n];
            // Second-order allpass. At the centre frequency y is -x, so the next line gives x + 2
            // g x = V x; at 0 Hz and at fs/2 y equals x and the sample passes unchanged.
            const T y = a * (y2 - x) + b * (x1 - y1) + x2;
            pFrame[n] = x + g * (x - y);
            // x2 must take the old x1 before x1 is overwritten, and the same holds for the y pair
            // below.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        // A state that ran away must not stay in the memories for good.
        if (!std::isfinite(y1) || !std::isfinite(y2))
            x1 = x2 = y1 = y2 = T(0);
        // The memories are single precision even when T is double, so the state is rounded once
        // per frame. Testing only y1 and y2 above is enough, since a non-finite input sample makes
        // the output at that sample non-finite as well.
        pfMem[0] = static_cast<T_FLOAT>(x1);
        pfMem[1] = static_cast<T_FLOAT>(x2);
        pfMem[2] = static_cast<T_FLOAT>(y1);
        pfMem[3] = static_cast<T_FLOAT>(y2);
    }
}

// Channels per kernel call and stages per pass (stack descriptors).
enum
{
    // Together these bound the descriptor array in the process function to 8 * 16 = 128 entries;
    // larger set-ups are split into several calls.
    kLanesPerCall = 16,
    kStagesPerCall = 8
};

// Descriptor of one filter of one channel; a filter that does not run this
// frame leaves its samples and memories alone.
tTovixPalAllpassStage stageOf(const tEqCoef& k, T_FLOAT* pfX, T_FLOAT* pfY)
{
    // Null memory pointers mark a filter that is skipped, so stages that do not run can still fill
    // their place in the descriptor grid.
    return k.bRun ? tTovixPalAllpassStage{k.fGain, k.fAlpha, k.fBeta, pfX, pfY}
                  : tTovixPalAllpassStage{0.0f, 0.0f, 0.0f, nullptr, nullptr};
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonEqualizerPeakGetType()
{
    return &kType;
}

// Builder side only. Builds a complete snapshot from the module's arrays, even when a single
// filter changed. Returns 1 for a null module or when the allocation fails, and in the latter case
// nothing is handed over.
int TovixAlgCoreCommonEqualizerPeakCommit(tTovixAlgCoreCommonEqualizerPeak* ps)
{
    if (ps == nullptr)
        return 1;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Frees the snapshot that the processing side has retired, which keeps the release of memory
    // off the processing thread.
    freeSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    const int C = ps->iNumChannels;
    int iTotal = 0;
    for (int c = 0; c < C; ++c)
        iTotal += ps->piNumPeakFilters[c];
    // The callback sets the two sizes from which the record's arrays are allocated.
    tEqSet* psSet = TovixAlgCoreRecordCreate<tEqSet>(&kSetType, psMem, [&](tEqSet* pSet) {
        pSet->iNumChannels = C;
        pSet->iAllocPeaks = TovixAlgCoreAtLeastOne(iTotal);
    });
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("Equalizer: could not allocate the coefficient set; the previous coefficients stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    int p = 0;
    for (int c = 0; c < C; ++c)
    {
        // Shelves have no second coefficient. The 0 passed for it is finite and so does not keep
        // the filter from running.
        psSet->psLow[c] = coefOf(ps, ps->pbLowShelvActivation[c], ps->pfLowShelvGain[c], ps->pfLowShelvAlpha[c], 0.0f);
        psSet->psHigh[c] =
            coefOf(ps, ps->pbHighShelvActivation[c], ps->pfHighShelvGain[c], ps->pfHighShelvAlpha[c], 0.0f);
        psSet->piPeakStart[c] = p;
        // p runs on across channels while j restarts, which packs all peaks into one row without
        // gaps.
        for (int j = 0; j < ps->piNumPeakFilters[c]; ++j, ++p)
            psSet->psPeak[p] = coefOf(ps, ps->ppbPeakFiltActivation[c][j], ps->ppfPeakFiltGain[c][j],
                                      ps->ppfPeakFiltAlpha[c][j], ps->ppfPeakFiltBeta[c][j]);
    }
    psSet->piPeakStart[C] = p;
    // From here the snapshot belongs to the swap and must not be written any more, as the
    // processing thread may take it at any time.
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSet);
    return 0;
}

// Returns null on failure, with everything released that had been allocated. The steps depend on
// each other: channel arrays, then the counts, then the peak rows they size, then the peak
// parameters, and last the derived coefficients and the first snapshot.
tTovixAlgCoreCommonEqualizerPeak* TovixAlgCoreCommonEqualizerPeakInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      const char* pcName, const char* pcPrefix,
                                                                      T_INT iFrameshift, T_INT iNumChannels,
                                                                      T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the time domain equalizer module...", TOVIX_MESSAGE_DEBUG);
    if (pcName == nullptr)
        pcName = "";
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The negated comparison also rejects a sample rate that is not a number, and isfinite rejects
    // an infinite one.
    if (iFrameshift < 1 || iNumChannels < 1 || !(fSampleRate > 0.0f) || !std::isfinite(fSampleRate))
    {
        TovixAlgCoreMessage("Equalizer: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The name is the module key and extends the long name.
    tEq* ps = TovixAlgCoreModuleCreate<tEq>(&kType, psMemParent, nullptr, iFrameshift, fSampleRate, pcName, pcName);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // The same two limits serve activeByGain, in dB, and coefOf, on the factor g.
    ps->fDeadBandUpper = 0.001f;
    ps->fDeadBandLower = -0.001f;
    ps->bResetPending.store(0);
    // Done before the first step that can fail, because the free function hands the swap over for
    // clean-up.
    TovixAlgCoreFrameSwapInstall(&ps->sSwap, static_cast<tEqSet*>(nullptr));
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonEqualizerPeakFree(ps);
        return nullptr;
    }

    char pcChannelPrefix[TOVIX_TEXT_SIZE];
    // Channel and peak keys use name and prefix joined, \"Eq\" and \"Main\" becoming \"EqMain\",
    // while the settings table is read with the name alone.
    TovixAlgCoreFormatString(pcChannelPrefix, sizeof(pcChannelPrefix), "%s%s", pcName, pcPrefix);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcName, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcChannelPrefix, psConfig, iFrameshift, fSampleRate);
    // The count is clamped here, before it is used as an allocation size and as a loop limit.
    for (int c = 0; c < iNumChannels; ++c)
        if (ps->piNumPeakFilters[c] < 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Equalizer channel %d: invalid number of peak filters %d. Reset to 0.", c,
                                 static_cast<int>(ps->piNumPeakFilters[c]));
            ps->piNumPeakFilters[c] = 0;
        }
        else if (ps->piNumPeakFilters[c] > TOVIX_EQUALIZER_PEAK_MAX_FILTERS)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Equalizer channel %d: invalid number of peak filters %d. Reset to %d.", c,
                                 static_cast<int>(ps->piNumPeakFilters[c]), TOVIX_EQUALIZER_PEAK_MAX_FILTERS);
            ps->piNumPeakFilters[c] = TOVIX_EQUALIZER_PEAK_MAX_FILTERS;
        }
    for (const char* pcArray : kPeakRowArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pcArray) != 0)
        {
            TovixAlgCoreCommonEqualizerPeakFree(ps);
            return nullptr;
        }
    // Defaults go in first so that keys missing from the configuration leave 0 dB and 0 Hz, that
    // is, a filter that does not run.
    TovixAlgCoreParamTableSetDefaults(&kPeaksTable, ps);
    TovixAlgCoreParamTableRead(&kPeaksTable, ps, pcChannelPrefix, psConfig, iFrameshift, fSampleRate);
    // Checks and derived coefficients; at init a filter runs when its gain is
    // not exactly 0 dB.
    for (int c = 0; c < iNumChannels; ++c)
    {
        // The check has to come before computeLow and computeHigh, which use the corrected
        // frequency.
        checkLow(ps, c, ps->pfLowShelvGain_dB[c] != 0.0f);
        checkHigh(ps, c, ps->pfHighShelvGain_dB[c] != 0.0f);
        ps->pbLowShelvActivation[c] = ps->pfLowShelvGain_dB[c] != 0.0f ? 1 : 0;
        ps->pbHighShelvActivation[c] = ps->pfHighShelvGain_dB[c] != 0.0f ? 1 : 0;
        computeLow(ps, c);
        computeHigh(ps, c);
        for (int j = 0; j < ps->piNumPeakFilters[c]; ++j)
        {
            checkPeak(ps, c, j, ps->ppfPeakFiltGain_dB[c][j] != 0.0f);
            ps->ppbPeakFiltActivation[c][j] = ps->ppfPeakFiltGain_dB[c][j] != 0.0f ? 1 : 0;
            computePeak(ps, c, j);
        }
    }
    if (TovixAlgCoreCommonEqualizerPeakCommit(ps) != 0)
    {
        TovixAlgCoreCommonEqualizerPeakFree(ps);
        return nullptr;
    }
    // Processing has not started: take the first set over now.
    tEqSet* psPrevious = nullptr;
    // Taking the set on this thread is allowed only because no frame is running yet. There is no
    // earlier set, so psPrevious needs no handling, and the first frame already finds its
    // coefficients.
    TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psPrevious);
    return ps;
}

// Works in place on iNumChannels rows of iFrameshift samples each.
void TovixAlgCoreCommonEqualizerPeakProcess(tTovixAlgCoreCommonEqualizerPeak* ps, T_FLOAT** ppfFrames)
{
    // Returns before takeOver, so while the module is inactive a new snapshot or a reset request
    // waits until it is switched on again.
    if (TovixAlgCoreFieldLoad(&ps->bActive) != 1)
        return;
    const tEqSet* psSet = takeOver(ps);
    if (psSet == nullptr)
        return;
    const int C = ps->iNumChannels, L = ps->iFrameshift;
    // Channels run side by side in SIMD lanes.  Per channel the filters run
    // in the order low shelf, peaks by index, high shelf (the channels are
    // independent, so this equals stage by stage over all channels); stage
    // s of the chain is the low shelf for s = 0, peak s - 1, and the high
    // shelf after the channel group's largest peak count.
    int aiKinds[kStagesPerCall];
    tTovixPalAllpassStage asStages[kStagesPerCall * kLanesPerCall];
    for (int c0 = 0; c0 < C; c0 += kLanesPerCall)
    {
        // With 20 channels the first group has 16 lanes and the second 4.
        const int nLanes = C - c0 < kLanesPerCall ? C - c0 : kLanesPerCall;
        int iMaxPeaks = 0;
        for (int l = 0; l < nLanes; ++l)
        {
            const int n = psSet->piPeakStart[c0 + l + 1] - psSet->piPeakStart[c0 + l];
            iMaxPeaks = n > iMaxPeaks ? n : iMaxPeaks;
        }
        // The extra two are the shelves, so a group without peaks still has two stages. With peak
        // counts 1 and 3 in a group there are 5 stages: low shelf, three peaks, high shelf.
        const int iStages = iMaxPeaks + 2;
        // Ten stages run as passes of 8 and 2. Each pass filters the whole frame, and the next one
        // continues on its output, so the passes must stay in order.
        for (int s0 = 0; s0 < iStages; s0 += kStagesPerCall)
        {
            const int nStages = iStages - s0 < kStagesPerCall ? iStages - s0 : kStagesPerCall;
            for (int j = 0; j < nStages; ++j)
            {
                const int s = s0 + j;
                aiKinds[j] = s == 0 ? TOVIX_PAL_ALLPASS_LOW_SHELF
                                    : (s == iStages - 1 ? TOVIX_PAL_ALLPASS_HIGH_SHELF : TOVIX_PAL_ALLPASS_PEAK);
                for (int l = 0; l < nLanes; ++l)
                {
                    const int c = c0 + l;
                    // The grid is packed by the actual lane count, not by kLanesPerCall, in step
                    // with the nLanes given to the kernel.
                    tTovixPalAllpassStage& st = asStages[j * nLanes + l];
                    if (s == 0)
                        st = stageOf(psSet->psLow[c], &ps->pfLowShelvApMemInput[c], &ps->pfLowShelvApMemOutput[c]);
                    else if (s == iStages - 1)
                        st = stageOf(psSet->psHigh[c], &ps->pfHighShelvApMemInput[c], &ps->pfHighShelvApMemOutput[c]);
                    else
                    {
                        // A channel with fewer peaks than the group's largest count gets empty
                        // descriptors for the rest. With 1 peak in a group of 3, stages 2 and 3
                        // are empty for it, and its high shelf still runs at stage 4.
                        const int p = psSet->piPeakStart[c] + s - 1;
                        st = p < psSet->piPeakStart[c + 1]
                                 ? stageOf(psSet->psPeak[p], &psSet->pfPeakMem[4 * p], &psSet->pfPeakMem[4 * p + 2])
                                 : tTovixPalAllpassStage{0.0f, 0.0f, 0.0f, nullptr, nullptr};
                    }
                }
            }
            TovixPalAllpassChain(ppfFrames + c0, nLanes, L, aiKinds, nStages, asStages);
        }
    }
}

// Applies the peak filters only; the shelf coefficients and memories are not used here. The peak
// memories are those of the single-precision function, and a snapshot or reset is taken over in
// the same way.
void TovixAlgCoreCommonEqualizerPeakProcessDouble(tTovixAlgCoreCommonEqualizerPeak* ps, double** ppdFrames)
{
    if (TovixAlgCoreFieldLoad(&ps->bActive) != 1)
        return;
    const tEqSet* psSet = takeOver(ps);
    if (psSet == nullptr)
        return;
    for (int c = 0; c < ps->iNumChannels; ++c)
        peakStage<double>(psSet, c, ppdFrames[c], ps->iFrameshift);
}

int TovixAlgCoreCommonEqualizerPeakReset(tTovixAlgCoreCommonEqualizerPeak* ps)
{
    // Only leaves a request, because the memories belong to the processing thread, which clears
    // them at the top of its next active frame. The release store pairs with the exchange in
    // takeOver.
    if (ps != nullptr)
        ps->bResetPending.store(1, std::memory_order_release);
    return 0;
}

int TovixAlgCoreCommonEqualizerPeakFree(tTovixAlgCoreCommonEqualizerPeak* ps)
{
    // The swap and freeSet are passed along so that snapshots still held there are released with
    // the module. Processing must have stopped by then.
    return TovixAlgCoreModuleDestroy(&kType, ps, &tEq::sSwap, freeSet);
}

// Returns 1 for a null module or a channel out of range, with nothing changed. A gain of 0 dB with
// a cutoff of 0 Hz clears the filter without a warning.
int TovixAlgCoreCommonEqualizerPeakSetLowShelv(tTovixAlgCoreCommonEqualizerPeak* ps, T_INT iChannel,
                                               T_FLOAT fGain_dB, T_FLOAT fCutoff_Hz)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels)
        return 1;
    ps->pfLowShelvGain_dB[iChannel] = fGain_dB;
    ps->pfLowShelvBandwidth_Hz[iChannel] = fCutoff_Hz;
    // The flag has to be set before the check, which replaces a cutoff of 0 Hz only for a filter
    // that has gain.
    ps->pbLowShelvActivation[iChannel] = activeByGain(ps, fGain_dB);
    checkLow(ps, iChannel, ps->pbLowShelvActivation[iChannel] != 0);
    computeLow(ps, iChannel);
    TovixAlgCoreCommonEqualizerPeakCommit(ps);
    return 0;
}

int TovixAlgCoreCommonEqualizerPeakSetHighShelv(tTovixAlgCoreCommonEqualizerPeak* ps, T_INT iChannel,
                                                T_FLOAT fGain_dB, T_FLOAT fCutoff_Hz)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels)
        return 1;
    ps->pfHighShelvGain_dB[iChannel] = fGain_dB;
    ps->pfHighShelvBandwidth_Hz[iChannel] = fCutoff_Hz;
    ps->pbHighShelvActivation[iChannel] = activeByGain(ps, fGain_dB);
    checkHigh(ps, iChannel, ps->pbHighShelvActivation[iChannel] != 0);
    computeHigh(ps, iChannel);
    TovixAlgCoreCommonEqualizerPeakCommit(ps);
    return 0;
}

// iFilter must be below the channel's current count; to add filters, call
// TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters first.
int TovixAlgCoreCommonEqualizerPeakSetPeakFilter(tTovixAlgCoreCommonEqualizerPeak* ps, T_INT iChannel,
                                                 T_INT iFilter, T_FLOAT fGain_dB, T_FLOAT fCenter_Hz,
                                                 T_FLOAT fBandwidth_Hz)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels || iFilter < 0 ||
        iFilter >= ps->piNumPeakFilters[iChannel])
        return 1;
    ps->ppfPeakFiltGain_dB[iChannel][iFilter] = fGain_dB;
    ps->ppfPeakFiltCenterFreq_Hz[iChannel][iFilter] = fCenter_Hz;
    ps->ppfPeakFiltBandwidth_Hz[iChannel][iFilter] = fBandwidth_Hz;
    ps->ppbPeakFiltActivation[iChannel][iFilter] = activeByGain(ps, fGain_dB);
    checkPeak(ps, iChannel, iFilter, ps->ppbPeakFiltActivation[iChannel][iFilter] != 0);
    computePeak(ps, iChannel, iFilter);
    TovixAlgCoreCommonEqualizerPeakCommit(ps);
    return 0;
}

int TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(tTovixAlgCoreCommonEqualizerPeak* ps, T_INT iChannel,
                                                       T_INT iFilter, T_BOOL bActive)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels || iFilter < 0 ||
        iFilter >= ps->piNumPeakFilters[iChannel])
        return 1;
    // Gain, frequencies and coefficients are kept, so switching a filter on again restores it.
    // Only the value 1 makes it run, and then only if its g is outside the dead band.
    ps->ppbPeakFiltActivation[iChannel][iFilter] = bActive;
    TovixAlgCoreCommonEqualizerPeakCommit(ps);
    return 0;
}

// Replaces all peak rows of the channel with zeroed ones, so the former settings are lost and the
// new filters stay silent until they are set. An out-of-range count is clamped without a message,
// and a null module or bad channel gives 0, unlike in the setters above.
int TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(tTovixAlgCoreCommonEqualizerPeak* ps, T_INT iChannel,
                                                     T_INT iCount)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels)
        return 0;
    if (iCount < 0)
        iCount = 0;
    if (iCount > TOVIX_EQUALIZER_PEAK_MAX_FILTERS)
        iCount = TOVIX_EQUALIZER_PEAK_MAX_FILTERS;
    PeakRows rows;
    // The new rows are allocated before the old ones are touched, so a failure leaves the channel
    // as it was.
    const int iResult = allocPeakRows(ps->psMemManagement, &rows, iCount);
    if (iResult != 0)
        return iResult;
    // The processing thread never reads these rows: they can go at once.
    PeakRows old = peakRowsOf(ps, iChannel);
    // Needs the old count, so piNumPeakFilters may be updated only after this call.
    freePeakRows(ps->psMemManagement, &old, ps->piNumPeakFilters[iChannel]);
    installPeakRows(ps, iChannel, rows);
    ps->piNumPeakFilters[iChannel] = iCount;
    TovixAlgCoreCommonEqualizerPeakCommit(ps);
    return 0;
}
