// The localisation's frame, with every child switched on (selection,
// equaliser, band-pass conversion, filterbank, position estimation, Kalman
// filter) and the default geometry, allocates nothing (counting allocation
// functions, hence this program of its own).

#include "core/medsigpro/loc_top.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

// 1,000 frames after a warm-up and a reset between them: no heap
// allocation, no memory-manager block.
TEST(LocNoAlloc, ProcessAndResetAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    writeFileBytes(folder + "localization.ini",
                   "bSigselEnabled = true\nbEqualizerEnabled = true\nbBpsrcEnabled = true\nbSiganaEnabled = true\n"
                   "bPosestEnabled = true\nbKalmanEnabled = true\nBPSRCfCutoffHigh = 50\n");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 100;
    tTovixAlgCoreMedsigproLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psProfiler, F, 1000.0f, 8, 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psKalman, nullptr);
    ASSERT_EQ(ps->iFrameshiftOut, 10);
    TestRows<float> med(8, F), exc(3, F);
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreMedsigproLocProcess(ps, med.ptr(), exc.ptr());  // warm-up

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int f = 0; f < 1000; ++f)
    {
        for (int c = 0; c < 8; ++c)
            for (int j = 0; j < F; ++j)
                med.data[c][j] = float(std::sin(0.1 * (f * F + j) + c));
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < F; ++j)
                exc.data[c][j] = float(std::cos(0.07 * (f * F + j) + c));
        TovixAlgCoreMedsigproLocProcess(ps, med.ptr(), exc.ptr());
        if (f == 500)
            TovixAlgCoreMedsigproLocReset(ps);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);

    EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
