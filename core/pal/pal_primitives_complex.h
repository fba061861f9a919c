// Loops of the per-bin complex kernels, written once over a register policy
// V and included by pal_primitives.cpp once per instruction set.  Every
// function here carries TOVIX_PAL_KERNEL, which the including file defines:
// empty for the baseline copies, the AVX2 target attribute for the AVX2
// copy, so that its loops are compiled for AVX2 while the rest of the
// program stays at the x86-64 baseline.  No include guard on purpose;
// include only from pal_primitives.cpp.
//
// V offers: typedef R (a register of kWidth complex values), load/store
// (unaligned: rows are only 4-byte aligned), loadOnce (a load kept in a
// register for several uses), loadMapped (the values at
// map[0..kWidth-1]), add, mul, set1, product (a * b) and productConj
// (a * conj(b)).  Each product is rounded, then their sum or difference, then
// the scaling and the accumulation, as in the scalar formulas: every policy
// gives the same bits.  Elements that do not fill a register run through the
// one-value policy Plain.

template <class P, bool kConj>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL typename P::R productOf(typename P::R a, typename P::R b)
{
    return kConj ? P::productConj(a, b) : P::product(a, b);
}

template <class P, bool kMapped>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL typename P::R loadA(const tTovixAlgCoreComplex* a, const T_INT* map, int i)
{
    return kMapped ? P::loadMapped(a, map + i) : P::loadOnce(a + i);
}

// d = a * b for kWidth values from i on.  All loads come before the store,
// so d may be a or b.
template <class P, bool kConj, bool kMapped>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL void mulBlock(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                               tTovixAlgCoreComplex* d, const T_INT* map, int i)
{
    P::store(d + i, productOf<P, kConj>(loadA<P, kMapped>(a, map, i), P::load(b + i)));
}

template <class P, bool kConj, bool kMapped, bool kScaled>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL void macBlock(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                               tTovixAlgCoreComplex* acc, const T_INT* map, int i, typename P::R scale)
{
    typename P::R p = productOf<P, kConj>(loadA<P, kMapped>(a, map, i), P::load(b + i));
    if (kScaled)
        p = P::mul(scale, p);
    P::store(acc + i, P::add(P::load(acc + i), p));
}

template <class P>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL void smoothBlock(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                                  tTovixAlgCoreComplex* acc, int i, typename P::R decay, typename P::R weight)
{
    const typename P::R p = P::productConj(P::load(a + i), P::load(b + i));
    P::store(acc + i, P::add(P::mul(decay, P::load(acc + i)), P::mul(weight, p)));
}

// Two registers per step keep both load ports busy; then one register, then
// the remaining values one by one.
template <bool kConj, bool kMapped>
TOVIX_PAL_KERNEL void mulKernel(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                                tTovixAlgCoreComplex* d, int n, const T_INT* map)
{
    const int w = V::kWidth;
    int i = 0;
    for (; i + 2 * w <= n; i += 2 * w)
    {
        mulBlock<V, kConj, kMapped>(a, b, d, map, i);
        mulBlock<V, kConj, kMapped>(a, b, d, map, i + w);
    }
    for (; i + w <= n; i += w)
        mulBlock<V, kConj, kMapped>(a, b, d, map, i);
    for (; i < n; i++)
        mulBlock<Plain, kConj, kMapped>(a, b, d, map, i);
}

template <bool kConj, bool kMapped, bool kScaled>
TOVIX_PAL_KERNEL void macKernel(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                                tTovixAlgCoreComplex* acc, int n, const T_INT* map, T_FLOAT scale)
{
    const int w = V::kWidth;
    const typename V::R vScale = V::set1(scale);
    int i = 0;
    for (; i + 2 * w <= n; i += 2 * w)
    {
        macBlock<V, kConj, kMapped, kScaled>(a, b, acc, map, i, vScale);
        macBlock<V, kConj, kMapped, kScaled>(a, b, acc, map, i + w, vScale);
    }
    for (; i + w <= n; i += w)
        macBlock<V, kConj, kMapped, kScaled>(a, b, acc, map, i, vScale);
    for (; i < n; i++)
        macBlock<Plain, kConj, kMapped, kScaled>(a, b, acc, map, i, Plain::set1(scale));
}

