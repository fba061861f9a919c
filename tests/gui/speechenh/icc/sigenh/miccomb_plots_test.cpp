// The four plot registrars of a seat's microphone combination, run
// directly over the sub-modules of a real type-3 seat: the registered
// entries (name, kind, type, domain, axes and sizes) and scenarios (signals,
// y ranges) as golden tables, and a failed last registration that leaves the
// earlier entries but builds no scenario.

#include "gui/speechenh/icc/sigenh/miccomb_plots.h"

#include <QStringList>

#include <functional>
#include <string>

#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_miccomb_plots_test {

namespace
{

// "name kind/type/domain axis:size ..." of every entry, in registration order.
QStringList entries(const tTovixAlgCoreMemManagement* psMem)
{
    QStringList list;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
    {
        QString line = QStringLiteral("%1 %2/%3/%4").arg(e->pcName).arg(e->iKind).arg(e->iDataType).arg(e->iDomain);
        for (int d = 0; d < e->iNumDims; ++d)
            line += QStringLiteral(" %1:%2").arg(e->piAxes[d]).arg(e->piDims[d]);
        list.prepend(line);
    }
    return list;
}

// "name: signals, lin min..max, log min..max" of the category's scenarios,
// in the order they were made.
QStringList scenarios(const TovixPlotterCategory* pCategory)
{
    QStringList list;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getParent() == pCategory)
        {
            const auto* s = static_cast<const TovixPlotterScenario*>(n);
            QStringList names;
            for (int i = 0; i < s->getNumSignals(); ++i)
                names << s->getSignalDescription(i);
            list.prepend(QStringLiteral("%1: %2, lin %3..%4, log %5..%6")
                             .arg(s->getName(), names.join(QLatin1Char('/')))
                             .arg(double(s->getYAxisLinMin()))
                             .arg(double(s->getYAxisLinMax()))
                             .arg(double(s->getYAxisLogMin()))
                             .arg(double(s->getYAxisLogMax())));
        }
    return list;
}

