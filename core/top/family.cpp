// The family table: one row per family, the functions that connect each
// family to the core's counts and rows, and the table the walks use.

#include "core/top/family.h"

#include "core/audioenh/audioenh.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "core/top/empty_families.h"
#include "core/top/measrec_top.h"
#include "core/top/rows.h"
#include "core/uwsigpro/uwsigpro.h"

namespace
{

// Short name for the record whose enable bytes the rows point at. &P::bMixerEnabled is a pointer
// to member, an offset rather than an address, so one constant table serves whichever core record
// a walk is given.
typedef tTovixAlgCoreMainParams P;

// ------------------------------------------------ functions of every row

template <auto Slot>
const void* moduleOf(const tTovixAlgCore* c)
{
    // Slot is a pointer to member fixed at compile time. The conversion to const void* gives
    // families with unrelated module types one common function signature, which the rows need.
    return c->*Slot;
}

// Passes the slot on as it stands, with no null test here, and hands the family's own result back
// to the walk.
template <auto Slot, auto Reset>
int resetOf(tTovixAlgCore* c)
{
    return Reset(c->*Slot);
}

// Families without a reset of their own.
template <auto Slot>
int resetNothing(tTovixAlgCore* c)
{
    // Gives such a family a function of the same signature, so its row keeps a regular step in the
    // reset walk. Dialog and Hwtest use it.
    return TovixAlgCoreNoOp(c->*Slot);
}

// The pointer is cleared after a clean free; a module whose free failed is
// left to the root context's teardown.
template <auto Slot, auto Free>
int freeOf(tTovixAlgCore* c)
{
    // The result must be taken before the slot is touched, since it decides whether the pointer
    // may be dropped.
    const int iResult = Free(c->*Slot);
    // After a failure the slot stays set, so moduleOf still reports the module as present.
    if (iResult == 0)
        c->*Slot = nullptr;
    return iResult;
}

// For a family whose free result the core ignores: the module counts as gone.
template <auto Slot, auto Free>
int freeForgetting(tTovixAlgCore* c)
{
    // Unlike freeOf, the slot is cleared even on a nonzero result, which is still returned for the
    // walk to use or ignore.
    const int iResult = Free(c->*Slot);
    c->*Slot = nullptr;
    return iResult;
}

// The frame of a family that runs when its module exists and is active.
template <auto Slot, void (*Process)(tTovixAlgCore*)>
bool whenActive(tTovixAlgCore* c)
{
    // The null test comes first, so the activity check is never given a missing module. Both tests
    // are repeated every frame, so a module switched inactive stops at its next step.
    const void* pvModule = c->*Slot;
    if (pvModule == nullptr || !TovixAlgCoreModuleIsActive(pvModule))
        return false;
    // True tells the walk that the family did its work in this frame; false, that none of its
    // output rows were written here and the row's bypass is needed to give them defined content.
    Process(c);
    return true;
}

// The family inits return a module pointer while the table wants a result code: non-null becomes
// 0, null becomes -1.
template <typename T>
int created(const T* ps)
{
    return ps != nullptr ? 0 : -1;
}

// The ambience simulation as the evaluation and medical families see it:
// null unless it is enabled.
tTovixAlgCoreAmbsim* enabledAmbsim(const tTovixAlgCore* c)
{
    // The enable byte decides, not the pointer, because a module pointer means something only
    // while its byte is set. Ambsim is created at step 4, before its users Syseval (5) and
    // Medsigpro (6), so the pointer is already settled when they ask; keep that order when steps
    // change.
    return c->sMainParams.bAmbsimEnabled ? c->psAmbsim : nullptr;
}

// ------------------------------------------------------ speech enhancement

int initSpeechenh(tTovixAlgCore* c)
{
    // The phone counts are those on the inner side of the channel transmission: iNumPhoneIn rows
    // arrive from CTC pre and iNumPhoneOut rows leave towards CTC post.
    const P& p = c->sMainParams;
    c->psSpeechenh = TovixAlgCoreSpeechenhInit(c->psMemManagement, c->psProfiler, p.psDeviceparameters,
                                               p.iFrameshift, p.fSampleRate, p.iNumStdMicIn, p.iNumPhoneIn,
                                               p.iNumTtsIn, p.iNumSpeechenhReferenceInternal, p.iNumStdLspOut,
                                               p.iNumPhoneOut, p.iNumRecognizerOut);
    return created(c->psSpeechenh);
}

// Runs at step 5, after Syssim (2) and CtcPre (4) have filled its microphone and phone rows. The
// reference rows are written by the mixer at step 8, so the ones read here come from the previous
// frame. Moving either step changes that delay.
void processSpeechenh(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreSpeechenhProcess(c->psSpeechenh, s.ppfStdMicAndSyssimInternal, s.ppfPhoneToSpeechenhInternal,
                                 s.ppfTtsIn, s.ppfSpeechenhReferenceInternal, s.ppfSpeechenhToMixerInternal,
                                 s.ppfPhoneToCtcPostInternal, s.ppfRecognizerOut);
}

// Zeroes the three groups the process call would have written. Without this the mixer, CTC post
// and the recognizer output would repeat the last processed frame for as long as the family is
// idle.
void bypassSpeechenh(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixZeroRows(s.ppfSpeechenhToMixerInternal, p.iNumStdLspOut, p.iFrameshift);
    tovixZeroRows(s.ppfPhoneToCtcPostInternal, p.iNumPhoneOut, p.iFrameshift);
    tovixZeroRows(s.ppfRecognizerOut, p.iNumRecognizerOut, p.iFrameshift);
}

// ------------------------------------------------------- audio enhancement

int initAudioenh(tTovixAlgCore* c)
{
    // Input and output counts are independent: iNumAudioIn rows come in, iNumStdLspOut rows go out
    // to the mixer.
    const P& p = c->sMainParams;
    c->psAudioenh = TovixAlgCoreAudioenhInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                             p.iNumAudioIn, p.iNumStdMicIn, p.iNumStdLspOut);
    return created(c->psAudioenh);
}

