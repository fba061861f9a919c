/*
 * Computes a gain per channel and subband from input and disturbance magnitudes, keeps it in
 * ppfAttFactor and multiplies it onto the signal. The init functions build their object through
 * create and then add their own switches and overestimations. Processing takes two passes, the
 * gains of all channels first and the weighting second, and the five-term variant can afterwards
 * overwrite flagged bins with noise. ppfAttFactor is also state: the Wiener and five-term rules
 * read the previous frame's gain from it, so frames must arrive in order and a reset influences
 * the next result.
 */
#include "core/common/noisered.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNoiseredWienerRec tWiener;
typedef tTovixAlgCoreCommonNoiseredFeedbackSupp tSupp;
typedef tTovixAlgCoreCommonNoisered3Terms t3Terms;
typedef tTovixAlgCoreCommonNoisered5Terms t5Terms;

const T_FLOAT kMaxAttenuationdB = 9.0f;
// Amplitude of the comfort noise relative to floor * D1.
const T_FLOAT kComfortNoiseScale = 1.7355f;

// The entries refer to fields by name, so every struct used with this macro needs pfSpectralFloor,
// ppfAttFactor, iNumSubbands and iNumChannels under exactly these names.
#define NOISERED_ARRAYS(T)                                                    \
    {                                                                         \
        TOVIX_MODULE_ARRAY(T, pfSpectralFloor, ps->iNumSubbands),             \
        TOVIX_MODULE_ARRAY(T, ppfAttFactor, ps->iNumChannels, ps->iNumSubbands) \
    }

const tTovixAlgCoreModuleArray kWienerArrays[] = NOISERED_ARRAYS(tWiener);
const tTovixAlgCoreModuleArray kSuppArrays[] = NOISERED_ARRAYS(tSupp);
const tTovixAlgCoreModuleArray k3TermsArrays[] = NOISERED_ARRAYS(t3Terms);
const tTovixAlgCoreModuleArray k5TermsArrays[] = NOISERED_ARRAYS(t5Terms);

const tTovixAlgCoreModuleType kWienerType =
    TOVIX_MODULE_TYPE(tWiener, "Noiseredwienerrec", "Noise Reduction with recursive wiener characteristic",
                      TOVIX_MODULE_PROFILER_NONE, kWienerArrays, TOVIX_MODULE_COUNT(kWienerArrays), nullptr, 0);
const tTovixAlgCoreModuleType kSuppType =
    TOVIX_MODULE_TYPE(tSupp, "Noiseredfeedbacksupp", "Recursive wiener noise reduction", TOVIX_MODULE_PROFILER_NONE,
                      kSuppArrays, TOVIX_MODULE_COUNT(kSuppArrays), nullptr, 0);
const tTovixAlgCoreModuleType k3TermsType =
    TOVIX_MODULE_TYPE(t3Terms, "Noisered3terms", "Recursive wiener noise reduction", TOVIX_MODULE_PROFILER_NONE,
                      k3TermsArrays, TOVIX_MODULE_COUNT(k3TermsArrays), nullptr, 0);
// The one variant here that is profiled under a parent: its init takes a profiler parent, and its
// processing opens a scope on psProfiler.
const tTovixAlgCoreModuleType k5TermsType =
    TOVIX_MODULE_TYPE(t5Terms, "Noisered5terms", "Recursive wiener noise reduction",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, k5TermsArrays, TOVIX_MODULE_COUNT(k5TermsArrays), nullptr,
                      0);

// Gain limited to [floor, 1] from above the floor; a value that is not a
// number fails the comparison and gives the floor.
inline T_FLOAT limited(T_FLOAT fGain, T_FLOAT fFloor)
{
    // There is no upper clamp. The bound of 1 comes from the callers, which subtract a quotient of
    // non-negative terms from 1. With a floor of 0.355, a gain of 0.8 passes unchanged and -3
    // becomes 0.355.
    return fGain > fFloor ? fGain : fFloor;
}

