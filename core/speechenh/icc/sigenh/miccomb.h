#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_H
// Microphone combination of one seat: turns the seat's main-array spectra
// [M][K] into one combined spectrum with the magnitudes that belong to it,
// comfort-noise flags and a residual-interference estimate.  Combiner types:
// 0 SNR-based combination, 1 fixed beamformer (delay compensation and
// weighted sum), 2 and 3 generalised sidelobe canceller with a fixed or an
// adaptive blocking matrix.  Eight sub-modules, each created when its
// "Enabled..." key allows; an absent or inactive one is replaced by a fixed
// fallback (microphone r = M / 2 passed through, copies, zeros).
//
// A type is accepted only when its sub-modules exist and the microphones
// marked used (U, table 0) suffice: type 1 needs U >= 1, types 2 and 3 need
// U >= 2 (one blocking output at least).  In frames in which the adaptation
// control does not run, the seat's entries of the talker-activity record are
// zero, so that a seat that stopped adapting is not counted by the others.
// Process allocates, locks and logs nothing.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledDelay;
    T_BOOL bEnabledCalib;
    T_BOOL bEnabledAdaptc;
    T_BOOL bEnabledFixedbf;
    T_BOOL bEnabledBlock;
    T_BOOL bEnabledInterfc;
    T_BOOL bEnabledResinterfest;
    T_BOOL bEnabledSnrcomb;
    T_INT iFftOrder;
    T_INT iMicPerTalker;  // M
    T_INT iNumMicsUsed;   // U
    T_BOOL bFixedbfPossible;
    T_BOOL bGscPossible;
    T_INT iMiccombType;
    T_INT iRefMic;        // r = M / 2
    T_INT iNumComb;
    T_INT iNumFixedBlockOut;  // U - 1
    T_INT* piNumBlockOut;     // [iNumComb]
    T_BOOL** ppbMiccombMicsUsed;  // [iNumComb][M]
    T_BOOL bAdaptBlock;
    T_BOOL bAdaptInterfc;
    tTovixAlgCoreComplex** ppcMiccombDelayOut;       // [M][K]
    tTovixAlgCoreComplex** ppcMiccombCalibOut;       // [M][K]
    tTovixAlgCoreComplex** ppcMiccombBlockOut;       // [U][K]
    tTovixAlgCoreComplex** ppcMiccombFixedBlockOut;  // [U - 1][K]
    tTovixAlgCoreComplex* pcMiccombFixedbfOut;       // [K]
    tTovixAlgCoreComplex* pcMiccombResInterfOut;     // [K]
    T_BOOL* pbMiccombNoiseOnlySbb;                   // [K]
    T_BOOL* pbAdaptBlockSbb;                         // [K]
    T_BOOL* pbAdaptInterfcSbb;                       // [K]
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* psAdaptc;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* psBlock;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib* psCalib;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* psDelay;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf* psFixedbf;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* psInterfc;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest* psResinterfest;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* psSnrcomb;
    T_INT iRow, iPos;
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb;

// Upper bound of "CombpfMiccombRow%dPos%dNumComb".
enum { TOVIX_SIGENH_MAX_NUM_COMB = 16 };

// Key "Combpf miccomb", long name "Combpf microphone combiner".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombGetType();

// The accepted combiner type for a read type and the enable flags (U used
// microphones); *piFallback receives the fallback type, *pbPossible whether
// any combination can run, *pbAccepted whether the read type stays (a refused
// type is warned about even when the fallback equals it).  Init uses it; tests compare it with a truth table.
T_INT TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCheckType(T_INT iType, T_BOOL bEnabledSnrcomb, T_BOOL bEnabledDelay,
                                                           T_BOOL bEnabledFixedbf, T_BOOL bEnabledAdaptc,
                                                           T_BOOL bEnabledBlock, T_BOOL bEnabledInterfc,
                                                           T_INT iNumMicsUsed, T_INT* piFallback, T_BOOL* pbPossible,
                                                           T_BOOL* pbAccepted);

// Changes the combiner type while processing runs (GUI thread): the type
// goes into the combination and the copies of the blocking matrix, the
// interference canceller and the residual interference estimation, whose
// counts of blocking signals follow it, and the adaptation control looks
// for the own talker alone again.  0, or -1 (nothing changed) for a type the
// enabled sub-modules cannot run.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSetType(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps, T_INT iType);

tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iRow, T_INT iPos);
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    tTovixAlgCoreComplex** ppcMic, T_BOOL bVoiceActive, const T_BOOL* pbInstatNoiseLongTerm, T_FLOAT** ppfSmoothedMag,
    T_FLOAT** ppfNoiseEstMag, T_BOOL** ppbInstatNoiseShortTerm, T_BOOL* pbComfortNoiseInjectionTalker,
    T_FLOAT** ppfInstatNoiseSpec, T_FLOAT** ppfResFeedback, T_FLOAT** ppfResEcho, T_FLOAT* pfInstatSpecMagTalker,
    T_FLOAT* pfResidualFeedbackEstMagTalker, T_FLOAT* pfResidualEchoEstMagTalker, T_FLOAT** ppfIccDelayEst,
    T_FLOAT* pfMiccombResinterfestOut, tTovixAlgCoreComplex* pcMiccombOut);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps);

#endif
