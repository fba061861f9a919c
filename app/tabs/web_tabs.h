#ifndef TOVIX_APP_TABS_WEB_TABS_H
#define TOVIX_APP_TABS_WEB_TABS_H

// Web-view pages of the main window: the information tab, the about page,
// the HTML result viewer and the news page.  All views use the web engine's
// default profile.  Each page has the same frame: an outer vertical layout
// holding an inner widget whose horizontal layout holds one or two group
// boxes, each with one web view.
//
// Outside addresses (the news page, the example result pages) are settings
// whose default is empty: nothing is fetched unless the user configured it.
// An address is a local file path (relative ones in the configuration
// folder), a compiled-in resource (":/res/..." or "qrc:/res/..."), or a URL
// with its scheme.  GUI thread only.

#include "app/widgets/info_tab.h"

#include <QString>
#include <QWidget>

class FileDownloader;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QUrl;
class QWebEngineDownloadItem;
class QWebEngineView;
struct tTovixAlgCore;

// URL of a page address ("" gives an empty URL).
QUrl tovixWebPageUrl(const QString& qAddress);

// The information tab: shows the information page of the visible module
// (InfoTab descriptors load their pages here).  The last one built is the
// one information view; it unregisters itself when it goes.
class InfoTabPage : public QWidget, public InfoTabView
{
public:
    explicit InfoTabPage(QWidget* pParent = nullptr);
    ~InfoTabPage() override;

    void loadInfoPage(const QString& qUrl) override;
    QWebEngineView* view() const { return m_pView; }

private:
    QWebEngineView* m_pView;
};

// "Credentials and License Agreement": the compiled-in about page.
class AboutTab : public QWidget
{
public:
    AboutTab(tTovixAlgCore* psCore, QWidget* pParent);
    QWebEngineView* view() const { return m_pView; }

private:
    QWebEngineView* m_pView;
};

// Two result views side by side ("Current" and "Previous result window"),
// each loading a chosen HTML file; the second can be hidden.
class HtmlResultTab : public QWidget
{
public:
    HtmlResultTab(tTovixAlgCore* psCore, QWidget* pParent);

    // Pages shown in the two views at construction (settings; empty: none).
    static QString firstExampleAddress;
    static QString secondExampleAddress;

    void activateSecondView(bool bOn);
    void loadFirstView();
    void loadSecondView();

    bool isDualView() const { return m_bDualView; }
    QWebEngineView* firstView() const { return m_pFirstView; }
    QWebEngineView* secondView() const { return m_pSecondView; }
    QGroupBox* secondBox() const { return m_pSecondBox; }
    QCheckBox* dualViewBox() const { return m_pDualViewBox; }
    QPushButton* firstLoadButton() const { return m_pLoadFirst; }
    QPushButton* secondLoadButton() const { return m_pLoadSecond; }

private:
    // Asks for an HTML file and loads it into the view.
    void loadInto(QWebEngineView* pView);

    tTovixAlgCore* m_psCore;
    bool m_bDualView = true;
    QWebEngineView* m_pFirstView;
    QWebEngineView* m_pSecondView;
    QGroupBox* m_pSecondBox;
    QCheckBox* m_pDualViewBox;
    QPushButton* m_pLoadFirst;
    QPushButton* m_pLoadSecond;
};

// The makers' news page.  A download started from a link of this page (and
// of no other view) is fetched, and a complete, successful reply is saved
// under the name the user chooses in the "Save link" dialog; a failed one is
// reported and nothing is saved.  One download at a time: a new one replaces
// the one before.
class NewsTab : public QWidget
{
public:
    NewsTab(tTovixAlgCore* psCore, QWidget* pParent);

    // The news page (a setting; empty: none).
    static QString newsPageAddress;

    // The web engine's download request (of any view: the profile is shared).
    void download(QWebEngineDownloadItem* pRequest);
    // Fetches the URL as the current download.
    void startDownload(const QUrl& url);
    // Offers the current download's bytes for saving.
    void saveFile();

    QWebEngineView* view() const { return m_pView; }
    FileDownloader* currentDownloader() const { return m_pDownloader; }

private:
    tTovixAlgCore* m_psCore;  // kept, not used
    QWebEngineView* m_pView;
    QString m_qDownloadPath;  // path part of the download's URL, decoded
    FileDownloader* m_pDownloader = nullptr;
};

#endif
