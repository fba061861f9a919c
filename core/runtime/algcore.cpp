// Algorithmic core top: main parameters, main signals, families' life cycle.

#include "core/runtime/algcore.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/sal.h"

namespace
{

const char* const kParametersFile = "parameters.ini";

// ------------------------------------------------------------ row helpers
// Groups with no rows have null pointers: every helper does nothing for 0.

inline void zeroRows(T_FLOAT** ppf, int iRows, int iF)
{
    if (iRows > 0)
        TovixPalSet2DFloatToZero(ppf, iRows, iF);
}

inline void copyRows(T_FLOAT** ppfSrc, T_FLOAT** ppfDst, int iRows, int iF)
{
    if (iRows > 0)
        TovixPalCopy2DFloat(ppfSrc, ppfDst, iRows, iF);
}

inline void addRows(T_FLOAT** ppfSrc, T_FLOAT** ppfDst, int iRows, int iF)
{
    if (iRows > 0)
        TovixPalAdd2DFloatTo2DFloat(ppfSrc, ppfDst, iRows, iF);
}

inline int minRows(int a, int b)
{
    return a < b ? a : b;
}

// Bypass between groups whose counts may differ: the first rows the two
// groups have in common are copied, the destination's other rows zeroed.
inline void copyRowsFitting(T_FLOAT** ppfSrc, int iSrcRows, T_FLOAT** ppfDst, int iDstRows, int iF)
{
    const int iCommon = minRows(iSrcRows, iDstRows);
    copyRows(ppfSrc, ppfDst, iCommon, iF);
    if (iDstRows > iCommon)
        zeroRows(ppfDst + iCommon, iDstRows - iCommon, iF);
}

// "enabled and active": the module exists and its bActive byte is set.
template <typename T>
inline bool runs(T_BOOL bEnabled, const T* psModule)
{
    return bEnabled && psModule != nullptr && TovixAlgCoreModuleIsActive(psModule);
}

// ------------------------------------------------------ parameters.ini

// Reads a channel count; values outside 0..TOVIX_ALGCORE_MAX_CHANNELS are
// refused with a warning.  True when the key is present.
bool readCount(const tTovixAlgCoreConfig* psList, const char* pcKey, T_INT* piField)
{
    T_INT iValue = 0;
    if (TovixAlgCoreConfigGetInt("", pcKey, &iValue, psList) != 0)
        return false;
    if (iValue < 0 || iValue > TOVIX_ALGCORE_MAX_CHANNELS)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %d is out of range (0..%d), using %d.", kParametersFile,
                             pcKey, static_cast<int>(iValue), static_cast<int>(TOVIX_ALGCORE_MAX_CHANNELS),
                             static_cast<int>(*piField));
    else
        *piField = iValue;
    return true;
}

void readBool(const tTovixAlgCoreConfig* psList, const char* pcKey, T_BOOL* pbField)
{
    TovixAlgCoreConfigGetBool("", pcKey, pbField, psList);
}

void readParameters(tTovixAlgCoreMainParams* p, const tTovixAlgCoreConfig* psList)
{
    readBool(psList, "bActiveOnStartup", &p->bActiveOnStartup);
    readBool(psList, "bSyssimEnabled", &p->bSyssimEnabled);
    readBool(psList, "bAmbsimEnabled", &p->bAmbsimEnabled);
    readBool(psList, "bAudioenhEnabled", &p->bAudioenhEnabled);
    readBool(psList, "bCtcPreEnabled", &p->bCtcPreEnabled);
    readBool(psList, "bCtcPostEnabled", &p->bCtcPostEnabled);
    readBool(psList, "bDialogEnabled", &p->bDialogEnabled);
    readBool(psList, "bExoEnabled", &p->bExoEnabled);
    readBool(psList, "bMeasrecEnabled", &p->bMeasrecEnabled);
    readBool(psList, "bMedsigproEnabled", &p->bMedsigproEnabled);
    readBool(psList, "bMixerEnabled", &p->bMixerEnabled);
    readBool(psList, "bUwsigproEnabled", &p->bUwsigproEnabled);
    readBool(psList, "bSpeechenhEnabled", &p->bSpeechenhEnabled);
    readBool(psList, "bSysevalEnabled", &p->bSysevalEnabled);
    readBool(psList, "bHwTestEnabled", &p->bHwTestEnabled);

    T_FLOAT fSampleRate = 0.0f;
    if (TovixAlgCoreConfigGetFloat("", "fSampleRate", &fSampleRate, psList) == 0)
    {
        if (std::isfinite(fSampleRate) && fSampleRate >= 1.0f)
            p->fSampleRate = fSampleRate;
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: fSampleRate = %g is not a valid sample rate, using %.1f.",
                                 kParametersFile, static_cast<double>(fSampleRate),
                                 static_cast<double>(p->fSampleRate));
    }
    T_INT iFrameshift = 0;
    if (TovixAlgCoreConfigGetInt("", "iFrameshift", &iFrameshift, psList) == 0)
    {
        if (iFrameshift >= 1 && iFrameshift <= TOVIX_ALGCORE_MAX_FRAMESHIFT)
            p->iFrameshift = iFrameshift;
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iFrameshift = %d is out of range (1..%d), using %d.",
                                 kParametersFile, static_cast<int>(iFrameshift),
                                 static_cast<int>(TOVIX_ALGCORE_MAX_FRAMESHIFT), static_cast<int>(p->iFrameshift));
    }

    // Two names for one count each: the one read later wins.
    readCount(psList, "iNumExtLspIn", &p->iNumExtLspIn);
    readCount(psList, "iNumExtActIn", &p->iNumExtLspIn);
    readCount(psList, "iNumAudioIn", &p->iNumAudioIn);
    readCount(psList, "iNumStdMicIn", &p->iNumStdMicIn);
    readCount(psList, "iNumAuxMicIn", &p->iNumAuxMicIn);
    readCount(psList, "iNumPhoneIn", &p->iNumPhoneIn);
    if (!readCount(psList, "iNumPhoneToCtcPre", &p->iNumPhoneToCtcPre))
        p->iNumPhoneToCtcPre = p->iNumPhoneIn;
    readCount(psList, "iNumTtsIn", &p->iNumTtsIn);
    readCount(psList, "iNumMedIn", &p->iNumMedIn);
    readCount(psList, "iNumHydIn", &p->iNumHydIn);
    readCount(psList, "iNumExtMicOut", &p->iNumExtMicOut);
    readCount(psList, "iNumExtSensOut", &p->iNumExtMicOut);
    readCount(psList, "iNumHeadphoneOut", &p->iNumHeadphoneOut);
    readCount(psList, "iNumStdLspOut", &p->iNumStdLspOut);
    readCount(psList, "iNumAuxLspOut", &p->iNumAuxLspOut);
    readCount(psList, "iNumPhoneOut", &p->iNumPhoneOut);
    if (!readCount(psList, "iNumPhoneFromCtcPost", &p->iNumPhoneFromCtcPost))
        p->iNumPhoneFromCtcPost = p->iNumPhoneOut;
    readCount(psList, "iNumRecognizerOut", &p->iNumRecognizerOut);
    readCount(psList, "iNumMedOut", &p->iNumMedOut);
    readCount(psList, "iNumProjOut", &p->iNumProjOut);
    readCount(psList, "iNumSpeechenhReferenceInternal", &p->iNumSpeechenhReferenceInternal);
}

