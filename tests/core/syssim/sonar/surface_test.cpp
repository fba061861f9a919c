// The moving sea surface: depth grids against a double-precision numpy model
// fed the same Gaussian numbers (within 1e-4 H), the period of one injected
// wave component from its zero crossings (1 %), the energy-weighted mean
// direction of the waves (5 degrees), depths within [0, H], the roughness
// figures against the grid's own statistics (1e-5 m), one spectrum rebuild
// per settled wind change, the surface depth query, and the edge cases (no
// wind, light wind, a box too small for the FFT), the grid a view holds
// while frames run, and a direction change between the two frames one
// transform serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/surface.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_surface_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;

const float kRate = 48000.0f;
const int kShift = 1024;
const int kFft = 2048;
const double kPi = 3.14159265358979323846;

struct Sea
{
    int rx, ry;
    float x, y;
    float wind, direction, sigma;
    float z = 100.0f;
};

class SurfaceTest : public CoreRootTest
{
protected:
    tEnv* init(const Sea& s, const std::string& extra = "")
    {
        std::ostringstream text;
        text << "SonarSimEnvSurfaceenabled = 1\nSonarSimEnvSurfaceGraphResolutionX = " << s.rx
             << "\nSonarSimEnvSurfaceGraphResolutionY = " << s.ry << "\nSonarSimEnvEnvironmentalSizeX[m] = " << s.x
             << "\nSonarSimEnvEnvironmentalSizeY[m] = " << s.y
             << "\nSonarSimEnvEnvironmentalSizeZ[m] = " << s.z << "\nSonarSimEnvCurrentWindSpeed[m/s] = " << s.wind
             << "\nSonarSimEnvWindDirection[deg] = " << s.direction
             << "\nSonarSimEnvWindDirectionStandardDeviation = " << s.sigma << "\n"
             << extra;
        writeConfigFile("syssim.ini", text.str());
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tEnv* ps = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env", "Environment",
                                                          "SonarSim", kShift, kRate, kFft);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
    // Gaussian numbers of our own through the test hook, the spectrum rebuilt
    // and the time back at 0.
    void feed(tEnv* ps, const std::vector<tTovixAlgCoreComplex>& xi)
    {
        TovixAlgCoreSyssimSonarSurfaceSetGaussianNumbers(ps->psSurface, xi.data());
        TovixAlgCoreSyssimSonarSurfaceComputeSpectrum(ps->psSurface);
        TovixAlgCoreSyssimSonarEnvironmentReset(ps);
    }
    void writeRaw(const std::string& name, const void* pv, size_t iBytes)
    {
        FILE* f = std::fopen((m_folder + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(pv, 1, iBytes, f), iBytes);
        std::fclose(f);
    }
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/surface_ref.py");
        EXPECT_FALSE(script.empty());
        return runPythonScript(script, m_folder + "surface_ref.py", args);
    }
    static std::vector<tTovixAlgCoreComplex> gaussian(int n, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::normal_distribution<float> normal;
        std::vector<tTovixAlgCoreComplex> xi(n);
        for (auto& v : xi)
            v = {normal(rng), normal(rng)};
        return xi;
    }
};

double frameTime(int iFrame)
{
    return double(iFrame) * (double(float(kShift) / kRate)) * 5.0;
}

class SurfaceModelTest : public SurfaceTest, public ::testing::WithParamInterface<Sea>
{
};

