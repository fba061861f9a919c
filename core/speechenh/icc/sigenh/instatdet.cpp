#include "core/speechenh/icc/sigenh/instatdet.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/keys.h"
#include "core/speechenh/icc/sigenh/seat_mel.h"

using namespace tovix_sigenh;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstat;

const T_FLOAT kTiny = 1.0e-15f;

#define INSTAT_M ps->iNumMics
#define INSTAT_K ps->iNumSubbands
#define INSTAT_B ps->iNumMelBands
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tInstat, pppcCpsdSmooth, INSTAT_M, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, ppfCpsdSmoothAbs, 3, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, ppfCpsdSmoothNorm, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, pfWindNoiseDetect, INSTAT_M),
    TOVIX_MODULE_ARRAY(tInstat, ppfWindNoiseMag, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, ppfMicFeedbackRedMelMag, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, pfMicInMelMag, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfMicInMelMagSmoothed, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, ppfNoiseMelMag, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, ppfFeedbackMelMag, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfMicMeanMelMag, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pbVADperMic, INSTAT_M),
    TOVIX_MODULE_ARRAY(tInstat, ppfOffsetCorr, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, ppbShortTermDecisionMel, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfReferenceMelMag, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfScore, INSTAT_M),
};
#undef INSTAT_M
#undef INSTAT_K
#undef INSTAT_B
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInstat, "Combpf instatdet", "Combpf instationarity detection",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

T_FLOAT decayOf(T_FLOAT fdBPerSecond, int R, T_FLOAT fs)
{
    return static_cast<T_FLOAT>(std::pow(10.0, -static_cast<double>(fdBPerSecond) / 20.0 * R / fs));
}

// A float key outside [lo, hi] (or NaN) gets the warning and the replacement.
void readRanged(const tTovixAlgCoreConfig* psConfig, const char* pcSuffix, T_FLOAT* pf, T_FLOAT fLo, T_FLOAT fHi,
                T_FLOAT fReplacement, const char* pcWarning, int iRow, int iPos)
{
    T_FLOAT fRefused = 0.0f;
    if (!readFloatRefused(psConfig, Key("CombpfRow%dPos%d%s", iRow, iPos, pcSuffix), pf, fLo, fHi, &fRefused))
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcWarning, double(fRefused), iRow, iPos);
    *pf = fReplacement;
}

