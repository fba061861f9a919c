/*
 * Computes heart-rate variability figures from a ring of RR durations, for each channel and for K
 * nested windows that all end at the newest beat. A frame that finds the ring position moved runs
 * extract(), which unrolls each window into time order, derives the time-domain figures, and
 * passes the beat times to welch() and the spectrum to shares(). Single figures are stored word by
 * word for windows that read them meanwhile, whereas whole spectra go out as copies through
 * publishPsd(). The scratch rows are shared by all channels and windows, so extraction has to run
 * one window at a time. Init ends with Reset, which fills the frequency axis that shares() divides
 * by.
 */
#include "core/medsigpro/cardio_parameterextraction.h"

#include <cmath>

#include "core/medsigpro/cardio_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardioParameterExtraction tPe;
typedef tTovixAlgCoreCardioPsdShown tPsd;

// The published copy, one held by a slow reader, one to fill.
const int kNumPsdSets = 3;

// At one point per second a segment covers 256 s, and neighbouring spectrum bins lie 1/256 Hz
// apart.
const int kFftLength = 256;
const float kResampleRate = 1.0f;

// The dimensions are fields of the module itself, so Init has to set every count and length before
// it allocates the arrays.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPe, pfCurentBPM, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tPe, ppfSDNN, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, ppfpNN50, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, ppfSDSD, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, ppfNN50, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, pppfNNDifference, ps->iNumChannels, 3, ps->iLengthBuffer),
    TOVIX_MODULE_ARRAY(tPe, ppfHRVTriangIndex, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, piXTachogram, ps->iLengthBuffer),
    TOVIX_MODULE_ARRAY(tPe, pfYTachogram, ps->iLengthBuffer),
    TOVIX_MODULE_ARRAY(tPe, pcFFTTachogram, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPe, pfYTachogramInterWind, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPe, pppfPSD, ps->iNumChannels, ps->iNumIntervals, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPe, pfPSDHelp, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPe, pppdPSD, ps->iNumChannels, ps->iNumIntervals, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPe, pdPSDFreq, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPe, ppfLF, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, ppfHF, ps->iNumChannels, ps->iNumIntervals),
    TOVIX_MODULE_ARRAY(tPe, piXTachogramInter, ps->iInterLength),
    TOVIX_MODULE_ARRAY(tPe, pfYTachogramInter, ps->iInterLength),
    TOVIX_MODULE_ARRAY(tPe, pfYTachogramDownSamp, ps->iDownSampLength),
    TOVIX_MODULE_ARRAY(tPe, piLastPoint, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tPe, psPsdSets, kNumPsdSets),
};
// Each published set owns its own axis and spectra, sized from the counts in the set, not from
// those in the module.
const tTovixAlgCoreModuleArray kPsdArrays[] = {
    TOVIX_MODULE_ARRAY(tPsd, pdPSDFreq, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tPsd, pppdPSD, ps->iNumChannels, ps->iNumIntervals, ps->iFftLength),
};
const tTovixAlgCoreRecordType kPsdType = TOVIX_RECORD_TYPE(tPsd, "psPsdSets", kPsdArrays);
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPe, "ParameterExtraction", "ParameterExtraction", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Longest span of beats the histogram bins (L x fBinMax), in whole ms; the
// bin maximum is taken within 1 ms .. 10 s for sizing.
int interLength(int L, float fBinMax)
{
    // A bin maximum that is not finite counts as 2 s. For L = 500 and a maximum of 2.0 the grid
    // gets 1000001 points, one per ms with both ends included.
    const double dMax = std::isfinite(fBinMax) ? (fBinMax < 0.001f ? 0.001 : (fBinMax > 10.0f ? 10.0 : fBinMax)) : 2.0;
    return int(std::ceil(double(L) * dMax * 1000.0)) + 1;
}

