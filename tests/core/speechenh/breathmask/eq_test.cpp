// Breathing-mask equaliser and combiner inside the running mask (spectra
// set by hand, no pre-processing): each of the five equalisers against the
// per-bin product with its curve file, the mixer's radio uplink through the
// radio uplink equaliser, rows that never compound, the bypass of a
// switched-off mixer, and the init failures.
#include <cmath>
#include <cstring>
#include <sstream>

#include <QDir>

#include "breathmask_fixture.h"
#include "core/runtime/config.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace core_speechenh_breathmask_eq_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEq tEq;

// Bitwise equality of two spectra (rows of complex values).
bool sameBits(const std::vector<Cx>& a, const std::vector<Cx>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Cx)) == 0;
}

// Curve value of equaliser e, channel c, bin k (what the .par files hold).
double curve(int e, int c, int k)
{
    return 0.5 + 0.1 * e + 0.05 * c + 0.01 * k;
}

class BreathmaskEqTest : public SpeechenhTest
{
protected:
    // 2 microphones, 1 radio downlink, 1 TTS, 2 loudspeakers, 2 radio
    // uplinks, 2 recognizer outputs; the stage's keys follow.
    void make(const std::string& ini)
    {
        d.reset();
        QDir().mkpath(QString::fromStdString(m_folder + "parameters"));
        for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
        {
            const std::string name = TovixAlgCoreSpeechenhBreathmaskSigenhEqName(e);
            std::ostringstream par;
            par.precision(9);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 129; ++k)
                    par << name << c << "Subband" << k << " = " << curve(e, c, k) << "\r\n";
            writeConfigFile("parameters/" + name + "_frequency_domain_eq_mag.par", par.str());
        }
        writeConfigFile("speechenh_breathmask.ini",
                        "SigenhEnabled = true\r\nSigenhActive = true\r\nSigenhEqEnabled = true\r\n" + ini);
        d.reset(new MaskDriver(psRoot, psRootProfiler, 22050.0f, 2, 1, 1, 2, 2, 2));
        ASSERT_NE(d->ps, nullptr);
        ASSERT_NE(d->ps->psSigenh, nullptr);
        K = d->ps->iNumBins;
        ASSERT_EQ(K, 129);
        eq = d->ps->psSigenh->psEq;
    }
    // The inputs of a frame (the TTS rows too: without pre-processing nothing
    // else rewrites them, and their equaliser works in place).
    void fill()
    {
        for (int k = 0; k < K; ++k)
        {
            for (int m = 0; m < 2; ++m)
                d->ps->ppcMicIn[m][k] = mic(m, k);
            d->ps->ppcRadioIn[0][k] = Cx{-0.3f + 0.01f * float(k), 0.5f};
            d->ps->ppcTtsIn[0][k] = Cx{0.2f, -0.7f + 0.005f * float(k)};
        }
    }
    static Cx mic(int m, int k) { return Cx{0.1f * float(k % 7) + float(m) - 0.4f, 1.0f - 0.01f * float(k)}; }
    // |a - b| within tol of |b| (and of 1e-30) per part.
    static void expectNear(const Cx& a, double bre, double bim, double tol, const char* what, int k)
    {
        const double scale = std::max(std::hypot(bre, bim), 1e-30);
        ASSERT_NEAR(a.re, bre, tol * scale) << what << " bin " << k;
        ASSERT_NEAR(a.im, bim, tol * scale) << what << " bin " << k;
    }
    void TearDown() override
    {
        d.reset();
        SpeechenhTest::TearDown();
    }
    std::unique_ptr<MaskDriver> d;
    tEq* eq = nullptr;
    int K = 0;
};

const char* const kAllEqualisers =
    "SigenhEqualizerCombinerActive = true\r\n"
    "SigenhEqLspEnabled = true\r\nSigenhEqRadioinEnabled = true\r\nSigenhEqRadiooutEnabled = true\r\n"
    "SigenhEqTtsEnabled = true\r\nSigenhEqRecogEnabled = true\r\n";

