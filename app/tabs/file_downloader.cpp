#include "app/tabs/file_downloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace
{
// A server that stops sending ends the download after this long without data.
const int kTransferTimeoutMs = 60000;
} // namespace

FileDownloader::FileDownloader(const QUrl& url, QObject* pParent)
    : QObject(pParent), m_url(url), m_pManager(new QNetworkAccessManager(this))
{
    connect(m_pManager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_pManager->get(request);
}

void FileDownloader::fileDownloaded(QNetworkReply* pReply)
{
    pReply->setTextModeEnabled(false);
    m_data = pReply->readAll();
    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant announced = pReply->header(QNetworkRequest::ContentLengthHeader);
    // An HTTP error status says more than the error it causes.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
    {
        m_qFailure = QStringLiteral("HTTP status %1 %2")
                         .arg(status.toInt())
                         .arg(pReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    else if (pReply->error() != QNetworkReply::NoError)
    {
        m_qFailure = pReply->errorString();
    }
    else if (announced.isValid() && announced.toLongLong() != m_data.size())
    {
        m_qFailure = QStringLiteral("incomplete reply (%1 of %2 bytes)").arg(m_data.size()).arg(announced.toLongLong());
    }
    if (!m_qFailure.isEmpty())
        m_data.clear();  // nothing of a failed reply is ever offered
    m_bFinished = true;
    pReply->deleteLater();
    emit downloaded();
}
