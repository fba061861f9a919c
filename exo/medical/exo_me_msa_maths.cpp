/*
 * Turns sensor values into what the maps draw: a sample index, a flux between sensors,
 * pseudo-current vectors, arrow sizes and raster steps. The functions keep no state and allocate
 * nothing, so the caller supplies output arrays of the right size. A Z grid has two routes:
 * exoMeMsaPseudoCurrent followed by exoMeMsaInterpolate differentiates first, while
 * exoMeMsaPseudoCurrentFine interpolates first.
 */
#include "exo/medical/exo_me_msa_maths.h"

#include <cmath>
#include <limits>

namespace
{
// 2.5 gives 3 and -2.5 gives -3; without the mirrored branch floor would turn -2.5 into -2.
int msaRoundHalfAway(double d)
{
    return d >= 0.0 ? static_cast<int>(std::floor(d + 0.5)) : -static_cast<int>(std::floor(-d + 0.5));
}
}  // namespace

int exoMeMsaValueIndex(int iLength, float fPosition)
{
    if (iLength <= 0)
        return -1;
    const float fProduct = static_cast<float>(iLength) * fPosition;
    if (!(fProduct > 0.0f))  // also NaN
        return 0;
    if (fProduct >= static_cast<float>(iLength))
        return iLength - 1;
    const int i = msaRoundHalfAway(fProduct);
    // A product just under the length can still round up to it: with 2080 samples, 2079.8 becomes
    // 2080 and is brought back to 2079.
    return i < iLength ? i : iLength - 1;
}

double exoMeMsaFluxValue(const double* pdValues, int nX, int nY, double x, double y, int iInterpolation)
{
    // The range tests are negated so that a NaN coordinate fails them too and yields NaN.
    if (nX < 1 || nY < 1 || !(x >= -0.5 && x <= nX - 0.5) || !(y >= -0.5 && y <= nY - 0.5))
        return std::numeric_limits<double>::quiet_NaN();
    auto v = [&](int c, int r) { return pdValues == nullptr ? 0.0 : pdValues[c + r * nX]; };
    if (iInterpolation == 1)
    {
        // e and l are the columns right and left of x, and tx is the weight of l: x = 1.3 gives e
        // = 2, l = 1 and tx = 0.7. h and m do the same for the rows.
        int e = msaRoundHalfAway(x + 0.5);
        int h = msaRoundHalfAway(y + 0.5);
        int l = e - 1;
        int m = h - 1;
        bool bBorder = false;
        if (l < 0)
            l = e, bBorder = true;
        if (e >= nX)
            e = l, bBorder = true;
        if (m < 0)
            m = h, bBorder = true;
        if (h >= nY)
            h = m, bBorder = true;
        if (bBorder)
            return 0.0;
        const double tx = e - x;
        const double ty = h - y;
        return (1.0 - ty) * ((1.0 - tx) * v(e, h) + tx * v(l, h)) + ty * ((1.0 - tx) * v(e, m) + tx * v(l, m));
    }
    int c = msaRoundHalfAway(x);
    int r = msaRoundHalfAway(y);
    c = c < 0 ? 0 : (c > nX - 1 ? nX - 1 : c);
    r = r < 0 ? 0 : (r > nY - 1 ? nY - 1 : r);
    return v(c, r);
}

int exoMeMsaInterpolatedCount(int n, int p)
{
    return n < 2 ? 0 : (n - 1) + (n - 2) * p;
}

int exoMeMsaPseudoCurrent(const double* pdBz, int nX, int nY, int iLX, int iLY, float* pfJx, float* pfJy)
{
    if (nX < 2 || nY < 2 || iLX < 1 || iLY < 1)
        return 0;
    int k = 0;
    // Row 0 and column 0 have no backward neighbour, so k counts apart from the sensor index s; 3
    // x 3 sensors give 4 vectors.
    for (int r = 1; r < nY; ++r)
        for (int c = 1; c < nX; ++c, ++k)
        {
            const int s = c + r * nX;
            const double dBz = pdBz[s];
            pfJx[k] = static_cast<float>((dBz - pdBz[s - nX]) / iLY);
            pfJy[k] = static_cast<float>((dBz - pdBz[s - 1]) / (-iLX));
        }
    return k;
}

