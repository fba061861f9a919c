/*
 * Runs one frame of the breathing mask's signal enhancement on spectra and owns the child modules
 * it uses. Init creates the module from its settings, switches off enhancements without input
 * channels, allocates the private copies and creates the enabled children. Process copies the
 * inputs, lets the microphone child work on its copy, fills the radio uplink and recognizer rows,
 * and ends with the equaliser or the bypass. Free also serves Init as clean-up after a partial
 * build. The TTS child managed here holds only settings and dimensions.
 */
#include "core/speechenh/breathmask/sigenh.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskSigenh tSig;
typedef tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh tTts;

const tTovixAlgCoreParam kTtsSettings[] = {
    TOVIX_PARAM(tTts, bActive, "SigenhTtssigenhActive").written("Sigenh Ttssigenh Active").column(42).byDefault(0),
};
const tTovixAlgCoreParamTable kTtsSettingsTable = TOVIX_PARAM_TABLE("Breathing mask TTS enhancement", kTtsSettings);
const tTovixAlgCoreParamTable* const kTtsTables[] = {&kTtsSettingsTable};
const tTovixAlgCoreModuleType kTtsType =
    TOVIX_MODULE_TYPE(tTts, "Ttssigenh", "Tts signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kTtsTables, TOVIX_MODULE_COUNT(kTtsTables));

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSig, bActive, "SigenhActive").written("Sigenh Active").byDefault(0),
    TOVIX_PARAM(tSig, bMicsigenhEnabled, "SigenhMicsigenhEnabled")
        .written("Sigenh Micsigenh Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tSig, bEqEnabled, "SigenhEqEnabled").written("Sigenh Eq Enabled").column(36).byDefault(0).shape(),
    TOVIX_PARAM(tSig, bRadiosigenhEnabled, "SigenhRadiosigenhEnabled")
        .written("Sigenh Radiosigenh Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tSig, bTtssigenhEnabled, "SigenhTtssigenhEnabled")
        .written("Sigenh Ttssigenh Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing mask signal enhancement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// The sizes are expressions over ps, so the channel and bin counts must be stored in the module
// before TovixAlgCoreModuleAllocArrays runs. With iNumRadioIn = 0 the radio copy still gets one
// row, although Process copies nothing into it.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSig, ppcMicIn, TovixAlgCoreAtLeastOne(ps->iNumMicIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSig, ppcRadioIn, TovixAlgCoreAtLeastOne(ps->iNumRadioIn), ps->iNumBins),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSig, "Sigenh", "Signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// True when the child exists and its switch is on at this moment. The null test has to come first,
// since the switch lives inside the child.
template <typename M>
bool runs(const M* psModule)
{
    return psModule != nullptr && TovixAlgCoreFieldLoad(&psModule->bActive) != 0;
}

// Lets Init leave at any stage after creation. It relies on Free skipping children whose pointer
// is still null, so a new child pointer must stay null until its own Init has succeeded.
tSig* failed(tSig* ps)
{
    TovixAlgCoreSpeechenhBreathmaskSigenhFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhGetType()
{
    return &kTtsType;
}

tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumBins, T_INT iNumChannels)
{
    const auto setUp = [&](tTts* ps) {
        ps->iNumBins = iNumBins;
        ps->iNumChannels = iNumChannels;
    };
    return TovixSpeechenhPartCreate<tTts>(&kTtsType, &kTtsSettingsTable, psMemParent, psProfilerParent, psConfig,
                                          iFrameshift, fSampleRate, setUp);
}

// Reports success without touching the module: its struct has no signal history that a reset would
// have to clear.
int TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhReset(tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh*)
{
    return 0;
}

int TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhFree(tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* ps)
{
    return TovixAlgCoreModuleDestroy(&kTtsType, ps);
}

tTovixAlgCoreSpeechenhBreathmaskSigenh* TovixAlgCoreSpeechenhBreathmaskSigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBins,
    T_INT iNumMicIn, T_INT iNumLspOut, T_INT iNumLspIn, T_INT iNumRadioIn, T_INT iNumRadioOut,
    T_INT iNumRecognizerOut, T_INT iNumTtsIn)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the breathing mask signal enhancement module...", TOVIX_MESSAGE_DEBUG);
    // 2., 3.
    const auto setUp = [&](tSig* ps) {
        // These dimensions must be in place before step 5, which computes the array sizes from
        // them. Frame shift and sample rate are missing here because they go to the create call
        // directly.
        ps->iFftSize = iFftSize;
        ps->iNumBins = iNumBins;
        ps->iNumMicIn = iNumMicIn;
        ps->iNumLspOut = iNumLspOut;
        ps->iNumLspIn = iNumLspIn;
        ps->iNumRadioIn = iNumRadioIn;
        ps->iNumRadioOut = iNumRadioOut;
        ps->iNumRecognizerOut = iNumRecognizerOut;
        ps->iNumTtsIn = iNumTtsIn;
    };
    tSig* ps = TovixSpeechenhPartCreate<tSig>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                              iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 4.
    if (ps->bMicsigenhEnabled && iNumMicIn == 0)
    {
        TovixAlgCoreMessage("Number of Breathmask Sigenh mic inputs is 0. MicSigenh disabled.", TOVIX_MESSAGE_WARNING);
        // Step 6, Process and Reset each test this flag, so clearing it takes the child out
        // everywhere. With 0 microphones and the setting at 1 the module is still built, only
        // without this child.
        ps->bMicsigenhEnabled = 0;
    }
    if (ps->bRadiosigenhEnabled && iNumRadioIn == 0)
    {
        TovixAlgCoreMessage("Number of Breathmask Sigenh radio inputs is 0. RadioSigenh disabled.",
                            TOVIX_MESSAGE_WARNING);
        ps->bRadiosigenhEnabled = 0;
    }
    if (ps->bTtssigenhEnabled && iNumTtsIn == 0)
    {
        TovixAlgCoreMessage("Number of Breathmask Sigenh TTS inputs is 0. TtsSigenh disabled.", TOVIX_MESSAGE_WARNING);
        ps->bTtssigenhEnabled = 0;
    }
    // 5.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);
    // 6.
    if (ps->bMicsigenhEnabled)
    {
        // The children are created from this module's own memory management and profiler, so they
        // can only follow the create call above, and Free has to release them before it destroys
        // ps.
        ps->psMicsigenh = TovixAlgCoreSpeechenhBreathmaskMicsigenhInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                       iFrameshift, fSampleRate, iFftSize, iNumBins,
                                                                       iNumMicIn, iNumLspIn);
        // An enabled child that cannot be created fails the whole Init. After a successful Init an
        // enabled flag therefore implies a non-null pointer.
        if (ps->psMicsigenh == nullptr)
            return failed(ps);
    }
    if (ps->bTtssigenhEnabled)
    {
        ps->psTtssigenh = TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumBins, iNumMicIn);
        if (ps->psTtssigenh == nullptr)
            return failed(ps);
    }
    if (ps->bRadiosigenhEnabled)
    {
        ps->psRadiosigenh = TovixAlgCoreSpeechenhBreathmaskRadiosigenhInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumBins, iNumMicIn);
        if (ps->psRadiosigenh == nullptr)
            return failed(ps);
    }
    if (ps->bEqEnabled)
    {
        ps->psEq = TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                               iFrameshift, fSampleRate, iNumMicIn, iNumLspOut,
                                                               iNumRadioIn, iNumRadioOut, iNumTtsIn,
                                                               iNumRecognizerOut, iNumBins, iFftSize);
        if (ps->psEq == nullptr)
            return failed(ps);
    }
    return ps;
}

