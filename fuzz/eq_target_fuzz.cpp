// Target-spectrum files of the FIR equaliser (INI syntax: "Freq<i>",
// "Min<i>", "Max<i>" in Hz and dB, "-inf" for minus infinity): whatever the
// file holds, both bounds stay finite and not negative over every bin.

#include "core/common/equalizer_fir.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreCommonEqualizerFir* psEq = [] {
        tovixfuzz::quietMessages();
        tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Target spectrum fuzzing");
        const char pcIni[] = "EqEqualizerFftOrder = 256\r\nEqEqualizerConvEnabled = 0\r\n";
        const std::string ini =
            tovixfuzz::writeInput("eq_target_fuzz.ini", reinterpret_cast<const uint8_t*>(pcIni), sizeof(pcIni) - 1);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(ini.c_str());
        tTovixAlgCoreCommonEqualizerFir* ps =
            TovixAlgCoreCommonEqualizerFirInit(psMem, nullptr, psConfig, "", "", "Eq", 16, 16000.0f, 1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps == nullptr)
            std::abort();
        return ps;
    }();
    const std::string path = tovixfuzz::writeInput("target.ini", data, size);
    if (TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(psEq, path.c_str()) != 0)
        return 0;
    const int iBins = psEq->iFftOrder / 2 + 1;
    for (int k = 0; k < iBins; ++k)
    {
        const float fMin = psEq->pfTargetMin[k], fMax = psEq->pfTargetMax[k];
        if (!std::isfinite(fMin) || !std::isfinite(fMax) || fMin < 0.0f || fMax < 0.0f)
            std::abort();
    }
    if (TovixAlgCoreCommonEqualizerFirDesign(psEq, 16) != 0)
        std::abort();
    return 0;
}
