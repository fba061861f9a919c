// Public-address system at 16 kHz / 64, FFT 256, 2 microphones, 8
// loudspeakers, room effects on.
//   PasFrame: one PAS frame, every part on; the counter "allocs" is the
//     number of heap allocations and memory-manager blocks made during the
//     timed frames (0 expected).
//   RoomEffectsPhases: the room effects with their phase terms made at init
//     against the same frame computing N/2 + 1 cosines and sines per
//     loudspeaker, the two timed alternately in one loop; counters
//     "precomputed_us", "perframe_us" and "ratio" (per-frame / precomputed).
//   Quality<system>: speech-like bursts plus stationary noise at 0, 5, 10,
//     15 and 20 dB SNR through the PAS (1 microphone, 1 loudspeaker),
//     speexdsp's preprocessor (denoise and VAD) and WebRTC's audio
//     processing (noise suppression "high", voice detection), each on the
//     same input; counters per SNR: segmental-SNR gain (dB), log-spectral
//     distance to the clean signal (dB), and the VAD's detection and
//     false-alarm probabilities against the clean signal's activity.  Each
//     output is aligned to the clean signal at its cross-correlation peak
//     first.  One iteration: a figure, not a speed.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <stdio.h>
#include <unistd.h>

#include "bench_scene.h"
#include "core/speechenh/pas/pas.h"
#include "core/speechenh/pas/roomeffects.h"
#include "core/speechenh/pas/sigenh.h"

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
#include <speex/speex_preprocess.h>
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#endif

