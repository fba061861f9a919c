/*
 * Runs recursive filters, biquad cascades and all-pass based peak and shelf stages, over many
 * lanes at once, one lane per signal row. Each public filter call reads the instruction set and
 * the arithmetic mode once, cuts the lanes into groups of 16, 8 or 4 and hands each group to a
 * kernel. The kernels come from one body header, included once per register width, with a struct V
 * supplying the vector operations. Scalar reference versions take over where no vector set is in
 * force or a cascade has too many sections. Filter memories belong to the caller and carry over
 * between calls, so the blocks of a signal must be passed in order.
 */
#include "core/pal/pal_iir.h"

#include "core/pal/pal_isa.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

// The lane kernels have an SSE2 copy (every x86-64 CPU), an AVX2+FMA copy and
// an AVX-512F copy, chosen at run time; the build itself targets the x86-64
// baseline.  Each copy carries its instruction set as a function attribute
// (not a pragma), so that every compiler honours it.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__SSE2__) && defined(__x86_64__)
#define TOVIX_IIR_X86 1
#include <immintrin.h>
#endif

// ------------------------------------------------------------ reference

namespace {

// Section memories of one lane, updated in place sample by sample.
inline T_FLOAT biquadRef(T_FLOAT x, const T_FLOAT* b, const T_FLOAT* a, T_FLOAT* mx, T_FLOAT* my, bool bAdd,
                         bool bFused)
{
    // Direct form I: mx holds the last two inputs and my the last two outputs, newest first. The
    // leading denominator coefficient is taken as 1 and not stored, so a[0] and a[1] weight my[0]
    // and my[1]. bAdd means the feedback terms are added as stored, otherwise they are subtracted.
    T_FLOAT y;
    if (bFused)
    {
        // The sign is folded into the coefficients so that one fma chain serves both conventions.
        const T_FLOAT s1 = bAdd ? a[0] : -a[0], s2 = bAdd ? a[1] : -a[1];
        T_FLOAT t = b[0] * x;
        // Each fma rounds once, so the order of the terms decides the last bits of the result.
        // Reordering this chain changes the output slightly, and the feedback carries the
        // difference on.
        t = std::fma(b[1], mx[0], t);
        t = std::fma(b[2], mx[1], t);
        t = std::fma(s2, my[1], t);
        y = std::fma(s1, my[0], t);
    }
    else if (bAdd)
        y = b[0] * x + b[1] * mx[0] + b[2] * mx[1] + a[0] * my[0] + a[1] * my[1];
    else
        y = b[0] * x + b[1] * mx[0] + b[2] * mx[1] - a[0] * my[0] - a[1] * my[1];
    // The older slot must be filled first; the other way round both slots would hold the newest
    // sample and x[n-2] would be lost.
    mx[1] = mx[0];
    mx[0] = x;
    my[1] = my[0];
    my[0] = y;
    return y;
}

} // namespace

