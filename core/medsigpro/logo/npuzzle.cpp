/*
 * Recognises which of four sung or spoken vowels a patient holds, by comparing a smoothed mel
 * spectrum with reference spectra trained from wave files. Each frame is reduced to the analysis
 * rate, transformed, grouped into mel bands and smoothed in dB; pitch and noise estimates then
 * decide whether the nearest reference counts as valid. Live frames and reference recordings share
 * this feature path, together with its buffers and its converter and filterbank states, so
 * training must not overlap with frame processing. Init builds the children and sizes the buffers,
 * the codebook build trains the references and switches smoothing to its running value, and
 * processing follows.
 */
#include "core/medsigpro/logo/npuzzle.h"

#include "core/common/filterbank_analysis.h"
#include "core/common/inv_mel_filterbank.h"
#include "core/common/mel_filterbank.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "core/common/pitchest.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/spectralwgt.h"
#include "core/pal/pal.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <cmath>
#include <cstring>

namespace
{

// Short names for the two structures: tNpuzzle owns the signal path and its children, tVowrec
// holds the references and the decision and is one of those children.
typedef tTovixAlgCoreLogoParkSpeechtherapyNpuzzle tNpuzzle;
typedef tTovixAlgCoreLogoParkNpuzzleVowelrecognition tVowrec;

// The position in this string is the vowel index everywhere: the default names, the key letters,
// the codebook rows and iRecognizedVowel share the order 0 = A, 1 = I, 2 = O, 3 = U. A change of
// order has to be made in all the tables together.
const char kVowels[] = "AIOU";
const char* const kDefaultNames[TOVIX_NPUZZLE_NUM_VOWELS] = {
    "audiofiles/reference_a_44k1.wav", "audiofiles/reference_i_44k1.wav", "audiofiles/reference_o_44k1.wav",
    "audiofiles/reference_u_44k1.wav"};

// Added to every band and bin before the logarithm.
const T_FLOAT kPowerFloor = 1e-15f;
// Smoothing while a reference is analysed, and afterwards.
const T_FLOAT kTrainingSmoothing = 0.9f;
// Share of the new frame in the smoothed features. With a previous value of -10 dB and a new one
// of 0 dB, 0.5 gives -5 dB, while the training value 0.9 gives -1 dB and so follows the recording
// almost directly.
const T_FLOAT kRunningSmoothing = 0.5f;
// Rise of the basic noise estimate, dB/s (overrides its key).
const T_FLOAT kNoiseIncrease = 1.0f;
// A frame counts as voiced below the estimator's upper limit minus this.
const T_FLOAT kPitchMargin = 25.0f;
// Sample-rate ratio of the analysis.
const T_FLOAT kAnalysisRateFactor = 0.25f;
// Lowest pitch the voicing must reach, Hz.
const T_FLOAT kLowestPitch = 80.0f;
// Bands per bin at most (a band narrower than a quarter bin carries nothing).
const T_INT kMaxBandsPerBin = 4;

// Each child has its own switch, and a child that is switched off is not created; the frame code
// then uses a fallback such as a plain copy, zeros or a fixed flag. The usable number of mel bands
// depends on the number of bins, which is known only once the converter exists, so the module
// checks that value itself.
const tTovixAlgCoreParam kNpuzzleKeys[] = {
    TOVIX_PARAM(tNpuzzle, bActiveOnStartup, "bActiveOnStartup").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bSampleRateConverterEnabled, "bSampleRateConverterEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bNoiseEstimatorEnabled, "bNoiseEstimatorEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bPitchEstimatorEnabled, "bPitchEstimatorEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bAnalysisFilterbankEnabled, "bAnalysisFilterbankEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bSpectralWeightingEnabled, "bSpectralWeightingEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bMelFilterbankEnabled, "bMelFilterbankEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, bVowelRecognitionEnabled, "bVowelRecognitionEnabled").byDefault(1),
    TOVIX_PARAM(tNpuzzle, iNumberOfMelBands, "iNumberOfMelBands").byDefault(16).range(1, 4096).ownerChecks(),
    TOVIX_PARAM(tNpuzzle, fLevelOffsetInDb, "fLevelOffsetInDb").byDefault(240.0).range(-1000.0, 1000.0),
};
const tTovixAlgCoreParamTable kNpuzzleTable = TOVIX_PARAM_TABLE("N-puzzle", kNpuzzleKeys);
const tTovixAlgCoreParamTable* const kNpuzzleTables[] = {&kNpuzzleTable};

// "referenceFilenameVowelA" ... "referenceFilenameVowelU".
int vowelKeyParts(const void*, int i, int, const char** ppcNames, int*)
{
    // The letter fills the %s of the key pattern: index 1 gives referenceFilenameVowelI. An index
    // outside the four vowels returns -1 and leaves ppcNames untouched.
    static const char* const kLetters[TOVIX_NPUZZLE_NUM_VOWELS] = {"A", "I", "O", "U"};
    if (i < 0 || i >= TOVIX_NPUZZLE_NUM_VOWELS)
        return -1;
    ppcNames[0] = kLetters[i];
    return 0;
}

// The two absolute level thresholds are valid only as a pair, which a range on a single key cannot
// express; checkLevelWindow compares them after the table has been read.
const tTovixAlgCoreParam kVowrecKeys[] = {
    TOVIX_PARAM(tVowrec, fMinimumVowelDurationInSeconds, "fMinimumVowelDurationInSeconds")
        .byDefault(1.0)
        .range(0.0, 3600.0)
        .unit("s"),
    TOVIX_PARAM(tVowrec, relativeSignalLevelThresholdInDb, "relativeSignalLevelThresholdInDb")
        .byDefault(10.0)
        .range(-300.0, 300.0)
        .unit("dB"),
    TOVIX_PARAM(tVowrec, minimumSignalLevelThresholdInDb, "minimumSignalLevelThresholdInDb")
        .byDefault(50.0)
        .range(-300.0, 600.0)
        .unit("dB")
        .ownerChecks(),
    TOVIX_PARAM(tVowrec, maximumSignalLevelThresholdInDb, "maximumSignalLevelThresholdInDb")
        .byDefault(120.0)
        .range(-300.0, 600.0)
        .unit("dB")
        .ownerChecks(),
    TOVIX_PARAM_TEXTS(tVowrec, ppcWaveFileName, "referenceFilenameVowel%s", TOVIX_NPUZZLE_NUM_VOWELS,
                      TOVIX_NPUZZLE_NAME_SIZE)
        .keyParts(vowelKeyParts),
    TOVIX_PARAM(tVowrec, fileLengthInSeconds, "fileLengthInSeconds").byDefault(2).range(1, 3600),
    TOVIX_PARAM(tVowrec, preparationTimeInSeconds, "preparationTimeInSeconds").byDefault(3).range(0, 3600),
};
const tTovixAlgCoreParamTable kVowrecTable = TOVIX_PARAM_TABLE("Vowel recognition", kVowrecKeys);
const tTovixAlgCoreParamTable* const kVowrecTables[] = {&kVowrecTable};