// Mixer off: every loudspeaker is the equalised microphone 0; each other row
// is its signal times its own curve per bin.  One float product each: within
// 1e-6 of the double product.  With constant inputs 1,000 frames give the
// same radio uplink and recognizer rows bit for bit (nothing compounds).
TEST_F(BreathmaskEqTest, EachEqualiserMatchesItsCurveAndNothingCompounds)
{
    make(std::string(kAllEqualisers) + "SigenhMixerEnabled = true\r\nSigenhMixerActive = false\r\n");
    ASSERT_NE(eq, nullptr);
    for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
        ASSERT_NE(*TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(eq, e), nullptr) << e;
    fill();
    d->process();
    const tTovixAlgCoreSpeechenhBreathmaskSigenh* s = d->ps->psSigenh;
    for (int k = 0; k < K; ++k)
    {
        for (int m = 0; m < 2; ++m)
        {
            const double g = curve(TOVIX_BREATHMASK_EQ_LSP, m, k);
            expectNear(s->ppcMicIn[m][k], g * mic(m, k).re, g * mic(m, k).im, 1e-6, "microphone", k);
        }
        for (int l = 0; l < 2; ++l)
            ASSERT_TRUE(d->ps->ppcLspOut[l][k].re == s->ppcMicIn[0][k].re &&
                        d->ps->ppcLspOut[l][k].im == s->ppcMicIn[0][k].im);
        const double gi = curve(TOVIX_BREATHMASK_EQ_RADIOIN, 0, k);
        expectNear(s->ppcRadioIn[0][k], gi * (-0.3 + 0.01 * float(k)), gi * 0.5, 1e-6, "radio downlink", k);
        const double gt = curve(TOVIX_BREATHMASK_EQ_TTS, 0, k);
        expectNear(d->ps->ppcTtsIn[0][k], gt * 0.2, gt * (-0.7 + 0.005 * float(k)), 1e-6, "tts", k);
        // Row 0 of the uplink and the recognizer carry microphone 0 (not
        // suppressed here), through their own equalisers; rows 1 are zero.
        const double go = curve(TOVIX_BREATHMASK_EQ_RADIOOUT, 0, k);
        expectNear(d->ps->ppcRadioOut[0][k], go * mic(0, k).re, go * mic(0, k).im, 1e-6, "radio uplink", k);
        const double gr = curve(TOVIX_BREATHMASK_EQ_RECOG, 0, k);
        expectNear(d->ps->ppcRecognizerOut[0][k], gr * mic(0, k).re, gr * mic(0, k).im, 1e-6, "recognizer", k);
        ASSERT_TRUE(d->ps->ppcRadioOut[1][k].re == 0.0f && d->ps->ppcRecognizerOut[1][k].im == 0.0f);
    }
    const std::vector<Cx> up(d->ps->ppcRadioOut[0], d->ps->ppcRadioOut[0] + K);
    const std::vector<Cx> rec(d->ps->ppcRecognizerOut[0], d->ps->ppcRecognizerOut[0] + K);
    for (int n = 0; n < 1000; ++n)
    {
        fill();
        d->process();
    }
    EXPECT_TRUE(sameBits(std::vector<Cx>(d->ps->ppcRadioOut[0], d->ps->ppcRadioOut[0] + K), up));
    EXPECT_TRUE(sameBits(std::vector<Cx>(d->ps->ppcRecognizerOut[0], d->ps->ppcRecognizerOut[0] + K), rec));
}

// The running mixer routes microphone 0 to radio uplink 0 at -6 dB: without
// the uplink equaliser the uplink is 0.5011872 x the equalised microphone
// (within 1e-6), with it that times the uplink curve; it stays so over 1,000
// frames.
TEST_F(BreathmaskEqTest, MixerUplinkIsTheScaledEqualisedMicrophone)
{
    for (const bool bUplinkEq : {false, true})
    {
        make("SigenhEqualizerCombinerActive = true\r\nSigenhEqLspEnabled = true\r\nSigenhMixerEnabled = true\r\n"
             "ActiveRadioUp0MicIn0 = true\r\nGainRadioUp0MicIn0 = -6\r\n" +
             std::string(bUplinkEq ? "SigenhEqRadiooutEnabled = true\r\n" : ""));
        ASSERT_NE(eq, nullptr);
        ASSERT_NE(eq->psMixer, nullptr);
        for (int n = 0; n < 1000; ++n)
        {
            fill();
            d->process();
            const Cx* pcMic = d->ps->psSigenh->ppcMicIn[0];
            for (int k = 0; k < K; ++k)
            {
                const double g = 0.5011872 * (bUplinkEq ? curve(TOVIX_BREATHMASK_EQ_RADIOOUT, 0, k) : 1.0);
                expectNear(d->ps->ppcRadioOut[0][k], g * pcMic[k].re, g * pcMic[k].im, 1e-6, "uplink", k);
                // Radio uplink 1 has nothing routed.
                ASSERT_TRUE(d->ps->ppcRadioOut[1][k].re == 0.0f && d->ps->ppcRadioOut[1][k].im == 0.0f);
            }
            if (n == 0)
                for (int k = 0; k < K; ++k)
                {
                    const double gm = curve(TOVIX_BREATHMASK_EQ_LSP, 0, k);
                    expectNear(pcMic[k], gm * mic(0, k).re, gm * mic(0, k).im, 1e-6, "microphone", k);
                }
        }
    }
}

// Which parts exist follows the keys and the channel counts; without a
// configuration the stage is off and empty.
TEST_F(SpeechenhTest, BreathmaskEqualiserPartsFollowKeysAndCounts)
{
    tEq* ps = TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(psRoot, psRootProfiler, nullptr, 128, 22050.0f, 1, 2, 1, 1,
                                                          1, 1, 129, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
        EXPECT_EQ(*TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps, e), nullptr);
    EXPECT_EQ(ps->psMixer, nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(ps), 0);

    writeConfigFile("speechenh_breathmask.ini", std::string(kAllEqualisers) +
                                                    "SigenhEqTtsActive = false\r\nSigenhMixerEnabled = true\r\n");
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
    // No microphone and no recognizer: those two equalisers are not built.
    ps = TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(psRoot, psRootProfiler, psConfig, 128, 22050.0f, 0, 2, 1, 1, 1,
                                                     0, 129, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bEqLspEnabled, 1);
    EXPECT_EQ(ps->psEqLsp, nullptr);
    EXPECT_EQ(ps->psEqRecog, nullptr);
    ASSERT_NE(ps->psEqRadioin, nullptr);
    ASSERT_NE(ps->psEqRadioout, nullptr);
    ASSERT_NE(ps->psEqTts, nullptr);
    EXPECT_EQ(ps->psEqTts->bActive, 0);
    EXPECT_EQ(ps->psEqRadioin->bActive, 1);
    ASSERT_NE(ps->psMixer, nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(ps), 0);
    // A mixer that cannot be made (more inputs than a mixer takes) fails the
    // stage instead of leaving a null mixer behind a set flag.
    ps = TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(psRoot, psRootProfiler, psConfig, 128, 22050.0f, 5000, 2, 1, 1,
                                                     1, 0, 129, 256);
    EXPECT_EQ(ps, nullptr);
    TovixAlgCoreConfigFree(psConfig);
}

}  // namespace

}  // namespace core_speechenh_breathmask_eq_test