// Frames through the environment against the numpy model at chosen frames;
// every frame: depths in [0, H], roughness equal to the grid's statistics,
// the surface query equal to the grid at grid points and bilinear between.
TEST_P(SurfaceModelTest, MatchesTheNumpyModel)
{
    const Sea s = GetParam();
    tEnv* ps = init(s);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSurface, nullptr);
    const float fH = ps->fSurfaceThreshold;
    ASSERT_EQ(fH, s.wind / 30.0f * 20.0f);
    const int n = s.rx * s.ry;
    const std::vector<tTovixAlgCoreComplex> xi = gaussian(n, 11u + unsigned(s.rx));
    writeRaw("xi.c64", xi.data(), xi.size() * sizeof(tTovixAlgCoreComplex));
    feed(ps, xi);
    // 255: the longest run of per-frame phasor steps; 256: a fresh start.
    const std::vector<int> checked = {0, 1, 57, 255, 256, 300};
    std::ostringstream args;
    args << "model " << m_folder << " " << s.rx << " " << s.ry << " " << s.x << " " << s.y << " " << s.wind << " "
         << s.direction << " " << s.sigma << " " << fH;
    for (int f : checked)
        args << " " << frameTime(f);
    ASSERT_EQ(python(args.str()), "ok\n");
    const std::vector<double> ref = readRawValues<double>(m_folder + "depth.f64");
    ASSERT_EQ(ref.size(), checked.size() * size_t(n));

    size_t iChecked = 0;
    double dWorst = 0.0;
    for (int f = 0; f <= checked.back(); ++f)
    {
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        T_FLOAT** ppf = ps->psSurface->ppfCurrentSurface;
        double dAbs = 0.0, dSq = 0.0;
        for (int x = 0; x < s.rx; ++x)
            for (int y = 0; y < s.ry; ++y)
            {
                ASSERT_GE(ppf[x][y], 0.0f);
                ASSERT_LE(ppf[x][y], fH);
                const double d = double(ppf[x][y]) - 0.5 * fH;
                dAbs += std::fabs(d);
                dSq += d * d;
            }
        EXPECT_NEAR(ps->fSurfaceRoughnessMeanAbs, dAbs / n, 1e-5);
        EXPECT_NEAR(ps->fSurfaceRoughnessRms, std::sqrt(dSq / n), 1e-5);
        EXPECT_EQ(ps->fMeanSurfaceLevel, 0.5f * fH);
        if (iChecked < checked.size() && f == checked[iChecked])
        {
            for (int x = 0; x < s.rx; ++x)
                for (int y = 0; y < s.ry; ++y)
                {
                    const double d = std::fabs(ppf[x][y] - ref[iChecked * n + size_t(x) * s.ry + y]);
                    dWorst = std::max(dWorst, d);
                    ASSERT_LE(d, 1e-4 * fH) << "frame " << f << " at " << x << ", " << y;
                }
            ++iChecked;
        }
    }
    EXPECT_EQ(iChecked, checked.size());
    RecordProperty("worst_difference_per_H", std::to_string(dWorst / fH));
    // Surface queries: at grid points the grid, between them bilinear.
    T_FLOAT** ppf = ps->psSurface->ppfCurrentSurface;
    const float sx = ps->fSurfaceGridStepX, sy = ps->fSurfaceGridStepY;
    EXPECT_NEAR(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 3 * sx, 5 * sy, 'S'), ppf[3][5], 1e-5 * fH);
    const float q = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 3.25f * sx, 5.5f * sy, 'S');
    const double e = 0.75 * 0.5 * (ppf[3][5] + ppf[3][6]) + 0.25 * 0.5 * (ppf[4][5] + ppf[4][6]);
    EXPECT_NEAR(q, e, 1e-5 * fH);
    // Switched off, the surface is the mean plane (from the next frame's
    // copy of the switches on).
    ps->bSurfaceenabled = 0;
    EXPECT_NEAR(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 3 * sx, 5 * sy, 'S'), ppf[3][5], 1e-5 * fH);
    TovixAlgCoreSyssimSonarEnvironmentTakeSettings(ps);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 3 * sx, 5 * sy, 'S'), 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, SurfaceModelTest,
                         ::testing::Values(Sea{32, 48, 400.0f, 300.0f, 15.0f, 60.0f, 40.0f},
                                           Sea{15, 20, 300.0f, 400.0f, 9.0f, 350.0f, 25.0f},
                                           Sea{128, 128, 500.0f, 500.0f, 24.0f, 200.0f, 40.0f}));

