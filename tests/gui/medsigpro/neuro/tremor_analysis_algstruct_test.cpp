// Parameter object of the tremor analysis: the whole
// "neuro_tremor_analysis.ini" of a tree made by the real init, pinned line
// by line (date and time fixed), read back into a fresh tree with every key
// equal and written again identical; sub-module sections follow the
// switches; the chain's signals, the stages' objects and their plots.
#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/tremor_analysis_algstruct.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_algstruct.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Builds tremor analysis trees from ini text, wraps each in its parameter object and checks the
// text, file registration and plots this object produces. The round trip runs from input text
// through make() to a tree, from there through iniText() to a saved text, and from that text to a
// second tree whose object must write the same text again. The fixture owns the trees and the plot
// root. An object must be gone before the next freshPlotRoot(), which deletes the root it was
// built on, so the first object of a test lives in its own block.
typedef tTovixAlgCoreNeuroTremorAnalysis tTremorAs;

// The smallest expected FFT order follows from this value: 2 * 32 = 64.
const int kTremorAsF = 32;
const float kTremorAsFs = 1000.0f;

// Shows up in the pinned header as "02.01.2023" and "03:04 h".
const QDateTime kTremorAsWhen(QDate(2023, 1, 2), QTime(3, 4));

std::string tremorAsRule()
{
    return "%" + std::string(113, '-') + "\r\n";
}

std::string tremorAsHeader(const std::string& title)
{
    return tremorAsRule() + "% " + title + "\r\n" + tremorAsRule();
}

// The key padded to `width` after `indent`, "= " and the value.
std::string tremorAsLine(const std::string& indent, const std::string& key, size_t width, const std::string& value)
{
    // The key must not be longer than width: the difference is unsigned and would wrap to a huge
    // count. "iFftOrder" has 9 characters, so width 44 adds 35 spaces. The indent is not part of
    // the width.
    return indent + key + std::string(width - key.size(), ' ') + "= " + value + "\r\n";
}

std::string tremorAsBool(bool b)
{
    return b ? "true" : "false";
}

// The tests fill this by position, and since all members are bool, a changed order would compile
// and silently switch on other stages. The order is the five stages, the three EMG steps, then the
// four signal tests.
struct TremorSwitches
{
    bool bEmg, bAcc, bSig, bFeat, bClass;
    bool bRect, bHp, bLp;
    bool bZero, bKs, bPower, bComb;
};

// An input file with every switch and the times given.
std::string tremorAsInput(const TremorSwitches& s, const std::string& times, const std::string& extra = "")
{
    std::string t;
    const std::pair<const char*, bool> keys[] = {
        {"bEmgpreprocessingEnabled", s.bEmg}, {"bAccpreprocessingEnabled", s.bAcc},
        {"bSignaltestEnabled", s.bSig},       {"bFeatureextractionEnabled", s.bFeat},
        {"bClassificationEnabled", s.bClass}, {"bRectificationEnabled", s.bRect},
        {"bHighpassBiquadsEnabled", s.bHp},   {"bLowpassBiquadsEnabled", s.bLp},
        {"bZerotestEnabled", s.bZero},        {"bKStestEnabled", s.bKs},
        {"bPowertestEnabled", s.bPower},      {"bCombinerEnabled", s.bComb},
    };
    // Switches that are off are written out as false, so no case depends on a default of the init.
    for (const auto& k : keys)
        t += std::string(k.first) + " = " + tremorAsBool(k.second) + "\r\n";
    return t + times + extra;
}

