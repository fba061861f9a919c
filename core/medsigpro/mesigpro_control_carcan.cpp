/*
 * Searches, for each compensation channel, the phase and amplitude of a sine that bring down one
 * bin of a selected error spectrum, by stepping, watching the error and halving the step when it
 * grows. Init reads and checks the settings and leaves the channels in LOCK; Adjust requests a
 * reset and puts them in START. Process, called once per frame, takes the magnitudes and then
 * either performs a pending reset or moves each channel through START, RUN (wait and measure) and
 * DECIDE (step) until both step ranges are small enough for LOCK. Settings and states may be
 * written while frames run, so they go through the field and flag helpers.
 */
#include "core/medsigpro/mesigpro_control_carcan.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproControlCarcan tCarcan;

// The control branch reads its keys from the same file; the prefix handed to the table read in
// Init keeps the two sets of keys apart.
const char kFileName[] = "medsigpro_mesigpro.ini";

// Ranges are checked by the init itself (replacement values and messages of
// their own, also without a file); the limits given here bound the tab's
// controls.  The written spellings are the parameter object's layout.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCarcan, bActive, "bActive").byDefault(0).written("%p bActive        "),
    TOVIX_PARAM(tCarcan, bUseCurrentAsInitial, "bUseCurrentAsInitial").byDefault(0)
        .written("%p bUseCurrentAsInitial        "),
    TOVIX_PARAM(tCarcan, iNumWaitFrames, "iNumWaitFrames").min(1).max(1 << 24).ownerChecks()
        .written("%p iNumWaitFrames              "),
    TOVIX_PARAM(tCarcan, iNumWaitFramesUpdate, "iNumWaitFramesUpdate").min(1).max(1 << 24).ownerChecks()
        .written("%p iNumWaitFramesUpdate        "),
    TOVIX_PARAM(tCarcan, iNumWaitDirectionMin, "iNumWaitDirectionMin").byDefault(10).min(1).max(1 << 24)
        .ownerChecks().written("%p iNumWaitDirectionMin        "),
    TOVIX_PARAM(tCarcan, iNumWaitDirectionMax, "iNumWaitDirectionMax").byDefault(40).min(1).max(1 << 24)
        .ownerChecks().written("%p iNumWaitDirectionMax        "),
    TOVIX_PARAM(tCarcan, fMinSwapRatio, "fMinSwapRatio").byDefault(0.3).written("%p fMinSwapRatio               "),
    TOVIX_PARAM(tCarcan, iNumSubbandsBW, "iNumSubbandsBW").byDefault(1).min(1).ownerChecks().shape()
        .written("%p iNumSubbandsBW              "),
    TOVIX_PARAM(tCarcan, fPhaseRangeMin, "fPhaseRangeMin").byDefault(0.001).min(0).max(360).ownerChecks()
        .unit("deg").written("%p fPhaseRangeMin              "),
    TOVIX_PARAM(tCarcan, fPhaseRangeMinToStartAmp, "fPhaseRangeMinToStartAmp").byDefault(1).min(0).max(360)
        .ownerChecks().unit("deg").written("%p fPhaseRangeMinToStartAmp    "),
    TOVIX_PARAM(tCarcan, fAmplitudeRangeMin, "fAmplitudeRangeMin").byDefault(0.1).range(0, 1).ownerChecks()
        .written("%p fAmplitudeRangeMin          "),
    TOVIX_PARAM(tCarcan, fAmplitudeUpperLimit, "fAmplitudeUpperLimit").byDefault(1).min(0).max(1e6).ownerChecks()
        .written("%p fAmplitudeUpperLimit        "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Carrier compensation settings", kSettings);

// Channel count written as an expression on ps, so the tables take it from the instance:
// iNumChannels must be set before an array is allocated or a channel default is written.
#define CARCAN_CH ps->iNumChannels
// With piErrorMEChannel at its default of -1 a channel is off: Process holds it in LOCK with its
// sine inactive until the file or the tab names an analysis channel.
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tCarcan, piCenterSubband, "piCenterSubbandCh%d", CARCAN_CH).byDefault(1278).ownerChecks()
        .written("%p piCenterSubband         Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, piErrorMEChannel, "piErrorMEChannelCh%d", CARCAN_CH).byDefault(-1).ownerChecks()
        .written("%p piErrorMEChannel        Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfPhaseInitial, "pfPhaseInitialCh%d", CARCAN_CH).byDefault(0).range(-360, 360)
        .ownerChecks().unit("deg").written("%p pfPhaseInitial          Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfPhaseRangeInitial, "pfPhaseRangeInitialCh%d", CARCAN_CH).byDefault(90)
        .range(0, 360).ownerChecks().unit("deg").written("%p pfPhaseRangeInitial     Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfAmplitudeInitial, "pfAmplitudeInitialCh%d", CARCAN_CH).byDefault(2).min(0)
        .max(1e6).ownerChecks().written("%p pfAmplitudeInitial      Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfAmplitudeRangeInitial, "pfAmplitudeRangeInitialCh%d", CARCAN_CH).byDefault(0.5)
        .min(0).max(1e6).ownerChecks().written("%p pfAmplitudeRangeInitial Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfFrequency, "pfFrequencyCh%d", CARCAN_CH).byDefault(860).min(0).max(1e7)
        .ownerChecks().unit("Hz").written("%p pfFrequency             Ch %d "),
};
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Carrier compensation channels", kChannels);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable};

// The first dimension is at least 1, so zero channels still give one element. ppfSpec is the one
// array whose size also depends on a setting from the file (iNumSubbandsBW), which fixes the order
// of the allocations in Init.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCarcan, piCenterSubband, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piErrorMEChannel, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitudeInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhaseInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitudeRangeInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhaseRangeInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, peCurrentState, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, peCurrentStateDomain, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, peCurrentStateDirection, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfFrequency, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, ppfSpec, TovixAlgCoreAtLeastOne(CARCAN_CH), TovixAlgCoreAtLeastOne(ps->iNumSubbandsBW)),
    TOVIX_MODULE_ARRAY(tCarcan, pfError, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfErrorOld, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfErrorInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfGain, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhase, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhaseCurrentRange, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitude, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitudeCurrentRange, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piDirectionCounter, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piSwapCounter, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piFrameCounter, TovixAlgCoreAtLeastOne(CARCAN_CH)),
};
#undef CARCAN_CH
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCarcan, "Carcan", "Carrier compensation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));


// A number read from the file (or the default) outside its range is
// replaced, with the message at level Info.
void replaceInt(T_INT* piValue, bool bValid, T_INT iReplacement, const char* pcMessage)
{
    if (bValid)
        return;
    *piValue = iReplacement;
    TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_INFO);
}

// Has no validity argument, unlike replaceInt: the caller makes the test and calls this only when
// it has failed.
void replaceFloat(T_FLOAT* pfValue, T_FLOAT fReplacement, const char* pcMessage)
{
    *pfValue = fReplacement;
    TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_INFO);
}

// bFloat must match the element type behind pvValue, since it alone decides how the memory is
// written. pcFormat takes the channel index as its one %d argument.
void replaceChannel(void* pvValue, bool bFloat, double dReplacement, const char* pcFormat, int iChannel)
{
    if (bFloat)
        *static_cast<T_FLOAT*>(pvValue) = T_FLOAT(dReplacement);
    else
        *static_cast<T_INT*>(pvValue) = T_INT(dReplacement);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, pcFormat, iChannel);
}

// The checks of the values read (comparisons written so that NaN fails).
void validate(tCarcan* ps)
{
    const int nb = ps->iNumSubbands;
    // The replacement is 1, not the value Init derives from the FFT length, so a file entry of 0
    // gives the shortest wait rather than the default one.
    replaceInt(&ps->iNumWaitFrames, ps->iNumWaitFrames >= 1, 1, "Sanity check for iNumWaitFrames failed!");
    replaceInt(&ps->iNumWaitFramesUpdate, ps->iNumWaitFramesUpdate >= 1, 1,
               "Sanity check for iNumWaitFramesUpdate failed!");
    replaceInt(&ps->iNumWaitDirectionMin, ps->iNumWaitDirectionMin >= 1, 1,
               "Sanity check for iNumWaitDirectionMin failed!");
    replaceInt(&ps->iNumWaitDirectionMax, ps->iNumWaitDirectionMax >= 1, 1,
               "Sanity check for iNumWaitDirectionMax failed!");
    // Has to be settled before the centre range below, which is computed from it, and before
    // ppfSpec is allocated with this row length. The upper bound nb keeps a window of BW bins
    // inside the spectrum.
    replaceInt(&ps->iNumSubbandsBW, ps->iNumSubbandsBW >= 1 && ps->iNumSubbandsBW <= nb, 1,
               "Sanity check for iNumSubbandsBW failed!");
    // The replacements here differ from the table defaults: a negative value becomes 0.1 degrees,
    // while the default is 0.001; for the next setting it is 3 against 1.
    if (!(ps->fPhaseRangeMin >= 0.0f))
        replaceFloat(&ps->fPhaseRangeMin, 0.1f, "Sanity check for fPhaseRangeMin failed!");
    if (!(ps->fPhaseRangeMinToStartAmp >= 0.0f))
        replaceFloat(&ps->fPhaseRangeMinToStartAmp, 3.0f, "Sanity check for fPhaseRangeMinToStartAmp failed!");
    if (!(ps->fAmplitudeRangeMin >= 0.0f && ps->fAmplitudeRangeMin <= 1.0f))
        replaceFloat(&ps->fAmplitudeRangeMin, 0.1f, "Sanity check for fAmplitudeRangeMin failed!");
    if (!(ps->fAmplitudeUpperLimit >= 0.0f))
        replaceFloat(&ps->fAmplitudeUpperLimit, 1.0f, "Sanity check for fAmplitudeUpperLimit failed!");
    T_INT iCentreMin = 0, iCentreMax = 0;
    TovixAlgCoreMedsigproMesigproControlCarcanCenterRange(ps, &iCentreMin, &iCentreMax);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // The default centre of 1278 is caught here for short spectra: with an FFT length of 2048
        // there are 1025 subbands, the range for a width of 1 is 0 to 1024, and the centre becomes
        // 1025 / 2 = 512.
        if (!(ps->piCenterSubband[i] >= iCentreMin && ps->piCenterSubband[i] <= iCentreMax))
            replaceChannel(&ps->piCenterSubband[i], false, nb / 2, "Sanity check for piCenterSubbandCh%d failed", i);
        // -1 is a valid value and means off. With no analysis channels the upper bound is -1 as
        // well, so every other entry is turned off.
        if (!(ps->piErrorMEChannel[i] >= -1 && ps->piErrorMEChannel[i] <= ps->iNumChannelsAna - 1))
            replaceChannel(&ps->piErrorMEChannel[i], false, -1, "Sanity check for piErrorMEChannelCh%d failed", i);
        if (!(ps->pfPhaseInitial[i] >= -360.0f && ps->pfPhaseInitial[i] <= 360.0f))
            replaceChannel(&ps->pfPhaseInitial[i], true, 0.0, "Sanity check for pfPhaseInitialCh%d failed", i);
        if (!(ps->pfPhaseRangeInitial[i] >= 0.0f && ps->pfPhaseRangeInitial[i] <= 360.0f))
            replaceChannel(&ps->pfPhaseRangeInitial[i], true, 180.0, "Sanity check for pfPhaseRangeInitialCh%d failed",
                           i);
        if (!(ps->pfAmplitudeInitial[i] >= 0.0f))
            replaceChannel(&ps->pfAmplitudeInitial[i], true, 1.0, "Sanity check for pfAmplitudeInitialCh%d failed", i);
        if (!(ps->pfAmplitudeRangeInitial[i] >= 0.0f))
            replaceChannel(&ps->pfAmplitudeRangeInitial[i], true, 0.01,
                           "Sanity check for pfAmplitudeRangeInitialCh%d failed", i);
        if (!(ps->pfFrequency[i] >= 0.0f))
            replaceChannel(&ps->pfFrequency[i], true, 1000.0, "Sanity check for pfFrequencyCh%d failed", i);
    }
}

// First bin of channel i's error window: the centre less half the width,
// kept inside the spectrum (the tab may write any centre while frames run).
int windowStart(const tCarcan* ps, int iCentre)
{
    // With 1025 subbands and a width of 4, centre 500 gives bins 498 to 501. Centre 1024 would
    // start at 1022 and run past the end, so the start is pulled back to 1021. A negative start
    // becomes 0. This holds because validate keeps the width between 1 and the number of subbands.
    const int BW = ps->iNumSubbandsBW;
    int k = iCentre - BW / 2;
    if (k > ps->iNumSubbands - BW)
        k = ps->iNumSubbands - BW;
    return k < 0 ? 0 : k;
}

// The analysis channel whose spectrum is channel i's error, or -1 (off, or
// outside the analysis channels).
int errorChannel(const tCarcan* ps, int i)
{
    // Loaded once into a local, so the value tested is the value returned even if the tab writes a
    // new channel in between.
    const int e = TovixAlgCoreFieldLoad(&ps->piErrorMEChannel[i]);
    return e >= 0 && e < ps->iNumChannelsAna ? e : -1;
}

// The frame's move from one state to the next; a state the tab wrote in
// between (Adjust, Stop) wins.
void moveState(tCarcan* ps, int i, T_INT eFrom, T_INT eTo)
{
    (void)TovixAlgCoreFlagClaim(&ps->peCurrentState[i], eFrom, eTo);
}

