/*
 * Builds the test manager's page and links it to the manager core: Start and Stop post events, Ok
 * queues the patient data through the writer, and update requests carry the core's state back to
 * the buttons and the task view. Processing start enables Ok, begins the evaluation and binds the
 * task window; an Ok that is not refused then enables Start. From there the evaluation list
 * announces the measurements, and the sender writes them into the core. Processing stop posts a
 * stop event if none was requested yet and resets the page.
 */
#include "gui/medsigpro/logo/parkman_tab.h"

#include "app/tabs/local_web_view.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/logo/parkman_eval.h"
#include "gui/medsigpro/logo/parkman_exam.h"
#include "gui/medsigpro/logo/parkman_patient.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

// Both buttons start disabled. Start is enabled from outside, by the tab, once patient data were
// taken; after that the two slots below switch the buttons against each other.
ControlManager::ControlManager(tTovixAlgCoreLogoParkMan* psMan, QWidget* pParent) : QWidget(pParent), m_psMan(psMan)
{
    auto* pBox = new QGroupBox(tr("Control"), this);
    auto* pGrid = new QGridLayout(pBox);
    m_pStart = new QPushButton(tr("Start"), pBox);
    m_pStop = new QPushButton(tr("Stop"), pBox);
    m_pStart->setMinimumWidth(90);
    m_pStop->setMinimumWidth(90);
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    m_pProgress = new QProgressBar(pBox);
    m_pProgress->setAlignment(Qt::AlignCenter);
    m_pProgress->setRange(0, 1);  // (0, 0) would show a busy bar
    m_pProgress->setValue(0);
    m_pProgress->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid gray; border-radius: 3px; background: white; padding: 1px; }"
        "QProgressBar::chunk { background: qlineargradient(x1: 0, y1: 0.5, x2: 1, y2: 0.5, "
        "stop: 0 rgba(42, 49, 129, 128), stop: 1 rgba(42, 49, 129, 255)); }"));
    pGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    pGrid->addWidget(m_pStart, 0, 1);
    pGrid->addWidget(m_pStop, 0, 2);
    pGrid->addWidget(m_pProgress, 1, 1, 1, 2);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pBox);
    pBox->setMinimumSize(350, 120);
    connect(m_pStart, &QPushButton::clicked, this, &ControlManager::startProgress);
    connect(m_pStop, &QPushButton::clicked, this, &ControlManager::stopProgress);
}

// Only keeps the number; the bar takes it as its upper end at the next Start, so it has to be set
// before Start is pressed.
void ControlManager::setMaxNumberOfTests(int iMax)
{
    m_iMaxNumberOfTests = iMax;
}

// The signal goes out before the event is posted. Slots on this thread run inside the emit, so the
// evaluation list has announced its first measurement by the time the core is told to start.
void ControlManager::startProgress()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
    m_pProgress->setRange(0, m_iMaxNumberOfTests);
    m_pProgress->setValue(0);
    emit onStartPressed();
    // The GUI's own slot: neither a follow-up nor the reset's Start (before
    // the first frame) overwrites it, so the post is never lost.
    TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_START);
}

// The flag marks the stop as already requested: onProcessingStopped reads it and then does not
// post a second stop event.
void ControlManager::stopProgress()
{
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
    TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_STOP);
    TovixAlgCoreFieldStore(&m_psMan->bStopRequested, 1);
}

void ControlManager::setProgressBar(int iValue)
{
    m_pProgress->setValue(iValue);
}

namespace
{

// The struct holds UTF-8, hence fromUtf8. The width is a minimum, so the edit can still grow with
// the layout.
QLineEdit* parkManEdit(const char* pcText, int iWidth, QWidget* pParent)
{
    auto* p = new QLineEdit(QString::fromUtf8(pcText), pParent);
    p->setMinimumSize(iWidth, 30);
    return p;
}

}  // namespace