// Owns whatever the tests create through make() and freshPlotRoot(); the tests themselves free
// nothing.
class TremorAnalysisAlgstructTest : public CoreRootTest
{
protected:
    // The trees were built on the base fixture's psRoot, so they are freed before the base's
    // TearDown runs. The plot root goes first, and a null pointer is fine for delete when a test
    // made none.
    void TearDown() override
    {
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        for (tTremorAs* ps : m_trees)
            EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
        m_trees.clear();
        CoreRootTest::TearDown();
    }
    // Each call overwrites the one config file, so a tree reflects the text passed to its own
    // call. Trees from earlier calls stay alive until TearDown, which lets a test compare the old
    // tree with the new one. A failed init returns null and is not stored, so callers check the
    // result.
    tTremorAs* make(const std::string& text, int iAcc = 3, int iEmg = 2)
    {
        writeConfigFile(kTovixTremorAnalysisIniFile, text);
        tTremorAs* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, kTremorAsF, kTremorAsFs, iAcc, iEmg);
        if (ps != nullptr)
        {
            // The pinned text expects "Tremorana bActive" to be true, which rests on this byte.
            ps->bActive = 1;  // as the neurology module sets it
            m_trees.push_back(ps);
        }
        return ps;
    }
    // Any parameter object built on the previous root must already be destroyed when this is
    // called.
    TovixPlotterCategory* freshPlotRoot()
    {
        delete m_pPlotRoot;
        m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("Tremor tests"), nullptr, true, nullptr);
        return m_pPlotRoot;
    }
    TovixPlotterCategory* m_pPlotRoot = nullptr;
    std::vector<tTremorAs*> m_trees;
};

}  // namespace

