/*
 * Regroups the microphone spectra into arrays and turns the arrays into the internal microphone
 * channels. Init settles the number of arrays first, then the sizes per array, and only then
 * creates the selection and the beamformer, since each step needs the counts of the one before.
 * Process runs two stages per frame that meet in pppcSigSelOut: the first fills it by selection or
 * by copying in order, the second reads it to form beams or to pass on one microphone per array.
 * Either stage falls back to plain copying when its child is absent or switched off, so the two
 * can be combined freely.
 */
#include "core/speechenh/icc/preproc_fixedbf.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccFixedbf tFb;
typedef tTovixAlgCoreComplex Cx;

// Read before the other two tables, because iNumArrays decides how many entries those tables have.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFb, bEnabledFixedbfSigSel, "EnabledFixedbfSigSel").written("Enabled Fixedbf SigSel").column(33).byDefault(1).shape(),
    TOVIX_PARAM(tFb, bEnabledFixedbfBeamform, "EnabledFixedbfBeamform").written("Enabled Fixedbf Beamform").byDefault(1).shape(),
    TOVIX_PARAM(tFb, iNumArrays, "PreprocFixedbfNumArrays").written("Preproc Fixedbf Num Arrays").byDefault(2).shape().ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC fixed beamformer", kSettings);
// One key per array, written through piNumMicPerArray, so that array must be allocated before
// defaults are set or the configuration is read.
const tTovixAlgCoreParam kArraysKeys[] = {
    TOVIX_PARAM_ARRAY(tFb, piNumMicPerArray, "FixedbfNumMicPerArray%d", ps->iNumArrays)
        .written("Fixedbf Num Mic Per Array%d").byDefault(2).shape().ownerChecks(),
};
const tTovixAlgCoreParamTable kArraysTable = TOVIX_PARAM_TABLE("ICC fixed beamformer arrays", kArraysKeys);
// The %p takes the prefix given at the read. With "IccPreProcBeam" the key for array 0 is
// "IccPreProcBeamFixedbfNumBeamsPerArray0", in the same key group that the beamformer child reads.
const tTovixAlgCoreParam kBeamsKeys[] = {
    TOVIX_PARAM_ARRAY(tFb, piNumBeamsPerArray, "%pFixedbfNumBeamsPerArray%d", ps->iNumArrays).byDefault(1).shape().ownerChecks(),
};
const tTovixAlgCoreParamTable kBeamsTable = TOVIX_PARAM_TABLE("ICC fixed beamformer beams", kBeamsKeys);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kArraysTable, &kBeamsTable};

// These expand to expressions on a variable named ps and are used as array dimensions, so the
// fields behind them must be final before the array concerned is allocated.
#define FB_A TovixAlgCoreAtLeastOne(ps->iNumArrays)
#define FB_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)

// The two managed arrays are requested by name at the end of Init, because their middle dimension
// is a maximum known only after the counts per array have been read and corrected.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFb, piNumMicPerArray, FB_A),
    TOVIX_MODULE_ARRAY(tFb, piNumBeamsPerArray, FB_A),
    TOVIX_MODULE_ARRAY_MANAGED(tFb, pppcSigSelOut, FB_A, TovixAlgCoreAtLeastOne(ps->iMaxMicPerArray), FB_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFb, pppcBeamformerOut, FB_A, TovixAlgCoreAtLeastOne(ps->iMaxBeamsPerArray), FB_K),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFb, "IccFixedbf", "Icc fixed beamformer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Usable at any point after the module exists: Free skips children that are still null, so a
