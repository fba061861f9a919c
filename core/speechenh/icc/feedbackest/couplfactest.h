#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_COUPLFACTEST_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_COUPLFACTEST_H
// Offset-driven coupling-factor estimation of the ICC feedback canceller (the
// alternative to couplfac.h).  Besides the fixed loudspeaker-to-microphone
// factors of the feedback-path files it tracks one adaptive factor per
// microphone and subband.  It waits for offsets: frames in which the band
// magnitude of the error has dropped by more than a threshold from a window
// before to a window after.  In such a band it compares the error magnitude
// less its noise estimate with the sum of the loudspeaker magnitudes that
// reached the microphone then (looked up with each path's acoustic delay
// from the loudspeaker-microphone distance, sound at 340 mm per ms, plus the
// converter delay) and moves the adaptive factor one fixed step up or down.
//
// Moving sums (band history ring of iLenAccRing rows, a the newest row):
//   post = rows a - iTimePost + 2 .. a                  (iTimePost - 1 rows)
//   pre  = rows a - iTimePost - iTimePre + 2 .. a - iTimePost  (iTimePre - 1 rows)
//   ratio = pre / (post + 1e-15) * iTimePost / iTimePre, offset when ratio > threshold.
//
// Settings are checked at init, each repair with a level-2 warning: at
// least one frame for the pre window and two for the post window (with one
// the outgoing post row would be the row just written, and the sum would
// cover the whole ring), iTimePreMax >= iTimePost (the microphone
// histories are read iTimePost - 1 rows back), band borders strictly
// increasing with at least two subbands per band, distances and delays not
// negative and limited.  Tables are [microphone][loudspeaker][subband],
// delays [loudspeaker][microphone].
//
// Process allocates, locks and logs nothing.
#include "core/runtime/command_mailbox.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccCouplfacTest
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumSubbands;  // K
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMics;  // M
    T_INT iNumLsps;  // L
    T_FLOAT fCouplFacMicInit;     // linear
    T_FLOAT fCouplFacLspMicInit;  // linear
    T_INT iNumAccBands;           // B
    T_INT* piAccBandBorders;      // [B] first subband above each band
    T_INT* piAccBandBordersHz;    // [B] upper borders as configured (Hz; the equal split when refused)
    T_FLOAT* pfInvNumSbbPerAccBand;  // [B] 1 / (subbands of the band - 1)
    T_FLOAT fTimePreMax;  // ms
    T_INT iTimePreMax;    // frames
    T_FLOAT fTimePre;
    T_INT iTimePre;
    T_FLOAT fTimePostMax;
    T_INT iTimePostMax;
    T_FLOAT fTimePost;
    T_INT iTimePost;
    T_FLOAT fRatioPostToPre;
    T_FLOAT fOffsetDetThreshold;  // dB
    T_FLOAT fOffsetDetThresholdLin;
    T_FLOAT fCfInc;  // dB/s
    T_FLOAT fCfIncFactor;
    T_FLOAT fCfDec;  // dB/s
    T_FLOAT fCfDecFactor;
    T_INT iSystemDelayMaxMs;        // as configured, within 0 .. 10 s
    T_INT iSystemDelayConverterMs;  // as configured, within 0 .. 10 s
    T_INT iSystemDelayMax;          // frames
    T_INT iSystemDelayConverter;    // frames
    T_INT iMaxSysdelayAcoustic;     // frames
    T_INT** ppiDistanceMm;          // [L][M] as configured, within 0 .. 100 m
    T_INT** ppiSysdelayAcoustic;    // [L][M] frames
    T_FLOAT fOverestimationMicLsp;  // linear
    T_FLOAT fOverestimationMic;     // linear
    T_FLOAT fMinimumLspPower;       // linear
    T_INT iCombinationMode;         // 0 min, 1 max, 2 fixed, 3 fixed x adaptive overestimation
    T_INT iIdxAcc;
    T_INT iIdxMic;
    T_INT iIdxLsp;
    T_INT iLenAccRing;
    T_INT iLenLspRing;
    T_FLOAT** ppfEnergyPre;             // [M][B]
    T_FLOAT** ppfEnergyPost;            // [M][B]
    T_FLOAT** ppfEnergyRatio;           // [M][B]
    T_BOOL** ppbOffsetDetction;         // [M][B]
    T_FLOAT*** pppfAccumulatedMagMic;   // [M][iLenAccRing][B]
    T_FLOAT*** pppfSmoothedMagMic;      // [M][iTimePreMax][K]
    T_FLOAT*** pppfSmoothedMagMicNoise; // [M][iTimePreMax][K]
    T_FLOAT*** pppfSmoothedMagLsp;      // [L][iLenLspRing][K]
    T_FLOAT** ppfCouplingFactorsMic;    // [M][K] adaptive
    T_FLOAT*** pppfCouplingFactorsLspMic;  // [M][L][K] fixed, linear
    // Band of each subband, -1 above the last border: the canceller's
    // step-size boost reads the offset flag of a subband's band.
    T_INT* piBandOfSubband;  // [K]
    // New window lengths from the GUI, applied at the start of a frame
    // together with the sums they change.
    tTovixAlgCoreCommandMailbox sCommands;
} tTovixAlgCoreSpeechenhIccCouplfacTest;

