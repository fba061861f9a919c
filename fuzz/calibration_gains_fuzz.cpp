// The power calibration's gains file ("<key>_calibration.cfg": one
// little-endian float32 per channel, nothing else) as init reads it: a file
// of another length, or with a gain that is not a finite value >= 0, leaves
// every gain at 1; an accepted file gives exactly its values.

#include "core/common/calibpower.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

tTovixAlgCoreMemManagement* root()
{
    static tTovixAlgCoreMemManagement* psRoot = [] {
        tovixfuzz::quietMessages();
        static std::vector<char> folder(tovixfuzz::workFolder().begin(), tovixfuzz::workFolder().end());
        folder.push_back('\0');
        TovixAlgCoreGetGlobals()->pcConfigPath = folder.data();
        return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Calibration gains fuzzing");
    }();
    return psRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tTovixAlgCoreMemManagement* psRoot = root();
    tovixfuzz::writeInput("Fz_calibration.cfg", data, size);
    // The channel count follows the first byte, so that fitting lengths occur.
    const int iChannels = 1 + (size > 0 ? data[0] % 4 : 0);
    tTovixAlgCoreCommonCalibpower* ps =
        TovixAlgCoreCommonCalibpowerInit(psRoot, nullptr, nullptr, "Fz", 16, 16000.0f, iChannels);
    if (ps == nullptr)
        std::abort();
    bool bAccept = size == 4u * static_cast<size_t>(iChannels);
    std::vector<float> expect(static_cast<size_t>(iChannels), 1.0f);
    for (int c = 0; bAccept && c < iChannels; c++)
    {
        std::memcpy(&expect[c], data + 4 * c, 4);  // the build machines are little-endian
        bAccept = std::isfinite(expect[c]) && expect[c] >= 0.0f;
    }
    for (int c = 0; c < iChannels; c++)
    {
        const float fWant = bAccept ? expect[c] : 1.0f;
        if (std::memcmp(&ps->pfCorrectionGain[c], &fWant, 4) != 0)
            std::abort();
    }
    // A rejected file (it exists, even when empty) is never overwritten.
    if (!bAccept && ps->bSaveGainsToFile)
        std::abort();
    ps->bSaveGainsToFile = 0;
    TovixAlgCoreCommonCalibpowerFree(ps);
    return 0;
}
