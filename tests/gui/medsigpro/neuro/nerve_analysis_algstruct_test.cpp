// Parameter objects of the nerve analysis: "neuro_nerve_analysis.ini"
// against texts derived by hand from the file's layout, the round trip of
// every written key through the real reader and init into a fresh tree, and
// the file's registration.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/biquad.h"
#include "core/common/offset_removal.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/neuro/nerve_analysis.h"
#include "gui/common/biquad.h"
#include "gui/common/siggen_triggen.h"
#include "gui/medsigpro/neuro/nerve_analysis_algstruct.h"
#include "ini/ini_registry.h"
#include "nerve_gui_fixture.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace
{

const std::string kCrLf = "\r\n";
const QDateTime kWhen(QDate(2023, 1, 2), QTime(3, 4));

std::string rule()
{
    return "%" + std::string(113, '-') + kCrLf;
}

std::string header(const std::string& title)
{
    return rule() + "% " + title + kCrLf + rule();
}

std::string fileHeader()
{
    return rule() + "% ToVIX configuration file --- Settings of the nerve analysis module\r\n% \r\n"
                    "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
                    "% Date of generation: 02.01.2023\r\n% Time of generation: 03:04 h\r\n"
                    "% ToVIX version:      3.4.0\r\n" +
           rule() + kCrLf;
}

// The key padded with blanks to 42 characters, "= " and the value.
std::string line(const std::string& key, const std::string& value)
{
    return key + std::string(key.size() < 42 ? 42 - key.size() : 1, ' ') + "= " + value + kCrLf;
}

std::string switches(const char* pcActive, const char* pcPrepro, const char* pcAverage, const char* pcFilterbank,
                     const char* pcSpeed, const char* pcSiggen, const char* pcLoca)
{
    return fileHeader() + header("Module activation") + line("    Nerv_ana. bActive", pcActive) +
           "% --- Nerve analysis parameters\r\n" + line("bNeuroPrepro", pcPrepro) + line("bNeuroAverage", pcAverage) +
           line("bNeuroFilterbank", pcFilterbank) + line("bNeuroNerveconsp", pcSpeed) +
           line("bNeuroSiggen", pcSiggen) + line("bNeuroNerveloca", pcLoca) + kCrLf;
}

std::string generated(tTovixAlgCoreNeuroNerveAnalysis* ps, TovixPlotterCategory* pRoot)
{
    TovixAlgstructNerveAnalysis object(ps, pRoot);
    return object.iniText(kWhen).toStdString();
}

std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t start = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
    return "expected: " + a.substr(start, 140) + "\nactual:   " + b.substr(start, 140);
}

}  // namespace

