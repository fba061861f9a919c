// The per-bin complex members run on plain loops, SSE2 or AVX2, chosen by the
// processor.  Every path must give the same bits (no FMA anywhere), so each
// member is run on every path this machine has and compared bit for bit with
// the plain loops, at lengths around the register widths, on rows shifted by
// one element (4-byte but not 8-byte aligned) and with special values mixed
// in.  The double-precision reference checks in pal_arith_test.cpp run on the
// path in force; together they cover every path.

#include "core/pal/pal.h"
#include "core/pal/pal_primitives.h"
#include "pal_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace core_pal_pal_primitives_test {

namespace {

// Restores the instruction set in force when a test ends.
class IsaGuard
{
public:
    IsaGuard() : m_best(TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2)) {}
    ~IsaGuard() { TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2); }
    int best() const { return m_best; }

private:
    int m_best;
};

// Inputs of one run: complex rows a, b and an accumulator, a float output
// and a map (a permutation).  Rows get one extra element so that the vectors
// can start one element in (offset 1).
struct Inputs
{
    Inputs(int n, int offset) : n(n), off(offset), a(n + 1), b(n + 1), acc(n + 1), dst(n + 1), out(n + 1), map(n + 1)
    {
        Values values(77 + n);
        values.fill(a.p(), n + 1, -4.0f, 4.0f);
        values.fill(b.p(), n + 1, -4.0f, 4.0f);
        values.fill(acc.p(), n + 1, -1.0f, 1.0f);
        values.fill(dst.p(), n + 1, -1.0f, 1.0f);
        values.fill(out.p(), n + 1, -1.0f, 1.0f);
        // Special values where there is room: signed zeros, a subnormal,
        // infinities, a NaN, values whose products overflow.
        const float inf = std::numeric_limits<float>::infinity();
        const float special[] = {0.0f, -0.0f, 1e-40f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 3e38f,
                                 -3e38f, 1e-30f};
        const int count = static_cast<int>(sizeof special / sizeof special[0]);
        for (int k = 0; k < count && 5 * k + 2 < n; k++)
        {
            a[offset + 5 * k].re = special[k];
            b[offset + 5 * k + 2].im = special[count - 1 - k];
        }
        for (int k = 0; k < n; k++)
            map[k] = (k * 7 + 3) % n;
    }
    Cx* pa() { return a.p() + off; }
    Cx* pb() { return b.p() + off; }
    Cx* pacc() { return acc.p() + off; }
    Cx* pdst() { return dst.p() + off; }
    T_FLOAT* pout() { return out.p() + off; }
    int n, off;
    Row<Cx> a, b, acc, dst;
    Row<float> out;
    Row<T_INT> map;
};

// The floats a member left, with NaNs of either sign taken as one value.
typedef std::vector<uint32_t> Bits;
void addBits(Bits& bits, const float* p, int count)
{
    for (int k = 0; k < count; k++)
    {
        uint32_t u;
        std::memcpy(&u, &p[k], sizeof u);
        bits.push_back(p[k] != p[k] ? 0x7fc00000u : u);
    }
}

struct Member
{
    const char* name;
    std::function<Bits(Inputs&)> run;
};

Bits cx(Inputs& x, Cx* p) { Bits b; addBits(b, reinterpret_cast<const float*>(p), 2 * x.n); return b; }
Bits fl(Inputs& x, float* p) { Bits b; addBits(b, p, x.n); return b; }

