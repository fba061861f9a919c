// The logopedic module's tab on a real module: with the Parkinson top its
// page and a page per selection behind "Main"; without it every block off
// and the parameter object only the category "Logo"; the converters' boxes
// bind their conversion flags; refresh paths reach the Parkinson tab only
// through "Parksigpro"; the processing hooks lock the recording's length;
// no layout faults at two widths (pictures for review).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/logo_algstruct.h"
#include "gui/medsigpro/logo/logo_tab.h"
#include "gui/medsigpro/logo/parkchain_tab.h"
#include "gui/medsigpro/logo/parksigpro_algstruct.h"
#include "gui/medsigpro/logo/parksigpro_tab.h"
#include "layout_checks.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"
#include "../overview_test_helpers.h"

namespace gui_medsigpro_logo_logo_tab_test {

namespace
{

// Builds logopedic modules for the tab tests from two files, one for the module itself and one for
// its Parkinson part, and frees them after the test body.
class LogoTab : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tTovixAlgCoreLogo* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    // Both files are written before the init runs, so the module starts from the pair given here
    // and not from texts of an earlier call. Null means that the init failed, and nothing is
    // recorded then.
    tTovixAlgCoreLogo* make(const std::string& logo, const std::string& park)
    {
        writeConfigFile(kTovixLogoIniFile, logo);
        writeConfigFile("parksigpro.ini", park);
        tTovixAlgCoreLogo* ps = TovixAlgCoreLogoInit(psRoot, psRootProfiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreLogo*> m_modules;
};

TEST_F(LogoTab, WithoutTheParkinsonTopOnlyMainAndTheLogoCategory)
{
    tTovixAlgCoreLogo* ps = make("LOGO bParkinsonEnabled = false\r\n", "");
    ASSERT_NE(ps, nullptr);
    // The tab is local to the test body, so it is destroyed before TearDown() frees the module it
    // shows.
    TabAlgoStructureTovixLogo tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()), QStringList{QStringLiteral("Main")});
    EXPECT_EQ(tab.parkinsonPage(), nullptr);
    // The wide text in the message names the block that was left enabled.
    for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
        EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
    EXPECT_TRUE(tab.overview()->checkBoxes().empty());
    // These three calls have no expectation of their own: the test shows that they return normally
    // while parkinsonPage() is null.
    tab.handleUpdateRequest(QStringLiteral("Parksigpro.Man"));
    tab.startProcessing();
    tab.stopProcessing();

