// The combiner-and-postfilter tab over real signal-enhancement tops: row and
// seat selection on a layout with an empty row, every combination mode of
// every seat with all the struct writes it implies (checked against values
// computed here from the seat's own tables), the block diagram's element
// list, the sub-module switches, and the lifetime of the rebuilt pages.

#include "gui/speechenh/icc/sigenh/combpf_tab.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>
#include <string>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/common/noisered.h"
#include "overview_layout_checks.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_combpf_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf;

// Three rows with 2, 0 and 3 seats; the middle seat of row 2 has no
// microphone combination, seat (0,1) no localisation and no head
// orientation, seat (2,2) no SNR-based combination.
SigenhLayout threeRows()
{
    SigenhLayout l;
    l.seats = {2, 0, 3};
    l.mics = 16;
    return l;
}
const char* const kThreeRowsIni = "EnabledSigenhCombpfRow2Pos1Miccomb = false\n"
                                  "EnabledSigenhCombpfRow0Pos1Loc = false\n"
                                  "EnabledSigenhCombpfRow0Pos1HeadOriEst = false\n"
                                  "EnabledCombpfRow2Pos2MiccombSnrcomb = false\n"
                                  "CombpfRow2Pos2MiccombType = 1\n";

QStringList titles(const TovixTabWidget* w)
{
    QStringList list;
    for (int i = 0; i < w->count(); ++i)
        list << w->tabText(i);
    return list;
}

// The pages a seat must show with combiner type t.
QStringList expectedTitles(const tTovixAlgCoreSpeechenhIccSigenhCombpf* S, int t)
{
    QStringList list{"Main"};
    const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = S->psMiccomb;
    if (S->bEnabledSigSel)
        list << "Signal selection 1";
    if (S->bEnabledInstatdet)
        list << "Instat. detection";
    if (S->bEnabledLoc && t > 0)
        list << "Localization";
    if (S->bEnabledMiccomb && (t >= 1 || M->bEnabledSnrcomb))
        list << "Microphone combination";
    if (S->bEnabledPost)
        list << "Postfilter";
    if (S->bEnabledHeadOriEstSigSel)
        list << "Signal selection 2";
    if (S->bEnabledHeadOriEst)
        list << "Head orientation estimation";
    return list;
}

QList<int> modeData(const QComboBox* box)
{
    QList<int> list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemData(i, Qt::UserRole).toInt();
    return list;
}

// A listener that lets the test run the program-wide refresh of one flag.
class Refresher : public TovixAutoUpdateFlag
{
public:
    void updateValue() override {}
};
void refreshFlag(const void* pvFlag)
{
    Refresher r;
    TovixFlagContainerEntry* e = addFlagListener(pvFlag, &r);
    e->notifyListeners(&r);
    e->removeListener(&r);
}

// A choice by the user: the entry becomes current, then activated(int).
void chooseMode(QComboBox* box, int iIndex)
{
    box->setCurrentIndex(iIndex);
    emit box->activated(iIndex);
}

class CombpfTabTest : public SigenhGuiTest
{
};

TEST_F(CombpfTabTest, RowSelectorListsOnlyRowsWithSeatsUnderTheirRealNumbers)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(kThreeRowsIni, threeRows());
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    QComboBox* rows = tab.comboBoxRow();
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->itemText(0), "Row 0");
    EXPECT_EQ(rows->itemText(1), "Row 2");
    EXPECT_EQ(tab.getCurrentRowIndex(), 0);
    EXPECT_EQ(tab.comboBoxSeat()->count(), 2);
    EXPECT_EQ(tab.constructionSeat(), ps->pppsCombpf[0][0]);

    // Seat 1 of row 0 first, so that the row change has to reset it.
    tab.comboBoxSeat()->setCurrentIndex(1);
    EXPECT_EQ(ps->iPosSelected, 1);
    rows->setCurrentIndex(1);
    EXPECT_EQ(tab.getCurrentRowIndex(), 2);
    EXPECT_EQ(ps->iRowSelected, 2);
    EXPECT_EQ(ps->iPosSelected, 0);
    ASSERT_EQ(tab.comboBoxSeat()->count(), 3);
    EXPECT_EQ(tab.comboBoxSeat()->itemText(2), "Seat 2");
    EXPECT_EQ(tab.comboBoxSeat()->currentIndex(), 0);
    EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.overviewPage());
    EXPECT_EQ(titles(tab.tabWidget()), expectedTitles(ps->pppsCombpf[2][0], ps->pppsCombpf[2][0]->iMiccombType));
    // Back to row 0: two entries again, position 0.
    rows->setCurrentIndex(0);
    EXPECT_EQ(tab.comboBoxSeat()->count(), 2);
    EXPECT_EQ(ps->iRowSelected, 0);
    EXPECT_EQ(ps->iPosSelected, 0);
}

