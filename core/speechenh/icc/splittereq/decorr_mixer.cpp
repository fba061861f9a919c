/*
 * Combines each loudspeaker spectrum with the outputs of the decorrelation branches and writes two
 * rows per loudspeaker: the mixed spectrum and the part of it that counts as uncorrelated with the
 * input. Init reads the settings, repairs them and turns band limits from Hz into bins. Commit
 * copies the band edges and gains into a fresh table and hands it over through a frame swap;
 * Process takes the newest table at the start of a frame and, until the first commit, reads the
 * live fields instead. Mixing type, band types and the VAD settings are not in that table, so
 * Process loads them live.
 */
#include "core/speechenh/icc/splittereq/decorr_mixer.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_primitives.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Set for GCC-style compilers on x86, where single functions can be built for AVX2 by a target
// attribute while the rest of the file keeps the baseline instruction set. addVadSelected then
// decides at run time which version to call.
#define TOVIX_MIXER_X86 1
#include <immintrin.h>
#endif

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer tMx;
// The dimensions are expressions over ps, so the loudspeaker and band counts must be final before
// the arrays are allocated. The limits have one entry more than there are bands: band j runs from
// limit j up to, but not including, limit j + 1.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMx, ppeDecorrType, ps->iNumLoudspeakers, ps->iNumMixBands),
    TOVIX_MODULE_ARRAY(tMx, ppiFreqselFreqlimits, ps->iNumLoudspeakers, ps->iNumMixBands + 1),
    TOVIX_MODULE_ARRAY(tMx, ppiFreqselFreqMaxHz, ps->iNumLoudspeakers, ps->iNumMixBands),
    TOVIX_MODULE_ARRAY(tMx, pfGainFreqshift, ps->iNumLoudspeakers),
    TOVIX_MODULE_ARRAY(tMx, pfGainNonlin, ps->iNumLoudspeakers),
    TOVIX_MODULE_ARRAY(tMx, pfGainNoise, ps->iNumLoudspeakers),
    TOVIX_MODULE_ARRAY(tMx, peCopyDecorrType, ps->iNumLoudspeakers),
};
// Scalars, read before the arrays exist (the band count sizes them).  The
// mixing type has no default of its own: Add_Unweighted without a
// configuration, Mix_Freqsel with one (set by init).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMx, bActive, "ActiveDecorrelationMixer")
        .written("Active Decorrelation Mixer")
        .column(54)
        .byDefault(1),
    TOVIX_PARAM(tMx, bActiveDivDetNoiseInjection, "DecorrelationMixerActiveDivDetNoiseInjection")
        .written("Decorrelation MixerActiveDivDetNoiseInjection")
        .byDefault(0),
    TOVIX_PARAM(tMx, iNumMixBands, "DecorrelationNumMixBands")
        .written("Decorrelation Num Mix Bands")
        .byDefault(5)
        .range(1, 16)
        .shape()
        .ownerChecks(),
    TOVIX_PARAM(tMx, bUnweightedAddNoise, "DecorrelationMixerUnweightedAddNoise")
        .written("Decorrelation Mixer UnweightedAddNoise")
        .column(62)
        .byDefault(1),
    TOVIX_PARAM(tMx, bUnweightedAddSignal, "DecorrelationMixerUnweightedAddSignal")
        .written("Decorrelation Mixer UnweightedAddSignal")
        .column(62)
        .byDefault(0),
    TOVIX_PARAM(tMx, bUnweightedAddSignalOnlyWhenVad, "DecorrelationMixerUnweightedAddSignalOnlyWhenVad")
        .written("Decorrelation Mixer UnweightedAddSignalOnlyWhenVad")
        .column(62)
        .byDefault(0),
    TOVIX_PARAM(tMx, iUnweightedAddSignalType, "DecorrelationMixerUnweightedAddSignalType")
        .written("Decorrelation Mixer UnweightedAddSignalType")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM(tMx, iVadControlledModeNoise, "DecorrelationMixerVadControlledModeNoise")
        .written("Decorrelation Mixer VadControlled ModeNoise")
        .column(59)
        .byDefault(1)
        .range(0, 3)
        .ownerChecks(),
    TOVIX_PARAM(tMx, iVadControlledModeFreqshift, "DecorrelationMixerVadControlledModeFreqshift")
        .written("Decorrelation Mixer VadControlled ModeFreqshift")
        .column(59)
        .byDefault(0)
        .range(0, 3)
        .ownerChecks(),
    TOVIX_PARAM(tMx, fVadControlledUncorrOverestNoise, "DecorrelationMixerVadControlledUncorrOverestNoise")
        .written("Decorrelation Mixer VadControlled UncorrOverestNoise")
        .column(68)
        .db()
        .byDefault(0)
        .unit("dB"),
    TOVIX_PARAM(tMx, fVadControlledUncorrOverestFreqshift, "DecorrelationMixerVadControlledUncorrOverestFreqshift")
        .written("Decorrelation Mixer VadControlled UncorrOverestFreqshift")
        .column(68)
        .db()
        .byDefault(0)
        .unit("dB"),
    TOVIX_PARAM(tMx, eMixType, "DecorrelationMixType")
        .written("Decorrelation Mix Type")
        .range(0, 4)
        .ownerChecks(),
};
// Per loudspeaker, read row by row after allocation and checked by init
// with their own messages.  The limits' defaults divide the band evenly
// (set by init).
const tTovixAlgCoreParam kBands[] = {
    TOVIX_PARAM_MATRIX(tMx, ppeDecorrType, "DecorrelationTypeLsp%dMSbb%d", ps->iNumLoudspeakers, ps->iNumMixBands)
        .written("Decorrelation Type Lsp%d MSbb%d")
        .byDefault(Decorr_NonPro)
        .range(0, 3)
        .ownerChecks(),
    TOVIX_PARAM_MATRIX(tMx, ppiFreqselFreqMaxHz, "DecorrelationFrequencyMaxLsp%dMSbb%d", ps->iNumLoudspeakers,
                       ps->iNumMixBands)
        .written("Decorrelation FrequencyMax Lsp%d MSbb%d")
        .unit("Hz")
        .range(0, 0.5)
        .rangeInFs()
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tMx, pfGainFreqshift, "DecorrelationGainFreqshiftLsp%d", ps->iNumLoudspeakers)
        .written("Decorrelation Gain Freqshift Lsp%d")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tMx, pfGainNonlin, "DecorrelationGainNonlinLsp%d", ps->iNumLoudspeakers)
        .written("Decorrelation Gain Nonlin Lsp%d")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tMx, pfGainNoise, "DecorrelationGainNoiseLsp%d", ps->iNumLoudspeakers)
        .written("Decorrelation Gain Noise Lsp%d")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tMx, peCopyDecorrType, "DecorrelationCopyTypeLsp%d", ps->iNumLoudspeakers)
        .written("Decorrelation Copy Type Lsp%d")
        .byDefault(Decorr_NonPro)
        .range(0, 3)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Decorrelation mixer settings", kSettings);
