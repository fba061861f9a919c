#ifndef TOVIX_APP_TABS_PROFILER_TAB_H
#define TOVIX_APP_TABS_PROFILER_TAB_H

// "Complexity profiler" tab: one row per profiler record of the core's
// module tree.  Every 500 ms, while the tab is visible, each row shows the
// mean duration of one process call since the last display, the running
// mean of those means, the minimum and maximum, the load of one processor in
// percent of the frame period and the thread that ran the last call; a line
// below shows the job pool's counters and the frames processed.
//
// The tab stores its rows in the records' tree-item fields (cleared again
// when it goes), keeps the records' mean of averages and refresh count, and
// resets their call count and total after each display, holding the record's
// semaphore meanwhile.  The records must outlive the tab.  GUI thread only.

#include <QWidget>

class QLabel;
class QTreeWidget;
struct tTovixAlgCoreProfiler;

class TabProfiler : public QWidget
{
public:
    // psProfiler: any record of the core's tree (the main window passes the
    // core's own); the tab shows the whole tree from its root.
    TabProfiler(tTovixAlgCoreProfiler* psProfiler, QWidget* pParent);
    ~TabProfiler() override;

    // Refresh of one row.
    void updateRecord(tTovixAlgCoreProfiler* psRecord);
    // One refresh of every row (the timer's work; nothing while hidden).
    void refresh();

    QTreeWidget* tree() const { return m_pTree; }
    QLabel* jobLabel() const { return m_pJobLabel; }

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    int m_iTimerId = -1;
    QTreeWidget* m_pTree;
    QLabel* m_pJobLabel;
    tTovixAlgCoreProfiler* m_psRoot;
};

#endif
