// The localisation's frame, with every child switched on (selection,
// equaliser, band-pass conversion, filterbank, position estimation with all
// its estimators, Kalman filter) and the default geometry, allocates
// nothing, without a job pool and with one (counting allocation functions,
// hence this program of its own).

#include "core/medsigpro/loc_top.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/jobs.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace
{

void runLocFramesCountingAllocations(int iThreads)
{
    // Published for this run only (also when an assertion ends it early).
    struct PoolScope
    {
        std::unique_ptr<TovixJobPool> pool;
        ~PoolScope() { setTovixJobPool(nullptr); }
    } scope{std::unique_ptr<TovixJobPool>(iThreads > 0 ? createJobPool(iThreads, 64) : nullptr)};
    setTovixJobPool(scope.pool.get());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    writeFileBytes(folder + "localization.ini",
                   "bSigselEnabled = true\nbEqualizerEnabled = true\nbBpsrcEnabled = true\nbSiganaEnabled = true\n"
                   "bPosestEnabled = true\nbKalmanEnabled = true\nBPSRCfCutoffHigh = 50\neTargetType = 0\n"
                   "bAcfEnabled = true\nbBeamformerEnabled = true\nbMusicEnabled = true\n"
                   "bMatchedfiltEnabled = true\nbMinnormEnabled = true\nbCombEnabled = true\n");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 100;
    tTovixAlgCoreMedsigproLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psProfiler, F, 1000.0f, 8, 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psKalman, nullptr);
    ASSERT_NE(ps->psPosest, nullptr);
    ASSERT_NE(ps->psPosest->psBeamformer, nullptr);
    ASSERT_NE(ps->psPosest->psMusic, nullptr);
    ASSERT_NE(ps->psPosest->psMinnorm, nullptr);
    ASSERT_NE(ps->psPosest->psComb, nullptr);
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

}  // namespace

// 1,000 frames after a warm-up and a reset between them: no heap
// allocation, no memory-manager block.  Coils as targets, so that the
// beamformer and MUSIC exist (8 sensors, 3 coils); their jobs run inline
// and then on a pool of two workers.
TEST(LocNoAlloc, ProcessAndResetAllocateNothing)
{
    for (int iThreads : {0, 2})
    {
        SCOPED_TRACE(iThreads);
        runLocFramesCountingAllocations(iThreads);
    }
}