// Takes the microphone rows after the system simulation has contributed to them, so it has to stay
// behind Syssim in the frame (step 3 after step 2).
void processAudioenh(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreAudioenhProcess(c->psAudioenh, s.ppfAudioIn, s.ppfStdMicAndSyssimInternal,
                                s.ppfAudioenhToMixerInternal);
}

// Passes the audio input through instead of silencing it, so programme audio still reaches the
// mixer. Both counts are handed over because source and target may differ, for instance two audio
// inputs and four loudspeaker rows.
void bypassAudioenh(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixCopyRowsFitting(s.ppfAudioIn, p.iNumAudioIn, s.ppfAudioenhToMixerInternal, p.iNumStdLspOut, p.iFrameshift);
}

// ------------------------------------------------------------------- mixer

int initMixer(tTovixAlgCore* c)
{
    // With 8 audio inputs and 2 loudspeakers the mixer is told 2 audio channels; with 8
    // hydrophones and 4 projectors, 4 sonar channels. The mixer is created at step 3, after both
    // enhancements (1 and 2) but before Uwsigpro (7), so bUwsigproEnabled is read here before that
    // family's creation has been tried.
    const P& p = c->sMainParams;
    // Each input group is given no more channels than its rows hold: the
    // audio enhancement and the sonar write iNumStdLspOut loudspeaker rows and
    // iNumProjOut projector rows, whatever the audio and hydrophone inputs
    // count.
    c->psMixer = TovixAlgCoreMixerInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                       tovixMinRows(p.iNumAudioIn, p.iNumStdLspOut), p.iNumStdLspOut,
                                       p.iNumStdLspOut, tovixMinRows(p.iNumHydIn, p.iNumProjOut), p.iNumProjOut,
                                       p.iNumStdLspOut, p.iNumSpeechenhReferenceInternal, p.bAudioenhEnabled,
                                       p.bSpeechenhEnabled, p.bUwsigproEnabled);
    return created(c->psMixer);
}

// Step 8, after the three families whose rows it reads: Audioenh (3), Speechenh (5) and Uwsigpro
// (7). Besides the loudspeaker and projector rows it writes the reference that speech enhancement
// reads in the next frame.
void processMixer(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreMixerProcess(c->psMixer, s.ppfAudioenhToMixerInternal, s.ppfSpeechenhToMixerInternal,
                             s.ppfUwToMixerInternalLspOut, s.ppfUwToMixerInternalProjOut, s.ppfStdLspOut,
                             s.ppfProjOut, s.ppfSpeechenhReferenceInternal);
}

// Without the mixer the enhancements are summed as they are; the underwater
// outputs reach the loudspeakers only through the mixer.
void bypassMixer(tTovixAlgCore* c)
{
    // p is a reference to the live parameters, so the enable bytes tested below are the current
    // ones, not those the mixer was created with.
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    const int F = p.iFrameshift;
    // The rows must be cleared first because both enhancements are added on top; otherwise the
    // previous frame would accumulate.
    tovixZeroRows(s.ppfStdLspOut, p.iNumStdLspOut, F);
    // Tests enable and existence, not activity. A created but inactive audio enhancement therefore
    // still contributes its passed-through input, while a disabled one contributes nothing here.
    // The module's own loudspeaker count limits the sum: if it reports 2 and the core has 4, rows
    // 0 and 1 receive audio and rows 2 and 3 keep what they had.
    if (p.bAudioenhEnabled && c->psAudioenh != nullptr)
        tovixAddRows(s.ppfAudioenhToMixerInternal, s.ppfStdLspOut,
                     tovixMinRows(c->psAudioenh->iNumStdLspOut, p.iNumStdLspOut), F);
    // Same limit as above, taken from the speech module's count. Its rows were zeroed by
    // bypassSpeechenh if it did not run, so the add is then neutral.
    if (p.bSpeechenhEnabled && c->psSpeechenh != nullptr)
        tovixAddRows(s.ppfSpeechenhToMixerInternal, s.ppfStdLspOut,
                     tovixMinRows(c->psSpeechenh->iNumLspOut, p.iNumStdLspOut), F);
    // Cleared so that speech enhancement does not go on using the last reference the mixer wrote.
    tovixZeroRows(s.ppfSpeechenhReferenceInternal, p.iNumSpeechenhReferenceInternal, F);
    // The underwater projector rows are not forwarded either, which leaves the projectors silent
    // while the mixer is idle.
    tovixZeroRows(s.ppfProjOut, p.iNumProjOut, F);
}

