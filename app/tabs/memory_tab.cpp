/*
 * Shows the core's memory contexts as tree rows and runs the heap check. The constructor walks the
 * contexts from the root and leaves a row pointer in each; refresh(), driven by the timer, walks
 * the same list and rewrites the cells through those pointers. verifyHeap() stops the timer, holds
 * the I/O frames and tests the heap up to three times, and restarts the timer only when no damage
 * was found. startProcessing() and stopProcessing() set the flag that makes it refuse.
 */
#include "app/tabs/memory_tab.h"

#include "app/tabs/module_tree.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "io/io_manager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace
{

const int kRefreshMs = 2000;
const char* const kIdleText = "The heap can be verified for debugging purposes.";

// The class has no Q_OBJECT macro, so tr() would look the texts up under QWidget; the context is
// therefore named here.
QString translated(const char* pcText)
{
    return QCoreApplication::translate("TabMemoryManagement", pcText);
}

QString bytesText(qint64 i64Bytes)
{
    return QStringLiteral("%L1 Bytes").arg(i64Bytes);
}

// Share of the root's total in percent, in single precision as the counters
// are shown; a root without bytes gives 0.
QString percentText(qint64 i64Total, qint64 i64RootTotal)
{
    // For example, 512 of 2048 bytes gives 25.0, and the root's own row gives 100.0 unless its
    // total is 0.
    const float fPercent =
        i64RootTotal != 0 ? static_cast<float>(i64Total) * 100.0f / static_cast<float>(i64RootTotal) : 0.0f;
    return QStringLiteral("%L1 %").arg(static_cast<double>(fPercent), 0, 'f', 1);
}

// The cast is valid only because the constructor stores tree rows in this field; nothing else may
// be put there.
QTreeWidgetItem* rowOf(const tTovixAlgCoreMemManagement* ps)
{
    return static_cast<QTreeWidgetItem*>(ps->pvTreeItem);
}

void info(const char* pcText)
{
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_INFO);
}

} // namespace

TabMemoryManagement::TabMemoryManagement(tTovixAlgCore* psCore, tTovixAlgCoreMemManagement* psMem, QWidget* pParent)
    : QWidget(pParent), m_psCore(psCore), m_psRoot(TovixAlgCoreMemmanGetRoot(psMem))
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QHBoxLayout* pTreeRow = new QHBoxLayout;
    QHBoxLayout* pButtonRow = new QHBoxLayout;
    pLayout->addLayout(pTreeRow);
    pLayout->addLayout(pButtonRow);

    m_pTree = new QTreeWidget(this);
    setUpModuleTree(m_pTree,
                    {translated("Algorithmic core module"), translated("Total memory"), translated("Percentage"),
                     translated("Local memory"), translated("Overhead"), translated("Max. total memory"),
                     translated("Stack size at initialization")},
                    {250, 140, 140, 140, 140, 140, 140});
    pTreeRow->addWidget(m_pTree);

    // One row per context of the depth-first list.
    ModuleTreeRows rows(m_pTree);
    // Read once before the loop, so that all percentages of one pass refer to the same total.
    const qint64 i64RootTotal = m_psRoot ? m_psRoot->i64TotalBytes : 0;
    for (tTovixAlgCoreMemManagement* ps = m_psRoot; ps; ps = TovixAlgCoreMemmanGetNext(ps))
    {
        const QString qName = ps->pcLongName[0] ? QString::fromUtf8(ps->pcLongName) : QStringLiteral("unknown");
        ps->pvTreeItem = rows.add({qName, bytesText(ps->i64TotalBytes), percentText(ps->i64TotalBytes, i64RootTotal),
                                   bytesText(ps->iOwnBytes), bytesText(ps->iOverheadBytes),
                                   bytesText(ps->i64MaxTotalBytes), bytesText(ps->iStackSizeAtInit)},
                                  ps->iDepth);
    }
    // Sorting moves the rows but keeps the item objects, so the pointers stored in the contexts
    // stay valid.
    m_pTree->sortItems(0, Qt::AscendingOrder);

    m_pVerifyButton = new QPushButton(translated("&Verify heap"), this);
    connect(m_pVerifyButton, &QPushButton::clicked, this, &TabMemoryManagement::verifyHeap);
    m_pStatusLabel = new QLabel(QString::fromLatin1(kIdleText), this);
    pButtonRow->addWidget(m_pVerifyButton);
    pButtonRow->addWidget(m_pStatusLabel);
    pButtonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    startRefreshTimer();
}

TabMemoryManagement::~TabMemoryManagement()
{
    // The rows die with the tree; contexts that outlive the tab must not
    // point at them.
    for (tTovixAlgCoreMemManagement* ps = m_psRoot; ps; ps = TovixAlgCoreMemmanGetNext(ps))
        ps->pvTreeItem = nullptr;
}

