/*
 * Builds web views whose requests pass through one interceptor, and turns page names into
 * local-file URLs. tovixLocalWebView supplies the default rule and leaves the wiring of view,
 * profile, interceptor and page to tovixRuledWebView. Requests of that page then reach
 * interceptRequest, which asks the virtual allows(), so a derived rule steers both the blocking
 * and the two lists. The path functions need no view: one compares cleaned path text, the other
 * asks the file system.
 */
#include "app/tabs/local_web_view.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

TovixLocalOnlyInterceptor::TovixLocalOnlyInterceptor(QObject* pParent) : QWebEngineUrlRequestInterceptor(pParent) {}

bool TovixLocalOnlyInterceptor::allowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("file") || scheme == QLatin1String("qrc"));
}

void TovixLocalOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    const bool bAllowed = allows(url);
    (bAllowed ? m_passed : m_refused).append(url);
    if (!bAllowed)
        info.block(true);
}

namespace
{

// Deletes the page before the profile it was made with (both are children
// of the view; the profile was made first and would otherwise go first).
class TovixLocalWebView : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;
    ~TovixLocalWebView() override { delete page(); }
};

}  // namespace

QWebEngineView* tovixLocalWebView(QWidget* pParent, TovixLocalOnlyInterceptor** ppInterceptor)
{
    // Made without a parent because its owner, the profile, does not exist yet; tovixRuledWebView
    // sets it.
    auto* pInterceptor = new TovixLocalOnlyInterceptor();
    QWebEngineView* pView = tovixRuledWebView(pParent, pInterceptor);
    if (ppInterceptor != nullptr)
        *ppInterceptor = pInterceptor;
    return pView;
}

QWebEngineView* tovixRuledWebView(QWidget* pParent, TovixLocalOnlyInterceptor* pRule)
{
    auto* pView = new TovixLocalWebView(pParent);
    auto* pProfile = new QWebEngineProfile(pView);
    // The profile does not own an interceptor it is given; this parent link frees the rule
    // together with the profile.
    pRule->setParent(pProfile);
    pProfile->setUrlRequestInterceptor(pRule);
    // A page made without this profile would use the shared default one, and its requests would
    // miss the rule.
    auto* pPage = new QWebEnginePage(pProfile, pView);
    pPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    pPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    pView->setPage(pPage);
    return pView;
}

QUrl tovixLocalPageBelow(const QString& folder, const QString& pageName)
{
    QString page = pageName;
    page.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // Cleaning resolves ".." before the prefix test: with root "/srv/t", the name "a/../../x.html"
    // becomes "/srv/x.html" and is refused. The slash added to the root also refuses
    // "../t2/x.html".
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + page);
    const bool bHtmlName = page.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
                           page.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
    if (page.isEmpty() || QDir::isAbsolutePath(page) || page.contains(QLatin1Char(':')) || !bHtmlName ||
        !path.startsWith(root + QLatin1Char('/')))
        return QUrl();
    return QUrl::fromLocalFile(path);
}

QUrl tovixExistingHtmlBelow(const QString& root, const QString& pathName)
{
    QString path = pathName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo file(path);
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    // The canonical path of a file that does not exist is empty, which is how a missing file is
    // refused. The suffix is taken from the resolved name, so a link "a.html" to "b.txt" fails.
    const QString real = file.canonicalFilePath();
    const QString suffix = QFileInfo(real).suffix().toLower();
    if (path.isEmpty() || realRoot.isEmpty() || real.isEmpty() || !QFileInfo(real).isFile() ||
        (suffix != QLatin1String("html") && suffix != QLatin1String("htm")) ||
        !real.startsWith(realRoot + QLatin1Char('/')))
        return QUrl();
    return QUrl::fromLocalFile(real);
}

bool tovixWebViewsCanStart()
{
    const char* pcNoSandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    return ::geteuid() != 0 || (pcNoSandbox && *pcNoSandbox && std::strcmp(pcNoSandbox, "0") != 0);
}
