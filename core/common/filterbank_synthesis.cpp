#include "core/common/filterbank_synthesis.h"

#include <cmath>
#include <cstring>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_kernels.h"
#include "core/pal/grid_interpolation.h"
#include "core/pal/pal.h"
#include "core/pal/random_fast.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

const double kPi = 3.14159265358979323846;

const T_FLOAT kDefaultCutoff = 4000.0f;
const T_FLOAT kDefaultDecFactor = 6.0f;
const T_FLOAT kDefaultGain = 0.6f;

typedef tTovixAlgCoreCommonFilterbankSynthesis tFbSyn;

const tTovixAlgCoreParamTable* const kTables[] = {TovixAlgCoreCommonFilterbankDecimationTable<tFbSyn>()};

// B = N/2 + 1 bins.  The grids and the expansion's buffers exist only with
// decimation, the scaled window only for a power-of-two N.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, piDecGrid, ps->iDecGridSize),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, piCenterBinsPos, ps->iNumCenterBins),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, piCenterBinsGrid, ps->iNumCenterBins),
    TOVIX_MODULE_ARRAY(tFbSyn, ppiOLAAddresses, 3, ps->iNumOlaBlocks),
    TOVIX_MODULE_ARRAY(tFbSyn, pfWindow, ps->iWindowLength),
    TOVIX_MODULE_ARRAY(tFbSyn, ppfBufferBlock, ps->iNumChannels, ps->iWindowLength + TOVIX_FB_ALIGN_PAD),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tFbSyn, ppfBuffer, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tFbSyn, pfIfftVectorBlock, ps->iFftSize + TOVIX_FB_ALIGN_PAD),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, piInterpGrid, ps->iFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, pcInterpResultBuffer, ps->iFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, pcInputMeanedWithNB, ps->iNumCenterBins),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, pcComplexNoise, ps->iFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY_MANAGED(tFbSyn, pfWindowScaledBlock, ps->iWindowLength + TOVIX_FB_ALIGN_PAD),
};
const char* const kDecimationGrids[] = {"piDecGrid", "piCenterBinsPos", "piCenterBinsGrid"};
const char* const kExpansionBuffers[] = {"piInterpGrid", "pcInterpResultBuffer", "pcInputMeanedWithNB",
                                         "pcComplexNoise"};
// A profiler record only under a parent record (nothing reads an orphan
// one, and its clock reads are a noticeable part of a small frame).
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFbSyn, "Fbsyn", "Synthesis filterbank", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Allocates the named arrays of the list in turn; false at the first failure.
bool allocNamed(tFbSyn* psFb, const char* const* ppcNames, int iCount)
{
    for (int k = 0; k < iCount; ++k)
        if (TovixAlgCoreModuleAllocArray(&kType, psFb, ppcNames[k]) != 0)
            return false;
    return true;
}

// 512-point Hann window without zero end points.
double hann512(int j)
{
    const double s = std::sin(kPi * (j + 1) / 513.0);
    return s * s;
}

// Analysis prototype in double precision at index i (0 ... 1023), and at a
// fractional index of its falling half.
double analysisPrototype(double i)
{
    if (i < 640.0)
    {
        const double s = std::sin(kPi * (i + 1.0) / 1281.0);
        return s * s * s * s;
    }
    const double s = std::sin(kPi * (1024.0 - i) / 769.0);
    return s * s;
}

