// The I/O manager over a real core with the file device as master: the whole
// frame road in both processing modes, io.ini written and read back, the
// processing thread's rings and latency, plot capture and frame holds.

#include "io/io_manager.h"

#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "core/top/measrec_top.h"
#include "io/io_abstract.h"
#include "io/io_file.h"
#include "io/io_signal_mapper.h"
#include "io/io_types.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"
#include "core_fixture.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <QStringList>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace io_io_manager_test {

namespace
{

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 60000);
}

std::string le16(int v)
{
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xff);
    s[1] = static_cast<char>((v >> 8) & 0xff);
    return s;
}

// Stereo 16-bit PCM at 44.1 kHz.
std::string stereoWav(const std::vector<int16_t>& interleaved)
{
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::string s = "RIFF" + littleEndian32(36 + dataBytes) + "WAVEfmt " + littleEndian32(16) + le16(1) + le16(2) +
                    littleEndian32(44100) + littleEndian32(44100 * 4) + le16(4) + le16(16) + "data" +
                    littleEndian32(dataBytes);
    for (int16_t v : interleaved)
        s += le16(v);
    return s;
}

// What the recording core saw in its audio input rows, frame after frame.
std::mutex g_recordMutex;
std::vector<float> g_left;
std::vector<float> g_right;
std::atomic<int> g_frames{0};

void recordingCore(tTovixAlgCore* psCore)
{
    const int F = psCore->sMainParams.iFrameshift;
    {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        g_left.insert(g_left.end(), psCore->sMainSignals.ppfAudioIn[0], psCore->sMainSignals.ppfAudioIn[0] + F);
        g_right.insert(g_right.end(), psCore->sMainSignals.ppfAudioIn[1], psCore->sMainSignals.ppfAudioIn[1] + F);
    }
    g_frames.fetch_add(1);
}

std::mutex g_requestMutex;
std::vector<std::string> g_requests;

void collectRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_requestMutex);
    g_requests.push_back(pcText);
}

std::string withoutDateLines(const QString& text)
{
    QStringList lines = text.split("\r\n");
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith("% Date of generation:") ||
                                          l.startsWith("% Time of generation:");
                               }),
                lines.end());
    return lines.join("\r\n").toStdString();
}

const int kF = 64;
const int kFileFrames = 64 * 200 + 17;

class IoManagerFileTest : public ::testing::Test
{
protected:
    void start(bool bMultiThreaded, const std::string& extraIo = "", bool bSingleIteration = true)
    {
        folder.clear();
        ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 2\n"
                                                   "iNumHeadphoneOut = 2\n"}}));
        folder = test.folder;
        for (int n = 0; n < kFileFrames; n++)
        {
            // Distinct values over the whole 16-bit range, both signs.
            signal.push_back(static_cast<int16_t>((n * 37) % 65536 - 32768));
            signal.push_back(static_cast<int16_t>(32767 - (n * 53) % 65536));
        }
        writeFileBytes(folder + "in.wav", stereoWav(signal));
        writeFileBytes(folder + "io.ini", std::string("bPortaudioEnabled = false\neMasterIOType = FILE\n") +
                                              "bIsMultiThreaded = " + (bMultiThreaded ? "true" : "false") +
                                              "\nFILE iNumChannelsIn = 2\n"
                                              "FILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"in.wav\"\n"
                                              "FILE pcFileDir1 = \"" + folder + "\"\nFILE pcFileName1 = \"in.wav\"\n"
                                              "FILE bSingleIteration = " + (bSingleIteration ? "true" : "false") +
                                              "\n" + extraIo);
        {
            std::lock_guard<std::mutex> lock(g_recordMutex);
            g_left.clear();
            g_right.clear();
        }
        g_frames.store(0);
        {
            std::lock_guard<std::mutex> lock(g_requestMutex);
            g_requests.clear();
        }
        TovixAlgCoreSetGuiRequestReceiver(&collectRequest);
    }
    void TearDown() override { TovixAlgCoreSetGuiRequestReceiver(nullptr); }
    void onePass(bool bMulti, int iMinLatency = 3);

    TestCore test;
    std::string folder;
    std::vector<int16_t> signal;
};

} // namespace

