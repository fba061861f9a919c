// Breathing detection: features and decisions against an independent numpy
// implementation on codebooks trained by k-means on synthetic frames; the
// decision rule's edges on hand-made codebooks; missing codebooks; comfort
// noise.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <QDir>

#include "breathmask_fixture.h"
#include "core/speechenh/breathmask/breathdet.h"

namespace core_speechenh_breathmask_breathdet_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef tTovixAlgCoreSpeechenhBreathmaskBreathdet tBd;

const char* const kOn = "SigenhMicsigenhBreathdetActive = true\r\nSigenhMicsigenhBreathdetCodebookExist = true\r\n";

class BreathdetTest : public SpeechenhTest
{
protected:
    tBd* make(const std::string& ini, float fs, int K, int iChannels)
    {
        writeConfigFile("bd.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad((m_folder + "bd.ini").c_str());
        tBd* ps = TovixAlgCoreSpeechenhBreathmaskBreathdetInit(psRoot, psRootProfiler, psConfig, K - 1, fs, K,
                                                               iChannels);
        TovixAlgCoreConfigFree(psConfig);
        m_modules.push_back(ps);
        return ps;
    }
    // Every code vector of a codebook folder set to the same values.
    void writeBook(const char* pcFolder, int iVectors, const std::vector<float>& v)
    {
        const std::string d = m_folder + "code_book/" + pcFolder + "/";
        QDir().mkpath(QString::fromStdString(d));
        std::ostringstream s;
        s.precision(9);
        for (float f : v)
            s << f << ' ';
        for (int i = 0; i < iVectors; ++i)
            writeFileBytes(d + "codebook_col" + std::to_string(i) + ".txt", s.str());
    }
    void TearDown() override
    {
        for (tBd* ps : m_modules)
        {
            if (ps != nullptr)
            {
                EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskBreathdetFree(ps), 0);
            }
        }
        SpeechenhTest::TearDown();
    }
    std::vector<tBd*> m_modules;
};

// Trained codebooks, two channels, 22050 Hz with 129 subbands: each
// feature within 1e-4 dB of the float64 reference (float sums of at most
// 129 terms and float logarithms: a relative error of a few 1e-6, i.e.
// some 1e-5 dB), and every decision identical; the detection rates against
// the classes the frames were made of are sanity figures.
TEST_F(BreathdetTest, FeaturesAndDecisionsMatchTheReference)
{
    const int N = 256, K = N / 2 + 1, T = 200;
    const float fs = 22050.0f;
    tBd* ps = make(std::string(kOn) + "SigenhMicsigenhBreathdetSampleRateInCodebook = 22050\r\n", fs, K, 2);
    ASSERT_NE(ps, nullptr);
    // The mel weights as the module applies them, for the fixture's features.
    {
        const tTovixAlgCoreCommonMelFilterbank* m = ps->psMelFilterbank;
        std::ostringstream s;
        s.precision(9);
        for (int j = 0; j < m->iNumMelBands; ++j)
        {
            std::vector<double> row(K, 0.0);
            for (int i = 0; i < m->piMelBandLengths[j] - 1; ++i)
                row[m->piMelBandEdges[j] + i] = m->ppfMelFilters[j][i];
            for (double w : row)
                s << w << ' ';
            s << '\n';
        }
        writeFileBytes(m_folder + "mel.txt", s.str());
    }
    const std::string out = runMaskRef(m_folder, "breathdet_ref.py",
                                       m_folder + " " + m_folder + "mel.txt 22050 " + std::to_string(N) + " " +
                                           std::to_string(T));
    ASSERT_FALSE(out.empty());
    // The module made before the codebooks existed: make it again.
    MessageCapture messages;
    ps = make(std::string(kOn) + "SigenhMicsigenhBreathdetSampleRateInCodebook = 22050\r\n", fs, K, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumCodebookFilesLoaded, 112) << messages.dump();
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_FALSE(messages.contains("differs"));

    const std::string bytes = readFileBytes(m_folder + "spectra.bin");
    ASSERT_EQ(bytes.size(), size_t(T) * 2 * K * 2 * sizeof(float));
    const float* pf = reinterpret_cast<const float*>(bytes.data());
    std::vector<Cx> row0(K), row1(K);
    Cx* rows[2] = {row0.data(), row1.data()};
    std::istringstream lines(out);
    int iHits[4] = {0, 0, 0, 0}, iCount[4] = {0, 0, 0, 0}, iFalseBreath = 0, iNotBreath = 0;
    for (int n = 0; n < T; ++n)
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy(rows[c], pf + (size_t(n) * 2 + c) * K * 2, sizeof(Cx) * K);
        TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
        int iTruth[2], iRef[2];
        std::vector<double> f(11);
        for (int c = 0; c < 2; ++c)
        {
            ASSERT_TRUE(lines >> iTruth[c] >> iRef[c]) << n;
            for (double& v : f)
                lines >> v;
            for (int i = 0; i < 11; ++i)
                ASSERT_NEAR(ps->ppfFeatures[c][i], f[i], 1e-4) << "frame " << n << " channel " << c << " " << i;
        }
        // The module keeps the decision of the last channel; the first
        // channel's is checked by a module of one channel below.
        ASSERT_EQ(ps->iBreathing, iRef[1]) << "frame " << n;
        const bool bBreath = iTruth[1] <= 1, bSaid = iRef[1] <= 1;
        ++iCount[iTruth[1]];
        iHits[iTruth[1]] += iRef[1] == iTruth[1];
        if (!bBreath)
        {
            ++iNotBreath;
            iFalseBreath += bSaid;
        }
        // Breathing: the magnitudes of that moment become the breathing
        // noise; otherwise it is zero.
        for (int k = 0; k < K; k += 16)
            EXPECT_EQ(ps->ppfPSDofBreathingNoise[1][k], iRef[1] <= 1 ? ps->ppfMag[1][k] : 0.0f);
    }
    const double dPd = double(iHits[0] + iHits[1]) / double(iCount[0] + iCount[1]);
    const double dPfa = double(iFalseBreath) / double(iNotBreath);
    EXPECT_GE(dPd, 0.9);
    EXPECT_LE(dPfa, 0.05);
    std::printf("breathing detection on %d synthetic frames: Pd %.3f, Pfa %.3f\n", T, dPd, dPfa);
}

