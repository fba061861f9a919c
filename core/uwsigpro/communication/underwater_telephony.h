#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_H
// Analog underwater telephony: a half-duplex speech link worked in the
// short-time spectral domain.  Transmit path: microphone analysis, band
// limit, shift up into the transmission band, all microphones summed into one
// projector spectrum, synthesis.  Receive path: hydrophone analysis, the first
// hydrophone channel to every loudspeaker, shift down, synthesis.  The talk
// flags choose the path every frame (anybody talking: transmit, else
// receive); the test mode runs both.
//
// Stages (each created when its enable is set, the others pass the
// spectrum on): filterbanks, speech enhancement ("SpeechEnh"), bandpasses
// ("MicBandpass", "HydBandpassCh<c>"), frequency shifts ("Modulation",
// "Demodulation"), near-end listening enhancement ("Nele"), talk intention
// ("TalkInt"; without it every talk flag is 1) and the post-processing
// (projector synthesis and limiter).  The near-end listening enhancement's
// noise-dependent gain and the talk intention's voice detection read the
// noise estimate of the speech enhancement; without it (speech enhancement
// or its noise suppression not created) the gain is left out and the voice
// detection finds nobody talking, with a warning at init.
//
// Keys, file "sonar_processing_underwatertelephony.ini", no prefix: the
// enables and switches of TovixAlgCoreUnderwaterTelephonyTable(), the stages'
// switches of TovixAlgCoreUnderwaterTelephonyStageSwitchTable(); the frequency
// shifts read their keys behind "Modulation" and "Demodulation".
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/freqshiftbasic.h"
#include "core/uwsigpro/communication/underwater_telephony_bandpass.h"
#include "core/uwsigpro/communication/underwater_telephony_nele.h"
#include "core/uwsigpro/communication/underwater_telephony_postproc.h"
#include "core/uwsigpro/communication/underwater_telephony_speechenh.h"
#include "core/uwsigpro/communication/underwater_telephony_talkint.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreUnderwaterTelephony
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_INT iNumHydChannels;
    T_INT iNumMicChannels;
    T_INT iNumLspChannels;
    T_INT iNumProjChannels;
    T_FLOAT fSampleRate;
    T_BOOL PostprocessingEnabled;
    T_BOOL FbSynMicEnabled;
    T_BOOL FbAnaHydroEnabled;
    T_BOOL FbAnaMicEnabled;
    T_BOOL HydroBandpassEnabled;
    T_BOOL MicBandpassEnabled;
    T_BOOL SpeechEnhEnabled;
    T_BOOL NeleEnabled;
    T_BOOL DemodulatorEnabled;
    T_BOOL ModulatorEnabled;
    T_BOOL TalkIntEnabled;
    T_INT iFftSize;
    T_INT iNumBins;                          // K = N/2 + 1
    T_BOOL HydroBandpassActive;
    T_BOOL bMicPathActive;                   // transmit path on in this frame
    T_BOOL bHydPathActive;                   // receive path on in this frame
    T_BOOL TestmodeActive;                   // both paths every frame
    tTovixAlgCoreComplex** ppcMicAnaFbToBp;    // [mic][K]
    tTovixAlgCoreComplex** ppcMicSpeechEnhOut; // [mic][K]
    tTovixAlgCoreComplex** ppcMicBpToMod;      // [mic][K]
    tTovixAlgCoreComplex** ppcMicModOut;       // [mic][K]
    tTovixAlgCoreComplex** ppcMicModToSynFb;   // [proj][K], row 0 used
    tTovixAlgCoreComplex** ppcHydAnaFbToBp;    // [hyd][K]
    tTovixAlgCoreComplex** ppcHydBpToDeMod;    // [lsp][K]
    tTovixAlgCoreComplex** ppcHydDeModToNele;  // [lsp][K]
    tTovixAlgCoreComplex** ppcHydNeleToSynFb;  // [lsp][K]
    T_BOOL* ppbTalkInttoOutput;                // [mic] talk flag per microphone
    tTovixAlgCoreCommonFilterbankSynthesis* psFbSynLsp;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAnaMic;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAnaHyd;
    tTovixAlgCoreUnderwaterTelephonyBandpass** ppsUnderwaterTelephonyBpHyd;  // [lsp]
    tTovixAlgCoreUnderwaterTelephonyBandpass* psMicBandpass;
    tTovixAlgCoreUnderwaterTelephonySpeechEnh* psSpeechEnh;
    tTovixAlgCoreUnderwaterTelephonyNele* psNele;
    tTovixAlgCoreCommonFreqshiftbasic* psModulation;
    tTovixAlgCoreCommonFreqshiftbasic* psDemodulation;
    tTovixAlgCoreUnderwaterTelephonyTalkInt* psTalkInt;
    tTovixAlgCoreUnderwaterTelephonyPostproc* psPostproc;  // projector output
} tTovixAlgCoreUnderwaterTelephony;

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyTable();
// The switches of the created filterbanks and frequency shifts
// ("FbAnaMicActive", ...; read after the stages are created), and the
// post-processing's switches as the file holds them (not read back).
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyStageSwitchTable();
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyPostprocSwitchTable();

// Null on failure (each failure printed at level 3).
tTovixAlgCoreUnderwaterTelephony* TovixAlgCoreUnderwaterTelephonyInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumMicChannels, T_INT iNumHydChannels,
                                                                      T_INT iNumProjChannels, T_INT iNumLspChannels,
                                                                      T_INT iFftSize);
// Frames of iFrameshift samples: ppfHydIn [hyd], ppfMicIn [mic] (both may be
// filtered in place), ppfProjOut [proj], ppfLspOut [lsp], written.
void TovixAlgCoreUnderwaterTelephonyProcess(tTovixAlgCoreUnderwaterTelephony* ps, T_FLOAT** ppfHydIn,
                                            T_FLOAT** ppfMicIn, T_FLOAT** ppfProjOut, T_FLOAT** ppfLspOut);
int TovixAlgCoreUnderwaterTelephonyReset(tTovixAlgCoreUnderwaterTelephony* ps);
int TovixAlgCoreUnderwaterTelephonyFree(tTovixAlgCoreUnderwaterTelephony* ps);

#endif
