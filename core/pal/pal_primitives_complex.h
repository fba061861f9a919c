// Loops of the per-bin complex kernels, written once over a register policy
// V and included by pal_primitives.cpp once per instruction set.  Every
// function here carries TOVIX_PAL_KERNEL, which the including file defines:
// empty for the baseline copies, the AVX2 target attribute for the AVX2
// copy, so that its loops are compiled for AVX2 while the rest of the
// program stays at the x86-64 baseline.  No include guard on purpose;
// include only from pal_primitives.cpp.
//
// V offers: typedef R (a register of kWidth complex values), load/store
// (unaligned: rows are only 4-byte aligned), loadMapped (the values at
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
    return kMapped ? P::loadMapped(a, map + i) : P::load(a + i);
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

const ComplexKernelSet kKernels = {
    {{mulKernel<false, false>, mulKernel<false, true>}, {mulKernel<true, false>, mulKernel<true, true>}},
    {{macKernel<false, false, false>, macKernel<false, true, false>},
     {macKernel<true, false, false>, macKernel<true, true, false>}},
    macKernel<false, false, true>,
    smoothKernel,
};