// ----------------------------------------------------- ambience simulation

bool canCreateAmbsim(tTovixAlgCore* c)
{
    // A check of its own, apart from initAmbsim, so that a configuration without auxiliary
    // loudspeakers is told apart from a creation that failed.
    if (c->sMainParams.iNumAuxLspOut != 0)
        return true;
    TovixAlgCoreMessage("No auxiliary loudspeakers, ambiance simulation disabled.", TOVIX_MESSAGE_WARNING);
    return false;
}

// Needs iNumAuxLspOut above zero, which canCreateAmbsim has checked. Auxiliary microphones are not
// checked, so iNumAuxMicIn may be 0.
int initAmbsim(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    c->psAmbsim = TovixAlgCoreAmbsimInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                         p.iNumAuxMicIn, p.iNumAuxLspOut);
    return created(c->psAmbsim);
}

// Writes to rows of its own rather than to the loudspeakers, because Medsigpro reads them at step
// 6 of the next frame. Step 13 keeps them unchanged until then.
void processAmbsim(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreAmbsimProcess(c->psAmbsim, s.ppfAuxMicAndSyssimInternal, s.ppfAmbsimToAuxLspInternal);
}

// Adds instead of copying, since Medsigpro and Syseval put their parts into the same auxiliary
// rows earlier in the frame.
void routeAmbsim(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixAddRows(s.ppfAmbsimToAuxLspInternal, s.ppfAuxLspOut, c->sMainParams.iNumAuxLspOut,
                 c->sMainParams.iFrameshift);
}

// ------------------------------------------------------- system evaluation

int initSyseval(tTovixAlgCore* c)
{
    // The last argument is null when the ambience simulation is disabled.
    const P& p = c->sMainParams;
    c->psSyseval = TovixAlgCoreSysevalInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                           p.iNumStdMicIn, p.iNumAuxMicIn, p.iNumPhoneIn, p.iNumPhoneOut,
                                           p.iNumAuxLspOut, p.iNumStdLspOut, enabledAmbsim(c));
    return created(c->psSyseval);
}

// Step 11 lies behind the mixer (8) and CTC post (9), so the loudspeaker and phone output rows are
// those of this frame. The microphone rows include the simulated part.
void processSyseval(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreSysevalProcess(c->psSyseval, s.ppfStdMicAndSyssimInternal, s.ppfAuxMicAndSyssimInternal,
                               s.ppfStdLspOut, s.ppfPhoneToSpeechenhInternal, s.ppfPhoneOut,
                               s.ppfSysevalToAuxLspInternal);
}

// Accumulates into the shared auxiliary rows; what other families have added before stays in
// place.
void routeSyseval(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixAddRows(s.ppfSysevalToAuxLspInternal, s.ppfAuxLspOut, c->sMainParams.iNumAuxLspOut,
                 c->sMainParams.iFrameshift);
}

// Clears the family's own contribution, not ppfAuxLspOut, which also carries the output of others.
void bypassSyseval(tTovixAlgCore* c)
{
    tovixZeroRows(c->sMainSignals.ppfSysevalToAuxLspInternal, c->sMainParams.iNumAuxLspOut,
                  c->sMainParams.iFrameshift);
}

// ----------------------------------------------- medical signal processing

int initMedsigpro(tTovixAlgCore* c)
{
    // Two output groups: iNumAuxLspOut rows for the auxiliary loudspeakers and iNumMedOut rows for
    // the medical outputs. The ambience module is null when disabled.
    const P& p = c->sMainParams;
    c->psMedsigpro = TovixAlgCoreMedsigproInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                               p.iNumAuxMicIn, p.iNumMedIn, p.iNumAuxLspOut, p.iNumMedOut,
                                               enabledAmbsim(c));
    return created(c->psMedsigpro);
}

// Reads the ambience output of the previous frame.
void processMedsigpro(tTovixAlgCore* c)
{
    // The microphones are the real ones, without the simulated part. The recognition result is
    // also handed to the dialog system at step 12, so whatever that leaves in it is seen here one
    // frame later.
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreMedsigproProcess(c->psMedsigpro, s.ppfAuxMicIn, s.ppfMedIn, s.ppfAmbsimToAuxLspInternal,
                                 s.psSpeechRecognitionResult, s.ppfMedsigproToAuxLspInternal, s.ppfMedOut);
}

