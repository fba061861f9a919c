// eventdetect.ini and siren.ini as event detection reads them: the input's
// two parts (split at "\n--\n") become the two files.  Each input builds
// event detection at 16 kHz / 32 with 3 inputs and 2 outputs, runs frames
// of a tone, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, frame shifts, rates and selections the files
// give, and no input leaves memory of the memory manager behind.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/eventdetect/eventdetect.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kF = 32;

struct Tree
{
    Tree()
    {
        tovixfuzz::quietMessages();
        std::snprintf(config, sizeof config, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
    }
    char config[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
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
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("eventdetect.ini", parts.first);
    tovixfuzz::writeInput("siren.ini", parts.second);
    const int64_t iBytes = t.root->i64TotalBytes;
    tTovixAlgCoreSpeechenhEventdetect* ps = TovixAlgCoreSpeechenhEventdetectInit(t.root, t.profiler, kF, 16000.0f, 3, 2);
    if (ps != nullptr)
    {
        // The caller's blocks are sized by what the module reports.
        const int F = ps->iEventdetectFrameshift;
        std::vector<std::vector<float>> in(size_t(ps->iNumSirenInput > 0 ? ps->iNumSirenInput : 1),
                                           std::vector<float>(size_t(F)));
        std::vector<std::vector<float>> out(size_t(ps->iNumSirenOutput > 0 ? ps->iNumSirenOutput : 1),
                                            std::vector<float>(size_t(F)));
        std::vector<float*> ri, ro;
        for (auto& v : in)
            ri.push_back(v.data());
        for (auto& v : out)
            ro.push_back(v.data());
        for (int k = 0; k < 6; ++k)
        {
            for (auto& v : in)
                for (int n = 0; n < F; ++n)
                    v[size_t(n)] = 0.5f * std::sin(0.3f * float(k * F + n));
            TovixAlgCoreSpeechenhEventdetectProcess(ps, ri.data(), ro.data());
        }
        TovixAlgCoreSpeechenhEventdetectReset(ps);
        TovixAlgCoreSpeechenhEventdetectFree(ps);
    }
    if (t.root->i64TotalBytes != iBytes)
    {
        std::fprintf(stderr, "memory left behind: %lld bytes\n", static_cast<long long>(t.root->i64TotalBytes - iBytes));
        std::abort();
    }
    return 0;
}
