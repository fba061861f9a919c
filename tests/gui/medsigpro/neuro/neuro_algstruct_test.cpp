// Parameter object of the neurology module on trees made by the real init:
// the whole "medsigpro_neuro.ini" pinned line by line (date and time fixed),
// read back into a fresh module with every key equal and written again
// identical; selection sections follow their switches; the buffers'
// registrations follow the channel counts; the children's objects and the
// file's registration.
#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/neuro_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/neuro_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreNeuro tNeuroAs;

// Gives "02.01.2023" and "03:04 h" in the file header; with the current time the pinned text would
// differ on every run.
const QDateTime kNeuroAsWhen(QDate(2023, 1, 2), QTime(3, 4));

// Holds the modules and the plot root of one test. A test may call make() several times: each call
// overwrites the ini files, while the modules made earlier stay alive until the teardown, so an
// original and its read-back copy can be compared.
class NeuroAlgstructTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        // The modules were initialised from psRoot, so they are freed before the base class tears
        // down. A free that does not return 0 fails the test, even if its body passed.
        for (tNeuroAs* ps : m_trees)
            EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
        m_trees.clear();
        CoreRootTest::TearDown();
    }
    // All three files are written before the init runs. Only the neuro file varies with the
    // argument; the tremor and nerve files have the same content in each call, so differences
    // between two modules come from `text` alone. Returns null, with nothing recorded for the
    // teardown, when the init fails.
    tNeuroAs* make(const std::string& text)
    {
        writeConfigFile(kTovixNeuroIniFile, text);
        writeConfigFile(kTovixTremorAnalysisIniFile, "bSignaltestEnabled = true\r\nbPowertestEnabled = true\r\n");
        writeConfigFile(kTovixNerveAnalysisIniFile, "bNeuroPrepro = true\r\n");
        tNeuroAs* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 8, 2, 2);
        if (ps != nullptr)
        {
            ps->bActive = 1;  // as the medical module sets it
            m_trees.push_back(ps);
        }
        return ps;
    }
    // Deletes the root handed out before, so a parameter object built on that root has to be gone
    // by the time of the next call. The tests see to this with an inner block or with the end of a
    // loop pass.
    TovixPlotterCategory* freshPlotRoot()
    {
        delete m_pPlotRoot;
        m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("Neuro tests"), nullptr, true, nullptr);
        return m_pPlotRoot;
    }
    TovixPlotterCategory* m_pPlotRoot = nullptr;
    std::vector<tNeuroAs*> m_trees;
};

}  // namespace

std::string neuroAsRule()
{
    return "%" + std::string(113, '-') + "\r\n";
}

// The key padded to `width`, "= " and the value.
std::string neuroAsLine(const std::string& key, size_t width, const std::string& value)
{
    // The key must not be longer than `width`: the subtraction is unsigned and would wrap to a
    // huge count, making the string constructor throw. The longest keys used just fit: 42
    // characters in a width of 43 and 26 in 27, leaving one blank before the "=".
    return key + std::string(width - key.size(), ' ') + "= " + value + "\r\n";
}

// A selection's section as the common writer lays it out, indented by three
// blanks: its switch, then per output its (signal, channel) pairs.
std::string neuroAsSelection(const std::string& title, const std::string& key,
                             const std::vector<std::vector<int>>& channels)
{
    std::string t = neuroAsRule() + "% " + title + "\r\n" + neuroAsRule() + "   " + key + " Active = true\r\n\r\n";
    char pc[160];
    for (size_t o = 0; o < channels.size(); ++o)
    {
        // "%2d" pads with a blank, so output 0 reads " 0" here and its second pair reads " 0_ 1"
        // below.
        std::snprintf(pc, sizeof(pc), "   %% --- Settings for output signal %2d\r\n", int(o));
        t += pc;
        for (size_t n = 0; n < channels[o].size(); ++n)
        {
            // The signal is fixed at 0 and only the channel comes from the table: with {{0, 1},
            // {2}}, output 1 has the single pair " 1_ 0" with channel 2. The key goes in twice;
            // the longest one used has 30 characters and gives 122 in total, within the 160 of the
            // buffer. A much longer key would be cut off without an error.
            std::snprintf(pc, sizeof(pc), "   %s Select Signal  %2d_%2d = 0\r\n   %s Select Channel %2d_%2d = %d\r\n\r\n",
                          key.c_str(), int(o), int(n), key.c_str(), int(o), int(n), channels[o][n]);
            t += pc;
        }
    }
    return t + "\r\n";
}

