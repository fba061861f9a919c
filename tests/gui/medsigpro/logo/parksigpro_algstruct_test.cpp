// Parameter object of the Parkinson top: "parksigpro.ini" against the
// file's layout (start-up flag, switches, the chain's sections with the keys
// the modules read), the round trip of every key through the real reader
// and init, and the text written again identical; the children's objects,
// plot scenarios and signals follow the switches.
#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigana.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/parkchain_algstruct.h"
#include "gui/medsigpro/logo/parksigpro_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_medsigpro_logo_parksigpro_algstruct_test {

namespace
{

// A fixed time keeps the generated header reproducible: it prints as 03.11.2025 and 09:41 h, and
// two texts written from different modules can be compared byte for byte.
const QDateTime kParkWhen(QDate(2025, 11, 3), QTime(9, 41));

// Separator line of the ini layout: one percent sign, 113 dashes and CRLF, 116 characters in all.
// Returning std::string lets the golden text be chained with + from plain literals.
std::string parkRule()
{
    return "%" + std::string(113, '-') + "\r\n";
}

// Fixture that owns every module built by make() and one plotter root shared by the parameter
// objects. Modules live until TearDown, so a test can hold two at once and compare them.
class ParksigproAlgstruct : public CoreRootTest
{
protected:
    // The order matters: the modules were initialised on psRoot and psRootProfiler, so they are
    // freed before the base class tears down. Parameter objects are locals of the test bodies and
    // are already gone here.
    void TearDown() override
    {
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        for (tTovixAlgCoreLogoPark* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoParkFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    // Writes the text as parksigpro.ini first, because the init takes its settings from that file.
    // A second call replaces the file but leaves earlier modules alive. May return null, so
    // callers assert before using the result.
    tTovixAlgCoreLogoPark* make(const std::string& ini)
    {
        writeConfigFile("parksigpro.ini", ini);
        tTovixAlgCoreLogoPark* ps = TovixAlgCoreLogoParkInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 4, 2, 2, nullptr);
        // Only successful inits are recorded, so TearDown never passes a null module to the free
        // function.
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    // Built on first use and then reused; after a test deletes the root and nulls the pointer, the
    // next call builds a new, empty one.
    TovixPlotterCategory* plotRoot()
    {
        if (m_pPlotRoot == nullptr)
            m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("Parkinson tests"), nullptr, true, nullptr);
        return m_pPlotRoot;
    }
    std::vector<tTovixAlgCoreLogoPark*> m_modules;
    TovixPlotterCategory* m_pPlotRoot = nullptr;
};

TEST_F(ParksigproAlgstruct, GoldenTextAndRoundTrip)
{
    // Some keys are left out on purpose of the text below: bSpeechTherapyEnabled, bFbAnaEnabled,
    // bSiggenEnabledLsp and bHtmlOutputActive must come out as false, while the pitch estimation,
    // A-weighting and gain correction switches must come out as true. The golden text thus pins
    // these defaults as well as the values given.
    tTovixAlgCoreLogoPark* ps =
        make("bActiveOnStartup = true\r\nbManagerEnabled = true\r\nbRecordingEnabled = true\r\n"
             "bSigAnaEnabled = true\r\nbSiggenEnabledMed = true\r\nbSigselEnabled = true\r\n"
             "bSiganaPreproEnabled = true\r\nbTrainingEnabled = true\r\n"
             "SIGANA bFbanaEnabled = false\r\nAWEIGHT bSpectralWeightingEnabled = false\r\n"
             "REC fMaxRecLengthInMin = 0.5\r\nPREPROC bDistMeasEnabled = false\r\n"
             "GAINCORR fGainCorrectionSmooth = 7.25\r\nGAINCORR fDistToClosestMicRef = 0.35\r\n"
             "SigselSelectChannel0_1 = 2\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPreproc, nullptr);
    ASSERT_NE(ps->psPreproc->psGaincorr, nullptr);
    TovixAlgstructLogoPark object(ps, plotRoot());
    const std::string text = object.iniText(kParkWhen).toStdString();
    const std::string R = parkRule();
    // Adjacent literals are joined before + is applied, so each + needs R or the running string as
    // one operand. Spacing, blank lines and CRLF are all part of the comparison.
    const std::string golden =
        R + "% ToVIX configuration file --- Settings of the parkinson signal processing module\r\n% \r\n"
            "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
            "% Date of generation: 03.11.2025\r\n% Time of generation: 09:41 h\r\n"
            "% ToVIX version:      3.4.0\r\n" +
        R + "\r\n" + R + "% Signal processing activity on start-up\r\n" + R + "bActiveOnStartup     = true\r\n\r\n" +
        R + "% Enable or disable individual modules (set to 'true' or 'false')\r\n" + R +
        "bManagerEnabled      = true\r\n"
        "bRecordingEnabled    = true\r\n"
        "bSpeechTherapyEnabled = false\r\n"
        "bSigAnaEnabled       = true\r\n"
        "bFbAnaEnabled        = false\r\n"
        "bSiggenEnabledLsp    = false\r\n"
        "bSiggenEnabledMed    = true\r\n"
        "bSigselEnabled       = true\r\n"
        "bSiganaPreproEnabled = true\r\n"
        "bTrainingEnabled     = true\r\n\r\n"
        "bHtmlOutputActive = false\r\n\r\n" +
        R + "% Enable or disable signal analysis modules (set to 'true' or 'false')\r\n" + R +
        "SIGANA bPitchEstimationEnabled   = true\r\n"
        "SIGANA bFbanaEnabled             = false\r\n"
        "SIGANA bAWeightingEnabled        = true\r\n\r\n" +
        R + "% Enable or disable Spectral weighting module (set to 'true' or 'false')\r\n" + R +
        "AWEIGHT bSpectralWeightingEnabled   = false\r\n\r\n" + R +
        "% Enable or disable recording modules (set to 'true' or 'false')\r\n" + R +
        "REC fMaxRecLengthInMin = 0.5\r\n\r\n" + R +
        "% Enable or disable preprocessing modules (set to 'true' or 'false') and set Parameter\r\n" + R +
        "PREPROC bDistMeasEnabled = false\r\n\r\nPREPROC bGainCorrEnabled = true\r\n\r\n" + R +
        "% Set Parameters for preprocessing gain correction submodule\r\n" + R +
        "GAINCORR fGainCorrectionSmooth = 7.25\r\n\r\nGAINCORR fDistToClosestMicRef = 0.35\r\n\r\n";
    // Only the start of the text is compared exactly. A text shorter than the golden one gives a
    // shorter substr and fails here instead of throwing.
    ASSERT_EQ(text.substr(0, golden.size()), golden) << text;
    const size_t medGen = text.find("% Settings for medical signal generation\r\n");
    ASSERT_NE(medGen, std::string::npos);
    // The search starts behind the golden part, so the selector text must follow it and precede
    // the medical generator section. A missing match yields npos, the largest size_t, which fails
    // the comparison too.
    EXPECT_LT(text.find("   Sigsel", golden.size()), medGen);

    // Every key back through the real reader, then the same text again.
    tTovixAlgCoreLogoPark* back = make(text);
    ASSERT_NE(back, nullptr);
    // Both arrays must list the same switches in the same order, since the loop pairs them by
    // index and takes its bound from this one. A failure reporting switch 10, for example, means
    // bTrainingEnabled.
    const T_BOOL* apbSent[] = {&ps->bActiveOnStartup, &ps->bManagerEnabled, &ps->bRecordingEnabled,
                               &ps->bSpeechTherapyEnabled, &ps->bSigAnaEnabled, &ps->bFbAnaEnabled,
                               &ps->bSiggenEnabledLsp, &ps->bSiggenEnabledMed, &ps->bSigselEnabled,
                               &ps->bSiganaPreproEnabled, &ps->bTrainingEnabled, &ps->bHtmlOutputActive};
    const T_BOOL* apbBack[] = {&back->bActiveOnStartup, &back->bManagerEnabled, &back->bRecordingEnabled,
                               &back->bSpeechTherapyEnabled, &back->bSigAnaEnabled, &back->bFbAnaEnabled,
                               &back->bSiggenEnabledLsp, &back->bSiggenEnabledMed, &back->bSigselEnabled,
                               &back->bSiganaPreproEnabled, &back->bTrainingEnabled, &back->bHtmlOutputActive};
    for (size_t i = 0; i < sizeof(apbSent) / sizeof(apbSent[0]); i++)
        EXPECT_EQ(*apbBack[i], *apbSent[i]) << "switch " << i;
    // The loop only shows that both modules agree; this checks against the value given in the
    // input.
    EXPECT_EQ(back->bTrainingEnabled, 1);
    ASSERT_NE(back->psSigana, nullptr);
    EXPECT_EQ(back->psSigana->bFbanaEnabled, 0);
    EXPECT_EQ(back->psSigana->bPitchEstimationEnabled, 1);
    ASSERT_NE(back->psSigana->psAweight, nullptr);
    EXPECT_EQ(back->psSigana->psAweight->bSpectralWeightingEnabled, 0);
    ASSERT_NE(back->psRec, nullptr);
    EXPECT_FLOAT_EQ(back->psRec->fMaxRecLengthInMin, 0.5f);
    ASSERT_NE(back->psPreproc, nullptr);
    EXPECT_EQ(back->psPreproc->bDistMeasEnabled, 0);
    ASSERT_NE(back->psPreproc->psGaincorr, nullptr);
    EXPECT_FLOAT_EQ(back->psPreproc->psGaincorr->fGainCorrectionSmooth, 7.25f);
    EXPECT_FLOAT_EQ(back->psPreproc->psGaincorr->fDistToClosestMicRef, 0.35f);
    // Same time stamp as before, so any difference in the text comes from a setting that was lost
    // or changed on the way through the reader.
    TovixAlgstructLogoPark again(back, plotRoot());
    EXPECT_EQ(again.iniText(kParkWhen).toStdString(), text);

    // All three conditions must hold for one and the same entry. Comparing the object's address
    // keeps an entry belonging to the second object from counting.
    bool bFound = false;
    for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        bFound |= e->object == &object && e->iniFileName == QStringLiteral("parksigpro.ini") &&
                  e->displayName == QStringLiteral("   Parkinson signal processing");
    EXPECT_TRUE(bFound);
}

// The children's objects follow the switches: without the distance
// measurement none is built, without the A-weighting no "A-weighting"
// scenario exists; the pre-processing registers its four signals.
TEST_F(ParksigproAlgstruct, ChildrenFollowTheSwitches)
{
    struct Case
    {
        const char* pcIni;
        bool bDistmeas;
        bool bAweight;
    };
    // The first case leaves both child switches unset and expects both children, so it relies on
    // their defaults being on; the second turns both off.
    const Case aCases[] = {
        {"bSigAnaEnabled = 1\r\nbSiganaPreproEnabled = 1\r\n", true, true},
        {"bSigAnaEnabled = 1\r\nbSiganaPreproEnabled = 1\r\nPREPROC bDistMeasEnabled = 0\r\n"
         "SIGANA bAWeightingEnabled = 0\r\n",
         false, false},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcIni);
        tTovixAlgCoreLogoPark* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        TovixAlgstructLogoPark object(ps, plotRoot());
        EXPECT_EQ(object.man(), nullptr);
        EXPECT_EQ(object.rec(), nullptr);
        EXPECT_EQ(object.speechtherapy(), nullptr);
        ASSERT_NE(object.preproc(), nullptr);
        ASSERT_NE(object.sigana(), nullptr);
        // Comparing presence with the expected flag lets one line cover both cases.
        EXPECT_EQ(object.preproc()->distmeas() != nullptr, c.bDistmeas);
        EXPECT_NE(object.preproc()->gaincorr(), nullptr);
        EXPECT_EQ(object.preproc()->registeredSignals(), 4);
        EXPECT_EQ(object.sigana()->aweight() != nullptr, c.bAweight);
        bool bScenario = false;
        // Follows getNext() from the root and accumulates, so the position of the scenario in the
        // chain does not matter.
        for (TovixPlotterCategory* p = plotRoot(); p != nullptr; p = p->getNext())
            bScenario |= p->isScenario() && p->getName() == QStringLiteral("A-weighting");
        EXPECT_EQ(bScenario, c.bAweight);
        // In the second case aweight() is null and must not be dereferenced.
        if (c.bAweight)
        {
            EXPECT_EQ(object.sigana()->aweight()->registeredSignals(), 2);
        }
        const std::string text = object.iniText(kParkWhen).toStdString();
        // The search is case-sensitive: the keys bDistMeasEnabled and bAWeightingEnabled do not
        // match these upper-case prefixes, so only the children's own sections count.
        EXPECT_EQ(text.find("DISTMEAS") != std::string::npos, c.bDistmeas);
        EXPECT_EQ(text.find("AWEIGHT") != std::string::npos, c.bAweight);
        // Expected in both cases: the signal must be found in the pre-processing context even with
        // the distance measurement off.
        EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psPreproc->psMemManagement, "iIndexOfNearestChannel") != nullptr,
                  true);
        // Dropping the root after each case makes plotRoot() start afresh, so an A-weighting
        // scenario from the first case cannot be found in the second, which expects none.
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
    }
}

}  // namespace

}  // namespace gui_medsigpro_logo_parksigpro_algstruct_test