    // Serves as the parent for the object's category and has to outlive the object, hence the
    // inner block and the delete after it.
    auto* pRoot = new TovixPlotterCategory(QStringLiteral("Logo tab tests"), nullptr, true, nullptr);
    {
        TovixAlgstructLogo object(ps, pRoot);
        ASSERT_NE(object.category(), nullptr);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Logo"));
        EXPECT_EQ(object.parksigpro(), nullptr);
        // Nothing below the root but "Logo".
        int iBelow = 0;
        // Walks the global category list and climbs from each entry's parent to the top, adding
        // one when pRoot is met. Deeper descendants count as well, so "Logo" with one child of its
        // own would give 2; pRoot itself does not count, because the climb starts at the parent.
        for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
            for (TovixPlotterCategory* a = p->getParent(); a != nullptr; a = a->getParent())
                iBelow += a == pRoot ? 1 : 0;
        EXPECT_EQ(iBelow, 1);
    }
    delete pRoot;
}

TEST_F(LogoTab, PagesHooksAndRequestsWithTheParkinsonTop)
{
    tTovixAlgCoreLogo* ps = make("LOGO bParkinsonEnabled = true\r\nLOGO iDownSampleFactorMicLsp = 4\r\n"
                                 "LOGO iDownSampleFactorMed = 4\r\n",
                                 "bRecordingEnabled = true\r\nbSigAnaEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    // The flag of this part is read and switched through its pointer below, so the test cannot go
    // on without it.
    ASSERT_NE(ps->psParksigpro, nullptr);
    TabAlgoStructureTovixLogo tab(ps, nullptr, nullptr);
    // Comparing the whole list fixes the order of the pages as well as their names.
    EXPECT_EQ(overviewTitles(tab.tabs()),
              (QStringList{QStringLiteral("Main"), QStringLiteral("Parkinson signal processing"),
                           QStringLiteral("Signal Selection MicIn"), QStringLiteral("Signal Selection MedIn"),
                           QStringLiteral("Signal Selection LspOut"), QStringLiteral("Signal Selection MedOut")}));
    // "Main" is in front after construction; the switch below then has a visible effect to check.
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
    tab.switchToTabParksigpro();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.parkinsonPage());

    // The Parkinson block's box and a converter's box write their flags.
    TovixGuiCommonOverviewPushButton* pPark =
        overviewBlock(tab.overview(), QStringLiteral("Parkinson\nsignal\nprocessing"));
    // The block is looked up by its label including the line breaks, so a changed wrapping of the
    // label ends the test here.
    ASSERT_NE(pPark, nullptr);
    TovixGuiCommonOverviewCheckBox* pParkBox = overviewBoxRightOf(tab.overview(), pPark);
    ASSERT_NE(pParkBox, nullptr);
    // The state before the click is remembered instead of assumed, so the check holds whatever
    // value the init gave the flag.
    const T_BOOL bWas = ps->psParksigpro->bActive;
    pParkBox->click();
    EXPECT_NE(ps->psParksigpro->bActive, bWas);
    // Both downsampling factors are set to 4 in the ini text above; the converter has to exist,
    // since its flag is read next.
    ASSERT_NE(ps->psSrcMicIn, nullptr);
    TovixGuiCommonOverviewPushButton* pSrc =
        overviewBlock(tab.overview(), QStringLiteral("Sample rate\nconversion"), 1);
    // Several blocks can carry this label, hence the index in the lookup. The flag checked after
    // the click proves that the block found is the one for psSrcMicIn.
    ASSERT_NE(pSrc, nullptr);
    TovixGuiCommonOverviewCheckBox* pSrcBox = overviewBoxRightOf(tab.overview(), pSrc);
    ASSERT_NE(pSrcBox, nullptr);
    const T_BOOL bDown = ps->psSrcMicIn->bActiveDown;
    pSrcBox->click();
    EXPECT_NE(ps->psSrcMicIn->bActiveDown, bDown);

    // The hooks reach the recording page through the Parkinson tab.
    TabAlgoStructureTovixLogoParkRec* rec = tab.parkinsonPage()->speechAnalysisPage()->recPage();
    // The page sits three levels down, from the Parkinson tab through the speech analysis page, so
    // the two hooks below have to be passed on along that way.
    ASSERT_NE(rec, nullptr);
    tab.startProcessing();
    // The group is locked between start and stop only; the check after stopProcessing() makes sure
    // that the lock is released again.
    EXPECT_FALSE(rec->group()->isEnabled());
    tab.stopProcessing();
    EXPECT_TRUE(rec->group()->isEnabled());
    // Paths not below "Parksigpro" and paths for the absent manager page are
    // dropped without effect.
    tab.handleUpdateRequest(QStringLiteral("Parksigpro.Man.Refresh"));
    tab.handleUpdateRequest(QStringLiteral("Other.Man"));
    // switchToTabParksigpro() brought this page to the front earlier, and neither request may have
    // moved the tabs away from it.
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.parkinsonPage());
}

TEST_F(LogoTab, LaysOutWithoutFaults)
{
    // Declared first and therefore destroyed last, so that the font scope spans the tab's whole
    // life.
    OverviewFontScope font;
    tTovixAlgCoreLogo* ps = make("LOGO bParkinsonEnabled = true\r\nLOGO iDownSampleFactorMicLsp = 4\r\n"
                                 "LOGO iDownSampleFactorMed = 4\r\n",
                                 "bSigAnaEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    std::unique_ptr<TabAlgoStructureTovixLogo> pTab(new TabAlgoStructureTovixLogo(ps, nullptr, nullptr));
    // The same tab is laid out at both widths in turn, so the second pass also covers the change
    // from 1100 to 1600 on a tab that already has a layout.
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(pTab.get(), iWidth, 800);
        // The faults are joined into the message, so one run lists all that were found at this
        // width.
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        // An empty name means that no picture is wanted. The pictures have no influence on the
        // test's result.
        const QString file = reviewPicture(QStringLiteral("medsigpro_logo_%1.png").arg(iWidth));
        if (!file.isEmpty())
            pTab->grab().save(file);
    }
}

}  // namespace

}  // namespace gui_medsigpro_logo_logo_tab_test
