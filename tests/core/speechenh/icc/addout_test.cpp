// Additional outputs of the ICC: init checks, limiter thresholds, the
// de-emphasis of the synthesis filterbanks, gains, and the mixed and
// synthesised outputs against independent models.
#include "../speechenh_fixture.h"

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/runtime/config.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/spksep.h"

namespace core_speechenh_icc_addout_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccAddoutput tAo;
typedef tTovixAlgCoreComplex Cx;

// The ICC's spectra for the mixer: 2 microphones, seat rows of 2 and 3
// talkers, 2 loudspeakers.
struct Spectra
{
    // Microphone, cancelled and talker rows hold K bins, loudspeaker rows B bins, all starting at
    // zero. The pointer tables refer to the vectors' own storage, so no row may be resized after
    // construction, and a copy of the struct would still point into the original.
    Spectra(int K, int B) : K(K), B(B)
    {
        mic.assign(2, std::vector<Cx>(K));
        fbc.assign(2, std::vector<Cx>(K));
        lsp.assign(2, std::vector<Cx>(B));
        talk.resize(2);
        talk[0].assign(2, std::vector<Cx>(K));
        talk[1].assign(3, std::vector<Cx>(K));
        for (int i = 0; i < 2; ++i)
        {
            micRows.push_back(mic[i].data());
            fbcRows.push_back(fbc[i].data());
            lspRows.push_back(lsp[i].data());
        }
        // Each row's pointer list must be complete before its data() goes into talkPtr: a later
        // push_back could move the list and leave the outer table dangling.
        talkRows.resize(2);
        for (int r = 0; r < 2; ++r)
        {
            for (auto& row : talk[r])
                talkRows[r].push_back(row.data());
            talkPtr.push_back(talkRows[r].data());
        }
    }
    // Overwrites every bin in place with unit-variance noise, which keeps the pointer tables
    // valid. The caller owns the generator, so successive calls with it continue one seeded
    // sequence and give each frame new values.
    void fill(std::mt19937& gen)
    {
        std::normal_distribution<float> n(0.0f, 1.0f);
        for (auto* v : {&mic, &fbc, &lsp})
            for (auto& row : *v)
                for (Cx& c : row)
                    c = Cx{n(gen), n(gen)};
        for (auto& r : talk)
            for (auto& row : r)
                for (Cx& c : row)
                    c = Cx{n(gen), n(gen)};
    }
    Cx** micP() { return micRows.data(); }
    Cx** fbcP() { return fbcRows.data(); }
    Cx** lspP() { return lspRows.data(); }
    Cx*** talkP() { return talkPtr.data(); }
    int K, B;
    std::vector<std::vector<Cx>> mic, fbc, lsp;
    std::vector<std::vector<std::vector<Cx>>> talk;
    std::vector<Cx*> micRows, fbcRows, lspRows;
    std::vector<std::vector<Cx*>> talkRows;
    std::vector<Cx**> talkPtr;
};

// Must agree with the talker rows that Spectra allocates (2 and 3): the module is told these
// counts at init and then gets the bare pointers, which carry no sizes.
const T_INT kTalkers[2] = {2, 3};

class AddoutTest : public SpeechenhTest
{
protected:
    // Builds a module from the given ini text and resets it, so tests get one that is ready to
    // process. The configuration is freed straight after init, so nothing later may depend on it.
    // K is the number of bins the mixer handles and may be smaller than N / 2 + 1. A failed init
    // is returned as null for the test to assert on.
    tAo* make(const std::string& ini, int iPhone, int iRecog, int K = 129, float fs = 16000.0f, int iBiquads = 1,
              int N = 256, int R = 64)
    {
        writeConfigFile("addout.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("addout.ini");
        EXPECT_NE(psConfig, nullptr);
        tAo* ps = TovixAlgCoreSpeechenhIccAddoutputInit(psRoot, psRootProfiler, psConfig, N, K, fs, R, 0, iBiquads,
                                                        2, 2, kTalkers, 2, iPhone, iRecog, nullptr);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputReset(ps), 0);
        }
        modules.push_back(ps);
        return ps;
    }
    // Frees every module made by the test, including those of tests that ended early on a failed
    // ASSERT, before the base fixture takes down what they were built under. Null entries come
    // from failed inits and are skipped.
    void TearDown() override
    {
        for (tAo* ps : modules)
            if (ps != nullptr)
            {
                EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
            }
        SpeechenhTest::TearDown();
    }
    std::vector<tAo*> modules;
};

