/*
 * Holds the impulse responses, gains and crop lengths that convolution works from, in two shapes:
 * one response per channel, and one per input/output pair. Static tables describe the parameters,
 * file names and arrays of each store. Init allocates the arrays, sets defaults, reads the
 * settings and only then loads response files, because the length cap and the crops come from
 * those settings. Both shapes load through loadResponse, which calls back into the store's own Set
 * function and so reaches storeResponse, where a response is replaced. Replacing releases the old
 * samples, so a sample pointer taken from a store goes stale at the next successful Set or Load of
 * that slot.
 */
#include "core/common/conv_params.h"

#include <cstdint>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/wavfile.h"

namespace
{

// The short names keep the tables below readable. The count expressions in those tables refer to
// the store as ps, so they follow the store's own channel, input and output counts.
typedef tTovixAlgCoreCommonConvParams tParams;
typedef tTovixAlgCoreCommonConvMatrixParams tMatrixParams;

// Shared by the channel check and the pair check, so the warning does not tell which kind of store
// or which index was refused.
const char* const kIndexMessage = "Convolution: Channel index exceeds valid range.";
const char* const kCropMessage = "Convolution: Impulse response shorter than crop length!";

// ------------------------------------------------------------ per channel

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tParams, iMaxFilterLength, "MaxFilterLength").byDefault(1000).min(1).unit("samples").written("Max Filter Length"),
    TOVIX_PARAM(tParams, iCropLengthGlobal, "CropLengthGlobal").byDefault(0).unit("samples").written("Crop Length Global"),
};
// One gain and one crop per channel. The crop is added to the global crop when a file is loaded,
// so changing it later has no effect on samples already stored.
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tParams, pfGainFactor, "Gain%d", ps->iNumChannels).db().byDefault(0.0).unit("dB").written("Gain %d"),
    TOVIX_PARAM_ARRAY(tParams, piImpulseResponseCropLengths, "CropLength%d", ps->iNumChannels)
        .byDefault(0)
        .written("Crop Length %d")
        .unit("samples"),
};
// The response file of each channel as the file names it (relative to the
// common path); see configuredName.
const tTovixAlgCoreParam kConvParamsNames[] = {
    TOVIX_PARAM(tParams, pcCommonPath, "CommonPath").written("Common Path"),
    TOVIX_PARAM_TEXTS(tParams, ppcImpulseResponseFileName, "ImpRes%d", ps->iNumChannels, TOVIX_CONV_NAME_SIZE)
        .written("ImpRes %d"),
};
// Settings and channels are read as whole tables in Init. The names table is read element by
// element instead, because each name has to be joined with the common path and loaded before it
// may stay in its slot.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Convolution store settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Convolution store channels", kChannels);
const tTovixAlgCoreParamTable kConvParamsNamesTable = TOVIX_PARAM_TABLE("Convolution store file names",
                                                                        kConvParamsNames);
// The full set of tables handed to the module type, names included, although Init does not read
// the names as a table.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kConvParamsNamesTable};

// Arrays allocated and released together with the store. The entry for the responses covers only
// the pointers to them: the samples behind each pointer are allocated by storeResponse and must be
// released by freeResponse before this list is freed.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tParams, pfGainFactor, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tParams, ppcImpulseResponseFileName, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TOVIX_CONV_NAME_SIZE),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tParams, ppfImpulseResponses, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tParams, piImpulseResponseLengths, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tParams, piImpulseResponseCropLengths, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
// Allocation in Init and release in freeArrays both work from this one descriptor, so an array
// added to kArrays is covered by both without further code.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tParams, "Params", "Impulse-response store", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// ----------------------------------------------------------------- matrix