const tTovixAlgCoreParamTable kBandsTable = TOVIX_PARAM_TABLE("Decorrelation mixer loudspeakers", kBands);
// The module type knows both tables, but init applies them one by one, because the arrays filled
// by the second can only be allocated once the first has been read.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kBandsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMx, "Mixer", "Mixer", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Tells whether a decorrelation type can deliver a signal. The unprocessed type needs no branch
// and therefore always passes, which makes it the fallback of both type checks below. The three
// flags must be set before this is called.
bool branchAvailable(const tMx* ps, T_INT iType)
{
    switch (iType)
    {
    case Decorr_NonPro:
        return true;
    case Decorr_FreqShift:
        return ps->bFreqshiftAvailable != 0;
    case Decorr_Nonlin:
        return ps->bNonlinAvailable != 0;
    case Decorr_Noise:
        return ps->bNoiseAvailable != 0;
    default:
        return false;
    }
}

// Checks the band type v read for loudspeaker i, band j; the type to use.
T_INT checkBandType(const tMx* ps, T_INT v, T_INT i, T_INT j)
{
    // An out-of-range number gets its own message here, so the code below deals only with the four
    // known types.
    if (v < 0 || v > 3)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation type %f for mixing subband %d and loudspeaker %d is not available. Set "
                             "to 0 (Decorr_NonPro). ",
                             static_cast<double>(v), j, i);
        return 0;
    }
    if (branchAvailable(ps, v))
        return v;
    // Type 0 has already returned through branchAvailable, so v is 1, 2 or 3 and the final else
    // can only be the noise branch.
    if (v == Decorr_FreqShift)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation type 1 (Decorr_FreqShift) for mixing subband %d and loudspeaker %d is "
                             "not available. Set to 0 (Decorr_NonPro). ",
                             j, i);
    else if (v == Decorr_Nonlin)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation type 2(Decorr_Nonlin) for mixing subband %d and loudspeaker %d is not "
                             "available. Set to 0 (Decorr_NonPro). ",
                             j, i);
    else
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation type 3(Decorr_Noise) for mixing subband %d and loudspeaker %d is not "
                             "available. Set to 0 (Decorr_NonPro). ",
                             j, i);
    return 0;
}

// Same two steps as checkBandType, range first and then branch, for the single type per
// loudspeaker that Signal_Copy applies to the whole row.
T_INT checkCopyType(const tMx* ps, T_INT v, T_INT i)
{
    if (v < 0 || v > 3)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation copy type %f for  loudspeaker %d is not available. Set to 0 "
                             "(Decorr_NonPro). ",
                             static_cast<double>(v), i);
        return 0;
    }
    if (branchAvailable(ps, v))
        return v;
    if (v == Decorr_FreqShift)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation copy type 1(Decorr_FreqShift) for  loudspeaker %d is not available. Set "
                             "to 0 (Decorr_NonPro). ",
                             i);
    else if (v == Decorr_Nonlin)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation copy type 2(Decorr_Nonlin) for  loudspeaker %d is not available. Set to "
                             "0 (Decorr_NonPro). ",
                             i);
    else
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Decorrelation copy type 3(Decorr_Noise) for  loudspeaker %d is not available. Set to 0 "
                             "(Decorr_NonPro). ",
                             i);
    return 0;
}

// One gain of loudspeaker i: range [0, 1], then 0 without its branch.
T_FLOAT checkGain(T_FLOAT g, T_INT i, const char* pcName, const char* pcDisabled, bool bAvailable)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is also
    // reported and replaced by 0.
    if (!(g >= 0.0f && g <= 1.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s gain %f for loudspeaker %d is not available. Set to 0. ",
                             pcName, static_cast<double>(g), i);
        g = 0.0f;
    }
    // A gain rejected above is already 0 here, so it does not trigger a second warning. A gain of
    // 0 for a disabled branch is accepted silently.
    if (!bAvailable && g > 0.0f)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s gain %f for loudspeaker %d is not available (%s disabled). Set to 0. ", pcName,
                             static_cast<double>(g), i, pcDisabled);
        g = 0.0f;
    }
    return g;
}

