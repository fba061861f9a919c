/*
 * Runs two analysis chains per frame and gives their results to controllers that act on the
 * generator's external control. The DC chain takes the unprocessed input at the input rate, the
 * carrier chain takes ppfMe at the processing rate; each picks channels with a selector,
 * transforms them with a filterbank and ends in its own controller. The stages hand data on
 * through buffers of the instance, so their order in Process matters. Each stage is a child with
 * its own switch, created by Init once the sizes are settled.
 */
#include "core/medsigpro/mesigpro_control.h"

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproControl tControl;

const char kKey[] = "Control";

// Largest channel count of either path and largest FFT of the DC path.
const int kMaxChannels = 64;
// 1 << 17 is 131072, which gives 65537 subbands at most in the DC path.
const int kMaxFftHigh = 1 << 17;

// Counts and the FFT length are checked by the init (a count outside the
// range keeps its default with the reader's message; a length that is no
// power of two with the init's).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tControl, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tControl, bCarcanEnabled, "bCarcanEnabled").byDefault(1),
    TOVIX_PARAM(tControl, bSigselEnabled, "bSigselEnabled").byDefault(1),
    TOVIX_PARAM(tControl, bSigselAnaEnabled, "bSigselAnaEnabled").byDefault(1),
    TOVIX_PARAM(tControl, bAnaFBEnabled, "bAnaFBEnabled").byDefault(1),
    TOVIX_PARAM(tControl, iNumChannelsAna, "iNumChannelsAna").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tControl, iNumChannelsDcAna, "iNumChannelsDcAna").byDefault(2).range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tControl, iFftOrderHigh, "iFftOrderHigh").byDefault(32768).range(2, kMaxFftHigh).ownerChecks()
        .shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME control settings", kSettings);
// Read once the filterbanks exist.
const tTovixAlgCoreParam kFilterbanks[] = {
    TOVIX_PARAM_CHILD(tControl, psAnaFB, bActive, "AnaFBbActive").byDefault(1).written("%pAnaFB bActive"),
    TOVIX_PARAM_CHILD(tControl, psAnaFBDc, bActive, "AnaFBDcbActive").byDefault(1),
};
const tTovixAlgCoreParamTable kFilterbanksTable = TOVIX_PARAM_TABLE("ME control filterbanks", kFilterbanks);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kFilterbanksTable};

// A row of ppfInToAna takes iFrameshift samples but is sized by iNumSubbands; Init refuses longer
// frames, so the row is long enough. The sizes come from ps at allocation and must be final by
// then. Zero channels still give one row, in line with the filterbanks, which are created for at
// least one channel.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tControl, ppcSpectrum, TovixAlgCoreAtLeastOne(ps->iNumChannelsAna), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tControl, ppcSpectrumToCarcan, TovixAlgCoreAtLeastOne(ps->iNumChannelsAna), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tControl, ppfInToAna, TovixAlgCoreAtLeastOne(ps->iNumChannelsAna), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tControl, ppfToDc, TovixAlgCoreAtLeastOne(ps->iNumChannelsDcAna), ps->iFrameshiftIn),
    TOVIX_MODULE_ARRAY(tControl, ppcToDc, TovixAlgCoreAtLeastOne(ps->iNumChannelsDcAna), ps->iNumSubbandsDc),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tControl, "Control", "Control", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A power of two has a single set bit, which the AND with n - 1 removes: 32768 & 32767 is 0, while
// 48 & 47 leaves 32. The test n > 1 rejects 0, 1 and negative numbers.
bool isPowerOfTwo(int n)
{
    return n > 1 && (n & (n - 1)) == 0;
}

// Reads one entry of the filterbank table into a child just made: bActive
// true, then the key.
void readFilterbankSwitch(tControl* ps, const tTovixAlgCoreConfig* psConfig, int iEntry)
{
    // iEntry is the position in kFilterbanks, 0 for psAnaFB and 1 for psAnaFBDc, so reordering the
    // table means changing the calls as well. The entry reaches bActive through the child pointer,
    // which must already be set.
    const tTovixAlgCoreParam* psParam = &kFilterbanks[iEntry];
    TovixAlgCoreParamSetStored(psParam, ps, 0, 0, 1.0);
    TovixAlgCoreParamRead(psParam, ps, kKey, psConfig, ps->iFrameshift, ps->fSampleRate);
}

