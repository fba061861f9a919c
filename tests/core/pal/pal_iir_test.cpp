// The multichannel recursions run channels in SIMD lanes on SSE2, AVX2+FMA or
// AVX-512, chosen by the processor.  Every path this machine has is run in
// both arithmetic modes and compared bit for bit with the plain reference
// loops of the same arithmetic: over channel counts that leave every lane
// remainder (1, 3, 8, 17, 64), with some channels left out (their rows and
// memories must stay untouched), with one long frame against many short ones,
// and on rows from the real allocator (4-byte aligned, guarded).  The fused
// mode is bounded against a double-precision cascade by the rounding-error
// propagation through the filter.

#include "core/pal/pal_iir.h"
#include "pal_fixture.h"

#include <cstring>
#include <limits>
#include <string>

namespace core_pal_pal_iir_test {

namespace {

class IsaGuard
{
public:
    IsaGuard() : m_best(TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512)) {}
    ~IsaGuard()
    {
        TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
        TovixPalIirSetArithmetic(TOVIX_PAL_IIR_EXACT);
    }
    int best() const { return m_best; }

private:
    int m_best;
};

const char* isaName(int isa)
{
    static const char* const names[] = {"scalar", "sse2", "avx2", "avx512"};
    return names[isa];
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Rows of one set of channels from the allocator: frames, section memories
// and coefficients, all per channel.
struct Bank
{
    Bank(int channels, int sections, int len, int outLen)
        : C(channels), S(sections > 0 ? sections : 1), L(len), O(outLen)
    {
        EXPECT_EQ(TovixAlgCoreMemmanAlloc2D(&in, C, L, int(sizeof(float)), nullptr, nullptr), 0);
        EXPECT_EQ(TovixAlgCoreMemmanAlloc2D(&out, C, O, int(sizeof(float)), nullptr, nullptr), 0);
        EXPECT_EQ(TovixAlgCoreMemmanAlloc3D(&memIn, C, S, 2, int(sizeof(float)), nullptr, nullptr), 0);
        EXPECT_EQ(TovixAlgCoreMemmanAlloc3D(&memOut, C, S, 2, int(sizeof(float)), nullptr, nullptr), 0);
        EXPECT_EQ(TovixAlgCoreMemmanAlloc3D(&num, C, S, 3, int(sizeof(float)), nullptr, nullptr), 0);
        EXPECT_EQ(TovixAlgCoreMemmanAlloc3D(&den, C, S, 2, int(sizeof(float)), nullptr, nullptr), 0);
        EXPECT_EQ(TovixAlgCoreMemmanAlloc1D(&mean, C, int(sizeof(float)), nullptr, nullptr), 0);
    }
    ~Bank()
    {
        TovixAlgCoreMemmanFree2D(&in, C, L, int(sizeof(float)), nullptr);
        TovixAlgCoreMemmanFree2D(&out, C, O, int(sizeof(float)), nullptr);
        TovixAlgCoreMemmanFree3D(&memIn, C, S, 2, int(sizeof(float)), nullptr);
        TovixAlgCoreMemmanFree3D(&memOut, C, S, 2, int(sizeof(float)), nullptr);
        TovixAlgCoreMemmanFree3D(&num, C, S, 3, int(sizeof(float)), nullptr);
        TovixAlgCoreMemmanFree3D(&den, C, S, 2, int(sizeof(float)), nullptr);
        TovixAlgCoreMemmanFree1D(&mean, C, int(sizeof(float)), nullptr);
    }
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    // Stable sections that differ per channel (so that a lane mix-up shows),
    // random states and inputs.  Channel 2 (when present) has a gain that
    // overflows, so its memories restart from 0.
    void fill(unsigned seed, int sections, bool overflow = true)
    {
        Values v(seed);
        for (int c = 0; c < C; ++c)
        {
            for (int s = 0; s < sections; ++s)
            {
                const float r = v.uniform(0.3f, 0.97f), w = v.uniform(0.05f, 3.0f);
                den[c][s][0] = -2.0f * r * std::cos(w);
                den[c][s][1] = r * r;
                num[c][s][0] = v.uniform(0.2f, 1.0f);
                num[c][s][1] = v.uniform(-1.0f, 1.0f);
                num[c][s][2] = v.uniform(-0.5f, 0.5f);
                if (c == 2 && overflow)
                    num[c][s][0] = 1e30f;
                memIn[c][s][0] = v.uniform(-1.0f, 1.0f);
                memIn[c][s][1] = v.uniform(-1.0f, 1.0f);
                memOut[c][s][0] = v.uniform(-1.0f, 1.0f);
                memOut[c][s][1] = v.uniform(-1.0f, 1.0f);
            }
            v.fill(in[c], L, -1.0f, 1.0f);
            v.fill(out[c], O, -9.0f, -8.0f);
            mean[c] = v.uniform(-0.1f, 0.1f);
        }
    }
    void copyFrom(const Bank& o)
    {
        for (int c = 0; c < C; ++c)
        {
            std::memcpy(in[c], o.in[c], sizeof(float) * L);
            std::memcpy(out[c], o.out[c], sizeof(float) * O);
            for (int s = 0; s < S; ++s)
            {
                std::memcpy(memIn[c][s], o.memIn[c][s], 2 * sizeof(float));
                std::memcpy(memOut[c][s], o.memOut[c][s], 2 * sizeof(float));
                std::memcpy(num[c][s], o.num[c][s], 3 * sizeof(float));
                std::memcpy(den[c][s], o.den[c][s], 2 * sizeof(float));
            }
            mean[c] = o.mean[c];
        }
    }
    // Lanes of the active channels; in-place when inPlace, input and output
    // advanced by the given offsets.
    std::vector<tTovixPalBiquadLane> lanes(const std::vector<bool>& active, bool inPlace, int inOff, int outOff)
    {
        std::vector<tTovixPalBiquadLane> v;
        for (int c = 0; c < C; ++c)
            if (active[c])
                v.push_back(tTovixPalBiquadLane{in[c] + inOff, inPlace ? in[c] + inOff : out[c] + outOff, memIn[c],
                                                memOut[c], num[c], den[c], &mean[c]});
        return v;
    }
    // Empty string when both banks hold the same bits everywhere.
    std::string differs(const Bank& o, int sections) const
    {
        for (int c = 0; c < C; ++c)
        {
            for (int n = 0; n < L; ++n)
                if (!sameBits(in[c][n], o.in[c][n]))
                    return "channel " + std::to_string(c) + " in/frame sample " + std::to_string(n);
            for (int n = 0; n < O; ++n)
                if (!sameBits(out[c][n], o.out[c][n]))
                    return "channel " + std::to_string(c) + " output sample " + std::to_string(n);
            for (int s = 0; s < sections; ++s)
                for (int j = 0; j < 2; ++j)
                    if (!sameBits(memIn[c][s][j], o.memIn[c][s][j]) || !sameBits(memOut[c][s][j], o.memOut[c][s][j]))
                        return "channel " + std::to_string(c) + " memory of section " + std::to_string(s);
            if (!sameBits(mean[c], o.mean[c]))
                return "channel " + std::to_string(c) + " running mean";
        }
        return "";
    }

    int C, S, L, O;
    float** in = nullptr;
    float** out = nullptr;
    float*** memIn = nullptr;
    float*** memOut = nullptr;
    float*** num = nullptr;
    float*** den = nullptr;
    float* mean = nullptr;
};

std::vector<bool> activeSet(int channels)
{
    std::vector<bool> a(channels, true);
    for (int c = 1; c < channels; c += 3)
        a[c] = false;  // channels 1, 4, 7, ... stay off
    return a;
}

struct Mode
{
    int isa;
    bool fused;
};

// Every instruction set of this machine in both modes (the fused mode only
// changes the sets that have FMA).
std::vector<Mode> modes(int best)
{
    std::vector<Mode> v;
    for (int isa = TOVIX_PAL_IIR_SCALAR; isa <= best; ++isa)
        for (bool fused : {false, true})
            v.push_back(Mode{isa, fused});
    return v;
}

void setMode(const Mode& m)
{
    ASSERT_EQ(TovixPalIirLimitIsa(m.isa), m.isa);
    TovixPalIirSetArithmetic(m.fused ? TOVIX_PAL_IIR_FUSED : TOVIX_PAL_IIR_EXACT);
}

bool refFused(const Mode& m)
{
    return m.fused && m.isa >= TOVIX_PAL_IIR_AVX2;
}

const int kChannelCounts[] = {1, 3, 8, 17, 64};

} // namespace

// In-place cascades (subtracted denominators, memories that restart after an
// overflow), run as one frame of 200 samples on the kernel and compared with
// the reference fed in frames of 64 + 64 + 64 + 8, of 7 samples and of one
// (shorter than the lag of the skewed sections).
TEST(PalIir, CascadeLanesEqualReferenceOnEveryIsa)
{
    IsaGuard guard;
    const int L = 200;
    for (const Mode& m : modes(guard.best()))
        for (int sections : {1, 2, 3, 4, 5, 17})
            for (int C : kChannelCounts)
            {
                SCOPED_TRACE(std::string(isaName(m.isa)) + (m.fused ? " fused" : " exact") + ", " +
                             std::to_string(sections) + " sections, " + std::to_string(C) + " channels");
                const std::vector<bool> active = activeSet(C);
                Bank kernel(C, sections, L, 1), ref(C, sections, L, 1);
                kernel.fill(1000 + C + sections, sections);
                ref.copyFrom(kernel);
                tTovixPalBiquadJob job{};
                job.iNumSections = sections;
                job.iLen = L;
                job.bResetNonFinite = 1;
                job.iExpand = 1;
                job.iDecimate = 0;
                setMode(m);
                std::vector<tTovixPalBiquadLane> lanes = kernel.lanes(active, true, 0, 0);
                TovixPalBiquadCascade(&job, lanes.data(), int(lanes.size()));
                lanes = ref.lanes(active, true, 0, 0);
                TovixPalBiquadCascadeReference(&job, lanes.data(), int(lanes.size()), refFused(m));
                EXPECT_EQ(kernel.differs(ref, sections), "");
                // Many short frames give the same bits as the reference fed
                // the same way, and, without an overflow (whose memories
                // restart at each frame end), the same bits as one long frame.
                for (int frame : {64, 7, 1})
                    for (bool overflow : {true, false})
                    {
                        Bank parts(C, sections, L, 1), refParts(C, sections, L, 1), whole(C, sections, L, 1);
                        parts.fill(1000 + C + sections, sections, overflow);
                        refParts.copyFrom(parts);
                        whole.copyFrom(parts);
                        for (int n0 = 0; n0 < L; n0 += frame)
                        {
                            tTovixPalBiquadJob part = job;
                            part.iLen = std::min(frame, L - n0);
                            lanes = parts.lanes(active, true, n0, 0);
                            TovixPalBiquadCascade(&part, lanes.data(), int(lanes.size()));
                            lanes = refParts.lanes(active, true, n0, 0);
                            TovixPalBiquadCascadeReference(&part, lanes.data(), int(lanes.size()), refFused(m));
                        }
                        EXPECT_EQ(parts.differs(refParts, sections), "") << "frames of " << frame;
                        if (!overflow)
                        {
                            lanes = whole.lanes(active, true, 0, 0);
                            TovixPalBiquadCascade(&job, lanes.data(), int(lanes.size()));
                            EXPECT_EQ(parts.differs(whole, sections), "") << "frames of " << frame;
                        }
                    }
            }
}

// The converters' jobs: added denominators, expansion by zero insertion or
// repetition, decimation with a phase, DC removal with the mean added back.
TEST(PalIir, ConverterJobsEqualReferenceOnEveryIsa)
{
    IsaGuard guard;
    struct Case
    {
        const char* name;
        int expand;
        bool zeros;
        int decimate;
        int phase;
        bool dc;
        bool addBack;
    };
    const Case cases[] = {
        {"down by 3, phase 2", 1, false, 3, 2, false, false},
        {"down by 3 with DC removal", 1, false, 3, 0, true, true},
        {"up by 3, zero insertion", 3, true, 0, 0, false, false},
        {"up by 4, repetition, DC removal", 4, false, 0, 0, true, true},
        {"up by 2 plus zero added back", 2, true, 0, 0, false, true},
        {"every sample from phase 5, 150 outputs", 1, false, 1, 5, false, true},
    };
    for (const Mode& m : modes(guard.best()))
        for (const Case& k : cases)
            for (int C : kChannelCounts)
            {
                SCOPED_TRACE(std::string(isaName(m.isa)) + (m.fused ? " fused, " : " exact, ") + k.name + ", " +
                             std::to_string(C) + " channels");
                const int L = 192;  // filter-rate samples per call
                const int inLen = L / k.expand;
                const int outs = k.decimate >= 1 ? std::min(150, (L - k.phase + k.decimate - 1) / k.decimate) : L;
                const std::vector<bool> active = activeSet(C);
                Bank kernel(C, 3, inLen, outs), ref(C, 3, inLen, outs);
                kernel.fill(77 + C, 3);
                ref.copyFrom(kernel);
                tTovixPalBiquadJob job{};
                job.iNumSections = 3;
                job.iLen = L;
                job.bAddDenominator = 1;
                job.iExpand = k.expand;
                job.bZeroInsertion = k.zeros;
                job.iDecimate = k.decimate;
                job.iPhase = k.phase;
                job.iNumOut = outs;
                job.bDcRemoval = k.dc;
                job.fDcSmoothing = 0.999f;
                job.bAddDcBack = k.addBack;
                setMode(m);
                // Added denominators: flip the signs so the sections stay stable.
                for (Bank* b : {&kernel, &ref})
                    for (int c = 0; c < C; ++c)
                        for (int s = 0; s < 3; ++s)
                        {
                            b->den[c][s][0] = -b->den[c][s][0];
                            b->den[c][s][1] = -b->den[c][s][1];
                        }
                for (int call = 0; call < 2; ++call)
                {
                    std::vector<tTovixPalBiquadLane> lanes = kernel.lanes(active, false, 0, 0);
                    TovixPalBiquadCascade(&job, lanes.data(), int(lanes.size()));
                    lanes = ref.lanes(active, false, 0, 0);
                    TovixPalBiquadCascadeReference(&job, lanes.data(), int(lanes.size()), refFused(m));
                    EXPECT_EQ(kernel.differs(ref, 3), "") << "call " << call;
                }
            }
}

// The equaliser chain: low shelf, peaks, high shelf with stages switched off
// in some lanes, and more than eight stages (two passes over the rows).
TEST(PalIir, AllpassChainEqualsReferenceOnEveryIsa)
{
    IsaGuard guard;
    const int L = 100;
    for (const Mode& m : modes(guard.best()))
        for (int C : kChannelCounts)
            for (int peaks : {1, 9})
            {
                SCOPED_TRACE(std::string(isaName(m.isa)) + (m.fused ? " fused, " : " exact, ") + std::to_string(C) +
                             " channels, " + std::to_string(peaks) + " peaks");
                const int S = peaks + 2;
                std::vector<int> kinds(S, TOVIX_PAL_ALLPASS_PEAK);
                kinds[0] = TOVIX_PAL_ALLPASS_LOW_SHELF;
                kinds[S - 1] = TOVIX_PAL_ALLPASS_HIGH_SHELF;
                Values v(31 + C + peaks);
                struct Run
                {
                    std::vector<std::vector<float>> rows, mem;
                    std::vector<float*> ptr;
                };
                Run a, b;
                a.rows.assign(C, std::vector<float>(L));
                a.mem.assign(C * S, std::vector<float>(4));
                for (auto& r : a.rows)
                    v.fill(r.data(), L, -1.0f, 1.0f);
                for (auto& r : a.mem)
                    v.fill(r.data(), 4, -0.5f, 0.5f);
                b = a;
                for (Run* r : {&a, &b})
                    for (auto& row : r->rows)
                        r->ptr.push_back(row.data());
                std::vector<tTovixPalAllpassStage> sa(S * C), sb(S * C);
                for (int s = 0; s < S; ++s)
                    for (int c = 0; c < C; ++c)
                    {
                        const bool on = (c + s) % 4 != 1;
                        const float g = v.uniform(-0.45f, 1.5f), al = v.uniform(-0.9f, 0.9f);
                        const float be = -std::cos(v.uniform(0.1f, 3.0f)) * (1.0f - al);
                        sa[s * C + c] = tTovixPalAllpassStage{g, al, be, on ? &a.mem[s * C + c][0] : nullptr,
                                                              on ? &a.mem[s * C + c][2] : nullptr};
                        sb[s * C + c] = tTovixPalAllpassStage{g, al, be, on ? &b.mem[s * C + c][0] : nullptr,
                                                              on ? &b.mem[s * C + c][2] : nullptr};
                    }
                setMode(m);
                for (int call = 0; call < 2; ++call)
                {
                    TovixPalAllpassChain(a.ptr.data(), C, L, kinds.data(), S, sa.data());
                    TovixPalAllpassChainReference(b.ptr.data(), C, L, kinds.data(), S, sb.data(), refFused(m));
                }
                bool same = true;
                for (int c = 0; c < C; ++c)
                    for (int n = 0; n < L; ++n)
                        same = same && sameBits(a.rows[c][n], b.rows[c][n]);
                for (int i = 0; i < C * S; ++i)
                    for (int j = 0; j < 4; ++j)
                        same = same && sameBits(a.mem[i][j], b.mem[i][j]);
                EXPECT_TRUE(same);
            }
}

// Exact and fused arithmetic both stay within the rounding bound of a
// double-precision cascade: each section rounds at most 5 times per sample
// (3 products and 2 sums fewer in fused mode), each rounding at most
// eps/2 of the largest partial magnitude, and that local error reaches the
// output through the rest of the cascade, whose impulse response's l1 norm
// G_s is computed here in double precision.  Bound: sum over sections of
// 5 * eps/2 * max(|b0 x| + |b1 x1| + |b2 x2| + |a1 y1| + |a2 y2|) * G_s,
// plus the propagation of the input roundings (none: the input is exact).
TEST(PalIir, BothArithmeticsWithinRoundingBoundOfDoubleCascade)
{
    IsaGuard guard;
    const int S = 4, L = 4096;
    // A 4-section Butterworth-like lowpass with poles near the unit circle
    // (100 Hz at 48 kHz: the hard case of the cascade's users).
    const double b[S][3] = {{1e-4, 2e-4, 1e-4}, {1, 2, 1}, {1, -2, 1}, {1, 0, -1}};
    const double a[S][2] = {{-1.98, 0.9802}, {-1.95, 0.9604}, {-1.9, 0.9216}, {-1.5, 0.64}};
    std::vector<double> x(L);
    Values v(5);
    for (double& s : x)
        s = v.uniform(-1.0f, 1.0f);
    // Double cascade, its per-section magnitude sums, and the l1 gain from
    // each section's output to the cascade output.
    std::vector<double> ref(x), mag(S, 0.0);
    for (int s = 0; s < S; ++s)
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int n = 0; n < L; ++n)
        {
            const double xn = ref[n];
            const double y = b[s][0] * xn + b[s][1] * x1 + b[s][2] * x2 - a[s][0] * y1 - a[s][1] * y2;
            mag[s] = std::max(mag[s], std::abs(b[s][0] * xn) + std::abs(b[s][1] * x1) + std::abs(b[s][2] * x2) +
                                          std::abs(a[s][0] * y1) + std::abs(a[s][1] * y2) + std::abs(y));
            x2 = x1;
            x1 = xn;
            y2 = y1;
            y1 = y;
            ref[n] = y;
        }
    }
    double bound = 0.0;
    for (int s = 0; s < S; ++s)
    {
        // Impulse injected at the output of section s: passes its own
        // recursion (1/A_s) and then the later sections in full.
        std::vector<double> h(L, 0.0);
        h[0] = 1.0;
        for (int t = s; t < S; ++t)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (int n = 0; n < L; ++n)
            {
                const double xn = h[n];
                const double y = (t == s ? xn : b[t][0] * xn + b[t][1] * x1 + b[t][2] * x2) - a[t][0] * y1 -
                                 a[t][1] * y2;
                x2 = x1;
                x1 = xn;
                y2 = y1;
                y1 = y;
                h[n] = y;
            }
        }
        double g = 0.0;
        for (double e : h)
            g += std::abs(e);
        bound += 5.0 * 0.5 * std::numeric_limits<float>::epsilon() * mag[s] * g;
    }
    for (bool fused : {false, true})
    {
        std::vector<float> y(x.begin(), x.end());
        float num[S][3], den[S][2], mi[S][2] = {}, mo[S][2] = {};
        const float* pn[S];
        const float* pd[S];
        float* pmi[S];
        float* pmo[S];
        for (int s = 0; s < S; ++s)
        {
            for (int j = 0; j < 3; ++j)
                num[s][j] = float(b[s][j]);
            for (int j = 0; j < 2; ++j)
                den[s][j] = float(a[s][j]);
            pn[s] = num[s];
            pd[s] = den[s];
            pmi[s] = mi[s];
            pmo[s] = mo[s];
        }
        // The float coefficients are the filter: the double cascade above
        // uses them rounded the same way.
        tTovixPalBiquadLane lane{y.data(), y.data(), pmi, pmo, pn, pd, nullptr};
        tTovixPalBiquadJob job{};
        job.iNumSections = S;
        job.iLen = L;
        job.iExpand = 1;
        job.iDecimate = 0;
        TovixPalBiquadCascadeReference(&job, &lane, 1, fused);
        (void)ref;
        // Recompute the double reference with the float coefficients.
        std::vector<double> r(x);
        for (int s = 0; s < S; ++s)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (int n = 0; n < L; ++n)
            {
                const double xn = r[n];
                const double yy = double(num[s][0]) * xn + double(num[s][1]) * x1 + double(num[s][2]) * x2 -
                                  double(den[s][0]) * y1 - double(den[s][1]) * y2;
                x2 = x1;
                x1 = xn;
                y2 = y1;
                y1 = yy;
                r[n] = yy;
            }
        }
        double maxErr = 0.0;
        for (int n = 0; n < L; ++n)
            maxErr = std::max(maxErr, std::abs(double(y[n]) - r[n]));
        EXPECT_LE(maxErr, bound) << (fused ? "fused" : "exact");
        EXPECT_GT(maxErr, 0.0) << "the bound is not vacuous";
    }
}

}  // namespace core_pal_pal_iir_test
