#include "core/uwsigpro/sonar.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/module_type.h"

namespace
{

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tTovixAlgCoreSonar, "Sonar", "Sonar processing",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

}  // namespace

tTovixAlgCoreSonar* TovixAlgCoreSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumInputChannels, T_INT iNumOutputChannels,
                                          T_FLOAT fInputStreamDelay)
{
    if (iFrameshift < 1 || iNumInputChannels < 1 || iNumOutputChannels < 1)
        return nullptr;
    tTovixAlgCoreSonar* ps =
        TovixAlgCoreModuleCreate<tTovixAlgCoreSonar>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumInputChannels = iNumInputChannels;
    ps->iNumOutputChannels = iNumOutputChannels;
    ps->fInputStreamDelay = fInputStreamDelay;
    ps->fMinTimeBetweenPings = 1.0f;
    ps->iFramesBetweenPings = int(fSampleRate / float(iFrameshift));
    ps->iDetectionFrames = 1;
    ps->fPingIntervalInSeconds = ps->fMinTimeBetweenPings;
    return ps;
}

void TovixAlgCoreSonarProcess(tTovixAlgCoreSonar* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    for (int j = 0; j < ps->iNumOutputChannels; ++j)
        if (j < ps->iNumInputChannels)
            TovixPalCopy1DFloat(ppfIn[j], ppfOut[j], ps->iFrameshift);
        else
            TovixPalSet1DFloatToZero(ppfOut[j], ps->iFrameshift);
    ++ps->iProcessCount;
}

int TovixAlgCoreSonarReset(tTovixAlgCoreSonar* ps)
{
    ps->iProcessCount = 0;
    return 0;
}

int TovixAlgCoreSonarFree(tTovixAlgCoreSonar* ps)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kType, ps);
}