// No file: the header, the activation line and the six switches only.
// Every switch on: the pre-processing's section (its switches, the
// detrending length, the low-pass cascade's own section under "Prepro." with
// its channel switches, the notch values and the notch's channel switches
// under "Prepro.2"), the generator's row count and its section under
// "Nerv_ana.Triggen", the averaging's two frequencies (12.5 written "12.5",
// 10 written "10"), the speed's two switches and its sensor distance, then
// an empty line.  Each text also goes to the review folder, where the fuzz
// target's seeds were taken from.
TEST_F(NerveTreeTest, GoldenTexts)
{
    struct Case
    {
        const char* pcName;
        const char* pcIni;
    } cases[] = {{"defaults", nullptr}, {"all_on", kNerveAllOn}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreNeuroNerveAnalysis* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        std::string expected;
        if (c.pcIni == nullptr)
        {
            expected = switches("false", "false", "false", "false", "false", "false", "false") + kCrLf;
        }
        else
        {
            TovixAlgstructCommonBiquad lowpass(ps->psPreprocessing->psLowpass);
            TovixAlgstructCommonSiggenTriggen triggen(ps->psSignalgeneration->psTriggerGenerator);
            expected = switches("true", "true", "true", "true", "true", "true", "true") + header("Preprocessing") +
                       "% --- Preprocessing parameters\r\n" + line("Prepro.bActive", "true") +
                       line("bDetrendEnabled", "true") + line("bLowpassEnabled", "true") +
                       line("bNotchEnabled", "true") + header("Detrending") + line("Detrendinglength", "3") +
                       header("Lowpass") +
                       lowpass
                           .writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("Prepro."),
                                                  QStringLiteral("    "), true, true)
                           .toStdString() +
                       header("Notch 50Hz") + line("fCenterNotch", "50") + line("fDamplingNotch", "0.05") +
                       line("fWidthNotch", "2.5") + line("Prepro.2Channel0 Active", "true") +
                       line("Prepro.2Channel1 Active", "true") + line("Prepro.2Channel2 Active", "true") +
                       header("Signalgeneration ") + line("iNumSiggenOut", "1") +
                       triggen.generateIniText().toStdString() + header("Averaging") + line("fMaxFrequency", "10") +
                       line("fMinFrequency", "12.5") + header("Nerveconduction speed est. ") +
                       line("bSigSelNCSEnabled", "false") + line("bXCorrNCSEnabled", "true") +
                       line("fDistance", "30") + kCrLf;
            // The cascade's section as the reader wants it.
            EXPECT_NE(expected.find("    Prepro.NumBiquads ="), std::string::npos) << expected;
            EXPECT_NE(expected.find("    Prepro.Channel2 Active = true\r\n"), std::string::npos) << expected;
            EXPECT_NE(expected.find("    Nerv_ana.Triggen fPulseRate"), std::string::npos) << expected;
        }
        const std::string text = generated(ps, plotRoot());
        EXPECT_EQ(text, expected) << firstDifference(expected, text);
        EXPECT_EQ(text.find("nan"), std::string::npos);
        const QString file = reviewPicture(QStringLiteral("neuro_nerve_analysis_%1.ini").arg(c.pcName));
        QFile out(file);
        if (!file.isEmpty() && out.open(QIODevice::WriteOnly))
            out.write(QByteArray::fromStdString(text));
    }
}

