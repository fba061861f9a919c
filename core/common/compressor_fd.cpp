#include "core/common/compressor_fd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/common/compressor_settings.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_lanes.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonCompressorFd tComp;

const tTovixAlgCoreParam kSettings[] = {TOVIX_COMPRESSOR_SETTINGS_PARAMS(tComp, pfThresholdChannel)};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Frequency-domain compressor settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define TOVIX_COMP_CHANNELS(field) TOVIX_MODULE_ARRAY(tComp, field, TovixAlgCoreAtLeastOne(ps->iNumChannels))
#define TOVIX_COMP_BINS(field)                                                                  \
    TOVIX_MODULE_ARRAY(tComp, field, TovixAlgCoreAtLeastOne(ps->iNumChannels),                  \
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands))
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_COMP_CHANNELS(pbAutoThreshold),   TOVIX_COMP_CHANNELS(pfThresholdOffset),
    TOVIX_COMP_CHANNELS(pfSmooth),          TOVIX_COMP_CHANNELS(pfAttack),
    TOVIX_COMP_CHANNELS(pfRelease),         TOVIX_COMP_CHANNELS(pfRatio),
    TOVIX_COMP_BINS(ppfThreshold),          TOVIX_COMP_BINS(ppfAutoThreshold),
    TOVIX_COMP_CHANNELS(pfMakeUpGain),      TOVIX_COMP_BINS(ppfReduction),
    TOVIX_COMP_BINS(ppfSideChaindB),
    TOVIX_MODULE_ARRAY(tComp, pfTmpMag, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_COMP_CHANNELS(pfAttackMs),        TOVIX_COMP_CHANNELS(pfReleaseMs),
    TOVIX_COMP_CHANNELS(pfRatioX),          TOVIX_COMP_CHANNELS(pfSmoothingdBps),
    TOVIX_COMP_CHANNELS(pfThresholdChannel),
    TOVIX_COMP_CHANNELS(pbThresholdRowRequest), TOVIX_COMP_CHANNELS(pbAutoSeedRequest),
};
#undef TOVIX_COMP_CHANNELS
#undef TOVIX_COMP_BINS
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tComp, "CompressorFd", "Compressor (frequency domain)", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A request flag: raised by the GUI thread after it wrote what the request
// refers to (release), taken (read and cleared) by the processing thread
// (acquire), so the taker sees those writes.
inline void raiseRequest(T_BOOL* pbFlag)
{
    __atomic_store_n(pbFlag, T_BOOL(1), __ATOMIC_RELEASE);
}
inline bool takeRequest(T_BOOL* pbFlag)
{
    return __atomic_exchange_n(pbFlag, T_BOOL(0), __ATOMIC_ACQUIRE) != 0;
}

// 10 log10(x) for x > 0 (normal or subnormal handled via the 1e-15 floor of
// the caller), written so that the compiler vectorises it: x = m 2^e with m
// in [sqrt(1/2), sqrt(2)), ln m = 2 atanh(t), t = (m - 1)/(m + 1), |t| < 0.172,
// by its odd series up to t^9 (truncation below 4e-10 relative).
TOVIX_PAL_LANES_INLINE float tenLog10(float x)
{
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof(u));
    // shift by sqrt(1/2) so the mantissa lands in [sqrt(1/2), sqrt(2))
    const std::uint32_t uShifted = u - 0x3F3504F3u;
    const std::int32_t e = std::int32_t(uShifted) >> 23;
    const std::uint32_t um = (uShifted & 0x007FFFFFu) + 0x3F3504F3u;
    float m;
    std::memcpy(&m, &um, sizeof(m));
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float p = 2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f))));
    const float lnm = t * p;
    // 10 / ln 10 and 10 log10 2
    return 4.3429448f * lnm + 3.0103000f * float(e);
}

