// Speech therapy of the Parkinson top: the selected microphone reaches the
// n-puzzle bit for bit, the switches of "speechtherapy.ini" (both spellings
// of the n-puzzle's), the generator's external control switched off by a
// reset, and a module with every child switched off.

#include "core/common/siggen.h"
#include "core/common/siggen_singen.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core/runtime/message.h"
#include "parkchain_fixture.h"

#include <cstring>
#include <vector>

namespace core_medsigpro_logo_speechtherapy_test {

namespace
{

typedef tTovixAlgCoreLogoParkSpeechtherapy tTherapy;

// ps holds the one module a test has alive. A test that frees it itself sets ps to null straight
// after, or TearDown would free it a second time.
class Speechtherapy : public ParkChainFixture
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyFree(ps), 0);
        }
        ps = nullptr;
        ParkChainFixture::TearDown();
    }
    // Overwrites ps without freeing what it held, so a loop over cases frees the module before the
    // next call.
    tTherapy* init(int iMics = 4)
    {
        ps = TovixAlgCoreLogoParkSpeechtherapyInit(root, profiler, "ParkSpeechThera", "Parkinson Speech Therapy",
                                                   "Parksigpro", 64, 44100.0f, iMics, 1);
        return ps;
    }
    // One frame of four microphones, channel c holding c * 1000 + n.
    void frame(std::vector<std::vector<float>>& mic, std::vector<float>& out)
    {
        std::vector<float*> rows;
        for (size_t c = 0; c < mic.size(); c++)
        {
            // The value ranges of the channels do not overlap: channel 0 runs from 0 to 0.063 and
            // channel 1 starts at 0.25, so a row taken from the wrong microphone cannot compare
            // equal. Sample 10 of channel 2 is 0.5 + 0.01 = 0.51.
            for (int n = 0; n < 64; n++)
                mic[c][size_t(n)] = float(c) * 0.25f + float(n) * 1e-3f;
            rows.push_back(mic[c].data());
        }
        float* outRows[1] = {out.data()};
        TovixAlgCoreLogoParkSpeechtherapyProcess(ps, rows.data(), outRows);
    }
    tTherapy* ps = nullptr;
};

TEST_F(Speechtherapy, TheSelectedMicrophoneReachesTheNpuzzle)
{
    struct Case
    {
        const char* pcIni;
        int iExpectedChannel;
    };
    const Case cases[] = {
        {"", 0},
        {"SigselSelectChannel0_0 = 2\r\n", 2},
        {"bSignalSelectorEnabled = false\r\n", 0},  // no selection: channel 0
    };
    for (const Case& c : cases)
    {
        write("speechtherapy.ini", c.pcIni);
        ASSERT_NE(init(), nullptr) << c.pcIni;
        ASSERT_NE(ps->psNpuzzle, nullptr);
        EXPECT_EQ(ps->psNpuzzle->bActive, 1);
        EXPECT_EQ(ps->psNpuzzle->iNumInputChannels, 1);
        // The selector is expected for the empty file, where it is on by default, and for the file
        // choosing channel 2. The third case has text and channel 0, which makes the right side
        // false.
        EXPECT_EQ(ps->psSignalSelector != nullptr, std::strlen(c.pcIni) == 0 || c.iExpectedChannel == 2);
        std::vector<std::vector<float>> mic(4, std::vector<float>(64));
        std::vector<float> out(64, -7.0f);
        frame(mic, out);
        EXPECT_EQ(std::memcmp(ps->psNpuzzle->pfBeamFormedInput, mic[size_t(c.iExpectedChannel)].data(),
                              64 * sizeof(float)),
                  0)
            << c.pcIni;
        // The selector's output row is filled even when there is no selector: in the third case it
        // must hold a copy of channel 0.
        EXPECT_EQ(std::memcmp(ps->ppfSignalSelectorOutput[0], mic[size_t(c.iExpectedChannel)].data(),
                              64 * sizeof(float)),
                  0);
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyFree(ps), 0);
        ps = nullptr;
    }
}

