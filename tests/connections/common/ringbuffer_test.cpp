// The single-position sample ring: geometry, fill accounting, silence on
// underrun, reset, registered statistics, and a two-thread stress run with
// sequence numbers.

#include "connections/common/ringbuffer.h"

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "recording_ring_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace connections_common_ringbuffer_test {

namespace
{

// Checks a ring whose channels share one read and one write position, so a block moves on all
// channels together. The fixture gives a test its own root memory context, make() builds the ring
// in it, and the teardown frees the ring before it checks that the root is empty. Most tests step
// through writes and reads on one thread and compare samples, counts and level figures after them.
// The last one lets a writer and a reader thread work at the same time and rebuilds a sample
// number from two channels.
typedef TovixConnectionsCommonRingbuffer Ring;

class RingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // Skipped when init failed or was not reached, since there is then no ring to give back.
        if (m_initialised)
            Ring::free(&ring);
        // free gives back every block and the ring's context.
        EXPECT_EQ(psRoot->i64TotalBytes, 0);
        EXPECT_EQ(psRoot->psNext, nullptr);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // A failed ASSERT_EQ returns from make() alone, not from the test; the flag is then not set,
    // so the teardown does not free a ring that init refused.
    void make(int iChannels, int iSize, int iWriteBlock, int iReadBlock, int iType = TOVIX_RING_FLOAT,
              TovixRingPlot* psPlot = nullptr)
    {
        ASSERT_EQ(Ring::init(&ring, "Ring", "Test ring", 64, 44100.0f, psRoot, psPlot, iChannels, iSize,
                             iWriteBlock, iReadBlock, iType),
                  &ring);
        m_initialised = true;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    Ring ring;
    bool m_initialised = false;
};

// Rows of samples with their pointer table.
struct Rows
{
    Rows(int iRows, int iCols, float fValue = 0.0f) : data(iRows, std::vector<float>(iCols, fValue))
    {
        // Taken once data has its final size. The pointers are into its rows, so resizing a row,
        // or using a copy of this object after its source is gone, would leave them dangling.
        for (auto& r : data)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

}  // namespace

TEST_F(RingTest, SizeZeroBecomes128AndTheSampleArrayFollowsTheType)
{
    make(2, 0, 64, 64);
    EXPECT_EQ(ring.iSize, 128);
    EXPECT_EQ(ring.iAllocStatus, 0);
    // Stops the test here on a null array, because the loop below reads through it.
    ASSERT_NE(ring.ppfBuffer, nullptr);
    EXPECT_EQ(ring.ppcBuffer, nullptr);
    EXPECT_EQ(Ring::freeCount(&ring), 128);
    EXPECT_EQ(Ring::filledCount(&ring), 0);
    // The whole 2 x 128 array is there and starts at zero.
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 128; i++)
            ASSERT_EQ(ring.ppfBuffer[c][i], 0.0f);
}

TEST_F(RingTest, FillLevelCountsBlocksAndCannotTellFullFromEmpty)
{
    // Two blocks of 64 fill the ring of 128 exactly, which brings the write position back onto the
    // read position.
    make(2, 128, 64, 64);
    Rows in(2, 64, 1.0f), out(2, 64);
    struct Step
    {
        char op;        // 'w' write, 'r' read
        bool ok;
        float filled;   // fBufferFilledPercent afterwards
        int filledCount;
    };
    // The level reads 50 % after one block and 0 % after two, the same as for an empty ring, while
    // the count says 128. Code that must tell the two apart has to use the count. A refused write
    // or read changes neither figure.
    const Step steps[] = {
        {'w', true, 50.0f, 64}, {'w', true, 0.0f, 128}, {'w', false, 0.0f, 128},
        {'r', true, 50.0f, 64}, {'w', true, 0.0f, 128}, {'r', true, 50.0f, 64},
        {'r', true, 0.0f, 0},   {'r', false, 0.0f, 0},
    };
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        const bool ok = s.op == 'w' ? Ring::write(&ring, in.ptrs.data(), 0) : Ring::read(&ring, out.ptrs.data(), 0);
        EXPECT_EQ(ok, s.ok);
        EXPECT_EQ(ring.fBufferFilledPercent, s.filled);
        EXPECT_EQ(Ring::filledCount(&ring), s.filledCount);
        // On one thread, filled and free slots add up to the ring size after successful and
        // refused calls alike.
        EXPECT_EQ(Ring::filledCount(&ring) + Ring::freeCount(&ring), 128);
    }
}