// Hand-made codebooks (every vector of a codebook alike) and one channel
// whose features are known: a flat spectrum has mean-free band levels of 0
// and the frame level 10 log10(2a) = 0 dB for a = 0.5.  With code vectors
// that repeat the band features and hold d as level, the distances are
// exactly |d| in float, so the strict comparisons and the thresholds are
// reached on equal values.
TEST_F(BreathdetTest, DecisionRuleEdges)
{
    const int K = 129;
    const float a = 0.5f;  // level 10 log10(1) = 0 dB
    struct Case
    {
        const char* pcName;
        float dIn, dOut, dSpeech, dPause;
        const char* pcIni;
        int iDecision;
    };
    const Case asCases[] = {
        {"breathing in nearest", 1, 2, 3, 4, "", 0},
        {"speech minus in equals the threshold", 1, 5, 2, 9, "SigenhMicsigenhBreathdetBreathinInTreshold = 1\r\n", 0},
        {"speech minus in below the threshold", 1, 5, 2, 9, "SigenhMicsigenhBreathdetBreathinInTreshold = 1.5\r\n",
         2},
        {"equal in and out: the earlier class", 1, 1, 5, 9, "", 0},
        {"out by the default threshold 1.8", 9, 1, 2.8f, 9, "", 1},
        {"out short of the default threshold", 9, 1, 2.5f, 9, "", 2},
        {"equal speech and pause: speech", 9, 9, 1, 1, "", 2},
        {"pause nearest", 2, 3, 4, 1, "", 3},
        {"both breathing codebooks off", 1, 1, 3, 4,
         "SigenhMicsigenhBreathdetBreathingInCodebookActive = false\r\n"
         "SigenhMicsigenhBreathdetBreathingOutCodebookActive = false\r\n",
         2},
    };
    // The band features of the flat frame as the module computes them (the
    // rounding of the unit-area weights leaves them near, not at, 0): the
    // code vectors repeat them, so that only the level differs.
    std::vector<float> afBands;
    {
        tBd* ps = make("", 16000.0f, K, 1);
        ASSERT_NE(ps, nullptr);
        std::vector<Cx> x(K, Cx{a, a});
        Cx* rows[1] = {x.data()};
        TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
        afBands.assign(ps->ppfFeatures[0], ps->ppfFeatures[0] + 10);
        ASSERT_EQ(ps->ppfFeatures[0][10], 0.0f);
    }
    const auto v = [&](float d) { std::vector<float> x(afBands); x.push_back(d); return x; };
    for (const Case& c : asCases)
    {
        SCOPED_TRACE(c.pcName);
        writeBook("breathing_codebook", 16, v(c.dIn));
        writeBook("outbreathing_codebook", 16, v(c.dOut));
        writeBook("speech_codebook", 64, v(c.dSpeech));
        writeBook("pause_codebook", 16, v(c.dPause));
        tBd* ps = make(std::string(kOn) + c.pcIni, 16000.0f, K, 1);
        ASSERT_NE(ps, nullptr);
        std::vector<Cx> x(K, Cx{a, a});
        Cx* rows[1] = {x.data()};
        TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
        EXPECT_NEAR(ps->ppfFeatures[0][10], 0.0f, 1e-6f);
        EXPECT_EQ(ps->iBreathing, c.iDecision);
    }
}

