#ifndef TOVIX_CORE_RUNTIME_WAVFILE_H
#define TOVIX_CORE_RUNTIME_WAVFILE_H

// RIFF/WAVE files, float array files and the waveform overview.
//
// Reader: 16-, 24- and 32-bit integer PCM and 32-bit IEEE float, in the plain
// header (format tag 1 or 3) or the extensible one (tag 0xFFFE, whose
// sub-format is integer PCM or IEEE float), as sox and most recorders write
// it; any other format is refused with one text naming tag and sub-format
// (the error text of status 7).  One channel
// of any stretch is delivered as floats in -1..1 (integer samples s of b bits
// give s / 2^(b-1)).  Writer: per-channel float arrays interleaved into
// 16-bit PCM (x -> floor(32768 x), clamped to -32768..32767, so a 16-bit file
// read and written again is unchanged) or 32-bit float; the header sizes are
// fixed when the writer is closed, and on every sync while it writes.
//
// Float array file: int32 count n, then n IEEE singles, little-endian.
// Records live in the caller's memory context (null allowed); each belongs
// to one thread at a time.  Files move through one 60,480-byte block held in
// the record, so no call allocates.

#include <cstdio>

#include "core/runtime/memman.h"

enum { TOVIX_WAV_BLOCK_BYTES = 60480 };

// Reader status codes.
enum
{
    TOVIX_WAV_OK = 0,
    TOVIX_WAV_NOT_OPENED = 1,
    TOVIX_WAV_CANNOT_OPEN = 2,
    TOVIX_WAV_CANNOT_READ = 3,
    TOVIX_WAV_SEEK_FAILED = 4,
    TOVIX_WAV_NOT_WAVE = 5,
    TOVIX_WAV_NO_FORMAT = 6,
    TOVIX_WAV_BAD_FORMAT_TAG = 7,
    TOVIX_WAV_NO_DATA = 8,
    TOVIX_WAV_BAD_SAMPLE_SIZE = 9,
    TOVIX_WAV_BAD_CHANNEL = 10,
    TOVIX_WAV_UNEXPECTED_EOF = 11,
    TOVIX_WAV_BAD_POSITION = 12
};

// Writer status codes.
enum
{
    TOVIX_WAV_WRITER_NOT_CREATED = -1,
    TOVIX_WAV_WRITER_HEADER_FAILED = -2,
    TOVIX_WAV_WRITER_DATA_FAILED = -3,  // samples could not be written, or the file would pass 4 GB
    TOVIX_WAV_WRITER_NO_FILE = -11
};

typedef struct tTovixAlgCoreWavefileInfo
{
    int iStatus;
    int iFrames;              // frames per channel
    int iSampleRate;
    int iChannels;
    int iBytesPerSample;
    int iDataChunkPosition;   // file offset of the "data" chunk header
    FILE* psFile;
    int iSampleCoding;        // 0 integer PCM, 1 IEEE float
    char pcFileName[TOVIX_TEXT_SIZE];
    unsigned char pcBlock[TOVIX_WAV_BLOCK_BYTES];
    int iFormatTag;           // of the format chunk, also of a refused one (0 before a header was read)
    int bDataTruncated;       // the data chunk claims more bytes than the file holds (frames: those present)
    int iSubFormat;           // extensible header: the sub-format's code (1 PCM, 3 float), else 0
    char pcFormatText[192];   // why a format was refused (status 7), for the error text
    int iNotFiniteSamples;    // float samples read so far that were no finite numbers (read as 0)
} tTovixAlgCoreWavefileInfo;

typedef struct tTovixAlgCoreWavefileWriterInfo
{
    int iFramesWritten;
    int iSampleRate;
    int iChannels;
    int iBytesPerSample;
    int iStatus;              // 0, or a writer status code
    const float** ppfBuf;     // one pointer per channel, used while interleaving
    FILE* psFile;
    int iSampleFormat;        // 0 16-bit PCM, 1 32-bit float
    char pcFileName[TOVIX_TEXT_SIZE];
    unsigned char pcBlock[TOVIX_WAV_BLOCK_BYTES];
} tTovixAlgCoreWavefileWriterInfo;

// ---------------------------------------------------------------- reading

