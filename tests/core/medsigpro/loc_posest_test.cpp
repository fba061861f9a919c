// Position estimation of the localisation: each estimator against a float64
// numpy model (autocorrelation, matched filter, beamformer weights, MUSIC
// projector, the chosen grid sources), the combination's cases as one
// table, the frame's switches and counts, and the job hand-over of the
// beamformer and MUSIC on a pool whose worker the test holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_posest.h"
#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "blockable_pool.h"
#include "loc_fixture.h"
#include "loc_scene_fixture.h"

namespace loc_posest_test
{

typedef tTovixAlgCoreMedsigproLocPosest tPosest;

const float kPosestFs = 1000.0f;

void posestNoise(TestRows<float>* pRows, unsigned uSeed, float fScale = 1.0f)
{
    std::mt19937 gen(uSeed);
    std::normal_distribution<float> noise(0.0f, fScale);
    for (auto& row : pRows->data)
        for (float& x : row)
            x = noise(gen);
}

void posestAppendRows(std::string* pBytes, float** ppf, int iRows, int iCols)
{
    for (int r = 0; r < iRows; ++r)
        appendFloats(pBytes, ppf[r], iCols);
}

}  // namespace loc_posest_test

using namespace loc_posest_test;

// ------------------------------------------------------------ autocorrelation

// The linear estimate of one frame (x x^T / N), of a four-frame ring (the
// sum of the last four outer products over N) and the recursion at a = 0.1
// from zero equal numpy within 1e-5 of the largest value, over 30 frames.
TEST_F(LocalizationTest, AcfEqualsNumpy)
{
    struct Case
    {
        int iRing, iMode;
        float fA;
    };
    const Case cases[] = {{1, 0, 0.1f}, {4, 0, 0.1f}, {1, 1, 0.1f}, {3, 1, 0.5f}};
    const int M = 5, N = 16, F = 30;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iRing * 10 + c.iMode);
        writeLocIni("iRingbufferFramesMax = " + std::to_string(c.iRing) + "\n");
        tTovixAlgCoreMedsigproLocPosestAcf* ps = TovixAlgCoreMedsigproLocPosestAcfInit(psRoot, psRootProfiler, N, kPosestFs, M);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iRingbufferLength, c.iRing * N);
        EXPECT_EQ(ps->iAcfLength, c.iRing * N);
        TovixAlgCoreFieldStore(&ps->eAcfMode, c.iMode);
        TovixAlgCoreFieldStore(&ps->fSmoothingFactor, c.fA);
        std::string in, out;
        TestRows<float> x(M, N), r(M, M);
        for (int f = 0; f < F; ++f)
        {
            posestNoise(&x, unsigned(100 + f));
            TovixAlgCoreMedsigproLocPosestAcfProcess(ps, x.ptr(), r.ptr());
            posestAppendRows(&in, x.ptr(), M, N);
            posestAppendRows(&out, r.ptr(), M, M);
        }
        writeFileBytes(dataPath("acf.bin"), in + out);
        char pcArgs[256];
        std::snprintf(pcArgs, sizeof(pcArgs), "acf %s %d %d %d %d %d %.9g", dataPath("acf.bin").c_str(), M, N, F,
                      c.iRing, c.iMode, double(c.fA));
        const std::vector<double> result = numbersOf(runReference("loc_posest_ref.py", pcArgs));
        ASSERT_EQ(result.size(), 1u);
        std::printf("autocorrelation ring %d mode %d: relative difference %.2e\n", c.iRing, c.iMode, result[0]);
        EXPECT_LT(result[0], 1e-5);
        // Reset clears the ring and the smoothed matrix.
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestAcfReset(ps), 0);
        TestRows<float> zero(M, N);
        TovixAlgCoreMedsigproLocPosestAcfProcess(ps, zero.ptr(), r.ptr());
        EXPECT_EQ(r.data[1][2], 0.0f);
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestAcfFree(ps), 0);
    }
}

// A ring of 0 or fewer frames would divide the write position by zero: it
// becomes one frame with a warning naming the value used.
TEST_F(LocalizationTest, AcfRingOfNoFramesBecomesOneFrame)
{
    for (const char* pcValue : {"0", "-3"})
    {
        writeLocIni(std::string("iRingbufferFramesMax = ") + pcValue + "\n");
        MessageCapture messages;
        tTovixAlgCoreMedsigproLocPosestAcf* ps = TovixAlgCoreMedsigproLocPosestAcfInit(psRoot, psRootProfiler, 8, kPosestFs, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iRingbufferFramesMax, 1);
        EXPECT_EQ(ps->iRingbufferLength, 8);
        EXPECT_EQ(messages.count("iRingbufferFramesMax", 2), 1) << messages.dump();
        TestRows<float> x(3, 8, 1.0f), r(3, 3);
        TovixAlgCoreFieldStore(&ps->eAcfMode, 0);
        for (int f = 0; f < 3; ++f)
            TovixAlgCoreMedsigproLocPosestAcfProcess(ps, x.ptr(), r.ptr());
        EXPECT_EQ(r.data[0][1], 1.0f);
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestAcfFree(ps), 0);
    }
}

// -------------------------------------------------------------- matched filter