// Children in their order of creation; false when the child failed.
bool createChildren(tControl* ps, const tTovixAlgCoreConfig* psConfig)
{
    // A child whose switch is off is not created, so the switches count here as well as in each
    // frame. After a failure the children made so far stay in ps, and Init frees them together
    // with it.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int F = ps->iFrameshift, FIn = ps->iFrameshiftIn;
    const T_FLOAT fs = ps->fSampleRate, fsIn = ps->fSampleRateIn;
    // The three DC switches have no key in the settings table and Init sets them to 1, so the DC
    // chain is built whatever the file says.
    if (ps->bDcantifieldEnabled)
    {
        ps->psDcantifield = TovixAlgCoreMedsigproMesigproControlDcantifieldInit(
            psMem, psProf, FIn, fsIn, ps->iNumChannelsDcAna, ps->iFftOrderHigh, ps->iNumSubbandsDc, psConfig);
        if (ps->psDcantifield == nullptr)
            return false;
    }
    if (ps->bCarcanEnabled)
    {
        char pcKey[64];
        // A child's key is the control's key plus a name, here "ControlCarcan". The selectors
        // below build theirs in the same way.
        TovixAlgCoreFormatString(pcKey, int(sizeof(pcKey)), "%sCarcan", kKey);
        ps->psCarcan = TovixAlgCoreMedsigproMesigproControlCarcanInit(psMem, psProf, pcKey, F, fs,
                                                                      ps->iNumChannelsAna, ps->iNumChannelsCarcan,
                                                                      ps->iNumSubbands, ps->iFftOrder);
        if (ps->psCarcan == nullptr)
            return false;
    }
    if (ps->bAnaFBEnabled)
    {
        ps->psAnaFB = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, psConfig, "", "AnaFB",
                                                               "Analysis Filterbank", 0, ps->iFftOrder, F, fs,
                                                               TovixAlgCoreAtLeastOne(ps->iNumChannelsAna), 0);
        if (ps->psAnaFB == nullptr)
            return false;
        readFilterbankSwitch(ps, psConfig, 0);
    }
    if (ps->bAnaFBDcEnabled)
    {
        // Unlike the carrier filterbank, this one runs on the input frame and rate with the long
        // transform. A length of 32768 gives 16385 subbands per channel, the row length of
        // ppcToDc.
        ps->psAnaFBDc = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, psConfig, "", "AnaFB",
                                                                 "Analysis Filterbank DC", 0, ps->iFftOrderHigh, FIn,
                                                                 fsIn, TovixAlgCoreAtLeastOne(ps->iNumChannelsDcAna),
                                                                 0);
        if (ps->psAnaFBDc == nullptr)
            return false;
        readFilterbankSwitch(ps, psConfig, 1);
    }
    char pcKey[64];
    if (ps->bSigselAnaDcEnabled)
    {
        // One input group with the ME channels, one output group with the DC analysis channels.
        // The number of groups has to agree with the pointer arrays that Process passes.
        const T_INT piIn[] = {ps->iNumMe};
        const T_INT piOut[] = {ps->iNumChannelsDcAna};
        TovixAlgCoreFormatString(pcKey, int(sizeof(pcKey)), "%sSigselAnaDc", kKey);
        ps->psSigselAnaDc = TovixAlgCoreCommonSigselInit(psMem, psProf, psConfig, pcKey, "Control", FIn, fsIn, FIn, 1,
                                                         piIn, 1, piOut);
        if (ps->psSigselAnaDc == nullptr)
            return false;
        // Set after the child's init, so it replaces whatever value the init left there. The other
        // two selectors are handled alike.
        ps->psSigselAnaDc->bActive = 1;
    }
    if (ps->bSigselEnabled)
    {
        // Two input groups, the first with zero channels; their order must match pppcIn in
        // Process, where the spectrum comes second. The block length is iNumSubbands and not a
        // frameshift, because this selector moves spectra.
        const T_INT piIn[] = {0, ps->iNumChannelsAna};
        const T_INT piOut[] = {ps->iNumChannelsAna};
        TovixAlgCoreFormatString(pcKey, int(sizeof(pcKey)), "%sSigsel", kKey);
        ps->psSigsel = TovixAlgCoreCommonSigselInit(psMem, psProf, psConfig, pcKey, "Control", F, fs,
                                                    ps->iNumSubbands, 2, piIn, 1, piOut);
        if (ps->psSigsel == nullptr)
            return false;
        ps->psSigsel->bActive = 1;
    }
    if (ps->bSigselAnaEnabled)
    {
        const T_INT piIn[] = {ps->iNumMe};
        const T_INT piOut[] = {ps->iNumChannelsAna};
        TovixAlgCoreFormatString(pcKey, int(sizeof(pcKey)), "%sSigselAna", kKey);
        ps->psSigselAna = TovixAlgCoreCommonSigselInit(psMem, psProf, psConfig, pcKey, "Control", F, fs, F, 1, piIn, 1,
                                                       piOut);
        if (ps->psSigselAna == nullptr)
            return false;
        ps->psSigselAna->bActive = 1;
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproControl* TovixAlgCoreMedsigproMesigproControlInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_INT iFrameshiftIn, T_FLOAT fSampleRate,
    T_FLOAT fSampleRateIn, T_INT iNumMe, T_INT iNumChannelsCarcan, T_INT iFftOrder, T_INT iNumSubbands)
{
    // The subband count must fit the FFT length exactly, as 257 does for 512. The last test
    // protects ppfInToAna, whose rows have iNumSubbands samples: with 257 subbands a frame of 256
    // passes and one of 258 is refused.
    if (iFrameshift < 1 || iFrameshiftIn < 1 || !(fSampleRate > 0.0f) || !(fSampleRateIn > 0.0f) || iNumMe < 0 ||
        iNumChannelsCarcan < 0 || iFftOrder < 2 || iNumSubbands != iFftOrder / 2 + 1 || iFrameshift > iNumSubbands)
        return nullptr;
    tControl* ps = TovixAlgCoreModuleCreate<tControl>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fSampleRateIn = fSampleRateIn;
    ps->iFrameshiftIn = iFrameshiftIn;
    ps->iNumMe = iNumMe;
    ps->iNumChannelsCarcan = iNumChannelsCarcan;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // This default depends on an argument, so it follows the table defaults, and it precedes the
    // read so that the file can still override it.
    ps->iNumChannelsAna = iNumMe;
    ps->bDcantifieldEnabled = 1;
    ps->bAnaFBDcEnabled = 1;
    ps->bSigselAnaDcEnabled = 1;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kKey, psConfig, iFrameshift, fSampleRate);
    // The DC path's filterbank takes powers of two only.
    if (!isPowerOfTwo(ps->iFftOrderHigh) || ps->iFftOrderHigh > kMaxFftHigh)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "medsigpro_mesigpro.ini: %siFftOrderHigh = %d is no power of two in 2..%d, using 32768.",
                             kKey, int(ps->iFftOrderHigh), kMaxFftHigh);
        ps->iFftOrderHigh = 32768;
    }
    // Derived only after the correction above, because the DC buffers and the DC controller are
    // sized with it.
    ps->iNumSubbandsDc = ps->iFftOrderHigh / 2 + 1;
    // The arrays come first; if they fail, the short circuit skips the children. Either failure
    // ends in Free, so the caller gets a complete instance or null.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 || !createChildren(ps, psConfig))
    {
        TovixAlgCoreMedsigproMesigproControlFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproControlProcess(tTovixAlgCoreMedsigproMesigproControl* ps, T_FLOAT** ppfMeIn,
                                                 T_FLOAT** ppfMe, tTovixAlgCoreComplex** ppcFirstSel,
                                                 tTovixAlgCoreCommonSiggenExternalControl* psControl)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // DC path.
    if (TovixMedsigproChildRuns(&ps->bSigselAnaDcEnabled, ps->psSigselAnaDc))
    {
        // The selector was created for iNumMe input rows of iFrameshiftIn samples, so ppfMeIn must
        // have that shape. ppfMe in the carrier path needs the same number of rows, but with
        // iFrameshift samples.
        T_FLOAT** pppfIn[] = {ppfMeIn};
        T_FLOAT** pppfOut[] = {ps->ppfToDc};
        TovixAlgCoreCommonSigselProcess(ps->psSigselAnaDc, pppfIn, pppfOut);
    }
    if (TovixMedsigproChildRuns(&ps->bAnaFBDcEnabled, ps->psAnaFBDc))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFBDc, ps->ppfToDc, ps->ppcToDc);
    // Needs the time signals and the spectra of the same frame, so it has to follow the selector
    // and the filterbank. psControl is passed on unchanged, even when it is null.
    if (TovixMedsigproChildRuns(&ps->bDcantifieldEnabled, ps->psDcantifield))
        TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(ps->psDcantifield, ps->ppfToDc, ps->ppcToDc,
                                                               psControl);
    // Carrier path.
    if (TovixMedsigproChildRuns(&ps->bSigselAnaEnabled, ps->psSigselAna))
    {
        T_FLOAT** pppfIn[] = {ppfMe};
        T_FLOAT** pppfOut[] = {ps->ppfInToAna};
        TovixAlgCoreCommonSigselProcess(ps->psSigselAna, pppfIn, pppfOut);
    }
    if (TovixMedsigproChildRuns(&ps->bAnaFBEnabled, ps->psAnaFB))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFB, ps->ppfInToAna, ps->ppcSpectrum);
    if (TovixMedsigproChildRuns(&ps->bSigselEnabled, ps->psSigsel))
    {
        // The first input has no channels: nothing reads it.
        tTovixAlgCoreComplex** pppcIn[] = {ppcFirstSel, ps->ppcSpectrum};
        tTovixAlgCoreComplex** pppcOut[] = {ps->ppcSpectrumToCarcan};
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigsel, pppcIn, pppcOut);
    }
    // This controller gets only the sine record of the external control. The test avoids reading
    // through a null psControl; the controller is then called with a null record.
    if (TovixMedsigproChildRuns(&ps->bCarcanEnabled, ps->psCarcan))
        TovixAlgCoreMedsigproMesigproControlCarcanProcess(ps->psCarcan, ps->ppcSpectrum,
                                                          psControl != nullptr ? psControl->psSingenControl : nullptr);
}

