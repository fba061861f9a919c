/*
 * Registers the echo canceller's buffers for plotting and sorts the resulting entries into
 * scenarios under one category, all within a single constructor. It first reads sizes and enable
 * flags from the canceller, then gets the entries from the registrar, checks once for failure, and
 * only then hands them to the scenarios. The entries are what links the two halves, so a buffer
 * has to be registered above the check before a scenario below it can show it. The canceller must
 * be fully initialised by then, because its sizes, flags and pointers are read once and later
 * changes to them are not followed here.
 */
#include "gui/speechenh/icc/feedbackest/echocanc_plots.h"

#include <initializer_list>
#include <vector>

#include <QString>

#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "gui/speechenh/icc/feedbackest/plot_registration.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

using tovix_plot_registration::tEntry;
using tovix_plot_registration::tRegistrar;

// These shorten the registration calls below. The float type is needed only where add is called
// directly, since addSignal takes no kind, type or scale.
const TovixAlgCoreSalKind kEchocancPlotsSig = TOVIX_SAL_KIND_SIGNAL;
const TovixAlgCoreSalDataType kEchocancPlotsFloat = TOVIX_SAL_TYPE_FLOAT;
const TovixAlgCoreSalScale kEchocancPlotsLin = TOVIX_SAL_SCALE_LINEAR;
const int kEchocancPlotsFreq = TOVIX_SAL_DOMAIN_FREQUENCY;
const int kEchocancPlotsTime = TOVIX_SAL_DOMAIN_TIME;
const int kSub = TOVIX_SAL_DOMAIN_SUBBAND;
const int kLinear = 0;  // display modes
const int kDb = 2;

// Entries of one pair of reference and microphone, kept so that the scenarios can be filled after
// the failure check. shadow keeps its default-constructed value if the shadow filters are off or
// their array is null.
struct tPair
{
    tEntry filters, norm, shadow;
};

}  // namespace

