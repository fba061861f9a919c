// One frame of the residual feedback estimation at (L 4, M 4, K 129, 32
// subbands per frame and path, 6 response frames, 16 kHz / 64) with the
// adaptive estimation running on fixed synthetic responses; budget 0.05 ms.
// A second case runs the model alone (estimation off).  Frames run with
// flush-to-zero and denormals-are-zero, as the processing thread sets them.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>
#include <xmmintrin.h>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"

namespace
{

// Times the residual feedback estimation on one unchanging loudspeaker frame, once with responses
// to adapt on and once without. The setup draws responses and spectra from a fixed seed and
// creates the instance under a root memory manager; the timed loop then calls only Process, so
// whatever state the instance keeps carries on from one iteration to the next. The instance is
// freed before its root, and the vectors behind the pointer tables outlive both.
void runFrames(benchmark::State& state, bool bEstimate)
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
    TovixAlgCoreResmanSetDefaults();
    const int M = 4, L = 4, K = 129, n = 6;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    std::mt19937 rng(1u);
    std::normal_distribution<float> g(0.0f, 0.1f);
    std::vector<tTovixAlgCoreComplex> coeffs(static_cast<size_t>(M * L * n * K));
    for (auto& c : coeffs)
        c = {g(rng), g(rng)};
    // One flat block backs tables indexed by microphone, loudspeaker, response frame and bin. For
    // m = 1, l = 2 and frame 3 the bins start at ((1 * 4 + 2) * 6 + 3) * 129 = 5031.
    std::vector<tTovixAlgCoreComplex*> frames(static_cast<size_t>(M * L * n));
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = coeffs.data() + i * K;
    std::vector<tTovixAlgCoreComplex**> paths(static_cast<size_t>(M * L));
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i] = frames.data() + i * n;
    std::vector<tTovixAlgCoreComplex***> mics(M);
    for (int m = 0; m < M; ++m)
        mics[m] = paths.data() + m * L;
    std::vector<std::vector<T_INT>> len(M, std::vector<T_INT>(L, n));
    // These pointers reach into the rows of len, so neither len nor its rows may be resized from
    // here on.
    std::vector<const T_INT*> lenRows;
    for (auto& row : len)
        lenRows.push_back(row.data());
    // The responses and their lengths turn null together; this is the only difference between the
    // two cases.
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = TovixAlgCoreSpeechenhIccResidualFeedbackInit(
        nullptr, psRoot, nullptr, bEstimate ? mics.data() : nullptr, bEstimate ? lenRows.data() : nullptr, 256, K,
        16000.0f, 64, L, M, L);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    // Written straight into the instance, so it has to follow Init and precede the first frame.
    ps->fMixweightFixedCouplingfactor = 0.5f;
    std::vector<tTovixAlgCoreComplex> lsp(static_cast<size_t>(L * K));
    for (auto& c : lsp)
        c = {g(rng), g(rng)};
    std::vector<const tTovixAlgCoreComplex*> lspRows;
    for (int l = 0; l < L; ++l)
        lspRows.push_back(lsp.data() + l * K);
    std::vector<float> est(static_cast<size_t>(M * K));
    std::vector<float*> estRows;
    for (int m = 0; m < M; ++m)
        estRows.push_back(est.data() + m * K);
    for (auto _ : state)
    {
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, lspRows.data(), estRows.data());
        benchmark::DoNotOptimize(est.data());
    }
    TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_ResidualFeedbackEstimating(benchmark::State& state)
{
    runFrames(state, true);
}
void BM_ResidualFeedbackModelOnly(benchmark::State& state)
{
    runFrames(state, false);
}
BENCHMARK(BM_ResidualFeedbackEstimating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResidualFeedbackModelOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
