#ifndef TOVIX_CORE_AMBSIM_AMBSIM_SHARED_H
#define TOVIX_CORE_AMBSIM_AMBSIM_SHARED_H
// What the ambience simulation's modules share.
#include <cstdio>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// What the modules that work on the spectra of one FFT size hold first, in
// this order; a module's struct derives from it and adds its own fields.
typedef struct tTovixAlgCoreAmbsimSpectralHead
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFftSize;
    T_INT iNumBins;       // iFftSize / 2 + 1
} tTovixAlgCoreAmbsimSpectralHead;

// Creates a module that works on spectra of iFftSize (TovixAlgCoreModuleCreate
// under the key pcKey) and sets its FFT size and bin count.  Null on failure.
template <typename T>
T* TovixAlgCoreAmbsimSpectralCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                                    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                    T_INT iFftSize, const char* pcKey)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iFftSize / 2 + 1;
    return ps;
}

// Filter types of the filterbanks' emphasis sections (the biquad's table).
enum
{
    TOVIX_AMBSIM_PREEMPHASIS_TYPE = 7,
    TOVIX_AMBSIM_DEEMPHASIS_TYPE = 8
};

// A floor of magnitudes before they are taken in dB (-400 dB), so that
// silence never gives -inf into a smoothing.
const T_FLOAT kTovixAmbsimLogFloor = 1e-20f;

// Key prefix of a sub-module: the parent's prefix followed directly by the
// module key ("Ambsim" + "Siggen"); null parts count as empty.
enum { TOVIX_AMBSIM_PREFIX_SIZE = 128 };
inline void TovixAlgCoreAmbsimJoinPrefix(char* pcOut, const char* pcPrefix, const char* pcKey)
{
    std::snprintf(pcOut, TOVIX_AMBSIM_PREFIX_SIZE, "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                  pcKey != nullptr ? pcKey : "");
}

// Channels grouped in index order: n channels into g groups, each of n / g
// channels, the first n mod g groups one more.  Group iGroup starts at
// channel *piFirst and holds *piCount channels (0 when n < g leaves it
// empty).  g must be at least 1.
inline void TovixAlgCoreAmbsimGroup(int n, int g, int iGroup, int* piFirst, int* piCount)
{
    const int iBase = n / g;
    const int iExtra = n % g;
    *piCount = iBase + (iGroup < iExtra ? 1 : 0);
    *piFirst = iGroup * iBase + (iGroup < iExtra ? iGroup : iExtra);
}

// Sizes the calibration's modules can work with: a frame shift of at least
// 1, an FFT at least that long, a positive sample rate, no negative counts
// and no more subwoofers than loudspeakers.
inline bool TovixAlgCoreAmbsimSizesValid(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumMic,
                                         T_INT iNumLsp, T_INT iNumSub)
{
    return iFrameshift >= 1 && iFftSize >= iFrameshift && fSampleRate > 0.0f && iNumMic >= 0 && iNumSub >= 0 &&
           iNumLsp >= iNumSub;
}

// The start of the Init of one of the calibration's modules: the sizes
// checked, the key prefix (the parent's prefix and the key) made in
// acPrefix [TOVIX_AMBSIM_PREFIX_SIZE], the module created under its key with
// its FFT sizes and its table's defaults.  Null when the sizes do not fit or
// the module cannot be created.
template <typename T>
T* TovixAlgCoreAmbsimCalibModuleCreate(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                                       tTovixAlgCoreMemManagement* psMemParent,
                                       tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                       const char* pcPrefix, char* acPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
                                       T_INT iFftSize, T_INT iNumMic, T_INT iNumLsp, T_INT iNumSub)
{
    if (!TovixAlgCoreAmbsimSizesValid(iFrameshift, fSampleRate, iFftSize, iNumMic, iNumLsp, iNumSub))
        return nullptr;
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    T* ps = TovixAlgCoreAmbsimSpectralCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                iFftSize, pcKey);
    if (ps != nullptr)
        TovixAlgCoreParamTableSetDefaults(psTable, ps, iFrameshift, fSampleRate);
    return ps;
}

// The smoothing keys of the signal generation and the equaliser: an order
// other than 1 or 2 becomes 2, a lin/log switch other than 0 or 1 becomes 0,
// each with its warning.
inline void TovixAlgCoreAmbsimCheckSmoothingKeys(T_INT* piOrder, T_INT* piLinOrLog)
{
    if (*piOrder < 1 || *piOrder > 2)
    {
        TovixAlgCoreMessage("The smoothing order is not within the given range! Set smoothing order to 2.",
                            TOVIX_MESSAGE_WARNING);
        *piOrder = 2;
    }
    if (*piLinOrLog < 0 || *piLinOrLog > 1)
    {
        TovixAlgCoreMessage("The parameter iTimeSmoothingLinOrLog should be either 0 or 1! Set to 0.",
                            TOVIX_MESSAGE_WARNING);
        *piLinOrLog = 0;
    }
}

#endif