// Spectrum of one window from the first iCount tachogram values (beat times
// already in piXTachogram); false when the beats span too few points.
bool welch(tPe* ps, int iCount, float* pfPsd, double* pdPsd)
{
    const int N = ps->iFftLength;
    const int* X = ps->piXTachogram;
    const float* Y = ps->pfYTachogram;
    // Both ends count, hence the added 1. iCount has to be at least 1, which extract() checks. The
    // span is then cut to the length the grid buffers were allocated with.
    int iSpan = X[iCount - 1] - X[0] + 1;
    if (iSpan > ps->iInterLength)
        iSpan = ps->iInterLength;
    const float fStep = 1000.0f / ps->fResampleRate;
    // At 1 Hz the beats must span at least 256000 ms, enough for one whole segment. On false both
    // output rows keep what they held, so the caller goes on with the spectrum of an earlier beat,
    // or with zeros after a reset.
    if (!(float(iSpan) / fStep >= float(N)))
        return false;
    // 1 ms grid and linear interpolation between the beat times.
    float* pfInter = ps->pfYTachogramInter;
    int j = 0;
    for (int n = 0; n + 1 < iCount && j < iSpan; ++n)
    {
        const int xa = X[n], xb = X[n + 1];
        // Two beats in the same millisecond would make the slope divide by zero.
        if (xb <= xa)
            continue;
        const float fSlope = (Y[n + 1] - Y[n]) / float(xb - xa);
        // j runs on across the beat pairs, so every grid point is written once. The later beat of
        // a pair is left out here and becomes the first point of the next pair.
        for (; j < iSpan && X[0] + j < xb; ++j)
            pfInter[j] = Y[n] + fSlope * float(X[0] + j - xa);
    }
    // The time of the last beat belongs to no pair, so at least that point is filled here with the
    // last value.
    for (; j < iSpan; ++j)
        pfInter[j] = Y[iCount - 1];
    // The sum may run over hundreds of thousands of points, where a float total would lose the
    // small parts.
    double dSum = 0.0;
    for (j = 0; j < iSpan; ++j)
    {
        ps->piXTachogramInter[j] = X[0] + j;
        dSum += pfInter[j];
    }
    const float fMean = float(dSum / iSpan);
    // Taking out the mean keeps the constant part from dominating the lowest bins. The sign comes
    // out reversed, which does not matter because only squared magnitudes are used.
    for (j = 0; j < iSpan; ++j)
        pfInter[j] = fMean - pfInter[j];
    // Resampling and the Welch segments (ring of P points).
    const int iStep = int(fStep);
    // P counts whole steps only. The loop below may write one point more when the span is not a
    // multiple of the step, but the segments read just the first P. The span test above makes P at
    // least N.
    const int P = iSpan / iStep;
    for (int m = 0; float(m) < float(iSpan) / fStep && m < ps->iDownSampLength; ++m)
        ps->pfYTachogramDownSamp[m] = pfInter[iStep * m];
    TovixPalSet1DFloatToZero(pfPsd, N);
    int iSegments = 0;
    const float fNorm = 2.0f / ps->fResampleRate / float(N);
    // Segments start every N/2 points, so they overlap by half, and those that run past the end
    // wrap to the start of the ring. A span of 300 s gives 300/128 = 2.3 and thus three segments,
    // starting at 0, 128 and 256.
    for (int m = 0; float(m) < (float(iSpan) / fStep) / float(N / 2); ++m, ++iSegments)
    {
        for (int i = 0; i < N; ++i)
            ps->pfYTachogramInterWind[i] = ps->pfYTachogramDownSamp[(N / 2 * m + i) % P];
        TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfYTachogramInterWind, ps->pcFFTTachogram);
        // A real input has a mirrored spectrum, so bins up to N/2 hold everything; the bins above
        // stay at the zeros set before the loop.
        for (int i = 0; i <= N / 2; ++i)
        {
            const tTovixAlgCoreComplex c = ps->pcFFTTachogram[i];
            ps->pfPSDHelp[i] = (c.re * c.re + c.im * c.im) * fNorm;
            pfPsd[i] += ps->pfPSDHelp[i];
        }
    }
    for (int i = 0; i < N; ++i)
    {
        // The span test guarantees at least two segments, so this never divides by zero. The
        // double copy is the row that publishPsd() hands out.
        pfPsd[i] /= float(iSegments);
        pdPsd[i] = pfPsd[i];
    }
    return true;
}