std::string joined(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

class MiccombPlots : public SigenhGuiTest
{
protected:
    // Seat (1,1) of the fixture: type 3, three microphones of which two are
    // used (U = 2), four blocking frames, three canceller frames.
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* miccomb()
    {
        tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
        EXPECT_NE(ps, nullptr);
        m_psTop = ps;
        return ps != nullptr ? ps->pppsCombpf[1][1]->psMiccomb : nullptr;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_psTop = nullptr;
};

TEST_F(MiccombPlots, RegistrarsRegisterTheirBuffersAndBuildTheirScenarios)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* psM = miccomb();
    ASSERT_NE(psM, nullptr);
    ASSERT_EQ(psM->iNumMicsUsed, 2);
    TovixPlotterCategory* pIcc = plotParent();
    MessageCapture messages;
    struct Case
    {
        const char* pcCategory;
        std::function<bool(TovixPlotterCategory*)> run;
        const tTovixAlgCoreMemManagement* psMem;
        QStringList entries, scenarios;
    };
    // Kinds: 0 signal, 1 parameter; types: 1 int, 2 float, 3 complex;
    // domains: 0 time, 1 frequency; axes: 2 subband, 3 frame, 4 channel,
    // 7 microphone.  Scenario limits "lin -0.2..0.2, log -60..20" are the
    // scenario defaults.
    const Case kCases[] = {
        {"Adaptation control",
         [&](TovixPlotterCategory* c) {
             return registerMiccombAdaptcPlotSignals(psM->psAdaptc, &m_psTop->sTalkerActivity, c, 1, 1)
                 .scenariosBuilt();
         },
         psM->psAdaptc->psMemManagement,
         {"pfNormalizedPowerRatio 0/2/1 2:129", "pfPowerRatio 0/2/1 2:129", "pfMovingAveragePowerRatio 0/2/1 2:129",
          "piVoiceActiveSbb 0/1/1 2:129"},
         {"Voice activity detection: Short term power ratio/Moving average power ratio/Normalized power ratio/"
          "Subband voice activity, lin -0.2..0.2, log -60..20"}},
        {"Blocking matrix",
         [&](TovixPlotterCategory* c) { return registerMiccombBlockPlotSignals(psM->psBlock, c).scenariosBuilt(); },
         psM->psBlock->psMemManagement,
         {"psBlock 0/3/1 4:2 3:4 2:129", "ppcFixedbfFiltered 0/3/1 7:2 2:129", "pfStepsize 1/2/0 4:2"},
         {"Filter coeffitients: Blocking filter, lin -40..40, log -20..20",
          "Filtered beam signal: Blocking matrix filtered beam signal, lin -40..40, log -60..20",
          "Stepsize: Blocking matrix stepsize, lin 0..2, log -60..20"}},
        {"Delay compensation",
         [&](TovixPlotterCategory* c) { return registerMiccombDelayPlotSignals(psM->psDelay, c).scenariosBuilt(); },
         psM->psDelay->psMemManagement,
         {"pfDelayMic 0/2/0 7:3"},
         {"Delay: Delay mic, lin -25..25, log -60..20"}},
        {"Interference cancellation",
         [&](TovixPlotterCategory* c) { return registerMiccombInterfcPlotSignals(psM->psInterfc, c).scenariosBuilt(); },
         psM->psInterfc->psMemManagement,
         {"ppcFilter 0/3/1 4:2 3:3 2:129", "pcFilteredBlockSignal 0/3/1 2:129"},
         {"Filter coeffitients: Interference cancellation filter, lin -40..40, log -40..40",
          "Filtered block signal: Interference cancellation filtered block signal, lin -80..0, log -60..20"}},
    };
    for (const Case& c : kCases)
    {
        TovixPlotterCategory* pCategory =
            new TovixPlotterCategory(QString::fromLatin1(c.pcCategory), pIcc, true, nullptr);
        EXPECT_TRUE(c.run(pCategory)) << c.pcCategory;
        EXPECT_EQ(joined(entries(c.psMem)), joined(c.entries)) << c.pcCategory;
        EXPECT_EQ(joined(scenarios(pCategory)), joined(c.scenarios)) << c.pcCategory;
    }
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_WARNING)) << messages.dump();
}