TEST_F(CombpfTabTest, EveryModeOfEverySeatWritesTheTypeCountsAndPostfilterFactors)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(kThreeRowsIni, threeRows());
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    int iModesWalked = 0, iSeatsWithoutCombination = 0;
    for (int e = 0; e < tab.comboBoxRow()->count(); ++e)
    {
        tab.comboBoxRow()->setCurrentIndex(e);
        const int r = tab.getCurrentRowIndex();
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
        {
            SCOPED_TRACE("row " + std::to_string(r) + " seat " + std::to_string(p));
            tab.comboBoxSeat()->setCurrentIndex(p);
            EXPECT_EQ(ps->iRowSelected, r);
            EXPECT_EQ(ps->iPosSelected, p);
            tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[r][p];
            QComboBox* modes = tab.comboBoxModeSelection();
            EXPECT_EQ(titles(tab.tabWidget()), expectedTitles(S, S->iMiccombType));
            if (!S->bEnabledMiccomb)
            {
                ++iSeatsWithoutCombination;
                EXPECT_EQ(modes->count(), 0);
                EXPECT_FALSE(modes->isEnabled());
                EXPECT_EQ(tab.subTab(Tab::kLoc), nullptr);
                EXPECT_EQ(tab.subTab(Tab::kMiccomb), nullptr);
                EXPECT_EQ(tab.subTab(Tab::kSnrcomb), nullptr);
                continue;
            }
            tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = S->psMiccomb;
            ASSERT_TRUE(modes->isEnabled());
            QList<int> offered;
            if (M->bEnabledSnrcomb)
                offered << 0;
            if (M->bFixedbfPossible)
                offered << 1;
            if (M->bGscPossible)
                offered << 2 << 3;
            EXPECT_EQ(modeData(modes), offered);
            EXPECT_EQ(modes->currentData().toInt(), M->iMiccombType);
            const int U = M->psInterfc->iNumBlockOut;
            ASSERT_EQ(U, M->psResinterfest->iNumBlockOut);
            // Each entry, and the last one twice: choosing it again rebuilds.
            QList<int> order;
            for (int i = 0; i < modes->count(); ++i)
                order << i;
            order << modes->count() - 1;
            for (int i : order)
            {
                const int t = modes->itemData(i).toInt();
                SCOPED_TRACE("type " + std::to_string(t));
                M->psAdaptc->bTalkerDetected = 1;
                const int iBlockBefore = M->psInterfc->iNumBlockSignals;
                const int iResBefore = M->psResinterfest->iNumBlockSignals;
                const int iRebuilds = tab.rebuildCount();
                const int iTypeBefore = S->iMiccombType;
                chooseMode(modes, i);
                ++iModesWalked;
                EXPECT_EQ(tab.rebuildCount(), iRebuilds + 1);
                EXPECT_EQ(tab.miccombMode(), t);
                // Only requested: the seat keeps its type until its next
                // frame (or reset) takes the request over.
                EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S), t);
                EXPECT_EQ(S->iMiccombType, iTypeBefore);
                EXPECT_EQ(M->iMiccombType, iTypeBefore);
                EXPECT_EQ(M->psAdaptc->bTalkerDetected, 1);
                TovixAlgCoreSpeechenhIccSigenhCombpfApplyPendingType(S);
                EXPECT_EQ(S->iMiccombTypePending, -1);
                EXPECT_EQ(M->iMiccombType, t);
                EXPECT_EQ(S->iMiccombType, t);
                EXPECT_EQ(M->psBlock->iMiccombType, t);
                EXPECT_EQ(M->psInterfc->iMiccombType, t);
                EXPECT_EQ(M->psResinterfest->iMiccombType, t);
                EXPECT_EQ(M->psAdaptc->bTalkerDetected, 0);
                // Blocking signals: U - 1 for the fixed blocking matrix, U for
                // the adaptive one; type 0 leaves them alone.
                const int B = t == 0 ? -1 : (t == 3 ? U : U - 1);
                EXPECT_EQ(M->psInterfc->iNumBlockSignals, t == 0 ? iBlockBefore : B);
                EXPECT_EQ(M->psResinterfest->iNumBlockSignals, t == 0 ? iResBefore : B);
                if (t != 0)
                {
                    EXPECT_EQ(M->psResinterfest->fInvNumBlockSignals, 1.0f / static_cast<float>(B));
                }
                // The five linear factors from the type's dB row (beamformer
                // row for 1 to 3); float pow against double: 1e-6 relative.
                if (S->bEnabledPost)
                {
                    const float* row = S->psPost->ppfOverestNoiseIndB[t == 0 ? 0 : 1];
                    const tTovixAlgCoreCommonNoisered5Terms* N = S->psPost->psNoisered;
                    const float lin[5] = {N->fOverestNoise1Lin, N->fOverestNoise2Lin, N->fOverest3, N->fOverest4, N->fOverest5};
                    for (int k = 0; k < 5; ++k)
                    {
                        const double ref = std::pow(10.0, double(row[k]) / 10.0);
                        EXPECT_NEAR(lin[k], ref, 1e-6 * ref) << "term " << k;
                    }
                }
                EXPECT_EQ(titles(tab.tabWidget()), expectedTitles(S, t));
                EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.overviewPage());
                EXPECT_EQ(modes->currentIndex(), i);
            }
        }
    }
    EXPECT_EQ(iSeatsWithoutCombination, 1);
    // 4 seats with combination: three offer 4 types, (2,2) offers 3 (+1 repeat each).
    EXPECT_EQ(iModesWalked, 3 * 5 + 4);
}

