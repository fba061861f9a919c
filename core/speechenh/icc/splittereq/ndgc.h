#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_NDGC_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_NDGC_H
// Noise-dependent gain control (NDGC) of the splitter and equaliser.
//
// Every frame, for every listener seat: the smoothed magnitudes of the seat's
// microphone are averaged over a few accumulation bands, a noise-estimation
// selector per row estimates the noise of each band, each band's noise level
// in dB goes through a piecewise-linear noise-to-gain characteristic per
// (seat, loudspeaker slot, accumulation band, mel band), the band
// contributions add per mel band, the sum is followed at rise and fall rates
// chosen by the interval of the characteristic, and an inverse mel filterbank
// spreads the mel-band gains over the subbands.
//
// The music-dependent part (MDGC) tracks the level of the music references,
// asks the ICC post-processing to fade its output out while the music is loud
// and in again once it is quiet (the bool SAL entries
// "Tovix.Algcore.Speechenh.Icc.Postproc.bFadeOut" / "bFadeIn", one request
// per transition), and optionally floors the mel-band gains with a gain that
// follows the music level.
//
// Keys are read from "speechenh_icc.ini" without prefix.  Validation beyond
// the classic warnings: at least one accumulation band and mel band, at least
// two mapping points, at least one microphone per seat and no negative
// index, every accumulation band at least one subband wide, rates above
// 0 dB/s, no infinite slope.
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/seatmap.h"

struct tTovixAlgCoreCommonNoiseest;
struct tTovixAlgCoreCommonInvMelFilterbank;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqNDGCMappingPoint
{
    T_FLOAT fNoisedB;  // noise level of the point
    T_FLOAT fGaindB;   // gain at that noise level
    T_FLOAT fSlope;    // dB per dB towards the next point; 0 for the last point
} tTovixAlgCoreSpeechenhIccSplitterEqNDGCMappingPoint;

typedef struct tTovixAlgCoreSpeechenhIccMicsForListener
{
    T_INT iNumMics;  // 1 .. iNumMicInternal
    T_INT* piMics;   // [iNumMics] microphone inputs; the processing uses slot 0
} tTovixAlgCoreSpeechenhIccMicsForListener;

typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGCMappingPoint tTovixNdgcPoint;

// What one frame uses of the characteristics and the accumulation bands:
// every point with its slope, the interval rates and each band's subbands
// with the inverse of their count, built whole off the processing thread and
// taken over at a frame boundary, so a frame never sees a point without its
// slope or a band's first subband without its end.  A record of the module
// kit (its arrays are listed once in ndgc.cpp).
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqNDGCPointSet
{
    T_INT iNumPoints;               // sizes of the arrays below
    T_INT iNumIntervals;
    T_INT iNumBands;
    tTovixNdgcPoint* psPoints;      // [iNumPoints], laid out as psPointsEdit
    T_FLOAT* pfGainInc_dBperFrame;  // [iNumIntervals] > 0
    T_FLOAT* pfGainDec_dBperFrame;  // [iNumIntervals] < 0
    T_INT** ppiFreqAccCutoffs;      // [iNumBands][2] first subband, end subband (excluded)
    T_FLOAT* pfAccInvBandwidth;     // [iNumBands]
} tTovixAlgCoreSpeechenhIccSplitterEqNDGCPointSet;

// Where the per-seat and per-characteristic parameter tables point: one
// listener seat's microphone list and the points of one (row, seat, slot,
// accumulation band) group, [mel bands][points] in one run.  Reading and
// writing select a group (TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect) and
// give its key prefix; the processing never looks at it.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqNDGCView
{
    T_INT* piMics;            // the seat's microphone list
    T_INT iNumMics;
    tTovixNdgcPoint* psPoints;  // [mel][points] of the group in the editing tables
} tTovixAlgCoreSpeechenhIccSplitterEqNDGCView;

