/*
 * Walks two signal enhancement module trees in parallel and collects their differences as readable
 * text, together with a count of the comparisons made. compareSigenh starts at the root and hands
 * child modules to Comparer methods, which recurse along the same pointers on both sides while
 * extending a dotted path such as "Sigenh.psVad.fNormMinLin". Leaf values go through eq, child
 * pointers through both, and parameters described by module tables through tables; these three
 * write to one shared SigenhComparison. A mismatch is recorded and the walk goes on, so a single
 * run can report many differences. Array loops stay within bounds that hold for both sides,
 * because the two trees may differ in size.
 */
#include "sigenh_compare_fixture.h"

#include <cmath>
#include <type_traits>

#include "core/common/noiseest.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noisered.h"
#include "core/common/sigsel.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "param_roundtrip_fixture.h"

namespace
{

// Holds no state of its own beyond the pointer to the result, so the methods can be called in any
// order; the order only decides how the differences are listed. In the module methods a is the
// expected side and b the one under test.
class Comparer
{
public:
    explicit Comparer(SigenhComparison* pOut) : m_pOut(pOut) {}

    // Both values share the one template type T, so the two arguments must have the same type or
    // deduction fails to compile. T must also convert explicitly to double, which bool, integers,
    // plain enums and floats do.
    template <typename T>
    void eq(const QString& path, T expected, T got)
    {
        // Counted before the comparison, so fields grows for equal and unequal values alike and
        // shows how much was looked at.
        ++m_pOut->fields;
        // Exact comparison with no tolerance: a float that differs in its last bit is a
        // difference. Positive and negative zero count as equal.
        bool bSame = expected == got;
        // NaN never equals itself, so without this two sides that both hold NaN would be reported
        // as different. The constexpr branch keeps std::isnan out of the instantiations for bool,
        // integer and enum types.
        if constexpr (std::is_floating_point<T>::value)
            bSame = bSame || (std::isnan(expected) && std::isnan(got));
        // Nine significant digits are enough to tell any two distinct float values apart in the
        // message. The text gives the received value first although it is the last parameter:
        // eq("x", 1, 2) yields "x: got 2, expected 1". Bools show as 0 or 1.
        if (!bSame)
            m_pOut->differences << QStringLiteral("%1: got %2, expected %3")
                                       .arg(path, QString::number(double(got), 'g', 9),
                                            QString::number(double(expected), 'g', 9));
    }
    // Presence of a child on both sides; false when either lacks it.
    bool both(const QString& path, const void* pvExpected, const void* pvGot)
    {
        // Compares only whether the pointers are set, never their addresses, since the two trees
        // are separate. With both null this adds one field and no difference, yet the result is
        // still false, so the caller skips the child. With only b null the entry reads "got 0,
        // expected 1".
        eq(path + QStringLiteral(" present"), pvExpected != nullptr, pvGot != nullptr);
        return pvExpected != nullptr && pvGot != nullptr;
    }
    // Every parameter of the module's tables.
    void tables(const QString& path, const tTovixAlgCoreModuleType* psType, const void* pvExpected, const void* pvGot,
                float fs, int R)
    {
        // The tables come from the type description, not from an instance, so both structs must be
        // of the type that psType describes. The void pointers carry no check of that.
        for (int t = 0; t < psType->iNumTables; ++t)
        {
            // The element count is taken from the expected side alone, while the differences below
            // look at both.
            m_pOut->fields += paramElementCount(psType->ppsTables[t], pvExpected);
            // The helper's texts are relative to the module, so the path is put in front to make
            // them unique within the whole tree. fs and R are single values used for both sides.
            for (const QString& d : paramDifferences(psType->ppsTables[t], pvExpected, pvGot, fs, R))
                m_pOut->differences << path + QStringLiteral(".") + d;
        }
    }

