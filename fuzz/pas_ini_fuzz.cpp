// speechenh_pas.ini as the public-address system and its parts read it
// (rate, frame shift, FFT size, bandwidth, decimation, channel counts, part
// switches and the keys of the common modules they build).  Each input
// creates the PAS under a 16 kHz parent with 2 microphones and 8
// loudspeakers, runs a few frames with rows sized from what the PAS reads
// back, resets and frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), a built PAS frees without error, its outputs stay finite,
// and no input leaves memory of the memory manager behind.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/pas/pas.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rig
{
    Rig()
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

Rig& rig()
{
    static Rig s_rig;
    return s_rig;
}

// Rows of n samples, one per channel, filled with a deterministic signal.
struct Rows
{
    Rows(int iRows, int n) : data(size_t(iRows), std::vector<float>(size_t(n))), rows(size_t(iRows))
    {
        for (size_t r = 0; r < data.size(); ++r)
        {
            for (size_t i = 0; i < data[r].size(); ++i)
                data[r][i] = 0.3f * std::sin(0.05f * float(i) + float(r));
            rows[r] = data[r].data();
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = rig();
    tovixfuzz::writeInput("speechenh_pas.ini", data, size);
    const int64_t iBytes = r.root->i64TotalBytes;
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(r.root, r.profiler, 64, 16000.0f, 2, 8);
    if (ps != nullptr)
    {
        const int F = ps->iPasFrameShift;
        Rows in(ps->iNumMicIn, F), out(ps->iNumLspOut, F);
        if (TovixAlgCoreSpeechenhPasReset(ps) != 0)
            std::abort();
        for (int k = 0; k < 3; ++k)
            TovixAlgCoreSpeechenhPasProcess(ps, in.rows.data(), out.rows.data());
        for (const auto& row : out.data)
            for (float v : row)
                if (!std::isfinite(v))
                    std::abort();
        if (TovixAlgCoreSpeechenhPasReset(ps) != 0 || TovixAlgCoreSpeechenhPasFree(ps) != 0)
            std::abort();
    }
    if (r.root->i64TotalBytes != iBytes)
        std::abort();
    return 0;
}
