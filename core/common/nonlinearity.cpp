/*
 * Shapes each audio channel with a selectable curve while tracking input level, output level and
 * output mean, so that the level can be restored and the offset removed after the curve. Init
 * settles the scalars, allocates, fills the per-channel tables and publishes a first polynomial
 * set, so Process has one from its first call. Later edits of ppfPolyCoeffs reach Process only
 * through a commit, which passes a fresh copy over sPolySwap. Replaced sets return the same way
 * and are freed by the builder, not in Process.
 */
#include "core/common/nonlinearity.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNonlinearity tNonlin;

const int kDefaultType = TOVIX_NONLIN_ADDABS;
const int kDefaultMaxOrder = 3;
const int kMinMaxOrder = 2;  // c0 and c1 are always evaluated

// Both rates are per-sample smoothing coefficients, read and written with a
// frameshift of 1.  Types above 3, orders above the maximum and a maximum
// below 2 are replaced by init itself (its own messages, or silently).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNonlin, bActive, "Active%pNonlinearity").written("Active %pNonlinearity").byDefault(1),
    TOVIX_PARAM(tNonlin, fTimeConstantPowerEstimation, "TimeConstantPowerEstimation")
        .written("%pTimeConstant PowerEstimation")
        .smoothing()
        .byDefault(100.0)
        .range(0, 3000)
        .ownerChecks()
        .unit("dB/s"),
    TOVIX_PARAM(tNonlin, fTimeConstantMeanEstimation, "TimeConstantMeanEstimation")
        .written("%pTimeConstant MeanEstimation")
        .smoothing()
        .byDefault(0.1)
        .range(0, 3000)
        .ownerChecks()
        .unit("dB/s"),
    TOVIX_PARAM(tNonlin, iPolynomialMaxOrder, "PolynomialMaxOrder").written("%pPolynomial MaxOrder").byDefault(kDefaultMaxOrder).shape(),
    TOVIX_PARAM_ARRAY(tNonlin, peNonlinType, "TypeChannel%d", ps->iNumChannels)
        .written("%pType Channel%d")
        .byDefault(kDefaultType)
        .range(0, 3)
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tNonlin, pbPowerAdjustment, "PowerAdjustmentChannel%dActive", ps->iNumChannels)
        .written("%pPowerAdjustment Channel%d Active").byDefault(1),
    TOVIX_PARAM_ARRAY(tNonlin, pbActiveMeanRemoval, "MeanRemovalChannel%dActive", ps->iNumChannels)
        .written("%pMeanRemoval Channel%d Active").byDefault(1),
    TOVIX_PARAM_ARRAY(tNonlin, piPolyOrder, "PolynomialChannel%dOrder", ps->iNumChannels)
        .written("%pPolynomial Channel%d Order")
        .range(0, kDefaultMaxOrder)
        .ownerChecks(),
    // Only the coefficients below the channel's order are read.
    TOVIX_PARAM_MATRIX(tNonlin, ppfPolyCoeffs, "PolynomialChannel%dCoefficient%d", ps->iNumChannels,
                       ps->piPolyOrder[row] < 0 ? 0
                           : (ps->piPolyOrder[row] < ps->iPolynomialMaxOrder ? ps->piPolyOrder[row]
                                                                              : ps->iPolynomialMaxOrder))
        .written("%pPolynomial Channel%d Coefficient%d")
        .range(-100, 100)
        .ownerChecks(),
    TOVIX_PARAM_COLUMN(tNonlin, ppfSigmoidCoeffs, "SigmoidalChannel%dNegativeCoefficient", ps->iNumChannels, 0)
        .written("%pSigmoidal Channel%d NegativeCoefficient")
        .byDefault(1.0)
        .range(-100, 100)
        .ownerChecks(),
    TOVIX_PARAM_COLUMN(tNonlin, ppfSigmoidCoeffs, "SigmoidalChannel%dPositiveCoefficient", ps->iNumChannels, 1)
        .written("%pSigmoidal Channel%d PositiveCoefficient")
        .byDefault(1.0)
        .range(-100, 100)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nonlinearity settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The extents are expressions over ps, so iNumChannels and the final iPolynomialMaxOrder must be
