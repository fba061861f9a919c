#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_CONTROL_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_CONTROL_H
// Control branch of the ME signal processing: closes the loop from the
// sensor signals back to the ME generator through the generator's external
// control.  Two paths:
//  - DC: a selection of the unprocessed sensor input ("ControlSigselAnaDc"),
//    a high-resolution analysis filterbank (iFftOrderHigh points, node
//    "AnaFB", "Analysis Filterbank DC") and the DC anti-field control, which
//    writes the generator's DC record;
//  - carrier: a selection of the pre-processed ME signals
//    ("ControlSigselAna"), an analysis filterbank (the ME top's FFT length,
//    "Analysis Filterbank"), the complex selection ("ControlSigsel") that
//    forms the spectrum shown as "Spectrum to carrier cancellation", and the
//    carrier compensation ("ControlCarcan"), which writes the sine record.
// The branch produces no signal of its own.
//
// Keys (file "medsigpro_mesigpro.ini", prefix "Control"): "bActive",
// "bCarcanEnabled", "bSigselEnabled", "bSigselAnaEnabled", "bAnaFBEnabled",
// "iNumChannelsAna", "iNumChannelsDcAna", "iFftOrderHigh" (the FFT length
// of the DC path), "AnaFBbActive", "AnaFBDcbActive".  The switches of the DC
// anti-field control, the DC filterbank and the DC selection have no key
// (always on).
//
// A step runs in a frame when its switch is on and its child's bActive is
// set; a skipped step leaves its output as it was.
#include "core/common/filterbank_analysis.h"
#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_control_carcan.h"
#include "core/medsigpro/mesigpro_control_dcantifield.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproControl
{
    T_BOOL bActive;                  // false: the ME top does not run the branch
    T_FLOAT fSampleRate;             // processing rate of the ME chain
    T_INT iFrameshift;
    T_FLOAT fSampleRateIn;           // rate of the unprocessed sensor input
    T_INT iFrameshiftIn;
    T_BOOL bCarcanEnabled;           // true
    T_BOOL bDcantifieldEnabled;      // true, no key
    T_BOOL bSigselEnabled;           // true
    T_BOOL bSigselAnaEnabled;        // true
    T_BOOL bAnaFBEnabled;            // true
    T_BOOL bAnaFBDcEnabled;          // true, no key
    T_BOOL bSigselAnaDcEnabled;      // true, no key
    T_INT iNumMe;                    // ME channels of the ME top
    T_INT iNumChannelsAna;           // channels of the carrier path (iNumMe)
    T_INT iFftOrder;                 // FFT length of the carrier path (the ME top's)
    T_INT iNumSubbands;              // iFftOrder / 2 + 1
    T_INT iNumChannelsDcAna;         // channels of the DC path, 2
    T_INT iFftOrderHigh;             // FFT length of the DC path, 32768
    T_INT iNumSubbandsDc;            // iFftOrderHigh / 2 + 1
    T_INT iNumChannelsCarcan;        // compensation channels (the generator's sine channels)
    T_FLOAT** ppfToDc;               // [iNumChannelsDcAna][iFrameshiftIn]
    tTovixAlgCoreComplex** ppcToDc;  // [iNumChannelsDcAna][iNumSubbandsDc]
    T_FLOAT** ppfInToAna;            // [iNumChannelsAna][iNumSubbands], the first iFrameshift used
    tTovixAlgCoreComplex** ppcSpectrum;          // [iNumChannelsAna][iNumSubbands]
    tTovixAlgCoreComplex** ppcSpectrumToCarcan;  // [iNumChannelsAna][iNumSubbands]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan;
    tTovixAlgCoreCommonSigsel* psSigsel;         // complex selection
    tTovixAlgCoreCommonSigsel* psSigselAna;      // selection to analysis
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFB;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBDc;
    tTovixAlgCoreCommonSigsel* psSigselAnaDc;    // DC selection
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDcantifield;
} tTovixAlgCoreMedsigproMesigproControl;

// Module type with the parameter tables: [0] the settings, [1] the
// filterbanks' "AnaFBbActive" and "AnaFBDcbActive".
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlGetType();

// psConfig: the list of "medsigpro_mesigpro.ini" or null (defaults, the
// branch inactive).  iNumChannelsCarcan: the generator's sine channels (0
// without a sine source).  Null on failure (also when an enabled child
// fails).
tTovixAlgCoreMedsigproMesigproControl* TovixAlgCoreMedsigproMesigproControlInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_INT iFrameshiftIn, T_FLOAT fSampleRate,
    T_FLOAT fSampleRateIn, T_INT iNumMe, T_INT iNumChannelsCarcan, T_INT iFftOrder, T_INT iNumSubbands);
// ppfMeIn [iNumMe][iFrameshiftIn] unprocessed; ppfMe [iNumMe][iFrameshift]
// pre-processed; ppcFirstSel the complex selection's first input (0
// channels, may be null); psControl the generator's external control.
void TovixAlgCoreMedsigproMesigproControlProcess(tTovixAlgCoreMedsigproMesigproControl* ps, T_FLOAT** ppfMeIn,
                                                 T_FLOAT** ppfMe, tTovixAlgCoreComplex** ppcFirstSel,
                                                 tTovixAlgCoreCommonSiggenExternalControl* psControl);
int TovixAlgCoreMedsigproMesigproControlReset(tTovixAlgCoreMedsigproMesigproControl* ps);
int TovixAlgCoreMedsigproMesigproControlFree(tTovixAlgCoreMedsigproMesigproControl* ps);

#endif
