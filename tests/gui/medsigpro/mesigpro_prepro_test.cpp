// The ME pre-processing's parameter object and tab over modules made by the
// real init from a "medsigpro_mesigpro.ini" in the temporary configuration
// folder (two ME channels, one external and one internal modulation input,
// 64 samples at 8 kHz in, 16 samples at 2 kHz out): the text with every
// stage off and with every stage on, read back by the init for both
// instances in one file; the buffers registered for plotting; the tab's
// pages, blocks, "On" boxes and refresh routing; the layout at 1100 and
// 1600 px.
#include <gtest/gtest.h>

#include <QFile>
#include <QDoubleSpinBox>
#include <QRegularExpression>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/biquad.h"
#include "core/common/delay.h"
#include "core/common/gain.h"
#include "core/common/gain_delay.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_demodulation.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/common/biquad.h"
#include "gui/common/gain_delay.h"
#include "gui/medsigpro/mesigpro_prepro_algstruct.h"
#include "gui/medsigpro/mesigpro_prepro_filter.h"
#include "gui/medsigpro/mesigpro_demodulation_tab.h"
#include "gui/medsigpro/mesigpro_prepro_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_prepro_test {

// Runs the ME pre-processing module together with its GUI side: an ini text is written, the real
// init builds a module from it, and a parameter object or a tab is then set on that module. The
// tests close the circle by feeding the generated text back through a second init, so a value has
// to survive writing and parsing alike. Order matters throughout: the ini must be on disk before
// the init runs, and the modules belong to the fixture, which frees them after the test body. The
// last test adds a processing thread next to the GUI thread, logs what each frame used, and
// replays that log on one thread to compare the output bit by bit.
const char kIniName[] = "medsigpro_mesigpro.ini";
// Both frame sizes last 8 ms: 64 / 8000 Hz and 16 / 2000 Hz. Changing one size or rate without its
// partner breaks that match, and the expected texts and buffer sizes below depend on these
// numbers.
const int kFIn = 64;
const int kFOut = 16;
const float kFsIn = 8000.0f;
const float kFsOut = 2000.0f;
const int kChannels = 2;

// Every stage off; equal rates, so the demodulation stays off too.
std::string allOff(const std::string& k)
{
    // The keys are joined without a space, so "Prepro" gives "PreprobPreFilterEnabled"; the
    // generated text writes a space in that place, and the round trips show that the init reads
    // that form too. The module's own bActive is left out here, so a caller that wants it off has
    // to add it.
    return k + "bPreFilterEnabled = false\n" + k + "bSigselModulationSignalEnabled = false\n" + k +
           "bDemodulationEnabled = false\n" + k + "bPostFilterEnabled = false\n" + k +
           "bGainAndDelayEnabled = false\n";
}

std::string allOn(const std::string& k)
{
    // Only the gain and delay stage is switched on by name; the expected texts below show the
    // other four stages enabled without an entry here, given the rate change. Pre-filter channel 1
    // gets just its section count, so its type and cutoffs come from the init. The 300 Hz cutoff
    // of the post filter must stay below 1000 Hz, half the output rate.
    return k + "bGainAndDelayEnabled = true\n" + k + "GainAndDelaybDelayEnabled = true\n" + k +
           "PreFilterpbActive[1] = true\n" + k + "PreFilterCh1NumBiquads = 2\n" + k + "PostFilterpbActive[0] = true\n" +
           k + "PostFilterCh0FilterType = 1\n" + k + "PostFilterCh0Cutoff = 300\n";
}

