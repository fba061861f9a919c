// ctc_pre.ini as CTC pre reads it: the enable keys, the combiner's layout
// (FFT length, sub-channels, band widths), the delay estimation's and the
// alignment's timing (forgetting rate, repetition, largest delay, slew), the
// combination switches and the chunk table, whose channels and bins index
// the combiner's spectra.  Each input creates CTC pre for two input and one
// output channel, runs a few frames with both combinations and manual
// delays in turn, and frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), the outputs stay finite, and no input leaves memory of the
// memory manager behind.

#include "core/ctc/pre.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const int kF = 64;

struct Tree
{
    Tree()
    {
        tovixfuzz::quietMessages();
        std::snprintf(config, sizeof config, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Core");
        tovixfuzz::writeInput("ctc.ini", std::string("MonostereoActive = true\n"));
        tovixfuzz::writeInput("transqual.ini", std::string("TransqualActive = true\n"));
    }
    char config[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
};

Tree& tree()
{
    static Tree s_tree;
    return s_tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tree& t = tree();
    tovixfuzz::writeInput("ctc_pre.ini", data, size);
    const int64_t iBytes = t.core->i64TotalBytes;
    tTovixAlgCoreCtcPre* ps = TovixAlgCoreCtcPreInit(t.core, t.profiler, kF, 16000.0f, 1, 2);
    if (ps == nullptr)
        std::abort();  // the file alone never makes CTC pre fail
    float in0[kF], in1[kF], out[kF];
    for (int n = 0; n < kF; ++n)
    {
        in0[n] = std::sin(0.3f * float(n));
        in1[n] = std::cos(0.7f * float(n));
    }
    float* pIn[2] = {in0, in1};
    float* pOut[1] = {out};
    tTovixAlgCoreCtcPreCombDelayCorrection* c = ps->psCombDelayCorrection;
    for (int m = 0; m < 4; ++m)
    {
        // Both combinations and both delay sources in turn, as the tabs allow.
        if (c != nullptr)
        {
            c->bChCombinerEnabled = static_cast<T_BOOL>(m % 2);
            c->bChunkBasedCombinerEnabled = 1;
            if (c->psSigAlign != nullptr)
            {
                const float manual[2] = {3.0f * m, 1e6f * (m == 3)};
                c->psSigAlign->bUseManualDelays = static_cast<T_BOOL>(m >= 2);
                TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(c->psSigAlign, manual, 2);
            }
        }
        TovixAlgCoreCtcPreProcess(ps, pIn, pOut);
        for (int n = 0; n < kF; ++n)
            if (!std::isfinite(out[n]))
                std::abort();
    }
    if (TovixAlgCoreCtcPreReset(ps) != 0 || TovixAlgCoreCtcPreFree(ps) != 0)
        std::abort();
    if (t.core->i64TotalBytes != iBytes)
        std::abort();
    return 0;
}