TEST_F(AddoutTest, CountChecksSwitchPiecesOffWithTheirWarnings)
{
    MessageCapture messages;
    // One phone output is too few for the speaker separation, and zero recognizer outputs leave
    // its filterbank nothing to synthesise. Both are requested in the ini, so their absence below
    // comes from the count checks and not from a default.
    tAo* ps = make("EnabledAddOutSpeakerSep = true\r\nEnabledSynFbRecognizerOut = true\r\n", 1, 0);
    ASSERT_NE(ps, nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains("Number of ICC phone outputs is less than 2. Speaker separation disabled.", 2));
    EXPECT_TRUE(messages.contains(
        "Number of ICC recognizer outputs is 0. Disabled recognizer output synthesis filterbank.", 2));
    EXPECT_EQ(ps->psSpeakerSep, nullptr);
    EXPECT_EQ(ps->psSynFbRecognizerOut, nullptr);
    EXPECT_NE(ps->psSynFbPhoneOut, nullptr);
    Rows phone(1, 64), recog(0, 64);
    Spectra s(129, 129);
    // Nothing is asserted on the result: the call shows that a frame runs with the separation and
    // the recognizer filterbank absent and with a recognizer table of zero rows.
    TovixAlgCoreSpeechenhIccAddoutputProcess(ps, s.micP(), s.fbcP(), s.talkP(), s.lspP(), phone.ptr(), recog.ptr());
    // This capture is expected to hold a warning in spite of its name. With both counts at 0 the
    // init still succeeds and only the mixer is disabled.
    MessageCapture none;
    tAo* psNone = make("", 0, 0);
    ASSERT_NE(psNone, nullptr);
    EXPECT_TRUE(none.contains("Number of ICC recognizer and phone outputs are 0. Disabled the mixer.", 2));
    EXPECT_FALSE(psNone->bEnabledAddOutMixer);
}

TEST_F(AddoutTest, LimiterThresholdsKeepTheirDecibelsAndFactors)
{
    tAo* ps = make("EnabledLimiterPhone = true\r\nEnabledLimiterRecognizer = true\r\nActiveLimiterPhone = false\r\n"
                   "SoftlimiterPhoneThreshold = 6\r\nHardlimiterPhoneThreshold = 1.5\r\n"
                   "SoftlimiterRecognizerThreshold = 3\r\n",
                   1, 1);
    ASSERT_NE(ps, nullptr);
    struct
    {
        tTovixAlgCoreCommonLimiterHybrid* ps;
        float fSoft, fHard;
        // The recognizer's hard threshold of 0.1 and its active state are not set in the ini
        // above, so this row also pins those two defaults.
        bool bActive;
    } cases[] = {{ps->psLimiterPhone, 6.0f, 1.5f, false}, {ps->psLimiterRecognizer, 3.0f, 0.1f, true}};
    for (const auto& c : cases)
    {
        ASSERT_NE(c.ps, nullptr);
        EXPECT_FLOAT_EQ(c.ps->fSoftThreshold, c.fSoft);
        EXPECT_FLOAT_EQ(c.ps->fHardThreshold, c.fHard);
        // Thresholds are positive decibels below full scale, hence the minus sign: 6 dB gives a
        // factor of about 0.501, 1.5 dB about 0.841.
        EXPECT_NEAR(c.ps->fSoftThresholdLin, std::pow(10.0, -c.fSoft / 20.0), 1e-6);
        EXPECT_NEAR(c.ps->fHardThresholdLin, std::pow(10.0, -c.fHard / 20.0), 1e-6);
        EXPECT_EQ(c.ps->bActive != 0, c.bActive);
    }
}

// One sampling rate with the two denominator coefficients expected in every de-emphasis section at
// that rate.
struct DeEmphasisCase
{
    float fs;
    float a1, a2;
};

