/*
 * Turns clicks and tab changes into player calls and jobs, and turns the states reported back into
 * button states and rows of the info list. A click does not show its result itself: the start and
 * stop buttons follow when handleUpdateRequest reads the player's state, and preparation and run
 * when it reads the control state. Two flags carry the context between these calls, whether
 * processing runs and whether the operator stopped the playback. The tab index doubles as the
 * scenario index throughout.
 */
#include "gui/ambsim/control_tab.h"
#include "app/widgets/list_columns.h"


#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ambsim/ambsim.h"
#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/small_pages.h"

namespace
{

// First section of a dotted path.
QString firstSection(const QString& path)
{
    // A path without a dot comes back whole and an empty one stays empty, which
    // handleUpdateRequest takes as a request for everything.
    return path.section(QLatin1Char('.'), 0, 0);
}

}  // namespace

TabAlgstructAmbsimControl::TabAlgstructAmbsimControl(tTovixAlgCoreAmbsim* psAmbsim, TovixWidget* pParentTovixWidget,
                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_scenes_overview.html")),
      m_psAmbsim(psAmbsim)
{
    setMinimumWidth(400);
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QVBoxLayout* pLeft = new QVBoxLayout;
    pOuter->addLayout(pLeft);

    QGroupBox* pControl = new QGroupBox(tr("Control"), this);
    pControl->setFixedWidth(250);
    QGridLayout* pGrid = new QGridLayout(pControl);
    auto button = [pControl](const QString& text) {
        QPushButton* p = new QPushButton(text, pControl);
        // 90 pixels, or what the label needs in a larger font.
        p->setMinimumWidth(90);
        p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Buttons start disabled and are released by the reported states or by startProcessing;
        // only Previous and Next, enabled below, work from the beginning.
        p->setEnabled(false);
        return p;
    };
    m_pStart = button(tr("Start"));
    m_pStop = button(tr("Stop"));
    m_pPrevious = button(tr("Previous"));
    m_pNext = button(tr("Next"));
    m_pPreparation = button(tr("Preparation"));
    m_pRun = button(tr("Run"));
    m_pPrevious->setEnabled(true);
    m_pNext->setEnabled(true);
    QFrame* pLine = new QFrame(pControl);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pGrid->addWidget(m_pStart, 1, 0);
    pGrid->addWidget(m_pStop, 1, 1, Qt::AlignRight);
    pGrid->addWidget(m_pPrevious, 2, 0);
    pGrid->addWidget(m_pNext, 2, 1, Qt::AlignRight);
    pGrid->addWidget(pLine, 3, 0, 1, 2);
    pGrid->addWidget(m_pPreparation, 4, 0);
    pGrid->addWidget(m_pRun, 4, 1, Qt::AlignRight);
    pLeft->addWidget(pControl);

    QGroupBox* pInfoBox = new QGroupBox(tr("Info"), this);
    pInfoBox->setFixedWidth(250);
    QVBoxLayout* pInfoLayout = new QVBoxLayout(pInfoBox);
    m_pInfo = new QTreeWidget(pInfoBox);
    m_pInfo->setColumnCount(2);
    m_pInfo->setHeaderLabels({tr("Scenario name"), tr("Message")});
    m_pInfo->setColumnWidth(0, 100);
    m_pInfo->setColumnWidth(1, 100);
    m_pInfo->setAlternatingRowColors(true);
    m_pInfo->setRootIsDecorated(false);
    m_pInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The last column too takes the width of its messages (the list scrolls
    // sideways for a long one) instead of the room left in the box.
    fitListColumnsToContents(m_pInfo);
    m_pInfo->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pInfoLayout->addWidget(m_pInfo);
    pLeft->addWidget(pInfoBox, 1);

    // Appends itself to the outer layout, right of the controls.
    m_pScenarios = new TovixTabWidget(this);
    m_pScenarios->setTabPosition(QTabWidget::North);
    // Tabs must keep their order, because currentScenarioChanged passes the tab index on as the
    // scenario index.
    m_pScenarios->setMovable(false);
    if (psAmbsim != nullptr && psAmbsim->psScen != nullptr)
        for (int i = 0; i < psAmbsim->iNumScenarios; ++i)
        {
            TabAlgstructAmbsimScenesScenario* pPage =
                new TabAlgstructAmbsimScenesScenario(psAmbsim, i, this, m_pScenarios);
            m_pages.push_back(pPage);
            m_pScenarios->addTab(pPage, QString::fromUtf8(psAmbsim->psScen[i].pcName));
        }
    // Selects the top's current scenario before the signal is connected below, so building the
    // page submits no job.
    if (psAmbsim != nullptr)
        m_pScenarios->setCurrentIndex(TovixAlgCoreFieldLoad(&psAmbsim->iCurrentScenario));

    connect(m_pStart, &QPushButton::clicked, this, &TabAlgstructAmbsimControl::startScenario);
    connect(m_pStop, &QPushButton::clicked, this, &TabAlgstructAmbsimControl::stopScenario);
    connect(m_pNext, &QPushButton::clicked, this, &TabAlgstructAmbsimControl::nextScenario);
    connect(m_pPrevious, &QPushButton::clicked, this, &TabAlgstructAmbsimControl::previousScenario);
    connect(m_pPreparation, &QPushButton::clicked, this, &TabAlgstructAmbsimControl::preparation);
    connect(m_pRun, &QPushButton::clicked, this, &TabAlgstructAmbsimControl::run);
    // Connected last on purpose: adding the first tab and selecting the current one also change
    // the index, and each change would otherwise queue a pause and reinit job.
    connect(m_pScenarios, &QTabWidget::currentChanged, this, &TabAlgstructAmbsimControl::currentScenarioChanged);
}

QString TabAlgstructAmbsimControl::stateText(int iState)
{
    static const char* const apcTexts[] = {"reinit.",  "ready for prep.", "preparation.", "ready for running.",
                                           "running.", "Waiting.",        "done.",        "error."};
    // The texts are in the order of the state numbers. A number outside 0 to 7 gives an empty
    // string, by which handleUpdateRequest recognises a state it must not log.
    return iState >= 0 && iState < 8 ? QString::fromLatin1(apcTexts[iState]) : QString();
}

QString TabAlgstructAmbsimControl::rowColour(int iType)
{
    // The page itself uses only type 0 for normal states and type 3 for errors. Unknown types give
    // no colour, and the row keeps the list's default one.
    switch (iType)
    {
    case 0:
    case 1:
        return QStringLiteral("green");
    case 2:
        return QStringLiteral("yellow");
    case 3:
        return QStringLiteral("red");
    default:
        return QString();
    }
}

QString TabAlgstructAmbsimControl::currentScenarioName() const
{
    if (m_psAmbsim == nullptr || m_psAmbsim->psScen == nullptr)
        return QString();
    // Loaded once into a local, so that the range check and the array access use the same index
    // even if the shared field changes in between.
    const int i = TovixAlgCoreFieldLoad(&m_psAmbsim->iCurrentScenario);
    return i >= 0 && i < m_psAmbsim->iNumScenarios ? QString::fromUtf8(m_psAmbsim->psScen[i].pcName) : QString();
}

void TabAlgstructAmbsimControl::appendRow(const QString& message, int iType)
{
    // Creating the item with the list as parent appends it and makes the list its owner. The name
    // is that of the scenario current at this moment, so a caller that switches must do so first.
    QTreeWidgetItem* pItem = new QTreeWidgetItem(m_pInfo, {currentScenarioName(), message});
    const QString colour = rowColour(iType);
    if (!colour.isEmpty())
        pItem->setForeground(1, QBrush(QColor(colour)));
    m_pInfo->scrollToBottom();
}

void TabAlgstructAmbsimControl::startScenario()
{
    if (m_psAmbsim == nullptr)
        return;
    // Cleared before the player is called, because the fade-in reports are read with this flag:
    // cleared, they enable Stop; set, a started fade-in enables Start.
    m_bStoppedByOperator = false;
    if (m_psAmbsim->psAmbsig != nullptr)
        TovixAlgCoreAmbsimAmbsigStartPlayback(m_psAmbsim->psAmbsig);
    if (m_psAmbsim->psVidplay != nullptr)
        TovixAlgCoreAmbsimVidplayToggleHide(m_psAmbsim->psVidplay);
}

void TabAlgstructAmbsimControl::stopScenario()
{
    if (m_psAmbsim == nullptr)
        return;
    // The mark outlives the stop call and also a stop of the processing, so startProcessing can
    // offer Start again rather than Stop.
    m_bStoppedByOperator = true;
    if (m_psAmbsim->psAmbsig != nullptr)
        TovixAlgCoreAmbsimAmbsigStopPlayback(m_psAmbsim->psAmbsig);
    if (m_psAmbsim->psVidplay != nullptr)
        TovixAlgCoreAmbsimVidplayToggleHide(m_psAmbsim->psVidplay);
}

void TabAlgstructAmbsimControl::step(int iDelta)
{
    if (m_bProcessingRunning)
        m_pStop->setEnabled(true);
    const int n = m_pScenarios->count();
    // Without tabs the modulo below would divide by zero.
    if (n == 0)
        return;
    // Adding n keeps the dividend from going negative: with 3 tabs, stepping back from 0 gives (0
    // - 1 + 3) % 3 = 2, and stepping on from 2 gives 0. The new index emits currentChanged, which
    // does the actual switch; with a single tab the index stays and nothing is submitted.
    m_pScenarios->setCurrentIndex((m_pScenarios->currentIndex() + iDelta + n) % n);
}

void TabAlgstructAmbsimControl::nextScenario()
{
    step(1);
}

void TabAlgstructAmbsimControl::previousScenario()
{
    step(-1);
}

void TabAlgstructAmbsimControl::preparation()
{
    if (m_psAmbsim != nullptr)
        TovixAlgCoreJobmanAddJob(TovixAlgCoreAmbsimPrepareJob, m_psAmbsim,
                                 TovixAlgCoreFieldLoad(&m_psAmbsim->iCurrentScenario), false);
}

void TabAlgstructAmbsimControl::run()
{
    if (m_psAmbsim != nullptr)
        TovixAlgCoreJobmanAddJob(TovixAlgCoreAmbsimRunJob, m_psAmbsim,
                                 TovixAlgCoreFieldLoad(&m_psAmbsim->iCurrentScenario), false);
}

void TabAlgstructAmbsimControl::currentScenarioChanged(int iScenario)
{
    // The tab widget reports -1 when it has no current page.
    if (m_psAmbsim == nullptr || iScenario < 0)
        return;
    // The top is told only of a real change, but the reinit job is submitted in either case.
    if (iScenario != TovixAlgCoreFieldLoad(&m_psAmbsim->iCurrentScenario))
        TovixAlgCoreAmbsimSetCurrentScenario(m_psAmbsim, iScenario);
    TovixAlgCoreJobmanAddJob(TovixAlgCoreAmbsimPauseAndReinitJob, m_psAmbsim,
                             TovixAlgCoreFieldLoad(&m_psAmbsim->iCurrentScenario), false);
    // Logged at once rather than on the top's report, and after the switch so that the row carries
    // the new scenario's name.
    appendRow(stateText(TOVIX_AMBSIM_STATE_REINIT), 0);
}

void TabAlgstructAmbsimControl::handleUpdateRequest(const QString& path)
{
    if (m_psAmbsim == nullptr)
        return;
    const QString first = firstSection(path);
    // The two parts are independent: an empty path runs both, a named one at most its own. A top
    // without a player skips the first.
    if (m_psAmbsim->psAmbsig != nullptr && (first.isEmpty() || first == QLatin1String("Ambsig")))
    {
        // Taken before the switch, so the button cases see the flag as it was when the request
        // came in.
        const bool bOperator = m_bStoppedByOperator;
        switch (TovixAlgCoreFieldLoad(&m_psAmbsim->psAmbsig->iLspReaderState))
        {
        case 0:  // fade-in started
            m_pStart->setEnabled(bOperator);
            m_pStop->setEnabled(!bOperator);
            break;
        case 1:  // fade-in finished
            // After an operator stop a finished fade-in leaves both buttons as they are.
            if (!bOperator)
            {
                m_pStart->setEnabled(false);
                m_pStop->setEnabled(true);
            }
            break;
        case 2:  // fade-out started
            m_pStart->setEnabled(false);
            m_pStop->setEnabled(true);
            break;
        case 3:  // playback stopped
            m_pStart->setEnabled(true);
            m_pStop->setEnabled(false);
            break;
        case 4:  // file loaded
            // A loaded file can be started only while processing runs.
            m_pStart->setEnabled(m_bProcessingRunning);
            m_pStop->setEnabled(false);
            break;
        case 5:  // stopped by the stop call
            m_pStart->setEnabled(true);
            m_pStop->setEnabled(false);
            m_bStoppedByOperator = true;
            break;
        case 7:  // playback started
            // Touches only the flag; the buttons change with the fade-in states, which read it.
            m_bStoppedByOperator = false;
            break;
        default:  // 6 loading failed, and unknown codes
            break;
        }
    }
    if (first.isEmpty() || first == QLatin1String("Ambsim"))
    {
        const int iState = TovixAlgCoreFlagLoad(&m_psAmbsim->iControlState);
        const QString text = stateText(iState);
        // An unknown state adds no row and leaves Preparation and Run unchanged.
        if (text.isEmpty())
            return;
        // Every request that gets here adds a row, even if the state is the same as before, since
        // no last state is kept.
        appendRow(text, iState == TOVIX_AMBSIM_STATE_ERROR ? 3 : 0);
        // Both buttons are set on every known state, so leaving a ready state disables its button
        // again. Preparation also depends on whether processing runs at the time of this request.
        m_pPreparation->setEnabled(iState == TOVIX_AMBSIM_STATE_READY_FOR_PREP && m_bProcessingRunning);
        m_pRun->setEnabled(iState == TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
    }
}

void TabAlgstructAmbsimControl::startProcessing()
{
    if (m_psAmbsim == nullptr)
        return;
    if (m_psAmbsim->psAmbsig != nullptr)
    {
        // Exactly one of the two is enabled: Start if the operator had stopped the playback,
        // otherwise Stop. Without a player both keep their state.
        m_pStart->setEnabled(m_bStoppedByOperator);
        m_pStop->setEnabled(!m_bStoppedByOperator);
    }
    m_bProcessingRunning = true;
}

void TabAlgstructAmbsimControl::stopProcessing()
{
    // Works for a null top too, since it touches only the page's own members. The operator's stop
    // mark is kept for the next startProcessing.
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    m_bProcessingRunning = false;
}
