// Lane kernels of the multichannel recursions (pal_iir.cpp), included once
// per instruction set inside a namespace that defines the vector traits and
// the attribute macros:
//   TOVIX_IIR_FN   target attribute of the group functions
//   TOVIX_IIR_INL  forced inlining with the same target
// A traits struct V gives the register type R, the lane count W, aligned
// loads and stores of the lane-interleaved block, arithmetic (fma(a, b, c) =
// a b + c, fnma(a, b, c) = c - a b, one rounding each), blend(mask, a, b)
// and W x W transposes between rows and the block.
//
// Layout of the stack blocks: sample-major, W lanes per sample
// (blk[n * W + lane]); coefficients [section][5][W] (b0 b1 b2 a1 a2),
// states [section][4][W] (x1 x2 y1 y2).  Lanes beyond the real ones read a
// zero row, write into a sink and are never unpacked.

enum
{
    kBlock = 64,  // samples per block
    // Sections kept in registers together: two take eight state registers;
    // four took all sixteen of SSE2 and AVX2, so that the compiler kept
    // states on the stack and each store and reload lengthened a recursion.
    kChunk = 2
};

template <class V>
TOVIX_IIR_INL void fillRows(const T_FLOAT* const* src, int cnt, T_FLOAT* blk)
{
    const int W = V::W;
    int i = 0;
    for (; i + W <= cnt; i += W)
        V::transposeIn(src, i, blk + i * W);
    for (; i < cnt; ++i)
        for (int l = 0; l < W; ++l)
            blk[i * W + l] = src[l][i];
}

template <class V>
TOVIX_IIR_INL void storeRows(const T_FLOAT* blk, T_FLOAT* const* dst, int cnt)
{
    const int W = V::W;
    int i = 0;
    for (; i + W <= cnt; i += W)
        V::transposeOut(blk + i * W, dst, i);
    for (; i < cnt; ++i)
        for (int l = 0; l < W; ++l)
            dst[l][i] = blk[i * W + l];
}

// One biquad section on one sample vector; the state advances.
template <class V, bool kFused, bool kAdd>
TOVIX_IIR_INL typename V::R biquadStep(typename V::R x, typename V::R* st, const T_FLOAT* c)
{
    typedef typename V::R R;
    const int W = V::W;
    const R b0 = V::load(c), b1 = V::load(c + W), b2 = V::load(c + 2 * W);
    const R a1 = V::load(c + 3 * W), a2 = V::load(c + 4 * W);
    R y;
    if (kFused)
    {
        R t = V::mul(b0, x);
        t = V::fma(b1, st[0], t);
        t = V::fma(b2, st[1], t);
        t = kAdd ? V::fma(a2, st[3], t) : V::fnma(a2, st[3], t);
        y = kAdd ? V::fma(a1, st[2], t) : V::fnma(a1, st[2], t);
    }
    else
    {
        R t = V::add(V::add(V::mul(b0, x), V::mul(b1, st[0])), V::mul(b2, st[1]));
        t = kAdd ? V::add(t, V::mul(a1, st[2])) : V::sub(t, V::mul(a1, st[2]));
        y = kAdd ? V::add(t, V::mul(a2, st[3])) : V::sub(t, V::mul(a2, st[3]));
    }
    st[1] = st[0];
    st[0] = x;
    st[3] = st[2];
    st[2] = y;
    return y;
}

// K sections over cnt samples of the block, in place, their states in
// registers.  Section k runs kSkew samples behind section k - 1: at step n it
// takes sample n - kSkew k, which section k - 1 wrote kSkew steps before, so
// the sections of one step do not wait for each other (in plain
// sample-major order the second section of a sample waits for the first).
// Each lane still computes every section sample after sample in the
// reference's arithmetic: the bits are the same.  Three steps: the path from
// one section's y through the next section's x terms (a store, a load, a
// product and four sums) is then shorter per step than a section's own
// recursion.
enum { kSkew = 3 };

template <class V, bool kFused, bool kAdd, int K, bool kCheck>
TOVIX_IIR_INL void biquadSkewStep(T_FLOAT* blk, int cnt, int n, const T_FLOAT* coef, typename V::R (*st)[4])
{
    const int W = V::W;
    for (int k = 0; k < K; ++k)
    {
        const int m = n - kSkew * k;
        if (kCheck && (m < 0 || m >= cnt))
            continue;
        V::store(blk + m * W, biquadStep<V, kFused, kAdd>(V::load(blk + m * W), st[k], coef + 5 * k * W));
    }
}