TEST_F(AddoutTest, DeEmphasisSectionsFollowTheRateAndTheSharedKeys)
{
    // With a numerator of 1, 0, 0, a pair of zero coefficients makes a section pass its input
    // unchanged. That is expected at 48 and 16 kHz, while 22.05 and 24 kHz have real de-emphasis.
    // The comparisons below are exact, so the literals must round to the very floats the module
    // stores.
    const DeEmphasisCase cases[] = {
        {48000.0f, 0.0f, 0.0f}, {22050.0f, -1.2038676f, 0.28680095f}, {24000.0f, -1.2542071f, 0.32971707f},
        {16000.0f, 0.0f, 0.0f}};
    for (const DeEmphasisCase& c : cases)
    {
        tAo* ps = make("", 1, 1, 129, c.fs, 2);
        ASSERT_NE(ps, nullptr);
        for (auto* fb : {ps->psSynFbPhoneOut, ps->psSynFbRecognizerOut})
        {
            tTovixAlgCoreCommonBiquad* bq = fb->psDeEmphasis;
            // Has to stop the test on a mismatch, because the loop below indexes two sections.
            ASSERT_EQ(bq->iNumBiquads, 2);
            for (int i = 0; i < 2; ++i)
            {
                EXPECT_EQ(bq->ppfBiquadNumerator[i][0], 1.0f) << c.fs;
                EXPECT_EQ(bq->ppfBiquadNumerator[i][1], 0.0f) << c.fs;
                EXPECT_EQ(bq->ppfBiquadNumerator[i][2], 0.0f) << c.fs;
                // The denominator rows start at a1, without the leading 1, whereas the numerator
                // rows hold all three coefficients.
                EXPECT_EQ(bq->ppfBiquadDenominator[i][0], c.a1) << c.fs;
                EXPECT_EQ(bq->ppfBiquadDenominator[i][1], c.a2) << c.fs;
            }
        }
    }
    // The key names neither output, so one entry must reach both filterbanks. At 48 kHz the
    // default is 0, so -0.5 can only come from the key, and section 0 staying at 0 shows that the
    // index in the key selects a single section.
    tAo* ps = make("DeEmphaseBiquad1a1 = -0.5\r\n", 1, 1, 129, 48000.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psSynFbPhoneOut->psDeEmphasis->ppfBiquadDenominator[1][0], -0.5f);
    EXPECT_EQ(ps->psSynFbRecognizerOut->psDeEmphasis->ppfBiquadDenominator[1][0], -0.5f);
    EXPECT_EQ(ps->psSynFbPhoneOut->psDeEmphasis->ppfBiquadDenominator[0][0], 0.0f);
    // Zero sections are requested at a rate that would otherwise get non-zero coefficients. Either
    // a missing filter or an inactive one is accepted.
    tAo* psOff = make("", 1, 1, 129, 22050.0f, 0);
    ASSERT_NE(psOff, nullptr);
    if (psOff->psSynFbPhoneOut->psDeEmphasis != nullptr)
    {
        EXPECT_FALSE(psOff->psSynFbPhoneOut->psDeEmphasis->bActive);
    }
}

