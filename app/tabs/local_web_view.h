#ifndef TOVIX_APP_TABS_LOCAL_WEB_VIEW_H
#define TOVIX_APP_TABS_LOCAL_WEB_VIEW_H
// Web views for pages that must stay on this machine (task pages, result
// pages): a profile of the view's own (off the record) whose request
// interceptor lets only file: and qrc: addresses pass, plug-ins off, and
// local pages not allowed to reach remote addresses.  Nothing a page names
// (pictures, scripts, fonts, frames) is fetched from outside.
//
// Also the rules for which local files such a view, or the desktop's
// handler, may be given: a page named relative to a folder must stay below
// it; a result page must be an existing HTML file below its root.
// GUI thread only.

#include <QList>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineView;
class QWidget;

// Lets file: and qrc: requests pass and blocks every other; keeps what it
// passed and what it blocked for inspection.  A view with a wider rule
// derives and answers allows() itself.
class TovixLocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit TovixLocalOnlyInterceptor(QObject* pParent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    static bool allowed(const QUrl& url);
    virtual bool allows(const QUrl& url) const { return allowed(url); }
    const QList<QUrl>& refused() const { return m_refused; }
    const QList<QUrl>& passed() const { return m_passed; }

private:
    QList<QUrl> m_refused;
    QList<QUrl> m_passed;
};

// A view with its own profile under the rule above.  The profile is a child
// of the view and outlives its page (the page is deleted first).  The
// interceptor is returned through ppInterceptor when that is not null.
QWebEngineView* tovixLocalWebView(QWidget* pParent, TovixLocalOnlyInterceptor** ppInterceptor = nullptr);
// The same view under a wider rule; the view's profile takes pRule over.
QWebEngineView* tovixRuledWebView(QWidget* pParent, TovixLocalOnlyInterceptor* pRule);

// The page pcPage names relative to folder ('\' taken as '/') as a
// local-file URL; an empty URL for an empty or absolute name, a name with a
// scheme or drive (':'), a name leading out of the folder, or one not
// ending in ".html" or ".htm".  Whether the file exists is not checked.
QUrl tovixLocalPageBelow(const QString& folder, const QString& page);

// The local-file URL of path ('\' taken as '/') when it is an existing
// regular file named ".html" or ".htm" whose real location (links
// resolved) lies below root; otherwise an empty URL.
QUrl tovixExistingHtmlBelow(const QString& root, const QString& path);

// Whether a web view may be made in this process: the web views' engine
// refuses to start its sandbox as root and then ends the whole program, so
// as root a view is made only when the user switched the sandbox off
// explicitly (QTWEBENGINE_DISABLE_SANDBOX set, and not to "0").  Where this
// is false, a page shows its text or a message instead.
bool tovixWebViewsCanStart();

#endif