// iDownSampleFactorMicLsp and the channels of the selections are not set here, so the values
// pinned for them in the whole-file test are those the module has without any key.
const char kNeuroAsAllOn[] =
    "bNeuroNerveAnalysis = true\r\nbNeuroTremorAnalysisEnabled = true\r\niNumENGIn = 2\r\niNumMNGIn = 1\r\n"
    "iNumEMGIn = 2\r\niNumAccIn = 2\r\nbSignalselAuxMicToNerveAnalysisEnabled = true\r\n"
    "bSignalselEnhMedToNerveAnalysisEnabled = true\r\nbSignalselNerveAnalysisToAuxLspEnabled = true\r\n"
    "bSignalselNerveAnalysisToMedOutEnabled = true\r\nbSamplerateconAuxMicToNerveAnalysisEnabled = true\r\n"
    "bSamplerateconMedToNerveAnalysisEnabled = true\r\nbSamplerateconMedToTremorAnalysisEnabled = true\r\n"
    "bSamplerateconNeuroMedOutEnabled = true\r\nbSamplerateconNeuroAuxLspEnabled = true\r\n"
    "iDownSampleFactorMed = 4\r\niDownSampleFactorMedTremor = 32\r\n";

// Every key of the file in two modules.
void neuroAsExpectSameKeys(const tNeuroAs* a, const tNeuroAs* b)
{
    // Tables of member pointers let one loop compare all switches and another all counts. bActive
    // is not among them, since make() sets it to 1 in both modules, nor are the channel pairs of
    // the selections; those are covered by comparing the two texts. A new key in the file needs an
    // entry in one of the tables.
    const T_BOOL tNeuroAs::*const switches[] = {
        &tNeuroAs::bNeuroNerveAnalysis, &tNeuroAs::bNeuroTremorAnalysisEnabled,
        &tNeuroAs::bSignalselAuxMicToNerveAnalysisEnabled, &tNeuroAs::bSignalselEnhMedToNerveAnalysisEnabled,
        &tNeuroAs::bSignalselNerveAnalysisToAuxLspEnabled, &tNeuroAs::bSignalselNerveAnalysisToMedOutEnabled,
        &tNeuroAs::bSamplerateconAuxMicToNerveAnalysisEnabled, &tNeuroAs::bSamplerateconMedToNerveAnalysisEnabled,
        &tNeuroAs::bSamplerateconMedToTremorAnalysisEnabled, &tNeuroAs::bSamplerateconNeuroMedOutEnabled,
        &tNeuroAs::bSamplerateconNeuroAuxLspEnabled};
    for (auto m : switches)
        EXPECT_EQ(a->*m, b->*m);
    const T_INT tNeuroAs::*const counts[] = {&tNeuroAs::iNumENGIn,
                                             &tNeuroAs::iNumMNGIn,
                                             &tNeuroAs::iNumEMGIn,
                                             &tNeuroAs::iNumAccIn,
                                             &tNeuroAs::iDownSampleFactorMicLsp,
                                             &tNeuroAs::iDownSampleFactorMed,
                                             &tNeuroAs::iDownSampleFactorMedTremor};
    for (auto m : counts)
        EXPECT_EQ(a->*m, b->*m);
}