const tTovixAlgCoreParam kMatrixSettings[] = {
    TOVIX_PARAM(tMatrixParams, iMaxFilterLength, "MaxFilterLength").byDefault(1000).min(1).unit("samples").written("Max Filter Length"),
    TOVIX_PARAM(tMatrixParams, iCropLengthGlobal, "CropLengthGlobal").byDefault(0).unit("samples").written("Crop Length Global"),
    TOVIX_PARAM_ARRAY(tMatrixParams, pfGainFactorInput, "GainInput%d", ps->iNumInputs)
        .db()
        .byDefault(0.0)
        .unit("dB")
        .written("Gain Input %d"),
    TOVIX_PARAM_ARRAY(tMatrixParams, pfGainFactorOutput, "GainOutput%d", ps->iNumOutputs)
        .written("Gain Output %d")
        .db()
        .byDefault(0.0)
        .unit("dB"),
};
// Pair parameters are indexed [input][output], and the key carries the numbers in the same order,
// input first.
const tTovixAlgCoreParam kMatrixPairs[] = {
    TOVIX_PARAM_MATRIX(tMatrixParams, ppfGainFactorInternal, "GainInternal%dTo%d", ps->iNumInputs, ps->iNumOutputs)
        .written("Gain Internal %d To %d")
        .db()
        .byDefault(0.0)
        .unit("dB"),
    TOVIX_PARAM_MATRIX(tMatrixParams, ppiImpulseResponseCropLengths, "CropLength%dTo%d", ps->iNumInputs,
                       ps->iNumOutputs)
        .byDefault(0)
        .unit("samples")
        .written("Crop Length %d To %d"),
};
const tTovixAlgCoreParamTable kMatrixSettingsTable = TOVIX_PARAM_TABLE("Convolution matrix store settings",
                                                                       kMatrixSettings);
// The gains of a pair and its crop sit apart from the per-input and per-output gains because they
// need both counts as dimensions.
const tTovixAlgCoreParamTable kMatrixPairsTable = TOVIX_PARAM_TABLE("Convolution matrix store pairs", kMatrixPairs);
const tTovixAlgCoreParam kConvMatrixParamsNames[] = {
    TOVIX_PARAM(tMatrixParams, pcCommonPath, "CommonPath").written("Common Path"),
    TOVIX_PARAM_TEXT_MATRIX(tMatrixParams, pppcImpulseResponseFileName, "ImpRes%dTo%d", ps->iNumInputs,
                            ps->iNumOutputs, TOVIX_CONV_NAME_SIZE)
        .written("ImpRes %d To %d"),
};
const tTovixAlgCoreParamTable kConvMatrixParamsNamesTable = TOVIX_PARAM_TABLE("Convolution matrix store file names",
                                                                              kConvMatrixParamsNames);
const tTovixAlgCoreParamTable* const kMatrixTables[] = {&kMatrixSettingsTable, &kMatrixPairsTable,
                                                        &kConvMatrixParamsNamesTable};

// The first dimension is the input and the second the output throughout; the loops in Init, Free
// and MaxLength depend on that order. As in the channel store, the response entry holds pointers
// only.
const tTovixAlgCoreModuleArray kMatrixArrays[] = {
    TOVIX_MODULE_ARRAY(tMatrixParams, pfGainFactorInput, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY(tMatrixParams, pfGainFactorOutput, TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMatrixParams, ppfGainFactorInternal, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMatrixParams, pppcImpulseResponseFileName, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs), TOVIX_CONV_NAME_SIZE),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tMatrixParams, pppfImpulseResponses, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                                   TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMatrixParams, ppiImpulseResponseLengths, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMatrixParams, ppiImpulseResponseCropLengths, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
};
// Counterpart of kType for the matrix store. The two must not be mixed, since their entries refer
// to fields of different structs.
const tTovixAlgCoreModuleType kMatrixType =
    TOVIX_MODULE_TYPE(tMatrixParams, "Params", "Impulse-response matrix store", TOVIX_MODULE_PROFILER_NONE,
                      kMatrixArrays, TOVIX_MODULE_COUNT(kMatrixArrays), kMatrixTables,
                      TOVIX_MODULE_COUNT(kMatrixTables));