void TovixPalBiquadCascadeReference(const tTovixPalBiquadJob* psJob, const tTovixPalBiquadLane* psLanes,
                                    int iNumLanes, bool bFused)
{
    // Each sample is expanded, freed of its mean, run through the sections, given its mean back if
    // asked and finally decimated. iLen counts samples at the filter's rate, after expansion and
    // before decimation.
    const tTovixPalBiquadJob& job = *psJob;
    const int S = job.iNumSections, L = job.iLen, N = job.iExpand, D = job.iDecimate;
    const bool bAdd = job.bAddDenominator != 0, bDc = job.bDcRemoval != 0;
    const T_FLOAT d = job.fDcSmoothing;
    for (int l = 0; l < iNumLanes; ++l)
    {
        const tTovixPalBiquadLane& lane = psLanes[l];
        // The running mean continues from the previous call. pfDcMean is read only with DC removal
        // on, so it needs no valid target otherwise.
        T_FLOAT fMean = bDc ? *lane.pfDcMean : 0.0f;
        int k = 0;
        for (int n = 0; n < L; ++n)
        {
            T_FLOAT x;
            if (N > 1)
            {
                // Each input sample covers N filter samples: with N = 3, n = 0, 1, 2 read pfIn[0]
                // and n = 3 reads pfIn[1].
                const T_FLOAT v = lane.pfIn[n / N];
                // Zero insertion keeps one sample in N, so that one is multiplied by N to keep the
                // average level: 0.5 with N = 2 becomes 1.0, 0.0. Without it the sample is held
                // and needs no scaling.
                x = job.bZeroInsertion ? (n % N == 0 ? v * T_FLOAT(N) : 0.0f) : v;
            }
            else
                x = lane.pfIn[n];
            if (bDc)
            {
                // The mean is updated with the current sample before it is subtracted. With d =
                // 0.9, a mean of 0 and x = 1, the mean becomes 0.1 and 0.9 enters the filter; a d
                // nearer 1 follows more slowly.
                fMean = (1.0f - d) * x + d * fMean;
                x -= fMean;
            }
            // The output of one section is the input of the next, so the sections cannot be
            // reordered without changing the memories they keep.
            for (int s = 0; s < S; ++s)
                x = biquadRef(x, lane.ppfNumerator[s], lane.ppfDenominator[s], lane.ppfMemIn[s], lane.ppfMemOut[s],
                              bAdd, bFused);
            // Adds the mean of this same sample, not the one at the end of the block. With DC
            // removal off it adds 0, which still turns -0 into +0.
            if (job.bAddDcBack)
                x = x + (bDc ? fMean : 0.0f);
            // A D of 0 or less writes every sample. With D = 4 and iPhase = 1, samples 1, 5, 9 and
            // so on are written next to each other, at most iNumOut of them; the filter still runs
            // over all the others to keep its memories right.
            if (D <= 0)
                lane.pfOut[n] = x;
            else if (k < job.iNumOut && n == job.iPhase + k * D)
                lane.pfOut[k++] = x;
        }
        if (bDc)
            *lane.pfDcMean = fMean;
        // An infinity or NaN in the output memory would feed back into every later block. Testing
        // the outputs is enough, since a non-finite input makes the output of the same sample
        // non-finite even with a zero coefficient. The test runs once after the block, so samples
        // already written stay as they are.
        if (job.bResetNonFinite)
            for (int s = 0; s < S; ++s)
                if (!std::isfinite(lane.ppfMemOut[s][0]) || !std::isfinite(lane.ppfMemOut[s][1]))
                    lane.ppfMemIn[s][0] = lane.ppfMemIn[s][1] = lane.ppfMemOut[s][0] = lane.ppfMemOut[s][1] = 0.0f;
    }
}

