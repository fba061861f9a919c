#include "core/common/conv_nonuniform.h"

#include "core/common/conv_rows.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonConvNonuniform tNu;
typedef tTovixAlgCoreCommonConvNonuniformMatrix tNuMatrix;
typedef tTovixAlgCoreCommonConvNonuniformSet tSet;
typedef tTovixAlgCoreCommonConvNonuniformBlock tBlock;
typedef tTovixAlgCoreCommonConvNonuniformJob tJob;
typedef tTovixAlgCoreComplex tCx;

const int kSlots = 3;
// Blocks of at most this many frames run on the processing thread.
const int kInlineBlockFrames = 4;
const int kFloat = static_cast<int>(sizeof(T_FLOAT));

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNu, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Non-uniform OLS settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNu, "Nonuniform", "Non-uniform OLS",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

const tTovixAlgCoreParam kMatrixSettings[] = {
    TOVIX_PARAM(tNuMatrix, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kMatrixSettingsTable = TOVIX_PARAM_TABLE("Non-uniform OLS matrix settings",
                                                                       kMatrixSettings);
const tTovixAlgCoreParamTable* const kMatrixTables[] = {&kMatrixSettingsTable};
const tTovixAlgCoreModuleType kMatrixType =
    TOVIX_MODULE_TYPE(tNuMatrix, "Nonuniform", "Non-uniform OLS", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kMatrixTables, TOVIX_MODULE_COUNT(kMatrixTables));

// Rows of the work spectra of a job record (per channel one, reused channel
// after channel) and of the block spectra (per channel one per channel).
int workSpectra(const tSet* ps)
{
    return ps->bDiagonal ? 1 : ps->iNumOutputs;
}
int pathOutputs(const tSet* ps)
{
    return ps->bDiagonal ? 1 : ps->iNumOutputs;
}

// ------------------------------------------------------------------- jobs

// Block job (worker): one overlap-save transform of 2f samples for a block
// size.  The even block multiplies this submission's input spectrum, the odd
// block (taps f further on) the previous submission's, which its record
// kept: the sum of both is due one block period after this submission.
void blockJob(void* pvJob, int)
{
    tJob* psJob = static_cast<tJob*>(pvJob);
    const tBlock* psBlock = psJob->psBlock;
    const tSet* psSet = psBlock->psSet;
    const tJob* psPrevious = psJob->psPrevious;
    const int f = psBlock->iSize;
    const int iBins = f + 1;
    const bool bOdd = psBlock->pppcImpresOdd != nullptr;
    if (psSet->bDiagonal)
    {
        tCx* pcWork = psJob->ppcSignalOut[0];
        for (int c = 0; c < psSet->iNumInputs; ++c)
        {
            TovixAlgCorePalFftForwardReal(psJob->psFft, psJob->ppfSignal[c], psJob->ppcSignalIn[c]);
            TovixPalMult1DComplexWith1DComplexToDest(psJob->ppcSignalIn[c], psBlock->pppcImpres[c][0], pcWork, iBins);
            if (bOdd)
                TovixPalMultAcc1DComplexWith1DComplex(psPrevious->ppcSignalIn[c], psBlock->pppcImpresOdd[c][0], pcWork,
                                                      iBins);
            TovixAlgCorePalFftInverseReal(psJob->psFft, pcWork, psJob->ppfSignal[c]);
        }
        return;
    }
    for (int i = 0; i < psSet->iNumInputs; ++i)
        TovixAlgCorePalFftForwardReal(psJob->psFft, psJob->ppfSignal[i], psJob->ppcSignalIn[i]);
    for (int j = 0; j < psSet->iNumOutputs; ++j)
    {
        tCx* pcOut = psJob->ppcSignalOut[j];
        TovixPalSet1DComplexToZero(pcOut, iBins);
        for (int i = 0; i < psSet->iNumInputs; ++i)
        {
            const T_FLOAT fPath = psJob->ppfGainInternal[i][j];
            if (psBlock->ppbUsed[i][j])
                TovixPalMultAccScaled1DComplexWith1DComplex(psJob->ppcSignalIn[i], psBlock->pppcImpres[i][j], fPath,
                                                            pcOut, iBins);
            if (bOdd && psBlock->ppbUsedOdd[i][j])
                TovixPalMultAccScaled1DComplexWith1DComplex(psPrevious->ppcSignalIn[i], psBlock->pppcImpresOdd[i][j],
                                                            fPath, pcOut, iBins);
        }
        TovixAlgCorePalFftInverseReal(psJob->psFft, pcOut, psJob->ppfSignalOut[j]);
    }
}

// Job (worker): the block jobs of the records chained from pvJob through
// psNextDue, one after the other (the large block sizes due in one frame,
// so that a frame wakes at most one worker).
void dueBlocksJob(void* pvJob, int)
{
    for (tJob* psJob = static_cast<tJob*>(pvJob); psJob != nullptr; psJob = psJob->psNextDue)
        blockJob(psJob, 0);
}

// Copies the 2f ring samples before position w of every input into the
// job record's input rows.
void gatherInput(const tSet* psSet, tJob* psJob, int f, int w)
{
    const int C = psSet->iRingLength;
    int iStart = (w - 2 * f) % C;
    if (iStart < 0)
        iStart += C;
    for (int i = 0; i < psSet->iNumInputs; ++i)
        TovixPalCopy1DFloatFromRingbuffer(psSet->ppfSignalBuffer[i], psJob->ppfSignal[i], iStart, 2 * f, C);
}

// Waits for every job of the set (builder side, teardown and reset).
void waitForJobs(const tSet* psSet)
{
    for (int b = 0; b < psSet->iNumBlocks; ++b)
        for (int s = 0; s < kSlots; ++s)
            TovixAlgCoreJobmanWait(psSet->psBlock[b].pBlockJobs[s].sJob);
}

// Silence in ring and job rows, counters as at the first frame.
void clearSet(tSet* psSet)
{
    const int I = psSet->iNumInputs;
    const int O = psSet->iNumOutputs;
    psSet->iWritePosition = 0;
    for (int i = 0; i < I; ++i)
        TovixPalSet1DFloatToZero(psSet->ppfSignalBuffer[i], psSet->iRingLength);
    for (int b = 0; b < psSet->iNumBlocks; ++b)
    {
        tBlock* psBlock = &psSet->psBlock[b];
        const int f = psBlock->iSize;
        for (int s = 0; s < kSlots; ++s)
        {
            tJob* psJob = &psBlock->pBlockJobs[s];
            psJob->sJob = tTovixAlgCoreJob{nullptr, 0};
            for (int i = 0; i < I; ++i)
            {
                TovixPalSet1DFloatToZero(psJob->ppfSignal[i], 2 * f);
                TovixPalSet1DComplexToZero(psJob->ppcSignalIn[i], f + 1);
            }
            for (int j = 0; !psSet->bDiagonal && j < O; ++j)
                TovixPalSet1DFloatToZero(psJob->ppfSignalOut[j], 2 * f);
        }
        // Submitted in the first frame, read one block period after each
        // submission.
        psBlock->iFill = f;
        psBlock->iReadOffset = 0;
        psBlock->iSubmitSlot = 1;
        psBlock->iReadSlot = 0;
    }
}

// --------------------------------------------------------------- the set

// A job record's rows (inside its block: sized through its block and set).
const tTovixAlgCoreModuleArray kJobArrays[] = {
    TOVIX_MODULE_ARRAY(tJob, ppfSignal, ps->psBlock->psSet->iNumInputs, 2 * ps->psBlock->iSize),
    TOVIX_MODULE_ARRAY(tJob, ppcSignalIn, ps->psBlock->psSet->iNumInputs, ps->psBlock->iSize + 1),
    TOVIX_MODULE_ARRAY(tJob, ppcSignalOut, workSpectra(ps->psBlock->psSet), ps->psBlock->iSize + 1),
    TOVIX_MODULE_ARRAY_MANAGED(tJob, ppfSignalOut, ps->psBlock->psSet->iNumOutputs, 2 * ps->psBlock->iSize),
    TOVIX_MODULE_ARRAY_MANAGED(tJob, ppfGainInternal, ps->psBlock->psSet->iNumInputs,
                               ps->psBlock->psSet->iNumOutputs),
};
const tTovixAlgCoreRecordType kJobType = TOVIX_RECORD_TYPE(tJob, "psJob", kJobArrays);
// A block size's spectra (an element of the set's psBlock); the odd block
// only where the response reaches on.
const tTovixAlgCoreModuleArray kBlockArrays[] = {
    TOVIX_MODULE_ARRAY(tBlock, pppcImpres, ps->psSet->iNumInputs, pathOutputs(ps->psSet), ps->iSize + 1),
    TOVIX_MODULE_ARRAY(tBlock, ppbUsed, ps->psSet->iNumInputs, pathOutputs(ps->psSet)),
    TOVIX_MODULE_ARRAY_MANAGED(tBlock, pppcImpresOdd, ps->psSet->iNumInputs, pathOutputs(ps->psSet), ps->iSize + 1),
    TOVIX_MODULE_ARRAY_MANAGED(tBlock, ppbUsedOdd, ps->psSet->iNumInputs, pathOutputs(ps->psSet)),
};
const tTovixAlgCoreRecordType kBlockType = TOVIX_RECORD_TYPE(tBlock, "psBlock", kBlockArrays);
// The set: the input ring, the block sizes and the head set of every input
// (per channel or per input, whichever the set is).
const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tSet, ppfSignalBuffer, TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iRingLength),
    TOVIX_MODULE_ARRAY(tSet, psBlock, TovixAlgCoreAtLeastOne(ps->iNumBlocks)),
    TOVIX_MODULE_ARRAY_OF_POINTERS_MANAGED(tSet, ppsHeadChannel, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY_OF_POINTERS_MANAGED(tSet, ppsHeadInput, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
};
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tSet, "psSet", kSetArrays);

// Frees a set and its head sets (pfFreeHead(set, i) for every input); the
// set's jobs must be done.
template <typename FreeHead>
void freeSet(tSet* psSet, FreeHead pfFreeHead)
{
    if (psSet == nullptr)
        return;
    tTovixAlgCoreMemManagement* psMem = psSet->psMem;
    for (int b = 0; psSet->psBlock != nullptr && b < psSet->iNumBlocks; ++b)
    {
        tBlock* psBlock = &psSet->psBlock[b];
        for (int s = 0; s < kSlots; ++s)
        {
            TovixAlgCoreRecordFreeArrays(&kJobType, &psBlock->pBlockJobs[s], psMem);
            if (psBlock->pBlockJobs[s].psFft != nullptr)
                TovixAlgCorePalFftFree(psBlock->pBlockJobs[s].psFft);
            psBlock->pBlockJobs[s].psFft = nullptr;
        }
        TovixAlgCoreRecordFreeArrays(&kBlockType, psBlock, psMem);
    }
    for (int i = 0; i < psSet->iNumInputs; ++i)
        pfFreeHead(psSet, i);
    TovixAlgCoreRecordFree(&kSetType, &psSet, psMem);
}

// Builds a set: blocks from the longest response, their spectra through
// pfTaps(i, j, &count) (the unscaled stored taps), and the head set of every
// input through pfBuildHead(set, i) (false on failure).  0 and *ppsOut, or
// the first error (nothing left behind).
template <typename Taps, typename BuildHead, typename FreeHead>
int buildSet(tTovixAlgCoreMemManagement* psMem, int N, int I, int O, bool bDiagonal, int iLength, Taps pfTaps,
             BuildHead pfBuildHead, FreeHead pfFreeHead, tSet** ppsOut)
{
    *ppsOut = nullptr;
    int iRing = 2 * N;
    const int iBlocks = TovixAlgCoreCommonConvNonuniformPartition(iLength, N, nullptr, 0, &iRing);
    tSet* psSet = TovixAlgCoreRecordCreate<tSet>(&kSetType, psMem, [&](tSet* p) {
        p->psMem = psMem;
        p->iFrameshift = N;
        p->iNumInputs = I;
        p->iNumOutputs = O;
        p->bDiagonal = bDiagonal ? 1 : 0;
        p->iRingLength = iRing;
        // One record per block size: the blocks come in pairs (the last may
        // stand alone).
        p->iNumBlocks = (iBlocks + 1) / 2;
    });
    if (psSet == nullptr)
        return 1;
    int iResult = 0;
    auto fail = [&](int iCode) {
        if (iResult == 0)
            iResult = iCode;
    };
    T_FLOAT* pfWork = nullptr;  // "pfPartImpresZeroPadded", sized for the largest block
    int iWorkLength = 0;
    {
        // Blocks come in pairs of one size (the last may stand alone): one
        // record per size, the even block at 2f, the odd one at 3f.
        int piSizes[64];
        const int n = TovixAlgCoreCommonConvNonuniformPartition(iLength, N, piSizes, 64, nullptr);
        int iLevel = 0;
        for (int b = 0; b < n && iLevel < psSet->iNumBlocks; b += 2)
        {
            tBlock* psBlock = &psSet->psBlock[iLevel++];
            psBlock->iSize = piSizes[b];
            psBlock->iOffset = 2 * piSizes[b];
            psBlock->psSet = psSet;
            psBlock->pppcImpresOdd = nullptr;
            iWorkLength = 2 * piSizes[b] > iWorkLength ? 2 * piSizes[b] : iWorkLength;
        }
        if (iLevel != psSet->iNumBlocks)
            fail(1);
        if (iResult == 0 && iWorkLength > 0 &&
            TovixAlgCoreMemmanAlloc1D(&pfWork, iWorkLength, kFloat, "pfPartImpresZeroPadded", psMem) != 0)
            fail(1);
    }
    const int iPathOut = bDiagonal ? 1 : O;
    for (int b = 0; iResult == 0 && b < psSet->iNumBlocks; ++b)
    {
        tBlock* psBlock = &psSet->psBlock[b];
        const int f = psBlock->iSize;
        const bool bOdd = 2 * b + 1 < iBlocks;
        if (TovixAlgCoreRecordAllocArrays(&kBlockType, psBlock, psMem) != 0 ||
            (bOdd && (TovixAlgCoreRecordAllocArray(&kBlockType, psBlock, "pppcImpresOdd", psMem) != 0 ||
                      TovixAlgCoreRecordAllocArray(&kBlockType, psBlock, "ppbUsedOdd", psMem) != 0)))
        {
            fail(1);
            break;
        }
        for (int s = 0; s < kSlots; ++s)
        {
            tJob* psJob = &psBlock->pBlockJobs[s];
            psJob->psBlock = psBlock;
            psJob->psPrevious = &psBlock->pBlockJobs[(s + kSlots - 1) % kSlots];
            if (TovixAlgCoreRecordAllocArrays(&kJobType, psJob, psMem) != 0 ||
                (!bDiagonal && (TovixAlgCoreRecordAllocArray(&kJobType, psJob, "ppfSignalOut", psMem) != 0 ||
                                TovixAlgCoreRecordAllocArray(&kJobType, psJob, "ppfGainInternal", psMem) != 0)))
            {
                fail(1);
                break;
            }
            psJob->psFft = TovixAlgCorePalFftInit(psMem, 2 * f, TOVIX_PAL_FFT_REAL);
            if (psJob->psFft == nullptr)
            {
                fail(-1);
                break;
            }
        }
        if (iResult != 0)
            break;
        // Block spectra: the block's taps in the second half of 2f zeros.
        tTovixAlgCorePalFft* psFft = psBlock->pBlockJobs[0].psFft;
        for (int iPart = 0; iPart < (bOdd ? 2 : 1); ++iPart)
        {
            const int g = psBlock->iOffset + iPart * f;
            tCx*** pppcSpectra = iPart == 0 ? psBlock->pppcImpres : psBlock->pppcImpresOdd;
            T_BOOL** ppbUsed = iPart == 0 ? psBlock->ppbUsed : psBlock->ppbUsedOdd;
            for (int i = 0; i < I; ++i)
                for (int o = 0; o < iPathOut; ++o)
                {
                    const int j = bDiagonal ? i : o;
                    int iCount = 0;
                    const T_FLOAT* pfResponse = pfTaps(i, j, &iCount);
                    TovixPalSet1DFloatToZero(pfWork, 2 * f);
                    int n = iCount - g;
                    n = n > f ? f : n;
                    if (pfResponse != nullptr && n > 0)
                        TovixPalCopy1DFloat(pfResponse + g, pfWork + f, n);
                    TovixAlgCorePalFftForwardReal(psFft, pfWork, pppcSpectra[i][o]);
                    ppbUsed[i][o] = TovixPalIsZero1DComplex(pppcSpectra[i][o], f + 1) ? 0 : 1;
                }
        }
    }
    if (pfWork != nullptr)
        TovixAlgCoreMemmanFree1D(&pfWork, iWorkLength, kFloat, psMem);
    if (iResult == 0 &&
        TovixAlgCoreRecordAllocArray(&kSetType, psSet, bDiagonal ? "ppsHeadChannel" : "ppsHeadInput", psMem) != 0)
        fail(1);
    for (int i = 0; iResult == 0 && i < I; ++i)
        if (!pfBuildHead(psSet, i))
            fail(1);
    if (iResult != 0)
    {
        freeSet(psSet, pfFreeHead);
        return iResult;
    }
    clearSet(psSet);
    *ppsOut = psSet;
    return 0;
}

// Frees what came back or was displaced, after its jobs.
template <typename FreeHead>
void retireSet(tSet* psSet, FreeHead pfFreeHead)
{
    if (psSet == nullptr)
        return;
    waitForJobs(psSet);
    freeSet(psSet, pfFreeHead);
}

// One frame of the tail around the head (processing thread).  pfGainIn
// scales the ring input; ppfGainPath (matrix) travels with the block jobs;
// pfGainOut (matrix) scales what is added.  pfHead runs the head from the
// input frames into the output frames.
template <typename Head>
void processSet(tSet* psSet, tTovixAlgCoreProfiler* psProfiler, tTovixAlgCoreProfiler* psBuffer,
                tTovixAlgCoreProfiler* psAdd, const T_FLOAT* pfGainIn, T_FLOAT* const* ppfGainPath,
                const T_FLOAT* pfGainOut, T_FLOAT** ppfInput, T_FLOAT** ppfOutput, Head pfHead)
{
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    tTovixAlgCoreProfilerScope sProfileBuffer(psBuffer);
    const int N = psSet->iFrameshift;
    const int I = psSet->iNumInputs;
    const int O = psSet->iNumOutputs;
    const int w = psSet->iWritePosition;
    if (psSet->iNumBlocks > 0)
    {
        for (int i = 0; i < I; ++i)
        {
            T_FLOAT* pfRing = psSet->ppfSignalBuffer[i] + w;
            TovixPalCopy1DFloat(ppfInput[i], pfRing, N);
            TovixPalMult1DFloatWithScalar(pfRing, TovixAlgCoreFieldLoad(&pfGainIn[i]), N);
        }
    }
    sProfileBuffer.Stop();

    pfHead(ppfInput, ppfOutput);

    tTovixAlgCoreProfilerScope sProfileAdd(psAdd);
    for (int b = 0; b < psSet->iNumBlocks; ++b)
    {
        tBlock* psBlock = &psSet->psBlock[b];
        const tJob* psJob = &psBlock->pBlockJobs[psBlock->iReadSlot];
        TovixAlgCoreJobmanWait(psJob->sJob);
        const int r = psBlock->iReadOffset;
        if (psSet->bDiagonal)
        {
            for (int c = 0; c < O; ++c)
                TovixPalAdd1DFloatTo1DFloat(psJob->ppfSignal[c] + r, ppfOutput[c], N);
        }
        else
        {
            for (int j = 0; j < O; ++j)
                TovixPalMultAcc1DFloatWithScalar(psJob->ppfSignalOut[j] + r, TovixAlgCoreFieldLoad(&pfGainOut[j]),
                                                 ppfOutput[j], N);
        }
        psBlock->iReadOffset = r + N;
        if (psBlock->iReadOffset >= psBlock->iSize)
        {
            psBlock->iReadOffset = 0;
            psBlock->iReadSlot = (psBlock->iReadSlot + 1) % kSlots;
        }
    }
    tJob* psFirstDue = nullptr;
    tJob* psLastDue = nullptr;
    // Blocks whose period is complete start once the frame's output is
    // complete, on the input up to the end of the previous frame, which this
    // thread gathers from the ring itself (a copy of 2f samples per input
    // once every f/N frames), so that no job has to run within a frame for
    // the next one.  Small blocks cost less than handing them to another
    // thread and run here; the larger ones are due one block period (at
    // least 8 frames) later: per channel those due in this frame go to one
    // job (one worker woken, not one per size), in the matrix each to a job
    // of its own (many transforms each, which the workers share).  Either way the
    // arithmetic is the same, and no record that this frame read is touched:
    // the submission before this one, whose input spectra the odd block
    // reads, was waited for above.
    for (int b = 0; b < psSet->iNumBlocks; ++b)
    {
        tBlock* psBlock = &psSet->psBlock[b];
        const int f = psBlock->iSize;
        psBlock->iFill += N;
        if (psBlock->iFill < f)
            continue;
        psBlock->iFill = 0;
        tJob* psJob = &psBlock->pBlockJobs[psBlock->iSubmitSlot];
        psBlock->iSubmitSlot = (psBlock->iSubmitSlot + 1) % kSlots;
        // The path gains of the submitting frame travel with the job.
        if (!psSet->bDiagonal)
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < O; ++j)
                    psJob->ppfGainInternal[i][j] = TovixAlgCoreFieldLoad(&ppfGainPath[i][j]);
        gatherInput(psSet, psJob, f, w);
        psJob->sJob = tTovixAlgCoreJob{nullptr, 0};
        if (f <= kInlineBlockFrames * N)
            blockJob(psJob, 0);
        else if (!psSet->bDiagonal)
        {
            psJob->psNextDue = nullptr;
            psJob->sJob = TovixAlgCoreJobmanAddJob(&dueBlocksJob, psJob, 0, false);
        }
        else
        {
            psJob->psNextDue = nullptr;
            if (psLastDue != nullptr)
                psLastDue->psNextDue = psJob;
            else
                psFirstDue = psJob;
            psLastDue = psJob;
        }
    }
    if (psFirstDue != nullptr)
    {
        const tTovixAlgCoreJob sJob = TovixAlgCoreJobmanAddJob(&dueBlocksJob, psFirstDue, 0, false);
        for (tJob* psJob = psFirstDue; psJob != nullptr; psJob = psJob->psNextDue)
            psJob->sJob = sJob;
    }
    psSet->iWritePosition = w + N >= psSet->iRingLength ? 0 : w + N;
    sProfileAdd.Stop();
}

