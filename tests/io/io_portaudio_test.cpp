// The sound-card device: the driver setting, the mixer control of the analog
// gains, a clean failure without any sound device, and a real-time run on
// the JACK dummy server that the test script starts (JACK_DEFAULT_SERVER):
// the log lines, the pace, and the output looped back to the input.  The
// run is skipped, with the reason, when no server is reachable.

#include "io/io_portaudio.h"

#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "io/io_manager.h"
#include "io/io_mixer_control.h"
#include "core_fixture.h"
#include "scoped_env.h"
#include "test_support.h"
#include "jack_test_server.h"

#include <QTest>

#include <pa_jack.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace io_io_portaudio_test {

namespace
{

std::mutex g_requestMutex;
std::vector<std::string> g_requests;
void collectRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_requestMutex);
    g_requests.push_back(pcText);
}

// A mixer control that records what it was asked.
class RecordingMixer : public IOSoundcardMixerControl
{
public:
    bool isSoundcardSupported(const QString& name) const override { return name == supported; }
    void sendInputGain(int iChannel, float fGainDb) override { sent.push_back({iChannel, fGainDb}); }
    QString supported = QStringLiteral("never");
    std::vector<std::pair<int, float>> sent;
};

}  // namespace

// pcAudioDriver: absent keeps ASIO; every name selects its host API
// (case-sensitively: "asio" is reported and ASIO stays); the writer writes
// the name back.
TEST(IOPortaudioIni, DriverSetting)
{
    struct Case
    {
        const char* ini;
        int type;
        const char* line;     // the driver line written back
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {"", 3, "PA pcAudioDriver = ASIO\r\n", ""},
        {"PA pcAudioDriver = JACK\n", 12, "PA pcAudioDriver = JACK\r\n", ""},
        {"PA pcAudioDriver = ALSA\n", 8, "PA pcAudioDriver = ALSA\r\n", ""},
        {"PA pcAudioDriver = OSS\n", 7, "PA pcAudioDriver = OSS\r\n", ""},
        {"PA pcAudioDriver = DirectSound\n", 1, "PA pcAudioDriver = DirectSound\r\n", ""},
        {"PA pcAudioDriver = MME\n", 2, "PA pcAudioDriver = MME\r\n", ""},
        {"PA pcAudioDriver = WDM\n", 11, "PA pcAudioDriver = WDM\r\n", ""},
        {"PA pcAudioDriver = asio\n", 3, "PA pcAudioDriver = ASIO\r\n", "Unknown audio driver model asio."},
        {"PA pcAudioDriver = Jack\n", 3, "PA pcAudioDriver = ASIO\r\n", "Unknown audio driver model Jack."},
    };
    TestCore test;
    ASSERT_TRUE(test.start({}));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        writeFileBytes(test.folder + "io.ini", c.ini);
        MessageCapture messages;
        IOPortaudio pa(test.psRoot, test.psRootProfiler);
        pa.readIni();
        EXPECT_EQ(pa.iDriverType, c.type);
        const std::string text = pa.writeIni().toStdString();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nPA fSampleRate = 44100\r\nPA iFrameshift = 64\r\n"), std::string::npos) << text;
        if (c.warning[0] != '\0')
            EXPECT_TRUE(messages.contains(c.warning, TOVIX_MESSAGE_WARNING)) << messages.dump();
        else
            EXPECT_FALSE(messages.contains("Unknown audio driver model"));
    }
}

