/*
 * Filters audio frames in place through a cascade of second-order sections, with designs for
 * Butterworth, emphasis and custom coefficients. Builder functions edit private tables, and Commit
 * copies these into a new set that it hands over through a frame swap. The processing side takes
 * the newest set at the start of a frame, carries the filter history over where it still fits, and
 * gives the old set back for the builder to free. Processing therefore neither allocates nor waits
 * for an edit. Init publishes and takes the first set itself, so a cascade that was created
 * successfully always has one.
 */
#include "core/common/biquad.h"
#include "core/common/biquad_lanes.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_iir.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

const double kPi = 3.14159265358979323846;

typedef tTovixAlgCoreCommonBiquad tBiquad;

// The cutoff ranges are fractions of the sample rate: 0.48 at 16000 Hz is 7680 Hz. For the entries
// marked ownerChecks, Init does the checking itself and replaces bad values with a warning.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tBiquad, bActive, "Active%p").byDefault(1).written("Active %p"),
    TOVIX_PARAM(tBiquad, iNumBiquads, "NumBiquads")
        .range(0, TOVIX_BIQUAD_MAX_SECTIONS)
        .ownerChecks()
        .shape()
        .written("%pNumBiquads"),
    TOVIX_PARAM(tBiquad, iFilterType, "FilterType")
        .range(TOVIX_BIQUAD_CUSTOM, TOVIX_BIQUAD_DEEMPHASIS_44K)
        .written("%pFilterType"),
    TOVIX_PARAM(tBiquad, fCutoff, "Cutoff").range(0.0, 0.48).rangeInFs().ownerChecks().unit("Hz").written("%pCutoff"),
    TOVIX_PARAM(tBiquad, fCutoffHigh, "CutoffHigh")
        .range(0.0, 0.49)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz")
        .written("%pCutoffHigh"),
};
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tBiquad, pbChannelActive, "Channel%dActive", ps->iNumChannels).byDefault(1).written("%pChannel%d Active"),
};
// Section numbers select the row and the last argument the column. The denominator has two columns
// because its leading coefficient is taken as 1 and not stored: column 0 is a1, column 1 is a2.
const tTovixAlgCoreParam kSections[] = {
    TOVIX_PARAM_COLUMN(tBiquad, ppfBiquadNumerator, "Biquad%db0", ps->iNumBiquads, 0).written("%pBiquad%d b0"),
    TOVIX_PARAM_COLUMN(tBiquad, ppfBiquadNumerator, "Biquad%db1", ps->iNumBiquads, 1).written("%pBiquad%d b1"),
    TOVIX_PARAM_COLUMN(tBiquad, ppfBiquadNumerator, "Biquad%db2", ps->iNumBiquads, 2).written("%pBiquad%d b2"),
    TOVIX_PARAM_COLUMN(tBiquad, ppfBiquadDenominator, "Biquad%da1", ps->iNumBiquads, 0).written("%pBiquad%d a1"),
    TOVIX_PARAM_COLUMN(tBiquad, ppfBiquadDenominator, "Biquad%da2", ps->iNumBiquads, 1).written("%pBiquad%d a2"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Biquad settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Biquad channels", kChannels);
const tTovixAlgCoreParamTable kSectionsTable = TOVIX_PARAM_TABLE("Biquad sections", kSections);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kSectionsTable};

// The editing tables are resized by the cascade itself (iAllocBiquads rows).
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBiquad, pbChannelActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tBiquad, ppfBiquadNumerator, ps->iAllocBiquads, 3),
    TOVIX_MODULE_ARRAY_MANAGED(tBiquad, ppfBiquadDenominator, ps->iAllocBiquads, 2),
    TOVIX_MODULE_ARRAY(tBiquad, pfTempBiquadIn, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tBiquad, pfTempBiquadOut, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tBiquad, "Biquad", "Biquad filter", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// ------------------------------------------------------------ snapshots

typedef tTovixAlgCoreCommonBiquadSet tSet;
const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tSet, ppfNumerator, ps->iAllocBiquads, 3),
    TOVIX_MODULE_ARRAY(tSet, ppfDenominator, ps->iAllocBiquads, 2),
    TOVIX_MODULE_ARRAY(tSet, pppfMemInput, ps->iNumChannels, ps->iAllocBiquads, 2),
    TOVIX_MODULE_ARRAY(tSet, pppfMemOutput, ps->iNumChannels, ps->iAllocBiquads, 2),
};
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tSet, "psBiquadSet", kSetArrays);

// Has the signature that the frame swap and the module destroy expect of a release function, which
// is why it takes the cascade along with the set.
void freeSet(tTovixAlgCoreCommonBiquad* psBiquad, tTovixAlgCoreCommonBiquadSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, psBiquad->psMemManagement);
}