// Everything on (2 ENG, 1 MNG, 2 EMG, 2 accelerometer rows): the whole text
// pinned, the fresh module's keys equal, the second text identical.
TEST_F(NeuroAlgstructTest, WholeFileIsPinnedAndRoundTrips)
{
    tNeuroAs* ps = make(kNeuroAsAllOn);
    ASSERT_NE(ps, nullptr);
    std::string first;
    {
        // The block ends the object's life before the second freshPlotRoot() deletes the root it
        // was built on.
        TovixAlgstructNeuro object(ps, freshPlotRoot());
        first = object.iniText(kNeuroAsWhen).toStdString();
    }
    const auto l43 = [](const char* k, const std::string& v) { return neuroAsLine(k, 43, v); };
    // The channels of the enhanced medical selection run on from output to output: 2 ENG rows take
    // 0 and 1, the MNG row 2, the 2 EMG rows 3 and 4, the 2 accelerometer rows 5 and 6. Other
    // counts in the ini text therefore change this section too. The version in the header is a
    // literal and has to follow the one the writer puts out.
    const std::string expected =
        neuroAsRule() + "% ToVIX configuration file --- Settings of the neuro signal processing module\r\n% \r\n"
        "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
        "% Date of generation: 02.01.2023\r\n% Time of generation: 03:04 h\r\n% ToVIX version:      3.4.0\r\n" +
        neuroAsRule() + "\r\n" + neuroAsRule() + "% Module activation\r\n" + neuroAsRule() + "bActive = true\r\n\r\n" +
        "% --- Nerv analysis\r\n" + l43("bNeuroNerveAnalysis", "true") + "\r\n% --- Tremor analysis\r\n" +
        l43("bNeuroTremorAnalysisEnabled", "true") + "\r\n% --- Main parameters\r\n" + l43("iNumENGIn", "2") +
        l43("iNumMNGIn", "1") + l43("iNumEMGIn", "2") + l43("iNumAccIn", "2") + "% --- Signal selections\r\n" +
        l43("bSignalselAuxMicToNerveAnalysisEnabled", "true") + l43("bSignalselEnhMedToNerveAnalysisEnabled", "true") +
        l43("bSignalselNerveAnalysisToAuxLspEnabled", "true") + l43("bSignalselNerveAnalysisToMedOutEnabled", "true") +
        "% --- Samplerate conversions\r\n" + l43("bSamplerateconAuxMicToNerveAnalysisEnabled", "true") +
        l43("bSamplerateconMedToNerveAnalysisEnabled", "true") +
        l43("bSamplerateconMedToTremorAnalysisEnabled", "true") + l43("bSamplerateconNeuroMedOutEnabled", "true") +
        l43("bSamplerateconNeuroAuxLspEnabled", "true") + "\r\n" +
        neuroAsSelection("Signal selection for AuxMic signals", "NerveAnaylsisSignalSelMicInput", {{0, 1}}) +
        neuroAsSelection("Signal selection for Enh. medical signals", "NeuroSignalSelEnhMedInput",
                         {{0, 1}, {2}, {3, 4}, {5, 6}}) +
        neuroAsSelection("Signal selection for AuxLsp output signals", "NeuroSignalSelLspOutput", {{0, 1}}) +
        neuroAsSelection("Signal selection for Medical output signals", "NeuroSignalSelMedOutput", {{0, 1}}) +
        "% --- Sample rate conversion settings\r\n" + neuroAsLine("iDownSampleFactorMicLsp", 27, "2") +
        neuroAsLine("iDownSampleFactorMed", 27, "4") + neuroAsLine("iDownSampleFactorMedTremor", 27, "32") + "\r\n";
    // Stops the test on a difference, because the steps below feed this text back in as the
    // configuration.
    ASSERT_EQ(first, expected);

    // Overwrites the neuro file with the generated text; `ps` is still alive, so its keys can be
    // compared with those read back.
    tNeuroAs* psBack = make(first);
    ASSERT_NE(psBack, nullptr);
    neuroAsExpectSameKeys(ps, psBack);
    TovixAlgstructNeuro again(psBack, freshPlotRoot());
    EXPECT_EQ(again.iniText(kNeuroAsWhen).toStdString(), first);
}

