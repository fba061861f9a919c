#ifndef TOVIX_CORE_MEDSIGPRO_OPMENHANCEMENT_H
#define TOVIX_CORE_MEDSIGPRO_OPMENHANCEMENT_H
// OPM enhancement: splits its input channels (optically pumped magnetometers
// among the medical inputs) into a pass-through group and the groups of the
// active shielding and of the QZFM enhancement, and runs them.
//
// The active shielding is a slow feedback control: per frame the means of
// the sensors' medical channels and of the reference channels give an error
// per sensor and reference axis (weighted by the reference's share of the
// reference norm), an incremental PI step turns it into an actuation, and
// each pair of compensation outputs ramps over the frame from the previous
// target to actuation x output weight.  Sensor s drives the outputs
// s*K .. s*K + K - 1 (K outputs per sensor).
//
// The QZFM enhancement only reserves its channel groups.
//
// Configuration "opm_enhancement.ini" (empty prefix): "bOpmEnhancementActive",
// "bInputSignalSelectionEnabled", "bActiveShieldingEnabled",
// "bQzfmEnhancementEnabled", the four group counts; the active shielding's
// "bActiveShieldingActive", "iNumberOfActiveShieldedSensors" (read, then
// derived), "iNumberOfInputChannelsPerActiveShieldedSensor",
// "iNumberOfOutputChannelsPerActiveShieldedSensor", "fControlTargetValue",
// "fProportionalControlConstant", "fIntegralControlConstant" (0, 0.001, 0.0001),
// "pbSensorMeasuresTotalField_sensor<i>", "ppfOutputWeights_sensor<i>_channel<j>";
// the QZFM enhancement's "bQzfmEnhancementActive", "iNumberOfQzfmSensors",
// "iNumberOfMedicalChannelsPerSensor", "iNumberOfStatusChannelsPerSensor".
// The selection reads its keys behind "OpmEnhancementInputSignalSelection".
//
// Threads.  The tab writes the three control constants, the total-field
// flags and the output weights while frames run; each is read once per frame.
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproOpmenhancementActiveshielding
{
    T_BOOL bActive;  // "bActiveShieldingActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMedicalInput;
    T_INT iNumReferenceInput;
    T_INT iNumOutput;
    T_INT iNumberOfActiveShieldedSensors;                   // derived at init
    T_INT iNumberOfInputChannelsPerActiveShieldedSensor;    // P
    T_INT iNumberOfOutputChannelsPerActiveShieldedSensor;   // K
    T_BOOL* pbSensorMeasuresTotalField;  // [sensors]
    T_FLOAT fControlTargetValue;
    T_FLOAT fProportionalControlConstant;
    T_FLOAT fIntegralControlConstant;
    T_FLOAT fReferenceNorm;
    T_FLOAT* pfMeanMedicalInput;     // [medical inputs]
    T_FLOAT* pfMeanReferenceInput;   // [reference inputs]
    T_FLOAT* pfErrorWeights;         // [reference inputs]
    T_FLOAT** ppfErrorValues;              // [sensors][reference inputs]
    T_FLOAT** ppfWeightedErrorValues;
    T_FLOAT** ppfPreviousErrorValues;
    T_FLOAT** ppfPreviousActuationValues;
    T_FLOAT** ppfActuationValues;
    T_FLOAT** ppfOutputWeights;            // [sensors][K], default 1
    T_FLOAT* pfPreviousOutputTargetValues;  // [outputs]
    T_FLOAT* pfOutputTargetValues;          // [outputs]
    T_FLOAT** ppfInputSignal;   // [medical inputs][F] (display)
    T_FLOAT** ppfOutputSignal;  // [outputs][F] (display)
    T_FLOAT* pfSignalDummy;     // [F]
    T_BOOL* pbFrameTotalField;  // [sensors] the flags as read at the top of the frame
} tTovixAlgCoreMedsigproOpmenhancementActiveshielding;