template <class V, bool kFused, bool kAdd, int K>
TOVIX_IIR_INL void biquadChunk(T_FLOAT* blk, int cnt, const T_FLOAT* coef, T_FLOAT* state)
{
    typedef typename V::R R;
    const int W = V::W;
    R st[K][4];
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < 4; ++j)
            st[k][j] = V::load(state + (4 * k + j) * W);
    // Steps [0, lag): the later sections start; [lag, cnt): all sections on
    // samples of the block; [cnt, cnt + lag): the later sections finish.
    const int lag = kSkew * (K - 1);
    const int steps = cnt + lag;
    int n = 0;
    if (cnt > lag)
    {
        for (; n < lag; ++n)
            biquadSkewStep<V, kFused, kAdd, K, true>(blk, cnt, n, coef, st);
        for (; n < cnt; ++n)
            biquadSkewStep<V, kFused, kAdd, K, false>(blk, cnt, n, coef, st);
    }
    for (; n < steps; ++n)
        biquadSkewStep<V, kFused, kAdd, K, true>(blk, cnt, n, coef, st);
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < 4; ++j)
            V::store(state + (4 * k + j) * W, st[k][j]);
}

// One channel through S (2 .. W) sections at once: lane k of the registers
// holds section k, which runs kSkew samples behind section k - 1 as above;
// its input is section k - 1's output of kSkew steps before, moved up one
// lane, and lane 0 takes the channel's next sample.  A lone channel would
// use one lane of W and wait for each section's recursion in turn; here the
// sections of a step are independent, so the step costs one recursion, not
// S.  Each section still computes its samples in order in the reference's
// arithmetic: the bits are the same.  coefT [5][W] and stateT [4][W] hold
// section k in lane k (zeros beyond S); blk holds the channel in lane 0.
template <class V, bool kFused, bool kAdd>
TOVIX_IIR_INL void biquadSectionsInLanes(T_FLOAT* blk, int cnt, int S, const T_FLOAT* coefT, T_FLOAT* stateT)
{
    typedef typename V::R R;
    const int W = V::W;
    alignas(64) T_FLOAT mask[V::W];
    alignas(64) T_FLOAT last[V::W];
    R st[4];
    for (int j = 0; j < 4; ++j)
        st[j] = V::load(stateT + j * W);
    // Outputs of the last three steps (kSkew = 3), newest first.
    static_assert(kSkew == 3, "one output register per step of skew");
    R y1 = V::zero(), y2 = V::zero(), y3 = V::zero();
    const int lag = kSkew * (S - 1);
    const int steps = cnt + lag;
    for (int n = 0; n < steps; ++n)
    {
        const R x = V::shiftIn(y3, n < cnt ? blk[n * W] : 0.0f);
        const bool bEdge = n < lag || n >= cnt;
        R old[4];
        if (bEdge)
            for (int j = 0; j < 4; ++j)
                old[j] = st[j];
        const R y = biquadStep<V, kFused, kAdd>(x, st, coefT);
        if (bEdge)
        {
            // Lanes whose sample lies outside the block keep their state.
            for (int k = 0; k < W; ++k)
            {
                const int m = n - kSkew * k;
                const uint32_t bits = (k < S && m >= 0 && m < cnt) ? 0xFFFFFFFFu : 0u;
                std::memcpy(&mask[k], &bits, sizeof bits);
            }
            const R mk = V::load(mask);
            for (int j = 0; j < 4; ++j)
                st[j] = V::blend(mk, st[j], old[j]);
        }
        y3 = y2;
        y2 = y1;
        y1 = y;
        if (n >= lag)
        {
            V::store(last, y);
            blk[(n - lag) * W] = last[S - 1];
        }
    }
    for (int j = 0; j < 4; ++j)
        V::store(stateT + j * W, st[j]);
}

