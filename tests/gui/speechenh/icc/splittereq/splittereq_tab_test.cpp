// The splitter and equaliser's tab offscreen on real modules: sub-tabs and
// blocks exactly for the created sub-modules, the "On" boxes on their bActive
// bytes, the "Ndgc" refresh routing and the global correction passed up from
// the NDGC tab unchanged.

#include "gui/speechenh/icc/splittereq/splittereq_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "gui/common/deesser.h"
#include "gui/speechenh/icc/splittereq/decorr_tab.h"
#include "gui/speechenh/icc/splittereq/freqeq_tab.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_tab.h"
#include "gui/speechenh/icc/splittereq/ndgc_tab.h"
#include "gui/speechenh/icc/splittereq/splitter_tab.h"
#include "splittereq_fixture.h"
#include "overview_layout_checks.h"
#include "test_support_gui.h"

namespace gui_speechenh_icc_splittereq_splittereq_tab_test {

namespace
{
// Each test builds a real module from a short INI text, puts the tab on top of it and compares
// what the tab shows with what the module holds. Changes come from both sides: clicks and spin
// boxes drive the tab, while direct parameter calls and handleUpdateRequest stand for a change
// made elsewhere. The module is made before the tab, which takes its pointer, and the tab is a
// local that ends while the fixture still holds the modules.
typedef tTovixAlgCoreSpeechenhIccSplitterEq tSe;
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEq tTab;

// One string carries the number, order and wording of the tabs, so a single comparison checks all
// three.
std::string tabTitles(const QTabWidget* p)
{
    std::string s;
    for (int i = 0; i < p->count(); ++i)
        s += (i ? "|" : "") + p->tabText(i).toStdString();
    return s;
}

// The two sub-modules that an empty text leaves without a page; the other four need no entry.
const char kEverything[] = "EnabledDeEsserFd = true\r\nEnabledDecorrelation = true\r\n";

class SplittereqTab : public ::testing::Test
{
protected:
    // EXPECT_NE and not ASSERT_NE, because a fatal assertion compiles only in functions returning
    // void. After a failed build the null pointer therefore still reaches the caller.
    tSe* make(const std::string& text)
    {
        tSe* ps = m_modules.make(splittereqSmallSizes(), text);
        EXPECT_NE(ps, nullptr);
        return ps;
    }
    SplittereqModules m_modules;
};

TEST_F(SplittereqTab, SubTabsAndBlocksExistExactlyForTheCreatedSubModules)
{
    {
        tSe* ps = make(std::string());
        tTab tab(ps, nullptr, nullptr);
        EXPECT_EQ(tabTitles(tab.tabs()),
                  "Main|Fs Eq Comb|Adaptive splitter|Noise dependent gain control|Equalizer");
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        EXPECT_EQ(tab.decorrTab(), nullptr);
        EXPECT_EQ(tab.deEsserTab(), nullptr);
        const auto& blocks = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        // There are six pairs whatever was created; a missing sub-module only disables its pair.
        // The sizes are asserted because the loop below indexes up to 5.
        ASSERT_EQ(blocks.size(), 6u);
        ASSERT_EQ(boxes.size(), 6u);
        // In the order splitter, combination, NDGC, equaliser, de-esser, decorrelation.
        const bool kEnabled[] = {true, true, true, true, false, false};
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(blocks[i]->isEnabled(), kEnabled[i]) << i;
            EXPECT_EQ(boxes[i]->isEnabled(), kEnabled[i]) << i;
        }
    }
    {
        tSe* ps = make(kEverything);
        tTab tab(ps, nullptr, nullptr);
        tab.resize(1300, 420);
        tab.show();
        tab.grab().save(reviewPicture(QStringLiteral("splittereq_main.png")));
        EXPECT_EQ(tabTitles(tab.tabs()), "Main|Fs Eq Comb|Adaptive splitter|Noise dependent gain control|Equalizer|"
                                         "Decorrelation|De-esser");
        // Pages in block order, which is not tab order: block 0 is the splitter, whose page is tab
        // 2, after Main and Fs Eq Comb.
        QWidget* const kPages[] = {tab.splitterTab(), tab.fseqcombTab(), tab.ndgcTab(),
                                   tab.freqEqTab(),   tab.deEsserTab(),  tab.decorrTab()};
        const auto& blocks = tab.overview()->pushButtons();
        for (size_t i = 0; i < 6; ++i)
        {
            ASSERT_NE(kPages[i], nullptr) << i;
            // Back to Main before each click, so that the check passes only if this click itself
            // changed the page.
            tab.tabs()->setCurrentIndex(0);
            QTest::mouseClick(blocks[i], Qt::LeftButton);
            EXPECT_EQ(tab.tabs()->currentWidget(), kPages[i]) << i;
        }
    }
}

// The block diagram with every sub-module, at the two tab widths the
// window is used at and at the width of the review picture: every text
// whole, nothing drawn over anything else, no line through a block it does
// not join.
TEST_F(SplittereqTab, TheDiagramIsDrawnWholeAtBothWidths)
{
    tSe* ps = make(kEverything);
    tTab tab(ps, nullptr, nullptr);
    for (int iWidth : {1100, 1300, 1600})
    {
        const QStringList faults = overviewFaultsAt(&tab, iWidth, 420);
        EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
        tab.grab().save(reviewPicture(QStringLiteral("splittereq_main_%1.png").arg(iWidth)));
    }
}

TEST_F(SplittereqTab, OnBoxesSwitchTheSubModules)
{
    // The flags below lie inside the sub-modules, so all six have to exist before the addresses
    // are taken.
    tSe* ps = make(kEverything);
    tTab tab(ps, nullptr, nullptr);
    T_BOOL* const kFlags[] = {&ps->psSplitter->bActive, &ps->psFseqcomb->bActive, &ps->psNdgc->bActive,
                              &ps->psFreqEq->bActive,   &ps->psDeEsserFd->bActive, &ps->psDecorr->bActive};
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        // The starting state is read from the module, not assumed. A flag of 1 has to go 1, 0, 1
        // over the two clicks, which covers both directions and leaves the module as it was.
        const T_BOOL bBefore = *kFlags[i];
        EXPECT_EQ(boxes[i]->isChecked(), bBefore != 0) << i;
        boxes[i]->click();
        EXPECT_EQ(*kFlags[i], bBefore ? 0 : 1) << i;
        boxes[i]->click();
        EXPECT_EQ(*kFlags[i], bBefore) << i;
    }
}

