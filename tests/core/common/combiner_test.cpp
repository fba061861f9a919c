#include "core/common/combiner.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

// A square float matrix with a T_FLOAT** view, and a per-bin cube.
struct Square
{
    explicit Square(int n, float fFill = 0.0f) : rows(n, std::vector<float>(n, fFill)), view(n)
    {
        for (int i = 0; i < n; ++i)
            view[i] = rows[i].data();
    }
    float** ptr() { return view.data(); }
    std::vector<std::vector<float>> rows;
    std::vector<float*> view;
};

struct Cube
{
    Cube(int n, int iBins, float fFill) : data(n * n, std::vector<float>(iBins, fFill)), rows(n * n), planes(n)
    {
        for (int k = 0; k < n * n; ++k)
            rows[k] = data[k].data();
        for (int i = 0; i < n; ++i)
            planes[i] = &rows[i * n];
    }
    float*** ptr() { return planes.data(); }
    float* bins(int i, int j) { return data[i * static_cast<int>(planes.size()) + j].data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
    std::vector<float**> planes;
};

}  // namespace

class CombinerTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonCombiner* make(int iIn, int iOut, int iBins, const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        tTovixAlgCoreCommonCombiner* ps = TovixAlgCoreCommonCombinerInit(
            psRoot, psRootProfiler, psConfig, "MeCombiner", "Combiner", 64, 1000.0f, iIn, iOut, iBins);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Inputs with distinct values per input and bin.
    static SpectraRows inputs(int iIn, int iBins, unsigned uSeed)
    {
        SpectraRows in(iIn, iBins);
        const std::vector<float> x = noise(2 * iIn * iBins, uSeed);
        for (int i = 0; i < iIn; ++i)
            for (int b = 0; b < iBins; ++b)
                in.data[i][b] = {x[2 * (i * iBins + b)], x[2 * (i * iBins + b) + 1]};
        return in;
    }
};

// Keys name the output before the input; every value lands at its
// [input][output]; missing keys keep their defaults.
TEST_F(CombinerTest, ReadsItsKeysUnderTheNodeKey)
{
    tTovixAlgCoreCommonCombiner* ps = make(3, 2, 4,
                                           "MeCombinerbActive = false\n"
                                           "MeCombiner peCombinationType ChOut1 = 4\n"
                                           "MeCombiner ppfScaleFactorInitial ChOut 1ChIn 2 = -0.25\n"
                                           "MeCombiner ppbActive ChOut 0ChIn 2 = false\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->psMemManagement->pcKey, "MeCombiner");
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->peCombinationType[0], 0);
    EXPECT_EQ(ps->peCombinationType[1], 4);
    EXPECT_EQ(ps->ppfScaleFactorInitial[2][1], -0.25f);
    EXPECT_EQ(ps->ppfScaleFactorInitial[1][1], 1.0f);
    EXPECT_EQ(ps->ppbActive[2][0], 0);
    EXPECT_EQ(ps->ppbActive[0][1], 1);
    for (int i = 0; i < 3; ++i)
        for (int o = 0; o < 2; ++o)
        {
            EXPECT_EQ(ps->ppfScaleFactor[i][o], 1.0f);
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(ps->pppfScaleFactorFreq[i][o][b], 1.0f);
        }
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// Weights of the closed-form types for a table of switch patterns and
// powers, and the outputs they give (sums of at most four float products of
// values below 1: abs 1e-6).
TEST_F(CombinerTest, ClosedFormWeightsAndOutputs)
{
    struct Case
    {
        const char* name;
        int eType;
        std::vector<int> active;      // per input, for output 0
        std::vector<float> diagonal;  // R[i][i]
        std::vector<float> expected;  // weights of output 0
    };
    const Case cases[] = {
        {"EGC both", TOVIX_COMBINER_EGC, {1, 1}, {1, 1}, {0.5f, 0.5f}},
        {"EGC one off", TOVIX_COMBINER_EGC, {1, 0}, {1, 1}, {1.0f, 1.0f}},
        {"EGC three of four", TOVIX_COMBINER_EGC, {1, 0, 1, 1}, {1, 1, 1, 1}, {1 / 3.f, 1 / 3.f, 1 / 3.f, 1 / 3.f}},
        {"MRC 1 and 4", TOVIX_COMBINER_MRC, {1, 1}, {1, 4}, {0.8f, 0.2f}},
        {"MRC off input", TOVIX_COMBINER_MRC, {1, 0, 1}, {2, 1, 0.5f}, {0.2f, 0.0f, 0.8f}},
        {"IV", TOVIX_COMBINER_INDIVIDUAL, {1, 1, 1}, {1, 1, 1}, {0.5f, -2.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.active.size());
        const int B = 5;
        tTovixAlgCoreCommonCombiner* ps = make(n, 1, B);
        ASSERT_NE(ps, nullptr);
        ps->peCombinationType[0] = c.eType;
        Square R(n, 0.3f);
        for (int i = 0; i < n; ++i)
        {
            ps->ppbActive[i][0] = static_cast<T_BOOL>(c.active[i]);
            ps->ppfScaleFactorInitial[i][0] = c.eType == TOVIX_COMBINER_INDIVIDUAL ? c.expected[i] : 9.0f;
            R.rows[i][i] = c.diagonal[i];
        }
        SpectraRows in = inputs(n, B, 7), out(1, B);
        out.data[0][2] = {99.0f, 99.0f};
        TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), R.ptr(), nullptr);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(ps->ppfScaleFactor[i][0], c.expected[i], 1e-7) << "input " << i;
        for (int b = 0; b < B; ++b)
        {
            double dRe = 0.0, dIm = 0.0;
            for (int i = 0; i < n; ++i)
                if (c.active[i])
                {
                    dRe += double(c.expected[i]) * in.data[i][b].re;
                    dIm += double(c.expected[i]) * in.data[i][b].im;
                }
            EXPECT_NEAR(out.data[0][b].re, dRe, 1e-6) << "bin " << b;
            EXPECT_NEAR(out.data[0][b].im, dIm, 1e-6) << "bin " << b;
        }
        EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
    }
}

