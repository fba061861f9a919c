// Residual feedback estimation: the estimate against scipy's lfilter on the
// delayed loudspeaker magnitudes, the path model read from the parameter
// files (edge values, a missing pair), and the guards on decays and delays.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <QDir>

#include "breathmask_fixture.h"
#include "core/speechenh/breathmask/feedbackest.h"

namespace core_speechenh_breathmask_feedbackest_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef tTovixAlgCoreSpeechenhBreathmaskFeedbackest tFe;

class FeedbackestTest : public SpeechenhTest
{
protected:
    tFe* make(const std::string& ini, int F, float fs, int K, int M, int L)
    {
        writeConfigFile("fe.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad((m_folder + "fe.ini").c_str());
        tFe* ps = TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(psRoot, psRootProfiler, psConfig, F, fs, K, M, L);
        TovixAlgCoreConfigFree(psConfig);
        m_modules.push_back(ps);
        return ps;
    }
    void writePar(int l, int m, const std::string& text)
    {
        QDir().mkpath(QString::fromStdString(m_folder + "parameters"));
        writeFileBytes(m_folder + "parameters/residual_feedback_lsp" + std::to_string(l) + "_mic" +
                           std::to_string(m) + ".par",
                       text);
    }
    void TearDown() override
    {
        for (tFe* ps : m_modules)
        {
            if (ps != nullptr)
            {
                EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(ps), 0);
            }
        }
        SpeechenhTest::TearDown();
    }
    std::vector<tFe*> m_modules;
};

// Two loudspeakers, two microphones, 22050 Hz / 128 with 9 subbands; pair
// files from an FIR path model (delays 0..3 frames, couplings from the
// path's per-subband gain), pair (1, 1) missing.  Per bin within 1e-5
// relative (plus 1e-9 absolute): float recursions of at most 60 frames with
// decays below 1 stay within a few hundred float roundings.
TEST_F(FeedbackestTest, EstimateMatchesLfilterOnTheDelayedMagnitudes)
{
    const int F = 128, K = 9, L = 2, M = 2, T = 60;
    const float fs = 22050.0f;
    // Pre-delays in ms that round to 0, 1, 3 frames (5.8 ms per frame).
    const double adPre[3] = {1.0, 6.0, 17.0};
    // Coupling per subband: a decaying two-tap path h = {0.3, 0.1} sampled
    // at the subband centres, in dB.
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            if (l == 1 && m == 1)
                continue;
            std::ostringstream s;
            s << "PreDelay = " << adPre[(l + 2 * m) % 3] << "\r\n";
            for (int k = 0; k < K; ++k)
            {
                const double w = M_PI * k / (K - 1);
                const double g = std::hypot(0.3 + 0.1 * std::cos(w), 0.1 * std::sin(w)) * (1.0 + 0.5 * l + 0.25 * m);
                s << "CouplingFactor" << k << " = " << 20.0 * std::log10(g) << "\r\n";
            }
            writePar(l, m, s.str());
        }
    MessageCapture messages;
    tFe* ps = make("SigenhMicsigenhFeedbackestActive = true\r\n"
                   "SigenhMicsigenhFeedbackestDecayFactorLsp0Mic1 = -200\r\n",
                   F, fs, K, M, L);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("could not be opened"), 1);
    EXPECT_TRUE(messages.contains(
        "Parameter file 'residual_feedback_lsp1_mic1.par' could not be opened. Use default settings.", 2));
    EXPECT_EQ(ps->ppiDelayInFrames[1][1], 1);  // 6 ms default
    EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[1][1][4], 0.1f);

    std::ostringstream model;
    model.precision(9);
    model << L << ' ' << M << ' ' << K << ' ' << T << '\n';
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            EXPECT_LT(ps->ppfDecayFactor[l][m], 1.0f);
            model << ps->ppiDelayInFrames[l][m] << ' ' << ps->ppfDecayFactor[l][m];
            for (int k = 0; k < K; ++k)
                model << ' ' << ps->pppfCouplingFactor[l][m][k];
            model << '\n';
        }
    writeFileBytes(m_folder + "model.txt", model.str());
    std::vector<float> mags(size_t(T) * L * K);
    std::vector<Cx> x0(K), x1(K);
    Cx* rows[2] = {x0.data(), x1.data()};
    std::vector<float> got(size_t(T) * M * K);
    for (int n = 0; n < T; ++n)
    {
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
            {
                const float re = std::sin(0.37f * n + 1.1f * k + l), im = 0.5f * std::cos(0.23f * n * (l + 1) + k);
                rows[l][k] = Cx{re, im};
                mags[(size_t(n) * L + l) * K + k] = std::fabs(re) + std::fabs(im);
            }
        TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(ps, rows);
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                got[(size_t(n) * M + m) * K + k] = ps->ppfFeedbackEstMic[m][k];
    }
    writeFileBytes(m_folder + "mag.bin",
                   std::string(reinterpret_cast<const char*>(mags.data()), mags.size() * sizeof(float)));
    std::istringstream ref(runMaskRef(m_folder, "feedbackest_ref.py", m_folder));
    for (size_t i = 0; i < got.size(); ++i)
    {
        double r = 0.0;
        ASSERT_TRUE(ref >> r) << i;
        ASSERT_NEAR(got[i], r, 1e-5 * std::fabs(r) + 1e-9) << "frame " << i / (M * K) << " bin " << i % K;
    }
    // A reset clears rings and estimates.
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFeedbackestReset(ps), 0);
    for (int k = 0; k < K; ++k)
        rows[0][k] = rows[1][k] = Cx{0.0f, 0.0f};
    TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(ps, rows);
    EXPECT_EQ(ps->ppfFeedbackEstMic[0][3], 0.0f);
}

