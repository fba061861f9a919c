/*
 * Estimates coupling factors from level drops at the microphones, beside factors read per path
 * from files. Init derives bands, delays and window lengths, and from them the sizes of the ring
 * buffers. A frame first applies waiting window changes, then stores the new magnitudes in the
 * rings and updates two running sums per band, one over recent rows and one over older rows. Where
 * the older sum clearly exceeds the recent one, a factor per microphone is stepped toward the
 * measured ratio of microphone to loudspeaker level. The output combines both kinds of factor by
 * the selected mode, and the ring indices advance last.
 */
#include "core/speechenh/icc/feedbackest/couplfactest.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccCouplfacTest tCt;

// Limits of values that size histories: a path of 100 m, delays of 10 s.
const int kMaxDistanceMm = 100000;
const int kMaxDelayMs = 10000;
// Shortest post window (frames).
const int kMinPostFrames = 2;

// Keys behind "FCCouplFac" ("LspMicInit" and "MicInit" are thus the keys
// "FCCouplFacLspMicInit" and "FCCouplFacMicInit").  The system delays are
// kept as configured (ms) and in frames; init limits them with its own
// message.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCt, iNumAccBands, "NumAccBands").byDefault(2).shape().ownerChecks(),
    TOVIX_PARAM(tCt, fTimePreMax, "TimePreMax").byDefault(20).unit("ms").shape().ownerChecks(),
    TOVIX_PARAM(tCt, fTimePre, "TimePre").byDefault(20).unit("ms").ownerChecks(),
    TOVIX_PARAM(tCt, fTimePostMax, "TimePostMax").byDefault(10).unit("ms").shape().ownerChecks(),
    TOVIX_PARAM(tCt, fTimePost, "TimePost").byDefault(10).unit("ms").ownerChecks(),
    TOVIX_PARAM(tCt, fOffsetDetThreshold, "OffsetDetThrehold").byDefault(10).unit("dB"),
    TOVIX_PARAM(tCt, fCouplFacLspMicInit, "LspMicInit").db().byDefault(-30).unit("dB"),
    TOVIX_PARAM(tCt, fCouplFacMicInit, "MicInit").db().byDefault(-30).unit("dB"),
    TOVIX_PARAM(tCt, fCfInc, "CfInc").byDefault(10).unit("dB/s"),
    TOVIX_PARAM(tCt, fCfDec, "CfDec").byDefault(10).unit("dB/s"),
    TOVIX_PARAM(tCt, fOverestimationMicLsp, "OverestimationMicLsp").db().byDefault(0).unit("dB"),
    TOVIX_PARAM(tCt, fOverestimationMic, "OverestimationMic").db().byDefault(0).unit("dB"),
    TOVIX_PARAM(tCt, fMinimumLspPower, "MinimumLspPower").db().byDefault(-80).unit("dB"),
    TOVIX_PARAM(tCt, iCombinationMode, "CombinationMode").byDefault(2),
    TOVIX_PARAM(tCt, iSystemDelayMaxMs, "SystemDelayMax").byDefault(10).unit("ms").ownerChecks().column(41),
    TOVIX_PARAM(tCt, iSystemDelayConverterMs, "SystemDelayConverter").byDefault(5).unit("ms").ownerChecks().column(41),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Test coupling factor estimation settings", kSettings);
// Read element by element once their arrays exist: the band borders in Hz
// (default: the equal split of the top frequency) and the distance of each
// loudspeaker-microphone path (the file aligns the "=" three blanks after
// the key).  Init checks both itself.
enum
{
    // These values index kPaths, so their order must match the order of its entries.
    kEntryBorders,
    kEntryDistances
};
// The borders carry no default here because it depends on the band number; setBands writes the
// equal split into each element before it tries the key.
const tTovixAlgCoreParam kPaths[] = {
    TOVIX_PARAM_ARRAY(tCt, piAccBandBordersHz, "UpperAccBandBorder%d", ps->iNumAccBands).unit("Hz").ownerChecks(),
    TOVIX_PARAM_MATRIX(tCt, ppiDistanceMm, "DistanceLsp%dMic%d", ps->iNumLsps, ps->iNumMics)
        .byDefault(1000)
        .unit("mm")
        .ownerChecks()
        .written("Distance Lsp%d Mic%d  "),
};
const tTovixAlgCoreParamTable kPathsTable = TOVIX_PARAM_TABLE("Test coupling factor estimation bands and paths", kPaths);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kPathsTable};
const char* const kPrefix = "FCCouplFac";

