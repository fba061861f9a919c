// The filters whose recursions run channels in SIMD lanes give the same bits
// on every instruction set as on the scalar reference path: the biquad
// cascade, the biquad matrix, the shelving and peak equaliser and both
// sample-rate converters, over channel counts that leave every lane
// remainder, with channels switched off and silent channels mixed in.  The
// integer converter also still equals its former one-channel-at-a-time
// cascade bit for bit.  (The kernels themselves, both arithmetic modes and
// the fused mode's rounding bound: tests/core/pal/pal_iir_test.cpp.)

#include "core/common/biquad.h"
#include "core/common/biquad_matrix.h"
#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/equalizer_peak.h"
#include "core/pal/pal_iir.h"
#include "filter_fixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

const int kChannelCounts[] = {1, 3, 8, 17, 64};

class IirLanesTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        best = TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
    }
    void TearDown() override
    {
        TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
        TovixPalIirSetArithmetic(TOVIX_PAL_IIR_EXACT);
        FilterTest::TearDown();
    }
    // Runs the scenario on the scalar path and on every SIMD path of this
    // machine (exact mode) and expects the same bits; in fused mode the
    // AVX2 and AVX-512 paths must agree with each other.
    void expectSameOnEveryPath(const std::function<std::vector<float>()>& run)
    {
        TovixPalIirLimitIsa(TOVIX_PAL_IIR_SCALAR);
        const std::vector<float> ref = run();
        ASSERT_FALSE(ref.empty());
        for (int isa = TOVIX_PAL_IIR_SSE2; isa <= best; ++isa)
        {
            ASSERT_EQ(TovixPalIirLimitIsa(isa), isa);
            const std::vector<float> got = run();
            ASSERT_EQ(got.size(), ref.size());
            size_t first = 0;
            while (first < ref.size() && std::memcmp(&got[first], &ref[first], sizeof(float)) == 0)
                ++first;
            EXPECT_EQ(first, ref.size()) << "instruction set " << isa << ": " << got[first] << " vs " << ref[first];
        }
        if (best == TOVIX_PAL_IIR_AVX512)
        {
            TovixPalIirSetArithmetic(TOVIX_PAL_IIR_FUSED);
            TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX2);
            const std::vector<float> a = run();
            TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
            const std::vector<float> b = run();
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "fused AVX2 vs AVX-512";
            TovixPalIirSetArithmetic(TOVIX_PAL_IIR_EXACT);
        }
    }
    int best = TOVIX_PAL_IIR_SCALAR;
};

// Noise per channel and frame; channel 5 (when present) silent.
void fillFrame(Frames& f, int frame, int len)
{
    for (size_t c = 0; c < f.data.size(); ++c)
    {
        const std::vector<float> x = noise(len, unsigned(1000 * frame + c));
        for (int n = 0; n < len; ++n)
            f.data[c][n] = c == 5 ? 0.0f : x[n];
    }
}

void append(std::vector<float>& out, const Frames& f, int len)
{
    for (const auto& row : f.data)
        out.insert(out.end(), row.begin(), row.begin() + len);
}

} // namespace

TEST_F(IirLanesTest, BiquadCascadeSamePathsWithChannelsOff)
{
    for (int C : kChannelCounts)
    {
        SCOPED_TRACE(std::to_string(C) + " channels");
        expectSameOnEveryPath([&] {
            const int L = 64;
            tTovixAlgCoreCommonBiquad* ps =
                TovixAlgCoreCommonBiquadInit(psRoot, nullptr, nullptr, "Lanes", L, 48000.0f, C, 4, 3, 100.0f, 8000.0f);
            std::vector<float> out;
            if (ps == nullptr)
                return out;
            for (int c = 1; c < C; c += 3)
                ps->pbChannelActive[c] = 0;
            Frames f(C, L);
            for (int i = 0; i < 5; ++i)
            {
                fillFrame(f, i, L);
                TovixAlgCoreCommonBiquadProcess(ps, f.ptr());
                append(out, f, L);
            }
            TovixAlgCoreCommonBiquadFree(ps);
            return out;
        });
    }
}