namespace
{

const int kF = 64;
const float kFs = 16000.0f;

// A PAS in a configuration folder of its own.
struct Scene
{
    Scene(const std::string& ini, int iMics, int iLsps) : in(iMics, kF), out(iLsps, kF)
    {
        config.write("speechenh_pas.ini", ini);
        ps = TovixAlgCoreSpeechenhPasInit(config.root(), config.profiler(), kF, kFs, iMics, iLsps);
        if (ps != nullptr)
            TovixAlgCoreSpeechenhPasReset(ps);
    }
    ~Scene()
    {
        if (ps != nullptr)
            TovixAlgCoreSpeechenhPasFree(ps);
    }
    void frame() { TovixAlgCoreSpeechenhPasProcess(ps, in.ptrs.data(), out.ptrs.data()); }
    BenchConfigFolder config{"pas"};
    tTovixAlgCoreSpeechenhPas* ps = nullptr;
    BenchRows in, out;
};

void BM_PasFrame(benchmark::State& state)
{
    Scene s("EnabledRoomeffects = true\n", 2, 8);
    if (s.ps == nullptr || s.ps->psRoomEffects == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    unsigned u = 1;
    s.in.fillNoise(&u, 0.1f);
    for (int i = 0; i < 64; ++i)
        s.frame();
    const BenchAllocCount allocs;
    for (auto _ : state)
    {
        s.frame();
        benchmark::DoNotOptimize(s.out.data[0][0]);
    }
    state.counters["allocs"] = allocs.since();
}
BENCHMARK(BM_PasFrame)->Unit(benchmark::kMicrosecond);

// The per-frame variant of the room effects' last step: the phase term of
// each loudspeaker computed from its remainder, then applied.
void roomPerFrameCosSin(tTovixAlgCoreSpeechenhPasRoomEffects* ps, tTovixAlgCoreComplex** ppcOut,
                        std::vector<tTovixAlgCoreComplex>& term)
{
    const int B = ps->iFftSize / 2 + 1;
    const int r = ps->iTalkerPosition;
    const int H = ps->iNumHistoryFrames;
    for (int j = 0; j < 8; ++j)
    {
        const int d = ps->ppiDelaySamplesOf[r][j];
        int iRead = (ps->iWriteIndex - ps->ppiDelayFramesOf[r][j]) % H;
        iRead = iRead < 0 ? iRead + H : iRead;
        for (int k = 0; k < B; ++k)
        {
            const float w = 6.2831855f * float(k) * float(d) / float(ps->iFftSize);
            term[size_t(k)].re = std::cos(w);
            term[size_t(k)].im = -std::sin(w);
        }
        const tTovixAlgCoreComplex* m = ps->ppcMem[iRead];
        tTovixAlgCoreComplex* o = ppcOut[j];
        for (int k = 0; k < B; ++k)
        {
            const float re = m[k].re * term[size_t(k)].re - m[k].im * term[size_t(k)].im;
            const float im = m[k].re * term[size_t(k)].im + m[k].im * term[size_t(k)].re;
            o[k].re = re;
            o[k].im = im;
        }
    }
}

void BM_RoomEffectsPhases(benchmark::State& state)
{
    Scene s("EnabledRoomeffects = true\n", 2, 8);
    if (s.ps == nullptr || s.ps->psRoomEffects == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    unsigned u = 1;
    s.in.fillNoise(&u, 0.1f);
    for (int i = 0; i < 64; ++i)
        s.frame();
    tTovixAlgCoreSpeechenhPasRoomEffects* re = s.ps->psRoomEffects;
    tTovixAlgCoreComplex** ppc = s.ps->ppcLspOutSpecEnh;
    std::vector<tTovixAlgCoreComplex> term(size_t(s.ps->iNumBins));
    double dPre = 0.0, dPer = 0.0;
    long n = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        TovixAlgCoreSpeechenhPasRoomEffectsProcess(re, ppc, ppc);
        const auto t1 = std::chrono::steady_clock::now();
        roomPerFrameCosSin(re, ppc, term);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ppc[7][5]);
        dPre += std::chrono::duration<double>(t1 - t0).count();
        dPer += std::chrono::duration<double>(t2 - t1).count();
        ++n;
    }
    state.counters["precomputed_us"] = 1e6 * dPre / double(n);
    state.counters["perframe_us"] = 1e6 * dPer / double(n);
    state.counters["ratio"] = dPer / dPre;
}
BENCHMARK(BM_RoomEffectsPhases);

// ---------------------------------------------------------------- quality

const int kSeconds = 8;
const int kLen = kSeconds * 16000;

// Speech-like bursts: voiced segments (harmonics of a gliding 100..220 Hz
// fundamental under a two-formant envelope) of 150..500 ms with pauses of
// 100..400 ms, and the activity of each sample.
void makeSpeech(std::vector<float>* pS, std::vector<bool>* pActive)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    pS->assign(kLen, 0.0f);
    pActive->assign(kLen, false);
    int n = 1600;
    while (n < kLen)
    {
        const int on = int((0.15 + 0.35 * u(rng)) * 16000);
        const double f0a = 100 + 120 * u(rng), f0b = 100 + 120 * u(rng);
        const double F1 = 400 + 500 * u(rng), F2 = 1000 + 1500 * u(rng);
        double phase = 0.0;
        for (int i = 0; i < on && n + i < kLen; ++i)
        {
            const double t = double(i) / on;
            const double f0 = f0a + (f0b - f0a) * t;
            phase += 2 * M_PI * f0 / 16000.0;
            double v = 0.0;
            for (int h = 1; h * f0 < 7000; ++h)
            {
                const double f = h * f0;
                const double env = 1.0 / (1.0 + std::pow((f - F1) / 150.0, 2)) +
                                   0.5 / (1.0 + std::pow((f - F2) / 250.0, 2)) + 0.02;
                v += env * std::sin(h * phase);
            }
            const double w = std::sin(M_PI * t);
            (*pS)[size_t(n + i)] = float(0.05 * w * v);
            (*pActive)[size_t(n + i)] = true;
        }
        n += on + int((0.1 + 0.3 * u(rng)) * 16000);
    }
}

double power(const std::vector<float>& x, int a, int b)
{
    double s = 0.0;
    for (int i = a; i < b; ++i)
        s += double(x[size_t(i)]) * x[size_t(i)];
    return s;
}