// Extents are expressions over a variable named ps and are taken from its current fields, so the
// band count and the ring lengths must be final before the arrays that use them are allocated.
#define CT_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define CT_L TovixAlgCoreAtLeastOne(ps->iNumLsps)
#define CT_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
#define CT_B TovixAlgCoreAtLeastOne(ps->iNumAccBands)

// The band tables exist before the windows are known; the histories after.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tCt, piAccBandBorders, CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, pfInvNumSbbPerAccBand, CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, piAccBandBordersHz, CT_B),
    TOVIX_MODULE_ARRAY(tCt, ppiDistanceMm, CT_L, CT_M),
    TOVIX_MODULE_ARRAY(tCt, ppiSysdelayAcoustic, CT_L, CT_M),
    TOVIX_MODULE_ARRAY(tCt, piBandOfSubband, CT_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, ppfEnergyPre, CT_M, CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, ppfEnergyPost, CT_M, CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, ppfEnergyRatio, CT_M, CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, ppbOffsetDetction, CT_M, CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, pppfAccumulatedMagMic, CT_M, TovixAlgCoreAtLeastOne(ps->iLenAccRing), CT_B),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, pppfSmoothedMagMic, CT_M, TovixAlgCoreAtLeastOne(ps->iTimePreMax), CT_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, pppfSmoothedMagMicNoise, CT_M, TovixAlgCoreAtLeastOne(ps->iTimePreMax), CT_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, pppfSmoothedMagLsp, CT_L, TovixAlgCoreAtLeastOne(ps->iLenLspRing), CT_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, ppfCouplingFactorsMic, CT_M, CT_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCt, pppfCouplingFactorsLspMic, CT_M, CT_L, CT_K),
};
// Names must match entries of kArrays. Init allocates the managed arrays only through this list
// and kBandArrays, so a new managed array has to be added to one of them.
const char* const kLateArrays[] = {"ppfEnergyPre",          "ppfEnergyPost",           "ppfEnergyRatio",
                                   "ppbOffsetDetction",     "pppfAccumulatedMagMic",   "pppfSmoothedMagMic",
                                   "pppfSmoothedMagMicNoise", "pppfSmoothedMagLsp",    "ppfCouplingFactorsMic",
                                   "pppfCouplingFactorsLspMic"};
