// A full 2 x 3 channel strip (chorus, peak equaliser, compressor over
// flanger, nonlinearity, FDN reverberation; every route of every column
// mixer switched on at -6 dB; the final limiter on), 2 channels, frames of
// 64 samples at 48 kHz (frame budget 1.33 ms), measured in alternating turns
// in one run with a peer: the same seven modules created stand-alone from
// the same keys and called directly, with the column mixing as plain
// multiply-add loops and no per-frame switch loads.  The peer is the sum of
// the strip's cells; the difference is what the strip's routing costs.
// Both get the same input frame every turn.  Counters: us per frame of
// each, ours over the peer, ours in percent of the frame budget (target:
// at most 10 %), and the largest output difference (both run the same
// arithmetic on the same states, so it shows that the peer does the same
// work; the chorus is sine-modulated for that, its noise modulation would
// draw from the shared generator in turns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/common/channelstrip.h"
#include "core/common/chorus.h"
#include "core/common/compressor.h"
#include "core/common/equalizer_peak.h"
#include "core/common/flange.h"
#include "core/common/limiter.h"
#include "core/common/nonlinearity.h"
#include "core/common/reverberation_fdn.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"

namespace
{

const int R = 2, kCols = 3, C = 2, F = 64;
const float kFs = 48000.0f;
const int kCodes[R][kCols] = {{TOVIX_CHSTRIP_CHORUS, TOVIX_CHSTRIP_PEAK_EQUALIZER, TOVIX_CHSTRIP_COMPRESSOR},
                              {TOVIX_CHSTRIP_FLANGER, TOVIX_CHSTRIP_NONLINEARITY, TOVIX_CHSTRIP_FDN_REVERB}};
const float kMixGainDb = -6.0f;

tTovixAlgCoreConfig* config()
{
    std::ostringstream s;
    s << "FxNumberEffectRows = " << R << "\nFxNumberEffectColumns = " << kCols << "\nFxEnabledLimiter = true\n";
    // A sine-modulated chorus: the noise modulation draws from the shared
    // generator, so the two would run on different numbers.
    s << "FxRow0Col0DelaymodType = " << TOVIX_CHORUS_MOD_SINE << "\n";
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < kCols; ++c)
            s << "FxEffectTypeRow" << r << "Col" << c << " = " << kCodes[r][c] << "\n";
    for (int c = 0; c < kCols; ++c)
        for (int k = 0; k < C; ++k)
            for (int i = 0; i < R; ++i)
                for (int j = 0; j < (c == kCols - 1 ? 1 : R); ++j)
                {
                    const std::string key = "FxMixerCol" + std::to_string(c) + "Channel" + std::to_string(k) + "In" +
                                            std::to_string(i) + "Out" + std::to_string(j);
                    s << key << "Active = 1\n" << key << "Gain = " << kMixGainDb << "\n";
                }
    char pcName[] = "/tmp/tovix_channelstrip_bench_XXXXXX";
    const int fd = mkstemp(pcName);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "w");
    std::fputs(s.str().c_str(), f);
    std::fclose(f);
    tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(pcName);
    std::remove(pcName);
    return ps;
}

