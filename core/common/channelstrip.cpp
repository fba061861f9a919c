/*
 * Runs a frame through a grid of effects with rows in parallel and columns in sequence. Every row
 * starts with a copy of the input; in each column the cells process their rows, and one mixing
 * matrix per channel then blends the rows into the inputs of the next column. The last column
 * mixes down to row 0, which goes back into the caller's frame and through an optional limiter.
 * Cells are untyped pointers in pppvChstripModules, and the code at the same place in ppeFxType
 * selects the functions that may touch them. Init fixes the grid and its types, and the other
 * entry points rely on both staying unchanged.
 */
#include "core/common/channelstrip.h"

#include <cstdio>
#include <initializer_list>

#include "core/common/biquad.h"
#include "core/common/chorus.h"
#include "core/common/compressor.h"
#include "core/common/deesser.h"
#include "core/common/equalizer_peak.h"
#include "core/common/fir_convolution.h"
#include "core/common/flange.h"
#include "core/common/freqmod.h"
#include "core/common/limiter.h"
#include "core/common/lpcwah.h"
#include "core/common/nonlinearity.h"
#include "core/common/reverberation_fdn.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonChannelstrip tStrip;

// Tap count handed to the init of each FIR convolution cell.
const int kFirTaps = 100;

// Rows, columns and codes are checked by init with its own messages.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tStrip, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tStrip, bEnabledLimiter, "EnabledLimiter").byDefault(1).written("Enabled Limiter"),
    TOVIX_PARAM(tStrip, iNumberEffectRows, "NumberEffectRows").byDefault(2).min(1).ownerChecks().shape(),
    TOVIX_PARAM(tStrip, iNumberEffectColumns, "NumberEffectColumns").byDefault(3).min(1).ownerChecks().shape(),
    TOVIX_PARAM_MATRIX(tStrip, ppeFxType, "EffectTypeRow%dCol%d", ps->iNumberEffectRows, ps->iNumberEffectColumns)
        .written("EffectType Row%d Col%d")
        .byDefault(0)
        .range(0, TOVIX_CHSTRIP_LIMITER)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Channel strip settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The row and column counts size these arrays, so they must be read and corrected before the
// allocation. Cells are indexed [row][column], mixing matrices [column][channel]. Frameshift and
// channel count may be 0, hence the minimum of one element for those dimensions.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tStrip, ppeFxType, ps->iNumberEffectRows, ps->iNumberEffectColumns),
    TOVIX_MODULE_ARRAY(tStrip, pppfMixerInput, ps->iNumberEffectRows, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tStrip, pppfMixerOutput, ps->iNumberEffectRows, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tStrip, pppvChstripModules, ps->iNumberEffectRows, ps->iNumberEffectColumns),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tStrip, pppsMixingMatrices, ps->iNumberEffectColumns,
                                   TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tStrip, "Channelstrip", "Audio effect channel strip", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Builds the module for one cell, which reads its own keys under pcCell. The code must also be
