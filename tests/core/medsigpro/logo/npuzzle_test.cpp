// N-puzzle vowel recognition: sizes at the default rate, the level window,
// the features and frame decisions against a numpy model
// (npuzzle_ref.py), codebook training from formant-synthesised reference
// vowels against the model's training rule, the fallbacks of training, and
// the range checks of "npuzzle.ini".

#include "core/common/filterbank_analysis.h"
#include "core/common/mel_filterbank.h"
#include "core/common/pitchest.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"
#include "parkchain_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace core_medsigpro_logo_npuzzle_test {

namespace
{

typedef tTovixAlgCoreLogoParkSpeechtherapyNpuzzle tNpuzzle;
typedef tTovixAlgCoreLogoParkNpuzzleVowelrecognition tVowrec;

// Features against the float64 model.  A band carries a float32 rounding
// error of its power relative to the frame's energy, not to its own: the
// 16-point transform's error is about eps32 * sqrt(N) * |x|, so the relative
// error of a band L dB below the band mean grows as 10^(-L/20).  Bands
// within 20 dB of the mean (the ones that decide) are held to 1e-3 dB; every
// band to 1e-3 dB + 2e-4 dB * 10^(-L/20) (about 400 eps32 of relative power
// at L = 0, with the band's own spread over its bins).
const double kFeatureTolDb = 1e-3;
const double kStrongBandDb = -20.0;
double featureTolerance(double dLevelDb)
{
    return dLevelDb >= kStrongBandDb ? kFeatureTolDb : kFeatureTolDb + 2e-4 * std::pow(10.0, -dLevelDb / 20.0);
}

class Npuzzle : public ParkChainFixture
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps), 0);
        }
        ps = nullptr;
        ParkChainFixture::TearDown();
    }
    tNpuzzle* init(int F = 64, float fs = 44100.0f)
    {
        ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(root, profiler, "NPuzzle", "N-puzzle",
                                                          "ParksigproParkSpeechThera", F, fs, 1);
        return ps;
    }
    std::vector<float> readWav(const std::string& path)
    {
        tTovixAlgCoreWavefileInfo* psWav = TovixAlgCoreWavefileOpen(path.c_str(), root);
        std::vector<float> x;
        if (psWav != nullptr && TovixAlgCoreWavefileCheck(psWav) == 0)
        {
            x.resize(size_t(psWav->iFrames));
            EXPECT_EQ(TovixAlgCoreWavefileRead(psWav, x.data(), 0, psWav->iFrames, 0), 0);
        }
        TovixAlgCoreWavefileClose(&psWav, root);
        return x;
    }
    // lead: seconds of the noise alone before the vowel.
    void synth(const std::string& name, char vowel, int fs, double seconds, int speaker, const char* snr, int seed,
               double lead = 0.0)
    {
        python("npuzzle_ref.py", "synth " + folder + name + " " + vowel + " " + std::to_string(fs) + " " +
                                     std::to_string(seconds) + " " + std::to_string(speaker) + " " + snr + " " +
                                     std::to_string(seed) + " " + std::to_string(lead));
    }
    void useReferences(const std::string& sub)
    {
        for (int i = 0; i < 4; i++)
        {
            const std::string name =
                folder + sub + "audiofiles/reference_" + char(std::tolower("AIOU"[i])) + "_44k1.wav";
            std::snprintf(ps->psVowelRecognition->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE, "%s", name.c_str());
        }
    }
    tNpuzzle* ps = nullptr;
};

TEST_F(Npuzzle, SizesAtFortyFourKiloHertzAndSixtyFourSamples)
{
    ASSERT_NE(init(), nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->fSampleRateAnalysis, 11025.0f);
    EXPECT_EQ(ps->iFrameshiftAnalysis, 16);
    EXPECT_EQ(ps->iFftSize, 16);
    EXPECT_EQ(ps->iNumBins, 9);
    EXPECT_EQ(ps->iNumberOfMelBands, 16);
    EXPECT_EQ(ps->fLevelOffsetInDb, 240.0f);
    EXPECT_EQ(ps->fSmoothingConstant, 0.0f);
    ASSERT_NE(ps->psMelFilterbank, nullptr);
    EXPECT_EQ(ps->psMelFilterbank->iNumBins, 9);
    EXPECT_EQ(ps->psMelFilterbank->piMelBandEdges[17], 9);
    ASSERT_NE(ps->psAnalysisFilterbank, nullptr);
    EXPECT_EQ(ps->psAnalysisFilterbank->iFftSize, 16);
    EXPECT_EQ(ps->psAnalysisFilterbank->fSampleRate, 11025.0f);
    ASSERT_NE(ps->psVowelRecognition, nullptr);
    const tVowrec* psVr = ps->psVowelRecognition;
    EXPECT_EQ(psVr->iFrameshift, 16);
    EXPECT_EQ(psVr->iNumFeatures, 16);
    EXPECT_STREQ(psVr->pcVowels, "AIOU");
    EXPECT_STREQ(psVr->ppcDefaultWaveFileName[2], "audiofiles/reference_o_44k1.wav");
    EXPECT_STREQ(psVr->ppcWaveFileName[2], "");
    EXPECT_EQ(psVr->minimumSignalLevelThresholdInDb, 50.0f);
    EXPECT_EQ(psVr->maximumSignalLevelThresholdInDb, 120.0f);
    EXPECT_EQ(psVr->fileLengthInSeconds, 2);
    EXPECT_EQ(psVr->preparationTimeInSeconds, 3);
    EXPECT_EQ(ps->pfReset, &TovixAlgCoreLogoParkSpeechtherapyNpuzzleReset);
    EXPECT_EQ(ps->pfBuildCodebook, &TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook);
    EXPECT_EQ(ps->pfReset(ps), 0);
}