// Fixture that owns the modules a test creates. A test calls writeIni() first and make() second,
// because the init takes its values from the file as it is at that moment; a later writeIni()
// affects only modules made afterwards.
class MesigproPreproTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The modules go before the base class tears down, because they were created with its
        // psRoot and psRootProfiler. A nonzero result of the free function fails the test but does
        // not stop the loop, so the remaining modules are still released.
        for (tTovixAlgCoreMedsigproMesigproPrepro* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    void writeIni(const std::string& ini)
    {
        // The previous file is removed first, so that a test which writes twice, such as a round
        // trip, cannot read back entries of its first text.
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        writeConfigFile(kIniName, ini);
    }

    tTovixAlgCoreMedsigproMesigproPrepro* make(const char* pcKey, bool bRateChange = true)
    {
        // Without a rate change the output takes the input's size and rate, 64 samples at 8 kHz on
        // both sides. The two ones at the end are the counts of external and internal modulation
        // inputs.
        tTovixAlgCoreMedsigproMesigproPrepro* ps = TovixAlgCoreMedsigproMesigproPreproInit(
            psRoot, psRootProfiler, pcKey, kFIn, bRateChange ? kFOut : kFIn, kFsIn, bRateChange ? kFsOut : kFsIn,
            kChannels, 1, 1);
        // Only a successful init is recorded, so TearDown never frees a null pointer. The null
        // result still goes to the caller, who has to check it before use.
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    // Kept in order of creation; the round trip test relies on this when it fetches its first two
    // modules by index after more have been added.
    std::vector<tTovixAlgCoreMedsigproMesigproPrepro*> m_modules;
};

// With every stage off: the switches and four empty lines, for both
// instance keys; the tab shows only "Main", every block disabled and every
// "On" box unbound and disabled.
TEST_F(MesigproPreproTest, EveryStageOffWritesTheSwitchesOnly)
{
    for (const char* pcKey : {"Prepro", "SppPrepro"})
    {
        SCOPED_TRACE(pcKey);
        const QString k = QString::fromLatin1(pcKey);
        writeIni(allOff(pcKey) + pcKey + std::string("bActive = false\n"));
        tTovixAlgCoreMedsigproMesigproPrepro* ps = make(pcKey, false);
        ASSERT_NE(ps, nullptr);
        TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro off"), nullptr, true, nullptr);
        TovixAlgstructMedsigproMesigproPrepro object(ps, pRoot, QStringLiteral("Preprocessing (ME)"));
        // The letter K stands for the instance key: replacing "K " by the key and a space turns "
        // K bActive" into "    Prepro bActive". The columns after the key therefore stay the same
        // for both instances, whatever the key's length.
        const QString expected = QStringLiteral(
                                     "    K bActive                        = false\r\n"
                                     "\r\n"
                                     "    K bPreFilterEnabled              = false\r\n"
                                     "    K bSigselModulationSignalEnabled = false\r\n"
                                     "    K bDemodulationEnabled           = false\r\n"
                                     "    K bPostFilterEnabled             = false\r\n"
                                     "    K bGainAndDelayEnabled           = false\r\n"
                                     "\r\n"
                                     "\r\n\r\n\r\n\r\n")
                                     .replace(QStringLiteral("K "), k + QLatin1Char(' '));
        EXPECT_EQ(object.generateIniText(), expected);

        TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main"}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        // The buttons and boxes are still created when their stages are off, so the diagram looks
        // the same; they just cannot be used. A box without a flag has nothing to switch, hence
        // both checks on it.
        for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
            EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
        EXPECT_EQ(tab.overview()->checkBoxes().size(), 5);
        for (TovixGuiCommonOverviewCheckBox* c : tab.overview()->checkBoxes())
        {
            EXPECT_FALSE(c->isEnabled());
            EXPECT_EQ(c->flag(), nullptr);
        }
        delete pRoot;
    }
}

// Every stage on in both instances, changed after the init (a gain, a
// delay, a modulation selection, a cascade, a channel flag), both texts in
// one file: each instance reads back its own values, and written again
// gives the same text.  The sections come in their order under their
// banners, with no "nan" anywhere.
TEST_F(MesigproPreproTest, BothInstancesReadBackFromOneFile)
{
    writeIni(allOn("Prepro") + allOn("SppPrepro"));
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro round trip"), nullptr, true, nullptr);
    QString file;
    std::vector<QString> texts;
    const char* const keys[] = {"Prepro", "SppPrepro"};
    for (int i = 0; i < 2; ++i)
    {
        tTovixAlgCoreMedsigproMesigproPrepro* ps = make(keys[i]);
        ASSERT_NE(ps, nullptr);
        // The lines below write straight through these pointers, so a module without the stage or
        // without its delay must end the test here.
        ASSERT_TRUE(ps->bGainAndDelayEnabled && ps->psGainAndDelay != nullptr && ps->psGainAndDelay->psDelay);
        ASSERT_NE(ps->psSigselModulation, nullptr);
        // The values depend on i, so an init that mixed up the two keys would be noticed: gains
        // 0.5 and 1.5, delays 2 ms and 3 ms. Writing the fields directly bypasses any setter, so
        // the delay in samples is kept in step by hand: 2 ms * 2000 Hz / 1000 = 4 samples, and 6
        // for the second instance.
        ps->psGainAndDelay->psGain->pfGains[1] = 0.5f + float(i);
        ps->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[0] = 2.0f + float(i);
        ps->psGainAndDelay->psDelay->piChannelSpecDelayInSamples[0] = int((2.0f + float(i)) * kFsOut / 1000.0f);
        // Output signal 1, channel 1 takes signal 0, channel 0. Without this call the text would
        // hold -1 for both entries, as the full text further down shows, so reading back 0 proves
        // that the selection went through the file.
        ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigselModulation, 1, 1, 0, 0), 0);
        // Channel 0 of the pre filter was off in the ini and is turned on here. The post filter
        // goes the other way: its bActive is cleared while the stage stays enabled, so its section
        // must still be written.
        ps->psPreFilter->pbActive[0] = 1;
        ps->psPostFilter->bActive = 0;
        TovixAlgstructMedsigproMesigproPrepro object(ps, pRoot, QString::fromLatin1(keys[i]));
        const QString text = object.generateIniText();
        texts.push_back(text);
        file += text;
        // Two replacements build the real text. The first puts in the key, which leaves "Prepro
        // PreFilter bActive"; the second removes the space before "PreFilter", because a stage's
        // name is joined to the instance key. "bPreFilterEnabled" is untouched, since no space
        // stands directly before its "PreFilter".
        const QString head = QStringLiteral(
                                 "    K bActive                        = true\r\n"
                                 "\r\n"
                                 "    K bPreFilterEnabled              = true\r\n"
                                 "    K bSigselModulationSignalEnabled = true\r\n"
                                 "    K bDemodulationEnabled           = true\r\n"
                                 "    K bPostFilterEnabled             = true\r\n"
                                 "    K bGainAndDelayEnabled           = true\r\n"
                                 "\r\n"
                                 "    %---------------------------------------------------------------------------------------------------------\r\n"
                                 "    % Preprocessing / Pre filter\r\n"
                                 "    %---------------------------------------------------------------------------------------------------------\r\n"
                                 "    K PreFilter bActive      = true\r\n"
                                 "    K PreFilter pbActive[0]   = true\r\n")
                                 .replace(QStringLiteral("K "), QString::fromLatin1(keys[i]) + QLatin1Char(' '))
                                 .replace(QStringLiteral(" PreFilter"), QStringLiteral("PreFilter"));
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        // Infinity is refused here as well as NaN, because no gain in this test is zero; a muted
        // channel would legitimately be written as "-inf".
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("=\\s*[-+]?(nan|inf)"),
                                                      QRegularExpression::CaseInsensitiveOption)))
            << text.toStdString();
        // Each search starts at the previous banner, so a banner that comes too early is not found
        // and indexOf() returns -1. Taking the larger position keeps iAt at the last banner found,
        // so one failure does not send the later searches back to the start.
        int iAt = 0;
        for (const char* pcBanner : {"% Preprocessing / Pre filter", "% Preprocessing / Modulation signal selection",
                                     "% Preprocessing / Demodulation", "% Preprocessing / Post filter",
                                     "% Gain and delay"})
        {
            const int iNext = text.indexOf(QStringLiteral("    ") + QLatin1String(pcBanner) + "\r\n", iAt);
            EXPECT_GT(iNext, iAt) << pcBanner;
            iAt = std::max(iAt, iNext);
        }
        EXPECT_TRUE(text.contains(QStringLiteral("    ") + keys[i] + QStringLiteral("GainAndDelay ")));
        EXPECT_TRUE(text.contains(QStringLiteral("    %") + QString(105, QLatin1Char('-')) + "\r\n"));
    }
    // Both instances share this one file, and only the key in front of each entry tells them
    // apart.
    writeIni(file.toStdString());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(keys[i]);
        // The new modules are appended behind the two from the first pass, so the indices 0 and 1
        // still lead to the originals.
        tTovixAlgCoreMedsigproMesigproPrepro* psA = m_modules[std::size_t(i)];
        tTovixAlgCoreMedsigproMesigproPrepro* psB = make(keys[i]);
        ASSERT_NE(psB, nullptr);
        ASSERT_NE(psB->psGainAndDelay, nullptr);
        // Gains go through the file in dB with two decimals (0.005 dB is a
        // factor within 6e-4 of 1).
        EXPECT_NEAR(psB->psGainAndDelay->psGain->pfGains[1], 0.5f + float(i), 6e-4f * (0.5f + float(i)));
        EXPECT_NEAR(psB->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[0], 2.0f + float(i), 1e-3f);
        EXPECT_EQ(psB->psSigselModulation->ppiSignalMapping[1][1], 0);
        EXPECT_EQ(psB->psSigselModulation->ppiChannelMapping[1][1], 0);
        EXPECT_EQ(psB->psPreFilter->pbActive[0], 1);
        EXPECT_EQ(psB->psPreFilter->pbActive[1], 1);
        // These values come from the ini rather than from the changes made above, so the generated
        // text has to carry untouched settings as well.
        EXPECT_EQ(psB->psPreFilter->ppsColoredNoise[1]->iNumBiquads, 2);
        EXPECT_EQ(psB->psPostFilter->bActive, 0);
        EXPECT_EQ(psB->psPostFilter->ppsColoredNoise[0]->iFilterType, psA->psPostFilter->ppsColoredNoise[0]->iFilterType);
        TovixAlgstructMedsigproMesigproPrepro again(psB, pRoot, QStringLiteral("again ") + keys[i]);
        // The rounded numbers are stable: a gain read from "-6.02" is written as "-6.02" again, so
        // the text does not drift when it is saved repeatedly.
        EXPECT_EQ(again.generateIniText(), texts[std::size_t(i)]);
    }
    delete pRoot;
}

