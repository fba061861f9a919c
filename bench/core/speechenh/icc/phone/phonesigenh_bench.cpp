// ICC phone signal enhancement.
//   PhonePathAutomatic: one frame of the phone path at 16 kHz / 128 with
//     2 phone inputs, 4 phone loudspeakers, K = 129: noise estimation,
//     signal selections, VAD, voice-activity and noise analysis, state
//     analysis and the state-driven mixer in automatic mode, on a two-talker
//     scene.  Timed alternately in every iteration with its floor, the same
//     2 x 4 complex mix of the spectra as a plain loop.  Budget: under 5 %
//     of the 8 ms frame (400 us); counter "budget_pct".
//   PhoneMixAndDec: the mixer and decorrelation at the same sizes.
//   PhoneVadQuality: Pd and Pfa of the phone VAD (the state detection's
//     speech flag, behind the real analysis filterbank and noise
//     estimation) on labelled two-channel signals (two synthetic talkers
//     taking turns, white noise) at 0, 5, 10 and 20 dB SNR, beside
//     speexdsp's preprocessor VAD and the packaged audio processing
//     library's voice detection (each on both channels, "any channel"
//     counted as speech, at 10 ms frames for the latter), when present.
// The counter "allocs" is the number of heap allocations and memory-manager
// blocks made during the timed frames (0 expected).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <stdio.h>
#include <unistd.h>

#include "bench_scene.h"
#include "core/common/filterbank_analysis.h"
#include "core/runtime/config.h"
#include "core/speechenh/icc/phonesigenh.h"

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
#include <speex/speex_preprocess.h>
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC_APM
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>
#endif

