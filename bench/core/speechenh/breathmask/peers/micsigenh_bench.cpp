// Quality of the breathing mask's microphone enhancement on a simulated mask
// scene, beside two noise suppressors run on the same input resampled to
// 16 kHz (speexdsp's preprocessor with denoise, WebRTC's NoiseSuppression
// at its high level; benchmark only).
//
// Scene at 22050 Hz, 20 s: segments of 0.3 to 0.6 s in a seeded random
// order of harmonic "speech" (pitch 120-220 Hz, 1/h amplitudes, 4 Hz
// syllabic envelope), breathing in (noise band-passed around 1.5-5 kHz) and
// out (300-1500 Hz), both 10 dB above the background, and pauses; pink
// background noise 5 dB below the speech throughout.  The mask (noise
// estimation, breathing detection, suppression) uses codebooks trained by
// k-means on its own features of a training scene of another seed.
//
// Figures (counters of BM_MaskSceneQuality/<system>, one iteration each):
//   segsnr_gain_db  segmental SNR (20 ms frames of the speech segments,
//                   each clamped to -10..35 dB) of the output minus that of
//                   the input, against the clean speech;
//   lsd_db          log-spectral distance to the clean speech on the
//                   speech frames (512-point Hann frames at the system's
//                   rate, bins up to 4 kHz);
//   breath_att_db   input over output energy inside breathing segments;
//   speech_att_db   the same inside speech segments;
//   pd, pfa         breathing detection against the truth (mask only).
// Outputs are aligned to the input by their cross-correlation with the
// clean speech.  Neither peer addresses breathing: its figures are against
// the same truth only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <soxr.h>
#include <speex/speex_preprocess.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace
{

// Scores the mask and two other noise suppressors on one synthetic scene, through a shared
// measuring function. The mask path runs twice: first with placeholder codebooks to collect
// features from a training scene, then with k-means codebooks written over them in the same
// temporary folder. Each run builds a new mask from that folder, so the files must be in place
// before the run starts. The peers take the same scene resampled to 16 kHz, with the labels mapped
// to that rate.
const double kFs = 22050.0;

// The three vectors have the same length and share one sample index.
struct Scene
{
    std::vector<float> mic, speech;
    // The values also index kBooks, the feature lists and the energy sums, and runMask tests for
    // breathing with c <= 1, so the two breathing classes must stay 0 and 1.
    std::vector<unsigned char> label;  // 0 in, 1 out, 2 speech, 3 pause
};

// Second-order band-pass (RBJ, constant 0 dB peak), applied twice.
void bandpass(std::vector<double>& x, double f0, double q)
{
    // The coefficients are divided by a0 in advance. The b1 term of this band-pass is zero and is
    // therefore absent from the recursion.
    const double w = 2.0 * M_PI * f0 / kFs, a = std::sin(w) / (2.0 * q), a0 = 1.0 + a;
    const double b0 = a / a0, b2 = -a / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - a) / a0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass starts from a zero state; the second one filters the output of the first,
        // which doubles the attenuation in dB outside the band.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x)
        {
            const double y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2;
            // The input has to be saved in x1 before v is overwritten, because the filter works in
            // place.
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
}

// RMS over the samples of class c, or over the whole signal when c is negative. A class without
// samples gives 0 instead of 0/0.
double rmsOf(const std::vector<double>& x, const std::vector<unsigned char>& l, int c)
{
    double e = 0;
    long n = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (c < 0 || l[i] == c)
        {
            e += x[i] * x[i];
            ++n;
        }
    return std::sqrt(e / std::max(n, 1L));
}

// One generator feeds the draws in a fixed order, so a seed reproduces its scene; an added or
// moved draw changes everything after it.
Scene makeScene(unsigned seed, double seconds)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> g(0.0, 1.0);
    const size_t n = size_t(seconds * kFs);
    Scene s;
    // Samples start as pause with zero speech and breath, so a pause segment needs no signal
    // branch below.
    s.label.assign(n, 3);
    std::vector<double> speech(n, 0.0), breath(n, 0.0), noise(n, 0.0);
    for (size_t pos = 0; pos < n;)
    {
        // Four equally likely kinds; the mask maps a product that reaches 4 back to 0.
        const int kind = int(u(rng) * 4.0) & 3;
        // Segments take 6615 to 13230 samples. Only the last can be shorter, as it is cut at the
        // end of the scene.
        const size_t len = std::min(size_t((0.3 + 0.3 * u(rng)) * kFs), n - pos);
        if (kind == 2)
        {
            const double f0 = 120.0 + 100.0 * u(rng);
            std::vector<double> ph;
            // The harmonics stay below 4 kHz: a pitch of 200 Hz gives h = 1 to 19, the highest at
            // 3800 Hz. Each gets its own random phase, so that their peaks do not line up.
            for (int h = 1; h < int(4000.0 / f0); ++h)
                ph.push_back(2.0 * M_PI * u(rng));
            for (size_t i = 0; i < len; ++i)
            {
                const double t = double(i) / kFs, e = std::sin(2.0 * M_PI * 4.0 * t);
                double v = 0;
                for (size_t h = 0; h < ph.size(); ++h)
                    v += std::cos(2.0 * M_PI * f0 * double(h + 1) * t + ph[h]) / double(h + 1);
                // The squared sine keeps the envelope between 0.6 and 1.0, so the level never
                // falls to zero inside a segment.
                speech[pos + i] = v * (0.6 + 0.4 * e * e);
            }
        }
        else if (kind <= 1)
        {
            // The 2000 extra samples take up the start-up transient of the band-pass and are left
            // out of both the level and the copy.
            std::vector<double> b(len + 2000);
            for (double& v : b)
                v = g(rng);
            // Centre and Q follow from the band edges: sqrt(1500 * 5000) is about 2739 Hz and 2739
            // / 3500 about 0.78. For breathing out, sqrt(300 * 1500) is about 671 Hz and 671 /
            // 1200 about 0.56.
            if (kind == 0)
                bandpass(b, 2739.0, 0.78);
            else
                bandpass(b, 671.0, 0.56);
            double e = 0;
            for (size_t i = 2000; i < b.size(); ++i)
                e += b[i] * b[i];
            // Each breath is brought to an RMS of 1, so that kb alone sets its level in the mix.
            const double r = std::sqrt(e / double(len));
            for (size_t i = 0; i < len; ++i)
                breath[pos + i] = b[i + 2000] / r;
        }
        std::fill(s.label.begin() + long(pos), s.label.begin() + long(pos + len), (unsigned char)kind);
        pos += len;
    }
    // Pink noise (Kellet's filter of white noise).
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (double& v : noise)
    {
        const double w = g(rng);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        // b6 still holds the term of the previous sample here; it is renewed only after the sum.
        v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
    }
    // Speech is scaled to an RMS of 0.1 over its own segments, since pauses would pull the mean
    // down. Noise gets 0.1 * 10^-0.25, about 0.056, which is 5 dB less.
    const double ks = 0.1 / rmsOf(speech, s.label, 2), kn = 0.1 * std::pow(10.0, -0.25) / rmsOf(noise, s.label, -1);
    // Breath already has an RMS of 1, so the factor is the level itself: 0.056 * 10^0.5 is about
    // 0.178, 10 dB above the noise and 5 dB above the speech.
    const double kb = 0.1 * std::pow(10.0, -0.25) * std::pow(10.0, 0.5);
    s.mic.resize(n);
    s.speech.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        s.speech[i] = float(speech[i] * ks);
        s.mic[i] = float(speech[i] * ks + noise[i] * kn + breath[i] * kb);
    }
    return s;
}

