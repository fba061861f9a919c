// Multi-dimensional members on arrays from the memory manager (rows not
// contiguous, 4-byte aligned): each equals its 1-D form applied row by row
// or a double reference; plus the window generators.

#include "core/pal/pal.h"
#include "pal_fixture.h"
#include "test_support.h"

#include <functional>

namespace {

// Holds one 2-D array from the memory manager, reached through a table of row pointers, and frees
// it when it goes out of scope. The tests below fill such arrays with reproducible or
// position-coded values, run a multi-dimensional member and compare the result with 1-D calls, a
// double-precision formula or hand-computed numbers. A write past a row shows up only when the
// destructor checks the guards, so that failure is reported at the end of the scope, after the
// value checks.
template <typename T>
class Array2D
{
public:
    // A failed allocation is recorded with EXPECT because ASSERT returns from the function, which
    // a constructor does not allow. m_p is already null when the allocator receives its address,
    // since member initializers run before the body.
    Array2D(int rows, int cols) : m_rows(rows), m_cols(cols)
    {
        EXPECT_EQ(TovixAlgCoreMemmanAlloc2D(&m_p, rows, cols, static_cast<int>(sizeof(T)), nullptr, nullptr), 0);
    }
    // The guards have to be read before the free. Both calls need the dimensions and element size
    // that were used for the allocation, which is why they are kept in the object.
    ~Array2D()
    {
        const int dims[2] = {m_rows, m_cols};
        EXPECT_FALSE(TovixAlgCoreMemmanCheckGuards(m_p, sizeof(T), 2, dims)) << "write past a row";
        TovixAlgCoreMemmanFree2D(&m_p, m_rows, m_cols, static_cast<int>(sizeof(T)), nullptr);
    }
    T** p() { return m_p; }
    T* operator[](int i) { return m_p[i]; }

private:
    int m_rows, m_cols;
    T** m_p = nullptr;
};

// Values are drawn row by row from the shared generator, so the contents depend on the seed and on
// the order of the fill calls. With 0 rows no row pointer is read.
void fill(Array2D<float>& a, int rows, int cols, Values& v, float lo, float hi)
{
    for (int i = 0; i < rows; i++)
        v.fill(a[i], cols, lo, hi);
}
// Complex form with a fixed range of -1 to 1; each element takes two draws, re before im.
void fill(Array2D<Cx>& a, int rows, int cols, Values& v)
{
    for (int i = 0; i < rows; i++)
        v.fill(a[i], cols, -1, 1);
}

} // namespace