namespace
{

// Measures the cost of the phone path and the quality of its speech detection on reproducible
// synthetic input. An ini text configures a Context, which owns the module and a two-channel
// analysis filterbank; a Talkers signal plus noise passes through that filterbank into a list of
// spectra, which are then fed to the module in time order. The module and the filterbank are
// reused from frame to frame, so each Context stands for one continuous run. The quality case also
// keeps the noisy samples, so that the other detectors judge the same signal against the same
// labels.
const int R = 128;
const int N = 256;
// Bins from zero up to and including half the sampling rate: 256 / 2 + 1 = 129.
const int K = N / 2 + 1;
const float kFs = 16000.0f;

// Owns r rows of c values together with the table of row pointers that the C interfaces take.
// Moving a Rows keeps the row buffers where they are, so ptrs stays valid; a copy would still
// point into the source. Declaring a destructor or copy constructor would suppress the implicit
// move and break vectors of Rows when they grow.
template <typename T>
struct Rows
{
    Rows(int r, int c) : data(size_t(r), std::vector<T>(size_t(c))), ptrs(size_t(r))
    {
        for (size_t i = 0; i < data.size(); ++i)
            ptrs[i] = data[i].data();
    }
    T** ptr() { return ptrs.data(); }
    std::vector<std::vector<T>> data;
    std::vector<T*> ptrs;
};

// Two synthetic talkers taking turns (harmonic, pitch 120 and 210 Hz,
// syllables of 200 ms with pauses), talker c on channel c; the label of a
// sample is true while either talker's envelope is on.
struct Talkers
{
    explicit Talkers(int iSamples) : x(2, std::vector<float>(size_t(iSamples))), label(size_t(iSamples))
    {
        std::mt19937 gen(11);
        std::uniform_real_distribution<float> jitter(0.8f, 1.2f);
        // Phases accumulate sample by sample because the pitch varies by 5 % at 3 Hz; computing
        // them as frequency times time would be wrong for a moving pitch. Both advance even while
        // their talker is silent.
        double ph[2] = {0, 0};
        const double f0[2] = {120.0, 210.0};
        double dPower = 0;
        long lActive = 0;
        for (int n = 0; n < iSamples; ++n)
        {
            const double t = n / double(kFs);
            const int iSlot = int(t / 0.6);            // 0.6 s per turn
            const double u = t - 0.6 * iSlot;
            const int c = iSlot % 2;
            // Each 0.6 s turn has 0.4 s of voice and 0.2 s of pause, and slots 4, 9, 14 and so on
            // are silent throughout.
            const bool bOn = u < 0.4 && iSlot % 5 != 4;  // pauses within and between turns
            const double env = bOn ? std::sin(M_PI * u / 0.4) : 0.0;
            for (int k = 0; k < 2; ++k)
            {
                ph[k] += 2 * M_PI * f0[k] * (1.0 + 0.05 * std::sin(2 * M_PI * 3 * t)) / kFs;
                double v = 0;
                // Harmonics fall off as 1 / h and stop below 3800 Hz: 31 of them for 120 Hz, 18
                // for 210 Hz. With the 5 % pitch swing the highest reaches 3780 * 1.05 = 3969 Hz,
                // still under 4 kHz.
                for (int h = 1; h * f0[k] < 3800.0; ++h)
                    v += std::sin(h * ph[k]) / h;
                x[size_t(k)][size_t(n)] = k == c ? float(0.3 * env * v) : 0.0f;
            }
            // The threshold trims the quiet edges of the half-sine envelope: it is passed about
            // 12.8 ms after the onset and undershot as long before the end, so those samples count
            // as non-speech.
            label[size_t(n)] = env > 0.1;
            if (bOn)
            {
                dPower += double(x[size_t(c)][size_t(n)]) * x[size_t(c)][size_t(n)];
                ++lActive;
            }
        }
        (void)jitter;
        // Mean power over the voiced samples of the talking channel only. Pauses are left out, so
        // the SNR derived from it refers to active speech.
        activePower = dPower / double(std::max(1L, lActive));
    }
    std::vector<std::vector<float>> x;
    std::vector<bool> label;
    double activePower = 0;
};

// One configured module and its filterbank. Either pointer can be null after a failed Init, so
// callers check the ones they use before the first frame.
struct Context
{
    explicit Context(const std::string& ini)
    {
        config.write("speechenh_icc.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ps = TovixAlgCoreSpeechenhIccPhonesigenhInit(config.root(), config.profiler(), psConfig, R, kFs, K, 2, 4);
        // The configuration is released right after Init; Reset and all frames run without it.
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccPhonesigenhReset(ps);
        psAna = TovixAlgCoreCommonFilterbankAnalysisInit(config.root(), nullptr, nullptr, "", "", "", 0, N, R, kFs, 2,
                                                         0);
    }
    // The body runs before the members are destroyed, so both objects are released while config,
    // whose root they were created on, still exists.
    ~Context()
    {
        TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccPhonesigenhFree(ps);
    }
    // Has to be the member that outlives the two pointers' objects, since it supplies the root and
    // profiler.
    BenchConfigFolder config{"phone"};
    tTovixAlgCoreSpeechenhIccPhonesigenh* ps = nullptr;
    tTovixAlgCoreCommonFilterbankAnalysis* psAna = nullptr;
};

// Switches on spatial processing with mixer and state detection, and writes 5 * 2 * 4 = 40 gains.
// A gain depends on state and input but not on output: state 0, input 0 gives 0.1, and state 4,
// input 1 gives 0.5 + 0.1 = 0.6.
std::string automaticIni()
{
    std::string t = "EnabledPhonesigenhSpatialProc = true\nEnabledSpatialProcMixer = true\n"
                    "EnabledSpatialProcStateDet = true\nMixerNumStates = 5\n";
    for (int s = 0; s < 5; ++s)
    {
        t += "MixerState" + std::to_string(s) + "Name = \"S" + std::to_string(s) + "\"\n";
        for (int i = 0; i < 2; ++i)
            for (int o = 0; o < 4; ++o)
                t += "MixerState" + std::to_string(s) + "In" + std::to_string(i) + "Out" + std::to_string(o) +
                     " = " + std::to_string(0.1 * (s + 1) + 0.1 * i) + "\n";
    }
    return t;
}

// Spectra of the scene at the given SNR, frame by frame.
struct SceneSpectra
{
    // Needs at least iFrames * R samples in talkers. The fixed seed yields the same noise sequence
    // on every call, scaled by the SNR, so runs with different settings stay comparable.
    SceneSpectra(Context& c, const Talkers& talkers, double dSnrDb, int iFrames) : frames()
    {
        std::mt19937 gen(5);
        // Noise power is the active speech power divided by 10^(SNR / 10): a tenth of it at 10 dB,
        // equal to it at 0 dB.
        const double dNoise = std::sqrt(talkers.activePower / std::pow(10.0, dSnrDb / 10.0));
        std::normal_distribution<float> noise(0.0f, float(dNoise));
        Rows<float> in(2, R);
        noisy.assign(2, std::vector<float>(size_t(iFrames * R)));
        for (int m = 0; m < iFrames; ++m)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < R; ++n)
                {
                    // Noise is drawn separately for each channel and sample, so the channel of the
                    // silent talker carries noise too.
                    const float v = talkers.x[size_t(ch)][size_t(m * R + n)] + noise(gen);
                    in.data[size_t(ch)][size_t(n)] = v;
                    noisy[size_t(ch)][size_t(m * R + n)] = v;
                }
            // Growing this vector relocates earlier Rows by move, which leaves their pointer
            // tables intact.
            frames.emplace_back(2, K);
            TovixAlgCoreCommonFilterbankAnalysisProcess(c.psAna, in.ptr(), frames.back().ptr());
        }
    }
    std::vector<Rows<tTovixAlgCoreComplex>> frames;
    std::vector<std::vector<float>> noisy;
};

