/*
 * Runs a network of eight recirculating delay lines per channel and adds their outputs to the dry
 * signal. Init nests three kinds of records under one module, fills them with defaults and lets
 * the parameter table overwrite these at the very end. The process call takes a private copy of
 * lengths, positions and gains, works sample by sample through all channels and writes only the
 * positions back. The matrix elements are read in place, so an edit to them can take effect within
 * a frame. Failed inits and the free function both release memory through destroy.
 */
#include "core/common/reverberation_fdn.h"

#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonReverberationFdn tFdn;
const int N = TOVIX_FDN_NUM_LINES;

// The matrix elements are one row-major block inside the matrix record.
#define FDN_PARAM_PACKED(Owner, field, key, rows, columns)                                                      \
    TovixAlgCoreParamEntry(tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_PACKED>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows),                     \
        TOVIX_PARAM_COUNT_FN(Owner, columns), 0))

// Ranges are those of the tab's fields; lengths outside 1 .. 44100 would
// break the line indices and are clamped with the generic warning.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFdn, bActive, "Active").byDefault(1),
    TOVIX_PARAM_ARRAY_MEMBER(tFdn, psDelayLines, iDelay, "DelayLine%dDelay", ps->iNumDelayLines)
        .written("DelayLine%d Delay")
        .range(1, TOVIX_FDN_MAX_DELAY)
        .clamp()
        .unit("samples"),
    TOVIX_PARAM_ARRAY(tFdn, psGains->pfGains, "DelayLine%dGain", ps->psGains->iNumGains)
        .range(-1, 1)
        .ownerChecks()
        .written("DelayLine%d Gain"),
    FDN_PARAM_PACKED(tFdn, psScatteringMatrix->pfMatrix, "FeedbackMatrixIn%dOut%d", ps->psScatteringMatrix->iSize,
                     ps->psScatteringMatrix->iSize)
        .range(-1, 2)
        .ownerChecks()
        .written("FeedbackMatrix In%d Out%d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("FDN reverberation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFdn, psScatteringMatrix, 1),
    TOVIX_MODULE_ARRAY(tFdn, psDelayLines, N),
    TOVIX_MODULE_ARRAY(tFdn, psGains, 1),
    TOVIX_MODULE_ARRAY(tFdn, pfBuffer, N),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFdn, "FdnReverb", "FDN reverberation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Size of a line's block in samples, used alike to allocate, clear and free it; iMaxDelay and
// iNumChannels must therefore be set before the allocation and stay unchanged until the free. Zero
// channels count as one, so the block is never empty: 44100 samples for 0 or 1 channel, 88200 for
// 2.
int lineLength(const tTovixAlgCoreCommonReverberationFdnDelayLine* psLine)
{
    return psLine->iMaxDelay * (psLine->iNumChannels > 0 ? psLine->iNumChannels : 1);
}

// Releases the blocks inside the records, then the module.
int destroy(tFdn* ps)
{
    if (ps == nullptr)
        return 0;
    // The module's array list covers the records but not the blocks they point to, so those blocks
    // go first, while the records can still be reached. The null checks let init call this with a
    // partly built instance.
    if (ps->psScatteringMatrix != nullptr)
        TovixAlgCoreCommonReverberationFdnMatrixFree(ps->psScatteringMatrix, ps->psMemManagement);
    if (ps->psDelayLines != nullptr)
        for (int k = 0; k < N; ++k)
        {
            tTovixAlgCoreCommonReverberationFdnDelayLine* psLine = &ps->psDelayLines[k];
            if (psLine->pfData != nullptr)
                TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psLine->pfData), lineLength(psLine),
                                         sizeof(T_FLOAT), ps->psMemManagement);
            // Cleared only after the free, which still needs the sizes stored in the line.
            std::memset(psLine, 0, sizeof(*psLine));
        }
    if (ps->psGains != nullptr && ps->psGains->pfGains != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->psGains->pfGains), ps->psGains->iNumGains,
                                 sizeof(T_FLOAT), ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonReverberationFdnGetType()
{
    return &kType;
}