// known to processCell, resetCell, freeCell and cellActive: a new type needs a case in all five
// switches, as the pointer carries no type of its own. Null means a failed init or a code without
// a case; Init asks hasModule first and so treats null as a failure.
void* createCell(tStrip* ps, int iCode, const tTovixAlgCoreConfig* psConfig, const char* pcCell)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int F = ps->iFrameshift, C = ps->iNumChannels;
    const float fs = ps->fSampleRate;
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
        return TovixAlgCoreCommonChorusInit(psMem, psProf, psConfig, pcCell, F, fs, C);
    case TOVIX_CHSTRIP_FLANGER:
        return TovixAlgCoreCommonFlangeInit(psMem, psProf, psConfig, pcCell, F, fs, C);
    case TOVIX_CHSTRIP_FREQMOD:
        // The parameter order differs between the inits: here the sample rate comes before the
        // frameshift, elsewhere it follows. Integers and floats convert into each other
        // implicitly, so a swapped pair would still compile.
        return TovixAlgCoreCommonFreqmodInit(psMem, psProf, psConfig, pcCell, fs, F, C);
    case TOVIX_CHSTRIP_LPCWAH:
        return TovixAlgCoreCommonLpcwahInit(psMem, psProf, psConfig, pcCell, F, fs, C);
    case TOVIX_CHSTRIP_BIQUAD:
        // One biquad section; filter type and both cutoffs are passed as 0.
        return TovixAlgCoreCommonBiquadInit(psMem, psProf, psConfig, pcCell, F, fs, C, 1, 0, 0.0f, 0.0f);
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return TovixAlgCoreCommonFirConvolutionInit(psMem, psProf, psConfig, pcCell, F, fs, C, kFirTaps);
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        return TovixAlgCoreCommonEqualizerPeakInit(psMem, psConfig, pcCell, "Channel", F, C, fs);
    case TOVIX_CHSTRIP_NONLINEARITY:
        return TovixAlgCoreCommonNonlinearityInit(psMem, psProf, psConfig, pcCell, F, fs, C);
    case TOVIX_CHSTRIP_FDN_REVERB:
        // The reverberator reads its cell's keys too, so that what its tab
        // changed and the section kept comes back.
        return TovixAlgCoreCommonReverberationFdnInit(psMem, psProf, psConfig, pcCell, F, C, fs);
    case TOVIX_CHSTRIP_COMPRESSOR:
        return TovixAlgCoreCommonCompressorInit(psMem, psProf, psConfig, pcCell, F, fs, C);
    case TOVIX_CHSTRIP_DEESSER:
        return TovixAlgCoreCommonDeEsserInit(psMem, psProf, psConfig, pcCell, F, fs, C);
    case TOVIX_CHSTRIP_LIMITER:
        // Takes its prefix last, after frameshift, channels and rate.
        return TovixAlgCoreCommonLimiterInit(psMem, psProf, psConfig, F, C, fs, pcCell);
    default:
        return nullptr;
    }
}

