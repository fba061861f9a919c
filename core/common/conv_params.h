#ifndef TOVIX_CORE_COMMON_CONV_PARAMS_H
#define TOVIX_CORE_COMMON_CONV_PARAMS_H
// Impulse-response stores of the convolution family.
//
// Every convolution selector owns one store; all engines under it build their
// partitions from the responses, lengths and gains kept here.  Two shapes:
// per channel (channel i filtered by response i) and matrix (one response per
// pair of input i and output j).  A store is a plain struct in its
// selector's memory context ("psParams"), not a module of its own.
//
// Responses come from ".fir" files (an int32 sample count, then that many
// float32 samples, little-endian), read through the float array file reader,
// which checks the count against the file's length before it allocates.
// The full path of a file is the common path immediately followed by the
// configured name; paths of 256 bytes or more are refused with a message
// rather than cut (a cut path could name another file).  A load that fails
// leaves the response and the name that were there before.
//
// Threads.  The responses, lengths, names and the cap belong to the builder
// side (owner init, GUI thread): the processing thread never reads them, the
// engines copy what they need into their own partition sets.  The gains are
// plain scalars that tabs write while processing runs: stored with
// TovixAlgCoreFieldStore, read once per frame with TovixAlgCoreFieldLoad.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum { TOVIX_CONV_NAME_SIZE = 256 };

typedef struct tTovixAlgCoreCommonConvParams
{
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                  // Hz
    T_INT iNumChannels;
    T_INT iMaxFilterLength;               // cap on every stored length, samples; default 1000
    char** ppcImpulseResponseFileName;    // [channels][256] full path of the file last loaded
    T_FLOAT** ppfImpulseResponses;        // [channels] -> own array of the stored samples, or null
    T_INT* piImpulseResponseLengths;      // [channels] stored length (0: none)
    T_INT* piImpulseResponseCropLengths;  // [channels] leading samples dropped at load
    T_INT iCropLengthGlobal;              // dropped from every response in addition
    T_FLOAT* pfGainFactor;                // [channels] linear; written in dB
    char pcCommonPath[TOVIX_CONV_NAME_SIZE];  // folder the names were joined to at init
    tTovixAlgCoreMemManagement* psMemManagement;  // the selector's context; everything lives there
} tTovixAlgCoreCommonConvParams;

typedef struct tTovixAlgCoreCommonConvMatrixParams
{
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumInputs;
    T_INT iNumOutputs;
    T_INT iMaxFilterLength;
    char*** pppcImpulseResponseFileName;  // [inputs][outputs][256]
    T_FLOAT*** pppfImpulseResponses;      // [inputs][outputs] -> own arrays, or null
    T_INT** ppiImpulseResponseLengths;    // [inputs][outputs]
    T_INT** ppiImpulseResponseCropLengths;
    T_INT iCropLengthGlobal;
    T_FLOAT* pfGainFactorInput;           // [inputs] linear
    T_FLOAT* pfGainFactorOutput;          // [outputs] linear
    T_FLOAT** ppfGainFactorInternal;      // [inputs][outputs] linear
    char pcCommonPath[TOVIX_CONV_NAME_SIZE];  // folder the names were joined to at init
    tTovixAlgCoreMemManagement* psMemManagement;
} tTovixAlgCoreCommonConvMatrixParams;

// Parameter sets of the stores (for writers and the round-trip tests; the
// stores are never created through these types): "MaxFilterLength",
// "CropLengthGlobal", "Gain%d" (dB) and "CropLength%d"; matrix:
// "GainInput%d", "GainOutput%d", "GainInternal%dTo%d" (dB) and
// "CropLength%dTo%d"; the third table of each holds the common path
// ("CommonPath", by default the systems folder) and the file names
// ("ImpRes%d", "ImpRes%dTo%d", relative to the common path).  The init
// functions read the names through it, join them with the common path and
// load the files: the store keeps the joined path of the file loaded, not
// the configured name.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvParamsGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvMatrixParamsGetType();

// ------------------------------------------------------------ per channel

// Null on allocation failure.  Without a configuration every channel loads
// "dirac.fir" from the systems folder.  A load that fails leaves the channel
// without a response (length 0); init still succeeds.
tTovixAlgCoreCommonConvParams* TovixAlgCoreCommonConvParamsInit(tTovixAlgCoreMemManagement* psMem,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels);
// Loads, crops and stores one response.  0, or -1 (bad channel, name too
// long, file missing, unreadable or without samples; nothing changed).
int TovixAlgCoreCommonConvParamsLoadImpulseResponse(tTovixAlgCoreCommonConvParams* psParams, T_INT iChannel,
                                                    const char* pcFileName);
// Stores a copy of the first min(count, cap) samples.  0, -1 for a bad
// channel, or the allocator's error (the previous response stays).
int TovixAlgCoreCommonConvParamsSetImpulseResponse(tTovixAlgCoreCommonConvParams* psParams, T_INT iChannel,
                                                   const T_FLOAT* pfSamples, T_INT iCount);
// 0, or -1 after "Convolution: Channel index exceeds valid range." (level 2).
int TovixAlgCoreCommonConvParamsCheckChannel(const tTovixAlgCoreCommonConvParams* psParams, T_INT iChannel);
int TovixAlgCoreCommonConvParamsFree(tTovixAlgCoreCommonConvParams* psParams);
// Longest stored response (0 when none).
T_INT TovixAlgCoreCommonConvParamsMaxLength(const tTovixAlgCoreCommonConvParams* psParams);

// ----------------------------------------------------------------- matrix

// Without a configuration: "dirac.fir" where input and output numbers are
// equal, "zeros.fir" elsewhere.
tTovixAlgCoreCommonConvMatrixParams* TovixAlgCoreCommonConvMatrixParamsInit(tTovixAlgCoreMemManagement* psMem,
                                                                            const tTovixAlgCoreConfig* psConfig,
                                                                            const char* pcPrefix, T_INT iFrameshift,
                                                                            T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                            T_INT iNumOutputs);
int TovixAlgCoreCommonConvMatrixParamsLoadImpulseResponse(tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                          T_INT iInput, T_INT iOutput, const char* pcFileName);
int TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                         T_INT iInput, T_INT iOutput, const T_FLOAT* pfSamples,
                                                         T_INT iCount);
int TovixAlgCoreCommonConvMatrixParamsCheckPair(const tTovixAlgCoreCommonConvMatrixParams* psParams, T_INT iInput,
                                                T_INT iOutput);
int TovixAlgCoreCommonConvMatrixParamsFree(tTovixAlgCoreCommonConvMatrixParams* psParams);
// Longest stored response of input i over all its outputs (i < 0: of all pairs).
T_INT TovixAlgCoreCommonConvMatrixParamsMaxLength(const tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                  T_INT iInput);

// ------------------------------------------- shared by the two selectors

// The start of a selector's init: the module under its node name and
// description; nullptr, with a message when bValid (frameshift and channel
// counts usable) is false.
template <typename T>
T* TovixAlgCoreCommonConvCreate(bool bValid, const tTovixAlgCoreModuleType* psType,
                                tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                T_INT iFrameshift, T_FLOAT fSampleRate, const char* pcNodeName,
                                const char* pcDescription)
{
    if (!bValid)
    {
        TovixAlgCoreMessage("Convolution: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    return TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcNodeName,
                                       pcDescription);
}

// The key prefix of a selector's keys and store: pcPrefix (null for none)
// followed by the selector's module key.
void TovixAlgCoreCommonConvKeyPrefix(char* pcKey, int iSize, const char* pcPrefix,
                                     const tTovixAlgCoreMemManagement* psMem);

#endif
