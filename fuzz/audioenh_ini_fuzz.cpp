// audioenh.ini and spatial_panning.ini as the audio enhancement reads them:
// the input's two parts (split at "\n--\n") become the two files.  Each input
// creates the family with 3 audio inputs, 2 microphones and 3 loudspeakers,
// runs a few frames, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, positions and rates the files give, and no
// input leaves memory of the memory manager behind.

#include "core/audioenh/audioenh.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kF = 16;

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

std::vector<float*> rows(std::vector<std::vector<float>>& data)
{
    std::vector<float*> r;
    for (auto& v : data)
        r.push_back(v.data());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tree& t = tree();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("audioenh.ini", parts.first);
    tovixfuzz::writeInput("spatial_panning.ini", parts.second);
    const int64_t iBytes = t.root->i64TotalBytes;
    tTovixAlgCoreAudioenh* ps = TovixAlgCoreAudioenhInit(t.root, t.profiler, kF, 8000.0f, 3, 2, 3);
    if (ps != nullptr)
    {
        std::vector<std::vector<float>> audio(3, std::vector<float>(kF, 0.25f)), mic(2, std::vector<float>(kF, -0.5f)),
            out(3, std::vector<float>(kF));
        auto a = rows(audio), m = rows(mic), o = rows(out);
        for (int n = 0; n < 12; ++n)
            TovixAlgCoreAudioenhProcess(ps, a.data(), m.data(), o.data());
        if (ps->psSpatialpanning != nullptr)
            TovixAlgCoreAudioenhSpatialpanningSetTarget(ps->psSpatialpanning, 0, 1.0f, -2.0f, 3.0f);
        TovixAlgCoreAudioenhProcess(ps, a.data(), m.data(), o.data());
        TovixAlgCoreAudioenhReset(ps);
        TovixAlgCoreAudioenhFree(ps);
    }
    if (t.root->i64TotalBytes != iBytes)
    {
        std::fprintf(stderr, "memory left behind: %lld bytes\n", static_cast<long long>(t.root->i64TotalBytes - iBytes));
        std::abort();
    }
    return 0;
}