// Buffer sizes are expressions over the module's fields, so those fields must have their final
// values before the arrays are allocated. Several of them, such as iFrameshiftAnalysis, iNumBins
// and iPitchHistory, are settled in createChildren, and changing one later would leave the buffers
// with the wrong length.
const tTovixAlgCoreModuleArray kNpuzzleArrays[] = {
    TOVIX_MODULE_ARRAY(tNpuzzle, pfBeamFormedInput, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfSubSampledInput, ps->iFrameshiftAnalysis),
    TOVIX_MODULE_ARRAY(tNpuzzle, pcInputSpectrum, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfInputPsd, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfMelFilteredInputPsd, ps->iNumberOfMelBands),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfLogarithmicMelFilteredInputPsd, ps->iNumberOfMelBands),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfSmoothedLogarithmicMelFilteredInputPsd, ps->iNumberOfMelBands),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfSmoothedMelFilteredInputPsd, ps->iNumberOfMelBands),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfSmoothedInputPsd, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNpuzzle, ppfPsdCodebook, TOVIX_NPUZZLE_NUM_VOWELS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNpuzzle, pfPitchHistory, ps->iPitchHistory),
};
const tTovixAlgCoreModuleType kNpuzzleType =
    TOVIX_MODULE_TYPE(tNpuzzle, "NPuzzle", "N-puzzle", TOVIX_MODULE_PROFILER_ALWAYS, kNpuzzleArrays,
                      TOVIX_MODULE_COUNT(kNpuzzleArrays), kNpuzzleTables, TOVIX_MODULE_COUNT(kNpuzzleTables));

// iNumVowels and iNumFeatures size these arrays and must be set before the allocation. The names
// need their storage before the parameter table is applied, because the table holds them as texts
// of this structure.
const tTovixAlgCoreModuleArray kVowrecNameArrays[] = {
    TOVIX_MODULE_ARRAY(tVowrec, ppcDefaultWaveFileName, TOVIX_NPUZZLE_NUM_VOWELS, TOVIX_NPUZZLE_NAME_SIZE),
    TOVIX_MODULE_ARRAY(tVowrec, ppcWaveFileName, TOVIX_NPUZZLE_NUM_VOWELS, TOVIX_NPUZZLE_NAME_SIZE),
    TOVIX_MODULE_ARRAY(tVowrec, ppfCodebook, ps->iNumVowels, ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tVowrec, pfPsdDistance, ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tVowrec, pfCepstralDistance, ps->iNumVowels),
};
const tTovixAlgCoreModuleType kVowrecType =
    TOVIX_MODULE_TYPE(tVowrec, "Vowelrecognition", "Vowel recognition", TOVIX_MODULE_PROFILER_ALWAYS,
                      kVowrecNameArrays, TOVIX_MODULE_COUNT(kVowrecNameArrays), kVowrecTables,
                      TOVIX_MODULE_COUNT(kVowrecTables));

bool exists(const void* pv, T_BOOL bActive)
{
    return pv != nullptr && bActive;
}

// The level window must be a window: a minimum above the maximum keeps both
// defaults.
void checkLevelWindow(tVowrec* ps)
{
    // Equal limits pass: they leave a single admissible level, since both comparisons of the level
    // are inclusive.
    if (ps->minimumSignalLevelThresholdInDb <= ps->maximumSignalLevelThresholdInDb)
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "%s: minimumSignalLevelThresholdInDb %g lies above maximumSignalLevelThresholdInDb %g; "
                         "50 and 120 dB are used.",
                         kTovixNpuzzleIniFile, ps->minimumSignalLevelThresholdInDb,
                         ps->maximumSignalLevelThresholdInDb);
    // Both limits are replaced, not just the one that seems wrong. With a minimum of 130 and a
    // maximum of 100, correcting one alone would mix a configured value with a default.
    ps->minimumSignalLevelThresholdInDb = 50.0f;
    ps->maximumSignalLevelThresholdInDb = 120.0f;
}

// Frees the children one after another and stops at the first failure, whose code is returned. The
// pointer of the child just tried is cleared even when its free failed, so it is not tried twice;
// the children after it keep their pointers.
int freeChildren(tNpuzzle* ps)
{
    int iResult = TovixAlgCoreCommonSamplerateconV2Free(ps->psSampleRateConverter);
    ps->psSampleRateConverter = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonNoiseestFree(ps->psNoiseEstimation);
        ps->psNoiseEstimation = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonPitchestFree(ps->psPitchEstimation);
        ps->psPitchEstimation = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnalysisFilterbank);
        ps->psAnalysisFilterbank = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonSpectralwgtFree(ps->psSpectralWeighting);
        ps->psSpectralWeighting = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonMelFilterbankFree(ps->psMelFilterbank);
        ps->psMelFilterbank = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonInvMelFilterbankFree(ps->psInvMelFilterbank);
        ps->psInvMelFilterbank = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreLogoParkNpuzzleVowelrecognitionFree(ps->psVowelRecognition);
        ps->psVowelRecognition = nullptr;
    }
    return iResult;
}

