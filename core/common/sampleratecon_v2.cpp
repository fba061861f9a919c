/*
 * Converts the sample rate of multichannel frames by a whole-number ratio, by a small fractional
 * correction, or by both in sequence. The design step picks one of three routes from the two
 * rates: correct and then filter and decimate, expand and filter and then correct, or correct
 * only. Init builds the record, sizes its buffers from that design and publishes the first
 * coefficient set. Process then follows the route, with an intermediate buffer between the two
 * stages. Filter memories, decimation phase, fractional position and noise state carry over from
 * call to call, so frames must arrive in order and the output count can differ between calls.
 * Reset clears that state but leaves the coefficients alone.
 */
#include "core/common/sampleratecon_v2.h"

#include <cmath>

#include "core/common/sampleratecon.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_iir.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"

namespace
{

int ceilPositive(float f)
{
    return TovixAlgCoreMathCeil(f);
}

int channelsOf(const tTovixAlgCoreCommonSamplerateconV2* ps)
{
    // Init accepts a channel count of 0; rounding it up to one keeps the array dimensions nonzero,
    // while the processing loops use iNumChannels itself and simply do not run.
    return TovixAlgCoreAtLeastOne(ps->iNumChannels);
}

typedef tTovixAlgCoreCommonSamplerateconV2 tSrc2;

// K sections, T = iTempLength samples of the integer stage, C channels (at
// least one).  The allpass memories exist only with the fractional stage,
// the DC removal's arrays only with DC removal.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSrc2, pfAsrcInPrev, channelsOf(ps)),
    TOVIX_MODULE_ARRAY_MANAGED(tSrc2, pfAsrcOutPrev, channelsOf(ps)),
    TOVIX_MODULE_ARRAY(tSrc2, ppfFilterNumerator, ps->iNumBiquads, 3),
    TOVIX_MODULE_ARRAY(tSrc2, ppfFilterDenominator, ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc2, pppfInputPrev, channelsOf(ps), ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc2, pppfOutputPrev, channelsOf(ps), ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc2, pfTempSignal1, ps->iTempLength),
    TOVIX_MODULE_ARRAY(tSrc2, pfTempSignal2, ps->iTempLength),
    TOVIX_MODULE_ARRAY(tSrc2, ppfIntermediateStageBuffer, channelsOf(ps), ps->iTempLength),
    TOVIX_MODULE_ARRAY_MANAGED(tSrc2, pfDcVec, ps->iTempLength),
    TOVIX_MODULE_ARRAY_MANAGED(tSrc2, pfRecMean, channelsOf(ps)),
};
// The profiler record is made by Init under its own name.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSrc2, "Sampleratecon2", "Sample rate conversion v2", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// The result sizes the coefficient tables and section memories, so it must match what the table
// filling writes for the same rate. Rate 1 has no filter to load and gets 3 sections; another rate
// without a stored table gets 4, which the Butterworth fallback in Init fills.
int sectionsOf(int N)
{
    const int n = TovixAlgCoreCommonSamplerateconTableSections(N);
    if (N == 1)
        return 3;
    return n > 0 ? n : 4;
}

// Channels per kernel call (stack descriptors).
enum { kLanesPerCall = 64 };

// The integer stage's cascade: added denominators, the optional DC removal
// (running mean per channel, added back to every output), output + 0
// without it.
tTovixPalBiquadJob jobOf(const tTovixAlgCoreCommonSamplerateconV2* ps,
                         const tTovixAlgCoreCommonSrcCoefficients* psCoefficients)
{
    // Fields not set here start at zero. The caller must still set the length, the expansion and
    // the decimation before running the job.
    tTovixPalBiquadJob sJob{};
    sJob.iNumSections = psCoefficients->iNumBiquads;
    sJob.bAddDenominator = 1;
    sJob.bDcRemoval = ps->bDcRemoval;
    sJob.fDcSmoothing = ps->fDcSmoothing;
    sJob.bAddDcBack = 1;
    return sJob;
}

