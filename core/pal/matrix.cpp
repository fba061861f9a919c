/*
 * Multiplies, transposes, factorises and inverts dense matrices held as arrays of row pointers,
 * and splits them into singular values and vectors. Inversion goes through a Cholesky factor of a
 * copy; the pseudo-inverses form the smaller Gram matrix, invert it that way and multiply by the
 * transposed input. The singular value decomposition is a fixed chain of stages, each of which
 * reads what the one before left in the caller's arrays. Work space comes from the caller, and
 * some destinations serve as scratch before they receive their result.
 */
#include "core/pal/matrix.h"

#include <cmath>

namespace
{

// Copies an n x n matrix row by row (source and destination distinct).
void copySquare(T_FLOAT** ppfS, T_FLOAT** ppfD, T_INT n)
{
    for (T_INT i = 0; i < n; i++)
    {
        const T_FLOAT* pfS = ppfS[i];
        T_FLOAT* pfD = ppfD[i];
        for (T_INT j = 0; j < n; j++)
        {
            pfD[j] = pfS[j];
        }
    }
}

void setZero(T_FLOAT** ppfD, T_INT rows, T_INT cols)
{
    for (T_INT i = 0; i < rows; i++)
    {
        for (T_INT j = 0; j < cols; j++)
        {
            ppfD[i][j] = 0.0f;
        }
    }
}

// sqrt(a^2 + b^2) without destructive overflow or underflow: the larger
// magnitude stays outside the root.
T_FLOAT hypotenuse(T_FLOAT a, T_FLOAT b)
{
    const T_FLOAT fAbsA = std::fabs(a);
    const T_FLOAT fAbsB = std::fabs(b);
    // Dividing by the larger magnitude keeps q at most 1. For 3e20 and 4e20 the squares would
    // overflow a float, whereas here q = 0.75 and the result is 4e20 * 1.25 = 5e20.
    if (fAbsA > fAbsB)
    {
        const T_FLOAT q = fAbsB / fAbsA;
        return fAbsA * std::sqrt(1.0f + q * q);
    }
    // The larger magnitude is 0, so both are; this avoids 0 / 0.
    if (fAbsB == 0.0f)
    {
        return 0.0f;
    }
    const T_FLOAT q = fAbsA / fAbsB;
    return fAbsB * std::sqrt(1.0f + q * q);
}

// |a| with the sign of b.
T_FLOAT withSignOf(T_FLOAT a, T_FLOAT b)
{
    // A zero b counts as positive, so the result is 0 only when a is.
    return b >= 0.0f ? std::fabs(a) : -std::fabs(a);
}

}  // namespace

void TovixPalSet2DFloatToIdentity(T_FLOAT** ppfA, T_INT n)
{
    for (T_INT i = 0; i < n; i++)
    {
        for (T_INT j = 0; j < n; j++)
        {
            ppfA[i][j] = (i == j) ? 1.0f : 0.0f;
        }
    }
}

// D has count rows and n columns, S the reverse. The two must be distinct: in place, D[0][1] would
// overwrite the element that D[1][0] still needs.
void TovixPalTranspose2DFloat(T_FLOAT** ppfS, T_FLOAT** ppfD, T_INT count, T_INT n)
{
    for (T_INT i = 0; i < count; i++)
    {
        for (T_INT j = 0; j < n; j++)
        {
            ppfD[i][j] = ppfS[j][i];
        }
    }
}

void TovixPalTranspose2DComplex(tTovixAlgCoreComplex** ppcS, tTovixAlgCoreComplex** ppcD, T_INT count, T_INT n)
{
    for (T_INT i = 0; i < count; i++)
    {
        for (T_INT j = 0; j < n; j++)
        {
            ppcD[i][j] = ppcS[j][i];
        }
    }
}

// A is rows x inner and B is inner x cols. C must not share storage with either, because finished
// elements are stored while later sums still read both inputs.
void TovixPalMatrixMult2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT rows, T_INT cols,
                                     T_INT inner)
{
    for (T_INT i = 0; i < rows; i++)
    {
        const T_FLOAT* pfA = ppfA[i];
        for (T_INT j = 0; j < cols; j++)
        {
            T_FLOAT fSum = 0.0f;
            for (T_INT k = 0; k < inner; k++)
            {
                fSum += pfA[k] * ppfB[k][j];
            }
            ppfC[i][j] = fSum;
        }
    }
}