// Key and long name are the same as those of the estimator in couplfac.cpp, so the two cannot be
// told apart by them.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCt, "Couplfac", "Coupling factor estimation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The mailbox is released first because it is embedded in ps and needs its memory manager, both of
// which are gone after the destroy call. Returning null lets Init leave with one statement.
tCt* fail(tCt* ps)
{
    TovixAlgCoreCommandMailboxFree(&ps->sCommands, ps->psMemManagement);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

// Completes a remainder to a ring index. The % operator keeps the sign of the dividend, so -13 %
// 10 is -3 and becomes 7. One addition is enough only because the callers take the remainder
// first.
inline int wrap(int i, int n)
{
    return i < 0 ? i + n : i;
}

// Borders (first subband above each band) from Hz; true when every band
// holds at least two subbands, the borders rise strictly and the last one
// is at most K.
bool bordersUsable(const int* piBorders, int B, int K)
{
    int iLow = 0;
    for (int b = 0; b < B; ++b)
    {
        // Borders {1, 257} fail because the first band would hold a single subband, and {128, 128}
        // fail because the second would be empty. Testing the difference to the previous border
        // thus covers the strict rise as well.
        if (piBorders[b] - iLow < 2 || piBorders[b] > K)
            return false;
        iLow = piBorders[b];
    }
    return true;
}

int borderSubband(double dHz, double dTop, int K)
{
    // With 257 subbands and a top frequency of 8031.25 Hz, 4015 Hz maps to 128.48 and so to
    // subband 128. Rounding lets 8031 Hz reach 257 although it lies just below the top.
    const double d = dHz / dTop * K;
    long l = std::lround(d);
    // NaN is the one value that differs from itself; its rounded result is not specified, so it is
    // replaced by 0 together with negative borders.
    if (!(d == d) || l < 0)
        l = 0;
    return l > K ? K : static_cast<int>(l);
}

const char* const kBandArrays[] = {"piAccBandBorders", "pfInvNumSbbPerAccBand", "piAccBandBordersHz"};

// May stop halfway and leave earlier arrays allocated; the caller then returns false and Init
// destroys the whole object.
bool allocBands(tCt* ps)
{
    for (const char* pc : kBandArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return false;
    return true;
}

// The upper border of band b of B in Hz when the top frequency is split
// equally.
T_INT equalSplitHz(int b, int B, double dTop)
{
    // The cast drops the fraction: two bands below 8031.25 Hz end at 4015 and 8031 Hz.
    return static_cast<T_INT>((b + 1) * dTop / B);
}

// Band borders from the keys "UpperAccBandBorder%d" or the equal split of
// the top frequency.  Invalid configured borders fall back to the equal
// split; when even that leaves a band below two subbands the band count
// shrinks to K / 2 (at least one band).  Returns false on allocation failure.
bool setBands(tCt* ps, const tTovixAlgCoreConfig* psConfig)
{
    const int K = ps->iNumSubbands;
    // Number of subbands times their spacing. At 16000 Hz, an FFT size of 512 and 257 subbands
    // this is 31.25 * 257 = 8031.25 Hz, one spacing above the centre of the last subband.
    const double dTop = double(ps->fSampleRate) / double(ps->iFftSize) * double(K);
    if (!allocBands(ps))
        return false;
    int B = ps->iNumAccBands;
    bool bConfigured = false;
    for (int b = 0; b < B; ++b)
    {
        // The default goes in first, so a key that is absent leaves the equal split for this band;
        // configured and computed borders can therefore be mixed and are judged together below.
        ps->piAccBandBordersHz[b] = equalSplitHz(b, B, dTop);
        if (TovixAlgCoreParamReadElement(&kPaths[kEntryBorders], ps, kPrefix, psConfig, ps->iFrameshift,
                                         ps->fSampleRate, b, 0) == 0)
            bConfigured = true;
        ps->piAccBandBorders[b] = borderSubband(ps->piAccBandBordersHz[b], dTop, K);
    }
    if (!bordersUsable(ps->piAccBandBorders, B, K))
    {
        int iNewB = B;
        // Two subbands per band need K >= 2 * B. With K = 3 and B = 2 one band remains; with K = 1
        // the division gives 0 and the count is held at 1.
        if (K < 2 * B)
            iNewB = K / 2 > 0 ? K / 2 : 1;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Coupling factor estimation: the %s borders of %d accumulation bands do not give "
                             "strictly increasing bands of at least two subbands each (of %d); using %d bands of "
                             "equal width.",
                             bConfigured ? "configured" : "computed", B, K, iNewB);
        // The three band arrays were sized for the old count, so they are released before
        // iNumAccBands changes and allocated again for the new one.
        if (iNewB != B)
        {
            for (const char* pc : kBandArrays)
                TovixAlgCoreModuleFreeArray(&kType, ps, pc);
            ps->iNumAccBands = B = iNewB;
            if (!allocBands(ps))
                return false;
        }
        for (int b = 0; b < B; ++b)
        {
            // Computed in integers rather than through Hz, so the last border is exactly K and
            // each band has at least K / B subbands, rounded down. For K = 257 and B = 2 the
            // borders are 128 and 257.
            ps->piAccBandBorders[b] = (b + 1) * K / B;
            ps->piAccBandBordersHz[b] = equalSplitHz(b, B, dTop);
        }
    }
    int iLow = 0;
    for (int b = 0; b < B; ++b)
    {
        // The weight applies to the older and the recent sum alike, so it cancels in their ratio
        // and matters only against the small constant in the denominator.
        const int n = ps->piAccBandBorders[b] - iLow;
        // One subband only (K = 1): plain sum.
        ps->pfInvNumSbbPerAccBand[b] = n > 1 ? 1.0f / static_cast<T_FLOAT>(n - 1) : 1.0f;
        iLow = ps->piAccBandBorders[b];
    }
    iLow = 0;
    // Subbands above the last border keep -1, which happens when the configured borders end below
    // K. The band search is done once here instead of per subband in each frame.
    for (int k = 0; k < K; ++k)
        ps->piBandOfSubband[k] = -1;
    for (int b = 0; b < B; ++b)
    {
        for (int k = iLow; k < ps->piAccBandBorders[b]; ++k)
            ps->piBandOfSubband[k] = b;
        iLow = ps->piAccBandBorders[b];
    }
    return true;
}

// The lower limit matters beyond the ring sizes: iTimePre is a divisor in fRatioPostToPre and must
// not be zero.
T_INT msToFramesAtLeastOne(tCt* ps, T_FLOAT fMs, const char* pcKey)
{
    const T_INT i = TovixAlgCoreMathMsToFrames(fMs, ps->fSampleRate, ps->iFrameshift);
    if (i >= 1)
        return i;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Coupling factor estimation: FCCouplFac%s = %g ms is shorter than half a frame; using one "
                         "frame.",
                         pcKey, double(fMs));
    return 1;
}

