// Microphone signal enhancement of the breathing mask: the noise estimate
// handed on per microphone (against the selector's own estimate), spectra
// that pass unchanged while the stages are switched off, and the stages
// this build does not have.
#include "breathmask_fixture.h"

#include "core/common/noiseest.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"
#include "core/speechenh/breathmask/specshift.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace core_speechenh_breathmask_micsigenh_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

const char* const kFrame =
    "SigenhEnabled = true\r\nSigenhActive = true\r\nSigenhMicsigenhEnabled = true\r\n"
    "SigenhMicsisgenhActive = true\r\nSigenhMicsigenhNoiseestEnabled = true\r\n"
    "EnabledSigenhMicsigenhNoiseestBasic = true\r\nSigenhMicsigenhNoiseestActiveType = 0\r\n";

class BreathmaskMicsigenhTest : public SpeechenhTest
{
protected:
    void make(const std::string& ini)
    {
        writeConfigFile("speechenh_breathmask.ini", std::string(kFrame) + ini);
        d.reset(new MaskDriver(psRoot, psRootProfiler, 44100.0f, 2, 1, 0, 2, 1, 1));
        ASSERT_NE(d->ps, nullptr);
        ASSERT_NE(d->ps->psSigenh, nullptr);
        m = d->ps->psSigenh->psMicsigenh;
        ASSERT_NE(m, nullptr);
        K = d->ps->iNumBins;
    }
    // A new pair of microphone spectra per frame (deterministic).
    void frame(int n)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < K; ++k)
                d->ps->ppcMicIn[c][k] = Cx{0.01f * float((k * 7 + n * 13 + c) % 23), 0.02f * float((k + n) % 5)};
        d->process();
    }
    void TearDown() override
    {
        d.reset();
        SpeechenhTest::TearDown();
    }
    std::unique_ptr<MaskDriver> d;
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* m = nullptr;
    int K = 0;
};

// The noise-estimate rows are the first frame-shift (128) bins of the
// selector's estimate of each microphone, copied exactly, frame after frame;
// the selector works on the stage's copy of the spectra, which stays equal
// to the top's spectra (no stage changes them here).
TEST_F(BreathmaskMicsigenhTest, NoiseEstimateRowsAreTheSelectorsFirstBins)
{
    make("");
    ASSERT_NE(m->psNoiseest, nullptr);
    ASSERT_EQ(d->ps->iFrameshift, 128);
    float fFirst = 0.0f;
    for (int n = 0; n < 30; ++n)
    {
        frame(n);
        if (n == 0)
            fFirst = d->ps->ppfNoiseEst[0][10];
        for (int c = 0; c < 2; ++c)
        {
            for (int k = 0; k < 128; ++k)
                ASSERT_EQ(d->ps->ppfNoiseEst[c][k], m->psNoiseest->ppfNoiseEstMag[c][k]) << n << " " << c << " " << k;
            for (int k = 0; k < K; ++k)
                ASSERT_TRUE(d->ps->psSigenh->ppcMicIn[c][k].re == d->ps->ppcMicIn[c][k].re &&
                            d->ps->psSigenh->ppcMicIn[c][k].im == d->ps->ppcMicIn[c][k].im);
        }
    }
    // The estimate follows the input (it is not a frozen copy).
    EXPECT_NE(d->ps->ppfNoiseEst[0][10], fFirst);
}

// Every stage switched off: the spectra pass unchanged, the radio uplink and
// recognizer rows are not written by the enhancement (the frame around it
// gives them the unchanged microphone 0), and the estimate of the idle
// selector is still handed on.
TEST_F(BreathmaskMicsigenhTest, SwitchedOffStagesLeaveEverythingButTheEstimateCopy)
{
    make("");
    m->psNoiseest->bActive = 0;
    for (int k = 0; k < K; ++k)
    {
        d->ps->ppcRadioOut[0][k] = Cx{5.0f, 5.0f};
        d->ps->ppcRecognizerOut[0][k] = Cx{6.0f, 6.0f};
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 128; ++k)
            d->ps->ppfNoiseEst[c][k] = -1.0f;
    frame(0);
    for (int k = 0; k < K; ++k)
    {
        const Cx m0 = d->ps->ppcMicIn[0][k];
        ASSERT_TRUE(d->ps->ppcRadioOut[0][k].re == m0.re && d->ps->ppcRadioOut[0][k].im == m0.im);
        ASSERT_TRUE(d->ps->ppcRecognizerOut[0][k].re == m0.re && d->ps->ppcRecognizerOut[0][k].im == m0.im);
        ASSERT_TRUE(d->ps->psSigenh->ppcMicIn[1][k].re == d->ps->ppcMicIn[1][k].re);
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ(d->ps->ppfNoiseEst[c][k], m->psNoiseest->ppfNoiseEstMag[c][k]);
}

// Every enabled stage is built and wired (the suppression gets the
// estimators); feedback estimation without a loudspeaker reference gets its
// warning and stays off, and the frame runs.
TEST_F(SpeechenhTest, MicsigenhBuildsEveryEnabledStage)
{
    writeConfigFile("speechenh_breathmask.ini",
                    std::string(kFrame) +
                        "SigenhMicsigenhBreathdetEnabled = true\r\nSigenhMicsigenhFeedbackestEnabled = true\r\n"
                        "SigenhMicsigenhNoisefeedbsuppEnabled = true\r\nSigenhMicsigenhSpecshiftEnabled = true\r\n"
                        "SigenhMicsigenhSpeccompEnabled = true\r\n");
    MessageCapture messages;
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 0, 1, 1, 1);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* m = d.ps->psSigenh->psMicsigenh;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(messages.contains("Number of Breathmask mic inputs is 0. Preprocessing disabled.", 2));
    EXPECT_FALSE(messages.contains("not available in this build"));
    EXPECT_FALSE(messages.contains("residual feedback estimation"));
    EXPECT_EQ(m->bFeedbackestEnabled, 0);
    EXPECT_NE(m->psSpecshift, nullptr);
    EXPECT_NE(m->psSpeccomp, nullptr);
    ASSERT_NE(m->psNoisefeedbsupp, nullptr);
    EXPECT_EQ(m->psNoisefeedbsupp->psBreathdet, m->psBreathdet);
    // The breathing detection is built (without codebooks it is not active).
    EXPECT_FALSE(messages.contains("breathing detection of the microphone"));
    EXPECT_EQ(m->bBreathdetEnabled, 1);
    ASSERT_NE(m->psBreathdet, nullptr);
    EXPECT_NE(m->psNoiseest, nullptr);
    for (int n = 0; n < 4; ++n)
        d.process();
}

}  // namespace

}  // namespace core_speechenh_breathmask_micsigenh_test