// Forms A^T B without storing the transpose: rows counts the columns of A, and inner is the row
// count shared by A and B.
void TovixPalMatrixTransposedMult2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT rows,
                                               T_INT cols, T_INT inner)
{
    for (T_INT i = 0; i < rows; i++)
    {
        for (T_INT j = 0; j < cols; j++)
        {
            T_FLOAT fSum = 0.0f;
            for (T_INT k = 0; k < inner; k++)
            {
                fSum += ppfA[k][i] * ppfB[k][j];
            }
            ppfC[i][j] = fSum;
        }
    }
}

// Forms A B^T, where cols counts the rows of B. Each element is the dot product of two rows, so
// both operands are read along contiguous memory.
void TovixPalMatrixMultTransposed2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT rows,
                                               T_INT cols, T_INT inner)
{
    for (T_INT i = 0; i < rows; i++)
    {
        const T_FLOAT* pfA = ppfA[i];
        for (T_INT j = 0; j < cols; j++)
        {
            const T_FLOAT* pfB = ppfB[j];
            T_FLOAT fSum = 0.0f;
            for (T_INT k = 0; k < inner; k++)
            {
                fSum += pfA[k] * pfB[k];
            }
            ppfC[i][j] = fSum;
        }
    }
}

void TovixPalMatrixMultSquare2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT n)
{
    TovixPalMatrixMult2DFloatToDest(ppfA, ppfB, ppfC, n, n, n);
}

// Y must not overlap X, since every row reads the whole of X.
void TovixPalMatrixVectorMult2DFloatToDest(T_FLOAT** ppfA, const T_FLOAT* pfX, T_FLOAT* pfY, T_INT rows,
                                           T_INT cols)
{
    for (T_INT i = 0; i < rows; i++)
    {
        const T_FLOAT* pfA = ppfA[i];
        T_FLOAT fSum = 0.0f;
        for (T_INT k = 0; k < cols; k++)
        {
            fSum += pfA[k] * pfX[k];
        }
        pfY[i] = fSum;
    }
}

// Replaces A by the lower factor L with A = L L^T, reading just the upper triangle of the input.
// For {4, 2; 2, 5} the first pivot is 2, the element below it 2 / 2 = 1, and the last pivot sqrt(5
// - 1) = 2. A return of 1 leaves A partly overwritten.
int TovixPalCholesky2DFloat(T_FLOAT** ppfA, T_INT n)
{
    for (T_INT i = 0; i < n; i++)
    {
        T_FLOAT fPivot = 0.0f;
        for (T_INT j = i; j < n; j++)
        {
            // The factor is written below the diagonal while the upper
            // triangle still holds the input: A[i][j] (j >= i) is unread so far.
            T_FLOAT c = ppfA[i][j];
            // Removes the share of the columns of L already finished; these lie left of column i,
            // in the triangle that has been written.
            for (T_INT k = 0; k < i; k++)
            {
                c -= ppfA[i][k] * ppfA[j][k];
            }
            if (j == i)
            {
                // Negated test so that a NaN radicand is refused as well.
                if (!(c >= 0.0f))
                {
                    return 1;
                }
                fPivot = std::sqrt(c);
                ppfA[i][i] = fPivot;
            }
            else
            {
                // A zero pivot is refused only when an element below must be divided by it. A zero
                // in the last position therefore passes, as for {1, 1; 1, 1}, and it is the
                // inversion that rejects it.
                if (fPivot == 0.0f)
                {
                    return 1;
                }
                ppfA[j][i] = c / fPivot;
            }
        }
    }
    // Clears the leftovers of the input, so that A is exactly L.
    for (T_INT i = 0; i < n; i++)
    {
        for (T_INT j = i + 1; j < n; j++)
        {
            ppfA[i][j] = 0.0f;
        }
    }
    return 0;
}

