/*
 * Builds the tabbed pages of both evaluations on top of live records, which the pages point to but
 * do not own. On the speech side a container page forwards each refresh to its control page, which
 * turns the evaluation state into enabled buttons; a click disables them and queues a job on the
 * record. On the communication side the playback page is built first, because the block diagram
 * links its Playback button to it. The diagram's check boxes are bound to the addresses of the
 * records' flags, and a refresh makes them read those again. Widgets are created with Qt parents,
 * which delete them.
 */
#include "gui/syseval/syseval_pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/ambsim/ambsim.h"
#include "core/common/siggen.h"
#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"
#include "core/syseval/comsys_dtmf.h"
#include "core/syseval/spchcomsys.h"
#include "gui/common/mixmatrix.h"
#include "gui/common/wavreader.h"

namespace
{

// Connector kinds of the block diagrams.
const int kComsysArrowUp = 0;
// Kinds are the second argument of addConnector. The first one gives the direction: 0 for the
// horizontal segments below, 1 for the vertical ones.
const int kComsysArrowRight = 6;
// Plain segment without a head, used where a path goes on around a corner, so that only its last
// piece carries the arrow.
const int kComsysLine = 8;
const int kComsysLabelGap = 3;  // pixels between a label and the signal line

}  // namespace

// ------------------------------------------------ speech-communication control

