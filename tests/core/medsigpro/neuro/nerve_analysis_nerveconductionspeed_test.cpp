// Nerve conduction speed: the delay of a shifted copy over every lag, the
// speed and its "no speed" case, the lag against scipy.signal.correlate, and
// the configurations the init refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/neuro/nerve_analysis_nerveconductionspeed.h"
#include "nerve_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed tNcs;

tNcs* initSpeed(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, int F, float fs, int iEng,
                int iMng)
{
    return TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(psRoot, psProf, F, fs, iEng, iMng);
}

// Feeds the streams frame by frame (row 0, row 1, then a third row of zeros).
void feed(tNcs* ps, const std::vector<float>& a, const std::vector<float>& b)
{
    const int F = ps->iFrameshift;
    TestRows<float> in(3, F);
    for (size_t s = 0; s + F <= a.size(); s += F)
    {
        for (int j = 0; j < F; ++j)
        {
            in.data[0][j] = a[s + j];
            in.data[1][j] = b[s + j];
        }
        TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(ps, in.ptr());
    }
}

}  // namespace

// At 22.05 kHz / 32 with the default 10 Hz the window holds 69 frames (2,208
// samples) and the correlation row 4,417 values.  Over two windows of a
// noise burst train and its copy delayed by D samples the delay is exactly
// -D / fs (the second channel lags), the speed 0.3 m / delay: 330.75 m/s in
// magnitude for D = 20.  D = 0 has no speed (0, flagged, never infinite);
// the largest lags, +-(L - 1), are found too (impulses at the window ends).
// The first window gives no delay yet.
TEST_F(NerveTest, DelayedCopyGivesDelayAndSpeedOverEveryLag)
{
    const int F = 32;
    const float fs = 22050.0f;
    writeNerveIni("");
    struct Case
    {
        const char* pcName;
        int D;        // second channel = first delayed by D samples
        bool bEnds;   // impulses at the two ends of the window instead of noise
    } cases[] = {
        {"D = 20", 20, false}, {"D = -20", -20, false}, {"D = 0", 0, false},
        {"D = 1", 1, false},   {"D = 331", 331, false}, {"lag -(L - 1)", 2207, true}, {"lag L - 1", -2207, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tNcs* ps = initSpeed(psRoot, psRootProfiler, F, fs, 2, 0);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->iBufferLength, 2208);
        ASSERT_EQ(2 * ps->iMaxLag + 1, 4417);
        const int n = 2 * ps->iBufferLength;
        std::vector<float> a(n, 0.0f), b(n, 0.0f);
        if (c.bEnds)
        {
            const int L = ps->iBufferLength;
            // b late by L - 1: a at the window's start, b at its end.
            (c.D > 0 ? a : b)[L] = 1.0f;
            (c.D > 0 ? b : a)[2 * L - 1] = 1.0f;
        }
        else
        {
            std::mt19937 gen(9);
            std::normal_distribution<float> noise(0.0f, 1.0f);
            // Margins on both sides wider than the largest delay of the table.
            const int iMargin = 400;
            std::vector<float> s(n + 2 * iMargin);
            for (float& v : s)
                v = noise(gen);
            for (int t = 0; t < n; ++t)
            {
                a[t] = s[t + iMargin];
                b[t] = s[t + iMargin - c.D];
            }
        }
        // The first window only fills the buffer: no correlation, no
        // delay, no speed, although its two channels are already the
        // delayed pair.
        const int L = ps->iBufferLength;
        feed(ps, std::vector<float>(a.begin(), a.begin() + L), std::vector<float>(b.begin(), b.begin() + L));
        EXPECT_EQ(ps->iNumBlocks, 1);
        EXPECT_EQ(ps->fDelay, 0.0f);
        EXPECT_FALSE(ps->bSpeedValid);
        EXPECT_EQ(ps->fConductionSpeed, 0.0f);
        feed(ps, std::vector<float>(a.begin() + L, a.end()), std::vector<float>(b.begin() + L, b.end()));
        EXPECT_EQ(ps->iNumBlocks, 2);
        EXPECT_FLOAT_EQ(ps->fDelay, -float(c.D) / fs);
        EXPECT_TRUE(std::isfinite(ps->fConductionSpeed));
        if (c.D == 0)
        {
            EXPECT_FALSE(ps->bSpeedValid);
            EXPECT_EQ(ps->fConductionSpeed, 0.0f);
        }
        else
        {
            EXPECT_TRUE(ps->bSpeedValid);
            EXPECT_NEAR(ps->fConductionSpeed, 0.3 / (-c.D / 22050.0), 1e-4 * std::fabs(0.3 / (c.D / 22050.0)));
        }
        if (c.D == 20)
        {
            EXPECT_NEAR(std::fabs(ps->fConductionSpeed), 330.75, 0.01);
        }
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps), 0);
    }
}