// Per-bin maximum ratio: w[i][b] = (1/C_ii[b]) / sum over active inputs;
// all ones over three inputs gives 1/3 everywhere.
TEST_F(CombinerTest, PerBinMaximumRatio)
{
    const int n = 3, B = 4;
    tTovixAlgCoreCommonCombiner* ps = make(n, 2, B);
    ASSERT_NE(ps, nullptr);
    ps->peCombinationType[0] = TOVIX_COMBINER_FMRC;
    ps->peCombinationType[1] = TOVIX_COMBINER_FMRC;
    ps->ppbActive[1][1] = 0;
    Cube ones(n, B, 1.0f);
    SpectraRows in = inputs(n, B, 3), out(2, B);
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, ones.ptr());
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < B; ++b)
        {
            EXPECT_NEAR(ps->pppfScaleFactorFreq[i][0][b], 1.0 / 3.0, 1e-7);
            EXPECT_NEAR(ps->pppfScaleFactorFreq[i][1][b], i == 1 ? 0.0 : 0.5, 1e-7);
        }
    // Distinct powers per bin.
    Cube C(n, B, 0.0f);
    const std::vector<float> p = noise(n * B, 11);
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < B; ++b)
            C.bins(i, i)[b] = 0.5f + std::fabs(p[i * B + b]);
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, C.ptr());
    for (int o = 0; o < 2; ++o)
        for (int b = 0; b < B; ++b)
        {
            double dSum = 0.0;
            for (int i = 0; i < n; ++i)
                if (ps->ppbActive[i][o])
                    dSum += 1.0 / C.bins(i, i)[b];
            double dRe = 0.0, dIm = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double w = ps->ppbActive[i][o] ? (1.0 / C.bins(i, i)[b]) / dSum : 0.0;
                EXPECT_NEAR(ps->pppfScaleFactorFreq[i][o][b], w, 1e-6) << o << " " << i << " " << b;
                dRe += w * in.data[i][b].re;
                dIm += w * in.data[i][b].im;
            }
            EXPECT_NEAR(out.data[o][b].re, dRe, 1e-6);
            EXPECT_NEAR(out.data[o][b].im, dIm, 1e-6);
        }
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// Minimum variance distortionless weights against numpy.linalg.solve on the
// loaded active sub-matrix.  Each case is checked to lie well inside the
// decision of the loading loop (the loaded matrix's smallest eigenvalue at
// least 0.05, where float Cholesky and numpy cannot disagree), so the loading
// count must match exactly; with a condition number below 25, float Cholesky
// inversion of k <= 5 errs by about k * cond * 2^-24 < 1e-5 relative to the
// largest weight.
TEST_F(CombinerTest, MvdcMatchesTheLoadedSolve)
{
    struct Case
    {
        int n;
        unsigned uSeed;
        double dShift;
        std::vector<int> active;
    };
    const Case cases[] = {
        {2, 1, 0.0, {1, 1}},
        {4, 2, 0.0, {1, 1, 1, 1}},
        {4, 3, 2.0, {1, 1, 1, 1}},
        {5, 4, 5.0, {1, 0, 1, 1, 0}},
        {3, 6, 3.0, {1, 1, 1}},
        {3, 5, 1.0, {0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " seed " << c.uSeed);
        const std::vector<double> r =
            runReferenceScript("combiner_ref.py", "spd", {}, {double(c.n), double(c.uSeed), c.dShift});
        ASSERT_EQ(r.size(), size_t(c.n * c.n));
        tTovixAlgCoreCommonCombiner* ps = make(c.n, 2, 3);
        ASSERT_NE(ps, nullptr);
        ps->peCombinationType[1] = TOVIX_COMBINER_MVDC;
        Square R(c.n);
        std::vector<double> input;
        for (int i = 0; i < c.n; ++i)
        {
            ps->ppbActive[i][1] = static_cast<T_BOOL>(c.active[i]);
            input.push_back(c.active[i]);
        }
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j)
            {
                R.rows[i][j] = static_cast<float>(r[i * c.n + j]);
                input.push_back(R.rows[i][j]);
            }
        const std::vector<double> ref = runReferenceScript("combiner_ref.py", "mvdc", input, {double(c.n)});
        ASSERT_EQ(ref.size(), size_t(c.n + 3));
        ASSERT_GE(ref[1], 0.05);
        ASSERT_LT(ref[2], 25.0);
        SpectraRows in = inputs(c.n, 3, 5), out(2, 3);
        TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), R.ptr(), nullptr);
        EXPECT_EQ(ps->pfAddedToCorr[1], static_cast<float>(ref[0]));
        EXPECT_EQ(ps->pfAddedToCorr[0], 0.0f);
        double dMax = 0.0;
        for (int i = 0; i < c.n; ++i)
            dMax = std::max(dMax, std::fabs(ref[3 + i]));
        for (int i = 0; i < c.n; ++i)
        {
            EXPECT_NEAR(ps->ppfScaleFactor[i][1], ref[3 + i], 1e-5 * dMax) << "input " << i;
            // Output 0 (type none) keeps the weights of init.
            EXPECT_EQ(ps->ppfScaleFactor[i][0], 1.0f);
        }
        // The weights sum to 1 over the active inputs (distortionless).
        double dSum = 0.0;
        for (int i = 0; i < c.n; ++i)
            dSum += ps->ppfScaleFactor[i][1];
        EXPECT_NEAR(dSum, 1.0, 1e-5);
        EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
    }
}