// Profiler nodes "Buffer" and "Add" under the engine's record (when it has one).
template <typename T>
void makeProfilerNodes(T* ps)
{
    if (ps->psProfiler == nullptr)
        return;
    ps->psProfilerBuffer = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Buffer", "Buffering",
                                                    ps->iFrameshift, ps->fSampleRate);
    ps->psProfilerAdd = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Add", "Adding",
                                                 ps->iFrameshift, ps->fSampleRate);
}

template <typename T>
void freeProfilerNodes(T* ps)
{
    if (ps->psProfilerAdd != nullptr)
        TovixAlgCoreProfilerDeinit(ps->psProfilerAdd, ps->psMemManagement);
    if (ps->psProfilerBuffer != nullptr)
        TovixAlgCoreProfilerDeinit(ps->psProfilerBuffer, ps->psMemManagement);
    ps->psProfilerAdd = nullptr;
    ps->psProfilerBuffer = nullptr;
}

// ---------------------------------------------------- per-channel specifics

void freeHeadChannel(tNu* ps, tSet* psSet, int c)
{
    if (psSet->ppsHeadChannel != nullptr)
        TovixAlgCoreCommonConvOlsFreeChannel(ps->psHead, psSet->ppsHeadChannel[c]);
}

void freeChannelSet(tNu* ps, tSet* psSet)
{
    retireSet(psSet, [ps](tSet* psOld, int c) { freeHeadChannel(ps, psOld, c); });
}