// The reader was opened with this module's memory context, so it has to be closed while that
// context still exists. Calling this with no file open does nothing, which lets the error paths
// and the free call it freely.
void closeWave(tNpuzzle* ps)
{
    if (ps->psWaveFile != nullptr)
        TovixAlgCoreWavefileClose(&ps->psWaveFile, ps->psMemManagement);
    ps->psWaveFile = nullptr;
}

// Creates the enabled children in their order; false at the first failure.
bool createChildren(tNpuzzle* ps, const tTovixAlgCoreConfig* psList, const char* pcPrefix, const char* pcKey)
{
    // The converter comes first because it fixes the frame length, from which the transform size,
    // the number of bins and the arguments of the later children follow. A failure leaves the
    // children made so far in ps, where the caller's free finds them.
    const T_INT C = ps->iNumChannels;
    if (ps->bSampleRateConverterEnabled)
    {
        ps->psSampleRateConverter = TovixAlgCoreCommonSamplerateconV2Init(
            ps->psMemManagement, ps->psProfiler, ps->fSampleRate, ps->fSampleRateAnalysis, ps->iFrameshift, C, 1, 1);
        if (ps->psSampleRateConverter == nullptr)
            return false;
        ps->psSampleRateConverter->bActive = 1;
        // With a converter the transform is as long as one converted frame: 512 output samples
        // give a 512-point transform and 257 bins. Without one, the 2048 points and 1025 bins set
        // by the init stay.
        ps->iFrameshiftAnalysis = ps->psSampleRateConverter->iFrameshiftOut;
        ps->iFftSize = ps->iFrameshiftAnalysis;
        ps->iNumBins = ps->iFftSize / 2 + 1;
    }
    else
        ps->iFrameshiftAnalysis = ps->iFrameshift;
    const T_INT R = ps->iFrameshiftAnalysis;
    const T_FLOAT fs = ps->fSampleRateAnalysis;
    const T_INT K = ps->iNumBins;
    // Checked before anything is sized by the band count. With 257 bins up to 1028 bands are
    // accepted; a higher number falls back to 16 instead of being cut to the limit.
    if (ps->iNumberOfMelBands > kMaxBandsPerBin * K)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: iNumberOfMelBands %d is more than %d bands over %d bins; 16 bands are used.",
                             kTovixNpuzzleIniFile, ps->iNumberOfMelBands, kMaxBandsPerBin * K, K);
        ps->iNumberOfMelBands = 16;
    }
    if (ps->bNoiseEstimatorEnabled)
    {
        ps->psNoiseEstimation = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psList, pcPrefix,
                                                               fs, K, R, C, 1, 1, 0, 0, 0);
        if (ps->psNoiseEstimation == nullptr)
            return false;
        ps->psNoiseEstimation->bActive = 1;
        tTovixAlgCoreCommonNoiseestBasic* psBasic = ps->psNoiseEstimation->psBasic;
        if (psBasic != nullptr)
        {
            // The estimator has already derived its per-frame factor from its own key, so the rate
            // and the factor are both replaced; changing the rate alone would leave the old factor
            // at work. At 11025 Hz and 512 samples per frame, 1 dB/s is about 0.046 dB per frame.
            psBasic->fNoiseestIncrease = kNoiseIncrease;
            TovixAlgCoreFieldStore(&psBasic->fIncreaseFactor,
                                   TovixAlgCoreMathDbPerSecondToFactor(kNoiseIncrease, fs, R));
        }
    }
    // Lags up to fs / 80 need more than that many samples.
    const T_INT iLagNeeded = static_cast<T_INT>(std::ceil(fs / kLowestPitch));
    // Rounds the history up to a power of two above the longest lag. At an analysis rate of 11025
    // Hz the lag is ceil(137.8) = 138, so at least 139 samples are needed and H becomes 256. A
    // longer analysis frame wins, so the history holds at least one whole frame.
    T_INT H = 1;
    while (H < iLagNeeded + 1)
        H *= 2;
    ps->iPitchHistory = R > H ? R : H;
    if (ps->bPitchEstimatorEnabled)
    {
        ps->psPitchEstimation =
            TovixAlgCoreCommonPitchestInit(ps->psMemManagement, ps->psProfiler, ps->iPitchHistory, fs, C);
        if (ps->psPitchEstimation == nullptr)
            return false;
        ps->psPitchEstimation->bActive = 1;
    }
    if (ps->bAnalysisFilterbankEnabled)
    {
        ps->psAnalysisFilterbank = TovixAlgCoreCommonFilterbankAnalysisInit(
            ps->psMemManagement, ps->psProfiler, psList, pcPrefix, pcKey, nullptr, 0, ps->iFftSize, R, fs, C, 0);
        if (ps->psAnalysisFilterbank == nullptr)
            return false;
        ps->psAnalysisFilterbank->bActive = 1;
    }
    if (ps->bSpectralWeightingEnabled)
    {
        ps->psSpectralWeighting =
            TovixAlgCoreCommonSpectralwgtInit(ps->psMemManagement, ps->psProfiler, psList, R, C, fs, K, pcPrefix);
        if (ps->psSpectralWeighting == nullptr)
            return false;
    }
    if (ps->bMelFilterbankEnabled)
    {
        ps->psMelFilterbank = TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, K, ps->iNumberOfMelBands,
                                                                  fs * 0.5f);
        // The inverse bank turns the smoothed bands back into a spectrum over the bins, which is
        // stored beside the codebook in ppfPsdCodebook; the vowel decision itself uses the bands.
        // Both banks reach up to half the analysis rate and must agree in bins and bands.
        ps->psInvMelFilterbank = TovixAlgCoreCommonInvMelFilterbankInit(ps->psMemManagement, K,
                                                                        ps->iNumberOfMelBands, fs * 0.5f);
        if (ps->psMelFilterbank == nullptr || ps->psInvMelFilterbank == nullptr)
            return false;
        ps->psMelFilterbank->bActive = 1;
        ps->psInvMelFilterbank->bActive = 1;
    }
    if (ps->bVowelRecognitionEnabled)
    {
        // The feature count handed over is the checked number of mel bands. It must stay equal to
        // iNumberOfMelBands, because training copies that many values into each codebook row and
        // the frame code compares that many.
        ps->psVowelRecognition = TovixAlgCoreLogoParkNpuzzleVowelrecognitionInit(
            ps->psMemManagement, ps->psProfiler, psList, pcPrefix, pcKey, R, fs, ps->iNumberOfMelBands);
        if (ps->psVowelRecognition == nullptr)
            return false;
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSpeechtherapyNpuzzleGetType()
{
    return &kNpuzzleType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkNpuzzleVowelrecognitionGetType()
{
    return &kVowrecType;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkSpeechtherapyNpuzzleSettings()
{
    return &kNpuzzleTable;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkNpuzzleVowelrecognitionSettings()
{
    return &kVowrecTable;
}

// ------------------------------------------------------ vowel recognition

tTovixAlgCoreLogoParkNpuzzleVowelrecognition* TovixAlgCoreLogoParkNpuzzleVowelrecognitionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcKey, const char* pcLongName, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumFeatures)
{
    // The negated comparison also refuses a sample rate that is not a number, which a test for <=
    // 0 would let through.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumFeatures < 1)
        return nullptr;
    tVowrec* ps = TovixAlgCoreModuleCreate<tVowrec>(&kVowrecType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate, pcKey);
    (void)pcLongName;  // the type's name
    if (ps == nullptr)
        return nullptr;
    // The module stays inactive until everything is in place, so a half-built one is not taken for
    // ready.
    ps->bActive = 0;
    ps->iNumFeatures = iNumFeatures;
    ps->iNumVowels = TOVIX_NPUZZLE_NUM_VOWELS;
    ps->pcVowels = kVowels;
    if (TovixAlgCoreModuleAllocArrays(&kVowrecType, ps) != 0)
    {
        TovixAlgCoreLogoParkNpuzzleVowelrecognitionFree(ps);
        return nullptr;
    }
    for (int i = 0; i < TOVIX_NPUZZLE_NUM_VOWELS; i++)
    {
        TovixAlgCoreFormatString(ps->ppcDefaultWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE, "%s", kDefaultNames[i]);
        ps->ppcWaveFileName[i][0] = '\0';
    }
    // Defaults first, then the file, so that a key absent from the file keeps its default. Without
    // a configuration the defaults alone apply.
    TovixAlgCoreParamTableSetDefaults(&kVowrecTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kVowrecTable, ps, "", psConfig, iFrameshift, fSampleRate);
    checkLevelWindow(ps);
    // An untrained entry is 0 dB in every band, the same as a flat spectrum. With no entry trained
    // the four distances are equal and index 0 is reported.
    for (int i = 0; i < ps->iNumVowels; i++)
        TovixPalSet1DFloatToZero(ps->ppfCodebook[i], iNumFeatures);
    // Gives readers a usable threshold before the first frame; the noise level replaces it from
    // then on.
    ps->fSignalLevelThresholdInDb = ps->minimumSignalLevelThresholdInDb;
    ps->bActive = 1;
    return ps;
}

// Decides on one frame: sets the level threshold from the noise, finds the codebook row nearest to
// the features and marks the result valid if the frame is voiced and its level lies in the window.
// The nearest vowel is reported even when the frame is not valid, so readers have to look at
// bVowelValid as well.
void TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps,
                                                        const T_FLOAT* pfFeatures, T_BOOL bVoiced,
                                                        T_FLOAT fNoiseLevelInDb, T_FLOAT fSignalLevelInDb)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The levels, the threshold and the flags are read by the page and the
    // puzzle board while frames run: each is stored as one word.
    TovixAlgCoreFieldStore(&ps->bVoiced, bVoiced);
    TovixAlgCoreFieldStore(&ps->fNoiseLevelInDb, fNoiseLevelInDb);
    TovixAlgCoreFieldStore(&ps->fSignalLevelInDb, fSignalLevelInDb);
    // The limits are read once per frame into locals, so the clamping and the upper level check
    // use the same values even if a setting changes meanwhile.
    const T_FLOAT fMin = TovixAlgCoreFieldLoad(&ps->minimumSignalLevelThresholdInDb);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->maximumSignalLevelThresholdInDb);
    // The threshold follows the noise at a fixed distance, kept inside the window. With the
    // defaults, noise at 45 dB gives 55 dB, noise at 30 dB gives 40 and is raised to 50, and noise
    // at 115 dB gives 125 and is lowered to 120.
    T_FLOAT fThreshold = fNoiseLevelInDb + TovixAlgCoreFieldLoad(&ps->relativeSignalLevelThresholdInDb);
    if (fThreshold < fMin)
        fThreshold = fMin;
    if (fThreshold > fMax)
        fThreshold = fMax;
    TovixAlgCoreFieldStore(&ps->fSignalLevelThresholdInDb, fThreshold);
    const T_BOOL bAbove = fSignalLevelInDb >= fThreshold;
    // Compared with the maximum itself and not with the threshold, so a level can be too loud as
    // well as too soft. With the threshold at 55 and the maximum at 120 dB, 55 and 120 both count
    // as in range, while 121 does not.
    const T_BOOL bBelow = fSignalLevelInDb <= fMax;
    TovixAlgCoreFieldStore(&ps->bAboveThreshold, bAbove);
    TovixAlgCoreFieldStore(&ps->bBelowMaximum, bBelow);
    TovixAlgCoreFieldStore(&ps->bLevelInRange, static_cast<T_BOOL>(bAbove && bBelow));
    const T_INT B = ps->iNumFeatures;
    // Squared Euclidean distance between the features and each entry, in dB squared. The root is
    // left out because it would not change which entry is nearest. pfPsdDistance is reused for
    // each vowel and ends up holding the terms of the last one.
    for (T_INT i = 0; i < ps->iNumVowels; i++)
    {
        const T_FLOAT* pfEntry = ps->ppfCodebook[i];
        T_FLOAT fSum = 0.0f;
        for (T_INT b = 0; b < B; b++)
        {
            const T_FLOAT d = pfEntry[b] - pfFeatures[b];
            ps->pfPsdDistance[b] = d * d;
            fSum += ps->pfPsdDistance[b];
        }
        ps->pfCepstralDistance[i] = fSum;
    }
    // The first of equal minima: A before I before O before U.
    T_INT iBest = 0;
    for (T_INT i = 1; i < ps->iNumVowels; i++)
        if (ps->pfCepstralDistance[i] < ps->pfCepstralDistance[iBest])
            iBest = i;
    ps->iIndexOfMinimumDistance = iBest;
    // The three conditions are combined from the locals of this frame, not from the stored flags.
    TovixAlgCoreFieldStore(&ps->bVowelValid, static_cast<T_BOOL>(bVoiced && bAbove && bBelow));
    TovixAlgCoreFieldStore(&ps->iRecognizedVowel, iBest);
}

