#ifndef TOVIX_CORE_SYSSIM_MEDICAL_ME_BLOCKS_H
#define TOVIX_CORE_SYSSIM_MEDICAL_ME_BLOCKS_H
// Frame steps shared by the two magnetoelectric sensor models (delta-E and
// MFC): double-precision rows [sensor][sample], R sensors of F samples.
#include "core/common/siggen.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"

// The start of a model's or block's init: its module struct under the key
// pcPrefix, with its sensor count and the defaults of its settings table;
// nullptr when it could not be made.
template <typename T>
T* TovixAlgCoreSyssimMeCreate(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psSettings,
                              tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                              const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcPrefix);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(psSettings, ps);
    return ps;
}

// Loads the module's INI file and reads its settings table under pcPrefix;
// the caller frees the returned list.
template <typename T>
tTovixAlgCoreConfig* TovixAlgCoreSyssimMeReadSettings(const tTovixAlgCoreParamTable* psSettings, T* ps,
                                                      const char* pcPrefix, const char* pcFile)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(pcFile);
    TovixAlgCoreParamTableRead(psSettings, ps, pcPrefix, psList, ps->iFrameshift, ps->fSampleRate);
    return psList;
}

// A block that needs its INI file only for its settings table: made as
// above, the table read from pcFile and every array allocated; nullptr,
// with everything freed, on failure.
template <typename T>
T* TovixAlgCoreSyssimMeCreateFromFile(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psSettings,
                                      tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                      const char* pcPrefix, const char* pcFile, T_INT iFrameshift, T_FLOAT fSampleRate,
                                      T_INT iNumChannels)
{
    T* ps = TovixAlgCoreSyssimMeCreate<T>(psType, psSettings, psMemParent, psProfilerParent, pcPrefix, iFrameshift,
                                          fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreConfigFree(TovixAlgCoreSyssimMeReadSettings(psSettings, ps, pcPrefix, pcFile));
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(psType, ps);
        return nullptr;
    }
    return ps;
}

// Creates a model's block when its enable flag is set, under the key
// pcParentKey + pcSuffix: init(memory, profiler, key, frameshift, sample
// rate, sensors, extra...).  False, with the flag cleared, when the block's
// init failed.
template <typename M, typename T, typename Init, typename... Extra>
bool TovixAlgCoreSyssimMeCreateBlock(M* ps, const char* pcParentKey, T_BOOL* pbEnabled, T** pps, const char* pcSuffix,
                                     Init init, Extra... extra)
{
    if (!*pbEnabled)
        return true;
    char pcChild[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%s%s", pcParentKey, pcSuffix);
    *pps = init(ps->psMemManagement, ps->psProfiler, pcChild, ps->iFrameshift, ps->fSampleRate, ps->iNumChannels,
                extra...);
    if (*pps == nullptr)
        *pbEnabled = 0;
    return *pps != nullptr;
}

// A noise generator of a model: its enable flag, where it goes, the suffix
// of its key and its name in messages.
typedef struct tTovixAlgCoreSyssimMeGenerator
{
    T_BOOL* pbEnabled;
    tTovixAlgCoreCommonSiggen** ppsGen;
    const char* pcSuffix;
    const char* pcCaller;
} tTovixAlgCoreSyssimMeGenerator;

// Creates the generators whose flags are set, each under pcParentKey + its
// suffix with its keys read from psList.  False, with the failed one's flag
// cleared, when one could not be made (those made so far stay for the
// model's teardown).
template <typename M>
bool TovixAlgCoreSyssimMeCreateGenerators(M* ps, const char* pcParentKey, const tTovixAlgCoreConfig* psList,
                                          const tTovixAlgCoreSyssimMeGenerator* psGens, int iNumGens)
{
    for (int k = 0; k < iNumGens; ++k)
    {
        const tTovixAlgCoreSyssimMeGenerator& g = psGens[k];
        if (!*g.pbEnabled)
            continue;
        char pcChild[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%s%s", pcParentKey, g.pcSuffix);
        *g.ppsGen = TovixAlgCoreCommonSiggenInit(ps->psMemManagement, ps->psProfiler, psList, pcChild, g.pcCaller,
                                                 ps->iFrameshift, ps->fSampleRate, ps->iNumChannels);
        if (*g.ppsGen == nullptr)
        {
            *g.pbEnabled = 0;
            return false;
        }
    }
    return true;
}

// Calls read(i, pcSensorKey) for every sensor i of a module file's
// per-sensor keys, whose prefix is the module key followed by the sensor
// index counted from 0 ("<key>0 fBandwidth").
template <typename Read>
void TovixAlgCoreSyssimForEachSensorKey(int iNumChannels, const char* pcPrefix, Read read)
{
    for (int i = 0; i < iNumChannels; ++i)
    {
        char pcSensor[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcSensor, sizeof(pcSensor), "%s%d", pcPrefix, i);
        read(i, static_cast<const char*>(pcSensor));
    }
}

// A block or generator runs while its enable flag (fixed at init) and its own
// bActive byte (switched by its tab at any time) are set.
template <typename T>
bool TovixAlgCoreSyssimBlockRuns(T_BOOL bEnabled, const T* psBlock)
{
    return bEnabled && psBlock != nullptr && TovixAlgCoreFieldLoad(&psBlock->bActive);
}

// Zeroes the generator's float rows, renders one frame into them and adds
// them, widened, to ppd.
void TovixAlgCoreSyssimAddNoise(tTovixAlgCoreCommonSiggen* psGen, T_FLOAT** ppf, double** ppd, int R, int F);

// ppdDst += ppdSrc.
void TovixAlgCoreSyssimAdd2D(double** ppdDst, double* const* ppdSrc, int R, int F);

// A charge amplifier's frame: ppdOut = g ppdIn (the rows may be the same);
// ppdInCopy and ppdOutCopy receive the input and the output.
void TovixAlgCoreSyssimGainFrame(double** ppdIn, double** ppdOut, double g, double** ppdInCopy, double** ppdOutCopy,
                                 int R, int F);

// The end of a model's frame.  On entry ppdOut holds the amplifier noise:
// ppdAmpOut (amplifier output) gains the amplifier noise, ppdOut becomes
// amplifier output + amplifier noise + the incoming coupled electric noise
// (ppdTmp is the work copy), and the coupled-noise rows leave holding
// ppdElecNoise and ppdMechNoise, this model's noise for the next routing.
void TovixAlgCoreSyssimFinishOutput(double** ppdAmpOut, double** ppdTmp, double* const* ppdElecNoise,
                                    double* const* ppdMechNoise, double** ppdOut, double** ppdCoupledElecNoise,
                                    double** ppdCoupledMechNoise, int R, int F);

#endif
