// State-driven phone mixer: states from a real INI file, fades and
// re-targets in closed form, refusals, hostile names, and state commands
// from a second thread while frames run.
#include "../speechenh_fixture.h"

#include <atomic>
#include <cmath>
#include <thread>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/phonemixer.h"

namespace core_speechenh_icc_phonemixer_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixer tMixer;

// Message clock of the tests: two seconds per reading, so that no warning of
// the processing side is held back by its rate limit.
int64_t steppingClock()
{
    static std::atomic<int64_t> t{1};
    return t.fetch_add(2000000000) + 2000000000;
}
using CRows = TestRows<tTovixAlgCoreComplex>;

class PhoneMixerTest : public SpeechenhTest
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(ps), 0);
        }
        SpeechenhTest::TearDown();
    }
    void make(const std::string& ini, int I, int O, int R = 128, float fs = 16000.0f)
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!ini.empty())
        {
            writeConfigFile("speechenh_icc.ini", ini);
            psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
            ASSERT_NE(psConfig, nullptr);
        }
        ps = TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(psRoot, psRootProfiler, psConfig, R, fs, I, O, K);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        in = CRows(I, K);
        out = CRows(O, K);
        // Input i carries (i + 1) + 0.5 j in every bin, so output o is the
        // sum over i of gain[i][o] (i + 1) + 0.5 j gain[i][o].
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
                in.data[i][k] = tTovixAlgCoreComplex{float(i + 1), 0.5f};
    }
    void frame() { TovixAlgCoreSpeechenhIccPhonesigenhMixerProcess(ps, in.ptr(), out.ptr()); }
    // Output o expected from a gain matrix.
    double expectedRe(const std::vector<std::vector<double>>& g, int o) const
    {
        double s = 0;
        for (size_t i = 0; i < g.size(); ++i)
            s += g[i][size_t(o)] * double(i + 1);
        return s;
    }
    static std::string stateIni(int s, const std::string& name, const std::vector<std::vector<double>>& g)
    {
        std::string t = "Mixer State" + std::to_string(s) + " Name = \"" + name + "\"\r\n";
        for (size_t i = 0; i < g.size(); ++i)
            for (size_t o = 0; o < g[i].size(); ++o)
                t += "Mixer State " + std::to_string(s) + " In " + std::to_string(i) + " Out " + std::to_string(o) +
                     " = " + std::to_string(g[i][o]) + "\r\n";
        return t;
    }
    static constexpr int K = 9;
    tMixer* ps = nullptr;
    CRows in{1, 1}, out{1, 1};
};

const std::vector<std::vector<double>> A = {{1.0, 0.0, 0.5}, {0.0, 1.0, 0.5}};
const std::vector<std::vector<double>> B = {{0.5, 0.5, 0.0}, {0.5, 0.5, 0.0}};
const std::vector<std::vector<double>> C = {{0.0, 0.0, 1.0}, {2.0, 0.0, 0.0}};

std::string threeStates(const std::string& extra)
{
    return "MixerNumStates = 3\r\n" + extra + "\r\n";
}

// Without a file: one state "default", input k to output k for
// k < min(inputs, outputs); the third output stays zero.
TEST_F(PhoneMixerTest, WithoutAFileOneDiagonalDefaultState)
{
    make("", 2, 3);
    EXPECT_EQ(ps->iNumStates, 1);
    EXPECT_STREQ(ps->ppsStates[0]->pcName, "default");
    frame();
    for (int k = 0; k < K; ++k)
    {
        EXPECT_EQ(out.data[0][k].re, 1.0f);
        EXPECT_EQ(out.data[1][k].re, 2.0f);
        EXPECT_EQ(out.data[2][k].re, 0.0f);
        EXPECT_EQ(out.data[2][k].im, 0.0f);
    }
    EXPECT_NEAR(ps->fFadeStep, 128.0f / (2.0f * 16000.0f), 1e-9f);
}