TEST_F(CombpfTabTest, ASeatWithoutCombinationLeavesAnEmptyDisabledSelectorUntilTheNextSeatHasOne)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(kThreeRowsIni, threeRows());
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    tab.comboBoxRow()->setCurrentIndex(1);
    tab.comboBoxSeat()->setCurrentIndex(1);
    EXPECT_FALSE(tab.comboBoxModeSelection()->isEnabled());
    EXPECT_EQ(tab.comboBoxModeSelection()->count(), 0);
    // A stray notification with no entry writes nothing.
    const int iType = ps->pppsCombpf[2][1]->iMiccombType;
    tab.setMiccombModeIndex(-1);
    EXPECT_EQ(ps->pppsCombpf[2][1]->iMiccombType, iType);
    tab.comboBoxSeat()->setCurrentIndex(2);
    EXPECT_TRUE(tab.comboBoxModeSelection()->isEnabled());
    EXPECT_EQ(modeData(tab.comboBoxModeSelection()), (QList<int>{1, 2, 3}));
    EXPECT_EQ(tab.comboBoxModeSelection()->currentData().toInt(), 1);
}

TEST_F(CombpfTabTest, RowZeroWithoutSeatsShowsTheFirstSeatThatExists)
{
    SigenhLayout l;
    l.seats = {0, 2};
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", l);
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    EXPECT_EQ(ps->iRowSelected, 1);
    EXPECT_EQ(ps->iPosSelected, 0);
    EXPECT_EQ(tab.constructionSeat(), ps->pppsCombpf[1][0]);
    EXPECT_EQ(tab.getCurrentRowIndex(), 1);
    EXPECT_EQ(tab.comboBoxSeat()->count(), 2);
    EXPECT_TRUE(tab.comboBoxModeSelection()->isEnabled());
    EXPECT_EQ(titles(tab.tabWidget()), expectedTitles(ps->pppsCombpf[1][0], ps->pppsCombpf[1][0]->iMiccombType));
}

TEST_F(CombpfTabTest, WithoutAnySeatTheSelectorsAreDisabledAndNothingIsAddressed)
{
    SigenhLayout l;
    l.seats = {0, 0};
    l.external = 0;  // no talker selection either
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", l);
    if (ps == nullptr)
        GTEST_SKIP() << "the top does not start without seats";
    Tab tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.constructionSeat(), nullptr);
    EXPECT_EQ(tab.comboBoxRow()->count(), 0);
    EXPECT_FALSE(tab.comboBoxRow()->isEnabled());
    EXPECT_FALSE(tab.comboBoxSeat()->isEnabled());
    EXPECT_FALSE(tab.comboBoxModeSelection()->isEnabled());
    EXPECT_EQ(tab.getCurrentRowIndex(), -1);
    EXPECT_EQ(titles(tab.tabWidget()), QStringList{"Main"});
    for (int b = 0; b < Tab::kNumBlocks; ++b)
    {
        EXPECT_FALSE(tab.block(b)->isEnabled()) << b;
        EXPECT_FALSE(tab.blockCheckBox(b)->isEnabled()) << b;
    }
    // Stray calls address nothing.
    tab.setMiccombModeIndex(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(&tab, "activateIccSigEnhCombpfPost", Q_ARG(bool, false)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&tab, "setSeatIndex", Q_ARG(int, 0)));
}

// Expected element states of the diagram for one seat and type.
struct DiagramCase
{
    const char* ini;
    int type;
    bool locEnabled;        // block and check box
    const char* combinerWide;
    const char* combinerNarrow;
    bool combinerEnabled;
    bool combinerBoxEnabled;
};

TEST_F(CombpfTabTest, DiagramShowsTheSeatsModulesAndTheCombinerType)
{
    const DiagramCase cases[] = {
        {"", 0, false, "SNR\nbased\ncombination", "SNR\nbased\ncomb.", true, true},
        {"", 1, true, "Fixed\nbeamformer", "Fixed\nbeamf.", true, true},
        {"", 2, true, "Adaptive\nbeamformer", "Adapt.\nbeamf.", true, true},
        {"", 3, true, "Adaptive\nbeamformer", "Adapt.\nbeamf.", true, true},
        // SNR-based combination off: type 0 is the fixed beamformer's
        // fallback; its block and the combiner switch are disabled.
        {"EnabledCombpfRow0Pos0MiccombSnrcomb = false\n", 0, false, "SNR\nbased\ncombination", "SNR\nbased\ncomb.",
         false, false},
        // No microphone combination: only the general block, disabled.
        {"EnabledSigenhCombpfRow0Pos0Miccomb = false\n", 0, false, "Microphone\ncombiner", "Mic.\ncomb.", false,
         false},
    };
    for (const DiagramCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.ini) + " type " + std::to_string(c.type));
        tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(c.ini);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[0][0];
        Tab tab(ps, nullptr, nullptr);
        if (S->bEnabledMiccomb)
        {
            const int i = tab.comboBoxModeSelection()->findData(c.type);
            if (i >= 0)
                chooseMode(tab.comboBoxModeSelection(), i);
        }
        ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S), c.type);
        const TabAlgoStructureCommonOverviewGui* o = tab.overviewPage();
        // Seven blocks plus the type-specific one when the seat has a
        // combination; seven check boxes, ten labels, 34 lines.
        EXPECT_EQ(o->pushButtons().size(), S->bEnabledMiccomb ? 8u : 7u);
        EXPECT_EQ(o->checkBoxes().size(), 7u);
        EXPECT_EQ(o->labels().size(), 10u);
        // Crossings cut vertical lines into segments; the 19 horizontal
        // arrows stay whole.
        EXPECT_GE(o->connectors().size(), 34u);
        int iRightArrows = 0;
        for (const TovixGuiCommonOverviewConnector* l : o->connectors())
            iRightArrows += l->orientation() == 0 && l->kind() == 6;
        EXPECT_EQ(iRightArrows, 19);
        EXPECT_EQ(tab.block(Tab::kBlockLoc)->isEnabled(), c.locEnabled);
        EXPECT_EQ(tab.blockCheckBox(Tab::kBlockLoc)->isEnabled(), c.locEnabled);
        EXPECT_EQ(tab.block(Tab::kBlockMiccomb)->qWideText, c.combinerWide);
        EXPECT_EQ(tab.block(Tab::kBlockMiccomb)->qNarrowText, c.combinerNarrow);
        EXPECT_EQ(tab.block(Tab::kBlockMiccomb)->isEnabled(), c.combinerEnabled);
        EXPECT_EQ(tab.blockCheckBox(Tab::kBlockMiccomb)->isEnabled(), c.combinerBoxEnabled);
        // An enabled block opens its page; a disabled one has none.
        for (int b = 0; b < Tab::kNumBlocks; ++b)
        {
            TovixGuiCommonOverviewPushButton* block = tab.block(b);
            if (!block->isEnabled())
            {
                EXPECT_EQ(block->pTargetPage, nullptr) << b;
                continue;
            }
            ASSERT_NE(block->pTargetPage, nullptr) << b;
            QTest::mouseClick(block, Qt::LeftButton);
            EXPECT_EQ(tab.tabWidget()->currentWidget(), block->pTargetPage) << b;
        }
    }
}