// Frees the blocks the processing thread gave back.
void collectRetired(tTovixAlgCoreCommonBiquad* psBiquad)
{
    // Called from the builder side, so that the memory work of a coefficient change does not land
    // on the processing thread.
    freeSet(psBiquad, TovixAlgCoreFrameSwapCollect(&psBiquad->sSwap));
}

// ------------------------------------------------------- editing tables

void freeTables(tTovixAlgCoreCommonBiquad* psBiquad)
{
    // Only the editing tables go away here. Published sets own copies of the coefficients and keep
    // running.
    TovixAlgCoreModuleFreeArray(&kType, psBiquad, "ppfBiquadNumerator");
    TovixAlgCoreModuleFreeArray(&kType, psBiquad, "ppfBiquadDenominator");
}

// Editing tables of n identity sections; 0, or 1 on allocation failure (the
// cascade then has no sections).
int allocTables(tTovixAlgCoreCommonBiquad* psBiquad, int iNumBiquads)
{
    // The old coefficients are gone from this point on, even if the allocation below fails.
    freeTables(psBiquad);
    const int n = TovixAlgCoreAtLeastOne(iNumBiquads);
    // Has to be set before the allocation, because the array descriptions take their row count
    // from it. Zero sections still get one row, so a null table pointer means a failed allocation
    // and not an empty cascade.
    psBiquad->iAllocBiquads = n;
    if (TovixAlgCoreModuleAllocArray(&kType, psBiquad, "ppfBiquadNumerator") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, psBiquad, "ppfBiquadDenominator") != 0)
    {
        freeTables(psBiquad);
        psBiquad->iNumBiquads = 0;
        return 1;
    }
    // Only b0 is written: an identity section needs the other coefficients at zero, as the fresh
    // arrays provide them.
    for (int k = 0; k < n; ++k)
        psBiquad->ppfBiquadNumerator[k][0] = 1.0f;
    psBiquad->iNumBiquads = iNumBiquads > 0 ? iNumBiquads : 0;
    return 0;
}

// Lowpass sections at fc written into sections [iFirst, iFirst + iCount),
// each a pair of the Butterworth lowpass of order 2 * iCount.  With bMirror
// the response is mirrored about fs/4 (z -> -z).
void writeButterworth(tTovixAlgCoreCommonBiquad* psBiquad, int iFirst, int iCount, double dCutoff,
                      double dSampleRate, bool bMirror)
{
    // The tangent makes up for the frequency compression of the bilinear transform, so the digital
    // cutoff lands exactly on dCutoff. It grows without bound towards fs/2, so callers check the
    // cutoff first.
    const double dWarped = std::tan(kPi * dCutoff / dSampleRate);  // = pi fa / fs
    for (int i = 0; i < iCount; ++i)
    {
        // Spreads the poles evenly over the left half circle. One section has its pole pair at
        // pi/4; two sections use pi/8 and 3 pi/8, which gives order 4.
        const double dTheta = (2.0 * i + 1.0) * kPi / (4.0 * iCount);
        // Analog pole with a negative real part, hence stable. Only one pole of each conjugate
        // pair is computed, since the section coefficients follow from it.
        const double dPr = -dWarped * std::sin(dTheta);
        const double dPi = dWarped * std::cos(dTheta);
        // z = (1 + p) / (1 - p)
        const double dNr = 1.0 + dPr, dNi = dPi;
        const double dDr = 1.0 - dPr, dDi = -dPi;
        const double dDen = dDr * dDr + dDi * dDi;
        const double dZr = (dNr * dDr + dNi * dDi) / dDen;
        const double dZi = (dNi * dDr - dNr * dDi) / dDen;
        // A conjugate pair at z gives the denominator 1 - 2 Re(z) z^-1 + |z|^2 z^-2. For one
        // section with the cutoff at fs/4, dWarped is 1, the pole lies at about 0.414i, and a1 is
        // 0 and a2 about 0.172.
        const double dA1 = -2.0 * dZr;
        const double dA2 = dZr * dZr + dZi * dZi;
        // Sets the gain to 1 at 0 Hz, where the numerator sums to 4 dG. In the fs/4 example dG is
        // 1.172 / 4, about 0.293, and the numerator 0.293, 0.586, 0.293. In the mirrored case the
        // unit gain sits at fs/2 instead.
        const double dG = (1.0 + dA1 + dA2) / 4.0;
        T_FLOAT* pfB = psBiquad->ppfBiquadNumerator[iFirst + i];
        T_FLOAT* pfA = psBiquad->ppfBiquadDenominator[iFirst + i];
        pfB[0] = static_cast<T_FLOAT>(dG);
        // Replacing z by -z flips the sign of the odd power alone, so b1 and a1 change sign and
        // the rest stays.
        pfB[1] = static_cast<T_FLOAT>(bMirror ? -2.0 * dG : 2.0 * dG);
        pfB[2] = static_cast<T_FLOAT>(dG);
        pfA[0] = static_cast<T_FLOAT>(bMirror ? -dA1 : dA1);
        pfA[1] = static_cast<T_FLOAT>(dA2);
    }
}

