#include "core/common/timer.h"

#include <climits>
#include <cstring>

#include "core/runtime/maths.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"

namespace
{

typedef tTovixAlgCoreCommonTimer tTimer;
typedef tTovixAlgCoreCommonTimerEvent tEvent;

// The events are a list of their own, read by readEvents.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tTimer, bActive, "Active"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Timer settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tTimer, "Timer", "Timer", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

void freeEvent(tTimer* ps, tEvent** ppsEvent)
{
    TovixAlgCoreMemmanFree0D(ppsEvent, static_cast<int>(sizeof(tEvent)), ps->psMemManagement);
}

// Key of event n: "<n><name>".
void eventKey(char* pcKey, int iSize, int n, const char* pcName)
{
    TovixAlgCoreFormatString(pcKey, iSize, "%d%s", n, pcName);
}

// True when psMem is psAncestor or lies below it.
bool isWithin(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreMemManagement* psAncestor)
{
    for (; psMem != nullptr; psMem = TovixAlgCoreMemmanGetParent(psMem))
        if (psMem == psAncestor)
            return true;
    return false;
}

// Reads the events in number order until the first one that misses a key
// that ends the list.  0, or 1 when an event record cannot be allocated.
int readEvents(tTimer* ps, const tTovixAlgCoreConfig* psConfig, const char* pcPrefix)
{
    char pcParentPath[TOVIX_TEXT_SIZE];
    pcParentPath[0] = '\0';
    TovixAlgCoreMemmanGetModulePath(TovixAlgCoreMemmanGetParent(ps->psMemManagement), pcParentPath,
                                    sizeof(pcParentPath));
    tEvent* psLast = nullptr;
    tEvent* psEvent = nullptr;  // record at hand (fresh, or left by a dropped event)
    char pcKey[TOVIX_TEXT_SIZE];
    char pcText[TOVIX_CONFIG_TEXT_SIZE];
    for (int n = 0;; ++n)
    {
        if (psEvent == nullptr &&
            TovixAlgCoreMemmanAlloc0D(&psEvent, static_cast<int>(sizeof(tEvent)), "psEvent", ps->psMemManagement) != 0)
            return 1;
        std::memset(psEvent, 0, sizeof(tEvent));

        eventKey(pcKey, sizeof(pcKey), n, "Active");
        if (TovixAlgCoreConfigGetBool(pcPrefix, pcKey, &psEvent->bActive, psConfig) != 0)
            break;

        T_FLOAT fSeconds = 0.0f;
        eventKey(pcKey, sizeof(pcKey), n, "TimeInSeconds");
        if (TovixAlgCoreConfigGetFloat(pcPrefix, pcKey, &fSeconds, psConfig) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d misses specification of value 'TimeInSeconds'.",
                                 n);
            break;
        }
        psEvent->iFrame = TovixAlgCoreCommonTimerSecondsToFrame(fSeconds, ps->iFrameshift, ps->fSampleRate);
        psEvent->iScale = TOVIX_SAL_SCALE_LINEAR;

        eventKey(pcKey, sizeof(pcKey), n, "Scale");
        if (TovixAlgCoreConfigGetString(pcPrefix, pcKey, pcText, psConfig) == 0)
        {
            int iScale = TOVIX_SAL_SCALE_LINEAR;
            if (TovixAlgCoreSalParseScale(pcText, &iScale) != 0)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d, wrong specification of value 'Scale'.", n);
            else
                psEvent->iScale = iScale;
        }

        eventKey(pcKey, sizeof(pcKey), n, "ValueToBeChanged");
        if (TovixAlgCoreConfigGetString(pcPrefix, pcKey, pcText, psConfig) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Timer: Event %d misses specification of value 'ValueToBeChanged'.", n);
            break;
        }
        // A cut path would name another value: such an event is left out.
        const int iPathLength = static_cast<int>(std::strlen(pcParentPath) + 1 + std::strlen(pcText));
        const bool bPathFits = iPathLength < TOVIX_TEXT_SIZE;
        if (bPathFits)
            TovixAlgCoreFormatString(psEvent->pcValueToBeChanged, sizeof(psEvent->pcValueToBeChanged), "%s.%s",
                                     pcParentPath, pcText);

        eventKey(pcKey, sizeof(pcKey), n, "DataType");
        if (TovixAlgCoreConfigGetString(pcPrefix, pcKey, pcText, psConfig) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d misses specification of value 'DataType'.", n);
            break;
        }
        int iDataType = 0;
        if (TovixAlgCoreSalParseDataType(pcText, &iDataType) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d specifies unknown data type.", n);
            break;
        }
        psEvent->iDataType = iDataType;

        eventKey(pcKey, sizeof(pcKey), n, "NewValue");
        if (TovixAlgCoreConfigGetTyped(pcPrefix, pcKey, iDataType, &psEvent->uValue, psConfig) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Timer: Event %d, missing or wrong specification of value 'NewValue'.", n);
            continue;  // the record is used for the next number
        }
        if (!bPathFits)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Timer: Event %d, path of 'ValueToBeChanged' longer than %d characters; event left "
                                 "out.",
                                 n, TOVIX_TEXT_SIZE - 1);
            continue;
        }
        if (psLast == nullptr)
            ps->psEventFirst = psEvent;
        else
            psLast->psNext = psEvent;
        psLast = psEvent;
        psEvent = nullptr;
    }
    if (psEvent != nullptr)
        freeEvent(ps, &psEvent);
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonTimerGetType()
{
    return &kType;
}

