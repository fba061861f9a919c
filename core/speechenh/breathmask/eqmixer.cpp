/*
 * Sums input spectra into output spectra through a matrix of switches and linear gains. The
 * settings tables give each element its key, and the init uses them to fill the editable
 * [input][output] arrays. Init and commit both flatten those arrays into one block and pass it
 * through the frame swap. The process call picks up a new block at its start, hands the replaced
 * one back for a later commit to free, and then adds the routed inputs into zeroed outputs. Output
 * names have to be written before a pair key is formatted, because the keys are built from them.
 */
#include "core/speechenh/breathmask/eqmixer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer tMix;
typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixerMatrix tMatrix;

// Bytes per output name, terminator included. The longest name the init's limit of 4096 outputs
// allows, "RadioUp4095", needs 12.
const int kOutNameSize = 16;
// The roles of the outputs in their switches' keys, numbered: the mask and
// ear loudspeakers (0, 1), further loudspeakers (their output number),
// radio uplinks (their uplink number).
const char* const kOutRoles[4] = {"MaskLsp", "EarLsp", "LspOut", "RadioUp"};
// Indexed by the group number that the mixer's Input function returns, so the order here and the
// numbers there must change together.
const char* const kInGroups[3] = {"MicIn", "RadioDown", "TtsIn"};

// Key parts of output i's switch ("ActiveEarLsp1", "ActiveRadioUp0").
int outputKeyParts(const void* pvOwner, int i, int, const char** ppcNames, int* piIndices)
{
    const tMix* ps = static_cast<const tMix*>(pvOwner);
    if (i < 0 || i >= ps->iNumOut)
        return -1;
    // With 3 loudspeakers, output 2 gives "LspOut" and 2, while output 4 gives "RadioUp" and 4 - 3
    // = 1.
    ppcNames[0] = kOutRoles[i < ps->iNumLspOut ? (i < 2 ? i : 2) : 3];
    piIndices[0] = i < ps->iNumLspOut ? i : i - ps->iNumLspOut;
    return 0;
}

// Key parts of the pair input j -> output i: the output's name (the mask
// and ear loudspeakers without a number), the input's group and its number
// in the group ("GainLspOut11RadioDown11").
int pairKeyParts(const void* pvOwner, int j, int i, const char** ppcNames, int* piIndices)
{
    const tMix* ps = static_cast<const tMix*>(pvOwner);
    // The null test refuses a pair key while the name array has not been allocated yet.
    if (i < 0 || i >= ps->iNumOut || j < 0 || j >= ps->iNumIn || ps->ppcOutName == nullptr)
        return -1;
    T_INT iGroup = 0, iIndex = 0;
    TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInput(ps, j, &iGroup, &iIndex);
    // The stored name already carries the output's number where it has one, so only the input's
    // number goes into piIndices.
    ppcNames[0] = ps->ppcOutName[i];
    ppcNames[1] = kInGroups[iGroup];
    piIndices[0] = iIndex;
    return 0;
}

// The output switches and the pairs' switches and gains (dB) are read once
// the arrays exist, pair by pair, by the init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMix, bActive, "SigenhMixerActive").byDefault(1).written("Sigenh Mixer Active").column(39),
    TOVIX_PARAM_ARRAY(tMix, pbOutActive, "Active%s%d", ps->iNumOut).keyParts(outputKeyParts),
    TOVIX_PARAM_MATRIX(tMix, ppbInToOutActive, "Active%s%s%d", ps->iNumIn, ps->iNumOut).keyParts(pairKeyParts),
    TOVIX_PARAM_MATRIX(tMix, ppfInToOutGain, "Gain%s%s%d", ps->iNumIn, ps->iNumOut)
        .keyParts(pairKeyParts)
        .db()
        .ownerChecks(),
};
// These three pointers pick entries of kSettings by position; inserting or reordering entries
// there means adjusting the indices here.
const tTovixAlgCoreParam* const kOutSwitch = &kSettings[1];
const tTovixAlgCoreParam* const kPairSwitch = &kSettings[2];
const tTovixAlgCoreParam* const kPairGain = &kSettings[3];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing mask mixer", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// Each dimension is raised to at least one, so a mixer with no inputs or no outputs still gets its
// arrays. The loops use the real counts and never visit the spare element.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMix, pbOutActive, TovixAlgCoreAtLeastOne(ps->iNumOut)),
    TOVIX_MODULE_ARRAY(tMix, ppbInToOutActive, TovixAlgCoreAtLeastOne(ps->iNumIn),
                       TovixAlgCoreAtLeastOne(ps->iNumOut)),
    TOVIX_MODULE_ARRAY(tMix, ppfInToOutGain, TovixAlgCoreAtLeastOne(ps->iNumIn), TovixAlgCoreAtLeastOne(ps->iNumOut)),
    TOVIX_MODULE_ARRAY(tMix, ppcOutName, TovixAlgCoreAtLeastOne(ps->iNumOut), kOutNameSize),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMix, "Mixer", "Mixer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

