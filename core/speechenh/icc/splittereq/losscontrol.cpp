/*
 * Turns a voice flag per seat into a linear factor by moving an attenuation in dB towards 0 for a
 * speaking seat and towards a target for a silent one, by a limited step per call. Init reads the
 * settings, derives the steps and allocates the attenuations; from then on one of the two process
 * functions runs for each frame. The attenuation table is the state carried between frames, and
 * both process functions work on it. Settings may change while processing runs, so a process call
 * first takes its own copy, and a new change time counts only once UpdateSteps has run.
 */
#include "core/speechenh/icc/splittereq/losscontrol.h"

#include <cfloat>
#include <cmath>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/seatmap.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol tLc;

// Acceptance test for the change time: true takes the value, false goes with a warning that names
// dKeep as the value used. NaN and infinity fail isfinite; 0 passes, as UpdateSteps gives it a
// meaning of its own.
bool checkChangeTime(const tTovixAlgCoreParam* psParam, const char* pcFile, const char* pcKey, double dValue,
                     double dKeep)
{
    (void)psParam;
    (void)pcFile;
    if (std::isfinite(dValue) && dValue >= 0.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Loss control: %s = %g ms is not a time of at least 0 ms, using %g ms.", pcKey, dValue,
                         dKeep);
    return false;
}

// The same test in dB. It has no upper limit: 500 dB passes here, although the table gives the
// range as 0 to 200.
bool checkAttenuation(const tTovixAlgCoreParam* psParam, const char* pcFile, const char* pcKey, double dValue,
                      double dKeep)
{
    (void)psParam;
    (void)pcFile;
    if (std::isfinite(dValue) && dValue >= 0.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Loss control: %s = %g dB is not an attenuation of at least 0 dB, "
                         "using %g dB.", pcKey, dValue, dKeep);
    return false;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLc, bActive, "ActiveLossControl")
        .written("Active LossControl")
        .byDefault(1),
    TOVIX_PARAM(tLc, fLossControlMinAtt, "LossControlMinAtt")
        .written("LossControl MinAtt")
        .column(31)
        .byDefault(6)
        .unit("dB")
        .range(0, 200)
        .ownerChecks(checkAttenuation),
    TOVIX_PARAM(tLc, fLossControlMaxAtt, "LossControlMaxAtt")
        .written("LossControl MaxAtt")
        .column(31)
        .byDefault(50)
        .unit("dB")
        .range(0, 200)
        .ownerChecks(checkAttenuation),
    TOVIX_PARAM(tLc, fLossControlChangeTime, "LossControlChangeTime")
        .written("LossControl ChangeTime")
        .column(31)
        .byDefault(250)
        .unit("ms")
        .range(0, 1e6)
        .ownerChecks(checkChangeTime),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Loss control settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tLc, "Losscontrol", "Loss control", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, kTables,
                      TOVIX_MODULE_COUNT(kTables));

inline T_FLOAT factorOf(T_FLOAT fAttInDb)
{
    // Pow10 of -a/20: 0 dB gives 1, 6 dB about 0.5, 20 dB gives 0.1.
    return TovixAlgCoreMathPow10(fAttInDb / -20.0f);
}

// A step the attenuation can take: finite and not negative.  Anything else
// (a change time of 0 gives +inf) is an instant change.
inline bool stepUsable(T_FLOAT fStep)
{
    // Both comparisons are false for NaN, so NaN counts as unusable as well as infinity and
    // negative values.
    return fStep >= 0.0f && fStep <= FLT_MAX;
}

// The settings a frame works with, each loaded once (a tab may write them).
struct tFrameSettings
{
    T_FLOAT fMin;      // dB
    T_FLOAT fMax;      // dB
    T_FLOAT fStepInc;  // per frame, times the target attenuation
    T_FLOAT fStepDec;
    bool bInstant;     // a step that is no step: jump to the goal
};

