#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_ADAPTC_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_ADAPTC_H
// Adaptation control and residual interference estimation of a seat's
// generalised sidelobe canceller (combiner types 2 and 3).
//
// The adaptation control decides per subband and broadband whether the
// seat's own talker is active, from the ratio of the fixed-beamformer power
// to the mean power of the fixed blocking outputs, normalised by that
// ratio's long-term value in noise; it writes the decisions into the
// talker-activity record and derives when the blocking matrix (own talker
// alone, and fBlockAdaptTime after) and the interference canceller (other
// seats speak, or fInterfcAdaptTime of silence, once the own talker was
// found alone) may adapt, and which subbands hold noise only.  Both powers
// of the ratio carry an offset of 1e-10; ratio and long-term average stay
// within fixed bounds, so zero blocking outputs cannot overflow them.
//
// The residual interference estimation scales the canceller's interference
// estimate and the blocking outputs' power with factors that track, in
// noise-only subbands, the fixed-beamformer power (x0.998 down, x1.001 up);
// the estimate is the larger scaled magnitude.  A factor is not raised while
// its unscaled power is 0, stays within [1e-6, 1e6], and the maximum
// ignores NaN.
//
// K subbands, R frameshift, fs sample rate.  Keys
// "CombpfRow%dPos%dMiccombAdaptc..." (empty prefix).  Process allocates,
// locks and logs nothing.
#include "core/common/noiseest_basic.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_INT iNumBlockOut;   // fixed blocking outputs (U - 1)
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // borrowed
    T_INT iPos, iRow;
    T_INT iLowVadBin, iHighVadBin;
    T_FLOAT fLowVadFreq;   // Hz
    T_FLOAT fHighVadFreq;  // Hz
    T_FLOAT fShortTermSmoothing;
    T_FLOAT fControlThresholdLin;
    T_FLOAT fControlThreshold;     // dB
    T_FLOAT fControlThresholdSbbLin;
    T_FLOAT fControlThresholdSbb;  // dB
    T_FLOAT fIncFactorLin, fDecFactorLin;
    T_FLOAT fIncFactor, fDecFactor;  // dB/s
    T_FLOAT fInvNumBlockOut;
    T_FLOAT fInvNumVadBins;
    T_BOOL bAdaptBlock;
    T_FLOAT fBlockAdaptCounter;
    T_FLOAT fBlockAdaptTime;    // ms
    T_FLOAT fBlockAdaptFrames;
    T_BOOL bAdaptInterfc;
    T_BOOL bTalkerDetected;
    T_FLOAT fInterfcAdaptCounter;
    T_FLOAT fInterfcAdaptTime;  // ms
    T_FLOAT fInterfcAdaptFrames;
    T_FLOAT* pfAdaptcMovingAveragePowerRatio;  // [K]
    T_FLOAT* pfAdaptcBfShortTermPowers;        // [K]
    T_FLOAT* pfAdaptcBlockShortTermPowers;     // [K]
    T_FLOAT* pfAdaptcPowerRatio;               // [K]
    T_FLOAT* pfAdaptcSmoothedFixedbfPower;     // [K]
    T_FLOAT* pfNoisePower;                     // [K]
    T_FLOAT* pfAdaptcNormalizedPowerRatio;     // [K]
    tTovixAlgCoreCommonNoiseestBasic* psNoiseest;
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc;

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iMiccombType;
    T_INT iFftOrder;
    T_INT iNumBlockOut;        // U
    T_INT iNumBlockSignals;    // U - 1 for types below 3, else U
    T_FLOAT fInvNumBlockSignals;
    T_FLOAT* pfInterfPow;      // [K]
    T_FLOAT* pfBlockPow;       // [K]
    T_FLOAT* pfInterfFactor;   // [K]
    T_FLOAT* pfBlockFactor;    // [K]
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest;

// Key "Miccomb Adaptc", long name "Miccomb Adaptation control".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumFixedBlockOut,
    T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iRow, T_INT iPos);
// The flags bAdaptBlock and bAdaptInterfc are read from the module after
// the call.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    T_BOOL* pbNoiseOnlySbb, const T_BOOL* pbInstatNoiseLongTerm, tTovixAlgCoreComplex* pcFixedbfOut,
    tTovixAlgCoreComplex** ppcFixedBlockOut, T_BOOL* pbAdaptBlockSbb, T_BOOL* pbAdaptInterfcSbb);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* ps);

// Key "Miccomb ResIntefEst", long name "Miccomb Residual interference
// estimation".  Reads no key.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iMiccombType,
    const T_INT* piNumBlockOut);
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest* ps, const T_BOOL* pbInstatNoiseLongTerm,
    const T_BOOL* pbNoiseOnlySbb, tTovixAlgCoreComplex* pcResInterfOut, tTovixAlgCoreComplex** ppcBlockOut,
    tTovixAlgCoreComplex* pcFixedbfOut, T_FLOAT* pfResinterfestOut);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest* ps);
// Sets the type and the count of blocking signals that follows from it.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestSetType(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest* ps, T_INT iMiccombType);

#endif