int exoMeMsaPseudoCurrentFine(const double* pdBz, int nX, int nY, int iLX, int iLY, int p, float* pfJx,
                              float* pfJy)
{
    const int q = p < 0 ? 1 : p + 1;
    if (nX < 2 || nY < 2 || iLX < 1 || iLY < 1 || iLX / q < 1 || iLY / q < 1)
        return 0;
    const int iStepX = iLX / q, iStepY = iLY / q;
    const int nA = (nX - 1) * q, nB = (nY - 1) * q;  // vectors per row and column
    // The field at fine node (a, b): bilinear between the four sensors
    // around its pixel position.
    auto field = [&](int a, int b) {
        const int px = a * iStepX, py = b * iStepY;
        int C = px / iLX, R = py / iLY;
        // When the spacing divides exactly, the last node falls on the last sensor, where C would
        // be nX - 1 and pd[1] would lie outside the row. Held at nX - 2, the same point is reached
        // with tx = 1.
        C = C > nX - 2 ? nX - 2 : C;
        R = R > nY - 2 ? nY - 2 : R;
        const double tx = double(px - C * iLX) / iLX, ty = double(py - R * iLY) / iLY;
        const double* pd = pdBz + C + R * nX;
        return (1.0 - ty) * ((1.0 - tx) * pd[0] + tx * pd[1]) + ty * ((1.0 - tx) * pd[nX] + tx * pd[nX + 1]);
    };
    int k = 0;
    for (int b = 1; b <= nB; ++b)
        for (int a = 1; a <= nA; ++a, ++k)
        {
            const double f = field(a, b);
            pfJx[k] = static_cast<float>((f - field(a, b - 1)) / iStepY);
            pfJy[k] = static_cast<float>((f - field(a - 1, b)) / (-iStepX));
        }
    return k;
}

void exoMeMsaInterpolate(const float* pfRaw, int nX, int nY, int p, float* pfOut)
{
    const int iA = exoMeMsaInterpolatedCount(nX, p);
    const int iB = exoMeMsaInterpolatedCount(nY, p);
    const int q = p + 1;
    const float fQ = static_cast<float>(q);
    const int iRow = nX - 1;
    for (int i = 0; i < iB; ++i)
    {
        const int R = (i - i % q) / q;
        const float ty = static_cast<float>(i % q) / fQ;
        for (int j = 0; j < iA; ++j)
        {
            const int C = (j - j % q) / q;
            const float tx = static_cast<float>(j % q) / fQ;
            const int v = C + R * iRow;
            float f;
            // A neighbour is read only when it has weight. The last column and row have tx = 0 or
            // ty = 0, so nothing beyond pfRaw is touched: nX = 4, p = 1 ends at j = 4, C = 2.
            if (tx == 0.0f && ty == 0.0f)
                f = pfRaw[v];
            else if (tx == 0.0f)
                f = (1.0f - ty) * pfRaw[v] + ty * pfRaw[v + iRow];
            else if (ty == 0.0f)
                f = (1.0f - tx) * pfRaw[v] + tx * pfRaw[v + 1];
            else
                f = (1.0f - ty) * ((1.0f - tx) * pfRaw[v] + tx * pfRaw[v + 1]) +
                    ty * ((1.0f - tx) * pfRaw[v + iRow] + tx * pfRaw[v + iRow + 1]);
            pfOut[i * iA + j] = f;
        }
    }
}

void exoMeMsaArrowOf(float fJx, float fJy, double dArrowLength, double dNominal, double dCellWidth,
                     float* pfScale, double* pdRotation)
{
    float m = static_cast<float>(std::sqrt(static_cast<double>(fJx) * fJx + static_cast<double>(fJy) * fJy) *
                                 dArrowLength);
    if (!(m == m))
        m = 0.0f;
    // Nominal length 20 with m = 2 would make an arrow of 40 in a cell of 30, so m becomes 1.5.
    if (dNominal > 0.0 && dNominal * m > dCellWidth)
        m = static_cast<float>(dCellWidth / dNominal);
    *pfScale = m;
    *pdRotation = std::atan2(static_cast<double>(fJx), static_cast<double>(fJy)) * 180.0 / M_PI;
}

int exoMeMsaCellSaturation(float fJx, float fJy, double dArrowLength)
{
    double m = std::sqrt(static_cast<double>(fJx) * fJx + static_cast<double>(fJy) * fJy) * dArrowLength;
    if (!(m >= 0.0))
        m = 0.0;
    if (m > 1.0)
        m = 1.0;
    return static_cast<int>(m * 255);
}

int exoMeMsaCentimetresToPixels(int iCentimetres)
{
    return static_cast<int>(iCentimetres * 14.999925000374997);
}

int exoMeMsaRasterStep(int iSize, int iPrevious)
{
    const int n = iSize / 10;
    if (n < 5)
        return iPrevious;
    // 600 pixels give n = 60 and a step of 55; 149 pixels give n = 14 and a step of 5.
    return 5 + ((n - 5) / 10) * 10;
}