// An RR duration is a whole number of samples over the rate, kept as
// float32 seconds: a difference of exactly 50 ms (650 - 600 samples at
// 1 kHz) can come out a hair below 0.05 s, so the difference is taken back
// to whole samples before it is compared with 50 ms at that rate.
bool atLeast50Ms(float fAbsDiffSec, float fSampleRate)
{
    // Samples are compared by multiplying, without another rounding: at 250 Hz 12 samples give
    // 12000 against 12500 and do not count, while 13 give 13000 and do.
    const double dSamples = std::nearbyint(double(fAbsDiffSec) * double(fSampleRate));
    return dSamples * 1000.0 >= 50.0 * double(fSampleRate);
}

void shares(const tPe* ps, const float* pfPsd, float* pfLf, float* pfHf)
{
    const double df = ps->pdPSDFreq[1];
    // With df = 1/256 Hz the borders are bins 10, 38 and 102. Each is exclusive at its upper end,
    // so LF sums bins 10 to 37 and HF bins 38 to 101.
    const int b1 = int(0.04 / df), b2 = int(0.15 / df), b3 = int(0.4 / df);
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s = 0.0;
    for (int b = 0; b < b3 && b < ps->iFftLength; ++b)
    {
        s += pfPsd[b];
        // The running sum is noted once the last bin below the border is in it, so s1 holds
        // everything under 0.04 Hz.
        if (b + 1 == b1)
            s1 = s;
        if (b + 1 == b2)
            s2 = s;
    }
    s3 = s;
    // The part below 0.04 Hz is taken out, so LF and HF are shares of their common band and add up
    // to 100. Without power there, as after a reset, both become 0 instead of dividing by zero.
    const double dBand = s3 - s1;
    TovixAlgCoreFieldStore(pfLf, dBand > 0.0 ? float((s2 - s1) / dBand * 100.0) : 0.0f);
    TovixAlgCoreFieldStore(pfHf, dBand > 0.0 ? float((s3 - s2) / dBand * 100.0) : 0.0f);
}

