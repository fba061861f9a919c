#ifndef TOVIX_CORE_AMBSIM_SIGSPLIT_H
#define TOVIX_CORE_AMBSIM_SIGSPLIT_H
// Signal splitting: a complementary crossover in the frequency domain
// divides the loudspeaker spectra into full-range loudspeaker feeds (the
// first iNumAuxLspOut - iNumAuxSubOut rows, high-passed) and subwoofer feeds
// (the last iNumAuxSubOut rows: each the mean of the low-passed spectra of
// its group of full-range inputs; a subwoofer whose group is empty stays
// silent).
//
// Keys (prefix "AmbsimSigsplit"): "bActive", "fSubMinFreq", "fSubMaxFreq",
// "fLspMinFreq", "fLspMaxFreq", "fFiltCutOffLspFreq", "fFiltCutOffSubFreq"
// (Hz).  The weights are computed once at init.  Process allocates, locks
// and logs nothing.
#include "core/ambsim/ambsim_shared.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreAmbsimSigsplit : tTovixAlgCoreAmbsimSpectralHead
{
    T_INT iNumAuxLspOut;                  // all loudspeaker rows, subwoofers included
    T_INT iNumAuxSubOut;                  // the last rows are subwoofers
    T_FLOAT fLspMinFreq;                  // Hz
    T_FLOAT fLspMaxFreq;                  // Hz
    T_FLOAT fSubMinFreq;                  // Hz
    T_FLOAT fSubMaxFreq;                  // Hz
    T_INT iSubMinBin;                     // lowest subwoofer bin
    T_FLOAT fFiltCutOffLspFreq;           // Hz
    T_FLOAT fFiltCutOffSubFreq;           // Hz
    T_INT iLspCutBin;                     // last bin at which the loudspeakers are silent
    T_INT iSubCutBin;                     // first bin at which the loudspeakers are at full level
    T_INT iLspMaxBin;                     // first bin above the loudspeakers' range
    T_FLOAT* pfSplitFiltLsp;              // [iNumBins] loudspeaker weights
    T_FLOAT* pfSplitFiltSub;              // [iNumBins] subwoofer weights
    tTovixAlgCoreComplex* pcSubOutTemp;   // [iNumBins] scratch
} tTovixAlgCoreAmbsimSigsplit;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSigsplitGetType();

// pcKey "Sigsplit", pcPrefix "Ambsim".  Null on failure.
tTovixAlgCoreAmbsimSigsplit* TovixAlgCoreAmbsimSigsplitInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                            const char* pcLongName, const char* pcPrefix,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                            T_INT iNumAuxLspOut, T_INT iNumAuxSubOut);
// ppcIn and ppcOut [iNumAuxLspOut][iNumBins] (distinct); the subwoofer rows
// of ppcIn are not used.
void TovixAlgCoreAmbsimSigsplitProcess(tTovixAlgCoreAmbsimSigsplit* ps, tTovixAlgCoreComplex** ppcIn,
                                       tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreAmbsimSigsplitFree(tTovixAlgCoreAmbsimSigsplit* ps);

#endif
