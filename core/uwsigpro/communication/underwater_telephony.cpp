/*
 * Carries speech both ways on half spectra, frame by frame. The microphone chain runs analysis,
 * enhancement, bandpass and modulation, sums the microphones and ends in the post-processing,
 * which writes the projector. The hydrophone chain runs analysis, one bandpass per loudspeaker,
 * demodulation and near end listening enhancement, and ends in the synthesis for the loudspeakers.
 * Talk flags choose one chain per frame, or test mode opens both. A middle stage that is missing
 * or off is replaced by a row copy, so the next one still finds its input. Init allocates the
 * arrays first, then the stages, then reads the stage switches.
 */
#include "core/uwsigpro/communication/underwater_telephony.h"

#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/free_child.h"

namespace
{

typedef tTovixAlgCoreUnderwaterTelephony tTel;

const char kTelFileName[] = "sonar_processing_underwatertelephony.ini";

// The entries marked as shape are tested when the stages are created, so they settle which stages
// exist. bActive, TestmodeActive and HydroBandpassActive are loaded on each frame and can be
// switched while running. HydroBandpassEnabled is the one shape entry that the frame call tests as
// well.
const tTovixAlgCoreParam kTelParams[] = {
    TOVIX_PARAM(tTel, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tTel, TestmodeActive, "TestmodeActive").byDefault(0),
    TOVIX_PARAM(tTel, FbAnaMicEnabled, "FbAnaMicEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, FbAnaHydroEnabled, "FbAnaHydroEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, MicBandpassEnabled, "MicBandpassEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, HydroBandpassEnabled, "HydroBandpassEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, SpeechEnhEnabled, "SpeechEnhEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, NeleEnabled, "NeleEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, ModulatorEnabled, "ModulatorEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, DemodulatorEnabled, "DemodulatorEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, FbSynMicEnabled, "FbSynMicEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, PostprocessingEnabled, "PostprocessingEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, TalkIntEnabled, "TalkIntEnabled").byDefault(1).shape(),
    TOVIX_PARAM(tTel, HydroBandpassActive, "HydroBandpassActive").byDefault(1),
};
const tTovixAlgCoreParamTable kTelTable = TOVIX_PARAM_TABLE("Underwater telephony", kTelParams);
const tTovixAlgCoreParamTable* const kTelTables[] = {&kTelTable};

// The switches of the created filterbanks and frequency shifts, read from the
// telephony's file (no prefix) once the stages exist; a stage not created
// has no switch to read or write.
const tTovixAlgCoreParam kTelStageSwitchParams[] = {
    TOVIX_PARAM_CHILD(tTel, psFbAnaMic, bActive, "FbAnaMicActive"),
    TOVIX_PARAM_CHILD(tTel, psFbAnaHyd, bActive, "FbAnaHydroActive"),
    TOVIX_PARAM_CHILD(tTel, psFbSynLsp, bActive, "FbSynMicActive"),
    TOVIX_PARAM_CHILD(tTel, psModulation, bActive, "ModulatorActive"),
    TOVIX_PARAM_CHILD(tTel, psDemodulation, bActive, "DemodulatorActive"),
};
// Each entry goes through a stage pointer of the telephony, so the table is of use only after the
// stages have been created.
const tTovixAlgCoreParamTable kTelStageSwitchTable =
    TOVIX_PARAM_TABLE("Underwater telephony stage switches", kTelStageSwitchParams);

// The post-processing's switches as the file holds them; the telephony does
// not read them back (the post-processing starts with all three on).
const tTovixAlgCoreParam kTelPostprocSwitchParams[] = {
    TOVIX_PARAM_CHILD(tTel, psPostproc, bActive, "PostprocessingActive"),
    TOVIX_PARAM_CHILD(tTel, psPostproc, bSynthesisEnabled, "SynthesisFilterbankHydrophonEnabled"),
    TOVIX_PARAM_CHILD(tTel, psPostproc, bLimiterEnabled, "LimiterHydrophonEnabled"),
};
const tTovixAlgCoreParamTable kTelPostprocSwitchTable =
    TOVIX_PARAM_TABLE("Underwater telephony post-processing switches", kTelPostprocSwitchParams);

// The row counts used for allocating, clearing and freeing come from these four helpers and are at
// least 1. The frame code reads row 0 of the hydrophone spectra and writes row 0 of the microphone
// sum without checking a channel count, so that row must exist even with no channel.
int telMicRows(const tTel* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumMicChannels);
}
int telHydRows(const tTel* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumHydChannels);
}
int telLspRows(const tTel* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumLspChannels);
}
int telProjRows(const tTel* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumProjChannels);
}