// Settings the tab may change, read once per frame.
struct Settings
{
    T_INT iNumWaitFrames;
    T_INT iNumWaitDirectionMin;
    T_INT iNumWaitDirectionMax;
    T_FLOAT fMinSwapRatio;
    T_FLOAT fPhaseRangeMin;
    T_FLOAT fPhaseRangeMinToStartAmp;
    T_FLOAT fAmplitudeRangeMin;
};

// Gives all channels of a frame the same settings. Each field is loaded on its own, so a change to
// several settings made at this moment may be seen partly in this frame and fully in the next.
Settings loadSettings(const tCarcan* ps)
{
    Settings s;
    s.iNumWaitFrames = TovixAlgCoreFieldLoad(&ps->iNumWaitFrames);
    s.iNumWaitDirectionMin = TovixAlgCoreFieldLoad(&ps->iNumWaitDirectionMin);
    s.iNumWaitDirectionMax = TovixAlgCoreFieldLoad(&ps->iNumWaitDirectionMax);
    s.fMinSwapRatio = TovixAlgCoreFieldLoad(&ps->fMinSwapRatio);
    s.fPhaseRangeMin = TovixAlgCoreFieldLoad(&ps->fPhaseRangeMin);
    s.fPhaseRangeMinToStartAmp = TovixAlgCoreFieldLoad(&ps->fPhaseRangeMinToStartAmp);
    s.fAmplitudeRangeMin = TovixAlgCoreFieldLoad(&ps->fAmplitudeRangeMin);
    return s;
}

