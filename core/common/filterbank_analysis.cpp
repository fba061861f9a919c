/*
 * Turns blocks of samples into spectra: new samples overwrite the oldest ones in a ring per
 * channel, the ring is windowed oldest first, and a real FFT gives N/2 + 1 bins, which decimation
 * can reduce to a grid that is complete below a cutoff and mel-spaced above it. CalcDecGridSize
 * must run before CalcDecGrid, which needs its counts and adjusted cutoff, and Init keeps the
 * result only if DecGridValid accepts it. Process moves the shared ring position once per frame,
 * whereas ProcessChannel gets the position and the work buffers from its caller.
 */
#include "core/common/filterbank_analysis.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/common/filterbank_kernels.h"
#include "core/pal/pal.h"
#include "core/pal/random_fast.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

const double kPi = 3.14159265358979323846;

// Defaults of the analysis side.
const T_FLOAT kDefaultCutoff = 6000.0f;
const T_FLOAT kDefaultDecFactor = 3.37f;

typedef tTovixAlgCoreCommonFilterbankAnalysis tFbAna;

const tTovixAlgCoreParamTable* const kTables[] = {TovixAlgCoreCommonFilterbankDecimationTable<tFbAna>()};

// The grid and the full-spectrum buffer exist only with decimation.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tFbAna, piDecGrid, ps->iDecGridSize),
    TOVIX_MODULE_ARRAY(tFbAna, pfWindowBlock, ps->iFftSize + TOVIX_FB_ALIGN_PAD),
    TOVIX_MODULE_ARRAY(tFbAna, ppfBufferBlock, ps->iNumChannels, ps->iFftSize + TOVIX_FB_ALIGN_PAD),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tFbAna, ppfBuffer, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tFbAna, pfBufferWindowedBlock, ps->iFftSize + TOVIX_FB_ALIGN_PAD),
    TOVIX_MODULE_ARRAY_MANAGED(tFbAna, pcFftBuffer, ps->iFftSize),
};
// A profiler record only under a parent record (nothing reads an orphan
// one, and its clock reads are a noticeable part of a small frame).
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFbAna, "Fbana", "Analysis filterbank", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFilterbankAnalysisGetType()
{
    return &kType;
}

void TovixAlgCoreCommonFilterbankCheckDecimation(T_FLOAT* pfCutoff, T_FLOAT* pfFactor, T_INT* piNeighbours,
                                                 T_FLOAT fDefaultFactor)
{
    char pcText[TOVIX_TEXT_SIZE];
    // The negated comparison catches NaN as well as zero and negative factors, and isfinite
    // catches infinity. The factor is a divisor in the grid size, so zero must not get through.
    if (!(*pfFactor > 0.0f) || !std::isfinite(*pfFactor))
    {
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "Filterbank: DecFactor %g is not positive, %g used instead.", *pfFactor,
                                 fDefaultFactor);
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        *pfFactor = fDefaultFactor;
    }
    // The grid loop steps by 2n + 1. With n = -1 that step would be -1 and the loop would not move
    // forward.
    if (*piNeighbours < 0)
    {
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "Filterbank: NumNeighboringBins %d is negative, 0 used instead.", *piNeighbours);
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        *piNeighbours = 0;
    }
    if (!std::isfinite(*pfCutoff))
        *pfCutoff = 0.0f;  // raised to the lowest valid cutoff by the grid computation
}

void TovixAlgCoreCommonFilterbankReportGridMisfit()
{
    // Groups pushed past the Nyquist bin (or an empty grid) would make the
    // spectra index outside their N/2 + 1 bins.
    TovixAlgCoreMessage("Filterbank decimation grid does not fit into the spectrum, decimation switched off.",
                        TOVIX_MESSAGE_ERROR);
}

