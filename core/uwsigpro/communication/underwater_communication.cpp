/*
 * Builds and runs a two-level tree: the node owns an optional speech branch and an optional data
 * modem, and the speech branch owns an optional analog and an optional MAD telephony. The node
 * loads the ini file once, reads its own keys, lends the list to the speech init and then frees
 * it. Which children exist is fixed at init; the per-frame calls test the child pointer first and
 * then the child's active switch. The speech branch gets the audio frames, while the modem is
 * called without any. Output frames are cleared whenever no telephony fills them.
 */
#include "core/uwsigpro/communication/underwater_communication.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreUnderwaterCommunication tUwc;
typedef tTovixAlgCoreUwcSpeechComm tUwcSpeech;

const char kUwcFileName[] = "sonar_processing_underwatercommunication.ini";

// The two entries marked as shape decide at init whether a child is created. Setting one to 1
// later creates nothing, but setting it to 0 does stop the branch, since the frame call tests it
// again.
const tTovixAlgCoreParam kUwcParams[] = {
    TOVIX_PARAM(tUwc, bActive, "bCommunicationActive").byDefault(1),
    TOVIX_PARAM(tUwc, bUnderwaterSpeechCommEnabled, "bUnderwaterSpeechCommEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUwc, bUnderwaterDataCommEnabled, "bUnderwaterDataCommEnabled").byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kUwcTable = TOVIX_PARAM_TABLE("Underwater communication", kUwcParams);
const tTovixAlgCoreParamTable* const kUwcTables[] = {&kUwcTable};
const tTovixAlgCoreModuleType kUwcType =
    TOVIX_MODULE_TYPE(tUwc, "Underwater Communication", "Underwater Communication", TOVIX_MODULE_PROFILER_ALWAYS,
                      nullptr, 0, kUwcTables, TOVIX_MODULE_COUNT(kUwcTables));

// The active switch is tested by the node before it calls the speech branch, not by the branch
// itself. The two shape entries are used only while the branch is being created.
const tTovixAlgCoreParam kSpeechParams[] = {
    TOVIX_PARAM(tUwcSpeech, bUnderwaterSpeechCommActive, "bUnderwaterSpeechCommActive").byDefault(1),
    TOVIX_PARAM(tUwcSpeech, bAnalogCommEnabled, "bAnalogCommEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tUwcSpeech, bMadCommEnabled, "bMadCommEnabled").byDefault(1).shape(),
};
const tTovixAlgCoreParamTable kSpeechTable = TOVIX_PARAM_TABLE("Underwater speech communication", kSpeechParams);
const tTovixAlgCoreParamTable* const kSpeechTables[] = {&kSpeechTable};
const tTovixAlgCoreModuleType kSpeechType =
    TOVIX_MODULE_TYPE(tUwcSpeech, "Speech_Comm", "Underwater Speech Communication", TOVIX_MODULE_PROFILER_ALWAYS,
                      nullptr, 0, kSpeechTables, TOVIX_MODULE_COUNT(kSpeechTables));

// In this code the table is only handed out through its accessor. Its entry describes a field of
// the modem's struct, not of the node's, so it must be applied to a tTovixAlgCoreUwd.
const tTovixAlgCoreParam kUwdActivationParams[] = {
    TOVIX_PARAM(tTovixAlgCoreUwd, bActive, "bUnderwaterDataCommActive").byDefault(1),
};
const tTovixAlgCoreParamTable kUwdActivationTable =
    TOVIX_PARAM_TABLE("Underwater data communication switch", kUwdActivationParams);


// The node and its speech communication both keep the four channel counts
// and the FFT length they are made with, and start from their table's
// defaults.
template <typename T>
T* createWithChannels(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                      tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                      T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMicChannels, T_INT iNumHydChannels,
                      T_INT iNumProjChannels, T_INT iNumLspChannels, T_INT iFftSize)
{
    // T must have the five members set below. The frame shift and the sample rate go to the create
    // call and are not assigned here.
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMicChannels = iNumMicChannels;
    ps->iNumHydChannels = iNumHydChannels;
    ps->iNumProjChannels = iNumProjChannels;
    ps->iNumLspChannels = iNumLspChannels;
    ps->iFftSize = iFftSize;
    // The defaults have to be written before the callers read the file, because afterwards they
    // would overwrite the values just read.
    TovixAlgCoreParamTableSetDefaults(psTable, ps, iFrameshift, fSampleRate);
    return ps;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterCommunicationTable()
{
    return &kUwcTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreUwcSpeechCommTable()
{
    return &kSpeechTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreUwdActivationTable()
{
    return &kUwdActivationTable;
}

// ------------------------------------------------------ speech communication

tUwcSpeech* TovixAlgCoreUwcSpeechCommInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psList,
                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMicChannels,
                                          T_INT iNumHydChannels, T_INT iNumProjChannels, T_INT iNumLspChannels,
                                          T_INT iFftSize)
{
    tUwcSpeech* ps = createWithChannels<tUwcSpeech>(&kSpeechType, &kSpeechTable, psMemParent, psProfilerParent,
                                                    iFrameshift, fSampleRate, iNumMicChannels, iNumHydChannels,
                                                    iNumProjChannels, iNumLspChannels, iFftSize);
    if (ps == nullptr)
        return nullptr;
    // The list is borrowed: the node loaded it and frees it after this init. Without a list the
    // defaults stand, so both telephonies are created.
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kSpeechTable, ps, "", psList, iFrameshift, fSampleRate);
    if (ps->bAnalogCommEnabled)
    {
        // The child hangs on this module's own memory management and profiler, not on the
        // parent's, which is why it has to be freed before this module is destroyed.
        ps->psAnalogTelephony =
            TovixAlgCoreUnderwaterTelephonyInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                iNumMicChannels, iNumHydChannels, iNumProjChannels, iNumLspChannels,
                                                iFftSize);
        if (ps->psAnalogTelephony == nullptr)
        {
            TovixAlgCoreMessage("Analog underwater telephony initialization failed!", TOVIX_MESSAGE_ERROR);
            TovixAlgCoreUwcSpeechCommFree(ps);
            return nullptr;
        }
    }
    TovixAlgCoreMessage("Analog underwater telephony initialization successful.", TOVIX_MESSAGE_DEBUG);
    if (ps->bMadCommEnabled)
    {
        ps->psMadComm = TovixAlgCoreUwcMadCommInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
        if (ps->psMadComm == nullptr)
        {
            TovixAlgCoreMessage("MAD underwater telephony initialization failed!", TOVIX_MESSAGE_ERROR);
            // By now the analog telephony may already exist. The full free releases it together
            // with the struct, where destroying the struct alone would skip the child's own free.
            TovixAlgCoreUwcSpeechCommFree(ps);
            return nullptr;
        }
    }
    TovixAlgCoreMessage("MAD underwater telephony initialization successful.", TOVIX_MESSAGE_DEBUG);
    // No line here sets the child pointers to null, so this test and those in the frame call rely
    // on the create call handing out a struct whose pointers are null.
    if (ps->psAnalogTelephony != nullptr && ps->psMadComm != nullptr)
        TovixAlgCoreMessage("Underwater speech communication: both the analog and the MAD telephony are enabled; "
                            "the MAD telephony runs second and its projector and loudspeaker frames replace the "
                            "analog ones.",
                            TOVIX_MESSAGE_WARNING);
    return ps;
}

// Runs the enabled telephonies one after the other on the same output rows, and bRan records
// whether the outputs have been written. Both outputs are defined on return: by the analog
// telephony, by the MAD telephony on top of it, or by clearing.
void TovixAlgCoreUwcSpeechCommProcess(tUwcSpeech* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn, T_FLOAT** ppfProjOut,
                                      T_FLOAT** ppfLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    bool bRan = false;
    // The switch is loaded on every frame, so turning a telephony off takes effect with the next
    // frame and keeps its stages and memory. No clearing is needed before the call, as the analog
    // telephony clears both outputs itself.
    if (ps->psAnalogTelephony != nullptr && TovixAlgCoreFieldLoad(&ps->psAnalogTelephony->bActive))
    {
        TovixAlgCoreUnderwaterTelephonyProcess(ps->psAnalogTelephony, ppfHydIn, ppfMicIn, ppfProjOut, ppfLspOut);
        bRan = true;
    }
    // The MAD telephony needs a first row of each of the four signals.
    if (ps->psMadComm != nullptr && TovixAlgCoreFieldLoad(&ps->psMadComm->bMadCommActive) &&
        ps->iNumMicChannels > 0 && ps->iNumHydChannels > 0 && ps->iNumProjChannels > 0 && ps->iNumLspChannels > 0)
    {
        // After the analog telephony the rows already hold this frame. Otherwise they are cleared
        // here, so that the MAD telephony never starts from the caller's old samples.
        if (!bRan)
        {
            TovixPalSet2DFloatToZero(ppfProjOut, ps->iNumProjChannels, ps->iFrameshift);
            TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspChannels, ps->iFrameshift);
        }
        TovixAlgCoreUwcMadCommProcess(ps->psMadComm, ppfHydIn, ppfMicIn, ppfProjOut, ppfLspOut);
        bRan = true;
    }
    if (bRan)
        return;
    // No telephony runs: the outputs stay silent.
    TovixPalSet2DFloatToZero(ppfProjOut, ps->iNumProjChannels, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspChannels, ps->iFrameshift);
}

// Stops at the first error and returns it, so the MAD telephony is not reset when the analog one
// fails. A missing child counts as success.
int TovixAlgCoreUwcSpeechCommReset(tUwcSpeech* ps)
{
    int iResult = 0;
    if (ps->psAnalogTelephony != nullptr &&
        (iResult = TovixAlgCoreUnderwaterTelephonyReset(ps->psAnalogTelephony)) != 0)
        return iResult;
    return ps->psMadComm != nullptr ? TovixAlgCoreUwcMadCommReset(ps->psMadComm) : 0;
}

// Frees the children before the module whose memory management they were created from. If a child
// reports an error, its pointer is kept and the struct stays alive, so the caller still holds a
// valid module. Each pointer is set to null only once its child is gone.
int TovixAlgCoreUwcSpeechCommFree(tUwcSpeech* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreUnderwaterTelephonyFree(ps->psAnalogTelephony);
    if (iResult != 0)
        return iResult;
    ps->psAnalogTelephony = nullptr;
    if ((iResult = TovixAlgCoreUwcMadCommFree(ps->psMadComm)) != 0)
        return iResult;
    ps->psMadComm = nullptr;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kSpeechType, ps);
}

// -------------------------------------------------------------------- node

tUwc* TovixAlgCoreUnderwaterCommunicationInit(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumMicChannels, T_INT iNumHydChannels,
                                              T_INT iNumProjChannels, T_INT iNumLspChannels, T_INT iFftSize)
{
    TovixAlgCoreMessage("Initialization of the underwater communication processing module...", TOVIX_MESSAGE_DEBUG);
    // Refused before anything is created or loaded, so there is nothing to release on this path.
    if (iFrameshift < 1)
        return nullptr;
    tUwc* ps = createWithChannels<tUwc>(&kUwcType, &kUwcTable, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                        iNumMicChannels, iNumHydChannels, iNumProjChannels, iNumLspChannels, iFftSize);
    if (ps == nullptr)
        return nullptr;
    // A missing list is not an error. The node then runs on its defaults, which enable neither the
    // speech branch nor the data modem.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kUwcFileName);
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kUwcTable, ps, "", psList, iFrameshift, fSampleRate);
        // The file writes the data modem's switch, which no module reads:
        // known, not misspelt.
        TovixAlgCoreConfigMarkPattern("bUnderwaterDataCommActive", psList);
    }
    bool bFailed = false;
    // This is the value at init, from the default or the file. When it is 0 no child is created,
    // and setting bActive later cannot bring one to life. The frame call does not look at this
    // field.
    if (ps->bActive)
    {
        if (ps->bUnderwaterSpeechCommEnabled)
        {
            ps->psSpeechComm = TovixAlgCoreUwcSpeechCommInit(ps->psMemManagement, ps->psProfiler, psList, iFrameshift,
                                                             fSampleRate, iNumMicChannels, iNumHydChannels,
                                                             iNumProjChannels, iNumLspChannels, iFftSize);
            if (ps->psSpeechComm == nullptr)
            {
                TovixAlgCoreMessage("Underwater speech comm inititialization failed!", TOVIX_MESSAGE_ERROR);
                // This early return passes by the common release further down, so the list has to
                // be freed here. No child exists yet at this point, and destroying the node alone
                // is enough.
                TovixAlgCoreConfigFree(psList);
                TovixAlgCoreModuleDestroy(&kUwcType, ps);
                return nullptr;
            }
        }
        TovixAlgCoreMessage("Underwater speech comm inititialization successful.", TOVIX_MESSAGE_DEBUG);
        if (ps->bUnderwaterDataCommEnabled)
        {
            ps->psDataComm = TovixAlgCoreUwdInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
            if (ps->psDataComm == nullptr)
            {
                TovixAlgCoreMessage("Underwater data comm inititialization failed!", TOVIX_MESSAGE_ERROR);
                // Only noted here, so that the list is still freed on the common path. The failure
                // is acted on after that, with the full free, because the speech branch may
                // already exist.
                bFailed = true;
            }
            else
                TovixAlgCoreMessage("Underwater data comm inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
        else
            TovixAlgCoreMessage("Underwater data comm inititialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        TovixAlgCoreUnderwaterCommunicationFree(ps);
        return nullptr;
    }
    return ps;
}

// The two branches are independent of each other: the modem runs even when the speech branch is
// off, and it neither reads nor writes the audio frames. The row counts used for clearing are
// those given at init, so the caller's arrays must have at least that many rows.
void TovixAlgCoreUnderwaterCommunicationProcess(tUwc* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn, T_FLOAT** ppfProjOut,
                                                T_FLOAT** ppfLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The pointer must be tested first, as the switch loaded last lives inside the child.
    if (ps->psSpeechComm != nullptr && ps->bUnderwaterSpeechCommEnabled &&
        TovixAlgCoreFieldLoad(&ps->psSpeechComm->bUnderwaterSpeechCommActive))
        TovixAlgCoreUwcSpeechCommProcess(ps->psSpeechComm, ppfHydIn, ppfMicIn, ppfProjOut, ppfLspOut);
    else
    {
        // Nothing writes the outputs: they go out silent, never stale.
        TovixPalSet2DFloatToZero(ppfProjOut, ps->iNumProjChannels, ps->iFrameshift);
        TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspChannels, ps->iFrameshift);
    }
    if (ps->psDataComm != nullptr && ps->bUnderwaterDataCommEnabled && TovixAlgCoreFieldLoad(&ps->psDataComm->bActive))
        TovixAlgCoreUwdProcess(ps->psDataComm);
}

// Resets the speech branch first and leaves the modem alone if that fails. The node itself holds
// no signal state to clear.
int TovixAlgCoreUnderwaterCommunicationReset(tUwc* ps)
{
    int iResult = 0;
    if (ps->psSpeechComm != nullptr && (iResult = TovixAlgCoreUwcSpeechCommReset(ps->psSpeechComm)) != 0)
        return iResult;
    if (ps->psDataComm != nullptr)
        return TovixAlgCoreUwdReset(ps->psDataComm);
    return 0;
}

// Unlike the free of the speech branch, this one carries on after an error: both children are
// tried and the node is destroyed in any case, so ps must not be used again whatever is returned.
int TovixAlgCoreUnderwaterCommunicationFree(tUwc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreUwcSpeechCommFree(ps->psSpeechComm);
    ps->psSpeechComm = nullptr;
    const int iData = TovixAlgCoreUwdFree(ps->psDataComm);
    ps->psDataComm = nullptr;
    // The first error wins. With 0 from the speech branch and 3 from the modem the result is 3;
    // with 2 and 3 it stays 2. The result of destroying the node counts only when both are 0.
    if (iResult == 0)
        iResult = iData;
    const int iDeinit = TovixAlgCoreModuleDestroy(&kUwcType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
