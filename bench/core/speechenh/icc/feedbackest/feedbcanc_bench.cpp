// One frame of the ICC feedback canceller (every feature on, individual
// step sizes and the common update) at the two reference sizes, with S 1
// and 2, next to its floor: a memcpy of the filter bytes.  BM_FeedbcancPair
// times the frame and the memcpy alternately in every iteration and reports
// both and their ratio.  Budgets: 0.1 ms at (M 4, L 4, K 129, 6 partitions,
// 16 kHz / 64) and 0.3 ms at (M 4, L 8, K 257, 14 partitions, 44.1 kHz / 64).
// Frames run with flush-to-zero and denormals-are-zero, as the processing
// thread sets them.
#include <cstring>
#include <string>
#include <vector>

#include "canc_bench_harness.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

struct Setup
{
    int M, L, iFft;
    float fs;
    int S;
    const char* pcLengthMs;  // pair length giving the partitions
};
// 6 partitions: 20 ms (S 1), 44 ms (S 2) at 16 kHz; 14 partitions: 20 ms,
// 39.3 ms at 44.1 kHz.
const Setup kSetups[] = {{4, 4, 256, 16000.0f, 1, "20"},
                         {4, 4, 256, 16000.0f, 2, "44"},
                         {4, 8, 512, 44100.0f, 1, "20"},
                         {4, 8, 512, 44100.0f, 2, "39.3"}};

using canc_bench::Rows;

std::string configText(const Setup& s)
{
    std::string text = "ActiveFCFcSubtraction = 1\nFCImpRespSubsamplingFactor = " + std::to_string(s.S) + "\n";
    for (int m = 0; m < s.M; ++m)
        for (int l = 0; l < s.L; ++l)
            text += "FCImpRespLengthInMilliSecondsLsp" + std::to_string(l) + "ToMic" + std::to_string(m) + " = " +
                    s.pcLengthMs + "\n";
    return text;
}

struct Harness
{
    Harness(const Setup& s, bool bIndividual)
        : env(configText(s)), K(s.iFft / 2 + 1), mic(s.M, K), lsp(s.L, K), lspu(s.L, K), out(s.M, K), flags(K, 0)
    {
        ps = TovixAlgCoreSpeechenhIccFeedbcancInit(env.psConfig, env.psRoot, nullptr, nullptr, nullptr, s.iFft, K,
                                                   s.fs, 64, s.M, s.L);
        env.dropConfig();
        if (ps == nullptr)
            std::abort();
        TovixAlgCoreSpeechenhIccClearCancellerState(ps);
        ps->bStepsizeIndividual = bIndividual ? 1 : 0;
        canc_bench::fillNoise(rng, {&mic, &lsp, &lspu});
        for (int n = 0; n < 50; ++n)
            frame();
    }
    ~Harness() { TovixAlgCoreSpeechenhIccFeedbcancFree(ps); }
    void frame()
    {
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, mic.rows.data(), lsp.rows.data(), lspu.rows.data(),
                                                 out.rows.data(), flags.data());
    }
    size_t filterBytes() const
    {
        size_t n = 0;
        for (int m = 0; m < ps->iNumMics; ++m)
            for (int l = 0; l < ps->iNumLsps; ++l)
                n += static_cast<size_t>(ps->ppiImpRespLengthInFramesSubsampled[m][l]) * ps->iNumSubbands;
        return n * sizeof(tTovixAlgCoreComplex);
    }
    canc_bench::Environment env;
    int K;
    std::mt19937 rng{7u};
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = nullptr;
    Rows mic, lsp, lspu, out;
    std::vector<T_BOOL> flags;
};

// range(0): setup; range(1): 1 individual step sizes, 0 common update.
void BM_FeedbcancPair(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)], state.range(1) != 0);
    std::vector<char> a(h.filterBytes(), 1), b(h.filterBytes());
    double dFrame = 0.0, dCopy = 0.0;
    canc_bench::timeAlternately(
        state, [&h] { h.frame(); }, [&a, &b] { std::memcpy(b.data(), a.data(), a.size()); }, &dFrame, &dCopy);
    state.counters["frame_us"] = dFrame;
    state.counters["memcpy_us"] = dCopy;
    state.counters["ratio"] = dFrame / dCopy;
    state.counters["partitions"] = h.ps->ppiImpRespLengthInFramesSubsampled[0][0];
    state.counters["filterKB"] = double(h.filterBytes()) / 1e3;
}

void BM_FeedbcancFrame(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)], state.range(1) != 0);
    for (auto _ : state)
    {
        h.frame();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FeedbcancPair)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedbcancFrame)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace
