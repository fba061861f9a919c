// The channel strip's frames allocate nothing: a strip holding every cell
// type with active mixers and the final limiter, run with the counting
// allocation functions of this program (alloc_counter.cpp) and the memory
// manager's block count watched.

#include "core/common/channelstrip.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Builds a strip from a generated configuration file, runs one uncounted frame, then requires 500
// further in-place frames to leave both the heap counter and the block count where they were. The
// two baselines are read only after the sample vectors exist, so the loop must stay free of
// anything that allocates.
TEST(ChannelstripNoAlloc, FramesOfEveryCellTypeAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    std::string ini = "FxNumberEffectRows = 3\r\nFxNumberEffectColumns = 4\r\n";
    // Codes 1 to 12 fill the grid row by row: code 7 gives (7 - 1) / 4 = row 1 and (7 - 1) % 4 =
    // column 2.
    for (int code = 1; code <= 12; ++code)
        ini += "FxEffectTypeRow" + std::to_string((code - 1) / 4) + "Col" + std::to_string((code - 1) % 4) + " = " +
               std::to_string(code) + "\r\n";
    // Columns 0 to 2 route each input to the output of the same index; the last column sends all
    // three inputs to output 0.
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 3; ++i)
                ini += "FxMixerCol" + std::to_string(c) + "Channel" + std::to_string(k) + "In" + std::to_string(i) +
                       "Out" + std::to_string(c == 3 ? 0 : i) + "Active = 1\r\n";
    const std::string path = ::testing::TempDir() + "tovix_channelstrip_noalloc.ini";
    {
        // The inner scope closes the stream, so the text is on disk before the load below reads
        // it.
        std::ofstream file(path, std::ios::binary);
        file << ini;
    }
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    std::remove(path.c_str());
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 64;
    tTovixAlgCoreCommonChannelstrip* ps =
        TovixAlgCoreCommonChannelstripInit(psRoot, psProfiler, psConfig, "Fx", F, 48000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonChannelstripReset(ps);
    std::vector<float> a(F), b(F);
    float* ppf[2] = {a.data(), b.data()};
    TovixAlgCoreCommonChannelstripProcess(ps, ppf);  // warm-up frame
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int f = 0; f < 500; ++f)
    {
        for (int n = 0; n < F; ++n)
        {
            // The phase runs on over frame borders (frame 1 starts at sample 64), while the other
            // channel gets sparse pulses whose position moves with the frame.
            a[n] = 0.3f * std::sin(0.05f * float(f * F + n));
            b[n] = (n + f) % 11 == 0 ? 0.5f : 0.0f;
        }
        TovixAlgCoreCommonChannelstripProcess(ps, ppf);
        bFinite = bFinite && std::isfinite(a[F - 1]) && std::isfinite(b[F - 1]);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
    // Teardown runs against creation: strip, profiler, then the root both were built on.
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
