// Resource-management switches (memory manager, profiler, heap guards).

#include "core/runtime/resman.h"

#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

// The values before the first init (memory may be allocated before it).
tTovixAlgCoreResmanSettings g_sSettings = {1, 1, 1, 1, TOVIX_RESMAN_DEFAULT_HCD_LENGTH,
                                           TOVIX_RESMAN_DEFAULT_HCD_PATTERN};

// Every table and row carries this many guard bytes on each side; a negative
// length would make the layout overlap itself.
bool checkGuardLength(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    if (dValue >= 0.0 && dValue <= TOVIX_RESMAN_MAX_HCD_LENGTH)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s %d out of range (0..%d), using %d.", pcFile, pcKey,
                         static_cast<int>(dValue), static_cast<int>(TOVIX_RESMAN_MAX_HCD_LENGTH),
                         static_cast<int>(dKeep));
    return false;
}

// The guard byte: the file's integer, of which the low byte counts.
int parsePattern(void* pvField, const char* pcText)
{
    *static_cast<uint8_t*>(pvField) =
        static_cast<uint8_t>(static_cast<uint32_t>(TovixAlgCoreStringToInt(pcText)) & 0xFFu);
    return 0;
}

void formatPattern(const void* pvField, char* pcText, int iSize)
{
    TovixAlgCoreFormatString(pcText, iSize, "%u", static_cast<unsigned>(*static_cast<const uint8_t*>(pvField)));
}

const tTovixAlgCoreParam kResmanParams[] = {
    TOVIX_PARAM(tTovixAlgCoreResmanSettings, bJobmanEnabled, "bJobmanEnabled").byDefault(1),
    TOVIX_PARAM(tTovixAlgCoreResmanSettings, bMemmanEnabled, "bMemmanEnabled").byDefault(1),
    TOVIX_PARAM(tTovixAlgCoreResmanSettings, bProfilerEnabled, "bProfilerEnabled").byDefault(1),
    TOVIX_PARAM(tTovixAlgCoreResmanSettings, bSalEnabled, "bSalEnabled").byDefault(1),
    TOVIX_PARAM(tTovixAlgCoreResmanSettings, iHeapCorruptionDetectionLength, "iHeapCorruptionDetectionLength")
        .unit("bytes").range(0, TOVIX_RESMAN_MAX_HCD_LENGTH).byDefault(TOVIX_RESMAN_DEFAULT_HCD_LENGTH)
        .ownerChecks(checkGuardLength),
    TOVIX_PARAM_CUSTOM(tTovixAlgCoreResmanSettings, cHeapCorruptionDetectionPattern,
                       "cHeapCorruptionDetectionPattern", parsePattern, formatPattern)
        .range(0, 255).bare(),
};
const tTovixAlgCoreParamTable kResmanTable = TOVIX_PARAM_TABLE("Resource management", kResmanParams);

}  // namespace

void TovixAlgCoreResmanSetDefaults()
{
    TovixAlgCoreParamTableSetDefaults(&kResmanTable, &g_sSettings);
    g_sSettings.cHeapCorruptionDetectionPattern = TOVIX_RESMAN_DEFAULT_HCD_PATTERN;
}

int TovixAlgCoreResmanInit()
{
    TovixAlgCoreMessage("Initialization of the ressource management...", TOVIX_MESSAGE_DEBUG);
    TovixAlgCoreResmanSetDefaults();

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("resman.ini");
    if (psList == nullptr)
        return 0;
    TovixAlgCoreParamTableRead(&kResmanTable, &g_sSettings, "", psList, 1, 1.0f);
    TovixAlgCoreConfigFree(psList);
    return 0;
}

const tTovixAlgCoreParamTable* TovixAlgCoreResmanGetTable()
{
    return &kResmanTable;
}

tTovixAlgCoreResmanSettings* TovixAlgCoreResmanGetSettings()
{
    return &g_sSettings;
}

bool TovixAlgCoreMemmanIsEnabled()
{
    return g_sSettings.bMemmanEnabled != 0;
}

bool TovixAlgCoreProfilerIsEnabled()
{
    return g_sSettings.bProfilerEnabled != 0;
}

int TovixAlgCoreResmanGetGuardLength()
{
    return g_sSettings.iHeapCorruptionDetectionLength;
}

uint8_t TovixAlgCoreResmanGetGuardPattern()
{
    return g_sSettings.cHeapCorruptionDetectionPattern;
}
