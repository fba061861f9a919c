/*
 * Adds a shifted and rotated copy of each seat's spectrum where the equaliser filter attenuates,
 * and manages the parameters behind it. On the builder side, init reads and checks the settings,
 * and a commit derives subband numbers and phase step, packs them into a fresh set and passes it
 * through the frame swap. On the processing side, a frame first takes over the newest set and then
 * runs every seat with it. cPhasor carries over from seat to seat and from frame to frame, so the
 * order of the seats matters. Replaced sets go back through the swap for the builder to release.
 */
#include "core/speechenh/icc/splittereq/fseqcomb_eqbfs.h"

#include <cmath>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/pal/pal_lanes.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs tEb;
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsSet tEbSet;

// The ranges here are fixed numbers and know nothing of the sample rate, so readKeys tests the
// three numeric fields again after reading.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEb, bActive, "ActiveFseqcombEqbfs")
        .written("Active Fseqcomb Eqbfs")
        .column(31)
        .byDefault(1),
    TOVIX_PARAM(tEb, fShiftHz, "EqbfsShiftHz")
        .written("Eqbfs Shift Hz")
        .column(43)
        .byDefault(50)
        .unit("Hz")
        .range(0, 4000)
        .ownerChecks(),
    TOVIX_PARAM(tEb, fShiftLimitHz, "EqbfsShiftLimitHz")
        .written("Eqbfs Shift Limit Hz")
        .column(43)
        .byDefault(1500)
        .unit("Hz")
        .range(0, 4000)
        .ownerChecks(),
    TOVIX_PARAM(tEb, fEqualizerWeightFactor, "EqbfsEqualizerWeightFactor")
        .written("Eqbfs Equalizer Weight Factor")
        .column(43)
        .byDefault(1)
        .range(0.01, 10)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("Equalizer based frequency shift settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEb, "Eqbfs", "Equalizer based freqshift", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

// The set holds plain values and owns no arrays, so nothing inside it needs releasing on its own.
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE_PLAIN(tEbSet, "psEqbfsSet");

// Also serves as the release callback for the frame swap and for the module's destroy, hence the
// owner as first argument. psSet is a local copy: the caller's pointer is not cleared and must not
// be used afterwards.
void freeSet(tEb* ps, tEbSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
}

// Defaults go in first, so that a missing configuration still leaves the settings filled.
// fSampleRate and iFrameshift must already be set.
void readKeys(tEb* ps, const tTovixAlgCoreConfig* psConfig)
{
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig == nullptr)
        return;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    const T_FLOAT fHalf = 0.5f * ps->fSampleRate;
    // Written as a negated in-range test so that NaN fails as well. At 16000 Hz the shift must lie
    // in [0, 8000); 0 is accepted and gives a shift of no subbands.
    if (!(ps->fShiftHz >= 0.0f && ps->fShiftHz < fHalf))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Eqbfs Shift Hz %f is not available. Set to %f. ",
                             static_cast<double>(ps->fShiftHz), 50.0);
        ps->fShiftHz = 50.0f;
    }
    if (!(ps->fShiftLimitHz >= 0.0f && ps->fShiftLimitHz < fHalf))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fseqcomb Shift Limit Hz %f is not available. Set to %f. ",
                             static_cast<double>(ps->fShiftLimitHz), 1500.0);
        ps->fShiftLimitHz = 1500.0f;
    }
    // NaN fails the comparison, but infinity passes it and needs its own test: passFloats
    // multiplies the weight by 0, which would turn an infinite weight into NaN in every output
    // value.
    if (!(ps->fEqualizerWeightFactor > 0.0f) || std::isinf(ps->fEqualizerWeightFactor))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Eqbfs Freq Shift Add Factor %f is not available. Set to %f. ",
                             static_cast<double>(ps->fEqualizerWeightFactor), 1.0);
        ps->fEqualizerWeightFactor = 1.0f;
    }
}

// Runs once at the top of a frame, on the processing thread; the returned set then serves for all
// seats of that frame.
const tEbSet* takeOver(tEb* ps)
{
    tEbSet* psOld = nullptr;
    const tEbSet* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psOld);
    if (psOld != nullptr)
    {
        // The restart waits until here because cPhasor belongs to the processing thread. A set
        // without the flag leaves the phase running, so a change of weight alone need not cause a
        // phase jump.
        if (psSet->bRestartPhasor != 0)
            ps->cPhasor = psSet->cPhaseStep;
        // The old set is not freed within the frame. It is handed back, and the builder collects
        // and frees it at a later commit.
        TovixAlgCoreFrameSwapRetire(&ps->sSwap, psOld);
    }
    return psSet;
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsGetType()
{
    return &kType;
}

