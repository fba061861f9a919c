// Arithmetic, per-bin complex and reduction members against double-precision
// reference loops, on 4-byte aligned rows at every test length, plus the
// fixed cases whose operand order is unusual.

#include "core/pal/pal.h"
#include "pal_fixture.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace core_pal_pal_arith_test {

namespace {

// Inputs of one case: a positive (0.25..2, so that logs, roots and
// divisions are defined), b signed, acc an accumulator, c* complex; map a
// permutation.  Members write into the out rows or change acc/cacc.
struct Data
{
    // Destinations are filled as well as inputs. A member that skips an element, or adds where it
    // should store, therefore differs from the reference, and members that accumulate into out,
    // such as AddAbs1DComplex, find a known start value there.
    explicit Data(int n)
        : n(n), a(n), b(n), acc(n), out(n), ca(n), cb(n), cacc(n), cout(n), map(n), d(n), dout(n)
    {
        Values values(1000 + n);
        values.fill(a.p(), n, 0.25f, 2.0f);
        // The range reaches past the thresholds 0.5 and -0.5 used below, so both outcomes of a
        // threshold can occur, and it keeps 10 to the power b at or below 100.
        values.fill(b.p(), n, -2.0f, 2.0f);
        values.fill(acc.p(), n, -1.0f, 1.0f);
        values.fill(out.p(), n, -1.0f, 1.0f);
        values.fill(ca.p(), n, -1.0f, 1.0f);
        values.fill(cb.p(), n, -1.0f, 1.0f);
        values.fill(cacc.p(), n, -1.0f, 1.0f);
        values.fill(cout.p(), n, -1.0f, 1.0f);
        for (int k = 0; k < n; k++)
        {
            // The indices stay within 0..n-1: for n = 5 they are 3, 0, 2, 4, 1. They are distinct
            // unless n is a multiple of 7; for n = 7 each of them is 3. The members only read
            // through the map and the reference uses the same indices, so a repeated index does
            // not disturb the comparison.
            map[k] = (k * 7 + 3) % n;
            // The literal 1.5 makes this a double product, and it is exact because the float
            // mantissa gains at most two bits.
            d[k] = b[k] * 1.5;
            dout[k] = acc[k] * 0.5;
        }
    }
    int n;
    // All rows have length n, and each case uses only those it needs.
    Row<float> a, b, acc, out;
    Row<Cx> ca, cb, cacc, cout;
    Row<T_INT> map;
    Row<double> d, dout;
};

// Double copies of the inputs for the reference.
struct Ref
{
    // Must be built before the member under test runs, because many members change their inputs in
    // place. Widening a float to double is exact, so the reference starts from precisely the
    // values that the member sees.
    explicit Ref(Data& x)
    {
        for (int k = 0; k < x.n; k++)
        {
            a.push_back(x.a[k]);
            b.push_back(x.b[k]);
            acc.push_back(x.acc[k]);
            out.push_back(x.out[k]);
            ar.push_back(x.ca[k].re);
            ai.push_back(x.ca[k].im);
            br.push_back(x.cb[k].re);
            bi.push_back(x.cb[k].im);
            accr.push_back(x.cacc[k].re);
            acci.push_back(x.cacc[k].im);
            map.push_back(x.map[k]);
            d.push_back(x.d[k]);
            dout.push_back(x.dout[k]);
        }
    }
    // Complex rows are split into separate real and imaginary vectors, so that the reference
    // formulas are written out in plain real arithmetic and share no complex code with the
    // members.
    std::vector<double> a, b, acc, out, ar, ai, br, bi, accr, acci, d, dout;
    std::vector<int> map;
};

// Outputs of all types are flattened to doubles, so that one comparison loop in runCases serves
// real, complex and double members.
typedef std::vector<double> Result;

// Called after the member has run, on the row that the member is expected to have written.
Result floats(Row<float>& r)
{
    Result v;
    for (int k = 0; k < r.size(); k++)
        v.push_back(r[k]);
    return v;
}
// Real and imaginary parts alternate, so n elements give 2 * n values. The complex reference
// formulas must push them in the same order.
Result complexes(Row<Cx>& r)
{
    Result v;
    for (int k = 0; k < r.size(); k++)
    {
        v.push_back(r[k].re);
        v.push_back(r[k].im);
    }
    return v;
}
// The values stay in double, so the much tighter tolerance of the double members has a meaning.
Result doubles(Row<double>& r)
{
    Result v;
    for (int k = 0; k < r.size(); k++)
        v.push_back(r[k]);
    return v;
}
// Builds a reference result by calling f for k = 0..n-1. f appends to the vector itself, which
// lets a real formula push one value per element and a complex one push two. With n = 0 the result
// is empty, as is the result read from an empty row.
template <typename F>
Result each(int n, F f)
{
    Result v;
    for (int k = 0; k < n; k++)
        f(k, v);
    return v;
}

struct Case
{
    const char* name;
    // Calls the member on the given data and returns the row that holds its output: a destination
    // row, or an input row for members that work in place.
    std::function<Result(Data&)> run;
    // Computes the expected output from the snapshot alone, so it cannot pick up values that the
    // member has already changed.
    std::function<Result(const Ref&, int)> ref;
    // Tolerance in units of float roundoff of the reference's magnitude: a
    // few rounded operations per element (log/pow in the float library are
    // within 1-2 ulp).
    double ulps;
};

// Runs each case at each test length. The order inside the loop matters: the data is created, then
// the snapshot, then the member runs, and the reference is computed from the snapshot.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        for (int n : palLengths())
        {
            SCOPED_TRACE(::testing::Message() << c.name << " n=" << n);
            // New data for each case and length, so that changes made in place by one case do not
            // reach the next.
            Data data(n);
            const Ref ref(data);
            const Result got = c.run(data);
            const Result want = c.ref(ref, n);
            // Comparing the sizes first keeps the loop below within both vectors, and shows a
            // complex result checked against a real formula. A failed assertion leaves runCases,
            // so later cases and lengths are not run.
            ASSERT_EQ(got.size(), want.size());
            // Adding 1 to the magnitude gives a floor for expected values near 0, where a purely
            // relative tolerance would vanish. With 2 ulps and an expected value of 3 the allowed
            // error is 2 * (3 + 1) = 8 float epsilons.
            for (size_t k = 0; k < got.size(); k++)
                ASSERT_NEAR(got[k], want[k], c.ulps * kFloatEps * (std::fabs(want[k]) + 1.0)) << "element " << k;
        }
    }
}

} // namespace