// The summed global corrections, published together as one word so that a
// query from another thread never pairs the gain of one correction with the
// noise of another.
typedef struct alignas(8) tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection
{
    T_FLOAT fGain;
    T_FLOAT fNoise;
} tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqNDGC
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMicInternal;
    T_INT iNumRows;
    const T_INT* piNumListenersPerRow;  // the ICC frame's table, not owned
    T_INT iNumRefMusic;
    T_INT iNumAccumulationBands;
    T_FLOAT fInvNumAccumulationBands;
    // Band table, builder side; the processing reads the published copy.
    T_INT** ppiFreqAccCutoffs;   // [bands][2] first subband, end subband (excluded)
    T_FLOAT* pfCutoffLowHz;      // [bands] band limits as the file and the tab give them
    T_FLOAT* pfCutoffHighHz;     // [bands]
    T_FLOAT* pfAccInvBandwidth;  // [bands]
    T_INT iNumMelBands;
    T_FLOAT fNormAverageGain;    // 1 / (slots x mel bands over all seats); 0 without slots
    T_INT iNumMappingPoints;
    // Editing tables of the characteristics and rates (builder side: init,
    // the parameter setter).  Every point lives in psPointsEdit; the pointer
    // tables never change after init.  The processing reads the published
    // copy in sPointSwap only.
    tTovixNdgcPoint****** ppppppsMappingNoiseToGain;  // [rows][seats][slots][bands][mel][points]
    tTovixNdgcPoint* psPointsEdit;                    // [iNumPointsTotal]
    T_INT iNumPointsTotal;
    T_FLOAT* pfGainInc_dBperFrame;                    // [points-1] > 0
    T_FLOAT* pfGainDec_dBperFrame;                    // [points-1] < 0
    T_FLOAT* pfGainIncreasedBs;                       // [points-1] the same rates in dB/s (file), > 0
    T_FLOAT* pfGainDecreasedBs;                       // [points-1] > 0
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSpeechenhIccSplitterEqNDGCPointSet> sPointSwap;
    std::atomic<int> iBuilderBusy;  // serialises builders (setter calls from several threads)
    tTovixAlgCoreSpeechenhIccMicsForListener** ppsMicsForListener;  // [rows][seats]
    T_INT** ppiNumMics;  // [rows][seats] the microphone counts as read (before the checks)
    tTovixAlgCoreSpeechenhIccSplitterEqNDGCView sView;
    tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener;  // the owner's map, not owned
    // Summed corrections, builder side (written under the builders' turn);
    // other threads read sGlobalCorrSums through
    // TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums.
    T_FLOAT fGlobalCorrNoise;
    T_FLOAT fGlobalCorrGain;
    tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection sGlobalCorrSums;
    T_BOOL bEnabledMDGC;
    T_BOOL bActiveMDGC;
    T_BOOL bActiveMDGCGainChar;
    T_FLOAT fMDGCMusicNorm;
    T_FLOAT fMDGCIncreaseTimesec;
    T_FLOAT fMDGCDecreaseTimesec;
    T_FLOAT fMDGCIncreaseConstLowdBs;
    T_FLOAT fMDGCDecreaseConstLowdBs;
    T_FLOAT fMDGCIncreaseConstHighdBs;
    T_FLOAT fMDGCDecreaseConstHighdBs;
    T_INT iMDGCIncreaseTimeFrames;
    T_INT iMDGCDecreaseTimeFrames;
    T_FLOAT fMDGCIncreaseFactorLow;
    T_FLOAT fMDGCDecreaseFactorLow;
    T_FLOAT fMDGCIncreaseFactorHigh;
    T_FLOAT fMDGCDecreaseFactorHigh;
    T_INT iMDGCBelowCounter;
    T_INT iMDGCRiseCounter;
    T_FLOAT fMDGCMusicHystLevelMindB;
    T_FLOAT fMDGCMusicHystLevelMaxdB;
    T_BOOL bMDGCFadedIn;
    T_FLOAT fMDGCMusicSmoothConst;
    T_FLOAT fMDGCGaindB;
    T_FLOAT fMDGCMusicLevelMindB;
    T_FLOAT fMDGCMusicLevelMaxdB;
    T_FLOAT fMDGCGainMindB;
    T_FLOAT fMDGCGainMaxdB;
    T_FLOAT fMDGCGainSlope;
    T_FLOAT*** pppfListenerAcc;             // [rows][seats][bands]
    // [rows]; context keys "NDGC" (row 0) and "NDGCRow<r>", all reading the "NDGC" keys
    struct tTovixAlgCoreCommonNoiseest** ppsNoiseEst;
    T_FLOAT**** ppppfInstNDGCGainMel_dB;    // [rows][seats][slots][mel]
    T_FLOAT**** ppppfNDGCGainMel_dB;        // [rows][seats][slots][mel]
    T_FLOAT* pfTempGainMel;                 // [mel]
    T_FLOAT fMDGCMusicAbsSmooth;
    T_FLOAT fMDGCMusicLevel;
    T_FLOAT* pfMDGCMusicAbsSmoothdB;        // [1] when bEnabledMDGC
    struct tTovixAlgCoreCommonInvMelFilterbank* psInvMelFilterbank;
    // One block holding every per-seat table above (pointer tables and data).
    char* pcTables;
    T_INT iTablesBytes;
    // Warnings of the parameter setter, which the network can trigger at will.
    tTovixAlgCoreMessageLimiter sSetterLimiter;
} tTovixAlgCoreSpeechenhIccSplitterEqNDGC;

