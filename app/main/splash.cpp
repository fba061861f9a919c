/*
 * Builds four small widgets of the front end and turns clicks in them into signals, system
 * requests or the end of the program. The splash ties the refresh of its message tab to its own
 * visibility: showSplash turns both on, hideSplash turns both off, and closing the window also
 * quits. The logo swaps two pictures on a timer that mouse presses start and stop. The touch
 * window posts "Tovix.System" requests and keeps track of the last one through which of its Start
 * and Stop buttons is enabled. The tips pane picks its page once, while it is constructed.
 */
#include "app/main/splash.h"

#include "app/main/gui_main.h"
#include "app/tabs/message_tab.h"
#include "core/runtime/message.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
// Shared by the titles of the splash and the touch window, so both show the same number.
const char* const kSplashVersion = "3.4.0";
}

// ------------------------------------------------------------------ splash

TovixGuiPcSplash::TovixGuiPcSplash() : QMainWindow(nullptr)
{
    setWindowTitle(QStringLiteral("ToVIX ") + kSplashVersion);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setAttribute(Qt::WA_QuitOnClose, true);
    QWidget* central = new QWidget(this);
    QVBoxLayout* layout = new QVBoxLayout(central);
    // Top row: the label, and the product picture at the right.
    QHBoxLayout* top = new QHBoxLayout;
    m_pLabel = new QLabel(QStringLiteral("Starting ToVIX..."), central);
    m_pLogo = new QLabel(central);
    const QPixmap picture(QString::fromLatin1(TovixGuiPcLogo::productPicture()));
    if (!picture.isNull())  // a missing picture leaves the label empty
        m_pLogo->setPixmap(picture.scaledToWidth(kLogoWidth, Qt::SmoothTransformation));
    // Stretch 1 against 0 gives the spare width to the text, which keeps the picture at the right
    // edge at its own size.
    top->addWidget(m_pLabel, 1);
    top->addWidget(m_pLogo, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_pMessageTab = new MessageTab(nullptr, central);
    layout->addLayout(top);
    layout->addWidget(m_pMessageTab);
    setCentralWidget(central);
    setMinimumHeight(600);
}

// The start-up text comes from the constructor; only the shut-down text is set here.
void TovixGuiPcSplash::showSplash(bool shutdown)
{
    if (shutdown)
        m_pLabel->setText(QStringLiteral("Shutting down ToVIX..."));
    setCurrentMessageTab(m_pMessageTab);
    m_pMessageTab->setAutoRefresh(true);
    show();
    // The caller may go on with long work before the event loop runs again, so the tab is painted
    // and pending events are handled now. Other queued slots can therefore run inside this call.
    m_pMessageTab->repaint();
    QCoreApplication::processEvents();
}

void TovixGuiPcSplash::hideSplash()
{
    m_pMessageTab->setAutoRefresh(false);
    // Hidden, not closed: close() would go through closeEvent and end the program.
    hide();
}

void TovixGuiPcSplash::closeEvent(QCloseEvent* event)
{
    m_pMessageTab->setAutoRefresh(false);
    hide();
    event->accept();
    // An explicit quit ends the event loop even while other windows are still open.
    QCoreApplication::quit();
}

// -------------------------------------------------------------------- logo

TovixGuiPcLogo::TovixGuiPcLogo(const QString& title, int width) : QGroupBox(title, nullptr)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pLabel = new QLabel(this);
    // Set before the first setPicture, which scales to it. The fraction is cut off: a width of 205
    // gives 143.5, stored as 143.
    m_iPictureWidth = static_cast<int>(width * 0.7);
    setPicture(makerPicture());
    m_pLabel->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(m_pLabel, 0, Qt::AlignCenter);
    setMaximumWidth(width);
    // Only prepared here; the animation stays off until a mouse press starts it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(500);
    connect(m_pTimer, &QTimer::timeout, this, &TovixGuiPcLogo::updateWidget);
}

void TovixGuiPcLogo::setPicture(const char* resource)
{
    const QPixmap pixmap(QString::fromLatin1(resource));
    if (pixmap.isNull())
        m_pLabel->clear();  // missing picture: empty label, no message
    else
        m_pLabel->setPixmap(pixmap.scaledToWidth(m_iPictureWidth, Qt::SmoothTransformation));
}

// Runs at each timer tick. A product picture from the previous tick goes back to the maker's
// first, then a new draw decides, so it stays for one tick unless drawn again. With a divisor of
// 100 and ticks of 500 ms it turns up about once in 50 seconds.
void TovixGuiPcLogo::updateWidget()
{
    // Caps the label at its present height before the pictures change, so a taller picture cannot
    // stretch the label and the layout around it.
    m_pLabel->setMaximumHeight(m_pLabel->height());
    if (m_bProductLogoShown)
    {
        setPicture(makerPicture());
        m_bProductLogoShown = false;
    }
    if (std::rand() % m_iChanceDivisor == 0)
    {
        setPicture(productPicture());
        m_bProductLogoShown = true;
    }
}

// A running animation is checked first, so a press with Shift then merely stops it and emits
// nothing. When it is idle, Shift must be the sole modifier: Ctrl+Shift starts the animation like
// a plain press.
void TovixGuiPcLogo::mousePressEvent(QMouseEvent* event)
{
    if (m_pTimer->isActive())
    {
        m_pTimer->stop();
        setPicture(makerPicture());
        // Cleared together with the picture, since the flag must match what the label shows.
        m_bProductLogoShown = false;
    }
    else if (event->modifiers() == Qt::ShiftModifier)
    {
        emit shiftClick();
    }
    else
    {
        m_pTimer->start();
    }
}

// ------------------------------------------------------------------- touch