TEST_F(AddoutTest, MixedOutputsAreTheSelectedSumsTimesTheGain)
{
    // Phone 0: microphone input 1 plus talker row 0 position 1, +6 dB;
    // phone 1 off; recognizer 0: cancelled microphone 0 plus loudspeaker 1
    // (mode 2), -6 dB.
    const std::string ini =
        "AddOutGainPhone0 = 6\r\nAddOutActivePhone1 = false\r\nAddOutGainRecog0 = -6\r\n"
        "AddOutSignalPhone0In0 = 0\r\nAddOutSelectionMicNumberPhone0In0 = 1\r\n"
        "AddOutSignalPhone0In1 = 2\r\nAddOutSelectionModePhone0In1 = 1\r\nAddOutSelectionTalkerPosPhone0In1 = 1\r\n"
        "AddOutSignalRecog0In0 = 1\r\nAddOutSelectionMicNumberRecog0In0 = 0\r\n"
        "AddOutSignalRecog0In1 = 3\r\nAddOutSelectionModeRecog0In1 = 2\r\nAddOutSelectionLspNumberRecog0In1 = 1\r\n";
    // K is deliberately below B = 256 / 2 + 1 = 129, so bins 113 to 128 exist in the output
    // spectra but lie outside the mixer's range.
    const int K = 113, B = 129;
    tAo* ps = make(ini, 2, 1, K);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->pfOutputGain[0], 1.9952623f);
    // Gains are stored with the phone outputs first: with two phones, index 2 is recognizer 0.
    EXPECT_FLOAT_EQ(ps->pfOutputGain[2], 0.5011872f);
    Spectra s(K, B);
    std::mt19937 gen(4);
    s.fill(gen);
    Rows phone(2, 64), recog(1, 64);
    // Bins from K on are the mixer's to leave alone: mark them.
    for (int b = K; b < B; ++b)
        ps->ppcIccPhoneOutSpec[0][b] = Cx{7.0f, 7.0f};
    // Cleared after init, so the filterbanks stay built, and are freed as usual, but are not run.
    // The spectra can then be checked as the mixer left them.
    ps->bEnabledSynFbPhoneOut = 0;
    ps->bEnabledSynFbRecognizerOut = 0;
    TovixAlgCoreSpeechenhIccAddoutputProcess(ps, s.micP(), s.fbcP(), s.talkP(), s.lspP(), phone.ptr(), recog.ptr());
    // Float sums of two terms times a gain: a few ulp of values around 3.
    for (int k = 0; k < K; ++k)
    {
        // The gains are recomputed in double from the decibel values instead of being read from
        // pfOutputGain, so a wrong stored gain cannot cancel out of the comparison.
        const double g0 = std::pow(10.0, 6.0 / 20.0), g2 = std::pow(10.0, -6.0 / 20.0);
        const Cx a = s.mic[1][k], b = s.talk[0][1][k];
        EXPECT_NEAR(ps->ppcIccPhoneOutSpec[0][k].re, g0 * (double(a.re) + b.re), 1e-6 * 8);
        EXPECT_NEAR(ps->ppcIccPhoneOutSpec[0][k].im, g0 * (double(a.im) + b.im), 1e-6 * 8);
        // An inactive output is written as exact zeros, so no tolerance is needed.
        EXPECT_EQ(ps->ppcIccPhoneOutSpec[1][k].re, 0.0f);
        EXPECT_EQ(ps->ppcIccPhoneOutSpec[1][k].im, 0.0f);
        const Cx c = s.fbc[0][k], d = s.lsp[1][k];
        EXPECT_NEAR(ps->ppcIccRecognizerOutSpec[0][k].re, g2 * (double(c.re) + d.re), 1e-6 * 4);
        EXPECT_NEAR(ps->ppcIccRecognizerOutSpec[0][k].im, g2 * (double(c.im) + d.im), 1e-6 * 4);
    }
    for (int b = K; b < B; ++b)
        EXPECT_EQ(ps->ppcIccPhoneOutSpec[0][b].re, 7.0f);
    // With the synthesis off the time outputs are zero.
    for (const auto& row : phone.data)
        for (float v : row)
            EXPECT_EQ(v, 0.0f);
    // Mixer off at run time: quiet noise only.
    ps->bActiveAddOutMixer = 0;
    TovixAlgCoreSpeechenhIccAddoutputProcess(ps, s.micP(), s.fbcP(), s.talkP(), s.lspP(), phone.ptr(), recog.ptr());
    // This runs over all B bins, including 113 to 128, which still held the mark 7 after the first
    // call. A switched-off mixer must therefore overwrite the full row, while an active one stops
    // at K.
    for (int b = 0; b < B; ++b)
        EXPECT_LE(std::fabs(ps->ppcIccPhoneOutSpec[0][b].re), 1e-10f);
}

