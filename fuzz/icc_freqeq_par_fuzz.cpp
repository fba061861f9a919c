// Parameter files of the ICC frequency-domain equaliser
// ("parameters/frequency_domain_eq_mag.par" and "..._phase.par"), read
// through the INI loader by the equaliser's init with both equalisers on.
// The input is split at the first "\n--\n": what comes before is the
// magnitude file, what follows the phase file (without a separator both files
// hold the whole input).  Whatever the files hold, init succeeds, every gain
// is finite and within +-40 dB (or 0), every delay lies within 0 .. the
// maximum, and frames of finite spectra stay finite.

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/freqeq.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

const int kLoudspeakers = 2;
const int kSubbands = 9;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "ICC equalizer parameter file fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    static tTovixAlgCoreConfig* psConfig = [] {
        // Both equalisers on; the maximum delay of 5 ms is the default.
        const std::string path = tovixfuzz::writeInput("icc.ini", "EnabledPhaseEq = 1\nEnabledMagnitudeEq = 1\n");
        tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(path.c_str());
        if (!ps)
            std::abort();
        return ps;
    }();

    const auto files = tovixfuzz::splitInput(data, size);
    const std::string folder = tovixfuzz::parametersFolder() + "";
    tovixfuzz::writeInput(folder + "frequency_domain_eq_mag.par", files.first);
    tovixfuzz::writeInput(folder + "frequency_domain_eq_phase.par", files.second);

    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps = TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(
        psConfig, psMem, nullptr, 16, 16000.0f, kLoudspeakers, kSubbands, 16);
    if (!ps || !ps->psPhaseEq)
        std::abort();
    const float fMaxGain = std::pow(10.0f, float(TOVIX_ICC_FREQEQ_MAX_GAIN_DB) / 20.0f) * 1.000001f;
    for (int i = 0; i < kLoudspeakers; ++i)
        for (int k = 0; k < kSubbands; ++k)
        {
            const float g = ps->ppfFreqResponse[i][k];
            const float d = ps->psPhaseEq->ppfDelayInMs[i][k];
            if (!std::isfinite(g) || std::fabs(g) > fMaxGain || !(d >= 0.0f) || d > ps->fPhaseEqMaxDelay)
                std::abort();
        }
    tTovixAlgCoreComplex spectra[kLoudspeakers][kSubbands];
    tTovixAlgCoreComplex* rows[kLoudspeakers] = {spectra[0], spectra[1]};
    for (int frame = 0; frame < 8; ++frame)
    {
        for (int i = 0; i < kLoudspeakers; ++i)
            for (int k = 0; k < kSubbands; ++k)
                spectra[i][k] = tTovixAlgCoreComplex{1.0f + float(k), float(i - frame)};
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(ps, rows);
        for (int i = 0; i < kLoudspeakers; ++i)
            for (int k = 0; k < kSubbands; ++k)
                if (!std::isfinite(spectra[i][k].re) || !std::isfinite(spectra[i][k].im))
                    std::abort();
    }
    if (TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps) != 0)
        std::abort();
    return 0;
}
