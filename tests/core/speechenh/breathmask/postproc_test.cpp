// Breathing-mask post-processing: zeroed frames without synthesis, the
// exact gain stage and its keys (level changes in dB), the radio equaliser
// without radio outputs, and the gain controls, limiters and placeholders
// it builds.
#include "breathmask_fixture.h"

#include <cmath>

#include "core/speechenh/breathmask/postproc.h"

namespace
{

const char* const kPost = "PostprocEnabled = true\r\nPostprocActive = true\r\n";

// Synthesis built but switched off, gain 2 on every output: 1,000 frames
// leave every output frame at zero (the frames start non-zero, as a stale
// frame of the caller's would).
TEST_F(SpeechenhTest, WithoutSynthesisTheOutputsStayZeroUnderAGain)
{
    writeConfigFile("speechenh_breathmask.ini",
                    std::string(kPost) + "PostprocSynfbEnabled = true\r\nPostprocSynfbActive = false\r\n"
                                         "PostprocGainEnabled = true\r\nPostprocGainActive = true\r\n"
                                         "PostprocTdEqLoudspEnabled = true\r\nPostprocLimiterEnabled = true\r\n");
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 0, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    tTovixAlgCoreSpeechenhBreathmaskPostproc* p = d.ps->psPostproc;
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->psGain, nullptr);
    for (int i = 0; i < 2; ++i)
        p->psGain->pfGain[i] = 2.0f;
    p->psGain->pfGainRadio[0] = 2.0f;
    for (Rows* r : {d.lsp.get(), d.radioOut.get(), d.recognizer.get()})
        for (auto& row : r->data)
            for (float& x : row)
                x = 0.25f;
    for (int m = 0; m < 1000; ++m)
    {
        d.process();
        for (Rows* r : {d.lsp.get(), d.radioOut.get(), d.recognizer.get()})
            for (auto& row : r->data)
                for (float x : row)
                    ASSERT_EQ(x, 0.0f) << "frame " << m;
    }
}

// The gain stage multiplies each frame by its own factor: x * g exactly
// (one float product per sample).  A key names the output's level change in
// dB: the RMS of a frame after the stage, against the RMS before it, is the
// key's value (20 log10 of the ratio in double, within 1e-4 dB, the float
// factor's rounding); a missing key keeps the level (factor 1).
TEST_F(SpeechenhTest, GainStageIsExactAndChangesTheLevelByTheKeysDecibels)
{
    struct Case
    {
        const char* pcLsp0;
        const char* pcRadio1;
        double dLsp0Db;
        double dRadio1Db;
    };
    const Case cases[] = {{"3", "-10", 3.0, -10.0}, {"-6", "-3", -6.0, -3.0}, {"12.5", "0.5", 12.5, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcLsp0);
        writeConfigFile("speechenh_breathmask.ini", std::string(kPost) +
                                                        "PostprocGainEnabled = true\r\nPostprocGainActive = true\r\n"
                                                        "PostprocGainLsp0 = " + c.pcLsp0 +
                                                        "\r\nPostprocGainRadio1 = " + c.pcRadio1 + "\r\n");
        MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 0, 2, 2, 0);
        ASSERT_NE(d.ps, nullptr);
        tTovixAlgCoreSpeechenhBreathmaskPostprocGain* g = d.ps->psPostproc->psGain;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->bActive, 1);
        EXPECT_EQ(g->pfGain[1], 1.0f);
        EXPECT_EQ(g->pfGainRadio[0], 1.0f);
        const int F = g->iFrameshift;
        Rows lsp(2, F), radio(2, F);
        for (int n = 0; n < F; ++n)
            for (int ch = 0; ch < 2; ++ch)
            {
                lsp.data[size_t(ch)][size_t(n)] = std::sin(0.37f * float(n + 11 * ch));
                radio.data[size_t(ch)][size_t(n)] = std::cos(0.21f * float(n + 5 * ch));
            }
        const Rows lsp0 = lsp, radio0 = radio;
        TovixAlgCoreSpeechenhBreathmaskPostprocGainProcess(g, lsp.ptr(), radio.ptr());
        for (int n = 0; n < F; ++n)
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_EQ(lsp.data[size_t(ch)][size_t(n)], lsp0.data[size_t(ch)][size_t(n)] * g->pfGain[ch]);
                ASSERT_EQ(radio.data[size_t(ch)][size_t(n)], radio0.data[size_t(ch)][size_t(n)] * g->pfGainRadio[ch]);
            }
        const auto levelChangeDb = [F](const std::vector<float>& after, const std::vector<float>& before) {
            double dAfter = 0.0, dBefore = 0.0;
            for (int n = 0; n < F; ++n)
            {
                dAfter += double(after[size_t(n)]) * double(after[size_t(n)]);
                dBefore += double(before[size_t(n)]) * double(before[size_t(n)]);
            }
            return 10.0 * std::log10(dAfter / dBefore);
        };
        EXPECT_NEAR(levelChangeDb(lsp.data[0], lsp0.data[0]), c.dLsp0Db, 1e-4);
        EXPECT_NEAR(levelChangeDb(lsp.data[1], lsp0.data[1]), 0.0, 1e-9);
        EXPECT_NEAR(levelChangeDb(radio.data[1], radio0.data[1]), c.dRadio1Db, 1e-4);
        EXPECT_NEAR(levelChangeDb(radio.data[0], radio0.data[0]), 0.0, 1e-9);
    }
}

// The radio equaliser works on radio frame 0: without radio outputs it is
// refused with a warning; the other modules are built as configured.
TEST_F(SpeechenhTest, PostprocBuildsItsModulesAndRefusesTheRadioEqualiserWithoutRadio)
{
    writeConfigFile("speechenh_breathmask.ini",
                    std::string(kPost) +
                        "PostprocTdEqRadioEnabled = true\r\nPostprocTdEqLoudspEnabled = true\r\n"
                        "PostprocAgcEnabled = true\r\nPostprocAgcActive = true\r\nPostprocNdgcEnabled = true\r\n"
                        "PostprocLimiterEnabled = true\r\nPostprocSynfbEnabled = true\r\n"
                        "PostprocSynfbActive = true\r\n");
    MessageCapture messages;
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 0, 0, 2, 0, 1);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    tTovixAlgCoreSpeechenhBreathmaskPostproc* p = d.ps->psPostproc;
    EXPECT_EQ(p->psTdEqRadio, nullptr);
    EXPECT_EQ(p->bTdEqRadioEnabled, 0);
    EXPECT_TRUE(messages.contains("radio outputs is 0. Radio equalizer disabled.", 2)) << messages.dump();
    EXPECT_NE(p->psTdEqLoudsp, nullptr);
    ASSERT_NE(p->psAgc, nullptr);
    EXPECT_EQ(p->psAgc->bActive, 1);
    ASSERT_NE(p->psNdgc, nullptr);
    ASSERT_NE(p->psAgcVad, nullptr);
    ASSERT_NE(p->psNdgcVad, nullptr);
    EXPECT_EQ(p->psAgcVad->bActive, 0);
    EXPECT_NE(p->psLimiterLsp, nullptr);
    EXPECT_NE(p->psLimiterRadio, nullptr);
    EXPECT_EQ(p->iWindowLengthSynthesisFilterbank, p->iFftSize);
    for (int m = 0; m < 20; ++m)
        d.process();
}

}  // namespace
