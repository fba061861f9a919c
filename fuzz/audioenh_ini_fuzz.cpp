// audioenh.ini and spatial_panning.ini as the audio enhancement reads them:
// the input's two parts (split at "\n--\n") become the two files.  Each input
// creates the family with 3 audio inputs, 2 microphones and 3 loudspeakers,
// runs a few frames, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, positions and rates the files give, and no
// input leaves memory of the memory manager behind.


#include "core/audioenh/audioenh.h"
#include "module_rig.h"
#include "fuzz_support.h"

namespace {
const int kF = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("audioenh.ini", parts.first);
    tovixfuzz::writeInput("spatial_panning.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreAudioenh* ps = TovixAlgCoreAudioenhInit(r.root, r.profiler, kF, 8000.0f, 3, 2, 3);
        if (ps == nullptr)
            return;
        tovixfuzz::Rows audio(3, kF, 0.25f), mic(2, kF, -0.5f), out(3, kF);
        for (int n = 0; n < 12; ++n)
            TovixAlgCoreAudioenhProcess(ps, audio.data(), mic.data(), out.data());
        if (ps->psSpatialpanning != nullptr)
            TovixAlgCoreAudioenhSpatialpanningSetTarget(ps->psSpatialpanning, 0, 1.0f, -2.0f, 3.0f);
        TovixAlgCoreAudioenhProcess(ps, audio.data(), mic.data(), out.data());
        TovixAlgCoreAudioenhReset(ps);
        TovixAlgCoreAudioenhFree(ps);
    });
    return 0;
}