    // Compares the estimator's own tables, then the active type, then whichever of the two child
    // estimators exist. Called for the root estimator and for the one in the post filter.
    void noiseest(const QString& path, const tTovixAlgCoreCommonNoiseest* a, const tTovixAlgCoreCommonNoiseest* b)
    {
        if (!both(path, a, b))
            return;
        // Sample rate and frame shift are taken from the expected side here and for the children
        // below, so both sides are evaluated with the same values.
        tables(path, TovixAlgCoreCommonNoiseestGetType(), a, b, a->fSampleRate, a->iFrameshift);
        // Safe to query only after the null check above, as the getter is handed both pointers.
        eq(path + ".eActiveType", TovixAlgCoreCommonNoiseestGetActiveType(a),
           TovixAlgCoreCommonNoiseestGetActiveType(b));
        if (both(path + ".psBasic", a->psBasic, b->psBasic))
        {
            tables(path + ".psBasic", TovixAlgCoreCommonNoiseestBasicGetType(), a->psBasic, b->psBasic, a->fSampleRate,
                   a->iFrameshift);
            // These members are read straight from the struct, in addition to the table parameters
            // compared just before.
            basicDerived(path + ".psBasic", a->psBasic, b->psBasic);
        }
        if (both(path + ".psAdvancedRobust", a->psAdvancedRobust, b->psAdvancedRobust))
        {
            const tTovixAlgCoreCommonNoiseestAdvancedRobust *x = a->psAdvancedRobust, *y = b->psAdvancedRobust;
            tables(path + ".psAdvancedRobust", TovixAlgCoreCommonNoiseestAdvancedRobustGetType(), x, y, a->fSampleRate,
                   a->iFrameshift);
            // This prefix already ends in a dot, unlike the p used with the EQ macros further
            // down, so the names below are appended without one.
            const QString p = path + ".psAdvancedRobust.";
            eq(p + "fSmoothMagFactor", x->fSmoothMagFactor, y->fSmoothMagFactor);
            eq(p + "fSmoothFreqTrendFactor", x->fSmoothFreqTrendFactor, y->fSmoothFreqTrendFactor);
            eq(p + "fSmoothTimeTrendFactor", x->fSmoothTimeTrendFactor, y->fSmoothTimeTrendFactor);
            eq(p + "fNoiseIncFastFactor", x->fNoiseIncFastFactor, y->fNoiseIncFastFactor);
            eq(p + "fNoiseIncSlowSpeechFactor", x->fNoiseIncSlowSpeechFactor, y->fNoiseIncSlowSpeechFactor);
            eq(p + "fNoiseIncSlowNoiseFactor", x->fNoiseIncSlowNoiseFactor, y->fNoiseIncSlowNoiseFactor);
            eq(p + "fNoiseIncTrendUpFactor", x->fNoiseIncTrendUpFactor, y->fNoiseIncTrendUpFactor);
            eq(p + "fNoiseDecSlowFactor", x->fNoiseDecSlowFactor, y->fNoiseDecSlowFactor);
            eq(p + "fNoiseDecTrendDownFactor", x->fNoiseDecTrendDownFactor, y->fNoiseDecTrendDownFactor);
            eq(p + "fSNRThresh", x->fSNRThresh, y->fSNRThresh);
            eq(p + "fEstimateToInstRatio", x->fEstimateToInstRatio, y->fEstimateToInstRatio);
        }
    }
    // Expects non-null pointers; both callers, noiseest and vad, check them with both first.
    void basicDerived(const QString& path, const tTovixAlgCoreCommonNoiseestBasic* x,
                      const tTovixAlgCoreCommonNoiseestBasic* y)
    {
        eq(path + ".fSmoothingFactor", x->fSmoothingFactor, y->fSmoothingFactor);
        eq(path + ".fIncreaseFactor", x->fIncreaseFactor, y->fIncreaseFactor);
        eq(path + ".fDecreaseFactor", x->fDecreaseFactor, y->fDecreaseFactor);
    }
    void sigsel(const QString& path, const tTovixAlgCoreCommonSigsel* a, const tTovixAlgCoreCommonSigsel* b)
    {
        if (!both(path, a, b))
            return;
        eq(path + ".bActive", a->bActive, b->bActive);
        eq(path + ".iNumSignalsOut", a->iNumSignalsOut, b->iNumSignalsOut);
        // Runs to the smaller output count, so neither mapping is read past its end. With 3
        // outputs expected and 2 received, the count itself is logged above and outputs 0 and 1
        // are still compared.
        for (int o = 0; o < a->iNumSignalsOut && o < b->iNumSignalsOut; ++o)
            for (int c = 0; c < a->piNumChannelsOut[o] && c < b->piNumChannelsOut[o]; ++c)
            {
                const QString e = QStringLiteral("[%1][%2]").arg(o).arg(c);
                eq(path + ".ppiSignalMapping" + e, a->ppiSignalMapping[o][c], b->ppiSignalMapping[o][c]);
                eq(path + ".ppiChannelMapping" + e, a->ppiChannelMapping[o][c], b->ppiChannelMapping[o][c]);
            }
    }

