#ifndef TOVIX_CORE_TOP_EMPTY_FAMILIES_H
#define TOVIX_CORE_TOP_EMPTY_FAMILIES_H

// Entry points of the processing families that the algorithmic core calls
// (audio enhancement, mixer, ambience simulation, evaluation,
// medical and underwater processing, system simulation, dialog system,
// channel transmission, hardware test).
//
// Until a family is built, it is stood in here by an empty family with the
// family's own signature: its init creates the module (memory context,
// profiler record, zeroed struct beginning with bActive = 1), its process
// writes nothing, its reset returns 0 and its free releases everything.
// When a family arrives, its functions and struct replace the ones here and
// its row in the family table (family.cpp) takes the family's header instead.
// Tests that need a family to fail or to write something install a fake row
// in the family table.

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/speechenh.h"  // the speech-enhancement family
#include "core/top/measrec_top.h"  // the measurements and recordings, created by the start-up job

struct tTovixAlgCore;
struct tTovixAlgCoreDeviceparameters;
struct tTovixAlgCoreSpeechRecognitionResult;

// Leading fields shared by the empty families' structs: bActive, context,
// profiler record, frame shift.
#define TOVIX_EMPTY_FAMILY_FIELDS                   \
    T_BOOL bActive;                                 \
    tTovixAlgCoreMemManagement* psMemManagement;    \
    tTovixAlgCoreProfiler* psProfiler;              \
    T_INT iFrameshift

typedef struct tTovixAlgCoreAudioenh { TOVIX_EMPTY_FAMILY_FIELDS; T_INT iNumLspOut; } tTovixAlgCoreAudioenh;
typedef struct tTovixAlgCoreMixer { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreMixer;
typedef struct tTovixAlgCoreAmbsim { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreAmbsim;
typedef struct tTovixAlgCoreSyseval { TOVIX_EMPTY_FAMILY_FIELDS; char pcHtmlResultPath[TOVIX_TEXT_SIZE]; } tTovixAlgCoreSyseval;
typedef struct tTovixAlgCoreMedsigpro { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreMedsigpro;
typedef struct tTovixAlgCoreUwsigpro { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreUwsigpro;
typedef struct tTovixAlgCoreSyssim { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreSyssim;
typedef struct tTovixAlgCoreDialog { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreDialog;
typedef struct tTovixAlgCoreCtcPre { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreCtcPre;
typedef struct tTovixAlgCoreCtcPost { TOVIX_EMPTY_FAMILY_FIELDS; } tTovixAlgCoreCtcPost;
// iTestFrameIndex: -1 while no test runs; the hardware-test tab sets 0 to start one.
typedef struct tTovixAlgCoreHwtest { TOVIX_EMPTY_FAMILY_FIELDS; T_INT iTestFrameIndex; } tTovixAlgCoreHwtest;
// ------------------------------------------------------------ entry points
// Rows are 2-D float arrays [channels][frame shift]; arguments as the core
// passes them (see family.cpp).

tTovixAlgCoreAudioenh* TovixAlgCoreAudioenhInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAudioIn,
                                                T_INT iNumStdMicIn, T_INT iNumStdLspOut);
void TovixAlgCoreAudioenhProcess(tTovixAlgCoreAudioenh* ps, T_FLOAT** ppfAudioIn, T_FLOAT** ppfMic, T_FLOAT** ppfOut);
int TovixAlgCoreAudioenhReset(tTovixAlgCoreAudioenh* ps);
int TovixAlgCoreAudioenhFree(tTovixAlgCoreAudioenh* ps);

tTovixAlgCoreMixer* TovixAlgCoreMixerInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAudioIn,
                                          T_INT iNumSpeechenhOut, T_INT iNumAudioenhOut, T_INT iNumHydIn,
                                          T_INT iNumProjOut, T_INT iNumStdLspOut, T_INT iNumReference,
                                          T_BOOL bAudioenhEnabled, T_BOOL bSpeechenhEnabled, T_BOOL bUwsigproEnabled);
void TovixAlgCoreMixerProcess(tTovixAlgCoreMixer* ps, T_FLOAT** ppfAudioenh, T_FLOAT** ppfSpeechenh,
                              T_FLOAT** ppfUwLsp, T_FLOAT** ppfUwProj, T_FLOAT** ppfStdLspOut, T_FLOAT** ppfProjOut,
                              T_FLOAT** ppfReference);
int TovixAlgCoreMixerReset(tTovixAlgCoreMixer* ps);
int TovixAlgCoreMixerFree(tTovixAlgCoreMixer* ps);

tTovixAlgCoreAmbsim* TovixAlgCoreAmbsimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAuxMicIn,
                                            T_INT iNumAuxLspOut);
void TovixAlgCoreAmbsimProcess(tTovixAlgCoreAmbsim* ps, T_FLOAT** ppfAuxMic, T_FLOAT** ppfOut);
int TovixAlgCoreAmbsimReset(tTovixAlgCoreAmbsim* ps);
int TovixAlgCoreAmbsimFree(tTovixAlgCoreAmbsim* ps);

tTovixAlgCoreSyseval* TovixAlgCoreSysevalInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMicIn,
                                              T_INT iNumAuxMicIn, T_INT iNumPhoneIn, T_INT iNumPhoneOut,
                                              T_INT iNumAuxLspOut, T_INT iNumStdLspOut, tTovixAlgCoreAmbsim* psAmbsim);
void TovixAlgCoreSysevalProcess(tTovixAlgCoreSyseval* ps, T_FLOAT** ppfMic, T_FLOAT** ppfAuxMic, T_FLOAT** ppfStdLspOut,
                                T_FLOAT** ppfPhoneToSpeechenh, T_FLOAT** ppfPhoneOut, T_FLOAT** ppfOut);
int TovixAlgCoreSysevalReset(tTovixAlgCoreSyseval* ps);
int TovixAlgCoreSysevalFree(tTovixAlgCoreSyseval* ps);

tTovixAlgCoreMedsigpro* TovixAlgCoreMedsigproInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAuxMicIn,
                                                  T_INT iNumMedIn, T_INT iNumAuxLspOut, T_INT iNumMedOut,
                                                  tTovixAlgCoreAmbsim* psAmbsim);
void TovixAlgCoreMedsigproProcess(tTovixAlgCoreMedsigpro* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn,
                                  T_FLOAT** ppfAmbsimOut, tTovixAlgCoreSpeechRecognitionResult* psRecognition,
                                  T_FLOAT** ppfOut, T_FLOAT** ppfMedOut);
int TovixAlgCoreMedsigproReset(tTovixAlgCoreMedsigpro* ps);
int TovixAlgCoreMedsigproFree(tTovixAlgCoreMedsigpro* ps);

tTovixAlgCoreUwsigpro* TovixAlgCoreUwsigproInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumHydIn,
                                                T_INT iNumProjOut, T_INT iNumStdMicIn, T_INT iNumStdLspOut);
void TovixAlgCoreUwsigproProcess(tTovixAlgCoreUwsigpro* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfStdMicIn,
                                 T_FLOAT** ppfProj, T_FLOAT** ppfLsp);
int TovixAlgCoreUwsigproReset(tTovixAlgCoreUwsigpro* ps);
int TovixAlgCoreUwsigproFree(tTovixAlgCoreUwsigpro* ps);

tTovixAlgCoreSyssim* TovixAlgCoreSyssimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdLspOut,
                                            T_INT iNumAuxLspOut, T_INT iNumExtLspIn, T_INT iNumMedIn, T_INT iNumHydIn,
                                            T_INT iNumStdMicIn, T_INT iNumAuxMicIn, T_INT iNumExtMicOut,
                                            T_INT iNumHeadphoneOut, T_INT iNumMedOut, T_INT iNumProjOut);
