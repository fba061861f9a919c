#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGANA_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGANA_H
// ME signal analysis: the post-processed ME signals through the "To Fft"
// selection into an analysis filterbank with the 5-term flat-top window (its
// peaks give sine amplitudes), the "To Spec" selection, the spectrum analyser
// (amplitudes per channel) and the time-domain analysis, whose autotune hands
// gain and delay corrections to the ME pre-processing.  Runs at the ME top's
// processing rate.
//
// Keys (file "medsigpro_mesigpro.ini", prefix "Sigana"): "bActive",
// "bSigselToFftEnabled", "bSigselToSpecEnabled", "bFbAnaEnabled",
// "bSpecEnabled", "bTdAnalysisEnabled", "AnaFBbActive"; the children behind
// "SiganaSigselToFft", "SiganaSigselToSpec", "SiganaSpec" and
// "SiganaTdAnalysis"; the filterbank's own keys without prefix.
//
// Without the filterbank the spectrum analyser takes the sums of the flat-top
// window of the FFT length.
#include "core/common/filterbank_analysis.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/medsigpro/mesigpro_sigana_spectrum.h"
#include "core/medsigpro/mesigpro_sigana_tdana.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSigana
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iFftOrder;              // FFT length
    T_INT iNumBins;
    T_INT iNumChannelsIn;         // iNumMe
    T_INT iNumSppIn;              // kept, not used
    T_INT iNumChannelsFft;        // iNumMe
    T_INT iNumChannelsSpec;       // iNumMe
    T_BOOL bSigselToFftEnabled;
    T_BOOL bSigselToSpecEnabled;
    T_BOOL bFbAnaEnabled;
    T_BOOL bSpecEnabled;
    T_BOOL bTdAnalysisEnabled;
    tTovixAlgCoreComplex** ppcToSpec;   // [spectrum channels][bins]
    tTovixAlgCoreComplex** ppcFft;      // [FFT channels][bins]
    T_FLOAT** ppfToFft;                 // [FFT channels][frameshift]
    T_FLOAT* pfAmplitudeValues;         // [spectrum channels]
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonSigsel* psSigselToFft;
    tTovixAlgCoreCommonSigsel* psSigselToSpec;
    tTovixAlgCoreMedsigproMesigproSiganaSpec* psSpec;
    tTovixAlgCoreMedsigproMesigproSiganaTdana* psTdana;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
} tTovixAlgCoreMedsigproMesigproSigana;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSiganaGetType();

tTovixAlgCoreMedsigproMesigproSigana* TovixAlgCoreMedsigproMesigproSiganaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSppIn, T_INT iFftOrder, T_INT iNumBins);
// ppfIn [iNumMe][frameshift]; ppfSpp not read; ppcSupplementary may be null
// (it has no channels); psExtcon may be null.
void TovixAlgCoreMedsigproMesigproSiganaProcess(tTovixAlgCoreMedsigproMesigproSigana* ps, T_FLOAT** ppfIn,
                                                T_FLOAT** ppfSpp, tTovixAlgCoreComplex** ppcSupplementary,
                                                tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon);
int TovixAlgCoreMedsigproMesigproSiganaReset(tTovixAlgCoreMedsigproMesigproSigana* ps);
int TovixAlgCoreMedsigproMesigproSiganaFree(tTovixAlgCoreMedsigproMesigproSigana* ps);

#endif