// Adds to what the output already holds, so the row has to be initialised first; Add_Unweighted
// does this with tiny noise.
inline void addScaled(tTovixAlgCoreComplex& o, const tTovixAlgCoreComplex& x, T_FLOAT g)
{
    o.re += g * x.re;
    o.im += g * x.im;
}

// Bin range of a band confined to the row.
inline void clampRange(T_INT& lo, T_INT& hi, T_INT K)
{
    // Both ends are clamped separately, so a band lying wholly outside the row collapses to an
    // empty one. With K = 257, the range 300 to 400 becomes 257 to 257, which the caller skips.
    // Commit copies the edges without checking them, so this is what keeps the bin loops inside
    // the rows.
    lo = lo < 0 ? 0 : (lo > K ? K : lo);
    hi = hi < 0 ? 0 : (hi > K ? K : hi);
}

// The unprocessed path: the output equals the input, and since nothing was added the uncorrelated
// part is exactly zero.
void copyWithZeroUncorr(const tTovixAlgCoreComplex* pcIn, tTovixAlgCoreComplex* pcOut1,
                        tTovixAlgCoreComplex* pcOut2, T_INT lo, T_INT hi)
{
    for (T_INT k = lo; k < hi; ++k)
    {
        pcOut1[k] = pcIn[k];
        pcOut2[k].re = 0.0f;
        pcOut2[k].im = 0.0f;
    }
}

// Bins lo .. hi-1 of one loudspeaker by decorrelation type.
void writeByType(tMx* ps, T_INT iType, const tTovixAlgCoreComplex* in, const tTovixAlgCoreComplex* fs,
                 const tTovixAlgCoreComplex* nl, const tTovixAlgCoreComplex* nz, tTovixAlgCoreComplex* out1,
                 tTovixAlgCoreComplex* out2, T_INT lo, T_INT hi, bool bTinyNoiseForNonPro)
{
    switch (iType)
    {
    case Decorr_NonPro:
        // Mix_Freqsel asks for tiny noise in the uncorrelated part of unprocessed bands,
        // Signal_Copy for exact zeros. The noise comes from the module's own generator, whose
        // state lives in ps.
        if (bTinyNoiseForNonPro)
        {
            for (T_INT k = lo; k < hi; ++k)
                out1[k] = in[k];
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, out2 + lo, hi - lo);
        }
        else
            copyWithZeroUncorr(in, out1, out2, lo, hi);
        break;
    case Decorr_FreqShift:
        // The shifted signal counts as uncorrelated as a whole, so both outputs receive the same
        // values. The noise branch is handled likewise.
        for (T_INT k = lo; k < hi; ++k)
            out1[k] = out2[k] = fs[k];
        break;
    case Decorr_Nonlin:
        for (T_INT k = lo; k < hi; ++k)
        {
            out1[k] = nl[k];
            // Only what the nonlinearity changed counts as uncorrelated, so the input is
            // subtracted. With an input of 1.0 and a branch output of 1.2, the first output gets
            // 1.2 and the second 0.2.
            out2[k].re = nl[k].re - in[k].re;
            out2[k].im = nl[k].im - in[k].im;
        }
        break;
    case Decorr_Noise:
        for (T_INT k = lo; k < hi; ++k)
            out1[k] = out2[k] = nz[k];
        break;
    default:
        // Types are loaded live from their fields on each call, so a value init never checked can
        // arrive here; it leaves the signal unprocessed.
        copyWithZeroUncorr(in, out1, out2, lo, hi);
        break;
    }
}

typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixerBands tMxBands;

// The record carries its own copy of the sizes, and its arrays are dimensioned from them. The
// three gain columns are frequency shift, nonlinearity and noise, in this order; Commit fills them
// and Add_Weighted reads them by index, so all three places must agree.
const tTovixAlgCoreModuleArray kBandsArrays[] = {
    TOVIX_MODULE_ARRAY(tMxBands, ppiFreqselFreqlimits, ps->iNumLoudspeakers, ps->iNumMixBands + 1),
    TOVIX_MODULE_ARRAY(tMxBands, ppfGains, ps->iNumLoudspeakers, 3),
};
const tTovixAlgCoreRecordType kBandsType = TOVIX_RECORD_TYPE(tMxBands, "psMixerBands", kBandsArrays);

// Also serves as the release callback given to the frame swap and to the module's destruction. It
// takes the memory manager from ps, so the module must still exist when it runs.
void freeBands(tMx* ps, tMxBands* psBands)
{
    TovixAlgCoreRecordFree(&kBandsType, &psBands, ps->psMemManagement);
}

// A band table of the mixer's size; null when it could not be allocated.
tMxBands* allocBands(tMx* ps)
{
    // The sizes are filled in through the callback because kBandsArrays computes its dimensions
    // from the record, not from the mixer.
    return TovixAlgCoreRecordCreate<tMxBands>(&kBandsType, ps->psMemManagement, [&](tMxBands* p) {
        p->iNumLoudspeakers = ps->iNumLoudspeakers;
        p->iNumMixBands = ps->iNumMixBands;
    });
}

// Processing side: the committed copy in use (null before the first commit).
const tMxBands* takeOverBands(tMx* ps)
{
    // If a newer table replaces the one in use, the old one comes back through psOld and is only
    // retired here. The processing side frees no memory itself; Commit collects the retired table
    // and frees it.
    tMxBands* psOld = nullptr;
    const tMxBands* psBands = TovixAlgCoreFrameSwapAcquire(&ps->sBandsSwap, &psOld);
    if (psOld != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sBandsSwap, psOld);
    return psBands;
}

