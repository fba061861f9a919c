#ifndef TOVIX_CORE_COMMON_NOISERED_H
#define TOVIX_CORE_COMMON_NOISERED_H
// Spectral attenuation per channel and subband from an input magnitude X and
// one or more disturbance magnitudes (noise, feedback, echo), bounded below
// by a spectral floor (9 dB of attenuation, 10^(-9/20)) and applied to the
// spectrum:
//   recursive Wiener   G = 1 - o N^2 / (X^2 max(0.5, G') + 1e-10), G' the
//                      last frame's limited gain; applied to complex spectra
//   feedback supp.     G = 1 - (o1 D1^2 + o2 D2^2) / X^2; applied to real values
//   three terms        init and free only
//   five terms         G = 1 - (o1 D1^2 / (max(0.5, G') + 1e-10) + sum o_i D_i^2) / X^2;
//                      complex input to output, optional comfort noise
// Every limited gain lies in [floor, 1]: without any disturbance the gain is
// 1 (also for X = 0), and a rule whose value is not a number (inf / inf)
// gives the floor, so no NaN reaches a spectrum.
// Overestimations o are power ratios 10^(dB/10), except in the five-term
// variant (amplitude ratios 10^(dB/20)).  No configuration keys.  Arrays
// are [channel][subband].
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonNoiseredWienerRec
{
    T_BOOL bActive;              // process does nothing while 0
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iNumSubbands;          // K
    T_INT iNumChannels;          // C
    T_FLOAT fOverestNoiseIndB;       // 1.5
    T_FLOAT fOverestNoiseLin;       // 10^(dB/10)
    T_FLOAT fMaxAttenuationdB;   // 9
    T_FLOAT fSpectralFloor;      // 10^(-dB/20)
    T_FLOAT* pfSpectralFloor;    // [K]
    T_FLOAT** ppfAttFactor;      // [C][K] limited gains of the last frame
} tTovixAlgCoreCommonNoiseredWienerRec;

typedef struct tTovixAlgCoreCommonNoiseredFeedbackSupp
{
    T_BOOL bActive;              // for the owner; process does not look at it
    T_BOOL bTerm1;
    T_BOOL bTerm2;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iNumSubbands;
    T_INT iNumChannels;
    T_FLOAT fOverest1dB;         // 1.5
    T_FLOAT fOverest1;
    T_FLOAT fOverest2dB;         // 0
    T_FLOAT fOverest2;
    T_FLOAT fMaxAttenuationdB;
    T_FLOAT fSpectralFloor;
    T_FLOAT* pfSpectralFloor;    // [K]
    T_FLOAT** ppfAttFactor;      // [C][K]
} tTovixAlgCoreCommonNoiseredFeedbackSupp;

typedef struct tTovixAlgCoreCommonNoisered3Terms
{
    T_BOOL bActive;
    T_BOOL bTerm1;
    T_BOOL bTerm2;
    T_BOOL bTerm3;
    T_BOOL bTerm4;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iNumSubbands;
    T_INT iNumChannels;
    T_FLOAT fOverest1dB;         // 1.5
    T_FLOAT fOverest1;
    T_FLOAT fOverest2dB;         // 0
    T_FLOAT fOverest2;
    T_FLOAT fOverest3dB;         // 0
    T_FLOAT fOverest3;
    T_FLOAT fMaxAttenuationdB;
    T_FLOAT fSpectralFloor;
    T_FLOAT* pfSpectralFloor;    // [K]
    T_FLOAT** ppfAttFactor;      // [C][K]
} tTovixAlgCoreCommonNoisered3Terms;

typedef struct tTovixAlgCoreCommonNoisered5Terms
{
    T_BOOL bActive;              // for the owner; process does not look at it
    T_BOOL bStatNoiseSupp;
    T_BOOL bInstatNoiseSupp;
    T_BOOL bEchoSupp;
    T_BOOL bTerm4;
    T_BOOL bResInterfSupp;
    T_BOOL bComfortNoise;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_INT iNumChannels;
    T_FLOAT fOverest1dB;         // 1.5
    T_FLOAT fOverestNoise1Lin;         // 10^(dB/20)
    T_FLOAT fOverest2dB;         // 0
    T_FLOAT fOverestNoise2Lin;
    T_FLOAT fOverest3dB;
    T_FLOAT fOverest3;
    T_FLOAT fOverest4dB;
    T_FLOAT fOverest4;
    T_FLOAT fOverest5dB;
    T_FLOAT fOverest5;
    T_FLOAT fMaxAttenuationdB;
    T_FLOAT fSpectralFloor;
    T_FLOAT* pfSpectralFloor;    // [K]
    T_FLOAT** ppfAttFactor;      // [C][K]; 0 until the first reset
} tTovixAlgCoreCommonNoisered5Terms;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseredWienerRecGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseredFeedbackSuppGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoisered3TermsGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoisered5TermsGetType();