// In the two-vector members without a separate destination the second vector is the one changed,
// and it is also the left operand: b becomes b - a or b / a. The ToDest forms keep this order.
// Mapped products read a through the map, so for n = 5 element 0 of b is multiplied by a[3]; a
// null map means that a is read in order.
TEST(PalArith, RealElementwiseMembersMatchDoubleReference)
{
    using R = const Ref&;
    // An entry holds a label, the member call, the reference formula and the tolerance. Logarithms
    // allow 4 ulps and the scaled ones 4 times the scale, hence 40 for a factor of 10 and 80 for
    // 20. Pow10 allows 400, since an absolute error in the exponent becomes a relative error of
    // the power. Where a float constant such as 0.2f is widened in the reference, both sides use
    // the same rounded constant. ReciprocalThresholded1DFloat with threshold 1 turns 0.5 into 0
    // and 1.6 into 0.625.
    std::vector<Case> cases = {
        {"1DFloatAbs", [](Data& x) { TovixPal1DFloatAbs(x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::fabs(r.b[k])); }); }, 1},
        {"1DFloatAbsSquaredToDest", [](Data& x) { TovixPal1DFloatAbsSquaredToDest(x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] * r.b[k]); }); }, 2},
        {"1DFloatSquaredToDest", [](Data& x) { TovixPal1DFloatSquaredToDest(x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] * r.b[k]); }); }, 2},
        {"1DFloatSqrtToDest", [](Data& x) { TovixPal1DFloatSqrtToDest(x.a.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::sqrt(r.a[k])); }); }, 2},
        {"1DFloatLog10", [](Data& x) { TovixPal1DFloatLog10(x.a.p(), x.n); return floats(x.a); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::log10(r.a[k])); }); }, 4},
        {"1DFloatLog10Mult", [](Data& x) { TovixPal1DFloatLog10Mult(x.a.p(), 10.0f, x.n); return floats(x.a); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(10 * std::log10(r.a[k])); }); }, 40},
        {"1DFloatLog10ToDest", [](Data& x) { TovixPal1DFloatLog10ToDest(x.a.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::log10(r.a[k])); }); }, 4},
        {"1DFloatLog10MultToDest", [](Data& x) { TovixPal1DFloatLog10MultToDest(x.a.p(), x.out.p(), 20.0f, x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(20 * std::log10(r.a[k])); }); }, 80},
        {"1DFloatPow10", [](Data& x) { TovixPal1DFloatPow10(x.b.p(), x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::pow(10.0, r.b[k])); }); }, 400},
        {"1DFloatPowToDest", [](Data& x) { TovixPal1DFloatPowToDest(x.a.p(), x.out.p(), 1.7f, x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::pow(r.a[k], 1.7)); }); }, 8},
        {"Reciprocal1DFloat", [](Data& x) { TovixPalReciprocal1DFloat(x.a.p(), x.n); return floats(x.a); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(1.0 / r.a[k]); }); }, 2},
        {"ReciprocalThresholded1DFloat", [](Data& x) { TovixPalReciprocalThresholded1DFloat(x.a.p(), 1.0f, x.n); return floats(x.a); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.a[k] < 1.0 ? 0.0 : 1.0 / r.a[k]); }); }, 2},
        {"ThresholdGreaterThan1DFloat", [](Data& x) { TovixPalThresholdGreaterThan1DFloat(x.b.p(), x.n, 9.0f, 0.5f); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] > 0.5 ? 9.0 : r.b[k]); }); }, 0},
        {"ThresholdLessThan1DFloat", [](Data& x) { TovixPalThresholdLessThan1DFloat(x.b.p(), x.n, -9.0f, -0.5f); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] < -0.5 ? -9.0 : r.b[k]); }); }, 0},
        {"AddScalarTo1DFloat", [](Data& x) { TovixPalAddScalarTo1DFloat(0.75f, x.b.p(), x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] + 0.75); }); }, 1},
        {"Subtract1DFloatFromScalar", [](Data& x) { TovixPalSubtract1DFloatFromScalar(x.b.p(), 0.75f, x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(0.75 - r.b[k]); }); }, 1},
        {"Subtract1DFloatFromScalarIpp", [](Data& x) { TovixPalSubtract1DFloatFromScalarIpp(x.b.p(), 0.75f, x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(0.75 - r.b[k]); }); }, 1},
        {"Subtract1DFloatFromScalarToDest (dst first)", [](Data& x) { TovixPalSubtract1DFloatFromScalarToDest(x.out.p(), x.b.p(), 0.75f, x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(0.75 - r.b[k]); }); }, 1},
        {"Mult1DFloatWithScalar", [](Data& x) { TovixPalMult1DFloatWithScalar(x.b.p(), -1.3f, x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(-1.3 * r.b[k]); }); }, 2},
        {"Mult1DFloatWithScalarToDest", [](Data& x) { TovixPalMult1DFloatWithScalarToDest(x.b.p(), x.out.p(), -1.3f, x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(-1.3 * r.b[k]); }); }, 2},
        {"Divide1DFloatByScalar", [](Data& x) { TovixPalDivide1DFloatByScalar(x.b.p(), 3.0f, x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] / 3.0); }); }, 1},
        {"Mult1DDoubleWithScalar", [](Data& x) { TovixPalMult1DDoubleWithScalar(x.d.p(), 0.1f, x.n); return doubles(x.d); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(static_cast<double>(0.1f) * r.d[k]); }); }, 1e-8},
        {"Mult1DDoubleWithScalarToDest", [](Data& x) { TovixPalMult1DDoubleWithScalarToDest(x.d.p(), x.dout.p(), 0.1, x.n); return doubles(x.dout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(0.1 * r.d[k]); }); }, 1e-8},
        {"Add1DFloatTo1DFloat", [](Data& x) { TovixPalAdd1DFloatTo1DFloat(x.a.p(), x.b.p(), x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.a[k] + r.b[k]); }); }, 1},
        {"Add1DFloatFrom1DFloatToDest", [](Data& x) { TovixPalAdd1DFloatFrom1DFloatToDest(x.a.p(), x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.a[k] + r.b[k]); }); }, 1},
        {"Add1DFloatTo1DDouble", [](Data& x) { TovixPalAdd1DFloatTo1DDouble(x.b.p(), x.d.p(), x.n); return doubles(x.d); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.d[k] + r.b[k]); }); }, 1e-8},
        {"Add1DDoubleTo1DDouble", [](Data& x) { TovixPalAdd1DDoubleTo1DDouble(x.dout.p(), x.d.p(), x.n); return doubles(x.d); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.d[k] + r.dout[k]); }); }, 1e-8},
        {"Subtract1DFloatFrom1DFloat", [](Data& x) { TovixPalSubtract1DFloatFrom1DFloat(x.a.p(), x.b.p(), x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] - r.a[k]); }); }, 1},
        {"Subtract1DFloatFrom1DFloatToDest (b - a)", [](Data& x) { TovixPalSubtract1DFloatFrom1DFloatToDest(x.a.p(), x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] - r.a[k]); }); }, 1},
        {"Mult1DFloatWith1DFloat", [](Data& x) { TovixPalMult1DFloatWith1DFloat(x.a.p(), x.b.p(), x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.a[k] * r.b[k]); }); }, 1},
        {"Mult1DFloatWith1DFloatToDest", [](Data& x) { TovixPalMult1DFloatWith1DFloatToDest(x.a.p(), x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.a[k] * r.b[k]); }); }, 1},
        {"Mult1DFloatWith1DFloatMapped", [](Data& x) { TovixPalMult1DFloatWith1DFloatMapped(x.a.p(), x.b.p(), x.n, x.map.p()); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] * r.a[r.map[k]]); }); }, 1},
        {"Mult1DFloatWith1DFloatMapped (no map)", [](Data& x) { TovixPalMult1DFloatWith1DFloatMapped(x.a.p(), x.b.p(), x.n, nullptr); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] * r.a[k]); }); }, 1},
        {"Divide1DFloatBy1DFloat", [](Data& x) { TovixPalDivide1DFloatBy1DFloat(x.a.p(), x.b.p(), x.n); return floats(x.b); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] / r.a[k]); }); }, 1},
        {"Divide1DFloatBy1DFloatToDest", [](Data& x) { TovixPalDivide1DFloatBy1DFloatToDest(x.a.p(), x.b.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.b[k] / r.a[k]); }); }, 1},
        {"MultAcc1DFloatWith1DFloat", [](Data& x) { TovixPalMultAcc1DFloatWith1DFloat(x.a.p(), x.b.p(), x.acc.p(), x.n); return floats(x.acc); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.acc[k] + r.a[k] * r.b[k]); }); }, 8},
        {"MultAcc1DFloatWithScalar", [](Data& x) { TovixPalMultAcc1DFloatWithScalar(x.b.p(), 0.3f, x.acc.p(), x.n); return floats(x.acc); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.acc[k] + static_cast<double>(0.3f) * r.b[k]); }); }, 8},
        {"SmoothRecursive1DFloat", [](Data& x) { TovixPalSmoothRecursive1DFloat(x.b.p(), x.acc.p(), x.n, 0.2f); return floats(x.acc); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.acc[k] + static_cast<double>(0.2f) * (r.b[k] - r.acc[k])); }); }, 8},
    };
    // Up to here the table has only stored callables; the members run inside this call.
    runCases(cases);
}

