/*
 * Turns GPIO push buttons into parameter writes on the ICC post-processing. Init reads the
 * settings, sizes the per-button arrays from them, builds one value path per accepted button and
 * exports its pin; free reverses this after waiting for an outstanding poll. In between, process
 * hands the poll to the job pool and, on a later call, takes the levels it stored, debounces them
 * and triggers the action. The worker and the processing thread meet only in the atomically
 * accessed levels and the job handle, and at most one poll is outstanding at a time. The action
 * functions keep no state of their own and reach the post-processing by path text alone, so they
 * also work without a button module.
 */
#include "core/speechenh/icc/buttons.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime/maths.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal_access.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccHwbuttons tHw;

const char kDefaultRoot[] = "/sys/class/gpio/";
const char kPostproc[] = "Tovix.Algcore.Speechenh.Icc.Postproc.";

// This table is read before the arrays are allocated, because NumButtons gives their size. The
// limits apply at reading; the processing code still clamps the subsampling and the threshold when
// it uses them, as both are loaded anew while running.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tHw, bActive, "Active").column(34).byDefault(0),
    TOVIX_PARAM(tHw, iNumButtons, "NumButtons").column(34).byDefault(0).min(0).max(64).shape(),
    TOVIX_PARAM(tHw, iSubsample, "Subsample").column(34).byDefault(10).min(1),
    TOVIX_PARAM(tHw, iDebounceThreshold, "DebounceThreshold").column(34).byDefault(3).min(1),
    TOVIX_PARAM(tHw, fGainIncDb, "GainIncDb").column(34).byDefault(1).unit("dB"),
    TOVIX_PARAM(tHw, fGainDecDb, "GainDecDb").column(34).byDefault(1).unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC hardware buttons", kSettings);
// The GPIO files: the root folder (read into the field, then checked: a
// refused root gives the default back) and each button's pin and name,
// read button by button once the arrays exist and checked together (a
// refused button keeps pin -1).
enum
{
    // These values index kGpio directly in readGpio, so the order here and the order of the
    // entries there must change together.
    kGpioRoot,
    kPin,
    kPinName
};
const tTovixAlgCoreParam kGpio[] = {
    TOVIX_PARAM(tHw, pcGpioRoot, "GpioRoot").column(34),
    TOVIX_PARAM_ARRAY(tHw, piPin, "Pin%d", ps->iNumButtons).written("Pin%d    "),
    TOVIX_PARAM_TEXTS(tHw, ppcPinName, "PinName%d", ps->iNumButtons, 256).bare(),
};
const tTovixAlgCoreParamTable kGpioTable = TOVIX_PARAM_TABLE("ICC hardware buttons' GPIO files", kGpio);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kGpioTable};

// Reads element i of GPIO entry iEntry; true when the file holds its key.
bool readGpio(tHw* ps, const tTovixAlgCoreConfig* psConfig, int iEntry, int i)
{
    // The reader reports success as 0, which is turned into true here. The arguments 1 and 1.0f
    // stand in the places of frame shift and sample rate, which these entries do not depend on.
    return TovixAlgCoreParamReadElement(&kGpio[iEntry], ps, "IccHwbuttons", psConfig, 1, 1.0f, i, 0) == 0;
}

