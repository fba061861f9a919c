// INI keys of the gain and delay, the mixing matrix and the limiter
// selector.  The input is one INI file; each module is created from it,
// runs frames of ordinary, huge, infinite and undefined samples and is
// freed.
//
// Checked: whatever the keys say, the limiter's output is finite and within
// its hard threshold (hybrid) or two thirds of full scale (cubic), gain and
// delay and mixing keep bounded input finite, and no input leaves memory of
// the memory manager behind.

#include "core/common/gain_delay.h"
#include "core/common/limiter.h"
#include "core/common/mixmatrix.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

const int kF = 16;
const int kChannels = 3;
const float kFs = 16000.0f;

tTovixAlgCoreMemManagement* root()
{
    static tTovixAlgCoreMemManagement* s_psRoot = nullptr;
    if (!s_psRoot)
    {
        tovixfuzz::quietMessages();
        s_psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
    }
    return s_psRoot;
}

struct Frames
{
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
    Frames() : data(kChannels, std::vector<float>(kF)), rows(kChannels)
    {
        for (int c = 0; c < kChannels; ++c)
            rows[c] = data[c].data();
    }
    // Frame k: bounded samples (|x| <= 1) or, with bWild, also huge,
    // infinite and undefined ones.
    void fill(int k, bool bWild)
    {
        const float pfWild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1e30f, -3.0f};
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < kF; ++n)
            {
                const int i = (k * 31 + c * 7 + n * 13) % 97;
                data[c][n] = (bWild && i % 4 == 0) ? pfWild[i % 5] : float(i - 48) / 48.0f;
            }
    }
    bool finite() const
    {
        for (const auto& row : data)
            for (float v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    }
};

void runLimiter(const tTovixAlgCoreConfig* list)
{
    tTovixAlgCoreCommonLimiter* ps = TovixAlgCoreCommonLimiterInit(root(), nullptr, list, kF, kChannels, kFs, "Lim");
    if (!ps)
        return;
    TovixAlgCoreCommonLimiterReset(ps);
    Frames f;
    for (int k = 0; k < 8; ++k)
    {
        f.fill(k, true);
        TovixAlgCoreCommonLimiterProcess(ps, f.rows.data());
        const bool bHybrid = ps->psHybridLimiter && ps->psHybridLimiter->bActive;
        const bool bCubic = ps->psCubicLimiter && ps->psCubicLimiter->bActive;
        if (!bHybrid && !bCubic)
            continue;
        if (!f.finite())
            std::abort();
        // With both on, the hybrid limiter runs last and clips.
        const float fBound = bHybrid ? ps->psHybridLimiter->fHardThresholdLin : 2.0f / 3.0f;
        for (const auto& row : f.data)
            for (float v : row)
                if (std::fabs(v) > fBound)
                    std::abort();
    }
    if (TovixAlgCoreCommonLimiterFree(ps) != 0)
        std::abort();
}

void runGainDelay(const tTovixAlgCoreConfig* list)
{
    tTovixAlgCoreCommonGainDelay* ps =
        TovixAlgCoreCommonGainDelayInit(root(), nullptr, list, "Gd", "Fuzz", "", kF, kFs, kChannels);
    if (!ps)
        return;
    TovixAlgCoreCommonGainDelayReset(ps);
    Frames f;
    for (int k = 0; k < 8; ++k)
    {
        f.fill(k, false);
        TovixAlgCoreCommonGainDelayProcess(ps, f.rows.data());
        if (!f.finite())
            std::abort();
    }
    if (TovixAlgCoreCommonGainDelayFree(ps) != 0)
        std::abort();
}

void runMixmatrix(const tTovixAlgCoreConfig* list)
{
    tTovixAlgCoreCommonMixmatrix* ps =
        TovixAlgCoreCommonMixmatrixInit(root(), nullptr, list, "Mix", kF, kFs, kChannels, 2);
    if (!ps)
        std::abort();
    Frames in, out;
    for (int k = 0; k < 4; ++k)
    {
        in.fill(k, false);
        TovixAlgCoreCommonMixmatrixProcess(ps, in.rows.data(), out.rows.data());
        if (!out.finite())
            std::abort();
    }
    if (TovixAlgCoreCommonMixmatrixFree(ps) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tTovixAlgCoreMemManagement* psRoot = root();
    const std::string path = tovixfuzz::writeInput("dynamics.ini", data, size);
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad(path.c_str());
    if (!list)
        std::abort();
    const int64_t bytes = psRoot->i64TotalBytes;
    runLimiter(list);
    runGainDelay(list);
    runMixmatrix(list);
    TovixAlgCoreConfigFree(list);
    if (psRoot->i64TotalBytes != bytes)
        std::abort();
    return 0;
}