// Turns the factor L into the inverse of L L^T. D must be separate from L; its old contents are
// not read. For L = {2, 0; 1, 2} the forward pass leaves 0.5, -0.25 and 0.5 in the upper triangle,
// and the backward pass turns them into 0.3125, -0.125 and 0.25.
int TovixPalCholeskyInverse2DFloat(T_FLOAT** ppfD, T_FLOAT** ppfL, T_INT n)
{
    // Forward pass: the upper triangle of D receives (L^-1)^T.
    for (T_INT i = 0; i < n; i++)
    {
        if (ppfL[i][i] == 0.0f)
        {
            return 1;
        }
        for (T_INT j = 0; j <= i; j++)
        {
            T_FLOAT a = (j == i) ? 1.0f : 0.0f;
            // Forward substitution: D[j][k] for k < i was computed in earlier passes of the outer
            // loop.
            for (T_INT k = j; k < i; k++)
            {
                a -= ppfD[j][k] * ppfL[i][k];
            }
            ppfD[j][i] = a / ppfL[i][i];
        }
    }
    // Backward pass: D = L^-T L^-1, filled symmetrically.
    for (T_INT i = n - 1; i >= 0; i--)
    {
        // Going from the last column down, D[k][l] with l > i is already final, while D[k][i]
        // still holds the forward result. The mirrored store goes to the lower triangle, which
        // neither pass reads.
        for (T_INT k = 0; k <= i; k++)
        {
            T_FLOAT b = ppfD[k][i];
            for (T_INT l = i + 1; l < n; l++)
            {
                b -= ppfL[l][i] * ppfD[k][l];
            }
            b /= ppfL[i][i];
            ppfD[k][i] = b;
            ppfD[i][k] = b;
        }
    }
    return 0;
}

// W receives the factor, so S survives when D is a separate matrix, and D == S inverts in place.
// If the factorisation fails, S and D are both untouched.
int TovixPalInvertPosDef2DFloat(T_FLOAT** ppfS, T_FLOAT** ppfW, T_FLOAT** ppfD, T_INT n)
{
    copySquare(ppfS, ppfW, n);
    const int iResult = TovixPalCholesky2DFloat(ppfW, n);
    if (iResult != 0)
    {
        return iResult;
    }
    if (ppfD != ppfS)
    {
        copySquare(ppfS, ppfD, n);
    }
    return TovixPalCholeskyInverse2DFloat(ppfD, ppfW, n);
}

namespace
{

// Inverts the Gram matrix Q (n x n) in place with W as the factor's scratch.
// False when A is rank deficient, exactly (the factorisation fails) or
// numerically: a squared pivot below n * eps of the largest diagonal element
// is rounding noise, and its inverse would be garbage of arbitrary size.
// The caller then returns a defined all-zero result instead.
bool invertGram(T_FLOAT** ppfQ, T_FLOAT** ppfW, T_INT n)
{
    // Taken before the inversion, which overwrites Q.
    T_FLOAT fMaxDiagonal = 0.0f;
    for (T_INT i = 0; i < n; i++)
    {
        if (ppfQ[i][i] > fMaxDiagonal)
        {
            fMaxDiagonal = ppfQ[i][i];
        }
    }
    if (TovixPalInvertPosDef2DFloat(ppfQ, ppfW, ppfQ, n) != 0)
    {
        return false;
    }
    // With n = 2 and a largest diagonal of 100 the floor is 2.4e-5, so a pivot of 0.004 (square
    // 1.6e-5) is refused. The pivots can still be read from W afterwards, because the inversion
    // only reads the factor.
    const T_FLOAT fFloor = static_cast<T_FLOAT>(n) * 1.2e-7f * fMaxDiagonal;
    for (T_INT i = 0; i < n; i++)
    {
        if (!(ppfW[i][i] * ppfW[i][i] > fFloor))
        {
            return false;
        }
    }
    return true;
}

}  // namespace

// Computes (A^T A)^-1 A^T. With fewer rows than columns it returns 1 and leaves D as it was,
// unlike the rank-deficient case.
int TovixPalPseudoInverseTall2DFloat(T_FLOAT** ppfA, T_FLOAT** ppfQ, T_FLOAT** ppfD, T_INT rows, T_INT cols)
{
    if (rows < cols)
    {
        return 1;
    }
    // Forming A^T A squares the condition number of A: two columns of equal length less than about
    // 5e-4 rad apart already count as dependent.
    TovixPalMatrixTransposedMult2DFloatToDest(ppfA, ppfA, ppfQ, cols, cols, rows);
    // D (cols x rows, rows >= cols) holds the cols x cols factor meanwhile.
    if (!invertGram(ppfQ, ppfD, cols))
    {
        setZero(ppfD, cols, rows);
        return 1;
    }
    // Overwrites the factor in D, which is no longer needed; Q now holds the inverse Gram matrix.
    TovixPalMatrixMultTransposed2DFloatToDest(ppfQ, ppfA, ppfD, cols, rows, cols);
    return 0;
}