// With no buttons every array still gets one element. The 256 of ppcPinName has to match the text
// size given in the kGpio entry that fills it.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tHw, piPin, TovixAlgCoreAtLeastOne(ps->iNumButtons)),
    TOVIX_MODULE_ARRAY(tHw, ppcPinName, TovixAlgCoreAtLeastOne(ps->iNumButtons), 256),
    TOVIX_MODULE_ARRAY(tHw, ppcValueFile, TovixAlgCoreAtLeastOne(ps->iNumButtons), TOVIX_HWBUTTONS_PATH_SIZE),
    TOVIX_MODULE_ARRAY(tHw, piLevel, TovixAlgCoreAtLeastOne(ps->iNumButtons)),
    TOVIX_MODULE_ARRAY(tHw, pbUnreadable, TovixAlgCoreAtLeastOne(ps->iNumButtons)),
    TOVIX_MODULE_ARRAY(tHw, piPressCounter, TovixAlgCoreAtLeastOne(ps->iNumButtons)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tHw, "Hwbuttons", "Hardware buttons", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Slashes and dots are refused, so a name stays a single folder directly below the root: "gpio17"
// passes, "../x" fails at its first character. The ranges are spelled out so that the result does
// not depend on the locale. An empty name is refused too, since it would give the path
// "<root>/value".
bool validPinName(const char* pc)
{
    if (pc[0] == '\0')
        return false;
    for (const char* p = pc; *p != '\0'; ++p)
    {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Writes the pin number into <root><file>; false when the file cannot be
// opened or written.
bool writePin(const tHw* ps, const char* pcFile, int iPin)
{
    char pcPath[TOVIX_HWBUTTONS_PATH_SIZE];
    // snprintf returns the length it needed, so a result of at least the buffer size means the
    // path was cut; a cut path must not be opened.
    if (std::snprintf(pcPath, sizeof pcPath, "%s%s", ps->pcGpioRoot, pcFile) >= int(sizeof pcPath))
        return false;
    FILE* pf = std::fopen(pcPath, "w");
    if (pf == nullptr)
        return false;
    const bool bOk = std::fprintf(pf, "%d", iPin) > 0;
    // The number is buffered by stdio and usually reaches the file only at the close, so a pin
    // refused by the kernel shows up in the result of fclose. fclose stands first in the condition
    // so that the file is closed even when fprintf failed.
    return std::fclose(pf) == 0 && bOk;
}

void logSalError(int iCode)
{
    TovixAlgCoreMessage(TovixAlgCoreSalGetErrorText(iCode), TOVIX_MESSAGE_ERROR);
}

// Adapter to the job signature; the job index is not used because one job polls all buttons.
void pollJob(void* pv, int)
{
    TovixAlgCoreSpeechenhIccHwbuttonsPoll(static_cast<tHw*>(pv));
}

// Takes the levels of the last poll: counts, fires, re-arms.
void takeLevels(tHw* ps)
{
    // The threshold is loaded once, so all buttons of this pass are judged by the same value. A
    // threshold of 0 would never fire, since the counter is already 1 when it is compared, hence
    // the lower bound of 1.
    const int iSet = TovixAlgCoreFieldLoad(&ps->iDebounceThreshold);
    const int iThreshold = iSet > 0 ? iSet : 1;
    for (int i = 0; i < ps->iNumButtons; ++i)
    {
        if (TovixAlgCoreFieldLoad(&ps->piLevel[i]) == 0)
        {
            ps->piPressCounter[i] = 0;
            continue;
        }
        // The counter stops one above the threshold, which marks the press as used up. With a
        // threshold of 3, pressed polls give 1, 2, 3 (fires), 4, and then it stays at 4 until a
        // released poll sets it to 0. A bounce such as 1, 2, 0, 1 starts over without firing.
        if (ps->piPressCounter[i] > iThreshold)
            continue;  // held: fired already
        ++ps->piPressCounter[i];
        if (ps->piPressCounter[i] != iThreshold)
            continue;
        // The results are ignored: a failed action is not repeated while the button stays down,
        // and the next attempt needs a release and a new press.
        if (i == 0)
            TovixAlgCoreSpeechenhIccHwbuttonsAction(ps->psMemManagement, TOVIX_HWBUTTONS_ON_OFF, 0.0f, ps->iNumLspOut);
        else if (i == 1)
            TovixAlgCoreSpeechenhIccHwbuttonsAction(ps->psMemManagement, TOVIX_HWBUTTONS_VOL_UP,
                                                    TovixAlgCoreFieldLoad(&ps->fGainIncDb), ps->iNumLspOut);
        else if (i == 2)
            TovixAlgCoreSpeechenhIccHwbuttonsAction(ps->psMemManagement, TOVIX_HWBUTTONS_VOL_DOWN,
                                                    TovixAlgCoreFieldLoad(&ps->fGainDecDb), ps->iNumLspOut);
        // Buttons from index 3 on have no action.
    }
}

int onOff(const tTovixAlgCoreMemManagement* psMem)
{
    char pcPath[128];
    T_BOOL bOn = 0, bMuted = 0;
    // Both states are read before anything is written, so a failed read leaves the post-processing
    // as it was.
    std::snprintf(pcPath, sizeof pcPath, "%sbIccOn", kPostproc);
    int r = TovixAlgCoreSalGetBool(psMem, pcPath, &bOn, TOVIX_SAL_SCALE_LINEAR);
    if (r == 0)
    {
        std::snprintf(pcPath, sizeof pcPath, "%sbMuteAll", kPostproc);
        r = TovixAlgCoreSalGetBool(psMem, pcPath, &bMuted, TOVIX_SAL_SCALE_LINEAR);
    }
    if (r != 0)
    {
        logSalError(r);
        return -1;
    }
    // bOn is the state before the press, so an ICC that is on gets the turn-off request and,
    // unless muted, the fade-out. The same holds for the choice of the message text below.
    std::snprintf(pcPath, sizeof pcPath, "%s%s", kPostproc, bOn ? "bTurnOff" : "bTurnOn");
    if ((r = TovixAlgCoreSalSetBool(psMem, pcPath, 1, TOVIX_SAL_SCALE_LINEAR)) != 0)
    {
        logSalError(r);
        return -1;
    }
    if (bMuted)
    {
        // No fade starts while muted: the request waits for the next fade.
        TovixAlgCoreMessage(bOn ? "ICC turned off." : "ICC turned on.", TOVIX_MESSAGE_INFO);
        return 0;
    }
    std::snprintf(pcPath, sizeof pcPath, "%s%s", kPostproc, bOn ? "bFadeOut" : "bFadeIn");
    if ((r = TovixAlgCoreSalSetBool(psMem, pcPath, 1, TOVIX_SAL_SCALE_LINEAR)) != 0)
    {
        logSalError(r);
        return -1;
    }
    return 0;
}

// All loudspeakers move by fStepDb (up for bUp), or none when the loudest
// (quietest) would leave the gain range.
int volume(const tTovixAlgCoreMemManagement* psMem, bool bUp, float fStepDb, int iNumLspOut)
{
    char pcPath[128];
    // The start value lies far beyond usual gains, so the first gain read replaces it. Going up
    // the largest gain is kept, going down the smallest, because that loudspeaker reaches its
    // limit first.
    float fExtreme = bUp ? -500.0f : 500.0f;
    int r = 0;
    for (int j = 0; j < iNumLspOut && r == 0; ++j)
    {
        float fGain = 0.0f;
        std::snprintf(pcPath, sizeof pcPath, "%spfGainsPerChannel[%d]", kPostproc, j);
        if ((r = TovixAlgCoreSalGetFloat(psMem, pcPath, &fGain, TOVIX_SAL_SCALE_DB)) != 0)
            logSalError(r);
        else
            fExtreme = bUp ? (fGain > fExtreme ? fGain : fExtreme) : (fGain < fExtreme ? fGain : fExtreme);
    }
    if (r != 0)
        return -1;
    std::snprintf(pcPath, sizeof pcPath, "%spfGainsPerChannel[0]", kPostproc);
    // The entry of loudspeaker 0 supplies the limit for all of them. Without an entry, or without
    // a limit in the direction of the step, the step is made unchecked.
    const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignal(psMem, pcPath);
    if (psEntry != nullptr)
    {
        const bool bHas = (psEntry->cState & (bUp ? TOVIX_SAL_STATE_HAS_MAX : TOVIX_SAL_STATE_HAS_MIN)) != 0;
        const float fLimit = bUp ? psEntry->fMaxValue : psEntry->fMinValue;
        // The entry holds its limits as linear factors while gains and steps are in dB, so the
        // limit is converted before the comparison. For gains of 3 and 8 dB, a step of 1 dB and a
        // limit of 8.5 dB, 8 + 1 = 9 exceeds 8.5 and neither gain moves, which keeps the 5 dB
        // between the loudspeakers.
        const float fLimitDb = TovixAlgCoreMathLinearToDb(fLimit);
        if (bHas && bUp && fExtreme + fStepDb > fLimitDb)
        {
            TovixAlgCoreMessage("Further gain increase not possible", TOVIX_MESSAGE_WARNING);
            return -1;
        }
        if (bHas && !bUp && fExtreme - fStepDb < fLimitDb)
        {
            TovixAlgCoreMessage("Further gain decrease not possible", TOVIX_MESSAGE_WARNING);
            return -1;
        }
    }
    // Each gain is read again and moved relative to its own value. The loop ends at the first
    // error; loudspeakers already moved keep their new gain.
    for (int j = 0; j < iNumLspOut && r == 0; ++j)
    {
        float fGain = 0.0f;
        std::snprintf(pcPath, sizeof pcPath, "%spfGainsPerChannel[%d]", kPostproc, j);
        r = TovixAlgCoreSalGetFloat(psMem, pcPath, &fGain, TOVIX_SAL_SCALE_DB);
        if (r == 0)
            r = TovixAlgCoreSalSetFloat(psMem, pcPath, bUp ? fGain + fStepDb : fGain - fStepDb, TOVIX_SAL_SCALE_DB);
        if (r != 0)
            logSalError(r);
    }
    // Posted after an error in the loop above as well, because some gains may have changed by
    // then. A refused step has returned earlier and posts nothing.
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Gain");
    return r == 0 ? 0 : -1;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccHwbuttonsGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccHwbuttons* TovixAlgCoreSpeechenhIccHwbuttonsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          const tTovixAlgCoreConfig* psConfig,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                          T_INT iNumLspOut)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the ICC hardware button module...", TOVIX_MESSAGE_DEBUG);
    tHw* ps = TovixAlgCoreModuleCreate<tHw>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // A negative count becomes 0, and the volume loops then do nothing.
    ps->iNumLspOut = iNumLspOut > 0 ? iNumLspOut : 0;
    // Defaults come before the reading, so a missing configuration leaves a complete set of
    // settings: inactive and with no buttons.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    std::snprintf(ps->pcGpioRoot, sizeof ps->pcGpioRoot, "%s", kDefaultRoot);
    // One limiter serves all buttons, so several unreadable pins share the one message per
    // interval.
    ps->sReadLimiter.iIntervalMs = 1000;
    // 2.
    if (psConfig != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "IccHwbuttons", psConfig, iFrameshift, fSampleRate);
        // The field holds the text as read (cut to its size as the reader
        // cuts any text).
        static_assert(sizeof ps->pcGpioRoot == TOVIX_CONFIG_TEXT_SIZE, "the root holds what the reader gives");
        if (readGpio(ps, psConfig, kGpioRoot, 0))
        {
            char* pcRoot = ps->pcGpioRoot;
            const size_t n = std::strlen(pcRoot);
            // An absolute folder only (never the working directory), and not
            // one the reader may have cut.
            if (pcRoot[0] != '/' || n >= sizeof ps->pcGpioRoot - 2)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                     "Hardware buttons: GPIO root \"%s\" refused (an absolute folder of at most 253 "
                                     "characters is needed). Using %s.",
                                     pcRoot, kDefaultRoot);
                std::snprintf(ps->pcGpioRoot, sizeof ps->pcGpioRoot, "%s", kDefaultRoot);
            }
            else if (pcRoot[n - 1] != '/')
            {
                pcRoot[n] = '/';
                pcRoot[n + 1] = '\0';
            }
        }
    }
    // 3.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // No pin has been exported yet, so the memory is released directly instead of going
        // through the free function.
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    for (int i = 0; i < ps->iNumButtons; ++i)
    {
        // The pin is preset to -1 and the path to empty before the reads, so a button skipped
        // below is left out of export, polling and unexport. The array index does not shift: if
        // button 0 is refused, button 1 still raises the volume.
        ps->piPin[i] = -1;
        ps->ppcValueFile[i][0] = '\0';
        if (psConfig == nullptr)
            continue;
        readGpio(ps, psConfig, kPin, i);
        readGpio(ps, psConfig, kPinName, i);
        const T_INT iPin = ps->piPin[i];
        // A name of 255 characters fills its 256-byte field and may have been cut by the reader,
        // so it is refused.
        const bool bNameOk = validPinName(ps->ppcPinName[i]) && std::strlen(ps->ppcPinName[i]) < 255;
        if (iPin < 0 || !bNameOk)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "Hardware button %d refused: pin %d (%s). Pin numbers are non-negative, pin names "
                                 "consist of letters, digits and '_'.",
                                 i, int(iPin), ps->ppcPinName[i]);
            ps->piPin[i] = -1;
            continue;
        }
        // The root has its final form here, with the closing slash. At most 254 + 254 characters
        // plus "/value" and the terminator make 515 bytes, which fit into the path buffer.
        std::snprintf(ps->ppcValueFile[i], TOVIX_HWBUTTONS_PATH_SIZE, "%s%s/value", ps->pcGpioRoot,
                      ps->ppcPinName[i]);
    }
    // 4.
    for (int i = 0; i < ps->iNumButtons; ++i)
        if (ps->piPin[i] >= 0 && !writePin(ps, "export", ps->piPin[i]))
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Exporting GPIO pin %i (%s) failed. Could not open export file.",
                                 int(ps->piPin[i]), ps->ppcPinName[i]);
    return ps;
}

