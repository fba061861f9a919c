// The sonar's CFAR detector: the multipliers against their closed forms, the
// guard-cell clamp and the refused ordered-statistic window, the false-alarm
// rates on exponential (chi-square, two degrees) noise maps of 1016 x 61
// cells against the closed-form bands, and all six types against a float64
// numpy model of the same rules (detections equal except where X and the
// threshold lie within 1e-5 of each other, outputs within 1e-4).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/pal/pal_lanes.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

// A map [rows][cols] with its row pointers.
template <typename T>
struct Grid
{
    int iRows, iCols;
    std::vector<T> data;
    std::vector<T*> rows;
    Grid(int r, int c) : iRows(r), iCols(c), data(size_t(r * c)), rows(size_t(r))
    {
        for (int i = 0; i < r; ++i)
            rows[size_t(i)] = &data[size_t(i * c)];
    }
    // Row pointers, bound afresh (a copied grid points into its own data).
    T** ptr()
    {
        for (int i = 0; i < iRows; ++i)
            rows[size_t(i)] = &data[size_t(i * iCols)];
        return rows.data();
    }
    T& at(int r, int c) { return data[size_t(r * iCols + c)]; }
};

const float kDefaultForgetting = -293.5138f;  // dB/s: beta = 0.459 at 1016 cells, 44.1 kHz

class SonarCfarTest : public CoreRootTest
{
protected:
    tTovixAlgCoreSonarCfar* make(int Nr, int Nb, int iTraining, int G, int Ga, int k, int iType, float fPfa = 1e-3f)
    {
        return TovixAlgCoreSonarCfarInit(psRoot, psRootProfiler, 64, 44100.0f, Nr, Nb, iTraining, G, Ga, k, iType,
                                         fPfa, 2.89f, 1.806f, kDefaultForgetting, 0.9864f);
    }
    // Magnitudes whose squares are exponential with mean 1.
    void noise(Grid<float>& in, std::mt19937& rng)
    {
        std::exponential_distribution<double> e(1.0);
        for (float& v : in.data)
            v = float(std::sqrt(e(rng)));
    }
};

TEST_F(SonarCfarTest, MultipliersClampAndRefusal)
{
    MessageCapture messages;
    // The default configuration: 500 guard cells leave no range interior.
    tTovixAlgCoreSonarCfar* ps = make(1016, 61, 32, 500, 20, 16, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("491 guard cells used", 2)) << messages.dump();
    EXPECT_EQ(ps->iNumGuardCellsRange, 491u);
    EXPECT_EQ(ps->iNumTrainingsCellsPerWindow, 16u);
    EXPECT_NEAR(ps->afViParams[0], 32.0 * (std::pow(1e-3, -1.0 / 32) - 1.0), 1e-5);  // 7.71
    EXPECT_NEAR(ps->afViParams[0], 7.71, 0.005);
    EXPECT_NEAR(ps->afViParams[1], 8.64, 0.005);
    EXPECT_NEAR(ps->fForgettingFactor, 0.459, 0.0005);
    EXPECT_NEAR(ps->fTempMultiplier, 16.43, 0.01);
    EXPECT_NEAR(ps->fOsMultiplier, 12.83, 0.01);
    EXPECT_EQ(ps->iBiFalseAlarmIdx, 0u);
    EXPECT_EQ(ps->iBiForgettingIdx, 1u);
    EXPECT_FLOAT_EQ(ps->ppfThresholdMultiplierBiParam[2][3], 37.0f);
    EXPECT_FLOAT_EQ(ps->fFusionWeight, 0.4f);
    // The display curve's pieces meet at Dmin, D1 and D2 (any range cell).
    for (uint32_t j : {0u, 500u, 1015u})
        for (float dB : {-60.0f, -30.0f, -10.0f})
        {
            const float below = TovixAlgCoreSonarCfarDisplayValue(ps, std::pow(10.0f, (dB - 1e-3f) / 10), j, 0);
            const float above = TovixAlgCoreSonarCfarDisplayValue(ps, std::pow(10.0f, (dB + 1e-3f) / 10), j, 0);
            EXPECT_NEAR(below, above, 0.02) << dB << " dB at cell " << j;
        }
    EXPECT_EQ(TovixAlgCoreSonarCfarDisplayValue(ps, 1e-9f, 0, 1), -60.0f);
    EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);

    // No candidate reaches so small a rate: the fallbacks.
    ps = make(200, 8, 32, 2, 2, 16, 0, 1e-30f);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fTempMultiplier, 8.5887f);
    EXPECT_FLOAT_EQ(ps->fOsMultiplier, 12.4694f);
    EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);

    // The ordered-statistic window cannot fit 20 range cells.
    EXPECT_EQ(make(20, 8, 32, 0, 2, 16, 5), nullptr);
    EXPECT_TRUE(messages.contains("does not fit 20 range cells", 3)) << messages.dump();
    ps = make(33, 8, 32, 9, 2, 16, 5);  // 2 (G + n) + 1 = 33 after the clamp to G = 0
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumGuardCellsRange, 0u);
    EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);
}

