#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_GSC_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_GSC_H
// The two adaptive stages of a seat's generalised sidelobe canceller
// (combiner types 2 and 3).
//
// Blocking matrix: the fixed matrix takes differences of neighbouring
// calibrated microphones (b - (b+1)); the adaptive matrix (type 3) subtracts
// from every calibrated microphone an NLMS-filtered copy of the fixed
// beamformer output, per subband over the last N frames:
//   E_b = Y_b - sum_j conj(W_bj) X(t-j),  W_bj += mu_b X(t-j) conj(E_b) / |X|^2_N
// with a step size per output that follows the ratio of beamformer to
// output power over its long-term average.
//
// Interference canceller: a multi-frame NLMS filter per blocking signal,
//   Out = X - F,  F = sum_b sum_j conj(V_bj) S_b(t-j),
//   V_bj += mu S_b(t-j) conj(Out) / sum_b |S_b|^2_N
// adapting only in the subbands the adaptation control marks.
//
// Taps apply in ring order: tap j to the frame j frames old.  The norms
// (power of the frames held in the rings per subband) are summed from the
// rings every frame rather than kept as running sums, so float cancellation
// can leave neither a residue after a level drop nor a negative norm.  The
// long-term power ratio of the blocking matrix moves only for stationary
// outputs, with both powers offset by 1e-10, and stays in [1e-6, 1e6].
//
// K subbands, N frames (1..15), U used microphones.  Keys
// "CombpfRow%dPos%dMiccombBlock..." and "...MiccombInterfc..." (empty
// prefix).  Process allocates, locks and logs nothing.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iMiccombType;
    T_INT iFftOrder;
    T_INT iNumFixedBlockOut;  // U - 1
    T_INT iNumFrames;         // N
    T_INT iFrameIndex;        // write index of the ring
    T_BOOL bAdaptStepsize;
    const T_INT* piNumBlockOut;  // borrowed; U = entry 0
    T_INT iNumBlockOut;          // U at init (sizes the tables)
    T_FLOAT fBasicStepsize;
    T_FLOAT* pfStepsize;         // [U]
    T_FLOAT fFilterLimit;
    T_FLOAT fMaxStepsize;
    tTovixAlgCoreComplex** ppcCombpfMiccombBlockFixedbfSignals;    // [N][K] ring
    tTovixAlgCoreComplex** ppcCombpfMiccombBlockFixedbfFiltered;   // [U][K]
    tTovixAlgCoreComplex*** ppcCombpfMiccombBlockFilter;           // [U][N][K]
    T_FLOAT* pfCombpfMiccombBlockFixedbfNormVector;                // [K]
    T_FLOAT* pfCombpfMiccombBlockInvFixedbfNormVector;             // [K]
    tTovixAlgCoreComplex** ppcCombpfMiccombBlockNLMSUpdateVector;  // [U][K]
    T_FLOAT** ppfCombpfMiccombBlockNLMSUpdateFactor;               // [U][K]
    T_FLOAT* pfCombpfMiccombBlockFilterCoefficients;               // [K] scratch
    T_FLOAT fFixedbfShortTermPower;
    T_FLOAT* pfErrorShortTermPower;      // [U]
    T_FLOAT* pfShortTermPowerRatio;      // [U]
    T_FLOAT* pfMovingAveragePowerRatio;  // [U]
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock;

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_INT iNumBlockOut;       // U
    T_INT iNumBlockSignals;   // B: U - 1 for types below 3, else U
    T_INT iNumFixedBlockOut;  // U - 1
    T_INT iMiccombType;
    T_BOOL bLimitFilter;
    T_INT* pfCombpfMiccombInterfcTimeFrameCounter;  // [U] ring write index per signal
    T_INT iNumFrames;                               // N
    T_FLOAT fStepsize;
    T_FLOAT* pfCombpfMiccombInterfcStepsize;        // [K]
    T_FLOAT fFilterLimit;
    tTovixAlgCoreComplex*** pppcCombpfMiccombInterfcBlockingSignals;  // [U][N][K]
    tTovixAlgCoreComplex*** pppcCombpfMiccombInterfcFilter;           // [U][N][K]
    tTovixAlgCoreComplex* pcCombpfMiccombInterfcFilteredBlockingSignal;  // [K]
    T_FLOAT* pfCombpfMiccombInterfcNormVector;                        // [K]
    T_FLOAT* pfCombpfMiccombInterfcInvNormVector;                     // [K]
    tTovixAlgCoreComplex* pcCombpfMiccombInterfcLMSUpdateVector;      // [K]
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc;

// Key "Miccomb Block", long name "Miccomb Blocking matrix".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, const T_INT* piNumBlockOut,
    T_INT iNumFixedBlockOut, T_INT iMiccombType, T_INT iRow, T_INT iPos);
// ppcOut [U - 1][K]: output b = In_b - In_(b+1) when both microphones are
// long-term stationary, else 0.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessFixed(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* ps,
                                                                  const T_BOOL* pbInstatNoiseLongTerm,
                                                                  tTovixAlgCoreComplex** ppcIn,
                                                                  tTovixAlgCoreComplex** ppcOut);
// ppcOut [U][K]; the taps move only while bAdaptBlock is set.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* ps, T_BOOL bAdaptBlock, const T_BOOL* pbInstatNoiseLongTerm,
    tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex* pcFixedbfOut, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* ps);

// Key "Miccomb Interfc", long name "Miccomb interference cancellation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, const T_INT* piNumBlockOut,
    T_INT iNumFixedBlockOut, T_INT iMiccombType, T_INT iRow, T_INT iPos);
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* ps, T_BOOL bAdaptInterfc, const T_BOOL* pbInstatNoiseLongTerm,
    tTovixAlgCoreComplex* pcFixedbfOut, tTovixAlgCoreComplex** ppcBlockOut, tTovixAlgCoreComplex* pcOut,
    tTovixAlgCoreComplex* pcResInterfOut, const T_BOOL* pbAdaptInterfcSbb);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* ps);

// Blocking signals the interference canceller uses for a combiner type.
T_INT TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcNumSignals(T_INT iNumBlockOut, T_INT iMiccombType);

#endif
