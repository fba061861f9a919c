// Recordings of internal signals (see measrec_rec.h).

#include "core/measrec/measrec_rec.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"

namespace
{

// The module that the entries without a module argument act on. Init stores it before the settings
// are read, because selecting signals goes through it. Free clears it only while it still points
// to the module being freed, so freeing an older module does not unhook a newer one. While it is
// null, the two request entries return -2 and the select and folder-name entries -1.
std::atomic<tTovixAlgCoreMeasrecRec*> gCurrent{nullptr};

const int kRing = TOVIX_MEASREC_REC_RING_FRAMES;
// Used twice: as the number of pending frames at which Process hands out a write job, and as the
// most frames that one pass of the writer takes.
const int kBlock = TOVIX_MEASREC_REC_BLOCK_FRAMES;

typedef tTovixAlgCoreMeasrecRec tRec;

// Samples of the longest WAV ring (at least 1).
int longestWav(const tRec* ps)
{
    int iLongest = 1;
    // The lengths are filled in while the files are opened, so the buffer sized from this result
    // is allocated at the very end of OpenFiles. Without a length table, or without WAV entries,
    // the result stays 1.
    for (int w = 0; w < ps->iNumWavSignals && ps->piSalWavBufferLengths != nullptr; w++)
        if (ps->piSalWavBufferLengths[w] > iLongest)
            iLongest = ps->piSalWavBufferLengths[w];
    return iLongest;
}

// The tables of one recording: allocated when its files are opened, released
// when they are closed (the rings they point to are the recording's own).
const tTovixAlgCoreModuleArray kMeasrecRecArrays[] = {
    TOVIX_MODULE_ARRAY(tRec, piDimSize, TOVIX_MEASREC_REC_MAX_DIMS + 1),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, psSalSignals, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, ppvSalBuffer, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY(tRec, piSalBufferOffset, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY(tRec, piSalBufferOffsetOut, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, ppsBinaryWriter, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY(tRec, piNumDims, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY(tRec, piRowLength, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY(tRec, piNumRows, TovixAlgCoreAtLeastOne(ps->iNumSignals)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, ppfSalWavBuffer, TovixAlgCoreAtLeastOne(ps->iNumWavChannels)),
    TOVIX_MODULE_ARRAY(tRec, piSalWavBufferOffset, TovixAlgCoreAtLeastOne(ps->iNumWavSignals)),
    TOVIX_MODULE_ARRAY(tRec, piSalWavBufferOffsetOut, TovixAlgCoreAtLeastOne(ps->iNumWavSignals)),
    TOVIX_MODULE_ARRAY(tRec, piSalWavBufferLengths, TovixAlgCoreAtLeastOne(ps->iNumWavSignals)),
    TOVIX_MODULE_ARRAY(tRec, piSalWavBufferChannels, TovixAlgCoreAtLeastOne(ps->iNumWavSignals)),
    TOVIX_MODULE_ARRAY(tRec, piSalWavBufferDim, TovixAlgCoreAtLeastOne(ps->iNumWavSignals)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, ppsSalWavewriter, TovixAlgCoreAtLeastOne(ps->iNumWavChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tRec, pfSalWavTmpBuffer, longestWav(ps)),
};
// Only the two formats the wave writer writes; another keeps 16 bit.
bool wavFormatAvailable(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double)
{
    // The exact comparison also turns down fractions such as 0.5.
    if (dValue == 0.0 || dValue == 1.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Wav-format %i not available. Reset to 0 (16 bit)",
                         static_cast<int>(dValue));
    return false;
}

// measrec.ini's recording keys (the internal signals to record are a list
// of their own, read after these).
const tTovixAlgCoreParam kRecSettings[] = {
    TOVIX_PARAM(tRec, bStartAutomatically, "RecordingStartAutomatically").written("Recording StartAutomatically"),
    TOVIX_PARAM(tRec, pcFolderName, "RecordingFoldername").written("Recording Foldername").column(31),
    TOVIX_PARAM(tRec, bCamRecorderEnabled, "CamRecorderEnabled").written("CamRecorder Enabled"),
    TOVIX_PARAM(tRec, iWavFormat, "RecordingWavFormat")
        .written("Recording WavFormat")
        .range(0, 1)
        .ownerChecks(&wavFormatAvailable)
        .comment(" "),
};
const tTovixAlgCoreParamTable kRecSettingsTable = TOVIX_PARAM_TABLE("Recordings", kRecSettings);
const tTovixAlgCoreParamTable* const kRecTables[] = {&kRecSettingsTable};

// Two profiler records of its own (buffering, writing) instead of one.
const tTovixAlgCoreModuleType kMeasrecRecType =
    TOVIX_MODULE_TYPE(tRec, "Rec", "Recordings", TOVIX_MODULE_PROFILER_NONE, kMeasrecRecArrays,
                      TOVIX_MODULE_COUNT(kMeasrecRecArrays), kRecTables, TOVIX_MODULE_COUNT(kRecTables));

// Ordering of the frame counters: the processing thread publishes iFramesIn with release after a
// frame is in the ring, and the writer reads it with acquire, so whoever sees the count also sees
// the samples. iFramesOut works the same way in the other direction and tells the processing
// thread which slots it may fill again. Each side may read the counter it advances itself with
// relaxed order.
int64_t load(const int64_t* p, int iOrder = __ATOMIC_ACQUIRE) { return __atomic_load_n(p, iOrder); }
void store(int64_t* p, int64_t v, int iOrder = __ATOMIC_RELEASE) { __atomic_store_n(p, v, iOrder); }

// Dimensions of an entry's frame: a scalar is recorded as one element.
int frameDims(const tTovixAlgCoreSalEntry* e, int* piDims)
{
    if (e->iNumDims <= 0)
    {
        piDims[0] = 1;
        return 1;
    }
    // The number of dimensions is not checked against the room in piDims, so an entry has to pass
    // recordable() before it gets here.
    for (int k = 0; k < e->iNumDims; k++)
        piDims[k] = e->piDims[k];
    return e->iNumDims;
}

bool recordable(const tTovixAlgCoreSalEntry* e)
{
    // Both passes of OpenFiles use this test, so the counts of the first fit the tables filled in
    // the second. The dimension limit also bounds the fixed index arrays used here and in rowOf.
    return e->iNumDims <= TOVIX_MEASREC_REC_MAX_DIMS && e->iElementSize > 0 && e->pvData != nullptr;
}

// WAV files take 32-bit elements of time-domain entries.
bool wavable(const tTovixAlgCoreSalEntry* e)
{
    // Only decides about the additional WAV files; the entry is written to its .tvb file either
    // way. Four bytes per element are needed because the writer gathers the rows as float.
    return TovixAlgCoreSalIsSelectedForWav(e) && e->iDomain == TOVIX_SAL_DOMAIN_TIME && e->iElementSize == 4;
}

tTovixAlgCoreMemManagement* firstContext(const tTovixAlgCoreMeasrecRec* ps)
{
    return ps->psCoreMemManagement;
}

// Safe file-name characters; everything else becomes '_'.
void appendSafe(char* pcOut, int iSize, const char* pcText)
{
    // Appends behind the text already in pcOut, which therefore has to be terminated before the
    // first call. Text that does not fit is cut at iSize - 1 characters without an error. For
    // example "a.b c" is appended as "a_b_c".
    int n = static_cast<int>(std::strlen(pcOut));
    for (const char* pc = pcText; *pc != '\0' && n < iSize - 1; pc++)
    {
        const char c = *pc;
        const bool bSafe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        pcOut[n++] = bSafe ? c : '_';
    }
    pcOut[n] = '\0';
}

// Context that holds the entry (searched from the core's context on).
const tTovixAlgCoreMemManagement* contextOf(const tTovixAlgCoreMeasrecRec* ps, const tTovixAlgCoreSalEntry* e)
{
    // Entries are compared by address, not by name, since several modules may have entries of the
    // same name. The result is null when no context of the chain holds the entry.
    for (tTovixAlgCoreMemManagement* m = firstContext(ps); m; m = TovixAlgCoreMemmanGetNext(m))
        for (tTovixAlgCoreSalEntry* x = TovixAlgCoreSalGetFirstEntry(m); x; x = x->psNext)
            if (x == e)
                return m;
    return nullptr;
}

// Creates a fresh folder below the recordings path: the folder name, or
// "rec_" with the local date and time; "_2", "_3" ... are added while the
// folder exists, so that no recording writes into an earlier one.  The
// result is absolute and ends with '/'.
int createFreshFolder(tTovixAlgCoreMeasrecRec* ps)
{
    const char* pcBase = TovixAlgCoreGetGlobals()->pcRecordingsPath;
    if (pcBase == nullptr)
        pcBase = "";
    const char* pcName = ps->pcFolderName;
    // A separator or ".." would lead out of the recordings path, so the name has to be one plain
    // folder name. A name such as "a..b" is turned down as well.
    if (std::strchr(pcName, '/') || std::strchr(pcName, '\\') || std::strstr(pcName, ".."))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Invalid recording directory name: %.160s", pcName);
        return -1;
    }
    char pcStem[TOVIX_TEXT_SIZE];
    int iResult;
    // The base is joined with "./" and the name, so an empty base gives "./name" in the working
    // directory and the base "/data/" gives "/data/./name". The base has to bring its own trailing
    // '/'; realpath removes the dot later.
    if (pcName[0] != '\0')
        iResult = TovixAlgCoreFormatString(pcStem, sizeof(pcStem), "%s./%s", pcBase, pcName);
    else
    {
        const time_t iNow = std::time(nullptr);
        struct tm sTime;
        // Zeroed first, so that the fields printed below have defined values whatever the
        // conversion fills in.
        std::memset(&sTime, 0, sizeof(sTime));
        TovixAlgCoreLocalTime(&sTime, &iNow);
        // tm_year counts from 1900 and tm_mon from 0: the values 100 and 0 are printed as 2000-01.
        iResult = TovixAlgCoreFormatString(pcStem, sizeof(pcStem), "%s./rec_%04d-%02d-%02d_%02d-%02d-%02d", pcBase,
                                           sTime.tm_year + 1900, sTime.tm_mon + 1, sTime.tm_mday, sTime.tm_hour,
                                           sTime.tm_min, sTime.tm_sec);
    }
    if (iResult != 0)
    {
        TovixAlgCoreMessage("Recording directory path too long.", TOVIX_MESSAGE_WARNING);
        return -1;
    }
    // The base folder may not exist yet and is made first; an empty base means the working
    // directory and needs nothing.
    if (pcBase[0] != '\0' && makePath(pcBase) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not create recording directory. %s: %s", pcBase,
                             std::strerror(errno));
        return -1;
    }
    // Has room for the stem and the number that is appended when the folder already exists.
    char pcFolder[TOVIX_TEXT_SIZE + 16];
    if (makeFreshFolder(pcStem, 1, pcFolder, sizeof(pcFolder)) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not create recording directory. %s: %s", pcFolder,
                             std::strerror(errno));
        return -1;
    }
    char pcAbsolute[PATH_MAX];
    // realpath needs an existing path, so this can only follow the creation of the folder. With an
    // absolute path the files are found even if the working directory changes later. On failure
    // the path is emptied, so that no half-built text stays behind.
    if (realpath(pcFolder, pcAbsolute) == nullptr ||
        TovixAlgCoreFormatString(ps->pcRecordingPath, sizeof(ps->pcRecordingPath), "%s/", pcAbsolute) != 0)
    {
        TovixAlgCoreMessage("Recording directory path too long.", TOVIX_MESSAGE_WARNING);
        ps->pcRecordingPath[0] = '\0';
        return -1;
    }
    return 0;
}


// Ring dimensions of entry j: [256][d1]...[dn].
int ringDims(const tTovixAlgCoreMeasrecRec* ps, int j, int* piDims)
{
    // piDims needs room for one value more than the entry has dimensions. An entry [2][64] with 8
    // ring frames gives {8, 2, 64} and returns 3; a scalar gives {8, 1} and returns 2. CloseFiles
    // calculates the dimensions again to free the ring, so an entry must keep its dimensions as
    // long as it is being recorded.
    const int n = frameDims(ps->psSalSignals[j], piDims + 1);
    piDims[0] = ps->iRingFrames;
    return n + 1;
}

// Row r (row-major over all dimensions but the last) of an array whose
// pointer tables are followed; piDims are the array's dimensions.
char* rowOf(void* pvArray, const int* piDims, int iNumDims, int r)
{
    // An array of one dimension has a single row, its data itself, so r plays no part.
    if (iNumDims <= 1)
        return static_cast<char*>(pvArray);
    if (iNumDims == 2)
        return static_cast<char**>(pvArray)[r];
    int aiIndex[TOVIX_MEASREC_REC_MAX_DIMS + 1];
    // Splits the running row number into one index per leading dimension, the last of them
    // changing fastest. For dimensions 2 x 3 x N and r = 4: 4 % 3 = 1 with 1 left over, then 1 % 2
    // = 1, so the row is [1][1].
    for (int k = iNumDims - 2; k >= 0; k--)
    {
        aiIndex[k] = r % piDims[k];
        r /= piDims[k];
    }
    void* pv = pvArray;
    // Each leading dimension is one level of pointers; after the last one pv points to the row's
    // samples.
    for (int k = 0; k < iNumDims - 1; k++)
        pv = static_cast<void**>(pv)[aiIndex[k]];
    return static_cast<char*>(pv);
}

// Writes the frames [iFramesOut, iFramesIn) to the files, at most a block
// per pass.
void measrecRecWritePending(tTovixAlgCoreMeasrecRec* ps)
{
    bool bWrote = false;
    // Looks at iFramesIn again after each block, so frames that arrive during the writing are
    // taken along in the same call. The loop ends when nothing is pending.
    for (;;)
    {
        const int64_t iIn = load(&ps->iFramesIn);
        // Only the writing side advances iFramesOut during a recording, so its own counter needs
        // no ordering here.
        const int64_t iOut = load(&ps->iFramesOut, __ATOMIC_RELAXED);
        int n = static_cast<int>(iIn - iOut);
        if (n <= 0)
            break;
        bWrote = true;
        if (n > kBlock)
            n = kBlock;
        // Slot of the oldest pending frame. With 8 ring frames, iOut = 14 and n = 4, iFirst is 6
        // and the slots 6, 7, 0 and 1 are written.
        const int iFirst = static_cast<int>(iOut % ps->iRingFrames);
        // w (WAV entry) and c (WAV file) run along with j instead of being looked up. This works
        // because OpenFiles numbers all three in the same order, and c has to advance over every
        // row of a WAV entry.
        int w = 0;
        int c = 0;
        for (int j = 0; j < ps->iNumSignals; j++)
        {
            void** ppvRing = static_cast<void**>(ps->ppvSalBuffer[j]);
            for (int f = 0; f < n; f++)
                TovixAlgCoreTvbWriterAppend(ps->ppsBinaryWriter[j], ppvRing[(iFirst + f) % ps->iRingFrames]);
            ps->piSalBufferOffsetOut[j] = (iFirst + n) % ps->iRingFrames;
            if (w < ps->iNumWavSignals && ps->piSalWavBufferChannels[w] == j)
            {
                // A WAV row's samples are gathered from the frame ring: the
                // processing thread copies each frame once.
                const int iLength = ps->piSalWavBufferLengths[w];
                // Gets back the samples of one row per frame, since the length was set to that
                // number times the ring frames. With a row of 64 and 8 ring frames the length is
                // 512 and iLast is 64 again; four frames then give m = 256 samples for each file.
                const int iLast = iLength / ps->iRingFrames;
                const int iStart = iFirst * iLast;
                const int m = n * iLast;
                const int iDims = ps->piNumDims[j];
                int aiDims[TOVIX_MEASREC_REC_MAX_DIMS];
                frameDims(ps->psSalSignals[j], aiDims);
                for (int r = 0; r < ps->piSalWavBufferDim[w]; r++, c++)
                {
                    // Puts the row's pieces from n frames one behind the other, so that one write
                    // takes them all, also across the end of the ring. They fit because no more
                    // frames can be pending than the ring holds, and the buffer takes a whole ring
                    // of the longest WAV entry.
                    for (int f = 0; f < n; f++)
                        std::memcpy(ps->pfSalWavTmpBuffer + f * iLast,
                                    rowOf(ppvRing[(iFirst + f) % ps->iRingFrames], aiDims, iDims, r),
                                    static_cast<size_t>(iLast) * sizeof(float));
                    // The writer takes a list of channel pointers. Each row has a file of its own,
                    // so the list is this one pointer.
                    const float* pfChannel = ps->pfSalWavTmpBuffer;
                    TovixAlgCoreWavefileWriterWrite(ps->ppsSalWavewriter[c], &pfChannel, m);
                }
                ps->piSalWavBufferOffsetOut[w] = (iStart + m) % iLength;
                w++;
            }
        }
        // Gives the slots back only after every file has taken the block. If this came earlier,
        // the processing thread could overwrite frames that are still being read.
        store(&ps->iFramesOut, iOut + n);
    }
    // The headers count what was written, so that the files read completely
    // whenever the run ends, closed or not.
    if (bWrote)
    {
        for (int j = 0; j < ps->iNumSignals; j++)
            TovixAlgCoreTvbWriterSync(ps->ppsBinaryWriter[j]);
        for (int c = 0; c < ps->iNumWavChannels; c++)
            TovixAlgCoreWavefileWriterSync(ps->ppsSalWavewriter[c]);
    }
    const int64_t iDropped = load(&ps->iDroppedFrames);
    // Warns only when the count has grown since the last warning. The number is the total of the
    // recording: after 5 dropped frames and then 2 more, the second warning says 7.
    if (iDropped > ps->iDroppedReported)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Recording: %lld frames dropped so far; writing to disk falls behind the processing.",
                             static_cast<long long>(iDropped));
        ps->iDroppedReported = iDropped;
    }
}

void finishTables(tTovixAlgCoreMeasrecRec* ps)
{
    // The last write job ends before the rest is written; its handle is only
    // looked at while it runs.
    if (TovixAlgCoreFlagLoad(&ps->bWriteBusy))
        TovixAlgCoreJobmanWait(ps->sWriteJob);
    // Runs on this thread only after the write job has ended, because two writers at once would
    // both advance iFramesOut and append the same frames twice. Without a signal table no files
    // were opened and nothing can be pending.
    if (ps->psSalSignals != nullptr)
        measrecRecWritePending(ps);
    // Has to follow the last write, since it releases the rings and writers that the write uses.
    ps->iFailedFiles = TovixAlgCoreMeasrecRecCloseFiles(ps);
}

// Takes bRequestPending for a request of the given kind: true when this
// call did (the caller then serves the request or releases it).
bool claimRequest(tRec* ps, T_INT iKind)
{
    // Test and set are one atomic step, so of two callers at the same time only one gets the
    // request. The claim is held until the job that serves the request has ended, not just until
    // the processing thread has seen it.
    if (!TovixAlgCoreFlagClaim(&ps->bRequestPending, 0, 1))
        return false;
    TovixAlgCoreFlagStore(&ps->iRequestServed, iKind);
    return true;
}

// The request has been served: the kind goes first, so that whoever takes
// bRequestPending next finds no stale kind behind it.
void releaseRequest(tRec* ps)
{
    TovixAlgCoreFlagStore(&ps->iRequestServed, TOVIX_MEASREC_REC_REQUEST_NONE);
    TovixAlgCoreFlagStore(&ps->bRequestPending, 0);
}

// A request of one kind waits behind one of the other kind being served:
// 0, or -1 when something else is served or a request already waits.
int queueBehind(tRec* ps, T_INT iKind, T_INT iServedKind)
{
    // There is one waiting place. A stop called while a start is being served waits and returns 0;
    // a second stop behind it returns -1, as does a start, because a start is being served
    // already.
    if (TovixAlgCoreFlagLoad(&ps->iRequestServed) != iServedKind ||
        !TovixAlgCoreFlagClaim(&ps->iRequestQueued, TOVIX_MEASREC_REC_REQUEST_NONE, iKind))
        return -1;
    return 0;
}

// The waiting request becomes the served one (processing thread, once the
// request before it has been served).  A stop whose start failed, or a start
// behind a stop that found nothing recording, has nothing left to do.
void takeQueuedRequest(tRec* ps)
{
    // If another request was claimed in the meantime, the waiting one stays in its place and is
    // tried again on a later frame.
    if (!TovixAlgCoreFlagClaim(&ps->bRequestPending, 0, 1))
        return;
    // Reads and empties the waiting place in one step, so a request queued at the same moment is
    // neither lost nor served twice.
    const T_INT iKind = __atomic_exchange_n(&ps->iRequestQueued, T_INT(TOVIX_MEASREC_REC_REQUEST_NONE),
                                            __ATOMIC_SEQ_CST);
    const bool bRecording = TovixAlgCoreFlagLoad(&ps->bRecording) != 0;
    if (iKind == TOVIX_MEASREC_REC_REQUEST_STOP && bRecording)
    {
        TovixAlgCoreFlagStore(&ps->iRequestServed, iKind);
        // Process has already tested its request flags when it gets here, so this flag, like the
        // start flag below, is acted on at its next call.
        TovixAlgCoreFlagStore(&ps->bStopRequest, 1);
    }
    else if (iKind == TOVIX_MEASREC_REC_REQUEST_START && !bRecording)
    {
        TovixAlgCoreFlagStore(&ps->iRequestServed, iKind);
        TovixAlgCoreFlagStore(&ps->bStartRequest, 1);
    }
    else
        releaseRequest(ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecRecGetType()
{
    return &kMeasrecRecType;
}

// ================================================================= module

tTovixAlgCoreMeasrecRec* TovixAlgCoreMeasrecRecInit(tTovixAlgCoreMemManagement* psParentMem,
                                                    tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                    tTovixAlgCoreMemManagement* psCoreMem)
{
    // Written as a negated comparison so that a NaN sample rate is turned down too.
    if (iFrameshift < 1 || !(fSampleRate >= 1.0f))
        return nullptr;
    tRec* ps = TovixAlgCoreModuleCreate<tRec>(&kMeasrecRecType, psParentMem, nullptr, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    ps->iWavFormat = 0;
    ps->iRingFrames = kRing;
    // Both lengths are in samples of one frame shift: with 8 ring frames and a shift of 64 the
    // ring length is 512 and the block length 256. The block length is what the write profiler is
    // set up with.
    ps->iRingLength = kRing * iFrameshift;
    ps->iBlockLength = ps->iRingLength / 2;
    ps->psAlgCore = psCore;
    // The walk over the internal signals starts at this context, not at the module's own, so
    // signals of other modules can be recorded.
    ps->psCoreMemManagement = psCoreMem;

    ps->psProfilerCopy = TovixAlgCoreProfilerInit(psParentProfiler, psMem, "Reccopy", "Recordings - Buffering",
                                                  iFrameshift, fSampleRate);
    if (ps->psProfilerCopy != nullptr)
        ps->psProfilerWrite = TovixAlgCoreProfilerInit(psParentProfiler, psMem, "Recwrite",
                                                       "Recordings - Write to disk", ps->iBlockLength, fSampleRate);
    if (ps->psProfilerCopy == nullptr || ps->psProfilerWrite == nullptr)
    {
        // What was made is left to the parent's teardown; this module never
        // becomes the current one.
        return nullptr;
    }

    // The selection below goes through the entries on the current module.
    gCurrent.store(ps);
    tTovixAlgCoreConfig* psIni = TovixAlgCoreConfigLoad("measrec.ini");
    // Without the file the defaults set above stay, and no signal is selected here.
    if (psIni != nullptr)
    {
        TovixAlgCoreParamTableRead(&kRecSettingsTable, ps, "", psIni, iFrameshift, fSampleRate);
        char pcText[TOVIX_CONFIG_TEXT_SIZE];
        // The keys are numbered from 0 without gaps, and the first missing one ends the list: with
        // bRecordInternalSignal0 and bRecordInternalSignal2 only the first is read. A signal that
        // is not found is reported and passed over, and the list goes on.
        for (int n = 0;; n++)
        {
            char pcKey[64];
            std::snprintf(pcKey, sizeof(pcKey), "bRecordInternalSignal%d", n);
            if (TovixAlgCoreConfigGetString("Recording", pcKey, pcText, psIni) != 0)
                break;
            if (TovixAlgCoreMeasrecRecSelectSignal(psMem, pcText, 1) != 0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Could not find internal signal for recording (%s)! See measrec.ini, %s.", pcText,
                                     pcKey);
                continue;
            }
            char pcWavKey[96];
            std::snprintf(pcWavKey, sizeof(pcWavKey), "%sToWavFormat", pcKey);
            T_BOOL bWav = 0;
            // The key is optional. When it is there, its value is applied either way, so a 0 takes
            // back a WAV selection. For signal 3 it is called bRecordInternalSignal3ToWavFormat.
            if (TovixAlgCoreConfigGetBool("Recording", pcWavKey, &bWav, psIni) == 0 &&
                TovixAlgCoreMeasrecRecSelectSignalWav(psMem, pcText, bWav) != 0)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Only time domain signals can be recorded to wav format! See measrec.ini, %s.",
                                     pcWavKey);
        }
        TovixAlgCoreConfigFree(psIni);
    }
    return ps;
}

int TovixAlgCoreMeasrecRecFree(tTovixAlgCoreMeasrecRec* ps)
{
    if (ps == nullptr)
        return 0;
    tTovixAlgCoreMeasrecRec* psExpected = ps;
    // Comes first, so that the entries that look up the current module no longer find this one
    // while it is being taken down.
    gCurrent.compare_exchange_strong(psExpected, nullptr);
    // A start or finishing job still being served ends first (its handle is
    // only looked at while it is pending).
    if (TovixAlgCoreFlagLoad(&ps->bRequestPending))
        TovixAlgCoreJobmanWait(ps->sServeJob);
    // A recording that was never finished is finished here, so its files are
    // complete and its tables go back before the context is torn down.
    if (ps->psSalSignals != nullptr)
    {
        // Nothing may be copied into the rings any more once the finish job, called directly here,
        // drains and frees them.
        TovixAlgCoreFlagStore(&ps->bRecording, 0);
        TovixAlgCoreMessage("A recording was still running when the recordings module was freed; it is finished now.",
                            TOVIX_MESSAGE_WARNING);
        TovixAlgCoreMeasrecRecFinishJob(ps, 0);
    }
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The profilers were made in the module's memory context, so they go before the module. If one
    // cannot be released, its error is returned and the module stays.
    int iResult = TovixAlgCoreProfilerDeinit(ps->psProfilerCopy, psMem);
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreProfilerDeinit(ps->psProfilerWrite, psMem);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kMeasrecRecType, ps);
}

void TovixAlgCoreMeasrecRecProcess(tTovixAlgCoreMeasrecRec* ps)
{
    // Called once per frame on the processing thread. Each call does one thing at most: hand over
    // a stop, hand over a start, or copy the frame. Opening, writing and closing files is left to
    // jobs, so that disk access does not hold up the processing. The frame on which a request is
    // handed over is not recorded.
    if (ps == nullptr)
        return;
    tTovixAlgCoreProfilerScope sProfileCopy(ps->psProfilerCopy);
    // A waiting request is taken up when this frame begins with the request
    // before it served and its job done; the frame itself is handled first,
    // as any frame on which no request is served.
    const bool bTakeQueued = TovixAlgCoreFlagLoad(&ps->iRequestQueued) != TOVIX_MEASREC_REC_REQUEST_NONE &&
                             !TovixAlgCoreFlagLoad(&ps->bRequestPending) &&
                             TovixAlgCoreJobmanIsDone(ps->sServeJob);
    // Read once, so that all branches below decide on the same state even if a start job sets the
    // flag in between.
    const T_BOOL bRecording = TovixAlgCoreFlagLoad(&ps->bRecording);
    if (bRecording && TovixAlgCoreFlagLoad(&ps->bStopRequest))
    {
        TovixAlgCoreFlagStore(&ps->bStopRequest, 0);
        TovixAlgCoreFlagStore(&ps->bStartRequest, 0);
        // Cleared before the job is added: from here no frame goes into the rings, which the job
        // empties and then frees. bRequestPending stays set until the job releases it.
        TovixAlgCoreFlagStore(&ps->bRecording, 0);
        ps->sServeJob = TovixAlgCoreJobmanAddJob(TovixAlgCoreMeasrecRecFinishJob, ps, 0, false);
    }
    else if (!bRecording && TovixAlgCoreFlagLoad(&ps->bStartRequest))
    {
        TovixAlgCoreFlagStore(&ps->bStartRequest, 0);
        // bRecording is set by the job once all files are open, so the frames until then are not
        // recorded.
        ps->sServeJob = TovixAlgCoreJobmanAddJob(TovixAlgCoreMeasrecRecStartJob, ps, 0, false);
    }
    else if (TovixAlgCoreFlagLoad(&ps->bActive) && bRecording)
    {
        if (TovixAlgCoreFieldLoad(&ps->bWaitForWriter))
        {
            // Nothing paces the frames: the writer sets the pace instead.
            while (load(&ps->iFramesIn, __ATOMIC_RELAXED) - load(&ps->iFramesOut) >= ps->iRingFrames)
            {
                if (!TovixAlgCoreFlagLoad(&ps->bWriteBusy))
                {
                    TovixAlgCoreFlagStore(&ps->bWriteBusy, 1);
                    ps->sWriteJob = TovixAlgCoreJobmanAddJob(TovixAlgCoreMeasrecRecWriteJob, ps, 0, false);
                }
                TovixAlgCoreJobmanWait(ps->sWriteJob);
            }
        }
        TovixAlgCoreMeasrecRecCopyFrame(ps);
        const int64_t iPending = load(&ps->iFramesIn, __ATOMIC_RELAXED) - load(&ps->iFramesOut);
        // At most one write job exists at a time. Frames that arrive while it runs are taken by
        // its own loop or by the next job, which keeps the order of frames in the files.
        if (iPending >= kBlock && !TovixAlgCoreFlagLoad(&ps->bWriteBusy))
        {
            // Set before the job is added, because the job clears it at its end. The other way
            // round, a quick job could clear it first, and the flag would then stay set and keep
            // any further write job from starting.
            TovixAlgCoreFlagStore(&ps->bWriteBusy, 1);
            ps->sWriteJob = TovixAlgCoreJobmanAddJob(TovixAlgCoreMeasrecRecWriteJob, ps, 0, false);
        }
        // The one frame has been handed to the ring, so the recording now asks itself to stop; the
        // next call of Process goes into the stop branch.
        if (TovixAlgCoreFlagLoad(&ps->bSingleFrame))
        {
            TovixAlgCoreFlagStore(&ps->bSingleFrame, 0);
            // The finish that follows is served like a requested stop: no new
            // request is taken until it has ended.
            TovixAlgCoreFlagStore(&ps->iRequestServed, TOVIX_MEASREC_REC_REQUEST_STOP);
            TovixAlgCoreFlagStore(&ps->bRequestPending, 1);
            TovixAlgCoreFlagStore(&ps->bStopRequest, 1);
        }
    }
    if (bTakeQueued)
        takeQueuedRequest(ps);
}

int TovixAlgCoreMeasrecRecStart(tTovixAlgCoreMeasrecRec* ps)
{
    // A result of 0 means that the request was accepted, not that recording has begun. The folder
    // and files are made later in a job, which can still fail; StartPending tells when that is
    // over and bRecording how it ended.
    if (ps == nullptr)
        return -1;
    if (!claimRequest(ps, TOVIX_MEASREC_REC_REQUEST_START))
        return queueBehind(ps, TOVIX_MEASREC_REC_REQUEST_START, TOVIX_MEASREC_REC_REQUEST_STOP);
    // Tested after the claim, when no other start or stop can be accepted between this test and
    // setting the flag.
    if (TovixAlgCoreFlagLoad(&ps->bRecording))
    {
        releaseRequest(ps);
        return -1;
    }
    TovixAlgCoreFlagStore(&ps->bStartRequest, 1);
    return 0;
}

int TovixAlgCoreMeasrecRecStartSingleFrame(tTovixAlgCoreMeasrecRec* ps)
{
    // Unlike a normal start this one never waits behind a stop. The recording state is tested
    // before the claim to turn down the usual case early, and again after it, because another
    // start may have been completed in between.
    if (ps == nullptr || TovixAlgCoreFlagLoad(&ps->bRecording) || !claimRequest(ps, TOVIX_MEASREC_REC_REQUEST_START))
        return -1;
    if (TovixAlgCoreFlagLoad(&ps->bRecording))
    {
        releaseRequest(ps);
        return -1;
    }
    // Set before the start flag, since the processing thread may act on the start as soon as it
    // sees it.
    TovixAlgCoreFlagStore(&ps->bSingleFrame, 1);
    TovixAlgCoreFlagStore(&ps->bStartRequest, 1);
    return 0;
}

int TovixAlgCoreMeasrecRecStop(tTovixAlgCoreMeasrecRec* ps)
{
    if (ps == nullptr)
        return -1;
    // A stop that comes while a start is being served waits until the start job has ended. If that
    // start failed, the stop is dropped without a further message.
    if (!claimRequest(ps, TOVIX_MEASREC_REC_REQUEST_STOP))
        return queueBehind(ps, TOVIX_MEASREC_REC_REQUEST_STOP, TOVIX_MEASREC_REC_REQUEST_START);
    if (!TovixAlgCoreFlagLoad(&ps->bRecording))
    {
        releaseRequest(ps);
        return -1;
    }
    TovixAlgCoreFlagStore(&ps->bStopRequest, 1);
    return 0;
}

int TovixAlgCoreMeasrecRecStartNow(tTovixAlgCoreMeasrecRec* ps)
{
    if (ps == nullptr || TovixAlgCoreFlagLoad(&ps->bRecording) || !claimRequest(ps, TOVIX_MEASREC_REC_REQUEST_START))
        return -1;
    // Runs the start job on the calling thread, so the files are open, or the start has failed,
    // when this returns. The job releases the request itself, and its outcome can only be read
    // from bRecording.
    TovixAlgCoreMeasrecRecStartJob(ps, 0);
    return TovixAlgCoreFlagLoad(&ps->bRecording) ? 0 : -1;
}

bool TovixAlgCoreMeasrecRecBusy(const tTovixAlgCoreMeasrecRec* ps)
{
    // Covers a request from its acceptance to the end of its job, including one that waits. A
    // recording that is simply running does not count as busy.
    return ps != nullptr &&
           (TovixAlgCoreFlagLoad(&ps->bRequestPending) || TovixAlgCoreFlagLoad(&ps->bStartRequest) ||
            TovixAlgCoreFlagLoad(&ps->bStopRequest) ||
            TovixAlgCoreFlagLoad(&ps->iRequestQueued) != TOVIX_MEASREC_REC_REQUEST_NONE);
}

bool TovixAlgCoreMeasrecRecStartPending(const tTovixAlgCoreMeasrecRec* ps)
{
    // Covers a start in all its stages: flagged, being served, or waiting behind a stop. It turns
    // false when the start job ends, whether recording began or not.
    return ps != nullptr && (TovixAlgCoreFlagLoad(&ps->bStartRequest) ||
                             TovixAlgCoreFlagLoad(&ps->iRequestServed) == TOVIX_MEASREC_REC_REQUEST_START ||
                             TovixAlgCoreFlagLoad(&ps->iRequestQueued) == TOVIX_MEASREC_REC_REQUEST_START);
}

// ===================================================== current-module entries

tTovixAlgCoreMeasrecRec* TovixAlgCoreMeasrecRecGetCurrent()
{
    return gCurrent.load();
}

int TovixAlgCoreMeasrecRecRequestStart()
{
    // Loaded once, so that the test and the call use the same module even if the current one
    // changes in between.
    tTovixAlgCoreMeasrecRec* ps = gCurrent.load();
    return ps ? TovixAlgCoreMeasrecRecStart(ps) : -2;
}

int TovixAlgCoreMeasrecRecRequestStop()
{
    tTovixAlgCoreMeasrecRec* ps = gCurrent.load();
    return ps ? TovixAlgCoreMeasrecRecStop(ps) : -2;
}

int TovixAlgCoreMeasrecRecSelectSignal(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, int bFlag)
{
    tTovixAlgCoreMeasrecRec* ps = gCurrent.load();
    // The tables of a running recording are built from the selection at its start, so the
    // selection cannot be changed while it runs.
    if (ps == nullptr || TovixAlgCoreFlagLoad(&ps->bRecording) || pcPath == nullptr)
        return -1;
    tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindSignal(psMem, pcPath);
    if (e == nullptr || !TovixAlgCoreSalHasAccess(e, TOVIX_SAL_ACCESS_RECORD))
        return -1;
    return TovixAlgCoreSalSelectForRecording(e, bFlag ? 1 : 0);
}

int TovixAlgCoreMeasrecRecSelectSignalWav(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, int bFlag)
{
    tTovixAlgCoreMeasrecRec* ps = gCurrent.load();
    if (ps == nullptr || TovixAlgCoreFlagLoad(&ps->bRecording) || pcPath == nullptr)
        return -1;
    tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindSignal(psMem, pcPath);
    // Marking a signal for WAV does not record it: OpenFiles looks at the recording selection
    // first, so both have to be set.
    if (e == nullptr || !TovixAlgCoreSalHasAccess(e, TOVIX_SAL_ACCESS_RECORD) || e->iDomain != TOVIX_SAL_DOMAIN_TIME)
        return -1;
    return TovixAlgCoreSalSelectForWav(e, bFlag ? 1 : 0);
}

namespace
{
int copyText(char* pcOut, const char* pcIn, int iLength)
{
    if (pcOut == nullptr || pcIn == nullptr || iLength < 0)
        return -1;
    // pcOut must have TOVIX_TEXT_SIZE bytes. Longer text is cut and still returns 0. The input
    // need not be terminated if iLength is its true length; with iLength = 100 and "abc" three
    // characters are copied, and with 0 the text becomes empty.
    int n = iLength < TOVIX_TEXT_SIZE - 1 ? iLength : TOVIX_TEXT_SIZE - 1;
    for (int i = 0; i < n; i++)
    {
        if (pcIn[i] == '\0')
        {
            n = i;
            break;
        }
    }
    std::memcpy(pcOut, pcIn, static_cast<size_t>(n));
    pcOut[n] = '\0';
    return 0;
}
}  // namespace

int TovixAlgCoreMeasrecRecSetFolderName(const char* pcName, int iLength)
{
    tTovixAlgCoreMeasrecRec* ps = gCurrent.load();
    // The name is only stored here. It is checked when a recording starts, and an empty one gives
    // a folder named after the date and time.
    return ps ? copyText(ps->pcFolderName, pcName, iLength) : -1;
}

int TovixAlgCoreMeasrecSetRecordingsPath(const char* pcPath, int iLength)
{
    return copyText(TovixAlgCoreGetGlobals()->pcRecordingsPath, pcPath, iLength);
}

// =================================================================== jobs

void TovixAlgCoreMeasrecRecStartJob(void* pvModule, int)
{
    tTovixAlgCoreMeasrecRec* ps = static_cast<tTovixAlgCoreMeasrecRec*>(pvModule);
    bool bStarted = false;
    if (createFreshFolder(ps) == 0)
    {
        if (TovixAlgCoreMeasrecRecOpenFiles(ps) == 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Recording started. Using %d internal signals.", ps->iNumSignals);
            TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Recording to %s", ps->pcRecordingPath);
            // Kept apart because a later start that fails can empty pcRecordingPath, while the
            // messages at the end of a recording still need the folder.
            std::memcpy(ps->pcLastRecordingPath, ps->pcRecordingPath, sizeof(ps->pcLastRecordingPath));
            // The counters and the write state are reset before bRecording is set below, because
            // the processing thread copies frames as soon as it sees that flag.
            store(&ps->iFramesIn, 0);
            store(&ps->iFramesOut, 0);
            store(&ps->iDroppedFrames, 0);
            ps->iDroppedReported = 0;
            ps->iFailedFiles = 0;
            ps->sWriteJob = tTovixAlgCoreJob{nullptr, 0};
            TovixAlgCoreFlagStore(&ps->bWriteBusy, 0);
            // A start that follows a failed one records again.
            TovixAlgCoreFlagStore(&ps->bActive, 1);
            TovixAlgCoreFlagStore(&ps->bRecording, 1);
            bStarted = true;
        }
        else
        {
            TovixAlgCoreMessage("Could not start recording!", TOVIX_MESSAGE_ERROR);
            // OpenFiles returns at its first error and leaves what it has made so far; this
            // releases it, including the writers that are already open.
            TovixAlgCoreMeasrecRecCloseFiles(ps);
        }
    }
    if (!bStarted)
    {
        TovixAlgCoreFlagStore(&ps->bRecording, 0);
        TovixAlgCoreMessage("Failed to start recording.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreFlagStore(&ps->bActive, 0);
        TovixAlgCoreFlagStore(&ps->bStopRequest, 0);
        TovixAlgCoreFlagStore(&ps->bStartRequest, 0);
        // Left set, this flag would end the next normal recording after one frame.
        TovixAlgCoreFlagStore(&ps->bSingleFrame, 0);
    }
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    // Comes last on both paths. After it a new request can be claimed, and a stop that waited for
    // this start can be taken up.
    releaseRequest(ps);
}

void TovixAlgCoreMeasrecRecWriteJob(void* pvModule, int)
{
    tTovixAlgCoreMeasrecRec* ps = static_cast<tTovixAlgCoreMeasrecRec*>(pvModule);
    // An optional hook that runs before each write job and outside the measured time.
    if (ps->pfWriteHook != nullptr)
        ps->pfWriteHook(ps->pvWriteHookContext);
    tTovixAlgCoreProfilerScope sProfileWrite(ps->psProfilerWrite);
    measrecRecWritePending(ps);
    // The measurement ends before the busy flag is cleared, because after that the next write job
    // may begin and use the same profiler.
    sProfileWrite.Stop();
    TovixAlgCoreFlagStore(&ps->bWriteBusy, 0);
}

void TovixAlgCoreMeasrecRecFinishJob(void* pvModule, int)
{
    tTovixAlgCoreMeasrecRec* ps = static_cast<tTovixAlgCoreMeasrecRec*>(pvModule);
    // Noted before the tables are released, for the message at the end.
    const int iNumSignals = ps->iNumSignals;
    finishTables(ps);
    // Final by now: bRecording was cleared before this job was handed out, so no frame is copied
    // or dropped any more.
    const int64_t iDropped = load(&ps->iDroppedFrames);
    if (iDropped > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Recording lost %lld frames: writing to disk fell behind the processing. The files in "
                             "%s have gaps.",
                             static_cast<long long>(iDropped), ps->pcLastRecordingPath);
    if (ps->iFailedFiles > 0 || iDropped > 0)
        TovixAlgCoreMessage("Recording ended with errors.", TOVIX_MESSAGE_WARNING);
    else
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Finished recording of %d internal signals.", iNumSignals);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Recorded files are in %s", ps->pcLastRecordingPath);
    }
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    // After this the module can be claimed for a new recording, so nothing of the old one may be
    // touched behind it.
    releaseRequest(ps);
}

int TovixAlgCoreMeasrecRecOpenFiles(tTovixAlgCoreMeasrecRec* ps)
{
    // Works in two passes over all entries: the first counts signals, WAV entries and WAV files,
    // the second fills the tables allocated from these counts. A nonzero result can leave tables,
    // rings and open writers behind, which the caller has to release with CloseFiles.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    ps->iNumSignals = 0;
    ps->iNumWavSignals = 0;
    ps->iNumWavChannels = 0;
    ps->iMaxNumDims = 0;
    int aiDims[TOVIX_MEASREC_REC_MAX_DIMS + 1];
    for (tTovixAlgCoreMemManagement* m = firstContext(ps); m; m = TovixAlgCoreMemmanGetNext(m))
    {
        for (tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(m); e; e = e->psNext)
        {
            // Taken over all entries, whether they are selected or not.
            if (e->iNumDims > ps->iMaxNumDims)
                ps->iMaxNumDims = e->iNumDims;
            if (!TovixAlgCoreSalIsSelectedForRecording(e))
                continue;
            if (!recordable(e))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "The internal signal %s has more than %d dimensions and is not recorded.",
                                     e->pcName, TOVIX_MEASREC_REC_MAX_DIMS);
                continue;
            }
            ps->iNumSignals++;
            if (wavable(e))
            {
                const int n = frameDims(e, aiDims);
                int iRows = 1;
                // Each row along the last dimension gets its own WAV file. An entry [2][3][64] has
                // 2 * 3 = 6 rows; an entry of one dimension or a scalar has one.
                for (int k = 0; k < n - 1; k++)
                    iRows *= aiDims[k];
                ps->iNumWavSignals++;
                ps->iNumWavChannels += iRows;
            }
        }
    }
    const int S = ps->iNumSignals;
    int r = 0;
    // The table sizes are calculated from the counts of the first pass, so the tables cannot be
    // allocated earlier.
    if (TovixAlgCoreModuleAllocArrays(&kMeasrecRecType, ps) != 0)
        return 1;

    // Read once, so that all files of a recording have the same format even if the setting changes
    // meanwhile. Any value but 1 gives 0.
    const int iFormat = TovixAlgCoreFieldLoad(&ps->iWavFormat) == 1 ? 1 : 0;
    int j = 0;
    int w = 0;
    int c = 0;
    // The limit j < S keeps the second pass within the tables even if more entries are selected by
    // now than the first pass counted.
    for (tTovixAlgCoreMemManagement* m = firstContext(ps); m && j < S; m = TovixAlgCoreMemmanGetNext(m))
    {
        for (tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(m); e && j < S; e = e->psNext)
        {
            if (!TovixAlgCoreSalIsSelectedForRecording(e) || !recordable(e))
                continue;
            ps->psSalSignals[j] = e;
            const int n = frameDims(e, aiDims);
            ps->piNumDims[j] = n;
            // In bytes: a last dimension of 64 with 4-byte elements gives 256.
            ps->piRowLength[j] = aiDims[n - 1] * e->iElementSize;
            int iRows = 1;
            for (int k = 0; k < n - 1; k++)
                iRows *= aiDims[k];
            ps->piNumRows[j] = iRows;
            int aiRing[TOVIX_MEASREC_REC_MAX_DIMS + 1];
            const int iRingDims = ringDims(ps, j, aiRing);
            // Rings are not booked in the module's context.
            if ((r = TovixAlgCoreMemmanAllocND(&ps->ppvSalBuffer[j], "pvSalBuffer", nullptr, e->iElementSize,
                                               iRingDims, aiRing)) != 0)
                return r;
            char pcBase[TOVIX_TEXT_SIZE];
            TovixAlgCoreMeasrecRecFileBaseName(ps, j, pcBase, sizeof(pcBase));
            char pcFile[2 * TOVIX_TEXT_SIZE + 8];
            // pcRecordingPath ends with '/', so the file name follows directly.
            std::snprintf(pcFile, sizeof(pcFile), "%s%s.tvb", ps->pcRecordingPath, pcBase);
            int aiFile[TOVIX_MEASREC_REC_MAX_DIMS + 1];
            // The leading dimension counts the frames, and none has been written yet.
            aiFile[0] = 0;
            for (int k = 0; k < n; k++)
                aiFile[k + 1] = aiDims[k];
            ps->ppsBinaryWriter[j] =
                TovixAlgCoreTvbWriterOpen(pcFile, psMem, n + 1, e->iDataType, e->iElementSize, aiFile, nullptr);
            if (ps->ppsBinaryWriter[j] == nullptr)
                return 1;
            if (wavable(e))
            {
                // Holds the index of the signal, not a number of channels; the writer and
                // CopyFrame compare it with j to find the WAV entries.
                ps->piSalWavBufferChannels[w] = j;
                ps->piSalWavBufferLengths[w] = aiDims[n - 1] * ps->iRingFrames;
                ps->piSalWavBufferDim[w] = iRows;
                for (int row = 0; row < iRows; row++, c++)
                {
                    char pcName[2 * TOVIX_TEXT_SIZE];
                    // File names by example: one dimension gives "x.wav", and row 1 of two
                    // dimensions gives "x_1_ch_1.wav". For 2 x 3 x N, row 4 has the indices 1 and
                    // 1 and gives "x_1_1_ch_4.wav".
                    if (n == 1)
                        std::snprintf(pcName, sizeof(pcName), "%s.wav", pcBase);
                    else if (n == 2)
                        std::snprintf(pcName, sizeof(pcName), "%s_%d_ch_%d.wav", pcBase, row, row);
                    else
                    {
                        // Leading indices of the row, then its running number.
                        int iLen = std::snprintf(pcName, sizeof(pcName), "%s", pcBase);
                        int iRest = row;
                        int aiIndex[TOVIX_MEASREC_REC_MAX_DIMS];
                        for (int k = n - 2; k >= 0; k--)
                        {
                            aiIndex[k] = iRest % aiDims[k];
                            iRest /= aiDims[k];
                        }
                        for (int k = 0; k < n - 1; k++)
                            iLen += std::snprintf(pcName + iLen, sizeof(pcName) - static_cast<size_t>(iLen), "_%d",
                                                  aiIndex[k]);
                        std::snprintf(pcName + iLen, sizeof(pcName) - static_cast<size_t>(iLen), "_ch_%d.wav", row);
                    }
                    ps->ppsSalWavewriter[c] = TovixAlgCoreWavefileWriterOpen(
                        ps->pcRecordingPath, pcName, psMem, static_cast<int>(e->fSampleRate), 1, iFormat);
                    if (ps->ppsSalWavewriter[c] == nullptr)
                        return 1;
                }
                w++;
            }
            j++;
        }
    }
    // Has to come last, because its size is the longest of the WAV lengths that were filled in
    // just above.
    return TovixAlgCoreModuleAllocArray(&kMeasrecRecType, ps, "pfSalWavTmpBuffer") != 0 ? 1 : 0;
}

int TovixAlgCoreMeasrecRecCloseFiles(tTovixAlgCoreMeasrecRec* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int S = ps->iNumSignals;
    const int W = ps->iNumWavSignals;
    const int C = ps->iNumWavChannels;
    int iFailed = 0;
    // Also called after a failed start, when only part of the tables, rings and writers exists;
    // each is therefore tested before it is used.
    for (int j = 0; j < S && ps->psSalSignals != nullptr; j++)
    {
        if (ps->ppsBinaryWriter != nullptr && ps->ppsBinaryWriter[j] != nullptr)
        {
            tTovixAlgCoreTvbFileInfo* pw = ps->ppsBinaryWriter[j];
            char pcName[TOVIX_TEXT_SIZE];
            // The name is copied because the writer's data must not be used after the close, and
            // the message below needs it.
            std::memcpy(pcName, pw->pcFileName, sizeof(pcName));
            // An error from earlier writes is kept in the writer and has to be read before the
            // close; either error makes the file count as incomplete once.
            const int iBefore = TovixAlgCoreTvbGetError(pw);
            const int iClose = TovixAlgCoreTvbWriterClose(pw, psMem);
            ps->ppsBinaryWriter[j] = nullptr;
            if (iBefore != 0 || iClose != 0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The recording file %s is incomplete.", pcName);
                iFailed++;
            }
        }
        if (ps->ppvSalBuffer != nullptr && ps->ppvSalBuffer[j] != nullptr && ps->psSalSignals[j] != nullptr)
        {
            int aiRing[TOVIX_MEASREC_REC_MAX_DIMS + 1];
            // Needs the signal table to find the dimensions, so the rings are freed before the
            // tables.
            const int iRingDims = ringDims(ps, j, aiRing);
            TovixAlgCoreMemmanFreeND(&ps->ppvSalBuffer[j], nullptr, ps->psSalSignals[j]->iElementSize, iRingDims,
                                     aiRing);
        }
    }
    for (int c = 0; c < C && ps->ppsSalWavewriter != nullptr; c++)
    {
        tTovixAlgCoreWavefileWriterInfo* pw = ps->ppsSalWavewriter[c];
        if (pw == nullptr)
            continue;
        char pcName[TOVIX_TEXT_SIZE];
        std::memcpy(pcName, pw->pcFileName, sizeof(pcName));
        const int iBefore = pw->iStatus;
        const int iClose = TovixAlgCoreWavefileWriterClose(pw, psMem);
        ps->ppsSalWavewriter[c] = nullptr;
        if (iBefore != 0 || iClose != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The recording file %s is incomplete.", pcName);
            iFailed++;
        }
    }
    // The WAV rings: lengths per WAV entry, rows after rows.
    if (ps->ppfSalWavBuffer != nullptr && ps->piSalWavBufferLengths != nullptr && ps->piSalWavBufferDim != nullptr)
    {
        int c = 0;
        for (int w = 0; w < W; w++)
            for (int r = 0; r < ps->piSalWavBufferDim[w] && c < C; r++, c++)
                if (ps->ppfSalWavBuffer[c] != nullptr)
                    TovixAlgCoreMemmanFree1D(&ps->ppfSalWavBuffer[c], ps->piSalWavBufferLengths[w],
                                             static_cast<int>(sizeof(float)), psMem);
    }
    // The tables go last, since the loops above read their pointers and counts from them.
    TovixAlgCoreModuleFreeArrays(&kMeasrecRecType, ps);
    return iFailed;
}

void TovixAlgCoreMeasrecRecCopyFrame(tTovixAlgCoreMeasrecRec* ps)
{
    // Only the processing thread advances iFramesIn during a recording, so its own counter can be
    // read relaxed.
    const int64_t iIn = load(&ps->iFramesIn, __ATOMIC_RELAXED);
    // The counters run on without wrapping at the ring, so their difference is the number of
    // frames not yet written. With 8 ring frames, iIn = 13 and iOut = 5, the ring is full. A
    // dropped frame does not advance iFramesIn, so the next one takes its place and the files
    // simply miss it.
    if (iIn - load(&ps->iFramesOut) >= ps->iRingFrames)
    {
        // The slot still holds a frame that is not on disk: nothing is
        // overwritten; the frame is counted as lost.
        __atomic_fetch_add(&ps->iDroppedFrames, 1, __ATOMIC_RELAXED);
        return;
    }
    const int s = static_cast<int>(iIn % ps->iRingFrames);
    int w = 0;
    int aiDims[TOVIX_MEASREC_REC_MAX_DIMS];
    for (int j = 0; j < ps->iNumSignals; j++)
    {
        const tTovixAlgCoreSalEntry* e = ps->psSalSignals[j];
        const int n = ps->piNumDims[j];
        if (e->iNumDims <= 0)
            aiDims[0] = 1;
        else
            for (int k = 0; k < n; k++)
                aiDims[k] = e->piDims[k];
        // The first level of the ring's pointers selects the slot; what lies behind it has the
        // shape of the entry's own data.
        void* pvSlot = static_cast<void**>(ps->ppvSalBuffer[j])[s];
        const bool bWav = w < ps->iNumWavSignals && ps->piSalWavBufferChannels[w] == j;
        const int iLast = aiDims[n - 1];
        const int iRowBytes = ps->piRowLength[j];
        const int iRows = ps->piNumRows[j];
        if (n == 1)
            std::memcpy(pvSlot, e->pvData, static_cast<size_t>(iRowBytes));
        else if (n == 2)
        {
            // Gives the same rows as rowOf, but reads the pointer tables directly. Rows are copied
            // one at a time because each is reached through its own pointer and need not lie next
            // to the one before.
            char* const* ppcSrc = static_cast<char* const*>(e->pvData);
            char* const* ppcDst = static_cast<char* const*>(pvSlot);
            for (int r = 0; r < iRows; r++)
                std::memcpy(ppcDst[r], ppcSrc[r], static_cast<size_t>(iRowBytes));
        }
        else
            for (int r = 0; r < iRows; r++)
                std::memcpy(rowOf(pvSlot, aiDims, n, r), rowOf(e->pvData, aiDims, n, r),
                            static_cast<size_t>(iRowBytes));
        ps->piSalBufferOffset[j] = (s + 1) % ps->iRingFrames;
        if (bWav)
        {
            // Next position in samples. With 8 ring frames, a row of 64 and s = 7 this is 512 %
            // 512 = 0, the start of the ring again.
            ps->piSalWavBufferOffset[w] = ((s + 1) * iLast) % ps->piSalWavBufferLengths[w];
            w++;
        }
    }
    ps->iWritePos = (ps->iWritePos + ps->iFrameshift) % (ps->iRingLength > 0 ? ps->iRingLength : 1);
    // Comes last: with this the writer may read the slot, so every signal has to be copied by now.
    store(&ps->iFramesIn, iIn + 1);
}

