// The data modem's receiver (chirp search, bit decisions) and decoder
// (parity, counters, sink ring).
#include <cmath>
#include <cstring>

#include "core/pal/fft.h"
#include "core/pal/pal_lanes.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/uwd.h"

namespace
{

typedef tTovixAlgCoreUwdReceiver tUwdRx;
typedef tTovixAlgCoreUwdDecoder tUwdDec;
typedef tTovixAlgCoreUwdGenerator tUwdRxGen;

// Frames the package timing search may spread over (fewer where the ring is
// short).
const T_INT kTimingFrames = 8;

const tTovixAlgCoreModuleArray kRxArrays[] = {
    TOVIX_MODULE_ARRAY(tUwdRx, pfReceivingSignal, ps->iRingLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pfReceivingSignalCompare, ps->iBitLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pfReceivingSignalCompare2, ps->iBitLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pfReceivingSignalConv, ps->iBitConvLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pfChirpSignalCompare, ps->iChirpFftSize),
    TOVIX_MODULE_ARRAY(tUwdRx, pfChirpSignalConv, 2 * ps->iChirpLength - 1),
    TOVIX_MODULE_ARRAY(tUwdRx, pbCurrentBits, ps->iNumBits),
    TOVIX_MODULE_ARRAY(tUwdRx, pfChirpPower, ps->iChirpFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY(tUwdRx, pfChirpFftTime, ps->iChirpFftSize),
    TOVIX_MODULE_ARRAY(tUwdRx, pcChirpFftFreq, ps->iChirpFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY(tUwdRx, pfBitWindow, ps->iBitLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pfBitPadded, ps->iBitPaddedLength),
    TOVIX_MODULE_ARRAY(tUwdRx, ppfBitReference, ps->iNumBitColumns, ps->iBitLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pdChirpAuto, ps->iChirpLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pdChirpAutoReversed, ps->iChirpLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pdSearchLine, ps->iSearchLineLength),
    TOVIX_MODULE_ARRAY(tUwdRx, pfSearchLine, ps->iSearchLineLength),
};
const tTovixAlgCoreModuleType kRxType =
    TOVIX_MODULE_TYPE(tUwdRx, "Uwd Receiver", "Underwater Data Communication Receiver", TOVIX_MODULE_PROFILER_ALWAYS,
                      kRxArrays, TOVIX_MODULE_COUNT(kRxArrays), nullptr, 0);

const tTovixAlgCoreModuleArray kDecArrays[] = {
    TOVIX_MODULE_ARRAY(tUwdDec, pbSinkBuffer, ps->iSinkLength),
    TOVIX_MODULE_ARRAY(tUwdDec, pbSinkMessageEnd, ps->iSinkPackages),
};
const tTovixAlgCoreModuleType kDecType =
    TOVIX_MODULE_TYPE(tUwdDec, "Uwd Decoder", "Underwater Data Communication Decoder", TOVIX_MODULE_PROFILER_ALWAYS,
                      kDecArrays, TOVIX_MODULE_COUNT(kDecArrays), nullptr, 0);

void rxFreeFft(tUwdRx* ps)
{
    if (ps->psChirpFft != nullptr)
        TovixAlgCorePalFftFree(ps->psChirpFft);
    ps->psChirpFft = nullptr;
}

// The full cross-correlation of the received bit window (in pfBitPadded,
// S - 1 zeros before it) with one reference, eight lags side by side: lane
// l of a group sums x[n + i - (S - 1)] y[n] over n in the order of
// TovixAlgCoreUwdCrossCorrelate, the terms outside x being products with
// the padding's zeros, which leave a sum as it is (it never is -0), so every
// lag is the same to the bit.
TOVIX_PAL_LANES_INLINE void correlateBitLanes(const T_FLOAT* pfPadded, const T_FLOAT* pfY, T_INT S, T_FLOAT* pfOut,
                                              T_INT iLags)
{
    for (T_INT i = 0; i < iLags; i += kLanes)
    {
        tLanes acc = TOVIX_LANES_SPLAT(0.0f);
        for (T_INT n = 0; n < S; n++)
            acc += TOVIX_LANES_LOAD(pfPadded + n + i) * TOVIX_LANES_SPLAT(pfY[n]);
        TOVIX_LANES_STORE(pfOut + i, acc);
    }
}

void correlateBitPlain(const T_FLOAT* pfPadded, const T_FLOAT* pfY, T_INT S, T_FLOAT* pfOut, T_INT iLags)
{
    correlateBitLanes(pfPadded, pfY, S, pfOut, iLags);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
TOVIX_PAL_LANES_AVX2_FN void correlateBitAvx2(const T_FLOAT* pfPadded, const T_FLOAT* pfY, T_INT S, T_FLOAT* pfOut,
                                              T_INT iLags)
{
    correlateBitLanes(pfPadded, pfY, S, pfOut, iLags);
}
#endif

// The largest squared value of the full cross-correlation of the received
// bit window with one reference waveform (windowed once more, as sent).
T_FLOAT bitScore(tUwdRx* ps, const tUwdRxGen* psGen, T_INT iColumn)
{
    const T_INT S = psGen->iSamplesPerBit;
    std::memcpy(ps->pfReceivingSignalCompare2, ps->ppfBitReference[iColumn], sizeof(T_FLOAT) * static_cast<size_t>(S));
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    if (TovixPalLanesIsa() >= TOVIX_PAL_LANES_AVX2)
        correlateBitAvx2(ps->pfBitPadded, ps->pfReceivingSignalCompare2, S, ps->pfReceivingSignalConv, 2 * S - 1);
    else
#endif
        correlateBitPlain(ps->pfBitPadded, ps->pfReceivingSignalCompare2, S, ps->pfReceivingSignalConv, 2 * S - 1);
    T_FLOAT fMax = 0.0f;
    for (T_INT i = 0; i < 2 * S - 1; i++)
    {
        const T_FLOAT v = ps->pfReceivingSignalConv[i] * ps->pfReceivingSignalConv[i];
        if (v > fMax)
            fMax = v;
    }
    return fMax;
}

// The zero-lag sums of the windows of eight consecutive offsets of the
// search line (from pfLine on), each in the order of matchAtZeroLag.
TOVIX_PAL_LANES_INLINE void matchLanes(const T_FLOAT* pfLine, const T_FLOAT* pfChirp, T_INT n, T_FLOAT* pfOut)
{
    tLanes acc = TOVIX_LANES_SPLAT(0.0f);
    for (T_INT j = 0; j < n; j++)
        acc += TOVIX_LANES_LOAD(pfLine + j) * TOVIX_LANES_SPLAT(pfChirp[j]);
    TOVIX_LANES_STORE(pfOut, acc * acc);
}

void matchLanesPlain(const T_FLOAT* pfLine, const T_FLOAT* pfChirp, T_INT n, T_FLOAT* pfOut)
{
    matchLanes(pfLine, pfChirp, n, pfOut);
}

// Four doubles a lane group, at any double's address; the plain copy gives
// the same sums in the same order as the AVX2 one.
typedef double tDoubleLanes __attribute__((vector_size(32)));
typedef double tDoubleLanesAt __attribute__((vector_size(32), aligned(8), may_alias));
#define UWD_DLOAD(p) (*reinterpret_cast<const tDoubleLanesAt*>(p))

// The two dot products of n samples with A(1 ..) and A(.. 1), in double.
TOVIX_PAL_LANES_INLINE void autoDots(const double* pdX, const double* pdA, const double* pdR, T_INT n, double* pdDotA,
                                     double* pdDotR)
{
    tDoubleLanes a0 = {0.0, 0.0, 0.0, 0.0}, a1 = a0, r0 = a0, r1 = a0;
    T_INT j = 0;
    for (; j + 8 <= n; j += 8)
    {
        const tDoubleLanes x0 = UWD_DLOAD(pdX + j), x1 = UWD_DLOAD(pdX + j + 4);
        a0 += x0 * UWD_DLOAD(pdA + j);
        a1 += x1 * UWD_DLOAD(pdA + j + 4);
        r0 += x0 * UWD_DLOAD(pdR + j);
        r1 += x1 * UWD_DLOAD(pdR + j + 4);
    }
    const tDoubleLanes a = a0 + a1, r = r0 + r1;
    double dA = (a[0] + a[1]) + (a[2] + a[3]);
    double dR = (r[0] + r[1]) + (r[2] + r[3]);
    for (; j < n; j++)
    {
        dA += pdX[j] * pdA[j];
        dR += pdX[j] * pdR[j];
    }
    *pdDotA = dA;
    *pdDotR = dR;
}

void autoDotsPlain(const double* pdX, const double* pdA, const double* pdR, T_INT n, double* pdDotA, double* pdDotR)
{
    autoDots(pdX, pdA, pdR, n, pdDotA, pdDotR);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
TOVIX_PAL_LANES_AVX2_FN void matchLanesAvx2(const T_FLOAT* pfLine, const T_FLOAT* pfChirp, T_INT n, T_FLOAT* pfOut)
{
    matchLanes(pfLine, pfChirp, n, pfOut);
}

TOVIX_PAL_LANES_AVX2_FN void autoDotsAvx2(const double* pdX, const double* pdA, const double* pdR, T_INT n,
                                          double* pdDotA, double* pdDotR)
{
    autoDots(pdX, pdA, pdR, n, pdDotA, pdDotR);
}
#endif

T_FLOAT matchAtZeroLag(const T_FLOAT* pfWindow, const T_FLOAT* pfChirp, T_INT n)
{
    T_FLOAT fSum = 0.0f;
    for (T_INT j = 0; j < n; j++)
        fSum += pfWindow[j] * pfChirp[j];
    return fSum * fSum;
}

// The two bit scores of the S samples from iStart on the ring, for the bit
// numbered iBit in its package (its hop column).
void scoreBitWindow(tUwdRx* ps, const tUwdRxGen* psGen, T_INT iStart, T_INT iBit, T_FLOAT* pfScore0,
                    T_FLOAT* pfScore1)
{
    const T_INT S = psGen->iSamplesPerBit;
    TovixPalCopy1DFloatFromRingbuffer(ps->pfReceivingSignal, ps->pfReceivingSignalCompare, iStart, S,
                                      ps->iRingLength);
    // The window's values once (the same products as windowing in place).
    for (T_INT m = 0; m < S; m++)
        ps->pfReceivingSignalCompare[m] *= ps->pfBitWindow[m];
    std::memcpy(ps->pfBitPadded + S - 1, ps->pfReceivingSignalCompare, sizeof(T_FLOAT) * static_cast<size_t>(S));
    const T_INT iColumn = 2 * (iBit % psGen->iHopping);
    *pfScore0 = bitScore(ps, psGen, iColumn);
    *pfScore1 = bitScore(ps, psGen, iColumn + 1);
}

T_INT ringIndex(T_INT i, T_INT R)
{
    i %= R;
    return i < 0 ? i + R : i;
}

void restartTimingSearch(tUwdRx* ps)
{
    ps->iTimingNext = 0;
    ps->iTimingBestShift = 0;
    ps->fTimingBestSum = -1.0f;
}

void decideBit(tUwdRx* ps, const tUwdRxGen* psGen, tUwdDec* psDecoder)
{
    const T_INT S = psGen->iSamplesPerBit;
    const T_INT R = ps->iRingLength;
    T_FLOAT c0 = 0.0f, c1 = 0.0f;
    ps->iBitColumn = 2 * (ps->iBitCount % psGen->iHopping);
    scoreBitWindow(ps, psGen, ps->iBitStart, ps->iBitCount, &c0, &c1);
    ps->pbCurrentBits[ps->iBitCount] = c0 > c1 ? 0 : 1;
    ps->iBitCount += 1;
    ps->iBitStart += S;
    if (ps->iBitStart >= R)
        ps->iBitStart -= R;
    if (ps->iBitCount >= psGen->iPackageDataLength)
    {
        ps->bSynchronized = 0;
        ps->bTimingSet = 0;
        ps->bPackageReady = 1;
        ps->iBitStart = 0;
        ps->iBitCount = 0;
        TovixAlgCoreUwdDecoderProcess(psDecoder, ps, psGen);
    }
}

// Called once the first iTimingBits bits and iTimingReach samples more lie
// on the ring: the shift (0, -1, +1, -2, ... so that ties keep the nearer
// one) whose winning bit scores sum highest moves the package's start, and
// those bits are decided there.  The bits are not known yet, but at the true
// start each window holds one whole bit of one tone: a shift of d samples
// lets only S - |d| of them into the window and the next bit's tone in.
// Scores the shifts this frame's budget allows; the search goes on in the
// next frames (the same sums in the same order, so the same shift wins).
// Once the search is over, the bits that came in meanwhile are decided at
// once as well (p: the current position), so that from here on, and at the
// package's end, every bit is decided where a search in one frame had
// decided it.
void setTimingAndDecide(tUwdRx* ps, const tUwdRxGen* psGen, tUwdDec* psDecoder, T_INT p)
{
    const T_INT S = psGen->iSamplesPerBit;
    const T_INT R = ps->iRingLength;
    for (; ps->iTimingNext <= 2 * ps->iTimingReach && ps->iTimingBudget > 0; ps->iTimingNext++, ps->iTimingBudget--)
    {
        const T_INT j = ps->iTimingNext;
        const T_INT d = (j % 2 == 0) ? -(j / 2) : (j + 1) / 2;
        T_FLOAT fSum = 0.0f;
        for (T_INT b = 0; b < ps->iTimingBits; b++)
        {
            T_FLOAT c0 = 0.0f, c1 = 0.0f;
            scoreBitWindow(ps, psGen, ringIndex(ps->iBitStart + b * S + d, R), ps->iBitCount + b, &c0, &c1);
            fSum += c0 > c1 ? c0 : c1;
        }
        if (fSum > ps->fTimingBestSum)
        {
            ps->fTimingBestSum = fSum;
            ps->iTimingBestShift = d;
        }
    }
    if (ps->iTimingNext <= 2 * ps->iTimingReach)
        return;
    ps->iBitStart = ringIndex(ps->iBitStart + ps->iTimingBestShift, R);
    ps->bTimingSet = 1;
    restartTimingSearch(ps);
    const T_INT iBits = ps->iTimingBits;
    for (T_INT b = 0; b < iBits && ps->bSynchronized; b++)
        decideBit(ps, psGen, psDecoder);
    while (ps->bSynchronized && ringIndex(p - ps->iBitStart, R) >= S)
        decideBit(ps, psGen, psDecoder);
}

}  // namespace

void TovixAlgCoreUwdCrossCorrelate(const T_FLOAT* pfX, const T_FLOAT* pfY, T_FLOAT* pfOut, T_INT iLengthX,
                                   T_INT iLengthY)
{
    const T_INT iShift = iLengthY - 1;
    for (T_INT i = 0; i < iLengthX + iLengthY - 1; i++)
    {
        // x index n + i - shift must lie in 0 .. nx - 1.
        T_INT n0 = iShift - i;
        if (n0 < 0)
            n0 = 0;
        T_INT n1 = iLengthX + iShift - i;  // exclusive
        if (n1 > iLengthY)
            n1 = iLengthY;
        T_FLOAT fSum = 0.0f;
        for (T_INT n = n0; n < n1; n++)
            fSum += pfX[n + i - iShift] * pfY[n];
        pfOut[i] = fSum;
    }
}

namespace
{

// The energy of a window already zero-padded to F samples.
T_FLOAT chirpEnergyOfPadded(tUwdRx* ps, const T_FLOAT* pfPadded)
{
    const T_INT F = ps->iChirpFftSize;
    TovixAlgCorePalFftForwardReal(ps->psChirpFft, pfPadded, ps->pcChirpFftFreq);
    float fSum = 0.0f;
    const tTovixAlgCoreComplex* pc = ps->pcChirpFftFreq;
    const T_FLOAT* pfW = ps->pfChirpPower;
    for (T_INT f = 0; f <= F / 2; f++)
        fSum += (pc[f].re * pc[f].re + pc[f].im * pc[f].im) * pfW[f];
    return fSum;
}

// The ring from N samples before the frame at iWritePosition to the frame's
// end, into both search lines (the lane tail stays zero from init).
void fillSearchLine(tUwdRx* ps)
{
    const T_INT N = ps->iChirpLength;
    const T_INT R = ps->iRingLength;
    T_INT iStart = ps->iWritePosition - N;
    while (iStart < 0)
        iStart += R;
    const T_INT iCount = N + ps->iFrameshift;
    TovixPalCopy1DFloatFromRingbuffer(ps->pfReceivingSignal, ps->pfSearchLine, iStart, iCount, R);
    for (T_INT i = 0; i < iCount; i++)
        ps->pdSearchLine[i] = ps->pfSearchLine[i];
    ps->bSearchLineSet = 1;
}

// The window of offset o starts at line sample o: the transform's energy of
// it starts the slide.
T_FLOAT anchorSlidingEnergy(tUwdRx* ps, T_INT o)
{
    const T_INT N = ps->iChirpLength;
    const T_FLOAT* pfWindow = ps->pfSearchLine + o;
    // The window's zero padding up to F stays from the reset on.
    std::memcpy(ps->pfChirpSignalCompare, pfWindow, sizeof(T_FLOAT) * static_cast<size_t>(N));
    const T_FLOAT E = chirpEnergyOfPadded(ps, ps->pfChirpSignalCompare);
    if (!std::isfinite(E))
    {
        ps->iSlidingOffset = -1;
        return E;
    }
    T_INT iNonZero = 0;
    for (T_INT j = 0; j < N; j++)
        iNonZero += pfWindow[j] != 0.0f;
    ps->dSlidingEnergy = E;
    ps->iSlidingOffset = o;
    ps->iSlidingNonZero = iNonZero;
    return E;
}

// From the window of offset q to that of q + 1: sample q leaves, sample
// q + N enters, samples q + 1 .. q + N - 1 stay.
void slideEnergyOne(tUwdRx* ps, T_INT q)
{
    const T_INT N = ps->iChirpLength;
    const double* pdLine = ps->pdSearchLine + q;
    const double dOld = pdLine[0];
    const double dNew = pdLine[N];
    if (dOld == 0.0 && dNew == 0.0)
        return;
    double dDotOld = 0.0, dDotNew = 0.0;
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    if (TovixPalLanesIsa() >= TOVIX_PAL_LANES_AVX2)
        autoDotsAvx2(pdLine + 1, ps->pdChirpAuto, ps->pdChirpAutoReversed, N - 1, &dDotOld, &dDotNew);
    else
#endif
        autoDotsPlain(pdLine + 1, ps->pdChirpAuto, ps->pdChirpAutoReversed, N - 1, &dDotOld, &dDotNew);
    ps->dSlidingEnergy += 2.0 * (dNew * dDotNew - dOld * dDotOld) + (dNew * dNew - dOld * dOld) * ps->dChirpAuto0;
    ps->iSlidingNonZero += (dNew != 0.0) - (dOld != 0.0);
    if (ps->iSlidingNonZero == 0)
        ps->dSlidingEnergy = 0.0;
}

// The energy of the window of offset o of this frame (its line filled).
T_FLOAT slidingEnergyAt(tUwdRx* ps, T_INT o)
{
    if (ps->iSlidingOffset < 0 || ps->iSlidingOffset > o)
        return anchorSlidingEnergy(ps, o);
    for (; ps->iSlidingOffset < o; ps->iSlidingOffset++)
        slideEnergyOne(ps, ps->iSlidingOffset);
    const double d = ps->dSlidingEnergy;
    if (!std::isfinite(d))
    {
        // A non-finite sample entered: the next position starts afresh.
        ps->iSlidingOffset = -1;
        return static_cast<T_FLOAT>(d);
    }
    // Never below 0, as a sum of squares.
    return d > 0.0 ? static_cast<T_FLOAT>(d) : 0.0f;
}

// The squared zero-lag match of the window of offset o (its line filled).
T_FLOAT slidingMatchAt(tUwdRx* ps, const tUwdRxGen* psGen, T_INT o)
{
    const T_INT iBlock = o - o % 8;
    if (ps->iMatchBlock != iBlock)
    {
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
        if (TovixPalLanesIsa() >= TOVIX_PAL_LANES_AVX2)
            matchLanesAvx2(ps->pfSearchLine + iBlock, psGen->pfSignalStartChirp, ps->iChirpLength, ps->pfMatchLanes);
        else
#endif
            matchLanesPlain(ps->pfSearchLine + iBlock, psGen->pfSignalStartChirp, ps->iChirpLength,
                            ps->pfMatchLanes);
        ps->iMatchBlock = iBlock;
    }
    return ps->pfMatchLanes[o - iBlock];
}

}  // namespace

int TovixAlgCoreUwdSlidingChirpSearch(const tUwdRx* ps, T_INT iStep)
{
    if (!ps->bSlidingAvailable || ps->iChirpEnergyForm == TOVIX_UWD_ENERGY_TRANSFORM)
        return 0;
    if (ps->iChirpEnergyForm == TOVIX_UWD_ENERGY_SLIDING)
        return 1;
    // Operations a frame: 2 (N - 1) products a sample slid, against about
    // F log2 F for the transform at each evaluated position (measured with
    // N = 1024: a position's transform of 2048 costs about eleven slides,
    // as these counts say).
    const double dSlide = 2.0 * double(ps->iChirpLength - 1) * ps->iFrameshift;
    double dLog = 0.0;
    for (T_INT F = ps->iChirpFftSize; F > 1; F /= 2)
        dLog += 1.0;
    const double dTransform = double((ps->iFrameshift + iStep - 1) / iStep) * ps->iChirpFftSize * dLog;
    return dSlide <= dTransform ? 1 : 0;
}

void TovixAlgCoreUwdSlidingChirpEnergies(tUwdRx* ps, const T_FLOAT* pfSignal, T_INT iCount, T_FLOAT* pfEnergy)
{
    const T_INT n = ps->iChirpLength + iCount - 1;
    for (T_INT i = 0; i < n; i++)
    {
        ps->pfSearchLine[i] = pfSignal[i];
        ps->pdSearchLine[i] = pfSignal[i];
    }
    ps->iSlidingOffset = -1;
    for (T_INT o = 0; o < iCount; o++)
        pfEnergy[o] = slidingEnergyAt(ps, o);
    ps->iSlidingOffset = -1;
    ps->bSearchLineSet = 0;
    ps->iMatchBlock = -1;
}

T_FLOAT TovixAlgCoreUwdChirpEnergy(tUwdRx* ps, const T_FLOAT* pfWindow, T_INT iLength)
{
    const T_INT F = ps->iChirpFftSize;
    std::memcpy(ps->pfChirpFftTime, pfWindow, sizeof(T_FLOAT) * static_cast<size_t>(iLength));
    std::memset(ps->pfChirpFftTime + iLength, 0, sizeof(T_FLOAT) * static_cast<size_t>(F - iLength));
    return chirpEnergyOfPadded(ps, ps->pfChirpFftTime);
}

tUwdRx* TovixAlgCoreUwdReceiverInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                    T_INT iFrameshift, T_FLOAT fSampleRate, const tUwdRxGen* psGen)
{
    tUwdRx* ps = TovixAlgCoreModuleCreate<tUwdRx>(&kRxType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fSmoothingConstant = 0.001f;
    ps->fDetectionFactor = 8.0f;
    ps->iRingLength = psGen->iReceiveBufferLength;
    ps->iBitLength = psGen->iSamplesPerBit;
    ps->iChirpLength = psGen->iChirpLength;
    ps->iNumBits = psGen->iPackageDataLength;
    // The ring must still hold the earliest shifted bit when the last one
    // and the frame that brought it are in: M S + 2 D + frame <= R.
    ps->iTimingReach = ps->iBitLength / 4;
    ps->iTimingBits = ps->iNumBits < 8 ? ps->iNumBits : 8;
    while (ps->iTimingBits > 1 &&
           ps->iTimingBits * ps->iBitLength + 2 * ps->iTimingReach + iFrameshift > ps->iRingLength)
        ps->iTimingBits -= 1;
    if (ps->iTimingBits * ps->iBitLength + 2 * ps->iTimingReach + iFrameshift > ps->iRingLength)
        ps->iTimingReach = ps->iBitLength / 4;
    // The search may take up to kTimingFrames frames, as long as the ring
    // still holds its bits then and it ends before the package's last bit
    // (whose decision reopens the chirp search at the sample it did).
    const T_INT iShifts = 2 * ps->iTimingReach + 1;
    const T_INT iBitsAfter = ps->iNumBits - ps->iTimingBits - 1;
    T_INT iFrames = kTimingFrames;
    while (iFrames > 1 && (ps->iTimingBits * ps->iBitLength + 2 * ps->iTimingReach + (iFrames + 1) * iFrameshift >
                               ps->iRingLength ||
                           (iFrames + 1) * iFrameshift > iBitsAfter * ps->iBitLength))
        iFrames -= 1;
    ps->iTimingShiftsPerFrame = (iShifts + iFrames - 1) / iFrames;
    ps->iBitConvLength = (2 * ps->iBitLength - 1 + kLanes - 1) / kLanes * kLanes;
    ps->iBitPaddedLength = ps->iBitLength - 1 + ps->iBitConvLength + ps->iBitLength;
    ps->iNumBitColumns = psGen->iNumHoppingFrequencies;
    ps->iSearchLineLength = (ps->iChirpLength + iFrameshift + 2 * kLanes - 1) / kLanes * kLanes;
    T_INT F = 2;
    while (F < 2 * ps->iChirpLength)
        F *= 2;
    ps->iChirpFftSize = F;
    ps->psChirpFft = TovixAlgCorePalFftInit(ps->psMemManagement, F, TOVIX_PAL_FFT_REAL);
    if (ps->psChirpFft == nullptr || TovixAlgCoreModuleAllocArrays(&kRxType, ps) != 0)
    {
        rxFreeFft(ps);
        TovixAlgCoreModuleDestroy(&kRxType, ps);
        return nullptr;
    }
    // |C_f|^2 / F, each bin between 0 and F/2 counted twice (the half
    // spectrum of a real sequence).
    const T_INT N = ps->iChirpLength;
    std::memcpy(ps->pfChirpFftTime, psGen->pfSignalStartChirp, sizeof(T_FLOAT) * static_cast<size_t>(N));
    std::memset(ps->pfChirpFftTime + N, 0, sizeof(T_FLOAT) * static_cast<size_t>(F - N));
    TovixAlgCorePalFftForwardReal(ps->psChirpFft, ps->pfChirpFftTime, ps->pcChirpFftFreq);
    for (T_INT f = 0; f <= F / 2; f++)
    {
        const tTovixAlgCoreComplex c = ps->pcChirpFftFreq[f];
        const double w = (f == 0 || f == F / 2) ? 1.0 : 2.0;
        ps->pfChirpPower[f] = static_cast<T_FLOAT>(w * (double(c.re) * c.re + double(c.im) * c.im) / F);
    }
    // A(d) = sum_t c_t c_{t+d}, summed directly in double.
    ps->bSlidingAvailable = N <= TOVIX_UWD_MAX_SLIDING_CHIRP ? 1 : 0;
    if (ps->bSlidingAvailable)
    {
        const T_FLOAT* pfC = psGen->pfSignalStartChirp;
        for (T_INT d = 0; d < N; d++)
        {
            double dSum = 0.0;
            for (T_INT t = 0; t + d < N; t++)
                dSum += double(pfC[t]) * pfC[t + d];
            if (d == 0)
                ps->dChirpAuto0 = dSum;
            else
            {
                ps->pdChirpAuto[d - 1] = dSum;
                ps->pdChirpAutoReversed[N - 1 - d] = dSum;
            }
        }
    }
    const T_INT S = ps->iBitLength;
    for (T_INT m = 0; m < S; m++)
        ps->pfBitWindow[m] = 1.0f;
    TovixAlgCoreUwdApplyWindow(ps->pfBitWindow, psGen->cWindowing, S, psGen->fWindowingConstant);
    for (T_INT k = 0; k < ps->iNumBitColumns; k++)
    {
        for (T_INT m = 0; m < S; m++)
            ps->ppfBitReference[k][m] = psGen->ppfSignalPartBit[m][k];
        TovixAlgCoreUwdApplyWindow(ps->ppfBitReference[k], psGen->cWindowing, S, psGen->fWindowingConstant);
    }
    TovixAlgCoreUwdReceiverReset(ps, psGen);
    return ps;
}

void TovixAlgCoreUwdReceiverProcess(tUwdRx* ps, const tUwdRxGen* psGen, tTovixAlgCoreUwdDecoder* psDecoder,
                                    const T_FLOAT* pfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT F = ps->iFrameshift;
    const T_INT R = ps->iRingLength;
    const T_INT N = ps->iChirpLength;
    const T_INT S = ps->iBitLength;
    std::memcpy(ps->pfReceivingSignal + ps->iWritePosition, pfFrame, sizeof(T_FLOAT) * static_cast<size_t>(F));
    const T_INT k = ps->iSampleSkipConv + 1;
    ps->iTimingBudget = ps->iTimingShiftsPerFrame;
    const bool bSliding = TovixAlgCoreUwdSlidingChirpSearch(ps, k) != 0;
    ps->bSearchLineSet = 0;
    ps->iSlidingOffset = -1;
    ps->iMatchBlock = -1;
    for (T_INT o = 0; o < F; o += k)
    {
        const T_INT p = ps->iWritePosition + o;
        if (!ps->bSynchronized)
        {
            T_FLOAT E;
            if (bSliding)
            {
                if (!ps->bSearchLineSet)
                    fillSearchLine(ps);
                E = slidingEnergyAt(ps, o);
            }
            else
            {
                T_INT iStart = p - N;
                if (iStart < 0)
                    iStart += R;
                TovixPalCopy1DFloatFromRingbuffer(ps->pfReceivingSignal, ps->pfChirpSignalCompare, iStart, N, R);
                // The window's zero padding up to F stays from the reset on.
                E = chirpEnergyOfPadded(ps, ps->pfChirpSignalCompare);
            }
            // A non-finite sample on the channel must not poison the running
            // mean (the search would never open again until reset).
            if (!std::isfinite(E))
                E = 0.0f;
            const T_FLOAT a = static_cast<T_FLOAT>(k) * ps->fSmoothingConstant;
            ps->fMeanCorrelationEnergy = (1.0f - a) * ps->fMeanCorrelationEnergy + a * E;
            if (E > ps->fDetectionFactor * ps->fMeanCorrelationEnergy && ps->iSearchCountdown == 0)
            {
                ps->bChirpDetected = 1;
                ps->iSearchCountdown = static_cast<T_INT>(1.5 * N);
                ps->fBestEnergy = 0.0f;
                ps->fBestMatch = 0.0f;
            }
            if (ps->iSearchCountdown > 1)
            {
                // The energy of the whole correlation does not depend on
                // where the chirp lies inside the window (Parseval): it
                // detects, and its largest value restarts the mean.  The
                // chirp's position is where the window matches the chirp
                // itself: the largest squared correlation at lag 0.
                if (E > ps->fBestEnergy)
                    ps->fBestEnergy = E;
                const T_FLOAT fMatch = bSliding ? slidingMatchAt(ps, psGen, o)
                                                : matchAtZeroLag(ps->pfChirpSignalCompare,
                                                                 psGen->pfSignalStartChirp, N);
                if (fMatch > ps->fBestMatch)
                {
                    ps->fBestMatch = fMatch;
                    ps->iBitStart = p;
                }
                ps->iSearchCountdown -= k;
                continue;
            }
            if (!ps->bChirpDetected)
            {
                ps->iSearchCountdown = 0;
                continue;
            }
            ps->bChirpDetected = 0;
            ps->bSynchronized = 1;
            ps->bTimingSet = 0;
            restartTimingSearch(ps);
            ps->iSearchCountdown = 0;
            ps->fMeanCorrelationEnergy = ps->fBestEnergy / (2.0f * ps->fDetectionFactor);
        }
        // A bit is complete when its S samples lie before p, measured around
        // the ring: this holds at every evaluated position once it holds,
        // whatever k and wherever the bit ends.
        T_INT iDistance = p - ps->iBitStart;
        if (iDistance < 0)
            iDistance += R;
        if (!ps->bTimingSet)
        {
            if (iDistance >= ps->iTimingBits * S + ps->iTimingReach)
                setTimingAndDecide(ps, psGen, psDecoder, p);
        }
        else if (iDistance >= S)
            decideBit(ps, psGen, psDecoder);
    }
    ps->iWritePosition += F;
    if (ps->iWritePosition >= R)
        ps->iWritePosition = 0;
}

int TovixAlgCoreUwdReceiverReset(tUwdRx* ps, const tUwdRxGen*)
{
    std::memset(ps->pfReceivingSignal, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iRingLength));
    std::memset(ps->pfReceivingSignalCompare, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iBitLength));
    std::memset(ps->pfReceivingSignalCompare2, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iBitLength));
    std::memset(ps->pfReceivingSignalConv, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iBitConvLength));
    std::memset(ps->pfBitPadded, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iBitPaddedLength));
    std::memset(ps->pfChirpSignalCompare, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iChirpFftSize));
    std::memset(ps->pfChirpSignalConv, 0, sizeof(T_FLOAT) * static_cast<size_t>(2 * ps->iChirpLength - 1));
    std::memset(ps->pbCurrentBits, 0, sizeof(T_INT) * static_cast<size_t>(ps->iNumBits));
    std::memset(ps->pdSearchLine, 0, sizeof(double) * static_cast<size_t>(ps->iSearchLineLength));
    std::memset(ps->pfSearchLine, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iSearchLineLength));
    ps->bSearchLineSet = 0;
    ps->iSlidingOffset = -1;
    ps->iSlidingNonZero = 0;
    ps->dSlidingEnergy = 0.0;
    ps->iMatchBlock = -1;
    ps->fMeanCorrelationEnergy = 0.0f;
    ps->fBestEnergy = 0.0f;
    ps->fBestMatch = 0.0f;
    ps->bChirpDetected = 0;
    ps->bSynchronized = 0;
    ps->bTimingSet = 0;
    restartTimingSearch(ps);
    ps->bPackageReady = 0;
    ps->iWritePosition = 0;
    ps->iBitCount = 0;
    ps->iBitColumn = 0;
    ps->iSearchCountdown = 0;
    ps->iBitStart = 0;
    return 0;
}