TabAlgoStructureTovixLogoParkMan::TabAlgoStructureTovixLogoParkMan(tTovixAlgCoreLogoParkMan* psMan,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psMan(psMan)
{
    // The writer is a child of the tab, so writes still queued go away with the tab and cannot run
    // on a deleted one.
    m_pWriter = new ParkManWriter(psMan, this);
    m_pControl = new ControlManager(psMan, this);

    auto* pInput = new QGroupBox(tr("Input"), this);
    auto* pGrid = new QGridLayout(pInput);
    auto* pInfo = new QLabel(tr(" Please insert the following patient data."), pInput);
    QFont font = pInfo->font();
    font.setPointSize(9);
    font.setBold(false);
    pInfo->setFont(font);
    pInfo->setAlignment(Qt::AlignCenter);
    m_pName = parkManEdit(psMan->pcPatientName, 250, pInput);
    m_pAge = parkManEdit(psMan->pcPatientAge, 80, pInput);
    m_pGender = parkManEdit(psMan->pcPatientGender, 80, pInput);
    m_pSeverity = parkManEdit(psMan->pcPatientStatus, 250, pInput);
    m_pOk = new QPushButton(tr("Ok"), pInput);
    m_pOk->setMinimumWidth(90);
    m_pOk->setEnabled(false);
    pGrid->addWidget(pInfo, 1, 0, 1, 4);
    pGrid->addWidget(new QLabel(tr("Name:"), pInput), 2, 0);
    pGrid->addWidget(m_pName, 2, 1, 1, 3);
    pGrid->addWidget(new QLabel(tr("Age:"), pInput), 3, 0);
    pGrid->addWidget(m_pAge, 3, 1);
    pGrid->addWidget(new QLabel(tr("Gender:"), pInput), 3, 2);
    pGrid->addWidget(m_pGender, 3, 3);
    pGrid->addWidget(new QLabel(tr("Severity of\n disease:"), pInput), 4, 0);
    pGrid->addWidget(m_pSeverity, 4, 1, 1, 3);
    pGrid->addWidget(m_pOk, 5, 3);
    // The empty row 6 takes the spare height, which keeps the form's rows together at the top.
    pGrid->setRowStretch(6, 1);
    // At least 350 wide through its layout (a zero-high row over the four
    // columns), so that the labels' needs in the font the tab ends up with
    // still count: an explicit minimum would let the box be squeezed below
    // them when the list and the "Exo view" share the width.
    const QMargins margins = pGrid->contentsMargins();
    // The spacer leaves out the grid's margins: with 9 on each side it is 350 - 9 - 9 - 2 = 330
    // wide. It uses row 0, which is why the form starts in row 1.
    pGrid->addItem(new QSpacerItem(350 - margins.left() - margins.right() - 2, 0, QSizePolicy::Fixed,
                                   QSizePolicy::Fixed),
                   0, 0, 1, 4);

    // Control, input and the list side by side in a scroll area: a narrow
    // tab scrolls rather than squeezing the form.
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setFrameShape(QFrame::NoFrame);
    auto* pContent = new QWidget(pScroll);
    pScroll->setWidget(pContent);
    auto* pOuter = new QHBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pScroll);
    m_pEval = new EvalManager(psMan, pContent);
    auto* pRow = new QHBoxLayout(pContent);
    auto* pColumn = new QVBoxLayout();
    pColumn->addWidget(m_pControl, 0, Qt::AlignLeft);
    // Control and input were created as children of the tab; once the column belongs to the
    // content widget's layout, Qt moves them under that widget, so they scroll with the rest.
    pColumn->addWidget(pInput, 1, Qt::AlignLeft);
    pRow->addLayout(pColumn);
    // The list and the "Exo view" both have stretch 1 and share the width that the left column
    // leaves.
    pRow->addWidget(m_pEval->tree(), 1);

    // "Exo view": the task as the patient sees it.  The web view is made
    // when the first task page is shown (the web engine starts only then).
    m_pExoBox = new QGroupBox(tr("Exo view"), pContent);
    m_pExoGrid = new QGridLayout(m_pExoBox);
    m_pTaskLabel = new QLabel(QString::fromUtf8(kTaskText), m_pExoBox);
    QFont taskFont = m_pTaskLabel->font();
    taskFont.setPointSize(10);
    taskFont.setBold(false);
    m_pTaskLabel->setFont(taskFont);
    m_pTaskLabel->setAlignment(Qt::AlignCenter);
    m_pTaskLabel->setWordWrap(true);
    m_pExoStart = new QPushButton(tr("Start"), m_pExoBox);
    m_pExoStop = new QPushButton(tr("Stop"), m_pExoBox);
    for (QPushButton* p : {m_pExoStart, m_pExoStop})
    {
        p->setMinimumSize(90, 24);
        p->setEnabled(false);
    }
    // The label spans all three columns above the buttons. Column 0 gets the spare width because
    // the web view later stands there, to the left of the buttons in column 1.
    m_pExoGrid->addWidget(m_pTaskLabel, 1, 0, 1, 3);
    m_pExoGrid->addWidget(m_pExoStart, 3, 1);
    m_pExoGrid->addWidget(m_pExoStop, 4, 1);
    m_pExoGrid->setRowStretch(2, 1);
    m_pExoGrid->setColumnStretch(0, 1);
    m_pExoBox->setMinimumWidth(300);
    pRow->addWidget(m_pExoBox, 1);

    setMinimumWidth(400);
    connect(m_pOk, &QPushButton::clicked, this, &TabAlgoStructureTovixLogoParkMan::inputOkButtonClicked);
    // Made here, before bindTaskWindow connects the same signal to the window. Qt calls slots in
    // the order of their connection, so the next evaluation is started before the window loads its
    // web view.
    connect(m_pControl, &ControlManager::onStartPressed, m_pEval, &EvalManager::startNextEval);
    connect(m_pEval, &EvalManager::onSetProgressBarValue, m_pControl, &ControlManager::setProgressBar);
    connect(m_pEval, &EvalManager::onTestsFinished, this, &TabAlgoStructureTovixLogoParkMan::showStopText);
    connect(m_pEval, &EvalManager::switchToTabSpeechAnalysisIntern, this,
            &TabAlgoStructureTovixLogoParkMan::fireSwitchToTabSpeechAnalysis);
    connect(m_pEval, &EvalManager::switchToTabTrainingIntern, this,
            &TabAlgoStructureTovixLogoParkMan::fireSwitchToTabTraining);
    connect(m_pExoStart, &QPushButton::clicked, this, &TabAlgoStructureTovixLogoParkMan::medExoStartclicked);
    connect(m_pExoStop, &QPushButton::clicked, this, &TabAlgoStructureTovixLogoParkMan::medExoStopclicked);
}