// "bNPuzzleEnabled" is the key; files that carry "bNpuzzleEnabled" keep
// their choice; where both stand the key wins.
TEST_F(Speechtherapy, BothSpellingsOfTheNpuzzleSwitchAreRead)
{
    struct Case
    {
        const char* pcIni;
        T_BOOL bExpected;
    };
    // The last two cases swap the order of the lines as well as the values, so the result follows
    // the spelling and not the position: "bNPuzzleEnabled" decides once as the first line (1) and
    // once as the second (0).
    const Case cases[] = {
        {"", 1},
        {"bNPuzzleEnabled = false\r\n", 0},
        {"bNpuzzleEnabled = false\r\n", 0},
        {"bNpuzzleEnabled = true\r\n", 1},
        {"bNPuzzleEnabled = true\r\nbNpuzzleEnabled = false\r\n", 1},
        {"bNpuzzleEnabled = true\r\nbNPuzzleEnabled = false\r\n", 0},
    };
    for (const Case& c : cases)
    {
        write("speechtherapy.ini", c.pcIni);
        ASSERT_NE(init(), nullptr) << c.pcIni;
        EXPECT_EQ(ps->bNPuzzleEnabled, c.bExpected) << c.pcIni;
        EXPECT_EQ(ps->psNpuzzle != nullptr, c.bExpected == 1) << c.pcIni;
        EXPECT_EQ(ps->bActiveOnStartup, 0);
        EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(Speechtherapy, EveryChildOffLeavesTheOutputAlone)
{
    // The startup switch is set to true because it is 0 for a file without the key, as the test
    // before checks; a 1 therefore shows that the key was read.
    write("speechtherapy.ini", "bActiveOnStartup = true\r\nbSignalSelectorEnabled = false\r\n"
                               "bNPuzzleEnabled = false\r\nbSignalGeneratorEnabled = false\r\n");
    ASSERT_NE(init(), nullptr);
    EXPECT_EQ(ps->bActiveOnStartup, 1);
    EXPECT_EQ(ps->psSignalSelector, nullptr);
    EXPECT_EQ(ps->psNpuzzle, nullptr);
    EXPECT_EQ(ps->psSignalGenerator, nullptr);
    std::vector<std::vector<float>> mic(4, std::vector<float>(64));
    // The inputs lie between 0 and 0.813, so a copied microphone row or a row of zeros would both
    // replace the -7.
    std::vector<float> out(64, -7.0f);
    frame(mic, out);
    for (float v : out)
        EXPECT_EQ(v, -7.0f);
    EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyReset(ps), 0);
}

// A reset (every start of processing) hands the externally driven sine back
// to the generator: the control stops driving it.
TEST_F(Speechtherapy, ResetSwitchesTheExternallyDrivenSourcesOff)
{
    // The sine is the one source given a channel, and it is mixed straight to output 0, so the
    // peak measured below is the sine's own.
    write("speechtherapy.ini",
          "SiggeniNumChannelsWaveread = 0\r\nSiggeniNumChannelsSinegen = 1\r\nSiggeniNumChannelsNoise = 0\r\n"
          "SiggeniNumChannelsDcgen = 0\r\nSiggeniNumChannelsTriggen = 0\r\nSiggeniNumChannelsChirpgen = 0\r\n"
          "SiggeniNumChannelsColoredNoise = 0\r\nSiggenSingenbActive = 1\r\nSiggenMixmatrixIn0Out0Active = 1\r\n");
    ASSERT_NE(init(), nullptr);
    ASSERT_NE(ps->psSignalGeneratorControl, nullptr);
    tTovixAlgCoreCommonSiggenSingenExternalControl* psSine = ps->psSignalGeneratorControl->psSingenControl;
    ASSERT_NE(psSine, nullptr);
    psSine->pbActive[0] = 1;
    psSine->pfFrequency[0] = 1000.0f;
    psSine->pfAmplitude[0] = 0.5f;
    std::vector<std::vector<float>> mic(4, std::vector<float>(64));
    std::vector<float> out(64, 0.0f);
    frame(mic, out);
    frame(mic, out);
    // The peak is taken from the second frame's output. At 1000 Hz and 44100 Hz a period is 44.1
    // samples, so 64 samples hold a full one. Samples lie about 8 degrees apart, so the largest
    // misses the crest by some 4 degrees at most and reaches 0.498, well inside the tolerance.
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_EQ(ps->psSignalGenerator->psSingen->pbExtConActive[0], 1);
    EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyReset(ps), 0);
    EXPECT_EQ(psSine->pbActive[0], 0);
    // The reset has cleared the control's flag; the generator's own flag is checked after one more
    // frame has run.
    frame(mic, out);
    EXPECT_EQ(ps->psSignalGenerator->psSingen->pbExtConActive[0], 0);
}

TEST_F(Speechtherapy, AFailingChildIsNamedAndNothingIsLeft)
{
    write("npuzzle.ini", "bMelFilterbankEnabled = true\r\n");
    write("speechtherapy.ini", "");
    // The capture has to exist before the init whose error it is to record.
    MessageCapture messages;
    // The n-puzzle's analysis needs at least 4 samples per frame.
    ps = TovixAlgCoreLogoParkSpeechtherapyInit(root, profiler, "ParkSpeechThera", "Parkinson Speech Therapy",
                                               "Parksigpro", 2, 44100.0f, 1, 1);
    // With ps null, TearDown skips the free.
    EXPECT_EQ(ps, nullptr);
    EXPECT_TRUE(messages.contains("Parkinson Speech Therapy: N-Puzzle could not be initialized.",
                                  TOVIX_MESSAGE_ERROR))
        << messages.dump();
}

}  // namespace

}  // namespace core_medsigpro_logo_speechtherapy_test