// 1 - s / X^2 of a disturbance sum s >= 0.  Without disturbance the gain is
// 1 whatever X (also 0 / 0); X = 0 under a disturbance gives -inf, which the
// limit turns into the floor.
inline T_FLOAT ruleGain(T_FLOAT fSum, T_FLOAT fX)
{
    // For X = 1 a sum of 0.25 gives 0.75, and a sum of 4 gives -3, which is left for the limit to
    // raise. Callers must therefore pass the result through limited before storing or applying it.
    return fSum > 0.0f ? 1.0f - fSum / (fX * fX) : 1.0f;
}

inline T_FLOAT power(T_FLOAT fDb)
{
    // Divides by 10, not 20, because the result multiplies squared magnitudes: 1.5 dB becomes
    // about 1.41 and 0 dB becomes 1.
    return TovixAlgCoreMathPow10(fDb / 10.0f);
}

// The common part of every variant's init: node, sizes, floor, arrays.
template <typename T>
T* create(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
          tTovixAlgCoreProfiler* psProfilerParent, const char* pcName, T_INT iFrameshift, T_FLOAT fSampleRate,
          T_INT iNumSubbands, T_INT iNumChannels, T_FLOAT fGain)
{
    TovixAlgCoreMessage("Initialization of recursive wiener noise reduction...", TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1 || iNumChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Noise reduction: %d subbands and %d channels cannot be used.",
                             iNumSubbands, iNumChannels);
        return nullptr;
    }
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcName,
                                        pcName);
    if (ps == nullptr)
        return nullptr;
    // These two must be set before the arrays are allocated, since the array tables read their
    // dimensions from them.
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->fMaxAttenuationdB = kMaxAttenuationdB;
    // -9 dB gives a floor of about 0.355, so no bin is weakened below roughly a third of its
    // amplitude while this default is in use.
    ps->fSpectralFloor = TovixAlgCoreMathDbToLinear(-kMaxAttenuationdB);
    // On failure the object is destroyed here, so the init functions have nothing to release when
    // they receive null.
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(psType, ps);
        return nullptr;
    }
    // Processing reads the per-subband array and not fSpectralFloor. A later change of the scalar
    // has no effect until it is also written to the array.
    TovixPalSet1DFloatToValue(ps->pfSpectralFloor, iNumSubbands, ps->fSpectralFloor);
    // The start gain matters to the variants that read the last gain in their first frame; 1
    // stands for a previous frame without attenuation.
    TovixPalSet2DFloatToValue(ps->ppfAttFactor, iNumChannels, iNumSubbands, fGain);
    return ps;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseredWienerRecGetType()
{
    return &kWienerType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseredFeedbackSuppGetType()
{
    return &kSuppType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoisered3TermsGetType()
{
    return &k3TermsType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoisered5TermsGetType()
{
    return &k5TermsType;
}

tTovixAlgCoreCommonNoiseredWienerRec* TovixAlgCoreCommonNoiseredWienerRecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                              T_INT iNumSubbands, T_INT iNumChannels)
{
    // Nothing in this variant depends on time, so frameshift and sample rate are passed as plain
    // ones.
    tWiener* ps = create<tWiener>(&kWienerType, psMemParent, nullptr, nullptr, 1, 1.0f, iNumSubbands, iNumChannels,
                                  1.0f);
    if (ps == nullptr)
        return nullptr;
    ps->fOverestNoiseIndB = 1.5f;
    ps->fOverestNoiseLin = power(ps->fOverestNoiseIndB);
    return ps;
}

tTovixAlgCoreCommonNoiseredFeedbackSupp* TovixAlgCoreCommonNoiseredFeedbackSuppInit(
    tTovixAlgCoreMemManagement* psMemParent, T_INT iNumSubbands, T_INT iNumChannels)
{
    tSupp* ps =
        create<tSupp>(&kSuppType, psMemParent, nullptr, nullptr, 1, 1.0f, iNumSubbands, iNumChannels, 1.0f);
    if (ps == nullptr)
        return nullptr;
    // With both terms on from the start, the first process call reads both disturbance arrays, so
    // both must be valid unless the owner switches a term off beforehand.
    ps->bTerm1 = 1;
    ps->bTerm2 = 1;
    ps->fOverest1dB = 1.5f;
    ps->fOverest1 = power(ps->fOverest1dB);
    ps->fOverest2dB = 0.0f;
    ps->fOverest2 = power(ps->fOverest2dB);
    return ps;
}

tTovixAlgCoreCommonNoisered3Terms* TovixAlgCoreCommonNoisered3TermsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        T_INT iNumSubbands, T_INT iNumChannels)
{
    t3Terms* ps =
        create<t3Terms>(&k3TermsType, psMemParent, nullptr, nullptr, 1, 1.0f, iNumSubbands, iNumChannels, 1.0f);
    if (ps == nullptr)
        return nullptr;
    ps->bTerm1 = ps->bTerm2 = ps->bTerm3 = ps->bTerm4 = 1;
    ps->fOverest1dB = 1.5f;
    ps->fOverest1 = power(ps->fOverest1dB);
    ps->fOverest2dB = 0.0f;
    ps->fOverest2 = power(ps->fOverest2dB);
    ps->fOverest3dB = 0.0f;
    ps->fOverest3 = power(ps->fOverest3dB);
    return ps;
}

tTovixAlgCoreCommonNoisered5Terms* TovixAlgCoreCommonNoisered5TermsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const char* pcName, T_INT iFrameshift,
                                                                        T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                                        T_INT iNumChannels)
{
    // The gains start at 0; the owner resets before processing starts.
    t5Terms* ps = create<t5Terms>(&k5TermsType, psMemParent, psProfilerParent, pcName, iFrameshift, fSampleRate,
                                  iNumSubbands, iNumChannels, 0.0f);
    if (ps == nullptr)
        return nullptr;
    // All terms start switched on, so D1 to D5 must all be valid in the first frame unless the
    // owner clears switches first. Comfort noise additionally needs a flag array in the process
    // call.
    ps->bStatNoiseSupp = ps->bInstatNoiseSupp = ps->bEchoSupp = ps->bTerm4 = ps->bResInterfSupp = 1;
    ps->bComfortNoise = 1;
    ps->fOverest1dB = 1.5f;
    ps->fOverest2dB = ps->fOverest3dB = ps->fOverest4dB = ps->fOverest5dB = 0.0f;
    // This variant converts with the amplitude rule: 1.5 dB becomes about 1.19, where the power
    // rule of the other variants gives 1.41. Both multiply a squared magnitude, so the same dB
    // setting acts more weakly here.
    ps->fOverestNoise1Lin = TovixAlgCoreMathDbToLinear(ps->fOverest1dB);
    ps->fOverestNoise2Lin = TovixAlgCoreMathDbToLinear(ps->fOverest2dB);
    ps->fOverest3 = TovixAlgCoreMathDbToLinear(ps->fOverest3dB);
    ps->fOverest4 = TovixAlgCoreMathDbToLinear(ps->fOverest4dB);
    ps->fOverest5 = TovixAlgCoreMathDbToLinear(ps->fOverest5dB);
    return ps;
}

