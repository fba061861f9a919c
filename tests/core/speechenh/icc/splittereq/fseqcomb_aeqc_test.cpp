// Automatic equaliser control: a float32 numpy model over 1000 frames of
// three synthetic scenes, closed forms of the notch, the recovery and the
// detectors' edges, the guards (equal thresholds, a window of 0 subbands,
// silence) and the key checks.
//
// Tolerances: the model repeats the float32 operations in the same order,
// so the states agree to a few ulp (1e-5 relative as agreed for the model).
// Closed forms: a centre gain is 1 + (d - 1) with d = 10^(x/20) in float,
// within 1 ulp of 0.8 (3e-7 relative of 0.2): 1e-5.  The recovery is 2500
// float multiplications (1.5e-4 relative, 0.0013 dB): 0.02 dB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/fseqcomb_aeqc.h"
#include "core/pal/pal_lanes.h"
#include "fseqcomb_fixture.h"
#include "splittereq_fixture.h"

namespace core_speechenh_icc_splittereq_fseqcomb_aeqc_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc tAq;

const float kFs = 16000.0f;
const int kFft = 256;
const int kR = 64;
const int kK = 129;
const double kT = 64.0 / 16000.0;  // frame period, s

class AeqcTest : public SplitterEqTest
{
protected:
    tAq* makeAeqc(const char* pcIni, std::vector<T_INT> talkers, int K = kK, int iFft = kFft)
    {
        m_talkers = talkers;
        m_K = K;
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tAq* ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(psConfig, psRoot, psRootProfiler,
                                                                     static_cast<T_INT>(m_talkers.size()),
                                                                     m_talkers.data(), iFft, K, kFs, kR);
        TovixAlgCoreConfigFree(psConfig);
        x.reset(new SeatSpectra(m_talkers, K));
        y.reset(new SeatSpectra(m_talkers, K));
        g.reset(new SeatArrays<T_FLOAT>(m_talkers, K, 1.0f));
        d.reset(new SeatArrays<T_BOOL>(m_talkers, K, 0));
        return ps;
    }
    void frame(tAq* ps)
    {
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcProcess(ps, x->ptr(), y->ptr(), g->ptr(), d->ptr());
    }
    // Every seat's input: magnitude mag[k] with a phase of its own per bin.
    void setMagnitudes(int r, int s, const std::vector<double>& mag)
    {
        for (int k = 0; k < m_K; ++k)
        {
            const double ph = 0.7 * k + 0.3 * s;
            x->at(r, s)[size_t(k)] = {float(mag[size_t(k)] * std::cos(ph)), float(mag[size_t(k)] * std::sin(ph))};
        }
    }
    std::vector<T_INT> m_talkers;
    int m_K = 0;
    std::unique_ptr<SeatSpectra> x, y;
    std::unique_ptr<SeatArrays<T_FLOAT>> g;
    std::unique_ptr<SeatArrays<T_BOOL>> d;
};

uint32_t lcg(uint32_t* pu)
{
    *pu = *pu * 1664525u + 1013904223u;
    return *pu;
}
double uniform(uint32_t* pu)
{
    return double(lcg(pu) >> 8) / double(1u << 24);
}

