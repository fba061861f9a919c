// Localisation top: the chain driven from hand-written "localization.ini"
// and "arraygeometry.ini" through the real reader, with the position
// estimation off (its estimators are not built yet): the start at the
// middle grid source, clamping to the grid, the target and sensor counts,
// the converted rates, and long runs that stay finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/medsigpro/loc_top.h"
#include "loc_fixture.h"

namespace
{

typedef tTovixAlgCoreMedsigproLoc tLoc;

const int kTopF = 100;
const float kTopFs = 1000.0f;

// A 10 x 10 x 10 grid from 2 to 8 on every axis, coils along x at y = -1.
const char kGrid2To8[] =
    "ppfLim00 = 2\nppfLim01 = 8\nppfLim10 = 2\nppfLim11 = 8\nppfLim20 = 2\nppfLim21 = 8\n"
    "ppfInPos00 = 0\nppfInPos01 = -1\nppfInPos10 = 3\nppfInPos11 = -1\n";

// Runs frames of noise through the top; false when an enhanced value was
// not finite or a position left the grid.
bool runLocFrames(tLoc* ps, int iFrames, unsigned uSeed, float fScale)
{
    std::mt19937 gen(uSeed);
    std::normal_distribution<float> noise(0.0f, fScale);
    TestRows<float> med(TovixAlgCoreAtLeastOne(ps->iNumInputSignals), ps->iFrameshift),
        exc(TovixAlgCoreAtLeastOne(ps->iNumExcSignals), ps->iFrameshift);
    for (int f = 0; f < iFrames; ++f)
    {
        for (auto& row : med.data)
            for (float& x : row)
                x = noise(gen);
        for (auto& row : exc.data)
            for (float& x : row)
                x = noise(gen);
        TovixAlgCoreMedsigproLocProcess(ps, med.ptr(), exc.ptr());
        for (int t = 0; t < ps->iNumTargets; ++t)
            for (int m = 0; m < 6; ++m)
            {
                const float v = ps->ppfSrcEstEnh[t][m];
                if (!std::isfinite(v) ||
                    (m < 3 && (v < std::fmin(ps->ppfLim[m][0], ps->ppfLim[m][1]) ||
                               v > std::fmax(ps->ppfLim[m][0], ps->ppfLim[m][1]))))
                    return false;
            }
    }
    return true;
}

}  // namespace

// Custom geometry, conversion by 10 and the Kalman filter: init puts every
// enhanced estimate at potential source 1500 of 3000; zero raw estimates
// then come out clamped to the grid minimum (2, 2, 2); reset returns to the
// middle source.
TEST_F(LocalizationTest, TopStartsAtTheMiddleSourceAndClampsToTheGrid)
{
    writeGeometryIni(kGrid2To8);
    writeLocIni("bBpsrcEnabled = true\nbKalmanEnabled = true\nBPSRCfCutoffHigh = 50\n");
    tLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kTopF, kTopFs, 8, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFrameshiftOut, 10);
    EXPECT_FLOAT_EQ(ps->fSampleRateOut, 100.0f);
    EXPECT_EQ(ps->iFftSize, 16);
    EXPECT_EQ(ps->iNumBins, 9);
    ASSERT_EQ(ps->iNumPotSrc, 3000);
    EXPECT_EQ(ps->iNumTargets, 8);
    EXPECT_EQ(ps->iNumGiven, 2);
    EXPECT_EQ(ps->ppfGivenPos[1][0], 3.0f);
    EXPECT_EQ(ps->ppfLfMat[1][7], ps->psArraygeometry->ppfLfMat[1][7]);
    // Source 1500: grid point 500 = (x 0, y 0, z 5), the x dipole.
    const float pfMiddle[6] = {2.0f, 2.0f, float(2.0 + 5.0 * 6.0 / 9.0), 1.0f, 0.0f, 0.0f};
    for (int t = 0; t < ps->iNumTargets; ++t)
        for (int m = 0; m < 6; ++m)
        {
            EXPECT_EQ(ps->ppfSrcEstEnh[t][m], ps->ppfPotSrc[1500][m]);
            EXPECT_NEAR(ps->ppfSrcEstEnh[t][m], pfMiddle[m], 1e-6);
        }
    EXPECT_TRUE(runLocFrames(ps, 20, 1, 1.0f));
    for (int t = 0; t < ps->iNumTargets; ++t)
    {
        for (int m = 0; m < 6; ++m)
            EXPECT_EQ(ps->ppfSrcEstRaw[t][m], 0.0f);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(ps->ppfSrcEstEnh[t][a], 2.0f);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocReset(ps), 0);
    EXPECT_EQ(ps->ppfSrcEstEnh[3][2], ps->ppfPotSrc[1500][2]);
    EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
}

