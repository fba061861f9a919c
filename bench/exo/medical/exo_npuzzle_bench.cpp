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

// Voice-move reliability: the real n-puzzle module (64 samples at 44.1 kHz,
// codebook trained from speaker 0's references) fed held synthetic vowels of
// 1.5 s (speakers 1 to 6, 30 and 20 dB SNR), each after 1 s of quiet room
// noise (without it the noise estimation settles on the held vowel itself
// and the level threshold stays above it), and, as distractors, 20 s of
// white noise at speech level and 20 s of silence, frame by frame; the
// controller ticked once per frame with every direction open.  Printed:
// per SNR the vowels whose first move went the right way, the wrong way or
// never came, the time to the first right move (mean, minimum, maximum
// against the design's 1 s), and the moves per minute on noise and on
// silence.  The synthesis script is the ground truth (no peer).
#include "core/runtime/memman.h"
#include "core/runtime/wavfile.h"
#include "scoped_globals.h"
#include "wav_samples.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
const char* const kNpuzzleScript = TOVIX_BENCH_SOURCE_DIR "/tests/core/medsigpro/logo/npuzzle_ref.py";

bool npuzzleSynth(const std::string& args)
{
    const std::string command = "/usr/bin/python3 " + std::string(kNpuzzleScript) + " " + args;
    return std::system(command.c_str()) == 0;
}

// Moves of one probe: the directions sent (vowel index) and the frame of
// the first.
struct ProbeMoves
{
    std::vector<int> moves;
    int iFirstFrame = -1;
    long iFrames = 0;
    long iValid = 0;       // frames with a valid vowel
    long iValidRight = 0;  // valid frames taken for the probe's vowel
    double dLevelSum = 0.0;
    long iVoiced = 0;
    long iAbove = 0;    // above the level threshold
    double dThresholdSum = 0.0;
};

