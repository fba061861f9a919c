// ctc_post.ini as CTC post reads it: the enable keys, the splitter's layout
// (FFT length, sub-channels, band widths), the phone splitters' switches and
// the chunk table, whose channels and bins index the splitter's spectra.
// Each input creates CTC post for one input and two output channels, runs
// a few frames (so both phone splitters meet their tables), and frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), the outputs stay finite, and no input leaves memory of the
// memory manager behind.

#include "core/ctc/post.h"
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
        // The stages' own files: every stage active.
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
    tovixfuzz::writeInput("ctc_post.ini", data, size);
    const int64_t iBytes = t.core->i64TotalBytes;
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(t.core, t.profiler, kF, 16000.0f, 1, 2);
    if (ps == nullptr)
        std::abort();  // the file alone never makes CTC post fail
    float in[kF], out0[kF], out1[kF];
    for (int n = 0; n < kF; ++n)
        in[n] = std::sin(0.3f * float(n));
    float* pIn[1] = {in};
    float* pOut[2] = {out0, out1};
    for (int m = 0; m < 4; ++m)
    {
        // Both phone splitters in turn, as the tab's switches allow.
        if (ps->psChannelSplitter != nullptr)
        {
            ps->psChannelSplitter->psPhoneChannelSplitter->bActive = static_cast<T_BOOL>(m % 2);
            ps->psChannelSplitter->psChunkBasedPhoneSplitter->bActive = 1;
            ps->psChannelSplitter->bChunkBasedSplitterEnabled = 1;
        }
        TovixAlgCoreCtcPostProcess(ps, pIn, pOut);
        for (int n = 0; n < kF; ++n)
            if (!std::isfinite(out0[n]) || !std::isfinite(out1[n]))
                std::abort();
    }
    if (TovixAlgCoreCtcPostReset(ps) != 0 || TovixAlgCoreCtcPostFree(ps) != 0)
        std::abort();
    if (t.core->i64TotalBytes != iBytes)
        std::abort();
    return 0;
}
