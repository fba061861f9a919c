// The room estimation through a real sound card: the JACK dummy server the
// test script starts (JACK_DEFAULT_SERVER), the card as master, both
// loudspeaker outputs looped back with jack_connect into one input (the
// "microphone").  The loopback latency is measured from the recorded
// signals (cross-correlation); the filters of each loudspeaker hold it
// within one partition, the reported frame delay is the delay rule applied
// to them, and the run (two loudspeakers, 0.5 s each) ends within 10 s.
// Skipped, with the reason, when no server is reachable.

#include "core/ambsim/prepostproc.h"
#include "core/ambsim/roomest.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "io/io_manager.h"
#include "core_fixture.h"
#include "test_support.h"
#include "jack_test_server.h"

#include <pa_jack.h>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace io_ambsim_roomest_jack_test {

namespace
{

const int kF = 256;   // frame shift = the server's period
const int kN = 1024;  // FFT size: four frame shifts, as the family runs by default
const int kB = kN / 2 + 1;
const int kLsp = 2;
const float kFs = 44100.0f;
const size_t kRecordCapacity = 44100 * 12;

// What the processing thread owns while the card runs; the test thread
// reads the recordings only after the result flag (sequentially
// consistent) and after processing is switched off.
struct Loop
{
    tTovixAlgCoreAmbsimRoomest* psRoomest = nullptr;
    tTovixAlgCoreAmbsimPostproc* psPost = nullptr;
    tTovixAlgCoreAmbsimPreproc* psPre = nullptr;
    TestRows<tTovixAlgCoreComplex> mic{1, kB}, lsp{kLsp, kB};
    TestRows<float> out{kLsp, kF}, micTime{1, kF};
    std::vector<float> played = std::vector<float>(kRecordCapacity, 0.0f);  // out_0 + out_1
    std::vector<float> heard = std::vector<float>(kRecordCapacity, 0.0f);   // in_0
    std::atomic<size_t> recorded{0};
    std::atomic<long long> frames{0};
    std::atomic<long long> framesAtResult{-1};
};
Loop* g_loop = nullptr;

void roomestCore(tTovixAlgCore* psCore)
{
    Loop& l = *g_loop;
    const long long k = l.frames.load(std::memory_order_relaxed);
    std::copy(psCore->sMainSignals.ppfAudioIn[0], psCore->sMainSignals.ppfAudioIn[0] + kF, l.micTime.data[0].begin());
    TovixAlgCoreAmbsimPreprocProcess(l.psPre, l.micTime.ptr(), l.mic.ptr());
    TovixAlgCoreAmbsimRoomestProcess(l.psRoomest, l.mic.ptr(), l.lsp.ptr());
    TovixAlgCoreAmbsimPostprocProcess(l.psPost, l.lsp.ptr(), l.out.ptr());
    const size_t at = l.recorded.load(std::memory_order_relaxed);
    for (int n = 0; n < kF; ++n)
    {
        psCore->sMainSignals.ppfHeadphoneOut[0][n] = l.out.data[0][n];
        psCore->sMainSignals.ppfHeadphoneOut[1][n] = l.out.data[1][n];
        if (at + size_t(n) < kRecordCapacity)
        {
            l.played[at + size_t(n)] = l.out.data[0][n] + l.out.data[1][n];
            l.heard[at + size_t(n)] = l.micTime.data[0][n];
        }
    }
    l.recorded.store(std::min(at + kF, kRecordCapacity), std::memory_order_relaxed);
    if (l.framesAtResult.load(std::memory_order_relaxed) < 0 && TovixAlgCoreFlagLoad(&l.psRoomest->bResultsReady))
        l.framesAtResult.store(k + 1, std::memory_order_relaxed);
    l.frames.store(k + 1, std::memory_order_relaxed);
}

const char* const kClient = "tovix_roomest_loop";

// The lag in samples (0 .. iMaxLag) at which the input matches the played
// sum best (largest cross-correlation over the recorded stretch).
int loopbackLatency(const std::vector<float>& played, const std::vector<float>& heard, size_t n, int iMaxLag)
{
    int iBest = 0;
    double dBest = -1.0;
    for (int lag = 0; lag <= iMaxLag; ++lag)
    {
        double c = 0.0;
        for (size_t m = size_t(lag); m < n; ++m)
            c += double(heard[m]) * double(played[m - size_t(lag)]);
        if (c > dBest)
        {
            dBest = c;
            iBest = lag;
        }
    }
    return iBest;
}

}  // namespace