TEST_F(SplittereqTab, NdgcPathsRefreshTheMappingPageAndOtherPathsDoNothing)
{
    tSe* ps = make(std::string());
    tTab tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.ndgcTab(), nullptr);
    TabNdgcParametersMapping* pMap = tab.ndgcTab()->mappingPage();
    // Fixes the starting value, since the loop below proves nothing unless the box still shows the
    // old gain.
    ASSERT_EQ(pMap->point(1)->gainBox()->value(), 4.5);
    // The remote control changes point 1 of the shown characteristic.
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps->psNdgc, 0, 7.5f, 0, 0, 0, 0, 0, 1), 0);
    // The module already holds 7.5, so a wrong refresh would show at once. The last two paths rule
    // out a match on Ndgc deeper in the path and a match on a mere prefix.
    for (const char* pc : {"", "Splitter", "Fseqcomb.Ndgc", "NdgcX"})
    {
        tab.handleUpdateRequest(QString::fromLatin1(pc));
        EXPECT_EQ(pMap->point(1)->gainBox()->value(), 4.5) << pc;
    }
    tab.handleUpdateRequest(QStringLiteral("Ndgc.MappingNoiseGain"));
    EXPECT_EQ(pMap->point(1)->gainBox()->value(), 7.5);
    // A third value is needed: the box already shows 7.5, and a bare path that did nothing would
    // go unnoticed.
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps->psNdgc, 0, 9.5f, 0, 0, 0, 0, 0, 1), 0);
    tab.handleUpdateRequest(QStringLiteral("Ndgc"));
    EXPECT_EQ(pMap->point(1)->gainBox()->value(), 9.5);
}

TEST_F(SplittereqTab, AGlobalCorrectionFromTheNdgcTabIsPassedUpUnchanged)
{
    // QSignalSpy keeps the arguments as variants by their type name, so the alias has to be
    // registered before the spy is made.
    qRegisterMetaType<T_FLOAT>("T_FLOAT");
    {
        tSe* ps = make(std::string());
        tTab tab(ps, nullptr, nullptr);
        QSignalSpy spy(&tab, &tTab::sigPassGlobalCorr);
        TabNdgcParametersMapping* pMap = tab.ndgcTab()->mappingPage();
        pMap->noiseCorrectionBox()->setValue(10.0);
        pMap->correctionButton()->click();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toFloat(), 0.0f);
        EXPECT_EQ(spy.at(0).at(1).toFloat(), 10.0f);
    }
    {
        // Without the NDGC nothing reaches the tab, and "Ndgc" is ignored.
        tSe* ps = make(splittereqConfigText({{"EnabledNoiseDepGainControl", "false"}}));
        tTab tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.ndgcTab(), nullptr);
        QSignalSpy spy(&tab, &tTab::sigPassGlobalCorr);
        tab.handleUpdateRequest(QStringLiteral("Ndgc"));
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(tabTitles(tab.tabs()), "Main|Fs Eq Comb|Adaptive splitter|Equalizer");
        // Index 2 is the NDGC in block order. Its page is gone from the tabs, but its block and
        // box stay in the diagram, disabled.
        EXPECT_FALSE(tab.overview()->pushButtons()[2]->isEnabled());
        EXPECT_FALSE(tab.overview()->checkBoxes()[2]->isEnabled());
    }
}
}  // namespace

}  // namespace gui_speechenh_icc_splittereq_splittereq_tab_test