TEST_F(AeqcTest, FollowsTheFloat32ModelOver1000Frames)
{
    // Seat 0: noise floor with a stationary peak; seat 1: a peak rising
    // 20 dB/s; seat 2: two peaks two subbands apart (closer than 2W = 2.56);
    // seat 3: a tone switched on at 0.2 s (the fast detector's case: the slow
    // smoothing rises too slowly to see it).  A faster fall of the slow smoothing than the default
    // so that the neighbourhoods settle on the floor within the 4 s.
    const int F = 1000, S = 4;
    tAq* ps = makeAeqc("AeqcSmoothConstSlowDowndBs = 20\n", {S});
    ASSERT_NE(ps, nullptr);
    const tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet* psSet = TovixAlgCoreFrameSwapCurrent(&ps->sSwap);
    ASSERT_NE(psSet, nullptr);
    std::ostringstream par;
    par.precision(9);
    par << kK << ' ' << S << ' ' << F << '\n'
        << psSet->fSmoothConstSlowUp << ' ' << psSet->fSmoothConstSlowDown << ' ' << psSet->iMaSize << ' '
        << psSet->fPeakThresholdLow << ' ' << psSet->fPeakThresholdHigh << ' ' << psSet->fSmoothedNormFilterFactor
        << ' ' << psSet->fSmoothConstFast << ' ' << psSet->fPeakThresholdFast << ' ' << psSet->fNotchDepthLow << ' '
        << psSet->fNotchDepthHigh << ' ' << psSet->fMaxNotchDepthFast << ' ' << psSet->fNotchDepthSlope << ' '
        << psSet->fMinFilterGain << ' ' << psSet->fNotchWidth << ' ' << psSet->fNotchWidthInv << ' '
        << psSet->fFilterSmoothConst << '\n';
    for (int k = 0; k < kK; ++k)
        par << ps->piMaWinLen[k] << ' ';
    writeFileBytes(m_folder + "aeqc_par.txt", par.str());
    std::vector<float> xs, got;
    xs.reserve(size_t(F * S * kK * 2));
    got.reserve(size_t(F * S * 5 * kK));
    uint32_t u = 777;
    float fMinGain[S] = {1, 1, 1, 1};
    for (int n = 0; n < F; ++n)
    {
        const double t = n * kT;
        for (int s = 0; s < S; ++s)
        {
            std::vector<double> mag(static_cast<size_t>(kK));
            for (int k = 0; k < kK; ++k)
                mag[size_t(k)] = 1e-3 * (0.5 + uniform(&u));
            if (s == 0)
                mag[40] = 0.02;
            else if (s == 1)
                mag[70] = 1e-3 * std::pow(10.0, 20.0 * t / 20.0);
            else if (s == 2)
            {
                mag[30] = 0.02;
                mag[32] = 0.015;
            }
            else if (n >= 50)
            {
                mag[90] = 1.0;
            }
            for (int k = 0; k < kK; ++k)
            {
                const double ph = 2.0 * M_PI * uniform(&u);
                x->at(0, s)[size_t(k)] = {float(mag[size_t(k)] * std::cos(ph)), float(mag[size_t(k)] * std::sin(ph))};
                xs.push_back(x->at(0, s)[size_t(k)].re);
                xs.push_back(x->at(0, s)[size_t(k)].im);
            }
        }
        frame(ps);
        for (int s = 0; s < S; ++s)
        {
            for (int k = 0; k < kK; ++k)
            {
                got.push_back(g->at(0, s)[size_t(k)]);
                fMinGain[s] = std::min(fMinGain[s], g->at(0, s)[size_t(k)]);
            }
            for (int k = 0; k < kK; ++k)
                got.push_back(d->at(0, s)[size_t(k)] != 0 ? 1.0f : 0.0f);
            for (int k = 0; k < kK; ++k)
                got.push_back(ps->pppfSigInSmoothSlow[0][s][k]);
            for (int k = 0; k < kK; ++k)
                got.push_back(ps->pppfSigInSmoothFast[0][s][k]);
            for (int k = 0; k < kK; ++k)
                got.push_back(ps->pppfSigInSmoothNorm[0][s][k]);
        }
    }
    writeFileBytes(m_folder + "aeqc_x.bin", std::string(reinterpret_cast<const char*>(xs.data()), xs.size() * 4));
    writeFileBytes(m_folder + "aeqc_got.bin",
                   std::string(reinterpret_cast<const char*>(got.data()), got.size() * 4));
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/fseqcomb_aeqc_ref.py");
    std::istringstream out(runPythonScript(script, m_folder + "fseqcomb_aeqc_ref.py",
                                           m_folder + "aeqc_par.txt " + m_folder + "aeqc_x.bin " + m_folder +
                                               "aeqc_got.bin"));
    std::map<std::string, double> res;
    std::string word;
    double v = 0;
    while (out >> word >> v)
        res[word] = v;
    ASSERT_EQ(res.size(), 7u) << "the model did not run";
    std::printf("[ model ] largest relative difference: G %.1e, Ss %.1e, Sf %.1e, N %.1e; %g slow and %g fast peaks\n",
                res["G"], res["Ss"], res["Sf"], res["N"], res["slowPeaks"], res["fastPeaks"]);
    for (const char* pc : {"G", "Ss", "Sf", "N"})
        EXPECT_LT(res[pc], 1e-5) << pc;
    EXPECT_EQ(res["Dmismatch"], 0.0);
    // Both detectors acted, and every scene was notched.
    EXPECT_GT(res["slowPeaks"], 0.0);
    EXPECT_GT(res["fastPeaks"], 0.0);
    for (int s = 0; s < S; ++s)
        EXPECT_LT(fMinGain[s], 0.5f) << s;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

TEST_F(AeqcTest, FlatInputCutsNoNotchAndTheAttenuationRecoversAtItsRate)
{
    // 10 s of a flat spectrum from a filter at -10 dB everywhere: no peak,
    // and the attenuation 1 - G shrinks by 0.5 dB per second.
    tAq* ps = makeAeqc(nullptr, {1});
    ASSERT_NE(ps, nullptr);
    setMagnitudes(0, 0, std::vector<double>(size_t(kK), 0.1));
    const double g0 = std::pow(10.0, -10.0 / 20.0);
    for (auto& v : g->at(0, 0))
        v = float(g0);
    const int F = int(std::lround(10.0 / kT));
    int iPeaks = 0;
    for (int n = 0; n < F; ++n)
    {
        frame(ps);
        for (T_BOOL b : d->at(0, 0))
            iPeaks += b != 0;
    }
    EXPECT_EQ(iPeaks, 0);
    for (int k = 0; k < kK; ++k)
    {
        const double dAtt = 20.0 * std::log10(1.0 - g->at(0, 0)[size_t(k)]);
        EXPECT_NEAR(dAtt, 20.0 * std::log10(1.0 - g0) - 5.0, 0.02) << k;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

// Slow-smoothed state with a peak of ratio `ratio` over neighbours of
// `floor` at subband l; the input equals the state and the fall rate is 0,
// so the state stays exactly as set.
void setSlowPeak(tAq* ps, AeqcTest* t, double floor, double ratio, int l)
{
    (void)t;
    for (int k = 0; k < ps->iNumSubbands; ++k)
        ps->pppfSigInSmoothSlow[0][0][k] = float(k == l ? floor * ratio : floor);
}

TEST_F(AeqcTest, SlowNotchHasTheHighDepthAtItsCentreAndTheParabolaAtHalfWidth)
{
    // W = 125 Hz * 256 / 16 kHz = 2 subbands: subband l + 1 lies W/2 from
    // the centre (h = 1/4).  Rows: thresholds (dB), the expected centre depth.
    struct Case
    {
        const char* ini;
        double depthDb;
    } cases[] = {
        {"", -14.0},
        // Equal thresholds at exactly the peak's ratio (N = 10 exactly):
        // the high depth, no 0 * inf.
        {"AeqcPeakThresholdLowdB = 20\nAeqcPeakThresholdHighdB = 20\n", -14.0},
        // Depth interpolated linearly in linear units between the thresholds.
        {"AeqcPeakThresholdLowdB = 10\nAeqcPeakThresholdHighdB = 30\n", 0.0},
    };
    for (const Case& c : cases)
    {
        // The fast detector is kept out (its threshold far above any step).
        const std::string ini =
            std::string("AeqcNotchWidthHz = 125\nAeqcSmoothConstSlowDowndBs = 0\nAeqcPeakThresholdFastdB = 100\n") +
            c.ini;
        tAq* ps = makeAeqc(ini.c_str(), {1});
        ASSERT_NE(ps, nullptr);
        const int l = 40;
        setSlowPeak(ps, this, 1.0, 10.0, l);
        std::vector<double> mag(static_cast<size_t>(kK), 1.0);
        mag[size_t(l)] = 10.0;
        setMagnitudes(0, 0, mag);
        frame(ps);
        EXPECT_FLOAT_EQ(ps->pppfSigInSmoothNorm[0][0][l], 10.0f);
        double dDepth = std::pow(10.0, c.depthDb / 20.0);
        if (c.depthDb == 0.0)
        {
            const double lo = std::pow(10.0, 0.5), hi = std::pow(10.0, 1.5);
            dDepth = std::pow(10.0, -1.0 / 20.0) +
                     (10.0 - lo) * (std::pow(10.0, -14.0 / 20.0) - std::pow(10.0, -1.0 / 20.0)) / (hi - lo);
        }
        const std::vector<T_FLOAT>& G = g->at(0, 0);
        EXPECT_NEAR(G[size_t(l)], dDepth, 1e-5 * dDepth) << c.ini;
        const double e = dDepth - 1.0;
        EXPECT_NEAR(G[size_t(l + 1)], 1.0 + e * 0.75, 1e-5) << c.ini;
        EXPECT_NEAR(G[size_t(l - 1)], 1.0 + e * 0.75, 1e-5) << c.ini;
        EXPECT_FLOAT_EQ(G[size_t(l + 3)], 1.0f) << c.ini;
        EXPECT_EQ(d->at(0, 0)[size_t(l)], 1);
        EXPECT_EQ(d->at(0, 0)[size_t(l + 1)], 0);  // only the peak's own subband is marked
        for (float v : G)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
    }
}

TEST_F(AeqcTest, SlowDetectorStopsAtTheLowestGain)
{
    // A stationary peak over many frames deepens its notch until the centre
    // reaches 10^(-14/20), and not below.
    tAq* ps = makeAeqc("AeqcSmoothConstSlowDowndBs = 0\nAeqcMaxNotchAttdB = 20\nAeqcNotchDepthHighdB = -6\n", {1});
    ASSERT_NE(ps, nullptr);
    setSlowPeak(ps, this, 1.0, 10.0, 50);
    std::vector<double> mag(static_cast<size_t>(kK), 1.0);
    mag[50] = 10.0;
    setMagnitudes(0, 0, mag);
    float fLowest = 1.0f;
    for (int n = 0; n < 300; ++n)
    {
        frame(ps);
        fLowest = std::min(fLowest, g->at(0, 0)[50]);
    }
    const double dFloor = std::pow(10.0, -20.0 / 20.0);
    EXPECT_GE(fLowest, dFloor * (1.0 - 1e-5));
    EXPECT_LT(fLowest, dFloor * 1.2);  // it got there (recovery keeps it a little above)
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

TEST_F(AeqcTest, FastDetectorNeverMarksTheTwoOuterSubbandsOnEachSide)
{
    // The slow detector is kept out (threshold far above any ratio); strong
    // narrow peaks sit at 0, 1, K-2, K-1 and, as a control, at 20 (which the
    // fast detector must find, with its notch of -14 dB at the centre).
    tAq* ps = makeAeqc("AeqcPeakThresholdLowdB = 300\nAeqcPeakThresholdHighdB = 300\n", {1});
    ASSERT_NE(ps, nullptr);
    std::vector<double> mag(static_cast<size_t>(kK), 1e-3);
    for (int k : {0, 1, kK - 2, kK - 1, 20})
        mag[size_t(k)] = 10.0;
    setMagnitudes(0, 0, mag);
    std::vector<int> marks(size_t(kK), 0);
    for (int n = 0; n < 20; ++n)
    {
        frame(ps);
        for (int k = 0; k < kK; ++k)
            marks[size_t(k)] += d->at(0, 0)[size_t(k)] != 0;
    }
    for (int k : {0, 1, kK - 2, kK - 1})
        EXPECT_EQ(marks[size_t(k)], 0) << k;
    EXPECT_GT(marks[20], 0);
    EXPECT_LE(g->at(0, 0)[20], std::pow(10.0, -14.0 / 20.0) * (1 + 1e-5));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

TEST_F(AeqcTest, SlowDetectorTakesAPeakAtTheLastSubbandWithoutInterpolation)
{
    tAq* ps = makeAeqc("AeqcNotchWidthHz = 125\nAeqcSmoothConstSlowDowndBs = 0\nAeqcPeakThresholdFastdB = 100\n", {1});
    ASSERT_NE(ps, nullptr);
    setSlowPeak(ps, this, 1.0, 10.0, kK - 1);
    std::vector<double> mag(static_cast<size_t>(kK), 1.0);
    mag[size_t(kK - 1)] = 10.0;
    setMagnitudes(0, 0, mag);
    frame(ps);
    EXPECT_EQ(d->at(0, 0)[size_t(kK - 1)], 1);
    EXPECT_NEAR(g->at(0, 0)[size_t(kK - 1)], std::pow(10.0, -14.0 / 20.0), 1e-6);
    EXPECT_NEAR(g->at(0, 0)[size_t(kK - 2)], 1.0 + (std::pow(10.0, -14.0 / 20.0) - 1.0) * 0.75, 1e-5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

TEST_F(AeqcTest, SilenceLeavesNoDenormalsAndNoNotch)
{
    // Noise for a moment, then digital silence for 6 s with a fast fall
    // of the slow smoothing: the smoothed values reach their floors, the
    // normalised values stay 1, and nothing subnormal or non-finite appears.
    tAq* ps = makeAeqc("AeqcSmoothConstSlowDowndBs = 2000\n", {2});
    ASSERT_NE(ps, nullptr);
    uint32_t u = 5;
    for (int n = 0; n < 1510; ++n)
    {
        for (int s = 0; s < 2; ++s)
            for (auto& c : x->at(0, s))
                c = n < 10 ? tTovixAlgCoreComplex{float(uniform(&u) - 0.5), float(uniform(&u) - 0.5)}
                           : tTovixAlgCoreComplex{0.0f, 0.0f};
        frame(ps);
    }
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < kK; ++k)
        {
            for (float v : {ps->pppfSigInSmoothSlow[0][s][k], ps->pppfSigInSmoothFast[0][s][k],
                            ps->pppfSigInSmoothNorm[0][s][k], g->at(0, s)[size_t(k)]})
            {
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << s << " " << k;
            }
            // Flat floor: 1, except near subband 0, whose neighbourhood
            // length counts subband 0 while the sum leaves it out.
            if (k > ps->iMaSize)
            {
                EXPECT_FLOAT_EQ(ps->pppfSigInSmoothNorm[0][s][k], 1.0f);
            }
            else if (k > 0)
            {
                const double w = ps->piMaWinLen[k];
                EXPECT_NEAR(ps->pppfSigInSmoothNorm[0][s][k], w / (w - 1.0), 1e-5);
            }
            EXPECT_EQ(d->at(0, s)[size_t(k)], 0);
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

TEST_F(AeqcTest, WindowAndDerivedValuesFollowTheSettings)
{
    // M = round(500 Hz * 256 / 16 kHz) = 8; window lengths cut at 0 and K-1.
    tAq* ps = makeAeqc(nullptr, {1});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iMaSize, 8);
    struct
    {
        int k, len;
    } win[] = {{0, 8}, {1, 9}, {8, 16}, {64, 16}, {kK - 9, 16}, {kK - 2, 9}, {kK - 1, 8}};
    for (auto w : win)
        EXPECT_EQ(ps->piMaWinLen[w.k], w.len) << w.k;
    const double T = kT;
    // 1 - 10^(-x) in float: the difference to 1 is exact, the power is
    // rounded to half an ulp of 1 (6e-8).
    EXPECT_NEAR(ps->fSmoothConstSlowUp, 1.0 - std::pow(10.0, -0.06 * T / 20.0), 6e-8);
    EXPECT_NEAR(ps->fSmoothConstSlowDown, std::pow(10.0, -5.0 * T / 20.0), 1e-7);
    EXPECT_NEAR(ps->fSmoothConstFast, 1.0 - std::pow(10.0, -100.0 * T / 20.0), 1e-7);
    EXPECT_NEAR(ps->fFilterSmoothConst, std::pow(10.0, -0.5 * T / 20.0), 1e-7);
    EXPECT_NEAR(ps->fMinFilterGain, std::pow(10.0, -14.0 / 20.0), 1e-7);
    EXPECT_NEAR(ps->fNotchWidth, 80.0 * 256 / 16000.0, 1e-6);
    EXPECT_NEAR(ps->fNotchDepthSlope,
                (std::pow(10.0, -14.0 / 20) - std::pow(10.0, -1.0 / 20)) / (std::pow(10.0, 0.4) - std::pow(10.0, 0.2)),
                1e-6);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

TEST_F(AeqcTest, BadKeysAreReplacedWithTheirWarnings)
{
    struct Case
    {
        const char* ini;
        const char* warning;  // "" for none
        T_FLOAT tAq::*field;
        double used;
    } cases[] = {
        {"AeqcSmoothConstSlowUpdBs = -1", "Aeqc Smooth Const Slow Up dBs -1.000000 is not available. Set to 0.060000.",
         &tAq::fSmoothConstSlowUpdBs, 0.06},
        {"AeqcSmoothConstSlowDowndBs = -2", "Aeqc Smooth Const Slow Down dBs -2.000000 is not available. Set to 5.000000.",
         &tAq::fSmoothConstSlowDowndBs, 5},
        {"AeqcMaSizeHz = 0.5", "Aeqc Ma Size Hz 0.500000 is not available. Set to 500.000000.", &tAq::fMaSizeHz, 500},
        {"AeqcMaSizeHz = 8000", "Aeqc Ma Size Hz 8000.000000 is not available. Set to 500.000000.", &tAq::fMaSizeHz,
         500},
        {"AeqcPeakThresholdLowdB = 10", "Aeqc Peak Threshold High dB 8.000000 is not available. Set to 10.000000.",
         &tAq::fPeakThresholdHighdB, 10},
        {"AeqcPeakThresholdLowdB = 5\nAeqcPeakThresholdHighdB = 3",
         "Aeqc Peak Threshold High dB 3.000000 is not available. Set to 8.000000.", &tAq::fPeakThresholdHighdB, 8},
        {"AeqcSmoothedNormFilterFactor = 1.5",
         "Aeqc Smoothed Norm Filter Factor 1.500000 is not available. Set to 0.500000.",
         &tAq::fSmoothedNormFilterFactor, 0.5},
        {"AeqcSmoothConstFastdBs = -1", "Aeqc Smooth Const Fast dBs -1.000000 is not available. Set to 100.000000.",
         &tAq::fSmoothConstFastdBs, 100},
        {"AeqcNotchDepthLowdB = 1", "Aeqc Notch Depth Low dB 1.000000 is not available. Set to -1.000000.",
         &tAq::fNotchDepthLowdB, -1},
        {"AeqcNotchDepthLowdB = -20", "Aeqc Notch Depth High dB -14.000000 is not available. Set to -20.000000.",
         &tAq::fNotchDepthHighdB, -20},
        {"AeqcMaxNotchDepthFastdB = 3", "Aeqc Max Notch Depth Fast dB 3.000000 is not available. Set to -14.000000.",
         &tAq::fMaxNotchDepthFastdB, -14},
        {"AeqcMaxNotchAttdB = -3", "Aeqc Max Notch Att dB -3.000000 is not available. Set to 14.000000.",
         &tAq::fMaxNotchAttdB, 14},
        {"AeqcNotchWidthHz = 0", "Aeqc Notch Width Hz 0.000000 is not available. Set to 80.000000.",
         &tAq::fNotchWidthHz, 80},
        {"AeqcFilterSmoothConstdBs = 0", "Aeqc Filter Smooth Const dBs 0.000000 is not available. Set to 0.500000. ",
         &tAq::fFilterSmoothConstdBs, 0.5},
        {"AeqcPeakThresholdFastdB = -40", "", &tAq::fPeakThresholdFastdB, -40},
        {"AeqcPeakThresholdLowdB = 8", "", &tAq::fPeakThresholdHighdB, 8},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tAq* ps = makeAeqc((std::string(c.ini) + "\n").c_str(), {1});
        ASSERT_NE(ps, nullptr) << c.ini;
        EXPECT_FLOAT_EQ(ps->*(c.field), float(c.used)) << c.ini;
        if (*c.warning != 0)
            EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1) << c.ini << "\n" << messages.dump();
        else
            EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
    }
}

TEST_F(AeqcTest, AWindowOfNoSubbandBecomesOneWithAWarning)
{
    // 1 Hz at 16 kHz / 512 is 0.032 subbands.
    MessageCapture messages;
    tAq* ps = makeAeqc("AeqcMaSizeHz = 1\n", {1}, 257, 512);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iMaSize, 1);
    EXPECT_EQ(ps->piMaWinLen[5], 2);
    EXPECT_EQ(ps->piMaWinLen[0], 1);
    EXPECT_EQ(messages.count("Aeqc Ma Size Hz 1.000000 is less than half a subband", TOVIX_MESSAGE_WARNING), 1);
    uint32_t u = 9;
    for (int n = 0; n < 50; ++n)
    {
        for (auto& c : x->at(0, 0))
            c = {float(uniform(&u) - 0.5), float(uniform(&u) - 0.5)};
        frame(ps);
        for (int k = 0; k < 257; ++k)
            ASSERT_TRUE(std::isfinite(g->at(0, 0)[size_t(k)]) && std::isfinite(y->at(0, 0)[size_t(k)].re));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}

// One frame of one seat from the formulas, as plain loops: the smoothers,
// the normalisation against a neighbourhood summed afresh in double for
// each subband, and the two detectors cutting their notches in increasing
// order.  The detectors work on the module's normalised values (checked
// first, to 1e-5 relative: the module keeps a running float sum), so that a
// value within rounding of a threshold cannot flip a decision; their notches
// and the output repeat the module's float operations in its order, so the
// filter and the output agree to the bit in practice; the check allows
// 1e-6 relative (room for a compiler that fuses multiply-adds).
struct RefSeat
{
    std::vector<float> Ss, Sf, N, G;
    std::vector<tTovixAlgCoreComplex> Y;
    std::vector<T_BOOL> D;
};

void referenceSeat(const tAq* ps, const tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet& p,
                   const std::vector<tTovixAlgCoreComplex>& X, const std::vector<float>& Gin,
                   const std::vector<float>& NModule, RefSeat* r)
{
    const int K = ps->iNumSubbands, M = p.iMaSize;
    std::vector<float> A(static_cast<size_t>(K)), I(static_cast<size_t>(K));
    for (int k = 0; k < K; ++k)
    {
        const size_t i = size_t(k);
        A[i] = std::sqrt(X[i].re * X[i].re + X[i].im * X[i].im);
        const float s = r->Ss[i];
        const float v = A[i] > s ? s + p.fSmoothConstSlowUp * (A[i] - s) : s * p.fSmoothConstSlowDown;
        r->Ss[i] = v > 1e-10f ? v : 1e-10f;
    }
    r->N.assign(size_t(K), 0.0f);
    for (int k = 1; k < K; ++k)
    {
        double q = 0.0;
        for (int m = std::max(1, k - M); m <= std::min(K - 1, k + M); ++m)
            q += m != k ? double(r->Ss[size_t(m)]) : 0.0;
        const double w = 1.0 - (1.0 - Gin[size_t(k)]) * double(p.fSmoothedNormFilterFactor);
        const double v = q > 1e-20 ? w * ps->piMaWinLen[k] * r->Ss[size_t(k)] / q : 1.0;
        r->N[size_t(k)] = float(v > 1.0 ? v : 1.0);
    }
    const float* N = NModule.data();
    for (int k = 0; k < K; ++k)
        I[size_t(k)] = 1.0f - (1.0f - Gin[size_t(k)]) * p.fFilterSmoothConst;
    r->D.assign(size_t(K), 0);
    auto centre = [&](int l) {
        if (l == K - 1)
            return float(l);
        const float b = float(l) + (N[l - 1] - N[l + 1]) / (2.0f * N[l - 1] - 4.0f * N[l] + 2.0f * N[l + 1]);
        return (b >= float(l) - 1.0f && b <= float(l) + 1.0f) ? b : float(l);
    };
    // Every subband within W of the centre b, inside [0, K - 1].
    auto cut = [&](float b, auto gain) {
        for (int m = 0; m < K; ++m)
            if (float(m) >= b - p.fNotchWidth && float(m) <= b + p.fNotchWidth)
            {
                const float d = (float(m) - b) * p.fNotchWidthInv;
                I[size_t(m)] = gain(I[size_t(m)], d * d);
            }
    };
    for (int l = 1; l < K; ++l)
    {
        const bool bPeak = N[l] >= p.fPeakThresholdLow && N[l] > N[l - 1] && (l == K - 1 || N[l] > N[l + 1]);
        if (!bPeak || !(I[size_t(l)] > p.fMinFilterGain))
            continue;
        r->D[size_t(l)] = 1;
        const float d = (N[l] > p.fPeakThresholdHigh || !(p.fPeakThresholdHigh > p.fPeakThresholdLow))
                            ? p.fNotchDepthHigh
                            : p.fNotchDepthLow + (N[l] - p.fPeakThresholdLow) * p.fNotchDepthSlope;
        const float fFloor = p.fMinFilterGain / I[size_t(l)];
        const float e = std::min((d > fFloor ? d : fFloor) - 1.0f, 0.0f);
        cut(centre(l), [&](float i, float h) { return std::min(i * (1.0f + e * (1.0f - h)), 1.0f); });
    }
    for (int k = 0; k < K; ++k)
    {
        const float v = r->Sf[size_t(k)] + p.fSmoothConstFast * (A[size_t(k)] - r->Sf[size_t(k)]);
        r->Sf[size_t(k)] = v < 1e-20f ? 0.0f : v;
    }
    const std::vector<float>& Sf = r->Sf;
    for (int l = 2; l < K - 2; ++l)
    {
        const size_t i = size_t(l);
        const float fMean = (Sf[i - 2] + Sf[i - 1] + Sf[i + 1] + Sf[i + 2]) * 0.25f;
        if (!(Sf[i] - fMean > p.fPeakThresholdFast && Sf[i] > Sf[i + 1] && Sf[i] > Sf[i - 1]) ||
            !(I[i] > p.fMinFilterGain))
            continue;
        r->D[i] = 1;
        const float D = p.fMaxNotchDepthFast;
        cut(centre(l), [&](float v, float h) { return D < v ? std::min(v + (D - v) * (1.0f - h), 1.0f) : v; });
    }
    r->G = I;
    r->Y.resize(size_t(K));
    for (int k = 0; k < K; ++k)
        r->Y[size_t(k)] = {X[size_t(k)].re * I[size_t(k)], X[size_t(k)].im * I[size_t(k)]};
}

// A scene of the frame tests: size, seats, settings and input kind.
struct Scene
{
    int K, iFft;
    std::vector<T_INT> talkers;
    const char* ini;
    bool bComb;
};

// Magnitude of subband k in frame n: a peak in every other subband (the
// most notches), or a noise floor with peaks that grow from frame to frame.
double sceneMagnitude(bool bComb, int k, int n, uint32_t* pu)
{
    return bComb ? ((k % 2) == 1 ? 5.0 : 0.01) * (0.9 + 0.2 * uniform(pu))
                 : 1e-3 * (0.5 + uniform(pu)) + ((k % 11) == 5 ? 0.2 * (n + 1) * uniform(pu) : 0.0);
}

void expectClose(float got, float want, double rel, const std::string& what)
{
    EXPECT_NEAR(got, want, rel * std::max(1e-12, std::fabs(double(want)))) << what;
}

TEST_F(AeqcTest, EveryFrameFollowsTheFormulasOverSizesWidthsAndInputs)
{
    // Sizes with every remainder of K - 1 by four (the blocks' tails), notch
    // widths from under one subband to about ten, a peak in every other
    // subband (the most notches), and peaks on a noise floor that moves from
    // frame to frame; each frame starts from the module's state.
    const Scene cases[] = {
        {257, 512, {3, 3}, "", true},
        {129, 256, {2}, "AeqcNotchWidthHz = 300\nAeqcSmoothConstSlowUpdBs = 1\n", false},
        {33, 64, {1}, "AeqcNotchWidthHz = 20\n", true},
        {130, 258, {1, 1}, "AeqcPeakThresholdFastdB = -40\nAeqcMaSizeHz = 200\n", false},
        {68, 134, {2}, "AeqcNotchWidthHz = 150\nAeqcPeakThresholdLowdB = 1\nAeqcSmoothConstSlowDowndBs = 40\n",
         false},
        // An odd number of seats before an empty row: the seats go in pairs.
        {20, 38, {2, 1, 0}, "", true},
        // More seats than go side by side at once, the group ending inside a
        // row.
        {33, 64, {5, 0, 6}, "", true},
    };
    uint32_t u = 7;
    for (const Scene& c : cases)
    {
        const std::string label = std::to_string(c.K) + " " + c.ini;
        tAq* ps = makeAeqc(c.ini, c.talkers, c.K, c.iFft);
        ASSERT_NE(ps, nullptr) << label;
        const auto& set = *TovixAlgCoreFrameSwapCurrent(&ps->sSwap);
        int iNotches = 0;
        for (int n = 0; n < 60; ++n)
        {
            std::vector<std::vector<RefSeat>> ref(c.talkers.size());
            std::vector<std::vector<std::vector<float>>> gIn(c.talkers.size());
            for (size_t r = 0; r < c.talkers.size(); ++r)
                for (int s = 0; s < c.talkers[r]; ++s)
                {
                    std::vector<double> mag(size_t(c.K));
                    for (int k = 0; k < c.K; ++k)
                        mag[size_t(k)] = sceneMagnitude(c.bComb, k, n, &u);
                    setMagnitudes(int(r), s, mag);
                    RefSeat seat;
                    seat.Ss.assign(ps->pppfSigInSmoothSlow[r][s], ps->pppfSigInSmoothSlow[r][s] + c.K);
                    seat.Sf.assign(ps->pppfSigInSmoothFast[r][s], ps->pppfSigInSmoothFast[r][s] + c.K);
                    ref[r].push_back(seat);
                    gIn[r].push_back(g->at(int(r), s));
                }
            frame(ps);
            for (size_t r = 0; r < c.talkers.size(); ++r)
                for (int s = 0; s < c.talkers[r]; ++s)
                {
                    RefSeat& want = ref[r][size_t(s)];
                    const std::vector<float> N(ps->pppfSigInSmoothNorm[r][s], ps->pppfSigInSmoothNorm[r][s] + c.K);
                    referenceSeat(ps, set, x->at(int(r), s), gIn[r][size_t(s)], N, &want);
                    const std::string at = label + " frame " + std::to_string(n) + " seat " +
                                           std::to_string(r) + "/" + std::to_string(s) + " k ";
                    for (int k = 0; k < c.K; ++k)
                    {
                        const size_t i = size_t(k);
                        expectClose(ps->pppfSigInSmoothSlow[r][s][k], want.Ss[i], 1e-6, at + std::to_string(k));
                        expectClose(ps->pppfSigInSmoothFast[r][s][k], want.Sf[i], 1e-6, at + std::to_string(k));
                        expectClose(N[i], want.N[i], 1e-5, at + std::to_string(k));
                        EXPECT_EQ(d->at(int(r), s)[i], want.D[i]) << at << k;
                        expectClose(g->at(int(r), s)[i], want.G[i], 1e-6, at + std::to_string(k));
                        expectClose(y->at(int(r), s)[i].re, want.Y[i].re, 1e-6, at + std::to_string(k));
                        expectClose(y->at(int(r), s)[i].im, want.Y[i].im, 1e-6, at + std::to_string(k));
                        iNotches += want.D[i];
                    }
                    if (::testing::Test::HasFailure())
                        break;
                }
            if (::testing::Test::HasFailure())
                break;
        }
        EXPECT_GT(iNotches, 60) << label;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
    }
}

TEST_F(AeqcTest, BothInstructionSetsGiveTheSameBitsOverSizesWidthsAndInputs)
{
    // Two modules on the same inputs, one in the plain lanes and one in the
    // widest set of this processor, compared to the bit every frame: sizes
    // with every remainder of K - 1 by eight (the tails), narrow and wide
    // notches, the comb (most notches), a noise floor with moving peaks, and
    // silence in the middle (floors and flushes).
    const Scene cases[] = {
        {257, 512, {3, 3}, "", true},
        {257, 512, {2}, "AeqcPeakThresholdFastdB = -40\n", false},
        {129, 256, {2}, "AeqcNotchWidthHz = 300\nAeqcSmoothConstSlowUpdBs = 1\n", true},
        {33, 64, {1}, "AeqcNotchWidthHz = 20\n", true},
        {130, 258, {1, 1}, "AeqcPeakThresholdFastdB = -40\nAeqcMaSizeHz = 200\n", false},
        {68, 134, {2}, "AeqcNotchWidthHz = 150\nAeqcPeakThresholdLowdB = 1\nAeqcSmoothConstSlowDowndBs = 40\n", true},
        {12, 22, {1}, "AeqcNotchWidthHz = 2000\n", true},
        {7, 12, {1}, "", true},
        {4, 6, {1}, "", false},
    };
    const int iBest = TovixPalLanesLimitIsa(TOVIX_PAL_LANES_AVX2);
    if (iBest == TOVIX_PAL_LANES_PLAIN)
        std::printf("This processor has no AVX2: both modules run the plain lanes.\n");
    uint32_t u = 11;
    for (const Scene& c : cases)
    {
        const std::string label = std::to_string(c.K) + " " + c.ini;
        tTovixAlgCoreConfig* psConfig = loadIni(c.ini);
        const T_INT R = static_cast<T_INT>(c.talkers.size());
        tAq* psPlain = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(psConfig, psRoot, psRootProfiler, R,
                                                                          c.talkers.data(), c.iFft, c.K, kFs, kR);
        tAq* psWide = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(psConfig, psRoot, psRootProfiler, R,
                                                                         c.talkers.data(), c.iFft, c.K, kFs, kR);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_TRUE(psPlain != nullptr && psWide != nullptr) << label;
        SeatSpectra xIn(c.talkers, c.K), yPlain(c.talkers, c.K), yWide(c.talkers, c.K);
        SeatArrays<T_FLOAT> gPlain(c.talkers, c.K, 1.0f), gWide(c.talkers, c.K, 1.0f);
        SeatArrays<T_BOOL> dPlain(c.talkers, c.K, 0), dWide(c.talkers, c.K, 0);
        int iNotches = 0;
        for (int n = 0; n < 80; ++n)
        {
            for (size_t r = 0; r < c.talkers.size(); ++r)
                for (int s = 0; s < c.talkers[r]; ++s)
                    for (int k = 0; k < c.K; ++k)
                    {
                        const double mag = n >= 40 && n < 44 ? 0.0 : sceneMagnitude(c.bComb, k, n, &u);
                        const double ph = 0.7 * k + 0.3 * s;
                        xIn.at(int(r), s)[size_t(k)] = {float(mag * std::cos(ph)), float(mag * std::sin(ph))};
                    }
            EXPECT_EQ(TovixPalLanesLimitIsa(TOVIX_PAL_LANES_PLAIN),
                      TOVIX_PAL_LANES_PLAIN);
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcProcess(psPlain, xIn.ptr(), yPlain.ptr(), gPlain.ptr(),
                                                                  dPlain.ptr());
            TovixPalLanesLimitIsa(TOVIX_PAL_LANES_AVX2);
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcProcess(psWide, xIn.ptr(), yWide.ptr(), gWide.ptr(),
                                                                  dWide.ptr());
            for (size_t r = 0; r < c.talkers.size(); ++r)
                for (int s = 0; s < c.talkers[r]; ++s)
                {
                    const std::string at = label + " frame " + std::to_string(n) + " seat " + std::to_string(r) +
                                           "/" + std::to_string(s);
                    const size_t K = size_t(c.K);
                    const auto same = [K](const void* a, const void* b, size_t size) {
                        return std::memcmp(a, b, K * size) == 0;
                    };
                    EXPECT_TRUE(same(gPlain.at(int(r), s).data(), gWide.at(int(r), s).data(), sizeof(T_FLOAT))) << at;
                    EXPECT_TRUE(same(dPlain.at(int(r), s).data(), dWide.at(int(r), s).data(), sizeof(T_BOOL))) << at;
                    EXPECT_TRUE(same(yPlain.at(int(r), s).data(), yWide.at(int(r), s).data(),
                                     sizeof(tTovixAlgCoreComplex)))
                        << at;
                    EXPECT_TRUE(same(psPlain->pppfSigInSmoothSlow[r][s], psWide->pppfSigInSmoothSlow[r][s],
                                     sizeof(T_FLOAT)))
                        << at;
                    EXPECT_TRUE(same(psPlain->pppfSigInSmoothFast[r][s], psWide->pppfSigInSmoothFast[r][s],
                                     sizeof(T_FLOAT)))
                        << at;
                    EXPECT_TRUE(same(psPlain->pppfSigInSmoothNorm[r][s], psWide->pppfSigInSmoothNorm[r][s],
                                     sizeof(T_FLOAT)))
                        << at;
                    for (int k = 0; k < c.K; ++k)
                        iNotches += dWide.at(int(r), s)[size_t(k)];
                }
            if (::testing::Test::HasFailure())
                break;
        }
        if (c.K >= 12)
        {
            EXPECT_GT(iNotches, 0) << label;
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(psWide), 0);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(psPlain), 0);
    }
}

TEST_F(AeqcTest, CombsAndMovingPeaksStayTheSameToTheBitInBothInstructionSets)
{
    // Every output and state of every seat over 60 frames, hashed and pinned
    // to the values of the plain per-subband code: the comb at the benchmark's
    // size (overlapping notches every other subband, each over two blocks at
    // most), wide notches over several blocks, slow notches with a lowest
    // gain of -4 dB, moving peaks with a low fast threshold, and fast notches
    // deeper than the lowest gain that leave later peaks under it.
    struct Case
    {
        Scene scene;
        uint64_t uHash;
    };
    const Case cases[] = {
        {{257, 512, {3, 3}, "", true}, 0x08a6281e06874572ull},
        {{129, 256, {2}, "AeqcNotchWidthHz = 300\n", true}, 0x27c88851d5bcd450ull},
        {{68, 134, {2}, "AeqcMaxNotchAttdB = 4\nAeqcPeakThresholdLowdB = 1\n", true}, 0xdc5aa4ed6da3200full},
        {{130, 258, {1, 1}, "AeqcPeakThresholdFastdB = -40\n", false}, 0xdc57f816920f2a89ull},
        {{257, 512, {2, 1}, "AeqcMaxNotchDepthFastdB = -40\nAeqcNotchWidthHz = 400\nAeqcPeakThresholdFastdB = -40\n",
          true},
         0xd791caeaa110cf84ull},
    };
    const int iBest = TovixPalLanesLimitIsa(TOVIX_PAL_LANES_AVX2);
    for (const Case& c : cases)
        for (const int iIsa : {int(TOVIX_PAL_LANES_PLAIN), iBest})
        {
            const std::string label = "K " + std::to_string(c.scene.K) + " set " + std::to_string(iIsa);
            TovixPalLanesLimitIsa(iIsa);
            tAq* ps = makeAeqc(c.scene.ini, c.scene.talkers, c.scene.K, c.scene.iFft);
            ASSERT_NE(ps, nullptr) << label;
            const size_t K = size_t(c.scene.K);
            uint32_t u = 5;
            Fnv hash;
            int iNotches = 0;
            for (int n = 0; n < 60; ++n)
            {
                for (size_t r = 0; r < c.scene.talkers.size(); ++r)
                    for (int s = 0; s < c.scene.talkers[r]; ++s)
                    {
                        std::vector<double> mag(K);
                        for (size_t k = 0; k < K; ++k)
                            mag[k] = sceneMagnitude(c.scene.bComb, int(k), n, &u);
                        setMagnitudes(int(r), s, mag);
                    }
                frame(ps);
                for (size_t r = 0; r < c.scene.talkers.size(); ++r)
                    for (int s = 0; s < c.scene.talkers[r]; ++s)
                    {
                        hash.add(y->at(int(r), s).data(), K * sizeof(tTovixAlgCoreComplex));
                        hash.add(g->at(int(r), s).data(), K * sizeof(T_FLOAT));
                        hash.add(d->at(int(r), s).data(), K * sizeof(T_BOOL));
                        hash.add(ps->pppfSigInSmoothSlow[r][s], K * sizeof(T_FLOAT));
                        hash.add(ps->pppfSigInSmoothFast[r][s], K * sizeof(T_FLOAT));
                        hash.add(ps->pppfSigInSmoothNorm[r][s], K * sizeof(T_FLOAT));
                        for (size_t k = 0; k < K; ++k)
                            iNotches += d->at(int(r), s)[k];
                    }
            }
            EXPECT_GT(iNotches, 60) << label;
            EXPECT_EQ(hash.h, c.uHash) << label << std::hex << " 0x" << hash.h;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
        }
    TovixPalLanesLimitIsa(TOVIX_PAL_LANES_AVX2);
}

TEST_F(AeqcTest, ResetRestartsTheSmoothedSpectraAndKeepsTheFilter)
{
    tAq* ps = makeAeqc(nullptr, {1, 2});
    ASSERT_NE(ps, nullptr);
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < m_talkers[size_t(r)]; ++s)
            setMagnitudes(r, s, std::vector<double>(size_t(kK), 0.3));
    g->at(1, 1)[7] = 0.5f;
    for (int n = 0; n < 5; ++n)
        frame(ps);
    const float fG = g->at(1, 1)[7];
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcReset(ps), 0);
    EXPECT_FLOAT_EQ(ps->pppfSigInSmoothSlow[1][1][7], 0.01f);
    EXPECT_FLOAT_EQ(ps->pppfSigInSmoothFast[1][0][3], 0.0f);
    EXPECT_FLOAT_EQ(g->at(1, 1)[7], fG);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps), 0);
}
}  // namespace

}  // namespace core_speechenh_icc_splittereq_fseqcomb_aeqc_test
