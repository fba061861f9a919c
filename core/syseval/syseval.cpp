/*
 * Connects the audio frames of the core to two optional evaluations, one for a speech
 * communication system and one for a phone communication system. Init reads the switches, clears
 * those the channel counts cannot serve, then creates evaluations, selections, converter and
 * buffers in that order, since later sizes depend on earlier counts. Each frame, Process selects
 * microphone and loudspeaker channels, converts them to the evaluated side's rate, runs the
 * evaluation and brings its output back to the auxiliary loudspeakers. The phone path follows
 * separately. Enable flags fixed at Init say what was built, while the bActive fields may change
 * between frames.
 */
#include "core/syseval/syseval.h"

#include "core/common/sampleratecon.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"

#include <cstring>

const char* const kTovixSysevalIniFile = "syseval.ini";
// Name of a memory context only. The selection that carries it still reads its settings under
// "SigselSpchcomsysInputStdLsp".
const char* const kTovixSysevalAuxLspContextKey = "SigselSpchcomsysOutputAuxLsp";

namespace
{

typedef tTovixAlgCoreSyseval tSyseval;

// Number of rows sent towards the evaluated system. With 2 standard microphones, 4 auxiliary
// microphones and 2 loudspeakers it is 8. The auxiliary loudspeakers are left out because they
// travel the other way, in buffers of their own.
int sysevalRows(const tSyseval* ps)
{
    return ps->iNumStdMicToSpchcomsys + ps->iNumAuxMicToSpchcomsys + ps->iNumStdLspToSpchcomsys;
}

const tTovixAlgCoreParam kSysevalKeys[] = {
    TOVIX_PARAM(tSyseval, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSyseval, bSpchcomsysEvalEnabled, "bSpchcomsysEvalEnabled").byDefault(0),
    TOVIX_PARAM(tSyseval, bComsysEvalEnabled, "bComsysEvalEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSysevalTable = TOVIX_PARAM_TABLE("syseval.ini", kSysevalKeys);
const tTovixAlgCoreParamTable* const kSysevalTables[] = {&kSysevalTable};
// The sizes are expressions over the module's counts and frame shifts, so an array may be
// allocated only after createSpchcomsys has settled them. The "Selected" and final "ToAuxLsp"
// buffers use the core's frame shift, the two between them the evaluated side's.
const tTovixAlgCoreModuleArray kSysevalArrays[] = {
    TOVIX_MODULE_ARRAY(tSyseval, ppfAllSelectedToSpchComSys, sysevalRows(ps), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSyseval, ppfAllConvertedToICC, sysevalRows(ps), ps->iFrameshiftSpchcomsys),
    TOVIX_MODULE_ARRAY(tSyseval, ppfSpchComSysToAuxLsp, ps->iNumAuxLspFromSpchcomsys, ps->iFrameshiftSpchcomsys),
    TOVIX_MODULE_ARRAY(tSyseval, ppfSpchComSysConvertedToAuxLsp, ps->iNumAuxLspFromSpchcomsys, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSyseval, ppfComsysIn, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSyseval, ppfComsysOut, 1, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kSysevalType =
    TOVIX_MODULE_TYPE(tSyseval, "Syseval", "System evaluation", TOVIX_MODULE_PROFILER_ALWAYS, kSysevalArrays,
                      TOVIX_MODULE_COUNT(kSysevalArrays), kSysevalTables, TOVIX_MODULE_COUNT(kSysevalTables));

// Turns the whole path off in one go, flags and counts together, so that sysevalRows gives 0 and
// no selection or converter is created for it.
void clearSpchcomsysPath(tSyseval* ps)
{
    ps->bSpchcomsysEvalEnabled = 0;
    ps->bSigselStdMicEnabled = ps->bSigselAuxMicEnabled = ps->bSigselStdLspEnabled = ps->bSigselAuxLspEnabled = 0;
    ps->bSampleratconEnabled = 0;
    ps->iNumStdMicToSpchcomsys = ps->iNumAuxMicToSpchcomsys = ps->iNumStdLspToSpchcomsys =
        ps->iNumAuxLspFromSpchcomsys = 0;
}

// Enables the rig's channel counts cannot serve are cleared here (before
// anything is created).
void applySysevalRules(tSyseval* ps)
{
    // The path needs a way in and a way out: at least one auxiliary microphone and one auxiliary
    // loudspeaker. Init has already raised negative counts to 0, so comparing with 0 is enough.
    if (ps->iNumAuxLspOut == 0 || ps->iNumAuxMicIn == 0)
        ps->bSpchcomsysEvalEnabled = 0;
    // The five flags start equal to the main switch. createSpchcomsys later clears those that turn
    // out to have no work.
    ps->bSigselStdMicEnabled = ps->bSigselAuxMicEnabled = ps->bSigselStdLspEnabled = ps->bSigselAuxLspEnabled =
        ps->bSampleratconEnabled = ps->bSpchcomsysEvalEnabled;
    // Until an evaluated system says otherwise it runs at the core's rate.
    ps->iFrameshiftSpchcomsys = ps->iFrameshift;
    ps->fSampleRateSpchcomsys = ps->fSampleRate;

    // Without a phone channel on both sides there is nothing to watch or to
    // play into: the communication evaluation is not created.
    if (ps->bComsysEvalEnabled && (ps->iNumPhoneIn < 1 || ps->iNumPhoneOut < 1))
    {
        TovixAlgCoreMessage("System evaluation: the communication system evaluation needs at least one phone input "
                            "and one phone output channel, it is disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bComsysEvalEnabled = 0;
    }
    // The downlink selection exists exactly when the evaluation does. The uplink has no selection,
    // since Process copies the single result row itself.
    ps->bSigselPhoneDownEnabled = ps->bComsysEvalEnabled;
    ps->bSigselPhoneUpEnabled = 0;
    ps->bSampleratconComsysEnabled = 0;
}

// One hook for the whole program, shared by every instance. It is read during Init, so it must be
// set before the module is created.
TovixAlgCoreSysevalSpchcomsysHook g_pfSpchcomsysHook = nullptr;

// The speech-communication evaluation; its counts, rate and frame shift are
// the evaluated side's from here on.  False when it fails.
bool createSpchcomsys(tSyseval* ps, tTovixAlgCoreAmbsim* psAmbsim)
{
    // Without an ambience simulation the path is switched off and the function still returns true.
    // Only a failed Init of the evaluation counts as an error.
    if (ps->bSpchcomsysEvalEnabled && psAmbsim != nullptr)
    {
        ps->psSpchcomsys = TovixAlgCoreSysevalSpchcomsysInit(
            ps->psMemManagement, ps->psProfiler, "Spchcomsyseval", "Speech communication system evaluation",
            ps->iFrameshift, ps->fSampleRate, ps->iNumStdMicIn, ps->iNumAuxMicIn, ps->iNumStdLspOut,
            ps->iNumAuxLspOut, psAmbsim);
        if (ps->psSpchcomsys == nullptr)
        {
            clearSpchcomsysPath(ps);
            return false;
        }
        // Called before the counts, rate and frame shift are copied, so whatever the hook changes
        // in them is what the rest of Init builds for.
        if (g_pfSpchcomsysHook != nullptr)
            g_pfSpchcomsysHook(ps->psSpchcomsys);
        ps->iNumStdMicToSpchcomsys = ps->psSpchcomsys->iNumStdMic;
        ps->iNumAuxMicToSpchcomsys = ps->psSpchcomsys->iNumAuxMic;
        ps->iNumStdLspToSpchcomsys = ps->psSpchcomsys->iNumStdLsp;
        ps->iNumAuxLspFromSpchcomsys = ps->psSpchcomsys->iNumAuxLsp;
        ps->iFrameshiftSpchcomsys = ps->psSpchcomsys->iFrameshift;
        ps->fSampleRateSpchcomsys = ps->psSpchcomsys->fSampleRate;
    }
    else
        clearSpchcomsysPath(ps);
    // A group without channels on either side has nothing to select.
    if (ps->iNumStdMicIn <= 0 || ps->iNumStdMicToSpchcomsys <= 0)
        ps->bSigselStdMicEnabled = 0;
    if (ps->iNumAuxMicIn <= 0 || ps->iNumAuxMicToSpchcomsys <= 0)
        ps->bSigselAuxMicEnabled = 0;
    if (ps->iNumStdLspOut <= 0 || ps->iNumStdLspToSpchcomsys <= 0)
        ps->bSigselStdLspEnabled = 0;
    if (ps->iNumAuxLspOut <= 0 || ps->iNumAuxLspFromSpchcomsys <= 0)
        ps->bSigselAuxLspEnabled = 0;
    // The converter is dropped when no group is selected or both sides run at the same rate.
    // Differing frame shifts at one rate need no converter; they are handled by the slots that
    // TovixAlgCoreSysevalRateFactors works out.
    if (!(ps->bSigselStdMicEnabled || ps->bSigselAuxMicEnabled || ps->bSigselStdLspEnabled ||
          ps->bSigselAuxLspEnabled) ||
        ps->fSampleRateSpchcomsys == ps->fSampleRate)
        ps->bSampleratconEnabled = 0;
    return true;
}

// The four selections of the speech-communication path, in their order; the
// first failure stops (its flag cleared, message at level 3).
bool createSpchcomsysSelections(tSyseval* ps, const tTovixAlgCoreConfig* psList)
{
    // Holds addresses of the module's flag and pointer, so the loop can store a new selection or
    // clear a flag directly in the module.
    struct Selection
    {
        T_BOOL* pbEnabled;
        tTovixAlgCoreCommonSigsel** ppsSel;
        const char* pcKey;
        const char* pcCaller;
        T_INT iIn, iOut;
        const char* pcFailure;
    };
    const Selection aSel[] = {
        {&ps->bSigselStdMicEnabled, &ps->psSigselStdMic, "SigselSpchcomsysInputStdMic",
         "Signal selection to speech communication system std mic", ps->iNumStdMicIn, ps->iNumStdMicToSpchcomsys,
         "Initialization of signal selection (microphone standard) for speech communication system evaluation "
         "failed!"},
        {&ps->bSigselAuxMicEnabled, &ps->psSigselAuxMic, "SigselSpchcomsysInputAuxMic",
         "Signal selection to speech communication system aux mic", ps->iNumAuxMicIn, ps->iNumAuxMicToSpchcomsys,
         "Initialization of signal selection (microphone auxiliary) for speech communication system evaluation "
         "failed!"},
        {&ps->bSigselStdLspEnabled, &ps->psSigselStdLsp, "SigselSpchcomsysInputStdLsp",
         "Signal selection to speech communication system std lsp", ps->iNumStdLspOut, ps->iNumStdLspToSpchcomsys,
         "Initialization of signal selection (Loudsepaker standard) for speech communication system evaluation "
         "failed!"},
        // Reads the standard loudspeakers' keys, as stored files hold them.
        {&ps->bSigselAuxLspEnabled, &ps->psSigselAuxLsp, "SigselSpchcomsysInputStdLsp",
         "Signal selection to speech communication system aux lsp", ps->iNumAuxLspFromSpchcomsys, ps->iNumAuxLspOut,
         "Initialization of signal selection (Loudsepaker auxiliary) for speech communication system evaluation "
         "failed!"},
    };
    for (const Selection& s : aSel)
    {
        // A disabled group keeps its null pointer, and selectGroup then copies its channels row by
        // row.
        if (!*s.pbEnabled)
            continue;
        *s.ppsSel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, s.pcKey, s.pcCaller,
                                                 ps->iFrameshift, ps->fSampleRate, ps->iFrameshift, 1, &s.iIn, 1,
                                                 &s.iOut);
        // The auxiliary loudspeakers' context gets its own name: two sibling
        // contexts with one dotted path would meet in every lookup by path.
        if (*s.ppsSel != nullptr && s.ppsSel == &ps->psSigselAuxLsp &&
            TovixAlgCoreMemmanSetModuleKey((*s.ppsSel)->psMemManagement, kTovixSysevalAuxLspContextKey) != 0)
        {
            // Freed and set to null, so that a failed renaming takes the same error branch below
            // as a failed creation.
            TovixAlgCoreCommonSigselFree(*s.ppsSel);
            *s.ppsSel = nullptr;
        }
        if (*s.ppsSel == nullptr)
        {
            TovixAlgCoreMessage(s.pcFailure, TOVIX_MESSAGE_ERROR);
            *s.pbEnabled = 0;
            // Selections made earlier in the loop stay in the module; Init releases them through
            // TovixAlgCoreSysevalFree.
            return false;
        }
    }
    return true;
}

// The communication evaluation, its phone-downlink selection and buffers.
bool createComsysPath(tSyseval* ps, const tTovixAlgCoreConfig* psList)
{
    // A switched-off evaluation is a success with nothing created.
    if (!ps->bComsysEvalEnabled)
        return true;
    ps->psComsys = TovixAlgCoreSysevalComsysInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshift,
                                                 ps->fSampleRate, ps->iNumComsysIn);
    if (ps->psComsys == nullptr)
    {
        ps->bComsysEvalEnabled = 0;
        return false;
    }
    // The selection takes its channel counts as arrays with one entry per group, here a single
    // group, so local copies supply the addresses.
    const T_INT iIn = ps->iNumPhoneIn, iOut = ps->iNumComsysIn;
    ps->psSigselPhoneDown = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                         "PhoneDownToComsys", "Phone downlink to com. sys. eval.",
                                                         ps->iFrameshift, ps->fSampleRate, ps->iFrameshift, 1, &iIn,
                                                         1, &iOut);
    // The evaluation created above remains in psComsys and is released by Init's failure path.
    if (ps->psSigselPhoneDown == nullptr)
        return false;
    // The names must match the entries in kSysevalArrays. The second buffer is not tried when the
    // first fails.
    return TovixAlgCoreModuleAllocArray(&kSysevalType, ps, "ppfComsysIn") == 0 &&
           TovixAlgCoreModuleAllocArray(&kSysevalType, ps, "ppfComsysOut") == 0;
}

// The part pointers of a buffer of the path's rows: standard microphones,
// auxiliary microphones, standard loudspeakers.
void setParts(const tSyseval* ps, T_FLOAT** ppfAll, T_FLOAT*** pppfStdMic, T_FLOAT*** pppfAuxMic,
              T_FLOAT*** pppfStdLsp)
{
    *pppfStdMic = ppfAll;
    *pppfAuxMic = ppfAll + ps->iNumStdMicToSpchcomsys;
    *pppfStdLsp = *pppfAuxMic + ps->iNumAuxMicToSpchcomsys;
}

// Rate-conversion context, factors, the converter when the rates differ and
// the buffers of the speech-communication path.
bool createConversion(tSyseval* ps)
{
    // Made even when no converter is needed. TovixAlgCoreSysevalFree closes it separately, after
    // the converter that lives in it.
    ps->psMemSampleratecon = TovixAlgCoreMemmanInit(ps->psMemManagement, "Sampleratecon", "Sample rate conversion");
    if (ps->psMemSampleratecon == nullptr)
        return false;
    // Done for every module, not just an enabled path. With the path off both sides have equal
    // frame shifts and rates, which gives factor 1. A frame pair that does not fit makes Init
    // fail.
    if (TovixAlgCoreSysevalRateFactors(ps->iFrameshift, ps->fSampleRate, ps->iFrameshiftSpchcomsys,
                                       ps->fSampleRateSpchcomsys, &ps->iSampleratconFactor,
                                       &ps->iSampleratconSlotLength) != 0)
        return false;
    ps->iSampleratconSlot = 0;
    if (ps->bSampleratconEnabled)
    {
        // Sized for all rows going to the evaluated side and for the auxiliary loudspeaker outputs
        // on the way back.
        ps->psSampleratecon = TovixAlgCoreCommonSamplerateconInit(
            ps->psMemSampleratecon, ps->psProfiler, ps->iFrameshift, ps->iFrameshiftSpchcomsys, ps->fSampleRate,
            ps->fSampleRateSpchcomsys, sysevalRows(ps), ps->iNumAuxLspOut, 3);
        if (ps->psSampleratecon == nullptr)
        {
            TovixAlgCoreMessage("Initialization of sample rate conversion for SpchComSys system evaluation failed!",
                                TOVIX_MESSAGE_ERROR);
            return false;
        }
    }
    // With the path off no buffers are allocated. Process must therefore test this same flag
    // before it enters the path.
    if (!ps->bSpchcomsysEvalEnabled)
        return true;
    for (const char* pcArray : {"ppfAllSelectedToSpchComSys", "ppfAllConvertedToICC", "ppfSpchComSysToAuxLsp",
                                "ppfSpchComSysConvertedToAuxLsp"})
        if (TovixAlgCoreModuleAllocArray(&kSysevalType, ps, pcArray) != 0)
            return false;
    // The part pointers are views into one buffer and own nothing. With 2 standard and 4 auxiliary
    // microphones, the parts start at rows 0, 2 and 6, the order that sysevalRows adds up.
    setParts(ps, ps->ppfAllSelectedToSpchComSys, &ps->ppfAllSelectedStdMic, &ps->ppfAllSelectedAuxMic,
             &ps->ppfAllSelectedStdLsp);
    setParts(ps, ps->ppfAllConvertedToICC, &ps->ppfAllConvertedStdMic, &ps->ppfAllConvertedAuxMic,
             &ps->ppfAllConvertedStdLsp);
    return true;
}

// One group into its part: through its selection while that runs, else row
// r from input row r (zeros past the inputs).
void selectGroup(T_BOOL bEnabled, tTovixAlgCoreCommonSigsel* psSel, T_FLOAT** ppfIn, int iNumIn, T_FLOAT** ppfPart,
                 int iRows, int F)
{
    // Besides being created, the selection must be switched on at this moment. If it is not, the
    // plain copy below still fills the part, so no old samples remain in it.
    if (bEnabled && psSel != nullptr && TovixAlgCoreFieldLoad(&psSel->bActive))
    {
        // The address of each row array is passed because the selection expects a list of groups;
        // here there is one group in and one out.
        TovixAlgCoreCommonSigselProcess(psSel, &ppfIn, &ppfPart);
        return;
    }
    // With 2 inputs and 3 rows, rows 0 and 1 are copied and row 2 is silent. Inputs beyond iRows
    // are ignored.
    for (int r = 0; r < iRows; r++)
    {
        if (r < iNumIn)
            std::memcpy(ppfPart[r], ppfIn[r], static_cast<size_t>(F) * sizeof(T_FLOAT));
        else
            std::memset(ppfPart[r], 0, static_cast<size_t>(F) * sizeof(T_FLOAT));
    }
}

// Process steps of the speech-communication path (the top's frame).
void processSpchcomsysPath(tSyseval* ps, T_FLOAT** ppfStdMic, T_FLOAT** ppfAuxMic, T_FLOAT** ppfStdLsp,
                           T_FLOAT** ppfOut)
{
    const int F = ps->iFrameshift;
    // The three groups write into neighbouring parts of ppfAllSelectedToSpchComSys, so the
    // conversion below can treat them as one block. All three have to be filled before it runs.
    selectGroup(ps->bSigselStdMicEnabled, ps->psSigselStdMic, ppfStdMic, ps->iNumStdMicIn, ps->ppfAllSelectedStdMic,
                ps->iNumStdMicToSpchcomsys, F);
    selectGroup(ps->bSigselAuxMicEnabled, ps->psSigselAuxMic, ppfAuxMic, ps->iNumAuxMicIn, ps->ppfAllSelectedAuxMic,
                ps->iNumAuxMicToSpchcomsys, F);
    selectGroup(ps->bSigselStdLspEnabled, ps->psSigselStdLsp, ppfStdLsp, ps->iNumStdLspOut, ps->ppfAllSelectedStdLsp,
                ps->iNumStdLspToSpchcomsys, F);

    // Null when the converter is not in use, which lets the later checks test one pointer instead
    // of flag and pointer.
    tTovixAlgCoreCommonSampleratecon* psSrc = ps->bSampleratconEnabled ? ps->psSampleratecon : nullptr;
    T_BOOL bReady;
    if (psSrc != nullptr && TovixAlgCoreFieldLoad(&psSrc->bActiveDown))
        bReady = TovixAlgCoreCommonSamplerateconProcessDown(psSrc, ps->ppfAllSelectedToSpchComSys,
                                                            ps->ppfAllConvertedToICC);
    else
    {
        // Stands in for the converter when there is none or its downward half is switched off. The
        // slot is passed by address so that the position within the evaluated side's frame carries
        // over from frame to frame.
        bReady = TovixAlgCoreCommonSamplerateconSubsample(ps->ppfAllSelectedToSpchComSys, ps->ppfAllConvertedToICC,
                                                          &ps->iSampleratconSlot, ps->iSampleratconFactor,
                                                          ps->iSampleratconSlotLength, F, sysevalRows(ps));
        // Gives an existing converter the current slot as its index while its downward half is
        // off.
        if (psSrc != nullptr)
            psSrc->iSubsamplingIndex = ps->iSampleratconSlot;
    }

    tTovixAlgCoreSysevalSpchcomsys* psEval = ps->psSpchcomsys;
    // An evaluation that is switched off is replaced by silence, so that its last output is not
    // played again and again.
    if (psEval != nullptr && TovixAlgCoreFieldLoad(&psEval->bActive))
    {
        // The evaluated side may use longer frames than the core, so it is called only in those
        // core frames where the conversion returns true. In the others its output buffer is left
        // as it is and the steps below go on reading from it.
        if (bReady)
            TovixAlgCoreSysevalSpchcomsysProcess(psEval, ps->ppfAllConvertedStdMic, ps->ppfAllConvertedAuxMic,
                                                 ps->ppfAllConvertedStdLsp, ps->ppfSpchComSysToAuxLsp);
    }
    else
    {
        for (int r = 0; r < ps->iNumAuxLspFromSpchcomsys; r++)
            std::memset(ps->ppfSpchComSysToAuxLsp[r], 0,
                        static_cast<size_t>(ps->iFrameshiftSpchcomsys) * sizeof(T_FLOAT));
    }

    // Runs in each core frame, whether or not the evaluation was called in it, because the
    // loudspeakers need samples every time. Without an active upward half, HoldUp takes the output
    // from the current slot instead.
    if (psSrc != nullptr && TovixAlgCoreFieldLoad(&psSrc->bActiveUp))
        TovixAlgCoreCommonSamplerateconProcessUp(psSrc, ps->ppfSpchComSysToAuxLsp,
                                                 ps->ppfSpchComSysConvertedToAuxLsp);
    else
        TovixAlgCoreCommonSamplerateconHoldUp(ps->ppfSpchComSysToAuxLsp, ps->ppfSpchComSysConvertedToAuxLsp,
                                              ps->iSampleratconSlot, ps->iSampleratconFactor,
                                              ps->iSampleratconSlotLength, F, ps->iNumAuxLspFromSpchcomsys);

    // Here the evaluated side is the input and the rig's loudspeakers are the rows. Loudspeakers
    // beyond the returned channels get zeros when no selection is active.
    selectGroup(ps->bSigselAuxLspEnabled, ps->psSigselAuxLsp, ps->ppfSpchComSysConvertedToAuxLsp,
                ps->iNumAuxLspFromSpchcomsys, ppfOut, ps->iNumAuxLspOut, F);
}

}  // namespace

// Null removes the hook. Modules that already exist are not affected.
void TovixAlgCoreSysevalSetSpchcomsysHook(TovixAlgCoreSysevalSpchcomsysHook pfHook)
{
    g_pfSpchcomsysHook = pfHook;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSysevalGetTable()
{
    return &kSysevalTable;
}

// Works out how many core frames make up one frame of the evaluated side, and how many of that
// side's samples belong to one core frame. Returns 0 when the factor is a whole number and at
// least 1; otherwise returns 1 and leaves both outputs untouched.
int TovixAlgCoreSysevalRateFactors(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFrameshiftSpchcomsys,
                                   T_FLOAT fSampleRateSpchcomsys, T_INT* piFactor, T_INT* piSlotLength)
{
    // Both frame durations are multiplied by both rates, which compares them without dividing.
    // Core 96 samples at 48000 against 64 at 16000 gives fP = 1536000 and fQ = 3072000.
    const T_FLOAT fP = static_cast<T_FLOAT>(iFrameshift) * fSampleRateSpchcomsys;
    const T_FLOAT fQ = static_cast<T_FLOAT>(iFrameshiftSpchcomsys) * fSampleRate;
    // Equal durations: each core frame is a whole evaluated frame, so the slot is the full frame
    // shift.
    if (fP == fQ)
    {
        *piFactor = 1;
        *piSlotLength = iFrameshiftSpchcomsys;
        return 0;
    }
    // Guards the two divisions below, and lets no NaN through either.
    if (!(fP > 0.0f) || !(fSampleRate > 0.0f))
        return 1;
    // The example gives factor 2. The slot length is then 1536000 / 48000 = 32, and two slots of
    // 32 fill the evaluated frame of 64.
    const T_INT iFactor = static_cast<T_INT>(fQ / fP);
    // Multiplying back finds a factor that was cut off, such as 1.5 turned into 1. An evaluated
    // frame shorter than the core's gives 0 and is refused as well.
    if (static_cast<T_FLOAT>(iFactor) * fP != fQ || iFactor < 1)
        return 1;
    *piFactor = iFactor;
    *piSlotLength = static_cast<T_INT>(fP / fSampleRate);
    return 0;
}

tTovixAlgCoreSyseval* TovixAlgCoreSysevalInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMicIn,
                                              T_INT iNumAuxMicIn, T_INT iNumPhoneIn, T_INT iNumPhoneOut,
                                              T_INT iNumAuxLspOut, T_INT iNumStdLspOut,
                                              struct tTovixAlgCoreAmbsim* psAmbsim)
{
    TovixAlgCoreMessage("Initialization of the system evaluation module...", TOVIX_MESSAGE_DEBUG);
    // Checked before anything is created, so this return has nothing to release. The negated
    // comparison also catches NaN.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tSyseval* ps = TovixAlgCoreModuleCreate<tSyseval>(&kSysevalType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixSysevalIniFile);
    TovixAlgCoreParamTableSetDefaults(&kSysevalTable, ps);
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    // Negative counts are raised to 0 here, so the later rules, sums and loops need not handle
    // them.
    ps->iNumStdMicIn = iNumStdMicIn > 0 ? iNumStdMicIn : 0;
    ps->iNumAuxMicIn = iNumAuxMicIn > 0 ? iNumAuxMicIn : 0;
    ps->iNumPhoneIn = iNumPhoneIn > 0 ? iNumPhoneIn : 0;
    ps->iNumPhoneOut = iNumPhoneOut > 0 ? iNumPhoneOut : 0;
    ps->iNumAuxLspOut = iNumAuxLspOut > 0 ? iNumAuxLspOut : 0;
    ps->iNumStdLspOut = iNumStdLspOut > 0 ? iNumStdLspOut : 0;
    // The communication evaluation works on one channel each way, matching the single-row
    // ppfComsysIn and ppfComsysOut.
    ps->iNumComsysIn = ps->iNumComsysOut = 1;
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kSysevalTable, ps, "Syseval", psList, iFrameshift, fSampleRate);
    // Has to follow the table read, since it corrects the switches just read, and come before the
    // creation steps that act on them.
    applySysevalRules(ps);
    // The order is fixed: createSpchcomsys settles the counts that the selections are built for.
    // If it fails, the selections are not tried.
    bool bOk = createSpchcomsys(ps, psAmbsim) && createSpchcomsysSelections(ps, psList);
    // When the speech path has failed, the communication flags are cleared instead, as nothing was
    // created for them.
    if (bOk)
        bOk = createComsysPath(ps, psList);
    else
        ps->bComsysEvalEnabled = ps->bSigselPhoneDownEnabled = 0;
    // Last, because the converter and the buffers need the final counts, frame shifts and flags.
    bOk = bOk && createConversion(ps);
    // The list is released only now because the selections of both paths read from it. This point
    // is passed on success and on failure.
    TovixAlgCoreConfigFree(psList);
    if (!bOk)
    {
        // Free copes with a partly built module, so one call covers a failure at any of the steps
        // above.
        TovixAlgCoreSysevalFree(ps);
        return nullptr;
    }
    return ps;
}

// Works through one core frame. Every auxiliary loudspeaker row in ppfOut is written, either by
// the speech path or with silence, so the caller need not clear them. ppfPhoneUp is written only
// while the communication evaluation is active.
void TovixAlgCoreSysevalProcess(tTovixAlgCoreSyseval* ps, T_FLOAT** ppfStdMic, T_FLOAT** ppfAuxMic,
                                T_FLOAT** ppfStdLsp, T_FLOAT** ppfPhoneDown, T_FLOAT** ppfPhoneUp, T_FLOAT** ppfOut)
{
    // The tabs switch the bActive bytes while frames run: each is loaded as
    // a shared field.
    const int F = ps->iFrameshift;
    {
        tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
        // Tests the flag fixed at Init, not a bActive field, because the buffers used inside exist
        // only when it is set.
        if (ps->bSpchcomsysEvalEnabled)
            processSpchcomsysPath(ps, ppfStdMic, ppfAuxMic, ppfStdLsp, ppfOut);
        else
        {
            // Nothing comes back from an evaluated system: the family adds
            // silence.
            for (int r = 0; r < ps->iNumAuxLspOut; r++)
                std::memset(ppfOut[r], 0, static_cast<size_t>(F) * sizeof(T_FLOAT));
        }
    }
    // The communication part is a second interval of the same record.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Needs to run before the evaluation below, which reads ppfComsysIn in the same frame.
    if (ps->bSigselPhoneDownEnabled && ps->psSigselPhoneDown != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psSigselPhoneDown->bActive))
        TovixAlgCoreCommonSigselProcess(ps->psSigselPhoneDown, &ppfPhoneDown, &ps->ppfComsysIn);
    if (ps->bComsysEvalEnabled && ps->psComsys != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psComsys->bActive))
    {
        TovixAlgCoreSysevalComsysProcess(ps->psComsys, ps->ppfComsysIn, ps->ppfComsysOut);
        // Replaces the uplink's first channel with the evaluation's output; further channels stay
        // as the caller filled them. Row 0 exists because applySysevalRules demands at least one
        // phone output for this path.
        std::memcpy(ppfPhoneUp[0], ps->ppfComsysOut[0], static_cast<size_t>(F) * sizeof(T_FLOAT));
    }
}