TOVIX_PAL_KERNEL void smoothKernel(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                                   tTovixAlgCoreComplex* acc, int n, T_FLOAT decay, T_FLOAT weight)
{
    const int w = V::kWidth;
    const typename V::R vDecay = V::set1(decay), vWeight = V::set1(weight);
    int i = 0;
    for (; i + 2 * w <= n; i += 2 * w)
    {
        smoothBlock<V>(a, b, acc, i, vDecay, vWeight);
        smoothBlock<V>(a, b, acc, i + w, vDecay, vWeight);
    }
    for (; i + w <= n; i += w)
        smoothBlock<V>(a, b, acc, i, vDecay, vWeight);
    for (; i < n; i++)
        smoothBlock<Plain>(a, b, acc, i, Plain::set1(decay), Plain::set1(weight));
}

// acc[i] += a_0[m(i)] * conj(b_0[i]) + ... over the rows in order (the bits
// of one macKernel call per row): the sums stay in registers across the
// rows, four registers per step, so the accumulator is loaded and stored once
// however many rows there are.
template <class P, bool kMapped>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL typename P::R macRowsSumBlock(const tTovixAlgCoreComplex* const* a,
                                                const tTovixAlgCoreComplex* const* b, int rows,
                                                typename P::R s, const T_INT* map, int i)
{
    for (int r = 0; r < rows; r++)
        s = P::add(s, P::productConj(loadA<P, kMapped>(a[r], map, i), P::load(b[r] + i)));
    return s;
}

template <bool kMapped>
TOVIX_PAL_KERNEL void macRowsSumConjKernel(const tTovixAlgCoreComplex* const* a, const tTovixAlgCoreComplex* const* b,
                                           int rows, tTovixAlgCoreComplex* acc, int n, const T_INT* map)
{
    const int w = V::kWidth;
    int i = 0;
    for (; i + 4 * w <= n; i += 4 * w)
    {
        typename V::R s0 = V::load(acc + i), s1 = V::load(acc + i + w);
        typename V::R s2 = V::load(acc + i + 2 * w), s3 = V::load(acc + i + 3 * w);
        for (int r = 0; r < rows; r++)
        {
            const tTovixAlgCoreComplex* ar = a[r];
            const tTovixAlgCoreComplex* br = b[r];
            s0 = V::add(s0, V::productConj(loadA<V, kMapped>(ar, map, i), V::load(br + i)));
            s1 = V::add(s1, V::productConj(loadA<V, kMapped>(ar, map, i + w), V::load(br + i + w)));
            s2 = V::add(s2, V::productConj(loadA<V, kMapped>(ar, map, i + 2 * w), V::load(br + i + 2 * w)));
            s3 = V::add(s3, V::productConj(loadA<V, kMapped>(ar, map, i + 3 * w), V::load(br + i + 3 * w)));
        }
        V::store(acc + i, s0);
        V::store(acc + i + w, s1);
        V::store(acc + i + 2 * w, s2);
        V::store(acc + i + 3 * w, s3);
    }
    for (; i + w <= n; i += w)
        V::store(acc + i, macRowsSumBlock<V, kMapped>(a, b, rows, V::load(acc + i), map, i));
    for (; i < n; i++)
        Plain::store(acc + i, macRowsSumBlock<Plain, kMapped>(a, b, rows, Plain::load(acc + i), map, i));
}

// As macRowsSumConjKernel (unmapped), and mag[i] += |re| + |im| of b_r[i]
// over the rows in order, in both parts of mag[i]: the magnitudes of the
// rows come with the one pass that reads them.
template <class P>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL void macRowsSumAbsBlock(const tTovixAlgCoreComplex* const* a,
                                                          const tTovixAlgCoreComplex* const* b, int rows,
                                                          tTovixAlgCoreComplex* acc, tTovixAlgCoreComplex* mag, int i)
{
    typename P::R s = P::load(acc + i), m = P::load(mag + i);
    for (int r = 0; r < rows; r++)
    {
        const typename P::R br = P::load(b[r] + i);
        s = P::add(s, P::productConj(P::load(a[r] + i), br));
        m = P::add(m, P::abs1(br));
    }
    P::store(acc + i, s);
    P::store(mag + i, m);
}