    // Compares the combiner's own members first, then its optional children one at a time. A child
    // missing on one side is logged by both and skipped, and the remaining children are still
    // compared.
    void miccomb(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* a,
                 const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* b)
    {
        if (!both(path, a, b))
            return;
// Turns the member name into both the path text and the access, so the two cannot drift apart:
// EQ(iRefMic) becomes eq(path + ".iRefMic", a->iRefMic, b->iRefMic). It relies on path, a and b
// being in scope. The macro is undefined after each block because the next block defines it with
// other variable names, and a differing redefinition is ill-formed.
#define EQ(field) eq(path + "." #field, a->field, b->field)
        EQ(bActive);
        EQ(bEnabledDelay);
        EQ(bEnabledCalib);
        EQ(bEnabledAdaptc);
        EQ(bEnabledFixedbf);
        EQ(bEnabledBlock);
        EQ(bEnabledInterfc);
        EQ(bEnabledResinterfest);
        EQ(bEnabledSnrcomb);
        EQ(iMicPerTalker);
        EQ(iNumMicsUsed);
        EQ(bFixedbfPossible);
        EQ(bGscPossible);
        EQ(iMiccombType);
        EQ(iRefMic);
        EQ(iNumComb);
        EQ(iNumFixedBlockOut);
#undef EQ
        // Both dimensions are limited to what the two sides have in common; iNumComb and
        // iMicPerTalker were compared above, so a size mismatch has already been logged.
        for (int k = 0; k < a->iNumComb && k < b->iNumComb; ++k)
        {
            eq(path + QStringLiteral(".piNumBlockOut[%1]").arg(k), a->piNumBlockOut[k], b->piNumBlockOut[k]);
            for (int m = 0; m < a->iMicPerTalker && m < b->iMicPerTalker; ++m)
                eq(path + QStringLiteral(".ppbMiccombMicsUsed[%1][%2]").arg(k).arg(m), a->ppbMiccombMicsUsed[k][m],
                   b->ppbMiccombMicsUsed[k][m]);
        }
        if (both(path + ".psSnrcomb", a->psSnrcomb, b->psSnrcomb))
        {
            const auto *x = a->psSnrcomb, *y = b->psSnrcomb;
            const QString p = path + ".psSnrcomb";
// Same scheme as above, but bound to the child pointers x and y and the child's prefix p.
#define EQ(field) eq(p + "." #field, x->field, y->field)
            EQ(bActive);
            EQ(iMethod);
            EQ(iActiveMicPerTalker);
            EQ(fActMinSnr);
            EQ(fActThresholdSnr);
            EQ(fActThresholdBands);
            EQ(fQualityMinSnr);
            EQ(fQualityMaxSnr);
            EQ(fScoreSmoothing);
            EQ(fInstatPenalty);
            EQ(fHysteresisFactor);
            EQ(fHysteresisSnr);
            EQ(iNumMelBands);
            EQ(fInvNumMelBands);
            EQ(bBinReplacement);
#undef EQ
            // One weight per mel band, up to the smaller band count. iNumMelBands itself is
            // compared above, so a shorter array does not go unnoticed.
            for (int k = 0; k < x->iNumMelBands && k < y->iNumMelBands; ++k)
                eq(p + QStringLiteral(".pfFeatureWeights[%1]").arg(k), x->pfFeatureWeights[k], y->pfFeatureWeights[k]);
            if (both(p + ".psNoisered", x->psNoisered, y->psNoisered))
            {
                // Third nesting level, hence new names: u, v and q leave x, y and p of the
                // enclosing block usable.
                const auto *u = x->psNoisered, *v = y->psNoisered;
                const QString q = p + ".psNoisered";
#define EQ(field) eq(q + "." #field, u->field, v->field)
                EQ(bActive);
                EQ(bTerm1);
                EQ(bTerm2);
                EQ(fOverest1dB);
                EQ(fOverest1);
                EQ(fOverest2dB);
                EQ(fOverest2);
                EQ(fMaxAttenuationdB);
                EQ(fSpectralFloor);
#undef EQ
            }
        }
        if (both(path + ".psDelay", a->psDelay, b->psDelay))
        {
            const auto *x = a->psDelay, *y = b->psDelay;
            eq(path + ".psDelay.bActive", x->bActive, y->bActive);
            eq(path + ".psDelay.bDelayCorr", x->bDelayCorr, y->bDelayCorr);
            eq(path + ".psDelay.fDelayCorrThreshold", x->fDelayCorrThreshold, y->fDelayCorrThreshold);
        }
        // Only these three scalars of the fixed beamformer are compared.
        if (both(path + ".psFixedbf", a->psFixedbf, b->psFixedbf))
        {
            eq(path + ".psFixedbf.bActive", a->psFixedbf->bActive, b->psFixedbf->bActive);
            eq(path + ".psFixedbf.iWeightType", a->psFixedbf->iWeightType, b->psFixedbf->iWeightType);
            eq(path + ".psFixedbf.iNumMicsUsed", a->psFixedbf->iNumMicsUsed, b->psFixedbf->iNumMicsUsed);
        }
        if (both(path + ".psCalib", a->psCalib, b->psCalib))
        {
            const auto *x = a->psCalib, *y = b->psCalib;
            const QString p = path + ".psCalib";
#define EQ(field) eq(p + "." #field, x->field, y->field)
            EQ(bActive);
            EQ(fIncFactorLin);
            EQ(fDecFactorLin);
            EQ(fIncFactor);
            EQ(fDecFactor);
            EQ(fSmoothFactor);
            EQ(fBeta);
            EQ(fMaxCalibFactor);
            EQ(fMinCalibFactor);
            EQ(fPowerOffset);
#undef EQ
        }
        if (both(path + ".psAdaptc", a->psAdaptc, b->psAdaptc))
        {
            const auto *x = a->psAdaptc, *y = b->psAdaptc;
            const QString p = path + ".psAdaptc";
#define EQ(field) eq(p + "." #field, x->field, y->field)
            EQ(bActive);
            EQ(iNumBlockOut);
            EQ(iLowVadBin);
            EQ(iHighVadBin);
            EQ(fLowVadFreq);
            EQ(fHighVadFreq);
            EQ(fControlThresholdLin);
            EQ(fControlThreshold);
            EQ(fControlThresholdSbbLin);
            EQ(fControlThresholdSbb);
            EQ(fIncFactorLin);
            EQ(fDecFactorLin);
            EQ(fIncFactor);
            EQ(fDecFactor);
            EQ(fInvNumBlockOut);
            EQ(fInvNumVadBins);
            EQ(fBlockAdaptTime);
            EQ(fBlockAdaptFrames);
            EQ(fInterfcAdaptTime);
            EQ(fInterfcAdaptFrames);
#undef EQ
        }
        if (both(path + ".psBlock", a->psBlock, b->psBlock))
        {
            const auto *x = a->psBlock, *y = b->psBlock;
            const QString p = path + ".psBlock";
#define EQ(field) eq(p + "." #field, x->field, y->field)
            EQ(bActive);
            EQ(iMiccombType);
            EQ(iNumFixedBlockOut);
            EQ(iNumFrames);
            EQ(bAdaptStepsize);
            EQ(iNumBlockOut);
            EQ(fBasicStepsize);
            EQ(fFilterLimit);
            EQ(fMaxStepsize);
#undef EQ
            // Here u is the block output index, not a struct pointer as in the noise reduction
            // blocks. iNumBlockOut has been compared above, so the shared bound hides no mismatch
            // in length.
            for (int u = 0; u < x->iNumBlockOut && u < y->iNumBlockOut; ++u)
                eq(p + QStringLiteral(".pfStepsize[%1]").arg(u), x->pfStepsize[u], y->pfStepsize[u]);
        }
        if (both(path + ".psInterfc", a->psInterfc, b->psInterfc))
        {
            const auto *x = a->psInterfc, *y = b->psInterfc;
            const QString p = path + ".psInterfc";
#define EQ(field) eq(p + "." #field, x->field, y->field)
            EQ(bActive);
            EQ(iNumBlockOut);
            EQ(iNumBlockSignals);
            EQ(iNumFixedBlockOut);
            EQ(iMiccombType);
            EQ(bLimitFilter);
            EQ(iNumFrames);
            EQ(fStepsize);
            EQ(fFilterLimit);
#undef EQ
        }
        if (both(path + ".psResinterfest", a->psResinterfest, b->psResinterfest))
        {
            const auto *x = a->psResinterfest, *y = b->psResinterfest;
            const QString p = path + ".psResinterfest";
#define EQ(field) eq(p + "." #field, x->field, y->field)
            EQ(bActive);
            EQ(iMiccombType);
            EQ(iNumBlockOut);
            EQ(iNumBlockSignals);
            EQ(fInvNumBlockSignals);
#undef EQ
        }
    }

