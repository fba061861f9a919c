// Loss control: step sequences against their closed forms (attenuations to
// 1e-5 dB: 63 float additions of 0.096 dB near 6 dB round by at most
// 63 * 2.4e-7 dB), the two-talker crossover, and the refused settings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/losscontrol.h"
#include "splittereq_fixture.h"

namespace
{
const double kTolDb = 1e-5;

// Holds the voice flags going into the module and the factors coming out of it. A test calls
// makeLc, sets flags in m_voice, calls step once per frame and then reads m_factor or the module's
// own attenuation state.
class LosscontrolTest : public SplitterEqTest
{
protected:
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* makeLc(const char* pcIni, std::vector<T_INT> talkers)
    {
        m_talkers = talkers;
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps =
            TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolInit(psConfig, psRoot, psRootProfiler, 16000.0f, 64,
                                                                      static_cast<T_INT>(m_talkers.size()),
                                                                      m_talkers.data());
        TovixAlgCoreConfigFree(psConfig);
        // Each row gets four entries whatever its talker count. The start state is silence for all
        // talkers and a factor of 1, which is 0 dB.
        m_voice.assign(m_talkers.size(), std::vector<T_BOOL>(4, 0));
        m_factor.assign(m_talkers.size(), std::vector<T_FLOAT>(4, 1.0f));
        // Tests that call makeLc more than once need the tables rebuilt, since the assignments
        // above replace the rows the old pointers referred to.
        m_voiceRows.clear();
        m_factorRows.clear();
        for (size_t r = 0; r < m_talkers.size(); ++r)
        {
            m_voiceRows.push_back(m_voice[r].data());
            m_factorRows.push_back(m_factor[r].data());
        }
        return ps;
    }
    // Runs one frame of either variant. Both get the same factor rows, so after a pair of calls
    // m_factor shows the result of the later one.
    void step(tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, float fExtra, bool bTwo = false)
    {
        if (bTwo)
            TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcessTwoTalkers(ps, m_voiceRows.data(), &fExtra,
                                                                                  m_factorRows.data());
        else
            TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcess(ps, m_voiceRows.data(), &fExtra,
                                                                         m_factorRows.data());
    }
    std::vector<T_INT> m_talkers;
    std::vector<std::vector<T_BOOL>> m_voice;
    std::vector<std::vector<T_FLOAT>> m_factor;
    // These point into m_voice and m_factor. Setting single elements keeps the pointers valid, so
    // a test can change flags between frames without rebuilding anything.
    std::vector<T_BOOL*> m_voiceRows;
    std::vector<T_FLOAT*> m_factorRows;
};

// Attenuation counts as positive: a factor of 0.5 gives about 6.02 dB, 1 gives 0 dB, and a factor
// above 1 gives a negative value.
double dbOf(float fFactor)
{
    return -20.0 * std::log10(double(fFactor));
}
}  // namespace

