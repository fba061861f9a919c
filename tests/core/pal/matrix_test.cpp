/*
 * Checks the float matrix routines against closed forms worked by hand, a double-precision triple
 * loop, and numpy run as a separate python3 process. Test matrices live in Mat, whose row pointers
 * go to the routines as float**, and are filled from literal values or by randomMat with a fixed
 * seed, so that a run can be repeated. expectMatrix compares a Mat with a flat row-major list of
 * doubles, the form that both productDouble and numpy return. Routines that overwrite their input
 * get a second copy of it, so that the original is still there to compare with.
 */
#include "core/pal/matrix.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// A rows x cols float matrix as row pointers.  Every row starts 4 bytes past
// a 16-byte boundary, like the rows of the core's arrays.
struct Mat
{
    int rows = 0;
    int cols = 0;
    // Owns the floats that ptr leads into, so it must not be resized after construction.
    std::vector<float> storage;
    std::vector<float*> ptr;

    // Values are taken row by row; a list shorter than r * c leaves the remaining elements at 0,
    // and surplus values are ignored.
    Mat(int r, int c, std::initializer_list<float> values = {}) : rows(r), cols(c)
    {
        // The stride is a multiple of 4 floats (16 bytes), so all rows share one alignment, with
        // at least 4 floats to spare for the shift by one: 3 columns give a stride of 8, 5 columns
        // give 12.
        const int stride = ((c + 3) / 4 + 1) * 4;
        // The 8 extra floats cover the up to 3 skipped to reach the boundary and the 1 by which
        // the rows are shifted.
        storage.assign(static_cast<size_t>(r) * stride + 8, 0.0f);
        float* base = storage.data();
        while (reinterpret_cast<uintptr_t>(base) % 16 != 0)
            base++;
        for (int i = 0; i < r; i++)
            ptr.push_back(base + 1 + static_cast<size_t>(i) * stride);
        auto it = values.begin();
        for (int i = 0; i < r && it != values.end(); i++)
            for (int j = 0; j < c && it != values.end(); j++)
                ptr[i][j] = *it++;
    }
    // A copied ptr would still lead into the storage of the source object, so tests that need a
    // second copy fill a new Mat.
    Mat(const Mat&) = delete;
    Mat(Mat&&) = default;  // the storage moves with its row pointers
    float** p() { return ptr.data(); }
    float& operator()(int i, int j) { return ptr[i][j]; }
};

// The same shape and seed give the same matrix again; SvdRebuildsRandomMatrices uses this to keep
// an original beside the matrix that the routine overwrites.
Mat randomMat(int r, int c, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    Mat m(r, c);
    for (int i = 0; i < r; i++)
        for (int j = 0; j < c; j++)
            m(i, j) = dist(gen);
    return m;
}

// Product in double precision as the reference for the float routines.
std::vector<double> productDouble(Mat& a, bool transA, Mat& b, bool transB, int rows, int cols, int inner)
{
    std::vector<double> c(static_cast<size_t>(rows) * cols, 0.0);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
        {
            double s = 0.0;
            // A transposed operand is read with its indices swapped, so A is stored as inner x
            // rows when transA is set, and B as cols x inner when transB is set. Widening the
            // factors first makes each product exact, since two 24-bit mantissas fit into a
            // double.
            for (int k = 0; k < inner; k++)
                s += double(transA ? a(k, i) : a(i, k)) * double(transB ? b(j, k) : b(k, j));
            c[static_cast<size_t>(i) * cols + j] = s;
        }
    return c;
}

// Runs a numpy script reading a matrix from a file; returns the numbers it prints.
std::vector<double> numpy(const std::string& expression, Mat& a)
{
    // One file per process and call: CTest runs the cases in parallel.
    static int counter = 0;
    const std::string path = ::testing::TempDir() + "/tovix_matrix_" + std::to_string(getpid()) + "_" +
                             std::to_string(counter++) + ".txt";
    {
        // The enclosing block closes the stream, which flushes the file before python opens it.
        std::ofstream out(path);
        // Nine significant digits are enough to bring a float back unchanged from its decimal
        // text.
        out.precision(9);
        for (int i = 0; i < a.rows; i++)
        {
            for (int j = 0; j < a.cols; j++)
                out << a(i, j) << ' ';
            out << '\n';
        }
    }
    // The expression refers to the matrix as A and sits inside a double-quoted shell argument, so
    // it must not contain double quotes. ndmin=2 keeps a one-row matrix two-dimensional, and
    // np.ravel flattens the result in row-major order, as expectMatrix needs it.
    const std::string command = "/usr/bin/python3 -c \"import numpy as np; A = np.loadtxt('" + path +
                                "', ndmin=2); print(' '.join(repr(float(v)) for v in np.ravel(" + expression +
                                ")))\"";
    std::vector<double> values;
    std::string text;
    if (runCommand(command, &text) == -1)
        return values;
    std::remove(path.c_str());
    std::istringstream in(text);
    double v;
    // Reading stops at the first token that is not a number, so a script that fails yields a short
    // or empty list.
    while (in >> v)
        values.push_back(v);
    return values;
}

