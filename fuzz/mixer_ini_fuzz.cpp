// mixer.ini as the mixer reads it (its switches, the routes and gains of
// every pair, the generator's keys) and dialog.ini as the dialog-system top
// reads it: the part of the input before "\n--\n" is mixer.ini, the part
// after it dialog.ini.  Each input creates both modules, runs the mixer for
// a few frames over fixed input rows, and frees everything.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), no mixer output that the file's gains produce is NaN or
// infinite, and no input leaves memory of the memory manager behind.

#include "core/dialog/dialog.h"
#include "core/mixer/mixer.h"
#include "module_rig.h"
#include "fuzz_support.h"

#include <cmath>

namespace {
const int kF = 16;
const int kRows = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("mixer.ini", parts.first);
    tovixfuzz::writeInput("dialog.ini", parts.second);
    tovixfuzz::Rows in(kRows, kF), out(4 * kRows, kF);
    for (int c = 0; c < kRows; ++c)
        for (int n = 0; n < kF; ++n)
            in.row(c)[n] = 0.25f * static_cast<float>(c + 1) - 0.01f * static_cast<float>(n);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        // Groups of 2, 3, 1 and 2 channels; 3 loudspeaker, 2 reference and 1
        // projector outputs (the output rows lie in one table: kind by kind).
        tTovixAlgCoreMixer* ps = TovixAlgCoreMixerInit(r.root, r.profiler, kF, 8000.0f, 2, 3, 1, 2, 1, 3, 2, 1, 1, 1);
        tovixfuzz::require(ps != nullptr, "the file alone never makes the mixer fail");
        for (int k = 0; k < 3; ++k)
        {
            TovixAlgCoreMixerProcess(ps, in.data(), in.data(), in.data(), in.data(), out.data(), out.data() + 3,
                                     out.data() + 6);
            // Inputs are finite and every gain is a finite factor: so are the
            // outputs, unless the generator itself was configured to overflow.
            for (int o = 0; o < 6 && ps->iNumSiggenIn == 0; ++o)
                for (int n = 0; n < kF; ++n)
                    tovixfuzz::require(std::isfinite(out.row(o)[n]), "finite outputs");
        }
        tovixfuzz::require(TovixAlgCoreMixerReset(ps) == 0 && TovixAlgCoreMixerFree(ps) == 0, "reset and free");
        tTovixAlgCoreDialog* psDialog = TovixAlgCoreDialogInit(r.root, r.profiler, kF, 8000.0f, 1, 1);
        tovixfuzz::require(psDialog != nullptr, "dialog init");
        TovixAlgCoreDialogProcess(psDialog, nullptr, nullptr, nullptr);
        tovixfuzz::require(TovixAlgCoreDialogFree(psDialog) == 0, "dialog free");
    });
    return 0;
}
