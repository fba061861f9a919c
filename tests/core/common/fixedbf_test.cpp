// Fixed beamformer: aperture weights against scipy.signal.windows, the
// stated Dolph-Chebyshev values, a spherical wave from the steering point
// leaving as the source delayed by d0 / c, the steering factors' symmetries,
// one-microphone arrays and a beamformer without tables (defined output),
// the configuration's replacements, geometry changes through the setters,
// and geometry changes from a builder thread against a sequential run.

#include "core/common/fixedbf.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_fixedbf_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef std::complex<double> Cd;
const double kPi = 3.14159265358979323846;

class FixedbfTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonFixedbf* make(const std::string& text, std::vector<int> sensors, std::vector<int> beams,
                                     int K = 17, int N = 32, float fs = 16000.0f, int iMics = -1)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        int iTotal = 0;
        for (int m : sensors)
            iTotal += m;
        tTovixAlgCoreCommonFixedbf* ps = TovixAlgCoreCommonFixedbfInit(
            psRoot, psRootProfiler, psConfig, "Icc", 16, fs, 343.0f, K, N, iMics < 0 ? iTotal : iMics,
            int(sensors.size()), sensors.data(), 2, beams.data());
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Process on per-array rows.
struct ArrayRows
{
    ArrayRows(const std::vector<int>& counts, int K)
    {
        for (int n : counts)
            rows.emplace_back(n, K);
        for (auto& r : rows)
            ptrs.push_back(r.ptr());
    }
    Cx*** ptr() { return ptrs.data(); }
    std::vector<SpectraRows> rows;
    std::vector<Cx**> ptrs;
};

Cd cd(const Cx& c)
{
    return Cd(c.re, c.im);
}

}  // namespace

// The weights of every window and array size against scipy's windows
// normalised to sum 1: Hann without zero end points (hann(M + 2)[1:-1]),
// Hamming, Blackman-Harris within 1e-5, Dolph-Chebyshev (chebwin, side-lobe
// level 10, 30 and 60 dB) within 1e-4; every bin carries the same weights.
TEST_F(FixedbfTest, WeightsMatchScipyWindows)
{
    const int K = 5;
    std::vector<double> pairs;
    for (int S : {10, 30, 60})
        for (int M = 3; M <= 10; ++M)
            pairs.insert(pairs.end(), {double(M), double(S)});
    const std::vector<double> ref = runReferenceScript("subband_ref.py", "windows", {}, pairs);
    size_t iOffset = 0;
    for (size_t n = 0; n < pairs.size(); n += 2)
    {
        const int M = int(pairs[n]), S = int(pairs[n + 1]);
        ASSERT_GE(ref.size(), iOffset + size_t(4 * M));
        for (int w = 1; w <= 4; ++w)
        {
            if (w < 4 && S != 30)
                continue;  // the side-lobe level only matters to window 4
            SCOPED_TRACE(testing::Message() << "window " << w << " M " << M << " S " << S);
            tTovixAlgCoreCommonFixedbf* ps = make("IccFixedbfWindow = " + std::to_string(w) +
                                                      "\nIccFixedbfSideLobeLevel = " + std::to_string(S) + "\n",
                                                  {M}, {1}, K);
            ASSERT_NE(ps, nullptr);
            EXPECT_EQ(ps->iWindow, w);
            for (int m = 0; m < M; ++m)
                for (int k = 0; k < K; ++k)
                    EXPECT_NEAR(ps->pppfCoefficients[0][m][k], ref[iOffset + size_t((w - 1) * M + m)],
                                w == 4 ? 1e-4 : 1e-5)
                        << "microphone " << m << " bin " << k;
            TovixAlgCoreCommonFixedbfFree(ps);
        }
        iOffset += size_t(4 * M);
    }
    EXPECT_EQ(iOffset, ref.size());
}

// The values the windows are known by, before scaling (ratios to the largest
// weight): Dolph-Chebyshev 30 dB for five and eight microphones, 10 dB for
// four (outer weights largest); Hamming and Blackman-Harris of three; two
// microphones under window 4 get 0.5 each; window 0 is uniform.
TEST_F(FixedbfTest, KnownWindowValues)
{
    struct Case
    {
        int window, level;
        std::vector<double> ratios;
    };
    const Case cases[] = {
        {4, 30, {0.3185, 0.7683, 1.0, 0.7683, 0.3185}},
        {4, 30, {0.2622, 0.5187, 0.8120, 1.0, 1.0, 0.8120, 0.5187, 0.2622}},
        {4, 10, {1.0, 0.8794, 0.8794, 1.0}},
        {2, 10, {0.08, 1.0, 0.08}},
        {3, 10, {6e-5, 1.0, 6e-5}},
        {4, 10, {1.0, 1.0}},
        {0, 10, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        const int M = int(c.ratios.size());
        SCOPED_TRACE(testing::Message() << "window " << c.window << " M " << M);
        tTovixAlgCoreCommonFixedbf* ps = make("IccFixedbfWindow = " + std::to_string(c.window) +
                                                  "\nIccFixedbfSideLobeLevel = " + std::to_string(c.level) + "\n",
                                              {M}, {1}, 3);
        ASSERT_NE(ps, nullptr);
        double dMax = 0.0, dSum = 0.0;
        for (int m = 0; m < M; ++m)
        {
            dMax = std::max(dMax, double(ps->pppfCoefficients[0][m][1]));
            dSum += ps->pppfCoefficients[0][m][1];
        }
        EXPECT_NEAR(dSum, 1.0, 1e-6);
        for (int m = 0; m < M; ++m)
            EXPECT_NEAR(ps->pppfCoefficients[0][m][1] / dMax, c.ratios[size_t(m)],
                        c.ratios[size_t(m)] < 1e-3 ? 1e-6 : 5e-5)
                << m;
        TovixAlgCoreCommonFixedbfFree(ps);
    }
}

// A spherical wave from each beam's steering point: microphone m receives
// S(k) exp(-j w_k d_m / c).  Every beam that points at the source leaves as
// S(k) exp(-j w_k d0 / c) (d0 to the array centre) within 1e-5 relative,
// whatever the window; bin 0's factors are 1.
TEST_F(FixedbfTest, SphericalWaveFromTheSteeringPointLeavesAsTheSource)
{
    const int K = 33, N = 64;
    const float fs = 16000.0f, c = 343.0f;
    const std::string geometry =
        "IccFixedbfSenPosArray0Sen0Coordinate0 = -0.1\nIccFixedbfSenPosArray0Sen1Coordinate0 = 0.02\n"
        "IccFixedbfSenPosArray0Sen1Coordinate1 = 0.03\nIccFixedbfSenPosArray0Sen2Coordinate0 = 0.11\n"
        "IccFixedbfSenPosArray0Sen3Coordinate2 = -0.05\n"
        "IccFixedbfSignalSourcePosArray0Beam0Coordinate0 = 0.4\nIccFixedbfSignalSourcePosArray0Beam0Coordinate1 = "
        "0.9\nIccFixedbfSignalSourcePosArray0Beam1Coordinate0 = -1.5\n"
        "IccFixedbfSignalSourcePosArray1Beam0Coordinate1 = 0.25\n";
    for (int w = 0; w <= 4; ++w)
    {
        SCOPED_TRACE(w);
        tTovixAlgCoreCommonFixedbf* ps =
            make(geometry + "IccFixedbfWindow = " + std::to_string(w) + "\n", {4, 2}, {2, 1}, K, N, fs);
        ASSERT_NE(ps, nullptr);
        for (int a = 0; a < 2; ++a)
        {
            for (int b = 0; b < ps->piNumBeams[a]; ++b)
            {
                const int M = ps->piNumSensors[a];
                const float* pfPoint = &ps->ppfSignalSourcePos[a][3 * b];
                auto dist = [pfPoint](double x, double y, double z) {
                    return std::sqrt((pfPoint[0] - x) * (pfPoint[0] - x) + (pfPoint[1] - y) * (pfPoint[1] - y) +
                                     (pfPoint[2] - z) * (pfPoint[2] - z));
                };
                double pdCentre[3] = {0, 0, 0};
                for (int m = 0; m < M; ++m)
                    for (int i = 0; i < 3; ++i)
                        pdCentre[i] += ps->ppfSenPos[a][3 * m + i] / M;
                const double d0 = dist(pdCentre[0], pdCentre[1], pdCentre[2]);
                ArrayRows in({4, 2}, K), out({2, 1}, K);
                std::vector<Cd> source(K);
                for (int k = 0; k < K; ++k)
                {
                    source[size_t(k)] = std::polar(1.0 + 0.1 * k, 0.3 * k);
                    const double wk = 2.0 * kPi * k * fs / N;
                    for (int m = 0; m < M; ++m)
                    {
                        const float* p = &ps->ppfSenPos[a][3 * m];
                        const Cd x = source[size_t(k)] * std::polar(1.0, -wk * dist(p[0], p[1], p[2]) / c);
                        in.rows[size_t(a)].data[m][k] = Cx{float(x.real()), float(x.imag())};
                    }
                }
                TovixAlgCoreCommonFixedbfProcess(ps, in.ptr(), out.ptr());
                for (int k = 0; k < K; ++k)
                {
                    const double wk = 2.0 * kPi * k * fs / N;
                    const Cd want = source[size_t(k)] * std::polar(1.0, -wk * d0 / c);
                    EXPECT_NEAR(std::abs(cd(out.rows[size_t(a)].data[b][k]) - want), 0.0, 1e-5 * std::abs(want))
                        << "array " << a << " beam " << b << " bin " << k;
                }
                for (int m = 0; m < M; ++m)
                {
                    EXPECT_EQ(ps->ppppcDelay[a][b][m][0].re, 1.0f);
                    EXPECT_EQ(ps->ppppcDelay[a][b][m][0].im, 0.0f);
                }
            }
        }
        TovixAlgCoreCommonFixedbfFree(ps);
    }
}

// On the perpendicular bisector of a symmetric array the two outer
// microphones get equal factors (the default line along z, steered to a
// point in the x-y plane through its middle).
TEST_F(FixedbfTest, SymmetricArraySteeredOnItsBisectorGivesEqualOuterFactors)
{
    tTovixAlgCoreCommonFixedbf* ps = make(
        "IccFixedbfSignalSourcePosArray0Beam0Coordinate0 = 0.7\nIccFixedbfSignalSourcePosArray0Beam0Coordinate2 = 0.1\n",
        {5}, {1});
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->ppfSenPos[0][3 * 4 + 2], 0.2f);  // default line, 5 cm apart
    for (int k = 0; k < ps->iNumBins; ++k)
    {
        EXPECT_NEAR(ps->ppppcDelay[0][0][0][k].re, ps->ppppcDelay[0][0][4][k].re, 1e-6);
        EXPECT_NEAR(ps->ppppcDelay[0][0][0][k].im, ps->ppppcDelay[0][0][4][k].im, 1e-6);
        EXPECT_NEAR(ps->ppppcDelay[0][0][1][k].re, ps->ppppcDelay[0][0][3][k].re, 1e-6);
    }
    TovixAlgCoreCommonFixedbfFree(ps);
}