tTovixPalBiquadLane laneOf(tTovixAlgCoreCommonSamplerateconV2* ps,
                           const tTovixAlgCoreCommonSrcCoefficients* psCoefficients, int c, const T_FLOAT* pfIn,
                           T_FLOAT* pfOut)
{
    // The filter memories belong to the channel and the coefficients are common to the lanes, so
    // one set serves a whole frame. The running mean exists only with DC removal, hence the null
    // pointer otherwise.
    return tTovixPalBiquadLane{pfIn,
                               pfOut,
                               ps->pppfInputPrev[c],
                               ps->pppfOutputPrev[c],
                               psCoefficients->ppfNumerator,
                               psCoefficients->ppfDenominator,
                               ps->bDcRemoval ? &ps->pfRecMean[c] : nullptr};
}

// Runs sJob over every channel with signal, up to kLanesPerCall of them side
// by side in one kernel call; a silent channel (iCount zero inputs) gets
// iNoiseLength samples of low noise instead.
void runLanes(tTovixAlgCoreCommonSamplerateconV2* ps, const tTovixAlgCoreCommonSrcCoefficients* psCoefficients,
              const tTovixPalBiquadJob& sJob, T_INT iCount, int iNoiseLength, float** ppfIn, float** ppfOut)
{
    // Lanes are collected on the stack and flushed whenever 64 are full. With 130 channels
    // carrying signal the kernel runs three times, with 64, 64 and 2 lanes.
    tTovixPalBiquadLane asLanes[kLanesPerCall];
    int iLanes = 0;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        if (TovixPalIsZero1DFloat(ppfIn[c], iCount))
        {
            // The channel skips the kernel for this frame, so its section memories and running
            // mean stay as the last frame with signal left them. One noise state serves the
            // channels in turn, so each silent channel continues the sequence where the previous
            // one stopped.
            TovixPalRandomStateSet1DFloatUniform(&ps->sNoise, iNoiseLength, ppfOut[c], 1e-10f);
            continue;
        }
        asLanes[iLanes++] = laneOf(ps, psCoefficients, c, ppfIn[c], ppfOut[c]);
        if (iLanes == kLanesPerCall)
        {
            TovixPalBiquadCascade(&sJob, asLanes, iLanes);
            iLanes = 0;
        }
    }
    // This call is also reached with zero lanes, for instance when every channel was silent, so
    // the kernel has to accept an empty list.
    TovixPalBiquadCascade(&sJob, asLanes, iLanes);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSamplerateconV2GetType()
{
    return &kType;
}

