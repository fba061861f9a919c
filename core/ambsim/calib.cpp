/*
 * Chains up to three optional stages over the spectra of a frame and chooses in each frame which
 * of them supplies the loudspeaker output. The enable settings, made consistent at creation,
 * decide which children exist, while each child's own active flag decides whether it runs in the
 * current frame. Reference and generated spectra pass through two intermediate arrays, delayed or
 * simply copied, so the equaliser reads the same arrays in both cases. Completion handlers move
 * the flags from one phase to the next, and a reset puts them back without recreating the
 * children.
 */
#include "core/ambsim/calib.h"

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimCalib tCalib;

// If none of the three stage keys is given, no child is created and the module only copies the
// generated spectra to the output.
const tTovixAlgCoreParam kCalibSettings[] = {
    TOVIX_PARAM(tCalib, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tCalib, bRoomestEnabled, "bRoomestEnabled").byDefault(0),
    TOVIX_PARAM(tCalib, bDelayEnabled, "bDelayEnabled").byDefault(0),
    TOVIX_PARAM(tCalib, bEqualEnabled, "bEqualEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kCalibTable = TOVIX_PARAM_TABLE("Calibration settings", kCalibSettings);
const tTovixAlgCoreParamTable* const kCalibTables[] = {&kCalibTable};

// The dimensions are read from the instance when the arrays are allocated, so Init must have set
// the counts and iNumBins by then.
const tTovixAlgCoreModuleArray kCalibArrays[] = {
    TOVIX_MODULE_ARRAY(tCalib, ppcRefInDelayed, TovixAlgCoreAtLeastOne(ps->iNumRef), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCalib, ppcSiggenInDelayed, TovixAlgCoreAtLeastOne(ps->iNumLsp), ps->iNumBins),
};
const tTovixAlgCoreModuleType kCalibType =
    TOVIX_MODULE_TYPE(tCalib, "Calib", "Calibration", TOVIX_MODULE_PROFILER_UNDER_PARENT, kCalibArrays,
                      TOVIX_MODULE_COUNT(kCalibArrays), kCalibTables, TOVIX_MODULE_COUNT(kCalibTables));

// Leaves either everything off or the room estimation together with the delay, the equaliser or
// both. In the order room, delay, equaliser, 0/1/1 and 1/0/0 both become 0/0/0, while 1/0/1 is
// kept. The completion handler relies on this, because the matrices it passes on come from the
// room estimation.
void checkEnables(tCalib* ps)
{
    if (!ps->bRoomestEnabled && (ps->bDelayEnabled || ps->bEqualEnabled))
    {
        ps->bDelayEnabled = 0;
        ps->bEqualEnabled = 0;
        TovixAlgCoreMessage("Room estimation is deactivated! Deactivate equlizer and delay.", TOVIX_MESSAGE_WARNING);
    }
    // Cannot follow the branch above, which needs bRoomestEnabled to be 0, so at most one of the
    // two warnings is given.
    if (ps->bRoomestEnabled && !ps->bDelayEnabled && !ps->bEqualEnabled)
    {
        ps->bRoomestEnabled = 0;
        TovixAlgCoreMessage("Only room estimation is active! Deactivate room estimation.", TOVIX_MESSAGE_WARNING);
    }
}

// Stops at the first child that fails and leaves the earlier ones in place; Init then releases
// them through the module's Free.
bool makeChildren(tCalib* ps, const tTovixAlgCoreConfig* psList, const char* pcPrefix)
{
    const T_INT F = ps->iFrameshift, N = ps->iFftSize;
    const T_FLOAT fs = ps->fSampleRate;
    if (ps->bRoomestEnabled)
    {
        ps->psRoomest = TovixAlgCoreAmbsimRoomestInit(ps->psMemManagement, ps->psProfiler, psList, "Roomest",
                                                      "Room estimation", pcPrefix, F, fs, N, ps->iNumMic,
                                                      ps->iNumLsp, ps->iNumSub);
        if (ps->psRoomest == nullptr)
        {
            TovixAlgCoreMessage("Initialization of room estimation failed!", TOVIX_MESSAGE_ERROR);
            return false;
        }
        TovixAlgCoreAmbsimRoomestSetDoneCallback(ps->psRoomest, &TovixAlgCoreAmbsimCalibOnRoomestDone, ps);
        // Both matrices still belong to the room estimation. The pointers are kept so that its
        // completion handler can pass them on, and they are of no use once that child is freed.
        ps->pppfMappingMatrix = TovixAlgCoreAmbsimRoomestGetMappingMatrix(ps->psRoomest);
        ps->pppiFrameDelayMatrix = TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(ps->psRoomest);
    }
    if (ps->bDelayEnabled)
    {
        ps->psDelay = TovixAlgCoreAmbsimCalibDelayInit(ps->psMemManagement, ps->psProfiler, psList, "Delay",
                                                       "Delay module", pcPrefix, F, fs, N, ps->iNumMic, ps->iNumLsp,
                                                       ps->iNumRef, ps->iNumSub);
        if (ps->psDelay == nullptr)
        {
            TovixAlgCoreMessage("Initialization of delay module failed!", TOVIX_MESSAGE_ERROR);
            return false;
        }
        // Overrides whatever the child's Init left in the flag: there are no delays to apply until
        // the room estimation has finished. The equaliser below is held back in the same way until
        // it has its mapping matrix.
        TovixAlgCoreFlagStore(&ps->psDelay->bActive, 0);
    }
    if (ps->bEqualEnabled)
    {
        ps->psEqual = TovixAlgCoreAmbsimCalibEqualInit(ps->psMemManagement, ps->psProfiler, psList, "Equal",
                                                       "Equalizer", pcPrefix, F, fs, N, ps->iNumMic, ps->iNumLsp,
                                                       ps->iNumSub);
        if (ps->psEqual == nullptr)
        {
            TovixAlgCoreMessage("Initialization of equalizer failed!", TOVIX_MESSAGE_ERROR);
            return false;
        }
        TovixAlgCoreAmbsimCalibEqualSetCallback(ps->psEqual, &TovixAlgCoreAmbsimCalibOnEqualDone, ps);
        TovixAlgCoreFlagStore(&ps->psEqual->bActive, 0);
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimCalibGetType()
{
    return &kCalibType;
}

tTovixAlgCoreAmbsimCalib* TovixAlgCoreAmbsimCalibInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psList,
                                                      tTovixAlgCoreAmbsimVidplay* psVidplay, const char* pcKey,
                                                      const char* pcDescription, const char* pcPrefix,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                      T_INT iNumMic, T_INT iNumRef, T_INT iNumLsp, T_INT iNumSub)
{
    (void)pcDescription;
    // The shared size check covers microphones, loudspeakers and subwoofers but not the reference
    // count, so that is tested here.
    if (iNumRef < 0)
        return nullptr;
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    tCalib* ps = TovixAlgCoreAmbsimCalibModuleCreate<tCalib>(&kCalibType, &kCalibTable, psMemParent, psProfilerParent,
                                                             pcKey, pcPrefix, acPrefix, iFrameshift, fSampleRate,
                                                             iFftSize, iNumMic, iNumLsp, iNumSub);
    if (ps == nullptr)
        return nullptr;
    // These counts must be stored before makeChildren and the array allocation, which both read
    // them from the instance.
    ps->iNumRef = iNumRef;
    ps->iNumLsp = iNumLsp;
    ps->iNumSub = iNumSub;
    ps->iNumMic = iNumMic;
    ps->psVidplay = psVidplay;
    // Without a list the table's defaults stay, and with all stages off they need no consistency
    // check.
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kCalibTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
        checkEnables(ps);
    }
    // The arrays are allocated only if every enabled child was created. Either failure goes
    // through Free, which therefore has to cope with a partly built module.
    if (!makeChildren(ps, psList, acPrefix) || TovixAlgCoreModuleAllocArrays(&kCalibType, ps) != 0)
    {
        TovixAlgCoreAmbsimCalibFree(ps);
        return nullptr;
    }
    TovixAlgCoreFlagStore(&ps->iCalibState, TOVIX_CALIB_STATE_TO_RUN);
    return ps;
}

void TovixAlgCoreAmbsimCalibProcess(tTovixAlgCoreAmbsimCalib* ps, tTovixAlgCoreComplex** ppcRef,
                                    tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex** ppcGen,
                                    tTovixAlgCoreComplex** ppcOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int B = ps->iNumBins;
    // Read once, before the room estimation runs, so that the choice of output further down still
    // knows who wrote ppcOut even if the flag changes during the frame.
    const bool bRoomestActive = ps->psRoomest != nullptr && TovixAlgCoreFlagLoad(&ps->psRoomest->bActive) != 0;
    if (bRoomestActive)
        TovixAlgCoreAmbsimRoomestProcess(ps->psRoomest, ppcMic, ppcOut);
    if (ps->psDelay != nullptr && TovixAlgCoreFlagLoad(&ps->psDelay->bActive) != 0)
    {
        TovixAlgCoreAmbsimCalibDelayProcess(ps->psDelay, ppcRef, ppcGen, ps->ppcRefInDelayed, ps->ppcSiggenInDelayed);
    }
    else
    {
        for (int i = 0; i < ps->iNumRef; ++i)
            TovixPalCopy1DComplex(ppcRef[i], ps->ppcRefInDelayed[i], B);
        for (int i = 0; i < ps->iNumLsp; ++i)
            TovixPalCopy1DComplex(ppcGen[i], ps->ppcSiggenInDelayed[i], B);
    }
    if (ps->psEqual != nullptr && TovixAlgCoreFlagLoad(&ps->psEqual->bActive) != 0)
    {
        TovixAlgCoreAmbsimCalibEqualProcess(ps->psEqual, ppcGen, ps->ppcSiggenInDelayed, ps->ppcRefInDelayed, ppcMic,
                                            ppcOut);
    }
    else if (!ps->bEqualEnabled && ((ps->bRoomestEnabled && !bRoomestActive) ||
                                    (!ps->bRoomestEnabled && !ps->bDelayEnabled)))
    {
        // Reached only with the equaliser disabled and no other stage writing the output. With
        // 1/1/0, frames in which the room estimation is active keep its signal in ppcOut, and
        // later frames send out the delayed spectra. With 0/0/0 every frame copies ppcGen through
        // the intermediate array to ppcOut.
        for (int i = 0; i < ps->iNumLsp; ++i)
            TovixPalCopy1DComplex(ps->ppcSiggenInDelayed[i], ppcOut[i], B);
    }
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

void TovixAlgCoreAmbsimCalibOnRoomestDone(void* pvCalib, int iArgument)
{
    (void)iArgument;
    tCalib* ps = static_cast<tCalib*>(pvCalib);
    // The delays are set before the flag, since a frame may run the delay module as soon as it
    // sees 1. If setting them fails, the flag stays 0 and Process goes on copying the signals
    // undelayed.
    if (ps->bDelayEnabled && ps->psDelay != nullptr &&
        TovixAlgCoreAmbsimCalibDelaySetDelays(ps->psDelay, ps->pppiFrameDelayMatrix) == 0)
        TovixAlgCoreFlagStore(&ps->psDelay->bActive, 1);
    TovixAlgCoreMessage("Room estimation: Done", TOVIX_MESSAGE_DEBUG);
    if (ps->bEqualEnabled && ps->psEqual != nullptr)
    {
        // The same order as for the delay: matrix first, flag second. This step does not depend on
        // whether the delays could be set.
        TovixAlgCoreAmbsimCalibEqualSetMappingMatrix(ps->psEqual, ps->pppfMappingMatrix);
        TovixAlgCoreFlagStore(&ps->psEqual->bActive, 1);
    }
    if (ps->psVidplay != nullptr)
        TovixAlgCoreAmbsimVidplayStartPause(ps->psVidplay);
}

// Installed only when the equaliser is enabled. The state is stored before the callback is called,
// so the callback already finds iCalibState at 2; iArgument is passed on unchanged.
void TovixAlgCoreAmbsimCalibOnEqualDone(void* pvCalib, int iArgument)
{
    tCalib* ps = static_cast<tCalib*>(pvCalib);
    TovixAlgCoreFlagStore(&ps->iCalibState, TOVIX_CALIB_STATE_DONE);
    if (ps->pfCallback != nullptr)
        ps->pfCallback(ps->pvCallbackData, iArgument);
}

// Returns the children to the first phase: room estimation on, delay and equaliser off until its
// handler switches them on again. Every existing child is reset even after an error, and the first
// error is kept, so results of 0, 3 and 5 return 3. Enable settings, callback and matrix pointers
// are not touched.
int TovixAlgCoreAmbsimCalibReset(tTovixAlgCoreAmbsimCalib* ps)
{
    int iError = 0;
    if (ps->psRoomest != nullptr)
    {
        TovixAlgCoreFlagStore(&ps->psRoomest->bActive, 1);
        iError = TovixAlgCoreAmbsimRoomestReset(ps->psRoomest);
    }
    if (ps->psDelay != nullptr)
    {
        TovixAlgCoreFlagStore(&ps->psDelay->bActive, 0);
        const int r = TovixAlgCoreAmbsimCalibDelayReset(ps->psDelay);
        iError = iError != 0 ? iError : r;
    }
    if (ps->psEqual != nullptr)
    {
        TovixAlgCoreFlagStore(&ps->psEqual->bActive, 0);
        const int r = TovixAlgCoreAmbsimCalibEqualReset(ps->psEqual);
        iError = iError != 0 ? iError : r;
    }
    TovixAlgCoreFlagStore(&ps->iCalibState, TOVIX_CALIB_STATE_TO_RUN);
    return iError;
}

int TovixAlgCoreAmbsimCalibFree(tTovixAlgCoreAmbsimCalib* ps)
{
    if (ps == nullptr)
        return 0;
    // The room estimation first: its result job may still hand results to
    // the other two.
    int iError = TovixAlgCoreAmbsimRoomestFree(ps->psRoomest);
    ps->psRoomest = nullptr;
    // A child is freed only if the ones before it were freed without error. After a failed room
    // estimation the other two stay allocated, because its job could still reach them.
    if (iError == 0)
    {
        iError = TovixAlgCoreAmbsimCalibDelayFree(ps->psDelay);
        ps->psDelay = nullptr;
    }
    if (iError == 0)
    {
        iError = TovixAlgCoreAmbsimCalibEqualFree(ps->psEqual);
        ps->psEqual = nullptr;
    }
    if (iError != 0)
    {
        // After a child's error the module is abandoned instead of destroyed, and the caller gets
        // the child's error code.
        TovixAlgCoreModuleAbandon(&kCalibType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kCalibType, ps);
}

// Two plain stores without synchronisation, so set them while no completion can be running. A null
// function turns the notification off; iCalibState is still updated.
void TovixAlgCoreAmbsimCalibSetCallback(tTovixAlgCoreAmbsimCalib* ps, TovixAlgCoreAmbsimCalibCallback pfCallback,
                                        void* pvData)
{
    ps->pfCallback = pfCallback;
    ps->pvCallbackData = pvData;
}
