#ifndef TOVIX_FUZZ_CTC_STAGES_FUZZ_H
#define TOVIX_FUZZ_CTC_STAGES_FUZZ_H

// Shared by the fuzz targets of CTC pre and CTC post: one memory and
// profiler tree for the process, the stages' own files (every stage
// active), and the run of one input: the input becomes the family's file,
// the family is created (the file alone never makes it fail), runs four
// frames of fixed sines with the caller's switches changed before each, is
// reset and freed.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), the outputs stay finite, and no input leaves memory of the
// memory manager behind.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "fuzz_support.h"

namespace tovixfuzz {

struct CtcTree
{
    CtcTree()
    {
        quietMessages();
        std::snprintf(config, sizeof config, "%s", workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Core");
        writeInput("ctc.ini", std::string("MonostereoActive = true\n"));
        writeInput("transqual.ini", std::string("TransqualActive = true\n"));
    }
    char config[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
};

inline CtcTree& ctcTree()
{
    static CtcTree s_tree;
    return s_tree;
}

// The family's entry points, its file and its channel counts (init takes
// them in the family's own order: iCount1, iCount2).
template <typename T>
struct CtcFamily
{
    const char* pcFile;
    int iNumIn;
    int iNumOut;
    T* (*init)(tTovixAlgCoreMemManagement*, tTovixAlgCoreProfiler*, T_INT iFrameshift, T_FLOAT fSampleRate,
               T_INT iCount1, T_INT iCount2);
    int iCount1;
    int iCount2;
    void (*process)(T*, float**, float**);
    int (*reset)(T*);
    int (*free)(T*);
};

template <typename T>
int runCtcInput(const CtcFamily<T>& family, const uint8_t* data, size_t size,
                const std::function<void(T*, int iFrame)>& vary)
{
    const int kF = 64;
    CtcTree& t = ctcTree();
    writeInput(family.pcFile, data, size);
    const int64_t iBytes = t.core->i64TotalBytes;
    T* ps = family.init(t.core, t.profiler, kF, 16000.0f, family.iCount1, family.iCount2);
    if (ps == nullptr)
        std::abort();  // the file alone never makes the family fail
    std::vector<std::vector<float>> in(family.iNumIn, std::vector<float>(kF));
    std::vector<std::vector<float>> out(family.iNumOut, std::vector<float>(kF));
    std::vector<float*> pIn, pOut;
    const float afRate[2] = {0.3f, 0.7f};
    for (int c = 0; c < family.iNumIn; ++c)
    {
        for (int n = 0; n < kF; ++n)
            in[c][n] = c == 0 ? std::sin(afRate[0] * float(n)) : std::cos(afRate[c % 2] * float(n));
        pIn.push_back(in[c].data());
    }
    for (auto& row : out)
        pOut.push_back(row.data());
    for (int m = 0; m < 4; ++m)
    {
        vary(ps, m);
        family.process(ps, pIn.data(), pOut.data());
        for (const auto& row : out)
            for (float f : row)
                if (!std::isfinite(f))
                    std::abort();
    }
    if (family.reset(ps) != 0 || family.free(ps) != 0)
        std::abort();
    if (t.core->i64TotalBytes != iBytes)
        std::abort();
    return 0;
}

}  // namespace tovixfuzz

#endif