// Resets the evaluations that are enabled and created, speech first. An error there is returned at
// once and the communication evaluation is then not reset.
int TovixAlgCoreSysevalReset(tTovixAlgCoreSyseval* ps)
{
    if (ps->bSpchcomsysEvalEnabled && ps->psSpchcomsys != nullptr)
    {
        const int iErr = TovixAlgCoreSysevalSpchcomsysReset(ps->psSpchcomsys);
        if (iErr != 0)
            return iErr;
    }
    if (ps->bComsysEvalEnabled && ps->psComsys != nullptr)
        return TovixAlgCoreSysevalComsysReset(ps->psComsys);
    return 0;
}

// Keeps the first error and returns it. Once one has occurred, the remaining individual frees are
// skipped, but the pointers are still cleared and the module itself is destroyed. Null is accepted
// and gives 0.
int TovixAlgCoreSysevalFree(tTovixAlgCoreSyseval* ps)
{
    if (ps == nullptr)
        return 0;
    // Sub-modules in the owner's order; a failed init may have left any of
    // them, so every pointer is looked at whatever the enables say.
    int iErr = 0;
    // A loop over the addresses of the pointers, so that each can be set to null in the module
    // after its free.
    for (tTovixAlgCoreCommonSigsel** pps : {&ps->psSigselStdMic, &ps->psSigselAuxMic, &ps->psSigselStdLsp,
                                            &ps->psSigselAuxLsp})
    {
        if (iErr == 0)
            iErr = TovixAlgCoreCommonSigselFree(*pps);
        *pps = nullptr;
    }
    // Comes before psMemSampleratecon is closed further down, because the converter was created
    // inside that context.
    if (iErr == 0 && ps->psSampleratecon != nullptr)
        iErr = TovixAlgCoreCommonSamplerateconFree(ps->psSampleratecon);
    ps->psSampleratecon = nullptr;
    // This call also takes the evaluation's callback out of the ambience simulation, so the
    // simulation has to outlive this module.
    if (iErr == 0)
        iErr = TovixAlgCoreSysevalSpchcomsysFree(ps->psSpchcomsys);
    ps->psSpchcomsys = nullptr;
    if (iErr == 0)
        iErr = TovixAlgCoreSysevalComsysFree(ps->psComsys);
    ps->psComsys = nullptr;
    if (iErr == 0)
        iErr = TovixAlgCoreCommonSigselFree(ps->psSigselPhoneDown);
    ps->psSigselPhoneDown = nullptr;
    if (iErr == 0 && ps->psMemSampleratecon != nullptr)
        iErr = TovixAlgCoreMemmanDeinit(ps->psMemSampleratecon);
    ps->psMemSampleratecon = nullptr;
    // Runs even after an error, and its own result is returned only when the steps before it went
    // well.
    const int iDestroy = TovixAlgCoreModuleDestroy(&kSysevalType, ps);
    return iErr != 0 ? iErr : iDestroy;
}
