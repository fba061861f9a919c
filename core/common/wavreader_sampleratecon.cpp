/*
 * Converts the first channel of one wave file to the reader's sample rate and appends it, block by
 * block, to a new mono file. Init chooses the converter, opens source and copy and allocates the
 * buffers. The caller then repeats Process until it returns 100 or -1, and Free must follow in
 * both cases because it alone drains the general resampler, closes the copy and gives it its final
 * name. The record carries all state between the calls; Free reads bFailed and iPercent to decide
 * whether the copy is kept or removed.
 */
#include "core/common/wavreader_sampleratecon.h"

#include <soxr.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreCommonWavreaderSampleratecon tConv;

// The sizes are expressions over the record, so iInputBlock and iOutputCapacity must have their
// final values before the arrays are allocated. Each array has a single row because only one
// channel is converted.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tConv, ppfInputBuffer, 1, TovixAlgCoreAtLeastOne(ps->iInputBlock)),
    TOVIX_MODULE_ARRAY(tConv, ppfOutputBuffer, 1, TovixAlgCoreAtLeastOne(ps->iOutputCapacity)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tConv, "WavreaderSampleratecon", "Wavreader samplerate conversion",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Design options of the frame-based converter: an output margin, no DC
// removal.
const T_BOOL kOutputMargin = 1;
const T_BOOL kDcRemoval = 0;

// Whatever makes stat fail counts as no file, and a directory counts as an existing one. A name in
// an unreachable folder therefore passes here, and the later rename reports the error.
bool fileExists(const char* pcName)
{
    struct stat sInfo;
    return stat(pcName, &sInfo) == 0;
}

// First name that no file has: pcName itself, else pcName with "_2", "_3"
// ... before its extension.  False when none fits or none is free.
bool freeName(const char* pcName, char* pcOut, size_t uSize)
{
    // snprintf returns the length the full text needs without its terminator, so a result equal to
    // uSize already means the name was cut.
    if (!fileExists(pcName))
        return std::snprintf(pcOut, uSize, "%s", pcName) < int(uSize);
    const char* pcSlash = std::strrchr(pcName, '/');
    const char* pcDot = std::strrchr(pcName, '.');
    // A dot counts as the start of the extension only after the last slash. "a/b.wav" has the stem
    // "a/b" and gives "a/b_2.wav"; "a.x/b" has no extension, so its stem is the whole name and the
    // suffix goes to the end, "a.x/b_2".
    const size_t uStem = (pcDot != nullptr && (pcSlash == nullptr || pcDot > pcSlash)) ? size_t(pcDot - pcName)
                                                                                        : std::strlen(pcName);
    for (int k = 2; k < 10000; ++k)
    {
        const int n = std::snprintf(pcOut, uSize, "%.*s_%d%s", int(uStem), pcName, k, pcName + uStem);
        // A higher number never makes the name shorter, so the search ends at the first one that
        // does not fit.
        if (n < 0 || n >= int(uSize))
            return false;
        if (!fileExists(pcOut))
            return true;
    }
    return false;
}

bool appendOutput(tConv* ps, int iCount)
{
    // No samples is a normal result, for example while the general resampler is still filling its
    // filter, so it counts as success and writes nothing.
    if (iCount <= 0)
        return true;
    if (TovixAlgCoreWavefileWriterWrite(ps->psWriter, ps->ppfOutputBuffer, iCount) != 0)
        return false;
    // Advanced only after a successful write, so the counter never includes samples the writer
    // refused.
    ps->iFramesWritten += iCount;
    return true;
}

// The general resampler's tail (the samples its filter still holds), after
// the last block.
bool flushGeneral(tConv* ps)
{
    soxr_t psSoxr = static_cast<soxr_t>(ps->pvGeneral);
    // A null input tells soxr that the signal has ended. Each call then returns at most
    // iOutputCapacity samples, so it is repeated until one returns none. The limit of 1000 rounds
    // keeps the loop finite; reaching it counts as failure, and Free then discards the copy.
    for (int iRound = 0; iRound < 1000; ++iRound)
    {
        size_t uDone = 0;
        if (soxr_process(psSoxr, nullptr, 0, nullptr, ps->ppfOutputBuffer[0], size_t(ps->iOutputCapacity), &uDone) !=
            nullptr)
            return false;
        if (uDone == 0)
            return true;
        if (!appendOutput(ps, int(uDone)))
            return false;
    }
    return false;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonWavreaderSamplerateconGetType()
{
    return &kType;
}

int TovixAlgCoreCommonWavreaderSamplerateconPossible(T_FLOAT fInputRate, T_FLOAT fOutputRate, T_INT iFrameshift)
{
    // The comparisons are written as !(x > 0) so that NaN is refused too; x <= 0 would let it
    // through to the next test.
    if (!(fInputRate > 0.0f) || !(fOutputRate > 0.0f) || !std::isfinite(fInputRate) || !std::isfinite(fOutputRate) ||
        iFrameshift < 1 || fInputRate == fOutputRate)
        return 0;
    // The null last argument makes this a mere feasibility test, with a negative result meaning
    // no. It uses the same margin and DC options as the converter built in Init, so both must be
    // changed together.
    if (TovixAlgCoreCommonSamplerateconV2Design(fOutputRate, fInputRate, iFrameshift, 1, kOutputMargin, kDcRemoval,
                                                nullptr) >= 0)
        return 1;
    // Reached only when the frame-based design has refused the pair. 48000 to 44100 Hz has the
    // ratio 0.91875, well within the limits, and gives 2.
    const double dRatio = double(fOutputRate) / double(fInputRate);
    return (dRatio >= 1.0 / 256.0 && dRatio <= 256.0) ? 2 : 0;
}

tTovixAlgCoreCommonWavreaderSampleratecon* TovixAlgCoreCommonWavreaderSamplerateconInit(
    tTovixAlgCoreCommonWavreader* psReader, tTovixAlgCoreCommonWavreaderWaveAbstraction* psChannel)
{
    TovixAlgCoreMessage("Initialization of wavreader sample rate conversion...", TOVIX_MESSAGE_DEBUG);
    if (psReader == nullptr || psChannel == nullptr)
        return nullptr;
    const int iKind =
        TovixAlgCoreCommonWavreaderSamplerateconPossible(psChannel->fFileSampleRate, psReader->fSampleRate,
                                                         psReader->iFrameshift);
    if (iKind == 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Wavreader: a file at %.2f Hz cannot be converted to %.2f Hz.",
                             double(psChannel->fFileSampleRate), double(psReader->fSampleRate));
        return nullptr;
    }
    // psWriter, psReader, pvGeneral and iPercent may still be unassigned when a failing path hands
    // the record to Free, which tests them. They have to be zero from creation on.
    tConv* ps = TovixAlgCoreModuleCreate<tConv>(&kType, psReader->psMemManagement, psReader->psProfiler, 1, 1.0f);
    if (ps == nullptr)
        return nullptr;
    // Borrowed, not owned: Free reads and may rewrite the channel's pcConvertedFileName, so the
    // channel must outlive the conversion. The psReader argument itself is not kept; ps->psReader
    // later holds the opened source file.
    ps->psChannel = psChannel;
    ps->fInputRate = psChannel->fFileSampleRate;
    ps->fOutputRate = psReader->fSampleRate;
    ps->fRatio = ps->fOutputRate / ps->fInputRate;
    ps->iInputBlock = psReader->iFrameshift;
    ps->iOutputBlock = int(float(ps->iInputBlock) * ps->fRatio);
    ps->bUpsampling = ps->fRatio > 1.0f;
    ps->iNumChannels = 1;
    ps->iReadPos = 0;
    ps->iFileLength = 0;
    // The nominal count plus 1 % and 16 samples leaves room for blocks that give more than the
    // average. A block of 256 from 44100 to 48000 Hz gives 278.64 samples nominally, 281.43 with
    // the 1 %, rounded up to 282, so the capacity is 298.
    ps->iOutputCapacity = int(std::ceil(double(ps->iInputBlock) * double(ps->fRatio) * 1.01)) + 16;
    bool bFail = false;
    if (iKind == 1)
    {
        ps->psSampleratecon =
            TovixAlgCoreCommonSamplerateconV2Init(ps->psMemManagement, ps->psProfiler, ps->fInputRate, ps->fOutputRate,
                                                  ps->iInputBlock, 1, kOutputMargin, kDcRemoval);
        bFail = ps->psSampleratecon == nullptr;
        // The converter's own output frame can exceed the estimate, so the capacity is raised
        // here, before the arrays are allocated from it.
        if (!bFail && ps->psSampleratecon->iFrameshiftOut + 16 > ps->iOutputCapacity)
            ps->iOutputCapacity = ps->psSampleratecon->iFrameshiftOut + 16;
        if (!bFail)
        {
            // Anti-alias (down) or anti-image (up) low-pass at half the lower
            // rate, running at the higher rate.
            const float fCutoff = 0.5f * (ps->bUpsampling ? ps->fInputRate : ps->fOutputRate);
            // Downsampling filters whole input blocks, whose length is fixed. For 48000 to 16000
            // Hz and for 16000 to 48000 Hz alike, the filter runs at 48000 Hz with its cutoff at
            // 8000 Hz.
            ps->psBiquad = ps->bUpsampling
                               ? TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, nullptr, "", 1,
                                                              ps->fOutputRate, 1, 8, 1, fCutoff, 0.0f)
                               : TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                              ps->iInputBlock, ps->fInputRate, 1, 8, 1, fCutoff,
                                                              0.0f);
            bFail = ps->psBiquad == nullptr;
        }
    }
    else
    {
        soxr_error_t pcError = nullptr;
        // With a single channel, interleaved 32-bit float is a plain float array, so the module's
        // buffers go to soxr without any repacking.
        const soxr_io_spec_t sIo = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t sQuality = soxr_quality_spec(SOXR_HQ, 0);
        ps->pvGeneral = soxr_create(double(ps->fInputRate), double(ps->fOutputRate), 1, &pcError, &sIo, &sQuality,
                                    nullptr);
        if (ps->pvGeneral == nullptr || pcError != nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Wavreader: the resampler could not be created (%s).",
                                 pcError != nullptr ? pcError : "no memory");
            bFail = true;
        }
    }
    if (!bFail)
    {
        ps->psReader = TovixAlgCoreWavefileOpen(psChannel->pcFileName, ps->psMemManagement);
        if (ps->psReader == nullptr || TovixAlgCoreWavefileCheck(ps->psReader) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Wavreader: cannot read %s for the conversion (%s)",
                                 psChannel->pcFileName, TovixAlgCoreWavefileGetErrorText(ps->psReader));
            bFail = true;
        }
        else
        {
            ps->iFileLength = ps->psReader->iFrames;
            // A warning is enough, since Process reads channel 0 whatever the channel count.
            if (ps->psReader->iChannels > 1)
                TovixAlgCoreMessage(
                    "File has multiple channels. Only the first channel is chosen for the samplerate conversion.",
                    TOVIX_MESSAGE_WARNING);
        }
    }
    if (!bFail)
    {
        // Written under a temporary name; the free gives it its final name.
        const int n = std::snprintf(ps->pcTempFileName, sizeof(ps->pcTempFileName), "%s.part",
                                    psChannel->pcConvertedFileName);
        if (n < 0 || n >= int(sizeof(ps->pcTempFileName)) || psChannel->pcConvertedFileName[0] == '\0')
        {
            TovixAlgCoreMessage("Wavreader: the name of the converted file is too long.", TOVIX_MESSAGE_ERROR);
            bFail = true;
        }
    }
    if (!bFail)
    {
        // Opened only after the converter, the source and the name have passed, so those failures
        // leave no file on disk.
        ps->psWriter = TovixAlgCoreWavefileWriterOpen(ps->pcTempFileName, "", ps->psMemManagement,
                                                      int(ps->fOutputRate), 1, 0);
        if (ps->psWriter == nullptr || ps->psWriter->iStatus != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Wavreader: cannot create %s.", ps->pcTempFileName);
            bFail = true;
        }
    }
    // The arrays come last because their size depends on the converter chosen above. All failures
    // meet here, and Free releases whatever part of the setup exists.
    if (bFail || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        ps->bFailed = 1;
        TovixAlgCoreCommonWavreaderSamplerateconFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreCommonWavreaderSamplerateconProcess(tTovixAlgCoreCommonWavreaderSampleratecon* ps)
{
    if (ps == nullptr)
        return -1;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iInputBlock;
    float* pfIn = ps->ppfInputBuffer[0];
    // A file shorter than one block is read as far as it goes (the rest of
    // the block stays zero); otherwise every block lies wholly in the file.
    const int iAvailable = ps->iFileLength - ps->iReadPos;
    const int iRead = iAvailable < F ? (iAvailable > 0 ? iAvailable : 0) : F;
    // Clearing comes before the read, so that a short read leaves zeros behind its samples and not
    // the previous block.
    TovixPalSet1DFloatToValue(pfIn, F, 0.0f);
    if (iRead > 0 && TovixAlgCoreWavefileRead(ps->psReader, pfIn, ps->iReadPos, iRead, 0) != 0)
    {
        ps->bFailed = 1;
        return -1;
    }
    ps->iReadPos += F;
    // Reports 100 once no further whole block fits. With 1000 frames and blocks of 256, positions
    // 256 and 512 give 25 and 51, and 768 lies above 744 and gives 100. An empty file gets 100 at
    // once, so the division never sees a length of zero. The value is set before the conversion,
    // so a failing last block also leaves 100 here, and only bFailed tells Free to discard the
    // copy.
    ps->iPercent = ps->iReadPos > ps->iFileLength - F
                       ? 100
                       : int(double(ps->iReadPos) / double(ps->iFileLength) * 100.0);
    int iCount = 0;
    if (ps->psSampleratecon != nullptr)
    {
        // Filters in place, and has to run before the conversion: once the rate is reduced,
        // aliased content can no longer be separated from the signal.
        if (!ps->bUpsampling)
            TovixAlgCoreCommonBiquadProcess(ps->psBiquad, ps->ppfInputBuffer);
        iCount = TovixAlgCoreCommonSamplerateconV2Process(ps->psSampleratecon, F, ps->ppfInputBuffer,
                                                          ps->ppfOutputBuffer);
        // An integer ratio gives iOutputBlock samples every block; a
        // near-integer one alternates around it, and every sample it gives
        // is kept (dropping a block would cut the signal).
        if (iCount < 0 || iCount > ps->iOutputCapacity)
        {
            ps->bFailed = 1;
            return -1;
        }
        // After upsampling the count may vary from block to block, so the
        // cascade (frame shift 1) filters exactly the samples given.
        for (int k = 0; ps->bUpsampling && k < iCount; ++k)
        {
            // The filter takes an array of channel pointers, so the address of this local pointer
            // serves as an array of one. The sample is filtered in place, and the filter's state
            // carries on to the next one.
            float* pfSample = ps->ppfOutputBuffer[0] + k;
            TovixAlgCoreCommonBiquadProcess(ps->psBiquad, &pfSample);
        }
    }
    else
    {
        size_t uUsed = 0;
        size_t uDone = 0;
        // The whole block must be consumed, because the next call overwrites pfIn and leftover
        // input would be lost. Output may lag behind the input; what is still held at the end
        // comes out in flushGeneral.
        if (soxr_process(static_cast<soxr_t>(ps->pvGeneral), pfIn, size_t(F), &uUsed, ps->ppfOutputBuffer[0],
                         size_t(ps->iOutputCapacity), &uDone) != nullptr ||
            uUsed != size_t(F))
        {
            ps->bFailed = 1;
            return -1;
        }
        iCount = int(uDone);
    }
    if (!appendOutput(ps, iCount))
    {
        ps->bFailed = 1;
        return -1;
    }
    return ps->iPercent;
}

int TovixAlgCoreCommonWavreaderSamplerateconFree(tTovixAlgCoreCommonWavreaderSampleratecon* ps)
{
    if (ps == nullptr)
        return 1;
    bool bComplete = !ps->bFailed && ps->iPercent >= 100 && ps->psWriter != nullptr;
    // The tail has to be drained before the writer is closed, and a failure here turns a finished
    // conversion into a discarded one.
    if (bComplete && ps->pvGeneral != nullptr)
        bComplete = flushGeneral(ps);
    if (ps->psWriter != nullptr)
    {
        // The close stands first in the condition so that it runs for cancelled copies too; the
        // message appears only if the copy was good until then.
        if (TovixAlgCoreWavefileWriterClose(ps->psWriter, ps->psMemManagement) != 0 && bComplete)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Wavreader: could not complete the converted file %s.",
                                 ps->pcTempFileName);
            bComplete = false;
        }
        ps->psWriter = nullptr;
        if (bComplete)
        {
            char pcFinal[TOVIX_TEXT_SIZE];
            // rename may silently replace an existing file, so a free name is looked up first.
            // errno is picked up in the same expression as the rename, before another call can
            // change it.
            const bool bNamed = freeName(ps->psChannel->pcConvertedFileName, pcFinal, sizeof(pcFinal));
            const int iError = bNamed && std::rename(ps->pcTempFileName, pcFinal) != 0 ? errno : 0;
            if (!bNamed || iError != 0)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Wavreader: could not store the converted file as %s%s%s.",
                                     bNamed ? pcFinal : ps->psChannel->pcConvertedFileName,
                                     bNamed ? ": " : " (no free file name)", bNamed ? std::strerror(iError) : "");
            if (bNamed && iError == 0)
            {
                if (std::strcmp(pcFinal, ps->psChannel->pcConvertedFileName) != 0)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO,
                                         "Wavreader: %s exists already; the converted file is %s.",
                                         ps->psChannel->pcConvertedFileName, pcFinal);
                    // The channel is pointed at the name actually used, so that code reading
                    // pcConvertedFileName afterwards finds this copy and not the older file.
                    std::snprintf(ps->psChannel->pcConvertedFileName, sizeof(ps->psChannel->pcConvertedFileName),
                                  "%s", pcFinal);
                }
            }
            else
                bComplete = false;
        }
        // Also reached when the rename failed. It comes after the close because some platforms
        // refuse to delete an open file.
        if (!bComplete)
            std::remove(ps->pcTempFileName);
    }
    if (ps->psReader != nullptr)
        TovixAlgCoreWavefileClose(&ps->psReader, ps->psMemManagement);
    if (ps->psBiquad != nullptr)
        TovixAlgCoreCommonBiquadFree(ps->psBiquad);
    ps->psBiquad = nullptr;
    if (ps->psSampleratecon != nullptr)
        TovixAlgCoreCommonSamplerateconV2Free(ps->psSampleratecon);
    ps->psSampleratecon = nullptr;
    if (ps->pvGeneral != nullptr)
        soxr_delete(static_cast<soxr_t>(ps->pvGeneral));
    ps->pvGeneral = nullptr;
    // Destroyed last, as the releases above still need the record and its memory manager. The
    // result is kept in a local variable and stays valid.
    TovixAlgCoreModuleDestroy(&kType, ps);
    return bComplete ? 0 : 1;
}
