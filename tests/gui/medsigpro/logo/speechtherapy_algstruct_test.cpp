// Parameter object of the Parkinson speech therapy: "speechtherapy.ini"
// against the file's layout up to the selection, and the round trip of the
// switches, the selection and the generator through the real reader and
// init; the n-puzzle switch is written under the key the module reads.
#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/npuzzle_algstruct.h"
#include "gui/medsigpro/logo/speechtherapy_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"

namespace gui_medsigpro_logo_speechtherapy_algstruct_test {

namespace
{

// A fixed time keeps the generated header constant, as 06.05.2024 and 07:08 h, so whole texts can
// be compared between two runs of the generator.
const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8));

// A separator line of the file: a percent sign and 113 dashes, 114 characters before the line
// break. The expected text is compared character by character, so the length counts.
std::string rule()
{
    return "%" + std::string(113, '-') + "\r\n";
}

// Fixture that builds the speech therapy module alone, without the Parkinson top around it, and
// owns the plot category the parameter objects are built in.
class SpeechtherapyAlgstruct : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The parameter objects are locals of the tests and already gone, so the category can go
        // now, ahead of the modules. Deleting a null pointer is harmless if no test asked for the
        // category.
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        for (tTovixAlgCoreLogoParkSpeechtherapy* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    // Writes the text as the module's configuration and runs the real init on it. The round trip
    // calls it twice in one test, and the first module stays valid beside the second until
    // TearDown.
    tTovixAlgCoreLogoParkSpeechtherapy* make(const std::string& ini)
    {
        writeConfigFile(kTovixSpeechtherapyIniFile, ini);
        tTovixAlgCoreLogoParkSpeechtherapy* ps = TovixAlgCoreLogoParkSpeechtherapyInit(
            psRoot, psRootProfiler, "ParkSpeechThera", "Parkinson Speech Therapy", "Parksigpro", 64, 44100.0f, 4, 1);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    // Made on first use and then shared, so both objects of the round trip are built in the same
    // category. The fixture keeps ownership.
    TovixPlotterCategory* plotRoot()
    {
        if (m_pPlotRoot == nullptr)
            m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("Speech therapy tests"), nullptr, true, nullptr);
        return m_pPlotRoot;
    }
    std::vector<tTovixAlgCoreLogoParkSpeechtherapy*> m_modules;
    TovixPlotterCategory* m_pPlotRoot = nullptr;
};

TEST_F(SpeechtherapyAlgstruct, TextAndRoundTrip)
{
    // The n-puzzle key is spelled here with a small "p", while the generated text uses
    // "bNPuzzleEnabled". The test expects both spellings to switch the puzzle off. Of the
    // generators listed, only the sine gets a channel, which makes its count easy to recognise
    // after the round trip.
    tTovixAlgCoreLogoParkSpeechtherapy* ps =
        make("bActiveOnStartup = true\r\nbNpuzzleEnabled = false\r\nSigselSelectChannel0_0 = 3\r\n"
             "SiggeniNumChannelsWaveread = 0\r\nSiggeniNumChannelsSinegen = 1\r\nSiggeniNumChannelsNoise = 0\r\n"
             "SiggeniNumChannelsDcgen = 0\r\nSiggeniNumChannelsTriggen = 0\r\nSiggeniNumChannelsChirpgen = 0\r\n"
             "SiggeniNumChannelsColoredNoise = 0\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bNPuzzleEnabled, 0);
    TovixAlgstructLogoParkSpeechtherapy object(ps, plotRoot());
    EXPECT_EQ(object.npuzzle(), nullptr);
    const std::string text = object.iniText(kWhen).toStdString();
    // Expected text up to the heading of the signal selection. The selector and generator switches
    // appear as true although the input does not name them, so their defaults are checked as well.
    const std::string head =
        rule() + "% ToVIX configuration file --- Settings of the parkinson speech therapy module\r\n% \r\n"
                 "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
                 "% Date of generation: 06.05.2024\r\n% Time of generation: 07:08 h\r\n"
                 "% ToVIX version:      3.4.0\r\n" +
        rule() + "\r\n" + rule() + "% Signal processing activity on start-up\r\n" + rule() +
        "bActiveOnStartup     = true\r\n\r\n" + rule() +
        "% Enable or disable individual modules (set to 'true' or 'false')\r\n" + rule() +
        "bSignalSelectorEnabled   = true\r\nbNPuzzleEnabled          = false\r\n"
        "bSignalGeneratorEnabled  = true\r\n\r\n" +
        rule() + "% Settings for signal selection\r\n" + rule();
    // Cutting the text to the length of the expected part also copes with a text that is too
    // short: substr then returns less and the comparison fails without an exception.
    EXPECT_EQ(text.substr(0, head.size()), head);
    const size_t generation = text.find("% Settings for signal generation");
    ASSERT_NE(generation, std::string::npos);
    // The selection has to be written ahead of the generation. If "Sigsel" is missing altogether,
    // find returns npos, the largest value, and the check fails as well.
    EXPECT_LT(text.find("Sigsel"), generation);

    // The generated text becomes the new input file, so the writer and the real reader have to
    // agree on each key checked below.
    tTovixAlgCoreLogoParkSpeechtherapy* psBack = make(text);
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->bActiveOnStartup, 1);
    EXPECT_EQ(psBack->bNPuzzleEnabled, 0);
    EXPECT_EQ(psBack->bSignalSelectorEnabled, 1);
    EXPECT_EQ(psBack->bSignalGeneratorEnabled, 1);
    ASSERT_NE(psBack->psSignalSelector, nullptr);
    // The 3 from the first input has passed through reader, module, writer and reader again to
    // arrive here.
    EXPECT_EQ(psBack->psSignalSelector->ppiChannelMapping[0][0], 3);
    ASSERT_NE(psBack->psSignalGenerator, nullptr);
    EXPECT_EQ(psBack->psSignalGenerator->iNumChannelsSinegen, 1);
    EXPECT_EQ(psBack->psSignalGenerator->iNumChannelsWaveread, 0);
    TovixAlgstructLogoParkSpeechtherapy again(psBack, plotRoot());
    // Writing again with the same time has to give the identical text, which also covers the part
    // after the heading that is not spelled out above.
    EXPECT_EQ(again.iniText(kWhen).toStdString(), text);

    bool bFound = false;
    // The second object is alive too and may be in the list, so the search goes by address. The
    // six leading blanks of the display name belong to the match.
    for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        bFound |= e->object == &object && e->iniFileName == QStringLiteral("speechtherapy.ini") &&
                  e->displayName == QStringLiteral("      Parkinson speech therapy");
    EXPECT_TRUE(bFound);
}

// With the n-puzzle on, its parameter object is built in the category and
// writes its own file.
TEST_F(SpeechtherapyAlgstruct, TheNpuzzleObjectIsBuiltWithItsSwitch)
{
    // The n-puzzle is not mentioned, so its object can only exist because the module's default is
    // on. Only the generator is switched off, and its section has to be missing from the text.
    tTovixAlgCoreLogoParkSpeechtherapy* ps = make("bSignalGeneratorEnabled = false\r\n");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructLogoParkSpeechtherapy object(ps, plotRoot());
    ASSERT_NE(object.npuzzle(), nullptr);
    EXPECT_EQ(object.iniText(kWhen).toStdString().find("Settings for signal generation"), std::string::npos);
    EXPECT_NE(object.npuzzle()->iniText(kWhen).toStdString().find("Parameters of npuzzle"), std::string::npos);
}

}  // namespace

}  // namespace gui_medsigpro_logo_speechtherapy_algstruct_test