// --------------------------------------------------------------- helpers

// Releases every listed array of a store (last listed first).
void freeArrays(const tTovixAlgCoreModuleType* psType, void* pvStore)
{
    // Counting down from the last index releases in the reverse of the listed order; with no
    // arrays listed the loop body does not run.
    for (int k = psType->iNumArrays - 1; k >= 0; --k)
        TovixAlgCoreModuleFreeArray(psType, pvStore, psType->psArrays[k].pcName);
}

// Replaces one stored response by a copy of iCount samples (capped).  The
// new array is allocated before the old one is released, so an allocation
// failure leaves the previous response.
int storeResponse(T_FLOAT** ppfSlot, T_INT* piLength, T_INT iCap, const T_FLOAT* pfSamples, T_INT iCount,
                  const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    // A negative count is treated as an empty response rather than an error.
    int iLength = iCount < 0 ? 0 : iCount;
    // Longer responses lose their tail: with a cap of 1000, a count of 1500 stores the first 1000
    // samples. A negative cap stores nothing.
    if (iLength > iCap)
        iLength = iCap < 0 ? 0 : iCap;
    // Stays null for a length of zero, so storing an empty response clears the slot and needs no
    // allocation.
    T_FLOAT* pfNew = nullptr;
    if (iLength > 0)
    {
        const int iResult = TovixAlgCoreMemmanAlloc1D(&pfNew, iLength, static_cast<int>(sizeof(T_FLOAT)), pcName,
                                                      psMem);
        // Neither the slot nor its length has been touched yet, which is what keeps the old
        // response valid here.
        if (iResult != 0)
            return iResult;
        // Copying before the old array is released also allows pfSamples to point into the
        // response that is being replaced.
        if (pfSamples != nullptr)
            TovixPalCopy1DFloat(pfSamples, pfNew, iLength);
    }
    // The release needs the size the old array was allocated with, so *piLength may only be
    // overwritten afterwards.
    if (*ppfSlot != nullptr)
        TovixAlgCoreMemmanFree1D(ppfSlot, *piLength, static_cast<int>(sizeof(T_FLOAT)), psMem);
    *ppfSlot = pfNew;
    *piLength = iLength;
    return 0;
}

// Empties one slot. The stored length doubles as the allocation size, so pointer and length have
// to belong together when this is called. An empty slot is accepted and just gets length 0.
void freeResponse(T_FLOAT** ppfSlot, T_INT* piLength, tTovixAlgCoreMemManagement* psMem)
{
    if (*ppfSlot != nullptr)
        TovixAlgCoreMemmanFree1D(ppfSlot, *piLength, static_cast<int>(sizeof(T_FLOAT)), psMem);
    *piLength = 0;
}