// The frame's loops run four or eight floats at a time where the processor
// offers it, with plain loops for the remainders: a grid whose rows and
// point count are no multiple of 8 gives the same depths on every
// instruction set (within 1e-5 H: the vector layer's complex product may
// fuse its multiply-adds), over 300 frames with one fresh start at 256.
TEST_F(SurfaceTest, EveryInstructionSetGivesTheSameSurface)
{
    const Sea s{21, 20, 400.0f, 300.0f, 15.0f, 60.0f, 40.0f};
    const int n = s.rx * s.ry;
    const std::vector<int> checked = {1, 255, 256, 300};
    std::vector<std::vector<float>> first;
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    // The best set comes back also when an assertion ends the test early.
    struct IsaRestore
    {
        int isa;
        ~IsaRestore() { TovixPalLimitIsa(isa); }
    } restore{iBest};
    for (int isa = iBest; isa >= TOVIX_PAL_ISA_PLAIN; --isa)
    {
        SCOPED_TRACE(isa);
        TovixPalLimitIsa(isa);
        tEnv* ps = init(s);
        ASSERT_NE(ps, nullptr);
        feed(ps, gaussian(n, 3u));
        const float fH = ps->fSurfaceThreshold;
        std::vector<std::vector<float>> grids;
        for (int f = 0; f <= checked.back(); ++f)
        {
            TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
            if (std::find(checked.begin(), checked.end(), f) == checked.end())
                continue;
            std::vector<float> g(static_cast<size_t>(n));
            for (int x = 0; x < s.rx; ++x)
                for (int y = 0; y < s.ry; ++y)
                    g[size_t(x) * s.ry + y] = ps->psSurface->ppfCurrentSurface[x][y];
            grids.push_back(g);
        }
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
        if (first.empty())
        {
            first = grids;
            continue;
        }
        for (size_t i = 0; i < grids.size(); ++i)
            for (int k = 0; k < n; ++k)
            {
                ASSERT_NEAR(grids[i][k], first[i][k], 1e-5 * fH) << "frame " << checked[i] << ", point " << k;
                ASSERT_GE(grids[i][k], 0.0f);
                ASSERT_LE(grids[i][k], fH);
            }
    }
}