// One group of up to W lanes (nReal of them real) through the whole job.
template <class V, bool kFused, bool kAdd>
TOVIX_IIR_FN void biquadGroup(const tTovixPalBiquadJob* job, const tTovixPalBiquadLane* lanes, int nReal)
{
    typedef typename V::R R;
    const int W = V::W;
    const int S = job->iNumSections;
    const int L = job->iLen;
    alignas(64) T_FLOAT coef[TOVIX_PAL_IIR_MAX_SECTIONS * 5 * V::W];
    alignas(64) T_FLOAT state[TOVIX_PAL_IIR_MAX_SECTIONS * 4 * V::W];
    alignas(64) T_FLOAT blk[kBlock * V::W];
    alignas(64) T_FLOAT dcBlk[kBlock * V::W];
    alignas(64) T_FLOAT mean[V::W];
    alignas(64) T_FLOAT zeros[kBlock];
    alignas(64) T_FLOAT sink[kBlock];
    for (int i = 0; i < kBlock; ++i)
        zeros[i] = 0.0f;
    for (int s = 0; s < S; ++s)
        for (int l = 0; l < W; ++l)
        {
            const bool real = l < nReal;
            const T_FLOAT* b = real ? lanes[l].ppfNumerator[s] : nullptr;
            const T_FLOAT* a = real ? lanes[l].ppfDenominator[s] : nullptr;
            const T_FLOAT* mx = real ? lanes[l].ppfMemIn[s] : nullptr;
            const T_FLOAT* my = real ? lanes[l].ppfMemOut[s] : nullptr;
            T_FLOAT* c = coef + 5 * s * W + l;
            T_FLOAT* m = state + 4 * s * W + l;
            c[0] = real ? b[0] : 0.0f;
            c[W] = real ? b[1] : 0.0f;
            c[2 * W] = real ? b[2] : 0.0f;
            c[3 * W] = real ? a[0] : 0.0f;
            c[4 * W] = real ? a[1] : 0.0f;
            m[0] = real ? mx[0] : 0.0f;
            m[W] = real ? mx[1] : 0.0f;
            m[2 * W] = real ? my[0] : 0.0f;
            m[3 * W] = real ? my[1] : 0.0f;
        }
    // A lone channel with at most W sections runs its sections in the lanes.
    const bool bInLanes = nReal == 1 && S >= 2 && S <= W;
    alignas(64) T_FLOAT coefT[5 * V::W];
    alignas(64) T_FLOAT stateT[4 * V::W];
    if (bInLanes)
        for (int k = 0; k < W; ++k)
        {
            for (int j = 0; j < 5; ++j)
                coefT[j * W + k] = k < S ? coef[(5 * k + j) * W] : 0.0f;
            for (int j = 0; j < 4; ++j)
                stateT[j * W + k] = k < S ? state[(4 * k + j) * W] : 0.0f;
        }
    const bool bDc = job->bDcRemoval != 0;
    for (int l = 0; l < W; ++l)
        mean[l] = (bDc && l < nReal) ? *lanes[l].pfDcMean : 0.0f;
    const int N = job->iExpand;
    const int D = job->iDecimate;
    int k = 0;  // next decimated output
    for (int n0 = 0; n0 < L; n0 += kBlock)
    {
        const int cnt = L - n0 < kBlock ? L - n0 : kBlock;
        if (N > 1)
        {
            const T_FLOAT fN = T_FLOAT(N);
            for (int l = 0; l < W; ++l)
            {
                const T_FLOAT* in = l < nReal ? lanes[l].pfIn : nullptr;
                for (int i = 0; i < cnt; ++i)
                {
                    const int idx = n0 + i;
                    T_FLOAT x = 0.0f;
                    if (in != nullptr)
                    {
                        const T_FLOAT v = in[idx / N];
                        x = job->bZeroInsertion ? (idx % N == 0 ? v * fN : 0.0f) : v;
                    }
                    blk[i * W + l] = x;
                }
            }
        }
        else
        {
            const T_FLOAT* src[V::W];
            for (int l = 0; l < W; ++l)
                src[l] = l < nReal ? lanes[l].pfIn + n0 : zeros;
            fillRows<V>(src, cnt, blk);
        }
        if (bDc)
        {
            const R omd = V::set1(1.0f - job->fDcSmoothing), d = V::set1(job->fDcSmoothing);
            R m = V::load(mean);
            for (int i = 0; i < cnt; ++i)
            {
                const R x = V::load(blk + i * W);
                m = V::add(V::mul(omd, x), V::mul(d, m));
                V::store(dcBlk + i * W, m);
                V::store(blk + i * W, V::sub(x, m));
            }
            V::store(mean, m);
        }
        if (bInLanes)
            biquadSectionsInLanes<V, kFused, kAdd>(blk, cnt, S, coefT, stateT);
        for (int s0 = 0; !bInLanes && s0 < S; s0 += kChunk)
        {
            const T_FLOAT* c = coef + 5 * s0 * W;
            T_FLOAT* st = state + 4 * s0 * W;
            if (S - s0 >= kChunk)
                biquadChunk<V, kFused, kAdd, kChunk>(blk, cnt, c, st);
            else
                biquadChunk<V, kFused, kAdd, 1>(blk, cnt, c, st);
        }
        if (job->bAddDcBack)
            for (int i = 0; i < cnt; ++i)
                V::store(blk + i * W, V::add(V::load(blk + i * W), bDc ? V::load(dcBlk + i * W) : V::zero()));
        if (D >= 1)
        {
            for (; k < job->iNumOut; ++k)
            {
                const int p = job->iPhase + k * D - n0;
                if (p >= cnt)
                    break;
                for (int l = 0; l < nReal; ++l)
                    lanes[l].pfOut[k] = blk[p * W + l];
            }
        }
        else
        {
            T_FLOAT* dst[V::W];
            for (int l = 0; l < W; ++l)
                dst[l] = l < nReal ? lanes[l].pfOut + n0 : sink;
            storeRows<V>(blk, dst, cnt);
        }
    }
    if (bInLanes)
        for (int k = 0; k < S; ++k)
            for (int j = 0; j < 4; ++j)
                state[(4 * k + j) * W] = stateT[j * W + k];
    for (int l = 0; l < nReal; ++l)
    {
        if (bDc)
            *lanes[l].pfDcMean = mean[l];
        for (int s = 0; s < S; ++s)
        {
            const T_FLOAT* m = state + 4 * s * W + l;
            T_FLOAT x1 = m[0], x2 = m[W], y1 = m[2 * W], y2 = m[3 * W];
            if (job->bResetNonFinite && (!std::isfinite(y1) || !std::isfinite(y2)))
                x1 = x2 = y1 = y2 = 0.0f;
            lanes[l].ppfMemIn[s][0] = x1;
            lanes[l].ppfMemIn[s][1] = x2;
            lanes[l].ppfMemOut[s][0] = y1;
            lanes[l].ppfMemOut[s][1] = y2;
        }
    }
}