// Runs after the process step has filled the internal rows, and is the first of the three
// additions to the auxiliary loudspeakers in a frame (steps 6, 11, 13).
void routeMedsigpro(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixAddRows(s.ppfMedsigproToAuxLspInternal, s.ppfAuxLspOut, c->sMainParams.iNumAuxLspOut,
                 c->sMainParams.iFrameshift);
}

// Both groups need clearing: ppfMedOut leaves the core directly, while the internal rows are what
// routeMedsigpro would add.
void bypassMedsigpro(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixZeroRows(s.ppfMedOut, p.iNumMedOut, p.iFrameshift);
    tovixZeroRows(s.ppfMedsigproToAuxLspInternal, p.iNumAuxLspOut, p.iFrameshift);
}

// -------------------------------------------- underwater signal processing

int initUwsigpro(tTovixAlgCore* c)
{
    // The order is hydrophones, projectors, microphones, loudspeakers, so the inputs are not
    // grouped together; check it against the callee when changing a count.
    const P& p = c->sMainParams;
    c->psUwsigpro = TovixAlgCoreUwsigproInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                             p.iNumHydIn, p.iNumProjOut, p.iNumStdMicIn, p.iNumStdLspOut);
    return created(c->psUwsigpro);
}

// Must run before the mixer, which is what carries both output groups to the projectors and
// loudspeakers.
void processUwsigpro(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreUwsigproProcess(c->psUwsigpro, s.ppfHydIn, s.ppfStdMicIn, s.ppfUwToMixerInternalProjOut,
                                s.ppfUwToMixerInternalLspOut);
}

// Zeroes what the mixer reads at step 8, so that a stopped underwater family does not leave its
// last frame sounding.
void bypassUwsigpro(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixZeroRows(s.ppfUwToMixerInternalProjOut, p.iNumProjOut, p.iFrameshift);
    tovixZeroRows(s.ppfUwToMixerInternalLspOut, p.iNumStdLspOut, p.iFrameshift);
}

// ------------------------------------------------------- system simulation

int initSyssim(tTovixAlgCore* c)
{
    // Unlike Ambsim and Dialog there is no check before creation, so any of these counts may be 0
    // here.
    const P& p = c->sMainParams;
    c->psSyssim = TovixAlgCoreSyssimInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                         p.iNumStdLspOut, p.iNumAuxLspOut, p.iNumExtLspIn, p.iNumMedIn, p.iNumHydIn,
                                         p.iNumStdMicIn, p.iNumAuxMicIn, p.iNumExtMicOut, p.iNumHeadphoneOut,
                                         p.iNumMedOut, p.iNumProjOut);
    return created(c->psSyssim);
}

// Hears the loudspeakers of the previous frame.
void processSyssim(tTovixAlgCore* c)
{
    // Step 2 puts the simulated microphones in place before Audioenh, Speechenh, Syseval and
    // Ambsim read them. ppfMedOut and ppfProjOut are written again later in the frame, at the
    // steps of Medsigpro (6) and the mixer (8).
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreSyssimProcess(c->psSyssim, s.ppfLspOutPrevFrameInternal, s.ppfAuxLspOutPrevFrameInternal,
                              s.ppfExtLspIn, s.ppfMedIn, s.ppfHydIn, s.ppfStdMicAndSyssimInternal,
                              s.ppfAuxMicAndSyssimInternal, s.ppfExtMicOut, s.ppfHeadphoneOut, s.ppfMedOut,
                              s.ppfProjOut);
}

// The real microphones are added to the simulated ones.
void routeSyssim(tTovixAlgCore* c)
{
    // Belongs after processSyssim, never after bypassSyssim: the bypass has already copied the
    // microphones, so adding them again would turn a sample of 0.25 into 0.5.
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixAddRows(s.ppfStdMicIn, s.ppfStdMicAndSyssimInternal, p.iNumStdMicIn, p.iFrameshift);
    tovixAddRows(s.ppfAuxMicIn, s.ppfAuxMicAndSyssimInternal, p.iNumAuxMicIn, p.iFrameshift);
}

// Copies the real microphones into the combined rows, so later families read the same rows whether
// the simulation runs or not. ppfMedOut and ppfProjOut are left alone because the bypasses of
// Medsigpro and the mixer clear them.
void bypassSyssim(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    const int F = p.iFrameshift;
    tovixZeroRows(s.ppfHeadphoneOut, p.iNumHeadphoneOut, F);
    tovixZeroRows(s.ppfExtMicOut, p.iNumExtMicOut, F);
    tovixCopyRows(s.ppfStdMicIn, s.ppfStdMicAndSyssimInternal, p.iNumStdMicIn, F);
    tovixCopyRows(s.ppfAuxMicIn, s.ppfAuxMicAndSyssimInternal, p.iNumAuxMicIn, F);
}

// The loudspeakers of this frame, for the next one.
void frameEndSyssim(tTovixAlgCore* c)
{
    // Has to follow the last process step, because the ambience simulation still adds to the
    // auxiliary rows at step 13. The copy is what lets the simulated loudspeaker-to-microphone
    // path close with a delay of one frame.
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixCopyRows(s.ppfStdLspOut, s.ppfLspOutPrevFrameInternal, p.iNumStdLspOut, p.iFrameshift);
    tovixCopyRows(s.ppfAuxLspOut, s.ppfAuxLspOutPrevFrameInternal, p.iNumAuxLspOut, p.iFrameshift);
}