// exp(x) for x <= 0, vectorisable: 2^y with y = x log2 e split into the
// nearest integer n and f in [-0.5, 0.5]; 2^f by its Taylor series to the
// 7th power (truncation below 2e-9 relative); 2^n put into the exponent
// bits.  y is held in [-126, 0] (results from 1.2e-38 to 1, no subnormals);
// n comes from a truncating conversion (SSE2 has no vector rounding).
TOVIX_PAL_LANES_INLINE float expNonPositive(float x)
{
    float y = x * 1.44269504f;
    y = y < -126.0f ? -126.0f : y;
    y = y > 0.0f ? 0.0f : y;
    const std::int32_t i = std::int32_t(y - 0.5f);
    const float n = float(i);
    const float f = (y - n) * 0.69314718f;
    const float p =
        1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f +
                                                                                  f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
    const std::uint32_t uScale = std::uint32_t(i + 127) << 23;
    float fScale;
    std::memcpy(&fScale, &uScale, sizeof(fScale));
    return p * fScale;
}

// expNonPositive in lanes: the same operations on eight values.
TOVIX_PAL_LANES_INLINE void expNonPositiveLanes(const tLanes& x, tLanes& g)
{
    typedef uint32_t tLaneUints __attribute__((vector_size(32)));
    tLanes y = x * TOVIX_LANES_SPLAT(1.44269504f);
    y = y < TOVIX_LANES_SPLAT(-126.0f) ? TOVIX_LANES_SPLAT(-126.0f) : y;
    y = y > TOVIX_LANES_SPLAT(0.0f) ? TOVIX_LANES_SPLAT(0.0f) : y;
    const tLaneInts i = __builtin_convertvector(y - TOVIX_LANES_SPLAT(0.5f), tLaneInts);
    const tLanes n = __builtin_convertvector(i, tLanes);
    const tLanes f = (y - n) * TOVIX_LANES_SPLAT(0.69314718f);
    const tLanes p =
        TOVIX_LANES_SPLAT(1.0f) +
        f * (TOVIX_LANES_SPLAT(1.0f) +
             f * (TOVIX_LANES_SPLAT(0.5f) +
                  f * (TOVIX_LANES_SPLAT(1.0f / 6.0f) +
                       f * (TOVIX_LANES_SPLAT(1.0f / 24.0f) +
                            f * (TOVIX_LANES_SPLAT(1.0f / 120.0f) +
                                 f * (TOVIX_LANES_SPLAT(1.0f / 720.0f) + f * TOVIX_LANES_SPLAT(1.0f / 5040.0f)))))));
    // A cast between vectors of one size keeps the bits.
    const tLaneUints uScale = (tLaneUints)i + 127u;
    g = p * (tLanes)(uScale << 23);
}

// Level in dB of each subband (the magnitude floored at 1e-15 before the
// logarithm), in one pass.  sqrt of a non-negative value: the vector
// instruction, no errno path.
TOVIX_PAL_LANES_INLINE void levels(const tTovixAlgCoreComplex* __restrict pcSpectrum, T_FLOAT* __restrict pfLevel,
                                   int iLen)
{
    for (int k = 0; k < iLen; ++k)
    {
        const float p = pcSpectrum[k].re * pcSpectrum[k].re + pcSpectrum[k].im * pcSpectrum[k].im;
        pfLevel[k] = tenLog10(__builtin_sqrtf(p) + 1e-15f);
    }
}

