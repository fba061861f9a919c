#pragma once

// The samples of a mono WAV file read through the core's wave-file reader;
// empty when the file cannot be opened, checked or read.

#include "core/runtime/memman.h"
#include "core/runtime/wavfile.h"

#include <string>
#include <vector>

inline std::vector<float> tovixReadWavSamples(const std::string& path, tTovixAlgCoreMemManagement* psMem)
{
    tTovixAlgCoreWavefileInfo* psWav = TovixAlgCoreWavefileOpen(path.c_str(), psMem);
    std::vector<float> x;
    if (psWav != nullptr && TovixAlgCoreWavefileCheck(psWav) == 0)
    {
        x.resize(size_t(psWav->iFrames));
        if (TovixAlgCoreWavefileRead(psWav, x.data(), 0, psWav->iFrames, 0) != 0)
            x.clear();
    }
    TovixAlgCoreWavefileClose(&psWav, psMem);
    return x;
}