// ----------------------------------------------------------- dialog system

bool canCreateDialog(tTovixAlgCore* c)
{
    // Tests the count of standard microphones, the only input rows processDialog hands over.
    if (c->sMainParams.iNumStdMicIn != 0)
        return true;
    TovixAlgCoreMessage("No microphone inputs, dialog system disabled.", TOVIX_MESSAGE_WARNING);
    return false;
}

// canCreateDialog has ensured at least one microphone; the loudspeaker count may still be 0.
int initDialog(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    c->psDialog = TovixAlgCoreDialogInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                         p.iNumStdMicIn, p.iNumStdLspOut);
    return created(c->psDialog);
}

// The row has neither route nor bypass, so when the dialog does not run, the recognition result
// keeps its last content.
void processDialog(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreDialogProcess(c->psDialog, s.ppfStdMicIn, s.ppfStdLspOut, s.psSpeechRecognitionResult);
}

// ---------------------------------------- channel transmission pre / post

int initCtcPre(tTovixAlgCore* c)
{
    // The inner count comes first. ppfPhoneIn has iNumPhoneToCtcPre rows, while iNumPhoneIn counts
    // the rows of ppfPhoneToSpeechenhInternal; swapping the two goes unnoticed while they are
    // equal, which is the default.
    const P& p = c->sMainParams;
    c->psCtcPre = TovixAlgCoreCtcPreInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                         p.iNumPhoneIn, p.iNumPhoneToCtcPre);
    return created(c->psCtcPre);
}

// Must precede Speechenh (4 before 5), which takes its phone input from the rows written here.
void processCtcPre(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreCtcPreProcess(c->psCtcPre, s.ppfPhoneIn, s.ppfPhoneToSpeechenhInternal);
}

// Phone input still reaches speech enhancement unprocessed. The row counts can differ, for example
// one phone input and two rows inside, hence the fitting copy.
void bypassCtcPre(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixCopyRowsFitting(s.ppfPhoneIn, p.iNumPhoneToCtcPre, s.ppfPhoneToSpeechenhInternal, p.iNumPhoneIn,
                         p.iFrameshift);
}

// Again the inner count first: iNumPhoneOut rows come from speech enhancement,
// iNumPhoneFromCtcPost rows leave the core.
int initCtcPost(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    c->psCtcPost = TovixAlgCoreCtcPostInit(c->psMemManagement, c->psProfiler, p.iFrameshift, p.fSampleRate,
                                           p.iNumPhoneOut, p.iNumPhoneFromCtcPost);
    return created(c->psCtcPost);
}

// Step 9, after Speechenh has written or zeroed the internal phone rows in this frame.
void processCtcPost(tTovixAlgCore* c)
{
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreCtcPostProcess(c->psCtcPost, s.ppfPhoneToCtcPostInternal, s.ppfPhoneOut);
}

// With speech enhancement idle the source rows are zero, so this copy then gives silence rather
// than an old phone signal.
void bypassCtcPost(tTovixAlgCore* c)
{
    const P& p = c->sMainParams;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    tovixCopyRowsFitting(s.ppfPhoneToCtcPostInternal, p.iNumPhoneOut, s.ppfPhoneOut, p.iNumPhoneFromCtcPost,
                         p.iFrameshift);
}

// ----------------------------------------------------------- hardware test

int initHwtest(tTovixAlgCore* c)
{
    // This must remain a reference. The address of fLatencyMs is stored in the module below and
    // has to be the field of the core record, so that a latency measured after creation is seen; a
    // local copy would leave a dangling pointer.
    const P& p = c->sMainParams;
    // 512: test signal length; 1024: FFT size.
    c->psHwtest = TovixAlgCoreHwtestInit(c->psMemManagement, c->psProfiler, p.iNumStdMicIn, p.iNumStdLspOut, 512,
                                         p.iFrameshift, p.fSampleRate, 1024);
    // Distances subtract the latency the I/O manager measures at start.
    if (c->psHwtest != nullptr)
        c->psHwtest->pfIoLatencyMs = &p.fLatencyMs;
    return created(c->psHwtest);
}

// A test runs while its frame counter is not -1 (its tab sets 0 to start
// one).
bool processHwtest(tTovixAlgCore* c)
{
    // The null test guards the access to the counter. The counter goes through the shared-field
    // load because the tab changes it from outside the processing; 0 already counts as running.
    if (c->psHwtest == nullptr || TovixAlgCoreFieldLoad(&c->psHwtest->iFrameCounter) == -1)
        return false;
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreHwtestProcess(c->psHwtest, s.ppfStdMicIn, s.ppfStdLspOut);
    return true;
}

// ----------------------------------------- measurements and recordings