tFrameSettings loadFrameSettings(const tLc* ps)
{
    tFrameSettings s;
    s.fMin = TovixAlgCoreFieldLoad(&ps->fLossControlMinAtt);
    s.fMax = TovixAlgCoreFieldLoad(&ps->fLossControlMaxAtt);
    s.fStepInc = TovixAlgCoreFieldLoad(&ps->fAttStepInc);
    s.fStepDec = TovixAlgCoreFieldLoad(&ps->fAttStepDec);
    // fStepDec is stored negative, hence the minus sign before the test. The two steps are stored
    // one after the other and may be read between the stores, so each is tested by itself.
    s.bInstant = !stepUsable(s.fStepInc) || !stepUsable(-s.fStepDec);
    return s;
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolGetType()
{
    return &kType;
}

void TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolUpdateSteps(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps)
{
    // With 160 samples per frame at 16000 Hz and 250 ms, the step is 160 * 1000 / (250 * 16000) =
    // 0.04. A target of 6 dB then moves by 0.24 dB per frame and is crossed in 25 frames, which
    // are 250 ms.
    const T_FLOAT fTime = TovixAlgCoreFieldLoad(&ps->fLossControlChangeTime);
    T_FLOAT fStep = 0.0f;
    if (fTime > 0.0f)
        fStep = static_cast<T_FLOAT>(ps->iFrameshift) * 1000.0f / (fTime * ps->fSampleRate);
    else
        fStep = INFINITY;  // instant change (see stepUsable)
    TovixAlgCoreFieldStore(&ps->fAttStepInc, fStep);
    TovixAlgCoreFieldStore(&ps->fAttStepDec, -fStep);
}

tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumRows,
    const T_INT* piNumTalkersPerRow)
{
    TovixAlgCoreMessage("Initialization of the ICC Loss control module...", TOVIX_MESSAGE_DEBUG);
    // Written as !(x > 0) so that a NaN sample rate is refused too; the rate is a divisor in
    // UpdateSteps.
    if (!TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumTalkersPerRow) || iFrameshift < 1 ||
        !(fSampleRate > 0.0f))
        return nullptr;
    tLc* ps = TovixAlgCoreModuleCreate<tLc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumRows = iNumRows;
    // Only the pointer is kept. The table must outlive the module, as processing and Free both
    // walk the seats with it.
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Compared only after both keys are read, since either one may have been given alone. A
    // minimum of 60 dB with the default maximum of 50 dB raises the maximum to 60 dB.
    if (ps->fLossControlMaxAtt < ps->fLossControlMinAtt)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Loss control: LossControlMaxAtt = %g dB is below LossControlMinAtt = %g dB, using %g dB.",
                             double(ps->fLossControlMaxAtt), double(ps->fLossControlMinAtt),
                             double(ps->fLossControlMinAtt));
        ps->fLossControlMaxAtt = ps->fLossControlMinAtt;
    }
    // Has to follow the reading of the settings, because the steps derive from the change time
    // just read.
    TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolUpdateSteps(ps);
    if (TovixAlgCoreSpeechenhIccAllocSeatFloats(&ps->ppfLossControlAtt_dB, iNumRows, piNumTalkersPerRow, 0.0f,
                                                "ppfLossControlAtt_dB", ps->psMemManagement) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, T_BOOL** ppbVoiceActive,
    const T_FLOAT* pfExtraAttInDb, T_FLOAT** ppfFactors)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tFrameSettings sSet = loadFrameSettings(ps);
    const T_FLOAT fExtra = *pfExtraAttInDb;
    // A NaN extra fails the comparison and counts as no extra, just as a negative one does.
    const T_FLOAT fTarget = fExtra > 0.0f ? sSet.fMin + fExtra : sSet.fMin;
    T_FLOAT fLimit = fTarget < sSet.fMax ? fTarget : sSet.fMax;
    // Attenuations below 0 dB (a tab may write them) would turn the steps
    // round and let the attenuation run away: no step then.
    if (!(fLimit >= 0.0f))
        fLimit = 0.0f;
    // The steps scale with the limited target, so a larger target moves by more dB per frame and
    // the crossing time stays the same. The limit is used here rather than fTarget so that a large
    // extra cannot speed up the change beyond what the maximum allows.
    const T_FLOAT fUp = fLimit * sSet.fStepInc;
    const T_FLOAT fDown = fLimit * sSet.fStepDec;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        for (T_INT t = 0; t < ps->piNumTalkersPerRow[r]; ++t)
        {
            const T_FLOAT fGoal = ppbVoiceActive[r][t] != 0 ? 0.0f : fTarget;
            T_FLOAT a = ps->ppfLossControlAtt_dB[r][t];
            if (sSet.bInstant)
                a = fGoal;
            else if (fGoal > a)
                a += fUp;
            else
                a += fDown;
            if (a > sSet.fMax)
                a = sSet.fMax;
            ps->ppfLossControlAtt_dB[r][t] = a;
            ppfFactors[r][t] = factorOf(a);
        }
    }
}

void TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcessTwoTalkers(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, T_BOOL** ppbVoiceActive,
    const T_FLOAT* pfExtraAttInDb, T_FLOAT** ppfFactors)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tFrameSettings sSet = loadFrameSettings(ps);
    T_FLOAT fTarget = sSet.fMin + *pfExtraAttInDb;
    if (!(fTarget >= sSet.fMin))  // a negative extra, or one that is no number
        fTarget = sSet.fMin;
    else if (fTarget > sSet.fMax)
        fTarget = sSet.fMax;
    if (!(fTarget >= 0.0f))  // see the general case
        fTarget = 0.0f;
    const T_BOOL b0 = ppbVoiceActive[0][0] != 0;
    const T_BOOL b1 = ppbVoiceActive[0][1] != 0;
    // Work is done only when exactly one of the two speaks. If both speak or both are silent,
    // neither the attenuation nor ppfFactors is written, so the caller's array keeps the factors
    // it held before.
    if (b0 != b1)
    {
        const T_FLOAT fGoal = b0 ? 0.0f : fTarget;
        T_FLOAT a = ps->ppfLossControlAtt_dB[0][0];
        if (sSet.bInstant)
            a = fGoal;
        else if (fGoal > a)
        {
            a += fTarget * sSet.fStepInc;
            if (a > fTarget)
                a = fTarget;
        }
        else
        {
            a += fTarget * sSet.fStepDec;
            if (a < 0.0f)
                a = 0.0f;
        }
        // Only seat 0 has a stored attenuation here; seat 1 gets the rest of the target. With a
        // target of 6 dB and a = 2 dB, the factors stand for 2 dB and 4 dB, so the sum stays at 6
        // dB during the change.
        ps->ppfLossControlAtt_dB[0][0] = a;
        ppfFactors[0][0] = factorOf(a);
        ppfFactors[0][1] = factorOf(fTarget - a);
    }
}

int TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolReset(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps)
{
    if (ps == nullptr)
        return 0;
    // Comes before the module is destroyed, as the row counts and the memory manager are read from
    // ps.
    TovixAlgCoreSpeechenhIccFreeSeatFloats(&ps->ppfLossControlAtt_dB, ps->iNumRows, ps->piNumTalkersPerRow,
                                           ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