// Both comparisons are false for NaN, so such a cutoff is refused too.
bool cutoffValid(double dCutoff, double dSampleRate)
{
    // A cutoff at fs/2 (or a highpass at 0 Hz, its mirror) puts the poles on
    // the unit circle: both are refused.
    return dCutoff > 0.0 && dCutoff < 0.5 * dSampleRate;
}

// Looks up the two coefficients for emphasis filters. The rate must match a listed one after its
// fraction is dropped, and must belong to the requested family; otherwise both values stay 0 and
// the section passes its input unchanged.
void emphasisPair(T_FLOAT fSampleRate, bool b44k, T_FLOAT* pfFirst, T_FLOAT* pfSecond)
{
    const int iRate = static_cast<int>(fSampleRate);
    *pfFirst = 0.0f;
    *pfSecond = 0.0f;
    if (!b44k && iRate == 22050)
    {
        *pfFirst = -1.2038676f;
        *pfSecond = 0.28680095f;
    }
    else if (!b44k && iRate == 24000)
    {
        *pfFirst = -1.2542071f;
        *pfSecond = 0.32971707f;
    }
    else if (b44k && iRate == 44100)
    {
        *pfFirst = -1.8122457f;
        *pfSecond = 0.81233734f;
    }
}

// Names the module that owns the cascade, for use in warnings only. The fallback text keeps a null
// pointer away from the formatter.
const char* ownerKey(const tTovixAlgCoreCommonBiquad* psBiquad)
{
    const char* pc = TovixAlgCoreMemmanGetModuleKey(TovixAlgCoreMemmanGetParent(psBiquad->psMemManagement));
    return pc != nullptr ? pc : "unknown";
}

// Lanes handed to the kernel per call (stack descriptors).
enum { kLanesPerCall = 64 };

// Processing side: takes a published set over (coefficient edits keep the
// running state; a set built after SetNumBiquads starts from silence) and
// applies a pending reset.  Returns the set in use (null only before init finished).
tTovixAlgCoreCommonBiquadSet* takeOver(tTovixAlgCoreCommonBiquad* psBiquad)
{
    // psOld is set only when a new set has just replaced one that was in use.
    tTovixAlgCoreCommonBiquadSet* psOld = nullptr;
    tTovixAlgCoreCommonBiquadSet* psSet = TovixAlgCoreFrameSwapAcquire(&psBiquad->sSwap, &psOld);
    if (psOld != nullptr)
    {
        // The history fits only if the sections are the same ones. The generation catches the case
        // where the count was changed and then changed back between two frames: the numbers agree,
        // but the sections were rebuilt.
        if (psOld->iNumBiquads == psSet->iNumBiquads && psOld->uHistoryGeneration == psSet->uHistoryGeneration)
        {
            for (int c = 0; c < psSet->iNumChannels; ++c)
                for (int k = 0; k < psSet->iNumBiquads; ++k)
                    for (int j = 0; j < 2; ++j)
                    {
                        psSet->pppfMemInput[c][k][j] = psOld->pppfMemInput[c][k][j];
                        psSet->pppfMemOutput[c][k][j] = psOld->pppfMemOutput[c][k][j];
                    }
        }
        // Comes after the copy, because the builder may free the set as soon as it is given back.
        TovixAlgCoreFrameSwapRetire(&psBiquad->sSwap, psOld);
    }
    // The plain load keeps the locked exchange off the common path.
    if (psBiquad->bResetPending.load(std::memory_order_relaxed) != 0 &&
        psBiquad->bResetPending.exchange(0, std::memory_order_acq_rel) != 0 && psSet != nullptr)
    {
        // Runs after the history was carried over, so a reset that arrives together with new
        // coefficients clears the copied values as well.
        for (int c = 0; c < psSet->iNumChannels; ++c)
            for (int k = 0; k < psSet->iNumBiquads; ++k)
                for (int j = 0; j < 2; ++j)
                    psSet->pppfMemInput[c][k][j] = psSet->pppfMemOutput[c][k][j] = 0.0f;
    }
    return psSet;
}

}  // namespace

