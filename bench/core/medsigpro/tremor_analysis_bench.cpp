// Tremor chain and neurology frame:
//
//   BM_TremorChain/N/1   the tremor analysis with every stage on, 3
//                        accelerometer and 3 EMG channels at 1,378 Hz with
//                        frames of 2 samples, FFT length N (128, 256, 512).
//                        Two modules run alternately on the same rows: one
//                        whose feature extraction takes the power test's
//                        spectra (shared_ns), one running both analyses
//                        (own_ns); ratio = shared / own (expected about 1/2
//                        of the analysis part).  Thread CPU time per frame.
//   BM_TremorChain/N/0   the same with only the power test and the feature
//                        extraction (the two analyses of the same rows).
//   BM_NeuroFrame        the whole neurology frame at 44.1 kHz with frames
//                        of 64: nerve path at 22.05 kHz (its two converters),
//                        microphone and loudspeaker converters, tremor path
//                        at fs / 32, the nerve analysis with pre-processing
//                        and the tremor chain with FFT 256; mean_us per
//                        frame and percent of the 1.451 ms frame (target
//                        below 10 %).
//   BM_PowerTestQuality/N one pass at 500 Hz with frames of 64 and FFT
//                        length N: the power test's per-frame decision
//                        rates at 0.9 and over thresholds 0.5 ... 0.99 for
//                        3, 6 and 12 Hz tremor at -10 ... +20 dB SNR in white
//                        noise (Pd) and for noise alone, with a gravity
//                        offset and with a 1/f drift (Pfa), beside the
//                        scipy.signal.welch band-ratio detector run on the
//                        same frames (tremor_quality_peer.py beside this
//                        file); the table goes to standard output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

namespace
{

double threadCpuNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return 1e9 * double(ts.tv_sec) + double(ts.tv_nsec);
}

// A configuration folder of its own with the given files.
void writeConfig(const std::vector<std::pair<std::string, std::string>>& files)
{
    static std::string folder = [] {
        const std::string f = (std::filesystem::temp_directory_path() / "tovix_tremor_bench/").string();
        std::filesystem::create_directories(f);
        return f;
    }();
    TovixAlgCoreGetGlobals()->pcConfigPath = &folder[0];
    for (const auto& file : files)
        std::ofstream(folder + file.first) << file.second;
}

const char kAllStages[] =
    "bEmgpreprocessingEnabled = true\nbAccpreprocessingEnabled = true\nbSignaltestEnabled = true\n"
    "bFeatureextractionEnabled = true\nbClassificationEnabled = true\nbZerotestEnabled = true\n"
    "bKStestEnabled = true\nbPowertestEnabled = true\nbCombinerEnabled = true\n"
    "fInstructionTime = 2\nfRecordingTime = 3\nfCorrectionTime = 1\n";