// Runs an in-place cell on ppfRow, or reads ppfRow and writes ppfOut
// (reverberation and FIR convolution); true when the result is in ppfOut.
bool processCell(int iCode, void* pv, T_FLOAT** ppfRow, T_FLOAT** ppfOut, int F)
{
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
        TovixAlgCoreCommonChorusProcess(static_cast<tTovixAlgCoreCommonChorus*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_FLANGER:
        TovixAlgCoreCommonFlangeProcess(static_cast<tTovixAlgCoreCommonFlange*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_FREQMOD:
        TovixAlgCoreCommonFreqmodProcess(static_cast<tTovixAlgCoreCommonFreqmod*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_LPCWAH:
        TovixAlgCoreCommonLpcwahProcess(static_cast<tTovixAlgCoreCommonLpcwah*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_BIQUAD:
        TovixAlgCoreCommonBiquadProcess(static_cast<tTovixAlgCoreCommonBiquad*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        // Out of place: ppfRow is the input and the result goes straight to ppfOut.
        TovixAlgCoreCommonFirConvolutionProcess(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv), ppfRow, ppfOut);
        return true;
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        TovixAlgCoreCommonEqualizerPeakProcess(static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_NONLINEARITY:
        TovixAlgCoreCommonNonlinearityProcess(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv), ppfRow, F);
        return false;
    case TOVIX_CHSTRIP_FDN_REVERB:
        TovixAlgCoreCommonReverberationFdnProcess(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv), ppfRow,
                                                  ppfOut);
        return true;
    case TOVIX_CHSTRIP_COMPRESSOR:
        // Input and output are the same rows, so the compressor works in place like most other
        // cells.
        TovixAlgCoreCommonCompressorProcess(static_cast<tTovixAlgCoreCommonCompressor*>(pv), ppfRow, ppfRow);
        return false;
    case TOVIX_CHSTRIP_DEESSER:
        TovixAlgCoreCommonDeEsserProcess(static_cast<tTovixAlgCoreCommonDeEsser*>(pv), ppfRow);
        return false;
    case TOVIX_CHSTRIP_LIMITER:
        TovixAlgCoreCommonLimiterProcess(static_cast<tTovixAlgCoreCommonLimiter*>(pv), ppfRow);
        return false;
    default:
        // With a code that has no case nothing is processed; the caller then copies the row
        // through unchanged.
        return false;
    }
}

// Hands back the module's own result, where 0 lets the walk in the strip's reset continue. A code
// without a case counts as success.
int resetCell(int iCode, void* pv)
{
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
        return TovixAlgCoreCommonChorusReset(static_cast<tTovixAlgCoreCommonChorus*>(pv));
    case TOVIX_CHSTRIP_FLANGER:
        return TovixAlgCoreCommonFlangeReset(static_cast<tTovixAlgCoreCommonFlange*>(pv));
    case TOVIX_CHSTRIP_FREQMOD:
        return TovixAlgCoreCommonFreqmodReset(static_cast<tTovixAlgCoreCommonFreqmod*>(pv));
    case TOVIX_CHSTRIP_LPCWAH:
        return TovixAlgCoreCommonLpcwahReset(static_cast<tTovixAlgCoreCommonLpcwah*>(pv));
    case TOVIX_CHSTRIP_BIQUAD:
        return TovixAlgCoreCommonBiquadReset(static_cast<tTovixAlgCoreCommonBiquad*>(pv));
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return TovixAlgCoreCommonFirConvolutionReset(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv));
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        return TovixAlgCoreCommonEqualizerPeakReset(static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv));
    case TOVIX_CHSTRIP_NONLINEARITY:
        return TovixAlgCoreCommonNonlinearityReset(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv));
    case TOVIX_CHSTRIP_FDN_REVERB:
        return TovixAlgCoreCommonReverberationFdnReset(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv));
    case TOVIX_CHSTRIP_COMPRESSOR:
        return TovixAlgCoreCommonCompressorReset(static_cast<tTovixAlgCoreCommonCompressor*>(pv));
    case TOVIX_CHSTRIP_DEESSER:
        return TovixAlgCoreCommonDeEsserReset(static_cast<tTovixAlgCoreCommonDeEsser*>(pv));
    case TOVIX_CHSTRIP_LIMITER:
        return TovixAlgCoreCommonLimiterReset(static_cast<tTovixAlgCoreCommonLimiter*>(pv));
    default:
        return 0;
    }
}

// Counterpart of createCell. A result other than 0 stops freeChildren, so only failures that
// should halt the teardown may be passed on.
int freeCell(int iCode, void* pv)
{
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
        return TovixAlgCoreCommonChorusFree(static_cast<tTovixAlgCoreCommonChorus*>(pv));
    case TOVIX_CHSTRIP_FLANGER:
        return TovixAlgCoreCommonFlangeFree(static_cast<tTovixAlgCoreCommonFlange*>(pv));
    case TOVIX_CHSTRIP_FREQMOD:
        return TovixAlgCoreCommonFreqmodFree(static_cast<tTovixAlgCoreCommonFreqmod*>(pv));
    case TOVIX_CHSTRIP_LPCWAH:
        return TovixAlgCoreCommonLpcwahFree(static_cast<tTovixAlgCoreCommonLpcwah*>(pv));
    case TOVIX_CHSTRIP_BIQUAD:
        return TovixAlgCoreCommonBiquadFree(static_cast<tTovixAlgCoreCommonBiquad*>(pv));
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return TovixAlgCoreCommonFirConvolutionFree(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv));
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        // The equaliser's result is not a failure of the walk.
        TovixAlgCoreCommonEqualizerPeakFree(static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv));
        return 0;
    case TOVIX_CHSTRIP_NONLINEARITY:
        return TovixAlgCoreCommonNonlinearityFree(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv));
    case TOVIX_CHSTRIP_FDN_REVERB:
        return TovixAlgCoreCommonReverberationFdnFree(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv));
    case TOVIX_CHSTRIP_COMPRESSOR:
        return TovixAlgCoreCommonCompressorFree(static_cast<tTovixAlgCoreCommonCompressor*>(pv));
    case TOVIX_CHSTRIP_DEESSER:
        return TovixAlgCoreCommonDeEsserFree(static_cast<tTovixAlgCoreCommonDeEsser*>(pv));
    case TOVIX_CHSTRIP_LIMITER:
        return TovixAlgCoreCommonLimiterFree(static_cast<tTovixAlgCoreCommonLimiter*>(pv));
    default:
        return 0;
    }
}

