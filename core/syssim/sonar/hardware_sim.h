#ifndef TOVIX_CORE_SYSSIM_SONAR_HARDWARE_SIM_H
#define TOVIX_CORE_SYSSIM_SONAR_HARDWARE_SIM_H
// The electronics and transducers between the digital signals of the sonar
// and the sound pressure in the water, one module per side:
//  - dry to wet (projectors): drive frames -> pressure entering the channel,
//    every bin scaled by 10^(gain/20) * peak voltage, then by the
//    transmitting sensitivity of the channel and bin;
//  - wet to dry (hydrophones): pressure -> digital frames, every bin scaled
//    by the receiving sensitivity, then by 10^(gain/20) / peak voltage.
// Analysis filterbank, per-bin scaling, synthesis filterbank: the signal is
// delayed by the filterbank pair's latency (FFT length - frameshift).
//
// A peak voltage that is not above 0 mutes the wet-to-dry side (no division
// by zero reaches the frames).  Gain and peak voltage are read once per
// frame; the hardware tabs write them while frames run.
//
// Threads: init, process, reset, free on the processing thread; allocates,
// locks and logs nothing per frame.
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/sonar_head.h"
#include "core/syssim/sonar/system.h"

// One side's amplifier and converter settings (both sides share the layout).
typedef struct tTovixAlgCoreSyssimSonarDryToWet : tTovixAlgCoreSyssimSonarHead
{
    // bActive: "Active"; read, not consulted by the processing
    T_INT iNumBins;  // iFftOrder / 2 + 1
    T_FLOAT fBinWidth;  // Hz
    T_INT iNumChannels;
    T_FLOAT fMaxGain;  // dB, a limit for the tab (not applied here)
    T_FLOAT fCurrentGain;  // dB (tab-written)
    T_FLOAT fMaxPeakVoltage;  // V, a limit for the tab
    T_FLOAT fCurrentPeakVoltage;  // V (tab-written)
    tTovixAlgCoreSyssimSonarSystem* psSystem;
} tTovixAlgCoreSyssimSonarDryToWet;
typedef tTovixAlgCoreSyssimSonarDryToWet tTovixAlgCoreSyssimSonarWetToDry;

enum
{
    TOVIX_SONAR_HARDWARE_WET_TO_DRY = 0,  // iHardwareSimMode
    TOVIX_SONAR_HARDWARE_DRY_TO_WET = 1
};

typedef struct tTovixAlgCoreSyssimSonarHardwareSim : tTovixAlgCoreSyssimSonarHead
{
    T_INT iNumBins;
    T_INT iNumChannels;  // hydrophones (wet to dry) or projectors (dry to wet)
    T_INT iHardwareSimMode;  // TOVIX_SONAR_HARDWARE_*
    tTovixAlgCoreComplex** ppcHardwareSimInAndOut;  // [iNumChannels][iNumBins]
    tTovixAlgCoreSyssimSonarSystem* psSystem;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
    tTovixAlgCoreCommonFilterbankSynthesis* psFbSynProj;
    tTovixAlgCoreSyssimSonarDryToWet* psDryToWet;  // mode dry to wet only
    tTovixAlgCoreSyssimSonarWetToDry* psWetToDry;  // mode wet to dry only
} tTovixAlgCoreSyssimSonarHardwareSim;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarHardwareSimGetType();
// The side's keys: "Active", "Maxpeakvoltage[V]", "Currentpeakvoltage[V]",
// "MaxGain[dB]", "CurrentGain[dB]" (defaults differ between the sides).
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarDryToWetTable();
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarWetToDryTable();

// iDirection 1: wet to dry (hydrophones), 0: dry to wet (projectors); any
// other value fails.  Keys under pcParentPrefix + pcKey, the side's under
// that + "DryToWet" / "WetToDry"; the filterbanks' under pcKey alone.  The
// system's sensitivity tables must have iFftOrder / 2 + 1 bins and a row
// per channel.  Null on failure (what was made is freed).
tTovixAlgCoreSyssimSonarHardwareSim* TovixAlgCoreSyssimSonarHardwareSimInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumHydrophones, T_INT iNumProjectors, T_INT iDirection,
    tTovixAlgCoreSyssimSonarSystem* psSystem);
// ppfIn, ppfOut [iNumChannels][iFrameshift] (may be the same frames).
void TovixAlgCoreSyssimSonarHardwareSimProcess(tTovixAlgCoreSyssimSonarHardwareSim* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut);
int TovixAlgCoreSyssimSonarHardwareSimReset(tTovixAlgCoreSyssimSonarHardwareSim* ps);
// Null accepted.
int TovixAlgCoreSyssimSonarHardwareSimFree(tTovixAlgCoreSyssimSonarHardwareSim* ps);

tTovixAlgCoreSyssimSonarDryToWet* TovixAlgCoreSyssimSonarDryToWetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, tTovixAlgCoreSyssimSonarSystem* psSystem);
tTovixAlgCoreSyssimSonarWetToDry* TovixAlgCoreSyssimSonarWetToDryInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, tTovixAlgCoreSyssimSonarSystem* psSystem);
// Scale the spectra [iNumChannels][iNumBins] in place.
void TovixAlgCoreSyssimSonarDryToWetProcess(tTovixAlgCoreSyssimSonarDryToWet* ps, tTovixAlgCoreComplex** ppcSpectra);
void TovixAlgCoreSyssimSonarWetToDryProcess(tTovixAlgCoreSyssimSonarWetToDry* ps, tTovixAlgCoreComplex** ppcSpectra);

// The factor every bin gets besides the sensitivity: 10^(gain/20) * peak
// voltage (dry to wet), 10^(gain/20) / peak voltage (wet to dry; 0 when the
// peak voltage is not above 0).
T_FLOAT TovixAlgCoreSyssimSonarHardwareScale(T_INT iHardwareSimMode, T_FLOAT fGainDb, T_FLOAT fPeakVoltage);

#endif