    // Compares the post filter: its own overestimation table, the nested noise estimator through
    // noiseest, and the noise reduction child.
    void post(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpfPost* a,
              const tTovixAlgCoreSpeechenhIccSigenhCombpfPost* b)
    {
        if (!both(path, a, b))
            return;
        eq(path + ".bActive", a->bActive, b->bActive);
        // Fixed 2 by 5 table, so it adds 10 fields whatever the configuration. Both dimensions are
        // literals here and must follow the struct if its table changes size.
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 5; ++k)
                eq(path + QStringLiteral(".ppfOverestNoiseIndB[%1][%2]").arg(r).arg(k), a->ppfOverestNoiseIndB[r][k],
                   b->ppfOverestNoiseIndB[r][k]);
        // Needs no check here, because noiseest tests both pointers itself and returns early when
        // one is null.
        noiseest(path + ".psNoiseest", a->psNoiseest, b->psNoiseest);
        if (both(path + ".psNoisered", a->psNoisered, b->psNoisered))
        {
            const auto *u = a->psNoisered, *v = b->psNoisered;
            const QString q = path + ".psNoisered";
#define EQ(field) eq(q + "." #field, u->field, v->field)
            EQ(bActive);
            EQ(bStatNoiseSupp);
            EQ(bInstatNoiseSupp);
            EQ(bEchoSupp);
            EQ(bTerm4);
            EQ(bResInterfSupp);
            EQ(bComfortNoise);
            EQ(fOverestNoise1Lin);
            EQ(fOverestNoise2Lin);
            EQ(fOverest3);
            EQ(fOverest4);
            EQ(fOverest5);
            EQ(fMaxAttenuationdB);
            EQ(fSpectralFloor);
#undef EQ
            for (int k = 0; k < u->iNumSubbands && k < v->iNumSubbands; ++k)
                eq(q + QStringLiteral(".pfSpectralFloor[%1]").arg(k), u->pfSpectralFloor[k], v->pfSpectralFloor[k]);
        }
    }