// The correlations equal numpy.convolve with the reversed excitation within
// 1e-5 of their largest value; the output takes every excitation at the lag
// of the sensor's largest magnitude, divided by it or not.
TEST_F(LocalizationTest, MatchedFilterEqualsNumpyConvolve)
{
    const int M = 4, E = 3, N = 32;
    for (int iNorm : {1, 0})
    {
        tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps =
            TovixAlgCoreMedsigproLocPosestMatchedfiltInit(psRoot, psRootProfiler, N, kPosestFs, M, E);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iConvLength, 2 * N - 1);
        ps->bNormaliseSensors = iNorm;
        TestRows<float> s(M, N), x(E, N), out(M, E);
        posestNoise(&s, 7);
        posestNoise(&x, 8);
        TovixAlgCoreMedsigproLocPosestMatchedfiltProcess(ps, s.ptr(), x.ptr(), out.ptr());
        std::string bytes;
        posestAppendRows(&bytes, s.ptr(), M, N);
        posestAppendRows(&bytes, x.ptr(), E, N);
        for (int m = 0; m < M; ++m)
            posestAppendRows(&bytes, ps->pppfMatchedFiltOut[m], E, 2 * N - 1);
        posestAppendRows(&bytes, out.ptr(), M, E);
        writeFileBytes(dataPath("mf.bin"), bytes);
        char pcArgs[256];
        std::snprintf(pcArgs, sizeof(pcArgs), "mf %s %d %d %d %d", dataPath("mf.bin").c_str(), M, E, N, iNorm);
        const std::vector<double> result = numbersOf(runReference("loc_posest_ref.py", pcArgs));
        ASSERT_EQ(result.size(), 2u);
        std::printf("matched filter (rows scaled %d): correlations %.2e, output %.2e\n", iNorm, result[0], result[1]);
        EXPECT_LT(result[0], 1e-5);
        EXPECT_LT(result[1], 1e-5);
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMatchedfiltFree(ps), 0);
    }
}

// A sensor equal to -2 times excitation 1 (the others silent) reads -1 at
// excitation 1 and 0 elsewhere, taken at the middle lag N - 1; a silent
// sensor gives a zero row instead of dividing by zero.
TEST_F(LocalizationTest, MatchedFilterNegatedExcitationGivesMinusOne)
{
    const int M = 2, E = 3, N = 16;
    tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps =
        TovixAlgCoreMedsigproLocPosestMatchedfiltInit(psRoot, psRootProfiler, N, kPosestFs, M, E);
    ASSERT_NE(ps, nullptr);
    TestRows<float> s(M, N), x(E, N), out(M, E, 7.0f);
    posestNoise(&x, 3);
    for (int n = 0; n < N; ++n)
    {
        x.data[0][n] = x.data[2][n] = 0.0f;
        s.data[0][n] = -2.0f * x.data[1][n];
    }
    TovixAlgCoreMedsigproLocPosestMatchedfiltProcess(ps, s.ptr(), x.ptr(), out.ptr());
    EXPECT_EQ(out.data[0][0], 0.0f);
    EXPECT_FLOAT_EQ(out.data[0][1], -1.0f);
    EXPECT_EQ(out.data[0][2], 0.0f);
    float fLargest = 0.0f;
    int iLag = -1;
    for (int k = 0; k < 2 * N - 1; ++k)
        if (std::fabs(ps->pppfMatchedFiltOut[0][1][k]) > fLargest)
        {
            fLargest = std::fabs(ps->pppfMatchedFiltOut[0][1][k]);
            iLag = k;
        }
    EXPECT_EQ(iLag, N - 1);
    for (int e = 0; e < E; ++e)
        EXPECT_EQ(out.data[1][e], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMatchedfiltFree(ps), 0);
}

// ----------------------------------------------------------------- beamformer

// The weights of every source equal R^-1 a / (a^T R^-1 a) from
// numpy.linalg.solve within 1e-3 (relative norm of each weight vector).
TEST_F(LocalizationTest, BeamformerWeightsEqualNumpySolve)
{
    const int M = 6, Np = 20, N = 32;
    TestRows<float> lf(M, Np), pot(Np, 6), b(M, 3 * M), r(M, M);
    posestNoise(&lf, 11);
    posestNoise(&b, 12);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
        {
            double s = i == j ? 0.1 : 0.0;
            for (int k = 0; k < 3 * M; ++k)
                s += double(b.data[i][k]) * b.data[j][k] / (3 * M);
            r.data[i][j] = float(s);
        }
    tTovixAlgCoreMedsigproLocPosestBeamformer* ps = TovixAlgCoreMedsigproLocPosestBeamformerInit(
        psRoot, psRootProfiler, N, kPosestFs, lf.ptr(), pot.ptr(), M, Np, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppfLfMatTransp[7][3], lf.data[3][7]);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
            ps->pppfAcf[1][i][j] = r.data[i][j];
    TovixAlgCoreMedsigproLocPosestBeamformerJob(ps, 1);
    std::string bytes;
    posestAppendRows(&bytes, r.ptr(), M, M);
    posestAppendRows(&bytes, ps->ppfLfMatTransp, Np, M);
    posestAppendRows(&bytes, ps->ppfHelp, Np, M);
    writeFileBytes(dataPath("bfw.bin"), bytes);
    char pcArgs[256];
    std::snprintf(pcArgs, sizeof(pcArgs), "bfw %s %d %d", dataPath("bfw.bin").c_str(), M, Np);
    const std::vector<double> result = numbersOf(runReference("loc_posest_ref.py", pcArgs));
    ASSERT_EQ(result.size(), 1u);
    std::printf("beamformer weights: relative difference %.2e\n", result[0]);
    EXPECT_LT(result[0], 1e-3);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestBeamformerFree(ps), 0);
}

