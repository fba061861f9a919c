#ifndef TOVIX_CORE_COMMON_NOISEEST_H
#define TOVIX_CORE_COMMON_NOISEEST_H
// Noise estimation selector: the module other families embed for a noise
// estimate per channel and subband.  It builds the schemes its caller permits
// and the configuration enables (basic, basic extended, advanced, advanced
// robust), runs the active one every frame and publishes that scheme's
// smoothed magnitudes and noise estimates [C][K] through ppfSmoothedMag and
// ppfNoiseEstMag (read them after a process call), and through the
// one-element arrays pppfSmoothedMag / pppfNoiseEstMag whose element always
// names the active arrays (for plot registrations and other references kept
// across a switch).
//
// Only a scheme the selector can process can be active: basic, advanced or
// advanced robust.  The basic extended scheme is built, reset and freed when
// enabled, but the selector has no input for its second spectrum, so it is
// never active; a configured type without a scheme falls back with a
// warning, and init fails when no scheme can be active.
//
// Switching (TovixAlgCoreCommonNoiseestSetType) may be asked for from any
// thread, for example a tab while processing runs.  The request is taken
// over at the next frame boundary (the top of the next process call or a
// reset): there the current smoothed magnitudes and estimates are copied into
// the new scheme when asked, and the published pointers change.  The
// processing thread never waits for it; a newer request replaces one not yet
// taken over.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonNoiseestBasic;
struct tTovixAlgCoreCommonNoiseestBasicExtended;
struct tTovixAlgCoreCommonNoiseestAdvanced;
struct tTovixAlgCoreCommonNoiseestAdvancedRobust;

enum TovixAlgCoreCommonNoiseestType
{
    NOISEEST_BASIC = 0,
    NOISEEST_BASIC_EXTENDED = 1,
    NOISEEST_ADVANCED = 2,
    NOISEEST_ADVANCED_ROBUST = 3
};

typedef struct tTovixAlgCoreCommonNoiseest
{
    T_BOOL bActive;                // for the callers; the selector does not look at it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;           // fs, Hz
    T_INT iNumSubbands;            // K
    T_INT iFrameshift;             // R
    T_INT iNumChannels;            // C
    T_BOOL bSmoothedMagnitude;     // the basic scheme smooths, and smoothed magnitudes are published
    T_BOOL bBasicAllowed;          // the caller's permissions
    T_BOOL bBasicExtendedAllowed;
    T_BOOL bAdvancedAllowed;
    T_BOOL bAdvancedRobustAllowed;
    T_BOOL bEnabledBasic;          // built (permitted and configured)
    T_BOOL bEnabledBasicExtended;
    T_BOOL bEnabledAdvanced;
    T_BOOL bEnabledAdvancedRobust;
    T_INT eActiveType;             // TovixAlgCoreCommonNoiseestType; written by the processing side only
    T_FLOAT** ppfSmoothedMag;      // active scheme's smoothed magnitudes [C][K] (null without the stage)
    T_FLOAT** ppfNoiseEstMag;      // active scheme's estimates [C][K]
    T_FLOAT*** pppfSmoothedMag;    // [1]: ppfSmoothedMag
    T_FLOAT*** pppfNoiseEstMag;    // [1]: ppfNoiseEstMag
    struct tTovixAlgCoreCommonNoiseestBasic* psBasic;
    struct tTovixAlgCoreCommonNoiseestBasicExtended* psBasicExtended;
    struct tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced;
    struct tTovixAlgCoreCommonNoiseestAdvancedRobust* psAdvancedRobust;
    // Switch requested and not yet taken over: -1, or the type plus
    // TOVIX_NOISEEST_SWITCH_COPY when the arrays are carried over.  Atomic
    // accesses only.
    T_INT iPendingSwitch;
    // Warnings of processing entries that cannot run the active scheme.
    tTovixAlgCoreMessageLimiter sLimiter;
} tTovixAlgCoreCommonNoiseest;

enum
{
    TOVIX_NOISEEST_SWITCH_COPY = 0x100
};

// Key "Noiseest" (the infix when not empty); parameters "Active%sNoiseest",
// "Enabled%sNoiseestBasic", ..., "%sNoiseestActiveType" with %s the infix.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestGetType();

// The infix names this instance ("SigenhMicsigenh", ...): it is the node's
// key and part of every configuration key; the basic scheme reads its keys
// under infix + "NoiseestBasic", the advanced robust under infix +
// "NoiseestAdvancedRobust".  Null on failure, also when no scheme that can be
// active is enabled.
tTovixAlgCoreCommonNoiseest* TovixAlgCoreCommonNoiseestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig, const char* pcInfix,
                                                            T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                            T_INT iFrameshift, T_INT iNumChannels,
                                                            T_BOOL bSmoothedMagnitude, T_BOOL bBasicAllowed,
                                                            T_BOOL bBasicExtendedAllowed, T_BOOL bAdvancedAllowed,
                                                            T_BOOL bAdvancedRobustAllowed);
// One frame of the active scheme on complex spectra [C][K] (basic, advanced,
// advanced robust), inside the selector's profiler record.
void TovixAlgCoreCommonNoiseestProcess(tTovixAlgCoreCommonNoiseest* psNoiseest, tTovixAlgCoreComplex** ppcSpectra);
// One frame on magnitudes [C][K] (basic, advanced robust).
void TovixAlgCoreCommonNoiseestProcessMagnitude(tTovixAlgCoreCommonNoiseest* psNoiseest, T_FLOAT** ppfMagnitude);
// One frame on magnitudes the caller has smoothed [C][K] (basic, advanced robust).
void TovixAlgCoreCommonNoiseestProcessSmoothed(tTovixAlgCoreCommonNoiseest* psNoiseest, T_FLOAT** ppfSmoothedMag);
// Asks for scheme eType from the next frame boundary on, carrying the
// current smoothed magnitudes and estimates over when bCopy is set.  A type
// that cannot be active is refused with a warning.  Always 0.
int TovixAlgCoreCommonNoiseestSetType(tTovixAlgCoreCommonNoiseest* psNoiseest, T_INT eType, T_BOOL bCopy);
// The frame boundary: takes over a switch requested since the last one.
// Processing thread, or while no frame runs.  Every processing entry and the
// reset begin with it; an owner that reads the published arrays before it
// processes the frame may call it first.
void TovixAlgCoreCommonNoiseestBeginFrame(tTovixAlgCoreCommonNoiseest* psNoiseest);
// The active type, or the requested one while a switch waits for the next
// frame boundary (any thread).
T_INT TovixAlgCoreCommonNoiseestGetActiveType(const tTovixAlgCoreCommonNoiseest* psNoiseest);
// Takes over a waiting switch, then resets the built schemes (basic, basic
// extended, advanced, advanced robust) and stops at the first failure,
// returning its result; 0 otherwise.
int TovixAlgCoreCommonNoiseestReset(tTovixAlgCoreCommonNoiseest* psNoiseest);
int TovixAlgCoreCommonNoiseestFree(tTovixAlgCoreCommonNoiseest* psNoiseest);

#endif
