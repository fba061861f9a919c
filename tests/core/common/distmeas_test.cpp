#include "core/common/distmeas.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/noiseest.h"
#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_distmeas_test {

class DistmeasTest : public FilterTest
{
};

namespace
{

const float kFs = 44100.0f;
const double kC = 343.2;
const int kR = 64;

// A talker at the origin and four microphones on non-coplanar rays from it,
// each at a whole number of samples of travel time, so that the path
// differences the correlations find are exact.  The mirror factors reflect
// the array (and with it the talker, who stays at the origin): the recordings
// are the same, and so must be the distance.  Of the two roots of the
// multilateration the other one lies at 1.8 m for this array.
struct Array
{
    int delays[4] = {64, 70, 75, 80};
    double dirs[4][3] = {{1, 0, 0}, {0.8, 0.6, 0}, {0.6, 0, -0.8}, {0.6, -0.48, -0.64}};
    double mirror[3] = {1, 1, 1};
    double distance(int i) const { return delays[i] * kC / kFs; }
    double position(int i, int c) const { return distance(i) * dirs[i][c] * mirror[c]; }
    std::string ini() const
    {
        std::ostringstream s;
        s.precision(9);
        // A noise floor that falls quickly in the pauses and rises slowly.
        s << "DISTMEASNoiseestBasic NoiseestDecrease = 100\nDISTMEASNoiseestBasic NoiseestIncrease = 1\n";
        s << "DISTMEAS iNumDim = 3\n";
        for (int i = 0; i < 4; i++)
            for (int c = 0; c < 3; c++)
                s << "DISTMEAS ppfPosition " << i << " " << c << " = " << position(i, c) << "\n";
        return s.str();
    }
};

// Noise bursts of 1 s with 0.25 s pauses, received with 1/r amplitudes and
// the array's delays, over a faint independent background per microphone.
std::vector<std::vector<float>> record(const Array& a, int iSamples)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> s(static_cast<size_t>(iSamples));
    for (int n = 0; n < iSamples; n++)
        s[size_t(n)] = (n % int(1.25 * kFs)) < int(kFs) ? 0.5f * u(gen) : 0.0f;
    std::vector<std::vector<float>> x(4, std::vector<float>(static_cast<size_t>(iSamples)));
    for (int i = 0; i < 4; i++)
    {
        const float g = float(a.distance(0) / a.distance(i));
        for (int n = 0; n < iSamples; n++)
            x[size_t(i)][size_t(n)] = (n >= a.delays[i] ? g * s[size_t(n - a.delays[i])] : 0.0f) + 1e-4f * u(gen);
    }
    return x;
}

// Runs the frames and returns the distance output after the last one; the
// output starts at fStart.
float run(tTovixAlgCoreCommonDistmeas* ps, const std::vector<std::vector<float>>& x, int* piClosest,
          float fStart = 0.5f)
{
    Frames f(4, kR);
    float fDistance = fStart;
    const int iFrames = int(x[0].size()) / kR;
    for (int k = 0; k < iFrames; k++)
    {
        for (int i = 0; i < 4; i++)
            std::copy(x[size_t(i)].begin() + k * kR, x[size_t(i)].begin() + (k + 1) * kR, f.data[size_t(i)].begin());
        TovixAlgCoreCommonDistmeasProcess(ps, f.ptr(), &fDistance, piClosest);
    }
    return fDistance;
}

}  // namespace

