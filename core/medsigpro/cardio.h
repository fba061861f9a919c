#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_H
// Cardiology top module (key "Card", long name "Cardiology"), the cardiology
// child of the medical top.  Each frame the enhanced medical input goes to
// the cardiology container at the full rate.  Beside it the module keeps a
// signal path of its own for plotting: input selections form a one-channel
// microphone signal and a 24-channel medical block (12 ECG rows, then 12 MCG
// rows), optionally down-converted by an integer factor (1, 2, 3, 4, 5, 32
// or 344, dividing the frameshift); on the output side the module's own
// loudspeaker and medical output signals, which nothing writes (zeros), are
// optionally up-converted and selected onto the outputs.
//
// Configuration "medsigpro_cardio.ini", keys without prefix, read once at
// init: the five selection and container switches, the two down-conversion
// switches and their factors "iDownSampleFactorMicLsp" and
// "iDownSampleFactorMed" (default 2).
//
// A selection, converter or container that cannot be created has its switch
// cleared with a level-3 message and the other parts are still created, so
// that process, reset and free never meet a missing part; a converter that
// fails takes its path back to the full rate.  Init fails (null) only when
// the module or one of its buffers cannot be allocated.
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardio
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMedIn;
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;
    T_INT iNumMedOut;
    T_INT iNumCardioMedChannels;       // 24
    T_INT iNumCardioLspChannels;       // = iNumAuxLspOut
    T_INT iNumCardioMedOutChannels;    // = iNumMedOut
    T_BOOL bCardSigProEnabled;
    T_BOOL bSignalselEnhMedToCardioEnabled;
    T_INT iNumEnhMedChannelsIn;        // = iNumMedIn
    T_INT iNumEcgInChannels;           // 12
    T_INT iNumMcgInChannels;           // 12
    T_BOOL bSignalselAuxMicToCardioEnabled;
    T_INT iNumMicChannels;             // 1
    T_BOOL bSignalselCardioToAuxLspEnabled;
    T_BOOL bSignalselCardioToMedOutEnabled;
    T_BOOL bSamplerateconCardioMedInMedOutEnabled;
    T_FLOAT fSampleRateMed;
    T_BOOL bSamplerateconCardioAuxMicLSPEnabled;
    T_FLOAT fSampleRateMic;
    T_INT iDownSampleFactorMicLsp;
    T_INT iDownSampleFactorMed;
    T_INT iFrameshiftMed;
    T_INT iFrameshiftMic;
    T_BOOL bSamplerateconCardioLspUpEnabled;
    T_BOOL bSamplerateconCardioMedOutUpEnabled;
    T_FLOAT** ppfEcgSelected;          // rows 0 .. 11 of ppfSelectedToSRC (view)
    T_FLOAT** ppfMcgSelected;          // rows 12 .. 23 of ppfSelectedToSRC (view)
    T_FLOAT** ppfSelectedToSRC;        // [24][iFrameshift]
    T_FLOAT** ppfMicSelectedToCardio;  // [1][iFrameshift]
    T_FLOAT** ppfCardioMedIn;          // [24][iFrameshiftMed]
    T_FLOAT** ppfEcgCardioMedIn;       // views into ppfCardioMedIn
    T_FLOAT** ppfMcgCardioMedIn;
    T_FLOAT** ppfCardioMicIn;          // [1][iFrameshiftMic]
    T_FLOAT** ppfLspOutputCardio;      // [iNumCardioLspChannels][iFrameshift]
    T_FLOAT** ppfMedOutputCardio;      // [iNumCardioMedOutChannels][iFrameshift]
    T_FLOAT** ppfLspOutputUpCardio;    // [iNumAuxLspOut][iFrameshift]
    T_FLOAT** ppfMedOutputUpCardio;    // [iNumMedOut][iFrameshift]
    tTovixAlgCoreCardioSigpro* psSigpro;
    tTovixAlgCoreCommonSigsel* psSigselMicIn;
    tTovixAlgCoreCommonSigsel* psSigselEnhMedIn;
    tTovixAlgCoreCommonSigsel* psSigselLspOut;
    tTovixAlgCoreCommonSigsel* psSigselMedOut;
    tTovixAlgCoreCommonSampleratecon* psSrcMicDown;
    tTovixAlgCoreCommonSampleratecon* psSrcMedDown;
    tTovixAlgCoreCommonSampleratecon* psSrcLspUp;
    tTovixAlgCoreCommonSampleratecon* psSrcMedOutUp;
    // Signal lists of the selections (one signal each side, the medical block
    // as two signals).
    T_FLOAT** apppfMedSelOut[2];
} tTovixAlgCoreCardio;

// Key "Card", its buffers and its ten keys (no prefix).
const tTovixAlgCoreModuleType* TovixAlgCoreCardioGetType();

tTovixAlgCoreCardio* TovixAlgCoreCardioInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                            T_INT iNumAuxLspOut, T_INT iNumMedOut);
// ppfAuxMicIn [iNumAuxMicIn][F], ppfMedIn [iNumMedIn][F] in; ppfLspOut
// [iNumAuxLspOut][F], ppfMedOut [iNumMedOut][F] out.
void TovixAlgCoreCardioProcess(tTovixAlgCoreCardio* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn,
                               T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut);
int TovixAlgCoreCardioReset(tTovixAlgCoreCardio* ps);
int TovixAlgCoreCardioFree(tTovixAlgCoreCardio* ps);

#endif