// The operand order differs between members. The in-place complex subtraction stores a - b in b,
// the reverse of its real counterpart, and MultConj1DComplexWith1DComplexToDest takes the
// destination first and conjugates its second argument. Swapping arguments to make the calls look
// alike would change the sign of a result or of its imaginary part.
TEST(PalArith, ComplexMembersMatchDoubleReference)
{
    using R = const Ref&;
    // Plain complex product, appended as real part then imaginary part: (1 + 2i)(3 + 4i) gives -5
    // and 10.
    auto mul = [](double ar, double ai, double br, double bi, Result& v) {
        v.push_back(ar * br - ai * bi);
        v.push_back(ar * bi + ai * br);
    };
    // Product of the first operand with the conjugate of the second: (1 + 2i)(3 - 4i) gives 11 and
    // 2. Exchanging the operands flips the sign of the imaginary part, so the order of the
    // arguments is part of what is tested.
    auto mulConj = [](double ar, double ai, double br, double bi, Result& v) {
        v.push_back(ar * br + ai * bi);
        v.push_back(ai * br - ar * bi);
    };
    // Lambdas that use mul or mulConj copy them with [=]. The accumulating cases collect the
    // product in a temporary m first and then add it to the old accumulator value. In
    // SmoothCrossSpectrum1DComplex the factor weighs the old value: 0.75 keeps three quarters of
    // the accumulator and adds one quarter of the new product. In SmoothRecursive1DFloat above,
    // the factor weighs the new input instead. The AddAbs and SubtractSquaredAbs families change
    // out, so their references start from the snapshot of out.
    std::vector<Case> cases = {
        {"Add1DComplexTo1DComplex", [](Data& x) { TovixPalAdd1DComplexTo1DComplex(x.ca.p(), x.cb.p(), x.n); return complexes(x.cb); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] + r.br[k]); v.push_back(r.ai[k] + r.bi[k]); }); }, 1},
        {"Add1DComplexFrom1DComplexToDest", [](Data& x) { TovixPalAdd1DComplexFrom1DComplexToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] + r.br[k]); v.push_back(r.ai[k] + r.bi[k]); }); }, 1},
        {"Subtract1DComplexFrom1DComplex (b = a - b)", [](Data& x) { TovixPalSubtract1DComplexFrom1DComplex(x.ca.p(), x.cb.p(), x.n); return complexes(x.cb); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] - r.br[k]); v.push_back(r.ai[k] - r.bi[k]); }); }, 1},
        {"Subtract1DComplexFrom1DComplexToDest", [](Data& x) { TovixPalSubtract1DComplexFrom1DComplexToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] - r.br[k]); v.push_back(r.ai[k] - r.bi[k]); }); }, 1},
        {"Subtract1DComplexFrom1DComplexMappedToDest", [](Data& x) { TovixPalSubtract1DComplexFrom1DComplexMappedToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n, x.map.p()); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[r.map[k]] - r.br[k]); v.push_back(r.ai[r.map[k]] - r.bi[k]); }); }, 1},
        {"Subtract1DComplexFrom1DComplexMappedToDest (no map)", [](Data& x) { TovixPalSubtract1DComplexFrom1DComplexMappedToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n, nullptr); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] - r.br[k]); v.push_back(r.ai[k] - r.bi[k]); }); }, 1},
        {"Mult1DComplexWith1DComplex", [](Data& x) { TovixPalMult1DComplexWith1DComplex(x.ca.p(), x.cb.p(), x.n); return complexes(x.cb); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { mul(r.ar[k], r.ai[k], r.br[k], r.bi[k], v); }); }, 4},
        {"Mult1DComplexWith1DComplexToDest", [](Data& x) { TovixPalMult1DComplexWith1DComplexToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n); return complexes(x.cout); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { mul(r.ar[k], r.ai[k], r.br[k], r.bi[k], v); }); }, 4},
        {"Mult1DComplexWith1DComplexMappedToDest", [](Data& x) { TovixPalMult1DComplexWith1DComplexMappedToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n, x.map.p()); return complexes(x.cout); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { mul(r.ar[r.map[k]], r.ai[r.map[k]], r.br[k], r.bi[k], v); }); }, 4},
        {"Mult1DComplexWithConj1DComplexToDest", [](Data& x) { TovixPalMult1DComplexWithConj1DComplexToDest(x.ca.p(), x.cb.p(), x.cout.p(), x.n); return complexes(x.cout); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { mulConj(r.ar[k], r.ai[k], r.br[k], r.bi[k], v); }); }, 4},
        {"MultConj1DComplexWith1DComplexToDest (dst, b, a)", [](Data& x) { TovixPalMultConj1DComplexWith1DComplexToDest(x.cout.p(), x.cb.p(), x.ca.p(), x.n); return complexes(x.cout); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { mulConj(r.ar[k], r.ai[k], r.br[k], r.bi[k], v); }); }, 4},
        {"Mult1DComplexWith1DFloat", [](Data& x) { TovixPalMult1DComplexWith1DFloat(x.b.p(), x.ca.p(), x.n); return complexes(x.ca); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] * r.b[k]); v.push_back(r.ai[k] * r.b[k]); }); }, 1},
        {"Mult1DComplexWith1DFloatToDest", [](Data& x) { TovixPalMult1DComplexWith1DFloatToDest(x.b.p(), x.ca.p(), x.cout.p(), x.n); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] * r.b[k]); v.push_back(r.ai[k] * r.b[k]); }); }, 1},
        {"MultConj1DComplexWith1DFloatToDest", [](Data& x) { TovixPalMultConj1DComplexWith1DFloatToDest(x.ca.p(), x.b.p(), x.cout.p(), x.n); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] * r.b[k]); v.push_back(-r.ai[k] * r.b[k]); }); }, 1},
        {"Mult1DComplexWithComplexScalar", [](Data& x) { const Cx s{0.5f, -1.25f}; TovixPalMult1DComplexWithComplexScalar(x.ca.p(), &s, x.n); return complexes(x.ca); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { mul(r.ar[k], r.ai[k], 0.5, -1.25, v); }); }, 4},
        {"Mult1DComplexWithScalar", [](Data& x) { TovixPalMult1DComplexWithScalar(x.ca.p(), 3.0f, x.n); return complexes(x.ca); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(3 * r.ar[k]); v.push_back(3 * r.ai[k]); }); }, 1},
        {"Mult1DComplexWithScalarToDest", [](Data& x) { TovixPalMult1DComplexWithScalarToDest(x.ca.p(), x.cout.p(), 3.0f, x.n); return complexes(x.cout); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(3 * r.ar[k]); v.push_back(3 * r.ai[k]); }); }, 1},
        {"Divide1DComplexBy1DFloat", [](Data& x) { TovixPalDivide1DComplexBy1DFloat(x.a.p(), x.ca.p(), x.n); return complexes(x.ca); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] / r.a[k]); v.push_back(r.ai[k] / r.a[k]); }); }, 4},
        {"MultAcc1DComplexWith1DComplex", [](Data& x) { TovixPalMultAcc1DComplexWith1DComplex(x.ca.p(), x.cb.p(), x.cacc.p(), x.n); return complexes(x.cacc); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { Result m; mul(r.ar[k], r.ai[k], r.br[k], r.bi[k], m); v.push_back(r.accr[k] + m[0]); v.push_back(r.acci[k] + m[1]); }); }, 8},
        {"MultAcc1DComplexWithConj1DComplex", [](Data& x) { TovixPalMultAcc1DComplexWithConj1DComplex(x.ca.p(), x.cb.p(), x.cacc.p(), x.n); return complexes(x.cacc); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { Result m; mulConj(r.ar[k], r.ai[k], r.br[k], r.bi[k], m); v.push_back(r.accr[k] + m[0]); v.push_back(r.acci[k] + m[1]); }); }, 8},
        {"MultAcc1DComplexWithConj1DComplexMapped", [](Data& x) { TovixPalMultAcc1DComplexWithConj1DComplexMapped(x.ca.p(), x.cb.p(), x.cacc.p(), x.n, x.map.p()); return complexes(x.cacc); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { Result m; mulConj(r.ar[r.map[k]], r.ai[r.map[k]], r.br[k], r.bi[k], m); v.push_back(r.accr[k] + m[0]); v.push_back(r.acci[k] + m[1]); }); }, 8},
        {"MultAcc1DComplexWithConj1DComplexMapped (no map)", [](Data& x) { TovixPalMultAcc1DComplexWithConj1DComplexMapped(x.ca.p(), x.cb.p(), x.cacc.p(), x.n, nullptr); return complexes(x.cacc); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { Result m; mulConj(r.ar[k], r.ai[k], r.br[k], r.bi[k], m); v.push_back(r.accr[k] + m[0]); v.push_back(r.acci[k] + m[1]); }); }, 8},
        {"MultAccScaled1DComplexWith1DComplex", [](Data& x) { TovixPalMultAccScaled1DComplexWith1DComplex(x.ca.p(), x.cb.p(), 0.5f, x.cacc.p(), x.n); return complexes(x.cacc); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { Result m; mul(r.ar[k], r.ai[k], r.br[k], r.bi[k], m); v.push_back(r.accr[k] + 0.5 * m[0]); v.push_back(r.acci[k] + 0.5 * m[1]); }); }, 8},
        {"MultAcc1DComplexWith1DFloat", [](Data& x) { TovixPalMultAcc1DComplexWith1DFloat(x.ca.p(), x.b.p(), x.cacc.p(), x.n); return complexes(x.cacc); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.accr[k] + r.ar[k] * r.b[k]); v.push_back(r.acci[k] + r.ai[k] * r.b[k]); }); }, 8},
        {"MultAcc1DComplexWithScalar", [](Data& x) { TovixPalMultAcc1DComplexWithScalar(x.ca.p(), -2.0f, x.cacc.p(), x.n); return complexes(x.cacc); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.accr[k] - 2 * r.ar[k]); v.push_back(r.acci[k] - 2 * r.ai[k]); }); }, 8},
        {"SmoothCrossSpectrum1DComplex", [](Data& x) { TovixPalSmoothCrossSpectrum1DComplex(x.ca.p(), x.cb.p(), x.cacc.p(), x.n, 0.75f); return complexes(x.cacc); },
         [=](R r, int n) { return each(n, [&](int k, Result& v) { Result m; mulConj(r.ar[k], r.ai[k], r.br[k], r.bi[k], m); v.push_back(0.75 * r.accr[k] + 0.25 * m[0]); v.push_back(0.75 * r.acci[k] + 0.25 * m[1]); }); }, 8},
        {"1DComplexAbsToDest", [](Data& x) { TovixPal1DComplexAbsToDest(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::hypot(r.ar[k], r.ai[k])); }); }, 4},
        {"1DComplexMagnitudeToDest", [](Data& x) { TovixPal1DComplexMagnitudeToDest(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::hypot(r.ar[k], r.ai[k])); }); }, 4},
        {"1DComplexAbsSquaredToDest", [](Data& x) { TovixPal1DComplexAbsSquaredToDest(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.ar[k] * r.ar[k] + r.ai[k] * r.ai[k]); }); }, 4},
        {"1DComplexL1NormToDest", [](Data& x) { TovixPal1DComplexL1NormToDest(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(std::fabs(r.ar[k]) + std::fabs(r.ai[k])); }); }, 1},
        {"AddAbs1DComplex", [](Data& x) { TovixPalAddAbs1DComplex(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.out[k] + std::hypot(r.ar[k], r.ai[k])); }); }, 8},
        {"AddSquaredAbs1DComplex", [](Data& x) { TovixPalAddSquaredAbs1DComplex(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.out[k] + r.ar[k] * r.ar[k] + r.ai[k] * r.ai[k]); }); }, 8},
        {"AddScaledSquaredAbs1DComplex", [](Data& x) { TovixPalAddScaledSquaredAbs1DComplex(x.ca.p(), x.out.p(), 0.5f, x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.out[k] + 0.5 * (r.ar[k] * r.ar[k] + r.ai[k] * r.ai[k])); }); }, 8},
        {"SubtractSquaredAbs1DComplex", [](Data& x) { TovixPalSubtractSquaredAbs1DComplex(x.ca.p(), x.out.p(), x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.out[k] - (r.ar[k] * r.ar[k] + r.ai[k] * r.ai[k])); }); }, 8},
        {"SubtractScaledSquaredAbs1DComplex", [](Data& x) { TovixPalSubtractScaledSquaredAbs1DComplex(x.ca.p(), x.out.p(), 0.5f, x.n); return floats(x.out); },
         [](R r, int n) { return each(n, [&](int k, Result& v) { v.push_back(r.out[k] - 0.5 * (r.ar[k] * r.ar[k] + r.ai[k] * r.ai[k])); }); }, 8},
    };
    runCases(cases);
}

