// The ME frequency-domain stage with its long transforms on the job pool
// against the same stage run inline: the pooled output is the inline output
// two frames later, bit for bit, with jobs held back (a frame whose output
// is not ready sends zeros and counts it), across a reset, with the tab
// changing the middle of the chain, and beside a pool of real workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "blockable_pool.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace mesigpro_sigpro_job_tests
{

typedef tTovixAlgCoreMedsigproMesigproSigpro tSp;

// Three ME and two SPP channels, N = 4096 (the smallest pooled size) with
// frames of 64 samples (an overlap-add ring of 64 blocks), every stage of
// the chain on.
const int kI = 3, kJ = 2, kN = 4096, kR = 64;
const float kRate = 2000.0f;

std::string stageIni()
{
    std::string s =
        "SigprobActive = 1\nSigprobNoiseReductionEnabled = 1\nSigprobPostEqMeEnabled = 1\n"
        "SigproPostMe4096bActive = 1\nSigprobDemodulationEnabled = 1\nSigproFreqdemodulationbActive = 1\n"
        "SigproiNumSubbandsOut = 40\nSigproiNumFramesStartUp = 6\nSigproNoiseredbActive = 1\n"
        "SigproNoiseredbCanEnabled = 1\nSigproNoiseredbControlEnabled = 1\nSigproNoiseredbSuppEnabled = 1\n"
        "SigproNoiseredCanbActive = 1\nSigproSigselbActive = 1\n";
    for (int i = 0; i < kI; ++i)
    {
        s += "SigproSubselMepiSubbandOffset" + std::to_string(i) + " = " + std::to_string(200 + 37 * i) + "\n";
        s += "SigproSubselRefpiSubbandOffset" + std::to_string(i) + " = 200\n";
        s += "SigproSubselSignalRefpiSubbandOffset" + std::to_string(i) + " = 211\n";
    }
    return s;
}

class SigproJobTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        writeConfigFile("medsigpro_mesigpro.ini", stageIni());
        setTovixJobPool(nullptr);
        psInline = init();
        ASSERT_NE(psInline, nullptr);
        EXPECT_FALSE(psInline->bPooled);
    }
    // The stages go before the pools (free waits for the jobs).
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(psPooled), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(psInline), 0);
        blockable.reset();
        setTovixJobPool(nullptr);
        workers.reset();
        CoreRootTest::TearDown();
    }
    tSp* init()
    {
        return TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, kR, kRate, kI, kJ, kN, kN / 2 + 1);
    }
    // The pooled stage, made while pPool is published.
    void makePooled(TovixJobPool* pPool)
    {
        setTovixJobPool(pPool);
        psPooled = init();
        ASSERT_NE(psPooled, nullptr);
        ASSERT_TRUE(psPooled->bPooled);
        ASSERT_NE(psPooled->psNoisered, nullptr);
        ASSERT_NE(psPooled->psPostEqMe, nullptr);
        ASSERT_NE(psPooled->psFreqdemod, nullptr);
        ASSERT_NE(psPooled->psCombcon, nullptr);
    }
    // Carriers around the selected bins with a slow modulation, and a
    // reference that leaks into the ME channels: never a silent history.
    void fillInput(int t)
    {
        for (int i = 0; i < kI; ++i)
            for (int k = 0; k < kR; ++k)
            {
                const double x = double(t * kR + k);
                me.data[i][k] = float(std::sin(2.0 * M_PI * (200.0 + 37.0 * i) / kN * x) *
                                          (1.0 + 0.3 * std::sin(0.001 * x * (i + 1))) +
                                      0.2 * std::sin(2.0 * M_PI * 205.0 / kN * x + i));
            }
        for (int j = 0; j < kJ; ++j)
            for (int k = 0; k < kR; ++k)
            {
                const double x = double(t * kR + k);
                spp.data[j][k] = float(std::sin(2.0 * M_PI * 205.0 / kN * x + j) +
                                       0.01 * double((t * 31 + k * 7 + j) % 13));
            }
    }
    // One frame of the inline stage (no pool published); its output joins
    // the queue of outputs the pooled stage owes.
    void inlineFrame(int t)
    {
        fillInput(t);
        TovixJobPool* pPool = tovixJobPool();
        setTovixJobPool(nullptr);
        TovixAlgCoreMedsigproMesigproSigproProcess(psInline, me.rows(), spp.rows(), out.rows());
        setTovixJobPool(pPool);
        owed.push_back(out.data);
    }
    // One frame of the pooled stage with the same input: zeros in its first
    // two frames after init or reset and in every frame it counts late,
    // otherwise the oldest owed inline output, bit for bit.
    // bDropsAllowed: a frame left out (a loaded machine) parts the two
    // streams until the next reset; the outputs are then only checked to be
    // finite.
    void pooledFrame(int t, bool bDropsAllowed = false)
    {
        fillInput(t);
        const int iLate = psPooled->iLateFrames, iDropped = psPooled->iDroppedFrames;
        TovixAlgCoreMedsigproMesigproSigproProcess(psPooled, me.rows(), spp.rows(), out.rows());
        if (!bDropsAllowed)
        {
            ASSERT_EQ(psPooled->iDroppedFrames, iDropped) << "frame " << t;
        }
        bParted = bParted || psPooled->iDroppedFrames != iDropped;
        if (bParted)
        {
            for (int i = 0; i < kI; ++i)
                for (int k = 0; k < kR; ++k)
                    ASSERT_TRUE(std::isfinite(out.data[i][k])) << "frame " << t;
            ++iSinceReset;
            return;
        }
        if (psPooled->iLateFrames != iLate || iSinceReset < kSigproJobDelay)
        {
            for (int i = 0; i < kI; ++i)
                for (int k = 0; k < kR; ++k)
                    ASSERT_EQ(out.data[i][k], 0.0f) << "frame " << t;
        }
        else
        {
            ASSERT_FALSE(owed.empty()) << "frame " << t;
            // A silent spectrum (the chain's start-up) gives noise of
            // 1e-10 that each job draws from a generator of its own.
            bool bSilent = true;
            for (int i = 0; i < kI; ++i)
                for (int k = 0; k < kR; ++k)
                    bSilent = bSilent && std::fabs(owed.front()[i][k]) <= 1e-10f;
            for (int i = 0; i < kI; ++i)
            {
                if (bSilent)
                {
                    for (int k = 0; k < kR; ++k)
                        ASSERT_LE(std::fabs(out.data[i][k]), 1e-10f) << "frame " << t;
                }
                else
                {
                    ASSERT_EQ(std::memcmp(owed.front()[i].data(), out.data[i].data(), sizeof(float) * kR), 0)
                        << "frame " << t << " channel " << i << ": " << owed.front()[i][0] << " " << out.data[i][0]
                        << ", " << iSinceReset << " frames since reset";
                }
            }
            iSilent += bSilent ? 1 : 0;
            owed.pop_front();
            ++iCompared;
        }
        ++iSinceReset;
    }
    void reset()
    {
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproReset(psInline), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproReset(psPooled), 0);
        owed.clear();
        iSinceReset = 0;
        bParted = false;
    }
    std::unique_ptr<BlockablePool> blockable;  // or
    std::unique_ptr<TovixJobPool> workers;
    tSp* psInline = nullptr;
    tSp* psPooled = nullptr;
    Rows me{kI, kR}, spp{kJ, kR}, out{kI, kR};
    std::deque<std::vector<std::vector<float>>> owed;
    int iSinceReset = 0;
    int iCompared = 0;  // frames compared, iSilent of them silent
    int iSilent = 0;
    bool bParted = false;
};