// Runs whenever it was created, active or not.
bool processMeasrec(tTovixAlgCore* c)
{
    // The module is created by the start-up job and not by the init walk, so a null pointer is an
    // ordinary state here.
    if (c->psMeasrec == nullptr)
        return false;
    // At step 10 the standard loudspeaker rows have passed the mixer, and the auxiliary rows carry
    // the medical part; Syseval and Ambsim add theirs afterwards, at steps 11 and 13.
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    TovixAlgCoreMeasrecProcess(c->psMeasrec, s.ppfStdMicIn, s.ppfAuxMicIn, s.ppfStdLspOut, s.ppfAuxLspOut);
    return true;
}

// ================================================================== table

typedef tTovixAlgCore C;

// Steps per walk: init (the order of creation), process (hardware test first,
// the measurements see this frame's outputs, the ambience simulation runs
// last), reset, free.
constexpr tTovixAlgCoreFamily kRows[TOVIX_FAMILY_COUNT] = {
    {"Speechenh", "Speech Enhancement", &P::bSpeechenhEnabled, moduleOf<&C::psSpeechenh>, 0,
     {1, nullptr, initSpeechenh},
     {5, whenActive<&C::psSpeechenh, processSpeechenh>, nullptr, bypassSpeechenh, nullptr},
     {6, resetOf<&C::psSpeechenh, TovixAlgCoreSpeechenhReset>},
     {3, freeOf<&C::psSpeechenh, TovixAlgCoreSpeechenhFree>}},
    {"Audioenh", "Audio Enhancement", &P::bAudioenhEnabled, moduleOf<&C::psAudioenh>, 0,
     {2, nullptr, initAudioenh},
     {3, whenActive<&C::psAudioenh, processAudioenh>, nullptr, bypassAudioenh, nullptr},
     {2, resetOf<&C::psAudioenh, TovixAlgCoreAudioenhReset>},
     {2, freeOf<&C::psAudioenh, TovixAlgCoreAudioenhFree>}},
    {"Mixer", "Mixer and amplifier simulation", &P::bMixerEnabled, moduleOf<&C::psMixer>, 0,
     {3, nullptr, initMixer},
     {8, whenActive<&C::psMixer, processMixer>, nullptr, bypassMixer, nullptr},
     {4, resetOf<&C::psMixer, TovixAlgCoreMixerReset>},
     {1, freeOf<&C::psMixer, TovixAlgCoreMixerFree>}},
    {"Ambsim", "Ambiance simulation", &P::bAmbsimEnabled, moduleOf<&C::psAmbsim>, 0,
     {4, canCreateAmbsim, initAmbsim},
     // Disabled, its output keeps its last content.
     {13, whenActive<&C::psAmbsim, processAmbsim>, routeAmbsim, nullptr, nullptr},
     {1, resetOf<&C::psAmbsim, TovixAlgCoreAmbsimReset>},
     {5, freeOf<&C::psAmbsim, TovixAlgCoreAmbsimFree>}},
    {"Syseval", "System evaluation", &P::bSysevalEnabled, moduleOf<&C::psSyseval>, 0,
     {5, nullptr, initSyseval},
     {11, whenActive<&C::psSyseval, processSyseval>, routeSyseval, bypassSyseval, nullptr},
     {7, resetOf<&C::psSyseval, TovixAlgCoreSysevalReset>},
     {4, freeOf<&C::psSyseval, TovixAlgCoreSysevalFree>}},
    {"Medsigpro", "Medical Signal Processing", &P::bMedsigproEnabled, moduleOf<&C::psMedsigpro>,
     TOVIX_FAMILY_RESET_RESULT_IGNORED,
     {6, nullptr, initMedsigpro},
     {6, whenActive<&C::psMedsigpro, processMedsigpro>, routeMedsigpro, bypassMedsigpro, nullptr},
     {3, resetOf<&C::psMedsigpro, TovixAlgCoreMedsigproReset>},
     {6, freeOf<&C::psMedsigpro, TovixAlgCoreMedsigproFree>}},
    {"Uwsigpro", "Underwater Signal Processing", &P::bUwsigproEnabled, moduleOf<&C::psUwsigpro>,
     TOVIX_FAMILY_RESET_RESULT_IGNORED,
     {7, nullptr, initUwsigpro},
     {7, whenActive<&C::psUwsigpro, processUwsigpro>, nullptr, bypassUwsigpro, nullptr},
     {5, resetOf<&C::psUwsigpro, TovixAlgCoreUwsigproReset>},
     {7, freeOf<&C::psUwsigpro, TovixAlgCoreUwsigproFree>}},
    {"Syssim", "system simulation", &P::bSyssimEnabled, moduleOf<&C::psSyssim>, 0,
     {8, nullptr, initSyssim},
     {2, whenActive<&C::psSyssim, processSyssim>, routeSyssim, bypassSyssim, frameEndSyssim},
     {12, resetOf<&C::psSyssim, TovixAlgCoreSyssimReset>},
     {8, freeOf<&C::psSyssim, TovixAlgCoreSyssimFree>}},
    {"Dialog", "Dialog system", &P::bDialogEnabled, moduleOf<&C::psDialog>, 0,
     {9, canCreateDialog, initDialog},
     {12, whenActive<&C::psDialog, processDialog>, nullptr, nullptr, nullptr},
     {8, resetNothing<&C::psDialog>},
     {9, freeOf<&C::psDialog, TovixAlgCoreDialogFree>}},
    {"CtcPre", "Channel Transmission Characteristics Pre", &P::bCtcPreEnabled, moduleOf<&C::psCtcPre>, 0,
     {10, nullptr, initCtcPre},
     {4, whenActive<&C::psCtcPre, processCtcPre>, nullptr, bypassCtcPre, nullptr},
     {9, resetOf<&C::psCtcPre, TovixAlgCoreCtcPreReset>},
     {10, freeOf<&C::psCtcPre, TovixAlgCoreCtcPreFree>}},
    {"CtcPost", "Channel Transmission Characteristics Post", &P::bCtcPostEnabled, moduleOf<&C::psCtcPost>, 0,
     {11, nullptr, initCtcPost},
     {9, whenActive<&C::psCtcPost, processCtcPost>, nullptr, bypassCtcPost, nullptr},
     {11, resetOf<&C::psCtcPost, TovixAlgCoreCtcPostReset>},
     {11, freeOf<&C::psCtcPost, TovixAlgCoreCtcPostFree>}},
    {"Hwtest", "Hadware testing module", &P::bHwTestEnabled, moduleOf<&C::psHwtest>,
     TOVIX_FAMILY_QUIET_INIT_FAILURE | TOVIX_FAMILY_RUNS_ALONE | TOVIX_FAMILY_RESET_RESULT_IGNORED |
         TOVIX_FAMILY_FREE_RESULT_IGNORED,
     {12, nullptr, initHwtest},
     {1, processHwtest, nullptr, nullptr, nullptr},
     {10, resetNothing<&C::psHwtest>},
     {13, freeForgetting<&C::psHwtest, TovixAlgCoreHwtestFree>}},
    {"Measrec", "Measurements and recordings", &P::bMeasrecEnabled, moduleOf<&C::psMeasrec>, 0,
     {0, nullptr, nullptr},
     {10, processMeasrec, nullptr, nullptr, nullptr},
     {0, nullptr},
     {12, freeOf<&C::psMeasrec, TovixAlgCoreMeasrecFree>}},
};