// Integer results are exact, so these checks use equality and not a tolerance. The three vector
// operations run one after another on the same rows, and each step builds on the state left by the
// one before.
TEST(PalArith, IntMembers)
{
    for (int n : palLengths())
    {
        Row<T_INT> a(n), b(n);
        for (int k = 0; k < n; k++)
        {
            // Starts at -100 and turns positive from k = 34, so longer rows carry both signs.
            a[k] = k * 3 - 100;
            b[k] = (k * 0x1357) ^ 0x0f0f;
        }
        // Copies of the start values, since the calls below overwrite a.
        std::vector<T_INT> a0(a.p(), a.p() + n), b0(b.p(), b.p() + n);
        TovixPalAdd1DIntTo1DInt(a.p(), b.p(), n);  // destination first
        for (int k = 0; k < n; k++)
            ASSERT_EQ(a[k], a0[k] + b0[k]);
        // Subtracting b again undoes the addition, so a is back at its start values, which the OR
        // below relies on.
        TovixPalSubtract1DIntFrom1DInt(a.p(), b.p(), n);  // changed vector first
        for (int k = 0; k < n; k++)
            ASSERT_EQ(a[k], a0[k]);
        // Here the changed vector is the second argument, unlike in the addition and subtraction
        // above.
        TovixPalOr1DInt(b.p(), a.p(), n);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(a[k], a0[k] | b0[k]);
        // std::max_element on an empty range returns the end iterator, which must not be
        // dereferenced.
        if (n > 0)
        {
            EXPECT_EQ(TovixPalGetMax1DInt(b.p(), n), *std::max_element(b0.begin(), b0.end()));
        }
    }
    // With a length of 0 the result is 0 and a null pointer is accepted.
    EXPECT_EQ(TovixPalGetMax1DInt(nullptr, 0), 0);
}

