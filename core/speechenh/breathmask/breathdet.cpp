#include "core/speechenh/breathmask/breathdet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskBreathdet tBd;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tBd, bActive, "SigenhMicsigenhBreathdetActive").byDefault(0),
    TOVIX_PARAM(tBd, bCodebookExist, "SigenhMicsigenhBreathdetCodebookExist").byDefault(0),
    TOVIX_PARAM(tBd, bBreathingInCodebookActive, "SigenhMicsigenhBreathdetBreathingInCodebookActive").byDefault(1),
    TOVIX_PARAM(tBd, bBreathingOutCodebookActive, "SigenhMicsigenhBreathdetBreathingOutCodebookActive").byDefault(1),
    TOVIX_PARAM(tBd, bComfortNoiseIn, "SigenhMicsigenhBreathdetComfortNoiseInActive").byDefault(0),
    TOVIX_PARAM(tBd, bComfortNoiseOut, "SigenhMicsigenhBreathdetComfortNoiseOutActive").byDefault(0),
    TOVIX_PARAM(tBd, fBreathingInThreshold, "SigenhMicsigenhBreathdetBreathinInTreshold").byDefault(0),
    TOVIX_PARAM(tBd, fBreathingOutThreshold, "SigenhMicsigenhBreathdetBreathingOutTreshold").byDefault(1.8),
    TOVIX_PARAM(tBd, fSampleRateInCodebook, "SigenhMicsigenhBreathdetSampleRateInCodebook").byDefault(0).unit("Hz"),
    TOVIX_PARAM(tBd, fComfortNoiseIm, "SigenhMicsigenhBreathdetComfortNoiseIm").db().byDefault(-60).unit("dB"),
    TOVIX_PARAM(tBd, fComfortNoiseRe, "SigenhMicsigenhBreathdetComfortNoiseRe").db().byDefault(-60).unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing detection", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBd, ppfPSDofBreathingNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBd, ppfMag, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBd, ppfMelOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tBd, ppfFeatures, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tBd, ppfBreathingCodebook, ps->iCodebookSize, ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tBd, ppfOutBreathingCodebook, ps->iCodebookSize, ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tBd, ppfPauseCodebook, ps->iCodebookSize, ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tBd, ppfSpeechCodebook, ps->iSpeechCodebookSize, ps->iNumFeatures),
    TOVIX_MODULE_ARRAY(tBd, pfMinCodebooks, 4),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tBd, "Breathdet", "Breathing detection", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const T_FLOAT kNoDistance = 10000.0f;
// A code-vector file is a handful of numbers; anything longer is not one.
const int kMaxFileBytes = 4096;

// Reads one code vector; true when all values were read.
bool loadVector(const std::string& name, T_FLOAT* pfVector, int iCount)
{
    bool bNotRegular = false;
    FILE* psFile = TovixAlgCoreFileOpenRegular(name.c_str(), &bNotRegular);
    if (psFile == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Breathing detection: codebook file %s %s.", name.c_str(),
                             bNotRegular ? "is not a regular file" : "cannot be opened");
        return false;
    }
    char acText[kMaxFileBytes + 1];
    const uint32_t n = TovixAlgCoreFileRead(acText, 1, kMaxFileBytes, psFile);
    TovixAlgCoreFileClose(psFile);
    const int iRead = TovixAlgCoreSpeechenhBreathmaskBreathdetParseVector(acText, static_cast<int>(n), pfVector,
                                                                          iCount);
    if (iRead < iCount)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Breathing detection: codebook file %s holds %d of %d values; the rest is 0.",
                             name.c_str(), iRead, iCount);
        return false;
    }
    return true;
}

// Minimum distance over a codebook; a distance that is not a number never
// replaces the minimum.
T_FLOAT minDistance(const T_FLOAT* pfFeature, T_FLOAT* const* ppfCodebook, int iVectors, int iFeatures)
{
    T_FLOAT fMin = kNoDistance;
    for (int v = 0; v < iVectors; ++v)
    {
        T_FLOAT fSum = 0.0f;
        for (int f = 0; f < iFeatures; ++f)
        {
            const T_FLOAT d = pfFeature[f] - ppfCodebook[v][f];
            fSum += d * d;
        }
        const T_FLOAT fDist = std::sqrt(fSum);
        if (fDist < fMin)
            fMin = fDist;
    }
    return fMin;
}

