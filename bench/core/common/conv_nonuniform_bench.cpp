// Cost per frame of long convolutions at frame shift 64 and 48 kHz: the
// non-uniform engine ("ours", tail blocks above 4N on two job-pool workers)
// beside the uniformly partitioned overlap-save engine ("uniform"), the
// direct-form FIR ("direct_fir") and zita-convolver ("zita", its own
// threads, zero latency, FFTW measured plans), on the same response:
//   BM_Conv1s/<impl>/64        one channel, a 1 s response (48,000 taps);
//   BM_Conv16x16/<impl>/64     a 16 x 16 matrix of 0.25 s responses.
// Frames run back to back.  "Time" is the wall time per frame of the
// processing thread (which waits for whatever of the tail is late), "CPU" the
// CPU time of all threads of the process per frame.  Before timing, every
// contender's output is compared with ours over 200 frames (counter
// "rel_diff_vs_ours": relative RMS difference), so that all compute the same
// convolution.
//   BM_Conv1sPaced/<impl>/64   frames paced at real time (1.333 ms): the
// manual time is what the processing thread spends in the process call
// (mean; "median_us", "p99_us", "max_us" its distribution) and
// "late_frames" the frames that took longer than the frame period.
//   BM_Conv1sAlternating/ours/64       ours and zita-convolver in turns of
// 64 back-to-back frames in one loop (counter ratio_zita: ours / zita).
//   BM_Conv1sPacedAlternating/ours/64  both engines in every frame period,
// in an order drawn anew each period, paced at real time, so that a busy
// machine disturbs both alike: ratio_zita is the ratio of the mean times of
// the process calls, "<impl>_max_us", "<impl>_p99_us" and
// "<impl>_late_frames" the worst frame, the 99th percentile and the frames
// over the period of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/common/conv_fir.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ols.h"
#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"

#include "../../alternating_turns.h"

#ifdef TOVIX_BENCH_HAVE_ZITA
#include <zita-convolver.h>
#endif