// Key "Couplfac", long name "Coupling factor estimation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCouplfacTestGetType();

tTovixAlgCoreSpeechenhIccCouplfacTest* TovixAlgCoreSpeechenhIccCouplfacTestInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps);
// pppfOut [M][L][K]; ppfErrMag, ppfErrNoise [M][K]; ppfLspMag [L][K];
// ppfAdaptive [M][K] (combination mode 3).
void TovixAlgCoreSpeechenhIccCouplfacTestProcess(tTovixAlgCoreSpeechenhIccCouplfacTest* ps, T_FLOAT*** pppfOut,
                                                 T_FLOAT** ppfErrMag, T_FLOAT** ppfErrNoise, T_FLOAT** ppfLspMag,
                                                 T_FLOAT** ppfAdaptive);
// True when subband k of microphone m lies in a band that showed an offset
// in the last frame.
inline bool TovixAlgCoreSpeechenhIccCouplfacTestOffset(const tTovixAlgCoreSpeechenhIccCouplfacTest* ps, int m, int k)
{
    const int b = ps->piBandOfSubband[k];
    return b >= 0 && ps->ppbOffsetDetction[m][b] != 0;
}
// Any thread but the processing one: asks for new pre and post windows (in
// frames; limited to 1 .. iTimePreMax and 2 .. iTimePostMax).  At the start
// of the next frame iTimePre, iTimePost, fTimePre, fTimePost (ms) and
// fRatioPostToPre take the new values and the pre and post band energies
// are summed afresh over the windows the running sums then cover.  A pair
// still waiting for its frame is replaced by the new one.  Returns 0, or
// the mailbox's refusal (nothing posted).
int TovixAlgCoreSpeechenhIccCouplfacTestPostWindows(tTovixAlgCoreSpeechenhIccCouplfacTest* ps, T_INT iTimePre,
                                                    T_INT iTimePost);
// The same change applied at once, by the processing side (or by the owner
// while no processing runs).
void TovixAlgCoreSpeechenhIccCouplfacTestApplyWindows(tTovixAlgCoreSpeechenhIccCouplfacTest* ps, T_INT iTimePre,
                                                      T_INT iTimePost);
int TovixAlgCoreSpeechenhIccCouplfacTestReset(tTovixAlgCoreSpeechenhIccCouplfacTest* ps);
int TovixAlgCoreSpeechenhIccCouplfacTestFree(tTovixAlgCoreSpeechenhIccCouplfacTest* ps);

#endif
