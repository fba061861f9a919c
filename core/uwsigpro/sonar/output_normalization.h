#ifndef TOVIX_CORE_UWSIGPRO_SONAR_OUTPUT_NORMALIZATION_H
#define TOVIX_CORE_UWSIGPRO_SONAR_OUTPUT_NORMALIZATION_H
// Output normalisation of the active sonar (context "NormOut"): scales the
// projector frames of each pulse (ping frames 0 .. iPulseFrames) by a gain
// and adapts that gain once per ping, at the pulse's last frame, so that the
// pulse's peak lies in [fDesiredMaxAmplitude - fOutputHysteresis,
// fDesiredMaxAmplitude].  The new gain maps the unscaled peak to the desired
// amplitude and applies from the next ping; the first ping goes out with
// 1 / iNumSignals.
//
// A pulse whose unscaled peak is below kTovixSonarNormOutPeakFloor (nothing
// was sent: generation switched off for a ping, the first ping after a
// reset) leaves the gain alone: adapting to it would multiply the gain by up
// to 1e15 and the next real pulse would clip.  The gain is also kept within
// [kTovixSonarNormOutMinGain, kTovixSonarNormOutMaxGain].  A pulse frame
// whose scaled peak would exceed fDesiredMaxAmplitude (a loud pulse after a
// quiet one) lowers the gain at once, for that frame and the rest of the
// ping, so the projectors never get more than the desired amplitude.
//
// Process works in place on [projectors][iFrameshift] and allocates nothing.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Unscaled pulse peaks below this are silence.
const T_FLOAT kTovixSonarNormOutPeakFloor = 1e-6f;
const T_FLOAT kTovixSonarNormOutMinGain = 1e-6f;
const T_FLOAT kTovixSonarNormOutMaxGain = 1e6f;

typedef struct tTovixAlgCoreSonarOutputNormalization
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iPulseFrames;          // last measured frame of a ping
    T_INT iFrameshift;
    T_INT iNumSignals;
    T_INT iNumProjectors;
    T_FLOAT fDesiredMaxAmplitude;
    T_FLOAT fOutputHysteresis;
    T_FLOAT fLowerBound;         // fDesiredMaxAmplitude - fOutputHysteresis
    T_FLOAT fPeak;               // of the current pulse, scaled; starts at 1e-15
    T_FLOAT fGain;               // starts at 1 / iNumSignals
    T_INT iSilentPulses;         // pulses that left the gain alone because nothing was sent
    T_INT iLimitedFrames;        // pulse frames whose peak lowered the gain at once
} tTovixAlgCoreSonarOutputNormalization;

// The active flag's key "ActivateOutputNormalization" (no prefix), read by
// the sonar after the init.
const struct tTovixAlgCoreParamTable* TovixAlgCoreSonarOutputNormalizationParamTable();

// Null on failure.
tTovixAlgCoreSonarOutputNormalization* TovixAlgCoreSonarOutputNormalizationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSignals, T_INT iPulseFrames, T_FLOAT fOutputHysteresis,
    T_FLOAT fDesiredMaxAmplitude, T_INT iNumProjectors);
// iPingFrame: the ping frame counter c; ppfFrames [projectors][iFrameshift].
void TovixAlgCoreSonarOutputNormalizationProcess(tTovixAlgCoreSonarOutputNormalization* ps, T_INT iPingFrame,
                                                 T_FLOAT** ppfFrames);
int TovixAlgCoreSonarOutputNormalizationReset(tTovixAlgCoreSonarOutputNormalization* ps);
// Null accepted.
int TovixAlgCoreSonarOutputNormalizationFree(tTovixAlgCoreSonarOutputNormalization* ps);

#endif