ProbeMoves runProbe(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, const std::vector<float>& x, int iVowel = -1)
{
    int iFrame = 0;
    TovixExoNpuzzleBoardcontrol control(nullptr, ps->psVowelRecognition, [&iFrame] { return iFrame; });
    control.timer.stop();
    control.setTileMovableToTheLeft(1);
    control.setTileMovableToTheRight(1);
    control.setTileMovableDownwards(1);
    control.setTileMovableUpwards(1);
    ProbeMoves result;
    auto record = [&result, &iFrame](int iVowel)
    {
        if (result.moves.empty())
            result.iFirstFrame = iFrame;
        result.moves.push_back(iVowel);
    };
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileToTheLeft, [&] { record(0); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileToTheRight, [&] { record(1); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileDownwards, [&] { record(2); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileUpwards, [&] { record(3); });
    ps->pfReset(ps);
    float* rows[1] = {nullptr};
    for (size_t k = 0; k + 64 <= x.size(); k += 64)
    {
        rows[0] = const_cast<float*>(x.data() + k);
        ps->pfProcess(ps, rows);
        ++iFrame;
        control.processVowelRecognitionData();
        ++result.iFrames;
        result.dLevelSum += ps->psVowelRecognition->fSignalLevelInDb;
        result.iVoiced += ps->psVowelRecognition->bVoiced;
        result.iAbove += ps->psVowelRecognition->bAboveThreshold;
        result.dThresholdSum += ps->psVowelRecognition->fSignalLevelThresholdInDb;
        if (ps->psVowelRecognition->bVowelValid)
        {
            ++result.iValid;
            result.iValidRight += ps->psVowelRecognition->iRecognizedVowel == iVowel;
        }
    }
    return result;
}

void BM_NpuzzleMoveQuality(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    ScopedGlobals globals(folder);
    tTovixAlgCoreMemManagement* root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
        root, nullptr, "NPuzzle", "N-puzzle", "ParksigproParkSpeechThera", 64, 44100.0f, 1);
    if (ps == nullptr || !npuzzleSynth("refs " + folder + " 44100"))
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
    const double dFrameS = 64.0 / 44100.0;
    const char* const snrs[2] = {"30", "20"};
    double dCorrectAt30 = 0.0;
    double dNoiseMovesPerMin = 0.0;
    for (auto _ : state)
    {
        for (const char* pcSnr : snrs)
        {
            int iRight = 0, iWrong = 0, iNone = 0, iProbes = 0;
            long iFrames = 0, iValid = 0, iValidRight = 0, iVoiced = 0, iAbove = 0;
            double dLevelSum = 0.0, dThresholdSum = 0.0;
            std::vector<double> times;
            for (int speaker = 1; speaker <= 6; speaker++)
                for (int v = 0; v < 4; v++)
                {
                    const std::string name = folder + "probe.wav";
                    if (!npuzzleSynth(std::string("synth ") + name + " " + "AIOU"[v] + " 44100 1.5 " +
                                      std::to_string(speaker) + " " + pcSnr + " " + std::to_string(2000 + speaker)))
                    {
                        state.SkipWithError("synthesis failed");
                        break;
                    }
                    // One second of quiet room noise first, as before a
                    // patient starts: the noise estimation settles on it.
                    std::vector<float> x(size_t(44100), 0.0f);
                    std::mt19937 quiet(static_cast<unsigned>(speaker * 4 + v));
                    std::normal_distribution<float> room(0.0f, 0.0005f);
                    for (float& sample : x)
                        sample = room(quiet);
                    const std::vector<float> vowel = tovixReadWavSamples(name, root);
                    x.insert(x.end(), vowel.begin(), vowel.end());
                    ProbeMoves moves = runProbe(ps, x, v);
                    const int iLeadFrames = 44100 / 64;
                    moves.iFirstFrame -= iLeadFrames;
                    ++iProbes;
                    iFrames += moves.iFrames;
                    iValid += moves.iValid;
                    iValidRight += moves.iValidRight;
                    dLevelSum += moves.dLevelSum;
                    iVoiced += moves.iVoiced;
                    iAbove += moves.iAbove;
                    dThresholdSum += moves.dThresholdSum;
                    if (moves.moves.empty())
                        ++iNone;
                    else if (moves.moves.front() == v)
                    {
                        ++iRight;
                        times.push_back(moves.iFirstFrame * dFrameS);
                    }
                    else
                        ++iWrong;
                }
            double dMean = 0.0;
            for (double t : times)
                dMean += t / double(times.size());
            std::printf("SNR %s dB: %d probes of 1.5 s: first move right %d (%.1f %%), wrong %d, none %d; "
                        "time to move mean %.3f s, min %.3f s, max %.3f s (design 1 s)\n",
                        pcSnr, iProbes, iRight, 100.0 * iRight / std::max(iProbes, 1), iWrong, iNone, dMean,
                        times.empty() ? 0.0 : *std::min_element(times.begin(), times.end()),
                        times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
            std::printf("  frames with a valid vowel %.1f %% (of them the probe's vowel %.1f %%), mean level "
                        "%.1f dB\n",
                        100.0 * double(iValid) / double(std::max(iFrames, 1L)),
                        100.0 * double(iValidRight) / double(std::max(iValid, 1L)),
                        dLevelSum / double(std::max(iFrames, 1L)));
            std::printf("  voiced %.1f %%, above the level threshold %.1f %% (threshold mean %.1f dB)\n",
                        100.0 * double(iVoiced) / double(std::max(iFrames, 1L)),
                        100.0 * double(iAbove) / double(std::max(iFrames, 1L)),
                        dThresholdSum / double(std::max(iFrames, 1L)));
            if (pcSnr == snrs[0])
                dCorrectAt30 = double(iRight) / std::max(iProbes, 1);
        }
        // Distractors: white noise at about speech level, and silence.
        std::mt19937 random(7);
        std::normal_distribution<float> gauss(0.0f, 0.05f);
        std::vector<float> noise(size_t(44100 * 20));
        for (float& s : noise)
            s = gauss(random);
        const ProbeMoves onNoise = runProbe(ps, noise);
        const ProbeMoves onSilence = runProbe(ps, std::vector<float>(size_t(44100 * 20), 0.0f));
        dNoiseMovesPerMin = onNoise.moves.size() * 3.0;
        std::printf("noise (sigma 0.05) 20 s: %zu moves (%.1f per minute); silence 20 s: %zu moves\n",
                    onNoise.moves.size(), dNoiseMovesPerMin, onSilence.moves.size());
    }
    state.counters["right_first_moves_30dB"] = dCorrectAt30;
    state.counters["noise_moves_per_min"] = dNoiseMovesPerMin;
    ps->pfFree(ps);
    TovixAlgCoreMemmanDeinit(root);
}
}  // namespace

BENCHMARK(BM_NpuzzleMoveQuality)->Iterations(1)->Unit(benchmark::kSecond);