// Publishes the editing tables as a new set. It belongs to the builder side: it allocates and
// frees, and the tables are read without a lock, so builder calls must not overlap each other.
// Returns 1 for a null cascade or a failed allocation.
int TovixAlgCoreCommonBiquadCommit(tTovixAlgCoreCommonBiquad* psBiquad)
{
    if (psBiquad == nullptr)
        return 1;
    collectRetired(psBiquad);
    tTovixAlgCoreMemManagement* psMem = psBiquad->psMemManagement;
    // Without tables the set has zero sections. Publishing that empty set is what makes frames
    // pass unchanged after a failed table allocation.
    const int n = psBiquad->ppfBiquadNumerator != nullptr ? psBiquad->iNumBiquads : 0;
    // The callback fills in the counts that size the arrays of the set, and stamps the generation
    // that takeOver compares.
    tSet* psSet = TovixAlgCoreRecordCreate<tSet>(&kSetType, psMem, [&](tSet* p) {
        p->iNumBiquads = n;
        p->iAllocBiquads = TovixAlgCoreAtLeastOne(n);
        p->iNumChannels = psBiquad->iNumChannels;
        p->uHistoryGeneration = psBiquad->uHistoryGeneration;
    });
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("Biquad: could not allocate the coefficient set; the previous coefficients stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    // Copied by value, so later edits of the tables cannot reach a set that is already filtering.
    for (int k = 0; k < n; ++k)
    {
        for (int j = 0; j < 3; ++j)
            psSet->ppfNumerator[k][j] = psBiquad->ppfBiquadNumerator[k][j];
        for (int j = 0; j < 2; ++j)
            psSet->ppfDenominator[k][j] = psBiquad->ppfBiquadDenominator[k][j];
    }
    // From here on the set belongs to the swap and the builder must not write to it any more.
    TovixAlgCoreFrameSwapHandOver(&psBiquad->sSwap, psSet, psBiquad, freeSet);
    return 0;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCommonBiquadGetType()
{
    return &kType;
}

// The arguments serve as start values that the configuration may override. The order matters: the
// section count is settled before the tables are allocated, and the tables exist before the filter
// type is designed into them. Returns null on failure, after freeing what was built.
tTovixAlgCoreCommonBiquad* TovixAlgCoreCommonBiquadInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels,
                                                        T_INT iNumBiquads, T_INT iFilterType, T_FLOAT fCutoff,
                                                        T_FLOAT fCutoffHigh)
{
    TovixAlgCoreMessage("Initialization of the biquad filters...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // Zero channels are accepted, which is why the channel switches are allocated with at least
    // one entry. The negated comparison also refuses a NaN sample rate.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Biquad: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tBiquad* psBiquad =
        TovixAlgCoreModuleCreate<tBiquad>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (psBiquad == nullptr)
        return nullptr;
    psBiquad->iNumChannels = iNumChannels;
    psBiquad->iNumBiquads = iNumBiquads;
    psBiquad->iFilterType = iFilterType;
    psBiquad->fCutoff = fCutoff;
    psBiquad->fCutoffHigh = fCutoffHigh;
    psBiquad->bProcessing.store(0);
    psBiquad->bResetPending.store(0);
    // The swap starts empty, so the first set taken over has no predecessor and its history starts
    // at zero.
    TovixAlgCoreFrameSwapInstall(&psBiquad->sSwap, static_cast<tTovixAlgCoreCommonBiquadSet*>(nullptr));

    TovixAlgCoreParamTableRead(&kSettingsTable, psBiquad, pcPrefix, psConfig, iFrameshift, fSampleRate);
    char pcText[TOVIX_TEXT_SIZE];
    if (psBiquad->iNumBiquads < 0)
    {
        TovixAlgCoreFormatString(pcText, sizeof(pcText), "Biquad (%s): negative number of sections %d. Reset to 0.",
                                 ownerKey(psBiquad), static_cast<int>(psBiquad->iNumBiquads));
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        psBiquad->iNumBiquads = 0;
    }
    else if (psBiquad->iNumBiquads > TOVIX_BIQUAD_MAX_SECTIONS)
    {
        TovixAlgCoreFormatString(pcText, sizeof(pcText), "Biquad (%s): number of sections %d above %d. Reset to %d.",
                                 ownerKey(psBiquad), static_cast<int>(psBiquad->iNumBiquads),
                                 TOVIX_BIQUAD_MAX_SECTIONS, TOVIX_BIQUAD_MAX_SECTIONS);
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        psBiquad->iNumBiquads = TOVIX_BIQUAD_MAX_SECTIONS;
    }
    const double fs = fSampleRate;
    // With the type TOVIX_BIQUAD_OWNER the cutoffs are left as they are, without check or warning.
    if (psBiquad->iFilterType != TOVIX_BIQUAD_OWNER)
    {
        // The negated test catches NaN as well. At 16000 Hz a cutoff of 7680 Hz or more is
        // replaced by 0.2 * 16000 = 3200 Hz.
        if (!(psBiquad->fCutoff > 0.0f) || psBiquad->fCutoff >= 0.48 * fs)
        {
            const int iNew = TovixAlgCoreMathRound(static_cast<T_FLOAT>(0.2 * fs));
            // Saturated: a configured 1e30 must not overflow the conversion.
            const int iOld = std::isfinite(psBiquad->fCutoff) ? TovixAlgCoreMathFloatToInt(psBiquad->fCutoff) : 0;
            TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                     "Biquad (%s) lower cutoff frequency %d Hz out of valid range. Reset to %d Hz.",
                                     ownerKey(psBiquad), iOld, iNew);
            TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
            psBiquad->fCutoff = static_cast<T_FLOAT>(iNew);
        }
        // Must follow the repair of the lower cutoff, since it compares with it. The replacement
        // at 16000 Hz is 7840 Hz, above the 7680 Hz that bound the lower cutoff.
        if (psBiquad->iFilterType == TOVIX_BIQUAD_BANDPASS &&
            (!(psBiquad->fCutoffHigh > psBiquad->fCutoff) || psBiquad->fCutoffHigh >= 0.5 * fs))
        {
            const int iNew = TovixAlgCoreMathRound(static_cast<T_FLOAT>(0.49 * fs));
            const int iOld =
                std::isfinite(psBiquad->fCutoffHigh) ? TovixAlgCoreMathFloatToInt(psBiquad->fCutoffHigh) : 0;
            TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                     "Biquad upper cutoff frequency %d Hz out of valid range. Reset to %d Hz.", iOld,
                                     iNew);
            TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
            psBiquad->fCutoffHigh = static_cast<T_FLOAT>(iNew);
        }
    }
    // A bandpass splits its sections evenly between a lowpass and a highpass, so 3 sections become
    // 4. Doing it before the allocation spares the design from building the tables a second time.
    if (psBiquad->iFilterType == TOVIX_BIQUAD_BANDPASS && (psBiquad->iNumBiquads % 2) != 0 &&
        cutoffValid(psBiquad->fCutoff, fs) && cutoffValid(psBiquad->fCutoffHigh, fs) &&
        psBiquad->fCutoff < psBiquad->fCutoffHigh)
        psBiquad->iNumBiquads += 1;

    if (TovixAlgCoreModuleAllocArrays(&kType, psBiquad) != 0)
    {
        TovixAlgCoreCommonBiquadFree(psBiquad);
        return nullptr;
    }
    // The switches default to on before the configuration is read. This needs the allocated array,
    // hence its place after the allocation.
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, psBiquad);
    TovixAlgCoreParamTableRead(&kChannelsTable, psBiquad, pcPrefix, psConfig, iFrameshift, fSampleRate);
    if (allocTables(psBiquad, psBiquad->iNumBiquads) != 0)
    {
        TovixAlgCoreCommonBiquadFree(psBiquad);
        return nullptr;
    }
    TovixAlgCoreCommonBiquadSetFilterType(psBiquad, psConfig, pcPrefix, psBiquad->iFilterType);
    // SetFilterType published the set; take it over now, processing has not started.
    tTovixAlgCoreCommonBiquadSet* psPrevious = nullptr;
    TovixAlgCoreFrameSwapAcquire(&psBiquad->sSwap, &psPrevious);
    // SetFilterType returns 0 even if no set could be allocated, so a failed commit shows only
    // here, as a missing current set.
    if (TovixAlgCoreFrameSwapCurrent(&psBiquad->sSwap) == nullptr)
    {
        TovixAlgCoreCommonBiquadFree(psBiquad);
        return nullptr;
    }
    return psBiquad;
}

