// Plot registration of the signal-enhancement top and its seats against the
// real signal registry and plot tree: the registered names and sizes and the
// scenarios of the fixture as a golden table, the duplicate "Noise
// reduction" scenarios of seats without postfilter, and a seat whose
// registration chain breaks.

#include "gui/speechenh/icc/sigenh/seat_plots.h"

#include <QStringList>

#include <string>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_seat_plots_test {

namespace
{

// "Context.name[sizes]" of every entry of the context, in registration order.
QStringList entries(const tTovixAlgCoreMemManagement* psMem, const QString& path)
{
    QStringList list;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
    {
        QStringList sizes;
        for (int d = 0; d < e->iNumDims; ++d)
            sizes << QString::number(e->piDims[d]);
        list.prepend(path + QStringLiteral(".") + QString::fromLatin1(e->pcName) + QStringLiteral("[") +
                     sizes.join(QLatin1Char(',')) + QStringLiteral("]"));
    }
    return list;
}

// The top's entries, then those of each seat context, rows in order.
QStringList salTable(const tTovixAlgCoreSpeechenhIccSigenh* ps)
{
    const tTovixAlgCoreMemManagement* psTop = ps->psMemManagement;
    const QString top = QString::fromLatin1(psTop->pcKey);
    QStringList list = entries(psTop, top);
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
        {
            const tTovixAlgCoreMemManagement* m = ps->pppsCombpf[r][p]->psMemManagement;
            list << entries(m, top + QStringLiteral(".") + QString::fromLatin1(m->pcKey));
        }
    return list;
}

// Every scenario of the template tree below the given node (or the whole
// tree for null) as "full name: number of signals".
QStringList scenarios(const QString& prefix)
{
    QStringList list;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getFullName().startsWith(prefix))
            list << n->getFullName() + QStringLiteral(": ") +
                        QString::number(static_cast<TovixPlotterScenario*>(n)->getNumSignals());
    list.sort();
    return list;
}

class SigenhPlots : public SigenhGuiTest
{
};