// ------------------------------------------------------------------ the mask

const char* const kIni =
    "Active = true\nPreprocEnabled = true\nPreprocActive = true\nPreprocAnaFBEnabled = true\n"
    "PreprocAnafbActive = true\nSigenhEnabled = true\nSigenhActive = true\nSigenhMicsigenhEnabled = true\n"
    "SigenhMicsisgenhActive = true\nSigenhMicsigenhNoiseestEnabled = true\n"
    "EnabledSigenhMicsigenhNoiseestBasic = true\nSigenhMicsigenhBreathdetEnabled = true\n"
    "SigenhMicsigenhBreathdetActive = true\nSigenhMicsigenhBreathdetSampleRateInCodebook = 22050\n"
    "SigenhMicsigenhNoisefeedbsuppEnabled = true\nSigenhMicsigenhNoisefeedbsuppActive = true\n"
    "PostprocEnabled = true\nPostprocActive = true\nPostprocSynfbEnabled = true\nPostprocSynfbActive = true\n";
// The order follows the label values, so that book b is trained on the features of class b.
const char* const kBooks[4] = {"breathing_codebook", "outbreathing_codebook", "speech_codebook", "pause_codebook"};

// Temporary configuration folder, active for as long as the object lives. The global path points
// into its buffer member, so the object must outlive the mask runs that use it.
struct Folder
{
    Folder()
    {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a literal.
        char tmpl[] = "/tmp/tovix_bench_bmqXXXXXX";
        path = std::string(mkdtemp(tmpl)) + "/";
        std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
        TovixAlgCoreResmanSetDefaults();
        previous = TovixAlgCoreGetGlobals()->pcConfigPath;
        TovixAlgCoreGetGlobals()->pcConfigPath = buffer;
    }
    ~Folder()
    {
        TovixAlgCoreGetGlobals()->pcConfigPath = previous;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code e;
        std::filesystem::remove_all(path, e);
    }
    // The name may contain subfolders, which are created on demand. An existing file is replaced,
    // which lets trained codebooks take the place of the placeholders.
    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path + name).parent_path());
        FILE* f = std::fopen((path + name).c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // One file per vector and one component per line. Training must deliver as many vectors as the
    // placeholders had, or old files would remain among the new ones.
    void writeBook(int b, const std::vector<std::vector<double>>& vectors)
    {
        for (size_t v = 0; v < vectors.size(); ++v)
        {
            std::string t;
            for (double c : vectors[v])
                t += std::to_string(c) + "\n";
            write("code_book/" + std::string(kBooks[b]) + "/codebook_col" + std::to_string(v) + ".txt", t);
        }
    }
    std::string path;
    char buffer[256];
    char* previous = nullptr;
};