// Entry for callers that run the sections themselves. Null means that there is nothing to filter.
// The processing flag stays set in that case too, so each call needs its EndFrame, whatever it
// returned.
tTovixAlgCoreCommonBiquadSet* TovixAlgCoreCommonBiquadBeginFrame(tTovixAlgCoreCommonBiquad* psBiquad)
{
    psBiquad->bProcessing.store(1, std::memory_order_relaxed);
    tTovixAlgCoreCommonBiquadSet* psSet = takeOver(psBiquad);
    return (psSet == nullptr || psSet->iNumBiquads <= 0) ? nullptr : psSet;
}

void TovixAlgCoreCommonBiquadEndFrame(tTovixAlgCoreCommonBiquad* psBiquad)
{
    // The release order makes all writes of the frame, including the filter history, visible to a
    // thread that reads the 0 with acquire order.
    psBiquad->bProcessing.store(0, std::memory_order_release);
}

// Filters one frame of iFrameshift samples per channel in place. The setting bActive is not looked
// at here. All histories live in the set taken at the start, so the next frame continues where
// this one ended.
void TovixAlgCoreCommonBiquadProcess(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT** ppfFrames)
{
    psBiquad->bProcessing.store(1, std::memory_order_relaxed);
    // The frame-boundary exchange runs every frame, also for an empty
    // cascade, so that a published set (a new section count, a reset) is
    // taken over and the previous one goes back to the builder.  The section
    // count is read from the set taken here, never from the editing tables.
    tTovixAlgCoreCommonBiquadSet* psSet = takeOver(psBiquad);
    if (psSet == nullptr || psSet->iNumBiquads <= 0)
    {
        // Nothing to filter: frames pass unchanged and the clock is not read
        // (two clock reads cost more than the call itself).
        psBiquad->bProcessing.store(0, std::memory_order_release);
        return;
    }
    tTovixAlgCoreProfiler* psProfiler = psBiquad->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    {
        // Active channels run in SIMD lanes, all sections per sample; every
        // lane keeps the arithmetic of the direct-form-I section equation.
        tTovixPalBiquadJob sJob{};
        sJob.iNumSections = psSet->iNumBiquads;
        sJob.iLen = psBiquad->iFrameshift;
        sJob.bResetNonFinite = 1;  // an unstable edit must not latch Inf or NaN for good
        sJob.iExpand = 1;
        sJob.iDecimate = 0;
        // Lanes are collected on the stack and passed on in groups of 64: with 100 active channels
        // the kernel runs once with 64 and once with 36.
        tTovixPalBiquadLane asLanes[kLanesPerCall];
        int iLanes = 0;
        for (int c = 0; c < psSet->iNumChannels; ++c)
        {
            // A channel that is switched off keeps its samples and its history, so after switching
            // on again it resumes from the old history.
            if (!TovixAlgCoreFieldLoad(&psBiquad->pbChannelActive[c]))
                continue;
            // Input and output are the same buffer. The coefficient pointers are equal in every
            // lane; only the samples and the histories differ.
            asLanes[iLanes++] = tTovixPalBiquadLane{ppfFrames[c],           ppfFrames[c],
                                                    psSet->pppfMemInput[c], psSet->pppfMemOutput[c],
                                                    psSet->ppfNumerator,    psSet->ppfDenominator,
                                                    nullptr};
            if (iLanes == kLanesPerCall)
            {
                TovixPalBiquadCascade(&sJob, asLanes, iLanes);
                iLanes = 0;
            }
        }
        // Handles the remainder. It is also reached with zero lanes, when no channel is active or
        // when the count is a multiple of 64.
        TovixPalBiquadCascade(&sJob, asLanes, iLanes);
    }
    psBiquad->bProcessing.store(0, std::memory_order_release);
}