// The running post sum holds the newest iTimePost - 1 rows: with one frame
// its outgoing row would be the row just written, and the sum would run over
// the whole ring instead of over nothing.  Two frames at least.
T_INT postWindowFrames(tCt* ps, T_FLOAT fMs, const char* pcKey)
{
    // A length under one frame passes two limits and gives two warnings. With 8 ms frames, 10 ms
    // counts as one frame and is raised to two, which is 16 ms.
    const T_INT i = msToFramesAtLeastOne(ps, fMs, pcKey);
    if (i >= kMinPostFrames)
        return i;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Coupling factor estimation: FCCouplFac%s = %g ms is shorter than two frames; using two "
                         "frames (%g ms).",
                         pcKey, double(fMs),
                         double(TovixAlgCoreMathFramesToMs(kMinPostFrames, ps->fSampleRate, ps->iFrameshift)));
    return kMinPostFrames;
}

// A delay as configured (ms), limited to 0 .. kMaxDelayMs.
T_INT limitDelayMs(const tCt* ps, const T_INT* piMs)
{
    // piMs has to be the address of the field inside ps, not of a copy, since the warning finds
    // the key name by that address. The field itself is not changed; the caller stores the result.
    const T_INT iMs = *piMs;
    if (iMs >= 0 && iMs <= kMaxDelayMs)
        return iMs;
    const T_INT iUsed = iMs < 0 ? 0 : kMaxDelayMs;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Coupling factor estimation: FCCouplFac%s = %d ms lies outside 0 .. %d ms; using %d ms.",
                         TovixAlgCoreParamFindElement(&kSettingsTable, ps, piMs, nullptr, nullptr)->pcKey, int(iMs),
                         kMaxDelayMs, int(iUsed));
    return iUsed;
}

// Window changes from the GUI (one command: both lengths in frames).  The
// sums are taken afresh for the windows applied, so only the last pair
// matters: a newer pair replaces the one still waiting.
const T_INT kCommandWindows = 1;
const T_INT kCommandTargetWindows = 0;
const T_INT kCommandSlots = 32;
// Payload of the window command, copied as raw bytes. Its size is given to the mailbox at init and
// checked again on receipt, so both follow when a field is added.
struct tWindows
{
    T_INT iTimePre;
    T_INT iTimePost;
};

