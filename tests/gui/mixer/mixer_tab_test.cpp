// Mixer tabs offscreen: what the matrix cells store, the row texts, and the
// family tab with and without the generator.

#include "gui/mixer/mixer_tab.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

#include <cmath>
#include <string>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/mixer/mixer.h"
#include "gui/common/siggen.h"
#include "../common/utility_gui_fixture.h"
#include "overview_layout_checks.h"

namespace gui_mixer_mixer_tab_test {

namespace
{

class MixerTabTest : public UtilityGuiTest
{
protected:
    tTovixAlgCoreMixer* create(int A, int S, int L, int P, int iProj, int iLsp, int iRef)
    {
        return TovixAlgCoreMixerInit(psRoot, psRootProfiler, 64, 44100.0f, A, S, L, P, iProj, iLsp, iRef, 1, 1, 1);
    }
};

}  // namespace

// A gain typed in dB is stored as its linear factor (-30 dB: 10^-1.5); the
// spin box keeps to -30 .. 30 dB; the switches write the route and output
// bytes.
TEST_F(MixerTabTest, CellsStoreLinearGainsAndSwitches)
{
    writeConfig("mixer.ini", QStringLiteral("bSiggenEnabled = false\r\n"));
    tTovixAlgCoreMixer* ps = create(1, 1, 0, 0, 0, 2, 1);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixMixerAndAmpsimMixer tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.inputRows().size(), 2u);
        ASSERT_EQ(tab.outputBoxes().size(), 3u);
        WidgetMixerInOutModule* pCell = tab.inputRows()[1]->cells()[2];
        typeInto(pCell->spinBox(), QStringLiteral("-30"));
        EXPECT_NEAR(ps->ppfInToOutGain[1][2], 0.0316228f, 1e-6f);
        typeInto(pCell->spinBox(), QStringLiteral("-45"));
        EXPECT_GE(pCell->spinBox()->value(), -30.0);
        EXPECT_GE(20.0 * std::log10(ps->ppfInToOutGain[1][2]), -30.0 - 1e-4);
        typeInto(pCell->spinBox(), QStringLiteral("6"));
        EXPECT_NEAR(ps->ppfInToOutGain[1][2], 1.9952623f, 1e-6f);
        EXPECT_EQ(pCell->spinBox()->maximum(), 30.0);