// R all ones: the first inversion fails, one unit of loading gives
// [[2, 1], [1, 2]] and weights 0.5 each; the loading is shown per frame.
TEST_F(CombinerTest, MvdcOfAllOnesTakesOneUnitOfLoading)
{
    tTovixAlgCoreCommonCombiner* ps = make(2, 1, 2);
    ASSERT_NE(ps, nullptr);
    ps->peCombinationType[0] = TOVIX_COMBINER_MVDC;
    Square R(2, 1.0f);
    SpectraRows in = inputs(2, 2, 1), out(1, 2);
    for (int iFrame = 0; iFrame < 2; ++iFrame)
    {
        TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), R.ptr(), nullptr);
        EXPECT_EQ(ps->pfAddedToCorr[0], 1.0f);
        EXPECT_NEAR(ps->ppfScaleFactor[0][0], 0.5f, 1e-7);
        EXPECT_NEAR(ps->ppfScaleFactor[1][0], 0.5f, 1e-7);
    }
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// Correlation values that can give no weights: the frame keeps the
// previous weights (so outputs stay finite), returns at once (the loading
// loop is bounded) and warns at most once per interval.
TEST_F(CombinerTest, UnusableCorrelationKeepsThePreviousWeights)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int eType;
        float fDiagonal0;  // R[0][0]
        float fOff;        // R[0][1] and R[1][0]
        float fLoadingAfter;
    };
    const Case cases[] = {
        {"MVDC NaN", TOVIX_COMBINER_MVDC, 1.0f, kNaN, 0.0f},
        {"MVDC inf", TOVIX_COMBINER_MVDC, kInf, 0.0f, 0.0f},
        // Eigenvalue about -1e6: more loading than the bound allows.
        {"MVDC hugely indefinite", TOVIX_COMBINER_MVDC, -1e6f, 0.0f, float(TOVIX_COMBINER_MAX_LOADING_STEPS)},
        {"MRC zero power", TOVIX_COMBINER_MRC, 0.0f, 0.0f, 0.0f},
        {"MRC NaN power", TOVIX_COMBINER_MRC, kNaN, 0.0f, 0.0f},
        {"MRC negative power", TOVIX_COMBINER_MRC, -1.0f, 0.0f, 0.0f},
    };
    // One fixed reading of the messages' clock: every frame falls into the
    // first message's interval.
    TovixAlgCoreMessageSetClock([]() -> int64_t { return 1000000000000; });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture cap;
        tTovixAlgCoreCommonCombiner* ps = make(2, 1, 3);
        ASSERT_NE(ps, nullptr);
        ps->peCombinationType[0] = c.eType;
        ps->ppfScaleFactor[0][0] = 0.25f;
        ps->ppfScaleFactor[1][0] = 0.75f;
        Square R(2, 1.0f);
        R.rows[0][0] = c.fDiagonal0;
        R.rows[0][1] = R.rows[1][0] = c.fOff;
        SpectraRows in = inputs(2, 3, 2), out(1, 3);
        for (int iFrame = 0; iFrame < 3; ++iFrame)
            TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), R.ptr(), nullptr);
        EXPECT_EQ(ps->ppfScaleFactor[0][0], 0.25f);
        EXPECT_EQ(ps->ppfScaleFactor[1][0], 0.75f);
        EXPECT_EQ(ps->pfAddedToCorr[0], c.fLoadingAfter);
        for (int b = 0; b < 3; ++b)
        {
            EXPECT_TRUE(std::isfinite(out.data[0][b].re));
            EXPECT_NEAR(out.data[0][b].re, 0.25f * in.data[0][b].re + 0.75f * in.data[1][b].re, 1e-6);
        }
        EXPECT_EQ(cap.count("Combiner: correlation values cannot give weights", TOVIX_MESSAGE_WARNING), 1);
        EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
    }
    TovixAlgCoreMessageSetClock(nullptr);
}