// Declared ahead because Process hands it to the mailbox, while its body follows the function that
// applies the windows.
void applyCommand(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCouplfacTestGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccCouplfacTest* TovixAlgCoreSpeechenhIccCouplfacTestInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps)
{
    TovixAlgCoreMessage("Initialization of the coupling factor estimation module...", TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1 || iFrameshift < 1 || iFftSize < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Coupling factor estimation: FFT size %d, %d subbands, %d microphones, %d loudspeakers, "
                             "frameshift %d and sample rate %g Hz cannot be used.",
                             iFftSize, iNumSubbands, iNumMics, iNumLsps, iFrameshift, double(fSampleRate));
        return nullptr;
    }
    tCt* ps = TovixAlgCoreSpeechenhIccFeedbackestCreate<tCt>(&kType, psMemParent, psProfilerParent, iFftSize,
                                                             iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kPrefix, psConfig, iFrameshift, fSampleRate);
    const int M = iNumMics, L = iNumLsps, K = iNumSubbands;

    // A count of 2 may still be too many, as with K = 1; setBands reduces it further.
    if (ps->iNumAccBands < 1 || ps->iNumAccBands > K)
    {
        TovixAlgCoreMessage("Number of accumulation bands not valid. Reset to 2.", TOVIX_MESSAGE_WARNING);
        ps->iNumAccBands = 2;
    }
    const T_FLOAT fFrame = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    // Amplitude levels: the default of 10 dB becomes 3.16. The rates are spread over frames: at 10
    // dB/s and 8 ms frames the exponent is 0.004, so the factors are 1.0093 and 0.9908 per frame,
    // and 125 frames make up the full 10 dB.
    ps->fOffsetDetThresholdLin = std::pow(10.0f, ps->fOffsetDetThreshold / 20.0f);
    ps->fCfIncFactor = std::pow(10.0f, ps->fCfInc / 20.0f * fFrame);
    ps->fCfDecFactor = std::pow(10.0f, -ps->fCfDec / 20.0f * fFrame);
    // The order of the two calls matters: setBands fills piBandOfSubband, which is not among the
    // arrays it allocates itself.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 || !setBands(ps, psConfig))
        return fail(ps);

    // Acoustic delays of the paths.
    ps->iMaxSysdelayAcoustic = 0;
    const tTovixAlgCoreParam* psDistance = &kPaths[kEntryDistances];
    // Puts 1000 mm into each distance before the keys are tried, so a path without a key has a
    // usable value.
    TovixAlgCoreParamTableSetDefaults(&kPathsTable, ps, iFrameshift, fSampleRate);
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            T_INT& iMm = ps->ppiDistanceMm[l][m];
            TovixAlgCoreParamReadElement(psDistance, ps, kPrefix, psConfig, iFrameshift, fSampleRate, l, m);
            if (iMm < 0 || iMm > kMaxDistanceMm)
            {
                const T_INT iUsed = iMm < 0 ? 0 : kMaxDistanceMm;
                char pcKey[64];
                TovixAlgCoreParamFormatKey(psDistance, kPrefix, l, m, pcKey, sizeof(pcKey));
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Coupling factor estimation: %s = %d mm lies outside 0 .. %d mm; using %d mm.",
                                     pcKey, int(iMm), kMaxDistanceMm, int(iUsed));
                iMm = iUsed;
            }
            // Sound covers about 340 mm per millisecond, so the default of 1000 mm is 2.94 ms
            // before conversion to frames. The largest delay is tracked because it determines how
            // far back the loudspeaker ring must reach.
            const T_INT d = TovixAlgCoreMathMsToFrames(static_cast<T_FLOAT>(iMm) / 340.0f, fSampleRate, iFrameshift);
            ps->ppiSysdelayAcoustic[l][m] = d;
            ps->iMaxSysdelayAcoustic = d > ps->iMaxSysdelayAcoustic ? d : ps->iMaxSysdelayAcoustic;
        }

    // Windows.
    if (!(ps->fTimePre <= ps->fTimePreMax))
    {
        TovixAlgCoreMessage("TimePre larger than TimePreMax. Reset to maximum value.", TOVIX_MESSAGE_WARNING);
        ps->fTimePre = ps->fTimePreMax;
    }
    ps->iTimePreMax = msToFramesAtLeastOne(ps, ps->fTimePreMax, "TimePreMax");
    ps->iTimePre = msToFramesAtLeastOne(ps, ps->fTimePre, "TimePre");
    if (!(ps->fTimePost <= ps->fTimePostMax))
    {
        TovixAlgCoreMessage("TimePost larger than TimePostMax. Reset to maximum value.", TOVIX_MESSAGE_WARNING);
        ps->fTimePost = ps->fTimePostMax;
    }
    ps->iTimePostMax = postWindowFrames(ps, ps->fTimePostMax, "TimePostMax");
    ps->iTimePost = postWindowFrames(ps, ps->fTimePost, "TimePost");
    // The adaptation reads the microphone row iTimePost - 1 frames back, in a ring of iTimePreMax
    // rows. The configured post window therefore sets a lower limit for that length, even though
    // the length is named after the pre window.
    if (ps->iTimePreMax < ps->iTimePost)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Coupling factor estimation: FCCouplFacTimePreMax (%d frames) is shorter than "
                             "FCCouplFacTimePost (%d frames); the microphone history is made %d frames long.",
                             int(ps->iTimePreMax), int(ps->iTimePost), int(ps->iTimePost));
        ps->iTimePreMax = ps->iTimePost;
    }
    // Scales the two sums to a common window length before they are compared; ApplyWindows has to
    // renew it whenever either length changes.
    ps->fRatioPostToPre = static_cast<T_FLOAT>(ps->iTimePost) / static_cast<T_FLOAT>(ps->iTimePre);

    // Delays.
    ps->iSystemDelayConverterMs = limitDelayMs(ps, &ps->iSystemDelayConverterMs);
    ps->iSystemDelayConverter =
        TovixAlgCoreMathMsToFrames(static_cast<T_FLOAT>(ps->iSystemDelayConverterMs), fSampleRate, iFrameshift);
    ps->iSystemDelayMaxMs = limitDelayMs(ps, &ps->iSystemDelayMaxMs);
    ps->iSystemDelayMax =
        TovixAlgCoreMathMsToFrames(static_cast<T_FLOAT>(ps->iSystemDelayMaxMs), fSampleRate, iFrameshift);
    // Raised instead of cutting the path delays, so the longest path still finds its row. A path
    // of 3000 mm takes 8.8 ms, which with 5 ms for the converter exceeds a maximum of 10 ms.
    if (ps->iSystemDelayMax < ps->iMaxSysdelayAcoustic + ps->iSystemDelayConverter)
    {
        ps->iSystemDelayMax = ps->iMaxSysdelayAcoustic + ps->iSystemDelayConverter;
        TovixAlgCoreMessage("SystemDelayMax increased in order to handle the given loudspeaker-microphone distances "
                            "and the system delay.",
                            TOVIX_MESSAGE_WARNING);
    }
    // The sums reach back iTimePost + iTimePre - 1 rows from the row being written. With both
    // lengths at their maximum that is one less than this ring length, so an outgoing row has not
    // been overwritten yet.
    ps->iLenAccRing = ps->iTimePreMax + ps->iTimePostMax;
    ps->iLenLspRing = ps->iSystemDelayMax + ps->iTimePostMax;

    // Possible only now, since the extents of these arrays use the band count and ring lengths
    // settled above.
    for (const char* pc : kLateArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return fail(ps);
    // Shares the reader of couplfac.cpp, so both estimators take their path factors from the same
    // files. The frame processing here only reads this table; it adapts the microphone table set
    // on the next line.
    TovixAlgCoreSpeechenhIccCouplfacReadPathFiles(ps->pppfCouplingFactorsLspMic, M, L, K, ps->fCouplFacLspMicInit);
    TovixPalSet2DFloatToValue(ps->ppfCouplingFactorsMic, M, K, ps->fCouplFacMicInit);
    if (TovixAlgCoreCommandMailboxInit(&ps->sCommands, ps->psMemManagement, kCommandSlots,
                                       static_cast<T_INT>(sizeof(tWindows))) != 0)
        return fail(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccCouplfacTestProcess(tTovixAlgCoreSpeechenhIccCouplfacTest* ps, T_FLOAT*** pppfOut,
                                                 T_FLOAT** ppfErrMag, T_FLOAT** ppfErrNoise, T_FLOAT** ppfLspMag,
                                                 T_FLOAT** ppfAdaptive)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Window changes posted since the last frame, with their sums.
    TovixAlgCoreCommandMailboxRun(&ps->sCommands, applyCommand, ps);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands, B = ps->iNumAccBands;
    // Copied after the mailbox has run, because a waiting command may just have changed both
    // lengths and the sums that belong to them.
    const int iPre = ps->iTimePre, iPost = ps->iTimePost;
    const int iLenAcc = ps->iLenAccRing, iLenLsp = ps->iLenLspRing, iLenMic = ps->iTimePreMax;
    const int a = ps->iIdxAcc, iMic = ps->iIdxMic, iLsp = ps->iIdxLsp;

    // 1. Input rows.
    for (int l = 0; l < L; ++l)
        TovixPalCopy1DFloat(ppfLspMag[l], ps->pppfSmoothedMagLsp[l][iLsp], K);
    for (int m = 0; m < M; ++m)
    {
        TovixPalCopy1DFloat(ppfErrMag[m], ps->pppfSmoothedMagMic[m][iMic], K);
        TovixPalCopy1DFloat(ppfErrNoise[m], ps->pppfSmoothedMagMicNoise[m][iMic], K);
    }

    // 2. Moving band sums and offset flags.
    const T_FLOAT fThr = TovixAlgCoreFieldLoad(&ps->fOffsetDetThresholdLin);
    // Example with ten rows, a = 0, iPost = 2 and iPre = 4: row 9 leaves the recent sum, row 5
    // leaves the older sum and row 8 enters it. Afterwards the recent sum holds row 0 and the
    // older one rows 6 to 8. Row a - iPost + 1 is in neither.
    const int iRowPostOut = wrap((a - iPost + 1) % iLenAcc, iLenAcc);
    const int iRowPreOut = wrap((a - iPost - iPre + 1) % iLenAcc, iLenAcc);
    const int iRowPreIn = wrap((a - iPost) % iLenAcc, iLenAcc);
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT** ppfAcc = ps->pppfAccumulatedMagMic[m];
        int iLow = 0;
        for (int b = 0; b < B; ++b)
        {
            // References into the stored sums, so the updates persist to the next frame. They are
            // exact counterparts of the ring rows; changing the ring without the sums would leave
            // an error that later frames carry on.
            T_FLOAT& fPost = ps->ppfEnergyPost[m][b];
            T_FLOAT& fPre = ps->ppfEnergyPre[m][b];
            fPost -= ppfAcc[iRowPostOut][b];
            fPre -= ppfAcc[iRowPreOut][b];
            T_FLOAT fSum = 0.0f;
            for (int k = iLow; k < ps->piAccBandBorders[b]; ++k)
                fSum += ppfErrMag[m][k];
            iLow = ps->piAccBandBorders[b];
            ppfAcc[a][b] = fSum * ps->pfInvNumSbbPerAccBand[b];
            fPost += ppfAcc[a][b];
            fPre += ppfAcc[iRowPreIn][b];
            // The small constant avoids a division by zero in silence: two zero sums give 0 and
            // thus no offset. With sums of 3.0 and 0.2 and a window ratio of 0.5 the result is
            // 7.5, above a threshold of 3.16, so the level has dropped far enough to set the flag.
            const T_FLOAT r = fPre / (fPost + 1e-15f) * ps->fRatioPostToPre;
            ps->ppfEnergyRatio[m][b] = r;
            ps->ppbOffsetDetction[m][b] = r > fThr ? 1 : 0;
        }
    }

    // 3. Adaptive factors in the bands with an offset.
    const T_FLOAT fMinLsp = TovixAlgCoreFieldLoad(&ps->fMinimumLspPower);
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fCfIncFactor);
    const T_FLOAT fDec = TovixAlgCoreFieldLoad(&ps->fCfDecFactor);
    // Oldest frame of the recent window, iPost - 1 frames back, so the measurement is taken near
    // the drop and not in the newest frame.
    const int r = wrap((iMic - iPost + 1) % iLenMic, iLenMic);
    // Delays a tab may store while frames run: read once per frame.
    const int iConverter = TovixAlgCoreFieldLoad(&ps->iSystemDelayConverter);
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            if (!TovixAlgCoreSpeechenhIccCouplfacTestOffset(ps, m, k))
                continue;
            T_FLOAT fSum = 0.0f;
            for (int l = 0; l < L; ++l)
            {
                // The same moment as the microphone row, moved back by the travel time of this
                // path and the converter delay. With iLsp = 1, no acoustic delay, a converter
                // delay of 1, iPost = 2 and three rows, the remainder is -1 and row 2 is read.
                const int iRow = wrap(
                    (iLsp - TovixAlgCoreFieldLoad(&ps->ppiSysdelayAcoustic[l][m]) - iConverter - iPost + 1) % iLenLsp,
                    iLenLsp);
                fSum += ps->pppfSmoothedMagLsp[l][iRow][k];
            }
            // Guards the division below and keeps quiet loudspeakers from driving the estimate.
            // Written as a negation so that a NaN sum is skipped too.
            if (!(fSum > fMinLsp))
                continue;
            // The microphone level is shared by all loudspeakers, hence one ratio against their
            // sum. It turns negative when the noise estimate is above the microphone level, which
            // then counts as a reason to decrease.
            const T_FLOAT q = (ps->pppfSmoothedMagMic[m][r][k] - ps->pppfSmoothedMagMicNoise[m][r][k]) / fSum;
            T_FLOAT& c = ps->ppfCouplingFactorsMic[m][k];
            // Only the direction of the deviation is used, so an outlier moves the factor by no
            // more than one step. From 0.0316 a ratio of 0.05 leads to 0.0319 with a step of
            // 1.0093. A factor of zero could not recover, since each step multiplies.
            c *= q > c ? fInc : fDec;
        }

    // 4. Output.
    const int iMode = TovixAlgCoreFieldLoad(&ps->iCombinationMode);
    const T_FLOAT fOverLm = TovixAlgCoreFieldLoad(&ps->fOverestimationMicLsp);
    const T_FLOAT fOverM = TovixAlgCoreFieldLoad(&ps->fOverestimationMic);
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            const T_FLOAT* pfCf = ps->pppfCouplingFactorsLspMic[m][l];
            const T_FLOAT* pfCm = ps->ppfCouplingFactorsMic[m];
            T_FLOAT* pfOut = pppfOut[m][l];
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT f = fOverLm * pfCf[k];
                const T_FLOAT g = fOverM * pfCm[k];
                // Modes 0 and 1 take the smaller and the larger of path and microphone factor. The
                // configured default of 2 and any unlisted value use the path factor alone, so the
                // adapted microphone factors have no effect on the output there.
                switch (iMode)
                {
                case 0: pfOut[k] = f < g ? f : g; break;
                case 1: pfOut[k] = f > g ? f : g; break;
                // The only mode that uses the caller's adaptive weights; the microphone factor is
                // left out.
                case 3: pfOut[k] = pfCf[k] * ppfAdaptive[m][k] * fOverLm; break;
                default: pfOut[k] = f; break;
                }
            }
        }

    // 5.
    ps->iIdxAcc = (a + 1) % iLenAcc;
    // Each ring has its own length and so its own index. They move on only now because the steps
    // above address rows relative to the row just written; ApplyWindows relies on iIdxAcc - 1
    // being that row.
    ps->iIdxLsp = (iLsp + 1) % iLenLsp;
    ps->iIdxMic = (iMic + 1) % iLenMic;
}

