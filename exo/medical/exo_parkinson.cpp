/*
 * Guides a speaker through a recording session and passes the buttons on to the Parkinson test
 * manager in the core. Requests from the core arrive through TovixExoUserControls on the
 * processing thread and are queued to the GUI thread; in the other direction the window writes
 * flags into the manager's shared fields and emits its own signals. The task is shown either as
 * HTML pages or as plain text, depending on bTaskPagesEnabled and on whether a web view can run.
 * Without an enabled manager m_psMan stays null, and the session methods test that before they
 * touch widgets that were never built.
 */
#include "exo/medical/exo_parkinson.h"

#include "app/tabs/local_web_view.h"
#include "app/widgets/bound_controls.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "exo/exo_settings.h"
#include "exo/exo_user_controls.h"
#include "exo/medical/exo_me.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

// The texts are UTF-8 and are converted with QString::fromUtf8() where they are used. Their blanks
// and line breaks are part of the layout in the label.
const char* const TovixExoParkinson::kWelcomeText =
    "Willkommen zur Aufnahmesitzung!\n      \n      \n      Hier wird bald ein Vorlesetext\n"
    "      oder ein paar Anweisungen stehen.      ";
const char* const TovixExoParkinson::kHintText = "Bitte starten Sie zunächst die Aufnahme!";
const char* const TovixExoParkinson::kWaitingText =
    "   Bitte gedulden Sie sich einen Moment,\n      die Daten werden gespeichert und\n"
    "      Analysen werden durchgeführt.";
const char* const TovixExoParkinson::kHoldVowelText = "Bitte halten Sie das /a/ so lange wie möglich.\n";
const char* const TovixExoParkinson::kFinalText = "Vielen Dank für Ihre Teilnahme\n      an der Aufnahmesitzung!\n";

// Follows the chain from the core through the medical and logopedic modules, testing both the
// switch and the pointer on the way, since a pointer alone does not mean that the module is
// enabled. The result can still be null, and the manager below it is left for the caller to test.
tTovixAlgCoreLogoPark* exoParkinsonFindTop(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bLogoEnabled || psMed->pvLogo == nullptr)
        return nullptr;
    // pvLogo is an untyped pointer, so this cast relies on the medical module storing a
    // tTovixAlgCoreLogo there.
    const auto* psLogo = static_cast<const tTovixAlgCoreLogo*>(psMed->pvLogo);
    if (!psLogo->bParkinsonEnabled)
        return nullptr;
    return psLogo->psParksigpro;
}

// Names the first missing switch from the outside in, so a user with several switches off is led
// through them one at a time. The tests must stay in step with exoParkinsonFindTop() and with the
// constructor's test of the manager; otherwise the empty window would give no reason or a wrong
// one.
QString exoParkinsonGap(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return QStringLiteral("parameters.ini: bMedsigproEnabled = true");
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bLogoEnabled || psMed->pvLogo == nullptr)
        return QStringLiteral("medsigpro.ini: bLogoEnabled = true");
    const auto* psLogo = static_cast<const tTovixAlgCoreLogo*>(psMed->pvLogo);
    if (!psLogo->bParkinsonEnabled || psLogo->psParksigpro == nullptr)
        return QStringLiteral("medsigpro.ini: LOGO bParkinsonEnabled = true");
    const tTovixAlgCoreLogoPark* psPark = psLogo->psParksigpro;
    if (!psPark->bManagerEnabled || psPark->psMan == nullptr)
        return QStringLiteral("parksigpro.ini: bManagerEnabled = true");
    return QString();
}

namespace
{

QPushButton* exoParkinsonButton(const QString& text, QStyle::StandardPixmap eIcon, QWidget* pParent)
{
    auto* p = new QPushButton(pParent->style()->standardIcon(eIcon), text, pParent);
    p->setIconSize(QSize(48, 48));
    return p;
}

// Yields an empty string when the globals or their path are not set.
QString exoParkinsonConfigFolder()
{
    const tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    return QString::fromUtf8(psGlobals != nullptr && psGlobals->pcConfigPath != nullptr ? psGlobals->pcConfigPath : "");
}

}  // namespace

