// Parameter files of the frequency-domain equaliser ("parameters/<name>_
// frequency_domain_eq_mag.par" and "..._phase.par"), read through the INI
// loader by the equaliser's init with both equalisers enabled.  The input is
// split at the first "\n--\n": what comes before is the magnitude file, what
// follows the phase file (without a separator both files hold the whole
// input).  Whatever the files hold, init succeeds, every magnitude is finite
// and not negative, every delay lies within 0 .. the maximum, and a frame of
// finite spectra stays finite.

#include "core/common/fd_equalizer.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

const char* const kName = "Fz";
const int kChannels = 2;
const int kSubbands = 9;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Equalizer parameter file fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    static tTovixAlgCoreConfig* psConfig = [] {
        // Both equalisers on; the maximum delay of 5 ms is the default.
        const std::string path = tovixfuzz::writeInput("fz.ini", "bFzEnabledPhaseEq = 1\nbFzActivePhaseEq = 1\n");
        tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(path.c_str());
        if (!ps)
            std::abort();
        return ps;
    }();

    const auto files = tovixfuzz::splitInput(data, size);
    const std::string folder = tovixfuzz::parametersFolder() + std::string(kName) + "_";
    tovixfuzz::writeInput(folder + "frequency_domain_eq_mag.par", files.first);
    tovixfuzz::writeInput(folder + "frequency_domain_eq_phase.par", files.second);

    tTovixAlgCoreCommonFdEqualizer* ps =
        TovixAlgCoreCommonFdEqualizerInit(psConfig, psMem, 16, 16000.0f, kChannels, kSubbands, 16, kName);
    if (!ps || !ps->psPhaseEq)
        std::abort();
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < kSubbands; ++k)
        {
            const float g = ps->ppfFreqResponse[c][k];
            const float d = ps->psPhaseEq->ppfDelayInMs[c][k];
            if (!std::isfinite(g) || g < 0.0f || !(d >= 0.0f) || d > ps->fPhaseEqMaxDelay)
                std::abort();
        }
    tTovixAlgCoreComplex spectra[kChannels][kSubbands];
    tTovixAlgCoreComplex* rows[kChannels] = {spectra[0], spectra[1]};
    for (int frame = 0; frame < 8; ++frame)
    {
        for (int c = 0; c < kChannels; ++c)
            for (int k = 0; k < kSubbands; ++k)
                spectra[c][k] = tTovixAlgCoreComplex{1.0f + float(k), float(c - frame)};
        TovixAlgCoreCommonFdEqualizerProcess(ps, rows);
        for (int c = 0; c < kChannels; ++c)
            for (int k = 0; k < kSubbands; ++k)
                if (!std::isfinite(spectra[c][k].re) || !std::isfinite(spectra[c][k].im))
                    std::abort();
    }
    if (TovixAlgCoreCommonFdEqualizerFree(ps) != 0)
        std::abort();
    return 0;
}