void TovixAlgCoreMeasrecRecFileBaseName(const tTovixAlgCoreMeasrecRec* ps, int j, char* pcOut, int iSize)
{
    const tTovixAlgCoreSalEntry* e = ps->psSalSignals[j];
    // appendSafe looks for the end of the text, so the buffer has to hold an empty one first.
    pcOut[0] = '\0';
    appendSafe(pcOut, iSize, "internal_");
    appendSafe(pcOut, iSize, e->pcName);
    int iSameName = 0;
    int iSameContext = 0;
    const tTovixAlgCoreMemManagement* psOwn = contextOf(ps, e);
    // Only the signals before j are compared, so the first of a name keeps the plain form. With
    // three signals "gain", the first becomes "internal_gain", one in another module
    // "internal_gain_" and its module path, and a second one in that module gets "_2" behind the
    // path.
    for (int i = 0; i < j; i++)
    {
        const tTovixAlgCoreSalEntry* x = ps->psSalSignals[i];
        if (std::strcmp(x->pcName, e->pcName) != 0)
            continue;
        iSameName++;
        if (contextOf(ps, x) == psOwn)
            iSameContext++;
    }
    if (iSameName == 0)
        return;
    // Equal names in different modules: the module's path tells them apart.
    char pcPath[TOVIX_TEXT_SIZE];
    // The path goes through appendSafe as well, so its separators become '_' and the result stays
    // a single file name.
    TovixAlgCoreMemmanGetModulePath(psOwn, pcPath, sizeof(pcPath));
    appendSafe(pcOut, iSize, "_");
    appendSafe(pcOut, iSize, pcPath);
    if (iSameContext > 0)
    {
        char pcNumber[16];
        std::snprintf(pcNumber, sizeof(pcNumber), "_%d", iSameContext + 1);
        appendSafe(pcOut, iSize, pcNumber);
    }
}
