// The n-puzzle game window's move controller on the GUI thread, offscreen:
// one tick per analysis frame (1.45 ms at 11,025 Hz and 16 samples, 689 per
// second) with a held vowel, the six updates of the meter and the
// statistics, and the events that follow (the repaints the toolkit does).
// "Coalesced" is the window as built (the meter repaints at most every
// 34 ms); the peer "every tick" repaints the meter on every tick, as a meter
// without coalescing would.  Counters: gui_share = time per tick x 689 (the
// share of one core at the frame rate; target < 0.10), repaints_per_s =
// repaints asked of the meter per second of run time.  Interleave with
// --benchmark_enable_random_interleaving=true.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core/medsigpro/medsigpro.h"
#include "core/top/algcore.h"
#include "exo/exo_settings.h"
#include "exo/medical/exo_npuzzle.h"
#include "exo/medical/exo_npuzzle_control.h"
#include "exo/medical/exo_npuzzle_panels.h"
#include "exo/medical/exo_npuzzle_recorder.h"
#include "exo/medical/npuzzle_window_chain.h"

namespace
{

class BenchNoRecording : public TovixExoNpuzzleRecorderDevice
{
public:
    bool start(const QString&, int, QString*) override { return true; }
    void stop() override {}
};

void runNpuzzleTicks(benchmark::State& state, bool bCoalesced)
{
    NpuzzleWindowChain chain;
    TovixExoNpuzzleSettings settings;
    int iFrame = 0;
    TovixExoNpuzzle::Options options;
    options.frameCounter = [&iFrame] { return iFrame; };
    options.recorderDevice = [] { return std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new BenchNoRecording()); };
    TovixExoNpuzzle window(&chain.core, &settings, nullptr, options);
    window.mpControl->timer.stop();
    if (!bCoalesced)
        window.mpVolume->iRepaintIntervalMs = 0, window.mpVolume->repaintTimer.setInterval(0);
    window.resize(1280, 960);
    window.show();
    QCoreApplication::processEvents();
    // A held vowel whose direction is closed: the energy stays at 0, every
    // tick updates the meter and the texts.
    chain.vowels.bVowelValid = 1;
    chain.vowels.iRecognizedVowel = 0;
    const int iBefore = window.mpVolume->iRepaintRequests;
    QElapsedTimer clock;
    clock.start();
    float fLevel = 60.0f;
    for (auto _ : state)
    {
        ++iFrame;
        fLevel = fLevel > 100.0f ? 60.0f : fLevel + 0.5f;
        chain.vowels.fSignalLevelInDb = fLevel;
        window.mpControl->processVowelRecognitionData();
        if (!bCoalesced)
            window.mpVolume->repaint();
        QCoreApplication::processEvents();
    }
    const double dSeconds = clock.nsecsElapsed() * 1e-9;
    const double dPerTick = dSeconds / static_cast<double>(state.iterations());
    state.counters["gui_share"] = dPerTick * (11025.0 / 16.0);
    state.counters["repaints_per_s"] = (window.mpVolume->iRepaintRequests - iBefore +
                                        (bCoalesced ? 0 : static_cast<double>(state.iterations()))) /
                                       dSeconds;
}

void BM_NpuzzleTickCoalesced(benchmark::State& state) { runNpuzzleTicks(state, true); }
void BM_NpuzzleTickEveryTick(benchmark::State& state) { runNpuzzleTicks(state, false); }
}  // namespace

BENCHMARK(BM_NpuzzleTickCoalesced)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NpuzzleTickEveryTick)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// Voice-move reliability (exo/medical/npuzzle_voice_probe.h): held
// synthetic vowels of 1.5 s (speakers 1 to 6, 30 and 20 dB SNR), each after
// 1 s of its own room noise, and, as distractors, 20 s of white noise at
// speech level and 20 s of silence, frame by frame through the real module
// and the real controller.  Printed: per SNR the vowels whose first move
// went the right way, the wrong way or never came, the time to the first
// right move (mean, minimum, maximum against the design's 1 s), the first
// moves per held vowel, and the moves per minute on noise and on silence;
// the held vowels also with the noise estimate not capped (npuzzle.h).
#include "core/runtime/memman.h"
#include "exo/medical/npuzzle_voice_probe.h"
#include "scoped_globals.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const char* const kNpuzzleScript = TOVIX_BENCH_SOURCE_DIR "/tests/core/medsigpro/logo/npuzzle_ref.py";

