#ifndef TOVIX_CORE_SYSEVAL_SYSEVAL_H
#define TOVIX_CORE_SYSEVAL_SYSEVAL_H

// The system evaluation top: hosts the speech-communication-system
// evaluation (rig signals selected, converted to the evaluated system's rate,
// its loudspeaker signals returned to the auxiliary loudspeakers) and the
// communication-system evaluation (one phone-downlink channel watched for
// DTMF keys, its output written over phone-uplink row 0).  Reads
// "syseval.ini" (keys under the prefix "Syseval").
//
// The auxiliary-loudspeaker selection reads the standard-loudspeaker keys
// ("SigselSpchcomsysInputStdLsp...", as stored files hold them) but its
// context has a key of its own ("SigselSpchcomsysOutputAuxLsp"), so that
// both selections have distinct dotted paths; its channels are clamped to
// its own group.

#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syseval/comsys.h"
#include "core/syseval/spchcomsys.h"

struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreCommonSampleratecon;

extern const char* const kTovixSysevalIniFile;  // "syseval.ini"
extern const char* const kTovixSysevalAuxLspContextKey;  // "SigselSpchcomsysOutputAuxLsp"

typedef struct tTovixAlgCoreSyseval
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreMemManagement* psMemSampleratecon;  // "Sampleratecon" under the module's context
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bSpchcomsysEvalEnabled;
    T_BOOL bComsysEvalEnabled;
    T_BOOL bSigselStdMicEnabled;
    T_BOOL bSigselAuxMicEnabled;
    T_BOOL bSigselStdLspEnabled;
    T_BOOL bSigselPhoneDownEnabled;  // equals bComsysEvalEnabled after init
    T_BOOL bSigselAuxLspEnabled;
    T_BOOL bSigselPhoneUpEnabled;        // always 0
    T_BOOL bSampleratconEnabled;
    T_BOOL bSampleratconComsysEnabled;  // always 0
    T_FLOAT fSampleRate;
    T_FLOAT fSampleRateSpchcomsys;
    T_INT iFrameshift;
    T_INT iFrameshiftSpchcomsys;
    T_INT iNumStdMicIn;
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;
    T_INT iNumStdLspOut;
    T_INT iNumPhoneIn;
    T_INT iNumPhoneOut;
    T_INT iNumStdMicToSpchcomsys;
    T_INT iNumAuxMicToSpchcomsys;
    T_INT iNumStdLspToSpchcomsys;
    T_INT iNumAuxLspFromSpchcomsys;
    T_INT iNumComsysIn;   // 1
    T_INT iNumComsysOut;  // 1
    T_FLOAT** ppfAllSelectedToSpchComSys;      // [R][iFrameshift], R = std mic + aux mic + std lsp rows
    T_FLOAT** ppfAllSelectedStdMic;            // part pointers into ppfAllSelectedToSpchComSys
    T_FLOAT** ppfAllSelectedAuxMic;
    T_FLOAT** ppfAllSelectedStdLsp;
    T_FLOAT** ppfAllConvertedToICC;            // [R][iFrameshiftSpchcomsys]
    T_FLOAT** ppfAllConvertedStdMic;           // part pointers into ppfAllConvertedToICC
    T_FLOAT** ppfAllConvertedAuxMic;
    T_FLOAT** ppfAllConvertedStdLsp;
    T_FLOAT** ppfSpchComSysToAuxLsp;           // [iNumAuxLspFromSpchcomsys][iFrameshiftSpchcomsys]
    T_FLOAT** ppfSpchComSysConvertedToAuxLsp;  // [iNumAuxLspFromSpchcomsys][iFrameshift]
    T_FLOAT** ppfComsysIn;   // [1][iFrameshift] phone-downlink channel selected for the evaluation
    T_FLOAT** ppfComsysOut;  // [1][iFrameshift]
    struct tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys;  // null when off
    tTovixAlgCoreSysevalComsys* psComsys;                 // null when off
    tTovixAlgCoreCommonSigsel* psSigselStdMic;
    tTovixAlgCoreCommonSigsel* psSigselAuxMic;
    tTovixAlgCoreCommonSigsel* psSigselStdLsp;
    tTovixAlgCoreCommonSigsel* psSigselPhoneDown;
    tTovixAlgCoreCommonSigsel* psSigselAuxLsp;
    struct tTovixAlgCoreCommonSampleratecon* psSampleratecon;
    T_INT iSampleratconFactor;
    T_INT iSampleratconSlotLength;
    T_INT iSampleratconSlot;
} tTovixAlgCoreSyseval;

// Null on failure (nothing left allocated).  psAmbsim: the ambience
// simulation, null when that family is off.
tTovixAlgCoreSyseval* TovixAlgCoreSysevalInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMicIn,
                                              T_INT iNumAuxMicIn, T_INT iNumPhoneIn, T_INT iNumPhoneOut,
                                              T_INT iNumAuxLspOut, T_INT iNumStdLspOut,
                                              struct tTovixAlgCoreAmbsim* psAmbsim);
// Rows [channels][iFrameshift].  ppfPhoneUp row 0 is replaced while the
// communication evaluation runs; ppfOut [iNumAuxLspOut] is the family's own
// buffer, which the core adds to the auxiliary loudspeakers.
void TovixAlgCoreSysevalProcess(tTovixAlgCoreSyseval* ps, T_FLOAT** ppfStdMic, T_FLOAT** ppfAuxMic,
                                T_FLOAT** ppfStdLsp, T_FLOAT** ppfPhoneDown, T_FLOAT** ppfPhoneUp, T_FLOAT** ppfOut);
// The keys of "syseval.ini" (the writer takes its keys from here).
const tTovixAlgCoreParamTable* TovixAlgCoreSysevalGetTable();
// Rate factors of one frame of the evaluated system against the core's:
// with P = iFrameshift * fSampleRateSpchcomsys and Q = iFrameshiftSpchcomsys *
// fSampleRate, equal products give factor 1 and slot length
// iFrameshiftSpchcomsys; otherwise the factor is Q / P and the slot length
// P / fSampleRate.  0, or 1 when Q is no whole multiple of P (outputs
// untouched).
int TovixAlgCoreSysevalRateFactors(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFrameshiftSpchcomsys,
                                   T_FLOAT fSampleRateSpchcomsys, T_INT* piFactor, T_INT* piSlotLength);
// Test seam: run on the speech-communication evaluation right after it was
// created, before its counts, frame shift and rate are taken over (so a test
// can make the evaluated system run at another rate).  Null in the program;
// set and cleared only while no init runs.
typedef void (*TovixAlgCoreSysevalSpchcomsysHook)(struct tTovixAlgCoreSysevalSpchcomsys* psEval);
void TovixAlgCoreSysevalSetSpchcomsysHook(TovixAlgCoreSysevalSpchcomsysHook pfHook);
// 0 or the first error of an evaluation.
int TovixAlgCoreSysevalReset(tTovixAlgCoreSyseval* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreSysevalFree(tTovixAlgCoreSyseval* ps);

#endif