// Every stage on, at the values the file and the inits give: the whole text,
// line for line (lines 1 to 8, then the five sections, each under its
// banner and followed by an empty line, with an empty line after each
// section's place); the init reads it back and writes it again identically.
TEST_F(MesigproPreproTest, EveryStageOnTextInFull)
{
    // The text mixes values from allOn(), such as the 2 sections and the 300 Hz, with values the
    // init supplies, such as the 1000 to 2000 Hz bandpass, the 6 demodulation sections and the 40
    // ms maximum delay. A filter channel that is off gets only its pbActive line, while an active
    // one is followed by its whole block. Changing a default in the core or a column width in the
    // writer means changing this text too.
    const QString expected = QStringLiteral(
        "    Prepro bActive                        = true\r\n"
        "\r\n"
        "    Prepro bPreFilterEnabled              = true\r\n"
        "    Prepro bSigselModulationSignalEnabled = true\r\n"
        "    Prepro bDemodulationEnabled           = true\r\n"
        "    Prepro bPostFilterEnabled             = true\r\n"
        "    Prepro bGainAndDelayEnabled           = true\r\n"
        "\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    % Preprocessing / Pre filter\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    PreproPreFilter bActive      = true\r\n"
        "    PreproPreFilter pbActive[0]   = false\r\n"
        "    PreproPreFilter pbActive[1]   = true\r\n"
        "    Active PreproPreFilter Ch 1     = true\r\n"
        "\r\n"
        "    PreproPreFilter Ch 1 NumBiquads =  2\r\n"
        "\r\n"
        "    % --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass\r\n"
        "    %                  2=butterworth highpass, 3=butterworth bandpass\r\n"
        "    PreproPreFilter Ch 1 FilterType = 3\r\n"
        "\r\n"
        "    % --- Butterworth bandpass 3dB-cutoff frequencies in Hz\r\n"
        "    PreproPreFilter Ch 1 Cutoff     =  1000.00\r\n"
        "    PreproPreFilter Ch 1 CutoffHigh =  2000.00\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    % Preprocessing / Modulation signal selection\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    PreproModulationSigSel Active = true\r\n"
        "\r\n"
        "    % --- Settings for output signal  0\r\n"
        "    PreproModulationSigSel Select Signal   0_ 0 = 0\r\n"
        "    PreproModulationSigSel Select Channel  0_ 0 = 0\r\n"
        "\r\n"
        "    PreproModulationSigSel Select Signal   0_ 1 = 1\r\n"
        "    PreproModulationSigSel Select Channel  0_ 1 = 0\r\n"
        "\r\n"
        "    % --- Settings for output signal  1\r\n"
        "    PreproModulationSigSel Select Signal   1_ 0 = -1\r\n"
        "    PreproModulationSigSel Select Channel  1_ 0 = -1\r\n"
        "\r\n"
        "    PreproModulationSigSel Select Signal   1_ 1 = -1\r\n"
        "    PreproModulationSigSel Select Channel  1_ 1 = -1\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    % Preprocessing / Demodulation\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    PreproTimeDemod bActive       = true\r\n"
        "    PreproTimeDemod fCutoffLow    = 100\r\n"
        "    PreproTimeDemod iNumBiquads   = 6\r\n"
        "    % --- 0: None, 1: Sync, 2:IQ Ampl, 3: IO Phase,  4:ENVD\r\n"
        "    PreproTimeDemod peDemodulationType[0]    = 2\r\n"
        "    PreproTimeDemod peDemodulationType[1]    = 2\r\n"
        "\r\n"
        "\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    % Preprocessing / Post filter\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    PreproPostFilter bActive      = true\r\n"
        "    PreproPostFilter pbActive[0]   = true\r\n"
        "    Active PreproPostFilter Ch 0     = true\r\n"
        "\r\n"
        "    PreproPostFilter Ch 0 NumBiquads =  4\r\n"
        "\r\n"
        "    % --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass\r\n"
        "    %                  2=butterworth highpass, 3=butterworth bandpass\r\n"
        "    PreproPostFilter Ch 0 FilterType = 1\r\n"
        "\r\n"
        "    % --- Butterworth lowpass 3dB-cutoff frequency in Hz\r\n"
        "    PreproPostFilter Ch 0 Cutoff     =   300.00\r\n"
        "\r\n"
        "    PreproPostFilter pbActive[1]   = false\r\n"
        "\r\n"
        "\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    % Gain and delay\r\n"
        "    %---------------------------------------------------------------------------------------------------------\r\n"
        "    % --- Module activation \r\n"
        "    PreproGainAndDelay Active = true\r\n"
        "\r\n"
        "    % --- Gain enabled\r\n"
        "    PreproGainAndDelay Gain Enabled      = true\r\n"
        "\r\n"
        "    % --- Delay enabled\r\n"
        "    PreproGainAndDelay Delay Enabled     = true\r\n"
        "\r\n"
        "    % --- Inversion enabled\r\n"
        "    PreproGainAndDelay Inversion Enabled = false\r\n"
        "\r\n"
        "    % --- Maximum delay in ms\r\n"
        "    PreproGainAndDelay MaxDelayInMs  =  40.00\r\n"
        "\r\n"
        "    % --- Delays per channel in ms\r\n"
        "    PreproGainAndDelay Delay  0      =   0.00\r\n"
        "    PreproGainAndDelay Delay  1      =   0.00\r\n"
        "\r\n"
        "    % --- Gains per channel in dB\r\n"
        "    PreproGainAndDelay Gain   0      =   0.00\r\n"
        "    PreproGainAndDelay Gain   1      =   0.00\r\n"
        "\r\n"
        "\r\n");
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro all on"), nullptr, true, nullptr);
    // The parameter object is a temporary that lives just for this statement; the generated text
    // is copied into a QString and outlasts it.
    const QString text = TovixAlgstructMedsigproMesigproPrepro(ps, pRoot, QStringLiteral("all on")).generateIniText();
    EXPECT_EQ(text, expected);
    writeIni(text.toStdString());
    tTovixAlgCoreMedsigproMesigproPrepro* psAgain = make("Prepro");
    ASSERT_NE(psAgain, nullptr);
    EXPECT_EQ(TovixAlgstructMedsigproMesigproPrepro(psAgain, pRoot, QStringLiteral("all on again")).generateIniText(),
              expected);
    delete pRoot;
}

