/*
 * Turns full spectra into base-band subbands in one pass per channel: clamp the carrier offset,
 * copy the bins around it, rotate them by a table value, and conjugate if the sideband is
 * mirrored. Init fixes the sizes, reads offsets and directions from the settings file and fills
 * the rotation table. Process then reads the offsets and directions afresh in each frame and
 * writes only to the output and the warning limiter. The rotation depends on the caller's frame
 * counter alone, so no phase is stored between frames.
 */
#include "core/medsigpro/mesigpro_subsel.h"

#include <cmath>

#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproSubsel tSubsel;

const char kFileName[] = "medsigpro_mesigpro.ini";

// The array lengths are taken from the instance, so iNumChannels must be set before this table is
// applied. By default a channel selects from bin 0 upwards.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSubsel, bActive, "bActive").byDefault(1),
    TOVIX_PARAM_ARRAY(tSubsel, piSubbandOffsetMeg, "piSubbandOffset%d", ps->iNumChannels).byDefault(0),
    TOVIX_PARAM_ARRAY(tSubsel, peSubbandDirection, "peSubbandDirection%d", ps->iNumChannels).byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME subband selection settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are evaluated during allocation, from iNumChannels and iFramesPerFft. With no channels
// one row is still allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSubsel, piSubbandOffsetMeg, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSubsel, peSubbandDirection, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSubsel, ppcCorrectionFactors, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFramesPerFft),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSubsel, "SigproSubsel", "Subband selection", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproSubselGetType()
{
    return &kType;
}

T_INT TovixAlgCoreMedsigproMesigproSigproSubselClampOffset(T_INT iOffset, T_INT iDirection, T_INT iNumSubbands,
                                                           T_INT iNumBins)
{
    // With 513 bins and 32 subbands an upper sideband may start at 0..481 and a lower one at
    // 31..512, so o + 31 or o - 31 stays inside the spectrum. Requires 1 <= iNumSubbands <=
    // iNumBins, otherwise the lower limit could exceed the upper one.
    const T_INT iLo = iDirection == TOVIX_SUBSEL_LOWER_SIDEBAND ? iNumSubbands - 1 : 0;
    const T_INT iHi = iDirection == TOVIX_SUBSEL_LOWER_SIDEBAND ? iNumBins - 1 : iNumBins - iNumSubbands;
    if (iOffset < iLo)
        return iLo;
    if (iOffset > iHi)
        return iHi;
    return iOffset;
}

tTovixAlgCoreMedsigproMesigproSigproSubsel* TovixAlgCoreMedsigproMesigproSigproSubselInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumBins, T_INT iNumSubbands, T_INT iFftSize,
    const char* pcDescription, const char* pcKey, T_INT iNumStartupFrames)
{
    // The negated comparison also rejects a NaN sample rate. An FFT no shorter than the frameshift
    // gives iFramesPerFft >= 1, which the table and the modulo in Process need. Zero channels are
    // accepted.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0 || iNumBins < 1 || iFftSize < iFrameshift ||
        pcKey == nullptr || pcKey[0] == '\0')
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigpro_subsel module failed!",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tSubsel* ps = TovixAlgCoreModuleCreate<tSubsel>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcKey, pcDescription);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigpro_subsel module failed!",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumChannels = iNumChannels;
    ps->iNumBins = iNumBins;
    // More subbands than bins cannot be selected.
    ps->iNumSubbands = iNumSubbands < 1 ? 1 : (iNumSubbands > iNumBins ? iNumBins : iNumSubbands);
    ps->iFftSize = iFftSize;
    // For example 1024 / 256 = 4 frames, after which the correction repeats.
    ps->iFramesPerFft = iFftSize / iFrameshift;
    ps->iNumStartupFrames = iNumStartupFrames < 1 ? 1 : iNumStartupFrames;
    // Must follow the size fields above, because the array table reads them.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproSigproSubselFree(ps);
        return nullptr;
    }
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // Defaults go in before the file is read, so the read only has to replace what it finds.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // Any direction value other than 0 counts as upper, the same rule Process applies to values
    // written later.
    for (int c = 0; c < iNumChannels; ++c)
        if (ps->peSubbandDirection[c] != TOVIX_SUBSEL_LOWER_SIDEBAND)
            ps->peSubbandDirection[c] = TOVIX_SUBSEL_UPPER_SIDEBAND;
    // The correction is the same for every channel: angle in double,
    // rounded to float before cosine and sine.
    const int P = ps->iFramesPerFft;
    for (int c = 0; c < TovixAlgCoreAtLeastOne(iNumChannels); ++c)
        for (int k = 0; k < P; ++k)
        {
            // With P = 4 the entries are 1, -j, -1 and +j.
            const float fAngle = static_cast<float>((-2.0 * M_PI / P) * k);
            ps->ppcCorrectionFactors[c][k].re = std::cos(fAngle);
            ps->ppcCorrectionFactors[c][k].im = std::sin(fAngle);
        }
    return ps;
}