const std::vector<Member>& members()
{
    static const std::vector<Member> list = {
        {"Mult1DComplexWith1DComplex", [](Inputs& x) { TovixPalMult1DComplexWith1DComplex(x.pa(), x.pb(), x.n); return cx(x, x.pb()); }},
        {"Mult1DComplexWith1DComplex (square in place)", [](Inputs& x) { TovixPalMult1DComplexWith1DComplex(x.pa(), x.pa(), x.n); return cx(x, x.pa()); }},
        {"Mult1DComplexWith1DComplexToDest", [](Inputs& x) { TovixPalMult1DComplexWith1DComplexToDest(x.pa(), x.pb(), x.pdst(), x.n); return cx(x, x.pdst()); }},
        {"Mult1DComplexWith1DComplexToDest (dst is a)", [](Inputs& x) { TovixPalMult1DComplexWith1DComplexToDest(x.pa(), x.pb(), x.pa(), x.n); return cx(x, x.pa()); }},
        {"Mult1DComplexWith1DComplexMappedToDest", [](Inputs& x) { TovixPalMult1DComplexWith1DComplexMappedToDest(x.pa(), x.pb(), x.pdst(), x.n, x.map.p()); return cx(x, x.pdst()); }},
        {"Mult1DComplexWith1DComplexMappedToDest (no map)", [](Inputs& x) { TovixPalMult1DComplexWith1DComplexMappedToDest(x.pa(), x.pb(), x.pdst(), x.n, nullptr); return cx(x, x.pdst()); }},
        {"Mult1DComplexWithConj1DComplexToDest", [](Inputs& x) { TovixPalMult1DComplexWithConj1DComplexToDest(x.pa(), x.pb(), x.pdst(), x.n); return cx(x, x.pdst()); }},
        {"MultConj1DComplexWith1DComplexToDest", [](Inputs& x) { TovixPalMultConj1DComplexWith1DComplexToDest(x.pdst(), x.pb(), x.pa(), x.n); return cx(x, x.pdst()); }},
        {"MultAcc1DComplexWith1DComplex", [](Inputs& x) { TovixPalMultAcc1DComplexWith1DComplex(x.pa(), x.pb(), x.pacc(), x.n); return cx(x, x.pacc()); }},
        {"MultAcc1DComplexWithConj1DComplex", [](Inputs& x) { TovixPalMultAcc1DComplexWithConj1DComplex(x.pa(), x.pb(), x.pacc(), x.n); return cx(x, x.pacc()); }},
        {"MultAcc1DComplexWithConj1DComplexMapped", [](Inputs& x) { TovixPalMultAcc1DComplexWithConj1DComplexMapped(x.pa(), x.pb(), x.pacc(), x.n, x.map.p()); return cx(x, x.pacc()); }},
        {"MultAcc1DComplexWithConj1DComplexMapped (no map)", [](Inputs& x) { TovixPalMultAcc1DComplexWithConj1DComplexMapped(x.pa(), x.pb(), x.pacc(), x.n, nullptr); return cx(x, x.pacc()); }},
        {"MultAccScaled1DComplexWith1DComplex", [](Inputs& x) { TovixPalMultAccScaled1DComplexWith1DComplex(x.pa(), x.pb(), -0.3f, x.pacc(), x.n); return cx(x, x.pacc()); }},
        {"SmoothCrossSpectrum1DComplex", [](Inputs& x) { TovixPalSmoothCrossSpectrum1DComplex(x.pa(), x.pb(), x.pacc(), x.n, 0.9f); return cx(x, x.pacc()); }},
        {"MultAcc2DComplexWithConj2DComplexSumRows", [](Inputs& x) {
             const Cx* a[] = {x.pa(), x.pb(), x.pdst()};
             const Cx* b[] = {x.pb(), x.pa(), x.pa()};
             TovixPalMultAcc2DComplexWithConj2DComplexSumRows(a, b, 3, x.pacc(), x.n, nullptr);
             return cx(x, x.pacc()); }},
        {"MultAcc2DComplexWithConj2DComplexSumRows (mapped)", [](Inputs& x) {
             const Cx* a[] = {x.pa(), x.pb()};
             const Cx* b[] = {x.pb(), x.pdst()};
             TovixPalMultAcc2DComplexWithConj2DComplexSumRows(a, b, 2, x.pacc(), x.n, x.map.p());
             return cx(x, x.pacc()); }},
        {"MultAcc2DComplexWithConj2DComplexSumRowsAbs", [](Inputs& x) {
             const Cx* a[] = {x.pa(), x.pb(), x.pdst()};
             const Cx* b[] = {x.pb(), x.pa(), x.pa()};
             TovixPalMultAcc2DComplexWithConj2DComplexSumRowsAbs(a, b, 3, x.pacc(), x.pdst(), x.n);
             Bits bits = cx(x, x.pacc());
             addBits(bits, reinterpret_cast<const float*>(x.pdst()), 2 * x.n);
             return bits; }},
        {"MultAcc2DComplexWith1DComplexRows", [](Inputs& x) {
             const Cx* a[] = {x.pa(), x.pb()};
             Cx* acc[] = {x.pacc(), x.pdst()};
             TovixPalMultAcc2DComplexWith1DComplexRows(a, x.pb(), acc, 2, x.n, nullptr);
             Bits bits = cx(x, x.pacc());
             addBits(bits, reinterpret_cast<const float*>(x.pdst()), 2 * x.n);
             return bits; }},
        {"MultAcc2DComplexWith1DComplexRows (mapped)", [](Inputs& x) {
             const Cx* a[] = {x.pb(), x.pa()};
             Cx* acc[] = {x.pdst(), x.pacc()};
             TovixPalMultAcc2DComplexWith1DComplexRows(a, x.pa(), acc, 2, x.n, x.map.p());
             Bits bits = cx(x, x.pacc());
             addBits(bits, reinterpret_cast<const float*>(x.pdst()), 2 * x.n);
             return bits; }},
        {"1DComplexAbsToDest", [](Inputs& x) { TovixPal1DComplexAbsToDest(x.pa(), x.pout(), x.n); return fl(x, x.pout()); }},
        {"1DComplexMagnitudeToDest", [](Inputs& x) { TovixPal1DComplexMagnitudeToDest(x.pa(), x.pout(), x.n); return fl(x, x.pout()); }},
        {"1DComplexAbsSquaredToDest", [](Inputs& x) { TovixPal1DComplexAbsSquaredToDest(x.pa(), x.pout(), x.n); return fl(x, x.pout()); }},
    };
    return list;
}

} // namespace

TEST(PalSimd, LimitSelectsEachPathUpToTheBestOne)
{
    IsaGuard guard;
    EXPECT_GE(guard.best(), TOVIX_PAL_ISA_PLAIN);
    EXPECT_LE(guard.best(), TOVIX_PAL_ISA_AVX2);
#if defined(__x86_64__)
    // SSE2 is part of x86-64.
    EXPECT_GE(guard.best(), TOVIX_PAL_ISA_SSE2);
#endif
    for (int isa = TOVIX_PAL_ISA_PLAIN; isa <= TOVIX_PAL_ISA_AVX2; isa++)
    {
        const int expected = isa < guard.best() ? isa : guard.best();
        EXPECT_EQ(TovixPalLimitIsa(isa), expected);
        EXPECT_EQ(TovixPalGetIsa(), expected);
    }
}

TEST(PalSimd, EveryPathGivesTheBitsOfThePlainLoops)
{
    IsaGuard guard;
    std::printf("[          ] best instruction set here: %s\n",
                guard.best() == TOVIX_PAL_ISA_AVX2 ? "AVX2" : guard.best() == TOVIX_PAL_ISA_SSE2 ? "SSE2" : "plain");
    const int lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 15, 16, 17, 31, 64, 257, 1024};
    for (const Member& m : members())
    {
        for (int n : lengths)
        {
            for (int offset : {0, 1})
            {
                SCOPED_TRACE(::testing::Message() << m.name << " n=" << n << " offset=" << offset);
                TovixPalLimitIsa(TOVIX_PAL_ISA_PLAIN);
                Inputs plainInputs(n, offset);
                const Bits want = m.run(plainInputs);
                for (int isa = TOVIX_PAL_ISA_SSE2; isa <= guard.best(); isa++)
                {
                    SCOPED_TRACE(::testing::Message() << "isa=" << isa);
                    ASSERT_EQ(TovixPalLimitIsa(isa), isa);
                    Inputs x(n, offset);
                    const Bits got = m.run(x);
                    ASSERT_EQ(got.size(), want.size());
                    for (size_t k = 0; k < got.size(); k++)
                        ASSERT_EQ(got[k], want[k]) << "float " << k;
                    // the element before a shifted vector is untouched
                    if (offset == 1)
                    {
                        ASSERT_EQ(std::memcmp(&x.acc[0], &plainInputs.acc[0], sizeof(Cx)), 0);
                        ASSERT_EQ(std::memcmp(&x.dst[0], &plainInputs.dst[0], sizeof(Cx)), 0);
                        ASSERT_EQ(std::memcmp(&x.out[0], &plainInputs.out[0], sizeof(float)), 0);
                    }
                }
            }
        }
    }
}