    // Flat comparison of scalars: no children are followed and no arrays are read.
    void instatdet(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* a,
                   const tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* b)
    {
        if (!both(path, a, b))
            return;
#define EQ(field) eq(path + "." #field, a->field, b->field)
        EQ(bActive);
        EQ(iNumMics);
        EQ(iNumMelBands);
        EQ(fNumMelBandsInv);
        EQ(bActiveWindNoiseEst);
        EQ(fWindEstPsdSmoothConst);
        EQ(fWindEstPsdSmoothDecay);
        EQ(fWindEstPsdNormSpeechThreshold);
        EQ(fWindEstDetectRangeLowHz);
        EQ(iWindEstDetectRangeLowBin);
        EQ(fWindEstDetectRangeHighHz);
        EQ(iWindEstDetectRangeHighBin);
        EQ(fWindEstDetectRangeNorm);
        EQ(fWindEstDetectThreshold);
        EQ(fWindEstWeight);
        EQ(fWindEstDetectThresholdSbb);
        EQ(bActiveOffsetCorr);
        EQ(fOffsetVadMinSNR);
        EQ(fOffsetVadMinSFR);
        EQ(fOffsetVadActThreshold);
        EQ(fOffsetCorrChange);
        EQ(fOffsetCorrMaxCorr);
        EQ(fSmoothingTimeConstant);
        EQ(fSmoothing);
        EQ(fThresholdDiff);
        EQ(fComfortNoiseThreshold);
        EQ(iComfortNoiseExtension);
        EQ(fInstatDetThreshold);
        EQ(fScoreLowerLimit);
        EQ(fScoreUpperLimit);
        EQ(fScoreThreshold);
        EQ(fScoreIncrement);
        EQ(fScoreDecrement);
#undef EQ
    }