// ----------------------------------------------------------------------- MUSIC

// The noise projector equals U_n U_n^T from numpy.linalg.svd within 1e-3
// (a rank-2 signal part well above the noise).
TEST_F(LocalizationTest, MusicProjectorEqualsNumpySvd)
{
    const int M = 8, E = 2, N = 32, Np = 12;
    TestRows<float> lf(M, Np), pot(Np, 6), a(M, E), r(M, M);
    posestNoise(&lf, 21);
    posestNoise(&a, 22);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
        {
            double s = i == j ? 0.01 : 0.0;
            for (int e = 0; e < E; ++e)
                s += double(a.data[i][e]) * a.data[j][e];
            r.data[i][j] = float(s);
        }
    const T_INT piRes[3] = {2, 2, 1};
    tTovixAlgCoreMedsigproLocPosestMusic* ps = TovixAlgCoreMedsigproLocPosestMusicInit(
        psRoot, psRootProfiler, N, kPosestFs, lf.ptr(), pot.ptr(), piRes, M, Np, E);
    ASSERT_NE(ps, nullptr);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
            ps->pppfRxx[1][i][j] = r.data[i][j];
    TovixAlgCoreMedsigproLocPosestMusicJob(ps, 1);
    std::string bytes;
    posestAppendRows(&bytes, r.ptr(), M, M);
    posestAppendRows(&bytes, ps->ppfP, M, M);
    writeFileBytes(dataPath("music.bin"), bytes);
    char pcArgs[256];
    std::snprintf(pcArgs, sizeof(pcArgs), "music %s %d %d", dataPath("music.bin").c_str(), M, E);
    const std::vector<double> result = numbersOf(runReference("loc_posest_ref.py", pcArgs));
    ASSERT_EQ(result.size(), 1u);
    std::printf("MUSIC projector: largest difference %.2e\n", result[0]);
    EXPECT_LT(result[0], 1e-3);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMusicFree(ps), 0);
}

// On a grid of 2 x 3 x 4 points (72 sources) the xy map cell (1, 2) is the
// sum of the 12 scores of the grid points with x index 1 and y index 2
// (three orientations, four z layers), and likewise for every cell of the
// three maps, each divided by its largest cell.  With E = 0 no estimate
// zeroes a score afterwards.
TEST_F(LocalizationTest, MusicMapsSumTheScoresOverTheThirdAxis)
{
    const int M = 4, E = 0, N = 16, Rx = 2, Ry = 3, Rz = 4, Np = 3 * Rx * Ry * Rz;
    TestRows<float> lf(M, Np), pot(Np, 6), x(M, 3 * M), r(M, M);
    posestNoise(&lf, 31);
    posestNoise(&x, 32);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < 3 * M; ++k)
                s += double(x.data[i][k]) * x.data[j][k];
            r.data[i][j] = float(s);
        }
    const T_INT piRes[3] = {Rx, Ry, Rz};
    tTovixAlgCoreMedsigproLocPosestMusic* ps = TovixAlgCoreMedsigproLocPosestMusicInit(
        psRoot, psRootProfiler, N, kPosestFs, lf.ptr(), pot.ptr(), piRes, M, Np, E);
    ASSERT_NE(ps, nullptr);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
            ps->pppfRxx[1][i][j] = r.data[i][j];
    TovixAlgCoreMedsigproLocPosestMusicJob(ps, 1);
    std::vector<double> xy(Rx * Ry, 0.0), xz(Rx * Rz, 0.0), yz(Ry * Rz, 0.0);
    for (int iz = 0; iz < Rz; ++iz)
        for (int iy = 0; iy < Ry; ++iy)
            for (int ix = 0; ix < Rx; ++ix)
                for (int o = 0; o < 3; ++o)
                {
                    const double v = ps->pfMusicVal[((iz * Ry + iy) * Rx + ix) * 3 + o];
                    xy[ix * Ry + iy] += v;
                    xz[ix * Rz + iz] += v;
                    yz[iy * Rz + iz] += v;
                }
    auto check = [](const std::vector<double>& sums, T_FLOAT** ppfMap, int iRows, int iCols) {
        double dMax = 0.0;
        for (double d : sums)
            dMax = std::max(dMax, d);
        ASSERT_GT(dMax, 0.0);
        for (int i = 0; i < iRows; ++i)
            for (int j = 0; j < iCols; ++j)
                EXPECT_NEAR(ppfMap[i][j], sums[size_t(i * iCols + j)] / dMax, 2e-6) << i << " " << j;
    };
    check(xy, ps->ppfDipValXY, Rx, Ry);
    check(xz, ps->ppfDipValXZ, Rx, Rz);
    check(yz, ps->ppfDipValYZ, Ry, Rz);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMusicFree(ps), 0);
}

// --------------------------------------------- chosen sources against numpy

