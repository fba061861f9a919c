/*
 * Filters a block of channels and lowers its sample rate by a whole factor. Init reads the band
 * edges and the section count, lets the factor search pick D, derives the output frameshift and
 * rate from it and builds the biquad cascade at the input rate. Process copies the input into
 * ppfBPInOut, filters that buffer in place and then picks the samples to keep. The cascade belongs
 * to the module and is released ahead of it.
 */
#include "core/medsigpro/loc_bpsrc.h"

#include <cmath>

#include "core/medsigpro/loc_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocBpsrc tBpsrc;

// Sections at most (each costs a 3 x 2 coefficient row per channel).
const int kMaxBiquads = 64;
const double kDefaultHighEdge = 0.45;

// The edges are checked by the cascade and the factor rule.  The upper edge
// defaults to kDefaultHighEdge fs (init writes it), inside the cascade's range.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tBpsrc, fCutoffHigh, "fCutoffHigh").rangeInFs().range(0.0, 0.5).ownerChecks().unit("Hz"),
    TOVIX_PARAM(tBpsrc, fCutoffLow, "fCutoffLow").byDefault(0.0).range(0.0, 0.5).rangeInFs().ownerChecks().unit("Hz"),
    TOVIX_PARAM(tBpsrc, iNumBiquads, "iNumBiquads").byDefault(4).range(0, kMaxBiquads).clamp().shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Bandpass SRC settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions on ps, so the counts must be set before the arrays are allocated.