// Edge j of loudspeaker i, in bins. The caller passes the same psBands for a whole frame, so the
// two edges of a band come from one committed state; without a table the live field is read.
inline T_INT bandEdge(const tMx* ps, const tMxBands* psBands, T_INT i, T_INT j)
{
    return psBands != nullptr ? psBands->ppiFreqselFreqlimits[i][j]
                              : TovixAlgCoreFieldLoad(&ps->ppiFreqselFreqlimits[i][j]);
}

// One term of the VAD-controlled mix: out1 += x and out2 += g x in the bins
// its mode selects (0: VAD on, 1: VAD off, 2: all, others: none).
struct VadTerm
{
    const tTovixAlgCoreComplex* x;
    T_INT iMode;
    T_FLOAT g;
};

// One term in bins k0 .. K-1; a bin not selected keeps its values.  Without
// a branch per bin: the VAD changes from bin to bin.
void addVadSelectedPlain(tTovixAlgCoreComplex* __restrict out1, tTovixAlgCoreComplex* __restrict out2,
                         const T_BOOL* __restrict vad, const VadTerm& term, T_INT k0, T_INT K)
{
    // Mode 3 is a permitted setting and means that the term is left out.
    if (term.iMode < 0 || term.iMode > 2)
        return;
    const bool bAll = term.iMode == 2;
    const bool bOnVad = term.iMode == 0;
    const tTovixAlgCoreComplex* __restrict x = term.x;
    const T_FLOAT g = term.g;
    for (T_INT k = k0; k < K; ++k)
    {
        // The bitwise or evaluates both sides and so avoids a jump. In mode 1, a bin with flag 0
        // gives false == false and is selected, while a bin with flag 1 gives true == false and is
        // not. Comparing with 0 first lets any nonzero flag count as on.
        const bool bSel = bAll | ((vad[k] != 0) == bOnVad);
        // The sums are formed for every bin and chosen afterwards, which keeps the loop free of
        // branches. The __restrict qualifiers make it a precondition that the outputs overlap
        // neither each other nor the term or the flags.
        const T_FLOAT r1 = out1[k].re + x[k].re, i1 = out1[k].im + x[k].im;
        const T_FLOAT r2 = out2[k].re + g * x[k].re, i2 = out2[k].im + g * x[k].im;
        out1[k].re = bSel ? r1 : out1[k].re;
        out1[k].im = bSel ? i1 : out1[k].im;
        out2[k].re = bSel ? r2 : out2[k].re;
        out2[k].im = bSel ? i2 : out2[k].im;
    }
}

#if defined(TOVIX_MIXER_X86)
// Selection mask of a term's bins from their flags' "off" mask: its VAD
// sense, or every bin, or none.
struct VadMask
{
    // Each mask is all ones or all zeros across the register. They are worked out once per row, so
    // the mode costs no decision inside the loop.
    __m256i vOnVad, vAll, vAny;
};

// Mode 0 sets vOnVad, mode 2 sets vAll, and mode 1 needs neither because the "off" mask already
// selects its bins. Any other mode leaves vAny at zero, which suppresses the term. The avx2 target
// matches the caller's, so that the helper can be inlined there.
__attribute__((target("avx2"))) inline VadMask vadMaskOf(const VadTerm& term)
{
    const __m256i vOnes = _mm256_set1_epi64x(-1), vZero = _mm256_setzero_si256();
    const bool bAny = term.iMode >= 0 && term.iMode <= 2;
    return VadMask{term.iMode == 0 ? vOnes : vZero, term.iMode == 2 ? vOnes : vZero, bAny ? vOnes : vZero};
}

// For a bin with VAD on, vOff is zero: mode 0 flips it to ones and selects the bin, mode 1 leaves
// it zero and does not. The final and with vAny must come last, so that an unused mode clears
// whatever the earlier steps produced.
__attribute__((target("avx2"))) inline __m256 vadSelection(const VadMask& m, __m256i vOff)
{
    return _mm256_castsi256_ps(_mm256_and_si256(_mm256_or_si256(_mm256_xor_si256(vOff, m.vOnVad), m.vAll), m.vAny));
}