TEST_F(Npuzzle, ConverterSwitchedOffAnalysesAtTheInputFrameWith2048Points)
{
    write("npuzzle.ini", "bSampleRateConverterEnabled = false\r\nbPitchEstimatorEnabled = false\r\n");
    ASSERT_NE(init(), nullptr);
    EXPECT_EQ(ps->psSampleRateConverter, nullptr);
    EXPECT_EQ(ps->psPitchEstimation, nullptr);
    EXPECT_EQ(ps->iFrameshiftAnalysis, 64);
    EXPECT_EQ(ps->iFftSize, 2048);
    EXPECT_EQ(ps->iNumBins, 1025);
    // Without pitch estimation every frame is voiced.
    std::vector<float> frame(64, 0.0f);
    float* rows[1] = {frame.data()};
    ps->bVoiced = 0;
    TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, rows);
    EXPECT_EQ(ps->bVoiced, 1);
    EXPECT_EQ(ps->psVowelRecognition->bVoiced, 1);
}

// The level window and the decision, exactly: threshold = noise + 10 dB
// within [50, 120]; the signal at the threshold counts; ties go to the
// lower vowel.
TEST_F(Npuzzle, LevelWindowAndNearestEntry)
{
    ASSERT_NE(init(), nullptr);
    tVowrec* psVr = ps->psVowelRecognition;
    struct Case
    {
        float fNoise, fSignal;
        T_BOOL bVoiced;
        float fThreshold;
        T_BOOL bAbove, bBelow, bValid;
    };
    const Case cases[] = {
        {30.0f, 49.9f, 1, 50.0f, 0, 1, 0},     // raised to the minimum
        {30.0f, 50.0f, 1, 50.0f, 1, 1, 1},     // equal counts as above
        {30.0f, 50.0f, 0, 50.0f, 1, 1, 0},     // unvoiced
        {60.0f, 69.0f, 1, 70.0f, 0, 1, 0},
        {60.0f, 70.0f, 1, 70.0f, 1, 1, 1},
        {115.0f, 120.0f, 1, 120.0f, 1, 1, 1},  // capped at the maximum
        {115.0f, 121.0f, 1, 120.0f, 1, 0, 0},  // above the maximum
        {200.0f, 130.0f, 1, 120.0f, 1, 0, 0},
        {-500.0f, 50.0f, 1, 50.0f, 1, 1, 1},
    };
    std::vector<float> features(16, 0.0f);
    for (const Case& c : cases)
    {
        TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(psVr, features.data(), c.bVoiced, c.fNoise, c.fSignal);
        EXPECT_EQ(psVr->fSignalLevelThresholdInDb, c.fThreshold) << c.fNoise << " " << c.fSignal;
        EXPECT_EQ(psVr->bAboveThreshold, c.bAbove) << c.fNoise << " " << c.fSignal;
        EXPECT_EQ(psVr->bBelowMaximum, c.bBelow) << c.fNoise << " " << c.fSignal;
        EXPECT_EQ(psVr->bLevelInRange, T_BOOL(c.bAbove && c.bBelow));
        EXPECT_EQ(psVr->bVowelValid, c.bValid) << c.fNoise << " " << c.fSignal;
        EXPECT_EQ(psVr->fNoiseLevelInDb, c.fNoise);
        EXPECT_EQ(psVr->fSignalLevelInDb, c.fSignal);
    }
    // Untrained: every entry zero, all distances equal, A wins.
    TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(psVr, features.data(), 1, 0.0f, 60.0f);
    EXPECT_EQ(psVr->iRecognizedVowel, 0);
    // Entries: A far, I and U equally near, O farther: I wins; then U alone.
    for (int b = 0; b < 16; b++)
    {
        psVr->ppfCodebook[0][b] = 5.0f;
        psVr->ppfCodebook[1][b] = 1.0f;
        psVr->ppfCodebook[2][b] = 2.0f;
        psVr->ppfCodebook[3][b] = 1.0f;
    }
    TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(psVr, features.data(), 1, 0.0f, 60.0f);
    EXPECT_EQ(psVr->iRecognizedVowel, 1);
    EXPECT_EQ(psVr->iIndexOfMinimumDistance, 1);
    EXPECT_EQ(psVr->pfCepstralDistance[0], 400.0f);
    EXPECT_EQ(psVr->pfCepstralDistance[2], 64.0f);
    psVr->ppfCodebook[3][0] = 0.5f;
    TovixAlgCoreLogoParkNpuzzleVowelrecognitionProcess(psVr, features.data(), 1, 0.0f, 60.0f);
    EXPECT_EQ(psVr->iRecognizedVowel, 3);
}

