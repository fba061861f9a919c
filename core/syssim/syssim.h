#ifndef TOVIX_CORE_SYSSIM_SYSSIM_H
#define TOVIX_CORE_SYSSIM_SYSSIM_H
// System simulation family: stands in for the physical world around the
// workbench.  Runs first of all families in every frame and turns what the
// system sent out in the previous frame into what its sensors pick up:
//  - acoustic path (core rate): loudspeaker signals and local sources (wave
//    files, optionally equalised) through the microphone and the headphone
//    simulation ("SimMic", "SimHp", acoustic.h);
//  - medical path (medical rate): medical outputs down-converted, through
//    the medical simulation, up-converted into the medical inputs;
//  - sonar path (sonar rate): projector outputs (and external actuator
//    inputs) down-converted, through the sonar simulation in slices of its
//    own frame length, up-converted into the hydrophone inputs (and
//    external sensor outputs), or passed straight through.
// Signal selections map the system's channel groups onto the internal ones
// and back; a timer may change registered parameters at set times.
//
// Configuration "syssim.ini" (keys without prefix, except
// "SysSimulationActive"); it also holds the keys of every child but the
// medical simulation, each under the child's key.  The enable switches are
// fixed after init; at run time the GUI switches each child's own bActive,
// each converter's up and down flags and bSonarPassthroughEnabled (all read
// once per frame).
#include "core/common/equalizer_fir.h"
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/common/timer.h"
#include "core/common/wavreader.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/acoustic.h"
#include "core/syssim/medical.h"
#include "core/syssim/sonar/sonar_sim.h"

typedef struct tTovixAlgCoreSyssim
{
    T_BOOL bActive;  // "SysSimulationActive", default off
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;                   // core frame length
    T_INT iFrameshiftMedical;            // medical simulation
    T_INT iFrameshiftSonar;              // sonar path after down-conversion
    T_INT iFrameshiftSonarSimulation;    // one call of the sonar simulation
    T_INT iNumSubframesSonarSimulation;  // iFrameshiftSonar / iFrameshiftSonarSimulation
    T_INT iFftOrderSonarSimulation;
    T_FLOAT fSampleRate;
    T_FLOAT fSampleRateMedical;
    T_FLOAT fSampleRateSonar;
    // Enable switches (fixed after init but bSonarPassthroughEnabled).
    T_BOOL bLocalSourceEnabled;
    T_BOOL bLocalSourceEqEnabled;
    T_BOOL bSigselStdAuxLspInEnabled;
    T_BOOL bSigselExtLspInEnabled;
    T_BOOL bSigselMicOutEnabled;
    T_BOOL bSigselHpOutEnabled;
    T_BOOL bSimMicEnabled;
    T_BOOL bSimHpEnabled;
    T_BOOL bTimerEnabled;
    T_BOOL bSigselMedInEnabled;
    T_BOOL bSigselMedOutEnabled;
    T_BOOL bSrcMedicalEnabled;
    T_BOOL bSimMedicalEnabled;
    T_BOOL bSigselHydInEnabled;
    T_BOOL bSigselProjOutEnabled;
    T_BOOL bSrcSonarEnabled;
    T_BOOL bSimSonarEnabled;
    T_BOOL bSonarPassthroughEnabled;
    // The core's channel counts (main parameters).
    T_INT iNumStdLspOut;
    T_INT iNumAuxLspOut;
    T_INT iNumExtLspIn;  // also the external actuator inputs
    T_INT iNumMedIn;
    T_INT iNumHydIn;
    T_INT iNumStdMicIn;
    T_INT iNumAuxMicIn;
    T_INT iNumExtMicOut;  // also the external sensor outputs
    T_INT iNumHeadphoneOut;
    T_INT iNumMedOut;
    T_INT iNumProjOut;
    // Internal channel counts.
    T_INT iNumMicInternal;
    T_INT iNumLspInternal;
    T_INT iNumHpInternal;
    T_INT iNumLocalSource;
    T_INT iNumMedInInternal;
    T_INT iNumMedOutInternal;
    T_INT iNumHydInternal;
    T_INT iNumProjInternal;
    // Buffers [rows][samples] (see the README for who writes them).
    T_FLOAT** ppfLspInternal;                        // [iNumLspInternal][F]
    T_FLOAT** ppfLspInInternal;                      // [iNumLspInternal][F]
    T_FLOAT** ppfLocalSource;                        // [iNumLocalSource][F]
    T_FLOAT** ppfMicInternal;                        // [iNumMicInternal][F]
    T_FLOAT** ppfHpInternal;                         // [iNumHpInternal][F]
    T_FLOAT** ppfMedOutToSrc;                        // [iNumMedOutInternal][F]
    T_FLOAT** ppfMedOutToSim;                        // [iNumMedOutInternal][iFrameshiftMedical]
    T_FLOAT** ppfMedInToSrc;                         // [iNumMedInInternal][iFrameshiftMedical]
    T_FLOAT** ppfMedInToSel;                         // [iNumMedInInternal][F]
    T_FLOAT** ppfProjOutToSrc;                       // [iNumProjInternal][F]
    T_FLOAT** ppfProjOutToSim;                       // [iNumProjInternal][iFrameshiftSonar]
    T_FLOAT** ppfProjOutToSimFrameshiftSonarSysSim;  // [iNumProjInternal][iFrameshiftSonarSimulation]
    T_FLOAT** ppfHydInToSrcFrameshiftSonarSysSim;    // [iNumHydInternal][iFrameshiftSonarSimulation]
    T_FLOAT** ppfHydInToSrc;                         // [iNumHydInternal][iFrameshiftSonar]
    T_FLOAT** ppfHydInToSel;                         // [iNumHydInternal][F]
    // Children, null unless enabled at init.
    tTovixAlgCoreSyssimAcoustic* psSimMic;
    tTovixAlgCoreSyssimAcoustic* psSimHp;
    tTovixAlgCoreCommonWavreader* psWavreaderLocSource;
    tTovixAlgCoreCommonEqualizerFir* psEqualizerLocSource;
    tTovixAlgCoreCommonSigsel* psSigselStdAuxLspIn;
    tTovixAlgCoreCommonSigsel* psSigselExtLspIn;
    tTovixAlgCoreCommonSigsel* psSigselMicOut;
    tTovixAlgCoreCommonSigsel* psSigselHpOut;
    tTovixAlgCoreCommonTimer* psTimer;
    tTovixAlgCoreSyssimMedical* psSimMedical;
    tTovixAlgCoreCommonSigsel* psSigselMedIn;
    tTovixAlgCoreCommonSigsel* psSigselMedOut;
    tTovixAlgCoreCommonSampleratecon* psSrcMedical;
    tTovixAlgCoreSyssimSonar* psSimSonar;
    tTovixAlgCoreCommonSigsel* psSigselHydIn;
    tTovixAlgCoreCommonSigsel* psSigselProjOut;
    tTovixAlgCoreCommonSampleratecon* psSrcSonar;
    // The projector selection writes the hydrophone buffer (passthrough was
    // on at init, its outputs are sized for the hydrophones); clearing the
    // passthrough box then only silences that buffer.
    T_BOOL bProjOutSelectsHydrophones;
    // Signal tables the selections take (rows filled per frame).
    T_FLOAT** apppfSelIn[2];
    T_FLOAT** apppfSelOut[3];
} tTovixAlgCoreSyssim;

