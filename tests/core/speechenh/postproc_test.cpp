// ICC post-processing: fades in closed form, the user switch by SAL path,
// gain steps during a fade, and the feedback path against a numpy analysis.
#include "speechenh_fixture.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <mutex>
#include <sstream>

#include "core/runtime/message.h"
#include "core/runtime/sal_access.h"

namespace core_speechenh_postproc_test {

namespace
{

const char* const kPath = "Tovix.Algcore.Speechenh.Icc.Postproc.";

std::mutex g_requestsMutex;
std::vector<std::string> g_requests;
void receiveRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_requestsMutex);
    g_requests.push_back(pcText);
}

// The top under a context "Algcore" (the core's path), the ICC at the main
// rate with pre- and post-processing only; microphone 0 carries a 500 Hz
// tone, two periods per frame, so that every settled output frame is the
// same frame times the loudspeaker's gain.
class PostprocTest : public SpeechenhTest
{
protected:
    void SetUp() override
    {
        SpeechenhTest::SetUp();
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        ASSERT_NE(psAlgcore, nullptr);
        TovixAlgCoreSetGuiRequestReceiver(receiveRequest);
        g_requests.clear();
    }
    void TearDown() override
    {
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        d.reset();
        if (psAlgcore != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMemmanDeinit(psAlgcore), 0);
        }
        SpeechenhTest::TearDown();
    }
    void start(const std::string& extra)
    {
        writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
        writeConfigFile("speechenh_icc.ini", iccIni("EnabledBeamform = false\r\n" + extra, true, true));
        d.reset(new TopDriver(psAlgcore, psRootProfiler, 64, 16000.0f, 1, 0, 0, 0, 1, 0, 0));
        ASSERT_NE(d->ps, nullptr);
        ASSERT_NE(d->ps->psIcc->psPostproc, nullptr);
        for (int m = 0; m < 60; ++m)
            frame();
        ref = d->lsp.data[0];
    }
    void frame()
    {
        for (int n = 0; n < 64; ++n)
            d->mic.data[0][n] = 0.4f * std::sin(6.283185307f * 500.0f * float(n) / 16000.0f);
        d->process();
    }
    // Level of the last output frame against the settled frame at 0 dB.
    double levelDb() const
    {
        double a = 0.0, b = 0.0;
        for (int n = 0; n < 64; ++n)
        {
            a += double(d->lsp.data[0][n]) * d->lsp.data[0][n];
            b += double(ref[n]) * ref[n];
        }
        return a == 0.0 ? -HUGE_VAL : 10.0 * std::log10(a / b);
    }
    int setBool(const char* pcName, T_BOOL b) { return TovixAlgCoreSalSetBool(psRoot, (kPath + std::string(pcName)).c_str(), b, 0); }
    int setGainDb(float f)
    {
        return TovixAlgCoreSalSetFloat(psRoot, (kPath + std::string("pfGainsPerChannel[0]")).c_str(), f, TOVIX_SAL_SCALE_DB);
    }
    tTovixAlgCoreSpeechenhIccPostproc* post() { return d->ps->psIcc->psPostproc; }
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    std::unique_ptr<TopDriver> d;
    std::vector<float> ref;
};

// 500 ms at 16 kHz / 64 is 125 frames: the first frame 40 dB down, each of
// the next 124 frames 0.32 dB louder, the 126th at the saved gain (1e-3 dB).
TEST_F(PostprocTest, FadeInRisesInStepsOfTheFadeRange)
{
    start("");
    ASSERT_EQ(post()->iFadeInFrames, 125);
    ASSERT_EQ(setBool("bFadeIn", 1), TOVIX_SAL_OK);
    for (int n = 1; n <= 125; ++n)
    {
        frame();
        ASSERT_NEAR(levelDb(), -40.0 + 0.32 * (n - 1), 1e-3) << "frame " << n;
    }
    frame();
    EXPECT_NEAR(levelDb(), 0.0, 1e-3);
    EXPECT_EQ(post()->pfGainsPerChannel[0], 1.0f);
    EXPECT_EQ(post()->bFadeIn, 0);
    EXPECT_EQ(post()->iFadesCompleted, 1);
    EXPECT_EQ(std::count(g_requests.begin(), g_requests.end(), "Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Mute"), 1);
}