// ------------------------------------------------------ allpass chain

enum { kStageChunk = 8 };

// Per stage of a pass: g, a, b, lane mask (all bits set where the stage
// runs), x1, x2, y1, y2, each [W].
enum { kStageFields = 8 };

template <class V, bool kFused, int kKind>
TOVIX_IIR_INL void allpassRun(T_FLOAT* blk, int cnt, T_FLOAT* f)
{
    typedef typename V::R R;
    const int W = V::W;
    const R g = V::load(f), a = V::load(f + W), b = V::load(f + 2 * W), mask = V::load(f + 3 * W);
    R x1 = V::load(f + 4 * W), x2 = V::load(f + 5 * W), y1 = V::load(f + 6 * W), y2 = V::load(f + 7 * W);
    for (int n = 0; n < cnt; ++n)
    {
        const R x = V::load(blk + n * W);
        R y, u;
        if (kKind == TOVIX_PAL_ALLPASS_PEAK)
        {
            if (kFused)
                y = V::fma(b, V::sub(x1, y1), V::fma(a, V::sub(y2, x), x2));
            else
                y = V::add(V::add(V::mul(a, V::sub(y2, x)), V::mul(b, V::sub(x1, y1))), x2);
            u = V::sub(x, y);
            x2 = x1;
            y2 = y1;
        }
        else
        {
            y = kFused ? V::fma(a, V::sub(x, y1), x1) : V::add(V::mul(a, V::sub(x, y1)), x1);
            u = kKind == TOVIX_PAL_ALLPASS_LOW_SHELF ? V::add(x, y) : V::sub(x, y);
        }
        const R out = kFused ? V::fma(g, u, x) : V::add(x, V::mul(g, u));
        V::store(blk + n * W, V::blend(mask, out, x));
        x1 = x;
        y1 = y;
    }
    V::store(f + 4 * W, x1);
    V::store(f + 5 * W, x2);
    V::store(f + 6 * W, y1);
    V::store(f + 7 * W, y2);
}