TEST_F(SigenhPlots, FixtureRegistersTheGoldenSignalsAndScenarios)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
    ASSERT_NE(ps, nullptr);
    MessageCapture messages;
    TovixPlotterCategory* pIcc = plotParent();
    TovixAlgstructSpeechenhIccSigenh object(ps, pIcc);
    const QStringList kSal = {
        "Sigenh.pppfSmoothedMag_icc_mic[1,14,129]",
        "Sigenh.pppfNoiseEstMag_icc_mic[1,14,129]",
    };
    QStringList expected = kSal;
    const int kM[2][2] = {{3, 2}, {3, 3}};
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const QString c = QStringLiteral("Sigenh.CombpfRow%1Pos%2.").arg(r).arg(p);
            const QString s = QStringLiteral("_row%1_pos%2").arg(r).arg(p);
            const int M = kM[r][p];
            expected << c + "ppcMicSignalselOut" + s + QStringLiteral("[%1,129]").arg(M)
                     << c + "ppcMicHeadOriEstSignalselOut" + s + QStringLiteral("[%1,129]").arg(M)
                     << c + "pcMiccombOut" + s + "[129]" << c + "pfMiccombResinterfestOut" + s + "[129]";
            // One delay row per microphone pair row: M = 3 gives sizes 2, 1.
            for (int i = 0; i + 1 < M; ++i)
                expected << c + "ppfIccDelayEst" + s + QStringLiteral("_mic%1[%2]").arg(i).arg(M - 1 - i);
            expected << c + "pfResidualFeedbackEstMag" + s + "[129]" << c + "pfResidualEchoEstMag" + s + "[129]"
                     << c + "pfInstatSpecMag" + s + "[129]" << c + "pbComfortNoiseInjectionTalker" + s + "[129]";
        }
    EXPECT_EQ(salTable(ps).join("\n").toStdString(), expected.join("\n").toStdString());
    // The entries are reachable by their dotted paths.
    for (const char* pcPath :
         {"Tovix.Sigenh.pppfNoiseEstMag_icc_mic", "Tovix.Sigenh.CombpfRow0Pos0.ppfIccDelayEst_row0_pos0_mic1",
          "Tovix.Sigenh.CombpfRow1Pos1.pbComfortNoiseInjectionTalker_row1_pos1"})
        EXPECT_NE(TovixAlgCoreSalFindSignal(psRoot, pcPath), nullptr) << pcPath;
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(
                  TovixAlgCoreSalFindSignal(psRoot, "Tovix.Sigenh.CombpfRow0Pos0.ppfIccDelayEst_row0_pos0_mic0"), 0),
              2);
    EXPECT_NE(std::string(salTable(ps).join("|").toStdString())
                  .find("ppfIccDelayEst_row0_pos0_mic0[2]|"
                        "Sigenh.CombpfRow0Pos0.ppfIccDelayEst_row0_pos0_mic1[1]"),
              std::string::npos);

    // Scenarios: every seat has its four (the delay scenario only with the
    // localisation, seat (0,0)); the noise-reduction scenario sits under the
    // seat's postfilter category, and at the top of the tree for seat (1,0),
    // which has none.  Only the seat's own five signals are registered here.
    const QStringList kScenarios = {
        "ICC.Combiner and postfilter.Delay estimation row 0, pos 0: 2",
        "ICC.Combiner and postfilter.Microphone combiner output row 0, pos 0: 1",
        "ICC.Combiner and postfilter.Microphone combiner output row 0, pos 1: 1",
        "ICC.Combiner and postfilter.Microphone combiner output row 1, pos 0: 1",
        "ICC.Combiner and postfilter.Microphone combiner output row 1, pos 1: 1",
        "ICC.Combiner and postfilter.Postfilter row 0, pos 0.Noise reduction: 8",
        "ICC.Combiner and postfilter.Postfilter row 0, pos 1.Noise reduction: 8",
        "ICC.Combiner and postfilter.Postfilter row 1, pos 1.Noise reduction: 8",
        "ICC.Combiner and postfilter.Residual interference row 0, pos 0: 1",
        "ICC.Combiner and postfilter.Residual interference row 0, pos 1: 1",
        "ICC.Combiner and postfilter.Residual interference row 1, pos 0: 1",
        "ICC.Combiner and postfilter.Residual interference row 1, pos 1: 1",
        "ICC.Combiner and postfilter.Signal selection 1 main output row 0, pos 0: 1",
        "ICC.Combiner and postfilter.Signal selection 1 main output row 0, pos 1: 1",
        "ICC.Combiner and postfilter.Signal selection 1 main output row 1, pos 0: 1",
        "ICC.Combiner and postfilter.Signal selection 1 main output row 1, pos 1: 1",
        "ICC.Combiner and postfilter.Signal selection 2 main output row 0, pos 0: 1",
        "ICC.Combiner and postfilter.Signal selection 2 main output row 0, pos 1: 1",
        "ICC.Combiner and postfilter.Signal selection 2 main output row 1, pos 0: 1",
        "ICC.Combiner and postfilter.Signal selection 2 main output row 1, pos 1: 1",
    };
    QStringList seatScenarios = scenarios("ICC.Combiner");
    // The microphone combinations' own scenarios sit in their categories:
    // the three outputs of every seat, and those of the enabled sub-modules
    // (the SNR-based combiner's at (0,0), the delay at (0,1), all at the GSC
    // seats).
    QStringList miccombScenarios;
    for (int i = seatScenarios.size() - 1; i >= 0; --i)
        if (seatScenarios[i].contains(QStringLiteral(".Microphone combiner row ")))
            miccombScenarios.prepend(seatScenarios.takeAt(i));
    EXPECT_EQ(seatScenarios.join("\n").toStdString(), kScenarios.join("\n").toStdString());
    QStringList kMiccombScenarios;
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const QString c = QStringLiteral("ICC.Combiner and postfilter.Microphone combiner row %1, pos %2.")
                                  .arg(r)
                                  .arg(p);
            if (r == 1)
                kMiccombScenarios << c + "Adaptation control.Voice activity detection: 4";
            kMiccombScenarios << c + "Blocking matrix output: 1";
            if (r == 1)
                kMiccombScenarios << c + "Blocking matrix.Filter coeffitients: 1"
                                  << c + "Blocking matrix.Filtered beam signal: 1" << c + "Blocking matrix.Stepsize: 1";
            kMiccombScenarios << c + "Calibration output: 1";
            if (r == 1 || p == 1)
                kMiccombScenarios << c + "Delay compensation.Delay: 1";
            kMiccombScenarios << c + "Fixed beamformer output: 1";
            if (r == 1)
                kMiccombScenarios << c + "Interference cancellation.Filter coeffitients: 1"
                                  << c + "Interference cancellation.Filtered block signal: 1";
            // The fixed-beamformer seat (0,1) has no SNR-based combiner.
            if (r == 1 || p == 0)
                kMiccombScenarios << c + "SNR-based combination.Active microphone: 1"
                                  << c + "SNR-based combination.Quality score: 2";
        }
    EXPECT_EQ(miccombScenarios.join("\n").toStdString(), kMiccombScenarios.join("\n").toStdString());
    EXPECT_EQ(scenarios("Noise reduction").join("\n").toStdString(), "Noise reduction: 5");
    // The categories of the enabled children of the fixture (no
    // instationarity detection anywhere, no postfilter at (1,0)).
    QStringList categories;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (!n->isScenario() && n->getParent() == object.combpfCategory())
            categories << n->getName();
    categories.sort();
    EXPECT_EQ(
        categories.join("|").toStdString(),
        "Microphone combiner row 0, pos 0|Microphone combiner row 0, pos 1|Microphone combiner row 1, pos 0|"
        "Microphone combiner row 1, pos 1|Postfilter row 0, pos 0|Postfilter row 0, pos 1|Postfilter row 1, pos 1");
    // The delay scenario spans the localisation's maximum delay.
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->getName() == QStringLiteral("Delay estimation row 0, pos 0"))
        {
            const auto* pDelay = static_cast<TovixPlotterScenario*>(n);
            EXPECT_EQ(pDelay->getYAxisLinMax(), ps->pppsCombpf[0][0]->psLoc->fMaxDelay);
            EXPECT_EQ(pDelay->getYAxisLinMin(), -ps->pppsCombpf[0][0]->psLoc->fMaxDelay);
        }
    EXPECT_NE(object.noiseestObject(), nullptr);
    EXPECT_EQ(object.seatPlotObject()->postCategory()->getName().toStdString(), "Postfilter row 1, pos 1");
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