// Reads a ".fir" file, drops the leading crop samples and stores the rest
// through pfStore.  The name is taken over only when the response was
// stored.  0, or -1 (nothing changed).
template <typename Store>
int loadResponse(const char* pcFileName, T_INT iCropPair, T_INT iCropGlobal, T_INT iCap,
                 tTovixAlgCoreMemManagement* psMem, char* pcNameSlot, Store pfStore)
{
    // A null name is refused silently, unlike a name that is too long, which is reported.
    if (pcFileName == nullptr)
        return -1;
    // The name has to fit the name slot together with its terminator, hence >=. Testing before the
    // file is read means that a response is not stored under a name that would be cut off.
    if (std::strlen(pcFileName) >= TOVIX_CONV_NAME_SIZE)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Convolution: Impulse response file name too long: %.200s...",
                             pcFileName);
        return -1;
    }
    // Widened to 64 bits before adding, so two large crops cannot overflow. The two crops add up:
    // 100 for the pair and 50 global drop 150 samples. A negative pair crop can offset the global
    // one, but a negative sum counts as 0.
    int64_t iCrop = static_cast<int64_t>(iCropPair) + iCropGlobal;
    if (iCrop < 0)
        iCrop = 0;
    // The samples to be dropped are read on top of the cap, so a long file still fills the cap
    // after cropping: a cap of 1000 and a crop of 150 read up to 1150 samples. The cap counts as
    // at least 1 here.
    int64_t iLimit = static_cast<int64_t>(iCap < 1 ? 1 : iCap) + iCrop;
    // The loader takes an int, so the 64-bit sum is clamped before the cast below.
    if (iLimit > INT32_MAX)
        iLimit = INT32_MAX;
    T_FLOAT* pfSamples = nullptr;
    const int iRead = TovixAlgCoreFloatFileLoad(pcFileName, &pfSamples, static_cast<int>(iLimit), psMem);
    // A file that yields no samples counts as a failure, so the previous response and its name
    // stay in place.
    if (iRead <= 0)
    {
        if (pfSamples != nullptr)
            TovixAlgCoreMemmanFree1D(&pfSamples, iRead > 0 ? iRead : 0, static_cast<int>(sizeof(T_FLOAT)), psMem);
        return -1;
    }
    // A crop that swallows the whole file is a warning, not a failure. With 100 samples read and a
    // crop of 150, the crop becomes 100 and an empty response is stored, replacing the previous
    // one.
    if (iCrop >= iRead)
    {
        TovixAlgCoreMessage(kCropMessage, TOVIX_MESSAGE_WARNING);
        iCrop = iRead;
    }
    // The store callback makes its own copy, so the file buffer remains owned by this function.
    // The count is what is left after the crop, and storeResponse applies the cap again.
    const int iResult = pfStore(pfSamples + iCrop, static_cast<T_INT>(iRead - iCrop));
    // Released from its start and with the full count read, not from the cropped position, and
    // before the result is examined so that both outcomes free it.
    TovixAlgCoreMemmanFree1D(&pfSamples, iRead, static_cast<int>(sizeof(T_FLOAT)), psMem);
    // A failure of the store step, such as an allocator error, is passed on as it is, and the name
    // slot still names the previous response.
    if (iResult != 0)
        return iResult;
    // The slot receives the name exactly as it was passed in. During Init that is the joined path,
    // not the shorter name given in the configuration.
    TovixAlgCoreStringCopy(pcFileName, pcNameSlot, TOVIX_CONV_NAME_SIZE);
    return 0;
}

// The common path of a store (its names table's first entry) into its
// field: the file's under the prefix, else the systems folder.
void readCommonPath(const tTovixAlgCoreParam* psCommon, void* pvStore, char* pcPath,
                    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift,
                    T_FLOAT fSampleRate)
{
    // The fallback is written first and the configuration is read over it. For this to work,
    // pcPath must be the very field of pvStore that psCommon describes. Without a configuration
    // the systems folder stays, or an empty path if none is set.
    const char* pcSystems = TovixAlgCoreGetGlobals()->pcSystemsPath;
    TovixAlgCoreStringCopy(pcSystems != nullptr ? pcSystems : "", pcPath, TOVIX_CONV_NAME_SIZE);
    if (psConfig != nullptr)
        TovixAlgCoreParamReadElement(psCommon, pvStore, pcPrefix, psConfig, iFrameshift, fSampleRate, 0, 0);
}

// Common path + configured name (plain concatenation); false when the joined
// path does not fit (reported).
bool joinPath(const char* pcCommon, const char* pcName, char* pcFull)
{
    // Leaves an empty string behind when the join is refused, instead of whatever the caller's
    // buffer held.
    pcFull[0] = '\0';
    // No separator is inserted, so the common path must bring its own: "ir/" and "dirac.fir" give
    // "ir/dirac.fir", while "ir" gives "irdirac.fir". Using >= leaves room for the terminator.
    if (std::strlen(pcCommon) + std::strlen(pcName) >= TOVIX_CONV_NAME_SIZE)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Convolution: Impulse response file name too long: %.120s%.120s",
                             pcCommon, pcName);
        return false;
    }
    TovixAlgCoreStringCopy(pcCommon, pcFull, TOVIX_CONV_NAME_SIZE);
    TovixAlgCoreStringConcat(pcFull, TOVIX_CONV_NAME_SIZE, pcName);
    return true;
}

