#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_VAD_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_VAD_H
// Voice activity detection over the seats' enhanced spectra: per seat and
// wide band the mean magnitude |re| + |im|, a basic noise estimation per row
// (channels = the row's seats, subbands = the bands), each seat's noise floor
// normalised towards the cabin mean within +-fNoiseMaxNormalization dB, and a
// count of won comparisons: above the own noise floor by the minimum SNR and
// above every other seat by the minimum SIR.  A seat whose count reaches the
// threshold is active; flags change only in frames in which some seat is
// active (and not in manual mode).
//
// S seats, B bands, K subbands, N FFT length.  Per-seat tables are
// [row][seat] with as many seats per row as the widest row has.  Bands hold
// at least one subband inside 0 .. K (replaced with a level-2 warning).
// Process allocates, locks and logs nothing.
#include "core/common/noiseest_basic.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhVad : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_BOOL bManualVad;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // borrowed
    T_FLOAT fInvNumSeats;
    T_INT iNumAccumulationBands;      // B
    T_BOOL bVoiceActivityDetected;
    T_INT** ppiFreqAccCutoffs;        // [B][2] first bin, end bin (exclusive)
    T_FLOAT* pfAccInvBandwidth;       // [B]
    T_FLOAT fMinimumSNR, fMinimumSNRLin;
    T_FLOAT fMinimumSIR, fMinimumSIRLin;
    T_INT iVadThreshold;
    T_FLOAT* pfNoiseMeanEst;          // [B]
    T_FLOAT fNoiseMaxNormalization;
    T_FLOAT fNormMinLin, fNormMaxLin;
    T_FLOAT*** pppfTalkerSigAcc;      // [row][seat][B]
    T_FLOAT*** pppfNormNoiseEst;      // [row][seat][B]
    T_FLOAT*** pppfNormSmMag;         // [row][seat][B]
    tTovixAlgCoreCommonNoiseestBasic** ppsNoiseEst;  // [row]
    T_INT** ppiVoiceActivityScore;    // [row][seat]
    T_INT iMaxSeatsPerRow;            // width of the per-seat tables
    // As the file gives them (init turns them into the values above).
    T_INT iThresholdPercent;          // threshold in percent of seats times bands
    T_FLOAT* pfCutoffLowHz;           // [B] band edges in Hz
    T_FLOAT* pfCutoffHighHz;          // [B]
    T_FLOAT fNoiseSmoothing;          // dB/s, every row's noise estimation
    T_FLOAT fNoiseIncrease;           // dB/s
    T_FLOAT fNoiseDecrease;           // dB/s
} tTovixAlgCoreSpeechenhIccSigenhVad;

// Key "VAD", long name "Voice activity detection".  Tables: the settings
// (read first, they size the bands), the band edges.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhVadGetType();

tTovixAlgCoreSpeechenhIccSigenhVad* TovixAlgCoreSpeechenhIccSigenhVadInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumRows, const T_INT* piNumTalkersPerRow);
// pppcSeat [row][seat][K] in; ppbVoiceActive [row][seat] updated.
void TovixAlgCoreSpeechenhIccSigenhVadProcess(tTovixAlgCoreSpeechenhIccSigenhVad* ps,
                                              tTovixAlgCoreComplex*** pppcSeat, T_BOOL** ppbVoiceActive);
int TovixAlgCoreSpeechenhIccSigenhVadReset(tTovixAlgCoreSpeechenhIccSigenhVad* ps);
int TovixAlgCoreSpeechenhIccSigenhVadFree(tTovixAlgCoreSpeechenhIccSigenhVad* ps);

#endif
