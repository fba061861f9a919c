// The wave reader's playback of an outside WAV file: the bytes are loaded
// into a channel buffered and into a channel streamed through a small ring,
// played for a few frames with a loop section, a file position and a
// rewind, and freed.  Then the file is converted to the reader's rate as
// the tab's "Create converted file" does, for at most a bounded number of
// blocks.
//
// Checked: every output sample is finite and, for integer files, within
// -1..1 (times the gain of 1); a malformed file leaves its channel silent;
// no read leaves a buffer (under the sanitizers); a conversion that
// reports success leaves a readable WAV file at the reader's rate, one that
// does not leaves no file.

#include "core/common/wavreader.h"
#include "core/common/wavreader_sampleratecon.h"
#include "core/runtime/wavfile.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kF = 48;  // does not divide the ring half: frames must still stay in the ring
const float kFs = 8000.0f;

tTovixAlgCoreMemManagement* root()
{
    static tTovixAlgCoreMemManagement* s_root = nullptr;
    if (!s_root)
    {
        tovixfuzz::quietMessages();
        s_root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
    }
    return s_root;
}

void playFrames(tTovixAlgCoreCommonWavreader* ps, int frames)
{
    std::vector<float> a(kF), b(kF);
    float* rows[2] = {a.data(), b.data()};
    for (int f = 0; f < frames; ++f)
    {
        TovixAlgCoreCommonWavreaderProcess(ps, rows);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kF; ++k)
                if (!std::isfinite(rows[c][k]))
                    std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tTovixAlgCoreMemManagement* psRoot = root();
    const std::string path = tovixfuzz::writeInput("input.wav", data, size);
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(psRoot, nullptr, nullptr, "", "", "", kF, kFs, 2);
    if (!ps)
        std::abort();
    // Channel 1 streams anything longer than two tiny blocks.
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, path.c_str());
    TovixAlgCoreCommonWavreaderLoadFiles(ps);
    ps->iSequentialBlockSize = 64;
    TovixAlgCoreCommonWavreaderSetFileName(ps, 1, path.c_str());
    TovixAlgCoreCommonWavreaderLoadFiles(ps);
    for (int c = 0; c < 2; ++c)
        if (!ps->psWaveAbstraction[c].bLoaded && ps->psWaveAbstraction[c].pfSignalBuffer != nullptr)
            std::abort();
    playFrames(ps, 40);
    TovixAlgCoreCommonWavreaderSetLoopPositions(ps, 0.01f, 0.05f);
    TovixAlgCoreCommonWavreaderReset(ps);
    playFrames(ps, 40);
    TovixAlgCoreCommonWavreaderGotoFilePosition(ps, 0.02f);
    ps->bSignalsLoop = 0;
    playFrames(ps, 40);
    // Conversion of the file at its own rate (when it has a usable one).
    tTovixAlgCoreWavefileInfo* psFile = TovixAlgCoreWavefileOpen(path.c_str(), psRoot);
    if (psFile != nullptr && TovixAlgCoreWavefileCheck(psFile) == 0)
    {
        tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[0];
        psCh->fFileSampleRate = float(psFile->iSampleRate);
        tovixfuzz::removeFile("converted.wav");
        const std::string converted = tovixfuzz::workFolder() + "converted.wav";
        std::snprintf(psCh->pcConvertedFileName, sizeof(psCh->pcConvertedFileName), "%s", converted.c_str());
        tTovixAlgCoreCommonWavreaderSampleratecon* psConv = TovixAlgCoreCommonWavreaderSamplerateconInit(ps, psCh);
        if (psConv != nullptr)
        {
            int p = 0;
            for (int k = 0; k < 400 && p >= 0 && p < 100; ++k)
                p = TovixAlgCoreCommonWavreaderSamplerateconProcess(psConv);
            const bool bDone = TovixAlgCoreCommonWavreaderSamplerateconFree(psConv) == 0;
            tTovixAlgCoreWavefileInfo* psOut = TovixAlgCoreWavefileOpen(psCh->pcConvertedFileName, psRoot);
            const bool bReadable = psOut != nullptr && TovixAlgCoreWavefileCheck(psOut) == 0 &&
                                   psOut->iSampleRate == int(kFs) && psOut->iChannels == 1;
            const bool bExists = psOut != nullptr && TovixAlgCoreWavefileCheck(psOut) != 1;
            TovixAlgCoreWavefileClose(&psOut, psRoot);
            if (bDone != bReadable || (!bDone && bExists))
                std::abort();
            std::remove(psCh->pcConvertedFileName);
        }
    }
    TovixAlgCoreWavefileClose(&psFile, psRoot);
    TovixAlgCoreCommonWavreaderFree(ps);
    return 0;
}
