// Empty stand-ins of the processing families (see empty_families.h).

#include "core/top/empty_families.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/module.h"

namespace
{

tTovixAlgCoreEmptyFamilyHooks g_psHooks[TOVIX_FAMILY_COUNT] = {};
int g_iInitSequence = 0;

// Creates the module of family iFamily with its own context and profiler
// record under the given ones; bActive starts set.  Null on failure (what was
// created is left to the parent's teardown, as with every module).
template <typename T>
T* emptyInit(int iFamily, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, const char* pcKey,
             const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumOutRows)
{
    tTovixAlgCoreEmptyFamilyHooks& sHooks = g_psHooks[iFamily];
    sHooks.iInitCalls++;
    sHooks.iInitSequence = ++g_iInitSequence;
    if (sHooks.bFailInit)
        return nullptr;

    T* ps = nullptr;
    tTovixAlgCoreMemManagement* psOwnMem = nullptr;
    tTovixAlgCoreProfiler* psOwnProfiler = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psOwnMem, psMem, &psOwnProfiler, psProfiler, static_cast<int>(sizeof(T)), pcKey,
                               pcLongName, iFrameshift, fSampleRate) != 0 ||
        ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->psMemManagement = psOwnMem;
    ps->psProfiler = psOwnProfiler;
    ps->iFrameshift = iFrameshift;
    ps->iNumOutRows = iNumOutRows > 0 ? iNumOutRows : 0;
    return ps;
}

// One frame of an empty family: nothing, unless a test asked for a constant
// in the family's output rows.
template <typename T>
void emptyProcess(int iFamily, T* ps, T_FLOAT** ppfOut)
{
    tTovixAlgCoreEmptyFamilyHooks& sHooks = g_psHooks[iFamily];
    sHooks.iProcessCalls++;
    if (sHooks.fOutputValue != 0.0f && ppfOut != nullptr)
        TovixPalSet2DFloatToValue(ppfOut, ps->iNumOutRows, ps->iFrameshift, sHooks.fOutputValue);
}

int emptyReset(int iFamily)
{
    g_psHooks[iFamily].iResetCalls++;
    return 0;
}

template <typename T>
int emptyFree(int iFamily, T* ps)
{
    g_psHooks[iFamily].iFreeCalls++;
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(T)), ps->psMemManagement, ps->psProfiler);
}

}  // namespace

tTovixAlgCoreEmptyFamilyHooks* TovixAlgCoreEmptyFamilyGetHooks(int iFamily)
{
    if (iFamily < 0 || iFamily >= TOVIX_FAMILY_COUNT)
        return nullptr;
    return &g_psHooks[iFamily];
}

void TovixAlgCoreEmptyFamilyClearHooks()
{
    for (tTovixAlgCoreEmptyFamilyHooks& s : g_psHooks)
        s = tTovixAlgCoreEmptyFamilyHooks{};
    g_iInitSequence = 0;
}

// ------------------------------------------------------ speech enhancement

tTovixAlgCoreSpeechenh* TovixAlgCoreSpeechenhInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  tTovixAlgCoreDeviceparameters*, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT, T_INT, T_INT, T_INT, T_INT iNumStdLspOut,
                                                  T_INT, T_INT)
{
    tTovixAlgCoreSpeechenh* ps = emptyInit<tTovixAlgCoreSpeechenh>(
        TOVIX_FAMILY_SPEECHENH, psMem, psProfiler, "Speechenh", "Speech enhancement", iFrameshift, fSampleRate,
        iNumStdLspOut);
    if (ps != nullptr)
        ps->iNumLspOut = ps->iNumOutRows;
    return ps;
}
void TovixAlgCoreSpeechenhProcess(tTovixAlgCoreSpeechenh* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**,
                                  T_FLOAT** ppfLspOut, T_FLOAT**, T_FLOAT**)
{
    emptyProcess(TOVIX_FAMILY_SPEECHENH, ps, ppfLspOut);
}
int TovixAlgCoreSpeechenhReset(tTovixAlgCoreSpeechenh*) { return emptyReset(TOVIX_FAMILY_SPEECHENH); }
int TovixAlgCoreSpeechenhFree(tTovixAlgCoreSpeechenh* ps) { return emptyFree(TOVIX_FAMILY_SPEECHENH, ps); }

