#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_CALIB_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_CALIB_H
// Microphone calibration of a seat's generalised sidelobe canceller (types 2
// and 3): while the seat's talker speaks, every used microphone's real gain
// per subband is raised or lowered by a fixed step per frame until its
// smoothed calibrated magnitude lies within +-fPowerOffset of the smoothed
// mean magnitude of the stationary used microphones.  The gains of the
// previous frame are applied; a gain may end one step beyond its bound (the
// bound is tested before the step).  The fields named ...Power hold
// magnitudes.  No reset: the gains live as long as the module.
//
// K subbands, M microphones, U used microphones (table 0).  Keys
// "CombpfRow%dPos%dMiccombCalib..." (empty prefix).  Process allocates,
// locks and logs nothing.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_INT iMicPerTalker;      // M
    T_INT iNumMicsUsed;       // U
    T_FLOAT fIncFactorLin;    // 10^(fIncFactor / 20 * R / fs)
    T_FLOAT fDecFactorLin;    // 10^(-fDecFactor / 20 * R / fs)
    T_FLOAT fIncFactor;       // dB/s
    T_FLOAT fDecFactor;       // dB/s
    T_FLOAT fSmoothFactor;    // dB/s
    T_FLOAT fBeta;            // 1 - 10^(-fSmoothFactor / 20 * R / fs)
    T_FLOAT fMaxCalibFactor;
    T_FLOAT fMinCalibFactor;
    T_FLOAT fPowerOffset;     // relative tolerance band
    T_BOOL** ppbMiccombMicsUsed;  // borrowed
    T_FLOAT* pfAvrMicSignalPower;          // [K]
    T_FLOAT* pfSmoothedAvrMicSignalPower;  // [K]
    T_FLOAT** ppfMicCalibFactors;          // [U][K]
    T_FLOAT* pfMicSignalPower;             // [K] scratch
    T_FLOAT** ppfSmoothedMicSignalPower;   // [U][K]
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib;

// Key "Miccomb Calib", long name "Miccomb Calibration".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iMicPerTalker,
    T_INT iNumMicsUsed, T_BOOL** ppbMicsUsed, T_INT iRow, T_INT iPos);
// fInvNumMics = 1/n, n the used microphones that are not long-term
// instationary; with n = 0 (fInvNumMics 0) the gains are applied but nothing
// is updated.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib* ps,
                                                             T_BOOL bVoiceActive, T_FLOAT fInvNumMics,
                                                             const T_BOOL* pbInstatNoiseLongTerm,
                                                             tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib* ps);

#endif