struct MaskRun
{
    std::vector<float> out;
    std::vector<std::vector<double>> features[4];  // of pure frames, per class
    // hits counts within breaths and falses within others; the ratios give pd and pfa.
    long hits = 0, breaths = 0, falses = 0, others = 0;
};

// Runs the scene through a mask built from the folder's files.
bool runMask(const Scene& s, MaskRun* r)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreSpeechenhBreathmask* ps =
        TovixAlgCoreSpeechenhBreathmaskInit(psRoot, psProf, 64, 44100.0f, 1, 0, 0, 1, 1, 0);
    // The loop below feeds blocks of 128 samples, so a mask with another frame shift is refused
    // along with an incomplete one.
    bool ok = ps != nullptr && ps->psSigenh != nullptr && ps->psSigenh->psMicsigenh != nullptr &&
              ps->psSigenh->psMicsigenh->psBreathdet != nullptr && ps->iFrameshift == 128;
    if (ok)
    {
        TovixAlgCoreSpeechenhBreathmaskReset(ps);
        tTovixAlgCoreSpeechenhBreathmaskBreathdet* d = ps->psSigenh->psMicsigenh->psBreathdet;
        const int F = 128, N = ps->iFftSize;
        std::vector<float> in(F), lsp(F), up(F);
        float* pin[1] = {in.data()};
        float* plsp[1] = {lsp.data()};
        float* pup[1] = {up.data()};
        // end is the exclusive end of the current block. A rest shorter than a block is dropped:
        // 441000 samples give 3445 blocks and leave 40 over.
        for (size_t end = F; end <= s.mic.size(); end += F)
        {
            std::memcpy(in.data(), s.mic.data() + end - F, sizeof(float) * F);
            TovixAlgCoreSpeechenhBreathmaskProcess(ps, pin, nullptr, nullptr, plsp, pup, nullptr);
            r->out.insert(r->out.end(), up.begin(), up.end());
            // Until N samples have been fed, end - N would wrap around in size_t. The output has
            // already been stored by then, so skipping costs only statistics.
            if (end < size_t(N))
                continue;
            // c keeps its class only if the last N input samples all carry the same label; a mixed
            // window becomes -1 and counts neither for training nor for detection.
            int c = s.label[end - 1];
            for (size_t i = end - size_t(N); i < end && c >= 0; ++i)
                if (s.label[i] != c)
                    c = -1;
            if (c < 0)
                continue;
            // One NaN or infinite component would spread through the sums of kmeans into a whole
            // centroid.
            bool finite = true;
            for (int i = 0; i < 11; ++i)
                finite = finite && std::isfinite(d->ppfFeatures[0][i]);
            if (finite)
                r->features[c].emplace_back(d->ppfFeatures[0], d->ppfFeatures[0] + 11);
            // Breathing in and out are pooled: taking one for the other still counts as a hit.
            // While the detector is inactive nothing counts as detected.
            const bool truth = c <= 1, said = d->bActive && d->iBreathing <= 1;
            (truth ? r->breaths : r->others) += 1;
            if (truth && said)
                ++r->hits;
            if (!truth && said)
                ++r->falses;
        }
    }
    // Released in reverse order of creation, also when the checks above have refused the mask.
    if (ps != nullptr)
        TovixAlgCoreSpeechenhBreathmaskFree(ps);
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    return ok;
}

