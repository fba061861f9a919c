#ifndef TOVIX_CORE_COMMON_WAVREADER_SAMPLERATECON_H
#define TOVIX_CORE_COMMON_WAVREADER_SAMPLERATECON_H
// Conversion of a wave reader channel's file to the system sample rate: the
// first channel of the source is read block by block (the reader's frame
// shift), converted and appended to a 16-bit mono WAV file at the system
// rate.  Driven from the GUI thread (the wave reader tab) with a progress
// display; never runs on the processing thread.
//
// Two converters: ratios that are integers or lie within 5 % of one go
// through the frame-based converter of the common modules, with an 8-section
// Butterworth low-pass at half the lower rate (before it when downsampling,
// after it when upsampling); every other ratio (48 -> 44.1 kHz, 44.1 -> 48
// kHz ...) goes through a general-ratio resampler (libsoxr, high quality;
// it keeps its own filter state in memory it allocates itself, outside the
// memory manager, which is acceptable off the processing thread).
//
// The copy is written under a temporary name beside the final one and takes
// its final name only when the whole file was converted: a cancelled or
// failed conversion leaves no file that looks complete, and an existing file
// of that name (an earlier copy or a user's own file) is never overwritten:
// the copy then gets the first free name with "_2", "_3" ... before ".wav"
// and pcConvertedFileName of the channel is updated to it.
#include "core/common/biquad.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/wavreader.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/runtime/wavfile.h"

typedef struct tTovixAlgCoreCommonWavreaderSampleratecon
{
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fInputRate;               // Hz, the source file's rate
    T_FLOAT fOutputRate;              // Hz, the system rate
    T_FLOAT fRatio;                   // fOutputRate / fInputRate
    T_INT iInputBlock;                // source samples per block (the reader's frame shift)
    T_INT iOutputBlock;               // trunc(iInputBlock * fRatio): nominal output samples per block
    T_INT iNumChannels;               // 1
    T_INT iPercent;                   // progress after the last block
    T_INT iFileLength;                // frames of the source
    T_INT iReadPos;                   // next source frame to read
    T_BOOL bUpsampling;               // fRatio > 1
    T_FLOAT** ppfInputBuffer;         // [1][iInputBlock]
    T_FLOAT** ppfOutputBuffer;        // [1][iOutputCapacity]
    tTovixAlgCoreWavefileWriterInfo* psWriter;  // the copy, under its temporary name
    tTovixAlgCoreWavefileInfo* psReader;        // the source
    tTovixAlgCoreCommonSamplerateconV2* psSampleratecon;  // integer and near-integer ratios, else null
    tTovixAlgCoreCommonBiquad* psBiquad;                  // with psSampleratecon, else null
    // Beside the fields above:
    void* pvGeneral;                  // general-ratio resampler (soxr_t), else null
    T_INT iOutputCapacity;            // samples of ppfOutputBuffer
    T_BOOL bFailed;                   // a block could not be read, converted or written
    T_INT iFramesWritten;             // samples appended to the copy so far
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psChannel;  // whose pcConvertedFileName is the target
    char pcTempFileName[TOVIX_TEXT_SIZE];
} tTovixAlgCoreCommonWavreaderSampleratecon;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonWavreaderSamplerateconGetType();

// Whether a file at fInputRate can be converted to fOutputRate with frames of
// iFrameshift: 1 by the frame-based converter, 2 by the general-ratio
// resampler, 0 not at all (equal, non-positive or non-finite rates, or rates
// whose ratio lies outside 1/256 .. 256).
int TovixAlgCoreCommonWavreaderSamplerateconPossible(T_FLOAT fInputRate, T_FLOAT fOutputRate, T_INT iFrameshift);

// Converts psChannel's pcFileName (at its fFileSampleRate) into
// pcConvertedFileName at the reader's rate.  Null when the conversion cannot
// be set up (converter, filter, source or buffers).
tTovixAlgCoreCommonWavreaderSampleratecon* TovixAlgCoreCommonWavreaderSamplerateconInit(
    tTovixAlgCoreCommonWavreader* psReader, tTovixAlgCoreCommonWavreaderWaveAbstraction* psChannel);
// Converts one block: the progress in percent (100 after the last whole
// block), or -1 when the block could not be read, converted or written.
int TovixAlgCoreCommonWavreaderSamplerateconProcess(tTovixAlgCoreCommonWavreaderSampleratecon* ps);
// Finishes the copy and frees the conversion.  When every block was
// converted (progress 100, no failed block), the resampler's tail is
// appended and the copy takes its final name: 0.  Otherwise (cancelled,
// failed) the temporary file is removed and 1 is returned.  Null: 1.
int TovixAlgCoreCommonWavreaderSamplerateconFree(tTovixAlgCoreCommonWavreaderSampleratecon* ps);

#endif
