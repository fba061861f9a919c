/*
 * Makes the internal buffers of the microphone combination visible in the plotter. Each
 * constructor first registers buffers with the signal registry under the module's memory context,
 * sample rate and frame shift, then creates scenarios that refer to them by the same context and
 * data pointer. registerMiccombPlotSignals is the entry point: it creates the categories, starts
 * one registration object per enabled sub-module and then adds the combination's own outputs.
 * Registration has to come before the scenarios, and apart from the SNR-based part a refused
 * registration ends the constructor before any scenario is made.
 */
#include "gui/speechenh/icc/sigenh/miccomb_plots.h"

#include <QString>

#include <initializer_list>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/miccomb.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// One registration in the module's context with the module's rate and
// frame shift; true when the registry accepted it.
struct tModuleRegistrar
{
    tTovixAlgCoreMemManagement* psMem;
    T_FLOAT fSampleRate;
    int iFrameshift;

    bool add(void* pvData, const char* pcName, const char* pcDescription, TovixAlgCoreSalKind eKind,
             TovixAlgCoreSalDataType eType, TovixAlgCoreSalDomain eDomain,
             std::initializer_list<tTovixAlgCoreSalDim> dims) const
    {
        // The registry reports success as 0, which is turned into true here. The number of
        // dimensions is the length of the list, and the list's array lives only until the calling
        // expression ends.
        return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameshift, eKind, eType,
                                        TOVIX_SAL_SCALE_LINEAR, eDomain, static_cast<int>(dims.size()),
                                        dims.begin()) == 0;
    }
};

TovixPlotterScenario* scenario(const char* pcName, TovixPlotterCategory* pCategory)
{
    return new TovixPlotterScenario(QString::fromLatin1(pcName), pCategory, true, nullptr);
}

}  // namespace

// The three ratios belong to the adaptation control itself, while the voice activity flags are
// read from the talker-activity module, at this seat's row and position. All four are registered
// in the context of the adaptation control so that one scenario can show them together.
registerMiccombAdaptcPlotSignals::registerMiccombAdaptcPlotSignals(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    TovixPlotterCategory* pCategory, int iRow, int iPos)
{
    const tModuleRegistrar reg{ps->psMemManagement, ps->fSampleRate, ps->iFrameshift};
    const int K = ps->iNumSubbands;
    reg.add(ps->pfAdaptcNormalizedPowerRatio, "pfNormalizedPowerRatio", "Normalized power ratio", TOVIX_SAL_KIND_SIGNAL,
            TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_FREQUENCY, {{TOVIX_SAL_AXIS_SUBBAND, K}});
    reg.add(ps->pfAdaptcPowerRatio, "pfPowerRatio", "Short term power ratio", TOVIX_SAL_KIND_SIGNAL,
            TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_FREQUENCY, {{TOVIX_SAL_AXIS_SUBBAND, K}});
    reg.add(ps->pfAdaptcMovingAveragePowerRatio, "pfMovingAveragePowerRatio", "Moving average power ratio",
            TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_FREQUENCY, {{TOVIX_SAL_AXIS_SUBBAND, K}});
    // Each pointer level is tested before it is indexed. If one is missing the result is null and
    // still goes to the registry, whose answer decides whether the scenario is made. The two
    // indexes are not checked here, so they have to fit the talker module's layout.
    T_INT* piVoiceActiveSbb =
        psTalker != nullptr && psTalker->pppiVoiceActiveSbb != nullptr && psTalker->pppiVoiceActiveSbb[iRow] != nullptr
            ? psTalker->pppiVoiceActiveSbb[iRow][iPos]
            : nullptr;
    if (!reg.add(piVoiceActiveSbb, "piVoiceActiveSbb", "Subband voice activity", TOVIX_SAL_KIND_SIGNAL,
                 TOVIX_SAL_TYPE_INT, TOVIX_SAL_DOMAIN_FREQUENCY, {{TOVIX_SAL_AXIS_SUBBAND, K}}))
        return;
    TovixPlotterScenario* pScenario = scenario("Voice activity detection", pCategory);
    // The signals enter the scenario in another order than they were registered: short-term ratio,
    // moving average, normalized ratio, activity.
    pScenario->addSignal(ps->psMemManagement, ps->pfAdaptcPowerRatio);
    pScenario->addSignal(ps->psMemManagement, ps->pfAdaptcMovingAveragePowerRatio);
    pScenario->addSignal(ps->psMemManagement, ps->pfAdaptcNormalizedPowerRatio);
    pScenario->addSignal(ps->psMemManagement, piVoiceActiveSbb);
    m_bScenarios = true;
}