TEST_F(RingTest, SmoothedLevelMovesByOneThousandthPerUpdate)
{
    make(1, 128, 64, 64);
    Rows in(1, 64);
    ASSERT_TRUE(Ring::write(&ring, in.ptrs.data(), 0));
    // One update at 50 % from a start of 0: 0.001 * 50 + 0.999 * 0 = 0.05.
    EXPECT_FLOAT_EQ(ring.fBufferFilledPercentSmoothed, 0.05f);
    // Reference: the same recursion in double precision over a few updates.
    double dRef = 0.05;
    Rows out(1, 64);
    // The read empties the ring, so the level fed in is 0 and the smoothed value falls to 0.04995.
    // The read position is then 64 of 128, the 50 % checked below.
    ASSERT_TRUE(Ring::read(&ring, out.ptrs.data(), 0));  // 0 %
    dRef = 0.999 * dRef;
    EXPECT_NEAR(ring.fBufferFilledPercentSmoothed, dRef, 1e-6);
    EXPECT_FLOAT_EQ(ring.fBufferReadOffsetPercent, 50.0f);
}

TEST_F(RingTest, WriteOfCountZeroWritesTheWriteBlockAndOversizedBlocksAreRefused)
{
    make(1, 100, 30, 10);
    // The rows are longer than the largest count tried, so the source would not be overrun even if
    // the block of 101 were accepted.
    Rows in(1, 200, 2.0f);
    EXPECT_TRUE(Ring::write(&ring, in.ptrs.data(), 0, 0));
    EXPECT_EQ(Ring::filledCount(&ring), 30);
    // One sample more than the ring holds can never fit, and a negative count is refused too.
    // Count and write position must both stay at 30.
    EXPECT_FALSE(Ring::write(&ring, in.ptrs.data(), 0, 101));
    EXPECT_FALSE(Ring::write(&ring, in.ptrs.data(), 0, -1));
    EXPECT_EQ(Ring::filledCount(&ring), 30);
    EXPECT_EQ(ring.iWritePos, 30);
}

TEST_F(RingTest, EmptyFloatReadGivesZerosOnEveryChannel)
{
    make(3, 128, 16, 16);
    // Preset to 7, so zeros can come from nothing but the read that found no data.
    Rows out(3, 16, 7.0f);
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));
    for (const auto& r : out.data)
        for (float v : r)
            ASSERT_EQ(v, 0.0f);
}

TEST_F(RingTest, EmptyComplexReadGivesTinyNoise)
{
    make(2, 128, 16, 16, TOVIX_RING_COMPLEX);
    ASSERT_NE(ring.ppcBuffer, nullptr);
    EXPECT_EQ(ring.ppfBuffer, nullptr);
    // Preset to 5, far above the bound, so an untouched sample would fail the check.
    std::vector<std::vector<tTovixAlgCoreComplex>> out(2, std::vector<tTovixAlgCoreComplex>(16, {5.0f, 5.0f}));
    tTovixAlgCoreComplex* ptrs[2] = {out[0].data(), out[1].data()};
    EXPECT_FALSE(Ring::readComplex(&ring, ptrs, 0));
    bool bAnyNonZero = false;
    for (const auto& r : out)
        for (const auto& v : r)
        {
            ASSERT_LE(std::fabs(v.re), 1e-10f);
            ASSERT_LE(std::fabs(v.im), 1e-10f);
            // Pure zeros would pass the bound as well; at least one part must differ from zero.
            bAnyNonZero = bAnyNonZero || v.re != 0.0f || v.im != 0.0f;
        }
    EXPECT_TRUE(bAnyNonZero);
}