// Silence (levels of minus infinity) is a pause, not breathing in: nothing
// becomes breathing noise.
TEST_F(BreathdetTest, AllZeroFrameIsAPause)
{
    const auto v = [](float d) { std::vector<float> x(10, 0.0f); x.push_back(d); return x; };
    writeBook("breathing_codebook", 16, v(0));
    writeBook("outbreathing_codebook", 16, v(0));
    writeBook("speech_codebook", 64, v(0));
    writeBook("pause_codebook", 16, v(0));
    tBd* ps = make(kOn, 16000.0f, 65, 1);
    ASSERT_NE(ps, nullptr);
    std::vector<Cx> x(65, Cx{0.5f, 0.5f});
    Cx* rows[1] = {x.data()};
    TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
    ASSERT_EQ(ps->iBreathing, 0);
    EXPECT_EQ(ps->ppfPSDofBreathingNoise[0][3], 1.0f);
    std::fill(x.begin(), x.end(), Cx{0.0f, 0.0f});
    TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
    EXPECT_EQ(ps->iBreathing, 3);
    for (int k = 0; k < 65; ++k)
        ASSERT_EQ(ps->ppfPSDofBreathingNoise[0][k], 0.0f);
}

// Missing files: one warning per missing or short file, the init's two
// warnings, and a detection that switches itself off (it would otherwise
// call every frame breathing in).
TEST_F(BreathdetTest, IncompleteCodebooksSwitchTheDetectionOff)
{
    const auto v = [](float d) { std::vector<float> x(10, 0.0f); x.push_back(d); return x; };
    writeBook("breathing_codebook", 16, v(1));
    writeBook("outbreathing_codebook", 16, v(1));
    writeBook("speech_codebook", 63, v(1));  // col63 missing
    writeBook("pause_codebook", 16, v(1));
    writeFileBytes(m_folder + "code_book/pause_codebook/codebook_col5.txt", "1 2 3 x 5");
    {
        MessageCapture messages;
        tBd* ps = make("SigenhMicsigenhBreathdetActive = true\r\n", 16000.0f, 65, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumCodebookFilesLoaded, 110);
        EXPECT_EQ(ps->bActive, 0);
        EXPECT_TRUE(messages.contains("No codebook exists. The breathing detection is wrong ", 2));
        EXPECT_TRUE(messages.contains("The sample rate used in codebook differs from the one used in the detection", 2));
        EXPECT_TRUE(messages.contains("speech_codebook/codebook_col63.txt cannot be opened", 2));
        EXPECT_TRUE(messages.contains("pause_codebook/codebook_col5.txt holds 3 of 11 values", 2));
        EXPECT_TRUE(messages.contains("only 110 of 112 code vectors were read; the detection is switched off", 2));
    }
    // No codebook at all: every file reported, the detection off.
    QDir(QString::fromStdString(m_folder + "code_book")).removeRecursively();
    MessageCapture messages;
    tBd* ps = make("SigenhMicsigenhBreathdetActive = true\r\n", 16000.0f, 65, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumCodebookFilesLoaded, 0);
    EXPECT_EQ(messages.count("cannot be opened", 2), 112);
    EXPECT_EQ(ps->bActive, 0);
}

// Comfort noise on breathing in: microphone 0's spectrum is replaced by
// noise of the configured amplitudes (uniform values: mean power per bin
// a^2 for the inner bins, checked statistically over 128 bins within 30 %),
// and the breathing-noise spectrum keeps its contents.
TEST_F(BreathdetTest, ComfortNoiseReplacesMicrophoneZero)
{
    const auto v = [](float d) { std::vector<float> x(10, 0.0f); x.push_back(d); return x; };
    writeBook("breathing_codebook", 16, v(0));
    writeBook("outbreathing_codebook", 16, v(5));
    writeBook("speech_codebook", 64, v(5));
    writeBook("pause_codebook", 16, v(5));
    const int K = 257;
    tBd* ps = make(std::string(kOn) +
                       "SigenhMicsigenhBreathdetComfortNoiseInActive = true\r\n"
                       "SigenhMicsigenhBreathdetComfortNoiseRe = -40\r\nSigenhMicsigenhBreathdetComfortNoiseIm = -40\r\n",
                   16000.0f, K, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fComfortNoiseRe, 0.01f);
    std::vector<Cx> x(K, Cx{0.5f, 0.5f});
    Cx* rows[1] = {x.data()};
    TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
    ASSERT_EQ(ps->iBreathing, 0);
    double dPower = 0.0;
    for (int k = 1; k < K - 1; ++k)
        dPower += double(x[k].re) * x[k].re + double(x[k].im) * x[k].im;
    dPower /= K - 2;
    EXPECT_NEAR(dPower, 1e-4, 0.3e-4);
    EXPECT_EQ(ps->ppfPSDofBreathingNoise[0][7], 0.0f);
}

