// Navigation rule of the web page window.

#include "exo/exo_web_policy.h"

#include <QRegularExpression>

bool exoWebUrlAllowed(const QUrl& url, const QStringList& allowedHosts)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc"))
        return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Compared in encoded form: an international name has to be listed in its "xn--" spelling to
    // match.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    for (const QString& allowed : allowedHosts)
        if (host == allowed.trimmed().toLower())
            return true;
    return false;
}

QStringList exoWebHostList(const QString& text)
{
    // A run of separators counts as one, so "a.org, b.org;" gives two hosts and a blank text an
    // empty list.
    return text.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
}