void TovixAlgCoreCommonNoiseredWienerRecProcess(tTovixAlgCoreCommonNoiseredWienerRec* ps,
                                                tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfX, T_FLOAT** ppfN)
{
    TovixAlgCoreCommonNoiseredWienerRecProcessWithFloor(ps, ps->pfSpectralFloor, ppcSpectra, ppfX, ppfN);
}

void TovixAlgCoreCommonNoiseredWienerRecProcessWithFloor(tTovixAlgCoreCommonNoiseredWienerRec* ps,
                                                         const T_FLOAT* pfSpectralFloor,
                                                         tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfX,
                                                         T_FLOAT** ppfN)
{
    // While inactive, the spectra pass through unweighted and the stored gains stay frozen. After
    // reactivation the recursion continues from the last gain computed before the pause.
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    const T_INT K = ps->iNumSubbands;
    // Loaded once, so a change made during processing takes effect in the next frame and all bins
    // of this one share the same value.
    const T_FLOAT fOverest = TovixAlgCoreFieldLoad(&ps->fOverestNoiseLin);
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        const T_FLOAT* pfX = ppfX[c];
        const T_FLOAT* pfN = ppfN[c];
        T_FLOAT* pfG = ps->ppfAttFactor[c];
        for (T_INT k = 0; k < K; k++)
        {
            // A small last gain shrinks the denominator below and so deepens the attenuation.
            // Bounding it at 0.5 limits this feedback to a doubling of the noise term.
            const T_FLOAT fLast = pfG[k] > 0.5f ? pfG[k] : 0.5f;
            // Traced with X = 1, N = 0.5 and an overestimation of 1.41, starting from gain 1: the
            // first frame gives 0.65, the second 0.45, and the third uses 0.5 as last gain and
            // gives 0.29, which is raised to the floor 0.355. The added 1e-10 prevents 0 / 0: with
            // X = N = 0 the gain is 1, while X = 0 with audible noise falls to the floor.
            const T_FLOAT g = 1.0f - fOverest * pfN[k] * pfN[k] / (pfX[k] * pfX[k] * fLast + 1e-10f);
            pfG[k] = limited(g, pfSpectralFloor[k]);
        }
    }
    // Real and imaginary part get the same real gain, so the phase of each bin is kept.
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        tTovixAlgCoreComplex* pc = ppcSpectra[c];
        const T_FLOAT* pfG = ps->ppfAttFactor[c];
        for (T_INT k = 0; k < K; k++)
        {
            pc[k].re *= pfG[k];
            pc[k].im *= pfG[k];
        }
    }
}