// The codebooks written by the CTest fixture "breathmask_codebooks"
// (codebook_fixture.py, run before this test under CTest; the test skips
// when run without it), read through the detection's own reader from the
// fixture's folder:
// - the fixture's mel weights, computed by the script from the closed form,
//   equal the ones the detection applies within 1e-6 (weights of at most 1
//   made in float: a few float roundings of some 6e-8 each), so the
//   codebooks were trained on the detection's features;
// - on 400 fresh frames (a random stream the training never saw) the
//   detection finds the breathing class it was made of in at least 90 % of
//   the breathing frames and calls at most 5 % of the speech and pause
//   frames breathing.
TEST(BreathdetFixtureFiles, TrainedCodebooksDetectBreathingOnFreshFrames)
{
    const char* pcFolder = std::getenv("TOVIX_BREATHDET_FIXTURES");
    if (pcFolder == nullptr || *pcFolder == '\0')
        GTEST_SKIP() << "run through CTest: the fixture files are generated there";
    const std::string folder(pcFolder);
    const int N = 256, K = N / 2 + 1, B = 10;
    const std::string truthText = readFileBytes(folder + "fresh_truth.txt");
    const std::string weightsText = readFileBytes(folder + "mel_weights.txt");
    const std::string bytes = readFileBytes(folder + "fresh_spectra.bin");
    ASSERT_FALSE(truthText.empty()) << folder;
    std::vector<int> truth;
    {
        std::istringstream in(truthText);
        int k = 0;
        while (in >> k)
            truth.push_back(k);
    }
    const int T = int(truth.size());
    ASSERT_EQ(T, 400);
    ASSERT_EQ(bytes.size(), size_t(T) * K * 2 * sizeof(float));

    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    {
        ScopedConfigPath config(folder);
        MessageCapture messages;
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad((folder + "breathdet.ini").c_str());
        ASSERT_NE(psConfig, nullptr);
        tBd* ps = TovixAlgCoreSpeechenhBreathmaskBreathdetInit(psRoot, psProf, psConfig, K - 1, 22050.0f, K, 1);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumCodebookFilesLoaded, 112) << messages.dump();
        EXPECT_EQ(ps->bActive, 1);
        EXPECT_FALSE(messages.contains("differs"));

        const tTovixAlgCoreCommonMelFilterbank* m = ps->psMelFilterbank;
        ASSERT_EQ(m->iNumMelBands, B);
        std::istringstream w(weightsText);
        for (int j = 0; j < B; ++j)
        {
            std::vector<double> row(K, 0.0);
            for (int i = 0; i < m->piMelBandLengths[j] - 1; ++i)
                row[m->piMelBandEdges[j] + i] = m->ppfMelFilters[j][i];
            for (int k = 0; k < K; ++k)
            {
                double dRef = 0.0;
                ASSERT_TRUE(w >> dRef) << j << " " << k;
                EXPECT_NEAR(row[k], dRef, 1e-6) << "band " << j << " bin " << k;
            }
        }

        const float* pf = reinterpret_cast<const float*>(bytes.data());
        std::vector<Cx> x(K);
        Cx* rows[1] = {x.data()};
        int iBreath = 0, iHits = 0, iNotBreath = 0, iFalse = 0;
        for (int n = 0; n < T; ++n)
        {
            std::memcpy(x.data(), pf + size_t(n) * K * 2, sizeof(Cx) * K);
            TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
            if (truth[n] <= 1)
            {
                ++iBreath;
                iHits += ps->iBreathing == truth[n];
            }
            else
            {
                ++iNotBreath;
                iFalse += ps->iBreathing <= 1;
            }
        }
        ASSERT_GT(iBreath, 0);
        ASSERT_GT(iNotBreath, 0);
        const double dPd = double(iHits) / double(iBreath);
        const double dPfa = double(iFalse) / double(iNotBreath);
        EXPECT_GE(dPd, 0.9);
        EXPECT_LE(dPfa, 0.05);
        std::printf("breathing detection on %d fresh frames: Pd %.3f, Pfa %.3f\n", T, dPd, dPfa);
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskBreathdetFree(ps), 0);
    }
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

}  // namespace

}  // namespace core_speechenh_breathmask_breathdet_test
