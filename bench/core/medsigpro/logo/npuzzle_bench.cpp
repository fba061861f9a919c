// N-puzzle vowel recognition.
// Speed: one frame of the module (64 samples at 44.1 kHz: conversion to
// 11,025 Hz, 16-point analysis, noise and pitch estimation, mel bands,
// four distances; goal < 30 us) beside its fair peer, the bare 16-point
// FFTW transform with the 16 x 9 mel product, alternating in one run;
// mean and maximum per frame, heap allocations per frame.
// Quality: per-vowel accuracy on valid frames and the confusion matrix for
// six synthetic speakers (formants scaled, f0 90 .. 250 Hz) clean and at
// 30, 20, 10 and 5 dB SNR, each vowel held for 1 s after 1 s of its own room noise
// (a vowel held from the first frame after a reset is taken for noise), the
// codebook trained from speaker 0's references through the converter, as
// the program does; the regression gate: A and I kept apart on at least
// 90 % of valid frames at 30 dB.  The levels are on the 16-bit sample scale
// (npuzzle.h).  The same counts on voiced frames are printed beside them,
// and the numpy model's figures for the rule and two variants after them.

#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"

#include "alloc_counter.h"
#include "scoped_globals.h"
#include "wav_samples.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const double kBudgetUs = 64.0 / 44100.0 * 1e6;
const double kPi = 3.14159265358979323846;
// Frames of a probe left out while the smoothing and the pitch history fill.
const size_t kSettle = 64 * 20;
const char* const kScript = TOVIX_BENCH_SOURCE_DIR "/tests/core/medsigpro/logo/npuzzle_ref.py";

struct Rig
{
    Rig() : globals(dir.path().toStdString() + "/")
    {
        folder = dir.path().toStdString() + "/";
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(root, nullptr, "NPuzzle", "N-puzzle",
                                                          "ParksigproParkSpeechThera", 64, 44100.0f, 1);
    }
    ~Rig()
    {
        if (ps != nullptr)
            ps->pfFree(ps);
        TovixAlgCoreMemmanDeinit(root);
    }
    QTemporaryDir dir;
    ScopedGlobals globals;
    std::string folder;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = nullptr;
};

bool python(const std::string& args)
{
    const std::string command = "/usr/bin/python3 " + std::string(kScript) + " " + args;
    return std::system(command.c_str()) == 0;
}