// One wave component along the wind: at a fixed point the depth oscillates
// with five times w = sqrt(g k tanh k); its period from the zero crossings
// of h - H/2 within 1 %.
TEST_F(SurfaceTest, OneComponentRunsWithTheDispersionRelation)
{
    const Sea s{32, 16, 400.0f, 300.0f, 15.0f, 0.0f, 40.0f};
    tEnv* ps = init(s);
    ASSERT_NE(ps, nullptr);
    std::vector<tTovixAlgCoreComplex> xi(size_t(s.rx * s.ry), tTovixAlgCoreComplex{0.0f, 0.0f});
    // Stored row 3 holds kx = 3 * 2 pi / X; stored column 0 holds ky = 0.
    xi[3 * s.ry + 0] = {1.0f, 0.5f};
    feed(ps, xi);
    const double k = 3.0 * 2.0 * kPi / s.x;
    const double dOmega = 5.0 * std::sqrt(9.81 * k * std::tanh(k));
    const double dExpected = 2.0 * kPi / dOmega;
    const double dFrame = double(float(kShift) / kRate);
    const double dHalf = 0.5 * ps->fSurfaceThreshold;
    std::vector<double> crossings;
    double dPrev = 0.0;
    for (int f = 0; f < 1400; ++f)
    {
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        const double v = ps->psSurface->ppfCurrentSurface[0][0] - dHalf;
        if (f > 0 && ((dPrev < 0.0) != (v < 0.0)))
            crossings.push_back((f - 1 + dPrev / (dPrev - v)) * dFrame);
        dPrev = v;
    }
    ASSERT_GE(crossings.size(), 4u);
    const double dPeriod = 2.0 * (crossings.back() - crossings.front()) / double(crossings.size() - 1);
    EXPECT_NEAR(dPeriod, dExpected, 0.01 * dExpected);
    RecordProperty("period_s", std::to_string(dPeriod));
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// The energy of the waves lies around the wind axis: the energy-weighted
// mean of the doubled wave-number angles of |fft2(h - mean)|^2 (numpy)
// within 5 degrees of the wind direction (taken modulo 180), for sigma = 40.
TEST_F(SurfaceTest, WavesRunAlongTheWind)
{
    for (float fDirection : {60.0f, 200.0f, 350.0f})
    {
        const Sea s{128, 128, 400.0f, 400.0f, 5.0f, fDirection, 40.0f};
        tEnv* ps = init(s);
        ASSERT_NE(ps, nullptr);
        feed(ps, gaussian(s.rx * s.ry, 5u));
        for (int f = 0; f < 30; ++f)
            TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        std::vector<double> h(size_t(s.rx * s.ry));
        for (int x = 0; x < s.rx; ++x)
            for (int y = 0; y < s.ry; ++y)
                h[size_t(x) * s.ry + y] = ps->psSurface->ppfCurrentSurface[x][y];
        writeRaw("h.f64", h.data(), h.size() * sizeof(double));
        std::ostringstream args;
        args << "direction " << m_folder << " " << s.rx << " " << s.ry << " " << s.x << " " << s.y;
        const double dAxis = std::stod(python(args.str()));
        double dDiff = std::fmod(std::fabs(dAxis - std::fmod(fDirection, 180.0f)), 180.0);
        dDiff = std::min(dDiff, 180.0 - dDiff);
        EXPECT_LE(dDiff, 5.0) << "wind " << fDirection << ", waves along " << dAxis;
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
    }
}

// A wind change made in two successive frames rebuilds the spectrum once,
// in the frame after the second change; a direction change redirects the
// same sea once it settles; nothing is rebuilt for a switched-off surface.
TEST_F(SurfaceTest, SettledWindChangeRebuildsTheSpectrumOnce)
{
    tEnv* ps = init(Sea{32, 32, 500.0f, 500.0f, 15.0f, 60.0f, 40.0f});
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSyssimSonarSurface* psS = ps->psSurface;
    const int iStart = psS->iSpectrumCount;
    std::vector<int> counts;
    for (int f = 0; f < 2000; ++f)
    {
        if (f == 500)
            ps->fCurrentWindSpeed = 10.0f;
        if (f == 501)
            ps->fCurrentWindSpeed = 12.0f;
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        counts.push_back(psS->iSpectrumCount - iStart);
    }
    EXPECT_EQ(counts[501], 0);
    EXPECT_EQ(counts[502], 1);
    EXPECT_EQ(counts[1999], 1);
    EXPECT_EQ(ps->bWindSpeedChanged, 0);

    // Direction: the directional product follows once the value settles.
    const tTovixAlgCoreComplex cBefore = psS->pcTimeSurfaceSpectrum[5 * 32 + 1];
    ps->fWindDirection = 240.0f;
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_EQ(psS->pcTimeSurfaceSpectrum[5 * 32 + 1].re, cBefore.re);
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_NE(psS->pcTimeSurfaceSpectrum[5 * 32 + 1].re, cBefore.re);
    EXPECT_EQ(psS->iSpectrumCount - iStart, 1);

    ps->bSurfaceenabled = 0;
    ps->fCurrentWindSpeed = 20.0f;
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_EQ(psS->iSpectrumCount - iStart, 1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// One transform serves two frames; a direction change that settles in either
// frame of such a pair starts afresh: from the frame after it on, the depths
// equal those of a surface made with the new direction from the start (the
// same Gaussian numbers, the same frame count) within 1e-5 H, in both frames
// of every later pair.
TEST_F(SurfaceTest, DirectionChangeWithinAPairStartsAfresh)
{
    const Sea s{24, 20, 400.0f, 300.0f, 15.0f, 60.0f, 40.0f};
    const Sea sAfter{24, 20, 400.0f, 300.0f, 15.0f, 250.0f, 40.0f};
    const int n = s.rx * s.ry;
    for (const int iChangeAt : {40, 41})
    {
        SCOPED_TRACE(iChangeAt);
        tEnv* ps = init(s);
        tEnv* psFresh = init(sAfter);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(psFresh, nullptr);
        feed(ps, gaussian(n, 7u));
        feed(psFresh, gaussian(n, 7u));
        const float fH = ps->fSurfaceThreshold;
        double dWorst = 0.0, dBefore = 0.0;
        for (int f = 0; f < iChangeAt + 8; ++f)
        {
            if (f == iChangeAt)
                ps->fWindDirection = 250.0f;  // settles, and is applied, in the next frame
            TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
            TovixAlgCoreSyssimSonarEnvironmentProcess(psFresh);
            double d = 0.0;
            for (int x = 0; x < s.rx; ++x)
                for (int y = 0; y < s.ry; ++y)
                    d = std::max(d, double(std::fabs(ps->psSurface->ppfCurrentSurface[x][y] -
                                                     psFresh->psSurface->ppfCurrentSurface[x][y])));
            if (f < iChangeAt)
                dBefore = std::max(dBefore, d);
            else if (f > iChangeAt)
            {
                dWorst = std::max(dWorst, d);
                EXPECT_LE(d, 1e-5 * fH) << "frame " << f;
            }
        }
        // The two directions give different seas.
        EXPECT_GT(dBefore, 0.05 * fH);
        std::printf("direction change in frame %d: largest difference afterwards %.3g H\n", iChangeAt, dWorst / fH);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(psFresh), 0);
    }
}

// No wind at init: the field is constant and the depth H = 0 everywhere;
// light wind while running: flat at 0 each frame; a box shorter than one
// FFT: init fails with the size message and frees what it made.
TEST_F(SurfaceTest, EdgeCases)
{
    {
        tEnv* ps = init(Sea{16, 24, 400.0f, 300.0f, 0.0f, 60.0f, 40.0f});
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->fSurfaceThreshold, 0.0f);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 24; ++y)
            {
                ASSERT_EQ(ps->psSurface->pcSurfaceWaves[x * 24 + y].re, 1.0f);
                ASSERT_EQ(ps->psSurface->ppfCurrentSurface[x][y], 0.0f);
            }
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
    }
    {
        tEnv* ps = init(Sea{16, 24, 400.0f, 300.0f, 15.0f, 359.0f, 40.0f});
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        ps->fCurrentWindSpeed = 0.5f;
        for (int f = 0; f < 3; ++f)
            TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 24; ++y)
            {
                ASSERT_EQ(ps->psSurface->ppfCurrentSurface[x][y], 0.0f);
                ASSERT_TRUE(std::isfinite(ps->psSurface->pcSurfaceWaves[x * 24 + y].re));
            }
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 10.0f, 10.0f, 'S'), 0.0f);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
    }
    {
        MessageCapture messages;
        const auto* psAllocBefore = psRoot->psAllocList;
        const auto* psNextBefore = psRoot->psNext;
        // Twice the diagonal of 1.7 m at 1500 m/s is 111 samples at 48 kHz,
        // less than the FFT length less one frame (1024).
        tEnv* ps = init(Sea{16, 16, 1.0f, 1.0f, 15.0f, 60.0f, 40.0f, 1.0f});
        EXPECT_EQ(ps, nullptr);
        EXPECT_EQ(messages.count("System environment size too small with respect to FFT-size. ", 3), 1);
        EXPECT_EQ(messages.count("Initialization of surface for environment failed!", 3), 1);
        // Nothing left in the root context, no child context left behind.
        EXPECT_EQ(psRoot->psAllocList, psAllocBefore);
        EXPECT_EQ(psRoot->psNext, psNextBefore);
    }
}