int TovixAlgCoreLogoParkNpuzzleVowelrecognitionFree(tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kVowrecType, ps);
}

// ------------------------------------------------------------- the module

tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumInputChannels)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumInputChannels < 1)
        return nullptr;
    tNpuzzle* ps = TovixAlgCoreModuleCreate<tNpuzzle>(&kNpuzzleType, psMemParent, psProfilerParent, iFrameshift,
                                                      fSampleRate, pcKey);
    (void)pcLongName;  // the type's name
    if (ps == nullptr)
        return nullptr;
    // Fields the parameter table does not cover get their start values here; the module becomes
    // active at the very end.
    ps->bActive = 0;
    ps->bExternalInput = 0;
    ps->iNumInputChannels = iNumInputChannels;
    // The analysis runs on one channel taken from iInputChannel. That is why the children receive
    // the address of a single row pointer where they take a table of channels.
    ps->iNumChannels = 1;
    ps->iInputChannel = 0;
    // A quarter of the input rate: 44100 Hz input is analysed at 11025 Hz, which covers the
    // spectrum up to 5512.5 Hz.
    ps->fSampleRateAnalysis = fSampleRate * kAnalysisRateFactor;
    ps->iFftSize = 2048;
    ps->iNumBins = ps->iFftSize / 2 + 1;
    // Start levels until the noise estimator has run. Without an estimator the signal level stays
    // at this value, while each processed frame sets the noise level to 0.
    ps->fNoiseLevelInDb = 50.0f;
    ps->fSignalLevelInDb = 50.0f;
    // At 0 the smoothed features do not move at all. The codebook build sets the running value, so
    // it has to be called before processing even if no reference is to be trained.
    ps->fSmoothingConstant = 0.0f;
    ps->bVoiced = 1;
    ps->bNoiseEstimateCapped = 1;
    // These members are function pointers despite the prefix they share with the float arrays;
    // they let a caller drive the module through the structure.
    ps->pfReset = TovixAlgCoreLogoParkSpeechtherapyNpuzzleReset;
    ps->pfProcess = TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess;
    ps->pfFree = TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree;
    ps->pfAnalyseReferenceVowel = TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel;
    ps->pfBuildCodebook = TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook;
    TovixAlgCoreParamTableSetDefaults(&kNpuzzleTable, ps, iFrameshift, fSampleRate);

    char pcPrefix[TOVIX_TEXT_SIZE];
    // Parent prefix and key are joined without a separator, and a null part counts as empty. The
    // children that read the configuration receive the result as their prefix.
    TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%s%s", pcParentPrefix ? pcParentPrefix : "",
                             pcKey ? pcKey : "");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNpuzzleIniFile);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kNpuzzleTable, ps, "", psList, iFrameshift, fSampleRate);
    // Guards the lower end, since the band count is a divisor in the feature mean. The upper end
    // is checked in createChildren, once the number of bins is known.
    if (ps->iNumberOfMelBands < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iNumberOfMelBands %d cannot be used; 16 bands are used.",
                             kTovixNpuzzleIniFile, ps->iNumberOfMelBands);
        ps->iNumberOfMelBands = 16;
    }
    // The children come before the arrays because they settle the buffer sizes. They read the list
    // while they are being created, so it is freed right after that, on success and on failure
    // alike.
    const bool bMade = createChildren(ps, psList, pcPrefix, pcKey ? pcKey : "");
    TovixAlgCoreConfigFree(psList);
    if (!bMade || TovixAlgCoreModuleAllocArrays(&kNpuzzleType, ps) != 0)
    {
        TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps);
        return nullptr;
    }
    ps->bActive = 1;
    return ps;
}