void TovixAlgCoreCommonNoiseredFeedbackSuppProcess(tTovixAlgCoreCommonNoiseredFeedbackSupp* ps, T_FLOAT** ppfValues,
                                                   T_FLOAT** ppfX, T_FLOAT** ppfD1, T_FLOAT** ppfD2)
{
    const T_INT K = ps->iNumSubbands;
    // A term switched off does not read its disturbance.
    const bool b1 = TovixAlgCoreFieldLoad(&ps->bTerm1) != 0;
    const bool b2 = TovixAlgCoreFieldLoad(&ps->bTerm2) != 0;
    const T_FLOAT o1 = TovixAlgCoreFieldLoad(&ps->fOverest1);
    const T_FLOAT o2 = TovixAlgCoreFieldLoad(&ps->fOverest2);
    // The gains of all channels first: the values may be the array X.
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        const T_FLOAT* pfX = ppfX[c];
        T_FLOAT* pfG = ps->ppfAttFactor[c];
        for (T_INT k = 0; k < K; k++)
        {
            // Disturbances add as powers. With X = 1, D1 = 0.5, D2 = 0.4 and the default
            // overestimations, the sum is 0.353 + 0.16 = 0.513 and the gain 0.487. The previous
            // gain is not read, so this rule has no memory between frames.
            const T_FLOAT s =
                (b1 ? o1 * ppfD1[c][k] * ppfD1[c][k] : 0.0f) + (b2 ? o2 * ppfD2[c][k] * ppfD2[c][k] : 0.0f);
            pfG[k] = limited(ruleGain(s, pfX[k]), ps->pfSpectralFloor[k]);
        }
    }
    for (T_INT c = 0; c < ps->iNumChannels; c++)
        for (T_INT k = 0; k < K; k++)
            ppfValues[c][k] *= ps->ppfAttFactor[c][k];
}