// set before the allocation and stay unchanged while the arrays live.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNonlin, peNonlinType, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, pbPowerAdjustment, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, pbActiveMeanRemoval, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, piPolyOrder, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, ppfPolyCoeffs, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iPolynomialMaxOrder),
    TOVIX_MODULE_ARRAY(tNonlin, ppfSigmoidCoeffs, TovixAlgCoreAtLeastOne(ps->iNumChannels), 2),
    TOVIX_MODULE_ARRAY(tNonlin, pfAddabsCoeffs, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, pfInputMag, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, pfOutputMag, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tNonlin, pfOutputMean, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNonlin, "Nonlin", "Nonlinearity", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

typedef tTovixAlgCoreCommonNonlinearityPoly tPoly;
const tTovixAlgCoreModuleArray kPolyArrays[] = {
    TOVIX_MODULE_ARRAY(tPoly, ppfCoeffs, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iMaxOrder),
};
const tTovixAlgCoreRecordType kPolyType = TOVIX_RECORD_TYPE(tPoly, "psPolynomial", kPolyArrays);

// Takes the owner first so that it also fits as release callback for the hand-over and the module
// destroy. The record must come from the memory manager of the same ps.
void freePoly(tNonlin* ps, tPoly* psPoly)
{
    TovixAlgCoreRecordFree(&kPolyType, &psPoly, ps->psMemManagement);
}

// The coefficients for this frame; a newly published set replaces the one
// before, which goes back to the builder.
const tPoly* takePoly(tNonlin* ps)
{
    tPoly* psPrevious = nullptr;
    const tPoly* psPoly = TovixAlgCoreFrameSwapAcquire(&ps->sPolySwap, &psPrevious);
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sPolySwap, psPrevious);
    return psPoly;
}

