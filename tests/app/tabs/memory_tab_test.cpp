// The memory tab over real memory contexts: the tree, the counters as the
// locale writes them, the refresh rules, and the heap verification on a real
// core, also with the I/O manager's loop running beside it.

#include "app/tabs/memory_tab.h"

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "io/io_abstract.h"
#include "io/io_manager.h"
#include "core_fixture.h"
#include "test_support.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace app_tabs_memory_tab_test {

namespace
{

// Bytes of a 1-D char array of n elements as its context counts them.
int64_t blockBytes(int n)
{
    return TovixAlgCoreMemmanComputeBlockSize(1, 1, &n);
}

// Rows of the tree in depth-first order with their depth.
void collectRows(QTreeWidgetItem* pItem, int iDepth, std::vector<std::pair<QTreeWidgetItem*, int>>* pRows)
{
    pRows->push_back({pItem, iDepth});
    for (int i = 0; i < pItem->childCount(); ++i)
        collectRows(pItem->child(i), iDepth + 1, pRows);
}

std::vector<std::pair<QTreeWidgetItem*, int>> allRows(const QTreeWidget* pTree)
{
    std::vector<std::pair<QTreeWidgetItem*, int>> rows;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        collectRows(pTree->topLevelItem(i), 0, &rows);
    return rows;
}

QTreeWidgetItem* rowOf(const tTovixAlgCoreMemManagement* ps)
{
    return static_cast<QTreeWidgetItem*>(ps->pvTreeItem);
}

// A hand-made tree under its own root: "Quarter" holds a quarter of the
// root's bytes, "Rest" the other blocks; four levels below "Deep 1", and a
// context without a long name.
class MemoryTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Root", "Root of the test");
        ASSERT_NE(psRoot, nullptr);
        psQuarter = TovixAlgCoreMemmanInit(psRoot, "Quarter", "Quarter");
        psRest = TovixAlgCoreMemmanInit(psRoot, "Rest", "Rest");
        ASSERT_NE(psQuarter, nullptr);
        ASSERT_NE(psRest, nullptr);
        tTovixAlgCoreMemManagement* psParent = psRest;
        for (int d = 1; d <= 4; ++d)
        {
            const std::string name = "Deep " + std::to_string(d);
            psParent = TovixAlgCoreMemmanInit(psParent, name.c_str(), name.c_str());
            ASSERT_NE(psParent, nullptr);
            psDeep.push_back(psParent);
        }
        psNameless = TovixAlgCoreMemmanInit(psQuarter, "Nameless", "");
        ASSERT_NE(psNameless, nullptr);

        // Quarter gets one more block; root total = root's own (the context
        // records) + quarter + rest, and the rest gets a block that makes it
        // three quarters minus the root's own.
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcQuarterBlock, kQuarterN, 1, "pcQuarterBlock", psQuarter), 0);
        const int64_t iWanted = 3 * psQuarter->i64TotalBytes - psRoot->iOwnBytes - psRest->i64TotalBytes;
        for (int n = 1; n < 4 * kQuarterN && iRestN == 0; ++n)
            if (blockBytes(n) == iWanted)
                iRestN = n;
        ASSERT_GT(iRestN, 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcRestBlock, iRestN, 1, "pcRestBlock", psRest), 0);
        ASSERT_EQ(4 * psQuarter->i64TotalBytes, psRoot->i64TotalBytes);
    }

    void TearDown() override
    {
        tab.reset();
        TovixAlgCoreMemmanFree1D(&pcQuarterBlock, kQuarterN, 1, psQuarter);
        TovixAlgCoreMemmanFree1D(&pcRestBlock, iRestN, 1, psRest);
        TovixAlgCoreMemmanDeinit(psNameless);
        for (auto it = psDeep.rbegin(); it != psDeep.rend(); ++it)
            TovixAlgCoreMemmanDeinit(*it);
        TovixAlgCoreMemmanDeinit(psQuarter);
        TovixAlgCoreMemmanDeinit(psRest);
        TovixAlgCoreMemmanDeinit(psRoot);
        QLocale::setDefault(QLocale::c());
    }

    void build()
    {
        tab.reset(new TabMemoryManagement(nullptr, psDeep.back(), nullptr));
        tab->show();
    }

    static const int kQuarterN = 1000;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psQuarter = nullptr;
    tTovixAlgCoreMemManagement* psRest = nullptr;
    tTovixAlgCoreMemManagement* psNameless = nullptr;
    std::vector<tTovixAlgCoreMemManagement*> psDeep;
    char* pcQuarterBlock = nullptr;
    char* pcRestBlock = nullptr;
    int iRestN = 0;
    std::unique_ptr<TabMemoryManagement> tab;
};

} // namespace