void TovixPalAllpassChainReference(T_FLOAT* const* ppfRows, int iNumLanes, int iLen, const int* piKinds,
                                   int iNumStages, const tTovixPalAllpassStage* psStages, bool bFused)
{
    for (int l = 0; l < iNumLanes; ++l)
    {
        T_FLOAT* pf = ppfRows[l];
        for (int s = 0; s < iNumStages; ++s)
        {
            // The table is ordered by stage, then by lane: with 4 lanes, stage 2 of lane 1 is
            // entry 9. The kind of a stage is common to all lanes, its gain, coefficients and
            // memories are per lane.
            const tTovixPalAllpassStage& st = psStages[s * iNumLanes + l];
            // A null pfX switches the stage off for this lane only; its samples pass on unchanged.
            if (st.pfX == nullptr)
                continue;
            const T_FLOAT g = st.fGain, a = st.fAlpha, b = st.fBeta;
            if (piKinds[s] == TOVIX_PAL_ALLPASS_PEAK)
            {
                T_FLOAT x1 = st.pfX[0], x2 = st.pfX[1], y1 = st.pfY[0], y2 = st.pfY[1];
                for (int n = 0; n < iLen; ++n)
                {
                    // The row is filtered in place, so the input is saved before pf[n] is
                    // overwritten; the memories need it.
                    const T_FLOAT x = pf[n];
                    // Second-order all-pass with numerator -a, b, 1 and denominator 1, b, -a. The
                    // mirrored coefficients make the magnitude 1 at every frequency, so only the
                    // phase changes.
                    const T_FLOAT y = bFused ? std::fma(b, x1 - y1, std::fma(a, y2 - x, x2))
                                             : a * (y2 - x) + b * (x1 - y1) + x2;
                    // Where the all-pass returns x, as at zero frequency and at half the sample
                    // rate, nothing changes. Where it returns -x the gain is 1 + 2g, so g = 0.5
                    // doubles the peak.
                    pf[n] = bFused ? std::fma(g, x - y, x) : x + g * (x - y);
                    x2 = x1;
                    x1 = x;
                    y2 = y1;
                    y1 = y;
                }
                // Here the reset is unconditional, with no flag as in the biquad cascade, and
                // clears the input memories along with the outputs.
                if (!std::isfinite(y1) || !std::isfinite(y2))
                    x1 = x2 = y1 = y2 = 0.0f;
                st.pfX[0] = x1;
                st.pfX[1] = x2;
                st.pfY[0] = y1;
                st.pfY[1] = y2;
            }
            else
            {
                // Any kind other than peak or low shelf is handled as a high shelf. Shelves use
                // one memory of each sort and leave pfX[1], pfY[1] and fBeta alone.
                const bool bLow = piKinds[s] == TOVIX_PAL_ALLPASS_LOW_SHELF;
                T_FLOAT x1 = st.pfX[0], y1 = st.pfY[0];
                for (int n = 0; n < iLen; ++n)
                {
                    const T_FLOAT x = pf[n];
                    // First-order all-pass that returns x at zero frequency and -x at half the
                    // sample rate. Hence x + y is 2x at the bottom and 0 at the top, and x - y the
                    // reverse, which makes one formula serve both shelves.
                    const T_FLOAT y = bFused ? std::fma(a, x - y1, x1) : a * (x - y1) + x1;
                    const T_FLOAT u = bLow ? x + y : x - y;
                    pf[n] = bFused ? std::fma(g, u, x) : x + g * u;
                    x1 = x;
                    y1 = y;
                }
                if (!std::isfinite(y1))
                    x1 = y1 = 0.0f;
                st.pfX[0] = x1;
                st.pfY[0] = y1;
            }
        }
    }
}

// ------------------------------------------------------------ lane kernels

#if defined(TOVIX_IIR_X86)