// One group of up to W lanes through up to kStageChunk stages, in place.
// psStages points at the group's first lane; iStride is the lane count of
// the whole call.
template <class V, bool kFused>
TOVIX_IIR_FN void allpassGroup(T_FLOAT* const* rows, int nReal, int L, const int* kinds, int nStages,
                               const tTovixPalAllpassStage* psStages, int iStride)
{
    const int W = V::W;
    alignas(64) T_FLOAT fields[kStageChunk * kStageFields * V::W];
    alignas(64) T_FLOAT blk[kBlock * V::W];
    alignas(64) T_FLOAT zeros[kBlock];
    alignas(64) T_FLOAT sink[kBlock];
    bool run[kStageChunk];
    bool any = false;
    for (int i = 0; i < kBlock; ++i)
        zeros[i] = 0.0f;
    for (int s = 0; s < nStages; ++s)
    {
        T_FLOAT* f = fields + s * kStageFields * W;
        const bool peak = kinds[s] == TOVIX_PAL_ALLPASS_PEAK;
        run[s] = false;
        for (int l = 0; l < W; ++l)
        {
            const tTovixPalAllpassStage* p = l < nReal ? &psStages[s * iStride + l] : nullptr;
            const bool on = p != nullptr && p->pfX != nullptr;
            run[s] = run[s] || on;
            const uint32_t bits = on ? 0xFFFFFFFFu : 0u;
            f[l] = on ? p->fGain : 0.0f;
            f[W + l] = on ? p->fAlpha : 0.0f;
            f[2 * W + l] = on ? p->fBeta : 0.0f;
            std::memcpy(&f[3 * W + l], &bits, sizeof bits);
            f[4 * W + l] = on ? p->pfX[0] : 0.0f;
            f[5 * W + l] = on && peak ? p->pfX[1] : 0.0f;
            f[6 * W + l] = on ? p->pfY[0] : 0.0f;
            f[7 * W + l] = on && peak ? p->pfY[1] : 0.0f;
        }
        any = any || run[s];
    }
    if (!any)
        return;
    for (int n0 = 0; n0 < L; n0 += kBlock)
    {
        const int cnt = L - n0 < kBlock ? L - n0 : kBlock;
        const T_FLOAT* src[V::W];
        T_FLOAT* dst[V::W];
        for (int l = 0; l < W; ++l)
        {
            src[l] = l < nReal ? rows[l] + n0 : zeros;
            dst[l] = l < nReal ? rows[l] + n0 : sink;
        }
        fillRows<V>(src, cnt, blk);
        for (int s = 0; s < nStages; ++s)
        {
            if (!run[s])
                continue;
            T_FLOAT* f = fields + s * kStageFields * W;
            switch (kinds[s])
            {
            case TOVIX_PAL_ALLPASS_LOW_SHELF: allpassRun<V, kFused, TOVIX_PAL_ALLPASS_LOW_SHELF>(blk, cnt, f); break;
            case TOVIX_PAL_ALLPASS_PEAK: allpassRun<V, kFused, TOVIX_PAL_ALLPASS_PEAK>(blk, cnt, f); break;
            default: allpassRun<V, kFused, TOVIX_PAL_ALLPASS_HIGH_SHELF>(blk, cnt, f); break;
            }
        }
        storeRows<V>(blk, dst, cnt);
    }
    for (int s = 0; s < nStages; ++s)
    {
        const T_FLOAT* f = fields + s * kStageFields * W;
        const bool peak = kinds[s] == TOVIX_PAL_ALLPASS_PEAK;
        for (int l = 0; l < nReal; ++l)
        {
            const tTovixPalAllpassStage& p = psStages[s * iStride + l];
            if (p.pfX == nullptr)
                continue;
            T_FLOAT x1 = f[4 * W + l], x2 = f[5 * W + l], y1 = f[6 * W + l], y2 = f[7 * W + l];
            if (!std::isfinite(y1) || (peak && !std::isfinite(y2)))
                x1 = x2 = y1 = y2 = 0.0f;
            p.pfX[0] = x1;
            p.pfY[0] = y1;
            if (peak)
            {
                p.pfX[1] = x2;
                p.pfY[1] = y2;
            }
        }
    }
}