void expectMatrix(Mat& m, const std::vector<double>& expected, double tol)
{
    // The size check guards the indexing below. It returns from this helper only; the calling test
    // goes on, already marked as failed.
    ASSERT_EQ(expected.size(), static_cast<size_t>(m.rows) * m.cols);
    for (int i = 0; i < m.rows; i++)
        for (int j = 0; j < m.cols; j++)
            EXPECT_NEAR(m(i, j), expected[static_cast<size_t>(i) * m.cols + j], tol) << "at " << i << "," << j;
}

}  // namespace

TEST(Matrix, IdentityAndTransposes)
{
    // Filled with 5, so that the zeros off the diagonal must really be written.
    Mat a(3, 3, {5, 5, 5, 5, 5, 5, 5, 5, 5});
    TovixPalSet2DFloatToIdentity(a.p(), 3);
    expectMatrix(a, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);

    // count = 3, n = 2: a 2 x 3 source becomes a 3 x 2 destination.
    Mat s(2, 3, {1, 2, 3, 4, 5, 6});
    Mat d(3, 2);
    TovixPalTranspose2DFloat(s.p(), d.p(), 3, 2);
    expectMatrix(d, {1, 4, 2, 5, 3, 6}, 0.0);

    // Each imaginary part is the negated real part, so a conjugating transpose would show as a
    // wrong sign.
    std::vector<tTovixAlgCoreComplex> cs = {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {6, -6}};
    std::vector<tTovixAlgCoreComplex> cd(6);
    // The row pointers cut the flat vectors into a 2 x 3 source and a 3 x 2 destination.
    tTovixAlgCoreComplex* srcRows[2] = {&cs[0], &cs[3]};
    tTovixAlgCoreComplex* dstRows[3] = {&cd[0], &cd[2], &cd[4]};
    TovixPalTranspose2DComplex(srcRows, dstRows, 3, 2);
    const float expectedRe[6] = {1, 4, 2, 5, 3, 6};
    for (int k = 0; k < 6; k++)
    {
        EXPECT_EQ(cd[k].re, expectedRe[k]);
        EXPECT_EQ(cd[k].im, -expectedRe[k]);  // not conjugated
    }
}

TEST(Matrix, ProductsAgreeWithDoublePrecision)
{
    // Sums of `inner` products of values in [-1, 1]: float error <= inner * eps.
    const int rows = 5, cols = 7, inner = 9;
    // 9 * 1.2e-7 * 2 is about 2.2e-6, twice the bound named above.
    const double tol = inner * 1.2e-7 * 2;
    Mat a = randomMat(rows, inner, 1);
    Mat b = randomMat(inner, cols, 2);
    Mat c(rows, cols);
    TovixPalMatrixMult2DFloatToDest(a.p(), b.p(), c.p(), rows, cols, inner);
    expectMatrix(c, productDouble(a, false, b, false, rows, cols, inner), tol);

    // c is reused for the next products, so a routine that added to its destination instead of
    // overwriting it would fail here.
    Mat at = randomMat(inner, rows, 3);
    TovixPalMatrixTransposedMult2DFloatToDest(at.p(), b.p(), c.p(), rows, cols, inner);
    expectMatrix(c, productDouble(at, true, b, false, rows, cols, inner), tol);

    Mat bt = randomMat(cols, inner, 4);
    TovixPalMatrixMultTransposed2DFloatToDest(a.p(), bt.p(), c.p(), rows, cols, inner);
    expectMatrix(c, productDouble(a, false, bt, true, rows, cols, inner), tol);

    Mat sa = randomMat(6, 6, 5), sb = randomMat(6, 6, 6), sc(6, 6);
    TovixPalMatrixMultSquare2DFloatToDest(sa.p(), sb.p(), sc.p(), 6);
    expectMatrix(sc, productDouble(sa, false, sb, false, 6, 6, 6), 6 * 1.2e-7 * 2);

    // The reference loop needs a one-column Mat, whose elements lie a stride apart, while the
    // routine takes a contiguous array; xv holds the same values packed.
    Mat x = randomMat(inner, 1, 7);
    std::vector<float> xv(inner), y(rows);
    for (int k = 0; k < inner; k++)
        xv[k] = x(k, 0);
    TovixPalMatrixVectorMult2DFloatToDest(a.p(), xv.data(), y.data(), rows, inner);
    const std::vector<double> ref = productDouble(a, false, x, false, rows, 1, inner);
    for (int i = 0; i < rows; i++)
        EXPECT_NEAR(y[i], ref[i], tol);
}

