#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_NPUZZLE_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_NPUZZLE_H
// Vowel recognition of the n-puzzle game: per frame the input is brought to
// a quarter of its sample rate, analysed (16-point spectrum at 64 samples
// and 44.1 kHz), reduced to a level-normalised, smoothed log-mel vector and
// compared with four reference vectors ("A", "I", "O", "U").  The game
// window polls iRecognizedVowel and bVowelValid (voiced and inside the
// level window); nothing is sent to it.
//
// The codebook is trained from four reference recordings by
// TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook (the init job,
// before processing starts); single entries are retrained by
// ...AnalyseReferenceVowel while processing is stopped.
//
// Voicing: the pitch is estimated on the newest H analysis-rate samples, H
// a power of two above fs / 80 (256 at 11,025 Hz), so that voices down to
// 80 Hz are in reach; the 16 samples of one frame reach only lags up to 15
// (pitches above 700 Hz), and no frame would ever count as voiced.
//
// Levels: the signal and noise levels are meant on the 16-bit sample scale
// (full scale about 90.3 dB), where the level window's defaults of 50 to
// 120 dB hold speech; samples here are in [-1, 1].  The level is
// 20 log10(mean magnitude) + 20 log10(32768) + (fLevelOffsetInDb - 240):
// the offset's default of 240 dB stands for that scale, and a file that
// moves the offset moves the levels by as much.  (Taken literally, the
// offset of 240 dB puts a frame of samples in [-1, 1] at about 220 dB,
// above the window: no frame would ever be valid.)
//
// Noise estimate: the basic estimate starts at 0.5 per bin (about 84 dB on
// that scale, above a normal voice) and falls by only 10 dB/s, so for the
// first seconds after a reset, or after anything loud, it lies above the
// speech itself; a vowel held then is taken for noise and the estimate
// tracks it (it rises while the magnitude lies above it), so the vowel
// never clears noise + the relative threshold.  With bNoiseEstimateCapped
// (default on) the estimate of each bin is lowered to the bin's smoothed
// magnitude wherever it lies above it: an estimate of the noise under a
// signal is never louder than that signal.  Rising stays as slow as before
// (1 dB/s), so a held vowel keeps clear of the estimate of the room before
// it (a vowel present from the first frame after a reset, with no room
// before it, is still taken for noise).  Off, the estimate runs unchanged
// and a vowel needs about 3 s of room before it.
//
// Configuration "npuzzle.ini", keys without prefix: the eight switches,
// iNumberOfMelBands, fLevelOffsetInDb and the vowel recognition's keys.
// Counts and thresholds out of range keep their defaults with a warning.

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/runtime/wavfile.h"

struct tTovixAlgCoreCommonSamplerateconV2;
struct tTovixAlgCoreCommonNoiseest;
struct tTovixAlgCoreCommonPitchest;
struct tTovixAlgCoreCommonFilterbankAnalysis;
struct tTovixAlgCoreCommonSpectralwgt;
struct tTovixAlgCoreCommonMelFilterbank;
struct tTovixAlgCoreCommonInvMelFilterbank;

inline constexpr char kTovixNpuzzleIniFile[] = "npuzzle.ini";

enum
{
    TOVIX_NPUZZLE_NUM_VOWELS = 4,
    TOVIX_NPUZZLE_NAME_SIZE = 256
};