typedef struct tTovixAlgCoreMedsigproOpmenhancementQzfm
{
    T_BOOL bActive;  // "bQzfmEnhancementActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMedical;
    T_INT iNumStatus;
    T_INT iNumberOfQzfmSensors;
    T_INT iNumberOfMedicalChannelsPerSensor;
    T_INT iNumberOfStatusChannelsPerSensor;
    T_FLOAT** ppfInputSignal;  // [medical channels][F]
} tTovixAlgCoreMedsigproOpmenhancementQzfm;

typedef struct tTovixAlgCoreMedsigproOpmenhancement
{
    T_BOOL bActive;  // "bOpmEnhancementActive", default off
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumInput;
    T_INT iNumMedicalInput;  // pass-through channels, at most iNumInput
    T_INT iNumOutput;        // compensation outputs
    T_INT iNumberOfMedicalInputChannelsForActiveShielding;
    T_INT iNumberOfReferenceInputChannelsForActiveShielding;
    T_INT iNumberOfMedicalInputChannelsForQzfmEnhancement;
    T_INT iNumberOfStatusInputChannelsForQzfmEnhancement;
    T_BOOL bInputSignalSelectionEnabled;
    T_BOOL bActiveShieldingEnabled;
    T_BOOL bQzfmEnhancementEnabled;
    T_FLOAT** ppfMedicalInputSignal;                      // [iNumMedicalInput][F] (not used by the processing)
    T_FLOAT** ppfMedicalInputSignalForActiveShielding;    // [group][F]
    T_FLOAT** ppfReferenceInputSignalForActiveShielding;
    T_FLOAT** ppfMedicalInputSignalForQzfmEnhancement;
    T_FLOAT** ppfStatusInputSignalForQzfmEnhancement;
    tTovixAlgCoreCommonSigsel* psInputSignalSelection;
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psActiveshielding;
    tTovixAlgCoreMedsigproOpmenhancementQzfm* psQzfm;
    T_FLOAT** apppfSelOut[5];
} tTovixAlgCoreMedsigproOpmenhancement;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproOpmenhancementGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproOpmenhancementActiveshieldingGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproOpmenhancementQzfmGetType();

tTovixAlgCoreMedsigproOpmenhancement* TovixAlgCoreMedsigproOpmenhancementInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumInput, T_INT iNumMedicalInput, T_INT iNumOutput);
// ppfIn [iNumInput][F]; ppfMedicalOut [iNumMedicalInput][F]; ppfOut [iNumOutput][F].
void TovixAlgCoreMedsigproOpmenhancementProcess(tTovixAlgCoreMedsigproOpmenhancement* ps, T_FLOAT** ppfIn,
                                                T_FLOAT** ppfMedicalOut, T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproOpmenhancementReset(tTovixAlgCoreMedsigproOpmenhancement* ps);
int TovixAlgCoreMedsigproOpmenhancementFree(tTovixAlgCoreMedsigproOpmenhancement* ps);

// A per-sensor count below 1 or more outputs per sensor than two per
// reference channel leave the module inactive with a warning (no sensor).
tTovixAlgCoreMedsigproOpmenhancementActiveshielding* TovixAlgCoreMedsigproOpmenhancementActiveshieldingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedicalInput,
    T_INT iNumReferenceInput, T_INT iNumOutput);
// ppfMedical [medical inputs][F], ppfReference [reference inputs][F], ppfOut [outputs][F].
void TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps, T_FLOAT** ppfMedical, T_FLOAT** ppfReference,
    T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproOpmenhancementActiveshieldingReset(tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps);
int TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps);

tTovixAlgCoreMedsigproOpmenhancementQzfm* TovixAlgCoreMedsigproOpmenhancementQzfmInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedical,
    T_INT iNumStatus);
int TovixAlgCoreMedsigproOpmenhancementQzfmFree(tTovixAlgCoreMedsigproOpmenhancementQzfm* ps);

#endif
