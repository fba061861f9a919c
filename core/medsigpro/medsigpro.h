#ifndef TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_H
#define TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_H
// Medical family top: routes the core's medical inputs, auxiliary
// microphones and the ambience loudspeaker signal of the previous frame
// through its children and forms the medical outputs and the medical
// loudspeaker signal (which the core adds into its auxiliary loudspeakers).
//
// Children, created in this fixed order when their switch is set: signal
// enhancement, logopedics, cardiology, neurology, excitation generator
// ("Siggen"), excitation selection ("Inputsignalsel(e)"), localisation,
// excitation equaliser ("ExcSigEqualizer"), medical output selection
// ("Inputsignalsel(m)"), loudspeaker selection ("Inputsignalsel(l)").  A
// child that fails clears its switch and every later one; the top still
// succeeds.  The logopedic child (core/medsigpro/logo/logo.h)
// gets the ambience module handed to the init.
//
// The cardiology and the neurology (core/medsigpro/neuro/neuro.h) read the
// enhanced medical inputs and write their own medical and loudspeaker
// outputs; the localisation reads the enhanced
// medical inputs and the excitation before equalisation.
//
// Configuration "medsigpro.ini" (empty prefix): "MedicalSignalProcessingActive"
// and the ten switches; the children read their sections behind their keys.
#include "core/common/equalizer_fir.h"
#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/loc_top.h"
#include "core/medsigpro/sigenh.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreSpeechRecognitionResult;

typedef struct tTovixAlgCoreMedsigpro
{
    T_BOOL bActive;  // "MedicalSignalProcessingActive"; the core processes the top only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Child switches (fixed after init; a failed child's switch is cleared).
    T_BOOL bLogoEnabled;
    T_BOOL bCardioEnabled;
    T_BOOL bNeuroEnabled;
    T_BOOL bSigenhEnabled;
    T_BOOL bLocEnabled;
    T_BOOL bExcSigEqEnabled;
    T_BOOL bSigselExcOutEnabled;
    T_BOOL bSigselMedOutEnabled;
    T_BOOL bSigselLspOutEnabled;
    T_BOOL bSiggenEnabled;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumAuxMicIn;
    T_INT iNumMedIn;
    T_INT iNumAuxLspOut;
    T_INT iNumMedOut;
    // Rows x iFrameshift.
    T_FLOAT** ppfMedInEnh;       // [iNumMedIn] enhanced medical inputs
    T_FLOAT** ppfSigenhOut;      // [iNumMedOut]
    T_FLOAT** ppfLogoMedOut;     // [iNumMedOut]
    T_FLOAT** ppfLogoLspOut;     // [iNumAuxLspOut]
    T_FLOAT** ppfCardioMedOut;   // [iNumMedOut]
    T_FLOAT** ppfCardioLspOut;   // [iNumAuxLspOut]
    T_FLOAT** ppfNeuroMedOut;    // [iNumMedOut]
    T_FLOAT** ppfNeuroLspOut;    // [iNumAuxLspOut]
    T_FLOAT** ppfSiggenOut;      // [iNumMedOut]
    T_FLOAT** ppfSigselExcOut;   // [iNumMedOut]
    T_FLOAT** ppfEqOut;          // [iNumMedOut]
    // Children (null when absent).  pvLogo is the tTovixAlgCoreLogo, pvNeuro
    // the tTovixAlgCoreNeuro.
    tTovixAlgCoreMedsigproSigenh* psSigenh;
    void* pvLogo;
    tTovixAlgCoreCardio* psCardio;
    void* pvNeuro;
    tTovixAlgCoreMedsigproLoc* psLoc;
    tTovixAlgCoreCommonEqualizerFir* psExcSigEq;
    tTovixAlgCoreCommonSiggen* psSiggen;
    tTovixAlgCoreCommonSigsel* psSigselExcOut;
    tTovixAlgCoreCommonSigsel* psSigselMedOut;
    tTovixAlgCoreCommonSigsel* psSigselLspOut;
    // Signal tables of the selections.
    T_FLOAT** apppfExcIn[1];
    T_FLOAT** apppfExcOut[1];
    T_FLOAT** apppfMedIn[5];
    T_FLOAT** apppfMedOut[1];
    T_FLOAT** apppfLspIn[3];
    T_FLOAT** apppfLspOut[1];
} tTovixAlgCoreMedsigpro;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproGetType();

// psAmbsim is only handed to the logopedic child.  Null on failure.
tTovixAlgCoreMedsigpro* TovixAlgCoreMedsigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                                  T_INT iNumAuxLspOut, T_INT iNumMedOut,
                                                  struct tTovixAlgCoreAmbsim* psAmbsim);
// ppfAuxMicIn [iNumAuxMicIn][F], ppfMedIn [iNumMedIn][F], ppfAmbsimOut
// [iNumAuxLspOut][F] (previous frame), psRecognition not read; ppfOut
// [iNumAuxLspOut][F] medical loudspeaker signal, ppfMedOut [iNumMedOut][F].
void TovixAlgCoreMedsigproProcess(tTovixAlgCoreMedsigpro* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn,
                                  T_FLOAT** ppfAmbsimOut, struct tTovixAlgCoreSpeechRecognitionResult* psRecognition,
                                  T_FLOAT** ppfOut, T_FLOAT** ppfMedOut);
// 0 or the first non-zero child result.
int TovixAlgCoreMedsigproReset(tTovixAlgCoreMedsigpro* ps);
// 0 or the first failing child's code; null accepted.
int TovixAlgCoreMedsigproFree(tTovixAlgCoreMedsigpro* ps);

// The I/O manager registers itself here (null when it goes): the handle
// reaches the carrier compensation of the ME control branch, which switches
// the analog gain control through it.  Nothing happens when the family
// (null ps), its signal enhancement, the ME chain, the control branch or the
// carrier compensation does not exist.  True when the handle was stored.
bool TovixAlgCoreMedsigproSetIoManagerHandle(tTovixAlgCoreMedsigpro* ps, void* pvIoManager);

#endif