// Lag (0..1000) of y behind x at the cross-correlation peak.
int lagOf(const std::vector<float>& x, const std::vector<float>& y)
{
    int iBest = 0;
    double dBest = -1e300;
    for (int L = 0; L <= 1000; ++L)
    {
        double s = 0.0;
        for (int n = 0; n + L < kLen; n += 2)
            s += double(x[size_t(n)]) * y[size_t(n + L)];
        if (s > dBest)
        {
            dBest = s;
            iBest = L;
        }
    }
    return iBest;
}

// Segmental SNR of y against s over 10 ms frames, clamped to -10..35 dB.
double segSnr(const std::vector<float>& s, const std::vector<float>& y)
{
    double sum = 0.0;
    int n = 0;
    for (int a = 16000; a + 160 <= kLen; a += 160)
    {
        double ps = 0.0, pe = 0.0;
        for (int i = a; i < a + 160; ++i)
        {
            ps += double(s[size_t(i)]) * s[size_t(i)];
            const double e = double(s[size_t(i)]) - y[size_t(i)];
            pe += e * e;
        }
        if (ps <= 0.0)
            continue;
        double d = 10.0 * std::log10(ps / (pe + 1e-20));
        d = d < -10.0 ? -10.0 : (d > 35.0 ? 35.0 : d);
        sum += d;
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}

// Log-spectral distance (dB) over 256-sample Hann frames (hop 128) where
// the clean signal is active, bins 1..127.
double logSpectralDistance(const std::vector<float>& s, const std::vector<float>& y, const std::vector<bool>& act)
{
    double sum = 0.0;
    int n = 0;
    std::vector<double> w(256);
    for (int i = 0; i < 256; ++i)
        w[size_t(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / 256);
    for (int a = 16000; a + 256 <= kLen; a += 128)
    {
        if (!act[size_t(a + 128)])
            continue;
        double d2 = 0.0;
        for (int k = 1; k < 128; ++k)
        {
            std::complex<double> S(0, 0), Y(0, 0);
            for (int i = 0; i < 256; ++i)
            {
                const std::complex<double> e = std::polar(w[size_t(i)], -2 * M_PI * k * i / 256);
                S += double(s[size_t(a + i)]) * e;
                Y += double(y[size_t(a + i)]) * e;
            }
            const double d = 10.0 * std::log10((std::norm(S) + 1e-12) / (std::norm(Y) + 1e-12));
            d2 += d * d;
        }
        sum += std::sqrt(d2 / 127.0);
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}

struct Result
{
    std::vector<float> out;
    std::vector<int> vad;  // per decision block of `block` samples
    int block = 0;
};

Result runPas(const std::vector<float>& x)
{
    Scene s("", 1, 1);
    Result r;
    r.out.assign(kLen, 0.0f);
    r.block = kF;
    if (s.ps == nullptr)
        return r;
    for (int a = 0; a + kF <= kLen; a += kF)
    {
        for (int i = 0; i < kF; ++i)
            s.in.data[0][size_t(i)] = x[size_t(a + i)];
        s.frame();
        for (int i = 0; i < kF; ++i)
            r.out[size_t(a + i)] = s.out.data[0][size_t(i)];
        r.vad.push_back(s.ps->psSigenh->bGeneralActivity);
    }
    return r;
}

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
Result runSpeex(const std::vector<float>& x)
{
    Result r;
    r.out.assign(kLen, 0.0f);
    r.block = 160;
    SpeexPreprocessState* ps = speex_preprocess_state_init(160, 16000);
    int iOn = 1, iOff = 0;
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DENOISE, &iOn);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_VAD, &iOn);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_AGC, &iOff);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DEREVERB, &iOff);
    std::vector<spx_int16_t> frame(160);
    for (int a = 0; a + 160 <= kLen; a += 160)
    {
        for (int i = 0; i < 160; ++i)
        {
            const double v = std::round(32768.0 * x[size_t(a + i)]);
            frame[size_t(i)] = spx_int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
        }
        r.vad.push_back(speex_preprocess_run(ps, frame.data()) != 0);
        for (int i = 0; i < 160; ++i)
            r.out[size_t(a + i)] = float(frame[size_t(i)]) / 32768.0f;
    }
    speex_preprocess_state_destroy(ps);
    return r;
}
#endif

