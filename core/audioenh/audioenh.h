#ifndef TOVIX_CORE_AUDIOENH_AUDIOENH_H
#define TOVIX_CORE_AUDIOENH_AUDIOENH_H
// Audio enhancement family: renders a set of spatial sources onto the
// standard loudspeakers.  Per frame: a signal generator makes one test
// signal per source, the input signal selection ("Inputsignalsel") picks
// per source channel the audio inputs, the standard microphones or the
// generator, and the spatial panning (when built) distributes the sources
// over the loudspeakers.  Without the panning the sources go straight to
// the first loudspeakers when the audio-input and loudspeaker counts agree,
// else the output is silent.
//
// Configuration "audioenh.ini" (empty prefix): "AudioEnhancementActive",
// "bEnabledSpatialpanning", "iNumSpatialSources" (at least 1), and the
// sections of the selection ("Inputsignalsel...") and of the generator
// ("Spatialpanning..." keys).
#include "core/audioenh/spatialpanning.h"
#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreAudioenh
{
    T_BOOL bActive;                       // "AudioEnhancementActive"; the core runs the process only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bEnabledSpatialpanning;        // the panning is built (fixed after init)
    T_FLOAT fSampleRate;                  // Hz
    T_INT iFrameshift;                    // samples per frame
    T_INT iNumAudioIn;
    T_INT iNumStdMicIn;
    T_INT iNumStdLspOut;
    T_INT iNumSpatialSources;             // at least 1
    T_FLOAT** ppfSpatialPanningInput;     // [iNumSpatialSources][iFrameshift] sources after the selection
    T_FLOAT** ppfSignalgen;               // [iNumSpatialSources][iFrameshift] generator output
    T_FLOAT** ppfSpatialpanning;          // [iNumStdLspOut][iFrameshift] loudspeaker signals
    tTovixAlgCoreCommonSigsel* psInputSignalsel;
    tTovixAlgCoreAudioenhSpatialpanning* psSpatialpanning;  // null unless bEnabledSpatialpanning
    tTovixAlgCoreCommonSiggen* psSignalgen;
    // Input signals of the selection: audio inputs, microphones, generator.
    T_FLOAT** apppfSelIn[3];
    T_FLOAT** apppfSelOut[1];
} tTovixAlgCoreAudioenh;

const tTovixAlgCoreModuleType* TovixAlgCoreAudioenhGetType();

// Null on failure (with a level-3 message naming the part that failed).
tTovixAlgCoreAudioenh* TovixAlgCoreAudioenhInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumStdMicIn,
                                                T_INT iNumStdLspOut);
// ppfAudioIn [iNumAudioIn][F], ppfMic [iNumStdMicIn][F], ppfOut [iNumStdLspOut][F].
void TovixAlgCoreAudioenhProcess(tTovixAlgCoreAudioenh* ps, T_FLOAT** ppfAudioIn, T_FLOAT** ppfMic,
                                 T_FLOAT** ppfOut);
// 0 or the first non-zero result of a part's reset.
int TovixAlgCoreAudioenhReset(tTovixAlgCoreAudioenh* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreAudioenhFree(tTovixAlgCoreAudioenh* ps);

#endif