// Names each work array with its row count and length, worked out from the struct when the arrays
// are allocated. The hydrophone chain changes from hydrophone rows to loudspeaker rows at its
// bandpass, and the microphone chain from microphone rows to projector rows at the sum. A stage
// that is given other channel counts needs its arrays changed here too.
const tTovixAlgCoreModuleArray kTelArrays[] = {
    TOVIX_MODULE_ARRAY(tTel, ppcMicAnaFbToBp, telMicRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcMicSpeechEnhOut, telMicRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcMicBpToMod, telMicRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcMicModOut, telMicRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcMicModToSynFb, telProjRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcHydAnaFbToBp, telHydRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcHydBpToDeMod, telLspRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcHydDeModToNele, telLspRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppcHydNeleToSynFb, telLspRows(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTel, ppbTalkInttoOutput, telMicRows(ps)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tTel, ppsUnderwaterTelephonyBpHyd, telLspRows(ps)),
};
const tTovixAlgCoreModuleType kTelType =
    TOVIX_MODULE_TYPE(tTel, "UnderwaterTelephony", "Underwater Telephony", TOVIX_MODULE_PROFILER_ALWAYS, kTelArrays,
                      TOVIX_MODULE_COUNT(kTelArrays), kTelTables, TOVIX_MODULE_COUNT(kTelTables));

// Stands in for a stage that is missing, switched off or not on the open path. Input and output
// must have the same row and bin layout.
void telCopyRows(tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut, int iRows, int iBins)
{
    TovixPalCopy2DComplex(ppcIn, ppcOut, iRows, iBins);
}

// Creates the enabled stages in their order; 0, or 1 after the first failure
// (printed).  The stages not built yet create nothing and pass their input on.
int telCreateStages(tTel* ps, const tTovixAlgCoreConfig* psList)
{
    // The stage calls below take these three sizes in differing order, so compare the arguments
    // with care when adding a stage.
    const int N = ps->iFftSize;
    const int R = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    if (ps->FbAnaMicEnabled)
    {
        ps->psFbAnaMic = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                                  nullptr, "Tel. mic. input", 0, N, R, fs,
                                                                  ps->iNumMicChannels, 0);
        if (ps->psFbAnaMic == nullptr)
        {
            TovixAlgCoreMessage("Analysis filterbank uw. telephone mic. initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Analysis filterbank uw. telephone mic. initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->SpeechEnhEnabled)
    {
        // The list may be null when no file was loaded, and it is passed on as it is. The text
        // after it is the name under which this stage looks up its own settings, so two stages
        // that share a list need different names.
        ps->psSpeechEnh = TovixAlgCoreUnderwaterTelephonySpeechEnhInit(
            ps->psMemManagement, ps->psProfiler, psList, "SpeechEnh", R, fs, N, ps->iNumBins, ps->iNumMicChannels);
        if (ps->psSpeechEnh == nullptr)
        {
            TovixAlgCoreMessage("Speech enhancement uw. telephone initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Speech enhancement uw. telephone initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->MicBandpassEnabled)
    {
        ps->psMicBandpass = TovixAlgCoreUnderwaterTelephonyBandpassInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                        "MicBandpass", R, fs, N, ps->iNumMicChannels);
        if (ps->psMicBandpass == nullptr)
        {
            TovixAlgCoreMessage("Bandpass for Microphon initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Bandpass for Microphon initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->ModulatorEnabled)
    {
        ps->psModulation = TovixAlgCoreCommonFreqshiftbasicInit(psList, "Modulation", ps->psMemManagement,
                                                                ps->psProfiler, ps->iNumMicChannels, N, ps->iNumBins,
                                                                fs, R);
        if (ps->psModulation == nullptr)
        {
            TovixAlgCoreMessage("Modulation initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Modulation initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->FbSynMicEnabled)
    {
        ps->psFbSynLsp = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                                   nullptr, "Tel. Lsp. output", 0, N, N, R, fs,
                                                                   ps->iNumLspChannels, 0);
        if (ps->psFbSynLsp == nullptr)
        {
            TovixAlgCoreMessage("Synthesis filterbank initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Synthesis filterbank initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->FbAnaHydroEnabled)
    {
        ps->psFbAnaHyd = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                                  nullptr, "Tel. hyd. input", 0, N, R, fs,
                                                                  ps->iNumHydChannels, 0);
        if (ps->psFbAnaHyd == nullptr)
        {
            TovixAlgCoreMessage("Analysis filterbank uw. telephone hydro. initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Analysis filterbank uw. telephone hydro. initialization successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->HydroBandpassEnabled)
    {
        int iFailed = 0;
        char acPrefix[32];
        char acText[TOVIX_MESSAGE_TEXT_SIZE];
        // A failure sticks: later channels are not tried but still get a message. With four
        // loudspeakers and a failure at channel 1, channel 0 is reported as successful and
        // channels 1 to 3 as failed.
        for (int c = 0; c < ps->iNumLspChannels; c++)
        {
            if (!iFailed)
            {
                // The names are HydBandpassCh0, HydBandpassCh1 and so on. The fixed part has 13
                // characters and an int adds at most 10 digits here, so 32 bytes are enough.
                std::snprintf(acPrefix, sizeof acPrefix, "HydBandpassCh%d", c);
                // Each bandpass is made for a single channel, because the frame call gives it one
                // output row. The pointer array has at least one entry, but only entries below the
                // real loudspeaker count are filled.
                ps->ppsUnderwaterTelephonyBpHyd[c] = TovixAlgCoreUnderwaterTelephonyBandpassInit(
                    ps->psMemManagement, ps->psProfiler, psList, acPrefix, R, fs, N, 1);
                iFailed = ps->ppsUnderwaterTelephonyBpHyd[c] == nullptr;
            }
            std::snprintf(acText, sizeof acText,
                          iFailed ? "Bandpass for Hydrophon Signal extraction Channel %d initialization failed."
                                  : "Bandpass for Hydrophon Signal extraction Channel %d initialization successful.",
                          c);
            TovixAlgCoreMessage(acText, iFailed ? TOVIX_MESSAGE_ERROR : TOVIX_MESSAGE_DEBUG);
        }
        if (iFailed)
            return 1;
    }
    // A failed post-processing leaves the projector silent but does not
    // fail the telephony (its own texts say what failed).
    if (ps->PostprocessingEnabled)
        ps->psPostproc = TovixAlgCoreUnderwaterTelephonyPostprocInit(ps->psMemManagement, ps->psProfiler, R, fs,
                                                                     ps->iNumProjChannels, N, ps->iNumBins);
    if (ps->DemodulatorEnabled)
    {
        ps->psDemodulation = TovixAlgCoreCommonFreqshiftbasicInit(psList, "Demodulation", ps->psMemManagement,
                                                                  ps->psProfiler, ps->iNumLspChannels, N,
                                                                  ps->iNumBins, fs, R);
        if (ps->psDemodulation == nullptr)
        {
            TovixAlgCoreMessage("Demodulation initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Demodulation initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->NeleEnabled)
    {
        ps->psNele = TovixAlgCoreUnderwaterTelephonyNeleInit(ps->psMemManagement, ps->psProfiler, psList, "Nele", R,
                                                             fs, N, ps->iNumBins, ps->iNumLspChannels,
                                                             ps->iNumMicChannels);
        if (ps->psNele == nullptr)
        {
            TovixAlgCoreMessage("Near end listening enhancement uw. telephone initialization failed!",
                                TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Near end listening enhancement uw. telephone initialization successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->TalkIntEnabled)
    {
        ps->psTalkInt = TovixAlgCoreUnderwaterTelephonyTalkIntInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                   "TalkInt", R, fs, N, ps->iNumBins,
                                                                   ps->iNumMicChannels);
        if (ps->psTalkInt == nullptr)
        {
            TovixAlgCoreMessage("Talk intention uw. telephone initialization failed!", TOVIX_MESSAGE_ERROR);
            return 1;
        }
        TovixAlgCoreMessage("Talk intention uw. telephone initialization successful.", TOVIX_MESSAGE_DEBUG);
    }
    // Asked for once the stages exist, since the estimate belongs to the speech enhancement while
    // the listening enhancement and the talk detection use it. Having none leads to warnings only
    // and does not fail the init.
    const bool bNoiseEstimate = TovixAlgCoreUnderwaterTelephonySpeechEnhNoiseEst(ps->psSpeechEnh) != nullptr;
    if (!bNoiseEstimate && ps->psNele != nullptr && ps->psNele->psNdgc != nullptr)
        TovixAlgCoreMessage("Underwater telephony: no noise estimate of the speech enhancement; the noise dependent "
                            "gain control is left out.",
                            TOVIX_MESSAGE_WARNING);
    if (!bNoiseEstimate && ps->psTalkInt != nullptr && ps->psTalkInt->Voiceactivitydetectionactive)
        TovixAlgCoreMessage("Underwater telephony: no noise estimate of the speech enhancement; the voice activity "
                            "detection finds nobody talking.",
                            TOVIX_MESSAGE_WARNING);
    return 0;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyTable()
{
    return &kTelTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyStageSwitchTable()
{
    return &kTelStageSwitchTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyPostprocSwitchTable()
{
    return &kTelPostprocSwitchTable;
}

tTel* TovixAlgCoreUnderwaterTelephonyInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumMicChannels, T_INT iNumHydChannels,
                                          T_INT iNumProjChannels, T_INT iNumLspChannels, T_INT iFftSize)
{
    TovixAlgCoreMessage("Initialization of the underewater telephony processing module...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN sample rate is refused too. The smallest
    // accepted FFT length, 2, gives two bins.
    if (iFrameshift < 1 || iFftSize < 2 || !(fSampleRate > 0.0f))
        return nullptr;
    tTel* ps = TovixAlgCoreModuleCreate<tTel>(&kTelType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // These fields have to be set before the arrays are allocated, because the row and length
    // expressions of the array table read them.
    ps->iFrameshift = iFrameshift;
    ps->iNumHydChannels = iNumHydChannels;
    ps->iNumMicChannels = iNumMicChannels;
    ps->iNumLspChannels = iNumLspChannels;
    ps->iNumProjChannels = iNumProjChannels;
    ps->fSampleRate = fSampleRate;
    ps->iFftSize = iFftSize;
    // The half spectrum of a real signal, from bin 0 up to half the sampling rate: an FFT length
    // of 512 gives 257 bins.
    ps->iNumBins = iFftSize / 2 + 1;
    // The state shown until the first frame has run. It matches the talk flags, which init sets to
    // 1.
    ps->bMicPathActive = 1;
    ps->bHydPathActive = 0;
    // Three layers follow in a fixed order: the defaults, then the file, then the limits set by
    // the channel counts. Each one overwrites the one before it.
    TovixAlgCoreParamTableSetDefaults(&kTelTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTelFileName);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kTelTable, ps, "", psList, iFrameshift, fSampleRate);
    // Comes after the file so that the file cannot enable a stage that has no channels to work on.
    // Without microphones nobody can be found talking, and the frame call then keeps the
    // hydrophone path open.
    if (iNumMicChannels <= 0)
    {
        ps->FbAnaMicEnabled = ps->PostprocessingEnabled = ps->MicBandpassEnabled = 0;
        ps->SpeechEnhEnabled = ps->ModulatorEnabled = ps->TalkIntEnabled = 0;
    }
    // The whole receiving chain is dropped, including the loudspeaker synthesis, so the
    // loudspeaker rows stay silent. The microphone chain is not affected.
    if (iNumHydChannels <= 0)
    {
        ps->FbAnaHydroEnabled = ps->FbSynMicEnabled = ps->HydroBandpassEnabled = 0;
        ps->DemodulatorEnabled = ps->NeleEnabled = 0;
    }
    // The demodulator works on loudspeaker rows. With two hydrophones and one loudspeaker it is
    // turned off, and the frame call passes the spectra on without the shift. The test of the
    // switch keeps the warning away when the demodulator was already off.
    if (iNumLspChannels < iNumHydChannels && ps->DemodulatorEnabled)
    {
        ps->DemodulatorEnabled = 0;
        TovixAlgCoreMessage("Underwatertelephony demodulator disabled, number of loudspeaker must must be at least "
                            "number of hydrophones",
                            TOVIX_MESSAGE_WARNING);
    }
    if (iNumProjChannels <= 0)
        ps->PostprocessingEnabled = 0;
    if (iNumLspChannels <= 0)
        ps->FbSynMicEnabled = 0;
    // The order matters and the short circuit keeps it: the stages are created only when the
    // arrays exist, because the hydrophone bandpasses are stored into one of those arrays. Either
    // failure ends in the same cleanup below.
    const int iFailed = TovixAlgCoreModuleAllocArrays(&kTelType, ps) != 0 || telCreateStages(ps, psList) != 0;
    // A second read of the same file. It has to wait for the stages, as these switches live inside
    // them, and it is skipped after a failure because the stages are about to be freed.
    if (!iFailed && psList != nullptr)
        TovixAlgCoreParamTableRead(&kTelStageSwitchTable, ps, "", psList, iFrameshift, fSampleRate);
    // Released after its last use and before the failure check, so success and failure share this
    // one release.
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
    if (iFailed)
    {
        // Works on a half-built telephony: stages that were never reached are still null, and the
        // free also copes with a bandpass array that was not allocated.
        TovixAlgCoreUnderwaterTelephonyFree(ps);
        return nullptr;
    }
    for (int m = 0; m < telMicRows(ps); m++)
        ps->ppbTalkInttoOutput[m] = 1;
    return ps;
}

// Clears the outputs, brings the microphones up to the enhanced spectra, decides who may speak and
// only then runs the rest of the two chains. Analysis, enhancement and talk detection of the
// microphones therefore do not depend on the path: they must keep running while receiving, or a
// new talker would never be noticed. The caller's arrays need the row counts given at init and
// iFrameshift samples per row.
void TovixAlgCoreUnderwaterTelephonyProcess(tTel* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn, T_FLOAT** ppfProjOut,
                                            T_FLOAT** ppfLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumBins;
    const int iMic = ps->iNumMicChannels > 0 ? ps->iNumMicChannels : 0;
    const int iLsp = ps->iNumLspChannels > 0 ? ps->iNumLspChannels : 0;
    // Done before the active check, so a telephony that is switched off gives silence. Later steps
    // count on it as well: a path that is closed in this frame simply writes nothing. The speech
    // branch relies on this clearing and does none of its own before the call.
    TovixPalSet2DFloatToZero(ppfLspOut, iLsp, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ppfProjOut, ps->iNumProjChannels > 0 ? ps->iNumProjChannels : 0, ps->iFrameshift);
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    // Only the pointer is fetched here. Its two users, the talk detection and the listening
    // enhancement, are called after the speech enhancement has had its turn in this frame.
    const tTovixAlgCoreCommonNoiseestAdvancedRobust* psNoiseEst =
        TovixAlgCoreUnderwaterTelephonySpeechEnhNoiseEst(ps->psSpeechEnh);
    if (ps->psFbAnaMic != nullptr && TovixAlgCoreFieldLoad(&ps->psFbAnaMic->bActive))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAnaMic, ppfMicIn, ps->ppcMicAnaFbToBp);
    if (ps->psSpeechEnh != nullptr && TovixAlgCoreFieldLoad(&ps->psSpeechEnh->bActive))
        TovixAlgCoreUnderwaterTelephonySpeechEnhProcess(ps->psSpeechEnh, ps->ppcMicAnaFbToBp, ps->ppcMicSpeechEnhOut);
    else
        telCopyRows(ps->ppcMicAnaFbToBp, ps->ppcMicSpeechEnhOut, iMic, K);
    // Must follow the speech enhancement, whose noise estimate it takes. Without a running
    // detector each microphone counts as talking, so with at least one microphone the telephony
    // transmits all the time, and it receives only in test mode.
    if (ps->psTalkInt != nullptr && TovixAlgCoreFieldLoad(&ps->psTalkInt->bActive))
        TovixAlgCoreUnderwaterTelephonyTalkIntProcess(ps->psTalkInt, psNoiseEst, ps->ppbTalkInttoOutput);
    else
        for (int m = 0; m < iMic; m++)
            ps->ppbTalkInttoOutput[m] = 1;
    T_BOOL bTalk = 0;
    // One talking microphone is enough to open the transmit path for the sum of all of them. With
    // no microphone the loop does not run and bTalk stays 0.
    for (int m = 0; m < iMic; m++)
        bTalk |= ps->ppbTalkInttoOutput[m] != 0;
    const T_BOOL bTest = TovixAlgCoreFieldLoad(&ps->TestmodeActive);
    // Stored as single bytes: the tabs show the path while frames run.
    const T_BOOL bTx = bTalk || bTest ? 1 : 0;
    // Outside test mode exactly one path is open. Talking gives bTx 1 and bRx 0, silence gives bTx
    // 0 and bRx 1, and test mode gives 1 and 1 whatever the flags say.
    const T_BOOL bRx = bTest ? 1 : (T_BOOL)!bTalk;
    TovixAlgCoreFieldStore(&ps->bMicPathActive, bTx);
    TovixAlgCoreFieldStore(&ps->bHydPathActive, bRx);
    // While transmitting, the hydrophone spectra are not renewed and the rows keep older values.
    // The copies further down still pass them along, but the synthesis is skipped, so they do not
    // reach a loudspeaker.
    if (ps->psFbAnaHyd != nullptr && TovixAlgCoreFieldLoad(&ps->psFbAnaHyd->bActive) && bRx)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAnaHyd, ppfHydIn, ps->ppcHydAnaFbToBp);
    // Every loudspeaker row gets the first hydrophone channel, band-limited
    // by its own bandpass.
    const T_BOOL bHydBpActive = TovixAlgCoreFieldLoad(&ps->HydroBandpassActive);
    const T_BOOL bHydBpEnabled = TovixAlgCoreFieldLoad(&ps->HydroBandpassEnabled);
    // Runs over the real loudspeaker count, which may be 0, and not over the allocated row count.
    for (int c = 0; c < iLsp; c++)
    {
        tTovixAlgCoreUnderwaterTelephonyBandpass* psBp =
            ps->ppsUnderwaterTelephonyBpHyd != nullptr ? ps->ppsUnderwaterTelephonyBpHyd[c] : nullptr;
        // The telephony has one switch for these bandpasses, and it is copied into each of them on
        // every frame. A value written directly into a single bandpass lasts only until the next
        // frame.
        if (psBp != nullptr)
            TovixAlgCoreFieldStore(&psBp->bActive, bHydBpActive);
        // The bandpass was made for one channel, so the address of a single row pointer serves as
        // its output array: row c is filled and the other rows are left alone. Its input starts at
        // the first hydrophone row, the same row that the copy below takes.
        if (psBp != nullptr && bHydBpEnabled && bHydBpActive && bRx)
            TovixAlgCoreUnderwaterTelephonyBandpassProcess(psBp, ps->ppcHydAnaFbToBp, &ps->ppcHydBpToDeMod[c]);
        else
            TovixPalCopy1DComplex(ps->ppcHydAnaFbToBp[0], ps->ppcHydBpToDeMod[c], K);
    }
    // On a closed transmit path the copy keeps the chain moving at little cost. The result is not
    // heard, since the post-processing is skipped as well.
    if (ps->psMicBandpass != nullptr && TovixAlgCoreFieldLoad(&ps->psMicBandpass->bActive) && bTx)
        TovixAlgCoreUnderwaterTelephonyBandpassProcess(ps->psMicBandpass, ps->ppcMicSpeechEnhOut, ps->ppcMicBpToMod);
    else
        telCopyRows(ps->ppcMicSpeechEnhOut, ps->ppcMicBpToMod, iMic, K);
    // Works on loudspeaker rows, as the bandpass loop has already spread the hydrophone signal
    // over them.
    if (ps->psDemodulation != nullptr && TovixAlgCoreFieldLoad(&ps->psDemodulation->bActive) && bRx)
        TovixAlgCoreCommonFreqshiftbasicProcess(ps->psDemodulation, ps->ppcHydBpToDeMod, ps->ppcHydDeModToNele);
    else
        telCopyRows(ps->ppcHydBpToDeMod, ps->ppcHydDeModToNele, iLsp, K);
    if (ps->psModulation != nullptr && TovixAlgCoreFieldLoad(&ps->psModulation->bActive) && bTx)
        TovixAlgCoreCommonFreqshiftbasicProcess(ps->psModulation, ps->ppcMicBpToMod, ps->ppcMicModOut);
    else
        telCopyRows(ps->ppcMicBpToMod, ps->ppcMicModOut, iMic, K);
    // Mixes the microphones into one projector spectrum, bin by bin and without dividing by their
    // number. Two microphones with (0.3, 0.1) and (0.2, -0.4) in a bin give (0.5, -0.3), so more
    // microphones can mean a higher level. Only row 0 is written, and with no microphone it
    // becomes zero.
    for (int k = 0; k < K; k++)
    {
        tTovixAlgCoreComplex cSum = {0.0f, 0.0f};
        for (int m = 0; m < iMic; m++)
        {
            cSum.re += ps->ppcMicModOut[m][k].re;
            cSum.im += ps->ppcMicModOut[m][k].im;
        }
        ps->ppcMicModToSynFb[0][k] = cSum;
    }
    // Takes the noise estimate from the microphone side, which makes it the one point after the
    // path decision where the hydrophone chain depends on the microphone chain.
    if (ps->psNele != nullptr && TovixAlgCoreFieldLoad(&ps->psNele->bActive) && bRx)
        TovixAlgCoreUnderwaterTelephonyNeleProcess(ps->psNele, psNoiseEst, ps->ppcHydDeModToNele,
                                                   ps->ppcHydNeleToSynFb);
    else
        telCopyRows(ps->ppcHydDeModToNele, ps->ppcHydNeleToSynFb, iLsp, K);
    // The loudspeaker rows were cleared at the start of the frame, so skipping the synthesis while
    // transmitting leaves them silent.
    if (bRx && ps->psFbSynLsp != nullptr)
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFbSynLsp, ps->ppcHydNeleToSynFb, ppfLspOut);
    // The post-processing may be missing even when it was enabled, because init accepts its
    // failure. The projector then stays at the zeros written at the start.
    if (bTx && ps->psPostproc != nullptr && TovixAlgCoreFieldLoad(&ps->psPostproc->bActive))
        TovixAlgCoreUnderwaterTelephonyPostprocProcess(ps->psPostproc, ps->ppcMicModToSynFb, ppfProjOut);
}

// Resets the stages that hold state of their own first and clears the spectra between them
// afterwards. The first error ends the call, in which case the work arrays and the talk flags keep
// their old contents. Settings and switches are not touched by the code here.
int TovixAlgCoreUnderwaterTelephonyReset(tTel* ps)
{
    int iResult = 0;
    if (ps->psFbAnaHyd != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAnaHyd)) != 0)
        return iResult;
    if (ps->psFbAnaMic != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAnaMic)) != 0)
        return iResult;
    if (ps->psPostproc != nullptr && (iResult = TovixAlgCoreUnderwaterTelephonyPostprocReset(ps->psPostproc)) != 0)
        return iResult;
    if (ps->psFbSynLsp != nullptr && (iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psFbSynLsp)) != 0)
        return iResult;
    if (ps->psSpeechEnh != nullptr &&
        (iResult = TovixAlgCoreUnderwaterTelephonySpeechEnhReset(ps->psSpeechEnh)) != 0)
        return iResult;
    if (ps->psTalkInt != nullptr && (iResult = TovixAlgCoreUnderwaterTelephonyTalkIntReset(ps->psTalkInt)) != 0)
        return iResult;
    if (ps->psNele != nullptr && (iResult = TovixAlgCoreUnderwaterTelephonyNeleReset(ps->psNele)) != 0)
        return iResult;
    tTovixAlgCoreComplex** const pppcRows[] = {ps->ppcMicAnaFbToBp, ps->ppcMicSpeechEnhOut, ps->ppcMicBpToMod,
                                               ps->ppcMicModOut};
    // These four arrays share the microphone row count. The others are cleared one by one below
    // because their row counts differ, and the counts must match those used for the allocation.
    for (tTovixAlgCoreComplex** ppc : pppcRows)
        TovixPalSet2DComplexToZero(ppc, telMicRows(ps), ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcMicModToSynFb, telProjRows(ps), ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcHydAnaFbToBp, telHydRows(ps), ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcHydBpToDeMod, telLspRows(ps), ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcHydDeModToNele, telLspRows(ps), ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcHydNeleToSynFb, telLspRows(ps), ps->iNumBins);
    // Until the next frame nobody talks; the frame sets the flags again.
    for (int m = 0; m < telMicRows(ps); m++)
        ps->ppbTalkInttoOutput[m] = 0;
    return 0;
}

// Frees the stages one at a time and stops at the first error, leaving the telephony and the
// remaining stages in place. Null is accepted and counts as success, so a caller may pass a
// telephony that was never created.
int TovixAlgCoreUnderwaterTelephonyFree(tTel* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if ((iResult = TovixUwsigproFreeChild(&ps->psFbAnaHyd, TovixAlgCoreCommonFilterbankAnalysisFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psFbAnaMic, TovixAlgCoreCommonFilterbankAnalysisFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psFbSynLsp, TovixAlgCoreCommonFilterbankSynthesisFree)) != 0)
        return iResult;
    // The array itself is tested because init comes here after a failed allocation too. The loop
    // covers the allocated row count, which is 1 even without loudspeakers.
    for (int c = 0; ps->ppsUnderwaterTelephonyBpHyd != nullptr && c < telLspRows(ps); c++)
    {
        if ((iResult = TovixUwsigproFreeChild(&ps->ppsUnderwaterTelephonyBpHyd[c],
                                              TovixAlgCoreUnderwaterTelephonyBandpassFree)) != 0)
            return iResult;
    }
    if ((iResult = TovixUwsigproFreeChild(&ps->psMicBandpass, TovixAlgCoreUnderwaterTelephonyBandpassFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psSpeechEnh, TovixAlgCoreUnderwaterTelephonySpeechEnhFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psNele, TovixAlgCoreUnderwaterTelephonyNeleFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psModulation, TovixAlgCoreCommonFreqshiftbasicFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psDemodulation, TovixAlgCoreCommonFreqshiftbasicFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psPostproc, TovixAlgCoreUnderwaterTelephonyPostprocFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psTalkInt, TovixAlgCoreUnderwaterTelephonyTalkIntFree)) != 0)
        return iResult;
    // Comes last, since the stages were created from this module's memory management and the
    // bandpass pointers are kept in one of its arrays.
    return TovixAlgCoreModuleDestroy(&kTelType, ps);
}