        EXPECT_FALSE(pCell->checkBox()->isChecked());
        pCell->checkBox()->click();
        EXPECT_EQ(ps->ppbInToOutActive[1][2], 1);
        // The default route shows as set.
        EXPECT_TRUE(tab.inputRows()[1]->cells()[0]->checkBox()->isChecked());
        tab.outputBoxes()[2]->click();
        EXPECT_EQ(ps->pbOutActive[2], 0);
        EXPECT_EQ(tab.outputBoxes()[0]->text(), QStringLiteral("Lsp 0"));
        EXPECT_EQ(tab.outputBoxes()[2]->text(), QStringLiteral("Ref 0"));
        EXPECT_EQ(tab.noteLabel()->text(), QStringLiteral("All channel gains are in dB."));
    }
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// Row texts: audio and speech-enhancement rows numbered 0 and 1, the three
// sonar rows (two loudspeaker, one projector channel) numbered 0 to 2, the
// generator rows from 0.
TEST_F(MixerTabTest, RowTextsNumberEachGroup)
{
    writeConfig("mixer.ini", QStringLiteral("iNumSiggenIn = 2\r\nbSiggenEnabled = false\r\n"));
    tTovixAlgCoreMixer* ps = create(2, 2, 2, 1, 1, 1, 0);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixMixerAndAmpsimMixer tab(ps, nullptr, nullptr);
        const char* const expected[] = {"Audio enhancement 0",       "Audio enhancement 1",
                                        "Speech enhancement 0",      "Speech enhancement 1",
                                        "SONAR signal processing 0", "SONAR signal processing 1",
                                        "SONAR signal processing 2", "Signal generator 0",
                                        "Signal generator 1"};
        ASSERT_EQ(tab.inputRows().size(), 9u);
        for (size_t j = 0; j < 9; ++j)
            EXPECT_EQ(tab.inputRows()[j]->label()->text(), QString::fromLatin1(expected[j]));
        const QString qFile = reviewPicture("mixer_matrix_tab.png");
        if (!qFile.isEmpty())
        {
            tab.resize(900, 450);
            EXPECT_TRUE(tab.grab().save(qFile)) << qFile.toStdString();
        }
    }
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// The overview at the two tab widths the window is used at: every text
// whole, nothing drawn over anything else, no line through a block it does
// not join; the output labels end 20 pixels before the right edge of the
// diagram, where the lines out of the mixer end.
TEST_F(MixerTabTest, TheOverviewIsDrawnWholeAtBothWidths)
{
    writeConfig("mixer.ini", QStringLiteral("iNumSiggenIn = 1\r\n"));
    tTovixAlgCoreMixer* ps = create(0, 0, 0, 0, 0, 2, 0);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixMixerAndAmpsim tab(ps, nullptr, nullptr);
        const TabAlgoStructureCommonOverviewGui* o = tab.overview();
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = overviewFaultsAt(&tab, iWidth, 600);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const int iRightEdge = o->xPositions()[2 * o->columns()];
            int iOutputLabels = 0;
            for (const TovixGuiCommonOverviewLabel* l : o->labels())
                if (l->alignment() & Qt::AlignRight)
                {
                    EXPECT_EQ(l->geometry().right() + 1, iRightEdge - 20) << l->text().toStdString();
                    ++iOutputLabels;
                }
            EXPECT_EQ(iOutputLabels, 6);
            tab.grab().save(reviewPicture(QStringLiteral("mixer_family_tab_%1.png").arg(iWidth)));
        }
    }
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// The family tab: with the generator a "Signalgenerator" page that its block
// targets and whose "On" box is bound to the generator; without it no page,
// a block without target and a disabled box.  With no inputs the matrix holds
// only the output switches and the note.
TEST_F(MixerTabTest, FamilyTabWithAndWithoutGenerator)
{
    for (bool bSiggen : {true, false})
    {
        SCOPED_TRACE(bSiggen ? "with generator" : "without generator");
        writeConfig("mixer.ini", bSiggen ? QStringLiteral("iNumSiggenIn = 1\r\n")
                                         : QStringLiteral("bSiggenEnabled = false\r\n"));
        tTovixAlgCoreMixer* ps = create(0, 0, 0, 0, 0, 2, 0);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgoStructureTovixMixerAndAmpsim tab(ps, nullptr, nullptr);
            EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
            EXPECT_EQ(tab.tabs()->currentIndex(), 0);
            EXPECT_EQ(tab.tabs()->tabText(1), QStringLiteral("Mixer"));
            EXPECT_EQ(tab.tabs()->count(), bSiggen ? 3 : 2);
            ASSERT_EQ(tab.overview()->pushButtons().size(), 2u);
            EXPECT_EQ(tab.overview()->pushButtons()[0]->pTargetPage, tab.mixerTab());
            ASSERT_EQ(tab.overview()->checkBoxes().size(), 2u);
            EXPECT_EQ(tab.overview()->checkBoxes()[0]->flag(), &ps->bActive);
            if (bSiggen)
            {
                EXPECT_EQ(tab.tabs()->tabText(2), QStringLiteral("Signalgenerator"));
                EXPECT_EQ(tab.overview()->pushButtons()[1]->pTargetPage, tab.siggenTab());
                EXPECT_EQ(tab.overview()->checkBoxes()[1]->flag(), &ps->psSiggen->bActive);
            }
            else
            {
                EXPECT_EQ(tab.siggenTab(), nullptr);
                EXPECT_EQ(tab.overview()->pushButtons()[1]->pTargetPage, nullptr);
                EXPECT_FALSE(tab.overview()->checkBoxes()[1]->isEnabled());
                EXPECT_TRUE(tab.mixerTab()->inputRows().empty());
                EXPECT_EQ(tab.mixerTab()->outputBoxes().size(), 2u);
            }
            const QString qFile = reviewPicture(bSiggen ? "mixer_family_tab.png" : "mixer_family_tab_no_generator.png");
            if (!qFile.isEmpty())
            {
                tab.resize(900, 500);
                tab.show();
                QCoreApplication::processEvents();
                EXPECT_TRUE(tab.grab().save(qFile)) << qFile.toStdString();
            }
            // Switching the mixer off from the block diagram.
            tab.overview()->checkBoxes()[0]->click();
            EXPECT_EQ(ps->bActive, 0);
        }
        EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
    }
}

// The output labels end 20 pixels before the diagram's right edge, in the
// wide and in the narrow layout, so the arrowheads stay clear of them.
TEST_F(MixerTabTest, OutputLabelsEndBeforeTheRightEdge)
{
    tTovixAlgCoreMixer* ps = create(1, 1, 0, 0, 1, 2, 1);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixMixerAndAmpsim tab(ps, nullptr, nullptr);
        TabAlgoStructureCommonOverviewGui* page = tab.overview();
        for (int iWidth : {900, 1400})
        {
            SCOPED_TRACE(iWidth);
            tab.resize(iWidth, 450);
            tab.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(page->isWideLayout(), iWidth > 1200);
            const int iEdge = page->xPositions()[2 * page->columns()];
            int iOutputLabels = 0;
            for (const TovixGuiCommonOverviewLabel* l : page->labels())
            {
                if (!(l->alignment() & Qt::AlignRight))
                    continue;
                ++iOutputLabels;
                EXPECT_EQ(l->geometry().x() + l->geometry().width(), iEdge - 20) << l->text().toStdString();
            }
            EXPECT_EQ(iOutputLabels, 6);
        }
    }
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}
}  // namespace gui_mixer_mixer_tab_test