TEST_F(RingTest, BlocksComeOutInOrderAcrossTheWrap)
{
    // The write block is 0 here because the writes below pass their own count.
    make(2, 100, 0, 30);
    std::vector<float> expect[2];
    int iNext = 0, iRead = 0;
    std::mt19937 rng(7);
    Rows out(2, 30);
    for (int k = 0; k < 200; k++)
    {
        // 1 to 70 samples. The reads below leave at most 29 behind, so at most 99 of the 100 slots
        // are needed and the block has room, while the odd sizes make blocks straddle the end of
        // the array at varying places.
        const int n = 1 + static_cast<int>(rng() % 70);
        Rows in(2, n);
        for (int i = 0; i < n; i++)
        {
            in.data[0][i] = static_cast<float>(iNext);
            // The negated number on the second channel shows up swapped channels, which equal
            // values would hide.
            in.data[1][i] = -static_cast<float>(iNext);
            iNext++;
        }
        if (Ring::write(&ring, in.ptrs.data(), 0, n))
            for (int i = 0; i < n; i++)
            {
                expect[0].push_back(in.data[0][i]);
                expect[1].push_back(in.data[1][i]);
            }
        // Drains whole blocks of 30. The failing read that ends the loop overwrites out, so its
        // content is not compared.
        while (Ring::read(&ring, out.ptrs.data(), 0))
        {
            for (int i = 0; i < 30; i++)
            {
                ASSERT_EQ(out.data[0][i], expect[0][iRead + i]);
                ASSERT_EQ(out.data[1][i], expect[1][iRead + i]);
            }
            iRead += 30;
        }
    }
    // Guards against passing with few or no blocks compared.
    EXPECT_GT(iRead, 1000);
}

TEST_F(RingTest, ResetEmptiesTheRingAndStepsTheSmoothedLevelTowardZero)
{
    // Two writes of 48 and a read of 16 leave 80 samples waiting and both positions away from
    // zero.
    make(2, 128, 48, 16);
    Rows in(2, 48, 3.0f);
    ASSERT_TRUE(Ring::write(&ring, in.ptrs.data(), 0));
    ASSERT_TRUE(Ring::write(&ring, in.ptrs.data(), 0));
    Rows out(2, 16);
    ASSERT_TRUE(Ring::read(&ring, out.ptrs.data(), 0));
    const float fSmoothedBefore = ring.fBufferFilledPercentSmoothed;
    Ring::reset(&ring);
    EXPECT_EQ(ring.iWritePos, 0);
    EXPECT_EQ(ring.iReadPos, 0);
    EXPECT_EQ(ring.fBufferFilledPercent, 0.0f);
    EXPECT_EQ(ring.fBufferReadOffsetPercent, 0.0f);
    EXPECT_FLOAT_EQ(ring.fBufferFilledPercentSmoothed, 0.999f * fSmoothedBefore);
    EXPECT_EQ(Ring::filledCount(&ring), 0);
    EXPECT_EQ(Ring::freeCount(&ring), 128);
    // The reset also clears the samples, which were 3 up to slot 95.
    for (int i = 0; i < 128; i++)
        ASSERT_EQ(ring.ppfBuffer[0][i], 0.0f);
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));
}

TEST_F(RingTest, StatisticsAreRegisteredAndHandedToThePlot)
{
    RecordingRingPlot plot;
    make(2, 128, 64, 64, TOVIX_RING_FLOAT, &plot);
    struct Expect
    {
        const char* name;
        const char* description;
        const void* data;
    };
    const Expect expected[] = {
        {"fBufferFilledPercent", "Test ring filled percent", &ring.fBufferFilledPercent},
        {"fBufferFilledPercentSmoothed", "Test ring filled percent (smoothed)", &ring.fBufferFilledPercentSmoothed},
        {"fBufferReadOffsetPercent", "Test ring read offset percent", &ring.fBufferReadOffsetPercent},
    };
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.name);
        const tTovixAlgCoreSalEntry* psEntry = nullptr;
        // Looks the signal up by name; a name that is not registered leaves the entry null and is
        // caught by the assertion below.
        for (const tTovixAlgCoreSalEntry* p = ring.psMem->psSalList; p; p = p->psNext)
            if (std::strcmp(p->pcName, e.name) == 0)
                psEntry = p;
        ASSERT_NE(psEntry, nullptr);
        EXPECT_STREQ(psEntry->pcDescription, e.description);
        EXPECT_EQ(psEntry->pvData, e.data);
        EXPECT_EQ(psEntry->iKind, TOVIX_SAL_KIND_PARAMETER);
        EXPECT_EQ(psEntry->iDomain, TOVIX_SAL_DOMAIN_SUBBAND);
        ASSERT_EQ(psEntry->iNumDims, 1);
        EXPECT_EQ(psEntry->piDims[0], 1);
    }
    // Handed over in the same order, under the ring's context, then finished.
    const std::vector<void*> handed = {&ring.fBufferFilledPercent, &ring.fBufferFilledPercentSmoothed,
                                       &ring.fBufferReadOffsetPercent};
    EXPECT_EQ(plot.handed, handed);
    // Three signals, so the same context three times.
    EXPECT_EQ(plot.contexts, std::vector<tTovixAlgCoreMemManagement*>(3, ring.psMem));
    EXPECT_EQ(plot.iFinished, 1);
}