// Clears the signal memory of the converter, the noise estimator and the filterbank, stopping at
// the first failure, and the pitch history in any case. The trained codebook, the smoothed
// features and the levels are kept, so the references need not be analysed again.
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleReset(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps)
{
    int iResult = 0;
    if (ps->bSampleRateConverterEnabled && ps->psSampleRateConverter != nullptr)
        iResult = TovixAlgCoreCommonSamplerateconV2Reset(ps->psSampleRateConverter);
    if (iResult == 0 && ps->bNoiseEstimatorEnabled && ps->psNoiseEstimation != nullptr)
        iResult = TovixAlgCoreCommonNoiseestReset(ps->psNoiseEstimation);
    if (iResult == 0 && ps->bAnalysisFilterbankEnabled && ps->psAnalysisFilterbank != nullptr)
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnalysisFilterbank);
    if (ps->pfPitchHistory != nullptr)
        TovixPalSet1DFloatToZero(ps->pfPitchHistory, ps->iPitchHistory);
    return iResult;
}

// Turns the samples in pfBeamFormedInput into log mel features, for live frames and reference
// recordings alike; sharing the path is what makes the two comparable. It leaves pitch, noise and
// the decision alone, but it moves the states of the converter and the filterbank and the smoothed
// features.
void TovixAlgCoreLogoParkSpeechtherapyNpuzzleFeatures(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps)
{
    const T_INT K = ps->iNumBins;
    const T_INT B = ps->iNumberOfMelBands;
    // The switch also tells how much input is expected: iFrameshift samples at the input rate when
    // converting, otherwise iFrameshiftAnalysis samples that are copied as they are. Training
    // changes the switch for the duration of a file to suit its rate.
    if (ps->bSampleRateConverterEnabled && exists(ps->psSampleRateConverter, ps->psSampleRateConverter->bActive))
        TovixAlgCoreCommonSamplerateconV2Process(ps->psSampleRateConverter, ps->iFrameshift, &ps->pfBeamFormedInput,
                                                 &ps->pfSubSampledInput);
    else
        TovixPalCopy1DFloat(ps->pfBeamFormedInput, ps->pfSubSampledInput, ps->iFrameshiftAnalysis);
    if (ps->bAnalysisFilterbankEnabled && exists(ps->psAnalysisFilterbank, ps->psAnalysisFilterbank->bActive))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnalysisFilterbank, &ps->pfSubSampledInput,
                                                    &ps->pcInputSpectrum);
    else
        std::memset(ps->pcInputSpectrum, 0, sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(ps->iFftSize));
    for (T_INT k = 0; k < K; k++)
        ps->pfInputPsd[k] = ps->pcInputSpectrum[k].re * ps->pcInputSpectrum[k].re +
                            ps->pcInputSpectrum[k].im * ps->pcInputSpectrum[k].im;
    // The weighting receives the power spectrum alone. The noise estimator works on
    // pcInputSpectrum, so the levels in dB are not weighted.
    if (ps->bSpectralWeightingEnabled && ps->psSpectralWeighting != nullptr)
        TovixAlgCoreCommonSpectralwgtProcess(ps->psSpectralWeighting, &ps->pfInputPsd);
    if (ps->bMelFilterbankEnabled && exists(ps->psMelFilterbank, ps->psMelFilterbank->bActive))
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbank, ps->pfInputPsd, ps->pfMelFilteredInputPsd);
    else
        TovixPalSet1DFloatToZero(ps->pfMelFilteredInputPsd, B);
    T_FLOAT fSum = 0.0f;
    for (T_INT b = 0; b < B; b++)
    {
        // The floor keeps the logarithm finite for a silent band. In a frame of zeros every band
        // is 1e-15, the mean is the same, and all features come out as 0 dB.
        ps->pfMelFilteredInputPsd[b] += kPowerFloor;
        fSum += ps->pfMelFilteredInputPsd[b];
    }
    // The mean band power is taken off in dB, so the features describe the shape of the spectrum
    // and not its loudness. Doubling the power raises each band and the mean by about 3 dB alike
    // and leaves the features as they were, apart from the tiny floor.
    const T_FLOAT fMeanDb = 10.0f * TovixAlgCoreMathLog10(fSum / static_cast<T_FLOAT>(B));
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstant);
    for (T_INT b = 0; b < B; b++)
    {
        ps->pfLogarithmicMelFilteredInputPsd[b] = 10.0f * TovixAlgCoreMathLog10(ps->pfMelFilteredInputPsd[b]) - fMeanDb;
        T_FLOAT& fSmoothed = ps->pfSmoothedLogarithmicMelFilteredInputPsd[b];
        // First-order smoothing in dB, with the constant as the share of the new frame. The result
        // is also turned back into linear power, because the inverse bank works on powers.
        fSmoothed += a * (ps->pfLogarithmicMelFilteredInputPsd[b] - fSmoothed);
        ps->pfSmoothedMelFilteredInputPsd[b] = std::pow(10.0f, fSmoothed * 0.1f);
    }
    if (ps->bMelFilterbankEnabled && exists(ps->psInvMelFilterbank, ps->psInvMelFilterbank->bActive))
        TovixAlgCoreCommonInvMelFilterbankProcess(ps->psInvMelFilterbank, ps->pfSmoothedMelFilteredInputPsd,
                                                  ps->pfSmoothedInputPsd);
    else
        TovixPalSet1DFloatToZero(ps->pfSmoothedInputPsd, K);
    // The spectrum is replaced in place by its dB values; a bin at zero gives -150 dB instead of
    // minus infinity.
    for (T_INT k = 0; k < K; k++)
        ps->pfSmoothedInputPsd[k] = 10.0f * TovixAlgCoreMathLog10(ps->pfSmoothedInputPsd[k] + kPowerFloor);
}