void TovixAlgCoreSpeechenhIccHwbuttonsPoll(tTovixAlgCoreSpeechenhIccHwbuttons* ps)
{
    for (int i = 0; i < ps->iNumButtons; ++i)
    {
        int iLevel = 0;
        if (ps->ppcValueFile[i][0] != '\0')
        {
            // The file is opened anew for each poll, so each read starts at its beginning and gets
            // the current level.
            FILE* pf = std::fopen(ps->ppcValueFile[i], "rb");
            char pcText[257];
            size_t n = 0;
            if (pf != nullptr)
            {
                // At most 256 bytes are read into 257, which leaves the last one for the
                // terminator.
                n = std::fread(pcText, 1, 256, pf);
                std::fclose(pf);
                pcText[n] = '\0';
                size_t k = 0;
                while (k < n && (pcText[k] == ' ' || pcText[k] == '\t' || pcText[k] == '\r' || pcText[k] == '\n'))
                    ++k;
                // "1\n" gives 1 and "0\n" gives 0; an empty or all-blank file ends with k equal to
                // n and counts as released.
                iLevel = k < n && pcText[k] == '1' ? 1 : 0;
                ps->pbUnreadable[i] = 0;
            }
            else
            {
                // One message per second at most while files stay missing.
                char pcMessage[TOVIX_HWBUTTONS_PATH_SIZE + 64];
                std::snprintf(pcMessage, sizeof pcMessage, "Could not read value for pin %i (%s).", int(ps->piPin[i]),
                              ps->ppcPinName[i]);
                TovixAlgCoreMessageLimited(&ps->sReadLimiter, pcMessage, TOVIX_MESSAGE_WARNING);
                ps->pbUnreadable[i] = 1;
            }
        }
        // Refused buttons pass here too and store 0, so their press counters never rise.
        TovixAlgCoreFieldStore(&ps->piLevel[i], iLevel);
    }
    // Raised after all levels are stored. The separate load and store suffice because polls do not
    // overlap and nothing else here writes the counter.
    TovixAlgCoreFieldStore(&ps->iPollsDone, TovixAlgCoreFieldLoad(&ps->iPollsDone) + 1);
}

