#ifndef TOVIX_CORE_UWSIGPRO_UWSIGPRO_H
#define TOVIX_CORE_UWSIGPRO_UWSIGPRO_H
// Underwater family top.  Three signal paths and two side modules:
//  - target detection: hydrophones -> input selection -> down-conversion
//    (converter or slot sub-sampling) -> sonar -> up-conversion -> output
//    selection -> projectors;
//  - hydrophone and microphone telephony: selections and conversions around
//    the underwater communication, whose two outputs go back to the
//    projectors (speech to send) and the loudspeakers (speech received);
//  - the recorded-ping reader, whose output replaces the sonar's converted
//    hydrophone input while it runs and which sets the sonar's ping interval;
//  - the GPS module, once per frame without signals.
// With a target-detection frame longer than the core's (conversion factor
// above 1) each core frame fills one slot of the sonar's frame and the
// sonar runs once per completed frame.
//
// Configuration "uwsigpro.ini" (no prefix): the switches, the input-stream
// delay, the nine path flags, the target-detection clock and channels, the
// children's active bytes, the converters' keys ("iNumBiquads",
// "bSamplerateconDown...Active", "bZeroPadding", "fSrcSonarBiquad%db0" ...),
// and the six selections' sections.
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/gps.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/uwsigpro_paths.h"

// The three paths, in the order the init builds and the frame runs them.
enum
{
    TOVIX_UWSIGPRO_PATH_TARGET_DETECT = 0,
    TOVIX_UWSIGPRO_PATH_HYD_TELEPHONY = 1,
    TOVIX_UWSIGPRO_PATH_MIC_TELEPHONY = 2,
    TOVIX_UWSIGPRO_NUM_PATHS = 3
};

// The six selections: each path's input and output end.
enum
{
    TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN = 0,
    TOVIX_UWSIGPRO_SEL_TARGET_DETECT_OUT = 1,
    TOVIX_UWSIGPRO_SEL_HYD_TELEPHONY_IN = 2,
    TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_PROJ = 3,
    TOVIX_UWSIGPRO_SEL_MIC_TELEPHONY_IN = 4,
    TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_LSP = 5,
    TOVIX_UWSIGPRO_NUM_SELS = 6
};

