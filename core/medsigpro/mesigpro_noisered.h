#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_NOISERED_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_NOISERED_H
// Noise reduction of the ME base-band subbands with reference sensors: a
// container whose exchange buffers are the only interface between its
// children, the noise cancellation (a partitioned subband NLMS per pair of
// ME and reference channel against ME spectra delayed by half the filter
// order) and the noise suppression (a spectral gain with a floor of 0.1).
//
// Keys behind "SigproNoisered" in "medsigpro_mesigpro.ini": "bActive",
// "bCanEnabled", "bControlEnabled", "bSigselNoiseEnabled", "bSuppEnabled";
// the cancellation's behind "SigproNoiseredCan": "bActive", "iFilterOrder"
// (at least 2), "iSubbandsCarrier" (0..subbands), "fSmoothingTime",
// "fMaxStepsize" and per ME channel "pbInstabilityCheck%d",
// "pfForgottennessFactor%d", "pfInstabilityTolerance%d",
// "pbJustDifference%d", "pbNoAdaption%d", "pbStepsizeEstActive%d",
// "pbWeightFilterOutput%d".
//
// The filters follow the convention of the common NLMS: the path output is
// the sum over the partitions of history x conj(filter), and the update adds
// history x conj(error) x step / power, so the filters converge to the
// coupling (with filter x history they would adapt towards its conjugate
// and diverge).
//
// With "bControlEnabled" the cancellation and suppression control writes the
// adaptation switches, step sizes, output weights and the residual noise;
// without it every path adapts and the cancellation uses its fixed step.
#include "core/medsigpro/mesigpro_noisered_control.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumSubbands;      // K
    T_INT iFftSize;
    T_INT iNumMe;            // I
    T_INT iNumRef;           // J
    T_INT iFilterOrder;      // L partitions, >= 2
    T_INT iDelayLength;      // L / 2 + 1
    T_INT iNumStartupFrames; // FFT size / frameshift
    T_INT iRingIndex;        // next write position of the delay rings
    T_BOOL* pbStepsizeEstActive;     // [I] (tab-written, like the six below)
    T_BOOL* pbNoAdaption;
    T_BOOL* pbJustDifference;
    T_BOOL* pbInstabilityCheck;
    T_FLOAT* pfInstabilityTolerance;
    T_FLOAT* pfForgottennessFactor;
    T_BOOL* pbWeightFilterOutput;
    T_INT iFrameCounter;     // at most 100000
    T_INT iSubbandsCarrier;  // subbands below never adapt; 0..K
    T_FLOAT fSmoothingTime;  // s, kept for the tab
    T_FLOAT fMaxStepsize;
    tTovixAlgCoreComplex*** pppcMeBuffer;     // [D][I][K]
    tTovixAlgCoreComplex*** pppcNoiseBuffer;  // [D][J][K]
    T_INT** ppiInstaCheckActive;              // [I][K]
    tTovixAlgCoreComplex* pcTempFilterOutput; // [K]
    tTovixAlgCoreComplex** ppcFilteredOutWeighted;  // [I][K]
    tTovixAlgCoreComplex** ppcOutputSignal;   // [I][K]
    // Filter matrix: reference histories, partitions, outputs.
    tTovixAlgCoreComplex*** pppcHistory;      // [J][L][K] ring of the last L reference spectra
    T_INT iHistoryIndex;                      // slot of the current spectrum
    tTovixAlgCoreComplex**** ppppcW;          // [I][J][L][K]
    T_BOOL** ppbPathActive;                   // [I][J]
    tTovixAlgCoreComplex** ppcY;              // [I][K] filtered sum
    tTovixAlgCoreComplex** ppcE;              // [I][K] error
    T_FLOAT** ppfPower;                       // [J][K] power of the stored history
    tTovixAlgCoreComplex* pcG;                // [K]
    tTovixAlgCoreComplex* pcMaskedGain;       // [K] pcG where the path adapts, else 0
} tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan;

typedef struct tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumSubbands;
    T_INT iFftSize;
    T_INT iNumMe;
    T_FLOAT* pfSpectralFloor;  // [K] 0.1
    T_FLOAT fFloor;            // 0.1
    T_FLOAT** ppfAttFactor;    // [I][K] gain of the previous frame
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp;

typedef struct tTovixAlgCoreMedsigproMesigproSigproNoisered
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMe;
    T_INT iNumRef;
    T_INT iNumSubbands;
    T_INT iFftSize;
    T_FLOAT fWindowPower;
    T_BOOL bSuppEnabled;
    T_BOOL bCanEnabled;
    T_BOOL bSigselNoiseEnabled;
    T_BOOL bControlEnabled;
    tTovixAlgCoreComplex** ppcSpecMeInSubBeforeCan;  // [I][K]
    T_FLOAT** ppfFilterOutMag;                       // [I][K], stays zero
    T_FLOAT** ppfNoiseMag;                           // [I][K]
    T_FLOAT** ppfMagMe;                              // [I][K]
    T_FLOAT*** pppfStepsize;                         // [I][J][K]
    T_BOOL*** pppbActive;                            // [I][J][K]
    tTovixAlgCoreComplex** ppcErrorFreqDomain;       // [I][K]
    T_FLOAT*** pppfFilterWeight;                     // [I][J][K]
    T_FLOAT*** pppfWeightFilterOutput;               // [I][J][K]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* psNoisesupp;
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psNoisecan;
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl;
} tTovixAlgCoreMedsigproMesigproSigproNoisered;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredGetType();
tTovixAlgCoreMedsigproMesigproSigproNoisered* TovixAlgCoreMedsigproMesigproSigproNoiseredInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumRef, T_INT iNumSubbands, T_INT iFftSize,
    T_FLOAT fWindowPower);
void TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(tTovixAlgCoreMedsigproMesigproSigproNoisered* ps,
                                                        tTovixAlgCoreComplex** ppcMe, tTovixAlgCoreComplex** ppcRef,
                                                        tTovixAlgCoreComplex** ppcSignalRef);
int TovixAlgCoreMedsigproMesigproSigproNoiseredReset(tTovixAlgCoreMedsigproMesigproSigproNoisered* ps);
int TovixAlgCoreMedsigproMesigproSigproNoiseredFree(tTovixAlgCoreMedsigproMesigproSigproNoisered* ps);

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppGetType();
tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSubbands, T_INT iFftSize);
void TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppProcess(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* ps, tTovixAlgCoreComplex** ppcMe, T_FLOAT** ppfNoiseMag,
    T_FLOAT** ppfMagMe);
int TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppFree(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* ps);

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanGetType();
tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iFftSize, T_INT iNumMe, T_INT iNumRef);
// ppcMe [I][K] in: current frame, out: result; ppcRef [J][K]; the rest are
// the container's exchange buffers.
void TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanProcess(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps, tTovixAlgCoreComplex** ppcMe,
    tTovixAlgCoreComplex** ppcRef, T_BOOL*** pppbActive, T_FLOAT*** pppfStepsize, T_FLOAT** ppfMagMe,
    tTovixAlgCoreComplex** ppcErrorFreqDomain, tTovixAlgCoreComplex** ppcSpecMeInSubBeforeCan,
    T_FLOAT*** pppfFilterWeight, T_FLOAT*** pppfWeightFilterOutput);
int TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanReset(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps);
int TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanFree(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps);

#endif