// Fields of the middle of the chain and the synthesis's switch, as a tab
// writes them; step k of a fixed cycle.
void tabChange(tSp* ps, int k)
{
    TovixAlgCoreFieldStore(&ps->bSubbandSelectionEnabled, T_BOOL(k % 5 != 2));
    TovixAlgCoreFieldStore(&ps->psSubselMe->piSubbandOffsetMeg[k % kI], 190 + 7 * k % 40);
    TovixAlgCoreFieldStore(&ps->psSubselMe->peSubbandDirection[(k + 1) % kI], k % 3 != 0 ? 1 : 0);
    TovixAlgCoreFieldStore(&ps->bDemodulationEnabled, T_BOOL(k % 4 != 1));
    TovixAlgCoreFieldStore(&ps->bNoiseReductionEnabled, T_BOOL(k % 6 != 3));
    TovixAlgCoreFieldStore(&ps->bCombinerFreqEnabled, T_BOOL(k % 3 != 2));
    TovixAlgCoreFieldStore(&ps->bCombinerControlEnabled, T_BOOL(k % 7 != 4));
    TovixAlgCoreFieldStore(&ps->psSigsel->bActive, T_BOOL(k % 8 != 5));
    TovixAlgCoreFieldStore(&ps->psSynFbMe->bActive, T_BOOL(k % 9 != 6));
}

