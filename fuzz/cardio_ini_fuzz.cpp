// medsigpro_cardio.ini as the cardiology tree reads it: each input becomes
// the file, then the cardiology top (its selections, converters and the
// container with the pre-processing, the feature extraction with its
// selections, R-wave detection, ME averaging and R-wave analysis, and the
// report, as the file switches them) is created for 13 medical channels,
// runs 10 frames of sines, is reset and freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, cutoffs, delays, bin limits and ring
// lengths the file gives, and no input leaves memory of the memory manager
// behind.

#include "core/medsigpro/cardio.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const float kFs = 250.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("medsigpro_cardio.ini", std::string(reinterpret_cast<const char*>(data), size));
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tovixfuzz::Rows mic(1, kF), in(13, kF), lsp(1, kF), out(1, kF);
        tTovixAlgCoreCardio* ps = TovixAlgCoreCardioInit(r.root, r.profiler, kF, kFs, 1, 13, 1, 1);
        if (ps == nullptr)
            return;
        for (int n = 0; n < 10; ++n)
        {
            in.fillSine(n, 1.0f, 0.4f);
            mic.fillSine(n, 0.5f, 0.1f);
            TovixAlgCoreCardioProcess(ps, mic.data(), in.data(), lsp.data(), out.data());
        }
        TovixAlgCoreCardioReset(ps);
        TovixAlgCoreCardioFree(ps);
    });
    return 0;
}