// ------------------------------------------------------- audio enhancement

tTovixAlgCoreAudioenh* TovixAlgCoreAudioenhInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT,
                                                T_INT iNumStdLspOut)
{
    tTovixAlgCoreAudioenh* ps = emptyInit<tTovixAlgCoreAudioenh>(
        TOVIX_FAMILY_AUDIOENH, psMem, psProfiler, "Audioenh", "Audio enhancement", iFrameshift, fSampleRate,
        iNumStdLspOut);
    if (ps != nullptr)
        ps->iNumLspOut = ps->iNumOutRows;
    return ps;
}
void TovixAlgCoreAudioenhProcess(tTovixAlgCoreAudioenh* ps, T_FLOAT**, T_FLOAT**, T_FLOAT** ppfOut)
{
    emptyProcess(TOVIX_FAMILY_AUDIOENH, ps, ppfOut);
}
int TovixAlgCoreAudioenhReset(tTovixAlgCoreAudioenh*) { return emptyReset(TOVIX_FAMILY_AUDIOENH); }
int TovixAlgCoreAudioenhFree(tTovixAlgCoreAudioenh* ps) { return emptyFree(TOVIX_FAMILY_AUDIOENH, ps); }

// ------------------------------------------------------------------- mixer

tTovixAlgCoreMixer* TovixAlgCoreMixerInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT, T_INT, T_INT, T_INT,
                                          T_INT iNumStdLspOut, T_INT, T_BOOL, T_BOOL, T_BOOL)
{
    return emptyInit<tTovixAlgCoreMixer>(TOVIX_FAMILY_MIXER, psMem, psProfiler, "Mixer", "Mixer and amplifier",
                                         iFrameshift, fSampleRate, iNumStdLspOut);
}
void TovixAlgCoreMixerProcess(tTovixAlgCoreMixer* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**,
                              T_FLOAT** ppfStdLspOut, T_FLOAT**, T_FLOAT**)
{
    emptyProcess(TOVIX_FAMILY_MIXER, ps, ppfStdLspOut);
}
int TovixAlgCoreMixerReset(tTovixAlgCoreMixer*) { return emptyReset(TOVIX_FAMILY_MIXER); }
int TovixAlgCoreMixerFree(tTovixAlgCoreMixer* ps) { return emptyFree(TOVIX_FAMILY_MIXER, ps); }

// ----------------------------------------------------- ambience simulation

tTovixAlgCoreAmbsim* TovixAlgCoreAmbsimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT iNumAuxLspOut)
{
    return emptyInit<tTovixAlgCoreAmbsim>(TOVIX_FAMILY_AMBSIM, psMem, psProfiler, "Ambsim", "Ambiance simulation",
                                          iFrameshift, fSampleRate, iNumAuxLspOut);
}
void TovixAlgCoreAmbsimProcess(tTovixAlgCoreAmbsim* ps, T_FLOAT**, T_FLOAT** ppfOut)
{
    emptyProcess(TOVIX_FAMILY_AMBSIM, ps, ppfOut);
}
int TovixAlgCoreAmbsimReset(tTovixAlgCoreAmbsim*) { return emptyReset(TOVIX_FAMILY_AMBSIM); }
int TovixAlgCoreAmbsimFree(tTovixAlgCoreAmbsim* ps) { return emptyFree(TOVIX_FAMILY_AMBSIM, ps); }

// ------------------------------------------------------- system evaluation

tTovixAlgCoreSyseval* TovixAlgCoreSysevalInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT, T_INT, T_INT,
                                              T_INT iNumAuxLspOut, T_INT, tTovixAlgCoreAmbsim*)
{
    return emptyInit<tTovixAlgCoreSyseval>(TOVIX_FAMILY_SYSEVAL, psMem, psProfiler, "Syseval", "System evaluation",
                                           iFrameshift, fSampleRate, iNumAuxLspOut);
}
void TovixAlgCoreSysevalProcess(tTovixAlgCoreSyseval* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**,
                                T_FLOAT** ppfOut)
{
    emptyProcess(TOVIX_FAMILY_SYSEVAL, ps, ppfOut);
}
int TovixAlgCoreSysevalReset(tTovixAlgCoreSyseval*) { return emptyReset(TOVIX_FAMILY_SYSEVAL); }
int TovixAlgCoreSysevalFree(tTovixAlgCoreSyseval* ps) { return emptyFree(TOVIX_FAMILY_SYSEVAL, ps); }

