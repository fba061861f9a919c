// One frame of the combined canceller (every feature on; range 1: the
// external adaptation alone, as by default, or both adaptations) next to one frame of the feedback canceller at
// the same sizes, timed alternately in every iteration: (M 4, L 4, K 129,
// 6 partitions, 16 kHz / 64) and (M 4, L 8, K 257, 14 partitions,
// 44.1 kHz / 64).  Target: the combined canceller costs no more than the
// feedback canceller.  Frames run with flush-to-zero and denormals-are-zero,
// as the processing thread sets them.
#include <vector>

#include "canc_bench_harness.h"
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

using canc_bench::Rows;

struct Harness
{
    Harness(const Setup& s, bool bIcc)
        : env("ActiveFCFcSubtraction = 1\n"), K(s.iFft / 2 + 1), mic(s.M, K), lsp(s.L, K), lspe(s.L, K),
          lspi(s.L, K), out(s.M, K), flags(K, 0)
    {
        psCc = TovixAlgCoreSpeechenhIccCombCancInit(env.psConfig, env.psRoot, nullptr, nullptr, s.iFft, K, s.fs, 64,
                                                    s.M, s.L, 2);
        psFc = TovixAlgCoreSpeechenhIccFeedbcancInit(env.psConfig, env.psRoot, nullptr, nullptr, nullptr, s.iFft, K,
                                                     s.fs, 64, s.M, s.L);
        env.dropConfig();
        if (psCc == nullptr || psFc == nullptr)
            std::abort();
        TovixAlgCoreSpeechenhIccCombCancReset(psCc);
        TovixAlgCoreSpeechenhIccClearCancellerState(psFc);
        psCc->bActiveIccAdaptation = bIcc ? 1 : 0;
        canc_bench::fillNoise(rng, {&mic, &lspe, &lspi});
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
    canc_bench::Environment env;
    int K;
    std::mt19937 rng{7u};
    tTovixAlgCoreSpeechenhIccCombCanc* psCc = nullptr;
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFc = nullptr;
    Rows mic, lsp, lspe, lspi, out;
    std::vector<T_BOOL> flags;
};

void BM_CombCancAgainstFeedbcanc(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)], state.range(1) != 0);
    double dComb = 0.0, dFeedback = 0.0;
    canc_bench::timeAlternately(
        state, [&h] { h.combined(); }, [&h] { h.feedback(); }, &dComb, &dFeedback);
    state.counters["combined_us"] = dComb;
    state.counters["feedback_us"] = dFeedback;
    state.counters["ratio"] = dComb / dFeedback;
    state.counters["partitions"] = h.psCc->ppiImpRespLengthInFrames[0][0];
}

BENCHMARK(BM_CombCancAgainstFeedbcanc)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