// Measured false-alarm rates over 20 noise maps against the bands of the
// closed forms (cell-averaging (1 + alpha/N)^-N at 1e-3, its OS and
// temporal counterparts).
TEST_F(SonarCfarTest, FalseAlarmRatesOnNoiseMaps)
{
    struct Case
    {
        int iType, G;
        int iWarm;  // pings before counting
        double lo, hi;
    };
    const Case cases[] = {{0, 2, 0, 0.5e-3, 1.2e-3}, {5, 2, 0, 0.8e-3, 1.2e-3}, {1, 2, 12, 0.8e-3, 1.25e-3}};
    const int Nr = 1016, Nb = 61;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iType);
        std::mt19937 rng(1000 + c.iType);
        tTovixAlgCoreSonarCfar* ps = make(Nr, Nb, 32, c.G, 20, 16, c.iType);
        ASSERT_NE(ps, nullptr);
        Grid<float> in(Nr, Nb), out(Nr, Nb), disp(Nr, Nb);
        Grid<T_BOOL> det(Nb, Nr);
        long lAlarms = 0, lCells = 0;
        for (int p = 0; p < c.iWarm + 20; ++p)
        {
            noise(in, rng);
            TovixAlgCoreSonarCfarProcess(ps, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
            if (p < c.iWarm)
                continue;
            const int j0 = c.iType == 0 ? 2 + 16 : 0, j1 = c.iType == 0 ? Nr - 18 : Nr;
            for (int b = 0; b < Nb; ++b)
                for (int j = j0; j < j1; ++j)
                    lAlarms += det.at(b, j);
            lCells += long(Nb) * (j1 - j0);
        }
        if (c.iType == 1)
        {
            EXPECT_EQ(ps->iNumLearningPings, 10u);
        }
        const double dPfa = double(lAlarms) / double(lCells);
        std::printf("CFAR type %d: measured false-alarm rate %.3e over %ld cells\n", c.iType, dPfa, lCells);
        EXPECT_GE(dPfa, c.lo);
        EXPECT_LE(dPfa, c.hi);
        EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);
    }
}