// 2,000 frames at the analysis rate (the training path's way around the
// converter): features within 1e-3 dB of the model, decisions with a trained
// codebook equal to the model's on at least 99.9 % of frames.
TEST_F(Npuzzle, FeaturesAndDecisionsEqualTheNumpyModel)
{
    python("npuzzle_ref.py", "refs " + folder + " 11025");
    ASSERT_NE(init(), nullptr);
    useReferences("");
    TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(ps);
    ASSERT_EQ(ps->psVowelRecognition->bCodebookTrained, 1);
    EXPECT_EQ(ps->fSmoothingConstant, 0.5f);
    EXPECT_EQ(ps->bSampleRateConverterEnabled, 1);
    std::vector<float> codebook;
    for (int i = 0; i < 4; i++)
        codebook.insert(codebook.end(), ps->psVowelRecognition->ppfCodebook[i],
                        ps->psVowelRecognition->ppfCodebook[i] + 16);
    writeFileBytes(folder + "codebook.f32",
                   std::string(reinterpret_cast<const char*>(codebook.data()), codebook.size() * 4));

    // Vowels of another speaker in noise, 500 frames each.
    std::vector<float> x;
    const char* snrs[4] = {"30", "20", "10", "inf"};
    for (int i = 0; i < 4; i++)
    {
        const std::string name = std::string("probe") + "AIOU"[i] + ".wav";
        synth(name, "AIOU"[i], 11025, 500 * 16 / 11025.0 + 0.01, 2, snrs[i], 10 + i);
        std::vector<float> v = readWav(folder + name);
        ASSERT_GE(v.size(), size_t(500 * 16));
        x.insert(x.end(), v.begin(), v.begin() + 500 * 16);
    }
    const int T = 2000;
    // The model reads the same samples back from a WAV of its own.
    tTovixAlgCoreWavefileWriterInfo* psOut =
        TovixAlgCoreWavefileWriterOpen(folder.c_str(), "probe.wav", root, 11025, 1, 0);
    ASSERT_NE(psOut, nullptr);
    const float* ch[1] = {x.data()};
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(psOut, ch, int(x.size())), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(psOut, root), 0);
    python("npuzzle_ref.py", "features " + folder + "probe.wav " + folder + "model.f32 16 0.5 " + folder +
                                 "codebook.f32");
    const std::vector<float> model = readRawValues<float>(folder + "model.f32");
    ASSERT_EQ(model.size(), size_t(T * 17));
    const std::vector<float> fed = readWav(folder + "probe.wav");
    ASSERT_EQ(fed.size(), x.size());

    ps->bSampleRateConverterEnabled = 0;
    ps->bExternalInput = 1;
    std::memset(ps->pfSmoothedLogarithmicMelFilteredInputPsd, 0, 16 * sizeof(float));
    double worst = 0.0;
    double bucket[5] = {};
    int outside = 0;
    int agree = 0;
    int confusion[4][4] = {};
    for (int k = 0; k < T; k++)
    {
        std::memcpy(ps->pfBeamFormedInput, fed.data() + k * 16, 16 * sizeof(float));
        TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, nullptr);
        for (int b = 0; b < 16; b++)
        {
            const double ref = model[size_t(k * 17 + b)];
            const double d = std::fabs(double(ps->pfSmoothedLogarithmicMelFilteredInputPsd[b]) - ref);
            for (int j = 0; j < 5; j++)
                if (ref >= kStrongBandDb - 10.0 * j)
                    bucket[j] = std::max(bucket[j], d);
            worst = std::max(worst, d);
            outside += d > featureTolerance(ref);
        }
        const int decided = ps->psVowelRecognition->iRecognizedVowel;
        agree += decided == int(model[size_t(k * 17 + 16)]);
        confusion[k / 500][decided]++;
    }
    std::printf("features: largest difference %.3g dB; decisions agree on %d of %d frames\n", worst, agree, T);
    for (int j = 0; j < 5; j++)
        std::printf("  bands at or above %d dB: %.3g dB\n", -20 - 10 * j, bucket[j]);
    for (int i = 0; i < 4; i++)
        std::printf("  %c: %4d %4d %4d %4d\n", "AIOU"[i], confusion[i][0], confusion[i][1], confusion[i][2],
                    confusion[i][3]);
    EXPECT_LE(bucket[0], kFeatureTolDb);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(agree, T * 999 / 1000);
}