// RUN lets a step take effect before it is judged, and refreshes the displayed error and gain in
// each frame meanwhile. The counter starts at 0 and must exceed iNumWaitFrames: with 36, frames 1
// to 37 count up and frame 38 moves on to DECIDE.
void run(tCarcan* ps, const Settings& s, int i)
{
    // The middle entry of the window is the centre bin itself, unless windowStart had to shift the
    // window at an edge of the spectrum. The other entries do not enter the search.
    const T_FLOAT fError = ps->ppfSpec[i][ps->iNumSubbandsBW / 2];
    TovixAlgCoreFieldStore(&ps->pfError[i], fError);
    if (ps->piFrameCounter[i] > s.iNumWaitFrames)
    {
        ps->piFrameCounter[i] = 0;
        // The change goes through moveState, so a Stop or Adjust that arrives during this frame is
        // not overwritten.
        moveState(ps, i, TOVIX_CARCAN_STATE_RUN, TOVIX_CARCAN_STATE_DECIDE);
    }
    else
    {
        ps->piFrameCounter[i] += 1;
    }
    // A zero error shows as an infinite gain.
    TovixAlgCoreFieldStore(&ps->pfGain[i], ps->pfErrorInitial[i] / fError);
}

// One step of the search, based on the error that the last RUN frame stored, not on the current
// frame's spectrum. Only one domain, phase or amplitude, is stepped per call, so a change of the
// error can be assigned to that quantity.
void decide(tCarcan* ps, const Settings& s, int i)
{
    T_INT eDomain = TovixAlgCoreFieldLoad(&ps->peCurrentStateDomain[i]);
    T_INT eDirection = TovixAlgCoreFieldLoad(&ps->peCurrentStateDirection[i]);
    // A domain value other than AMPLITUDE is handled as phase.
    const bool bPhase = eDomain != TOVIX_CARCAN_DOMAIN_AMPLITUDE;
    // A larger error means the last step went the wrong way: turn round and halve the range of the
    // active domain. An equal or smaller error keeps both. Example: phase 0 with range 90 going up
    // gives 90; if the error grew, the range becomes 45 and the next phase is 90 - 45 = 45.
    if (ps->pfError[i] > ps->pfErrorOld[i])
    {
        eDirection = eDirection == TOVIX_CARCAN_DIRECTION_UP ? TOVIX_CARCAN_DIRECTION_DOWN : TOVIX_CARCAN_DIRECTION_UP;
        TovixAlgCoreFieldStore(&ps->peCurrentStateDirection[i], eDirection);
        T_FLOAT* pfRange = bPhase ? &ps->pfPhaseCurrentRange[i] : &ps->pfAmplitudeCurrentRange[i];
        TovixAlgCoreFieldStore(pfRange, 0.5f * *pfRange);
        TovixAlgCoreFieldStore(&ps->piSwapCounter[i], ps->piSwapCounter[i] + 1);
    }
    // The next decision compares with this one, not with the smallest error seen so far.
    ps->pfErrorOld[i] = ps->pfError[i];

    if (bPhase)
    {
        // The step is added in degrees and not wrapped, so the phase can leave -360 to 360 after
        // several steps the same way.
        const T_FLOAT fStep = ps->pfPhaseCurrentRange[i];
        TovixAlgCoreFieldStore(&ps->pfPhase[i], eDirection == TOVIX_CARCAN_DIRECTION_UP ? ps->pfPhase[i] + fStep
                                                                                        : ps->pfPhase[i] - fStep);
    }
    else
    {
        // Reads direction and range from the instance, which is why both are stored above before
        // this call.
        TovixAlgCoreMedsigproMesigproControlCarcanStepAmplitude(ps, i);
    }

    // d is the number of earlier decisions since the counters were last cleared, while the swap
    // counter already includes this one. With the defaults 10, 40 and 0.3, four swaps at d = 11
    // give 0.36 and end the round; three give 0.27 and it goes on, at the latest until d = 41. The
    // test against the minimum comes first and, with a minimum of at least 1, keeps d = 0 out of
    // the division. If fMinSwapRatio is NaN, the ratio test fails and only the maximum ends a
    // round.
    const int d = ps->piDirectionCounter[i];
    if ((d > s.iNumWaitDirectionMin && double(ps->piSwapCounter[i]) / double(d) > double(s.fMinSwapRatio)) ||
        d > s.iNumWaitDirectionMax)
    {
        // Amplitude always hands back to phase. Phase hands over only once its range is fine
        // enough; otherwise it begins another round. From 90 degrees with a threshold of 1, six
        // halvings leave 1.41 and the seventh gives 0.70, which allows the change.
        if (!bPhase)
            eDomain = TOVIX_CARCAN_DOMAIN_PHASE;
        else if (s.fPhaseRangeMinToStartAmp > ps->pfPhaseCurrentRange[i])
            eDomain = TOVIX_CARCAN_DOMAIN_AMPLITUDE;
        TovixAlgCoreFieldStore(&ps->peCurrentStateDomain[i], eDomain);
        TovixAlgCoreFieldStore(&ps->piDirectionCounter[i], 0);
        TovixAlgCoreFieldStore(&ps->piSwapCounter[i], 0);
    }
    else
    {
        TovixAlgCoreFieldStore(&ps->piDirectionCounter[i], d + 1);
    }

    // Both ranges must be strictly below their minimum, so a minimum of 0 never locks and the
    // search goes on until Stop. With the default settings this takes 17 halvings of the phase
    // range (90 to below 0.001) and 3 of the amplitude range (0.5 to 0.0625).
    const bool bLock = s.fPhaseRangeMin > ps->pfPhaseCurrentRange[i] &&
                       s.fAmplitudeRangeMin > ps->pfAmplitudeCurrentRange[i];
    moveState(ps, i, TOVIX_CARCAN_STATE_DECIDE, bLock ? TOVIX_CARCAN_STATE_LOCK : TOVIX_CARCAN_STATE_RUN);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlCarcanGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproControlCarcan* TovixAlgCoreMedsigproMesigproControlCarcanInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsAna, T_INT iNumChannels, T_INT iNumSubbands,
    T_INT iFftOrder)
{
    // The sample rate test is written so that NaN is refused too. A frame shift of at least 1 is
    // needed for the divisions below. Zero channels are accepted.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsAna < 0 || iNumChannels < 0 || iFftOrder < 2 ||
        iNumSubbands != iFftOrder / 2 + 1)
        return nullptr;
    tCarcan* ps = TovixAlgCoreModuleCreate<tCarcan>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcKey);
    if (ps == nullptr)
        return nullptr;
    // These dimensions size the arrays and bound the checks, so they are set before any
    // allocation, channel default or call of validate.
    ps->iNumChannelsAna = iNumChannelsAna;
    ps->iNumChannels = iNumChannels;
    ps->iNumSubbands = iNumSubbands;
    ps->iFftOrder = iFftOrder;
    ps->bResetRequest = 0;
    ps->pvIoManagerHandle = nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Overrides the table's default, as the wait depends on how many frames the FFT length spans.
    // For 2048 points and a shift of 64: 1.1 * 32 + 1 = 36.2, cut to 36; the update wait below
    // becomes 33.
    ps->iNumWaitFrames = T_INT(1.1 * double(iFftOrder) / double(iFrameshift) + 1.0);
    ps->iNumWaitFramesUpdate = iFftOrder / iFrameshift + 1;
    // The per-channel arrays, then their defaults: every channel LOCK,
    // PHASE, UP.
    static const char* const kChannelArrays[] = {
        "piCenterSubband",        "piErrorMEChannel", "pfAmplitudeInitial",   "pfPhaseInitial",
        "pfAmplitudeRangeInitial", "pfPhaseRangeInitial", "peCurrentState",   "peCurrentStateDomain",
        "peCurrentStateDirection", "pfFrequency"};
    // Allocated ahead of the rest because the channel defaults and the file values are written
    // straight into these arrays.
    for (const char* pcName : kChannelArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
        {
            TovixAlgCoreModuleDestroy(&kType, ps);
            return nullptr;
        }
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps, iFrameshift, fSampleRate);
    for (int i = 0; i < iNumChannels; ++i)
    {
        // In LOCK no search runs: after Init, phase and amplitude are not stepped until a state is
        // written, as Adjust does.
        ps->peCurrentState[i] = TOVIX_CARCAN_STATE_LOCK;
        ps->peCurrentStateDomain[i] = TOVIX_CARCAN_DOMAIN_PHASE;
        ps->peCurrentStateDirection[i] = TOVIX_CARCAN_DIRECTION_UP;
    }
    const char* pcPrefix = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // Checked also without a file: the default centre lies outside spectra
    // of fewer than 1278 + 1 subbands.
    validate(ps);
    // Must follow the file read and validate: ppfSpec takes its row length from iNumSubbandsBW,
    // and Process later writes that many values per channel. Allocating it earlier would size it
    // for the default width.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproControlCarcanProcess(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                       tTovixAlgCoreComplex** ppcSpectrum,
                                                       tTovixAlgCoreCommonSiggenSingenExternalControl* psSine)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int BW = ps->iNumSubbandsBW;
    // Magnitudes are taken before the states are handled, so START and RUN work with this frame's
    // spectrum. A channel that is off keeps its old row.
    for (int i = 0; i < C; ++i)
    {
        const int e = errorChannel(ps, i);
        if (e >= 0)
            TovixPal1DComplexMagnitudeToDest(
                ppcSpectrum[e] + windowStart(ps, TovixAlgCoreFieldLoad(&ps->piCenterSubband[i])), ps->ppfSpec[i], BW);
    }

    // Claiming clears the request in the same operation that detects it, so one request gives one
    // reset. The reset takes the whole frame: no state advances and the sine record keeps its last
    // values.
    if (TovixAlgCoreFlagClaim(&ps->bResetRequest, 1, 0))
    {
        TovixAlgCoreMedsigproMesigproControlCarcanReset(ps);
    }
    else
    {
        const Settings s = loadSettings(ps);
        // The record may be null or have fewer channels than the compensation. Channels beyond it
        // still go through their states, but write no sine.
        const int iSine = psSine != nullptr ? psSine->iNumChannels : 0;
        for (int i = 0; i < C; ++i)
        {
            const int e = errorChannel(ps, i);
            if (e < 0)
            {
                if (i < iSine)
                    psSine->pbActive[i] = 0;
                // A plain store on purpose: it also overrides a START just written by Adjust.
                // Selecting an error channel again later therefore does not resume the search; a
                // new Adjust is needed.
                TovixAlgCoreFlagStore(&ps->peCurrentState[i], TOVIX_CARCAN_STATE_LOCK);
                TovixAlgCoreFieldStore(&ps->pfGain[i], 1.0f);
                continue;
            }
            if (i < iSine)
            {
                // Set in every state, LOCK included: a locked channel keeps its sine running with
                // the phase and amplitude it reached.
                psSine->pbActive[i] = 1;
                psSine->pfFrequency[i] = TovixAlgCoreFieldLoad(&ps->pfFrequency[i]);
            }
            switch (TovixAlgCoreFlagLoad(&ps->peCurrentState[i]))
            {
            case TOVIX_CARCAN_STATE_RUN:
                run(ps, s, i);
                break;
            case TOVIX_CARCAN_STATE_DECIDE:
                decide(ps, s, i);
                break;
            case TOVIX_CARCAN_STATE_START:
                // Adjust raises the request before it writes the states: a
                // start seen together with a request still pending waits
                // for the reset of the next frame.
                if (!TovixAlgCoreFlagLoad(&ps->bResetRequest))
                {
                    // Reference for the displayed gain, initial error over current error, so
                    // values above 1 mean the error has dropped. It is taken before the sine
                    // record receives the reset phase and amplitude at the end of this pass.
                    ps->pfErrorInitial[i] = ps->ppfSpec[i][BW / 2];
                    moveState(ps, i, TOVIX_CARCAN_STATE_START, TOVIX_CARCAN_STATE_RUN);
                }
                break;
            default:
                break;
            }
            if (i < iSine)
            {
                // Placed after the switch so that a step made in this frame reaches the
                // generator's record in the same frame.
                psSine->pfPhase[i] = ps->pfPhase[i];
                psSine->pfAmplitude[i] = ps->pfAmplitude[i];
            }
        }
    }

    // Limits how often the display is notified: with a setting of 33 the counter runs from 0 to 34
    // and every 35th frame notifies.
    if (ps->iUpdateCounter > TovixAlgCoreFieldLoad(&ps->iNumWaitFramesUpdate))
    {
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
        ps->iUpdateCounter = 0;
    }
    else
    {
        ps->iUpdateCounter += 1;
    }

    // The acquire load pairs with the release store in the setter, so what was written to the
    // object before the handle was set is visible here. The handle stays null until then and the
    // block is skipped.
    void* pvIoManager = __atomic_load_n(&ps->pvIoManagerHandle, __ATOMIC_ACQUIRE);
    if (pvIoManager != nullptr)
    {
        // True only when every channel is in LOCK, and also with zero channels. It is passed on in
        // each frame, not just on a change, so a single searching channel holds it at false.
        bool bAllLocked = true;
        for (int i = 0; i < C && bAllLocked; ++i)
            bAllLocked = TovixAlgCoreFlagLoad(&ps->peCurrentState[i]) == TOVIX_CARCAN_STATE_LOCK;
        setAnalogAgcActive(pvIoManager, bAllLocked);
    }
}