    // Compares the localisation scalars, then the default microphones and the triangular
    // microphone pair map.
    void loc(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* a,
             const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* b)
    {
        if (!both(path, a, b))
            return;
#define EQ(field) eq(path + "." #field, a->field, b->field)
        EQ(bActive);
        EQ(iMicPerTalker);
        EQ(iLowerProcSbbBound);
        EQ(iUpperProcSbbBound);
        EQ(iNumGccBins);
        EQ(fMaxDelay);
        EQ(fMaxDelayMs);
        EQ(iGccFftOrder);
        EQ(iWeightType);
        EQ(fFftSizeRatio);
        EQ(fCpsdSmooth);
        EQ(fCpsdSmoothdBSec);
        EQ(bUseVad);
        EQ(bUseDirectionCheck);
        EQ(iArrayDimension);
        EQ(fMicDistance);
        EQ(fDesiredBeamDirection);
        EQ(fDesiredBeamDirectionRad);
        EQ(fMaxOpeningAngle);
        EQ(fHalfOpeningAngleRad);
        EQ(fDelayToSine);
        EQ(fDirectionMax);
        EQ(fDirectionMin);
#undef EQ
        // Three entries regardless of iArrayDimension.
        for (int d = 0; d < 3; ++d)
            eq(path + QStringLiteral(".piDefaultMic[%1]").arg(d), a->piDefaultMic[d], b->piDefaultMic[d]);
        // The map is triangular: row i holds iMicPerTalker - i - 1 entries, one fewer per row.
        // With 4 microphones the rows have 3, 2 and 1 entries, 6 in total; with 4 on one side and
        // 3 on the other, only 2 and 1 are compared. For 0 or 1 microphones the loop does not run.
        // Using a full square here would read past the shorter rows.
        for (int i = 0; i + 1 < a->iMicPerTalker && i + 1 < b->iMicPerTalker; ++i)
            for (int j = 0; j < a->iMicPerTalker - i - 1 && j < b->iMicPerTalker - i - 1; ++j)
                eq(path + QStringLiteral(".ppbLocMicMap[%1][%2]").arg(i).arg(j), a->ppbLocMicMap[i][j],
                   b->ppbLocMicMap[i][j]);
    }

    void headori(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* a,
                 const tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* b)
    {
        if (!both(path, a, b))
            return;
        eq(path + ".bActive", a->bActive, b->bActive);
        eq(path + ".iNumMelBands", a->iNumMelBands, b->iNumMelBands);
        eq(path + ".fMagSmoothing", a->fMagSmoothing, b->fMagSmoothing);
    }

