#include "app/tabs/web_tabs.h"

#include "app/layout/gui_layout_settings.h"
#include "app/tabs/file_downloader.h"
#include "app/widgets/file_chooser.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace
{

// The outer vertical layout holds an inner widget; its horizontal layout
// takes the group boxes.
QHBoxLayout* buildFrame(QWidget* pPage, QWidget** ppInner)
{
    QVBoxLayout* pOuter = new QVBoxLayout(pPage);
    QWidget* pInner = new QWidget(pPage);
    pOuter->addWidget(pInner);
    *ppInner = pInner;
    return new QHBoxLayout(pInner);
}

// A group box (not checkable) with one web view in its grid.
QWebEngineView* addViewBox(QWidget* pInner, QHBoxLayout* pRow, const QString& qTitle, double dZoom,
                           QGroupBox** ppBox = nullptr)
{
    QGroupBox* pBox = new QGroupBox(qTitle, pInner);
    pBox->setCheckable(false);
    QGridLayout* pGrid = new QGridLayout(pBox);
    QWebEngineView* pView = new QWebEngineView(pBox);
    pView->setZoomFactor(dZoom);
    pGrid->addWidget(pView, 0, 0);
    pRow->addWidget(pBox);
    if (ppBox)
        *ppBox = pBox;
    return pView;
}

void loadAddress(QWebEngineView* pView, const QString& qAddress)
{
    const QUrl url = tovixWebPageUrl(qAddress);
    if (url.isValid() && !url.isEmpty())
        pView->setUrl(url);
}

} // namespace

QUrl tovixWebPageUrl(const QString& qAddress)
{
    if (qAddress.isEmpty())
        return QUrl();
    if (qAddress.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + qAddress);
    // A single letter before ":" is a drive, not a scheme.
    const int iColon = qAddress.indexOf(QLatin1Char(':'));
    if (iColon > 1 && !qAddress.startsWith(QLatin1Char('/')))
        return QUrl(qAddress);
    // A relative file name is taken from the configuration folder.
    const bool bAbsolute = qAddress.startsWith(QLatin1Char('/')) || iColon == 1;
    return QUrl::fromLocalFile(bAbsolute ? qAddress : QString::fromUtf8(TovixAlgCoreGetConfigPath()) + qAddress);
}

// ------------------------------------------------------ information tab

InfoTabPage::InfoTabPage(QWidget* pParent) : QWidget(pParent)
{
    QWidget* pInner = nullptr;
    QHBoxLayout* pRow = buildFrame(this, &pInner);
    m_pView = addViewBox(pInner, pRow, QString(), static_cast<double>(tovixGuiLayout.zoomFactorInfoTab()));
    InfoTab::setInformationView(this);
}

InfoTabPage::~InfoTabPage()
{
    if (InfoTab::informationView() == this)
        InfoTab::setInformationView(nullptr);
}

void InfoTabPage::loadInfoPage(const QString& qUrl)
{
    m_pView->setUrl(QUrl(qUrl));
}

// ------------------------------------------------------------ about tab

AboutTab::AboutTab(tTovixAlgCore*, QWidget* pParent) : QWidget(pParent)
{
    QWidget* pInner = nullptr;
    QHBoxLayout* pRow = buildFrame(this, &pInner);
    m_pView = addViewBox(pInner, pRow, QStringLiteral("Credentials and License Agreement"), 1.0);
    m_pView->setUrl(QUrl(QStringLiteral("qrc:/res/abouttab.html")));
}

// ------------------------------------------------------ HTML result tab

QString HtmlResultTab::firstExampleAddress;
QString HtmlResultTab::secondExampleAddress;

HtmlResultTab::HtmlResultTab(tTovixAlgCore* psCore, QWidget* pParent) : QWidget(pParent), m_psCore(psCore)
{
    QWidget* pInner = nullptr;
    QHBoxLayout* pRow = buildFrame(this, &pInner);
    m_pFirstView = addViewBox(pInner, pRow, QStringLiteral("Current result window"), 1.0);
    m_pSecondView = addViewBox(pInner, pRow, QStringLiteral("Previous result window"), 1.0, &m_pSecondBox);

    QWidget* pBar = new QWidget(this);
    pBar->setMaximumHeight(36);
    QGridLayout* pGrid = new QGridLayout(pBar);
    m_pLoadFirst = new QPushButton(QStringLiteral("Load html file"), pBar);
    QLabel* pDualLabel = new QLabel(QStringLiteral("     Dual view:"), pBar);
    pDualLabel->setAlignment(Qt::AlignCenter);
    m_pDualViewBox = new QCheckBox(QStringLiteral("On"), pBar);
    m_pDualViewBox->setChecked(true);
    m_pLoadSecond = new QPushButton(QStringLiteral("Load html file for right view"), pBar);
    for (QPushButton* pButton : {m_pLoadFirst, m_pLoadSecond})
        pButton->setMinimumSize(200, 26);
    pGrid->addWidget(m_pLoadFirst, 0, 0);
    pGrid->addWidget(pDualLabel, 0, 1);
    pGrid->addWidget(m_pDualViewBox, 0, 2);
    pGrid->addWidget(m_pLoadSecond, 0, 6);
    pGrid->setColumnStretch(5, 1);
    layout()->addWidget(pBar);

    connect(m_pLoadFirst, &QPushButton::clicked, this, &HtmlResultTab::loadFirstView);
    connect(m_pDualViewBox, &QCheckBox::toggled, this, &HtmlResultTab::activateSecondView);
    connect(m_pLoadSecond, &QPushButton::clicked, this, &HtmlResultTab::loadSecondView);

    loadAddress(m_pFirstView, firstExampleAddress);
    loadAddress(m_pSecondView, secondExampleAddress);
    activateSecondView(true);
}