// Sums and rings are cleared together, otherwise later frames would subtract rows that no longer
// match the sums. The indices can stay, as every position in a zeroed ring is equivalent. Path
// factors, settings and a waiting window command are left alone.
int TovixAlgCoreSpeechenhIccCouplfacTestReset(tTovixAlgCoreSpeechenhIccCouplfacTest* ps)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands, B = ps->iNumAccBands;
    TovixPalSet2DFloatToValue(ps->ppfCouplingFactorsMic, M, K, ps->fCouplFacMicInit);
    TovixPalSet2DFloatToZero(ps->ppfEnergyPre, M, B);
    TovixPalSet2DFloatToZero(ps->ppfEnergyPost, M, B);
    TovixPalSet2DFloatToZero(ps->ppfEnergyRatio, M, B);
    TovixPalSet2DBoolToValue(ps->ppbOffsetDetction, M, B, 0);
    TovixPalSet3DFloatToZero(ps->pppfAccumulatedMagMic, M, ps->iLenAccRing, B);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedMagMic, M, ps->iTimePreMax, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedMagMicNoise, M, ps->iTimePreMax, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedMagLsp, L, ps->iLenLspRing, K);
    return 0;
}

// Only queues the pair, without limiting it; the values take effect at the start of a later
// Process call. The return value is the mailbox's own.
int TovixAlgCoreSpeechenhIccCouplfacTestPostWindows(tTovixAlgCoreSpeechenhIccCouplfacTest* ps, T_INT iTimePre,
                                                    T_INT iTimePost)
{
    const tWindows w{iTimePre, iTimePost};
    return TovixAlgCoreCommandMailboxPostLatest(&ps->sCommands, kCommandWindows, kCommandTargetWindows, w);
}