TEST(Matrix, CholeskyAndInverseOfTheTwoByTwoExample)
{
    // By hand: l00 = sqrt(4) = 2, l10 = 2 / 2 = 1, l11 = sqrt(3 - 1) = sqrt(2). The factor
    // replaces A, and the element above the diagonal becomes 0.
    Mat a(2, 2, {4, 2, 2, 3});
    ASSERT_EQ(TovixPalCholesky2DFloat(a.p(), 2), 0);
    expectMatrix(a, {2, 0, 1, std::sqrt(2.0)}, 1e-6);

    Mat d(2, 2);
    // Takes the factor now held in a, not the original matrix. With determinant 4 * 3 - 2 * 2 = 8
    // the inverse is {3, -2, -2, 4} / 8.
    ASSERT_EQ(TovixPalCholeskyInverse2DFloat(d.p(), a.p(), 2), 0);
    expectMatrix(d, {0.375, -0.25, -0.25, 0.5}, 1e-6);

    Mat notPosDef(2, 2, {1, 2, 2, 1});
    // The second pivot is 1 - 2 * 2 = -3, so no real factor exists and the status is 1.
    EXPECT_EQ(TovixPalCholesky2DFloat(notPosDef.p(), 2), 1);

    // A singular matrix: zero pivot in the last row is caught by the inverse.
    Mat singular(2, 2, {1, 1, 1, 1});
    // The last pivot is 1 - 1 * 1 = 0 and the status is still 0, so a caller that goes on to
    // invert must check the second status too.
    EXPECT_EQ(TovixPalCholesky2DFloat(singular.p(), 2), 0);
    Mat dummy(2, 2);
    EXPECT_EQ(TovixPalCholeskyInverse2DFloat(dummy.p(), singular.p(), 2), 1);
    // A zero pivot before the last row is caught by the factorisation.
    Mat zeroFirst(2, 2, {0, 1, 1, 1});
    EXPECT_EQ(TovixPalCholesky2DFloat(zeroFirst.p(), 2), 1);
}

TEST(Matrix, CholeskyReadsOnlyTheUpperTriangleAndMatchesNumpy)
{
    const int n = 6;
    Mat r = randomMat(n, n, 11);
    Mat s(n, n);
    // S = R R^T + n I is well conditioned (condition number below ~10).
    TovixPalMatrixMultTransposed2DFloatToDest(r.p(), r.p(), s.p(), n, n, n);
    // R R^T has no negative eigenvalues, so adding n to the diagonal lifts them all to at least 6,
    // up to rounding.
    for (int i = 0; i < n; i++)
        s(i, i) += n;
    const std::vector<double> ref = numpy("np.linalg.cholesky(A)", s);
    Mat f(n, n);
    // A value of 1e9 would swamp the result if the routine read it, and the factor must also
    // overwrite it.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            f(i, j) = j >= i ? s(i, j) : 1e9f;  // garbage below the diagonal
    ASSERT_EQ(TovixPalCholesky2DFloat(f.p(), n), 0);
    expectMatrix(f, ref, 1e-5);
}