// Fills the record with conversion type, rate, buffer lengths and fractional step, or only tests a
// pair of rates when psRecord is null. Returns 0 for a whole-number ratio, 1 when the fractional
// stage is needed as well, -1 for equal rates and -4 when the correction would exceed 5 percent.
// The output rate comes first, the reverse of Init. Equal rates return before anything is written
// to the record.
int TovixAlgCoreCommonSamplerateconV2Design(T_FLOAT fo, T_FLOAT fi, T_INT F, T_INT iNumChannels, T_BOOL bMargin,
                                            T_BOOL bDcRemoval, tTovixAlgCoreCommonSamplerateconV2* psRecord)
{
    tTovixAlgCoreCommonSamplerateconV2 sLocal{};
    tTovixAlgCoreCommonSamplerateconV2* ps = psRecord != nullptr ? psRecord : &sLocal;
    if (std::fabs(fo - fi) < 1e-15f)
        return -1;
    // The margin enlarges output lengths by 0.1 percent; the step of the fractional stage is
    // derived without it.
    const float m = bMargin ? 1.001f : 1.0f;
    // 1 is down and 0 is up. The value becomes 2 further down when the nearest whole-number rate
    // is 1 and only the fractional stage runs.
    ps->iConversionType = fo < fi ? 1 : 0;
    // 2 stands for no fractional stage. The branches below replace it with 1, where inputs are
    // dropped, or 0, where extra outputs are inserted.
    ps->bFractionalSkip = 2;
    ps->iConversionRate = 0;
    ps->fSampleRateIn = fi;
    ps->fSampleRateOut = fo;
    ps->iFrameshiftIn = F;
    ps->iNumChannels = iNumChannels;
    ps->iDecimationPhase = 0;
    ps->bZeroInsertion = 0;
    ps->bAllpassInterpolation = 0;
    ps->fMaxDeviation = 0.05f;
    ps->fDeviation = 0.0f;
    ps->fFracPosition = 0.0f;
    ps->iFracOutCount = ps->iFracInIndex = ps->iFracOutIndex = 0;
    ps->bOutputMargin = bMargin;
    ps->fMarginFactor = 1.001f;
    ps->bDcRemoval = bDcRemoval;
    ps->fDcSmoothing = 0.99997f;
    // One rate is a multiple of the other, so the fractional stage is left out. 48000 to 16000
    // with F = 480 gives rate 3, 160 output samples and 480 intermediate ones.
    if (std::fmod(fi, fo) < 1e-15f || std::fmod(fo, fi) < 1e-15f)
    {
        if (fo > fi)
        {
            ps->iConversionRate = int(fo / fi);
            ps->iFrameshiftOut = ps->iTempLength = ps->iConversionRate * F;
        }
        else
        {
            ps->iConversionRate = int(fi / fo);
            // Rounded up because the decimation phase moves from frame to frame: 160 samples at
            // rate 3 give 54 outputs in some frames and 53 in others.
            ps->iFrameshiftOut = ceilPositive(float(F) / float(ps->iConversionRate));
            ps->iTempLength = F;
        }
        return 0;
    }
    float fDev = 0.0f;
    if (fo > fi)
    {
        // Going up, the integer stage runs first and raises the rate to N * fi; the fractional
        // stage then corrects that to fo.
        const float r = fo / fi;
        const int N = TovixAlgCoreMathRound(r);
        ps->iConversionRate = N;
        if (N == 1)
        {
            ps->iConversionType = 2;
            ps->bFractionalSkip = 0;
            fDev = std::fabs(1.0f - r);
            ps->fDeviationWithMargin = std::fabs(1.0f - r * m);
            ps->iFrameshiftOut = ceilPositive(float(F) * r * m);
            ps->iTempLength = F;
            ps->iFracInLength = F;
        }
        else
        {
            // From 16000 to 47500 the ratio 2.97 rounds to N = 3. The expanded rate 48000 is above
            // the target, so inputs are dropped with a step of 48000 / 47500 - 1, about 0.0105.
            // For F = 160 the intermediate length is 480 and the output length 475, or 476 with
            // the margin.
            ps->bFractionalSkip = fo < float(N) * fi;
            if (!ps->bFractionalSkip)
            {
                fDev = std::fabs(1.0f - fo / (float(N) * fi));
                ps->fDeviationWithMargin = std::fabs(1.0f - fo * 1.001f / (float(N) * fi));
            }
            else
            {
                fDev = std::fabs(1.0f - float(N) * fi / fo);
                ps->fDeviationWithMargin = std::fabs(1.0f - float(N) * fi / (fo * 1.001f));
            }
            ps->iFrameshiftOut = ceilPositive(float(F) * m * fo / fi);
            ps->iTempLength = N * F;
            ps->iFracInLength = N * F;
        }
        ps->iFracOutLength = ps->iFrameshiftOut;
    }
    else
    {
        // Going down, the order is reversed: the fractional stage first brings fi to N * fo, so
        // that the decimation by N lands exactly on fo.
        const float r = fi / fo;
        const int N = TovixAlgCoreMathRound(r);
        ps->iConversionRate = N;
        if (N == 1)
        {
            ps->iConversionType = 2;
            ps->bFractionalSkip = 1;
            fDev = std::fabs(1.0f - r);
            ps->fDeviationWithMargin = std::fabs(1.0f - fi / (fo * 1.001f));
            ps->iFrameshiftOut = ceilPositive(float(F) * (fo / fi) * m);
            ps->iTempLength = F;
            ps->iFracInLength = F;
            ps->iFracOutLength = ps->iFrameshiftOut;
        }
        else
        {
            // From 48000 to 15750 the ratio 3.05 rounds to N = 3 and the intermediate rate is
            // 47250. That is below fi, so inputs are dropped with a step of 48000 / 47250 - 1,
            // about 0.0159.
            ps->bFractionalSkip = float(N) * fo <= fi;
            if (!ps->bFractionalSkip)
            {
                fDev = std::fabs(1.0f - float(N) * fo / fi);
                ps->fDeviationWithMargin = std::fabs(1.0f - float(N) * fo * 1.001f / fi);
            }
            else
            {
                fDev = std::fabs(1.0f - fi / (float(N) * fo));
                ps->fDeviationWithMargin = std::fabs(1.0f - fi * 1.001f / (float(N) * fo));
            }
            // This is the room for the fractional stage's output, before decimation. In the 48000
            // to 15750 case with F = 480 and no margin it is 472.5, rounded up to 473, and the
            // decimated length is then 158.
            ps->iTempLength = ceilPositive(float(F) * (fo / fi) * float(N) * m);
            ps->iFrameshiftOut = ceilPositive(float(ps->iTempLength) / float(N));
            ps->iFracInLength = F;
            ps->iFracOutLength = ps->iTempLength;
        }
    }
    ps->fDeviation = fDev;
    // 44100 to 48000 rounds to rate 1 and would need a correction of about 0.088, so it is
    // refused. The lengths and the deviation are already in the record by then, but
    // bAllpassInterpolation stays 0.
    if (fDev > 0.05f)
        return -4;
    ps->bAllpassInterpolation = 1;
    // The step is the excess of the faster side over the slower one: with dropping, 1 + step
    // inputs are used per output; with insertion, 1 + step outputs are made per input.
    ps->fFracStep = fDev;
    return 1;
}

