// One analog underwater telephony frame at 48 kHz, R = 64, N = 256, two
// microphones, one hydrophone, one projector and one loudspeaker, every
// stage created (speech enhancement with noise estimate and Wiener filter,
// bandpasses, both frequency shifts, NELE with AGC and noise-dependent gain,
// talk intention, post-processing with limiter):
//
//   BM_TelephonyFrame/0   transmit: push to talk held
//   BM_TelephonyFrame/1   receive: push to talk released
//   BM_TelephonyFrame/2   test mode: both paths
//   BM_TelephonyFrame/3   peer: the same set-up with only the filterbanks,
//                         bandpasses and shifts (the stages this frame adds
//                         on top cost the difference), test mode
//   BM_MadFrame           the MAD telephony's frame at 96 kHz, R = 64
//
// Counters: frame_share, the time per frame over the frame's duration
// (1.333 ms; budget 0.05), and allocs (0 expected).  Run with
// --benchmark_repetitions to alternate the cases within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench_scene.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"

namespace
{

const int kTelBenchR = 64;
const int kTelBenchN = 256;
const float kTelBenchFs = 48000.0f;

const char kTelBenchShifts[] =
    "ModulationFreqShiftNumPMShiftSubbands=1\n"
    "ModulationFreqShiftPMShiftCenterChan0PMSbb0=8000\n"
    "ModulationFreqShiftPMShiftFreqLimitChan0PMSbb0=4000\n"
    "ModulationFreqShiftPMShiftCenterChan1PMSbb0=8000\n"
    "ModulationFreqShiftPMShiftFreqLimitChan1PMSbb0=4000\n"
    "DemodulationFreqShiftNumPMShiftSubbands=1\n"
    "DemodulationFreqShiftPMShiftCenterChan0PMSbb0=-8000\n"
    "DemodulationFreqShiftPMShiftFreqLimitChan0PMSbb0=16000\n"
    "HydBandpassCh0LowCutOffFrequency=8000\n"
    "HydBandpassCh0HighCutOffFrequency=12000\n"
    "TalkIntVoiceactivitydetectionactive=1\n";

struct TelBenchScene
{
    explicit TelBenchScene(bool bStagesOff) : mic(2, kTelBenchR), hyd(1, kTelBenchR), proj(1, kTelBenchR), lsp(1, kTelBenchR)
    {
        std::string text = kTelBenchShifts;
        if (bStagesOff)
            text += "SpeechEnhEnabled=0\nNeleEnabled=0\nTalkIntEnabled=0\n";
        config.write("sonar_processing_underwatertelephony.ini", text);
        ps = TovixAlgCoreUnderwaterTelephonyInit(config.root(), config.profiler(), kTelBenchR, kTelBenchFs, 2, 1, 1,
                                                 1, kTelBenchN);
        unsigned u = 1;
        mic.fillNoise(&u, 0.1f);
        hyd.fillNoise(&u, 0.1f);
        for (int n = 0; n < kTelBenchR; ++n)
            mic.data[0][size_t(n)] += 0.3f * std::sin(0.13f * float(n));
    }
    ~TelBenchScene()
    {
        if (ps != nullptr)
            TovixAlgCoreUnderwaterTelephonyFree(ps);
    }
    void frame()
    {
        TovixAlgCoreUnderwaterTelephonyProcess(ps, hyd.ptrs.data(), mic.ptrs.data(), proj.ptrs.data(),
                                               lsp.ptrs.data());
    }
    BenchConfigFolder config{"telephony"};
    tTovixAlgCoreUnderwaterTelephony* ps = nullptr;
    BenchRows mic, hyd, proj, lsp;
};

void BM_TelephonyFrame(benchmark::State& state)
{
    const int iCase = int(state.range(0));
    TelBenchScene s(iCase == 3);
    if (s.ps != nullptr)
    {
        if (s.ps->psTalkInt != nullptr)
            TovixAlgCoreFieldStore(&s.ps->psTalkInt->bPushToTalkPressed, T_BOOL(iCase == 0));
        TovixAlgCoreFieldStore(&s.ps->TestmodeActive, T_BOOL(iCase >= 2));
    }
    benchRunFrames(state, s.ps != nullptr, [&] { s.frame(); });
    state.counters["frame_share"] = benchmark::Counter(double(kTelBenchR) / double(kTelBenchFs),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_TelephonyFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_MadFrame(benchmark::State& state)
{
    BenchConfigFolder config("mad");
    BenchRows mic(1, kTelBenchR), hyd(1, kTelBenchR), proj(1, kTelBenchR), lsp(1, kTelBenchR);
    unsigned u = 7;
    mic.fillNoise(&u, 0.5f);
    hyd.fillNoise(&u, 0.5f);
    tTovixAlgCoreUwcMadComm* ps = TovixAlgCoreUwcMadCommInit(config.root(), config.profiler(), kTelBenchR, 96000.0f);
    benchRunFrames(state, ps != nullptr, [&] {
        TovixAlgCoreUwcMadCommProcess(ps, hyd.ptrs.data(), mic.ptrs.data(), proj.ptrs.data(), lsp.ptrs.data());
    });
    state.counters["frame_share"] = benchmark::Counter(double(kTelBenchR) / 96000.0,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    if (ps != nullptr)
        TovixAlgCoreUwcMadCommFree(ps);
}
BENCHMARK(BM_MadFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