// ppfFilterDenominator is allocated by name in Init, once the cascade has settled the section
// count. A count of 0 still gives one row.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBpsrc, ppfBPInOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tBpsrc, ppfFilterDenominator, TovixAlgCoreAtLeastOne(ps->iNumBiquads), 2),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tBpsrc, "BPSRC", "Bandpass SRC", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Largest usable factor: it must divide the frameshift.
double boundToFrameshift(double d, int F)
{
    return d > double(F) ? double(F) : d;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocBpsrcGetType()
{
    return &kType;
}

T_INT TovixAlgCoreMedsigproLocBpsrcFactor(T_FLOAT fSampleRate, T_INT iFrameshift, T_FLOAT fCutoffLow,
                                          T_FLOAT fCutoffHigh)
{
    // The checks that follow are written as negated comparisons, so a NaN rate or edge also ends
    // in 0.
    const double fs = fSampleRate, fH = fCutoffHigh, fL = fCutoffLow;
    const int F = iFrameshift;
    // An empty band would divide by zero (or give a negative n) below.
    if (!(fH > fL) || !(fs > 0.0) || F < 1 || !std::isfinite(fH) || !std::isfinite(fL))
        return 0;
    // With fs = 1000, fL = 100 and fH = 150, n starts at 3. For F = 20 the rate interval is [100,
    // 100], and D = 10 divides 20 and is returned. For F = 256, 10 fails, n = 2 offers 5 and 6 for
    // [150, 200], which fail too, and the last rule starts at 3 and returns 2.
    double dN = std::trunc(fH / (fH - fL));
    // A rate fs / D <= 2 fL / (n - 1) needs D >= fs (n - 1) / (2 fL), and D
    // cannot exceed the frameshift: larger n find nothing.
    if (fL > 0.0)
    {
        const double dUseful = std::floor(2.0 * fL * F / fs) + 1.0;
        // A narrow band gives a large n: edges 100 and 100.5 give 201, but with fs = 1000 and F =
        // 20 the search starts at 6.
        if (dN > dUseful + 1.0)
            dN = dUseful + 1.0;
    }
    while (dN >= 2.0)
    {
        const double lo = 2.0 * fH / dN;
        // The decrement sits between the two bounds because lo uses n and hi uses n - 1; it also
        // steps the loop.
        dN -= 1.0;
        const double hi = 2.0 * fL / dN;
        // Rounding inwards turns the rate interval into a range of D. If no whole D fits, dFirst
        // exceeds dLast and the loop body is skipped.
        const double dFirst = std::ceil(fs / hi);
        const double dLast = boundToFrameshift(std::trunc(fs / lo), F);
        for (double d = dFirst < 1.0 ? 1.0 : dFirst; d <= dLast; d += 1.0)
        {
            const int D = int(d);
            const double dRate = fs / D;
            if (F % D == 0 && lo <= dRate && dRate <= hi)
                return D;
        }
    }
    if (dN >= 1.0)
    {
        // fH is above 0 here, since n >= 1. An fH above fs / 2 makes the start value 0, so the
        // search falls through to 0; the default edge of 0.45 fs starts at 1 and keeps the rate.
        for (int D = int(boundToFrameshift(std::trunc(fs / (2.0 * fH)), F)); D > 0; --D)
            if (F % D == 0)
                return D;
    }
    return 0;
}

tTovixAlgCoreMedsigproLocBpsrc* TovixAlgCoreMedsigproLocBpsrcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the bandpass sample rate conversion module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tBpsrc* ps = TovixAlgCoreModuleCreate<tBpsrc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Written before the table is read, so that a key in the file can replace it.
    ps->fCutoffHigh = T_FLOAT(kDefaultHighEdge * fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixLocIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "BPSRC", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);

    int D = TovixAlgCoreMedsigproLocBpsrcFactor(fSampleRate, iFrameshift, ps->fCutoffLow, ps->fCutoffHigh);
    if (D < 1)
    {
        TovixAlgCoreMessage("Downsample factor not supported! Bandpass SRC will be disabled!", TOVIX_MESSAGE_WARNING);
        D = 1;
    }
    ps->iDownsampleFactor = D;
    ps->iFrameshiftOut = iFrameshift / D;
    ps->fSampleRateOut = fSampleRate / T_FLOAT(D);

    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (!bFailed)
    {
        // Without a lower edge, fCutoffHigh is passed in both edge positions.
        const bool bBand = ps->fCutoffLow > 0.0f;
        ps->psBiquad = TovixAlgCoreCommonBiquadInit(
            ps->psMemManagement, ps->psProfiler, nullptr, "", iFrameshift, fSampleRate, iNumChannels, ps->iNumBiquads,
            bBand ? TOVIX_BIQUAD_BANDPASS : TOVIX_BIQUAD_LOWPASS, bBand ? ps->fCutoffLow : ps->fCutoffHigh,
            ps->fCutoffHigh);
        if (ps->psBiquad == nullptr)
        {
            TovixAlgCoreMessage("Initialization of biquad module for bandpass sample rate conversion failed!",
                                TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    if (!bFailed)
    {
        // A band-pass rounds an odd section count up.
        ps->iNumBiquads = ps->psBiquad->iNumBiquads;
        // iNumBiquads now holds the cascade's own count, so the array and the copy loop agree.
        // Sized for a requested 3 where the cascade holds 4, the array would lack the last row.
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "ppfFilterDenominator") != 0;
        for (int k = 0; !bFailed && k < ps->iNumBiquads; ++k)
        {
            ps->ppfFilterDenominator[k][0] = -ps->psBiquad->ppfBiquadDenominator[k][0];
            ps->ppfFilterDenominator[k][1] = -ps->psBiquad->ppfBiquadDenominator[k][1];
        }
    }
    if (bFailed)
    {
        TovixAlgCoreMedsigproLocBpsrcFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproLocBpsrcProcess(tTovixAlgCoreMedsigproLocBpsrc* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int D = ps->iDownsampleFactor;
    // The cascade overwrites its buffer, so the copy keeps ppfIn unchanged.
    TovixPalCopy2DFloat(ppfIn, ps->ppfBPInOut, C, ps->iFrameshift);
    TovixAlgCoreCommonBiquadProcess(ps->psBiquad, ps->ppfBPInOut);
    // D divides the frameshift, so the spacing of the kept samples carries on across frames. With
    // 256 samples and D = 2 the indices run from 0 to 254, and the next frame continues at its
    // sample 0.
    for (int c = 0; c < C; ++c)
        for (int j = 0; j < ps->iFrameshiftOut; ++j)
            ppfOut[c][j] = ps->ppfBPInOut[c][j * D];
}

int TovixAlgCoreMedsigproLocBpsrcReset(tTovixAlgCoreMedsigproLocBpsrc* ps)
{
    return TovixAlgCoreCommonBiquadReset(ps->psBiquad);
}

int TovixAlgCoreMedsigproLocBpsrcFree(tTovixAlgCoreMedsigproLocBpsrc* ps)
{
    if (ps == nullptr)
        return 0;
    // If the cascade reports a failure, the module is abandoned instead of destroyed and the
    // caller gets the cascade's code.
    const int iResult = TovixAlgCoreCommonBiquadFree(ps->psBiquad);
    ps->psBiquad = nullptr;
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
