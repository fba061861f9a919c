/*
 * Makes the signals of two feedback cancellers available for plotting: each constructor creates a
 * plot category, registers the canceller's buffers with a tRegistrar and groups the results into
 * scenarios. The registrations come back as tEntry values, kept in a vector for the
 * loudspeaker-microphone pairs and in a numbered row array for the rest. The scenarios pick from
 * that array by literal index, so both halves of a constructor must agree on the numbers.
 * Templates over the canceller struct do the work the two have in common. Registration comes
 * first, and a failure ends the constructor before any scenario is made.
 */
#include "gui/speechenh/icc/feedbackest/feedbcanc_plots.h"

#include <initializer_list>
#include <vector>

#include <QString>

#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "gui/speechenh/icc/feedbackest/plot_registration.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

using tovix_plot_registration::tEntry;
using tovix_plot_registration::tRegistrar;

const char* const kCategory = "Feedback cancelation";
// The combined canceller's category under the same parent: a name of its own,
// so that with both cancellers on the plot tree tells them apart.
const char* const kCombinedCategory = "Combined cancellation";
// The loudspeaker comes first in the text although the arrays are indexed [m][l], so the arguments
// must be passed as l, m: microphone 0 with loudspeaker 1 gives a name ending in _lsp1_mic0.
const char* const kPairName = "ppppcEstimatedFrequencyResponse_lsp%d_mic%d";
const char* const kPairDescription = "Estimated frequency response loudspeaker %d to microphone %d ";

// Signal, float, linear, frequency: the parts of a row's kind (reg.addSignal
// registers the float signals on a linear scale, most rows).
const TovixAlgCoreSalKind kSig = TOVIX_SAL_KIND_SIGNAL;
const TovixAlgCoreSalKind kPar = TOVIX_SAL_KIND_PARAMETER;
const TovixAlgCoreSalDataType kFloat = TOVIX_SAL_TYPE_FLOAT;
const TovixAlgCoreSalScale kLin = TOVIX_SAL_SCALE_LINEAR;
const int kFreq = TOVIX_SAL_DOMAIN_FREQUENCY;
const int kTime = TOVIX_SAL_DOMAIN_TIME;

// Every pair's response (m outer, l inner) with its own number of partitions.
template <typename T>
std::vector<tEntry> registerPairs(tRegistrar& reg, T* ps, T_INT** ppiLengths)
{
    // The pair (m, l) ends up at position m * iNumLsps + l, for example 5 for m = 1, l = 2 with
    // three loudspeakers. Element 0 is thus the pair (0, 0), which addResponseScenario counts on.
    std::vector<tEntry> pairs;
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int l = 0; l < ps->iNumLsps; ++l)
        {
            char pcName[256];
            char pcDescription[256];
            TovixAlgCoreFormatString(pcName, sizeof(pcName), kPairName, l, m);
            TovixAlgCoreFormatString(pcDescription, sizeof(pcDescription), kPairDescription, l, m);
            // Each pair is registered as a block of its own, lags by subbands, because the number
            // of lags may differ from pair to pair. The lengths come in as a parameter since the
            // two cancellers keep them under different member names.
            pairs.push_back(reg.add(true, ps->ppppcEstimatedFrequencyResponse[m][l], ps->psMemManagement, pcName,
                                    pcDescription, kSig, TOVIX_SAL_TYPE_COMPLEX, kLin, kFreq,
                                    {{TOVIX_SAL_AXIS_LAG, ppiLengths[m][l]}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}}));
        }
    return pairs;
}

// The rows and scenarios both cancellers register alike (their structs share
// these members' names): each helper fills the rows it is given, in the
// order both lists hold them.
template <typename T>
void registerNoiseInjection(tRegistrar& reg, T* ps, tEntry* pCounter)
{
    *pCounter = reg.add(true, ps->piDecorrNoiseInjCounter, ps->psMemManagement, "piDecorrNoiseInjCounter",
                        "Noise injection counter", kPar, TOVIX_SAL_TYPE_INT, kLin, kFreq,
                        {{TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}});
}

