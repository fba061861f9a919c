/*
 * Tracks the input peak of each controlled channel and, once per decision period, picks a new
 * analog gain where the peak has left a band around the target. The init sets linear defaults,
 * reads the file over them and gives each channel its starting gain. Each processed frame then
 * updates pfMaximum, possibly replaces pfSetGain, and divides the samples by it. pfSetGain thus
 * links the decisions: each new gain is computed from the previous one, so the caller has to apply
 * what is reported. Reset returns gains, peaks and period to their start.
 */
#include "core/common/aagc.h"

#include <cmath>
#include <cstring>

#include "core/runtime/helpers.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonAagc tAagc;

// The file gives levels and gains in dB and the decision period in seconds;
// the defaults are the linear values 40, 65 dB, 10, 0.1 and 2.
const double kInitialGainDb = 32.041199826559248;   // 20 log10(40)
const double kMinGainDb = 20.0;                     // 20 log10(10)
const double kTargetDb = -20.0;                     // 20 log10(0.1)
const double kToleranceDb = 6.0205999132796239;     // 20 log10(2)

// Entries marked as dB or seconds are converted on reading, so the struct fields hold linear
// factors and a frame count, not the numbers written in the file.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAagc, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tAagc, fInitialGain, "fInitialGain").db().byDefault(kInitialGainDb).unit("dB"),
    TOVIX_PARAM(tAagc, fMaxGain, "fMaxGain").db().byDefault(65.0).unit("dB"),
    TOVIX_PARAM(tAagc, fMinGain, "fMinGain").db().byDefault(kMinGainDb).unit("dB"),
    TOVIX_PARAM(tAagc, fTargetModulation, "fTargetModulation").db().byDefault(kTargetDb).unit("dB"),
    TOVIX_PARAM(tAagc, fTolerance, "fTolerance").db().byDefault(kToleranceDb).unit("dB"),
    // Default: int(fs x 5 / frameshift), set by init (truncated, where the
    // file's seconds are rounded).
    TOVIX_PARAM(tAagc, iTimeNoAction, "fTimeNoAction").seconds().min(0).unit("s"),
    TOVIX_PARAM_ARRAY(tAagc, pbChannelActive, "pbChannelActiveCh%d", ps->iNumChannels)
        .byDefault(0)
        .written("pbChannelActive Ch %d    "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Analog gain control settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Sized from iNumChannels and iFrameshift, which must be set before allocation. At least one
// element exists even with 0 channels, so the init can take the address of pbChannelActive[0].
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAagc, pbChannelActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAagc, pfSetGain, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAagc, pfMaximum, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAagc, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tAagc, ppfOut, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAagc, "Aagc", "Analog automatic gain control", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Copies row by row because each channel is reached through its own pointer; the rows need not be
// contiguous. With 0 rows nothing is touched.
void copyFrame(T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, int iRows, int iCols)
{
    for (int c = 0; c < iRows; c++)
        std::memcpy(ppfDst[c], ppfSrc[c], sizeof(T_FLOAT) * static_cast<size_t>(iCols));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonAagcGetType()
{
    return &kType;
}

tTovixAlgCoreCommonAagc* TovixAlgCoreCommonAagcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                    const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                    const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                    T_INT iNumChannels)
{
    // The negated comparison also refuses a sample rate that is not a number. 0 channels are
    // allowed.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0)
        return nullptr;
    tAagc* ps = TovixAlgCoreModuleCreate<tAagc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                pcKey);
    if (ps == nullptr)
        return nullptr;
    // A null or empty long name leaves the one already in psMemManagement as it is.
    if (pcLongName != nullptr && pcLongName[0] != '\0')
        TovixAlgCoreStringCopy(pcLongName, ps->psMemManagement->pcLongName,
                               static_cast<int>(sizeof(ps->psMemManagement->pcLongName)));
    ps->iNumChannels = iNumChannels;
    ps->iFrameCounter = 0;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // The defaults are the exact linear values (their dB forms round in
    // float: a tolerance of exactly 2 keeps a peak of 0.2 inside the band).
    ps->fInitialGain = 40.0f;
    // 65 dB is 20 * 3.25, hence the exponent; the factor is about 1778.
    ps->fMaxGain = std::pow(10.0f, 3.25f);
    ps->fMinGain = 10.0f;
    ps->fTargetModulation = 0.1f;
    ps->fTolerance = 2.0f;
    // The cast drops the fraction: 48000 Hz with 480 samples gives 500 frames, 44100 Hz with 512
    // samples gives 430 from 430.66.
    ps->iTimeNoAction = static_cast<T_INT>(fSampleRate * 5.0f / static_cast<T_FLOAT>(iFrameshift));
    const char* pcPrefix = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    if (psConfig != nullptr)
    {
        char pcChannelKey[TOVIX_TEXT_SIZE];
        const tTovixAlgCoreParam* psFlags =
            TovixAlgCoreParamFindElement(&kSettingsTable, ps, &ps->pbChannelActive[0], nullptr, nullptr);
        // Tries out the key of the last channel before reading, since the highest index has the
        // most digits: if this one can be formatted into a buffer of this size, so can those of
        // the lower channels. On failure the module is destroyed and the caller gets null.
        if (iNumChannels > 0 && TovixAlgCoreParamFormatKey(psFlags, pcPrefix, iNumChannels - 1, 0, pcChannelKey,
                                                           static_cast<int>(sizeof(pcChannelKey))) != 0)
        {
            TovixAlgCoreModuleDestroy(&kType, ps);
            return nullptr;
        }
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    }
    // The gains in use exist from the start: a frame processed before the
    // first reset is divided by the initial gain, not by zero.
    for (int c = 0; c < ps->iNumChannels; c++)
        ps->pfSetGain[c] = ps->fInitialGain;
    return ps;
}

