#ifndef TOVIX_CORE_SYSSIM_MEDICAL_H
#define TOVIX_CORE_SYSSIM_MEDICAL_H
// Medical system simulation: what a biomagnetic sensor array returns for
// the signals the system sends it.  One frame at the medical rate:
//   input selection ("<key>SigselMeIn"): the system's medical outputs into
//     the delta-E excitation voltages, one coil drive per sensor and the
//     nerve trigger (rows of ppfDac, then ppfTrigger);
//   DA converter ("<key>Dac") on ppfDac in place;
//   coil ("<key>Coil"): drives -> additional field ppfAdditionalB;
//   desired field ("<key>SiggenMEDesired") plus the evoked nerve signal
//     ("<key>NerveSiggen", started by a trigger sample above 4);
//   total flux density ppdB = desired + additional, in double precision;
//   mechanical noise ("<key>SiggenMechNoise");
//   sensor simulation ("<key>SenSim", file "syssim_medical_sensim.ini");
//   AD converter ("<key>Adc");
//   output selection ("<key>SigselMeOut"): ME, MI and flux-gate rows of
//     ppfAdc and the desired field into the system's medical inputs.
// A child runs when its enable switch made it at init and its own bActive
// is set; otherwise the frame passes the signal on as each step says below
// (the sensor simulation's output is then the field, the converters'
// output their input, the coil's output its drive).  While the output
// selection does not run the output is zeroed, so no frame is repeated.
//
// "syssim_medical.ini", keys under the module key ("SimMedical"):
// "bActive", the nine enable switches ("bMeDesiredSignalsEnabled", ...,
// default off) and the sensor counts "iNumDeltaeSensors" (2),
// "iNumMfcSensors" (2), "iNumMISensors" (0), "iNumFluxSensors" (0), each
// 0 .. TOVIX_SYSSIM_MEDICAL_MAX_SENSORS (a value outside keeps the default,
// with a warning; more sensors than that in all give the defaults, with a
// warning).  The children read theirs from the same file under
// their own keys.
#include "core/common/nerve_siggen.h"
#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_converters.h"
#include "core/syssim/medical_sensim.h"

enum
{
    TOVIX_SYSSIM_MEDICAL_MAX_SENSORS = 64  // per kind of sensor and in all
};

typedef struct tTovixAlgCoreSyssimMedical
{
    T_BOOL bActive;  // "bActive", default off
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumTriggerChannels;  // 1
    T_INT iNumChannelsIn;       // the system's medical output channels
    T_INT iNumChannelsOut;      // the system's medical input channels
    T_INT iNumSensors;          // flux-gate + MI + ME
    T_INT iNumMeSensors;        // MFC + delta-E
    T_INT iNumDeltaeSensors;
    T_INT iNumMfcSensors;
    T_INT iNumMISensors;
    T_INT iNumFluxSensors;
    T_BOOL bMeDesiredSignalsEnabled;
    T_BOOL bMechNoiseSignalsEnabled;
    T_BOOL bNervSignalsEnabled;
    T_BOOL bSenSimEnabled;
    T_BOOL bSigselMeInEnabled;
    T_BOOL bSigselMeOutEnabled;
    T_BOOL bDacEnabled;
    T_BOOL bAdcEnabled;
    T_BOOL bCoilEnabled;
    T_FLOAT** ppfDesiredB;        // [iNumSensors][F] desired field plus nerve signal
    T_FLOAT** ppfAdditionalB;     // [iNumSensors][F] field of the coil
    T_FLOAT** ppfCoilIn;          // view: rows iNumDeltaeSensors .. of ppfDac
    T_FLOAT** ppfTrigger;         // [iNumTriggerChannels][F]
    T_FLOAT** ppfNerveSignal;     // [iNumSensors][F]
    T_FLOAT** ppfReadOutVoltage;  // view: rows 0 .. of ppfDac
    double** ppdB;                // [iNumSensors][F] total flux density
    T_FLOAT** ppfMechNoise;       // [iNumSensors][F]
    T_FLOAT** ppfMeasured;        // [iNumSensors][F] simulated sensor signals
    T_FLOAT** ppfAdc;             // [iNumSensors][F] after the AD converter
    T_FLOAT** ppfDac;             // [iNumDeltaeSensors + iNumSensors][F] excitations, then coil drives
    tTovixAlgCoreSyssimMedicalSensim* psSenSim;
    tTovixAlgCoreCommonSiggen* psSiggenMEDesired;
    tTovixAlgCoreCommonSiggen* psSiggenMechNoise;
    tTovixAlgCoreCommonSigsel* psSigselMeIn;
    tTovixAlgCoreCommonSigsel* psSigselMeOut;
    tTovixAlgCoreSyssimMedicalAdc* psAdc;
    tTovixAlgCoreSyssimMedicalAdc* psDac;
    tTovixAlgCoreSyssimMedicalCoil* psCoil;
    tTovixAlgCoreCommonNerveSiggen* psNerveSignalGenerator;
} tTovixAlgCoreSyssimMedical;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalGetType();

// pcKey replaces "Simulation"; long name "Simulation (<pcSuffix>)".  Opens
// "syssim_medical.ini" itself.  Null on failure.
tTovixAlgCoreSyssimMedical* TovixAlgCoreSyssimMedicalInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                                          const char* pcSuffix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                          T_INT iNumChannelsOut);
// ppfIn [iNumChannelsIn][F], ppfOut [iNumChannelsOut][F] (written).  The
// caller runs it only while bActive is set.
void TovixAlgCoreSyssimMedicalProcess(tTovixAlgCoreSyssimMedical* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSyssimMedicalReset(tTovixAlgCoreSyssimMedical* ps);
int TovixAlgCoreSyssimMedicalFree(tTovixAlgCoreSyssimMedical* ps);

#endif