// Makes the emphasis filter, then the FFT, and gives 1 as soon as one fails. Nothing is undone
// here: a filter already made stays in *ppsEmphasis for the caller to free. *ppsFft is not written
// when the filter fails, so it must hold null beforehand if FilterbankFreeParts is called
// afterwards.
int TovixAlgCoreCommonFilterbankMakePartsOf(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                            const char* pcEmphasis, T_INT iFftSize, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumBiquads,
                                            tTovixAlgCoreCommonBiquad** ppsEmphasis, tTovixAlgCorePalFft** ppsFft)
{
    char pcBiquadPrefix[TOVIX_TEXT_SIZE];
    // The filter's keys get a joined prefix: "Fb" and "PreEmphase" give "FbPreEmphase".
    TovixAlgCoreFormatString(pcBiquadPrefix, sizeof(pcBiquadPrefix), "%s%s", pcPrefix, pcEmphasis);
    *ppsEmphasis = TovixAlgCoreCommonBiquadInit(psMem, psProfiler, psConfig, pcBiquadPrefix, iFrameshift, fSampleRate,
                                                iNumChannels, iNumBiquads, TOVIX_BIQUAD_OWNER, 1.0f, 1.0f);
    if (*ppsEmphasis == nullptr)
        return 1;
    *ppsFft = TovixAlgCorePalFftInit(psMem, iFftSize, TOVIX_PAL_FFT_REAL);
    return *ppsFft != nullptr ? 0 : 1;
}

// Accepts a half-made pair and sets both pointers to null, so a second call does nothing.
void TovixAlgCoreCommonFilterbankFreeParts(tTovixAlgCoreCommonBiquad** ppsEmphasis, tTovixAlgCorePalFft** ppsFft)
{
    if (*ppsFft != nullptr)
    {
        TovixAlgCorePalFftFree(*ppsFft);
        *ppsFft = nullptr;
    }
    if (*ppsEmphasis != nullptr)
    {
        TovixAlgCoreCommonBiquadFree(*ppsEmphasis);
        *ppsEmphasis = nullptr;
    }
}

T_FLOAT* TovixAlgCoreCommonFilterbankAlign64(T_FLOAT* pfBlock)
{
    const uintptr_t iAddress = reinterpret_cast<uintptr_t>(pfBlock);
    // The outer remainder turns a pad of 64 into 0 for an address that is already aligned. An
    // address 16 bytes past a boundary gets 48 bytes, which is 12 floats. The result points into
    // the block, so the block's own pointer must be kept for freeing.
    const uintptr_t iPad = (64u - iAddress % 64u) % 64u;
    // Blocks are at least 4-byte aligned, so the pad is a whole number of
    // floats (at most 15, within TOVIX_FB_ALIGN_PAD).
    return pfBlock + iPad / sizeof(T_FLOAT);
}

void TovixAlgCoreCommonFilterbankLowDelayAnalysisWindow(T_FLOAT* pfWindow)
{
    // Rising half of a 1280-point Hann window (without zero end points),
    // squared, then the falling half of a 768-point Hann window.
    for (int j = 0; j < 640; j++)
    {
        // A Hann value is the sine squared, so the squared Hann is the fourth power. At j = 639
        // the argument is 640/1281 of pi, just under a half, so this part ends close to 1.
        const double s = std::sin(kPi * (j + 1) / 1281.0);
        pfWindow[j] = static_cast<T_FLOAT>(s * s * s * s);
    }
    for (int j = 640; j < TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH; j++)
    {
        // The argument starts at 384/769 of pi, again just under a half, so the two parts join
        // near 1 without a step. It has fallen to 1/769 of pi at j = 1023, still above zero.
        const double s = std::sin(kPi * (1024 - j) / 769.0);
        pfWindow[j] = static_cast<T_FLOAT>(s * s);
    }
}