// Both parts are single floats inside the struct, so their addresses are registered with one frame
// as the only dimension.
template <typename T>
void registerPhaseCorrection(tRegistrar& reg, T* ps, tEntry* pRe, tEntry* pIm)
{
    *pRe = reg.add(true, &ps->cDivDetPhasecorr.re, ps->psMemManagement, "cDivDetPhasecorr.re",
                   "Phase correction, real part", kPar, kFloat, kLin, kTime, {{TOVIX_SAL_AXIS_FRAME, 1}});
    *pIm = reg.add(true, &ps->cDivDetPhasecorr.im, ps->psMemManagement, "cDivDetPhasecorr.im",
                   "Phase correction, imagninary part", kPar, kFloat, kLin, kTime, {{TOVIX_SAL_AXIS_FRAME, 1}});
}

// The ratios are members of the canceller itself, yet both constructors call this only when the
// noise estimators are there. addRatioScenarios stands under the same condition; moving one call
// means moving the other.
template <typename T>
void registerRatios(tRegistrar& reg, T* ps, std::initializer_list<tTovixAlgCoreSalDim> micK, tEntry* pRatio,
                    tEntry* pSmoothed)
{
    *pRatio = reg.addSignal(true, ps->ppfRatioErrToMic, ps->psMemManagement, "ppfRatioErrToMic",
                            "Ratio error to microphone signal", kFreq, micK);
    *pSmoothed = reg.addSignal(true, ps->ppfRatioErrToMicSmoothed, ps->psMemManagement, "ppfRatioErrToMicSmoothed",
                               "Ratio error to microphone signal, smoothed", kFreq, micK);
}

// bStep goes in as the condition for the registration. Both rows are used later only in scenarios
// that are built under bStep as well.
template <typename T>
void registerErrorAndCoupling(tRegistrar& reg, T* ps, bool bStep, std::initializer_list<tTovixAlgCoreSalDim> micK,
                              std::initializer_list<tTovixAlgCoreSalDim> micChK, tEntry* pError, tEntry* pCoupling)
{
    *pError = reg.addSignal(bStep, ps->ppfUndistortedErrorSignal, ps->psMemManagement, "ppfUndistortedErrorSignal",
                            "Undistorted error signal", kFreq, micK);
    *pCoupling = reg.addSignal(bStep, ps->pppfCouplingFactors, ps->psMemManagement, "pppfCouplingFactors",
                               "Coupling factor", kFreq, micChK);
}

// Both buffers exist in every configuration; registered always, so that
// their scenarios never miss them.
template <typename T>
void registerDelayAndNorm(tRegistrar& reg, T* ps, std::initializer_list<tTovixAlgCoreSalDim> micLspK, tEntry* pDelay,
                          tEntry* pNorm)
{
    *pDelay = reg.addSignal(true, ps->ppfEstimatedDelayOfLspOutSignal, ps->psMemManagement,
                            "ppfEstimatedDelayOfLspOutSignal", "Estimated delay", kTime,
                            {{TOVIX_SAL_AXIS_MICROPHONE, ps->iNumMics}, {TOVIX_SAL_AXIS_LOUDSPEAKER, ps->iNumLsps}});
    *pNorm = reg.add(true, ps->pppfSignalNorm, ps->psMemManagement, "pppfSignalNorm",
                     "Uncorrelated loudspeaker component norm", kSig, kFloat, TOVIX_SAL_SCALE_POWER, kFreq, micLspK);
}