// The row counts come from Init, so each pointer table must have at least as many rows as were
// announced there. The module's own bActive is not tested here; whether a frame is run is up to
// the caller.
void TovixAlgCoreSpeechenhBreathmaskSigenhProcess(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps,
                                                  tTovixAlgCoreComplex** ppcLspIn, tTovixAlgCoreComplex** ppcMicIn,
                                                  tTovixAlgCoreComplex** ppcRadioIn, tTovixAlgCoreComplex** ppcTtsIn,
                                                  tTovixAlgCoreComplex** ppcLspOut,
                                                  tTovixAlgCoreComplex** ppcRadioOut,
                                                  tTovixAlgCoreComplex** ppcRecognizerOut, T_FLOAT** ppfNoiseEst)
{
    const int K = ps->iNumBins;
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // 2.
    TovixPalCopy2DComplex(ppcMicIn, ps->ppcMicIn, ps->iNumMicIn, K);
    // Working on copies keeps the caller's input spectra unchanged although the microphone child
    // writes in place. The equaliser and the bypass read these copies too, so both must be filled
    // first.
    TovixPalCopy2DComplex(ppcRadioIn, ps->ppcRadioIn, ps->iNumRadioIn, K);
    // 3.
    T_BOOL bRowsWritten = 0;
    // bRowsWritten stays 0 when the child is disabled or inactive, and is otherwise what the child
    // reports. At 0 the loop below fills row 0 itself.
    if (ps->bMicsigenhEnabled && runs(ps->psMicsigenh))
        bRowsWritten = TovixAlgCoreSpeechenhBreathmaskMicsigenhProcess(ps->psMicsigenh, ppcLspIn, ps->ppcMicIn,
                                                                       ppcRadioOut, ppcRecognizerOut, ppfNoiseEst);
    // The radio uplink and recognizer rows afresh (see the header).
    struct Rows
    {
        tTovixAlgCoreComplex** ppc;
        int n;
    };
    const Rows asRows[2] = {{ppcRadioOut, ps->iNumRadioOut}, {ppcRecognizerOut, ps->iNumRecognizerOut}};
    for (const Rows& r : asRows)
    {
        // Example: 2 microphones, 2 radio uplink rows and no suppression give row 0 = microphone 0
        // and row 1 = zeros. The test on r.n also guards the access to r.ppc[0] when an output has
        // no rows.
        if (r.n >= 1 && !bRowsWritten)
        {
            if (ps->iNumMicIn >= 1)
                TovixPalCopy1DComplex(ps->ppcMicIn[0], r.ppc[0], K);
            else
                TovixPalSet1DComplexToZero(r.ppc[0], K);
        }
        // Starts at 1 because row 0 was settled above, and runs whether or not the child wrote its
        // rows.
        for (int i = 1; i < r.n; ++i)
            TovixPalSet1DComplexToZero(r.ppc[i], K);
    }
    // 4.
    if (ps->bEqEnabled && ps->psEq != nullptr)
    {
        // The switch is read anew in each frame, so a change moves between equaliser and bypass
        // without rebuilding anything. With bEqEnabled at 0 neither branch runs and ppcLspOut is
        // not written here.
        if (TovixAlgCoreFieldLoad(&ps->psEq->bActive) != 0)
            TovixAlgCoreSpeechenhBreathmaskSigenhEqProcess(ps->psEq, ps->ppcMicIn, ppcLspOut, ppcRadioOut,
                                                           ps->ppcRadioIn, ppcTtsIn, ppcRecognizerOut);
        else
            TovixAlgCoreSpeechenhBreathmaskSigenhBypass(ps->ppcMicIn, ps->iNumMicIn, ps->ppcRadioIn,
                                                        ps->iNumRadioIn, ppcLspOut, ps->iNumLspOut, K);
    }
    // 5.
}

