#ifndef TOVIX_CORE_MEDSIGPRO_SIGENH_H
#define TOVIX_CORE_MEDSIGPRO_SIGENH_H
// Medical signal enhancement: splits the medical inputs into the row groups
// of the ME signal processing (ME, SPP and modulation inputs) and of the
// OPM enhancement, runs both and selects their outputs into the enhanced
// medical inputs and the enhancement's medical outputs.
//
// Configuration "medsigpro.ini" (empty prefix): "bMesigproEnabled",
// "bMesigproSignalselInputEnabled" and "bMesigproSignalselOutputEnabled"
// (both default to the final "bMesigproEnabled"), "bOpmEnhancementEnabled",
// the three OPM channel counts and "bMegSigProActive" (the ME top's
// bActive).  Selections "MesigproSignalSelInput" / "MesigproSignalSelOutput".
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreMedsigproOpmenhancement;

typedef struct tTovixAlgCoreMedsigproSigenh
{
    T_BOOL bActive;  // set at init and forced on by the top
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMedIn;
    T_INT iNumMedOut;
    T_BOOL bMesigproEnabled;
    T_BOOL bOpmEnhancementEnabled;
    // Copied from the ME top after its init (0 without it).
    T_INT iNumMe;
    T_INT iNumModIn;
    T_INT iNumSppIn;
    T_INT iNumberOfOpmEnhancementInputChannels;  // clamped to 0 .. iNumMedIn
    T_BOOL bMesigproSignalselInputEnabled;
    T_INT iNumMeOut;   // ME output channels (= iNumMe)
    T_INT iNumModOut;
    T_INT iNumberOfMedicalInputChannelsFromOpmEnhancement;   // 0 .. the OPM input count
    T_INT iNumberOfMedicalOutputChannelsFromOpmEnhancement;  // at least 0
    T_BOOL bMesigproSignalselOutputEnabled;
    // [iNumMe + iNumSppIn + iNumModIn][F]: ME rows, SPP rows, modulation rows.
    T_FLOAT** ppfAllSelectedToMeg;
    T_FLOAT** ppfMeIn;      // views into ppfAllSelectedToMeg
    T_FLOAT** ppfSppIn;
    T_FLOAT** ppfModIn;
    // [iNumMe + iNumModOut][F]: ME output rows, then modulation output rows
    // (the modulation rows keep the carrier of the previous frame).
    T_FLOAT** ppfAllOutputMeg;
    T_FLOAT** ppfMeOut;     // views into ppfAllOutputMeg
    T_FLOAT** ppfModOut;
    T_FLOAT** ppfOpmEnhancementInputSignal;              // [OPM inputs][F]
    T_FLOAT** ppfMedicalInputSignalFromOpmEnhancement;   // [OPM medical inputs][F]
    T_FLOAT** ppfMedicalOutputSignalFromOpmEnhancement;  // [OPM medical outputs][F]
    tTovixAlgCoreCommonSigsel* psSigselInput;
    tTovixAlgCoreCommonSigsel* psSigselOutput;
    tTovixAlgCoreMedsigproMesigpro* psMesigpro;
    struct tTovixAlgCoreMedsigproOpmenhancement* psOpmenhancement;
    T_FLOAT** apppfSelIn[4];
    T_FLOAT** apppfSelMid[4];
    T_FLOAT** apppfSelOut[2];
} tTovixAlgCoreMedsigproSigenh;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproSigenhGetType();

// Null on failure (a child failed, with its message).
tTovixAlgCoreMedsigproSigenh* TovixAlgCoreMedsigproSigenhInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                              T_INT iNumMedIn, T_INT iNumMedOut);
// ppfMedIn [iNumMedIn][F]; ppfMedInEnh [iNumMedIn][F] and ppfSigenhOut
// [iNumMedOut][F] are written only through the output selection.
void TovixAlgCoreMedsigproSigenhProcess(tTovixAlgCoreMedsigproSigenh* ps, T_FLOAT** ppfMedIn, T_FLOAT** ppfMedInEnh,
                                        T_FLOAT** ppfSigenhOut);
int TovixAlgCoreMedsigproSigenhReset(tTovixAlgCoreMedsigproSigenh* ps);
int TovixAlgCoreMedsigproSigenhFree(tTovixAlgCoreMedsigproSigenh* ps);

#endif
