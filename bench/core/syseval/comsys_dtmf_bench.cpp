// The DTMF detector's frame (2048-point analysis, power spectrum, group
// decisions) at 44.1 kHz with 64-sample frames, beside a peer doing the same
// detection job the classic way: Goertzel filters at the 8 tone bins and
// their 8 doubles over the same windowed 2048-sample history.  Both run
// alternately in one program; the budget is 25 µs per frame (689 frames/s),
// with no allocation while frames run (counter "allocs").  The whole
// communication-system evaluation during a call (detector, recording
// control and playback) is measured as well.

#include "core/syseval/comsys.h"
#include "core/syseval/comsys_dtmf.h"

#include "bench_scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

const int kBenchF = 64;
const float kBenchFs = 44100.0f;
const int kBenchN = 2048;
const double kBenchPi = 3.14159265358979323846;

// Key 5 with noise 20 dB below, long enough to cycle through.
std::vector<float> dtmfSignal()
{
    std::vector<float> x(size_t(kBenchF) * 4096);
    unsigned u = 12345u;
    for (size_t i = 0; i < x.size(); i++)
    {
        u = u * 1664525u + 1013904223u;
        const double noise = (double(u >> 8) / double(1u << 24) - 0.5) * 0.1;
        const double t = double(i) / kBenchFs;
        x[i] = float(0.3 * std::sin(2 * kBenchPi * 770 * t) + 0.3 * std::sin(2 * kBenchPi * 1336 * t) + noise);
    }
    return x;
}

struct DtmfScene
{
    DtmfScene()
    {
        config.write("comsys.ini", "iFftSize = 2048\n");
        ps = TovixAlgCoreSysevalComsysDtmfInit(config.root(), config.profiler(), kBenchF, kBenchFs);
        if (ps != nullptr)
            ps->bActive = 1;
    }
    ~DtmfScene() { TovixAlgCoreSysevalComsysDtmfFree(ps); }
    BenchConfigFolder config{"dtmf"};
    tTovixAlgCoreSysevalComsysDtmf* ps = nullptr;
    std::vector<float> x = dtmfSignal();
    size_t pos = 0;
};

void BM_DtmfDetectorFrame(benchmark::State& state)
{
    DtmfScene s;
    int iKeys = 0;
    benchRunFrames(state, s.ps != nullptr, [&] {
        int k = -1;
        TovixAlgCoreSysevalComsysDtmfProcess(s.ps, s.x.data() + s.pos, &k);
        iKeys += k >= 0;
        s.pos = (s.pos + kBenchF) % s.x.size();
    });
    state.counters["keys"] = iKeys;
}

// The peer: a ring history, the same Hann window and Goertzel recursions
// at the 16 bins the detector looks at, the same decision rule.
void BM_GoertzelPeerFrame(benchmark::State& state)
{
    const std::vector<float> x = dtmfSignal();
    std::vector<float> ring(kBenchN, 0.0f), window(kBenchN);
    for (int i = 0; i < kBenchN; i++)
        window[size_t(i)] = float(0.5 * (1.0 - std::cos(2 * kBenchPi * (i + 1) / (kBenchN + 1))));
    const int tones[8] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    float coeff[16];
    for (int i = 0; i < 16; i++)
    {
        const long bin = std::lround(double(tones[i % 8]) / kBenchFs * kBenchN) * (i < 8 ? 1 : 2);
        coeff[i] = float(2.0 * std::cos(2 * kBenchPi * double(bin) / kBenchN));
    }
    int start = 0;
    size_t pos = 0;
    int iKeys = 0;
    int previous = -1;
    std::vector<float> w(kBenchN);
    for (auto _ : state)
    {
        for (int n = 0; n < kBenchF; n++)  // kBenchN is a multiple of kBenchF
            ring[size_t(start + n)] = x[pos + size_t(n)];
        start = (start + kBenchF) % kBenchN;
        pos = (pos + kBenchF) % x.size();
        // Oldest sample first: ring[start ... N), then ring[0 ... start).
        for (int n = 0; n < kBenchN - start; n++)
            w[size_t(n)] = window[size_t(n)] * ring[size_t(start + n)];
        for (int n = kBenchN - start; n < kBenchN; n++)
            w[size_t(n)] = window[size_t(n)] * ring[size_t(n - (kBenchN - start))];
        // The 16 recursions side by side (independent lanes).
        float s1[16] = {}, s2[16] = {};
        for (int n = 0; n < kBenchN; n++)
        {
            const float xn = w[size_t(n)];
            for (int i = 0; i < 16; i++)
            {
                const float s0 = xn + coeff[i] * s1[i] - s2[i];
                s2[i] = s1[i];
                s1[i] = s0;
            }
        }
        float power[16];
        for (int i = 0; i < 16; i++)
            power[i] = s1[i] * s1[i] + s2[i] * s2[i] - coeff[i] * s1[i] * s2[i];
        int idx[2] = {-1, -1};
        for (int g = 0; g < 2; g++)
        {
            float sum = 0.0f;
            for (int i = 0; i < 4; i++)
                sum += power[4 * g + i];
            for (int i = 0; i < 4; i++)
            {
                const float p = power[4 * g + i];
                if (p > 8.0f * (sum - p))
                {
                    idx[g] = 4.0f * power[8 + 4 * g + i] > p ? -1 : i;
                    break;
                }
            }
        }
        const int key = idx[0] >= 0 && idx[1] >= 0 ? 4 * idx[0] + idx[1] : -1;
        iKeys += key >= 0 && key == previous;
        previous = key;
        benchmark::DoNotOptimize(power);
    }
    state.counters["keys"] = iKeys;
}

struct ComsysScene
{
    ComsysScene() : in(1, kBenchF), out(1, kBenchF)
    {
        config.write("comsys.ini", "iHangup = 12\n");
        ps = TovixAlgCoreSysevalComsysInit(config.root(), config.profiler(), kBenchF, kBenchFs, 1);
        if (ps != nullptr)
            ps->iCallState = TOVIX_COMSYS_CALL_PICKED_UP;  // the call runs from the first frame on
    }
    ~ComsysScene() { TovixAlgCoreSysevalComsysFree(ps); }
    BenchConfigFolder config{"comsys"};
    tTovixAlgCoreSysevalComsys* ps = nullptr;
    BenchRows in, out;
    std::vector<float> x = dtmfSignal();
    size_t pos = 0;
};

void BM_ComsysFrameDuringACall(benchmark::State& state)
{
    ComsysScene s;
    benchRunFrames(state, s.ps != nullptr, [&] {
        std::copy(s.x.begin() + long(s.pos), s.x.begin() + long(s.pos) + kBenchF, s.in.data[0].begin());
        TovixAlgCoreSysevalComsysProcess(s.ps, s.in.ptrs.data(), s.out.ptrs.data());
        s.pos = (s.pos + kBenchF) % s.x.size();
    });
}

}  // namespace

BENCHMARK(BM_DtmfDetectorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoertzelPeerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DtmfDetectorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoertzelPeerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComsysFrameDuringACall)->Unit(benchmark::kMicrosecond);