// Leaves peCurrentState alone: during an Adjust the channels may already be in START, and
// overwriting that would lose the request to search.
int TovixAlgCoreMedsigproMesigproControlCarcanReset(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    const int C = ps->iNumChannels;
    // Uses the same minimum of 1 as the allocation, so the cleared area equals the allocated one.
    TovixPalSet2DFloatToZero(ps->ppfSpec, TovixAlgCoreAtLeastOne(C), TovixAlgCoreAtLeastOne(ps->iNumSubbandsBW));
    // When set, phase and amplitude stay where the last search left them, while the ranges below
    // still open to their initial width, so the new search starts from the current point.
    const bool bKeep = TovixAlgCoreFieldLoad(&ps->bUseCurrentAsInitial) != 0;
    for (int i = 0; i < C; ++i)
    {
        TovixAlgCoreFieldStore(&ps->pfError[i], 0.0f);
        TovixAlgCoreFieldStore(&ps->pfGain[i], 1.0f);
        TovixAlgCoreFieldStore(&ps->pfPhaseCurrentRange[i], TovixAlgCoreFieldLoad(&ps->pfPhaseRangeInitial[i]));
        TovixAlgCoreFieldStore(&ps->pfAmplitudeCurrentRange[i],
                               TovixAlgCoreFieldLoad(&ps->pfAmplitudeRangeInitial[i]));
        if (!bKeep)
        {
            TovixAlgCoreFieldStore(&ps->pfPhase[i], TovixAlgCoreFieldLoad(&ps->pfPhaseInitial[i]));
            TovixAlgCoreFieldStore(&ps->pfAmplitude[i], TovixAlgCoreFieldLoad(&ps->pfAmplitudeInitial[i]));
        }
        TovixAlgCoreFieldStore(&ps->peCurrentStateDomain[i], T_INT(TOVIX_CARCAN_DOMAIN_PHASE));
        TovixAlgCoreFieldStore(&ps->peCurrentStateDirection[i], T_INT(TOVIX_CARCAN_DIRECTION_UP));
        TovixAlgCoreFieldStore(&ps->piDirectionCounter[i], 0);
        TovixAlgCoreFieldStore(&ps->piSwapCounter[i], 0);
        ps->piFrameCounter[i] = 0;
    }
    ps->iUpdateCounter = 0;
    return 0;
}

