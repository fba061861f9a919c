/*
 * Estimates the delay of every channel against channel 0 from a narrow reference band of the
 * spectra. Each frame, the band goes into a ring per channel and updates running averages of the
 * cross spectra for 2M - 1 frame lags, M being the ring length. At a fixed interval these averages
 * are copied, and the following calls transform one lag of the copy per frame and overlap-add it
 * into one long correlation. When the last lag is in, the peak position is converted to
 * milliseconds and written to the caller's delay array. Process changes state on every call, so it
 * must run exactly once per frame.
 */
#include "core/ctc/pre_delay_est.h"

#include <cmath>

#include "core/ctc/chunk.h"
#include "core/pal/grid_interpolation.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst tEst;

const tTovixAlgCoreParam kPreDelayEstSettings[] = {
    TOVIX_PARAM(tEst, bActive, "bDelayEstActive").byDefault(1),
};
const tTovixAlgCoreParamTable kPreDelayEstSettingsTable =
    TOVIX_PARAM_TABLE("Delay estimation settings", kPreDelayEstSettings);
const tTovixAlgCoreParamTable* const kPreDelayEstTables[] = {&kPreDelayEstSettingsTable};

// These sizes refer to ps and are evaluated when the arrays are allocated, so Init has to set
// iCCFftOrder, iNumMemFrames, iNumSubChannels and iCCLength before that.
#define TOVIX_EST_BINS (ps->iCCFftOrder / 2 + 1)
#define TOVIX_EST_SUBS TovixAlgCoreAtLeastOne(ps->iNumSubChannels)
#define TOVIX_EST_LAGS (2 * ps->iNumMemFrames - 1)
// Listed in the order of allocation.
const tTovixAlgCoreModuleArray kPreDelayEstArrays[] = {
    TOVIX_MODULE_ARRAY(tEst, ppcMasterSigMemory, ps->iNumMemFrames, TOVIX_EST_BINS),
    TOVIX_MODULE_ARRAY(tEst, pppcSubSigMemory, TOVIX_EST_SUBS, ps->iNumMemFrames, TOVIX_EST_BINS),
    TOVIX_MODULE_ARRAY(tEst, pppcCCMemory, TOVIX_EST_SUBS, TOVIX_EST_LAGS, TOVIX_EST_BINS),
    TOVIX_MODULE_ARRAY(tEst, pppcCCMemoryCopy, TOVIX_EST_SUBS, TOVIX_EST_LAGS, TOVIX_EST_BINS),
    TOVIX_MODULE_ARRAY(tEst, pfAbs, TOVIX_EST_BINS),
    TOVIX_MODULE_ARRAY(tEst, pcDummy, TOVIX_EST_BINS),
    TOVIX_MODULE_ARRAY(tEst, ppfCCTemp, 1, ps->iCCFftOrder),
    TOVIX_MODULE_ARRAY(tEst, pfCCShifted, ps->iCCFftOrder),
    TOVIX_MODULE_ARRAY(tEst, ppfCCFull, TOVIX_EST_SUBS, ps->iCCLength),
    TOVIX_MODULE_ARRAY(tEst, piCount, TOVIX_EST_SUBS),
    TOVIX_MODULE_ARRAY(tEst, piStartDelayEst, TOVIX_EST_SUBS),
    TOVIX_MODULE_ARRAY(tEst, pfInterpIn, 3),
    TOVIX_MODULE_ARRAY(tEst, pfDelayGUI, TOVIX_EST_SUBS),
    TOVIX_MODULE_ARRAY(tEst, pfLagAxis, ps->iCCLength),
    TOVIX_MODULE_ARRAY(tEst, pfWindow, ps->iCCFftOrder),
};
#undef TOVIX_EST_BINS
#undef TOVIX_EST_SUBS
#undef TOVIX_EST_LAGS
const tTovixAlgCoreModuleType kPreDelayEstType = TOVIX_MODULE_TYPE(
    tEst, "DelayEst", "DelayEstimation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kPreDelayEstArrays,
    TOVIX_MODULE_COUNT(kPreDelayEstArrays), kPreDelayEstTables, TOVIX_MODULE_COUNT(kPreDelayEstTables));