TovixExoParkinson::TovixExoParkinson(tTovixAlgCore* psCore, TovixExoParkinsonValue* psSetting, QWidget* pParent)
    : QWidget(pParent), m_psSetting(psSetting), m_mainText(QString::fromUtf8(kWelcomeText))
{
    tTovixAlgCoreLogoPark* psPark = exoParkinsonFindTop(psCore);
    if (psPark == nullptr || !psPark->bManagerEnabled || psPark->psMan == nullptr)
    {
        // Empty for its whole life; it says what feeds it.
        exoShowMissingData(this,
                           tr("The Parkinson window guides a recording session of the Parkinson test manager: the "
                              "logopedic module of the medical family with its Parkinson speech analysis."),
                           exoParkinsonGap(psCore));
        return;
    }
    // Set only past the early return above. The other methods take a null m_psMan as the sign that
    // no widgets exist, so it has to be null before this point.
    m_psPark = psPark;
    m_psMan = psPark->psMan;

    m_pScroll = new QScrollArea(this);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_pInner = new QWidget();
    m_pInner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pGrid = new QGridLayout(m_pInner);

    auto* pColumn = new QVBoxLayout();
    pColumn->setContentsMargins(0, 0, 0, 0);
    auto* pLogoBox = new QGroupBox(tr("ZEL"), m_pInner);
    auto* pLogoLayout = new QVBoxLayout(pLogoBox);
    auto* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")).scaledToWidth(120, Qt::SmoothTransformation));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    // The size hint is taken after the picture has been added; taken earlier it would not cover
    // it.
    pLogoBox->setFixedSize(pLogoBox->sizeHint());
    pColumn->addWidget(pLogoBox);

    auto* pControl = new QGroupBox(tr("Control"), m_pInner);
    auto* pControlLayout = new QVBoxLayout(pControl);
    pControlLayout->setAlignment(Qt::AlignHCenter);
    pControlLayout->setSpacing(15);
    m_pStart = exoParkinsonButton(tr("Start"), QStyle::SP_MediaPlay, pControl);
    m_pStop = exoParkinsonButton(tr("Stop"), QStyle::SP_MediaStop, pControl);
    m_pResults = exoParkinsonButton(tr("Results"), QStyle::SP_FileDialogContentsView, pControl);
    m_pExit = exoParkinsonButton(tr("Exit"), QStyle::SP_DialogCloseButton, pControl);
    // All four 120 by 120, or what the longest text needs in a larger font.
    QSize button(120, 120);
    // expandedTo() takes the larger value in each direction: a hint of 150 by 60 turns 120 by 120
    // into 150 by 120. The size is applied in a second loop, once all four hints are in it.
    for (QPushButton* p : {m_pStart, m_pStop, m_pResults, m_pExit})
        button = button.expandedTo(p->sizeHint());
    for (QPushButton* p : {m_pStart, m_pStop, m_pResults, m_pExit})
        p->setFixedSize(button);
    // Both stay off until the core reports through the user controls that a recording can begin.
    // Results appears only with setFinalText().
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    m_pResults->hide();
    pControlLayout->addWidget(m_pStart, 0, Qt::AlignTop | Qt::AlignHCenter);
    pControlLayout->addWidget(m_pStop, 0, Qt::AlignTop | Qt::AlignHCenter);
    pControlLayout->addItem(new QSpacerItem(20, 200, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    pControlLayout->addWidget(m_pResults, 0, Qt::AlignBottom | Qt::AlignHCenter);
    pControlLayout->addWidget(m_pExit, 0, Qt::AlignBottom | Qt::AlignHCenter);
    // As wide as the logo box, never narrower than the buttons.
    pControl->setFixedWidth(std::max(pLogoBox->width(), pControl->sizeHint().width()));
    // At least 400 high through its layout (two buttons and the 200-pixel
    // spacer), more once Results shows: an explicit minimum would hold the
    // box below what its buttons need.

    pControl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pColumn->addWidget(pControl);
    pGrid->addLayout(pColumn, 0, 0);
    pGrid->setColumnMinimumWidth(0, pColumn->minimumSize().width());

    m_pTask = new QGroupBox(tr("Task"), m_pInner);
    m_pTask->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTask->setMinimumSize(600, 500);
    m_pTaskGrid = new QGridLayout(m_pTask);
    // The stretch factors share out spare height as 5 to 60, so the hint's row gets about a
    // thirteenth of it.
    m_pTaskGrid->setRowStretch(0, 5);
    m_pTaskGrid->setRowStretch(1, 60);
    m_pHintLabel = new QLabel(QString::fromUtf8(kHintText), m_pTask);
    m_pHintLabel->setAlignment(Qt::AlignCenter);
    m_pHintLabel->hide();
    m_pMainLabel = new QLabel(m_mainText, m_pTask);
    m_pMainLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_pTaskGrid->addWidget(m_pHintLabel, 0, 1, Qt::AlignCenter);
    m_pTaskGrid->addWidget(m_pMainLabel, 1, 1, Qt::AlignTop);
    // No web view where it cannot run (root without the sandbox switch):
    // the task pages are then named in the text instead.
    if (tovixWebViewsCanStart())
    {
        // The view starts hidden and outside the grid; loadWebview() gives it its cell. m_pView
        // remains null when no view can run, so its users test for that.
        m_pView = tovixLocalWebView(m_pTask, &m_pInterceptor);
        m_pView->hide();
    }
    pGrid->addWidget(m_pTask, 0, 1);
    m_pScroll->setWidget(m_pInner);
    applyTaskSize();

    connect(m_pStart, &QPushButton::clicked, this, &TovixExoParkinson::startProgress);
    connect(m_pStop, &QPushButton::clicked, this, &TovixExoParkinson::stopProgress);
    connect(m_pExit, &QPushButton::clicked, this, &TovixExoParkinson::shutdownTovix);
    connect(m_pResults, &QPushButton::clicked, this, &TovixExoParkinson::showResults);
    // This signal carries true: setEnabled(true) turns Start on and setDisabled(true) turns Stop
    // off.
    connect(this, &TovixExoParkinson::onEnableUserControls, m_pStart, &QPushButton::setEnabled);
    connect(this, &TovixExoParkinson::onEnableUserControls, m_pStop, &QPushButton::setDisabled);
    // This signal carries false, and here both buttons are connected to setEnabled, so both go
    // off.
    connect(this, &TovixExoParkinson::onDisableUserControls, m_pStart, &QPushButton::setEnabled);
    connect(this, &TovixExoParkinson::onDisableUserControls, m_pStop, &QPushButton::setEnabled);

    // The core's switches arrive on the processing thread: queued here.
    m_pControls = new TovixExoUserControls(this);
    connect(m_pControls, &TovixExoUserControls::onEnableUserControls, this, &TovixExoParkinson::enableUserControls,
            Qt::QueuedConnection);
    connect(m_pControls, &TovixExoUserControls::onDisableUserControls, this,
            &TovixExoParkinson::disableUserControls, Qt::QueuedConnection);
    // The pointer is bound before the flag is raised. The core tests the flag first, so in the
    // opposite order it could find the flag set and no window behind it.
    m_pControls->bind(&m_psMan->pExoWindow, static_cast<QObject*>(this));
    TovixAlgCoreFieldStore(&m_psMan->bExoConnected, 1);
}

TovixExoParkinson::~TovixExoParkinson()
{
    // An empty window has bound nothing and has no m_pControls to release.
    if (m_psMan == nullptr)
        return;
    // Closing the window asks the whole system to exit, just as the Exit button does.
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
    // The core tests bExoConnected, then calls with pExoWindow: both are
    // cleared, and a call in flight is waited for, before anything goes.
    TovixAlgCoreFieldStore(&m_psMan->bExoConnected, 0);
    m_pControls->unbind();
}

// Reached through the queued connection, so the slots connected to the signal may change widgets.
void TovixExoParkinson::enableUserControls()
{
    emit onEnableUserControls(true);
}

void TovixExoParkinson::disableUserControls()
{
    emit onDisableUserControls(false);
}

// Shows a task page from the configuration folder. A name that does not lead to an HTML file below
// that folder is logged, and the display stays as it was.
void TovixExoParkinson::loadPage(const char* pcPage)
{
    const QString page = QString::fromUtf8(pcPage);
    const QUrl url = tovixLocalPageBelow(exoParkinsonConfigFolder(), page);
    if (url.isEmpty())
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parkinson window: the task page \"%s\" is not an HTML file below the configuration "
                             "folder; it is not shown.",
                             page.toUtf8().constData());
        return;
    }
    // The main label stands in for the page. It is enabled and shown explicitly because
    // disableText() has just hidden it.
    if (m_pView == nullptr)
    {
        m_pMainLabel->setText(tr("The task page %1 needs a web view, which cannot run here (as root it needs "
                                 "QTWEBENGINE_DISABLE_SANDBOX=1).").arg(page));
        m_pMainLabel->setEnabled(true);
        m_pMainLabel->show();
        return;
    }
    m_pView->load(url);
}