// Each trained entry equals the model's smoothed bands after the file's last
// full frame; the display copy is the entry spread back to bins.
TEST_F(Npuzzle, TrainedEntriesEqualTheModelsTraining)
{
    python("npuzzle_ref.py", "refs " + folder + " 11025");
    ASSERT_NE(init(), nullptr);
    useReferences("");
    TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(ps);
    const tVowrec* psVr = ps->psVowelRecognition;
    ASSERT_EQ(psVr->bCodebookTrained, 1);
    for (int i = 0; i < 4; i++)
    {
        python("npuzzle_ref.py", std::string("train ") + psVr->ppcWaveFileName[i] + " " + folder + "entry.f32 16");
        const std::vector<float> ref = readRawValues<float>(folder + "entry.f32");
        ASSERT_EQ(ref.size(), 16u);
        for (int b = 0; b < 16; b++)
            EXPECT_NEAR(psVr->ppfCodebook[i][b], ref[size_t(b)], featureTolerance(ref[size_t(b)]))
                << "AIOU"[i] << " band " << b;
        bool bAnyFinite = false;
        for (int k = 0; k < 9; k++)
            bAnyFinite |= std::isfinite(ps->ppfPsdCodebook[i][k]) && ps->ppfPsdCodebook[i][k] > -150.0f;
        EXPECT_TRUE(bAnyFinite);
    }
    // A second build only sets the smoothing.
    ps->fSmoothingConstant = 0.1f;
    const float before = psVr->ppfCodebook[0][5];
    psVr->ppfCodebook[0][5] = 99.0f;
    TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(ps);
    EXPECT_EQ(ps->fSmoothingConstant, 0.5f);
    EXPECT_EQ(psVr->ppfCodebook[0][5], 99.0f);
    (void)before;
}

// Reference files that cannot be used: a configured name falls back to the
// default once; a third sample rate ends the run; an input-rate file without
// a converter is refused; a file of one frame or less trains nothing and
// takes the smoother's state.
TEST_F(Npuzzle, TrainingFallbacksAndRefusals)
{
    python("npuzzle_ref.py", "refs " + folder + " 11025");
    synth("third_rate.wav", 'I', 22050, 0.5, 0, "inf", 3);
    synth("short.wav", 'O', 11025, 16.0 / 11025.0, 0, "inf", 4);
    synth("input_rate.wav", 'U', 44100, 0.5, 0, "inf", 5);
    {
        ASSERT_NE(init(), nullptr);
        tVowrec* psVr = ps->psVowelRecognition;
        useReferences("");
        std::snprintf(psVr->ppcWaveFileName[0], 256, "%s", (folder + "missing.wav").c_str());
        std::snprintf(psVr->ppcWaveFileName[1], 256, "%s", (folder + "third_rate.wav").c_str());
        for (int i = 0; i < 4; i++)
            for (int b = 0; b < 16; b++)
                psVr->ppfCodebook[i][b] = float(7 + i);
        MessageCapture messages;
        TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(ps);
        // A: missing, then the default name relative to the working folder,
        // which holds no recordings: entry kept; I: the third rate ends the run.
        EXPECT_STREQ(psVr->ppcWaveFileName[0], "audiofiles/reference_a_44k1.wav");
        EXPECT_EQ(psVr->bCodebookTrained, 0);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(psVr->ppfCodebook[i][3], float(7 + i)) << "AIOU"[i];
        EXPECT_TRUE(messages.contains("22050 Hz", TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_EQ(ps->fSmoothingConstant, 0.5f);
        EXPECT_EQ(ps->bSampleRateConverterEnabled, 1);

        // Retraining one entry: a single frame gives the smoother's state.
        std::snprintf(psVr->ppcWaveFileName[2], 256, "%s", (folder + "short.wav").c_str());
        for (int b = 0; b < 16; b++)
            ps->pfSmoothedLogarithmicMelFilteredInputPsd[b] = float(b) - 3.0f;
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(ps, 2), 0);
        for (int b = 0; b < 16; b++)
            EXPECT_EQ(psVr->ppfCodebook[2][b], float(b) - 3.0f);
        // The input rate runs through the converter.
        std::snprintf(psVr->ppcWaveFileName[3], 256, "%s", (folder + "input_rate.wav").c_str());
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(ps, 3), 0);
        EXPECT_NE(psVr->ppfCodebook[3][3], 10.0f);
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps), 0);
        ps = nullptr;
    }
    {
        write("npuzzle.ini", "bSampleRateConverterEnabled = false\r\n");
        ASSERT_NE(init(), nullptr);
        tVowrec* psVr = ps->psVowelRecognition;
        std::snprintf(psVr->ppcWaveFileName[3], 256, "%s", (folder + "input_rate.wav").c_str());
        psVr->ppfCodebook[3][0] = 4.0f;
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(ps, 3), 1);
        EXPECT_TRUE(messages.contains("sample rate converter is switched off", TOVIX_MESSAGE_WARNING))
            << messages.dump();
        EXPECT_EQ(ps->bSampleRateConverterEnabled, 0);
        EXPECT_EQ(psVr->ppfCodebook[3][0], 4.0f);
        EXPECT_EQ(ps->psWaveFile, nullptr);
    }
}