TEST_F(CombpfTabTest, DiagramCheckBoxesAndSwitchSlotsWriteTheSevenFlagsOfTheSeatShown)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    tab.comboBoxSeat()->setCurrentIndex(1);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[0][1];
    chooseMode(tab.comboBoxModeSelection(), tab.comboBoxModeSelection()->findData(2));
    struct Flag
    {
        int block;
        const char* slot;
        T_BOOL* flag;
    };
    const Flag flags[] = {
        {Tab::kBlockSigSel, "activateIccSigEnhCombpfSigSel", &S->psSigSel->bActive},
        {Tab::kBlockHeadOriEstSigSel, "activateIccSigEnhCombpfHeadOriEstSigSel", &S->psHeadOriEstSigSel->bActive},
        {Tab::kBlockInstatdet, "activateIccSigEnhCombpfInstatdet", &S->psInstatdet->bActive},
        {Tab::kBlockHeadOriEst, "activateIccSigEnhCombpfHeadOriEst", &S->psHeadOriEst->bActive},
        {Tab::kBlockLoc, "activateIccSigEnhCombpfLoc", &S->psLoc->bActive},
        {Tab::kBlockMiccomb, "activateIccSigEnhCombpfMiccomb", &S->psMiccomb->bActive},
        {Tab::kBlockPost, "activateIccSigEnhCombpfPost", &S->psPost->bActive},
    };
    tab.resize(1400, 900);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    for (const Flag& f : flags)
    {
        SCOPED_TRACE(f.slot);
        TovixGuiCommonOverviewCheckBox* box = tab.blockCheckBox(f.block);
        ASSERT_TRUE(box->isEnabled());
        ASSERT_EQ(*f.flag, 1);
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_EQ(*f.flag, 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(&tab, f.slot, Q_ARG(bool, true)));
        EXPECT_EQ(*f.flag, 1);
        ASSERT_TRUE(QMetaObject::invokeMethod(&tab, f.slot, Q_ARG(bool, false)));
        EXPECT_EQ(*f.flag, 0);
        // Seat (0,0) is not touched.
        box->click();
        EXPECT_EQ(*f.flag, 1);
    }
}