void TovixExoParkinson::prepareNewMeas()
{
    if (m_psMan == nullptr)
        return;
    // The hint is emptied by setFinalText() and onProcessingStopped(), so a new measurement has to
    // write it again before disableText() shows it.
    m_pHintLabel->setText(QString::fromUtf8(kHintText));
    disableText();
}

// The state before a recording: the hint is visible and the task is a start page or a greyed text.
// Hiding the main label first leaves the space to the page; the text branch shows the label again.
void TovixExoParkinson::disableText()
{
    if (m_psMan == nullptr)
        return;
    m_pMainLabel->hide();
    m_pHintLabel->show();
    if (TovixAlgCoreFieldLoad(&m_psMan->bTaskPagesEnabled))
    {
        if (m_pView != nullptr)
            m_pView->show();
        loadPage(m_psMan->pcHtmlStart);
        return;
    }
    m_mainText = QString::fromUtf8(kHoldVowelText);
    m_pMainLabel->setText(m_mainText);
    m_pMainLabel->show();
    // Disabled but visible, so the speaker can read the task in advance; enableText() makes it
    // active when the recording starts.
    m_pMainLabel->setEnabled(false);
}

// The counterpart of disableText() once the recording runs: the hint goes, and the run page
// replaces the start page or the greyed text becomes active.
void TovixExoParkinson::enableText()
{
    if (m_psMan == nullptr)
        return;
    m_pHintLabel->hide();
    if (TovixAlgCoreFieldLoad(&m_psMan->bTaskPagesEnabled))
        loadPage(m_psMan->pcHtmlRun);
    else
        m_pMainLabel->setEnabled(true);
}

