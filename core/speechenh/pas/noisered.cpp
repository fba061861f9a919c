/*
 * Spectral noise reduction per microphone channel and subband: each bin's smoothed magnitude and
 * noise magnitude give a gain, which is limited from below and multiplied onto the input spectrum.
 * Init reads the settings, turns the dB values into linear factors, allocates the gain arrays and
 * sets the gains to 1. Process then works from the linear factors alone. When comfort noise is on,
 * a second pass tracks its own input magnitude, compares a second gain with a threshold and
 * overwrites the selected output bins with random values scaled by the noise magnitude.
 */
#include "core/speechenh/pas/noisered.h"

#include <cmath>

#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPasNoiseRed tNr;

// Largest N^2/M^2 used: keeps the unlimited factor finite where M is 0.
const float kMaxRatio = 1e6f;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNr, bActive, "ActiveNoiseRed").byDefault(1).column(23),
    TOVIX_PARAM(tNr, bComfortNoise, "ActiveComfortNoise").byDefault(1).column(23),
    TOVIX_PARAM(tNr, fOverestNoisedB, "OverestNoisedB").byDefault(1.5).range(-60.0, 20.0).clamp().unit("dB").column(23),
    TOVIX_PARAM(tNr, fSpectralFloordB, "SpectralFloordB").byDefault(9.0).range(0.0, 80.0).clamp().unit("dB").column(23),
    TOVIX_PARAM(tNr, fActivityThreshold, "ActivityThreshold").byDefault(0.5).column(23),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("PAS noise reduction", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Both macros use a variable named ps wherever they are expanded. They only size the arrays; the
// loops run over the raw counts.
#define NR_M TovixAlgCoreAtLeastOne(ps->iNumMicIn)
#define NR_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNr, ppfAttFactor, NR_M, NR_K),
    TOVIX_MODULE_ARRAY(tNr, ppfAttFactorUnlim, NR_M, NR_K),
    TOVIX_MODULE_ARRAY(tNr, ppfWienerFilter, NR_M, NR_K),
    TOVIX_MODULE_ARRAY(tNr, ppfMicMag, NR_M, NR_K),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNr, "NoiseRed", "Noise reduction", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// N^2/M^2 with the guards described in the header; N = 0 gives 0.
inline float noiseRatio(float fN, float fM)
{
    if (!(fN > 0.0f))
        return 0.0f;
    const float r = (fN * fN) / (fM * fM);
    // Written so that a failed comparison also lands on the limit: N > 0 with M = 0 gives
    // infinity, and a NaN quotient compares false, so both return kMaxRatio.
    return r <= kMaxRatio ? r : kMaxRatio;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasNoiseRedGetType()
{
    return &kType;
}

// Divides by 10 because the factor scales a ratio of squared magnitudes: 1.5 dB gives about 1.41.
T_FLOAT TovixAlgCoreSpeechenhPasNoiseRedOverestFactor(T_FLOAT fDb)
{
    return static_cast<T_FLOAT>(std::pow(10.0, double(fDb) / 10.0));
}

// Divides by 20 because the floor is a gain on the spectrum itself, and a positive dB value means
// attenuation: 9 dB gives about 0.355. At 0 dB the floor is 1, so nothing is attenuated.
T_FLOAT TovixAlgCoreSpeechenhPasNoiseRedFloorFactor(T_FLOAT fDb)
{
    return static_cast<T_FLOAT>(std::pow(10.0, -double(fDb) / 20.0));
}

tTovixAlgCoreSpeechenhPasNoiseRed* TovixAlgCoreSpeechenhPasNoiseRedInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iNumSubbands, T_INT iNumMicIn)
{
    TovixAlgCoreMessage("Initialization of the PAS noise reduction module...", TOVIX_MESSAGE_DEBUG);
    // The counts must be set before the arrays are allocated, since NR_M and NR_K read them.
    const auto setUp = [&](tNr* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMicIn = iNumMicIn;
    };
    tNr* ps = TovixSpeechenhPartCreate<tNr>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // Must follow the settings read, otherwise the factors would miss values from the
    // configuration.
    ps->fOverestNoise = TovixAlgCoreSpeechenhPasNoiseRedOverestFactor(ps->fOverestNoisedB);
    ps->fSpectralFloor = TovixAlgCoreSpeechenhPasNoiseRedFloorFactor(ps->fSpectralFloordB);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreSpeechenhPasNoiseRedReset(ps);
    return ps;
}

void TovixAlgCoreSpeechenhPasNoiseRedProcess(tTovixAlgCoreSpeechenhPasNoiseRed* ps, tTovixAlgCoreComplex** ppcIn,
                                             tTovixAlgCoreComplex** ppcOut, T_FLOAT** ppfSmoothedMag,
                                             T_FLOAT** ppfNoiseMag)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    // Loaded once per call so that all channels and bins of a frame use the same factors even if a
    // setting is written meanwhile.
    const float fOverest = TovixAlgCoreFieldLoad(&ps->fOverestNoise);
    const float fFloor = TovixAlgCoreFieldLoad(&ps->fSpectralFloor);
    for (int i = 0; i < ps->iNumMicIn; ++i)
    {
        const float* pfM = ppfSmoothedMag[i];
        const float* pfN = ppfNoiseMag[i];
        float* pfUnlim = ps->ppfAttFactorUnlim[i];
        float* pfAtt = ps->ppfAttFactor[i];
        for (int k = 0; k < K; ++k)
        {
            // With the default settings, N/M = 0.5 gives 1 - 1.41 * 0.25 = 0.65, while N = M gives
            // -0.41 and ends up at the floor of 0.355. The unlimited array keeps the negative
            // value.
            const float a = 1.0f - fOverest * noiseRatio(pfN[k], pfM[k]);
            pfUnlim[k] = a;
            pfAtt[k] = a > fFloor ? a : fFloor;
        }
        const tTovixAlgCoreComplex* pcIn = ppcIn[i];
        tTovixAlgCoreComplex* pcOut = ppcOut[i];
        for (int k = 0; k < K; ++k)
        {
            // One real gain on both parts changes the magnitude and leaves the phase alone.
            pcOut[k].re = pcIn[k].re * pfAtt[k];
            pcOut[k].im = pcIn[k].im * pfAtt[k];
        }
    }
    if (TovixAlgCoreFieldLoad(&ps->bComfortNoise))
    {
        const float fSmoothing = TovixAlgCoreFieldLoad(&ps->fCnSmoothing);
        const float fCnOverest = TovixAlgCoreFieldLoad(&ps->fCnOverest);
        const float fThreshold = TovixAlgCoreFieldLoad(&ps->fActivityThreshold);
        for (int i = 0; i < ps->iNumMicIn; ++i)
            for (int k = 0; k < K; ++k)
            {
                const tTovixAlgCoreComplex& x = ppcIn[i][k];
                float& m = ps->ppfMicMag[i][k];
                // First-order smoothing towards |re| + |im|, which avoids a square root: 3 - 4i
                // counts as 7, not 5. The input is read again here after the outputs were written,
                // so sharing one buffer for both would feed attenuated values into the smoothing.
                m += (std::fabs(x.re) + std::fabs(x.im) - m) * fSmoothing;
                // A magnitude of 0 (nothing smoothed yet) decides "no".
                float w = m > 0.0f ? 1.0f - fCnOverest * noiseRatio(ppfNoiseMag[i][k], m) : 0.0f;
                w = w > 0.0f ? w : 0.0f;
                ps->ppfWienerFilter[i][k] = w;
                if (w > fThreshold)
                {
                    const float c = fFloor * ppfNoiseMag[i][k] * 1.7355f;
                    TovixPalSet1DComplexToRandomUniform(1, &ppcOut[i][k], c, c);
                }
            }
    }
}

int TovixAlgCoreSpeechenhPasNoiseRedReset(tTovixAlgCoreSpeechenhPasNoiseRed* ps)
{
    // A gain of 1 means no attenuation. Process recomputes both arrays from its inputs in each
    // frame, so they carry nothing over.
    for (int i = 0; i < ps->iNumMicIn; ++i)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->ppfAttFactor[i][k] = ps->ppfAttFactorUnlim[i][k] = 1.0f;
    return 0;
}

int TovixAlgCoreSpeechenhPasNoiseRedFree(tTovixAlgCoreSpeechenhPasNoiseRed* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
