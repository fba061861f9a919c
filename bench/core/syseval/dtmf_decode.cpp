// Runs the DTMF detector over a file of raw float32 samples and prints one
// line "frame key" for every key it reports:
//   tovix_dtmf_decode FILE.f32 RATE FRAMESHIFT FFTSIZE
// (used by dtmf_compare.py; exit status 1 when the detector cannot be made).

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/syseval/comsys_dtmf.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s FILE.f32 RATE FRAMESHIFT FFTSIZE\n", argv[0]);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr)
        return 2;
    std::vector<float> x;
    float buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0)
        x.insert(x.end(), buffer, buffer + n);
    std::fclose(f);
    const float fs = float(std::atof(argv[2]));
    const int F = std::atoi(argv[3]);
    const int N = std::atoi(argv[4]);
    if (F < 1)
        return 2;

    // No configuration folder: the detector's defaults, the FFT size set here.
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreConfig sFftSize = {};
    std::snprintf(sFftSize.pcKey, sizeof sFftSize.pcKey, "iFftSize");
    std::snprintf(sFftSize.pcValue, sizeof sFftSize.pcValue, "%d", N);
    tTovixAlgCoreSysevalComsysDtmf* ps = TovixAlgCoreSysevalComsysDtmfInitFrom(psRoot, psProfiler, &sFftSize, F, fs);
    if (ps == nullptr)
        return 1;
    ps->bActive = 1;
    for (size_t j = 0; (j + 1) * size_t(F) <= x.size(); j++)
    {
        int k = -1;
        TovixAlgCoreSysevalComsysDtmfProcess(ps, x.data() + j * size_t(F), &k);
        if (k >= 0)
            std::printf("%zu %d\n", j, k);
    }
    TovixAlgCoreSysevalComsysDtmfFree(ps);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    return 0;
}
