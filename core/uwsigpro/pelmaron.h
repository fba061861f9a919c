#ifndef TOVIX_CORE_UWSIGPRO_PELMARON_H
#define TOVIX_CORE_UWSIGPRO_PELMARON_H
// Recorded-ping reader: lets the sonar run on recorded complex-baseband
// pings instead of live hydrophones.  It walks the signal files of its
// folder (the folder "pelmaron/" below the configuration folder) one after
// the other, after the last the first again, reads one ping at a time,
// converts each hydrophone's real and imaginary parts from the recording
// rate to the output rate (two jobs per block, both awaited in the frame),
// modulates them up to the centre frequency and puts out one frame of real
// hydrophone signals per call.
//
// File work (folder scan, opening, header, reading the next ping) runs as a
// job off the processing thread, one ping ahead; without a job pool it runs
// at once.  The reader's geometry (hydrophones, samples per ping, recording
// rate) comes from "pelmaron.ini" and then from the file headers: a header
// that asks for another one makes the loader build a new set of buffers and
// converters for it, which the processing thread takes over at the ping
// boundary where it waits for the loader anyway (the old set goes back to
// the loader, which frees it).  A header whose geometry cannot be played is
// skipped with a level-3 message, as is a file whose ping ends early (once
// per file).
//
// Configuration "pelmaron.ini" (no prefix): "PelmaronActive" (older files:
// "Pelmaron"), "ReceiverType",
// "NumberofHydrophons", "SamplesperHydrophonPing", "CurentSamplerate",
// "DesiredSamplerate", "StartFrequency", "StopFrequency",
// "CentreFrequency", "Compass", "ResetEnabled".
#include <atomic>
#include <cstdio>

#include "core/common/sampleratecon_v2.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/pelmaron_file.h"

// The file the reader has open and the reference position it took from the
// headers, as one set: the loader publishes a new set whenever it opens or
// closes a file (core/runtime/published_set.h), so that a reader on another
// thread never pairs the position of one file with another file.
typedef struct tTovixUwsigproPelmaronPosition
{
    T_BOOL bFileOpen;
    char acFileName[TOVIX_PELMARON_NAME_SIZE];  // the open file's name in the folder, "" while none is open
    double dReferenceLat, dReferenceLong;       // degrees
} tTovixUwsigproPelmaronPosition;

typedef struct tTovixUwsigproPelmaronPositionSet
{
    std::atomic<int> iReaders;
    tTovixUwsigproPelmaronPosition sPosition;
} tTovixUwsigproPelmaronPositionSet;

// Everything that follows the hydrophone count, the samples per ping and the
// recording rate: the sizes, both converters and every buffer but the
// modulation table.  Built by init or by the loader, used by the processing
// thread from the ping that was read into it on.
typedef struct tTovixUwsigproPelmaronGeometry
{
    T_INT iNumHydrophones;
    T_INT iSamplesPerHydrophonePing;
    T_FLOAT fCurentSamplerate;
    T_FLOAT fResampleRatio;
    T_INT iFrameshift;
    T_INT iRatioCeil;                 // ceil(fResampleRatio)
    T_INT iInputSamplesPerFrame;
    T_INT iFramesPerPing;
    T_INT iBlockColumns;
    T_INT iIntRingLength;
    tTovixAlgCoreCommonSamplerateconV2* psSamplerateconReal;
    tTovixAlgCoreCommonSamplerateconV2* psSamplerateconImag;
    T_FLOAT** ppfRealPing;
    T_FLOAT** ppfImagPing;
    T_FLOAT** ppfRealPingBuffer;
    T_FLOAT** ppfImagPingBuffer;
    T_FLOAT** ppfRealFrame;
    T_FLOAT** ppfImagFrame;
    T_FLOAT** ppfIntRealFrame;
    T_FLOAT** ppfIntImagFrame;
    T_FLOAT** ppfIntRealBuffer;
    T_FLOAT** ppfIntImagBuffer;
    T_FLOAT** ppfOutput;
} tTovixUwsigproPelmaronGeometry;

enum
{
    // The published set, the one being filled and one held by each of two
    // reader threads: a new set always finds a free one.
    TOVIX_PELMARON_NUM_POSITION_SETS = 4
};