// ----------------------------------------------- medical signal processing

tTovixAlgCoreMedsigpro* TovixAlgCoreMedsigproInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT,
                                                  T_INT iNumAuxLspOut, T_INT, tTovixAlgCoreAmbsim*)
{
    return emptyInit<tTovixAlgCoreMedsigpro>(TOVIX_FAMILY_MEDSIGPRO, psMem, psProfiler, "Medsigpro",
                                             "Medical signal processing", iFrameshift, fSampleRate, iNumAuxLspOut);
}
void TovixAlgCoreMedsigproProcess(tTovixAlgCoreMedsigpro* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**,
                                  tTovixAlgCoreSpeechRecognitionResult*, T_FLOAT** ppfOut, T_FLOAT**)
{
    emptyProcess(TOVIX_FAMILY_MEDSIGPRO, ps, ppfOut);
}
int TovixAlgCoreMedsigproReset(tTovixAlgCoreMedsigpro*) { return emptyReset(TOVIX_FAMILY_MEDSIGPRO); }
int TovixAlgCoreMedsigproFree(tTovixAlgCoreMedsigpro* ps) { return emptyFree(TOVIX_FAMILY_MEDSIGPRO, ps); }

// -------------------------------------------- underwater signal processing

tTovixAlgCoreUwsigpro* TovixAlgCoreUwsigproInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT, T_INT,
                                                T_INT iNumStdLspOut)
{
    return emptyInit<tTovixAlgCoreUwsigpro>(TOVIX_FAMILY_UWSIGPRO, psMem, psProfiler, "Uwsigpro",
                                            "Underwater signal processing", iFrameshift, fSampleRate, iNumStdLspOut);
}
void TovixAlgCoreUwsigproProcess(tTovixAlgCoreUwsigpro* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT** ppfLsp)
{
    emptyProcess(TOVIX_FAMILY_UWSIGPRO, ps, ppfLsp);
}
int TovixAlgCoreUwsigproReset(tTovixAlgCoreUwsigpro*) { return emptyReset(TOVIX_FAMILY_UWSIGPRO); }
int TovixAlgCoreUwsigproFree(tTovixAlgCoreUwsigpro* ps) { return emptyFree(TOVIX_FAMILY_UWSIGPRO, ps); }

// ------------------------------------------------------- system simulation

tTovixAlgCoreSyssim* TovixAlgCoreSyssimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT, T_INT, T_INT, T_INT,
                                            T_INT iNumStdMicIn, T_INT, T_INT, T_INT, T_INT, T_INT)
{
    return emptyInit<tTovixAlgCoreSyssim>(TOVIX_FAMILY_SYSSIM, psMem, psProfiler, "Syssim", "System simulation",
                                          iFrameshift, fSampleRate, iNumStdMicIn);
}
void TovixAlgCoreSyssimProcess(tTovixAlgCoreSyssim* ps, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**,
                               T_FLOAT** ppfSimMic, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**, T_FLOAT**)
{
    emptyProcess(TOVIX_FAMILY_SYSSIM, ps, ppfSimMic);
}
int TovixAlgCoreSyssimReset(tTovixAlgCoreSyssim*) { return emptyReset(TOVIX_FAMILY_SYSSIM); }
int TovixAlgCoreSyssimFree(tTovixAlgCoreSyssim* ps) { return emptyFree(TOVIX_FAMILY_SYSSIM, ps); }

// ----------------------------------------------------------- dialog system

tTovixAlgCoreDialog* TovixAlgCoreDialogInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT, T_INT)
{
    return emptyInit<tTovixAlgCoreDialog>(TOVIX_FAMILY_DIALOG, psMem, psProfiler, "Dialog", "Dialog system",
                                          iFrameshift, fSampleRate, 0);
}
void TovixAlgCoreDialogProcess(tTovixAlgCoreDialog* ps, T_FLOAT**, T_FLOAT**, tTovixAlgCoreSpeechRecognitionResult*)
{
    emptyProcess(TOVIX_FAMILY_DIALOG, ps, nullptr);
}
int TovixAlgCoreDialogFree(tTovixAlgCoreDialog* ps) { return emptyFree(TOVIX_FAMILY_DIALOG, ps); }