// A float recording with a sample that is no number, or with samples so far
// beyond full scale that their powers overflow, is refused with a message;
// the entry keeps its values (an entry that is not finite would never be
// nearest).
TEST_F(Npuzzle, ARecordingWithSamplesThatAreNotFiniteOrOverflowIsRefused)
{
    ASSERT_NE(init(), nullptr);
    for (const float fBad : {std::nanf(""), 3e38f})
    {
        SCOPED_TRACE(fBad);
        std::vector<float> x(400);
        for (size_t n = 0; n < x.size(); n++)
            x[n] = 0.3f * float(std::sin(0.2 * double(n)));
        for (size_t n = 100; n < (std::isnan(fBad) ? 101u : 300u); n++)
            x[n] = n % 2 ? fBad : -fBad;
        auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
        const std::string data(reinterpret_cast<const char*>(x.data()), x.size() * 4);
        const std::string fmt = u16(3) + u16(1) + u32(11025) + u32(11025 * 4) + u16(4) + u16(32);
        write("bad.wav", "RIFF" + u32(uint32_t(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " +
                             u32(uint32_t(fmt.size())) + fmt + "data" + u32(uint32_t(data.size())) + data);
        tVowrec* psVr = ps->psVowelRecognition;
        std::snprintf(psVr->ppcWaveFileName[1], 256, "%s", (folder + "bad.wav").c_str());
        psVr->ppfCodebook[1][4] = 3.0f;
        psVr->bCodebookTrained = 1;
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleAnalyseReferenceVowel(ps, 1), 1);
        EXPECT_TRUE(messages.contains("not finite", TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_EQ(psVr->bCodebookTrained, 0);
        EXPECT_EQ(psVr->ppfCodebook[1][4], 3.0f);
        EXPECT_EQ(ps->psWaveFile, nullptr);
    }
}

// Keys of "npuzzle.ini": values read as written; counts and windows that
// cannot work keep their defaults with a warning naming the key.
TEST_F(Npuzzle, IniKeysAreReadAndUnusableValuesRefused)
{
    struct Case
    {
        const char* pcText;
        int iBands;
        float fMin, fMax;
        const char* pcWarning;
    };
    const Case cases[] = {
        {"iNumberOfMelBands = 8\r\nminimumSignalLevelThresholdInDb = 40\r\nmaximumSignalLevelThresholdInDb = 100\r\n",
         8, 40.0f, 100.0f, nullptr},
        {"iNumberOfMelBands = 0\r\n", 16, 50.0f, 120.0f, "iNumberOfMelBands"},
        {"iNumberOfMelBands = -3\r\n", 16, 50.0f, 120.0f, "iNumberOfMelBands"},
        {"iNumberOfMelBands = 37\r\n", 16, 50.0f, 120.0f, "iNumberOfMelBands"},
        {"iNumberOfMelBands = 36\r\n", 36, 50.0f, 120.0f, nullptr},
        {"minimumSignalLevelThresholdInDb = 130\r\n", 16, 50.0f, 120.0f, "minimumSignalLevelThresholdInDb"},
        {"maximumSignalLevelThresholdInDb = nan\r\n", 16, 50.0f, 120.0f, "maximumSignalLevelThresholdInDb"},
    };
    for (const Case& c : cases)
    {
        write("npuzzle.ini", c.pcText);
        MessageCapture messages;
        ASSERT_NE(init(), nullptr) << c.pcText;
        EXPECT_EQ(ps->iNumberOfMelBands, c.iBands) << c.pcText;
        EXPECT_EQ(ps->psVowelRecognition->iNumFeatures, c.iBands) << c.pcText;
        EXPECT_EQ(ps->psVowelRecognition->minimumSignalLevelThresholdInDb, c.fMin) << c.pcText;
        EXPECT_EQ(ps->psVowelRecognition->maximumSignalLevelThresholdInDb, c.fMax) << c.pcText;
        if (c.pcWarning != nullptr)
        {
            EXPECT_TRUE(messages.contains(c.pcWarning)) << c.pcText << messages.dump();
        }
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps), 0);
        ps = nullptr;
    }
    write("npuzzle.ini",
          "bActiveOnStartup = false\r\nbNoiseEstimatorEnabled = false\r\nfLevelOffsetInDb = 5\r\n"
          "   fMinimumVowelDurationInSeconds =   1.50\r\n   relativeSignalLevelThresholdInDb =   6.00\r\n"
          "   referenceFilenameVowelO = /data/o.wav\r\n   fileLengthInSeconds      = 4\r\n"
          "   preparationTimeInSeconds = 1\r\n");
    ASSERT_NE(init(), nullptr);
    EXPECT_EQ(ps->bActiveOnStartup, 0);
    EXPECT_EQ(ps->psNoiseEstimation, nullptr);
    EXPECT_EQ(ps->fLevelOffsetInDb, 5.0f);
    const tVowrec* psVr = ps->psVowelRecognition;
    EXPECT_EQ(psVr->fMinimumVowelDurationInSeconds, 1.5f);
    EXPECT_EQ(psVr->relativeSignalLevelThresholdInDb, 6.0f);
    EXPECT_STREQ(psVr->ppcWaveFileName[2], "/data/o.wav");
    EXPECT_STREQ(psVr->ppcWaveFileName[0], "");
    EXPECT_EQ(psVr->fileLengthInSeconds, 4);
    EXPECT_EQ(psVr->preparationTimeInSeconds, 1);
    // Without noise estimation the noise level is 0 and the signal level
    // keeps its value.
    std::vector<float> frame(64, 0.1f);
    float* rows[1] = {frame.data()};
    TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, rows);
    EXPECT_EQ(ps->fNoiseLevelInDb, 0.0f);
    EXPECT_EQ(ps->fSignalLevelInDb, 50.0f);
}