// Largest ring the estimation accepts (frames): about 6 s of lag at the
// default correlation rate; a larger one is a configuration mistake (and
// would cost 2M complex multiply-adds per channel and frame).
const int kMaxMemFrames = 4096;

// Empty when the sizes can be used, else the limit they break.
const char* sizeProblem(int iFftOrder, int B, int s0, int N, int M, int iRep)
{
    // The order of the tests matters for the message. A band under 3 bins leaves N, and with it M,
    // at 0, and an analysis FFT shorter than N gives rate 0 and again M = 0; tested later, both
    // would be reported as a ring problem. Three bins are also the least that give a hop of 1: B =
    // 3 makes N = 4 and H = 1.
    if (B < 3)
        return "the reference band needs at least 3 bins";
    if (iFftOrder < N)
        return "the analysis FFT is shorter than the correlation transform";
    if (s0 < 0 || s0 + B - 1 > iFftOrder / 2)
        return "the reference band lies outside the analysis spectra";
    if (M < 1 || M > kMaxMemFrames)
        return "the correlation ring would hold no frame or too many (1 .. 4096)";
    if (iRep < 1)
        return "estimates would repeat in less than one frame";
    return "";
}

// Reference band of one channel into the ring row r (element 0 the real part
// of bin s0 only), rotated and whitened as switched.
void takeBand(const tTovixAlgCoreComplex* pcIn, tTovixAlgCoreComplex* r, tEst* ps, int B, bool bRotate, bool bWhiten)
{
    // Moves the band down so that bin s0 becomes bin 0 of the shorter transform. Bin 0 of a real
    // signal's spectrum has no imaginary part, so only the real part is kept and the rotation
    // leaves it out.
    const int s0 = ps->iRefSigStartBin;
    r[0].re = pcIn[s0].re;
    r[0].im = 0.0f;
    for (int k = 1; k < B; ++k)
        r[k] = pcIn[s0 + k];
    if (bRotate && B > 1)
        TovixPalMult1DComplexWithComplexScalar(r + 1, &ps->cPhasor, B - 1);
    if (bWhiten)
    {
        // Divides each bin by its magnitude so that only the phase counts: 3 + 4j becomes about
        // 0.6 + 0.8j. The small constant keeps an empty bin at 0 instead of dividing by zero.
        for (int k = 0; k < B; ++k)
        {
            ps->pfAbs[k] = std::sqrt(r[k].re * r[k].re + r[k].im * r[k].im);
            const T_FLOAT d = ps->pfAbs[k] + 1e-10f;
            r[k].re /= d;
            r[k].im /= d;
        }
    }
    // Clears the bins above the band up to N/2. With B = 9, N is 16 and its 9 bins are all used;
    // with B = 10, N is 32 and 7 of the 17 bins are zeroed.
    const int iBins = ps->iCCFftOrder / 2 + 1;
    for (int k = B; k < iBins; ++k)
        r[k].re = r[k].im = 0.0f;
}

// acc = alpha acc + (1 - alpha) a b, element-wise over n bins.
inline void average(tTovixAlgCoreComplex* acc, const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                    int n, T_FLOAT fAlpha, T_FLOAT fNew)
{
    // A plain complex product without conjugation. It yields a cross spectrum only because the
    // master rows are stored conjugated.
    for (int k = 0; k < n; ++k)
    {
        const T_FLOAT re = (a[k].re * b[k].re - a[k].im * b[k].im) * fNew;
        const T_FLOAT im = (a[k].re * b[k].im + a[k].im * b[k].re) * fNew;
        acc[k].re = acc[k].re * fAlpha + re;
        acc[k].im = acc[k].im * fAlpha + im;
    }
}