registerMiccombBlockPlotSignals::registerMiccombBlockPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* ps,
                                                                 TovixPlotterCategory* pCategory)
{
    const tModuleRegistrar reg{ps->psMemManagement, ps->fSampleRate, ps->iFrameshift};
    const int K = ps->iNumSubbands;
    // The first entry of the count array wins where the array exists; otherwise the module's own
    // count is used. This number sizes the leading dimension of all three signals below, so it has
    // to match the buffers.
    const int U = ps->piNumBlockOut != nullptr ? ps->piNumBlockOut[0] : ps->iNumBlockOut;
    // Dimensions are listed from the outermost to the innermost. With 2 outputs, 4 frames and 129
    // subbands the signal is described as 2 x 4 x 129 complex values.
    reg.add(ps->ppcCombpfMiccombBlockFilter, "psBlock", "Blocking filter", TOVIX_SAL_KIND_SIGNAL,
            TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_FREQUENCY,
            {{TOVIX_SAL_AXIS_CHANNEL, U}, {TOVIX_SAL_AXIS_FRAME, ps->iNumFrames}, {TOVIX_SAL_AXIS_SUBBAND, K}});
    reg.add(ps->ppcCombpfMiccombBlockFixedbfFiltered, "ppcFixedbfFiltered", "Blocking matrix filtered beam signal",
            TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_FREQUENCY,
            {{TOVIX_SAL_AXIS_MICROPHONE, U}, {TOVIX_SAL_AXIS_SUBBAND, K}});
    // One step size per output channel and none per subband, so it is registered in the time
    // domain and as a parameter. The answer to this last call decides whether the three scenarios
    // follow.
    if (!reg.add(ps->pfStepsize, "pfStepsize", "Blocking matrix stepsize", TOVIX_SAL_KIND_PARAMETER,
                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, U}}))
        return;
    TovixPlotterScenario* pFilter = scenario("Filter coeffitients", pCategory);
    pFilter->addSignal(ps->psMemManagement, ps->ppcCombpfMiccombBlockFilter);
    // Linear and logarithmic display have separate limits, and both pairs are set so that the
    // scenario starts with a useful range in either mode.
    pFilter->setYAxisLinMin(-40.0f);
    pFilter->setYAxisLinMax(40.0f);
    pFilter->setYAxisLogMax(20.0f);
    pFilter->setYAxisLogMin(-20.0f);
    TovixPlotterScenario* pBeam = scenario("Filtered beam signal", pCategory);
    pBeam->addSignal(ps->psMemManagement, ps->ppcCombpfMiccombBlockFixedbfFiltered);
    pBeam->setYAxisLinMin(-40.0f);
    pBeam->setYAxisLinMax(40.0f);
    pBeam->setYAxisLogMax(20.0f);
    pBeam->setYAxisLogMin(-60.0f);
    TovixPlotterScenario* pStep = scenario("Stepsize", pCategory);
    pStep->addSignal(ps->psMemManagement, ps->pfStepsize);
    // The axis covers step sizes from 0 to 2; a larger value lies outside the initial view.
    pStep->setYAxisLinMin(0.0f);
    pStep->setYAxisLinMax(2.0f);
    m_bScenarios = true;
}