    // Unlike the other methods, this one gives up on its arrays when the sizes differ, instead of
    // comparing the common part.
    void locadv(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhLocadv* a,
                const tTovixAlgCoreSpeechenhIccSigenhLocadv* b)
    {
        if (!both(path, a, b))
            return;
#define EQ(field) eq(path + "." #field, a->field, b->field)
        EQ(bActive);
        EQ(iNumMicsPerArray);
        EQ(fLocSoundVelocity);
        EQ(iArrayNumber);
        EQ(fCpsdSmoothConstantdBSec);
        EQ(fCpsdSmoothFactor);
        EQ(iMaxDiscreteDelay);
        EQ(iGccWeightType);
        EQ(fCrossMixtureWeightFactor);
        EQ(iReliabilityTest1PeakIndexLimit);
        EQ(fReliabilityTest1ThresholdFactor);
        EQ(fReliabilityTest2Threshold);
        EQ(fReliabilityTest2SmoothConstantdBSec);
        EQ(fReliabilityTest2SmoothFactor);
        EQ(fMicDistanceSquared);
        EQ(fLocMaximumSpatialIterationStep);
        EQ(iLocDelayLockCounterValue);
        EQ(iLocMaximumIterations);
        EQ(bLocPositionSmoothEnabled);
        EQ(fLocPositionSmoothFactor);
        EQ(fLocPositionSmoothConstantdBPerSecond);
        EQ(fLocMaximumPositionVariance);
#undef EQ
        // Both sizes were already logged as differences by the EQ lines above. After this return
        // the counts are known to be equal, which is why the loops below may use the bounds of a
        // alone to index both sides.
        if (a->iNumMicsPerArray != b->iNumMicsPerArray || a->iArrayNumber != b->iArrayNumber)
            return;
        // The coordinate comes first and the microphone second, so [1][2] is the second coordinate
        // of microphone 2.
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < a->iNumMicsPerArray; ++j)
                eq(path + QStringLiteral(".ppfLocadvMicPos[%1][%2]").arg(c).arg(j), a->ppfLocadvMicPos[c][j],
                   b->ppfLocadvMicPos[c][j]);
        // Here the array index comes first, the reverse of the position table above. At most two
        // arrays are visited, even when iArrayNumber is larger.
        for (int m = 0; m < a->iArrayNumber && m < 2; ++m)
        {
            for (int c = 0; c < 2; ++c)
                eq(path + QStringLiteral(".ppfLocadvIniPos[%1][%2]").arg(m).arg(c), a->ppfLocadvIniPos[m][c],
                   b->ppfLocadvIniPos[m][c]);
            // Four limits per array, a fixed count like the two initial coordinates.
            for (int k = 0; k < 4; ++k)
                eq(path + QStringLiteral(".ppfLocadvPosLimits[%1][%2]").arg(m).arg(k), a->ppfLocadvPosLimits[m][k],
                   b->ppfLocadvPosLimits[m][k]);
        }
    }

    // Compares one seat's processing chain. The enable flags are compared as plain values and do
    // not steer the walk: a child is followed when its pointer is set on both sides, whatever its
    // flag says.
    void seat(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpf* a,
              const tTovixAlgCoreSpeechenhIccSigenhCombpf* b)
    {
        if (!both(path, a, b))
            return;
#define EQ(field) eq(path + "." #field, a->field, b->field)
        EQ(bActive);
        EQ(bEnabledInstatdet);
        EQ(bEnabledMiccomb);
        EQ(bEnabledLoc);
        EQ(bEnabledSigSel);
        EQ(bEnabledHeadOriEstSigSel);
        EQ(bEnabledPost);
        EQ(bEnabledHeadOriEst);
        EQ(iMicPerTalker);
        EQ(iSeatIndex);
        EQ(iMiccombType);
        EQ(iNumRefArray);
        EQ(iMaxMicPerArray);
#undef EQ
        // The bound is inclusive, so iNumRefArray + 1 entries are read: a value of 2 covers
        // indices 0, 1 and 2, and a value of 0 still reads entry 0. The array must be allocated
        // with that extra element.
        for (int r = 0; r <= a->iNumRefArray && r <= b->iNumRefArray; ++r)
            eq(path + QStringLiteral(".piNumMicPerRefArray[%1]").arg(r), a->piNumMicPerRefArray[r],
               b->piNumMicPerRefArray[r]);
        // The child methods check their own pointers, so optional modules can be passed on as they
        // are. Two selectors share one method and are told apart only by the path.
        sigsel(path + ".psSigSel", a->psSigSel, b->psSigSel);
        sigsel(path + ".psHeadOriEstSigSel", a->psHeadOriEstSigSel, b->psHeadOriEstSigSel);
        miccomb(path + ".psMiccomb", a->psMiccomb, b->psMiccomb);
        post(path + ".psPost", a->psPost, b->psPost);
        instatdet(path + ".psInstatdet", a->psInstatdet, b->psInstatdet);
        loc(path + ".psLoc", a->psLoc, b->psLoc);
        headori(path + ".psHeadOriEst", a->psHeadOriEst, b->psHeadOriEst);
    }

    // Compares the voice activity scalars, the accumulation bands and one basic noise estimator
    // per row.
    void vad(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhVad* a,
             const tTovixAlgCoreSpeechenhIccSigenhVad* b)
    {
        if (!both(path, a, b))
            return;
#define EQ(field) eq(path + "." #field, a->field, b->field)
        EQ(bActive);
        EQ(fInvNumSeats);
        EQ(iNumAccumulationBands);
        EQ(fMinimumSNR);
        EQ(fMinimumSNRLin);
        EQ(fMinimumSIR);
        EQ(fMinimumSIRLin);
        EQ(iVadThreshold);
        EQ(fNoiseMaxNormalization);
        EQ(fNormMinLin);
        EQ(fNormMaxLin);
#undef EQ
        for (int band = 0; band < a->iNumAccumulationBands && band < b->iNumAccumulationBands; ++band)
        {
            // Each band has a pair of cutoffs followed by one inverse bandwidth, so a common band
            // adds three fields.
            for (int e = 0; e < 2; ++e)
                eq(path + QStringLiteral(".ppiFreqAccCutoffs[%1][%2]").arg(band).arg(e), a->ppiFreqAccCutoffs[band][e],
                   b->ppiFreqAccCutoffs[band][e]);
            eq(path + QStringLiteral(".pfAccInvBandwidth[%1]").arg(band), a->pfAccInvBandwidth[band],
               b->pfAccInvBandwidth[band]);
        }
        for (int r = 0; r < a->iNumRows && r < b->iNumRows; ++r)
        {
            const QString p = path + QStringLiteral(".ppsNoiseEst[%1]").arg(r);
            // Continues rather than returns, so that a missing estimator in one row does not hide
            // differences in the rows after it.
            if (!both(p, a->ppsNoiseEst[r], b->ppsNoiseEst[r]))
                continue;
            // The rows hold basic estimators directly, without the wrapping noiseest module, so
            // the sample rate and frame shift come from the expected voice activity module
            // instead.
            tables(p, TovixAlgCoreCommonNoiseestBasicGetType(), a->ppsNoiseEst[r], b->ppsNoiseEst[r], a->fSampleRate,
                   a->iFrameshift);
            basicDerived(p, a->ppsNoiseEst[r], b->ppsNoiseEst[r]);
        }
    }