void TovixAlgCoreCommonFilterbankCalcDecGridSize(T_FLOAT fDecFactor, T_FLOAT* pfMainCutoffFreq,
                                                 T_INT iNumNeighboringBins, T_FLOAT fSampleRate, T_INT iFftSize,
                                                 T_INT* piNumFullResBins, T_INT* piNumDecBins, T_INT* piDecGridSize,
                                                 T_INT* piNumCenterBins)
{
    const T_INT h = iFftSize / 2;
    const T_INT n = iNumNeighboringBins;
    T_FLOAT fc = *pfMainCutoffFreq;
    // At this cutoff the count p below comes to about 1, so bin 0 keeps its place in the
    // full-resolution part. For 16000 Hz and N = 512 it is 16000 / 514 = 31.1 Hz, which is rounded
    // up to 32.
    const T_FLOAT fMin = fSampleRate / static_cast<T_FLOAT>(2 * h + 2);
    if (fc < fMin)
    {
        fc = static_cast<T_FLOAT>(TovixAlgCoreMathCeil(fMin));
        TovixAlgCoreMessage("fMainCutoffFrequency is not large enough, value has been adjusted.",
                            TOVIX_MESSAGE_WARNING);
    }
    // Leaves room below half the sample rate for the groups of 2n + 1 bins. With 16000 Hz, N = 512
    // and n = 1 the highest cutoff is 8000 - 32 * 7 = 7776 Hz.
    const T_FLOAT fMax = 0.5f * fSampleRate - static_cast<T_FLOAT>(TovixAlgCoreMathCeil(fMin) * (4 * n + 3));
    if (fc > fMax)
    {
        fc = fMax;
        TovixAlgCoreMessage("fMainCutoffFreq is too high. Value has been adjusted", TOVIX_MESSAGE_WARNING);
    }
    // So many neighbouring bins that no cutoff fits below the highest one:
    // the lowest cutoff stays (a cutoff below zero would put the decimated
    // grid's mel scale at the logarithm of a negative number).
    if (fc < fMin)
        fc = static_cast<T_FLOAT>(TovixAlgCoreMathCeil(fMin));
    *pfMainCutoffFreq = fc;
    // For 16000 Hz, N = 512 and a cutoff of 6000 Hz, p = 192.75 cut to 192 bins kept one by one.
    // The 65 bins left, divided by 3.37 and rounded, give K = 19.
    const T_INT p = static_cast<T_INT>(static_cast<T_FLOAT>(h + 1) * 2.0f * fc / fSampleRate);
    const T_INT m = 2 * n + 1;
    const T_INT K = static_cast<T_INT>(static_cast<T_FLOAT>(h - p + 1) / fDecFactor + 0.5f);
    // The correction makes q - 1 a multiple of m, so that the last group's centre falls on the
    // last grid entry. With n = 1, m = 3 and K = 19, r = 55 % 3 = 1 and q = 57 + 2 - 1 = 58. The
    // grid then has 250 entries and 192 + 54 / 3 + 2 = 212 centres.
    const T_INT r = (m * K - 2) % m;  // C remainder: sign of the dividend
    const T_INT q = m * K + 2 * n - r;
    *piNumFullResBins = p;
    *piNumDecBins = q;
    *piDecGridSize = p + q;
    *piNumCenterBins = p + (q - 2 * n - 2) / m + 2;
}

void TovixAlgCoreCommonFilterbankCalcDecGrid(T_INT* piDecGrid, T_INT iNumFullResBins, T_INT iNumDecBins,
                                             T_INT iNumNeighboringBins, T_INT iFftSize, T_FLOAT fMainCutoffFreq,
                                             T_FLOAT fSampleRate)
{
    const T_INT p = iNumFullResBins;
    const T_INT q = iNumDecBins;
    const T_INT n = iNumNeighboringBins;
    const T_INT m = 2 * n + 1;
    const T_INT h = iFftSize / 2;
    // Below the cutoff the grid is the identity, so these entries keep the FFT's own resolution.
    for (T_INT i = 0; i < p; i++)
        piDecGrid[i] = i;
    if (q <= 0)
        return;
    // The upper part is spaced evenly in mel between the cutoff and half the sample rate, which
    // puts the centres further apart in Hz as the frequency rises.
    const T_FLOAT fMelLo = static_cast<T_FLOAT>(2595.0 * std::log10(1.0 + fMainCutoffFreq / 700.0));
    const T_FLOAT fMelHi = static_cast<T_FLOAT>(2595.0 * std::log10(1.0 + 0.5 * fSampleRate / 700.0));
    const T_FLOAT fStep = (fMelHi - fMelLo) / static_cast<T_FLOAT>(q);
    for (T_INT j = 0; j < q; j += m)
    {
        // Counting from j + 1 makes the last centre, at j = q - 1, land on fMelHi. That is bin
        // N/2, the end DecGridValid asks for.
        const T_FLOAT fMel = fMelLo + static_cast<T_FLOAT>(j + 1) * fStep;
        const double dFreq = (std::pow(10.0, fMel / 2595.0) - 1.0) * 700.0;
        T_INT iCentre = static_cast<T_INT>(dFreq * 2.0 * h / fSampleRate + 0.5);
        if (j > 0)
        {
            // Neighbouring centres must differ by at least 2n + 1, or their groups would share
            // bins. With n = 1, a previous centre of 200 and a new one of 201, the gap is -1 and
            // the centre moves to 203; its lower neighbour 202 then follows the previous group's
            // 201. Repeated moves can push centres past bin N/2, which DecGridValid later refuses.
            const T_INT iGap = iCentre - piDecGrid[p + j - m] - 2 * n;
            if (iGap <= 0)
            {
                iCentre = iCentre - iGap + 1;
                TovixAlgCoreMessage("Filterbank decimation has some redundancies, value has been adjusted.",
                                    TOVIX_MESSAGE_WARNING);
            }
        }
        piDecGrid[p + j] = iCentre;
        if (j == 0)
        {
            // The first group has no lower neighbours, because the entries before it belong to the
            // full-resolution part. The second condition keeps a very small q from being overrun.
            for (T_INT k = 1; k <= n && p + k < p + q; k++)
                piDecGrid[p + k] = iCentre + k;
        }
        else if (j + 1 == q)
        {
            // The last group has no upper neighbours: its centre is the final grid entry.
            for (T_INT k = 1; k <= n; k++)
                piDecGrid[p + j - k] = iCentre - k;
        }
        else
        {
            for (T_INT k = 1; k <= n; k++)
            {
                piDecGrid[p + j - k] = iCentre - k;
                // Upper neighbours are written only while they still fall inside the q entries of
                // the grid.
                if (p + j + k < p + q)
                    piDecGrid[p + j + k] = iCentre + k;
            }
        }
    }
}

