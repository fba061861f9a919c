// The sonar's detection job once per ping on a 1016 x 61 map (44.1 kHz, 64
// samples, 500 m: the default sizes) of exponential noise with eight strong
// echoes, inline as without a pool:
//
//   BM_SonarJob/<type>        the whole job: CFAR of that type (4 guard
//                             cells along range), display map, connected-
//                             component contacts, tracking, the published
//                             set with its track copy
//   BM_SonarJobFull/<type>    the whole job at P_fa 5e-3: up to 300
//                             contacts a ping, hundreds of tracks
//   BM_SonarCfarOnly/<type>   the same job with the CCA and the tracking off
//   BM_SonarCca               the contact generation alone on the detection
//                             map the type-0 CFAR made (P_fa 1e-2: hundreds
//                             of regions, the 300 contacts full)
//   BM_SonarTracking          the tracking alone: 300 contacts of a ping on
//                             a store of 50 tracks (the store made again
//                             outside the timing)
//
//   BM_SonarPingAfterFalseAlarmEdit/<type>/<dB/s>/<range>
//                             the first ping after the CFAR page changed
//                             the false-alarm rate (CA, OS and temporal
//                             multipliers asked for), the searches inline
//                             in the ping as without a pool; its peer
//                             BM_SonarPingWithoutEdit the same pings with
//                             no edit.  Counter budget_ms: one ping's
//                             period, which the ping must not exceed.
//
// Counter ms_per_ping (the target is 100 ms per ping at most, the multiplier
// searches not included: they run as jobs of their own on request).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/tracking.h"

