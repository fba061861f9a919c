// The sonar's receive chain, one detection-window frame at the defaults
// (44.1 kHz, 64-sample frames, 16 hydrophones, 61 beams, band bins 5 .. 64,
// a 7-frame pulse: 9 partitions), for signals x spreads 1 x 1 and 3 x 5:
// analysis filterbank, receive beamformer, the correlator's synthesis of the
// beams, the overlap-save spectra and, per signal, spread and beam, the
// partitioned sums, one inverse FFT and the magnitudes.  The peer keeps the
// sums in a ring of partial sums (the form the correlator used to have);
// the correlator forms each frame's sums from its history of beam spectra,
// to the same bits.
//   BM_SonarRxFrame/ours/<signals * spreads>  the modules
//   BM_SonarRxFrame/fftw/<signals * spreads>  the same transforms by bare
//                                             fftwf_execute (measured plans)
//                                             and the same arithmetic as
//                                             plain loops: the like-for-like
//                                             peer
// Run with --benchmark_enable_random_interleaving=true and repetitions so
// that the two alternate; the ratio ours / fftw is the chain's overhead.
// Counter us_per_frame.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"

namespace
{

// Frames of R samples overlap by half in transforms of N = 2R, and K = N / 2 + 1 counts the bins
// of a real transform, so k1 = 64 is the last one. M is two more than the pulse's P frames.
const int R = 64, N = 128, K = 65, H = 16, B = 61, P = 7, M = P + 2, k0 = 5, k1 = 64;
const float kFs = 44100.0f;

// The seed is fixed by the caller, so both benchmarks, asking for seed 1 and the same length, run
// on identical input samples.
std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(gen);
    return v;
}

// The rows point into the caller's vectors: they hold only while data lives and no inner vector is
// resized.
template <typename T>
std::vector<T*> rowsOf(std::vector<std::vector<T>>& data)
{
    std::vector<T*> rows;
    for (auto& row : data)
        rows.push_back(row.data());
    return rows;
}