int TovixAlgCoreCommonFilterbankProcessedSubbands(tTovixAlgCoreMemManagement* psMemManagement, T_BOOL bFbDecEnabled,
                                                  T_FLOAT fDecFactor, T_FLOAT* pfMainCutoffFreq,
                                                  T_INT iNumNeighboringBins, T_FLOAT fBandwidth, T_FLOAT fSampleRate,
                                                  T_INT iFftSize, T_INT* piNumSubbands)
{
    // Nearest bin to the bandwidth: 7000 Hz at 16000 Hz with N = 512 gives w = 224, hence 225
    // subbands counting bin 0.
    const T_INT w = static_cast<T_INT>(fBandwidth / fSampleRate * static_cast<T_FLOAT>(iFftSize) + 0.5f);
    T_INT iNumSubbands = w + 1;
    if (bFbDecEnabled)
    {
        T_INT iFull = 0, iDec = 0, iGrid = 0, iCenter = 0;
        // This call may change *pfMainCutoffFreq, and the caller sees the change. The comparison
        // and the grid below have to use the adjusted value, since the counts belong to it.
        TovixAlgCoreCommonFilterbankCalcDecGridSize(fDecFactor, pfMainCutoffFreq, iNumNeighboringBins, fSampleRate,
                                                    iFftSize, &iFull, &iDec, &iGrid, &iCenter);
        iNumSubbands = iGrid;
        if (fBandwidth > *pfMainCutoffFreq && iGrid > 0)
        {
            T_INT* piDecGrid = nullptr;
            // On this failure *piNumSubbands is left as it was, so the caller must look at the
            // return value first.
            if (TovixAlgCoreMemmanAlloc1D(&piDecGrid, iGrid, sizeof(T_INT), "piDecGrid", psMemManagement) != 0)
                return 1;
            TovixAlgCoreCommonFilterbankCalcDecGrid(piDecGrid, iFull, iDec, iNumNeighboringBins, iFftSize,
                                                    *pfMainCutoffFreq, fSampleRate);
            // Searches from the top for the last grid entry not above bin w, which relies on
            // ascending entries. Its index plus one is the number of subbands; the temporary grid
            // is released before that.
            T_INT i = iGrid - 1;
            while (i > 0 && piDecGrid[i] > w)
                --i;
            TovixAlgCoreMemmanFree1D(&piDecGrid, iGrid, sizeof(T_INT), psMemManagement);
            iNumSubbands = i + 1;
        }
    }
    // The grid routine may give any size: callers index rows of N/2 + 1 bins.
    const T_INT iNumBins = iFftSize / 2 + 1;
    iNumSubbands = iNumSubbands > iNumBins ? iNumBins : iNumSubbands;
    *piNumSubbands = iNumSubbands < 1 ? 1 : iNumSubbands;
    return 0;
}

