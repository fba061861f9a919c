#include "core/syseval/comsys_dtmf.h"

#include "core/common/filterbank_analysis.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const kTovixComsysIniFile = "comsys.ini";
const char* const kTovixComsysDtmfFilterbankPrefix = "Biquad";
const char* const kTovixComsysDtmfEmphasisPrefix = "BiquadPreEmphase";

namespace
{

typedef tTovixAlgCoreSysevalComsysDtmf tDtmf;

const T_INT kHighTones[TOVIX_COMSYS_DTMF_TONES] = {1209, 1336, 1477, 1633};
const T_INT kLowTones[TOVIX_COMSYS_DTMF_TONES] = {697, 770, 852, 941};
// Row: low tone, column: high tone.
const T_INT kKeyCodes[TOVIX_COMSYS_DTMF_TONES][TOVIX_COMSYS_DTMF_TONES] = {
    {1, 2, 3, 0},
    {4, 5, 6, 0},
    {7, 8, 9, 0},
    {10, 11, 12, 0},
};
// A tone wins its group when its power exceeds this many times the rest of
// the group ...
const T_FLOAT kDominance = 8.0f;
// ... and this many times the power at twice its bin stays below its own.
const T_FLOAT kHarmonicVeto = 4.0f;

// The checks a tone pair passes on top of the group rule, so that speech,
// music and one tone of a pair in noise do not make keys.  The frame's
// power is taken in the telephone band up to this frequency (Hz), where
// the speech and the noise of a phone line are:
const double kBandTop = 3400.0;
// the two tones together hold at least this share of the frame's power ...
const T_FLOAT kPairShare = 0.8f;
// ... each of them at least this share (a weaker tone 8 dB under the other
// holds about 0.14 of the pair) ...
const T_FLOAT kToneShare = 0.05f;
// ... and neither is more than 10 dB above the other (twist: 8 dB either
// way is accepted, with room for a tone that lies between bins).
const T_FLOAT kTwist = 10.0f;

const tTovixAlgCoreParam kDtmfKeys[] = {
    TOVIX_PARAM(tDtmf, iSpace, "iSpace").byDefault(2).min(0),
    // Sizes beyond 65536 points (1.5 s at 44.1 kHz) are refused by the reader.
    TOVIX_PARAM(tDtmf, iFftSize, "iFftSize").byDefault(2048).range(2, 65536),
};
const tTovixAlgCoreParamTable kDtmfTable = TOVIX_PARAM_TABLE("Dtmf detection", kDtmfKeys);
const tTovixAlgCoreParamTable* const kDtmfTables[] = {&kDtmfTable};

const tTovixAlgCoreModuleArray kDtmfArrays[] = {
    TOVIX_MODULE_ARRAY(tDtmf, pfIn, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDtmf, pfPsd, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tDtmf, pcFft, ps->iFftSize),
};
const tTovixAlgCoreModuleType kDtmfType =
    TOVIX_MODULE_TYPE(tDtmf, "Dtmf", "Dtmf detection", TOVIX_MODULE_PROFILER_ALWAYS, kDtmfArrays,
                      TOVIX_MODULE_COUNT(kDtmfArrays), kDtmfTables, TOVIX_MODULE_COUNT(kDtmfTables));

// Index of the tone that wins its group, -1 for none.
T_INT winningTone(const T_FLOAT* pfPsd, const T_INT* piBins)
{
    T_FLOAT fSum = 0.0f;
    for (int i = 0; i < TOVIX_COMSYS_DTMF_TONES; i++)
        fSum += pfPsd[piBins[i]];
    for (int i = 0; i < TOVIX_COMSYS_DTMF_TONES; i++)
    {
        const T_FLOAT fPower = pfPsd[piBins[i]];
        if (fPower > kDominance * (fSum - fPower))
            return kHarmonicVeto * pfPsd[2 * piBins[i]] > fPower ? -1 : i;
    }
    return -1;
}

// Power of a tone: its bin and the two on either side, the main lobe of
// the window also for a tone 1.5 % off its nominal frequency (up to 1.3
// bins away at 2048 points and 44.1 kHz).
T_FLOAT toneEnergy(const T_FLOAT* pfPsd, T_INT iBin, T_INT iBins)
{
    T_FLOAT fSum = 0.0f;
    for (int k = iBin - 2; k <= iBin + 2; k++)
        if (k >= 0 && k < iBins)
            fSum += pfPsd[k];
    return fSum;
}

// True when the two winning tones make a key: together they dominate the
// frame's power, neither is buried, and their twist is within bounds.
bool validPair(const tDtmf* ps, const T_FLOAT* pfPsd, T_INT iLow, T_INT iHigh)
{
    const int iBins = ps->iFftSize / 2 + 1;
    const int iBandBins = std::min(iBins, int(kBandTop / double(ps->fSampleRate) * ps->iFftSize) + 1);
    T_FLOAT fFrame = 0.0f;
    for (int k = 0; k < iBandBins; k++)
        fFrame += pfPsd[k];
    const T_FLOAT fLow = toneEnergy(pfPsd, ps->piLowBin[iLow], iBins);
    const T_FLOAT fHigh = toneEnergy(pfPsd, ps->piHighBin[iHigh], iBins);
    if (!(fFrame > 0.0f) || fLow + fHigh < kPairShare * fFrame)
        return false;
    if (fLow < kToneShare * fFrame || fHigh < kToneShare * fFrame)
        return false;
    return fHigh <= kTwist * fLow && fLow <= kTwist * fHigh;
}

// True when the bins tell the four tones of a group apart: none in bin 0,
// strictly increasing, twice the highest inside the spectrum.
bool groupFits(const T_INT* piBins, T_INT iFftSize)
{
    if (piBins[0] < 1)
        return false;
    for (int i = 1; i < TOVIX_COMSYS_DTMF_TONES; i++)
        if (piBins[i] <= piBins[i - 1])
            return false;
    return 2 * piBins[TOVIX_COMSYS_DTMF_TONES - 1] <= iFftSize / 2;
}

void refuse(const char* pcFormat, double dValue, int iValue)
{
    char pcText[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcText, sizeof(pcText), pcFormat, dValue, iValue);
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysDtmfGetType()
{
    return &kDtmfType;
}

T_INT TovixAlgCoreSysevalComsysDtmfKeyCode(T_INT iLowIndex, T_INT iHighIndex)
{
    if (iLowIndex < 0 || iLowIndex >= TOVIX_COMSYS_DTMF_TONES || iHighIndex < 0 ||
        iHighIndex >= TOVIX_COMSYS_DTMF_TONES)
        return TOVIX_COMSYS_DTMF_NO_KEY;
    return kKeyCodes[iLowIndex][iHighIndex];
}

T_INT TovixAlgCoreSysevalComsysDtmfBin(T_INT iFrequency, T_FLOAT fSampleRate, T_INT iFftSize)
{
    return static_cast<T_INT>(std::lround(double(iFrequency) / double(fSampleRate) * double(iFftSize)));
}

tTovixAlgCoreSysevalComsysDtmf* TovixAlgCoreSysevalComsysDtmfInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixComsysIniFile);
    tDtmf* ps = TovixAlgCoreSysevalComsysDtmfInitFrom(psMemParent, psProfilerParent, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

tTovixAlgCoreSysevalComsysDtmf* TovixAlgCoreSysevalComsysDtmfInitFrom(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || !std::isfinite(fSampleRate))
        return nullptr;
    tDtmf* ps = TovixAlgCoreModuleCreate<tDtmf>(&kDtmfType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    TovixAlgCoreParamTableSetDefaults(&kDtmfTable, ps);
    TovixAlgCoreParamTableRead(&kDtmfTable, ps, "", psConfig, iFrameshift, fSampleRate);
    for (int i = 0; i < TOVIX_COMSYS_DTMF_TONES; i++)
    {
        ps->piHighFreq[i] = kHighTones[i];
        ps->piLowFreq[i] = kLowTones[i];
        ps->piHighBin[i] = TovixAlgCoreSysevalComsysDtmfBin(kHighTones[i], fSampleRate, ps->iFftSize);
        ps->piLowBin[i] = TovixAlgCoreSysevalComsysDtmfBin(kLowTones[i], fSampleRate, ps->iFftSize);
    }
    ps->iLowIndex = ps->iHighIndex = -1;
    ps->iKey = ps->iPreviousKey = TOVIX_COMSYS_DTMF_NO_KEY;
    ps->iHoldFrames = 0;
    // The veto reads the power at twice the highest bin: it must lie in the
    // spectrum (iFftSize / 2 + 1 bins), and each tone needs a bin of its own.
    if (!groupFits(ps->piLowBin, ps->iFftSize) || !groupFits(ps->piHighBin, ps->iFftSize) ||
        ps->piHighBin[0] <= ps->piLowBin[TOVIX_COMSYS_DTMF_TONES - 1])
    {
        refuse("Dtmf detection: sample rate %g Hz and FFT size %d cannot separate the tones and their "
               "doubles. Use at least 6.6 kHz and a larger FFT size.",
               double(fSampleRate), ps->iFftSize);
        TovixAlgCoreSysevalComsysDtmfFree(ps);
        return nullptr;
    }
    ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                           kTovixComsysDtmfFilterbankPrefix,
                                                           "ComsysEval", "Dtmf", 0, ps->iFftSize, iFrameshift,
                                                           fSampleRate, 1, 0);
    if (ps->psFbAna != nullptr && ps->psFbAna->bFbDecEnabled)
    {
        // Decimated spectra do not hold the tone bins where the detector
        // looks for them.
        TovixAlgCoreMessage("Dtmf detection: the filterbank's frequency decimation cannot be used.",
                            TOVIX_MESSAGE_ERROR);
        TovixAlgCoreSysevalComsysDtmfFree(ps);
        return nullptr;
    }
    if (ps->psFbAna == nullptr || TovixAlgCoreModuleAllocArrays(&kDtmfType, ps) != 0)
    {
        TovixAlgCoreSysevalComsysDtmfFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSysevalComsysDtmfProcess(tTovixAlgCoreSysevalComsysDtmf* ps, const T_FLOAT* pfFrame,
                                          T_INT* piSteering)
{
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
    {
        *piSteering = TOVIX_COMSYS_DTMF_NO_KEY;
        return;
    }
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    std::memcpy(ps->pfIn, pfFrame, static_cast<size_t>(ps->iFrameshift) * sizeof(T_FLOAT));
    T_FLOAT* ppfIn[1] = {ps->pfIn};
    tTovixAlgCoreComplex* ppcFft[1] = {ps->pcFft};
    TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ppfIn, ppcFft);
    // Bins above iFftSize / 2 stay 0 in both arrays.
    const int iBins = ps->iFftSize / 2 + 1;
    for (int k = 0; k < iBins; k++)
        ps->pfPsd[k] = ps->pcFft[k].re * ps->pcFft[k].re + ps->pcFft[k].im * ps->pcFft[k].im;

    ps->iLowIndex = winningTone(ps->pfPsd, ps->piLowBin);
    if (ps->iLowIndex >= 0)
        ps->iHighIndex = winningTone(ps->pfPsd, ps->piHighBin);
    ps->iKey = TovixAlgCoreSysevalComsysDtmfKeyCode(ps->iLowIndex, ps->iHighIndex);
    if (ps->iKey >= 0 && !validPair(ps, ps->pfPsd, ps->iLowIndex, ps->iHighIndex))
        ps->iKey = TOVIX_COMSYS_DTMF_NO_KEY;

    if (ps->iKey >= 0 && ps->iKey == ps->iPreviousKey && ps->iHoldFrames == 0)
    {
        *piSteering = ps->iKey;
        ps->iHoldFrames = ps->iSpace;
    }
    else
    {
        *piSteering = TOVIX_COMSYS_DTMF_NO_KEY;
        ps->iPreviousKey = ps->iKey;
        if (ps->iHoldFrames > 0)
            ps->iHoldFrames--;
    }
    ps->iLowIndex = ps->iHighIndex = -1;
}

int TovixAlgCoreSysevalComsysDtmfReset(tTovixAlgCoreSysevalComsysDtmf* ps)
{
    TovixPalSet1DFloatToZero(ps->pfIn, ps->iFrameshift);
    TovixPalSet1DFloatToZero(ps->pfPsd, ps->iFftSize);
    TovixPalSet1DComplexToZero(ps->pcFft, ps->iFftSize);
    ps->iKey = ps->iPreviousKey = TOVIX_COMSYS_DTMF_NO_KEY;
    ps->iLowIndex = ps->iHighIndex = -1;
    ps->iHoldFrames = 0;
    return TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna);
}

int TovixAlgCoreSysevalComsysDtmfFree(tTovixAlgCoreSysevalComsysDtmf* ps)
{
    if (ps == nullptr)
        return 0;
    const int iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psFbAna);
    ps->psFbAna = nullptr;
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kDtmfType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kDtmfType, ps);
}
