// The profiler tab over real profiler records measured with a test clock
// (ticks of 1 µs), so every figure it shows is known in advance.

#include "app/tabs/profiler_tab.h"

#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include <QLabel>
#include <QSemaphore>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace app_tabs_profiler_tab_test {

namespace
{

// Time moves only when measure() adds to it. It is not set back between tests, which does no harm
// because a duration is the difference of two readings.
int64_t g_i64Now = 0;  // µs
int64_t testClock()
{
    return g_i64Now;
}

// Records: "ToVIX" (root) > "Algcore" > "Family" > "Module" > "Sub module";
// every one with its semaphore, the module records at 64 samples per frame
// and 16 kHz (a frame period of 4000 µs).
class ProfilerTabTest : public ::testing::Test
{
protected:
    // The test clock goes in before any record exists. The memory context comes before the records
    // because every record is allocated from it.
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(&testClock, 1000000);
        psMem = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psMem, nullptr);
        psRoot = TovixAlgCoreProfilerInit(nullptr, psMem, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_NE(psRoot, nullptr);
        tTovixAlgCoreProfiler* psParent = psRoot;
        for (const char* pcName : {"Algcore", "Family", "Module", "Sub module"})
        {
            // Passing the previous record as parent makes a chain instead of siblings, so
            // records[i] sits at depth i + 1: "Algcore" at 1, "Sub module" at 4.
            psParent = TovixAlgCoreProfilerInit(psParent, psMem, pcName, pcName, 64, 16000.0f);
            ASSERT_NE(psParent, nullptr);
            records.push_back(psParent);
        }
        for (tTovixAlgCoreProfiler* ps = psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
            ps->pvSemaphore = new QSemaphore(1);
        // The "Thread" column shows the object name of the measuring thread, so the test thread
        // gets a known name here and its old one back in TearDown().
        m_qThreadName = QThread::currentThread()->objectName();
        QThread::currentThread()->setObjectName(QStringLiteral("GUI thread"));
    }

    // The tab goes first, since its destruction still writes to the records: it clears their
    // pvTreeItem. The memory context goes after the last record allocated from it.
    void TearDown() override
    {
        tab.reset();
        QThread::currentThread()->setObjectName(m_qThreadName);
        // This walk follows the links between the records, so it has to finish before the first of
        // them is released.
        for (tTovixAlgCoreProfiler* ps = psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
            delete static_cast<QSemaphore*>(ps->pvSemaphore);
        // Backwards, so that each record is released before its parent.
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            TovixAlgCoreProfilerDeinit(*it, psMem);
        TovixAlgCoreProfilerDeinit(psRoot, psMem);
        TovixAlgCoreMemmanDeinit(psMem);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }

    // Hands over the deepest record, so the tab has to find the root by itself. It is shown
    // because refresh() passes over a hidden tab.
    void build()
    {
        tab.reset(new TabProfiler(records.back(), nullptr));
        tab->show();
    }

    // Calls of the given durations (µs) measured on this thread.
    static void measure(tTovixAlgCoreProfiler* ps, const std::vector<int>& durations)
    {
        // The clock advances between start and stop, so a call lasts exactly d. {100, 300} leaves
        // a call count of 2 and a total of 400 in the record, on top of what was there.
        for (int d : durations)
        {
            TovixAlgCoreProfilerStart(ps);
            g_i64Now += d;
            TovixAlgCoreProfilerStop(ps);
        }
    }

    // The tab stores the row in the record, so the pointer is valid only while the tab lives and
    // is null after it.
    static QTreeWidgetItem* rowOf(const tTovixAlgCoreProfiler* ps)
    {
        return static_cast<QTreeWidgetItem*>(ps->pvTreeItem);
    }

    static QStringList texts(const QTreeWidgetItem* pItem)
    {
        QStringList list;
        for (int c = 0; c < 7; ++c)
            list << pItem->text(c);
        return list;
    }

    // A cell without a brush of its own also reports "#000000", so black here covers both an unset
    // and an explicitly black foreground.
    static QStringList colours(const QTreeWidgetItem* pItem)
    {
        QStringList list;
        for (int c = 0; c < 7; ++c)
            list << pItem->foreground(c).color().name();
        return list;
    }

    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psRoot = nullptr;
    std::vector<tTovixAlgCoreProfiler*> records;
    std::unique_ptr<TabProfiler> tab;
    QString m_qThreadName;
};

// Includes the space before the unit. The escape fixes the micro sign U+00B5, which would not
// compare equal to the similar Greek letter mu.
const QString us = QStringLiteral(" \u00B5s");

} // namespace

TEST_F(ProfilerTabTest, RowsHeadersAndStartValues)
{
    build();
    QTreeWidget* pTree = tab->tree();
    const QStringList headers = {"Algorithmic core module", "Running time", "Average", "Minimum", "Maximum",
                                 "CPU load", "Thread"};
    const int widths[] = {280, 100, 100, 100, 100, 100, 150};
    for (int c = 0; c < 7; ++c)
    {
        EXPECT_EQ(pTree->headerItem()->text(c), headers[c]);
        EXPECT_EQ(pTree->columnWidth(c), widths[c]);
    }
    // The whole tree from its root, whatever record was given.
    ASSERT_EQ(pTree->topLevelItemCount(), 1);
    EXPECT_EQ(texts(pTree->topLevelItem(0)), (QStringList{"ToVIX", "-", "-", "-", "-", "-", "-"}));
    for (const tTovixAlgCoreProfiler* ps = psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
    {
        ASSERT_NE(rowOf(ps), nullptr);
        EXPECT_EQ(rowOf(ps)->parent(), ps->psParent ? rowOf(ps->psParent) : nullptr);
        // "ToVIX", "Algcore" and "Family" (depths 0 to 2) start open. "Module" at depth 3 starts
        // closed and hides "Sub module".
        EXPECT_EQ(rowOf(ps)->isExpanded(), ps->iDepth < 3) << ps->pcName;
    }
    EXPECT_EQ(tab->jobLabel()->text(), "[Job management info]");
    EXPECT_FALSE(tab->jobLabel()->isEnabled());
    tab.reset();
    for (const tTovixAlgCoreProfiler* ps = psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
        EXPECT_EQ(ps->pvTreeItem, nullptr);
}

// Figures of one display for records measured with known durations in a
// frame period of 4000 µs.
TEST_F(ProfilerTabTest, FiguresAndColoursOfOneDisplay)
{
    const QString black = "#000000", yellow = "#806000", red = "#800000";
    struct Case
    {
        const char* name;
        std::vector<int> durations;
        QStringList shown;  // columns 1 to 5
        QString rowColour;
        QString maxColour;
    };
    // The row's colour follows the load, the maximum's cell follows the longest call against the
    // 4000 µs period. A maximum of 3300 (82.5 %) is already yellow, exactly 4000 is still yellow,
    // and 4400 is red. In "one long call" the mean is 5300 / 4 = 1325, a load of 33.1 %, so only
    // the maximum turns red.
    const std::vector<Case> cases = {
        // 10 calls, 1000 µs in all: 1000 * 100 / 10 / 4000 = 2.5 %.
        {"ten calls", std::vector<int>(10, 100), {"100.0" + us, "100.0" + us, "100.0" + us, "100.0" + us, "2.5 %"},
         black, black},
        {"near the budget", {3000, 4000}, {"3500.0" + us, "3500.0" + us, "3000.0" + us, "4000.0" + us, "87.5 %"},
         yellow, yellow},
        {"over the budget", {4000, 4400}, {"4200.0" + us, "4200.0" + us, "4000.0" + us, "4400.0" + us, "105.0 %"}, red,
         red},
        // One long call among short ones: low load, the maximum in red.
        {"one long call", {100, 100, 100, 5000}, {"1325.0" + us, "1325.0" + us, "100.0" + us, "5000.0" + us,
                                                  "33.1 %"}, black, red},
        {"maximum near the budget", {100, 3300}, {"1700.0" + us, "1700.0" + us, "100.0" + us, "3300.0" + us,
                                                  "42.5 %"}, black, yellow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share this record, and a display leaves its minimum and maximum in place. The
        // second case expects a minimum of 3000 after a first one with calls of 100, so the
        // figures must have started afresh before each measurement.
        tTovixAlgCoreProfiler* ps = records[0];
        ASSERT_EQ(TovixAlgCoreProfilerSetFramePeriod(ps, 64, 16000.0f), 0);
        // 64 samples at 16 kHz: 64 / 16000 s = 4000 µs, the base of every percentage above.
        ASSERT_EQ(ps->iFramePeriod, 4000);
        build();
        measure(ps, c.durations);
        tab->updateRecord(ps);
        QStringList expected = QStringList{"Algcore"} + c.shown + QStringList{"GUI thread"};
        EXPECT_EQ(texts(rowOf(ps)), expected);
        QStringList expectedColours;
        // Column 4 is "Maximum", the one cell coloured independently of its row.
        for (int col = 0; col < 7; ++col)
            expectedColours << (col == 4 ? c.maxColour : c.rowColour);
        EXPECT_EQ(colours(rowOf(ps)), expectedColours);
        // Count and total start again; minimum and maximum stay.
        EXPECT_EQ(ps->iCallCount, 0);
        EXPECT_EQ(ps->fTotalTime, 0.0f);
        EXPECT_GT(ps->fMaxTime, 0.0f);
        tab.reset();
    }
}

TEST_F(ProfilerTabTest, FewerThanTwoCallsAccumulateAndTheAverageRunsOverDisplays)
{
    tTovixAlgCoreProfiler* ps = records[0];
    build();
    measure(ps, {100, 100});
    tab->updateRecord(ps);
    EXPECT_EQ(rowOf(ps)->text(1), "100.0" + us);

    // One call: "-" in the running time and the load, the rest kept, the
    // call left for the next display.
    measure(ps, {500});
    tab->updateRecord(ps);
    EXPECT_EQ(texts(rowOf(ps)), (QStringList{"Algcore", "-", "100.0" + us, "100.0" + us, "100.0" + us, "-",
                                             "GUI thread"}));
    EXPECT_EQ(ps->iCallCount, 1);

    // With the next call the two are shown as one mean (300 µs); the
    // average over the two displays is (100 + 300) / 2.
    measure(ps, {100});
    tab->updateRecord(ps);
    EXPECT_EQ(rowOf(ps)->text(1), "300.0" + us);
    EXPECT_EQ(rowOf(ps)->text(2), "200.0" + us);
    EXPECT_EQ(rowOf(ps)->text(4), "500.0" + us);
    // Three updates but two displays: the one that found a single call does not count, otherwise
    // the average would be divided by 3.
    EXPECT_EQ(ps->iRefreshCount, 2);
}

TEST_F(ProfilerTabTest, HiddenTabsAndClosedBranchesAreNotRefreshed)
{
    build();
    tTovixAlgCoreProfiler* psFamily = records[1];  // depth 2, open
    tTovixAlgCoreProfiler* psSub = records[3];     // depth 4, inside the closed "Module"
    measure(psFamily, {200, 200});
    measure(psSub, {50, 50});
    tab->hide();
    tab->refresh();
    EXPECT_EQ(rowOf(psFamily)->text(1), "-");
    measure(psFamily, {800, 800});  // still hidden: accumulates

    tab->show();
    tab->refresh();
    // One mean over the whole hidden period.
    EXPECT_EQ(rowOf(psFamily)->text(1), "500.0" + us);
    EXPECT_EQ(rowOf(psSub)->text(1), "-");
    // A skipped record keeps its calls, which is why the later refresh can still show their mean
    // of 50.
    EXPECT_EQ(psSub->iCallCount, 2);

    // The rows above "Module" are open already, so opening this one is enough to bring "Sub
    // module" into the refresh.
    rowOf(records[2])->setExpanded(true);
    tab->refresh();
    EXPECT_EQ(rowOf(psSub)->text(1), "50.0" + us);
}

TEST_F(ProfilerTabTest, RecordsWithoutSemaphoreOrThreadAreHandled)
{
    tTovixAlgCoreProfiler* ps = records[0];
    build();
    // The counters are written by hand because measuring would enter the current thread in the
    // record again.
    ps->iCallCount = 2;
    ps->fTotalTime = 200.0f;
    ps->pvThread = nullptr;
    tab->updateRecord(ps);
    EXPECT_EQ(rowOf(ps)->text(6), "-");

    QSemaphore* pSemaphore = static_cast<QSemaphore*>(ps->pvSemaphore);
    ps->pvSemaphore = nullptr;
    ps->iCallCount = 2;
    ps->fTotalTime = 400.0f;
    tab->updateRecord(ps);
    // An update would have shown 400 / 2 = 200.0. The old text and the untouched call count show
    // that the record was left alone.
    EXPECT_EQ(rowOf(ps)->text(1), "100.0" + us);  // skipped
    EXPECT_EQ(ps->iCallCount, 2);
    // TearDown() deletes the semaphore through this field, so it has to be back in place or it
    // would leak.
    ps->pvSemaphore = pSemaphore;
}

TEST_F(ProfilerTabTest, JobLineShowsThePoolAndTheFrames)
{
    // The globals and the current job pool are shared by the whole process, so their values are
    // kept here and put back at the end for later tests.
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    const float fPreviousPeriod = psGlobals->fFramePeriod;
    const int iPreviousLimit = psGlobals->iFrameCounterLimit;
    TovixJobPool* pPreviousPool = tovixJobPool();
    std::unique_ptr<TovixJobPool> pool(createJobPool(1, 4));
    setTovixJobPool(pool.get());
    tTovixAlgCoreJob job = submitJob([](void*, int) {}, nullptr, 0, false);
    // Waiting makes the line predictable: the job has left the queue and counts as processed
    // before the tab reads the figures.
    TovixAlgCoreJobmanWait(job);

    TovixAlgCoreSetFrameClock(64, 16000.0f);
    // 300 frames of 4 ms make 1.2 s, which the line shows as whole seconds: "1s".
    for (int i = 0; i < 300; ++i)
        TovixAlgCoreAdvanceFrameCounter();
    build();
    tab->refresh();
    EXPECT_EQ(tab->jobLabel()->text(),
              "Job management: 0 jobs in queue, 1 jobs processed.  Processed 300 frames (1s).");

    // The previous pool is made current before this one is destroyed, so the process-wide pointer
    // does not refer to a deleted pool.
    setTovixJobPool(pPreviousPool);
    pool.reset();
    TovixAlgCoreResetFrameCounter();
    psGlobals->fFramePeriod = fPreviousPeriod;
    psGlobals->iFrameCounterLimit = iPreviousLimit;
}

}  // namespace app_tabs_profiler_tab_test
