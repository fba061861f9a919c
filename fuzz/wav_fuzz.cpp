// WAV files: open (RIFF chunk walk, format checks), read every channel in
// whole and in pieces, the waveform overview (from the file, then from the
// cache file it wrote).  Frames are read at most kMaxFrames at a time, so a
// header that claims a long file costs no more than its real bytes.

#include "core/runtime/wavfile.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const int kMaxFrames = 4096;

void readChannel(tTovixAlgCoreWavefileInfo* info, int channel, std::vector<float>* buffer)
{
    const int frames = info->iFrames < kMaxFrames ? info->iFrames : kMaxFrames;
    if (TovixAlgCoreWavefileRead(info, buffer->data(), 0, frames, channel) == 0)
        for (int i = 0; i < frames; ++i)
            if (!(std::fabs((*buffer)[i]) <= 1.0f) && info->iSampleCoding == 0)
                std::abort(); // integer samples are always within -1..1
    // A piece from the middle, and one that runs past the end.
    TovixAlgCoreWavefileRead(info, buffer->data(), info->iFrames / 2, frames / 3 + 1, channel);
    TovixAlgCoreWavefileRead(info, buffer->data(), info->iFrames > 2 ? info->iFrames - 2 : 0, 4, channel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialised = (tovixfuzz::quietMessages(), true);
    (void)initialised;
    const std::string path = tovixfuzz::writeInput("input.wav", data, size);
    tovixfuzz::removeFile("input.wav.env");

    tTovixAlgCoreWavefileInfo* info = TovixAlgCoreWavefileOpen(path.c_str(), nullptr);
    if (!info)
        std::abort();
    TovixAlgCoreWavefileCheck(info);
    TovixAlgCoreWavefileGetErrorText(info);
    TovixAlgCoreWavefileGetSampleRate(info);
    if (info->iStatus == TOVIX_WAV_OK)
    {
        if (info->iFrames < 0 || info->iChannels < 1)
            std::abort();
        std::vector<float> buffer(kMaxFrames + 8);
        const int channels = info->iChannels < 4 ? info->iChannels : 4;
        for (int c = 0; c < channels; ++c)
            readChannel(info, c, &buffer);
        readChannel(info, info->iChannels, &buffer); // no such channel
        TovixAlgCoreWavefileRead(info, buffer.data(), -1, 1, 0);
    }
    TovixAlgCoreWavefileClose(&info, nullptr);
    if (info)
        std::abort();

    // Overview from the file (writes the cache), then from the cache.
    float overview[16];
    TovixAlgCoreWavefileGetOverview(path.c_str(), nullptr, overview, 0, 16);
    TovixAlgCoreWavefileGetOverview(path.c_str(), nullptr, overview, 0, 16);
    return 0;
}