// Two coils on grid dipoles under the 16-sensor plane, 20 and 40 dB: the
// beamformer's two strongest sources and MUSIC's two best equal those of a
// float64 numpy model of the same equations, and are the true dipoles.
// Neither estimator hands on the orientation's z (sixth value 0).
TEST_F(LocalizationTest, BeamformerAndMusicChooseTheNumpyModelsSources)
{
    writeGeometryIni(locSceneGeometryIni());
    tTovixAlgCoreMedsigproLocArraygeometry* psGeo =
        TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, psRootProfiler, 64, kPosestFs, 16, 0);
    ASSERT_NE(psGeo, nullptr);
    const int M = 16, N = 64, Np = psGeo->iNumPotDip, E = 2;
    ASSERT_EQ(Np, 225);
    LocScene scene;
    scene.sources = locSceneSources();
    scene.periods = {5, 9};
    for (double dSnr : {40.0, 20.0})
    {
        SCOPED_TRACE(dSnr);
        scene.dSnrDb = dSnr;
        std::mt19937 gen{unsigned(dSnr)};
        TestRows<float> s(M, N), c(E, N), r(M, M), est(E, 6);
        std::vector<float> val(E);
        scene.frame(0, psGeo->ppfLfMat, s.ptr(), c.ptr(), &gen);
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M; ++j)
            {
                double d = 0.0;
                for (int n = 0; n < N; ++n)
                    d += double(s.data[i][n]) * s.data[j][n];
                r.data[i][j] = float(d / N);
            }
        tTovixAlgCoreMedsigproLocPosestBeamformer* psBf = TovixAlgCoreMedsigproLocPosestBeamformerInit(
            psRoot, psRootProfiler, N, kPosestFs, psGeo->ppfLfMat, psGeo->ppfPotDip, M, Np, E);
        tTovixAlgCoreMedsigproLocPosestMusic* psMusic = TovixAlgCoreMedsigproLocPosestMusicInit(
            psRoot, psRootProfiler, N, kPosestFs, psGeo->ppfLfMat, psGeo->ppfPotDip, psGeo->piResPoints, M, Np, E);
        ASSERT_NE(psBf, nullptr);
        ASSERT_NE(psMusic, nullptr);
        std::vector<int> chosen;
        TovixAlgCoreMedsigproLocPosestBeamformerProcess(psBf, s.ptr(), r.ptr(), est.ptr(), val.data());
        for (int t = 0; t < E; ++t)
        {
            chosen.push_back(locSourceIndex(psGeo->ppfPotDip, Np, est.data[t].data()));
            EXPECT_EQ(est.data[t][5], 0.0f);
            EXPECT_GT(val[t], 0.0f);
        }
        EXPECT_GE(val[0], val[1]);
        TovixAlgCoreMedsigproLocPosestMusicProcess(psMusic, r.ptr(), est.ptr(), val.data());
        for (int t = 0; t < E; ++t)
        {
            chosen.push_back(locSourceIndex(psGeo->ppfPotDip, Np, est.data[t].data()));
            EXPECT_EQ(est.data[t][5], 0.0f);
        }
        EXPECT_GE(val[0], val[1]);
        std::string bytes;
        posestAppendRows(&bytes, s.ptr(), M, N);
        posestAppendRows(&bytes, r.ptr(), M, M);
        posestAppendRows(&bytes, psGeo->ppfLfMat, M, Np);
        writeFileBytes(dataPath("choose.bin"), bytes);
        char pcArgs[256];
        std::snprintf(pcArgs, sizeof(pcArgs), "choose %s %d %d %d %d %d", dataPath("choose.bin").c_str(), M, N, Np,
                      E, E);
        const std::vector<double> ref = numbersOf(runReference("loc_posest_ref.py", pcArgs));
        ASSERT_EQ(ref.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(chosen[i], int(ref[i])) << i;
        std::printf("%.0f dB: beamformer %d %d, MUSIC %d %d (true %d %d)\n", dSnr, chosen[0], chosen[1], chosen[2],
                    chosen[3], scene.sources[0], scene.sources[1]);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(chosen[size_t(i)] == scene.sources[0] || chosen[size_t(i)] == scene.sources[1]) << i;
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMusicFree(psMusic), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestBeamformerFree(psBf), 0);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(psGeo), 0);
}

// --------------------------------------------------------------- minimum norm

