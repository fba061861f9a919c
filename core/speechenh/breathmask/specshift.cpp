/*
 * Creates and releases two parts for microphone spectra, and moves subbands for one of them. The
 * shifting part turns its begin frequency into a bin once at Init, and Process then applies that
 * bin and the shift to each channel of a frame. The compression part is only created and released.
 * Both use the shared part creation with their own type and parameter table, and neither type
 * lists sample buffers.
 */
#include "core/speechenh/breathmask/specshift.h"

#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskSpecshift tSs;
typedef tTovixAlgCoreSpeechenhBreathmaskSpeccomp tSc;

const tTovixAlgCoreParam kShiftSettings[] = {
    TOVIX_PARAM(tSs, bActive, "SigenhMicsigenhSpectshiftActive").byDefault(0),
    TOVIX_PARAM(tSs, iBeginFrequency, "SigenhMicsigenhSpectshiftBeginShiftFrequency").byDefault(1000).unit("Hz"),
    TOVIX_PARAM(tSs, iShift, "SigenhMicsigenhSpectshiftShiftedSubbands").byDefault(1),
};
const tTovixAlgCoreParamTable kShiftTable = TOVIX_PARAM_TABLE("Spectral shifting", kShiftSettings);
const tTovixAlgCoreParamTable* const kShiftTables[] = {&kShiftTable};
const tTovixAlgCoreModuleType kShiftType =
    TOVIX_MODULE_TYPE(tSs, "Specshift", "Spectral shifting", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kShiftTables,
                      TOVIX_MODULE_COUNT(kShiftTables));

const tTovixAlgCoreParam kCompSettings[] = {
    TOVIX_PARAM(tSc, bActive, "SigenhMicsigenhSpectcompActive").byDefault(0),
};
const tTovixAlgCoreParamTable kCompTable = TOVIX_PARAM_TABLE("Spectral compression", kCompSettings);
const tTovixAlgCoreParamTable* const kCompTables[] = {&kCompTable};
const tTovixAlgCoreModuleType kCompType =
    TOVIX_MODULE_TYPE(tSc, "Speccomp", "Spectral compression", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kCompTables,
                      TOVIX_MODULE_COUNT(kCompTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSpecshiftGetType()
{
    return &kShiftType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSpeccompGetType()
{
    return &kCompType;
}

tTovixAlgCoreSpeechenhBreathmaskSpecshift* TovixAlgCoreSpeechenhBreathmaskSpecshiftInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels)
{
    const auto setUp = [&](tSs* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumChannels = iNumChannels;
    };
    tSs* ps = TovixSpeechenhPartCreate<tSs>(&kShiftType, &kShiftTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // Nearest subband of spacing fs / (2K - 2), halves up (single precision).
    const float fSpacing = fSampleRate / static_cast<float>(2 * iNumSubbands - 2);
    const float x = static_cast<float>(ps->iBeginFrequency) / fSpacing;
    // Converting a float beyond the range of T_INT is undefined, so large values are capped. The
    // cap leaves room for the + 1 in Process.
    ps->iBeginBin = x + 0.5f >= 2.0e9f ? 2000000000 : static_cast<T_INT>(x + 0.5f);
    return ps;
}

// Does not look at bActive, so the decision to shift is the caller's.
void TovixAlgCoreSpeechenhBreathmaskSpecshiftProcess(tTovixAlgCoreSpeechenhBreathmaskSpecshift* ps,
                                                     tTovixAlgCoreComplex** ppcMic)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands, s = ps->iShift;
    // The begin bin itself is kept. A negative one is treated like 0, so bin 0 is never written; a
    // begin bin of K - 1 or more leaves the loop empty.
    const int iFirst = ps->iBeginBin < 0 ? 1 : ps->iBeginBin + 1;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        tTovixAlgCoreComplex* pcX = ppcMic[c];
        // Runs downward so that, for a positive shift, each source is read before it is
        // overwritten. With s = 1, K = 129 and begin bin 16, X[128] = X[127] comes first and X[17]
        // = X[16] last. Counting upward would spread X[16] over all higher bins.
        for (int j = K - 1; j >= iFirst; --j)
        {
            // The wider type keeps j - s from overflowing for an extreme configured shift.
            const long long src = static_cast<long long>(j) - s;
            if (src >= 0 && src < K)
                pcX[j] = pcX[src];
        }
    }
}

int TovixAlgCoreSpeechenhBreathmaskSpecshiftFree(tTovixAlgCoreSpeechenhBreathmaskSpecshift* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kShiftType, ps);
}

tTovixAlgCoreSpeechenhBreathmaskSpeccomp* TovixAlgCoreSpeechenhBreathmaskSpeccompInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels)
{
    const auto setUp = [&](tSc* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumChannels = iNumChannels;
    };
    return TovixSpeechenhPartCreate<tSc>(&kCompType, &kCompTable, psMemParent, psProfilerParent, psConfig,
                                         iFrameshift, fSampleRate, setUp);
}

int TovixAlgCoreSpeechenhBreathmaskSpeccompFree(tTovixAlgCoreSpeechenhBreathmaskSpeccomp* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kCompType, ps);
}