TabAlgstructSysEvalSpchcomsysControl::TabAlgstructSysEvalSpchcomsysControl(
    tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psSpchcomsys(psSpchcomsys)
{
    setMinimumWidth(400);
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QVBoxLayout* pLeft = new QVBoxLayout();
    pLayout->addLayout(pLeft);

    // Start and Stop have no action in this system: they stay disabled.
    QGroupBox* pControl = new QGroupBox(tr("Control"), this);
    pControl->setFixedWidth(250);
    QGridLayout* pGrid = new QGridLayout(pControl);
    m_pStart = new QPushButton(tr("Start"), pControl);
    m_pStop = new QPushButton(tr("Stop"), pControl);
    m_pPreparation = new QPushButton(tr("Preparation"), pControl);
    m_pRun = new QPushButton(tr("Run"), pControl);
    pGrid->addWidget(m_pStart, 1, 0);
    pGrid->addWidget(m_pStop, 1, 1);
    pGrid->addWidget(m_pPreparation, 2, 0);
    pGrid->addWidget(m_pRun, 2, 1);
    for (QPushButton* p : {m_pStart, m_pStop, m_pPreparation, m_pRun})
    {
        // At least 90 px, wider where the style needs it for the text.
        p->setMinimumWidth(qMax(90, p->sizeHint().width()));
        p->setEnabled(false);
    }
    pLeft->addWidget(pControl);

    QGroupBox* pInput = new QGroupBox(tr("Input"), this);
    pInput->setFixedWidth(250);
    QVBoxLayout* pInputLayout = new QVBoxLayout(pInput);
    // Receives its two column headings here and no rows.
    m_pInputTree = new QTreeWidget(pInput);
    m_pInputTree->setColumnCount(2);
    m_pInputTree->setHeaderLabels({tr("Test"), tr("Message")});
    m_pInputTree->setAlternatingRowColors(true);
    m_pInputTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pInputTree->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    pInputLayout->addWidget(m_pInputTree);
    pLeft->addWidget(pInput);

    QGroupBox* pEvaluation = new QGroupBox(tr("Evaluation"), this);
    QVBoxLayout* pEvalLayout = new QVBoxLayout(pEvaluation);
    m_pEvaluationTree = new QTreeWidget(pEvaluation);
    QTreeWidget* t = m_pEvaluationTree;
    t->setColumnCount(3);
    t->setHeaderLabels({tr("Test"), tr("On"), tr("Process status")});
    t->setColumnWidth(0, 150);
    t->setColumnWidth(1, 25);
    t->setColumnWidth(2, 150);
    t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A double click on a test leaves its scenario rows open.
    t->setExpandsOnDoubleClick(false);
    t->setMouseTracking(true);
    t->setAlternatingRowColors(true);
    const tTovixAlgCoreSysevalSpchcomsys* ps = psSpchcomsys;
    // Rows stop at the smaller of the two counts: with 5 active tests but 3 entries in all, three
    // rows appear and the array is not overrun. A null record or a null test array leaves the tree
    // empty.
    for (int i = 0; ps != nullptr && ps->psTestInfo != nullptr && i < ps->iNumActiveTests && i < ps->iNumTests; i++)
    {
        const tTovixAlgCoreSysevalSpchcomsysTestInfo& test = ps->psTestInfo[i];
        QTreeWidgetItem* pTest = new QTreeWidgetItem(t, {QString::fromUtf8(test.pcName)});
        // A test row starts unticked whatever its scenarios say; the selection stored in the
        // record is shown one level down.
        pTest->setCheckState(1, Qt::Unchecked);
        // The number of scenarios is held once for the whole evaluation, so each non-null
        // psScenarioInfo must have at least iNumScenarios entries. A test without the array gets
        // no children.
        for (int s = 0; test.psScenarioInfo != nullptr && s < ps->iNumScenarios; s++)
        {
            QTreeWidgetItem* pScenario = new QTreeWidgetItem(pTest, {QString::fromUtf8(test.psScenarioInfo[s].pcName)});
            // Read once, while the page is built. handleUpdateRequest touches only the buttons, so
            // a later change of bSelected does not reach the tick.
            pScenario->setCheckState(1, test.psScenarioInfo[s].bSelected ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Has to follow the loop, because it opens only the items that are already in the tree.
    t->expandAll();
    t->resizeColumnToContents(0);
    pEvalLayout->addWidget(t);
    pLayout->addWidget(pEvaluation, 1);

    connect(m_pPreparation, &QPushButton::clicked, this, &TabAlgstructSysEvalSpchcomsysControl::preparation);
    connect(m_pRun, &QPushButton::clicked, this, &TabAlgstructSysEvalSpchcomsysControl::run);
    connect(t, &QTreeWidget::itemClicked, this, &TabAlgstructSysEvalSpchcomsysControl::clickOnModules);
    // Sets the two buttons from the current state at once; otherwise both would stay disabled
    // until the first refresh.
    handleUpdateRequest();
}

void TabAlgstructSysEvalSpchcomsysControl::handleUpdateRequest()
{
    // The shared field is loaded once into a local, so both buttons are judged by the same value
    // even if a job changes the state in between. A missing record counts as state 0, which
    // enables neither.
    const int iState = m_psSpchcomsys != nullptr ? TovixAlgCoreFieldLoad(&m_psSpchcomsys->iEvaluationState) : 0;
    // At most one of the two buttons is enabled: state 1 gives Preparation, state 3 gives Run, and
    // state 2 gives none.
    m_pPreparation->setEnabled(iState == TOVIX_SPCHCOMSYS_READY_FOR_PREP);
    m_pRun->setEnabled(iState == TOVIX_SPCHCOMSYS_READY_TO_START);
}

void TabAlgstructSysEvalSpchcomsysControl::clickOnModules(QTreeWidgetItem*, int)
{
}

void TabAlgstructSysEvalSpchcomsysControl::preparation()
{
    // Both buttons wait for the evaluation's next refresh.
    m_pPreparation->setEnabled(false);
    // Each handler disables both buttons, not just its own, so that preparing and running cannot
    // be requested side by side from one displayed state.
    m_pRun->setEnabled(false);
    // The work is handed to the job manager instead of being called here, which keeps it out of
    // the click handler. The job gets the bare record pointer, so the record has to live until the
    // job is done. Without a record the buttons stay disabled, so a click does not lead here.
    TovixAlgCoreJobmanAddJob(TovixAlgCoreSysevalSpchcomsysPrepareJob, m_psSpchcomsys, 0, false);
}

void TabAlgstructSysEvalSpchcomsysControl::run()
{
    m_pPreparation->setEnabled(false);
    m_pRun->setEnabled(false);
    // Differs from preparation() only in the job function; the record and the remaining arguments
    // are the same.
    TovixAlgCoreJobmanAddJob(TovixAlgCoreSysevalSpchcomsysRunJob, m_psSpchcomsys, 0, false);
}

TabAlgstructSysEvalSpchcomsysOverview::TabAlgstructSysEvalSpchcomsysOverview(tTovixAlgCoreSysevalSpchcomsys*,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/syseval_icc_overview.html"))
{
    setMinimumWidth(400);
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    // Lets the inner widget follow the size of the scroll area, which takes ownership of it in
    // setWidget.
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(new QWidget(pScroll));
    pLayout->addWidget(pScroll);
}

TabAlgstructSysEvalSpchcomsys::TabAlgstructSysEvalSpchcomsys(tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pTabs = new TovixTabWidget(this);
    // The page passes itself twice, as parent in the TovixWidget hierarchy and as Qt parent.
    m_pControl = new TabAlgstructSysEvalSpchcomsysControl(psSpchcomsys, this, this);
    m_pTabs->addTab(m_pControl, tr("Evaluation control"));
    m_pOverview = new TabAlgstructSysEvalSpchcomsysOverview(psSpchcomsys, this, this);
    m_pTabs->addTab(m_pOverview, tr("Overview"));
}

void TabAlgstructSysEvalSpchcomsys::handleUpdateRequest(const QString&)
{
    // Only the control page has anything that changes with the state. The path argument is
    // ignored.
    m_pControl->handleUpdateRequest();
}

// ------------------------------------------------------------- communication

TabAlgoStructureTovixSysevalComsysPlay::TabAlgoStructureTovixSysevalComsysPlay(tTovixAlgCoreSysevalComsysPlay* psPlay,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    // Created before the early return, so tabs() is valid even without a playback record or
    // generator; it is then simply empty.
    m_pTabs = new TovixTabWidget(this);
    tTovixAlgCoreCommonSiggen* psGen = psPlay != nullptr ? psPlay->psSiggen : nullptr;
    if (psGen == nullptr)
        return;
    // The wave reader and the mixing matrix are independent of each other: either tab can be
    // present alone, and its page pointer stays null when the record is missing.
    if (psGen->psWavreader != nullptr)
    {
        m_pWavreader = new TabAlgoStructureTovixCommonWavreader(psGen->psWavreader, tr("Arbitrary signal"), this, this,
                                                                QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"),
                                                                0);
        m_pTabs->addTab(m_pWavreader, tr("Wave raeder"));
    }
    if (psGen->psMixmatrix != nullptr)
    {
        QStringList names;
        // One name for each wave channel, counted from 0: two channels give "Wave 0" and "Wave 1".
        // The list is a local passed by address, so the pointer is good only within this block.
        for (int i = 0; i < psGen->iNumChannelsWaveread; i++)
            names << tr("Wave ") + QString::number(i);
        m_pMixmatrix = new TabAlgoStructureTovixCommonMixmatrix(psGen->psMixmatrix, this, this, nullptr, &names);
        m_pTabs->addTab(m_pMixmatrix, tr("Mix matrix"));
    }
}

TabAlgoStructureTovixSysevalComsys::TabAlgoStructureTovixSysevalComsys(tTovixAlgCoreSysevalComsys* psComsys,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psComsys(psComsys)
{
    m_pTabs = new TovixTabWidget(this);
    // psComsys must not be null here, as its flags are read without a test; the
    // speech-communication control page, by contrast, accepts a null record.
    if (psComsys->bPlayEnabled && psComsys->psPlay != nullptr)
    {
        m_pPlay = new TabAlgoStructureTovixSysevalComsysPlay(psComsys->psPlay, this, this);
        m_pTabs->addTab(m_pPlay, tr("Playback"));
    }
    // Has to come after the playback page, since the diagram's Playback button takes m_pPlay as
    // its target.
    buildOverview();
    // Inserted at index 0 so that "Main" is the first tab although it is built last.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Needed because inserting a tab in front keeps the earlier page selected: with a Playback tab
    // present, that one would otherwise be shown first.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSysevalComsys::buildOverview()
{
    tTovixAlgCoreSysevalComsys* ps = m_psComsys;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 3, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const int iTop = Qt::AlignTop | Qt::AlignHCenter;
    const int iBottom = Qt::AlignBottom | Qt::AlignHCenter;
    // Enabled and existing at once. These three values guard the flag addresses taken below, so no
    // null sub-module is followed. bPlay is the condition under which the constructor made
    // m_pPlay, so an enabled Playback button has its page.
    const bool bDtmf = ps->bDtmfEnabled && ps->psDtmf != nullptr;
    const bool bPlay = ps->bPlayEnabled && ps->psPlay != nullptr;
    const bool bRec = ps->bRecEnabled && ps->psRec != nullptr;

    // The last four numbers before the size place the block, and the final two are its width and
    // height. The detector covers x 0 to 1 and y 0 to 1; only Playback has a page to open, so the
    // other two pass nullptr.
    o->addPushButton(o, tr("DTMF\ndetection"), tr("Dtmf.\ndetect."), bDtmf, nullptr, 0, 0, 0, 0, 1, 1);
    // The box gets the address of the live flag, not its value, which is what lets a refresh pick
    // up changes. A missing sub-module passes nullptr.
    o->addCheckBox(o, bDtmf ? &ps->psDtmf->bActive : nullptr, 1, 0, 0, 0, tr("On"), QString());
    o->addPushButton(o, tr("Playback"), tr("play"), bPlay, m_pPlay, 2, 0, 0, 0, 1, 1);
    o->addCheckBox(o, bPlay ? &ps->psPlay->bActive : nullptr, 3, 0, 0, 0, tr("On"), QString());
    // Two units high, from y 2 to 4, to leave room on its left edge for two inputs.
    o->addPushButton(o, tr("Recording"), tr("rec"), bRec, nullptr, 2, 2, 0, 0, 1, 2);
    o->addCheckBox(o, bRec ? &ps->psRec->bActive : nullptr, 3, 2, 0, 0, tr("On"), QString());

    // Two-line labels: the first line above the signal line, the second
    // below it.
    auto labels = [&](const QString& first, const QString& firstNarrow, const QString& second,
                      const QString& secondNarrow, double x, double y) {
        // Adding 0.5 moves from the top of a row to the middle of a block one unit high, where the
        // signal line runs. The notification label with y = 2.5 lands on 3, the height of the
        // recording's output line.
        o->addLabel(first, firstNarrow, iTop, x, y + 0.5, 0, -kComsysLabelGap);
        o->addLabel(second, secondNarrow, iBottom, x, y + 0.5, 0, kComsysLabelGap);
    };
    labels(tr("Phone"), tr("ph"), tr("(downlink)"), tr("dwn."), -1, 0);
    labels(tr("Steering"), tr("steer."), tr("signal"), tr("sig."), 1.5, 0);
    labels(tr("Audio"), tr("aud."), tr("file"), tr("fil."), 3.5, 0);
    labels(tr("Notification"), tr("not."), tr("signal"), tr("sig."), 3.5, 2.5);
    labels(tr("Phone"), tr("ph."), tr("(uplink)"), tr("up."), 5.4, 0);

    // Downlink into the detector and, branching off, into the recording.
    o->addConnector(0, kComsysArrowRight, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    // Leaves the downlink at x = -0.5, halfway along its first segment, and drops to y = 3.25,
    // where the next connector turns right into the recording.
    o->addConnector(1, kComsysLine, -0.5, 0.5, 0, 0, -0.5, 3.25, 0, 0, true);
    o->addConnector(0, kComsysArrowRight, -0.5, 3.25, 0, 0, 2, 3.25, 0, 0, true);
    // The steering signal into the playback and, branching off, the recording.
    o->addConnector(0, kComsysArrowRight, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    // Branches off at x = 1.5, midway between the detector's right edge at 1 and the playback's
    // left edge at 2. It enters the recording at y = 2.75, so the two inputs lie 0.25 above and
    // below the block's middle at 3 and do not overlap.
    o->addConnector(1, kComsysLine, 1.5, 0.5, 0, 0, 1.5, 2.75, 0, 0, true);
    o->addConnector(0, kComsysArrowRight, 1.5, 2.75, 0, 0, 2, 2.75, 0, 0, true);
    // Playback to the uplink; the recording's notification up into it.
    o->addConnector(0, kComsysArrowRight, 3, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    // Starts at the middle of the recording's right edge (3, 3) and runs to x = 4.5, from where
    // the arrow climbs to the uplink line at y = 0.5.
    o->addConnector(0, kComsysLine, 3, 3, 0, 0, 4.5, 3, 0, 0, true);
    o->addConnector(1, kComsysArrowUp, 4.5, 3, 0, 0, 4.5, 0.5, 0, 0, true);
    // Both calls come after the last addConnector, so geometry and junctions are worked out over
    // the complete set of lines.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixSysevalComsys::handleUpdateRequest(const QString&)
{
    // The pointer is set by buildOverview in the constructor, so no test is needed. The path is
    // ignored and the whole diagram is refreshed.
    m_pOverview->updateWidgets();
}