// Computes A^T (A A^T)^-1, inverting a rows x rows matrix.
int TovixPalPseudoInverseWide2DFloat(T_FLOAT** ppfA, T_FLOAT** ppfQ, T_FLOAT** ppfD, T_INT rows, T_INT cols)
{
    if (cols < rows)
    {
        return 1;
    }
    TovixPalMatrixMultTransposed2DFloatToDest(ppfA, ppfA, ppfQ, rows, rows, cols);
    // D (cols x rows, cols >= rows) holds the rows x rows factor meanwhile.
    if (!invertGram(ppfQ, ppfD, rows))
    {
        setZero(ppfD, cols, rows);
        return 1;
    }
    TovixPalMatrixTransposedMult2DFloatToDest(ppfA, ppfQ, ppfD, cols, rows, rows);
    return 0;
}

// Picks the form with the smaller Gram matrix, so Q needs min(rows, cols) rows and columns. Square
// input takes the tall form.
int TovixPalPseudoInverse2DFloat(T_FLOAT** ppfA, T_FLOAT** ppfQ, T_FLOAT** ppfD, T_INT rows, T_INT cols)
{
    if (rows < cols)
    {
        return TovixPalPseudoInverseWide2DFloat(ppfA, ppfQ, ppfD, rows, cols);
    }
    return TovixPalPseudoInverseTall2DFloat(ppfA, ppfQ, ppfD, rows, cols);
}

// ------------------------------------------------------------------- SVD