int elements(const tMix* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumIn * ps->iNumOut);
}

// Both arrays take their length from iNumElements, which is why buildMatrix sets that field in the
// callback it hands to the record's creation.
const tTovixAlgCoreModuleArray kMatrixArrays[] = {
    TOVIX_MODULE_ARRAY(tMatrix, pfGain, ps->iNumElements),
    TOVIX_MODULE_ARRAY(tMatrix, pbRoute, ps->iNumElements),
};
const tTovixAlgCoreRecordType kMatrixType = TOVIX_RECORD_TYPE(tMatrix, "psMatrix", kMatrixArrays);

// Also passed as a callback to the frame swap and to the module's destruction, so its signature
// has to suit both. It works on its own copy of the pointer; the caller's variable is not cleared.
void freeMatrix(tMix* ps, tMatrix* psMatrix)
{
    TovixAlgCoreRecordFree(&kMatrixType, &psMatrix, ps->psMemManagement);
}

// The present switches and gains as one block, or null.
tMatrix* buildMatrix(tMix* ps)
{
    tMatrix* psMatrix = TovixAlgCoreRecordCreate<tMatrix>(&kMatrixType, ps->psMemManagement,
                                                          [&](tMatrix* p) { p->iNumElements = elements(ps); });
    if (psMatrix == nullptr)
        return nullptr;
    for (int i = 0; i < ps->iNumOut; ++i)
        for (int j = 0; j < ps->iNumIn; ++j)
        {
            // Turns [input][output] into one run of inputs per output, the order in which the
            // process loop walks. With 5 inputs, output 2 and input 3 land at 2 * 5 + 3 = 13.
            const int e = i * ps->iNumIn + j;
            psMatrix->pfGain[e] = ps->ppfInToOutGain[j][i];
            // The output switch is folded into each of its routes, so the process loop tests one
            // flag. The gain is stored even for a closed route.
            psMatrix->pbRoute[e] = (ps->pbOutActive[i] != 0 && ps->ppbInToOutActive[j][i] != 0) ? 1 : 0;
        }
    return psMatrix;
}

