// One frame of the delta-E sensor model, S sensors (S = 4, 16, 64) at
// 44.1 kHz and 64 samples per frame (a frame of 1.451 ms), every block on:
// lowpass, inverse magnetostriction curve, resonance curve and mechanical
// resonance, both retuned to the momentary resonance before every sample,
// and the charge amplifier; the noise generators off (their cost is the
// common generators' own).  The coupled noise is handed in fresh each frame
// as the ME simulation does.
//
//   BM_SyssimDeltae/S    the model's process
//
// Counters us_per_frame and pct_of_frame (share of the 1.451 ms frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/syssim/medical_deltae.h"

namespace
{

const int kF = 64;
const float kFs = 44100.0f;
const int kFrames = 32;
const char* const kKey = "SimMedicalSenSimMeSimDeltae";

bool writeFile(const std::string& name, const std::string& text)
{
    FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return true;
}

struct Rows
{
    explicit Rows(int S) : values(S, std::vector<double>(kF, 0.0))
    {
        for (auto& v : values)
            rows.push_back(v.data());
    }
    std::vector<std::vector<double>> values;
    std::vector<double*> rows;
};

struct Setup
{
    explicit Setup(int S) : S(S), out(S), cel(S), cmech(S), celSource(S), cmechSource(S)
    {
        TovixAlgCoreResmanSetDefaults();
        char pcFolder[] = "/tmp/tovix_deltae_bench_XXXXXX";
        if (mkdtemp(pcFolder) == nullptr)
            return;
        const std::string folder = std::string(pcFolder) + "/";
        const std::string d = kKey;
        std::string model;
        for (const char* pc : {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bResEnabled", "bMechResEnabled",
                               "bAmpEnabled"})
            model += d + pc + " = 1\n";
        const std::vector<std::pair<std::string, std::string>> files = {
            {"syssim_medical_mesim_deltae.ini", model},
            {"syssim_medical_mesim_deltae_lp.ini", d + "LpbActive = 1\n"},
            {"syssim_medical_mesim_deltae_invmagneto.ini", d + "InvmagnetobActive = 1\n"},
            {"syssim_medical_mesim_deltae_res.ini", d + "ResbActive = 1\n"},
            {"syssim_medical_mesim_deltae_mres.ini", d + "MechResbActive = 1\n"},
            {"syssim_medical_mesim_deltae_amp.ini", d + "AmpbActive = 1\n"},
        };
        bool bWritten = true;
        for (const auto& f : files)
            bWritten = writeFile(folder + f.first, f.second) && bWritten;
        previous = TovixAlgCoreGetGlobals()->pcConfigPath;
        std::snprintf(pcPath, sizeof pcPath, "%s", folder.c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = pcPath;
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        if (bWritten)
            ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, nullptr, kKey, kF, kFs, S);
        for (const auto& f : files)
            std::remove((folder + f.first).c_str());
        rmdir(pcFolder);
    }
    ~Setup()
    {
        if (ps != nullptr)
            TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps);
        if (psRoot != nullptr)
            TovixAlgCoreMemmanDeinit(psRoot);
        if (previous != nullptr || psRoot != nullptr)
            TovixAlgCoreGetGlobals()->pcConfigPath = previous;
    }
    // Excitation at the operation point, a bias with a slow field swinging
    // the resonance, small coupled noise: kFrames frames made once, so the
    // timed loop only hands them over (the coupled-noise arrays are
    // overwritten by each call and copied in fresh).
    void make()
    {
        elecFrames.reserve(kFrames);
        magnFrames.reserve(kFrames);
        for (int k = 0; k < kFrames; ++k)
        {
            elecFrames.emplace_back(S);
            magnFrames.emplace_back(S);
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < kF; ++t)
                {
                    const double n = double(k * kF + t);
                    elecFrames[k].rows[i][t] = std::sin(2.0 * M_PI * 7372.09 * n / kFs + i);
                    magnFrames[k].rows[i][t] = -0.0006 + 1e-4 * std::sin(2.0 * M_PI * 2.0 * n / kFs + i);
                }
        }
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < kF; ++t)
            {
                celSource.rows[i][t] = 1e-3 * std::sin(0.37 * t + i);
                cmechSource.rows[i][t] = 1e-2 * std::sin(0.91 * t + i);
            }
    }
    void handOver()
    {
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < kF; ++t)
            {
                cel.rows[i][t] = celSource.rows[i][t];
                cmech.rows[i][t] = cmechSource.rows[i][t];
            }
    }
    int S;
    char pcPath[256] = {};
    char* previous = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps = nullptr;
    Rows out, cel, cmech, celSource, cmechSource;
    std::vector<Rows> elecFrames, magnFrames;
};

void BM_SyssimDeltae(benchmark::State& state)
{
    Setup x(int(state.range(0)));
    if (x.ps == nullptr || x.ps->psMechRes == nullptr || x.ps->psRes == nullptr)
    {
        state.SkipWithError("the delta-E model could not be created with its blocks");
        return;
    }
    x.make();
    int k = 0;
    for (auto _ : state)
    {
        x.handOver();
        TovixAlgCoreSyssimMedicalMesimDeltaeProcess(x.ps, x.elecFrames[k].rows.data(), x.magnFrames[k].rows.data(),
                                                    x.out.rows.data(), x.cel.rows.data(), x.cmech.rows.data());
        k = (k + 1) % kFrames;
        benchmark::DoNotOptimize(x.out.values[0].data());
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double dFrameUs = 1e6 * kF / kFs;
    state.counters["pct_of_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6 * dFrameUs / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SyssimDeltae)->Name("BM_SyssimDeltae")->Arg(4)->Arg(16)->Arg(64);
