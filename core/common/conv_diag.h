#ifndef TOVIX_CORE_COMMON_CONV_DIAG_H
#define TOVIX_CORE_COMMON_CONV_DIAG_H
// Per-channel convolution selector: owns a per-channel impulse-response
// store, creates the engines its INI section enables (uniform overlap-save,
// non-uniform), runs one of them per frame (overlap-save while it is enabled
// and active, else the non-uniform engine while it is enabled and active,
// else silence) and hands every response change to all engines it created.
//
// Keys: P = the owner's prefix + the selector's key ("Conv" or the node
// name); the store reads under P, each engine under P + its own key.
//
// Threads.  Set, Load and SetMaxFilterLength are builder calls (owner, GUI
// thread; one builder at a time): the store changes and every engine builds
// its new partitions off the processing thread; Process takes them over at
// the next frame boundary.  The active flags (the selector's and its
// engines') are read once per frame; tabs store them with
// TovixAlgCoreFieldStore.
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ols.h"
#include "core/common/conv_params.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonConvDiag
{
    T_BOOL bActive;                            // owners run the selector only while set
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bDeviceSelectable;                  // kept for the GUI
    T_BOOL bConvOlsEnabled;                    // the engine exists (fixed at init)
    T_BOOL bConvNonUniformEnabled;
    T_BOOL bConvFirEnabled;                    // kept and written back; no such engine here
    tTovixAlgCoreCommonConvParams* psParams;
    tTovixAlgCoreCommonConvOls* psConvOls;
    tTovixAlgCoreCommonConvNonuniform* psConvNonuniform;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
} tTovixAlgCoreCommonConvDiag;

// Key "Conv"; parameters "Active", "ConvOlsEnabled", "ConvFirEnabled",
// "ConvNonUniformEnabled", "DeviceSelectable" under P.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvDiagGetType();

// pcNodeName (may be empty) replaces the key "Conv"; pcDescription (may be
// empty) extends the long name "Convolution".  Null when the module or the
// store cannot be created.
tTovixAlgCoreCommonConvDiag* TovixAlgCoreCommonConvDiagInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig,
                                                            const char* pcNodeName, const char* pcDescription,
                                                            const char* pcPrefix, T_INT iFrameshift,
                                                            T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreCommonConvDiagProcess(tTovixAlgCoreCommonConvDiag* psConv, T_FLOAT** ppfInput, T_FLOAT** ppfOutput);
int TovixAlgCoreCommonConvDiagReset(tTovixAlgCoreCommonConvDiag* psConv);
// No processing may run.
int TovixAlgCoreCommonConvDiagFree(tTovixAlgCoreCommonConvDiag* psConv);
// 0 or the first error of the store or an engine.
int TovixAlgCoreCommonConvDiagSetImpulseResponse(tTovixAlgCoreCommonConvDiag* psConv, const T_FLOAT* pfSamples,
                                                 T_INT iCount, T_INT iChannel);
int TovixAlgCoreCommonConvDiagLoadImpulseResponse(tTovixAlgCoreCommonConvDiag* psConv, T_INT iChannel,
                                                  const char* pcFileName);
// The same load, under the name the FIR equaliser's design page calls it by
// (it hands over a file it has just written).
int TovixAlgCoreCommonConvDiagLoadImpulseResponseFile(tTovixAlgCoreCommonConvDiag* psConv, T_INT iChannel,
                                                      const char* pcFileName);
// The store's cap for later loads and sets.
void TovixAlgCoreCommonConvDiagSetMaxFilterLength(tTovixAlgCoreCommonConvDiag* psConv, T_INT iLength);
// Builder side (GUI): the store's view, with the store's channel check.
const T_FLOAT* TovixAlgCoreCommonConvDiagGetImpulseResponse(const tTovixAlgCoreCommonConvDiag* psConv,
                                                            T_INT iChannel);
const char* TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(const tTovixAlgCoreCommonConvDiag* psConv,
                                                                 T_INT iChannel);
T_INT TovixAlgCoreCommonConvDiagGetImpulseResponseLength(const tTovixAlgCoreCommonConvDiag* psConv, T_INT iChannel);

#endif