TEST_F(SonarCfarTest, AllTypesEqualTheNumpyModel)
{
    const int Nr = 200, Nb = 40, iPings = 14;
    const int n = 8, G = 4, Ga = 2, k = 12;
    for (int iType = 0; iType <= 5; ++iType)
    {
        SCOPED_TRACE(iType);
        std::mt19937 rng(77 + iType);
        tTovixAlgCoreSonarCfar* ps = make(Nr, Nb, 2 * n, G, Ga, k, iType);
        ASSERT_NE(ps, nullptr);
        ps->iBiForgettingIdx = 3;  // biparametric learning of 10 pings
        std::vector<Grid<float>> inputs;
        std::exponential_distribution<double> e(1.0);
        std::uniform_int_distribution<int> cell(0, Nr * Nb - 1);
        for (int p = 0; p < iPings; ++p)
        {
            Grid<float> in(Nr, Nb);
            // Clutter edge at range cell 100 (level x 6), some strong targets
            // and a few exact zeros.
            for (int j = 0; j < Nr; ++j)
                for (int b = 0; b < Nb; ++b)
                    in.at(j, b) = float(std::sqrt(e(rng) * (j >= 100 ? 6.0 : 1.0)));
            for (int t = 0; t < 30; ++t)
                in.data[size_t(cell(rng))] *= 8.0f;
            in.data[size_t(cell(rng))] = 0.0f;
            inputs.push_back(in);
        }
        const double header[19] = {double(Nr), double(Nb), double(n), double(G), double(Ga), double(k), double(iType),
                                   double(iPings), ps->afViParams[0], ps->afViParams[1], ps->afViParams[2],
                                   ps->afViParams[3], ps->fTempMultiplier, ps->ppfThresholdMultiplierBiParam[0][3],
                                   ps->fOsMultiplier, ps->fForgettingFactor, 0.0, ps->fFusionWeight,
                                   ps->fCfarFalseAlarmRate};
        std::string file(reinterpret_cast<const char*>(header), sizeof(header));
        for (const auto& in : inputs)
            file.append(reinterpret_cast<const char*>(in.data.data()), in.data.size() * sizeof(float));
        writeFileBytes(m_folder + "cfar_in.bin", file);
        const std::string printed =
            runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/cfar_ref.py"), m_folder + "cfar_ref.py",
                            m_folder + "cfar_in.bin " + m_folder + "cfar_out.bin");
        std::istringstream line(printed);
        double dL = -1, dAlphaT = 0, dAlphaOs = 0;
        ASSERT_TRUE(line >> dL >> dAlphaT >> dAlphaOs) << printed;
        EXPECT_NEAR(ps->fTempMultiplier, dAlphaT, 1e-4 * dAlphaT);
        EXPECT_NEAR(ps->fOsMultiplier, dAlphaOs, 1e-4 * dAlphaOs);
        const std::vector<double> model = readRawValues<double>(m_folder + "cfar_out.bin");
        ASSERT_EQ(model.size(), size_t(iPings * Nr * Nb));

        Grid<float> out(Nr, Nb), disp(Nr, Nb);
        Grid<T_BOOL> det(Nb, Nr);
        long lCompared = 0, lDetections = 0, lNear = 0, lWrong = 0, lOutputWrong = 0;
        for (int p = 0; p < iPings; ++p)
        {
            TovixAlgCoreSonarCfarProcess(ps, inputs[size_t(p)].ptr(), out.ptr(), det.ptr(), disp.ptr());
            for (int j = 0; j < Nr; ++j)
                for (int b = 0; b < Nb; ++b)
                {
                    const double T = model[size_t((p * Nr + j) * Nb + b)];
                    const float v = inputs[size_t(p)].at(j, b);
                    const double X = v == 0.0f ? 1e-12f : double(v * v);
                    if (std::isnan(T))
                    {
                        lWrong += det.at(b, j) != 0;
                        lOutputWrong += out.at(j, b) != 1e-15f;
                        continue;
                    }
                    ++lCompared;
                    lDetections += det.at(b, j);
                    if (std::fabs(out.at(j, b) - X / T) > 1e-4 * (X / T))
                        ++lOutputWrong;
                    if (std::fabs(X - T) < 1e-5 * T)
                    {
                        ++lNear;
                        continue;
                    }
                    lWrong += (det.at(b, j) != 0) != (X > T);
                }
        }
        if (iType != 0 && iType != 5)
        {
            EXPECT_EQ(double(ps->iNumLearningPings), dL);
        }
        std::printf("CFAR type %d: %ld cells compared, %ld detections, %ld within 1e-5 of the threshold\n", iType,
                    lCompared, lDetections, lNear);
        EXPECT_GT(lCompared, 4000);
        EXPECT_GT(lDetections, 10);
        EXPECT_EQ(lWrong, 0);
        EXPECT_EQ(lOutputWrong, 0);
        EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);
    }
}