// Changes lengths, ratio and sums that Process uses as one set, so it must not overlap a running
// frame.
void TovixAlgCoreSpeechenhIccCouplfacTestApplyWindows(tTovixAlgCoreSpeechenhIccCouplfacTest* ps, T_INT iTimePre,
                                                      T_INT iTimePost)
{
    // The ring lengths are fixed at init, so both windows are limited to the maxima they were
    // sized for. The times in ms are then derived from the limited frame counts and show what is
    // really in use.
    const int iPre = iTimePre < 1 ? 1 : (iTimePre > ps->iTimePreMax ? ps->iTimePreMax : iTimePre);
    const int iPost = iTimePost < kMinPostFrames ? kMinPostFrames
                                                 : (iTimePost > ps->iTimePostMax ? ps->iTimePostMax : iTimePost);
    ps->iTimePre = iPre;
    ps->iTimePost = iPost;
    ps->fTimePre = TovixAlgCoreMathFramesToMs(iPre, ps->fSampleRate, ps->iFrameshift);
    ps->fTimePost = TovixAlgCoreMathFramesToMs(iPost, ps->fSampleRate, ps->iFrameshift);
    ps->fRatioPostToPre = static_cast<T_FLOAT>(iPost) / static_cast<T_FLOAT>(iPre);
    // The running sums of a frame that wrote row a cover post rows
    // a - iPost + 2 .. a and pre rows a - iPost - iPre + 2 .. a - iPost; the
    // last written row is iIdxAcc - 1.  Summed afresh over the same rows, so
    // the next frames continue them.
    const int B = ps->iNumAccBands, iLen = ps->iLenAccRing;
    // Can be -1 when the index has just wrapped. With ten rows, iPost = 2 and iPre = 4 the loops
    // then run over -1 and over -5 to -3, that is row 9 and rows 5 to 7, which is what the next
    // frame expects at a = 0.
    const int a = ps->iIdxAcc - 1;
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int b = 0; b < B; ++b)
        {
            T_FLOAT fPost = 0.0f, fPre = 0.0f;
            for (int j = a - iPost + 2; j <= a; ++j)
                fPost += ps->pppfAccumulatedMagMic[m][wrap(j % iLen, iLen)][b];
            for (int j = a - iPost - iPre + 2; j <= a - iPost; ++j)
                fPre += ps->pppfAccumulatedMagMic[m][wrap(j % iLen, iLen)][b];
            ps->ppfEnergyPost[m][b] = fPost;
            ps->ppfEnergyPre[m][b] = fPre;
        }
}

// ps must not be null, as its memory manager is read here. The mailbox goes first, while ps still
// exists.
int TovixAlgCoreSpeechenhIccCouplfacTestFree(tTovixAlgCoreSpeechenhIccCouplfacTest* ps)
{
    TovixAlgCoreCommandMailboxFree(&ps->sCommands, ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

namespace
{

void applyCommand(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes)
{
    tWindows w{};
    // A command with another code or payload size is dropped without a message, so the copy below
    // never reads past a shorter payload.
    if (iCode != kCommandWindows || iBytes != static_cast<T_INT>(sizeof(w)))
        return;
    // Copied rather than cast, so the payload needs no particular alignment in the mailbox.
    std::memcpy(&w, pvPayload, sizeof(w));
    TovixAlgCoreSpeechenhIccCouplfacTestApplyWindows(static_cast<tCt*>(pvOwner), w.iTimePre, w.iTimePost);
}

}  // namespace