// k-means (Lloyd, 30 rounds) with the first k distinct points as seeds.
std::vector<std::vector<double>> kmeans(const std::vector<std::vector<double>>& x, size_t k)
{
    std::vector<std::vector<double>> c;
    // The seeds are spread over the data by a fixed stride: 1000 points and k = 16 give a stride
    // of 62 and the seeds 0, 62, up to 930.
    for (size_t i = 0; i < x.size() && c.size() < k; i += std::max<size_t>(1, x.size() / k))
        c.push_back(x[i]);
    // With fewer points than k the last seed is repeated, or zero vectors are used if there are
    // none, so the result has k vectors in each case.
    while (c.size() < k)
        c.push_back(c.empty() ? std::vector<double>(11, 0.0) : c.back());
    std::vector<size_t> a(x.size());
    for (int round = 0; round < 30; ++round)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            double best = 1e300;
            for (size_t j = 0; j < k; ++j)
            {
                double d = 0;
                for (int f = 0; f < 11; ++f)
                    d += (x[i][f] - c[j][f]) * (x[i][f] - c[j][f]);
                // The strict comparison gives ties to the lowest index. A repeated seed thus
                // attracts no points at first and stays where it is.
                if (d < best)
                {
                    best = d;
                    a[i] = j;
                }
            }
        }
        std::vector<std::vector<double>> sum(k, std::vector<double>(11, 0.0));
        std::vector<long> cnt(k, 0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            for (int f = 0; f < 11; ++f)
                sum[a[i]][f] += x[i][f];
            ++cnt[a[i]];
        }
        // A cluster without points keeps its old centroid, which also avoids a division by zero.
        for (size_t j = 0; j < k; ++j)
            if (cnt[j] > 0)
                for (int f = 0; f < 11; ++f)
                    c[j][f] = sum[j][f] / double(cnt[j]);
    }
    return c;
}

// ------------------------------------------------------------------ figures

std::vector<float> resample(const std::vector<float>& x, double from, double to)
{
    // The 16 samples on top leave room for rounding; done then cuts the vector to what was really
    // produced.
    std::vector<float> y(size_t(double(x.size()) * to / from) + 16);
    size_t done = 0;
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_oneshot(from, to, 1, x.data(), x.size(), nullptr, y.data(), y.size(), &done, nullptr, &q, nullptr);
    y.resize(done);
    return y;
}

std::vector<unsigned char> relabel(const std::vector<unsigned char>& l, double from, double to, size_t n)
{
    std::vector<unsigned char> r(n);
    // Truncation picks the label at or just before the same instant: sample 1000 at 16 kHz takes
    // label 1378 at 22050 Hz. The clamp protects the end, where the two lengths may not match
    // exactly.
    for (size_t i = 0; i < n; ++i)
        r[i] = l[std::min(l.size() - 1, size_t(double(i) * from / to))];
    return r;
}

// A positive attenuation means that the output is quieter than the input. For lsd smaller is
// closer to the clean speech.
struct Figures
{
    double segsnr_gain, lsd, breath_att, speech_att;
};