bool TovixAlgCoreCommonFilterbankDecGridValid(const T_INT* piDecGrid, T_INT iDecGridSize, T_INT iFftSize)
{
    // With 0 at the start, N/2 at the end and strictly rising entries between, each index lies
    // within the spectrum and no bin occurs twice. The null test is needed because Init also comes
    // here when the grid was not allocated.
    if (piDecGrid == nullptr || iDecGridSize < 2 || piDecGrid[0] != 0 || piDecGrid[iDecGridSize - 1] != iFftSize / 2)
        return false;
    for (T_INT i = 1; i < iDecGridSize; i++)
        if (piDecGrid[i] <= piDecGrid[i - 1])
            return false;
    return true;
}

tTovixAlgCoreCommonFilterbankAnalysis* TovixAlgCoreCommonFilterbankAnalysisInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, const char* pcOverrideKey, const char* pcSuffix,
    T_BOOL bLowDelay, T_INT iFftSize, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels,
    T_INT iNumBiquads)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // Sizes the arrays below depend on: refuse what cannot work instead of
    // allocating negative or empty blocks.
    if (iFftSize < 2 || iFrameshift < 1 || iFrameshift > iFftSize || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        char pcText[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "Analysis filterbank: FFT size %d and frameshift %d cannot be used.", iFftSize,
                                 iFrameshift);
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tFbAna* psFb = TovixAlgCoreCommonFilterbankCreate<tFbAna>(
        &kType, psMemParent, psProfilerParent, pcOverrideKey, pcSuffix, iFftSize, iFrameshift, fSampleRate,
        iNumChannels, iNumBiquads, psConfig, pcPrefix, kDefaultCutoff, kDefaultDecFactor);
    if (psFb == nullptr)
        return nullptr;
    // Samples carried over from earlier frames: 512 - 128 = 384 for N = 512 and R = 128.
    psFb->iNumOldSamples = iFftSize - iFrameshift;
    // In demo mode full spectra leave the analysis.
    if (psFb->bDemoMode)
        psFb->bFbDecEnabled = 0;

    if (psFb->bFbDecEnabled)
    {
        // Sets the counts that the size of piDecGrid in kArrays depends on, so it has to come
        // before that allocation.
        TovixAlgCoreCommonFilterbankSizeDecGrid(psFb);
        // An impossible grid size (or no room for it) is treated like an
        // invalid grid.
        if (psFb->iDecGridSize >= 1 && psFb->iDecGridSize <= iFftSize / 2 + 1 &&
            TovixAlgCoreModuleAllocArray(&kType, psFb, "piDecGrid") == 0)
            TovixAlgCoreCommonFilterbankCalcDecGrid(psFb->piDecGrid, psFb->iNumFullResBins, psFb->iNumDecBins,
                                                    psFb->iNumNeighboringBins, iFftSize, psFb->fMainCutoffFreq,
                                                    fSampleRate);
        // One check handles an impossible size, a failed allocation and an unsuitable grid, since
        // piDecGrid is still null in the first two cases. None of them fails the init; the
        // filterbank goes on with full spectra.
        if (!TovixAlgCoreCommonFilterbankDecGridValid(psFb->piDecGrid, psFb->iDecGridSize, iFftSize))
        {
            TovixAlgCoreModuleFreeArray(&kType, psFb, "piDecGrid");
            TovixAlgCoreCommonFilterbankDropDecimation(psFb);
        }
    }
    // Runs after the decision on decimation because pcFftBuffer is needed only with it; otherwise
    // the FFT writes straight into the caller's spectrum.
    if (TovixAlgCoreModuleAllocArrays(&kType, psFb) != 0 ||
        (psFb->bFbDecEnabled && TovixAlgCoreModuleAllocArray(&kType, psFb, "pcFftBuffer") != 0) ||
        TovixAlgCoreCommonFilterbankMakeParts(psFb, &tFbAna::psPreEmphasis, psConfig, pcPrefix, "PreEmphase") != 0)
    {
        TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
        return nullptr;
    }
    // The aligned pointers are views into the blocks. The blocks remain the owners, so these
    // pointers must not be freed.
    psFb->pfBufferWindowed = TovixAlgCoreCommonFilterbankAlign64(psFb->pfBufferWindowedBlock);
    psFb->pfWindow = TovixAlgCoreCommonFilterbankAlign64(psFb->pfWindowBlock);
    for (int c = 0; c < iNumChannels; c++)
        psFb->ppfBuffer[c] = TovixAlgCoreCommonFilterbankAlign64(psFb->ppfBufferBlock[c]);
    TovixPalSet1DFloatToHannWindow(psFb->pfWindow, iFftSize);
    // At half overlap the window is the square root of a Hann window, so applying the same root
    // again at synthesis gives a full Hann window, whose overlapping halves add up to a constant.
    // The low-delay window below needs N = 4R or 8R and so does not replace this one.
    if (iFftSize == 2 * iFrameshift)
        TovixPal1DFloatSqrtToDest(psFb->pfWindow, psFb->pfWindow, iFftSize);
    if (bLowDelay)
    {
        // The prototype is sampled with an integer step, so N must divide
        // its length.
        if ((iFftSize == 8 * iFrameshift || iFftSize == 4 * iFrameshift) &&
            iFftSize <= TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH && TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH % iFftSize == 0)
        {
            T_FLOAT pfPrototype[TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH];
            TovixAlgCoreCommonFilterbankLowDelayAnalysisWindow(pfPrototype);
            // Takes evenly spaced points of the prototype: with 1024 points and N = 512 the step
            // is 2. If the sizes do not suit, the Hann window already in pfWindow stays.
            const int iStep = TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH / iFftSize;
            for (int i = 0; i < iFftSize; i++)
                psFb->pfWindow[i] = pfPrototype[i * iStep];
        }
        else
        {
            TovixAlgCoreMessage("Filterbank could not be configured for low delay. Standard Hann windows used.",
                                TOVIX_MESSAGE_WARNING);
        }
    }
    return psFb;
}

