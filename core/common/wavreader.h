#ifndef TOVIX_CORE_COMMON_WAVREADER_H
#define TOVIX_CORE_COMMON_WAVREADER_H
// Wave reader: plays one mono signal per channel from a WAV file of its own
// (always the file's first channel), with a gain and an on/off flag per
// channel, a global gain with fade-in and fade-out, loop or stop at the end,
// and an optional loop section A-B.
//
// A channel is held buffered (the whole file, rounded down to whole frames)
// or, for files longer than two sequential blocks when sequential loading is
// on, in a ring whose halves are refilled alternately by jobs while the
// other half plays.  Each half is a whole number of frames, so a frame never
// straddles the ring's end whatever the frame shift.  The ring and the
// buffer always hold the samples in play order, the jump from the section
// end back to its start included.
//
// Threads: process runs on the processing thread; load, reset (rewind),
// free and the control operations run on the caller's thread.  Load, reset
// and free exclude process through bLoading / bProcessing (sequentially
// consistent atomic accesses: each side sets its own flag, then tests the
// other's) and wait for a channel's running refill job before they touch its
// ring.  Gains and switches written by the tab take effect at the next frame.
//
// Keys (prefix: key prefix + module key): "Active", "CommonPath",
// "FileName%d", "Active%d", "GaindB%d", "LoadSequentialEnabled",
// "SamplerateControlActive", "GlobalGaindB", "LoopStartAtSecond",
// "LoopStopAtSecond", "SignalsLoop", "SignalsFadeIn",
// "SignalsFadeOutTimeInSec".
#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/runtime/wavfile.h"

enum
{
    TOVIX_WAVREADER_NAME_SIZE = 256,
    TOVIX_WAVREADER_SEQUENTIAL_BLOCK = 131072
};

// State codes handed to the callback.
typedef enum tTovixAlgCoreCommonWavreaderState
{
    TOVIX_WAVREADER_FADE_IN_STARTED = 0,
    TOVIX_WAVREADER_FADE_IN_ENDED = 1,
    TOVIX_WAVREADER_FADE_OUT_STARTED = 2,
    TOVIX_WAVREADER_PLAYBACK_STOPPED = 3,
    TOVIX_WAVREADER_FILE_LOADED = 4,
    TOVIX_WAVREADER_STOP_CALLED = 5,
    TOVIX_WAVREADER_FILE_FAILED = 6,
    TOVIX_WAVREADER_START_CALLED = 7
} tTovixAlgCoreCommonWavreaderState;

typedef void (*tTovixAlgCoreCommonWavreaderCallback)(void* pvData, int iState);

typedef struct tTovixAlgCoreCommonWavreaderWaveAbstraction
{
    T_BOOL bActive;                   // channel plays; default 1
    T_BOOL bLoaded;                   // a file is loaded and the buffer holds its samples
    T_BOOL bFileChanged;              // the next load call (re)loads this channel
    T_BOOL bRateMismatch;             // the last load stopped here: the file's rate differs
    T_BOOL bConvertedFileExists;      // for the tab
    T_BOOL bSkipRateCheck;            // the next load skips the sample-rate test
    T_BOOL bSequential;               // ring (streamed) rather than buffered
    T_BOOL bLoopSection;              // takes part in the loop section A-B
    T_FLOAT fGain;                    // linear; default 1
    char pcFileName[TOVIX_WAVREADER_NAME_SIZE];
    char pcConvertedFileName[TOVIX_WAVREADER_NAME_SIZE];
    T_FLOAT fFileSampleRate;          // the rate of the file last opened for this channel
    T_INT iFileLength;                // frames of the file, stored at a rate mismatch
    T_INT iFileBytesPerSample;        // stored at a rate mismatch
    T_INT iLength;                    // playable samples
    T_INT iLoadPos;                   // file position of the next sample read into the ring
    T_INT iBufferSize;                // samples of pfSignalBuffer
    T_INT iPlayPos;                   // file position of the next sample to play
    T_INT iBufferPos;                 // ring position of the next sample to play (sequential)
    T_INT iFillOffset;                // start of the ring half filled next (0 or half)
    T_FLOAT* pfSignalBuffer;          // [iBufferSize]
    tTovixAlgCoreWavefileInfo* psFileInfo;  // open file (sequential channels, rate mismatch)
    tTovixAlgCoreProfiler* psSeqloadProfiler;
    tTovixAlgCoreJob sJob;            // last refill job
    T_INT iRefillHalf;                // ring half that job fills (0 or half); process only
} tTovixAlgCoreCommonWavreaderWaveAbstraction;

