/*
 * Plays the sound files of an ambiance scene frame by frame and turns them into spectra, along two
 * parallel paths of player, time buffer and filterbank: one for the loudspeakers, one for the
 * references. Each part has its own switch, and a part that is off is replaced by silence or tiny
 * noise, so both outputs are filled in each frame. Playback commands from other threads reach the
 * processing thread through one atomic word, iPendingCommand, which is emptied at the start of a
 * frame. Init builds the parts in a fixed order and leaves the cleanup of a half-built module to
 * Free.
 */
#include "core/ambsim/ambsig.h"

#include <cstdio>

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimAmbsig tAmbsig;

// The switches decide in Init which players and filterbanks are created at all. Turning one on
// later does not create the missing part, which is why the code below tests the pointer as well as
// the switch before it uses a part.
const tTovixAlgCoreParam kAmbsigSettings[] = {
    TOVIX_PARAM(tAmbsig, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tAmbsig, bAnaFBReferenceEnabled, "bAnaFBReferenceEnabled").byDefault(1),
    TOVIX_PARAM(tAmbsig, bWavreaderReferenceEnabled, "bWavreaderReferenceEnabled").byDefault(1),
    TOVIX_PARAM(tAmbsig, bAnaFBLoudspeakerEnabled, "bAnaFBLoudspeakerEnabled").byDefault(1),
    TOVIX_PARAM(tAmbsig, bWavreaderLoudspeakerEnabled, "bWavreaderLoudspeakerEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kAmbsigTable = TOVIX_PARAM_TABLE("Ambiance signals settings", kAmbsigSettings);
const tTovixAlgCoreParamTable* const kAmbsigTables[] = {&kAmbsigTable};

// A channel count of 0 still gets one row, so the row tables exist, while the frame code goes on
// passing the real count 0. Both counts and the frame shift must be set in the module before these
// arrays are allocated.
const tTovixAlgCoreModuleArray kAmbsigArrays[] = {
    TOVIX_MODULE_ARRAY(tAmbsig, ppfBufferRef, TovixAlgCoreAtLeastOne(ps->iNumRef), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAmbsig, ppfBufferLsp, TovixAlgCoreAtLeastOne(ps->iNumLsp), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kAmbsigType =
    TOVIX_MODULE_TYPE(tAmbsig, "Ambsig", "Ambiance signals", TOVIX_MODULE_PROFILER_UNDER_PARENT, kAmbsigArrays,
                      TOVIX_MODULE_COUNT(kAmbsigArrays), kAmbsigTables, TOVIX_MODULE_COUNT(kAmbsigTables));

void storeState(tAmbsig* ps, T_INT* piState, T_BOOL* pbChanged, int iState)
{
    // The code is stored before its changed flag and the GUI is notified last, so the refresh is
    // requested after both values have been written.
    TovixAlgCoreFieldStore(piState, iState);
    TovixAlgCoreFieldStore(pbChanged, 1);
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

void lspStateHandler(void* pvData, int iState)
{
    // pvData is the module itself, as makePlayer registers it together with the handler.
    tAmbsig* ps = static_cast<tAmbsig*>(pvData);
    storeState(ps, &ps->iLspReaderState, &ps->bLspStateChanged, iState);
}

void refStateHandler(void* pvData, int iState)
{
    tAmbsig* ps = static_cast<tAmbsig*>(pvData);
    storeState(ps, &ps->iRefReaderState, &ps->bRefStateChanged, iState);
}

// One player with its state handler; null on failure.
tTovixAlgCoreCommonWavreader* makePlayer(tAmbsig* ps, const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                         const char* pcNode, const char* pcDescription, T_INT iChannels,
                                         T_INT* piState, T_BOOL* pbChanged,
                                         tTovixAlgCoreCommonWavreaderCallback pfHandler)
{
    tTovixAlgCoreCommonWavreader* psPlayer =
        TovixAlgCoreCommonWavreaderInit(ps->psMemManagement, ps->psProfiler, psList, pcNode, pcDescription, pcPrefix,
                                        ps->iFrameshift, ps->fSampleRate, iChannels);
    if (psPlayer == nullptr)
        return nullptr;
    // The handler is registered only further down, so a file that was already loaded during the
    // player's creation is reported here by hand. Channel 0 stands for the whole player; the count
    // test keeps the index valid when there are no channels.
    if (iChannels > 0 && psPlayer->psWaveAbstraction[0].bLoaded)
        storeState(ps, piState, pbChanged, TOVIX_WAVREADER_FILE_LOADED);
    TovixAlgCoreCommonWavreaderSetCallback(psPlayer, pfHandler, ps);
    return psPlayer;
}

// One analysis filterbank with its pre-emphasis type; null on failure.
tTovixAlgCoreCommonFilterbankAnalysis* makeFilterbank(tAmbsig* ps, const char* pcNode, const char* pcDescription,
                                                      T_INT iChannels)
{
    tTovixAlgCoreCommonFilterbankAnalysis* psFb =
        TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", pcNode,
                                                 pcDescription, 0, ps->iFftSize, ps->iFrameshift, ps->fSampleRate,
                                                 iChannels, 0);
    // A filterbank without its pre-emphasis is of no use to the module, so it is freed again and
    // the caller gets either a complete filterbank or null.
    if (psFb != nullptr &&
        TovixAlgCoreCommonBiquadSetFilterType(psFb->psPreEmphasis, nullptr, "Preemphase",
                                              TOVIX_AMBSIM_PREEMPHASIS_TYPE) != 0)
    {
        TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
        return nullptr;
    }
    return psFb;
}

void playFrame(tTovixAlgCoreCommonWavreader* psPlayer, T_BOOL bEnabled, T_FLOAT** ppfBuffer, int iRows, int iCols)
{
    // The buffer goes to the filterbank afterwards in any case. Without the zeros an inactive
    // player would leave its last frame there, and that frame would be analysed again and again.
    if (bEnabled && psPlayer != nullptr && TovixAlgCoreFieldLoad(&psPlayer->bActive))
        TovixAlgCoreCommonWavreaderProcess(psPlayer, ppfBuffer);
    else
        TovixPalSet2DFloatToZero(ppfBuffer, iRows, iCols);
}

void analyse(tAmbsig* ps, tTovixAlgCoreCommonFilterbankAnalysis* psFb, T_BOOL bEnabled, T_FLOAT** ppfBuffer,
             tTovixAlgCoreComplex** ppcOut, int iRows)
{
    // On the noise path the time buffer is not read, so a player that still runs advances through
    // its file without being heard in the spectra.
    if (bEnabled && psFb != nullptr && TovixAlgCoreFieldLoad(&psFb->bActive) == 1)
        TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, ppfBuffer, ppcOut);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ppcOut, iRows, ps->iNumBins);
}

// Hands the commands posted since the last frame to the players.
void takeCommands(tAmbsig* ps)
{
    // A plain load comes first, so that a frame without commands gets by without the atomic
    // exchange.
    if (TovixAlgCoreFlagLoad(&ps->iPendingCommand) == 0)
        return;
    // Reading and clearing are one step. A command posted just before it is taken now, one posted
    // just after it stays in the word for the next frame, and none is wiped out between a read and
    // a separate clear.
    const T_INT iCommand = __atomic_exchange_n(&ps->iPendingCommand, 0, __ATOMIC_SEQ_CST);
    // A disabled player becomes null here, so the loops below need one test only.
    tTovixAlgCoreCommonWavreader* apPlayers[2] = {ps->bWavreaderLoudspeakerEnabled ? ps->psWavreaderLsp : nullptr,
                                                 ps->bWavreaderReferenceEnabled ? ps->psWavreaderRef : nullptr};
    for (tTovixAlgCoreCommonWavreader* psPlayer : apPlayers)
    {
        if (psPlayer == nullptr)
            continue;
        if (iCommand & TOVIX_AMBSIG_COMMAND_START)
            TovixAlgCoreCommonWavreaderStart(psPlayer);
        else if (iCommand & TOVIX_AMBSIG_COMMAND_STOP)
            TovixAlgCoreCommonWavreaderStop(psPlayer);
    }
    // The fade-out follows the start or stop. With 0x5 pending (start and fade-out) both players
    // are started first and then told to fade within the same frame.
    if (iCommand & TOVIX_AMBSIG_COMMAND_FADE_OUT)
        for (tTovixAlgCoreCommonWavreader* psPlayer : apPlayers)
            if (psPlayer != nullptr)
                TovixAlgCoreCommonWavreaderStartFadeOut(psPlayer);
}

// Posts a start or a stop: it replaces the other one still pending.
void postPlayback(tAmbsig* ps, T_INT iBit)
{
    T_INT iOld = TovixAlgCoreFlagLoad(&ps->iPendingCommand);
    T_INT iNew;
    do
    {
        // Only the start and stop bits are replaced; a fade-out request survives. Example: 0x5 is
        // pending (start and fade-out) and a stop is posted: 0x5 without 0x3 is 0x4, and with 0x2
        // added the new word is 0x6. If another thread changed the word meanwhile, the failed
        // exchange puts the current value into iOld and the loop computes again from that.
        iNew = (iOld & ~(TOVIX_AMBSIG_COMMAND_START | TOVIX_AMBSIG_COMMAND_STOP)) | iBit;
    } while (!__atomic_compare_exchange_n(&ps->iPendingCommand, &iOld, iNew, false, __ATOMIC_SEQ_CST,
                                          __ATOMIC_SEQ_CST));
}

int handOver(tTovixAlgCoreCommonWavreader* psPlayer, const char* const* ppcFiles, int iChannels)
{
    // ppcFiles must hold iChannels entries. All names are set before the load, so the files of a
    // scenario are loaded together, and the rewind comes last because it applies to the newly
    // loaded files.
    for (int i = 0; i < iChannels; ++i)
        TovixAlgCoreCommonWavreaderSetFileName(psPlayer, i, ppcFiles[i]);
    TovixAlgCoreCommonWavreaderLoadFiles(psPlayer);
    return TovixAlgCoreCommonWavreaderReset(psPlayer);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimAmbsigGetType()
{
    return &kAmbsigType;
}

tTovixAlgCoreAmbsimAmbsig* TovixAlgCoreAmbsimAmbsigInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                        const char* pcDescription, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                        T_INT iNumLsp, T_INT iNumRef)
{
    (void)pcDescription;
    // An FFT shorter than the frame shift is refused, as are negative counts; a count of 0 is
    // accepted.
    if (iFrameshift < 1 || iFftSize < iFrameshift || iNumLsp < 0 || iNumRef < 0)
        return nullptr;
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    tAmbsig* ps = TovixAlgCoreAmbsimSpectralCreate<tAmbsig>(&kAmbsigType, psMemParent, psProfilerParent, iFrameshift,
                                                            fSampleRate, iFftSize, pcKey);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kAmbsigTable, ps, iFrameshift, fSampleRate);
    // Counts and state codes are set before the players are made: the buffers are sized from the
    // counts, and makePlayer may already replace the state code with that of a loaded file.
    ps->iNumLsp = iNumLsp;
    ps->iNumRef = iNumRef;
    ps->iRefReaderState = TOVIX_AMBSIG_STATE_NONE;
    ps->iLspReaderState = TOVIX_AMBSIG_STATE_NONE;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableRead(&kAmbsigTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    // After the first failure the remaining steps are skipped, and all failures leave through the
    // one exit below.
    bool bFailed = false;
    if (ps->bWavreaderLoudspeakerEnabled)
    {
        ps->psWavreaderLsp = makePlayer(ps, psList, acPrefix, "WavreaderLsp", "Loudspeaker", iNumLsp,
                                        &ps->iLspReaderState, &ps->bLspStateChanged, &lspStateHandler);
        bFailed = ps->psWavreaderLsp == nullptr;
    }
    if (!bFailed && ps->bWavreaderReferenceEnabled)
    {
        ps->psWavreaderRef = makePlayer(ps, psList, acPrefix, "WavreaderRef", "Reference", iNumRef,
                                        &ps->iRefReaderState, &ps->bRefStateChanged, &refStateHandler);
        bFailed = ps->psWavreaderRef == nullptr;
    }
    if (!bFailed && ps->bAnaFBLoudspeakerEnabled)
    {
        ps->psAnaFBLsp = makeFilterbank(ps, "AnaFBLsp", "Loudspeaker", iNumLsp);
        bFailed = ps->psAnaFBLsp == nullptr;
    }
    if (!bFailed && ps->bAnaFBReferenceEnabled)
    {
        ps->psAnaFBRef = makeFilterbank(ps, "AnaFBRef", "Reference", iNumRef);
        bFailed = ps->psAnaFBRef == nullptr;
    }
    // The arrays are allocated only when every enabled part was made. On failure Free takes the
    // partly built module, which relies on the members not yet made being null.
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kAmbsigType, ps) != 0)
    {
        TovixAlgCoreAmbsimAmbsigFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimAmbsigProcess(tTovixAlgCoreAmbsimAmbsig* ps, tTovixAlgCoreComplex** ppcLsp,
                                     tTovixAlgCoreComplex** ppcRef)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    // Commands go first, so a start posted before this frame is already heard in it. The players
    // must then run before the filterbanks, which read the buffers filled here.
    takeCommands(ps);
    playFrame(ps->psWavreaderLsp, ps->bWavreaderLoudspeakerEnabled, ps->ppfBufferLsp, ps->iNumLsp, ps->iFrameshift);
    playFrame(ps->psWavreaderRef, ps->bWavreaderReferenceEnabled, ps->ppfBufferRef, ps->iNumRef, ps->iFrameshift);
    analyse(ps, ps->psAnaFBLsp, ps->bAnaFBLoudspeakerEnabled, ps->ppfBufferLsp, ppcLsp, ps->iNumLsp);
    analyse(ps, ps->psAnaFBRef, ps->bAnaFBReferenceEnabled, ps->ppfBufferRef, ppcRef, ps->iNumRef);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimAmbsigSetScenarioFiles(tTovixAlgCoreAmbsimAmbsig* ps, const char* const* ppcLspFiles,
                                             const char* const* ppcRefFiles)
{
    // A null list leaves that player with the files it has; a given list needs one entry per
    // channel.
    if (ps->psWavreaderLsp != nullptr && ps->bWavreaderLoudspeakerEnabled && ppcLspFiles != nullptr)
    {
        const int iError = handOver(ps->psWavreaderLsp, ppcLspFiles, ps->iNumLsp);
        if (iError != 0)
            return iError;
    }
    if (ps->psWavreaderRef != nullptr && ps->bWavreaderReferenceEnabled && ppcRefFiles != nullptr)
        return handOver(ps->psWavreaderRef, ppcRefFiles, ps->iNumRef);
    return 0;
}

int TovixAlgCoreAmbsimAmbsigReset(tTovixAlgCoreAmbsimAmbsig* ps)
{
    // The first error ends the chain and leaves the later parts as they were. The command word is
    // not touched, so a start posted before the reset still takes effect in the next frame.
    int iError = 0;
    if (ps->bAnaFBReferenceEnabled && ps->psAnaFBRef != nullptr)
        iError = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBRef);
    if (iError == 0 && ps->bAnaFBLoudspeakerEnabled && ps->psAnaFBLsp != nullptr)
        iError = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBLsp);
    if (iError == 0 && ps->bWavreaderReferenceEnabled && ps->psWavreaderRef != nullptr)
        iError = TovixAlgCoreCommonWavreaderReset(ps->psWavreaderRef);
    if (iError == 0 && ps->bWavreaderLoudspeakerEnabled && ps->psWavreaderLsp != nullptr)
        iError = TovixAlgCoreCommonWavreaderReset(ps->psWavreaderLsp);
    return iError;
}

