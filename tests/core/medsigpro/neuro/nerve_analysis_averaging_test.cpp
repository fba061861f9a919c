// Nerve averaging: window lengths, the edge rule (rising crossings of half
// the generator's pulse height, the sample before kept across frames), the
// whole process against a numpy model, and the noise reduction of N
// aligned windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/neuro/nerve_analysis_averaging.h"
#include "nerve_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysisAveraging tAvg;

tAvg* initAveraging(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, int F, float fs, int iEng, int iMng)
{
    return TovixAlgCoreNeuroNerveAnalysisAveragingInit(psRoot, psProf, F, fs, iEng, iMng);
}

void writeFloats(const std::string& path, const std::vector<float>& values)
{
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float)));
}

}  // namespace

// L = ceil(fs / (fMinFrequency F)) F: 87 frames at 22.05 kHz / 32 and at
// 44.1 kHz / 64 with the default 8 Hz; 69 frames at 10 Hz.  A lowest
// frequency of 0 or below (or a window beyond 10 s) is refused at init
// with a level-3 message rather than dividing by zero.
TEST_F(NerveTest, AveragingWindowFollowsTheLowestFrequencyAndRefusesNone)
{
    struct Case
    {
        float fs;
        int F;
        const char* pcMin;  // value of fMinFrequency, or null: no key
        int iFrames;        // 0: refused
    } cases[] = {
        {22050.0f, 32, nullptr, 87}, {44100.0f, 64, nullptr, 87}, {22050.0f, 32, "10", 69},
        {22050.0f, 32, "0", 0},      {22050.0f, 32, "-3", 0},     {22050.0f, 32, "0.0001", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcMin ? c.pcMin : "default");
        writeNerveIni(c.pcMin ? std::string("fMinFrequency = ") + c.pcMin + "\r\n" : std::string());
        MessageCapture messages;
        tAvg* ps = initAveraging(psRoot, psRootProfiler, c.F, c.fs, 1, 1);
        if (c.iFrames == 0)
        {
            EXPECT_EQ(ps, nullptr);
            EXPECT_TRUE(messages.contains("gives no averaging window", 3)) << messages.dump();
            continue;
        }
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumFrames, c.iFrames);
        EXPECT_EQ(ps->iBufferLength, c.iFrames * c.F);
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisAveragingFree(ps), 0);
    }
}

// Frames of four trigger samples; the count of edges after all frames.  A
// pulse straddling a frame boundary counts once, a falling edge and a pulse
// still high at a frame start never, and the height comes from the
// generator when the owner points at it (the file's 1.0 would see every 5.0
// pulse, and the generator's 5.0 no 1.0 pulse).
TEST_F(NerveTest, AveragingCountsRisingCrossingsOfHalfTheHeight)
{
    struct Case
    {
        const char* pcName;
        std::vector<float> trigger;  // a multiple of 4 samples
        float fGenerator;            // height of the generator, 0: none (the file's 1.0)
        int iEdges;
    } cases[] = {
        {"pulse inside a frame", {0, 1, 1, 0, 0, 0, 0, 0}, 0.0f, 1},
        {"pulse straddling a boundary", {0, 0, 1, 1, 1, 1, 0, 0}, 0.0f, 1},
        {"high from the first sample", {1, 1, 1, 1, 1, 1, 1, 1}, 0.0f, 1},
        {"two pulses in two frames", {0, 1, 0, 0, 0, 1, 1, 0}, 0.0f, 2},
        {"half height exactly", {0, 0.5f, 0, 0, 0.49f, 0, 0, 0}, 0.0f, 1},
        {"generator height 5 seen", {0, 5, 5, 0, 0, 0, 5, 5, 5, 5, 0, 0}, 5.0f, 2},
        {"generator height 5, pulses of 1 not", {0, 1, 1, 0, 0, 1, 1, 0}, 5.0f, 0},
        {"file height 1, pulses of 5", {0, 5, 5, 0, 0, 0, 0, 0}, 0.0f, 1},
        {"only a falling edge", {1, 1, 0, 0, 0, 0, 0, 0}, 0.0f, 1},
        {"falling edge after a pulse", {0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 0.0f, 2},
    };
    writeNerveIni("fMinFrequency = 250\r\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tAvg* ps = initAveraging(psRoot, psRootProfiler, 4, 1000.0f, 1, 0);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->fAmplitude, 1.0f);
        T_FLOAT fGenerator = c.fGenerator;
        if (c.fGenerator > 0.0f)
            ps->pfTriggerAmplitude = &fGenerator;
        TestRows<float> in(1, 4), out(1, 4), trig(1, 4);
        for (size_t s = 0; s < c.trigger.size(); s += 4)
        {
            for (int j = 0; j < 4; ++j)
                trig.data[0][j] = c.trigger[s + j];
            TovixAlgCoreNeuroNerveAnalysisAveragingProcess(ps, in.ptr(), out.ptr(), trig.ptr());
        }
        EXPECT_EQ(ps->iNumAverages, c.iEdges);
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisAveragingFree(ps), 0);
    }
}