// half-built instance is released the same way as a complete one.
tFb* failed(tFb* ps)
{
    TovixAlgCoreSpeechenhIccFixedbfFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFixedbfGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccFixedbf* TovixAlgCoreSpeechenhIccFixedbfInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumMicIn, T_INT iNumMicInternal)
{
    TovixAlgCoreMessage("Initialization of the ICC fixed beamformer module...", TOVIX_MESSAGE_DEBUG);
    // Rejected before anything is allocated, so there is nothing to release. Process relies on at
    // least one microphone, since it clamps indices to iNumMicIn - 1.
    if (iNumMicIn < 1 || iNumMicInternal < 1 || iNumSubbands < 1)
        return nullptr;
    tFb* ps = TovixAlgCoreModuleCreate<tFb>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumMicInternal = iNumMicInternal;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Has to come before the allocation below, which takes its length from iNumArrays.
    if (ps->iNumArrays <= 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fixedbf Num Array %d is not available. Set to 2. ",
                             ps->iNumArrays);
        ps->iNumArrays = 2;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);
    // The defaults go into the arrays just allocated. Without a configuration they are what
    // remains: two microphones and one beam per array.
    TovixAlgCoreParamTableSetDefaults(&kArraysTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kBeamsTable, ps);
    if (psConfig != nullptr)
    {
        TovixAlgCoreParamTableRead(&kArraysTable, ps, "", psConfig, iFrameshift, fSampleRate);
        TovixAlgCoreParamTableRead(&kBeamsTable, ps, "IccPreProcBeam", psConfig, iFrameshift, fSampleRate);
    }
    for (int a = 0; a < ps->iNumArrays; ++a)
    {
        if (ps->piNumMicPerArray[a] <= 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Fixedbf Num Mics per Array %d for Array %d is not available. Set to 1. ",
                                 ps->piNumMicPerArray[a], a);
            ps->piNumMicPerArray[a] = 1;
        }
        if (ps->piNumBeamsPerArray[a] <= 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Fixedbf Num Beams per Array %d for Array %d is not available. Set to 1. ",
                                 ps->piNumBeamsPerArray[a], a);
            ps->piNumBeamsPerArray[a] = 1;
        }
        // The spectra buffers are rectangular, so the largest array sets the row count for each
        // array. With 2 and 3 microphones both arrays get 3 rows, and the third row of the first
        // is not used by the copying path.
        ps->iMaxMicPerArray = ps->piNumMicPerArray[a] > ps->iMaxMicPerArray ? ps->piNumMicPerArray[a] : ps->iMaxMicPerArray;
        ps->iMaxBeamsPerArray =
            ps->piNumBeamsPerArray[a] > ps->iMaxBeamsPerArray ? ps->piNumBeamsPerArray[a] : ps->iMaxBeamsPerArray;
    }
    if (ps->bEnabledFixedbfSigSel)
    {
        // One input group holding the iNumMicIn microphones, and one output group per array. The
        // input count is passed by address, from a field that lives as long as the module.
        ps->psSigSel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                    "PreProcFixedbfSigSel", "iMel signal selection", iFrameshift,
                                                    fSampleRate, iNumSubbands, 1, &ps->iNumMicIn, ps->iNumArrays,
                                                    ps->piNumMicPerArray);
        if (ps->psSigSel == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the fixed beamformer signal selection module has not been "
                                "successful",
                                TOVIX_MESSAGE_ERROR);
            return failed(ps);
        }
        TovixAlgCoreMessage("Initialization of the fixed beamformer signal selection module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledFixedbfBeamform)
    {
        ps->psBeamformer = TovixAlgCoreCommonFixedbfInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                         "IccPreProcBeam", iFrameshift, fSampleRate, 343.0f,
                                                         iNumSubbands, iFftSize, iNumMicIn, ps->iNumArrays,
                                                         ps->piNumMicPerArray, iNumMicInternal, ps->piNumBeamsPerArray);
        if (ps->psBeamformer == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the fixed beamformer beamformer module has not been successful",
                                TOVIX_MESSAGE_ERROR);
            return failed(ps);
        }
        TovixAlgCoreMessage("Initialization of the fixed beamformer beamformer module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    // The selection buffer is needed even without a selection child, since the copy in order
    // writes to it and the second stage reads from it.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "pppcSigSelOut") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "pppcBeamformerOut") != 0)
        return failed(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccFixedbfProcess(tTovixAlgCoreSpeechenhIccFixedbf* ps, tTovixAlgCoreComplex** ppcMicSpecAna,
                                            tTovixAlgCoreComplex** ppcMicInSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    // 1. Microphones to arrays.
    if (ps->psSigSel != nullptr && TovixAlgCoreFieldLoad(&ps->psSigSel->bActive))
    {
        // The selection expects a list of input groups. The single entry borrows the caller's rows
        // and is set again for each frame, as the caller may pass other buffers.
        ps->pppcSigSelIn[0] = ppcMicSpecAna;
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigSel, ps->pppcSigSelIn, ps->pppcSigSelOut);
    }
    else
    {
        // Arrays take consecutive microphones, with iFirst as the start of the current array. If
        // they ask for more than exist, the last microphone is repeated: 3 inputs and two arrays
        // of 2 give microphones 0, 1 and then 2, 2.
        int iFirst = 0;
        for (int a = 0; a < ps->iNumArrays; ++a)
        {
            for (int m = 0; m < ps->piNumMicPerArray[a]; ++m)
            {
                int iMic = iFirst + m;
                iMic = iMic < ps->iNumMicIn ? iMic : ps->iNumMicIn - 1;
                TovixPalCopy1DComplex(ppcMicSpecAna[iMic], ps->pppcSigSelOut[a][m], K);
            }
            iFirst += ps->piNumMicPerArray[a];
        }
    }
    // 2. / 3. Beams, or the first microphone of each array.
    if (ps->psBeamformer != nullptr && TovixAlgCoreFieldLoad(&ps->psBeamformer->bActive))
    {
        TovixAlgCoreCommonFixedbfProcess(ps->psBeamformer, ps->pppcSigSelOut, ps->pppcBeamformerOut);
        int iChannel = 0;
        // Both loops also stop at the channel count, so surplus beams are dropped. With 2 beams in
        // each of two arrays and 3 internal channels, the second beam of array 1 is not passed on.
        for (int a = 0; a < ps->iNumArrays && iChannel < ps->iNumMicInternal; ++a)
            for (int b = 0; b < ps->piNumBeamsPerArray[a] && iChannel < ps->iNumMicInternal; ++b)
                TovixPalCopy1DComplex(ps->pppcBeamformerOut[a][b], ppcMicInSpec[iChannel++], K);
        // Reached with work left only when there are fewer beams than channels: two arrays of one
        // beam and 4 channels leave channels 2 and 3 to be cleared, so no spectra of an earlier
        // frame stay in them.
        for (; iChannel < ps->iNumMicInternal; ++iChannel)
            TovixPalSet1DComplexToZero(ppcMicInSpec[iChannel], K);
    }
    else
    {
        for (int i = 0; i < ps->iNumMicInternal; ++i)
        {
            // Here the channel index is also the array index. Arrays beyond the internal channel
            // count are not output.
            if (i < ps->iNumArrays)
                TovixPalCopy1DComplex(ps->pppcSigSelOut[i][0], ppcMicInSpec[i], K);
            else
                TovixPalSet1DComplexToTinyNoise(ppcMicInSpec[i], K);
        }
    }
}

// Does not touch the instance, so the children keep their state across this call.
int TovixAlgCoreSpeechenhIccFixedbfReset(tTovixAlgCoreSpeechenhIccFixedbf*)
{
    return 0;
}

int TovixAlgCoreSpeechenhIccFixedbfFree(tTovixAlgCoreSpeechenhIccFixedbf* ps)
{
    if (ps == nullptr)
        return 0;
    // A child that cannot be freed ends the call with its error code and leaves the module in
    // place. Children already released are set to null, so a repeated call continues where this
    // one stopped.
    if (ps->psBeamformer != nullptr)
    {
        const int iResult = TovixAlgCoreCommonFixedbfFree(ps->psBeamformer);
        if (iResult != 0)
            return iResult;
        ps->psBeamformer = nullptr;
    }
    if (ps->psSigSel != nullptr)
    {
        const int iResult = TovixAlgCoreCommonSigselFree(ps->psSigSel);
        if (iResult != 0)
            return iResult;
        ps->psSigSel = nullptr;
    }
    // Comes last because both children were created with this module's memory management as their
    // parent and profiler.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
