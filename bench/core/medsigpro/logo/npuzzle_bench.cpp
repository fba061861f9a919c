// N-puzzle vowel recognition.
// Speed: one frame of the module (64 samples at 44.1 kHz: conversion to
// 11,025 Hz, 16-point analysis, noise and pitch estimation, mel bands,
// four distances; goal < 30 us) beside its fair peer, plain loops and FFTW
// doing the same work at the module's sizes (NpuzzlePeer below), alternating
// frame by frame in one run (counters peer_us, ratio = ours / peer); the
// bare 16-point transform with the mel product beside them as a floor
// (floor_us); mean and maximum per frame, heap allocations per frame.
// Quality: per-vowel accuracy on valid frames and the confusion matrix for
// six synthetic speakers (formants scaled, f0 90 .. 250 Hz) clean and at
// 30, 20, 10 and 5 dB SNR, each vowel held for 1 s after 1 s of its own room noise
// (a vowel held from the first frame after a reset is taken for noise), the
// codebook trained from speaker 0's references through the converter, as
// the program does; the regression gate: A and I kept apart on at least
// 90 % of valid frames at 30 dB.  The levels are on the 16-bit sample scale
// (npuzzle.h).  The same counts on voiced frames are printed beside them,
// and the numpy model's figures for the rule and two variants after them.

#include "core/common/pitchest.h"
#include "core/common/sampleratecon_v2.h"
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
#include <cstring>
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