void readKeys(tInstat* ps, const tTovixAlgCoreConfig* psConfig, int iRow, int iPos, T_INT* piBands,
              T_INT* piExtensionHz)
{
    const T_FLOAT kInf = HUGE_VALF;
    const T_FLOAT fNyquist = ps->fSampleRate * 0.5f;
#define KEY(suffix) Key("CombpfRow%dPos%d" suffix, iRow, iPos)
    readBool(psConfig, KEY("InstatdetActiveWindNoiseEst"), &ps->bActiveWindNoiseEst);
    readRanged(psConfig, "InstatdetWindEstPsdSmoothConst", &ps->fWindEstPsdSmoothConst, 0.0f, kInf, 60.0f,
               "Combpf Instatdet Windest Psd Smooth Const %f for Row %d and Pos %d is not available. Set to 60. ",
               iRow, iPos);
    readRanged(psConfig, "InstatdetWindEstPsdNormSpeechThreshold", &ps->fWindEstPsdNormSpeechThreshold, 0.0f, 1.0f,
               0.5f,
               "Combpf Instatdet Windest Psd Norm Speech threshold %f for Row %d and Pos %d is not available. Set "
               "to 0.5. ",
               iRow, iPos);
    readRanged(psConfig, "InstatdetWindEstDetectRangeLowHz", &ps->fWindEstDetectRangeLowHz, 0.0f, kInf, 0.0f,
               "Combpf Instatdet Windest Wind Noise Detect Range Low Hz %f for Row %d and Pos %d is not available. "
               "Set to 0. ",
               iRow, iPos);
    readRanged(psConfig, "InstatdetWindEstDetectRangeHighHz", &ps->fWindEstDetectRangeHighHz, 0.0f, fNyquist, 400.0f,
               "Combpf Instatdet Windest Wind Noise Detect Range High Hz %f for Row %d and Pos %d is not available. "
               "Set to 400. ",
               iRow, iPos);
    readRanged(psConfig, "InstatdetWindEstDetectThreshold", &ps->fWindEstDetectThreshold, 0.0f, 1.0f, 0.2f,
               "Combpf Instatdet Windest Wind Detect Threshold %f for Row %d and Pos %d is not available. Set to "
               "0.2. ",
               iRow, iPos);
    readRanged(psConfig, "InstatdetWindEstWeight", &ps->fWindEstWeight, 0.0f, 1.0f, 0.9f,
               "Combpf Instatdet Windest Weight %f for Row %d and Pos %d is not available. Set to 0.9. ", iRow, iPos);
    readRanged(psConfig, "InstatdetWindEstDetectThresholdSbb", &ps->fWindEstDetectThresholdSbb, 0.0f, 1.0f, 0.7f,
               "Combpf Instatdet Windest Wind Detect Threshold Sbb %f for Row %d and Pos %d is not available. Set "
               "to 0.7. ",
               iRow, iPos);
    readInt(psConfig, KEY("InstatdetNumMelBands"), piBands);
    readBool(psConfig, KEY("InstatdetActiveOffsetCorr"), &ps->bActiveOffsetCorr);
    readFloat(psConfig, KEY("InstatdetOffsetVadMinSNR"), &ps->fOffsetVadMinSNR);
    readFloat(psConfig, KEY("InstatdetOffsetVadMinSFR"), &ps->fOffsetVadMinSFR);
    readFloat(psConfig, KEY("InstatdetOffsetVadActThreshold"), &ps->fOffsetVadActThreshold);
    readFloat(psConfig, KEY("InstatdetOffsetCorrChange"), &ps->fOffsetCorrChange);
    readFloat(psConfig, KEY("InstatdetOffsetCorrMaxCorr"), &ps->fOffsetCorrMaxCorr);
    readFloat(psConfig, KEY("InstatdetThresholdDiff"), &ps->fThresholdDiff);
    readFloat(psConfig, KEY("InstatdetSmoothingTimeConstant"), &ps->fSmoothingTimeConstant);
    readFloat(psConfig, KEY("InstatdetComfortNoiseThreshold"), &ps->fComfortNoiseThreshold);
    readInt(psConfig, KEY("InstatdetComfortNoiseExtensionInHz"), piExtensionHz);
    readFloat(psConfig, KEY("InstatdetThreshold"), &ps->fInstatDetThreshold);
    readFloat(psConfig, KEY("InstatdetScoreLowerLimit"), &ps->fScoreLowerLimit);
    readFloat(psConfig, KEY("InstatdetScoreUpperLimit"), &ps->fScoreUpperLimit);
    readFloat(psConfig, KEY("InstatdetScoreThreshold"), &ps->fScoreThreshold);
    readFloat(psConfig, KEY("InstatdetScoreIncrement"), &ps->fScoreIncrement);
    readFloat(psConfig, KEY("InstatdetScoreDecrement"), &ps->fScoreDecrement);
#undef KEY
}