// Both terms in one pass, four bins per register, with the sums and
// products of the plain loop in its order (the first term, then the second;
// no fused multiply-add): each bin's flag widened to a 64-bit lane mask
// that covers its real and imaginary part.
__attribute__((target("avx2"))) void addVadSelectedAvx2(tTovixAlgCoreComplex* __restrict out1,
                                                        tTovixAlgCoreComplex* __restrict out2,
                                                        const T_BOOL* __restrict vad, const VadTerm& a,
                                                        const VadTerm& b, T_INT K)
{
    const __m256i vZero = _mm256_setzero_si256();
    const VadMask ma = vadMaskOf(a), mb = vadMaskOf(b);
    const __m256 vGa = _mm256_set1_ps(a.g), vGb = _mm256_set1_ps(b.g);
    T_INT k = 0;
    // Runs only while four whole bins remain. With K = 257 it stops at k = 256 and leaves one bin
    // to the plain loop.
    for (; k + 4 <= K; k += 4)
    {
        int32_t iFlags;
        // Fetches four flags at once, which relies on T_BOOL being one byte wide. The memcpy
        // avoids any alignment or aliasing demand on the flag array.
        std::memcpy(&iFlags, vad + k, sizeof iFlags);
        // Comparing with zero yields all ones for an "off" flag, whatever nonzero value "on" has.
        // Flags 1, 0, 0, 1 give the lanes 0, ones, ones, 0.
        const __m256i vOff = _mm256_cmpeq_epi64(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(iFlags)), vZero);
        const __m256 vSa = vadSelection(ma, vOff), vSb = vadSelection(mb, vOff);
        float* pf1 = &out1[k].re;
        float* pf2 = &out2[k].re;
        // Eight floats are four bins only because a complex value is stored as re directly
        // followed by im. The loads and stores are the unaligned kind, so the rows need no special
        // alignment.
        const __m256 xa = _mm256_loadu_ps(&a.x[k].re), xb = _mm256_loadu_ps(&b.x[k].re);
        __m256 o1 = _mm256_loadu_ps(pf1), o2 = _mm256_loadu_ps(pf2);
        // The blend takes the new sum where the mask is set and keeps the old value elsewhere.
        // Term b below builds on the registers already updated by term a, so a bin selected by
        // both receives both contributions.
        o1 = _mm256_blendv_ps(o1, _mm256_add_ps(o1, xa), vSa);
        o2 = _mm256_blendv_ps(o2, _mm256_add_ps(o2, _mm256_mul_ps(vGa, xa)), vSa);
        o1 = _mm256_blendv_ps(o1, _mm256_add_ps(o1, xb), vSb);
        o2 = _mm256_blendv_ps(o2, _mm256_add_ps(o2, _mm256_mul_ps(vGb, xb)), vSb);
        _mm256_storeu_ps(pf1, o1);
        _mm256_storeu_ps(pf2, o2);
    }
    // Finishes the last bins, at most three, starting at the k where the vector loop stopped and
    // again with term a before term b.
    addVadSelectedPlain(out1, out2, vad, a, k, K);
    addVadSelectedPlain(out1, out2, vad, b, k, K);
}
#endif