// The whole file of a tree with every sub-module on (feature extraction
// bypassed by its saved "On" box), pinned line by line; read into a fresh
// tree every key is equal (node switches included) and the text written
// again is identical.  The header's date and time are fixed.
TEST_F(TremorAnalysisAlgstructTest, WholeFileIsPinnedAndRoundTrips)
{
    const TremorSwitches all{true, true, true, true, true, true, true, true, true, true, true, true};
    // The last line has the four-space indent of a saved file, so the node switch goes in the way
    // the object writes it out.
    tTremorAs* ps = make(tremorAsInput(all, "fRecordingTime = 3\r\nfInstructionTime = 2\r\nfCorrectionTime = 1.5\r\n",
                                       "iFftOrder = 128\r\n    Featextr bActive = false\r\n"));
    ASSERT_NE(ps, nullptr);
    std::string first;
    {
        // The block ends this object before the second tree is made and the plot root is replaced.
        TovixAlgstructTremorAnalysis object(ps, freshPlotRoot());
        first = object.iniText(kTremorAsWhen).toStdString();
    }
    const std::string in4 = "    ";
    // Top-level keys have no indent and put the "=" at column 44; sub-module switches have four
    // spaces plus width 36, which puts it at column 40.
    const auto top = [](const char* k, const std::string& v) { return tremorAsLine("", k, 44, v); };
    const auto sw = [&in4](const char* k) { return tremorAsLine(in4, k, 36, "true"); };
    // The width is passed in because the node lines are not padded alike: EMGpre uses 30, the
    // others 29.
    const auto node = [&in4](const char* k, size_t w, bool b) {
        return tremorAsHeader("Module activation") + tremorAsLine(in4, std::string(k) + " bActive", w, tremorAsBool(b));
    };
    // The signal tests are written in the order KS, power, zero, combiner, which differs from the
    // order tremorAsInput() uses. Only the feature extraction node is false, from the bypass in
    // the input.
    const std::string expected =
        tremorAsRule() + "% ToVIX configuration file --- Settings of the tremor analysis module\r\n% \r\n"
        "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
        "% Date of generation: 02.01.2023\r\n% Time of generation: 03:04 h\r\n% ToVIX version:      3.4.0\r\n" +
        tremorAsRule() + "\r\n" + node("Tremorana", 29, true) + "% --- Tremor analysis parameters\r\n" +
        top("bEmgpreprocessingEnabled", "true") + top("bAccpreprocessingEnabled", "true") +
        top("bSignaltestEnabled", "true") + top("bFeatureextractionEnabled", "true") +
        top("bClassificationEnabled", "true") + top("iFftOrder", "128") + "\r\n" + top("fRecordingTime", "3") +
        top("fInstructionTime", "2") + top("fCorrectionTime", "1.5") + "\r\n\r\n" +
        tremorAsHeader("EMG preprocessing") + node("EMGpre", 30, true) + sw("bRectificationEnabled") +
        sw("bHighpassBiquadsEnabled") + sw("bLowpassBiquadsEnabled") + "% --- EMG preprocessing parameters\r\n\r\n\r\n" +
        tremorAsHeader("Accelerometer preprocessing") + node("ACCpre", 29, true) +
        "% --- Accelerometer preprocessing parameters\r\n\r\n\r\n" + tremorAsHeader("Signal test") +
        node("Sigtest", 29, true) + "% --- Signal test parameters\r\n" + sw("bKStestEnabled") +
        sw("bPowertestEnabled") + sw("bZerotestEnabled") + sw("bCombinerEnabled") + "\r\n" +
        tremorAsHeader("Feature extraction") + node("Featextr", 29, false) +
        "% --- Feature extraction parameters\r\n\r\n\r\n" + tremorAsHeader("Classification") +
        node("Class", 29, true) + "% --- FClassification parameters\r\n\r\n\r\n" + "\r\n";
    // Fatal, because the remaining checks feed this text back in and would say little about a
    // wrong one.
    ASSERT_EQ(first, expected);

    writeConfigFile(kTovixTremorAnalysisIniFile, first);
    tTremorAs* psBack = make(first);
    ASSERT_NE(psBack, nullptr);
    // Every key of the file, in the fresh tree.
    EXPECT_EQ(psBack->bEmgpreprocessingEnabled, 1);
    EXPECT_EQ(psBack->bAccpreprocessingEnabled, 1);
    EXPECT_EQ(psBack->bSignaltestEnabled, 1);
    EXPECT_EQ(psBack->bFeatureextractionEnabled, 1);
    EXPECT_EQ(psBack->bClassificationEnabled, 1);
    // One iFftOrder key in the file supplies both the feature extraction and the power test.
    EXPECT_EQ(psBack->psFeatureextraction->iFftOrder, 128);
    EXPECT_EQ(psBack->psSignaltest->psPowertest->iFftOrder, 128);
    EXPECT_EQ(psBack->fRecordingTime, 3.0f);
    EXPECT_EQ(psBack->fInstructionTime, 2.0f);
    EXPECT_EQ(psBack->fCorrectionTime, 1.5f);
    EXPECT_EQ(psBack->psEmgpreprocessing->bRectificationEnabled, 1);
    EXPECT_EQ(psBack->psEmgpreprocessing->bHighpassBiquadsEnabled, 1);
    EXPECT_EQ(psBack->psEmgpreprocessing->bLowpassBiquadsEnabled, 1);
    const tTovixAlgCoreNeuroTremorAnalysisSignaltest* psSig = psBack->psSignaltest;
    // The four flags are 0 or 1, so a sum of 4 means that each of them is on.
    EXPECT_EQ(psSig->bKStestEnabled + psSig->bPowertestEnabled + psSig->bZerotestEnabled + psSig->bCombinerEnabled, 4);
    EXPECT_EQ(psBack->psEmgpreprocessing->bActive, 1);
    EXPECT_EQ(psBack->psAccpreprocessing->bActive, 1);
    EXPECT_EQ(psSig->bActive, 1);
    EXPECT_EQ(psBack->psFeatureextraction->bActive, 0) << "the saved bypass is read back";
    EXPECT_EQ(psBack->psClassification->bActive, 1);
    // Compares the second generation with the first, which also catches a value that is read back
    // correctly but written differently.
    TovixAlgstructTremorAnalysis again(psBack, freshPlotRoot());
    EXPECT_EQ(again.iniText(kTremorAsWhen).toStdString(), first);
}

