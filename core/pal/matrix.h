#ifndef TOVIX_CORE_PAL_MATRIX_H
#define TOVIX_CORE_PAL_MATRIX_H

// Dense linear algebra on 2-D float arrays (row pointers, element [i][j] in
// row i, column j), single precision.
//
// Everything works in buffers the caller allocated at init; nothing here
// allocates or logs, so all of it may run on the processing thread.  Shapes
// are written rows x columns.  Unless a routine says otherwise the
// destination must not be one of the sources.  Every sum is accumulated in
// index order and written once to its destination element.

#include "core/runtime/types.h"

// A (n x n) becomes the identity.
void TovixPalSet2DFloatToIdentity(T_FLOAT** ppfA, T_INT n);

// D (count x n) = transpose of S (n x count).
void TovixPalTranspose2DFloat(T_FLOAT** ppfS, T_FLOAT** ppfD, T_INT count, T_INT n);
// The same for complex elements (no conjugation).
void TovixPalTranspose2DComplex(tTovixAlgCoreComplex** ppcS, tTovixAlgCoreComplex** ppcD, T_INT count, T_INT n);

// C (rows x cols) = A (rows x inner) * B (inner x cols).
void TovixPalMatrixMult2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT rows, T_INT cols,
                                     T_INT inner);
// C (rows x cols) = A^T * B with A (inner x rows), B (inner x cols).
void TovixPalMatrixTransposedMult2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT rows,
                                               T_INT cols, T_INT inner);
// C (rows x cols) = A * B^T with A (rows x inner), B (cols x inner).
void TovixPalMatrixMultTransposed2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT rows,
                                               T_INT cols, T_INT inner);
// C = A * B, all n x n.
void TovixPalMatrixMultSquare2DFloatToDest(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, T_INT n);
// y (rows) = A (rows x cols) * x (cols).
void TovixPalMatrixVectorMult2DFloatToDest(T_FLOAT** ppfA, const T_FLOAT* pfX, T_FLOAT* pfY, T_INT rows,
                                           T_INT cols);

// In-place Cholesky factorisation of a symmetric positive-definite A (only
// its upper triangle is read).  A becomes the lower factor L (zeros above
// the diagonal), A = L * L^T.  0 on success, 1 when A is not positive
// definite (A is then partly overwritten).
int TovixPalCholesky2DFloat(T_FLOAT** ppfA, T_INT n);
// D = (L * L^T)^-1 from the lower factor L.  0, or 1 on a zero pivot.
int TovixPalCholeskyInverse2DFloat(T_FLOAT** ppfD, T_FLOAT** ppfL, T_INT n);
// D = S^-1 for a symmetric positive-definite S, W (n x n) is scratch; D may
// be S itself.  0, or 1 when S is not positive definite (D untouched when
// the factorisation fails).
int TovixPalInvertPosDef2DFloat(T_FLOAT** ppfS, T_FLOAT** ppfW, T_FLOAT** ppfD, T_INT n);

// Moore-Penrose pseudo-inverse D (cols x rows) of a full-rank A (rows x
// cols); Q is square scratch of min(rows, cols).  D doubles as scratch
// before it is written.  0 on success; 1 when A is rank deficient (its Gram
// matrix is singular, or its pivots are at the level of float rounding), in
// which case D is all zeros.
int TovixPalPseudoInverse2DFloat(T_FLOAT** ppfA, T_FLOAT** ppfQ, T_FLOAT** ppfD, T_INT rows, T_INT cols);
// The tall case (rows >= cols), D = (A^T A)^-1 A^T; does nothing and
// returns 1 when rows < cols.
int TovixPalPseudoInverseTall2DFloat(T_FLOAT** ppfA, T_FLOAT** ppfQ, T_FLOAT** ppfD, T_INT rows, T_INT cols);
// The wide case (rows < cols), D = A^T (A A^T)^-1; does nothing and returns
// 1 when cols < rows.
int TovixPalPseudoInverseWide2DFloat(T_FLOAT** ppfA, T_FLOAT** ppfQ, T_FLOAT** ppfD, T_INT rows, T_INT cols);

// Singular value decomposition A = U * diag(w) * V^T of A (m x n) by the
// Golub-Reinsch method.  A is replaced by U (m x n), w (n) receives the
// singular values in descending order, V (n x n) the right singular vectors
// as columns.  su (m) and sv (n) are scratch.  At most iIterationLimit
// implicit-shift QR sweeps per singular value (30 is customary); values
// that have not converged by then are kept as they are.  The signs of each
// pair of singular vectors are chosen so that most of their elements are
// not negative.
void TovixPalSvd2DFloat(T_FLOAT** ppfA, T_FLOAT* pfW, T_FLOAT** ppfV, T_FLOAT* pfSu, T_FLOAT* pfSv, T_INT m, T_INT n,
                        T_INT iIterationLimit);

#endif
