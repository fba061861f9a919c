// LPC wah-wah: the interpolated filter against a float64 model built from the
// prototypes, its response against scipy's sosfreqz, the grid edges and the
// init limits, and position changes while a processing thread runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/lpcwah.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "filter_fixture.h"
#include "modulation_fixture.h"
#include "test_support.h"

namespace
{

// A vowel space of D1 x D2 prototypes with conjugate pole pairs of radius
// 0.5 .. 0.9 (stable, moderately resonant) and gains 0.2 .. 2.
struct Prototypes
{
    int D1, D2, P;
    std::vector<double> gains;  // [y][x]
    std::vector<double> poles;  // [y][x][m][re, im]

    Prototypes(int iD1, int iD2, int iP, unsigned uSeed) : D1(iD1), D2(iD2), P(iP)
    {
        std::mt19937 gen(uSeed);
        std::uniform_real_distribution<double> radius(0.5, 0.9), angle(0.1, 3.0), gain(0.2, 2.0);
        for (int i = 0; i < D1 * D2; ++i)
        {
            gains.push_back(gain(gen));
            for (int m = 0; m + 1 < P; m += 2)
            {
                const std::complex<double> p = std::polar(radius(gen), angle(gen));
                poles.insert(poles.end(), {p.real(), p.imag(), p.real(), -p.imag()});
            }
            if (P % 2 == 1)
                poles.insert(poles.end(), {0.3, 0.0});
        }
    }
    std::string ini(const std::string& prefix) const
    {
        std::ostringstream s;
        s.precision(9);
        s << prefix << "NumPoles = " << P << "\r\n"
          << prefix << "VowelspaceDim1 = " << D1 << "\r\n"
          << prefix << "VowelspaceDim2 = " << D2 << "\r\n";
        for (int y = 0; y < D1; ++y)
            for (int x = 0; x < D2; ++x)
            {
                const int i = y * D2 + x;
                s << prefix << "Vowelx" << x << "y" << y << "Gain = " << gains[i] << "\r\n";
                for (int m = 0; m < P; ++m)
                    s << prefix << "Vowelx" << x << "y" << y << "Pole" << m << "Real = " << poles[(i * P + m) * 2]
                      << "\r\n"
                      << prefix << "Vowelx" << x << "y" << y << "Pole" << m << "Imag = "
                      << poles[(i * P + m) * 2 + 1] << "\r\n";
            }
        return s.str();
    }
    // Input of the reference: gains, then the poles, each as the module
    // stores them (float).
    std::vector<double> data() const
    {
        std::vector<double> d;
        for (double g : gains)
            d.push_back(float(g));
        for (double p : poles)
            d.push_back(float(p));
        return d;
    }
};

class LpcwahTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonLpcwah* make(const std::string& ini, int iFrameshift = 64, int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonLpcwah* ps =
            TovixAlgCoreCommonLpcwahInit(psRoot, psRootProfiler, psConfig, "Wah", iFrameshift, 44100.0f, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

TEST_F(LpcwahTest, WithoutConfigurationTheSignalPassesUnchanged)
{
    tTovixAlgCoreCommonLpcwah* ps = make("");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumPoles, 6);
    EXPECT_EQ(ps->psBiquad->iNumBiquads, 3);
    EXPECT_STREQ(ps->pppchVowelName[2][1], "nov");
    const std::vector<float> x = noise(2 * 640, 1);
    EXPECT_EQ(processInFrames(x, 2, 64, [&](float** pp) { TovixAlgCoreCommonLpcwahProcess(ps, pp); }), x);
    EXPECT_EQ(TovixAlgCoreCommonLpcwahFree(ps), 0);
}

// One second of noise at positions inside cells, on a grid line and on the
// last row and column, against scipy's sosfilt of the model's sections.  The
// cascade filters in float with poles of radius <= 0.9: its rounding stays
// near 1e-6.
TEST_F(LpcwahTest, FilterMatchesTheFloat64ModelAtEveryKindOfPosition)
{
    const Prototypes proto(2, 3, 6, 4);
    struct Position
    {
        float y, x;
    };
    const Position positions[] = {{0.3f, 1.6f}, {0.0f, 0.75f}, {1.0f, 2.0f}, {0.5f, 2.0f}, {-1.0f, 100.0f}};
    const int C = 2, F = 64, iLength = 689 * F;
    const std::vector<float> x = noise(C * iLength, 9);
    for (const Position& p : positions)
    {
        SCOPED_TRACE(std::to_string(p.y) + ", " + std::to_string(p.x));
        tTovixAlgCoreCommonLpcwah* ps = make(proto.ini("Wah"), F, C);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(TovixAlgCoreCommonLpcwahSetPosition(ps, p.y, p.x), 0);
        const std::vector<float> y =
            processInFrames(x, C, F, [&](float** pp) { TovixAlgCoreCommonLpcwahProcess(ps, pp); });
        std::vector<double> in = proto.data();
        in.insert(in.end(), x.begin(), x.end());
        const std::vector<double> ref =
            runModulationReference("lpcwah", in, {2.0, 3.0, 6.0, double(p.y), double(p.x), double(C)});
        ASSERT_EQ(ref.size(), y.size());
        double dMax = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            dMax = std::max(dMax, std::fabs(double(y[i]) - ref[i]));
        EXPECT_LT(dMax, 2e-5);
        TovixAlgCoreCommonLpcwahFree(ps);
    }
}

// The module's impulse response (4096 samples: the poles' decay 0.9^4096 is
// nothing) transformed by FFT equals scipy's sosfreqz of the model's sections
// to 0.01 dB wherever the response is above -60 dB.
TEST_F(LpcwahTest, ResponseMatchesSosfreqz)
{
    const Prototypes proto(3, 3, 6, 17);
    tTovixAlgCoreCommonLpcwah* ps = make(proto.ini("Wah"), 64, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonLpcwahSetPosition(ps, 1.25f, 0.6f);
    std::vector<float> impulse(4096, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> h =
        processInFrames(impulse, 1, 64, [&](float** pp) { TovixAlgCoreCommonLpcwahProcess(ps, pp); });
    std::vector<double> in = proto.data();
    in.insert(in.end(), h.begin(), h.end());
    const std::vector<double> out = runModulationReference("lpcwah_response", in, {3.0, 3.0, 6.0, 1.25, 0.6});
    ASSERT_EQ(out.size(), 2u * 2049u);
    int iCompared = 0;
    for (int k = 0; k < 2049; ++k)
        if (out[2049 + k] > -60.0)
        {
            EXPECT_NEAR(out[k], out[2049 + k], 0.01) << k;
            ++iCompared;
        }
    EXPECT_GT(iCompared, 1000);
    TovixAlgCoreCommonLpcwahFree(ps);
}

TEST_F(LpcwahTest, SectionsAtGridPointsEdgesAndHalfway)
{
    // Gains 1 and 0 side by side: halfway G = 0.5, g = 0.5^(1/4) per section.
    const std::string ini = "WahVowelx0y0Gain = 1\r\nWahVowelx1y0Gain = 0\r\nWahVowelx1y1Pole0Real = 0.5\r\n"
                            "WahVowelx1y1Pole0Imag = 0.25\r\nWahVowelx1y1Pole1Real = 0.5\r\n"
                            "WahVowelx1y1Pole1Imag = -0.25\r\nWahVowelx2y2Gain = 4\r\n";
    tTovixAlgCoreCommonLpcwah* ps = make(ini);
    ASSERT_NE(ps, nullptr);
    struct Case
    {
        float y, x;
        float b0, a1, a2;  // section 0
    };
    const Case cases[] = {
        {0.0f, 0.5f, std::pow(0.5f, 0.25f), 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, -1.0f, 0.25f + 0.0625f},  // the prototype (1, 1) exactly
        {2.0f, 2.0f, std::sqrt(2.0f), 0.0f, 0.0f},   // the last row and column
        {5.0f, 7.0f, std::sqrt(2.0f), 0.0f, 0.0f},   // limited to the last
        {-1.0f, -3.0f, 1.0f, 0.0f, 0.0f},            // limited to (0, 0)
        // Halfway to the empty prototype (2, 1): poles (0.25, +-0.125).
        {1.5f, 1.0f, 1.0f, -0.5f, 0.078125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.y) + ", " + std::to_string(c.x));
        TovixAlgCoreCommonLpcwahSetPosition(ps, c.y, c.x);
        EXPECT_FLOAT_EQ(ps->psBiquad->ppfBiquadNumerator[0][0], c.b0);
        EXPECT_EQ(ps->psBiquad->ppfBiquadNumerator[0][1], 0.0f);
        EXPECT_EQ(ps->psBiquad->ppfBiquadNumerator[0][2], 0.0f);
        EXPECT_FLOAT_EQ(ps->psBiquad->ppfBiquadDenominator[0][0], c.a1);
        EXPECT_FLOAT_EQ(ps->psBiquad->ppfBiquadDenominator[0][1], c.a2);
        // Every section carries the same gain.
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ(ps->psBiquad->ppfBiquadNumerator[k][0], ps->psBiquad->ppfBiquadNumerator[0][0]);
    }
    TovixAlgCoreCommonLpcwahFree(ps);
}

TEST_F(LpcwahTest, InitLimitsSizesAndCutsLongNames)
{
    struct Case
    {
        const char* ini;
        int iPoles, iSections, D1, D2;
        int iWarnings, iErrors;
    };
    const Case cases[] = {
        {"WahNumPoles = 7\r\n", 7, 3, 3, 3, 0, 0},
        {"WahNumPoles = 1\r\n", 2, 1, 3, 3, 1, 0},
        {"WahVowelspaceDim1 = 0\r\nWahVowelspaceDim2 = -2\r\n", 6, 3, 1, 1, 2, 0},
        {"WahVowelx1y2Name = abcdefghij\r\n", 6, 3, 3, 3, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture capture;
        tTovixAlgCoreCommonLpcwah* ps = make(c.ini, 64, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumPoles, c.iPoles);
        EXPECT_EQ(ps->psBiquad->iNumBiquads, c.iSections);
        EXPECT_EQ(ps->iVowelspaceDim1, c.D1);
        EXPECT_EQ(ps->iVowelspaceDim2, c.D2);
        EXPECT_EQ(capture.count("LPC wahwah:", TOVIX_MESSAGE_WARNING), c.iWarnings) << capture.dump();
        EXPECT_EQ(capture.count("sprintf: Buffer too small.", TOVIX_MESSAGE_ERROR), c.iErrors) << capture.dump();
        EXPECT_STREQ(ps->pppchVowelName[c.D1 - 1][c.D2 > 1 ? 1 : 0], c.iErrors > 0 ? "abcdefg" : "nov");
        // Positions anywhere stay inside the (smallest) space.
        TovixAlgCoreCommonLpcwahSetPosition(ps, 0.7f, 5.0f);
        Frames f(1, 64);
        f.data[0][0] = 1.0f;
        TovixAlgCoreCommonLpcwahProcess(ps, f.ptr());
        for (float v : f.data[0])
            EXPECT_TRUE(std::isfinite(v));
        TovixAlgCoreCommonLpcwahFree(ps);
    }
}

// Positions set from another thread while frames run: every frame is
// filtered with one whole set of sections, so the output stays finite and
// bounded by the largest gain of any position (a stable all-pole cascade of
// radius <= 0.9 with gain <= 2^(3/4) amplifies noise of 1 well below 1e4).
TEST_F(LpcwahTest, PositionChangesWhileProcessingRunStayBounded)
{
    const Prototypes proto(3, 3, 6, 23);
    tTovixAlgCoreCommonLpcwah* ps = make(proto.ini("Wah"), 64, 2);
    ASSERT_NE(ps, nullptr);
    NoiseProcessingThread thread(2, 64, 1e4f, [&](float** pp) { TovixAlgCoreCommonLpcwahProcess(ps, pp); });
    for (int i = 0; i < 2000; ++i)
        TovixAlgCoreCommonLpcwahSetPosition(ps, float(i % 97) / 48.0f, float(i % 89) / 44.0f);
    thread.finish();
    EXPECT_FALSE(thread.bad());
    TovixAlgCoreCommonLpcwahFree(ps);
}

// Every prototype value of a space wider than high is an element of the
// vowel table, keyed with the x index first, each key once; read through the
// table, the values of hand-written keys land at [y][x] and the keys the
// file leaves out keep gain 1, pole 0 and name "nov".
TEST_F(LpcwahTest, EveryPrototypeValueHasItsOwnKeyXBeforeY)
{
    const std::string ini = "WahNumPoles = 2\r\nWahVowelspaceDim1 = 2\r\nWahVowelspaceDim2 = 3\r\n"
                            "WahVowelx2y0Gain = 0.5\r\nWahVowelx0y1Name = ah\r\nWahVowelx1y1Pole1Imag = -0.25\r\n"
                            "WahVowelx2y1Pole0Real = 0.75\r\n";
    tTovixAlgCoreCommonLpcwah* ps = make(ini, 64, 1);
    ASSERT_NE(ps, nullptr);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonLpcwahGetType();
    ASSERT_EQ(psType->iNumTables, 2);
    const tTovixAlgCoreParamTable* psVowels = psType->ppsTables[1];
    std::vector<std::string> keys;
    auto keyOf = [&](const void* pvElement) {
        int iRow = -1, iCol = -1;
        const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(psVowels, ps, pvElement, &iRow, &iCol);
        if (p == nullptr)
            return std::string("(none)");
        EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(p)) << p->pcKey;
        char pcKey[TOVIX_TEXT_SIZE];
        EXPECT_EQ(TovixAlgCoreParamFormatKey(p, "Wah", iRow, iCol, pcKey, sizeof(pcKey), ps), 0);
        keys.push_back(pcKey);
        return std::string(pcKey);
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const std::string v = "WahVowelx" + std::to_string(x) + "y" + std::to_string(y);
            EXPECT_EQ(keyOf(&ps->ppfPrototypeGain[y][x]), v + "Gain");
            EXPECT_EQ(keyOf(ps->pppchVowelName[y][x]), v + "Name");
            for (int m = 0; m < 2; ++m)
            {
                EXPECT_EQ(keyOf(&ps->pppcPrototypePoles[y][x][m].re), v + "Pole" + std::to_string(m) + "Real");
                EXPECT_EQ(keyOf(&ps->pppcPrototypePoles[y][x][m].im), v + "Pole" + std::to_string(m) + "Imag");
            }
            const bool bGain = y == 0 && x == 2;
            EXPECT_EQ(ps->ppfPrototypeGain[y][x], bGain ? 0.5f : 1.0f) << v;
            EXPECT_STREQ(ps->pppchVowelName[y][x], y == 1 && x == 0 ? "ah" : "nov") << v;
            EXPECT_EQ(ps->pppcPrototypePoles[y][x][0].re, y == 1 && x == 2 ? 0.75f : 0.0f) << v;
            EXPECT_EQ(ps->pppcPrototypePoles[y][x][1].im, y == 1 && x == 1 ? -0.25f : 0.0f) << v;
            EXPECT_EQ(ps->pppcPrototypePoles[y][x][0].im, 0.0f) << v;
            EXPECT_EQ(ps->pppcPrototypePoles[y][x][1].re, 0.0f) << v;
        }
    // 6 gains, 6 names, 12 poles of two parts: every element once.
    EXPECT_EQ(keys.size(), 36u);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    int iElements = 0;
    for (int k = 0; k < psVowels->iNumParams; ++k)
        iElements += TovixAlgCoreParamCount(&psVowels->psParams[k], ps);
    EXPECT_EQ(iElements, 36);
    TovixAlgCoreCommonLpcwahFree(ps);
}