// The path model without files, and its guards.
TEST_F(FeedbackestTest, PathModelEdges)
{
    struct Case
    {
        const char* pcName;
        int F;
        float fs;
        const char* pcPar;  // pair (0, 0); null: no file
        const char* pcIni;
        int iDelay;
        double dDecay;      // decay of pair (0, 0) (subband 0 with reverberation)
        const char* pcMessage;
    };
    const double dDefault16k = std::pow(10.0, -0.12);  // 100 ms at 16 kHz / 64
    const Case asCases[] = {
        {"missing file, reverberation on", 64, 16000.0f, nullptr,
         "SigenhMicsigenhFeedbackestReverberationActive = true\r\n", 2, dDefault16k, "could not be opened"},
        {"missing file, no decay key: the 100 ms decay", 64, 16000.0f, nullptr, "", 2, dDefault16k, nullptr},
        {"6 ms at 22050 Hz / 128", 128, 22050.0f, "PreDelay = 6\r\n", "", 1,
         std::pow(10.0, -128.0 * 3000.0 / 100.0 / 22050.0), nullptr},
        {"decay key -60 dB/s", 64, 16000.0f, "PreDelay = 6\r\n",
         "SigenhMicsigenhFeedbackestDecayFactorLsp0Mic0 = -60\r\n", 2, std::pow(10.0, 64.0 * -60.0 / 20.0 / 16000.0),
         nullptr},
        {"decay key 0 dB/s refused", 64, 16000.0f, "PreDelay = 6\r\n",
         "SigenhMicsigenhFeedbackestDecayFactorLsp0Mic0 = 0\r\n", 2, dDefault16k, "does not decay"},
        {"reverberation time 0 refused", 64, 16000.0f, "ReverberationTime0 = 0\r\n",
         "SigenhMicsigenhFeedbackestReverberationActive = true\r\n", 2, dDefault16k, "does not decay"},
        // Its factor per frame rounds to 1.
        {"reverberation time 5e30 ms refused", 64, 16000.0f, "ReverberationTime0 = 5e30\r\n",
         "SigenhMicsigenhFeedbackestReverberationActive = true\r\n", 2, dDefault16k, "does not decay"},
        {"negative pre-delay", 64, 16000.0f, "PreDelay = -3\r\n", "", 0, dDefault16k,
         "Pre-delay correction exceeds pre-delay of feedback path (Lsp, Mic) = (0, 0). Pre-delay set to zero."},
        {"pre-delay capped at 1 s", 64, 16000.0f, "PreDelay = 1e9\r\n", "", 250, dDefault16k, "limited to 1000 ms"},
    };
    for (const Case& c : asCases)
    {
        SCOPED_TRACE(c.pcName);
        QDir(QString::fromStdString(m_folder + "parameters")).removeRecursively();
        if (c.pcPar != nullptr)
            writePar(0, 0, c.pcPar);
        MessageCapture messages;
        tFe* ps = make(c.pcIni, c.F, c.fs, 5, 1, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->ppiDelayInFrames[0][0], c.iDelay);
        EXPECT_EQ(ps->piMaxDelay[0], 2 * c.iDelay + 1);
        const float fDecay = ps->bReverberation ? ps->pppfDecayFactor[0][0][0] : ps->ppfDecayFactor[0][0];
        EXPECT_NEAR(fDecay, c.dDecay, 1e-6);
        EXPECT_LT(fDecay, 1.0f);
        if (c.pcPar == nullptr)
        {
            EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[0][0][2], 0.1f);
        }
        if (c.pcMessage != nullptr)
        {
            EXPECT_TRUE(messages.contains(c.pcMessage, 2)) << messages.dump();
        }
    }
}