// All windows of one channel.
void extract(tPe* ps, int ch, const T_FLOAT* pfRing, int p, T_FLOAT*** ppfHist,
             int iStored)
{
    const int L = ps->iLengthBuffer;
    const int K = ps->iNumIntervals;
    float* pfDiff = ps->pppfNNDifference[ch][2];
    float* pfAbs = ps->pppfNNDifference[ch][0];
    float* pfRow1 = ps->pppfNNDifference[ch][1];
    for (int k = 0; k < K; ++k)
    {
        // W is the nominal size of the window and n what the ring can supply so far. L = 100 and K
        // = 3 give 33, 66 and 99, and with 50 stored values the last two windows both use 50.
        const int W = (L / K) * (k + 1);
        const int n = W < iStored ? W : iStored;
        // The second remainder lifts a negative start into the ring: L = 10, p = 2 and n = 5 give
        // -3, then 7, and the values are read from 7, 8, 9, 0 and 1.
        const int iFirst = ((p - n) % L + L) % L;  // oldest of the newest n values
        // The newest n values in time order; their spread (two passes in
        // double: the histogram's running float sums lose the variance of a
        // few ms beside a mean near 1 s) and their n - 1 successive
        // differences.
        double dMean = 0.0;
        for (int i = 0; i < n; ++i)
        {
            ps->pfYTachogram[i] = pfRing[(iFirst + i) % L];
            dMean += ps->pfYTachogram[i];
        }
        dMean = n > 0 ? dMean / n : 0.0;
        double dVar = 0.0;
        for (int i = 0; i < n; ++i)
            dVar += (ps->pfYTachogram[i] - dMean) * (ps->pfYTachogram[i] - dMean);
        // The variance is divided by n, not n - 1, and seconds become milliseconds. An empty
        // window reads 0.
        TovixAlgCoreFieldStore(&ps->ppfSDNN[ch][k], n > 0 ? float(1000.0 * std::sqrt(dVar / n)) : 0.0f);
        // The rows are cleared over their full length because only n - 1 entries are written
        // below. After the loop over k they hold the differences of the largest window.
        TovixPalSet1DFloatToZero(pfDiff, L);
        TovixPalSet1DFloatToZero(pfAbs, L);
        TovixPalSet1DFloatToZero(pfRow1, L);
        double dSum = 0.0;
        int iNN50 = 0;
        for (int i = 0; i + 1 < n; ++i)
        {
            pfDiff[i] = ps->pfYTachogram[i + 1] - ps->pfYTachogram[i];
            pfRow1[i] = pfDiff[i];
            pfAbs[i] = std::fabs(pfDiff[i]);
            iNN50 += atLeast50Ms(pfAbs[i], ps->fSampleRate) ? 1 : 0;
            dSum += pfDiff[i];
        }
        TovixAlgCoreFieldStore(&ps->ppfNN50[ch][k], float(iNN50));
        // The share refers to the nominal W: 20 hits in a window of 100 read 20 percent, also
        // while the window is still filling. W is at least 1, because Init demands L >= K.
        TovixAlgCoreFieldStore(&ps->ppfpNN50[ch][k], float(iNN50) / float(W) * 100.0f);
        const double m = dSum / W;
        double dSq = 0.0;
        for (int i = 0; i + 1 < n; ++i)
            dSq += (m - pfDiff[i]) * (m - pfDiff[i]);
        // A window of a single value, possible when L equals K, would divide by zero here.
        TovixAlgCoreFieldStore(&ps->ppfSDSD[ch][k], W > 1 ? float(1000.0 * std::sqrt(dSq / (W - 1))) : 0.0f);

        // Triangular index from the counts of channel 0.
        double dCount = 0.0;
        float fMax = 0.0f;
        for (int b = 0; b < ps->iNumBins; ++b)
        {
            dCount += ppfHist[0][k][b];
            fMax = ppfHist[0][k][b] > fMax ? ppfHist[0][k][b] : fMax;
        }
        // 300 counts with 20 in the tallest bin give 15; a histogram without counts gives 0.
        TovixAlgCoreFieldStore(&ps->ppfHRVTriangIndex[ch][k], fMax > 0.0f ? float(dCount / fMax) : 0.0f);

        // Beat times in whole ms; the spectrum when the beats span enough.
        int acc = 0;
        for (int i = 0; i < n; ++i)
        {
            // Each duration is cut to whole ms before it is added: two beats of 0.8125 s end at
            // 812 and 1624. welch() uses these times as grid positions.
            acc += int(1000.0f * ps->pfYTachogram[i]);
            ps->piXTachogram[i] = acc;
        }
        // Without a beat, or with a total time of 0, there is no span to analyse and welch() must
        // not be called, since it reads the last entry of the row.
        if (acc != 0 && n > 0)
            welch(ps, n, ps->pppfPSD[ch][k], ps->pppdPSD[ch][k]);
        shares(ps, ps->pppfPSD[ch][k], &ps->ppfLF[ch][k], &ps->ppfHF[ch][k]);
    }
}

// The frequencies and spectra into a set no reader holds, then published;
// when every set is held the copy is due at the next frame.
void publishPsd(tPe* ps)
{
    tPsd* psSet = TovixAlgCorePublishedSetFree(ps->psPsdSets, kNumPsdSets, &ps->psPsdShown);
    // The flag stays set when no set is free, so Process tries again on the next frame even if no
    // new beat has come.
    ps->bPsdPending = psSet == nullptr ? 1 : 0;
    if (psSet == nullptr)
        return;
    const int N = ps->iFftLength;
    TovixPalCopy1DDouble(ps->pdPSDFreq, psSet->pdPSDFreq, N);
    for (int ch = 0; ch < ps->iNumChannels; ++ch)
        for (int k = 0; k < ps->iNumIntervals; ++k)
            TovixPalCopy1DDouble(ps->pppdPSD[ch][k], psSet->pppdPSD[ch][k], N);
    // Publishing comes last, so a reader finds either the previous set or a completely filled one.
    TovixAlgCorePublishedSetPublish(&ps->psPsdShown, psSet);
}