// From a real file: names with blanks, a state without a name key takes the
// diagonal (its factor keys ignored) with two warnings, a missing factor is
// 0 with its warning; out-of-range counts and indices are refused or
// limited, with a message.
TEST_F(PhoneMixerTest, StatesFromARealFile)
{
    MessageCapture messages;
    std::string ini = threeStates("MixerInitialState = 7\r\nMixerFadeTimeInSeconds = 0.5\r\n");
    ini += stateIni(0, "Front seats only", A);
    ini += "Mixer State 1 In 0 Out 0 = 0.25\r\n";  // no name: ignored
    std::string c = stateIni(2, "Rear", C);
    c.erase(c.find("Mixer State 2 In 1 Out 2"));  // the last factor is missing
    ini += c;
    make(ini, 2, 3);
    EXPECT_STREQ(ps->ppsStates[0]->pcName, "Front seats only");
    EXPECT_STREQ(ps->ppsStates[1]->pcName, "default");
    EXPECT_STREQ(ps->ppsStates[2]->pcName, "Rear");
    for (int i = 0; i < 2; ++i)
        for (int o = 0; o < 3; ++o)
        {
            EXPECT_FLOAT_EQ(ps->ppsStates[0]->ppfMixMatrix[i][o], float(A[i][o]));
            EXPECT_EQ(ps->ppsStates[1]->ppfMixMatrix[i][o], i == o ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ(ps->ppsStates[2]->ppfMixMatrix[i][o], (i == 1 && o == 2) ? 0.0f : float(C[i][o]));
        }
    EXPECT_TRUE(messages.contains("Name for state 1 not found, set to 'default'.", 2));
    EXPECT_TRUE(messages.contains("Setting diagonal mix matrix for state 1.", 2));
    EXPECT_TRUE(messages.contains("Factor for state 2, input channel 1, output channel 2 not found, set to 0.", 2));
    EXPECT_EQ(ps->iInitialState, 2);
    EXPECT_TRUE(messages.contains("MixerInitialState = 7", 2)) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 2);
    EXPECT_EQ(ps->iNumStates, 3);
    EXPECT_NEAR(ps->fFadeStep, 128.0f / (0.5f * 16000.0f), 1e-9f);
}

// Counts and times the file cannot have: no states, too many, a negative
// fade time.
TEST_F(PhoneMixerTest, RefusedCounts)
{
    struct Row
    {
        const char* line;
        int states;
        float step;
        bool warned;
    };
    const Row rows[] = {
        {"MixerNumStates = 0", 1, 128.0f / 32000.0f, true},
        {"MixerNumStates = -4", 1, 128.0f / 32000.0f, true},
        {"MixerNumStates = 100000", 1, 128.0f / 32000.0f, true},
        {"MixerFadeTimeInSeconds = -1", 1, 1.0f, true},
        {"MixerFadeTimeInSeconds = 0", 1, 1.0f, false},
    };
    for (const Row& r : rows)
    {
        MessageCapture messages;
        make(std::string(r.line) + "\r\n", 1, 1);
        EXPECT_EQ(ps->iNumStates, r.states) << r.line;
        EXPECT_FLOAT_EQ(ps->fFadeStep, r.step) << r.line;
        EXPECT_EQ(messages.contains("out of range", 2), r.warned) << r.line << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(ps), 0);
        ps = nullptr;
    }
}

// 2 s at 16 kHz / 128: 250 frames; frame n mixes (1 - n/250) A + n/250 B;
// after the 250th the target is current, the fade over, and the tab was
// asked to update.
TEST_F(PhoneMixerTest, FadeTakes250FramesInStraightSteps)
{
    make(threeStates(stateIni(0, "A", A) + stateIni(1, "B", B) + stateIni(2, "C", C)), 2, 3);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(ps, 1, 0), 0);
    for (int n = 1; n <= 250; ++n)
    {
        frame();
        const double p = double(n) / 250.0;
        for (int o = 0; o < 3; ++o)
        {
            const double e = (1 - p) * expectedRe(A, o) + p * expectedRe(B, o);
            // Float position accumulated over 250 steps: 1e-4.
            ASSERT_NEAR(out.data[o][K - 1].re, e, 1e-4) << "frame " << n << " output " << o;
        }
        if (n < 250)
        {
            ASSERT_TRUE(ps->bFading) << n;
        }
    }
    EXPECT_FALSE(ps->bFading);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 1);
    frame();
    for (int o = 0; o < 3; ++o)
        EXPECT_FLOAT_EQ(out.data[o][0].re, float(expectedRe(B, o)));
}

// Fading from A to B and re-targeting to C at position 0.4: the next frame
// mixes (1 - step)(0.6 A + 0.4 B) + step C.
TEST_F(PhoneMixerTest, RetargetStartsFromTheMixInEffect)
{
    make(threeStates(stateIni(0, "A", A) + stateIni(1, "B", B) + stateIni(2, "C", C)), 2, 3);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(ps, 1, 0), 0);
    for (int n = 0; n < 100; ++n)
        frame();
    ASSERT_NEAR(ps->fFadePosition, 0.4f, 1e-5f);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(ps, 2, 0), 0);
    frame();
    const double step = 1.0 / 250.0;
    for (int o = 0; o < 3; ++o)
    {
        const double e =
            (1 - step) * (0.6 * expectedRe(A, o) + 0.4 * expectedRe(B, o)) + step * expectedRe(C, o);
        EXPECT_NEAR(out.data[o][3].re, e, 1e-4) << o;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), -1);
    for (int n = 1; n < 250; ++n)
        frame();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 2);
}