T_INT TovixAlgCoreCommonTimerSecondsToFrame(T_FLOAT fSeconds, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (iFrameshift <= 0)
        return 0;
    return TovixAlgCoreMathFloatToInt(fSeconds * fSampleRate / static_cast<T_FLOAT>(iFrameshift));
}

tTovixAlgCoreCommonTimer* TovixAlgCoreCommonTimerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey,
                                                      const char* pcCaller, const char* pcKeyPrefix,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate)
{
    tTimer* ps = TovixAlgCoreModuleCreate<tTimer>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameCounter = 0;
    ps->psEventFirst = nullptr;
    ps->psEventNext = nullptr;
    if (psConfig == nullptr)
    {
        ps->bActive = 0;
        return ps;
    }
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    if (pcKey == nullptr)
        pcKey = (pcModuleKey != nullptr && pcModuleKey[0] != '\0') ? pcModuleKey : kType.pcKey;
    char pcPrefix[TOVIX_TEXT_SIZE];
    if (TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%s%s", pcKeyPrefix != nullptr ? pcKeyPrefix : "",
                                 pcKey) != 0)
    {
        TovixAlgCoreCommonTimerFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
    if (readEvents(ps, psConfig, pcPrefix) != 0)
    {
        TovixAlgCoreCommonTimerFree(ps);
        return nullptr;
    }
    ps->psEventNext = ps->psEventFirst;
    return ps;
}

void TovixAlgCoreCommonTimerProcess(tTovixAlgCoreCommonTimer* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixAlgCoreMemManagement* psParent = TovixAlgCoreMemmanGetParent(ps->psMemManagement);
    while (ps->psEventNext != nullptr && ps->iFrameCounter >= ps->psEventNext->iFrame)
    {
        const tEvent* psEvent = ps->psEventNext;
        TovixAlgCoreMessageLimited(&ps->sEventLimiter, "Timer event to next event!", TOVIX_MESSAGE_INFO);
        if (psEvent->bActive)
        {
            int iResult = TOVIX_SAL_ERR_NOT_FOUND;
            // The path starts with the parent's path, but keys need not be
            // unique among siblings: the module it resolves to must lie
            // below the parent.
            if (isWithin(TovixAlgCoreMemmanFindByPath(ps->psMemManagement, psEvent->pcValueToBeChanged, true),
                         psParent))
                iResult = TovixAlgCoreSalSetValueByPath(ps->psMemManagement, psEvent->pcValueToBeChanged,
                                                        &psEvent->uValue, psEvent->iScale, psEvent->iDataType);
            if (iResult != TOVIX_SAL_OK)
            {
                if (TovixAlgCoreMessageLimited(&ps->sFailureLimiter, "Timer: Event-defined set failed!",
                                               TOVIX_MESSAGE_WARNING) != 0)
                    TovixAlgCoreMessage(TovixAlgCoreSalGetErrorText(iResult), TOVIX_MESSAGE_WARNING);
            }
            else
            {
                TovixAlgCoreNotifyGuiModule(psParent);
            }
        }
        ps->psEventNext = psEvent->psNext;
    }
    if (ps->iFrameCounter < INT_MAX)
        ps->iFrameCounter++;
}

int TovixAlgCoreCommonTimerReset(tTovixAlgCoreCommonTimer* ps)
{
    ps->iFrameCounter = 0;
    return 0;
}

int TovixAlgCoreCommonTimerFree(tTovixAlgCoreCommonTimer* ps)
{
    if (ps == nullptr)
        return 0;
    tEvent* psEvent = ps->psEventFirst;
    while (psEvent != nullptr)
    {
        tEvent* psNext = psEvent->psNext;
        freeEvent(ps, &psEvent);
        psEvent = psNext;
    }
    ps->psEventFirst = nullptr;
    ps->psEventNext = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
