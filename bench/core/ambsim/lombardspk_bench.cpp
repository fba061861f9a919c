// One frame of the Lombard speaker at 44.1 kHz, R = 64, FFT 512, two
// auxiliary microphones and four loudspeakers: analysis, noise estimation,
// noise level and gain adaptation, playing a data set of two states
// (question and answer) whose next utterance is loaded by a job (no pool
// here: the job runs at once, inside the frame that submits it, once per
// utterance of 0.5 s).  Counter us_per_frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/ambsim/lombardspk.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/runtime/wavfile.h"

namespace
{

// Feeds fresh noise to the Lombard speaker frame by frame while it plays from a small data set
// that Setup writes to a temporary folder. Setup points the global config path at that folder,
// writes the wave file and the ini file, and only then makes and resets the module. The destructor
// undoes this: it frees the module, restores the path and deletes the files.
const int kR = 64, kMic = 2, kLsp = 4;

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char acTemplate[] = "/tmp/tovix_lombard_bench_XXXXXX";
        folder = std::string(mkdtemp(acTemplate)) + "/";
        std::snprintf(acConfig, sizeof(acConfig), "%s", folder.c_str());
        pcPrevious = TovixAlgCoreGetGlobals()->pcConfigPath;
        // The global holds a pointer into this object, so the previous path has to be put back
        // before the object is gone.
        TovixAlgCoreGetGlobals()->pcConfigPath = acConfig;
        // 22050 samples at 44100 Hz are the 0.5 s of one utterance.
        std::vector<float> burst(22050);
        for (size_t n = 0; n < burst.size(); ++n)
            burst[n] = 0.2f * std::sin(0.14f * float(n));
        const float* apCh[1] = {burst.data()};
        tTovixAlgCoreWavefileWriterInfo* psWav =
            TovixAlgCoreWavefileWriterOpen(folder.c_str(), "burst.wav", psRoot, 44100, 1, 0);
        TovixAlgCoreWavefileWriterWrite(psWav, apCh, int(burst.size()));
        TovixAlgCoreWavefileWriterClose(psWav, psRoot);
        std::string ini = "CommonPath = " + folder + "\niNumStatesOfDataSet = 2\n";
        for (int s = 0; s < 2; ++s)
        {
            const std::string p = "StateId" + std::to_string(s);
            // Each state has a single transition of probability 1 to state 1 - s, so question and
            // answer alternate without end. Both Lombard levels name the same file, so the level
            // chosen does not change the length of the utterance.
            ini += p + "UtteranceType = " + (s == 0 ? "question" : "answer") + "\n" + p + "iNumLombardLevel = 2\n" +
                   p + "ppcWavFileNameLombardLevelNo0 = burst.wav\n" + p +
                   "ppcWavFileNameLombardLevelNo1 = burst.wav\n" +
                   p + "pfNoiseLevel0 = -40\n" + p + "pfNoiseLevel1 = -20\n" + p + "iNumTransition = 1\n" + p +
                   "pfTransitionProb0 = 1\n" + p + "piTransitionID0 = " + std::to_string(1 - s) + "\n";
        }
        FILE* f = std::fopen((folder + "lombardspk.ini").c_str(), "wb");
        std::fputs(ini.c_str(), f);
        std::fclose(f);
        ps = TovixAlgCoreAmbsimLombardspkInit(psRoot, nullptr, kR, 44100.0f, kMic, kLsp);
        TovixAlgCoreAmbsimLombardspkReset(ps);
        mic.assign(kMic, std::vector<float>(kR));
        out.assign(kLsp, std::vector<float>(kR));
        for (auto& m : mic)
            micRows.push_back(m.data());
        for (auto& o : out)
            outRows.push_back(o.data());
    }
    ~Setup()
    {
        TovixAlgCoreAmbsimLombardspkFree(ps);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcPrevious;
        TovixAlgCoreMemmanDeinit(psRoot);
        std::remove((folder + "lombardspk.ini").c_str());
        std::remove((folder + "burst.wav").c_str());
        // rmdir removes only an empty folder, so both files have to be deleted first.
        rmdir(folder.c_str());
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreAmbsimLombardspk* ps = nullptr;
    std::string folder;
    char acConfig[256];
    char* pcPrevious = nullptr;
    std::vector<std::vector<float>> mic, out;
    std::vector<float*> micRows, outRows;
};

void BM_LombardSpeakerFrame(benchmark::State& state)
{
    Setup x;
    unsigned u = 1;
    for (auto _ : state)
    {
        for (auto& m : x.mic)
            for (float& v : m)
            {
                // Unsigned overflow wraps, which keeps this generator well defined and the noise
                // the same in every run. The upper 24 bits fit a float exactly and are scaled to
                // -1..1, then to 0.01: the first u is 1015568748, u >> 8 is 3967065, and v is
                // about -0.0053. Drawing the 128 samples happens inside the timed loop and is part
                // of us_per_frame.
                u = u * 1664525u + 1013904223u;
                v = 0.01f * (float(u >> 8) * (1.0f / 8388608.0f) - 1.0f);
            }
        TovixAlgCoreAmbsimLombardspkProcess(x.ps, x.micRows.data(), x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LombardSpeakerFrame);

}  // namespace