int TovixAlgCoreMedsigproMesigproControlCarcanFree(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// The step is relative, unlike the phase step: with range 0.5, an amplitude of 0.8 goes down to
// 0.4, or up to 1.2, which a limit of 1 cuts to 1. An amplitude of 0 stays 0 in either direction.
void TovixAlgCoreMedsigproMesigproControlCarcanStepAmplitude(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                             T_INT iChannel)
{
    const T_FLOAT fRange = ps->pfAmplitudeCurrentRange[iChannel];
    const bool bUp = TovixAlgCoreFieldLoad(&ps->peCurrentStateDirection[iChannel]) == TOVIX_CARCAN_DIRECTION_UP;
    T_FLOAT fAmplitude = (bUp ? 1.0f + fRange : 1.0f - fRange) * ps->pfAmplitude[iChannel];
    const T_FLOAT fLimit = TovixAlgCoreFieldLoad(&ps->fAmplitudeUpperLimit);
    if (fAmplitude > fLimit)
        fAmplitude = fLimit;
    TovixAlgCoreFieldStore(&ps->pfAmplitude[iChannel], fAmplitude);
}

void TovixAlgCoreMedsigproMesigproControlCarcanAdjust(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    // The request has to come first. In the reverse order a frame could see START without a
    // request, take its reference error and enter RUN, and the reset would then change phase and
    // ranges under a search already going.
    TovixAlgCoreFlagStore(&ps->bResetRequest, 1);
    for (int i = 0; i < ps->iNumChannels; ++i)
        TovixAlgCoreFlagStore(&ps->peCurrentState[i], TOVIX_CARCAN_STATE_START);
}

// Freezes the search without touching phase or amplitude. A frame in the middle of RUN or DECIDE
// cannot undo it, because its own state change expects the old state. A reset request still
// pending is not withdrawn and is carried out in the next frame.
void TovixAlgCoreMedsigproMesigproControlCarcanStop(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
        TovixAlgCoreFlagStore(&ps->peCurrentState[i], TOVIX_CARCAN_STATE_LOCK);
}

T_INT TovixAlgCoreMedsigproMesigproControlCarcanState(const tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                      T_INT iChannel)
{
    // iChannel is used as an index without a check, so it must lie in 0 to iNumChannels - 1.
    return TovixAlgCoreFlagLoad(&ps->peCurrentState[iChannel]);
}

void TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                                  void* pvIoManager)
{
    // Release order publishes the object behind the handle to the frame thread; passing null ends
    // the calls made from Process.
    __atomic_store_n(&ps->pvIoManagerHandle, pvIoManager, __ATOMIC_RELEASE);
}

// Every centre in this range gives a window that windowStart need not shift. For a width of 4 and
// 1025 subbands the range is 2 to 1021, with windows starting at 0 to 1019. It depends on
// iNumSubbandsBW, so the width must be valid before this is called.
void TovixAlgCoreMedsigproMesigproControlCarcanCenterRange(const tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                           T_INT* piMin, T_INT* piMax)
{
    *piMin = ps->iNumSubbandsBW / 2;
    *piMax = ps->iNumSubbands - ps->iNumSubbandsBW;
}
