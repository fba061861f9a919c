// The core's own files of the configuration folder: the device parameters
// ("device_parameters.ini": seats in rows, microphone and loudspeaker
// positions) and the resource management's switches ("resman.ini": memory
// contexts, profiler, guard bytes).  The input's part before "\n--\n" is
// device_parameters.ini, the part after it resman.ini (without a separator
// both hold the whole input).  Each input reads resman.ini (and restores its
// defaults at once: the switches must not change while blocks exist) and
// builds and frees the device parameters with 2 + 1 microphones and 2 + 2
// loudspeakers.
//
// Checked: the guard length stays within 0..4096; the device parameters
// are refused or hold counts within 0..1024 whose sums match, rows whose
// seats fit iNumSeats, seats that name an existing row, and the partial
// position pointers inside their arrays; no input leaves memory of the
// memory manager behind.

#include "core/runtime/deviceparameters.h"
#include "core/runtime/resman.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace
{

void checkDeviceparameters(const tTovixAlgCoreDeviceparameters* ps)
{
    using tovixfuzz::require;
    const int kMax = TOVIX_DEVPARAMS_MAX_COUNT;
    require(ps->iNumSeats >= 0 && ps->iNumSeats <= kMax && ps->iNumRows >= 0 && ps->iNumRows <= kMax,
            "seat and row counts within 0..1024");
    require(ps->iNumAllMic == ps->iNumStdMic + ps->iNumAuxMic + ps->iNumMicOut, "the microphone count is the sum");
    require(ps->iNumAllLsp == ps->iNumStdLsp + ps->iNumAuxLsp + ps->iNumLspIn, "the loudspeaker count is the sum");
    int iSum = 0;
    for (int j = 0; j < ps->iNumRows; ++j)
    {
        require(ps->piNumSeatsPerRow[j] >= 0, "a row holds no negative count of seats");
        iSum += ps->piNumSeatsPerRow[j];
    }
    require(iSum <= ps->iNumSeats, "the rows' seats fit iNumSeats");
    for (int s = 0; s < ps->iNumSeats; ++s)
        require(ps->psSeat[s].iRow >= 0 && (ps->iNumRows == 0 || ps->psSeat[s].iRow < ps->iNumRows),
                "a seat names an existing row");
    require(ps->psAuxMic == nullptr || ps->psAuxMic + ps->iNumAuxMic <= ps->psAllMic + ps->iNumAllMic,
            "the auxiliary microphones inside the array");
    require(ps->psAuxLsp == nullptr || ps->psAuxLsp + ps->iNumAuxLsp <= ps->psAllLsp + ps->iNumAllLsp,
            "the auxiliary loudspeakers inside the array");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("device_parameters.ini", parts.first);
    tovixfuzz::writeInput("resman.ini", parts.second);

    TovixAlgCoreResmanInit();
    const int iGuard = TovixAlgCoreResmanGetGuardLength();
    TovixAlgCoreResmanSetDefaults();
    tovixfuzz::require(iGuard >= 0 && iGuard <= TOVIX_RESMAN_MAX_HCD_LENGTH, "guard length within 0..4096");

    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(r.root, 2, 1, 2, 2, 0, 0);
        if (ps == nullptr)
            return;
        checkDeviceparameters(ps);
        tovixfuzz::require(TovixAlgCoreDeviceparametersFree(ps) == 0, "the device parameters are freed");
    });
    return 0;
}