TEST(Matrix, InvertPosDefInPlaceAndToDest)
{
    const int n = 6;
    Mat r = randomMat(n, n, 12);
    Mat s(n, n), w(n, n), d(n, n), check(n, n);
    TovixPalMatrixMultTransposed2DFloatToDest(r.p(), r.p(), s.p(), n, n, n);
    for (int i = 0; i < n; i++)
        s(i, i) += n;
    {
        Mat fresh(n, n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                fresh(i, j) = s(i, j);
        ASSERT_EQ(TovixPalInvertPosDef2DFloat(fresh.p(), w.p(), d.p(), n), 0);
        // S times its computed inverse must give the identity; this needs no outside reference.
        TovixPalMatrixMultSquare2DFloatToDest(fresh.p(), d.p(), check.p(), n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                EXPECT_NEAR(check(i, j), i == j ? 1.0 : 0.0, 1e-5);
        // Source unchanged when D is not S.
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                EXPECT_EQ(fresh(i, j), s(i, j));
    }
    // In place: D = S.
    Mat inPlace(n, n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            inPlace(i, j) = s(i, j);
    // w is scratch space and must stay a matrix of its own even when source and destination are
    // the same.
    ASSERT_EQ(TovixPalInvertPosDef2DFloat(inPlace.p(), w.p(), inPlace.p(), n), 0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            EXPECT_FLOAT_EQ(inPlace(i, j), d(i, j));

    // Failure leaves D untouched.
    Mat bad(2, 2, {1, 2, 2, 1}), w2(2, 2), d2(2, 2, {7, 7, 7, 7});
    EXPECT_EQ(TovixPalInvertPosDef2DFloat(bad.p(), w2.p(), d2.p(), 2), 1);
    expectMatrix(d2, {7, 7, 7, 7}, 0.0);
}

TEST(Matrix, PseudoInverseClosedForms)
{
    {
        // For a single row the pseudo-inverse is the transpose divided by the squared length: 3 /
        // 25 = 0.12 and 4 / 25 = 0.16.
        Mat a(1, 2, {3, 4}), q(1, 1), d(2, 1);
        EXPECT_EQ(TovixPalPseudoInverse2DFloat(a.p(), q.p(), d.p(), 1, 2), 0);
        expectMatrix(d, {0.12, 0.16}, 1e-6);
    }
    {
        // The columns are orthonormal, so the pseudo-inverse is simply the transpose.
        Mat a(3, 2, {1, 0, 0, 1, 0, 0}), q(2, 2), d(2, 3);
        EXPECT_EQ(TovixPalPseudoInverse2DFloat(a.p(), q.p(), d.p(), 3, 2), 0);
        expectMatrix(d, {1, 0, 0, 0, 1, 0}, 1e-6);
    }
    {
        // The explicit forms refuse the other shape and leave D alone.
        Mat a(1, 2, {3, 4}), q(2, 2), d(2, 1, {9, 9});
        EXPECT_EQ(TovixPalPseudoInverseTall2DFloat(a.p(), q.p(), d.p(), 1, 2), 1);
        expectMatrix(d, {9, 9}, 0.0);
        Mat t(3, 2, {1, 0, 0, 1, 0, 0}), d3(2, 3, {9, 9, 9, 9, 9, 9});
        EXPECT_EQ(TovixPalPseudoInverseWide2DFloat(t.p(), q.p(), d3.p(), 3, 2), 1);
        expectMatrix(d3, {9, 9, 9, 9, 9, 9}, 0.0);
    }
    {
        // Rank deficient: a defined all-zero result, never NaN.
        Mat a(3, 2, {1, 2, 2, 4, 3, 6}), q(2, 2), d(2, 3, {9, 9, 9, 9, 9, 9});
        // The second column is twice the first, so A^T A = {14, 28, 28, 56} has determinant 0.
        // Unlike a refused shape, this failure overwrites D.
        EXPECT_EQ(TovixPalPseudoInverse2DFloat(a.p(), q.p(), d.p(), 3, 2), 1);
        expectMatrix(d, {0, 0, 0, 0, 0, 0}, 0.0);
    }
}

TEST(Matrix, PseudoInverseOfRandomMatricesMatchesNumpy)
{
    struct Shape
    {
        int rows, cols;
        unsigned seed;
    };
    for (const Shape& shape : {Shape{7, 4, 21}, Shape{3, 6, 22}, Shape{5, 5, 23}})
    {
        SCOPED_TRACE(std::to_string(shape.rows) + "x" + std::to_string(shape.cols));
        Mat a = randomMat(shape.rows, shape.cols, shape.seed);
        // The scratch matrix is square in the smaller dimension, the size of the normal equations
        // for either shape.
        const int small = std::min(shape.rows, shape.cols);
        Mat q(small, small), d(shape.cols, shape.rows);
        EXPECT_EQ(TovixPalPseudoInverse2DFloat(a.p(), q.p(), d.p(), shape.rows, shape.cols), 0);
        // numpy reads A after the call, so the match also depends on the routine leaving its
        // source unchanged.
        const std::vector<double> ref = numpy("np.linalg.pinv(A)", a);
        // The normal equations square the condition number (random 7x4
        // matrices: kappa^2 ~ 10-100), so float results hold ~1e-5 relative.
        expectMatrix(d, ref, 2e-4);
    }
}

TEST(Matrix, SvdOfDiagonalSortsAndSwapsColumns)
{
    Mat a(2, 2, {1, 0, 0, 3}), v(2, 2);
    float w[2], su[2], sv[2];
    // U replaces A. The values 1 and 3 come out as 3 and 1, so the columns of U and V have to be
    // swapped along with them.
    TovixPalSvd2DFloat(a.p(), w, v.p(), su, sv, 2, 2, 30);
    EXPECT_NEAR(w[0], 3.0f, 1e-6);
    EXPECT_NEAR(w[1], 1.0f, 1e-6);
    // Column 0 of U and V is e2, column 1 is e1 (up to the sign rule).
    EXPECT_NEAR(std::fabs(a(1, 0)), 1.0f, 1e-6);
    EXPECT_NEAR(std::fabs(a(0, 1)), 1.0f, 1e-6);
    EXPECT_NEAR(std::fabs(v(1, 0)), 1.0f, 1e-6);
    EXPECT_NEAR(std::fabs(v(0, 1)), 1.0f, 1e-6);
    EXPECT_NEAR(a(0, 0), 0.0f, 1e-6);
    EXPECT_NEAR(v(0, 0), 0.0f, 1e-6);
    for (int k = 0; k < 2; k++)
    {
        int negative = 0;
        for (int i = 0; i < 2; i++)
            negative += (a(i, k) < 0) + (v(i, k) < 0);
        // Column k of U and V together has 4 entries, of which at most half may be negative.
        EXPECT_LE(negative, 2);
    }
}

TEST(Matrix, SvdRebuildsRandomMatrices)
{
    struct Shape
    {
        int m, n;
        unsigned seed;
    };
    for (const Shape& shape : {Shape{8, 5, 31}, Shape{8, 5, 32}, Shape{5, 5, 33}, Shape{12, 3, 34}, Shape{3, 5, 35}})
    {
        const int m = shape.m, n = shape.n;
        SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n) + " seed " + std::to_string(shape.seed));
        Mat original = randomMat(m, n, shape.seed);
        // Drawn with the same seed as original, because the routine overwrites this copy with U.
        Mat u = randomMat(m, n, shape.seed);
        Mat v(n, n);
        std::vector<float> w(n), su(m), sv(n);
        TovixPalSvd2DFloat(u.p(), w.data(), v.p(), su.data(), sv.data(), m, n, 30);

        for (int k = 1; k < n; k++)
            EXPECT_GE(w[k - 1], w[k]);
        for (int k = 0; k < n; k++)
            EXPECT_GE(w[k], 0.0f);

        // A = U diag(w) V^T within 1e-4 (float SVD error ~ n eps ||A||).
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
            {
                double s = 0.0;
                for (int k = 0; k < n; k++)
                    s += double(u(i, k)) * w[k] * v(j, k);
                EXPECT_NEAR(s, original(i, j), 1e-4) << i << "," << j;
            }
        // V is orthogonal.
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
            {
                double s = 0.0;
                for (int k = 0; k < n; k++)
                    s += double(v(k, a)) * v(k, b);
                EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 1e-5);
            }
        // The sign rule.
        for (int k = 0; k < n; k++)
        {
            int negative = 0;
            for (int i = 0; i < m; i++)
                negative += u(i, k) < 0;
            for (int j = 0; j < n; j++)
                negative += v(j, k) < 0;
            EXPECT_LE(negative, (m + n) / 2);
        }
        // Singular values against numpy (padded with zeros when m < n).
        std::vector<double> ref = numpy("np.linalg.svd(A, compute_uv=False)", original);
        // numpy returns min(m, n) values, 3 for the 3 x 5 shape, while w has n = 5 entries.
        ref.resize(n, 0.0);
        // The tolerance grows with the largest singular value, since the rounding error of all of
        // them scales with the size of the matrix.
        for (int k = 0; k < n; k++)
            EXPECT_NEAR(w[k], ref[k], 1e-5 * (1.0 + ref[0]));
    }
}

TEST(Matrix, SvdWithoutSweepsStillReturns)
{
    // A limit of 0 skips the QR sweeps; the routine returns with finite values.
    Mat u = randomMat(4, 3, 41), v(3, 3);
    float w[3], su[4], sv[3];
    TovixPalSvd2DFloat(u.p(), w, v.p(), su, sv, 4, 3, 0);
    for (float x : w)
        EXPECT_TRUE(std::isfinite(x));
    // The zero matrix decomposes to zero singular values.
    Mat z(3, 3), vz(3, 3);
    float wz[3], suz[3], svz[3];
    TovixPalSvd2DFloat(z.p(), wz, vz.p(), suz, svz, 3, 3, 30);
    for (float x : wz)
        EXPECT_EQ(x, 0.0f);
}
