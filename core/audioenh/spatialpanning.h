#ifndef TOVIX_CORE_AUDIOENH_SPATIALPANNING_H
#define TOVIX_CORE_AUDIOENH_SPATIALPANNING_H
// Spatial panning: time-domain sources placed in a room with loudspeakers.
// Every frame each source is played by its two nearest loudspeakers with
// weights proportional to the inverse distances, normalised to sum 1.  The
// source positions glide towards their targets by a first-order smoothing
// per frame (pos += fSmooth * (target - pos)).  Positions are x, y, z in m.
//
// Configuration "spatial_panning.ini" (read by the init from the
// configuration folder, empty prefix): "fSmooth" (rate in dB/s, stored as a
// per-frame constant; absent: 0.5), "eRoom", "pfRoomDim%d", "ppfLspPos%d%d"
// and "ppfSourcePos%d%d" (loudspeaker or source, then coordinate 0..2).
//
// Threads.  The tab writes a target triple through SetTarget on the GUI
// thread: it stores the triple in ppfSourcePosNew (the builder's view) and
// publishes a copy of all targets through a frame swap, which the
// processing side takes over at the top of its next frame, so a frame sees
// each (x, y, z) whole.  fSmooth, eRoom and bActive are single words
// (relaxed loads once per frame).  ppfSourcePos and ppfGainsNormalized are
// written by the processing side one word at a time (TovixAlgCoreFieldStore)
// and loaded so by the tab and the INI text, for display and saving only.
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Room decorations of the 3-D view (view and INI text only).
enum
{
    TOVIX_SPATIALPANNING_ROOM_NONE = 0,
    TOVIX_SPATIALPANNING_ROOM_NOTAUFNAHME = 1,
    TOVIX_SPATIALPANNING_ROOM_GARAGE = 2
};

// Targets as the processing side uses them, built on the GUI thread.
typedef struct tTovixAlgCoreAudioenhSpatialpanningTargets
{
    T_INT iNumSources;
    T_FLOAT* pfTargets;                   // [iNumSources * 3] x, y, z per source, m
} tTovixAlgCoreAudioenhSpatialpanningTargets;

typedef struct tTovixAlgCoreAudioenhSpatialpanning
{
    T_BOOL bActive;                       // the parent runs the process only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;    // created, not used by the process
    T_FLOAT fSampleRate;                  // Hz
    T_INT iFrameshift;                    // samples per frame
    T_INT iNumSources;
    T_INT iNumLoudspeakers;
    T_FLOAT fSmooth;                      // per-frame smoothing constant a, 0..1
    T_FLOAT** ppfLspPos;                  // [iNumLoudspeakers][3] m
    T_FLOAT** ppfSourcePos;               // [iNumSources][3] current (smoothed) positions, m
    T_FLOAT** ppfSourcePosNew;            // [iNumSources][3] targets as the tab set them, m
    T_FLOAT* pfRoomDim;                   // [3] m (view and INI text only)
    T_INT iGuiUpdateInterval;             // frames between two refresh requests: 10
    T_INT eRoom;                          // TOVIX_SPATIALPANNING_ROOM_*
    T_FLOAT** ppfGains;                   // [iNumSources][iNumLoudspeakers] inverse distances, 1/m
    T_FLOAT** ppfGainsNormalized;         // [iNumSources][iNumLoudspeakers] weights applied
    T_FLOAT** ppfDistance;                // [iNumSources][iNumLoudspeakers] m
    T_INT iFrameCounter;                  // frames since the last refresh request
    // The two loudspeakers of each source (-1: none), as the last frame chose them.
    T_INT** ppiNearest;                   // [iNumSources][2]
    T_FLOAT* pfWeights;                   // [iNumLoudspeakers] the weights of the source in hand
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreAudioenhSpatialpanningTargets> sTargetSwap;
} tTovixAlgCoreAudioenhSpatialpanning;

const tTovixAlgCoreModuleType* TovixAlgCoreAudioenhSpatialpanningGetType();

// Null on failure (negative counts, allocation); the parent reports it.
tTovixAlgCoreAudioenhSpatialpanning* TovixAlgCoreAudioenhSpatialpanningInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                            T_INT iNumSources,
                                                                            T_INT iNumLoudspeakers);
// ppfIn [iNumSources][iFrameshift]; ppfOut [iNumLoudspeakers][iFrameshift] written.
void TovixAlgCoreAudioenhSpatialpanningProcess(tTovixAlgCoreAudioenhSpatialpanning* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut);
// Frame counter back to 0; positions, targets and weights stay.  Returns 0.
int TovixAlgCoreAudioenhSpatialpanningReset(tTovixAlgCoreAudioenhSpatialpanning* ps);
// 0 or the deinit error; null accepted.
int TovixAlgCoreAudioenhSpatialpanningFree(tTovixAlgCoreAudioenhSpatialpanning* ps);

// GUI side: the target of source iSource becomes (x, y, z) m; the next frame
// glides towards it.  0, 1 for a source outside the module, -1 when the
// block could not be allocated (the target is then taken with the next
// successful call).
int TovixAlgCoreAudioenhSpatialpanningSetTarget(tTovixAlgCoreAudioenhSpatialpanning* ps, T_INT iSource, T_FLOAT fX,
                                                T_FLOAT fY, T_FLOAT fZ);

// The weights of one source for loudspeaker distances pfDistance[0..iNum-1]
// (m) into pfWeights, as the process computes them: the nearest loudspeaker
// A and the next B (lowest index on ties) get g/(gA + gB) with g = 1/(d +
// 1e-15), the others 0; a single loudspeaker gets 1.  *piA and *piB receive
// the indices (-1 where there is none).
void TovixAlgCoreAudioenhSpatialpanningWeights(const T_FLOAT* pfDistance, T_FLOAT* pfGains, T_FLOAT* pfWeights,
                                               T_INT iNum, T_INT* piA, T_INT* piB);

#endif