// The error estimator's smoothed magnitudes and noise estimate; the
// second magnitude's description differs between the cancellers.
void registerErrorMagnitudes(tRegistrar& reg, tTovixAlgCoreCommonNoiseestBasicExtended* psErrMic,
                             std::initializer_list<tTovixAlgCoreSalDim> micK, const char* pcSecond, tEntry* pRows)
{
    // pRows must have room for three consecutive entries: &row[5] fills rows 5 to 7 in one
    // constructor, &row[8] fills rows 8 to 10 in the other. The buffers and the memory management
    // both come from the estimator, not from the canceller.
    pRows[0] = reg.addSignal(true, psErrMic->ppfSmoothedMag1, psErrMic->psMemManagement, "ppfSmoothedMag1",
                             "Error signal smoothed magnitude", kFreq, micK);
    pRows[1] = reg.addSignal(true, psErrMic->ppfSmoothedMag2, psErrMic->psMemManagement, "ppfSmoothedMag2", pcSecond,
                             kFreq, micK);
    pRows[2] = reg.addSignal(true, psErrMic->ppfNoiseEstMag, psErrMic->psMemManagement, "ppfNoiseEstMag",
                             "Noise estimate of error or local speech", kFreq, micK);
}

// The pairs' responses in one scenario, the first one shown.
void addResponseScenario(tovix_plot_registration::tScenarios& sc, const std::vector<tEntry>& pairs, T_INT iFirstLength)
{
    TovixPlotterScenario* p = sc.make("Estimated frequency response");
    for (const tEntry& e : pairs)
        sc.add(p, e);
    // iFirstLength has to be the lag count of the pair (0, 0), the first entry added in the loop
    // above; another pair's length may differ.
    tovixShowFirstResponseByLag(p, iFirstLength);
}

// The ratio scenarios and the noise injection counter.
void addRatioScenarios(tovix_plot_registration::tScenarios& sc, const tEntry& ratio, const tEntry& smoothed,
                       const tEntry& counter)
{
    sc.add(sc.make("Ratio error to mic"), ratio);
    sc.add(sc.make("Ratio error to mic (smoothed)"), smoothed);
    TovixPlotterScenario* p = sc.make("Noise injection counter");
    sc.add(p, counter, 0);
    // The lower limit lies below zero so that a counter at 0 is drawn inside the frame and not on
    // its edge.
    p->setYAxisLinMin(-1.0f);
    p->setYAxisLinMax(500.0f);
}

// The last scenarios: delay, norm, phase correction.
void addClosingScenarios(tovix_plot_registration::tScenarios& sc, const tEntry& delay, const tEntry& norm,
                         const tEntry& phaseRe, const tEntry& phaseIm)
{
    TovixPlotterScenario* p = sc.make("Delay estimate");
    sc.add(p, delay, 0);
    p->setYAxisLinMin(0.0f);
    p->setYAxisLinMax(15.0f);
    p = sc.make("Signal norm");
    sc.add(p, norm);
    // The norm is registered on a power scale, unlike the other rows in this helper, so the limits
    // set are those of the logarithmic axis.
    p->setYAxisLogMin(-100.0f);
    p->setYAxisLogMax(20.0f);
    p = sc.make("Div det phase corr");
    sc.add(p, phaseRe);
    sc.add(p, phaseIm);
}

}  // namespace

