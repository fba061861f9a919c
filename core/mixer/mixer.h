#ifndef TOVIX_CORE_MIXER_MIXER_H
#define TOVIX_CORE_MIXER_MIXER_H
// Mixer and amplifier simulation: the routing stage between the families that
// produce signals and the core's output groups.  Every channel of the input
// groups (audio enhancement, speech enhancement, sonar loudspeaker signals,
// sonar projector signals, the embedded signal generator) can be added with a
// gain of its own to any loudspeaker, reference or projector output.
//
// Input index j: audio, speech enhancement, sonar loudspeaker, sonar
// projector, generator channels, in this order.  Output index i: loudspeaker,
// reference, projector outputs.  Matrices are [input][output].
//
// mixer.ini (no key prefix): "bMixerActive", "bSiggenEnabled",
// "iNumSiggenIn", "ActiveOutLsp%d" / "ActiveOutRef%d" / "ActiveOutProj%d",
// and per pair "ActiveOut<kind><n>In<group><k>" and "GainOut<kind><n>In<group><k>"
// (gain in dB) with kind "Lsp", "Ref", "Proj" and group "Audio", "Speechenh",
// "SonarLsp", "SonarProj", "Siggen"; n and k count within kind and group.
// Gains are accepted up to 120 dB; NaN or larger values keep 0 dB with a
// warning.  The generator reads its own keys below the prefix "Siggen".
//
// Default routing (pairs without keys): speech-enhancement and sonar
// loudspeaker channel k go to loudspeaker output k, sonar projector channel k
// to projector output k; audio and generator channels are off.  No group
// reaches a reference output (the echo cancellation's reference) by default.
//
// The tabs write bActive, pbOutActive, ppbInToOutActive and ppfInToOutGain
// element by element while processing runs; process reads each element once
// per frame.
#include "core/common/siggen.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Input groups and output kinds, in index order.
enum
{
    TOVIX_MIXER_IN_AUDIO = 0,
    TOVIX_MIXER_IN_SPEECHENH,
    TOVIX_MIXER_IN_SONAR_LSP,
    TOVIX_MIXER_IN_SONAR_PROJ,
    TOVIX_MIXER_IN_SIGGEN,
    TOVIX_MIXER_NUM_IN_GROUPS
};
enum
{
    TOVIX_MIXER_OUT_LSP = 0,
    TOVIX_MIXER_OUT_REF,
    TOVIX_MIXER_OUT_PROJ,
    TOVIX_MIXER_NUM_OUT_KINDS
};
// Largest channel count of one group accepted (also from mixer.ini).
enum { TOVIX_MIXER_MAX_CHANNELS = 64 };

typedef struct tTovixAlgCoreMixer
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;  // "Mixer"
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;    // samples per frame
    T_INT iNumAudioIn;       // A
    T_INT iNumSpeechenhIn;   // S (0 without speech enhancement)
    T_INT iNumSonarLspIn;    // L (0 without underwater processing)
    T_INT iNumSonarProjIn;   // P (0 without underwater processing)
    T_INT iNumSiggenIn;      // G
    T_INT iNumLspOut;
    T_INT iNumProjOut;
    T_INT iNumRefOut;
    T_INT iStartSonarLspIn;   // A + S
    T_INT iStartSonarProjIn;  // A + S + L
    T_INT iStartSiggenIn;     // A + S + L + P
    T_INT iStartProjOut;      // loudspeaker + reference outputs
    T_INT iNumIn;
    T_INT iNumOut;
    T_BOOL bAudioenhEnabled;
    T_BOOL bSpeechenhEnabled;
    T_BOOL bUwsigproEnabled;
    T_BOOL bSiggenEnabled;       // the generator exists
    T_BOOL* pbOutActive;         // [iNumOut]
    T_BOOL** ppbInToOutActive;   // [iNumIn][iNumOut]
    T_FLOAT** ppfInToOutGain;    // [iNumIn][iNumOut] linear
    T_FLOAT** ppfSiggen;         // [G][iFrameshift] generator output of the frame
    tTovixAlgCoreCommonSiggen* psSiggen;  // null when bSiggenEnabled is false
} tTovixAlgCoreMixer;

const tTovixAlgCoreModuleType* TovixAlgCoreMixerGetType();

// S is taken only with bSpeechenhEnabled, L and P only with bUwsigproEnabled
// (0 otherwise).  Negative counts count as 0, counts above
// TOVIX_MIXER_MAX_CHANNELS are refused (null).  Null on failure.
tTovixAlgCoreMixer* TovixAlgCoreMixerInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumSpeechenhIn,
                                          T_INT iNumSonarLspIn, T_INT iNumSonarProjIn, T_INT iNumProjOut,
                                          T_INT iNumLspOut, T_INT iNumRefOut, T_BOOL bAudioenhEnabled,
                                          T_BOOL bSpeechenhEnabled, T_BOOL bUwsigproEnabled);
// As above, with the settings from psList (null: none) instead of mixer.ini.
tTovixAlgCoreMixer* TovixAlgCoreMixerInitFrom(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumSpeechenhIn,
                                              T_INT iNumSonarLspIn, T_INT iNumSonarProjIn, T_INT iNumProjOut,
                                              T_INT iNumLspOut, T_INT iNumRefOut, T_BOOL bAudioenhEnabled,
                                              T_BOOL bSpeechenhEnabled, T_BOOL bUwsigproEnabled,
                                              const tTovixAlgCoreConfig* psList);
// Every array [channels][iFrameshift] with at least the rows given at init
// for its group (projector outputs come before the references here).
void TovixAlgCoreMixerProcess(tTovixAlgCoreMixer* ps, T_FLOAT** ppfAudioIn, T_FLOAT** ppfSpeechenhIn,
                              T_FLOAT** ppfSonarLspIn, T_FLOAT** ppfSonarProjIn, T_FLOAT** ppfLspOut,
                              T_FLOAT** ppfProjOut, T_FLOAT** ppfRefOut);
// Clears the generator rows only.
int TovixAlgCoreMixerReset(tTovixAlgCoreMixer* ps);
// 0, or the generator's error (then the module stays) or the deinit's.
int TovixAlgCoreMixerFree(tTovixAlgCoreMixer* ps);

// Group of an input index and its number within the group (-1 outside).
int TovixAlgCoreMixerInputGroup(const tTovixAlgCoreMixer* ps, int j, int* piNumber);
// Kind of an output index and its number within the kind (-1 outside).
int TovixAlgCoreMixerOutputKind(const tTovixAlgCoreMixer* ps, int i, int* piNumber);
// First input index and channel count of a group.
int TovixAlgCoreMixerGroupStart(const tTovixAlgCoreMixer* ps, int iGroup);
int TovixAlgCoreMixerGroupSize(const tTovixAlgCoreMixer* ps, int iGroup);
// First output index and output count of a kind.
int TovixAlgCoreMixerKindStart(const tTovixAlgCoreMixer* ps, int iKind);
int TovixAlgCoreMixerKindSize(const tTovixAlgCoreMixer* ps, int iKind);
// Key words of mixer.ini: "Audio", "Speechenh", "SonarLsp", "SonarProj",
// "Siggen"; "Lsp", "Ref", "Proj".
const char* TovixAlgCoreMixerGroupKeyword(int iGroup);
const char* TovixAlgCoreMixerKindKeyword(int iKind);

#endif