// The phone groups on the two sides of each channel transmission may differ
// in size; the bypass then copies the rows they have in common.
void warnAboutPhoneCounts(const tTovixAlgCoreMainParams* p)
{
    if (p->iNumPhoneToCtcPre != p->iNumPhoneIn)
        TovixAlgCoreMessagef(
            TOVIX_MESSAGE_WARNING,
            "Phone inputs: iNumPhoneToCtcPre (%d) differs from iNumPhoneIn (%d); without channel transmission "
            "%d rows are passed on and the others are silent.",
            static_cast<int>(p->iNumPhoneToCtcPre), static_cast<int>(p->iNumPhoneIn),
            minRows(p->iNumPhoneToCtcPre, p->iNumPhoneIn));
    if (p->iNumPhoneFromCtcPost != p->iNumPhoneOut)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Phone outputs: iNumPhoneFromCtcPost (%d) differs from iNumPhoneOut (%d); without channel "
                             "transmission %d rows are passed on and the others are silent.",
                             static_cast<int>(p->iNumPhoneFromCtcPost), static_cast<int>(p->iNumPhoneOut),
                             minRows(p->iNumPhoneFromCtcPost, p->iNumPhoneOut));
}

// ---------------------------------------------------------------- globals

// The record's globals become the process-wide ones; folder paths and the
// frame clock already set up in the record in use are taken over where the
// core's record has none.
void installGlobals(tTovixAlgCore* psCore)
{
    tTovixAlgCoreGlobals* psCurrent = TovixAlgCoreGetGlobals();
    tTovixAlgCoreGlobals* psOwn = &psCore->sGlobals;
    if (psCurrent == psOwn)
        return;
    char* tTovixAlgCoreGlobals::*const kPaths[TOVIX_NUM_MAIN_PATHS] = {
        &tTovixAlgCoreGlobals::pcConfigPath,       &tTovixAlgCoreGlobals::pcSignalPath,
        &tTovixAlgCoreGlobals::pcLocalSignalPath,  &tTovixAlgCoreGlobals::pcAmbsimSignalPath,
        &tTovixAlgCoreGlobals::pcSystemsPath,      &tTovixAlgCoreGlobals::pcRecordingsPath,
        &tTovixAlgCoreGlobals::pcMeasurementsPath, &tTovixAlgCoreGlobals::pcSysEvalPath,
        &tTovixAlgCoreGlobals::pcParkSigProPath,   &tTovixAlgCoreGlobals::pcCardioReportsPath,
        &tTovixAlgCoreGlobals::pcBinarydataPath,   &tTovixAlgCoreGlobals::pcLogPath};
    for (char* tTovixAlgCoreGlobals::*pm : kPaths)
        if (psOwn->*pm == nullptr)
            psOwn->*pm = psCurrent->*pm;
    if (psOwn->iFrameCounterLimit == 0)
    {
        psOwn->iFrameCounterLimit = psCurrent->iFrameCounterLimit;
        psOwn->fFramePeriod = psCurrent->fFramePeriod;
        psOwn->iFrameCounter.store(psCurrent->iFrameCounter.load(std::memory_order_relaxed),
                                   std::memory_order_relaxed);
    }
    TovixAlgCoreSetGlobals(psOwn);
}

// ------------------------------------------------------------- families

// Books the outcome of one family's init: the message, and on failure the
// enable byte cleared and the result set.
void reportFamily(const void* pvModule, const char* pcText, T_BOOL* pbEnabled, int* piResult)
{
    if (pvModule != nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s Init successful.", pcText);
        return;
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s Init failed!", pcText);
    *pbEnabled = 0;
    *piResult = -1;
}

// True when the family is to be created now; after a failure an enabled
// family is switched off without being tried.
bool shouldCreate(T_BOOL* pbEnabled, int iResult)
{
    if (!*pbEnabled)
        return false;
    if (iResult != 0)
    {
        *pbEnabled = 0;
        return false;
    }
    return true;
}

void initFamilies(tTovixAlgCore* psCore, int* piResult)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    tTovixAlgCoreMemManagement* psMem = psCore->psMemManagement;
    tTovixAlgCoreProfiler* psProf = psCore->psProfiler;
    const T_INT F = p->iFrameshift;
    const T_FLOAT fs = p->fSampleRate;

    if (shouldCreate(&p->bSpeechenhEnabled, *piResult))
    {
        psCore->psSpeechenh = TovixAlgCoreSpeechenhInit(
            psMem, psProf, p->psDeviceparameters, F, fs, p->iNumStdMicIn, p->iNumPhoneIn, p->iNumTtsIn,
            p->iNumSpeechenhReferenceInternal, p->iNumStdLspOut, p->iNumPhoneOut, p->iNumRecognizerOut);
        reportFamily(psCore->psSpeechenh, "Speech Enhancement", &p->bSpeechenhEnabled, piResult);
    }
    if (shouldCreate(&p->bAudioenhEnabled, *piResult))
    {
        psCore->psAudioenh =
            TovixAlgCoreAudioenhInit(psMem, psProf, F, fs, p->iNumAudioIn, p->iNumStdMicIn, p->iNumStdLspOut);
        reportFamily(psCore->psAudioenh, "Audio Enhancement", &p->bAudioenhEnabled, piResult);
    }
    if (shouldCreate(&p->bMixerEnabled, *piResult))
    {
        psCore->psMixer = TovixAlgCoreMixerInit(psMem, psProf, F, fs, p->iNumAudioIn, p->iNumStdLspOut,
                                                p->iNumStdLspOut, p->iNumHydIn, p->iNumProjOut, p->iNumStdLspOut,
                                                p->iNumSpeechenhReferenceInternal, p->bAudioenhEnabled,
                                                p->bSpeechenhEnabled, p->bUwsigproEnabled);
        reportFamily(psCore->psMixer, "Mixer and amplifier simulation", &p->bMixerEnabled, piResult);
    }
    if (shouldCreate(&p->bAmbsimEnabled, *piResult))
    {
        if (p->iNumAuxLspOut == 0)
        {
            TovixAlgCoreMessage("No auxiliary loudspeakers, ambiance simulation disabled.", TOVIX_MESSAGE_WARNING);
            p->bAmbsimEnabled = 0;
        }
        else
        {
            psCore->psAmbsim = TovixAlgCoreAmbsimInit(psMem, psProf, F, fs, p->iNumAuxMicIn, p->iNumAuxLspOut);
            reportFamily(psCore->psAmbsim, "Ambiance simulation", &p->bAmbsimEnabled, piResult);
        }
    }
    tTovixAlgCoreAmbsim* psAmbsim = p->bAmbsimEnabled ? psCore->psAmbsim : nullptr;
    if (shouldCreate(&p->bSysevalEnabled, *piResult))
    {
        psCore->psSyseval =
            TovixAlgCoreSysevalInit(psMem, psProf, F, fs, p->iNumStdMicIn, p->iNumAuxMicIn, p->iNumPhoneIn,
                                    p->iNumPhoneOut, p->iNumAuxLspOut, p->iNumStdLspOut, psAmbsim);
        reportFamily(psCore->psSyseval, "System evaluation", &p->bSysevalEnabled, piResult);
    }
    if (shouldCreate(&p->bMedsigproEnabled, *piResult))
    {
        psCore->psMedsigpro = TovixAlgCoreMedsigproInit(psMem, psProf, F, fs, p->iNumAuxMicIn, p->iNumMedIn,
                                                        p->iNumAuxLspOut, p->iNumMedOut, psAmbsim);
        reportFamily(psCore->psMedsigpro, "Medical Signal Processing", &p->bMedsigproEnabled, piResult);
    }
    if (shouldCreate(&p->bUwsigproEnabled, *piResult))
    {
        psCore->psUwsigpro = TovixAlgCoreUwsigproInit(psMem, psProf, F, fs, p->iNumHydIn, p->iNumProjOut,
                                                      p->iNumStdMicIn, p->iNumStdLspOut);
        reportFamily(psCore->psUwsigpro, "Underwater Signal Processing", &p->bUwsigproEnabled, piResult);
    }
    if (shouldCreate(&p->bSyssimEnabled, *piResult))
    {
        psCore->psSyssim = TovixAlgCoreSyssimInit(psMem, psProf, F, fs, p->iNumStdLspOut, p->iNumAuxLspOut,
                                                  p->iNumExtLspIn, p->iNumMedIn, p->iNumHydIn, p->iNumStdMicIn,
                                                  p->iNumAuxMicIn, p->iNumExtMicOut, p->iNumHeadphoneOut,
                                                  p->iNumMedOut, p->iNumProjOut);
        reportFamily(psCore->psSyssim, "system simulation", &p->bSyssimEnabled, piResult);
    }
    if (shouldCreate(&p->bDialogEnabled, *piResult))
    {
        if (p->iNumStdMicIn == 0)
        {
            TovixAlgCoreMessage("No microphone inputs, dialog system disabled.", TOVIX_MESSAGE_WARNING);
            p->bDialogEnabled = 0;
        }
        else
        {
            psCore->psDialog = TovixAlgCoreDialogInit(psMem, psProf, F, fs, p->iNumStdMicIn, p->iNumStdLspOut);
            reportFamily(psCore->psDialog, "Dialog system", &p->bDialogEnabled, piResult);
        }
    }
    if (shouldCreate(&p->bCtcPreEnabled, *piResult))
    {
        psCore->psCtcPre = TovixAlgCoreCtcPreInit(psMem, psProf, F, fs, p->iNumPhoneIn, p->iNumPhoneToCtcPre);
        reportFamily(psCore->psCtcPre, "Channel Transmission Characteristics Pre", &p->bCtcPreEnabled, piResult);
    }
    if (shouldCreate(&p->bCtcPostEnabled, *piResult))
    {
        psCore->psCtcPost = TovixAlgCoreCtcPostInit(psMem, psProf, F, fs, p->iNumPhoneOut, p->iNumPhoneFromCtcPost);
        reportFamily(psCore->psCtcPost, "Channel Transmission Characteristics Post", &p->bCtcPostEnabled, piResult);
    }
    if (shouldCreate(&p->bHwTestEnabled, *piResult))
    {
        psCore->psHwtest = TovixAlgCoreHwtestInit(psMem, psProf, p->iNumStdMicIn, p->iNumStdLspOut, 512, F, fs, 1024);
        if (psCore->psHwtest != nullptr)
            TovixAlgCoreMessage("Hadware testing module Init successful.", TOVIX_MESSAGE_DEBUG);
        else
        {
            p->bHwTestEnabled = 0;
            *piResult = 1;
        }
    }
}

}  // namespace

// ========================================================= main parameters

