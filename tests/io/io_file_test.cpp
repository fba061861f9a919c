// The file device: loading WAV files per channel (including files that are
// short, empty, channel-less or missing), the wrapping frame read, the end of
// a single iteration, the io.ini section and the paced device loop.

#include "io/io_file.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace io_io_file_test {

namespace
{

std::string le16(int v)
{
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xff);
    s[1] = static_cast<char>((v >> 8) & 0xff);
    return s;
}

// 16-bit PCM WAV with the given channel count in the header and the
// interleaved samples.
std::string wavBytes(int iChannels, const std::vector<int16_t>& interleaved, int iRate = 44100)
{
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::string s = "RIFF" + littleEndian32(36 + dataBytes) + "WAVEfmt " + littleEndian32(16) + le16(1) +
                    le16(iChannels) + littleEndian32(static_cast<uint32_t>(iRate)) +
                    littleEndian32(static_cast<uint32_t>(iRate * iChannels * 2)) + le16(iChannels * 2) + le16(16) +
                    "data" + littleEndian32(dataBytes);
    for (int16_t v : interleaved)
        s += le16(v);
    return s;
}

// Stereo test signal: left n*3 - 500, right -(n*7) + 300 (distinct values).
std::vector<int16_t> stereoSignal(int iFrames)
{
    std::vector<int16_t> v;
    for (int n = 0; n < iFrames; n++)
    {
        v.push_back(static_cast<int16_t>(n * 3 - 500));
        v.push_back(static_cast<int16_t>(-(n * 7) + 300));
    }
    return v;
}

std::mutex g_requestsMutex;
std::vector<std::string> g_requests;

void collectRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_requestsMutex);
    g_requests.push_back(pcText);
}

std::vector<std::string> requests()
{
    std::lock_guard<std::mutex> lock(g_requestsMutex);
    return g_requests;
}

class IOFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
        {
            std::lock_guard<std::mutex> lock(g_requestsMutex);
            g_requests.clear();
        }
        TovixAlgCoreSetGuiRequestReceiver(&collectRequest);
    }
    void TearDown() override
    {
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }
    void writeIoIni(const std::string& text) { writeFileBytes(folder + "io.ini", text); }
    std::unique_ptr<IOFile> master(int iFrameshift = 16)
    {
        std::unique_ptr<IOFile> d(new IOFile(psRoot, psRootProfiler));
        d->configureMaster(iFrameshift, 44100.0f);
        return d;
    }
    // One frame of the device into its ring, read back from the ring.
    std::vector<std::vector<float>> frame(IOFile* d)
    {
        d->processFrame();
        std::vector<std::vector<float>> rows(static_cast<size_t>(d->iNumInputs),
                                             std::vector<float>(static_cast<size_t>(d->iFrameshift)));
        std::vector<float*> p;
        for (auto& r : rows)
            p.push_back(r.data());
        EXPECT_TRUE(d->readInputFromRingbuffer(p.data()));
        return rows;
    }

    QTemporaryDir m_dir;
    std::string folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

} // namespace

// The wrapping read: n == 2F wraps with the third frame (not the second);
// a file shorter than a frame wraps as often as needed without reading past
// its last sample.
TEST(IOFileRead, WrapsAsOftenAsNeeded)
{
    struct Case
    {
        int n;
        int F;
        int frames;
    };
    for (const Case c : {Case{32, 16, 5}, Case{5, 16, 3}, Case{1, 8, 2}, Case{17, 16, 4}})
    {
        SCOPED_TRACE("n=" + std::to_string(c.n) + " F=" + std::to_string(c.F));
        // Exactly n samples on the heap: a read past the end shows under the
        // address sanitizer.
        std::unique_ptr<float[]> samples(new float[static_cast<size_t>(c.n)]);
        for (int k = 0; k < c.n; k++)
            samples[static_cast<size_t>(k)] = static_cast<float>(k + 1);
        int pos = 0;
        long long total = 0;
        for (int f = 0; f < c.frames; f++)
        {
            std::vector<float> row(static_cast<size_t>(c.F), -1.0f);
            const long long before = total;
            const bool wrapped = IOFile::readWrapped(samples.get(), c.n, &pos, row.data(), c.F);
            total += c.F;
            for (int k = 0; k < c.F; k++)
                EXPECT_EQ(row[static_cast<size_t>(k)], static_cast<float>((before + k) % c.n + 1));
            // The frame that holds a sample index k*n (k >= 1) of the
            // endless sequence wraps.
            const long long lo = before > 0 ? before : 1;
            const long long hi = before + c.F - 1;
            EXPECT_EQ(wrapped, hi / c.n >= (lo + c.n - 1) / c.n) << "frame " << f;
        }
    }
}

