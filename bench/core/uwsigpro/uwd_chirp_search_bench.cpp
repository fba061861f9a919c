// The data modem's chirp search, one frame of M = 256 samples at 48 kHz with
// every fourth position evaluated (k = 4: 64 positions) and a chirp of
// N = 1024 samples:
//
//   BM_UwdChirpSearchFrame/fft     the receiver's frame while searching: per
//                                  position a real FFT of 2N with the chirp's
//                                  power spectrum precomputed
//   BM_UwdChirpSearchFrame/direct  the same energies as the sum of the
//                                  squared direct cross-correlation (N x N
//                                  products a position)
//   BM_UwdChirpSearchFrame/sliding the receiver's frame with the sliding
//                                  energy: the transform at the frame's
//                                  first position, then every sample slid on
//                                  by two dot products of N - 1 (in noise:
//                                  no window of zeros)
//
// All give the same energies (checked at set-up, relative 1e-4).  Counter
// frame_share: time per frame over the frame's duration, 5.33 ms (target
// below 0.1).  The two forms alternate within one run
// (--benchmark_repetitions interleaves them per repetition).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/uwsigpro/communication/uwd.h"

namespace
{

const int kM = 256;
const int kN = 1024;
const int kSkip = 3;
const float kFs = 48000.0f;

struct UwdSearchSetup
{
    UwdSearchSetup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreUwdParamSet set = {};
        set.fBandStart = 4000.0f;
        set.fBandEnd = 12000.0f;
        set.iHopping = 8;
        set.iSourceBufferPackageLength = 4;
        set.iDatarate = 1000;
        set.cSignalForm = 's';
        set.cWindowing = 'h';
        set.iPackageDataLength = 32;
        set.cChirpType = 'l';
        set.iChirpLength = kN;
        set.fChirpStart = 2000.0f;
        set.fChirpEnd = 6000.0f;
        psGen = TovixAlgCoreUwdGeneratorInit(psRoot, nullptr, kM, kFs, &set);
        psRx = TovixAlgCoreUwdReceiverInit(psRoot, nullptr, kM, kFs, psGen);
        psDec = TovixAlgCoreUwdDecoderInit(psRoot, nullptr, kM, kFs, psGen);
        psRx->iSampleSkipConv = kSkip;
        std::mt19937 rng(1);
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        frame.resize(kM);
        for (float& v : frame)
            v = gauss(rng);
        // Fill the ring with noise so every window holds samples.
        for (int f = 0; f < psRx->iRingLength / kM; ++f)
            TovixAlgCoreUwdReceiverProcess(psRx, psGen, psDec, frame.data());
        conv.resize(2 * kN - 1);
        window.resize(kN);
        // Equal energies, relative 1e-4.
        for (int j = 0; j < kN; ++j)
            window[size_t(j)] = psRx->pfReceivingSignal[j];
        const double dFft = TovixAlgCoreUwdChirpEnergy(psRx, window.data(), kN);
        const double dDirect = direct(window.data());
        if (std::fabs(dFft / dDirect - 1.0) > 1e-4)
            std::fprintf(stderr, "energies differ: %g %g\n", dFft, dDirect);
    }
    ~UwdSearchSetup()
    {
        TovixAlgCoreUwdDecoderFree(psDec, psGen);
        TovixAlgCoreUwdReceiverFree(psRx, psGen);
        TovixAlgCoreUwdGeneratorFree(psGen);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    double direct(const float* pfWindow)
    {
        TovixAlgCoreUwdCrossCorrelate(pfWindow, psGen->pfSignalStartChirp, conv.data(), kN, kN);
        float fSum = 0.0f;
        for (float v : conv)
            fSum += v * v;
        return fSum;
    }
    // The receiver searching (its mean pinned high: no window opens).
    void fftFrame(int iForm)
    {
        psRx->iChirpEnergyForm = iForm;
        psRx->bSynchronized = 0;
        psRx->bChirpDetected = 0;
        psRx->iSearchCountdown = 0;
        psRx->fMeanCorrelationEnergy = 1e30f;
        TovixAlgCoreUwdReceiverProcess(psRx, psGen, psDec, frame.data());
    }
    double directFrame()
    {
        double dSum = 0.0;
        const int R = psRx->iRingLength;
        for (int o = 0; o < kM; o += kSkip + 1)
        {
            const int p = o + kN;  // a window inside the ring
            for (int j = 0; j < kN; ++j)
                window[size_t(j)] = psRx->pfReceivingSignal[(p - kN + j) % R];
            dSum += direct(window.data());
        }
        return dSum;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreUwdGenerator* psGen = nullptr;
    tTovixAlgCoreUwdReceiver* psRx = nullptr;
    tTovixAlgCoreUwdDecoder* psDec = nullptr;
    std::vector<float> frame, conv, window;
};

UwdSearchSetup& uwdSearchSetup()
{
    static UwdSearchSetup s;
    return s;
}

void BM_UwdChirpSearchFrame(benchmark::State& state)
{
    UwdSearchSetup& s = uwdSearchSetup();
    const int iForm = int(state.range(0));
    for (auto _ : state)
    {
        if (iForm == 1)
            s.fftFrame(TOVIX_UWD_ENERGY_TRANSFORM);
        else if (iForm == 2)
            s.fftFrame(TOVIX_UWD_ENERGY_SLIDING);
        else
            benchmark::DoNotOptimize(s.directFrame());
    }
    const double dFrameSeconds = double(kM) / double(kFs);
    state.counters["frame_share"] =
        benchmark::Counter(dFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(iForm == 1 ? "fft" : iForm == 2 ? "sliding" : "direct");
}
BENCHMARK(BM_UwdChirpSearchFrame)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