void TovixAlgCoreMainParamsSetDefaults(tTovixAlgCoreMainParams* p)
{
    tTovixAlgCoreMemManagement* psMem = p->psMemManagement;
    tTovixAlgCoreDeviceparameters* psDevparams = p->psDeviceparameters;
    *p = tTovixAlgCoreMainParams{};
    p->psMemManagement = psMem;
    p->psDeviceparameters = psDevparams;
    p->fSampleRate = 44100.0f;
    p->iFrameshift = 64;
    p->fLatencyMs = -1.0f;
}

int TovixAlgCoreMainParamsInit(tTovixAlgCoreMainParams* p, tTovixAlgCoreMemManagement* psParentMem)
{
    p->psMemManagement = TovixAlgCoreMemmanInit(psParentMem, "Params", "Main parameters");
    TovixAlgCoreMainParamsSetDefaults(p);
    // Without its context nothing can be created beneath it.
    if (p->psMemManagement == nullptr)
        return -1;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kParametersFile);
    if (psList != nullptr)
        readParameters(p, psList);
    TovixAlgCoreConfigFree(psList);
    warnAboutPhoneCounts(p);

    p->psDeviceparameters =
        TovixAlgCoreDeviceparametersInit(p->psMemManagement, p->iNumStdMicIn, p->iNumAuxMicIn, p->iNumStdLspOut,
                                         p->iNumAuxLspOut, p->iNumStdLspOut, p->iNumStdMicIn);
    if (p->psDeviceparameters == nullptr)
    {
        TovixAlgCoreMessage("Device parameter init failed!", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    return 0;
}

int TovixAlgCoreMainParamsFree(tTovixAlgCoreMainParams* p)
{
    const int iResult = TovixAlgCoreDeviceparametersFree(p->psDeviceparameters);
    if (iResult == 0)
        p->psDeviceparameters = nullptr;
    return iResult;
}

// ============================================================ main signals

int TovixAlgCoreMainSignalsInit(tTovixAlgCoreMainSignals* s, tTovixAlgCoreMainParams* p,
                                tTovixAlgCoreMemManagement* psParentMem)
{
    s->psMemManagement = TovixAlgCoreMemmanInit(psParentMem, "Signals", "Main signals");

    p->iNumInputSignals = p->iNumExtLspIn + p->iNumAudioIn + p->iNumHydIn + p->iNumPhoneToCtcPre + p->iNumTtsIn +
                          p->iNumStdMicIn + p->iNumAuxMicIn + p->iNumMedIn;
    p->iNumOutputSignals = p->iNumExtMicOut + p->iNumHeadphoneOut + p->iNumProjOut + p->iNumPhoneFromCtcPost +
                           p->iNumRecognizerOut + p->iNumStdLspOut + p->iNumAuxLspOut + p->iNumMedOut;
    p->iNumInternalSignals = 4 * p->iNumStdLspOut + 4 * p->iNumAuxLspOut + p->iNumProjOut +
                             p->iNumSpeechenhReferenceInternal + p->iNumStdMicIn + p->iNumAuxMicIn + p->iNumPhoneIn +
                             p->iNumPhoneOut;
    p->iNumAllSignals = p->iNumInputSignals + p->iNumOutputSignals + p->iNumInternalSignals;

    if (s->psMemManagement == nullptr)
        return -1;
    const int F = p->iFrameshift;
    if (p->iNumAllSignals > 0)
    {
        const int iAlloc =
            TovixAlgCoreMemmanAlloc2D(&s->ppfAll, p->iNumAllSignals, F, sizeof(T_FLOAT), "ppfAll", s->psMemManagement);
        if (iAlloc != 0)
            return iAlloc;
    }

    int iResult = 0;
    int iRow = 0;
    auto take = [&](int iRows) -> T_FLOAT** {
        T_FLOAT** ppf = iRows > 0 ? s->ppfAll + iRow : nullptr;
        iRow += iRows;
        return ppf;
    };

    // Inputs and outputs each form one run: the I/O signal mappers address
    // them from their first row.
    s->ppfInputs = p->iNumInputSignals > 0 ? s->ppfAll + iRow : nullptr;
    s->ppfExtLspIn = take(p->iNumExtLspIn);
    s->ppfAudioIn = take(p->iNumAudioIn);
    s->ppfHydIn = take(p->iNumHydIn);
    s->ppfPhoneIn = take(p->iNumPhoneToCtcPre);
    s->ppfTtsIn = take(p->iNumTtsIn);
    s->ppfStdMicIn = take(p->iNumStdMicIn);
    s->ppfAuxMicIn = take(p->iNumAuxMicIn);
    s->ppfMedIn = take(p->iNumMedIn);
    if (iRow != p->iNumInputSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the input signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    s->ppfOutputs = p->iNumOutputSignals > 0 ? s->ppfAll + iRow : nullptr;
    s->ppfExtMicOut = take(p->iNumExtMicOut);
    s->ppfHeadphoneOut = take(p->iNumHeadphoneOut);
    s->ppfProjOut = take(p->iNumProjOut);
    s->ppfPhoneOut = take(p->iNumPhoneFromCtcPost);
    s->ppfRecognizerOut = take(p->iNumRecognizerOut);
    s->ppfStdLspOut = take(p->iNumStdLspOut);
    s->ppfAuxLspOut = take(p->iNumAuxLspOut);
    s->ppfMedOut = take(p->iNumMedOut);
    if (iRow != p->iNumInputSignals + p->iNumOutputSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the output signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    s->ppfInternals = p->iNumInternalSignals > 0 ? s->ppfAll + iRow : nullptr;
    s->ppfSpeechenhToMixerInternal = take(p->iNumStdLspOut);
    s->ppfAudioenhToMixerInternal = take(p->iNumStdLspOut);
    s->ppfUwToMixerInternalLspOut = take(p->iNumStdLspOut);
    s->ppfUwToMixerInternalProjOut = take(p->iNumProjOut);
    s->ppfSpeechenhReferenceInternal = take(p->iNumSpeechenhReferenceInternal);
    s->ppfStdMicAndSyssimInternal = take(p->iNumStdMicIn);
    s->ppfAuxMicAndSyssimInternal = take(p->iNumAuxMicIn);
    s->ppfLspOutPrevFrameInternal = take(p->iNumStdLspOut);
    s->ppfAuxLspOutPrevFrameInternal = take(p->iNumAuxLspOut);
    s->ppfAmbsimToAuxLspInternal = take(p->iNumAuxLspOut);
    s->ppfMedsigproToAuxLspInternal = take(p->iNumAuxLspOut);
    s->ppfSysevalToAuxLspInternal = take(p->iNumAuxLspOut);
    s->ppfPhoneToSpeechenhInternal = take(p->iNumPhoneIn);
    s->ppfPhoneToCtcPostInternal = take(p->iNumPhoneOut);
    if (iRow != p->iNumInputSignals + p->iNumOutputSignals + p->iNumInternalSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the internal signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    if (TovixAlgCoreMemmanAlloc0D(&s->psSpeechRecognitionResult,
                                  static_cast<int>(sizeof(tTovixAlgCoreSpeechRecognitionResult)),
                                  "psSpeechRecognitionResult", s->psMemManagement) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&s->psSpeechRecognitionResult->pcString, TOVIX_TEXT_SIZE, 1, "pcString",
                                  s->psMemManagement) != 0)
        iResult = -1;

    if (iRow != p->iNumAllSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }
    return iResult;
}

void TovixAlgCoreMainSignalsReset(tTovixAlgCoreMainSignals* s, const tTovixAlgCoreMainParams* p)
{
    if (s->ppfAll != nullptr)
        zeroRows(s->ppfAll, p->iNumAllSignals, p->iFrameshift);
    if (s->psSpeechRecognitionResult != nullptr)
    {
        s->psSpeechRecognitionResult->bState = 0;
        if (s->psSpeechRecognitionResult->pcString != nullptr)
            s->psSpeechRecognitionResult->pcString[0] = '\0';
    }
}

int TovixAlgCoreMainSignalsFree(tTovixAlgCoreMainSignals* s, const tTovixAlgCoreMainParams* p)
{
    tTovixAlgCoreMemManagement* psMem = s->psMemManagement;
    if (psMem == nullptr)
        return 0;  // never created: nothing to free
    if (s->psSpeechRecognitionResult != nullptr)
    {
        if (s->psSpeechRecognitionResult->pcString != nullptr)
            TovixAlgCoreMemmanFree1D(&s->psSpeechRecognitionResult->pcString, TOVIX_TEXT_SIZE, 1, psMem);
        TovixAlgCoreMemmanFree0D(&s->psSpeechRecognitionResult,
                                 static_cast<int>(sizeof(tTovixAlgCoreSpeechRecognitionResult)), psMem);
    }
    if (s->ppfAll != nullptr)
        TovixAlgCoreMemmanFree2D(&s->ppfAll, p->iNumAllSignals, p->iFrameshift, sizeof(T_FLOAT), psMem);
    const int iResult = TovixAlgCoreMemmanDeinit(psMem);
    if (iResult == 0)
    {
        // Nothing points into the freed block any more.
        *s = tTovixAlgCoreMainSignals{};
    }
    return iResult;
}

// ================================================ mixer input registration

void TovixAlgCoreGetMixerInputGroups(const tTovixAlgCore* psCore,
                                     tTovixAlgCoreMainSignalGroup pasGroups[TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS])
{
    const tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    const tTovixAlgCoreMainSignals* s = &psCore->sMainSignals;
    const tTovixAlgCoreMainSignalGroup groups[] = {
        {s->ppfSpeechenhToMixerInternal, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfSpeechenhToMixerInternal",
         "Speech enhancement output", true},
        {s->ppfAudioenhToMixerInternal, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfAudioenhToMixerInternal",
         "Audio enhancement output", true},
        {s->ppfUwToMixerInternalLspOut, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfUwToMixerInternalLspOut",
         "Sonar signal processing output (to Lsp)", true},
        {s->ppfUwToMixerInternalProjOut, p->iNumProjOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfUwToMixerInternalProjOut",
         "Sonar signal processing output (to Proj)", true},
        {s->ppfSpeechenhReferenceInternal, p->iNumSpeechenhReferenceInternal, TOVIX_SAL_AXIS_CHANNEL,
         "ppfSpeechenhReferenceInternal", "Speech enhancement reference", true},
        {s->ppfStdMicAndSyssimInternal, p->iNumStdMicIn, TOVIX_SAL_AXIS_MICROPHONE, "ppfStdMicAndSyssimInternal",
         "Standard microphones and system simulation output", p->bSyssimEnabled != 0},
        {s->ppfAuxMicAndSyssimInternal, p->iNumAuxMicIn, TOVIX_SAL_AXIS_CHANNEL, "ppfAuxMicAndSyssimInternal",
         "Aux microphones and system simulation output", p->bSyssimEnabled != 0},
        {s->ppfAmbsimToAuxLspInternal, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfAmbsimToAuxLspInternal",
         "Ambiance simulation output", true},
        {s->ppfMedsigproToAuxLspInternal, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER,
         "ppfMedsigproToAuxLspInternal", "Medical signal processing output", true},
        {s->ppfSysevalToAuxLspInternal, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfSysevalToAuxLspInternal",
         "System evaluation output", true},
    };
    static_assert(sizeof(groups) / sizeof(groups[0]) == TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS,
                  "one entry per mixer input group");
    for (int i = 0; i < TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS; i++)
        pasGroups[i] = groups[i];
}

bool TovixAlgCoreMainSignalGroupExists(const tTovixAlgCoreMainSignalGroup* psGroup)
{
    return psGroup->bCondition && psGroup->iRows != 0;
}

int TovixAlgCoreRegisterMainSignalGroup(const tTovixAlgCore* psCore, const tTovixAlgCoreMainSignalGroup* psGroup)
{
    const tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    return TovixAlgCoreSalAddSignal(psGroup->ppf, psCore->sMainSignals.psMemManagement, psGroup->pcName,
                                    psGroup->pcDescription, p->fSampleRate, p->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                    TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                    {{psGroup->eAxis, psGroup->iRows}, {TOVIX_SAL_AXIS_SAMPLE, p->iFrameshift}});
}

int TovixAlgCoreRegisterMixerInputs(tTovixAlgCore* psCore)
{
    tTovixAlgCoreMainSignalGroup groups[TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS];
    TovixAlgCoreGetMixerInputGroups(psCore, groups);
    for (const tTovixAlgCoreMainSignalGroup& g : groups)
    {
        if (!TovixAlgCoreMainSignalGroupExists(&g))
            continue;
        const int iResult = TovixAlgCoreRegisterMainSignalGroup(psCore, &g);
        if (iResult != 0)
            return iResult;
    }
    return 0;
}

// =================================================================== init

void TovixAlgCoreInit(tTovixAlgCore* psCore, tTovixAlgCoreMemManagement* psParentMem,
                      tTovixAlgCoreProfiler* psParentProfiler)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    // The vector layer needs no start-up of its own (it replaces the
    // platform library's initialisation).
    TovixAlgCoreMessage("Start of the initialization of the algorithmic core", TOVIX_MESSAGE_INFO);
    installGlobals(psCore);
    TovixAlgCoreMainParamsSetDefaults(p);

    int iResult = 0;
    psCore->psMemManagement = TovixAlgCoreMemmanInit(psParentMem, "Algcore", "Algorithmic core");
    if (psCore->psMemManagement == nullptr)
    {
        TovixAlgCoreMessage("The initialization of the memory manager (algorithmic core) has failed!",
                            TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    // Nothing is created beneath a context that does not exist.
    if (iResult == 0 && TovixAlgCoreMainParamsInit(p, psCore->psMemManagement) != 0)
    {
        TovixAlgCoreMessage("The initialization of the main parameter section (algorithmic core) has failed!",
                            TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    if (iResult == 0)
    {
        psCore->psProfiler = TovixAlgCoreProfilerInit(psParentProfiler, psCore->psMemManagement, "Algcore",
                                                      "Algorithmic core", p->iFrameshift, p->fSampleRate);
        if (psCore->psProfiler == nullptr)
        {
            TovixAlgCoreMessage("The initialization of the profiler has failed!", TOVIX_MESSAGE_ERROR);
            iResult = -1;
        }
    }

    initFamilies(psCore, &iResult);

    if (iResult == 0)
    {
        iResult = TovixAlgCoreMainSignalsInit(&psCore->sMainSignals, p, psCore->psMemManagement);
        if (iResult == 0)
            TovixAlgCoreMessage("The initialization of the main signal section (algorithmic core) has been successful!",
                                TOVIX_MESSAGE_DEBUG);
        else
            TovixAlgCoreMessage(
                "The initialization of the main signal section (algorithmic core) has not been successful!",
                TOVIX_MESSAGE_ERROR);
    }

    psCore->iInitResult = iResult;
    if (iResult == 0)
    {
        psCore->bRun.store(p->bActiveOnStartup, std::memory_order_relaxed);
        if (TovixAlgCoreRegisterMixerInputs(psCore) == 0)
            TovixAlgCoreMessage("Algorithmic core successfully initialized.", TOVIX_MESSAGE_INFO);
        else
            TovixAlgCoreMessage("Algorithmic core initialization failed!", TOVIX_MESSAGE_ERROR);
    }
    else
    {
        psCore->bRun.store(0, std::memory_order_relaxed);
        p->bExoEnabled = 0;
        TovixAlgCoreMessage("Algorithmic core initialization failed!", TOVIX_MESSAGE_ERROR);
    }
}

// ================================================================ process

void TovixAlgCoreProcess(tTovixAlgCore* psCore)
{
    // Only a core that initialised soundly has rows to work on.
    if (psCore->iInitResult != 0 || psCore->psProfiler == nullptr)
        return;
    const tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    const tTovixAlgCoreMainSignals* s = &psCore->sMainSignals;
    const int F = p->iFrameshift;
    const int nStdMic = p->iNumStdMicIn;
    const int nAuxMic = p->iNumAuxMicIn;
    const int nStdLsp = p->iNumStdLspOut;
    const int nAuxLsp = p->iNumAuxLspOut;

    TovixAlgCoreProfilerStart(psCore->psProfiler);
    zeroRows(s->ppfAuxLspOut, nAuxLsp, F);

    // A running hardware test owns the microphones and loudspeakers alone.
    if (p->bHwTestEnabled && psCore->psHwtest != nullptr && psCore->psHwtest->iTestFrameIndex != -1)
    {
        TovixAlgCoreHwtestProcess(psCore->psHwtest, s->ppfStdMicIn, s->ppfStdLspOut);
        TovixAlgCoreProfilerStop(psCore->psProfiler);
        return;
    }

    if (runs(p->bSyssimEnabled, psCore->psSyssim))
    {
        TovixAlgCoreSyssimProcess(psCore->psSyssim, s->ppfLspOutPrevFrameInternal, s->ppfAuxLspOutPrevFrameInternal,
                                  s->ppfExtLspIn, s->ppfMedIn, s->ppfHydIn, s->ppfStdMicAndSyssimInternal,
                                  s->ppfAuxMicAndSyssimInternal, s->ppfExtMicOut, s->ppfHeadphoneOut, s->ppfMedOut,
                                  s->ppfProjOut);
        addRows(s->ppfStdMicIn, s->ppfStdMicAndSyssimInternal, nStdMic, F);
        addRows(s->ppfAuxMicIn, s->ppfAuxMicAndSyssimInternal, nAuxMic, F);
    }
    else
    {
        zeroRows(s->ppfHeadphoneOut, p->iNumHeadphoneOut, F);
        zeroRows(s->ppfExtMicOut, p->iNumExtMicOut, F);
        copyRows(s->ppfStdMicIn, s->ppfStdMicAndSyssimInternal, nStdMic, F);
        copyRows(s->ppfAuxMicIn, s->ppfAuxMicAndSyssimInternal, nAuxMic, F);
    }

    if (runs(p->bAudioenhEnabled, psCore->psAudioenh))
        TovixAlgCoreAudioenhProcess(psCore->psAudioenh, s->ppfAudioIn, s->ppfStdMicAndSyssimInternal,
                                    s->ppfAudioenhToMixerInternal);
    else
        copyRowsFitting(s->ppfAudioIn, p->iNumAudioIn, s->ppfAudioenhToMixerInternal, nStdLsp, F);

    if (runs(p->bCtcPreEnabled, psCore->psCtcPre))
        TovixAlgCoreCtcPreProcess(psCore->psCtcPre, s->ppfPhoneIn, s->ppfPhoneToSpeechenhInternal);
    else
        copyRowsFitting(s->ppfPhoneIn, p->iNumPhoneToCtcPre, s->ppfPhoneToSpeechenhInternal, p->iNumPhoneIn, F);

    if (runs(p->bSpeechenhEnabled, psCore->psSpeechenh))
        TovixAlgCoreSpeechenhProcess(psCore->psSpeechenh, s->ppfStdMicAndSyssimInternal,
                                     s->ppfPhoneToSpeechenhInternal, s->ppfTtsIn, s->ppfSpeechenhReferenceInternal,
                                     s->ppfSpeechenhToMixerInternal, s->ppfPhoneToCtcPostInternal,
                                     s->ppfRecognizerOut);
    else
    {
        zeroRows(s->ppfSpeechenhToMixerInternal, nStdLsp, F);
        zeroRows(s->ppfPhoneToCtcPostInternal, p->iNumPhoneOut, F);
        zeroRows(s->ppfRecognizerOut, p->iNumRecognizerOut, F);
    }

    if (runs(p->bMedsigproEnabled, psCore->psMedsigpro))
    {
        TovixAlgCoreMedsigproProcess(psCore->psMedsigpro, s->ppfAuxMicIn, s->ppfMedIn, s->ppfAmbsimToAuxLspInternal,
                                     s->psSpeechRecognitionResult, s->ppfMedsigproToAuxLspInternal, s->ppfMedOut);
        addRows(s->ppfMedsigproToAuxLspInternal, s->ppfAuxLspOut, nAuxLsp, F);
    }
    else
    {
        zeroRows(s->ppfMedOut, p->iNumMedOut, F);
        zeroRows(s->ppfMedsigproToAuxLspInternal, nAuxLsp, F);
    }

    if (runs(p->bUwsigproEnabled, psCore->psUwsigpro))
        TovixAlgCoreUwsigproProcess(psCore->psUwsigpro, s->ppfHydIn, s->ppfStdMicIn, s->ppfUwToMixerInternalProjOut,
                                    s->ppfUwToMixerInternalLspOut);
    else
    {
        zeroRows(s->ppfUwToMixerInternalProjOut, p->iNumProjOut, F);
        zeroRows(s->ppfUwToMixerInternalLspOut, nStdLsp, F);
    }

    if (runs(p->bMixerEnabled, psCore->psMixer))
        TovixAlgCoreMixerProcess(psCore->psMixer, s->ppfAudioenhToMixerInternal, s->ppfSpeechenhToMixerInternal,
                                 s->ppfUwToMixerInternalLspOut, s->ppfUwToMixerInternalProjOut, s->ppfStdLspOut,
                                 s->ppfProjOut, s->ppfSpeechenhReferenceInternal);
    else
    {
        // Without the mixer the enhancements are summed as they are; the
        // underwater outputs reach the loudspeakers only through the mixer.
        zeroRows(s->ppfStdLspOut, nStdLsp, F);
        if (p->bAudioenhEnabled && psCore->psAudioenh != nullptr)
            addRows(s->ppfAudioenhToMixerInternal, s->ppfStdLspOut, minRows(psCore->psAudioenh->iNumLspOut, nStdLsp),
                    F);
        if (p->bSpeechenhEnabled && psCore->psSpeechenh != nullptr)
            addRows(s->ppfSpeechenhToMixerInternal, s->ppfStdLspOut,
                    minRows(psCore->psSpeechenh->iNumLspOut, nStdLsp), F);
        zeroRows(s->ppfSpeechenhReferenceInternal, p->iNumSpeechenhReferenceInternal, F);
        zeroRows(s->ppfProjOut, p->iNumProjOut, F);
    }

    if (runs(p->bCtcPostEnabled, psCore->psCtcPost))
        TovixAlgCoreCtcPostProcess(psCore->psCtcPost, s->ppfPhoneToCtcPostInternal, s->ppfPhoneOut);
    else
        copyRowsFitting(s->ppfPhoneToCtcPostInternal, p->iNumPhoneOut, s->ppfPhoneOut, p->iNumPhoneFromCtcPost, F);

    if (p->bMeasrecEnabled && psCore->psMeasrec != nullptr)
        TovixAlgCoreMeasrecProcess(psCore->psMeasrec);

    if (runs(p->bSysevalEnabled, psCore->psSyseval))
    {
        TovixAlgCoreSysevalProcess(psCore->psSyseval, s->ppfStdMicAndSyssimInternal, s->ppfAuxMicAndSyssimInternal,
                                   s->ppfStdLspOut, s->ppfPhoneToSpeechenhInternal, s->ppfPhoneOut,
                                   s->ppfSysevalToAuxLspInternal);
        addRows(s->ppfSysevalToAuxLspInternal, s->ppfAuxLspOut, nAuxLsp, F);
    }
    else
        zeroRows(s->ppfSysevalToAuxLspInternal, nAuxLsp, F);

    if (runs(p->bDialogEnabled, psCore->psDialog))
        TovixAlgCoreDialogProcess(psCore->psDialog, s->ppfStdMicIn, s->ppfStdLspOut, s->psSpeechRecognitionResult);

    // Disabled, the ambience output keeps its last content.
    if (runs(p->bAmbsimEnabled, psCore->psAmbsim))
    {
        TovixAlgCoreAmbsimProcess(psCore->psAmbsim, s->ppfAuxMicAndSyssimInternal, s->ppfAmbsimToAuxLspInternal);
        addRows(s->ppfAmbsimToAuxLspInternal, s->ppfAuxLspOut, nAuxLsp, F);
    }

    // The system simulation hears the loudspeakers one frame late.
    if (p->bSyssimEnabled)
    {
        copyRows(s->ppfStdLspOut, s->ppfLspOutPrevFrameInternal, nStdLsp, F);
        copyRows(s->ppfAuxLspOut, s->ppfAuxLspOutPrevFrameInternal, nAuxLsp, F);
    }

    TovixAlgCoreProfilerStop(psCore->psProfiler);
}

// ================================================================== reset

void TovixAlgCoreReset(tTovixAlgCore* psCore)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    TovixAlgCoreResetFrameCounter();
    TovixAlgCoreMainSignalsReset(&psCore->sMainSignals, p);

    // Results of the medical, underwater and hardware-test resets do not
    // stop processing; any other failure ends the reset.
    int iResult = 0;
    if (iResult == 0 && p->bAmbsimEnabled && psCore->psAmbsim != nullptr)
        iResult = TovixAlgCoreAmbsimReset(psCore->psAmbsim);
    if (iResult == 0 && p->bAudioenhEnabled && psCore->psAudioenh != nullptr)
        iResult = TovixAlgCoreAudioenhReset(psCore->psAudioenh);
    if (iResult == 0 && p->bMedsigproEnabled && psCore->psMedsigpro != nullptr)
        TovixAlgCoreMedsigproReset(psCore->psMedsigpro);
    if (iResult == 0 && p->bMixerEnabled && psCore->psMixer != nullptr)
        iResult = TovixAlgCoreMixerReset(psCore->psMixer);
    if (iResult == 0 && p->bUwsigproEnabled && psCore->psUwsigpro != nullptr)
        TovixAlgCoreUwsigproReset(psCore->psUwsigpro);
    if (iResult == 0 && p->bSpeechenhEnabled && psCore->psSpeechenh != nullptr)
        iResult = TovixAlgCoreSpeechenhReset(psCore->psSpeechenh);
    if (iResult == 0 && p->bSysevalEnabled && psCore->psSyseval != nullptr)
        iResult = TovixAlgCoreSysevalReset(psCore->psSyseval);
    if (iResult == 0 && p->bDialogEnabled && psCore->psDialog != nullptr)
        iResult = TovixAlgCoreNoOp(psCore->psDialog);
    if (iResult == 0 && p->bCtcPreEnabled && psCore->psCtcPre != nullptr)
        iResult = TovixAlgCoreCtcPreReset(psCore->psCtcPre);
    if (iResult == 0 && p->bHwTestEnabled && psCore->psHwtest != nullptr)
        TovixAlgCoreNoOp(psCore->psHwtest);
    if (iResult == 0 && p->bCtcPostEnabled && psCore->psCtcPost != nullptr)
        iResult = TovixAlgCoreCtcPostReset(psCore->psCtcPost);
    if (iResult == 0 && p->bSyssimEnabled && psCore->psSyssim != nullptr)
        iResult = TovixAlgCoreSyssimReset(psCore->psSyssim);
    if (iResult != 0)
        TovixAlgCoreMessage("Algorithmic core reset failed!", TOVIX_MESSAGE_ERROR);
}

// =================================================================== free

namespace
{

// Frees one family's module when it is enabled and exists; the pointer is
// cleared after a clean free.  False when the free failed.
template <typename T>
bool freeFamily(T_BOOL bEnabled, T** pps, int (*pfFree)(T*), bool bIgnoreResult = false)
{
    if (!bEnabled || *pps == nullptr)
        return true;
    const int iResult = pfFree(*pps);
    if (iResult != 0 && !bIgnoreResult)
        return false;
    *pps = nullptr;
    return true;
}

}  // namespace

void TovixAlgCoreFree(tTovixAlgCore* psCore)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    // A failing free stops here; what it left is reported and freed by the
    // root context's teardown at the end of the shut-down.
    if (!freeFamily(p->bMixerEnabled, &psCore->psMixer, TovixAlgCoreMixerFree) ||
        !freeFamily(p->bAudioenhEnabled, &psCore->psAudioenh, TovixAlgCoreAudioenhFree) ||
        !freeFamily(p->bSpeechenhEnabled, &psCore->psSpeechenh, TovixAlgCoreSpeechenhFree) ||
        !freeFamily(p->bSysevalEnabled, &psCore->psSyseval, TovixAlgCoreSysevalFree) ||
        !freeFamily(p->bAmbsimEnabled, &psCore->psAmbsim, TovixAlgCoreAmbsimFree) ||
        !freeFamily(p->bMedsigproEnabled, &psCore->psMedsigpro, TovixAlgCoreMedsigproFree) ||
        !freeFamily(p->bUwsigproEnabled, &psCore->psUwsigpro, TovixAlgCoreUwsigproFree) ||
        !freeFamily(p->bSyssimEnabled, &psCore->psSyssim, TovixAlgCoreSyssimFree) ||
        !freeFamily(p->bDialogEnabled, &psCore->psDialog, TovixAlgCoreDialogFree) ||
        !freeFamily(p->bCtcPreEnabled, &psCore->psCtcPre, TovixAlgCoreCtcPreFree) ||
        !freeFamily(p->bCtcPostEnabled, &psCore->psCtcPost, TovixAlgCoreCtcPostFree) ||
        !freeFamily(p->bMeasrecEnabled, &psCore->psMeasrec, TovixAlgCoreMeasrecFree) ||
        !freeFamily(p->bHwTestEnabled, &psCore->psHwtest, TovixAlgCoreHwtestFree, true))
        return;

    if (TovixAlgCoreMainSignalsFree(&psCore->sMainSignals, p) != 0)
        return;
    if (p->psDeviceparameters != nullptr && TovixAlgCoreMainParamsFree(p) != 0)
        return;
    if (p->psMemManagement != nullptr)
    {
        if (TovixAlgCoreMemmanDeinit(p->psMemManagement) != 0)
            return;
        p->psMemManagement = nullptr;
    }
    if (psCore->psProfiler != nullptr)
    {
        TovixAlgCoreProfilerDeinit(psCore->psProfiler, psCore->psMemManagement);
        psCore->psProfiler = nullptr;
    }
    if (psCore->psMemManagement != nullptr)
    {
        TovixAlgCoreMemmanDeinit(psCore->psMemManagement);
        psCore->psMemManagement = nullptr;
    }
}