// Runs one live frame. The features come first because they fill the reduced samples for the
// pitch, the spectrum for the noise and the smoothed bands for the decision; pitch and noise have
// to precede the recognition, which takes their results as arguments.
void TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, T_FLOAT** ppfIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // With external input the caller must have filled pfBeamFormedInput before the call, and ppfIn
    // is not read.
    if (!ps->bExternalInput)
        TovixPalCopy1DFloat(ppfIn[ps->iInputChannel], ps->pfBeamFormedInput, ps->iFrameshift);
    TovixAlgCoreLogoParkSpeechtherapyNpuzzleFeatures(ps);

    tTovixAlgCoreCommonPitchest* psPitch = ps->psPitchEstimation;
    if (ps->bPitchEstimatorEnabled && exists(psPitch, psPitch->bActive))
    {
        const T_INT H = ps->iPitchHistory;
        const T_INT R = ps->iFrameshiftAnalysis < H ? ps->iFrameshiftAnalysis : H;
        // The history slides by one analysis frame: with H = 256 and R = 128 the newer half moves
        // to the front and the new frame fills the rear. The regions may overlap, hence memmove.
        // Reference files do not pass through here, so training leaves the history alone.
        std::memmove(ps->pfPitchHistory, ps->pfPitchHistory + R, sizeof(T_FLOAT) * static_cast<size_t>(H - R));
        TovixPalCopy1DFloat(ps->pfSubSampledInput + (ps->iFrameshiftAnalysis - R), ps->pfPitchHistory + (H - R), R);
        TovixAlgCoreCommonPitchestProcess(psPitch, &ps->pfPitchHistory, &ps->fPitch);
        // Estimates close to the upper limit are not counted as voice. With a limit of 400 Hz, 374
        // Hz is voiced and 375 Hz is not; a pitch of 0 is not voiced either.
        const T_FLOAT fLimit = TovixAlgCoreFieldLoad(&psPitch->fFreqMax) - kPitchMargin;
        ps->bVoiced = ps->fPitch > 0.0f && ps->fPitch < fLimit;
    }
    else
        ps->bVoiced = 1;

    // Both levels come from the estimator: its noise magnitudes and its smoothed magnitudes, each
    // averaged over the bins. With the cap on, noise cannot exceed the smoothed signal in any bin,
    // so a bin with noise 3 and signal 2 counts 2 in both.
    tTovixAlgCoreCommonNoiseest* psNoise = ps->psNoiseEstimation;
    if (ps->bNoiseEstimatorEnabled && exists(psNoise, psNoise->bActive))
    {
        TovixAlgCoreCommonNoiseestProcess(psNoise, &ps->pcInputSpectrum);
        const T_INT K = ps->iNumBins;
        T_FLOAT* pfNoiseMag = psNoise->ppfNoiseEstMag[0];
        const T_FLOAT* pfSmoothedMag = psNoise->ppfSmoothedMag[0];
        // The estimator's own state is lowered, so that the next frame goes
        // on from the capped value.
        if (TovixAlgCoreFieldLoad(&ps->bNoiseEstimateCapped))
            for (T_INT k = 0; k < K; k++)
                pfNoiseMag[k] = pfNoiseMag[k] > pfSmoothedMag[k] ? pfSmoothedMag[k] : pfNoiseMag[k];
        T_FLOAT fNoise = 0.0f;
        T_FLOAT fSignal = 0.0f;
        for (T_INT k = 0; k < K; k++)
        {
            fNoise += pfNoiseMag[k];
            fSignal += pfSmoothedMag[k];
        }
        const T_FLOAT fInvK = 1.0f / static_cast<T_FLOAT>(K);
        const T_FLOAT fOffset = TovixAlgCoreLogoParkNpuzzleLevelScaleDb(TovixAlgCoreFieldLoad(&ps->fLevelOffsetInDb));
        // The means are magnitudes, hence the factor 20. With the default offset, a mean magnitude
        // of 0.01 gives -40 + 90.3, about 50.3 dB.
        TovixAlgCoreFieldStore(&ps->fNoiseLevelInDb, 20.0f * TovixAlgCoreMathLog10(fNoise * fInvK) + fOffset);
        TovixAlgCoreFieldStore(&ps->fSignalLevelInDb, 20.0f * TovixAlgCoreMathLog10(fSignal * fInvK) + fOffset);
    }
    else
        TovixAlgCoreFieldStore(&ps->fNoiseLevelInDb, 0.0f);

    tVowrec* psVr = ps->psVowelRecognition;
    // The recognition gets the smoothed features, the same quantity that training stores in the
    // codebook.
    if (ps->bVowelRecognitionEnabled && exists(psVr, psVr->bActive))
        TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(psVr, ps->pfSmoothedLogarithmicMelFilteredInputPsd,
                                                           ps->bVoiced, ps->fNoiseLevelInDb, ps->fSignalLevelInDb);
}