// One microphone under every window has the weight 1 and the beam is the
// steered input (no NaN from windows 2 and 3, which divide by M - 1); a
// beamformer without microphones or bins has no tables and gives silent
// beams; switched off it leaves the outputs alone.
TEST_F(FixedbfTest, OneMicrophoneAndNoTablesGiveDefinedOutput)
{
    for (int w = 0; w <= 4; ++w)
    {
        SCOPED_TRACE(w);
        tTovixAlgCoreCommonFixedbf* ps = make("IccFixedbfWindow = " + std::to_string(w) + "\n", {1}, {2}, 9);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->pppfCoefficients[0][0][3], 1.0f);
        ArrayRows in({1}, 9), out({2}, 9);
        for (int k = 0; k < 9; ++k)
            in.rows[0].data[0][k] = Cx{1.0f, float(k)};
        TovixAlgCoreCommonFixedbfProcess(ps, in.ptr(), out.ptr());
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 9; ++k)
            {
                const Cd want = cd(in.rows[0].data[0][k]) * cd(ps->ppppcDelay[0][b][0][k]);
                EXPECT_NEAR(out.rows[0].data[b][k].re, want.real(), 1e-6);
                EXPECT_NEAR(out.rows[0].data[b][k].im, want.imag(), 1e-6);
            }
        TovixAlgCoreCommonFixedbfFree(ps);
    }
    struct Case
    {
        int K, mics;
    };
    for (const Case& c : {Case{9, 0}, Case{0, 3}})
    {
        tTovixAlgCoreCommonFixedbf* ps = make("", {3}, {2}, c.K, 32, 16000.0f, c.mics);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->ppppcDelay, nullptr);
        EXPECT_EQ(ps->ppfSenPos, nullptr);
        ArrayRows in({3}, 9), out({2}, 9);
        for (auto& r : out.rows[0].data)
            for (Cx& x : r)
                x = Cx{7.0f, 7.0f};
        TovixAlgCoreCommonFixedbfProcess(ps, in.ptr(), out.ptr());
        for (auto& r : out.rows[0].data)
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(r[size_t(k)].re, c.K > 0 ? 0.0f : 7.0f);
        EXPECT_EQ(TovixAlgCoreCommonFixedbfSetSensorPosition(ps, 0, 0, 0, 1.0f), -1);
        ps->bActive = 0;
        out.rows[0].data[0][0] = Cx{5.0f, 5.0f};
        TovixAlgCoreCommonFixedbfProcess(ps, in.ptr(), out.ptr());
        EXPECT_EQ(out.rows[0].data[0][0].re, 5.0f);
        TovixAlgCoreCommonFixedbfFree(ps);
    }
}

