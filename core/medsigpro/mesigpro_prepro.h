#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_PREPRO_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_PREPRO_H
// ME signal pre-processing: the front end of one group of ME sensor
// channels.  Per frame at the input rate: optional band-pass pre-filter per
// channel, selection of the in-phase and quadrature modulation references
// per channel, demodulation with decimation, optional band-pass post-filter
// at the output rate and gain and delay per channel, whose values the
// time-domain analysis corrects through the record psPreproExtcon (applied
// once, in the frame after the analysis set it).
//
// Keys (file "medsigpro_mesigpro.ini", behind the module key, e.g.
// "Prepro"): "bActive", "bPreFilterEnabled", "bSigselModulationSignalEnabled",
// "bDemodulationEnabled", "bPostFilterEnabled", "bGainAndDelayEnabled".
// Children behind the key followed by "PreFilter", "TimeDemod",
// "ModulationSigSel", "PostFilter", "GainAndDelay".
#include "core/common/biquad.h"
#include "core/common/gain_delay.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_demodulation.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Band-pass per channel (pre- and post-filter): Butterworth, 4 sections from
// fs/8 to fs/4, each channel's cascade under the key "<filter>Ch<i>";
// only channels whose pbActive is set are filtered ("pbActive[%d]").
typedef struct tTovixAlgCoreMedsigproMesigproPreproFilter
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_BOOL* pbActive;  // [channels], default 0
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonBiquad** ppsColoredNoise;  // [channels], one channel each
} tTovixAlgCoreMedsigproMesigproPreproFilter;

// Corrections of the time-domain analysis for the gain and delay of the ME
// pre-processing.
typedef struct tTovixAlgCoreMedsigproMesigproPreproExtcon
{
    T_BOOL bActive;      // set for the one frame in which corrections are new
    T_BOOL* pbActive;    // [channels] valid corrections
    T_FLOAT* pfGain;     // [channels] factor on the present linear gain
    T_FLOAT* pfDelayDiff;  // [channels] seconds added to the present delay
    T_INT iNumChannels;
} tTovixAlgCoreMedsigproMesigproPreproExtcon;

typedef struct tTovixAlgCoreMedsigproMesigproPrepro
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bPreFilterEnabled;
    T_BOOL bSigselModulationSignalEnabled;
    T_BOOL bDemodulationEnabled;
    T_BOOL bPostFilterEnabled;
    T_BOOL bGainAndDelayEnabled;
    T_FLOAT fSampleRate;     // input rate
    T_FLOAT fSampleRateOut;
    T_INT iFrameshift;       // input frameshift
    T_INT iFrameshiftOut;
    T_INT iNumChannels;
    T_INT iNumExtModIn;
    T_INT iNumIntModIn;
    T_FLOAT** ppfMeIn;                          // [channels][iFrameshift]
    T_FLOAT** ppfMePreFiltered;                 // [channels][iFrameshift]
    T_FLOAT** ppfMeDemodulated;                 // [channels][iFrameshiftOut]
    T_FLOAT** ppfMePostFiltered;                // [channels][iFrameshiftOut]
    T_FLOAT** ppfMeGainedAndDelayed;            // [channels][iFrameshiftOut]
    T_FLOAT** ppfExtModIn;                      // [external modulation inputs][iFrameshift]
    T_FLOAT** ppfIntModIn;                      // [internal modulation inputs][iFrameshift]
    T_FLOAT** ppfInternalModulationsignal;      // [channels][iFrameshift] in-phase reference
    T_FLOAT** ppfInternalModulationsignalQuad;  // [channels][iFrameshift] quadrature reference
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMedsigproMesigproPreproFilter* psPreFilter;
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemodulation;
    tTovixAlgCoreCommonSigsel* psSigselModulation;
    tTovixAlgCoreMedsigproMesigproPreproFilter* psPostFilter;
    tTovixAlgCoreCommonGainDelay* psGainAndDelay;
    T_FLOAT** apppfSelIn[2];
    T_FLOAT** apppfSelOut[2];
} tTovixAlgCoreMedsigproMesigproPrepro;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPreproGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPreproFilterGetType();

tTovixAlgCoreMedsigproMesigproPrepro* TovixAlgCoreMedsigproMesigproPreproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshiftIn, T_INT iFrameshiftOut, T_FLOAT fSampleRateIn, T_FLOAT fSampleRateOut, T_INT iNumChannels,
    T_INT iNumExtModIn, T_INT iNumIntModIn);
// Called only while bActive is set; psExtcon may be null.
void TovixAlgCoreMedsigproMesigproPreproProcess(tTovixAlgCoreMedsigproMesigproPrepro* ps, T_FLOAT** ppfMeIn,
                                                T_FLOAT** ppfExtModIn, T_FLOAT** ppfIntModIn, T_FLOAT** ppfOut,
                                                tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon);
int TovixAlgCoreMedsigproMesigproPreproReset(tTovixAlgCoreMedsigproMesigproPrepro* ps);
int TovixAlgCoreMedsigproMesigproPreproFree(tTovixAlgCoreMedsigproMesigproPrepro* ps);

// The autotune corrections on a gain and delay (step of the process, kept
// apart for its table of cases): channels i < n with pbActive set get their
// gain multiplied (a factor that is not finite or not above 0 means no
// correction for that channel) and their delay moved by pfDelayDiff * fs,
// rounded; the smallest corrected delay becomes 0, none exceeds the maximum
// less 1; every channel's delay in ms follows its samples.
void TovixAlgCoreMedsigproMesigproPreproApplyCorrections(tTovixAlgCoreCommonGainDelay* psGainDelay,
                                                         const tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon,
                                                         T_FLOAT fSampleRate);

tTovixAlgCoreMedsigproMesigproPreproExtcon* TovixAlgCoreMedsigproMesigproPreproExtconInit(
    tTovixAlgCoreMemManagement* psMem, T_INT iNumChannels);
int TovixAlgCoreMedsigproMesigproPreproExtconFree(tTovixAlgCoreMemManagement* psMem,
                                                  tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon);

tTovixAlgCoreMedsigproMesigproPreproFilter* TovixAlgCoreMedsigproMesigproPreproFilterInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRate,
    T_INT iFrameshift, const char* pcKey, const char* pcDescription, T_INT iNumChannels);
void TovixAlgCoreMedsigproMesigproPreproFilterProcess(tTovixAlgCoreMedsigproMesigproPreproFilter* ps,
                                                      T_FLOAT** ppfFrame);
int TovixAlgCoreMedsigproMesigproPreproFilterReset(tTovixAlgCoreMedsigproMesigproPreproFilter* ps);
int TovixAlgCoreMedsigproMesigproPreproFilterFree(tTovixAlgCoreMedsigproMesigproPreproFilter* ps);

#endif