TOVIX_PAL_KERNEL void macRowsSumConjAbsKernel(const tTovixAlgCoreComplex* const* a,
                                              const tTovixAlgCoreComplex* const* b, int rows,
                                              tTovixAlgCoreComplex* acc, tTovixAlgCoreComplex* mag, int n)
{
    const int w = V::kWidth;
    int i = 0;
    for (; i + 2 * w <= n; i += 2 * w)
    {
        typename V::R s0 = V::load(acc + i), s1 = V::load(acc + i + w);
        typename V::R m0 = V::load(mag + i), m1 = V::load(mag + i + w);
        for (int r = 0; r < rows; r++)
        {
            const tTovixAlgCoreComplex* ar = a[r];
            const tTovixAlgCoreComplex* br = b[r];
            const typename V::R b0 = V::load(br + i), b1 = V::load(br + i + w);
            s0 = V::add(s0, V::productConj(V::load(ar + i), b0));
            s1 = V::add(s1, V::productConj(V::load(ar + i + w), b1));
            m0 = V::add(m0, V::abs1(b0));
            m1 = V::add(m1, V::abs1(b1));
        }
        V::store(acc + i, s0);
        V::store(acc + i + w, s1);
        V::store(mag + i, m0);
        V::store(mag + i + w, m1);
    }
    for (; i + w <= n; i += w)
        macRowsSumAbsBlock<V>(a, b, rows, acc, mag, i);
    for (; i < n; i++)
        macRowsSumAbsBlock<Plain>(a, b, rows, acc, mag, i);
}

// acc_r[i] += a_r[m(i)] * b[i] for every row r (the bits of one macKernel
// call per row); b is loaded once per step for all rows.
template <class P, bool kMapped>
TOVIX_PAL_INLINE TOVIX_PAL_KERNEL void macRowsBlock(const tTovixAlgCoreComplex* const* a, typename P::R g,
                                   tTovixAlgCoreComplex* const* acc, int rows, const T_INT* map, int i)
{
    for (int r = 0; r < rows; r++)
        P::store(acc[r] + i, P::add(P::load(acc[r] + i), P::product(loadA<P, kMapped>(a[r], map, i), g)));
}

template <bool kMapped>
TOVIX_PAL_KERNEL void macRowsKernel(const tTovixAlgCoreComplex* const* a, const tTovixAlgCoreComplex* b,
                                    tTovixAlgCoreComplex* const* acc, int rows, int n, const T_INT* map)
{
    const int w = V::kWidth;
    int i = 0;
    for (; i + 2 * w <= n; i += 2 * w)
    {
        const typename V::R g0 = V::load(b + i), g1 = V::load(b + i + w);
        for (int r = 0; r < rows; r++)
        {
            tTovixAlgCoreComplex* cr = acc[r];
            const tTovixAlgCoreComplex* ar = a[r];
            V::store(cr + i, V::add(V::load(cr + i), V::product(loadA<V, kMapped>(ar, map, i), g0)));
            V::store(cr + i + w, V::add(V::load(cr + i + w), V::product(loadA<V, kMapped>(ar, map, i + w), g1)));
        }
    }
    for (; i + w <= n; i += w)
        macRowsBlock<V, kMapped>(a, V::load(b + i), acc, rows, map, i);
    for (; i < n; i++)
        macRowsBlock<Plain, kMapped>(a, Plain::load(b + i), acc, rows, map, i);
}

const ComplexKernelSet kKernels = {
    {{mulKernel<false, false>, mulKernel<false, true>}, {mulKernel<true, false>, mulKernel<true, true>}},
    {{macKernel<false, false, false>, macKernel<false, true, false>},
     {macKernel<true, false, false>, macKernel<true, true, false>}},
    macKernel<false, false, true>,
    smoothKernel,
    {macRowsSumConjKernel<false>, macRowsSumConjKernel<true>},
    {macRowsKernel<false>, macRowsKernel<true>},
    macRowsSumConjAbsKernel,
    {powerKernel<false>, powerKernel<true>},
};