void TovixAlgCoreSpeechenhIccHwbuttonsProcess(tTovixAlgCoreSpeechenhIccHwbuttons* ps)
{
    // While inactive the call counter stands still and no poll is started; one handed over earlier
    // stays pending until process is active again or free waits for it.
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int c = ps->iPollCounter;
    ps->iPollCounter = c + 1 < 0 ? 0 : c + 1;
    const int iSub = TovixAlgCoreFieldLoad(&ps->iSubsample);
    // The divisor is kept at 1 or more to avoid a division by zero. With a subsampling of 10 and a
    // threshold of 3, a button held from call 0 is polled on calls 0, 10 and 20; if each poll
    // finishes in time its levels are taken on calls 10, 20 and 30, so it fires on call 30.
    if (c % (iSub > 0 ? iSub : 1) == 0)
    {
        // The poll handed over last time, when it has finished.
        if (ps->bPollPending && TovixAlgCoreJobmanIsDone(ps->sPollJob))
        {
            ps->bPollPending = 0;
            takeLevels(ps);
        }
        // A poll that is still running is neither taken nor doubled: this turn is skipped, and
        // slow files only lower the polling rate.
        if (!ps->bPollPending)
        {
            ps->sPollJob = TovixAlgCoreJobmanAddJob(pollJob, ps, 0, false);
            ps->bPollPending = 1;
            // Without a pool the poll has run already.
            if (TovixAlgCoreJobmanIsDone(ps->sPollJob))
            {
                ps->bPollPending = 0;
                takeLevels(ps);
            }
        }
    }
}