// The only signal is one delay value per microphone, so a refused registration leaves the category
// without a scenario.
registerMiccombDelayPlotSignals::registerMiccombDelayPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* ps,
                                                                 TovixPlotterCategory* pCategory)
{
    const tModuleRegistrar reg{ps->psMemManagement, ps->fSampleRate, ps->iFrameshift};
    if (!reg.add(ps->pfDelayMic, "pfDelayMic", "Delay mic", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                 TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_MICROPHONE, ps->iMicPerTalker}}))
        return;
    TovixPlotterScenario* pDelay = scenario("Delay", pCategory);
    pDelay->addSignal(ps->psMemManagement, ps->pfDelayMic);
    // The range is symmetric around zero, which leaves equal room for positive and negative
    // delays.
    pDelay->setYAxisLinMin(-25.0f);
    pDelay->setYAxisLinMax(25.0f);
    m_bScenarios = true;
}

registerMiccombInterfcPlotSignals::registerMiccombInterfcPlotSignals(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* ps, TovixPlotterCategory* pCategory)
{
    const tModuleRegistrar reg{ps->psMemManagement, ps->fSampleRate, ps->iFrameshift};
    const int K = ps->iNumSubbands;
    // The filter is laid out as blocking outputs by frames by subbands. Here the output count is
    // taken directly from the module, without the count array that the blocking matrix looks at
    // first.
    reg.add(ps->pppcCombpfMiccombInterfcFilter, "ppcFilter", "Interference cancellation filter", TOVIX_SAL_KIND_SIGNAL,
            TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_FREQUENCY,
            {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumBlockOut},
             {TOVIX_SAL_AXIS_FRAME, ps->iNumFrames},
             {TOVIX_SAL_AXIS_SUBBAND, K}});
    if (!reg.add(ps->pcCombpfMiccombInterfcFilteredBlockingSignal, "pcFilteredBlockSignal",
                 "Interference cancellation filtered block signal", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                 TOVIX_SAL_DOMAIN_FREQUENCY, {{TOVIX_SAL_AXIS_SUBBAND, K}}))
        return;
    TovixPlotterScenario* pFilter = scenario("Filter coeffitients", pCategory);
    pFilter->addSignal(ps->psMemManagement, ps->pppcCombpfMiccombInterfcFilter);
    pFilter->setYAxisLinMin(-40.0f);
    pFilter->setYAxisLinMax(40.0f);
    pFilter->setYAxisLogMax(40.0f);
    pFilter->setYAxisLogMin(-40.0f);
    TovixPlotterScenario* pBlock = scenario("Filtered block signal", pCategory);
    pBlock->addSignal(ps->psMemManagement, ps->pcCombpfMiccombInterfcFilteredBlockingSignal);
    // The filtered signal gets the range -80 to 0, the same as the outputs of the combination, so
    // the plots can be compared by eye.
    pBlock->setYAxisLinMin(-80.0f);
    pBlock->setYAxisLinMax(0.0f);
    m_bScenarios = true;
}

