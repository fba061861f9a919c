// Navigation rule of the web page window.

#include "exo/exo_web_policy.h"

#include <gtest/gtest.h>

namespace
{

struct WebUrlCase
{
    const char* pcUrl;
    bool bAllowed;
};

TEST(ExoWebPolicy, OnlyLocalAndListedHosts)
{
    // Comma and semicolon both separate entries, blanks around a name are trimmed, and the empty
    // piece after the last semicolon is dropped; letter case stays as typed.
    const QStringList hosts = exoWebHostList(QStringLiteral(" intranet.example, Docs.Example;  "));
    ASSERT_EQ(hosts, QStringList({"intranet.example", "Docs.Example"}));
    // The host must match a whole entry, ignoring case and port: DOCS.example:8080 passes, while a
    // listed name that only begins a longer host, or stands in the query or path, does not.
    const WebUrlCase cases[] = {
        {"file:///usr/share/tovix/start.html", true},
        {"qrc:/res/gui_pc_exo_webpage_overview.html", true},
        {"https://intranet.example/page", true},
        {"http://DOCS.example:8080/x", true},
        {"https://outside.example/", false},
        {"https://intranet.example.evil.test/", false},
        {"https://evil.test/?intranet.example", false},
        {"https://user@evil.test/intranet.example", false},
        {"ftp://intranet.example/", false},
        {"data:text/html,<b>x</b>", false},
        {"javascript:alert(1)", false},
        {"https:///nohost", false},
        {"", false},
    };
    for (const WebUrlCase& c : cases)
        EXPECT_EQ(exoWebUrlAllowed(QUrl(QString::fromUtf8(c.pcUrl)), hosts), c.bAllowed) << c.pcUrl;
    // An empty list admits no web host; it does not mean "no restriction".
    EXPECT_FALSE(exoWebUrlAllowed(QUrl(QStringLiteral("https://intranet.example/")), QStringList()));
    EXPECT_TRUE(exoWebHostList(QString()).isEmpty());
}

}  // namespace
