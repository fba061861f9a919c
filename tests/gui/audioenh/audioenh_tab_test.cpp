// Family tab: pages in order, the block diagram's boxes bound to the
// switches, refresh routing to the panning page, and unusual source counts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QtTest/QTest>

#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "audioenh_gui_fixture.h"
#include "gui/audioenh/audioenh_tab.h"
#include "gui/audioenh/spatialpanning_tab.h"
#include "core/runtime/message.h"

#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/Qt3DWindow>

namespace gui_audioenh_audioenh_tab_test {

namespace
{

const char kPanning[] = "ppfLspPos00 = 1\nppfLspPos11 = 1\nppfLspPos22 = 1\nppfLspPos30 = 2\n"
                        "ppfSourcePos00 = 0.9\nfSmooth = inf\n";

QStringList titles(QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list;
}

// The overview's boxes in the order they were added: generator, selection, panning.
TovixGuiCommonOverviewCheckBox* box(TabAlgoStructureTovixAudioenh& tab, int i)
{
    return tab.overview()->checkBoxes().at(size_t(i));
}

TEST_F(AudioenhGuiTest, WithoutPanningThePanningBlockAndBoxAreDisabled)
{
    tTovixAlgCoreAudioenh* ps = make(nullptr, nullptr);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixAudioenh tab(ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabs()), (QStringList{"Main", "Signal selection", "Signal generator"}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        EXPECT_EQ(tab.spatialpanningPage(), nullptr);
        ASSERT_EQ(tab.overview()->pushButtons().size(), 3u);
        ASSERT_EQ(tab.overview()->checkBoxes().size(), 3u);
        EXPECT_TRUE(tab.overview()->pushButtons()[0]->isEnabled());
        EXPECT_FALSE(tab.overview()->pushButtons()[2]->isEnabled());
        EXPECT_FALSE(box(tab, 2)->isEnabled());
        // Refresh paths of every kind change nothing and do not crash.
        tab.handleUpdateRequest(QStringLiteral("Spatialpanning"));
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

TEST_F(AudioenhGuiTest, OnBoxesToggleTheSwitchesOfTheirParts)
{
    tTovixAlgCoreAudioenh* ps = make("bEnabledSpatialpanning = true\n", kPanning);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixAudioenh tab(ps, nullptr, nullptr);
        tab.resize(1300, 700);
        tab.show();
        EXPECT_EQ(titles(tab.tabs()),
                  (QStringList{"Main", "Signal selection", "Spatial panning", "Signal generator"}));
        ASSERT_NE(tab.spatialpanningPage(), nullptr);
        T_BOOL* apbFlags[3] = {&ps->psSignalgen->bActive, &ps->psInputSignalsel->bActive,
                               &ps->psSpatialpanning->bActive};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            TovixGuiCommonOverviewCheckBox* pBox = box(tab, i);
            ASSERT_TRUE(pBox->isEnabled());
            EXPECT_TRUE(pBox->isChecked());
            pBox->click();
            EXPECT_EQ(*apbFlags[i], 0);
            pBox->click();
            EXPECT_EQ(*apbFlags[i], 1);
        }
        // Blocks open their pages.
        tab.overview()->pushButtons()[2]->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.spatialpanningPage());
        ASSERT_NE(tab.spatialpanningPage()->view(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.spatialpanningPage()->view()));
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// Only paths whose first section is the panning's key reach its page: the
// loudspeaker colours change after frames only then.
TEST_F(AudioenhGuiTest, RefreshPathsOfThePanningReachItsPage)
{
    tTovixAlgCoreAudioenh* ps = make("bEnabledSpatialpanning = true\n", kPanning);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixAudioenh tab(ps, nullptr, nullptr);
        TabAlgoStructureTovixAudioenhSpatialpanning* pPage = tab.spatialpanningPage();
        ASSERT_NE(pPage, nullptr);
        run(ps, 1);
        const QColor grey(100, 100, 100);
        tab.handleUpdateRequest(QStringLiteral("Inputsignalsel"));
        EXPECT_EQ(pPage->loudspeakers()[0]->material()->ambient(), grey);
        tab.handleUpdateRequest(QStringLiteral("Spatialpanning"));
        // The source at 0.1 m from loudspeaker 0 and 1.1 m from loudspeaker 3
        // (the next nearest): weights 11/12 and 1/12, loudspeaker 1 unused.
        EXPECT_EQ(pPage->loudspeakers()[0]->material()->ambient(), QColor(191, 8, 8));
        EXPECT_EQ(pPage->loudspeakers()[3]->material()->ambient(), QColor(108, 91, 91));
        EXPECT_EQ(pPage->loudspeakers()[1]->material()->ambient(), grey);
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

TEST(AudioenhInfoPages, BothTabsNameCompiledInPages)
{
    for (const char* pc : {":/res/gui_pc_audio_enhancement.html", ":/res/gui_pc_audio_enhancement_automatic_eq.html"})
    {
        QFile page(QString::fromLatin1(pc));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << pc;
        EXPECT_TRUE(page.readAll().contains("style_infotab.css")) << pc;
    }
}

struct CountCase
{
    const char* pcText;
    int iSources;
};

// A count below 1 is taken as 1 with a warning, so the view's colour step
// 200 / n is defined; more sources than loudspeakers build every sphere.
TEST_F(AudioenhGuiTest, UnusualSourceCountsBuildTheView)
{
    const CountCase cases[] = {
        {"bEnabledSpatialpanning = true\niNumSpatialSources = 0\n", 1},
        {"bEnabledSpatialpanning = true\niNumSpatialSources = 6\n", 6},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        MessageCapture messages;
        tTovixAlgCoreAudioenh* ps = make(c.pcText, kPanning);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(messages.count("iNumSpatialSources", TOVIX_MESSAGE_WARNING) +
                      messages.count("spatial sources for 4 loudspeakers", TOVIX_MESSAGE_WARNING),
                  1);
        {
            TabAlgoStructureTovixAudioenh tab(ps, nullptr, nullptr);
            ASSERT_NE(tab.spatialpanningPage(), nullptr);
            EXPECT_EQ(tab.spatialpanningPage()->targetSpheres().size(), c.iSources);
            EXPECT_EQ(tab.spatialpanningPage()->positionSpheres().size(), c.iSources);
            run(ps, 10);
            tab.handleUpdateRequest(QStringLiteral("Spatialpanning"));
        }
        EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
    }
}

}  // namespace

}  // namespace gui_audioenh_audioenh_tab_test