typedef struct tTovixAlgCoreLogoParkNpuzzleVowelrecognition
{
    T_BOOL bActive;
    T_BOOL bCodebookTrained;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumFeatures;
    T_INT fileLengthInSeconds;
    T_INT preparationTimeInSeconds;
    T_INT iNumVowels;                    // 4
    T_INT iIndexOfMinimumDistance;
    T_INT iRecognizedVowel;              // published after each frame
    const char* pcVowels;                // "AIOU"
    char** ppcDefaultWaveFileName;       // [4][256]
    char** ppcWaveFileName;              // [4][256]
    T_BOOL bVoiced;
    T_BOOL bAboveThreshold;
    T_BOOL bBelowMaximum;
    T_BOOL bLevelInRange;
    T_BOOL bVowelValid;
    T_FLOAT fMinimumVowelDurationInSeconds;
    T_FLOAT fNoiseLevelInDb;
    T_FLOAT relativeSignalLevelThresholdInDb;
    T_FLOAT fSignalLevelThresholdInDb;
    T_FLOAT minimumSignalLevelThresholdInDb;
    T_FLOAT maximumSignalLevelThresholdInDb;
    T_FLOAT fSignalLevelInDb;
    T_FLOAT** ppfCodebook;               // [4][iNumFeatures]
    T_FLOAT* pfPsdDistance;              // [iNumFeatures]
    T_FLOAT* pfCepstralDistance;         // [4]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreLogoParkNpuzzleVowelrecognition;

struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle;
typedef int (*TovixNpuzzleResetFn)(struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*);
typedef void (*TovixNpuzzleProcessFn)(struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*, T_FLOAT**);
typedef int (*TovixNpuzzleFreeFn)(struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*);
typedef int (*TovixNpuzzleAnalyseFn)(struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*, T_INT);
typedef void (*TovixNpuzzleBuildFn)(struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*);

typedef struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle
{
    T_BOOL bActive;
    T_BOOL bActiveOnStartup;
    T_BOOL bExternalInput;
    T_BOOL bSampleRateConverterEnabled;
    T_BOOL bNoiseEstimatorEnabled;
    T_BOOL bPitchEstimatorEnabled;
    T_BOOL bAnalysisFilterbankEnabled;
    T_BOOL bSpectralWeightingEnabled;
    T_BOOL bMelFilterbankEnabled;
    T_BOOL bVowelRecognitionEnabled;
    T_INT iNumInputChannels;
    T_INT iNumChannels;                  // 1
    T_INT iFrameshift;
    T_INT iFrameshiftAnalysis;
    T_FLOAT fSampleRate;
    T_FLOAT fSampleRateAnalysis;         // fSampleRate / 4
    T_INT iInputChannel;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumberOfMelBands;
    T_FLOAT fLevelOffsetInDb;            // 240 dB: the 16-bit sample scale (see above)
    T_FLOAT fNoiseLevelInDb;
    T_FLOAT fSignalLevelInDb;
    T_FLOAT fSmoothingConstant;          // 0 untrained, 0.9 while training, 0.5 after
    T_BOOL bVoiced;
    T_FLOAT fPitch;
    T_FLOAT* pfBeamFormedInput;          // [iFrameshift]
    T_FLOAT* pfSubSampledInput;          // [iFrameshiftAnalysis]
    tTovixAlgCoreComplex* pcInputSpectrum;                // [iFftSize]
    T_FLOAT* pfInputPsd;                                  // [iFftSize]
    T_FLOAT* pfMelFilteredInputPsd;                       // [bands]
    T_FLOAT* pfLogarithmicMelFilteredInputPsd;            // [bands]
    T_FLOAT* pfSmoothedLogarithmicMelFilteredInputPsd;    // [bands] the feature vector
    T_FLOAT* pfSmoothedMelFilteredInputPsd;               // [bands]
    T_FLOAT* pfSmoothedInputPsd;                          // [iNumBins] dB
    T_FLOAT** ppfPsdCodebook;                             // [4][iNumBins] dB
    TovixNpuzzleResetFn pfReset;
    TovixNpuzzleProcessFn pfProcess;
    TovixNpuzzleFreeFn pfFree;
    TovixNpuzzleAnalyseFn pfAnalyseReferenceVowel;
    TovixNpuzzleBuildFn pfBuildCodebook;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreWavefileInfo* psWaveFile;
    T_INT iPitchHistory;                 // H samples the pitch is estimated on
    T_FLOAT* pfPitchHistory;             // [H] analysis-rate samples, newest last
    T_BOOL bNoiseEstimateCapped;         // 1 after init: noise estimate <= smoothed magnitude (see above)
    struct tTovixAlgCoreCommonSamplerateconV2* psSampleRateConverter;
    struct tTovixAlgCoreCommonNoiseest* psNoiseEstimation;
    struct tTovixAlgCoreCommonPitchest* psPitchEstimation;
    struct tTovixAlgCoreCommonFilterbankAnalysis* psAnalysisFilterbank;
    struct tTovixAlgCoreCommonSpectralwgt* psSpectralWeighting;
    struct tTovixAlgCoreCommonMelFilterbank* psMelFilterbank;
    struct tTovixAlgCoreCommonInvMelFilterbank* psInvMelFilterbank;
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVowelRecognition;
} tTovixAlgCoreLogoParkSpeechtherapyNpuzzle;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSpeechtherapyNpuzzleGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkNpuzzleVowelrecognitionGetType();
// The keys of "npuzzle.ini" (read without prefix), for the writer.
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkSpeechtherapyNpuzzleSettings();
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkNpuzzleVowelrecognitionSettings();

// pcKey "NPuzzle", pcLongName "N-puzzle"; the module's key prefix is
// pcParentPrefix + pcKey.  Null on failure, with what it made freed.
tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumInputChannels);
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleReset(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps);
// ppfIn [iNumInputChannels][iFrameshift].
void TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, T_FLOAT** ppfIn);
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps);
// 0 trained (or a read error, codebook untouched), 1 refused, 2 retry with
// the default name.
// What is added to 20 log10(mean magnitude) for the levels: the 16-bit
// full scale moved by the offset's distance from 240 dB.
T_FLOAT TovixAlgCoreLogoParkNpuzzleLevelScaleDb(T_FLOAT fLevelOffsetInDb);
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps,
                                                                   T_INT iVowel);
// One entry by the training rule (smoothing 0.9 from the first frame, a
// missing file once more under its default name); the smoothing and the
// converter switch are as before afterwards.  0 trained (or a read error,
// entry untouched), 1 refused.  Only while processing is stopped.
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleTrainEntry(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, T_INT iVowel);
void TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps);
// The feature extraction on pfBeamFormedInput (process and training).
void TovixAlgCoreLogoParkSpeechtherapyNpuzzleFeatures(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps);

tTovixAlgCoreLogoParkNpuzzleVowelrecognition* TovixAlgCoreLogoParkNpuzzleVowelrecognitionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcKey, const char* pcLongName, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumFeatures);
void TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps,
                                                        const T_FLOAT* pfFeatures, T_BOOL bVoiced,
                                                        T_FLOAT fNoiseLevelInDb, T_FLOAT fSignalLevelInDb);
int TovixAlgCoreLogoParkNpuzzleVowelrecognitionFree(tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps);

#endif