int TovixAlgCoreSpeechenhIccHwbuttonsReset(tTovixAlgCoreSpeechenhIccHwbuttons* ps)
{
    // Only the debouncing starts over; the call counter and an outstanding poll are left alone, so
    // a reset never waits for file access.
    for (int i = 0; i < ps->iNumButtons; ++i)
        ps->piPressCounter[i] = 0;
    return 0;
}

int TovixAlgCoreSpeechenhIccHwbuttonsFree(tTovixAlgCoreSpeechenhIccHwbuttons* ps)
{
    if (ps == nullptr)
        return 0;
    // The job works on this structure and its arrays, so it has to be finished before the pins are
    // released and the memory goes.
    if (ps->bPollPending)
        TovixAlgCoreJobmanWait(ps->sPollJob);
    // Unexporting needs the root and the pin numbers, so it comes before the module is destroyed.
    // A failure is logged and does not stop the remaining pins.
    for (int i = 0; ps->piPin != nullptr && i < ps->iNumButtons; ++i)
        if (ps->piPin[i] >= 0 && !writePin(ps, "unexport", ps->piPin[i]))
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "Unexporting GPIO pin %i (%s) failed. Could not open unexport file.",
                                 int(ps->piPin[i]), ps->ppcPinName[i]);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

int TovixAlgCoreSpeechenhIccHwbuttonsAction(const tTovixAlgCoreMemManagement* psMem, int iAction, T_FLOAT fStepDb,
                                            T_INT iNumLspOut)
{
    // fStepDb and iNumLspOut matter only to the two volume actions. The fade actions set the fade
    // request alone, without the turn-on or turn-off request and without looking at the mute
    // state; an unknown action changes nothing and gives -1.
    switch (iAction)
    {
    case TOVIX_HWBUTTONS_ON_OFF:
        return onOff(psMem);
    case TOVIX_HWBUTTONS_VOL_UP:
        return volume(psMem, true, fStepDb, iNumLspOut);
    case TOVIX_HWBUTTONS_VOL_DOWN:
        return volume(psMem, false, fStepDb, iNumLspOut);
    case TOVIX_HWBUTTONS_FADE_IN:
    case TOVIX_HWBUTTONS_FADE_OUT:
    {
        char pcPath[128];
        std::snprintf(pcPath, sizeof pcPath, "%s%s", kPostproc,
                      iAction == TOVIX_HWBUTTONS_FADE_IN ? "bFadeIn" : "bFadeOut");
        const int r = TovixAlgCoreSalSetBool(psMem, pcPath, 1, TOVIX_SAL_SCALE_LINEAR);
        if (r != 0)
            logSalError(r);
        return r == 0 ? 0 : -1;
    }
    default:
        return -1;
    }
}
