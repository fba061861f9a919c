// Multichannel recursions with the channels in SIMD lanes, beside fair peers
// in one program (run with --benchmark_enable_random_interleaving=true and
// repetitions so that the contenders alternate):
//
//   BM_BiquadCascade/<impl>/<channels>   4 sections, frame 64, rows from the
//     memory manager; counter ns_per_sample_section.  impl:
//       ours         the module as it runs: the instruction set its CPU check
//                    picks, exact arithmetic
//       plain_isa    a plain lanes loop in transposed direct form II, state in
//                    registers, built for the set the module runs
//                    (x86-64-v4 where it runs AVX-512, v3 where AVX2, else
//                    the baseline plainvec), chosen by the same CPU check
//       old          the one-channel-at-a-time scalar cascade the module had
//       plainvec     a plain channels-in-lanes loop, vectoriser on (baseline)
//       plainnovec   the same loop, vectoriser off
//       ours_sse2, ours_avx2, ours_avx512        the module on that set (exact)
//       ours_avx2fma, ours_avx512fma             the same in fused arithmetic
//   BM_BiquadCascadeAlternating/<channels>   ours, plain_isa, plainvec,
//     plainnovec and old on the same rows in turns of frames within one loop,
//     in an order drawn anew each iteration; counters ratio_plain_isa, ratio_plain_vec,
//     ratio_plain_novec, ratio_old (ours / peer) and ns_<impl> per frame.
//   BM_Src48to16x8/<impl>   48 -> 16 kHz, 8 channels, 96 input samples per
//     call; counter ns_per_output (per channel and output sample).  impl:
//       ours         the integer-rate converter (lanes, kept samples only)
//       ours_fractional   the converter with fractional stage (integer path)
//       old          the former per-channel cascade of the integer converter
//       soxr_lq, soxr_mq, soxr_hq    soxr at its low, medium, high quality
//   BM_Src48to16x8Alternating   ours, soxr_mq and old in turns of 32 calls within
//     one loop, in an order drawn anew each iteration; counters ratio_soxr_mq, ratio_old
//     per output sample.
//   BM_Src48to16x1Alternating   the same with one channel.
// An instruction set the machine lacks is reported as an error row.
//
// Where the recursion bounds these figures (the section equation keeps one
// order of operations, so that every instruction set gives the same bits):
// each sample of a section waits for its own previous output through the a1
// product and two subtractions, three dependent operations (9 cycles at 3
// cycles each on an AVX2 core of the 15-core machine).  Eight channels fill
// one AVX2 register; its 16 registers keep two sections' states in flight
// (three or four spill: four in a pass measured 0.83x plain_isa against 0.70x
// with two), so a section-sample of eight channels costs at least 4.5 cycles:
// 4 x 64 x 4.5 = 1,150 cycles a frame plus the lanes' set-up and transposes
// (about 300), against plain_isa's 860-1,000 ns (2,100-2,450 cycles at 2.45
// GHz): about 0.6x, where 0.35x would need the recursion at the rate of its
// arithmetic.  One channel runs its sections side by side in the lanes
// instead (one recursion a step for all of them); the converter then costs
// one recursion a high-rate sample, 3 input samples (27 cycles) an output at
// 48 -> 16 kHz, where soxr's polyphase FIR computes only the outputs it
// keeps with independent multiply-adds: 1.6x soxr_mq measured, about 1.2x
// at the recursion alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <soxr.h>

#include "core/common/biquad.h"
#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_iir.h"
#include "core/runtime/memman.h"
#include "../../alternating_turns.h"

void tovixBenchPlainCascadeVec(float* const* rows, int C, int L, int S, const float (*num)[3], const float (*den)[2],
                               float* state, float* work);
void tovixBenchPlainCascadeNovec(float* const* rows, int C, int L, int S, const float (*num)[3],
                                 const float (*den)[2], float* state, float* work);
#if defined(TOVIX_BENCH_HAVE_TDF2_ISA)
bool tovixBenchPlainTdf2V3(float* const* rows, int C, int L, int S, const float (*num)[3], const float (*den)[2],
                           float* state, float* work);
bool tovixBenchPlainTdf2V4(float* const* rows, int C, int L, int S, const float (*num)[3], const float (*den)[2],
                           float* state, float* work);
#endif