// Term a, then term b, over the whole row.
void addVadSelected(tTovixAlgCoreComplex* __restrict out1, tTovixAlgCoreComplex* __restrict out2,
                    const T_BOOL* __restrict vad, const VadTerm& a, const VadTerm& b, T_INT K)
{
#if defined(TOVIX_MIXER_X86)
    // The AVX2 version may only be entered on a processor that supports it, hence the check at run
    // time. Bins do not depend on each other, so two passes over the row in the plain version give
    // the same order of additions per bin as the single pass.
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
    {
        addVadSelectedAvx2(out1, out2, vad, a, b, K);
        return;
    }
#endif
    addVadSelectedPlain(out1, out2, vad, a, 0, K);
    addVadSelectedPlain(out1, out2, vad, b, 0, K);
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerGetType()
{
    return &kType;
}

// Builds the mixer in a fixed order: scalars, band count, arrays, default limits, then the rows of
// the configuration with their repairs, and finally the conversion to bins. Wrong values are
// replaced with a warning; null is returned only when the module or its arrays cannot be created.
// No band table is committed here, so Process works from the live fields until Commit is called.
tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_BOOL bFreqshiftAvailable, T_BOOL bNonlinAvailable,
    T_BOOL bNoiseAvailable, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the decorrelation mixer module...", TOVIX_MESSAGE_DEBUG);
    tMx* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate<tMx>(&kType, psMemParent, psProfilerParent,
        iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    // Must be set before the configuration rows are checked, since the type and gain checks decide
    // by these flags.
    ps->bFreqshiftAvailable = bFreqshiftAvailable ? 1 : 0;
    ps->bNonlinAvailable = bNonlinAvailable ? 1 : 0;
    ps->bNoiseAvailable = bNoiseAvailable ? 1 : 0;
    // Without a configuration Add_Unweighted; with one, an absent key
    // means Mix_Freqsel.
    ps->eMixType = psConfig != nullptr ? Mix_Freqsel : Add_Unweighted;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // The repair has to happen before the arrays are allocated, because this count gives their
    // size, and before iBw below divides by it.
    if (ps->iNumMixBands < 1 || ps->iNumMixBands > 16)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of mixing subbands %f is not available. Must be a positive integer number "
                             "between 1 and 16. Set to 5.",
                             static_cast<double>(ps->iNumMixBands));
        ps->iNumMixBands = 5;
    }
    // Frequency of the last bin in whole Hz. With 257 subbands, an FFT size of 512 and 16000 Hz
    // this is 256 * 16000 / 512 = 8000.
    const T_INT iFmax = static_cast<T_INT>(static_cast<T_FLOAT>(iNumSubbands - 1) * fSampleRate /
                                           static_cast<T_FLOAT>(iFftOrder));
    // Default band width, rounded up: 8000 Hz in 5 bands gives 1600, in 6 bands 1334.
    const T_INT iBw = static_cast<T_INT>(std::ceil(static_cast<double>(iFmax) / ps->iNumMixBands));

    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // The module already exists at this point, so it is destroyed rather than just abandoned.
        // No band table can have been committed yet, so the form without the frame swap is enough.
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    const T_INT B = ps->iNumMixBands;
    TovixAlgCoreParamTableSetDefaults(&kBandsTable, ps);
    for (T_INT i = 0; i < iNumLoudspeakers; ++i)
    {
        for (T_INT j = 0; j < B; ++j)
            ps->ppiFreqselFreqlimits[i][j] = j * iBw;
        // Set directly because the rounded-up width can overshoot: 6 bands of 1334 Hz would end at
        // 8004 instead of 8000.
        ps->ppiFreqselFreqlimits[i][B] = iFmax;
        // The upper limits are the configurable parameter and start from the even split, so a band
        // whose key is missing keeps its default. The lower end of the first band stays at 0 Hz.
        for (T_INT j = 0; j < B; ++j)
            ps->ppiFreqselFreqMaxHz[i][j] = ps->ppiFreqselFreqlimits[i][j + 1];
    }

    if (psConfig != nullptr)
    {
        if (ps->eMixType < 0 || ps->eMixType > 4)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Mix type %f is not available. Set to 0 (Mix_Freqsel). ",
                                 static_cast<double>(ps->eMixType));
            ps->eMixType = Mix_Freqsel;
        }
        for (T_INT i = 0; i < iNumLoudspeakers; ++i)
        {
            TovixAlgCoreParamTableReadRow(&kBandsTable, ps, "", psConfig, iFrameshift, fSampleRate, i);
            T_INT* piLim = ps->ppiFreqselFreqlimits[i];
            for (T_INT j = 0; j < B; ++j)
            {
                ps->ppeDecorrType[i][j] = checkBandType(ps, ps->ppeDecorrType[i][j], i, j);
                // The value read for band j becomes the upper limit, which is also the lower limit
                // of band j + 1. The bands therefore have to be repaired in ascending order, each
                // against a neighbour that is already corrected.
                piLim[j + 1] = ps->ppiFreqselFreqMaxHz[i][j];
                if (j == 0 && piLim[1] < 0)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Lower frequency %f for mixing subband %d for loudspeaker %d is not "
                                         "available. Set to %d.",
                                         static_cast<double>(piLim[1]), j, i, iBw);
                    piLim[1] = iBw;
                }
                // A falling limit is moved one default width above its lower neighbour, but not
                // past iFmax. With iBw = 1600, a limit of 2000 after 3200 becomes 4800; after 7000
                // it becomes 8000 rather than 8600. Equal limits are accepted and make an empty
                // band, which Process skips.
                if (piLim[j + 1] < piLim[j])
                {
                    const T_INT v = piLim[j] + iBw < iFmax ? piLim[j] + iBw : iFmax;
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Upper frequency %f for mixing subband %d for loudspeaker %d is not "
                                         "available. Frequency limits have to be increasing. Set to %d.",
                                         static_cast<double>(piLim[j + 1]), j, i, v);
                    piLim[j + 1] = v;
                }
                if (piLim[j + 1] > iFmax)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Upper frequency %f for mixing subband %d for loudspeaker %d is not "
                                         "available. Set to %d.",
                                         static_cast<double>(piLim[j + 1]), j, i, iFmax);
                    piLim[j + 1] = iFmax;
                }
                // Writes the corrected value back, so the parameter field shows in Hz the limit
                // really used, while the limits array is turned into bins further down.
                ps->ppiFreqselFreqMaxHz[i][j] = piLim[j + 1];
            }
            T_FLOAT& gFs = ps->pfGainFreqshift[i];
            T_FLOAT& gNl = ps->pfGainNonlin[i];
            T_FLOAT& gN = ps->pfGainNoise[i];
            gFs = checkGain(gFs, i, "Frequency shift", "Frequency Shift", ps->bFreqshiftAvailable != 0);
            gNl = checkGain(gNl, i, "Nonlinear processing", "Nonlinear Processing", ps->bNonlinAvailable != 0);
            gN = checkGain(gN, i, "Noise", "Noise Generation", ps->bNoiseAvailable != 0);
            // The frequency shift keeps its gain, the nonlinearity gets at most what is left, and
            // the noise takes the remainder. Gains of 0.5, 0.25 and 0.5 add up to 1.25 and become
            // 0.5, 0.25 and 0.25. This keeps the share of the input in Add_Weighted from going
            // negative.
            if (gFs + gNl + gN > 1.0f)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Mixer Gains are not available in that constellation for loudspeaker %d. Sum of "
                                     "Gains must be below 1.",
                                     i);
                gNl = 1.0f - gFs < gNl ? 1.0f - gFs : gNl;
                const T_FLOAT fRest = 1.0f - gFs - gNl;
                gN = fRest > 0.0f ? fRest : 0.0f;
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Frequency Shift Gain set to %f, Nonlinear Processing Gain set to %f and Noise "
                                     "Gain set to %f. ",
                                     static_cast<double>(gFs), static_cast<double>(gNl), static_cast<double>(gN));
            }
            ps->peCopyDecorrType[i] = checkCopyType(ps, ps->peCopyDecorrType[i], i);
        }
    }
    // Hz to bins, the product formed in integers.
    for (T_INT i = 0; i < iNumLoudspeakers; ++i)
        for (T_INT j = 0; j <= B; ++j)
        {
            // Widened before multiplying so that limit times FFT size cannot overflow T_INT.
            // Rounding up gives the first bin at or above the limit: 1600 Hz at 512 and 16000 Hz
            // is 51.2 and becomes 52. The limit of 8000 Hz becomes 256, and as an exclusive end it
            // leaves bin 256 outside the last band.
            const long long llProd = static_cast<long long>(ps->ppiFreqselFreqlimits[i][j]) * iFftOrder;
            ps->ppiFreqselFreqlimits[i][j] =
                static_cast<T_INT>(std::ceil(static_cast<T_FLOAT>(llProd) / fSampleRate));
        }
    return ps;
}

