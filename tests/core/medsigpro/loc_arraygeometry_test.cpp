// Array geometry of the localisation: the grid and the known elements read
// from "arraygeometry.ini", the lead field against a vectorised numpy
// formula, its symmetry, and the guards of coincident points and unusable
// grid sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "core/medsigpro/loc_arraygeometry.h"
#include "loc_fixture.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocArraygeometry tGeometry;

tGeometry* initGeometry(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int iNumGiven,
                        int eTargetType)
{
    return TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, psProfiler, 64, 1000.0f, iNumGiven, eTargetType);
}

bool allFinite(const tGeometry* ps)
{
    for (int k = 0; k < ps->iNumGiven; ++k)
        for (int j = 0; j < ps->iNumPotDip; ++j)
            if (!std::isfinite(ps->ppfLfMat[k][j]))
                return false;
    return true;
}

}  // namespace

// A custom grid (4 x 3 x 2 points, limits of every sign) and five elements
// off the grid at unit directions: grid order x fastest with three dipoles
// per point, and the lead field of both target types equal to numpy within
// 1e-5 relative per entry.
TEST_F(LocalizationTest, LeadFieldEqualsNumpyForBothTargetTypes)
{
    std::string ini =
        "ppfLim00 = -1.5\nppfLim01 = 2.5\nppfLim10 = 0\nppfLim11 = 3\nppfLim20 = 4\nppfLim21 = 6\n"
        "piResPoints0 = 4\npiResPoints1 = 3\npiResPoints2 = 2\n";
    const int G = 5;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    char pcLine[128];
    for (int j = 0; j < G; ++j)
    {
        double dir[3], dNorm = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            dir[k] = u(gen);
            dNorm += dir[k] * dir[k];
        }
        const double pos[3] = {2.0 * u(gen), 1.5 + 2.0 * u(gen), -1.0 + 0.5 * u(gen)};
        for (int k = 0; k < 3; ++k)
        {
            std::snprintf(pcLine, sizeof(pcLine), "ppfInPos%d%d = %.6f\nppfInDir%d%d = %.6f\n", j, k, pos[k], j, k,
                          dir[k] / std::sqrt(dNorm));
            ini += pcLine;
        }
    }
    writeGeometryIni(ini);
    for (int eType : {0, 1})
    {
        SCOPED_TRACE(eType);
        tGeometry* ps = initGeometry(psRoot, psRootProfiler, G, eType);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->iNumPotDip, 3 * 4 * 3 * 2);
        // Dipole 3 * (point (ix 2, iy 1, iz 1)) + 1: x = -1.5 + 2 * 4/3, y = 1.5, z = 6, direction y.
        const float* pf = ps->ppfPotDip[((1 * 3 + 1) * 4 + 2) * 3 + 1];
        EXPECT_NEAR(pf[0], -1.5 + 2.0 * 4.0 / 3.0, 1e-6);
        EXPECT_FLOAT_EQ(pf[1], 1.5f);
        EXPECT_FLOAT_EQ(pf[2], 6.0f);
        EXPECT_EQ(pf[3], 0.0f);
        EXPECT_EQ(pf[4], 1.0f);
        EXPECT_EQ(pf[5], 0.0f);
        std::string data;
        for (int j = 0; j < G; ++j)
            appendFloats(&data, ps->ppfInPos[j], 3);
        for (int j = 0; j < G; ++j)
            appendFloats(&data, ps->ppfInDir[j], 3);
        for (int i = 0; i < ps->iNumPotDip; ++i)
            appendFloats(&data, ps->ppfDipPos[i], 3);
        for (int i = 0; i < ps->iNumPotDip; ++i)
            appendFloats(&data, ps->ppfDipDir[i], 3);
        for (int j = 0; j < G; ++j)
            appendFloats(&data, ps->ppfLfMat[j], ps->iNumPotDip);
        writeFileBytes(dataPath("lf.bin"), data);
        char pcArgs[256];
        std::snprintf(pcArgs, sizeof(pcArgs), "%s %d %d %d", dataPath("lf.bin").c_str(), G, ps->iNumPotDip, eType);
        const std::vector<double> result = numbersOf(runReference("loc_leadfield_ref.py", pcArgs));
        ASSERT_EQ(result.size(), 1u);
        std::printf("type %d: largest relative difference to numpy %.3e\n", eType, result[0]);
        EXPECT_LT(result[0], 1e-5);
        EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(ps), 0);
    }
}