// Products P[j] = A[512 + j] * S4[j] of the 4x pair for j < 256; P[j + 256]
// = 1 - P[j] makes the overlap-add at hop 256 exactly 1.  From j = 224 on,
// P[j] = 1 - w[j + 256]^2, so the falling half ends on the squared 512-point
// Hann window; below, a monotone cubic (Fritsch-Carlson) runs through knots
// taken from the reference values of the table (S4 at 0, 64, 128, 325 and
// 383, P at 32, 101 and 192) and joins the tail with its slope.
void lowDelayProducts4(double* pdP)
{
    const int iTailStart = 224;
    const int iKnots = 9;
    const double pdX[iKnots] = {0, 32, 64, 69, 101, 127, 128, 192, iTailStart};
    const double pdY[iKnots] = {3.5114e-4 * analysisPrototype(512),
                                0.0766,
                                0.24381 * analysisPrototype(576),
                                1.0 - 1.54019 * analysisPrototype(837),
                                0.4925,
                                1.0 - 1.21631 * analysisPrototype(895),
                                0.69957 * analysisPrototype(640),
                                0.9765,
                                1.0 - hann512(iTailStart + 256) * hann512(iTailStart + 256)};
    double pdSlope[iKnots];
    double pdDelta[iKnots - 1];
    for (int k = 0; k < iKnots - 1; k++)
        pdDelta[k] = (pdY[k + 1] - pdY[k]) / (pdX[k + 1] - pdX[k]);
    pdSlope[0] = pdDelta[0];
    for (int k = 1; k < iKnots - 1; k++)
    {
        if (pdDelta[k - 1] * pdDelta[k] <= 0.0)
        {
            pdSlope[k] = 0.0;
            continue;
        }
        const double h0 = pdX[k] - pdX[k - 1], h1 = pdX[k + 1] - pdX[k];
        const double w1 = 2.0 * h1 + h0, w2 = h1 + 2.0 * h0;
        pdSlope[k] = (w1 + w2) / (w1 / pdDelta[k - 1] + w2 / pdDelta[k]);
    }
    // The synthesis prototype peaks at 325: there d/dj [(1 - P) / A] = 0.
    const double dA = analysisPrototype(837.5) - analysisPrototype(836.5);
    pdSlope[3] = -(1.0 - pdY[3]) * dA / analysisPrototype(837);
    // Slope of 1 - sin^4(pi (j + 257) / 513) where the tail begins.
    const double dTheta = kPi * (iTailStart + 257) / 513.0;
    pdSlope[iKnots - 1] =
        -4.0 * std::pow(std::sin(dTheta), 3) * std::cos(dTheta) * kPi / 513.0;
    int k = 0;
    for (int j = 0; j < 256; j++)
    {
        if (j >= iTailStart)
        {
            const double w = hann512(j + 256);
            pdP[j] = 1.0 - w * w;
        }
        else
        {
            while (k < iKnots - 2 && j >= pdX[k + 1])
                k++;
            const double h = pdX[k + 1] - pdX[k];
            const double s = (j - pdX[k]) / h;
            const double s2 = s * s, s3 = s2 * s;
            pdP[j] = (2 * s3 - 3 * s2 + 1) * pdY[k] + (s3 - 2 * s2 + s) * h * pdSlope[k] +
                     (-2 * s3 + 3 * s2) * pdY[k + 1] + (s3 - s2) * h * pdSlope[k + 1];
        }
        pdP[j + 256] = 1.0 - pdP[j];
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFilterbankSynthesisGetType()
{
    return &kType;
}

void TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow8(T_FLOAT* pfWindow)
{
    for (int j = 0; j < TOVIX_FB_LOW_DELAY_SYNTHESIS_LENGTH; j++)
    {
        double dSum = 0.0;
        for (int k = 0; k < 4; k++)
        {
            const double w = hann512(j % 128 + 128 * k);
            dSum += w * w;
        }
        const double w = hann512(j);
        pfWindow[j] = static_cast<T_FLOAT>(w * w / (analysisPrototype(512 + j) * dSum));
    }
}

void TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow4(T_FLOAT* pfWindow)
{
    double pdP[TOVIX_FB_LOW_DELAY_SYNTHESIS_LENGTH];
    lowDelayProducts4(pdP);
    for (int j = 0; j < TOVIX_FB_LOW_DELAY_SYNTHESIS_LENGTH; j++)
        pfWindow[j] = static_cast<T_FLOAT>(pdP[j] / analysisPrototype(512 + j));
}

void TovixAlgCoreCommonFilterbankCalcDecGridCenters(T_INT* piDecGrid, T_INT* piCenterBinsPos, T_INT* piCenterBinsGrid,
                                                    T_INT iNumFullResBins, T_INT iNumDecBins,
                                                    T_INT iNumNeighboringBins, T_INT iNumCenterBins, T_INT iFftSize,
                                                    T_FLOAT fMainCutoffFreq, T_FLOAT fSampleRate)
{
    TovixAlgCoreCommonFilterbankCalcDecGrid(piDecGrid, iNumFullResBins, iNumDecBins, iNumNeighboringBins, iFftSize,
                                            fMainCutoffFreq, fSampleRate);
    const T_INT p = iNumFullResBins;
    const T_INT m = 2 * iNumNeighboringBins + 1;
    for (T_INT i = 0; i < iNumCenterBins; i++)
    {
        const T_INT iPos = i < p ? i : p + (i - p) * m;
        piCenterBinsPos[i] = iPos;
        piCenterBinsGrid[i] = iPos < p + iNumDecBins ? piDecGrid[iPos] : -1;
    }
}

tTovixAlgCoreCommonFilterbankSynthesis* TovixAlgCoreCommonFilterbankSynthesisInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, const char* pcOverrideKey, const char* pcSuffix,
    T_BOOL bLowDelay, T_INT iFftSize, T_INT iWindowLength, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumChannels, T_INT iNumBiquads)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    char pcText[TOVIX_TEXT_SIZE];
    // The window is padded up to a multiple of R; it must still fit into the
    // transform.
    const T_INT L0 = iWindowLength;
    T_INT L = L0, g = 0;
    if (iFrameshift >= 1 && L0 % iFrameshift != 0)
    {
        L = iFrameshift * (L0 / iFrameshift + 1);
        g = L - L0;
    }
    if (iFftSize < 2 || iFrameshift < 1 || L0 < 1 || L > iFftSize || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "Synthesis filterbank: FFT size %d, window length %d and frameshift %d cannot be used.",
                                 iFftSize, iWindowLength, iFrameshift);
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The decimation keys are the bare keys, whatever the prefix.
    tFbSyn* psFb = TovixAlgCoreCommonFilterbankCreate<tFbSyn>(
        &kType, psMemParent, psProfilerParent, pcOverrideKey, pcSuffix, iFftSize, iFrameshift, fSampleRate,
        iNumChannels, iNumBiquads, psConfig, "", kDefaultCutoff, kDefaultDecFactor);
    if (psFb == nullptr)
        return nullptr;
    psFb->fNoiseGainRe = kDefaultGain;
    psFb->fNoiseGainIm = kDefaultGain;
    psFb->iWindowLength = L;
    psFb->iWindowOffset = iFftSize - L;
    psFb->iNumOlaBlocks = L / iFrameshift;
    psFb->iOlaIndex = 0;

    const T_INT iBins = iFftSize / 2 + 1;
    const T_INT iBlocks = psFb->iNumOlaBlocks;
    if (psFb->bFbDecEnabled)
    {
        TovixAlgCoreCommonFilterbankSizeDecGrid(psFb);
        bool bValid = psFb->iDecGridSize >= 2 && psFb->iDecGridSize <= iBins && psFb->iNumCenterBins >= 2 &&
                      psFb->iNumCenterBins <= psFb->iDecGridSize;
        if (bValid)
        {
            if (!allocNamed(psFb, kDecimationGrids, TOVIX_MODULE_COUNT(kDecimationGrids)))
            {
                TovixAlgCoreCommonFilterbankSynthesisFree(psFb);
                return nullptr;
            }
            TovixAlgCoreCommonFilterbankCalcDecGridCenters(psFb->piDecGrid, psFb->piCenterBinsPos,
                                                           psFb->piCenterBinsGrid, psFb->iNumFullResBins,
                                                           psFb->iNumDecBins, psFb->iNumNeighboringBins,
                                                           psFb->iNumCenterBins, iFftSize, psFb->fMainCutoffFreq,
                                                           fSampleRate);
            // The centre table must run from bin 0 to the Nyquist bin too,
            // or the interpolation cannot cover the spectrum.
            bValid = TovixAlgCoreCommonFilterbankDecGridValid(psFb->piDecGrid, psFb->iDecGridSize, iFftSize) &&
                     TovixAlgCoreCommonFilterbankDecGridValid(psFb->piCenterBinsGrid, psFb->iNumCenterBins,
                                                              iFftSize) &&
                     psFb->piCenterBinsPos[psFb->iNumCenterBins - 1] == psFb->iDecGridSize - 1;
        }
        if (!bValid)
        {
            for (const char* pcGrid : kDecimationGrids)
                TovixAlgCoreModuleFreeArray(&kType, psFb, pcGrid);
            TovixAlgCoreCommonFilterbankDropDecimation(psFb);
        }
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, psFb) != 0 ||
        (psFb->bFbDecEnabled && !allocNamed(psFb, kExpansionBuffers, TOVIX_MODULE_COUNT(kExpansionBuffers))) ||
        ((iFftSize & (iFftSize - 1)) == 0 &&
         TovixAlgCoreModuleAllocArray(&kType, psFb, "pfWindowScaledBlock") != 0) ||
        TovixAlgCoreCommonFilterbankMakeParts(psFb, &tFbSyn::psDeEmphasis, psConfig, pcPrefix, "DeEmphase") != 0)
    {
        TovixAlgCoreCommonFilterbankSynthesisFree(psFb);
        return nullptr;
    }
    for (T_INT i = 0; i < iBlocks; i++)
    {
        psFb->ppiOLAAddresses[0][i] = iFrameshift * i;
        psFb->ppiOLAAddresses[1][i] = iFrameshift * (i - 1);
        psFb->ppiOLAAddresses[2][i] = L - iFrameshift * i;
    }
    psFb->ppiOLAAddresses[1][0] = iFrameshift * (iBlocks - 1);
    psFb->pfIfftVector = TovixAlgCoreCommonFilterbankAlign64(psFb->pfIfftVectorBlock);
    if (psFb->pfWindowScaledBlock != nullptr)
        psFb->pfWindowScaled = TovixAlgCoreCommonFilterbankAlign64(psFb->pfWindowScaledBlock);
    for (T_INT ch = 0; ch < iNumChannels; ch++)
        psFb->ppfBuffer[ch] = TovixAlgCoreCommonFilterbankAlign64(psFb->ppfBufferBlock[ch]);
    if (psFb->bFbDecEnabled)
        for (T_INT i = 0; i < iBins; i++)
            psFb->piInterpGrid[i] = i;
    T_FLOAT* pfWindow = psFb->pfWindow;
    TovixPalSet1DFloatToHannWindow(pfWindow + g, L0);
    if (iFftSize == 2 * iFrameshift)
        TovixPal1DFloatSqrtToDest(pfWindow, pfWindow, L);
    const T_FLOAT fEnergy = TovixPalGetSumOfSquares1DFloat(pfWindow, L);
    TovixPalMult1DFloatWithScalar(pfWindow, static_cast<T_FLOAT>(iFrameshift) / fEnergy, L);
    if (bLowDelay)
    {
        // The 512-value prototypes pair with the last half of the analysis
        // prototype, so the window must cover exactly the last N/2 samples
        // of the transform, sampled with an integer step.
        const bool bFits = iFftSize <= TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH &&
                           TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH % iFftSize == 0 && 2 * L == iFftSize;
        if (bFits && (iFftSize == 8 * iFrameshift || iFftSize == 4 * iFrameshift))
        {
            T_FLOAT pfPrototype[TOVIX_FB_LOW_DELAY_SYNTHESIS_LENGTH];
            if (iFftSize == 8 * iFrameshift)
                TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow8(pfPrototype);
            else
                TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow4(pfPrototype);
            const int iStep = TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH / iFftSize;
            for (int l = 0; l < L; l++)
                pfWindow[l] = pfPrototype[l * iStep];
        }
        else
        {
            TovixAlgCoreMessage("Filterbank could not be configured for low delay. Standard Hann windows used.",
                                TOVIX_MESSAGE_WARNING);
        }
    }
    if (psFb->pfWindowScaled != nullptr)
    {
        const T_FLOAT fScale = 1.0f / static_cast<T_FLOAT>(iFftSize);
        for (T_INT l = 0; l < L; l++)
            psFb->pfWindowScaled[l] = psFb->pfWindow[l] * fScale;
    }
    return psFb;
}