// ---------------------------------------- channel transmission pre / post

tTovixAlgCoreCtcPre* TovixAlgCoreCtcPreInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumPhoneIn, T_INT)
{
    return emptyInit<tTovixAlgCoreCtcPre>(TOVIX_FAMILY_CTCPRE, psMem, psProfiler, "CtcPre",
                                          "Channel transmission characteristics (pre)", iFrameshift, fSampleRate,
                                          iNumPhoneIn);
}
void TovixAlgCoreCtcPreProcess(tTovixAlgCoreCtcPre* ps, T_FLOAT**, T_FLOAT** ppfOut)
{
    emptyProcess(TOVIX_FAMILY_CTCPRE, ps, ppfOut);
}
int TovixAlgCoreCtcPreReset(tTovixAlgCoreCtcPre*) { return emptyReset(TOVIX_FAMILY_CTCPRE); }
int TovixAlgCoreCtcPreFree(tTovixAlgCoreCtcPre* ps) { return emptyFree(TOVIX_FAMILY_CTCPRE, ps); }

tTovixAlgCoreCtcPost* TovixAlgCoreCtcPostInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT,
                                              T_INT iNumPhoneFromCtcPost)
{
    return emptyInit<tTovixAlgCoreCtcPost>(TOVIX_FAMILY_CTCPOST, psMem, psProfiler, "CtcPost",
                                           "Channel transmission characteristics (post)", iFrameshift, fSampleRate,
                                           iNumPhoneFromCtcPost);
}
void TovixAlgCoreCtcPostProcess(tTovixAlgCoreCtcPost* ps, T_FLOAT**, T_FLOAT** ppfPhoneOut)
{
    emptyProcess(TOVIX_FAMILY_CTCPOST, ps, ppfPhoneOut);
}
int TovixAlgCoreCtcPostReset(tTovixAlgCoreCtcPost*) { return emptyReset(TOVIX_FAMILY_CTCPOST); }
int TovixAlgCoreCtcPostFree(tTovixAlgCoreCtcPost* ps) { return emptyFree(TOVIX_FAMILY_CTCPOST, ps); }

// ----------------------------------------------------------- hardware test

tTovixAlgCoreHwtest* TovixAlgCoreHwtestInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT, T_INT iNumLsps, T_INT, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT)
{
    tTovixAlgCoreHwtest* ps = emptyInit<tTovixAlgCoreHwtest>(TOVIX_FAMILY_HWTEST, psMem, psProfiler, "Hwtest",
                                                             "hw_test", iFrameshift, fSampleRate, iNumLsps);
    if (ps != nullptr)
        ps->iTestFrameIndex = -1;
    return ps;
}
// A test of the empty family lasts one frame.
void TovixAlgCoreHwtestProcess(tTovixAlgCoreHwtest* ps, T_FLOAT**, T_FLOAT** ppfStdLspOut)
{
    emptyProcess(TOVIX_FAMILY_HWTEST, ps, ppfStdLspOut);
    ps->iTestFrameIndex = -1;
}
int TovixAlgCoreHwtestFree(tTovixAlgCoreHwtest* ps) { return emptyFree(TOVIX_FAMILY_HWTEST, ps); }

// ----------------------------------------- measurements and recordings

tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                              tTovixAlgCore*)
{
    tTovixAlgCoreMeasrec* ps = emptyInit<tTovixAlgCoreMeasrec>(
        TOVIX_FAMILY_MEASREC, psMem, psProfiler, "Measrec", "Measurements and recordings", 1, 1.0f, 0);
    if (ps != nullptr)
    {
        ps->bMeasurementEnabled = 1;
        ps->bRecordingEnabled = 1;
    }
    return ps;
}
void TovixAlgCoreMeasrecProcess(tTovixAlgCoreMeasrec* ps) { emptyProcess(TOVIX_FAMILY_MEASREC, ps, nullptr); }
int TovixAlgCoreMeasrecFree(tTovixAlgCoreMeasrec* ps) { return emptyFree(TOVIX_FAMILY_MEASREC, ps); }