// A null pfValues leaves the elements as the allocator delivered them. The size is stored only
// after both blocks exist, and a failed second allocation gives back the first, so a failure
// leaves no block behind.
int TovixAlgCoreCommonReverberationFdnMatrixInit(tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix, T_INT iSize,
                                                 const T_FLOAT* pfValues, tTovixAlgCoreMemManagement* psMem)
{
    if (psMatrix == nullptr || iSize <= 0)
        return -1;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psMatrix->pfMatrix), iSize * iSize, sizeof(T_FLOAT),
                                  "pfMatrix", psMem) != 0)
        return -1;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psMatrix->pfBuffer), iSize, sizeof(T_FLOAT), "pfBuffer",
                                  psMem) != 0)
    {
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psMatrix->pfMatrix), iSize * iSize, sizeof(T_FLOAT), psMem);
        return -1;
    }
    psMatrix->iSize = iSize;
    if (pfValues != nullptr)
        std::memcpy(psMatrix->pfMatrix, pfValues, sizeof(T_FLOAT) * static_cast<size_t>(iSize * iSize));
    return 0;
}

int TovixAlgCoreCommonReverberationFdnMatrixFree(tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix,
                                                 tTovixAlgCoreMemManagement* psMem)
{
    if (psMatrix == nullptr)
        return 0;
    const int n = psMatrix->iSize;
    if (psMatrix->pfMatrix != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psMatrix->pfMatrix), n * n, sizeof(T_FLOAT), psMem);
    if (psMatrix->pfBuffer != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psMatrix->pfBuffer), n, sizeof(T_FLOAT), psMem);
    psMatrix->pfMatrix = nullptr;
    psMatrix->pfBuffer = nullptr;
    psMatrix->iSize = 0;
    return 0;
}

void TovixAlgCoreCommonReverberationFdnMatrixMultiply(tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix,
                                                      const T_FLOAT* pfIn, T_FLOAT* pfOut)
{
    const int n = psMatrix->iSize;
    const T_FLOAT* pfSrc = pfIn;
    // True when the two ranges of n values share an element: for n = 8, pfOut = pfIn + 7 overlaps
    // and pfIn + 8 does not. Without the copy, writing pfOut[0] could change an input that the
    // later rows still need. The scratch belongs to the matrix, so two overlapping products with
    // one matrix must not run at the same time.
    if (pfIn + n > pfOut && pfOut + n > pfIn)
    {
        std::memcpy(psMatrix->pfBuffer, pfIn, sizeof(T_FLOAT) * static_cast<size_t>(n));
        pfSrc = psMatrix->pfBuffer;
    }
    for (int i = 0; i < n; ++i)
    {
        const T_FLOAT* pfRow = psMatrix->pfMatrix + i * n;
        T_FLOAT f = 0.0f;
        for (int j = 0; j < n; ++j)
            f += pfRow[j] * pfSrc[j];
        pfOut[i] = f;
    }
}

int TovixAlgCoreCommonReverberationFdnGainsInit(tTovixAlgCoreCommonReverberationFdnGains* psGains, T_INT iNumGains,
                                                const T_FLOAT* pfValues, tTovixAlgCoreMemManagement* psMem)
{
    if (psGains == nullptr || pfValues == nullptr || iNumGains <= 0)
        return -1;
    const int iResult =
        TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psGains->pfGains), iNumGains, sizeof(T_FLOAT), "pfGains",
                                  psMem);
    if (iResult != 0)
        return iResult;
    // Stored only once the block exists, since destroy uses this count as the block size and
    // processing uses it as the number of gains to apply.
    psGains->iNumGains = iNumGains;
    std::memcpy(psGains->pfGains, pfValues, sizeof(T_FLOAT) * static_cast<size_t>(iNumGains));
    return 0;
}