TEST_F(MiccombPlots, AFailedLastRegistrationCreatesNoScenario)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* psM = miccomb();
    ASSERT_NE(psM, nullptr);
    TovixPlotterCategory* pIcc = plotParent();
    // Each case removes the registrar's last buffer for the call: the
    // earlier entries stay, no scenario is made.
    T_INT** ppiSeatRow = m_psTop->sTalkerActivity.pppiVoiceActiveSbb[1];
    struct Case
    {
        const char* pcCategory;
        std::function<bool(TovixPlotterCategory*)> run;
        const tTovixAlgCoreMemManagement* psMem;
        int iEntries;
    };
    const Case kCases[] = {
        {"Adaptation control",
         [&](TovixPlotterCategory* c) {
             T_INT* pi = ppiSeatRow[1];
             ppiSeatRow[1] = nullptr;
             const bool b =
                 registerMiccombAdaptcPlotSignals(psM->psAdaptc, &m_psTop->sTalkerActivity, c, 1, 1).scenariosBuilt();
             ppiSeatRow[1] = pi;
             return b;
         },
         psM->psAdaptc->psMemManagement, 3},
        {"Blocking matrix",
         [&](TovixPlotterCategory* c) {
             T_FLOAT* pf = psM->psBlock->pfStepsize;
             psM->psBlock->pfStepsize = nullptr;
             const bool b = registerMiccombBlockPlotSignals(psM->psBlock, c).scenariosBuilt();
             psM->psBlock->pfStepsize = pf;
             return b;
         },
         psM->psBlock->psMemManagement, 2},
        {"Delay compensation",
         [&](TovixPlotterCategory* c) {
             T_FLOAT* pf = psM->psDelay->pfDelayMic;
             psM->psDelay->pfDelayMic = nullptr;
             const bool b = registerMiccombDelayPlotSignals(psM->psDelay, c).scenariosBuilt();
             psM->psDelay->pfDelayMic = pf;
             return b;
         },
         psM->psDelay->psMemManagement, 0},
        {"Interference cancellation",
         [&](TovixPlotterCategory* c) {
             tTovixAlgCoreComplex* pc = psM->psInterfc->pcCombpfMiccombInterfcFilteredBlockingSignal;
             psM->psInterfc->pcCombpfMiccombInterfcFilteredBlockingSignal = nullptr;
             const bool b = registerMiccombInterfcPlotSignals(psM->psInterfc, c).scenariosBuilt();
             psM->psInterfc->pcCombpfMiccombInterfcFilteredBlockingSignal = pc;
             return b;
         },
         psM->psInterfc->psMemManagement, 1},
    };
    for (const Case& c : kCases)
    {
        MessageCapture messages;
        TovixPlotterCategory* pCategory =
            new TovixPlotterCategory(QString::fromLatin1(c.pcCategory), pIcc, true, nullptr);
        EXPECT_FALSE(c.run(pCategory)) << c.pcCategory;
        EXPECT_EQ(entries(c.psMem).size(), c.iEntries) << c.pcCategory;
        EXPECT_EQ(scenarios(pCategory).size(), 0) << c.pcCategory;
        // The registry reports the refused buffer itself.
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 1) << c.pcCategory << messages.dump();
    }
}

}  // namespace

namespace
{

// Names of the categories directly below pCategory, in tree order.
QStringList childCategories(const TovixPlotterCategory* pCategory)
{
    QStringList list;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (!n->isScenario() && n->getParent() == pCategory)
            list.prepend(n->getName());
    return list;
}

TEST_F(MiccombPlots, TheCombinationRegistersItsOutputsAfterItsSubModules)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* psM = miccomb();
    ASSERT_NE(psM, nullptr);
    ASSERT_EQ(psM->piNumBlockOut[0], 2);
    TovixPlotterCategory* pIcc = plotParent();
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Mic comb"), pIcc, true, nullptr);
    MessageCapture messages;
    registerMiccombPlotSignals plots(psM, &m_psTop->sTalkerActivity, pCategory, 1, 1);
    EXPECT_TRUE(plots.scenariosBuilt());
    EXPECT_NE(plots.delayPlots(), nullptr);
    EXPECT_NE(plots.blockPlots(), nullptr);
    EXPECT_NE(plots.interfcPlots(), nullptr);
    ASSERT_NE(plots.adaptcPlots(), nullptr);
    EXPECT_TRUE(plots.adaptcPlots()->scenariosBuilt());
    QStringList categories = childCategories(pCategory);
    categories.sort();
    EXPECT_EQ(joined(categories),
              joined({"Adaptation control", "Blocking matrix", "Calibration", "Delay compensation",
                      "Fixed beamformer", "Interference cancellation", "SNR-based combination"}));
    ASSERT_NE(plots.snrcombPlots(), nullptr);
    EXPECT_EQ(plots.snrcombPlots()->registered(), 3);
    // Complex frequency-domain signals: channel (4) x subband (2).
    EXPECT_EQ(joined(entries(psM->psMemManagement)),
              joined({"pcIccSigenhCombpfMicCombBlockOut 0/3/1 4:2 2:129",
                      "pcIccSigenhCombpfMicCombCalibOut 0/3/1 4:2 2:129",
                      "pcIccSigenhCombpfMicCombFixedbfOut 0/3/1 2:129"}));
    EXPECT_EQ(joined(scenarios(pCategory)),
              joined({"Blocking matrix output: Blocking matrix output, lin -80..0, log -60..20",
                      "Calibration output: Calibration output, lin -80..0, log -60..20",
                      "Fixed beamformer output: Fixed beamformer output, lin -80..0, log -60..20"}));
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

TEST_F(MiccombPlots, AFailedOutputRegistrationLeavesTheSubModulesButBuildsNoOutputScenario)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* psM = miccomb();
    ASSERT_NE(psM, nullptr);
    TovixPlotterCategory* pIcc = plotParent();
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Mic comb"), pIcc, true, nullptr);
    tTovixAlgCoreComplex** ppc = psM->ppcMiccombBlockOut;
    psM->ppcMiccombBlockOut = nullptr;
    MessageCapture messages;
    registerMiccombPlotSignals plots(psM, &m_psTop->sTalkerActivity, pCategory, 1, 1);
    psM->ppcMiccombBlockOut = ppc;
    EXPECT_FALSE(plots.scenariosBuilt());
    EXPECT_TRUE(scenarios(pCategory).isEmpty());
    EXPECT_TRUE(entries(psM->psMemManagement).isEmpty());
    ASSERT_NE(plots.blockPlots(), nullptr);
    EXPECT_TRUE(plots.blockPlots()->scenariosBuilt());
    EXPECT_TRUE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

}  // namespace