TovixAlgstructSpeechenhIccFeedbcanc::TovixAlgstructSpeechenhIccFeedbcanc(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc,
                                                                         TovixPlotterCategory* pParent)
    : m_psFeedbcanc(psFeedbcanc)
{
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = psFeedbcanc;
    // Created ahead of the registrations, so the category is there even if one of them fails; this
    // constructor then adds no scenario to it.
    m_pCategory = new TovixPlotterCategory(QString::fromLatin1(kCategory), pParent, true, nullptr);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const bool bStep = ps->bEnabledStepsizeControl != 0;
    // The array behind a braced initializer_list lives as long as the list variable, here to the
    // end of the constructor. Passing the list by value does not copy that array, so the helpers
    // may read it during the call, but nothing may hold on to the list afterwards.
    const std::initializer_list<tTovixAlgCoreSalDim> kMicK2 = {{TOVIX_SAL_AXIS_MICROPHONE, M},
                                                                {TOVIX_SAL_AXIS_SUBBAND, K}};
    const std::initializer_list<tTovixAlgCoreSalDim> kLspK2 = {{TOVIX_SAL_AXIS_CHANNEL, L},
                                                                {TOVIX_SAL_AXIS_SUBBAND, K}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMicChK = {
        {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_CHANNEL, L}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    // Same extents as kMicChK, but the middle axis is labelled loudspeaker instead of channel.
    // Both describe M * L * K values, for example 2 * 3 * 64 = 384.
    const std::initializer_list<tTovixAlgCoreSalDim> kMicLspK = {
        {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    // The noise estimators exist exactly with bEnabledNoiseest.
    tTovixAlgCoreCommonNoiseestBasicExtended* psErrMic = ps->bEnabledNoiseest ? ps->psNoiseestErrMic : nullptr;
    tTovixAlgCoreCommonNoiseestBasic* psErrUncorr = ps->bEnabledNoiseest ? ps->psNoiseestErrUncorr : nullptr;
    tTovixAlgCoreCommonNoiseestBasic* psLsp = ps->bEnabledNoiseest ? ps->psNoiseestLsp : nullptr;
    tTovixAlgCoreCommonNoiseestBasic* psLspUncorr = ps->bEnabledNoiseest ? ps->psNoiseestLspUncorr : nullptr;
    // All four estimators or none: with the switch off the pointers are not read at all, and a
    // single null among them drops every noise row and the scenarios built from those rows. This
    // also guards the dereferences in the block below.
    const bool bNoise = psErrMic != nullptr && psErrUncorr != nullptr && psLsp != nullptr && psLspUncorr != nullptr;

    tRegistrar reg(ps->fSampleRate, ps->iFrameshift);
    const std::vector<tEntry> pairs = registerPairs(reg, ps, ps->ppiImpRespLengthInFramesSubsampled);
    // Rows 2 to 23 are filled here, while the pairs have their own vector. Rows 5 to 15 get a
    // value only with bNoise and are read only in scenarios under bNoise, so the conditions here
    // and further down must stay in step.
    tEntry row[24];
    registerNoiseInjection(reg, ps, &row[2]);
    registerPhaseCorrection(reg, ps, &row[3], &row[4]);
    if (bNoise)
    {
        registerErrorMagnitudes(reg, psErrMic, kMicK2, "Local speech smoothed magnitude", &row[5]);
        row[8] = reg.addSignal(true, psErrUncorr->ppfSmoothedMag, psErrUncorr->psMemManagement, "ppfSmoothedMag1",
                               "Uncorrelated error signal smoothed magnitude", kFreq, kMicK2);
        row[9] = reg.addSignal(true, psErrUncorr->ppfNoiseEstMag, psErrUncorr->psMemManagement, "ppfNoiseEstMag",
                               "Noise estimate of uncorelated error signal", kFreq, kMicK2);
        registerRatios(reg, ps, kMicK2, &row[10], &row[11]);
        // Rows 12 and 14 carry the same name, as do rows 13 and 15, because the two estimators are
        // of the same type. The descriptions tell the loudspeaker signals from the uncorrelated
        // ones.
        row[12] = reg.addSignal(true, psLsp->ppfSmoothedMag, psLsp->psMemManagement, "ppfSmoothedMag",
                                "Loudspeaker signals short-term magnitude", kFreq, kLspK2);
        row[13] = reg.addSignal(true, psLsp->ppfNoiseEstMag, psLsp->psMemManagement, "ppfNoiseEstMag",
                                "Loudspeaker signals noise estimate", kFreq, kLspK2);
        row[14] = reg.addSignal(true, psLspUncorr->ppfSmoothedMag, psLspUncorr->psMemManagement, "ppfSmoothedMag",
                                "Uncorrelated loudspeaker signals short-term magnitude", kFreq, kLspK2);
        row[15] = reg.addSignal(true, psLspUncorr->ppfNoiseEstMag, psLspUncorr->psMemManagement, "ppfNoiseEstMag",
                                "Uncorrelated loudspeaker signals noise estimate", kFreq, kLspK2);
    }
    row[16] = reg.addSignal(bStep, ps->pppfSmoothedDelayedLspOut, psMem, "pppfSmoothedDelayedLspOut",
                            "Smoothed loudspeaker signal", kFreq, kMicChK);
    row[17] = reg.addSignal(bStep, ps->ppfStepSizeMatrix, psMem, "ppfStepSizeMatrix", "Step size", kFreq, kMicK2);
    // Row 17 has one step size per microphone and subband, this one also has one per loudspeaker;
    // they go to the common and the individual step size scenario.
    row[18] = reg.addSignal(bStep, ps->pppfStepSizeMatrix, psMem, "pppfStepSizeMatrix", "Step size", kFreq, kMicLspK);
    row[19] = reg.addSignal(bStep, ps->ppfSmoothedEstFeedbackComponent, psMem, "ppfSmoothedEstFeedbackComponent",
                            "Estimated feedback signal", kFreq, kMicK2);
    registerErrorAndCoupling(reg, ps, bStep, kMicK2, kMicChK, &row[20], &row[21]);
    registerDelayAndNorm(reg, ps, kMicLspK, &row[22], &row[23]);
    // The registrar is asked once after all registrations instead of after each. On failure the
    // scenarios are skipped altogether, so none of them is built on an incomplete set of rows, and
    // m_bComplete is not set.
    if (reg.failed())
        return;

    tovix_plot_registration::tScenarios sc(m_pCategory);
    addResponseScenario(sc, pairs, ps->ppiImpRespLengthInFramesSubsampled[0][0]);
    TovixPlotterScenario* p = nullptr;
    if (bNoise)
    {
        p = sc.make("Magnitude and noise estimates");
        // The list gives the order of adding, which is not the index order: error magnitudes and
        // their noise, loudspeaker magnitude and noise, then the uncorrelated signals of both.
        for (int r : {5, 6, 7, 12, 13, 8, 9, 14, 15})
            sc.add(p, row[r]);
        addRatioScenarios(sc, row[10], row[11], row[2]);
    }
    // Both conditions are needed: row 5 comes from the error estimator, the other rows of these
    // two scenarios from the step size control.
    if (bStep && bNoise)
    {
        p = sc.make("Stepsize control (common)");
        for (int r : {16, 17, 19, 20, 5, 21})
            sc.add(p, row[r], r == 17 ? 0 : -1);
        // Leaves a margin of 0.1 on both sides of the range 0 to 1, so that curves at either end
        // do not lie on the frame.
        p->setYAxisLinMin(-0.1f);
        p->setYAxisLinMax(1.1f);
        p = sc.make("Stepsize control (individual)");
        const int s = sc.add(p, row[18], 0);
        p->setYAxisLinMin(-0.1f);
        p->setYAxisLinMax(1.1f);
        // s is what sc.add returned for the individual step sizes; a negative value is not used as
        // a signal index, and the distribution is left out.
        if (s >= 0)
            p->distributeSignals(M, s, -1, -1, -1, -1, -1);
    }
    // Rows 3, 4, 22 and 23 are registered in every configuration, so these scenarios need no
    // condition.
    addClosingScenarios(sc, row[22], row[23], row[3], row[4]);
    m_bComplete = true;
}

TovixAlgstructSpeechenhIccCombCanc::TovixAlgstructSpeechenhIccCombCanc(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                                       TovixPlotterCategory* pParent)
    : m_psCombCanc(psCombCanc)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps = psCombCanc;
    m_pCategory = new TovixPlotterCategory(QString::fromLatin1(kCombinedCategory), pParent, true, nullptr);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const bool bStep = ps->bEnabledStepsizeControl != 0;
    tTovixAlgCoreCommonNoiseestBasicExtended* psErrMic = ps->bEnabledNoiseest ? ps->psNoiseestErrMic : nullptr;
    tTovixAlgCoreCommonNoiseestBasic* psLsp = ps->bEnabledNoiseest ? ps->psNoiseestLsp : nullptr;
    const bool bNoise = psErrMic != nullptr && psLsp != nullptr;
    const std::initializer_list<tTovixAlgCoreSalDim> kMicK = {{TOVIX_SAL_AXIS_MICROPHONE, M},
                                                               {TOVIX_SAL_AXIS_SUBBAND, K}};
    // The external signals' tables have one row per loudspeaker.
    const std::initializer_list<tTovixAlgCoreSalDim> kRefK = {{TOVIX_SAL_AXIS_REFERENCE, L},
                                                               {TOVIX_SAL_AXIS_SUBBAND, K}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMicChK = {
        {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_CHANNEL, L}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMicLspK = {
        {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_SUBBAND, K}};

    // The whole response array only when every pair has the first pair's
    // length: the entry has one lag count for all of them.
    bool bEqualLengths = true;
    // Each length is compared with the first pair's, and once one differs the result stays false:
    // lengths 8, 8, 6, 8 turn it false at the third pair, and the fourth is no longer compared.
    // Element [0][0] is read again further down, so there must be at least one microphone and one
    // loudspeaker.
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            bEqualLengths = bEqualLengths && ps->ppiImpRespLengthInFrames[m][l] == ps->ppiImpRespLengthInFrames[0][0];

    tRegistrar reg(ps->fSampleRate, ps->iFrameshift);
    // The numbering differs from the other constructor: the noise rows are 8 to 13 and the step
    // size rows 14 to 24, so an index cannot be carried over from one to the other.
    tEntry row[27];
    row[1] = reg.add(bEqualLengths, ps->ppppcEstimatedFrequencyResponse, psMem, "ppppcEstimatedFrequencyResponse",
                     "ppppcEstimatedFrequencyResponse", kSig, TOVIX_SAL_TYPE_COMPLEX, kLin, TOVIX_SAL_DOMAIN_COLOR,
                     {{TOVIX_SAL_AXIS_MICROPHONE, M},
                      {TOVIX_SAL_AXIS_REFERENCE, L},
                      {TOVIX_SAL_AXIS_LAG, ps->ppiImpRespLengthInFrames[0][0]},
                      {TOVIX_SAL_AXIS_SUBBAND, K}});
    // Registered even when row 1 is, since the response scenario shows the pairs one by one and
    // the 2D scenario falls back to them when the lengths differ.
    const std::vector<tEntry> pairs = registerPairs(reg, ps, ps->ppiImpRespLengthInFrames);
    registerNoiseInjection(reg, ps, &row[3]);
    row[4] = reg.add(true, ps->ppiVADActive, psMem, "ppiVADActive", "Vad active", kPar, TOVIX_SAL_TYPE_INT, kLin, kFreq,
                     kMicK);
    // This table has one row per loudspeaker, hence kRefK; kMicK would give a wrong extent
    // whenever M and L differ.
    row[5] = reg.add(true, ps->ppiVADActivePhone, psMem, "ppiVADActivePhone", "Vad active phone", kPar,
                     TOVIX_SAL_TYPE_INT, kLin, kFreq, kRefK);
    registerPhaseCorrection(reg, ps, &row[6], &row[7]);
    if (bNoise)
    {
        registerErrorMagnitudes(reg, psErrMic, kMicK, "Mic input smoothed magnitude", &row[8]);
        row[11] = reg.addSignal(true, psLsp->ppfNoiseEstMag, psLsp->psMemManagement, "ppfNoiseEstMag",
                                "Noise estimate of phone signals", kFreq, kRefK);
        registerRatios(reg, ps, kMicK, &row[12], &row[13]);
    }
    row[14] = reg.addSignal(bStep, ps->pppfSmoothedDelayedLspOut, psMem, "pppfSmoothedDelayedLspOut",
                            "Smoothed loudspeaker signal", kFreq, kMicChK);
    row[15] = reg.addSignal(bStep, ps->pppfSmoothedDelayedExternalLspOut, psMem, "pppfSmoothedDelayedExternalLspOut",
                            "Smoothed external loudspeaker signal", kFreq, kMicChK);
    row[16] = reg.addSignal(bStep, ps->pppfSmoothedDelayedIccLspOut, psMem, "pppfSmoothedDelayedIcLspOut",
                            "Smoothed icc loudspeaker signal", kFreq, kMicChK);
    row[17] = reg.addSignal(bStep, ps->ppfStepSizeMatrixExternal, psMem, "ppfStepSizeMatrixExternal",
                            "Step size external", kFreq, kMicK);
    row[18] = reg.addSignal(bStep, ps->pppfStepSizeMatrixIcc, psMem, "ppfStepSizeMatrixIcc", "Step size icc", kFreq,
                            kMicK);
    row[19] = reg.addSignal(bStep, ps->pppfSmoothedEstEcho, psMem, "ppfSmoothedEstFeedbackComponent",
                            "Estimated feedback signal", kFreq, kMicLspK);
    registerErrorAndCoupling(reg, ps, bStep, kMicK, kMicChK, &row[20], &row[21]);
    row[22] = reg.addSignal(bStep, ps->pppfCouplingFactorsLspErr, psMem, "pppfCouplingFactorsLspErr",
                            "Coupling factor Lsp Err", kFreq, kMicChK);
    row[23] = reg.addSignal(bStep, ps->pppfCouplingfactorsEstEchoErr, psMem, "pppfCouplingfactorsEstEchoErr",
                            "Coupling factor est. echo err", kFreq, kMicChK);
    // psCouplfac may be null. All arguments are evaluated before the call, so a false condition in
    // the first one would not keep the second from dereferencing the pointer; that is why it is
    // tested twice.
    row[24] = reg.addSignal(bStep && ps->psCouplfac != nullptr,
                            ps->psCouplfac != nullptr ? ps->psCouplfac->pppfCouplingFactorsLspMic : nullptr, psMem,
                            "pppfCouplingFactorsLspMic", "Coupling factor Lsp. Mic.", kFreq, kMicChK);
    registerDelayAndNorm(reg, ps, kMicLspK, &row[25], &row[26]);
    if (reg.failed())
        return;

    tovix_plot_registration::tScenarios sc(m_pCategory);
    addResponseScenario(sc, pairs, ps->ppiImpRespLengthInFrames[0][0]);
    TovixPlotterScenario* p = sc.make("Estimated frequency responses (2D)");
    // With equal lengths the single entry for the whole array is enough. Otherwise row 1 was
    // registered with a false condition, and the pairs, each with its own lag count, take its
    // place.
    if (bEqualLengths)
        sc.add(p, row[1], 0);
    else
        for (const tEntry& e : pairs)
            sc.add(p, e, 0);
    p->setZLabel(QStringLiteral("Amplitude"));
    p->setYLabel(QStringLiteral("Subband"));
    p->setXLabel(QStringLiteral("Lag"));
    p->setPlotSetting(32);
    if (bNoise)
    {
        p = sc.make("Magnitude and noise estimates");
        for (int r : {8, 9, 10, 11})
            sc.add(p, row[r]);
        addRatioScenarios(sc, row[12], row[13], row[3]);
    }
    if (bStep && bNoise)
    {
        p = sc.make("Stepsize control (common)");
        // Row 24 is the only one in this list that can be missing once bStep and bNoise hold,
        // because it also depends on psCouplfac, so it alone is checked. Rows 17 and 18, the step
        // sizes, are added with 0 and the others with -1.
        for (int r : {14, 16, 15, 17, 18, 19, 20, 8, 21, 24, 22, 23, 13, 4, 5})
            if (r != 24 || row[24].bRegistered)
                sc.add(p, row[r], r == 17 || r == 18 ? 0 : -1);
        p->setYAxisLinMin(-0.1f);
        p->setYAxisLinMax(1.1f);
    }
    addClosingScenarios(sc, row[25], row[26], row[6], row[7]);
    // Reached only if no registration failed and the scenarios have been built, so the flag tells
    // a full set from one cut short by the early return.
    m_bComplete = true;
}