TEST_F(SigenhPlots, SeatsWithoutPostfilterPutNoiseReductionAtTheTopAndAreReportedAsNotUnique)
{
    std::string ini = "EnabledSigenhTalkerSigSel = false\nEnabledSigenhVAD = false\n";
    for (const char* pc : {"Row0Pos0", "Row0Pos1", "Row1Pos0"})
        ini += std::string("EnabledSigenhCombpf") + pc + "Post = false\n";
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(ini);
    ASSERT_NE(ps, nullptr);
    MessageCapture messages;
    TovixAlgstructSpeechenhIccSigenh object(ps, plotParent());
    EXPECT_EQ(scenarios("Noise reduction").join("|").toStdString(),
              "Noise reduction: 5|Noise reduction: 5|Noise reduction: 5");
    EXPECT_EQ(messages.count("Category/Scenario name Noise reduction is not unique!", TOVIX_MESSAGE_WARNING), 2)
        << messages.dump();
}

TEST_F(SigenhPlots, NoiseEstimationOffRegistersNoMagnitudesAndWritesNoSection)
{
    // The seats need the noise estimation, so it goes with them.
    tTovixAlgCoreSpeechenhIccSigenh* ps =
        makeTop("EnabledSigenhCombPost = false\nEnabledSigenhNoiseest = false\nEnabledSigenhTalkerSigSel = false\n");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenhIccSigenh object(ps, plotParent());
    EXPECT_EQ(object.noiseestObject(), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppfSmoothedMag_icc_mic"), nullptr);
    const QString t = object.generateIniText();
    EXPECT_FALSE(t.contains(QStringLiteral("% Noise estimation")));
    EXPECT_FALSE(t.contains(QStringLiteral("Combpf")));
    EXPECT_TRUE(t.contains(QStringLiteral("Enabled Sigenh Comb Post     = false\r\n")));
}

TEST_F(SigenhPlots, ABrokenRegistrationChainBuildsNoSeatScenarios)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat = ps->pppsCombpf[1][1];
    // The residual echo buffer is missing: the chain stops there, the
    // instationary estimate and the comfort flags are not registered.
    T_FLOAT* pfEcho = psSeat->pfResidualEchoEstMagTalker;
    psSeat->pfResidualEchoEstMagTalker = nullptr;
    MessageCapture messages;
    TovixPlotterCategory* pCategory = plotParent();
    registerSigenhCombpfPlotSignals seat(psSeat, &ps->sTalkerActivity, pCategory, 1, 1);
    psSeat->pfResidualEchoEstMagTalker = pfEcho;
    EXPECT_FALSE(seat.registered());
    const QStringList names = entries(psSeat->psMemManagement, QStringLiteral("s"));
    EXPECT_TRUE(names.contains(QStringLiteral("s.pfResidualFeedbackEstMag_row1_pos1[129]")));
    EXPECT_FALSE(names.contains(QStringLiteral("s.pfInstatSpecMag_row1_pos1[129]")));
    EXPECT_FALSE(names.contains(QStringLiteral("s.pbComfortNoiseInjectionTalker_row1_pos1[129]")));
    EXPECT_EQ(scenarios("ICC.Microphone combiner output").size(), 0);
    EXPECT_EQ(scenarios("ICC.Signal").size(), 0);
    // The noise-reduction scenario is built in any case, with what exists:
    // the postfilter's three buffers and the two seat buffers registered.
    EXPECT_EQ(scenarios("ICC.Postfilter row 1, pos 1.Noise reduction").join("").toStdString(),
              "ICC.Postfilter row 1, pos 1.Noise reduction: 5");
    EXPECT_TRUE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_seat_plots_test
