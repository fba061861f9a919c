#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGPRO_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGPRO_H
// Frequency-domain processing of the ME chain ("Sigpro"): the pre-processed
// ME and SPP frames are transformed by analysis filterbanks, the noise
// references are selected from the SPP spectra, the subbands around each
// carrier are shifted to base band, frequency-demodulated, weighted by the
// combiner under its control, and the combined base-band subbands are
// re-synthesised as the lowest bins of the ME output frames (a low-pass
// signal at the processing rate).
//
// Keys behind "Sigpro" in "medsigpro_mesigpro.ini": "bActive" (default off),
// "bCombinerControlEnabled", "bCombinerFreqEnabled", "bPostEqMeEnabled",
// "bNoiseReductionEnabled", "bDemodulationEnabled",
// "bSubbandSelectionEnabled", "iNumSubbandsOut", "iNumFramesStartUp".
// Children read their own keys: "SigproSigsel", "SigproSubselMe",
// "SigproSubselRef", "SigproSubselSignalRef", "SigproFreqdemodulation",
// "SigproCombiner", "SigproCombcon", "SigproNoisered"; the filterbanks read theirs without
// prefix.
//
// The post equaliser (with "bPostEqMeEnabled") is the common frequency-domain
// equaliser on the base-band subbands of the ME channels, named
// "SigproPostMe" followed by the FFT size in use (e.g. "SigproPostMe1024"):
// its keys and parameter files carry that name (fd_equalizer.h), and it
// reads its switch "bActive" under that name ("SigproPostMe1024bActive";
// without the key it stays on, as the equaliser starts).  It is not reset
// with the stage (its phase history runs on).
//
// The bin count follows the final FFT size (the FFT is raised to the
// frameshift when smaller); iNumSubbandsOut is limited to the bins.  Stage
// switches are read once per frame (a tab may write them while frames run).
#include "core/common/combiner.h"
#include "core/common/fd_equalizer.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/medsigpro/mesigpro_freqdemod.h"
#include "core/medsigpro/mesigpro_noisered.h"
#include "core/medsigpro/mesigpro_subsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSigpro
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bDemodulationEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMe;
    T_INT iNumSpp;
    T_INT iNumRef;              // equal to iNumSpp
    T_BOOL bFilterbanks;        // always set
    T_INT iFftSize;
    T_INT iNumBins;             // iFftSize / 2 + 1
    T_INT iNumPreEmphasis;      // 0
    T_BOOL bLowDelay;           // off
    T_INT iSynWindowLength;     // iFftSize
    T_BOOL bNoiseSignalSelection;
    T_BOOL bNoiseReductionEnabled;
    T_BOOL bSubbandSelectionEnabled;
    T_INT iNumSubbandsOut;      // K, 1..bins
    T_BOOL bPostEqMeEnabled;
    T_BOOL bCombinerFreqEnabled;
    T_BOOL bCombinerControlEnabled;
    T_INT iNumFramesStartUp;
    T_FLOAT fWindowPower;       // sum of the squared analysis window
    tTovixAlgCoreComplex** ppcSpecMeIn;       // [ME][bins]
    tTovixAlgCoreComplex** ppcSpecMeOut;      // [ME][bins]
    tTovixAlgCoreComplex** ppcSpecMeInSub;    // [ME][K]
    tTovixAlgCoreComplex** ppcSpecMeOutSub;   // [ME][K]
    tTovixAlgCoreComplex** ppcSpecMeCombinedOutSub;  // [ME][K]
    tTovixAlgCoreComplex** ppcSpecSpp;        // [Spp][bins]
    tTovixAlgCoreComplex** ppcSpecRef;        // [Ref][bins]
    tTovixAlgCoreComplex** ppcSpecSignalRef;  // [ME][bins]
    tTovixAlgCoreComplex** ppcSpecRefSub;     // [Ref][K]
    tTovixAlgCoreComplex** ppcSpecSignalRefSub;  // [ME][K]
    T_FLOAT** ppfCorrelations;                // [ME][ME]
    T_FLOAT*** pppfNoiseCorrelation;          // [ME][ME][K]
    tTovixAlgCoreComplex** apcSigselIn[1];    // the selection's input signal (the SPP spectra)
    tTovixAlgCoreComplex** apcSigselOut[2];   // its outputs (references, signal references)
    T_INT iFrameCounter;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbMe;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbMe;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbSpp;
    tTovixAlgCoreCommonFdEqualizer* psPostEqMe;  // with bPostEqMeEnabled
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* psFreqdemod;
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubselMe;
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubselRef;
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubselSignalRef;
    tTovixAlgCoreCommonCombiner* psCombiner;
    tTovixAlgCoreMedsigproMesigproSigproCombcon* psCombcon;
    tTovixAlgCoreCommonSigsel* psSigsel;
    tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered;
} tTovixAlgCoreMedsigproMesigproSigpro;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproGetType();
// The post equaliser's own switch, read under the equaliser's name
// ("SigproPostMe" and the FFT size), for writers.
const tTovixAlgCoreParamTable* TovixAlgCoreMedsigproMesigproSigproPostEqTable();

// Null on failure.  iNumBins is accepted for the caller's sake; the bins are
// derived from the FFT size actually used.
tTovixAlgCoreMedsigproMesigproSigpro* TovixAlgCoreMedsigproMesigproSigproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSpp, T_INT iFftSize, T_INT iNumBins);
// ppfMe [ME][R], ppfSpp [Spp][R], ppfOut [ME][R] (written).
void TovixAlgCoreMedsigproMesigproSigproProcess(tTovixAlgCoreMedsigproMesigproSigpro* ps, T_FLOAT** ppfMe,
                                                T_FLOAT** ppfSpp, T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproMesigproSigproReset(tTovixAlgCoreMedsigproMesigproSigpro* ps);
int TovixAlgCoreMedsigproMesigproSigproFree(tTovixAlgCoreMedsigproMesigproSigpro* ps);

#endif