// The n-puzzle frame's work as plain loops and FFTW, at the module's sizes
// (read from its children): the integer converter's biquad sections over the
// frame and the decimation, the analysis transform of the kept samples with
// its window, power spectrum, spectral weights, mel bands and their
// logarithms, smoothing and the way back through the inverse bands, the
// pitch history shifted and centre-clipped, its autocorrelation through a
// transform of the correlation's size, laid out over all its lags and
// normalised as the module publishes it, and the peak search over the lags,
// the basic noise estimate per bin, both levels and the four distances.
class NpuzzlePeer
{
public:
    explicit NpuzzlePeer(const tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps)
        : m_iIn(ps->iFrameshift), m_iOut(ps->iFrameshiftAnalysis), m_iFft(ps->iFftSize), m_K(ps->iNumBins),
          m_B(ps->iNumberOfMelBands), m_H(ps->iPitchHistory),
          m_iSections(ps->psSampleRateConverter != nullptr ? ps->psSampleRateConverter->iNumBiquads : 0)
    {
        const tTovixAlgCoreCommonPitchest* psPitch = ps->psPitchEstimation;
        const float fs = ps->fSampleRateAnalysis;
        if (psPitch != nullptr)
        {
            m_iLagMin = std::max(1, int(std::lround(fs / psPitch->fFreqMax)));
            m_iLagMax = std::min(m_H, int(std::lround(fs / psPitch->fFreqMin)));
            m_fClip = psPitch->fClipThreshold;
            m_fPeak = psPitch->fPeakHeight;
        }
        m_fRate = fs;
        m_iAcf = 1;
        while (m_iAcf < 2 * m_H + 1)
            m_iAcf *= 2;
        m_state.assign(size_t(2 * std::max(m_iSections, 1)), 0.0f);
        m_work.assign(size_t(m_iIn), 0.0f);
        m_window.resize(size_t(m_iFft));
        for (int i = 0; i < m_iFft; ++i)
            m_window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / m_iFft));
        m_frame = fftwf_alloc_real(size_t(m_iFft));
        m_spectrum = fftwf_alloc_complex(size_t(m_K));
        m_analysis = fftwf_plan_dft_r2c_1d(m_iFft, m_frame, m_spectrum, FFTW_MEASURE);
        m_acfIn = fftwf_alloc_real(size_t(m_iAcf));
        m_acfSpectrum = fftwf_alloc_complex(size_t(m_iAcf / 2 + 1));
        m_acfForward = fftwf_plan_dft_r2c_1d(m_iAcf, m_acfIn, m_acfSpectrum, FFTW_MEASURE);
        m_acfInverse = fftwf_plan_dft_c2r_1d(m_iAcf, m_acfSpectrum, m_acfIn, FFTW_MEASURE);
        std::fill(m_acfIn, m_acfIn + m_iAcf, 0.0f);
        m_acf.assign(size_t(m_iAcf + 1), 0.0f);
        m_history.assign(size_t(m_H), 0.0f);
        m_weights.assign(size_t(m_K), 1.0f);
        m_psd.assign(size_t(m_K), 0.0f);
        m_mel.assign(size_t(m_B) * size_t(m_K), 0.0f);
        for (int b = 0; b < m_B; ++b)
            for (int k = 0; k < m_K; ++k)
                m_mel[size_t(b * m_K + k)] = float((b + k) % 3) / 3.0f;
        m_bands.assign(size_t(m_B), 0.0f);
        m_smoothed.assign(size_t(m_B), 0.0f);
        m_back.assign(size_t(m_K), 0.0f);
        m_noise.assign(size_t(m_K), 1.0f);
        m_magnitude.assign(size_t(m_K), 0.0f);
        m_codebook.assign(size_t(4 * m_B), 0.0f);
    }
    ~NpuzzlePeer()
    {
        fftwf_destroy_plan(m_analysis);
        fftwf_destroy_plan(m_acfForward);
        fftwf_destroy_plan(m_acfInverse);
        fftwf_free(m_frame);
        fftwf_free(m_spectrum);
        fftwf_free(m_acfIn);
        fftwf_free(m_acfSpectrum);
    }
    NpuzzlePeer(const NpuzzlePeer&) = delete;
    NpuzzlePeer& operator=(const NpuzzlePeer&) = delete;

    // One frame of m_iIn samples; returns the vowel of the least distance.
    int frame(const float* pfIn)
    {
        // Converter: the sections in transposed direct form II, every 4th kept.
        std::copy(pfIn, pfIn + m_iIn, m_work.begin());
        for (int q = 0; q < m_iSections; ++q)
        {
            float s1 = m_state[size_t(2 * q)], s2 = m_state[size_t(2 * q + 1)];
            for (int n = 0; n < m_iIn; ++n)
            {
                const float x = m_work[size_t(n)];
                const float y = 0.2f * x + s1;
                s1 = 0.4f * x + 0.5f * y + s2;
                s2 = 0.2f * x - 0.2f * y;
                m_work[size_t(n)] = y;
            }
            m_state[size_t(2 * q)] = s1;
            m_state[size_t(2 * q + 1)] = s2;
        }
        const int iStep = std::max(1, m_iIn / std::max(m_iOut, 1));
        for (int i = 0; i < m_iFft; ++i)
            m_frame[i] = m_window[size_t(i)] * m_work[size_t(std::min(i * iStep, m_iIn - 1))];
        fftwf_execute(m_analysis);
        for (int k = 0; k < m_K; ++k)
        {
            const float re = m_spectrum[k][0], im = m_spectrum[k][1];
            m_psd[size_t(k)] = m_weights[size_t(k)] * (re * re + im * im);
            m_magnitude[size_t(k)] = std::sqrt(re * re + im * im);
        }
        float fSum = 0.0f;
        for (int b = 0; b < m_B; ++b)
        {
            float v = 1e-10f;
            for (int k = 0; k < m_K; ++k)
                v += m_mel[size_t(b * m_K + k)] * m_psd[size_t(k)];
            m_bands[size_t(b)] = v;
            fSum += v;
        }
        const float fMeanDb = 10.0f * std::log10(fSum / float(m_B));
        for (int b = 0; b < m_B; ++b)
        {
            const float l = 10.0f * std::log10(m_bands[size_t(b)]) - fMeanDb;
            m_smoothed[size_t(b)] += 0.5f * (l - m_smoothed[size_t(b)]);
            m_bands[size_t(b)] = std::pow(10.0f, m_smoothed[size_t(b)] * 0.1f);
        }
        for (int k = 0; k < m_K; ++k)
        {
            float v = 0.0f;
            for (int b = 0; b < m_B; ++b)
                v += m_mel[size_t(b * m_K + k)] * m_bands[size_t(b)];
            m_back[size_t(k)] = 10.0f * std::log10(v + 1e-10f);
        }
        // Pitch: the history, centre clipping, the energy-normalised
        // autocorrelation through the correlation's transform, the peak.
        const int R = std::min(m_iOut, m_H);
        std::memmove(m_history.data(), m_history.data() + R, sizeof(float) * size_t(m_H - R));
        for (int i = 0; i < R; ++i)
            m_history[size_t(m_H - R + i)] = m_work[size_t(std::min(i * iStep, m_iIn - 1))];
        float fMax = m_history[0];
        for (int i = 1; i < m_H; ++i)
            fMax = std::max(fMax, m_history[size_t(i)]);
        const float fClip = m_fClip * fMax;
        for (int i = 0; i < m_H; ++i)
        {
            const float x = m_history[size_t(i)];
            m_acfIn[i] = x > fClip ? x - fClip : (x < -fClip ? x + fClip : 0.0f);
        }
        std::fill(m_acfIn + m_H, m_acfIn + m_iAcf, 0.0f);
        fftwf_execute(m_acfForward);
        for (int k = 0; k <= m_iAcf / 2; ++k)
        {
            const float re = m_acfSpectrum[k][0], im = m_acfSpectrum[k][1];
            m_acfSpectrum[k][0] = re * re + im * im;
            m_acfSpectrum[k][1] = 0.0f;
        }
        fftwf_execute(m_acfInverse);
        // Energy-normalised and in lag order, as the correlation hands it on
        // (the module publishes every lag of the transform, -(F/2 - 1) to
        // F/2 - 1, not only those searched).
        const float fZero = m_acfIn[0] > 0.0f ? m_acfIn[0] : 1.0f;
        const float fNorm = 1.0f / fZero;
        const int L = m_iAcf / 2;
        for (int k = 0; k < L - 1; ++k)
            m_acf[size_t(k)] = m_acfIn[m_iAcf - L + 1 + k] * fNorm;
        float* const pfLag = m_acf.data() + (L - 1);
        for (int l = 0; l < L; ++l)
            pfLag[l] = m_acfIn[l] * fNorm;
        int iBest = m_iLagMin;
        for (int l = m_iLagMin + 1; l < m_iLagMax; ++l)
            if (pfLag[l] > pfLag[iBest])
                iBest = l;
        m_fPitch = pfLag[iBest] > m_fPeak * pfLag[0] ? m_fRate / float(iBest) : -1.0f;
        // The basic noise estimate and both levels.
        float fNoise = 0.0f, fSignal = 0.0f;
        for (int k = 0; k < m_K; ++k)
        {
            m_noise[size_t(k)] = std::min(m_noise[size_t(k)] * 1.001f, m_magnitude[size_t(k)]);
            fNoise += m_noise[size_t(k)];
            fSignal += m_magnitude[size_t(k)];
        }
        m_fLevels = 20.0f * std::log10(fNoise / float(m_K) + 1e-10f) - 20.0f * std::log10(fSignal / float(m_K) + 1e-10f);
        int iVowel = 0;
        float fLeast = 0.0f;
        for (int v = 0; v < 4; ++v)
        {
            float d2 = 0.0f;
            for (int b = 0; b < m_B; ++b)
            {
                const float d = m_codebook[size_t(v * m_B + b)] - m_smoothed[size_t(b)];
                d2 += d * d;
            }
            if (v == 0 || d2 < fLeast)
            {
                fLeast = d2;
                iVowel = v;
            }
        }
        return iVowel + (m_back[0] > 1e30f ? 1 : 0);
    }

