// Partitioned frequency-domain NLMS matrix, beside fair peers in one program
// (run with --benchmark_enable_random_interleaving=true and repetitions so
// that the contenders alternate):
//
//   BM_NlmsProcessAndAdapt/<impl>/<O>x<I>   one frame of filtering and
//     adaptation, K = 257 bins, P = 8 partitions, O outputs and I inputs
//     (1x1, 2x4, 4x8); counter ns_per_bin_partition_update (per output,
//     input, partition and bin: one filter and one update multiply-add).
//     impl:
//       ours          the module on the best instruction set of the machine
//       ours_sse2     the module limited to SSE2
//       ours_plain    the module limited to the vector layer's plain loops
//       plain_vec     the same algorithm as plain loops over contiguous
//                     arrays, vectoriser on
//       plain_novec   the same loops, vectoriser off
//       plain_isa     the plain_vec loops built for x86-64-v3 where the
//                     module runs AVX2 (the same CPU check), else plain_vec
//   BM_NlmsProcessAndAdaptAlternating/<O>x<I>   ours, plain_isa, plain_vec and
//     plain_novec in turns of 8 frames within one loop, in an order drawn anew
//     each iteration; counters ratio_plain_isa, ratio_plain_vec,
//     ratio_plain_novec (ours / peer).
//   BM_EchoReduction/<impl>/1024   12 s of white noise at 16 kHz through a
//     synthetic echo path (a 50 ms decaying room response after a 40-sample
//     delay, -60 dB noise), cancelled with a tail of 1024 samples; counters
//     s_to_20dB (seconds until the echo reduction, in blocks of 128 ms, stays
//     at 20 dB or more), erle_final_dB (over the last 2 s) and
//     cpu_s_per_audio_s (processing time per second of audio).  impl:
//       ours          analysis filterbanks (N = 512, R = 128) of loudspeaker
//                     and microphone, the NLMS matrix with P = 8 (8 x 128
//                     samples of tail), step size 0.5, synthesis of the error
//       ours_mu0.1    the same with the owners' default step size 0.1
//       speexdsp      speexdsp's echo canceller, frames of 128, filter length
//                     1024, on the same 16-bit signals
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <speex/speex_echo.h>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/nlms.h"
#include "core/pal/pal_primitives.h"
#include "../../alternating_turns.h"
#include "core/runtime/message_list.h"

void tovixBenchPlainNlmsVec(int I, int O, int K, int P, int iNow, float* hist, float* W, float* norm, const float* mu,
                            const float* x, const float* d, float* y, float* e, float* q, float* g);
void tovixBenchPlainNlmsNovec(int I, int O, int K, int P, int iNow, float* hist, float* W, float* norm,
                              const float* mu, const float* x, const float* d, float* y, float* e, float* q, float* g);
#if defined(TOVIX_BENCH_HAVE_NLMS_V3)
void tovixBenchPlainNlmsV3(int I, int O, int K, int P, int iNow, float* hist, float* W, float* norm, const float* mu,
                           const float* x, const float* d, float* y, float* e, float* q, float* g);
#endif

