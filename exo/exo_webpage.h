#ifndef TOVIX_EXO_EXO_WEBPAGE_H
#define TOVIX_EXO_EXO_WEBPAGE_H
// The web page window of the extra window: a browser view with an optional
// panel of navigation buttons (back, reload, forward, fullscreen).
//
// Nothing outside is fetched unless the user asked for it: the start page is
// a setting ("Webpage StartPage") whose default is a page compiled into the
// program, plug-ins are
// off, and every request of the view (pages, pictures, scripts, frames) goes
// through an interceptor that lets only file:, qrc: and the hosts listed in
// a setting ("Webpage AllowedHosts", empty by default) pass
// (exoWebUrlAllowed).  The view has a profile of its own, so
// the rule does not reach the main window's web views.  GUI thread only.

#include "app/tabs/local_web_view.h"
#include "exo/exo_show_controls_tab.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;
class TovixExoWindow;
struct TovixExoWebpageSettings;

// Refuses every request whose address the navigation rule does not allow,
// and keeps the refused and the passed addresses for inspection.
class TovixExoWebInterceptor : public TovixLocalOnlyInterceptor
{
public:
    explicit TovixExoWebInterceptor(const QStringList& allowedHosts, QObject* pParent = nullptr);
    bool allows(const QUrl& url) const override;

private:
    QStringList m_allowedHosts;
};

class TovixExoWebpage : public QWidget
{
    Q_OBJECT
public:
    TovixExoWebpage(TovixExoWebpageSettings* psSettings, TovixExoWindow* pParent);
    ~TovixExoWebpage() override;


    void applySettings();

    QWebEngineView* view() const { return m_pView; }
    QWidget* controlPanel() const { return m_pPanel; }
    QPushButton* backButton() const { return m_pBack; }
    QPushButton* reloadButton() const { return m_pReload; }
    QPushButton* forwardButton() const { return m_pForward; }
    QPushButton* fullscreenButton() const { return m_pFullscreen; }
    const TovixExoWebInterceptor* interceptor() const { return m_pInterceptor; }

signals:
    void toggleFullscreen();

public slots:
    void emitToggleFullscreen();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void labelFullscreenButton();

    TovixExoWebpageSettings* m_psSettings;
    TovixExoWindow* m_pWindow;
    TovixExoWebInterceptor* m_pInterceptor;
    QWebEngineProfile* m_pProfile;
    QWebEngineView* m_pView;
    QWidget* m_pPanel;
    QPushButton* m_pBack;
    QPushButton* m_pReload;
    QPushButton* m_pForward;
    QPushButton* m_pFullscreen;
};

// Preferences of the web page window: whether the navigation panel is shown.
class TabTovixExoWebpage : public TovixExoShowControlsTab
{
public:
    TabTovixExoWebpage(bool* pbShowControls, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);
};

#endif