T_FLOAT TovixAlgCoreLogoParkNpuzzleLevelScaleDb(T_FLOAT fLevelOffsetInDb)
{
    // 20 log10(32768): full scale of 16-bit samples.
    const T_FLOAT kSixteenBitFullScaleDb = 90.308999f;
    const T_FLOAT kOffsetOfThatScaleDb = 240.0f;
    return kSixteenBitFullScaleDb + (fLevelOffsetInDb - kOffsetOfThatScaleDb);
}

namespace
{
// Catches infinities as well as values that are not numbers; an empty range counts as finite.
bool allFinite(const T_FLOAT* pf, T_INT n)
{
    for (T_INT i = 0; i < n; ++i)
        if (!std::isfinite(pf[i]))
            return false;
    return true;
}
}  // namespace

// Trains one codebook entry from its wave file. It returns 2 when the configured file failed and
// the default name was put in its place, so that the caller can try again, and 1 when the vowel or
// file is refused. It changes the converter switch and expects the training smoothing to be set;
// trainNpuzzleEntry does both the preparation and the restoring.
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps,
                                                                   T_INT iVowel)
{
    tVowrec* psVr = ps->psVowelRecognition;
    if (psVr == nullptr || iVowel < 0 || iVowel >= psVr->iNumVowels)
        return 1;
    char* pcName = psVr->ppcWaveFileName[iVowel];
    closeWave(ps);
    ps->psWaveFile = TovixAlgCoreWavefileOpen(pcName, ps->psMemManagement);
    if (ps->psWaveFile == nullptr || TovixAlgCoreWavefileCheck(ps->psWaveFile) != 0)
    {
        // A file that cannot be opened or fails the check gets one fallback. The name is
        // overwritten for good, so the second attempt finds it equal to the default and ends with
        // the warning instead of asking for another retry.
        if (std::strcmp(pcName, psVr->ppcDefaultWaveFileName[iVowel]) != 0)
        {
            closeWave(ps);
            TovixAlgCoreFormatString(pcName, TOVIX_NPUZZLE_NAME_SIZE, "%s", psVr->ppcDefaultWaveFileName[iVowel]);
            return 2;
        }
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "N-puzzle: reference vowel %c: %s cannot be used (%s).",
                             psVr->pcVowels[iVowel], pcName,
                             ps->psWaveFile ? TovixAlgCoreWavefileGetErrorText(ps->psWaveFile) : "no memory");
        // Clearing the flag makes the next codebook build read the references again. The refusals
        // further down do the same.
        psVr->bCodebookTrained = 0;
        closeWave(ps);
        return 1;
    }
    const T_FLOAT fRate = TovixAlgCoreWavefileGetSampleRate(ps->psWaveFile);
    T_INT n = 0;
    // The rate in the file selects the path and must match exactly. With input at 44100 Hz, a file
    // at 44100 Hz goes through the converter in steps of iFrameshift, one at 11025 Hz skips it in
    // steps of iFrameshiftAnalysis, and one at 22050 Hz is refused.
    if (fRate == ps->fSampleRate && ps->fSampleRate != ps->fSampleRateAnalysis)
    {
        // The input rate needs the converter; without one the file cannot be
        // brought to the analysis rate.
        if (ps->psSampleRateConverter == nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "N-puzzle: reference vowel %c: %s is at the input rate of %g Hz, but the sample "
                                 "rate converter is switched off; record it at %g Hz.",
                                 psVr->pcVowels[iVowel], pcName, fRate, ps->fSampleRateAnalysis);
            psVr->bCodebookTrained = 0;
            closeWave(ps);
            return 1;
        }
        n = ps->iFrameshift;
        ps->bSampleRateConverterEnabled = 1;
    }
    else if (fRate == ps->fSampleRateAnalysis)
    {
        n = ps->iFrameshiftAnalysis;
        ps->bSampleRateConverterEnabled = 0;
    }
    else
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "N-puzzle: reference vowel %c: %s has %g Hz; %g or %g Hz are expected.",
                             psVr->pcVowels[iVowel], pcName, fRate, ps->fSampleRate, ps->fSampleRateAnalysis);
        psVr->bCodebookTrained = 0;
        closeWave(ps);
        return 1;
    }
    const T_INT iFrames = ps->psWaveFile->iFrames;
    for (T_INT iStart = 0; iStart < iFrames - n; iStart += n)
    {
        if (TovixAlgCoreWavefileRead(ps->psWaveFile, ps->pfBeamFormedInput, iStart, n, 0) != 0)
        {
            closeWave(ps);
            return 0;
        }
        // A float file may hold values that are no numbers (the reader
        // gives them as 0 and counts them): such a recording is damaged and
        // would train a wrong entry.
        if (ps->psWaveFile->iNotFiniteSamples > 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "N-puzzle: reference vowel %c: %s holds samples that are not finite.",
                                 psVr->pcVowels[iVowel], pcName);
            psVr->bCodebookTrained = 0;
            closeWave(ps);
            return 1;
        }
        TovixAlgCoreLogoParkSpeechtherapyNpuzzleFeatures(ps);
        // The smoothing starts from the first frame itself, so nothing of the previous vowel or
        // the live signal enters the entry. With the training constant of 0.9, the last analysed
        // frame contributes 90 percent, the one before it 9 percent and the next 0.9 percent.
        if (iStart == 0)
            TovixPalCopy1DFloat(ps->pfLogarithmicMelFilteredInputPsd, ps->pfSmoothedLogarithmicMelFilteredInputPsd,
                                ps->iNumberOfMelBands);
    }
    // Finite samples far beyond full scale overflow the powers: such a
    // recording is damaged as well and trains no entry.
    if (!allFinite(ps->pfSmoothedLogarithmicMelFilteredInputPsd, ps->iNumberOfMelBands) ||
        !allFinite(ps->pfSmoothedInputPsd, ps->iNumBins))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "N-puzzle: reference vowel %c: %s gives levels that are not finite (samples far beyond "
                             "full scale).",
                             psVr->pcVowels[iVowel], pcName);
        psVr->bCodebookTrained = 0;
        closeWave(ps);
        return 1;
    }
    // The entry is written only after all checks of the recording, so a refused file leaves the
    // earlier entry in place. The band values serve the decision; the spectrum over the bins is
    // kept beside them under the same vowel index.
    TovixPalCopy1DFloat(ps->pfSmoothedLogarithmicMelFilteredInputPsd, psVr->ppfCodebook[iVowel],
                        ps->iNumberOfMelBands);
    TovixPalCopy1DFloat(ps->pfSmoothedInputPsd, ps->ppfPsdCodebook[iVowel], ps->iNumBins);
    closeWave(ps);
    return 0;
}