int TovixAlgCoreAmbsimAmbsigFree(tTovixAlgCoreAmbsimAmbsig* ps)
{
    if (ps == nullptr)
        return 0;
    // Each pointer is cleared even when its free reports an error, so the same part is not freed a
    // second time.
    int iError = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFBRef);
    ps->psAnaFBRef = nullptr;
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFBLsp);
        ps->psAnaFBLsp = nullptr;
    }
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonWavreaderFree(ps->psWavreaderRef);
        ps->psWavreaderRef = nullptr;
    }
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonWavreaderFree(ps->psWavreaderLsp);
        ps->psWavreaderLsp = nullptr;
    }
    if (iError != 0)
    {
        // The parts after the failed one have not been freed, so the module is abandoned instead
        // of destroyed and the first error goes to the caller.
        TovixAlgCoreModuleAbandon(&kAmbsigType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kAmbsigType, ps);
}

void TovixAlgCoreAmbsimAmbsigStartPlayback(tTovixAlgCoreAmbsimAmbsig* ps)
{
    postPlayback(ps, TOVIX_AMBSIG_COMMAND_START);
}

void TovixAlgCoreAmbsimAmbsigStopPlayback(tTovixAlgCoreAmbsimAmbsig* ps)
{
    postPlayback(ps, TOVIX_AMBSIG_COMMAND_STOP);
}

void TovixAlgCoreAmbsimAmbsigStartFadeOut(tTovixAlgCoreAmbsimAmbsig* ps)
{
    // Setting one bit leaves a pending start or stop alone, so a single atomic OR does without the
    // loop of postPlayback. Several requests before the next frame merge into one.
    __atomic_fetch_or(&ps->iPendingCommand, TOVIX_AMBSIG_COMMAND_FADE_OUT, __ATOMIC_SEQ_CST);
}

T_INT TovixAlgCoreAmbsimAmbsigGetFadeOutFrames(const tTovixAlgCoreAmbsimAmbsig* ps)
{
    if (ps->bWavreaderReferenceEnabled && ps->psWavreaderRef != nullptr)
        return TovixAlgCoreCommonWavreaderGetFadeOutFrames(ps->psWavreaderRef);
    return 0;
}
