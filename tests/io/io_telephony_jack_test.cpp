// The analog underwater telephony in test mode over a real sound card: the
// JACK dummy server the test script starts (JACK_DEFAULT_SERVER), the card as
// master, the projector output looped back with jack_connect into the
// hydrophone input.  A 1 kHz microphone tone leaves shifted up by 8 kHz,
// comes back through the loop and reaches the loudspeaker shifted down
// again: at 1 kHz and within 1 dB of its level.  Skipped, with the reason,
// when no server is reachable.

#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "io/io_manager.h"
#include "core_fixture.h"
#include "test_support.h"
#include "jack_test_server.h"

#include <pa_jack.h>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace io_telephony_jack_test {

namespace
{

const int kTelJackF = 256;  // frame shift = the server's period
const float kTelJackFs = 44100.0f;
const double kTelJackPi = 3.14159265358979323846;
const double kTelJackAmp = 0.5;
const size_t kTelJackCapacity = 44100 * 20;

// What the processing thread owns while the card runs; the test thread
// reads the recording only after processing is switched off.
struct TelLoop
{
    tTovixAlgCoreUnderwaterTelephony* ps = nullptr;
    TestRows<float> mic{1, kTelJackF}, hyd{1, kTelJackF}, proj{1, kTelJackF}, lsp{1, kTelJackF};
    std::vector<float> heard = std::vector<float>(kTelJackCapacity, 0.0f);  // loudspeaker
    std::atomic<size_t> recorded{0};
    std::atomic<long long> frames{0};
};
TelLoop* g_telLoop = nullptr;

void telephonyCore(tTovixAlgCore* psCore)
{
    TelLoop& l = *g_telLoop;
    const long long k = l.frames.load(std::memory_order_relaxed);
    for (int n = 0; n < kTelJackF; ++n)
    {
        l.mic.data[0][n] = float(kTelJackAmp * std::sin(2.0 * kTelJackPi * 1000.0 * double(k * kTelJackF + n) / kTelJackFs));
        l.hyd.data[0][n] = psCore->sMainSignals.ppfAudioIn[0][n];
    }
    TovixAlgCoreUnderwaterTelephonyProcess(l.ps, l.hyd.ptr(), l.mic.ptr(), l.proj.ptr(), l.lsp.ptr());
    const size_t at = l.recorded.load(std::memory_order_relaxed);
    for (int n = 0; n < kTelJackF; ++n)
    {
        psCore->sMainSignals.ppfHeadphoneOut[0][n] = l.proj.data[0][n];
        psCore->sMainSignals.ppfHeadphoneOut[1][n] = 0.0f;
        if (at + size_t(n) < kTelJackCapacity)
            l.heard[at + size_t(n)] = l.lsp.data[0][n];
    }
    l.recorded.store(std::min(at + kTelJackF, kTelJackCapacity), std::memory_order_relaxed);
    l.frames.store(k + 1, std::memory_order_relaxed);
}

const char* const kTelJackClient = "tovix_telephony_loop";

// Amplitude of the best-fitting sinusoid at f over x.
double telJackAmplitude(const float* x, size_t n, double f)
{
    double c = 0.0, s = 0.0, cc = 0.0, ss = 0.0, cs = 0.0;
    for (size_t m = 0; m < n; m++)
    {
        const double w = 2.0 * kTelJackPi * f * double(m) / kTelJackFs;
        c += x[m] * std::cos(w);
        s += x[m] * std::sin(w);
        cc += std::cos(w) * std::cos(w);
        ss += std::sin(w) * std::sin(w);
        cs += std::cos(w) * std::sin(w);
    }
    const double det = cc * ss - cs * cs;
    const double a = (c * ss - s * cs) / det;
    const double b = (s * cc - c * cs) / det;
    return std::sqrt(a * a + b * b);
}

}  // namespace