// Switch sets: a section per sub-module that exists, in the fixed order;
// the FFT order falls back to the power test's, then to twice the frame
// shift; the times in 'g' format; each text read back gives the same
// switches and times and is written again identical.
TEST_F(TremorAnalysisAlgstructTest, SectionsFollowTheSwitchesAndRoundTrip)
{
    // The input asks for an FFT order of 256 in every case. It is expected back where the feature
    // extraction (case 4) or the power test (case 2) exists to hold it. Cases 1 and 3 have
    // neither, so the text shows 2 * 32 = 64. The times cover zero, a fraction, a large value, a
    // small one given with an exponent, and keys left out.
    const struct
    {
        TremorSwitches s;
        const char* pcTimes;
        const char* pcFft;
        std::vector<std::string> sections;
    } cases[] = {
        {{false, false, false, false, false, false, false, false, false, false, false, false},
         "fRecordingTime = 0\r\n", "64", {}},
        {{false, false, true, false, false, false, false, false, false, false, true, false},
         "fRecordingTime = 12.25\r\nfInstructionTime = 0.1\r\nfCorrectionTime = 100000\r\n", "256", {"Signal test"}},
        {{true, false, false, false, true, true, false, true, false, false, false, false},
         "fRecordingTime = 1e-3\r\nfInstructionTime = 2.5\r\n", "64", {"EMG preprocessing", "Classification"}},
        {{false, true, false, true, false, false, false, false, false, false, false, false}, "", "256",
         {"Accelerometer preprocessing", "Feature extraction"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcTimes);
        tTremorAs* ps = make(tremorAsInput(c.s, c.pcTimes, "iFftOrder = 256\r\n"));
        ASSERT_NE(ps, nullptr);
        std::string first;
        {
            TovixAlgstructTremorAnalysis object(ps, freshPlotRoot());
            // The object mirrors the tree: the accessor of a stage that is switched off returns
            // null.
            EXPECT_EQ(object.emgpreprocessing() != nullptr, c.s.bEmg);
            EXPECT_EQ(object.accpreprocessing() != nullptr, c.s.bAcc);
            EXPECT_EQ(object.signaltest() != nullptr, c.s.bSig);
            EXPECT_EQ(object.featureextraction() != nullptr, c.s.bFeat);
            EXPECT_EQ(object.classification() != nullptr, c.s.bClass);
            first = object.iniText(kTremorAsWhen).toStdString();
        }
        // The searched line includes the padding and the line end, so an expected 64 would not
        // match a longer number such as 640.
        EXPECT_NE(first.find(tremorAsLine("", "iFftOrder", 44, c.pcFft)), std::string::npos) << first;
        std::vector<std::string> banners;
        // Listed in the order the file must have; the loop below relies on it.
        const std::vector<std::string> titles = {"EMG preprocessing", "Accelerometer preprocessing", "Signal test",
                                                 "Feature extraction", "Classification"};
        size_t iLast = 0;
        for (const std::string& t : titles)
        {
            // Looks for the title between its two rules, so the same words elsewhere in the text
            // do not count as a section.
            const size_t at = first.find(tremorAsHeader(t));
            if (at == std::string::npos)
                continue;
            // Every section found must start after the one before it. Starting from 0 works
            // because the file opens with its own header, so no section is at position 0.
            EXPECT_GT(at, iLast) << t;
            iLast = at;
            banners.push_back(t);
        }
        // Equality catches a missing section as well as one written for a stage that is off.
        EXPECT_EQ(banners, c.sections);
        // ps is still alive here, although the config file now holds the saved text.
        tTremorAs* psBack = make(first);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bEmgpreprocessingEnabled, c.s.bEmg);
        EXPECT_EQ(psBack->bAccpreprocessingEnabled, c.s.bAcc);
        EXPECT_EQ(psBack->bSignaltestEnabled, c.s.bSig);
        EXPECT_EQ(psBack->bFeatureextractionEnabled, c.s.bFeat);
        EXPECT_EQ(psBack->bClassificationEnabled, c.s.bClass);
        // Compared with the first tree and not with the table, because some cases leave time keys
        // out and then run on whatever the init set. The comparison is exact, so the written
        // digits must restore the same float.
        EXPECT_EQ(psBack->fRecordingTime, ps->fRecordingTime);
        EXPECT_EQ(psBack->fInstructionTime, ps->fInstructionTime);
        EXPECT_EQ(psBack->fCorrectionTime, ps->fCorrectionTime);
        TovixAlgstructTremorAnalysis again(psBack, freshPlotRoot());
        EXPECT_EQ(again.iniText(kTremorAsWhen).toStdString(), first);
    }
}