void freeMatrixHead(tNuMatrix* ps, tSet* psSet, int i)
{
    if (psSet->ppsHeadInput != nullptr)
        TovixAlgCoreCommonConvOlsCpuFreeInput(ps->psHead, psSet->ppsHeadInput[i]);
}

void freeMatrixSet(tNuMatrix* ps, tSet* psSet)
{
    retireSet(psSet, [ps](tSet* psOld, int i) { freeMatrixHead(ps, psOld, i); });
}

void keyPrefix(const char* pcPrefix, char* pcOut, int iSize)
{
    TovixAlgCoreFormatString(pcOut, iSize, "%s%s", pcPrefix != nullptr ? pcPrefix : "", kType.pcKey);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvNonuniformGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvNonuniformMatrixGetType()
{
    return &kMatrixType;
}

T_INT TovixAlgCoreCommonConvNonuniformPartition(T_INT iLength, T_INT iFrameshift, T_INT* piSizes, T_INT iMax,
                                                T_INT* piRing)
{
    const int N = iFrameshift;
    int64_t R = static_cast<int64_t>(iLength) - 2 * N;
    int64_t f = N;
    int n = 0;
    int64_t iRing = 2 * N;
    auto add = [&](int64_t iSize) {
        if (piSizes != nullptr && n < iMax)
            piSizes[n] = static_cast<T_INT>(iSize);
        ++n;
        iRing += iSize;
    };
    while (R > 0)
    {
        if (R <= f)
        {
            add(f);
            break;
        }
        add(f);
        add(f);
        R -= 2 * f;
        f *= 2;
    }
    if (piRing != nullptr)
        *piRing = static_cast<T_INT>(iRing);
    return n;
}

// ------------------------------------------------------------ per channel

tTovixAlgCoreCommonConvNonuniform* TovixAlgCoreCommonConvNonuniformInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        tTovixAlgCoreCommonConvParams* psParams,
                                                                        const char* pcPrefix, T_INT iFrameshift,
                                                                        T_FLOAT fSampleRate, T_INT iNumChannels)
{
    if (psParams == nullptr || iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Non-uniform OLS: invalid store, frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tNu* ps = TovixAlgCoreModuleCreate<tNu>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->psParams = psParams;
    ps->iNumChannels = iNumChannels;
    ps->bResetPending.store(0);
    TovixAlgCoreFrameSwapInstall(&ps->sSwap, static_cast<tSet*>(nullptr));
    makeProfilerNodes(ps);
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    keyPrefix(pcPrefix, pcKeyPrefix, sizeof(pcKeyPrefix));
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    ps->psHead = TovixAlgCoreCommonConvOlsInitHead(ps->psMemManagement, ps->psProfiler, psConfig, psParams,
                                                   pcKeyPrefix, iFrameshift, fSampleRate, iNumChannels);
    if (ps->psHead == nullptr)
    {
        TovixAlgCoreCommonConvNonuniformFree(ps);
        return nullptr;
    }
    // A set that cannot be built leaves the engine silent; init goes on.
    if (TovixAlgCoreCommonConvNonuniformUpdatePartitions(ps) == 0)
    {
        tSet* psPrevious = nullptr;
        TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psPrevious);
    }
    return ps;
}

