#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_MIXER_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_MIXER_H
// Mixer of the decorrelation: combines, per loudspeaker and subband, the
// loudspeaker input with the branch outputs (frequency shift, nonlinear
// processing, noise) into the loudspeaker spectra (out1) and their
// uncorrelated component (out2).  Mixing types (eMixType):
//   0 Mix_Freqsel     per band a decorrelation type (ppeDecorrType) over the
//                     bins of ppiFreqselFreqlimits (Hz while reading, bins
//                     after init; band j covers [limit j, limit j+1)),
//   1 Add_Weighted    gains gFs, gNl, gN and g0 = 1 - their sum,
//   2 Signal_Copy     one decorrelation type per loudspeaker,
//   3 Add_Unweighted  tiny noise plus the noise and/or a signal,
//   4 Add_Vadcontrolled tiny noise plus noise and shifted signal where the
//                     voice activity mode selects.
// Decorrelation types: 0 unprocessed, 1 frequency shift, 2 nonlinear, 3 noise.
// Afterwards, with bActiveDivDetNoiseInjection, every subband flagged in
// pbDecorrNoiseInjection is overwritten with the noise in both outputs.
//
// Nothing stays stale: in Mix_Freqsel the bins no band covers get the input
// in out1 and 0 in out2; band limits written by a tab are confined to the
// row at the point of use; an unprocessed copy (and a type or mixing type
// outside the known ones) gives the input and a zero uncorrelated part.
//
// Keys: see the parameter tables in the source (all without prefix).  The
// band limits keep their file values (Hz) in ppiFreqselFreqMaxHz; whoever
// changes a limit updates the bin edges as well.  Threads: a tab
// writes the parameters while processing runs; scalars are read once per
// frame.  The band edges and the gain triples travel together: a tab that
// changes them calls TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit,
// and from the next frame boundary on the processing side works on that
// copy of all of them (until the first commit it reads the fields).
#include "core/pal/random_fast.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixType
{
    Mix_Freqsel = 0,
    Add_Weighted = 1,
    Signal_Copy = 2,
    Add_Unweighted = 3,
    Add_Vadcontrolled = 4
};

enum tTovixAlgCoreSpeechenhIccSplitterEqDecorrType
{
    Decorr_NonPro = 0,
    Decorr_FreqShift = 1,
    Decorr_Nonlin = 2,
    Decorr_Noise = 3
};

// The band edges and gains as one frame uses them.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixerBands
{
    T_INT iNumLoudspeakers;
    T_INT iNumMixBands;
    T_INT** ppiFreqselFreqlimits;  // [lsp][mix bands + 1] bins
    T_FLOAT** ppfGains;            // [lsp][3] frequency shift, nonlinear, noise
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixerBands;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bFreqshiftAvailable;
    T_BOOL bNonlinAvailable;
    T_BOOL bNoiseAvailable;
    T_INT iNumLoudspeakers;
    T_INT** ppeDecorrType;          // [lsp][mix bands]
    T_INT* peCopyDecorrType;        // [lsp]
    T_INT eMixType;
    T_BOOL bActiveDivDetNoiseInjection;
    T_INT iNumMixBands;             // 1 .. 16
    T_INT** ppiFreqselFreqlimits;   // [lsp][mix bands + 1], bins after init
    T_INT** ppiFreqselFreqMaxHz;    // [lsp][mix bands] upper limit of each band in Hz, as configured
    T_FLOAT* pfGainFreqshift;       // [lsp]
    T_FLOAT* pfGainNonlin;          // [lsp]
    T_FLOAT* pfGainNoise;           // [lsp]
    T_BOOL bUnweightedAddNoise;
    T_BOOL bUnweightedAddSignalOnlyWhenVad;
    T_BOOL bUnweightedAddSignal;
    T_INT iUnweightedAddSignalType;  // 0 input, 1 frequency-shifted signal
    T_INT iVadControlledModeNoise;   // 0 where active, 1 where not, 2 always, 3 never
    T_INT iVadControlledModeFreqshift;
    T_FLOAT fVadControlledUncorrOverestNoise;      // linear
    T_FLOAT fVadControlledUncorrOverestFreqshift;  // linear
    tTovixPalRng sRng;               // tiny noise of the additions
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixerBands> sBandsSwap;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer;

// Key "Mixer", long name "Mixer".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_BOOL bFreqshiftAvailable, T_BOOL bNonlinAvailable,
    T_BOOL bNoiseAvailable, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift);
// Inputs [lsp][subbands]; outputs [lsp][>= subbands] (first subbands bins
// written); pbDecorrNoiseInjection [subbands].
void TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps, tTovixAlgCoreComplex** ppcLspIn,
    tTovixAlgCoreComplex** ppcDecorrFreqshiftOut, tTovixAlgCoreComplex** ppcDecorrNonlinOut,
    tTovixAlgCoreComplex** ppcDecorrNoiseOut, T_BOOL** ppbDecorrVadOut, tTovixAlgCoreComplex** ppcLspEqSpec,
    tTovixAlgCoreComplex** ppcLspOutUncorrSpec, const T_BOOL* pbDecorrNoiseInjection);
// Builder side (GUI thread): hands a copy of ppiFreqselFreqlimits and the
// three gain arrays to the next frame.  0, or 1 when the copy could not be
// allocated (the previous values stay in use).
int TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps);

#endif