namespace
{

typedef tTovixAlgCoreComplex Cx;

const int kBins = 257;
const int kPartitions = 8;

enum
{
    kModule = 0,
    kPlainVec = 1,
    kPlainNovec = 2,
    kPlainIsa = 3
};

// The plain loops for the instruction set the module runs.
decltype(&tovixBenchPlainNlmsVec) plainIsaNlms()
{
#if defined(TOVIX_BENCH_HAVE_NLMS_V3)
    if (tovixpal::avx2InForce())
        return tovixBenchPlainNlmsV3;
#endif
    return tovixBenchPlainNlmsVec;
}

void perUnit(benchmark::State& state, const char* pcName, double dUnits)
{
    state.counters[pcName] = benchmark::Counter(dUnits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Input and desired spectra of a few frames, cycled through.
struct Signals
{
    Signals(int I, int O, int K) : x(kFrames), d(kFrames)
    {
        std::mt19937 gen(7);
        std::normal_distribution<float> n(0.0f, 0.7f);
        for (int f = 0; f < kFrames; ++f)
        {
            x[size_t(f)].assign(size_t(I) * K * 2, 0.0f);
            d[size_t(f)].assign(size_t(O) * K * 2, 0.0f);
            for (float& v : x[size_t(f)])
                v = n(gen);
            for (float& v : d[size_t(f)])
                v = n(gen);
        }
    }
    static const int kFrames = 16;
    std::vector<std::vector<float>> x, d;
};

// One contender of the frame benchmark: the module on the instruction set in
// force or a plain peer, each with its own state, on the same signals.
class NlmsJob
{
public:
    NlmsJob(int iImpl, const Signals& s, int O, int I)
        : m_iImpl(iImpl), m_s(s), m_O(O), m_I(I), m_K(kBins), m_P(kPartitions)
    {
        if (iImpl == kModule)
        {
            m_ps = TovixAlgCoreCommonNlmsInit(nullptr, nullptr, 128, 16000.0f, 512, m_K, I, O, m_P, 0);
            TovixAlgCoreCommonNlmsSetStepSize(m_ps, 0.05f);
            m_xr.resize(size_t(s.kFrames));
            m_dr.resize(size_t(s.kFrames));
            for (int f = 0; f < s.kFrames; ++f)
            {
                for (int i = 0; i < I; ++i)
                    m_xr[size_t(f)].push_back(reinterpret_cast<Cx*>(const_cast<float*>(s.x[size_t(f)].data())) +
                                              size_t(i) * m_K);
                for (int o = 0; o < O; ++o)
                    m_dr[size_t(f)].push_back(reinterpret_cast<Cx*>(const_cast<float*>(s.d[size_t(f)].data())) +
                                              size_t(o) * m_K);
            }
        }
        else
        {
            const size_t K = size_t(m_K), P = size_t(m_P);
            m_hist.assign(size_t(I) * P * K * 2, 0.0f);
            m_W.assign(size_t(O) * size_t(I) * P * K * 2, 0.0f);
            m_norm.assign(size_t(O) * size_t(I) * K, 0.0f);
            m_mu.assign(size_t(O) * K, 0.05f);
            m_y.assign(size_t(O) * K * 2, 0.0f);
            m_e.assign(size_t(O) * K * 2, 0.0f);
            m_q.assign(K, 0.0f);
            m_g.assign(2 * K, 0.0f);
        }
    }
    ~NlmsJob()
    {
        if (m_ps != nullptr)
            TovixAlgCoreCommonNlmsFree(m_ps);
    }
    NlmsJob(const NlmsJob&) = delete;
    NlmsJob& operator=(const NlmsJob&) = delete;
    bool ok() const { return m_iImpl != kModule || m_ps != nullptr; }
    void frame()
    {
        if (m_iImpl == kModule)
            TovixAlgCoreCommonNlmsProcessAndAdapt(m_ps, m_xr[size_t(m_f)].data(), m_dr[size_t(m_f)].data());
        else
        {
            auto run = m_iImpl == kPlainVec     ? tovixBenchPlainNlmsVec
                       : m_iImpl == kPlainIsa ? plainIsaNlms()
                                              : tovixBenchPlainNlmsNovec;
            run(m_I, m_O, m_K, m_P, m_iNow, m_hist.data(), m_W.data(), m_norm.data(), m_mu.data(),
                m_s.x[size_t(m_f)].data(), m_s.d[size_t(m_f)].data(), m_y.data(), m_e.data(), m_q.data(),
                m_g.data());
            m_iNow = (m_iNow + 1) % m_P;
        }
        benchmark::ClobberMemory();
        m_f = (m_f + 1) % m_s.kFrames;
    }

private:
    int m_iImpl;
    const Signals& m_s;
    int m_O, m_I, m_K, m_P;
    tTovixAlgCoreCommonNlms* m_ps = nullptr;
    std::vector<std::vector<Cx*>> m_xr, m_dr;
    std::vector<float> m_hist, m_W, m_norm, m_mu, m_y, m_e, m_q, m_g;
    int m_f = 0, m_iNow = 0;
};

void nlmsFrame(benchmark::State& state, int iImpl, int iIsa, int O, int I)
{
    Signals s(I, O, kBins);
    const double dUnits = double(O) * I * kPartitions * kBins;
    if (iImpl == kModule && TovixPalLimitIsa(iIsa) != iIsa)
    {
        state.SkipWithError("instruction set not available");
        TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
        return;
    }
    {
        NlmsJob job(iImpl, s, O, I);
        if (!job.ok())
            state.SkipWithError("init failed");
        else
            for (auto _ : state)
                job.frame();
    }
    if (iImpl == kModule)
        TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    perUnit(state, "ns_per_bin_partition_update", double(state.iterations()) * dUnits);
}

// The module (best instruction set) and the plain peers in turns of 8
// frames within one loop, in an order drawn anew each iteration (bench/alternating_turns.h):
// counters ratio_plain_vec, ratio_plain_novec (ours / peer) and ns_<impl>.
void nlmsFrameAlternating(benchmark::State& state, int O, int I)
{
    Signals s(I, O, kBins);
    NlmsJob ours(kModule, s, O, I), isa(kPlainIsa, s, O, I), vec(kPlainVec, s, O, I), novec(kPlainNovec, s, O, I);
    if (!ours.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    NlmsJob* const apJob[] = {&ours, &isa, &vec, &novec};
    static const char* const kNames[] = {"ours", "plain_isa", "plain_vec", "plain_novec"};
    bench_turns::timeInTurns(state, kNames, 4, 8, [&](int iWho, int iCalls) {
        for (int k = 0; k < iCalls; ++k)
            apJob[iWho]->frame();
    });
}

// ------------------------------------------------------- echo reduction

const int kRate = 16000;
const int kTail = 1024;
const int kFrame = 128;
const int kSeconds = 12;
const int kBlock = 2048;  // 128 ms

// The far-end signal, the microphone (echo and a little noise) and the echo
// alone, as 16-bit values (both cancellers see the same samples).
struct EchoScene
{
    EchoScene()
    {
        const int n = kRate * kSeconds;
        std::mt19937 gen(2024);
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<double> h(840, 0.0);
        double dEnergy = 0.0;
        for (int k = 40; k < 840; ++k)
        {
            h[size_t(k)] = g(gen) * std::exp(-(k - 40) / 160.0);
            dEnergy += h[size_t(k)] * h[size_t(k)];
        }
        for (double& v : h)
            v *= std::sqrt(0.25 / dEnergy);
        std::vector<double> far(static_cast<size_t>(n));
        for (double& v : far)
            v = 3000.0 * g(gen);
        far16.resize(size_t(n));
        mic16.resize(size_t(n));
        echo.resize(size_t(n));
        for (int t = 0; t < n; ++t)
        {
            far16[size_t(t)] = short(std::lround(std::max(-32768.0, std::min(32767.0, far[size_t(t)]))));
        }
        for (int t = 0; t < n; ++t)
        {
            double acc = 0.0;
            for (int k = 40; k < 840 && k <= t; ++k)
                acc += h[size_t(k)] * far16[size_t(t - k)];
            echo[size_t(t)] = acc;
            mic16[size_t(t)] = short(std::lround(acc + 1.5 * g(gen)));  // about -60 dB below the echo
        }
    }
    std::vector<short> far16, mic16;
    std::vector<double> echo;
};

const EchoScene& scene()
{
    static const EchoScene s;
    return s;
}

// Echo reduction per block: echo power over residual power, the residual
// iDelay samples behind the echo.  Seconds until it stays at 20 dB or more,
// and the reduction over the last 2 s.
void reduction(benchmark::State& state, const std::vector<float>& residual, int iDelay)
{
    const EchoScene& s = scene();
    const int iBlocks = (int(residual.size()) - iDelay) / kBlock;
    int iFirstGood = -1;
    double dEchoEnd = 0.0, dResEnd = 0.0;
    for (int b = 0; b < iBlocks; ++b)
    {
        double dEcho = 0.0, dRes = 0.0;
        for (int t = b * kBlock; t < (b + 1) * kBlock; ++t)
        {
            dEcho += s.echo[size_t(t)] * s.echo[size_t(t)];
            dRes += double(residual[size_t(t + iDelay)]) * residual[size_t(t + iDelay)];
        }
        const double dErle = 10.0 * std::log10(dEcho / (dRes + 1e-30));
        if (dErle >= 20.0)
        {
            if (iFirstGood < 0)
                iFirstGood = b;
        }
        else
            iFirstGood = -1;
        if ((b + 1) * kBlock > (kSeconds - 2) * kRate)
        {
            dEchoEnd += dEcho;
            dResEnd += dRes;
        }
    }
    state.counters["s_to_20dB"] = iFirstGood < 0 ? -1.0 : double((iFirstGood + 1) * kBlock) / kRate;
    state.counters["erle_final_dB"] = 10.0 * std::log10(dEchoEnd / (dResEnd + 1e-30));
}

void echoOurs(benchmark::State& state, float fStepSize)
{
    const EchoScene& s = scene();
    const int N = 512, R = kFrame, K = N / 2 + 1, P = kTail / kFrame;
    const int n = int(s.far16.size());
    std::vector<float> residual(static_cast<size_t>(n));
    for (auto _ : state)
    {
        state.PauseTiming();
        tTovixAlgCoreCommonFilterbankAnalysis* psFar =
            TovixAlgCoreCommonFilterbankAnalysisInit(nullptr, nullptr, nullptr, "", "", "", 0, N, R, kRate, 1, 0);
        tTovixAlgCoreCommonFilterbankAnalysis* psMic =
            TovixAlgCoreCommonFilterbankAnalysisInit(nullptr, nullptr, nullptr, "", "", "", 0, N, R, kRate, 1, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psOut =
            TovixAlgCoreCommonFilterbankSynthesisInit(nullptr, nullptr, nullptr, "", "", "", 0, N, N, R, kRate, 1, 0);
        tTovixAlgCoreCommonNlms* ps = TovixAlgCoreCommonNlmsInit(nullptr, nullptr, R, kRate, N, K, 1, 1, P, 0);
        TovixAlgCoreCommonNlmsSetStepSize(ps, fStepSize);
        std::vector<float> far(static_cast<size_t>(R)), mic(static_cast<size_t>(R));
        std::vector<Cx> cFar(static_cast<size_t>(K)), cMic(static_cast<size_t>(K));
        float* pfFar = far.data();
        float* pfMic = mic.data();
        Cx* pcFar = cFar.data();
        Cx* pcMic = cMic.data();
        state.ResumeTiming();
        for (int t = 0; t + R <= n; t += R)
        {
            for (int i = 0; i < R; ++i)
            {
                far[size_t(i)] = s.far16[size_t(t + i)] / 32768.0f;
                mic[size_t(i)] = s.mic16[size_t(t + i)] / 32768.0f;
            }
            TovixAlgCoreCommonFilterbankAnalysisProcess(psFar, &pfFar, &pcFar);
            TovixAlgCoreCommonFilterbankAnalysisProcess(psMic, &pfMic, &pcMic);
            TovixAlgCoreCommonNlmsProcessAndAdapt(ps, &pcFar, &pcMic);
            float* pfRes = residual.data() + t;
            TovixAlgCoreCommonFilterbankSynthesisProcess(psOut, ps->ppcErrorSignalMatrix, &pfRes);
        }
        state.PauseTiming();
        TovixAlgCoreCommonNlmsFree(ps);
        TovixAlgCoreCommonFilterbankSynthesisFree(psOut);
        TovixAlgCoreCommonFilterbankAnalysisFree(psMic);
        TovixAlgCoreCommonFilterbankAnalysisFree(psFar);
        state.ResumeTiming();
    }
    for (float& v : residual)
        v *= 32768.0f;
    // Analysis and synthesis delay the residual by N - R samples.
    reduction(state, residual, N - R);
    perUnit(state, "cpu_s_per_audio_s", double(state.iterations()) * kSeconds);
}

void echoSpeex(benchmark::State& state)
{
    const EchoScene& s = scene();
    const int n = int(s.far16.size());
    std::vector<short> out(static_cast<size_t>(n));
    for (auto _ : state)
    {
        state.PauseTiming();
        SpeexEchoState* st = speex_echo_state_init(kFrame, kTail);
        int iRate = kRate;
        speex_echo_ctl(st, SPEEX_ECHO_SET_SAMPLING_RATE, &iRate);
        state.ResumeTiming();
        for (int t = 0; t + kFrame <= n; t += kFrame)
            speex_echo_cancellation(st, s.mic16.data() + t, s.far16.data() + t, out.data() + t);
        state.PauseTiming();
        speex_echo_state_destroy(st);
        state.ResumeTiming();
    }
    reduction(state, std::vector<float>(out.begin(), out.end()), 0);
    perUnit(state, "cpu_s_per_audio_s", double(state.iterations()) * kSeconds);
}

bool registerAll()
{
    // The echo cases create their modules per run: their init messages would
    // bury the results.
    tovixMessageList().setEcho(false);
    tovixMessageList().setKeeping(false);
    struct Entry
    {
        const char* name;
        int impl;
        int isa;
    };
    const Entry entries[] = {
        {"ours", kModule, TOVIX_PAL_ISA_AVX2},        {"ours_sse2", kModule, TOVIX_PAL_ISA_SSE2},
        {"ours_plain", kModule, TOVIX_PAL_ISA_PLAIN}, {"plain_vec", kPlainVec, 0},
        {"plain_novec", kPlainNovec, 0},              {"plain_isa", kPlainIsa, 0},
    };
    const int ppiSizes[][2] = {{1, 1}, {2, 4}, {4, 8}};
    for (const auto& size : ppiSizes)
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(("BM_NlmsProcessAndAdapt/" + std::string(e.name) + "/" +
                                          std::to_string(size[0]) + "x" + std::to_string(size[1]))
                                             .c_str(),
                                         nlmsFrame, e.impl, e.isa, size[0], size[1]);
    for (const auto& size : ppiSizes)
        benchmark::RegisterBenchmark(("BM_NlmsProcessAndAdaptAlternating/" + std::to_string(size[0]) + "x" +
                                      std::to_string(size[1]))
                                         .c_str(),
                                     nlmsFrameAlternating, size[0], size[1])
            ->UseManualTime();
    const std::string tail = "/" + std::to_string(kTail);
    benchmark::RegisterBenchmark(("BM_EchoReduction/ours" + tail).c_str(), echoOurs, 0.5f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_EchoReduction/ours_mu0.1" + tail).c_str(), echoOurs, 0.1f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_EchoReduction/speexdsp" + tail).c_str(), echoSpeex)
        ->Unit(benchmark::kMillisecond);
    return true;
}

const bool g_bRegistered = registerAll();

} // namespace