// Coils as targets: the per-sensor scaling of the matched filter makes one
// excitation's pattern all +-1.  The numpy model of the equations picks a
// wrong dipole with it and the true one without it; the frame therefore
// leaves the rows unscaled for target type 0, and its minimum norm finds
// both coils exactly (all six values), noise-free.
TEST_F(LocalizationTest, MinnormFindsCoilsWithoutThePerSensorScaling)
{
    writeGeometryIni(locSceneGeometryIni());
    writeLocIni("bMatchedfiltEnabled = true\nbMinnormEnabled = true\n");
    tTovixAlgCoreMedsigproLocArraygeometry* psGeo =
        TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, psRootProfiler, 64, kPosestFs, 16, 0);
    ASSERT_NE(psGeo, nullptr);
    const int M = 16, N = 64, Np = psGeo->iNumPotDip, E = 2;
    LocScene scene;
    scene.sources = locSceneSources();
    scene.periods = {5, 9};
    scene.dSnrDb = 300.0;
    std::string bytes;
    posestAppendRows(&bytes, psGeo->ppfLfMat, M, Np);
    const float pfTruth[2] = {float(scene.sources[0]), float(scene.sources[1])};
    appendFloats(&bytes, pfTruth, 2);
    writeFileBytes(dataPath("minnorm.bin"), bytes);
    char pcArgs[256];
    std::snprintf(pcArgs, sizeof(pcArgs), "minnorm %s %d %d %d", dataPath("minnorm.bin").c_str(), M, Np, E);
    const std::vector<double> ref = numbersOf(runReference("loc_posest_ref.py", pcArgs));
    ASSERT_EQ(ref.size(), 4u);
    std::printf("numpy model: with the per-sensor scaling %g %g, without %g %g (true %d %d)\n", ref[0], ref[1],
                ref[2], ref[3], scene.sources[0], scene.sources[1]);
    EXPECT_TRUE(int(ref[0]) != scene.sources[0] || int(ref[1]) != scene.sources[1]);
    EXPECT_EQ(int(ref[2]), scene.sources[0]);
    EXPECT_EQ(int(ref[3]), scene.sources[1]);

    tPosest* ps = TovixAlgCoreMedsigproLocPosestInit(psRoot, psRootProfiler, N, kPosestFs, M, E, Np, 0, psGeo->ppfLfMat,
                                                     psGeo->ppfPotDip, psGeo->piResPoints);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psMatchedfilt->bNormaliseSensors, 0);
    std::mt19937 gen(1);
    TestRows<float> s(M, N), c(E, N), est(E, 6);
    scene.frame(0, psGeo->ppfLfMat, s.ptr(), c.ptr(), &gen);
    TovixAlgCoreMedsigproLocPosestProcess(ps, s.ptr(), c.ptr(), est.ptr());
    for (int t = 0; t < E; ++t)
    {
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(est.data[t][j], psGeo->ppfPotDip[scene.sources[size_t(t)]][j]) << t << " " << j;
        EXPECT_GT(ps->pfSrcValMinnorm[t], 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(psGeo), 0);
}

// A pattern whose strongest value is 0 (a silent frame) has no estimate:
// value 0 and the estimate row as it was, instead of a division by zero.
TEST_F(LocalizationTest, MinnormSilentPatternIsAbsent)
{
    const int L = 3, Np = 6, T = 2;
    TestRows<float> lf(L, Np), pot(Np, 6), mf(T, L), est(T, 6, 5.0f);
    posestNoise(&lf, 41);
    posestNoise(&pot, 42);
    tTovixAlgCoreMedsigproLocPosestMinnorm* ps = TovixAlgCoreMedsigproLocPosestMinnormInit(
        psRoot, psRootProfiler, 8, kPosestFs, lf.ptr(), pot.ptr(), L, Np, T, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bRatioTable);
    // Target 1's pattern is lead-field column 4 times -3 (its strongest
    // signed value is then negative, which divides fine).
    for (int l = 0; l < L; ++l)
        mf.data[1][l] = -3.0f * lf.data[l][4];
    std::vector<float> val(T, 9.0f);
    TovixAlgCoreMedsigproLocPosestMinnormProcess(ps, mf.ptr(), est.ptr(), val.data());
    EXPECT_EQ(val[0], 0.0f);
    for (int j = 0; j < 6; ++j)
    {
        EXPECT_EQ(est.data[0][j], 5.0f);
        EXPECT_EQ(est.data[1][j], pot.data[4][j]);
    }
    EXPECT_TRUE(std::isfinite(val[1]));
    EXPECT_GT(val[1], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMinnormReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestMinnormFree(ps), 0);
}

// ---------------------------------------------------------------- combination