// Phases of 40 frames: (1) the pool drained after every frame while the
// tab changes the middle every third frame: the pooled stage runs the middle
// of frame n in frame n + 1, so the pooled copy gets each change one frame
// later; the ME analysis is switched off now and then in the same frame for
// both (its switch travels with the frame's samples); (2) jobs held back for
// one to three frames at a time (late frames of zeros, the delay growing by
// each); (3) after a reset, both again.
TEST_F(SigproJobTest, PooledStageEqualsTheInlineStageTwoFramesLaterBitForBit)
{
    blockable.reset(new BlockablePool);
    BlockablePool& pool = *blockable;
    makePooled(pool.pool());
    int t = 0;
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        for (int n = 0; n < 40; ++n, ++t)
        {
            if (n % 3 == 1)
                tabChange(psInline, t);
            if (n % 3 == 2)
                tabChange(psPooled, t - 1);
            const T_BOOL bAna = T_BOOL(t % 13 != 7);
            TovixAlgCoreFieldStore(&psInline->psAnaFbMe->bActive, bAna);
            TovixAlgCoreFieldStore(&psPooled->psAnaFbMe->bActive, bAna);
            inlineFrame(t);
            pooledFrame(t);
            pool.drain();
        }
        for (int n = 0; n < 40; ++t)
        {
            const int iHeld = 1 + n % 3;
            pool.pool()->waitUntilPendingAtMost(0);
            pool.close();
            for (int h = 0; h < iHeld; ++h, ++n, ++t)
            {
                inlineFrame(t);
                pooledFrame(t);
            }
            pool.open();
            pool.drain();
            inlineFrame(t);
            pooledFrame(t);
            ++n;
        }
        EXPECT_GT(psPooled->iLateFrames, 0);
        reset();
    }
    std::printf("%d frames compared, %d silent\n", iCompared, iSilent);
    EXPECT_GT(iCompared - iSilent, 100);
}

// Jobs held back for longer than the ring holds: the frames that find no
// slot are left out and counted, the late ones are zeros, every output stays
// finite, a warning says so (once, rate-limited); after a reset the pooled
// stage owes the inline outputs again.
TEST_F(SigproJobTest, JobsHeldBackTooLongLeaveFramesOutAndSayWhy)
{
    blockable.reset(new BlockablePool);
    BlockablePool& pool = *blockable;
    makePooled(pool.pool());
    MessageCapture messages;
    int t = 0;
    for (; t < 6; ++t)
    {
        inlineFrame(t);
        pooledFrame(t);
        pool.drain();
    }
    pool.close();
    const int iHeld = kSigproJobSlots + 6;
    for (int h = 0; h < iHeld; ++h, ++t)
    {
        fillInput(t);
        TovixAlgCoreMedsigproMesigproSigproProcess(psPooled, me.rows(), spp.rows(), out.rows());
        for (int i = 0; i < kI; ++i)
            for (int k = 0; k < kR; ++k)
            {
                ASSERT_TRUE(std::isfinite(out.data[i][k]));
                if (h > 0)
                {
                    ASSERT_EQ(out.data[i][k], 0.0f);
                }
            }
    }
    // The first held frame still sends the frame synthesised before; then
    // every frame is late.  The slots hold the frames staged from the first
    // held frame on (its middle took the frame before), so once they are
    // full the input finds no slot.
    EXPECT_EQ(psPooled->iLateFrames, iHeld - 1);
    EXPECT_EQ(psPooled->iDroppedFrames, iHeld - kSigproJobSlots);
    EXPECT_EQ(messages.count("the transforms are late, a frame of zeros is sent", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(messages.count("the transforms fall behind, frames are left out", TOVIX_MESSAGE_WARNING), 1);
    pool.open();
    pool.drain();
    reset();
    for (int n = 0; n < 30; ++n, ++t)
    {
        inlineFrame(t);
        pooledFrame(t);
        pool.drain();
    }
    EXPECT_EQ(iCompared, 6 - 2 + 30 - 2);
}

// A pool of two real workers beside the frames (no drains): whatever the
// timing, every output frame is the owed inline one or a counted late frame
// of zeros; run clean under ThreadSanitizer.
TEST_F(SigproJobTest, JobsRunningBesideTheFramesGiveTheInlineOutputs)
{
    workers.reset(createJobPool(2, 64));
    makePooled(workers.get());
    for (int t = 0; t < 300; ++t)
    {
        inlineFrame(t);
        pooledFrame(t, true);
        if (t == 150)
            reset();
    }
    std::printf("late %d, left out %d of 300 frames, %d compared\n", psPooled->iLateFrames, psPooled->iDroppedFrames,
                iCompared);
    if (psPooled->iDroppedFrames == 0)
    {
        EXPECT_GT(iCompared, 200);
    }
}

// Without a published pool at init, or below the smallest pooled FFT size,
// the stage runs inline.
TEST_F(SigproJobTest, SmallFftsAndNoPoolStayInline)
{
    std::unique_ptr<TovixJobPool> pool(createJobPool(1, 64));
    setTovixJobPool(pool.get());
    tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, kR, kRate, kI, kJ,
                                                      kSigproPoolMinFft / 2, kSigproPoolMinFft / 4 + 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bPooled);
    EXPECT_EQ(ps->psJobs, nullptr);
    setTovixJobPool(nullptr);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
}

}  // namespace mesigpro_sigpro_job_tests