// The strip's cells, mixers and limiter as stand-alone modules.
struct Peer
{
    Peer(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig)
        : rows(R, std::vector<std::vector<float>>(C, std::vector<float>(F))),
          outs(R, std::vector<std::vector<float>>(C, std::vector<float>(F))), rowPtr(R, std::vector<float*>(C)),
          outPtr(R, std::vector<float*>(C))
    {
        chorus = TovixAlgCoreCommonChorusInit(psMem, nullptr, psConfig, "FxRow0Col0", F, kFs, C);
        eq = TovixAlgCoreCommonEqualizerPeakInit(psMem, psConfig, "FxRow0Col1", "Channel", F, C, kFs);
        compressor = TovixAlgCoreCommonCompressorInit(psMem, nullptr, psConfig, "FxRow0Col2", F, kFs, C);
        flange = TovixAlgCoreCommonFlangeInit(psMem, nullptr, psConfig, "FxRow1Col0", F, kFs, C);
        nonlin = TovixAlgCoreCommonNonlinearityInit(psMem, nullptr, psConfig, "FxRow1Col1", F, kFs, C);
        fdn = TovixAlgCoreCommonReverberationFdnInit(psMem, nullptr, psConfig, "FxRow1Col2", F, C, kFs);
        limiter = TovixAlgCoreCommonLimiterInit(psMem, nullptr, psConfig, F, C, kFs, "Fx");
        for (int r = 0; r < R; ++r)
            for (int k = 0; k < C; ++k)
            {
                rowPtr[size_t(r)][size_t(k)] = rows[size_t(r)][size_t(k)].data();
                outPtr[size_t(r)][size_t(k)] = outs[size_t(r)][size_t(k)].data();
            }
        fGain = std::pow(10.0f, kMixGainDb / 20.0f);
    }
    bool ok() const
    {
        return chorus != nullptr && eq != nullptr && compressor != nullptr && flange != nullptr && nonlin != nullptr &&
               fdn != nullptr && limiter != nullptr;
    }
    void reset()
    {
        TovixAlgCoreCommonChorusReset(chorus);
        TovixAlgCoreCommonEqualizerPeakReset(eq);
        TovixAlgCoreCommonCompressorReset(compressor);
        TovixAlgCoreCommonFlangeReset(flange);
        TovixAlgCoreCommonNonlinearityReset(nonlin);
        TovixAlgCoreCommonReverberationFdnReset(fdn);
        TovixAlgCoreCommonLimiterReset(limiter);
    }
    void free()
    {
        TovixAlgCoreCommonChorusFree(chorus);
        TovixAlgCoreCommonEqualizerPeakFree(eq);
        TovixAlgCoreCommonCompressorFree(compressor);
        TovixAlgCoreCommonFlangeFree(flange);
        TovixAlgCoreCommonNonlinearityFree(nonlin);
        TovixAlgCoreCommonReverberationFdnFree(fdn);
        TovixAlgCoreCommonLimiterFree(limiter);
    }
    // Sums every row of outs into the rows of the next column (or row 0).
    void mix(int iOutputs)
    {
        for (int j = 0; j < iOutputs; ++j)
            for (int k = 0; k < C; ++k)
            {
                float* pf = rows[size_t(j)][size_t(k)].data();
                std::fill(pf, pf + F, 0.0f);
                for (int i = 0; i < R; ++i)
                {
                    const float* pfIn = outs[size_t(i)][size_t(k)].data();
                    for (int n = 0; n < F; ++n)
                        pf[n] += fGain * pfIn[n];
                }
            }
    }
    void copyRowToOut(int r)
    {
        for (int k = 0; k < C; ++k)
            std::copy_n(rows[size_t(r)][size_t(k)].data(), F, outs[size_t(r)][size_t(k)].data());
    }
    void process(float** ppfFrame)
    {
        for (int r = 0; r < R; ++r)
            for (int k = 0; k < C; ++k)
                std::copy_n(ppfFrame[k], F, rows[size_t(r)][size_t(k)].data());
        // Column 0
        TovixAlgCoreCommonChorusProcess(chorus, rowPtr[0].data());
        TovixAlgCoreCommonFlangeProcess(flange, rowPtr[1].data());
        copyRowToOut(0);
        copyRowToOut(1);
        mix(R);
        // Column 1
        TovixAlgCoreCommonEqualizerPeakProcess(eq, rowPtr[0].data());
        TovixAlgCoreCommonNonlinearityProcess(nonlin, rowPtr[1].data(), F);
        copyRowToOut(0);
        copyRowToOut(1);
        mix(R);
        // Column 2
        TovixAlgCoreCommonCompressorProcess(compressor, rowPtr[0].data(), rowPtr[0].data());
        copyRowToOut(0);
        TovixAlgCoreCommonReverberationFdnProcess(fdn, rowPtr[1].data(), outPtr[1].data());
        mix(1);
        for (int k = 0; k < C; ++k)
            std::copy_n(rows[0][size_t(k)].data(), F, ppfFrame[k]);
        TovixAlgCoreCommonLimiterProcess(limiter, ppfFrame);
    }
    tTovixAlgCoreCommonChorus* chorus = nullptr;
    tTovixAlgCoreCommonEqualizerPeak* eq = nullptr;
    tTovixAlgCoreCommonCompressor* compressor = nullptr;
    tTovixAlgCoreCommonFlange* flange = nullptr;
    tTovixAlgCoreCommonNonlinearity* nonlin = nullptr;
    tTovixAlgCoreCommonReverberationFdn* fdn = nullptr;
    tTovixAlgCoreCommonLimiter* limiter = nullptr;
    std::vector<std::vector<std::vector<float>>> rows, outs;
    std::vector<std::vector<float*>> rowPtr, outPtr;
    float fGain = 1.0f;
};