// The row members give the bits of one single-row call per row, in row
// order, on every path.
TEST(PalSimd, RowMembersGiveTheBitsOfOneCallPerRow)
{
    IsaGuard guard;
    for (int isa = TOVIX_PAL_ISA_PLAIN; isa <= guard.best(); isa++)
    {
        ASSERT_EQ(TovixPalLimitIsa(isa), isa);
        for (int n : {1, 3, 7, 16, 17, 33, 257})
        {
            for (const T_INT* pMap : {static_cast<const T_INT*>(nullptr), static_cast<const T_INT*>(&n)})
            {
                SCOPED_TRACE(::testing::Message() << "isa=" << isa << " n=" << n << " mapped=" << (pMap != nullptr));
                Inputs x(n, 1), y(n, 1);
                const T_INT* map = pMap != nullptr ? x.map.p() : nullptr;
                const Cx* a[] = {x.pa(), x.pb(), x.pa()};
                const Cx* b[] = {x.pb(), x.pdst(), x.pa()};
                TovixPalMultAcc2DComplexWithConj2DComplexSumRows(a, b, 3, x.pacc(), n, map);
                for (int r = 0; r < 3; r++)
                {
                    const Cx* ar = r == 1 ? y.pb() : y.pa();
                    const Cx* br = r == 0 ? y.pb() : (r == 1 ? y.pdst() : y.pa());
                    TovixPalMultAcc1DComplexWithConj1DComplexMapped(ar, br, y.pacc(), n, map);
                }
                ASSERT_EQ(cx(x, x.pacc()), cx(y, y.pacc()));

                // With the magnitudes: the same sum, and per value the sum of
                // |re| + |im| of the b rows added in row order, in both parts.
                if (map == nullptr)
                {
                    Inputs z(n, 1);
                    const Cx* za[] = {z.pa(), z.pb(), z.pa()};
                    const Cx* zb[] = {z.pb(), z.pdst(), z.pa()};
                    std::vector<Cx> mag(static_cast<size_t>(n), Cx{0.5f, 0.5f});
                    std::vector<float> want(static_cast<size_t>(n), 0.5f);
                    for (int r = 0; r < 3; r++)
                        for (int i = 0; i < n; i++)
                            want[size_t(i)] += std::fabs(zb[r][i].re) + std::fabs(zb[r][i].im);
                    TovixPalMultAcc2DComplexWithConj2DComplexSumRowsAbs(za, zb, 3, z.pacc(), mag.data(), n);
                    ASSERT_EQ(cx(z, z.pacc()), cx(x, x.pacc()));
                    for (int i = 0; i < n; i++)
                    {
                        ASSERT_EQ(std::memcmp(&mag[size_t(i)].re, &want[size_t(i)], sizeof(float)), 0) << i;
                        ASSERT_EQ(std::memcmp(&mag[size_t(i)].im, &want[size_t(i)], sizeof(float)), 0) << i;
                    }
                }

                Inputs u(n, 0), v(n, 0);
                const Cx* ua[] = {u.pa(), u.pb()};
                Cx* uacc[] = {u.pacc(), u.pdst()};
                TovixPalMultAcc2DComplexWith1DComplexRows(ua, u.pb(), uacc, 2, n, map);
                const Cx* va[] = {v.pa(), v.pb()};
                Cx* vacc[] = {v.pacc(), v.pdst()};
                for (int r = 0; r < 2; r++)
                {
                    // a * b with a read through the map: the conjugate of
                    // the conjugate product with b conjugated first.
                    for (int i = 0; i < n; i++)
                    {
                        const Cx ai = va[r][map != nullptr ? map[i] : i];
                        const Cx bi = v.pb()[i];
                        vacc[r][i].re = vacc[r][i].re + (ai.re * bi.re - ai.im * bi.im);
                        vacc[r][i].im = vacc[r][i].im + (ai.im * bi.re + ai.re * bi.im);
                    }
                }
                ASSERT_EQ(cx(u, u.pacc()), cx(v, v.pacc()));
                ASSERT_EQ(cx(u, u.pdst()), cx(v, v.pdst()));
            }
        }
    }
}


// The element-wise members with kernels per instruction set: each call, the
// in-place ones included, leaves the bits of a plain loop (written here) on
// every path, at lengths around the register widths and the unrolled step,
// with the vectors starting 0..3 floats into their rows; the floats around
// the vectors stay untouched.
namespace {

void plainAdd(const float* src, float* x, int n)
{
    for (int i = 0; i < n; i++)
        x[i] = x[i] + src[i];
}
void plainMul(const float* a, const float* b, float* d, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = a[i] * b[i];
}
void plainMulAcc(const float* a, const float* b, float* acc, int n)
{
    for (int i = 0; i < n; i++)
        acc[i] = acc[i] + a[i] * b[i];
}
void plainComplexMul(const Cx* a, const Cx* b, Cx* d, int n)
{
    for (int i = 0; i < n; i++)
    {
        const float re = a[i].re * b[i].re - a[i].im * b[i].im;
        const float im = a[i].re * b[i].im + a[i].im * b[i].re;
        d[i].re = re;
        d[i].im = im;
    }
}
void plainMagnitude(const Cx* s, float* d, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = std::sqrt(s[i].re * s[i].re + s[i].im * s[i].im);
}
void plainSquaredMagnitude(const Cx* s, float* d, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = s[i].re * s[i].re + s[i].im * s[i].im;
}

// Three float rows of 2 n + 8 floats (room for complex vectors and the
// offsets), random values with special ones mixed in (infinities make NaNs;
// their sign may differ between paths, as in the test above).
struct ElementRows
{
    ElementRows(int n, int seed) : size(2 * n + 8)
    {
        Values values(static_cast<unsigned>(seed));
        const float inf = std::numeric_limits<float>::infinity();
        const float special[] = {0.0f, -0.0f, 1e-40f, -1e-39f, inf, -inf, 3e38f, -3e38f, 1e-30f};
        for (auto* row : {&a, &b, &c})
        {
            row->resize(size);
            values.fill(row->data(), size, -4.0f, 4.0f);
        }
        for (int k = 0; k < 9; k++)
        {
            a[(7 * k + seed) % size] = special[k];
            b[(5 * k + 3) % size] = special[8 - k];
            c[(11 * k + 1) % size] = special[(k + 4) % 9];
        }
        // and a NaN in a, which every member passes on
        a[(13 * seed + 2) % size] = std::numeric_limits<float>::quiet_NaN();
    }
    int size;
    std::vector<float> a, b, c;
};

struct ElementCase
{
    const char* name;
    // member and plain loop on rows a, b, c with the vectors starting at off
    std::function<void(float* a, float* b, float* c, int n)> member, plain;
};

Cx* cxAt(float* p) { return reinterpret_cast<Cx*>(p); }

Bits rowBits(const float* p, int count)
{
    Bits bits;
    addBits(bits, p, count);
    return bits;
}

const std::vector<ElementCase>& elementCases()
{
    static const std::vector<ElementCase> list = {
        {"Add", [](float* a, float* b, float*, int n) { TovixPalAdd1DFloatTo1DFloat(a, b, n); },
         [](float* a, float* b, float*, int n) { plainAdd(a, b, n); }},
        {"Add (src is dst)", [](float* a, float*, float*, int n) { TovixPalAdd1DFloatTo1DFloat(a, a, n); },
         [](float* a, float*, float*, int n) { plainAdd(a, a, n); }},
        {"Mult", [](float* a, float* b, float* c, int n) { TovixPalMult1DFloatWith1DFloatToDest(a, b, c, n); },
         [](float* a, float* b, float* c, int n) { plainMul(a, b, c, n); }},
        {"Mult (dst is a)", [](float* a, float* b, float*, int n) { TovixPalMult1DFloatWith1DFloatToDest(a, b, a, n); },
         [](float* a, float* b, float*, int n) { plainMul(a, b, a, n); }},
        {"Mult (dst is b)", [](float* a, float* b, float*, int n) { TovixPalMult1DFloatWith1DFloatToDest(a, b, b, n); },
         [](float* a, float* b, float*, int n) { plainMul(a, b, b, n); }},
        {"Mult (all one vector)", [](float* a, float*, float*, int n) { TovixPalMult1DFloatWith1DFloatToDest(a, a, a, n); },
         [](float* a, float*, float*, int n) { plainMul(a, a, a, n); }},
        {"MultAcc", [](float* a, float* b, float* c, int n) { TovixPalMultAcc1DFloatWith1DFloat(a, b, c, n); },
         [](float* a, float* b, float* c, int n) { plainMulAcc(a, b, c, n); }},
        {"MultAcc (a is b)", [](float* a, float*, float* c, int n) { TovixPalMultAcc1DFloatWith1DFloat(a, a, c, n); },
         [](float* a, float*, float* c, int n) { plainMulAcc(a, a, c, n); }},
        {"ComplexMult", [](float* a, float* b, float* c, int n) {
             TovixPalMult1DComplexWith1DComplexToDest(cxAt(a), cxAt(b), cxAt(c), n); },
         [](float* a, float* b, float* c, int n) { plainComplexMul(cxAt(a), cxAt(b), cxAt(c), n); }},
        {"ComplexMult (dst is a)", [](float* a, float* b, float*, int n) {
             TovixPalMult1DComplexWith1DComplexToDest(cxAt(a), cxAt(b), cxAt(a), n); },
         [](float* a, float* b, float*, int n) { plainComplexMul(cxAt(a), cxAt(b), cxAt(a), n); }},
        {"ComplexMult (dst is b)", [](float* a, float* b, float*, int n) {
             TovixPalMult1DComplexWith1DComplexToDest(cxAt(a), cxAt(b), cxAt(b), n); },
         [](float* a, float* b, float*, int n) { plainComplexMul(cxAt(a), cxAt(b), cxAt(b), n); }},
        {"Magnitude", [](float* a, float*, float* c, int n) { TovixPal1DComplexAbsToDest(cxAt(a), c, n); },
         [](float* a, float*, float* c, int n) { plainMagnitude(cxAt(a), c, n); }},
        {"Magnitude (dst over src)", [](float* a, float*, float*, int n) { TovixPal1DComplexAbsToDest(cxAt(a), a, n); },
         [](float* a, float*, float*, int n) { plainMagnitude(cxAt(a), a, n); }},
        {"SquaredMagnitude", [](float* a, float*, float* c, int n) {
             TovixPal1DComplexAbsSquaredToDest(cxAt(a), c, n); },
         [](float* a, float*, float* c, int n) { plainSquaredMagnitude(cxAt(a), c, n); }},
    };
    return list;
}

} // namespace

TEST(PalSimd, ElementwiseMembersGiveTheBitsOfPlainLoopsOnEveryPath)
{
    IsaGuard guard;
    for (const ElementCase& c : elementCases())
        // Lengths around every step of the kernels (half registers, single
        // registers, four-register steps, the overlapping last register, the
        // aligned stores from 128 on; for the magnitudes single values, the
        // two overlapping halves of 4..7, two-register steps, one register
        // and the row's last register) and eight offsets, so that the rows
        // start and end at every position within 32 bytes.
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 40, 56, 63, 64, 65, 72, 96,
                      100, 127, 128, 129, 135, 136, 143, 152, 160, 257, 263, 1024, 1031})
            for (int off = 0; off < 8; off++)
                for (int isa = TOVIX_PAL_ISA_PLAIN; isa <= guard.best(); isa++)
                {
                    SCOPED_TRACE(::testing::Message() << c.name << " n=" << n << " offset=" << off << " isa=" << isa);
                    ASSERT_EQ(TovixPalLimitIsa(isa), isa);
                    ElementRows want(n, n + off), got(n, n + off);
                    Row<float> a(got.size), b(got.size), d(got.size);  // rows of the memory manager
                    std::memcpy(a.p(), got.a.data(), sizeof(float) * size_t(got.size));
                    std::memcpy(b.p(), got.b.data(), sizeof(float) * size_t(got.size));
                    std::memcpy(d.p(), got.c.data(), sizeof(float) * size_t(got.size));
                    c.plain(want.a.data() + off, want.b.data() + off, want.c.data() + off, n);
                    c.member(a.p() + off, b.p() + off, d.p() + off, n);
                    ASSERT_EQ(rowBits(a.p(), got.size), rowBits(want.a.data(), got.size));
                    ASSERT_EQ(rowBits(b.p(), got.size), rowBits(want.b.data(), got.size));
                    ASSERT_EQ(rowBits(d.p(), got.size), rowBits(want.c.data(), got.size));
                }
}

}  // namespace core_pal_pal_primitives_test