// Expands a decimated spectrum (in place) to all N/2 + 1 bins.
// bDemoMode and the two noise gains are this frame's copies of the fields a
// tab may write.
static void expandDecimatedSpectrum(tTovixAlgCoreCommonFilterbankSynthesis* psFb, tTovixAlgCoreComplex* pcSpectrum,
                                    bool bDemoMode, T_FLOAT fNoiseGainRe, T_FLOAT fNoiseGainIm)
{
    const T_INT iBins = psFb->iFftSize / 2 + 1;
    const T_INT* piDecGrid = psFb->piDecGrid;
    if (bDemoMode)
    {
        // In place: the grid increases, so entry i reads a bin at or behind i
        // that has not been overwritten yet.
        for (T_INT i = 0; i < psFb->iDecGridSize; i++)
            pcSpectrum[i] = pcSpectrum[piDecGrid[i]];
    }
    TovixPalSet1DComplexToRandomUniform(iBins, psFb->pcComplexNoise, fNoiseGainRe, fNoiseGainIm);
    if (psFb->iNumNeighboringBins > 0)
    {
        TovixAlgCoreSmoothOnGridComplex(pcSpectrum, psFb->piCenterBinsPos, psFb->iNumCenterBins,
                                        psFb->iNumNeighboringBins, psFb->iNumFullResBins, psFb->pcInputMeanedWithNB);
        TovixAlgCoreInterpolateLinearComplex(psFb->pcInputMeanedWithNB, psFb->piCenterBinsGrid, psFb->iNumCenterBins,
                                             psFb->pcInterpResultBuffer, psFb->piInterpGrid, iBins);
    }
    else
    {
        TovixAlgCoreInterpolateLinearComplex(pcSpectrum, piDecGrid, psFb->iDecGridSize, psFb->pcInterpResultBuffer,
                                             psFb->piInterpGrid, iBins);
    }
    TovixPalMult1DComplexWith1DComplex(psFb->pcComplexNoise, psFb->pcInterpResultBuffer, iBins);
    for (T_INT i = 0; i < psFb->iDecGridSize; i++)
        psFb->pcInterpResultBuffer[piDecGrid[i]] = pcSpectrum[i];
    TovixPalCopy1DComplex(psFb->pcInterpResultBuffer, pcSpectrum, iBins);
}