bool npuzzleSynth(const std::string& args)
{
    const std::string command = "/usr/bin/python3 " + std::string(kNpuzzleScript) + " " + args;
    return std::system(command.c_str()) == 0;
}

void BM_NpuzzleMoveQuality(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    ScopedGlobals globals(folder);
    tTovixAlgCoreMemManagement* root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
        root, nullptr, "NPuzzle", "N-puzzle", "ParksigproParkSpeechThera", 64, 44100.0f, 1);
    const double dLeadS = 1.0;
    const char* const snrs[2] = {"30", "20"};
    bool bMade = ps != nullptr && npuzzleSynth("refs " + folder + " 44100");
    for (const char* pcSnr : snrs)
        bMade = bMade && npuzzleSynth(std::string("probes ") + folder + " 44100 1.5 " + std::to_string(dLeadS) +
                                      " " + pcSnr + " 2000");
    if (!bMade)
    {
        state.SkipWithError("init or synthesis failed");
        if (ps != nullptr)
            ps->pfFree(ps);
        TovixAlgCoreMemmanDeinit(root);
        return;
    }
    for (int i = 0; i < 4; i++)
        std::snprintf(ps->psVowelRecognition->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE,
                      "%saudiofiles/reference_%c_44k1.wav", folder.c_str(), "aiou"[i]);
    ps->pfBuildCodebook(ps);
    double dCorrectAt30 = 0.0;
    double dNoiseMovesPerMin = 0.0;
    for (auto _ : state)
    {
        for (T_BOOL bCapped : {T_BOOL(1), T_BOOL(0)})
            for (const char* pcSnr : snrs)
            {
                ps->bNoiseEstimateCapped = bCapped;
                NpuzzleVoiceFigures f;
                if (!npuzzleVoiceFigures(ps, root, folder, pcSnr, dLeadS, &f))
                {
                    state.SkipWithError("a probe cannot be read");
                    break;
                }
                std::printf("SNR %s dB, noise estimate %s: %d probes of 1.5 s: first move right %d (%.1f %%), "
                            "wrong %d, none %d; time to move mean %.3f s, min %.3f s, max %.3f s (design 1 s)\n",
                            pcSnr, bCapped ? "capped" : "not capped", f.iProbes, f.iRight,
                            100.0 * f.iRight / std::max(f.iProbes, 1), f.iWrong, f.iNone, f.meanTime(),
                            f.minTime(), f.maxTime());
                std::printf("  frames voiced %.1f %%, valid %.1f %%\n%s",
                            100.0 * double(f.iVoiced) / double(std::max(f.iFrames, 1L)),
                            100.0 * double(f.iValid) / double(std::max(f.iFrames, 1L)), f.firstMoveTable().c_str());
                if (bCapped && pcSnr == snrs[0])
                    dCorrectAt30 = double(f.iRight) / std::max(f.iProbes, 1);
            }
        ps->bNoiseEstimateCapped = 1;
        const NpuzzleVoiceDistractors d = npuzzleVoiceDistractors(ps);
        dNoiseMovesPerMin = d.noiseMovesPerMinute();
        std::printf("noise (sigma 0.05) 20 s: %zu moves (%.1f per minute); silence 20 s: %zu moves\n",
                    d.onNoise.moves.size(), dNoiseMovesPerMin, d.onSilence.moves.size());
    }
    state.counters["right_first_moves_30dB"] = dCorrectAt30;
    state.counters["noise_moves_per_min"] = dNoiseMovesPerMin;
    ps->pfFree(ps);
    TovixAlgCoreMemmanDeinit(root);
}
}  // namespace

BENCHMARK(BM_NpuzzleMoveQuality)->Iterations(1)->Unit(benchmark::kSecond);