namespace
{

// Frame length in samples; it sizes the buffers, the engines and the pacing period alike. The
// registered names carry "/64" as plain text, so a new value here needs new names at the end as
// well.
const int kN = 64;
const float kFs = 48000.0f;
const int kWorkers = 2;

// Uniform noise under an exponential decay that falls by a factor of 1000 (60 dB) over n taps:
// with n = 48000 the envelope is 1 at tap 0, about 0.032 at tap 24000 and just above 0.001 at the
// last. A fixed seed gives each contender the same response.
std::vector<float> decaying(int n, unsigned uSeed)
{
    std::mt19937 gen(uSeed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> h(n);
    for (int i = 0; i < n; ++i)
        h[i] = dist(gen) * float(std::pow(10.0, -3.0 * i / n));
    return h;
}

// One contender: I inputs, O outputs, responses h[i][j].
class Engine
{
public:
    // Virtual because engines are deleted through std::unique_ptr<Engine>.
    virtual ~Engine() = default;
    // Takes and returns kN samples per channel. The engines carry history from call to call, so
    // successive calls must bring successive frames of one signal.
    virtual void process(float** ppfIn, float** ppfOut) = 0;
};

// The process-wide job pool of our engines (created once).
void ensurePool()
{
    // Every constructor of our engines calls this first, so the pool is in place before an engine
    // is initialised. The static initialiser runs on the first call alone; later calls do nothing.
    static TovixJobPool* s_psPool = [] {
        TovixJobPool* ps = createJobPool(kWorkers, 1 << 14);
        setTovixJobPool(ps);
        return ps;
    }();
    (void)s_psPool;
}

tTovixAlgCoreMemManagement* root()
{
    // One memory root shared by all our engines, created on first use and kept for the life of the
    // process, so engines can come and go between benchmarks.
    static tTovixAlgCoreMemManagement* s_psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Convolution benchmark");
    return s_psRoot;
}

// ZITA exists in every build, but the branch that makes the engine and its registrations are
// compiled only with TOVIX_BENCH_HAVE_ZITA.
enum Kind
{
    NONUNIFORM,
    UNIFORM,
    DIRECT_FIR,
    ZITA
};

// Our engines in their one-channel form: NONUNIFORM gets the non-uniform engine, any other kind
// the uniform overlap-save one. The direct-form FIR has no branch here, which is why make() sends
// it to OursMatrix even for one channel.
class OursDiag : public Engine
{
public:
    OursDiag(Kind eKind, const std::vector<float>& h) : m_eKind(eKind)
    {
        ensurePool();
        m_psParams = TovixAlgCoreCommonConvParamsInit(root(), nullptr, "Conv", kN, kFs, 1);
        // The order is params, maximum length, response, engine: the engine is initialised from
        // params that already hold the response.
        m_psParams->iMaxFilterLength = int(h.size());
        TovixAlgCoreCommonConvParamsSetImpulseResponse(m_psParams, 0, h.data(), int(h.size()));
        if (eKind == NONUNIFORM)
            m_psNu = TovixAlgCoreCommonConvNonuniformInit(root(), nullptr, nullptr, m_psParams, "Conv", kN, kFs, 1);
        else
        {
            m_psOls = TovixAlgCoreCommonConvOlsInit(root(), nullptr, nullptr, m_psParams, "Conv", kN, kFs, 1);
            TovixAlgCoreCommonConvOlsSetFilter(m_psOls, 0);
        }
    }
    ~OursDiag() override
    {
        // Engines go before the params they were initialised with. Just one of the two engine
        // pointers was set; the other is passed on as nullptr.
        TovixAlgCoreCommonConvNonuniformFree(m_psNu);
        TovixAlgCoreCommonConvOlsFree(m_psOls);
        TovixAlgCoreCommonConvParamsFree(m_psParams);
    }
    void process(float** ppfIn, float** ppfOut) override
    {
        if (m_eKind == NONUNIFORM)
            TovixAlgCoreCommonConvNonuniformProcess(m_psNu, ppfIn, ppfOut);
        else
            TovixAlgCoreCommonConvOlsProcess(m_psOls, ppfIn, ppfOut);
    }

private:
    Kind m_eKind;
    tTovixAlgCoreCommonConvParams* m_psParams = nullptr;
    tTovixAlgCoreCommonConvNonuniform* m_psNu = nullptr;
    tTovixAlgCoreCommonConvOls* m_psOls = nullptr;
};

class OursMatrix : public Engine
{
public:
    OursMatrix(Kind eKind, const std::vector<std::vector<std::vector<float>>>& h) : m_eKind(eKind)
    {
        ensurePool();
        const int I = int(h.size()), O = int(h[0].size());
        m_psParams = TovixAlgCoreCommonConvMatrixParamsInit(root(), nullptr, "Conv", kN, kFs, I, O);
        // The length of the first response stands for all of them, so no response in h may be
        // longer than h[0][0].
        m_psParams->iMaxFilterLength = int(h[0][0].size());
        for (int i = 0; i < I; ++i)
            for (int j = 0; j < O; ++j)
                TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(m_psParams, i, j, h[i][j].data(),
                                                                     int(h[i][j].size()));
        if (eKind == NONUNIFORM)
            m_psNu =
                TovixAlgCoreCommonConvNonuniformMatrixInit(root(), nullptr, nullptr, m_psParams, "Conv", kN, kFs, I, O);
        else if (eKind == UNIFORM)
            m_psOls = TovixAlgCoreCommonConvOlsCpuInit(root(), nullptr, nullptr, m_psParams, "Conv", kN, kFs, I, O);
        else
            m_psFir = TovixAlgCoreCommonConvFirInit(root(), nullptr, nullptr, m_psParams, "Conv", kN, kFs, I, O);
    }
    ~OursMatrix() override
    {
        TovixAlgCoreCommonConvNonuniformMatrixFree(m_psNu);
        TovixAlgCoreCommonConvOlsCpuFree(m_psOls);
        TovixAlgCoreCommonConvFirFree(m_psFir);
        TovixAlgCoreCommonConvMatrixParamsFree(m_psParams);
    }
    void process(float** ppfIn, float** ppfOut) override
    {
        // The choice must mirror the constructor's, since the pointers of the other two engines
        // are still nullptr.
        if (m_eKind == NONUNIFORM)
            TovixAlgCoreCommonConvNonuniformMatrixProcess(m_psNu, ppfIn, ppfOut);
        else if (m_eKind == UNIFORM)
            TovixAlgCoreCommonConvOlsCpuProcess(m_psOls, ppfIn, ppfOut);
        else
            TovixAlgCoreCommonConvFirProcess(m_psFir, ppfIn, ppfOut);
    }

private:
    Kind m_eKind;
    tTovixAlgCoreCommonConvMatrixParams* m_psParams = nullptr;
    tTovixAlgCoreCommonConvNonuniformMatrix* m_psNu = nullptr;
    tTovixAlgCoreCommonConvOlsCpu* m_psOls = nullptr;
    tTovixAlgCoreCommonConvFir* m_psFir = nullptr;
};

#ifdef TOVIX_BENCH_HAVE_ZITA
class Zita : public Engine
{
public:
    explicit Zita(const std::vector<std::vector<std::vector<float>>>& h)
        : m_iInputs(int(h.size())), m_iOutputs(int(h[0].size()))
    {
        // One length serves all pairs: L samples are read from each h[i][j], so every response
        // must have at least as many taps as h[0][0].
        const int L = int(h[0][0].size());
        m_conv.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
        // Quantum and smallest partition are both kN, so the first partition is computed within
        // the frame and adds no delay; larger partitions up to MAXPART take the later part of the
        // response. The impulse data can be loaded only after this call and before start_process.
        m_conv.configure(m_iInputs, m_iOutputs, L, kN, kN, Convproc::MAXPART, 1.0f);
        for (int i = 0; i < m_iInputs; ++i)
            for (int j = 0; j < m_iOutputs; ++j)
                m_conv.impdata_create(i, j, 1, const_cast<float*>(h[i][j].data()), 0, L);
        // SCHED_OTHER is the ordinary time-sharing policy, whose priority is 0, so the library's
        // threads need no real-time rights.
        m_conv.start_process(0, SCHED_OTHER);
    }
    ~Zita() override
    {
        // stop_process only asks the threads to end. The loop waits until they have, because
        // cleanup releases the buffers they work on.
        m_conv.stop_process();
        while (!m_conv.check_stop())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_conv.cleanup();
    }
    void process(float** ppfIn, float** ppfOut) override
    {
        // The library's input and output positions move on with each frame, so inpdata and outdata
        // are asked for anew every time.
        for (int i = 0; i < m_iInputs; ++i)
            std::copy(ppfIn[i], ppfIn[i] + kN, m_conv.inpdata(i));
        // Synchronous: every level's share of the frame is complete, as ours.
        m_conv.process(true);
        for (int j = 0; j < m_iOutputs; ++j)
            std::copy(m_conv.outdata(j), m_conv.outdata(j) + kN, ppfOut[j]);
    }

private:
    int m_iInputs, m_iOutputs;
    Convproc m_conv;
};
#endif

// Channel buffers of kN samples with the float** view that process() takes. rows points into data,
// so a copied Rows would still point at the buffers of the original.
struct Rows
{
    Rows(int r) : data(r, std::vector<float>(kN)), rows(r)
    {
        for (int i = 0; i < r; ++i)
            rows[i] = data[i].data();
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// Built on first use and shared by reference. BENCHMARK_CAPTURE evaluates its arguments when the
// benchmark runs, so a filtered-out benchmark does not pay for its response.
const std::vector<std::vector<std::vector<float>>>& oneSecond()
{
    static const std::vector<std::vector<std::vector<float>>> h = {{decaying(48000, 1)}};
    return h;
}

const std::vector<std::vector<std::vector<float>>>& matrix16()
{
    static const std::vector<std::vector<std::vector<float>>> h = [] {
        std::vector<std::vector<std::vector<float>>> m(16, std::vector<std::vector<float>>(16));
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                m[i][j] = decaying(12000, 100 + 16 * i + j);
        return m;
    }();
    return h;
}

std::unique_ptr<Engine> make(Kind eKind, const std::vector<std::vector<std::vector<float>>>& h)
{
#ifdef TOVIX_BENCH_HAVE_ZITA
    if (eKind == ZITA)
        return std::make_unique<Zita>(h);
#endif
    if (h.size() == 1 && h[0].size() == 1)
    {
        if (eKind == DIRECT_FIR)
            return std::make_unique<OursMatrix>(eKind, h);
        return std::make_unique<OursDiag>(eKind, h[0][0]);
    }
    return std::make_unique<OursMatrix>(eKind, h);
}

// Frame f covers samples f * kN to f * kN + 63 of one endless signal, so consecutive frames join
// without a jump. Channel i has its own tone at (i + 1) times 0.0137 rad per sample (about 105 Hz
// for channel 0), plus a weaker tone common to all. The index is an int, which holds up to f =
// 33,554,431.
void fill(Rows& in, int f)
{
    for (size_t i = 0; i < in.data.size(); ++i)
        for (int n = 0; n < kN; ++n)
            in.data[i][n] = float(std::sin(0.0137 * double(f * kN + n) * double(i + 1)) +
                                  0.3 * std::sin(0.71 * double(f * kN + n)));
}

// Relative RMS difference of the contender's output from ours over 200
// frames of the same input.
double differenceFromOurs(Engine& contender, Kind eKind, const std::vector<std::vector<std::vector<float>>>& h)
{
    // Ours is the reference, so it is not run against itself; it enters the timed loop without the
    // 200 frames of history the others have.
    if (eKind == NONUNIFORM)
        return 0.0;
    std::unique_ptr<Engine> ours = make(NONUNIFORM, h);
    const int I = int(h.size()), O = int(h[0].size());
    Rows a(I), b(I), ya(O), yb(O);
    double dDiff = 0.0, dRef = 0.0;
    for (int f = 0; f < 200; ++f)
    {
        // Each engine gets its own copy of the input, as process() takes non-const pointers and
        // could overwrite it.
        fill(a, f);
        fill(b, f);
        ours->process(a.rows.data(), ya.rows.data());
        contender.process(b.rows.data(), yb.rows.data());
        for (int j = 0; j < O; ++j)
            for (int n = 0; n < kN; ++n)
            {
                const double d = double(yb.data[j][n]) - ya.data[j][n];
                dDiff += d * d;
                dRef += double(ya.data[j][n]) * ya.data[j][n];
            }
    }
    // The error energy is summed over all outputs and samples before the root, so a result of
    // 0.001 means a difference 60 dB below our output. An all-zero reference gives 0 instead of a
    // division by zero.
    return dRef > 0.0 ? std::sqrt(dDiff / dRef) : 0.0;
}

void runBackToBack(benchmark::State& state, Kind eKind, const std::vector<std::vector<std::vector<float>>>& h)
{
    std::unique_ptr<Engine> engine = make(eKind, h);
    // Runs before the loop and frees its own reference engine on return, so neither the comparison
    // nor that engine's memory weighs on the timing.
    const double dDiff = differenceFromOurs(*engine, eKind, h);
    const int I = int(h.size()), O = int(h[0].size());
    Rows in(I), out(O);
    int f = 0;
    for (auto _ : state)
    {
        // Inside the timed loop, so the cost of making the input is part of each contender's time,
        // equally for all.
        fill(in, f++);
        engine->process(in.rows.data(), out.rows.data());
        benchmark::ClobberMemory();
    }
    state.counters["rel_diff_vs_ours"] = dDiff;
}

void runPaced(benchmark::State& state, Kind eKind, const std::vector<std::vector<std::vector<float>>>& h)
{
    std::unique_ptr<Engine> engine = make(eKind, h);
    const int I = int(h.size()), O = int(h[0].size());
    Rows in(I), out(O);
    // 1e9 * 64 / 48000 gives 1,333,333 ns.
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * kN / kFs));
    auto next = std::chrono::steady_clock::now();
    std::vector<double> durations;
    // Room for every iteration up front, so that push_back never allocates between paced frames.
    durations.reserve(size_t(state.max_iterations));
    int iLate = 0, f = 0;
    for (auto _ : state)
    {
        next += period;
        // Sleeping until an absolute time keeps the frames on a fixed grid: a late wake-up does
        // not push back the frames after it.
        std::this_thread::sleep_until(next);
        fill(in, f++);
        const auto t0 = std::chrono::steady_clock::now();
        engine->process(in.rows.data(), out.rows.data());
        const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(d);
        durations.push_back(d);
        if (d > 1e-9 * double(period.count()))
            ++iLate;
        // Without a restart, the frames missed would follow back to back with no sleep until the
        // grid was caught up. Example: a frame due at 10.000 ms that ends at 11.2 ms keeps the
        // grid and the next is due at 11.333 ms; one that ends at 11.5 ms moves the next to 12.833
        // ms.
        if (std::chrono::steady_clock::now() > next + period)
            next = std::chrono::steady_clock::now();  // fell behind: start the clock again
    }
    std::sort(durations.begin(), durations.end());
    // Takes the sorted value at the rounded-down index, without interpolation: of 3000 frames, q =
    // 0.99 reads index 2969 and q = 1 the last, 2999. There must be at least one duration.
    auto quantile = [&durations](double q) { return 1e6 * durations[size_t(q * double(durations.size() - 1))]; };
    state.counters["median_us"] = quantile(0.5);
    state.counters["p99_us"] = quantile(0.99);
    state.counters["max_us"] = quantile(1.0);
    state.counters["late_frames"] = iLate;
}

#ifdef TOVIX_BENCH_HAVE_ZITA
void runAlternating(benchmark::State& state)
{
    std::unique_ptr<Engine> aEngines[2] = {make(NONUNIFORM, oneSecond()), make(ZITA, oneSecond())};
    const char* const apcNames[2] = {"ours", "zita"};
    Rows in(1), out(1);
    // One frame counter per engine, so each sees an unbroken signal although the turns interleave.
    int aiFrame[2] = {0, 0};
    bench_turns::timeInTurns(state, apcNames, 2, 64, [&](int iWho, int iCalls) {
        for (int k = 0; k < iCalls; ++k)
        {
            fill(in, aiFrame[iWho]++);
            aEngines[iWho]->process(in.rows.data(), out.rows.data());
            benchmark::ClobberMemory();
        }
    });
}

void runPacedAlternating(benchmark::State& state)
{
    std::unique_ptr<Engine> aEngines[2] = {make(NONUNIFORM, oneSecond()), make(ZITA, oneSecond())};
    const char* const apcNames[2] = {"ours", "zita"};
    Rows in(1), out(1);
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * kN / kFs));
    std::vector<double> adDurations[2];
    for (auto& v : adDurations)
        v.reserve(size_t(state.max_iterations));
    // A fixed seed, so the order of the engines is the same in every run.
    std::mt19937 gen(0x746f7669u);
    auto next = std::chrono::steady_clock::now();
    int f = 0;
    for (auto _ : state)
    {
        next += period;
        std::this_thread::sleep_until(next);
        fill(in, f++);
        const int iFirst = int(gen() & 1u);
        double dOurs = 0.0;
        for (int k = 0; k < 2; ++k)
        {
            // With iFirst = 1 the turns are 1, then 0. Both get the same input frame, and out is
            // simply overwritten by the second.
            const int iWho = k == 0 ? iFirst : 1 - iFirst;
            const auto t0 = std::chrono::steady_clock::now();
            aEngines[iWho]->process(in.rows.data(), out.rows.data());
            const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            adDurations[iWho].push_back(d);
            if (iWho == 0)
                dOurs = d;
        }
        // Only our time goes into the "Time" column; zita's appears in the counters alone.
        state.SetIterationTime(dOurs);
        if (std::chrono::steady_clock::now() > next + period)
            next = std::chrono::steady_clock::now();  // fell behind: start the clock again
    }
    double adMean[2] = {0.0, 0.0};
    for (int e = 0; e < 2; ++e)
    {
        std::vector<double>& v = adDurations[e];
        for (double d : v)
        {
            adMean[e] += d / double(v.size());
            // Each engine is held against the whole period by itself, though the two share it.
            if (d > 1e-9 * double(period.count()))
                state.counters[std::string(apcNames[e]) + "_late_frames"] += 1.0;
        }
        std::sort(v.begin(), v.end());
        // Adding zero creates the counter when no frame was late, so the column reads 0 instead of
        // being absent.
        state.counters[std::string(apcNames[e]) + "_late_frames"] += 0.0;
        state.counters[std::string(apcNames[e]) + "_max_us"] = 1e6 * v.back();
        state.counters[std::string(apcNames[e]) + "_p99_us"] = 1e6 * v[size_t(0.99 * double(v.size() - 1))];
        state.counters[std::string(apcNames[e]) + "_mean_us"] = 1e6 * adMean[e];
    }
    state.counters["ratio_zita"] = adMean[1] > 0.0 ? adMean[0] / adMean[1] : 0.0;
}
#endif

}  // namespace