// The analog gain control needs a mixer control that drives the card: none,
// or one that does not know the card, switches the control off with the
// warning.  The gains go out in dB, a gain of 0 or less is not sent.
TEST(IOPortaudioMixer, GainsGoToTheMixerInDecibels)
{
    TestCore test;
    ASSERT_TRUE(test.start({}));
    MessageCapture messages;
    {
        IOPortaudio pa(test.psRoot, test.psRootProfiler);
        pa.bAnalogGainControlEnabled = 1;
        EXPECT_EQ(pa.configureOsc(), -1);
        EXPECT_EQ(pa.bAnalogGainControlEnabled, 0);
        EXPECT_TRUE(messages.contains("Soundcard: No OSC connection enabled.", TOVIX_MESSAGE_WARNING));
    }
    RecordingMixer mixer;
    IOPortaudio pa(test.psRoot, test.psRootProfiler, &mixer);
    pa.bAnalogGainControlEnabled = 1;
    EXPECT_EQ(pa.configureOsc(), -1);
    EXPECT_TRUE(messages.contains("Soundcard: OSC control for soundcard not supported.", TOVIX_MESSAGE_WARNING));
    mixer.supported = pa.inputDeviceName();  // no device chosen: ""
    pa.bAnalogGainControlEnabled = 1;
    EXPECT_EQ(pa.configureOsc(), 0);
    EXPECT_EQ(pa.bAnalogGainControlEnabled, 1);

    float gains[] = {0.0f, 1.0f, 0.5f, -1.0f, 10.0f};
    pa.mpfGains = gains;
    pa.iNumInputs = 5;
    pa.sendAnalogGains();
    pa.mpfGains = nullptr;
    pa.iNumInputs = 0;
    ASSERT_EQ(mixer.sent.size(), 3u);
    EXPECT_EQ(mixer.sent[0].first, 1);
    EXPECT_EQ(mixer.sent[0].second, 0.0f);
    EXPECT_EQ(mixer.sent[1].first, 2);
    EXPECT_NEAR(mixer.sent[1].second, 20.0 * std::log10(0.5), 1e-5);
    EXPECT_EQ(mixer.sent[2].first, 4);
    EXPECT_NEAR(mixer.sent[2].second, 20.0, 1e-5);
}

// With no sound device at all (a JACK server name nobody runs, and no other
// card on the machine) the master fails cleanly with the messages of each
// step and asks to stop.
TEST(IOPortaudioManager, FailsCleanlyWithoutAnyDevice)
{
    ScopedEnv server("JACK_DEFAULT_SERVER", "tovix_absent_" + std::to_string(::getpid()));
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "iNumAudioIn = 2\niNumHeadphoneOut = 2\n"},
                            {"io.ini", "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n"}}));
    {
        std::lock_guard<std::mutex> lock(g_requestMutex);
        g_requests.clear();
    }
    TovixAlgCoreSetGuiRequestReceiver(&collectRequest);
    MessageCapture messages;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        EXPECT_EQ(io.init(), -1);
    }
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    if (messages.contains("Soundcard: Input device: "))
        GTEST_SKIP() << "this machine has a sound device: " << messages.dump();
    for (const char* m : {"Soundcard: Failed to open audio stream.", "Soundcard: Error in opening streams.",
                          "Soundcard: Error in initializing module specific resources.",
                          "IOManager: Master initialization failed.", "device available. Giving up."})
        EXPECT_TRUE(messages.contains(m, TOVIX_MESSAGE_ERROR)) << m << "\n" << messages.dump();
    EXPECT_TRUE(messages.contains("Soundcard: Device type not available, try to load default device.",
                                  TOVIX_MESSAGE_DEBUG))
        << messages.dump();
    EXPECT_TRUE(messages.contains("Soundcard: Default device not available. Fallback to ", TOVIX_MESSAGE_WARNING));
    std::lock_guard<std::mutex> lock(g_requestMutex);
    EXPECT_EQ(g_requests, std::vector<std::string>{"Tovix.System.Stop"});
}

namespace
{

// Pattern core: headphone channel c of core frame k, sample n carries
// (k * F + n) mod 10^6 + 1 over 2^17, negated on channel 1 (exact floats
// that name their own position); the audio inputs are recorded.
const int kF = 256;
const size_t kRecordCapacity = 44100 * 40;
std::vector<float> g_in0(kRecordCapacity), g_in1(kRecordCapacity);
std::atomic<size_t> g_recorded{0};
std::atomic<long long> g_coreFrames{0};

float patternValue(long long i)
{
    return static_cast<float>(i % 1000000 + 1) / 131072.0f;
}

void patternCore(tTovixAlgCore* psCore)
{
    const long long k = g_coreFrames.load(std::memory_order_relaxed);
    const size_t at = g_recorded.load(std::memory_order_relaxed);
    for (int n = 0; n < kF; n++)
    {
        const float v = patternValue(k * kF + n);
        psCore->sMainSignals.ppfHeadphoneOut[0][n] = v;
        psCore->sMainSignals.ppfHeadphoneOut[1][n] = -v;
        if (at + static_cast<size_t>(n) < kRecordCapacity)
        {
            g_in0[at + static_cast<size_t>(n)] = psCore->sMainSignals.ppfAudioIn[0][n];
            g_in1[at + static_cast<size_t>(n)] = psCore->sMainSignals.ppfAudioIn[1][n];
        }
    }
    g_recorded.store(at + kF, std::memory_order_release);
    g_coreFrames.store(k + 1, std::memory_order_relaxed);
}

}  // namespace