// Reads one table row, picked by its key, so that Init controls the order of reading. A key that
// is not found or a null psConfig leaves the fields as they are, which is why Init stores defaults
// first.
void readEntry(tNonlin* ps, const char* pcKey, const char* pcPrefix, const tTovixAlgCoreConfig* psConfig)
{
    const tTovixAlgCoreParam* psParam = TovixAlgCoreParamTableFind(&kSettingsTable, pcKey);
    if (psParam != nullptr && psConfig != nullptr)
        TovixAlgCoreParamRead(psParam, ps, pcPrefix, psConfig, 1, ps->fSampleRate);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNonlinearityGetType()
{
    return &kType;
}

tTovixAlgCoreCommonNonlinearity* TovixAlgCoreCommonNonlinearityInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of static nonlinearity...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The negated comparison refuses a NaN sample rate too; zero channels and a zero frameshift
    // pass.
    if (iFrameshift < 0 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Nonlinearity: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tNonlin* ps = TovixAlgCoreModuleCreate<tNonlin>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->bActive = 1;
    ps->iPolynomialMaxOrder = kDefaultMaxOrder;
    // Scalars first: the maximum order sizes the coefficient rows.  The
    // rates are converted also without a configuration.
    const tTovixAlgCoreParam* psPower =
        TovixAlgCoreParamFindElement(&kSettingsTable, ps, &ps->fTimeConstantPowerEstimation, nullptr, nullptr);
    const tTovixAlgCoreParam* psMean =
        TovixAlgCoreParamFindElement(&kSettingsTable, ps, &ps->fTimeConstantMeanEstimation, nullptr, nullptr);
    // At 16000 Hz the default 100 dB/s gives 1 - 10^(-100 / 20 / 16000), about 0.00072: each
    // sample closes 0.072 % of the gap between estimate and magnitude. The 0.1 dB/s of the mean is
    // about a thousand times slower.
    ps->fTimeConstantPowerEstimation =
        static_cast<T_FLOAT>(TovixAlgCoreParamFileToStored(psPower, 100.0, 1, fSampleRate));
    ps->fTimeConstantMeanEstimation = static_cast<T_FLOAT>(TovixAlgCoreParamFileToStored(psMean, 0.1, 1, fSampleRate));
    readEntry(ps, "Active%pNonlinearity", pcPrefix, psConfig);
    readEntry(ps, "TimeConstantPowerEstimation", pcPrefix, psConfig);
    readEntry(ps, "TimeConstantMeanEstimation", pcPrefix, psConfig);
    readEntry(ps, "PolynomialMaxOrder", pcPrefix, psConfig);
    // The polynomial reads c0 and c1 whatever the order, so a row of one coefficient would be
    // overrun. The allocation below sizes the rows by this value.
    if (ps->iPolynomialMaxOrder < kMinMaxOrder)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Polynomial maximum order %i of the nonlinearity is too small. Reset to %i.",
                             ps->iPolynomialMaxOrder, kMinMaxOrder);
        ps->iPolynomialMaxOrder = kMinMaxOrder;
    }
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;

    const int C = iNumChannels;
    for (int c = 0; c < C; ++c)
        ps->peNonlinType[c] = kDefaultType;
    readEntry(ps, "TypeChannel%d", pcPrefix, psConfig);
    // A negative type survives this test and selects no curve, yet Process still clips such a
    // channel because it differs from TOVIX_NONLIN_NONE.
    for (int c = 0; c < C; ++c)
        if (ps->peNonlinType[c] > TOVIX_NONLIN_ADDABS)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Nonlinearity type %i not available. Reset to default %i.",
                                 ps->peNonlinType[c], kDefaultType);
            ps->peNonlinType[c] = kDefaultType;
        }
    for (int c = 0; c < C; ++c)
    {
        ps->pbPowerAdjustment[c] = 1;
        ps->pbActiveMeanRemoval[c] = 1;
        ps->piPolyOrder[c] = ps->iPolynomialMaxOrder;
    }
    readEntry(ps, "PowerAdjustmentChannel%dActive", pcPrefix, psConfig);
    readEntry(ps, "MeanRemovalChannel%dActive", pcPrefix, psConfig);
    readEntry(ps, "PolynomialChannel%dOrder", pcPrefix, psConfig);
    // The order is capped first because it bounds the writes into the row. Order 3 seeds 0, 1, 0,
    // which returns x unchanged; configured coefficients then overwrite the seeds.
    for (int c = 0; c < C; ++c)
    {
        if (ps->piPolyOrder[c] > ps->iPolynomialMaxOrder)
            ps->piPolyOrder[c] = ps->iPolynomialMaxOrder;
        // The identity below the order; the others stay 0.
        for (int k = 0; k < ps->piPolyOrder[c]; ++k)
            ps->ppfPolyCoeffs[c][k] = k == 1 ? 1.0f : 0.0f;
        ps->ppfSigmoidCoeffs[c][0] = 1.0f;
        ps->ppfSigmoidCoeffs[c][1] = 1.0f;
    }
    readEntry(ps, "PolynomialChannel%dCoefficient%d", pcPrefix, psConfig);
    readEntry(ps, "SigmoidalChannel%dNegativeCoefficient", pcPrefix, psConfig);
    readEntry(ps, "SigmoidalChannel%dPositiveCoefficient", pcPrefix, psConfig);
    TovixAlgCoreFrameSwapInstall(&ps->sPolySwap, static_cast<tPoly*>(nullptr));
    if (TovixAlgCoreCommonNonlinearityCommitPolynomial(ps) != 0)
    {
        TovixAlgCoreCommonNonlinearityFree(ps);
        return nullptr;
    }
    takePoly(ps);
    return ps;
}

