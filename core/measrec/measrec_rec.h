#ifndef TOVIX_CORE_MEASREC_MEASREC_REC_H
#define TOVIX_CORE_MEASREC_MEASREC_REC_H

// Recordings of internal signals.
//
// Every signal-abstraction-layer entry whose recording bit is set is written,
// frame by frame while processing runs, to a binary data file of its own
// ("internal_<name>.tvb", one record per frame); a time-domain entry whose WAV
// bit is set as well is also written as one mono WAV file per row.  The
// processing thread only copies each frame into rings of 256 frames; the
// files are opened, written and closed by jobs on the job pool.
//
// One instance exists at a time and is the process-wide current recordings
// module; the plain entries (RequestStart, RequestStop, SelectSignal ...) act
// on it, so that other core modules need no pointer to it.
//
// Threads and ownership:
//  - the processing thread runs TovixAlgCoreMeasrecRecProcess (the copy and
//    the request service) and is the only writer of the ring slots and of
//    iFramesIn;
//  - the jobs of one recording (start, writes, finish) never run at the same
//    time: a write job is submitted only while none is queued or running
//    (bWriteBusy), the finishing job waits for the last one, and a request
//    stays pending (bRequestPending) from its acceptance until the job that
//    serves it has ended, also for a single-frame recording;
//  - one request may wait behind the one being served: a stop asked for
//    while a start is being served, or a start while a stop is
//    (iRequestQueued).  The processing thread takes it up at the first frame
//    that finds the served job done (TovixAlgCoreJobmanIsDone), after that
//    frame's own work, and never waits for it; so a recording whose stop came
//    before its start job ran still opens, records the frame that finds it
//    started, and closes complete.  A queued stop whose start failed is
//    dropped;
//  - the request and state bytes are read and written with sequentially
//    consistent atomic accesses (TovixAlgCoreFlagLoad / ...Store of shared_field.h);
//  - a frame that finds its ring full is not copied (nothing is overwritten):
//    it is counted in iDroppedFrames, reported by the next write job and at
//    the end of the recording, and such a recording ends "with errors";
//    unless bWaitForWriter is set (no device paces the frames), when the
//    processing thread waits for the writer instead.
//
// Tables of a recording live from its start job to its finishing job, in the
// module's memory context; the per-entry rings are allocated without a
// context.

#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"

struct tTovixAlgCore;
struct tTovixAlgCoreSalEntry;
struct tTovixAlgCoreTvbFileInfo;
struct tTovixAlgCoreWavefileWriterInfo;

enum
{
    // The request being served or queued (iRequestServed, iRequestQueued).
    TOVIX_MEASREC_REC_REQUEST_NONE = 0,
    TOVIX_MEASREC_REC_REQUEST_START = 1,
    TOVIX_MEASREC_REC_REQUEST_STOP = 2,
    TOVIX_MEASREC_REC_RING_FRAMES = 256,  // frame slots per ring
    TOVIX_MEASREC_REC_BLOCK_FRAMES = 128, // frames a write job takes at most per pass
    TOVIX_MEASREC_REC_MAX_DIMS = 5        // dimensions of a recordable entry (the ring adds one)
};