int TovixAlgCoreCommonBiquadReset(tTovixAlgCoreCommonBiquad* psBiquad)
{
    // Only raises a flag. The histories belong to the processing side, which clears them at its
    // next takeOver, so a reset may be requested while a frame is running.
    if (psBiquad != nullptr)
        psBiquad->bResetPending.store(1, std::memory_order_release);
    return 0;
}

int TovixAlgCoreCommonBiquadFree(tTovixAlgCoreCommonBiquad* psBiquad)
{
    // The swap and the release function go along so that sets still held there are freed with the
    // cascade. Processing must have ended before.
    return TovixAlgCoreModuleDestroy(&kType, psBiquad, &tBiquad::sSwap, freeSet);
}

// Stores the type and rebuilds the coefficients from the cutoffs already in the cascade. The
// designs publish on success; the other types fill the tables here and publish once at the end.
// The configuration matters only for those other types. The result is 0 even for a rejected
// design.
int TovixAlgCoreCommonBiquadSetFilterType(tTovixAlgCoreCommonBiquad* psBiquad, const tTovixAlgCoreConfig* psConfig,
                                          const char* pcPrefix, T_INT iFilterType)
{
    psBiquad->iFilterType = iFilterType;
    const T_FLOAT fs = psBiquad->fSampleRate;
    int iRejected = 0;
    switch (iFilterType)
    {
    case TOVIX_BIQUAD_LOWPASS:
        iRejected = TovixAlgCoreCommonBiquadDesignLowpass(psBiquad, psBiquad->fCutoff, fs);
        break;
    case TOVIX_BIQUAD_HIGHPASS:
        iRejected = TovixAlgCoreCommonBiquadDesignHighpass(psBiquad, psBiquad->fCutoff, fs);
        break;
    case TOVIX_BIQUAD_BANDPASS:
        iRejected = TovixAlgCoreCommonBiquadDesignBandpass(psBiquad, psBiquad->fCutoff, psBiquad->fCutoffHigh, fs);
        break;
    default:
    {
        T_FLOAT f1 = 0.0f, f2 = 0.0f;
        const bool b44k = iFilterType == TOVIX_BIQUAD_PREEMPHASIS_44K || iFilterType == TOVIX_BIQUAD_DEEMPHASIS_44K;
        // Relies on the emphasis types having consecutive values from TOVIX_BIQUAD_PREEMPHASIS to
        // TOVIX_BIQUAD_DEEMPHASIS_44K.
        const bool bEmphasis = iFilterType >= TOVIX_BIQUAD_PREEMPHASIS && iFilterType <= TOVIX_BIQUAD_DEEMPHASIS_44K;
        if (bEmphasis)
            emphasisPair(fs, b44k, &f1, &f2);
        // The same pair of numbers serves both directions: as b1 and b2 for preemphasis, as a1 and
        // a2 for deemphasis. One is therefore the exact inverse of the other.
        const bool bAllPole = iFilterType == TOVIX_BIQUAD_DEEMPHASIS || iFilterType == TOVIX_BIQUAD_DEEMPHASIS_44K;
        for (int k = 0; k < psBiquad->iNumBiquads && psBiquad->ppfBiquadNumerator != nullptr; ++k)
        {
            T_FLOAT* pfB = psBiquad->ppfBiquadNumerator[k];
            T_FLOAT* pfA = psBiquad->ppfBiquadDenominator[k];
            // Every section gets the same preset, so two sections apply an emphasis twice. Types
            // without emphasis start as identity. The configuration is read after the preset and
            // can override each coefficient.
            pfB[0] = 1.0f;
            pfB[1] = (bEmphasis && !bAllPole) ? f1 : 0.0f;
            pfB[2] = (bEmphasis && !bAllPole) ? f2 : 0.0f;
            pfA[0] = bAllPole ? f1 : 0.0f;
            pfA[1] = bAllPole ? f2 : 0.0f;
            if (psConfig != nullptr)
                TovixAlgCoreCommonBiquadReadCoefficients(psBiquad, psConfig, pcPrefix, k);
        }
        TovixAlgCoreCommonBiquadCommit(psBiquad);
        break;
    }
    }
    // A rejected design leaves the coefficients as they were; the type is
    // stored all the same and a snapshot is still published so that the
    // processing side has one from the start.
    if (iRejected != 0)
        TovixAlgCoreCommonBiquadCommit(psBiquad);
    return 0;
}

