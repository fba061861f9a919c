#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_POST_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_POST_H
// Postfilter of a seat: its own noise estimation on the combined spectrum
// and a five-term recursive Wiener gain (stationary noise, instationary noise,
// residual echo, residual feedback, residual interference), limited by a
// spectral floor, with comfort noise where the seat flags a subband or where
// the residual echo would dominate.  One channel throughout; K subbands.
//
// Overestimations are configured in dB per term for two rows (0: SNR-based
// combination, 1: beamforming) and used as power factors 10^(dB/10) of the
// row that the seat's combiner type selects.  Keys carry the seat: the
// table's keys take the prefix "CombpfRow<r>Pos<p>"; no value is
// range-checked.
//
// The spectral floor that process applies is handed over at frame
// boundaries: a tab sets the noise reduction's pfSpectralFloor and then
// commits it; the next frame takes the whole committed set.  Process
// allocates, locks and logs nothing.
#include "core/common/noiseest.h"
#include "core/common/noisered.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/value_set.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfPost : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_INT iMicPerTalker;
    T_FLOAT** ppfOverestNoiseIndB;  // [2][5]
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreCommonNoisered5Terms* psNoisered;
    // The floor in use by process; psNoisered->pfSpectralFloor is the
    // builder's copy (init, tabs).
    tTovixSigenhValueSetSwap sFloorSwap;
} tTovixAlgCoreSpeechenhIccSigenhCombpfPost;

// Key "Combpf post", long name "Combpf postfilter".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfPostGetType();

// Null on failure (module, key buffer, noise estimation, noise reduction or
// the dB table); what was built is released.
tTovixAlgCoreSpeechenhIccSigenhCombpfPost* TovixAlgCoreSpeechenhIccSigenhCombpfPostInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iMiccombType, T_INT iRow, T_INT iPos);
// Linear factors of the five terms from the dB row of combiner type
// iMiccombType (row 1 for any type other than 0).
void TovixAlgCoreSpeechenhIccSigenhCombpfPostSetType(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps, T_INT iMiccombType);
// Builder side (not the processing thread): hands the noise reduction's
// pfSpectralFloor over to the next frame as one set.  0, or 1 when the set
// could not be allocated (the frames keep the previous one).
int TovixAlgCoreSpeechenhIccSigenhCombpfPostCommitSpectralFloor(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps);
// pbComfortNoise is read and may be set (never cleared).
void TovixAlgCoreSpeechenhIccSigenhCombpfPostProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps,
                                                     tTovixAlgCoreComplex* pcIn, T_FLOAT* pfResInterf,
                                                     T_FLOAT* pfResEcho, T_FLOAT* pfResFeedback,
                                                     T_FLOAT* pfInstatNoise, tTovixAlgCoreComplex* pcOut,
                                                     T_BOOL* pbComfortNoise);
int TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps);

#endif