// The name element (iRow, iCol) of a names entry gives in the file, or
// pcDefault where the file has none, into pcName (TOVIX_CONFIG_TEXT_SIZE
// bytes).  The entry reads into the element's name slot, which then gets
// its own name back: the slot names the file loaded, and a load that fails
// leaves it.
void configuredName(const tTovixAlgCoreParam* psNames, void* pvStore, char* pcSlot, const char* pcDefault,
                    const char* pcPrefix, const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate,
                    int iRow, int iCol, char* pcName)
{
    // Example: the slot holds "a.fir" and the configuration names "b.fir". Then pcName receives
    // "b.fir" while the slot ends up with "a.fir" again, and changes only once the new file has
    // been loaded.
    char pcKept[TOVIX_CONV_NAME_SIZE];
    TovixAlgCoreStringCopy(pcSlot, pcKept, TOVIX_CONV_NAME_SIZE);
    // The default must be in the slot before the read, because the read leaves the slot alone
    // where the file has no entry.
    TovixAlgCoreStringCopy(pcDefault, pcSlot, TOVIX_CONV_NAME_SIZE);
    if (psConfig != nullptr)
        TovixAlgCoreParamReadElement(psNames, pvStore, pcPrefix, psConfig, iFrameshift, fSampleRate, iRow, iCol);
    // The result has to be taken out before the next line overwrites the slot with the kept name.
    TovixAlgCoreStringCopy(pcSlot, pcName, TOVIX_CONFIG_TEXT_SIZE);
    TovixAlgCoreStringCopy(pcKept, pcSlot, TOVIX_CONV_NAME_SIZE);
}

}  // namespace

// The descriptor has static storage: it is valid for the whole run and is not released by the
// caller.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvParamsGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvMatrixParamsGetType()
{
    return &kMatrixType;
}

// ------------------------------------------------------------ per channel

tTovixAlgCoreCommonConvParams* TovixAlgCoreCommonConvParamsInit(tTovixAlgCoreMemManagement* psMem,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // An empty prefix stands in for null, so the reads below can pass it on as a normal string.
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // A negative count becomes 0, which gives a store without channels: the loading loop does
    // nothing and every channel index is refused.
    if (iNumChannels < 0)
        iNumChannels = 0;
    tParams* ps = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&ps, static_cast<int>(sizeof(tParams)), "psParams", psMem) != 0 || ps == nullptr)
        return nullptr;
    // The memory manager and the channel count must be in place before the arrays are allocated:
    // the array extents are computed from the count, and Free uses both if the allocation fails.
    ps->psMemManagement = psMem;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumChannels = iNumChannels;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // Free checks the response and length arrays for null before walking them, so it can also
        // take a store whose arrays were only partly allocated.
        TovixAlgCoreCommonConvParamsFree(ps);
        return nullptr;
    }
    // Defaults go in before the reads, so that a key absent from the configuration keeps its
    // default.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps);
    // These reads must come before the loading loop, which uses the maximum length, the global
    // crop and the channel crops just read.
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    readCommonPath(&kConvParamsNames[0], ps, ps->pcCommonPath, psConfig, pcPrefix, iFrameshift, fSampleRate);
    const char* pcCommon = ps->pcCommonPath;
    for (int c = 0; c < iNumChannels; ++c)
    {
        char pcName[TOVIX_CONFIG_TEXT_SIZE];
        // A channel without a configured name gets "dirac.fir" under the common path.
        configuredName(&kConvParamsNames[1], ps, ps->ppcImpulseResponseFileName[c], "dirac.fir", pcPrefix, psConfig,
                       iFrameshift, fSampleRate, c, 0, pcName);
        char pcFull[TOVIX_CONV_NAME_SIZE];
        // The result of the load is not examined: a missing or unusable file does not stop Init,
        // so a non-null store does not prove that every channel has a response.
        if (joinPath(pcCommon, pcName, pcFull))
            TovixAlgCoreCommonConvParamsLoadImpulseResponse(ps, c, pcFull);
    }
    return ps;
}