// Ten seconds of real-time processing with the sound card as master on the
// JACK dummy server (44.1 kHz, period 256, frame shift 256): the connection,
// latency and close lines; the processed frames follow the card within 2 %;
// the card's output looped back to its input with jack_connect reaches the
// core's inputs sample for sample at one constant delay.
TEST(IOPortaudioJack, RealTimeRunWithLoopback)
{
    std::string reason;
    const std::string server = jackTestServer(&reason);
    if (server.empty())
        GTEST_SKIP() << reason;
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 256\niNumAudioIn = 2\n"
                                               "iNumHeadphoneOut = 2\n"},
                            {"io.ini", "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n"}}));
    g_recorded.store(0);
    g_coreFrames.store(0);
    MessageCapture messages;
    double dMeasuredFrames = 0.0, dCardFrames = 0.0, dExpectedFrames = 0.0;
    std::string connectOutput;
    {
        // A JACK client name of this test's own: other sound-card tests run
        // on the same server at the same time as "PortAudio", and the loop
        // must join this test's ports, not theirs.
        PaJack_SetClientName("tovix_pa_loopback");
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        ASSERT_EQ(io.master()->iNumInputs, 2);
        ASSERT_EQ(io.master()->iNumOutputs, 2);
        io.setCoreProcess(&patternCore);
        io.startIOs();
        // Processing is switched on once the card runs (a Start request):
        // the card's latencies are known then.
        setRealtimeProcessing(&io, true);
        ASSERT_EQ(runCommand("jack_connect tovix_pa_loopback:out_0 tovix_pa_loopback:in_0 && "
                             "jack_connect tovix_pa_loopback:out_1 tovix_pa_loopback:in_1",
                             &connectOutput),
                  0)
            << connectOutput;
        ASSERT_TRUE(QTest::qWaitFor([&] { return io.framesRun() >= 50; }, 20000));
        // The pace: frames processed over the next ten seconds of the card,
        // against the buffers the card delivered meanwhile (the card is the
        // clock of the system) and against the steady clock.
        const IOPortaudio* pa = dynamic_cast<const IOPortaudio*>(io.master());
        ASSERT_NE(pa, nullptr);
        const long long f0 = io.framesRun();
        const long long c0 = pa->callbackCount();
        const auto t0 = std::chrono::steady_clock::now();
        const long long tenSeconds = 10 * 44100 / kF;
        ASSERT_TRUE(QTest::qWaitFor([&] { return pa->callbackCount() >= c0 + tenSeconds; }, 60000));
        const long long f1 = io.framesRun();
        const long long c1 = pa->callbackCount();
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        dMeasuredFrames = static_cast<double>(f1 - f0);
        dCardFrames = static_cast<double>(c1 - c0);
        dExpectedFrames = dSeconds * 44100.0 / kF;
        setRealtimeProcessing(&io, false);
    }
    std::printf("%.0f frames processed while the card delivered %.0f buffers in %.1f frame periods of the steady "
                "clock (processed/card %.4f, card/clock %.4f)\n",
                dMeasuredFrames, dCardFrames, dExpectedFrames, dMeasuredFrames / dCardFrames,
                dCardFrames / dExpectedFrames);
    // The processing keeps the card's pace.  The dummy server itself is paced
    // by the system clock only as well as a loaded machine lets it (0.88 of
    // the clock was seen with the whole suite running in parallel): its pace
    // is held only to a coarse bound that an unpaced or doubled clock fails.
    EXPECT_NEAR(dMeasuredFrames / dCardFrames, 1.0, 0.02);
    EXPECT_NEAR(dCardFrames / dExpectedFrames, 1.0, 0.5);
    for (const char* m : {"Soundcard: Audio connection established.", "Soundcard: Input latency: ",
                          "Soundcard: Output latency: ", "Soundcard: Input device: system",
                          "Soundcard: Audio connection closed."})
        EXPECT_EQ(messages.count(m, TOVIX_MESSAGE_INFO), 1) << m << "\n" << messages.dump();
    double dOverall = -1.0;
    for (const auto& e : messages.entries())
        if (e.text.rfind("Overall input output latency: ", 0) == 0)
            dOverall = std::atof(e.text.c_str() + std::strlen("Overall input output latency: "));
    EXPECT_GT(dOverall, 0.0) << messages.dump();

    // The loopback: every sample names the output position it came from
    // (patternValue), which fixes the delay of the first one.  A frame the
    // processing loses on a loaded machine shifts the delay by whole frames
    // from there on, so the content is checked sample by sample: a sample is
    // exact when both channels carry the pattern of one output position and
    // its delay is a whole number of frames.  Most samples must come back
    // exact, and one stretch of a second at least without a single change.
    const size_t n = std::min(g_recorded.load(), kRecordCapacity);
    size_t first = 0;
    while (first < n && g_in0[first] == 0.0f)
        first++;
    ASSERT_LT(first, n) << "nothing came back";
    const auto sourceOf = [](float v) { return std::lround(static_cast<double>(v) * 131072.0) - 1; };
    const long long delay = static_cast<long long>(first) - sourceOf(g_in0[first]);
    EXPECT_GT(delay, 0);
    EXPECT_EQ(delay % kF, 0) << delay;
    size_t exact = 0, longest = 0, run = 0;
    long long runDelay = delay;
    for (size_t m = first; m < n; m++)
    {
        const long long i = sourceOf(g_in0[m]);
        const long long d = static_cast<long long>(m) - i;
        const bool ok = i >= 0 && d > 0 && d % kF == 0 && g_in0[m] == patternValue(i) && g_in1[m] == -patternValue(i);
        exact += ok ? 1 : 0;
        run = ok && d == runDelay ? run + 1 : (ok ? 1 : 0);
        runDelay = d;
        longest = std::max(longest, run);
    }
    const double dExact = static_cast<double>(exact) / static_cast<double>(n - first);
    std::printf("loopback delay %lld samples (%lld frames) at first, %.4f of %zu samples exact, longest stretch "
                "at one delay %zu\n",
                delay, delay / kF, dExact, n - first, longest);
    EXPECT_GE(dExact, 0.9);
    EXPECT_GE(longest, static_cast<size_t>(44100));
}