// A device thread writes 10^6 blocks of random sizes, the audio side reads
// fixed blocks; two channels carry the low and high half of a running sample
// number, so every sample is checked for loss, repetition and order.
TEST_F(RingTest, TwoThreadsMoveAMillionBlocksWithoutLossOrReordering)
{
    // The two sides cannot block each other: a writer short of room for 200 samples implies more
    // than 800 waiting, far above the 64 a read needs.
    const int iSize = 1000, iReadBlock = 64, iBlocks = 1000000, iMaxBlock = 200;
    make(2, iSize, 0, iReadBlock);
    // Block sizes drawn up front, padded so that the total is whole read blocks.
    std::vector<int> sizes(iBlocks);
    std::mt19937 rng(12345);
    int64_t i64Total = 0;
    for (int& n : sizes)
    {
        n = 1 + static_cast<int>(rng() % iMaxBlock);
        i64Total += n;
    }
    // A total of 1000 would leave 40 after whole blocks of 64, so 24 are added to make 1024.
    // Without the pad the reader would wait for ever on the rest.
    const int iPad = static_cast<int>((iReadBlock - i64Total % iReadBlock) % iReadBlock);
    if (iPad > 0)
    {
        sizes.push_back(iPad);
        i64Total += iPad;
    }

    std::thread writer([&] {
        Rows in(2, iMaxBlock);
        uint32_t uSeq = 0;
        for (int n : sizes)
        {
            for (int i = 0; i < n; i++, uSeq++)
            {
                // Sample 70000 travels as 4464 and 1, since 65536 + 4464 = 70000. Both halves stay
                // below 65536 and are exact in float, whereas the full number, reaching about 100
                // million, would not be.
                in.data[0][i] = static_cast<float>(uSeq & 0xffffu);
                in.data[1][i] = static_cast<float>(uSeq >> 16);
            }
            // A write that timed out stored nothing, so the unchanged block is simply offered
            // again.
            while (!Ring::write(&ring, in.ptrs.data(), 100, n))
            {
            }
        }
    });
    int64_t i64Bad = 0, i64Got = 0;
    {
        Rows out(2, iReadBlock);
        uint32_t uSeq = 0;
        while (i64Got < i64Total)
        {
            // A read without data fills the rows with zeros; comparing them or advancing the
            // number would count false errors.
            if (!Ring::read(&ring, out.ptrs.data(), 100))
                continue;
            for (int i = 0; i < iReadBlock; i++, uSeq++)
            {
                const uint32_t u = static_cast<uint32_t>(out.data[0][i]) | (static_cast<uint32_t>(out.data[1][i]) << 16);
                i64Bad += u != uSeq;
            }
            i64Got += iReadBlock;
        }
    }
    // The checks below read the ring's fields directly, so the writer must have ended first.
    writer.join();
    EXPECT_EQ(i64Bad, 0);
    EXPECT_EQ(i64Got, i64Total);
    EXPECT_EQ(Ring::filledCount(&ring), 0);
    EXPECT_EQ(Ring::filledCount(&ring) + Ring::freeCount(&ring), iSize);
    EXPECT_EQ(ring.iWritePos, ring.iReadPos);
    // Both positions advance modulo the ring size, so a total of 1024 would end at 24.
    EXPECT_EQ(ring.iReadPos, static_cast<int>(i64Total % iSize));
    EXPECT_EQ(ring.fBufferFilledPercent, 0.0f);
}

}  // namespace connections_common_ringbuffer_test
