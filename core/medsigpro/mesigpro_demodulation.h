#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_DEMODULATION_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_DEMODULATION_H
// Demodulation of magnetoelectric sensor channels: each channel of a frame
// at the carrier rate is mixed with its in-phase and quadrature references
// (or rectified), anti-aliased and decimated when the rates differ, low-
// passed by four Butterworth cascades per path and output as the in-phase
// component, the amplitude or the unwrapped phase (peDemodulationType).
//
// Keys (file "medsigpro_mesigpro.ini", behind the module key): "bActive",
// "iNumBiquads", "fCutoffLow", "peDemodulationType[%d]".
//
// Threads.  The tab writes peDemodulationType (read once per channel and
// frame).  A new low-pass (section count or cutoff) goes through
// TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass on the builder
// side: the cascades hand the new design over at the next frame boundary.
#include "core/common/biquad.h"
#include "core/common/sampleratecon.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef enum TovixMesigproDemodulationType
{
    TOVIX_DEMOD_NONE = 0,          // "None"
    TOVIX_DEMOD_SYNCHRONOUS = 1,   // "Synchronous demodulator"
    TOVIX_DEMOD_IQ_AMPLITUDE = 2,  // "IQ demodulator (amplitude)"
    TOVIX_DEMOD_IQ_PHASE = 3,      // "IQ demodulator (phase)"
    TOVIX_DEMOD_ENVELOPE = 4       // "Envelope demodulator"
} TovixMesigproDemodulationType;

// Low-pass cascades per channel and path.
#define TOVIX_DEMOD_NUM_CASCADES 4
// Largest section count of one low-pass cascade.
#define TOVIX_DEMOD_MAX_BIQUADS 32

typedef struct tTovixAlgCoreMedsigproMesigproPreproDemodulation
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;         // input frameshift
    T_FLOAT fSampleRate;       // input rate
    T_INT iFrameshiftOut;
    T_FLOAT fSampleRateOut;
    T_INT iNumChannels;
    T_INT iNumBiquads;         // sections of each low-pass cascade (as designed)
    T_FLOAT fCutoffLow;        // Hz (as designed)
    T_FLOAT fCutoffHigh;       // handed to the cascades (a low-pass ignores it)
    T_INT iNumBiquadsAntiAlias;
    T_INT iNumBiquadsAntiAliasCopy;
    T_BOOL bDownsampling;      // the frameshifts differ
    T_BOOL bAntiAlias;         // run the anti-alias cascades before the converters
    T_INT* peDemodulationType; // [channels]
    T_INT iNumCascades;        // low-pass cascades per channel and path
    T_INT iNumCascadesRun;     // of them run per frame
    T_FLOAT** ppfMeI;          // [channels][iFrameshift]
    T_FLOAT** ppfMeQ;
    T_FLOAT** ppfMeIDown;      // [channels][iFrameshiftOut]
    T_FLOAT** ppfMeQDown;
    T_FLOAT* pfPhaseOld;       // [channels]
    T_FLOAT* pfPhaseOffset;    // [channels]
    tTovixAlgCoreCommonBiquad*** pppsBiquadMe;      // [channels][cascades]
    tTovixAlgCoreCommonBiquad*** pppsBiquadMeQuad;  // [channels][cascades]
    tTovixAlgCoreCommonSampleratecon* psSrcI;       // with down-sampling only
    tTovixAlgCoreCommonSampleratecon* psSrcQ;
    tTovixAlgCoreCommonBiquad* psAntiAliasI;        // with down-sampling only
    tTovixAlgCoreCommonBiquad* psAntiAliasQ;
    T_INT* piFrameType;        // [channels] the types as read once at the top of the frame
} tTovixAlgCoreMedsigproMesigproPreproDemodulation;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPreproDemodulationGetType();

tTovixAlgCoreMedsigproMesigproPreproDemodulation* TovixAlgCoreMedsigproMesigproPreproDemodulationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcDescription, T_INT iFrameshiftIn, T_INT iFrameshiftOut, T_FLOAT fSampleRateIn,
    T_FLOAT fSampleRateOut, T_INT iNumChannels);
// ppfIn, ppfRefI, ppfRefQ [channels][iFrameshift]; ppfOut [channels][iFrameshiftOut].
void TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps,
                                                            T_FLOAT** ppfIn, T_FLOAT** ppfRefI, T_FLOAT** ppfRefQ,
                                                            T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproMesigproPreproDemodulationReset(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps);
int TovixAlgCoreMedsigproMesigproPreproDemodulationFree(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps);
// Builder side (tab, init): re-designs every low-pass cascade with
// iNumBiquads sections at fCutoffLow.  A count outside 1 ..
// TOVIX_DEMOD_MAX_BIQUADS, or a cutoff that is not a number or outside
// (0, fs_out / 2), keeps the old design: 1.  Otherwise 0 (the same values
// again change nothing).
int TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps,
                                                              T_INT iNumBiquads, T_FLOAT fCutoffLow);

#endif