TEST(PalNd, RowWiseMembersEqualTheirRowOperation)
{
    // The widths include lengths that are no multiple of 8 (1, 7, 257) and one that is (64). For
    // 3x0 and 0x5 the comparison loops do not run, so these shapes test that the members accept
    // empty arrays and leave the guards intact.
    const int shapes[][2] = {{1, 1}, {3, 7}, {4, 257}, {2, 64}, {3, 0}, {0, 5}};
    for (const auto& shape : shapes)
    {
        const int rows = shape[0], cols = shape[1];
        SCOPED_TRACE(::testing::Message() << rows << "x" << cols);
        // Gives each shape in the table its own seed, for example 307 for 3x7, so a failing shape
        // gets the same data when it is run alone.
        Values v(rows * 100 + cols);
        Array2D<float> a(rows, cols), b(rows, cols), d(rows, cols), expect(rows, cols);
        Array2D<Cx> ca(rows, cols), cb(rows, cols), cd(rows, cols), cexpect(rows, cols);
        Array2D<double> da(rows, cols), dd(rows, cols);
        // a stays at or above 0.25 while b takes both signs. A nonzero a means the quotient cannot
        // become 0/0, whose NaN would fail the equality check even if both forms agreed.
        fill(a, rows, cols, v, 0.25f, 2.0f);
        fill(b, rows, cols, v, -2.0f, 2.0f);
        fill(ca, rows, cols, v);
        fill(cb, rows, cols, v);
        // The extra element keeps data() valid when rows is 0. The factors 0.5, 1.5, 2.5, ...
        // differ per row, so a row scaled with its neighbour's factor is noticed.
        std::vector<float> factors(rows + 1, 0.0f);
        for (int i = 0; i < rows; i++)
            factors[i] = 0.5f + i;

        // Compares without tolerance, so the 2-D member must round exactly as its 1-D form does. A
        // failed ASSERT leaves only the lambda; the test then goes on with the next member.
        auto sameFloat = [&](Array2D<float>& x, Array2D<float>& y) {
            for (int i = 0; i < rows; i++)
                for (int j = 0; j < cols; j++)
                    ASSERT_EQ(x[i][j], y[i][j]) << i << "," << j;
        };
        auto sameCx = [&](Array2D<Cx>& x, Array2D<Cx>& y) {
            for (int i = 0; i < rows; i++)
                for (int j = 0; j < cols; j++)
                    ASSERT_TRUE(x[i][j].re == y[i][j].re && x[i][j].im == y[i][j].im) << i << "," << j;
        };

        TovixPalAdd2DFloatFrom2DFloatToDest(a.p(), b.p(), d.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalAdd1DFloatFrom1DFloatToDest(a[i], b[i], expect[i], cols);
        sameFloat(d, expect);

        // The in-place form is checked against the sum still held in expect: d starts as a copy of
        // a and gets b added. This block must therefore stay directly after the one that computes
        // expect.
        TovixPalCopy2DFloat(a.p(), d.p(), rows, cols);
        TovixPalAdd2DFloatTo2DFloat(b.p(), d.p(), rows, cols);
        sameFloat(d, expect);

        TovixPalDivide2DFloatBy2DFloatToDest(a.p(), b.p(), d.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalDivide1DFloatBy1DFloatToDest(a[i], b[i], expect[i], cols);
        sameFloat(d, expect);

        TovixPalMult2DFloatWithScalarToDest(b.p(), d.p(), 1.5f, rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DFloatWithScalarToDest(b[i], expect[i], 1.5f, cols);
        sameFloat(d, expect);

        // The in-place member overwrites d, so b is copied in first and stays unchanged as the
        // source for the 1-D calls.
        TovixPalCopy2DFloat(b.p(), d.p(), rows, cols);
        TovixPalMult2DFloatWithRowScalars(d.p(), factors.data(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DFloatWithScalarToDest(b[i], expect[i], factors[i], cols);
        sameFloat(d, expect);

        TovixPalCopy2DFloat(b.p(), d.p(), rows, cols);
        TovixPalMult2DFloatWithScalar(d.p(), -0.5f, rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DFloatWithScalarToDest(b[i], expect[i], -0.5f, cols);
        sameFloat(d, expect);

        TovixPalMult2DFloatWith2DFloatToDest(a.p(), b.p(), d.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DFloatWith1DFloatToDest(a[i], b[i], expect[i], cols);
        sameFloat(d, expect);
        // Here b is the array being changed and a the factor, the reverse of the call above. A
        // float product does not depend on operand order, so the same expect applies bit for bit.
        TovixPalCopy2DFloat(b.p(), d.p(), rows, cols);
        TovixPalMult2DFloatWith2DFloat(a.p(), d.p(), rows, cols);
        sameFloat(d, expect);

        TovixPalCopy2DFloat(b.p(), d.p(), rows, cols);
        // The 2-D form takes the array holding b first, while the 1-D form below takes a first.
        // Swapping the arguments in just one of them would flip the sign of the differences.
        TovixPalSubtract2DFloatFrom2DFloat(d.p(), a.p(), rows, cols);  // changed array first
        for (int i = 0; i < rows; i++)
            TovixPalSubtract1DFloatFrom1DFloatToDest(a[i], b[i], expect[i], cols);
        sameFloat(d, expect);

        TovixPal2DFloatAbs(b.p(), d.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPal1DFloatAbs(b[i], expect[i], cols);
        sameFloat(d, expect);

        TovixPalCopy2DFloat(b.p(), d.p(), rows, cols);
        TovixPalThresholdGreaterThan2DFloat(d.p(), rows, cols, 7.0f, 0.5f);
        for (int i = 0; i < rows; i++)
        {
            // The 1-D threshold also works in place, so expect must be loaded with b first;
            // otherwise it would still hold the absolute values from the previous block.
            TovixPalCopy1DFloat(b[i], expect[i], cols);
            TovixPalThresholdGreaterThan1DFloat(expect[i], cols, 7.0f, 0.5f);
        }
        sameFloat(d, expect);

        TovixPalSubtract2DComplexFrom2DComplexToDest(ca.p(), cb.p(), cd.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalSubtract1DComplexFrom1DComplexToDest(ca[i], cb[i], cexpect[i], cols);
        sameCx(cd, cexpect);

        TovixPalMult2DComplexWith2DComplexToDest(ca.p(), cb.p(), cd.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DComplexWith1DComplexToDest(ca[i], cb[i], cexpect[i], cols);
        sameCx(cd, cexpect);
        // Reuses cexpect with the factors exchanged: cd starts as cb and is multiplied by ca. The
        // exact comparison requires both forms to round alike in that order too.
        TovixPalCopy2DComplex(cb.p(), cd.p(), rows, cols);
        TovixPalMult2DComplexWith2DComplex(ca.p(), cd.p(), rows, cols);
        sameCx(cd, cexpect);

        // The float factor comes first and the complex array second, in the 2-D and the 1-D form
        // alike.
        TovixPalMult2DComplexWith2DFloatToDest(a.p(), ca.p(), cd.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DComplexWith1DFloatToDest(a[i], ca[i], cexpect[i], cols);
        sameCx(cd, cexpect);
        TovixPalCopy2DComplex(ca.p(), cd.p(), rows, cols);
        TovixPalMult2DComplexWith2DFloat(a.p(), cd.p(), rows, cols);
        sameCx(cd, cexpect);

        TovixPalCopy2DComplex(ca.p(), cd.p(), rows, cols);
        TovixPalMult2DComplexWithScalar(cd.p(), 2.5f, rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalMult1DComplexWithScalarToDest(ca[i], cexpect[i], 2.5f, cols);
        sameCx(cd, cexpect);

        TovixPalCopy2DComplex(ca.p(), cd.p(), rows, cols);
        TovixPalAdd2DComplexTo2DComplex(cb.p(), cd.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPalAdd1DComplexFrom1DComplexToDest(ca[i], cb[i], cexpect[i], cols);
        sameCx(cd, cexpect);

        TovixPal2DComplexL1NormToDest(ca.p(), d.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            TovixPal1DComplexL1NormToDest(ca[i], expect[i], cols);
        sameFloat(d, expect);

        // Doubles and conversions.
        TovixPalConvert2DFloatTo2DDouble(b.p(), da.p(), rows, cols);
        // The sum must be formed in double. Adding in float and widening afterwards would lose low
        // bits and fail the exact comparison below.
        TovixPalAdd2DFloatFrom2DFloatToDoubleDest(a.p(), b.p(), dd.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++)
            {
                ASSERT_EQ(da[i][j], double(b[i][j]));
                ASSERT_EQ(dd[i][j], double(a[i][j]) + double(b[i][j]));
            }
        // Four in-place steps build on the a + b already in dd: add b, add a, halve, scale by row.
        // With a = 1, b = -0.5 and row 1 (factor 1.5), dd goes 0.5, 0, 1, 0.5, 0.75, which is what
        // the formula below gives.
        TovixPalAdd2DDoubleTo2DDouble(da.p(), dd.p(), rows, cols);
        TovixPalAdd2DFloatTo2DDouble(a.p(), dd.p(), rows, cols);
        TovixPalMult2DDoubleWithScalar(dd.p(), 0.5f, rows, cols);
        TovixPalMult2DDoubleWithRowScalars(dd.p(), factors.data(), rows, cols);
        // The tolerance leaves room for double rounding only; a step rounded to float would
        // typically be off by about 1e-7.
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++)
                ASSERT_NEAR(dd[i][j], (2.0 * a[i][j] + 2.0 * b[i][j]) * 0.5 * factors[i], 1e-12);
        // Doubling is exact in binary floating point, so converting back to float must give
        // exactly 2 * b and no tolerance is needed. da still holds b, as it has only been read
        // since the conversion.
        std::vector<double> dfactors(rows + 1, 2.0);
        TovixPalMult2DDoubleWithRowScalarsToDest(da.p(), dfactors.data(), dd.p(), rows, cols);
        TovixPalConvert2DDoubleTo2DFloat(dd.p(), d.p(), rows, cols);
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++)
                ASSERT_EQ(d[i][j], 2.0f * b[i][j]);
    }
}

TEST(PalNd, FillsAndTinyNoiseOnTwoToFourDimensions)
{
    // Four different sizes, so that exchanged dimensions in a member or a call reach the wrong
    // elements.
    const int d1 = 2, d2 = 3, d3 = 5, d4 = 4;
    T_FLOAT**** f4 = nullptr;
    tTovixAlgCoreComplex**** c4 = nullptr;
    T_INT*** i3 = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc4D(&f4, d1, d2, d3, d4, sizeof(float), nullptr, nullptr), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc4D(&c4, d1, d2, d3, d4, sizeof(Cx), nullptr, nullptr), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&i3, d1, d2, d3, sizeof(T_INT), nullptr, nullptr), 0);
    for (int a = 0; a < d1; a++)
        for (int b = 0; b < d2; b++)
            for (int c = 0; c < d3; c++)
            {
                // Nonzero start values make an element that a later zero fill skips visible.
                i3[a][b][c] = 5;
                for (int e = 0; e < d4; e++)
                {
                    f4[a][b][c][e] = 3.0f;
                    c4[a][b][c][e] = Cx{3.0f, 3.0f};
                }
            }
    // f4[1] is itself a complete 3-D array, so one half can be filled alone. The last element of
    // each half is checked: 9 where the fill must reach, 3 where it must not.
    TovixPalSet3DFloatToValue(f4[1], d2, d3, d4, 9.0f);
    EXPECT_EQ(f4[1][2][4][3], 9.0f);
    EXPECT_EQ(f4[0][2][4][3], 3.0f);
    TovixPalMult3DFloatWithScalar(f4[1], 2.0f, d2, d3, d4);
    EXPECT_EQ(f4[1][0][0][0], 18.0f);
    TovixPalSet4DFloatToZero(f4, d1, d2, d3, d4);
    TovixPalSet3DIntToZero(i3, d1, d2, d3);
    // One float goes into both parts, so im is checked as well. This runs before the 4-D zero
    // fill, which then has to clear these values too.
    TovixPalSet3DComplexToComplex(c4[0], d2, d3, d4, 1.5f);
    EXPECT_EQ(c4[0][2][4][3].im, 1.5f);
    TovixPalSet4DComplexToZero(c4, d1, d2, d3, d4);
    for (int a = 0; a < d1; a++)
        for (int b = 0; b < d2; b++)
            for (int c = 0; c < d3; c++)
            {
                ASSERT_EQ(i3[a][b][c], 0);
                for (int e = 0; e < d4; e++)
                    ASSERT_TRUE(f4[a][b][c][e] == 0.0f && c4[a][b][c][e].re == 0.0f && c4[a][b][c][e].im == 0.0f);
            }
    // Tiny noise row by row continues one generator sequence.
    TovixPalSetRandomUniformState(77);
    // Restarting the generator at the same state before both calls makes them comparable. The flat
    // index of [b][c][e] is (b * 5 + c) * 4 + e, for example 31 for [1][2][3]; drawing in another
    // order would break the match.
    TovixPalSet3DComplexToTinyNoise(c4[0], d2, d3, d4);
    TovixPalSetRandomUniformState(77);
    // The size is written out as literals and must follow d2, d3 and d4 if those change.
    Cx reference[3 * 5 * 4];
    TovixPalSet1DComplexToTinyNoise(reference, d2 * d3 * d4);
    int k = 0;
    for (int b = 0; b < d2; b++)
        for (int c = 0; c < d3; c++)
            for (int e = 0; e < d4; e++, k++)
            {
                ASSERT_EQ(c4[0][b][c][e].re, reference[k].re);
                ASSERT_EQ(c4[0][b][c][e].im, reference[k].im);
                ASSERT_LE(std::fabs(c4[0][b][c][e].re), 1e-10f);
            }
    TovixAlgCoreMemmanFree4D(&f4, d1, d2, d3, d4, sizeof(float), nullptr);
    TovixAlgCoreMemmanFree4D(&c4, d1, d2, d3, d4, sizeof(Cx), nullptr);
    TovixAlgCoreMemmanFree3D(&i3, d1, d2, d3, sizeof(T_INT), nullptr);
}

TEST(PalNd, CopiesRingsAndCopies3D)
{
    const int rows = 3, R = 8;
    Array2D<float> rings(rows, R), out(rows, 5);
    Array2D<Cx> crings(rows, R), cout(rows, 5);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < R; j++)
        {
            // The value encodes its place, row in the tens and ring position in the units, so a
            // wrong result shows where it was read from.
            rings[i][j] = static_cast<float>(10 * i + j);
            crings[i][j] = Cx{static_cast<float>(10 * i + j), 0.0f};
        }
    // Reading 5 values from position 6 of a ring of 8 wraps: positions 6, 7, 0, 1, 2. Row 1
    // therefore gives 16, 17, 10, 11, 12.
    TovixPalCopy2DFloatFromRingbuffer(rings.p(), out.p(), rows, 6, 5, R);
    TovixPalCopy2DComplexFromRingbuffer(crings.p(), cout.p(), rows, 6, 5, R);
    for (int i = 0; i < rows; i++)
        for (int k = 0; k < 5; k++)
        {
            ASSERT_EQ(out[i][k], static_cast<float>(10 * i + (6 + k) % R));
            ASSERT_EQ(cout[i][k].re, out[i][k]);
        }
    // Writing 5 values from position 1 fills positions 1 to 5 and does not wrap, so the check
    // below needs no modulo.
    TovixPalCopy2DFloatToRingbuffer(out.p(), rings.p(), rows, 1, 5, R);
    for (int i = 0; i < rows; i++)
        for (int k = 0; k < 5; k++)
            ASSERT_EQ(rings[i][1 + k], out[i][k]);

    T_FLOAT*** s3 = nullptr;
    T_FLOAT*** d3 = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&s3, 2, 3, 9, sizeof(float), nullptr, nullptr), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&d3, 2, 3, 9, sizeof(float), nullptr, nullptr), 0);
    for (int a = 0; a < 2; a++)
        for (int b = 0; b < 3; b++)
            for (int c = 0; c < 9; c++)
                s3[a][b][c] = static_cast<float>(a * 100 + b * 10 + c);
    // Copy followed by add must give exactly twice the source, which shows that the copy replaced
    // the old contents of d3 and that the add accumulated.
    TovixPalCopy3DFloat(s3, d3, 2, 3, 9);
    TovixPalAdd3DFloatTo3DFloat(s3, d3, 2, 3, 9);
    for (int a = 0; a < 2; a++)
        for (int b = 0; b < 3; b++)
            for (int c = 0; c < 9; c++)
                ASSERT_EQ(d3[a][b][c], 2.0f * s3[a][b][c]);
    // The same maximum is placed twice, far above the other values (at most 256). The indices must
    // name the first one in row order, [0][1][1], not the one written first.
    d3[1][2][3] = 5000.0f;
    d3[0][1][1] = 5000.0f;
    int i1 = -1, i2 = -1, i3 = -1;
    EXPECT_EQ(TovixPalGetMaxValAndIndex3DFloat(d3, 2, 3, 9, &i1, &i2, &i3), 5000.0f);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 1);
    EXPECT_EQ(i3, 1);
    TovixAlgCoreMemmanFree3D(&s3, 2, 3, 9, sizeof(float), nullptr);
    TovixAlgCoreMemmanFree3D(&d3, 2, 3, 9, sizeof(float), nullptr);
}

TEST(PalNd, ReductionsAndSearches)
{
    Array2D<float> m(2, 2);
    // The maximum 5 stands at [0][1] and [1][0]. Row order finds [0][1] first; a scan by columns
    // would report [1][0].
    m[0][0] = 1;
    m[0][1] = 5;
    m[1][0] = 5;
    m[1][1] = 2;
    int row = -1, col = -1;
    EXPECT_EQ(TovixPalGetMaxValAndIndex2DFloat(m.p(), 2, 2, &row, &col), 5.0f);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(TovixPalGetMax2DFloat(m.p(), 2, 2), 5.0f);
    EXPECT_EQ(TovixPalGetMin2DFloat(m.p(), 2, 2), 1.0f);

    Array2D<T_INT> im(3, 4);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++)
            im[i][j] = (i * 7 + j * 3) % 5 - 2;
    EXPECT_EQ(TovixPalGetMax2DInt(im.p(), 3, 4), 2);
    EXPECT_EQ(TovixPalGetMin2DInt(im.p(), 3, 4), -2);
    // Empty arrays are not read (a 0-row array has no row pointer).
    EXPECT_EQ(TovixPalGetMax2DInt(nullptr, 0, 4), 0);
    // An empty array has the defined maximum 0, and the null pointer must not be followed.
    EXPECT_EQ(TovixPalGetMax2DFloat(nullptr, 0, 0), 0.0f);
    EXPECT_EQ(TovixPalGetMaxValAndIndex2DFloat(nullptr, 0, 3, &row, &col), 0.0f);

    Array2D<Cx> c(2, 2);
    // The squared magnitudes are 1, 4 in row 0 and 9, 0 in row 1. Summed over rows this gives 10
    // and 4 per bin, summed along each row 5 and 9.
    c[0][0] = Cx{1, 0};
    c[0][1] = Cx{0, 2};
    c[1][0] = Cx{3, 0};
    c[1][1] = Cx{0, 0};
    float perBin[2], perRow[2];
    TovixPalSumUpSquaredAbsOverRows2DComplex(c.p(), perBin, 2, 2);
    TovixPalSumUpSquaredAbsPerRow2DComplex(c.p(), perRow, 2, 2);
    EXPECT_EQ(perBin[0], 10.0f);
    EXPECT_EQ(perBin[1], 4.0f);
    EXPECT_EQ(perRow[0], 5.0f);
    EXPECT_EQ(perRow[1], 9.0f);
    // The preset 7 proves that the call writes a 0 for a row without elements. The call with 0
    // rows below must likewise replace the 10 left in perBin[0].
    perRow[0] = 7.0f;
    TovixPalSumUpSquaredAbsPerRow2DComplex(c.p(), perRow, 1, 0);
    EXPECT_EQ(perRow[0], 0.0f);
    TovixPalSumUpSquaredAbsOverRows2DComplex(c.p(), perBin, 0, 2);
    EXPECT_EQ(perBin[0], 0.0f);

    // Longer rows against a double reference of the power.
    Array2D<Cx> big(3, 513);
    Values v;
    for (int i = 0; i < 3; i++)
        v.fill(big[i], 513, -1, 1);
    float rowsOut[3];
    TovixPalSumUpSquaredAbsPerRow2DComplex(big.p(), rowsOut, 3, 513);
    for (int i = 0; i < 3; i++)
    {
        double s = 0;
        for (int j = 0; j < 513; j++)
            s += double(big[i][j].re) * big[i][j].re + double(big[i][j].im) * big[i][j].im;
        // The powers are not negative, so nothing cancels and the rounding error stays relative to
        // the sum: roughly one roundoff per addition of 513 terms, plus two for forming each term.
        EXPECT_NEAR(rowsOut[i], s, 515 * kFloatEps * s);
    }

    // Subtract with cols 0 does nothing and reports nothing for any rows.
    MessageCapture capture;
    // c has only two rows although 5 are passed, so rows 2 to 4 must not be touched.
    TovixPalSubtract2DComplexFrom2DComplexToDest(c.p(), c.p(), c.p(), 5, 0);
    EXPECT_TRUE(capture.entries().empty());
}

TEST(PalWindow, FlatTopAndHann)
{
    // FTSRS at N = 4: w[0] = 1 - 1.93 + 1.29 - 0.388 + 0.028 = 0, w[2] = 4.636.
    float w4[4];
    TovixPalSet1DFloatToFlatTopWindow5(w4, 4);
    EXPECT_NEAR(w4[0], 0.0f, 1e-6f);
    // At the centre the cosines alternate between 1 and -1 like the coefficient signs, so the
    // magnitudes add up: 1 + 1.93 + 1.29 + 0.388 + 0.028 = 4.636.
    EXPECT_NEAR(w4[2], 4.636f, 4e-6f);
    // Periodic and symmetric, against the double formula, at several lengths.
    const double hft[] = {1.0, -1.96760033, 1.57983607, -0.81123644, 0.22583558, -0.02773848, 0.0009036};
    for (int n : {2, 7, 64, 257, 1024})
    {
        SCOPED_TRACE(n);
        std::vector<float> w(n);
        TovixPalSet1DFloatToFlatTopWindow(w.data(), n);
        EXPECT_NEAR(w[0], 0.0f, 2e-6f);
        if (n % 2 == 0)
        {
            // Sum of the magnitudes of the seven coefficients. Only an even length has a sample
            // exactly at the centre, hence the condition.
            EXPECT_NEAR(w[n / 2], 5.6131505f, 4e-6f);
        }
        for (int i = 0; i < n; i++)
        {
            double ref = 0;
            for (int k = 0; k < 7; k++)
                ref += hft[k] * std::cos(k * 2.0 * M_PI * i / n);
            // cosines in float: error about 7 terms x 2 (coefficient) x eps x |k x|
            ASSERT_NEAR(w[i], ref, 2e-5) << i;
            if (i > 0)
            {
                // The window has period n, so sample i mirrors n - i. Index 0 is left out because
                // its partner would be w[n], past the end.
                ASSERT_NEAR(w[i], w[n - i], 2e-5) << i;
            }
        }
    }
    // The expected shape is sin^2(pi * (i + 1) / (n + 1)), which leaves out the zero end points: n
    // = 3 gives 0.5, 1, 0.5 and n = 1 gives 1.
    float hann3[3], hann1[1];
    TovixPalSet1DFloatToHannWindow(hann3, 3);
    TovixPalSet1DFloatToHannWindow(hann1, 1);
    EXPECT_NEAR(hann3[0], 0.5f, 1e-6f);
    EXPECT_NEAR(hann3[1], 1.0f, 1e-6f);
    EXPECT_NEAR(hann3[2], 0.5f, 1e-6f);
    EXPECT_NEAR(hann1[0], 1.0f, 1e-6f);
    std::vector<float> hann(257);
    TovixPalSet1DFloatToHannWindow(hann.data(), 257);
    for (int i = 0; i < 257; i++)
    {
        const double s = std::sin(M_PI * (i + 1) / 258.0);
        ASSERT_NEAR(hann[i], s * s, 2e-6) << i;
        // The smallest value, at the two ends, is about 1.5e-4, so a zero here would mean that an
        // end point was included.
        ASSERT_GT(hann[i], 0.0f);
    }
    // Zero and negative lengths must return without writing to the buffer.
    float untouched[1] = {7.0f};
    TovixPalSet1DFloatToHannWindow(untouched, 0);
    TovixPalSet1DFloatToFlatTopWindow(untouched, -3);
    EXPECT_EQ(untouched[0], 7.0f);
}