TovixAlgstructSpeechenhIccEchocanc::TovixAlgstructSpeechenhIccEchocanc(tTovixAlgCoreSpeechenhIccEchocanc* psEchocanc,
                                                                       TovixPlotterCategory* pParent)
    : m_psEchocanc(psEchocanc)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps = psEchocanc;
    // The category is created before any buffer is registered, so it exists even when registration
    // fails; it then holds no scenario from here.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Echo cancelation"), pParent, true, nullptr);
    // The axis lists below are built from these extents, so they have to match the allocated
    // arrays: a larger value would describe elements beyond a buffer.
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    const int S = ps->iNumSubbandsShadowFilters, B = ps->iNumMelbands;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const bool bStep = ps->bEnabledStepsizeControl != 0;
    const bool bNoise = ps->bEnabledNoiseest != 0;
    const bool bShadow = ps->bEnabledShadowFilters != 0;
    const bool bLocal = ps->bEnabledLocalSpeechDetection != 0;
    // Coupling factors and delay count only together with the step-size control. With
    // bEnabledDelayEstimation set but bEnabledStepsizeControl zero, bDelay is false and the delay
    // buffer is not asked for.
    const bool bCoupling = bStep && ps->bEnabledCouplingFactors;
    const bool bDelay = bStep && ps->bEnabledDelayEstimation;
    tTovixAlgCoreCommonNoiseestBasicExtended* psLocal = bNoise ? ps->psNoiseestLocal : nullptr;
    tTovixAlgCoreCommonNoiseestBasic* psRemote = bNoise ? ps->psNoiseestRemote : nullptr;
    // Extents go outermost first, in the order in which the pointer levels are indexed, so a
    // buffer used as [microphone][subband] takes kMicK. The lists are named locals because an
    // initializer_list does not own its elements: the array behind it lives as long as the list it
    // was initialised with, here until the constructor ends.
    const std::initializer_list<tTovixAlgCoreSalDim> kMicK = {{TOVIX_SAL_AXIS_MICROPHONE, M},
                                                               {TOVIX_SAL_AXIS_SUBBAND, K}};
    // The channel axis has R entries, one for each reference; only the four-dimensional filter
    // entry names this extent as a reference axis.
    const std::initializer_list<tTovixAlgCoreSalDim> kChK = {{TOVIX_SAL_AXIS_CHANNEL, R}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMicChK = {
        {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_CHANNEL, R}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMicS = {{TOVIX_SAL_AXIS_MICROPHONE, M},
                                                               {TOVIX_SAL_AXIS_SUBBAND, S}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMicB = {{TOVIX_SAL_AXIS_MICROPHONE, M},
                                                               {TOVIX_SAL_AXIS_SUBBAND, B}};
    const std::initializer_list<tTovixAlgCoreSalDim> kMic = {{TOVIX_SAL_AXIS_MICROPHONE, M}};
    // For single values registered by their address: one element and no axis.
    const std::initializer_list<tTovixAlgCoreSalDim> kOne = {{TOVIX_SAL_AXIS_NONE, 1}};

    tRegistrar reg(ps->fSampleRate, ps->iFrameshift);
    tEntry divergence = reg.add(true, ps->ppiDivergenceCounter, psMem, "ppiDivergenceCounter", "ppiDivergenceCounter",
                                kEchocancPlotsSig, TOVIX_SAL_TYPE_INT, kEchocancPlotsLin, kSub, kMicK);
    // The whole filter array is registered here with all four dimensions for the 2D scenario. The
    // loop below registers the same memory again as slices of lag by subband, one for each pair.
    tEntry allFilters = reg.add(true, ps->ppppcEstimatedFrequencyResponse, psMem, "ppppcEstimatedFrequencyResponse",
                                "ppppcEstimatedFrequencyResponse", kEchocancPlotsSig, TOVIX_SAL_TYPE_COMPLEX,
                                kEchocancPlotsLin, TOVIX_SAL_DOMAIN_COLOR,
                                {{TOVIX_SAL_AXIS_MICROPHONE, M},
                                 {TOVIX_SAL_AXIS_REFERENCE, R},
                                 {TOVIX_SAL_AXIS_LAG, P},
                                 {TOVIX_SAL_AXIS_SUBBAND, K}});
    // Microphones run outside and references inside, so pair (i, j) lies at index i * R + j. With
    // R = 2, microphone 1 and reference 0 give index 2 and a name ending in "_ref0_mic1": the name
    // puts the reference first although the arrays are indexed by microphone first.
    std::vector<tPair> pairs;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < R; ++j)
        {
            tPair pair;
            char pcName[256];
            char pcDescription[256];
            // Both text buffers are refilled for each registration, so every call has to stay
            // behind its own two format calls.
            TovixAlgCoreFormatString(pcName, sizeof(pcName), "ppppcEstimatedFrequencyResponse_ref%d_mic%d", j, i);
            TovixAlgCoreFormatString(pcDescription, sizeof(pcDescription),
                                     "Estimated frequency response reference %d to microphone %d ", j, i);
            pair.filters = reg.add(true, ps->ppppcEstimatedFrequencyResponse[i][j], psMem, pcName, pcDescription,
                                   kEchocancPlotsSig, TOVIX_SAL_TYPE_COMPLEX, kEchocancPlotsLin, kEchocancPlotsFreq,
                                   {{TOVIX_SAL_AXIS_LAG, P}, {TOVIX_SAL_AXIS_SUBBAND, K}});
            TovixAlgCoreFormatString(pcName, sizeof(pcName), "psEchoCanc->Signals.pppfSignalNorm_ref%d_mic%d", j, i);
            TovixAlgCoreFormatString(pcDescription, sizeof(pcDescription), "Norm reference %d to microphone %d ", j, i);
            pair.norm = reg.addSignal(true, ps->pppfSignalNorm[i][j], psMem, pcName, pcDescription, kEchocancPlotsFreq,
                                      {{TOVIX_SAL_AXIS_SUBBAND, K}});
            // This has to be an if and not the first argument of add: the array is indexed while
            // the arguments are evaluated, before add could act on a false condition.
            if (bShadow && ps->ppppcEstimatedFrequencyResponseShadowFitlers != nullptr)
            {
                TovixAlgCoreFormatString(pcName, sizeof(pcName),
                                         "ppppcEstimatedFrequencyResponseShadowFilters_ref%d_mic%d", j, i);
                TovixAlgCoreFormatString(pcDescription, sizeof(pcDescription),
                                         "Estimated frequency response (shadow filters) reference %d to microphone %d ",
                                         j, i);
                // The shadow filters have their own subband count S, but share the number of lags
                // P with the main filters.
                pair.shadow = reg.add(true, ps->ppppcEstimatedFrequencyResponseShadowFitlers[i][j], psMem, pcName,
                                      pcDescription, kEchocancPlotsSig, TOVIX_SAL_TYPE_COMPLEX, kEchocancPlotsLin,
                                      kEchocancPlotsFreq, {{TOVIX_SAL_AXIS_LAG, P}, {TOVIX_SAL_AXIS_SUBBAND, S}});
            }
            pairs.push_back(pair);
        }
    tEntry mag1, mag2, noiseLocal, magRemote, noiseRemote;
    // The arguments read members of psLocal, so the pointer is tested before the calls. Without it
    // the three entries stay default-constructed.
    if (psLocal != nullptr)
    {
        mag1 = reg.addSignal(true, psLocal->ppfSmoothedMag1, psLocal->psMemManagement, "ppfSmoothedMag1",
                             "Error signal smoothed magnitude", kEchocancPlotsFreq, kMicK);
        mag2 = reg.addSignal(true, psLocal->ppfSmoothedMag2, psLocal->psMemManagement, "ppfSmoothedMag2",
                             "Local speech smoothed magnitude", kEchocancPlotsFreq, kMicK);
        noiseLocal = reg.addSignal(true, psLocal->ppfNoiseEstMag, psLocal->psMemManagement, "ppfNoiseEstMag",
                                   "Noise estimate of error or local speech", kEchocancPlotsFreq, kMicK);
    }
    if (psRemote != nullptr)
    {
        magRemote = reg.addSignal(true, psRemote->ppfSmoothedMag, psRemote->psMemManagement, "ppfSmoothedMag",
                                  "Excitation signals short-term magnitude", kEchocancPlotsFreq, kChK);
        noiseRemote = reg.addSignal(true, psRemote->ppfNoiseEstMag, psRemote->psMemManagement, "ppfNoiseEstMag",
                                    "Excitation signals noise estimate", kEchocancPlotsFreq, kChK);
    }
    // From here on the condition is passed as the first argument. That is enough because the calls
    // only read pointer members of ps or take an address in it, and do not index a buffer that a
    // switched-off part may lack.
    tEntry rad = reg.addSignal(ps->bEnabledRad != 0, ps->ppfRemoteVoiceActivity, psMem, "ppfRemoteVoiceActivity",
                               "Remote voice activity", kEchocancPlotsFreq, kChK);
    tEntry excitation = reg.addSignal(bStep, ps->pppfSmoothedDelayedExcitationSignals, psMem,
                                      "pppfSmoothedDelayedExcitationSignals", "Smoothed excitation signal", kSub,
                                      kMicChK);
    tEntry stepSize = reg.addSignal(bStep, ps->ppfStepSizeMatrix, psMem, "ppfStepSizeMatrix", "Step size",
                                    kEchocancPlotsFreq, kMicK);
    tEntry estEcho = reg.addSignal(bStep, ps->ppfSmoothedEstEchocomponent, psMem, "ppfSmoothedEstEchocomponent",
                                   "Estimated echo signal", kEchocancPlotsFreq, kMicK);
    tEntry couplingLsp = reg.addSignal(bCoupling, ps->pppfCouplingFactorsLspMic, psMem, "pppfCouplingFactorsLspMic",
                                       "Coupling factor loudspeaker", kEchocancPlotsFreq, kMicChK);
    tEntry couplingMic = reg.addSignal(bCoupling, ps->ppfCouplingFactorsMic, psMem, "ppfCouplingFactorsMic",
                                       "Coupling factor microphone", kEchocancPlotsFreq, kMicK);
    tEntry delay = reg.addSignal(bDelay, ps->ppfEstimatedDelayOfExcitationSignal, psMem,
                                 "ppfEstimatedDelayOfExcitationSignal", "Estimated delay", kEchocancPlotsTime,
                                 {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_CHANNEL, R}});
    tEntry shadowError = reg.addSignal(bShadow, ps->ppfSmoothedErrorShadowFilters, psMem,
                                       "ppfSmoothedErrorShadowFilters", "Smoothed excitation signal",
                                       kEchocancPlotsFreq, kMicS);
    tEntry shadowStep = reg.addSignal(bShadow, ps->ppfStepSizeMatrixShadowFilters, psMem,
                                      "ppfStepSizeMatrixShadowFilters", "Stepsize", kEchocancPlotsFreq, kMicS);
    tEntry melMic = reg.addSignal(bLocal, ps->ppfMicrophoneInMelLog, psMem, "ppfMicrophoneInMelLog",
                                  "Microphone mel spectrum", kSub, kMicB);
    tEntry melEcho = reg.addSignal(bLocal, ps->ppfEstimatedEchoInMelLog, psMem, "ppfEstimatedEchoInMelLog",
                                   "Echo mel spectrum", kSub, kMicB);
    tEntry melNoise = reg.addSignal(bLocal, ps->ppfNoiseEstMicInMelLog, psMem, "ppfNoiseEstMicInMelLog",
                                    "Noise mel spectrum", kSub, kMicB);
    // Registered through add so that the dB scale can be named. The overestimation scenario shows
    // this entry with kDb to match, while the other four there use kLinear.
    tEntry overEst =
        reg.add(bLocal, ps->pfResidualEchoOverEst, psMem, "pfResidualEchoOverEst", "Residual echo overestimation",
                kEchocancPlotsSig, kEchocancPlotsFloat, TOVIX_SAL_SCALE_DB, kEchocancPlotsTime, kMic);
    // The two thresholds are plain members of the canceller, so the registration refers to
    // addresses inside the struct and holds only while the struct stays where it is.
    tEntry noSpeechThr = reg.addSignal(bLocal, &ps->fEchoOverEstNoSpeechThreshold, psMem,
                                       "fEchoOverEstNoSpeechThreshold", "Full suppression threshold",
                                       kEchocancPlotsTime, kOne);
    tEntry partialThr = reg.addSignal(bLocal, &ps->fEchoOverEstPartialThreshold, psMem, "fEchoOverEstPartialThreshold",
                                      "Partial suppression threshold", kEchocancPlotsTime, kOne);
    tEntry distance = reg.addSignal(bLocal, ps->pfDistanceDelta, psMem, "pfDistanceDelta", "Distance delta",
                                    kEchocancPlotsTime, kMic);
    tEntry weighting = reg.addSignal(bLocal, ps->pfNormalizedWeighting, psMem, "pfNormalizedWeighting",
                                     "Normalized weight", kEchocancPlotsTime, kMic);
    // One check covers all registrations, so it has to stay behind the last of them and ahead of
    // the first scenario. The early return also skips the line that sets m_bComplete.
    if (reg.failed())
    {
        TovixAlgCoreMessage("Echo cancellation: a buffer could not be registered for plotting; the echo "
                            "cancellation plots are not offered.",
                            2);
        return;
    }

    tovix_plot_registration::tScenarios sc(m_pCategory);
    // p is reused: each make yields the scenario that the following add and axis calls refer to,
    // so these have to come before the next make.
    TovixPlotterScenario* p = nullptr;
    if (bNoise)
    {
        p = sc.make("Magnitude and noise estimates");
        sc.add(p, mag1);
        sc.add(p, mag2);
        sc.add(p, noiseLocal);
    }
    // The activity is registered on bEnabledRad alone, but the scenario needs bNoise as well
    // because its other two entries come from the remote noise estimation.
    if (bNoise && ps->bEnabledRad)
    {
        p = sc.make("Remote voice activity");
        sc.add(p, magRemote);
        sc.add(p, noiseRemote);
        sc.add(p, rad, kLinear);
        p->setYAxisLinMin(-0.5f);
        p->setYAxisLinMax(1.5f);
    }
    if (bLocal)
    {
        p = sc.make("Local speech detection");
        sc.add(p, melMic, kLinear);
        sc.add(p, melEcho, kLinear);
        sc.add(p, melNoise, kLinear);
        // Both axes get the same window, -80 to 20, so the visible range does not depend on which
        // of the two is in use.
        p->setYAxisLinMin(-80.0f);
        p->setYAxisLinMax(20.0f);
        p->setYAxisLogMin(-80.0f);
        p->setYAxisLogMax(20.0f);
    }
    // bNoise is part of the condition because mag1 comes from the local noise estimation. The
    // coupling entries hang on the narrower bCoupling, so sc.add can also be handed entries whose
    // registration was switched off.
    if (bStep && bNoise)
    {
        p = sc.make("Stepsize control");
        sc.add(p, excitation);
        sc.add(p, stepSize, kLinear);
        sc.add(p, estEcho);
        sc.add(p, mag1);
        sc.add(p, couplingLsp);
        sc.add(p, couplingMic);
    }
    if (ps->bEnabledDelayEstimation)
    {
        p = sc.make("Delay estimate");
        sc.add(p, delay);
        p->setYAxisLinMin(0.0f);
        p->setYAxisLinMax(30.0f);
    }
    p = sc.make("Divergence Counter");
    sc.add(p, divergence, kLinear);
    p->setYAxisLinMin(0.0f);
    p->setYAxisLinMax(15.0f);
    if (bShadow)
    {
        p = sc.make("Shadow filter");
        sc.add(p, shadowError);
        sc.add(p, shadowStep);
    }
    // All four entries also appear in the step-size scenario. A buffer is registered once and its
    // entry can then go into several scenarios.
    if (ps->bEnabledEnclosureDislocationDetection)
    {
        p = sc.make("Enclosure dislocation detection");
        sc.add(p, excitation);
        sc.add(p, mag1);
        sc.add(p, couplingMic);
        sc.add(p, couplingLsp);
    }
    if (bLocal)
    {
        p = sc.make("Overestimation analysis");
        sc.add(p, noSpeechThr, kLinear);
        sc.add(p, partialThr, kLinear);
        sc.add(p, distance, kLinear);
        sc.add(p, weighting, kLinear);
        sc.add(p, overEst, kDb);
        // Unlike in the local speech scenario, the linear and logarithmic limits differ here, with
        // four entries shown linearly and one in dB.
        p->setYAxisLinMin(-1.0f);
        p->setYAxisLinMax(20.0f);
        p->setYAxisLogMin(-10.0f);
        p->setYAxisLogMax(150.0f);
    }
    p = sc.make("Estimated frequency responses");
    for (const tPair& pair : pairs)
    {
        sc.add(p, pair.filters, kLinear);
        // The shadow filters are drawn beside the main ones only when enclosure dislocation
        // detection is on too, which is narrower than the condition for registering them. With two
        // microphones and two references the scenario gets four entries, or eight with the shadow
        // filters.
        if (bShadow && ps->bEnabledEnclosureDislocationDetection)
            sc.add(p, pair.shadow, kLinear);
    }
    p->setYAxisLinMin(0.0f);
    p->setYAxisLinMax(10.0f);
    p = sc.make("Norms");
    for (const tPair& pair : pairs)
        sc.add(p, pair.norm, kLinear);
    p = sc.make("Estimated frequency responses (2D)");
    sc.add(p, allFilters, kLinear);
    // The x and y labels name the two inner dimensions of the entry, lag and subband.
    p->setZLabel(QStringLiteral("Amplitude"));
    p->setYLabel(QStringLiteral("Subband"));
    p->setXLabel(QStringLiteral("Lag"));
    p->setPlotSetting(32);
    // Has to stay the last statement, so that the flag is true only once the last scenario has
    // been filled.
    m_bComplete = true;
}