TEST_F(AddoutTest, SynthesisedPhoneOutputFollowsTheNumpyModel)
{
    const std::string ini = "AddOutSelectionMicNumberPhone0In0 = 1\r\nAddOutSignalPhone0In1 = 2\r\n"
                            "AddOutSelectionModePhone0In1 = 1\r\nAddOutSelectionTalkerPosPhone0In1 = 1\r\n"
                            "AddOutGainPhone0 = -3\r\n";
    const int B = 129;
    tAo* ps = make(ini, 2, 1, B);
    ASSERT_NE(ps, nullptr);
    Spectra s(B, B);
    std::mt19937 gen(9);
    Rows phone(2, 64), recog(1, 64);
    const int iFrames = 12;
    // Collects the ideal mixed spectrum of each frame, mixed here in double. Only the synthesis is
    // left to the Python model, so the test covers mixer and filterbank together.
    std::vector<Cx> expected;
    std::vector<float> out;
    const double g = std::pow(10.0, -3.0 / 20.0);
    for (int f = 0; f < iFrames; ++f)
    {
        // New spectra for each frame. The synthesis carries state from frame to frame, so the
        // model must get all frames in the same order, starting from a freshly reset module.
        s.fill(gen);
        for (int k = 0; k < B; ++k)
            expected.push_back(Cx{float(g * (double(s.mic[1][k].re) + s.talk[0][1][k].re)),
                                  float(g * (double(s.mic[1][k].im) + s.talk[0][1][k].im))});
        TovixAlgCoreSpeechenhIccAddoutputProcess(ps, s.micP(), s.fbcP(), s.talkP(), s.lspP(), phone.ptr(),
                                                 recog.ptr());
        out.insert(out.end(), phone.data[0].begin(), phone.data[0].end());
    }
    const std::string data = m_folder + "spec.c64";
    // The file is the raw memory of the spectra, frame after frame: 12 x 129 = 1548 complex
    // values. The script has to read the same real/imaginary layout and byte order.
    writeFileBytes(data, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * sizeof(Cx)));
    const std::string script = readFileBytes(std::string(TOVIX_SOURCE_DIR) + "/tests/core/speechenh/icc/addout_ref.py");
    // The trailing 256 and 64 are the transform length and frame shift that make() uses by
    // default. Changing those defaults means changing these arguments too.
    std::istringstream ref(runPythonScript(script, m_folder + "addout_ref.py",
                                           "syn " + data + " " + std::to_string(iFrames) + " 256 64"));
    // Float FFT of values around 1: 1e-4 absolute after the filterbank.
    for (size_t i = 0; i < out.size(); ++i)
    {
        double v = 0;
        // Stops at the first value that is missing or not a number, so a script that fails or
        // prints too little cannot pass as a match.
        ASSERT_TRUE(ref >> v) << i;
        ASSERT_NEAR(out[i], v, 1e-4) << "sample " << i;
    }
}

TEST_F(AddoutTest, ToneKeepsItsAmplitudeThroughAnalysisMixerAndSynthesis)
{
    // 1 kHz at amplitude 0.5 through a common analysis filterbank (no
    // pre-emphasis), the mixer at 0 dB (the second input, by default the
    // same microphone, off) and the synthesis without de-emphasis: the
    // steady output's peak within 0.2 dB of 0.5.
    for (float fs : {16000.0f, 22050.0f, 24000.0f, 48000.0f})
    {
        const int N = 256, R = 64, B = N / 2 + 1;
        // Leaving the second input on would add the same microphone twice and raise the result by
        // about 6 dB, far outside the tolerance.
        tAo* ps = make("AddOutActivePhone0In1 = false\r\n", 1, 1, B, fs, 0, N, R);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreCommonFilterbankAnalysis* ana = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, nullptr, nullptr, "", "Ana", nullptr, 0, N, R, fs, 1, 0);
        ASSERT_NE(ana, nullptr);
        Spectra s(B, B);
        Rows in(1, R), phone(1, R), recog(1, R);
        double dPeak = 0;
        for (int f = 0; f < 400; ++f)
        {
            // The sample index f * R + i runs on across frames, so the sine has no phase jump at
            // frame borders.
            for (int i = 0; i < R; ++i)
                in.data[0][i] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(f * R + i) / fs));
            // Writes into microphone row 0 of the spectra, which the mixer reads next, so the
            // analysis has to come first. The other rows stay at zero.
            TovixAlgCoreCommonFilterbankAnalysisProcess(ana, in.ptr(), s.micP());
            TovixAlgCoreSpeechenhIccAddoutputProcess(ps, s.micP(), s.fbcP(), s.talkP(), s.lspP(), phone.ptr(),
                                                     recog.ptr());
            // The first 100 frames are left out so that the start-up of the two filterbanks cannot
            // affect the peak.
            if (f >= 100)
                for (float v : phone.data[0])
                    dPeak = std::max(dPeak, double(std::fabs(v)));
        }
        // The peak is taken from samples, which can miss the true crest. At 16 kHz a period has 16
        // samples, so the nearest one is at most 11.25 degrees away and reads at worst 0.17 dB
        // low, still inside the 0.2 dB.
        EXPECT_NEAR(20.0 * std::log10(dPeak / 0.5), 0.0, 0.2) << fs << " Hz";
        // The analysis filterbank is not in the fixture's module list, so each pass of the loop
        // frees its own.
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(ana), 0);
    }
}

}  // namespace