namespace
{

// One channel's frame: the R new samples over the R oldest of the ring (two
// pieces when they reach its end), then window and transform; psRng null:
// the process-wide generator gives the spectra of a silent history.
void channelFrame(const tFbAna* psFb, T_FLOAT* pfRing, T_INT iStart, const T_FLOAT* pfIn, bool bTransform,
                  tTovixAlgCorePalFft* psFft, T_FLOAT* pfWindowed, tTovixAlgCoreComplex* pcFull, tTovixPalRng* psRng,
                  tTovixAlgCoreComplex* pcSpectrum)
{
    const int N = psFb->iFftSize;
    const int R = psFb->iFrameshift;
    const int iBins = N / 2 + 1;
    // An invalid position falls back to the start of the ring, which keeps the copies below within
    // its N samples.
    if (iStart < 0 || iStart >= N)
        iStart = 0;
    // With N = 512, R = 200 and a start of 400, 112 samples fill the end of the ring and 88 go to
    // its front. The oldest sample is then at 600 - 512 = 88. A single subtraction is enough
    // because Init refuses a frameshift above N.
    const int iHead = N - iStart < R ? N - iStart : R;
    int iNewStart = iStart + R;
    if (iNewStart >= N)
        iNewStart -= N;
    std::memcpy(pfRing + iStart, pfIn, static_cast<size_t>(iHead) * sizeof(T_FLOAT));
    if (iHead < R)
        std::memcpy(pfRing, pfIn + iHead, static_cast<size_t>(R - iHead) * sizeof(T_FLOAT));
    // Without a transform the history still advances, so a later frame finds the right past
    // samples. The spectrum is not written.
    if (!bTransform)
        return;
    // Order does not matter to the silence test.
    if (TovixAlgCoreCommonFilterbankIsSilent(pfRing, N))
    {
        // A silent history skips the window and the FFT and gets tiny random values instead. All
        // N/2 + 1 bins are filled, with decimation too.
        if (psRng != nullptr)
            TovixPalRngSet1DComplexToRandomSpectrum(psRng, pcSpectrum, iBins, 1e-10f, 1e-10f);
        else
            TovixPalSet1DComplexToRandomSpectrum(pcSpectrum, iBins, 1e-10f, 1e-10f);
        return;
    }
    // Window x history (oldest first: ring[start ... N), ring[0 ... start))
    // straight into the aligned work row, which the FFT then reads in place.
    TovixAlgCoreCommonFilterbankWindowRing(psFb->pfWindow, pfRing, iNewStart, N, pfWindowed);
    if (!psFb->bFbDecEnabled)
    {
        TovixAlgCorePalFftForwardReal(psFft, pfWindowed, pcSpectrum);
        return;
    }
    TovixAlgCorePalFftForwardReal(psFft, pfWindowed, pcFull);
    // The order matters: noise goes into the whole row first, then the grid's bins replace its
    // beginning. With 250 grid entries and 257 bins, the last 7 keep the noise; the other way
    // round the result would be lost.
    if (psRng != nullptr)
        TovixPalRngSet1DComplexToTinyNoise(psRng, pcSpectrum, iBins);
    else
        TovixPalSet1DComplexToTinyNoise(pcSpectrum, iBins);
    TovixPalCopy1DComplexByIndex(pcFull, pcSpectrum, psFb->iDecGridSize, psFb->piDecGrid);
}

}  // namespace

