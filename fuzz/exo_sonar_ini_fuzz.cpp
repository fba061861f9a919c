// exo.ini as the sonar operator window reads it: any text through the
// settings reader into the window's refresh period.
//
// Checked: no input crashes or hangs the reader; whatever "DesiredFps" the
// file holds (none, 0, negative, huge, garbage), the period is a whole
// positive number of milliseconds between 8 and 1000, so the timer never gets
// a non-finite or zero interval and no division by zero is left.

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "exo/exo_sonar_settings.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool bInit = false;
    static char folder[256];
    if (!bInit)
    {
        tovixfuzz::quietMessages();
        std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        bInit = true;
    }
    tovixfuzz::writeInput("exo.ini", data, size);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    TovixExoSonarSettings settings;
    exoReadSonarSettings(&settings, psList);
    TovixAlgCoreConfigFree(psList);
    bool bClamped = false;
    const int iMs = exoSonarOperatorIntervalMs(settings.DesiredFps, &bClamped);
    if (iMs < 8 || iMs > 1000)
        std::abort();
    if (bClamped != (settings.DesiredFps < 1 || settings.DesiredFps > 120))
        std::abort();
    return 0;
}