void BM_TremorChain(benchmark::State& state)
{
    const int N = int(state.range(0));
    const int F = 2, A = 3, E = 3;
    const float fs = 44100.0f / 32.0f;
    // Second argument 0: only the signal test with its power test and the
    // feature extraction (the two analyses of the same rows), no EMG stage.
    const std::string stages =
        state.range(1) != 0 ? std::string(kAllStages)
                            : std::string("bSignaltestEnabled = true\nbFeatureextractionEnabled = true\n"
                                          "bPowertestEnabled = true\n");
    writeConfig({{"neuro_tremor_analysis.ini", stages + "iFftOrder = " + std::to_string(N) + "\n"}});
    tTovixAlgCoreNeuroTremorAnalysis* psShared = TovixAlgCoreNeuroTremorAnalysisInit(medicalBenchRoot(), nullptr, F, fs, A, E);
    tTovixAlgCoreNeuroTremorAnalysis* psOwn = TovixAlgCoreNeuroTremorAnalysisInit(medicalBenchRoot(), nullptr, F, fs, A, E);
    if (psShared == nullptr || psOwn == nullptr)
    {
        state.SkipWithError("tremor analysis not created");
        return;
    }
    psOwn->bShareSpectra = 0;
    MedicalBenchRows acc(A, F), emg(E, F), acc2(A, F), emg2(E, F);
    std::mt19937 gen(1);
    std::normal_distribution<float> noise;
    double dShared = 0.0, dOwn = 0.0;
    long lFrames = 0, t = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < A; ++c)
            for (int n = 0; n < F; ++n)
                acc.data[c][n] = acc2.data[c][n] = std::sin(0.03f * float(t * F + n)) + 0.1f * noise(gen);
        for (int c = 0; c < E; ++c)
            for (int n = 0; n < F; ++n)
                emg.data[c][n] = emg2.data[c][n] = noise(gen);
        ++t;
        // Alternate which module goes first.
        for (int k = 0; k < 2; ++k)
        {
            const bool bShared = (k == 0) == (t % 2 == 0);
            const double c0 = threadCpuNanoseconds();
            if (bShared)
                TovixAlgCoreNeuroTremorAnalysisProcess(psShared, acc.rows(), emg.rows());
            else
                TovixAlgCoreNeuroTremorAnalysisProcess(psOwn, acc2.rows(), emg2.rows());
            (bShared ? dShared : dOwn) += threadCpuNanoseconds() - c0;
        }
        ++lFrames;
    }
    state.counters["shared_ns"] = dShared / double(lFrames);
    state.counters["own_ns"] = dOwn / double(lFrames);
    state.counters["ratio"] = dShared / dOwn;
    TovixAlgCoreNeuroTremorAnalysisFree(psShared);
    TovixAlgCoreNeuroTremorAnalysisFree(psOwn);
}
BENCHMARK(BM_TremorChain)
    ->Args({128, 1})
    ->Args({256, 1})
    ->Args({512, 1})
    ->Args({128, 0})
    ->Args({256, 0})
    ->Args({512, 0})
    ->Iterations(40000)
    ->Unit(benchmark::kMicrosecond);

