#ifndef TOVIX_CORE_COMMON_SIGGEN_H
#define TOVIX_CORE_COMMON_SIGGEN_H
// Signal generator: up to seven kinds of sources (wave reader, sine,
// band-limited noise, DC, trigger, chirp, coloured noise) render their rows
// of one buffer per frame, and a mixing matrix routes those rows to the
// outputs.  Rows, in this order (also the matrix's input numbering): wave
// reader, sine, noise, DC, trigger, chirp, coloured noise.  A new
// generator's matrix has every pair off, so the outputs are silent until
// pairs are switched on.
//
// Keys under the module's memory-context key: "bActive",
// "iNumChannelsWaveread", "iNumChannelsSinegen", "iNumChannelsNoise",
// "iNumChannelsDcgen", "iNumChannelsTriggen", "iNumChannelsChirpgen",
// "iNumChannelsColoredNoise" (each defaults to outputs / 7, at least 1; a
// negative count is taken as 0), "bNoiseActive".  The children read theirs
// under the module key followed by "Mixmatrix", "Wavreader", "Singen",
// "Dcgen", "Triggen", "Chirpgen", "NoiseCh<i>", "Colorednoisegen".
//
// An embedding module may drive the sine, DC and chirp channels and the wave
// reader's channel switches frame by frame through the external-control
// record (a per-channel flag of exactly 1 drives the channel).
#include "core/common/biquad.h"
#include "core/common/mixmatrix.h"
#include "core/common/siggen_chirpgen.h"
#include "core/common/siggen_colorednoisegen.h"
#include "core/common/siggen_dcgen.h"
#include "core/common/siggen_singen.h"
#include "core/common/siggen_triggen.h"
#include "core/common/wavreader.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSiggen
{
    T_BOOL bActive;                    // read by the embedding module; process does not test it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannelsOut;
    T_INT iNumChannelsSinegen;
    T_INT iNumChannelsWaveread;
    T_INT iNumChannelsNoise;
    T_INT iNumChannelsDcgen;
    T_INT iNumChannelsChirpgen;
    T_INT iNumChannelsTriggen;
    T_INT iNumChannelsColoredNoise;
    T_INT iNumChannelsMixIn;           // sum of the seven counts
    T_INT iNumBiquadsNoise;            // 8
    T_BOOL bWavereadEnabled;
    T_BOOL bMixmatrixEnabled;
    T_BOOL bSinegenEnabled;
    T_BOOL bDcgenEnabled;
    T_BOOL bTriggenEnabled;
    T_BOOL bChirpgenEnabled;
    T_BOOL bNoiseEnabled;
    T_BOOL bNoiseActive;               // noise rows carry noise; default 0
    T_BOOL bColoredNoiseEnabled;
    // Views into ppfMixIn: the first row of each source.
    T_FLOAT** ppfMixInDcgen;
    T_FLOAT** ppfMixInChirpgen;
    T_FLOAT** ppfMixInSinegen;
    T_FLOAT** ppfMixInWaveread;
    T_FLOAT** ppfMixInNoise;
    T_FLOAT** ppfMixInTriggen;
    T_FLOAT** ppfMixInColoredNoise;
    T_FLOAT** ppfMixIn;                // [iNumChannelsMixIn][iFrameshift]
    tTovixAlgCoreCommonMixmatrix* psMixmatrix;
    tTovixAlgCoreCommonWavreader* psWavreader;
    tTovixAlgCoreCommonSiggenSingen* psSingen;
    tTovixAlgCoreCommonBiquad** ppsNoise;  // [iNumChannelsNoise]
    tTovixAlgCoreCommonSiggenDcgen* psDcgen;
    tTovixAlgCoreCommonSiggenTriggen* psTriggen;
    tTovixAlgCoreCommonSiggenChirpgen* psChirpgen;
    tTovixAlgCoreCommonSiggenColoredNoisegen* psColoredNoisegen;
} tTovixAlgCoreCommonSiggen;

typedef struct tTovixAlgCoreCommonSiggenWavreaderControl
{
    T_BOOL bEnabled;    // while set, pbActive is applied every frame
    T_BOOL* pbActive;   // [iNumChannels] wanted on/off of each wave-reader channel
    tTovixAlgCoreCommonWavreader* psWavreader;
    T_INT iNumChannels;
} tTovixAlgCoreCommonSiggenWavreaderControl;

typedef struct tTovixAlgCoreCommonSiggenExternalControl
{
    tTovixAlgCoreCommonSiggenSingenExternalControl* psSingenControl;
    tTovixAlgCoreCommonSiggenDcgenExternalControl* psDcgenControl;
    tTovixAlgCoreCommonSiggenChirpgenExternalControl* psChirpgenControl;
    tTovixAlgCoreCommonSiggenWavreaderControl* psWavreaderControl;
} tTovixAlgCoreCommonSiggenExternalControl;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenGetType();

// pcModuleKey replaces "Siggen" when not empty; pcCaller extends the long
// name.  Null on failure (with a message naming the child that failed).
tTovixAlgCoreCommonSiggen* TovixAlgCoreCommonSiggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey,
                                                        const char* pcCaller, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                        T_INT iNumChannelsOut);
// ppfOut [iNumChannelsOut][iFrameshift]; psControl may be null.
void TovixAlgCoreCommonSiggenProcess(tTovixAlgCoreCommonSiggen* psSiggen,
                                     tTovixAlgCoreCommonSiggenExternalControl* psControl, T_FLOAT** ppfOut);
int TovixAlgCoreCommonSiggenReset(tTovixAlgCoreCommonSiggen* psSiggen);
int TovixAlgCoreCommonSiggenFree(tTovixAlgCoreCommonSiggen* psSiggen);

tTovixAlgCoreCommonSiggenExternalControl* TovixAlgCoreCommonSiggenInitExternalControl(
    tTovixAlgCoreCommonSiggen* psSiggen);
tTovixAlgCoreCommonSiggenWavreaderControl* TovixAlgCoreCommonSiggenInitWavreaderControl(
    tTovixAlgCoreCommonSiggen* psSiggen);
int TovixAlgCoreCommonSiggenFreeExternalControl(tTovixAlgCoreCommonSiggen* psSiggen,
                                                tTovixAlgCoreCommonSiggenExternalControl* psControl);
int TovixAlgCoreCommonSiggenDeactivateExternalControl(tTovixAlgCoreCommonSiggenExternalControl* psControl);

#endif
