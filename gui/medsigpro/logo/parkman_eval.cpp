/*
 * Shows the plan as a three-level check list and leads the examination through its checked items.
 * A click on a box writes the flags back into the plan; beginEvaluation locks the list, and each
 * startNextEval announces checked items by signal up to the next scenario. updateItemStatus marks
 * the current scenario from the core state, and stopExoProgress counts the one last seen ready as
 * done. When the list runs out, pollEnd waits for the core to leave its last task before it posts
 * the stop command.
 */
#include "gui/medsigpro/logo/parkman_eval.h"

#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

#include <QBrush>
#include <QHeaderView>

#include <cstring>

namespace
{

const char kParkEvalReady[] = "Ready";
const char kParkEvalRunning[] = "In progress...";
const char kParkEvalDone[] = "Done";
const char kParkEvalPreparing[] = "Preparation...";

// Visits groups and tests as well as scenarios. fn is a plain function pointer, so a lambda passed
// here cannot capture anything.
void parkEvalForEach(QTreeWidget* pTree, void (*fn)(QTreeWidgetItem*))
{
    for (QTreeWidgetItemIterator it(pTree); *it; ++it)
        fn(*it);
}

// The plan's flag behind a leaf (scenario under test under group); null when
// the names lead nowhere.  First match at each level, case-sensitive.
T_BOOL* parkEvalFlag(tTovixAlgCoreLogoParkMan* ps, const QTreeWidgetItem* pLeaf)
{
    const QTreeWidgetItem* pTest = pLeaf->parent();
    const QTreeWidgetItem* pGroup = pTest ? pTest->parent() : nullptr;
    // A scenario has two ancestors; an item higher up in the tree ends here with null.
    if (!pGroup)
        return nullptr;
    const QByteArray group = pGroup->text(0).toUtf8(), test = pTest->text(0).toUtf8(),
                     scen = pLeaf->text(0).toUtf8();
    for (int g = 0; g < ps->iNumGroups; g++)
    {
        tTovixAlgCoreLogoParkManGroupInfo& gi = ps->psGroupInfo[g];
        if (std::strcmp(gi.pcName, group.constData()) != 0)
            continue;
        for (int t = 0; t < gi.iNumTests; t++)
        {
            tTovixAlgCoreLogoParkManTestInfo& ti = gi.psTestInfo[t];
            if (std::strcmp(ti.pcName, test.constData()) != 0)
                continue;
            // The index found in psNoiseScenarioInfo is used in pbScenarioInfo, so both arrays
            // must keep the same order. The pointer returned leads into the plan itself: writing
            // through it changes the live flag.
            for (int s = 0; s < ps->iNumNoiseScenarios; s++)
                if (std::strcmp(ps->psNoiseScenarioInfo[s].pcName, scen.constData()) == 0)
                    return &ti.pbScenarioInfo[s];
            return nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace

EvalManager::EvalManager(tTovixAlgCoreLogoParkMan* psMan, QWidget* pParent)
    : QObject(pParent), m_psMan(psMan), m_pTree(new QTreeWidget(pParent))
{
    m_pTree->setColumnCount(3);
    m_pTree->setHeaderLabels({tr("Evaluation case"), tr("On"), tr("Process status")});
    m_pTree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTree->setAlternatingRowColors(true);
    m_pTree->setMouseTracking(true);
    m_pTree->setExpandsOnDoubleClick(false);
    m_pTree->setColumnWidth(0, 150);
    m_pTree->setColumnWidth(1, 25);
    m_pTree->setColumnWidth(2, 150);
    m_pTree->setMinimumWidth(320);
    m_pTree->setMaximumWidth(450);
    // Groups and tests have no flag of their own in the plan, so they start checked; only the
    // scenario boxes show stored values. A test whose flags are all 0 therefore still begins with
    // its own box checked.
    for (int g = 0; g < psMan->iNumGroups; g++)
    {
        const tTovixAlgCoreLogoParkManGroupInfo& gi = psMan->psGroupInfo[g];
        auto* pGroup = new QTreeWidgetItem(m_pTree, {QString::fromUtf8(gi.pcName)});
        pGroup->setCheckState(1, Qt::Checked);
        for (int t = 0; t < gi.iNumTests; t++)
        {
            const tTovixAlgCoreLogoParkManTestInfo& ti = gi.psTestInfo[t];
            auto* pTest = new QTreeWidgetItem(pGroup, {QString::fromUtf8(ti.pcName)});
            pTest->setCheckState(1, Qt::Checked);
            for (int s = 0; s < psMan->iNumNoiseScenarios; s++)
            {
                auto* pScen = new QTreeWidgetItem(pTest, {QString::fromUtf8(psMan->psNoiseScenarioInfo[s].pcName)});
                pScen->setCheckState(1, ti.pbScenarioInfo[s] ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    m_pTree->expandAll();
    m_pTree->resizeColumnToContents(0);
    // itemClicked comes from user clicks only, so the setCheckState calls made in the handler do
    // not trigger it again.
    connect(m_pTree, &QTreeWidget::itemClicked, this, &EvalManager::clickOnModules);
    m_endTimer.setInterval(kPollMs);
    connect(&m_endTimer, &QTimer::timeout, this, &EvalManager::pollEnd);
}

void EvalManager::clickOnModules(QTreeWidgetItem* pItem, int iColumn)
{
    if (!pItem)
        return;
    if (iColumn == 0)
    {
        // The clicked name is compared with the names of the first two top-level groups, so the
        // order of the groups in the plan decides which tab is asked for.
        const QTreeWidgetItem* pFirst = m_pTree->topLevelItem(0);
        const QTreeWidgetItem* pSecond = m_pTree->topLevelItem(1);
        if (pFirst && pItem->text(0) == pFirst->text(0))
            emit switchToTabSpeechAnalysisIntern();
        else if (pSecond && pItem->text(0) == pSecond->text(0))
            emit switchToTabTrainingIntern();
        return;
    }
    // While the list is locked, a click on a box leaves the plan untouched; the navigation above
    // still works.
    if (iColumn != 1 || !TovixAlgCoreFieldLoad(&m_psMan->bItemsEnabled))
        return;
    const Qt::CheckState state = pItem->checkState(1);
    // The state is passed down two levels, enough for group, test and scenario, and not upwards.
    // Unchecking a group with 2 tests of 3 scenarios each clears 8 boxes below it.
    if (state != Qt::PartiallyChecked)
        for (int c = 0; c < pItem->childCount(); c++)
        {
            QTreeWidgetItem* pChild = pItem->child(c);
            pChild->setCheckState(1, state);
            for (int g = 0; g < pChild->childCount(); g++)
                pChild->child(g)->setCheckState(1, state);
        }
    // The pass covers the whole tree, not just the items below the click. A leaf with no flag
    // behind it is skipped.
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
    {
        QTreeWidgetItem* pLeaf = *it;
        if (pLeaf->childCount() != 0 || pLeaf->checkState(1) == Qt::PartiallyChecked)
            continue;
        if (T_BOOL* pb = parkEvalFlag(m_psMan, pLeaf))
            *pb = pLeaf->checkState(1) == Qt::Checked ? 1 : 0;
    }
}

void EvalManager::disableItems(QTreeWidget* pTree)
{
    // Only item flags and colour change here. The check states stay, so the walk and the count can
    // still read them while the list is locked.
    parkEvalForEach(pTree, [](QTreeWidgetItem* p) {
        p->setFlags(p->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable));
        p->setForeground(0, QBrush(Qt::gray));
    });
    TovixAlgCoreFieldStore(&m_psMan->bItemsEnabled, 0);
}

void EvalManager::enableItems(QTreeWidget* pTree)
{
    parkEvalForEach(pTree, [](QTreeWidgetItem* p) {
        p->setFlags(p->flags() | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        p->setForeground(0, QBrush(Qt::black));
    });
    TovixAlgCoreFieldStore(&m_psMan->bItemsEnabled, 1);
}

// Counts checked leaves without looking at the boxes above them: a test with three scenarios, two
// of them checked, adds 2 even if its own box is off. The walk treats scenarios the same way.
int EvalManager::getMaxNumberofTests()
{
    int n = 0;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->checkState(1) == Qt::Checked)
            n++;
    return n;
}

void EvalManager::beginEvaluation()
{
    // The list is locked before the walk is set up, so the user cannot change the boxes while the
    // walk is reading them.
    disableItems(m_pTree);
    m_pLastReady = nullptr;
    m_pos.reset(new QTreeWidgetItemIterator(m_pTree));
}

void EvalManager::advance()
{
    ++*m_pos;
}

void EvalManager::startNextEval()
{
    if (atEnd())
    {
        finish();
        return;
    }
    // Example: a checked group G with a checked test T and scenarios A (on), B (off), C (on). The
    // first call announces G, T and A and returns; the second skips B and announces C; the third
    // finds the end and calls finish.
    while (!atEnd())
    {
        QTreeWidgetItem* pItem = **m_pos;
        // updateItemStatus and stopExoProgress work on the tree's current item, so the walk has to
        // set it.
        m_pTree->setCurrentItem(pItem);
        if (pItem->checkState(1) == Qt::Checked)
        {
            // Stored before the signal, so a directly connected slot already finds the request
            // set.
            TovixAlgCoreFieldStore(&m_psMan->bNewMeasRequested, 1);
            const QString text = pItem->text(0);
            if (pItem->parent() && pItem->childCount() == 0)
            {
                // The position moves on before the signal, so a startNextEval called from a
                // connected slot continues with the following item instead of repeating this one.
                advance();
                emit onNextScenario(text);
                return;
            }
            if (pItem->parent())
                emit onNextMeas(text);
            else
                emit onNextGroup(text);
            advance();
        }
        else
        {
            advance();
            // An unchecked last item ends the list within this call; after a checked last
            // scenario, the next call finds the end.
            if (atEnd())
                finish();
        }
    }
}

void EvalManager::finish()
{
    emit onTestsFinished();
    // The finished task may still be closing (state 4): look again on the
    // timer rather than holding the GUI thread.
    m_iEndPolls = 0;
    pollEnd();
}

void EvalManager::pollEnd()
{
    // The list ends from the window's Stop while the last task still runs
    // (its stop command follows this call): wait through states 3 and 4 too,
    // or the examination would never be stopped.
    const int iState = TovixAlgCoreFieldLoad(&m_psMan->iState);
    if (iState == PARKMAN_STATE_RUNNING || iState == PARKMAN_STATE_FINISHED)
    {
        // The first look, made by finish, already counts as 1. With 1000 looks 5 ms apart, the
        // limit is reached after 999 intervals, about 4.995 s.
        if (++m_iEndPolls >= kMaxPolls)
        {
            m_endTimer.stop();
            m_iEndPolls = 0;
            TovixAlgCoreMessage("Test manager: the last task did not finish within 5 s; the examination is stopped.",
                                TOVIX_MESSAGE_WARNING);
            TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_STOP);
            emit endTimedOut();
            return;
        }
        if (!m_endTimer.isActive())
            m_endTimer.start();
        return;
    }
    m_endTimer.stop();
    m_iEndPolls = 0;
    // Only a ready core gets the stop command here; in the other states that reach this point
    // nothing is posted.
    if (iState == PARKMAN_STATE_READY)
        TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_STOP);
}

void EvalManager::startExoProgress()
{
    if (TovixAlgCoreFieldLoad(&m_psMan->iState) == PARKMAN_STATE_READY)
        TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_START);
}

void EvalManager::stopExoProgress()
{
    // Only the event depends on the running state; the status texts and the count below are
    // handled in any state.
    if (TovixAlgCoreFieldLoad(&m_psMan->iState) == PARKMAN_STATE_RUNNING)
        TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_TEST_DONE);
    // An item is counted once: a second Stop without a new "Ready" item
    // does not move the progress again.
    QTreeWidgetItem* pDone = m_pLastReady;
    m_pLastReady = nullptr;
    if (pDone)
    {
        pDone->setText(2, QString::fromUtf8(kParkEvalDone));
        m_iFinished++;
        emit onSetProgressBarValue(m_iFinished);
    }
    // Read after the progress signal, so if a connected slot has moved the walk on, the new item
    // is the one marked.
    QTreeWidgetItem* pCurrent = m_pTree->currentItem();
    if (pCurrent && pCurrent->checkState(1) == Qt::Checked && pCurrent != pDone)
        pCurrent->setText(2, QString::fromUtf8(kParkEvalPreparing));
}

void EvalManager::updateItemStatus()
{
    QTreeWidgetItem* pCurrent = m_pTree->currentItem();
    if (!pCurrent || pCurrent->childCount() != 0)
        return;
    const int iState = TovixAlgCoreFieldLoad(&m_psMan->iState);
    if (iState == PARKMAN_STATE_READY)
    {
        pCurrent->setText(2, QString::fromUtf8(kParkEvalReady));
        // Remembers the item for the next stopExoProgress, which counts it. The running state
        // changes the text only and leaves this pointer alone.
        m_pLastReady = pCurrent;
    }
    else if (iState == PARKMAN_STATE_RUNNING)
        pCurrent->setText(2, QString::fromUtf8(kParkEvalRunning));
}

void EvalManager::resetEvaluation()
{
    enableItems(m_pTree);
    m_iFinished = 0;
    parkEvalForEach(m_pTree, [](QTreeWidgetItem* p) { p->setText(2, QString()); });
    // Without an iterator atEnd() is true, so startNextEval goes straight to finish until
    // beginEvaluation creates a new one.
    m_pos.reset();
    m_pLastReady = nullptr;
    // Drops a pending wait for the end, so no later tick posts a stop for the examination just
    // reset.
    m_endTimer.stop();
    m_iEndPolls = 0;
}