void TovixAlgCoreSyssimProcess(tTovixAlgCoreSyssim* ps, T_FLOAT** ppfLspPrev, T_FLOAT** ppfAuxLspPrev,
                               T_FLOAT** ppfExtLspIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfHydIn, T_FLOAT** ppfSimMic,
                               T_FLOAT** ppfSimAuxMic, T_FLOAT** ppfExtMicOut, T_FLOAT** ppfHeadphoneOut,
                               T_FLOAT** ppfMedOut, T_FLOAT** ppfProjOut);
int TovixAlgCoreSyssimReset(tTovixAlgCoreSyssim* ps);
int TovixAlgCoreSyssimFree(tTovixAlgCoreSyssim* ps);

tTovixAlgCoreDialog* TovixAlgCoreDialogInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMicIn,
                                            T_INT iNumStdLspOut);
void TovixAlgCoreDialogProcess(tTovixAlgCoreDialog* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfStdLspOut,
                               tTovixAlgCoreSpeechRecognitionResult* psRecognition);
int TovixAlgCoreDialogFree(tTovixAlgCoreDialog* ps);

tTovixAlgCoreCtcPre* TovixAlgCoreCtcPreInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumPhoneIn,
                                            T_INT iNumPhoneToCtcPre);
void TovixAlgCoreCtcPreProcess(tTovixAlgCoreCtcPre* ps, T_FLOAT** ppfPhoneIn, T_FLOAT** ppfOut);
int TovixAlgCoreCtcPreReset(tTovixAlgCoreCtcPre* ps);
int TovixAlgCoreCtcPreFree(tTovixAlgCoreCtcPre* ps);

tTovixAlgCoreCtcPost* TovixAlgCoreCtcPostInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumPhoneOut,
                                              T_INT iNumPhoneFromCtcPost);
void TovixAlgCoreCtcPostProcess(tTovixAlgCoreCtcPost* ps, T_FLOAT** ppfPhone, T_FLOAT** ppfPhoneOut);
int TovixAlgCoreCtcPostReset(tTovixAlgCoreCtcPost* ps);
int TovixAlgCoreCtcPostFree(tTovixAlgCoreCtcPost* ps);

tTovixAlgCoreHwtest* TovixAlgCoreHwtestInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iNumMics, T_INT iNumLsps, T_INT iUnused, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iFftSize);
void TovixAlgCoreHwtestProcess(tTovixAlgCoreHwtest* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfStdLspOut);
int TovixAlgCoreHwtestFree(tTovixAlgCoreHwtest* ps);

#endif