// Every channel of a frame: plain loops the compiler vectorises, compiled
// for every x86-64 and for AVX2 (pal_lanes.h).
TOVIX_PAL_LANES_INLINE void processChannels(tComp* ps, tTovixAlgCoreComplex** ppcSignal,
                                            tTovixAlgCoreComplex** ppcSideChain)
{
    const int S = ps->iNumSubbands;
    const T_FLOAT fMinimum = ps->fMinimumLevel;
    T_FLOAT* __restrict pfLevel = ps->pfTmpMag;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        // A tab's requests, before this frame moves the side chain.
        if (takeRequest(&ps->pbThresholdRowRequest[c]))
        {
            const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->pfThresholdChannel[c]);
            for (int k = 0; k < S; ++k)
                ps->ppfThreshold[c][k] = fThreshold;
        }
        if (takeRequest(&ps->pbAutoSeedRequest[c]))
            for (int k = 0; k < S; ++k)
                ps->ppfAutoThreshold[c][k] = std::fmax(ps->ppfSideChaindB[c][k], fMinimum);
        levels(ppcSideChain[c], pfLevel, S);
        const T_FLOAT fAttack = TovixAlgCoreFieldLoad(&ps->pfAttack[c]);
        const T_FLOAT fRelease = TovixAlgCoreFieldLoad(&ps->pfRelease[c]);
        const T_FLOAT fRatio = TovixAlgCoreFieldLoad(&ps->pfRatio[c]);
        T_FLOAT* __restrict pfSide = ps->ppfSideChaindB[c];
        T_FLOAT* __restrict pfThreshold = ps->ppfThreshold[c];
        T_FLOAT* __restrict pfReduction = ps->ppfReduction[c];
        // Side chain: up by at most the attack step, down by at most the
        // release step.
        int k = 0;
        const tLanes attack = TOVIX_LANES_SPLAT(fAttack), release = TOVIX_LANES_SPLAT(fRelease);
        for (; k + kLanes <= S; k += kLanes)
        {
            const tLanes L = TOVIX_LANES_LOAD(pfLevel + k), s = TOVIX_LANES_LOAD(pfSide + k);
            const tLanes a = s + attack, r = s - release;
            const tLanes fUp = a < L ? a : L;
            const tLanes fDown = r > L ? r : L;
            TOVIX_LANES_STORE(pfSide + k, L > s ? fUp : fDown);
        }
        for (; k < S; ++k)
        {
            const float L = pfLevel[k], s = pfSide[k];
            const float a = s + fAttack, r = s - fRelease;
            const float fUp = a < L ? a : L;
            const float fDown = r > L ? r : L;
            pfSide[k] = L > s ? fUp : fDown;
        }
        if (TovixAlgCoreFieldLoad(&ps->pbAutoThreshold[c]))
        {
            const T_FLOAT fSmooth = TovixAlgCoreFieldLoad(&ps->pfSmooth[c]);
            const T_FLOAT fOffset = TovixAlgCoreFieldLoad(&ps->pfThresholdOffset[c]);
            T_FLOAT* __restrict pfAuto = ps->ppfAutoThreshold[c];
            const tLanes smooth = TOVIX_LANES_SPLAT(fSmooth), offset = TOVIX_LANES_SPLAT(fOffset);
            const tLanes minimum = TOVIX_LANES_SPLAT(fMinimum);
            for (k = 0; k + kLanes <= S; k += kLanes)
            {
                const tLanes L = TOVIX_LANES_LOAD(pfLevel + k), u = TOVIX_LANES_LOAD(pfAuto + k);
                const tLaneInts bMove = L > minimum;
                const tLanes a = u + (L - u) * smooth;
                TOVIX_LANES_STORE(pfAuto + k, bMove ? a : u);
                TOVIX_LANES_STORE(pfThreshold + k, bMove ? a + offset : TOVIX_LANES_LOAD(pfThreshold + k));
            }
            for (; k < S; ++k)
            {
                const float L = pfLevel[k];
                const bool bMove = L > fMinimum;
                const float a = pfAuto[k] + (L - pfAuto[k]) * fSmooth;
                pfAuto[k] = bMove ? a : pfAuto[k];
                pfThreshold[k] = bMove ? a + fOffset : pfThreshold[k];
            }
        }
        // 10^(-(1 - 1/R)(S - T)/20) where the side chain is above its
        // threshold, 1 elsewhere; a ratio of at least 1 keeps the exponent
        // at or below 0.  Then the reduction and the make-up gain, (x r) g
        // per part.
        const float fSlope = -(1.0f - fRatio) * 0.11512925f;  // ln 10 / 20
        const T_FLOAT fMakeUp = TovixAlgCoreFieldLoad(&ps->pfMakeUpGain[c]);
        float* __restrict x = reinterpret_cast<float*>(ppcSignal[c]);
        const tLanes slope = TOVIX_LANES_SPLAT(fSlope), makeUp = TOVIX_LANES_SPLAT(fMakeUp);
        const tLanes zero = TOVIX_LANES_SPLAT(0.0f), one = TOVIX_LANES_SPLAT(1.0f);
        for (k = 0; k + kLanes <= S; k += kLanes)
        {
            const tLanes d = TOVIX_LANES_LOAD(pfSide + k) - TOVIX_LANES_LOAD(pfThreshold + k);
            tLanes g;
            expNonPositiveLanes(slope * d, g);
            const tLanes r = d > zero ? g : one;
            TOVIX_LANES_STORE(pfReduction + k, r);
            const tLanes rLo = lanesTwiceLow(r);
            const tLanes rHi = lanesTwiceHigh(r);
            TOVIX_LANES_STORE(x + 2 * k, TOVIX_LANES_LOAD(x + 2 * k) * rLo * makeUp);
            TOVIX_LANES_STORE(x + 2 * k + kLanes, TOVIX_LANES_LOAD(x + 2 * k + kLanes) * rHi * makeUp);
        }
        for (; k < S; ++k)
        {
            const float d = pfSide[k] - pfThreshold[k];
            const float g = expNonPositive(fSlope * d);
            pfReduction[k] = d > 0.0f ? g : 1.0f;
            x[2 * k] = x[2 * k] * pfReduction[k] * fMakeUp;
            x[2 * k + 1] = x[2 * k + 1] * pfReduction[k] * fMakeUp;
        }
    }
}

