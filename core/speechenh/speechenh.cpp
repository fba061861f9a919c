/*
 * Runs up to four sound-processing families (in-car communication, breathing mask, public address,
 * event detection) side by side on the main audio frame. For each one, Process selects main
 * channels into the family's rows, converts them down to the family's rate, calls the family once
 * enough main frames have gathered, converts its output up again and adds it to the main outputs.
 * Init asks each family for its counts, frame shift and rate, and sizes the selections, converters
 * and buffers from the answers. The call phases and converters carry state between frames; Reset
 * has to restart them together with the buffers.
 */
#include "core/speechenh/speechenh.h"

#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/eventdetect/eventdetect.h"
#include "core/speechenh/icc/icc.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenh tSe;

// The four family switches are shape settings: Init builds by them, and Process skips a family
// whose switch is off. They differ from each family's own bActive, which is looked up on every
// frame and may change while running. Process does not test this module's own bActive.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSe, bActive, "SpeechEnhancementActive").byDefault(1),
    TOVIX_PARAM(tSe, bIccEnabled, "bIccEnabled").byDefault(0).shape().column(20),
    TOVIX_PARAM(tSe, bBreathmaskEnabled, "bBreathmaskEnabled").byDefault(0).shape().column(20),
    TOVIX_PARAM(tSe, bPasEnabled, "bPasEnabled").byDefault(0).shape().column(20),
    TOVIX_PARAM(tSe, bEventdetectEnabled, "bEventdetectEnabled").byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Speech enhancement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Keeps array dimensions at one or more, so that a family without channels still has valid buffers
// and row pointers.
#define SE_1(n) TovixAlgCoreAtLeastOne(n)
// These sums expand to a pointer named ps at the place of use and hold only once the families have
// reported their counts. The order of the terms is the order of the rows in the shared buffers,
// which setRowGroups repeats.
#define SE_ICC_IN (ps->iNumIccReferenceIn + ps->iNumIccMicIn + ps->iNumIccPhoneIn)
// Index 0 is loudspeaker, 1 phone, 2 recognizer and 3 phone loudspeaker. Init, setRowGroups and
// the output selection in Process rely on this order.
#define SE_ICC_OUT (ps->piNumIccOut[0] + ps->piNumIccOut[1] + ps->piNumIccOut[2] + ps->piNumIccOut[3])
#define SE_BM_IN (ps->iNumBreathmaskMicIn + ps->iNumBreathmaskRadioIn)
#define SE_BM_OUT (ps->iNumBreathmaskLspOut + ps->iNumBreathmaskRadioOut + ps->iNumBreathmaskRecognizerOut)