// Always returns a record unless it cannot be allocated; its status tells
// whether the file is usable.  Malformed headers are refused with a message.
tTovixAlgCoreWavefileInfo* TovixAlgCoreWavefileOpen(const char* pcFileName, tTovixAlgCoreMemManagement* psMem);
// Reads iFrameCount frames (0: all remaining) of one channel from iFirstFrame
// into pfBuffer.  0, or -1 with the status set (and kept).
int TovixAlgCoreWavefileRead(tTovixAlgCoreWavefileInfo* pFileInfo, float* pfBuffer, int iFirstFrame,
                             int iFrameCount, int iChannel);
int TovixAlgCoreWavefileClose(tTovixAlgCoreWavefileInfo** ppFileInfo, tTovixAlgCoreMemManagement* psMem);
float TovixAlgCoreWavefileGetSampleRate(const tTovixAlgCoreWavefileInfo* pFileInfo);
// 0 usable, 1 file cannot be opened, -1 anything else.
int TovixAlgCoreWavefileCheck(const tTovixAlgCoreWavefileInfo* pFileInfo);
const char* TovixAlgCoreWavefileGetErrorText(const tTovixAlgCoreWavefileInfo* pFileInfo);
// Name of a WAV format tag for messages ("integer PCM", "IEEE float", "the
// extensible format (WAVE_FORMAT_EXTENSIBLE)", ...).
const char* TovixAlgCoreWavefileFormatName(int iFormatTag);

// ---------------------------------------------------------------- writing

// Creates pcFolder + pcFileName and writes a header for 0 frames.  Format 0
// 16-bit PCM, 1 32-bit float.  Null only when the record cannot be allocated.
tTovixAlgCoreWavefileWriterInfo* TovixAlgCoreWavefileWriterOpen(const char* pcFolder, const char* pcFileName,
                                                                tTovixAlgCoreMemManagement* psMem, int iSampleRate,
                                                                int iChannels, int iSampleFormat);
// ppfChannels: one array of iFrameCount floats per channel.
int TovixAlgCoreWavefileWriterWrite(tTovixAlgCoreWavefileWriterInfo* pFileInfo, const float* const* ppfChannels,
                                    int iFrameCount);
int TovixAlgCoreWavefileWriteHeader(tTovixAlgCoreWavefileWriterInfo* pFileInfo);
// Writes the header with the sizes of the samples written so far and hands
// samples and header to the system, so that the file reads as a complete WAV
// file even when the process ends without closing it.  0 or the status.
int TovixAlgCoreWavefileWriterSync(tTovixAlgCoreWavefileWriterInfo* pFileInfo);
// Fixes the header, closes and frees (also after an error, which is then
// returned).  -1 for null.
int TovixAlgCoreWavefileWriterClose(tTovixAlgCoreWavefileWriterInfo* pFileInfo, tTovixAlgCoreMemManagement* psMem);

// 16-bit sample of a float: floor(32768 x) clamped; NaN gives 0.
short TovixAlgCoreWavefileFloatToPcm16(float x);

// ------------------------------------------------------ float array files

// Number of floats read (at most iMaxCount); -1 not opened, -2 count not
// read or negative, -3 fewer floats than the count.
int TovixAlgCoreFloatFileRead(const char* pcFileName, float* pfBuffer, int iMaxCount);
// Reads into a new 1-D array (*ppfSamples); iMaxCount 0: no maximum.  The
// count, or -1..-3 as above (pointer null), -4 allocation failed.
int TovixAlgCoreFloatFileLoad(const char* pcFileName, float** ppfSamples, int iMaxCount,
                              tTovixAlgCoreMemManagement* psMem);
// 0; -1 not created, -2 count not written, -3 floats not written (reported).
int TovixAlgCoreFloatFileWrite(const char* pcFileName, const float* pfData, int iCount);

// n points of the first channel of a WAV file for drawing: from the samples
// in memory when there are fewer than n of them, else from the cache file
// "<wav name>.env" when it is not older than the WAV file, else from the
// file itself (then the cache is written, unless a file of that name exists
// that is no float array file: that one is never overwritten).
int TovixAlgCoreWavefileGetOverview(const char* pcFileName, const float* pfSamples, float* pfOverview,
                                    int iNumSamples, int iNumPoints);

#endif