// Configuration values that are not available are replaced with the
// messages: windows 7 and -1 by 0, side-lobe level -3 by 10; positions that
// are not finite by 0.  The first array with the most microphones or beams
// is recorded.
TEST_F(FixedbfTest, UnavailableSettingsAreReplacedWithMessages)
{
    struct Case
    {
        const char* text;
        int window, level;
        const char* message;
    };
    const Case cases[] = {
        {"IccFixedbfWindow = 7\n", 0, 10, "Fixedbf Window 7 is not available. Set to 0. "},
        {"IccFixedbfWindow = -1\n", 0, 10, "Fixedbf Window -1 is not available. Set to 0. "},
        {"IccFixedbfWindow = 4\nIccFixedbfSideLobeLevel = -3\n", 4, 10,
         "Fixedbf Side Lobe Level -3 is not available. Set to 10. "},
        {"IccFixedbfSenPosArray1Sen2Coordinate1 = inf\n", 0, 10,
         "Fixedbf position of microphone 2 of array 1 is not finite. Set to 0. "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        MessageCapture capture;
        tTovixAlgCoreCommonFixedbf* ps = make(c.text, {2, 4, 4}, {1, 3, 3});
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(capture.contains("Initialization of fixed beamformer...", TOVIX_MESSAGE_DEBUG));
        EXPECT_EQ(ps->iWindow, c.window);
        EXPECT_EQ(ps->iSideLobeLevel, c.level);
        EXPECT_EQ(capture.count(c.message, TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        EXPECT_EQ(ps->iMaxNumSensors, 4);
        EXPECT_EQ(ps->iArrayMaxSensors, 1);
        EXPECT_EQ(ps->iMaxNumBeams, 3);
        EXPECT_EQ(ps->iArrayMaxBeams, 1);
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(std::isfinite(ps->ppfSenPos[1][i]));
        TovixAlgCoreCommonFixedbfFree(ps);
        EXPECT_TRUE(capture.contains("Deinitialization of the fixed beamformer module...", TOVIX_MESSAGE_DEBUG));
    }
}

// Moving a microphone recomputes every beam of its array (the centre moves)
// and no other array's; moving a steering point recomputes that beam only;
// the next frame uses the new factors; bad indexes change nothing.
TEST_F(FixedbfTest, GeometrySettersRecomputeTheAffectedBeams)
{
    tTovixAlgCoreCommonFixedbf* ps = make("", {3, 2}, {2, 2});
    ASSERT_NE(ps, nullptr);
    auto snapshot = [ps]() {
        std::vector<float> v;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                for (int m = 0; m < ps->piNumSensors[a]; ++m)
                    for (int k = 0; k < ps->iNumBins; ++k)
                        v.push_back(ps->ppppcDelay[a][b][m][k].im);
        return v;
    };
    auto changed = [](const std::vector<float>& x, const std::vector<float>& y, size_t from, size_t to) {
        for (size_t n = from; n < to; ++n)
            if (x[n] != y[n])
                return true;
        return false;
    };
    const size_t K = size_t(ps->iNumBins);
    const size_t a0 = 2 * 3 * K;  // array 0: two beams of three microphones
    const std::vector<float> v0 = snapshot();
    ASSERT_EQ(TovixAlgCoreCommonFixedbfSetSensorPosition(ps, 0, 1, 1, 0.05f), 0);
    EXPECT_FLOAT_EQ(ps->ppfSenPos[0][3 * 1 + 1], 0.05f);
    const std::vector<float> v1 = snapshot();
    EXPECT_TRUE(changed(v0, v1, 0, 3 * K));       // beam 0 of array 0
    EXPECT_TRUE(changed(v0, v1, 3 * K, a0));      // beam 1 of array 0
    EXPECT_FALSE(changed(v0, v1, a0, v0.size()));  // array 1
    ASSERT_EQ(TovixAlgCoreCommonFixedbfSetSourcePosition(ps, 1, 1, 0, -0.3f), 0);
    const std::vector<float> v2 = snapshot();
    EXPECT_FALSE(changed(v1, v2, 0, a0 + 2 * K));
    EXPECT_TRUE(changed(v1, v2, a0 + 2 * K, v2.size()));
    for (const auto& bad : {std::vector<int>{2, 0, 0}, {0, 3, 0}, {0, 0, 3}, {-1, 0, 0}})
    {
        EXPECT_EQ(TovixAlgCoreCommonFixedbfSetSensorPosition(ps, bad[0], bad[1], bad[2], 1.0f), -1);
        EXPECT_EQ(TovixAlgCoreCommonFixedbfSetSourcePosition(ps, bad[0], bad[1] == 3 ? 2 : bad[1], bad[2], 1.0f), -1);
    }
    EXPECT_EQ(TovixAlgCoreCommonFixedbfSetSourcePosition(ps, 0, 0, 0, std::nanf("")), -1);
    EXPECT_EQ(snapshot(), v2);
    // The next frame filters with the new factors.
    ArrayRows in({3, 2}, int(K)), out({2, 2}, int(K));
    in.rows[1].data[0][3] = Cx{1.0f, 0.0f};
    TovixAlgCoreCommonFixedbfProcess(ps, in.ptr(), out.ptr());
    const Cd want = cd(ps->ppppcDelay[1][1][0][3]) * double(ps->pppfCoefficients[1][0][3]);
    EXPECT_NEAR(out.rows[1].data[1][3].re, want.real(), 1e-7);
    EXPECT_NEAR(out.rows[1].data[1][3].im, want.imag(), 1e-7);
    TovixAlgCoreCommonFixedbfFree(ps);
}

// Geometry changes made on a builder thread while frames run give the same
// output, bit for bit, as the same changes made between the frames of a
// sequential run: a frame never combines old and new steering factors.
TEST_F(FixedbfTest, GeometryChangesFromABuilderThreadMatchASequentialRun)
{
    const int K = 33, M = 4, iFrames = 120;
    tTovixAlgCoreCommonFixedbf* psSequential = make("IccFixedbfWindow = 1\n", {M}, {2}, K, 64);
    tTovixAlgCoreCommonFixedbf* psThreaded = make("IccFixedbfWindow = 1\n", {M}, {2}, K, 64);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    const std::vector<float> x = noise(iFrames * M * 2 * K, 23);
    auto scheduleFor = [&](tTovixAlgCoreCommonFixedbf* ps) {
        EditSchedule e;
        // Rows hold the microphone spectra as float pairs; the two beams are
        // written back into rows 0 and 1.
        e.iChannels = M;
        e.iLength = 2 * K;
        e.iFrames = iFrames;
        e.fill = framesFrom(x, M, 2 * K);
        e.process = [ps, K, M](float** ppf) {
            std::vector<Cx*> mics(M);
            for (int m = 0; m < M; ++m)
                mics[size_t(m)] = reinterpret_cast<Cx*>(ppf[m]);
            Cx** ppcIn = mics.data();
            SpectraRows beams(2, K);
            Cx** ppcOut = beams.ptr();
            TovixAlgCoreCommonFixedbfProcess(ps, &ppcIn, &ppcOut);
            for (int b = 0; b < 2; ++b)
                std::copy(beams.data[size_t(b)].begin(), beams.data[size_t(b)].end(), reinterpret_cast<Cx*>(ppf[b]));
        };
        // Direct edits of builder-owned memory while a frame runs ...
        e.during = [ps](int f) {
            if (f % 10 != 4)
                return;
            ps->ppfSignalSourcePos[0][3 * 1 + 0] = 0.01f * float(f);
            TovixAlgCoreCommonFixedbfUpdateSteering(ps);
        };
        // ... published between frames, with the setters.
        e.between = [ps, M](int f) {
            switch (f % 10)
            {
            case 0: TovixAlgCoreCommonFixedbfSetSensorPosition(ps, 0, f % M, f % 3, 0.02f * float(f % 7)); break;
            case 5: TovixAlgCoreCommonFixedbfCommit(ps); break;
            case 7: TovixAlgCoreCommonFixedbfSetSourcePosition(ps, 0, 0, 1, -0.4f + 0.01f * float(f)); break;
            default: break;
            }
        };
        return e;
    };
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonFixedbfFree(psSequential), 0);
    EXPECT_EQ(TovixAlgCoreCommonFixedbfFree(psThreaded), 0);
}

// Beams and steered spectra of 24 frames of uniform noise at the sizes the
// beamformer runs with (one and two arrays, odd bin counts that leave vector
// remainders, every window, microphones and steering points moved off the
// defaults), on every instruction set: the digests recorded from the
// two-pass loop (steering product, then the weighted sum into the beam).
TEST_F(FixedbfTest, ResultsKeepTheirRecordedBitsOnEveryInstructionSet)
{
    struct Case
    {
        std::vector<int> sensors, beams;
        int K, N, iWindow;
        uint64_t uDigest;
    };
    const Case kCases[] = {{{4}, {3}, 257, 512, 0, 0x46c5b2bb4d125ce4ull},
                           {{8}, {3}, 257, 512, 3, 0xe720920d58af5da3ull},
                           {{3, 5}, {2, 1}, 17, 32, 4, 0xfb64f34bd13ffc4aull},
                           {{1, 6}, {2, 4}, 33, 64, 1, 0x9c07580c2d8fff40ull},
                           {{7}, {1}, 130, 256, 2, 0xfd872a2cd6cdff13ull}};
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        for (const Case& t : kCases)
        {
            tTovixAlgCoreCommonFixedbf* ps =
                make("IccFixedbfWindow = " + std::to_string(t.iWindow) + "\nIccFixedbfSideLobeLevel = 25\n",
                     t.sensors, t.beams, t.K, t.N);
            ASSERT_NE(ps, nullptr);
            const int A = int(t.sensors.size());
            for (int a = 0; a < A; ++a)
            {
                for (int m = 0; m < t.sensors[size_t(a)]; ++m)
                    ASSERT_EQ(TovixAlgCoreCommonFixedbfSetSensorPosition(ps, a, m, m % 3, 0.013f * float(m + a)), 0);
                for (int b = 0; b < t.beams[size_t(a)]; ++b)
                    ASSERT_EQ(TovixAlgCoreCommonFixedbfSetSourcePosition(ps, a, b, b % 2, 0.3f - 0.2f * float(b)), 0);
            }
            ArrayRows in(t.sensors, t.K), out(t.beams, t.K);
            std::mt19937 rng(11u);
            std::uniform_real_distribution<float> u(-1.0f, 1.0f);
            Fnv d;
            for (int n = 0; n < 24; ++n)
            {
                for (auto& r : in.rows)
                    for (auto& row : r.data)
                        for (Cx& c : row)
                            c = {u(rng), u(rng)};
                TovixAlgCoreCommonFixedbfProcess(ps, in.ptr(), out.ptr());
                for (auto& r : out.rows)
                    for (auto& row : r.data)
                        d.add(row.data(), row.size() * sizeof(Cx));
                for (int a = 0; a < A; ++a)
                    for (int b = 0; b < t.beams[size_t(a)]; ++b)
                        for (int m = 0; m < t.sensors[size_t(a)]; ++m)
                            d.add(ps->ppppcDelayOut[a][b][m], sizeof(Cx) * size_t(t.K));
            }
            EXPECT_EQ(d.h, t.uDigest) << "set " << iInForce << ", arrays " << A << ", K " << t.K << ", window "
                                      << t.iWindow << ": 0x" << std::hex << d.h;
            EXPECT_EQ(TovixAlgCoreCommonFixedbfFree(ps), 0);
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}

}  // namespace core_common_fixedbf_test
