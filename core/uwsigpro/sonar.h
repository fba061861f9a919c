#ifndef TOVIX_CORE_UWSIGPRO_SONAR_H
#define TOVIX_CORE_UWSIGPRO_SONAR_H
// The active sonar as the underwater top sees it: its entry points and the
// ping-timing fields the top sets from the recorded-ping reader.  Until the
// sonar itself is built this is a pass-through that counts its frames:
// output channel j is input channel j (zeros where the input has no such
// channel).
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSonar
{
    T_BOOL bActive;                      // "bSonarActive" of "uwsigpro.ini"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;                   // samples per sonar frame
    T_FLOAT fSampleRate;                 // sonar rate, Hz
    T_INT iNumInputChannels, iNumOutputChannels;
    T_FLOAT fInputStreamDelay;           // s, of the hydrophone stream
    T_FLOAT fMinTimeBetweenPings;        // s
    T_INT iFramesBetweenPings;           // sonar frames
    T_INT iDetectionFrames;              // sonar frames a detection needs at least
    T_FLOAT fPingIntervalInSeconds;      // effective interval
    T_INT iProcessCount;                 // frames processed since init or reset
} tTovixAlgCoreSonar;

// Null on failure (no channels in or out, or no memory).
tTovixAlgCoreSonar* TovixAlgCoreSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumInputChannels, T_INT iNumOutputChannels,
                                          T_FLOAT fInputStreamDelay);
// One sonar frame: ppfIn [inputs][iFrameshift], ppfOut [outputs][iFrameshift].
void TovixAlgCoreSonarProcess(tTovixAlgCoreSonar* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSonarReset(tTovixAlgCoreSonar* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreSonarFree(tTovixAlgCoreSonar* ps);

#endif
