#ifndef TOVIX_CORE_COMMON_CONV_MATRIX_H
#define TOVIX_CORE_COMMON_CONV_MATRIX_H
// Matrix convolution selector: inputs x outputs paths over a matrix
// impulse-response store, with four engines that its INI section enables:
// uniform overlap-save (type 0), non-uniform (1), filterbank overlap-add (2)
// and direct-form FIR (3).  The engine of eActiveConvType runs per frame
// while it exists and is active; otherwise the outputs are silent.  Every
// response change goes to all engines created.
//
// Keys, threads: as for the per-channel selector (conv_diag.h).
// eActiveConvType and the active flags are read once per frame.
#include "core/common/conv_fir.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ola.h"
#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef enum tTovixAlgCoreCommonConvType
{
    TOVIX_CONV_TYPE_OLS = 0,
    TOVIX_CONV_TYPE_NONUNIFORM = 1,
    TOVIX_CONV_TYPE_OLA = 2,
    TOVIX_CONV_TYPE_FIR = 3
} tTovixAlgCoreCommonConvType;

typedef struct tTovixAlgCoreCommonConvMatrix
{
    T_BOOL bActive;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bDeviceSelectable;
    T_INT eActiveConvType;                     // tTovixAlgCoreCommonConvType; other values: silence
    T_BOOL bConvOlsCpuEnabled;                 // the engines that exist (fixed at init)
    T_BOOL bConvNonUniformEnabled;
    T_BOOL bConvOlaEnabled;
    T_BOOL bConvFirEnabled;
    tTovixAlgCoreCommonConvMatrixParams* psParams;
    tTovixAlgCoreCommonConvOlsCpu* psConvOlsCpu;
    tTovixAlgCoreCommonConvNonuniformMatrix* psConvNonuniform;
    tTovixAlgCoreCommonConvOla* psConvOla;
    tTovixAlgCoreCommonConvFir* psConvFir;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumInputs;
    T_INT iNumOutputs;
} tTovixAlgCoreCommonConvMatrix;

// Key "Conv"; parameters "Active", "ConvOlsCpuEnabled",
// "ConvNonUniformEnabled", "ConvOlaEnabled", "ConvFirEnabled",
// "DeviceSelectable", "eActiveConvType" under P.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvMatrixGetType();

tTovixAlgCoreCommonConvMatrix* TovixAlgCoreCommonConvMatrixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcNodeName, const char* pcDescription,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                T_INT iNumOutputs);
// ppfInput [inputs][N] (the overlap-save engines scale it in place by the
// input gains), ppfOutput [outputs][N].
void TovixAlgCoreCommonConvMatrixProcess(tTovixAlgCoreCommonConvMatrix* psConv, T_FLOAT** ppfInput,
                                         T_FLOAT** ppfOutput);
int TovixAlgCoreCommonConvMatrixReset(tTovixAlgCoreCommonConvMatrix* psConv);
int TovixAlgCoreCommonConvMatrixFree(tTovixAlgCoreCommonConvMatrix* psConv);
// 0 or the first error of the store or an engine.
int TovixAlgCoreCommonConvMatrixSetImpulseResponse(tTovixAlgCoreCommonConvMatrix* psConv, const T_FLOAT* pfSamples,
                                                   T_INT iCount, T_INT iInput, T_INT iOutput);
int TovixAlgCoreCommonConvMatrixLoadImpulseResponse(tTovixAlgCoreCommonConvMatrix* psConv, T_INT iInput,
                                                    T_INT iOutput, const char* pcFileName);
const T_FLOAT* TovixAlgCoreCommonConvMatrixGetImpulseResponse(const tTovixAlgCoreCommonConvMatrix* psConv,
                                                              T_INT iInput, T_INT iOutput);
const char* TovixAlgCoreCommonConvMatrixGetImpulseResponseFileName(const tTovixAlgCoreCommonConvMatrix* psConv,
                                                                   T_INT iInput, T_INT iOutput);
T_INT TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(const tTovixAlgCoreCommonConvMatrix* psConv, T_INT iInput,
                                                           T_INT iOutput);

#endif