// Gatekeeper for the index of Load and Set. With 2 channels, 0 and 1 pass, while 2, -1 or a null
// store give a warning and -1.
int TovixAlgCoreCommonConvParamsCheckChannel(const tTovixAlgCoreCommonConvParams* psParams, T_INT iChannel)
{
    if (psParams == nullptr || iChannel < 0 || iChannel >= psParams->iNumChannels)
    {
        TovixAlgCoreMessage(kIndexMessage, TOVIX_MESSAGE_WARNING);
        return -1;
    }
    return 0;
}

// The index is checked first because the crop and the name slot are looked up with it before the
// file is opened.
int TovixAlgCoreCommonConvParamsLoadImpulseResponse(tTovixAlgCoreCommonConvParams* psParams, T_INT iChannel,
                                                    const char* pcFileName)
{
    if (TovixAlgCoreCommonConvParamsCheckChannel(psParams, iChannel) != 0)
        return -1;
    tParams* ps = psParams;
    return loadResponse(pcFileName, ps->piImpulseResponseCropLengths[iChannel], ps->iCropLengthGlobal,
                        ps->iMaxFilterLength, ps->psMemManagement, ps->ppcImpulseResponseFileName[iChannel],
                        [ps, iChannel](const T_FLOAT* pf, T_INT n) {
                            // Storing through Set gives loaded files and directly supplied samples
                            // the same cap and the same replacement order.
                            return TovixAlgCoreCommonConvParamsSetImpulseResponse(ps, iChannel, pf, n);
                        });
}

// Takes samples directly: crops are not applied, and the name slot is left alone, so it may still
// name a file loaded earlier. Only the first iMaxFilterLength samples are kept, and a count of 0
// empties the channel. The caller keeps ownership of pfSamples.
int TovixAlgCoreCommonConvParamsSetImpulseResponse(tTovixAlgCoreCommonConvParams* psParams, T_INT iChannel,
                                                   const T_FLOAT* pfSamples, T_INT iCount)
{
    if (TovixAlgCoreCommonConvParamsCheckChannel(psParams, iChannel) != 0)
        return -1;
    return storeResponse(&psParams->ppfImpulseResponses[iChannel], &psParams->piImpulseResponseLengths[iChannel],
                         psParams->iMaxFilterLength, pfSamples, iCount, "ppfImpulseResponses[][]",
                         psParams->psMemManagement);
}

// Accepts null. The order matters: first the samples, which need the pointer and length arrays,
// then those arrays, then the struct itself.
int TovixAlgCoreCommonConvParamsFree(tTovixAlgCoreCommonConvParams* psParams)
{
    if (psParams == nullptr)
        return 0;
    // Copied out because the struct holding this pointer is the last thing released through it.
    tTovixAlgCoreMemManagement* psMem = psParams->psMemManagement;
    if (psParams->ppfImpulseResponses != nullptr && psParams->piImpulseResponseLengths != nullptr)
        for (int c = 0; c < psParams->iNumChannels; ++c)
            freeResponse(&psParams->ppfImpulseResponses[c], &psParams->piImpulseResponseLengths[c], psMem);
    freeArrays(&kType, psParams);
    TovixAlgCoreMemmanFree0D(&psParams, static_cast<int>(sizeof(tParams)), psMem);
    return 0;
}