// The six buffers registered in order with their rates, two dimensions
// (channel, sample) each, and the scenario "Signals" holding them in the
// display order; a refused registration ends the list there, no scenario.
TEST_F(MesigproPreproTest, BuffersAreRegisteredForPlotting)
{
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro plots"), nullptr, true, nullptr);
    {
        TovixAlgstructMedsigproMesigproPrepro object(ps, pRoot, QStringLiteral("Preprocessing (ME)"));
        ASSERT_NE(object.category(), nullptr);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Preprocessing (ME)"));
        struct Expected
        {
            const char* pcName;
            float fRate;
            int iShift;
        };
        // The rate changes at the demodulation: the pre-filtered signal and both modulation
        // signals keep 64 samples at 8 kHz, while the demodulated signal and the two after it have
        // 16 samples at 2 kHz. A buffer registered with the wrong rate would be drawn on a
        // stretched time axis.
        for (const Expected& e : {Expected{"ppfMePreFiltered", kFsIn, kFIn}, Expected{"ppfMeDemodulated", kFsOut, kFOut},
                                  Expected{"ppfMePostFiltered", kFsOut, kFOut},
                                  Expected{"ppfMeGainedAndDelayed", kFsOut, kFOut},
                                  Expected{"ppfInternalModulationsignal", kFsIn, kFIn},
                                  Expected{"ppfInternalModulationsignalQuad", kFsIn, kFIn}})
        {
            SCOPED_TRACE(e.pcName);
            const tTovixAlgCoreSalEntry* p = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.pcName);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(TovixAlgCoreSalGetSampleRate(p), e.fRate);
            // Checked as a precondition, because the sizes of dimensions 0 and 1 are asked for
            // next.
            ASSERT_EQ(TovixAlgCoreSalGetNumDimensions(p), 2);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(p, 0), kChannels);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(p, 1), e.iShift);
        }
        ASSERT_NE(object.signalsScenario(), nullptr);
        EXPECT_EQ(object.signalsScenario()->getName(), QStringLiteral("Signals"));
        ASSERT_EQ(object.signalsScenario()->getNumSignals(), 6);
        // The display order is not the registration order: the two modulation signals are
        // registered last but shown second and third, right after the pre-filtered signal they are
        // combined with.
        const QStringList order = {"Prefiltered",  "Modulation signal (I)", "Modulation signal (Q)",
                                   "Demodulated", "Postfiltered",          "Synchronized"};
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(object.signalsScenario()->getSignalDescription(s), order[s]);
    }
    tTovixAlgCoreMedsigproMesigproPrepro* psFail = make("SppPrepro");
    ASSERT_NE(psFail, nullptr);
    // A null buffer makes the third registration fail. The pointer is put back directly after the
    // constructor, because TearDown later hands this module to the free function. The checks then
    // look on both sides of the failure: the second buffer was registered, the fourth never was,
    // and the category exists although the scenario does not.
    T_FLOAT** ppfSaved = psFail->ppfMePostFiltered;
    psFail->ppfMePostFiltered = nullptr;
    TovixAlgstructMedsigproMesigproPrepro failed(psFail, pRoot, QStringLiteral("Preprocessing (Spp)"));
    psFail->ppfMePostFiltered = ppfSaved;
    EXPECT_NE(TovixAlgCoreSalFindInContext(psFail->psMemManagement, "ppfMeDemodulated"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psFail->psMemManagement, "ppfMeGainedAndDelayed"), nullptr);
    EXPECT_EQ(failed.signalsScenario(), nullptr);
    EXPECT_NE(failed.category(), nullptr);
    delete pRoot;
}

