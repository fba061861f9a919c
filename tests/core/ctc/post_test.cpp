#include "core/ctc/post.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace
{

const char* const kAllOff =
    "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
    "bGainEnabled = false\nbSplitterEnabled = false\n";

class CtcPostTest : public CtcTest
{
protected:
    // Runs M frames of random input through the module; true when every
    // output row equals the expected one (rows beyond the inputs: zero)
    // within dTolerance.
    void expectPassThrough(tTovixAlgCoreCtcPost* ps, int M, double dTolerance)
    {
        const int R = ps->iFrameshift;
        TestRows<float> in(ps->iNumChannelsIn, R), out(ps->iNumChannelsOut, R, 9.0f);
        std::mt19937 gen(5);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int m = 0; m < M; ++m)
        {
            for (auto& row : in.data)
                for (float& v : row)
                    v = dist(gen);
            const auto before = in.data;
            TovixAlgCoreCtcPostProcess(ps, in.ptr(), out.ptr());
            EXPECT_EQ(in.data, before) << "the input frame is not changed";
            for (int c = 0; c < ps->iNumChannelsOut; ++c)
                for (int n = 0; n < R; ++n)
                {
                    const float fWant = c < ps->iNumChannelsIn ? in.data[c][n] : 0.0f;
                    if (dTolerance == 0.0)
                        ASSERT_EQ(out.data[c][n], fWant) << "frame " << m << " channel " << c;
                    else
                        ASSERT_NEAR(out.data[c][n], fWant, dTolerance) << "frame " << m << " channel " << c;
                }
        }
    }
};

// Every stage switched off: the output equals the input exactly.  With
// every stage on at its defaults (identity equaliser, gain, delay and
// transmission quality, mono/stereo off, splitter not run for equal channel
// counts) it does too, to float rounding of the equaliser's all-passes.
TEST_F(CtcPostTest, StagesOffOrAtTheirDefaultsPassTheInput)
{
    struct Case
    {
        const char* pcFile;  // null: no file
        int iIn, iOut;
        double dTolerance;
    };
    // Without inputs the splitter's outputs are silent but for the synthesis
    // filterbank's tiny-noise floor (amplitude 1e-10).
    const Case cases[] = {{kAllOff, 2, 2, 0.0},  {kAllOff, 1, 3, 0.0},  {nullptr, 2, 2, 1e-5},
                          {nullptr, 3, 3, 1e-5}, {nullptr, 0, 2, 1e-9}, {nullptr, 0, 0, 0.0}};
    for (const Case& c : cases)
    {
        if (c.pcFile != nullptr)
            writeConfig("ctc_post.ini", c.pcFile);
        else
            std::remove((configFolder + "ctc_post.ini").c_str());
        tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 64, 44100.0f, c.iIn, c.iOut);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psTransqual != nullptr, c.pcFile == nullptr);
        EXPECT_EQ(ps->psEqualizer != nullptr, c.pcFile == nullptr && c.iIn > 0);
        expectPassThrough(ps, 20, c.dTolerance);
        EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
    }
}

// Mono/stereo active in "ctc.ini": every channel the later stages see, and
// so every output, is the mean of the inputs.
TEST_F(CtcPostTest, MonoStereoGivesEveryChannelTheMean)
{
    writeConfig("ctc.ini", "MonostereoActive = 1\n");
    writeConfig("ctc_post.ini", "bEqualizerEnabled = false\n");
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 8, 44100.0f, 2, 2);
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(2, 8, 1.0f), out(2, 8);
    for (float& v : in.data[1])
        v = 3.0f;
    TovixAlgCoreCtcPostProcess(ps, in.ptr(), out.ptr());
    for (int c = 0; c < 2; ++c)
        for (float v : out.data[c])
            EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(in.data[0][0], 1.0f);
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
}

// Gain and delay set at run time act in the fixed order; reset clears the
// delay line but keeps the settings and the chunk table.
TEST_F(CtcPostTest, GainAndDelayActAndResetKeepsTheSettings)
{
    writeConfig("ctc_post.ini", "bTransqualEnabled = false\nbEqualizerEnabled = false\niNumOfChunk = 1\n"
                                "iChunk0ChOut = 1\nfChunk0Len = 1000\n");
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 4, 1000.0f, 1, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psGain, nullptr);
    ASSERT_NE(ps->psDelay, nullptr);
    ps->psGain->pfGains[0] = 2.0f;
    ps->psDelay->piChannelSpecDelayInSamples[0] = 3;
    TestRows<float> in(1, 4), out(1, 4);
    std::vector<float> got;
    for (int m = 0; m < 3; ++m)
    {
        for (int n = 0; n < 4; ++n)
            in.data[0][n] = static_cast<float>(m * 4 + n + 1);
        TovixAlgCoreCtcPostProcess(ps, in.ptr(), out.ptr());
        got.insert(got.end(), out.data[0].begin(), out.data[0].end());
    }
    const std::vector<float> want = {0, 0, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
    EXPECT_EQ(got, want);
    EXPECT_EQ(TovixAlgCoreCtcPostReset(ps), 0);
    for (int n = 0; n < 4; ++n)
        in.data[0][n] = 1.0f;
    TovixAlgCoreCtcPostProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[0], (std::vector<float>{0, 0, 0, 2}));
    EXPECT_EQ(ps->psGain->pfGains[0], 2.0f);
    EXPECT_EQ(ps->iNumOfChunk, 1);
    ASSERT_NE(ps->ppsChunk[0], nullptr);
    EXPECT_EQ(ps->ppsChunk[0]->iChOut, 1);
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
}