void TovixAlgCoreCommonFilterbankAnalysisProcess(tTovixAlgCoreCommonFilterbankAnalysis* psFb, T_FLOAT** ppfInput,
                                                 tTovixAlgCoreComplex** ppcSpectrum)
{
    tTovixAlgCoreProfilerScope sProfileFb(psFb->psProfiler);
    // The filter works in place, so the caller's input rows hold the pre-emphasised samples
    // afterwards. It is left out when switched off or idle.
    if (TovixAlgCoreFieldLoad(&psFb->psPreEmphasis->bActive) && psFb->iNumChannels > 0 &&
        !TovixAlgCoreCommonBiquadIsIdle(psFb->psPreEmphasis))
        TovixAlgCoreCommonBiquadProcess(psFb->psPreEmphasis, ppfInput);
    const int N = psFb->iFftSize;
    // The old position is kept in a local because the shared one moves on before the loop; each
    // channel must write its frame at the same place.
    const int iStart = psFb->iHistoryStart >= 0 && psFb->iHistoryStart < N ? psFb->iHistoryStart : 0;
    // The oldest sample then sits R further on.
    psFb->iHistoryStart = (iStart + psFb->iFrameshift) % N;
    // The channels share one FFT object and one set of work rows, so they are handled one after
    // another.
    for (int c = 0; c < psFb->iNumChannels; c++)
        channelFrame(psFb, psFb->ppfBuffer[c], iStart, ppfInput[c], true, psFb->psFft, psFb->pfBufferWindowed,
                     psFb->pcFftBuffer, nullptr, ppcSpectrum[c]);
}

// Handles one channel without touching iHistoryStart or applying the pre-emphasis; both are left
// to the caller, who passes (iStart + R) % N for the next frame. The ring of iChannel is written
// although psFb is const. The FFT and work rows come from the caller; pcFull is used only with
// decimation.
void TovixAlgCoreCommonFilterbankAnalysisProcessChannel(const tTovixAlgCoreCommonFilterbankAnalysis* psFb,
                                                        T_INT iChannel, T_INT iStart, const T_FLOAT* pfInput,
                                                        T_BOOL bTransform, tTovixAlgCorePalFft* psFft,
                                                        T_FLOAT* pfWindowed, tTovixAlgCoreComplex* pcFull,
                                                        tTovixPalRng* psRng, tTovixAlgCoreComplex* pcSpectrum)
{
    channelFrame(psFb, psFb->ppfBuffer[iChannel], iStart, pfInput, bTransform != 0, psFft, pfWindowed, pcFull, psRng,
                 pcSpectrum);
}

int TovixAlgCoreCommonFilterbankAnalysisReset(tTovixAlgCoreCommonFilterbankAnalysis* psFb)
{
    // iHistoryStart may stay where it is: in a ring of zeros no position differs from another.
    for (int c = 0; c < psFb->iNumChannels; c++)
        TovixPalSet1DFloatToZero(psFb->ppfBuffer[c], psFb->iFftSize);
    if (psFb->bFbDecEnabled && psFb->pcFftBuffer != nullptr)
        TovixPalSet1DComplexToZero(psFb->pcFftBuffer, psFb->iFftSize);
    return TovixAlgCoreCommonBiquadReset(psFb->psPreEmphasis);
}

int TovixAlgCoreCommonFilterbankAnalysisFree(tTovixAlgCoreCommonFilterbankAnalysis* psFb)
{
    // The member pointer tells the shared routine which field holds this side's emphasis filter.
    // Init calls this for a partly built filterbank as well.
    return TovixAlgCoreCommonFilterbankDestroy(&kType, psFb, &tFbAna::psPreEmphasis);
}