// Key "Syssim", long name "System simulation module", the "syssim.ini" table.
const tTovixAlgCoreModuleType* TovixAlgCoreSyssimGetType();

// Null on failure (a level-3 message names the child that failed).
tTovixAlgCoreSyssim* TovixAlgCoreSyssimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdLspOut,
                                            T_INT iNumAuxLspOut, T_INT iNumExtLspIn, T_INT iNumMedIn, T_INT iNumHydIn,
                                            T_INT iNumStdMicIn, T_INT iNumAuxMicIn, T_INT iNumExtMicOut,
                                            T_INT iNumHeadphoneOut, T_INT iNumMedOut, T_INT iNumProjOut);
// Every argument: [channels of its main parameter][iFrameshift].  Written:
// ppfMedIn, ppfHydIn, ppfSimMic, ppfSimAuxMic, ppfExtMicOut, ppfHeadphoneOut.
void TovixAlgCoreSyssimProcess(tTovixAlgCoreSyssim* ps, T_FLOAT** ppfLspPrev, T_FLOAT** ppfAuxLspPrev,
                               T_FLOAT** ppfExtLspIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfHydIn, T_FLOAT** ppfSimMic,
                               T_FLOAT** ppfSimAuxMic, T_FLOAT** ppfExtMicOut, T_FLOAT** ppfHeadphoneOut,
                               T_FLOAT** ppfMedOut, T_FLOAT** ppfProjOut);
// 0 or the first non-zero result of a child's reset.
int TovixAlgCoreSyssimReset(tTovixAlgCoreSyssim* ps);
// The result of the module's release, or of the first child that failed;
// null accepted.
int TovixAlgCoreSyssimFree(tTovixAlgCoreSyssim* ps);

#endif
