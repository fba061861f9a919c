// One frame of the feedback estimation with every child (selection, echo
// and feedback canceller, both residual estimations; range 0) and with the
// combined canceller in place of the two cancellers (range 1), at the ICC's
// default sizes: 16 kHz / 64, FFT 256 (K 129), M 4, L 4, R 2, default
// filter lengths.  Target: under 25 % of the 4 ms frame ("budget_pct").
// Frames run with flush-to-zero and denormals-are-zero, as the processing
// thread sets them.
#include <benchmark/benchmark.h>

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
#include "core/speechenh/icc/feedbackest/feedbackest.h"

namespace
{

// Writes a small configuration to a temporary folder, builds the estimator from it and times
// repeated frames over fixed noise. The order matters: the folder is registered before the load,
// the configuration is released once the estimator exists, and the estimator is freed before the
// memory context it was created in.
const int kR = 2, kM = 4, kL = 4, kFft = 256, kK = 129;

// Row pointers into one block, in the form the process call takes; row r starts at element r *
// 129.
struct Rows
{
    explicit Rows(int iRows) : data(static_cast<size_t>(iRows) * kK), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data.data() + static_cast<size_t>(r) * kK;
    }
    std::vector<tTovixAlgCoreComplex> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// The same layout for real values, used for the two residual outputs.
struct RealRows
{
    explicit RealRows(int iRows) : data(static_cast<size_t>(iRows) * kK), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data.data() + static_cast<size_t>(r) * kK;
    }
    std::vector<float> data;
    std::vector<float*> rows;
};

void BM_FeedbackestFrame(benchmark::State& state)
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
    TovixAlgCoreResmanSetDefaults();
    // A writable array, because mkdtemp replaces the X characters in place; the resulting name is
    // needed again for rmdir.
    char pcDir[] = "/tmp/tovix_feedbackest_benchXXXXXX";
    if (mkdtemp(pcDir) == nullptr)
        std::abort();
    char pcFolder[256];
    // The trailing slash is required, since the file name is appended directly below.
    std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    const std::string path = std::string(pcFolder) + "speechenh_icc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    // Argument 0 leaves the cancellers at their defaults and adds the echo residual; argument 1
    // switches both separate cancellers off and the combined one on.
    std::fputs(state.range(0) == 0 ? "EnabledEchoResidualEstimation = 1\nActiveFCFcSubtraction = 1\n"
                                   : "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n"
                                     "EnabledCombinedCancellation = 1\nActiveFCFcSubtraction = 1\n",
               f);
    std::fclose(f);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreSpeechenhIccFeedbackest* ps =
        TovixAlgCoreSpeechenhIccFeedbackestInit(psRoot, nullptr, psConfig, kFft, kK, 16000.0f, 64, kR, kM, kL);
    TovixAlgCoreConfigFree(psConfig);
    // The file goes first because rmdir removes only an empty folder. Both steps precede the null
    // check, so a failed init leaves nothing behind.
    std::remove(path.c_str());
    rmdir(pcDir);
    if (ps == nullptr)
        std::abort();
    TovixAlgCoreSpeechenhIccFeedbackestReset(ps);
    Rows mic(kM), ref(kR), lsp(kL), lspu(kL), out(kM);
    RealRows fb(kM), echo(kM);
    std::vector<T_BOOL> flags(kK, 0);
    T_BOOL remote = 0;
    std::mt19937 rng(5u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Filled once: the harness feeds the same input to every frame, which keeps noise generation
    // out of the timing.
    for (auto* pr : {&mic, &ref, &lsp, &lspu})
        for (auto& c : pr->data)
            c = {u(rng), u(rng)};
    auto frame = [&]() {
        TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, mic.rows.data(), ref.rows.data(), lsp.rows.data(),
                                                   lspu.rows.data(), fb.rows.data(), echo.rows.data(),
                                                   out.rows.data(), &remote, flags.data());
    };
    // 50 untimed frames, 200 ms of signal at 4 ms each, so that timing does not start from the
    // freshly reset state.
    for (int n = 0; n < 50; ++n)
        frame();
    for (auto _ : state)
    {
        frame();
        benchmark::ClobberMemory();
    }
    // The rate flag gives value * iterations / time and the invert flag turns it over, leaving
    // seconds per frame / 4e-5. A 1 ms frame yields 1e-3 / 4e-5 = 25, the percentage of the 4 ms
    // frame.
    state.counters["budget_pct"] =
        benchmark::Counter(4e-3 / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

BENCHMARK(BM_FeedbackestFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