TEST_F(CombpfTabTest, NarrowPagesShowTheNarrowTexts)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    chooseMode(tab.comboBoxModeSelection(), tab.comboBoxModeSelection()->findData(1));
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    TabAlgoStructureCommonOverviewGui* o = tab.overviewPage();
    tab.resize(1000, 800);
    QTRY_COMPARE(o->isWideLayout(), false);
    EXPECT_FALSE(tab.block(Tab::kBlockMiccomb)->bWideLayout);
    tab.resize(1600, 900);
    QTRY_COMPARE(o->isWideLayout(), true);
    EXPECT_TRUE(tab.block(Tab::kBlockMiccomb)->bWideLayout);
}

TEST_F(CombpfTabTest, HundredRebuildsLeaveNoWidgetsAndNoStaleBoundControls)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(kThreeRowsIni, threeRows());
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    // One full cycle first, so that every kind of page has been built once.
    tab.comboBoxRow()->setCurrentIndex(1);
    tab.comboBoxRow()->setCurrentIndex(0);
    const int iWidgets = QApplication::allWidgets().size();
    for (int i = 0; i < 100; ++i)
    {
        switch (i % 4)
        {
        case 0: tab.comboBoxRow()->setCurrentIndex(1); break;
        case 1: tab.comboBoxSeat()->setCurrentIndex(2); break;
        case 2: chooseMode(tab.comboBoxModeSelection(), i % 3); break;
        default: tab.comboBoxRow()->setCurrentIndex(0); break;
        }
    }
    EXPECT_EQ(tab.rebuildCount(), 100 + 2);
    EXPECT_EQ(QApplication::allWidgets().size(), iWidgets);
    // The refresh of every flag a diagram ever bound reaches only live
    // check boxes (stale ones would be use-after-free under ASan).
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
        {
            tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[r][p];
            const void* flags[] = {S->psSigSel, S->psHeadOriEstSigSel, S->psInstatdet, S->psHeadOriEst,
                                   S->psLoc,    S->psMiccomb,         S->psPost};
            for (const void* pv : flags)
                if (pv != nullptr)
                    refreshFlag(pv);  // bActive is the first field
        }
}

// The top runs frames on a thread of its own while the GUI thread switches
// seats and combination modes through the selectors 200 times; after each
// switch the GUI thread waits until a frame has run.  No output sample may
// be NaN or infinite, every seat ends with the type last chosen for it, and
// (under ThreadSanitizer) the switching races with nothing.
TEST_F(CombpfTabTest, SwitchingWhileTheTopRunsOnItsOwnThread)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    const SigenhLayout layout;
    const int K = layout.K;
    TestRows<tTovixAlgCoreComplex> mics(layout.mics, K);
    TestRows<float> feedback(layout.mics, K, 0.0f), echo(layout.mics, K, 0.0f);
    TestRows<tTovixAlgCoreComplex> external(layout.external, K);
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (auto& row : mics.data)
        for (auto& c : row)
            c = {noise(gen), noise(gen)};
    std::vector<TestRows<tTovixAlgCoreComplex>> seats;
    std::vector<tTovixAlgCoreComplex**> seatRows;
    std::vector<std::vector<T_BOOL>> flagData;
    std::vector<T_BOOL*> flagRows;
    for (int n : layout.seats)
    {
        seats.emplace_back(n, K);
        flagData.emplace_back(static_cast<size_t>(n), T_BOOL(1));
    }
    for (size_t r = 0; r < seats.size(); ++r)
    {
        seatRows.push_back(seats[r].ptr());
        flagRows.push_back(flagData[r].data());
    }
    std::atomic<bool> bStop{false};
    std::atomic<long> iFrames{0};
    std::atomic<long> iNonFinite{0};
    std::thread processing([&] {
        while (!bStop.load())
        {
            TovixAlgCoreSpeechenhIccSigenhProcess(ps, mics.ptr(), feedback.ptr(), echo.ptr(), external.ptr(),
                                                  seatRows.data(), flagRows.data());
            for (auto& rows : seats)
                for (auto& row : rows.data)
                    for (const tTovixAlgCoreComplex& c : row)
                        if (!std::isfinite(c.re) || !std::isfinite(c.im))
                            iNonFinite.fetch_add(1);
            iFrames.fetch_add(1);
        }
    });
    Tab tab(ps, nullptr, nullptr);
    int iLast[2][2] = {{-1, -1}, {-1, -1}};
    // 200 switches, one rebuild each: even steps move to the next seat
    // ((0,0) (0,1) (1,0) (1,1), a row change lands on position 0), odd
    // steps choose a mode of the seat shown.
    int iSeat = 0;
    for (int i = 0; i < 200; ++i)
    {
        if (i % 2 == 0)
        {
            iSeat = (iSeat + 1) % 4;
            if (iSeat % 2 == 0)
                tab.comboBoxRow()->setCurrentIndex(iSeat / 2);
            else
                tab.comboBoxSeat()->setCurrentIndex(1);
            ASSERT_EQ(ps->iRowSelected, iSeat / 2);
            ASSERT_EQ(ps->iPosSelected, iSeat % 2);
        }
        else
        {
            QComboBox* modes = tab.comboBoxModeSelection();
            ASSERT_GT(modes->count(), 0);
            const int iEntry = (i * 7 + 3) % modes->count();
            chooseMode(modes, iEntry);
            iLast[iSeat / 2][iSeat % 2] = modes->itemData(iEntry).toInt();
        }
        const long iSeen = iFrames.load();
        while (iFrames.load() < iSeen + 1)
            std::this_thread::yield();
    }
    bStop.store(true);
    processing.join();
    EXPECT_EQ(iNonFinite.load(), 0);
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
            if (iLast[r][p] >= 0)
            {
                EXPECT_EQ(ps->pppsCombpf[r][p]->iMiccombType, iLast[r][p]) << r << " " << p;
                EXPECT_EQ(ps->pppsCombpf[r][p]->iMiccombTypePending, -1);
            }
}