// Every stage on: the pages in order, each block opens its page, each "On"
// box switches its stage; an update naming the gain and delay reaches the
// equalization page, other paths change nothing.
TEST_F(MesigproPreproTest, TabPagesBlocksAndRefresh)
{
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()),
              QStringList({"Main", "Pre filter", "Modulation signal selection", "Demodulation", "Post filter", "Equalization"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    const TabAlgoStructureCommonOverviewGui* o = tab.overview();
    struct Block
    {
        const char* pcText;
        QWidget* pPage;
        T_BOOL* pbFlag;
    };
    // The flags are the stages' own bActive fields, not the module's b...Enabled switches, which
    // decide whether a stage is there at all. The addresses are taken through the stage pointers,
    // so this table is valid only for a module with every stage present. The label of the
    // selection block contains a line break and differs from its page title.
    const Block blocks[] = {
        {"Pre filter", tab.preFilterPage(), &ps->psPreFilter->bActive},
        {"Demodulation", tab.demodulationPage(), &ps->psDemodulation->bActive},
        {"Post filter", tab.postFilterPage(), &ps->psPostFilter->bActive},
        {"Equalization", tab.equalizationPage(), &ps->psGainAndDelay->bActive},
        {"Signal\nselection", tab.sigselPage(), &ps->psSigselModulation->bActive},
    };
    for (const Block& b : blocks)
    {
        SCOPED_TRACE(b.pcText);
        TovixGuiCommonOverviewPushButton* pButton = overviewBlock(o, QString::fromLatin1(b.pcText));
        ASSERT_NE(pButton, nullptr);
        EXPECT_TRUE(pButton->isEnabled());
        if (b.pPage != nullptr)
        {
            // Going back to "Main" before each click ensures that the page change comes from this
            // button and not from the previous round.
            tab.tabs()->setCurrentIndex(0);
            pButton->click();
            EXPECT_EQ(tab.tabs()->currentWidget(), b.pPage);
        }
        TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(o, pButton);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->flag(), b.pbFlag);
        // The test compares with the value before the click instead of a fixed one, so it holds
        // for either starting state. The flags stay flipped afterwards; the refresh check below
        // does not depend on them.
        const T_BOOL before = *b.pbFlag;
        pBox->click();
        EXPECT_NE(*b.pbFlag, before);
    }

    ASSERT_NE(tab.equalizationPage(), nullptr);
    ASSERT_FALSE(tab.equalizationPage()->channelWidgets().isEmpty());
    QDoubleSpinBox* pGain = tab.equalizationPage()->channelWidgets()[0]->gainBox();
    const double dShown = pGain->value();
    // The field is written behind the GUI's back, so the box keeps its old value until a refresh
    // reaches the page. The box shows dB: 20 * log10(10) = 20.
    ps->psGainAndDelay->psGain->pfGains[0] = 10.0f;  // 20 dB
    // Neither path may trigger the refresh: the first names another stage of this instance, the
    // second lacks the instance key. Only the key and the stage name together, as sent below,
    // match.
    tab.handleUpdateRequest(QStringLiteral("PreproPreFilter"));
    tab.handleUpdateRequest(QStringLiteral("GainAndDelay"));
    EXPECT_EQ(pGain->value(), dShown);
    tab.handleUpdateRequest(QStringLiteral("PreproGainAndDelay"));
    EXPECT_NEAR(pGain->value(), 20.0, 1e-3);
}

// A tab without equalization ignores the same update.
TEST_F(MesigproPreproTest, RefreshWithoutEqualizationChangesNothing)
{
    writeIni("");
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("SppPrepro");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psGainAndDelay, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.equalizationPage(), nullptr);
    // There is no page to forward to, so the call has to return without using the null pointer.
    // The block stays in the diagram but is disabled.
    tab.handleUpdateRequest(QStringLiteral("SppPreproGainAndDelay"));
    TovixGuiCommonOverviewPushButton* pButton = overviewBlock(tab.overview(), QStringLiteral("Equalization"));
    ASSERT_NE(pButton, nullptr);
    EXPECT_FALSE(pButton->isEnabled());
}