// Counts samples as stored, that is after crop and cap: a file of 1200 samples with a crop of 150
// and a cap of 1000 counts as 1000. Null and empty stores give 0.
T_INT TovixAlgCoreCommonConvParamsMaxLength(const tTovixAlgCoreCommonConvParams* psParams)
{
    T_INT iMax = 0;
    for (int c = 0; psParams != nullptr && c < psParams->iNumChannels; ++c)
        if (psParams->piImpulseResponseLengths[c] > iMax)
            iMax = psParams->piImpulseResponseLengths[c];
    return iMax;
}

// ----------------------------------------------------------------- matrix

tTovixAlgCoreCommonConvMatrixParams* TovixAlgCoreCommonConvMatrixParamsInit(tTovixAlgCoreMemManagement* psMem,
                                                                            const tTovixAlgCoreConfig* psConfig,
                                                                            const char* pcPrefix, T_INT iFrameshift,
                                                                            T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                            T_INT iNumOutputs)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The two counts are clamped separately; if either one is 0 there are no pairs, and the
    // loading loops do nothing.
    if (iNumInputs < 0)
        iNumInputs = 0;
    if (iNumOutputs < 0)
        iNumOutputs = 0;
    tMatrixParams* ps = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&ps, static_cast<int>(sizeof(tMatrixParams)), "psParams", psMem) != 0 ||
        ps == nullptr)
        return nullptr;
    // Both dimensions must be known before the arrays are allocated and before Free may run on a
    // failed store.
    ps->psMemManagement = psMem;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    if (TovixAlgCoreModuleAllocArrays(&kMatrixType, ps) != 0)
    {
        TovixAlgCoreCommonConvMatrixParamsFree(ps);
        return nullptr;
    }
    // Same sequence as in the channel store: defaults, then reads, then files, because each step
    // builds on the one before.
    TovixAlgCoreParamTableSetDefaults(&kMatrixSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kMatrixPairsTable, ps);
    TovixAlgCoreParamTableRead(&kMatrixSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kMatrixPairsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    readCommonPath(&kConvMatrixParamsNames[0], ps, ps->pcCommonPath, psConfig, pcPrefix, iFrameshift,
                   fSampleRate);
    const char* pcCommon = ps->pcCommonPath;
    for (int i = 0; i < iNumInputs; ++i)
        for (int j = 0; j < iNumOutputs; ++j)
        {
            char pcName[TOVIX_CONFIG_TEXT_SIZE];
            // Where no name is configured, the defaults form an identity pattern: with 2 inputs
            // and 2 outputs, pairs (0,0) and (1,1) use "dirac.fir", and (0,1) and (1,0) use
            // "zeros.fir". Configuring one pair leaves the defaults of the others in force.
            configuredName(&kConvMatrixParamsNames[1], ps, ps->pppcImpulseResponseFileName[i][j],
                           i == j ? "dirac.fir" : "zeros.fir", pcPrefix, psConfig, iFrameshift, fSampleRate, i, j,
                           pcName);
            char pcFull[TOVIX_CONV_NAME_SIZE];
            // A path that is too long or a load that fails skips only this pair; the remaining
            // pairs are still tried.
            if (joinPath(pcCommon, pcName, pcFull))
                TovixAlgCoreCommonConvMatrixParamsLoadImpulseResponse(ps, i, j, pcFull);
        }
    return ps;
}

// Both indices are tested against their own count. With 2 inputs and 4 outputs, (1,3) passes and
// (3,1) is refused, so swapped arguments are caught only when they leave the range.
int TovixAlgCoreCommonConvMatrixParamsCheckPair(const tTovixAlgCoreCommonConvMatrixParams* psParams, T_INT iInput,
                                                T_INT iOutput)
{
    if (psParams == nullptr || iInput < 0 || iInput >= psParams->iNumInputs || iOutput < 0 ||
        iOutput >= psParams->iNumOutputs)
    {
        TovixAlgCoreMessage(kIndexMessage, TOVIX_MESSAGE_WARNING);
        return -1;
    }
    return 0;
}