void HtmlResultTab::activateSecondView(bool bOn)
{
    m_bDualView = bOn;
    m_pSecondBox->setVisible(bOn);
    m_pLoadSecond->setVisible(bOn);
}

void HtmlResultTab::loadInto(QWebEngineView* pView)
{
    // With the system evaluation running, its result pages are where the
    // dialog starts.
    QString qStart;
    if (m_psCore && m_psCore->sMainParams.bSysevalEnabled && TovixAlgCoreGetGlobals()->pcSysEvalPath)
        qStart = QString::fromUtf8(TovixAlgCoreGetGlobals()->pcSysEvalPath);
    const QString qPath = tovixChooseOpenFile(this, QStringLiteral("Load file..."), qStart,
                                              QStringLiteral("Html files (*.html);;All files (*.*)"));
    if (!qPath.isEmpty())
        pView->setUrl(QUrl::fromLocalFile(qPath));
}

void HtmlResultTab::loadFirstView()
{
    loadInto(m_pFirstView);
}

void HtmlResultTab::loadSecondView()
{
    loadInto(m_pSecondView);
}

// ------------------------------------------------------------- news tab

QString NewsTab::newsPageAddress;

NewsTab::NewsTab(tTovixAlgCore* psCore, QWidget* pParent) : QWidget(pParent), m_psCore(psCore)
{
    QWidget* pInner = nullptr;
    QHBoxLayout* pRow = buildFrame(this, &pInner);
    m_pView = addViewBox(pInner, pRow, QStringLiteral("Latest news about ToVIX from the Zel team"), 1.1);
    // No browser plug-ins: the page comes from outside.
    m_pView->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    connect(m_pView->page()->profile(), &QWebEngineProfile::downloadRequested, this, &NewsTab::download);
    loadAddress(m_pView, newsPageAddress);
}

void NewsTab::download(QWebEngineDownloadItem* pRequest)
{
    // The profile is shared: requests of the other views (information pages,
    // result pages loaded from any file) arrive here too and are not acted
    // on.  The web engine's own item is never accepted; the file comes only
    // through the downloader, whose reply is checked.
    if (!pRequest)
        return;
    if (pRequest->page() != m_pView->page())
    {
        const QString qText = QStringLiteral("Download of \"%1\" ignored: it was not started from the news page.")
                                  .arg(pRequest->url().toString());
        TovixAlgCoreMessage(qText.toUtf8().constData(), TOVIX_MESSAGE_INFO);
        return;
    }
    startDownload(pRequest->url());
}

void NewsTab::startDownload(const QUrl& url)
{
    m_qDownloadPath = url.path(QUrl::FullyDecoded);
    if (m_pDownloader)
    {
        m_pDownloader->disconnect(this);
        m_pDownloader->deleteLater();
    }
    FileDownloader* pDownloader = new FileDownloader(url, this);
    m_pDownloader = pDownloader;
    connect(pDownloader, &FileDownloader::downloaded, this, [this, pDownloader] {
        if (pDownloader == m_pDownloader)
            saveFile();
    });
}

void NewsTab::saveFile()
{
    FileDownloader* pDownloader = m_pDownloader;
    if (!pDownloader || !pDownloader->isFinished())
        return;
    if (!pDownloader->succeeded())
    {
        const QString qText = QStringLiteral("Download of \"%1\" failed (%2); nothing was saved.")
                                  .arg(pDownloader->url().toString(), pDownloader->failure());
        TovixAlgCoreMessage(qText.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
        return;
    }
    const QFileInfo remembered(m_qDownloadPath);
    const QString qPath =
        tovixChooseSaveFile(this, QStringLiteral("Save link"), remembered.fileName(),
                            QStringLiteral("*.") + remembered.suffix() + QStringLiteral(";; *.*"));
    if (qPath.isEmpty())
        return;
    const QByteArray bytes = pDownloader->downloadedData();
    QSaveFile file(qPath);
    const bool bSaved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
                        file.commit();
    if (!bSaved)
    {
        const QString qText = QStringLiteral("Downloaded file \"%1\" could not be saved.").arg(qPath);
        TovixAlgCoreMessage(qText.toUtf8().constData(), TOVIX_MESSAGE_ERROR);
    }
}
