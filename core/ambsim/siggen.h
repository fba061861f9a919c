#ifndef TOVIX_CORE_AMBSIM_SIGGEN_H
#define TOVIX_CORE_AMBSIM_SIGGEN_H
// Signal analysis and generation of the ambience simulation: white noise
// spectra (noise generator) are shaped by the smoothed magnitude envelopes
// of the reference spectra (subband gain control), and a signal selection
// puts either the shaped noise or the ambiance loudspeaker spectra on each
// output channel.
//
// Keys (under the parent prefix and the module key, "AmbsimSiggen"):
// "bActive", "bNoisegenEnabled", "bSubgainEnabled"; the noise generator's
// "Noisegen" + "bActive"; the subband gain control's keys under "Subgain"
// (TovixAlgCoreAmbsimSiggenSubgainReadConfig); the selection's keys under
// "SignalselSiggen".
//
// References are grouped into iNumCluster clusters in index order, and so
// are the loudspeakers: loudspeaker cluster c takes the envelope of
// reference cluster c.  The noise generator draws from a generator of its
// own.  Process allocates, locks and logs nothing.
#include "core/common/sigsel.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreAmbsimSiggenNoisegen
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iFrameshift;
    T_INT iNumAuxLspOut;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixPalRng sRng;                    // the noise's own generator
} tTovixAlgCoreAmbsimSiggenNoisegen;

typedef struct tTovixAlgCoreAmbsimSiggenSubgain
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumAuxMicIn;                   // reference channels
    T_INT iNumAuxLspOut;                  // loudspeaker channels
    T_BOOL bRefTimeSmoothEnabled;
    T_FLOAT fSmoothingBetaTime;           // memory of the time stages, 0..1
    T_INT iTimeSmoothingOrder;            // 1 or 2 time stages
    T_INT iTimeSmoothingLinOrLog;         // 0 linear, 1 in dB
    T_BOOL bRefFreqSmoothEnabled;
    T_FLOAT fSmoothingBetaFreqLower;      // memory along the bins at bin 0
    T_FLOAT fSmoothingBetaFreqUpper;      // ... and at the last bin
    T_INT iNumCluster;                    // 1 .. min(references, loudspeakers); fixed after init
    T_FLOAT** ppfRefAbs;                  // [iNumAuxMicIn][iNumBins] reference magnitudes
    T_FLOAT** pfRefAver;                  // [iNumCluster][iNumBins] cluster averages
    T_FLOAT** ppfRefTimeSmoothFirst;      // [iNumCluster][iNumBins]
    T_FLOAT** ppfRefTimeSmoothSecond;     // [iNumCluster][iNumBins]
    T_FLOAT** ppfRefFreqSmooth;           // [iNumCluster][iNumBins] envelopes applied
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreAmbsimSiggenSubgain;

typedef struct tTovixAlgCoreAmbsimSiggen
{
    T_BOOL bActive;
    T_BOOL bNoisegenEnabled;
    T_BOOL bSubgainEnabled;
    T_BOOL bSignalselEnabled;             // equals bNoisegenEnabled after the keys are read
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;
    tTovixAlgCoreComplex** ppcNoise;      // [iNumAuxLspOut][iNumBins] white noise spectra
    tTovixAlgCoreComplex** ppcSubgain;    // [iNumAuxLspOut][iNumBins] shaped noise spectra
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreAmbsimSiggenNoisegen* psNoisegen;
    tTovixAlgCoreAmbsimSiggenSubgain* psSubgain;
    tTovixAlgCoreCommonSigsel* psSignalsel;
} tTovixAlgCoreAmbsimSiggen;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSiggenGetType();
// The key the writer shows the selection's switch under
// ("bSinalselEnabled"); no reader reads it (it follows bNoisegenEnabled).
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimSiggenShownTable();
const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSiggenNoisegenGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSiggenSubgainGetType();

// pcKey "Siggen", pcPrefix "Ambsim".  Null on failure (with its message).
tTovixAlgCoreAmbsimSiggen* TovixAlgCoreAmbsimSiggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                        const char* pcLongName, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                        T_INT iNumAuxLspOut, T_INT iNumAuxMicIn);
// ppcAmb [iNumAuxLspOut][iNumBins] ambiance loudspeaker spectra, ppcRef
// [iNumAuxMicIn][iNumBins] reference spectra, ppcOut [iNumAuxLspOut][iNumBins].
void TovixAlgCoreAmbsimSiggenProcess(tTovixAlgCoreAmbsimSiggen* ps, tTovixAlgCoreComplex** ppcAmb,
                                     tTovixAlgCoreComplex** ppcRef, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreAmbsimSiggenReset(tTovixAlgCoreAmbsimSiggen* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreAmbsimSiggenFree(tTovixAlgCoreAmbsimSiggen* ps);

tTovixAlgCoreAmbsimSiggenNoisegen* TovixAlgCoreAmbsimSiggenNoisegenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcKey, const char* pcLongName, const char* pcPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxLspOut);
// ppcNoise [iNumAuxLspOut][iNumBins]: white noise of power iFftSize /
// iFrameshift per bin.
void TovixAlgCoreAmbsimSiggenNoisegenProcess(tTovixAlgCoreAmbsimSiggenNoisegen* ps, tTovixAlgCoreComplex** ppcNoise);
int TovixAlgCoreAmbsimSiggenNoisegenReset(tTovixAlgCoreAmbsimSiggenNoisegen* ps);
int TovixAlgCoreAmbsimSiggenNoisegenFree(tTovixAlgCoreAmbsimSiggenNoisegen* ps);

tTovixAlgCoreAmbsimSiggenSubgain* TovixAlgCoreAmbsimSiggenSubgainInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcKey, const char* pcLongName, const char* pcPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxMicIn, T_INT iNumAuxLspOut);
// Reads the subband gain keys under pcPrefix (nothing without a list) and
// checks them.  iNumCluster is taken only before the arrays exist.
void TovixAlgCoreAmbsimSiggenSubgainReadConfig(tTovixAlgCoreAmbsimSiggenSubgain* ps, const tTovixAlgCoreConfig* psList,
                                               const char* pcPrefix);
// ppcRef [iNumAuxMicIn][iNumBins], ppcNoise and ppcOut [iNumAuxLspOut][iNumBins].
void TovixAlgCoreAmbsimSiggenSubgainProcess(tTovixAlgCoreAmbsimSiggenSubgain* ps, tTovixAlgCoreComplex** ppcRef,
                                            tTovixAlgCoreComplex** ppcNoise, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreAmbsimSiggenSubgainReset(tTovixAlgCoreAmbsimSiggenSubgain* ps);
int TovixAlgCoreAmbsimSiggenSubgainFree(tTovixAlgCoreAmbsimSiggenSubgain* ps);

#endif