TEST_F(LosscontrolTest, DefaultsStepTheSilentTalkerTo6048dBIn63FramesThenAlternate)
{
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps = makeLc("", {2});
    ASSERT_NE(ps, nullptr);
    // A frame of 64 samples at 16000 Hz lasts 4 ms, and 4 ms / 250 ms = 0.016. Multiplied by the 6
    // dB target this is the 0.096 dB step used below.
    EXPECT_NEAR(ps->fAttStepInc, 0.016, 1e-9);
    EXPECT_EQ(ps->fAttStepDec, -ps->fAttStepInc);
    m_voice[0][0] = 1;  // talker 0 speaks, talker 1 is silent
    for (int n = 1; n <= 63; ++n)
    {
        step(ps, 0.0f);
        // After 62 frames the attenuation is 5.952 dB, still below 6 dB, so one more full step is
        // taken and it ends at 6.048 dB. This variant does not clip the step to the target.
        ASSERT_NEAR(ps->ppfLossControlAtt_dB[0][1], std::min(n * 0.096, 6.048), kTolDb) << n;
        ASSERT_NEAR(dbOf(m_factor[0][1]), ps->ppfLossControlAtt_dB[0][1], kTolDb);
        // The speaking talker alternates between 0 and one down-step below it.
        ASSERT_NEAR(ps->ppfLossControlAtt_dB[0][0], n % 2 == 1 ? -0.096 : 0.0, kTolDb) << n;
    }
    EXPECT_NEAR(ps->ppfLossControlAtt_dB[0][1], 6.048, kTolDb);
    // Above the target the state steps down and below it steps up, so it never rests: frame 64
    // gives 5.952 dB, frame 65 gives 6.048 dB again.
    for (int n = 64; n < 80; ++n)
    {
        step(ps, 0.0f);
        ASSERT_NEAR(ps->ppfLossControlAtt_dB[0][1], n % 2 == 0 ? 5.952 : 6.048, kTolDb) << n;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
}

TEST_F(LosscontrolTest, ExtraAttenuationRaisesTheTargetUpToTheMaximum)
{
    // The extra attenuation adds to the 6 dB minimum: 6 + 10 = 16 dB, 6 + 60 = 66 dB limited to 50
    // dB, and -5 dB counts as 0, leaving 6 dB. The step scales with the target, so each ramp takes
    // 62.5 frames, rounded up to 63.
    struct Case
    {
        float fExtra;
        double dStep;    // dB per frame
        double dTarget;  // where the attenuation settles
    } cases[] = {{10.0f, 16 * 0.016, 16.0}, {60.0f, 50 * 0.016, 50.0}, {-5.0f, 6 * 0.016, 6.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fExtra);
        // No voice flag is set, so the talkers of both rows are silent and all follow the same
        // ramp.
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps = makeLc(nullptr, {1, 2});
        ASSERT_NE(ps, nullptr);
        for (int n = 1; n <= 100; ++n)
        {
            step(ps, c.fExtra);
            const double dRamp = n * c.dStep;
            for (int r = 0; r < 2; ++r)
                for (int t = 0; t < m_talkers[r]; ++t)
                {
                    if (dRamp < c.dTarget)
                        // n float additions, each rounding by half an ulp of the sum.
                        ASSERT_NEAR(ps->ppfLossControlAtt_dB[r][t], dRamp, n * (std::ldexp(dRamp, -24) + 1e-7)) << n;
                    else
                        ASSERT_LE(std::fabs(ps->ppfLossControlAtt_dB[r][t] - c.dTarget), c.dStep + kTolDb) << n;
                    // The limit has to hold during the overshoot too: with 0.8 dB steps, frame 62
                    // reaches 49.6 dB and an unlimited frame 63 would reach 50.4 dB.
                    ASSERT_LE(ps->ppfLossControlAtt_dB[r][t], 50.0f);
                }
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
    }
}

TEST_F(LosscontrolTest, TwoTalkersShareTheTargetAndCrossOver)
{
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps = makeLc(nullptr, {2});
    ASSERT_NE(ps, nullptr);
    m_voice[0][0] = 1;
    for (int n = 0; n < 5; ++n)
        step(ps, 0.0f, true);
    // Five frames can move the balance by at most 0.48 dB, so finding 0 and 6 dB here means it
    // already started at talker 0's end.
    EXPECT_NEAR(dbOf(m_factor[0][0]), 0.0, kTolDb);
    EXPECT_NEAR(dbOf(m_factor[0][1]), 6.0, kTolDb);
    // Talker 1 takes over: the balance rises by 0.096 dB per frame to 6 dB.
    m_voice[0][0] = 0;
    m_voice[0][1] = 1;
    // Model: up by 0.096 dB while below the goal (limited to 6 dB), else
    // down by 0.096 dB (limited to 0): at 6 dB it alternates with 5.904 dB.
    int iCross = -1;
    // Attenuation of talker 0 in dB. Talker 1 gets the remainder up to 6 dB, so the two always add
    // up to the target.
    double a = 0.0;
    for (int n = 1; n <= 70; ++n)
    {
        step(ps, 0.0f, true);
        // Unlike the single-talker ramp, the last step is clipped: frame 62 is at 5.952 dB, frame
        // 63 at 6 dB instead of 6.048, and frame 64 at 5.904 dB.
        a = 6.0 > a ? std::min(a + 0.096, 6.0) : std::max(a - 0.096, 0.0);
        ASSERT_NEAR(dbOf(m_factor[0][0]), a, kTolDb) << n;
        ASSERT_NEAR(dbOf(m_factor[0][1]), 6.0 - a, kTolDb) << n;
        // The smaller factor is the more attenuated one. Frame 31 has 2.976 against 3.024 dB,
        // frame 32 has 3.072 against 2.928 dB.
        if (iCross < 0 && m_factor[0][0] < m_factor[0][1])
            iCross = n;
    }
    EXPECT_EQ(iCross, 32);  // 3 dB / 0.096 dB = 31.25 frames
    // Both speak: the factors freeze.
    m_voice[0][0] = 1;
    // The loop ended on an even frame, at 5.904 dB for talker 0. Another step would move the
    // balance back to 6 dB, so exact equality shows that no step was taken.
    const float f0 = m_factor[0][0], f1 = m_factor[0][1];
    step(ps, 0.0f, true);
    EXPECT_EQ(m_factor[0][0], f0);
    EXPECT_EQ(m_factor[0][1], f1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
}

TEST_F(LosscontrolTest, SettingsOutsideTheirRangesAreRefusedAndNoFactorBecomesInfinite)
{
    {
        // The capture has to exist before makeLc, because the warnings are issued during
        // initialisation.
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps =
            makeLc("LossControlChangeTime = -250\nLossControlMinAtt = 12\nLossControlMaxAtt = 8\n", {2, 1});
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains("Loss control: LossControlChangeTime = -250 ms is not a time of at least 0 ms, "
                                      "using 250 ms.",
                                      TOVIX_MESSAGE_WARNING))
            << messages.dump();
        EXPECT_TRUE(messages.contains("Loss control: LossControlMaxAtt = 8 dB is below LossControlMinAtt = 12 dB, "
                                      "using 12 dB.",
                                      TOVIX_MESSAGE_WARNING));
        EXPECT_EQ(ps->fLossControlChangeTime, 250.0f);
        // The minimum of 12 dB is valid by itself and wins; the maximum is raised to meet it.
        EXPECT_EQ(ps->fLossControlMaxAtt, 12.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
    }
    {
        // A change time of 0 changes the attenuation at once, in both variants.
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps = makeLc("LossControlChangeTime = 0\n", {2});
        ASSERT_NE(ps, nullptr);
        m_voice[0][0] = 1;
        step(ps, 4.0f);
        // The target of 6 + 4 = 10 dB is reached in a single frame. The speaking talker lands on
        // exactly 0 dB instead of one step below it.
        EXPECT_NEAR(ps->ppfLossControlAtt_dB[0][1], 10.0, kTolDb);
        EXPECT_EQ(ps->ppfLossControlAtt_dB[0][0], 0.0f);
        step(ps, 4.0f, true);
        EXPECT_NEAR(dbOf(m_factor[0][1]), 10.0, kTolDb);
        // With the speakers swapped, the balance must jump from one end to the other within one
        // frame, where the default time needs dozens.
        m_voice[0][0] = 0;
        m_voice[0][1] = 1;
        step(ps, 4.0f, true);
        EXPECT_NEAR(dbOf(m_factor[0][0]), 10.0, kTolDb);
        EXPECT_NEAR(dbOf(m_factor[0][1]), 0.0, kTolDb);
        // The tab may write a change time of 0 while processing runs.
        ps->fLossControlChangeTime = 0.0f;
        // The file already set the time to 0, so this takes the same value through the update call
        // instead of initialisation. Dividing a frame length by 0 would give an infinite step, and
        // adding and subtracting such steps gives NaN, which the checks below catch.
        TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolUpdateSteps(ps);
        for (int n = 0; n < 5; ++n)
        {
            step(ps, 4.0f);
            step(ps, 4.0f, true);
            for (int t = 0; t < 2; ++t)
                ASSERT_TRUE(std::isfinite(m_factor[0][t]));
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
    }
}

TEST_F(LosscontrolTest, AnExtraAttenuationThatIsNoNumberCountsAsNone)
{
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps = makeLc(nullptr, {2});
    ASSERT_NE(ps, nullptr);
    m_voice[0][0] = 1;
    // One instance takes the three values in turn. A NaN that entered the stored attenuation would
    // survive later additions, so it would still show up in the following frames.
    for (float fExtra : {NAN, -INFINITY, INFINITY})
    {
        // 100 frames exceed the 63-frame ramp, so the checks cover both the climb and the
        // behaviour around the target.
        for (int n = 0; n < 100; ++n)
        {
            step(ps, fExtra);
            step(ps, fExtra, true);
            for (int t = 0; t < 2; ++t)
            {
                ASSERT_TRUE(std::isfinite(m_factor[0][t])) << fExtra;
                ASSERT_TRUE(std::isfinite(ps->ppfLossControlAtt_dB[0][t])) << fExtra;
            }
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
}

TEST_F(LosscontrolTest, NegativeAttenuationsAreRefusedAndNeverLetTheStateRunAway)
{
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps =
        makeLc("LossControlMinAtt = -10\nLossControlMaxAtt = inf\n", {2});
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Loss control: LossControlMinAtt = -10 dB is not an attenuation of at least 0 dB, "
                                  "using 6 dB.",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    // Only the text before the value is given, so the check does not depend on how an infinity is
    // printed. Exactly one such warning is expected.
    EXPECT_EQ(messages.count("Loss control: LossControlMaxAtt = ", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    // Refused values are replaced by the 6 dB and 50 dB the other tests run with, not moved to the
    // nearest legal value.
    EXPECT_EQ(ps->fLossControlMinAtt, 6.0f);
    EXPECT_EQ(ps->fLossControlMaxAtt, 50.0f);
    // A tab writes a negative minimum while talkers alternate.
    ps->fLossControlMinAtt = -10.0f;
    // Writing the field directly bypasses the check made at initialisation. The long run exposes
    // slow drift: even 0.01 dB per frame would add up to 200 dB.
    for (int n = 0; n < 20000; ++n)
    {
        // Periods of 100 and 70 frames produce all four combinations: both silent from frame 0,
        // talker 1 alone from 70, both speaking from 100 and talker 0 alone from 140.
        m_voice[0][0] = (n / 100) % 2;
        m_voice[0][1] = (n / 70) % 2;
        step(ps, 0.0f);
        step(ps, 0.0f, true);
        for (int t = 0; t < 2; ++t)
        {
            ASSERT_TRUE(std::isfinite(m_factor[0][t])) << n;
            // A factor of 1.02 is about 0.17 dB of gain. One 0.096 dB step below 0 dB gives about
            // 1.011 and passes, while gain that keeps growing does not.
            ASSERT_LE(m_factor[0][t], 1.02f) << n;
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps), 0);
}