// ------------------------------------------------------------------ walks

constexpr int stepOf(const tTovixAlgCoreFamily& sRow, int iWalk)
{
    // A step of 0 means the family takes no part in that walk, as Measrec has for init and reset.
    switch (iWalk)
    {
    case TOVIX_FAMILY_WALK_INIT:
        return sRow.sInit.iStep;
    case TOVIX_FAMILY_WALK_PROCESS:
        return sRow.sProcess.iStep;
    case TOVIX_FAMILY_WALK_RESET:
        return sRow.sReset.iStep;
    // Handles the free walk and ends the function with a return for any value.
    default:
        return sRow.sFree.iStep;
    }
}

// Orders each walk by step from the rows; false when two families share a
// step of one walk.  Steps need not be consecutive.
constexpr bool orderWalks(tTovixAlgCoreFamilyTable& sTable)
{
    // Selection by repeated minimum: each pass scans all rows for the smallest step above the last
    // one taken. That is quadratic, but it needs no sort routine and can run at compile time.
    for (int w = 0; w < TOVIX_FAMILY_NUM_WALKS; w++)
    {
        int iNum = 0;
        // Starting at 0 is what excludes families with step 0; valid steps begin at 1.
        int iLast = 0;
        for (;;)
        {
            // The family with the smallest step above the last one.
            int iNext = -1;
            for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
            {
                // In the process walk the passes pick Hwtest (1), Syssim (2), Audioenh (3) and so
                // on. Gaps do no harm: steps 1, 4, 9 give three consecutive entries.
                const int iStep = stepOf(sTable.asRows[f], w);
                if (iStep <= iLast)
                    continue;
                // Two equal steps always meet here, at the latest in the pass where they are the
                // minimum. With steps 5, 2, 2 the first 2 replaces the 5 and the second 2 ends the
                // function.
                if (iNext >= 0 && iStep == stepOf(sTable.asRows[iNext], w))
                    return false;
                if (iNext < 0 || iStep < stepOf(sTable.asRows[iNext], w))
                    iNext = f;
            }
            if (iNext < 0)
                break;
            // iLast grows with every pass, so a family enters a walk at most once and iNum cannot
            // exceed TOVIX_FAMILY_COUNT.
            sTable.aaiFamilyAt[w][iNum++] = iNext;
            iLast = stepOf(sTable.asRows[iNext], w);
        }
        // Entries beyond this count may be left over from an earlier ordering of the same table
        // and must not be read.
        sTable.aiNumSteps[w] = iNum;
    }
    // The table may be a copy that was ordered before; without this reset its frame ends would be
    // appended a second time.
    sTable.iNumFrameEnds = 0;
    for (int i = 0; i < sTable.aiNumSteps[TOVIX_FAMILY_WALK_PROCESS]; i++)
    {
        const int f = sTable.aaiFamilyAt[TOVIX_FAMILY_WALK_PROCESS][i];
        const tTovixAlgCoreFamily& sRow = sTable.asRows[f];
        // A flat copy of what the frame needs, in running order. It repeats data of the row, so a
        // changed row takes effect in processing only after the walks have been ordered again.
        sTable.asProcessSteps[i] = {sRow.pbEnabled, sRow.sProcess.pfProcess, sRow.sProcess.pfRoute,
                                    sRow.sProcess.pfBypass, (sRow.iFlags & TOVIX_FAMILY_RUNS_ALONE) != 0};
        // Collected in process order, as family indices; in the table above Syssim alone has such
        // a function.
        if (sRow.sProcess.pfFrameEnd != nullptr)
            sTable.aiFrameEndFamily[sTable.iNumFrameEnds++] = f;
    }
    return true;
}