// The level algorithm: with levels p ~ 1/r_c and q ~ 1/r_f and the path
// difference r_f - r_c, q (r_f - r_c) / (p - q) equals r_c.  After about 12 s
// of activity the smoothed estimate lies within +-5 %; multilateration from
// the three path differences to the closest microphone within +-10 %.
TEST_F(DistmeasTest, SyntheticArrayLevelAndMultilateration)
{
    const Array a;
    const std::vector<std::vector<float>> x = record(a, int(15 * kFs));
    struct Case
    {
        const char* switches;
        double tolerance;
    };
    const Case cases[] = {
        {"DISTMEAS bGpsAlgorithmEnabled = false\n", 0.05},
        {"DISTMEAS bLevelAlgorithmEnabled = false\n", 0.10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.switches);
        tTovixAlgCoreConfig* psConfig = loadConfigText(a.ini() + c.switches);
        tTovixAlgCoreCommonDistmeas* ps = TovixAlgCoreCommonDistmeasInitWith(psRoot, psRootProfiler, psConfig, kR, kFs, 4);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->fMaxMicDistance, 0.7444058, 1e-5);
        EXPECT_EQ(ps->iMaxLag, TovixAlgCoreMathRound(ps->fMaxMicDistance / 343.2f * kFs));
        // The output starts far from the talker (0.2 m), so a refused
        // multilateration would show.
        int iClosest = -1;
        const float fDistance = run(ps, x, &iClosest, 0.2f);
        EXPECT_EQ(iClosest, 0);
        EXPECT_EQ(ps->iIndexClosestMic, 0);
        EXPECT_EQ(ps->iIndexFarestMic, 3);
        EXPECT_NEAR(ps->ppfCorrArgMaxLag[0][3], 16.0f, 0.5f);
        EXPECT_NEAR(fDistance, a.distance(0), c.tolerance * a.distance(0));
        EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
    }
}

// Arrays of the other handedness (mirrored in z, or in all three
// coordinates) with the talker mirrored along: multilateration finds the
// talker within +-10 %, as for the array as built (previous test).
TEST_F(DistmeasTest, MirroredArraysGiveTheSameMultilateration)
{
    struct Case
    {
        const char* name;
        double mirror[3];
    };
    const Case cases[] = {
        {"mirrored in z", {1, 1, -1}}, {"point-reflected", {-1, -1, -1}}};
    const std::vector<std::vector<float>> x = record(Array(), int(15 * kFs));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Array a;
        for (int k = 0; k < 3; k++)
            a.mirror[k] = c.mirror[k];
        tTovixAlgCoreConfig* psConfig = loadConfigText(a.ini() + "DISTMEAS bLevelAlgorithmEnabled = false\n");
        tTovixAlgCoreCommonDistmeas* ps = TovixAlgCoreCommonDistmeasInitWith(psRoot, psRootProfiler, psConfig, kR, kFs, 4);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        // The output starts far from the talker (0.2 m): a refused root would
        // leave it there.
        int iClosest = -1;
        const float fDistance = run(ps, x, &iClosest, 0.2f);
        EXPECT_EQ(iClosest, 0);
        EXPECT_NEAR(fDistance, a.distance(0), 0.10 * a.distance(0));
        EXPECT_NEAR(ps->fEstDistMetGps, a.distance(0), 0.10 * a.distance(0));
        EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
    }
}

// Without "parksigpro.ini" the largest microphone distance is unknown: the
// warning, 0.16 m (21 lags at 44.1 kHz) and no multilateration.
TEST_F(DistmeasTest, WithoutConfigurationFile)
{
    const std::string folder = ::testing::TempDir() + "tovix_distmeas_empty/";
    std::system(("mkdir -p " + folder).c_str());
    ScopedConfigPath path(folder);
    MessageCapture cap;
    tTovixAlgCoreCommonDistmeas* ps = TovixAlgCoreCommonDistmeasInit(psRoot, psRootProfiler, kR, kFs, 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("Default maximal Lag in meters of 0.16 m is used", TOVIX_MESSAGE_WARNING)) << cap.dump();
    EXPECT_FLOAT_EQ(ps->fMaxMicDistance, 0.16f);
    EXPECT_EQ(ps->iMaxLag, 21);
    EXPECT_EQ(ps->bGpsAlgorithmEnabled, 0);
    EXPECT_EQ(ps->bLevelAlgorithmEnabled, 1);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_NE(ps->psBandpass, nullptr);
    EXPECT_NE(ps->psNoiseest, nullptr);
    // Default positions: x = 0.1 i.
    EXPECT_FLOAT_EQ(ps->ppfPosition[3][0], 0.3f);
    EXPECT_NEAR(ps->fSmCorrDuringActivity, 1.0 - std::pow(10.0, -0.3 / 20.0 * 64 / 44100.0), 1e-7);
    EXPECT_EQ(TovixAlgCoreCommonDistmeasReset(ps), 0);
    EXPECT_FLOAT_EQ(ps->fEstDistMetBasic, 0.6f);
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
}

