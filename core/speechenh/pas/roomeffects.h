#ifndef TOVIX_CORE_SPEECHENH_PAS_ROOMEFFECTS_H
#define TOVIX_CORE_SPEECHENH_PAS_ROOMEFFECTS_H
// Public-address room effects: every loudspeaker gets the loudest
// microphone's spectrum delayed by the time sound needs from the talker's
// position to it.  Eight loudspeakers in two rows of four (0..3 at 6.25 m
// from the line of talker positions, 4..7 another 1.875 m behind), four
// talker positions; positions and loudspeakers j, j + 4 stand at 0, 3.75,
// 6.25 and 9.375 m along the rows; speed of sound 343.2 m/s.
//
// The delay is split into whole frames, taken from a 0.1 s history of the
// loudest microphone's spectra, and a remainder of samples d (within half a
// frame, maybe negative), applied as the linear phase exp(-i 2 pi k d / N).
// The delays and the 4 x 8 phase vectors depend only on the geometry and the
// rates, so they are computed at init; a frame only selects and multiplies.
//
// Talker selection: microphone powers are sums over bins of |X| weighted by
// ppfAPSD, smoothed with 0.99 per frame.  The weights are 1 for every bin
// but DC (a broadband level; DC carries offsets, not speech), so the
// loudest microphone is the one with the most broadband energy.  With two
// microphones the position is always 3; with six it is the smaller index of
// the two loudest microphones, capped at 3.
//
// Reads no keys, registers nothing; its reset does nothing (the history and
// the smoothed powers survive a restart).
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_PAS_ROOM_NUM_LSP = 8,
    TOVIX_PAS_ROOM_NUM_POSITIONS = 4
};

typedef struct tTovixAlgCoreSpeechenhPasRoomEffects
{
    T_BOOL bActive;
    T_INT iNumLspOut;
    T_INT iNumMicIn;
    T_FLOAT* pfLspDist;         // [4] m along the rows
    T_FLOAT fSpeedOfSound;      // m/s
    T_FLOAT fPowerSmoothing;
    T_INT iFftSize;
    T_INT iFrameshift;
    T_INT iWriteIndex;          // last written history slot
    T_INT iReadIndex;           // slot read for the current loudspeaker
    T_FLOAT fHistoryLength;     // s
    T_INT iNumHistoryFrames;
    T_FLOAT fSampleRate;        // Hz
    T_FLOAT fRowSpacing;        // m
    T_FLOAT fListenerDistance;  // m
    tTovixAlgCoreComplex** ppcMem;  // [history frames][bins] ring of the loudest microphone's spectra
    T_FLOAT** ppfAPSD;          // [mics][bins] weights of the microphone powers
    T_FLOAT** ppfAPSDAbs;       // [mics][bins] weighted magnitudes of the frame
    T_FLOAT* pfAPSDAv;          // [mics] smoothed power
    T_FLOAT* pfAPSDAvNew;       // [mics] power of the frame
    T_FLOAT** ppfDelayMat;      // [4][8] s from position i to loudspeaker j
    T_FLOAT* pfDelayFrames;     // [8] current delay in frames
    T_INT* piDelayFrames;       // [8] whole frames
    T_INT* piDelaySamples;      // [8] remaining samples
    // Phase term of the loudspeaker being written (points into
    // pppcDelayTerms).
    const tTovixAlgCoreComplex* pcExpontentialDelayTerm;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iTalkerPosition;      // position of the last frame
    tTovixAlgCoreComplex*** pppcDelayTerms;  // [4][8][bins] phase term of each position and loudspeaker
    T_INT** ppiDelayFramesOf;   // [4][8] whole frames of each position and loudspeaker
    T_INT** ppiDelaySamplesOf;  // [4][8] remaining samples
    // [4][8] real factor folded into each phase term so that the shifted
    // frames keep the level through the filterbanks (1 until the windows
    // are known, see ...MatchFilterbanks).
    T_FLOAT** ppfDelayGainOf;
} tTovixAlgCoreSpeechenhPasRoomEffects;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasRoomEffectsGetType();

tTovixAlgCoreSpeechenhPasRoomEffects* TovixAlgCoreSpeechenhPasRoomEffectsInit(
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreMemManagement* psMemParent, T_INT iNumLspOut,
    T_INT iNumMicIn, T_INT iFrameshift, T_INT iFftSize, T_FLOAT fSampleRate);
// ppcIn [8][N/2 + 1], the first iNumMicIn rows the enhanced microphone
// spectra; ppcOut [8][N/2 + 1] (the public-address system passes the same
// rows as both).
void TovixAlgCoreSpeechenhPasRoomEffectsProcess(tTovixAlgCoreSpeechenhPasRoomEffects* ps, tTovixAlgCoreComplex** ppcIn,
                                                tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhPasRoomEffectsReset(tTovixAlgCoreSpeechenhPasRoomEffects* ps);
int TovixAlgCoreSpeechenhPasRoomEffectsFree(tTovixAlgCoreSpeechenhPasRoomEffects* ps);

// The phase term shifts each windowed frame circularly by d samples, so the
// synthesis window no longer meets the analysis window it was made for: for
// a broadband signal the output power changes by P(d) / P(0), with
//   P(d) = sum over synthesis positions p of (w_s[p - (N - L)] w_a[(p - d) mod N])^2
// summed per output phase p mod F before squaring (the frames add
// coherently), the wrapped part counted likewise.  This folds
// sqrt(P(0) / P(d)) into every phase term, so each loudspeaker keeps the
// level of the undelayed chain; d = 0 keeps factor 1 exactly.
// pfAnalysisWindow [N] (oldest sample first), pfSynthesisWindow [L] over the
// last L samples of the inverse transform, L <= N and a multiple of the
// frame shift.  Returns 0, or -1 (terms unchanged) when the windows do not
// fit the module's FFT size.  Init time only.
int TovixAlgCoreSpeechenhPasRoomEffectsMatchFilterbanks(tTovixAlgCoreSpeechenhPasRoomEffects* ps,
                                                        const T_FLOAT* pfAnalysisWindow, T_INT iAnalysisLength,
                                                        const T_FLOAT* pfSynthesisWindow, T_INT iSynthesisLength);
// The broadband power factor P(d) / P(0) of the windows (as above), in
// double; 0 when the windows do not fit.
double TovixAlgCoreSpeechenhPasRoomEffectsShiftPowerRatio(const T_FLOAT* pfAnalysisWindow, T_INT iFftSize,
                                                          const T_FLOAT* pfSynthesisWindow, T_INT iSynthesisLength,
                                                          T_INT iFrameshift, T_INT d);

// Nearest integer, halves away from zero (every rounding of the module).
T_INT TovixAlgCoreSpeechenhPasRoomEffectsRound(T_FLOAT f);

#endif
