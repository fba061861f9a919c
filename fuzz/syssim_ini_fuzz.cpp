// syssim.ini as the system simulation reads it (its own keys and those of
// its children but the medical simulation).  Each input creates the family
// with a core frame of 16 samples and a few channels of every group, runs
// 10 frames, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, counts, frame lengths and rates the file
// gives, and no input leaves memory of the memory manager behind.

#include "core/syssim/syssim.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("syssim.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSyssim* ps =
            TovixAlgCoreSyssimInit(r.root, r.profiler, kF, 16000.0f, 2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2);
        if (ps == nullptr)
            return;
        tovixfuzz::Rows lsp(2, kF, 0.25f), aux(1, kF, -0.25f), extLsp(1, kF, 0.5f), medIn(1, kF), hydIn(2, kF),
            mic(2, kF), auxMic(1, kF), extMic(1, kF), hp(2, kF), medOut(1, kF, 0.125f), proj(2, kF, -0.5f);
        for (int n = 0; n < 10; ++n)
        {
            TovixAlgCoreSyssimProcess(ps, lsp.data(), aux.data(), extLsp.data(), medIn.data(), hydIn.data(),
                                      mic.data(), auxMic.data(), extMic.data(), hp.data(), medOut.data(), proj.data());
            // The one switch the GUI may flip besides the children's own.
            if (n == 4)
                ps->bSonarPassthroughEnabled = !ps->bSonarPassthroughEnabled;
        }
        TovixAlgCoreSyssimReset(ps);
        TovixAlgCoreSyssimFree(ps);
    });
    return 0;
}