// Reductions add up n terms, so their error grows with the length. For that reason they are
// checked here with bounds computed for each length, and not through the table with its fixed
// tolerance per element.
TEST(PalReductions, MatchDoubleReference)
{
    for (int n : palLengths())
    {
        SCOPED_TRACE(n);
        Data x(n);
        const Ref r(x);
        // The sums of absolute values serve as error scales. Signed terms can cancel, so a sum
        // near 0 may still carry the rounding error of large terms.
        double sum = 0, sumAbsB = 0, sumSq = 0, dot = 0, dotAbs = 0, dist = 0, mag = 0;
        for (int k = 0; k < n; k++)
        {
            sum += r.b[k];
            sumAbsB += std::fabs(r.b[k]);
            sumSq += r.b[k] * r.b[k];
            dot += r.a[k] * r.b[k];
            dotAbs += std::fabs(r.a[k] * r.b[k]);
            dist += (r.a[k] - r.b[k]) * (r.a[k] - r.b[k]);
            mag += std::hypot(r.ar[k], r.ai[k]);
        }
        // Float summation of n terms is within (n + 2) eps of the sum of the
        // magnitudes of the terms (classic bound), whatever the order.
        const double bound = (n + 2) * kFloatEps;
        // For n = 30 the bound is 32 epsilons times the sum of magnitudes. The added 1e-30 keeps
        // the tolerance above zero for the empty row.
        EXPECT_NEAR(TovixPalSumUp1DFloatVectorToScalar(x.b.p(), n), sum, bound * sumAbsB + 1e-30);
        // The squares are not negative, so the sum is its own error scale; the same holds for the
        // norm, the distance and the sum of magnitudes below.
        EXPECT_NEAR(TovixPalGetSumOfSquares1DFloat(x.b.p(), n), sumSq, bound * sumSq + 1e-30);
        EXPECT_NEAR(TovixPalGetDotProduct1DFloat(x.a.p(), x.b.p(), n), dot, bound * dotAbs + 1e-30);
        EXPECT_NEAR(TovixPalGetNorm1DFloat(x.b.p(), n), std::sqrt(sumSq), bound * std::sqrt(sumSq) + 1e-30);
        EXPECT_NEAR(TovixPalGetDistance1DFloat(x.a.p(), x.b.p(), n), std::sqrt(dist), bound * std::sqrt(dist) + 1e-30);
        EXPECT_NEAR(TovixPalSumUpAbs1DComplex(x.ca.p(), n), mag, bound * mag + 1e-30);
        // An empty row has defined results: mean, deviation and maximum are 0.
        if (n == 0)
        {
            EXPECT_EQ(TovixPalGetMean1DFloat(x.b.p(), 0), 0.0f) << "empty mean is 0, not NaN";
            float mean = 42.0f;
            EXPECT_EQ(TovixPalGetStdOf1DFloatToDest(x.b.p(), 0, &mean), 0.0f);
            // With length 0 the mean is not written, so the caller's variable keeps its 42.
            EXPECT_EQ(mean, 42.0f);
            EXPECT_EQ(TovixPalGetMax1DFloatNoIpp(x.b.p(), 0), 0.0f);
            // The remaining checks divide by n and read the element at n - 1, so the empty row
            // must leave the loop here.
            continue;
        }
        EXPECT_NEAR(TovixPalGetMean1DFloat(x.b.p(), n), sum / n, bound * sumAbsB / n);
        // Cumulative sum is sequential: each partial sum within k eps of the magnitudes so far.
        Row<float> cum(n);
        double partial = 0, partialAbs = 0;
        // The return value is the last partial sum, which is compared below for exact equality
        // with the last element written.
        const float total = TovixPalCumSum1DFloatToDest(x.b.p(), cum.p(), n);
        for (int k = 0; k < n; k++)
        {
            partial += r.b[k];
            partialAbs += std::fabs(r.b[k]);
            // The tolerance follows the position k, so an early partial sum is held to a tighter
            // bound than a late one.
            ASSERT_NEAR(cum[k], partial, (k + 2) * kFloatEps * partialAbs);
        }
        EXPECT_EQ(total, cum[n - 1]);
        // Extremes are exact; the first position of equal values is reported.
        int maxIndex = 0, minIndex = 0;
        // The strict comparisons keep the earlier index when values are equal. This scan defines
        // the position that the members must report.
        for (int k = 0; k < n; k++)
        {
            if (r.b[k] > r.b[maxIndex])
                maxIndex = k;
            if (r.b[k] < r.b[minIndex])
                minIndex = k;
        }
        int index = -1;
        EXPECT_EQ(TovixPalGetMax1DFloat(x.b.p(), n), x.b[maxIndex]);
        EXPECT_EQ(TovixPalGetMin1DFloat(x.b.p(), n), x.b[minIndex]);
        EXPECT_EQ(TovixPalGetMax1DFloatNoIpp(x.b.p(), n), x.b[maxIndex]);
        EXPECT_EQ(TovixPalGetMaxValAndIndex1DFloat(x.b.p(), n, &index), x.b[maxIndex]);
        EXPECT_EQ(index, maxIndex);
        EXPECT_EQ(TovixPalGetMinValAndIndex1DFloat(x.b.p(), n, &index), x.b[minIndex]);
        EXPECT_EQ(index, minIndex);
        // Ties: place the maximum again at the end, and at a later block.
        x.b[n - 1] = x.b[maxIndex];
        // The last element now equals the maximum, so the member has to keep the earlier position.
        // If the maximum was already last, the assignment changed nothing.
        EXPECT_EQ(TovixPalGetMaxValAndIndex1DFloat(x.b.p(), n, &index), x.b[maxIndex]);
        EXPECT_EQ(index, maxIndex);
        // Standard deviation with divisor n - 1.
        double var = 0;
        // r was taken before the last element of x.b was overwritten, so this sum, like sum
        // itself, still describes the original values.
        for (int k = 0; k < n; k++)
            var += (r.b[k] - sum / n) * (r.b[k] - sum / n);
        float mean = 0;
        const float std = TovixPalGetStdOf1DFloatToDest(x.acc.p(), 0, &mean);  // untouched row: length 0
        EXPECT_EQ(std, 0.0f);
        Row<float> b2(n);
        // Rebuilds the original row from the snapshot, because x.b has lost its last element to
        // the tie check. Narrowing is exact here, as the doubles came from floats.
        for (int k = 0; k < n; k++)
            b2[k] = static_cast<float>(r.b[k]);
        const float deviation = TovixPalGetStdOf1DFloatToDest(b2.p(), n, &mean);
        EXPECT_NEAR(mean, sum / n, 4 * kFloatEps * (std::fabs(sum / n) + 1));
        // A single value has no spread: the expected deviation is 0 and the division by n - 1 = 0
        // is avoided. For the two values 1 and 3 the squared deviations add up to 2 and the result
        // is sqrt(2 / 1).
        EXPECT_NEAR(deviation, n > 1 ? std::sqrt(var / (n - 1)) : 0.0, 4 * kFloatEps * (std::sqrt(var) + 1));
    }
}

