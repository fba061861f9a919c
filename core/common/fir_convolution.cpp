/*
 * Runs one FIR filter per channel over each frame, with taps that can be exchanged while audio is
 * running. The builder side edits full-length coefficient rows, and commit copies the part in use,
 * reversed, into a new set that goes through the frame swap. Process picks up the newest set once
 * per frame, gives the one before it back to the swap and computes each output sample as a dot
 * product over a ring of past input. Sets given back this way are freed by the next commit, so the
 * audio side does no memory work. Init has to succeed before any other call, because it sizes the
 * arrays and installs the first set.
 */
#include "core/common/fir_convolution.h"

#include <cstring>

#include "core/common/conv_fir.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/wavfile.h"

namespace
{

typedef tTovixAlgCoreCommonFirConvolution tFir;
typedef tTovixAlgCoreCommonFirConvolutionSet tSet;

// Row length of the names with the terminating zero, so a joined name has at most 255 characters.
const int kNameSize = 256;

// iNumFilterTaps sizes the arrays, so Init reads this table before allocating them. The upper
// limit of the order is the number of taps just read, which a fixed range cannot express, so Init
// checks it.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFir, bActive, "FirConvolutionActive").byDefault(1).written("Fir Convolution Active"),
    TOVIX_PARAM(tFir, iNumFilterTaps, "FirConvolutionNumFilterTaps").min(1).shape().written("Fir Convolution NumFilterTaps"),
    TOVIX_PARAM(tFir, iFilterOrder, "FirConvolutionNumFilterOrder")
        .min(1)
        .ownerChecks()
        .written("Fir Convolution NumFilterOrder"),
};
// The file of each channel as the file names it, joined to the common path
// as it is (see givenName).
const tTovixAlgCoreParam kFileNames[] = {
    TOVIX_PARAM(tFir, pcCommonPath, "FirConvolutionCommonPath").written("Fir Convolution Common Path"),
    TOVIX_PARAM_TEXTS(tFir, ppcFileNames, "FirConvolutionImpResFileName_%d", ps->iNumChannels, kNameSize)
        .written("Fir Convolution ImpRes FileName_%d"),
};
// Two tables because they are read at different times: the settings before the arrays exist, the
// names afterwards, since they are written into the rows of ppcFileNames.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("FIR convolution settings", kSettings);
const tTovixAlgCoreParamTable kFileNamesTable = TOVIX_PARAM_TABLE("FIR convolution file names", kFileNames);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kFileNamesTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFir, piNumTapsRead, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFir, pfFilterCoefficients, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumFilterTaps),
    TOVIX_MODULE_ARRAY(tFir, ppfSignalBuffer, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumFilterTaps),
    TOVIX_MODULE_ARRAY(tFir, ppcFileNames, TovixAlgCoreAtLeastOne(ps->iNumChannels), kNameSize),
    TOVIX_MODULE_ARRAY(tFir, pfReadBuffer, ps->iNumFilterTaps),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFir, "Convolution", "Convolution", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tSet, ppfReversed, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFilterOrder),
};
// The rows of a set are as long as the set's own order, so its two size fields must be filled in
// before its array is allocated.
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tSet, "psSet", kSetArrays);

void freeSet(tFir* ps, tSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
}

// Publishes the coefficient rows.  0, or 1 when the snapshot cannot be
// allocated (Process keeps the coefficients it has).
int commit(tFir* ps)
{
    // Frees on the builder side what Process has retired since the last commit.
    freeSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    tSet* psSet = TovixAlgCoreRecordCreate<tSet>(&kSetType, ps->psMemManagement, [&](tSet* p) {
        p->iNumChannels = ps->iNumChannels;
        p->iFilterOrder = ps->iFilterOrder;
    });
    if (psSet == nullptr)
        return 1;
    // Only the part in use is copied: with order 3 a row {a, b, c, d} becomes {c, b, a}. The full
    // row stays with the builder, so raising the order later brings d back.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalFlip1DFloatToDest(ps->pfFilterCoefficients[c], psSet->ppfReversed[c], ps->iFilterOrder);
    // The set must be complete by now, since Process may pick it up in its next frame.
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSet);
    return 0;
}

// Reads a coefficient file into the channel's row (the rest cleared) without
// publishing.  The read result; the row and name change only on success.
int readFile(tFir* ps, const char* pcFileName, int iChannel)
{
    // The file goes into the scratch buffer first, so a file that breaks off halfway leaves the
    // row as it was.
    const int iRead = TovixAlgCoreFloatFileRead(pcFileName, ps->pfReadBuffer, ps->iNumFilterTaps);
    // Stored before the error check, so GetNumTapsRead also reports failed reads.
    ps->piNumTapsRead[iChannel] = iRead;
    if (iRead < 0)
        return iRead;
    T_FLOAT* pfRow = ps->pfFilterCoefficients[iChannel];
    TovixPalCopy1DFloat(ps->pfReadBuffer, pfRow, iRead);
    // With 8 taps and 3 coefficients read, places 3 to 7 are cleared; with 8 read the length is 0.
    TovixPalSet1DFloatToZero(pfRow + iRead, ps->iNumFilterTaps - iRead);
    TovixAlgCoreStringCopy(pcFileName, ps->ppcFileNames[iChannel], kNameSize);
    return iRead;
}

// The name the file gives channel c (its name row then gets its own name
// back: the row names the file loaded).  0, or -1 when the file has none.
int givenName(tFir* ps, int c, const char* pcPrefix, const tTovixAlgCoreConfig* psConfig, char* pcName)
{
    // The parameter reader writes into the field of the object itself, so the row serves as a
    // temporary: save it, read into it, copy the result out, restore it. Without the restore the
    // row would name a file that may never be loaded.
    char pcKept[kNameSize];
    TovixAlgCoreStringCopy(ps->ppcFileNames[c], pcKept, kNameSize);
    const int iFound = TovixAlgCoreParamReadElement(&kFileNames[1], ps, pcPrefix, psConfig, ps->iFrameshift,
                                                    ps->fSampleRate, c, 0);
    TovixAlgCoreStringCopy(ps->ppcFileNames[c], pcName, TOVIX_CONFIG_TEXT_SIZE);
    TovixAlgCoreStringCopy(pcKept, ps->ppcFileNames[c], kNameSize);
    return iFound;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFirConvolutionGetType()
{
    return &kType;
}

tTovixAlgCoreCommonFirConvolution* TovixAlgCoreCommonFirConvolutionInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        const char* pcPrefix, T_INT iFrameshift,
                                                                        T_FLOAT fSampleRate, T_INT iNumChannels,
                                                                        T_INT iNumTaps)
{
    // An absent prefix is treated as an empty one.
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // Zero is accepted for both: without channels or samples Process has nothing to filter.
    if (iNumChannels < 0 || iFrameshift < 0)
    {
        TovixAlgCoreMessage("FIR convolution: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tFir* ps = TovixAlgCoreModuleCreate<tFir>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumFilterTaps = iNumTaps < 1 ? 1 : iNumTaps;
    // The order starts at the caller's tap count. If the settings then give 8 taps while the order
    // is still 16, the check below lowers it to 8.
    ps->iFilterOrder = ps->iNumFilterTaps;
    ps->iWritePosition = 0;
    ps->bResetPending.store(0);
    TovixAlgCoreFrameSwapInstall(&ps->sSwap, static_cast<tSet*>(nullptr));
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // The rings hold iNumFilterTaps samples: a longer order would index past
    // them.
    if (ps->iFilterOrder > ps->iNumFilterTaps || ps->iFilterOrder < 1)
    {
        const int iUsed = ps->iFilterOrder < 1 ? 1 : ps->iNumFilterTaps;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "FIR convolution: filter order %d outside 1 .. %d (the number of taps). Using %d.",
                             static_cast<int>(ps->iFilterOrder), static_cast<int>(ps->iNumFilterTaps), iUsed);
        ps->iFilterOrder = iUsed;
    }
    // The tap count is final from here on; changing it later would no longer match the rows and
    // rings.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonFirConvolutionFree(ps);
        return nullptr;
    }
    ps->pcCommonPath[0] = '\0';
    if (psConfig != nullptr)
        TovixAlgCoreParamReadElement(&kFileNames[0], ps, pcPrefix, psConfig, iFrameshift, fSampleRate, 0, 0);
    const char* pcCommon = ps->pcCommonPath;
    for (int c = 0; c < iNumChannels; ++c)
    {
        // Only tap 0 is set, so the impulse relies on the rest of the row being zero after
        // allocation.
        ps->pfFilterCoefficients[c][0] = 1.0f;
        ps->piNumTapsRead[c] = 1;
        TovixAlgCoreStringCopy("dirac", ps->ppcFileNames[c], kNameSize);
        char pcName[TOVIX_CONFIG_TEXT_SIZE];
        if (psConfig == nullptr || givenName(ps, c, pcPrefix, psConfig, pcName) != 0)
            continue;
        // The sum must leave room for the terminating zero: 200 + 55 characters fit into 256
        // bytes, 200 + 56 do not. A channel with too long a name stays on the impulse and reports
        // -1.
        if (std::strlen(pcCommon) + std::strlen(pcName) >= static_cast<size_t>(kNameSize))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "FIR convolution: file name too long: %.120s%.120s", pcCommon,
                                 pcName);
            ps->piNumTapsRead[c] = -1;
            continue;
        }
        char pcFull[kNameSize];
        TovixAlgCoreStringCopy(pcCommon, pcFull, kNameSize);
        TovixAlgCoreStringConcat(pcFull, kNameSize, pcName);
        // The writer names a channel on the built-in impulse "dirac": with no
        // such file beside the others it reads back as the impulse again.
        if (readFile(ps, pcFull, c) == -1 && std::strcmp(pcName, "dirac") == 0)
            ps->piNumTapsRead[c] = 1;
    }
    // One commit after the loop publishes all channels together, including those still on the
    // impulse.
    if (commit(ps) != 0)
    {
        TovixAlgCoreCommonFirConvolutionFree(ps);
        return nullptr;
    }
    // Installs the first set now, so the first frame already has its taps. Nothing was installed
    // before it, so there is no previous set to retire.
    tSet* psPrevious = nullptr;
    TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psPrevious);
    return ps;
}

void TovixAlgCoreCommonFirConvolutionProcess(tTovixAlgCoreCommonFirConvolution* psFir, T_FLOAT** ppfInput,
                                             T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfiler* psProfiler = psFir->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    tSet* psPrevious = nullptr;
    // Taken once per frame, so all channels and samples of a frame use the same taps and order.
    const tSet* psSet = TovixAlgCoreFrameSwapAcquire(&psFir->sSwap, &psPrevious);
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(&psFir->sSwap, psPrevious);
    // The order travels with the published taps (the builder changes
    // iFilterOrder at any time; a set is only as long as its own order).
    const int iOrder = psSet != nullptr ? psSet->iFilterOrder : 1;
    // The exchange reads and clears the request in one step, so a Reset arriving during the
    // clearing is kept for the next frame. The whole row is cleared, not just the first iOrder
    // places, so a longer order later finds no samples from before the reset.
    if (psFir->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
        for (int c = 0; c < psFir->iNumChannels; ++c)
            TovixPalSet1DFloatToZero(psFir->ppfSignalBuffer[c], psFir->iNumFilterTaps);
    const int N = psFir->iFrameshift;
    // After a shorter order the ring position starts inside the new ring.
    const int p0 = psFir->iWritePosition < iOrder ? psFir->iWritePosition : 0;
    // Without a set or with an empty frame the output rows are not written.
    for (int c = 0; psSet != nullptr && N > 0 && c < psFir->iNumChannels; ++c)
    {
        T_FLOAT* pfRing = psFir->ppfSignalBuffer[c];
        const T_FLOAT* pfIn = ppfInput[c];
        T_FLOAT* pfOut = ppfOutput[c];
        const T_FLOAT* pfTaps = psSet->ppfReversed[c];
        // Each channel starts from the same place, so one stored position serves all of them.
        int p = p0;
        for (int n = 0; n < N; ++n)
        {
            pfRing[p] = pfIn[n];
            // The ring is iOrder long, not iNumFilterTaps. With order 4 and the newest sample at p
            // = 1, the samples from oldest to newest lie at 2, 3, 0, 1, which is the order of the
            // reversed taps.
            pfOut[n] = TovixAlgCoreCommonConvRingDot(pfTaps, iOrder, pfRing, p, iOrder);
            p = p + 1 == iOrder ? 0 : p + 1;
        }
    }
    // Gives the place the loop ended on: order 5, start 3 and N = 4 step through 4, 0, 1 to 2, and
    // (3 + 4) % 5 is 2.
    if (N > 0)
        psFir->iWritePosition = (p0 + N) % iOrder;
}

// Only leaves a request; Process does the clearing itself, so the rings are never written from two
// threads at once.
int TovixAlgCoreCommonFirConvolutionReset(tTovixAlgCoreCommonFirConvolution* psFir)
{
    if (psFir != nullptr)
        psFir->bResetPending.store(1, std::memory_order_release);
    return 0;
}

// Process must have stopped for good, because the sets in the swap go together with the module.
int TovixAlgCoreCommonFirConvolutionFree(tTovixAlgCoreCommonFirConvolution* psFir)
{
    return TovixAlgCoreModuleDestroy(&kType, psFir, &tFir::sSwap, freeSet);
}

int TovixAlgCoreCommonFirConvolutionLoadFile(tTovixAlgCoreCommonFirConvolution* psFir, const char* pcFileName,
                                             T_INT iChannel)
{
    if (psFir == nullptr || iChannel < 0 || iChannel >= psFir->iNumChannels)
        return -1;
    // The null test comes first so that strlen is not reached without a name. Both cases keep the
    // channel's coefficients and name.
    if (pcFileName == nullptr || std::strlen(pcFileName) >= static_cast<size_t>(kNameSize))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "FIR convolution: file name too long: %.200s...",
                             pcFileName != nullptr ? pcFileName : "");
        psFir->piNumTapsRead[iChannel] = -1;
        return -1;
    }
    // A failed read has changed no row, so nothing is published for it.
    const int iRead = readFile(psFir, pcFileName, iChannel);
    if (iRead >= 0)
        commit(psFir);
    return iRead;
}

int TovixAlgCoreCommonFirConvolutionSetFilterOrder(tTovixAlgCoreCommonFirConvolution* psFir, T_INT iOrder)
{
    if (psFir == nullptr)
        return -1;
    if (iOrder < 1)
        iOrder = 1;
    if (iOrder > psFir->iNumFilterTaps)
        iOrder = psFir->iNumFilterTaps;
    // commit takes the order from the object, so the new value has to be stored first and the old
    // one put back if publishing fails. With 8 taps a request for 0 gives 1 and one for 20 gives
    // 8.
    const T_INT iPrevious = psFir->iFilterOrder;
    psFir->iFilterOrder = iOrder;
    if (commit(psFir) != 0)
    {
        psFir->iFilterOrder = iPrevious;
        return -1;
    }
    return iOrder;
}

int TovixAlgCoreCommonFirConvolutionGetNumTapsRead(const tTovixAlgCoreCommonFirConvolution* psFir, T_INT iChannel)
{
    if (psFir == nullptr || iChannel < 0 || iChannel >= psFir->iNumChannels)
        return -1;
    return psFir->piNumTapsRead[iChannel];
}