// One pass of a stereo file through the whole road in both modes: the core's
// input rows receive the file bit-exactly (sample / 32768), frame after frame
// without a gap, every sample of it: the last 17 samples in a frame filled
// up with zeros, which ends the iteration and is processed like the others;
// no frame is lost; exactly one Stop request; the latency line of the mode.
void IoManagerFileTest::onePass(bool bMulti, int iMinLatency)
{
    {
        start(bMulti, "iMinLatencyInFrames = " + std::to_string(iMinLatency) + "\n");
        MessageCapture messages;
        {
            IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
            ASSERT_EQ(io.init(), 0) << messages.dump();
            EXPECT_EQ(io.isMultiThreaded(), bMulti);
            io.setCoreProcess(&recordingCore);
            setRealtimeProcessing(&io, true);
            io.startIOs();
            ASSERT_TRUE(waitFor([&] { return !io.master()->isProcessingActive() && g_frames.load() >= 201; }));
            // Whatever was still in the rings has been processed by now.
            if (bMulti)
            {
                ASSERT_TRUE(waitFor([&] { return io.framesRun() >= 201; }));
            }
            EXPECT_EQ(io.lostFrames(), 0);
            setRealtimeProcessing(&io, false);
        }
        EXPECT_EQ(g_frames.load(), 201);
        std::lock_guard<std::mutex> lock(g_recordMutex);
        ASSERT_EQ(g_left.size(), 201u * kF);
        int mismatches = 0;
        for (size_t n = 0; n < g_left.size(); n++)
        {
            const bool bInFile = n < static_cast<size_t>(kFileFrames);
            if (g_left[n] != (bInFile ? signal[2 * n] / 32768.0f : 0.0f) ||
                g_right[n] != (bInFile ? signal[2 * n + 1] / 32768.0f : 0.0f))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
        {
            std::lock_guard<std::mutex> rl(g_requestMutex);
            EXPECT_EQ(g_requests, std::vector<std::string>{"Tovix.System.Stop"});
        }
        EXPECT_EQ(messages.count("Frame lost", TOVIX_MESSAGE_WARNING) +
                      messages.count("Frames lost", TOVIX_MESSAGE_WARNING),
                  0)
            << messages.dump();
        const std::string latencyLine =
            !bMulti ? "ToVIX buffer latency: 0 frames / 0.00 ms."
                    : (iMinLatency == 3 ? "ToVIX buffer latency: 2 frames / 2.90 ms."
                                        : "ToVIX buffer latency: 64 frames / 92.88 ms.");
        EXPECT_EQ(messages.count(latencyLine), 1) << messages.dump();
        EXPECT_EQ(messages.count("Overall input output latency not available."), 1);
        EXPECT_EQ(messages.count("0 Frames lost.", TOVIX_MESSAGE_INFO), bMulti ? 1 : 0);
        EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
    }
}

TEST_F(IoManagerFileTest, OnePassOfTheFileReachesTheCoreExactlyMultithreaded)
{
    onePass(true);
}

TEST_F(IoManagerFileTest, OnePassOfTheFileReachesTheCoreExactlySingleThreaded)
{
    onePass(false);
}

// With a buffer latency of 65 frames the file master runs up to 65 frames
// ahead of the processing: the frames still queued when the file wraps keep
// their own processing-active flag, so the core still gets every frame of
// the pass, and none counts as lost.
TEST_F(IoManagerFileTest, OnePassOfTheFileReachesTheCoreExactlyWithTheMasterFarAhead)
{
    onePass(true, 65);
}

// The looping file in the multithreaded free run, with the buffer latency
// the master may run ahead by, ended by the manager's destruction while
// frames run: what the core received is the looped file from its start,
// frame after frame, none lost, none doubled, none out of order, and no
// frame counts as lost.  Parameter: iMinLatencyInFrames.
class IoManagerShutDownTest : public IoManagerFileTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(IoManagerShutDownTest, AShutDownInTheMiddleOfARunLeavesTheCoreAnUnbrokenStream)
{
    start(true, "iMinLatencyInFrames = " + std::to_string(GetParam()) + "\n", false);
    MessageCapture messages;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        io.setCoreProcess(&recordingCore);
        setRealtimeProcessing(&io, true);
        io.startIOs();
        // Past the end of the file twice: the wraps are inside the stream.
        ASSERT_TRUE(waitFor([&] { return g_frames.load() >= 450; }));
        EXPECT_EQ(io.lostFrames(), 0);
    }
    std::lock_guard<std::mutex> lock(g_recordMutex);
    ASSERT_EQ(g_left.size(), static_cast<size_t>(g_frames.load()) * kF);
    int mismatches = 0;
    for (size_t n = 0; n < g_left.size(); n++)
    {
        const size_t k = n % static_cast<size_t>(kFileFrames);
        if (g_left[n] != signal[2 * k] / 32768.0f || g_right[n] != signal[2 * k + 1] / 32768.0f)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(messages.count("Frame lost", TOVIX_MESSAGE_WARNING) +
                  messages.count("Frames lost", TOVIX_MESSAGE_WARNING),
              0)
        << messages.dump();
}

INSTANTIATE_TEST_SUITE_P(Latencies, IoManagerShutDownTest, ::testing::Values(1, 3, 65));

namespace
{

// A pass-through core whose frames wait at a gate the test opens: a slow
// core, as slow as the test wants, without any clock.
std::mutex g_gateMutex;
std::condition_variable g_gateChanged;
bool g_gateOpen = true;
std::atomic<bool> g_waitingAtGate{false};

void setGate(bool bOpen)
{
    {
        std::lock_guard<std::mutex> lock(g_gateMutex);
        g_gateOpen = bOpen;
    }
    g_gateChanged.notify_all();
}

void gatedRecordingCore(tTovixAlgCore* psCore)
{
    {
        std::unique_lock<std::mutex> lock(g_gateMutex);
        g_waitingAtGate.store(!g_gateOpen);
        g_gateChanged.wait(lock, [] { return g_gateOpen; });
        g_waitingAtGate.store(false);
    }
    recordingCore(psCore);
}

// The message limiters' clock, moved by the test only.
std::atomic<int64_t> g_limiterNs{1000000000};

int64_t limiterClock()
{
    return g_limiterNs.load();
}

} // namespace

// A core slower than the device, then recovering, in the multithreaded mode.
// The test thread is the master's thread: it reads the file frames and calls
// the frame callback itself; the core waits at a gate for as long as the
// test keeps it closed.
//  - Lost frames: the three frames of buffer latency arrive (silence), the
//    fourth is lost and reported at once ("1 Frame lost."); further losses
//    are counted without a message until the callback 689 frames (one
//    second) after the first report, which reports the running total.
//  - Input overflow: the input ring holds 690 frames; with the core holding
//    one frame every further frame beyond 689 overflows.  The message is
//    rate-limited: the first at once, the next one second later on the
//    limiters' clock with the number held back.
//  - Recovery: once the gate opens the backlog is processed in order (the
//    frames that overflowed process what their ring slots still held, the
//    frames of one ring length earlier); then every frame is exchanged
//    again, none is lost, the latency is unchanged, and the core receives
//    the file's frames in order without a gap.  The stop reports the total.
TEST_F(IoManagerFileTest, SlowCoreLosesFramesOverflowsAndRecovers)
{
    start(true, "", false);
    const int kRingFrames = 44160 / kF;  // 690
    const int kRateFrames = 44100 / kF;  // 689
    MessageCapture messages;
    TovixAlgCoreMessageSetClock(&limiterClock);
    setGate(false);
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        // Opens the gate and restores the clock before the manager goes,
        // also when an assertion ends the test early.
        struct Restore
        {
            ~Restore()
            {
                setGate(true);
                TovixAlgCoreMessageSetClock(nullptr);
            }
        } restore;
        ASSERT_EQ(io.init(), 0) << messages.dump();
        IOAbstract* pMaster = io.master();
        IOFile* pFile = dynamic_cast<IOFile*>(pMaster);
        ASSERT_NE(pFile, nullptr);
        io.setCoreProcess(&gatedRecordingCore);
        setRealtimeProcessing(&io, true);
        io.startProcessingThread();
        int iCall = 0;
        auto frame = [&] {
            pFile->processFrame();
            io.processFrameMultiThreaded(pMaster->isProcessingActive() ? 1 : 0);
            ++iCall;
        };
        auto lostReports = [&] {
            return messages.count("Frame lost.", TOVIX_MESSAGE_WARNING) +
                   messages.count("Frames lost.", TOVIX_MESSAGE_WARNING);
        };
        const char* kOverflow = "Input frame lost / buffer overflow!";

        // The processing side takes the first frame and holds it at the gate.
        frame();
        ASSERT_TRUE(waitFor([] { return g_waitingAtGate.load(); }));
        frame();
        frame();
        EXPECT_EQ(io.lostFrames(), 0);
        EXPECT_EQ(lostReports(), 0);
        frame();  // call 4: nothing processed yet
        EXPECT_EQ(io.lostFrames(), 1);
        EXPECT_EQ(messages.count("1 Frame lost.", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        while (iCall < 3 + kRateFrames)
            frame();
        EXPECT_EQ(lostReports(), 1);
        EXPECT_EQ(io.lostFrames(), kRateFrames);
        // The input ring is full with 689 frames waiting beside the held
        // one: calls 691 and 692 overflowed, one message.
        EXPECT_EQ(messages.count(kOverflow, TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        frame();  // one second of frames after the first report
        EXPECT_EQ(io.lostFrames(), kRateFrames + 1);
        EXPECT_EQ(messages.count("690 Frames lost.", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        EXPECT_EQ(lostReports(), 2);
        // Overflows at calls 691, 692, 693: one message, two held back.
        EXPECT_EQ(iCall, kRingFrames + 3);
        EXPECT_EQ(messages.count(kOverflow, TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        g_limiterNs.fetch_add(1000000000);
        frame();
        EXPECT_EQ(messages.count(kOverflow, TOVIX_MESSAGE_WARNING), 2);
        EXPECT_EQ(messages.count("(2 similar messages suppressed)", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        const int iLostBeforeRecovery = io.lostFrames();
        EXPECT_EQ(iLostBeforeRecovery, iCall - 3);
        EXPECT_EQ(lostReports(), 2);

        // Recovery: the backlog first, then frame by frame.
        setGate(true);
        ASSERT_TRUE(waitFor([&] { return io.framesRun() == iCall; }));
        const int iRecovered = iCall;
        for (int k = 0; k < 300; k++)
        {
            frame();
            ASSERT_TRUE(waitFor([&] { return io.framesRun() == iCall; }));
        }
        EXPECT_EQ(io.lostFrames(), iLostBeforeRecovery);
        EXPECT_EQ(lostReports(), 2);
        EXPECT_EQ(io.latencyCount(), 3);
        EXPECT_EQ(g_frames.load(), iCall);

        // What the core received: frame k of the file loop is samples
        // k*64 .. k*64+63 modulo the file length.
        std::lock_guard<std::mutex> lock(g_recordMutex);
        ASSERT_EQ(g_left.size(), static_cast<size_t>(iCall) * kF);
        auto fileFrameOfCall = [&](int k) {
            if (k >= kRingFrames && k < iRecovered)
                return k - kRingFrames;  // overflowed: the slot's earlier frame
            return k;
        };
        int mismatches = 0;
        for (int k = 0; k < iCall; k++)
            for (int j = 0; j < kF; j++)
            {
                const size_t n = static_cast<size_t>(fileFrameOfCall(k)) * kF + j;
                const size_t m = n % static_cast<size_t>(kFileFrames);
                const size_t r = static_cast<size_t>(k) * kF + j;
                if (g_left[r] != signal[2 * m] / 32768.0f || g_right[r] != signal[2 * m + 1] / 32768.0f)
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
        setRealtimeProcessing(&io, false);
        EXPECT_EQ(messages.count(std::to_string(iLostBeforeRecovery) + " Frames lost.", TOVIX_MESSAGE_WARNING), 1)
            << messages.dump();
    }
}

// The end of a run waits for the frames in flight: after the devices are
// deactivated, frames already handed to the processing thread (held here at
// the core's gate) keep the wait open; once the core has taken them all, it
// ends, and every frame handed over was processed.
TEST_F(IoManagerFileTest, FramesInFlightAreProcessedBeforeTheWaitEnds)
{
    start(true, "", false);
    MessageCapture messages;
    setGate(false);
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        struct Restore
        {
            ~Restore() { setGate(true); }
        } restore;
        ASSERT_EQ(io.init(), 0) << messages.dump();
        IOFile* pFile = dynamic_cast<IOFile*>(io.master());
        ASSERT_NE(pFile, nullptr);
        io.setCoreProcess(&gatedRecordingCore);
        setRealtimeProcessing(&io, true);
        io.startProcessingThread();
        for (int k = 0; k < 5; k++)
        {
            pFile->processFrame();
            io.processFrameMultiThreaded(io.master()->isProcessingActive() ? 1 : 0);
        }
        ASSERT_TRUE(waitFor([] { return g_waitingAtGate.load(); }));
        io.deactivateDevices();
        EXPECT_FALSE(io.master()->isProcessingActive());
        // Five frames in flight, the first held at the gate: not done.
        EXPECT_FALSE(io.waitForFramesInFlight(20));
        std::atomic<bool> bDone{false};
        std::thread waiter([&] { bDone.store(io.waitForFramesInFlight(60000)); });
        setGate(true);
        waiter.join();
        EXPECT_TRUE(bDone.load());
        EXPECT_EQ(io.framesRun(), 5);
        EXPECT_EQ(g_frames.load(), 5);
        setRealtimeProcessing(&io, false);
    }
}

// io.ini as the manager writes it, read by a new manager and written again,
// is the same apart from the date and time lines; the top-section keys and
// the forced-off device types are in it.
TEST_F(IoManagerFileTest, IniTextRoundTripsThroughANewManager)
{
    start(true, "iMinLatencyInFrames = 4\nbNiEnabled = true\nInput fGain File 1 AudioIn 0 = -12\n"
                "Input bActive File 1 AudioIn 0 = true\nOutput qAlias HpOut 1 = \"right ear\"\n");
    QString first;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0);
        first = io.generateIniText();
    }
    const std::string s = first.toStdString();
    EXPECT_NE(s.find("\r\niMinLatencyInFrames = 4\r\n"), std::string::npos);
    EXPECT_NE(s.find("\r\nbNiEnabled          = false\r\n"), std::string::npos);
    EXPECT_NE(s.find("\r\neMasterIOType       = FILE\r\n"), std::string::npos);
    EXPECT_NE(s.find("FILE bSingleIteration          = true\r\n"), std::string::npos);
    EXPECT_NE(s.find("Input fGain      File 1         AudioIn 0    = -12\r\n"), std::string::npos);
    EXPECT_NE(s.find("% Signalmapper Output\r\n"), std::string::npos);
    writeFileBytes(folder + "io.ini", s);
    IOManager again(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(again.init(), 0);
    EXPECT_EQ(withoutDateLines(again.generateIniText()), withoutDateLines(first));
    EXPECT_NEAR(again.inputMapper()->cellGain(0, 1), std::pow(10.0, -12.0 / 20.0), 0.26 * 1e-6);
}

// Every key of the top section, given a value unlike the one it has, comes
// back through the manager's text and a new manager's init.  The switches
// that choose the devices keep the file master of this run (the devices'
// own keys are walked by the device tests).
TEST_F(IoManagerFileTest, EveryTopSectionKeyRoundTripsThroughANewManager)
{
    start(true);
    const tTovixAlgCoreParamTable* psTable = IOManager::paramTable();
    for (int k = 0; k < psTable->iNumParams; ++k)
        EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&psTable->psParams[k])) << psTable->psParams[k].pcKey;
    IOManager writer(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(writer.init(), 0);
    setParamTestValues(psTable, &writer, 1.0f, 1,
                       {{"bPortaudioEnabled", 0}, {"bFileEnabled", 1}, {"bUdpEnabled", 0}, {"bEcgEnabled", 0},
                        {"bAsyncGpsEnabled", 0}, {"bNiEnabled", 0}, {"bGtecEnabled", 0}, {"bDemetecEnabled", 0}},
                       {{"eMasterIOType", "FILE"}});
    const QString text = writer.generateIniText();
    writeFileBytes(folder + "io.ini", text.toStdString());
    IOManager reader(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(reader.init(), 0);
    const QStringList differences = paramDifferences(psTable, &writer, &reader, 1.0f, 1);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(withoutDateLines(reader.generateIniText()), withoutDateLines(text));
}

// Configurations the manager refuses, each with its messages.
TEST_F(IoManagerFileTest, RefusedConfigurations)
{
    struct Case
    {
        const char* io;
        std::vector<const char*> messages;
    };
    const std::vector<Case> cases = {
        {"eMasterIOType = ECG\nbEcgEnabled = true\nbPortaudioEnabled = false\n"
         "ECG pcPortName = /nonexistent/tovix_tty\n",
         {"Could not open the serial port /nonexistent/tovix_tty", "IOManager: Master initialization failed."}},
        {"eMasterIOType = FILE\n", {"IOManager: IO_PA as slave not implemented yet.", "IOManager: Sanity check failed."}},
        {"eMasterIOType = pa\nbPortaudioEnabled = false\n",
         {"IOManager: Master IO module (portaudio) is set, but not enabled."}},
        {"eMasterIOType = NI\nbNiEnabled = true\nbPortaudioEnabled = false\n",
         {"IOManager: Master IO module (ni) is set, but not enabled.", "IOManager: Master initialization failed."}},
    };
    ASSERT_TRUE(test.start({{"parameters.ini", "iNumAudioIn = 2\n"}}));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.io);
        writeFileBytes(test.folder + "io.ini", c.io);
        MessageCapture messages;
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        EXPECT_EQ(io.init(), -1);
        for (const char* m : c.messages)
            EXPECT_TRUE(messages.contains(m, TOVIX_MESSAGE_ERROR)) << m << "\n" << messages.dump();
    }
}

// Ring geometry of the processing thread and its latency rules: output
// trails input by the minimum latency (silence first); while growth is
// allowed a missing frame grows the latency up to the maximum, afterwards it
// is lost and acquired with the next frame.
TEST(IoWorker, RingsAndLatency)
{
    EXPECT_EQ(Worker::ringLength(44100, 64, 64), 44160);
    EXPECT_EQ(Worker::ringLength(100, 64, 64), 128);
    EXPECT_EQ(Worker::ringLength(0, 64, 32), 256);
    EXPECT_EQ(Worker::ringLength(100, 64, 48), 64 * 48 * 1);

    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\n"}}));
    Worker w(nullptr, nullptr, test.core.get(), 1, 1, 64, 64, 44100, 3, 5, false);
    ASSERT_TRUE(w.isAllocated());
    std::vector<float> in(64, 1.0f), out(64, 7.0f);
    float* pIn = in.data();
    float* pOut = out.data();
    for (int k = 0; k < 3; k++)
    {
        EXPECT_EQ(w.readOutput(&pOut, true, 0), 0);
        EXPECT_EQ(out, std::vector<float>(64, 0.0f));
    }
    EXPECT_EQ(w.readOutput(&pOut, false, 0), 1);
    EXPECT_EQ(w.readOutput(&pOut, false, 0), 1);
    EXPECT_EQ(w.currentLatency(), 5);
    EXPECT_EQ(w.readOutput(&pOut, false, 0), -1);  // at the maximum: lost
    EXPECT_EQ(w.writeInput(&pIn, 0), 0);

    // A latency bound beyond the ring is held below it, with a warning.
    MessageCapture messages;
    Worker big(nullptr, nullptr, test.core.get(), 1, 1, 64, 64, 1000, 50, 100, false);
    EXPECT_EQ(big.ringLength(), 1024);
    EXPECT_EQ(big.minLatency(), 15);
    EXPECT_TRUE(messages.contains("exceed the ring", TOVIX_MESSAGE_WARNING));
}

namespace
{

// A core with loudspeaker rows, the file device as master without a file:
// it plays silence as fast as the processing takes it.
class IoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test.start({{"parameters.ini", "iNumStdLspOut = 2\niNumStdMicIn = 1\n"},
                                {"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n"}}));
        core = test.core.get();
        psRoot = test.psRoot;
        psRootProfiler = test.psRootProfiler;
    }

    TestCore test;
    tTovixAlgCore* core = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

} // namespace

// A plot window shows a row group the core registered; the loop runs at
// least 200 frames.  Each processed frame moves the scenario's frame counter
// by one when the plotter switch is on, and not at all when it is off.
TEST_F(IoManagerTest, EveryProcessedFrameIsCapturedWhileThePlotterIsOn)
{
    const int kFrames = 200;
    for (const bool bPlotterEnabled : {true, false})
    {
        SCOPED_TRACE(bPlotterEnabled ? "plotter on" : "plotter off");
        TovixPlotterSettings settings("io_manager_test.ini");
        settings.setup(nullptr, core->sMainParams.iFrameshift, core->sMainParams.fSampleRate);
        std::unique_ptr<TovixPlotterScenario> scenario(
            new TovixPlotterScenario("Loudspeaker mix", nullptr, false, nullptr));
        ASSERT_EQ(scenario->addSignal(core->sMainSignals.psMemManagement,
                                      core->sMainSignals.ppfSpeechenhToMixerInternal),
                  0);
        // The frame counter returns to 0 only after 100000 s of frames.
        scenario->setXLength(100000.0f);
        scenario->setSettings(&settings);
        ASSERT_TRUE(settings.setCurrentScenario(scenario.get()));
        registerPlotterWindow(&settings);
        {
            IOManager io(psRoot, psRootProfiler, core, nullptr, false);
            ASSERT_EQ(io.init(), 0);
            io.setPlotterEnabled(bPlotterEnabled);
            setRealtimeProcessing(&io, true);
            io.startIOs();
            EXPECT_TRUE(waitFor([&] { return TovixAlgCoreGetFrameCounter() >= kFrames; }));
            setRealtimeProcessing(&io, false);
        }  // the loops' threads have ended
        unregisterPlotterWindow(&settings);

        const int iFrames = TovixAlgCoreGetFrameCounter();
        EXPECT_GE(iFrames, kFrames);
        EXPECT_EQ(scenario->getFrameCounter(), bPlotterEnabled ? iFrames : 0);
        settings.setCurrentScenario(nullptr);
    }
}

// A hold lets the caller use the core alone: once holdFrames returns, the
// processing side runs no frame until the last hold is released; holds nest.
// (The file master delivers frames only while processing is on.)
TEST_F(IoManagerTest, HeldFramesWaitForTheRelease)
{
    IOManager io(psRoot, psRootProfiler, core, nullptr, false);
    ASSERT_EQ(io.init(), 0);
    setRealtimeProcessing(&io, true);
    io.startIOs();
    const long long iStart = io.framesRun();
    ASSERT_TRUE(waitFor([&] { return io.framesRun() > iStart + 10; }));
    io.holdFrames();
    io.holdFrames();
    EXPECT_TRUE(io.framesHeld());
    const long long iHeld = io.framesRun();
    // The core alone: what the frames would touch.
    TovixAlgCoreReset(core);
    TovixAlgCoreProcess(core);
    EXPECT_EQ(io.framesRun(), iHeld);
    io.releaseFrames();
    EXPECT_TRUE(io.framesHeld());
    EXPECT_EQ(io.framesRun(), iHeld);
    io.releaseFrames();
    io.releaseFrames();  // one more than held: no effect
    EXPECT_FALSE(io.framesHeld());
    ASSERT_TRUE(waitFor([&] { return io.framesRun() > iHeld + 10; }));
    EXPECT_GT(TovixAlgCoreGetFrameCounter(), 0);
    setRealtimeProcessing(&io, false);
}

// The processing loop steps the recordings after every processed frame:
// a recording requested while the file master runs records each frame once,
// from the frame after its start was served to the frame before its stop
// was served, and (no device paces the file master) waits for its writer
// rather than losing frames.
TEST_F(IoManagerTest, TheLoopRecordsEveryProcessedFrameWhileARecordingRuns)
{
    static char recordings[TOVIX_TEXT_SIZE];
    std::snprintf(recordings, sizeof recordings, "%s", test.folder.c_str());
    struct Path
    {
        char** slot;
        char* saved;
        ~Path() { *slot = saved; }
    } path{&TovixAlgCoreGetGlobals()->pcRecordingsPath, TovixAlgCoreGetGlobals()->pcRecordingsPath};
    TovixAlgCoreGetGlobals()->pcRecordingsPath = recordings;
    core->sMainParams.bMeasrecEnabled = 1;
    core->psMeasrec = TovixAlgCoreMeasrecInit(core->psMemManagement, psRootProfiler, core);
    ASSERT_NE(core->psMeasrec, nullptr);
    tTovixAlgCoreMeasrecRec* rec = core->psMeasrec->psRec;
    ASSERT_NE(rec, nullptr);
    tTovixAlgCoreSalEntry* e =
        TovixAlgCoreSalFindInContext(core->sMainSignals.psMemManagement, "ppfSpeechenhToMixerInternal");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(e, 1), 0);
    core->bRun.store(1);  // as the start-up sets it
    {
        IOManager io(psRoot, psRootProfiler, core, nullptr, false);
        ASSERT_EQ(io.init(), 0);
        setRealtimeProcessing(&io, true);
        EXPECT_EQ(rec->bWaitForWriter, 1);
        io.startIOs();
        ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
        ASSERT_TRUE(waitFor([&] { return TovixAlgCoreFlagLoad(&rec->bRecording) != 0; }));
        ASSERT_TRUE(waitFor([&] { return __atomic_load_n(&rec->iFramesIn, __ATOMIC_ACQUIRE) > 600; }));
        ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
        ASSERT_TRUE(waitFor([&] { return !TovixAlgCoreMeasrecRecBusy(rec); }));
        setRealtimeProcessing(&io, false);
    }
    core->bRun.store(0);
    EXPECT_EQ(rec->iDroppedFrames, 0);
    const long long iRecorded = rec->iFramesIn;
    const std::string file = std::string(rec->pcLastRecordingPath) + "internal_ppfSpeechenhToMixerInternal.tvb";
    tTovixAlgCoreTvbFileInfo* psFile = TovixAlgCoreTvbReaderOpen(file.c_str(), nullptr);
    ASSERT_NE(psFile, nullptr);
    EXPECT_EQ(TovixAlgCoreTvbGetError(psFile), 0) << file;
    EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(psFile, 0), iRecorded);
    EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(psFile, 1), 2);
    EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(psFile, 2), core->sMainParams.iFrameshift);
    TovixAlgCoreTvbReaderClose(psFile, nullptr);
    TovixAlgCoreSalSelectForRecording(e, 0);
}

// The overall latency is a shared field: the GUI thread stores it when
// processing starts while the processing thread already runs frames (the
// master's I/O runs before the start).  Over several starts with their own
// device latencies every frame sees the initial -1 or one of the stored
// values whole, never an older one after a newer one, and each stored value
// reaches the frames.
namespace
{

std::atomic<int> g_latencyCount{0};
std::vector<float> g_latencySeen(1 << 20);

void latencyCore(tTovixAlgCore* psCore)
{
    const int n = g_latencyCount.load(std::memory_order_relaxed);
    if (n < static_cast<int>(g_latencySeen.size()))
    {
        g_latencySeen[size_t(n)] = TovixAlgCoreFieldLoad(&psCore->sMainParams.fLatencyMs);
        g_latencyCount.store(n + 1, std::memory_order_release);
    }
}

}  // namespace

TEST_F(IoManagerTest, FramesSeeEachStoredLatencyWhole)
{
    const int kStarts = 3;
    g_latencyCount.store(0);
    std::vector<float> stored;
    {
        IOManager io(psRoot, psRootProfiler, core, nullptr, false);
        ASSERT_EQ(io.init(), 0);
        io.setCoreProcess(&latencyCore);
        io.startIOs();
        for (int i = 0; i < kStarts; ++i)
        {
            io.master()->fInputLatency = 0.001f * float(i + 1);
            io.master()->fOutputLatency = 0.0025f;
            setRealtimeProcessing(&io, true);
            stored.push_back(TovixAlgCoreFieldLoad(&core->sMainParams.fLatencyMs));
            ASSERT_GE(stored.back(), 0.0f);
            ASSERT_TRUE(waitFor([&] {
                const int n = g_latencyCount.load(std::memory_order_acquire);
                return n > 0 && g_latencySeen[size_t(n - 1)] == stored.back();
            })) << "start " << i;
            setRealtimeProcessing(&io, false);
        }
    }  // the loops' threads have ended
    for (int i = 1; i < kStarts; ++i)
        ASSERT_NE(stored[size_t(i)], stored[size_t(i - 1)]);
    const int n = g_latencyCount.load();
    ASSERT_GT(n, 0);
    int iLast = -1;  // -1: the initial value
    for (int k = 0; k < n; ++k)
    {
        const float v = g_latencySeen[size_t(k)];
        const auto it = std::find(stored.begin(), stored.end(), v);
        ASSERT_TRUE(v == -1.0f || it != stored.end()) << "frame " << k << " saw " << v;
        if (it != stored.end())
        {
            const int iStart = int(it - stored.begin());
            EXPECT_GE(iStart, iLast) << "frame " << k;
            iLast = iStart;
        }
        else
            EXPECT_EQ(iLast, -1) << "frame " << k << " saw the initial value after a stored one";
    }
    EXPECT_EQ(iLast, kStarts - 1);
}

// The core-side group switches: flags of the manager before init, the
// mappers' own switches afterwards (empty groups off).
TEST_F(IoManagerTest, GroupFlagsAreTheMappersSwitches)
{
    IOManager io(psRoot, psRootProfiler, core, nullptr, false);
    for (int g = 0; g < IOManager::NUM_SIGNAL_GROUPS; g++)
        EXPECT_EQ(io.inputGroupFlags()[g], 1);
    ASSERT_EQ(io.init(), 0);
    EXPECT_EQ(io.inputGroupFlags()[5], 1);   // standard microphones
    EXPECT_EQ(io.inputGroupFlags()[1], 0);   // no audio inputs
    EXPECT_EQ(io.outputGroupFlags()[5], 1);  // standard loudspeakers
    io.inputGroupFlags()[5] = 0;
    EXPECT_FALSE(io.inputMapper()->groupActiveOut(5));
    EXPECT_EQ(io.findAsyncIOByType(IO_AGPS), nullptr);  // no GPS device configured
}

}  // namespace io_io_manager_test