// Small cases with asymmetric operands, so that exchanged arguments give a visibly different
// number. They pin down the conventions that the tables above rely on.
TEST(PalArith, FixedCasesWithUnusualOperandOrders)
{
    // The result is the second argument minus the first: 5 - 1 = 4 and 5 - 2 = 3.
    const float a[] = {1, 2}, b[] = {5, 5};
    float dst[2];
    TovixPalSubtract1DFloatFrom1DFloatToDest(a, b, dst, 2);
    EXPECT_EQ(dst[0], 4.0f);
    EXPECT_EQ(dst[1], 3.0f);

    // The complex form goes the other way, first minus second: (5 + 5i) - (1 + 2i) = 4 + 3i.
    const Cx ca[] = {{5, 5}}, cb[] = {{1, 2}};
    Cx cd[1];
    TovixPalSubtract1DComplexFrom1DComplexToDest(ca, cb, cd, 1);
    EXPECT_EQ(cd[0].re, 4.0f);
    EXPECT_EQ(cd[0].im, 3.0f);

    // The second argument is conjugated: 1 * conj(i) = -i. Conjugating the third argument instead
    // would give +i. The earlier content of cd is overwritten and does not enter the result.
    const Cx second[] = {{0, 1}}, third[] = {{1, 0}};
    TovixPalMultConj1DComplexWith1DComplexToDest(cd, second, third, 1);
    EXPECT_EQ(cd[0].re, 0.0f);
    EXPECT_EQ(cd[0].im, -1.0f);

    Cx scaled[] = {{1, 2}};
    TovixPalMult1DComplexWithScalar(scaled, 3.0f, 1);
    EXPECT_EQ(scaled[0].re, 3.0f);
    EXPECT_EQ(scaled[0].im, 6.0f);

    // With the threshold 1, the value 2 becomes 0.5, while 0.5 and -3 become 0. The comparison
    // uses the signed value and not the magnitude, so -3 counts as below the threshold and does
    // not give -1/3.
    float rec[] = {0.5f, 2.0f, -3.0f, std::nanf(""), 1.0f};
    TovixPalReciprocalThresholded1DFloat(rec, 1.0f, 5);
    EXPECT_EQ(rec[0], 0.0f);
    EXPECT_FLOAT_EQ(rec[1], 0.5f);
    EXPECT_EQ(rec[2], 0.0f);
    EXPECT_FALSE(std::signbit(rec[2]));  // below the threshold: +0, never -0
    EXPECT_TRUE(std::isnan(rec[3]));     // a NaN compares false and keeps its reciprocal
    EXPECT_EQ(rec[4], 1.0f);             // at the threshold: the reciprocal

    // The maximum 3 stands at positions 1 and 2, and the first of them is reported.
    const float tie[] = {1, 3, 3};
    int index = -1;
    EXPECT_EQ(TovixPalGetMaxValAndIndex1DFloat(tie, 3, &index), 3.0f);
    EXPECT_EQ(index, 1);
}