TEST(IOFileRead, TimeSimulationSleep)
{
    EXPECT_EQ(IOFile::timeSimulationSleepUs(64, 2.0f, 44100.0f), 725);
    EXPECT_EQ(IOFile::timeSimulationSleepUs(64, 1.0f, 44100.0f), 1451);
    // A factor of 0 (the page admits it) sleeps as 0.01 does, not for ever.
    EXPECT_EQ(IOFile::timeSimulationSleepUs(64, 0.0f, 44100.0f), IOFile::timeSimulationSleepUs(64, 0.01f, 44100.0f));
    EXPECT_LT(IOFile::timeSimulationSleepUs(64, 0.0f, 44100.0f), 200000);
}

// A stereo file on two channels gives its channel 0 and 1; a third channel
// naming it reads channel 0 again.  The rows arrive as sample / 32768.
TEST_F(IOFileTest, ChannelsReadTheFileChannelModuloItsCount)
{
    writeFileBytes(folder + "in.wav", wavBytes(2, stereoSignal(40)));
    writeIoIni("FILE iNumChannelsIn = 3\nFILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"in.wav\"\n" +
               "FILE pcFileDir1 = \"" + folder + "\"\nFILE pcFileName1 = \"in.wav\"\n" + "FILE pcFileDir2 = \"" +
               folder + "\"\nFILE pcFileName2 = \"in.wav\"\n");
    auto d = master();
    ASSERT_EQ(d->init(), 0);
    ASSERT_EQ(d->iNumInputs, 3);
    EXPECT_EQ(d->channelSampleCount(0), 40);
    const std::vector<int16_t> sig = stereoSignal(40);
    int n0 = 0;
    for (int f = 0; f < 3; f++)
    {
        const auto rows = frame(d.get());
        for (int k = 0; k < 16; k++)
        {
            const int n = (n0 + k) % 40;
            EXPECT_EQ(rows[0][static_cast<size_t>(k)], sig[static_cast<size_t>(2 * n)] / 32768.0f);
            EXPECT_EQ(rows[1][static_cast<size_t>(k)], sig[static_cast<size_t>(2 * n + 1)] / 32768.0f);
            EXPECT_EQ(rows[2][static_cast<size_t>(k)], rows[0][static_cast<size_t>(k)]);
        }
        n0 += 16;
    }
}

// Bad files: the channel is not loaded, its row stays silent, nothing is
// read past an end; a missing file is reported at level 3 with its path.
TEST_F(IOFileTest, FilesThatCannotBePlayedAreReported)
{
    struct Case
    {
        const char* name;
        std::string bytes;  // "" = no file at all
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing", "", "Could not open wave file"},
        {"empty data chunk", wavBytes(2, {}), "holds no samples"},
        {"0 channels", wavBytes(0, {}), "Could not load wave file."},
        {"not a wave file", "garbage garbage garbage garbage garbage garbage", "Could not load wave file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "bad.wav";
        std::remove(path.c_str());
        if (!c.bytes.empty())
            writeFileBytes(path, c.bytes);
        writeIoIni("FILE iNumChannelsIn = 1\nFILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"bad.wav\"\n");
        MessageCapture messages;
        auto d = master();
        ASSERT_EQ(d->init(), 0);  // files never fail the device
        EXPECT_EQ(d->channelSampleCount(0), -1);
        EXPECT_EQ(d->channelSamples(0), nullptr);
        EXPECT_TRUE(messages.contains(c.message, c.bytes.empty() || c.message[0] == 'C' ? TOVIX_MESSAGE_ERROR : -1))
            << messages.dump();
        if (c.bytes.empty())
        {
            EXPECT_TRUE(messages.contains(path, TOVIX_MESSAGE_ERROR)) << messages.dump();
        }
        const auto rows = frame(d.get());
        EXPECT_EQ(rows[0], std::vector<float>(16, 0.0f));
    }
}

// A single iteration plays the file once: the frame with the last sample is
// filled up with zeros and still handed on while the device is active; only
// then are Stop (and with automatic shutdown Exit) posted and the device
// deactivated.  Without a loaded file it ends at the first frame instead of
// running on silence, with nothing handed on as active.
TEST_F(IOFileTest, SingleIterationEnds)
{
    struct Case
    {
        const char* name;
        int samples;   // of the file; 0: nothing loaded
        bool shutdown;
        int frames;    // frames handed on active, the last one ends the iteration
    };
    for (const Case c : {Case{"two whole frames of file", 32, false, 2}, Case{"with shutdown", 32, true, 2},
                         Case{"last frame filled up", 40, true, 3}, Case{"shorter than a frame", 5, false, 1},
                         Case{"nothing loaded", 0, true, 0}})
    {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(g_requestsMutex);
            g_requests.clear();
        }
        if (c.samples > 0)
            writeFileBytes(folder + "in.wav", wavBytes(2, stereoSignal(c.samples)));
        writeIoIni(std::string("FILE bSingleIteration = true\nFILE bAutomaticShutdown = ") +
                   (c.shutdown ? "true" : "false") + "\nFILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"" +
                   (c.samples > 0 ? "in.wav" : "") + "\"\n");
        auto d = master();
        ASSERT_EQ(d->init(), 0);
        std::vector<int> handedOn;  // processing-active flag of each frame the callback got
        d->frameCallback = [&handedOn](int iActive) { handedOn.push_back(iActive); };
        d->activate();
        const std::vector<int16_t> sig = stereoSignal(std::max(c.samples, 1));
        std::vector<std::string> expected = {"Tovix.System.Stop"};
        if (c.shutdown)
            expected.push_back("Tovix.System.Exit");
        for (int f = 0; f < std::max(c.frames, 1); f++)
        {
            EXPECT_TRUE(requests().empty()) << "frame " << f;
            const auto rows = frame(d.get());
            for (int k = 0; c.samples > 0 && k < 16; k++)
            {
                const int n = f * 16 + k;
                EXPECT_EQ(rows[0][static_cast<size_t>(k)],
                          n < c.samples ? sig[static_cast<size_t>(2 * n)] / 32768.0f : 0.0f)
                    << "frame " << f << " sample " << k;
            }
            d->deliverFrame();
        }
        EXPECT_EQ(requests(), expected);
        EXPECT_FALSE(d->isProcessingActive());
        const std::vector<int> active(static_cast<size_t>(c.frames), 1);
        EXPECT_EQ(handedOn, c.frames > 0 ? active : std::vector<int>{0});
    }
}