// Takes plain rows and counts, so it needs no module instance. Example: 1 microphone, 1 radio and
// 2 loudspeakers give L0 = M0 and L1 = M0 + R0; with 1 loudspeaker only L0 = M0 remains and the
// radio is left out.
void TovixAlgCoreSpeechenhBreathmaskSigenhBypass(const tTovixAlgCoreComplex* const* ppcMic, T_INT iNumMic,
                                                 const tTovixAlgCoreComplex* const* ppcRadio, T_INT iNumRadio,
                                                 tTovixAlgCoreComplex** ppcLsp, T_INT iNumLsp, T_INT K)
{
    if (iNumMic >= 1 && iNumLsp >= 1)
        TovixPalCopy1DComplex(ppcMic[0], ppcLsp[0], K);
    if (iNumMic >= 1 && iNumLsp >= 2)
        TovixPalCopy1DComplex(ppcMic[0], ppcLsp[1], K);
    // Has to follow the copy into the same row: the add accumulates, and a later copy would wipe
    // out the radio signal.
    if (iNumRadio >= 1 && iNumLsp >= 2)
        TovixPalAdd1DComplexTo1DComplex(ppcRadio[0], ppcLsp[1], K);
}

// Stops at the first nonzero result and returns it. The private copies need no clearing, because
// Process overwrites them before they are read.
int TovixAlgCoreSpeechenhBreathmaskSigenhReset(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps)
{
    int iResult = 0;
    if (ps->bMicsigenhEnabled && ps->psMicsigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskMicsigenhReset(ps->psMicsigenh);
    if (iResult == 0 && ps->bEqEnabled && ps->psEq != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskSigenhEqReset(ps->psEq);
    return iResult;
}

// Accepts null and a partly built module. The first nonzero child result skips the remaining
// children and takes precedence in the return value; destroying ps is attempted in any case.
int TovixAlgCoreSpeechenhBreathmaskSigenhFree(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psRadiosigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(ps->psRadiosigenh);
    if (iResult == 0 && ps->psTtssigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhFree(ps->psTtssigenh);
    if (iResult == 0 && ps->psMicsigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps->psMicsigenh);
    if (iResult == 0 && ps->psEq != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(ps->psEq);
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