// The view's hand-over: a thread runs frames freely, each with a surface
// threshold of its own, on a sea of zero Gaussian numbers, so that every
// grid a frame writes holds one value (half that threshold) at every point.
// Meanwhile the test holds the current grid, reads it whole and lets it go,
// again and again: every grid it reads is one value throughout (never a mix
// of two frames' grids), and the values it sees never go back (it always gets
// the newest grid).  Under the thread sanitizer the run is clean.
TEST_F(SurfaceTest, HeldGridIsNeverWrittenWhileFramesRun)
{
    tEnv* ps = init(Sea{128, 128, 500.0f, 500.0f, 15.0f, 60.0f, 40.0f});
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSyssimSonarSurface* psS = ps->psSurface;
    feed(ps, std::vector<tTovixAlgCoreComplex>(size_t(128) * 128, tTovixAlgCoreComplex{0.0f, 0.0f}));
    // The grid of init holds waves of the drawn numbers: one frame first.
    ps->fSurfaceThreshold = 2.0f;
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread frames([&] {
        for (int f = 2; !bStop.load(); ++f)
        {
            // The GUI's store of the threshold; the frame loads it once.
            TovixAlgCoreFieldStore(&ps->fSurfaceThreshold, 2.0f * static_cast<float>(f));
            TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
            iFrames.store(f);
        }
    });
    int iTorn = 0, iBackwards = 0, iDistinct = 0;
    float fLast = -1.0f;
    const int kReads = 3000;
    for (int r = 0; r < kReads || iDistinct < 20; ++r)
    {
        const T_FLOAT* const* ppf = TovixAlgCoreSyssimSonarSurfaceHoldGrid(psS);
        const float fFirst = ppf[0][0];
        bool bTorn = false;
        for (int x = 0; x < 128; ++x)
            for (int y = 0; y < 128; ++y)
                bTorn = bTorn || ppf[x][y] != fFirst;
        // Still the same after the whole read: nothing wrote it meanwhile.
        bTorn = bTorn || ppf[127][127] != fFirst || ppf[0][0] != fFirst;
        TovixAlgCoreSyssimSonarSurfaceReleaseGrid(psS);
        iTorn += bTorn ? 1 : 0;
        iBackwards += fFirst < fLast ? 1 : 0;
        iDistinct += fFirst != fLast ? 1 : 0;
        fLast = fFirst;
    }
    bStop.store(true);
    frames.join();
    EXPECT_EQ(iTorn, 0);
    EXPECT_EQ(iBackwards, 0);
    EXPECT_GE(iDistinct, 20);  // the frames did run while the grids were read
    RecordProperty("frames", iFrames.load());
    RecordProperty("distinct_grids_read", iDistinct);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_sonar_surface_test