// Common exit for init steps that fail once the instance exists: releases it and yields the null
// that the init returns.
tMix* failed(tMix* ps)
{
    TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerGetType()
{
    return &kType;
}

// The groups lie one after another. With 2 microphones and 3 radio downlinks, j = 4 is group 1,
// index 2, and j = 5 is group 2, index 0. There is no range check: a j past the last input comes
// out as TTS, so pairKeyParts bounds j before calling.
void TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInput(const tMix* ps, T_INT j, T_INT* piGroup, T_INT* piIndex)
{
    if (j < ps->iNumMicIn)
    {
        *piGroup = 0;
        *piIndex = j;
    }
    else if (j < ps->iNumMicIn + ps->iNumRadioIn)
    {
        *piGroup = 1;
        *piIndex = j - ps->iNumMicIn;
    }
    else
    {
        *piGroup = 2;
        *piIndex = j - ps->iNumMicIn - ps->iNumRadioIn;
    }
}

namespace
{

// "MaskLsp", "EarLsp", "LspOut<i>" or "RadioUp<u>" of output i.
int outputName(const tMix* ps, T_INT i, char* pcName, int iSize)
{
    int n;
    if (i < ps->iNumLspOut && i == 0)
        n = std::snprintf(pcName, size_t(iSize), "MaskLsp");
    else if (i < ps->iNumLspOut && i == 1)
        n = std::snprintf(pcName, size_t(iSize), "EarLsp");
    else if (i < ps->iNumLspOut)
        n = std::snprintf(pcName, size_t(iSize), "LspOut%d", int(i));
    else
        n = std::snprintf(pcName, size_t(iSize), "RadioUp%d", int(i - ps->iNumLspOut));
    // snprintf returns the length the full text would need, so n >= iSize means the name was cut
    // short. That counts as failure, since a shortened name would give a wrong key.
    return (n < 0 || n >= iSize) ? -1 : 0;
}

}  // namespace

int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerOutKey(const tMix* ps, T_INT i, char* pcKey, int iSize)
{
    return TovixAlgCoreParamFormatKey(kOutSwitch, "", i, 0, pcKey, iSize, ps);
}

int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerPairKey(const tMix* ps, const char* pcWhat, T_INT j, T_INT i,
                                                        char* pcKey, int iSize)
{
    const tTovixAlgCoreParam* psEntry = nullptr;
    if (std::strcmp(pcWhat, "Active") == 0)
        psEntry = kPairSwitch;
    else if (std::strcmp(pcWhat, "Gain") == 0)
        psEntry = kPairGain;
    // Any pcWhat other than "Active" or "Gain" gives -1 as well.
    return psEntry != nullptr ? TovixAlgCoreParamFormatKey(psEntry, "", j, i, pcKey, iSize, ps) : -1;
}

tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumLspOut,
    T_INT iNumRadioIn, T_INT iNumTtsIn, T_INT iNumMicIn, T_INT iNumRadioOut, T_INT iNumBins, T_INT iFftSize)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the breathing mask signal enhancement module...", TOVIX_MESSAGE_DEBUG);
    // Refused before anything is allocated. Zero channels of a kind are accepted, but there must
    // be at least one bin.
    if (iNumLspOut < 0 || iNumRadioIn < 0 || iNumTtsIn < 0 || iNumMicIn < 0 || iNumRadioOut < 0 || iNumBins < 1 ||
        iNumMicIn + iNumRadioIn + iNumTtsIn > 4096 || iNumLspOut + iNumRadioOut > 4096)
        return nullptr;
    // 2.
    const auto setUp = [&](tMix* ps) {
        ps->iFftSize = iFftSize;
        ps->iNumBins = iNumBins;
        ps->iNumLspOut = iNumLspOut;
        ps->iNumRadioIn = iNumRadioIn;
        ps->iNumMicIn = iNumMicIn;
        ps->iNumRadioOut = iNumRadioOut;
        ps->iNumTtsIn = iNumTtsIn;
        // These totals set the array dimensions and the key functions' bounds, so they must be in
        // place before the arrays are allocated and any key is formatted.
        ps->iNumIn = iNumMicIn + iNumRadioIn + iNumTtsIn;
        ps->iNumOut = iNumLspOut + iNumRadioOut;
    };
    tMix* ps = TovixSpeechenhPartCreate<tMix>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                              iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 3.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);
    // 4.
    for (int i = 0; i < ps->iNumOut; ++i)
        if (outputName(ps, i, ps->ppcOutName[i], kOutNameSize) != 0)
            return failed(ps);
    char acKey[256];
    for (int i = 0; i < ps->iNumOut; ++i)
    {
        // The defaults are written before the reads; with a null configuration they are what
        // remains.
        ps->pbOutActive[i] = 1;
        if (psConfig != nullptr)
            TovixAlgCoreParamReadElement(kOutSwitch, ps, "", psConfig, iFrameshift, fSampleRate, i, 0);
        for (int j = 0; j < ps->iNumIn; ++j)
        {
            // Negative differences match no output, which keeps microphones unrouted. With 2
            // microphones and 2 radio downlinks, j = 3 (radio 1) gives 1 and -1, so it feeds
            // output 1 only; j = 5 (TTS 1) gives 3 and 1, so it feeds outputs 3 and 1, as far as
            // they exist.
            ps->ppbInToOutActive[j][i] = (j - iNumMicIn == i || j - iNumMicIn - iNumRadioIn == i) ? 1 : 0;
            T_FLOAT fGainDb = 0.0f;
            if (psConfig != nullptr)
            {
                TovixAlgCoreParamReadElement(kPairSwitch, ps, "", psConfig, iFrameshift, fSampleRate, j, i);
                // The gain's dB as the file gives them, converted below.
                if (TovixAlgCoreParamFormatKey(kPairGain, "", j, i, acKey, sizeof(acKey), ps) == 0)
                    TovixAlgCoreConfigGetFloat("", acKey, &fGainDb, psConfig);
            }
            // g / 20 in single precision, the power in double precision.
            const T_FLOAT fExponent = fGainDb / 20.0f;
            // For example, -20 dB gives 10^-1 = 0.1, and 0 dB, which also stands if the key could
            // not be formatted, gives 1.
            ps->ppfInToOutGain[j][i] = static_cast<T_FLOAT>(std::pow(10.0, static_cast<double>(fExponent)));
        }
    }
    // Built only after the loops, since it copies the finished switches and gains. The process
    // call uses its matrix without a null test, so an instance must not leave the init without
    // one.
    tMatrix* psMatrix = buildMatrix(ps);
    if (psMatrix == nullptr)
        return failed(ps);
    TovixAlgCoreFrameSwapInstall(&ps->sMatrixSwap, psMatrix);
    // 5.
    return ps;
}

