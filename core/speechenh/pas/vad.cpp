/*
 * Judges each frame whether a microphone carries speech and which one is strongest. Init turns the
 * two dB settings into linear factors and allocates a smoothed magnitude and a filter value per
 * microphone and subband. Process works from these factors, the threshold and the caller's noise
 * magnitudes; the smoothed magnitudes carry over from frame to frame until Reset clears them.
 */
#include "core/speechenh/pas/vad.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPasVad tVad;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tVad, bActive, "ActiveVad").byDefault(1),
    TOVIX_PARAM(tVad, fOverestdB, "VadOverestdB")
        .byDefault(1.5)
        .range(TOVIX_PAS_VAD_OVEREST_DB_MIN, TOVIX_PAS_VAD_OVEREST_DB_MAX)
        .clamp()
        .unit("dB"),
    TOVIX_PARAM(tVad, fSmoothingdBps, "VadSmoothingdBps")
        .byDefault(300.0)
        .range(TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN, TOVIX_PAS_VAD_SMOOTHING_DBPS_MAX)
        .clamp()
        .unit("dB/s"),
    TOVIX_PARAM(tVad, fActivityThreshold, "VadActivityThreshold").byDefault(0.5).range(0.0, 1.0).clamp(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("PAS voice activity detection", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Both macros read a pointer named ps where they expand and keep a dimension at one or more, so
// that an instance without microphones still gets arrays.
#define VAD_M TovixAlgCoreAtLeastOne(ps->iNumMicIn)
#define VAD_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tVad, ppfWienerFilter, VAD_M, VAD_K),
    TOVIX_MODULE_ARRAY(tVad, ppfMicMag, VAD_M, VAD_K),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tVad, "Vad", "Voice activity detection", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// NaN fails both comparisons and comes back unchanged, so the callers test for it first.
double clampTo(double d, double dLo, double dHi)
{
    return d < dLo ? dLo : (d > dHi ? dHi : d);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasVadGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreSpeechenhPasVadOverestFactor(T_FLOAT fDb)
{
    const double d = std::isnan(fDb) ? TOVIX_PAS_VAD_OVEREST_DB_MIN
                                     : clampTo(fDb, TOVIX_PAS_VAD_OVEREST_DB_MIN, TOVIX_PAS_VAD_OVEREST_DB_MAX);
    // A power ratio, hence the divisor 10: the factor multiplies the squared noise magnitude. The
    // default 1.5 dB gives 10^0.15, about 1.41.
    return static_cast<T_FLOAT>(std::pow(10.0, d / 10.0));
}

T_FLOAT TovixAlgCoreSpeechenhPasVadSmoothingFactor(T_FLOAT fDbps, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    const double d = std::isnan(fDbps)
                         ? TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN
                         : clampTo(fDbps, TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN, TOVIX_PAS_VAD_SMOOTHING_DBPS_MAX);
    // Also taken for a NaN rate. A factor of 1 turns smoothing off.
    if (!(fSampleRate > 0.0f) || iFrameshift < 1)
        return 1.0f;
    const float f = static_cast<T_FLOAT>(1.0 - std::pow(10.0, -d / 20.0 * double(iFrameshift) / double(fSampleRate)));
    // If the difference rounds to 0, the floor keeps the magnitude moving; a factor of 0 would
    // freeze it. With 300 dB/s, 128 samples and 16000 Hz the step is 2.4 dB and the factor about
    // 0.24.
    return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 1e-7f;
}

tTovixAlgCoreSpeechenhPasVad* TovixAlgCoreSpeechenhPasVadInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                              T_INT iNumMicIn)
{
    TovixAlgCoreMessage("Initialization of the PAS voice activity detection module...", TOVIX_MESSAGE_DEBUG);
    const auto setUp = [&](tVad* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMicIn = iNumMicIn;
    };
    tVad* ps = TovixSpeechenhPartCreate<tVad>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                              iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // Process reads the converted factors, not the dB fields: a changed dB value takes effect only
    // once its factor is computed again.
    ps->fOverest = TovixAlgCoreSpeechenhPasVadOverestFactor(ps->fOverestdB);
    ps->fSmoothing = TovixAlgCoreSpeechenhPasVadSmoothingFactor(ps->fSmoothingdBps, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhPasVadProcess(tTovixAlgCoreSpeechenhPasVad* ps, T_FLOAT** ppfNoiseMag,
                                        tTovixAlgCoreComplex** ppcIn, T_FLOAT* pfActivity, T_BOOL* pbVoice,
                                        T_INT* piActiveChannel)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    const float fSmoothing = TovixAlgCoreFieldLoad(&ps->fSmoothing);
    const float fOverest = TovixAlgCoreFieldLoad(&ps->fOverest);
    const float fThreshold = TovixAlgCoreFieldLoad(&ps->fActivityThreshold);
    *pbVoice = 0;
    for (int i = 0; i < ps->iNumMicIn; ++i)
    {
        const tTovixAlgCoreComplex* pcX = ppcIn[i];
        const float* pfN = ppfNoiseMag[i];
        float* pfMag = ps->ppfMicMag[i];
        float* pfW = ps->ppfWienerFilter[i];
        double dSum = 0.0;
        for (int k = 0; k < K; ++k)
        {
            // The sum of both parts needs no square root and is never below the true magnitude: 3
            // and 4 give 7, not 5.
            pfMag[k] += (std::fabs(pcX[k].re) + std::fabs(pcX[k].im) - pfMag[k]) * fSmoothing;
            const float m2 = pfMag[k] * pfMag[k];
            float w = 0.0f;
            // Also keeps out a square that underflows to 0. With m = 2, N = 1 and a factor of
            // 1.41, w is 1 - 1.41 / 4, about 0.65.
            if (m2 > 0.0f)
                w = 1.0f - fOverest * (pfN[k] * pfN[k]) / m2;
            w = w > 0.0f ? w : 0.0f;  // also NaN
            pfW[k] = w;
            dSum += w;
        }
        pfActivity[i] = K > 0 ? static_cast<T_FLOAT>(dSum / K) : 0.0f;
        // An activity equal to the threshold is not voice. As w never exceeds 1, a threshold of 1
        // never flags.
        if (pfActivity[i] > fThreshold)
            *pbVoice = 1;
    }
    if (*pbVoice)
    {
        // A flagged voice implies at least one microphone, so index 0 exists.
        int iBest = 0;
        for (int i = 1; i < ps->iNumMicIn; ++i)
            if (pfActivity[i] > pfActivity[iBest])
                iBest = i;
        *piActiveChannel = iBest;
    }
}

// The magnitudes climb from 0 again afterwards, so with a small factor speech may be flagged some
// frames late. The factors stay as they are.
int TovixAlgCoreSpeechenhPasVadReset(tTovixAlgCoreSpeechenhPasVad* ps)
{
    for (int i = 0; i < ps->iNumMicIn; ++i)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->ppfWienerFilter[i][k] = ps->ppfMicMag[i][k] = 0.0f;
    return 0;
}

int TovixAlgCoreSpeechenhPasVadFree(tTovixAlgCoreSpeechenhPasVad* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