namespace
{
// bInstall: the first set, made by init before any frame runs (the phasor
// starts at its step); later sets are published.  The builder never looks
// at the set in use: that belongs to the processing thread.
int commitSet(tEb* ps, bool bRestartPhasor, bool bInstall)
{
    // Releases the set that the processing thread has given back since the last commit, before a
    // new one is made.
    freeSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    ps->iShiftLimit = TovixAlgCoreMathFloatToInt(ps->fShiftLimitHz * ps->fBinsPerHz);
    // The subband shift is rounded while the phase step below uses the exact Hz value. With order
    // 512 at 16000 Hz, 50 Hz is 1.6 subbands and becomes 2; the 1500 Hz limit becomes subband 48.
    ps->iShift = TovixAlgCoreMathRound(ps->fShiftHz * ps->fBinsPerHz);
    // Phase that a shift of fShiftHz gathers over one frame: 50 Hz with a frameshift of 128 at
    // 16000 Hz gives 2 pi * 50 * 0.008, about 2.51 rad.
    const T_FLOAT fAngle = 2.0f * static_cast<T_FLOAT>(M_PI) * ps->fShiftHz * ps->fFramePeriod;
    ps->cPhaseStep.re = TovixAlgCoreMathCos(fAngle);
    ps->cPhaseStep.im = TovixAlgCoreMathSin(fAngle);
    tEbSet* psSet = TovixAlgCoreRecordCreate<tEbSet>(&kSetType, ps->psMemManagement, [](tEbSet*) {});
    // The derived fields in ps are already new at this point, but the frames keep running on the
    // set they have, since they take these values from the set and not from ps.
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("Eqbfs: could not allocate the parameter set; the previous values stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    psSet->iShift = ps->iShift;
    psSet->iShiftLimit = ps->iShiftLimit;
    psSet->fEqualizerWeightFactor = ps->fEqualizerWeightFactor;
    psSet->cPhaseStep = ps->cPhaseStep;
    psSet->bRestartPhasor = bRestartPhasor ? 1 : 0;
    if (bInstall)
    {
        // Writing the phasor directly is allowed only here, because no frame runs yet. Later
        // restarts travel as a flag in the set.
        ps->cPhasor = ps->cPhaseStep;
        TovixAlgCoreFrameSwapInstall(&ps->sSwap, psSet);
    }
    else
    {
        // Once handed over, the set must not be touched here again, as a frame may already be
        // using it.
        TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSet);
    }
    return 0;
}
}  // namespace

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps,
                                                          bool bRestartPhasor)
{
    return ps != nullptr ? commitSet(ps, bRestartPhasor, false) : 1;
}

tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC equalizer based freqshift module...", TOVIX_MESSAGE_DEBUG);
    // The sample rate and frameshift are divisors or factors below; the negated comparison also
    // turns away a NaN rate.
    if (iFftOrder < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tEb* ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombCreate<tEb>(&kType, psMemParent, psProfilerParent, iNumRows,
        piNumTalkersPerRow, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    ps->fPhasorUpperLimit = 1.0002f;
    ps->fPhasorLowerLimit = 1.0002f;
    // Both factors must be in place before commitSet, which derives the shift, the limit and the
    // phase step from them.
    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    ps->fBinsPerHz = static_cast<T_FLOAT>(iFftOrder) / fSampleRate;
    readKeys(ps, psConfig);
    // The first set is installed directly, so Process finds one from its first call. If either
    // step fails, the half-built module is destroyed and the caller gets null.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        commitSet(ps, true, true) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps, &tEb::sSwap, freeSet);
        return nullptr;
    }
    return ps;
}