// Delays of 2 and 3 frames for the two microphones of one loudspeaker give
// a ring of 7 slots, and each microphone sees the impulse after its own
// delay (coupling 1, so the first value is exactly the magnitude).
TEST_F(FeedbackestTest, EachMicrophoneUsesItsOwnDelay)
{
    writePar(0, 0, "PreDelay = 8\r\nCouplingFactor0 = 0\r\n");   // 2 frames at 16 kHz / 64
    writePar(0, 1, "PreDelay = 12\r\nCouplingFactor0 = 0\r\n");  // 3 frames
    tFe* ps = make("", 64, 16000.0f, 1, 2, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->piMaxDelay[0], 7);
    std::vector<Cx> x(1);
    Cx* rows[1] = {x.data()};
    int aiFirst[2] = {-1, -1};
    for (int n = 0; n < 20; ++n)
    {
        x[0] = n == 0 ? Cx{0.75f, -0.25f} : Cx{0.0f, 0.0f};
        TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(ps, rows);
        for (int m = 0; m < 2; ++m)
            if (aiFirst[m] < 0 && ps->ppfFeedbackEstMic[m][0] != 0.0f)
            {
                aiFirst[m] = n;
                EXPECT_EQ(ps->ppfFeedbackEstMic[m][0], 1.0f);
            }
    }
    EXPECT_EQ(aiFirst[0], 2);
    EXPECT_EQ(aiFirst[1], 3);
}

// The parameter files written by the CTest fixture "breathmask_feedback_par"
// (feedback_par_fixture.py, run before this test under CTest; the test
// skips when run without it): every written pair gives the fixture's
// delay in frames and its couplings within 1e-6 relative (the files hold
// nine digits of dB), the missing pair its message and the defaults.
TEST(BreathmaskFixtureFiles, FeedbackPathFromTheGeneratedFiles)
{
    const char* pcFolder = std::getenv("TOVIX_BREATHMASK_FIXTURES");
    if (pcFolder == nullptr || *pcFolder == '\0')
        GTEST_SKIP() << "run through CTest: the fixture files are generated there";
    const std::string folder(pcFolder);
    const std::string model = readFileBytes(folder + "feedback_model.txt");
    ASSERT_FALSE(model.empty()) << folder;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    {
        ScopedConfigPath config(folder);
        MessageCapture messages;
        tFe* ps = TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(psRoot, psProf, nullptr, 128, 22050.0f, 9, 2, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains(
            "Parameter file 'residual_feedback_lsp1_mic1.par' could not be opened. Use default settings.", 2));
        EXPECT_EQ(ps->ppiDelayInFrames[1][1], 1);
        EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[1][1][4], 0.1f);
        std::istringstream in(model);
        int l = 0, m = 0, frames = 0, pairs = 0;
        while (in >> l >> m >> frames)
        {
            ++pairs;
            EXPECT_EQ(ps->ppiDelayInFrames[l][m], frames) << l << " " << m;
            for (int k = 0; k < 9; ++k)
            {
                double c = 0.0;
                in >> c;
                EXPECT_NEAR(ps->pppfCouplingFactor[l][m][k], c, 1e-6 * c) << l << " " << m << " " << k;
            }
        }
        EXPECT_EQ(pairs, 3);
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(ps), 0);
    }
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

}  // namespace

}  // namespace core_speechenh_breathmask_feedbackest_test