// Per-bin powers that can give no weight leave that bin's weights alone.
TEST_F(CombinerTest, PerBinZeroPowerKeepsThatBin)
{
    tTovixAlgCoreCommonCombiner* ps = make(2, 1, 3);
    ASSERT_NE(ps, nullptr);
    ps->peCombinationType[0] = TOVIX_COMBINER_FMRC;
    Cube C(2, 3, 1.0f);
    C.bins(1, 1)[1] = 0.0f;
    C.bins(0, 0)[2] = 3.0f;
    SpectraRows in = inputs(2, 3, 4), out(1, 3);
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, C.ptr());
    EXPECT_NEAR(ps->pppfScaleFactorFreq[0][0][0], 0.5f, 1e-7);
    EXPECT_EQ(ps->pppfScaleFactorFreq[0][0][1], 1.0f);
    EXPECT_EQ(ps->pppfScaleFactorFreq[1][0][1], 1.0f);
    EXPECT_NEAR(ps->pppfScaleFactorFreq[0][0][2], 0.25f, 1e-7);
    EXPECT_NEAR(ps->pppfScaleFactorFreq[1][0][2], 0.75f, 1e-7);
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(std::isfinite(out.data[0][b].re) && std::isfinite(out.data[0][b].im));
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// Type none right after init sums the active inputs (weights 1); after a
// reset the weights are 0 and the same output is silent until another type
// has computed weights.
TEST_F(CombinerTest, TypeNoneAfterInitAndAfterReset)
{
    tTovixAlgCoreCommonCombiner* ps = make(3, 1, 4);
    ASSERT_NE(ps, nullptr);
    ps->ppbActive[1][0] = 0;
    SpectraRows in = inputs(3, 4, 9), out(1, 4);
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, nullptr);
    for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(out.data[0][b].re, in.data[0][b].re + in.data[2][b].re, 1e-6);
    ps->pfAddedToCorr[0] = 3.0f;
    EXPECT_EQ(TovixAlgCoreCommonCombinerReset(ps), 0);
    EXPECT_EQ(ps->pfAddedToCorr[0], 0.0f);
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, nullptr);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(out.data[0][b].re, 0.0f);
        EXPECT_EQ(out.data[0][b].im, 0.0f);
    }
    ps->peCombinationType[0] = TOVIX_COMBINER_EGC;
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, nullptr);
    ps->peCombinationType[0] = TOVIX_COMBINER_NONE;
    TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), nullptr, nullptr);
    for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(out.data[0][b].re, 0.5 * (in.data[0][b].re + in.data[2][b].re), 1e-6);
    // The weighted inputs of the output are kept for plotting.
    EXPECT_NEAR(ps->ppcScaledIn[2][1].im, 0.5f * in.data[2][1].im, 1e-7);
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// Sizes that cannot be used are refused.
TEST_F(CombinerTest, RefusesNegativeSizes)
{
    EXPECT_EQ(make(-1, 1, 4), nullptr);
    EXPECT_EQ(make(1, -1, 4), nullptr);
    EXPECT_EQ(make(1, 1, -4), nullptr);
}

