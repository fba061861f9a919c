#include "core/common/biquad_matrix.h"

#include "core/common/biquad_lanes.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_iir.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonBiquadMatrix tMatrix;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMatrix, bActive, "Active").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Biquad matrix settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The elements are created and freed by the matrix itself.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tMatrix, pppsBiquadMatrix, ps->iNumRows, ps->iNumCols),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMatrix, "Biquad-Matrix", "Biquad-matrix filter", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonBiquadMatrixGetType()
{
    return &kType;
}

tTovixAlgCoreCommonBiquadMatrix* TovixAlgCoreCommonBiquadMatrixInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumRows, T_INT iNumCols, T_INT iNumBiquads, T_INT iFilterType, T_FLOAT fCutoff, T_FLOAT fCutoffHigh)
{
    TovixAlgCoreMessage("Initialization of the biquad-matrix filter module...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    if (iNumRows < 1 || iNumCols < 1)
    {
        TovixAlgCoreMessage("Biquad matrix: at least one row and one column are needed.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Biquad matrix: invalid frameshift or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The prefix also names the context and extends the long name.
    tMatrix* ps = TovixAlgCoreModuleCreate<tMatrix>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcPrefix, pcPrefix);
    if (ps == nullptr)
        return nullptr;
    ps->bFiltersEnabled = 1;
    ps->iNumRows = iNumRows;
    ps->iNumCols = iNumCols;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonBiquadMatrixFree(ps);
        return nullptr;
    }
    for (int r = 0; r < iNumRows; ++r)
        for (int c = 0; c < iNumCols; ++c)
        {
            char pcElement[TOVIX_TEXT_SIZE];
            TovixAlgCoreFormatString(pcElement, sizeof(pcElement), "%sChannel%d_%d", pcPrefix, r, c);
            ps->pppsBiquadMatrix[r][c] =
                TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, pcElement, iFrameshift,
                                             fSampleRate, 1, iNumBiquads, iFilterType, fCutoff, fCutoffHigh);
            if (ps->pppsBiquadMatrix[r][c] == nullptr)
            {
                TovixAlgCoreCommonBiquadMatrixFree(ps);
                return nullptr;
            }
        }
    return ps;
}

namespace
{

// Elements taken over for one kernel batch.
enum { kBatch = 64 };

struct tPending
{
    tTovixAlgCoreCommonBiquad* psElement;
    tTovixAlgCoreCommonBiquadSet* psSet;
    T_FLOAT* pfFrame;
};

// Runs the pending elements as SIMD lanes, one kernel call per section
// count (lanes of one call share the count; each has its own coefficients),
// then ends their frames.
void flush(tPending* psPending, int iCount, int iFrameshift)
{
    bool abDone[kBatch] = {};
    tTovixPalBiquadLane asLanes[kBatch];
    for (int i = 0; i < iCount; ++i)
    {
        if (abDone[i])
            continue;
        tTovixPalBiquadJob sJob{};
        sJob.iNumSections = psPending[i].psSet->iNumBiquads;
        sJob.iLen = iFrameshift;
        sJob.bResetNonFinite = 1;
        sJob.iExpand = 1;
        sJob.iDecimate = 0;
        int iLanes = 0;
        for (int j = i; j < iCount; ++j)
        {
            const tTovixAlgCoreCommonBiquadSet* psSet = psPending[j].psSet;
            if (abDone[j] || psSet->iNumBiquads != sJob.iNumSections)
                continue;
            abDone[j] = true;
            asLanes[iLanes++] = tTovixPalBiquadLane{psPending[j].pfFrame,  psPending[j].pfFrame,
                                                    psSet->pppfMemInput[0], psSet->pppfMemOutput[0],
                                                    psSet->ppfNumerator,    psSet->ppfDenominator,
                                                    nullptr};
        }
        TovixPalBiquadCascade(&sJob, asLanes, iLanes);
    }
    for (int i = 0; i < iCount; ++i)
        TovixAlgCoreCommonBiquadEndFrame(psPending[i].psElement);
}

}  // namespace

void TovixAlgCoreCommonBiquadMatrixProcess(tTovixAlgCoreCommonBiquadMatrix* ps, T_FLOAT*** pppfFrames)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Each element is a single-channel cascade; the elements that filter run
    // side by side in SIMD lanes (the matrix's profiler record covers them,
    // the elements' own records are not stamped).
    tPending asPending[kBatch];
    int iPending = 0;
    const T_BOOL bFiltersEnabled = TovixAlgCoreFieldLoad(&ps->bFiltersEnabled);
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int c = 0; c < ps->iNumCols; ++c)
        {
            tTovixAlgCoreCommonBiquad* psElement = ps->pppsBiquadMatrix[r][c];
            if (!(TovixAlgCoreFieldLoad(&psElement->bActive) && bFiltersEnabled))
            {
                TovixPalSet1DFloatToZero(pppfFrames[r][c], ps->iFrameshift);
                continue;
            }
            tTovixAlgCoreCommonBiquadSet* psSet = TovixAlgCoreCommonBiquadBeginFrame(psElement);
            // A cascade's channel switch applies to its one channel.
            if (psSet == nullptr || !TovixAlgCoreFieldLoad(&psElement->pbChannelActive[0]))
            {
                TovixAlgCoreCommonBiquadEndFrame(psElement);
                continue;
            }
            asPending[iPending++] = tPending{psElement, psSet, pppfFrames[r][c]};
            if (iPending == kBatch)
            {
                flush(asPending, iPending, ps->iFrameshift);
                iPending = 0;
            }
        }
    flush(asPending, iPending, ps->iFrameshift);
}

int TovixAlgCoreCommonBiquadMatrixReset(tTovixAlgCoreCommonBiquadMatrix* ps)
{
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int c = 0; c < ps->iNumCols; ++c)
            if (TovixAlgCoreCommonBiquadReset(ps->pppsBiquadMatrix[r][c]) != 0)
                break;
    return 0;
}

int TovixAlgCoreCommonBiquadMatrixFree(tTovixAlgCoreCommonBiquadMatrix* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->pppsBiquadMatrix != nullptr)
    {
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int c = 0; c < ps->iNumCols; ++c)
            {
                if (ps->pppsBiquadMatrix[r][c] == nullptr)
                    continue;
                if (TovixAlgCoreCommonBiquadFree(ps->pppsBiquadMatrix[r][c]) != 0)
                    break;
                ps->pppsBiquadMatrix[r][c] = nullptr;
            }
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

int TovixAlgCoreCommonBiquadMatrixSetCoefficients(tTovixAlgCoreCommonBiquadMatrix* ps, T_INT iRow, T_INT iCol,
                                                  T_INT iSection, T_FLOAT fB0, T_FLOAT fB1, T_FLOAT fB2, T_FLOAT fA1,
                                                  T_FLOAT fA2)
{
    if (iRow < 0 || iRow >= ps->iNumRows)
        return -1;
    if (iCol < 0 || iCol >= ps->iNumCols)
        return 0;
    return TovixAlgCoreCommonBiquadSetCoefficients(ps->pppsBiquadMatrix[iRow][iCol], iSection, fB0, fB1, fB2, fA1,
                                                   fA2);
}