// The diagram as it is seen at the two tab widths the window is used at
// (narrow and wide texts): every text whole, nothing drawn over anything
// else, no line through a block it does not join; for every combiner type
// and for a seat without a microphone combination.
TEST_F(CombpfTabTest, TheDiagramIsDrawnWholeAtBothWidths)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(kThreeRowsIni, threeRows());
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    const struct
    {
        int rowEntry, seat, type;  // type -1: the seat has no combination
    } kSeats[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, {1, 1, -1}};
    for (int iWidth : {1100, 1600})
        for (const auto& c : kSeats)
        {
            SCOPED_TRACE("width " + std::to_string(iWidth) + " type " + std::to_string(c.type));
            tab.comboBoxRow()->setCurrentIndex(c.rowEntry);
            tab.comboBoxSeat()->setCurrentIndex(c.seat);
            if (c.type >= 0)
                chooseMode(tab.comboBoxModeSelection(), tab.comboBoxModeSelection()->findData(c.type));
            tab.tabWidget()->setCurrentIndex(0);
            const QStringList faults = overviewFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("sigenh_combpf_main_%1_%2.png").arg(iWidth).arg(c.type)));
        }
}

#ifdef TOVIX_REVIEW_DIR
TEST_F(CombpfTabTest, PicturesOfEveryPageAreArchived)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    chooseMode(tab.comboBoxModeSelection(), tab.comboBoxModeSelection()->findData(3));
    tab.resize(1400, 900);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    QDir().mkpath(TOVIX_REVIEW_DIR);
    for (int i = 0; i < tab.tabWidget()->count(); ++i)
    {
        tab.tabWidget()->setCurrentIndex(i);
        const QString name = tab.tabWidget()->tabText(i).toLower().replace(QRegExp("[^a-z0-9]+"), "_");
        EXPECT_TRUE(tab.grab().save(QString(TOVIX_REVIEW_DIR) + "/sigenh_combpf_" + QString::number(i) + "_" + name +
                                    ".png"));
    }
    tab.resize(1000, 700);
    tab.tabWidget()->setCurrentIndex(0);
    EXPECT_TRUE(tab.grab().save(QString(TOVIX_REVIEW_DIR) + "/sigenh_combpf_main_narrow.png"));
}
#endif

} // namespace

}  // namespace gui_speechenh_icc_sigenh_combpf_tab_test