void processChannelsPlain(tComp* ps, tTovixAlgCoreComplex** ppcSignal, tTovixAlgCoreComplex** ppcSideChain)
{
    processChannels(ps, ppcSignal, ppcSideChain);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
TOVIX_PAL_LANES_AVX2_FN void processChannelsAvx2(tComp* ps, tTovixAlgCoreComplex** ppcSignal,
                                                 tTovixAlgCoreComplex** ppcSideChain)
{
    processChannels(ps, ppcSignal, ppcSideChain);
}
#endif

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCompressorFdGetType()
{
    return &kType;
}

void TovixAlgCoreCommonCompressorFdLevels(const tTovixAlgCoreComplex* __restrict pcSpectrum,
                                          T_FLOAT* __restrict pfLevel, int iLen)
{
    levels(pcSpectrum, pfLevel, iLen);
}

tTovixAlgCoreCommonCompressorFd* TovixAlgCoreCommonCompressorFdInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannels,
                                                                    T_INT iNumSubbands)
{
    TovixAlgCoreMessage("Initialization of common compressor...", 0);
    if (iFrameshift < 1 || iNumChannels < 0 || iNumSubbands < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Compressor (frequency domain): invalid frameshift, sample rate, channel or subband "
                            "count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tComp* ps = TovixCompressorCreate<tComp>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                             pcPrefix, iFrameshift, fSampleRate, iNumChannels,
                                             [iNumSubbands](tComp* psNew) { psNew->iNumSubbands = iNumSubbands; });
    if (ps == nullptr)
        return nullptr;
    for (int c = 0; c < iNumChannels; ++c)
    {
        for (int k = 0; k < iNumSubbands; ++k)
        {
            ps->ppfThreshold[c][k] = ps->pfThresholdChannel[c];
            ps->ppfAutoThreshold[c][k] = ps->pfThresholdChannel[c];
            ps->ppfReduction[c][k] = 1.0f;
        }
    }
    return ps;
}

void TovixAlgCoreCommonCompressorFdProcess(tTovixAlgCoreCommonCompressorFd* ps, tTovixAlgCoreComplex** ppcSignal,
                                           tTovixAlgCoreComplex** ppcSideChain)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    if (TovixPalLanesIsa() == TOVIX_PAL_LANES_AVX2)
    {
        processChannelsAvx2(ps, ppcSignal, ppcSideChain);
        return;
    }
#endif
    processChannelsPlain(ps, ppcSignal, ppcSideChain);
}

void TovixAlgCoreCommonCompressorFdRequestThreshold(tTovixAlgCoreCommonCompressorFd* ps, T_INT iChannel,
                                                    T_FLOAT fThreshold)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels)
        return;
    TovixAlgCoreFieldStore(&ps->pfThresholdChannel[iChannel], fThreshold);
    raiseRequest(&ps->pbThresholdRowRequest[iChannel]);
}

void TovixAlgCoreCommonCompressorFdRequestAutoSeed(tTovixAlgCoreCommonCompressorFd* ps, T_INT iChannel)
{
    if (ps == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels)
        return;
    raiseRequest(&ps->pbAutoSeedRequest[iChannel]);
}

int TovixAlgCoreCommonCompressorFdReset(tTovixAlgCoreCommonCompressorFd* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->ppfSideChaindB[c][k] = ps->fMinimumLevel;
    return 0;
}

int TovixAlgCoreCommonCompressorFdFree(tTovixAlgCoreCommonCompressorFd* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
