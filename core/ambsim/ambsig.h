#ifndef TOVIX_CORE_AMBSIM_AMBSIG_H
#define TOVIX_CORE_AMBSIM_AMBSIG_H
// Ambiance signals: two wave players, one for the loudspeaker signals (one
// channel per auxiliary loudspeaker) and one for the reference signals (one
// channel per auxiliary microphone), each followed by an analysis
// filterbank.  A disabled or inactive filterbank leaves tiny noise (+-1e-10,
// from the module's own generator) in its spectra.
//
// Keys (prefix "AmbsimAmbsig"): "bActive", "bAnaFBReferenceEnabled",
// "bWavreaderReferenceEnabled", "bAnaFBLoudspeakerEnabled",
// "bWavreaderLoudspeakerEnabled"; each player reads its own keys under the
// prefix followed by its node name ("AmbsimAmbsigWavreaderLsp...",
// "AmbsimAmbsigWavreaderRef...").
//
// Threads.  Start, stop and fade-out come from the GUI thread or jobs: they
// only post a command word (atomic), which the processing thread takes at
// the top of its next frame and hands to the players there, so a frame never
// sees a command half applied.  The players' state handlers store the state
// codes and the changed flags atomically and ask the GUI to refresh; readers
// on other threads load them with TovixAlgCoreFieldLoad.  The file hand-over
// runs while the owner holds the processing.  Process allocates, locks and
// logs nothing.
#include "core/common/filterbank_analysis.h"
#include "core/common/wavreader.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// State code before the first report of a player (the wave reader's codes
// are 0 .. 7).
enum { TOVIX_AMBSIG_STATE_NONE = 8 };

// Bits of the command word.
enum
{
    TOVIX_AMBSIG_COMMAND_START = 0x1,
    TOVIX_AMBSIG_COMMAND_STOP = 0x2,
    TOVIX_AMBSIG_COMMAND_FADE_OUT = 0x4
};

typedef struct tTovixAlgCoreAmbsimAmbsig
{
    T_BOOL bActive;
    T_BOOL bWavreaderReferenceEnabled;
    T_BOOL bAnaFBReferenceEnabled;
    T_BOOL bWavreaderLoudspeakerEnabled;
    T_BOOL bAnaFBLoudspeakerEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumLsp;
    T_INT iNumRef;
    T_INT iRefReaderState;                // last code of the reference player (atomic)
    T_INT iLspReaderState;                // last code of the loudspeaker player (atomic)
    T_BOOL bRefStateChanged;              // atomic
    T_BOOL bLspStateChanged;              // atomic
    T_FLOAT** ppfBufferRef;               // [iNumRef][iFrameshift]
    T_FLOAT** ppfBufferLsp;               // [iNumLsp][iFrameshift]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonWavreader* psWavreaderRef;
    tTovixAlgCoreCommonWavreader* psWavreaderLsp;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBRef;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBLsp;
    // Commands posted for the next frame: a start or a stop (the later one
    // wins) in the low bits, a fade-out request beside it.
    T_INT iPendingCommand;
    tTovixPalRng sRng;                    // tiny noise
} tTovixAlgCoreAmbsimAmbsig;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimAmbsigGetType();

// pcKey "Ambsig", pcPrefix "Ambsim".  Null on failure.
tTovixAlgCoreAmbsimAmbsig* TovixAlgCoreAmbsimAmbsigInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                        const char* pcDescription, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                        T_INT iNumLsp, T_INT iNumRef);
// ppcLsp [iNumLsp][iNumBins], ppcRef [iNumRef][iNumBins], both written.
void TovixAlgCoreAmbsimAmbsigProcess(tTovixAlgCoreAmbsimAmbsig* ps, tTovixAlgCoreComplex** ppcLsp,
                                     tTovixAlgCoreComplex** ppcRef);
// Hands a scenario's files to the players (each reloads and rewinds).  The
// owner holds the processing meanwhile.  0 or the first rewind error (the
// reference player is then left as it was).
int TovixAlgCoreAmbsimAmbsigSetScenarioFiles(tTovixAlgCoreAmbsimAmbsig* ps, const char* const* ppcLspFiles,
                                             const char* const* ppcRefFiles);
int TovixAlgCoreAmbsimAmbsigReset(tTovixAlgCoreAmbsimAmbsig* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreAmbsimAmbsigFree(tTovixAlgCoreAmbsimAmbsig* ps);
// Any thread: taken at the next frame (loudspeaker player first, then the
// reference player, each only when enabled).
void TovixAlgCoreAmbsimAmbsigStartPlayback(tTovixAlgCoreAmbsimAmbsig* ps);
void TovixAlgCoreAmbsimAmbsigStopPlayback(tTovixAlgCoreAmbsimAmbsig* ps);
void TovixAlgCoreAmbsimAmbsigStartFadeOut(tTovixAlgCoreAmbsimAmbsig* ps);
// The reference player's fade-out length in frames, 0 when it is disabled.
T_INT TovixAlgCoreAmbsimAmbsigGetFadeOutFrames(const tTovixAlgCoreAmbsimAmbsig* ps);

#endif