// Elements with different section counts and coefficients, one switched
// off (zero frame).
TEST_F(IirLanesTest, BiquadMatrixSamePaths)
{
    for (int n : {1, 3, 5})
    {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n));
        expectSameOnEveryPath([&] {
            const int L = 48;
            tTovixAlgCoreCommonBiquadMatrix* ps = TovixAlgCoreCommonBiquadMatrixInit(
                psRoot, nullptr, nullptr, "M", L, 16000.0f, n, n, 2, 1, 1000.0f, 0.0f);
            std::vector<float> out;
            if (ps == nullptr)
                return out;
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c)
                {
                    tTovixAlgCoreCommonBiquad* e = ps->pppsBiquadMatrix[r][c];
                    if ((r + c) % 2 == 1)
                    {
                        TovixAlgCoreCommonBiquadSetNumBiquads(e, 3);
                        TovixAlgCoreCommonBiquadDesignHighpass(e, 200.0f + 100.0f * float(r), 16000.0f);
                    }
                    else
                        TovixAlgCoreCommonBiquadDesignLowpass(e, 500.0f + 300.0f * float(c), 16000.0f);
                }
            if (n > 1)
                ps->pppsBiquadMatrix[0][1]->bActive = 0;
            Frames f(n * n, L);
            std::vector<std::vector<float*>> grid(n, std::vector<float*>(n));
            std::vector<float**> rows(n);
            for (int r = 0; r < n; ++r)
            {
                for (int c = 0; c < n; ++c)
                    grid[r][c] = f.rows[r * n + c];
                rows[r] = grid[r].data();
            }
            for (int i = 0; i < 4; ++i)
            {
                fillFrame(f, i, L);
                TovixAlgCoreCommonBiquadMatrixProcess(ps, rows.data());
                append(out, f, L);
            }
            TovixAlgCoreCommonBiquadMatrixFree(ps);
            return out;
        });
    }
}

// Per channel a low shelf, 0 to 3 peaks (some in the dead band) and a high
// shelf, differing per channel.
TEST_F(IirLanesTest, ShelvingEqualiserSamePaths)
{
    for (int C : kChannelCounts)
    {
        SCOPED_TRACE(std::to_string(C) + " channels");
        expectSameOnEveryPath([&] {
            const int L = 64;
            tTovixAlgCoreCommonEqualizerPeak* ps =
                TovixAlgCoreCommonEqualizerPeakInit(psRoot, nullptr, "Lanes", "Channel", L, C, 48000.0f);
            std::vector<float> out;
            if (ps == nullptr)
                return out;
            for (int c = 0; c < C; ++c)
            {
                const int peaks = c % 4;
                TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, c, peaks);
                if (c % 3 != 2)
                    TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, c, 6.0f - float(c % 5), 100.0f + 10.0f * float(c));
                for (int j = 0; j < peaks; ++j)
                    TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, c, j, j == 1 ? 0.005f : 12.0f - 8.0f * float(j),
                                                                 1000.0f * float(j + 1), 100.0f + float(c));
                if (c % 2 == 0)
                    TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, c, -4.0f, 6000.0f);
            }
            Frames f(C, L);
            for (int i = 0; i < 4; ++i)
            {
                fillFrame(f, i, L);
                TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
                append(out, f, L);
            }
            TovixAlgCoreCommonEqualizerPeakFree(ps);
            return out;
        });
    }
}