tTovixAlgCoreCommonSamplerateconV2* TovixAlgCoreCommonSamplerateconV2Init(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRateIn,
    T_FLOAT fSampleRateOut, T_INT iFrameshift, T_INT iNumChannels, T_BOOL bOutputMargin, T_BOOL bDcRemoval)
{
    TovixAlgCoreMessage("Initialization of sample rate conversion v2...", TOVIX_MESSAGE_DEBUG);
    // Writing the rate tests as a negated greater-than also turns away NaN, which a plain
    // comparison with zero would let through.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRateIn > 0.0f) || !(fSampleRateOut > 0.0f))
    {
        TovixAlgCoreMessage("Sample rate conversion: invalid frameshift, sample rate or channel count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tSrc2* ps = TovixAlgCoreModuleCreate<tSrc2>(&kType, psMemParent, nullptr, iFrameshift, fSampleRateIn);
    if (ps == nullptr)
        return nullptr;
    // Without a parent record nothing would read the converter's record, and
    // its two clock reads a call cost more than a mono conversion of a frame.
    if (psProfilerParent != nullptr)
        ps->psProfiler = TovixAlgCoreProfilerInit(psProfilerParent, ps->psMemManagement, "Sample rate conversion 2",
                                                  "Sample rate conversion 2", iFrameshift, fSampleRateIn);
    TovixPalRandomStateSeed(&ps->sNoise, TOVIX_PAL_RANDOM_UNIFORM_START, TOVIX_PAL_RANDOM_GAUSSIAN_START);
    bool bFail = false;
    // This has to come before the allocations, because the array dimensions are read from the
    // record: iTempLength and iNumChannels set here, iNumBiquads just below.
    const int iDesign = TovixAlgCoreCommonSamplerateconV2Design(fSampleRateOut, fSampleRateIn, iFrameshift,
                                                                iNumChannels, bOutputMargin, bDcRemoval, ps);
    if (iDesign == 1)
        TovixAlgCoreMessage("Sample rate conversion: Using allpass interpolation.", TOVIX_MESSAGE_INFO);
    else if (iDesign == -4)
    {
        TovixAlgCoreMessage("Sample rate conversion: Fractional conversion rate is not supported.",
                            TOVIX_MESSAGE_ERROR);
        bFail = true;
    }
    else if (iDesign == -1)
    {
        TovixAlgCoreMessage("Sample rate conversion: Equal sample rates.", TOVIX_MESSAGE_ERROR);
        bFail = true;
    }
    const int N = ps->iConversionRate;
    ps->iNumBiquads = sectionsOf(N);
    // The tests short-circuit, so a refused design goes to Free without allocating arrays. The
    // allpass memories are requested by name because only fractional conversions need them.
    if (bFail ||
        (ps->bAllpassInterpolation && (TovixAlgCoreModuleAllocArray(&kType, ps, "pfAsrcInPrev") != 0 ||
                                       TovixAlgCoreModuleAllocArray(&kType, ps, "pfAsrcOutPrev") != 0)) ||
        TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonSamplerateconV2Free(ps);
        return nullptr;
    }
    const int K = ps->iNumBiquads;
    // Only b0 is written. With the other coefficients at zero, a section hands its input through
    // unchanged.
    for (int k = 0; k < K; ++k)
        ps->ppfFilterNumerator[k][0] = 1.0f;
    // Rate 1 occurs only with conversion type 2, which does not run the cascade, so no table is
    // looked up for it.
    if (N != 1 && TovixAlgCoreCommonSamplerateconFillTable(N, ps->ppfFilterNumerator, ps->ppfFilterDenominator) != 0)
    {
        TovixAlgCoreMessage("Sample rate conversion: No elliptic design available. A butterworth design will be used.",
                            TOVIX_MESSAGE_WARNING);
        const float fh = ps->iConversionType == 0 ? ps->fSampleRateOut
                                                  : (ps->iConversionType == 1 ? ps->fSampleRateIn : 0.0f);
        const float fc = N > 0 ? fh / float(N) : 0.0f;
        if (!(fc > 0.5f * fh) && fc > 0.0f)
        {
            // Tangent prewarping for the bilinear transform, which maps the analog prototype to
            // the digital filter.
            const float t = std::tan(3.1415927f * fc / fh);
            for (int i = 0; i < K; ++i)
            {
                // The K sections together form a filter of order 2K, each taking one conjugate
                // pole pair. With K = 4 the angles, measured from the imaginary axis, are 1, 3, 5
                // and 7 sixteenths of pi.
                const float th = float(2 * i + 1) * 3.1415927f / float(4 * K);
                const float pr = -t * std::sin(th), pim = t * std::cos(th);
                const float dr = 1.0f - pr, di = -pim, nr = 1.0f + pr, ni = pim;
                const float den = dr * dr + di * di;
                // The pole is mapped by z = (1 + p) / (1 - p), written out in real and imaginary
                // parts; den is the squared magnitude of the divisor.
                const float zr = (nr * dr + ni * di) / den, zi = (ni * dr - nr * di) / den;
                const float z2 = zr * zr + zi * zi;
                // Both zeros lie at z = -1, so the numerator sums to 4 * b0. This value makes that
                // sum equal to the denominator at zero frequency, giving each section unity gain
                // at DC.
                const float b0 = (1.0f - 2.0f * zr + z2) / 4.0f;
                ps->ppfFilterNumerator[i][0] = b0;
                ps->ppfFilterNumerator[i][1] = 2.0f * b0;
                ps->ppfFilterNumerator[i][2] = b0;
                // The signs are flipped against the textbook denominator 1 - 2 zr / z + z2 / z^2,
                // since the cascade adds its feedback terms.
                ps->ppfFilterDenominator[i][0] = 2.0f * zr;
                ps->ppfFilterDenominator[i][1] = -z2;
            }
        }
    }
    if (ps->bDcRemoval)
    {
        // The running mean is kept by the cascade, and type 2 bypasses the cascade, so the
        // combination is refused and Init returns null.
        if (ps->iConversionType == 2)
        {
            TovixAlgCoreMessage("Sample rate conversion: DC removal not supported when using ONLY fractional "
                                "conversion.",
                                TOVIX_MESSAGE_ERROR);
            bFail = true;
        }
        else
            bFail = TovixAlgCoreModuleAllocArray(&kType, ps, "pfDcVec") != 0 ||
                    TovixAlgCoreModuleAllocArray(&kType, ps, "pfRecMean") != 0;
    }
    // The set the cascade starts with, in use before processing starts.
    if (bFail || TovixAlgCoreCommonSamplerateconV2Commit(ps) != 0)
    {
        TovixAlgCoreCommonSamplerateconV2Free(ps);
        return nullptr;
    }
    TovixAlgCoreCommonSrcCoefficientsTake(&ps->sCoefficientSwap);
    return ps;
}

// Edits to the filter tables reach the audio only through this call. ProcessUp and ProcessDown
// take the new set over at their start, so one call filters with one set throughout. A type 2
// converter runs neither, so there a published set just waits.
int TovixAlgCoreCommonSamplerateconV2Commit(tTovixAlgCoreCommonSamplerateconV2* ps)
{
    return TovixAlgCoreCommonSrcCoefficientsPublish(&ps->sCoefficientSwap, ps->psMemManagement,
                                                    ps->ppfFilterNumerator, ps->ppfFilterDenominator,
                                                    ps->iNumBiquads);
}

// Expands each input to N samples and filters them, returning N * iCount.
int TovixAlgCoreCommonSamplerateconV2ProcessUp(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount, float** ppfIn,
                                               float** ppfOut)
{
    const int N = ps->iConversionRate;
    const int n = N * iCount;
    // Channels with signal run side by side in SIMD lanes; the expansion
    // happens as the kernel reads the input.
    const tTovixAlgCoreCommonSrcCoefficients* psCoefficients =
        TovixAlgCoreCommonSrcCoefficientsTake(&ps->sCoefficientSwap);
    tTovixPalBiquadJob sJob = jobOf(ps, psCoefficients);
    sJob.iLen = n;
    sJob.iExpand = N;
    sJob.bZeroInsertion = ps->bZeroInsertion;
    sJob.iDecimate = 0;
    // A silent channel receives iTempLength noise samples even when iCount is shorter than a full
    // frame, so each output channel must have room for iTempLength.
    runLanes(ps, psCoefficients, sJob, iCount, ps->iTempLength, ppfIn, ppfOut);
    return n;
}

// Filters iCount samples and keeps every Nth one, returning how many were kept. The count depends
// on the phase, so callers must use the returned value.
int TovixAlgCoreCommonSamplerateconV2ProcessDown(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount, float** ppfIn,
                                                 float** ppfOut)
{
    const int N = ps->iConversionRate;
    const int iPhase = ps->iDecimationPhase;
    // iPhase is the index of the first sample to keep. The division rounds up, and a frame that
    // ends before that index yields nothing.
    int R = iCount > iPhase ? (iCount - iPhase + N - 1) / N : 0;
    // Never more than the caller's buffer holds.
    if (R > ps->iFrameshiftOut)
        R = ps->iFrameshiftOut;
    // Channels with signal run side by side in SIMD lanes; only the kept
    // samples are written out.
    const tTovixAlgCoreCommonSrcCoefficients* psCoefficients =
        TovixAlgCoreCommonSrcCoefficientsTake(&ps->sCoefficientSwap);
    tTovixPalBiquadJob sJob = jobOf(ps, psCoefficients);
    sJob.iLen = iCount;
    sJob.iExpand = 1;
    sJob.iDecimate = N;
    sJob.iPhase = iPhase;
    sJob.iNumOut = R;
    runLanes(ps, psCoefficients, sJob, iCount, R, ppfIn, ppfOut);
    // The next kept position is expressed relative to the next frame. With 160 samples at rate 3
    // the phases run 0, 2, 1 and the counts 54, 53, 53, which is 160 outputs for 480 inputs. The
    // channels share one phase, so it moves once per call.
    ps->iDecimationPhase = iPhase + N * R - iCount;
    return R;
}

// Changes the rate slightly with a first-order allpass whose delay, mu samples, drifts by
// fFracStep per output. When the delay has drifted a whole sample, one output is inserted or one
// input dropped and mu jumps back by one. The output must not be the input buffer, because after
// an insertion writing runs ahead of reading.
int TovixAlgCoreCommonSamplerateconV2ProcessFractional(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount,
                                                       float** ppfIn, float** ppfOut)
{
    const float s = ps->fFracStep;
    // The limit depends on the route: the intermediate length when decimation follows, the output
    // frame length otherwise.
    const int iMaxOut = ps->iFracOutLength;
    float mu = ps->fFracPosition;
    int iIn = 0, iOut = 0;
    const int C = ps->iNumChannels;
    while (iIn < iCount)
    {
        if (!ps->bFractionalSkip)
        {
            // Insertion mode. With a step of 1/32, 32 inputs give 32 outputs while mu climbs from
            // 0 to 1, and then one extra output follows: 33 for 32.
            if (mu < 1.0f)
            {
                // The coefficient runs from 1 at zero delay to 0 at a delay of one sample, where
                // the output is just the previous input.
                const float eta = (1.0f - mu) / (1.0f + mu);
                if (iOut < iMaxOut)
                {
                    for (int c = 0; c < C; ++c)
                    {
                        const float x = ppfIn[c][iIn];
                        const float y = (x - ps->pfAsrcOutPrev[c]) * eta + ps->pfAsrcInPrev[c];
                        ppfOut[c][iOut] = y;
                        ps->pfAsrcOutPrev[c] = y;
                        ps->pfAsrcInPrev[c] = x;
                    }
                    ++iOut;
                }
                else
                {
                    // The caller's buffer is full: keep the state moving
                    // without writing past iFrameshiftOut.
                    for (int c = 0; c < C; ++c)
                    {
                        const float x = ppfIn[c][iIn];
                        ps->pfAsrcOutPrev[c] = (x - ps->pfAsrcOutPrev[c]) * eta + ps->pfAsrcInPrev[c];
                        ps->pfAsrcInPrev[c] = x;
                    }
                }
                mu += s;
                ++iIn;
            }
            else
            {
                // No input is consumed here; the previous one is put out again as the extra
                // sample. If mu reaches 1 on the last input of a call, this happens at the start
                // of the next call.
                mu -= 1.0f;
                for (int c = 0; c < C; ++c)
                {
                    // Setting the previous output equal to the previous input makes the two
                    // memories cancel, so at mu = 0 the next output is exactly the next input.
                    ps->pfAsrcOutPrev[c] = ps->pfAsrcInPrev[c];
                    if (iOut < iMaxOut)
                        ppfOut[c][iOut] = ps->pfAsrcOutPrev[c];
                }
                if (iOut < iMaxOut)
                    ++iOut;
            }
        }
        else
        {
            // Dropping mode. With a step of 1/32, mu falls from 1 to 0 over 32 outputs and then
            // one input is skipped, so 33 inputs give 32 outputs.
            if (mu > 0.0f)
            {
                const float eta = (1.0f - mu) / (1.0f + mu);
                for (int c = 0; c < C; ++c)
                {
                    const float x = ppfIn[c][iIn];
                    const float y = (x - ps->pfAsrcOutPrev[c]) * eta + ps->pfAsrcInPrev[c];
                    if (iOut < iMaxOut)
                        ppfOut[c][iOut] = y;
                    ps->pfAsrcOutPrev[c] = y;
                    ps->pfAsrcInPrev[c] = x;
                }
                if (iOut < iMaxOut)
                    ++iOut;
                mu -= s;
                ++iIn;
            }
            else
            {
                // Drop one input: it only becomes the allpass's previous input.
                mu += 1.0f;
                for (int c = 0; c < C; ++c)
                    ps->pfAsrcInPrev[c] = ppfIn[c][iIn];
                ++iIn;
            }
        }
    }
    ps->fFracPosition = mu;
    ps->iFracOutCount = iOut;
    return iOut;
}

// Returns the samples written per channel, or -1 for a count outside 0 to iFrameshiftIn, in which
// case no state changes except the profiler's.
int TovixAlgCoreCommonSamplerateconV2Process(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount, float** ppfIn,
                                             float** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The intermediate buffer is sized for iFrameshiftIn inputs, so a longer frame would run past
    // its end.
    if (iCount > ps->iFrameshiftIn || iCount < 0)
    {
        TovixAlgCoreMessage("Sample rate conversion: Input frame is too large.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    int iResult = 0;
    float** ppfMid = ps->ppfIntermediateStageBuffer;
    if (ps->iConversionType == 1)
    {
        int n = iCount;
        if (ps->bAllpassInterpolation)
            n = TovixAlgCoreCommonSamplerateconV2ProcessFractional(ps, iCount, ppfIn, ppfMid);
        else
            for (int c = 0; c < ps->iNumChannels; ++c)
                TovixPalCopy1DFloat(ppfIn[c], ppfMid[c], iCount);
        iResult = TovixAlgCoreCommonSamplerateconV2ProcessDown(ps, n, ppfMid, ppfOut);
    }
    else if (ps->iConversionType == 2)
    {
        // This route works directly between the caller's buffers, so they must be separate.
        iResult = TovixAlgCoreCommonSamplerateconV2ProcessFractional(ps, iCount, ppfIn, ppfOut);
    }
    else
    {
        // The expansion goes through the intermediate buffer even without a fractional stage; that
        // buffer has the iTempLength samples which silent channels fill.
        const int n = TovixAlgCoreCommonSamplerateconV2ProcessUp(ps, iCount, ppfIn, ppfMid);
        if (ps->bAllpassInterpolation)
            iResult = TovixAlgCoreCommonSamplerateconV2ProcessFractional(ps, n, ppfMid, ppfOut);
        else
        {
            for (int c = 0; c < ps->iNumChannels; ++c)
                TovixPalCopy1DFloat(ppfMid[c], ppfOut[c], n);
            iResult = n;
        }
    }
    return iResult;
}

// Returns the signal state to the start of a stream. It writes the same memories as Process
// without a lock, so the two must not overlap. Coefficients, including a published set not yet
// taken over, are kept.
int TovixAlgCoreCommonSamplerateconV2Reset(tTovixAlgCoreCommonSamplerateconV2* ps)
{
    const int C = channelsOf(ps);
    TovixPalSet3DFloatToZero(ps->pppfInputPrev, C, ps->iNumBiquads, 2);
    TovixPalSet3DFloatToZero(ps->pppfOutputPrev, C, ps->iNumBiquads, 2);
    TovixPalSet1DFloatToZero(ps->pfTempSignal1, ps->iTempLength);
    TovixPalSet1DFloatToZero(ps->pfTempSignal2, ps->iTempLength);
    TovixPalSet2DFloatToZero(ps->ppfIntermediateStageBuffer, C, ps->iTempLength);
    // The allpass memories exist only for fractional conversions, so the test guards the pointers
    // as well.
    if (ps->bAllpassInterpolation)
    {
        TovixPalSet1DFloatToZero(ps->pfAsrcInPrev, C);
        TovixPalSet1DFloatToZero(ps->pfAsrcOutPrev, C);
        ps->fFracPosition = 0.0f;
    }
    if (ps->bDcRemoval && ps->pfDcVec != nullptr)
    {
        TovixPalSet1DFloatToZero(ps->pfDcVec, ps->iTempLength);
        TovixPalSet1DFloatToZero(ps->pfRecMean, C);
    }
    ps->iDecimationPhase = 0;
    // The same seeds as in Init, so the noise in silent channels repeats after a reset.
    TovixPalRandomStateSeed(&ps->sNoise, TOVIX_PAL_RANDOM_UNIFORM_START, TOVIX_PAL_RANDOM_GAUSSIAN_START);
    return 0;
}

// Accepts null, and Init also calls it on a partly built record when a later step fails.
int TovixAlgCoreCommonSamplerateconV2Free(tTovixAlgCoreCommonSamplerateconV2* ps)
{
    if (ps == nullptr)
        return 0;
    // The coefficient sets must go first, since freeing them needs the swap and the memory manager
    // held in the record that the next call destroys.
    TovixAlgCoreCommonSrcCoefficientsDrain(&ps->sCoefficientSwap, ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