// The diagram and every page at 1100 and 1600 px without clipped,
// overlapping or squeezed controls; pictures for review.
TEST_F(MesigproPreproTest, TabShowsNoLayoutFaultAtEitherWidth)
{
    // Declared before the tab, so it is destroyed after it and covers the tab's whole life.
    OverviewFontScope font;
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    for (int iPage = 0; iPage < tab.tabs()->count(); ++iPage)
    {
        SCOPED_TRACE(iPage);
        tab.tabs()->setCurrentIndex(iPage);
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            // The picture is optional: an empty name means that none is wanted, and then nothing
            // is grabbed. Page 0 at 1100 px would be saved under a name ending in "_0_1100.png".
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_mesigpro_prepro_%1_%2.png").arg(iPage).arg(iWidth));
            if (!file.isEmpty())
                tab.grab().save(file);
        }
    }
}

// A muted channel (gain 0, written "-inf" dB, which the reader accepts) and
// values gone bad (NaN gain and delay, written as 0 with a warning): no
// "nan" in the text, and the init reads every value back as a number.
TEST_F(MesigproPreproTest, GainAndDelayWithoutFiniteTextStillReadBack)
{
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psGainAndDelay, nullptr);
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    // The logarithm of a zero gain is minus infinity, so this channel tests the "-inf" text, while
    // the two NaN values test the replacement. That is why the pattern below forbids only "nan",
    // unlike the one in the round trip test.
    ps->psGainAndDelay->psGain->pfGains[0] = 0.0f;
    ps->psGainAndDelay->psGain->pfGains[1] = fNan;
    ps->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[1] = fNan;
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro bad values"), nullptr, true, nullptr);
    const QString text = TovixAlgstructMedsigproMesigproPrepro(ps, pRoot, QStringLiteral("bad")).generateIniText();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("=\\s*[-+]?nan"),
                                                  QRegularExpression::CaseInsensitiveOption)))
        << text.toStdString();
    writeIni(text.toStdString());
    tTovixAlgCoreMedsigproMesigproPrepro* psB = make("Prepro");
    ASSERT_NE(psB, nullptr);
    ASSERT_NE(psB->psGainAndDelay, nullptr);
    for (int c = 0; c < kChannels; ++c)
    {
        EXPECT_TRUE(std::isfinite(psB->psGainAndDelay->psGain->pfGains[c])) << c;
        EXPECT_TRUE(std::isfinite(psB->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[c])) << c;
    }
    // Compared exactly: a muted channel has to come back as silence and not as a very small gain.
    EXPECT_EQ(psB->psGainAndDelay->psGain->pfGains[0], 0.0f);
    delete pRoot;
}

// One channel's pre-filter cascade as a frame used it: the set the
// processing thread had taken over at the top of that frame.
struct CascadeInForce
{
    int iNumBiquads = 0;
    // Tells a restart of the filter histories apart from a plain change of coefficients. Two sets
    // may hold the same filter and still differ here.
    unsigned int uGeneration = 0;
    std::vector<float> coefficients;  // b0, b1, b2, a1, a2 per section

    // Copies the values out of the set now in use, because a later commit may replace or reuse it.
    // While frames are running, this may be called only from the thread that processes them,
    // directly after a frame; otherwise the set could change during the copy.
    static CascadeInForce of(const tTovixAlgCoreCommonBiquad* psBiquad)
    {
        const tTovixAlgCoreCommonBiquadSet* psSet =
            static_cast<const tTovixAlgCoreCommonBiquadSet*>(psBiquad->sSwap.sSwap.pvCurrent);
        CascadeInForce c;
        c.iNumBiquads = psSet->iNumBiquads;
        c.uGeneration = psSet->uHistoryGeneration;
        for (int s = 0; s < psSet->iNumBiquads; ++s)
        {
            // Three numerator and two denominator values per section, so section s starts at index
            // 5 * s and a cascade of two sections gives ten floats. The replay reads them back
            // with the same layout.
            c.coefficients.insert(c.coefficients.end(), psSet->ppfNumerator[s], psSet->ppfNumerator[s] + 3);
            c.coefficients.insert(c.coefficients.end(), psSet->ppfDenominator[s], psSet->ppfDenominator[s] + 2);
        }
        return c;
    }
    bool sameFilter(const CascadeInForce& o) const
    {
        // Exact float comparison is intended, since the values are copies and were never
        // recalculated. The generation is left out on purpose; callers compare it separately.
        return iNumBiquads == o.iNumBiquads && coefficients == o.coefficients;
    }
};

// Frame n of the inputs: an amplitude-modulated 1 kHz carrier per ME
// channel, the carrier as external and its quadrature as internal
// modulation signal.
struct PreproInputs
{
    std::vector<float> me, ext, in;
    // Tables of channel pointers into the flat vectors above, in the form the process function
    // takes. A copied object would still point into the vectors of the original, so use an
    // instance where it was built and do not resize the vectors.
    std::vector<float*> pMe, pExt, pIn;
    PreproInputs() : me(kChannels * kFIn), ext(kFIn), in(kFIn)
    {
        for (int c = 0; c < kChannels; ++c)
            pMe.push_back(&me[c * kFIn]);
        pExt.push_back(ext.data());
        pIn.push_back(in.data());
    }
    void fill(int n)
    {
        const double kPi = 3.14159265358979323846;
        for (int i = 0; i < kFIn; ++i)
        {
            // Time follows from the frame number alone, with no state kept between calls, so both
            // runs get identical samples for frame n and the signal continues smoothly: frame 1
            // begins at sample 64, which is 8 ms. The carrier has 8 samples per period. The
            // channels differ in modulation frequency, 7 and 8 Hz, and in carrier phase, so
            // swapped channels would show in the output.
            const double t = double(n * kFIn + i) / kFsIn;
            const double w = 2.0 * kPi * 1000.0 * t;
            for (int c = 0; c < kChannels; ++c)
                me[c * kFIn + i] = float((1.0 + 0.5 * std::sin(2.0 * kPi * (7.0 + c) * t)) * std::cos(w + 0.4 * c));
            ext[i] = float(std::cos(w));
            in[i] = float(std::sin(w));
        }
    }
};