int TovixAlgCoreUwdReceiverFree(tUwdRx* ps, const tUwdRxGen*)
{
    if (ps == nullptr)
        return 0;
    rxFreeFft(ps);
    return TovixAlgCoreModuleDestroy(&kRxType, ps);
}

// ----------------------------------------------------------------- decoder

tUwdDec* TovixAlgCoreUwdDecoderInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                    T_INT iFrameshift, T_FLOAT fSampleRate, const tUwdRxGen* psGen)
{
    tUwdDec* ps = TovixAlgCoreModuleCreate<tUwdDec>(&kDecType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iSinkLength = psGen->iSinkBufferLength;
    ps->iSinkPackages = psGen->iSourceBufferPackageLength;
    if (TovixAlgCoreModuleAllocArrays(&kDecType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kDecType, ps);
        return nullptr;
    }
    TovixAlgCoreUwdDecoderReset(ps, psGen);
    return ps;
}

void TovixAlgCoreUwdDecoderProcess(tUwdDec* ps, tUwdRx* psReceiver, const tUwdRxGen* psGen)
{
    if (!psReceiver->bPackageReady)
        return;
    const T_INT L = psGen->iPackageDataLength;
    const T_INT P = psGen->iNumParityBits;
    const T_INT D = psGen->iPayloadLength;
    const T_INT* pb = psReceiver->pbCurrentBits;
    TovixAlgCoreFieldStore(&ps->iNumPackagesReceived, ps->iNumPackagesReceived + 1);
    for (T_INT i = 0; i < P; i++)
    {
        T_INT iSum = 0;
        for (T_INT b = i; b < L - P; b += P)
            iSum += pb[b];
        if (iSum % 2 == pb[L - P + i])
            ps->bParityError = 1;
    }
    psReceiver->bPackageReady = 0;
    if (ps->bParityError && psGen->bParityCheck)
    {
        TovixAlgCoreFieldStore(&ps->iNumPackagesLost, ps->iNumPackagesLost + 1);
        ps->bParityError = 0;
        return;
    }
    const T_INT iWrite = ps->iSinkWriteIndex;
    if (pb[0] == 1)
        TovixAlgCoreFieldStore(&ps->iMessageEndIndex, iWrite);
    std::memcpy(ps->pbSinkBuffer + iWrite, pb + 2, sizeof(T_INT) * static_cast<size_t>(D));
    ps->pbSinkMessageEnd[iWrite / D] = pb[0] == 1 ? 1 : 0;
    T_INT iNext = iWrite + D;
    if (iNext >= ps->iSinkLength)
        iNext = 0;
    // Publishing the write index hands the payload to the tab.
    TovixAlgCoreFlagStore(&ps->iSinkWriteIndex, iNext);
    TovixAlgCoreFlagStore(&ps->iNumPackagesWritten, ps->iNumPackagesWritten + 1);
}

int TovixAlgCoreUwdDecoderReset(tUwdDec* ps, const tUwdRxGen*)
{
    std::memset(ps->pbSinkBuffer, 0, sizeof(T_INT) * static_cast<size_t>(ps->iSinkLength));
    std::memset(ps->pbSinkMessageEnd, 0, sizeof(T_INT) * static_cast<size_t>(ps->iSinkPackages));
    // The tab loads the counts while the core is reset on start.
    TovixAlgCoreFieldStore(&ps->iNumPackagesReceived, 0);
    TovixAlgCoreFieldStore(&ps->iNumPackagesLost, 0);
    ps->bParityError = 0;
    TovixAlgCoreFlagStore(&ps->iSinkWriteIndex, 0);
    TovixAlgCoreFlagStore(&ps->iSinkReadIndex, 0);
    TovixAlgCoreFlagStore(&ps->iNumPackagesWritten, 0);
    ps->iMessageEndIndex = -1;
    return 0;
}

int TovixAlgCoreUwdDecoderFree(tUwdDec* ps, const tUwdRxGen*)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kDecType, ps);
}