int TovixAlgCoreCommonConvNonuniformUpdatePartitions(tTovixAlgCoreCommonConvNonuniform* psNu)
{
    if (psNu == nullptr)
        return -1;
    tNu* ps = psNu;
    freeChannelSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    const tTovixAlgCoreCommonConvParams* psParams = ps->psParams;
    const int N = ps->iFrameshift;
    tSet* psSet = nullptr;
    const int iResult = buildSet(
        ps->psMemManagement, N, ps->iNumChannels, ps->iNumChannels, true,
        TovixAlgCoreCommonConvParamsMaxLength(psParams),
        [psParams](int i, int, int* piCount) -> const T_FLOAT* {
            *piCount = psParams->piImpulseResponseLengths[i];
            return psParams->ppfImpulseResponses[i];
        },
        [ps, N](tSet* psNew, int c) {
            psNew->ppsHeadChannel[c] = TovixAlgCoreCommonConvOlsBuildChannel(ps->psHead, c, 2 * N);
            return psNew->ppsHeadChannel[c] != nullptr;
        },
        [ps](tSet* psOld, int c) { freeHeadChannel(ps, psOld, c); }, &psSet);
    if (iResult != 0)
        return iResult;
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeChannelSet);
    return 0;
}

void TovixAlgCoreCommonConvNonuniformProcess(tTovixAlgCoreCommonConvNonuniform* psNu, T_FLOAT** ppfInput,
                                             T_FLOAT** ppfOutput)
{
    tSet* psPrevious = nullptr;
    tSet* psSet = TovixAlgCoreFrameSwapAcquire(&psNu->sSwap, &psPrevious);
    tTovixAlgCoreCommonConvOlsChannel* const* ppsHead = psSet != nullptr ? psSet->ppsHeadChannel : nullptr;
    if (psPrevious != nullptr)
    {
        // Head and tail of the new responses start from silence together; the
        // builder waits for the old set's jobs before it frees it.
        TovixAlgCoreCommonConvOlsClear(psNu->psHead, nullptr);
        TovixAlgCoreFrameSwapRetire(&psNu->sSwap, psPrevious);
    }
    if (psSet == nullptr)
    {
        for (int c = 0; c < psNu->iNumChannels; ++c)
            TovixPalSet1DFloatToZero(ppfOutput[c], psNu->iFrameshift);
        return;
    }
    if (psNu->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
    {
        waitForJobs(psSet);
        clearSet(psSet);
        TovixAlgCoreCommonConvOlsClear(psNu->psHead, ppsHead);
    }
    tTovixAlgCoreCommonConvOls* psHead = psNu->psHead;
    processSet(psSet, psNu->psProfiler, psNu->psProfilerBuffer, psNu->psProfilerAdd, psNu->psParams->pfGainFactor,
               nullptr, nullptr, ppfInput, ppfOutput, [psHead, ppsHead](T_FLOAT** ppfIn, T_FLOAT** ppfOut) {
                   TovixAlgCoreCommonConvOlsProcessSets(psHead, ppsHead, ppfIn, ppfOut);
               });
}

int TovixAlgCoreCommonConvNonuniformReset(tTovixAlgCoreCommonConvNonuniform* psNu)
{
    if (psNu != nullptr)
        psNu->bResetPending.store(1, std::memory_order_release);
    return 0;
}

void TovixAlgCoreCommonConvNonuniformFreePartitions(tTovixAlgCoreCommonConvNonuniform* psNu)
{
    if (psNu != nullptr)
        TovixAlgCoreFrameSwapDrain(&psNu->sSwap, psNu, freeChannelSet);
}

int TovixAlgCoreCommonConvNonuniformFree(tTovixAlgCoreCommonConvNonuniform* psNu)
{
    if (psNu == nullptr)
        return 0;
    TovixAlgCoreCommonConvNonuniformFreePartitions(psNu);
    const int iHead = TovixAlgCoreCommonConvOlsFree(psNu->psHead);
    psNu->psHead = nullptr;
    freeProfilerNodes(psNu);
    const int iResult = TovixAlgCoreModuleDestroy(&kType, psNu);
    return iHead != 0 ? iHead : iResult;
}

// ----------------------------------------------------------------- matrix

tTovixAlgCoreCommonConvNonuniformMatrix* TovixAlgCoreCommonConvNonuniformMatrixInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreCommonConvMatrixParams* psParams, const char* pcPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs)
{
    tNuMatrix* ps = TovixAlgCoreCommonConvMatrixCreate<tNuMatrix>(
        &kMatrixType, psMemParent, psProfilerParent, psParams,
        "Non-uniform OLS: invalid store, frameshift or channel count.", iFrameshift, fSampleRate, iNumInputs,
        iNumOutputs);
    if (ps == nullptr)
        return nullptr;
    ps->bResetPending.store(0);
    TovixAlgCoreFrameSwapInstall(&ps->sSwap, static_cast<tSet*>(nullptr));
    makeProfilerNodes(ps);
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    keyPrefix(pcPrefix, pcKeyPrefix, sizeof(pcKeyPrefix));
    TovixAlgCoreParamTableRead(&kMatrixSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    ps->psHead = TovixAlgCoreCommonConvOlsCpuInitHead(ps->psMemManagement, ps->psProfiler, psConfig, psParams,
                                                      pcKeyPrefix, iFrameshift, fSampleRate, iNumInputs, iNumOutputs);
    if (ps->psHead == nullptr)
    {
        TovixAlgCoreCommonConvNonuniformMatrixFree(ps);
        return nullptr;
    }
    if (TovixAlgCoreCommonConvNonuniformMatrixUpdatePartitions(ps) == 0)
    {
        tSet* psPrevious = nullptr;
        TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psPrevious);
    }
    return ps;
}