// Finds the on/off flag inside a cell and returns its address instead of its value, so that
// Process can load it as a shared field and a caller of the public function can also switch it. An
// empty cell or a code without a case gives null, which Process treats like an inactive cell.
T_BOOL* cellActive(int iCode, void* pv)
{
    // Has to come first: taking a member's address through a null pointer is not allowed.
    if (pv == nullptr)
        return nullptr;
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
        return &static_cast<tTovixAlgCoreCommonChorus*>(pv)->bActive;
    case TOVIX_CHSTRIP_FLANGER:
        return &static_cast<tTovixAlgCoreCommonFlange*>(pv)->bActive;
    case TOVIX_CHSTRIP_FREQMOD:
        return &static_cast<tTovixAlgCoreCommonFreqmod*>(pv)->bActive;
    case TOVIX_CHSTRIP_LPCWAH:
        return &static_cast<tTovixAlgCoreCommonLpcwah*>(pv)->bActive;
    case TOVIX_CHSTRIP_BIQUAD:
        return &static_cast<tTovixAlgCoreCommonBiquad*>(pv)->bActive;
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return &static_cast<tTovixAlgCoreCommonFirConvolution*>(pv)->bActive;
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        return &static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv)->bActive;
    case TOVIX_CHSTRIP_NONLINEARITY:
        return &static_cast<tTovixAlgCoreCommonNonlinearity*>(pv)->bActive;
    case TOVIX_CHSTRIP_FDN_REVERB:
        return &static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv)->bActive;
    case TOVIX_CHSTRIP_COMPRESSOR:
        return &static_cast<tTovixAlgCoreCommonCompressor*>(pv)->bActive;
    case TOVIX_CHSTRIP_DEESSER:
        return &static_cast<tTovixAlgCoreCommonDeEsser*>(pv)->bActive;
    case TOVIX_CHSTRIP_LIMITER:
        return &static_cast<tTovixAlgCoreCommonLimiter*>(pv)->bActive;
    default:
        return nullptr;
    }
}

// Both bounds are exclusive, so the code for no effect and anything below it, including negative
// values from the configuration, build no cell.
bool hasModule(int iCode)
{
    return iCode > TOVIX_CHSTRIP_NONE && iCode < TOVIX_CHSTRIP_NUM_TYPES;
}

