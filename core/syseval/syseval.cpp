#include "core/syseval/syseval.h"

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"

#include <cstring>

const char* const kTovixSysevalIniFile = "syseval.ini";

namespace
{

typedef tTovixAlgCoreSyseval tSyseval;

const tTovixAlgCoreParam kSysevalKeys[] = {
    TOVIX_PARAM(tSyseval, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSyseval, bSpchcomsysEvalEnabled, "bSpchcomsysEvalEnabled").byDefault(0),
    TOVIX_PARAM(tSyseval, bComsysEvalEnabled, "bComsysEvalEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSysevalTable = TOVIX_PARAM_TABLE("syseval.ini", kSysevalKeys);
const tTovixAlgCoreParamTable* const kSysevalTables[] = {&kSysevalTable};
const tTovixAlgCoreModuleArray kSysevalArrays[] = {
    TOVIX_MODULE_ARRAY(tSyseval, ppfComsysIn, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSyseval, ppfComsysOut, 1, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kSysevalType =
    TOVIX_MODULE_TYPE(tSyseval, "Syseval", "System evaluation", TOVIX_MODULE_PROFILER_ALWAYS, kSysevalArrays,
                      TOVIX_MODULE_COUNT(kSysevalArrays), kSysevalTables, TOVIX_MODULE_COUNT(kSysevalTables));

// Enables the rig's channel counts cannot serve are cleared here.
void applySysevalRules(tSyseval* ps, bool bHaveAmbsim)
{
    if (ps->iNumAuxLspOut == 0 || ps->iNumAuxMicIn == 0)
        ps->bSpchcomsysEvalEnabled = 0;
    // The speech-communication evaluation needs the ambience simulation and
    // its own module, which this build does not hold: it is not created, so
    // its selections, the converter and its counts stay off.
    (void)bHaveAmbsim;
    ps->bSpchcomsysEvalEnabled = 0;
    ps->bSigselStdMicEnabled = ps->bSigselAuxMicEnabled = ps->bSigselStdLspEnabled = ps->bSigselAuxLspEnabled = 0;
    ps->bSampleratconEnabled = 0;
    ps->iNumStdMicToSpchcomsys = ps->iNumAuxMicToSpchcomsys = ps->iNumStdLspToSpchcomsys =
        ps->iNumAuxLspFromSpchcomsys = 0;
    ps->iFrameshiftSpchcomsys = ps->iFrameshift;
    ps->fSampleRateSpchcomsys = ps->fSampleRate;

    // Without a phone channel on both sides there is nothing to watch or to
    // play into: the communication evaluation is not created.
    if (ps->bComsysEvalEnabled && (ps->iNumPhoneIn < 1 || ps->iNumPhoneOut < 1))
    {
        TovixAlgCoreMessage("System evaluation: the communication system evaluation needs at least one phone input "
                            "and one phone output channel, it is disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bComsysEvalEnabled = 0;
    }
    ps->bSigselPhoneDownEnabled = ps->bComsysEvalEnabled;
    ps->bSigselPhoneUpEnabled = 0;
    ps->bSampleratconComsysEnabled = 0;

    // Equal rates: one frame of the evaluated system per core frame.
    ps->iSampleratconFactor = 1;
    ps->iSampleratconSlotLength = ps->iFrameshiftSpchcomsys;
    ps->iSampleratconSlot = 0;
}

// The communication evaluation, its phone-downlink selection and buffers.
bool createComsysPath(tSyseval* ps, const tTovixAlgCoreConfig* psList)
{
    if (!ps->bComsysEvalEnabled)
        return true;
    ps->psComsys = TovixAlgCoreSysevalComsysInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshift,
                                                 ps->fSampleRate, ps->iNumComsysIn);
    if (ps->psComsys == nullptr)
        return false;
    const T_INT iIn = ps->iNumPhoneIn, iOut = ps->iNumComsysIn;
    ps->psSigselPhoneDown = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                         "PhoneDownToComsys", "Phone downlink to com. sys. eval.",
                                                         ps->iFrameshift, ps->fSampleRate, ps->iFrameshift, 1, &iIn,
                                                         1, &iOut);
    if (ps->psSigselPhoneDown == nullptr)
        return false;
    return TovixAlgCoreModuleAllocArray(&kSysevalType, ps, "ppfComsysIn") == 0 &&
           TovixAlgCoreModuleAllocArray(&kSysevalType, ps, "ppfComsysOut") == 0;
}

}  // namespace

tTovixAlgCoreSyseval* TovixAlgCoreSysevalInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMicIn,
                                              T_INT iNumAuxMicIn, T_INT iNumPhoneIn, T_INT iNumPhoneOut,
                                              T_INT iNumAuxLspOut, T_INT iNumStdLspOut,
                                              struct tTovixAlgCoreAmbsim* psAmbsim)
{
    TovixAlgCoreMessage("Initialization of the system evaluation module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tSyseval* ps = TovixAlgCoreModuleCreate<tSyseval>(&kSysevalType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixSysevalIniFile);
    TovixAlgCoreParamTableSetDefaults(&kSysevalTable, ps);
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumStdMicIn = iNumStdMicIn > 0 ? iNumStdMicIn : 0;
    ps->iNumAuxMicIn = iNumAuxMicIn > 0 ? iNumAuxMicIn : 0;
    ps->iNumPhoneIn = iNumPhoneIn > 0 ? iNumPhoneIn : 0;
    ps->iNumPhoneOut = iNumPhoneOut > 0 ? iNumPhoneOut : 0;
    ps->iNumAuxLspOut = iNumAuxLspOut > 0 ? iNumAuxLspOut : 0;
    ps->iNumStdLspOut = iNumStdLspOut > 0 ? iNumStdLspOut : 0;
    ps->iNumComsysIn = ps->iNumComsysOut = 1;
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kSysevalTable, ps, "Syseval", psList, iFrameshift, fSampleRate);
    applySysevalRules(ps, psAmbsim != nullptr);
    const bool bOk = createComsysPath(ps, psList);
    TovixAlgCoreConfigFree(psList);
    if (!bOk)
    {
        TovixAlgCoreSysevalFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSysevalProcess(tTovixAlgCoreSyseval* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT** ppfPhoneDown,
                                T_FLOAT** ppfPhoneUp, T_FLOAT** ppfOut)
{
    // The tabs switch the bActive bytes while frames run: loaded once here.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    // Nothing comes back from an evaluated system: the family adds silence.
    for (int r = 0; r < ps->iNumAuxLspOut; r++)
        std::memset(ppfOut[r], 0, static_cast<size_t>(F) * sizeof(T_FLOAT));
    if (ps->bSigselPhoneDownEnabled && ps->psSigselPhoneDown != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psSigselPhoneDown->bActive))
        TovixAlgCoreCommonSigselProcess(ps->psSigselPhoneDown, &ppfPhoneDown, &ps->ppfComsysIn);
    if (ps->bComsysEvalEnabled && ps->psComsys != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psComsys->bActive))
    {
        TovixAlgCoreSysevalComsysProcess(ps->psComsys, ps->ppfComsysIn, ps->ppfComsysOut);
        std::memcpy(ppfPhoneUp[0], ps->ppfComsysOut[0], static_cast<size_t>(F) * sizeof(T_FLOAT));
    }
}

int TovixAlgCoreSysevalReset(tTovixAlgCoreSyseval* ps)
{
    if (ps->bComsysEvalEnabled && ps->psComsys != nullptr)
        return TovixAlgCoreSysevalComsysReset(ps->psComsys);
    return 0;
}

int TovixAlgCoreSysevalFree(tTovixAlgCoreSyseval* ps)
{
    if (ps == nullptr)
        return 0;
    int iErr = TovixAlgCoreSysevalComsysFree(ps->psComsys);
    ps->psComsys = nullptr;
    if (iErr == 0)
        iErr = TovixAlgCoreCommonSigselFree(ps->psSigselPhoneDown);
    ps->psSigselPhoneDown = nullptr;
    const int iDestroy = TovixAlgCoreModuleDestroy(&kSysevalType, ps);
    return iErr != 0 ? iErr : iDestroy;
}
