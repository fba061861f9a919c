#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_LOGO_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_LOGO_H
// Logopedic module ("Logo"), child of the medical top: selects and orders
// the channels of the auxiliary microphones, the ambience simulation's
// loudspeaker signals and the medical inputs, converts them down to the
// Parkinson top's rates (integer converters), runs the Parkinson top
// (parksigpro.h), converts its loudspeaker and medical outputs back up and
// selects the channels of the medical top's outputs.
//
// Configuration "medsigpro.ini", prefix "LOGO": LogopedicSigProActive,
// bParkinsonEnabled, the channel counts iNumMicToPark, iNumAmbsimToPark,
// iNumMedToPark, iNumParkToLsp, iNumParkToMed (defaults: the medical top's
// counts) and the factors iDownSampleFactorMicLsp, iDownSampleFactorMed
// (default 1).  A factor the converter cannot serve for the frame switches
// its converters off (level 1 for 1, level 2 otherwise): that path runs at
// the full rate.  The counts are checked at init (level 3, init fails): each
// within 0..TOVIX_LOGO_MAX_CHANNELS, iNumParkToLsp <= iNumAuxLspOut,
// iNumParkToMed <= iNumMedOut, iNumAmbsimToPark = iNumParkToLsp (the
// recording reads that many ambience rows) and, when the Parkinson top has
// medical rows, one frame length for its medical and microphone paths.
//
// Threads: the frame runs on the processing thread; the switches are fixed
// after init.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreCommonSigsel;
struct tTovixAlgCoreCommonSampleratecon;
struct tTovixAlgCoreLogoPark;

enum { TOVIX_LOGO_MAX_CHANNELS = 64 };

typedef struct tTovixAlgCoreLogo
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMedIn;
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;
    T_INT iNumMedOut;
    T_BOOL bParkinsonEnabled;
    T_BOOL bSigselMicIn;
    T_BOOL bSigselMedIn;
    T_INT iNumMicToPark;
    T_INT iNumAmbsimToPark;
    T_INT iNumMedToPark;
    T_BOOL bSigselLspOut;
    T_BOOL bSigselMedOut;
    T_INT iNumParkToLsp;
    T_INT iNumParkToMed;
    T_BOOL bSrcMicIn;
    T_BOOL bSrcAmbsimIn;
    T_FLOAT fSampleRateParkMicLsp;
    T_BOOL bSrcMedIn;
    T_FLOAT fSampleRateParkMed;
    T_BOOL bSrcLspOut;
    T_BOOL bSrcMedOut;
    T_INT iFrameshiftParkMed;
    T_INT iFrameshiftParkMicLsp;
    T_INT iDownSampleFactorMed;
    T_INT iDownSampleFactorMicLsp;
    T_FLOAT** ppfMicSelectedToPark;     // [iNumMicToPark][F]
    T_FLOAT** ppfMedSelectedToPark;     // [iNumMedToPark][F]
    T_FLOAT** ppfAmbsimSelectedToPark;  // [iNumAmbsimToPark][F]
    T_FLOAT** ppfLspOutputPark;         // [iNumParkToLsp][F], low rate in the first iFrameshiftParkMicLsp
    T_FLOAT** ppfMedOutputPark;         // [iNumParkToMed][F]
    T_FLOAT** ppfParkMicIn;             // [iNumMicToPark][iFrameshiftParkMicLsp]
    T_FLOAT** ppfParkAmbsimIn;          // [iNumAmbsimToPark][iFrameshiftParkMicLsp]
    T_FLOAT** ppfParkMedIn;             // [iNumMedToPark][iFrameshiftParkMed]
    T_FLOAT** ppfLspOutputUpPark;       // [iNumAuxLspOut][F]
    T_FLOAT** ppfMedOutputUpPark;       // [iNumMedOut][F]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreMemManagement* psMemManagementSignalsel;  // empty child context "Signalsel"
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreLogoPark* psParksigpro;
    struct tTovixAlgCoreCommonSigsel* psSigselMicIn;
    struct tTovixAlgCoreCommonSigsel* psSigselMedIn;
    struct tTovixAlgCoreCommonSigsel* psSigselLspOut;
    struct tTovixAlgCoreCommonSigsel* psSigselMedOut;
    struct tTovixAlgCoreCommonSampleratecon* psSrcMicIn;
    struct tTovixAlgCoreCommonSampleratecon* psSrcAmbsimIn;
    struct tTovixAlgCoreCommonSampleratecon* psSrcMedIn;
    struct tTovixAlgCoreCommonSampleratecon* psSrcLspOut;
    struct tTovixAlgCoreCommonSampleratecon* psSrcMedOut;
    // Signal tables of the selections.
    T_FLOAT** apppfMicSelIn[2];
    T_FLOAT** apppfMicSelOut[2];
    T_FLOAT** apppfMedSelIn[1];
    T_FLOAT** apppfMedSelOut[1];
    T_FLOAT** apppfLspSelIn[1];
    T_FLOAT** apppfLspSelOut[1];
    T_FLOAT** apppfMedOutSelIn[1];
    T_FLOAT** apppfMedOutSelOut[1];
} tTovixAlgCoreLogo;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoGetType();
// The keys of "medsigpro.ini" behind kTovixLogoPrefix, for the writer.
const tTovixAlgCoreParamTable* TovixAlgCoreLogoSettings();
inline constexpr char kTovixLogoPrefix[] = "LOGO";
inline constexpr char kTovixLogoIniFile[] = "medsigpro.ini";

// Null on failure (named at level 3), with everything it made freed.
tTovixAlgCoreLogo* TovixAlgCoreLogoInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                        T_INT iNumAuxLspOut, T_INT iNumMedOut, struct tTovixAlgCoreAmbsim* psAmbsim);
// ppfAuxMicIn [iNumAuxMicIn][F], ppfMedIn [iNumMedIn][F], ppfAmbsim
// [iNumAuxLspOut][F]; ppfLspOut [iNumAuxLspOut][F], ppfMedOut [iNumMedOut][F].
void TovixAlgCoreLogoProcess(tTovixAlgCoreLogo* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfAmbsim,
                             T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut);
int TovixAlgCoreLogoReset(tTovixAlgCoreLogo* ps);
int TovixAlgCoreLogoFree(tTovixAlgCoreLogo* ps);

#endif