// Lag frame iLag of channel i's snapshot, windowed, added into ppfCCFull[i]
// at iLag * H.
void addLagFrame(tEst* ps, int i, int iLag)
{
    // The inverse transform puts lag 0 at index 0 and negative lags in the upper half. Reading
    // from n + N/2 moves lag 0 to the middle, n = N/2, where the window is largest. The hop is
    // N/4, so up to four neighbouring lag frames overlap at one sample.
    const int N = ps->iCCFftOrder;
    TovixAlgCorePalFftInverseReal(ps->psFft, ps->pppcCCMemoryCopy[i][iLag], ps->ppfCCTemp[0]);
    const T_FLOAT* t = ps->ppfCCTemp[0];
    for (int n = 0; n < N; ++n)
        ps->pfCCShifted[n] = t[(n + N / 2) % N] * ps->pfWindow[n];
    TovixPalAdd1DFloatTo1DFloat(ps->pfCCShifted, ps->ppfCCFull[i] + iLag * ps->iCCHop, N);
}

// Peak of channel i's correlation: the delay in ms.
T_FLOAT searchPeak(tEst* ps, int i)
{
    // Looks for the largest magnitude, so a channel with inverted polarity is found too. On a tie
    // the earlier lag wins, and an all-zero correlation ends at p = 0, the most negative lag on
    // the axis.
    const T_FLOAT* x = ps->ppfCCFull[i];
    const int L = ps->iCCLength;
    int p = 0;
    T_FLOAT fMax = std::fabs(x[0]);
    for (int l = 1; l < L; ++l)
    {
        const T_FLOAT a = std::fabs(x[l]);
        if (a > fMax)
        {
            fMax = a;
            p = l;
        }
    }
    // A peak on the first or last sample lacks a neighbour for the parabola and is returned
    // unrefined.
    if (p < 1 || p > L - 2)
        return ps->pfLagAxis[p];
    ps->pfInterpIn[0] = x[p - 1];
    ps->pfInterpIn[1] = x[p];
    ps->pfInterpIn[2] = x[p + 1];
    T_FLOAT d = 0.0f, fValue = 0.0f;
    TovixAlgCoreParabolicPeak(ps->pfInterpIn[0], ps->pfInterpIn[1], ps->pfInterpIn[2], &d, &fValue);
    // Splits the refined position into an axis index and a remainder. With p = 107 and d = -0.3, q
    // is 106.7 and n is 106, so the result is the axis value at 106 plus 0.7 samples. The clamps
    // keep n inside the axis.
    const T_FLOAT q = static_cast<T_FLOAT>(p) + d;
    int n = static_cast<int>(q);  // towards zero
    if (n < 0)
        n = 0;
    if (n > L - 1)
        n = L - 1;
    return (q - static_cast<T_FLOAT>(n)) * 1000.0f / ps->fSampleRateCC + ps->pfLagAxis[n];
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionDelayEstGetType()
{
    return &kPreDelayEstType;
}

tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* TovixAlgCoreCtcPreCombDelayCorrectionDelayEstInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumChannelsIn, T_INT iBRefSig, T_INT iBSubChannel, T_FLOAT fMemoryEmphasisOldDB,
    T_FLOAT fCCEstRepetitionInSec, T_FLOAT fDelayMaxInMilliSec, T_INT iRefSigStartBin)
{
    // The negated comparison also refuses a sample rate that is not a number.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftOrder < 2 || iNumChannelsIn < 0)
    {
        TovixAlgCoreMessage("Delay estimation: invalid frameshift, sample rate, FFT length or channel count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The sizes first (in double, then the single-precision forms the
    // module keeps), so that nothing is created for a refused set.
    const int B = iBRefSig;
    // N is the smallest power of two whose N/2 + 1 bins hold the band. Example: analysis FFT 512,
    // 16000 Hz and B = 9 give N = 16, H = 4, a ratio of 32 and a correlation rate of 500 Hz.
    int N = 0;
    if (B >= 3)
        N = static_cast<int>(std::pow(2.0f, std::ceil(std::log2(static_cast<T_FLOAT>(2 * B - 2)))));
    const int H = N / 4;
    const int iRatio = N > 0 ? iFftOrder / N : 0;
    const T_FLOAT fRateCC = iRatio > 0 ? fSampleRate / static_cast<T_FLOAT>(iRatio) : 0.0f;
    // Both counts are range-checked in double before the conversion to int, which is undefined for
    // values that do not fit. Anything unusable becomes 0 and is refused by sizeProblem. With the
    // sizes above, frameshift 128 and 1 s give iRep = 125, and 200 ms gives M = 200 * 500 / 1000 /
    // 4 = 25.
    const double dRep = std::isfinite(fCCEstRepetitionInSec)
                            ? static_cast<double>(fCCEstRepetitionInSec) * fSampleRate / iFrameshift
                            : -1.0;
    const int iRep = dRep >= 0.5 && dRep < 2e9 ? TovixAlgCoreMathRound(static_cast<T_FLOAT>(dRep)) : 0;
    const double dM = H > 0 && std::isfinite(fDelayMaxInMilliSec)
                          ? static_cast<double>(fDelayMaxInMilliSec) * fRateCC / 1000.0 / H
                          : 0.0;
    const int M = dM >= 0.5 && dM < 1e7 ? TovixAlgCoreMathRound(static_cast<T_FLOAT>(dM)) : 0;
    const char* pcProblem = sizeProblem(iFftOrder, B, iRefSigStartBin, N, M, iRep);
    if (pcProblem[0] != '\0')
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Delay estimation: %s (reference band of %d bins from bin %d, analysis FFT %d, maximum "
                             "delay %g ms, repetition %g s). The estimation is left out.",
                             pcProblem, static_cast<int>(B), static_cast<int>(iRefSigStartBin),
                             static_cast<int>(iFftOrder), static_cast<double>(fDelayMaxInMilliSec),
                             static_cast<double>(fCCEstRepetitionInSec));
        return nullptr;
    }
    // Only a warning: the module is still created. For M = 25 an estimate takes 49 frames, and a
    // new snapshot before that starts the summation over.
    if (iRep < 2 * M - 1)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Delay estimation: estimates repeat every %d frames, but one needs %d frames "
                             "(fCCEstRepetitionInSec = %g s is too short for fDelayMaxInMilliSec = %g ms); no "
                             "delay will ever be estimated.",
                             iRep, 2 * M - 1, static_cast<double>(fCCEstRepetitionInSec),
                             static_cast<double>(fDelayMaxInMilliSec));

    tEst* ps =
        TovixAlgCoreModuleCreate<tEst>(&kPreDelayEstType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumSubChannels = iNumChannelsIn > 1 ? iNumChannelsIn - 1 : 0;
    ps->iBRefSig = B;
    ps->iBSubChannel = iBSubChannel;
    ps->fMemoryEmphasisOldDB = fMemoryEmphasisOldDB;
    ps->fCCEstRepetitionInSec = fCCEstRepetitionInSec;
    ps->fDelayMaxInMilliSec = fDelayMaxInMilliSec;
    ps->iRefSigStartBin = iRefSigStartBin;
    ps->bPrewhitening = 1;
    ps->bPhaseNormalization = 1;
    ps->iFftType = TOVIX_PAL_FFT_REAL;
    ps->iCCFftOrder = N;
    ps->iCCHop = H;
    ps->fSampleRateCC = fRateCC;
    ps->iCCEstRepetitionInFrames = iRep;
    ps->iNumMemFrames = M;
    // Room for 2M - 1 frames at hop H. The last one starts at (2M - 2) H, so it ends H samples
    // before the end of the buffer: for M = 25, H = 4 and N = 16 the length is 212 and the last
    // frame covers 192 to 207.
    ps->iCCLength = (2 * M - 1) * H + N;
    ps->iFrameCount = 0;
    ps->iWriteIdx = 0;
    const double dPhi = 2.0 * M_PI * iRefSigStartBin / iFftOrder;
    ps->cPhasorStep.re = static_cast<T_FLOAT>(std::cos(dPhi));
    ps->cPhasorStep.im = static_cast<T_FLOAT>(std::sin(dPhi));
    ps->cPhasor.re = 1.0f;
    ps->cPhasor.im = 0.0f;
    // Defaults go in before the read, and the read before the allocation.
    TovixAlgCoreParamTableSetDefaults(&kPreDelayEstSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPreDelayEstSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kPreDelayEstType, ps) != 0)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(ps);
        return nullptr;
    }
    // A count of 2M means idle: no summation is under way until the first snapshot.
    TovixPalSet1DIntToValue(ps->piCount, TovixAlgCoreAtLeastOne(ps->iNumSubChannels), 2 * M);
    const int L = ps->iCCLength;
    // Lag 0 lies at L/2 - H/2, the middle of lag frame M - 1. In the example this is 106 - 2 =
    // 104, equal to 24 * 4 + 8. One step is 1000 / 500 = 2 ms.
    for (int l = 0; l < L; ++l)
        ps->pfLagAxis[l] = static_cast<T_FLOAT>(l + H / 2 - L / 2) * (1000.0f / fRateCC);
    // A raised cosine whose end points are not zero, scaled by H over its energy. The scale is the
    // same for every lag frame, so it changes the height of the peak but not its position.
    double dSum = 0.0;
    for (int i = 0; i < N; ++i)
    {
        const double w = 0.5 * (1.0 + std::cos(2.0 * M_PI * (i + 1) / (N + 1) - M_PI));
        ps->pfWindow[i] = static_cast<T_FLOAT>(w);
        dSum += w * w;
    }
    for (int i = 0; i < N; ++i)
        ps->pfWindow[i] = static_cast<T_FLOAT>(ps->pfWindow[i] * (H / dSum));
    ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, N, TOVIX_PAL_FFT_REAL);
    if (ps->psFft == nullptr)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCtcPreCombDelayCorrectionDelayEstProcess(tTovixAlgCoreComplex** ppcIn, T_FLOAT* pfDelays,
                                                          tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int B = ps->iBRefSig;
    const int M = ps->iNumMemFrames;
    const int iBins = ps->iCCFftOrder / 2 + 1;
    // The emphasis and the two switches are loaded once per frame, so all channels of a frame are
    // treated alike and a change counts from the next frame.
    const T_FLOAT fDb = TovixAlgCoreFieldLoad(&ps->fMemoryEmphasisOldDB);
    const bool bRotate = TovixAlgCoreFieldLoad(&ps->bPhaseNormalization) != 0;
    const bool bWhiten = TovixAlgCoreFieldLoad(&ps->bPrewhitening) != 0;
    const T_FLOAT fAlpha = TovixAlgCoreMathDbPerSecondToFactor(fDb, ps->fSampleRateCC, ps->iCCHop);
    const T_FLOAT fNew = 1.0f - fAlpha;
    ps->fMemoryFactor = fAlpha;
    // Without sub channels there is nothing to count towards.
    if (ps->iNumSubChannels > 0)
        ++ps->iFrameCount;
    // The index moves before the write, so t is the newest row for the rest of this call and the
    // rows behind it are older.
    if (++ps->iWriteIdx > M - 1)
        ps->iWriteIdx = 0;
    // Advanced once per frame, ahead of the first band, so that every channel of a frame is turned
    // by the same phasor.
    TovixAlgCoreCtcModulatorsAdvance(&ps->cPhasor, &ps->cPhasorStep, 1);

    const int t = ps->iWriteIdx;
    tTovixAlgCoreComplex* m = ps->ppcMasterSigMemory[t];
    takeBand(ppcIn[0], m, ps, B, bRotate, bWhiten);
    // Conjugated in the ring itself, so older master rows read further down are already in the
    // form the average needs. The bins above the band are zero and need no conjugation.
    TovixPalConj1DComplex(m, B);

    for (int i = 0; i < ps->iNumSubChannels; ++i)
    {
        tTovixAlgCoreComplex** ppcSub = ps->pppcSubSigMemory[i];
        tTovixAlgCoreComplex** ppcCC = ps->pppcCCMemory[i];
        takeBand(ppcIn[i + 1], ppcSub[t], ps, B, bRotate, bWhiten);
        // Lags with the sub channel older (k = M-1 is lag 0).
        int j = t;
        // Walks back through the sub channel's ring from the newest row. With M = 3 and t = 1, k =
        // 2, 3, 4 take rows 1, 0, 2.
        for (int k = M - 1; k <= 2 * M - 2; ++k)
        {
            average(ppcCC[k], m, ppcSub[j], iBins, fAlpha, fNew);
            if (--j < 0)
                j = M - 1;
        }
        // Lags with the master older.
        j = t - 1 < 0 ? M - 1 : t - 1;
        // Starts one row back because lag 0 was handled above; updating it twice would weight it
        // wrongly. With M = 3 and t = 1, k = 1, 0 take master rows 0, 2.
        for (int k = M - 2; k >= 0; --k)
        {
            average(ppcCC[k], ps->ppcMasterSigMemory[j], ppcSub[t], iBins, fAlpha, fNew);
            if (--j < 0)
                j = M - 1;
        }

        // First call after a snapshot: clears the long correlation, adds lag 0 of the copy and
        // sets the count to 2, so the next call adds lag frame 1. Working on the copy keeps all
        // lags from the same moment while the averages go on changing.
        if (ps->piStartDelayEst[i] == 1)
        {
            ps->piStartDelayEst[i] = 0;
            TovixPalSet1DFloatToZero(ps->ppfCCFull[i], ps->iCCLength);
            addLagFrame(ps, i, 0);
            ps->piCount[i] = 2;
            continue;
        }
        const int c = ps->piCount[i];
        if (c < 2 * M)
        {
            // One inverse transform per channel and frame spreads the cost. With M = 25, counts 2
            // to 48 only add, and count 49 adds the last frame, 48, and searches the peak.
            addLagFrame(ps, i, c - 1);
            if (c == 2 * M - 1)
            {
                const T_FLOAT fDelay = searchPeak(ps, i);
                // Channel 0 is the reference, so its delay is 0. Until the next estimate
                // completes, the caller's array is not written again.
                pfDelays[0] = 0.0f;
                pfDelays[i + 1] = fDelay;
                TovixAlgCoreFieldStore(&ps->pfDelayGUI[i], fDelay);
            }
            ps->piCount[i] = c + 1;
        }
        // The first channel that gets here sets the shared counter to 0, and 0 modulo the interval
        // is 0 as well, so the remaining channels take their snapshot in the same frame.
        if (ps->iFrameCount % ps->iCCEstRepetitionInFrames == 0)
        {
            ps->piStartDelayEst[i] = 1;
            ps->iFrameCount = 0;
            TovixPalCopy2DComplex(ppcCC, ps->pppcCCMemoryCopy[i], 2 * M - 1, iBins);
        }
    }
}

