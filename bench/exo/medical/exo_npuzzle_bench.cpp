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

namespace
{
struct NpuzzleBenchChain
{
    NpuzzleBenchChain()
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bLogoEnabled = 1;
        med.pvLogo = &logo;
        logo.bParkinsonEnabled = 1;
        logo.psParksigpro = &park;
        park.bSpeechTherapyEnabled = 1;
        park.psSpeechTherapy = &therapy;
        therapy.bNPuzzleEnabled = 1;
        therapy.psNpuzzle = &npuzzle;
        npuzzle.fSampleRate = 44100.0f;
        npuzzle.iFrameshift = 64;
        npuzzle.psVowelRecognition = &vowels;
        vowels.iFrameshift = 16;
        vowels.fSampleRate = 11025.0f;
        vowels.iNumVowels = 4;
        vowels.pcVowels = "AIOU";
        vowels.fileLengthInSeconds = 2;
        vowels.preparationTimeInSeconds = 3;
        vowels.fMinimumVowelDurationInSeconds = 1.0f;
        vowels.maximumSignalLevelThresholdInDb = 120.0f;
        vowels.fSignalLevelThresholdInDb = 50.0f;
        for (int i = 0; i < 4; ++i)
        {
            names[i] = std::string("reference_") + "aiou"[i] + "_44k1.wav";
            names[i].resize(256, '\0');
            pNames[i] = &names[i][0];
        }
        vowels.ppcWaveFileName = pNames;
        vowels.ppcDefaultWaveFileName = pNames;
    }
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreLogo logo{};
    tTovixAlgCoreLogoPark park{};
    tTovixAlgCoreLogoParkSpeechtherapy therapy{};
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle npuzzle{};
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition vowels{};
    std::string names[4];
    char* pNames[4] = {};
};

class BenchNoRecording : public TovixExoNpuzzleRecorderDevice
{
public:
    bool start(const QString&, int, QString*) override { return true; }
    void stop() override {}
};

void runNpuzzleTicks(benchmark::State& state, bool bCoalesced)
{
    NpuzzleBenchChain chain;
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