#ifdef TOVIX_BENCH_HAVE_WEBRTC
Result runWebrtc(const std::vector<float>& x)
{
    Result r;
    r.out.assign(kLen, 0.0f);
    r.block = 160;
    webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create();
    apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
    apm->noise_suppression()->Enable(true);
    apm->voice_detection()->Enable(true);
    std::vector<float> frame(160);
    for (int a = 0; a + 160 <= kLen; a += 160)
    {
        for (int i = 0; i < 160; ++i)
            frame[size_t(i)] = x[size_t(a + i)];
        const float* src[1] = {frame.data()};
        float* dst[1] = {frame.data()};
        apm->ProcessStream(src, 160, 16000, webrtc::AudioProcessing::kMono, 16000, webrtc::AudioProcessing::kMono,
                           dst);
        r.vad.push_back(apm->voice_detection()->stream_has_voice() ? 1 : 0);
        for (int i = 0; i < 160; ++i)
            r.out[size_t(a + i)] = frame[size_t(i)];
    }
    delete apm;
    return r;
}
#endif

void quality(benchmark::State& state, Result (*run)(const std::vector<float>&))
{
    std::vector<float> s;
    std::vector<bool> act;
    makeSpeech(&s, &act);
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> noise(kLen);
    for (float& v : noise)
        v = float(g(rng));
    const double ps = power(s, 0, kLen) / double(std::count(act.begin(), act.end(), true));
    const double pn = power(noise, 0, kLen) / kLen;
    for (auto _ : state)
    {
        for (int snr = 0; snr <= 20; snr += 5)
        {
            const float a = float(std::sqrt(ps / pn / std::pow(10.0, snr / 10.0)));
            std::vector<float> x(kLen);
            for (int i = 0; i < kLen; ++i)
                x[size_t(i)] = s[size_t(i)] + a * noise[size_t(i)];
            Result r = run(x);
            const int L = lagOf(s, r.out);
            std::vector<float> y(kLen, 0.0f);
            for (int i = 0; i + L < kLen; ++i)
                y[size_t(i)] = r.out[size_t(i + L)];
            const std::string t = std::to_string(snr) + "dB_";
            state.counters[t + "segsnr_gain"] = segSnr(s, y) - segSnr(s, x);
            state.counters[t + "lsd"] = logSpectralDistance(s, y, act);
            // Detection against the clean activity of each decision block
            // (the block counts as speech when half of it is active), the
            // decisions shifted by the system's lag.
            long nSp = 0, nDet = 0, nNo = 0, nFa = 0;
            for (size_t b = 0; b < r.vad.size(); ++b)
            {
                const int a0 = int(b) * r.block - L;
                if (a0 < 16000 || a0 + r.block > kLen)
                    continue;
                int nAct = 0;
                for (int i = a0; i < a0 + r.block; ++i)
                    nAct += act[size_t(i)] ? 1 : 0;
                if (2 * nAct >= r.block)
                {
                    ++nSp;
                    nDet += r.vad[b];
                }
                else
                {
                    ++nNo;
                    nFa += r.vad[b];
                }
            }
            state.counters[t + "Pd"] = nSp > 0 ? double(nDet) / nSp : 0.0;
            state.counters[t + "Pfa"] = nNo > 0 ? double(nFa) / nNo : 0.0;
        }
    }
}

void BM_QualityPas(benchmark::State& state)
{
    quality(state, runPas);
}
BENCHMARK(BM_QualityPas)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
void BM_QualitySpeexdsp(benchmark::State& state)
{
    quality(state, runSpeex);
}
BENCHMARK(BM_QualitySpeexdsp)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef TOVIX_BENCH_HAVE_WEBRTC
void BM_QualityWebrtc(benchmark::State& state)
{
    quality(state, runWebrtc);
}
BENCHMARK(BM_QualityWebrtc)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