typedef struct tTovixAlgCoreUwsigpro
{
    T_BOOL bActive;                      // "SonarSignalProcessingActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // "Signalsel", "Signalsel hyd.", "Signalsel mic.", "Sampleratecon",
    // "Sampleratecon hyd.", "Sampleratecon mic."
    tTovixAlgCoreMemManagement* apsMemSignalsel[TOVIX_UWSIGPRO_NUM_PATHS];
    tTovixAlgCoreMemManagement* apsMemSampleratecon[TOVIX_UWSIGPRO_NUM_PATHS];
    T_INT eSoundHw;                      // TovixUwsigproSoundHw
    T_INT iSoundcardFramebuffer;         // samples
    T_FLOAT fCustomInputstreamDelayInSeconds;
    T_FLOAT fInputStreamDelay;           // s, handed to the sonar
    T_BOOL bGpsEnabled, bPelmaronEnabled, bSonarEnabled, bUnderwaterCommunicationEnabled;
    T_BOOL bSignalselInputTargetDetectEnabled, bSignalselOutputTargetDetectEnabled,
        bSamplerateconInputOutputTargetDetectEnabled;
    T_BOOL bSignalselInputHydroTelephonyEnabled, bSignalselOutputHydroTelephonyEnabled,
        bSamplerateconInputOutputHydroTelephonyEnabled;
    T_BOOL bSignalselInputMicTelephonyEnabled, bSignalselOutputMicTelephonyEnabled,
        bSamplerateconInputOutputMicTelephonyEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFrameshiftTargetDetect;
    T_FLOAT fSampleRateTargetDetect;
    T_INT iFrameshiftTelephony;
    T_FLOAT fSampleRateTelephony;
    T_INT iNumHydIn, iNumProjOut, iNumMicIn, iNumLspOut;
    T_INT iNumHydToTarDetect, iNumTarDetectToProj;
    T_INT iNumHydToTelephony, iNumMicToTelephony, iNumTelephonyToProj, iNumTelephonyToLsp;
    T_INT iFourFrameLength;
    tTovixUwsigproPathClock asPathClock[TOVIX_UWSIGPRO_NUM_PATHS];
    tTovixAlgCoreCommonSigsel* apsSignalsel[TOVIX_UWSIGPRO_NUM_SELS];            // null when off
    tTovixAlgCoreCommonSampleratecon* apsSampleratecon[TOVIX_UWSIGPRO_NUM_PATHS];  // null when off
    tTovixAlgCoreUwsigproPelmaron* psPelmaron;
    tTovixAlgCoreUwsigproGps* psGps;
    tTovixAlgCoreSonar* psSonar;
    tTovixAlgCoreUnderwaterCommunication* psUnderwaterCommunication;
    T_INT iPelmaronRowsRefused;          // reader rows the sonar has no channel for (said once)
    T_FLOAT** ppfHydSelectedToSonar;                     // [iNumHydToTarDetect][iFrameshift]
    T_FLOAT** ppfHydSigselToSampconv;                    // [iNumHydToTelephony][iFrameshift]
    T_FLOAT** ppfMicSigselToSampconv;                    // [iNumMicToTelephony][iFrameshift]
    T_FLOAT** ppfHydConvertedToSonar;                    // [iNumHydToTarDetect][iFrameshiftTargetDetect]
    T_FLOAT** ppfHydSampconvToUnderwatertelephony;       // [iNumHydToTelephony][iFrameshiftTelephony]
    T_FLOAT** ppfMicSampconvToUnderwatertelephony;       // [iNumMicToTelephony][iFrameshiftTelephony]
    T_FLOAT** ppfSonarToProj;                            // [iNumTarDetectToProj][iFrameshiftTargetDetect]
    T_FLOAT** ppfHydUnderwatertelephonyToLsp;            // [iNumTelephonyToLsp][iFrameshiftTelephony]
    T_FLOAT** ppfMicUnderwatertelephonyToProj;           // [iNumTelephonyToProj][iFrameshiftTelephony]
    T_FLOAT** ppfSonarConvertedToProj;                   // [iNumTarDetectToProj][iFrameshift]
    T_FLOAT** ppfHydUnderwatertelephonyConvertedToLsp;   // [iNumTelephonyToLsp][iFrameshift]
    T_FLOAT** ppfMicUnderwatertelephonyConvertedToProj;  // [iNumTelephonyToProj][iFrameshift]
    // One-signal frames handed to the selections ([signal] -> rows).
    T_FLOAT** apppfSelIn[TOVIX_UWSIGPRO_NUM_SELS][1];
    T_FLOAT** apppfSelOut[TOVIX_UWSIGPRO_NUM_SELS][1];
} tTovixAlgCoreUwsigpro;

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproGetType();
// The key of the converters' biquad count (one for all three converters), for
// the writer of "uwsigpro.ini".
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproConverterKeysTable();
// One converter's keys (owner: the converter, prefix: the path's name, see
// below): "bSamplerateconDown%pActive", "bSamplerateconUp%pActive", and
// without prefix "bZeroPadding", "fSrcSonarBiquad%db%d" (b0 .. b2) and
// "fSrcSonarBiquad%da%d" (a1, a2).
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproConverterParamTable();
// The path's name in its converter's keys ("TarDetect", ...).
const char* TovixAlgCoreUwsigproConverterKeyPrefix(int iPath);
// "bSonarActive" (owner: the family, the sonar's bActive).
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproChildActiveParamTable();
// "bUnderwaterTelephonyActive", also read as "bUnderwaterCommunicationActive"
// (owner: the family, the communication's bActive).
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproCommunicationActiveParamTable();
// Keys the writer shows the built children's switches under that no reader
// reads: the pelmaron's, an input and an output selection's (entries 0, 1, 2,
// each of any module struct, whose first byte is its switch).
enum
{
    TOVIX_UWSIGPRO_SHOWN_PELMARON = 0,
    TOVIX_UWSIGPRO_SHOWN_SEL_INPUT = 1,
    TOVIX_UWSIGPRO_SHOWN_SEL_OUTPUT = 2
};
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproShownActivationTable();

// Null on failure (a child, a selection, a converter, a path clock that is
// no integer fraction of the core's, or memory), with level-3 messages.
tTovixAlgCoreUwsigpro* TovixAlgCoreUwsigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_INT iNumHydIn, T_INT iNumProjOut,
                                                T_INT iNumMicIn, T_INT iNumLspOut);
// One core frame: ppfHydIn [iNumHydIn][F], ppfMicIn [iNumMicIn][F] ->
// ppfProj [iNumProjOut][F], ppfLsp [iNumLspOut][F] (both overwritten).
void TovixAlgCoreUwsigproProcess(tTovixAlgCoreUwsigpro* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn,
                                 T_FLOAT** ppfProj, T_FLOAT** ppfLsp);
// 0 or the first child's error.
int TovixAlgCoreUwsigproReset(tTovixAlgCoreUwsigpro* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreUwsigproFree(tTovixAlgCoreUwsigpro* ps);

#endif