namespace
{
// The training of one entry; *piFirst: the result of the first attempt
// (2 when the configured name was replaced by the default).
int trainNpuzzleEntry(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, T_INT iVowel, int* piFirst)
{
    // The analysis changes the converter switch and needs its own smoothing, so both are saved
    // here and put back whatever the result; live frames then go on with their settings.
    const T_BOOL bConverter = ps->bSampleRateConverterEnabled;
    const T_FLOAT fSmoothing = ps->fSmoothingConstant;
    ps->fSmoothingConstant = kTrainingSmoothing;
    int iResult = TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(ps, iVowel);
    *piFirst = iResult;
    // Result 2 means the name now is the default one. The second call returns 2 no more, so a
    // single repeat is enough.
    if (iResult == 2)
        iResult = TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(ps, iVowel);
    // The file's rate decided the conversion for the training only.
    ps->bSampleRateConverterEnabled = bConverter;
    ps->fSmoothingConstant = fSmoothing;
    return iResult;
}
}  // namespace

// Trains a single vowel, whether or not the codebook already counts as trained, and returns the
// result of the last attempt. It does not set bCodebookTrained, though a refused file clears it.
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleTrainEntry(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, T_INT iVowel)
{
    int iFirst = 0;
    return trainNpuzzleEntry(ps, iVowel, &iFirst);
}

// Trains all vowels once and then sets the running smoothing. While bCodebookTrained is set,
// further calls read no files; clearing the flag before the call forces a new training.
void TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps)
{
    tVowrec* psVr = ps->psVowelRecognition;
    if (psVr != nullptr && !psVr->bCodebookTrained)
    {
        // Set before the loop because a refused file clears it during the loop; setting it
        // afterwards would hide the failure and keep the next call from trying again.
        psVr->bCodebookTrained = 1;
        // A refused file ends the run; a missing one is tried once under its
        // default name and the run goes on.
        for (T_INT i = 0; i < psVr->iNumVowels; i++)
        {
            int iFirst = 0;
            trainNpuzzleEntry(ps, i, &iFirst);
            if (iFirst == 1)
                break;
        }
    }
    // Set even when nothing was trained or there is no recognition, since the features otherwise
    // stay frozen at the initial constant of 0.
    ps->fSmoothingConstant = kRunningSmoothing;
}

// Accepts null and also a module whose init stopped half-way. The wave file and the children go
// first because they were made in this module's memory context. If a child fails to free, the
// module is abandoned instead of destroyed and the child's error code is returned.
int TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps)
{
    if (ps == nullptr)
        return 0;
    closeWave(ps);
    const int iResult = freeChildren(ps);
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kNpuzzleType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kNpuzzleType, ps);
}