TEST(AmbsimRoomestJack, FiltersHoldTheLoopbackLatency)
{
    std::string reason;
    const std::string server = jackTestServer(&reason);
    if (server.empty())
        GTEST_SKIP() << reason;
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 256\niNumAudioIn = 2\n"
                                               "iNumHeadphoneOut = 2\n"},
                            {"io.ini", "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n"},
                            {"ambsim.ini", "AmbsimCalibRoomestfNlmsTime[s] = 0.5\n"
                                           "AmbsimCalibRoomestfNlmsFilterLength[ms] = 150\n"}}));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad((test.folder + "ambsim.ini").c_str());
    ASSERT_NE(psList, nullptr);
    Loop loop;
    loop.psRoomest = TovixAlgCoreAmbsimRoomestInit(test.psRoot, test.psRootProfiler, psList, "Roomest",
                                                   "Room estimation", "AmbsimCalib", kF, kFs, kN, 1, kLsp, 0);
    TovixAlgCoreConfigFree(psList);
    loop.psPost = TovixAlgCoreAmbsimPostprocInit(test.psRoot, test.psRootProfiler, kF, kFs, kN, kLsp);
    loop.psPre = TovixAlgCoreAmbsimPreprocInit(test.psRoot, test.psRootProfiler, kF, kFs, kN, 1);
    ASSERT_NE(loop.psRoomest, nullptr);
    ASSERT_NE(loop.psPost, nullptr);
    ASSERT_NE(loop.psPre, nullptr);
    ASSERT_EQ(loop.psRoomest->iFramesPerLsp, 86);  // trunc(44100 / 256 x 0.5)
    ASSERT_EQ(loop.psRoomest->iNumPartitions, 22);
    ASSERT_EQ(TovixAlgCoreAmbsimRoomestReset(loop.psRoomest), 0);
    g_loop = &loop;
    MessageCapture messages;
    std::string connectOutput;
    double dSeconds = 0.0;
    bool bDone = false;
    {
        // A JACK client name of this test's own: other sound-card tests may
        // run on the same server at the same time as "PortAudio", and the
        // loop below must join this test's ports, not theirs.  PortAudio
        // reads the name at its initialisation, which the device does.
        PaJack_SetClientName(kClient);
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        ASSERT_GE(io.master()->iNumInputs, 1);
        ASSERT_EQ(io.master()->iNumOutputs, 2);
        io.setCoreProcess(&roomestCore);
        io.startIOs();
        // Both loudspeakers into the one microphone before any noise plays
        // (the processing starts after the connection).
        const std::string c = kClient;
        const int iConnect = runCommand("jack_connect " + c + ":out_0 " + c + ":in_0 && jack_connect " + c +
                                            ":out_1 " + c + ":in_0",
                                        &connectOutput);
        const auto t0 = std::chrono::steady_clock::now();
        if (iConnect == 0)
        {
            setRealtimeProcessing(&io, true);
            bDone = QTest::qWaitFor([&] { return loop.framesAtResult.load() >= 0; }, 10000);
            dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            setRealtimeProcessing(&io, false);
        }
        ASSERT_EQ(iConnect, 0) << connectOutput;
    }
    g_loop = nullptr;
    ASSERT_TRUE(bDone) << "no result within 10 s; " << loop.frames.load() << " frames ran\n" << messages.dump();
    const size_t n = loop.recorded.load();
    const int iLatency = loopbackLatency(loop.played, loop.heard, n, 20 * kF);
    T_INT*** delay = TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(loop.psRoomest);
    std::printf("room estimation over the loopback: %lld frames to the result (%.2f s), loopback latency %d samples "
                "(%.2f frames); estimated frame delays %d and %d\n",
                loop.framesAtResult.load(), dSeconds, iLatency, double(iLatency) / kF, int(delay[0][0][0]),
                int(delay[1][0][0]));
    EXPECT_LE(dSeconds, 10.0);
    EXPECT_LE(loop.framesAtResult.load(), 10 * 44100 / kF);
    ASSERT_GT(iLatency, 0);
    EXPECT_EQ(iLatency % kF, 0) << iLatency;  // the card moves whole periods
    const int D = iLatency / kF;
    // Where the filters hold the loopback: the excitation a call hands to
    // the filters is the previous call's, and the synthesis delays it by
    // N / F - 1 frames, so the path of D frames peaks in partition
    // D + N / F - 2.  The estimate must find it within one partition.
    const tTovixAlgCoreAmbsimRoomest* ps = loop.psRoomest;
    for (int l = 0; l < kLsp; ++l)
    {
        int iPeak = 0;
        double dPeak = -1.0;
        for (int p = 0; p < ps->iNumPartitions; ++p)
        {
            double e = 0.0;
            for (int b = 0; b < kB; ++b)
                e += double(ps->ppppfAbsFilterMatrix[0][l][b][p]);
            if (e > dPeak)
            {
                dPeak = e;
                iPeak = p;
            }
        }
        const int iExpectedPeak = D + kN / kF - 2;
        // The frame delay the module reports follows its rule: the peak
        // partition less N / F when it is at least N / F.
        const int iRule = iPeak < kN / kF ? iPeak : iPeak - kN / kF;
        std::printf("loudspeaker %d: peak partition %d (the loopback's %d), frame delay %d (the rule's %d), "
                    "%+d frames from the loopback latency\n",
                    l, iPeak, iExpectedPeak, int(delay[l][0][0]), iRule, int(delay[l][0][0]) - D);
        EXPECT_LE(std::abs(iPeak - iExpectedPeak), 1) << l;
        EXPECT_EQ(delay[l][0][0], iRule) << l;
    }
    EXPECT_EQ(TovixAlgCoreAmbsimPreprocFree(loop.psPre), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(loop.psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(loop.psRoomest), 0);
}

}  // namespace io_ambsim_roomest_jack_test
