// The EEG amplifier device against an amplifier played by a UDP socket on
// loopback: commands with their CRC, data datagrams re-blocked into frames,
// and datagrams that must be ignored.  The device is built directly as a
// slave (the I/O manager never creates it) at 256 Hz with frames of 256.

#include "io/io_demetec.h"

#include "core/runtime/message.h"
#include "core_fixture.h"
#include "test_support.h"

#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace io_io_demetec_test {

namespace
{

// Datagram k: channel c of frame f holds the 24-bit value
// (k * 17 + f) * 1000 - c * 50000 (two's complement, high byte first).
int sampleValue(int k, int f, int c)
{
    return (k * 17 + f) * 1000 - c * 50000;
}

QByteArray datagram(int k)
{
    QByteArray d(IODemetec::DATAGRAM_LENGTH, '\0');
    d[0] = 0x0E;
    d[1] = static_cast<char>(0x88);
    for (int f = 0; f < 17; f++)
        for (int c = 0; c < 24; c++)
        {
            const int v = sampleValue(k, f, c) & 0xFFFFFF;
            const int o = 10 + 82 * f + 27 * (c / 8) + 3 * (c % 8);
            d[o] = static_cast<char>(v >> 16);
            d[o + 1] = static_cast<char>(v >> 8);
            d[o + 2] = static_cast<char>(v);
        }
    return d;
}

} // namespace

TEST(Demetec, CommandsAndSampleCoding)
{
    // The CRC's standard check value, and the stop command.
    const std::string check = "123456789";
    EXPECT_EQ(ioDemetecCrc16(reinterpret_cast<const unsigned char*>(check.data()), 9), 0x31C3u);
    EXPECT_EQ(ioDemetecCommand(0), QByteArray("\x88\x01\x00\xA1\xCA", 5));
    // Sign extension of the 24-bit samples.
    QByteArray d(IODemetec::DATAGRAM_LENGTH, '\0');
    d[0] = 0x0E;
    d[1] = static_cast<char>(0x88);
    const unsigned char samples[3][3] = {{0x80, 0, 0}, {0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF}};
    for (int c = 0; c < 3; c++)
        for (int b = 0; b < 3; b++)
            d[10 + 3 * c + b] = static_cast<char>(samples[c][b]);
    std::vector<std::vector<float>> rows(24, std::vector<float>(17));
    std::vector<float*> p;
    for (auto& r : rows)
        p.push_back(r.data());
    ASSERT_TRUE(ioDemetecDecodeDatagram(d.constData(), d.size(), p.data()));
    EXPECT_EQ(rows[0][0], static_cast<float>(-8388608 / 1778.0));
    EXPECT_EQ(rows[1][0], static_cast<float>(-1 / 1778.0));
    EXPECT_EQ(rows[2][0], static_cast<float>(8388607 / 1778.0));
    EXPECT_FALSE(ioDemetecDecodeDatagram(d.constData(), d.size() - 1, p.data()));
    d[0] = 0x0F;
    EXPECT_FALSE(ioDemetecDecodeDatagram(d.constData(), d.size(), p.data()));
}

// The fake amplifier receives stop and start (sampling-frequency code 0 at
// the system's 256 Hz, reference 3: code 3); 16 datagrams give one frame of 256 samples of
// value / 1778; a short datagram and one from another address change
// nothing, and commands never go anywhere else.
TEST(Demetec, AmplifierOnLoopback)
{
    QUdpSocket amplifier;
    ASSERT_TRUE(amplifier.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "DemetecEeg bAutoStart = true\nDemetecEeg eSamplingFrequency = 0\n"
                                       "DemetecEeg eReferenceElectrode = 3\nDemetecEeg QHostAddress = 127.0.0.1\n"
                                       "DemetecEeg iPortHost = " +
                                           std::to_string(amplifier.localPort()) + "\n"}}));
    MessageCapture messages;
    std::unique_ptr<IODemetec> eeg(new IODemetec(test.psRoot, test.psRootProfiler, 256.0f, 256.0f));
    ASSERT_EQ(eeg->init(), 0) << messages.dump();
    EXPECT_EQ(eeg->startCode(), 3);
    eeg->start();
    std::vector<QByteArray> commands;
    QHostAddress client;
    quint16 clientPort = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (amplifier.hasPendingDatagrams())
            {
                QByteArray c(static_cast<int>(amplifier.pendingDatagramSize()), '\0');
                amplifier.readDatagram(c.data(), c.size(), &client, &clientPort);
                commands.push_back(c);
            }
            return commands.size() >= 2;
        },
        10000));
    EXPECT_EQ(commands[0], ioDemetecCommand(0));
    EXPECT_EQ(commands[1], ioDemetecCommand(3));

    // Ignored: a short datagram from the amplifier, a full one from another
    // address.
    amplifier.writeDatagram(datagram(99).left(1405), client, clientPort);
    stranger.writeDatagram(datagram(99), client, clientPort);
    for (int k = 0; k < 16; k++)
        amplifier.writeDatagram(datagram(k), client, clientPort);
    std::vector<std::vector<float>> rows(24, std::vector<float>(256));
    std::vector<float*> p;
    for (auto& r : rows)
        p.push_back(r.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return eeg->readInputFromRingbuffer(p.data()); }, 10000));
    int mismatches = 0;
    for (int n = 0; n < 256; n++)
        for (int c = 0; c < 24; c++)
            if (rows[static_cast<size_t>(c)][static_cast<size_t>(n)] !=
                static_cast<float>(sampleValue(n / 17, n % 17, c) / 1778.0))
                ++mismatches;
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(eeg->amplifierAddress(), QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(eeg->hostPort(), amplifier.localPort());
    eeg.reset();
}

// The section the device writes, read back by a new device, is written the
// same.
TEST(Demetec, SectionRoundTrip)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "DemetecEeg bAutoStart = false\nDemetecEeg eSamplingFrequency = 2\n"
                                       "DemetecEeg eReferenceElectrode = 4\nDemetecEeg QHostAddress = 10.0.0.7\n"
                                       "DemetecEeg QClientAddress = 10.0.0.8\nDemetecEeg iPortClient = 1234\n"
                                       "DemetecEeg iPortHost = 70000\n"}}));
    IODemetec first(test.psRoot, test.psRootProfiler, 256.0f, 256.0f);
    first.readIni();
    EXPECT_EQ(first.startCode(), 12);
    EXPECT_EQ(first.hostPort(), 70000 & 0xFFFF);
    const QString text = first.writeIni();
    EXPECT_NE(text.indexOf("      DemetecEeg QHostAddress                         =   10.0.0.7\r\n"), -1)
        << text.toStdString();
    writeFileBytes(test.folder + "io.ini", text.toStdString());
    IODemetec second(test.psRoot, test.psRootProfiler, 256.0f, 256.0f);
    second.readIni();
    EXPECT_EQ(second.writeIni(), text);
}

}  // namespace io_io_demetec_test