// A volume step during a fade changes the gain the fade ends on.
TEST_F(PostprocTest, GainStepDuringAFadeIsTheGainItEndsOn)
{
    start("");
    ASSERT_EQ(setBool("bFadeIn", 1), TOVIX_SAL_OK);
    for (int n = 1; n <= 60; ++n)
        frame();
    ASSERT_EQ(setGainDb(-6.0f), TOVIX_SAL_OK);
    frame();
    EXPECT_NEAR(levelDb(), -40.0 + 0.32 * 60 - 6.0, 1e-3);
    for (int n = 62; n <= 126; ++n)
        frame();
    EXPECT_NEAR(levelDb(), -6.0, 1e-3);
    EXPECT_NEAR(post()->pfGainsPerChannel[0], 0.5011872f, 1e-6f);
}

// By SAL path: an out-of-range gain is refused; bTurnOff and bFadeOut with
// the 0 ms fade-out give one frame at gain 0, then the ICC is off, "ICC
// turned off." is logged and the mute request posted.  A fade-in with
// bTurnOn brings it back.
TEST_F(PostprocTest, TurnOffByPathFadesOutAndSwitchesTheIccOff)
{
    start("");
    EXPECT_EQ(setGainDb(50.0f), TOVIX_SAL_ERR_LIMITS);
    EXPECT_EQ(post()->pfGainsPerChannel[0], 1.0f);
    ASSERT_EQ(post()->iFadeOutFrames, 0);
    MessageCapture messages;
    ASSERT_EQ(setBool("bTurnOff", 1), TOVIX_SAL_OK);
    ASSERT_EQ(setBool("bFadeOut", 1), TOVIX_SAL_OK);
    frame();
    EXPECT_EQ(levelDb(), -HUGE_VAL);
    EXPECT_FALSE(messages.contains("ICC turned off."));
    frame();
    EXPECT_EQ(levelDb(), -HUGE_VAL);
    EXPECT_TRUE(messages.contains("ICC turned off.", 1));
    T_BOOL bOn = 1;
    EXPECT_EQ(TovixAlgCoreSalGetBool(psRoot, (kPath + std::string("bIccOn")).c_str(), &bOn, 0), TOVIX_SAL_OK);
    EXPECT_EQ(bOn, 0);
    EXPECT_EQ(post()->bMuteAll, 0);
    EXPECT_EQ(post()->pfGainsPerChannel[0], 1.0f);
    EXPECT_EQ(std::count(g_requests.begin(), g_requests.end(), "Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Mute"), 1);
    for (int n = 0; n < 5; ++n)
    {
        frame();
        EXPECT_EQ(levelDb(), -HUGE_VAL);
    }
    ASSERT_EQ(setBool("bTurnOn", 1), TOVIX_SAL_OK);
    ASSERT_EQ(setBool("bFadeIn", 1), TOVIX_SAL_OK);
    frame();
    EXPECT_TRUE(messages.contains("ICC turned on.", 1));
    EXPECT_NEAR(levelDb(), -40.0, 1e-3);
}

// A fade-out without bTurnOff mutes; a fade-in unmutes without switching.
TEST_F(PostprocTest, FadeOutWithoutTurnOffMutesAndFadeInUnmutes)
{
    start("PostprocFadeOutTime = 40\r\nPostprocFadeInTime = 0\r\n");
    ASSERT_EQ(post()->iFadeOutFrames, 10);
    MessageCapture messages;
    ASSERT_EQ(setBool("bFadeOut", 1), TOVIX_SAL_OK);
    for (int n = 1; n <= 10; ++n)
    {
        frame();
        ASSERT_NEAR(levelDb(), -4.0 * n, 1e-3) << n;
    }
    frame();
    EXPECT_EQ(levelDb(), -HUGE_VAL);
    EXPECT_EQ(post()->bMuteAll, 1);
    EXPECT_EQ(post()->bIccOn, 1);
    ASSERT_EQ(setBool("bFadeIn", 1), TOVIX_SAL_OK);
    frame();
    EXPECT_NEAR(levelDb(), -40.0, 1e-3);  // a fade-in of 0 frames: one frame 40 dB down
    frame();
    EXPECT_NEAR(levelDb(), 0.0, 1e-3);
    EXPECT_EQ(post()->bMuteAll, 0);
    EXPECT_FALSE(messages.contains("ICC turned on."));
}

TEST_F(PostprocTest, GainKeyOutsideTheRangeIsReplacedByTheMinimum)
{
    MessageCapture messages;
    start("PostprocLoudspeaker0Gain = 50\r\n");
    EXPECT_TRUE(messages.contains("Gain for Lsp 0 out of allowed range, set to minimum gain (-40.000000 dB).", 2));
    EXPECT_NEAR(post()->pfGainsPerChannel[0], 0.01f, 1e-7f);
}

// The feedback path's spectra are the analysis of the finished output
// frames: a numpy model of the analysis filterbank (low-delay prototype
// window on the last 256 samples, one-sided DFT), within 1e-5 of the frame
// norm.  The high-pass is switched off so that the model sees the frames as
// they left.
TEST_F(PostprocTest, FeedbackPathSpectraAreTheAnalysisOfTheOutput)
{
    start("ActivePreprocMicHighpass = false\r\nPreDeEmphaseNumBiquads = 0\r\n");
    std::ostringstream data;
    data.precision(9);
    std::vector<float> out;
    for (int m = 0; m < 8; ++m)
    {
        for (int n = 0; n < 64; ++n)
            d->mic.data[0][n] = 0.3f * std::sin(0.05f * float(m * 64 + n) * float(1 + m % 3)) + 0.01f * float(n % 7);
        d->process();
        out.insert(out.end(), d->lsp.data[0].begin(), d->lsp.data[0].end());
    }
    // Sixty settled frames before these: the model takes the last 256 samples.
    for (float v : out)
        data << "x " << v << '\n';
    const tTovixAlgCoreSpeechenhIcc* icc = d->ps->psIcc;
    writeFileBytes(m_folder + "fb_data.txt", data.str());
    std::istringstream model(runRef("postproc_ref.py", m_folder + "fb_data.txt 256"));
    double dNorm = 0.0, dErr = 0.0;
    std::string tag;
    double re, im;
    int k = 0;
    while (model >> tag >> re >> im)
    {
        const tTovixAlgCoreComplex c = icc->ppcLspOutSpec[0][k];
        dNorm += re * re + im * im;
        dErr = std::max(dErr, std::hypot(double(c.re) - re, double(c.im) - im));
        const tTovixAlgCoreComplex u = icc->ppcLspOutUncorrSpec[0][k];
        EXPECT_EQ(u.re, c.re);
        EXPECT_EQ(u.im, c.im);
        ++k;
    }
    ASSERT_EQ(k, 129);
    EXPECT_LT(dErr, 1e-5 * std::sqrt(dNorm));
}

}  // namespace

namespace
{

// While frames run on their own thread, another thread posts 10^4
// requests by SAL path: gain steps, and every fourth a fade (in and out by
// turns, the next one posted when the last has ended).  Every fade runs to
// its end, the last state is the last request's, and the gain in force is
// the last one set.  Run under ThreadSanitizer to see that the exchange of
// requests and gains is race-free.
TEST_F(PostprocTest, RequestsFromAnotherThreadAllComplete)
{
    start("PostprocFadeInTime = 8\r\nPostprocFadeOutTime = 8\r\n");
    ASSERT_EQ(post()->iFadeInFrames, 2);
    std::atomic<bool> bStop{false};
    std::thread processing([&] {
        while (!bStop.load())
            frame();
    });
    const int iPosts = 10000;
    int iFades = 0;
    bool bLastIn = false;
    float fLastGainDb = 0.0f;
    for (int i = 0; i < iPosts; ++i)
    {
        if (i % 4 == 3)
        {
            const bool bIn = (iFades % 2) == 1;
            bLastIn = bIn;
            ASSERT_EQ(setBool(bIn ? "bFadeIn" : "bFadeOut", 1), TOVIX_SAL_OK);
            ++iFades;
            while (__atomic_load_n(&post()->iFadesCompleted, __ATOMIC_ACQUIRE) < iFades)
                std::this_thread::yield();
        }
        else
        {
            fLastGainDb = -20.0f + float(i % 37);
            ASSERT_EQ(setGainDb(fLastGainDb), TOVIX_SAL_OK);
        }
    }
    bStop.store(true);
    processing.join();
    EXPECT_EQ(post()->iFadesCompleted, iFades);
    // Fades without bTurnOn / bTurnOff only mute and unmute.
    EXPECT_EQ(post()->bMuteAll, bLastIn ? 0 : 1);
    EXPECT_EQ(post()->bIccOn, 1);
    EXPECT_EQ(post()->iFadeRunning, 0);
    EXPECT_NEAR(20.0f * std::log10(post()->pfGainsPerChannel[0]), fLastGainDb, 1e-4f);
}

}  // namespace

}  // namespace core_speechenh_postproc_test
