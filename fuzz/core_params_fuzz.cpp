// The core's top files: "parameters.ini" (family switches, sample rate,
// frame shift and every channel count) with the device parameters it
// creates ("device_parameters.ini"), and the signal block laid out from
// them.  The input's part before "\n--\n" is parameters.ini, the part after
// it device_parameters.ini (without a separator both hold the whole input).
// Each input reads the main parameters, lays out and zeroes the main
// signals, and frees both.
//
// Checked: the rate is a finite number of at least 1 Hz, the frame shift
// within 1..16384, every count within 0..64; the signal block's input,
// output and internal rows add up to its size; no input leaves memory of the
// memory manager behind.

#include <cmath>

#include "core/runtime/memman.h"
#include "core/top/algcore.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace
{

void checkParams(const tTovixAlgCoreMainParams& p)
{
    using tovixfuzz::require;
    require(std::isfinite(p.fSampleRate) && p.fSampleRate >= 1.0f, "a finite rate of at least 1 Hz");
    require(p.iFrameshift >= 1 && p.iFrameshift <= TOVIX_ALGCORE_MAX_FRAMESHIFT, "frame shift within 1..16384");
    for (int iCount : {p.iNumExtLspIn, p.iNumAudioIn, p.iNumStdMicIn, p.iNumAuxMicIn, p.iNumPhoneIn,
                       p.iNumPhoneToCtcPre, p.iNumTtsIn, p.iNumMedIn, p.iNumHydIn, p.iNumExtMicOut,
                       p.iNumHeadphoneOut, p.iNumStdLspOut, p.iNumAuxLspOut, p.iNumPhoneOut})
        require(iCount >= 0 && iCount <= TOVIX_ALGCORE_MAX_CHANNELS, "a count within 0..64");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("parameters.ini", parts.first);
    tovixfuzz::writeInput("device_parameters.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreMainParams sParams{};
        if (TovixAlgCoreMainParamsInit(&sParams, r.root) == 0)
        {
            checkParams(sParams);
            tTovixAlgCoreMainSignals sSignals{};
            if (TovixAlgCoreMainSignalsInit(&sSignals, &sParams, r.root) == 0)
            {
                tovixfuzz::require(sParams.iNumAllSignals == sParams.iNumInputSignals + sParams.iNumOutputSignals +
                                                                 sParams.iNumInternalSignals,
                                   "the rows add up");
                TovixAlgCoreMainSignalsReset(&sSignals, &sParams);
            }
            tovixfuzz::require(TovixAlgCoreMainSignalsFree(&sSignals, &sParams) == 0, "the signals are freed");
        }
        TovixAlgCoreMainParamsFree(&sParams);
        if (sParams.psMemManagement != nullptr)
            tovixfuzz::require(TovixAlgCoreMemmanDeinit(sParams.psMemManagement) == 0, "the parameters are freed");
    });
    return 0;
}