// What the CFAR tab changes while pings run takes effect at the next ping: a
// new type restarts the learning, a new window recomputes the cell-averaging
// multipliers and keeps the guard clamp, an ordered-statistic window that no
// longer fits detects nothing (said once) instead of reading outside the map.
TEST_F(SonarCfarTest, RangeThresholdsOfBeamsSideBySideEqualEachBeamAloneToTheBit)
{
    // The range thresholds are worked out for several beams at once; each
    // beam depends on its own column only, so a map of one beam (worked out
    // alone) must give the same thresholds, outputs and detections to the
    // bit, for every instruction set and for beam counts with and without a
    // remainder.  The columns hold exponential noise over six decades (the
    // running sums cancel, and are clamped and re-accumulated), exact zeros,
    // a constant stretch and strong echoes.
    const int Nr = 300, n = 8, G = 4, Ga = 2;
    const int beamCounts[] = {1, 5, 8, 13};
    const int isas[] = {TOVIX_PAL_LANES_PLAIN, TOVIX_PAL_LANES_AVX2};
    for (int iIsa : isas)
        for (int iType : {0, 3, 4})
            for (int Nb : beamCounts)
            {
                SCOPED_TRACE("isa " + std::to_string(iIsa) + ", type " + std::to_string(iType) + ", " +
                             std::to_string(Nb) + " beams");
                const int iIsaWas = TovixPalLanesIsa();
                TovixPalLanesLimitIsa(iIsa);
                std::mt19937 rng(unsigned(31 * Nb + iType));
                std::exponential_distribution<double> e(1.0);
                std::uniform_real_distribution<double> decade(-3.0, 3.0);
                Grid<float> in(Nr, Nb);
                for (int j = 0; j < Nr; ++j)
                    for (int b = 0; b < Nb; ++b)
                        in.at(j, b) = float(std::sqrt(e(rng)) * std::pow(10.0, decade(rng)));
                for (int b = 0; b < Nb; ++b)
                {
                    in.at((7 * b + 20) % Nr, b) = 0.0f;
                    in.at((11 * b + 90) % Nr, b) *= 1000.0f;
                    for (int j = 150; j < 175; ++j)
                        in.at(j, b) = 2.0f;
                }
                tTovixAlgCoreSonarCfar* psAll = make(Nr, Nb, 2 * n, G, Ga, 12, iType);
                ASSERT_NE(psAll, nullptr);
                Grid<float> out(Nr, Nb), disp(Nr, Nb);
                Grid<T_BOOL> det(Nb, Nr);
                TovixAlgCoreSonarCfarProcess(psAll, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
                for (int b = 0; b < Nb; ++b)
                {
                    tTovixAlgCoreSonarCfar* psOne = make(Nr, 1, 2 * n, G, Ga, 12, iType);
                    ASSERT_NE(psOne, nullptr);
                    Grid<float> in1(Nr, 1), out1(Nr, 1), disp1(Nr, 1);
                    Grid<T_BOOL> det1(1, Nr);
                    for (int j = 0; j < Nr; ++j)
                        in1.at(j, 0) = in.at(j, b);
                    TovixAlgCoreSonarCfarProcess(psOne, in1.ptr(), out1.ptr(), det1.ptr(), disp1.ptr());
                    int iDiffer = 0;
                    for (int j = G + n; j < Nr - G - n; ++j)
                    {
                        const float a = psAll->ppfLeadSumRange[j][b], c = psOne->ppfLeadSumRange[j][0];
                        iDiffer += std::memcmp(&a, &c, sizeof(float)) != 0;
                        if (iType == 0)
                        {
                            iDiffer += std::memcmp(&out.at(j, b), &out1.at(j, 0), sizeof(float)) != 0;
                            iDiffer += det.at(b, j) != det1.at(0, j);
                        }
                    }
                    EXPECT_EQ(iDiffer, 0) << "beam " << b;
                    if (b == Nb - 1)
                    {
                        // The last cell's decision figures come from the last beam.
                        EXPECT_EQ(psAll->afViParams[4], psOne->afViParams[4]);
                        EXPECT_EQ(psAll->afViParams[6], psOne->afViParams[6]);
                        EXPECT_EQ(psAll->iRangeMultiplierIdx, psOne->iRangeMultiplierIdx);
                    }
                    EXPECT_EQ(TovixAlgCoreSonarCfarFree(psOne), 0);
                }
                EXPECT_EQ(TovixAlgCoreSonarCfarFree(psAll), 0);
                TovixPalLanesLimitIsa(iIsaWas);
            }
}

TEST_F(SonarCfarTest, TabChangesAtTheNextPing)
{
    const int Nr = 100, Nb = 8;
    tTovixAlgCoreSonarCfar* ps = make(Nr, Nb, 16, 2, 1, 8, 1);
    ASSERT_NE(ps, nullptr);
    Grid<float> in(Nr, Nb), out(Nr, Nb), disp(Nr, Nb);
    Grid<T_BOOL> det(Nb, Nr);
    std::mt19937 rng(4);
    noise(in, rng);
    for (int p = 0; p < 3; ++p)
        TovixAlgCoreSonarCfarProcess(ps, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
    EXPECT_EQ(ps->iPingCount, 3u);
    const uint32_t iMonoLearning = ps->iNumLearningPings;

    ps->iCfarType = 2;  // biparametric: learning by the forgetting index (1: 25 pings)
    TovixAlgCoreSonarCfarProcess(ps, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
    EXPECT_EQ(ps->iPingCount, 1u);
    EXPECT_EQ(ps->iNumLearningPings, 25u);
    EXPECT_NE(iMonoLearning, 25u);

    ps->iCfarType = 0;
    ps->iNumTrainingsCellsPerWindow = 20;
    ps->iNumGuardCellsRange = 40;  // 40 + 20 >= 50: clamped to 29 for this ping
    TovixAlgCoreSonarCfarProcess(ps, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
    EXPECT_EQ(ps->iUsedGuardCellsRange, 29u);
    EXPECT_NEAR(ps->afViParams[0], 40.0 * (std::pow(1e-3, -1.0 / 40) - 1.0), 1e-4);
    EXPECT_NEAR(ps->afViParams[1], 20.0 * (std::pow(1e-3, -1.0 / 20) - 1.0), 1e-4);
    for (int b = 0; b < Nb; ++b)  // the interior is cells 49 and 50
        for (int j = 0; j < Nr; ++j)
            if (j < 49 || j > 50)
            {
                EXPECT_EQ(out.at(j, b), 1e-15f);
            }
            else
            {
                EXPECT_NE(out.at(j, b), 1e-15f);
            }

    MessageCapture messages;
    ps->iCfarType = 5;
    ps->iNumTrainingsCellsPerWindow = 50;  // 2n + 1 > 100 cells
    for (int p = 0; p < 2; ++p)
    {
        TovixAlgCoreSonarCfarProcess(ps, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
        for (int b = 0; b < Nb; ++b)
            for (int j = 0; j < Nr; ++j)
                EXPECT_EQ(det.at(b, j), 0);
    }
    EXPECT_EQ(messages.count("ordered-statistic window does not fit", 2), 1) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);
}

// Swerling-I targets (target cell exponential with mean 1 + SNR) in noise
// maps, type 0 with a range interior: the detection probability against
// the cell-averaging closed form (1 + alpha_2n / (2n (1 + SNR)))^-2n, within
// 0.03 over at least 2,000 targets per point.  Targets stand 40 cells apart
// along range, so no target falls into another's windows.
TEST_F(SonarCfarTest, SwerlingOneDetectionProbability)
{
    const int Nr = 1016, Nb = 61, G = 2, n = 16;
    tTovixAlgCoreSonarCfar* ps = make(Nr, Nb, 2 * n, G, 20, 16, 0);
    ASSERT_NE(ps, nullptr);
    const double a2n = ps->afViParams[0];
    Grid<float> in(Nr, Nb), out(Nr, Nb), disp(Nr, Nb);
    Grid<T_BOOL> det(Nb, Nr);
    std::mt19937 rng(2026);
    std::exponential_distribution<double> e(1.0);
    for (double dB : {10.0, 13.0, 16.0, 20.0})
    {
        const double snr = std::pow(10.0, dB / 10.0);
        long lTargets = 0, lHits = 0;
        while (lTargets < 2000)
        {
            noise(in, rng);
            for (int b = 0; b < Nb; ++b)
                for (int j = G + n + 2; j < Nr - G - n; j += 40)
                    in.at(j, b) = float(std::sqrt(e(rng) * (1.0 + snr)));
            TovixAlgCoreSonarCfarProcess(ps, in.ptr(), out.ptr(), det.ptr(), disp.ptr());
            for (int b = 0; b < Nb; ++b)
                for (int j = G + n + 2; j < Nr - G - n; j += 40)
                {
                    ++lTargets;
                    lHits += det.at(b, j);
                }
        }
        const double dPd = double(lHits) / double(lTargets);
        const double dClosed = std::pow(1.0 + a2n / (2.0 * n * (1.0 + snr)), -2.0 * n);
        std::printf("CFAR type 0, Swerling I at %.0f dB: P_d %.4f over %ld targets, closed form %.4f\n", dB, dPd,
                    lTargets, dClosed);
        EXPECT_NEAR(dPd, dClosed, 0.03) << dB << " dB";
    }
    EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);
}

}  // namespace
