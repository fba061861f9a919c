#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_H
// ME signal processing top: the magnetoelectric sensor chain of the medical
// signal enhancement.  Per frame: ME and SPP inputs to the processing rate
// (pre-processing with demodulation, or the sample-rate converter, or a
// copy), frequency-domain processing, post-processing, back to the core
// rate; then the excitation side (system analysis, control, the generator
// of the modulation outputs) and the signal analysis.
//
// Configuration "medsigpro_mesigpro.ini": the top's keys without prefix
// ("bMesigproActive", the channel counts, the ten switches, "iFftOrder",
// "iDownSampleFactor"); every child reads its section behind its key
// ("Prepro", "SppPrepro", "Sigpro", "Siggen", "Postpro", "Sigana", "Sysana",
// "Control", "Inputspec").
//
// The control branch runs after the system analysis and before the
// generator, and only while the generator's external control exists with
// its sine record; it reads the unprocessed ME input of the frame and the
// pre-processed ME signals, and steers the generator's sine and DC records.
#include "core/common/sampleratecon.h"
#include "core/common/siggen.h"
#include "core/medsigpro/inputspec.h"
#include "core/medsigpro/mesigpro_control.h"
#include "core/medsigpro/mesigpro_postpro.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/medsigpro/mesigpro_sigana.h"
#include "core/medsigpro/mesigpro_sysana.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Largest channel count of a group read from the file.
#define TOVIX_MESIGPRO_MAX_CHANNELS 64

typedef struct tTovixAlgCoreMedsigproMesigpro
{
    T_BOOL bActive;  // "bMesigproActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bMEPreproEnabled;
    T_BOOL bSppPreproEnabled;
    T_BOOL bPostprocessingEnabled;
    T_BOOL bSigproEnabled;
    T_BOOL bSignalgeneratorEnabled;
    T_BOOL bSRCEnabled;
    T_BOOL bSystemAnalysisEnabled;
    T_BOOL bControlEnabled;
    T_BOOL bSignalAnalysisEnabled;
    T_BOOL bInputspecEnabled;
    T_INT iDownSampleFactor;
    T_FLOAT fSampleRate;      // core rate
    T_FLOAT fSampleRateLow;   // processing rate
    T_INT iFrameshift;        // core frame
    T_INT iFrameshiftLow;     // processing frame
    T_INT iNumMe;
    T_INT iNumModIn;
    T_INT iNumSppIn;
    T_INT iNumModOut;
    T_INT iFftOrder;          // FFT length, a power of two
    T_INT iNumBins;           // iFftOrder / 2 + 1
    T_FLOAT** ppfMeIn;        // [iNumMe][iFrameshift]
    T_FLOAT** ppfModIn;       // [iNumModIn][iFrameshift]
    T_FLOAT** ppfSppIn;       // [iNumSppIn][iFrameshift]
    T_FLOAT** ppfMeSigproOut;   // [iNumMe][iFrameshiftLow]
    T_FLOAT** ppfMePostproOut;  // [iNumMe][iFrameshiftLow]
    T_FLOAT** ppfPreprocessed;  // [iNumMe + iNumSppIn][iFrameshiftLow]
    T_FLOAT** ppfMePreprocessed;   // view: the ME rows
    T_FLOAT** ppfSppPreprocessed;  // view: the SPP rows
    T_FLOAT** ppfSRCUpOut;      // [iNumMe][iFrameshift]
    tTovixAlgCoreCommonSiggenExternalControl* psSiggenExternalControl;
    tTovixAlgCoreMedsigproMesigproPreproExtcon* psPreproExtcon;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonSampleratecon* psSrcMe;
    tTovixAlgCoreCommonSampleratecon* psSrcSpp;
    tTovixAlgCoreMedsigproMesigproPrepro* psMePrepro;
    tTovixAlgCoreMedsigproMesigproPrepro* psSppPrepro;
    tTovixAlgCoreMedsigproMesigproSigpro* psSigpro;  // frequency-domain processing
    tTovixAlgCoreMedsigproMesigproPostpro* psPostpro;
    tTovixAlgCoreMedsigproMesigproSysana* psSysana;
    tTovixAlgCoreMedsigproMesigproControl* psControl;
    tTovixAlgCoreCommonSiggen* psSiggen;
    tTovixAlgCoreMedsigproMesigproSigana* psSigana;
    tTovixAlgCoreMagsigenhInputspec* psInputspec;
} tTovixAlgCoreMedsigproMesigpro;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproGetType();

// The four counts are the defaults of the file's keys.  Null on failure.
tTovixAlgCoreMedsigproMesigpro* TovixAlgCoreMedsigproMesigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumMe, T_INT iNumModIn, T_INT iNumSppIn,
                                                                  T_INT iNumModOut);
// Rows of iFrameshift samples.  ppfModOut belongs to the caller and keeps
// its content between frames: read at the start of a frame (the carrier
// sent in the previous frame), overwritten by the generator later on.
void TovixAlgCoreMedsigproMesigproProcess(tTovixAlgCoreMedsigproMesigpro* ps, T_FLOAT** ppfMeIn, T_FLOAT** ppfModIn,
                                          T_FLOAT** ppfSppIn, T_FLOAT** ppfMeOut, T_FLOAT** ppfModOut);
int TovixAlgCoreMedsigproMesigproReset(tTovixAlgCoreMedsigproMesigpro* ps);
int TovixAlgCoreMedsigproMesigproFree(tTovixAlgCoreMedsigproMesigpro* ps);

#endif
