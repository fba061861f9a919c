#include "core/common/distmeas.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/noiseest.h"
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