// Swapping source and field point (r -> -r) with the moment and the sensing
// direction kept leaves the entry unchanged: the dipole field is even in r.
TEST_F(LocalizationTest, LeadFieldIsEvenInTheSeparation)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    for (int i = 0; i < 200; ++i)
    {
        float s[3], p[3], m[3], n[3];
        for (int k = 0; k < 3; ++k)
        {
            s[k] = u(gen);
            p[k] = u(gen);
            m[k] = u(gen);
            n[k] = u(gen);
        }
        const double a = TovixAlgCoreMedsigproLocLeadField(s, m, p, n);
        const double b = TovixAlgCoreMedsigproLocLeadField(p, m, s, n);
        EXPECT_NEAR(a, b, 1e-12 * std::fabs(a) + 1e-300);
    }
}

// No file: a 10 x 10 x 10 grid from 0 to 10 (3000 dipoles, step 10/9) and
// element j at (j, 0, 0) looking along x.  Of 16 elements, element 0 lies
// on grid point 0 and element 10 on grid point 9: one warning for each
// naming both, zero entries, never NaN.
TEST_F(LocalizationTest, DefaultGeometryWarnsOfTheSingularPointAndStaysFinite)
{
    for (int eType : {0, 1})
    {
        SCOPED_TRACE(eType);
        MessageCapture messages;
        tGeometry* ps = initGeometry(psRoot, psRootProfiler, 16, eType);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumPotDip, 3000);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_EQ(ps->piResPoints[a], 10);
            EXPECT_EQ(ps->ppfLim[a][0], 0.0f);
            EXPECT_EQ(ps->ppfLim[a][1], 10.0f);
        }
        EXPECT_NEAR(ps->ppfDipPos[3 * 1][0], 10.0 / 9.0, 1e-6);
        EXPECT_EQ(ps->ppfInPos[5][0], 5.0f);
        EXPECT_EQ(ps->ppfInDir[5][0], 1.0f);
        EXPECT_EQ(ps->ppfInDir[5][1], 0.0f);
        EXPECT_EQ(messages.count("element 0 lies on grid point 0", 2), 1) << messages.dump();
        EXPECT_EQ(messages.count("element 10 lies on grid point 9", 2), 1) << messages.dump();
        EXPECT_EQ(messages.count("lies on grid point"), 2) << messages.dump();
        for (int m = 0; m < 3; ++m)
        {
            EXPECT_EQ(ps->ppfLfMat[0][m], 0.0f);
            EXPECT_EQ(ps->ppfLfMat[10][27 + m], 0.0f);
        }
        // Element 1 at (1, 0, 0) sees the x dipole at the origin as 2 / 1^3.
        EXPECT_FLOAT_EQ(ps->ppfLfMat[1][0], 2.0f);
        EXPECT_TRUE(allFinite(ps));
        EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(ps), 0);
    }
}

// Grid sizes: equal limits pin an axis to one point; a count of 0 or less
// is raised to 1 with a warning; a grid beyond the dipole limit fails init.
TEST_F(LocalizationTest, GridSizesAreGuarded)
{
    struct Case
    {
        const char* pcIni;
        int iNumPotDip;      // 0: init fails
        const char* pcMessage;
    };
    const Case cases[] = {
        {"ppfLim20 = 5\nppfLim21 = 5\n", 300, nullptr},
        {"piResPoints1 = 0\n", 300, "piResPoints1"},
        {"piResPoints0 = -4\npiResPoints2 = 3\n", 90, "piResPoints0"},
        {"piResPoints0 = 1000\npiResPoints1 = 1000\n", 0, "exceeds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeGeometryIni(c.pcIni);
        MessageCapture messages;
        tGeometry* ps = initGeometry(psRoot, psRootProfiler, 2, 0);
        if (c.pcMessage != nullptr)
        {
            EXPECT_TRUE(messages.contains(c.pcMessage)) << messages.dump();
        }
        if (c.iNumPotDip == 0)
        {
            EXPECT_EQ(ps, nullptr);
            continue;
        }
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumPotDip, c.iNumPotDip);
        if (ps->ppfLim[2][0] == ps->ppfLim[2][1])
        {
            for (int i = 0; i < ps->iNumPotDip; ++i)
                ASSERT_EQ(ps->ppfDipPos[i][2], 5.0f);
        }
        EXPECT_TRUE(allFinite(ps));
        EXPECT_EQ(TovixAlgCoreMedsigproLocArraygeometryFree(ps), 0);
    }
}