// y aligned to the clean speech s (lag by cross-correlation), then the
// figures; x the input, all at rate fs.
Figures measure(const std::vector<float>& x, const std::vector<float>& s, std::vector<float> y,
                const std::vector<unsigned char>& l, double fs)
{
    size_t lag = 0;
    double best = -1e300;
    // Only delays of the output from 0 to just under 0.1 s are tried, so a system with more
    // latency than that would be misaligned.
    const size_t maxLag = size_t(0.1 * fs);
    for (size_t L = 0; L < maxLag; ++L)
    {
        double c = 0;
        // Every second sample is enough to find the peak and halves the work.
        for (size_t i = 0; i + L < y.size() && i < s.size(); i += 2)
            c += double(s[i]) * y[i + L];
        if (c > best)
        {
            best = c;
            lag = L;
        }
    }
    // From here on index i means the same instant in x, s and y, and n keeps i within the shortest
    // of them.
    y.erase(y.begin(), y.begin() + long(lag));
    const size_t n = std::min({x.size(), s.size(), y.size()});
    const size_t W = size_t(0.02 * fs), M = size_t(0.1 * fs);
    // Keeps 0.1 s away from segment borders, so filter tails and gain changes there do not count.
    // Three points suffice: segments other than the last take at least 0.3 s, so none of another
    // class fits between points 0.1 s apart.
    auto interior = [&](size_t i, int c) { return i >= M && i + M < n && l[i - M] == c && l[i] == c && l[i + M] == c; };
    double sin = 0, sout = 0, ein[4] = {0, 0, 0, 0}, eout[4] = {0, 0, 0, 0};
    long frames = 0;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            if (interior(i, c))
            {
                ein[c] += double(x[i]) * x[i];
                eout[c] += double(y[i]) * y[i];
            }
    for (size_t b = 0; b + W <= n; b += W)
    {
        // Testing both ends is enough, as a block of 20 ms is far shorter than a segment.
        if (!interior(b, 2) || !interior(b + W - 1, 2))
            continue;
        double es = 0, ex = 0, ey = 0;
        for (size_t i = b; i < b + W; ++i)
        {
            es += double(s[i]) * s[i];
            // The error is the plain difference to the clean speech, so a change of level counts
            // too: noise-free speech at half amplitude leaves a quarter of the energy as error and
            // reaches only 6 dB.
            ex += (double(x[i]) - s[i]) * (double(x[i]) - s[i]);
            ey += (double(y[i]) - s[i]) * (double(y[i]) - s[i]);
        }
        // The clamp keeps single blocks with almost no error, or almost no speech, from dominating
        // the mean.
        auto clamp = [](double v) { return std::min(35.0, std::max(-10.0, v)); };
        sin += clamp(10.0 * std::log10(es / (ex + 1e-20)));
        sout += clamp(10.0 * std::log10(es / (ey + 1e-20)));
        ++frames;
    }
    // Log-spectral distance on 512-point Hann frames of speech, bins to 4 kHz.
    const int N = 512, K = int(4000.0 * N / fs);
    double lsd = 0;
    long lsdFrames = 0;
    for (size_t b = 0; b + N <= n; b += N / 2)
    {
        if (!interior(b, 2) || !interior(b + N - 1, 2))
            continue;
        double d2 = 0;
        // Bin 0 is left out. K depends on the rate: 92 bins at 22050 Hz and 128 at 16 kHz, both
        // ending near 4 kHz. The transform is summed directly, bin by bin.
        for (int k = 1; k <= K; ++k)
        {
            std::complex<double> S = 0, Y = 0;
            for (int i = 0; i < N; ++i)
            {
                const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / N);
                const std::complex<double> e = std::polar(w, -2.0 * M_PI * k * i / N);
                S += double(s[b + i]) * e;
                Y += double(y[b + i]) * e;
            }
            // The small constants keep the logarithm finite for empty bins. Levels are not matched
            // first, so an overall gain also adds to the distance.
            const double d = 10.0 * std::log10((std::norm(S) + 1e-12) / (std::norm(Y) + 1e-12));
            d2 += d * d;
        }
        lsd += std::sqrt(d2 / K);
        ++lsdFrames;
    }
    Figures f;
    // Without a usable speech block the sums are 0 and the divisor 1, so the figure becomes 0.
    f.segsnr_gain = (sout - sin) / std::max(frames, 1L);
    f.lsd = lsd / std::max(lsdFrames, 1L);
    f.breath_att = 10.0 * std::log10((ein[0] + ein[1]) / (eout[0] + eout[1] + 1e-30));
    f.speech_att = 10.0 * std::log10(ein[2] / (eout[2] + 1e-30));
    return f;
}

void report(benchmark::State& state, const Figures& f)
{
    state.counters["segsnr_gain_db"] = f.segsnr_gain;
    state.counters["lsd_db"] = f.lsd;
    state.counters["breath_att_db"] = f.breath_att;
    state.counters["speech_att_db"] = f.speech_att;
}

const Scene& testScene()
{
    // Built once and shared, so the three systems are measured on identical samples. The seed
    // differs from that of the training scene.
    static const Scene s = makeScene(12u, 20.0);
    return s;
}