namespace
{

// Householder reduction of A (m x n) to upper bidiagonal form: diagonal into
// w, superdiagonal into e (e[0] = 0).  A keeps the Householder vectors.
// Returns the norm estimate max(|w[i]| + |e[i]|).
T_FLOAT bidiagonalise(T_FLOAT** a, T_FLOAT* w, T_FLOAT* e, T_INT m, T_INT n)
{
    T_FLOAT g = 0.0f;
    T_FLOAT fScale = 0.0f;
    T_FLOAT fNorm = 0.0f;
    for (T_INT i = 0; i < n; i++)
    {
        const T_INT l = i + 1;
        // g and fScale still come from the row step of the previous pass, whose superdiagonal
        // element is stored here. Both start at 0, which makes e[0] = 0.
        e[i] = fScale * g;
        g = 0.0f;
        fScale = 0.0f;
        // Column i below the diagonal.
        if (i < m)
        {
            for (T_INT k = i; k < m; k++)
            {
                fScale += std::fabs(a[k][i]);
            }
            // Scaling by the sum of magnitudes keeps the squares below in range. A column of zeros
            // needs no reflection and leaves w[i] = 0.
            if (fScale != 0.0f)
            {
                T_FLOAT s = 0.0f;
                for (T_INT k = i; k < m; k++)
                {
                    a[k][i] /= fScale;
                    s += a[k][i] * a[k][i];
                }
                const T_FLOAT f = a[i][i];
                // g takes the sign opposite to f, so f - g adds magnitudes and cannot cancel. For
                // the column (3, 4) the scale is 7, g = -5/7 and w[i] becomes -5.
                g = -withSignOf(std::sqrt(s), f);
                // Minus half the squared length of the Householder vector, so adding fDot / h
                // times the vector reflects a column.
                const T_FLOAT h = f * g - s;
                a[i][i] = f - g;
                for (T_INT j = l; j < n; j++)
                {
                    T_FLOAT fDot = 0.0f;
                    for (T_INT k = i; k < m; k++)
                    {
                        fDot += a[k][i] * a[k][j];
                    }
                    const T_FLOAT fFactor = fDot / h;
                    for (T_INT k = i; k < m; k++)
                    {
                        a[k][j] += fFactor * a[k][i];
                    }
                }
                for (T_INT k = i; k < m; k++)
                {
                    // Restores the original scale, in which accumulateLeft combines the vector
                    // with w[i].
                    a[k][i] *= fScale;
                }
            }
        }
        w[i] = fScale * g;
        g = 0.0f;
        fScale = 0.0f;
        // Row i right of the superdiagonal.
        if (i < m && i != n - 1)
        {
            for (T_INT k = l; k < n; k++)
            {
                fScale += std::fabs(a[i][k]);
            }
            if (fScale != 0.0f)
            {
                T_FLOAT s = 0.0f;
                for (T_INT k = l; k < n; k++)
                {
                    a[i][k] /= fScale;
                    s += a[i][k] * a[i][k];
                }
                const T_FLOAT f = a[i][l];
                g = -withSignOf(std::sqrt(s), f);
                const T_FLOAT h = f * g - s;
                a[i][l] = f - g;
                for (T_INT k = l; k < n; k++)
                {
                    // The part of e not yet final serves as scratch for the row vector over h;
                    // later passes overwrite it with the real superdiagonal.
                    e[k] = a[i][k] / h;
                }
                for (T_INT j = l; j < m; j++)
                {
                    T_FLOAT fDot = 0.0f;
                    for (T_INT k = l; k < n; k++)
                    {
                        fDot += a[j][k] * a[i][k];
                    }
                    for (T_INT k = l; k < n; k++)
                    {
                        a[j][k] += fDot * e[k];
                    }
                }
                for (T_INT k = l; k < n; k++)
                {
                    a[i][k] *= fScale;
                }
            }
        }
        const T_FLOAT fRowNorm = std::fabs(w[i]) + std::fabs(e[i]);
        if (fRowNorm > fNorm)
        {
            fNorm = fRowNorm;
        }
    }
    return fNorm;
}

// Right-hand transformations into V, from the last column backwards.
void accumulateRight(T_FLOAT** a, T_FLOAT** v, const T_FLOAT* e, T_INT n)
{
    // On entering pass i, l is i + 1 and g is e[i + 1], the superdiagonal element that row i
    // produced. A g of 0 means that row had no reflection. Going backwards, each reflection
    // touches only the trailing block built so far.
    T_FLOAT g = 0.0f;
    T_INT l = n;
    for (T_INT i = n - 1; i >= 0; i--)
    {
        if (i < n - 1)
        {
            if (g != 0.0f)
            {
                // Two divisions: the product a[i][l] * g may underflow.
                for (T_INT j = l; j < n; j++)
                {
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                }
                for (T_INT j = l; j < n; j++)
                {
                    T_FLOAT s = 0.0f;
                    for (T_INT k = l; k < n; k++)
                    {
                        s += a[i][k] * v[k][j];
                    }
                    for (T_INT k = l; k < n; k++)
                    {
                        v[k][j] += s * v[k][i];
                    }
                }
            }
            // Clears the reflection vector parked in column i, and row i with it; the 1 on the
            // diagonal then extends the block by one.
            for (T_INT j = l; j < n; j++)
            {
                v[i][j] = 0.0f;
                v[j][i] = 0.0f;
            }
        }
        v[i][i] = 1.0f;
        g = e[i];
        l = i;
    }
}

// Left-hand transformations into A, which becomes U.
void accumulateLeft(T_FLOAT** a, const T_FLOAT* w, T_INT m, T_INT n)
{
    // There are only min(m, n) column reflections. When m < n, the columns from m on leave this
    // function as zeros.
    const T_INT iMin = m < n ? m : n;
    for (T_INT i = iMin - 1; i >= 0; i--)
    {
        const T_INT l = i + 1;
        T_FLOAT g = w[i];
        for (T_INT j = l; j < n; j++)
        {
            a[i][j] = 0.0f;
        }
        if (g != 0.0f)
        {
            g = 1.0f / g;
            for (T_INT j = l; j < n; j++)
            {
                T_FLOAT s = 0.0f;
                for (T_INT k = l; k < m; k++)
                {
                    s += a[k][i] * a[k][j];
                }
                // a[i][i] * w[i] equals the h of the reduction at the restored scale, applied here
                // as two separate factors. The sum starts at l because a[i][j] was just set to 0.
                const T_FLOAT f = (s / a[i][i]) * g;
                for (T_INT k = i; k < m; k++)
                {
                    a[k][j] += f * a[k][i];
                }
            }
            // Together with the + 1 below this gives column i of U. The column (3, 4) left the
            // vector (8, 4) and w = -5, hence (-1.6 + 1, -0.8) = (-0.6, -0.8), which times -5 is
            // (3, 4) again.
            for (T_INT j = i; j < m; j++)
            {
                a[j][i] *= g;
            }
        }
        else
        {
            for (T_INT j = i; j < m; j++)
            {
                a[j][i] = 0.0f;
            }
        }
        a[i][i] += 1.0f;
    }
}

// Rotates columns iP and iQ of an r-row matrix by (c, s).
inline void rotateColumns(T_FLOAT** x, T_INT iRows, T_INT iP, T_INT iQ, T_FLOAT c, T_FLOAT s)
{
    for (T_INT j = 0; j < iRows; j++)
    {
        const T_FLOAT y = x[j][iP];
        const T_FLOAT z = x[j][iQ];
        x[j][iP] = y * c + z * s;
        x[j][iQ] = z * c - y * s;
    }
}

// Implicit-shift QR on the bidiagonal form until every superdiagonal
// element is negligible (or the sweep limit is reached).
void diagonalise(T_FLOAT** a, T_FLOAT* w, T_FLOAT** v, T_FLOAT* e, T_INT m, T_INT n, T_FLOAT fNorm,
                 T_INT iLimit)
{
    // Negligible is relative to the size of the matrix: for a norm of 100, superdiagonal elements
    // up to 1e-3 count as 0.
    const T_FLOAT fTiny = 1e-5f * fNorm;
    // Singular values are settled from the last one upwards; each sweep works on the block l ... k
    // that still hangs together.
    for (T_INT k = n - 1; k >= 0; k--)
    {
        for (T_INT iSweep = 0;; iSweep++)
        {
            // Split: find the top l of the unreduced block ending at k.
            bool bCancel = true;
            T_INT l = k;
            for (; l >= 0; l--)
            {
                // Testing l == 0 first keeps w[l - 1] from being read at index -1 and guarantees
                // that the loop leaves through a break.
                if (l == 0 || std::fabs(e[l]) <= fTiny)
                {
                    bCancel = false;
                    break;
                }
                if (std::fabs(w[l - 1]) <= fTiny)
                {
                    break;
                }
            }
            if (bCancel)
            {
                // w[l-1] is negligible: chase e[l] out by rotations.
                const T_INT nm = l - 1;
                // With c = 0 and s = 1 the first pass takes all of e[l] into f and stores 0 in its
                // place. Only U is rotated, as these rotations act from the left.
                T_FLOAT c = 0.0f;
                T_FLOAT s = 1.0f;
                for (T_INT i = l; i <= k; i++)
                {
                    const T_FLOAT f = s * e[i];
                    e[i] = c * e[i];
                    if (std::fabs(f) <= fTiny)
                    {
                        break;
                    }
                    const T_FLOAT g = w[i];
                    T_FLOAT h = hypotenuse(f, g);
                    w[i] = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    rotateColumns(a, m, nm, i, c, s);
                }
            }
            T_FLOAT z = w[k];
            if (l == k)
            {
                // Converged: singular values are non-negative.
                if (z < 0.0f)
                {
                    // The value and its column of V change sign together, so U diag(w) V^T stays
                    // the same.
                    w[k] = -z;
                    for (T_INT j = 0; j < n; j++)
                    {
                        v[j][k] = -v[j][k];
                    }
                }
                break;
            }
            // Allows at most iLimit QR sweeps for each k; a limit of 0 allows none.
            if (iSweep >= iLimit)
            {
                break;  // not converged: the current values stand
            }
            // Shift from the bottom 2 x 2 minor.
            T_FLOAT x = w[l];
            const T_INT nm = k - 1;
            T_FLOAT y = w[nm];
            T_FLOAT g = e[nm];
            T_FLOAT h = e[k];
            // The divisions by h, y and x rely on the split search, which moved past e[k], w[nm]
            // and w[l] only because they exceeded fTiny.
            T_FLOAT f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = hypotenuse(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;
            // QR sweep by Givens rotations.
            T_FLOAT c = 1.0f;
            T_FLOAT s = 1.0f;
            // Each pass rotates two columns of V, which creates an unwanted element below the
            // diagonal, then two columns of U, which pushes it one place to the right of the
            // superdiagonal. The next pass picks it up as h = s * g.
            for (T_INT j = l; j <= nm; j++)
            {
                const T_INT i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = hypotenuse(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, n, j, i, c, s);
                z = hypotenuse(f, h);
                w[j] = z;
                // For z = 0 any rotation will do, so c and s keep the values of the V rotation.
                if (z != 0.0f)
                {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(a, m, j, i, c, s);
            }
            // The first pass stored a length derived from the shift in e[l]; it has to be 0 again
            // for the next search to split there.
            e[l] = 0.0f;
            e[k] = f;
            w[k] = x;
        }
    }
}

// Shell sort of w into descending order, carrying the columns of U and V.
void sortDescending(T_FLOAT** u, T_FLOAT* w, T_FLOAT** v, T_FLOAT* su, T_FLOAT* sv, T_INT m, T_INT n)
{
    // Gaps follow 1, 4, 13, 40 and so on. For n = 5 the loop climbs to 13, and the division by 3
    // then gives passes with gaps 4 and 1.
    T_INT iInc = 1;
    do
    {
        iInc = 3 * iInc + 1;
    } while (iInc <= n);
    do
    {
        iInc /= 3;
        for (T_INT i = iInc; i < n; i++)
        {
            const T_FLOAT fW = w[i];
            for (T_INT k = 0; k < m; k++)
            {
                su[k] = u[k][i];
            }
            for (T_INT k = 0; k < n; k++)
            {
                sv[k] = v[k][i];
            }
            T_INT j = i;
            while (w[j - iInc] < fW)
            {
                w[j] = w[j - iInc];
                for (T_INT k = 0; k < m; k++)
                {
                    u[k][j] = u[k][j - iInc];
                }
                for (T_INT k = 0; k < n; k++)
                {
                    v[k][j] = v[k][j - iInc];
                }
                j -= iInc;
                // Keeps j - iInc from going negative in the loop condition; on entry i >= iInc
                // ensures the same.
                if (j < iInc)
                {
                    break;
                }
            }
            w[j] = fW;
            for (T_INT k = 0; k < m; k++)
            {
                u[k][j] = su[k];
            }
            for (T_INT k = 0; k < n; k++)
            {
                v[k][j] = sv[k];
            }
        }
    } while (iInc > 1);
}

// Flips each pair of singular vectors whose elements are mostly negative.
void fixSigns(T_FLOAT** u, T_FLOAT** v, T_INT m, T_INT n)
{
    for (T_INT k = 0; k < n; k++)
    {
        T_INT iNegative = 0;
        for (T_INT i = 0; i < m; i++)
        {
            iNegative += (u[i][k] < 0.0f) ? 1 : 0;
        }
        for (T_INT j = 0; j < n; j++)
        {
            iNegative += (v[j][k] < 0.0f) ? 1 : 0;
        }
        // Needs a strict majority: with m + n = 4, two negative elements leave the pair alone and
        // three flip it. Flipping both vectors keeps their product.
        if (iNegative > (m + n) / 2)
        {
            for (T_INT i = 0; i < m; i++)
            {
                u[i][k] = -u[i][k];
            }
            for (T_INT j = 0; j < n; j++)
            {
                v[j][k] = -v[j][k];
            }
        }
    }
}

}  // namespace

// Decomposes A into U diag(w) V^T. A is overwritten by the m x n matrix U, and V is n x n and not
// transposed. Su needs m elements, sv and w need n. Nothing is written when m or n is not
// positive.
void TovixPalSvd2DFloat(T_FLOAT** ppfA, T_FLOAT* pfW, T_FLOAT** ppfV, T_FLOAT* pfSu, T_FLOAT* pfSv, T_INT m, T_INT n,
                        T_INT iIterationLimit)
{
    if (m <= 0 || n <= 0)
    {
        return;
    }
    // sv holds the superdiagonal until the sort reuses it as column scratch.
    const T_FLOAT fNorm = bidiagonalise(ppfA, pfW, pfSv, m, n);
    // Must run before accumulateLeft, which zeroes the row vectors right of the diagonal that are
    // read here.
    accumulateRight(ppfA, ppfV, pfSv, n);
    accumulateLeft(ppfA, pfW, m, n);
    diagonalise(ppfA, pfW, ppfV, pfSv, m, n, fNorm, iIterationLimit);
    sortDescending(ppfA, pfW, ppfV, pfSu, pfSv, m, n);
    fixSigns(ppfA, ppfV, m, n);
}
