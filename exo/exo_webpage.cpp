// The web page window and its preferences tab.

#include "exo/exo_webpage.h"
#include "exo/exo_settings.h"
#include "exo/exo_web_policy.h"
#include "exo/exo_window.h"

#include "app/tabs/web_tabs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>


// The host list is copied here, so a later change of the setting reaches only a window built
// afterwards.
TovixExoWebInterceptor::TovixExoWebInterceptor(const QStringList& allowedHosts, QObject* pParent)
    : TovixLocalOnlyInterceptor(pParent), m_allowedHosts(allowedHosts)
{
}

bool TovixExoWebInterceptor::allows(const QUrl& url) const
{
    return exoWebUrlAllowed(url, m_allowedHosts);
}

// Builds the profile first, then the view, the panel and the connections, and asks for the start
// page last, when the request rule and the page settings are in force.
TovixExoWebpage::TovixExoWebpage(TovixExoWebpageSettings* psSettings, TovixExoWindow* pParent)
    : QWidget(pParent), m_psSettings(psSettings), m_pWindow(pParent)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);

    // A profile of our own (off the record): its request rule and settings
    // stay with this window.
    m_pProfile = new QWebEngineProfile(this);
    m_pInterceptor = new TovixExoWebInterceptor(exoWebHostList(m_psSettings->AllowedHosts), m_pProfile);
    m_pProfile->setUrlRequestInterceptor(m_pInterceptor);

    QGroupBox* pWebBox = new QGroupBox(tr("Webpage"), this);
    pWebBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QHBoxLayout* pWebLayout = new QHBoxLayout(pWebBox);
    m_pView = new QWebEngineView(pWebBox);
    // The page has to be made with the profile: the one a view makes by itself belongs to the
    // default profile, which does not have this interceptor.
    QWebEnginePage* pPage = new QWebEnginePage(m_pProfile, m_pView);
    pPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_pView->setPage(pPage);
    m_pView->setZoomFactor(1.0);
    pWebLayout->addWidget(m_pView);

    // Logo and buttons share one parent widget, so a single setVisible hides or shows them
    // together and the view takes over the room.
    m_pPanel = new QWidget(this);
    QVBoxLayout* pPanel = new QVBoxLayout(m_pPanel);
    pPanel->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pLogoBox = new QGroupBox(tr("Zel"), m_pPanel);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(pLogoBox);
    QLabel* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")).scaledToWidth(120));
    pLogoLayout->addWidget(pLogo);
    QGroupBox* pControls = new QGroupBox(tr("Controls"), m_pPanel);
    QVBoxLayout* pControlsLayout = new QVBoxLayout(pControls);
    m_pBack = new QPushButton(tr("Back"), pControls);
    m_pReload = new QPushButton(tr("Reload"), pControls);
    m_pForward = new QPushButton(tr("Forward"), pControls);
    m_pFullscreen = new QPushButton(pControls);
    for (QPushButton* pButton : {m_pBack, m_pReload, m_pForward, m_pFullscreen})
    {
        // 26 pixels, unless the style needs more to show the text whole.
        pButton->setFixedHeight(qMax(26, pButton->minimumSizeHint().height()));
        pControlsLayout->addWidget(pButton);
    }
    pPanel->addWidget(pLogoBox);
    pPanel->addWidget(pControls);
    pPanel->addStretch(1);

    pLayout->addWidget(m_pPanel);
    pLayout->addWidget(pWebBox, 1);

    connect(m_pBack, &QPushButton::clicked, m_pView, &QWebEngineView::back);
    connect(m_pForward, &QPushButton::clicked, m_pView, &QWebEngineView::forward);
    connect(m_pReload, &QPushButton::clicked, m_pView, &QWebEngineView::reload);
    connect(m_pFullscreen, &QPushButton::clicked, this, &TovixExoWebpage::emitToggleFullscreen);

    m_pPanel->setVisible(m_psSettings->ShowControls);
    labelFullscreenButton();

    // An empty or invalid address loads nothing and leaves the view blank.
    const QUrl start = tovixWebPageUrl(m_psSettings->StartPage);
    if (start.isValid() && !start.isEmpty())
        m_pView->setUrl(start);
}

// The page is a child of the view and goes with it. Left to the base class, the children would go
// in order of creation, the profile ahead of the view.
TovixExoWebpage::~TovixExoWebpage()
{
    // The page goes before the profile it was made with.
    delete m_pView;
}

// Rereads only the panel's visibility; the start page and the host list are read once, in the
// constructor.
void TovixExoWebpage::applySettings()
{
    m_pPanel->setVisible(m_psSettings->ShowControls);
}

// The signal comes before the label: a host that changes its flag directly in the connected slot
// has done so by the time the label is read.
void TovixExoWebpage::emitToggleFullscreen()
{
    emit toggleFullscreen();
    labelFullscreenButton();
}

// The button names the state it leads to, not the present one; without a window it reads
// "Fullscreen".
void TovixExoWebpage::labelFullscreenButton()
{
    const bool bFull = m_pWindow != nullptr && m_pWindow->isFullscreen();
    m_pFullscreen->setText(bFull ? tr("Windowed") : tr("Fullscreen"));
}

// Left unaccepted, the double click goes on to the parent widget.
void TovixExoWebpage::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    pEvent->ignore();
}

void TovixExoWebpage::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
}

TabTovixExoWebpage::TabTovixExoWebpage(bool* pbShowControls, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixExoShowControlsTab(pbShowControls, tr("Webpage preferences"), QStringLiteral("qrc:/res/gui_pc_exo_webpage_overview.html"),
                              pParentTovixWidget, pParent)
{
}