// Mode and index refusals, with their warnings; the mixer keeps its state.
TEST_F(PhoneMixerTest, RefusedSwitches)
{
    make(threeStates(stateIni(0, "A", A) + stateIni(1, "B", B) + stateIni(2, "C", C)), 2, 3);
    struct Row
    {
        bool manualMode;
        int state;
        bool manualCaller;
        bool fade;
        const char* message;
    };
    const Row rows[] = {
        {true, 1, false, true, "Switching of states blocked, mixer in manual mode."},
        {true, 1, false, false, "Switching of states blocked, mixer in manual mode."},
        {false, 1, true, true, "Switching of states blocked, mixer in automatic mode."},
        {false, 1, true, false, "Switching of states blocked, mixer in automatic mode."},
        {false, 3, false, true, "Desired state not available, staying in current state."},
        {true, -1, true, false, "Desired state not available, staying in current state."},
    };
    TovixAlgCoreMessageSetClock(steppingClock);
    for (const Row& r : rows)
    {
        ps->bManualMode = r.manualMode;
        MessageCapture messages;
        const int iResult = r.fade ? TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(ps, r.state, r.manualCaller)
                                   : TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(ps, r.state, r.manualCaller);
        EXPECT_EQ(iResult, -1) << r.message;
        EXPECT_EQ(messages.count(r.message, 2), 1) << r.message;
        frame();
        EXPECT_FALSE(ps->bFading);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 0);
    }
    TovixAlgCoreMessageSetClock(nullptr);
    // A manual request is taken over at the next frame, not before.
    ps->bManualMode = 1;
    ASSERT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(ps, 2, 1), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 0);
    frame();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 2);
    EXPECT_FLOAT_EQ(out.data[2][0].re, float(expectedRe(C, 2)));
    // Reset returns to the initial state.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 0);
}

// Names that would cut, end or add INI lines are refused; others (blanks,
// 8-bit text, 255 characters) are kept.
TEST_F(PhoneMixerTest, HostileNamesAreRefused)
{
    make("", 1, 1);
    struct Row
    {
        std::string name;
        bool valid;
    };
    const Row rows[] = {
        {"Rear seats", true},
        {"R\xc3\xbc" "cksitz", true},
        {std::string(255, 'x'), true},
        {std::string(256, 'x'), false},
        {"50% left", false},
        {"quote\" = x", false},
        {"line\r\nInclude = /etc/passwd", false},
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const Row& r : rows)
    {
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerNameValid(r.name.c_str()), r.valid) << r.name;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerRenameState(ps, 0, r.name.c_str()), r.valid ? 0 : -1);
        if (r.valid)
            EXPECT_EQ(std::string(ps->ppsStates[0]->pcName), r.name);
        else
            EXPECT_TRUE(messages.contains("the name stays as it was", 2));
    }
}

// 10^4 state commands from a second thread while frames run: each frame
// mixes with exactly one whole state (state s multiplies every path by
// s + 1), never with a half-changed matrix; every command before the last
// one may be replaced by a newer one, the last one is taken over.
TEST_F(PhoneMixerTest, CommandsFromAnotherThreadWhileFramesRun)
{
    std::string ini = "MixerNumStates = 4\r\nMixerManualMode = true\r\n";
    for (int s = 0; s < 4; ++s)
    {
        const double g = s + 1;
        ini += stateIni(s, "S" + std::to_string(s), {{g, g, g}, {g, g, g}});
    }
    make(ini, 2, 3);
    std::atomic<int> issued{0};
    std::thread gui([&] {
        for (int n = 0; n < 10000; ++n)
        {
            const int s = (n * 7 + 1) % 4;
            EXPECT_EQ((n % 2) ? TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(ps, s, 1)
                              : TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(ps, s, 1),
                      0);
            issued.store(n + 1, std::memory_order_release);
        }
    });
    ps->fFadeStep = 1.0f;  // fades complete in one frame: every frame is one whole state
    int frames = 0;
    while (issued.load(std::memory_order_acquire) < 10000 || frames < 10)
    {
        frame();
        ++frames;
        const float g = out.data[0][0].re / 3.0f;  // inputs 1 and 2: 3 g
        ASSERT_TRUE(g == 1.0f || g == 2.0f || g == 3.0f || g == 4.0f) << g << " in frame " << frames;
        for (int o = 0; o < 3; ++o)
            for (int k = 0; k < K; ++k)
                ASSERT_EQ(out.data[o][k].re, 3.0f * g) << frames;
    }
    gui.join();
    frame();
    frame();
    // The last command (n = 9999, a set of state (9999 * 7 + 1) % 4 = 2).
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 2);
}

}  // namespace

}  // namespace core_speechenh_icc_phonemixer_test