// Every written key set off its default, written, read by the real reader
// and init into a fresh tree, written again: the same text, and the values
// in the fresh structs.  The low-pass cascade's live section count and
// cutoff (as its tab sets them) come back as "Prepro.NumBiquads" and
// "Prepro.Cutoff"; the trigger generator's keys under "Nerv_ana.Triggen".
// The speed's sensor distance and its signal selection as the tab sets them
// (both outputs moved off the first two channels) come back too, and the
// fresh tree's selection feeds the correlation from the chosen rows.
TEST_F(NerveTreeTest, EveryKeyRoundTripsIntoAFreshTree)
{
    // The first of two equal keys counts: the changes go in front.
    const std::string ini = std::string(
                                "bSigSelNCSEnabled = true\r\nfDamplingNotch = 0.1\r\nfWidthNotch = 4\r\n"
                                "fCenterNotch = 60\r\nfMaxFrequency = 250\r\nNerv_ana.TriggenfAmplitude = 2.5\r\n"
                                "Nerv_ana.TriggenfPulseLength = 0.002\r\nbDetrendEnabled = false\r\n") +
                            kNerveAllOn;
    tTovixAlgCoreNeuroNerveAnalysis* ps = make(ini.c_str());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPreprocessing->psLowpass, nullptr);
    TovixAlgCoreCommonBiquadSetNumBiquads(ps->psPreprocessing->psLowpass, 3);
    ASSERT_EQ(TovixAlgCoreCommonBiquadDesignLowpass(ps->psPreprocessing->psLowpass, 400.0f, kFs), 0);
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* psNcs = ps->psNerveconductionspeed;
    ASSERT_NE(psNcs->psSigsel, nullptr);
    // Defaults: 30 cm, output j from channel j of the one input signal.
    EXPECT_EQ(psNcs->fDistance, 30.0f);
    EXPECT_EQ(psNcs->psSigsel->ppiChannelMapping[0][0], 0);
    EXPECT_EQ(psNcs->psSigsel->ppiChannelMapping[0][1], 1);
    psNcs->fDistance = 12.3f;
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(psNcs->psSigsel, 0, 0, 0, 2), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(psNcs->psSigsel, 0, 1, 0, 0), 0);
    const std::string first = generated(ps, plotRoot());
    // The distance after the two switches, then the selection's section
    // under its key, the reader's spelling with the blanks removed.
    const std::string selection = line("bXCorrNCSEnabled", "true") + line("fDistance", "12.3") +
                                  "NCSSignalSelMedInput Active = true\r\n\r\n"
                                  "% --- Settings for output signal  0\r\n"
                                  "NCSSignalSelMedInput Select Signal   0_ 0 = 0\r\n"
                                  "NCSSignalSelMedInput Select Channel  0_ 0 = 2\r\n\r\n"
                                  "NCSSignalSelMedInput Select Signal   0_ 1 = 0\r\n"
                                  "NCSSignalSelMedInput Select Channel  0_ 1 = 0\r\n\r\n\r\n\r\n";
    EXPECT_NE(first.find(selection), std::string::npos) << first;
    EXPECT_EQ(first.size() - first.find(selection), selection.size()) << "the selection ends the file";
    const QString file = reviewPicture(QStringLiteral("neuro_nerve_analysis_selection.ini"));
    QFile out(file);
    if (!file.isEmpty() && out.open(QIODevice::WriteOnly))
        out.write(QByteArray::fromStdString(first));
    writeConfigFile("neuro_nerve_analysis.ini", first);
    tTovixAlgCoreNeuroNerveAnalysis* psBack =
        TovixAlgCoreNeuroNerveAnalysisInit(psRoot, psRootProfiler, kF, kFs, 2, 1, 1);
    ASSERT_NE(psBack, nullptr);
    m_trees.push_back(psBack);
    // The activation line names the node and is not read back; the owner
    // switches the module on after its init.
    EXPECT_FALSE(psBack->bActive);
    psBack->bActive = 1;
    const std::string second = generated(psBack, plotRoot());
    EXPECT_EQ(second, first) << firstDifference(first, second);
    const tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPre = psBack->psPreprocessing;
    EXPECT_EQ(psPre->iNumBiquadsLowpass, 3);
    EXPECT_EQ(psPre->fCutoffLowpass, 400.0f);
    EXPECT_EQ(psPre->psLowpass->iNumBiquads, 3);
    EXPECT_FALSE(psPre->bDetrendEnabled);
    EXPECT_EQ(psPre->fDamplingNotch, 0.1f);
    EXPECT_EQ(psPre->fWidthNotch, 4.0f);
    EXPECT_EQ(psPre->fCenterNotch, 60.0f);
    EXPECT_EQ(psBack->psAveraging->fMaxFrequency, 250.0f);
    EXPECT_EQ(psBack->psAveraging->fMinFrequency, 12.5f);
    EXPECT_TRUE(psBack->psNerveconductionspeed->bSigSelNCSEnabled);
    EXPECT_TRUE(psBack->psNerveconductionspeed->bXCorrNCSEnabled);
    const tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* psNcsBack = psBack->psNerveconductionspeed;
    EXPECT_EQ(psNcsBack->fDistance, 12.3f);
    ASSERT_NE(psNcsBack->psSigsel, nullptr);
    EXPECT_TRUE(psNcsBack->psSigsel->bActive);
    const int aiExpected[2][2] = {{0, 2}, {0, 0}};  // (signal, channel) of each output
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_EQ(psNcsBack->psSigsel->ppiSignalMapping[0][j], aiExpected[j][0]) << j;
        EXPECT_EQ(psNcsBack->psSigsel->ppiChannelMapping[0][j], aiExpected[j][1]) << j;
    }
    // One frame of rows 1, 2, 3 into the speed: the correlation's two rows
    // hold rows 2 and 0 of the input.
    std::vector<std::vector<T_FLOAT>> rows(3, std::vector<T_FLOAT>(kF));
    std::vector<T_FLOAT*> pointers;
    for (int r = 0; r < 3; ++r)
    {
        rows[r].assign(kF, T_FLOAT(r + 1));
        pointers.push_back(rows[r].data());
    }
    TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(psBack->psNerveconductionspeed, pointers.data());
    for (int i = 0; i < kF; ++i)
    {
        ASSERT_EQ(psNcsBack->ppfSigSelToXcorr[0][i], 3.0f) << i;
        ASSERT_EQ(psNcsBack->ppfSigSelToXcorr[1][i], 1.0f) << i;
    }
    const tTovixAlgCoreCommonSiggenTriggen* psTrig = psBack->psSignalgeneration->psTriggerGenerator;
    EXPECT_EQ(psTrig->fAmplitude, 2.5f);
    EXPECT_EQ(psTrig->fPulseRate, 9.573f);
    EXPECT_EQ(psTrig->fPulseLength, 0.002f);
}