namespace
{

TEST_F(SpeechenhTest, IccRunsItsAdditionalOutputsOnItsSpectra)
{
    // Pre-processing and additional outputs only; every output mixes
    // microphone 0 (the default selection, twice) at 0 dB, so the network
    // uplink and the recognizer output, synthesised by two filterbanks of
    // the same design, are the same signal.
    writeConfigFile("speechenh_icc.ini",
                    "EnabledPreproc = true\r\nEnabledFeedbackest = false\r\nEnabledSigenh = false\r\n"
                    "EnabledSplitterEq = false\r\nEnabledPostproc = false\r\nEnabledAdditionalOutputs = true\r\n"
                    "EnabledPhonesigenh = true\r\nEnabledPostProcPhone = false\r\n");
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIcc* ps =
        TovixAlgCoreSpeechenhIccInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 2, 1, 1);
    ASSERT_NE(ps, nullptr) << messages.dump();
    ASSERT_NE(ps->psAddoutput, nullptr);
    EXPECT_TRUE(messages.contains("Initialization of the additional output signals module has been successful", 0));
    // Only microphone 0 is given a tone below; all other inputs stay at zero.
    Rows mic(2, 64), ref(1, 64), phone(1, 64), lsp(2, 64), net(1, 64), rec(1, 64), phoneLsp(1, 64);
    double dEnergy = 0;
    for (int f = 0; f < 200; ++f)
    {
        for (int i = 0; i < 64; ++i)
            mic.data[0][i] = 0.25f * float(std::sin(2.0 * M_PI * 1000.0 * (f * 64 + i) / 16000.0));
        TovixAlgCoreSpeechenhIccProcess(ps, mic.ptr(), ref.ptr(), phone.ptr(), lsp.ptr(), net.ptr(), rec.ptr(),
                                        phoneLsp.ptr());
        for (int i = 0; i < 64; ++i)
        {
            // Exact equality holds only while both paths share the same default selection, gain
            // and filterbank settings. Changing a default for one output alone breaks it.
            ASSERT_EQ(net.data[0][i], rec.data[0][i]) << "frame " << f;
            if (f >= 100)
                dEnergy += double(net.data[0][i]) * net.data[0][i];
        }
    }
    // Guards against the equality above passing on silence. An ideal tone of amplitude 0.5 has a
    // mean square of 0.125, so the bound leaves about 11 dB of room.
    EXPECT_GT(dEnergy / (100 * 64), 0.01);  // the tone (rms 0.35 after doubling) is there
    // Switched off at run time: both outputs are zero.
    ps->psAddoutput->bActive = 0;
    // The rows still hold the last active frame, so the module must write the zeros itself, and at
    // once: a fade or a filterbank tail in this first frame would fail.
    TovixAlgCoreSpeechenhIccProcess(ps, mic.ptr(), ref.ptr(), phone.ptr(), lsp.ptr(), net.ptr(), rec.ptr(),
                                    phoneLsp.ptr());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(net.data[0][i], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_addout_test
