#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_BREATHDET_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_BREATHDET_H
// Breathing detection of the breathing mask: every frame of every microphone
// is classed as breathing in (0), breathing out (1), speech (2) or pause (3)
// by vector quantisation of 11 features (ten mean-free mel band levels in dB
// and the frame level 10 log10(mean L1 magnitude)) against four codebooks
// read at init from text files under the configuration folder:
//   code_book/{breathing,outbreathing,pause,speech}_codebook/codebook_col%d.txt
// (16, 16, 16 and 64 vectors; one vector of 11 values per file).
// While the wearer breathes the current L1 magnitudes become the
// breathing-noise spectrum of the suppression, or, with comfort noise on,
// microphone 0's spectrum is replaced by low-level noise.
//
// Robustness beyond the plain rule: every missing or short codebook file is
// reported, and a detection whose codebooks are incomplete switches itself
// off (all-zero code vectors would class every frame as breathing); a frame
// whose features are not finite (silence) is a pause.
//
// Keys (no prefix): "SigenhMicsigenhBreathdet{Active,CodebookExist,
// BreathingInCodebookActive,BreathingOutCodebookActive,ComfortNoiseInActive,
// ComfortNoiseOutActive,BreathinInTreshold,BreathingOutTreshold,
// SampleRateInCodebook,ComfortNoiseIm,ComfortNoiseRe}" (spelled so).
#include "core/common/mel_filterbank.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_BREATHDET_IN = 0,
    TOVIX_BREATHDET_OUT = 1,
    TOVIX_BREATHDET_SPEECH = 2,
    TOVIX_BREATHDET_PAUSE = 3,
    TOVIX_BREATHDET_NUM_MEL = 10,
    TOVIX_BREATHDET_NUM_FEATURES = 11,
    TOVIX_BREATHDET_CODEBOOK_SIZE = 16,
    TOVIX_BREATHDET_SPEECH_CODEBOOK_SIZE = 64
};

typedef struct tTovixAlgCoreSpeechenhBreathmaskBreathdet
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bBreathingInCodebookActive;
    T_BOOL bBreathingOutCodebookActive;
    T_BOOL bComfortNoiseIn;
    T_BOOL bComfortNoiseOut;
    T_FLOAT fSampleRate;
    T_INT iNumSubbands;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iNumMelBands;   // 10
    T_INT iNumFeatures;   // 11
    T_FLOAT fBreathingInThreshold;   // minimum distance advantage over speech
    T_FLOAT fBreathingOutThreshold;
    T_INT iCodebookSize;        // 16
    T_INT iSpeechCodebookSize;  // 64
    T_FLOAT** ppfBreathingCodebook;     // [16][11]
    T_FLOAT** ppfOutBreathingCodebook;  // [16][11]
    T_FLOAT** ppfPauseCodebook;         // [16][11]
    T_FLOAT** ppfSpeechCodebook;        // [64][11]
    T_FLOAT* pfMinCodebooks;            // [4] minimum distances of the last channel
    T_BOOL bCodebookExist;
    T_FLOAT fSampleRateInCodebook;      // Hz
    T_FLOAT fComfortNoiseRe;            // linear (file dB)
    T_FLOAT fComfortNoiseIm;            // linear (file dB)
    T_FLOAT** ppfMag;                   // [channels][subbands] L1 magnitudes
    T_FLOAT** ppfMelOut;                // [channels][10] mean-free band levels, dB
    T_FLOAT** ppfFeatures;              // [channels][11]
    T_INT iBreathing;                   // decision of the last channel
    T_FLOAT** ppfPSDofBreathingNoise;   // [channels][subbands]
    tTovixAlgCoreCommonMelFilterbank* psMelFilterbank;
    T_INT iNumCodebookFilesLoaded;      // complete code vectors read at init (of 112)
    tTovixPalRng sRng;                  // comfort noise
} tTovixAlgCoreSpeechenhBreathmaskBreathdet;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskBreathdetGetType();

tTovixAlgCoreSpeechenhBreathmaskBreathdet* TovixAlgCoreSpeechenhBreathmaskBreathdetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
// ppcMic [channels][subbands]; row 0 may be replaced by comfort noise.
void TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps,
                                                     tTovixAlgCoreComplex** ppcMic);
int TovixAlgCoreSpeechenhBreathmaskBreathdetFree(tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps);

// Reads up to iCount values of one code vector from the text of a codebook
// file (white space between values, C number syntax, values after the
// iCount-th ignored); stops at the first text that is not a number.  Returns
// the number of values read; the rest of pfOut is left alone.
int TovixAlgCoreSpeechenhBreathmaskBreathdetParseVector(const char* pcText, int iLength, T_FLOAT* pfOut,
                                                        int iCount);

#endif