// One channel's frame from a full spectrum: inverse transform in pfIfft (N
// floats, 64-byte aligned) with psFft, window and overlap-add at block
// position b of the channel's ring, R samples out.  psRng null: the
// process-wide generator gives the output of a silent spectrum.
static void channelFrame(const tFbSyn* psFb, T_INT iChannel, T_INT b, const tTovixAlgCoreComplex* pcSpectrum,
                         tTovixAlgCorePalFft* psFft, T_FLOAT* pfIfft, tTovixPalRng* psRng, T_FLOAT* pfOutput)
{
    const T_INT R = psFb->iFrameshift;
    const T_INT iBins = psFb->iFftSize / 2 + 1;
    if (TovixAlgCoreCommonFilterbankIsSilent(reinterpret_cast<const T_FLOAT*>(pcSpectrum), 2 * iBins))
    {
        if (psRng != nullptr)
            for (T_INT i = 0; i < R; i++)
                pfOutput[i] = 1e-10f * TovixPalRngSymmetric(psRng);
        else
            TovixPalSet1DFloatToRandomUniform(R, pfOutput, 1e-10f);
        return;
    }
    const T_FLOAT* pfWindowUsed = psFb->pfWindowScaled;
    if (pfWindowUsed != nullptr)
        TovixAlgCorePalFftInverseRealUnscaled(psFft, pcSpectrum, pfIfft);
    else
    {
        TovixAlgCorePalFftInverseReal(psFft, pcSpectrum, pfIfft);
        pfWindowUsed = psFb->pfWindow;
    }
    // Window, overlap-add and output in one pass (see the kernels).
    TovixAlgCoreCommonFilterbankOverlapAdd(psFb->ppfBuffer[iChannel], pfIfft + psFb->iWindowOffset, pfWindowUsed,
                                           pfOutput, psFb->iWindowLength, R, b);
}