// These texts are UTF-8 bytes and need fromUtf8 where they are shown. They do not pass through
// tr(), so they stay German whatever the language of the interface.
const char* const TabAlgoStructureTovixLogoParkMan::kTaskText = " Hier erscheint bald der vorzulesende Text.";
const char* const TabAlgoStructureTovixLogoParkMan::kHoldVowel = "Bitte halten Sie das /a/ so lange wie möglich.\n";
const char* const TabAlgoStructureTovixLogoParkMan::kThanksText = "Vielen Dank für Ihre Teilnahme!";

// Only switches the buttons; the start itself is done by the task window, whose startProgress slot
// is connected to the same click.
void TabAlgoStructureTovixLogoParkMan::medExoStartclicked()
{
    m_pExoStart->setEnabled(false);
    m_pExoStop->setEnabled(true);
}

// The repaint draws the disabled button at once. The window's stopProgress slot, connected later
// to the same click, runs after this one and could otherwise delay the drawing.
void TabAlgoStructureTovixLogoParkMan::medExoStopclicked()
{
    m_pExoStart->setEnabled(true);
    m_pExoStop->setEnabled(false);
    m_pExoStop->repaint();
}

// Answers the window's onStopProgress. Unlike medExoStopclicked it disables Start as well, so the
// patient cannot begin again until handleUpdateRequest finds the core ready for the next
// measurement.
void TabAlgoStructureTovixLogoParkMan::stopExoProgress()
{
    m_pExoStart->setEnabled(false);
    m_pExoStop->setEnabled(false);
    m_pExoStop->repaint();
}

// Runs when the evaluation list has no more items. The view may not exist, as an examination
// without task pages never makes one. The signal passes the end on to the task window's
// setFinalText.
void TabAlgoStructureTovixLogoParkMan::showStopText()
{
    if (m_pView != nullptr)
        m_pView->hide();
    m_pTaskLabel->setText(QString::fromUtf8(kThanksText));
    m_pTaskLabel->show();
    emit onTestsFinished();
}

// Shows a page in the web view, making the view on first use. The URL is checked first, so a
// refused page neither starts the web engine nor changes what is on display.
void TabAlgoStructureTovixLogoParkMan::showTaskPage(const char* pcPage)
{
    const tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    const QUrl url = parkTaskPageUrl(
        QString::fromUtf8(psGlobals != nullptr && psGlobals->pcConfigPath != nullptr ? psGlobals->pcConfigPath : ""),
        pcPage);
    if (url.isEmpty())
        return;  // refused, with its message
    // Asked only while there is no view; an existing one proves that the engine could start.
    if (m_pView == nullptr && !tovixWebViewsCanStart())
    {
        // No web view can run here (root without the sandbox switch).
        m_pTaskLabel->setText(QStringLiteral("The task page %1 needs a web view, which cannot run here (as root it "
                                             "needs QTWEBENGINE_DISABLE_SANDBOX=1).")
                                  .arg(url.toLocalFile()));
        m_pTaskLabel->show();
        return;
    }
    if (m_pView == nullptr)
    {
        m_pView = tovixLocalWebView(m_pExoBox, &m_pInterceptor);
        // The view covers rows 1 to 4 of column 0, over the label's place; the label is hidden
        // below so that the two do not overlap.
        m_pExoGrid->addWidget(m_pView, 1, 0, 4, 1);
        // The zoom follows the shorter side of the box, with 900 pixels as factor 1: a box of 600
        // by 450 gives 0.5. One of 300 by 180 would give 0.2 and is held at 0.25, the smallest
        // factor QWebEngineView accepts.
        m_pView->setZoomFactor(std::max(0.25, std::min(m_pExoBox->height(), m_pExoBox->width()) / 900.0));
    }
    m_pTaskLabel->hide();
    m_pView->show();
    m_pView->load(url);
}