// Fills the copy completely before handing it over, so Process sees either the old set or the new
// one. Two commits must not overlap, since uPolyGeneration is advanced without synchronisation.
int TovixAlgCoreCommonNonlinearityCommitPolynomial(tTovixAlgCoreCommonNonlinearity* ps)
{
    if (ps == nullptr)
        return 1;
    freePoly(ps, TovixAlgCoreFrameSwapCollect(&ps->sPolySwap));
    // The record is stamped with the count before the increment, and a failed allocation skips the
    // increment, so failed tries leave no gap in the numbering.
    tPoly* psPoly = TovixAlgCoreRecordCreate<tPoly>(&kPolyType, ps->psMemManagement, [&](tPoly* p) {
        p->iNumChannels = ps->iNumChannels;
        p->iMaxOrder = ps->iPolynomialMaxOrder;
        p->uGeneration = ps->uPolyGeneration;
    });
    if (psPoly == nullptr)
    {
        TovixAlgCoreMessage("Nonlinearity: could not allocate the polynomial coefficients; the previous ones stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    ++ps->uPolyGeneration;
    // Whole rows are copied, also entries beyond a channel's order, because Process loads the
    // order separately: raising it from 2 to 3 without a commit brings c2 of the current set into
    // use.
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iPolynomialMaxOrder; ++k)
            psPoly->ppfCoeffs[c][k] = ps->ppfPolyCoeffs[c][k];
    TovixAlgCoreFrameSwapHandOver(&ps->sPolySwap, psPoly, ps, freePoly);
    return 0;
}

void TovixAlgCoreCommonNonlinearityPolynomial(T_FLOAT* pfValue, T_INT iNumCoeffs, const T_FLOAT* pfCoeffs)
{
    const int n = iNumCoeffs < 2 ? 2 : iNumCoeffs;
    const T_FLOAT x = *pfValue;
    T_FLOAT fPower = x;
    T_FLOAT y = pfCoeffs[0];
    for (int k = 1; k < n; ++k)
    {
        y += pfCoeffs[k] * fPower;
        fPower *= x;
    }
    *pfValue = y;
}

// Equals tanh(k x / 2), so the result stays within -1 and 1, and both halves meet at 0 whatever
// their slopes. With k = 1, x = 1 gives 2 / (0.368 + 1) - 1, about 0.462.
T_FLOAT TovixAlgCoreCommonNonlinearitySigmoid(T_FLOAT* pfValue, const T_FLOAT* pfCoeffs)
{
    const T_FLOAT x = *pfValue;
    const T_FLOAT k = x > 0.0f ? pfCoeffs[1] : pfCoeffs[0];
    *pfValue = 2.0f / (std::exp(-k * x) + 1.0f) - 1.0f;
    return *pfValue;
}

// Scales positive values by 1 + w and negative ones by 1 - w: with w = 0.5, 0.4 becomes 0.6 and
// -0.4 becomes -0.2. A weight of 0 changes nothing.
void TovixAlgCoreCommonNonlinearityAddAbs(T_FLOAT* pfValue, T_FLOAT fWeight)
{
    *pfValue = *pfValue + fWeight * std::fabs(*pfValue);
}

void TovixAlgCoreCommonNonlinearityProcess(tTovixAlgCoreCommonNonlinearity* ps, T_FLOAT** ppfFrame,
                                           T_INT iNumSamples)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_FLOAT aP = TovixAlgCoreFieldLoad(&ps->fTimeConstantPowerEstimation);
    const T_FLOAT aM = TovixAlgCoreFieldLoad(&ps->fTimeConstantMeanEstimation);
    const int iMaxOrder = ps->iPolynomialMaxOrder;
    // Taken once, ahead of the channel loop, so that all channels of this call use the same set.
    const tPoly* psPoly = takePoly(ps);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        const int iType = TovixAlgCoreFieldLoad(&ps->peNonlinType[c]);
        const bool bPower = TovixAlgCoreFieldLoad(&ps->pbPowerAdjustment[c]) != 0;
        const bool bMean = TovixAlgCoreFieldLoad(&ps->pbActiveMeanRemoval[c]) != 0;
        int iOrder = TovixAlgCoreFieldLoad(&ps->piPolyOrder[c]);
        // The order can be rewritten after Init capped it, while the rows hold just iMaxOrder
        // values. Orders below 2 are raised by the polynomial itself.
        iOrder = iOrder > iMaxOrder ? iMaxOrder : iOrder;
        const T_FLOAT fWeight = TovixAlgCoreFieldLoad(&ps->pfAddabsCoeffs[c]);
        const T_FLOAT* pfPoly = psPoly->ppfCoeffs[c];
        const T_FLOAT* pfSigmoid = ps->ppfSigmoidCoeffs[c];
        // The trackers run in locals and are stored after the sample loop, so the next call
        // continues where this one stopped.
        T_FLOAT fIn = ps->pfInputMag[c];
        T_FLOAT fOut = ps->pfOutputMag[c];
        T_FLOAT fMean = ps->pfOutputMean[c];
        T_FLOAT* pf = ppfFrame[c];
        for (int n = 0; n < iNumSamples; ++n)
        {
            T_FLOAT s = pf[n];
            // The current sample enters the estimate before being divided by it. With fIn = 0.1, s
            // = 0.5 and aP = 0.01, fIn becomes 0.104 and the normalised sample about 4.81. The
            // small constant below keeps silence from dividing 0 by 0.
            fIn += (std::fabs(s) - fIn) * aP;
            if (bPower)
                s = s / (fIn + 1e-15f);
            switch (iType)
            {
            case TOVIX_NONLIN_POLYNOMIAL:
                TovixAlgCoreCommonNonlinearityPolynomial(&s, iOrder, pfPoly);
                break;
            case TOVIX_NONLIN_SIGMOID:
                TovixAlgCoreCommonNonlinearitySigmoid(&s, pfSigmoid);
                break;
            case TOVIX_NONLIN_ADDABS:
                TovixAlgCoreCommonNonlinearityAddAbs(&s, fWeight);
                break;
            default:
                break;
            }
            // Tracked behind the curve, so it also catches the offset that the curve creates, such
            // as the shifted average of s + w |s|.
            fMean += (s - fMean) * aM;
            if (bMean)
                s = s - fMean;
            fOut += (std::fabs(s) - fOut) * aP;
            // The floor is stored in the tracker because fOut is used as a divisor without an
            // added constant.
            fOut = fOut > 1e-15f ? fOut : 1e-15f;
            // Brings the average output magnitude back to that of the input: with fIn = 0.2 and
            // fOut = 0.8, s is scaled by 0.25.
            if (bPower)
                s = fIn / fOut * s;
            // Clipping comes last because the rescaling can push peaks past full scale. fOut has
            // already seen the unclipped sample, so clipping does not affect the level tracking.
            if (iType != TOVIX_NONLIN_NONE)
                s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
            pf[n] = s;
        }
        ps->pfInputMag[c] = fIn;
        ps->pfOutputMag[c] = fOut;
        ps->pfOutputMean[c] = fMean;
    }
}

// The non-zero start keeps the first samples moderate: with a small aP, 0.05 is normalised to
// about 0.5, whereas an estimate starting at 0 would give 1 / aP. Settings and the polynomial set
// are left alone.
int TovixAlgCoreCommonNonlinearityReset(tTovixAlgCoreCommonNonlinearity* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        ps->pfInputMag[c] = 0.1f;
        ps->pfOutputMag[c] = 0.1f;
        ps->pfOutputMean[c] = 0.0f;
    }
    return 0;
}

int TovixAlgCoreCommonNonlinearityFree(tTovixAlgCoreCommonNonlinearity* ps)
{
    // The swap and freePoly go along so that coefficient sets it still holds are released with the
    // module.
    return TovixAlgCoreModuleDestroy(&kType, ps, &tNonlin::sPolySwap, freePoly);
}
