/*
 * Multiplies the spectrum of each channel by one of three frequency weighting tables. Init checks
 * its arguments, creates the module, reads the settings and then fills a row of factors for each
 * curve, using the curve function at the bin frequencies. Process looks up the selected row and
 * multiplies the bins in place. Because the three rows are computed up front, the selection can
 * change between frames without recalculating or allocating anything. The selection field is the
 * link between settings, GUI and processing, so it is checked both in Init and in Process.
 */
#include "core/common/spectralwgt.h"

#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSpectralwgt tSpectralwgt;

// A curve that does not exist is replaced by A with the module's own message.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSpectralwgt, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM(tSpectralwgt, iIndxSelectedWeightCurve, "iIndxSelectedWeightCurve")
        .written("iIndx Selected WeightCurve")
        .byDefault(TOVIX_SPECTRALWGT_A)
        .range(TOVIX_SPECTRALWGT_A, TOVIX_SPECTRALWGT_C)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Spectral weighting settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The row length is taken from the instance, so iNumBins must be set before the arrays are
// allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSpectralwgt, ppfWeightCurves, TOVIX_SPECTRALWGT_NUM_CURVES, ps->iNumBins),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSpectralwgt, "Spectralwgt", "Spectral weighting", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSpectralwgtGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonSpectralwgtCurve(T_INT iCurve, T_FLOAT f)
{
    // The curves are written in terms of the squared frequency. For A at 1000 Hz, f2 is 1e6, the
    // quotient comes to about 0.7943, and the factor 1.2589254 brings it to about 1.
    const T_FLOAT f2 = f * f;
    // 12200^2 and the squared pole frequencies 20.6, 107.7, 737.9, 158.5 Hz;
    // the last factors normalise the curves to 0 dB at 1 kHz.
    switch (iCurve)
    {
    case TOVIX_SPECTRALWGT_A:
        // Far below the lowest pole this falls with the fourth power of f, where B falls with the
        // third and C with the second. At f = 0 all three give exactly 0.
        return 1.4884e8f * f2 * f2 /
               ((f2 + 424.36f) * TovixAlgCoreMathSqrt(f2 + 11599.29f) * TovixAlgCoreMathSqrt(f2 + 544496.44f) *
                (f2 + 1.4884e8f)) *
               1.2589254f;
    case TOVIX_SPECTRALWGT_B:
        return 1.4884e8f * f2 * f / ((f2 + 424.36f) * TovixAlgCoreMathSqrt(f2 + 25122.25f) * (f2 + 1.4884e8f)) *
               1.0197648f;
    case TOVIX_SPECTRALWGT_C:
        return 1.4884e8f * f2 / ((f2 + 424.36f) * (f2 + 1.4884e8f)) * 1.0069317f;
    default:
        // An unknown curve number means no weighting, whatever the frequency.
        return 1.0f;
    }
}

tTovixAlgCoreCommonSpectralwgt* TovixAlgCoreCommonSpectralwgtInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  T_INT iFrameshift, T_INT iNumChannels,
                                                                  T_FLOAT fSampleRate, T_INT iNumBins,
                                                                  const char* pcPrefix)
{
    TovixAlgCoreMessage("Initialization of spectral weighting...", TOVIX_MESSAGE_DEBUG);
    // Bin k stands for k fs / (2K - 2): at least two bins are needed.
    if (iNumBins < 2 || iNumChannels < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        // The negated comparison in the test also turns away a sample rate that is NaN, which a
        // plain "<= 0" would let through.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Spectral weighting: %d bins and %d channels cannot be used.",
                             iNumBins, iNumChannels);
        return nullptr;
    }
    // The prefix is part of the module key, and the key prefixes the keys.
    char pcKey[TOVIX_TEXT_SIZE];
    // A null prefix counts as empty. With the prefix "In" the key becomes "InSpectralwgt", and the
    // same text is used to read the settings below.
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%s%s", pcPrefix ? pcPrefix : "", kType.pcKey);
    tSpectralwgt* psWgt =
        TovixAlgCoreModuleCreate<tSpectralwgt>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (psWgt == nullptr)
        return nullptr;
    // These sizes have to be in place before TovixAlgCoreModuleAllocArrays, which works from the
    // array list that refers to iNumBins.
    psWgt->iNumChannels = iNumChannels;
    psWgt->iNumBins = iNumBins;
    psWgt->iNumCurves = TOVIX_SPECTRALWGT_NUM_CURVES;
    // Defaults go in before the read; the other way round they would overwrite what the
    // configuration gave.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, psWgt);
    TovixAlgCoreParamTableRead(&kSettingsTable, psWgt, pcKey, psConfig, iFrameshift, fSampleRate);
    const T_INT iCurve = psWgt->iIndxSelectedWeightCurve;
    // The setting is marked ownerChecks, and this is that check. A configured 3 equals the number
    // of curves, so it is reported and replaced by 0.
    if (iCurve < TOVIX_SPECTRALWGT_A || iCurve >= TOVIX_SPECTRALWGT_NUM_CURVES)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Spectral weighting: weighting curve %d does not exist (0 A, 1 B, 2 C), A-weighting used.",
                             iCurve);
        psWgt->iIndxSelectedWeightCurve = TOVIX_SPECTRALWGT_A;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, psWgt) != 0)
    {
        // The module already exists at this point, so it is released through the normal free
        // function rather than just dropped.
        TovixAlgCoreCommonSpectralwgtFree(psWgt);
        return nullptr;
    }
    // With 48000 Hz and 513 bins the divisor is 1024 and a bin is 46.875 Hz wide; the last bin,
    // 512, then lies at 24000 Hz, half the sample rate. The minimum of two bins keeps the divisor
    // from being zero.
    const T_FLOAT fBinWidth = fSampleRate / static_cast<T_FLOAT>(2 * iNumBins - 2);
    for (T_INT c = 0; c < TOVIX_SPECTRALWGT_NUM_CURVES; c++)
    {
        // The curve formulas would give 0 here. The tiny positive factor suppresses the bin
        // without making it exactly zero, and the loop therefore starts at 1.
        psWgt->ppfWeightCurves[c][0] = 1e-15f;
        for (T_INT k = 1; k < iNumBins; k++)
            psWgt->ppfWeightCurves[c][k] = TovixAlgCoreCommonSpectralwgtCurve(c, static_cast<T_FLOAT>(k) * fBinWidth);
    }
    return psWgt;
}

void TovixAlgCoreCommonSpectralwgtProcess(tTovixAlgCoreCommonSpectralwgt* psWgt, T_FLOAT** ppfBins)
{
    // The selection is a plain field a tab may write: read it once and never
    // index outside the table.
    const T_INT iCurve = TovixAlgCoreFieldLoad(&psWgt->iIndxSelectedWeightCurve);
    if (iCurve < 0 || iCurve >= psWgt->iNumCurves)
        return;
    // Opened after the range test, so a call that leaves the bins alone is not measured.
    tTovixAlgCoreProfilerScope sProfileWgt(psWgt->psProfiler);
    // ppfBins needs at least iNumChannels rows of iNumBins values. With zero channels it is not
    // accessed at all.
    for (T_INT ch = 0; ch < psWgt->iNumChannels; ch++)
        TovixPalMult1DFloatWith1DFloat(psWgt->ppfWeightCurves[iCurve], ppfBins[ch], psWgt->iNumBins);
}

int TovixAlgCoreCommonSpectralwgtFree(tTovixAlgCoreCommonSpectralwgt* psWgt)
{
    return TovixAlgCoreModuleDestroy(&kType, psWgt);
}
