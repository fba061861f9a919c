// The ECG recorder device on a pseudo-terminal pair: the test plays the
// recorder on the master side (commands in, escaped frames out in random
// pieces), the device opens the slave side by its path.  The device runs
// as a slave at 500 Hz with frames of 32 samples; the test takes its frames
// from the input ring as the master's frame callback would.

#include "io/io_ecg_bt12.h"

#include "core/runtime/message.h"
#include "core_fixture.h"
#include "ecg_stream.h"
#include "pty_pair.h"
#include "test_support.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

std::string command(const unsigned char* pc, size_t n)
{
    return std::string(reinterpret_cast<const char*>(pc), n);
}

// CRC-16 with polynomial 0x1021, initial value 0xFFFF, no final inversion.
unsigned crc16(const std::string& s)
{
    unsigned crc = 0xFFFF;
    for (unsigned char c : s)
    {
        crc ^= static_cast<unsigned>(c) << 8;
        for (int k = 0; k < 8; k++)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

} // namespace

// The three commands carry the CRC of their body, low byte first.
TEST(EcgBt12, CommandsCarryTheirChecksum)
{
    const std::string commands[] = {command(IOEcgBt12::kInitCommand, sizeof IOEcgBt12::kInitCommand),
                                    command(IOEcgBt12::kStartCommand, sizeof IOEcgBt12::kStartCommand),
                                    command(IOEcgBt12::kStopCommand, sizeof IOEcgBt12::kStopCommand)};
    for (const std::string& c : commands)
    {
        const std::string body = c.substr(1, c.size() - 4);
        const unsigned crc = crc16(body);
        EXPECT_EQ(static_cast<unsigned char>(c[c.size() - 3]), crc & 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(c[c.size() - 2]), crc >> 8);
    }
}

// Init and start commands arrive at the recorder; frames sent in random
// pieces come out of the input ring as the known samples with the derived
// channels; the header values reach the page's getters; destruction sends
// the stop command.
TEST(EcgBt12, FramesOverAPseudoTerminal)
{
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "ECG pcPortName = \"" + pty.path + "\"\n"}}));
    MessageCapture messages;
    std::unique_ptr<IOEcgBt12> ecg(new IOEcgBt12(test.psRoot, test.psRootProfiler, 500.0f, 32.0f));
    ASSERT_EQ(ecg->init(), 0) << messages.dump();
    EXPECT_EQ(ecg->portName().toStdString(), pty.path);
    EXPECT_EQ(pty.readBytes(9), command(IOEcgBt12::kInitCommand, 9));
    ecg->start();
    EXPECT_EQ(pty.readBytes(8), command(IOEcgBt12::kStartCommand, 8));

    const int kFrames = 6;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(-16384, 15000);
    std::vector<std::vector<int>> measured;
    std::string stream;
    while (measured.size() < static_cast<size_t>(kFrames * 32))
    {
        std::vector<std::vector<int>> sets;
        for (int k = 0; k < 7; k++)
        {
            std::vector<int> set;
            for (int c = 0; c < 8; c++)
                set.push_back(value(rng));
            sets.push_back(set);
            measured.push_back(set);
        }
        stream += ecgstream::frame(sets, 75, 2, 0x3FF);
    }
    for (size_t p = 0; p < stream.size();)
    {
        const size_t n = std::uniform_int_distribution<size_t>(1, 60)(rng);
        pty.writeBytes(stream.substr(p, n));
        p += n;
    }
    std::vector<std::vector<float>> rows(12, std::vector<float>(32));
    std::vector<float*> pRows;
    for (auto& r : rows)
        pRows.push_back(r.data());
    for (int f = 0; f < kFrames; f++)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ecg->readInputFromRingbuffer(pRows.data()); }, 30000)) << f;
        for (int n = 0; n < 32; n++)
        {
            const std::vector<float> expected = ecgstream::channels(measured[static_cast<size_t>(f * 32 + n)]);
            for (int c = 0; c < 12; c++)
                ASSERT_EQ(rows[static_cast<size_t>(c)][static_cast<size_t>(n)], expected[static_cast<size_t>(c)])
                    << "frame " << f << " sample " << n << " channel " << c;
        }
    }
    EXPECT_EQ(ecg->pulse(), 75.0f);
    EXPECT_EQ(ecg->batteryLevel(), 2.0f);
    EXPECT_EQ(ecg->electrodesConnected(), 10);
    ecg.reset();
    EXPECT_EQ(pty.readBytes(8), command(IOEcgBt12::kStopCommand, 8));
}

// Refused configurations: a port that cannot be opened, with its name; a
// channel count the decoder cannot fill.
TEST(EcgBt12, InitFailures)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "ECG pcPortName = \"/nonexistent/ttyECG\"\n"}}));
    {
        MessageCapture messages;
        IOEcgBt12 ecg(test.psRoot, test.psRootProfiler, 500.0f, 32.0f);
        EXPECT_EQ(ecg.init(), -1);
        EXPECT_TRUE(messages.contains("ECG IO: Could not open the serial port /nonexistent/ttyECG", TOVIX_MESSAGE_ERROR))
            << messages.dump();
    }
    PtyPair pty;
    writeFileBytes(test.folder + "io.ini", "ECG pcPortName = \"" + pty.path + "\"\nECG iNumChannelsIn = 4\n");
    MessageCapture messages;
    IOEcgBt12 ecg(test.psRoot, test.psRootProfiler, 500.0f, 32.0f);
    EXPECT_EQ(ecg.init(), -1);
    EXPECT_TRUE(messages.contains("ECG IO: iNumChannelsIn = 4 is out of range (6..12).", TOVIX_MESSAGE_ERROR));
}

// The section the device writes, read back by a new device, is written the
// same; the port name and the channel count are in it.
TEST(EcgBt12, SectionRoundTrip)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "ECG pcPortName = \"/dev/pts/77\"\nECG iNumChannelsIn = 8\n"}}));
    IOEcgBt12 first(test.psRoot, test.psRootProfiler, 500.0f, 32.0f);
    first.readIni();
    const QString text = first.writeIni();
    EXPECT_NE(text.indexOf("ECG pcPortName = \"/dev/pts/77\"\r\n"), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("ECG iNumChannelsIn = 8\r\n"), -1);
    writeFileBytes(test.folder + "io.ini", text.toStdString());
    IOEcgBt12 second(test.psRoot, test.psRootProfiler, 500.0f, 32.0f);
    second.readIni();
    EXPECT_EQ(second.writeIni(), text);
}