// Uses the same zoom formula as showTaskPage; change both together, or the page jumps in size at
// the first resize.
void TabAlgoStructureTovixLogoParkMan::resizeEvent(QResizeEvent* pEvent)
{
    TovixWidget::resizeEvent(pEvent);
    if (m_pView != nullptr)
        m_pView->setZoomFactor(std::max(0.25, std::min(m_pExoBox->height(), m_pExoBox->width()) / 900.0));
}

// Connects the task window once for the tab's lifetime.  Its slots and
// signals are named: the window lives in the extra window, above this tab.
void TabAlgoStructureTovixLogoParkMan::bindTaskWindow()
{
    QObject* pWindow = m_pWindow.data();
    // Leaves without a message while the window is gone or the core has not yet reported it as
    // connected. onProcessingStarted calls this again at each start, so a window that is late is
    // bound then.
    if (pWindow == nullptr || m_bWindowConnected || !TovixAlgCoreFieldLoad(&m_psMan->bExoConnected))
        return;
    // Connections by name are looked up at run time: a missing slot or signal gives false, not a
    // compile error. The chain ends at the first failure, and the block below takes back the
    // connections made before it. A renamed slot in the window must be renamed here too.
    const bool bMade =
        connect(m_pExoStart, SIGNAL(clicked()), pWindow, SLOT(startProgress())) &&
        connect(m_pExoStop, SIGNAL(clicked()), pWindow, SLOT(stopProgress())) &&
        connect(this, SIGNAL(onTestsFinished()), pWindow, SLOT(setFinalText())) &&
        connect(m_pSender, SIGNAL(onNextMeas()), pWindow, SLOT(prepareNewMeas())) &&
        connect(m_pControl, SIGNAL(onStartPressed()), pWindow, SLOT(loadWebview())) &&
        // In this order: the next measurement is announced and written
        // before the stop command goes out.
        connect(pWindow, SIGNAL(onStopProgress()), this, SLOT(stopExoProgress())) &&
        connect(pWindow, SIGNAL(onStopProgress()), m_pEval, SLOT(startNextEval())) &&
        connect(pWindow, SIGNAL(onStopProgress()), m_pEval, SLOT(stopExoProgress())) &&
        connect(pWindow, SIGNAL(onStartProgress()), m_pEval, SLOT(startExoProgress()));
    if (!bMade)
    {
        TovixAlgCoreMessage("Test manager: the bound task window lacks its controls; it is not connected.",
                            TOVIX_MESSAGE_WARNING);
        disconnect(pWindow, nullptr, this, nullptr);
        disconnect(pWindow, nullptr, m_pEval, nullptr);
        disconnect(this, nullptr, pWindow, nullptr);
        disconnect(m_pExoStart, nullptr, pWindow, nullptr);
        disconnect(m_pExoStop, nullptr, pWindow, nullptr);
        disconnect(m_pSender, nullptr, pWindow, nullptr);
        disconnect(m_pControl, nullptr, pWindow, nullptr);
    }
    m_bWindowConnected = true;
}

// The texts, the folder and the time are copied into the write, because it may run later, when the
// lock word is free. The folder thus carries the time of the click, and edits made in the meantime
// do not slip in.
void TabAlgoStructureTovixLogoParkMan::inputOkButtonClicked()
{
    const ParkPatientEntry entry{m_pName->text(), m_pAge->text(), m_pGender->text(), m_pSeverity->text()};
    const tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    const QString results = QString::fromUtf8(psGlobals != nullptr && psGlobals->pcParkSigProPath != nullptr
                                                  ? psGlobals->pcParkSigProPath
                                                  : "");
    const QDateTime now = QDateTime::currentDateTime();
    m_pWriter->write([this, entry, results, now](tTovixAlgCoreLogoParkMan* ps) {
        // Start is also enabled when the data were taken but the folder could not be made; only a
        // refusal keeps it as it was.
        if (parkEnterPatientData(ps, entry, results, now) != kParkPatientRefused)
            m_pControl->startButton()->setEnabled(true);
    });
}

