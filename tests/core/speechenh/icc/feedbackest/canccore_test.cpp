#include "core/speechenh/icc/feedbackest/canccore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/common/nlms.h"
#include "core/pal/pal_primitives.h"

namespace core_speechenh_icc_feedbackest_canccore_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

// Rows of K values in one block with the row table, and the tables of
// tables the processing functions take: tables(n) groups the rows n at a
// time, tables(n, m) those groups m at a time.
template <typename T>
struct Block
{
    Block(int iRows, int K) : data(static_cast<size_t>(iRows) * K), rows(static_cast<size_t>(iRows))
    {
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = data.data() + r * static_cast<size_t>(K);
    }
    T** ptr() { return rows.data(); }
    T*** tables(int n)
    {
        groups.clear();
        for (size_t r = 0; r < rows.size(); r += static_cast<size_t>(n))
            groups.push_back(rows.data() + r);
        return groups.data();
    }
    T**** tables(int n, int m)
    {
        tables(n);
        outer.clear();
        for (size_t g = 0; g < groups.size(); g += static_cast<size_t>(m))
            outer.push_back(groups.data() + g);
        return outer.data();
    }
    std::vector<T> data;
    std::vector<T*> rows;
    std::vector<T**> groups;
    std::vector<T***> outer;
};

bool sameBits(const void* a, const void* b, size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

// The combined canceller's walk over the filters against the two updates in
// turn as the NLMS layer makes them (its pair walk): the filters, both
// weightings and the step sizes over the norm sum have the same bits, on
// every instruction set.  Cases: odd subband counts around the vector
// widths, loudspeakers with different history lengths and write indices
// (the walk wraps), partition counts above the history (clamped) and zero,
// pairs switched off, norm sums below the 1e-5 threshold, more microphones
// than one group of the walk.
TEST(CancNlmsUpdatePair, MatchesTheTwoUpdatesInTurnBitForBit)
{
    struct Case
    {
        int M, L, K;
        std::vector<int> H, w;          // [L] history lengths, write indices
        std::vector<int> P;             // [M L] partitions
        std::vector<int> off;           // [M L] 1: pair switched off (empty: no switch table)
    };
    const Case kCases[] = {
        {1, 1, 1, {1}, {0}, {1}, {}},
        {1, 1, 3, {4}, {1}, {4}, {}},
        {2, 2, 8, {3, 5}, {0, 4}, {3, 2, 1, 5}, {0, 0, 0, 0}},
        {2, 3, 9, {6, 2, 4}, {5, 0, 3}, {6, 2, 4, 3, 7, 0}, {0, 1, 0, 0, 0, 1}},
        {4, 4, 129, {6, 6, 6, 6}, {2, 2, 2, 2}, std::vector<int>(16, 6), {}},
        {3, 2, 257, {14, 9}, {13, 1}, {14, 9, 10, 3, 1, 9}, {1, 0, 0, 0, 0, 0}},
        {18, 1, 12, {5}, {3}, std::vector<int>(18, 5), std::vector<int>(18, 0)},
    };
    const int iKept = TovixPalGetIsa();
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        int iCase = 0;
        for (const Case& t : kCases)
        {
            SCOPED_TRACE(testing::Message() << "set " << iInForce << ", case " << iCase++);
            const int M = t.M, L = t.L, K = t.K;
            int Hmax = 1, Pmax = 1;
            for (int h : t.H)
                Hmax = h > Hmax ? h : Hmax;
            for (int p : t.P)
                Pmax = p > Pmax ? p : Pmax;
            std::mt19937 rng(static_cast<unsigned>(11 + iCase));
            std::normal_distribution<float> g;
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            // Histories [L][H][K], filters [M][L][P][K] (a copy for each
            // side), errors and step sizes [M][K], norms [M][L][K].
            Block<Cx> x1(L * Hmax, K), x2(L * Hmax, K), w1(M * L * Pmax, K), w2(M * L * Pmax, K), e(M, K);
            Block<float> mu1(M, K), mu2(M, K), norms(M * L, K);
            for (auto* pb : {&x1, &x2, &w1, &e})
                for (auto& v : pb->data)
                    v = {g(rng), g(rng)};
            const std::vector<Cx> initial = w1.data;
            w2.data = w1.data;
            for (auto* pb : {&mu1, &mu2})
                for (auto& v : pb->data)
                    v = u(rng);
            for (size_t i = 0; i < norms.data.size(); ++i)
                // Every fifth subband's sum stays below the threshold.
                norms.data[i] = (i % static_cast<size_t>(K)) % 5 == 2 ? 1e-7f * u(rng) : 0.1f + 10.0f * u(rng);
            Block<int> parts(M, L);
            parts.data = t.P;
            Block<T_BOOL> active(M, L);
            for (size_t i = 0; i < t.off.size(); ++i)
                active.data[i] = t.off[i] ? 0 : 1;
            T_BOOL** ppbActive = t.off.empty() ? nullptr : active.ptr();

            std::vector<Cx> work1(K), work2(K), workB1(K), workB2(K), rep(static_cast<size_t>(4 * M * K));
            std::vector<float> fwork1(K), fworkB(K);
            TovixAlgCoreCommonNlmsUpdateFiltersPair(x1.tables(Hmax), x2.tables(Hmax), w1.tables(Pmax, L), e.ptr(),
                                                    mu1.ptr(), mu2.ptr(), L, M, K, norms.tables(L), parts.ptr(),
                                                    t.w.data(), t.H.data(), work1.data(), work2.data(),
                                                    fwork1.data(), ppbActive, 1);
            TovixAlgCoreSpeechenhIccCancNlmsUpdatePair(x1.tables(Hmax), x2.tables(Hmax), w2.tables(Pmax, L), e.ptr(),
                                                       mu1.ptr(), mu2.ptr(), L, M, K, norms.tables(L), parts.ptr(),
                                                       t.w.data(), t.H.data(), workB1.data(), workB2.data(),
                                                       fworkB.data(), rep.data(), ppbActive);
            EXPECT_TRUE(sameBits(w1.data.data(), w2.data.data(), w1.data.size() * sizeof(Cx)));
            EXPECT_TRUE(sameBits(work1.data(), workB1.data(), work1.size() * sizeof(Cx)));
            EXPECT_TRUE(sameBits(work2.data(), workB2.data(), work2.size() * sizeof(Cx)));
            EXPECT_TRUE(sameBits(fwork1.data(), fworkB.data(), fwork1.size() * sizeof(float)));
            // The walk did update filters.
            EXPECT_FALSE(sameBits(initial.data(), w2.data.data(), initial.size() * sizeof(Cx)));
        }
    }
    TovixPalLimitIsa(iKept);
}