// Rebuilds the tables as identity sections, even if the count stays the same. The caller has to
// design or set the coefficients again afterwards; until then frames pass unchanged.
void TovixAlgCoreCommonBiquadSetNumBiquads(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iNumBiquads)
{
    if (iNumBiquads < 0)
        iNumBiquads = 0;
    if (iNumBiquads > TOVIX_BIQUAD_MAX_SECTIONS)
        iNumBiquads = TOVIX_BIQUAD_MAX_SECTIONS;
    psBiquad->uHistoryGeneration++;  // the next set starts from silence
    if (allocTables(psBiquad, iNumBiquads) != 0)
        TovixAlgCoreMessage("Biquad: could not allocate the section tables; the cascade passes frames unchanged.",
                            TOVIX_MESSAGE_ERROR);
    // Also needed after a failed allocation: it publishes the empty set, so that the processing
    // side stops using the old sections.
    TovixAlgCoreCommonBiquadCommit(psBiquad);
}

// Changes count, type and cutoff in one step. Invalid arguments return 1 and leave the cascade as
// it was.
int TovixAlgCoreCommonBiquadDesignSections(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iNumBiquads, T_INT iFilterType,
                                          T_FLOAT fCutoff, T_FLOAT fSampleRate)
{
    if (psBiquad == nullptr || iNumBiquads < 0 || iNumBiquads > TOVIX_BIQUAD_MAX_SECTIONS ||
        !cutoffValid(fCutoff, fSampleRate) ||
        (iFilterType != TOVIX_BIQUAD_LOWPASS && iFilterType != TOVIX_BIQUAD_HIGHPASS))
        return 1;
    // With an unchanged count the tables and the generation stay, so the history carries over and
    // a retuned filter continues without a restart.
    if (iNumBiquads != psBiquad->iNumBiquads || psBiquad->ppfBiquadNumerator == nullptr)
    {
        // New tables without publishing them: the design below publishes
        // once, so no frame filters with the identity sections in between.
        psBiquad->uHistoryGeneration++;
        if (allocTables(psBiquad, iNumBiquads) != 0)
        {
            TovixAlgCoreMessage("Biquad: could not allocate the section tables; the cascade passes frames unchanged.",
                                TOVIX_MESSAGE_ERROR);
            TovixAlgCoreCommonBiquadCommit(psBiquad);
            return 1;
        }
    }
    return iFilterType == TOVIX_BIQUAD_LOWPASS ? TovixAlgCoreCommonBiquadDesignLowpass(psBiquad, fCutoff, fSampleRate)
                                               : TovixAlgCoreCommonBiquadDesignHighpass(psBiquad, fCutoff, fSampleRate);
}

// Changes one section and publishes the whole cascade. Editing several sections in a row publishes
// a set for each call, so frames in between may run with a mix of old and new sections.
int TovixAlgCoreCommonBiquadSetCoefficients(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iSection, T_FLOAT fB0,
                                            T_FLOAT fB1, T_FLOAT fB2, T_FLOAT fA1, T_FLOAT fA2)
{
    if (psBiquad == nullptr || iSection < 0 || iSection >= psBiquad->iNumBiquads ||
        psBiquad->ppfBiquadNumerator == nullptr)
        return 1;
    T_FLOAT* pfB = psBiquad->ppfBiquadNumerator[iSection];
    T_FLOAT* pfA = psBiquad->ppfBiquadDenominator[iSection];
    pfB[0] = fB0;
    pfB[1] = fB1;
    pfB[2] = fB2;
    pfA[0] = fA1;
    pfA[1] = fA2;
    TovixAlgCoreCommonBiquadCommit(psBiquad);
    return 0;
}

