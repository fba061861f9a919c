#ifndef TOVIX_CORE_COMMON_FD_EQUALIZER_H
#define TOVIX_CORE_COMMON_FD_EQUALIZER_H
// Frequency-domain equaliser on the subband spectra of an analysis
// filterbank: a magnitude equaliser (a real gain per channel and subband) and
// a phase equaliser (a delay per channel and subband, realised by the
// frequency-domain delay, freqdelay.h).  The curves come from two parameter
// files per equaliser name in the configuration folder,
//   "parameters/<name>_frequency_domain_eq_mag.par"   (linear magnitudes)
//   "parameters/<name>_frequency_domain_eq_phase.par" (delays in ms)
// with one key "<name><channel>Subband<subband>" per value; subbands a file
// does not give take the channel's default.  A missing file is not an error.
// The name also prefixes the keys of the owner's configuration (without a
// module prefix): "b<name>EnabledMagnitudeEq", "b<name>EnabledPhaseEq",
// "b<name>ActiveMagnitudeEq", "b<name>ActivePhaseEq", "<name>PhaseEqMaxDelay"
// (ms), "<name>pfMagDefaultValueCh<c>", "<name>pfDelayDefaultValueCh<c>",
// "bActiveMagnitudeEq<name><c>" and "bActivePhaseEq<name><c>".  The name must
// be a plain word (letters, digits, '_' and '-'): it becomes part of file
// names.
//
// Values read from the files are checked: a magnitude that is negative, not
// finite or above 1e6 (+120 dB), and a delay that is negative or not finite,
// is replaced by the channel's default with one warning per file; a delay
// above the maximum is limited to it.
//
// The switches (bActiveMagnitudeEq, bActivePhaseEq, pbMagEqActive and the
// phase equaliser's channel switches) may be written by a tab while
// processing runs and are read once per frame; the responses are changed by
// the owner between frames.
#include "core/common/freqdelay.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonFdEqualizer
{
    T_BOOL bActive;                  // 1 after init; owners consult it
    T_BOOL bActiveMagnitudeEq;       // magnitude equaliser switched on (default 1)
    T_BOOL bEnabledMagnitudeEq;      // magnitude arrays exist (default 1)
    T_BOOL bEnabledPhaseEq;          // phase equaliser exists (default 0)
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;             // Hz
    T_INT iNumSubbands;
    T_INT iFftSize;
    T_INT iNumChannels;
    T_BOOL* pbMagEqActive;           // [channels] per-channel switch of the magnitude equaliser
    T_FLOAT** ppfFreqResponse;       // [channels][subbands] linear magnitude
    T_FLOAT* pfDefaultValue;         // [channels] magnitude of subbands the file does not give (1.0)
    T_FLOAT* pfDelayDefaultValue;    // [channels] delay in ms of subbands the file does not give (0)
    tTovixAlgCoreCommonFreqdelay* psPhaseEq;  // the phase equaliser, or null
    T_BOOL bActivePhaseEq;           // phase equaliser switched on (default 0); also its bActive
    T_FLOAT fPhaseEqMaxDelay;        // ms, ring length of the phase equaliser (default 5)
    // The phase equaliser's channel switches (its pbChannelActive), null
    // without a phase equaliser; not owned.
    T_BOOL* pbPhaseEqActive;
    char pcName[TOVIX_TEXT_SIZE];    // equaliser name: key prefix and file names
    // Delay lines of a one-channel equaliser that serves several signals in
    // turn (TovixAlgCoreCommonFdEqualizerSetLines): line 0 is psPhaseEq, each
    // further line a one-channel phase equaliser of its own with the same
    // delays, so every signal keeps its own past spectra.  The switches of
    // line 0 (bActivePhaseEq, pbPhaseEqActive[0]) serve every line.  One line,
    // null entries without a phase equaliser.
    T_INT iNumPhaseLines;
    tTovixAlgCoreCommonFreqdelay** ppsPhaseLines;  // [lines]; entry 0 is psPhaseEq
} tTovixAlgCoreCommonFdEqualizer;

// Key "Fdequalizer", long name "Frequency domain equalizer"; parameter
// tables: the settings and channel defaults, then the channel switches (both
// under the equaliser name as prefix).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFdEqualizerGetType();

// psConfig may be null (defaults).  Null on an allocation failure, invalid
// sizes or a phase equaliser that cannot be made.
tTovixAlgCoreCommonFdEqualizer* TovixAlgCoreCommonFdEqualizerInit(const tTovixAlgCoreConfig* psConfig,
                                                                  tTovixAlgCoreMemManagement* psMemParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels, T_INT iNumSubbands,
                                                                  T_INT iFftSize, const char* pcName);
// ppcSpectra [channels][subbands], equalised in place.
void TovixAlgCoreCommonFdEqualizerProcess(tTovixAlgCoreCommonFdEqualizer* psEq, tTovixAlgCoreComplex** ppcSpectra);
// Gives a one-channel equaliser iNumLines delay lines (see ppsPhaseLines),
// between init and the first process.  0; 0 without a phase equaliser
// (nothing to keep apart); 1 for more than one channel, fewer than one line
// or a failed allocation (the equaliser keeps one line).
int TovixAlgCoreCommonFdEqualizerSetLines(tTovixAlgCoreCommonFdEqualizer* psEq, T_INT iNumLines);
// Equalises the one-channel spectrum pcRow [subbands] in place with the
// responses and switches of channel 0, delaying through line iLine.
void TovixAlgCoreCommonFdEqualizerProcessLine(tTovixAlgCoreCommonFdEqualizer* psEq, tTovixAlgCoreComplex* pcRow,
                                              T_INT iLine);
// The phase equaliser's reset result when it exists (every line), else 0.
int TovixAlgCoreCommonFdEqualizerReset(tTovixAlgCoreCommonFdEqualizer* psEq);
int TovixAlgCoreCommonFdEqualizerFree(tTovixAlgCoreCommonFdEqualizer* psEq);

#endif