void BM_PhonePathAutomatic(benchmark::State& state)
{
    Context c(automaticIni());
    if (c.ps == nullptr || c.psAna == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    // 1000 frames of 128 samples are 8 s of signal; longer runs wrap around to the first frame
    // without a reset.
    const int iFrames = 1000;
    Talkers talkers(iFrames * R);
    SceneSpectra scene(c, talkers, 10.0, iFrames);
    Rows<tTovixAlgCoreComplex> out(4, K), peer(4, K);
    // These gains run from 0.1 to 0.5 and differ from the configured ones; the plain loop is
    // compared for its cost, not its output.
    float g[2][4];
    for (int i = 0; i < 2; ++i)
        for (int o = 0; o < 4; ++o)
            g[i][o] = 0.1f * float(i + o + 1);
    // Eight untimed frames let first-use work finish before the allocation count starts.
    for (int m = 0; m < 8; ++m)
        TovixAlgCoreSpeechenhIccPhonesigenhProcess(c.ps, scene.frames[size_t(m)].ptr(), out.ptr());
    const BenchAllocCount allocs;
    double dPhone = 0, dPeer = 0;
    long lCount = 0;
    size_t m = 0;
    for (auto _ : state)
    {
        auto& in = scene.frames[m];
        m = (m + 1) % scene.frames.size();
        const auto t0 = std::chrono::steady_clock::now();
        TovixAlgCoreSpeechenhIccPhonesigenhProcess(c.ps, in.ptr(), out.ptr());
        const auto t1 = std::chrono::steady_clock::now();
        for (int o = 0; o < 4; ++o)
        {
            tTovixAlgCoreComplex* y = peer.ptrs[size_t(o)];
            for (int k = 0; k < K; ++k)
                y[k] = tTovixAlgCoreComplex{0.0f, 0.0f};
            for (int i = 0; i < 2; ++i)
            {
                const tTovixAlgCoreComplex* x = in.ptrs[size_t(i)];
                for (int k = 0; k < K; ++k)
                {
                    y[k].re += g[i][o] * x[k].re;
                    y[k].im += g[i][o] * x[k].im;
                }
            }
        }
        benchmark::DoNotOptimize(peer.data[0][0]);
        // Forces the stores of the plain mix to complete before t2 is read, so its work cannot
        // drift out of the measured span.
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        dPhone += std::chrono::duration<double, std::micro>(t1 - t0).count();
        dPeer += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++lCount;
        // Only the module's share is reported as iteration time, in seconds; the plain mix goes
        // into its own counter.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        benchmark::DoNotOptimize(out.data[0][0]);
    }
    // Read ahead of the other counters, because adding entries to the counter map can itself
    // allocate.
    state.counters["allocs"] = allocs.since();
    state.counters["phone_us"] = dPhone / double(std::max(1L, lCount));
    state.counters["plain_mix_us"] = dPeer / double(std::max(1L, lCount));
    // A frame lasts 128 / 16000 s = 8000 us, so a mean of 400 us gives 5 %.
    state.counters["budget_pct"] = 100.0 * (dPhone / double(std::max(1L, lCount))) / 8000.0;
}
BENCHMARK(BM_PhonePathAutomatic)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PhoneMixAndDec(benchmark::State& state)
{
    Context c("EnabledPhonesigenhMixAndDec = true\n");
    // The filterbank is not checked here because the input spectra are written directly.
    if (c.ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    Rows<tTovixAlgCoreComplex> in(2, K), out(4, K);
    // One fixed frame serves every iteration: the real part cycles through seven values over the
    // bins, and the imaginary part is zero on input 0.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < K; ++k)
            in.data[size_t(i)][size_t(k)] = tTovixAlgCoreComplex{0.01f * float(k % 7), 0.02f * float(i)};
    for (int m = 0; m < 8; ++m)
        TovixAlgCoreSpeechenhIccPhonesigenhProcess(c.ps, in.ptr(), out.ptr());
    const BenchAllocCount allocs;
    for (auto _ : state)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhProcess(c.ps, in.ptr(), out.ptr());
        benchmark::DoNotOptimize(out.data[0][0]);
    }
    state.counters["allocs"] = allocs.since();
}
BENCHMARK(BM_PhoneMixAndDec)->Unit(benchmark::kMicrosecond);

// Counts decisions against labels. Pd is the share of speech blocks that were detected, Pfa the
// share of non-speech blocks reported as speech; either is 0 when its class has no blocks.
struct Rates
{
    long tp = 0, fn = 0, fp = 0, tn = 0;
    void add(bool bLabel, bool bDecision)
    {
        if (bLabel)
            (bDecision ? tp : fn)++;
        else
            (bDecision ? fp : tn)++;
    }
    double pd() const { return tp + fn > 0 ? double(tp) / double(tp + fn) : 0.0; }
    double pfa() const { return fp + tn > 0 ? double(fp) / double(fp + tn) : 0.0; }
};

// Label of a block of samples: speech when most of it is labelled speech.
bool blockLabel(const Talkers& t, int iStart, int iLength)
{
    int n = 0;
    for (int i = 0; i < iLength; ++i)
        n += t.label[size_t(iStart + i)] ? 1 : 0;
    // A strict majority is required: of 128 samples, 64 labelled ones give non-speech and 65 give
    // speech. The block must lie within the labels.
    return 2 * n > iLength;
}

void BM_PhoneVadQuality(benchmark::State& state)
{
    const double dSnr = double(state.range(0));
    // 30 * 16000 / 128 = 3750 frames, or 480000 samples.
    const int iFrames = int(30.0 * kFs / R);  // 30 s
    Talkers talkers(iFrames * R);
    for (auto _ : state)
    {
        // The defaults, and the VAD limited to the band of the talkers (4 kHz)
        // with a lower threshold and a grace period of 5 frames.
        std::vector<std::vector<float>> noisy;
        for (int v = 0; v < 2; ++v)
        {
            // A fresh Context per setting keeps adaptation from the first pass out of the second.
            Context c(automaticIni() + (v == 0 ? std::string()
                                               : std::string("VadMaxVADFreq = 4000\nVadActivityThreshold = 0.2\n"
                                                             "VadGracePeriod = 5\n")));
            if (c.ps == nullptr || c.psAna == nullptr)
            {
                state.SkipWithError("init failed");
                return;
            }
            SceneSpectra scene(c, talkers, dSnr, iFrames);
            Rows<tTovixAlgCoreComplex> out(4, K);
            const auto* psSd = c.ps->psSpatialProc->psStatedet;
            Rates own;
            for (int m = 0; m < iFrames; ++m)
            {
                TovixAlgCoreSpeechenhIccPhonesigenhProcess(c.ps, scene.frames[size_t(m)].ptr(), out.ptr());
                // Scoring starts at 32000 / 128 = frame 250, which leaves 3500 scored frames;
                // earlier frames are still processed so that the detector can adapt. The flag is
                // read after Process so that it belongs to frame m.
                if (m * R >= int(2 * kFs))  // after 2 s of adaptation, for every detector
                    own.add(blockLabel(talkers, m * R, R), psSd->bGeneralActivity != 0);
            }
            state.counters[v == 0 ? "own_pd" : "own4k_pd"] = own.pd();
            state.counters[v == 0 ? "own_pfa" : "own4k_pfa"] = own.pfa();
            // Both passes generate identical samples, so it does not matter that the second
            // replaces the first.
            noisy = scene.noisy;
        }
        struct
        {
            std::vector<std::vector<float>> noisy;
        } scene{noisy};
        const float fScale = 32768.0f;
        auto toShort = [fScale](float v) {
            // Clamping comes before the conversion: 1.0 scales to 32768, which does not fit a
            // 16-bit short, and becomes 32767.
            return short(std::lrint(std::min(32767.0f, std::max(-32768.0f, v * fScale))));
        };
#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
        {
            Rates r;
            SpeexPreprocessState* st[2];
            for (auto& s : st)
            {
                s = speex_preprocess_state_init(R, int(kFs));
                int iOn = 1;
                speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_DENOISE, &iOn);
                speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_VAD, &iOn);
            }
            std::vector<short> buf(static_cast<size_t>(R));
            for (int m = 0; m < iFrames; ++m)
            {
                bool bAny = false;
                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int n = 0; n < R; ++n)
                        buf[size_t(n)] = toShort(scene.noisy[size_t(ch)][size_t(m * R + n)]);
                    // The run call stands to the left of the || so that it executes even when
                    // channel 0 already reported speech; otherwise the state of channel 1 would
                    // miss frames. It also modifies buf in place, hence the refill per channel.
                    bAny = (speex_preprocess_run(st[ch], buf.data()) != 0) || bAny;
                }
                if (m * R >= int(2 * kFs))
                    r.add(blockLabel(talkers, m * R, R), bAny);
            }
            for (auto& s : st)
                speex_preprocess_state_destroy(s);
            state.counters["speex_pd"] = r.pd();
            state.counters["speex_pfa"] = r.pfa();
        }
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC_APM
        {
            Rates r;
            const int F = 160;  // 10 ms
            webrtc::AudioProcessing* apm[2];
            webrtc::AudioFrame frame[2];
            // One instance per channel, each fed mono, so the two decisions stay independent until
            // they are combined.
            for (auto& a : apm)
            {
                a = webrtc::AudioProcessing::Create();
                a->voice_detection()->Enable(true);
            }
            std::vector<short> buf(static_cast<size_t>(F));
            // 480000 / 160 = 3000 blocks with no remainder, so this detector covers the same 30 s
            // in shorter steps.
            const int iBlocks10 = iFrames * R / F;
            for (int b = 0; b < iBlocks10; ++b)
            {
                bool bAny = false;
                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int n = 0; n < F; ++n)
                        buf[size_t(n)] = toShort(scene.noisy[size_t(ch)][size_t(b * F + n)]);
                    frame[ch].UpdateFrame(0, 0, buf.data(), size_t(F), int(kFs), webrtc::AudioFrame::kNormalSpeech,
                                          webrtc::AudioFrame::kVadUnknown, 1);
                    apm[ch]->ProcessStream(&frame[ch]);
                    // Valid only after ProcessStream has handled the block, as it reports on the
                    // most recent one.
                    bAny = apm[ch]->voice_detection()->stream_has_voice() || bAny;
                }
                // The same 2 s are skipped as above, here the first 200 blocks.
                if (b * F >= int(2 * kFs))
                    r.add(blockLabel(talkers, b * F, F), bAny);
            }
            for (auto& a : apm)
                delete a;
            state.counters["webrtc_pd"] = r.pd();
            state.counters["webrtc_pfa"] = r.pfa();
        }
#endif
    }
}
// The arguments are SNRs in dB. One iteration suffices, since each replays the whole seeded signal
// and overwrites the counters.
BENCHMARK(BM_PhoneVadQuality)->Arg(0)->Arg(5)->Arg(10)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