// The cases of the combination as one table: both modes, the use flags, the
// agreement rule, the value rule and the test signal; plus the two mends
// (a value that is not finite is no estimate; agreement means equal x, y
// and z, not a zero sum of their differences).
TEST_F(LocalizationTest, CombinationCases)
{
    typedef std::vector<float> Row;
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const Row B = {1, 2, 3, 1, 0, 0}, N = {4, 5, 6, 0, 1, 0}, U = {7, 8, 9, 0, 0, 1};
    const Row Z = {0, 0, 0, 0, 0, 0};
    const Row mean_BN = {2.5f, 3.5f, 4.5f, 0.5f, 0.5f, 0};
    const Row Bx = {1, 0, 0, 1, 0, 0}, Ny = {0, 1, 0, 0, 1, 0};
    struct Case
    {
        const char* pcName;
        int iMode, iDefault;
        Row b, n, u;
        float vB, vN, vU;
        int iUseB, iUseN, iUseU;
        Row expect0, expect1;
    };
    const float c1 = std::cos(0.0314159282f), s1 = std::sin(0.0314159282f);
    const Row circle0 = {1, 0, 0, 0, 1, 0};
    const Row circle1 = {c1, s1, 0, -std::cos(0.0314159282f + 1.57079637f), std::sin(0.0314159282f + 1.57079637f), 0};
    const Case cases[] = {
        {"all values 0, combination", 0, 0, B, N, U, 0, 0, 0, 1, 1, 1, Z, Z},
        {"all values 0, best", 1, 0, B, N, U, 0, 0, 0, 1, 1, 1, Z, Z},
        {"combination, only MUSIC valid", 0, 0, B, N, U, 0, 0, 0.4f, 1, 1, 1, U, U},
        {"combination without MUSIC", 0, 0, B, N, U, 0.5f, 0.3f, 0.2f, 1, 1, 0, mean_BN, mean_BN},
        {"best, beamformer and MUSIC agree", 1, 0, B, N, B, 0.5f, 0.3f, 0.2f, 1, 1, 1, B, B},
        {"best, all three agree", 1, 0, B, B, B, 0.5f, 0.3f, 0.2f, 1, 1, 1, B, B},
        {"best, no agreement, values decide MUSIC", 1, 0, B, N, U, 0.5f, 0.3f, 0.2f, 1, 1, 1, U, U},
        {"best, only the minimum norm valid", 1, 0, B, N, U, 0, 0.3f, 0, 1, 1, 1, N, N},
        {"test signal on the unit circle", 1, 1, B, N, U, 0.5f, 0.3f, 0.2f, 1, 1, 1, circle0, circle1},
        {"a value that is not a number is no estimate", 0, 0, B, N, U, kNan, 0.3f, 0, 1, 1, 1, N, N},
        {"coordinate differences summing to 0 do not agree", 1, 0, B, Bx, Ny, 0, 0.7f, 0.2f, 1, 1, 1, Bx, Bx},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreMedsigproLocPosestComb* ps = TovixAlgCoreMedsigproLocPosestCombInit(psRoot, psRootProfiler, 8, kPosestFs, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->ePosComb, 1);
        ps->ePosComb = c.iMode;
        ps->iDefaultSignal = c.iDefault;
        ps->bCombBeamf = c.iUseB;
        ps->bCombMinnorm = c.iUseN;
        ps->bCombMusic = c.iUseU;
        TestRows<float> b(2, 6), n(2, 6), u(2, 6), out(2, 6, 99.0f);
        for (int t = 0; t < 2; ++t)
            for (int j = 0; j < 6; ++j)
            {
                b.data[t][j] = c.b[j];
                n.data[t][j] = c.n[j];
                u.data[t][j] = c.u[j];
            }
        const float vB[2] = {c.vB, c.vB}, vN[2] = {c.vN, c.vN}, vU[2] = {c.vU, c.vU};
        TovixAlgCoreMedsigproLocPosestCombProcess(ps, b.ptr(), n.ptr(), u.ptr(), vB, vN, vU, out.ptr());
        for (int j = 0; j < 6; ++j)
        {
            EXPECT_NEAR(out.data[0][j], c.expect0[j], 1e-6) << j;
            EXPECT_NEAR(out.data[1][j], c.expect1[j], 1e-6) << j;
        }
        if (c.iDefault)
        {
            EXPECT_FLOAT_EQ(ps->fDefaultPhase, 2 * 0.0314159282f);
            EXPECT_EQ(TovixAlgCoreMedsigproLocPosestCombReset(ps), 0);
            EXPECT_EQ(ps->fDefaultPhase, 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestCombFree(ps), 0);
    }
}

// ---------------------------------------------------------------------- frame

// Without "localization.ini" every estimator is off and the output is zero;
// with the estimators but without the autocorrelation the beamformer and
// MUSIC see an all-zero matrix every frame: no estimate (values 0), no
// number that is not finite.
TEST_F(LocalizationTest, PosestWithoutEstimatesGivesZeros)
{
    writeGeometryIni(locSceneGeometryIni());
    tTovixAlgCoreMedsigproLocArraygeometry* psGeo =
        TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, psRootProfiler, 64, kPosestFs, 16, 0);
    ASSERT_NE(psGeo, nullptr);
    const int M = 16, N = 64, Np = psGeo->iNumPotDip, E = 2;
    for (const char* pcIni : {"", "bBeamformerEnabled = true\nbMusicEnabled = true\nbCombEnabled = true\n"})
    {
        SCOPED_TRACE(pcIni);
        writeLocIni(pcIni);
        tPosest* ps = TovixAlgCoreMedsigproLocPosestInit(psRoot, psRootProfiler, N, kPosestFs, M, E, Np, 0,
                                                         psGeo->ppfLfMat, psGeo->ppfPotDip, psGeo->piResPoints);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(ps->bActive);
        TestRows<float> s(M, N), c(E, N), est(E, 6, 3.0f);
        posestNoise(&s, 5);
        posestNoise(&c, 6);
        for (int f = 0; f < 3; ++f)
            TovixAlgCoreMedsigproLocPosestProcess(ps, s.ptr(), c.ptr(), est.ptr());
        for (int t = 0; t < E; ++t)
        {
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(est.data[t][j], 0.0f);
            EXPECT_EQ(ps->pfSrcValBf[t], 0.0f);
            EXPECT_EQ(ps->pfSrcValMusic[t], 0.0f);
            for (int j = 0; j < 6; ++j)
                EXPECT_TRUE(std::isfinite(ps->ppfSrcEstBf[t][j]) && std::isfinite(ps->ppfSrcEstMusic[t][j]));
        }
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(psGeo), 0);
}

// The beamformer and MUSIC need one lead-field row per sensor and one target
// per excitation (MUSIC also fewer excitations than sensors); otherwise
// init reports it at error level and switches them off, the rest runs.
TEST_F(LocalizationTest, PosestRefusesEstimatorsWhoseCountsDoNotFit)
{
    struct Case
    {
        int iType, M, E;
        int iBeamformer, iMusic;
    };
    const Case cases[] = {{1, 4, 2, 0, 0}, {0, 4, 2, 1, 1}, {0, 3, 3, 1, 0}, {1, 3, 3, 1, 0}, {7, 3, 2, 0, 0}};
    writeLocIni("bAcfEnabled = true\nbBeamformerEnabled = true\nbMusicEnabled = true\nbMatchedfiltEnabled = true\n"
                "bMinnormEnabled = true\nbCombEnabled = true\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iType * 100 + c.M * 10 + c.E);
        const int Np = 6, N = 8;
        TestRows<float> lf(std::max(c.M, c.E), Np), pot(Np, 6);
        posestNoise(&lf, 51);
        T_INT piRes[3] = {2, 1, 1};
        MessageCapture messages;
        tPosest* ps = TovixAlgCoreMedsigproLocPosestInit(psRoot, psRootProfiler, N, kPosestFs, c.M, c.E, Np, c.iType,
                                                         lf.ptr(), pot.ptr(), piRes);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bBeamformerEnabled != 0, c.iBeamformer != 0);
        EXPECT_EQ(ps->bMusicEnabled != 0, c.iMusic != 0);
        EXPECT_EQ(ps->psBeamformer != nullptr, c.iBeamformer != 0);
        EXPECT_EQ(ps->psMusic != nullptr, c.iMusic != 0);
        EXPECT_EQ(messages.count("Position estimation:", 3), (1 - c.iBeamformer) + (1 - c.iMusic)) << messages.dump();
        if (c.iType > 1)
        {
            EXPECT_EQ(ps->iNumLfRows, 0);
            EXPECT_EQ(ps->iNumTargets, 0);
        }
        TestRows<float> s(c.M, N), x(c.E, N), est(std::max(1, ps->iNumTargets), 6);
        posestNoise(&s, 52);
        posestNoise(&x, 53);
        for (int f = 0; f < 4; ++f)
            TovixAlgCoreMedsigproLocPosestProcess(ps, s.ptr(), x.ptr(), est.ptr());
        for (int t = 0; t < ps->iNumTargets; ++t)
            for (int j = 0; j < 6; ++j)
                EXPECT_TRUE(std::isfinite(est.data[t][j]));
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);
    }
}

// Minimum norm switched off through its bActive, combination off: the
// output is the zeroed minimum-norm estimate although MUSIC has estimates;
// with the combination on instead, the minimum norm's row comes out
// whenever its value is above 0 (the others give values 0).
TEST_F(LocalizationTest, PosestOutputFollowsTheSwitches)
{
    writeGeometryIni(locSceneGeometryIni());
    tTovixAlgCoreMedsigproLocArraygeometry* psGeo =
        TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, psRootProfiler, 64, kPosestFs, 16, 0);
    ASSERT_NE(psGeo, nullptr);
    const int M = 16, N = 64, Np = psGeo->iNumPotDip, E = 2;
    LocScene scene;
    scene.sources = {3 * (2 * 5 + 2 + 25) + 2, 3 * (1 * 5 + 3) + 0};
    scene.periods = {4, 7};
    std::mt19937 gen(9);
    TestRows<float> s(M, N), c(E, N), est(E, 6);
    scene.frame(0, psGeo->ppfLfMat, s.ptr(), c.ptr(), &gen);

    writeLocIni("bAcfEnabled = true\nbMusicEnabled = true\nbMatchedfiltEnabled = true\nbMinnormEnabled = true\n");
    tPosest* ps = TovixAlgCoreMedsigproLocPosestInit(psRoot, psRootProfiler, N, kPosestFs, M, E, Np, 0, psGeo->ppfLfMat,
                                                     psGeo->ppfPotDip, psGeo->piResPoints);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreFieldStore(&ps->psMinnorm->bActive, 0);
    TovixAlgCoreMedsigproLocPosestProcess(ps, s.ptr(), c.ptr(), est.ptr());
    EXPECT_GT(ps->pfSrcValMusic[0], 0.0f);
    for (int t = 0; t < E; ++t)
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(est.data[t][j], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);

    writeLocIni("bMatchedfiltEnabled = true\nbMinnormEnabled = true\nbCombEnabled = true\n");
    ps = TovixAlgCoreMedsigproLocPosestInit(psRoot, psRootProfiler, N, kPosestFs, M, E, Np, 0, psGeo->ppfLfMat,
                                            psGeo->ppfPotDip, psGeo->piResPoints);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreMedsigproLocPosestProcess(ps, s.ptr(), c.ptr(), est.ptr());
    for (int t = 0; t < E; ++t)
    {
        ASSERT_GT(ps->pfSrcValMinnorm[t], 0.0f);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(est.data[t][j], ps->ppfSrcEstMinnorm[t][j]);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(psGeo), 0);
}

// ------------------------------------------------------------------------ jobs