TovixGuiTouch::TovixGuiTouch(TovixGuiMain* pGuiMain)
    : QMainWindow(nullptr), m_pGuiMain(pGuiMain), m_psCore(pGuiMain ? pGuiMain->coreRecord() : nullptr)
{
    buildWindow();
}

void TovixGuiTouch::buildWindow()
{
    QWidget* central = new QWidget(this);
    setCentralWidget(central);
    central->setStyleSheet(QStringLiteral(
        "QGroupBox { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #b7cbd8, stop: 1 #efefef);"
        " border: 2px solid gray; border-radius: 5px; font-weight: bold; margin-top: 1ex; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 2ex; padding: 0 3px;"
        " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #efefef, stop: 1 #ffffff); }"
        "QPushButton, QLabel, QCheckBox, QTableWidget, QTabBar { font-weight: bold; }"));
    QVBoxLayout* outer = new QVBoxLayout;
    QHBoxLayout* row = new QHBoxLayout;
    QGridLayout* grid = new QGridLayout;

    m_pBox = new QGroupBox(tr("Audio control"), central);
    m_pBox->setCheckable(true);
    m_pBox->setMaximumHeight(m_iGroupBoxMaxHeight);

    m_pStart = new QPushButton(tr("&Start"), m_pBox);
    m_pStop = new QPushButton(tr("&Stop"), m_pBox);
    m_pExit = new QPushButton(tr("Exit"), m_pBox);
    for (QPushButton* b : {m_pStart, m_pStop, m_pExit})
        b->setFixedSize(m_iButtonWidth, m_iButtonHeight);
    // Start and Stop are enabled in turn; nothing has been started yet, so Stop begins disabled.
    m_pStop->setEnabled(false);

    connect(m_pStart, &QPushButton::clicked, this, &TovixGuiTouch::startAudioProcessing);
    connect(m_pStop, &QPushButton::clicked, this, &TovixGuiTouch::stopAudioProcessing);
    connect(m_pExit, &QPushButton::clicked, this, &TovixGuiTouch::slotExit);
    // Unchecking the box hides its buttons as well as disabling them; checking it shows them
    // again.
    for (QPushButton* b : {m_pStart, m_pStop, m_pExit})
        connect(m_pBox, &QGroupBox::toggled, b, &QWidget::setVisible);

    grid->addWidget(m_pStart, 0, 0);
    grid->addWidget(m_pStop, 0, 1);
    grid->addWidget(m_pExit, 0, 2);
    m_pBox->setLayout(grid);
    row->addWidget(m_pBox);
    outer->addLayout(row);
    QVBoxLayout* filler = new QVBoxLayout;
    filler->setContentsMargins(5, 5, 5, 5);
    outer->addLayout(filler);
    central->setLayout(outer);

    setWindowTitle(QStringLiteral("ToVIX ") + kSplashVersion);
    setMinimumSize(300, 200);
    resize(400, 400);
    move(30, 30);
}

void TovixGuiTouch::startAudioProcessing()
{
    // The request is only posted; the buttons switch at once, without waiting for a result.
    TovixAlgCoreNotifyGui("Tovix.System.Start");
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
}

void TovixGuiTouch::stopAudioProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
}

void TovixGuiTouch::slotExit() { TovixAlgCoreNotifyGui("Tovix.System.Exit"); }

// An enabled Stop button marks a start without a matching stop, so the processing is not left
// running behind a closed window. Switching the buttons back keeps a second close from posting
// Stop again. No Exit request is sent from here.
void TovixGuiTouch::closeEvent(QCloseEvent* event)
{
    if (m_pStop->isEnabled())
    {
        TovixAlgCoreNotifyGui("Tovix.System.Stop");
        m_pStart->setEnabled(true);
        m_pStop->setEnabled(false);
    }
    event->accept();
}

// -------------------------------------------------------------------- tips

QString TovixGuiPcTaT::tipsAddress;

TovixGuiPcTaT::TovixGuiPcTaT(QWidget* parent) : QGroupBox(parent)
{
    QWidget* inner = new QWidget(this);
    QHBoxLayout* innerLayout = new QHBoxLayout(inner);
    QGroupBox* box = new QGroupBox(tr("ToVIX Tips and Tricks"), inner);
    box->setCheckable(false);
    QGridLayout* grid = new QGridLayout(box);
    m_pView = new QTextBrowser(this);
    m_pView->setOpenExternalLinks(false);
    // Local links are not followed either: a click leaves the current page in place.
    m_pView->setOpenLinks(false);  // links never leave the pane for the network
    m_pView->zoomIn(1);
    grid->addWidget(m_pView, 0, 0);
    innerLayout->addWidget(box);
    QVBoxLayout* outer = new QVBoxLayout(this);
    outer->addWidget(inner);

    // Read once, so tipsAddress must be set before the pane is constructed; a later change does
    // not reach it.
    const QString address = tipsAddress;
    QUrl url;
    // Resource addresses are tested before plain paths because QFileInfo also finds ":/" entries,
    // which would then become file URLs. The text ":/tips.html" turns into "qrc:/tips.html", the
    // form a URL needs.
    if (address.startsWith(QLatin1String("qrc:")) || address.startsWith(QLatin1String(":/")))
        url = QUrl(address.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc") + address : address);
    else if (address.startsWith(QLatin1String("file:")))
        url = QUrl(address);
    else if (!address.isEmpty() && QFileInfo(address).isFile())
        url = QUrl::fromLocalFile(address);
    // An address that matched no branch, such as one starting with "http:", left the URL empty and
    // loads nothing.
    if (url.isValid() && !url.isEmpty())
        m_pView->setSource(url);
}
