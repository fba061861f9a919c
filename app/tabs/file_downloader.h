#ifndef TOVIX_APP_TABS_FILE_DOWNLOADER_H
#define TOVIX_APP_TABS_FILE_DOWNLOADER_H

// One download: a GET request for the URL, sent at construction on the
// downloader's own network access manager.  When the reply has finished,
// downloaded() is emitted; the bytes are offered only when the reply was
// complete and successful (no network error, an HTTP status of 2xx, as many
// bytes as announced), otherwise failure() says why and there are no bytes.
// Redirects are followed unless they lead from https to http.  GUI thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class FileDownloader : public QObject
{
    Q_OBJECT

public:
    FileDownloader(const QUrl& url, QObject* pParent);

    const QUrl& url() const { return m_url; }
    bool isFinished() const { return m_bFinished; }
    // Finished with a complete, successful reply.
    bool succeeded() const { return m_bFinished && m_qFailure.isEmpty(); }
    // Why the download failed ("" while running or after success).
    const QString& failure() const { return m_qFailure; }
    // Copy of the downloaded bytes (empty unless succeeded()).
    QByteArray downloadedData() const { return m_data; }

    // Takes the finished reply (connected to the manager's finished signal).
    void fileDownloaded(QNetworkReply* pReply);

signals:
    void downloaded();

private:
    QUrl m_url;
    QNetworkAccessManager* m_pManager;
    QByteArray m_data;
    QString m_qFailure;
    bool m_bFinished = false;
};

#endif