int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps)
{
    // Frees the block the processing side has given back, so that this work falls to the editor
    // and not to a frame.
    freeMatrix(ps, TovixAlgCoreFrameSwapCollect(&ps->sMatrixSwap));
    tMatrix* psMatrix = buildMatrix(ps);
    // Nothing has been handed over at this point, so the edited arrays keep the change and a later
    // commit can publish it.
    if (psMatrix == nullptr)
        return -1;
    TovixAlgCoreFrameSwapHandOver(&ps->sMatrixSwap, psMatrix, ps, freeMatrix);
    return 0;
}

void TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerProcess(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps,
                                                         tTovixAlgCoreComplex** ppcMicIn,
                                                         tTovixAlgCoreComplex** ppcLspOut,
                                                         tTovixAlgCoreComplex** ppcRadioOut,
                                                         tTovixAlgCoreComplex** ppcRadioIn,
                                                         tTovixAlgCoreComplex** ppcTtsIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    tMatrix* psPrevious = nullptr;
    const tMatrix* psMatrix = TovixAlgCoreFrameSwapAcquire(&ps->sMatrixSwap, &psPrevious);
    // The replaced block is only put aside here; the next commit collects and frees it.
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sMatrixSwap, psPrevious);
    // All outputs are cleared first because the mixing below only adds; an output without an open
    // route therefore ends as zero. Input rows must not share memory with output rows, or they
    // would be cleared before they are read.
    const int K = ps->iNumBins;
    // 1.
    for (int i = 0; i < ps->iNumLspOut; ++i)
        TovixPalSet1DComplexToZero(ppcLspOut[i], K);
    for (int u = 0; u < ps->iNumRadioOut; ++u)
        TovixPalSet1DComplexToZero(ppcRadioOut[u], K);
    // 2.
    const int M = ps->iNumMicIn, R = ps->iNumRadioIn;
    for (int i = 0; i < ps->iNumOut; ++i)
    {
        tTovixAlgCoreComplex* pcDst = i < ps->iNumLspOut ? ppcLspOut[i] : ppcRadioOut[i - ps->iNumLspOut];
        const int e0 = i * ps->iNumIn;
        for (int j = 0; j < ps->iNumIn; ++j)
        {
            if (psMatrix->pbRoute[e0 + j] == 0)
                continue;
            // Uses the same group boundaries as the Input function; a change to the input order
            // has to be made in both.
            const tTovixAlgCoreComplex* pcSrc = j < M ? ppcMicIn[j] : (j < M + R ? ppcRadioIn[j - M] : ppcTtsIn[j - M - R]);
            TovixPalMultAcc1DComplexWithScalar(pcSrc, psMatrix->pfGain[e0 + j], pcDst, K);
        }
    }
}

int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps)
{
    // The swap member and freeMatrix go along so that matrix blocks still held by the swap are
    // released with the instance.
    return TovixAlgCoreModuleDestroy(&kType, ps, &tMix::sMatrixSwap, &freeMatrix);
}