void BM_NpuzzleFrame(benchmark::State& state)
{
    Rig rig;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = rig.ps;
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    ps->fSmoothingConstant = 0.5f;
    for (int i = 0; i < 4; i++)
        for (int b = 0; b < ps->iNumberOfMelBands; b++)
            ps->psVowelRecognition->ppfCodebook[i][b] = float((b * (i + 3)) % 11) - 5.0f;
    // A voiced frame sequence: 150 Hz with ten harmonics and a little noise.
    const int F = 64, T = 4096;
    std::vector<float> x(size_t(F * T));
    unsigned seed = 1;
    for (size_t n = 0; n < x.size(); n++)
    {
        double v = 0.0;
        for (int h = 1; h <= 10; h++)
            v += 0.3 / h * std::sin(2.0 * kPi * 150.0 * h * double(n) / 44100.0);
        seed = seed * 1664525u + 1013904223u;
        x[n] = float(v + 1e-3 * (double(seed >> 8) / 16777216.0 - 0.5));
    }
    // The peer: the 16-point transform and the mel product.
    float* pfIn = fftwf_alloc_real(16);
    fftwf_complex* pcOut = fftwf_alloc_complex(9);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(16, pfIn, pcOut, FFTW_MEASURE);
    std::vector<float> mel(16 * 9, 1.0f / 9.0f), bands(16);

    double sumUs = 0.0, maxUs = 0.0, peerUs = 0.0;
    long frames = 0;
    const long allocationsBefore = tovixTestAllocations();
    float* rows[1] = {nullptr};
    for (auto _ : state)
    {
        for (int k = 0; k < T; k++)
        {
            rows[0] = x.data() + size_t(k) * F;
            const auto t0 = std::chrono::steady_clock::now();
            ps->pfProcess(ps, rows);
            const auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < 16; i++)
                pfIn[i] = rows[0][4 * i];
            fftwf_execute(plan);
            for (int b = 0; b < 16; b++)
            {
                float s = 0.0f;
                for (int j = 0; j < 9; j++)
                    s += mel[size_t(b * 9 + j)] * (pcOut[j][0] * pcOut[j][0] + pcOut[j][1] * pcOut[j][1]);
                bands[size_t(b)] = s;
            }
            benchmark::DoNotOptimize(bands[3]);
            const auto t2 = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            sumUs += us;
            maxUs = std::max(maxUs, us);
            peerUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
            frames++;
        }
    }
    const long allocations = tovixTestAllocations() - allocationsBefore;
    fftwf_destroy_plan(plan);
    fftwf_free(pfIn);
    fftwf_free(pcOut);
    state.counters["us_per_frame"] = sumUs / double(frames);
    state.counters["max_us"] = maxUs;
    state.counters["peer_us"] = peerUs / double(frames);
    state.counters["ratio"] = sumUs / std::max(peerUs, 1e-9);
    state.counters["budget_share"] = sumUs / double(frames) / kBudgetUs;
    state.counters["allocations_per_frame"] = double(allocations) / double(frames);
}
BENCHMARK(BM_NpuzzleFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// A and I kept apart: the share of A and I frames not taken for the other.
double separationAi(const long confusion[4][4])
{
    long rowA = 0, rowI = 0;
    for (int r = 0; r < 4; r++)
    {
        rowA += confusion[0][r];
        rowI += confusion[1][r];
    }
    const long apart = rowA - confusion[0][1] + rowI - confusion[1][0];
    return rowA + rowI > 0 ? double(apart) / double(rowA + rowI) : 0.0;
}

void printConfusion(const char* pcTitle, const long confusion[4][4])
{
    std::printf("  %s: true\\recognised      A      I      O      U   accuracy\n", pcTitle);
    for (int v = 0; v < 4; v++)
    {
        long row = 0;
        for (int r = 0; r < 4; r++)
            row += confusion[v][r];
        std::printf("  %c               %6ld %6ld %6ld %6ld   %5.1f %%\n", "AIOU"[v], confusion[v][0],
                    confusion[v][1], confusion[v][2], confusion[v][3],
                    100.0 * double(confusion[v][v]) / double(std::max(row, 1L)));
    }
    std::printf("  A and I frames not taken for the other: %.1f %% (gate >= 90 %%)\n", 100.0 * separationAi(confusion));
}

void BM_NpuzzleQuality(benchmark::State& state)
{
    Rig rig;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = rig.ps;
    if (ps == nullptr || !python("refs " + rig.folder + " 44100"))
    {
        state.SkipWithError("init or synthesis failed");
        return;
    }
    for (int i = 0; i < 4; i++)
        std::snprintf(ps->psVowelRecognition->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE,
                      "%saudiofiles/reference_%c_44k1.wav", rig.folder.c_str(), "aiou"[i]);
    ps->pfBuildCodebook(ps);
    if (!ps->psVowelRecognition->bCodebookTrained)
    {
        state.SkipWithError("training failed");
        return;
    }
    const char* const snrs[5] = {"inf", "30", "20", "10", "5"};
    const int iGateSnr = 1;
    const double dLeadS = 1.0;
    const size_t onset = size_t(dLeadS * 44100.0) + kSettle;
    double separationAt30 = 0.0;
    for (auto _ : state)
    {
        for (int s = 0; s < 5; s++)
        {
            if (!python(std::string("probes ") + rig.folder + " 44100 1.0 " + std::to_string(dLeadS) + " " +
                        snrs[s] + " 1000"))
            {
                state.SkipWithError("synthesis failed");
                return;
            }
            long onValid[4][4] = {}, onVoiced[4][4] = {};
            long frames = 0, valid = 0, voiced = 0, inWindow = 0;
            for (int speaker = 1; speaker <= 6; speaker++)
                for (int v = 0; v < 4; v++)
                {
                    const std::vector<float> x =
                        tovixReadWavSamples(rig.folder + "probe_" + snrs[s] + "_" + std::to_string(speaker) + "_" +
                                                "AIOU"[v] + ".wav",
                                            rig.root);
                    ps->pfReset(ps);
                    float* rows[1] = {nullptr};
                    for (size_t k = 0; k + 64 <= x.size(); k += 64)
                    {
                        rows[0] = const_cast<float*>(x.data() + k);
                        ps->pfProcess(ps, rows);
                        if (k < onset)
                            continue;
                        const tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVr = ps->psVowelRecognition;
                        frames++;
                        voiced += ps->bVoiced;
                        inWindow += psVr->bLevelInRange;
                        valid += psVr->bVowelValid;
                        if (psVr->bVowelValid)
                            onValid[v][psVr->iRecognizedVowel]++;
                        if (ps->bVoiced)
                            onVoiced[v][psVr->iRecognizedVowel]++;
                    }
                }
            std::printf("SNR %s dB: of %ld vowel frames %ld valid (%.1f %%), %ld voiced, %ld in the level window\n",
                        snrs[s], frames, valid, 100.0 * double(valid) / double(std::max(frames, 1L)), voiced,
                        inWindow);
            printConfusion("valid frames", onValid);
            printConfusion("voiced frames", onVoiced);
            if (s == iGateSnr)
                separationAt30 = separationAi(onValid);
        }
    }
    state.counters["ai_separation_30dB"] = separationAt30;
    // The model's figures for the same speakers: the rule as built and two
    // variants (npuzzle_ref.py, "quality").
    std::fflush(stdout);
    python("quality 44100 inf,30,20,10,5");
}
BENCHMARK(BM_NpuzzleQuality)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