void TovixAlgCoreCommonFilterbankSynthesisProcess(tTovixAlgCoreCommonFilterbankSynthesis* psFb,
                                                  tTovixAlgCoreComplex** ppcSpectrum, T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfileFb(psFb->psProfiler);
    const T_INT b = psFb->ppiOLAAddresses[0][psFb->iOlaIndex];
    // The decimation path exists only on instances created with it.  The
    // demonstration switch and the noise gains are written by the tab while
    // processing runs: one copy each serves every channel of this frame.
    const bool bDecimated = TovixAlgCoreFieldLoad(&psFb->bFbDecEnabled) && psFb->piDecGrid != nullptr;
    const bool bDemoMode = TovixAlgCoreFieldLoad(&psFb->bDemoMode) != 0;
    const T_FLOAT fNoiseGainRe = TovixAlgCoreFieldLoad(&psFb->fNoiseGainRe);
    const T_FLOAT fNoiseGainIm = TovixAlgCoreFieldLoad(&psFb->fNoiseGainIm);
    for (T_INT ch = 0; ch < psFb->iNumChannels; ch++)
    {
        if (bDecimated)
            expandDecimatedSpectrum(psFb, ppcSpectrum[ch], bDemoMode, fNoiseGainRe, fNoiseGainIm);
        channelFrame(psFb, ch, b, ppcSpectrum[ch], psFb->psFft, psFb->pfIfftVector, nullptr, ppfOutput[ch]);
    }
    psFb->iOlaIndex++;
    if (psFb->iOlaIndex >= psFb->iNumOlaBlocks)
        psFb->iOlaIndex = 0;
    if (TovixAlgCoreFieldLoad(&psFb->psDeEmphasis->bActive) && psFb->iNumChannels > 0 &&
        !TovixAlgCoreCommonBiquadIsIdle(psFb->psDeEmphasis))
        TovixAlgCoreCommonBiquadProcess(psFb->psDeEmphasis, ppfOutput);
}

