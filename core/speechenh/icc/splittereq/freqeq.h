#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FREQEQ_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FREQEQ_H
// Frequency-domain equaliser of the loudspeaker spectra: a real gain per
// loudspeaker and subband (magnitude) and a group delay per loudspeaker and
// subband (phase, through the frequency-domain delay, freqdelay.h).  Both
// come from parameter files in the configuration folder, keys
// "Loudspeaker%dSubband%d":
//   "parameters/frequency_domain_eq_mag.par"   linear gains (missing: 1)
//   "parameters/frequency_domain_eq_phase.par" delays in ms (missing: 0)
// A missing file gives a warning and the defaults.  File values are
// checked: a value that is not a finite number is refused (level 2, the
// default stays); a gain beyond +-40 dB is limited to it (0 mutes, a
// negative gain inverts); a negative delay becomes 0 ms and one above
// "PhaseEqMaxDelay" the maximum, each with a warning.  "PhaseEqMaxDelay" is
// taken within (0, 1000] ms.
//
// Keys of the ICC configuration (no prefix): "EnabledMagnitudeEq" (1),
// "EnabledPhaseEq" (0), "ActiveSplitterEqEqualizer" (1), "ActiveMagnitudeEq"
// (1), "PhaseEqMaxDelay" (5 ms), "ActivePhaseEq" (1),
// "ActiveMagnitudeEqLoudspeaker%d" and "ActivePhaseEqLoudspeaker%d" (1).
//
// Threads: a tab writes bActiveMagnitudeEq, pbMagEqActive, the phase
// equaliser's bActive and its pbChannelActive while processing runs;
// process reads each once per frame.  Gains and delays are fixed after init.
#include "core/common/freqdelay.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Limits of the file values.
#define TOVIX_ICC_FREQEQ_MAX_GAIN_DB 40.0
#define TOVIX_ICC_FREQEQ_MAX_DELAY_MS 1000.0

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFreqeq
{
    T_BOOL bActive;
    T_BOOL bActiveMagnitudeEq;
    T_BOOL bEnabledMagnitudeEq;
    T_BOOL bEnabledPhaseEq;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumSubbands;      // K
    T_INT iFftOrder;         // N
    T_INT iNumLoudspeakers;  // L
    T_BOOL* pbMagEqActive;          // [L], only with bEnabledMagnitudeEq
    T_FLOAT** ppfFreqResponse;      // [L][K] linear gains, only with bEnabledMagnitudeEq
    tTovixAlgCoreCommonFreqdelay* psPhaseEq;  // only with bEnabledPhaseEq
    T_BOOL* pbPhaseEqChannelActive;           // the phase equaliser's pbChannelActive [L], or null
    T_FLOAT fPhaseEqMaxDelay;       // ms, as used (read at init)
} tTovixAlgCoreSpeechenhIccSplitterEqFreqeq;

// Key "Freqeq", long name "Frequency domain equalizer".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFreqeqGetType();

tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumLoudspeakers,
    T_INT iNumSubbands, T_INT iFftOrder);
// ppcSpectra [L][K] in place.
void TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps,
                                                     tTovixAlgCoreComplex** ppcSpectra);
// The phase equaliser's reset result when it exists, else 0.
int TovixAlgCoreSpeechenhIccSplitterEqFreqeqReset(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps);
int TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps);

#endif