// A card with outputs only (a dummy server without capture ports): the
// stream is opened without an input direction and runs.
TEST(IOPortaudioJack, OutputOnlyCardRunsWithoutInput)
{
    std::string reason;
    const std::string server = jackTestServer(&reason, "TOVIX_JACK_OUTPUT_ONLY_SERVER");
    if (server.empty())
        GTEST_SKIP() << reason;
    ScopedEnv useServer("JACK_DEFAULT_SERVER", server);
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 256\niNumHeadphoneOut = 2\n"},
                            {"io.ini", "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n"}}));
    g_recorded.store(0);
    g_coreFrames.store(0);
    MessageCapture messages;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        EXPECT_EQ(io.master()->iNumInputs, 0);
        EXPECT_EQ(io.master()->iNumOutputs, 2);
        io.startIOs();
        setRealtimeProcessing(&io, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return io.framesRun() >= 100; }, 30000));
        setRealtimeProcessing(&io, false);
    }
    EXPECT_TRUE(messages.contains("Soundcard: No input device: the stream is opened for output only.",
                                  TOVIX_MESSAGE_INFO))
        << messages.dump();
    EXPECT_TRUE(messages.contains("Soundcard: Audio connection established.", TOVIX_MESSAGE_INFO));
    EXPECT_TRUE(messages.contains("Soundcard: Audio connection closed.", TOVIX_MESSAGE_INFO));
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

}  // namespace io_io_portaudio_test