tTovixAlgCoreCommonNoiseredWienerRec* TovixAlgCoreCommonNoiseredWienerRecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                              T_INT iNumSubbands, T_INT iNumChannels);
tTovixAlgCoreCommonNoiseredFeedbackSupp* TovixAlgCoreCommonNoiseredFeedbackSuppInit(
    tTovixAlgCoreMemManagement* psMemParent, T_INT iNumSubbands, T_INT iNumChannels);
tTovixAlgCoreCommonNoisered3Terms* TovixAlgCoreCommonNoisered3TermsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        T_INT iNumSubbands, T_INT iNumChannels);
// pcName, when not empty, replaces the node key "Noisered5terms" and is
// appended to the long name.
tTovixAlgCoreCommonNoisered5Terms* TovixAlgCoreCommonNoisered5TermsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const char* pcName, T_INT iFrameshift,
                                                                        T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                                        T_INT iNumChannels);

// Spectra weighted in place; X the input magnitudes, N the noise magnitudes.
void TovixAlgCoreCommonNoiseredWienerRecProcess(tTovixAlgCoreCommonNoiseredWienerRec* psWiener,
                                                tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfX, T_FLOAT** ppfN);
// As above with the spectral floor [K] given by the caller (an owner that
// hands its floor over at frame boundaries) instead of pfSpectralFloor.
void TovixAlgCoreCommonNoiseredWienerRecProcessWithFloor(tTovixAlgCoreCommonNoiseredWienerRec* psWiener,
                                                         const T_FLOAT* pfSpectralFloor,
                                                         tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfX,
                                                         T_FLOAT** ppfN);
// Values multiplied in place (may be the same array as X).
void TovixAlgCoreCommonNoiseredFeedbackSuppProcess(tTovixAlgCoreCommonNoiseredFeedbackSupp* psSupp,
                                                   T_FLOAT** ppfValues, T_FLOAT** ppfX, T_FLOAT** ppfD1,
                                                   T_FLOAT** ppfD2);
// Output = input x gain; with bComfortNoise every bin whose flag is non-zero
// is replaced by uniform noise of amplitude floor * D1 * 1.7355 in both parts
// (the shared uniform generator of the vector layer, channel-major order).
void TovixAlgCoreCommonNoisered5TermsProcess(tTovixAlgCoreCommonNoisered5Terms* ps5Terms,
                                             tTovixAlgCoreComplex** ppcInput, tTovixAlgCoreComplex** ppcOutput,
                                             T_FLOAT** ppfX, T_FLOAT** ppfD1, T_FLOAT** ppfD2, T_FLOAT** ppfD3,
                                             T_FLOAT** ppfD4, T_FLOAT** ppfD5, T_BOOL** ppbNoiseFill);
// As above with the spectral floor [K] given by the caller (an owner that
// hands its floor over at frame boundaries) instead of pfSpectralFloor.
void TovixAlgCoreCommonNoisered5TermsProcessWithFloor(tTovixAlgCoreCommonNoisered5Terms* ps5Terms,
                                                      const T_FLOAT* pfSpectralFloor,
                                                      tTovixAlgCoreComplex** ppcInput,
                                                      tTovixAlgCoreComplex** ppcOutput, T_FLOAT** ppfX,
                                                      T_FLOAT** ppfD1, T_FLOAT** ppfD2, T_FLOAT** ppfD3,
                                                      T_FLOAT** ppfD4, T_FLOAT** ppfD5, T_BOOL** ppbNoiseFill);

// Every gain back to 1.  0.
int TovixAlgCoreCommonNoiseredWienerRecReset(tTovixAlgCoreCommonNoiseredWienerRec* psWiener);
int TovixAlgCoreCommonNoiseredFeedbackSuppReset(tTovixAlgCoreCommonNoiseredFeedbackSupp* psSupp);
int TovixAlgCoreCommonNoisered5TermsReset(tTovixAlgCoreCommonNoisered5Terms* ps5Terms);

int TovixAlgCoreCommonNoiseredWienerRecFree(tTovixAlgCoreCommonNoiseredWienerRec* psWiener);
int TovixAlgCoreCommonNoiseredFeedbackSuppFree(tTovixAlgCoreCommonNoiseredFeedbackSupp* psSupp);
int TovixAlgCoreCommonNoisered3TermsFree(tTovixAlgCoreCommonNoisered3Terms* ps3Terms);
int TovixAlgCoreCommonNoisered5TermsFree(tTovixAlgCoreCommonNoisered5Terms* ps5Terms);

#endif