// 48 -> 16 kHz with submodule subsampling (down) and back (up), zero
// insertion and repetition; silent channels get noise (seeded the same way
// on every path by running the same calls).
TEST_F(IirLanesTest, IntegerConverterSamePathsAndFormerCascade)
{
    for (int C : kChannelCounts)
        for (bool zeros : {false, true})
        {
            SCOPED_TRACE(std::to_string(C) + " channels" + (zeros ? ", zero insertion" : ""));
            // mode 0: down and up; 1: down only; 2: down by the former cascade.
            auto run = [&](int mode) {
                tTovixAlgCoreCommonSampleratecon* ps =
                    TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 96, 96, 48000.0f, 16000.0f, C, C, 3);
                std::vector<float> out;
                if (ps == nullptr)
                    return out;
                ps->bZeroInsertion = zeros;
                Frames hi(C, 96), lo(C, 96), upIn(C, 96), back(C, 96);
                std::vector<float> work1(96), work2(96);
                for (int i = 0; i < 6; ++i)
                {
                    fillFrame(hi, i, 96);
                    fillFrame(upIn, 50 + i, 96);
                    if (mode == 2)
                    {
                        // The cascade one channel at a time, as before the
                        // lanes (signal channels only).
                        const int off = ps->iSubsamplingIndex * ps->iFrameshiftLow;
                        for (int c = 0; c < C; ++c)
                        {
                            if (c == 5)
                                continue;
                            TovixAlgCoreCommonSamplerateconCascade(hi.rows[c], work1.data(), 96, ps->iNumBiquads,
                                                                   ps->ppfFilterNumerator, ps->ppfFilterDenominator,
                                                                   ps->pppfInputPrevDown[c],
                                                                   ps->pppfOutputPrevDown[c], work2.data(),
                                                                   work2.data());
                            for (int k = 0; k < ps->iFrameshiftLow; ++k)
                                lo.data[c][off + k] = work1[k * 3];
                        }
                        ps->iSubsamplingIndex = (ps->iSubsamplingIndex + 1) % 3;
                    }
                    else
                        TovixAlgCoreCommonSamplerateconProcessDown(ps, hi.ptr(), lo.ptr());
                    if (mode == 0)
                        TovixAlgCoreCommonSamplerateconProcessUp(ps, upIn.ptr(), back.ptr());
                    // The silent channel's noise comes from the shared
                    // generator and differs from run to run: left out.
                    for (int c = 0; c < C; ++c)
                        if (c != 5)
                        {
                            out.insert(out.end(), lo.data[c].begin(), lo.data[c].end());
                            if (mode == 0)
                                out.insert(out.end(), back.data[c].begin(), back.data[c].end());
                        }
                }
                TovixAlgCoreCommonSamplerateconFree(ps);
                return out;
            };
            expectSameOnEveryPath([&] { return run(0); });
            TovixPalIirLimitIsa(best);
            const std::vector<float> a = run(1), b = run(2);
            ASSERT_EQ(a.size(), b.size());
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "former cascade";
        }
}

TEST_F(IirLanesTest, ConverterWithFractionalStageSamePaths)
{
    struct Case
    {
        float in, out;
        bool dc;
    };
    for (const Case& k : {Case{48000.0f, 16000.0f, false}, Case{48000.0f, 16000.0f, true},
                          Case{16000.0f, 48000.0f, false}, Case{16000.0f, 48000.0f, true}})
        for (int C : kChannelCounts)
        {
            SCOPED_TRACE(std::to_string(int(k.in)) + " -> " + std::to_string(int(k.out)) + (k.dc ? " DC" : "") +
                         ", " + std::to_string(C) + " channels");
            expectSameOnEveryPath([&] {
                tTovixAlgCoreCommonSamplerateconV2* ps =
                    TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, k.in, k.out, 64, C, 0, k.dc);
                std::vector<float> out;
                if (ps == nullptr)
                    return out;
                Frames in(C, 64), o(C, ps->iFrameshiftOut);
                for (int i = 0; i < 5; ++i)
                {
                    fillFrame(in, i, 64);
                    for (int c = 0; c < C; ++c)
                        for (float& v : in.data[c])
                            v += 0.25f;  // an offset for the DC removal
                    const int n = TovixAlgCoreCommonSamplerateconV2Process(ps, 64, in.ptr(), o.ptr());
                    EXPECT_GT(n, 0);
                    for (int c = 0; c < C; ++c)
                        if (c != 5)
                            out.insert(out.end(), o.data[c].begin(), o.data[c].begin() + n);
                }
                TovixAlgCoreCommonSamplerateconV2Free(ps);
                return out;
            });
        }
}