// Zeros into figures the windows load while frames run.
void storeZeros(T_FLOAT* pf, int n)
{
    for (int i = 0; i < n; ++i)
        TovixAlgCoreFieldStore(&pf[i], 0.0f);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioParameterExtractionGetType()
{
    return &kType;
}

tTovixAlgCoreCardioParameterExtraction* TovixAlgCoreCardioParameterExtractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumIntervals, T_INT iLengthBuffer,
    T_FLOAT fBinMax, T_FLOAT fBinMin, T_FLOAT fBinRes)
{
    // The negated comparisons also turn away NaN. A ring at least as long as the number of
    // intervals gives every window one value or more.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 1 || iNumIntervals < 1 ||
        iLengthBuffer < iNumIntervals || !(fBinRes > 0.0f))
    {
        TovixAlgCoreMessage("Initialization of parameter extraction module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tPe* ps = TovixAlgCoreModuleCreate<tPe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of parameter extraction module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The file holds no key of this module; it is opened as the others are.
    TovixAlgCoreConfigFree(TovixAlgCoreConfigLoad(kTovixCardioIniFile));
    ps->iNumChannels = iNumChannels;
    ps->iNumIntervals = iNumIntervals;
    ps->iLengthBuffer = iLengthBuffer;
    ps->fBinMax = fBinMax;
    ps->fBinMin = fBinMin;
    ps->fBinRes = fBinRes;
    // Adding 0.5 rounds to the nearest count, so that 169.9999 from float division still gives 170
    // bins. A maximum below the minimum ends up as 0 bins, and the triangular index then stays 0.
    ps->iNumBins = int((fBinMax - fBinMin) / fBinRes + 0.5f);
    if (ps->iNumBins < 0)
        ps->iNumBins = 0;
    ps->iFftLength = kFftLength;
    ps->fResampleRate = kResampleRate;
    ps->iInterLength = interLength(iLengthBuffer, fBinMax);
    // The added 1 leaves room for the point of a partly filled last step: 1000001 grid points need
    // 1001 entries.
    ps->iDownSampLength = ps->iInterLength / int(1000.0f / kResampleRate) + 1;
    const double dFramesPerTenth = double(fSampleRate) / iFrameshift / 10.0;
    // Windows are notified at most about ten times a second: 1000 Hz with a frameshift of 32 makes
    // 31.25 frames a second, 3.125 per tenth, so every fourth frame notifies.
    ps->iNotifyInterval = dFramesPerTenth > 1.0 ? int(std::ceil(dFramesPerTenth)) : 1;
    ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, kFftLength, TOVIX_PAL_FFT_REAL);
    // The current heart rate is registered, so that it can be plotted and
    // recorded as the chain reports it (one value per channel and frame).
    if (ps->psFft == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        TovixAlgCoreSalAddSignal(ps->pfCurentBPM, ps->psMemManagement, "pfCurentBPM",
                                 "Heart rate of the latest beat in beats per minute", fSampleRate, iFrameshift,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, iNumChannels}}) != 0)
    {
        // Free also takes a module that is only partly built; it checks psPsdSets because the
        // allocation may have failed before that array existed.
        TovixAlgCoreCardioParameterExtractionFree(ps);
        return nullptr;
    }
    for (int s = 0; s < kNumPsdSets; ++s)
    {
        tPsd* psSet = &ps->psPsdSets[s];
        // The counts have to be in the set before its arrays are allocated, since their sizes are
        // read from it.
        psSet->iNumChannels = iNumChannels;
        psSet->iNumIntervals = iNumIntervals;
        psSet->iFftLength = ps->iFftLength;
        if (TovixAlgCoreRecordAllocArrays(&kPsdType, psSet, ps->psMemManagement) != 0)
        {
            TovixAlgCoreCardioParameterExtractionFree(ps);
            return nullptr;
        }
    }
    // Reset makes the module ready for the first frame: it marks the ring positions as unseen,
    // fills the frequency axis and publishes a spectrum of zeros.
    TovixAlgCoreCardioParameterExtractionReset(ps);
    return ps;
}