registerMiccombPlotSignals::registerMiccombPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps,
                                                       tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
                                                       TovixPlotterCategory* pCategory, int iRow, int iPos)
{
    // Gives null for a sub-module that is switched off, so no empty category appears for it.
    auto category = [pCategory](bool bEnabled, const char* pcName) -> TovixPlotterCategory* {
        return bEnabled ? new TovixPlotterCategory(QString::fromLatin1(pcName), pCategory, true, nullptr) : nullptr;
    };
    TovixPlotterCategory* pDelay = category(ps->bEnabledDelay, "Delay compensation");
    // The result is dropped because no registration object fills this category or the one for
    // calibration. The outputs of both are plotted directly under pCategory further down.
    category(ps->bEnabledFixedbf, "Fixed beamformer");
    TovixPlotterCategory* pBlock = category(ps->bEnabledBlock, "Blocking matrix");
    category(ps->bEnabledCalib, "Calibration");
    TovixPlotterCategory* pInterfc = category(ps->bEnabledInterfc, "Interference cancellation");
    TovixPlotterCategory* pAdaptc = category(ps->bEnabledAdaptc, "Adaptation control");
    // The category depends on the switch alone, the registration also on the module pointer. As
    // the switch is part of both tests, the category passed on is never null here or in the three
    // cases below.
    if (ps->bEnabledDelay && ps->psDelay != nullptr)
        m_pDelay.reset(new registerMiccombDelayPlotSignals(ps->psDelay, pDelay));
    if (ps->bEnabledBlock && ps->psBlock != nullptr)
        m_pBlock.reset(new registerMiccombBlockPlotSignals(ps->psBlock, pBlock));
    if (ps->bEnabledInterfc && ps->psInterfc != nullptr)
        m_pInterfc.reset(new registerMiccombInterfcPlotSignals(ps->psInterfc, pInterfc));
    if (ps->bEnabledAdaptc && ps->psAdaptc != nullptr)
        m_pAdaptc.reset(new registerMiccombAdaptcPlotSignals(ps->psAdaptc, psTalker, pAdaptc, iRow, iPos));
    // Gets the parent category, since this class creates a category of its own. Row and position
    // are needed to build its signal names.
    if (ps->bEnabledSnrcomb && ps->psSnrcomb != nullptr)
        m_pSnrcomb.reset(new registerMiccombSnrcombPlotSignals(ps->psSnrcomb, pCategory, iRow, iPos));

    const tModuleRegistrar reg{ps->psMemManagement, ps->fSampleRate, ps->iFrameshift};
    const int K = ps->iNumSubbands;
    // With no count array the blocking output is described with 0 channels. This differs from the
    // blocking matrix registration, which falls back to a count of its own.
    const int iBlockOut = ps->piNumBlockOut != nullptr ? ps->piNumBlockOut[0] : 0;
    const TovixAlgCoreSalDomain eFreq = TOVIX_SAL_DOMAIN_FREQUENCY;
    // The chain stops at the first refusal, so the three scenarios are made together or not at
    // all. If the calibration output is refused, the blocking output is already registered, the
    // fixed beamformer output is not tried, and none of them is shown.
    if (!reg.add(ps->ppcMiccombBlockOut, "pcIccSigenhCombpfMicCombBlockOut", "Blocking matrix output",
                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, eFreq,
                 {{TOVIX_SAL_AXIS_CHANNEL, iBlockOut}, {TOVIX_SAL_AXIS_SUBBAND, K}}) ||
        !reg.add(ps->ppcMiccombCalibOut, "pcIccSigenhCombpfMicCombCalibOut", "Calibration output",
                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, eFreq,
                 {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumMicsUsed}, {TOVIX_SAL_AXIS_SUBBAND, K}}) ||
        !reg.add(ps->pcMiccombFixedbfOut, "pcIccSigenhCombpfMicCombFixedbfOut", "Fixed beamformer output",
                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, eFreq, {{TOVIX_SAL_AXIS_SUBBAND, K}}))
        return;
    // Each title goes with the same pointer that was registered above. The pointers differ in type
    // and are held as void pointers so that one loop can handle them.
    const struct
    {
        const char* pcName;
        void* pvData;
    } outputs[] = {{"Blocking matrix output", ps->ppcMiccombBlockOut},
                   {"Calibration output", ps->ppcMiccombCalibOut},
                   {"Fixed beamformer output", ps->pcMiccombFixedbfOut}};
    for (const auto& o : outputs)
    {
        TovixPlotterScenario* pScenario = scenario(o.pcName, pCategory);
        pScenario->addSignal(ps->psMemManagement, o.pvData);
        pScenario->setYAxisLinMin(-80.0f);
        pScenario->setYAxisLinMax(0.0f);
    }
    m_bScenarios = true;
}

registerMiccombPlotSignals::~registerMiccombPlotSignals() = default;