tBd* failed(tBd* ps)
{
    TovixAlgCoreSpeechenhBreathmaskBreathdetFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskBreathdetGetType()
{
    return &kType;
}

int TovixAlgCoreSpeechenhBreathmaskBreathdetParseVector(const char* pcText, int iLength, T_FLOAT* pfOut, int iCount)
{
    if (pcText == nullptr || iLength <= 0 || iCount <= 0)
        return 0;
    // A terminated copy, so that strtof never reads past the text.
    std::string text(pcText, static_cast<size_t>(iLength));
    const char* pc = text.c_str();
    int i = 0;
    while (i < iCount)
    {
        char* pcEnd = nullptr;
        const float f = std::strtof(pc, &pcEnd);
        if (pcEnd == pc)
            break;
        pfOut[i++] = f;
        pc = pcEnd;
    }
    return i;
}

tTovixAlgCoreSpeechenhBreathmaskBreathdet* TovixAlgCoreSpeechenhBreathmaskBreathdetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels)
{
    if (iNumSubbands < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Breathing detection: %d subbands, %d channels at %g Hz cannot be used.", iNumSubbands,
                             iNumChannels, fSampleRate);
        return nullptr;
    }
    const auto setUp = [&](tBd* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumChannels = iNumChannels;
        ps->iNumMelBands = TOVIX_BREATHDET_NUM_MEL;
        ps->iNumFeatures = TOVIX_BREATHDET_NUM_FEATURES;
        ps->iCodebookSize = TOVIX_BREATHDET_CODEBOOK_SIZE;
        ps->iSpeechCodebookSize = TOVIX_BREATHDET_SPEECH_CODEBOOK_SIZE;
        ps->iBreathing = 0;
        TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    };
    tBd* ps = TovixSpeechenhPartCreate<tBd>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    if (!ps->bCodebookExist)
        TovixAlgCoreMessage("No codebook exists. The breathing detection is wrong ", TOVIX_MESSAGE_WARNING);
    if (ps->fSampleRate != ps->fSampleRateInCodebook)
        TovixAlgCoreMessage("The sample rate used in codebook differs from the one used in the detection",
                            TOVIX_MESSAGE_WARNING);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);

    // Codebooks: breathing in, breathing out, pause, speech.  Paths are
    // built at full length (a long configuration folder must not open a
    // different, truncated name).
    struct Book
    {
        const char* pcFolder;
        T_FLOAT** ppfVectors;
        int iVectors;
    };
    const Book asBooks[] = {
        {"breathing_codebook", ps->ppfBreathingCodebook, ps->iCodebookSize},
        {"outbreathing_codebook", ps->ppfOutBreathingCodebook, ps->iCodebookSize},
        {"pause_codebook", ps->ppfPauseCodebook, ps->iCodebookSize},
        {"speech_codebook", ps->ppfSpeechCodebook, ps->iSpeechCodebookSize},
    };
    const std::string folder = TovixAlgCoreGetConfigPath();
    bool bComplete = true;
    for (const Book& b : asBooks)
        for (int v = 0; v < b.iVectors; ++v)
        {
            const std::string name = folder + "code_book/" + b.pcFolder + "/codebook_col" + std::to_string(v) + ".txt";
            if (loadVector(name, b.ppfVectors[v], ps->iNumFeatures))
                ++ps->iNumCodebookFilesLoaded;
            else
                bComplete = false;
        }
    if (!bComplete && ps->bActive)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Breathing detection: only %d of %d code vectors were read; the detection is switched "
                             "off.",
                             ps->iNumCodebookFilesLoaded, 3 * ps->iCodebookSize + ps->iSpeechCodebookSize);
        ps->bActive = 0;
    }

    ps->psMelFilterbank = TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, iNumSubbands, ps->iNumMelBands,
                                                              fSampleRate / 2.0f);
    if (ps->psMelFilterbank == nullptr)
        return failed(ps);
    return ps;
}

void TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps,
                                                     tTovixAlgCoreComplex** ppcMic)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    const int B = ps->iNumMelBands;
    const int F = ps->iNumFeatures;
    // Switches and thresholds are written by the tab while this runs.
    const bool bIn = TovixAlgCoreFieldLoad(&ps->bBreathingInCodebookActive) != 0;
    const bool bOut = TovixAlgCoreFieldLoad(&ps->bBreathingOutCodebookActive) != 0;
    const bool bNoiseIn = TovixAlgCoreFieldLoad(&ps->bComfortNoiseIn) != 0;
    const bool bNoiseOut = TovixAlgCoreFieldLoad(&ps->bComfortNoiseOut) != 0;
    const T_FLOAT fInThreshold = TovixAlgCoreFieldLoad(&ps->fBreathingInThreshold);
    const T_FLOAT fOutThreshold = TovixAlgCoreFieldLoad(&ps->fBreathingOutThreshold);
    const T_FLOAT fNoiseRe = TovixAlgCoreFieldLoad(&ps->fComfortNoiseRe);
    const T_FLOAT fNoiseIm = TovixAlgCoreFieldLoad(&ps->fComfortNoiseIm);

    // The class carries from one channel to the next within a frame.
    int c = TOVIX_BREATHDET_IN;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        T_FLOAT* pfMag = ps->ppfMag[i];
        double dSum = 0.0;
        for (int k = 0; k < K; ++k)
        {
            pfMag[k] = std::fabs(ppcMic[i][k].re) + std::fabs(ppcMic[i][k].im);
            dSum += pfMag[k];
        }
        const T_FLOAT fLevel = static_cast<T_FLOAT>(10.0 * std::log10(dSum / K));

        T_FLOAT* pfMel = ps->ppfMelOut[i];
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbank, pfMag, pfMel);
        T_FLOAT fMean = 0.0f;
        for (int b = 0; b < B; ++b)
        {
            pfMel[b] = TovixAlgCoreMathLinearToDb(pfMel[b]);
            fMean += pfMel[b];
        }
        fMean /= static_cast<T_FLOAT>(B);
        T_FLOAT* pfFeat = ps->ppfFeatures[i];
        bool bFinite = std::isfinite(fLevel);
        for (int b = 0; b < B; ++b)
        {
            pfMel[b] -= fMean;
            pfFeat[b] = pfMel[b];
            bFinite = bFinite && std::isfinite(pfMel[b]);
        }
        pfFeat[B] = fLevel;

        const T_FLOAT dIn = bIn ? minDistance(pfFeat, ps->ppfBreathingCodebook, ps->iCodebookSize, F) : kNoDistance;
        const T_FLOAT dOut =
            bOut ? minDistance(pfFeat, ps->ppfOutBreathingCodebook, ps->iCodebookSize, F) : kNoDistance;
        const T_FLOAT dSpeech = minDistance(pfFeat, ps->ppfSpeechCodebook, ps->iSpeechCodebookSize, F);
        const T_FLOAT dPause = minDistance(pfFeat, ps->ppfPauseCodebook, ps->iCodebookSize, F);
        ps->pfMinCodebooks[0] = dIn;
        ps->pfMinCodebooks[1] = dOut;
        ps->pfMinCodebooks[2] = dSpeech;
        ps->pfMinCodebooks[3] = dPause;

        int iDecision;
        T_FLOAT r = kNoDistance;
        if (dIn < r)
        {
            r = dIn;
            c = TOVIX_BREATHDET_IN;
        }
        if (dOut < r)
        {
            r = dOut;
            c = TOVIX_BREATHDET_OUT;
        }
        if (dSpeech < r)
        {
            r = dSpeech;
            c = TOVIX_BREATHDET_SPEECH;
        }
        if (!bFinite)
        {
            // Silence (levels of minus infinity) is no breathing.
            c = TOVIX_BREATHDET_PAUSE;
            iDecision = TOVIX_BREATHDET_PAUSE;
        }
        else if (dPause < r)
        {
            c = TOVIX_BREATHDET_PAUSE;
            iDecision = TOVIX_BREATHDET_PAUSE;
        }
        else if (c == TOVIX_BREATHDET_IN)
            iDecision = dSpeech - dIn >= fInThreshold ? TOVIX_BREATHDET_IN : TOVIX_BREATHDET_SPEECH;
        else if (c == TOVIX_BREATHDET_OUT)
            iDecision = dSpeech - dOut >= fOutThreshold ? TOVIX_BREATHDET_OUT : TOVIX_BREATHDET_SPEECH;
        else
            iDecision = c;

        if ((iDecision == TOVIX_BREATHDET_IN && bNoiseIn) || (iDecision == TOVIX_BREATHDET_OUT && bNoiseOut))
            TovixPalRngSet1DComplexToRandomSpectrum(&ps->sRng, ppcMic[0], K, fNoiseRe, fNoiseIm);
        else if (iDecision == TOVIX_BREATHDET_IN || iDecision == TOVIX_BREATHDET_OUT)
            for (int j = 0; j < ps->iNumChannels; ++j)
                TovixPalCopy1DFloat(ps->ppfMag[j], ps->ppfPSDofBreathingNoise[j], K);
        else
            for (int j = 0; j < ps->iNumChannels; ++j)
                std::memset(ps->ppfPSDofBreathingNoise[j], 0, sizeof(T_FLOAT) * static_cast<size_t>(K));
        ps->iBreathing = iDecision;
    }
}

int TovixAlgCoreSpeechenhBreathmaskBreathdetFree(tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psMelFilterbank != nullptr)
    {
        const int iResult = TovixAlgCoreCommonMelFilterbankFree(ps->psMelFilterbank);
        ps->psMelFilterbank = nullptr;
        if (iResult != 0)
            return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
