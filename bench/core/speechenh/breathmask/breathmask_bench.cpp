// Main frames of the speech-enhancement top with the breathing mask.
// Parent 44.1 kHz / 64, mask 22050 Hz / 128 (call ratio 4), 2 microphones,
// 1 radio downlink, 1 TTS input, 2 loudspeakers, 1 radio uplink, 1
// recognizer output; every stage of the mask on: the four high-passes and
// analysis filterbanks (TTS brought up to the mask rate first), the signal
// enhancement with the microphone enhancement's noise estimation, residual
// feedback estimation, breathing detection (stand-in codebooks of 112
// vectors, so every frame computes all VQ distances), suppression and
// spectral shifting, the equaliser and combiner with its five equalisers
// and the mixer, the post-processing with both gain controls, three
// synthesis filterbanks, both equalisers, gain and limiters.
//   WorstFrame: the slowest of every four main frames (the one in which the
//     mask runs), manual time; target below 25 % of the 1.45 ms budget
//     (362 us).
//   MeanFrame: every main frame, the mask amortised over its ratio.
//   MaskOff: the same top with the mask switched off (its blocks carry quiet
//     noise), the floor of selections, converters and adds, measured in the
//     same run.
// The counter "allocs" is the number of heap allocations and memory-manager
// blocks made during the timed frames (0 expected).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/sigenh.h"
#include "core/speechenh/speechenh.h"
#include "../speechenh_scene.h"

namespace
{

const char* const kMaskIni =
    "Active = true\n"
    "PreprocEnabled = true\nPreprocActive = true\nPreprocAnaFBEnabled = true\nPreprocAnafbActive = true\n"
    "PreprocHighpassLspEnabled = true\nPreprocHighpassMicEnabled = true\nPreprocHighpassRadioEnabled = true\n"
    "PreprocHighpassTtsEnabled = true\n"
    "SigenhEnabled = true\nSigenhActive = true\nSigenhEqEnabled = true\nSigenhMicsigenhEnabled = true\n"
    "SigenhMicsisgenhActive = true\nSigenhMicsigenhNoiseestEnabled = true\nActiveSigenhMicsigenhNoiseest = true\n"
    "EnabledSigenhMicsigenhNoiseestAdvanced = true\nSigenhMicsigenhNoiseestActiveType = 2\n"
    "SigenhMicsigenhFeedbackestEnabled = true\nSigenhMicsigenhFeedbackestActive = true\n"
    "SigenhMicsigenhBreathdetEnabled = true\nSigenhMicsigenhBreathdetActive = true\n"
    "SigenhMicsigenhBreathdetSampleRateInCodebook = 22050\n"
    "SigenhMicsigenhNoisefeedbsuppEnabled = true\nSigenhMicsigenhNoisefeedbsuppActive = true\n"
    "SigenhMicsigenhSpecshiftEnabled = true\nSigenhMicsigenhSpectshiftActive = true\n"
    "SigenhEqualizerCombinerActive = true\nSigenhEqLspEnabled = true\nSigenhEqRadioinEnabled = true\n"
    "SigenhEqRadiooutEnabled = true\nSigenhEqTtsEnabled = true\nSigenhEqRecogEnabled = true\n"
    "SigenhMixerEnabled = true\nActiveRadioUp0MicIn0 = true\nGainRadioUp0MicIn0 = -6\n"
    "PostprocEnabled = true\nPostprocActive = true\nPostprocSynfbEnabled = true\nPostprocSynfbActive = true\n"
    "PostprocAgcEnabled = true\nPostprocAgcActive = true\nPostprocNdgcEnabled = true\nPostprocNdgcActive = true\n"
    "PostprocTdEqLoudspEnabled = true\nPostprocTdEqRadioEnabled = true\nPostprocLimiterEnabled = true\n"
    "PostprocGainEnabled = true\nPostprocGainActive = true\nPostprocGainLsp0 = -3\n";

struct Scene : SpeechenhTopScene
{
    explicit Scene(bool bMaskActive) : SpeechenhTopScene("bm", kF, 44100.0f, 2, 1, 1, 0, 2)
    {
        config.write("speechenh.ini", "bBreathmaskEnabled = true\n");
        config.write("speechenh_breathmask.ini", bMaskActive ? kMaskIni : "Active = false\n");
        // Stand-in codebooks (distinct vectors; the cost does not depend on
        // their values).
        static const char* const kBooks[4] = {"breathing_codebook", "outbreathing_codebook", "speech_codebook",
                                              "pause_codebook"};
        for (int b = 0; b < 4; ++b)
            for (int v = 0; v < (b == 2 ? 64 : 16); ++v)
            {
                std::string text;
                for (int i = 0; i < 11; ++i)
                    text += std::to_string(0.5 * (v + 1) + i - 4 * b) + "\n";
                config.write(std::string("code_book/") + kBooks[b] + "/codebook_col" + std::to_string(v) + ".txt",
                             text);
            }
        build();
    }
    static const int kF = 64;
};

bool ready(benchmark::State& state, Scene& s, bool bMask)
{
    if (s.ps == nullptr || s.ps->iBreathmaskCallRatio != 4 ||
        (bMask && (s.ps->psBreathmask == nullptr || s.ps->psBreathmask->psPostproc == nullptr ||
                   s.ps->psBreathmask->psSigenh == nullptr || s.ps->psBreathmask->psSigenh->psEq == nullptr ||
                   s.ps->psBreathmask->psSigenh->psMicsigenh == nullptr ||
                   s.ps->psBreathmask->psSigenh->psMicsigenh->psBreathdet == nullptr ||
                   !s.ps->psBreathmask->psSigenh->psMicsigenh->psBreathdet->bActive)))
    {
        state.SkipWithError("init failed");
        return false;
    }
    for (int i = 0; i < 64; ++i)
        s.frame();
    return true;
}

void BM_BreathmaskWorstFrame(benchmark::State& state)
{
    Scene s(true);
    if (!ready(state, s, true))
        return;
    const BenchAllocCount allocs;
    for (auto _ : state)
    {
        double dWorst = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const auto t0 = std::chrono::steady_clock::now();
            s.frame();
            const auto t1 = std::chrono::steady_clock::now();
            const double d = std::chrono::duration<double>(t1 - t0).count();
            dWorst = d > dWorst ? d : dWorst;
        }
        benchmark::DoNotOptimize(s.lsp.data[0][0]);
        state.SetIterationTime(dWorst);
    }
    state.counters["allocs"] = allocs.since();
}
BENCHMARK(BM_BreathmaskWorstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void meanFrame(benchmark::State& state, bool bMask)
{
    Scene s(bMask);
    if (!ready(state, s, bMask))
        return;
    const BenchAllocCount allocs;
    for (auto _ : state)
    {
        s.frame();
        benchmark::DoNotOptimize(s.lsp.data[0][0]);
    }
    state.counters["allocs"] = allocs.since();
}

void BM_BreathmaskMeanFrame(benchmark::State& state)
{
    meanFrame(state, true);
}
BENCHMARK(BM_BreathmaskMeanFrame)->Unit(benchmark::kMicrosecond);

void BM_BreathmaskMaskOff(benchmark::State& state)
{
    meanFrame(state, false);
}
BENCHMARK(BM_BreathmaskMaskOff)->Unit(benchmark::kMicrosecond);

}  // namespace
