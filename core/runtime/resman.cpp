// Resource-management switches (memory manager, profiler, heap guards).

#include "core/runtime/resman.h"

#include "core/runtime/config.h"
#include "core/runtime/message.h"

namespace
{

tTovixAlgCoreResmanSettings g_sSettings = {1, 1, 1, 1, TOVIX_RESMAN_DEFAULT_HCD_LENGTH,
                                           TOVIX_RESMAN_DEFAULT_HCD_PATTERN};

}  // namespace

void TovixAlgCoreResmanSetDefaults()
{
    g_sSettings.bMemmanEnabled = 1;
    g_sSettings.bProfilerEnabled = 1;
    g_sSettings.bSalEnabled = 1;
    g_sSettings.bJobmanEnabled = 1;
    g_sSettings.iHeapCorruptionDetectionLength = TOVIX_RESMAN_DEFAULT_HCD_LENGTH;
    g_sSettings.cHeapCorruptionDetectionPattern = TOVIX_RESMAN_DEFAULT_HCD_PATTERN;
}

int TovixAlgCoreResmanInit()
{
    TovixAlgCoreMessage("Initialization of the ressource management...", TOVIX_MESSAGE_DEBUG);
    TovixAlgCoreResmanSetDefaults();

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("resman.ini");
    if (psList == nullptr)
        return 0;

    T_BOOL b = 0;
    if (TovixAlgCoreConfigGetBool("", "bJobmanEnabled", &b, psList) == 0)
        g_sSettings.bJobmanEnabled = b;
    if (TovixAlgCoreConfigGetBool("", "bMemmanEnabled", &b, psList) == 0)
        g_sSettings.bMemmanEnabled = b;
    if (TovixAlgCoreConfigGetBool("", "bProfilerEnabled", &b, psList) == 0)
        g_sSettings.bProfilerEnabled = b;
    if (TovixAlgCoreConfigGetBool("", "bSalEnabled", &b, psList) == 0)
        g_sSettings.bSalEnabled = b;

    T_INT iLength = 0;
    if (TovixAlgCoreConfigGetInt("", "iHeapCorruptionDetectionLength", &iLength, psList) == 0)
    {
        // Every table and row carries this many guard bytes on each side; a
        // negative length would make the layout overlap itself.
        if (iLength >= 0 && iLength <= TOVIX_RESMAN_MAX_HCD_LENGTH)
            g_sSettings.iHeapCorruptionDetectionLength = iLength;
        else
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "resman.ini: iHeapCorruptionDetectionLength %d out of range (0..%d), using %d.",
                                 static_cast<int>(iLength), static_cast<int>(TOVIX_RESMAN_MAX_HCD_LENGTH),
                                 static_cast<int>(TOVIX_RESMAN_DEFAULT_HCD_LENGTH));
        }
    }
    T_INT iPattern = 0;
    if (TovixAlgCoreConfigGetInt("", "cHeapCorruptionDetectionPattern", &iPattern, psList) == 0)
        g_sSettings.cHeapCorruptionDetectionPattern = static_cast<uint8_t>(static_cast<uint32_t>(iPattern) & 0xFFu);

    TovixAlgCoreConfigFree(psList);
    return 0;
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