// Evaluated by the compiler, so the finished order costs nothing at start-up and mistakes in the
// steps show up in the build.
constexpr tTovixAlgCoreFamilyTable makeTable()
{
    tTovixAlgCoreFamilyTable sTable{};
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
        sTable.asRows[f] = kRows[f];
    // -1 matches none of the counts asserted below, so two families sharing a step stop the build.
    if (!orderWalks(sTable))
        sTable.aiNumSteps[0] = -1;
    return sTable;
}

// The untouched reference that the restore functions copy from.
constexpr tTovixAlgCoreFamilyTable kTable = makeTable();
// 13 rows less Measrec, whose init step is 0. A new family changes this count and the one for
// reset.
static_assert(kTable.aiNumSteps[TOVIX_FAMILY_WALK_INIT] == 12, "every family but the measurements is created");
// A family added without a process step, or with step 0, is caught here.
static_assert(kTable.aiNumSteps[TOVIX_FAMILY_WALK_PROCESS] == TOVIX_FAMILY_COUNT, "one process step per family");
static_assert(kTable.aiNumSteps[TOVIX_FAMILY_WALK_RESET] == 12, "every family but the measurements is reset");
static_assert(kTable.aiNumSteps[TOVIX_FAMILY_WALK_FREE] == TOVIX_FAMILY_COUNT, "one free step per family");
static_assert(kTable.iNumFrameEnds == 1, "the system simulation keeps the loudspeakers for the next frame");

// The table the walks read; rows change only through the test functions.
tTovixAlgCoreFamilyTable g_sTable = kTable;

}  // namespace

// Points at the live table: the address stays valid for the whole run, but the contents change in
// place when a row is replaced or restored.
const tTovixAlgCoreFamilyTable* TovixAlgCoreFamilyGetTable()
{
    return &g_sTable;
}

// Null for an index outside 0 to TOVIX_FAMILY_COUNT - 1. The row is the live one and shows later
// replacements.
const tTovixAlgCoreFamily* TovixAlgCoreFamilyGet(int iFamily)
{
    if (iFamily < 0 || iFamily >= TOVIX_FAMILY_COUNT)
        return nullptr;
    return &g_sTable.asRows[iFamily];
}

// Takes over the row by value, but its strings and functions by pointer, so these must stay valid
// until the row is restored. No lock is taken; no walk may be running meanwhile.
int TovixAlgCoreFamilyReplace(int iFamily, const tTovixAlgCoreFamily* psRow)
{
    if (iFamily < 0 || iFamily >= TOVIX_FAMILY_COUNT || psRow == nullptr)
        return -1;
    // orderWalks leaves a table half ordered when it fails, so the work is done on a copy. Giving
    // Mixer process step 5, for example, clashes with Speechenh, returns -1 and leaves the live
    // table unchanged.
    tTovixAlgCoreFamilyTable sTable = g_sTable;
    sTable.asRows[iFamily] = *psRow;
    if (!orderWalks(sTable))
        return -1;
    g_sTable = sTable;
    return 0;
}

// An index out of range is ignored. As with a replacement, no walk may be running.
void TovixAlgCoreFamilyRestore(int iFamily)
{
    if (iFamily < 0 || iFamily >= TOVIX_FAMILY_COUNT)
        return;
    tTovixAlgCoreFamilyTable sTable = g_sTable;
    // Example of a clash: Mixer was moved to process step 20 and CtcPre then to 8. Restoring Mixer
    // brings back its own step 8, which CtcPre now holds, so both rows return to their original
    // state.
    sTable.asRows[iFamily] = kTable.asRows[iFamily];
    // Steps of the other rows may have been replaced too: when the table's
    // own steps clash with them, the whole table comes back.
    if (!orderWalks(sTable))
        sTable = kTable;
    g_sTable = sTable;
}

// Needs no new ordering, since kTable already holds its walks in order.
void TovixAlgCoreFamilyRestoreAll()
{
    g_sTable = kTable;
}
