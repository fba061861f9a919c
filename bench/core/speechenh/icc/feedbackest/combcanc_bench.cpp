// One frame of the combined canceller (every feature on; range 1: the
// external adaptation alone, as by default, or both adaptations) next to one frame of the feedback canceller at
// the same sizes, timed alternately in every iteration: (M 4, L 4, K 129,
// 6 partitions, 16 kHz / 64) and (M 4, L 8, K 257, 14 partitions,
// 44.1 kHz / 64).  Target: the combined canceller costs no more than the
// feedback canceller.  Frames run with flush-to-zero and denormals-are-zero,
// as the processing thread sets them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include <unistd.h>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

struct Setup
{
    int M, L, iFft;
    float fs;
};
const Setup kSetups[] = {{4, 4, 256, 16000.0f}, {4, 8, 512, 44100.0f}};

struct Rows
{
    Rows(int iRows, int K) : data(static_cast<size_t>(iRows) * K), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data.data() + static_cast<size_t>(r) * K;
    }
    std::vector<tTovixAlgCoreComplex> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

struct Harness
{
    Harness(const Setup& s, bool bIcc)
        : K(s.iFft / 2 + 1), mic(s.M, K), lsp(s.L, K), lspe(s.L, K), lspi(s.L, K), out(s.M, K), flags(K, 0)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);
        TovixAlgCoreResmanSetDefaults();
        char pcDir[] = "/tmp/tovix_combcanc_benchXXXXXX";
        if (mkdtemp(pcDir) == nullptr)
            std::abort();
        std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
        const std::string path = std::string(pcFolder) + "speechenh_icc.ini";
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("ActiveFCFcSubtraction = 1\n", f);
        std::fclose(f);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
        psCc = TovixAlgCoreSpeechenhIccCombCancInit(psConfig, psRoot, nullptr, nullptr, s.iFft, K, s.fs, 64, s.M, s.L,
                                                    2);
        psFc = TovixAlgCoreSpeechenhIccFeedbcancInit(psConfig, psRoot, nullptr, nullptr, nullptr, s.iFft, K, s.fs, 64,
                                                     s.M, s.L);
        TovixAlgCoreConfigFree(psConfig);
        std::remove(path.c_str());
        rmdir(pcDir);
        if (psCc == nullptr || psFc == nullptr)
            std::abort();
        TovixAlgCoreSpeechenhIccCombCancReset(psCc);
        TovixAlgCoreSpeechenhIccClearCancellerState(psFc);
        psCc->bActiveIccAdaptation = bIcc ? 1 : 0;
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (auto* pr : {&mic, &lspe, &lspi})
            for (auto& c : pr->data)
                c = {u(rng), u(rng)};
        for (size_t i = 0; i < lsp.data.size(); ++i)
            lsp.data[i] = {lspe.data[i].re + lspi.data[i].re, lspe.data[i].im + lspi.data[i].im};
        for (int n = 0; n < 50; ++n)
        {
            combined();
            feedback();
        }
    }
    ~Harness()
    {
        TovixAlgCoreSpeechenhIccCombCancFree(psCc);
        TovixAlgCoreSpeechenhIccFeedbcancFree(psFc);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    void combined()
    {
        TovixAlgCoreSpeechenhIccCombCancProcess(psCc, mic.rows.data(), lsp.rows.data(), lspe.rows.data(),
                                                lspi.rows.data(), out.rows.data(), flags.data());
    }
    void feedback()
    {
        TovixAlgCoreSpeechenhIccFeedbcancProcess(psFc, mic.rows.data(), lsp.rows.data(), lspi.rows.data(),
                                                 out.rows.data(), flags.data());
    }
    int K;
    char pcFolder[256];
    std::mt19937 rng{7u};
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSpeechenhIccCombCanc* psCc = nullptr;
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFc = nullptr;
    Rows mic, lsp, lspe, lspi, out;
    std::vector<T_BOOL> flags;
};

void BM_CombCancAgainstFeedbcanc(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)], state.range(1) != 0);
    typedef std::chrono::steady_clock Clock;
    double dComb = 0.0, dFeedback = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        h.combined();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        h.feedback();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        dComb += std::chrono::duration<double, std::micro>(t1 - t0).count();
        dFeedback += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["combined_us"] = dComb / n;
    state.counters["feedback_us"] = dFeedback / n;
    state.counters["ratio"] = dComb / dFeedback;
    state.counters["partitions"] = h.psCc->ppiImpRespLengthInFrames[0][0];
}

BENCHMARK(BM_CombCancAgainstFeedbcanc)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
