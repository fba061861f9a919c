#ifndef TOVIX_APP_WIDGETS_INFO_TAB_H
#define TOVIX_APP_WIDGETS_INFO_TAB_H

// Information pages.  Every tab that names a compiled-in HTML page ("qrc:/res/
// gui_pc_" + module key + ".html") keeps an InfoTab descriptor of it; when the
// tab becomes visible the descriptor loads its page into the one information
// view of the main window.  Whether the page exists is decided once, at
// construction, by opening the resource.
//
// The information view is whatever implements InfoTabView and registered
// itself (the last one registered wins); the web-view page of the main window
// is one.  Without a registered view nothing is loaded.  GUI thread only.

#include <QString>

class InfoTabView
{
public:
    // Loads the page URL ("qrc:/res/...html").
    virtual void loadInfoPage(const QString& qUrl) = 0;

protected:
    ~InfoTabView() = default;
};

class InfoTab
{
public:
    // Page descriptor of the URL (a null or empty URL gives an unavailable one).
    explicit InfoTab(const QString& qUrl);

    const QString& url() const { return m_qUrl; }
    // Resource path ":" + the URL's text between its first and second ":"; empty
    // when the URL has no ":".
    const QString& resourcePath() const { return m_qResourcePath; }
    bool isAvailable() const { return m_bAvailable; }

    // When the page is available: loads it into the information view (if one is
    // registered) and returns true.  Otherwise loads nothing and returns false,
    // so the owning tab falls back to its owner's page.
    bool showInfoPage() const;

    // The information view; null clears it.  A view unregisters itself before
    // it is destroyed.
    static void setInformationView(InfoTabView* pView);
    static InfoTabView* informationView();

private:
    QString m_qUrl;
    QString m_qResourcePath;
    bool m_bAvailable = false;
};

#endif