// Both channels demodulate against the internal modulation input as
// quadrature signal.  (Without it the quadrature path is silent, and the
// rate converter fills a silent frame with low-level noise from a generator
// that every module shares, so that two runs would differ by whatever other
// frames drew in between.)
int selectQuadrature(tTovixAlgCoreMedsigproMesigproPrepro* ps)
{
    int iResult = 0;
    // Output signal 1 is the quadrature signal; each channel takes it from signal 1, channel 0.
    // The results are combined with OR, so zero means that both calls succeeded.
    for (int c = 0; c < kChannels; ++c)
        iResult |= TovixAlgCoreCommonSigselSetSelection(ps->psSigselModulation, 1, c, 1, 0);
    return iResult;
}

// The whole pre-processing runs frames on its own thread while the GUI
// thread drives the pre-filter pages (channel 0's cutoffs and section
// count), "Copy settings from #0 to all" and the demodulation's type boxes
// (run under ThreadSanitizer too).  Every frame uses whole cascades and
// whole types, and the output equals a sequential run that makes the same
// changes before the same frames.
TEST_F(MesigproPreproTest, CopySettingsAndTypeBoxesWhileFramesRunMatchASequentialRun)
{
    // allOn() leaves channel 0 of the pre filter off; both channels must filter here, or the
    // copied settings would not show in the output.
    const std::string ini = allOn("Prepro") + "PreproPreFilterpbActive[0] = true\nPreproPreFilterpbActive[1] = true\n";
    writeIni(ini);
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->psPreFilter != nullptr && ps->psDemodulation != nullptr);
    ASSERT_EQ(selectQuadrature(ps), 0);
    ASSERT_TRUE(ps->psPreFilter->pbActive[0] && ps->psPreFilter->pbActive[1]);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.preFilterPage(), nullptr);
    ASSERT_NE(tab.demodulationPage(), nullptr);
    TabAlgoStructureTovixCommonBiquadPlot* pFirst = tab.preFilterPage()->filterPages().front();
    ASSERT_TRUE(pFirst->cutoffBox() != nullptr && pFirst->cutoffHighBox() != nullptr &&
                pFirst->numBiquadsBox() != nullptr);
    const QList<DemodulationComboBox*>& types = tab.demodulationPage()->typeBoxes();
    ASSERT_EQ(types.size(), kChannels);

    // Taken before the thread starts, as the reference the replayed module has to match at its
    // beginning.
    std::vector<CascadeInForce> initial;
    for (int c = 0; c < kChannels; ++c)
        initial.push_back(CascadeInForce::of(ps->psPreFilter->ppsColoredNoise[c]));

    const int kMaxFrames = 20000;
    // The logs get their full size in advance, so the frame thread only writes into existing
    // elements and never reallocates. The main thread reads them after the join. A type of -1
    // marks an entry no frame has written, which the replay would reject.
    std::vector<CascadeInForce> cascadeLog(size_t(kMaxFrames) * kChannels);
    std::vector<int> typeLog(size_t(kMaxFrames) * kChannels, -1);
    std::vector<float> outLog(size_t(kMaxFrames) * kChannels * kFOut, 0.0f);
    std::atomic<int> iFrames{0};
    std::atomic<bool> bStop{false};
    // The frame thread runs at most this many frames ahead of the last
    // change, so that the run stays short however the threads are
    // scheduled.
    const int kLead = 8;
    std::atomic<int> iAllowed{kLead};
    // The thread uses the local variables by reference, so it has to be joined before they go out
    // of scope. Do not place an ASSERT between here and the join: it would return from the test,
    // and destroying a thread that is still joinable ends the program.
    std::thread frames([&] {
        PreproInputs in;
        std::vector<float> out(kChannels * kFOut);
        std::vector<float*> pOut;
        for (int c = 0; c < kChannels; ++c)
            pOut.push_back(&out[c * kFOut]);
        int n = 0;
        while (!bStop.load() && n < kMaxFrames)
        {
            // Waiting goes back through the loop condition, so a stop request is noticed even
            // while no further frame is allowed.
            if (n >= iAllowed.load())
            {
                std::this_thread::yield();
                continue;
            }
            in.fill(n);
            TovixAlgCoreMedsigproMesigproPreproProcess(ps, in.pMe.data(), in.pExt.data(), in.pIn.data(), pOut.data(),
                                                       nullptr);
            for (int c = 0; c < kChannels; ++c)
            {
                // Read on the processing thread before the next frame can take over anything new,
                // so the log holds exactly what this frame used. The type comes from piFrameType,
                // the frame's own value, and not from peDemodulationType, which the GUI may
                // already have changed again.
                cascadeLog[size_t(n) * kChannels + c] = CascadeInForce::of(ps->psPreFilter->ppsColoredNoise[c]);
                typeLog[size_t(n) * kChannels + c] = ps->psDemodulation->piFrameType[c];
            }
            std::copy(out.begin(), out.end(), outLog.begin() + size_t(n) * kChannels * kFOut);
            // The count is published last, after the log entries of the frame are complete, so a
            // reader that sees n + 1 knows that frame n is done.
            iFrames.store(++n);
        }
    });
    // Capped at the frames allowed: the frame thread may have run all of
    // them and stopped before the count is read, and would wait for ever.
    const auto afterFrames = [&](int iCount) {
        // With 100 frames done and 108 allowed, a call with 2 waits for frame 102. If the thread
        // has already reached 108, the uncapped target would be 110, which it could never get to;
        // the cap makes the call return at once.
        const int iTarget = std::min({iFrames.load() + iCount, iAllowed.load(), kMaxFrames});
        while (iFrames.load() < iTarget)
            std::this_thread::yield();
    };
    for (int round = 0; round < 240; ++round)
    {
        switch (round % 8)
        {
        case 0:
        case 4:
            // The low cutoff moves between 400 and 770 Hz and the high one between 2200 and 2740
            // Hz, so the band never turns over and stays below 4000 Hz, half the input rate. The
            // section count cycles through 2, 3 and 4.
            pFirst->cutoffBox()->setValue(400.0 + 37.0 * (round % 11));
            break;
        case 1:
            pFirst->numBiquadsBox()->setValue(2 + (round / 8) % 3);
            break;
        case 5:
            pFirst->cutoffHighBox()->setValue(2200.0 + 90.0 * (round % 7));
            break;
        case 2:
        case 6:
            tab.preFilterPage()->copyButton()->click();
            break;
        default:
            // The formula visits every type: rounds 3, 7, 11, 15 and 19 give 0, 2, 4, 1 and 3.
            types[round % kChannels]->setCurrentIndex((round * 3 + 1) % 5);
            break;
        }
        QApplication::processEvents();
        // The limit moves on only after the change has been made, and the main thread then waits
        // for two frames, so the changes are spread over the run instead of piling up before one
        // frame.
        iAllowed.store(iFrames.load() + kLead);
        afterFrames(2);
    }
    // The limit is lifted so that two more frames can run after the last change; without them the
    // final comparison with the boxes could look at a frame that began too early.
    iAllowed.store(kMaxFrames);
    afterFrames(2);
    bStop.store(true);
    frames.join();
    const int iRun = iFrames.load();
    ASSERT_GT(iRun, 0);

    // The same cascades and types before the same frames, on one thread.
    tTovixAlgCoreMedsigproMesigproPrepro* r = make("Prepro");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(selectQuadrature(r), 0);
    std::vector<CascadeInForce> previous;
    for (int c = 0; c < kChannels; ++c)
    {
        previous.push_back(CascadeInForce::of(r->psPreFilter->ppsColoredNoise[c]));
        ASSERT_TRUE(previous[c].sameFilter(initial[c])) << c;
        // The generation numbers of two modules need not agree. Taking over the logged starting
        // number means that only restarts during the run are counted as differences.
        previous[c].uGeneration = initial[c].uGeneration;
    }
    PreproInputs in;
    std::vector<float> out(kChannels * kFOut);
    std::vector<float*> pOut;
    for (int c = 0; c < kChannels; ++c)
        pOut.push_back(&out[c * kFOut]);
    int iMismatches = 0, iFilterChanges = 0, iHistoryRestarts = 0;
    std::vector<bool> seen(5, false);
    for (int n = 0; n < iRun; ++n)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            const CascadeInForce& now = cascadeLog[size_t(n) * kChannels + c];
            tTovixAlgCoreCommonBiquad* psB = r->psPreFilter->ppsColoredNoise[c];
            if (now.uGeneration != previous[c].uGeneration || !now.sameFilter(previous[c]))
            {
                // The order matters. Setting the section count restarts the histories, so it is
                // done only when the log shows a new generation; a pure change of coefficients
                // must let the histories run on, or the output would differ. The coefficients
                // follow for each section, and the commit then hands over the cascade as a whole.
                if (now.uGeneration != previous[c].uGeneration)
                {
                    TovixAlgCoreCommonBiquadSetNumBiquads(psB, now.iNumBiquads);
                    ++iHistoryRestarts;
                }
                for (int s = 0; s < now.iNumBiquads; ++s)
                {
                    const float* f = &now.coefficients[size_t(s) * 5];
                    ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(psB, s, f[0], f[1], f[2], f[3], f[4]), 0);
                }
                ASSERT_EQ(TovixAlgCoreCommonBiquadCommit(psB), 0);
                // Counts real filter changes only; a restart with identical coefficients is not
                // included.
                iFilterChanges += !now.sameFilter(previous[c]);
                previous[c] = now;
            }
            const int t = typeLog[size_t(n) * kChannels + c];
            ASSERT_TRUE(t >= 0 && t <= 4) << n << " " << c << " " << t;
            seen[t] = true;
            // Set before the frame is processed, so the replayed frame works with the type the
            // logged one had.
            r->psDemodulation->peDemodulationType[c] = t;
        }
        in.fill(n);
        TovixAlgCoreMedsigproMesigproPreproProcess(r, in.pMe.data(), in.pExt.data(), in.pIn.data(), pOut.data(),
                                                   nullptr);
        iMismatches +=
            std::memcmp(out.data(), &outLog[size_t(n) * kChannels * kFOut], out.size() * sizeof(float)) != 0;
    }
    EXPECT_EQ(iMismatches, 0) << "of " << iRun << " frames";
    // The changes reached the frames: both channels' cascades changed many
    // times, section counts restarted the histories, every type was used,
    // and at the end channel 1 runs channel 0's cascade.
    EXPECT_GT(iFilterChanges, 60);
    EXPECT_GT(iHistoryRestarts, 20);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 5);
    // Channel 1 must match because of how the rounds end: 236 and 237 set the cutoffs, 238 copies
    // them, and 239 touches only a type box. Changing the number of rounds or the order of the
    // cases can break this.
    const CascadeInForce& last0 = cascadeLog[size_t(iRun - 1) * kChannels];
    const CascadeInForce& last1 = cascadeLog[size_t(iRun - 1) * kChannels + 1];
    EXPECT_FALSE(last0.sameFilter(initial[0]));
    EXPECT_TRUE(last1.sameFilter(last0));
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(typeLog[size_t(iRun - 1) * kChannels + c], types[c]->currentIndex()) << c;
}

}  // namespace gui_medsigpro_mesigpro_prepro_test