void TabMemoryManagement::startRefreshTimer()
{
    // Without this a second call would overwrite the id of a running timer, which could then no
    // longer be killed.
    stopRefreshTimer();
    m_iTimerId = startTimer(kRefreshMs, Qt::CoarseTimer);
}

void TabMemoryManagement::stopRefreshTimer()
{
    if (m_iTimerId != -1)
        killTimer(m_iTimerId);
    // The value -1 stands for no timer; isRefreshRunning() relies on it, and a repeated stop does
    // nothing.
    m_iTimerId = -1;
}

void TabMemoryManagement::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_iTimerId)
    {
        QWidget::timerEvent(pEvent);
        return;
    }
    refresh();
}

void TabMemoryManagement::refresh()
{
    // The timer keeps running while the tab is hidden, so the counters catch up at the next tick
    // after it is shown.
    if (!isVisible())
        return;
    const qint64 i64RootTotal = m_psRoot ? m_psRoot->i64TotalBytes : 0;
    for (const tTovixAlgCoreMemManagement* ps = m_psRoot; ps; ps = TovixAlgCoreMemmanGetNext(ps))
    {
        // Only the direct parent is tested below: a row under an expanded parent is still updated
        // when a branch further up is collapsed. Column 6, the stack size at initialization, is
        // not rewritten here.
        QTreeWidgetItem* pItem = rowOf(ps);
        // Rows inside a collapsed branch keep their values until it opens.
        if (!pItem || (pItem->parent() && !pItem->parent()->isExpanded()))
            continue;
        pItem->setText(1, bytesText(ps->i64TotalBytes));
        pItem->setText(2, percentText(ps->i64TotalBytes, i64RootTotal));
        pItem->setText(3, bytesText(ps->iOwnBytes));
        pItem->setText(4, bytesText(ps->iOverheadBytes));
        pItem->setText(5, bytesText(ps->i64MaxTotalBytes));
    }
}

void TabMemoryManagement::startProcessing()
{
    m_bProcessing = true;
    m_pVerifyButton->setEnabled(false);
}

void TabMemoryManagement::stopProcessing()
{
    m_bProcessing = false;
    m_pVerifyButton->setEnabled(true);
}

bool TabMemoryManagement::heapIsDamaged(const char* pcDamageText)
{
    // A result of 0 counts as intact. The returned flag lets verifyHeap() skip its remaining steps
    // after the first damage.
    if (TovixAlgCoreMemmanVerifyHeap(m_psRoot, true) == 0)
        return false;
    info(pcDamageText);
    m_pStatusLabel->setText(QString::fromLatin1(pcDamageText));
    return true;
}

void TabMemoryManagement::verifyHeap()
{
    // Reset and process would run beside the processing thread: the button
    // is disabled then, and a call that still arrives is refused.
    const bool bRunning = m_bProcessing || (m_pIoManager && m_pIoManager->isProcessingActive());
    if (bRunning)
    {
        TovixAlgCoreMessage("Heap verification is not possible while real-time processing runs.",
                            TOVIX_MESSAGE_WARNING);
        return;
    }
    // A refused call has returned above, so it leaves the timer and the status text as they were.
    stopRefreshTimer();
    info("Starting heap verification...");
    if (m_pIoManager)
        m_pIoManager->holdFrames();
    // A core whose init failed has nothing to reset or process.
    const bool bCoreUsable = m_psCore && m_psCore->iInitResult == 0;
    // This first test needs no usable core. Without one, the reset and process steps are skipped
    // and this test alone decides the outcome.
    bool bDamaged = heapIsDamaged("Heap is corrupted.");
    if (!bDamaged && bCoreUsable)
    {
        info("Heap seems okay. Calling algcore reset...");
        TovixAlgCoreReset(m_psCore);
        // Testing after each step shows which one did the damage: a heap intact before the reset
        // and damaged here points to the reset, and process is then not called.
        bDamaged = heapIsDamaged("Heap is corrupted after algcore reset.");
    }
    if (!bDamaged && bCoreUsable)
    {
        info("Heap still seems okay. Calling algcore process...");
        TovixAlgCoreProcess(m_psCore);
        bDamaged = heapIsDamaged("Heap is corrupted after algcore process.");
    }
    // Must come before the return for damage, or the I/O manager's frames would stay held after a
    // failed verification.
    if (m_pIoManager)
        m_pIoManager->releaseFrames();
    if (bDamaged)
        return;  // the counters stay frozen until a verification succeeds
    info("Heap still seems okay!");
    m_pStatusLabel->setText(QStringLiteral("Heap verification successful."));
    // Also resumes the refresh after an earlier damaged run, since the button stays enabled and
    // the check can be repeated.
    startRefreshTimer();
}