TEST_F(MemoryTreeTest, OneRowPerContextUnderItsParentWithTheColumnsOfTheTable)
{
    QLocale::setDefault(QLocale::c());
    build();
    QTreeWidget* pTree = tab->tree();
    ASSERT_EQ(pTree->columnCount(), 7);
    const QStringList headers = {"Algorithmic core module", "Total memory", "Percentage", "Local memory",
                                 "Overhead", "Max. total memory", "Stack size at initialization"};
    for (int c = 0; c < 7; ++c)
    {
        EXPECT_EQ(pTree->headerItem()->text(c), headers[c]);
        EXPECT_EQ(pTree->columnWidth(c), c == 0 ? 250 : 140);
    }
    EXPECT_EQ(pTree->headerItem()->textAlignment(0), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(pTree->header()->defaultAlignment(), Qt::AlignRight | Qt::AlignVCenter);

    // Every context of the list has its row, at its depth, under its parent's row.
    int iContexts = 0;
    for (const tTovixAlgCoreMemManagement* ps = psRoot; ps; ps = TovixAlgCoreMemmanGetNext(ps), ++iContexts)
    {
        QTreeWidgetItem* pItem = rowOf(ps);
        ASSERT_NE(pItem, nullptr) << ps->pcKey;
        if (ps->psParent)
            EXPECT_EQ(pItem->parent(), rowOf(ps->psParent)) << ps->pcKey;
        else
            EXPECT_EQ(pItem->parent(), nullptr);
        // Depth 0..2 open, deeper rows closed.
        EXPECT_EQ(pItem->isExpanded(), ps->iDepth < 3) << ps->pcKey;
        for (int c = 1; c < 7; ++c)
            EXPECT_EQ(pItem->textAlignment(c), int(Qt::AlignRight | Qt::AlignVCenter));
    }
    EXPECT_EQ(static_cast<int>(allRows(pTree).size()), iContexts);
    EXPECT_EQ(rowOf(psNameless)->text(0), "unknown");

    // Sorted by name: "Quarter" before "Rest" under the root.
    QTreeWidgetItem* pRootRow = rowOf(psRoot);
    ASSERT_EQ(pRootRow->childCount(), 2);
    EXPECT_EQ(pRootRow->child(0)->text(0), "Quarter");
    EXPECT_EQ(pRootRow->child(1)->text(0), "Rest");

    EXPECT_EQ(pRootRow->text(2), "100.0 %");
    EXPECT_EQ(rowOf(psQuarter)->text(2), "25.0 %");
    EXPECT_EQ(rowOf(psQuarter)->text(1), QString::number(psQuarter->i64TotalBytes) + " Bytes");
    EXPECT_EQ(rowOf(psQuarter)->text(3), QString::number(psQuarter->iOwnBytes) + " Bytes");
    EXPECT_EQ(rowOf(psQuarter)->text(4), QString::number(psQuarter->iOverheadBytes) + " Bytes");
    EXPECT_EQ(rowOf(psQuarter)->text(5), QString::number(psQuarter->i64MaxTotalBytes) + " Bytes");
    EXPECT_EQ(rowOf(psQuarter)->text(6), QString::number(psQuarter->iStackSizeAtInit) + " Bytes");

    // The rows belong to the tab: gone with it.
    tab.reset();
    for (const tTovixAlgCoreMemManagement* ps = psRoot; ps; ps = TovixAlgCoreMemmanGetNext(ps))
        EXPECT_EQ(ps->pvTreeItem, nullptr);
}

TEST_F(MemoryTreeTest, NumbersFollowTheLocale)
{
    struct Case
    {
        QLocale locale;
        QString hundred;
        QString quarter;
        QString group;
    };
    const Case cases[] = {
        {QLocale::c(), "100.0 %", "25.0 %", ""},
        {QLocale(QLocale::German, QLocale::Germany), "100,0 %", "25,0 %", "."},
        {QLocale(QLocale::English, QLocale::UnitedStates), "100.0 %", "25.0 %", ","},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        build();
        EXPECT_EQ(rowOf(psRoot)->text(2), c.hundred);
        EXPECT_EQ(rowOf(psQuarter)->text(2), c.quarter);
        ASSERT_GE(psRoot->i64TotalBytes, 1000);
        EXPECT_EQ(rowOf(psRoot)->text(1), c.locale.toString(qlonglong(psRoot->i64TotalBytes)) + " Bytes");
        EXPECT_EQ(rowOf(psRoot)->text(1).contains(c.group), true);
        tab.reset();
    }
}

TEST_F(MemoryTreeTest, RefreshShowsNewCountsExceptInCollapsedBranchesAndWhileHidden)
{
    QLocale::setDefault(QLocale::c());
    build();
    tTovixAlgCoreMemManagement* psDeep2 = psDeep[1];  // depth 3: its own row starts closed
    QTreeWidgetItem* pDeep2Row = rowOf(psDeep2);
    QTreeWidgetItem* pDeep3Row = rowOf(psDeep[2]);  // inside the closed branch
    ASSERT_FALSE(pDeep2Row->isExpanded());
    const QString qDeep3Before = pDeep3Row->text(1);

    char* pcBlock = nullptr;
    const int n = 4096;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcBlock, n, 1, "pcBlock", psDeep[2]), 0);
    const QString qDeep3Now = QString::number(psDeep[2]->i64TotalBytes) + " Bytes";
    ASSERT_NE(qDeep3Now, qDeep3Before);

    // Hidden: nothing changes.
    tab->hide();
    tab->refresh();
    EXPECT_EQ(rowOf(psQuarter)->text(2), "25.0 %");
    EXPECT_EQ(pDeep3Row->text(1), qDeep3Before);

    // Visible: open rows follow, the closed branch keeps its old values.
    tab->show();
    tab->refresh();
    EXPECT_NE(rowOf(psQuarter)->text(2), "25.0 %");
    EXPECT_EQ(pDeep2Row->text(1), QString::number(psDeep2->i64TotalBytes) + " Bytes");
    EXPECT_EQ(pDeep3Row->text(1), qDeep3Before);

    // Opened: up to date at the next refresh.
    pDeep2Row->setExpanded(true);
    tab->refresh();
    EXPECT_EQ(pDeep3Row->text(1), qDeep3Now);
    TovixAlgCoreMemmanFree1D(&pcBlock, n, 1, psDeep[2]);
}