// Matrix counterpart of the channel load: the pair selects the crop, the name slot and the
// response that are handed to the shared loader.
int TovixAlgCoreCommonConvMatrixParamsLoadImpulseResponse(tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                          T_INT iInput, T_INT iOutput, const char* pcFileName)
{
    if (TovixAlgCoreCommonConvMatrixParamsCheckPair(psParams, iInput, iOutput) != 0)
        return -1;
    tMatrixParams* ps = psParams;
    return loadResponse(pcFileName, ps->ppiImpulseResponseCropLengths[iInput][iOutput], ps->iCropLengthGlobal,
                        ps->iMaxFilterLength, ps->psMemManagement, ps->pppcImpulseResponseFileName[iInput][iOutput],
                        [ps, iInput, iOutput](const T_FLOAT* pf, T_INT n) {
                            return TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(ps, iInput, iOutput, pf, n);
                        });
}

// Replaces the response of one pair, under the same rules as for a channel. It changes only this
// store: spectra that an engine has built from the old samples have to be rebuilt separately.
int TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                         T_INT iInput, T_INT iOutput, const T_FLOAT* pfSamples,
                                                         T_INT iCount)
{
    if (TovixAlgCoreCommonConvMatrixParamsCheckPair(psParams, iInput, iOutput) != 0)
        return -1;
    return storeResponse(&psParams->pppfImpulseResponses[iInput][iOutput],
                         &psParams->ppiImpulseResponseLengths[iInput][iOutput], psParams->iMaxFilterLength, pfSamples,
                         iCount, "pppfImpulseResponses[][]", psParams->psMemManagement);
}

int TovixAlgCoreCommonConvMatrixParamsFree(tTovixAlgCoreCommonConvMatrixParams* psParams)
{
    if (psParams == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = psParams->psMemManagement;
    // Both arrays must exist, since each response is freed with the length recorded for its pair.
    // After a failed allocation in Init either one can be missing.
    if (psParams->pppfImpulseResponses != nullptr && psParams->ppiImpulseResponseLengths != nullptr)
        for (int i = 0; i < psParams->iNumInputs; ++i)
            for (int j = 0; j < psParams->iNumOutputs; ++j)
                freeResponse(&psParams->pppfImpulseResponses[i][j], &psParams->ppiImpulseResponseLengths[i][j],
                             psMem);
    freeArrays(&kMatrixType, psParams);
    TovixAlgCoreMemmanFree0D(&psParams, static_cast<int>(sizeof(tMatrixParams)), psMem);
    return 0;
}

// A negative iInput means all inputs. With stored lengths {100, 300} for input 0 and {50, 20} for
// input 1, the result is 300 for -1 and 50 for 1. An index past the last input matches no row and
// gives 0 without a warning.
T_INT TovixAlgCoreCommonConvMatrixParamsMaxLength(const tTovixAlgCoreCommonConvMatrixParams* psParams, T_INT iInput)
{
    T_INT iMax = 0;
    if (psParams == nullptr)
        return 0;
    for (int i = 0; i < psParams->iNumInputs; ++i)
    {
        if (iInput >= 0 && i != iInput)
            continue;
        for (int j = 0; j < psParams->iNumOutputs; ++j)
            if (psParams->ppiImpulseResponseLengths[i][j] > iMax)
                iMax = psParams->ppiImpulseResponseLengths[i][j];
    }
    return iMax;
}

// Builds the key prefix of a module by appending its module key to the caller's prefix: "Room."
// and "OlsCpu" give "Room.OlsCpu". Nothing is put between the two, and a null prefix counts as
// empty. iSize is the size of the pcKey buffer.
void TovixAlgCoreCommonConvKeyPrefix(char* pcKey, int iSize, const char* pcPrefix,
                                     const tTovixAlgCoreMemManagement* psMem)
{
    TovixAlgCoreFormatString(pcKey, iSize, "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                             TovixAlgCoreMemmanGetModuleKey(psMem));
}