// Writes both output rows of each loudspeaker for one frame, in the way the mixing type selects.
// The pointer arrays of the branches a mode refers to must be valid even when a type or gain makes
// no use of their signal, because the rows are looked up regardless.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps, tTovixAlgCoreComplex** ppcLspIn,
    tTovixAlgCoreComplex** ppcDecorrFreqshiftOut, tTovixAlgCoreComplex** ppcDecorrNonlinOut,
    tTovixAlgCoreComplex** ppcDecorrNoiseOut, T_BOOL** ppbDecorrVadOut, tTovixAlgCoreComplex** ppcLspEqSpec,
    tTovixAlgCoreComplex** ppcLspOutUncorrSpec, const T_BOOL* pbDecorrNoiseInjection)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    const T_INT L = ps->iNumLoudspeakers;
    // Loaded once, so a change made during the frame cannot give the loudspeakers different mixing
    // types.
    const T_INT iMix = TovixAlgCoreFieldLoad(&ps->eMixType);
    // Taken once per frame and before the switch, so that a replaced table is retired even in
    // mixing types that use neither edges nor gains.
    const tMxBands* psBands = takeOverBands(ps);
    switch (iMix)
    {
    case Mix_Freqsel:
        for (T_INT i = 0; i < L; ++i)
        {
            const tTovixAlgCoreComplex* in = ppcLspIn[i];
            tTovixAlgCoreComplex* out1 = ppcLspEqSpec[i];
            tTovixAlgCoreComplex* out2 = ppcLspOutUncorrSpec[i];
            // Bins outside every band pass unprocessed: the whole row first,
            // the bands then overwrite theirs.
            copyWithZeroUncorr(in, out1, out2, 0, K);
            for (T_INT j = 0; j < ps->iNumMixBands; ++j)
            {
                T_INT lo = bandEdge(ps, psBands, i, j);
                T_INT hi = bandEdge(ps, psBands, i, j + 1);
                clampRange(lo, hi, K);
                // Also catches limits that are equal or in falling order, so writeByType never
                // sees a negative length.
                if (hi <= lo)
                    continue;
                writeByType(ps, TovixAlgCoreFieldLoad(&ps->ppeDecorrType[i][j]), in, ppcDecorrFreqshiftOut[i],
                            ppcDecorrNonlinOut[i], ppcDecorrNoiseOut[i], out1, out2, lo, hi, true);
            }
        }
        break;
    case Add_Weighted:
        for (T_INT i = 0; i < L; ++i)
        {
            // With a table, the three gains come from the same commit, so their sum fits together
            // even while the live fields are being changed.
            const T_FLOAT gFs = psBands != nullptr ? psBands->ppfGains[i][0]
                                                   : TovixAlgCoreFieldLoad(&ps->pfGainFreqshift[i]);
            const T_FLOAT gNl = psBands != nullptr ? psBands->ppfGains[i][1]
                                                   : TovixAlgCoreFieldLoad(&ps->pfGainNonlin[i]);
            const T_FLOAT gN = psBands != nullptr ? psBands->ppfGains[i][2] : TovixAlgCoreFieldLoad(&ps->pfGainNoise[i]);
            // The input takes the share the branches leave: gains of 0.25, 0.25 and 0 give it 0.5.
            const T_FLOAT g0 = 1.0f - gFs - gNl - gN;
            const tTovixAlgCoreComplex* in = ppcLspIn[i];
            const tTovixAlgCoreComplex* fs = ppcDecorrFreqshiftOut[i];
            const tTovixAlgCoreComplex* nl = ppcDecorrNonlinOut[i];
            const tTovixAlgCoreComplex* nz = ppcDecorrNoiseOut[i];
            tTovixAlgCoreComplex* out1 = ppcLspEqSpec[i];
            tTovixAlgCoreComplex* out2 = ppcLspOutUncorrSpec[i];
            for (T_INT k = 0; k < K; ++k)
            {
                // The branch rows enter the sum even with gain 0, so they must hold finite values;
                // 0 times infinity or NaN would spoil the bin.
                out1[k].re = gFs * fs[k].re + gNl * nl[k].re + gN * nz[k].re + g0 * in[k].re;
                out1[k].im = gFs * fs[k].im + gNl * nl[k].im + gN * nz[k].im + g0 * in[k].im;
                // Holds the mix without its input content. The direct share g0 is missing and the
                // nonlinearity counts only with its difference, so the first output minus this one
                // is (g0 + gNl) times the input.
                out2[k].re = gNl * (nl[k].re - in[k].re) + gFs * fs[k].re + gN * nz[k].re;
                out2[k].im = gNl * (nl[k].im - in[k].im) + gFs * fs[k].im + gN * nz[k].im;
            }
        }
        break;
    case Signal_Copy:
        for (T_INT i = 0; i < L; ++i)
            writeByType(ps, TovixAlgCoreFieldLoad(&ps->peCopyDecorrType[i]), ppcLspIn[i], ppcDecorrFreqshiftOut[i],
                        ppcDecorrNonlinOut[i], ppcDecorrNoiseOut[i], ppcLspEqSpec[i], ppcLspOutUncorrSpec[i], 0, K,
                        false);
        break;
    case Add_Unweighted:
    {
        const bool bNoise = TovixAlgCoreFieldLoad(&ps->bUnweightedAddNoise) != 0;
        const bool bSignal = TovixAlgCoreFieldLoad(&ps->bUnweightedAddSignal) != 0;
        const bool bOnlyVad = TovixAlgCoreFieldLoad(&ps->bUnweightedAddSignalOnlyWhenVad) != 0;
        const T_INT iSigType = TovixAlgCoreFieldLoad(&ps->iUnweightedAddSignalType);
        for (T_INT i = 0; i < L; ++i)
        {
            tTovixAlgCoreComplex* out1 = ppcLspEqSpec[i];
            tTovixAlgCoreComplex* out2 = ppcLspOutUncorrSpec[i];
            // Sets the rows rather than adding to them, which clears the previous frame before the
            // parts below are added. The input is not included by itself: with the default
            // settings, noise on and signal off, only the noise branch is added.
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, out1, K);
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, out2, K);
            if (bNoise)
            {
                const tTovixAlgCoreComplex* nz = ppcDecorrNoiseOut[i];
                for (T_INT k = 0; k < K; ++k)
                {
                    addScaled(out1[k], nz[k], 1.0f);
                    addScaled(out2[k], nz[k], 1.0f);
                }
            }
            // Type 0 adds the input, which is correlated by nature and so goes to the first output
            // alone. Type 1 adds the frequency-shifted signal to both outputs. Any other value
            // adds nothing.
            if (bSignal && (iSigType == 0 || iSigType == 1))
            {
                const T_BOOL* vad = ppbDecorrVadOut[i];
                const tTovixAlgCoreComplex* src = iSigType == 0 ? ppcLspIn[i] : ppcDecorrFreqshiftOut[i];
                for (T_INT k = 0; k < K; ++k)
                {
                    // The VAD gate works bin by bin and touches only the signal part; the noise
                    // added above stays in every bin.
                    if (bOnlyVad && vad[k] == 0)
                        continue;
                    addScaled(out1[k], src[k], 1.0f);
                    if (iSigType == 1)
                        addScaled(out2[k], src[k], 1.0f);
                }
            }
        }
        break;
    }
    case Add_Vadcontrolled:
    {
        const T_INT iModeNoise = TovixAlgCoreFieldLoad(&ps->iVadControlledModeNoise);
        const T_INT iModeFs = TovixAlgCoreFieldLoad(&ps->iVadControlledModeFreqshift);
        const T_FLOAT fOvNoise = TovixAlgCoreFieldLoad(&ps->fVadControlledUncorrOverestNoise);
        const T_FLOAT fOvFs = TovixAlgCoreFieldLoad(&ps->fVadControlledUncorrOverestFreqshift);
        for (T_INT i = 0; i < L; ++i)
        {
            tTovixAlgCoreComplex* out1 = ppcLspEqSpec[i];
            tTovixAlgCoreComplex* out2 = ppcLspOutUncorrSpec[i];
            const T_BOOL* vad = ppbDecorrVadOut[i];
            const tTovixAlgCoreComplex* nz = ppcDecorrNoiseOut[i];
            const tTovixAlgCoreComplex* fs = ppcDecorrFreqshiftOut[i];
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, out1, K);
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, out2, K);
            // With the default modes, 1 for noise and 0 for frequency shift, the two terms
            // complement each other: bins without VAD get noise, bins with VAD the shifted signal.
            // The overestimation factors scale only the uncorrelated output and leave the mixed
            // spectrum as it is.
            addVadSelected(out1, out2, vad, VadTerm{nz, iModeNoise, fOvNoise}, VadTerm{fs, iModeFs, fOvFs}, K);
        }
        break;
    }
    default:
        // An unknown mixing type passes the input unprocessed.
        for (T_INT i = 0; i < L; ++i)
            copyWithZeroUncorr(ppcLspIn[i], ppcLspEqSpec[i], ppcLspOutUncorrSpec[i], 0, K);
        break;
    }
    // Runs after the mixing because it overrides the result of whichever type was used. In a
    // flagged bin both outputs of every loudspeaker become the noise branch alone. A null flag
    // array turns this step off.
    if (TovixAlgCoreFieldLoad(&ps->bActiveDivDetNoiseInjection) != 0 && pbDecorrNoiseInjection != nullptr)
    {
        for (T_INT k = 0; k < K; ++k)
        {
            if (pbDecorrNoiseInjection[k] == 0)
                continue;
            for (T_INT i = 0; i < L; ++i)
                ppcLspEqSpec[i][k] = ppcLspOutUncorrSpec[i][k] = ppcDecorrNoiseOut[i][k];
        }
    }
}

