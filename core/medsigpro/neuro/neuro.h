#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NEURO_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NEURO_H
// Neurology top: the medical family's child for neurological signals.  The
// medical inputs split into ENG, MNG, EMG and accelerometer rows (through a
// signal selection, or fixed in that order); each path runs at its own
// reduced rate through integer-rate converters; the ENG and MNG rows feed
// the nerve analysis, whose output rows become the medical outputs (row 0
// reshaped into clean pulses), the accelerometer and EMG rows the tremor
// analysis.  Microphone and loudspeaker paths are plumbed through
// selection and conversion only.
//
// Configuration "medsigpro_neuro.ini", no prefix; the selections read their
// own sections under their keys.  Channel counts are 0..64 (a value outside
// keeps its default with a message).  A microphone or nerve path runs at a
// reduced rate only when both its converters exist: an input converter
// whose output converter is not made is switched off with a warning.
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/neuro/nerve_analysis.h"
#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuro
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumAuxMicIn;
    T_INT iNumMedIn;
    T_INT iNumAuxLspOut;
    T_INT iNumMedOut;
    T_BOOL bNeuroNerveAnalysis;
    T_BOOL bNeuroTremorAnalysisEnabled;
    T_BOOL bSignalselAuxMicToNerveAnalysisEnabled;
    T_INT iNumMicChannels;
    T_BOOL bSignalselEnhMedToNerveAnalysisEnabled;
    T_INT iNumENGIn;
    T_INT iNumMNGIn;
    T_INT iNumNerveChannels;
    T_INT iNumEMGIn;
    T_INT iNumAccIn;
    T_INT iNumTremorChannels;
    T_BOOL bSignalselNerveAnalysisToAuxLspEnabled;
    T_INT iNumLspChannels;
    T_BOOL bSignalselNerveAnalysisToMedOutEnabled;
    T_INT iNumMedOutChannels;
    T_BOOL bSamplerateconMedToNerveAnalysisEnabled;
    T_BOOL bSamplerateconMedToTremorAnalysisEnabled;
    T_BOOL bSamplerateconAuxMicToNerveAnalysisEnabled;
    T_BOOL bSamplerateconNeuroAuxLspEnabled;
    T_BOOL bSamplerateconNeuroMedOutEnabled;
    T_INT iFrameshiftNerve;
    T_INT iFrameshiftMic;
    T_INT iFrameshiftTremor;
    T_FLOAT fSampleRateNerve;
    T_FLOAT fSampleRateTremor;
    T_FLOAT fSampleRateMic;
    T_INT iDownSampleFactorMicLsp;
    T_INT iDownSampleFactorMed;
    T_INT iDownSampleFactorMedTremor;
    T_FLOAT fPulseAmplitude;                 // largest nerve output sample of the frame, 2 at first
    T_FLOAT** ppfMicSelectedToSRC;           // [mic][F]
    T_FLOAT** ppfNeuroMicIn;                 // [mic][F mic]
    T_FLOAT** ppfSelectedToSRC;              // [ENG + MNG][F]
    T_FLOAT** ppfEngSelectedToSRC;           // row view
    T_FLOAT** ppfMngSelectedToSRC;           // row view
    T_FLOAT** ppfSelectedToSRCTremorMedIn;   // [EMG + acc][F]
    T_FLOAT** ppfEmgSelectedToSRC;           // [EMG][F]
    T_FLOAT** ppfAccSelectedToSRC;           // [acc][F]
    T_FLOAT** ppfNeuroMedIn;                 // [ENG + MNG][F nerve]
    T_FLOAT** ppfEngNeuroMedIn;              // row view
    T_FLOAT** ppfMngNeuroMedIn;              // row view
    T_FLOAT** ppfTremorMedIn;                // [EMG + acc][F tremor]
    T_FLOAT** ppfEmgTremorMedIn;             // [EMG][F tremor]
    T_FLOAT** ppfAccTremorMedIn;             // [acc][F tremor]
    T_FLOAT** ppfNeuroLspOut;                // [lsp][F mic] (nothing writes it)
    T_FLOAT** ppfNeuroMedOut;                // [med out][F nerve]
    T_FLOAT** ppfMicSRCToSelected;           // [lsp out][F]
    T_FLOAT** ppfMedOutputUpNeuro;           // [med out][F]
    T_FLOAT** apppfMedSelOut[4];             // the medical selection's outputs: ENG, MNG, EMG, acc rows
    tTovixAlgCoreNeuroNerveAnalysis* psNerveAnalysis;
    tTovixAlgCoreNeuroTremorAnalysis* psTremorAnalysis;
    tTovixAlgCoreCommonSigsel* psSigselMicIn;
    tTovixAlgCoreCommonSigsel* psSigselEnhMedIn;
    tTovixAlgCoreCommonSigsel* psSigselLspOut;
    tTovixAlgCoreCommonSigsel* psSigselMedOut;
    tTovixAlgCoreCommonSampleratecon* psSrcMicIn;
    tTovixAlgCoreCommonSampleratecon* psSrcNerveIn;
    tTovixAlgCoreCommonSampleratecon* psSrcTremorIn;
    tTovixAlgCoreCommonSampleratecon* psSrcLspOut;
    tTovixAlgCoreCommonSampleratecon* psSrcMedOut;
} tTovixAlgCoreNeuro;

// Key "Neuro".
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroSettings();

// Null when the module cannot be made, the arguments are unusable, or a
// child or buffer cannot be made (the child's level-3 message; nothing left
// behind): a returned struct is always complete.
tTovixAlgCoreNeuro* TovixAlgCoreNeuroInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                          T_INT iNumAuxLspOut, T_INT iNumMedOut);
// Every row iFrameshift samples.
void TovixAlgCoreNeuroProcess(tTovixAlgCoreNeuro* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfLspOut,
                              T_FLOAT** ppfMedOut);
int TovixAlgCoreNeuroReset(tTovixAlgCoreNeuro* ps);
// Row 0 of the medical outputs as clean pulses: a sample above half the
// amplitude becomes the amplitude, every other sample 0.
void TovixAlgCoreNeuroShapePulses(T_FLOAT* pfRow, T_INT iLength, T_FLOAT fAmplitude);
int TovixAlgCoreNeuroFree(tTovixAlgCoreNeuro* ps);

#endif
