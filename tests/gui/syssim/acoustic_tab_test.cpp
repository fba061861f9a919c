// Tab of an acoustic simulation: the pages of the parts that exist, the
// block diagram's blocks and boxes against the diagram's table, a box
// switching its part, the refresh routing to the local noise, and the
// diagram drawn whole.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/syssim/acoustic.h"
#include "core_root_fixture.h"
#include "gui/syssim/acoustic_tab.h"
#include "overview_layout_checks.h"
#include "syssim_gui_fixture.h"
#include "test_support_gui.h"

namespace gui_syssim_acoustic_tab_test {

namespace
{

// Creates a real acoustic simulation under the test root, opens its tab and compares what the tab
// shows with the module's own state. make() builds the module with or without a parameter file,
// table() states the expected blocks, and expectDiagramAsTable() hands both to the shared diagram
// check. One test runs with the parts made, the other with them switched off. In both, the tab
// lives in an inner block because it works on the module's pointer and must be gone before the
// module is freed.
typedef tTovixAlgCoreSyssimAcoustic tAc;

QStringList titles(QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list;
}

class AcousticTabTest : public CoreRootTest
{
protected:
    // Two loudspeakers, one local source, two microphones; null text: no file.
    tAc* make(const char* pcText)
    {
        // Stays null when no text is given, so the init then runs without a parameter list and the
        // module's defaults decide which parts exist.
        tTovixAlgCoreConfig* psList = nullptr;
        if (pcText != nullptr)
        {
            writeConfigFile("syssim.ini", pcText);
            psList = TovixAlgCoreConfigLoad("syssim.ini");
        }
        tAc* ps = TovixAlgCoreSyssimAcousticInit(psRoot, psRootProfiler, psList, "SimMic", "Microphones", 64, 16000.0f,
                                                 2, 1, 2);
        // Released as soon as the init has returned, and also reached with a null list; nothing
        // after this point may read the parameters through it.
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
};

typedef DiagramBlock<tAc> Block;

std::vector<Block> table()
{
    // The row order matters: the test clicks the boxes by index, 0 for "Lsp conv." and 9 for
    // "Limiter". It is not the page order, since "Local noise" is the fifth row here but the first
    // page after "Main". The second text of a row is the page title. The lambdas fetch the switch
    // from the module passed in, so one table serves every instance, including one whose part
    // pointers are null.
    return {
        {"Convolution", "Lsp conv.", 2, 0, 1, &tAc::bConvLspEnabled, [](tAc* p) { return switchOf(p->psConvLsp); }},
        {"Gain and\ndelay", "Lsp gain and delay", 4, 0, 1, &tAc::bGainDelayLspEnabled,
         [](tAc* p) { return switchOf(p->psGainDelayLsp); }},
        {"Convolution", "Loc. source conv.", 2, 2, 1, &tAc::bConvLocalSourceEnabled,
         [](tAc* p) { return switchOf(p->psConvSource); }},
        {"Gain and\ndelay", "Loc. source gain and delay", 4, 2, 1, &tAc::bGainDelayLocalSourceEnabled,
         [](tAc* p) { return switchOf(p->psGainDelaySource); }},
        {"Local\nnoise", "Local noise", 0, 4, 1, &tAc::bLocalNoiseEnabled,
         [](tAc* p) { return switchOf(p->psLocalNoise); }},
        {"Convolution", "Local noise conv.", 2, 4, 1, &tAc::bConvLocalNoiseEnabled,
         [](tAc* p) { return switchOf(p->psConvLocalNoise); }},
        {"Gain and\ndelay", "Local noise gain and delay", 4, 4, 1, &tAc::bGainDelayLocalNoiseEnabled,
         [](tAc* p) { return switchOf(p->psGainDelayNoise); }},
        {"SNR\nestimation", "SNR estimation", 6, 6, 3, &tAc::bSnrEstimationEnabled,
         [](tAc* p) { return switchOf(p->psSnrest); }},
        {"Equalizer", "Equalizer", 8, 0, 1, &tAc::bEqualizerEnabled, [](tAc* p) { return switchOf(p->psEqualizer); }},
        {"Limiter", "Limiter", 10, 0, 1, &tAc::bLimiterEnabled, [](tAc* p) { return switchOf(p->psLimiter); }},
    };
}

void expectDiagramAsTable(TabAlgstructSyssimAcoustic& tab, tAc* ps)
{
    expectDiagramAsTable(tab.overview(), tab.tabs(), ps, table());
}

TEST_F(AcousticTabTest, EveryPartGetsItsPageBlockAndBox)
{
    tAc* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructSyssimAcoustic tab(ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabs()),
                  (QStringList{"Main", "Local noise", "Lsp conv.", "Loc. source conv.", "Local noise conv.",
                               "Lsp gain and delay", "Loc. source gain and delay", "Local noise gain and delay",
                               "SNR estimation", "Equalizer", "Limiter"}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        expectDiagramAsTable(tab, ps);
        // Only a change is tested, so the state is taken before the click and no starting value is
        // assumed.
        const T_BOOL bBefore = ps->psConvLsp->bActive;
        tab.overview()->checkBoxes()[0]->click();
        EXPECT_NE(ps->psConvLsp->bActive, bBefore);
        // Two clicks must bring the limiter back to where it began; the check for 1 therefore also
        // says that it starts switched on.
        tab.overview()->checkBoxes()[9]->click();
        tab.overview()->checkBoxes()[9]->click();
        EXPECT_EQ(ps->psLimiter->bActive, 1);
        tab.handleUpdateRequest(QStringLiteral("LocalNoise"));
        tab.startProcessing();
        tab.stopProcessing();
        for (int iWidth : {1100, 1600})
        {
            // Adds the width to any failure message, since the same checks run for both sizes.
            SCOPED_TRACE(iWidth);
            const QStringList faults = overviewFaultsAt(&tab, iWidth, 600);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QStringList elided = elidedTexts(*tab.overview());
            EXPECT_TRUE(elided.isEmpty()) << elided.join("\n").toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("syssim_acoustic_tab_%1.png").arg(iWidth)));
        }
    }
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

// Every part off: only "Main", every block and box disabled; a refresh of
// the local noise only refreshes the diagram.
TEST_F(AcousticTabTest, WithoutPartsOnlyTheDiagramIsLeft)
{
    // Eight switches are enough for ten blocks: the convolution and the gain and delay of the
    // local noise are not named here, yet the test expects no page for them once the local noise
    // itself is off.
    tAc* ps = make("SimMicLocalNoiseEnabled = 0\nSimMicConvLspEnabled = 0\nSimMicConvLocalSourceEnabled = 0\n"
                   "SimMicEqualizerEnabled = 0\nSimMicGainDelayLspEnabled = 0\n"
                   "SimMicGainDelayLocalSourceEnabled = 0\nSimMicSnrEstimationEnabled = 0\n"
                   "SimMicLimiterEnabled = 0\n");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructSyssimAcoustic tab(ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabs()), (QStringList{"Main"}));
        expectDiagramAsTable(tab, ps);
        EXPECT_EQ(tab.localNoisePage(), nullptr);
        // There is no local noise page to route to, so this passes when the call returns normally;
        // no value is checked afterwards.
        tab.handleUpdateRequest(QStringLiteral("LocalNoise"));
    }
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

}  // namespace

}  // namespace gui_syssim_acoustic_tab_test