// What the pre-processing's pages set, written, read by a fresh tree and
// written again identically: the detrending length (read only when the
// offset removal is made, so only a new tree uses it) and the channel
// switches of the low-pass and notch pages; the low-pass page, driven for
// real, switched to a band-pass of 4 sections, and to custom sections (the
// designed ones kept, written with 15 decimals).
TEST_F(NerveTreeTest, PreprocessingPageSettingsRoundTrip)
{
    struct Case
    {
        const char* pcName;
        std::function<void(tTovixAlgCoreNeuroNerveAnalysisPreprocessing*, TabAlgoStructureTovixCommonBiquadPlot*)>
            drive;
        std::vector<std::string> lines;  // in the first text
        std::function<void(const tTovixAlgCoreNeuroNerveAnalysisPreprocessing*)> check;
    } cases[] = {
        {"detrending and channels",
         [](tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPre, TabAlgoStructureTovixCommonBiquadPlot*) {
             psPre->psOffsetRemoval->fDetrendinglength = 0.5f;
             psPre->psLowpass->pbChannelActive[1] = 0;
             psPre->psNotch->pbChannelActive[2] = 0;
         },
         {line("Detrendinglength", "0.5"), "    Prepro.Channel1 Active = false\r\n",
          line("Prepro.2Channel2 Active", "false")},
         [](const tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPre) {
             EXPECT_EQ(psPre->psOffsetRemoval->fDetrendinglength, 0.5f);
             EXPECT_EQ(psPre->psOffsetRemoval->iNumFrames, 344);  // 0.5 s of 32-sample frames at 22,050 Hz
             for (int n = 0; n < 3; ++n)
             {
                 EXPECT_EQ(bool(psPre->psLowpass->pbChannelActive[n]), n != 1) << n;
                 EXPECT_EQ(bool(psPre->psNotch->pbChannelActive[n]), n != 2) << n;
             }
         }},
        {"band-pass",
         [](tTovixAlgCoreNeuroNerveAnalysisPreprocessing*, TabAlgoStructureTovixCommonBiquadPlot* pPage) {
             pPage->filterTypeBox()->setCurrentIndex(TOVIX_BIQUAD_BANDPASS);
             pPage->cutoffBox()->setValue(200.0);
             pPage->cutoffHighBox()->setValue(900.0);
             pPage->numBiquadsBox()->setValue(4);
         },
         {"    Prepro.FilterType = 3\r\n", "    Prepro.NumBiquads =  4\r\n"},
         [](const tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPre) {
             EXPECT_EQ(psPre->psLowpass->iFilterType, TOVIX_BIQUAD_BANDPASS);
             EXPECT_EQ(psPre->psLowpass->iNumBiquads, 4);
             EXPECT_EQ(psPre->psLowpass->fCutoff, 200.0f);
             EXPECT_EQ(psPre->psLowpass->fCutoffHigh, 900.0f);
         }},
        {"custom sections",
         [](tTovixAlgCoreNeuroNerveAnalysisPreprocessing*, TabAlgoStructureTovixCommonBiquadPlot* pPage) {
             pPage->filterTypeBox()->setCurrentIndex(TOVIX_BIQUAD_CUSTOM);
         },
         {"    Prepro.FilterType = 0\r\n"},
         [](const tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPre) {
             EXPECT_EQ(psPre->psLowpass->iFilterType, TOVIX_BIQUAD_CUSTOM);
             EXPECT_EQ(psPre->psLowpass->iNumBiquads, 2);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreNeuroNerveAnalysis* ps = make(kNerveAllOn);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPre = ps->psPreprocessing;
        ASSERT_NE(psPre->psOffsetRemoval, nullptr);
        EXPECT_EQ(psPre->psOffsetRemoval->fDetrendinglength, 3.0f);
        for (int n = 0; n < 3; ++n)
        {
            EXPECT_TRUE(psPre->psLowpass->pbChannelActive[n]);
            EXPECT_TRUE(psPre->psNotch->pbChannelActive[n]);
        }
        std::string first;
        std::vector<float> coefficients;
        {
            TabAlgoStructureTovixCommonBiquadPlot page(psPre->psLowpass, nullptr, nullptr,
                                                       QStringLiteral("qrc:/res/gui_pc_common_biquad.html"));
            c.drive(psPre, &page);
            first = generated(ps, plotRoot());
            for (int i = 0; i < psPre->psLowpass->iNumBiquads; ++i)
                coefficients.insert(coefficients.end(),
                                    {psPre->psLowpass->ppfBiquadNumerator[i][0], psPre->psLowpass->ppfBiquadNumerator[i][1],
                                     psPre->psLowpass->ppfBiquadNumerator[i][2],
                                     psPre->psLowpass->ppfBiquadDenominator[i][0],
                                     psPre->psLowpass->ppfBiquadDenominator[i][1]});
        }
        for (const std::string& expected : c.lines)
            EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
        writeConfigFile("neuro_nerve_analysis.ini", first);
        tTovixAlgCoreNeuroNerveAnalysis* psBack =
            TovixAlgCoreNeuroNerveAnalysisInit(psRoot, psRootProfiler, kF, kFs, 2, 1, 1);
        ASSERT_NE(psBack, nullptr);
        m_trees.push_back(psBack);
        psBack->bActive = 1;
        const std::string second = generated(psBack, plotRoot());
        EXPECT_EQ(second, first) << firstDifference(first, second);
        c.check(psBack->psPreprocessing);
        // The sections in use come back exactly: designed again from the same
        // cutoffs, or read from 15 decimals, far finer than a float's step.
        const tTovixAlgCoreCommonBiquad* psLow = psBack->psPreprocessing->psLowpass;
        ASSERT_EQ(size_t(5 * psLow->iNumBiquads), coefficients.size());
        for (int i = 0; i < psLow->iNumBiquads; ++i)
        {
            const float af[5] = {psLow->ppfBiquadNumerator[i][0], psLow->ppfBiquadNumerator[i][1],
                                 psLow->ppfBiquadNumerator[i][2], psLow->ppfBiquadDenominator[i][0],
                                 psLow->ppfBiquadDenominator[i][1]};
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(af[k], coefficients[size_t(5 * i + k)]) << i << " " << k;
        }
    }
}

// The object registers the file under its display name while it lives.
TEST_F(NerveTreeTest, RegistersItsFileWhileItLives)
{
    tTovixAlgCoreNeuroNerveAnalysis* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    auto registered = [] {
        for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            if (e->iniFileName == QStringLiteral("neuro_nerve_analysis.ini"))
                return e->displayName == QStringLiteral("      Nerve Analysis");
        return false;
    };
    {
        TovixAlgstructNerveAnalysis object(ps, plotRoot());
        EXPECT_TRUE(registered());
    }
    EXPECT_FALSE(registered());
}

// The buffers registered for plotting, with their shapes: the nerve
// analysis's five (2 ENG, 1 MNG), the pre-processing's four, the
// averaging's three windows of L samples, the speed's selection, window and
// correlation row.  Without ENG channels the averaging registers nothing
// and its "Average" scenario stays empty, and the nerve analysis has no ENG
// signal.
TEST_F(NerveTreeTest, PlotRegistrationsFollowTheChannels)
{
    struct Signal
    {
        const char* pcName;
        int iRows, iColumns;  // -1 rows: not registered
    };
    struct Case
    {
        int iEng, iMng;
        std::vector<Signal> nerve, prepro, averaging, speed;
    } cases[] = {
        {2, 1,
         {{"ppfEngPreproToAveraging", 2, kF}, {"ppfMngPreproToAveraging", 1, kF}, {"ppfMedPreproToAveraging", 3, kF},
          {"ppfTriggenOut", 1, kF}, {"ppfMedAveragingToNSC", 3, kF}},
         {{"ppfEngDetrendToLowpass", 2, kF}, {"ppfEngLowpassToNotch", 2, kF}, {"ppfMngDetrendToLowpass", 1, kF},
          {"ppfMngLowpassToNotch", 1, kF}},
         {{"ppfAverageBufferEng", 2, 1792}, {"ppfSumBufferEng", 2, 1792}, {"ppfOutputBufferEng", 2, 1792}},
         {{"ppfSigSelToXcorr", 2, kF}, {"ppfSignalBuffer", 2, 1792}, {"ppfCrossCorrSignal", 1, 3585}}},
        {0, 2,
         {{"ppfEngPreproToAveraging", -1, 0}, {"ppfMngPreproToAveraging", 2, kF}, {"ppfTriggenOut", 1, kF}},
         {{"ppfEngDetrendToLowpass", -1, 0}, {"ppfMngLowpassToNotch", 2, kF}},
         {{"ppfAverageBufferEng", -1, 0}, {"ppfOutputBufferEng", -1, 0}},
         {{"ppfCrossCorrSignal", 1, 3585}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iEng);
        tTovixAlgCoreNeuroNerveAnalysis* ps = make(kNerveAllOn, c.iEng, c.iMng);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->psAveraging->iBufferLength, 1792);  // 56 frames: 12.5 Hz
        TovixAlgstructNerveAnalysis object(ps, plotRoot());
        auto check = [](tTovixAlgCoreMemManagement* psMem, const std::vector<Signal>& list) {
            for (const Signal& s : list)
            {
                SCOPED_TRACE(s.pcName);
                tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(psMem, s.pcName);
                if (s.iRows < 0)
                {
                    EXPECT_EQ(e, nullptr);
                    continue;
                }
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(e), 2);
                EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(e, 0), s.iRows);
                EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(e, 1), s.iColumns);
            }
        };
        check(ps->psMemManagement, c.nerve);
        check(ps->psPreprocessing->psMemManagement, c.prepro);
        check(ps->psAveraging->psMemManagement, c.averaging);
        check(ps->psNerveconductionspeed->psMemManagement, c.speed);
        int iAverageSignals = -1;
        // The scenario of this object's tree (the chain holds the earlier
        // cases' trees too).
        for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
            if (p->isScenario() && p->getName() == QStringLiteral("Average") && p->getParent() != nullptr &&
                p->getParent()->getParent() == object.category())
                iAverageSignals = static_cast<TovixPlotterScenario*>(p)->getNumSignals();
        EXPECT_EQ(iAverageSignals, c.iEng > 0 ? 3 : 0);
    }
}