void BM_MaskSceneQuality_Mask(benchmark::State& state)
{
    for (auto _ : state)
    {
        Folder folder;
        folder.write("speechenh_breathmask.ini", kIni);
        // Stand-in codebooks: the detection runs and computes its features.
        for (int b = 0; b < 4; ++b)
            folder.writeBook(b, std::vector<std::vector<double>>(b == 2 ? 64 : 16, std::vector<double>(11, 1.0)));
        // This run serves to collect features; its output and detection counts are not used.
        MaskRun train;
        if (!runMask(makeScene(11u, 30.0), &train))
        {
            state.SkipWithError("mask init failed");
            return;
        }
        // The trained books must be written before the second runMask, which builds its own mask
        // from the folder.
        for (int b = 0; b < 4; ++b)
            folder.writeBook(b, kmeans(train.features[b], b == 2 ? 64 : 16));
        const Scene& s = testScene();
        MaskRun r;
        if (!runMask(s, &r))
        {
            state.SkipWithError("mask init failed");
            return;
        }
        report(state, measure(s.mic, s.speech, r.out, s.label, kFs));
        state.counters["pd"] = double(r.hits) / double(std::max(r.breaths, 1L));
        state.counters["pfa"] = double(r.falses) / double(std::max(r.others, 1L));
    }
}
// The reported time covers training and measuring too, not just the mask.
BENCHMARK(BM_MaskSceneQuality_Mask)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MaskSceneQuality_Speexdsp(benchmark::State& state)
{
    for (auto _ : state)
    {
        const Scene& s = testScene();
        const std::vector<float> x = resample(s.mic, kFs, 16000.0), c = resample(s.speech, kFs, 16000.0);
        // Blocks of 160 samples are 10 ms at 16 kHz; samples after the last full block are
        // dropped.
        SpeexPreprocessState* ps = speex_preprocess_state_init(160, 16000);
        int on = 1, off = 0;
        speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DENOISE, &on);
        speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_AGC, &off);
        speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DEREVERB, &off);
        std::vector<float> y;
        std::vector<spx_int16_t> frame(160);
        for (size_t b = 0; b + 160 <= x.size(); b += 160)
        {
            // Clamping before the scaling keeps the value within 16 bits: 1.2 becomes 32767
            // instead of overflowing. The suppressor then works in place on this frame.
            for (int i = 0; i < 160; ++i)
                frame[size_t(i)] = spx_int16_t(std::lround(std::max(-1.0f, std::min(1.0f, x[b + i])) * 32767.0f));
            speex_preprocess_run(ps, frame.data());
            for (int i = 0; i < 160; ++i)
                y.push_back(float(frame[size_t(i)]) / 32767.0f);
        }
        speex_preprocess_state_destroy(ps);
        // Input and clean speech went through the same resampler, so its effect does not count
        // against the suppressor.
        report(state, measure(x, c, y, relabel(s.label, kFs, 16000.0, x.size()), 16000.0));
    }
}
BENCHMARK(BM_MaskSceneQuality_Speexdsp)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MaskSceneQuality_WebrtcNs(benchmark::State& state)
{
    for (auto _ : state)
    {
        const Scene& s = testScene();
        const std::vector<float> x = resample(s.mic, kFs, 16000.0), c = resample(s.speech, kFs, 16000.0);
        webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create();
        apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
        apm->noise_suppression()->Enable(true);
        std::vector<float> y, in(160), out(160);
        // These pointers stay valid through the loop because in and out are never resized; only
        // their contents change.
        const float* src[1] = {in.data()};
        float* dst[1] = {out.data()};
        for (size_t b = 0; b + 160 <= x.size(); b += 160)
        {
            std::copy(x.begin() + long(b), x.begin() + long(b + 160), in.begin());
            // The float interface takes samples in -1 to 1, so the 16-bit conversion of the other
            // peer is not needed. A call must carry exactly 10 ms, here 160 samples.
            apm->ProcessStream(src, 160, 16000, webrtc::AudioProcessing::kMono, 16000, webrtc::AudioProcessing::kMono,
                               dst);
            y.insert(y.end(), out.begin(), out.end());
        }
        delete apm;
        report(state, measure(x, c, y, relabel(s.label, kFs, 16000.0, x.size()), 16000.0));
    }
}
BENCHMARK(BM_MaskSceneQuality_WebrtcNs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