// The section written by the device reads back into a new device and is
// written the same.
TEST_F(IOFileTest, IniSectionRoundTrips)
{
    writeIoIni("FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 2.5\nFILE bStepwise = true\n"
               "FILE iNumChannelsIn = 2\nFILE pcFileDir1 = \"/some dir/\"\nFILE pcFileName1 = \"a b.wav\"\n");
    auto d = master();
    ASSERT_EQ(d->init(), 0);
    const QString text = d->writeIni();
    EXPECT_TRUE(text.contains("FILE fFactorFasterThanRealtime = 2.5\r\n"));
    EXPECT_TRUE(text.contains("FILE pcFileDir 1  = \"/some dir/\"\r\n"));
    EXPECT_TRUE(text.contains("FILE pcFileName 1 = \"a b.wav\"\r\n"));
    writeIoIni(text.toStdString());
    auto e = master();
    ASSERT_EQ(e->init(), 0);
    EXPECT_EQ(e->writeIni().toStdString(), text.toStdString());
}

// The started loop as master: each frame waits for the previous one to be
// processed (frame callback, then onFrameProcessed), and in stepwise pacing
// for a step request; destruction ends a loop that waits.
TEST_F(IOFileTest, LoopIsPacedByProcessedFramesAndSteps)
{
    writeFileBytes(folder + "in.wav", wavBytes(2, stereoSignal(100)));
    writeIoIni("FILE bStepwise = true\nFILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"in.wav\"\n");
    auto d = master();
    ASSERT_EQ(d->init(), 0);
    std::atomic<int> callbacks{0};
    std::atomic<bool> processing{true};
    IOFile* pd = d.get();
    // Set before the loop starts and never replaced while it runs.
    d->frameCallback = [&callbacks, &processing, pd](int) {
        callbacks.fetch_add(1);
        if (processing.load())
            pd->onFrameProcessed();
    };
    d->activate();
    d->start();
    // The first frame passes at once; each step releases one more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return callbacks.load() >= 1; }, 60000));
    EXPECT_EQ(callbacks.load(), 1);
    for (int k = 2; k <= 6; k++)
    {
        d->requestStep();
        ASSERT_TRUE(QTest::qWaitFor([&] { return callbacks.load() >= k; }, 60000));
        EXPECT_EQ(callbacks.load(), k);
    }
    // Free run from here on: frames follow as fast as they are processed.
    TovixAlgCoreFieldStore(&d->bStepwise, 0);
    d->requestStep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callbacks.load() >= 50; }, 60000));
    // A loop waiting for a processed frame that never comes still ends.
    processing.store(false);
    d.reset();
}

}  // namespace io_io_file_test