// Stops at the first child that fails and returns its code: if psCarcan fails, neither filterbank
// is reset. Children that are switched off are skipped and keep their history. The selectors and
// the instance's own buffers are not touched.
int TovixAlgCoreMedsigproMesigproControlReset(tTovixAlgCoreMedsigproMesigproControl* ps)
{
    int iResult = 0;
    if (ps->psDcantifield != nullptr && ps->bDcantifieldEnabled)
        iResult = TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps->psDcantifield);
    if (iResult == 0 && ps->psCarcan != nullptr && ps->bCarcanEnabled)
        iResult = TovixAlgCoreMedsigproMesigproControlCarcanReset(ps->psCarcan);
    if (iResult == 0 && ps->psAnaFB != nullptr && ps->bAnaFBEnabled)
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFB);
    if (iResult == 0 && ps->psAnaFBDc != nullptr && ps->bAnaFBDcEnabled)
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBDc);
    return iResult;
}

// Each child is handed to the free helper whatever its switch says and whatever the earlier steps
// returned; iResult goes through all the calls to carry the outcome. Null is accepted and counts
// as success.
int TovixAlgCoreMedsigproMesigproControlFree(tTovixAlgCoreMedsigproMesigproControl* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psDcantifield, TovixAlgCoreMedsigproMesigproControlDcantifieldFree);
    TovixMedsigproFreeChild(&iResult, &ps->psCarcan, TovixAlgCoreMedsigproMesigproControlCarcanFree);
    TovixMedsigproFreeChild(&iResult, &ps->psAnaFBDc, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselAnaDc, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psAnaFB, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigsel, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselAna, TovixAlgCoreCommonSigselFree);
    // The children were created under the memory management of ps, so they go before the arrays
    // and before ps itself. The call below must stay last, since ps cannot be used after it.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