typedef struct tTovixAlgCoreCommonWavreader
{
    T_BOOL bActive;                   // read by the embedding module; default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bSamplerateControlActive;  // a file at another rate is reported, not played
    T_FLOAT fGlobalGain;              // linear; default 1
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bSignalsLoop;              // default 1
    T_BOOL bSignalsFadeIn;            // default 0
    T_INT iFadeInFrames;              // default 5 s
    T_INT iFadeInCounter;             // frames of fade-in still to go
    T_BOOL bFadeOutRequest;
    T_INT iFadeOutFrames;             // default 5 s
    T_INT iFadeOutCounter;            // frames of fade-out done
    T_BOOL bLoadSequentialEnabled;    // default 1
    T_INT iSequentialBlockSize;       // 131,072: files longer than twice this are streamed
    T_INT iRingHalf;                  // samples per ring half: whole frames, at most 65,536
    T_INT iLoopStart;                 // loop section in samples; 0, 0: none
    T_INT iLoopStop;
    // The loop section in seconds as the file gives it (read together,
    // then set through TovixAlgCoreCommonWavreaderSetLoopPositions).
    T_FLOAT fLoopStartAtSecond;
    T_FLOAT fLoopStopAtSecond;
    T_BOOL bLoading;                  // a load (or rewind) holds the reader; atomic access
    T_BOOL bProcessing;               // a process call runs; atomic access
    T_BOOL bAsymmetricHandover;       // the holder issues membarrier (set at init, same for every reader)
    tTovixAlgCoreMessageLimiter sSlowLimiter;  // "File access seems to be too slow!"
    char pcCommonPath[TOVIX_WAVREADER_NAME_SIZE];  // folder of relative file names, ends in a separator
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psWaveAbstraction;  // [iNumChannels]
    tTovixAlgCoreCommonWavreaderCallback pStateCallback;
    void* pCallbackData;
    // Test seam: run before every refill (null in the program).
    void (*pfRefillHook)(void* pvData, int iChannel);
    void* pvRefillHookData;
} tTovixAlgCoreCommonWavreader;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonWavreaderGetType();

// pcModuleKey replaces "Wavreader" when not empty; pcCaller extends the
// long name.  Reads the configuration (and loads its files).  Null on failure.
tTovixAlgCoreCommonWavreader* TovixAlgCoreCommonWavreaderInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcModuleKey, const char* pcCaller,
                                                              const char* pcKeyPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels);
int TovixAlgCoreCommonWavreaderFree(tTovixAlgCoreCommonWavreader* psReader);
// ppfOut [iNumChannels][iFrameshift].
void TovixAlgCoreCommonWavreaderProcess(tTovixAlgCoreCommonWavreader* psReader, T_FLOAT** ppfOut);
// Rewinds every channel (the tab's rewind, the core's reset).  Holds the
// reader like a load, so the rewind falls between two frames.  0.
int TovixAlgCoreCommonWavreaderReset(tTovixAlgCoreCommonWavreader* psReader);
void TovixAlgCoreCommonWavreaderSetDefaults(tTovixAlgCoreCommonWavreader* psReader);
void TovixAlgCoreCommonWavreaderReadConfig(tTovixAlgCoreCommonWavreader* psReader, const tTovixAlgCoreConfig* psConfig,
                                           const char* pcKeyPrefix);
// (Re)loads every channel whose bFileChanged is set: 0, 1 at a sample-rate
// mismatch (the reader stays silent until the next load call), or the error
// code of a failed buffer allocation.
int TovixAlgCoreCommonWavreaderLoadFiles(tTovixAlgCoreCommonWavreader* psReader);
// Fills the next block of channel iChannel (the refill job's function).
void TovixAlgCoreCommonWavreaderLoadBlock(tTovixAlgCoreCommonWavreader* psReader, int iChannel);
void TovixAlgCoreCommonWavreaderSetFileName(tTovixAlgCoreCommonWavreader* psReader, int iChannel,
                                            const char* pcFileName);
void TovixAlgCoreCommonWavreaderStart(tTovixAlgCoreCommonWavreader* psReader);
void TovixAlgCoreCommonWavreaderStop(tTovixAlgCoreCommonWavreader* psReader);
void TovixAlgCoreCommonWavreaderStartFadeOut(tTovixAlgCoreCommonWavreader* psReader);
void TovixAlgCoreCommonWavreaderSetCallback(tTovixAlgCoreCommonWavreader* psReader,
                                            tTovixAlgCoreCommonWavreaderCallback pfCallback, void* pvData);
T_FLOAT TovixAlgCoreCommonWavreaderSetGlobalGainDb(tTovixAlgCoreCommonWavreader* psReader, T_FLOAT fGainDb);
T_FLOAT TovixAlgCoreCommonWavreaderGetGlobalGainDb(const tTovixAlgCoreCommonWavreader* psReader);
T_FLOAT TovixAlgCoreCommonWavreaderGetChannelGainDb(const tTovixAlgCoreCommonWavreader* psReader, int iChannel);
T_INT TovixAlgCoreCommonWavreaderGetFadeOutFrames(const tTovixAlgCoreCommonWavreader* psReader);
T_INT TovixAlgCoreCommonWavreaderGetChannelLength(const tTovixAlgCoreCommonWavreader* psReader, int iChannel);
const char* TovixAlgCoreCommonWavreaderGetFileName(const tTovixAlgCoreCommonWavreader* psReader, int iChannel);
void TovixAlgCoreCommonWavreaderGetLoopPositions(const tTovixAlgCoreCommonWavreader* psReader, T_FLOAT* pfStart,
                                                 T_FLOAT* pfStop);
void TovixAlgCoreCommonWavreaderSetLoopPositions(tTovixAlgCoreCommonWavreader* psReader, T_FLOAT fStart,
                                                 T_FLOAT fStop);
int TovixAlgCoreCommonWavreaderGotoFilePosition(tTovixAlgCoreCommonWavreader* psReader, T_FLOAT fPosition);

#endif