// NaNs anywhere but first lose every comparison and hide nothing: the
// extremes and their first positions are those of the scalar scan (start at
// the first element, take a value only when it is strictly beyond), also
// where the NaN falls into a SIMD lane whose later values hold the extreme,
// into the tail, or among ties and signed zeros.
TEST(PalReductions, NansAndTiesFollowTheScalarScan)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int n;
        // Pairs of position and value.
        std::vector<std::pair<int, float>> set;  // the rest is 0
    };
    // Positions 3, 11 and 19 leave the same remainder when divided by 4 or 8, so they share a lane
    // at either width; 8 to 15 cover all lanes of a block of eight, with the extremes following in
    // lanes 0 and 7. In a row of 37 the last five elements lie beyond the full blocks of eight.
    // Among the ties the maximum belongs to position 10 and the minimum to 17, although the list
    // names later positions first.
    const Case cases[] = {
        {"NaN first", 40, {{0, nan}, {5, 3.0f}, {9, -3.0f}}},
        {"NaN in a lane, extreme later in the same lane", 40, {{3, nan}, {11, 5.0f}, {19, -5.0f}}},
        {"NaN in the last block, extreme in the tail", 37, {{34, nan}, {35, 2.0f}, {36, -2.0f}}},
        {"NaNs in every lane of a block", 64, {{8, nan}, {9, nan}, {10, nan}, {11, nan}, {12, nan}, {13, nan},
                                              {14, nan}, {15, nan}, {40, 7.0f}, {47, -7.0f}}},
        {"ties in two lanes: the first wins", 64, {{21, 4.0f}, {10, 4.0f}, {50, 4.0f}, {33, -4.0f}, {17, -4.0f}}},
        {"signed zeros and infinities", 29, {{0, -1.0f}, {4, -0.0f}, {6, inf}, {20, inf}, {7, -inf}, {25, -inf}}},
        {"all equal but one", 257, {{256, 1.0f}}},
        {"short rows", 5, {{2, nan}, {3, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Row<float> x(c.n);
        for (int k = 0; k < c.n; k++)
            x[k] = 0.0f;
        for (const auto& v : c.set)
            x[v.first] = v.second;
        // The reference scan starts with element 0 as the extreme. A NaN there makes all later
        // comparisons false, so it stays the result at index 0; a NaN further on is passed over.
        int maxIndex = 0, minIndex = 0;
        for (int k = 1; k < c.n; k++)
        {
            if (x[k] > x[maxIndex])
                maxIndex = k;
            if (x[k] < x[minIndex])
                minIndex = k;
        }
        // Bits, so that NaN equals NaN and -0 differs from +0.
        const auto bits = [](float f) {
            uint32_t u;
            // memcpy reads the bit pattern without breaking the aliasing rules, as a pointer cast
            // would.
            std::memcpy(&u, &f, 4);
            return u;
        };
        int index = -1;
        // The members that report an index must return the very element found there, so the bits
        // have to match, including the sign of a zero.
        EXPECT_EQ(bits(TovixPalGetMaxValAndIndex1DFloat(x.p(), c.n, &index)), bits(x[maxIndex]));
        EXPECT_EQ(index, maxIndex);
        EXPECT_EQ(bits(TovixPalGetMinValAndIndex1DFloat(x.p(), c.n, &index)), bits(x[minIndex]));
        EXPECT_EQ(index, minIndex);
        // The values alone: equal to the extreme (either zero where zeros tie).
        const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        // Without an index the caller cannot tell which of two equal zeros was meant, so -0 and +0
        // count as equal here, and any NaN matches any other.
        const float fMax = TovixPalGetMax1DFloat(x.p(), c.n), fMin = TovixPalGetMin1DFloat(x.p(), c.n);
        EXPECT_TRUE(same(fMax, x[maxIndex])) << fMax;
        EXPECT_TRUE(same(fMin, x[minIndex])) << fMin;
        const float fNoIpp = TovixPalGetMax1DFloatNoIpp(x.p(), c.n);
        EXPECT_TRUE(same(fNoIpp, x[maxIndex])) << fNoIpp;
    }
}

TEST(PalArith, InPlaceCallsWithTheSameVectorTwice)
{
    // Callers square a spectrum or double a vector by passing it twice.
    Row<float> v(37);
    Row<Cx> c(37);
    Values values;
    values.fill(v.p(), 37, -2, 2);
    values.fill(c.p(), 37, -1, 1);
    // Snapshots of both rows, because the calls below read and write the same memory.
    std::vector<float> v0(v.p(), v.p() + 37);
    std::vector<Cx> c0(c.p(), c.p() + 37);
    // The product is a single float multiplication with one rounding, so exact equality can be
    // asked for.
    TovixPalMult1DFloatWith1DFloat(v.p(), v.p(), 37);
    for (int k = 0; k < 37; k++)
        ASSERT_EQ(v[k], v0[k] * v0[k]);
    // Both parts of an element must be read before either is written: storing the new real part
    // first would spoil the imaginary part when source and destination are the same.
    TovixPalMult1DComplexWith1DComplex(c.p(), c.p(), 37);
    for (int k = 0; k < 37; k++)
    {
        const double re = double(c0[k].re) * c0[k].re - double(c0[k].im) * c0[k].im;
        const double im = 2.0 * c0[k].re * c0[k].im;
        // With parts within -1..1 neither part of the square exceeds 2 in magnitude, which is the
        // last factor of the tolerance.
        ASSERT_NEAR(c[k].re, re, 4 * kFloatEps * 2);
        ASSERT_NEAR(c[k].im, im, 4 * kFloatEps * 2);
    }
    // v now holds the squares from the first call. Adding a vector to itself only doubles it,
    // which is exact in binary floating point.
    TovixPalAdd1DFloatTo1DFloat(v.p(), v.p(), 37);
    for (int k = 0; k < 37; k++)
        ASSERT_EQ(v[k], 2 * v0[k] * v0[k]);
    // dst = b - a with dst being a
    std::vector<float> v1(v.p(), v.p() + 37);
    Row<float> w(37);
    for (int k = 0; k < 37; k++)
        w[k] = 1.0f;
    // The destination is the first operand, so each element must be read before it is overwritten.
    // As w is all ones, the result is 1 minus the old value.
    TovixPalSubtract1DFloatFrom1DFloatToDest(v.p(), w.p(), v.p(), 37);
    for (int k = 0; k < 37; k++)
        ASSERT_EQ(v[k], 1.0f - v1[k]);
}

TEST(PalSequence, SmoothingAndConvolution)
{
    // A single pulse in the middle, so that the output shows how far each pass spreads it.
    const float x[] = {0, 0, 4, 0, 0};
    float y[5];
    TovixPalSmoothForwardBackward1DFloat(x, y, 5, 0.5f);
    // Worked by hand with weight 0.5. The forward pass gives 0, 0, 2, 1, 0.5. The last element is
    // then blended with its input once more: 0.5 * 0 + 0.5 * 0.5 = 0.25. Going back, 0.5 * 0.25 +
    // 0.5 * 1 = 0.625, then 0.5 * 0.625 + 0.5 * 2 = 1.3125, and the empty positions before it
    // halve that twice.
    const float expected[] = {0.328125f, 0.65625f, 1.3125f, 0.625f, 0.25f};
    for (int k = 0; k < 5; k++)
        EXPECT_FLOAT_EQ(y[k], expected[k]) << k;
    // With a constant ramp the ramped form equals the plain one.
    float yr[5];
    TovixPalSmoothForwardBackwardRamped1DFloat(x, yr, 5, 0.5f, 0.5f);
    for (int k = 0; k < 5; k++)
        EXPECT_FLOAT_EQ(yr[k], expected[k]) << k;
    // A real ramp against a double reference of the two passes.
    const int n = 9;
    float src[n], dst[n];
    // A fixed, irregular sequence of whole numbers between -5 and 5, starting with -5 and -1.
    for (int k = 0; k < n; k++)
        src[k] = static_cast<float>((k * 37) % 11) - 5.0f;
    TovixPalSmoothForwardBackwardRamped1DFloat(src, dst, n, 0.1f, 0.9f);
    double ref[n];
    // The weight rises evenly from 0.1 at the first element to 0.9 at the last, here by 0.1 per
    // element.
    const double step = (0.9 - 0.1) / (n - 1);
    // The forward pass starts from the unfiltered first sample.
    ref[0] = src[0];
    for (int k = 1; k < n; k++)
    {
        const double a = 0.1 + k * step;
        ref[k] = (1 - a) * ref[k - 1] + a * src[k];
    }
    // Start value of the backward pass. Its weight is a fixed 0.5 and not the 0.9 that the ramp
    // has reached at this position.
    ref[n - 1] = 0.5 * src[n - 1] + 0.5 * ref[n - 1];
    // Runs downwards in place: ref[k + 1] is already the backward result, while ref[k] on the
    // right still holds the forward one. The weight belongs to the position, so both passes use
    // the same value at k.
    for (int k = n - 2; k >= 0; k--)
    {
        const double a = 0.1 + k * step;
        ref[k] = (1 - a) * ref[k + 1] + a * ref[k];
    }
    // The weights lie between 0 and 1, so the smoothed values cannot leave the range -5..5 of the
    // input; the factor 6 is that magnitude plus one.
    for (int k = 0; k < n; k++)
        EXPECT_NEAR(dst[k], ref[k], 64 * kFloatEps * 6) << k;
    float one[1] = {0};
    const float s1[1] = {3};
    // A single sample must come back unchanged although the two ends of the ramp differ. A ramp
    // step computed as a division by n - 1 would divide by zero here.
    TovixPalSmoothForwardBackwardRamped1DFloat(s1, one, 1, 0.2f, 0.8f);
    EXPECT_EQ(one[0], 3.0f);

    const float cx[] = {1, 2}, ch[] = {1, 1, 1};
    // The full convolution has 2 + 3 - 1 = 4 elements. The start value 9 occurs in none of the
    // expected results, so an element left unwritten is noticed.
    float conv[4] = {9, 9, 9, 9};
    // The destination comes first. The sums are 1, 1 + 2, 1 + 2 and 2, as the two samples slide
    // past three ones.
    TovixPalConvolve1DFloat(conv, cx, ch, 2, 3);
    EXPECT_EQ(conv[0], 1.0f);
    EXPECT_EQ(conv[1], 3.0f);
    EXPECT_EQ(conv[2], 3.0f);
    EXPECT_EQ(conv[3], 2.0f);
    // Longer convolution against a double reference.
    Row<float> lx(100), lh(33), ly(132);
    Values values;
    values.fill(lx.p(), 100, -1, 1);
    values.fill(lh.p(), 33, -1, 1);
    // The destination holds 100 + 33 - 1 = 132 elements.
    TovixPalConvolve1DFloat(ly.p(), lx.p(), lh.p(), 100, 33);
    for (int i = 0; i < 132; i++)
    {
        double s = 0, sa = 0;
        // Only pairs whose second index i - j lies in 0..32 contribute. Near both ends there are
        // fewer of them: element 0 and element 131 have a single term.
        for (int j = 0; j < 100; j++)
            if (i - j >= 0 && i - j < 33)
            {
                s += double(lx[j]) * lh[i - j];
                sa += std::fabs(double(lx[j]) * lh[i - j]);
            }
        // At most 33 products enter one element, so the factor is 33 + 2 = 35, the same bound as
        // for the reductions, applied to the sum of the magnitudes.
        ASSERT_NEAR(ly[i], s, 35 * kFloatEps * sa + 1e-30) << i;
    }
}

}  // namespace core_pal_pal_arith_test
