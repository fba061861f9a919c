#ifndef TOVIX_CORE_COMMON_LPCWAH_H
#define TOVIX_CORE_COMMON_LPCWAH_H
// LPC wah-wah of the audio-effects channel strip: each channel is filtered by
// a cascade of all-pole sections g / ((1 - p z^-1)(1 - p* z^-1)) whose poles
// and gain are interpolated bilinearly between prototype filters (the LP
// filters of vowels) on a D1 x D2 grid, the vowel space.  Moving the
// position (x, y) while the signal runs gives the wah effect.
//
// Threads.  SetPosition runs on the GUI thread; it writes the cascade's
// editing tables and publishes them as one set, which the processing thread
// takes over at its next frame boundary, so a frame is never filtered with a
// mix of old and new sections.
#include "core/common/biquad.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum { TOVIX_LPCWAH_NAME_LENGTH = 8 };  // vowel-name slot, terminator included

typedef struct tTovixAlgCoreCommonLpcwah
{
    T_BOOL bActive;                         // key "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;                    // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iNumPoles;                        // poles per prototype, >= 2
    T_INT iVowelspaceDim1;                  // D1, y direction, >= 1
    T_INT iVowelspaceDim2;                  // D2, x direction, >= 1
    tTovixAlgCoreComplex*** pppcPrototypePoles;  // [D1][D2][poles]
    T_FLOAT** ppfPrototypeGain;             // [D1][D2] linear
    T_INT iVowelNameLength;                 // TOVIX_LPCWAH_NAME_LENGTH
    char*** pppchVowelName;                 // [D1][D2][8]
    tTovixAlgCoreCommonBiquad* psBiquad;    // iNumPoles / 2 sections
} tTovixAlgCoreCommonLpcwah;

// Parameter sets: the switch and sizes ("Active", "NumPoles",
// "VowelspaceDim1", "VowelspaceDim2"), then the prototypes, keyed with the x
// index first ("Vowelx%dy%dGain", "Vowelx%dy%dName", "Vowelx%dy%dPole%dReal",
// "Vowelx%dy%dPole%dImag"), all under the prefix.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonLpcwahGetType();

tTovixAlgCoreCommonLpcwah* TovixAlgCoreCommonLpcwahInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfFrame [channels][frameshift], filtered in place.
T_FLOAT TovixAlgCoreCommonLpcwahProcess(tTovixAlgCoreCommonLpcwah* psLpcwah, T_FLOAT** ppfFrame);
int TovixAlgCoreCommonLpcwahReset(tTovixAlgCoreCommonLpcwah* psLpcwah);
int TovixAlgCoreCommonLpcwahFree(tTovixAlgCoreCommonLpcwah* psLpcwah);
// Loads the filter of position y (0 .. D1-1) and x (0 .. D2-1), each limited
// to the space.  0.
int TovixAlgCoreCommonLpcwahSetPosition(tTovixAlgCoreCommonLpcwah* psLpcwah, T_FLOAT fY, T_FLOAT fX);

#endif
