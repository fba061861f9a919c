#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_H
// The underwater communication node under the underwater top: the speech
// communication (analog and MAD telephony on the hydrophone, microphone,
// projector and loudspeaker frames) and the data modem (a closed loop of its
// own).  Which branches exist is read once at init from
// "sonar_processing_underwatercommunication.ini".
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "core/uwsigpro/communication/uwd.h"

struct tTovixAlgCoreConfig;

typedef struct tTovixAlgCoreUwcSpeechComm
{
    T_BOOL bUnderwaterSpeechCommActive;  // "bUnderwaterSpeechCommActive", default 1
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMicChannels, iNumHydChannels, iNumProjChannels, iNumLspChannels, iFftSize;
    T_BOOL bAnalogCommEnabled;  // "bAnalogCommEnabled", default 1
    T_BOOL bMadCommEnabled;     // "bMadCommEnabled", default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreUnderwaterTelephony* psAnalogTelephony;  // null when not created
    // Null when not created.  With both telephonies it runs second on the
    // same outputs, so its frames replace the analog ones (init warns).
    tTovixAlgCoreUwcMadComm* psMadComm;
} tTovixAlgCoreUwcSpeechComm;

typedef struct tTovixAlgCoreUnderwaterCommunication
{
    // "bCommunicationActive" of the module's file; after init the underwater
    // top overwrites it from its own file ("bUnderwaterTelephonyActive").
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bUnderwaterSpeechCommEnabled;  // default 0
    T_BOOL bUnderwaterDataCommEnabled;    // default 0
    T_INT iNumMicChannels, iNumHydChannels, iNumProjChannels, iNumLspChannels;
    T_INT iFftSize;
    tTovixAlgCoreUwcSpeechComm* psSpeechComm;
    tTovixAlgCoreUwd* psDataComm;
} tTovixAlgCoreUnderwaterCommunication;

tTovixAlgCoreUnderwaterCommunication* TovixAlgCoreUnderwaterCommunicationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMicChannels, T_INT iNumHydChannels, T_INT iNumProjChannels, T_INT iNumLspChannels,
    T_INT iFftSize);
// ppfHydIn [hyd][F], ppfMicIn [mic][F] -> ppfProjOut [proj][F], ppfLspOut [lsp][F].
void TovixAlgCoreUnderwaterCommunicationProcess(tTovixAlgCoreUnderwaterCommunication* ps, T_FLOAT** ppfHydIn,
                                                T_FLOAT** ppfMicIn, T_FLOAT** ppfProjOut, T_FLOAT** ppfLspOut);
int TovixAlgCoreUnderwaterCommunicationReset(tTovixAlgCoreUnderwaterCommunication* ps);
int TovixAlgCoreUnderwaterCommunicationFree(tTovixAlgCoreUnderwaterCommunication* ps);
// Keys of the module's file: the node's three and the speech node's one
// (its "bUnderwaterSpeechCommActive"), and the data modem's switch as the
// file writes it ("bUnderwaterDataCommActive", read by no module).
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterCommunicationTable();
const tTovixAlgCoreParamTable* TovixAlgCoreUwcSpeechCommTable();
const tTovixAlgCoreParamTable* TovixAlgCoreUwdActivationTable();

tTovixAlgCoreUwcSpeechComm* TovixAlgCoreUwcSpeechCommInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psList, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumMicChannels,
                                                          T_INT iNumHydChannels, T_INT iNumProjChannels,
                                                          T_INT iNumLspChannels, T_INT iFftSize);
void TovixAlgCoreUwcSpeechCommProcess(tTovixAlgCoreUwcSpeechComm* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn,
                                      T_FLOAT** ppfProjOut, T_FLOAT** ppfLspOut);
int TovixAlgCoreUwcSpeechCommReset(tTovixAlgCoreUwcSpeechComm* ps);
int TovixAlgCoreUwcSpeechCommFree(tTovixAlgCoreUwcSpeechComm* ps);

#endif
