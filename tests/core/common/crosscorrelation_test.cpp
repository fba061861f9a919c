#include "core/common/crosscorrelation.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_crosscorrelation_test {

class CrosscorrelationTest : public FilterTest
{
};

namespace
{

double normOf(const std::vector<float>& x)
{
    double d = 0.0;
    for (float v : x)
        d += double(v) * v;
    return std::sqrt(d);
}

}  // namespace

// Every normalisation and lag range against numpy.correlate(x1, x2, 'full'),
// whose entry N - 1 + t is lag t.  The FFT error of a float transform grows
// with log2 F and stays far below 1e-5 of |x1| |x2|; that bound is scaled by
// the same factor as the entry.  Entries past the written lags keep the
// caller's sentinel (scaled like the others).
TEST_F(CrosscorrelationTest, MatchesNumpyForEveryNormalisation)
{
    struct Case
    {
        int n, maxLag, norm;
    };
    const Case cases[] = {{64, -1, 0}, {64, -1, 1}, {64, -1, 2}, {64, -1, 3}, {100, 30, 0}, {100, 30, 3},
                          {257, 257, 2}, {257, 600, 0}, {1, -1, 0}, {1, 1, 2},  {33, 1, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("N " + std::to_string(c.n) + " maxlag " + std::to_string(c.maxLag) + " norm " +
                     std::to_string(c.norm));
        tTovixAlgCoreCommonCrosscorrelation* ps =
            TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, c.n, c.norm, c.maxLag, 64, 44100.0f);
        ASSERT_NE(ps, nullptr);
        int F = 1;
        while (F < 2 * c.n + 1)
            F *= 2;
        EXPECT_EQ(ps->iFftSize, F);
        const int K = c.maxLag < 0 ? F / 2 : c.maxLag;
        EXPECT_EQ(ps->iMaxLag, K);
        const int L = K < F / 2 ? K : F / 2;
        EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationZeroLagIndex(ps), L - 1);

        const std::vector<float> x1 = noise(c.n, unsigned(c.n * 7 + c.norm));
        const std::vector<float> x2 = noise(c.n, unsigned(c.n * 13 + 1));
        std::vector<double> in(x1.begin(), x1.end());
        in.insert(in.end(), x2.begin(), x2.end());
        const std::vector<double> ref = runReferenceScript("estimators_ref.py", "correlate", in, {double(c.n)});
        ASSERT_EQ(ref.size(), size_t(2 * c.n - 1));

        const float fSentinel = 7.0f;
        std::vector<float> r(size_t(2 * K + 1), fSentinel);
        TovixAlgCoreCommonCrosscorrelationProcess(ps, x1.data(), x2.data(), r.data());
        const double dNorms = normOf(x1) * normOf(x2);
        for (int k = 0; k <= 2 * K; k++)
        {
            const int t = k - (L - 1);
            double dScale = 1.0;
            if (c.norm == 1)
                dScale = 1.0 / c.n;
            else if (c.norm == 2)
                dScale = std::abs(t) < c.n ? 1.0 / (c.n - std::abs(t)) : 1.0;
            else if (c.norm == 3)
                dScale = 1.0 / dNorms;
            double dExpected;
            if (k >= 2 * L - 1)
                dExpected = fSentinel * dScale;  // not written, only scaled
            else
                dExpected = std::abs(t) < c.n ? ref[size_t(c.n - 1 + t)] * dScale : 0.0;
            const double dTol = k >= 2 * L - 1 ? 1e-6 * std::abs(dExpected) : 1e-5 * dNorms * dScale;
            ASSERT_NEAR(r[size_t(k)], dExpected, dTol) << "entry " << k << " lag " << t;
        }
        EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(ps), 0);
    }
}

