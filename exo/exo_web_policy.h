#ifndef TOVIX_EXO_EXO_WEB_POLICY_H
#define TOVIX_EXO_EXO_WEB_POLICY_H
// Where the web page window may go: local files, the program's resources,
// and the hosts the user listed in the settings; nothing else is fetched.

#include <QStringList>
#include <QUrl>

// True for file: and qrc: addresses, and for http(s) addresses whose host
// equals a listed host (case-insensitive, no wildcard; an empty list allows
// no outside host). Anything that is not a valid address is refused.
bool exoWebUrlAllowed(const QUrl& url, const QStringList& allowedHosts);
// The hosts of a setting text: separated by blanks, commas or semicolons.
QStringList exoWebHostList(const QString& text);

#endif