// Switches the buttons at once instead of waiting for the core, so a second click on Start finds
// it disabled.
void TovixExoParkinson::startProgress()
{
    if (m_psMan == nullptr)
        return;
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
    enableText();
    // psRec may be null, and then no new folder is requested. The flag is set before
    // onStartProgress() goes out, so whatever that signal starts already finds it.
    if (m_psPark->psRec != nullptr)
        TovixAlgCoreFieldStore(&m_psPark->psRec->bNewRecordingFolder, 1);
    emit onStartProgress();
}

// Replaces the task by the waiting text. Start stays off here; it returns when the core's enabling
// switch arrives.
void TovixExoParkinson::stopProgress()
{
    if (m_psMan == nullptr)
        return;
    if (m_pView != nullptr)
        m_pView->hide();
    m_mainText = QString::fromUtf8(kWaitingText);
    m_pMainLabel->setText(m_mainText);
    m_pMainLabel->setEnabled(true);
    m_pMainLabel->show();
    m_pStop->setEnabled(false);
    // repaint() draws immediately, whereas a normal update waits for the event loop. A slot of
    // onStopProgress() that keeps the GUI thread busy would otherwise leave Stop looking active.
    m_pStop->repaint();
    if (TovixAlgCoreFieldLoad(&m_psMan->iNoiseScenarioIndex) == -1)
        TovixAlgCoreFieldStore(&m_psMan->bScenarioReady, 0);
    emit onStopProgress();
}

void TovixExoParkinson::setFinalText()
{
    if (m_psMan == nullptr)
        return;
    // Once shown, the button is not hidden again by this class, so a later session leaves it in
    // place.
    if (TovixAlgCoreFieldLoad(&m_psMan->bResultButtonEnabled))
        m_pResults->show();
    if (m_pView != nullptr)
        m_pView->hide();
    m_pHintLabel->clear();
    m_mainText = QString::fromUtf8(kFinalText);
    m_pMainLabel->setText(m_mainText);
    m_pMainLabel->setEnabled(true);
    m_pMainLabel->show();
}

void TovixExoParkinson::loadWebview()
{
    if (m_psMan == nullptr || m_pView == nullptr || !TovixAlgCoreFieldLoad(&m_psMan->bTaskPagesEnabled))
        return;
    // With bActiveOnStartup set, the view stays hidden here until disableText() shows it.
    if (!TovixAlgCoreFieldLoad(&m_psMan->bActiveOnStartup))
    {
        m_pView->show();
        m_pMainLabel->clear();
    }
    // The same cell as the main label. The two overlap, which is why the methods that change the
    // task hide or empty one of them.
    m_pTaskGrid->addWidget(m_pView, 1, 1);
}

