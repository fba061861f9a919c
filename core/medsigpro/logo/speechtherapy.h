#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_SPEECHTHERAPY_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_SPEECHTHERAPY_H
// Speech therapy of the Parkinson top, every frame: a signal selection picks
// the microphone channel the exercises listen to, the n-puzzle module
// (npuzzle.h) recognises vowels in it, and a signal generator, driven
// through its external control, makes the therapy output.
//
// Configuration "speechtherapy.ini", keys without prefix: bActiveOnStartup,
// bSignalSelectorEnabled, bNPuzzleEnabled (also read as "bNpuzzleEnabled",
// the spelling older files carry), bSignalGeneratorEnabled; the selection's
// keys behind "Sigsel", the generator's behind "Siggen".
// Without the selection the n-puzzle hears microphone channel 0.

#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonSigsel;
struct tTovixAlgCoreCommonSiggen;
struct tTovixAlgCoreCommonSiggenExternalControl;

inline constexpr char kTovixSpeechtherapyIniFile[] = "speechtherapy.ini";

typedef struct tTovixAlgCoreLogoParkSpeechtherapy
{
    T_BOOL bActive;
    T_BOOL bActiveOnStartup;
    T_INT iFrameshift;
    T_INT iFrameshiftOut;
    T_FLOAT fSampleRate;
    T_INT iNumMicIn;
    T_INT iNumOut;
    T_INT iNumSelectedOut;               // 1
    T_BOOL bSignalSelectorEnabled;
    T_BOOL bNPuzzleEnabled;
    T_BOOL bSignalGeneratorEnabled;
    T_FLOAT** ppfSignalSelectorOutput;   // [iNumSelectedOut][iFrameshift]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonSigsel* psSignalSelector;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psNpuzzle;
    struct tTovixAlgCoreCommonSiggen* psSignalGenerator;
    struct tTovixAlgCoreCommonSiggenExternalControl* psSignalGeneratorControl;
} tTovixAlgCoreLogoParkSpeechtherapy;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSpeechtherapyGetType();
// The keys of "speechtherapy.ini" (read without prefix), for the writer.
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkSpeechtherapySettings();

// pcKey "ParkSpeechThera", pcLongName "Parkinson Speech Therapy", pcPrefix
// "Parksigpro".  Null on failure (the failing child named at level 3), with
// everything it made freed.
tTovixAlgCoreLogoParkSpeechtherapy* TovixAlgCoreLogoParkSpeechtherapyInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcLongName, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMicIn,
    T_INT iNumOut);
// ppfMic [iNumMicIn][F]; ppfOut [iNumOut][F], written only by the generator.
void TovixAlgCoreLogoParkSpeechtherapyProcess(tTovixAlgCoreLogoParkSpeechtherapy* ps, T_FLOAT** ppfMic,
                                              T_FLOAT** ppfOut);
int TovixAlgCoreLogoParkSpeechtherapyReset(tTovixAlgCoreLogoParkSpeechtherapy* ps);
int TovixAlgCoreLogoParkSpeechtherapyFree(tTovixAlgCoreLogoParkSpeechtherapy* ps);

#endif