namespace
{
// Output floats [0, n) of a stretch without fill-in: Y + 0 w, as the
// targets with a fill-in of 0 (the sum keeps a -0 from staying -0).
TOVIX_PAL_LANES_INLINE void passFloats(const float* __restrict y, float* __restrict o, T_INT n, T_FLOAT fWeight)
{
    // Adding +0 turns a -0 in Y into +0, which matches what the fill-in loop yields for a target
    // with no attenuation.
    const float fNone = 0.0f * fWeight;
    const tLanes none = TOVIX_LANES_SPLAT(fNone);
    T_INT i = 0;
    for (; i + kLanes <= n; i += kLanes)
        TOVIX_LANES_STORE(o + i, TOVIX_LANES_LOAD(y + i) + none);
    for (; i < n; ++i)
        o[i] = y[i] + fNone;
}

// Four complex targets from y / o on: the source x (its notched value Y
// where it is itself a detected peak, else X) turned by the phasor, added to
// the target's empty fill-in and weighted by its attenuation w where that is
// positive (0 elsewhere), then O = Y + Z fWeight.  dd and ww hold each
// target's flag and attenuation twice (both parts).
struct tShiftLanes
{
    tLanes pr, pi, zero, weight;
};
TOVIX_PAL_LANES_INLINE void shiftFour(const tShiftLanes& c, const float* xs, const float* ys, const float* y, float* o,
                                     const tLaneInts& dd, const tLanes& ww)
{
    // Chosen per float; because dd carries each flag twice, the real and imaginary parts of a
    // source come from the same spectrum.
    const tLanes x = dd ? TOVIX_LANES_LOAD(ys) : TOVIX_LANES_LOAD(xs);
    // Complex product: the swapped pairs (im, re) times (-P.im, P.im) supply the cross terms,
    // giving re = x.re P.re - x.im P.im and im = x.im P.re + x.re P.im.
    const tLanes p = x * c.pr + lanesSwapPairs(x) * c.pi;
    const tLanes z = ww > c.zero ? (c.zero + p) * ww : c.zero;
    TOVIX_LANES_STORE(o, TOVIX_LANES_LOAD(y) + z * c.weight);
}

// One seat: targets a = k + iShift of the sources k in [kFrom, kTo) get the
// fill-in, the others pass Y.
TOVIX_PAL_LANES_INLINE void shiftSeat(T_INT K, T_INT iShift, T_INT kFrom, T_INT kTo, tTovixAlgCoreComplex P,
                                     T_FLOAT fWeight, const tTovixAlgCoreComplex* __restrict X,
                                     const tTovixAlgCoreComplex* __restrict Y, tTovixAlgCoreComplex* __restrict O,
                                     const T_FLOAT* __restrict G, const T_BOOL* __restrict D)
{
    // With no usable source both bounds become K, so the first passFloats call copies the whole
    // seat and the rest does nothing. X, Y, G and D must not overlap O, as the restrict qualifiers
    // promise.
    const T_INT aFrom = kFrom < kTo ? kFrom + iShift : K;
    const T_INT aTo = kFrom < kTo ? kTo + iShift : K;
    const float* y = reinterpret_cast<const float*>(Y);
    float* o = reinterpret_cast<float*>(O);
    passFloats(y, o, 2 * aFrom, fWeight);
    const tShiftLanes c = {TOVIX_LANES_SPLAT(P.re), tLanes{-P.im, P.im, -P.im, P.im, -P.im, P.im, -P.im, P.im},
                           TOVIX_LANES_SPLAT(0.0f), TOVIX_LANES_SPLAT(fWeight)};
    const tLanes one = TOVIX_LANES_SPLAT(1.0f);
    const float* x = reinterpret_cast<const float*>(X);
    T_INT a = aFrom;
    // Each pass handles kLanes complex targets, that is twice as many floats, hence two calls to
    // shiftFour whose offsets differ by kLanes floats.
    for (; a + kLanes <= aTo; a += kLanes)
    {
        const T_INT k = a - iShift;
        tLaneInts d;
        flagLanes(D + k, d);
        // The attenuation is read at the target a, whereas the peak flag above is read at the
        // source k.
        const tLanes w = one - TOVIX_LANES_LOAD(G + a);
        shiftFour(c, x + 2 * k, y + 2 * k, y + 2 * a, o + 2 * a, lanesTwiceLow(d), lanesTwiceLow(w));
        shiftFour(c, x + 2 * k + kLanes, y + 2 * k + kLanes, y + 2 * a + kLanes, o + 2 * a + kLanes,
                  lanesTwiceHigh(d), lanesTwiceHigh(w));
    }
    // Remaining targets that do not fill a whole pass, with the same arithmetic as the lanes.
    for (; a < aTo; ++a)
    {
        const T_INT k = a - iShift;
        const T_FLOAT w = 1.0f - G[a];
        T_FLOAT zr = 0.0f, zi = 0.0f;
        if (w > 0.0f)
        {
            // A source that is itself a detected peak contributes its
            // notched value.
            const tTovixAlgCoreComplex s = D[k] != 0 ? Y[k] : X[k];
            zr = (0.0f + (s.re * P.re - s.im * P.im)) * w;
            zi = (0.0f + (s.im * P.re + s.re * P.im)) * w;
        }
        O[a].re = Y[a].re + zr * fWeight;
        O[a].im = Y[a].im + zi * fWeight;
    }
    // Targets above the last shifted one; empty when iShift is 0 or more, because aTo is then K.
    passFloats(y + 2 * aTo, o + 2 * aTo, 2 * (K - aTo), fWeight);
}

TOVIX_PAL_LANES_INLINE void shiftSeats(tEb* ps, const tEbSet* psSet, tTovixAlgCoreComplex*** pppcIn,
                                      tTovixAlgCoreComplex*** pppcFiltered, tTovixAlgCoreComplex*** pppcOut,
                                      T_FLOAT*** pppfEqFilter, T_BOOL*** pppbPeakDec)
{
    const T_INT K = ps->iNumSubbands;
    const T_INT iShift = psSet->iShift;
    // Sources k with a target a = k + iShift inside [0, K).
    T_INT kFrom = psSet->iShiftLimit > -iShift ? psSet->iShiftLimit : -iShift;
    kFrom = kFrom > 0 ? kFrom : 0;
    // With K = 257, a shift of 2 and a limit of 48, the sources are 48 to 254 and the targets 50
    // to 256. The bounds on both sides keep k and k + iShift inside the arrays.
    const T_INT kTo = K - iShift < K ? K - iShift : K;
    const tTovixAlgCoreComplex cStep = psSet->cPhaseStep;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
        {
            const tTovixAlgCoreComplex P = ps->cPhasor;
            shiftSeat(K, iShift, kFrom, kTo, P, psSet->fEqualizerWeightFactor, pppcIn[r][s], pppcFiltered[r][s],
                      pppcOut[r][s], pppfEqFilter[r][s], pppbPeakDec[r][s]);
            // One phase step per seat, not per frame: with three seats, the second and third see
            // the phasor one and two steps further on, and the next frame continues after three.
            tTovixAlgCoreComplex Pn;
            Pn.re = P.re * cStep.re - P.im * cStep.im;
            Pn.im = P.im * cStep.re + P.re * cStep.im;
            // Rounding in the product would let the length drift over many steps; dividing by m
            // brings it back to 1, so the phasor rotates the fill-in without scaling it.
            const T_FLOAT m = std::sqrt(Pn.re * Pn.re + Pn.im * Pn.im);
            if (m > ps->fPhasorUpperLimit || m < ps->fPhasorLowerLimit)
            {
                Pn.re /= m;
                Pn.im /= m;
            }
            ps->cPhasor = Pn;
        }
    }
}