// Counts from the file and the inputs: the sensor count is cut to the
// medical inputs (with the warning) and raised to 1; the target type picks
// which of sensors and coils are the targets; without the geometry the
// grid is one source at the origin with an all-ones lead field.
TEST_F(LocalizationTest, TopCountsFollowTheTargetType)
{
    struct Case
    {
        const char* pcIni;
        int iInputs, iCoils;
        int iSensors, iTargets, iGiven;
        const char* pcWarning;
    };
    const Case cases[] = {
        {"iNumSensors = 12\n", 8, 2, 8, 8, 2, "Number of Sensor signals set to number of input signals ..."},
        {"iNumSensors = 0\n", 8, 2, 1, 1, 2, "iNumSensors 0 is below 1"},
        {"eTargetType = 0\n", 8, 3, 8, 3, 8, nullptr},
        {"eTargetType = 1\niNumSensors = 5\n", 8, 3, 5, 5, 3, nullptr},
        {"eTargetType = 1\nbArraygeometryEnabled = false\n", 4, 1, 4, 4, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeLocIni(c.pcIni);
        MessageCapture messages;
        tLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kTopF, kTopFs, c.iInputs, c.iCoils);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumSensors, c.iSensors);
        EXPECT_EQ(ps->iNumTargets, c.iTargets);
        EXPECT_EQ(ps->iNumGiven, c.iGiven);
        if (c.pcWarning != nullptr)
        {
            EXPECT_EQ(messages.count(c.pcWarning, 2), 1) << messages.dump();
        }
        if (!ps->bArraygeometryEnabled)
        {
            EXPECT_EQ(ps->iNumPotSrc, 1);
            EXPECT_EQ(ps->ppfLfMat[0][0], 1.0f);
            EXPECT_EQ(ps->piResPoints[2], 1);
        }
        EXPECT_TRUE(runLocFrames(ps, 3, 2, 1.0f));
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    }
}

// Positions are held inside the grid per axis; equal limits pin an axis; a
// grid that runs from the larger limit to the smaller holds positions in
// the same interval (zero estimates go to its upper end, -1).
TEST_F(LocalizationTest, TopClampingPinsAFlatAxis)
{
    for (const char* pcIni : {"ppfLim00 = -4\nppfLim01 = -1\nppfLim20 = 5\nppfLim21 = 5\n",
                              "ppfLim00 = -1\nppfLim01 = -4\nppfLim20 = 5\nppfLim21 = 5\n"})
    {
        SCOPED_TRACE(pcIni);
        writeGeometryIni(pcIni);
        writeLocIni("");
        tLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kTopF, kTopFs, 2, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumPotSrc, 300);
        EXPECT_TRUE(runLocFrames(ps, 1, 3, 1.0f));
        for (int t = 0; t < ps->iNumTargets; ++t)
        {
            EXPECT_EQ(ps->ppfSrcEstEnh[t][0], -1.0f);
            EXPECT_EQ(ps->ppfSrcEstEnh[t][1], 0.0f);
            EXPECT_EQ(ps->ppfSrcEstEnh[t][2], 5.0f);
        }
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    }
}

// The default geometry (with its singular grid point) and every child
// switched on run 10,000 frames of loud noise with every estimate finite and
// inside the grid; the spectra and the converted signals are filled.
TEST_F(LocalizationTest, TopDefaultGeometryRunsLongAndFinite)
{
    writeLocIni(
        "bSigselEnabled = true\nbEqualizerEnabled = true\nbBpsrcEnabled = true\nbSiganaEnabled = true\n"
        "bPosestEnabled = true\nbKalmanEnabled = true\nBPSRCfCutoffLow = 200\nBPSRCfCutoffHigh = 240\n");
    tLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kTopF, kTopFs, 4, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigsel, nullptr);
    ASSERT_NE(ps->psEqualizer, nullptr);
    ASSERT_NE(ps->psSigana, nullptr);
    ASSERT_NE(ps->psPosest, nullptr);
    EXPECT_EQ(ps->iFrameshiftOut, 10);
    EXPECT_EQ(ps->iNumPotSrc, 3000);
    EXPECT_TRUE(runLocFrames(ps, 10000, 4, 1e3f));
    double dEnergy = 0.0;
    for (int c = 0; c < ps->iNumSensors + ps->iNumExcSignals; ++c)
        for (int k = 0; k < ps->iNumBins; ++k)
            dEnergy += std::fabs(ps->ppcAnaSig[c][k].re) + std::fabs(ps->ppcAnaSig[c][k].im);
    EXPECT_GT(dEnergy, 0.0);
    EXPECT_EQ(ps->ppcAnaSigExc[1][3].re, ps->ppcAnaSig[ps->iNumSensors + 1][3].re);
    EXPECT_EQ(TovixAlgCoreMedsigproLocReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
}