void clampBins(T_INT* piLow, T_INT* piHigh, int K)
{
    T_INT lo = *piLow, hi = *piHigh;
    hi = hi > K - 1 ? K - 1 : hi;
    hi = hi < 0 ? 0 : hi;
    lo = lo < 0 ? 0 : lo;
    lo = lo > hi ? hi : lo;
    *piLow = lo;
    *piHigh = hi;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetGetType()
{
    return &kType;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(tInstat* ps)
{
    const double dBinsPerHz = static_cast<double>(ps->iFftSize) / ps->fSampleRate;
    T_INT lo = static_cast<T_INT>(std::floor(dBinsPerHz * ps->fWindEstDetectRangeLowHz));
    T_INT hi = static_cast<T_INT>(std::ceil(dBinsPerHz * ps->fWindEstDetectRangeHighHz));
    clampBins(&lo, &hi, ps->iNumSubbands);
    TovixAlgCoreFieldStore(&ps->iWindEstDetectRangeLowBin, lo);
    TovixAlgCoreFieldStore(&ps->iWindEstDetectRangeHighBin, hi);
    TovixAlgCoreFieldStore(&ps->fWindEstDetectRangeNorm, 1.0f / static_cast<T_FLOAT>(hi - lo + 1));
}

tInstat* TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetInit(tTovixAlgCoreMemManagement* psMem,
                                                          tTovixAlgCoreProfiler* psProfiler,
                                                          const tTovixAlgCoreConfig* psConfig, T_INT R, T_FLOAT fs,
                                                          T_INT N, T_INT K, T_INT M, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC instationarity detection module...", TOVIX_MESSAGE_DEBUG);
    if (N < 1 || K < 1 || R < 1 || M < 1 || !(fs > 0.0f))
        return nullptr;
    tInstat* ps = TovixAlgCoreModuleCreate<tInstat>(&kType, psMem, psProfiler, R, fs);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = N;
    ps->iNumSubbands = K;
    ps->iNumMics = M;
    ps->fNumMicsInv = 1.0f / static_cast<T_FLOAT>(M);
    ps->bActiveWindNoiseEst = 1;
    ps->fWindEstPsdSmoothConst = 60.0f;
    ps->fWindEstPsdNormSpeechThreshold = 0.5f;
    ps->fWindEstDetectRangeLowHz = 0.0f;
    ps->fWindEstDetectRangeHighHz = 400.0f;
    ps->fWindEstDetectThreshold = 0.2f;
    ps->fWindEstWeight = 0.9f;
    ps->fWindEstDetectThresholdSbb = 0.7f;
    ps->bActiveOffsetCorr = 1;
    ps->fOffsetVadMinSNR = 10.0f;
    ps->fOffsetVadMinSFR = 10.0f;
    ps->fOffsetVadActThreshold = 50.0f;
    ps->fOffsetCorrChange = 0.5f;
    ps->fOffsetCorrMaxCorr = 6.0f;
    ps->fThresholdDiff = 10.0f;
    ps->fSmoothingTimeConstant = 300.0f;
    ps->fComfortNoiseThreshold = 10.0f;
    ps->fInstatDetThreshold = 15.0f;
    ps->fScoreLowerLimit = 0.0f;
    ps->fScoreUpperLimit = 100.0f;
    ps->fScoreThreshold = 75.0f;
    ps->fScoreIncrement = 75.0f;
    ps->fScoreDecrement = 5.0f;
    T_INT iBands = 10, iExtensionHz = 800;
    readKeys(ps, psConfig, iRow, iPos, &iBands, &iExtensionHz);

    ps->fWindEstPsdSmoothDecay = decayOf(ps->fWindEstPsdSmoothConst, R, fs);
    // The range must lie inside the K bins the seat receives (K may be
    // bandwidth-limited), with low <= high.
    const double dBinsPerHz = static_cast<double>(N) / fs;
    const T_INT iHighBin = static_cast<T_INT>(std::ceil(dBinsPerHz * ps->fWindEstDetectRangeHighHz));
    const T_INT iLowBin = static_cast<T_INT>(std::floor(dBinsPerHz * ps->fWindEstDetectRangeLowHz));
    if (iHighBin > K - 1)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Instatdet Windest Wind Noise Detect Range High Hz %f for Row %d and Pos %d lies "
                             "above the %d processed subbands. Set to subband %d. ",
                             double(ps->fWindEstDetectRangeHighHz), int(iRow), int(iPos), int(K), int(K - 1));
    if (iLowBin > (iHighBin < K - 1 ? iHighBin : K - 1))
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Instatdet Windest Wind Noise Detect Range Low Hz %f for Row %d and Pos %d lies "
                             "above the high edge of the range. Set to the high edge. ",
                             double(ps->fWindEstDetectRangeLowHz), int(iRow), int(iPos));
    TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(ps);

    ps->fOffsetVadActThreshold /= 100.0f;
    ps->iComfortNoiseExtension =
        static_cast<T_INT>(std::floor(static_cast<double>(N) * iExtensionHz / static_cast<double>(fs)));
    ps->fOffsetCorrChange = ps->fOffsetCorrChange * static_cast<T_FLOAT>(R) / fs;
    ps->fSmoothing = 1.0f - decayOf(ps->fSmoothingTimeConstant, R, fs);
    if (ps->fScoreThreshold > ps->fScoreUpperLimit)
    {
        ps->fScoreThreshold = ps->fScoreUpperLimit;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreThreshold is greater than "
                            "InstatDetScoreUpperLimit. Reset to InstatDetScoreUpperLimit.",
                            TOVIX_MESSAGE_WARNING);
    }
    else if (ps->fScoreThreshold < ps->fScoreLowerLimit)
    {
        ps->fScoreThreshold = ps->fScoreLowerLimit;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreThreshold is less than "
                            "InstatDetScoreLowerLimit. Reset to InstatDetScoreLowerLimit.",
                            TOVIX_MESSAGE_WARNING);
    }
    const T_FLOAT fRange = (ps->fScoreUpperLimit - ps->fScoreLowerLimit) * (static_cast<T_FLOAT>(R) / fs);
    if (ps->fScoreIncrement < 0.0f)
    {
        ps->fScoreIncrement = 10.0f;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreIncrement is less than 0. Reset to default "
                            "value 10.",
                            TOVIX_MESSAGE_WARNING);
    }
    ps->fScoreIncrement = fRange * ps->fScoreIncrement / 100.0f;
    if (ps->fScoreDecrement < 0.0f)
    {
        ps->fScoreDecrement = 3.0f;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreDecrement is less than 0. Reset to default "
                            "value 3.",
                            TOVIX_MESSAGE_WARNING);
    }
    ps->fScoreDecrement = fRange * ps->fScoreDecrement / 100.0f;

    ps->psMelfb = TovixSigenhSeatMelInit(ps->psMemManagement, K, N, fs, &iBands,
                                         "Combpf Instatdet Num Mel Bands %d for Row %d and Pos %d is not available. "
                                         "Set to %d. ",
                                         iRow, iPos);
    ps->iNumMelBands = iBands;
    ps->fNumMelBandsInv = 1.0f / static_cast<T_FLOAT>(iBands);
    if (ps->psMelfb == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetProcess(tInstat* ps, tTovixAlgCoreComplex** X, T_FLOAT** Nn,
                                                          T_FLOAT** F, T_FLOAT** S, T_BOOL** D, T_BOOL* L)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelBands;
    const T_INT* e = ps->psMelfb->piMelBandEdges;
    T_FLOAT** A = ps->ppfMicFeedbackRedMelMag;
    const T_FLOAT fAlpha = TovixAlgCoreFieldLoad(&ps->fSmoothing);

    // 1. Levels.
    T_FLOAT* pfMean = ps->pfMicMeanMelMag;
    TovixPalSet1DFloatToZero(pfMean, B);
    for (int m = 0; m < M; ++m)
    {
        TovixPal1DComplexMagnitudeToDest(X[m], A[m], K);
        T_FLOAT* pfLevel = ps->pfMicInMelMag[m];
        T_FLOAT* pfSmooth = ps->pfMicInMelMagSmoothed[m];
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, A[m], pfLevel);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, Nn[m], ps->ppfNoiseMelMag[m]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, F[m], ps->ppfFeedbackMelMag[m]);
        for (int b = 0; b < B; ++b)
            pfSmooth[b] += fAlpha * (pfLevel[b] + kTiny - pfSmooth[b]);
        TovixPal1DFloatLog10MultToDest(pfSmooth, pfLevel, 20.0f, B);
        TovixPal1DFloatLog10Mult(ps->ppfNoiseMelMag[m], 20.0f, B);
        TovixPal1DFloatLog10Mult(ps->ppfFeedbackMelMag[m], 20.0f, B);
        for (int b = 0; b < B; ++b)
            pfMean[b] += pfLevel[b];
    }
    for (int b = 0; b < B; ++b)
        pfMean[b] *= ps->fNumMicsInv;

    // 2. Per-microphone VAD on the uncorrected levels and last frame's
    // comfort-noise decisions.
    const T_FLOAT fSnr = TovixAlgCoreFieldLoad(&ps->fOffsetVadMinSNR);
    const T_FLOAT fSfr = TovixAlgCoreFieldLoad(&ps->fOffsetVadMinSFR);
    const T_FLOAT fActBands = static_cast<T_FLOAT>(B) * TovixAlgCoreFieldLoad(&ps->fOffsetVadActThreshold);
    for (int m = 0; m < M; ++m)
    {
        int iCount = 0;
        for (int b = 0; b < B; ++b)
            if (!ps->ppbShortTermDecisionMel[m][b] && ps->pfMicInMelMag[m][b] > ps->ppfNoiseMelMag[m][b] + fSnr &&
                ps->pfMicInMelMag[m][b] > ps->ppfFeedbackMelMag[m][b] + fSfr)
                ++iCount;
        ps->pbVADperMic[m] = static_cast<T_FLOAT>(iCount) >= fActBands;
    }

    // 3. Wind: coherence with the neighbouring microphones.
    const bool bWindOn = TovixAlgCoreFieldLoad(&ps->bActiveWindNoiseEst) != 0;
    const bool bWind = bWindOn && M >= 2;
    const T_FLOAT fDetectThreshold = TovixAlgCoreFieldLoad(&ps->fWindEstDetectThreshold);
    if (bWind)
    {
        const T_FLOAT d = TovixAlgCoreFieldLoad(&ps->fWindEstPsdSmoothDecay);
        const T_FLOAT fSpeech = TovixAlgCoreFieldLoad(&ps->fWindEstPsdNormSpeechThreshold);
        T_INT lo = TovixAlgCoreFieldLoad(&ps->iWindEstDetectRangeLowBin);
        T_INT hi = TovixAlgCoreFieldLoad(&ps->iWindEstDetectRangeHighBin);
        clampBins(&lo, &hi, K);
        const T_FLOAT fNorm = 1.0f / static_cast<T_FLOAT>(hi - lo + 1);
        T_FLOAT* P0 = ps->ppfCpsdSmoothAbs[0];
        T_FLOAT* P1 = ps->ppfCpsdSmoothAbs[1];
        T_FLOAT* P2 = ps->ppfCpsdSmoothAbs[2];
        // All cross-spectra first: the mean for microphone i reads row i - 1
        // and row i.
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M - i; ++j)
                TovixPalSmoothCrossSpectrum1DComplex(X[i], X[i + j], ps->pppcCpsdSmooth[i][j], K, d);
        for (int i = 0; i < M; ++i)
        {
            TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i][0], P0, K);
            if (i == 0)
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[0][1], P1, K);
            else if (i == M - 1)
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i - 1][1], P1, K);
            else
            {
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i - 1][1], P1, K);
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i][1], P2, K);
                for (int k = 0; k < K; ++k)
                    P1[k] = 0.5f * (P1[k] + P2[k]);
            }
            T_FLOAT* C = ps->ppfCpsdSmoothNorm[i];
            for (int k = 0; k < K; ++k)
            {
                T_FLOAT c = P1[k] / (P0[k] + kTiny + kTiny);
                c = c > fSpeech ? 1.0f : c;
                C[k] = 1.0f - c;
            }
            T_FLOAT fSum = 0.0f;
            for (int k = lo; k <= hi; ++k)
                fSum += C[k];
            ps->pfWindNoiseDetect[i] = fNorm * fSum;
            if (ps->pfWindNoiseDetect[i] >= fDetectThreshold)
                TovixPalMult1DFloatWith1DFloatToDest(A[i], C, ps->ppfWindNoiseMag[i], K);
            else
                TovixPalSet1DFloatToValue(ps->ppfWindNoiseMag[i], K, kTiny);
        }
    }
    else
        for (int m = 0; m < M; ++m)
            TovixPalSet1DFloatToValue(ps->ppfWindNoiseMag[m], K, kTiny);

    // 4. Offsets, learned while the microphone's VAD is on.
    const T_FLOAT fChange = TovixAlgCoreFieldLoad(&ps->fOffsetCorrChange);
    const T_FLOAT fMaxCorr = TovixAlgCoreFieldLoad(&ps->fOffsetCorrMaxCorr);
    const bool bApply = TovixAlgCoreFieldLoad(&ps->bActiveOffsetCorr) != 0;
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT* o = ps->ppfOffsetCorr[m];
        T_FLOAT* pfLevel = ps->pfMicInMelMag[m];
        for (int b = 0; b < B; ++b)
        {
            if (ps->pbVADperMic[m])
            {
                o[b] += pfMean[b] - pfLevel[b] > o[b] ? fChange : -fChange;
                o[b] = o[b] > fMaxCorr ? fMaxCorr : o[b] < -fMaxCorr ? -fMaxCorr : o[b];
            }
            if (bApply)
                pfLevel[b] += o[b];
        }
    }

    // 5. Reference.
    T_FLOAT* pfRef = ps->pfReferenceMelMag;
    TovixPalCopy1DFloat(ps->pfMicInMelMag[0], pfRef, B);
    for (int m = 1; m < M; ++m)
        for (int b = 0; b < B; ++b)
            pfRef[b] = ps->pfMicInMelMag[m][b] < pfRef[b] ? ps->pfMicInMelMag[m][b] : pfRef[b];

    // 6. Outputs per microphone.
    const T_FLOAT fDiffThreshold = TovixAlgCoreFieldLoad(&ps->fThresholdDiff);
    const T_FLOAT fComfort = TovixAlgCoreFieldLoad(&ps->fComfortNoiseThreshold);
    const T_FLOAT w = TovixAlgCoreFieldLoad(&ps->fWindEstWeight);
    const int E = TovixAlgCoreFieldLoad(&ps->iComfortNoiseExtension);
    const T_FLOAT fSbb = TovixAlgCoreFieldLoad(&ps->fWindEstDetectThresholdSbb);
    const T_FLOAT fInstatThreshold = TovixAlgCoreFieldLoad(&ps->fInstatDetThreshold);
    const T_FLOAT fLower = TovixAlgCoreFieldLoad(&ps->fScoreLowerLimit);
    const T_FLOAT fUpper = TovixAlgCoreFieldLoad(&ps->fScoreUpperLimit);
    for (int m = 0; m < M; ++m)
    {
        T_BOOL* pbBand = ps->ppbShortTermDecisionMel[m];
        const T_FLOAT* pfLevel = ps->pfMicInMelMag[m];
        const T_FLOAT* pfWindMag = ps->ppfWindNoiseMag[m];
        T_FLOAT fSum = 0.0f;
        for (int b = 0; b < B; ++b)
        {
            const int s = e[b], t = b < B - 1 ? e[b + 1] : e[B + 1];
            const T_FLOAT fDiff = pfLevel[b] - pfRef[b];
            fSum += fDiff;
            pbBand[b] = 0;
            const bool bInstat = fDiff > fDiffThreshold || ps->bPrevBandInstat;
            if (bWindOn)
            {
                if (bInstat)
                    for (int k = s; k < t; ++k)
                        S[m][k] = (1.0f - w) * A[m][k] + w * pfWindMag[k];
                else
                    TovixPalCopy1DFloat(pfWindMag + s, S[m] + s, t - s);
            }
            else if (bInstat)
                TovixPalCopy1DFloat(A[m] + s, S[m] + s, t - s);
            else
                TovixPalSet1DFloatToValue(S[m] + s, t - s, kTiny);
            if (bInstat && pfLevel[b] - ps->ppfNoiseMelMag[m][b] > fComfort)
                pbBand[b] = 1;
            ps->bPrevBandInstat = fDiff > fDiffThreshold;
        }
        const T_FLOAT fMeanExcess = fSum * ps->fNumMelBandsInv;
        ps->bPrevBandInstat = 0;

        T_BOOL* d = D[m];
        TovixPalSet1DBoolToValue(d, e[1], pbBand[0]);
        for (int b = 1; b < B; ++b)
            TovixPalSet1DBoolToValue(d + e[b], e[b + 1] - e[b], pbBand[b - 1] || pbBand[b]);
        TovixPalSet1DBoolToValue(d + e[B], e[B + 1] - e[B], pbBand[B - 1]);

        if (E > 0)
        {
            int k = 1;
            while (k < K)
            {
                if (!d[k - 1] && d[k])
                {
                    for (int i = 1; i < E && k - i >= 0; ++i)
                        d[k - i] = 1;
                    k += 1;
                }
                else if (d[k - 1] && !d[k])
                {
                    int n = 0;
                    for (; n < E && k + n <= K - 1; ++n)
                        d[k + n] = 1;
                    k += n + 1;
                }
                else
                    k += 1;
            }
        }
        if (bWindOn && ps->pfWindNoiseDetect[m] >= fDetectThreshold)
        {
            const T_FLOAT* C = ps->ppfCpsdSmoothNorm[m];
            for (int k = 0; k < K; ++k)
                if (C[k] > fSbb)
                    d[k] = 1;
        }
        T_FLOAT fScore = ps->pfScore[m];
        fScore += fMeanExcess > fInstatThreshold ? TovixAlgCoreFieldLoad(&ps->fScoreIncrement)
                                                 : -TovixAlgCoreFieldLoad(&ps->fScoreDecrement);
        fScore = fScore > fUpper ? fUpper : fScore < fLower ? fLower : fScore;
        ps->pfScore[m] = fScore;
        L[m] = fScore > TovixAlgCoreFieldLoad(&ps->fScoreThreshold);
    }
}

int TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetReset(tInstat* ps)
{
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelBands;
    for (int m = 0; m < M; ++m)
    {
        TovixPalSet1DFloatToZero(ps->ppfMicFeedbackRedMelMag[m], K);
        TovixPalSet1DFloatToZero(ps->pfMicInMelMag[m], B);
        TovixPalSet1DFloatToZero(ps->pfMicInMelMagSmoothed[m], B);
        TovixPalSet1DFloatToZero(ps->ppfNoiseMelMag[m], B);
        TovixPalSet1DFloatToZero(ps->ppfFeedbackMelMag[m], B);
        TovixPalSet1DFloatToZero(ps->ppfOffsetCorr[m], B);
        TovixPalSet1DBoolToValue(ps->ppbShortTermDecisionMel[m], B, 0);
    }
    TovixPalSet1DFloatToZero(ps->pfMicMeanMelMag, B);
    TovixPalSet1DFloatToZero(ps->pfReferenceMelMag, B);
    TovixPalSet1DFloatToZero(ps->pfScore, M);
    TovixPalSet1DBoolToValue(ps->pbVADperMic, M, 0);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(tInstat* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psMelfb != nullptr)
    {
        const int r = TovixAlgCoreCommonMelFilterbankFree(ps->psMelfb);
        if (r != 0)
            return r;
        ps->psMelfb = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