void TovixExoParkinson::shutdownTovix()
{
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

// The report opens in the desktop's browser and not in m_pView, so it can be read where no web
// view runs.
void TovixExoParkinson::showResults()
{
    if (m_psMan == nullptr)
        return;
    // Only an existing HTML page below the evaluation root goes to the
    // desktop's handler: another file type could be run by it.
    const tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    const QString root = QString::fromUtf8(
        psGlobals != nullptr && psGlobals->pcParkSigProPath != nullptr ? psGlobals->pcParkSigProPath : "");
    const QString report = QString::fromUtf8(m_psPark->pcReportFileName);
    const QUrl url = tovixExistingHtmlBelow(root, report);
    if (url.isEmpty())
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parkinson window: the report \"%s\" is not an existing HTML page below the results "
                             "folder; it is not opened.",
                             report.toUtf8().constData());
        return;
    }
    QDesktopServices::openUrl(url);
}

// Leaves the Results button alone, so a finished report can still be opened after processing has
// stopped.
void TovixExoParkinson::onProcessingStopped()
{
    if (m_psMan == nullptr)
        return;
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    m_pMainLabel->clear();
    m_pHintLabel->clear();
}

void TovixExoParkinson::applySettings()
{
    if (m_psSetting != nullptr)
        m_psSetting->dummy = 0.0f;
}

void TovixExoParkinson::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    QWidget::mouseDoubleClickEvent(pEvent);
}

// Derives the font and the page zoom from the task box, so it has to run again after each change
// of its size.
void TovixExoParkinson::applyTaskSize()
{
    const int W = m_pTask->width(), H = m_pTask->height();
    QFont font = m_pMainLabel->font();
    font.setBold(true);
    // At 600 by 500 the height gives 500 / 30 = 16 and the width 600 / 40 = 15, so the font gets
    // 15 points. A height below 30 gives 0, which Qt refuses as a point size; hence the lower
    // bound of 1.
    font.setPointSize(std::max(1, std::min(H / 30, W / 40)));
    m_pMainLabel->setFont(font);
    m_pHintLabel->setFont(font);
    // The zoom is 1 when the shorter side is 900 pixels: 600 by 500 gives about 0.56. 0.25 is the
    // smallest factor the web view accepts.
    if (m_pView != nullptr)
        m_pView->setZoomFactor(std::max(0.25, std::min(H, W) / 900.0));
}

void TovixExoParkinson::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (m_psMan == nullptr)
        return;
    // The scroll area is in no layout of this widget, so its place has to be set by hand at each
    // resize.
    m_pScroll->setGeometry(rect());
    // The inner widget fills the scroll area, never below what its grid
    // needs (then the area scrolls).
    const QSize area = m_pScroll->maximumViewportSize();
    const QSize minimum = m_pInner->layout()->minimumSize();
    // Each direction is decided separately: a viewport of 1000 by 400 with a minimum of 800 by 560
    // gives 1000 by 560, and the area scrolls vertically.
    m_pInner->resize(std::max(minimum.width(), area.width()), std::max(minimum.height(), area.height()));
    // Carries out the layout now. Without it the task box could still have its previous size when
    // applyTaskSize() reads it.
    m_pInner->layout()->activate();
    applyTaskSize();
}

// The settings page. The spin box is given the address of a field in psSetting, so that structure
// must outlive the page.
TabTovixExoParkinson::TabTovixExoParkinson(TovixExoParkinsonValue* psSetting, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_levelmeter_overview.html"))
{
    auto* pLayout = new QHBoxLayout(this);
    auto* pBox = new QGroupBox(tr("Parkinson preferences"), this);
    pBox->setMinimumHeight(200);
    pBox->setFixedWidth(300);
    auto* pGrid = new QGridLayout(pBox);
    auto* pSpin = new TovixGuiSpinBox(&psSetting->dummy, TOVIX_SCALE_FLOAT, 1, 1.0f, -150.0f, 0.0f, 5.0f);
    // Filled before valueChanged is connected below, so showing the stored value does not count as
    // a change by the user.
    pSpin->updateValue();
    pGrid->addWidget(pSpin, 0, 0);
    pGrid->setRowStretch(1, 1);
    pLayout->addWidget(pBox, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->addStretch(1);
    connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabTovixExoParkinson::slotParamsChanged);
}