// The file is registered under its display name while the object lives;
// the chain's signals go into "Signals" of "Tremor signal processing" and
// the feature extraction's two spectra into its own "Signals".
TEST_F(TremorAnalysisAlgstructTest, RegistersTheFileAndThePlots)
{
    // Everything is on, so that each accessor and signal checked below exists.
    const TremorSwitches s{true, true, true, true, true, true, true, true, true, true, true, true};
    tTremorAs* ps = make(tremorAsInput(s, "", "iFftOrder = 128\r\n"));
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pRoot = freshPlotRoot();
    {
        TovixAlgstructTremorAnalysis object(ps, pRoot);
        const IniFileListEntry* pEntry = nullptr;
        // Finds the entry by the object's address, so an entry of another object under the same
        // name could not pass for it.
        for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            if (e->object == &object)
                pEntry = e;
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->displayName, QStringLiteral("      Tremor analysis"));
        EXPECT_EQ(pEntry->iniFileName, QStringLiteral("neuro_tremor_analysis.ini"));
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Tremor signal processing"));
        ASSERT_NE(object.scenario(), nullptr);
        EXPECT_EQ(object.scenario()->getNumSignals(), 3);
        // Signals are looked up by the memory context of the module that registered them plus
        // their name. The test output belongs to the chain itself, the two spectra further down to
        // the feature extraction's own context.
        const tTovixAlgCoreSalEntry* psTest = TovixAlgCoreSalFindInContext(ps->psMemManagement, "piTestOut");
        ASSERT_NE(psTest, nullptr);
        EXPECT_EQ(psTest->iDataType, TOVIX_SAL_TYPE_INT);
        ASSERT_NE(object.featureextraction(), nullptr);
        const TovixPlotterScenario* pSpectra = object.featureextraction()->scenario();
        ASSERT_NE(pSpectra, nullptr);
        EXPECT_EQ(pSpectra->getNumSignals(), 2);
        const tTovixAlgCoreSalEntry* psEmg =
            TovixAlgCoreSalFindInContext(ps->psFeatureextraction->psMemManagement, "ppfSmoothedLogShortenedPsdEmg");
        ASSERT_NE(psEmg, nullptr);
        EXPECT_EQ(psEmg->iScale, TOVIX_SAL_SCALE_DB);
        // The two spectra are pinned to different lengths: the EMG one to the number of shortened
        // bins, the acceleration one to the frame shift of 32.
        EXPECT_EQ(psEmg->iFrameShift, ps->psFeatureextraction->iNumShortenedBins);
        const tTovixAlgCoreSalEntry* psAcc =
            TovixAlgCoreSalFindInContext(ps->psFeatureextraction->psMemManagement, "ppfSmoothedLogShortenedPsdAcc");
        ASSERT_NE(psAcc, nullptr);
        EXPECT_EQ(psAcc->iFrameShift, kTremorAsF);
        ASSERT_NE(object.signaltest(), nullptr);
        EXPECT_NE(object.signaltest()->zerotest(), nullptr);
        EXPECT_NE(object.signaltest()->kstest(), nullptr);
        EXPECT_NE(object.signaltest()->powertest(), nullptr);
        // The power test adds no text of its own: in the saved file its switch is in the signal
        // test section and its FFT order in the top-level iFftOrder line.
        EXPECT_EQ(object.signaltest()->powertest()->generateIniText(), QString());
    }
    // Runs after the object's block has ended and searches by file name, since there is no object
    // left to compare with. An entry left behind would point to a destroyed object.
    for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        EXPECT_NE(e->iniFileName, QStringLiteral("neuro_tremor_analysis.ini")) << "unregistered with the object";
}