void BM_Ours(benchmark::State& state)
{
    // Argument 1 gives one signal and one spread; any other value gives 3 x 5, so the registered
    // 15 is the product of the two.
    const int signals = state.range(0) == 1 ? 1 : 3, spreads = state.range(0) == 1 ? 1 : 5;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreUwsigproCommonArray* psArray =
        TovixAlgCoreUwsigproCommonArrayParamsInit(psRoot, nullptr, nullptr, "RxBf", "Receive Array Setup", R, kFs, B, H);
    tTovixAlgCoreSonarPreprocFilterbank* psAna = TovixAlgCoreSonarPreprocFilterbankInit(psRoot, nullptr, R, kFs, N, H);
    tTovixAlgCoreSonarReceiveBeamformer* psBf = TovixAlgCoreSonarReceiveBeamformerInit(
        psRoot, nullptr, psArray, H, 1500.0f, 2.0f, B, K, N, R, kFs, k0, k1, 120.0f, 0);
    tTovixAlgCoreSonarMultichannelCorrelation* psMch = TovixAlgCoreSonarMultichannelCorrelationInit(
        psRoot, nullptr, R, kFs, N, B, spreads, 0.99f, 1.01f, 100, 16, 460 * R, k0, k1, P, signals, 0, 1, 0);
    if (psAna == nullptr || psBf == nullptr || psMch == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<std::vector<float>> in(H, std::vector<float>(R)), gen(static_cast<size_t>(signals), std::vector<float>(R));
    std::vector<std::vector<tTovixAlgCoreComplex>> spectra(H, std::vector<tTovixAlgCoreComplex>(K)),
        beams(B, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<float> power(B);
    // One flat list of rows carries two levels of pointers, so that o0[i][j][b] is row (i *
    // spreads + j) * B + b. With 3 x 5, i = 1, j = 2, b = 3 gives o1 entry 7 and row 7 * 61 + 3 =
    // 430.
    std::vector<std::vector<float>> outRows(size_t(signals * spreads * B), std::vector<float>(R));
    std::vector<float*> o2 = rowsOf(outRows);
    std::vector<float**> o1;
    for (int j = 0; j < signals * spreads; ++j)
        o1.push_back(&o2[size_t(j * B)]);
    // Taken only once o1 is complete: a later push_back could move its elements and leave these
    // addresses dangling.
    std::vector<float***> o0;
    for (int i = 0; i < signals; ++i)
        o0.push_back(&o1[size_t(i * spreads)]);
    std::vector<float*> inRows = rowsOf(in), genRows = rowsOf(gen);
    std::vector<tTovixAlgCoreComplex*> specRows = rowsOf(spectra), beamRows = rowsOf(beams);
    // Sixteen frames of all H channels; t % 16 picks the frame, so the input repeats every 16
    // calls.
    const std::vector<float> x = noise(size_t(H * R * 16), 1);
    T_INT steerCount = signals;
    const T_INT steer[3] = {10, 30, 50};
    int d = 0, t = 0;
    // Runs one frame through the three modules, each reading the rows the one before it wrote,
    // then advances t for the input and d for the place in the window.
    const auto frame = [&]() {
        for (int h = 0; h < H; ++h)
            std::memcpy(inRows[size_t(h)], &x[size_t(((t % 16) * H + h) * R)], sizeof(float) * R);
        // The pulse sounds for d = 1 .. P and is silent at d = 0 and after P. The timed frames all
        // have d above P, so their generator rows are zero.
        for (int i = 0; i < signals; ++i)
            for (int n = 0; n < R; ++n)
                gen[size_t(i)][size_t(n)] = d >= 1 && d <= P ? std::sin(0.2f * n + i) : 0.0f;
        TovixAlgCoreSonarPreprocFilterbankProcess(psAna, inRows.data(), specRows.data());
        TovixAlgCoreSonarReceiveBeamformerProcess(psBf, power.data(), specRows.data(), beamRows.data());
        TovixAlgCoreSonarMultichannelCorrelationProcess(psMch, genRows.data(), beamRows.data(), d, o0.data(),
                                                        &steerCount, steer, 2.0f, 2.0f, 1, 1, 1.0f, 0.0f);
        ++t;
        ++d;
    };
    // The window's first frames build the partitions; then steady frames.
    for (int i = 0; i <= M + 1; ++i)
        frame();
    for (auto _ : state)
    {
        frame();
        // The warm-up makes M + 2 = 11 calls and leaves d at 11. From there d runs 11 .. 400 and
        // returns to 11, never to the frames that carry the pulse.
        if (d > 400)
            d = M + 2;
        benchmark::DoNotOptimize(outRows[0].data());
        benchmark::ClobberMemory();
    }
    // A rate divides by the time and the inversion turns it over, leaving microseconds per
    // iteration: 1000 frames in 0.05 s give 1e-3 / 0.05 = 0.02, inverted 50.
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Freed in the reverse order of creation: the array goes after the beamformer that was given
    // it, and the memory root last of all.
    TovixAlgCoreSonarMultichannelCorrelationFree(psMch);
    TovixAlgCoreSonarReceiveBeamformerFree(psBf);
    TovixAlgCoreSonarPreprocFilterbankFree(psAna);
    TovixAlgCoreUwsigproCommonArrayParamsFree(psArray);
    TovixAlgCoreMemmanDeinit(psRoot);
}

// Complex rows of the peer are 66 bins apart: every row starts on a 16-byte
// boundary, as FFTW's plans for new arrays need.
const int KS = 66;

// Adds the complex product a * x to acc over the band bins only; the others keep what they held.
// acc must not be a or x, since its real part is written before the imaginary part is computed. (1
// + 2i)(3 + 4i) adds -5 + 10i.
inline void mac(fftwf_complex* acc, const fftwf_complex* a, const fftwf_complex* x)
{
    for (int k = k0; k <= k1; ++k)
    {
        acc[k][0] += a[k][0] * x[k][0] - a[k][1] * x[k][1];
        acc[k][1] += a[k][0] * x[k][1] + a[k][1] * x[k][0];
    }
}

// Signals and spreads are flattened into C combinations. The partitions are filled before the
// loop, so d starts directly at the steady M + 2.
void BM_Fftw(benchmark::State& state)
{
    const int C = state.range(0) == 1 ? 1 : 15;
    float* tin = fftwf_alloc_real(N);
    float* tout = fftwf_alloc_real(N);
    fftwf_complex* spec = fftwf_alloc_complex(KS);
    // Measuring overwrites the arrays it plans on, so both plans are made while these hold nothing
    // of value. The same plans later run on other rows through the new-array calls.
    const fftwf_plan r2c = fftwf_plan_dft_r2c_1d(N, tin, spec, FFTW_MEASURE);
    const fftwf_plan c2r = fftwf_plan_dft_c2r_1d(N, spec, tout, FFTW_MEASURE);
    // The zeros matter beyond the start: mac never writes bins below k0, so they stay zero in the
    // ring and enter the inverse transform as such.
    const auto cx = [](size_t n) {
        fftwf_complex* p = fftwf_alloc_complex(n);
        std::memset(p, 0, sizeof(fftwf_complex) * n);
        return p;
    };
    std::vector<float> win(N), hist(size_t(H * N), 0.0f), ola(size_t(B * N), 0.0f);
    // Allocated by FFTW because the forward plan reads its rows directly; a row of 128 floats is
    // 512 bytes, which keeps every row aligned.
    float* block = fftwf_alloc_real(size_t(B * N));
    std::memset(block, 0, sizeof(float) * size_t(B * N));
    // The square root of a Hann window, equal to sin(pi * (i + 1) / 129). It is applied at
    // analysis and again at synthesis, and the squares of two halves R apart add up to nearly one.
    for (int i = 0; i < N; ++i)
        win[size_t(i)] = float(std::sqrt((std::cos(2.0 * M_PI * (i + 1) / (N + 1) - M_PI) + 1.0) / 2.0));
    fftwf_complex* spectra = cx(size_t(H * KS));
    fftwf_complex* steer = cx(size_t(B * H * KS));
    fftwf_complex* beams = cx(size_t(B * KS));
    fftwf_complex* X = cx(size_t(B * KS));
    fftwf_complex* ref = cx(size_t(C * M * KS));
    // M - 1 = 8 slots per combination, each with one row per beam.
    fftwf_complex* ring = cx(size_t(C * (M - 1) * B * KS));
    // A single draw serves both tables: the steering weights take the first 2 * 61 * 16 * 66 =
    // 128832 values and the partitions follow from there.
    const std::vector<float> steerValues = noise(size_t(B * H * KS * 2 + C * M * KS * 2), 2);
    for (size_t i = 0; i < size_t(B * H * KS); ++i)
    {
        steer[i][0] = steerValues[2 * i];
        steer[i][1] = steerValues[2 * i + 1];
    }
    for (size_t i = 0; i < size_t(C * M * KS); ++i)
    {
        ref[i][0] = steerValues[size_t(2 * B * H * KS) + 2 * i];
        ref[i][1] = steerValues[size_t(2 * B * H * KS) + 2 * i + 1];
    }
    std::vector<float> power(B), out(size_t(C * B * R)), frameB(R);
    const std::vector<float> x = noise(size_t(H * R * 16), 1);
    int t = 0, d = M + 2;
    // FFTW's transforms are not normalised: forward and back multiplies by N.
    const float fInvN = 1.0f / N;
    for (auto _ : state)
    {
        // Analysis.
        for (int h = 0; h < H; ++h)
        {
            float* ph = &hist[size_t(h * N)];
            std::memmove(ph, ph + R, sizeof(float) * (N - R));
            std::memcpy(ph + N - R, &x[size_t(((t % 16) * H + h) * R)], sizeof(float) * R);
            // The window goes into the scratch buffer, not the history, whose newer half is needed
            // unwindowed in the next frame.
            for (int i = 0; i < N; ++i)
                tin[i] = ph[i] * win[size_t(i)];
            fftwf_execute_dft_r2c(r2c, tin, spectra + h * KS);
        }
        // Beams and powers.
        for (int b = 0; b < B; ++b)
        {
            fftwf_complex* pb = beams + b * KS;
            std::memset(pb, 0, sizeof(fftwf_complex) * KS);
            for (int h = 0; h < H; ++h)
                mac(pb, steer + (b * H + h) * KS, spectra + h * KS);
            float s = 0.0f;
            for (int k = k0; k <= k1; ++k)
                s += pb[k][0] * pb[k][0] + pb[k][1] * pb[k][1];
            power[size_t(b)] = s / K;
        }
        // Beam frames (overlap-add) and the overlap-save spectra.
        for (int b = 0; b < B; ++b)
        {
            std::memcpy(spec, beams + b * KS, sizeof(fftwf_complex) * K);
            fftwf_execute_dft_c2r(c2r, spec, tout);
            float* po = &ola[size_t(b * N)];
            for (int i = 0; i < N; ++i)
                po[i] += tout[i] * win[size_t(i)] * fInvN;
            // The first R samples are final now, since each sample gets parts from just two
            // blocks. The rest moves down and the tail is cleared, so that the next frame's +=
            // starts from zero there.
            std::memcpy(frameB.data(), po, sizeof(float) * R);
            std::memmove(po, po + R, sizeof(float) * (N - R));
            std::memset(po + N - R, 0, sizeof(float) * R);
            float* pk = block + b * N;
            // The block holds the previous and the current beam frame. The out-of-place forward
            // transform leaves its input intact, so the current one is still there to be shifted
            // next time.
            std::memmove(pk, pk + R, sizeof(float) * (N - R));
            std::memcpy(pk + N - R, frameB.data(), sizeof(float) * R);
            fftwf_execute_dft_r2c(r2c, pk, X + b * KS);
        }
        // Ring sums, read-out and magnitudes.
        const int q = d % (M - 1);
        for (int c = 0; c < C; ++c)
            for (int b = 0; b < B; ++b)
            {
                const fftwf_complex* xb = X + b * KS;
                fftwf_complex* slot = ring + ((c * (M - 1) + q) * B + b) * KS;
                // Slot q already holds the products of the eight frames before; the newest
                // spectrum with the last partition completes the sum, so this must precede the
                // read-out.
                mac(slot, ref + (c * M + M - 1) * KS, xb);
                std::memcpy(spec, slot, sizeof(fftwf_complex) * K);  // c2r overwrites its input
                fftwf_execute_dft_c2r(c2r, spec, tout);
                float* po = &out[size_t((c * B + b) * R)];
                // Of the N samples only the first R are kept, one frame's worth, scaled by 1 / N.
                for (int m = 0; m < R; ++m)
                    po[m] = std::fabs(tout[m]) * fInvN;
                // Prepares the sums of the next seven frames: slot q + l is read l frames on and
                // takes partition M - 1 - l. At d = 11, q is 3, and l = 1 adds partition 7 to slot
                // 4, read at d = 12. l never reaches M - 1, so slot q is not touched.
                for (int l = 1; l <= M - 2; ++l)
                    mac(ring + ((c * (M - 1) + (q + l) % (M - 1)) * B + b) * KS, ref + (c * M + M - 1 - l) * KS, xb);
                const fftwf_complex* r0 = ref + c * M * KS;
                // Assigned, not added: this discards the sum just read and starts the one due M -
                // 1 frames later, as 11 and 19 both give slot 3. It has to follow the read-out.
                for (int k = k0; k <= k1; ++k)
                {
                    const float re = r0[k][0] * xb[k][0] - r0[k][1] * xb[k][1];
                    const float im = r0[k][0] * xb[k][1] + r0[k][1] * xb[k][0];
                    slot[k][0] = re;
                    slot[k][1] = im;
                }
            }
        ++t;
        if (++d > 400)
            d = M + 2;
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(power.data());
        benchmark::ClobberMemory();
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    fftwf_destroy_plan(r2c);
    fftwf_destroy_plan(c2r);
    // Memory from FFTW's allocators must go back through fftwf_free; the vectors release
    // themselves.
    for (void* p : {static_cast<void*>(tin), static_cast<void*>(tout), static_cast<void*>(spec),
                    static_cast<void*>(spectra), static_cast<void*>(steer), static_cast<void*>(beams),
                    static_cast<void*>(X), static_cast<void*>(ref), static_cast<void*>(ring), static_cast<void*>(block)})
        fftwf_free(p);
}

}  // namespace

// The arguments must match between the two lines, since the ratio compares equal numbers of
// combinations: 1, and 15 as 3 x 5 here and as C = 15 in the peer.
BENCHMARK(BM_Ours)->Name("BM_SonarRxFrame/ours")->Arg(1)->Arg(15);
BENCHMARK(BM_Fftw)->Name("BM_SonarRxFrame/fftw")->Arg(1)->Arg(15);