private:
    int m_iIn, m_iOut, m_iFft, m_K, m_B, m_H, m_iSections, m_iAcf = 0, m_iLagMin = 1, m_iLagMax = 2;
    float m_fClip = 0.3f, m_fPeak = 0.5f, m_fRate = 11025.0f;
    std::vector<float> m_state, m_work, m_window, m_history, m_acf, m_weights, m_psd, m_mel, m_bands,
        m_smoothed, m_back, m_noise, m_magnitude, m_codebook;
    float* m_frame;
    fftwf_complex* m_spectrum;
    fftwf_plan m_analysis;
    float* m_acfIn;
    fftwf_complex* m_acfSpectrum;
    fftwf_plan m_acfForward, m_acfInverse;
    float m_fPitch = 0.0f, m_fLevels = 0.0f;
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

    NpuzzlePeer peer(ps);
    double sumUs = 0.0, maxUs = 0.0, peerUs = 0.0, floorUs = 0.0;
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
            int iVowel = peer.frame(rows[0]);
            benchmark::DoNotOptimize(iVowel);
            const auto t3 = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            sumUs += us;
            maxUs = std::max(maxUs, us);
            floorUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
            peerUs += std::chrono::duration<double, std::micro>(t3 - t2).count();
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
    state.counters["floor_us"] = floorUs / double(frames);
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