// The entries are the inverse transform (scaled by 1/F) laid out by lag
// and then scaled as whole products: for every normalisation, lag
// range, cross- and autocorrelation, each entry has the bits of the copy
// followed by its scaling (the energy scale 1 / (|x1| |x2|) from norms
// summed in double), sentinels past the written lags scaled in place.
TEST_F(CrosscorrelationTest, EntriesAreTheLaidOutTransformScaledBitForBit)
{
    struct Case
    {
        int n, maxLag, norm;
    };
    const Case cases[] = {{256, -1, 3}, {256, -1, 1}, {100, 30, 3}, {100, 30, 2}, {257, 600, 1},
                          {257, 600, 3}, {64, -1, 0},  {33, 1, 3}};
    for (const Case& c : cases)
        for (bool bAuto : {true, false})
        {
            SCOPED_TRACE("N " + std::to_string(c.n) + " maxlag " + std::to_string(c.maxLag) + " norm " +
                         std::to_string(c.norm) + (bAuto ? " auto" : " cross"));
            tTovixAlgCoreCommonCrosscorrelation* ps =
                TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, c.n, c.norm, c.maxLag, 64, 44100.0f);
            ASSERT_NE(ps, nullptr);
            const int F = ps->iFftSize, K = ps->iMaxLag, L = K < F / 2 ? K : F / 2;
            const std::vector<float> x1 = noise(c.n, unsigned(c.n + 5));
            const std::vector<float> x2 = bAuto ? x1 : noise(c.n, unsigned(c.n + 9));
            const float* pfX2 = bAuto ? x1.data() : x2.data();
            const float fSentinel = -2.5f;
            std::vector<float> r(size_t(2 * K + 1), fSentinel);
            TovixAlgCoreCommonCrosscorrelationProcess(ps, x1.data(), pfX2, r.data());
            // The unscaled inverse transform is left in the spent second
            // spectrum; its 1/F is applied as the lags are laid out.
            const float* pfLagsTime = reinterpret_cast<const float*>(ps->pcInputSeq2Freq);
            const float fInverse = 1.0f / float(F);
            std::vector<float> want(r.size(), fSentinel);
            for (int k = 0; k < L - 1; ++k)
                want[size_t(k)] = pfLagsTime[F - L + 1 + k] * fInverse;
            for (int k = 0; k < L; ++k)
                want[size_t(L - 1 + k)] = pfLagsTime[k] * fInverse;
            const double dNorm = normOf(x1) * normOf(x2);
            for (size_t k = 0; k < want.size(); ++k)
            {
                if (c.norm == TOVIX_CROSSCORR_NORM_LENGTH)
                    want[k] *= 1.0f / float(c.n);
                else if (c.norm == TOVIX_CROSSCORR_NORM_UNBIASED)
                    want[k] *= ps->pfLags[k];
                else if (c.norm == TOVIX_CROSSCORR_NORM_ENERGY)
                    want[k] *= dNorm > 0.0 ? float(1.0 / dNorm) : 0.0f;
                ASSERT_EQ(r[k], want[k]) << "entry " << k;
            }
            EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(ps), 0);
        }
}

// The facts users rely on: N = 64 gives 257 entries with the zero lag at 127
// and entries 255, 256 untouched; the energy-normalised autocorrelation is 1
// at the zero lag; a delay of 5 peaks at entry L - 1 - 5.
TEST_F(CrosscorrelationTest, LayoutAutocorrelationAndDelay)
{
    tTovixAlgCoreCommonCrosscorrelation* ps =
        TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, 64, TOVIX_CROSSCORR_NORM_ENERGY, -1, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftSize, 256);
    EXPECT_EQ(ps->iMaxLag, 128);
    EXPECT_EQ(ps->bActive, 0);
    std::vector<float> x = noise(64 + 5, 3);
    std::vector<float> r(257, -3.0f);
    r[255] = r[256] = 0.0f;  // as users allocate it: zeroed
    TovixAlgCoreCommonCrosscorrelationProcess(ps, x.data(), x.data(), r.data());
    EXPECT_NEAR(r[127], 1.0f, 1e-6f);
    EXPECT_EQ(r[255], 0.0f);
    EXPECT_EQ(r[256], 0.0f);
    for (int k = 0; k < 255; k++)
        EXPECT_LE(r[size_t(k)], 1.0f + 1e-6f);

    // x2[n] = x1[n - 5]
    std::vector<float> x1(x.begin() + 5, x.end());
    std::vector<float> x2(x.begin(), x.begin() + 64);
    TovixAlgCoreCommonCrosscorrelationProcess(ps, x1.data(), x2.data(), r.data());
    int iBest = 0;
    for (int k = 0; k < 255; k++)
        if (r[size_t(k)] > r[size_t(iBest)])
            iBest = k;
    EXPECT_EQ(iBest, 127 - 5);
    EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(ps), 0);
}

