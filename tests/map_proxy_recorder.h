#ifndef TOVIX_TESTS_MAP_PROXY_RECORDER_H
#define TOVIX_TESTS_MAP_PROXY_RECORDER_H
// Every address a network access manager of the program asks a proxy for:
// each http(s) request (a map plugin's tile fetches among them) passes here
// before it leaves.  Install with
// QNetworkProxyFactory::setApplicationProxyFactory (Qt owns it from there).

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkProxyFactory>
#include <QUrl>

class MapProxyRecorder : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        QMutexLocker lock(&mutex);
        urls << query.url();
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
    QList<QUrl> recorded()
    {
        QMutexLocker lock(&mutex);
        return urls;
    }
    // The recorded addresses that are neither files nor loopback.
    QList<QUrl> outside()
    {
        QList<QUrl> list;
        for (const QUrl& url : recorded())
        {
            const QString host = url.host();
            if (!url.isLocalFile() && host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1") &&
                host != QLatin1String("::1"))
                list << url;
        }
        return list;
    }

private:
    QMutex mutex;
    QList<QUrl> urls;
};

#endif