TEST(MemoryTab, WithoutAContextTheTreeIsEmptyAndTheHeapCountsAsCorrupted)
{
    MessageCapture capture;
    TabMemoryManagement tab(nullptr, nullptr, nullptr);
    tab.show();
    EXPECT_EQ(tab.tree()->topLevelItemCount(), 0);
    tab.refresh();
    EXPECT_EQ(tab.statusLabel()->text(), "The heap can be verified for debugging purposes.");
    tab.verifyHeap();
    EXPECT_EQ(tab.statusLabel()->text(), "Heap is corrupted.");
    EXPECT_FALSE(tab.isRefreshRunning());
}

namespace
{

// A real core, on a temporary configuration folder, and its memory tab.
class MemoryTabCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test.start({{"parameters.ini", "iNumStdLspOut = 2\niNumStdMicIn = 1\n"},
                                {"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n"}}));
        core = test.core.get();
        psRoot = test.psRoot;
        psRootProfiler = test.psRootProfiler;
        tab.reset(new TabMemoryManagement(core, core->psMemManagement, nullptr));
        tab->show();
    }

    void TearDown() override
    {
        tab.reset();
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }

    // First guard byte behind the first loudspeaker row of the core.
    unsigned char* guardByte() const
    {
        return reinterpret_cast<unsigned char*>(core->sMainSignals.ppfStdLspOut[0] + core->sMainParams.iFrameshift);
    }

    TestCore test;
    tTovixAlgCore* core = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::unique_ptr<TabMemoryManagement> tab;
};

const std::vector<std::string> kSuccess = {"Starting heap verification...",
                                           "Heap seems okay. Calling algcore reset...",
                                           "Heap still seems okay. Calling algcore process...",
                                           "Heap still seems okay!"};

std::vector<std::string> infoTexts(const MessageCapture& capture)
{
    std::vector<std::string> texts;
    for (const MessageCapture::Entry& e : capture.entries())
        if (e.level == TOVIX_MESSAGE_INFO)
            texts.push_back(e.text);
    return texts;
}

} // namespace

TEST_F(MemoryTabCoreTest, ASoundHeapVerifiesAndTheRefreshGoesOn)
{
    MessageCapture capture;
    ASSERT_TRUE(tab->isRefreshRunning());
    tab->verifyButton()->click();
    EXPECT_EQ(infoTexts(capture), kSuccess);
    EXPECT_EQ(tab->statusLabel()->text(), "Heap verification successful.");
    EXPECT_TRUE(tab->isRefreshRunning());
}

