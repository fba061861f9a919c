// The loudspeaker decorrelation at size (b): 8 loudspeakers, K = 257, every
// branch, masking type 3, VAD-controlled mixer (target below 35 us per
// frame).  Next to it, measured in the same run:
//  - noise draws for one frame (30,000 uniform values): the process-wide
//    generator against the module's own generator;
//  - mode 2 of the extended shift with a sine and cosine per subband against
//    a phasor recursion (powers of one rotation per quantisation step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/splittereq/decorr.h"

namespace
{
const int kL = 8, kK = 257, kN = 512;

struct DecorrRig
{
    explicit DecorrRig(const std::string& ini)
    {
        TovixAlgCoreResmanSetDefaults();
        char templ[] = "/tmp/tovix_decorr_benchXXXXXX";
        folder = mkdtemp(templ);
        FILE* f = fopen((folder + "/speechenh_icc.ini").c_str(), "w");
        fputs(ini.c_str(), f);
        fclose(f);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad((folder + "/speechenh_icc.ini").c_str());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psRoot, nullptr, kL, kN, kK, 16000.0f, 128);
        TovixAlgCoreConfigFree(psConfig);
        in.assign(kL, std::vector<tTovixAlgCoreComplex>(kK));
        o1 = o2 = in;
        for (int l = 0; l < kL; ++l)
        {
            for (int k = 0; k < kK; ++k)
                in[l][k] = tTovixAlgCoreComplex{0.1f * std::sin(0.3f * float(k + l)), 0.05f * std::cos(0.7f * float(k))};
            pi.push_back(in[l].data());
            p1.push_back(o1[l].data());
            p2.push_back(o2[l].data());
        }
        inj.assign(kK, 0);
    }
    ~DecorrRig()
    {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
        unlink((folder + "/speechenh_icc.ini").c_str());
        rmdir(folder.c_str());
    }
    void frame() { TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, pi.data(), p1.data(), p2.data(), inj.data()); }
    std::string folder;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps = nullptr;
    std::vector<std::vector<tTovixAlgCoreComplex>> in, o1, o2;
    std::vector<tTovixAlgCoreComplex*> pi, p1, p2;
    std::vector<T_BOOL> inj;
};

void BM_DecorrAllBranchesSizeB(benchmark::State& state)
{
    DecorrRig rig("EnabledDecorrelationNoiseEstVad = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
                  "EnabledDecorrelationNoiseGenerator = 1\nDecorrelationNoiseGenMaskingType = 3\n"
                  "DecorrelationMixType = 4\nDecorrelationMixerVadControlledModeNoise = 2\n"
                  "DecorrelationMixerVadControlledModeFreqshift = 0\n");
    if (rig.ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    for (auto _ : state)
    {
        rig.frame();
        benchmark::ClobberMemory();
    }
    state.counters["us/frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecorrAllBranchesSizeB)->Unit(benchmark::kMicrosecond);

// 15,000 complex values = 30,000 uniform draws, both generators in turn;
// the module generator on its vector path and on its plain loop (the same
// bits).
void BM_NoiseDraws(benchmark::State& state)
{
    std::vector<tTovixAlgCoreComplex> v(15000);
    tTovixPalRng rng;
    TovixPalRngSeed(&rng, 1);
    const bool bOwn = state.range(0) != 0;
    const bool bPlain = state.range(0) == 2;
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    if (bPlain)
        TovixPalLimitIsa(TOVIX_PAL_ISA_PLAIN);
    for (auto _ : state)
    {
        if (bOwn)
            TovixPalRngSet1DComplexToTinyNoise(&rng, v.data(), int(v.size()));
        else
            TovixPalSet1DComplexToTinyNoise(v.data(), int(v.size()));
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    TovixPalLimitIsa(iBest);
    state.SetLabel(!bOwn ? "process-wide generator" : bPlain ? "module generator, plain loop" : "module generator");
}
BENCHMARK(BM_NoiseDraws)->Arg(0)->Arg(1)->Arg(2)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Mode 2 of the extended shift: the module (sincosf per subband) and a
// phasor peer.  The applied characteristic is a whole number m[k] of steps
// Q, so exp(j s C[k]) = exp(j s Q)^m[k]: one sine and cosine per loudspeaker
// and frame, then a table of powers.
void BM_Mode2(benchmark::State& state)
{
    DecorrRig rig("EnabledDecorrelationFrequencyShiftExtended = 1\nPFCType = 2\n");
    if (rig.ps == nullptr || rig.ps->psFreqshift == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps = rig.ps->psFreqshift;
    const bool bPhasor = state.range(0) != 0;
    std::vector<std::vector<int>> steps(kL, std::vector<int>(kK));
    int iMaxStep = 0;
    for (int l = 0; l < kL; ++l)
        for (int k = 0; k < kK; ++k)
        {
            steps[l][k] = int(std::lround(ps->ppfFreqSelPMCharacteristics[l][k] / ps->pfFreqSelPMQuant[l]));
            iMaxStep = std::max(iMaxStep, steps[l][k]);
        }
    std::vector<tTovixAlgCoreComplex> powers(iMaxStep + 1);
    float fPhase = 0.3f;
    for (auto _ : state)
    {
        if (!bPhasor)
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, rig.pi.data(), rig.p1.data());
        else
        {
            const float s = std::sin(fPhase) / ps->fPMFreq;
            fPhase = std::fmod(fPhase + ps->fPMPhaseUpdate, 6.2831855f);
            for (int l = 0; l < kL; ++l)
            {
                const float a = s * ps->pfFreqSelPMQuant[l];
                const tTovixAlgCoreComplex r{std::cos(a), std::sin(a)};
                powers[0] = tTovixAlgCoreComplex{1.0f, 0.0f};
                for (int m = 1; m <= iMaxStep; ++m)
                    powers[m] = tTovixAlgCoreComplex{powers[m - 1].re * r.re - powers[m - 1].im * r.im,
                                                     powers[m - 1].re * r.im + powers[m - 1].im * r.re};
                const tTovixAlgCoreComplex* x = rig.pi[l];
                tTovixAlgCoreComplex* y = rig.p1[l];
                for (int k = 0; k < kK; ++k)
                {
                    const tTovixAlgCoreComplex e = powers[steps[l][k]];
                    y[k] = tTovixAlgCoreComplex{x[k].re * e.re - x[k].im * e.im, x[k].re * e.im + x[k].im * e.re};
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(bPhasor ? "phasor recursion" : "sincosf per subband");
}
BENCHMARK(BM_Mode2)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace
