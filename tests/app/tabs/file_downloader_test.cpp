// The downloader against a loopback HTTP server: only a complete, successful
// reply gives bytes.

#include "app/tabs/file_downloader.h"

#include "http_server_fixture.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace app_tabs_file_downloader_test {

namespace
{

// Every byte value, then a pattern: binary content a text mode would change.
QByteArray binaryBody(int iSize)
{
    // The first 256 bytes run from 0 to 255, with zero, CR and LF among them. The odd factor then
    // steps through all values in another order; byte 256 is 13. For 100000 bytes the product
    // stays below 800 million and fits an int.
    QByteArray bytes;
    for (int i = 0; i < iSize; ++i)
        bytes.append(static_cast<char>(i < 256 ? i : (i * 7919 + 13) & 0xFF));
    return bytes;
}

} // namespace

TEST(FileDownloader, OnlyACompleteSuccessfulReplyGivesBytes)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray body = binaryBody(100000);
    server.route("/x.bin", {200, body, "application/octet-stream", -1});
    server.route("/crlf.txt", {200, "a\r\nb\r\n", "text/plain", -1});
    // This reply has a body, so the case also shows that the bytes of an error page are not handed
    // out.
    server.route("/broken.bin", {500, "oops", "text/plain", -1});
    // The header announces 100000 bytes but the connection closes after 5000, so the part that
    // arrived must be dropped.
    server.route("/short.bin", {200, body, "application/octet-stream", 5000});

    struct Case
    {
        const char* path;
        bool ok;
        QByteArray bytes;
        const char* failure;  // part of the failure text
    };
    const Case cases[] = {
        {"/x.bin", true, body, ""},
        {"/crlf.txt", true, "a\r\nb\r\n", ""},
        {"/missing.bin", false, "", "404"},
        {"/broken.bin", false, "", "500"},
        {"/short.bin", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileDownloader downloader(server.url(c.path), nullptr);
        int iSignals = 0;
        // Connecting after construction is early enough: the server answers from this same event
        // loop, which runs only in the wait below.
        QObject::connect(&downloader, &FileDownloader::downloaded, [&] { ++iSignals; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.isFinished(); }, 60000));
        // The signal comes once for a failure as well, so a listener has to ask succeeded().
        EXPECT_EQ(iSignals, 1);
        EXPECT_EQ(downloader.succeeded(), c.ok) << downloader.failure().toStdString();
        EXPECT_EQ(downloader.downloadedData(), c.bytes);
        EXPECT_EQ(downloader.failure().isEmpty(), c.ok);
        EXPECT_TRUE(downloader.failure().contains(c.failure)) << downloader.failure().toStdString();
        // One request per downloader, with no second try after an error. The server counts unknown
        // paths too.
        EXPECT_EQ(server.requests(c.path), 1);
    }
}

TEST(FileDownloader, NoServerIsAFailure)
{
    // A port that was free a moment ago: nobody listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Read before closing, since a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    FileDownloader downloader(QUrl(QStringLiteral("http://127.0.0.1:%1/x.bin").arg(port)), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.isFinished(); }, 60000));
    EXPECT_FALSE(downloader.succeeded());
    EXPECT_FALSE(downloader.failure().isEmpty());
    EXPECT_TRUE(downloader.downloadedData().isEmpty());
}

}  // namespace app_tabs_file_downloader_test