TEST_F(MemoryTabCoreTest, ACorruptedGuardByteIsFoundAndFreezesTheCounters)
{
    EXPECT_EQ(tab->verifyButton()->text(), "&Verify heap");
    unsigned char* pGuard = guardByte();
    const unsigned char original = *pGuard;
    *pGuard = static_cast<unsigned char>(original ^ 0xFF);
    {
        MessageCapture capture;
        tab->verifyButton()->click();
        EXPECT_EQ(tab->statusLabel()->text(), "Heap is corrupted.");
        const std::vector<std::string> texts = infoTexts(capture);
        ASSERT_EQ(texts.size(), 2u) << capture.dump();
        EXPECT_EQ(texts[0], "Starting heap verification...");
        EXPECT_EQ(texts[1], "Heap is corrupted.");
        // The damaged block is named by the memory manager.
        EXPECT_TRUE(capture.contains("ppfAll")) << capture.dump();
        EXPECT_FALSE(tab->isRefreshRunning());
    }
    // Mended, a later verification succeeds and the refresh runs again.
    *pGuard = original;
    MessageCapture capture;
    tab->verifyHeap();
    EXPECT_EQ(infoTexts(capture), kSuccess);
    EXPECT_EQ(tab->statusLabel()->text(), "Heap verification successful.");
    EXPECT_TRUE(tab->isRefreshRunning());
}

TEST_F(MemoryTabCoreTest, NoVerificationWhileRealTimeProcessingRuns)
{
    tab->startProcessing();
    EXPECT_FALSE(tab->verifyButton()->isEnabled());
    MessageCapture capture;
    tab->verifyHeap();
    EXPECT_TRUE(infoTexts(capture).empty()) << capture.dump();
    EXPECT_TRUE(capture.contains("not possible while real-time processing runs", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(tab->statusLabel()->text(), "The heap can be verified for debugging purposes.");
    EXPECT_TRUE(tab->isRefreshRunning());
    tab->stopProcessing();
    EXPECT_TRUE(tab->verifyButton()->isEnabled());
}

namespace
{
// Set while the verification runs the core's process function on the
// test's thread: whether the I/O manager's frames were held then.
std::atomic<IOManager*> g_pHeldIo{nullptr};
std::atomic<int> g_iCallsOnTestThread{0};
std::atomic<int> g_iCallsUnheld{0};
std::atomic<QThread*> g_pTestThread{nullptr};
// The profiler's clock runs on the test thread and on both frame threads.
std::atomic<int64_t> g_i64Ticks{0};

int64_t checkingClock()
{
    if (QThread::currentThread() == g_pTestThread)
    {
        g_iCallsOnTestThread.fetch_add(1);
        IOManager* pIo = g_pHeldIo.load();
        if (pIo && !pIo->framesHeld())
            g_iCallsUnheld.fetch_add(1);
    }
    return g_i64Ticks.fetch_add(1) + 1;
}
} // namespace

// With frames running while real-time processing is off (the file master,
// activated by hand, plays silence through the core as fast as it goes), the
// verification runs the core alone: frames are held while it resets and
// processes, and they run again afterwards.
TEST_F(MemoryTabCoreTest, VerificationHoldsTheProcessingLoop)
{
    IOManager io(psRoot, psRootProfiler, core, nullptr, false);
    ASSERT_EQ(io.init(), 0);
    io.master()->activate();
    io.startIOs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return io.framesRun() > 10; }, 60000));
    tab->setIoManager(&io);
    g_pTestThread = QThread::currentThread();
    g_pHeldIo.store(&io);
    g_iCallsOnTestThread.store(0);
    g_iCallsUnheld.store(0);
    TovixAlgCoreProfilerSetClock(&checkingClock, 1000000);

    MessageCapture capture;
    tab->verifyHeap();
    EXPECT_EQ(infoTexts(capture), kSuccess);
    EXPECT_GT(g_iCallsOnTestThread.load(), 0);
    EXPECT_EQ(g_iCallsUnheld.load(), 0);
    EXPECT_FALSE(io.framesHeld());
    const long long iAfter = io.framesRun();
    EXPECT_TRUE(QTest::qWaitFor([&] { return io.framesRun() > iAfter; }, 60000));
    g_pHeldIo.store(nullptr);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
    io.master()->deactivate();
}

}  // namespace app_tabs_memory_tab_test