// Voicing: the pitch of harmonic voices from 100 to 220 Hz is found on the
// 256-sample history (lag quantisation at 11,025 Hz: below 2.1 % at
// 220 Hz); every frame after the history has filled counts as voiced, and
// silence does not.  On the 16 samples of one frame no pitch below 700 Hz
// could be found and no frame was ever voiced.
TEST_F(Npuzzle, VoicesFromOneHundredToTwoHundredTwentyHertzAreVoiced)
{
    ASSERT_NE(init(), nullptr);
    EXPECT_EQ(ps->iPitchHistory, 256);
    for (double f0 : {100.0, 150.0, 220.0})
    {
        EXPECT_EQ(ps->pfReset(ps), 0);
        std::vector<float> frame(64);
        float* rows[1] = {frame.data()};
        long n = 0;
        int voiced = 0;
        double worst = 0.0;
        const int T = 400, settle = 20;
        for (int k = 0; k < T; k++)
        {
            for (float& v : frame)
            {
                double x = 0.0;
                for (int h = 1; h <= 8; h++)
                    x += 0.3 / h * std::sin(2.0 * 3.14159265358979 * f0 * h * double(n) / 44100.0 + 0.2 * h);
                v = float(x);
                n++;
            }
            TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, rows);
            if (k >= settle)
            {
                voiced += ps->bVoiced;
                worst = std::max(worst, std::fabs(ps->fPitch - f0) / f0);
            }
        }
        EXPECT_EQ(voiced, T - settle) << f0;
        EXPECT_LT(worst, 0.03) << f0;
        std::vector<float> silence(64, 0.0f);
        rows[0] = silence.data();
        for (int k = 0; k < 20; k++)
            TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, rows);
        EXPECT_EQ(ps->bVoiced, 0) << f0;
    }
}