// Writes to the editing tables only; nothing reaches the processing side until the caller commits.
// A section outside the current count is ignored.
void TovixAlgCoreCommonBiquadReadCoefficients(tTovixAlgCoreCommonBiquad* psBiquad, const tTovixAlgCoreConfig* psConfig,
                                              const char* pcPrefix, T_INT iSection)
{
    if (psBiquad == nullptr || psConfig == nullptr || iSection < 0 || iSection >= psBiquad->iNumBiquads)
        return;
    TovixAlgCoreParamTableReadRow(&kSectionsTable, psBiquad, pcPrefix != nullptr ? pcPrefix : "", psConfig,
                                  psBiquad->iFrameshift, psBiquad->fSampleRate, iSection);
}

int TovixAlgCoreCommonBiquadDesignLowpass(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT fCutoff, T_FLOAT fSampleRate)
{
    // Checked before anything is written, so a refused design leaves coefficients, cutoff and type
    // untouched and publishes nothing.
    if (!cutoffValid(fCutoff, fSampleRate) || psBiquad->ppfBiquadNumerator == nullptr)
        return 1;
    writeButterworth(psBiquad, 0, psBiquad->iNumBiquads, fCutoff, fSampleRate, false);
    psBiquad->fCutoff = fCutoff;
    psBiquad->iFilterType = TOVIX_BIQUAD_LOWPASS;
    TovixAlgCoreCommonBiquadCommit(psBiquad);
    return 0;
}

int TovixAlgCoreCommonBiquadDesignHighpass(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT fCutoff, T_FLOAT fSampleRate)
{
    if (!cutoffValid(fCutoff, fSampleRate) || psBiquad->ppfBiquadNumerator == nullptr)
        return 1;
    // A highpass is the mirror image of a lowpass about fs/4. For 100 Hz at 16000 Hz a lowpass at
    // 7900 Hz is designed and mirrored.
    writeButterworth(psBiquad, 0, psBiquad->iNumBiquads, 0.5 * static_cast<double>(fSampleRate) - fCutoff,
                     fSampleRate, true);
    psBiquad->fCutoff = fCutoff;
    psBiquad->iFilterType = TOVIX_BIQUAD_HIGHPASS;
    TovixAlgCoreCommonBiquadCommit(psBiquad);
    return 0;
}

int TovixAlgCoreCommonBiquadDesignBandpass(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT fCutoffLow,
                                           T_FLOAT fCutoffHigh, T_FLOAT fSampleRate)
{
    if (!cutoffValid(fCutoffLow, fSampleRate) || !cutoffValid(fCutoffHigh, fSampleRate) ||
        !(fCutoffLow < fCutoffHigh))
        return 1;
    // SetNumBiquads publishes identity sections of its own, so a frame may pass unfiltered before
    // the design below is published. It can also fail, which the table check after it catches.
    if ((psBiquad->iNumBiquads % 2) != 0)
        TovixAlgCoreCommonBiquadSetNumBiquads(psBiquad, psBiquad->iNumBiquads + 1);
    if (psBiquad->ppfBiquadNumerator == nullptr)
        return 1;
    psBiquad->iFilterType = TOVIX_BIQUAD_BANDPASS;
    psBiquad->fCutoffHigh = fCutoffHigh;
    psBiquad->fCutoff = fCutoffLow;
    // With 4 sections, 0 and 1 form a lowpass of order 4 at the upper cutoff, and 2 and 3 a
    // highpass of order 4 at the lower one.
    const int iHalf = psBiquad->iNumBiquads / 2;
    writeButterworth(psBiquad, 0, iHalf, fCutoffHigh, fSampleRate, false);
    writeButterworth(psBiquad, iHalf, iHalf, 0.5 * static_cast<double>(fSampleRate) - fCutoffLow, fSampleRate, true);
    TovixAlgCoreCommonBiquadCommit(psBiquad);
    return 0;
}

// Variant for the processing thread: it writes straight into the set in use, without allocation or
// hand-over, and the history goes on. The editing tables do not learn of the change, so the next
// commit replaces it with their values.
int TovixAlgCoreCommonBiquadSetCoefficientsInProcess(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iSection, T_FLOAT fB0,
                                                     T_FLOAT fB1, T_FLOAT fB2, T_FLOAT fA1, T_FLOAT fA2)
{
    if (psBiquad == nullptr)
        return 1;
    // A set a builder published in the meantime is taken over first, so that
    // it cannot overwrite these coefficients at the next frame.
    tTovixAlgCoreCommonBiquadSet* psSet = takeOver(psBiquad);
    if (psSet == nullptr || iSection < 0 || iSection >= psSet->iNumBiquads)
        return 1;
    T_FLOAT* pfB = psSet->ppfNumerator[iSection];
    T_FLOAT* pfA = psSet->ppfDenominator[iSection];
    pfB[0] = fB0;
    pfB[1] = fB1;
    pfB[2] = fB2;
    pfA[0] = fA1;
    pfA[1] = fA2;
    return 0;
}