T_INT TovixAlgCoreCommonFilterbankSynthesisNextBlock(tTovixAlgCoreCommonFilterbankSynthesis* psFb)
{
    const T_INT b = psFb->ppiOLAAddresses[0][psFb->iOlaIndex];
    psFb->iOlaIndex++;
    if (psFb->iOlaIndex >= psFb->iNumOlaBlocks)
        psFb->iOlaIndex = 0;
    return b;
}

void TovixAlgCoreCommonFilterbankSynthesisProcessChannel(const tTovixAlgCoreCommonFilterbankSynthesis* psFb,
                                                         T_INT iChannel, T_INT iBlock,
                                                         const tTovixAlgCoreComplex* pcSpectrum,
                                                         tTovixAlgCorePalFft* psFft, T_FLOAT* pfIfft,
                                                         struct tTovixPalRng* psRng, T_FLOAT* pfOutput)
{
    channelFrame(psFb, iChannel, iBlock, pcSpectrum, psFft, pfIfft, psRng, pfOutput);
}

int TovixAlgCoreCommonFilterbankSynthesisReset(tTovixAlgCoreCommonFilterbankSynthesis* psFb)
{
    for (T_INT ch = 0; ch < psFb->iNumChannels; ch++)
        TovixPalSet1DFloatToZero(psFb->ppfBuffer[ch], psFb->iWindowLength);
    if (psFb->pcInterpResultBuffer != nullptr)
        TovixPalSet1DComplexToZero(psFb->pcInterpResultBuffer, psFb->iFftSize / 2 + 1);
    if (psFb->pcComplexNoise != nullptr)
        TovixPalSet1DComplexToZero(psFb->pcComplexNoise, psFb->iFftSize / 2 + 1);
    psFb->iOlaIndex = 0;
    return TovixAlgCoreCommonBiquadReset(psFb->psDeEmphasis);
}

int TovixAlgCoreCommonFilterbankSynthesisFree(tTovixAlgCoreCommonFilterbankSynthesis* psFb)
{
    return TovixAlgCoreCommonFilterbankDestroy(&kType, psFb, &tFbSyn::psDeEmphasis);
}