int TovixAlgCoreCommonConvNonuniformMatrixUpdatePartitions(tTovixAlgCoreCommonConvNonuniformMatrix* psNu)
{
    if (psNu == nullptr)
        return -1;
    tNuMatrix* ps = psNu;
    freeMatrixSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    const tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
    const int N = ps->iFrameshift;
    tSet* psSet = nullptr;
    const int iResult = buildSet(
        ps->psMemManagement, N, ps->iNumInputs, ps->iNumOutputs, false,
        TovixAlgCoreCommonConvMatrixParamsMaxLength(psParams, -1),
        [psParams](int i, int j, int* piCount) -> const T_FLOAT* {
            *piCount = psParams->ppiImpulseResponseLengths[i][j];
            return psParams->pppfImpulseResponses[i][j];
        },
        [ps, N](tSet* psNew, int i) {
            psNew->ppsHeadInput[i] = TovixAlgCoreCommonConvOlsCpuBuildInput(ps->psHead, i, 2 * N);
            return psNew->ppsHeadInput[i] != nullptr;
        },
        [ps](tSet* psOld, int i) { freeMatrixHead(ps, psOld, i); }, &psSet);
    if (iResult != 0)
        return iResult;
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeMatrixSet);
    return 0;
}

void TovixAlgCoreCommonConvNonuniformMatrixProcess(tTovixAlgCoreCommonConvNonuniformMatrix* psNu, T_FLOAT** ppfInput,
                                                   T_FLOAT** ppfOutput)
{
    tSet* psPrevious = nullptr;
    tSet* psSet = TovixAlgCoreFrameSwapAcquire(&psNu->sSwap, &psPrevious);
    tTovixAlgCoreCommonConvOlsCpuInput* const* ppsHead = psSet != nullptr ? psSet->ppsHeadInput : nullptr;
    if (psPrevious != nullptr)
    {
        TovixAlgCoreCommonConvOlsCpuClear(psNu->psHead, nullptr);
        TovixAlgCoreFrameSwapRetire(&psNu->sSwap, psPrevious);
    }
    if (psSet == nullptr)
    {
        for (int j = 0; j < psNu->iNumOutputs; ++j)
            TovixPalSet1DFloatToZero(ppfOutput[j], psNu->iFrameshift);
        return;
    }
    if (psNu->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
    {
        waitForJobs(psSet);
        clearSet(psSet);
        TovixAlgCoreCommonConvOlsCpuClear(psNu->psHead, ppsHead);
    }
    tTovixAlgCoreCommonConvOlsCpu* psHead = psNu->psHead;
    const tTovixAlgCoreCommonConvMatrixParams* psParams = psNu->psParams;
    processSet(psSet, psNu->psProfiler, psNu->psProfilerBuffer, psNu->psProfilerAdd, psParams->pfGainFactorInput,
               psParams->ppfGainFactorInternal, psParams->pfGainFactorOutput, ppfInput, ppfOutput,
               [psHead, ppsHead](T_FLOAT** ppfIn, T_FLOAT** ppfOut) {
                   TovixAlgCoreCommonConvOlsCpuProcessSets(psHead, ppsHead, ppfIn, ppfOut);
               });
}

int TovixAlgCoreCommonConvNonuniformMatrixReset(tTovixAlgCoreCommonConvNonuniformMatrix* psNu)
{
    if (psNu != nullptr)
        psNu->bResetPending.store(1, std::memory_order_release);
    return 0;
}

void TovixAlgCoreCommonConvNonuniformMatrixFreePartitions(tTovixAlgCoreCommonConvNonuniformMatrix* psNu)
{
    if (psNu != nullptr)
        TovixAlgCoreFrameSwapDrain(&psNu->sSwap, psNu, freeMatrixSet);
}

int TovixAlgCoreCommonConvNonuniformMatrixFree(tTovixAlgCoreCommonConvNonuniformMatrix* psNu)
{
    if (psNu == nullptr)
        return 0;
    TovixAlgCoreCommonConvNonuniformMatrixFreePartitions(psNu);
    const int iHead = TovixAlgCoreCommonConvOlsCpuFree(psNu->psHead);
    psNu->psHead = nullptr;
    freeProfilerNodes(psNu);
    const int iResult = TovixAlgCoreModuleDestroy(&kMatrixType, psNu);
    return iHead != 0 ? iHead : iResult;
}