registerMiccombSnrcombPlotSignals::registerMiccombSnrcombPlotSignals(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps, TovixPlotterCategory* pParent, int iRow, int iPos)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("SNR-based combination"), pParent, true, nullptr);
    const tModuleRegistrar reg{ps->psMemManagement, ps->fSampleRate, ps->iFrameshift};
    const int M = ps->iMicPerTalker;
    // Fills row and position into the format: row 0, position 1 turns the first name into
    // "iActiveMicPerTalker_row0_pos1". The result is a temporary byte array, so its constData() is
    // good only within the call it is passed to.
    auto name = [iRow, iPos](const char* pcFormat) { return QString::asprintf(pcFormat, iRow, iPos).toLatin1(); };
    const TovixAlgCoreSalKind eKind = TOVIX_SAL_KIND_PARAMETER;
    const TovixAlgCoreSalDomain eTime = TOVIX_SAL_DOMAIN_TIME;
    // The active microphone is a single number inside the module struct, registered by its address
    // as a signal of one element. The registrations are nested, so one refusal skips those after
    // it, and m_iRegistered goes up by 0 to 3.
    if (reg.add(&ps->iActiveMicPerTalker, name("iActiveMicPerTalker_row%d_pos%d").constData(), "Active microphone",
                eKind, TOVIX_SAL_TYPE_INT, eTime, {{TOVIX_SAL_AXIS_NONE, 1}}))
    {
        ++m_iRegistered;
        // Without microphones the per-microphone signals are not offered, which keeps a dimension
        // of size 0 away from the registry.
        if (M > 0 && reg.add(ps->pfQualityScore, name("pfQualityScore_row%d_pos%d").constData(),
                             "Microphone quality score", eKind, TOVIX_SAL_TYPE_FLOAT, eTime,
                             {{TOVIX_SAL_AXIS_MICROPHONE, M}}))
        {
            ++m_iRegistered;
            if (reg.add(ps->pbSpeechActivity, name("pbSpeechActivity_row%d_pos%d").constData(),
                        "Voice activity detection", eKind, TOVIX_SAL_TYPE_BOOL, eTime,
                        {{TOVIX_SAL_AXIS_MICROPHONE, M}}))
                ++m_iRegistered;
        }
    }
    TovixPlotterScenario* pQuality = scenario("Quality score", m_pCategory);
    // The order of these two calls matters: the channel setup below addresses the score as signal
    // 0 and the speech activity as signal 1.
    pQuality->addSignal(ps->psMemManagement, ps->pfQualityScore);
    pQuality->addSignal(ps->psMemManagement, ps->pbSpeechActivity);
    pQuality->setYAxisLinMin(0.0f);
    pQuality->setYAxisLinMax(ps->fQualityMaxSnr);
    // Channels are used in pairs, score and activity of one microphone. With M = 2, channels 0 and
    // 1 show microphone 0, channels 2 and 3 show microphone 1, and the rest are switched off. If
    // the plotter has fewer than 2 * M channels, the last microphones are not shown.
    for (int i = 0; i < pQuality->getNumChannels(); ++i)
    {
        if (i >= 2 * M)
        {
            pQuality->setChannelSignal(i, -1);
            pQuality->setChannelActive(i, false);
            continue;
        }
        const bool bScore = i % 2 == 0;
        pQuality->setChannelSignal(i, bScore ? 0 : 1);
        pQuality->setChannelDimSelection(i, 0, bScore ? i / 2 : (i - 1) / 2);
        pQuality->setChannelActive(i, true);
        pQuality->setChannelGainDb(i, 0.0);
        // Activity is 0 or 1 and would lie on top of the scores, so each trace is moved up near
        // the top of the axis. With a maximum of 20, channel 1 runs between 19 and 20 and channel
        // 3 between 17 and 18, which leaves a gap of 1 between them. Scores keep their true
        // height.
        pQuality->setChannelOffset(i, bScore ? 0.0 : double(ps->fQualityMaxSnr) - i);
    }
    TovixPlotterScenario* pActive = scenario("Active microphone", m_pCategory);
    pActive->addSignal(ps->psMemManagement, &ps->iActiveMicPerTalker);
    pActive->setYAxisLinMin(0.0f);
    // The axis grows with the number of microphones. Like the quality range above, it is set once
    // here from the module's values at construction.
    pActive->setYAxisLinMax(static_cast<float>(M));
}