void TovixAlgCoreMedsigproMesigproSigproSubselProcess(tTovixAlgCoreMedsigproMesigproSigproSubsel* ps,
                                                      tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut,
                                                      T_INT iFrameCounter)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iNumSubbands, P = ps->iFramesPerFft, S = ps->iNumStartupFrames;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        const T_INT d = TovixAlgCoreFieldLoad(&ps->peSubbandDirection[c]) == TOVIX_SUBSEL_LOWER_SIDEBAND
                            ? TOVIX_SUBSEL_LOWER_SIDEBAND
                            : TOVIX_SUBSEL_UPPER_SIDEBAND;
        const T_INT iWanted = TovixAlgCoreFieldLoad(&ps->piSubbandOffsetMeg[c]);
        // The clamped offset is local to this frame. The field keeps the requested value, so an
        // offset out of range is clamped again in each frame until it is changed.
        const T_INT o = TovixAlgCoreMedsigproMesigproSigproSubselClampOffset(iWanted, d, N, ps->iNumBins);
        if (o != iWanted)
            TovixAlgCoreMessageLimited(&ps->sOffsetWarning,
                                       d == TOVIX_SUBSEL_LOWER_SIDEBAND && iWanted < o
                                           ? "ME signal processing: Subband offset to small."
                                           : "ME signal processing: Subband offset outside the spectrum, clamped.",
                                       TOVIX_MESSAGE_WARNING);
        const tTovixAlgCoreComplex* pcIn = ppcIn[c];
        tTovixAlgCoreComplex* pcOut = ppcOut[c];
        if (d == TOVIX_SUBSEL_UPPER_SIDEBAND)
            for (int k = 0; k < N; ++k)
                pcOut[k] = pcIn[o + k];
        else
            for (int k = 0; k < N; ++k)
                pcOut[k] = pcIn[o - k];
        // Earlier frames pass without rotation. At frame S - 1 the index is 0 and the factor 1, so
        // the correction sets in without a jump.
        if (iFrameCounter >= S - 1 && P > 0)
        {
            // The product is formed in 64 bits because frame count times offset can exceed 32 bits
            // in a long run. Both factors are non-negative here, so the index stays in 0..P-1.
            // With S = 1, P = 4, frame 3 and o = 5 it is 15 % 4 = 3.
            const long long iEntry = ((static_cast<long long>(iFrameCounter) - S + 1) * o) % P;
            const tTovixAlgCoreComplex w = ps->ppcCorrectionFactors[c][iEntry];
            for (int k = 0; k < N; ++k)
            {
                // Both parts are computed before either is stored, since each needs the old re and
                // im.
                const T_FLOAT re = pcOut[k].re * w.re - pcOut[k].im * w.im;
                const T_FLOAT im = pcOut[k].re * w.im + pcOut[k].im * w.re;
                pcOut[k].re = re;
                pcOut[k].im = im;
            }
        }
        // Conjugation has to come after the rotation, whose factor belongs to bin o as it was
        // read. Bin o - k turns by the carrier's angle minus that of k; removing the carrier
        // leaves -k, and the conjugate turns it into +k, as base-band bin k requires.
        if (d == TOVIX_SUBSEL_LOWER_SIDEBAND)
            for (int k = 0; k < N; ++k)
                pcOut[k].im = -pcOut[k].im;
    }
}

int TovixAlgCoreMedsigproMesigproSigproSubselFree(tTovixAlgCoreMedsigproMesigproSigproSubsel* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