// A tab switches pairs, weights and types while frames run on another
// thread: every output stays finite (each field is one word, stored and
// loaded whole).
TEST_F(CombinerTest, EditsWhileProcessingKeepOutputsFinite)
{
    const int n = 3, B = 17;
    tTovixAlgCoreCommonCombiner* ps = make(n, 2, B);
    ASSERT_NE(ps, nullptr);
    Square R(n, 0.2f);
    for (int i = 0; i < n; ++i)
        R.rows[i][i] = 1.0f + float(i);
    Cube C(n, B, 0.5f);
    SpectraRows in = inputs(n, B, 21);
    std::atomic<bool> bStop{false}, bBad{false};
    std::atomic<long> lFrames{0};
    std::thread worker([&]() {
        SpectraRows out(2, B);
        while (!bStop.load())
        {
            TovixAlgCoreCommonCombinerProcess(ps, in.ptr(), out.ptr(), R.ptr(), C.ptr());
            for (int o = 0; o < 2; ++o)
                for (int b = 0; b < B; ++b)
                    if (!std::isfinite(out.data[o][b].re) || !std::isfinite(out.data[o][b].im))
                        bBad.store(true);
            lFrames.fetch_add(1);
        }
    });
    for (int iEdit = 0; iEdit < 300; ++iEdit)
    {
        const long lSeen = lFrames.load();
        TovixAlgCoreFieldStore(&ps->peCombinationType[iEdit % 2], iEdit % 7);
        TovixAlgCoreFieldStore(&ps->ppbActive[iEdit % n][(iEdit / 3) % 2], T_BOOL(iEdit % 5 != 0));
        TovixAlgCoreFieldStore(&ps->ppfScaleFactorInitial[(iEdit + 1) % n][iEdit % 2], 0.01f * float(iEdit));
        while (lFrames.load() == lSeen)
            std::this_thread::yield();
    }
    bStop.store(true);
    worker.join();
    EXPECT_FALSE(bBad.load());
    EXPECT_GE(lFrames.load(), 300);
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}