namespace loc_posest_test
{

// The scene's frame for the job tests: beamformer and MUSIC on the 16-sensor
// plane, the linear correlation of the current frame.
struct JobScene
{
    JobScene(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf) : s(16, 64), c(2, 64), est(2, 6)
    {
        psGeo = TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, psProf, 64, kPosestFs, 16, 0);
        scene.sources = locSceneSources();
        scene.periods = {5, 9};
        scene.dSnrDb = 30.0;
    }
    tPosest* create(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf)
    {
        return TovixAlgCoreMedsigproLocPosestInit(psRoot, psProf, 64, kPosestFs, 16, 2, psGeo->iNumPotDip, 0,
                                                  psGeo->ppfLfMat, psGeo->ppfPotDip, psGeo->piResPoints);
    }
    // Runs frame f; the scene moves the first coil every frame so that each
    // frame's estimates differ.
    void run(tPosest* ps, int f)
    {
        std::mt19937 gen{unsigned(1000 + f)};
        LocScene moved = scene;
        moved.sources[0] = 3 * (f % 25) + (f % 3);
        if (moved.sources[0] == moved.sources[1])
            moved.sources[0] += 3;
        moved.frame(f, psGeo->ppfLfMat, s.ptr(), c.ptr(), &gen);
        TovixAlgCoreMedsigproLocPosestProcess(ps, s.ptr(), c.ptr(), est.ptr());
    }
    tTovixAlgCoreMedsigproLocArraygeometry* psGeo;
    LocScene scene;
    TestRows<float> s, c, est;
};

struct EstimateSet
{
    std::vector<float> values;
    bool operator==(const EstimateSet& o) const { return values == o.values; }
};

EstimateSet estimatesOf(const tPosest* ps)
{
    EstimateSet set;
    for (int t = 0; t < ps->iNumTargets; ++t)
    {
        for (int j = 0; j < 6; ++j)
        {
            set.values.push_back(ps->ppfSrcEstBf[t][j]);
            set.values.push_back(ps->ppfSrcEstMusic[t][j]);
        }
        set.values.push_back(ps->pfSrcValBf[t]);
        set.values.push_back(ps->pfSrcValMusic[t]);
    }
    return set;
}

const char kJobIni[] = "bAcfEnabled = true\nbBeamformerEnabled = true\nbMusicEnabled = true\n";

}  // namespace loc_posest_test

// A job that takes three frames: the two frames after its start only count
// (iThreadFrameCounter 1 and 2) and hand out the earlier set unchanged; the
// fourth frame takes over the finished job's set whole, which equals the
// set computed inline from the starting frame, starts the next job and
// resets the counters.
TEST_F(LocalizationTest, PosestJobsCountBusyFramesAndPublishWholeSets)
{
    writeGeometryIni(locSceneGeometryIni());
    writeLocIni(kJobIni);
    JobScene scene(psRoot, psRootProfiler);
    ASSERT_NE(scene.psGeo, nullptr);
    // The inline reference: the set of frame 0 and of frame 3.
    tPosest* psInline = scene.create(psRoot, psRootProfiler);
    ASSERT_NE(psInline, nullptr);
    scene.run(psInline, 0);
    const EstimateSet inline0 = estimatesOf(psInline);
    EXPECT_EQ(psInline->psBeamformer->iThreadFrameCounter, 0);
    EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(psInline), 0);
    {
        BlockablePool pool;
        tPosest* ps = scene.create(psRoot, psRootProfiler);
        ASSERT_NE(ps, nullptr);
        pool.close();
        scene.run(ps, 0);  // submits both jobs; they wait behind the held worker
        const EstimateSet before = estimatesOf(ps);
        for (int f = 1; f <= 2; ++f)
        {
            scene.run(ps, f);
            EXPECT_EQ(ps->psBeamformer->iThreadFrameCounter, f);
            EXPECT_EQ(ps->psMusic->iThreadFrameCounter, f);
            EXPECT_TRUE(estimatesOf(ps) == before);
        }
        pool.open();
        pool.drain();
        scene.run(ps, 3);
        EXPECT_EQ(ps->psBeamformer->iThreadFrameCounter, 0);
        EXPECT_EQ(ps->psMusic->iThreadFrameCounter, 0);
        EXPECT_TRUE(estimatesOf(ps) == inline0);
        EXPECT_FALSE(estimatesOf(ps) == before);
        EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(scene.psGeo), 0);
}

// Reset and free wait for running jobs before they touch the jobs' buffers:
// when they return, the jobs submitted before are done.  The worker is
// released by another thread once the test is about to call them.
TEST_F(LocalizationTest, PosestResetAndFreeWaitForRunningJobs)
{
    writeGeometryIni(locSceneGeometryIni());
    writeLocIni(kJobIni);
    JobScene scene(psRoot, psRootProfiler);
    ASSERT_NE(scene.psGeo, nullptr);
    {
        BlockablePool pool;
        tPosest* ps = scene.create(psRoot, psRootProfiler);
        ASSERT_NE(ps, nullptr);
        for (int iRound = 0; iRound < 2; ++iRound)
        {
            pool.close();
            scene.run(ps, iRound);
            const tTovixAlgCoreJob sBf = ps->psBeamformer->sJob, sMusic = ps->psMusic->sJob;
            ASSERT_FALSE(TovixAlgCoreJobmanIsDone(sBf));
            std::thread releaser([&pool] { pool.open(); });
            if (iRound == 0)
            {
                EXPECT_EQ(TovixAlgCoreMedsigproLocPosestReset(ps), 0);
                EXPECT_EQ(ps->psBeamformer->bJobPending, 0);
            }
            else
            {
                EXPECT_EQ(TovixAlgCoreMedsigproLocPosestFree(ps), 0);
                ps = nullptr;
            }
            EXPECT_TRUE(TovixAlgCoreJobmanIsDone(sBf));
            EXPECT_TRUE(TovixAlgCoreJobmanIsDone(sMusic));
            releaser.join();
        }
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(scene.psGeo), 0);
}