void TovixAlgCoreCommonNoisered5TermsProcess(tTovixAlgCoreCommonNoisered5Terms* ps, tTovixAlgCoreComplex** ppcInput,
                                             tTovixAlgCoreComplex** ppcOutput, T_FLOAT** ppfX, T_FLOAT** ppfD1,
                                             T_FLOAT** ppfD2, T_FLOAT** ppfD3, T_FLOAT** ppfD4, T_FLOAT** ppfD5,
                                             T_BOOL** ppbNoiseFill)
{
    // Uses the object's own floor; the variant taking a floor holds the whole computation, so
    // changes belong there.
    TovixAlgCoreCommonNoisered5TermsProcessWithFloor(ps, ps->pfSpectralFloor, ppcInput, ppcOutput, ppfX, ppfD1, ppfD2,
                                                     ppfD3, ppfD4, ppfD5, ppbNoiseFill);
}

void TovixAlgCoreCommonNoisered5TermsProcessWithFloor(tTovixAlgCoreCommonNoisered5Terms* ps,
                                                      const T_FLOAT* pfSpectralFloor,
                                                      tTovixAlgCoreComplex** ppcInput,
                                                      tTovixAlgCoreComplex** ppcOutput, T_FLOAT** ppfX,
                                                      T_FLOAT** ppfD1, T_FLOAT** ppfD2, T_FLOAT** ppfD3,
                                                      T_FLOAT** ppfD4, T_FLOAT** ppfD5, T_BOOL** ppbNoiseFill)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    const bool b1 = TovixAlgCoreFieldLoad(&ps->bStatNoiseSupp) != 0;
    const T_FLOAT o1 = TovixAlgCoreFieldLoad(&ps->fOverestNoise1Lin);
    // Terms 2 to 5; a term switched off does not read its disturbance.
    T_FLOAT** ppfD[4] = {ppfD2, ppfD3, ppfD4, ppfD5};
    // The three arrays are matched by position: index 0 is D2 with its switch and overestimation,
    // index 3 is D5. Reordering one of them requires reordering the others.
    const bool bTerm[4] = {TovixAlgCoreFieldLoad(&ps->bInstatNoiseSupp) != 0,
                           TovixAlgCoreFieldLoad(&ps->bEchoSupp) != 0, TovixAlgCoreFieldLoad(&ps->bTerm4) != 0,
                           TovixAlgCoreFieldLoad(&ps->bResInterfSupp) != 0};
    const T_FLOAT o[4] = {TovixAlgCoreFieldLoad(&ps->fOverestNoise2Lin), TovixAlgCoreFieldLoad(&ps->fOverest3),
                          TovixAlgCoreFieldLoad(&ps->fOverest4), TovixAlgCoreFieldLoad(&ps->fOverest5)};
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        const T_FLOAT* pfX = ppfX[c];
        T_FLOAT* pfG = ps->ppfAttFactor[c];
        for (T_INT k = 0; k < K; k++)
        {
            T_FLOAT s = 0.0f;
            if (b1)
            {
                // Only the first term is divided by the last gain; the others enter undivided.
                // After a reset the last gain is 1, so X = 1 and D1 = 0.5 alone give about 0.70.
                // With the zeros left by init the bound of 0.5 would apply and give about 0.41,
                // which is why the owner resets first.
                const T_FLOAT fLast = pfG[k] > 0.5f ? pfG[k] : 0.5f;
                s = o1 * ppfD1[c][k] * ppfD1[c][k] / (fLast + 1e-10f);
            }
            // The enabled terms add their weighted powers: D2 = 0.3 and D3 = 0.4 at 0 dB
            // contribute 0.09 + 0.16 = 0.25.
            for (int t = 0; t < 4; t++)
                if (bTerm[t])
                    s += o[t] * ppfD[t][c][k] * ppfD[t][c][k];
            // Overwrites the gain that was just read as the last one, so each bin must be computed
            // exactly once per frame.
            pfG[k] = limited(ruleGain(s, pfX[k]), pfSpectralFloor[k]);
        }
    }
    // Each part is read before the same part is written, so input and output may be the same
    // arrays.
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        const tTovixAlgCoreComplex* pcIn = ppcInput[c];
        tTovixAlgCoreComplex* pcOut = ppcOutput[c];
        const T_FLOAT* pfG = ps->ppfAttFactor[c];
        for (T_INT k = 0; k < K; k++)
        {
            pcOut[k].re = pcIn[k].re * pfG[k];
            pcOut[k].im = pcIn[k].im * pfG[k];
        }
    }
    // Must follow the weighting pass, which writes every output bin and would erase the noise. A
    // null flag array turns the filling off whatever the switch says.
    if (TovixAlgCoreFieldLoad(&ps->bComfortNoise) && ppbNoiseFill != nullptr)
    {
        for (T_INT c = 0; c < ps->iNumChannels; c++)
            for (T_INT k = 0; k < K; k++)
                if (ppbNoiseFill[c][k] != 0)
                {
                    // D1 is read here even when the first term is switched off, so it must be
                    // valid whenever flags are passed and comfort noise is on. With floor 0.355
                    // and D1 = 0.2 the amplitude is about 0.123. The stored gain of the bin stays
                    // as computed.
                    const T_FLOAT a = pfSpectralFloor[k] * ppfD1[c][k] * kComfortNoiseScale;
                    // Random values are requested for flagged bins only, so the flags and the loop
                    // order decide which bin gets which number of the shared generator.
                    TovixPalSet1DComplexToRandomUniform(1, &ppcOutput[c][k], a, a);
                }
    }
}