// Settings that cannot work are refused with their message; three
// microphones fall back to the level algorithm.
TEST_F(DistmeasTest, RefusedSettingsAndFallbacks)
{
    const Array a;
    struct Case
    {
        int mics;
        const char* text;
        bool ok;
        const char* message;
        int level;
    };
    const Case cases[] = {
        {1, "", false, "Function not implemented for less than 2 microphones.", TOVIX_MESSAGE_ERROR},
        {4, "DISTMEAS iNumDim = 2\n", false, "Function not implemented for dimension other than 3D.", TOVIX_MESSAGE_ERROR},
        {4, "DISTMEAS bGpsAlgorithmEnabled = false\nDISTMEAS bLevelAlgorithmEnabled = false\n", false,
         "No algorithm is selected", TOVIX_MESSAGE_ERROR},
        {4, "DISTMEAS bNoiseestimationEnabled = false\n", false, "DISTMEAS bNoiseestimationEnabled = false cannot be used",
         TOVIX_MESSAGE_ERROR},
        {3, "DISTMEAS bLevelAlgorithmEnabled = false\n", true,
         "GPS algorithm not implemented for less than 4 mics, level algorithm is used.", TOVIX_MESSAGE_INFO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreConfig* psConfig = loadConfigText(c.text + a.ini());
        MessageCapture cap;
        tTovixAlgCoreCommonDistmeas* ps =
            TovixAlgCoreCommonDistmeasInitWith(psRoot, psRootProfiler, psConfig, kR, kFs, c.mics);
        TovixAlgCoreConfigFree(psConfig);
        EXPECT_EQ(ps != nullptr, c.ok);
        EXPECT_TRUE(cap.contains(std::string("Distance measurement: ") + c.message, c.level)) << cap.dump();
        if (ps != nullptr)
        {
            EXPECT_EQ(ps->bGpsAlgorithmEnabled, 0);
            EXPECT_EQ(ps->bLevelAlgorithmEnabled, 1);
            EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
        }
    }
}

}  // namespace core_common_distmeas_test

namespace core_common_distmeas_test {

namespace
{

// Everything a frame leaves behind, hashed: the output, the closest
// microphone, the smoothed lags, every correlation row (smoothed, normalised,
// maximum marks), the sample ring with its index and the level state.
void hashFrame(Fnv& h, const tTovixAlgCoreCommonDistmeas* ps, float fDistance, int iClosest)
{
    const int M = ps->iNumChannels, W = 2 * ps->iMaxLag + 1;
    h.value(fDistance);
    h.value(iClosest);
    h.value(ps->bSpeechAct);
    h.value(ps->iIndexFarestMic);
    h.value(ps->fEstDistMetBasic);
    h.value(ps->fEstDistMetGps);
    h.value(ps->iCorrMemIndex);
    for (int i = 0; i < M; i++)
    {
        h.add(ps->ppfCorrArgMaxLag[i], sizeof(float) * size_t(M));
        h.add(ps->ppfCorrMem[i], sizeof(float) * size_t(W));
        h.value(ps->pfPowerDuringActivity[i]);
        for (int j = 0; j < M; j++)
        {
            h.add(ps->pppfCorr[i][j], sizeof(float) * size_t(W));
            h.add(ps->pppfCorrNorm[i][j], sizeof(float) * size_t(W));
            h.add(ps->pppfCorrMax[i][j], sizeof(float) * size_t(W));
        }
    }
}

struct DigestCase
{
    int mics;
    int frame;
    double span;        // m, 0: no configuration
    const char* extra;  // further settings
    uint64_t digest;
};

// Microphones on rays from the first one; the second and the third are the
// span apart.
std::string spanIni(int M, double span, const char* extra)
{
    const double dirs[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0.5}, {0.2, 0.6, 0.1}};
    std::ostringstream s;
    s.precision(9);
    s << "DISTMEASNoiseestBasic NoiseestDecrease = 100\nDISTMEASNoiseestBasic NoiseestIncrease = 1\n";
    s << "DISTMEAS iNumDim = 3\n" << extra;
    for (int i = 0; i < M; i++)
        for (int c = 0; c < 3; c++)
            s << "DISTMEAS ppfPosition " << i << " " << c << " = " << span / std::sqrt(2.0) * dirs[i][c] << "\n";
    return s.str();
}

// Runs 300 frames of delayed noise bursts and returns the digest of every
// frame's state; *piActive counts the active frames.  Activity is set
// through the noise floor before each frame (far below or far above the
// signal), so active and pause frames alternate in runs of different
// lengths; a reset comes after two thirds.
uint64_t digestRun(tTovixAlgCoreCommonDistmeas* ps, int* piActive)
{
    const int M = ps->iNumChannels, N = ps->iFrameshift, kFrames = 300;
    const int delays[5] = {0, 5, 9, 14, 3};
    const int iTotal = kFrames * N + 32;
    std::vector<float> src = noise(iTotal, 77), bg = noise(iTotal * M, 78);
    for (int n = 0; n < iTotal; n++)
        src[size_t(n)] *= (n % 3500) < 2000 ? 0.5f : 0.0f;
    Frames f(M, N);
    Fnv h;
    float fDistance = 0.4f;
    int iClosest = -1;
    *piActive = 0;
    for (int k = 0; k < kFrames; k++)
    {
        if (k == 2 * kFrames / 3)
            TovixAlgCoreCommonDistmeasReset(ps);
        for (int i = 0; i < M; i++)
            for (int n = 0; n < N; n++)
            {
                const int t = k * N + n + 16 - delays[i];
                f.data[size_t(i)][size_t(n)] = src[size_t(t)] / float(1 + i) + 1e-3f * bg[size_t(i * iTotal + t)];
            }
        const float fFloor = (k % 11) < 7 ? 1e-6f : 1e6f;
        for (int i = 0; i < M; i++)
            ps->psNoiseest->ppfNoiseEstMag[i][0] = fFloor;
        TovixAlgCoreCommonDistmeasProcess(ps, f.ptr(), &fDistance, &iClosest);
        *piActive += ps->bSpeechAct ? 1 : 0;
        hashFrame(h, ps, fDistance, iClosest);
    }
    return h.h;
}

}  // namespace

