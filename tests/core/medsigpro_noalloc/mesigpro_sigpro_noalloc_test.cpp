// The ME frequency-domain processing with every stage of this build switched
// on (filterbanks, noise signal selection, the three subband selections,
// noise cancellation, its control and the suppression, frequency demodulation, combiner and its control), within the ME top:
// frames and a reset between them allocate nothing (counting allocation
// functions, hence this program of its own), inline and with the transforms
// on a job pool.

#include "core/medsigpro/mesigpro.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "core/runtime/jobs.h"

namespace
{

// Five warm-up frames of 3 ME and 2 Spp rows, then iFrames frames with a reset
// half-way: no allocation and no memory-manager block more, once the jobs of
// the frames (if any) have ended.
void expectFramesAllocateNothing(tTovixAlgCoreMedsigproMesigpro* ps, int F, int iFrames)
{
    TestRows<float> me(3, F), mod(1, F), spp(2, F), out(3, F), modOut(1, F);
    auto frame = [&](int f) {
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < F; ++j)
                me.data[c][j] = float(std::sin(0.3 * (f * F + j) + c));
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < F; ++j)
                spp.data[c][j] = float(std::cos(0.11 * (f * F + j) + c));
        TovixAlgCoreMedsigproMesigproProcess(ps, me.ptr(), mod.ptr(), spp.ptr(), out.ptr(), modOut.ptr());
    };
    for (int f = 0; f < 5; ++f)
        frame(f);  // warm-up
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int f = 0; f < iFrames; ++f)
    {
        frame(f);
        if (f == iFrames / 2)
            TovixAlgCoreMedsigproMesigproReset(ps);
    }
    TovixAlgCoreMedsigproMesigproSigproWaitForJobs(ps->psSigpro);
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
}

// A configuration folder of its own holding medsigpro_mesigpro.ini, the
// still clock, a published job pool of iWorkers (none for 0) and a memory
// and profiler root, undone in reverse order.
struct MeRig
{
    MeRig(const std::string& ini, int iWorkers)
        : folder(dir.path().toStdString() + "/"), config(folder)
    {
        writeFileBytes(folder + "medsigpro_mesigpro.ini", ini);
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        if (iWorkers > 0)
        {
            pool.reset(createJobPool(iWorkers, 64));
            setTovixJobPool(pool.get());
        }
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    }
    // The ME top both tests run: frame shift kF at 1 kHz, 3 ME and 2 Spp channels.
    tTovixAlgCoreMedsigproMesigpro* makeMe() const
    {
        return TovixAlgCoreMedsigproMesigproInit(psRoot, psProfiler, kF, 1000.0f, 3, 0, 2, 0);
    }
    static const int kF = 64;

    ~MeRig()
    {
        if (pool)
            setTovixJobPool(nullptr);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }

    QTemporaryDir dir;
    std::string folder;
    ScopedConfigPath config;
    std::unique_ptr<TovixJobPool> pool;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
};

}  // namespace

TEST(MesigproSigproNoAlloc, ProcessAndResetAllocateNothing)
{
    // Out-of-range offsets too: their warnings go through the rate limit.
    MeRig rig("iNumMe = 3\niNumModIn = 0\niNumSppIn = 2\niNumModOut = 0\niFftOrder = 256\n"
              "bSigproEnabled = 1\nSigprobActive = 1\nSigprobDemodulationEnabled = 1\n"
              "SigproFreqdemodulationbActive = 1\nSigproSubselMepiSubbandOffset0 = 20\n"
              "SigproSubselMepiSubbandOffset1 = 500\nSigproSubselMepeSubbandDirection2 = 0\n"
              "SigproSubselMepiSubbandOffset2 = 3\nSigproiNumSubbandsOut = 40\nSigprobNoiseReductionEnabled = 1\n"
              "SigproNoiseredbActive = 1\nSigproNoiseredbCanEnabled = 1\nSigproNoiseredbSuppEnabled = 1\n"
              "SigproNoiseredCanbActive = 1\nSigproNoiseredCanpbInstabilityCheck1 = 1\n"
              "SigproNoiseredbControlEnabled = 1\nSigproNoiseredControlpeMENoiseEstTypeME0 = 2\n"
              "SigproNoiseredControlpeSigRefNoiseEstTypeME1 = 5\nSigproNoiseredControlpbExcitationDetectionME0 = 1\n"
              "SigprobPostEqMeEnabled = 1\nSigproPostMe256bActive = 1\nbSigproPostMe256EnabledPhaseEq = 1\n"
              "bSigproPostMe256ActivePhaseEq = 1\nSigproPostMe256pfDelayDefaultValueCh1 = 2.5\n", 0);
    ASSERT_TRUE(rig.dir.isValid());
    tTovixAlgCoreMedsigproMesigpro* ps = rig.makeMe();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigpro, nullptr);
    ASSERT_NE(ps->psSigpro->psFreqdemod, nullptr);
    ASSERT_NE(ps->psSigpro->psCombcon, nullptr);
    ASSERT_NE(ps->psSigpro->psCombiner, nullptr);
    ASSERT_NE(ps->psSigpro->psSubselMe, nullptr);
    ASSERT_NE(ps->psSigpro->psNoisered, nullptr);
    ASSERT_NE(ps->psSigpro->psPostEqMe, nullptr);
    ASSERT_NE(ps->psSigpro->psPostEqMe->psPhaseEq, nullptr);
    ASSERT_NE(ps->psSigpro->psNoisered->psNoisecan, nullptr);
    ASSERT_NE(ps->psSigpro->psNoisered->psControl, nullptr);
    expectFramesAllocateNothing(ps, MeRig::kF, 600);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

// The stage with its transforms on a pool of two workers (FFT 4096, inside
// the ME top, made while the pool is published): frames and a reset between
// them allocate nothing, on the processing thread or in the jobs.
TEST(MesigproSigproNoAlloc, PooledTransformsAllocateNothing)
{
    MeRig rig("iNumMe = 3\niNumModIn = 0\niNumSppIn = 2\niNumModOut = 0\niFftOrder = 4096\n"
              "bSigproEnabled = 1\nSigprobActive = 1\nSigprobDemodulationEnabled = 1\n"
              "SigproFreqdemodulationbActive = 1\nSigproSubselMepiSubbandOffset0 = 20\n"
              "SigproiNumSubbandsOut = 40\nSigprobNoiseReductionEnabled = 1\nSigproNoiseredbActive = 1\n"
              "SigproNoiseredbCanEnabled = 1\nSigproNoiseredbSuppEnabled = 1\nSigproNoiseredCanbActive = 1\n"
              "SigproNoiseredbControlEnabled = 1\n",
              2);
    ASSERT_TRUE(rig.dir.isValid());
    tTovixAlgCoreMedsigproMesigpro* ps = rig.makeMe();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigpro, nullptr);
    ASSERT_TRUE(ps->psSigpro->bPooled);
    expectFramesAllocateNothing(ps, MeRig::kF, 400);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}