namespace
{

TEST_F(MiccombPlots, TheSnrCombinerOffersItsMicrophoneScoresAndActivity)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* P = ps->pppsCombpf[0][0]->psMiccomb->psSnrcomb;
    ASSERT_NE(P, nullptr);
    ASSERT_EQ(P->iMicPerTalker, 3);
    TovixPlotterCategory* pIcc = plotParent();
    MessageCapture messages;
    registerMiccombSnrcombPlotSignals plots(P, pIcc, 0, 0);
    EXPECT_EQ(plots.registered(), 3);
    // Parameters (1) in the time domain (0): int, float, bool; axis 15 has
    // no name of its own, 7 is the microphone.
    EXPECT_EQ(joined(entries(P->psMemManagement)),
              joined({"iActiveMicPerTalker_row0_pos0 1/1/0 15:1", "pfQualityScore_row0_pos0 1/2/0 7:3",
                      "pbSpeechActivity_row0_pos0 1/7/0 7:3"}));
    const QString qMax = QString::number(double(P->fQualityMaxSnr));
    EXPECT_EQ(joined(scenarios(plots.category())),
              joined({"Quality score: Microphone quality score/Voice activity detection, lin 0.." + qMax +
                          ", log -60..20",
                      "Active microphone: Active microphone, lin 0..3, log -60..20"}));
    // Microphone k: score on channel 2k, activity on 2k + 1 just below the
    // top; the channels after them are detached.
    TovixPlotterScenario* pQuality = nullptr;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getParent() == plots.category() && n->getName() == "Quality score")
            pQuality = static_cast<TovixPlotterScenario*>(n);
    ASSERT_NE(pQuality, nullptr);
    // As many plot channels as the plotter settings give.
    ASSERT_GT(pQuality->getNumChannels(), 0);
    for (int i = 0; i < pQuality->getNumChannels(); ++i)
    {
        TovixPlotterChannel* c = pQuality->getChannel(i);
        if (i >= 6)
        {
            EXPECT_EQ(c->getSignalIndex(), -1) << i;
            EXPECT_FALSE(c->isActive()) << i;
            continue;
        }
        EXPECT_EQ(c->getSignalIndex(), i % 2) << i;
        ASSERT_NE(c->getDimSelection(0), nullptr) << i;
        EXPECT_EQ(*c->getDimSelection(0), i / 2) << i;
        EXPECT_TRUE(c->isActive()) << i;
        EXPECT_EQ(c->getGainDb(), 0.0) << i;
        EXPECT_DOUBLE_EQ(c->getOffset(), i % 2 == 0 ? 0.0 : double(P->fQualityMaxSnr) - i) << i;
    }
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_miccomb_plots_test
