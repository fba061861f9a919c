#ifndef TOVIX_CORE_SYSSIM_MEDICAL_CONVERTERS_H
#define TOVIX_CORE_SYSSIM_MEDICAL_CONVERTERS_H
// The hardware around the simulated magnetic-field sensors: the converter
// (one module type serving as the DA converter "<key>Dac" before the coil
// and the sensors and as the AD converter "<key>Adc" after them) and the
// field coil "<key>Coil".  Both read their keys from "syssim_medical.ini"
// under their own key: "bActive" and, per channel i counted from 0,
// "pbActive<i>", "pfGain<i>" (linear), and for the converter
// "pbAcCoupling<i>", "pfLimitDown<i>", "pfLimitUp<i>", "piBits<i>".
//
// Converter, per active channel i and frame:
//   out = clip(in * pfGain[i] + noise, pfLimitDown[i], pfLimitUp[i]),
// the noise uniform in [-q/2, q/2) with q = (pfLimitUp[i] - pfLimitDown[i]) /
// 2^piBits[i] from the core's shared uniform generator, so that its variance
// is pfVarBitNoise[i] = q^2 / 12 (textbook quantisation noise; the output is
// not snapped to a grid).  Inactive channels give zeros.  The AC-coupling
// flag is kept, read and written with the others; no processing step uses
// it.
//
// Coil: out = in * pfGain[i] per active channel, zeros otherwise.
//
// Threads: the tabs store the per-channel fields while frames run (relaxed
// stores); process reads each once per channel and frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimMedicalAdc
{
    T_BOOL bActive;             // "bActive", true unless the file says otherwise
    T_FLOAT** ppfBitNoise;      // [iNumChannels][iFrameshift] noise of the current frame
    T_INT iFrameshift;
    T_FLOAT fSampleRate;        // Hz
    T_INT iNumChannels;
    T_BOOL* pbActive;           // [iNumChannels] default off
    T_BOOL* pbAcCoupling;       // [iNumChannels] default off; stored only
    T_FLOAT* pfGain;            // [iNumChannels] linear, default 0
    T_FLOAT* pfLimitUp;         // [iNumChannels] default 0
    T_FLOAT* pfLimitDown;       // [iNumChannels] default 0
    T_INT* piBits;              // [iNumChannels] resolution, default 0
    T_FLOAT* pfVarBitNoise;     // [iNumChannels] q^2 / 12 of the last frame (processing side)
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSyssimMedicalAdc;

typedef struct tTovixAlgCoreSyssimMedicalCoil
{
    T_BOOL bActive;             // "bActive", true unless the file says otherwise
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL* pbActive;           // [iNumChannels] default off
    T_FLOAT* pfGain;            // [iNumChannels] linear (field per drive unit), default 0
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSyssimMedicalCoil;

// Ranges the reader checks (a value outside keeps the default, with a
// warning naming it).
enum
{
    TOVIX_SYSSIM_MEDICAL_MAX_BITS = 100
};

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalAdcGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalCoilGetType();

// psConfig: "syssim_medical.ini" or null (defaults).  pcKey: the module key
// ("SimMedicalAdc", "SimMedicalDac").  Null on failure.
tTovixAlgCoreSyssimMedicalAdc* TovixAlgCoreSyssimMedicalAdcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcKey, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfIn / ppfOut [iNumChannels][iFrameshift]; may be the same rows.
void TovixAlgCoreSyssimMedicalAdcProcess(tTovixAlgCoreSyssimMedicalAdc* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSyssimMedicalAdcReset(tTovixAlgCoreSyssimMedicalAdc* ps);
int TovixAlgCoreSyssimMedicalAdcFree(tTovixAlgCoreSyssimMedicalAdc* ps);

tTovixAlgCoreSyssimMedicalCoil* TovixAlgCoreSyssimMedicalCoilInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  const char* pcKey, T_INT iFrameshift,
                                                                  T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreSyssimMedicalCoilProcess(tTovixAlgCoreSyssimMedicalCoil* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSyssimMedicalCoilReset(tTovixAlgCoreSyssimMedicalCoil* ps);
int TovixAlgCoreSyssimMedicalCoilFree(tTovixAlgCoreSyssimMedicalCoil* ps);

#endif