// Key "Ndgc", long name "NDGC".  Tables: counts, music-dependent settings,
// the microphone counts per seat, band limits and rates (all without
// prefix); the microphones of the seat in the view (prefix
// "ListenerRow<r>Pos<p>"); the points of the group in the view (prefix
// "NDGCRow<r>Pos<p>Loudspeaker<s>AccBand<b>", the most specific of the four
// key forms; init reads the general ones first).
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType();

// Null for negative counts, no microphone input while there are listener
// seats, or when anything cannot be created.
tTovixAlgCoreSpeechenhIccSplitterEqNDGC* TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener,
    T_INT iNumMicInternal, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumRows, const T_INT* piNumListenersPerRow, T_INT iNumRefMusic);
// ppfMicMagnitudes [mics][subbands], ppcMusicReference [references][>= subbands],
// ppppfGains [rows][listeners][slots][subbands], pfAverageGainInDb [1].
void TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                   T_FLOAT** ppfMicMagnitudes,
                                                   tTovixAlgCoreComplex** ppcMusicReference,
                                                   T_FLOAT**** ppppfGains, T_FLOAT* pfAverageGainInDb);
// Resets the noise estimates (to 1e-3) and the smoothed gains (to point 0 of
// band 0); the music-dependent state stays.  0 or the first failing
// noise-estimation reset.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCReset(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);
int TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);

// Sets one value while the module runs (remote control): iType 0 the gain
// and 1 the noise level of point iPoint of the characteristic of (row, seat,
// slot, band, mel band), after which the neighbouring slopes are recomputed;
// 2 the increase and 3 the decrease step of interval iPoint in dB per frame
// (stored as +|v| and -|v|, at most 50 dB/s).  Gains are clamped to
// -100 ... 60 dB and noise levels to -120 ... 50 dB.  Results: 0 set; -1 to
// -6 an illegal row, seat, slot, band, mel band or point index (in that
// order; warning, rate-limited); -1 an unknown type (no message); -7 a value
// that is not a finite number (warning, rate-limited).  Nothing is changed
// unless the result is 0.  Safe from any thread while frames run: the whole
// point set is handed to the processing at the next frame boundary.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iType, T_FLOAT fValue,
                                                int iRow, int iPos, int iSlot, int iBand, int iMelBand, int iPoint);

// Copies the iNumPoints points of the characteristic of (row, seat, slot,
// band, mel band) into psPoints, at most iNumPoints of them, taken whole
// between two setter calls (remote control, tabs on other threads).  The
// number of points copied, or -1 for an index that does not exist.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCGetPoints(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iRow, int iPos,
                                                    int iSlot, int iBand, int iMelBand, tTovixNdgcPoint* psPoints,
                                                    int iNumPoints);

// Moves every point of every characteristic by fCorrNoise dB in noise and
// fCorrGain dB in gain (each clamped to -120 ... 50 dB and -100 ... 60 dB),
// recomputes every slope and hands the whole set over at the next frame;
// fGlobalCorrNoise and fGlobalCorrGain add the unclamped corrections.  Safe
// from any thread while frames run.  0, or -1 for a value that is not a
// finite number (nothing changed).
int TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                           T_FLOAT fCorrGain, T_FLOAT fCorrNoise);

// Points the view at listener seat (iRow, iPos) and, when the seat has slot
// iSlot, at the points of (iSlot, iBand); writes the matching key prefixes
// (each at least 96 bytes; either may be null).  0, or -1 for a seat or
// group that does not exist (the view is then empty for what is missing).
int TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iRow, int iPos,
                                                 int iSlot, int iBand, char* pcSeatPrefix, char* pcGroupPrefix);

// Sets the limits of accumulation band iBand in Hz (each kept within 0 and
// the top of the processed band) and its subbands (Hz x N/fs, rounded; a
// band without a subband keeps one, with a warning).  While frames run each
// limit changes as one word: a frame meeting the change half made averages
// the band over a mix of old and new limits, never over 1/0.  0, or -1 for an illegal band or a
// value that is not a finite number (nothing changed).
int TovixAlgCoreSpeechenhIccSplitterEqNDGCSetBand(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iBand,
                                                  T_FLOAT fLowHz, T_FLOAT fHighHz);

// The summed global corrections as published by the last correction; safe
// from any thread.
tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(
    const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);

// Music-dependent derived values from the settings (frames, factors, slope).
void TovixAlgCoreSpeechenhIccSplitterEqNDGCUpdateMusicDerived(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);

#endif