// Brings the page in line with the core's state. Each shared field is loaded once, so the buttons
// and the page follow the same state even if the core moves on meanwhile. A state not named here
// leaves buttons and page as they are.
void TabAlgoStructureTovixLogoParkMan::handleUpdateRequest(const QString& qModulePath)
{
    (void)qModulePath;
    m_pEval->updateItemStatus();
    const int iState = TovixAlgCoreFieldLoad(&m_psMan->iState);
    const bool bPages = TovixAlgCoreFieldLoad(&m_psMan->bTaskPagesEnabled) != 0;
    if (iState == PARKMAN_STATE_READY)
    {
        // Removes the text of the previous measurement; without task pages the vowel task takes
        // its place and stays through the running state, which sets no text of its own.
        m_pTaskLabel->clear();
        if (bPages)
            showTaskPage(m_psMan->pcHtmlStart);
        else
            m_pTaskLabel->setText(QString::fromUtf8(kHoldVowel));
        m_pExoStart->setEnabled(true);
        m_pExoStop->setEnabled(false);
    }
    else if (iState == PARKMAN_STATE_RUNNING)
    {
        m_pExoStart->setEnabled(false);
        m_pExoStop->setEnabled(true);
        if (bPages)
            showTaskPage(m_psMan->pcHtmlRun);
    }
    else if (iState == PARKMAN_STATE_IDLE)
    {
        m_pExoStart->setEnabled(false);
        m_pExoStop->setEnabled(false);
    }
}

// The order counts: the evaluation is begun before its number of tests is read, and the window is
// bound before the automatic Ok at the end.
void TabAlgoStructureTovixLogoParkMan::onProcessingStarted()
{
    m_pOk->setEnabled(true);
    m_pEval->beginEvaluation();
    m_pControl->setMaxNumberOfTests(m_pEval->getMaxNumberofTests());
    // The task window (a QObject) bound by the core: the sender is made once
    // and writes each announced measurement.  Without a window nothing is
    // written: the sequence needs it.
    void* pvWindow = TovixAlgCoreFieldLoad(&m_psMan->pExoWindow);
    // The sender is made only once, however often processing starts; a second one would write each
    // announcement twice.
    if (pvWindow != nullptr && m_pSender == nullptr)
    {
        // A cast from void* adjusts nothing, so the core must hold the address as a QObject
        // pointer, not as that of a derived class with another base in front.
        m_pSender = new ExoSender(m_psMan, m_pWriter, static_cast<QObject*>(pvWindow), this);
        // Group and test are only remembered by the sender and the scenario triggers the write, so
        // the list has to announce the scenario last.
        connect(m_pEval, &EvalManager::onNextScenario, m_pSender, &ExoSender::setNextScenario);
        connect(m_pEval, &EvalManager::onNextGroup, m_pSender, &ExoSender::setNextGroup);
        connect(m_pEval, &EvalManager::onNextMeas, m_pSender, &ExoSender::setNextMeas);
    }
    // Taken once and held weakly. If the core has not reported the connection yet, the pointer
    // stays here for the next start.
    if (pvWindow != nullptr && m_pWindow.isNull() && !m_bWindowConnected)
        m_pWindow = static_cast<QObject*>(pvWindow);
    bindTaskWindow();
    // click() does nothing on a disabled button, so this relies on Ok having been enabled above.
    // It enters the texts standing in the form, just as a user's click would.
    if (TovixAlgCoreFieldLoad(&m_psMan->bActiveOnStartup))
        m_pOk->click();
}

// Ends a running examination and puts the page back to where only a new processing start leads on.
void TabAlgoStructureTovixLogoParkMan::onProcessingStopped()
{
    // A stop already requested through the Stop button is not posted again.
    if (!TovixAlgCoreFieldLoad(&m_psMan->bStopRequested))
    {
        TovixAlgCoreLogoParkManPost(m_psMan, PARKMAN_EVENT_STOP);
        TovixAlgCoreFieldStore(&m_psMan->bStopRequested, 1);
        // No frame follows: the abort is taken here.
        TovixAlgCoreLogoParkManProcess(m_psMan);
    }
    m_pOk->setEnabled(false);
    m_pTaskLabel->clear();
    m_pEval->resetEvaluation();
    // Start stays disabled after the next processing start too, until patient data have been
    // entered again.
    m_pControl->startButton()->setEnabled(false);
    m_pControl->stopButton()->setEnabled(false);
    m_pControl->progressBar()->reset();
}
