// Cost per sample of the hybrid limiter and of the cubic limiter, each
// beside a plain loop of the same job (the cubic one built for the
// instruction set the limiter's kernel runs, bench/isa_peer.h).  Frames of 64 samples at 48 kHz
// (frame budget 1.33 ms), 1, 2 and 8 channels; the input alternates between
// loud and quiet stretches so that every branch runs; each call copies its
// frame in first, ours and the peer alike.
//   BM_LimiterHybrid/<impl>/<channels>, BM_LimiterCubic/<impl>/<channels>:
//     ours and plain_loop timed apart.
//   BM_LimiterHybridAlternating/<channels>, BM_LimiterCubicAlternating/...:
//     both on the same rows in turns within one loop (bench/alternating_turns.h);
//     counters ratio_plain_loop (ours / peer) and ns_ours, ns_plain_loop per
//     call.  The peer's output is first compared with ours bit for bit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/common/limiter_cubic.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "../../alternating_turns.h"
#include "../../isa_peer.h"

namespace
{

const int kLength = 64;
const float kFs = 48000.0f;

// A bank of 100 frames per channel, copied in before each call (the same
// copy for ours and the peer).
struct Signal
{
    explicit Signal(int iChannels)
        : bank(size_t(iChannels), std::vector<float>(kLength * 100)), data(size_t(iChannels), std::vector<float>(kLength)),
          rows(size_t(iChannels))
    {
        for (size_t c = 0; c < data.size(); ++c)
        {
            rows[c] = data[c].data();
            for (int n = 0; n < kLength * 100; ++n)
                bank[c][size_t(n)] = ((n / (kLength * 25)) % 2 == 0 ? 2.0f : 0.1f) * std::sin(0.05f * float(n));
        }
    }
    void fill(long k)
    {
        for (size_t c = 0; c < data.size(); ++c)
            std::copy_n(bank[c].data() + (k % 100) * kLength, kLength, data[c].data());
    }
    std::vector<std::vector<float>> bank, data;
    std::vector<float*> rows;
};

void setCounters(benchmark::State& state, int iChannels)
{
    const double dSamples = double(state.iterations()) * iChannels * kLength;
    state.counters["ns_per_sample"] =
        benchmark::Counter(dSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LimiterHybrid_ours(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(nullptr, kLength, iChannels, kFs);
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        TovixAlgCoreCommonLimiterHybridProcess(ps, s.rows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
    TovixAlgCoreCommonLimiterHybridFree(ps);
}

// The plain peer of the hybrid limiter: the per-sample recursion with the
// coefficients and thresholds read once per frame, the envelope carried
// across frames, and the test that no sample leaves as a NaN or an infinity
// (0 instead, counted and reported at most once a second).  Its coefficients
// and thresholds are the module's (the same values from the same defaults).
struct PlainHybrid
{
    explicit PlainHybrid(const tTovixAlgCoreCommonLimiterHybrid* ps)
        : fAttack(ps->fAttackCoeff), fRelease(ps->fReleaseCoeff), fSoft(ps->fSoftThresholdLin),
          fHard(ps->fHardThresholdLin), env(size_t(ps->iNumChannels), 0.0f)
    {
    }
    float fAttack, fRelease, fSoft, fHard;
    std::vector<float> env;
    tTovixAlgCoreMessageLimiter sUndefined{}, sInfinite{};
};

void plainHybrid(PlainHybrid& p, float* const* rows)
{
    const float fAttack = TovixAlgCoreFieldLoad(&p.fAttack), fRelease = TovixAlgCoreFieldLoad(&p.fRelease);
    const float fSoft = TovixAlgCoreFieldLoad(&p.fSoft), fHard = TovixAlgCoreFieldLoad(&p.fHard);
    int iUndefined = 0, iInfinite = 0;
    for (size_t c = 0; c < p.env.size(); ++c)
    {
        float e = p.env[c];
        float* pf = rows[c];
        for (int n = 0; n < kLength; ++n)
        {
            float x = pf[n];
            if (!std::isfinite(x))
            {
                iUndefined += std::isnan(x) ? 1 : 0;
                iInfinite += std::isnan(x) ? 0 : 1;
                x = 0.0f;
            }
            const float g = std::fabs(x) + 1e-10f;
            e += (g - e) * (g > e ? fAttack : fRelease);
            if (e > fSoft)
                x = fSoft / e * x;
            x = x > fHard ? fHard : (x < -fHard ? -fHard : x);
            pf[n] = std::isfinite(x) ? x : 0.0f;
        }
        p.env[c] = e;
    }
    if (iUndefined > 0)
        TovixAlgCoreMessageLimited(&p.sUndefined, "Limiter: detected undefined number", TOVIX_MESSAGE_WARNING);
    if (iInfinite > 0)
        TovixAlgCoreMessageLimited(&p.sInfinite, "Limiter: detected infinite number", TOVIX_MESSAGE_WARNING);
}

void BM_LimiterHybrid_plain_loop(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(nullptr, kLength, iChannels, kFs);
    PlainHybrid p(ps);
    TovixAlgCoreCommonLimiterHybridFree(ps);
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        plainHybrid(p, s.rows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
}

void BM_LimiterCubic_ours(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterCubic* ps = TovixAlgCoreCommonLimiterCubicInit(nullptr, kLength, iChannels, kFs);
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        TovixAlgCoreCommonLimiterCubicProcess(ps, s.rows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
    TovixAlgCoreCommonLimiterCubicFree(ps);
}

// The plain peer of the cubic limiter: the scales read once per frame, the
// curve per sample as written (the cube in double precision, saturation
// outside -I .. I, 0 for a zero input scale) and a NaN input replaced by 0,
// counted and reported at most once a second.
struct PlainCubic
{
    float fInputScale = 1.0f, fOutputScale = 1.0f;
    tTovixAlgCoreMessageLimiter sUndefined{};
};

// The curve's loop over the frame; returns the NaN inputs it replaced.
// Built twice (bench/isa_peer.h): for the baseline and for x86-64-v3, the set
// the limiter's kernel runs where the processor has AVX2.
TOVIX_BENCH_PEER_BODY int plainCubicBody(float I, float O, float* const* rows, int iChannels)
{
    const float fSaturation = 2.0f / 3.0f * O;
    int iUndefined = 0;
    for (int c = 0; c < iChannels; ++c)
    {
        float* pf = rows[c];
        for (int n = 0; n < kLength; ++n)
        {
            const float x = pf[n];
            if (std::isnan(x))
            {
                ++iUndefined;
                pf[n] = 0.0f;
            }
            else if (x < -I)
                pf[n] = -fSaturation;
            else if (x > I)
                pf[n] = fSaturation;
            else if (!(I > 0.0f))
                pf[n] = 0.0f;
            else
            {
                const double u = double(x / I);
                pf[n] = O * float(u - u * u * u / 3.0);
            }
        }
    }
    return iUndefined;
}

TOVIX_BENCH_PEER int plainCubicBaseline(float I, float O, float* const* rows, int iChannels)
{
    return plainCubicBody(I, O, rows, iChannels);
}

#if defined(TOVIX_BENCH_HAVE_PEER_V3)
TOVIX_BENCH_PEER_V3 int plainCubicV3(float I, float O, float* const* rows, int iChannels)
{
    return plainCubicBody(I, O, rows, iChannels);
}
#endif

void plainCubic(PlainCubic& p, float* const* rows, int iChannels)
{
    const float I = TovixAlgCoreFieldLoad(&p.fInputScale), O = TovixAlgCoreFieldLoad(&p.fOutputScale);
#if defined(TOVIX_BENCH_HAVE_PEER_V3)
    const int iUndefined =
        bench_peer::usePeerV3() ? plainCubicV3(I, O, rows, iChannels) : plainCubicBaseline(I, O, rows, iChannels);
#else
    const int iUndefined = plainCubicBaseline(I, O, rows, iChannels);
#endif
    if (iUndefined > 0)
        TovixAlgCoreMessageLimited(&p.sUndefined, "Limiter: detected undefined number", TOVIX_MESSAGE_WARNING);
}

void BM_LimiterCubic_plain_loop(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    PlainCubic p;
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        plainCubic(p, s.rows.data(), iChannels);
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
}

// Ours and the peer on the same rows in turns.  ours(rows) and peer(rows)
// process one frame in place; both must give the same bits on a hundred
// frames (which also warms both up) before anything is timed.
template <typename Ours, typename Peer>
void alternate(benchmark::State& state, int iChannels, Ours ours, Peer peer)
{
    Signal a(iChannels), b(iChannels);
    for (long k = 0; k < 100; ++k)
    {
        a.fill(k);
        b.fill(k);
        ours(a.rows.data());
        peer(b.rows.data());
        for (int c = 0; c < iChannels; ++c)
            if (std::memcmp(a.rows[size_t(c)], b.rows[size_t(c)], sizeof(float) * kLength) != 0)
            {
                state.SkipWithError("the plain peer's output differs from the module's");
                return;
            }
    }
    const char* const apcName[] = {"ours", "plain_loop"};
    long k = 0;
    // Well beyond the clock's resolution per turn.
    bench_turns::timeInTurns(state, apcName, 2, std::max(16, 256 / iChannels), [&](int iWho, int iCalls) {
        for (int i = 0; i < iCalls; ++i)
        {
            a.fill(k++);
            if (iWho == 0)
                ours(a.rows.data());
            else
                peer(a.rows.data());
            benchmark::ClobberMemory();
        }
    });
}

void BM_LimiterHybridAlternating(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(nullptr, kLength, iChannels, kFs);
    PlainHybrid p(ps);
    alternate(
        state, iChannels, [ps](float** rows) { TovixAlgCoreCommonLimiterHybridProcess(ps, rows); },
        [&p](float** rows) { plainHybrid(p, rows); });
    TovixAlgCoreCommonLimiterHybridFree(ps);
}

void BM_LimiterCubicAlternating(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterCubic* ps = TovixAlgCoreCommonLimiterCubicInit(nullptr, kLength, iChannels, kFs);
    PlainCubic p;
    alternate(
        state, iChannels, [ps](float** rows) { TovixAlgCoreCommonLimiterCubicProcess(ps, rows); },
        [&p, iChannels](float** rows) { plainCubic(p, rows, iChannels); });
    TovixAlgCoreCommonLimiterCubicFree(ps);
}

}  // namespace

// Ours and the peer side by side for each size.
BENCHMARK(BM_LimiterHybrid_ours)->Name("BM_LimiterHybrid/ours")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_LimiterHybrid_plain_loop)->Name("BM_LimiterHybrid/plain_loop")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_LimiterCubic_ours)->Name("BM_LimiterCubic/ours")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_LimiterCubic_plain_loop)->Name("BM_LimiterCubic/plain_loop")->Arg(1)->Arg(2)->Arg(8);
// Both in turns within one loop.
BENCHMARK(BM_LimiterHybridAlternating)->Arg(1)->Arg(2)->Arg(8)->UseManualTime();
BENCHMARK(BM_LimiterCubicAlternating)->Arg(1)->Arg(2)->Arg(8)->UseManualTime();