typedef struct tTovixAlgCoreUwsigproPelmaron
{
    T_BOOL bActive;                        // "PelmaronActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;                     // output frame, samples
    T_FLOAT fSampleRate;
    T_BOOL bResetEnabled;                  // "ResetEnabled": the parent resets the reader only when set
    char pcDataDirectory[TOVIX_TEXT_SIZE]; // ends with a separator
    T_INT eReceiverType;                   // TovixUwsigproPelmaronReceiverType
    T_INT iNumHydrophones;                 // rows of every buffer, 1 ... 1024
    T_INT iSamplesPerHydrophonePing;       // 1 ... 10^6
    T_FLOAT fCurentSamplerate;             // recording rate, Hz
    T_FLOAT fDesiredSamplerate;            // output rate, Hz (at least the recording rate)
    T_FLOAT fResampleRatio;
    T_FLOAT fStartFrequency, fStopFrequency, fCentreFrequency;  // Hz
    double dCompass;                       // degrees; rotates the hydrophone rows
    double dReferenceLat, dReferenceLong;  // from the last header that gave them
    // The signal files of the last scan, for the tab: two lists, the one
    // the index names is complete (the loader fills the other, then flips).
    tTovixUwsigproPelmaronFileList* psFileLists;  // [2]
    T_INT iShownList;                      // read and written through the shared-field helpers
    T_INT iNumFiles, iFileIndex;           // files of the last scan; list index of the next file to open
    T_INT iPingCount;                      // pings taken since init or reset
    T_INT iInputSamplesPerFrame;           // trunc(iFrameshift / ratio) + 1
    T_INT iFramesPerPing;                  // blocks per ping, the last one the rest of the ping (rounded up)
    T_INT iPingReadPos, iPingBlockCount;
    T_INT iIntWritePos, iIntReadPos, iIntFrameCount, iIntFramesAvailable, iIntRemainder;
    T_INT iNumOutReal, iNumOutImag;        // of the last conversion (-1 on failure)
    T_INT iIntRingLength;                  // (R + 1) * iFrameshift
    T_INT iBlockColumns;                   // columns of the frame buffers, max(iFrameshift, iInputSamplesPerFrame)
    T_INT iGuiRequestFrames, iGuiRequestCount;  // a tab refresh every iGuiRequestFrames frames
    tTovixAlgCoreCommonSamplerateconV2* psSamplerateconReal;
    tTovixAlgCoreCommonSamplerateconV2* psSamplerateconImag;
    T_FLOAT** ppfRealPing;                 // [H][S] the ping the loader read last
    T_FLOAT** ppfImagPing;
    T_FLOAT** ppfRealPingBuffer;           // [H][2 S] ping rings
    T_FLOAT** ppfImagPingBuffer;
    T_FLOAT** ppfRealFrame;                // [H][iBlockColumns]
    T_FLOAT** ppfImagFrame;
    T_FLOAT** ppfIntRealFrame;             // [H][R F]
    T_FLOAT** ppfIntImagFrame;
    T_FLOAT** ppfIntRealBuffer;            // [H][(R + 1) F] interpolation rings
    T_FLOAT** ppfIntImagBuffer;
    T_FLOAT** ppfOutput;                   // [H][F]
    T_FLOAT* pfModulationReal;             // [F]
    T_FLOAT* pfModulationImag;
    // The geometry in use (the fields above are its copy for the frame, the
    // parent and the tab) and the newest one the loader built, which the
    // next ping it reads goes into.
    tTovixAlgCoreFrameSwapOf<tTovixUwsigproPelmaronGeometry> sGeometrySwap;
    tTovixUwsigproPelmaronGeometry* psLoaderGeometry;
    // Loader state (owned by the loader job while it runs).
    FILE* pFile;
    long iFileSize, iFilePos;
    T_BOOL bPingReady;                     // the loader's last run left a ping in ppfRealPing / ppfImagPing
    T_BOOL bLoaderPending;
    tTovixAlgCoreJob sLoader;
    T_BOOL bNoFilesReported;               // the last scans found no file, and that was said
    T_INT iLoaderRetryFrames;              // frames until a loader run that found nothing is tried again
    T_INT iOpenedOnProcessingThread;       // files opened by loader runs on the processing thread (tests)
    tTovixAlgCoreJob asConversion[2];
    // Written by the loader (or by reset and free, while no loader runs).
    tTovixUwsigproPelmaronPositionSet asPositionSets[TOVIX_PELMARON_NUM_POSITION_SETS];
    std::atomic<tTovixUwsigproPelmaronPositionSet*> psPublishedPosition;
    T_INT iUnpublishedPositions;  // sets dropped because every set was held (more readers than planned)
} tTovixAlgCoreUwsigproPelmaron;

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproPelmaronGetType();

// Null when the module, its converters or a buffer cannot be made, or the
// rates are refused (the output rate must be at least the recording rate
// and the converter must accept the ratio).
tTovixAlgCoreUwsigproPelmaron* TovixAlgCoreUwsigproPelmaronInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate);
// One output frame into ppfOutput.
void TovixAlgCoreUwsigproPelmaronProcess(tTovixAlgCoreUwsigproPelmaron* ps);
// Back to the first file of a fresh scan, buffers zeroed.  0 or the first
// converter's error.
int TovixAlgCoreUwsigproPelmaronReset(tTovixAlgCoreUwsigproPelmaron* ps);
// The open-file state and reference position as the reader last published
// them, copied whole; any thread, at most two reading at once.  False (and
// *psPosition a closed file at 0, 0) before the first publication.
bool TovixAlgCoreUwsigproPelmaronPosition(tTovixAlgCoreUwsigproPelmaron* ps, tTovixUwsigproPelmaronPosition* psPosition);
// 0 or the first error; null accepted.
int TovixAlgCoreUwsigproPelmaronFree(tTovixAlgCoreUwsigproPelmaron* ps);

#endif