void TovixAlgCoreCommonAagcProcess(tTovixAlgCoreCommonAagc* ps, T_FLOAT** ppfFrame, T_FLOAT* pfGains)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumChannels;
    const int R = ps->iFrameshift;
    // Preset to "unchanged" for all channels, so only a channel that gets a decision below has to
    // write its entry.
    for (int c = 0; c < M; c++)
        pfGains[c] = -1.0f;
    // Taken before the division, which works in place on ppfFrame and would otherwise lose the
    // original input.
    copyFrame(ppfFrame, ps->ppfIn, M, R);

    // Each setting is loaded once, ahead of the channel loop, so a change from the tab cannot make
    // channels of the same frame use different limits.
    const T_FLOAT fTarget = TovixAlgCoreFieldLoad(&ps->fTargetModulation);
    const T_FLOAT fTolerance = TovixAlgCoreFieldLoad(&ps->fTolerance);
    const T_FLOAT fMin = TovixAlgCoreFieldLoad(&ps->fMinGain);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxGain);
    const T_INT iTimeNoAction = TovixAlgCoreFieldLoad(&ps->iTimeNoAction);
    // The band is symmetric as a ratio, not as a difference: target 0.1 and tolerance 2 give 0.05
    // to 0.2.
    ps->fUpperTolerance = fTarget * fTolerance;
    ps->fLowerTolerance = fTarget / fTolerance;
    // Fixed before the loop so that all channels decide in the same frame. With iTimeNoAction 2
    // the counter reads 0, 1, 2, 3 and the fourth frame decides.
    const bool bDecide = ps->iFrameCounter > iTimeNoAction;

    for (int c = 0; c < M; c++)
    {
        // A channel that is not controlled passes unchanged and reports -1. Its peak and gain are
        // kept, so it resumes from them when it is switched on again.
        if (!TovixAlgCoreFieldLoad(&ps->pbChannelActive[c]))
            continue;
        // Continues from the peak of the earlier frames of this period. The samples are measured
        // before the division below, because the band applies to the level at the device input.
        T_FLOAT fPeak = ps->pfMaximum[c];
        const T_FLOAT* pfX = ppfFrame[c];
        // std::fmax returns the other operand when one is not a number, so such a sample does not
        // spoil the peak.
        for (int n = 0; n < R; n++)
            fPeak = std::fmax(fPeak, std::fabs(pfX[n]));
        ps->pfMaximum[c] = fPeak;
        if (bDecide)
        {
            // Both comparisons are strict: a peak exactly on a band edge keeps the gain.
            if (fPeak > ps->fUpperTolerance || fPeak < ps->fLowerTolerance)
            {
                // The input peak scales with the analog gain, so the gain is corrected by the
                // ratio of target to peak. From a gain of 40, a peak of 0.4 gives 0.1 / 0.4 * 40 =
                // 10 and a peak of 0.02 gives 200; a peak of 0.5 would give 8 and is raised to the
                // minimum of 10.
                T_FLOAT fGain = fTarget / fPeak * ps->pfSetGain[c];
                // Silence asks for an infinite gain; it, and anything not a
                // number, takes the upper limit.
                if (fGain < fMin)
                    fGain = fMin;
                else if (!(fGain <= fMax))
                    fGain = fMax;
                pfGains[c] = fGain;
                ps->pfSetGain[c] = fGain;
            }
            // Cleared after every decision, also when the gain stayed, so an old loud passage does
            // not influence the next period.
            ps->pfMaximum[c] = 0.0f;
        }
        // A gain of 0 (a limit of -inf dB in the file) would make the frame
        // infinite: such a channel passes undivided.
        const T_FLOAT fSet = ps->pfSetGain[c];
        if (fSet > 0.0f && std::isfinite(fSet))
        {
            // One division per channel, then a multiplication per sample: a gain of 40 scales by
            // 0.025.
            const T_FLOAT fInv = 1.0f / fSet;
            T_FLOAT* pfY = ppfFrame[c];
            for (int n = 0; n < R; n++)
                pfY[n] *= fInv;
        }
    }
    // The period restarts for all channels together, whether or not a gain changed.
    ps->iFrameCounter = bDecide ? 0 : ps->iFrameCounter + 1;
    copyFrame(ppfFrame, ps->ppfOut, M, R);
}

int TovixAlgCoreCommonAagcReset(tTovixAlgCoreCommonAagc* ps)
{
    ps->iFrameCounter = 0;
    for (int c = 0; c < ps->iNumChannels; c++)
    {
        // Uses fInitialGain as it stands now, which a tab may have changed since the init. The
        // arrays are overwritten for uncontrolled channels too.
        ps->pfSetGain[c] = ps->fInitialGain;
        ps->pfMaximum[c] = 0.0f;
    }
    return 0;
}

int TovixAlgCoreCommonAagcFree(tTovixAlgCoreCommonAagc* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
