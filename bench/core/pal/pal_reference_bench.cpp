// Reference loops for pal_bench.cpp, kept scalar on purpose: the vectoriser is switched
// off for this file (errno handling too, as for the vector layer) so that the
// comparison measures what the vector layer adds.
#pragma GCC optimize("no-tree-vectorize", "no-math-errno")

#include "pal_reference_bench.h"

#include <cmath>

namespace palref {

void copy(const float* src, float* dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}
void add(const float* src, float* dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] += src[i];
}
void mul(const float* a, const float* b, float* dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = a[i] * b[i];
}
void multAcc(const float* a, const float* b, float* acc, int n)
{
    for (int i = 0; i < n; i++)
        acc[i] += a[i] * b[i];
}
void cmul(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst, int n)
{
    for (int i = 0; i < n; i++)
    {
        const float re = a[i].re * b[i].re - a[i].im * b[i].im;
        const float im = a[i].re * b[i].im + a[i].im * b[i].re;
        dst[i].re = re;
        dst[i].im = im;
    }
}
void cmultAcc(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* acc, int n)
{
    for (int i = 0; i < n; i++)
    {
        acc[i].re += a[i].re * b[i].re - a[i].im * b[i].im;
        acc[i].im += a[i].re * b[i].im + a[i].im * b[i].re;
    }
}
void cmultAccConj(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* acc, int n)
{
    for (int i = 0; i < n; i++)
    {
        acc[i].re += a[i].re * b[i].re + a[i].im * b[i].im;
        acc[i].im += a[i].im * b[i].re - a[i].re * b[i].im;
    }
}
void magnitude(const tTovixAlgCoreComplex* src, float* dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = std::sqrt(src[i].re * src[i].re + src[i].im * src[i].im);
}
void power(const tTovixAlgCoreComplex* src, float* dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i].re * src[i].re + src[i].im * src[i].im;
}
float sum(const float* x, int n)
{
    float s = 0.0f;
    for (int i = 0; i < n; i++)
        s += x[i];
    return s;
}
float maxIndex(const float* x, int n, int* index)
{
    float m = x[0];
    int k = 0;
    for (int i = 1; i < n; i++)
        if (x[i] > m)
        {
            m = x[i];
            k = i;
        }
    *index = k;
    return m;
}
void thresholdGT(float* x, int n, float value, float level)
{
    for (int i = 0; i < n; i++)
        if (x[i] > level)
            x[i] = value;
}

} // namespace palref