// A weakly correlated pair (0.3 of the first channel 57 samples late plus
// independent noise): the lag of the module's maximum equals the argmax of
// scipy.signal.correlate(a, b, 'full') minus N - 1, and the whole row equals
// scipy's within 1e-4 of its peak (float FFT of 4,096 points).
TEST_F(NerveTest, LagEqualsArgmaxOfScipyCorrelate)
{
    const int F = 32;
    writeNerveIni("fMinFrequency = 20\r\n");
    tNcs* ps = initSpeed(psRoot, psRootProfiler, F, 22050.0f, 1, 1);
    ASSERT_NE(ps, nullptr);
    const int N = ps->iBufferLength;
    const int n = 2 * N;
    std::mt19937 gen(21);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> s(n + 100), a(n), b(n);
    for (float& v : s)
        v = noise(gen);
    for (int t = 0; t < n; ++t)
    {
        a[t] = s[t + 100];
        b[t] = 0.3f * s[t + 100 - 57] + noise(gen);
    }
    feed(ps, a, b);
    std::vector<double> args = {double(N)};
    for (int r = 0; r < 2; ++r)
        args.insert(args.end(), ps->ppfSignalBuffer[r], ps->ppfSignalBuffer[r] + N);
    args.insert(args.end(), ps->ppfCrossCorrSignal[0], ps->ppfCrossCorrSignal[0] + ps->iNumLags);
    const char kScript[] = R"(
import sys, numpy as np, scipy.signal as s
v = np.array([float(x) for x in sys.argv[1:]])
N = int(v[0]); a = v[1:N + 1]; b = v[N + 1:2 * N + 1]; m = v[2 * N + 1:]
c = s.correlate(a, b, 'full')
print(np.argmax(c) - (N - 1))
print(np.max(np.abs(m - c)) / np.max(np.abs(c)))
)";
    const std::vector<double> r = python(kScript, numbersText(args));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], -57.0);
    EXPECT_FLOAT_EQ(ps->fDelay * 22050.0f, float(r[0]));
    EXPECT_LE(r[1], 1e-4);
    EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps), 0);
}

// Refused at init, with a level-3 message and nothing left behind: a lowest
// frequency of 0 or below, and fewer than two channels without the
// selection.  One channel with the selection is valid.
TEST_F(NerveTest, SpeedRefusesAMissingWindowOrSecondChannel)
{
    struct Case
    {
        const char* pcIni;
        int iEng, iMng;
        const char* pcMessage;  // null: created
    } cases[] = {
        {"fMinFrequency = 0\r\n", 2, 0, "gives no window"},
        {"fMinFrequency = -1\r\n", 2, 0, "gives no window"},
        {"", 1, 0, "two channels are needed"},
        {"", 0, 1, "two channels are needed"},
        {"bSigSelNCSEnabled = true\r\n", 1, 0, nullptr},
        {"", 1, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pcIni) + std::to_string(c.iEng) + std::to_string(c.iMng));
        writeNerveIni(c.pcIni);
        MessageCapture messages;
        tNcs* ps = initSpeed(psRoot, psRootProfiler, 32, 22050.0f, c.iEng, c.iMng);
        if (c.pcMessage != nullptr)
        {
            EXPECT_EQ(ps, nullptr);
            EXPECT_TRUE(messages.contains(c.pcMessage, 3)) << messages.dump();
            continue;
        }
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps), 0);
    }
}
