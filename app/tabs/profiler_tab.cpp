#include "app/tabs/profiler_tab.h"

#include "app/tabs/module_tree.h"

#include "core/runtime/jobs.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSemaphore>
#include <QThread>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace
{

const int kProfilerRefreshMs = 500;
const int kColumns = 7;

QString profilerText(const char* pcText)
{
    return QCoreApplication::translate("TabProfiler", pcText);
}

// "12.5 µs": one decimal, decimal point whatever the locale.
QString timeText(float fMicroseconds)
{
    return QString::number(static_cast<double>(fMicroseconds), 'f', 1) + QStringLiteral(" \u00B5s");
}

QString loadText(float fPercent)
{
    return QString::number(static_cast<double>(fPercent), 'f', 1) + QStringLiteral(" %");
}

// Over budget dark red, near it dark yellow, else black.
QColor levelColour(bool bOver, bool bNear)
{
    return QColor(bOver ? QStringLiteral("#800000") : (bNear ? QStringLiteral("#806000") : QStringLiteral("#000000")));
}

} // namespace

TabProfiler::TabProfiler(tTovixAlgCoreProfiler* psProfiler, QWidget* pParent) : QWidget(pParent)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QVBoxLayout* pColumn = new QVBoxLayout;
    pLayout->addLayout(pColumn);

    m_pTree = new QTreeWidget(this);
    setUpModuleTree(m_pTree,
                    {profilerText("Algorithmic core module"), profilerText("Running time"), profilerText("Average"),
                     profilerText("Minimum"), profilerText("Maximum"), profilerText("CPU load"), profilerText("Thread")},
                    {280, 100, 100, 100, 100, 100, 150});
    pColumn->addWidget(m_pTree);

    QLabel* pNote =
        new QLabel(QStringLiteral("The sum of the CPU loads may be higher than 100% if running in multithread mode."),
                   this);
    pNote->setEnabled(false);
    pColumn->addWidget(pNote);
    m_pJobLabel = new QLabel(QStringLiteral("[Job management info]"), this);
    m_pJobLabel->setEnabled(false);
    pColumn->addWidget(m_pJobLabel);

    m_psRoot = psProfiler;
    while (m_psRoot && m_psRoot->psParent)
        m_psRoot = m_psRoot->psParent;

    ModuleTreeRows rows(m_pTree);
    const QString qDash = QStringLiteral("-");
    for (tTovixAlgCoreProfiler* ps = m_psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
    {
        const char* pcDescription = TovixAlgCoreProfilerGetDescription(ps);
        const QString qName = pcDescription && pcDescription[0] ? QString::fromUtf8(pcDescription)
                                                                : QStringLiteral("unknown");
        ps->pvTreeItem = rows.add({qName, qDash, qDash, qDash, qDash, qDash, qDash}, ps->iDepth);
    }
    m_pTree->sortItems(0, Qt::AscendingOrder);

    m_iTimerId = startTimer(kProfilerRefreshMs, Qt::CoarseTimer);
}

TabProfiler::~TabProfiler()
{
    for (tTovixAlgCoreProfiler* ps = m_psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
        ps->pvTreeItem = nullptr;
}

void TabProfiler::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_iTimerId)
    {
        QWidget::timerEvent(pEvent);
        return;
    }
    refresh();
}

void TabProfiler::refresh()
{
    if (!isVisible())
        return;
    for (tTovixAlgCoreProfiler* ps = m_psRoot; ps; ps = TovixAlgCoreProfilerGetNext(ps))
        updateRecord(ps);
}

void TabProfiler::updateRecord(tTovixAlgCoreProfiler* psRecord)
{
    if (!psRecord)
        return;
    QTreeWidgetItem* pItem = static_cast<QTreeWidgetItem*>(psRecord->pvTreeItem);
    if (!pItem || (pItem->parent() && !pItem->parent()->isExpanded()) || !psRecord->pvSemaphore)
        return;
    QSemaphore* pSemaphore = static_cast<QSemaphore*>(psRecord->pvSemaphore);
    pSemaphore->acquire();
    // The frames store each figure as one word while the tab reads them.
    const int n = TovixAlgCoreFieldLoad(&psRecord->iCallCount);
    if (n < 2)
    {
        // Calls accumulate until at least two can be averaged.
        pItem->setText(1, QStringLiteral("-"));
        pItem->setText(5, QStringLiteral("-"));
    }
    else
    {
        const float fTotal = TovixAlgCoreFieldLoad(&psRecord->fTotalTime);
        const float fMean = fTotal / static_cast<float>(n);
        const int k = psRecord->iRefreshCount;
        psRecord->fMeanOfAverages =
            (fMean + static_cast<float>(k) * psRecord->fMeanOfAverages) / static_cast<float>(k + 1);
        psRecord->iRefreshCount = k + 1;
        pItem->setText(1, timeText(fMean));
        pItem->setText(2, timeText(psRecord->fMeanOfAverages));
        const float fMax = TovixAlgCoreFieldLoad(&psRecord->fMaxTime);
        pItem->setText(3, timeText(TovixAlgCoreFieldLoad(&psRecord->fMinTime)));
        pItem->setText(4, timeText(fMax));

        // A record without a frame period has no budget to compare with.
        const float fPeriod = static_cast<float>(psRecord->iFramePeriod);
        const bool bHasPeriod = psRecord->iFramePeriod > 0;
        const float fLoad = bHasPeriod ? fTotal * 100.0f / static_cast<float>(n) / fPeriod : 0.0f;
        pItem->setText(5, bHasPeriod ? loadText(fLoad) : QStringLiteral("-"));

        const QThread* pThread = static_cast<const QThread*>(TovixAlgCoreFieldLoad(&psRecord->pvThread));
        pItem->setText(6, pThread ? pThread->objectName() : QStringLiteral("-"));

        const QBrush rowBrush(levelColour(fLoad >= 100.0f, fLoad >= 80.0f));
        for (int c = 0; c < kColumns; ++c)
            pItem->setForeground(c, rowBrush);
        pItem->setForeground(4, QBrush(levelColour(bHasPeriod && fMax > fPeriod,
                                                   bHasPeriod && fMax > 0.8f * fPeriod)));
        // Minimum and maximum cover every call since the frame period was set.
        TovixAlgCoreFieldStore(&psRecord->iCallCount, 0);
        TovixAlgCoreFieldStore(&psRecord->fTotalTime, 0.0f);
    }
    pSemaphore->release();

    if (const TovixJobPool* pPool = tovixJobPool())
    {
        m_pJobLabel->setText(QStringLiteral("Job management: %1 jobs in queue, %2 jobs processed.")
                                 .arg(pPool->pendingJobs())
                                 .arg(pPool->completedJobs()) +
                             QStringLiteral("  Processed %1 frames (%2s).")
                                 .arg(TovixAlgCoreGetFrameCounter())
                                 .arg(static_cast<int>(TovixAlgCoreGetTimeSinceReset())));
    }
}