// The eighteen frame buffers, in the order they are allocated and freed.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllSelectedToIcc, SE_1(SE_ICC_IN), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllSelectedToBreathmask, SE_1(SE_BM_IN), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfTtsSelectedToBreathmask, SE_1(ps->iNumBreathmaskTtsIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfMicSelectedToPas, SE_1(ps->iNumPasMicIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfMicSelectedToEventdetect, SE_1(ps->iNumEventdetectMicIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllConvertedToIcc, SE_1(SE_ICC_IN), SE_1(ps->iIccFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllConvertedToBreathmask, SE_1(SE_BM_IN), SE_1(ps->iBreathmaskFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfTtsConvertedToBreathmask, SE_1(ps->iNumBreathmaskTtsIn),
                               SE_1(ps->iBreathmaskTtsFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfMicConvertedToPas, SE_1(ps->iNumPasMicIn), SE_1(ps->iPasFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfMicConvertedToEventdetect, SE_1(ps->iNumEventdetectMicIn),
                               SE_1(ps->iEventdetectFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllIcc, SE_1(SE_ICC_OUT), SE_1(ps->iIccFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllBreathmask, SE_1(SE_BM_OUT), SE_1(ps->iBreathmaskFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfPasToLsp, SE_1(ps->iNumPasLspOut), SE_1(ps->iPasFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfEventdetectToOutput, SE_1(ps->iNumEventdetectOut),
                               SE_1(ps->iEventdetectFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllIccConverted, SE_1(SE_ICC_OUT), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfAllBreathmaskConverted, SE_1(SE_BM_OUT), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfPasConvertedToLsp, SE_1(ps->iNumPasLspOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSe, ppfEventdetectConvertedToOutput, SE_1(ps->iNumEventdetectOut), ps->iFrameshift),
};
// kArrays serves twice: Init allocates its entries by name from first to last, and Free releases
// them from last to first. zeroBuffers holds a list of its own with the same dimensions, so a new
// buffer has to be entered in both.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSe, "Speechenh", "Speech enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Used for the switches that are read on each frame, through the shared-field accessor instead of
// a plain read. The enable flags and selection flags settled in Init are read directly.
bool loaded(const T_BOOL* pb)
{
    return TovixAlgCoreFieldLoad(pb) != 0;
}

template <typename M>
bool moduleActive(const M* psModule)
{
    // The null test comes first, so a family that does not exist takes the same path in Process as
    // one that is switched off.
    return psModule != nullptr && loaded(&psModule->bActive);
}

// ----------------------------------------------------------------- routing

// Selection copy, or the default routing: family row i takes main channel
// i below the main count, else zeros.
void routeIn(tTovixAlgCoreCommonSigsel* psSel, bool bUse, T_FLOAT** ppfMain, int iMainRows, T_FLOAT** ppfFamily,
             int iFamilyRows, int F)
{
    // With no family rows there is no target to write, not even for the selection.
    if (iFamilyRows <= 0)
        return;
    // Three things must hold for the selection to run: the caller's flag, an existing object and
    // its own live switch. If one is missing, the one-to-one routing below takes over, so
    // switching a selection off does not mute the family.
    if (bUse && psSel != nullptr && loaded(&psSel->bActive))
    {
        // The selection works on a list of row groups, one pointer per group. Here both lists have
        // one entry; the ICC's output selection uses four and three.
        T_FLOAT** appIn[1] = {ppfMain};
        T_FLOAT** appOut[1] = {ppfFamily};
        TovixAlgCoreCommonSigselProcess(psSel, appIn, appOut);
        return;
    }
    // Each family row is written on every frame, so nothing is left over from an earlier one. With
    // 2 main channels and 3 family rows, rows 0 and 1 are copies and row 2 is zero.
    for (int i = 0; i < iFamilyRows; ++i)
    {
        if (i < iMainRows)
            TovixPalCopy1DFloat(ppfMain[i], ppfFamily[i], F);
        else
            TovixPalSet1DFloatToZero(ppfFamily[i], F);
    }
}

// Selection add, or the default routing: family row i added into main
// channel i for i below both counts.
void routeOut(tTovixAlgCoreCommonSigsel* psSel, bool bUse, T_FLOAT** ppfFamily, int iFamilyRows, T_FLOAT** ppfMain,
              int iMainRows, int F)
{
    // Both branches add and never overwrite, because several families mix into the same outputs.
    // This needs the outputs to be zeroed once at the start of the frame, as Process does.
    if (bUse && psSel != nullptr && loaded(&psSel->bActive))
    {
        T_FLOAT** appIn[1] = {ppfFamily};
        T_FLOAT** appOut[1] = {ppfMain};
        TovixAlgCoreCommonSigselProcessAdd(psSel, appIn, appOut);
        return;
    }
    // Surplus rows on either side are left out: 3 family rows on 2 main channels add rows 0 and 1
    // and drop row 2. A count of 0 makes the loop do nothing.
    const int n = iFamilyRows < iMainRows ? iFamilyRows : iMainRows;
    for (int i = 0; i < n; ++i)
        TovixPalAdd1DFloatTo1DFloat(ppfFamily[i], ppfMain[i], F);
}

// Down conversion of one family block; true when a family frame is complete.
bool down(tTovixAlgCoreCommonSampleratecon* psSrc, T_BOOL bSrc, T_FLOAT** ppfSel, T_FLOAT** ppfConv, int iRows,
          int* piPhase, int iRatio, int iSubFrame, int F)
{
    if (iRows <= 0)
    {
        // Nothing to convert: the phase still counts the main frames.
        if (iRatio >= 2)
            *piPhase = (*piPhase + 1) % iRatio;
        // The phase is held twice, here and in the converter. Each branch of this function brings
        // the two into line, so that when the converter is switched on or off between frames, the
        // other path goes on at the same place in the family frame.
        if (psSrc != nullptr)
            psSrc->iSubsamplingIndex = *piPhase;
        // With ratio 2 and phase 0, the first main frame moves the phase to 1 and gives false, the
        // second moves it back to 0 and gives true. With ratio 1 each main frame is complete. A
        // family without inputs is thus still called at its own pace.
        return iRatio < 2 || *piPhase == 0;
    }
    // The filtering converter runs only if it was built and its down direction is switched on;
    // otherwise the plain subsampling below does the job with the same phase.
    if (bSrc && psSrc != nullptr && loaded(&psSrc->bActiveDown))
    {
        // Here the converter advances its own index, so the phase is copied from it. In the
        // subsampling branch it goes the other way.
        const bool bComplete = TovixAlgCoreCommonSamplerateconProcessDown(psSrc, ppfSel, ppfConv) != 0;
        *piPhase = psSrc->iSubsamplingIndex;
        return bComplete;
    }
    const bool bComplete =
        TovixAlgCoreCommonSamplerateconSubsample(ppfSel, ppfConv, piPhase, iRatio, iSubFrame, F, iRows) != 0;
    if (psSrc != nullptr)
        psSrc->iSubsamplingIndex = *piPhase;
    return bComplete;
}

// Counterpart of down, to be called after it within the same main frame: iPhase is the value down
// has just left behind. It runs on each main frame, also on those without a family call, because
// each one needs its own part of the last family block.
void up(tTovixAlgCoreCommonSampleratecon* psSrc, T_BOOL bSrc, T_FLOAT** ppfFamily, T_FLOAT** ppfConv, int iRows,
        int iPhase, int iRatio, int iSubFrame, int F)
{
    if (iRows <= 0)
        return;
    // bActiveUp is a switch of its own, so one direction can use the converter while the other
    // uses the simple method.
    if (bSrc && psSrc != nullptr && loaded(&psSrc->bActiveUp))
        TovixAlgCoreCommonSamplerateconProcessUp(psSrc, ppfFamily, ppfConv);
    else
        TovixAlgCoreCommonSamplerateconHoldUp(ppfFamily, ppfConv, iPhase, iRatio, iSubFrame, F, iRows);
}

// ---------------------------------------------------------------- init

void clearIfBelowOne(T_BOOL* pbFlag, int iMain, int iFamily)
{
    // A selection needs at least one channel on both sides. With the flag cleared, makeSelection
    // builds nothing and reports no failure, and Process uses the default routing, which copes
    // with counts of 0.
    if (iMain < 1 || iFamily < 1)
        *pbFlag = 0;
}

// One row of Init's selection table. iNumIn and iNumOut count row groups, not channels; piIn and
// piOut point to that many channel counts. The counts are read through pointers, so they have to
// be final before makeSelection runs.
struct SelectionSpec
{
    // Points at the flag inside the instance, so that makeSelection sees what clearIfBelowOne did
    // to it and can clear it after a failure.
    T_BOOL* pbFlag;
    tTovixAlgCoreCommonSigsel** ppsSel;
    const char* pcKey;
    const char* pcCaller;
    int iNumIn;
    const T_INT* piIn;
    int iNumOut;
    const T_INT* piOut;
    const char* pcFailure;
};

// Builds one selection and stores it in the instance. The result tells Init whether to go on: a
// cleared flag counts as success, since there is nothing to build. bKeepFlag leaves the flag set
// even when the creation fails.
bool makeSelection(tSe* ps, const tTovixAlgCoreConfig* psConfig, const SelectionSpec& s, bool bKeepFlag)
{
    if (!*s.pbFlag)
        return true;
    *s.ppsSel = TovixAlgCoreCommonSigselInit(ps->psMemManagementSigsel, ps->psProfiler, psConfig, s.pcKey,
                                             s.pcCaller, ps->iFrameshift, ps->fSampleRate, ps->iFrameshift, s.iNumIn,
                                             s.piIn, s.iNumOut, s.piOut);
    if (*s.ppsSel != nullptr)
        return true;
    TovixAlgCoreMessage(s.pcFailure, TOVIX_MESSAGE_ERROR);
    if (!bKeepFlag)
        *s.pbFlag = 0;
    return false;
}

// Builds one converter with the main rate on the high side and the family's rate on the low side.
// iDown is the number of rows brought from main to family rate, iUp the number brought back; one
// of them may be 0 for a path that runs in one direction only.
bool makeConverter(tSe* ps, tTovixAlgCoreCommonSampleratecon** ppsSrc, int iHighF, int iLowF, float fHigh, float fLow,
                   int iDown, int iUp, const char* pcFailure)
{
    *ppsSrc = TovixAlgCoreCommonSamplerateconInit(ps->psMemManagementSampleratecon, ps->psProfiler, iHighF, iLowF,
                                                  fHigh, fLow, iDown, iUp, 3);
    if (*ppsSrc != nullptr)
        return true;
    TovixAlgCoreMessage(pcFailure, TOVIX_MESSAGE_ERROR);
    return false;
}

// Wraps the public ratio check and adds the error message with the family's name. A false result
// makes Init give up, as a family frame that is not a whole number of main frames could not be
// gathered by counting.
bool callRatio(tSe* ps, int iFamilyF, float fFamilyRate, int* piRatio, int* piSubFrame, const char* pcFamily)
{
    if (TovixAlgCoreSpeechenhCallRatio(ps->iFrameshift, ps->fSampleRate, iFamilyF, fFamilyRate, piRatio, piSubFrame) ==
        0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "Parameters for subsampled call of speech enhancement (%s) cannot be set with the current "
                         "configuration!",
                         pcFamily);
    return false;
}

// Row groups point into the buffers they belong to.
void setRowGroups(tSe* ps)
{
    // The groups own no memory; they are row offsets into the shared buffers. With 1 reference, 4
    // microphone and 2 phone rows, the groups start at rows 0, 1 and 5. The selections can so fill
    // each group separately while one converter call handles all 7 rows.
    ps->ppfReferenceSelectedToIcc = ps->ppfAllSelectedToIcc;
    ps->ppfMicSelectedToIcc = ps->ppfAllSelectedToIcc + ps->iNumIccReferenceIn;
    ps->ppfPhoneSelectedToIcc = ps->ppfMicSelectedToIcc + ps->iNumIccMicIn;
    ps->ppfMicSelectedToBreathmask = ps->ppfAllSelectedToBreathmask;
    ps->ppfRadioSelectedToBreathmask = ps->ppfAllSelectedToBreathmask + ps->iNumBreathmaskMicIn;
    ps->ppfReferenceConvertedToIcc = ps->ppfAllConvertedToIcc;
    ps->ppfMicConvertedToIcc = ps->ppfAllConvertedToIcc + ps->iNumIccReferenceIn;
    ps->ppfPhoneConvertedToIcc = ps->ppfMicConvertedToIcc + ps->iNumIccMicIn;
    ps->ppfMicConvertedToBreathmask = ps->ppfAllConvertedToBreathmask;
    ps->ppfRadioConvertedToBreathmask = ps->ppfAllConvertedToBreathmask + ps->iNumBreathmaskMicIn;
    // Same order as piNumIccOut. A group with count 0 starts at the same row as the next one,
    // which does no harm as long as no one writes more rows than its count.
    ps->ppfIccToLsp = ps->ppfAllIcc;
    ps->ppfIccToPhone = ps->ppfIccToLsp + ps->piNumIccOut[0];
    ps->ppfIccToRecognizer = ps->ppfIccToPhone + ps->piNumIccOut[1];
    ps->ppfIccToPhoneLsp = ps->ppfIccToRecognizer + ps->piNumIccOut[2];
    ps->ppfBreathmaskToLsp = ps->ppfAllBreathmask;
    ps->ppfBreathmaskToRadio = ps->ppfAllBreathmask + ps->iNumBreathmaskLspOut;
    ps->ppfBreathmaskToRecognizer = ps->ppfBreathmaskToRadio + ps->iNumBreathmaskRadioOut;
    // The converted outputs repeat the layout at the main frame shift, so that a row keeps its
    // index through the up conversion.
    ps->ppfIccConvertedToLsp = ps->ppfAllIccConverted;
    ps->ppfIccConvertedToPhone = ps->ppfIccConvertedToLsp + ps->piNumIccOut[0];
    ps->ppfIccConvertedToRecognizer = ps->ppfIccConvertedToPhone + ps->piNumIccOut[1];
    ps->ppfIccConvertedToPhoneLsp = ps->ppfIccConvertedToRecognizer + ps->piNumIccOut[2];
    ps->ppfBreathmaskConvertedToLsp = ps->ppfAllBreathmaskConverted;
    ps->ppfBreathmaskConvertedToRadio = ps->ppfAllBreathmaskConverted + ps->iNumBreathmaskLspOut;
    ps->ppfBreathmaskConvertedToRecognizer = ps->ppfBreathmaskConvertedToRadio + ps->iNumBreathmaskRadioOut;
}

// Clears the shared buffers only; the row groups need no step of their own, as they point into
// them. The dimensions must equal those in kArrays, since a larger value here would write past the
// end of a row.
void zeroBuffers(tSe* ps)
{
    struct Buffer
    {
        T_FLOAT** ppf;
        int iRows;
        int iCols;
    };
    const int F = ps->iFrameshift;
    const Buffer asBuffers[] = {
        {ps->ppfAllSelectedToIcc, SE_1(SE_ICC_IN), F},
        {ps->ppfAllSelectedToBreathmask, SE_1(SE_BM_IN), F},
        {ps->ppfTtsSelectedToBreathmask, SE_1(ps->iNumBreathmaskTtsIn), F},
        {ps->ppfMicSelectedToPas, SE_1(ps->iNumPasMicIn), F},
        {ps->ppfMicSelectedToEventdetect, SE_1(ps->iNumEventdetectMicIn), F},
        {ps->ppfAllConvertedToIcc, SE_1(SE_ICC_IN), SE_1(ps->iIccFrameshift)},
        {ps->ppfAllConvertedToBreathmask, SE_1(SE_BM_IN), SE_1(ps->iBreathmaskFrameshift)},
        {ps->ppfTtsConvertedToBreathmask, SE_1(ps->iNumBreathmaskTtsIn), SE_1(ps->iBreathmaskTtsFrameshift)},
        {ps->ppfMicConvertedToPas, SE_1(ps->iNumPasMicIn), SE_1(ps->iPasFrameshift)},
        {ps->ppfMicConvertedToEventdetect, SE_1(ps->iNumEventdetectMicIn), SE_1(ps->iEventdetectFrameshift)},
        {ps->ppfAllIcc, SE_1(SE_ICC_OUT), SE_1(ps->iIccFrameshift)},
        {ps->ppfAllBreathmask, SE_1(SE_BM_OUT), SE_1(ps->iBreathmaskFrameshift)},
        {ps->ppfPasToLsp, SE_1(ps->iNumPasLspOut), SE_1(ps->iPasFrameshift)},
        {ps->ppfEventdetectToOutput, SE_1(ps->iNumEventdetectOut), SE_1(ps->iEventdetectFrameshift)},
        {ps->ppfAllIccConverted, SE_1(SE_ICC_OUT), F},
        {ps->ppfAllBreathmaskConverted, SE_1(SE_BM_OUT), F},
        {ps->ppfPasConvertedToLsp, SE_1(ps->iNumPasLspOut), F},
        {ps->ppfEventdetectConvertedToOutput, SE_1(ps->iNumEventdetectOut), F},
    };
    // A null buffer is skipped, so the function does not depend on all of them being allocated.
    for (const Buffer& b : asBuffers)
        if (b.ppf != nullptr)
            TovixPalSet2DFloatToZero(b.ppf, b.iRows, b.iCols);
}

// Half the shift at half the rate lasts as long as a main frame. For 256 samples at 16000 Hz the
// family gets 128 at 8000 Hz; both products in the ratio check are then 2048000, which gives ratio
// 1.
void absentFamily(int F, float fs, int* piFrameshift, float* pfRate)
{
    *piFrameshift = F / 2;
    *pfRate = 0.5f * fs;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhGetType()
{
    return &kType;
}

// Tells how many main frames fill one family frame and how many family samples each of them
// supplies. 128 samples at 16000 Hz last 8 ms and 128 at 8000 Hz last 16 ms, so the ratio is 2 and
// the part length 64. On a refusal the two results are left unwritten.
int TovixAlgCoreSpeechenhCallRatio(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFamilyFrameshift,
                                   T_FLOAT fFamilyRate, T_INT* piCallRatio, T_INT* piSubFrameLength)
{
    // The negated comparisons also refuse a NaN rate, which would pass a plain test for values of
    // 0 or below.
    if (iFrameshift < 1 || iFamilyFrameshift < 1 || !(fSampleRate > 0.0f) || !(fFamilyRate > 0.0f))
        return -1;
    // Durations are compared by cross-multiplying, which avoids rounding from two divisions. In
    // the example above the products are 1024000 and 2048000.
    const float fMain = float(iFrameshift) * fFamilyRate;       // F x fs_x
    const float fFamily = float(iFamilyFrameshift) * fSampleRate;  // F_x x fs
    if (fMain == fFamily)
    {
        *piCallRatio = 1;
        *piSubFrameLength = iFamilyFrameshift;
        return 0;
    }
    const int iRatio = int(fFamily / fMain);
    // The cast cuts off the fraction, so multiplying back shows whether the ratio was whole. 96
    // samples at 8000 Hz last 12 ms, 1.5 main frames of 8 ms: the cast gives 1, the product does
    // not match and the call is refused. A family frame shorter than the main frame gives 0 and is
    // refused too.
    if (iRatio < 1 || float(iRatio) * fMain != fFamily)
        return -1;
    *piCallRatio = iRatio;
    *piSubFrameLength = int(float(iFrameshift) * fFamilyRate / fSampleRate);
    return 0;
}

// Builds everything in dependency order: instance, settings, families, selections, ratios and
// converters, buffers, row groups. Each step needs results of those before it, as the families fix
// the counts and rates for the rest. The device parameters are accepted but not used.
tTovixAlgCoreSpeechenh* TovixAlgCoreSpeechenhInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  tTovixAlgCoreDeviceparameters*, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumPhoneIn,
                                                  T_INT iNumTtsIn, T_INT iNumReferenceIn, T_INT iNumLspOut,
                                                  T_INT iNumPhoneOut, T_INT iNumRecognizerOut)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the speech enhancement module...", TOVIX_MESSAGE_DEBUG);
    // Channel counts of 0 are allowed; the selections concerned are then left out. Frame shift and
    // rate have no usable zero, because all buffer lengths and ratios depend on them.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMicIn < 0 || iNumPhoneIn < 0 || iNumTtsIn < 0 ||
        iNumReferenceIn < 0 || iNumLspOut < 0 || iNumPhoneOut < 0 || iNumRecognizerOut < 0)
    {
        TovixAlgCoreMessage("Speech enhancement: frame shift, rate or channel counts cannot be used.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tSe* ps = TovixAlgCoreModuleCreate<tSe>(&kType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // From here on a failure sets this flag instead of returning. The later building steps test it
    // and are skipped, so one place near the end releases the configuration and what has been
    // built.
    bool bFailed = false;
    // 2.
    ps->psMemManagementSigsel = TovixAlgCoreMemmanInit(ps->psMemManagement, "Signalsel", "Signal selection");
    // Selections and converters each get a memory manager of their own below this module's. Free
    // can close these two only after the objects created under them are gone.
    if (ps->psMemManagementSigsel != nullptr)
        ps->psMemManagementSampleratecon =
            TovixAlgCoreMemmanInit(ps->psMemManagement, "Sampleratecon", "Sample rate conversion");
    bFailed = ps->psMemManagementSigsel == nullptr || ps->psMemManagementSampleratecon == nullptr;
    // 3.
    ps->iNumMicIn = iNumMicIn;
    // The counts are kept in the instance because Process needs them on each frame and because the
    // selection table below points at these fields.
    ps->iNumPhoneIn = iNumPhoneIn;
    ps->iNumTtsIn = iNumTtsIn;
    ps->iNumReferenceIn = iNumReferenceIn;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumPhoneOut = iNumPhoneOut;
    ps->iNumRecognizerOut = iNumRecognizerOut;
    // Defaults go in before the file is opened, so a missing file leaves all four families off and
    // the module active.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // These switches are not in the settings table and start on. They act on top of the
    // per-selection flags: turning one off at run time sends the breathing mask and PAS to default
    // routing and stops the ICC's output.
    ps->bSigselIccInOn = ps->bSigselIccOutOn = ps->bSigselBreathmaskInOn = 1;
    ps->bSigselBreathmaskOutOn = ps->bSigselPasInOn = ps->bSigselPasOutOn = 1;
    // 4.
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh.ini");
    // The configuration stays open after this, because each selection below reads from it too. It
    // is released once the last step that may need it is over.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // 5.
    const T_BOOL bIcc = ps->bIccEnabled, bBm = ps->bBreathmaskEnabled, bPas = ps->bPasEnabled,
                 bEd = ps->bEventdetectEnabled;
    // An enabled family first requests all its selections and converters. The checks after the
    // families' creation then withdraw the selections that have no channels on one side; the
    // converter flags are not withdrawn.
    ps->bSigselReferenceToIcc = ps->bSigselMicToIcc = ps->bSigselPhoneToIcc = ps->bSigselIccToOutputs = bIcc;
    ps->bSrcIcc = bIcc;
    ps->bSigselMicToBreathmask = ps->bSigselRadioToBreathmask = ps->bSigselTtsToBreathmask = bBm;
    ps->bSigselBreathmaskToLsp = ps->bSigselBreathmaskToRadio = ps->bSigselBreathmaskToRecognizer = bBm;
    ps->bSrcBreathmask = ps->bSrcBreathmaskTts = bBm;
    ps->bSigselMicToPas = ps->bSigselPasToLsp = ps->bSrcPas = bPas;
    ps->bSigselMicToEvtDet = ps->bSigselEventToOut = ps->bSrcEventdetectIn = ps->bSrcEventdetectOut = bEd;

    // 6. / 7.  Families; an absent one gets counts 0 and half the main frame
    // shift and rate, so that its conversion check passes.
    absentFamily(iFrameshift, fSampleRate, &ps->iIccFrameshift, &ps->fIccSampleRate);
    absentFamily(iFrameshift, fSampleRate, &ps->iBreathmaskFrameshift, &ps->fBreathmaskSampleRate);
    absentFamily(iFrameshift, fSampleRate, &ps->iBreathmaskTtsFrameshift, &ps->fBreathmaskTtsSampleRate);
    absentFamily(iFrameshift, fSampleRate, &ps->iPasFrameshift, &ps->fPasSampleRate);
    absentFamily(iFrameshift, fSampleRate, &ps->iEventdetectFrameshift, &ps->fEventdetectSampleRate);
    if (!bFailed && bIcc)
    {
        // The family receives the main format and counts and decides on its own ones, which are
        // read back below. The selections and converters bridge the difference.
        ps->psIcc = TovixAlgCoreSpeechenhIccInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                 iNumMicIn, iNumReferenceIn, iNumPhoneIn, iNumLspOut, iNumPhoneOut,
                                                 iNumRecognizerOut);
        if (ps->psIcc != nullptr)
        {
            tTovixAlgCoreSpeechenhIcc* c = ps->psIcc;
            // From here on the family's own counts are used, which may differ from the main ones.
            // Without an ICC they keep the zero they have after creation.
            ps->iNumIccReferenceIn = c->iNumRefIn;
            ps->iNumIccMicIn = c->iNumMicIn;
            ps->iNumIccPhoneIn = c->iNumPhoneIn;
            // The four output counts are stored as an array because the output selection takes
            // them as its four input groups.
            ps->piNumIccOut[0] = c->iNumLspOut;
            ps->piNumIccOut[1] = c->iNumNetworkOut;
            ps->piNumIccOut[2] = c->iNumRecognizerOut;
            ps->piNumIccOut[3] = c->iNumPhoneLspOut;
            ps->iIccFrameshift = c->iFrameshift;
            ps->fIccSampleRate = c->fSampleRate;
            TovixAlgCoreMessage("In-car communication Init successful.", TOVIX_MESSAGE_DEBUG);
        }
        else
        {
            TovixAlgCoreMessage("In-car communication Init failed!", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    // Must follow the ICC's creation, as its counts are 0 before. For the outputs, the main
    // loudspeaker count alone is compared with the sum of all ICC outputs.
    clearIfBelowOne(&ps->bSigselMicToIcc, iNumMicIn, ps->iNumIccMicIn);
    clearIfBelowOne(&ps->bSigselReferenceToIcc, iNumReferenceIn, ps->iNumIccReferenceIn);
    clearIfBelowOne(&ps->bSigselPhoneToIcc, iNumPhoneIn, ps->iNumIccPhoneIn);
    clearIfBelowOne(&ps->bSigselIccToOutputs, iNumLspOut, SE_ICC_OUT);
    if (!bFailed && bBm)
    {
        // Phone inputs and outputs of the main module serve as the radio channels of the breathing
        // mask, hence the phone counts here and in the checks further down.
        ps->psBreathmask = TovixAlgCoreSpeechenhBreathmaskInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                               fSampleRate, iNumMicIn, iNumPhoneIn, iNumTtsIn,
                                                               iNumLspOut, iNumPhoneOut, iNumRecognizerOut);
        if (ps->psBreathmask != nullptr)
        {
            tTovixAlgCoreSpeechenhBreathmask* b = ps->psBreathmask;
            ps->iNumBreathmaskMicIn = b->iNumMicIn;
            ps->iNumBreathmaskRadioIn = b->iNumRadioIn;
            ps->iNumBreathmaskTtsIn = b->iNumTtsIn;
            ps->iNumBreathmaskLspOut = b->iNumLspOut;
            ps->iNumBreathmaskRadioOut = b->iNumRadioOut;
            ps->iNumBreathmaskRecognizerOut = b->iNumRecognizerOut;
            ps->iBreathmaskFrameshift = b->iFrameshift;
            ps->fBreathmaskSampleRate = b->fSampleRate;
            // The TTS input has its own frame shift and rate within the breathing mask, so it
            // needs its own converter, ratio and phase.
            ps->iBreathmaskTtsFrameshift = b->iFrameshiftTts;
            ps->fBreathmaskTtsSampleRate = b->fSampleRateTts;
            TovixAlgCoreMessage("Breathing mask init successful.", TOVIX_MESSAGE_DEBUG);
        }
        else
        {
            TovixAlgCoreMessage("Breathing mask init failed!", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    if (!bFailed && bPas)
    {
        ps->psPas = TovixAlgCoreSpeechenhPasInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                 iNumMicIn, iNumLspOut);
        if (ps->psPas != nullptr)
        {
            const tTovixAlgCoreSpeechenhPas* p = ps->psPas;
            // The PAS is asked for its internal shift and rate, not for the main ones it was
            // given; these fix the length of its converted blocks.
            ps->iNumPasMicIn = p->iNumMicIn;
            ps->iNumPasLspOut = p->iNumLspOut;
            ps->iPasFrameshift = p->iPasFrameShift;
            ps->fPasSampleRate = p->fPasSampleRate;
            TovixAlgCoreMessage("Public address system init successful.", TOVIX_MESSAGE_DEBUG);
        }
        else
        {
            TovixAlgCoreMessage("Public address system init failed!", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    // Placed after both creations, since the counts of the breathing mask and the PAS are tested
    // together. If a creation failed the flags no longer matter, as the selections are skipped.
    clearIfBelowOne(&ps->bSigselRadioToBreathmask, iNumPhoneIn, ps->iNumBreathmaskRadioIn);
    clearIfBelowOne(&ps->bSigselTtsToBreathmask, iNumTtsIn, ps->iNumBreathmaskTtsIn);
    clearIfBelowOne(&ps->bSigselMicToBreathmask, iNumMicIn, ps->iNumBreathmaskMicIn);
    clearIfBelowOne(&ps->bSigselBreathmaskToLsp, iNumLspOut, ps->iNumBreathmaskLspOut);
    clearIfBelowOne(&ps->bSigselBreathmaskToRadio, iNumPhoneOut, ps->iNumBreathmaskRadioOut);
    clearIfBelowOne(&ps->bSigselBreathmaskToRecognizer, iNumRecognizerOut, ps->iNumBreathmaskRecognizerOut);
    clearIfBelowOne(&ps->bSigselMicToPas, iNumMicIn, ps->iNumPasMicIn);
    clearIfBelowOne(&ps->bSigselPasToLsp, iNumLspOut, ps->iNumPasLspOut);
    if (!bFailed && bEd)
    {
        ps->psEventdetect = TovixAlgCoreSpeechenhEventdetectInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                 fSampleRate, iNumMicIn, iNumLspOut);
        if (ps->psEventdetect != nullptr)
        {
            const tTovixAlgCoreSpeechenhEventdetect* e = ps->psEventdetect;
            // Event detection reports the channels of its siren part, and these become the rows of
            // its buffers here.
            ps->iNumEventdetectMicIn = e->iNumSirenInput;
            ps->iNumEventdetectOut = e->iNumSirenOutput;
            ps->iEventdetectFrameshift = e->iEventdetectFrameshift;
            ps->fEventdetectSampleRate = e->fEventdetectSampleRate;
            TovixAlgCoreMessage("Event Detection init successful.", TOVIX_MESSAGE_DEBUG);
        }
        else
        {
            TovixAlgCoreMessage("Event Detection init failed!", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    clearIfBelowOne(&ps->bSigselMicToEvtDet, iNumMicIn, ps->iNumEventdetectMicIn);
    clearIfBelowOne(&ps->bSigselEventToOut, iNumLspOut, ps->iNumEventdetectOut);

    // 8.
    const T_INT piMainOut[3] = {iNumLspOut, iNumPhoneOut, iNumRecognizerOut};
    // The order of the rows matters: the loop below passes bKeepFlag for index 3, the ICC's output
    // selection. A row inserted before it would give that treatment to another entry. This
    // selection is also the only one with several groups, four ICC outputs onto the three main
    // outputs.
    const SelectionSpec asSelections[] = {
        {&ps->bSigselReferenceToIcc, &ps->psSigselReferenceToIcc, "ReferenceToIcc", "Reference input to ICC", 1,
         &ps->iNumReferenceIn, 1, &ps->iNumIccReferenceIn,
         "Initialization of signal selection (reference input) for ICC failed!"},
        {&ps->bSigselMicToIcc, &ps->psSigselMicToIcc, "MicToIcc", "Microphone input to ICC", 1, &ps->iNumMicIn, 1,
         &ps->iNumIccMicIn, "Initialization of signal selection (microphone input) for ICC failed!"},
        {&ps->bSigselPhoneToIcc, &ps->psSigselPhoneToIcc, "PhoneToIcc", "Phone input to ICC", 1, &ps->iNumPhoneIn, 1,
         &ps->iNumIccPhoneIn, "Initialization of signal selection (phone input) for ICC failed!"},
        {&ps->bSigselIccToOutputs, &ps->psSigselIccToOutputs, "SigSelIccToOutputs", "Signal selection ICC to outputs",
         4, ps->piNumIccOut, 3, piMainOut, "Initialization of signal selection (outputs) for ICC failed!"},
        {&ps->bSigselMicToBreathmask, &ps->psSigselMicToBreathmask, "MicToBreathmask",
         "Microphone input to breathing mask", 1, &ps->iNumMicIn, 1, &ps->iNumBreathmaskMicIn,
         "Initialization of signal selection (mic input) for breathing mask failed!"},
        {&ps->bSigselRadioToBreathmask, &ps->psSigselRadioToBreathmask, "RadioToBreathmask",
         "Phone input to breathing mask", 1, &ps->iNumPhoneIn, 1, &ps->iNumBreathmaskRadioIn,
         "Initialization of signal selection (phone input) for breathing mask failed!"},
        {&ps->bSigselTtsToBreathmask, &ps->psSigselTtsToBreathmask, "TtsToBreathmask", "TTS input to breathing mask",
         1, &ps->iNumTtsIn, 1, &ps->iNumBreathmaskTtsIn,
         "Initialization of signal selection (Tts input) for breathing mask failed!"},
        {&ps->bSigselBreathmaskToLsp, &ps->psSigselBreathmaskToLsp, "BreathmaskToLsp",
         "Breathing mask to loudspeaker output", 1, &ps->iNumBreathmaskLspOut, 1, &ps->iNumLspOut,
         "Initialization of signal selection (loudspeaker output) for breathing mask failed!"},
        {&ps->bSigselBreathmaskToRadio, &ps->psSigselBreathmaskToRadio, "BreathmaskToRadio",
         "Breathing mask to phone output", 1, &ps->iNumBreathmaskRadioOut, 1, &ps->iNumPhoneOut,
         "Initialization of signal selection (phone output) for breathing mask failed!"},
        {&ps->bSigselBreathmaskToRecognizer, &ps->psSigselBreathmaskToRecognizer, "BreathmaskToRecognizer",
         "Breathing mask to recognizer output", 1, &ps->iNumBreathmaskRecognizerOut, 1, &ps->iNumRecognizerOut,
         "Initialization of signal selection (Recognizer output) for breathing mask failed!"},
        {&ps->bSigselMicToPas, &ps->psSigselMicToPas, "MicToPas", "Microphone input to PAS", 1, &ps->iNumMicIn, 1,
         &ps->iNumPasMicIn, "Initialization of signal selection (microphone input) for PAS failed!"},
        {&ps->bSigselPasToLsp, &ps->psSigselPasToLsp, "PasToLsp", "PAS to loudspeaker output ", 1,
         &ps->iNumPasLspOut, 1, &ps->iNumLspOut,
         "Initialization of signal selection (loudspeaker output) for PAS failed!"},
        {&ps->bSigselMicToEvtDet, &ps->psSigselMicToEvtDet, "MicToEvtDet", "Microphone input to Event detection", 1,
         &ps->iNumMicIn, 1, &ps->iNumEventdetectMicIn,
         "Initialization of signal selection (microphone input) for Event detection failed!"},
        {&ps->bSigselEventToOut, &ps->psSigselEventToOut, "EventToOut", "Event detection to output", 1,
         &ps->iNumEventdetectOut, 1, &ps->iNumLspOut,
         "Initialization of signal selection (loudspeaker output) for Event detection failed!"},
    };
    // The first failure ends the list (a failed phone selection so skips
    // the ICC's output selection).
    for (int s = 0; s < int(sizeof asSelections / sizeof asSelections[0]) && !bFailed; ++s)
        bFailed = !makeSelection(ps, psConfig, asSelections[s], s == 3);

    // 9.
    if (!bFailed)
        bFailed = !callRatio(ps, ps->iIccFrameshift, ps->fIccSampleRate, &ps->iIccCallRatio, &ps->iIccSubFrameLength,
                             "ICC");
    // The ratio is checked for absent families as well, so that their call ratio and part length
    // are set; a converter is built only for an enabled one. All ICC input rows share the down
    // direction and all output rows the up direction of a single converter.
    if (!bFailed && ps->bSrcIcc)
        bFailed = !makeConverter(ps, &ps->psSrcIcc, iFrameshift, ps->iIccFrameshift, fSampleRate, ps->fIccSampleRate,
                                 SE_ICC_IN, SE_ICC_OUT, "Initialization of sample rate conversion for ICC failed!");
    if (!bFailed)
        bFailed = !callRatio(ps, ps->iBreathmaskFrameshift, ps->fBreathmaskSampleRate, &ps->iBreathmaskCallRatio,
                             &ps->iBreathmaskSubFrameLength, "breathing mask");
    if (!bFailed)
        bFailed = !callRatio(ps, ps->iBreathmaskTtsFrameshift, ps->fBreathmaskTtsSampleRate,
                             &ps->iBreathmaskTtsCallRatio, &ps->iBreathmaskTtsSubFrameLength, "breathing mask TTS");
    // The breathing mask is called when its microphone and radio block is complete. The TTS block
    // has a separate phase, and only equal ratios make it complete on that same main frame.
    if (!bFailed && ps->iBreathmaskCallRatio != ps->iBreathmaskTtsCallRatio)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Speech enhancement: the breathing mask is called every %d main frames, its TTS path "
                             "every %d. The ratios differ.",
                             ps->iBreathmaskCallRatio, ps->iBreathmaskTtsCallRatio);
        bFailed = true;
    }
    if (!bFailed && ps->bSrcBreathmask)
        bFailed = !makeConverter(ps, &ps->psSrcBreathmask, iFrameshift, ps->iBreathmaskFrameshift, fSampleRate,
                                 ps->fBreathmaskSampleRate, SE_BM_IN, SE_BM_OUT,
                                 "Initialization of sample rate conversion for breathing mask system failed!");
    // TTS is an input only, hence 0 rows in the up direction.
    if (!bFailed && ps->bSrcBreathmaskTts)
        bFailed = !makeConverter(ps, &ps->psSrcBreathmaskTts, iFrameshift, ps->iBreathmaskTtsFrameshift, fSampleRate,
                                 ps->fBreathmaskTtsSampleRate, ps->iNumBreathmaskTtsIn, 0,
                                 "Initialization of sample rate conversion for breathing mask system (TTS) failed!");
    if (!bFailed)
        bFailed = !callRatio(ps, ps->iPasFrameshift, ps->fPasSampleRate, &ps->iPasCallRatio, &ps->iPasSubFrameLength,
                             "PAS");
    if (!bFailed && ps->bSrcPas)
        bFailed = !makeConverter(ps, &ps->psSrcPas, iFrameshift, ps->iPasFrameshift, fSampleRate, ps->fPasSampleRate,
                                 ps->iNumPasMicIn, ps->iNumPasLspOut,
                                 "Initialization of sample rate conversion for PAS failed!");
    if (!bFailed)
        bFailed = !callRatio(ps, ps->iEventdetectFrameshift, ps->fEventdetectSampleRate, &ps->iEventdetectCallRatio,
                             &ps->iEventdetectSubFrameLength, "Event detection");
    if (!bFailed && ps->bSrcEventdetectIn)
        bFailed = !makeConverter(ps, &ps->psSrcEventdetectIn, iFrameshift, ps->iEventdetectFrameshift, fSampleRate,
                                 ps->fEventdetectSampleRate, ps->iNumEventdetectMicIn, ps->iNumEventdetectOut,
                                 "Initialization of sample rate conversion for input of Event detection failed!");
    if (!bFailed && ps->bSrcEventdetectOut)
        // The main rate on the high side, as for every other family: the
        // up direction brings the event-detection outputs to the main rate
        // (the converter refuses a high side below its low side).
        bFailed = !makeConverter(ps, &ps->psSrcEventdetectOut, iFrameshift, ps->iEventdetectFrameshift, fSampleRate,
                                 ps->fEventdetectSampleRate, 0, ps->iNumEventdetectOut,
                                 "Initialization of sample rate conversion for output of Event detection failed!");
    // 10.
    for (int i = 0; i < TOVIX_MODULE_COUNT(kArrays) && !bFailed; ++i)
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, kArrays[i].pcName) != 0;
    // 11.
    TovixAlgCoreConfigFree(psConfig);
    // Free copes with an instance at any stage of building, because it tests each pointer before
    // use.
    if (bFailed)
    {
        // What was made is released now (families, selections, converters,
        // buffers): a failed init leaves nothing behind.
        TovixAlgCoreSpeechenhFree(ps);
        return nullptr;
    }
    // Only possible once the buffers are allocated, since the groups are computed from their row
    // pointers.
    setRowGroups(ps);
    return ps;
}

// Handles one main frame. The families run one after another, and each starts from the main inputs
// and not from another family's output. What they deliver is summed in the three main outputs.
// State that lasts into the next frame lies in the phases, the converters, the family blocks and
// the families themselves.
void TovixAlgCoreSpeechenhProcess(tTovixAlgCoreSpeechenh* ps, T_FLOAT** ppfMic, T_FLOAT** ppfPhoneIn, T_FLOAT** ppfTtsIn,
                                  T_FLOAT** ppfReference, T_FLOAT** ppfLspOut, T_FLOAT** ppfPhoneOut,
                                  T_FLOAT** ppfRecognizerOut)
{
    const int F = ps->iFrameshift;
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Needed because everything below only adds. Without it a disabled family, or one without
    // output rows, would leave the caller's old samples in place.
    TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspOut, F);
    TovixPalSet2DFloatToZero(ppfPhoneOut, ps->iNumPhoneOut, F);
    TovixPalSet2DFloatToZero(ppfRecognizerOut, ps->iNumRecognizerOut, F);

    // 2. ICC.
    if (ps->bIccEnabled)
    {
        // Read once, so that reference, microphone and phone input follow the same routing within
        // a frame even if the switch changes meanwhile.
        const bool bIn = loaded(&ps->bSigselIccInOn);
        routeIn(ps->psSigselReferenceToIcc, bIn && ps->bSigselReferenceToIcc, ppfReference, ps->iNumReferenceIn,
                ps->ppfReferenceSelectedToIcc, ps->iNumIccReferenceIn, F);
        routeIn(ps->psSigselMicToIcc, bIn && ps->bSigselMicToIcc, ppfMic, ps->iNumMicIn, ps->ppfMicSelectedToIcc,
                ps->iNumIccMicIn, F);
        routeIn(ps->psSigselPhoneToIcc, bIn && ps->bSigselPhoneToIcc, ppfPhoneIn, ps->iNumPhoneIn,
                ps->ppfPhoneSelectedToIcc, ps->iNumIccPhoneIn, F);
        // Runs even if the ICC is switched off, so that the phase keeps counting and the input
        // block is up to date when it is switched on again.
        const bool bComplete = down(ps->psSrcIcc, ps->bSrcIcc, ps->ppfAllSelectedToIcc, ps->ppfAllConvertedToIcc,
                                    SE_ICC_IN, &ps->iIccCallPhase, ps->iIccCallRatio, ps->iIccSubFrameLength, F);
        // There are three cases. Inactive: the output block is zeroed. Active and complete: a new
        // block is computed. Active but incomplete: the block stays as it is, because up still has
        // to hand out the rest of it over the next main frames.
        if (!moduleActive(ps->psIcc))
            TovixPalSet2DFloatToZero(ps->ppfAllIcc, SE_ICC_OUT, ps->iIccFrameshift);
        else if (bComplete)
            TovixAlgCoreSpeechenhIccProcess(ps->psIcc, ps->ppfMicConvertedToIcc, ps->ppfReferenceConvertedToIcc,
                                            ps->ppfPhoneConvertedToIcc, ps->ppfIccToLsp, ps->ppfIccToPhone,
                                            ps->ppfIccToRecognizer, ps->ppfIccToPhoneLsp);
        up(ps->psSrcIcc, ps->bSrcIcc, ps->ppfAllIcc, ps->ppfAllIccConverted, SE_ICC_OUT, ps->iIccCallPhase,
           ps->iIccCallRatio, ps->iIccSubFrameLength, F);
        // Unlike the other families, the ICC has no default routing at its output. If its
        // selection was not built or is switched off, the ICC adds nothing to the outputs.
        if (loaded(&ps->bSigselIccOutOn) && ps->bSigselIccToOutputs && ps->psSigselIccToOutputs != nullptr &&
            loaded(&ps->psSigselIccToOutputs->bActive))
        {
            // The group order has to match piNumIccOut on the input side and piMainOut in Init on
            // the output side, because the selection knows the groups by position only.
            T_FLOAT** appIn[4] = {ps->ppfIccConvertedToLsp, ps->ppfIccConvertedToPhone,
                                  ps->ppfIccConvertedToRecognizer, ps->ppfIccConvertedToPhoneLsp};
            T_FLOAT** appOut[3] = {ppfLspOut, ppfPhoneOut, ppfRecognizerOut};
            TovixAlgCoreCommonSigselProcessAdd(ps->psSigselIccToOutputs, appIn, appOut);
        }
    }

    // 3. Breathing mask: while it is off its blocks carry quiet noise.
    if (ps->bBreathmaskEnabled)
    {
        const bool bIn = loaded(&ps->bSigselBreathmaskInOn);
        routeIn(ps->psSigselMicToBreathmask, bIn && ps->bSigselMicToBreathmask, ppfMic, ps->iNumMicIn,
                ps->ppfMicSelectedToBreathmask, ps->iNumBreathmaskMicIn, F);
        routeIn(ps->psSigselRadioToBreathmask, bIn && ps->bSigselRadioToBreathmask, ppfPhoneIn, ps->iNumPhoneIn,
                ps->ppfRadioSelectedToBreathmask, ps->iNumBreathmaskRadioIn, F);
        routeIn(ps->psSigselTtsToBreathmask, bIn && ps->bSigselTtsToBreathmask, ppfTtsIn, ps->iNumTtsIn,
                ps->ppfTtsSelectedToBreathmask, ps->iNumBreathmaskTtsIn, F);
        const bool bComplete =
            down(ps->psSrcBreathmask, ps->bSrcBreathmask, ps->ppfAllSelectedToBreathmask,
                 ps->ppfAllConvertedToBreathmask, SE_BM_IN, &ps->iBreathmaskCallPhase, ps->iBreathmaskCallRatio,
                 ps->iBreathmaskSubFrameLength, F);
        // The result is not needed: Init has made sure that both ratios are equal, so bComplete
        // from the call above holds for the TTS block as well.
        down(ps->psSrcBreathmaskTts, ps->bSrcBreathmaskTts, ps->ppfTtsSelectedToBreathmask,
             ps->ppfTtsConvertedToBreathmask, ps->iNumBreathmaskTtsIn, &ps->iBreathmaskTtsCallPhase,
             ps->iBreathmaskTtsCallRatio, ps->iBreathmaskTtsSubFrameLength, F);
        if (!moduleActive(ps->psBreathmask))
        {
            // The noise is renewed on each main frame, not only on complete ones, and goes through
            // the same up conversion and routing as a real output.
            for (int i = 0; i < SE_BM_OUT; ++i)
                TovixPalSet1DFloatToRandomUniform(ps->iBreathmaskFrameshift, ps->ppfAllBreathmask[i], 1e-10f);
        }
        else if (bComplete)
            TovixAlgCoreSpeechenhBreathmaskProcess(ps->psBreathmask, ps->ppfMicConvertedToBreathmask,
                                                   ps->ppfRadioConvertedToBreathmask, ps->ppfTtsConvertedToBreathmask,
                                                   ps->ppfBreathmaskToLsp, ps->ppfBreathmaskToRadio,
                                                   ps->ppfBreathmaskToRecognizer);
        up(ps->psSrcBreathmask, ps->bSrcBreathmask, ps->ppfAllBreathmask, ps->ppfAllBreathmaskConverted, SE_BM_OUT,
           ps->iBreathmaskCallPhase, ps->iBreathmaskCallRatio, ps->iBreathmaskSubFrameLength, F);
        // The output switch is read after the processing and once for all three outputs, so they
        // change their routing together.
        const bool bOut = loaded(&ps->bSigselBreathmaskOutOn);
        routeOut(ps->psSigselBreathmaskToLsp, bOut && ps->bSigselBreathmaskToLsp, ps->ppfBreathmaskConvertedToLsp,
                 ps->iNumBreathmaskLspOut, ppfLspOut, ps->iNumLspOut, F);
        routeOut(ps->psSigselBreathmaskToRadio, bOut && ps->bSigselBreathmaskToRadio,
                 ps->ppfBreathmaskConvertedToRadio, ps->iNumBreathmaskRadioOut, ppfPhoneOut, ps->iNumPhoneOut, F);
        routeOut(ps->psSigselBreathmaskToRecognizer, bOut && ps->bSigselBreathmaskToRecognizer,
                 ps->ppfBreathmaskConvertedToRecognizer, ps->iNumBreathmaskRecognizerOut, ppfRecognizerOut,
                 ps->iNumRecognizerOut, F);
    }

    // 4. PAS, on complete PAS frames; switched off, its output is silent.
    if (ps->bPasEnabled)
    {
        routeIn(ps->psSigselMicToPas, loaded(&ps->bSigselPasInOn) && ps->bSigselMicToPas, ppfMic, ps->iNumMicIn,
                ps->ppfMicSelectedToPas, ps->iNumPasMicIn, F);
        // The phase advances here whether or not the PAS is active, for the same reason as with
        // the ICC.
        const bool bComplete =
            down(ps->psSrcPas, ps->bSrcPas, ps->ppfMicSelectedToPas, ps->ppfMicConvertedToPas, ps->iNumPasMicIn,
                 &ps->iPasCallPhase, ps->iPasCallRatio, ps->iPasSubFrameLength, F);
        if (!moduleActive(ps->psPas))
            TovixPalSet2DFloatToZero(ps->ppfPasToLsp, ps->iNumPasLspOut, ps->iPasFrameshift);
        else if (bComplete)
            TovixAlgCoreSpeechenhPasProcess(ps->psPas, ps->ppfMicConvertedToPas, ps->ppfPasToLsp);
        up(ps->psSrcPas, ps->bSrcPas, ps->ppfPasToLsp, ps->ppfPasConvertedToLsp, ps->iNumPasLspOut, ps->iPasCallPhase,
           ps->iPasCallRatio, ps->iPasSubFrameLength, F);
        routeOut(ps->psSigselPasToLsp, loaded(&ps->bSigselPasOutOn) && ps->bSigselPasToLsp, ps->ppfPasConvertedToLsp,
                 ps->iNumPasLspOut, ppfLspOut, ps->iNumLspOut, F);
    }

    // 5. Event detection, on complete event-detection frames (a frame that
    // spans several main frames is processed once, when it is complete);
    // switched off, the input is copied to the output.
    if (ps->bEventdetectEnabled)
    {
        // Event detection has no run-time switch for its selections; only the flag settled in Init
        // and the selection's own bActive count.
        routeIn(ps->psSigselMicToEvtDet, ps->bSigselMicToEvtDet, ppfMic, ps->iNumMicIn,
                ps->ppfMicSelectedToEventdetect, ps->iNumEventdetectMicIn, F);
        const bool bComplete =
            down(ps->psSrcEventdetectIn, ps->bSrcEventdetectIn, ps->ppfMicSelectedToEventdetect,
                 ps->ppfMicConvertedToEventdetect, ps->iNumEventdetectMicIn, &ps->iEventdetectCallPhase,
                 ps->iEventdetectCallRatio, ps->iEventdetectSubFrameLength, F);
        // Here the active test comes first and the complete test inside it, so that the copy in
        // the other branch is made on each main frame.
        if (moduleActive(ps->psEventdetect))
        {
            if (bComplete)
                TovixAlgCoreSpeechenhEventdetectProcess(ps->psEventdetect, ps->ppfMicConvertedToEventdetect,
                                                        ps->ppfEventdetectToOutput);
        }
        else
        {
            // Only rows present on both sides can be copied: with 4 microphones and 2 outputs,
            // rows 0 and 1. The copy is made at the family rate, so it passes through the same up
            // conversion as a processed block.
            const int n = ps->iNumEventdetectMicIn < ps->iNumEventdetectOut ? ps->iNumEventdetectMicIn
                                                                             : ps->iNumEventdetectOut;
            TovixPalCopy2DFloat(ps->ppfMicConvertedToEventdetect, ps->ppfEventdetectToOutput, n,
                                ps->iEventdetectFrameshift);
        }
        // Uses a second converter, apart from the one for the input, while the call phase comes
        // from the input side.
        up(ps->psSrcEventdetectOut, ps->bSrcEventdetectOut, ps->ppfEventdetectToOutput,
           ps->ppfEventdetectConvertedToOutput, ps->iNumEventdetectOut, ps->iEventdetectCallPhase,
           ps->iEventdetectCallRatio, ps->iEventdetectSubFrameLength, F);
        routeOut(ps->psSigselEventToOut, ps->bSigselEventToOut, ps->ppfEventdetectConvertedToOutput,
                 ps->iNumEventdetectOut, ppfLspOut, ps->iNumLspOut, F);
    }
    // 6.
}

// Returns to the state after Init without giving up memory: families first, then phases and
// converters, last the buffers. The first nonzero code ends it at once, and the steps after that
// are not carried out. Settings, switches and row groups are kept.
int TovixAlgCoreSpeechenhReset(tTovixAlgCoreSpeechenh* ps)
{
    // 1.
    int iResult = 0;
    if (ps->bIccEnabled && ps->psIcc != nullptr && (iResult = TovixAlgCoreSpeechenhIccReset(ps->psIcc)) != 0)
        return iResult;
    if (ps->bBreathmaskEnabled && ps->psBreathmask != nullptr &&
        (iResult = TovixAlgCoreSpeechenhBreathmaskReset(ps->psBreathmask)) != 0)
        return iResult;
    if (ps->bPasEnabled && ps->psPas != nullptr && (iResult = TovixAlgCoreSpeechenhPasReset(ps->psPas)) != 0)
        return iResult;
    if (ps->bEventdetectEnabled && ps->psEventdetect != nullptr &&
        (iResult = TovixAlgCoreSpeechenhEventdetectReset(ps->psEventdetect)) != 0)
        return iResult;
    // 2.  (The selections' reset does nothing.)
    ps->iIccCallPhase = 0;
    // Phase and converter belong together: a phase of 0 with a converter still in the middle of a
    // family frame would let the two count differently.
    if (ps->bSrcIcc && ps->psSrcIcc != nullptr && (iResult = TovixAlgCoreCommonSamplerateconReset(ps->psSrcIcc)) != 0)
        return iResult;
    ps->iBreathmaskCallPhase = 0;
    ps->iBreathmaskTtsCallPhase = 0;
    // Collected under their flags, with null for a converter that was not requested; the loop
    // skips those entries.
    tTovixAlgCoreCommonSampleratecon* apsOthers[] = {ps->bSrcBreathmask ? ps->psSrcBreathmask : nullptr,
                                                     ps->bSrcBreathmaskTts ? ps->psSrcBreathmaskTts : nullptr,
                                                     ps->bSrcPas ? ps->psSrcPas : nullptr};
    ps->iPasCallPhase = 0;
    for (tTovixAlgCoreCommonSampleratecon* psSrc : apsOthers)
        if (psSrc != nullptr && (iResult = TovixAlgCoreCommonSamplerateconReset(psSrc)) != 0)
            return iResult;
    // The flag equals the family's enable switch, since Init sets it from there and does not
    // withdraw it. The one phase serves both event-detection converters.
    if (ps->bSrcEventdetectIn)
    {
        ps->iEventdetectCallPhase = 0;
        if (ps->psSrcEventdetectIn != nullptr &&
            (iResult = TovixAlgCoreCommonSamplerateconReset(ps->psSrcEventdetectIn)) != 0)
            return iResult;
    }
    if (ps->bSrcEventdetectOut && ps->psSrcEventdetectOut != nullptr &&
        (iResult = TovixAlgCoreCommonSamplerateconReset(ps->psSrcEventdetectOut)) != 0)
        return iResult;
    // 3.
    zeroBuffers(ps);
    return 0;
}

int TovixAlgCoreSpeechenhFree(tTovixAlgCoreSpeechenh* ps)
{
    // Allows a call without an instance.
    if (ps == nullptr)
        return 0;
    // 1.
    for (int i = TOVIX_MODULE_COUNT(kArrays) - 1; i >= 0; --i)
        TovixAlgCoreModuleFreeArray(&kType, ps, kArrays[i].pcName);
    // Once a release reports a nonzero code, the remaining ones are skipped. The final destroy of
    // the module runs in any case, and its result is the one returned.
    int iResult = 0;
    // 2.
    tTovixAlgCoreCommonSigsel* apsSelections[] = {
        ps->psSigselReferenceToIcc,   ps->psSigselMicToIcc,          ps->psSigselPhoneToIcc,
        ps->psSigselIccToOutputs,     ps->psSigselMicToBreathmask,   ps->psSigselRadioToBreathmask,
        ps->psSigselTtsToBreathmask,  ps->psSigselBreathmaskToLsp,   ps->psSigselBreathmaskToRadio,
        ps->psSigselBreathmaskToRecognizer, ps->psSigselMicToPas,    ps->psSigselPasToLsp,
        ps->psSigselMicToEvtDet,      ps->psSigselEventToOut};
    // Selections go before their memory manager, which is closed further down. Null entries are
    // those that had no channels, belonged to a disabled family or were not reached in Init.
    for (tTovixAlgCoreCommonSigsel* psSel : apsSelections)
        if (iResult == 0 && psSel != nullptr)
            iResult = TovixAlgCoreCommonSigselFree(psSel);
    // 3.
    tTovixAlgCoreCommonSampleratecon* apsConverters[] = {ps->psSrcIcc, ps->psSrcBreathmask, ps->psSrcBreathmaskTts,
                                                         ps->psSrcPas, ps->psSrcEventdetectIn,
                                                         ps->psSrcEventdetectOut};
    // The same rule holds for the converters and their manager.
    for (tTovixAlgCoreCommonSampleratecon* psSrc : apsConverters)
        if (iResult == 0 && psSrc != nullptr)
            iResult = TovixAlgCoreCommonSamplerateconFree(psSrc);
    // 4.
    if (iResult == 0 && ps->psIcc != nullptr)
        iResult = TovixAlgCoreSpeechenhIccFree(ps->psIcc);
    // The families were created under this module's manager, so they have to be gone before the
    // module itself is destroyed.
    if (iResult == 0 && ps->psBreathmask != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskFree(ps->psBreathmask);
    if (iResult == 0 && ps->psPas != nullptr)
        iResult = TovixAlgCoreSpeechenhPasFree(ps->psPas);
    // 5.
    if (iResult == 0 && ps->psMemManagementSampleratecon != nullptr)
        iResult = TovixAlgCoreMemmanDeinit(ps->psMemManagementSampleratecon);
    // Closed in the reverse order of creation, and only after everything allocated under the two
    // managers has been released.
    if (iResult == 0 && ps->psMemManagementSigsel != nullptr)
        iResult = TovixAlgCoreMemmanDeinit(ps->psMemManagementSigsel);
    // Event detection last; its result does not stop the final deinit.
    if (iResult == 0 && ps->psEventdetect != nullptr)
        TovixAlgCoreSpeechenhEventdetectFree(ps->psEventdetect);
    // 6.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