TEST(UnderwaterTelephonyJack, TestModeToneReturnsOverTheLoopback)
{
    std::string reason;
    const std::string server = jackTestServer(&reason);
    if (server.empty())
        GTEST_SKIP() << reason;
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 256\niNumAudioIn = 2\n"
                                               "iNumHeadphoneOut = 2\n"},
                            {"io.ini", "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n"},
                            {"sonar_processing_underwatertelephony.ini",
                             "TestmodeActive = 1\nSpeechEnhEnabled = 0\nNeleEnabled = 0\nTalkIntEnabled = 0\n"
                             "ModulationFreqShiftNumPMShiftSubbands = 1\n"
                             "ModulationFreqShiftPMShiftCenterChan0PMSbb0 = 8000\n"
                             "ModulationFreqShiftPMShiftFreqLimitChan0PMSbb0 = 4000\n"
                             "DemodulationFreqShiftNumPMShiftSubbands = 1\n"
                             "DemodulationFreqShiftPMShiftCenterChan0PMSbb0 = -8000\n"
                             "DemodulationFreqShiftPMShiftFreqLimitChan0PMSbb0 = 16000\n"
                             "HydBandpassCh0LowCutOffFrequency = 8000\n"
                             "HydBandpassCh0HighCutOffFrequency = 12000\n"}}));
    TelLoop loop;
    loop.ps = TovixAlgCoreUnderwaterTelephonyInit(test.psRoot, test.psRootProfiler, kTelJackF, kTelJackFs, 1, 1, 1, 1,
                                                  4 * kTelJackF);
    ASSERT_NE(loop.ps, nullptr);
    ASSERT_EQ(loop.ps->TestmodeActive, 1);
    g_telLoop = &loop;
    MessageCapture messages;
    std::string connectOutput;
    bool bRan = false;
    {
        // A JACK client name of this test's own: other sound-card tests may
        // run on the same server at the same time.
        PaJack_SetClientName(kTelJackClient);
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        ASSERT_GE(io.master()->iNumInputs, 1);
        ASSERT_GE(io.master()->iNumOutputs, 1);
        io.setCoreProcess(&telephonyCore);
        io.startIOs();
        const std::string c = kTelJackClient;
        const int iConnect = runCommand("jack_connect " + c + ":out_0 " + c + ":in_0", &connectOutput);
        if (iConnect == 0)
        {
            setRealtimeProcessing(&io, true);
            // Three seconds of the card's frames.
            bRan = QTest::qWaitFor([&] { return loop.frames.load() >= 3 * 44100 / kTelJackF; }, 30000);
            setRealtimeProcessing(&io, false);
        }
        ASSERT_EQ(iConnect, 0) << connectOutput;
    }
    g_telLoop = nullptr;
    ASSERT_TRUE(bRan) << loop.frames.load() << " frames ran\n" << messages.dump();
    // The last second: the loudspeaker tone's level (least-squares fit per
    // frame of 1,024 samples; the median, so that a frame the loaded machine
    // lost does not decide) and its frequency.
    const size_t n = loop.recorded.load();
    ASSERT_GE(n, size_t(2 * 44100));
    std::vector<double> levels;
    for (size_t at = n - 44100; at + 1024 <= n; at += 1024)
        levels.push_back(20.0 * std::log10(telJackAmplitude(&loop.heard[at], 1024, 1000.0) / kTelJackAmp + 1e-12));
    std::sort(levels.begin(), levels.end());
    const double dLevelDb = levels[levels.size() / 2];
    double dBest = 0.0, dBestF = 0.0;
    for (double f = 200.0; f <= 4000.0; f += 25.0)
    {
        const double a = telJackAmplitude(&loop.heard[n - 8192], 8192, f);
        if (a > dBest)
        {
            dBest = a;
            dBestF = f;
        }
    }
    std::printf("telephony over the JACK loopback: loudspeaker tone at %.0f Hz, level error %.3f dB (median of %zu "
                "blocks)\n",
                dBestF, dLevelDb, levels.size());
    EXPECT_NEAR(dBestF, 1000.0, kTelJackFs / 1024.0);
    EXPECT_NEAR(dLevelDb, 0.0, 1.0);
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(loop.ps), 0);
}

}  // namespace io_telephony_jack_test