// Frees the limiter, the mixers and the cells; stops at the first failing
// free and returns its result.
int freeChildren(tStrip* ps)
{
    // The limiter's result is not looked at; only mixers and cells can stop the walk.
    if (ps->psLimiter != nullptr)
    {
        TovixAlgCoreCommonLimiterFree(ps->psLimiter);
        ps->psLimiter = nullptr;
    }
    if (ps->pppsMixingMatrices != nullptr)
        for (int c = 0; c < ps->iNumberEffectColumns; ++c)
            for (int k = 0; k < ps->iNumChannels; ++k)
            {
                // A reference to the array element, so that the assignment below clears the stored
                // pointer.
                tTovixAlgCoreCommonMixmatrix*& psMix = ps->pppsMixingMatrices[c][k];
                if (psMix == nullptr)
                    continue;
                const int iResult = TovixAlgCoreCommonMixmatrixFree(psMix);
                // Cleared before the result is checked, so a second call after a failure does not
                // free the same mixer twice.
                psMix = nullptr;
                if (iResult != 0)
                    return iResult;
            }
    // The codes are needed to pick the right free function, so the cells can be freed only while
    // ppeFxType still exists.
    if (ps->pppvChstripModules != nullptr && ps->ppeFxType != nullptr)
        for (int r = 0; r < ps->iNumberEffectRows; ++r)
            for (int c = 0; c < ps->iNumberEffectColumns; ++c)
            {
                void*& pv = ps->pppvChstripModules[r][c];
                if (pv == nullptr)
                    continue;
                const int iResult = freeCell(ps->ppeFxType[r][c], pv);
                pv = nullptr;
                if (iResult != 0)
                    return iResult;
            }
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonChannelstripGetType()
{
    return &kType;
}

// Builds the strip in a fixed order: counts, arrays, effect types, cells, mixers, limiter. Each
// step needs the one before it, since the counts size the arrays and the types decide which cells
// are made. Any child that cannot be built makes the whole init fail and return null.
tTovixAlgCoreCommonChannelstrip* TovixAlgCoreCommonChannelstripInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of common audio effects channel strip...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // Only negative values are refused. With 0 channels or a frameshift of 0 the strip is still
    // built, and its channel or sample loops do nothing.
    if (iFrameshift < 0 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Channel strip: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tStrip* ps = TovixAlgCoreModuleCreate<tStrip>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->bActive = 1;
    ps->iNumberEffectRows = 2;
    ps->iNumberEffectColumns = 3;
    ps->bEnabledLimiter = 1;
    // Only the single values are read here. The effect types are a matrix whose storage and size
    // depend on the two counts, so their read has to wait until after the allocation.
    for (const char* pcKey : {"Active", "EnabledLimiter", "NumberEffectRows", "NumberEffectColumns"})
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(TovixAlgCoreParamTableFind(&kSettingsTable, pcKey), ps, pcPrefix, psConfig,
                                  iFrameshift, fSampleRate);
    // Corrected before the allocation: with at least one column and one row, element [0][0] and a
    // last column always exist.
    if (ps->iNumberEffectColumns < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Invalid number of effect columns: %d. Reset to 1.",
                             static_cast<int>(ps->iNumberEffectColumns));
        ps->iNumberEffectColumns = 1;
    }
    if (ps->iNumberEffectRows < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Invalid number of effect rows: %d. Reset to 1.",
                             static_cast<int>(ps->iNumberEffectRows));
        ps->iNumberEffectRows = 1;
    }
    // Failure has already destroyed the module, and no child exists yet.
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    // The setting is looked up by the address of its first element, which is why the matrix must
    // be allocated by now. Without a configuration no types are read.
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(TovixAlgCoreParamFindElement(&kSettingsTable, ps, &ps->ppeFxType[0][0], nullptr, nullptr),
                              ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // An unknown effect is dropped with a warning and its cell passes the signal through, so one
    // bad key does not cost the whole strip.
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < Cols; ++c)
            if (ps->ppeFxType[r][c] > TOVIX_CHSTRIP_LIMITER)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Invalid effect type %i in Row% iCol%i. Deactivate effect module.",
                                     static_cast<int>(ps->ppeFxType[r][c]), r, c);
                ps->ppeFxType[r][c] = TOVIX_CHSTRIP_NONE;
            }

    bool bFailed = false;
    char pcChild[TOVIX_CONFIG_TEXT_SIZE];
    // Both loop conditions test bFailed, so nothing more is built in the grid after the first
    // failure.
    for (int r = 0; r < R && !bFailed; ++r)
        for (int c = 0; c < Cols && !bFailed; ++c)
        {
            const int iCode = ps->ppeFxType[r][c];
            if (!hasModule(iCode))
                continue;
            // With the prefix "Strip", the cell in the first row and third column reads its keys
            // under "StripRow0Col2".
            std::snprintf(pcChild, sizeof(pcChild), "%sRow%iCol%i", pcPrefix, r, c);
            ps->pppvChstripModules[r][c] = createCell(ps, iCode, psConfig, pcChild);
            if (ps->pppvChstripModules[r][c] == nullptr)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of effect row %i, col %i failed!", r, c);
                bFailed = true;
            }
        }
    // One matrix for each column and channel: 3 columns and 2 channels make 6. Each takes all rows
    // as inputs and has as many outputs as rows, but the last column has a single output. With 2
    // rows and 3 columns the output counts are therefore 2, 2 and 1.
    for (int c = 0; c < Cols && !bFailed; ++c)
        for (int k = 0; k < iNumChannels && !bFailed; ++k)
        {
            std::snprintf(pcChild, sizeof(pcChild), "%sMixerCol%iChannel%i", pcPrefix, c, k);
            ps->pppsMixingMatrices[c][k] = TovixAlgCoreCommonMixmatrixInit(
                ps->psMemManagement, ps->psProfiler, psConfig, pcChild, iFrameshift, fSampleRate, R,
                c == Cols - 1 ? 1 : R);
            if (ps->pppsMixingMatrices[c][k] == nullptr)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of mixer col%i channel%ifailed!", c, k);
                bFailed = true;
            }
        }
    // bEnabledLimiter decides whether the limiter is built at all. It shares the strip's own
    // prefix, without a cell or mixer suffix.
    if (ps->bEnabledLimiter)
    {
        ps->psLimiter = TovixAlgCoreCommonLimiterInit(ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift,
                                                      iNumChannels, fSampleRate, pcPrefix);
        if (ps->psLimiter == nullptr)
        {
            TovixAlgCoreMessage("Initialization of limiter failed!", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    if (bFailed)
    {
        // Nothing of a strip that cannot run stays behind.
        freeChildren(ps);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

// Works in place on ppfFrame. The two buffers swap roles within a column: pppfMixerOutput holds
// the signal entering the effects, pppfMixerInput takes the effect results, and the mixers write
// pppfMixerOutput again for the next column.
void TovixAlgCoreCommonChannelstripProcess(tTovixAlgCoreCommonChannelstrip* ps, T_FLOAT** ppfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    const int C = ps->iNumChannels, F = ps->iFrameshift;
    // Each row gets its own copy, because most cells change their row in place and would otherwise
    // disturb the others.
    for (int r = 0; r < R; ++r)
        for (int k = 0; k < C; ++k)
            TovixPalCopy1DFloat(ppfFrame[k], ps->pppfMixerOutput[r][k], F);
    for (int c = 0; c < Cols; ++c)
    {
        for (int r = 0; r < R; ++r)
        {
            const int iCode = ps->ppeFxType[r][c];
            void* pv = ps->pppvChstripModules[r][c];
            // The flag is read once per frame and cell, so switching an effect takes hold at a
            // frame boundary.
            T_BOOL* pbActive = cellActive(iCode, pv);
            bool bInOutput = false;
            if (pbActive != nullptr && TovixAlgCoreFieldLoad(pbActive))
                bInOutput = processCell(iCode, pv, ps->pppfMixerOutput[r], ps->pppfMixerInput[r], F);
            // Covers three cases: an effect that worked in place, one that is switched off and an
            // empty cell. In the last two the row reaches the mixer unprocessed.
            if (!bInOutput)
                for (int k = 0; k < C; ++k)
                    TovixPalCopy1DFloat(ps->pppfMixerOutput[r][k], ps->pppfMixerInput[r][k], F);
        }
        // The mixers below add into these buffers, so they must start at zero. This can happen
        // only once all rows of the column have been copied or processed into pppfMixerInput,
        // since it wipes the signal that entered the column.
        for (int r = 0; r < R; ++r)
            for (int k = 0; k < C; ++k)
                TovixPalSet1DFloatToZero(ps->pppfMixerOutput[r][k], F);
        // Channels are never mixed with each other: matrix k reads and writes channel k only and
        // combines rows. With samples 0.4 and 0.8 in two rows and gains 0.5 and 0.25 towards an
        // output, that output gets 0.2 + 0.2 = 0.4.
        for (int k = 0; k < C; ++k)
        {
            tTovixAlgCoreCommonMixmatrix* psMix = ps->pppsMixingMatrices[c][k];
            tTovixAlgCoreProfilerScope sProfileMix(psMix->psProfiler);
            // An inactive matrix is not a bypass: its channel stays at zero in every row for this
            // column. The loop limits come from the matrix, so in the last column only row 0 is
            // filled.
            if (TovixAlgCoreFieldLoad(&psMix->bActive))
                for (int i = 0; i < psMix->iNumInputs; ++i)
                    for (int j = 0; j < psMix->iNumOutputs; ++j)
                        if (TovixAlgCoreFieldLoad(&psMix->ppbActivationMatrix[i][j]))
                            TovixPalMultAcc1DFloatWithScalar(ps->pppfMixerInput[i][k],
                                                             TovixAlgCoreFieldLoad(&psMix->ppfGainMatrix[i][j]),
                                                             ps->pppfMixerOutput[j][k], psMix->iFrameshift);
        }
    }
    // Row 0 is the single output of the last column's matrices; the other rows hold zeros by now.
    for (int k = 0; k < C; ++k)
        TovixPalCopy1DFloat(ps->pppfMixerOutput[0][k], ppfFrame[k], F);
    // The limiter works on the finished mix. Its own flag can turn it off from frame to frame,
    // while bEnabledLimiter and the pointer tell whether it was built.
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr && TovixAlgCoreFieldLoad(&ps->psLimiter->bActive))
        TovixAlgCoreCommonLimiterProcess(ps->psLimiter, ppfFrame);
}

// Clears the signal buffers and the history of the cells but keeps settings and types. The walk
// stops at the first cell that reports an error and returns that result, so the cells after it are
// not reset. The mixing matrices are not touched.
int TovixAlgCoreCommonChannelstripReset(tTovixAlgCoreCommonChannelstrip* ps)
{
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    for (int r = 0; r < R; ++r)
        for (int k = 0; k < ps->iNumChannels; ++k)
        {
            TovixPalSet1DFloatToZero(ps->pppfMixerInput[r][k], ps->iFrameshift);
            TovixPalSet1DFloatToZero(ps->pppfMixerOutput[r][k], ps->iFrameshift);
        }
    int iResult = 0;
    for (int r = 0; r < R && iResult == 0; ++r)
        for (int c = 0; c < Cols && iResult == 0; ++c)
            if (ps->pppvChstripModules[r][c] != nullptr)
                iResult = resetCell(ps->ppeFxType[r][c], ps->pppvChstripModules[r][c]);
    // Reset even when a cell failed before; its result does not enter the return value.
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
        TovixAlgCoreCommonLimiterReset(ps->psLimiter);
    return iResult;
}

// Accepts null. If a mixer or a cell fails to free, its result is returned and the strip itself
// stays allocated, with the children handled so far set to null, so the call can be repeated.
int TovixAlgCoreCommonChannelstripFree(tTovixAlgCoreCommonChannelstrip* ps)
{
    if (ps == nullptr)
        return 0;
    const int iResult = freeChildren(ps);
    if (iResult != 0)
        return iResult;
    // Comes last, because the arrays that hold the child pointers belong to the module.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// Gives access to one cell's on/off flag for reading or switching. The result is null for a null
// strip, an index outside the grid or an empty cell, so it must be checked before use. The flag
// lives inside the cell, so the pointer is valid only until the strip is freed.
T_BOOL* TovixAlgCoreCommonChannelstripCellActive(tTovixAlgCoreCommonChannelstrip* ps, int iRow, int iCol)
{
    if (ps == nullptr || iRow < 0 || iRow >= ps->iNumberEffectRows || iCol < 0 || iCol >= ps->iNumberEffectColumns)
        return nullptr;
    return cellActive(ps->ppeFxType[iRow][iCol], ps->pppvChstripModules[iRow][iCol]);
}