private:
    // Not owned. The result must outlive the Comparer, and the pointer is dereferenced without a
    // null check.
    SigenhComparison* m_pOut;
};

}  // namespace

// Entry point; a is the reference and b the instance under test. Both must be non-null, since the
// root members are read directly without going through both. Swapping them exchanges "got" and
// "expected" in the messages.
SigenhComparison compareSigenh(const tTovixAlgCoreSpeechenhIccSigenh* a, const tTovixAlgCoreSpeechenhIccSigenh* b)
{
    SigenhComparison result;
    // Writes straight into result through the pointer, so result is complete as soon as the last
    // call on c returns.
    Comparer c(&result);
    const QString path = QStringLiteral("Sigenh");
// Same pattern as the macros inside the class, but calling through c because this is a free
// function.
#define EQ(field) c.eq(path + "." #field, a->field, b->field)
    EQ(bEnabledNoiseest);
    EQ(bEnabledLocAdv);
    EQ(bEnabledCombPost);
    EQ(bEnabledVad);
    EQ(bEnabledTalkerSigSel);
    EQ(iNumRows);
    EQ(iMaxSeatsPerRow);
    // The whole argument is turned into text, dot included, so a member of an embedded struct gets
    // the path "Sigenh.sTalkerActivity.bVadActive" without further work.
    EQ(sTalkerActivity.bVadActive);
#undef EQ
    c.noiseest(path + ".psNoiseest", a->psNoiseest, b->psNoiseest);
    c.locadv(path + ".psLocadv", a->psLocadv, b->psLocadv);
    // The outer pointer is checked here because the loops index it; the individual seat pointers
    // are checked inside seat. Rows may have different numbers of talkers, so the inner bound is
    // looked up per row. The second seat of the first row appears as "Sigenh.CombpfRow0Pos1".
    if (c.both(path + ".pppsCombpf", a->pppsCombpf, b->pppsCombpf))
        for (int r = 0; r < a->iNumRows && r < b->iNumRows; ++r)
            for (int p = 0; p < a->piNumTalkersPerRow[r] && p < b->piNumTalkersPerRow[r]; ++p)
                c.seat(path + QStringLiteral(".CombpfRow%1Pos%2").arg(r).arg(p), a->pppsCombpf[r][p],
                       b->pppsCombpf[r][p]);
    c.sigsel(path + ".psTalkerSigSel", a->psTalkerSigSel, b->psTalkerSigSel);
    c.vad(path + ".psVad", a->psVad, b->psVad);
    return result;
}