// Levels: a steady tone's signal level is 20 log10 of its mean smoothed
// magnitude on the 16-bit sample scale (the offset's default of 240 dB),
// moved by the offset's distance from 240; the noise level stays below it.
// Bursts of a tone of amplitude 0.2 (300 frames on, 300 off) over noise
// 30 dB below it land inside the level window: most frames of the bursts
// are valid; the same at 1e-5 stays below the window.
TEST_F(Npuzzle, LevelsAreOnTheSixteenBitScaleAndSpeechFallsInsideTheWindow)
{
    struct Case
    {
        float amplitude;
        const char* offset;  // "npuzzle.ini" line
        float scaleDb;       // added to 20 log10(mean magnitude)
        bool valid;
    } cases[] = {
        {0.2f, "", 90.309f, true},
        {0.2f, "fLevelOffsetInDb = 250\r\n", 100.309f, true},
        {1e-5f, "", 90.309f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.amplitude) + " " + c.offset);
        write("npuzzle.ini", c.offset);
        if (ps != nullptr)
        {
            EXPECT_EQ(ps->pfFree(ps), 0);
        }
        ps = nullptr;
        ASSERT_NE(init(), nullptr);
        std::vector<float> frame(64);
        float* rows[1] = {frame.data()};
        long n = 0;
        unsigned seed = 12345u;
        int valid = 0, on = 0;
        for (int k = 0; k < 4200; k++)
        {
            const bool bBurst = (k / 300) % 2 == 0;
            for (float& v : frame)
            {
                seed = seed * 1664525u + 1013904223u;
                const float noise = (float(seed >> 8) / float(1u << 24) - 0.5f) * 2.0f * c.amplitude * 0.0316f * 1.732f;
                const float tone = c.amplitude * float(std::sin(2.0 * 3.14159265358979 * 150.0 * double(n++) / 44100.0));
                v = (bBurst ? tone : 0.0f) + noise;
            }
            TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, rows);
            ASSERT_TRUE(std::isfinite(ps->fSignalLevelInDb));
            ASSERT_TRUE(std::isfinite(ps->fNoiseLevelInDb));
            if (k >= 1200 && bBurst)
            {
                on++;
                valid += ps->psVowelRecognition->bVowelValid ? 1 : 0;
            }
        }
        double mean = 0.0;
        for (int b = 0; b < ps->iNumBins; b++)
            mean += ps->psNoiseEstimation->ppfSmoothedMag[0][b];
        mean /= ps->iNumBins;
        EXPECT_NEAR(ps->fSignalLevelInDb, 20.0 * std::log10(mean) + c.scaleDb, 1e-3);
        EXPECT_EQ(2 * valid > on, c.valid) << valid << " of " << on << " burst frames valid, signal " << ps->fSignalLevelInDb << " dB, noise "
                                        << ps->fNoiseLevelInDb << " dB";
        EXPECT_EQ(ps->psVowelRecognition->fSignalLevelInDb, ps->fSignalLevelInDb);
    }
}

// The level window over held vowels after a lead of room noise, frame by
// frame at the analysis rate (the converter bypassed, as in the features
// test), against the model's levels: the signal level within 1e-3 dB on
// every frame; the noise level and the threshold within 1e-3 dB, and the
// validity equal, on at least 99.9 % of frames (the estimate's up/down
// branch compares two float32 values that the float64 model may order
// differently when they nearly tie).  The voicing is the pitch estimator's
// (its own tests), handed to the model frame by frame.  Capped and not.
TEST_F(Npuzzle, LevelsNoiseEstimateAndValidityEqualTheNumpyModel)
{
    struct Case
    {
        char vowel;
        int speaker;
        const char* snr;
        double lead, hold;
        T_BOOL bCapped;
    } cases[] = {
        {'A', 1, "30", 1.0, 2.0, 1},
        {'I', 3, "20", 1.0, 2.0, 1},
        {'U', 2, "10", 0.5, 3.0, 1},
        {'A', 1, "30", 1.0, 2.0, 0},
        {'O', 4, "20", 0.5, 3.0, 0},
    };
    ASSERT_NE(init(), nullptr);
    ps->bSampleRateConverterEnabled = 0;
    ps->bExternalInput = 1;
    int iCase = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.vowel) + " " + c.snr + " dB, capped " + std::to_string(c.bCapped));
        const std::string name = "level" + std::to_string(iCase++) + ".wav";
        synth(name, c.vowel, 11025, c.hold, c.speaker, c.snr, 40 + iCase, c.lead);
        const std::vector<float> x = readWav(folder + name);
        const int T = int(x.size() / 16);
        ASSERT_GT(T, 1000);
        ps->bNoiseEstimateCapped = c.bCapped;
        ASSERT_EQ(ps->pfReset(ps), 0);
        std::vector<float> level(size_t(T) * 4);
        std::string voiced(size_t(T), '\0');
        for (int k = 0; k < T; k++)
        {
            std::memcpy(ps->pfBeamFormedInput, x.data() + k * 16, 16 * sizeof(float));
            TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, nullptr);
            const tVowrec* psVr = ps->psVowelRecognition;
            voiced[size_t(k)] = char(ps->bVoiced);
            level[size_t(k) * 4] = ps->fSignalLevelInDb;
            level[size_t(k) * 4 + 1] = ps->fNoiseLevelInDb;
            level[size_t(k) * 4 + 2] = psVr->fSignalLevelThresholdInDb;
            level[size_t(k) * 4 + 3] = psVr->bVowelValid;
        }
        write("voiced.u8", voiced);
        python("npuzzle_ref.py", "levels " + folder + name + " " + folder + "voiced.u8 " + folder + "levels.f32 " +
                                     std::to_string(c.bCapped));
        const std::vector<float> model = readRawValues<float>(folder + "levels.f32");
        ASSERT_EQ(model.size(), level.size());
        double worst[3] = {};
        int off[3] = {};
        int agree = 0, valid = 0;
        for (int k = 0; k < T; k++)
        {
            for (int j = 0; j < 3; j++)
            {
                const double d = std::fabs(double(level[size_t(k) * 4 + j]) - model[size_t(k) * 4 + j]);
                worst[j] = std::max(worst[j], d);
                off[j] += d > kFeatureTolDb;
            }
            agree += level[size_t(k) * 4 + 3] == model[size_t(k) * 4 + 3];
            valid += level[size_t(k) * 4 + 3] != 0.0f;
        }
        std::printf("%c %s dB capped %d: largest difference signal %.3g dB, noise %.3g dB, threshold %.3g dB; "
                    "noise off by more than 1e-3 dB on %d of %d frames; validity agrees on %d, valid %d\n",
                    c.vowel, c.snr, c.bCapped, worst[0], worst[1], worst[2], off[1], T, agree, valid);
        EXPECT_EQ(off[0], 0);
        EXPECT_LE(off[1], T / 1000);
        EXPECT_LE(off[2], T / 1000);
        EXPECT_GE(agree, T - T / 1000);
    }
}