// 400 frames of 2 ENG and 2 MNG rows (the MNG rows equal to the ENG rows)
// with pulses of height 5 every 53 samples (so edges fall anywhere in a
// frame and the windows wrap the ring anywhere), against a numpy model of the
// ring, the rising-crossing rule, the sums in time order and the play-out:
// every output sample within 1e-6 of the model (float sums of at most 50
// windows of values below 4), and the MNG means equal to the ENG means bit
// for bit.  After a reset the next edge starts a new mean.
TEST_F(NerveTest, AveragingEqualsNumpyModel)
{
    const int F = 8, E = 2, M = 2, frames = 400;
    const float fs = 1000.0f;
    writeNerveIni("fMinFrequency = 9\r\n");  // 112 samples: 14 frames
    tAvg* ps = initAveraging(psRoot, psRootProfiler, F, fs, E, M);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iBufferLength, 112);
    T_FLOAT fHeight = 5.0f;
    ps->pfTriggerAmplitude = &fHeight;
    const int n = frames * F;
    std::vector<float> x(E * n), trig(n), y((E + M) * n);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (float& v : x)
        v = noise(gen);
    for (int t = 0; t < n; ++t)
        trig[t] = (t % 53) >= 3 && (t % 53) < 9 ? 5.0f : 0.0f;
    TestRows<float> in(E + M, F), out(E + M, F), tr(1, F);
    const int iResetFrame = 250;
    for (int f = 0; f < frames; ++f)
    {
        if (f == iResetFrame)
            TovixAlgCoreNeuroNerveAnalysisAveragingReset(ps);
        for (int j = 0; j < F; ++j)
        {
            for (int r = 0; r < E; ++r)
                in.data[r][j] = in.data[E + r][j] = x[r * n + f * F + j];
            tr.data[0][j] = trig[f * F + j];
        }
        TovixAlgCoreNeuroNerveAnalysisAveragingProcess(ps, in.ptr(), out.ptr(), tr.ptr());
        for (int r = 0; r < E + M; ++r)
            for (int j = 0; j < F; ++j)
                y[r * n + f * F + j] = out.data[r][j];
    }
    for (int r = 0; r < E; ++r)
        for (int t = 0; t < n; ++t)
            ASSERT_EQ(y[(E + r) * n + t], y[r * n + t]) << "row " << r << " sample " << t;
    writeFloats(m_folder + "x.f32", x);
    writeFloats(m_folder + "trig.f32", trig);
    const char kScript[] = R"(
import sys, numpy as np
folder, F, E, L, R = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
x = np.fromfile(folder + 'x.f32', dtype=np.float32).astype(float).reshape(E, -1)
trig = np.fromfile(folder + 'trig.f32', dtype=np.float32).astype(float)
n = x.shape[1]
hist = np.zeros((E, n + L))          # the input with L zeros before it
hist[:, L:] = x
sums = np.zeros((E, L)); means = np.zeros((E, L)); count = 0; read = 0; prev = 0.0
y = np.zeros((E, n))
for f in range(n // F):
    if f == R:
        sums[:] = 0; means[:] = 0; count = 0
    s = f * F
    edge = False
    for i in range(F):
        if prev < 2.5 and trig[s + i] >= 2.5:
            edge = True
            break
        prev = trig[s + i]
    prev = trig[s + F - 1]
    if edge:
        count += 1; read = 0
        sums += hist[:, s:s + L]     # the L samples before this frame
        means = sums / count
    y[:, s:s + F] = means[:, read:read + F]
    read = (read + F) % L
print(count)
print(np.max(np.abs(y)))
np.save(folder + 'y.npy', y)
print(*y.ravel())
)";
    const std::vector<double> r = python(kScript, m_folder + " 8 2 112 " + std::to_string(iResetFrame));
    ASSERT_EQ(r.size(), size_t(2 + E * n));
    EXPECT_EQ(ps->iNumAverages, int(r[0]));
    EXPECT_GT(ps->iNumAverages, 20);
    EXPECT_GT(r[1], 0.1);
    double dMax = 0.0;
    for (int k = 0; k < E * n; ++k)
        dMax = std::max(dMax, std::fabs(double(y[k]) - r[2 + k]));
    std::printf("largest difference to the numpy model: %.3g over %d edges\n", dMax, ps->iNumAverages);
    EXPECT_LE(dMax, 1e-6);
    EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisAveragingFree(ps), 0);
}

// 100 edges 88 frames apart at 22.05 kHz / 32 (L = 87 frames, so the
// windows are disjoint and aligned to the frames) on 8 channels of unit
// white noise: the noise power of the means is 10 log10(100) = 20 dB below
// that of the input; the estimate over 8 x 2,784 samples has a spread of
// 0.07 dB, so 20.0 +- 0.5 dB holds with a wide margin.
TEST_F(NerveTest, HundredAlignedEdgesLowerTheNoiseByTwentyDb)
{
    const int F = 32, C = 8;
    writeNerveIni("");
    tAvg* ps = initAveraging(psRoot, psRootProfiler, F, 22050.0f, 4, 4);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iBufferLength, 2784);
    TestRows<float> in(C, F), out(C, F), tr(1, F);
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    double dIn = 0.0;
    long lIn = 0;
    for (int f = 0; f < 100 * 88; ++f)
    {
        for (auto& row : in.data)
            for (float& v : row)
            {
                v = noise(gen);
                dIn += double(v) * v;
                ++lIn;
            }
        for (int j = 0; j < F; ++j)
            tr.data[0][j] = (f % 88 == 87) && j < 22 ? 1.0f : 0.0f;
        TovixAlgCoreNeuroNerveAnalysisAveragingProcess(ps, in.ptr(), out.ptr(), tr.ptr());
    }
    ASSERT_EQ(ps->iNumAverages, 100);
    double dOut = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < ps->iBufferLength; ++k)
            dOut += double(ps->ppfOutputBufferEng[r][k]) * ps->ppfOutputBufferEng[r][k] +
                    double(ps->ppfOutputBufferMng[r][k]) * ps->ppfOutputBufferMng[r][k];
    const double dDrop = 10.0 * std::log10((dIn / lIn) / (dOut / (C * ps->iBufferLength)));
    std::printf("noise drop after 100 edges: %.3f dB\n", dDrop);
    EXPECT_NEAR(dDrop, 20.0, 0.5);
    EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisAveragingFree(ps), 0);
}