// Drops a half-finished estimate: count 2M and a cleared start flag mean idle. The memories are
// filled with tiny noise, not zeros. The ring index, the frame counter and the phasor keep their
// values, so the next snapshot comes when the running interval ends.
int TovixAlgCoreCtcPreCombDelayCorrectionDelayEstReset(tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps)
{
    const int M = ps->iNumMemFrames;
    const int iBins = ps->iCCFftOrder / 2 + 1;
    TovixPalSet2DComplexToTinyNoise(ps->ppcMasterSigMemory, M, iBins);
    for (int i = 0; i < ps->iNumSubChannels; ++i)
    {
        TovixPalSet2DComplexToTinyNoise(ps->pppcSubSigMemory[i], M, iBins);
        TovixPalSet2DComplexToTinyNoise(ps->pppcCCMemory[i], 2 * M - 1, iBins);
        TovixPalSet2DComplexToTinyNoise(ps->pppcCCMemoryCopy[i], 2 * M - 1, iBins);
        TovixPalSet1DFloatToZero(ps->ppfCCFull[i], ps->iCCLength);
        ps->piCount[i] = 2 * M;
        ps->piStartDelayEst[i] = 0;
    }
    return 0;
}

int TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps)
{
    if (ps == nullptr)
        return 0;
    // The transform was created from this module's memory manager, so it goes before the module.
    // Its pointer is cleared even if the release fails; the module then stays, and another call
    // goes straight on to destroy it.
    if (ps->psFft != nullptr)
    {
        const int iResult = TovixAlgCorePalFftFree(ps->psFft);
        ps->psFft = nullptr;
        if (iResult != 0)
            return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kPreDelayEstType, ps);
}