// The four-lane operations of the SSE2 set and of the AVX2 set's four-lane
// remainder: plain SSE2, inlined (always) into either set's code, where
// they take that set's instruction encoding.  Each set adds its own
// multiply-add and blend.
struct tovixiir_V4Common
{
    typedef __m128 R;
    enum { W = 4 };
    // The aligned forms fault on an address that is not a multiple of 16, so they suit block
    // buffers but not the caller's rows.
    static inline __attribute__((always_inline)) R load(const T_FLOAT* p) { return _mm_load_ps(p); }
    static inline __attribute__((always_inline)) void store(T_FLOAT* p, R v) { _mm_store_ps(p, v); }
    static inline __attribute__((always_inline)) R set1(T_FLOAT s) { return _mm_set1_ps(s); }
    static inline __attribute__((always_inline)) R zero() { return _mm_setzero_ps(); }
    static inline __attribute__((always_inline)) R add(R a, R b) { return _mm_add_ps(a, b); }
    static inline __attribute__((always_inline)) R sub(R a, R b) { return _mm_sub_ps(a, b); }
    static inline __attribute__((always_inline)) R mul(R a, R b) { return _mm_mul_ps(a, b); }
    // Lanes moved up by one, s into lane 0 (the AVX2 set's remainder has a
    // shorter form of its own).
    static inline __attribute__((always_inline)) R shiftIn(R v, T_FLOAT s)
    {
        // Shifting by 4 bytes moves each float up one lane: v0, v1, v2, v3 becomes s, v0, v1, v2,
        // and v3 drops out.
        return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)), _mm_set_ss(s));
    }
    static inline __attribute__((always_inline)) void transposeIn(const T_FLOAT* const* src, int i, T_FLOAT* blk)
    {
        // Reads samples i to i + 3 of four rows, all of which must exist. Afterwards blk + 4 * j
        // holds sample i + j of lanes 0 to 3. The rows are read unaligned, while blk must be
        // 16-byte aligned.
        __m128 r0 = _mm_loadu_ps(src[0] + i), r1 = _mm_loadu_ps(src[1] + i);
        __m128 r2 = _mm_loadu_ps(src[2] + i), r3 = _mm_loadu_ps(src[3] + i);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(blk, r0);
        _mm_store_ps(blk + 4, r1);
        _mm_store_ps(blk + 8, r2);
        _mm_store_ps(blk + 12, r3);
    }
    static inline __attribute__((always_inline)) void transposeOut(const T_FLOAT* blk, T_FLOAT* const* dst, int i)
    {
        // The exact reverse of transposeIn: each group of four in blk is one sample of four lanes
        // and goes back to four rows.
        __m128 r0 = _mm_load_ps(blk), r1 = _mm_load_ps(blk + 4);
        __m128 r2 = _mm_load_ps(blk + 8), r3 = _mm_load_ps(blk + 12);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(dst[0] + i, r0);
        _mm_storeu_ps(dst[1] + i, r1);
        _mm_storeu_ps(dst[2] + i, r2);
        _mm_storeu_ps(dst[3] + i, r3);
    }
};