// Makes the current edges and gains effective for Process as one unit. Returns 0 on success and 1
// when no table could be allocated, in which case the processing carries on with what it had.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps)
{
    // Frees the table the processing side has retired since the last commit, so memory is released
    // here and not in the audio path.
    freeBands(ps, TovixAlgCoreFrameSwapCollect(&ps->sBandsSwap));
    const T_INT L = ps->iNumLoudspeakers, B = ps->iNumMixBands;
    tMxBands* psBands = allocBands(ps);
    if (psBands == nullptr)
    {
        TovixAlgCoreMessage("Decorrelation mixer: could not allocate the band table; the previous values stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    // The edges are copied as they stand and must already be in bins, as init leaves them; no
    // conversion or check takes place here.
    for (T_INT i = 0; i < L; ++i)
    {
        for (T_INT j = 0; j <= B; ++j)
            psBands->ppiFreqselFreqlimits[i][j] = TovixAlgCoreFieldLoad(&ps->ppiFreqselFreqlimits[i][j]);
        psBands->ppfGains[i][0] = TovixAlgCoreFieldLoad(&ps->pfGainFreqshift[i]);
        psBands->ppfGains[i][1] = TovixAlgCoreFieldLoad(&ps->pfGainNonlin[i]);
        psBands->ppfGains[i][2] = TovixAlgCoreFieldLoad(&ps->pfGainNoise[i]);
    }
    // The table must be complete before this call, since Process may pick it up at once. Ownership
    // passes to the frame swap, so psBands must not be touched afterwards.
    TovixAlgCoreFrameSwapHandOver(&ps->sBandsSwap, psBands, ps, freeBands);
    return 0;
}

// Hands the frame swap and freeBands to the destruction so that band tables still held there are
// released with the module. Neither Process nor Commit may be running or be called afterwards.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps, &tMx::sBandsSwap, freeBands);
}
