#ifndef TOVIX_APP_TABS_MEMORY_TAB_H
#define TOVIX_APP_TABS_MEMORY_TAB_H

// "Memory management" tab: the core's memory-context tree as a tree table
// with the byte counters of every context, refreshed every 2000 ms while the
// tab is visible, and a heap verification for debugging (the guard bytes of
// every tracked block are tested, then tested again after a reset of the
// core and after one call of its process function).
//
// Each context's row is stored in the context's tree-item field; the tab
// clears those fields again when it goes.  The contexts and the core record
// must outlive the tab.  GUI thread only; the counters are read without a
// lock (a torn value shows for one refresh).
//
// The verification uses the core alone: it is refused while real-time
// processing runs, and the I/O manager, when one is given, holds its frames
// (which touch the core's rows even with processing off) until it is done.

#include <QWidget>

class IOManager;
class QLabel;
class QPushButton;
class QTreeWidget;
struct tTovixAlgCore;
struct tTovixAlgCoreMemManagement;

class TabMemoryManagement : public QWidget
{
public:
    // psMem: any context of the core's tree (the main window passes the
    // core's own "Algcore"); the tab shows the whole tree from its root.
    TabMemoryManagement(tTovixAlgCore* psCore, tTovixAlgCoreMemManagement* psMem, QWidget* pParent);
    ~TabMemoryManagement() override;

    // The I/O manager whose frames a verification holds (null: none runs).
    void setIoManager(IOManager* pIoManager) { m_pIoManager = pIoManager; }

    // Slot of the verify button.
    void verifyHeap();
    // Real-time processing started / stopped: the verify button follows.
    void startProcessing();
    void stopProcessing();

    // One refresh of the counters (the timer's work; does nothing while the
    // tab is hidden).
    void refresh();
    bool isRefreshRunning() const { return m_iTimerId != -1; }

    QTreeWidget* tree() const { return m_pTree; }
    QPushButton* verifyButton() const { return m_pVerifyButton; }
    QLabel* statusLabel() const { return m_pStatusLabel; }

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    void startRefreshTimer();
    void stopRefreshTimer();
    // Checks every context; on damage reports the text and shows it.
    bool heapIsDamaged(const char* pcDamageText);

    int m_iTimerId = -1;
    bool m_bProcessing = false;
    QTreeWidget* m_pTree;
    QPushButton* m_pVerifyButton;
    QLabel* m_pStatusLabel;
    tTovixAlgCore* m_psCore;
    tTovixAlgCoreMemManagement* m_psRoot;
    IOManager* m_pIoManager = nullptr;
};

#endif