namespace tovixiir_sse2 {

#define TOVIX_IIR_FN
// No target attribute is needed in this set, because SSE2 belongs to the x86-64 baseline.
#define TOVIX_IIR_INL inline __attribute__((always_inline))

// Four lanes in an SSE register.
struct V : tovixiir_V4Common
{
    // Never used in exact mode, which is all this set runs.
    static TOVIX_IIR_INL R fma(R a, R b, R c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static TOVIX_IIR_INL R fnma(R a, R b, R c) { return _mm_sub_ps(c, _mm_mul_ps(a, b)); }
    // Takes a where the mask is set and b elsewhere, bit by bit. The other sets look at the sign
    // bit or at any set bit of a lane, so a mask must be all ones or all zeros per lane for the
    // sets to agree.
    static TOVIX_IIR_INL R blend(R m, R a, R b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
};

#include "core/pal/pal_iir_body.h"

#undef TOVIX_IIR_FN
#undef TOVIX_IIR_INL

} // namespace tovixiir_sse2

namespace tovixiir_avx2 {

// The attribute allows these instructions in single functions while the rest of the file stays at
// the baseline. Such code may run only after bestIsa has found the features.
#define TOVIX_IIR_FN __attribute__((target("avx2,fma")))
#define TOVIX_IIR_INL inline __attribute__((always_inline, target("avx2,fma")))

// 8 x 8 transpose: rows r[0..7] (8 samples each) become the 8 sample
// vectors (8 lanes each), and back.
TOVIX_IIR_INL void transpose8(__m256* r)
{
    // Unpacking pairs neighbouring rows, the shuffles join pairs into fours within each 128-bit
    // half, and the permutes join the halves: 0x20 the low ones, 0x31 the high ones. r[0] ends as
    // element 0 of rows 0 to 7. A transpose undoes itself, so both directions use this.
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Rows src[0..7] from sample i, into 8 sample vectors stored iStride apart.
TOVIX_IIR_INL void rowsToBlock8(const T_FLOAT* const* src, int i, T_FLOAT* blk, int iStride)
{
    // iStride counts floats: 8 for a block eight lanes wide, 16 when filling one half of a
    // sixteen-lane block.
    __m256 r[8];
    for (int l = 0; l < 8; ++l)
        r[l] = _mm256_loadu_ps(src[l] + i);
    transpose8(r);
    for (int j = 0; j < 8; ++j)
        _mm256_storeu_ps(blk + j * iStride, r[j]);
}

TOVIX_IIR_INL void blockToRows8(const T_FLOAT* blk, int iStride, T_FLOAT* const* dst, int i)
{
    __m256 r[8];
    for (int j = 0; j < 8; ++j)
        r[j] = _mm256_loadu_ps(blk + j * iStride);
    transpose8(r);
    for (int l = 0; l < 8; ++l)
        _mm256_storeu_ps(dst[l] + i, r[l]);
}

// Eight lanes in an AVX register.
struct V
{
    typedef __m256 R;
    enum { W = 8 };
    static TOVIX_IIR_INL R load(const T_FLOAT* p) { return _mm256_load_ps(p); }
    static TOVIX_IIR_INL void store(T_FLOAT* p, R v) { _mm256_store_ps(p, v); }
    static TOVIX_IIR_INL R set1(T_FLOAT s) { return _mm256_set1_ps(s); }
    static TOVIX_IIR_INL R zero() { return _mm256_setzero_ps(); }
    static TOVIX_IIR_INL R add(R a, R b) { return _mm256_add_ps(a, b); }
    static TOVIX_IIR_INL R sub(R a, R b) { return _mm256_sub_ps(a, b); }
    static TOVIX_IIR_INL R mul(R a, R b) { return _mm256_mul_ps(a, b); }
    static TOVIX_IIR_INL R fma(R a, R b, R c) { return _mm256_fmadd_ps(a, b, c); }
    static TOVIX_IIR_INL R fnma(R a, R b, R c) { return _mm256_fnmadd_ps(a, b, c); }
    // blendv picks its second operand where the mask's sign bit is set, so a and b are passed in
    // reverse.
    static TOVIX_IIR_INL R blend(R m, R a, R b) { return _mm256_blendv_ps(b, a, m); }
    static TOVIX_IIR_INL R shiftIn(R v, T_FLOAT s)
    {
        // The AVX2 byte shift works within each 128-bit half and would lose lane 3 on its way to
        // lane 4, so a permute across the whole register is used. Lane 0 is a dummy copy until the
        // blend puts s there.
        const R p = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
        return _mm256_blend_ps(p, _mm256_set1_ps(s), 1);
    }
    static TOVIX_IIR_INL void transposeIn(const T_FLOAT* const* src, int i, T_FLOAT* blk)
    {
        rowsToBlock8(src, i, blk, 8);
    }
    static TOVIX_IIR_INL void transposeOut(const T_FLOAT* blk, T_FLOAT* const* dst, int i)
    {
        blockToRows8(blk, 8, dst, i);
    }
};

#include "core/pal/pal_iir_body.h"

// Four lanes with FMA, for the remainders of the wider sets.
namespace x4 {
// The nested namespace lets this V and its kernels carry the same names as the eight-lane ones.
// The shiftIn here hides the inherited form.
struct V : tovixiir_V4Common
{
    static TOVIX_IIR_INL R fma(R a, R b, R c) { return _mm_fmadd_ps(a, b, c); }
    static TOVIX_IIR_INL R fnma(R a, R b, R c) { return _mm_fnmadd_ps(a, b, c); }
    static TOVIX_IIR_INL R blend(R m, R a, R b) { return _mm_blendv_ps(b, a, m); }
    static TOVIX_IIR_INL R shiftIn(R v, T_FLOAT s)
    {
        return _mm_blend_ps(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)), _mm_set_ss(s), 1);
    }
};

#include "core/pal/pal_iir_body.h"
} // namespace x4

} // namespace tovixiir_avx2

namespace tovixiir_avx512 {

#undef TOVIX_IIR_FN
#undef TOVIX_IIR_INL
#define TOVIX_IIR_FN __attribute__((target("avx512f,avx2,fma")))
// avx2 and fma are listed as well, so that the 8 x 8 transposes of the AVX2 set can be inlined
// into these functions.
#define TOVIX_IIR_INL inline __attribute__((always_inline, target("avx512f,avx2,fma")))

using tovixiir_avx2::blockToRows8;
using tovixiir_avx2::rowsToBlock8;

// Sixteen lanes in an AVX-512 register; the transposes run as 8 x 8 blocks.
struct V
{
    typedef __m512 R;
    enum { W = 16 };
    static TOVIX_IIR_INL R load(const T_FLOAT* p) { return _mm512_load_ps(p); }
    static TOVIX_IIR_INL void store(T_FLOAT* p, R v) { _mm512_store_ps(p, v); }
    static TOVIX_IIR_INL R set1(T_FLOAT s) { return _mm512_set1_ps(s); }
    static TOVIX_IIR_INL R zero() { return _mm512_setzero_ps(); }
    static TOVIX_IIR_INL R add(R a, R b) { return _mm512_add_ps(a, b); }
    static TOVIX_IIR_INL R sub(R a, R b) { return _mm512_sub_ps(a, b); }
    static TOVIX_IIR_INL R mul(R a, R b) { return _mm512_mul_ps(a, b); }
    static TOVIX_IIR_INL R fma(R a, R b, R c) { return _mm512_fmadd_ps(a, b, c); }
    static TOVIX_IIR_INL R fnma(R a, R b, R c) { return _mm512_fnmadd_ps(a, b, c); }
    static TOVIX_IIR_INL R blend(R m, R a, R b)
    {
        const __m512i mi = _mm512_castps_si512(m);
        // The lane mask is built from any set bit of each lane; lanes with a set bit take a, the
        // others b.
        return _mm512_mask_blend_ps(_mm512_test_epi32_mask(mi, mi), b, a);
    }
    static TOVIX_IIR_INL R shiftIn(R v, T_FLOAT s)
    {
        const __m512i idx = _mm512_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
        // Bit 0 of 0xFFFE is clear, so lane 0 keeps s while lanes 1 to 15 take lanes 0 to 14 of v.
        return _mm512_mask_permutexvar_ps(_mm512_set1_ps(s), 0xFFFE, idx, v);
    }
    static TOVIX_IIR_INL void transposeIn(const T_FLOAT* const* src, int i, T_FLOAT* blk)
    {
        // h selects the upper or lower eight rows, q the first or second eight samples. For h = 1,
        // q = 0, samples i to i + 7 of rows 8 to 15 go to blk + 8, which is lanes 8 to 15 of the
        // first eight vectors. For q = 1 the target starts 128 floats later.
        for (int h = 0; h < 2; ++h)
            for (int q = 0; q < 2; ++q)
                rowsToBlock8(src + 8 * h, i + 8 * q, blk + 8 * q * 16 + 8 * h, 16);
    }
    static TOVIX_IIR_INL void transposeOut(const T_FLOAT* blk, T_FLOAT* const* dst, int i)
    {
        for (int h = 0; h < 2; ++h)
            for (int q = 0; q < 2; ++q)
                blockToRows8(blk + 8 * q * 16 + 8 * h, 16, dst + 8 * h, i + 8 * q);
    }
};

#include "core/pal/pal_iir_body.h"

#undef TOVIX_IIR_FN
#undef TOVIX_IIR_INL

} // namespace tovixiir_avx512

#endif

// ------------------------------------------------------------ dispatch

namespace {

// The lane kernels' wide sets need FMA too (their fused mode uses it).
int bestIsa()
{
#if defined(TOVIX_IIR_X86)
    // AVX-512 is chosen only together with AVX2 and FMA, because its transposes and the narrower
    // groups for its remainders use both.
    const int iCpu = TovixPalCpuFeatures();
    const bool bAvx2 = (iCpu & TOVIX_PAL_CPU_AVX2) != 0 && (iCpu & TOVIX_PAL_CPU_FMA) != 0;
    if (bAvx2 && (iCpu & TOVIX_PAL_CPU_AVX512F) != 0)
        return TOVIX_PAL_IIR_AVX512;
    if (bAvx2)
        return TOVIX_PAL_IIR_AVX2;
    return TOVIX_PAL_IIR_SSE2;
#else
    return TOVIX_PAL_IIR_SCALAR;
#endif
}

tTovixPalIsaChoice g_sIsa{bestIsa, {TOVIX_PAL_IIR_AVX512}, {0}};
// Relaxed access is enough, as this mode stands alone and no other data is published through it.
std::atomic<int> g_iArithmetic{TOVIX_PAL_IIR_EXACT};

int isaInForce()
{
    return TovixPalIsaInForce(&g_sIsa);
}

// Fused arithmetic where the set in force has FMA and the mode asks for it.
bool fusedInForce(int iIsa)
{
    // Relies on the set constants rising with capability, so that SCALAR and SSE2 compare below
    // AVX2 and stay exact even in fused mode.
    return iIsa >= TOVIX_PAL_IIR_AVX2 && g_iArithmetic.load(std::memory_order_relaxed) == TOVIX_PAL_IIR_FUSED;
}

// Lanes of the next group: full groups of the widest width, a remainder in
// the narrowest group that holds it.
int groupWidth(int iIsa, int iRemaining)
{
    // Under AVX-512, 29 lanes go as 16, then 8, then 5 in a group of eight; under AVX2, 11 lanes
    // go as 8 and then 3 in a group of four. SSE2 always gets 4.
    const int widest = iIsa == TOVIX_PAL_IIR_AVX512 ? 16 : iIsa == TOVIX_PAL_IIR_AVX2 ? 8 : 4;
    if (iRemaining >= widest)
        return widest;
    if (iRemaining <= 4)
        return 4;
    return 8;
}

#if defined(TOVIX_IIR_X86)
template <bool kFused, bool kAdd>
void biquadGroupOf(int iIsa, int iWidth, const tTovixPalBiquadJob* psJob, const tTovixPalBiquadLane* psLanes,
                   int nReal)
{
    // SSE2 is tested first because a width of 4 also occurs as a remainder of the wider sets,
    // which then use the four-lane FMA kernels. kFused is replaced by false here, as SSE2 has no
    // FMA.
    if (iIsa == TOVIX_PAL_IIR_SSE2)
        tovixiir_sse2::biquadGroup<tovixiir_sse2::V, false, kAdd>(psJob, psLanes, nReal);
    else if (iWidth == 16)
        tovixiir_avx512::biquadGroup<tovixiir_avx512::V, kFused, kAdd>(psJob, psLanes, nReal);
    else if (iWidth == 8)
        tovixiir_avx2::biquadGroup<tovixiir_avx2::V, kFused, kAdd>(psJob, psLanes, nReal);
    else
        tovixiir_avx2::x4::biquadGroup<tovixiir_avx2::x4::V, kFused, kAdd>(psJob, psLanes, nReal);
}

template <bool kFused>
void allpassGroupOf(int iIsa, int iWidth, T_FLOAT* const* ppfRows, int nReal, int iLen, const int* piKinds,
                    int nStages, const tTovixPalAllpassStage* psStages, int iStride)
{
    if (iIsa == TOVIX_PAL_IIR_SSE2)
        tovixiir_sse2::allpassGroup<tovixiir_sse2::V, false>(ppfRows, nReal, iLen, piKinds, nStages, psStages, iStride);
    else if (iWidth == 16)
        tovixiir_avx512::allpassGroup<tovixiir_avx512::V, kFused>(ppfRows, nReal, iLen, piKinds, nStages, psStages,
                                                                  iStride);
    else if (iWidth == 8)
        tovixiir_avx2::allpassGroup<tovixiir_avx2::V, kFused>(ppfRows, nReal, iLen, piKinds, nStages, psStages,
                                                              iStride);
    else
        tovixiir_avx2::x4::allpassGroup<tovixiir_avx2::x4::V, kFused>(ppfRows, nReal, iLen, piKinds, nStages,
                                                                      psStages, iStride);
}
#endif

} // namespace

int TovixPalIirGetIsa()
{
    return isaInForce();
}

int TovixPalIirLimitIsa(int iMaxIsa)
{
    return TovixPalIsaLimit(&g_sIsa, iMaxIsa);
}

int TovixPalIirSetArithmetic(int iMode)
{
    // Any value other than FUSED selects EXACT. The previous mode is returned, so a caller can
    // restore it later.
    return g_iArithmetic.exchange(iMode == TOVIX_PAL_IIR_FUSED ? TOVIX_PAL_IIR_FUSED : TOVIX_PAL_IIR_EXACT,
                                  std::memory_order_relaxed);
}

int TovixPalIirGetArithmetic()
{
    return g_iArithmetic.load(std::memory_order_relaxed);
}

void TovixPalBiquadCascade(const tTovixPalBiquadJob* psJob, const tTovixPalBiquadLane* psLanes, int iNumLanes)
{
    // The lane count is tested first, so psJob is not read when there are no lanes.
    if (iNumLanes <= 0 || psJob->iLen <= 0)
        return;
    const int isa = isaInForce();
    const bool bFused = fusedInForce(isa);
    // A cascade beyond the section limit takes the scalar path under any set. bFused is passed
    // along so that it keeps the arithmetic mode in force.
    if (isa == TOVIX_PAL_IIR_SCALAR || psJob->iNumSections > TOVIX_PAL_IIR_MAX_SECTIONS)
    {
        TovixPalBiquadCascadeReference(psJob, psLanes, iNumLanes, bFused);
        return;
    }
#if defined(TOVIX_IIR_X86)
    const bool bAdd = psJob->bAddDenominator != 0;
    for (int l = 0; l < iNumLanes;)
    {
        const int w = groupWidth(isa, iNumLanes - l);
        // The last group may have fewer lanes than its width. nReal tells the kernel how many
        // entries of psLanes exist, and l advances by that number.
        const int nReal = iNumLanes - l < w ? iNumLanes - l : w;
        // Template arguments must be constants, so the run-time flags choose among four instances.
        if (bFused)
            (bAdd ? biquadGroupOf<true, true> : biquadGroupOf<true, false>)(isa, w, psJob, psLanes + l, nReal);
        else
            (bAdd ? biquadGroupOf<false, true> : biquadGroupOf<false, false>)(isa, w, psJob, psLanes + l, nReal);
        l += nReal;
    }
#endif
}

void TovixPalAllpassChain(T_FLOAT* const* ppfRows, int iNumLanes, int iLen, const int* piKinds, int iNumStages,
                          const tTovixPalAllpassStage* psStages)
{
    if (iNumLanes <= 0 || iLen <= 0 || iNumStages <= 0)
        return;
    const int isa = isaInForce();
    const bool bFused = fusedInForce(isa);
    if (isa == TOVIX_PAL_IIR_SCALAR)
    {
        TovixPalAllpassChainReference(ppfRows, iNumLanes, iLen, piKinds, iNumStages, psStages, bFused);
        return;
    }
#if defined(TOVIX_IIR_X86)
    for (int l = 0; l < iNumLanes;)
    {
        const int w = groupWidth(isa, iNumLanes - l);
        const int nReal = iNumLanes - l < w ? iNumLanes - l : w;
        // Passes of up to 8 stages, each in place over the rows.
        for (int s = 0; s < iNumStages; s += tovixiir_sse2::kStageChunk)
        {
            // piKinds moves on by stages, but psStages by s whole rows of iNumLanes plus the lane
            // offset. The stride passed is iNumLanes, not the group width, since the table spans
            // all lanes.
            const int n = iNumStages - s < tovixiir_sse2::kStageChunk ? iNumStages - s : tovixiir_sse2::kStageChunk;
            (bFused ? allpassGroupOf<true> : allpassGroupOf<false>)(isa, w, ppfRows + l, nReal, iLen, piKinds + s, n,
                                                                     psStages + s * iNumLanes + l, iNumLanes);
        }
        l += nReal;
    }
#endif
}
