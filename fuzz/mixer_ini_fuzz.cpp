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
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const int kF = 16;
const int kRows = 3;

struct Rig
{
    Rig()
    {
        tovixfuzz::quietMessages();
        std::snprintf(config, sizeof config, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
        for (int r = 0; r < kRows; ++r)
        {
            for (int n = 0; n < kF; ++n)
                in[r][n] = 0.25f * static_cast<float>(r + 1) - 0.01f * static_cast<float>(n);
            inRows[r] = in[r];
        }
        for (int r = 0; r < 4 * kRows; ++r)
            outRows[r] = out[r];
    }
    char config[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    float in[kRows][kF];
    float* inRows[kRows];
    float out[4 * kRows][kF];
    float* outRows[4 * kRows];
};

Rig& rig()
{
    static Rig s_rig;
    return s_rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = rig();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("mixer.ini", parts.first);
    tovixfuzz::writeInput("dialog.ini", parts.second);
    const int64_t iBytes = r.root->i64TotalBytes;

    // Groups of 2, 3, 1 and 2 channels; 3 loudspeaker, 2 reference and 1
    // projector outputs (the output rows lie in one table: kind by kind).
    tTovixAlgCoreMixer* ps = TovixAlgCoreMixerInit(r.root, r.profiler, kF, 8000.0f, 2, 3, 1, 2, 1, 3, 2, 1, 1, 1);
    if (ps == nullptr)
        std::abort();  // the file alone never makes the mixer fail
    for (int k = 0; k < 3; ++k)
    {
        TovixAlgCoreMixerProcess(ps, r.inRows, r.inRows, r.inRows, r.inRows, r.outRows, r.outRows + 3,
                                 r.outRows + 6);
        // Inputs are finite and every gain is a finite factor: so are the
        // outputs, unless the generator itself was configured to overflow.
        for (int o = 0; o < 6 && ps->iNumSiggenIn == 0; ++o)
            for (int n = 0; n < kF; ++n)
                if (!std::isfinite(r.out[o][n]))
                    std::abort();
    }
    if (TovixAlgCoreMixerReset(ps) != 0 || TovixAlgCoreMixerFree(ps) != 0)
        std::abort();

    tTovixAlgCoreDialog* psDialog = TovixAlgCoreDialogInit(r.root, r.profiler, kF, 8000.0f, 1, 1);
    if (psDialog == nullptr)
        std::abort();
    TovixAlgCoreDialogProcess(psDialog, nullptr, nullptr, nullptr);
    if (TovixAlgCoreDialogFree(psDialog) != 0)
        std::abort();
    if (r.root->i64TotalBytes != iBytes)
        std::abort();
    return 0;
}