void BM_NeuroFrame(benchmark::State& state)
{
    const int F = 64;
    writeConfig({{"medsigpro_neuro.ini",
                  "iNumENGIn = 2\niNumMNGIn = 0\niNumEMGIn = 2\niNumAccIn = 2\nbNeuroNerveAnalysis = true\n"
                  "bNeuroTremorAnalysisEnabled = true\nbSamplerateconMedToTremorAnalysisEnabled = true\n"
                  "iDownSampleFactorMedTremor = 32\nbSamplerateconMedToNerveAnalysisEnabled = true\n"
                  "bSamplerateconNeuroMedOutEnabled = true\niDownSampleFactorMed = 2\n"
                  "bSamplerateconAuxMicToNerveAnalysisEnabled = true\nbSamplerateconNeuroAuxLspEnabled = true\n"
                  "iDownSampleFactorMicLsp = 2\n"},
                 {"neuro_tremor_analysis.ini", std::string(kAllStages) + "iFftOrder = 256\n"},
                 {"neuro_nerve_analysis.ini", "bNeuroPrepro = true\nbLowpassEnabled = true\n"}});
    tTovixAlgCoreNeuro* ps = TovixAlgCoreNeuroInit(medicalBenchRoot(), nullptr, F, 44100.0f, 1, 6, 1, 2);
    if (ps == nullptr || ps->psSrcLspOut == nullptr || ps->psSrcMedOut == nullptr || ps->psSrcTremorIn == nullptr)
    {
        state.SkipWithError("neurology top not created with its five converters");
        if (ps != nullptr)
            TovixAlgCoreNeuroFree(ps);
        return;
    }
    MedicalBenchRows mic(1, F), med(6, F), lsp(1, F), out(2, F);
    std::mt19937 gen(2);
    std::normal_distribution<float> noise;
    double dCpu = 0.0;
    long lFrames = 0;
    for (auto _ : state)
    {
        for (auto& row : med.data)
            for (float& v : row)
                v = noise(gen);
        const double c0 = threadCpuNanoseconds();
        TovixAlgCoreNeuroProcess(ps, mic.rows(), med.rows(), lsp.rows(), out.rows());
        dCpu += threadCpuNanoseconds() - c0;
        ++lFrames;
    }
    const double dMean = 1e-3 * dCpu / double(lFrames);
    state.counters["mean_us"] = dMean;
    state.counters["frame_percent"] = 100.0 * dMean / (1e6 * 64.0 / 44100.0);
    TovixAlgCoreNeuroFree(ps);
}
BENCHMARK(BM_NeuroFrame)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_PowerTestQuality(benchmark::State& state)
{
    const int N = int(state.range(0));
    const int F = 64, T = 1500;
    const float fs = 500.0f;
    writeConfig({{"neuro_tremor_analysis.ini", "iFftOrder = " + std::to_string(N) + "\n"}});
    struct Condition
    {
        std::string label;
        double dFreq, dSnrDb;  // tremor; dFreq 0: none
        double dOffset, dDrift;
    };
    std::vector<Condition> conditions;
    for (double f : {3.0, 6.0, 12.0})
        for (double snr : {-10.0, 0.0, 10.0, 20.0})
            conditions.push_back({"tremor_" + std::to_string(int(f)) + "Hz_" + std::to_string(int(snr)) + "dB", f, snr,
                                  0.0, 0.0});
    conditions.push_back({"noise", 0.0, 0.0, 0.0, 0.0});
    conditions.push_back({"noise_offset", 0.0, 0.0, 3.0, 0.0});
    conditions.push_back({"noise_drift", 0.0, 0.0, 0.0, 1.0});
    const int C = int(conditions.size());
    std::vector<float> x, ratios(size_t(C) * T);
    for (auto _ : state)
    {
        x.assign(size_t(C) * T * F, 0.0f);
        for (int c = 0; c < C; ++c)
        {
            const Condition& k = conditions[size_t(c)];
            std::mt19937 gen(unsigned(100 + c));
            std::normal_distribution<double> noise;
            double dDrift = 0.0;  // 1/f-like: a sum of slow random walks
            double dWalk[3] = {0.0, 0.0, 0.0};
            const double dAmp = std::sqrt(2.0) * std::pow(10.0, k.dSnrDb / 20.0);  // sine power over noise power
            for (int n = 0; n < T * F; ++n)
            {
                double v = noise(gen);
                if (k.dFreq > 0.0)
                    v += dAmp * std::sin(2.0 * M_PI * k.dFreq * n / fs);
                if (k.dDrift > 0.0)
                {
                    for (int j = 0; j < 3; ++j)
                        dWalk[j] = dWalk[j] * (1.0 - std::pow(10.0, -2.0 - j)) + 0.05 * noise(gen);
                    dDrift = dWalk[0] + dWalk[1] + dWalk[2];
                    v += k.dDrift * dDrift;
                }
                x[size_t(c) * T * F + size_t(n)] = float(v + k.dOffset);
            }
            tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps =
                TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(medicalBenchRoot(), nullptr, F, fs, 1, 0);
            if (ps == nullptr)
            {
                state.SkipWithError("power test not created");
                return;
            }
            MedicalBenchRows acc(1, F), emg(0, F);
            int iResult = 0;
            for (int t = 0; t < T; ++t)
            {
                std::copy(x.begin() + long(c) * T * F + long(t) * F, x.begin() + long(c) * T * F + long(t + 1) * F,
                          acc.data[0].begin());
                TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(ps, acc.rows(), emg.rows(), &iResult);
                ratios[size_t(c) * T + size_t(t)] = ps->pfRatioAcc[0];
            }
            TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(ps);
        }
    }
    const std::string folder = (std::filesystem::temp_directory_path() / "tovix_tremor_bench/").string();
    {
        std::ofstream(folder + "quality_x.f32", std::ios::binary)
            .write(reinterpret_cast<const char*>(x.data()), std::streamsize(x.size() * sizeof(float)));
        std::ofstream(folder + "quality_r.f32", std::ios::binary)
            .write(reinterpret_cast<const char*>(ratios.data()), std::streamsize(ratios.size() * sizeof(float)));
    }
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "tremor_quality_peer.py").string();
    std::string cmd = "/usr/bin/python3 " + script + " " + folder +
                      "quality_x.f32 " + folder + "quality_r.f32 " + std::to_string(C) + " " + std::to_string(F) +
                      " " + std::to_string(N) + " 500";
    for (const Condition& k : conditions)
        cmd += " " + k.label;
    std::printf("FFT %d (kept band up to about %.1f Hz; label ours@0.9 welch@0.9 | ROC thr:ours/welch)\n", N,
                (std::lround((N / 2 + 1) / 12.5) - 0.5) * 500.0 / N);
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0)
        state.SkipWithError("reference detector failed");
}
BENCHMARK(BM_PowerTestQuality)->Arg(128)->Arg(256)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