typedef struct tTovixAlgCoreMeasrecRec
{
    T_BOOL bActive;          // frames are copied only while set; cleared by a failed start, set by a good one
    T_BOOL bStartRequest;    // a start was requested and not yet served
    T_BOOL bStopRequest;     // a stop was requested and not yet served
    T_BOOL bSingleFrame;     // the pending start records one frame
    T_BOOL bRecording;       // the files are open and frames are recorded
    T_BOOL bRequestPending;  // a request is being served; further requests are refused
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iRingLength;       // iRingFrames * iFrameshift samples
    T_INT iBlockLength;      // iRingLength / 2
    T_INT iWritePos;         // in samples, 0 <= iWritePos < iRingLength
    T_BOOL bStartAutomatically;  // read by the recording tab (and the start-up job)
    T_INT iNumSignals;       // recorded entries of the running recording
    T_INT iNumWavSignals;    // of those, entries also written as WAV
    T_INT iNumWavChannels;   // WAV files over all WAV entries
    T_INT iRingFrames;       // 256
    int* piSalBufferOffset;        // [iNumSignals] next slot to fill
    int* piSalBufferOffsetOut;     // [iNumSignals] next slot to write to disk
    int* piSalWavBufferChannels;   // [iNumWavSignals] index of the WAV entry in psSalSignals
    int* piSalWavBufferDim;        // [iNumWavSignals] rows (WAV files) of the entry
    int* piSalWavBufferOffset;     // [iNumWavSignals] next sample to fill
    int* piSalWavBufferOffsetOut;  // [iNumWavSignals] next sample to write
    int* piSalWavBufferLengths;    // [iNumWavSignals] last dimension * iRingFrames
    T_INT iMaxNumDims;             // most dimensions of any entry searched
    int* piDimSize;                // [TOVIX_MEASREC_REC_MAX_DIMS + 1] odometer of the frame copy
    char pcRecordingPath[TOVIX_TEXT_SIZE];  // folder of the running recording, absolute, ends with '/'
    char pcFolderName[TOVIX_TEXT_SIZE];     // requested folder; empty: "rec_" with date and time
    T_BOOL bCamRecorderEnabled;    // kept and written back only
    T_INT iWavFormat;              // 0 16-bit PCM, 1 32-bit IEEE float; read when a recording starts
    tTovixAlgCoreSalEntry** psSalSignals;  // [iNumSignals] recorded entries, in recording order
    void** ppvSalBuffer;           // [iNumSignals] ring [iRingFrames][d1]...[dn] per entry
    float** ppfSalWavBuffer;       // [iNumWavChannels] kept empty: the write jobs gather WAV rows from the frame rings
    float* pfSalWavTmpBuffer;      // gather buffer: iRingFrames x the longest WAV row
    tTovixAlgCoreMemManagement* psMemManagement;  // "Rec", "Recordings"
    tTovixAlgCoreProfiler* psProfilerCopy;        // "Reccopy"
    tTovixAlgCoreProfiler* psProfilerWrite;       // "Recwrite"
    tTovixAlgCore* psAlgCore;      // the core's main record (not read here)
    tTovixAlgCoreMemManagement* psCoreMemManagement;  // "Algcore": the search for recorded entries starts here
    tTovixAlgCoreTvbFileInfo** ppsBinaryWriter;        // [iNumSignals]
    tTovixAlgCoreWavefileWriterInfo** ppsSalWavewriter; // [iNumWavChannels]

    // Hand-over between the processing thread and the jobs (atomic accesses).
    int64_t iFramesIn;       // frames copied into the rings (processing thread)
    int64_t iFramesOut;      // frames written to the files (jobs)
    int64_t iDroppedFrames;  // frames not copied because the rings were full
    int64_t iDroppedReported;  // drops already reported (jobs)
    T_BOOL bWriteBusy;       // a write job is queued or running
    tTovixAlgCoreJob sWriteJob;  // the last write job (read by the finishing job)
    tTovixAlgCoreJob sServeJob;  // the last start or finishing job (waited for by the free)
    int* piNumDims;          // [iNumSignals] dimensions of each entry's frame (scalars as [1])
    int* piRowLength;        // [iNumSignals] bytes of one row
    int* piNumRows;          // [iNumSignals] rows of one frame
    // Set by the I/O layer when no device paces the frames (the file master):
    // a frame that finds the ring full then waits for the writer instead of
    // being dropped, so a run faster than real time records every frame.
    T_BOOL bWaitForWriter;
    T_INT iFailedFiles;      // files of the last recording that could not be written completely
    // Request hand-over (atomic accesses): the kind of request held by
    // bRequestPending (set by whoever took bRequestPending, cleared just
    // before it is released), and the one request waiting behind it.
    T_INT iRequestServed;
    T_INT iRequestQueued;
    char pcLastRecordingPath[TOVIX_TEXT_SIZE];  // folder of the last recording that ran (for callers' reports)

    // Test hook: run by every write job before it writes (a test blocks it to
    // make the writing fall behind).  Null in the program.
    void (*pfWriteHook)(void* pvContext);
    void* pvWriteHookContext;
} tTovixAlgCoreMeasrecRec;


// ------------------------------------------------------------------ module