// Selections written only when switched on; counts and factors off their
// defaults read back; the text written again identical.
TEST_F(NeuroAlgstructTest, SelectionSectionsFollowTheirSwitchesAndRoundTrip)
{
    // The titles must be listed in the order of `all` below, as the vectors are compared element
    // by element. The first case switches no selection on and expects none. The third has a row
    // count of 0, which must survive the round trip as well.
    const struct
    {
        const char* pcIni;
        std::vector<std::string> titles;
    } cases[] = {
        {"iNumENGIn = 1\r\n", {}},
        {"bNeuroTremorAnalysisEnabled = true\r\niNumEMGIn = 3\r\niNumAccIn = 1\r\n"
         "bSignalselNerveAnalysisToMedOutEnabled = true\r\niDownSampleFactorMicLsp = 3\r\n",
         {"Signal selection for Medical output signals"}},
        {"bSignalselAuxMicToNerveAnalysisEnabled = true\r\nbSignalselNerveAnalysisToAuxLspEnabled = true\r\n"
         "iNumENGIn = 0\r\niNumMNGIn = 2\r\n",
         {"Signal selection for AuxMic signals", "Signal selection for AuxLsp output signals"}},
    };
    const std::vector<std::string> all = {
        "Signal selection for AuxMic signals", "Signal selection for Enh. medical signals",
        "Signal selection for AuxLsp output signals", "Signal selection for Medical output signals"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        tNeuroAs* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        std::string first;
        {
            TovixAlgstructNeuro object(ps, freshPlotRoot());
            first = object.iniText(kNeuroAsWhen).toStdString();
        }
        std::vector<std::string> found;
        // The "% " in front and the line end behind make the whole title line match, not a part of
        // some other line.
        for (const std::string& t : all)
            if (first.find("% " + t + "\r\n") != std::string::npos)
                found.push_back(t);
        EXPECT_EQ(found, c.titles);
        tNeuroAs* psBack = make(first);
        ASSERT_NE(psBack, nullptr);
        // Catches a key that is written but not read: with iDownSampleFactorMicLsp = 3, a reader
        // that skipped it would leave the 2 that the whole-file test shows for an unset key.
        neuroAsExpectSameKeys(ps, psBack);
        TovixAlgstructNeuro again(psBack, freshPlotRoot());
        EXPECT_EQ(again.iniText(kNeuroAsWhen).toStdString(), first);
    }
}

// The registrations follow the counts (no MNG rows: neither MNG buffer);
// the scenario holds the marked ones; the children's objects exist with
// their switches; the file is registered while the object lives.
TEST_F(NeuroAlgstructTest, RegistersBuffersChildrenAndTheFile)
{
    // iInScenario is the number of signals expected in the scenario, and -1 leaves it unchecked.
    // In the first case it is 11 although 12 buffers are listed as registered, so being registered
    // does not by itself put a buffer into the scenario.
    const struct
    {
        const char* pcIni;
        std::vector<const char*> registered, absent;
        int iInScenario;
    } cases[] = {
        {kNeuroAsAllOn,
         {"ppfMicSelectedToSRC", "ppfEngSelectedToSRC", "ppfMngSelectedToSRC", "ppfNeuroMicIn", "ppfEngNeuroMedIn",
          "ppfMngNeuroMedIn", "ppfNeuroMedOut", "ppfMedSRCToSelected", "ppfEmgSelectedToSRC", "ppfEmgTremorMedIn",
          "ppfAccSelectedToSRC", "ppfAccTremorMedIn"},
         {},
         11},
        {"iNumENGIn = 2\r\niNumMNGIn = 0\r\nbNeuroNerveAnalysis = true\r\n",
         {"ppfEngSelectedToSRC", "ppfEngNeuroMedIn", "ppfNeuroMedOut"},
         {"ppfMngSelectedToSRC", "ppfMngNeuroMedIn"},
         -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        tNeuroAs* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        TovixAlgstructNeuro object(ps, freshPlotRoot());
        // Looks the buffers up by name in the module's own memory context; the name is added to
        // the message, since the pointers alone would not tell which buffer failed.
        for (const char* pc : c.registered)
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc), nullptr) << pc;
        for (const char* pc : c.absent)
            EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc), nullptr) << pc;
        ASSERT_NE(object.scenario(), nullptr);
        if (c.iInScenario >= 0)
        {
            EXPECT_EQ(object.scenario()->getNumSignals(), c.iInScenario);
        }
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Neurologic signal processing"));
        // Compared with the module's switches rather than with fixed values, so a new case needs
        // no extra column for the children.
        EXPECT_EQ(object.nerveAnalysis() != nullptr, ps->bNeuroNerveAnalysis != 0);
        EXPECT_EQ(object.tremorAnalysis() != nullptr, ps->bNeuroTremorAnalysisEnabled != 0);
        int iFound = 0;
        // Entries are matched by the object's address, so those of other objects do not count. The
        // total must be exactly 1: 0 would mean the file was not registered, 2 that it was
        // registered twice.
        for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            if (e->object == &object)
            {
                ++iFound;
                EXPECT_EQ(e->displayName, QStringLiteral("   Neuro signal processing"));
                EXPECT_EQ(e->iniFileName, QStringLiteral("medsigpro_neuro.ini"));
            }
        EXPECT_EQ(iFound, 1);
    }
}