// Values that size arrays or the splitter's layout are checked at init with
// level-3 messages naming the value used.
TEST_F(CtcPostTest, SizesFromTheFileAreCheckedAtInit)
{
    struct Case
    {
        const char* pcLine;
        const char* pcMessage;
        int tTovixAlgCoreCtcPost::*piField;
        int iUsed;
    };
    const Case cases[] = {
        {"iFftOrder = 7\n", "iFftOrder = 7 is not a usable FFT length", &tTovixAlgCoreCtcPost::iFftOrder, 256},
        {"iFftOrder = 32\n", "iFftOrder = 32 is not a usable FFT length", &tTovixAlgCoreCtcPost::iFftOrder, 256},
        {"iFftOrder = -256\n", "iFftOrder = -256", &tTovixAlgCoreCtcPost::iFftOrder, 256},
        // The splitter's window (900 padded to whole frames of 64: 960)
        // would not fit the transform.
        {"iFftOrder = 900\n", "iFftOrder = 900 is not a usable FFT length", &tTovixAlgCoreCtcPost::iFftOrder, 256},
        {"iFftOrder = 512\n", nullptr, &tTovixAlgCoreCtcPost::iFftOrder, 512},
        {"iNumSubChannelsPerChannel = 0\n", "iNumSubChannelsPerChannel = 0 is out of range",
         &tTovixAlgCoreCtcPost::iNumSubChannelsPerChannel, 2},
        {"iNumSubChannelsPerChannel = 1000\n", "iNumSubChannelsPerChannel = 1000",
         &tTovixAlgCoreCtcPost::iNumSubChannelsPerChannel, 2},
        {"iNumOfChunk = -3\n", "iNumOfChunk = -3 is out of range", &tTovixAlgCoreCtcPost::iNumOfChunk, 0},
        {"iNumOfChunk = 100000000\n", "iNumOfChunk = 100000000", &tTovixAlgCoreCtcPost::iNumOfChunk, 0},
    };
    for (const Case& c : cases)
    {
        writeConfig("ctc_post.ini", c.pcLine);
        MessageCapture capture;
        tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 2);
        ASSERT_NE(ps, nullptr) << c.pcLine;
        EXPECT_EQ(ps->*c.piField, c.iUsed) << c.pcLine;
        if (c.pcMessage != nullptr)
            EXPECT_TRUE(capture.contains(c.pcMessage, TOVIX_MESSAGE_ERROR)) << capture.dump();
        else
            EXPECT_FALSE(capture.contains("ctc_post.ini", -1)) << capture.dump();
        expectPassThrough(ps, 2, 10.0);  // runs; values are the splitter's
        EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
    }
}

// The defaults at 8 kHz need input bin 224 of 129: the phone channel
// splitter reports the limit and never runs; the channels pass unsplit.
TEST_F(CtcPostTest, APhoneLayoutBeyondTheSpectrumSwitchesThePhoneSplitterOff)
{
    writeConfig("ctc_post.ini", "bTransqualEnabled = false\nbEqualizerEnabled = false\n");
    MessageCapture capture;
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 64, 8000.0f, 1, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("the sub-channels need bins above N/2", TOVIX_MESSAGE_ERROR)) << capture.dump();
    ASSERT_NE(ps->psChannelSplitter, nullptr);
    EXPECT_EQ(ps->psChannelSplitter->psPhoneChannelSplitter->bLayoutValid, 0);
    ps->psChannelSplitter->psPhoneChannelSplitter->bActive = 1;  // as a tab could
    TestRows<float> in(1, 64, 0.25f), out(2, 64, 5.0f);
    for (int m = 0; m < 10; ++m)
        TovixAlgCoreCtcPostProcess(ps, in.ptr(), out.ptr());
    // Silent but for the synthesis filterbank's tiny-noise floor (an empty
    // spectrum gives noise of amplitude 1e-10).
    for (float v : out.data[1])
        EXPECT_LT(std::fabs(v), 1e-9f);
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
}

}  // namespace