int TovixAlgCoreCommonNoiseredWienerRecReset(tTovixAlgCoreCommonNoiseredWienerRec* ps)
{
    // The next frame then computes its gain as if the previous one had not been attenuated. Floor
    // and overestimation keep their values.
    TovixPalSet2DFloatToValue(ps->ppfAttFactor, ps->iNumChannels, ps->iNumSubbands, 1.0f);
    return 0;
}

int TovixAlgCoreCommonNoiseredFeedbackSuppReset(tTovixAlgCoreCommonNoiseredFeedbackSupp* ps)
{
    // The feedback rule overwrites these gains without reading them, so this affects what a reader
    // of ppfAttFactor sees before the next frame, not the next result.
    TovixPalSet2DFloatToValue(ps->ppfAttFactor, ps->iNumChannels, ps->iNumSubbands, 1.0f);
    return 0;
}

int TovixAlgCoreCommonNoisered5TermsReset(tTovixAlgCoreCommonNoisered5Terms* ps)
{
    // Also replaces the zeros left by init, so it belongs before the first frame as well as at
    // restarts.
    TovixPalSet2DFloatToValue(ps->ppfAttFactor, ps->iNumChannels, ps->iNumSubbands, 1.0f);
    return 0;
}

int TovixAlgCoreCommonNoiseredWienerRecFree(tTovixAlgCoreCommonNoiseredWienerRec* ps)
{
    // Each free function must pass the same type descriptor its init function used to create the
    // object.
    return TovixAlgCoreModuleDestroy(&kWienerType, ps);
}

int TovixAlgCoreCommonNoiseredFeedbackSuppFree(tTovixAlgCoreCommonNoiseredFeedbackSupp* ps)
{
    return TovixAlgCoreModuleDestroy(&kSuppType, ps);
}

int TovixAlgCoreCommonNoisered3TermsFree(tTovixAlgCoreCommonNoisered3Terms* ps)
{
    return TovixAlgCoreModuleDestroy(&k3TermsType, ps);
}

int TovixAlgCoreCommonNoisered5TermsFree(tTovixAlgCoreCommonNoisered5Terms* ps)
{
    return TovixAlgCoreModuleDestroy(&k5TermsType, ps);
}