// Both components' step sizes at once against StepsizeLimited for each in
// turn: step sizes and the sums left in U with the same bits, on every
// instruction set.  Subbands where the error is 0 and the sum is 0 (0/0:
// the adaptation stops), sums far above the error (limited to fMax), fixed
// step sizes, subband counts around the vector width.
TEST(CancStepsizeLimitedPair, MatchesEachComponentInTurnBitForBit)
{
    struct Case
    {
        int M, L, K;
        bool bFixed;
        float fMax;
    };
    const Case kCases[] = {{1, 1, 1, false, 1.0f},  {2, 3, 7, false, 0.5f}, {4, 4, 129, false, 1.0f},
                           {3, 8, 257, false, 0.25f}, {2, 2, 17, true, 1.0f}};
    const int iKept = TovixPalGetIsa();
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        int iCase = 0;
        for (const Case& t : kCases)
        {
            SCOPED_TRACE(testing::Message() << "set " << iInForce << ", case " << iCase++);
            const int M = t.M, L = t.L, K = t.K;
            std::mt19937 rng(static_cast<unsigned>(23 + iCase));
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            Block<float> s1(M * L, K), s2(M * L, K), c(M * L, K), e(M, K);
            for (auto* pb : {&s1, &s2, &c})
                for (auto& v : pb->data)
                    v = u(rng);
            for (size_t i = 0; i < e.data.size(); ++i)
                e.data[i] = i % 6 == 1 ? 0.01f * u(rng) : 0.5f + 4.0f * u(rng);
            // Subband 0 of the first microphone: every product 0 and no error.
            for (int l = 0; l < L; ++l)
                s1.data[static_cast<size_t>(l) * K] = s2.data[static_cast<size_t>(l) * K] = 0.0f;
            e.data[0] = 0.0f;
            Block<float> a1(M, K), a2(M, K), aU(M, K), b1(M, K), b2(M, K), bU(M, K);
            TovixAlgCoreSpeechenhIccCancStepsizeLimited(a1.ptr(), e.ptr(), s1.tables(L), aU.ptr(), c.tables(L), M, L,
                                                        K, t.bFixed, 0.3f, t.fMax);
            TovixAlgCoreSpeechenhIccCancStepsizeLimited(a2.ptr(), e.ptr(), s2.tables(L), aU.ptr(), c.tables(L), M, L,
                                                        K, t.bFixed, 0.3f, t.fMax);
            TovixAlgCoreSpeechenhIccCancStepsizeLimitedPair(b1.ptr(), b2.ptr(), e.ptr(), s1.tables(L), s2.tables(L),
                                                            bU.ptr(), c.tables(L), M, L, K, t.bFixed, 0.3f, t.fMax);
            EXPECT_TRUE(sameBits(a1.data.data(), b1.data.data(), a1.data.size() * sizeof(float)));
            EXPECT_TRUE(sameBits(a2.data.data(), b2.data.data(), a2.data.size() * sizeof(float)));
            EXPECT_TRUE(sameBits(aU.data.data(), bU.data.data(), aU.data.size() * sizeof(float)));
            if (!t.bFixed && K > 1)
            {
                EXPECT_EQ(b1.data[0], 0.0f);
                EXPECT_EQ(*std::max_element(b2.data.begin(), b2.data.end()), t.fMax);
            }
        }
    }
    TovixPalLimitIsa(iKept);
}

}  // namespace

}  // namespace core_speechenh_icc_feedbackest_canccore_test