// A silent sequence has no norm: the energy normalisation yields zeros, not
// infinities or NaN (a dead microphone must not poison its users).
TEST_F(CrosscorrelationTest, ZeroNormGivesZeros)
{
    tTovixAlgCoreCommonCrosscorrelation* ps =
        TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, 32, TOVIX_CROSSCORR_NORM_ENERGY, -1, 32, 8000.0f);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> x = noise(32, 9);
    const std::vector<float> z(32, 0.0f);
    std::vector<float> r(size_t(2 * ps->iMaxLag + 1), 5.0f);
    TovixAlgCoreCommonCrosscorrelationProcess(ps, x.data(), z.data(), r.data());
    for (float v : r)
        ASSERT_EQ(v, 0.0f);
    std::fill(r.begin(), r.end(), 5.0f);
    TovixAlgCoreCommonCrosscorrelationProcess(ps, z.data(), z.data(), r.data());
    for (float v : r)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(ps), 0);
}

// The module keeps no state: whatever an instance computed before (other
// sequences, an autocorrelation, another pair), each call gives the bits a
// fresh instance gives for it.  Catches scratch that a call leaves behind in
// the zero padding or the spectra.
TEST_F(CrosscorrelationTest, EveryCallEqualsAFreshInstance)
{
    struct Case
    {
        int n, maxLag, norm;
    };
    const Case cases[] = {{1, -1, 3}, {5, -1, 0}, {64, -1, 3}, {100, 30, 2}, {257, 600, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("N " + std::to_string(c.n) + " maxlag " + std::to_string(c.maxLag) + " norm " +
                     std::to_string(c.norm));
        tTovixAlgCoreCommonCrosscorrelation* psUsed =
            TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, c.n, c.norm, c.maxLag, 64, 44100.0f);
        ASSERT_NE(psUsed, nullptr);
        const size_t iEntries = size_t(2 * psUsed->iMaxLag + 1);
        const std::vector<float> a = noise(c.n, 21), b = noise(c.n, 22), d = noise(c.n, 23);
        struct Call
        {
            const std::vector<float>* x1;
            const std::vector<float>* x2;
        };
        const Call calls[] = {{&a, &b}, {&d, &d}, {&b, &a}, {&a, &a}, {&d, &b}};
        for (const Call& call : calls)
        {
            std::vector<float> rUsed(iEntries, 0.0f), rFresh(iEntries, 0.0f);
            TovixAlgCoreCommonCrosscorrelationProcess(psUsed, call.x1->data(), call.x2->data(), rUsed.data());
            tTovixAlgCoreCommonCrosscorrelation* psFresh =
                TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, c.n, c.norm, c.maxLag, 64, 44100.0f);
            ASSERT_NE(psFresh, nullptr);
            TovixAlgCoreCommonCrosscorrelationProcess(psFresh, call.x1->data(), call.x2->data(), rFresh.data());
            EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(psFresh), 0);
            for (size_t k = 0; k < iEntries; k++)
                ASSERT_EQ(std::memcmp(&rUsed[k], &rFresh[k], sizeof(float)), 0)
                    << "entry " << k << ": " << rUsed[k] << " vs " << rFresh[k];
        }
        EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(psUsed), 0);
    }
}

TEST_F(CrosscorrelationTest, RefusesEmptyRanges)
{
    struct Case
    {
        int n, maxLag;
    };
    for (const Case& c : {Case{64, 0}, Case{0, -1}, Case{-3, 4}})
    {
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationInit(psRoot, psRootProfiler, c.n, 3, c.maxLag, 64, 44100.0f),
                  nullptr);
        EXPECT_TRUE(cap.contains("Cross correlation:", TOVIX_MESSAGE_ERROR)) << cap.dump();
    }
}

}  // namespace core_common_crosscorrelation_test