void TovixAlgCoreCardioParameterExtractionProcess(tTovixAlgCoreCardioParameterExtraction* ps, const T_FLOAT* pfBPM,
                                                  T_FLOAT*** pppfMeanVarianceHist, T_FLOAT** ppfBuffer,
                                                  const T_INT* piPointBuffer, T_FLOAT*** ppfHist,
                                                  const T_INT* piNumValues)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    (void)pppfMeanVarianceHist;  // SDNN comes from the ring itself (see extract)
    for (int ch = 0; ch < ps->iNumChannels; ++ch)
    {
        TovixAlgCoreFieldStore(&ps->pfCurentBPM[ch], pfBPM[ch]);
        const int p = piPointBuffer[ch];
        // An unmoved position means no new beat, so the costly extraction is skipped; the current
        // rate above is still stored on every frame.
        if (p == ps->piLastPoint[ch])
            continue;
        ps->piLastPoint[ch] = p;
        // The number of values may exceed what the ring keeps, so it is capped at L before it
        // limits the windows.
        const int iStored = piNumValues[ch] < ps->iLengthBuffer ? piNumValues[ch] : ps->iLengthBuffer;
        extract(ps, ch, ppfBuffer[ch], p, ppfHist, iStored);
        ps->bPsdPending = 1;
    }
    if (ps->bPsdPending)
        publishPsd(ps);
    if (++ps->iFramesSinceNotify >= ps->iNotifyInterval)
    {
        ps->iFramesSinceNotify = 0;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
}

int TovixAlgCoreCardioParameterExtractionReset(tTovixAlgCoreCardioParameterExtraction* ps)
{
    const int C = ps->iNumChannels, K = ps->iNumIntervals, L = ps->iLengthBuffer, N = ps->iFftLength;
    // The figures may be read by a window while the core is reset.
    storeZeros(ps->pfCurentBPM, C);
    for (int ch = 0; ch < C; ++ch)
    {
        // These figures are cleared by single stores, while the scratch rows and working spectra
        // below take the plain bulk fill because windows do not read them directly.
        for (T_FLOAT* pf : {ps->ppfSDNN[ch], ps->ppfpNN50[ch], ps->ppfSDSD[ch], ps->ppfNN50[ch],
                            ps->ppfHRVTriangIndex[ch], ps->ppfLF[ch], ps->ppfHF[ch]})
            storeZeros(pf, K);
        for (int r = 0; r < 3; ++r)
            TovixPalSet1DFloatToZero(ps->pppfNNDifference[ch][r], L);
        for (int k = 0; k < K; ++k)
        {
            TovixPalSet1DFloatToZero(ps->pppfPSD[ch][k], N);
            TovixPalSet1DDoubleToZero(ps->pppdPSD[ch][k], N);
        }
        // -1 is no ring position, so the first frame after a reset extracts the channel whatever
        // its position.
        ps->piLastPoint[ch] = -1;
    }
    TovixPalSet1DIntToZero(ps->piXTachogram, L);
    TovixPalSet1DFloatToZero(ps->pfYTachogram, L);
    TovixPalSet1DIntToZero(ps->piXTachogramInter, ps->iInterLength);
    TovixPalSet1DFloatToZero(ps->pfYTachogramInter, ps->iInterLength);
    TovixPalSet1DFloatToZero(ps->pfYTachogramDownSamp, ps->iDownSampLength);
    TovixPalSet1DFloatToZero(ps->pfYTachogramInterWind, N);
    TovixPalSet1DComplexToZero(ps->pcFFTTachogram, N);
    TovixPalSet1DFloatToZero(ps->pfPSDHelp, N);
    // Bin l lies at l/256 Hz. shares() takes entry 1 as the bin width, so the axis has to be
    // filled before any extraction.
    for (int l = 0; l < N; ++l)
        ps->pdPSDFreq[l] = double(ps->fResampleRate / float(N) * float(l));
    ps->iFramesSinceNotify = 0;
    publishPsd(ps);
    return 0;
}

int TovixAlgCoreCardioParameterExtractionFree(tTovixAlgCoreCardioParameterExtraction* ps)
{
    if (ps == nullptr)
        return 0;
    // The arrays inside the sets go first, because the sets themselves are one of the module
    // arrays released next.
    if (ps->psPsdSets != nullptr)
        for (int s = 0; s < kNumPsdSets; ++s)
            TovixAlgCoreRecordFreeArrays(&kPsdType, &ps->psPsdSets[s], ps->psMemManagement);
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    const int iResult = TovixAlgCorePalFftFree(ps->psFft);
    ps->psFft = nullptr;
    // When the transform cannot be released, the module is abandoned instead of destroyed and the
    // caller gets that error code.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