void shiftSeatsPlain(tEb* ps, const tEbSet* psSet, tTovixAlgCoreComplex*** pppcIn,
                     tTovixAlgCoreComplex*** pppcFiltered, tTovixAlgCoreComplex*** pppcOut, T_FLOAT*** pppfEqFilter,
                     T_BOOL*** pppbPeakDec)
{
    shiftSeats(ps, psSet, pppcIn, pppcFiltered, pppcOut, pppfEqFilter, pppbPeakDec);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
// Same inlined body as the plain variant, built for AVX2; it may run only after Process has
// checked the instruction set.
TOVIX_PAL_LANES_AVX2_FN void shiftSeatsAvx2(tEb* ps, const tEbSet* psSet, tTovixAlgCoreComplex*** pppcIn,
                                                    tTovixAlgCoreComplex*** pppcFiltered,
                                                    tTovixAlgCoreComplex*** pppcOut, T_FLOAT*** pppfEqFilter,
                                                    T_BOOL*** pppbPeakDec)
{
    shiftSeats(ps, psSet, pppcIn, pppcFiltered, pppcOut, pppfEqFilter, pppbPeakDec);
}
#endif
}  // namespace

void TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps,
                                                            tTovixAlgCoreComplex*** pppcIn,
                                                            tTovixAlgCoreComplex*** pppcFiltered,
                                                            tTovixAlgCoreComplex*** pppcOut, T_FLOAT*** pppfEqFilter,
                                                            T_BOOL*** pppbPeakDec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Must come before any seat is handled, since it may restart the phasor as well as change the
    // set.
    const tEbSet* psSet = takeOver(ps);
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    if (TovixPalLanesIsa() == TOVIX_PAL_LANES_AVX2)
    {
        shiftSeatsAvx2(ps, psSet, pppcIn, pppcFiltered, pppcOut, pppfEqFilter, pppbPeakDec);
        return;
    }
#endif
    shiftSeatsPlain(ps, psSet, pppcIn, pppcFiltered, pppcOut, pppfEqFilter, pppbPeakDec);
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps)
{
    const tEbSet* psSet = TovixAlgCoreFrameSwapCurrent(&ps->sSwap);
    // Uses the step of the set in use, because ps->cPhaseStep may already belong to a commit that
    // no frame has taken over.
    ps->cPhasor = psSet != nullptr ? psSet->cPhaseStep : ps->cPhaseStep;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps)
{
    // Gets the swap and freeSet along with the module, so that sets still held there can be
    // released too.
    return TovixAlgCoreModuleDestroy(&kType, ps, &tEb::sSwap, freeSet);
}