void TovixAlgCoreCommonReverberationFdnSetDelay(tTovixAlgCoreCommonReverberationFdnDelayLine* psLine, T_INT iDelay)
{
    if (psLine == nullptr)
        return;
    // The whole capacity is cleared, not just the current length; otherwise a longer new delay
    // would replay samples left beyond the old end.
    if (psLine->pfData != nullptr)
        std::memset(psLine->pfData, 0, sizeof(T_FLOAT) * static_cast<size_t>(lineLength(psLine)));
    // Position 0 is valid for any length, so it can be stored ahead of the new one. Requests are
    // limited to the capacity: 0 becomes 1 and 50000 becomes 44100.
    TovixAlgCoreFieldStore(&psLine->iPosition, 0);
    const int iNew = iDelay < 1 ? 1 : (iDelay > psLine->iMaxDelay ? psLine->iMaxDelay : iDelay);
    TovixAlgCoreFieldStore(&psLine->iDelay, iNew);
}

tTovixAlgCoreCommonReverberationFdn* TovixAlgCoreCommonReverberationFdnInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift, T_INT iNumChannels,
    T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of FDN reverberation ...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    if (iFrameshift < 0 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("FDN reverberation: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tFdn* ps = TovixAlgCoreModuleCreate<tFdn>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // The parameter table takes its number of delay-line entries from this field, so it has to be
    // set before the settings are read.
    ps->iNumDelayLines = N;
    ps->bActive = 1;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        destroy(ps);
        return nullptr;
    }
    // The elements are positive and each row sums to 1, so the product never exceeds the largest
    // line output in magnitude. Together with the gain of 0.4 each pass through the loop shrinks
    // that bound to 0.4 of its value, and the default tail dies out.
    T_FLOAT pfMatrix[N * N];
    const T_FLOAT fOff = 0.2f / static_cast<T_FLOAT>(N - 1);
    for (int p = 0; p < N; ++p)
        for (int q = 0; q < N; ++q)
            pfMatrix[p * N + q] = p == q ? 0.8f : fOff;
    if (TovixAlgCoreCommonReverberationFdnMatrixInit(ps->psScatteringMatrix, N, pfMatrix, ps->psMemManagement) != 0)
    {
        destroy(ps);
        return nullptr;
    }
    for (int k = 0; k < N; ++k)
    {
        tTovixAlgCoreCommonReverberationFdnDelayLine* psLine = &ps->psDelayLines[k];
        // Capacity and channel count come first: lineLength needs both for the allocation below.
        psLine->iMaxDelay = TOVIX_FDN_MAX_DELAY;
        psLine->iNumChannels = iNumChannels;
        psLine->iDelay = 1 << k;
        psLine->iPosition = 0;
        if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psLine->pfData), lineLength(psLine), sizeof(T_FLOAT),
                                      "pfData", ps->psMemManagement) != 0)
        {
            destroy(ps);
            return nullptr;
        }
    }
    T_FLOAT pfGains[N];
    for (int k = 0; k < N; ++k)
        pfGains[k] = 0.4f;
    if (TovixAlgCoreCommonReverberationFdnGainsInit(ps->psGains, N, pfGains, ps->psMemManagement) != 0)
    {
        destroy(ps);
        return nullptr;
    }
    // Read last because the entries refer to the line, gain and matrix blocks created above, and
    // even their counts come from those records.
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreCommonReverberationFdnProcess(tTovixAlgCoreCommonReverberationFdn* ps, T_FLOAT** ppfInput,
                                               T_FLOAT** ppfOutput)
{
    // An incomplete instance leaves ppfOutput untouched; the input is not copied through.
    if (ps == nullptr || ppfInput == nullptr || ppfOutput == nullptr || ps->psScatteringMatrix == nullptr ||
        ps->psScatteringMatrix->pfMatrix == nullptr || ps->psDelayLines == nullptr || ps->pfBuffer == nullptr)
        return;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Lengths and positions once per frame; a length the tab changed since
    // restarts its line at 0.
    int piDelay[N], piPos[N];
    T_FLOAT* ppfData[N];
    for (int k = 0; k < N; ++k)
    {
        tTovixAlgCoreCommonReverberationFdnDelayLine* psLine = &ps->psDelayLines[k];
        int d = TovixAlgCoreFieldLoad(&psLine->iDelay);
        // Limited again here because the length may have been stored by something other than
        // SetDelay. A line at position 90 whose length drops to 64 restarts at 0.
        d = d < 1 ? 1 : (d > psLine->iMaxDelay ? psLine->iMaxDelay : d);
        int p = TovixAlgCoreFieldLoad(&psLine->iPosition);
        piDelay[k] = d;
        piPos[k] = (p >= 0 && p < d) ? p : 0;
        ppfData[k] = psLine->pfData;
    }
    const tTovixAlgCoreCommonReverberationFdnGains* psGains = ps->psGains;
    // Missing gains count as zero entries, and a line without a gain recirculates with factor 1.
    // The elements of pfGain from iNumGains upwards stay unset and are not read.
    const int iNumGains =
        (psGains != nullptr && psGains->pfGains != nullptr) ? (psGains->iNumGains < N ? psGains->iNumGains : N) : 0;
    T_FLOAT pfGain[N];
    for (int k = 0; k < iNumGains; ++k)
        pfGain[k] = TovixAlgCoreFieldLoad(&psGains->pfGains[k]);
    tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix = ps->psScatteringMatrix;
    T_FLOAT* pfBuf = ps->pfBuffer;
    // Stride between channels inside a line's block. It must equal the iMaxDelay that init gave
    // the lines: position 5 of channel 1 is element 44105.
    const int iMax = TOVIX_FDN_MAX_DELAY;
    for (int n = 0; n < ps->iFrameshift; ++n)
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            // Held in a local because input and output may be the same frame, and x is needed
            // again after the output has been written.
            const T_FLOAT x = ppfInput[c][n];
            T_FLOAT y = x;
            for (int k = 0; k < N; ++k)
            {
                // The slot is read before it is overwritten further down, so its value is exactly
                // one line length old. With length 4, what is written at sample 0 comes back at
                // sample 4, when the position is 0 again.
                pfBuf[k] = ppfData[k][c * iMax + piPos[k]];
                y += pfBuf[k];
            }
            ppfOutput[c][n] = y;
            TovixAlgCoreCommonReverberationFdnMatrixMultiply(psMatrix, pfBuf, pfBuf);
            for (int k = 0; k < N; ++k)
                pfBuf[k] += x;
            // The gain acts after the input has been added, so it scales the fresh signal as well
            // as the feedback. With default gains, x = 1 and silent lines, each line stores 0.4.
            for (int k = 0; k < iNumGains; ++k)
                pfBuf[k] *= pfGain[k];
            for (int k = 0; k < N; ++k)
                ppfData[k][c * iMax + piPos[k]] = pfBuf[k];
        }
        // Moves on only after all channels have used the slot, as they share one position per
        // line. Length 4 steps through 0, 1, 2, 3, 0.
        for (int k = 0; k < N; ++k)
            piPos[k] = piPos[k] + 1 < piDelay[k] ? piPos[k] + 1 : 0;
    }
    // These stores replace any position written during the frame, so the range check at the start
    // of the next frame is what keeps a line with a changed length in bounds.
    for (int k = 0; k < N; ++k)
        TovixAlgCoreFieldStore(&ps->psDelayLines[k].iPosition, piPos[k]);
}

// Expects a valid ps, unlike the free function. pfBuffer can keep its contents, since processing
// refills it for each sample before reading it.
int TovixAlgCoreCommonReverberationFdnReset(tTovixAlgCoreCommonReverberationFdn* ps)
{
    for (int k = 0; k < N && ps->psDelayLines != nullptr; ++k)
    {
        tTovixAlgCoreCommonReverberationFdnDelayLine* psLine = &ps->psDelayLines[k];
        if (psLine->pfData != nullptr)
            TovixPalSet1DFloatToZero(psLine->pfData, lineLength(psLine));
        psLine->iPosition = 0;
    }
    return 0;
}

int TovixAlgCoreCommonReverberationFdnFree(tTovixAlgCoreCommonReverberationFdn* ps)
{
    return destroy(ps);
}
