// The microphone-combination page over real seats: its pages per combiner
// type, the diagram's blocks and switches, and that the generalised-sidelobe
// pages are not built for the other types.

#include "gui/speechenh/icc/sigenh/miccomb_tab.h"

#include <QApplication>
#include <QTest>

#include <string>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_miccomb_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb;

// Tab texts from left to right, so comparing two lists checks the order of the pages as well as
// their presence.
QStringList titles(const TovixTabWidget* w)
{
    QStringList list;
    for (int i = 0; i < w->count(); ++i)
        list << w->tabText(i);
    return list;
}

// Indexed with the sub-module numbers of Tab, so the order has to match them. "Main" has no entry
// because it is the overview and not a sub-module.
const char* const kTitles[] = {"Delay compensation", "Fixed beamformer",     "Calibration",
                               "Adapt control",      "Blocking matrix",      "Interf. cancellation",
                               "Res. interf. estimation"};

class MiccombTabTest : public SigenhGuiTest
{
};

struct PagesCase
{
    std::string ini;
    QStringList pages;
    // Whether the type enables the blocks from kCalib on. It depends on the type alone and stays
    // true when one of those sub-modules is switched off.
    bool gscBlocks;
};

// Each case builds its own top and page, compares the tabs, follows the blocks to their pages and,
// for types 2 and 3, works the switches.
TEST_F(MiccombTabTest, PagesAndBlocksFollowTheTypeAndTheEnabledSubModules)
{
    const QStringList gsc{"Main", "Delay compensation", "Fixed beamformer", "Calibration", "Adapt control",
                          "Blocking matrix", "Interf. cancellation", "Res. interf. estimation"};
    const PagesCase cases[] = {
        {"CombpfRow0Pos0MiccombType = 0\n", {"Main", "Delay compensation", "Fixed beamformer"}, false},
        {"CombpfRow0Pos0MiccombType = 1\n", {"Main", "Delay compensation", "Fixed beamformer"}, false},
        {"CombpfRow0Pos0MiccombType = 2\n", gsc, true},
        {"CombpfRow0Pos0MiccombType = 3\n", gsc, true},
        // No calibration: no page, its block is still enabled by the type
        // but opens nothing, and its switch has no flag.
        {"CombpfRow0Pos0MiccombType = 2\nEnabledCombpfRow0Pos0MiccombCalib = false\n",
         {"Main", "Delay compensation", "Fixed beamformer", "Adapt control", "Blocking matrix",
          "Interf. cancellation", "Res. interf. estimation"},
         true},
    };
    for (const PagesCase& c : cases)
    {
        SCOPED_TRACE(c.ini);
        // Baseline for the leak check that ends the pass; it has to be taken before the page
        // exists.
        const int iWidgets = QApplication::allWidgets().size();
        tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(c.ini);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = ps->pppsCombpf[0][0]->psMiccomb;
        {
            // The inner scope destroys the page before the widgets are counted again, while the
            // top it refers to is still there.
            Tab tab(ps, nullptr, nullptr);
            EXPECT_EQ(titles(tab.tabWidget()), c.pages);
            EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.overviewPage());
            const TabAlgoStructureCommonOverviewGui* o = tab.overviewPage();
            EXPECT_EQ(o->pushButtons().size(), 7u);
            EXPECT_EQ(o->checkBoxes().size(), 7u);
            EXPECT_EQ(o->labels().size(), 15u);
            // Starts at kCalib because the two sub-modules before it have a page in every case of
            // the table.
            for (int i = Tab::kCalib; i < Tab::kNumSubs; ++i)
            {
                EXPECT_EQ(tab.block(i)->isEnabled(), c.gscBlocks) << i;
                // A switch needs both the type and a page. In the last case the calibration block
                // is enabled while its check box is not.
                EXPECT_EQ(tab.blockCheckBox(i)->isEnabled(), c.gscBlocks && tab.subTab(i) != nullptr) << i;
                // A page exists exactly when it is shown.
                EXPECT_EQ(tab.subTab(i) != nullptr, c.pages.contains(kTitles[i])) << i;
            }
            // Blocks without a target are skipped, such as calibration in the last case. The
            // overview is not brought back between clicks; each click is sent straight to its
            // block, whichever page is current.
            for (int i = 0; i < Tab::kNumSubs; ++i)
                if (tab.block(i)->isEnabled() && tab.block(i)->pTargetPage != nullptr)
                {
                    QTest::mouseClick(tab.block(i), Qt::LeftButton);
                    EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.subTab(i)) << i;
                }
            if (c.gscBlocks)
            {
                // The switches write the sub-modules' flags.
                T_BOOL* flags[] = {&M->psDelay->bActive, &M->psFixedbf->bActive, &M->psAdaptc->bActive,
                                   &M->psBlock->bActive, &M->psInterfc->bActive, &M->psResinterfest->bActive};
                // Runs parallel to flags: entry k of one belongs to entry k of the other.
                // Calibration is left out of both, since the last case has no such sub-module.
                const int boxes[] = {Tab::kDelay, Tab::kFixedbf, Tab::kAdaptc, Tab::kBlock, Tab::kInterfc,
                                     Tab::kResinterfest};
                for (int k = 0; k < 6; ++k)
                {
                    // The sequence off, then on, only makes sense from 1, so another start value
                    // ends the test. The second click restores the flag, and it must come back as
                    // 1 and not as the raw check state 2.
                    ASSERT_EQ(*flags[k], 1);
                    tab.blockCheckBox(boxes[k])->click();
                    EXPECT_EQ(*flags[k], 0) << k;
                    tab.blockCheckBox(boxes[k])->click();
                    EXPECT_EQ(*flags[k], 1) << k;
                }
            }
        }
        // Nothing built for the page outlives it.
        EXPECT_EQ(QApplication::allWidgets().size(), iWidgets);
    }
}

} // namespace

}  // namespace gui_speechenh_icc_sigenh_miccomb_tab_test