namespace
{

const int kFrame = 64;
const int kSections = 4;

// Rows from the memory manager (4-byte aligned, as the modules get them),
// refilled from a fixed source before every frame.
struct Rows
{
    Rows(int c, int l) : C(c), L(l)
    {
        TovixAlgCoreMemmanAlloc2D(&pp, C, L, int(sizeof(float)), nullptr, nullptr);
        src.resize(size_t(C) * L);
        for (int i = 0; i < C; ++i)
            for (int j = 0; j < L; ++j)
                src[size_t(i) * L + j] = float(std::sin(0.37 * j + 1.3 * i) + 0.1 * std::cos(2.9 * j * (i + 1)));
    }
    ~Rows() { TovixAlgCoreMemmanFree2D(&pp, C, L, int(sizeof(float)), nullptr); }
    void refill()
    {
        for (int i = 0; i < C; ++i)
            for (int j = 0; j < L; ++j)
                pp[i][j] = src[size_t(i) * L + j];
    }
    int C, L;
    float** pp = nullptr;
    std::vector<float> src;
};

// The module's former process loop: each channel and section as a scalar
// recursion over the frame, ping-pong between two work buffers.
void oldSection(const float* pfIn, float* pfOut, int iLen, const float* pfB, const float* pfA, float* pfX, float* pfY)
{
    const float b0 = pfB[0], b1 = pfB[1], b2 = pfB[2], a1 = pfA[0], a2 = pfA[1];
    float x1 = pfX[0], x2 = pfX[1], y1 = pfY[0], y2 = pfY[1];
    for (int n = 0; n < iLen; ++n)
    {
        const float x = pfIn[n];
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        pfOut[n] = y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    if (!std::isfinite(y1) || !std::isfinite(y2))
        x1 = x2 = y1 = y2 = 0.0f;
    pfX[0] = x1;
    pfX[1] = x2;
    pfY[0] = y1;
    pfY[1] = y2;
}

void oldCascade(float* const* frames, int C, int L, int S, const float (*num)[3], const float (*den)[2],
                std::vector<float>& mem, float* pfTempA, float* pfTempB)
{
    for (int c = 0; c < C; ++c)
    {
        float* pfA = pfTempA;
        float* pfB = pfTempB;
        const float* pfSrc = frames[c];
        for (int k = 0; k < S; ++k)
        {
            float* pfDst = (k == S - 1) ? frames[c] : pfA;
            float* m = &mem[size_t(4) * (size_t(c) * S + k)];
            oldSection(pfSrc, pfDst, L, num[k], den[k], m, m + 2);
            pfSrc = pfDst;
            float* pfT = pfA;
            pfA = pfB;
            pfB = pfT;
        }
    }
}

void setCounter(benchmark::State& state, const char* name, double units)
{
    state.counters[name] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Selects the instruction set and arithmetic for the run; false (and an
// error row) when the machine lacks the set.
bool selectIsa(benchmark::State& state, int isa, bool fused)
{
    if (TovixPalIirLimitIsa(isa) != isa)
    {
        state.SkipWithError("instruction set not available");
        return false;
    }
    TovixPalIirSetArithmetic(fused ? TOVIX_PAL_IIR_FUSED : TOVIX_PAL_IIR_EXACT);
    return true;
}

void restoreIsa()
{
    TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
    TovixPalIirSetArithmetic(TOVIX_PAL_IIR_EXACT);
}

enum Impl
{
    kOld,
    kPlainVec,
    kPlainNovec,
    kPlainIsa,
    kModule
};

// The plain peer for the set the module's kernels run (the same check).
bool plainIsaCascade(float* const* rows, int C, const float (*num)[3], const float (*den)[2], float* state,
                     float* work)
{
#if defined(TOVIX_BENCH_HAVE_TDF2_ISA)
    switch (TovixPalIirGetIsa())
    {
    case TOVIX_PAL_IIR_AVX512: return tovixBenchPlainTdf2V4(rows, C, kFrame, kSections, num, den, state, work);
    case TOVIX_PAL_IIR_AVX2: return tovixBenchPlainTdf2V3(rows, C, kFrame, kSections, num, den, state, work);
    default: break;
    }
#endif
    tovixBenchPlainCascadeVec(rows, C, kFrame, kSections, num, den, state, work);
    return true;
}

tTovixAlgCoreCommonBiquad* initCascade(int C)
{
    return TovixAlgCoreCommonBiquadInit(nullptr, nullptr, nullptr, "", kFrame, 48000.0f, C, kSections, 1, 1000.0f,
                                        0.0f);
}

// The module's coefficients, for the peers.
struct Coefficients
{
    explicit Coefficients(const tTovixAlgCoreCommonBiquad* ps)
    {
        for (int k = 0; k < kSections; ++k)
        {
            for (int j = 0; j < 3; ++j)
                num[k][j] = ps->ppfBiquadNumerator[k][j];
            for (int j = 0; j < 2; ++j)
                den[k][j] = ps->ppfBiquadDenominator[k][j];
        }
    }
    float num[kSections][3], den[kSections][2];
};

// State and work rows for the lanes peers: channels padded to 16 lanes.
struct PeerState
{
    explicit PeerState(int C)
        : mem(size_t(4) * padded(C) * kSections, 0.0f), work(size_t(kFrame) * padded(C))
    {
    }
    static size_t padded(int C) { return size_t(C + 15) / 16 * 16; }
    std::vector<float> mem, work;
};

// Whether the plain peer for the module's set filters as the module does
// (three frames from rest, on a module and peer state of their own).
bool plainIsaMatchesModule(int C, const Coefficients& co)
{
    tTovixAlgCoreCommonBiquad* ps = initCascade(C);
    PeerState peer(C);
    Rows mine(C, kFrame), ref(C, kFrame);
    float fMaxError = 0.0f;
    for (int f = 0; f < 3; ++f)
    {
        mine.refill();
        ref.refill();
        plainIsaCascade(mine.pp, C, co.num, co.den, peer.mem.data(), peer.work.data());
        TovixAlgCoreCommonBiquadProcess(ps, ref.pp);
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < kFrame; ++n)
                fMaxError = std::fmax(fMaxError, std::fabs(mine.pp[c][n] - ref.pp[c][n]));
    }
    TovixAlgCoreCommonBiquadFree(ps);
    return fMaxError < 1e-3f;
}

void biquadCascade(benchmark::State& state, int impl, int isa, bool fused, int C)
{
    tTovixAlgCoreCommonBiquad* ps = initCascade(C);
    const Coefficients co(ps);
    const float(*num)[3] = co.num;
    const float(*den)[2] = co.den;
    Rows rows(C, kFrame);
    PeerState peer(C);
    std::vector<float>& mem = peer.mem;
    std::vector<float>& work = peer.work;
    std::vector<float> tA(kFrame), tB(kFrame);
    if (impl == kPlainIsa && !plainIsaMatchesModule(C, co))
    {
        state.SkipWithError("the plain peer's output differs from the module's");
        TovixAlgCoreCommonBiquadFree(ps);
        return;
    }
    if (impl == kModule && isa >= 0 && !selectIsa(state, isa, fused))
    {
        TovixAlgCoreCommonBiquadFree(ps);
        return;
    }
    for (auto _ : state)
    {
        rows.refill();
        switch (impl)
        {
        case kOld: oldCascade(rows.pp, C, kFrame, kSections, num, den, mem, tA.data(), tB.data()); break;
        case kPlainVec:
            tovixBenchPlainCascadeVec(rows.pp, C, kFrame, kSections, num, den, mem.data(), work.data());
            break;
        case kPlainNovec:
            tovixBenchPlainCascadeNovec(rows.pp, C, kFrame, kSections, num, den, mem.data(), work.data());
            break;
        case kPlainIsa: plainIsaCascade(rows.pp, C, num, den, mem.data(), work.data()); break;
        default: TovixAlgCoreCommonBiquadProcess(ps, rows.pp); break;
        }
        benchmark::ClobberMemory();
    }
    setCounter(state, "ns_per_sample_section", double(state.iterations()) * kFrame * C * kSections);
    restoreIsa();
    TovixAlgCoreCommonBiquadFree(ps);
}

// The module as it runs and the plain peers (each with a state of its own)
// on the same rows, in turns of frames within every iteration, in an order
// drawn anew each iteration; counters ratio_<peer> = ours / peer and ns_<impl> per
// frame.  Its time is that of one turn of ours.
void biquadCascadeAlternating(benchmark::State& state, int C)
{
    tTovixAlgCoreCommonBiquad* ps = initCascade(C);
    const Coefficients co(ps);
    if (!plainIsaMatchesModule(C, co))
    {
        state.SkipWithError("the plain peer's output differs from the module's");
        TovixAlgCoreCommonBiquadFree(ps);
        return;
    }
    Rows rows(C, kFrame);
    PeerState isa(C), vec(C), novec(C), old(C);
    std::vector<float> tA(kFrame), tB(kFrame);
    const char* const apcName[] = {"ours", "plain_isa", "plain_vec", "plain_novec", "old"};
    const int kCount = 5;
    auto frame = [&](int iWho) {
        rows.refill();
        switch (iWho)
        {
        case 0: TovixAlgCoreCommonBiquadProcess(ps, rows.pp); break;
        case 1: plainIsaCascade(rows.pp, C, co.num, co.den, isa.mem.data(), isa.work.data()); break;
        case 2:
            tovixBenchPlainCascadeVec(rows.pp, C, kFrame, kSections, co.num, co.den, vec.mem.data(),
                                      vec.work.data());
            break;
        case 3:
            tovixBenchPlainCascadeNovec(rows.pp, C, kFrame, kSections, co.num, co.den, novec.mem.data(),
                                        novec.work.data());
            break;
        default: oldCascade(rows.pp, C, kFrame, kSections, co.num, co.den, old.mem, tA.data(), tB.data()); break;
        }
        benchmark::ClobberMemory();
    };
    // About 16k sample-sections per turn, so that a turn lasts well beyond
    // the clock's resolution.
    bench_turns::timeInTurns(state, apcName, kCount, std::max(4, 64 / C), [&frame](int iWho, int iFrames) {
        for (int f = 0; f < iFrames; ++f)
            frame(iWho);
    });
    TovixAlgCoreCommonBiquadFree(ps);
}

enum SrcImpl
{
    kInteger,
    kFractional,
    kOldSrc,
    kSoxr
};

const int kSrcChannels = 8;
const int kSrcIn = 96;

// One converter of the 48 to 16 kHz comparison on 8 channels; call() converts
// one block of kSrcIn input samples per channel and returns the output
// samples per channel it gave.
class SrcJob
{
public:
    SrcJob(int impl, unsigned long quality, int iChannels = kSrcChannels)
        : m_impl(impl), m_iChannels(iChannels), m_in(iChannels, kSrcIn), m_out(iChannels, 4 * kSrcIn)
    {
        m_in.refill();
        if (impl == kInteger || impl == kOldSrc)
            m_psInteger = TovixAlgCoreCommonSamplerateconInit(nullptr, nullptr, kSrcIn, kSrcIn / 3, 48000.0f,
                                                              16000.0f, m_iChannels, 0, 3);
        else if (impl == kFractional)
            m_psFractional = TovixAlgCoreCommonSamplerateconV2Init(nullptr, nullptr, 48000.0f, 16000.0f, kSrcIn,
                                                                   m_iChannels, 0, 0);
        else
        {
            soxr_error_t err = nullptr;
            soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
            soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
            m_soxr = soxr_create(48000.0, 16000.0, m_iChannels, &err, &io, &q, nullptr);
            if (err != nullptr && m_soxr != nullptr)
            {
                soxr_delete(m_soxr);
                m_soxr = nullptr;
            }
        }
    }
    ~SrcJob()
    {
        if (m_psInteger != nullptr)
            TovixAlgCoreCommonSamplerateconFree(m_psInteger);
        if (m_psFractional != nullptr)
            TovixAlgCoreCommonSamplerateconV2Free(m_psFractional);
        if (m_soxr != nullptr)
            soxr_delete(m_soxr);
    }
    SrcJob(const SrcJob&) = delete;
    SrcJob& operator=(const SrcJob&) = delete;
    bool ok() const { return m_psInteger != nullptr || m_psFractional != nullptr || m_soxr != nullptr; }
    double call()
    {
        if (m_impl == kInteger)
        {
            TovixAlgCoreCommonSamplerateconProcessDown(m_psInteger, m_in.pp, m_out.pp);
            benchmark::ClobberMemory();
            return kSrcIn / 3;
        }
        if (m_impl == kOldSrc)
        {
            tTovixAlgCoreCommonSampleratecon* ps = m_psInteger;
            for (int c = 0; c < m_iChannels; ++c)
            {
                if (TovixPalIsZero1DFloat(m_in.pp[c], kSrcIn))
                    continue;
                TovixAlgCoreCommonSamplerateconCascade(m_in.pp[c], m_w1.data(), kSrcIn, ps->iNumBiquads,
                                                       ps->ppfFilterNumerator, ps->ppfFilterDenominator,
                                                       ps->pppfInputPrevDown[c], ps->pppfOutputPrevDown[c],
                                                       m_w2.data(), m_w2.data());
                for (int k = 0; k < kSrcIn / 3; ++k)
                    m_out.pp[c][k] = m_w1[size_t(k) * 3];
            }
            benchmark::ClobberMemory();
            return kSrcIn / 3;
        }
        if (m_impl == kFractional)
        {
            const double d = TovixAlgCoreCommonSamplerateconV2Process(m_psFractional, kSrcIn, m_in.pp, m_out.pp);
            benchmark::ClobberMemory();
            return d;
        }
        size_t idone = 0, odone = 0;
        soxr_process(m_soxr, reinterpret_cast<soxr_in_t>(m_in.pp), kSrcIn, &idone,
                     reinterpret_cast<soxr_out_t>(m_out.pp), size_t(4 * kSrcIn), &odone);
        return double(odone);
    }

private:
    int m_impl;
    int m_iChannels;
    Rows m_in, m_out;
    std::vector<float> m_w1 = std::vector<float>(kSrcIn), m_w2 = std::vector<float>(kSrcIn);
    tTovixAlgCoreCommonSampleratecon* m_psInteger = nullptr;
    tTovixAlgCoreCommonSamplerateconV2* m_psFractional = nullptr;
    soxr_t m_soxr = nullptr;
};

void src48to16(benchmark::State& state, int impl, unsigned long quality)
{
    SrcJob job(impl, quality);
    if (!job.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    double outputs = 0;
    for (auto _ : state)
        outputs += job.call();
    setCounter(state, "ns_per_output", outputs * kSrcChannels);
}

// Ours, soxr's medium quality and the old cascade in turns of 32 blocks, in
// an order drawn anew each iteration; counters ratio_soxr_mq and ratio_old compare the time
// per output sample (the converters give their outputs in different blocks).
void src48to16Alternating(benchmark::State& state, int iChannels)
{
    SrcJob ours(kInteger, 0, iChannels), soxr(kSoxr, SOXR_MQ, iChannels), old(kOldSrc, 0, iChannels);
    if (!ours.ok() || !soxr.ok() || !old.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    SrcJob* const apJob[] = {&ours, &soxr, &old};
    double adOutputs[3] = {0.0, 0.0, 0.0};
    static const char* const kNames[] = {"ours", "soxr_mq", "old"};
    bench_turns::timeInTurns(state, kNames, 3, 32, [&](int iWho, int iCalls) {
        for (int k = 0; k < iCalls; ++k)
            adOutputs[iWho] += apJob[iWho]->call();
    });
    // timeInTurns' ratios are per call; per output sample each is scaled by
    // the peer's outputs over ours.
    for (int i = 1; i < 3; ++i)
    {
        const std::string name = std::string("ratio_") + kNames[i];
        if (adOutputs[0] > 0.0)
            state.counters[name] = double(state.counters[name]) * adOutputs[i] / adOutputs[0];
    }
}

bool registerAll()
{
    struct Entry
    {
        const char* name;
        int impl;
        int isa;
        bool fused;
    };
    const Entry entries[] = {
        {"ours", kModule, -1, false},
        {"plain_isa", kPlainIsa, 0, false},
        {"old", kOld, 0, false},
        {"plainvec", kPlainVec, 0, false},
        {"plainnovec", kPlainNovec, 0, false},
        {"ours_sse2", kModule, TOVIX_PAL_IIR_SSE2, false},
        {"ours_avx2", kModule, TOVIX_PAL_IIR_AVX2, false},
        {"ours_avx512", kModule, TOVIX_PAL_IIR_AVX512, false},
        {"ours_avx2fma", kModule, TOVIX_PAL_IIR_AVX2, true},
        {"ours_avx512fma", kModule, TOVIX_PAL_IIR_AVX512, true},
    };
    for (int C : {1, 8, 17, 64})
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(("BM_BiquadCascade/" + std::string(e.name) + "/" + std::to_string(C)).c_str(),
                                         biquadCascade, e.impl, e.isa, e.fused, C);
    for (int C : {1, 8, 17, 64})
        benchmark::RegisterBenchmark(("BM_BiquadCascadeAlternating/" + std::to_string(C)).c_str(),
                                     biquadCascadeAlternating, C)
            ->UseManualTime();
    struct SrcEntry
    {
        const char* name;
        int impl;
        unsigned long quality;
    };
    const SrcEntry src[] = {{"ours", kInteger, 0},              {"ours_fractional", kFractional, 0},
                            {"old", kOldSrc, 0},                {"soxr_lq", kSoxr, SOXR_LQ},
                            {"soxr_mq", kSoxr, SOXR_MQ},        {"soxr_hq", kSoxr, SOXR_HQ}};
    for (const SrcEntry& e : src)
        benchmark::RegisterBenchmark(("BM_Src48to16x8/" + std::string(e.name)).c_str(), src48to16, e.impl, e.quality);
    benchmark::RegisterBenchmark("BM_Src48to16x8Alternating", src48to16Alternating, kSrcChannels)->UseManualTime();
    benchmark::RegisterBenchmark("BM_Src48to16x1Alternating", src48to16Alternating, 1)->UseManualTime();
    return true;
}

const bool g_bRegistered = registerAll();

} // namespace