// Every output and state of the frame, bit for bit, over arrays of two to
// five microphones, frame lengths shorter and longer than the lag window,
// odd sizes, with and without band-pass and configuration, and in each
// instruction set the machine offers: digests of the results as they were
// first computed.  A change of arithmetic order anywhere shows here.
TEST_F(DistmeasTest, ResultsStayBitForBitTheSame)
{
    const DigestCase cases[] = {
        {4, 64, 0.7444058, "", 0x4483855b9ccb1436ull},
        {4, 256, 0.30, "DISTMEAS bBandpassFilterEnabled = false\n", 0xdf524a504439b73eull},
        {4, 64, 0.74, "DISTMEAS bBandpassFilterEnabled = false\nDISTMEAS bLevelAlgorithmEnabled = false\n", 0x431cdde8790c0681ull},
        {2, 100, 0.05, "DISTMEAS bGpsAlgorithmEnabled = false\n", 0x6d9a51ff873f0d47ull},
        {5, 17, 0.20, "DISTMEAS fWeightingGpsAlgorithm = 0.5\nDISTMEAS fWeightingLevelAlgorithm = 0.5\n", 0x83c1c1e65b037f63ull},
        {3, 64, 0.0, "", 0x5533e6b5b5e6cf51ull},
    };
    const int iBest = TovixPalGetIsa();
    for (int isa = iBest; isa >= TOVIX_PAL_ISA_PLAIN; isa--)
    {
        TovixPalLimitIsa(isa);
        for (const DigestCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "isa " << isa << ", " << c.mics << " mics, frame " << c.frame
                                              << ", span " << c.span << ", " << c.extra);
            tTovixAlgCoreConfig* psConfig = c.span > 0.0 ? loadConfigText(spanIni(c.mics, c.span, c.extra)) : nullptr;
            tTovixAlgCoreCommonDistmeas* ps =
                TovixAlgCoreCommonDistmeasInitWith(psRoot, psRootProfiler, psConfig, c.frame, kFs, c.mics);
            TovixAlgCoreConfigFree(psConfig);
            ASSERT_NE(ps, nullptr);
            TovixAlgCoreCommonDistmeasReset(ps);
            int iActive = 0;
            const uint64_t uDigest = digestRun(ps, &iActive);
            EXPECT_GT(iActive, 20);
            EXPECT_LT(iActive, 280);
            EXPECT_EQ(uDigest, c.digest) << "0x" << std::hex << uDigest << std::dec << "ull, lags " << 2 * ps->iMaxLag + 1;
            EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
        }
    }
    TovixPalLimitIsa(iBest);
}

}  // namespace core_common_distmeas_test