// Creates the module under the parent context and profiler record with the
// core's frame shift, sample rate and context (the core's top passes them
// from its main record) and reads measrec.ini.  Null on failure (then it is
// not the current module).
// The recordings' module type (its parameter table: the recording keys of
// measrec.ini).
const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecRecGetType();
tTovixAlgCoreMeasrecRec* TovixAlgCoreMeasrecRecInit(tTovixAlgCoreMemManagement* psParentMem,
                                                    tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                    tTovixAlgCoreMemManagement* psCoreMem);
// 0 or the error of a profiler removal.  A recording whose tables are still
// open is closed first.
int TovixAlgCoreMeasrecRecFree(tTovixAlgCoreMeasrecRec* ps);
// Per-frame step (processing thread), after the core's process function,
// the output mapping and the plot capture of a frame.
void TovixAlgCoreMeasrecRecProcess(tTovixAlgCoreMeasrecRec* ps);
// 0, or -1 while recording or while a start is being served or queued.  A
// start asked for while a stop is being served is queued behind it (0).
int TovixAlgCoreMeasrecRecStart(tTovixAlgCoreMeasrecRec* ps);
// As the start, but never queued.
int TovixAlgCoreMeasrecRecStartSingleFrame(tTovixAlgCoreMeasrecRec* ps);
// 0, or -1 while neither recording nor starting, or while a stop is being
// served or queued.  A stop asked for while a start is being served (its job
// not yet submitted, queued or running) is queued behind it (0).
int TovixAlgCoreMeasrecRecStop(tTovixAlgCoreMeasrecRec* ps);
// Serves a start at once on the calling thread (never the processing thread)
// before processing runs, so that the first processed frame is recorded:
// 0 when the recording runs, -1 when a request was pending or the start
// failed.  The start-up job uses it for "StartAutomatically".
int TovixAlgCoreMeasrecRecStartNow(tTovixAlgCoreMeasrecRec* ps);
// True while a start, stop or finish is still being served or queued.
bool TovixAlgCoreMeasrecRecBusy(const tTovixAlgCoreMeasrecRec* ps);
// True from the acceptance of a start (a queued one too) until its start job
// has ended: until then the job may still read the recordings path and the
// folder name, which the requester must leave as they were.
bool TovixAlgCoreMeasrecRecStartPending(const tTovixAlgCoreMeasrecRec* ps);

// --------------------------------------------- entries on the current module

tTovixAlgCoreMeasrecRec* TovixAlgCoreMeasrecRecGetCurrent();
int TovixAlgCoreMeasrecRecRequestStart();
int TovixAlgCoreMeasrecRecRequestStop();
// -1 without a current module, while recording, for an unknown path or an
// entry that is not recordable (and, for WAV, not in the time domain).
int TovixAlgCoreMeasrecRecSelectSignal(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, int bFlag);
int TovixAlgCoreMeasrecRecSelectSignalWav(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, int bFlag);
// Copy at most 255 of the given characters and terminate: 0, or -1 without a
// current module (folder) or recordings path buffer.
int TovixAlgCoreMeasrecRecSetFolderName(const char* pcName, int iLength);
int TovixAlgCoreMeasrecSetRecordingsPath(const char* pcPath, int iLength);

// ------------------------------------------------------------------- jobs
// (context: the module)

void TovixAlgCoreMeasrecRecStartJob(void* pvModule, int iArgument);
void TovixAlgCoreMeasrecRecWriteJob(void* pvModule, int iArgument);
void TovixAlgCoreMeasrecRecFinishJob(void* pvModule, int iArgument);
int TovixAlgCoreMeasrecRecOpenFiles(tTovixAlgCoreMeasrecRec* ps);
// Closes every file and frees the recording's tables: 0, or the number of
// files that could not be written completely (each reported with its name).
int TovixAlgCoreMeasrecRecCloseFiles(tTovixAlgCoreMeasrecRec* ps);
void TovixAlgCoreMeasrecRecCopyFrame(tTovixAlgCoreMeasrecRec* ps);

// Base name (without extension) of the binary data file of entry j of the
// running recording: "internal_<name>", with the entry's module path added
// when an earlier entry of the recording has the same name.
void TovixAlgCoreMeasrecRecFileBaseName(const tTovixAlgCoreMeasrecRec* ps, int j, char* pcOut, int iSize);

#endif