#ifdef TOVIX_BENCH_HAVE_ZITA
BENCHMARK(runAlternating)->Name("BM_Conv1sAlternating/ours/64")->UseManualTime()->Unit(benchmark::kMicrosecond);
// Fixed at 3000 periods, about 4 s. Left to itself the library would repeat until the manual time
// adds up: at 10 us per call, 0.5 s would take 50,000 periods, over a minute of mostly sleep.
BENCHMARK(runPacedAlternating)
    ->Name("BM_Conv1sPacedAlternating/ours/64")->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
#endif

// MeasureProcessCPUTime brings in the job-pool workers; the default CPU time would cover the
// calling thread alone and miss the tail they compute.
BENCHMARK_CAPTURE(runBackToBack, ours, NONUNIFORM, oneSecond())
    ->Name("BM_Conv1s/ours/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runBackToBack, uniform, UNIFORM, oneSecond())
    ->Name("BM_Conv1s/uniform/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
// One product per tap and sample: 48,000 x 64 = 3,072,000 per frame.
BENCHMARK_CAPTURE(runBackToBack, direct_fir, DIRECT_FIR, oneSecond())
    ->Name("BM_Conv1s/direct_fir/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
#ifdef TOVIX_BENCH_HAVE_ZITA
BENCHMARK_CAPTURE(runBackToBack, zita, ZITA, oneSecond())
    ->Name("BM_Conv1s/zita/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
#endif

// The capture label only tells the registrations apart in the code; Name() sets what is reported
// and what a filter matches.
BENCHMARK_CAPTURE(runPaced, ours, NONUNIFORM, oneSecond())
    ->Name("BM_Conv1sPaced/ours/64")->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runPaced, uniform, UNIFORM, oneSecond())
    ->Name("BM_Conv1sPaced/uniform/64")->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
#ifdef TOVIX_BENCH_HAVE_ZITA
BENCHMARK_CAPTURE(runPaced, zita, ZITA, oneSecond())
    ->Name("BM_Conv1sPaced/zita/64")->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_CAPTURE(runBackToBack, ours, NONUNIFORM, matrix16())
    ->Name("BM_Conv16x16/ours/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runBackToBack, uniform, UNIFORM, matrix16())
    ->Name("BM_Conv16x16/uniform/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
#ifdef TOVIX_BENCH_HAVE_ZITA
BENCHMARK_CAPTURE(runBackToBack, zita, ZITA, matrix16())
    ->Name("BM_Conv16x16/zita/64")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
#endif