// Held vowels through the converter at 44.1 kHz, as the program runs, each
// after a second of its own room noise: capped, they stay valid on at least
// 95 % of their voiced frames from 0.1 s after the onset (smoother and pitch
// history filled), for holds of 2 s and 10 s; white noise at speech level
// and silence give no valid frame.  Not capped (the estimate as the basic
// scheme leaves it: 0.5 at reset, falling by 10 dB/s), the estimate stands
// above a held vowel less the relative threshold and almost no frame of it
// is valid.
TEST_F(Npuzzle, HeldVowelsAreValidWhileNoiseAndSilenceAreNot)
{
    struct Case
    {
        char vowel;  // 'n' white noise, 's' silence
        int speaker;
        const char* snr;
        double hold;
        T_BOOL bCapped;
    } cases[] = {
        {'A', 1, "30", 2.0, 1}, {'I', 3, "30", 10.0, 1}, {'O', 5, "20", 2.0, 1}, {'U', 2, "20", 10.0, 1},
        {'n', 0, "", 10.0, 1},  {'s', 0, "", 10.0, 1},   {'A', 1, "30", 2.0, 0}, {'U', 2, "20", 10.0, 0},
    };
    ASSERT_NE(init(), nullptr);
    const double lead = 1.0;
    int iCase = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.vowel) + " " + c.snr + " dB, " + std::to_string(c.hold) + " s, capped " +
                     std::to_string(c.bCapped));
        std::vector<float> x;
        const bool bVowel = c.vowel != 'n' && c.vowel != 's';
        if (bVowel)
        {
            const std::string name = "held" + std::to_string(iCase) + ".wav";
            synth(name, c.vowel, 44100, c.hold, c.speaker, c.snr, 60 + iCase, lead);
            x = readWav(folder + name);
        }
        else
        {
            x.assign(size_t(44100 * c.hold), 0.0f);
            unsigned seed = 99u;
            if (c.vowel == 'n')
                for (float& v : x)
                {
                    seed = seed * 1664525u + 1013904223u;
                    // Uniform with sigma 0.05: a voice's level here.
                    v = (float(seed >> 8) / float(1u << 24) - 0.5f) * 0.1732f;
                }
        }
        iCase++;
        ASSERT_GT(x.size(), size_t(44100));
        ps->bNoiseEstimateCapped = c.bCapped;
        ASSERT_EQ(ps->pfReset(ps), 0);
        const tVowrec* psVr = ps->psVowelRecognition;
        const size_t onset = bVowel ? size_t((lead + 0.1) * 44100) : 0;
        float* rows[1] = {nullptr};
        long frames = 0, voiced = 0, valid = 0, noiseAbove = 0;
        double signal = 0.0, noise = 0.0;
        for (size_t k = 0; k + 64 <= x.size(); k += 64)
        {
            rows[0] = x.data() + k;
            TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, rows);
            if (k < onset)
                continue;
            frames++;
            voiced += ps->bVoiced;
            valid += psVr->bVowelValid;
            noiseAbove += psVr->fSignalLevelThresholdInDb > psVr->fSignalLevelInDb;
            signal += psVr->fSignalLevelInDb;
            noise += psVr->fNoiseLevelInDb;
        }
        std::printf("%c %s dB %.0f s capped %d: %ld frames, %ld voiced, %ld valid; mean signal %.1f dB, noise "
                    "%.1f dB; threshold above the signal on %ld\n",
                    c.vowel, c.snr, c.hold, c.bCapped, frames, voiced, valid, signal / double(frames),
                    noise / double(frames), noiseAbove);
        if (!bVowel)
            EXPECT_EQ(valid, 0);
        else if (c.bCapped)
        {
            EXPECT_GE(voiced, frames * 9 / 10);
            EXPECT_GE(valid, voiced * 95 / 100);
        }
        else
        {
            EXPECT_LE(valid, voiced * 5 / 100);
            EXPECT_GE(noiseAbove, frames * 9 / 10);
        }
    }
}

}  // namespace

}  // namespace core_medsigpro_logo_npuzzle_test