void channelstripAlternating(benchmark::State& state)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreConfig* psConfig = config();
    tTovixAlgCoreCommonChannelstrip* ps =
        psConfig != nullptr ? TovixAlgCoreCommonChannelstripInit(psRoot, nullptr, psConfig, "Fx", F, kFs, C) : nullptr;
    Peer peer(psRoot, psConfig);
    TovixAlgCoreConfigFree(psConfig);
    if (ps == nullptr || !peer.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    TovixAlgCoreCommonChannelstripReset(ps);
    peer.reset();
    // A second of a decaying tone burst with a little noise, cycled.
    const int kFrames = 750;
    std::vector<std::vector<float>> input(C, std::vector<float>(size_t(kFrames * F)));
    unsigned uSeed = 7;
    for (int k = 0; k < C; ++k)
        for (int n = 0; n < kFrames * F; ++n)
        {
            uSeed = uSeed * 1664525u + 1013904223u;
            const float fNoise = float(uSeed >> 8) / float(1u << 24) - 0.5f;
            input[size_t(k)][size_t(n)] = 0.5f * std::exp(-float(n % 4800) / 1200.0f) *
                                              std::sin(0.07f * float(n) * float(k + 1)) +
                                          0.01f * fNoise;
        }
    std::vector<std::vector<float>> ours(C, std::vector<float>(F)), theirs(C, std::vector<float>(F));
    std::vector<float*> pOurs(C), pTheirs(C);
    for (int k = 0; k < C; ++k)
    {
        pOurs[size_t(k)] = ours[size_t(k)].data();
        pTheirs[size_t(k)] = theirs[size_t(k)].data();
    }
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dPeer = 0.0, dMaxDiff = 0.0;
    long lFrames = 0;
    int iFrame = 0;
    const int kBatch = 8;
    for (auto _ : state)
    {
        double dThis = 0.0;
        for (int b = 0; b < kBatch; ++b)
        {
            for (int k = 0; k < C; ++k)
            {
                std::copy_n(input[size_t(k)].data() + size_t(iFrame) * F, F, pOurs[size_t(k)]);
                std::copy_n(input[size_t(k)].data() + size_t(iFrame) * F, F, pTheirs[size_t(k)]);
            }
            iFrame = iFrame + 1 < kFrames ? iFrame + 1 : 0;
            // Alternate which of the two runs first.
            const bool bOursFirst = (lFrames & 1) == 0;
            Clock::time_point t0, t1, t2, t3;
            if (bOursFirst)
            {
                t0 = Clock::now();
                TovixAlgCoreCommonChannelstripProcess(ps, pOurs.data());
                t1 = Clock::now();
                peer.process(pTheirs.data());
                t2 = Clock::now();
                dThis += std::chrono::duration<double>(t1 - t0).count();
                dPeer += std::chrono::duration<double>(t2 - t1).count();
            }
            else
            {
                t2 = Clock::now();
                peer.process(pTheirs.data());
                t3 = Clock::now();
                TovixAlgCoreCommonChannelstripProcess(ps, pOurs.data());
                t0 = Clock::now();
                dPeer += std::chrono::duration<double>(t3 - t2).count();
                dThis += std::chrono::duration<double>(t0 - t3).count();
            }
            for (int k = 0; k < C; ++k)
                for (int n = 0; n < F; ++n)
                    dMaxDiff = std::max(dMaxDiff, double(std::fabs(ours[size_t(k)][size_t(n)] -
                                                                   theirs[size_t(k)][size_t(n)])));
            ++lFrames;
        }
        benchmark::DoNotOptimize(pOurs.data());
        benchmark::DoNotOptimize(pTheirs.data());
        dOurs += dThis;
        state.SetIterationTime(dThis);
    }
    const double dFrames = double(lFrames);
    state.counters["us_per_frame"] = 1e6 * dOurs / dFrames;
    state.counters["peer_us_per_frame"] = 1e6 * dPeer / dFrames;
    state.counters["ours_over_peer"] = dPeer > 0.0 ? dOurs / dPeer : 0.0;
    state.counters["frame_budget_percent"] = 100.0 * (dOurs / dFrames) / (double(F) / kFs);
    state.counters["max_output_difference"] = dMaxDiff;
    TovixAlgCoreCommonChannelstripFree(ps);
    peer.free();
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

BENCHMARK(channelstripAlternating)->UseManualTime()->Unit(benchmark::kMicrosecond);