namespace
{

struct Setup
{
    explicit Setup(const std::string& ini)
    {
        TovixAlgCoreResmanSetDefaults();
        char acFolder[] = "/tmp/tovix_sonar_bench_XXXXXX";
        folder = std::string(mkdtemp(acFolder)) + "/";
        std::snprintf(m_acConfig, sizeof(m_acConfig), "%s", folder.c_str());
        m_pcPreviousConfig = TovixAlgCoreGetGlobals()->pcConfigPath;
        TovixAlgCoreGetGlobals()->pcConfigPath = m_acConfig;
        FILE* pf = std::fopen((folder + "sonar.ini").c_str(), "wb");
        if (pf != nullptr)
        {
            std::fwrite(ini.data(), 1, ini.size(), pf);
            std::fclose(pf);
        }
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreSonarInit(psRoot, nullptr, 64, 44100.0f, 2, 2, 0.0f);
        if (ps != nullptr)
        {
            // Maps of noise whose squares are exponential, each with eight
            // echoes; the pings take them in turn (the temporal types learn
            // from their differences).
            std::mt19937 rng(7);
            std::uniform_real_distribution<float> u(1e-6f, 1.0f);
            const int S = ps->iAllocSpreads, R = ps->iAllocInputLength, B = ps->iAllocBeams;
            m_mapSize = size_t(S) * R * B;
            noise.resize(kMaps * m_mapSize);
            for (float& v : noise)
                v = std::sqrt(-std::log(u(rng)));
            for (size_t m = 0; m < kMaps; ++m)
                for (int t = 0; t < 8; ++t)
                    noise[m * m_mapSize + size_t(100 + 110 * t + int(m)) * B + size_t(5 + 7 * t)] = 60.0f;
        }
    }
    ~Setup()
    {
        TovixAlgCoreSonarFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
        std::remove((folder + "sonar.ini").c_str());
        ::rmdir(folder.c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = m_pcPreviousConfig;
    }
    // The next ping's buffer holds the next noise map.
    void fill()
    {
        T_FLOAT*** ppp = ps->ppppfDetectorInputData[ps->iJobBufferIndex];
        const int S = ps->iAllocSpreads, R = ps->iAllocInputLength, B = ps->iAllocBeams;
        const float* pf = &noise[(m_iFilled++ % kMaps) * m_mapSize];
        for (int s = 0; s < S; ++s)
            for (int r = 0; r < R; ++r)
                for (int b = 0; b < B; ++b)
                    ppp[s][r][b] = pf[(size_t(s) * R + r) * B + b];
    }
    const float* lastMap() const { return &noise[((m_iFilled + kMaps - 1) % kMaps) * m_mapSize]; }
    static const size_t kMaps = 8;
    size_t m_mapSize = 0;
    size_t m_iFilled = 0;
    void ping()
    {
        ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
        TovixAlgCoreSonarSubmitDetectionJob(ps);
    }
    std::string folder;
    char m_acConfig[256];
    char* m_pcPreviousConfig = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSonar* ps = nullptr;
    std::vector<float> noise;
};

const char kBase[] = "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\n"
                     "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                     "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = true\n"
                     "DetNumGuardCellsRange = 4\nDetNumGuardCellsAzimuth = 2\n";

void msPerPing(benchmark::State& state)
{
    state.counters["ms_per_ping"] =
        benchmark::Counter(double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runJob(benchmark::State& state, const std::string& ini)
{
    Setup s(ini + "DetCfarType = " + std::to_string(state.range(0)) + "\n");
    if (s.ps == nullptr || s.ps->psDetection == nullptr)
    {
        state.SkipWithError("the sonar could not be made");
        return;
    }
    // Learning pings of the temporal types before the timing.
    for (int p = 0; p < 12; ++p)
    {
        s.fill();
        s.ping();
    }
    long lContacts = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        s.fill();
        state.ResumeTiming();
        s.ping();
        lContacts += s.ps->iNumContacts;
    }
    msPerPing(state);
    state.counters["contacts"] = double(lContacts) / double(state.iterations());
    if (s.ps->psTracking != nullptr)
        state.counters["tracks"] = double(TovixAlgCoreSonarTrackingCountLists(s.ps->psTracking->psTrackList));
}

void BM_SonarJob(benchmark::State& state)
{
    runJob(state, std::string(kBase) + "EnableCca = true\nEnableTracking = true\n");
}
BENCHMARK(BM_SonarJob)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The same with P_fa 5e-3: the CCA (nearly) fills its 300 contacts every
// ping (types 0, 1, 5) and the store holds some 350 to 400 tracks.
void BM_SonarJobFull(benchmark::State& state)
{
    runJob(state, std::string(kBase) + "EnableCca = true\nEnableTracking = true\nDetCfarFalseAlarmRate = 0.005\n");
}
BENCHMARK(BM_SonarJobFull)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_SonarCfarOnly(benchmark::State& state)
{
    runJob(state, std::string(kBase) + "EnableCca = false\nEnableTracking = false\n");
}
BENCHMARK(BM_SonarCfarOnly)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_SonarCca(benchmark::State& state)
{
    Setup s(std::string(kBase) + "EnableCca = true\nEnableTracking = false\nDetCfarType = 0\n"
                                 "DetCfarFalseAlarmRate = 0.01\n");
    if (s.ps == nullptr || s.ps->psDetection == nullptr || s.ps->psDetection->psCca == nullptr)
    {
        state.SkipWithError("the sonar could not be made");
        return;
    }
    for (int p = 0; p < 12; ++p)
    {
        s.fill();
        s.ping();
    }
    // The last ping's detection map with the noise map's amplitudes.
    const int R = s.ps->iNumRangeCells, B = s.ps->iAllocBeams;
    std::vector<const T_FLOAT*> rows(static_cast<size_t>(R));
    for (int r = 0; r < R; ++r)
        rows[size_t(r)] = s.lastMap() + size_t(r) * B;
    std::vector<tTovixAlgCoreSonarContactData> contacts(TOVIX_SONAR_CONTACT_CAPACITY);
    T_INT iNum = 0, iSim = 0;
    T_FLOAT fReserved = 0.0f;
    for (auto _ : state)
    {
        TovixAlgCoreSonarCcaProcess(s.ps->psDetection->psCca, 1, contacts.data(), rows.data(), s.ps->ppbCFARResult,
                                    &iNum, s.ps->pfCCLRegions, &iSim, &fReserved);
        benchmark::DoNotOptimize(iNum);
    }
    msPerPing(state);
    state.counters["contacts"] = double(iNum);
}
BENCHMARK(BM_SonarCca)->Unit(benchmark::kMillisecond);

void BM_SonarTracking(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreSonarTracking* ps = TovixAlgCoreSonarTrackingInit(psRoot, nullptr, 64, 44100.0f);
    if (ps == nullptr)
    {
        state.SkipWithError("the tracking could not be made");
        TovixAlgCoreMemmanDeinit(psRoot);
        return;
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> range(20.0f, 500.0f), azimuth(-60.0f, 60.0f);
    std::vector<tTovixAlgCoreSonarContactData> contacts(300), ping(300);
    for (auto& c : contacts)
    {
        c = tTovixAlgCoreSonarContactData();
        c.fRange = range(rng);
        c.fAzimuth = azimuth(rng);
        c.fElevation = 90.0f;
    }
    long lLists = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // 50 tracks of ten contacts, each at one of the ping's contacts.
        while (TovixAlgCoreSonarTrackingDeleteContactList(ps->psTrackList, ps->psMemManagement, 0) > 0)
        {
        }
        for (int l = 0; l < 50; ++l)
            for (int k = 0; k < 10; ++k)
            {
                tTovixAlgCoreSonarTrackingContact* pc =
                    TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, l);
                const float a = contacts[size_t(l)].fAzimuth * 3.14159265f / 180.0f;
                pc->fPosX = contacts[size_t(l)].fRange * std::cos(a);
                pc->fPosY = contacts[size_t(l)].fRange * std::sin(a);
                pc->fWeight = 0.9f;
                for (int i = 0; i < 9; ++i)
                    pc->ppfStateCovariance[i][i] = 4.0f;
            }
        ping = contacts;
        state.ResumeTiming();
        TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 300);
        lLists += TovixAlgCoreSonarTrackingCountLists(ps->psTrackList);
    }
    msPerPing(state);
    state.counters["lists_after"] = double(lLists) / double(state.iterations());
    TovixAlgCoreSonarTrackingFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}
BENCHMARK(BM_SonarTracking)->Unit(benchmark::kMillisecond);

// The first ping after a false-alarm edit from the CFAR page: the page
// writes the rate and then raises the requests; the ping serves them (the
// searches inline, as without a pool).  The rate alternates so that every
// ping recomputes.  Arguments: CFAR type, forgetting factor in dB/s, range
// in m.  The temporal search is slowest where the linear factor per ping is
// smallest: -300 dB/s over the long range of 2000 m (4064 cells).
void runEditPings(benchmark::State& state, bool bEdit)
{
    Setup s(std::string(kBase) + "EnableCca = true\nEnableTracking = true\nDetCfarType = " +
            std::to_string(state.range(0)) + "\nDetCfarForgettingFactor = " + std::to_string(state.range(1)) +
            "\nDetDetectionRange = " + std::to_string(state.range(2)) + "\n");
    if (s.ps == nullptr || s.ps->psDetection == nullptr || s.ps->psDetection->psCfar == nullptr)
    {
        state.SkipWithError("the sonar could not be made");
        return;
    }
    tTovixAlgCoreSonarCfar* C = s.ps->psDetection->psCfar;
    for (int p = 0; p < 12; ++p)
    {
        s.fill();
        s.ping();
    }
    long lPings = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        s.fill();
        if (bEdit)
        {
            TovixAlgCoreFieldStore(&C->fCfarFalseAlarmRate, (lPings % 2) == 0 ? 2e-3f : 1e-3f);
            TovixAlgCoreFlagStore(&C->bRecalcCaMultipliers, 1);
            TovixAlgCoreFlagStore(&C->bRecalcOsMultiplier, 1);
            TovixAlgCoreFlagStore(&C->bRecalcTempMultiplier, 1);
        }
        ++lPings;
        state.ResumeTiming();
        s.ping();
    }
    msPerPing(state);
    state.counters["budget_ms"] = double(s.ps->fPingInterval) * 1e3;
    state.counters["searches"] = double(s.ps->psDetection->iSearchesApplied);
}

void BM_SonarPingAfterFalseAlarmEdit(benchmark::State& state)
{
    runEditPings(state, true);
}
void BM_SonarPingWithoutEdit(benchmark::State& state)
{
    runEditPings(state, false);
}
void editCases(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{1, 3, 5}, {-10, -300}, {500}});
    b->ArgsProduct({{1, 3}, {-300}, {2000}});
}
BENCHMARK(BM_SonarPingAfterFalseAlarmEdit)->Apply(editCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SonarPingWithoutEdit)->Apply(editCases)->Unit(benchmark::kMillisecond);

}  // namespace
