/*
 * Converts frames between a high and a low sample rate with cascades of recursive filter sections
 * that run at the high rate. Init checks rates and frame lengths, loads the table for the rate and
 * publishes it as a coefficient set. Each process call takes the current set once, gathers the
 * channels that carry signal into batches and passes these to a shared kernel. When a low-rate
 * frame spans several high-rate frames, a slot index advanced by the down direction tells both
 * directions which part is due. Coefficient edits reach the audio through a swap, while the filter
 * memories stay in the converter.
 */
#include "core/common/sampleratecon.h"
#include "core/runtime/shared_field.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_iir.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"

namespace
{

// One second-order section. The feedback terms are added, y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2
// y2, so a1 and a2 carry the opposite sign of the common form that subtracts them.
struct tSection
{
    // The gain for a constant input is (b0 + b1 + b2) / (1 - a1 - a2). Sections are not normalised
    // one by one: those of kRate2 give about 2.95, 0.745 and 0.429, and only their product, about
    // 0.94, is near 1. A table therefore has to be used as a whole.
    float b0, b1, b2, a1, a2;
};

// b0 = b2 unless given otherwise.
const tSection kRate2[] = {{0.288789481f, 0.506744921f, 0.288789481f, 0.976184011f, -0.343558758f},
                           {0.288789481f, 0.236829504f, 0.288789481f, 0.557487905f, -0.650689304f},
                           {0.288789481f, 0.110881254f, 0.288789481f, 0.297781736f, -0.901288092f}};
const tSection kRate3[] = {{0.184369102f, 0.243670493f, 0.184369102f, 1.34890246f, -0.50237298f},
                           {0.184369102f, -0.0515631661f, 0.184369102f, 1.26088846f, -0.706308305f},
                           {0.184369102f, -0.13616249f, 0.184369102f, 1.22650039f, -0.91058588f}};
const tSection kRate4[] = {{0.148952544f, 0.126013771f, 0.148952544f, 1.52630734f, -0.611367524f},
                           {0.148952544f, -0.133817524f, 0.148952544f, 1.52026653f, -0.76895088f},
                           {0.148952544f, -0.185706422f, 0.148952544f, 1.54774117f, -0.929660261f}};
const tSection kRate5[] = {{0.132528365f, 0.0563501902f, 0.132528365f, 1.62132096f, -0.677157998f},
                           {0.132528365f, -0.16337502f, 0.132528365f, 1.64525282f, -0.808299661f},
                           {0.132528365f, -0.197976634f, 0.132528365f, 1.69264197f, -0.941904664f}};
const tSection kRate32[] = {{0.0998259559f, -0.18562451f, 0.0998259559f, 1.94483411f, -0.946299791f},
                            {0.0998259559f, -0.197394878f, 0.0998259559f, 1.96501207f, -0.969645143f},
                            {0.0998259559f, -0.198255822f, 0.0998259559f, 1.9844017f, -0.991296649f}};
// The last two sections repeat the first two, so the signal passes the same fourth-order filter
// twice.
const tSection kRate344[] = {{0.0748048425f, -0.14954263f, 0.0748048425f, 1.99227262f, -0.992295146f},
                             {0.0748048425f, -0.149597362f, 0.0748048425f, 1.99732614f, -0.997362971f},
                             {0.0748048425f, -0.14954263f, 0.0748048425f, 1.99227262f, -0.992295146f},
                             {0.0748048425f, -0.149597362f, 0.0748048425f, 1.99732614f, -0.997362971f}};
// The first section has b2 = a2 = 0 and is therefore of first order, which makes the whole cascade
// fifth order.
const tSection kRate15[] = {{0.0878849179f, 0.0878849179f, 0.0f, 0.933522046f, 0.0f},
                            {0.0878849179f, -0.158295229f, 0.0878849179f, 1.8859725f, -0.895546198f},
                            {0.0878849179f, -0.169436306f, 0.0878849179f, 1.92322636f, -0.942083955f}};
const tSection kRate21[] = {{0.0328000002f, -0.0450999998f, 0.0328000002f, 1.90090001f, -0.903900027f},
                            {0.0328000002f, -0.0623000003f, 0.0328000002f, 1.92750001f, -0.932799995f},
                            {0.0328000002f, -0.0637999997f, 0.0328000002f, 1.96879995f, -0.976300001f}};
const tSection kRate22[] = {{0.0326606445f, -0.0464438424f, 0.0326606445f, 1.90535545f, -0.908107162f},
                            {0.0326606445f, -0.0623604283f, 0.0326606445f, 1.93091679f, -0.935772359f},
                            {0.0326606445f, -0.0636789575f, 0.0326606445f, 1.97048187f, -0.977359116f}};
// Laid out like kRate15, with a first-order section ahead of two second-order ones.
const tSection kRate23[] = {{0.0776674524f, 0.0776674524f, 0.0f, 0.956538677f, 0.0f},
                            {0.0776674524f, -0.148696437f, 0.0776674524f, 1.92706847f, -0.931145728f},
                            {0.0776674524f, -0.152973741f, 0.0776674524f, 1.95411384f, -0.962088943f}};
const tSection kRate43[] = {{0.0989930853f, -0.19249393f, 0.0989930853f, 1.94782305f, -0.948686123f},
                            {0.0989930853f, -0.197181702f, 0.0989930853f, 1.96746898f, -0.968832195f},
                            {0.0989930853f, -0.197521418f, 0.0989930853f, 1.98861456f, -0.990361691f}};

// Rates 15, 21, 22, 23, 43 and 345 have tables although init refuses them; the public table
// functions reach them. Rate 1 has none and, like an unknown rate, yields null with 0 sections.
const tSection* table(int iRate, int* piSections)
{
    *piSections = 3;
    switch (iRate)
    {
    case 2: return kRate2;
    case 3: return kRate3;
    case 4: return kRate4;
    case 5: return kRate5;
    case 32: return kRate32;
    case 15: return kRate15;
    case 21: return kRate21;
    case 22: return kRate22;
    case 23: return kRate23;
    case 43: return kRate43;
    case 344:
    // Both rates share one table of four sections, so callers must size their arrays by the
    // returned count and not assume three.
    case 345: *piSections = 4; return kRate344;
    default: *piSections = 0; return nullptr;
    }
}

// Channels per kernel call (stack descriptors).
enum { kLanesPerCall = 64 };

tTovixPalBiquadLane laneOf(T_FLOAT** ppfMemIn, T_FLOAT** ppfMemOut, const T_FLOAT* pfIn, T_FLOAT* pfOut,
                           const tTovixAlgCoreCommonSrcCoefficients* psCoefficients)
{
    // The lane refers to signals, memories and coefficients by pointer, so all of them must stay
    // in place until the batch has run.
    return tTovixPalBiquadLane{pfIn,      pfOut, ppfMemIn, ppfMemOut, psCoefficients->ppfNumerator,
                               psCoefficients->ppfDenominator, nullptr};
}

typedef tTovixAlgCoreCommonSampleratecon tSrc;

// The kernel's job of a frame in either direction: the published sections
// over the high-rate frame.
tTovixPalBiquadJob jobOf(const tSrc* ps, const tTovixAlgCoreCommonSrcCoefficients* psCoefficients)
{
    // Starts from all zeros, so a field that neither this function nor its caller sets is 0, such
    // as bZeroInsertion on the way down.
    tTovixPalBiquadJob sJob{};
    sJob.iNumSections = psCoefficients->iNumBiquads;
    // The high-rate length applies in both directions: the filter works before samples are dropped
    // on the way down and on the expanded signal on the way up.
    sJob.iLen = ps->iFrameshiftHigh;
    // Matches the sign convention of the tables, whose feedback terms are added.
    sJob.bAddDenominator = 1;
    return sJob;
}

// Channels gathered for the kernel: a full set runs at once (addLane), the
// rest at the end of the frame (runLanes).
typedef struct tLaneBatch
{
    // Borrowed from the process function. The job has to be complete before the first lane is
    // added, because the 64th lane starts the kernel at once.
    const tTovixPalBiquadJob* psJob;
    tTovixPalBiquadLane asLanes[kLanesPerCall];
    int iLanes;
} tLaneBatch;

void runLanes(tLaneBatch* psBatch)
{
    // 130 channels with signal give calls with 64, 64 and 2 lanes. The count is 0 when all
    // channels were silent or when a full batch has just emptied the set.
    TovixPalBiquadCascade(psBatch->psJob, psBatch->asLanes, psBatch->iLanes);
    psBatch->iLanes = 0;
}

void addLane(tLaneBatch* psBatch, const tTovixPalBiquadLane& sLane)
{
    // iLanes is between 0 and 63 on entry, so there is room for this write; the check below
    // restores that range.
    psBatch->asLanes[psBatch->iLanes++] = sLane;
    if (psBatch->iLanes == kLanesPerCall)
        runLanes(psBatch);
}

// Section memories of both directions exist even without channels.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSrc, ppfFilterNumerator, ps->iNumBiquads, 3),
    TOVIX_MODULE_ARRAY(tSrc, ppfFilterDenominator, ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc, pppfInputPrevDown, TovixAlgCoreAtLeastOne(ps->iNumChannelsDown), ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc, pppfOutputPrevDown, TovixAlgCoreAtLeastOne(ps->iNumChannelsDown), ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc, pppfInputPrevUp, TovixAlgCoreAtLeastOne(ps->iNumChannelsUp), ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc, pppfOutputPrevUp, TovixAlgCoreAtLeastOne(ps->iNumChannelsUp), ps->iNumBiquads, 2),
    TOVIX_MODULE_ARRAY(tSrc, pfTempSignal1, ps->iFrameshiftHigh),
    TOVIX_MODULE_ARRAY(tSrc, pfTempSignal2, ps->iFrameshiftHigh),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSrc, "Sampleratecon", "Sample rate conversion", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSamplerateconGetType()
{
    return &kType;
}

// Tells a caller how many rows the table function will fill; 0 means that the rate has no table.
int TovixAlgCoreCommonSamplerateconTableSections(int iRate)
{
    int n = 0;
    table(iRate, &n);
    return n;
}

// The destinations need as many rows as the table has sections, with 3 and 2 values per row. A
// rate without a table, which includes rate 1, returns 1 and writes nothing.
int TovixAlgCoreCommonSamplerateconFillTable(int iRate, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator)
{
    int n = 0;
    const tSection* ps = table(iRate, &n);
    if (ps == nullptr)
        return 1;
    for (int k = 0; k < n; ++k)
    {
        ppfNumerator[k][0] = ps[k].b0;
        ppfNumerator[k][1] = ps[k].b1;
        ppfNumerator[k][2] = ps[k].b2;
        ppfDenominator[k][0] = ps[k].a1;
        ppfDenominator[k][1] = ps[k].a2;
    }
    return 0;
}

// Runs one section after another over the whole block, alternating between the work buffers and
// letting the last section write to pfOut. Three sections take the path pfIn, pfWork1, pfWork2,
// pfOut; a single section needs neither work buffer. pfIn and pfOut may be the same block, because
// each sample is read before its place is written.
void TovixAlgCoreCommonSamplerateconCascade(const T_FLOAT* pfIn, T_FLOAT* pfOut, int iLen, int iSections,
                                            T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator, T_FLOAT** ppfMemIn,
                                            T_FLOAT** ppfMemOut, T_FLOAT* pfWork1, T_FLOAT* pfWork2)
{
    const T_FLOAT* pfSrc = pfIn;
    T_FLOAT* pfA = pfWork1;
    T_FLOAT* pfB = pfWork2;
    if (iSections <= 0)
    {
        // Without sections the signal is passed on unchanged, and no copy is needed when it is
        // already in place.
        if (pfIn != pfOut)
            TovixPalCopy1DFloat(pfIn, pfOut, iLen);
        return;
    }
    for (int k = 0; k < iSections; ++k)
    {
        T_FLOAT* pfDst = (k == iSections - 1) ? pfOut : pfA;
        const T_FLOAT b0 = ppfNumerator[k][0], b1 = ppfNumerator[k][1], b2 = ppfNumerator[k][2];
        const T_FLOAT a1 = ppfDenominator[k][0], a2 = ppfDenominator[k][1];
        // Index 0 holds the newest past sample and index 1 the one before it. Loading them here
        // and storing them after the loop makes a signal cut into blocks come out the same as one
        // long block.
        T_FLOAT x1 = ppfMemIn[k][0], x2 = ppfMemIn[k][1], y1 = ppfMemOut[k][0], y2 = ppfMemOut[k][1];
        for (int n = 0; n < iLen; ++n)
        {
            const T_FLOAT x = pfSrc[n];
            const T_FLOAT y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
            pfDst[n] = y;
            // The older value moves first; setting x1 before x2 would lose one sample of history.
            // The outputs follow the same order.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        ppfMemIn[k][0] = x1;
        ppfMemIn[k][1] = x2;
        ppfMemOut[k][0] = y1;
        ppfMemOut[k][1] = y2;
        // This output is the next section's input, and the swap makes that section write to the
        // other work buffer.
        pfSrc = pfDst;
        T_FLOAT* pfT = pfA;
        pfA = pfB;
        pfB = pfT;
    }
}

T_BOOL TovixAlgCoreCommonSamplerateconIsRateSupported(int iRate)
{
    // These are the rates init accepts, a smaller set than the tables cover. Rate 1 belongs to it
    // although it has no table.
    return iRate == 1 || iRate == 2 || iRate == 3 || iRate == 4 || iRate == 5 || iRate == 32 || iRate == 344;
}

T_BOOL TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(int iRate, int iFrameshift)
{
    // The support test comes first and so keeps a rate of 0 away from the modulo. With rate 3 a
    // frameshift of 480 passes, while 512 leaves 2 samples over and fails.
    return TovixAlgCoreCommonSamplerateconIsRateSupported(iRate) && (iFrameshift % iRate) == 0;
}

tTovixAlgCoreCommonSampleratecon* TovixAlgCoreCommonSamplerateconInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshiftHigh,
    T_INT iFrameshiftLow, T_FLOAT fSampleRateHigh, T_FLOAT fSampleRateLow, T_INT iNumChannelsDown,
    T_INT iNumChannelsUp, T_INT iNumBiquads)
{
    TovixAlgCoreMessage("Initialization of sample rate conversion...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshiftHigh < 1 || iFrameshiftLow < 1 || !(fSampleRateHigh > 0.0f) || !(fSampleRateLow > 0.0f) ||
        iNumChannelsDown < 0 || iNumChannelsUp < 0)
    {
        TovixAlgCoreMessage("Sample rate conversion: invalid frameshift, sample rate or channel count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The module itself gets no parent profiler, as its type is declared without one; each
    // direction creates its own record below.
    tSrc* ps = TovixAlgCoreModuleCreate<tSrc>(&kType, psMemParent, nullptr, iFrameshiftHigh, fSampleRateHigh);
    if (ps == nullptr)
        return nullptr;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    bool bFail = false;
    // Records only under a parent: nothing would read a root record, and its
    // clock reads cost more than a mono conversion of a frame.
    if (iNumChannelsUp > 0 && psProfilerParent != nullptr)
    {
        ps->psProfilerUp = TovixAlgCoreProfilerInit(psProfilerParent, psMem, "Sample rate conversion (up)",
                                                    "Sample rate conversion (up)", iFrameshiftHigh, fSampleRateHigh);
        bFail |= psProfilerParent != nullptr && ps->psProfilerUp == nullptr;
    }
    if (iNumChannelsDown > 0 && psProfilerParent != nullptr)
    {
        ps->psProfilerDown = TovixAlgCoreProfilerInit(psProfilerParent, psMem, "Sample rate conversion (down)",
                                                      "Sample rate conversion (down)", iFrameshiftLow, fSampleRateLow);
        bFail |= psProfilerParent != nullptr && ps->psProfilerDown == nullptr;
    }
    ps->iFrameshiftHigh = iFrameshiftHigh;
    ps->iFrameshiftLow = iFrameshiftLow;
    ps->fSampleRateHigh = fSampleRateHigh;
    ps->fSampleRateLow = fSampleRateLow;
    ps->iNumChannelsDown = iNumChannelsDown;
    ps->iNumChannelsUp = iNumChannelsUp;
    ps->bActiveUp = iNumChannelsUp != 0;
    ps->bActiveDown = iNumChannelsDown != 0;
    ps->bZeroInsertion = 0;
    if (iFrameshiftHigh == iFrameshiftLow && fSampleRateHigh == fSampleRateLow)
    {
        // The flags inform the caller only. Init goes on and builds an instance with rate 1, and
        // the process functions go by the channel counts, not by these flags.
        ps->bActiveUp = ps->bActiveDown = 0;
        TovixAlgCoreMessage("High and low sample rate and frameshift are equal. Sample rate conversion deactivated.",
                            TOVIX_MESSAGE_WARNING);
    }
    // Compares the frame durations by cross-multiplying: g equals h when the high-rate and the
    // low-rate frame last equally long.
    const float g = float(iFrameshiftHigh) * fSampleRateLow;
    const float h = float(iFrameshiftLow) * fSampleRateHigh;
    ps->iSubsamplingFactor = 1;
    if (g != h)
    {
        // A low-rate frame that lasts less than the high-rate frame gives 0 here and is refused,
        // as is a duration ratio that is not a whole number.
        const int iFactor = int(h / g);
        if (float(iFactor) * g != h || iFactor < 1)
        {
            ps->iFrameshiftLow = 0;
            TovixAlgCoreMessage("Sample rate conversion: Conversion rate not supported.", TOVIX_MESSAGE_ERROR);
            bFail = true;
        }
        else
        {
            ps->iSubsamplingFactor = iFactor;
            // From here on the field holds the part that one high-rate frame supplies, not the
            // caller's full low-rate frame. For 96 samples at 48000 Hz against 96 at 16000 Hz, g
            // is 1536000 and h is 4608000, so the factor is 3 and the part is 32 samples.
            ps->iFrameshiftLow = int(g / fSampleRateHigh);
            ps->iSubsamplingIndex = 0;
            TovixAlgCoreMessage("Sample rate conversion: Submodule subsampling enabled.", TOVIX_MESSAGE_WARNING);
        }
    }
    const float r = fSampleRateHigh / fSampleRateLow;
    // 48000 to 16000 Hz gives 3. 44100 to 16000 Hz gives 2.75625 and so 0, which is refused
    // further down, and a low rate above the high rate ends at 0 as well.
    ps->iConversionRate = (r == std::floor(r)) ? int(r) : 0;
    const int iRate = ps->iConversionRate;
    // For a rate with a table this count must equal the table's number of sections, because the
    // arrays are sized by it and the table function writes that many rows.
    if ((iRate >= 1 && iRate <= 5) || iRate == 32)
        ps->iNumBiquads = 3;
    else if (iRate == 344)
        ps->iNumBiquads = 4;
    else
        ps->iNumBiquads = TovixAlgCoreAtLeastOne(iNumBiquads);
    // The array sizes depend on the frameshift and on the channel and section counts, so all of
    // these must be final at this point. Earlier failures are collected in bFail and share this
    // one exit.
    if (bFail || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonSamplerateconFree(ps);
        return nullptr;
    }
    // Rate 1 loads no table, so this b0 of 1 is what its sections keep; for other rates the table
    // overwrites it.
    for (int k = 0; k < ps->iNumBiquads; ++k)
        ps->ppfFilterNumerator[k][0] = 1.0f;
    if (iRate == 0)
    {
        TovixAlgCoreMessage("Sample rate conversion: Conversion rate is not an integer.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonSamplerateconFree(ps);
        return nullptr;
    }
    if (iRate != 1 && (!TovixAlgCoreCommonSamplerateconIsRateSupported(iRate) ||
                       TovixAlgCoreCommonSamplerateconFillTable(iRate, ps->ppfFilterNumerator,
                                                                ps->ppfFilterDenominator) != 0))
    {
        TovixAlgCoreMessage("Sample rate conversion: Conversion rate not supported.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonSamplerateconFree(ps);
        return nullptr;
    }
    // The low-rate part must map onto the high-rate frame exactly.
    if (ps->iFrameshiftLow * iRate != iFrameshiftHigh)
    {
        TovixAlgCoreMessage("Sample rate conversion: Conversion rate not supported.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonSamplerateconFree(ps);
        return nullptr;
    }
    // The set the cascade starts with, in use before processing starts.
    if (TovixAlgCoreCommonSamplerateconCommit(ps) != 0)
    {
        TovixAlgCoreCommonSamplerateconFree(ps);
        return nullptr;
    }
    TovixAlgCoreCommonSrcCoefficientsTake(&ps->sCoefficientSwap);
    return ps;
}

// Edits to ppfFilterNumerator and ppfFilterDenominator have no effect on the signal until this
// call copies them into a new set. It returns 1 when that set cannot be allocated.
int TovixAlgCoreCommonSamplerateconCommit(tTovixAlgCoreCommonSampleratecon* ps)
{
    return TovixAlgCoreCommonSrcCoefficientsPublish(&ps->sCoefficientSwap, ps->psMemManagement,
                                                    ps->ppfFilterNumerator, ps->ppfFilterDenominator,
                                                    ps->iNumBiquads);
}

// Returns 1 when the caller's low-rate frame is complete. With factor 3 and parts of 32 samples,
// successive calls write at offsets 0, 32 and 64 and return 0, 0 and 1; with factor 1 each call
// returns 1. Without channels it returns 0 and the slot does not move.
T_BOOL TovixAlgCoreCommonSamplerateconProcessDown(tTovixAlgCoreCommonSampleratecon* ps, float** ppfIn, float** ppfOut)
{
    if (ps->iNumChannelsDown <= 0)
        return 0;
    tTovixAlgCoreProfilerScope sProfileDown(ps->psProfilerDown);
    int iOffset = 0;
    if (ps->iSubsamplingFactor > 1)
    {
        iOffset = ps->iSubsamplingIndex * ps->iFrameshiftLow;
        ps->iSubsamplingIndex = (ps->iSubsamplingIndex + 1) % ps->iSubsamplingFactor;
    }
    // The channels that carry signal run side by side in SIMD lanes; only
    // the kept samples are written out.
    const tTovixAlgCoreCommonSrcCoefficients* psCoefficients =
        TovixAlgCoreCommonSrcCoefficientsTake(&ps->sCoefficientSwap);
    // The set was taken once for the whole call, so all channels of the frame are filtered with
    // the same coefficients even if new ones are published meanwhile.
    tTovixPalBiquadJob sJob = jobOf(ps, psCoefficients);
    sJob.iExpand = 1;
    sJob.iDecimate = ps->iConversionRate;
    sJob.iNumOut = ps->iFrameshiftLow;
    tLaneBatch sBatch;
    sBatch.psJob = &sJob;
    sBatch.iLanes = 0;
    for (int c = 0; c < ps->iNumChannelsDown; ++c)
    {
        // A frame of exact zeros skips the filter and gets very small random values as output. The
        // channel's section memories stay as the last filtered frame left them and are used again
        // when signal returns.
        if (TovixPalIsZero1DFloat(ppfIn[c], sJob.iLen))
        {
            TovixPalSet1DFloatToRandomUniform(ps->iFrameshiftLow, ppfOut[c] + iOffset, 1e-10f);
            continue;
        }
        addLane(&sBatch, laneOf(ps->pppfInputPrevDown[c], ps->pppfOutputPrevDown[c], ppfIn[c], ppfOut[c] + iOffset,
                                psCoefficients));
    }
    // Lanes still in the batch have not been filtered; without this call their output would stay
    // unwritten.
    runLanes(&sBatch);
    return ps->iSubsamplingFactor > 1 ? T_BOOL(ps->iSubsamplingIndex == 0) : T_BOOL(1);
}

// Reads the part of the low-rate frame chosen by the slot index but does not advance it; the down
// direction does that. With factor 3, an up call after each down call therefore reads slots 1, 2
// and 0.
void TovixAlgCoreCommonSamplerateconProcessUp(tTovixAlgCoreCommonSampleratecon* ps, float** ppfIn, float** ppfOut)
{
    if (ps->iNumChannelsUp <= 0)
        return;
    tTovixAlgCoreProfilerScope sProfileUp(ps->psProfilerUp);
    const int iOffset = ps->iSubsamplingFactor > 1 ? ps->iSubsamplingIndex * ps->iFrameshiftLow : 0;
    // Expansion happens as the kernel reads the low-rate samples.
    const tTovixAlgCoreCommonSrcCoefficients* psCoefficients =
        TovixAlgCoreCommonSrcCoefficientsTake(&ps->sCoefficientSwap);
    tTovixPalBiquadJob sJob = jobOf(ps, psCoefficients);
    sJob.iExpand = ps->iConversionRate;
    sJob.bZeroInsertion = ps->bZeroInsertion;
    sJob.iDecimate = 0;
    tLaneBatch sBatch;
    sBatch.psJob = &sJob;
    sBatch.iLanes = 0;
    for (int c = 0; c < ps->iNumChannelsUp; ++c)
    {
        const float* pfIn = ppfIn[c] + iOffset;
        // Only the part due in this call is tested, so a channel can be skipped in one slot and
        // filtered in the next.
        if (TovixPalIsZero1DFloat(pfIn, ps->iFrameshiftLow))
        {
            TovixPalSet1DFloatToRandomUniform(sJob.iLen, ppfOut[c], 1e-10f);
            continue;
        }
        addLane(&sBatch,
                laneOf(ps->pppfInputPrevUp[c], ps->pppfOutputPrevUp[c], pfIn, ppfOut[c], psCoefficients));
    }
    runLanes(&sBatch);
}

int TovixAlgCoreCommonSamplerateconReset(tTovixAlgCoreCommonSampleratecon* ps)
{
    const int n = ps->iNumBiquads;
    // The arrays are allocated together, so one pointer stands for all of them. The sizes must
    // follow kArrays, including the single row kept for a direction without channels. Coefficients
    // are not touched.
    if (ps->pppfInputPrevDown != nullptr)
    {
        const int cd = TovixAlgCoreAtLeastOne(ps->iNumChannelsDown);
        const int cu = TovixAlgCoreAtLeastOne(ps->iNumChannelsUp);
        TovixPalSet3DFloatToZero(ps->pppfInputPrevDown, cd, n, 2);
        TovixPalSet3DFloatToZero(ps->pppfOutputPrevDown, cd, n, 2);
        TovixPalSet3DFloatToZero(ps->pppfInputPrevUp, cu, n, 2);
        TovixPalSet3DFloatToZero(ps->pppfOutputPrevUp, cu, n, 2);
        TovixPalSet1DFloatToZero(ps->pfTempSignal1, ps->iFrameshiftHigh);
        TovixPalSet1DFloatToZero(ps->pfTempSignal2, ps->iFrameshiftHigh);
    }
    ps->iCounter = 0;
    // Drops a partly filled low-rate frame: the next down call writes at offset 0 again.
    if (ps->iSubsamplingFactor > 1)
        ps->iSubsamplingIndex = 0;
    return 0;
}

int TovixAlgCoreCommonSamplerateconFree(tTovixAlgCoreCommonSampleratecon* ps)
{
    if (ps == nullptr)
        return 0;
    // The profilers and coefficient sets came from the instance's own memory manager, so they are
    // given back before the module is destroyed. Init uses this function for its failures too,
    // hence the null checks.
    if (ps->psProfilerDown != nullptr)
        TovixAlgCoreProfilerDeinit(ps->psProfilerDown, ps->psMemManagement);
    if (ps->psProfilerUp != nullptr)
        TovixAlgCoreProfilerDeinit(ps->psProfilerUp, ps->psMemManagement);
    TovixAlgCoreCommonSrcCoefficientsDrain(&ps->sCoefficientSwap, ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

T_BOOL TovixAlgCoreCommonSamplerateconGetActiveDown(const tTovixAlgCoreCommonSampleratecon* ps)
{
    return TovixAlgCoreFieldLoad(&ps->bActiveDown);
}

// Picks samples by position without any filtering. An input of 10 and a part of 4 give a step of
// 2.5 and the samples 0, 2, 5 and 7. With a factor below 2 the slot is neither used nor changed,
// so the caller must keep it at 0 to get a true result.
T_BOOL TovixAlgCoreCommonSamplerateconSubsample(float** ppfIn, float** ppfOut, int* piSlot, int iFactor,
                                                int iPartLength, int iInputLength, int iNumChannels)
{
    if (iNumChannels <= 0)
        return 0;
    int iOffset = 0;
    if (iFactor >= 2)
    {
        iOffset = *piSlot * iPartLength;
        *piSlot = (*piSlot + 1) % iFactor;
    }
    const float fStep = float(iInputLength) / float(iPartLength);
    for (int c = 0; c < iNumChannels; ++c)
    {
        float fPos = 0.0f;
        for (int k = 0; k < iPartLength; ++k)
        {
            int j = int(fPos);
            // The position is a running sum of rounded steps, so the index is held inside the
            // input should it drift past the end.
            j = j < iInputLength ? j : iInputLength - 1;
            ppfOut[c][iOffset + k] = ppfIn[c][j];
            fPos += fStep;
        }
    }
    return *piSlot == 0;
}

// Counterpart of the subsampling that repeats samples instead of interpolating: a part of 4 and an
// output of 8 give a step of 0.5 and the indices 0, 0, 1, 1, 2, 2, 3, 3. The slot is passed by
// value, so advancing it is the caller's task.
void TovixAlgCoreCommonSamplerateconHoldUp(float** ppfIn, float** ppfOut, int iSlot, int iFactor, int iPartLength,
                                           int iOutputLength, int iNumChannels)
{
    const int iOffset = iFactor < 2 ? 0 : iSlot * iPartLength;
    const float fStep = float(iPartLength) / float(iOutputLength);
    for (int c = 0; c < iNumChannels; ++c)
    {
        float fPos = 0.0f;
        for (int k = 0; k < iOutputLength; ++k)
        {
            int j = int(fPos);
            j = j < iPartLength ? j : iPartLength - 1;
            ppfOut[c][k] = ppfIn[c][iOffset + j];
            fPos += fStep;
        }
    }
}

// ------------------------------------------------ published coefficient sets

namespace
{

typedef tTovixAlgCoreCommonSrcCoefficients tCoefficients;
const tTovixAlgCoreModuleArray kCoefficientArrays[] = {
    TOVIX_MODULE_ARRAY(tCoefficients, ppfNumerator, TovixAlgCoreAtLeastOne(ps->iNumBiquads), 3),
    TOVIX_MODULE_ARRAY(tCoefficients, ppfDenominator, TovixAlgCoreAtLeastOne(ps->iNumBiquads), 2),
};
const tTovixAlgCoreRecordType kCoefficientType =
    TOVIX_RECORD_TYPE(tCoefficients, "psSrcCoefficients", kCoefficientArrays);

// Also handed to the swap as a callback, so that sets released there are freed in the same way.
void freeCoefficients(tTovixAlgCoreMemManagement* psMem, tCoefficients* psSet)
{
    TovixAlgCoreRecordFree(&kCoefficientType, &psSet, psMem);
}

}  // namespace

int TovixAlgCoreCommonSrcCoefficientsPublish(tTovixAlgCoreCommonSrcCoefficientSwap* psSwap,
                                             tTovixAlgCoreMemManagement* psMem, T_FLOAT** ppfNumerator,
                                             T_FLOAT** ppfDenominator, int iNumBiquads)
{
    // Frees a set that the processing side has retired. Doing it here keeps the release of memory
    // out of the take function.
    freeCoefficients(psMem, TovixAlgCoreFrameSwapCollect(psSwap));
    // Missing arrays or a count below 1 publish an empty set with 0 sections instead of failing.
    const int iSections = (ppfNumerator != nullptr && ppfDenominator != nullptr && iNumBiquads > 0) ? iNumBiquads : 0;
    // The callback stores the section count first, because the numbers of rows to allocate are
    // read from it.
    tCoefficients* psSet = TovixAlgCoreRecordCreate<tCoefficients>(&kCoefficientType, psMem,
                                                                   [&](tCoefficients* p) { p->iNumBiquads = iSections; });
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("Sample rate conversion: could not allocate the coefficient set; the previous "
                            "coefficients stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    for (int k = 0; k < iSections; ++k)
    {
        for (int j = 0; j < 3; ++j)
            psSet->ppfNumerator[k][j] = ppfNumerator[k][j];
        for (int j = 0; j < 2; ++j)
            psSet->ppfDenominator[k][j] = ppfDenominator[k][j];
    }
    // Handed over only after all values are in place. From here on the set belongs to the swap and
    // must not be written to.
    TovixAlgCoreFrameSwapHandOver(psSwap, psSet, psMem, freeCoefficients);
    return 0;
}

// Meant for the processing side: the returned set may be used until a later call retires it, after
// which the next publish can free it. Callers should therefore fetch the pointer anew for each
// frame and not store it.
const tTovixAlgCoreCommonSrcCoefficients* TovixAlgCoreCommonSrcCoefficientsTake(
    tTovixAlgCoreCommonSrcCoefficientSwap* psSwap)
{
    tTovixAlgCoreCommonSrcCoefficients* psPrevious = nullptr;
    const tTovixAlgCoreCommonSrcCoefficients* psSet = TovixAlgCoreFrameSwapAcquire(psSwap, &psPrevious);
    // The sets carry no running state: the section memories stay with the
    // converter, so an edit keeps the signal running.
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(psSwap, psPrevious);
    return psSet;
}

// Ends the use of the swap when the converter is freed; a set obtained earlier from the take
// function must not be used afterwards.
void TovixAlgCoreCommonSrcCoefficientsDrain(tTovixAlgCoreCommonSrcCoefficientSwap* psSwap,
                                            tTovixAlgCoreMemManagement* psMem)
{
    TovixAlgCoreFrameSwapDrain(psSwap, psMem, freeCoefficients);
}
