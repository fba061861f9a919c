// The per-channel sample ring: independent channels, writes that never
// wait, concealment of missing blocks by the last block read, reset, and a
// two-thread stress run with per-channel sequence numbers.

#include "connections/common/ringbuffer_multichannel.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "recording_ring_plot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace connections_common_ringbuffer_multichannel_test {

namespace
{

// Drives a ring that keeps a read and a write position per channel, first from one thread and then
// from a writer and a reader thread together. The fixture opens a root memory context, make()
// builds the ring inside it, and the teardown frees the ring and checks that the root holds
// nothing more. Tests write into single channels, read one block across the channels at once, and
// compare the samples as well as the ring's counters. A read reports false as soon as one channel
// misses its block, so several tests expect false and then look at the rows.
typedef TovixConnectionsCommonRingbufferMultichannel Ring;

class MultiRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // A test that stops before init succeeded has no ring to free. The order matters: the ring
        // goes first, then the root's byte total and context list are checked, and the root itself
        // goes last.
        if (m_initialised)
            Ring::free(&ring);
        EXPECT_EQ(psRoot->i64TotalBytes, 0);
        EXPECT_EQ(psRoot->psNext, nullptr);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // ASSERT_EQ in this helper leaves make() but not the calling test, so m_initialised stays
    // false when init fails and the teardown skips the free.
    void make(int iChannels, int iSize, int iReadBlock, bool bConceal, int iMaxReps, int iType = TOVIX_RING_FLOAT,
              TovixRingPlot* psPlot = nullptr)
    {
        ASSERT_EQ(Ring::init(&ring, "MRing", "Stream", 32, 48000.0f, psRoot, psPlot, iChannels, iSize, 0, iType,
                             bConceal, iMaxReps, iReadBlock),
                  &ring);
        m_initialised = true;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    Ring ring;
    // Says that the ring must be freed in the teardown. A test that frees the ring itself has to
    // clear it, or the ring would be freed twice.
    bool m_initialised = false;
};

// Sample rows with the pointer table that read() takes. The pointers refer to the storage of data,
// so the rows must keep their size, and a copied Rows would still point into its source.
struct Rows
{
    Rows(int iRows, int iCols, float fValue = 0.0f) : data(iRows, std::vector<float>(iCols, fValue))
    {
        for (auto& r : data)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

// Counts up in steps of one: ramp(8, 100) gives 100 to 107. Such small whole numbers are exact in
// float, so blocks can be compared with ==.
std::vector<float> ramp(int n, float fStart)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++)
        v[i] = fStart + static_cast<float>(i);
    return v;
}

}  // namespace

TEST_F(MultiRingTest, SizeZeroBecomes128AndSampleTypesChooseTheArray)
{
    struct Case
    {
        int type;
        bool floats, complexes;
    };
    // Type 1 selects neither sample array, yet init still succeeds and the counts still start at
    // 128 free slots.
    const Case cases[] = {{TOVIX_RING_FLOAT, true, false}, {TOVIX_RING_COMPLEX, false, true}, {1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        make(2, 0, 16, false, 0, c.type);
        EXPECT_EQ(ring.iSize, 128);
        EXPECT_EQ(ring.iAllocStatus, 0);
        EXPECT_EQ(ring.ppfBuffer != nullptr, c.floats);
        EXPECT_EQ(ring.ppcBuffer != nullptr, c.complexes);
        for (int ch = 0; ch < 2; ch++)
            EXPECT_EQ(Ring::freeCount(&ring, ch), 128);
        // The same ring object is initialised again in the next turn, so it is given back here and
        // the flag cleared to keep the teardown from freeing it again.
        Ring::free(&ring);
        m_initialised = false;
    }
}

TEST_F(MultiRingTest, WritesNeverWaitAndDropWhatDoesNotFit)
{
    make(2, 100, 40, false, 0);
    // 60 of 100 slots fill the channel to 60 %. The second write needs 60 but finds 40, and it is
    // refused as a whole: the count stays at 60 instead of going up to 100.
    const std::vector<float> a = ramp(60, 1.0f);
    EXPECT_TRUE(Ring::writeFloat(&ring, a.data(), 60, 0));
    EXPECT_FALSE(Ring::writeFloat(&ring, a.data(), 60, 0));  // 40 free
    EXPECT_EQ(Ring::filledCount(&ring, 0), 60);
    EXPECT_EQ(Ring::filledCount(&ring, 1), 0);
    EXPECT_FLOAT_EQ(ring.pfBufferFilledPercent[0], 60.0f);
    EXPECT_FLOAT_EQ(ring.pfBufferWriteOffsetPercent[0], 60.0f);
    // Bad channels, counts and sample types are refused without effect.
    tTovixAlgCoreComplex c[4] = {};
    // The channels are 0 and 1, so 2 is the first index past the end. 101 samples exceed the ring
    // size of 100 even on an empty channel, and complex samples do not go into a float ring.
    EXPECT_FALSE(Ring::writeFloat(&ring, a.data(), 10, 2));
    EXPECT_FALSE(Ring::writeFloat(&ring, a.data(), 10, -1));
    EXPECT_FALSE(Ring::writeFloat(&ring, a.data(), 101, 1));
    EXPECT_FALSE(Ring::writeComplex(&ring, c, 4, 1));
    EXPECT_EQ(Ring::filledCount(&ring, 1), 0);
}

// One channel with data, one without: only the first advances, the second
// repeats its last block as many times as allowed, then gives zeros; a new
// block sets the count back.
TEST_F(MultiRingTest, ConcealmentRepeatsTheLastBlockUpToTheLimitThenGivesZeros)
{
    // Blocks of 8 in a ring of 128, concealment on, at most 3 repetitions.
    make(2, 128, 8, true, 3);
    const std::vector<float> first = ramp(8, 100.0f);
    ASSERT_TRUE(Ring::writeFloat(&ring, first.data(), 8, 1));
    Rows out(2, 8, -1.0f);
    // Channel 0 has nothing yet: its "last block" is silence.
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));
    // Channel 1 delivers its block although the read as a whole returned false. The rows were
    // preset to -1, so the zeros of channel 0 must have been written by the read.
    EXPECT_EQ(out.data[1], first);
    EXPECT_EQ(out.data[0], std::vector<float>(8, 0.0f));

    struct Step
    {
        bool newData;           // a new block on channel 1 before the read
        const char* expect;     // "new", "repeat", "zeros"
        int reps;               // piNumFrameReps[1] afterwards
    };
    // The count goes on past the limit of 3: the fourth and fifth miss give zeros with counts 4
    // and 5. The new block sets it to 0, and the next miss repeats that new block, not the one
    // from before.
    const Step steps[] = {
        {false, "repeat", 1}, {false, "repeat", 2}, {false, "repeat", 3}, {false, "zeros", 4},
        {false, "zeros", 5},  {true, "new", 0},     {false, "repeat", 1},
    };
    std::vector<float> last = first;
    float fNext = 200.0f;
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        std::vector<float> fresh;
        if (s.newData)
        {
            fresh = ramp(8, fNext);
            fNext += 100.0f;
            ASSERT_TRUE(Ring::writeFloat(&ring, fresh.data(), 8, 1));
        }
        // A miss must leave the read position alone. Here it stays at 8 through five misses and
        // moves to 16 with the new block; had a miss advanced it, the reader would skip samples
        // written later.
        const int iReadPosBefore = ring.piOffsetRead[1];
        EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));  // channel 0 never has data
        if (std::strcmp(s.expect, "new") == 0)
        {
            EXPECT_EQ(out.data[1], fresh);
            EXPECT_EQ(ring.piOffsetRead[1], (iReadPosBefore + 8) % 128);
            // Becomes the block that the following repeat step has to return.
            last = fresh;
        }
        else
        {
            EXPECT_EQ(out.data[1], std::strcmp(s.expect, "repeat") == 0 ? last : std::vector<float>(8, 0.0f));
            EXPECT_EQ(ring.piOffsetRead[1], iReadPosBefore);
        }
        EXPECT_EQ(ring.piNumFrameReps[1], s.reps);
    }
}

TEST_F(MultiRingTest, WithoutConcealmentAMissingBlockIsSilence)
{
    // The limit of 3 is set but concealment is off, so the limit alone must not cause a
    // repetition.
    make(1, 64, 16, false, 3);
    const std::vector<float> a = ramp(16, 1.0f);
    ASSERT_TRUE(Ring::writeFloat(&ring, a.data(), 16, 0));
    Rows out(1, 16);
    ASSERT_TRUE(Ring::read(&ring, out.ptrs.data(), 0));
    EXPECT_EQ(out.data[0], a);
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));
    EXPECT_EQ(out.data[0], std::vector<float>(16, 0.0f));
    // Switched on from the page while reads run: the next miss repeats.
    Ring::setErrConcealActive(&ring, true);
    Ring::setMaxFrameReps(&ring, 5);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ring.bErrConceal), 1);
    EXPECT_TRUE(Ring::isErrConcealActive(&ring));
    EXPECT_EQ(Ring::getMaxFrameReps(&ring), 5);
    // The block returned was read while concealment was still off, so the ring has to remember the
    // last block in that state too.
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));
    EXPECT_EQ(out.data[0], a);
}

// The slots of the last block read belong to the writer again at once; new
// samples written into them must not leak into the repeated block.
TEST_F(MultiRingTest, RepeatedBlockIsUntouchedByLaterWritesIntoItsSlots)
{
    // 64 of 100 slots hold a, which leaves 36 up to the end of the array; the write of 40 puts
    // 1000 to 1035 there and wraps with 1036 to 1039.
    make(1, 100, 64, true, 3);
    const std::vector<float> a = ramp(64, 1.0f);
    ASSERT_TRUE(Ring::writeFloat(&ring, a.data(), 64, 0));
    Rows out(1, 64);
    ASSERT_TRUE(Ring::read(&ring, out.ptrs.data(), 0));
    // 40 new samples: positions 64..99 and 0..3, over the start of a.
    const std::vector<float> b = ramp(40, 1000.0f);
    ASSERT_TRUE(Ring::writeFloat(&ring, b.data(), 40, 0));
    // 40 waiting samples are less than a block of 64, so this read is a miss. A repetition taken
    // straight from the slots would start with 1036 to 1039 instead of 1 to 4.
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));
    EXPECT_EQ(out.data[0], a);
}

TEST_F(MultiRingTest, ResetEmptiesEveryChannelAndKeepsTheRepetitionCounts)
{
    // Before the reset the positions are 32 on channel 0 and 16 on channel 1, so the zeros checked
    // afterwards come from the reset and not from the start state.
    make(2, 64, 16, true, 9);
    const std::vector<float> a = ramp(32, 1.0f);
    ASSERT_TRUE(Ring::writeFloat(&ring, a.data(), 32, 0));
    ASSERT_TRUE(Ring::writeFloat(&ring, a.data(), 16, 1));
    Rows out(2, 16);
    ASSERT_TRUE(Ring::read(&ring, out.ptrs.data(), 0));
    EXPECT_FALSE(Ring::read(&ring, out.ptrs.data(), 0));  // channel 1 misses once
    ASSERT_EQ(ring.piNumFrameReps[1], 1);
    // The reset feeds one more update with a level of 0 % into the smoothing, so the old value is
    // needed to predict the new one: 0.999 times the old plus 0.001 times 0.
    const float fSmoothed0 = ring.pfBufferFilledPercentSmoothed[0];
    Ring::reset(&ring);
    for (int c = 0; c < 2; c++)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(ring.piOffsetRead[c], 0);
        EXPECT_EQ(ring.piOffsetWrite[c], 0);
        EXPECT_EQ(ring.pfBufferFilledPercent[c], 0.0f);
        EXPECT_EQ(ring.pfBufferReadOffsetPercent[c], 0.0f);
        EXPECT_EQ(ring.pfBufferWriteOffsetPercent[c], 0.0f);
        EXPECT_EQ(Ring::filledCount(&ring, c), 0);
        EXPECT_EQ(Ring::freeCount(&ring, c), 64);
    }
    EXPECT_FLOAT_EQ(ring.pfBufferFilledPercentSmoothed[0], 0.999f * fSmoothed0);
    EXPECT_EQ(ring.piNumFrameReps[1], 1);
}

TEST_F(MultiRingTest, StatisticsAreRegisteredPerChannel)
{
    RecordingRingPlot plot;
    make(3, 64, 16, false, 0, TOVIX_RING_FLOAT, &plot);
    const char* const names[] = {"pfBufferFilledPercent", "pfBufferFilledPercentSmoothed",
                                 "pfBufferReadOffsetPercent", "pfBufferWriteOffsetPercent"};
    const char* const texts[] = {"Stream filled percent", "Stream filled percent (smoothed)",
                                 "Stream read offset percent", "Stream write offset percent"};
    for (int k = 0; k < 4; k++)
    {
        SCOPED_TRACE(names[k]);
        const tTovixAlgCoreSalEntry* psEntry = nullptr;
        // Walks the ring's own list of registered signals. The assertion after the loop must come
        // before the entry is used, since a missing name leaves the pointer null.
        for (const tTovixAlgCoreSalEntry* p = ring.psMem->psSalList; p; p = p->psNext)
            if (std::strcmp(p->pcName, names[k]) == 0)
                psEntry = p;
        ASSERT_NE(psEntry, nullptr);
        EXPECT_STREQ(psEntry->pcDescription, texts[k]);
        // One row with three columns, the second axis being the channel.
        ASSERT_EQ(psEntry->iNumDims, 2);
        EXPECT_EQ(psEntry->piDims[0], 1);
        EXPECT_EQ(psEntry->piDims[1], 3);
        EXPECT_EQ(psEntry->piAxes[1], TOVIX_SAL_AXIS_CHANNEL);
    }
    // The plot receives the addresses of the ring's fields, in the order of the names above.
    const std::vector<void*> handed = {&ring.pfBufferFilledPercent, &ring.pfBufferFilledPercentSmoothed,
                                       &ring.pfBufferReadOffsetPercent, &ring.pfBufferWriteOffsetPercent};
    EXPECT_EQ(plot.handed, handed);
    EXPECT_EQ(plot.iFinished, 1);
}

// A network thread writes random bursts into random channels without ever
// waiting; the reader takes blocks with concealment on.  Every sample carries
// its channel's running number (+1, so silence is told apart): each block
// read is either the next new block, an exact repetition of the last one
// (at most the limit in a row), or silence after the limit.
TEST_F(MultiRingTest, TwoThreadsMoveRandomBurstsPerChannelWithExactConcealment)
{
    const int iChannels = 3, iSize = 500, iReadBlock = 32, iWrites = 1000000, iMaxBurst = 100, iMaxReps = 3;
    // Sample values run from 1 to 2^23, which float holds exactly. A channel gets roughly 16.8
    // million samples, so the numbers wrap; without the modulo they would pass 2^24, where
    // neighbouring whole numbers start to share one float.
    const uint32_t uMod = 1u << 23;
    make(iChannels, iSize, iReadBlock, true, iMaxReps);

    // Drawn before the thread starts, so that the reader knows the totals and both threads just
    // read these vectors.
    std::vector<int> burstChannel(iWrites), burstSize(iWrites);
    std::vector<int64_t> total(iChannels, 0);
    std::mt19937 rng(99);
    for (int k = 0; k < iWrites; k++)
    {
        burstChannel[k] = static_cast<int>(rng() % iChannels);
        burstSize[k] = 1 + static_cast<int>(rng() % iMaxBurst);
        total[burstChannel[k]] += burstSize[k];
    }
    // The reader takes whole blocks of 32, so a rest would stay in the ring and done() would never
    // turn true. A total of 100 leaves 4 over and gets a pad of 28, making 128. A pad is at most
    // 31 and so fits the burst buffer.
    for (int c = 0; c < iChannels; c++)
        if (const int iPad = static_cast<int>((iReadBlock - total[c] % iReadBlock) % iReadBlock))
        {
            burstChannel.push_back(c);
            burstSize.push_back(iPad);
            total[c] += iPad;
        }

    std::thread writer([&] {
        std::vector<uint32_t> seq(iChannels, 0);
        std::vector<float> burst(iMaxBurst);
        for (size_t k = 0; k < burstChannel.size(); k++)
        {
            const int c = burstChannel[k], n = burstSize[k];
            for (int i = 0; i < n; i++)
                burst[i] = static_cast<float>((seq[c] + static_cast<uint32_t>(i)) % uMod + 1u);
            // A write that does not fit is refused whole, so the same burst is offered again until
            // the reader has made room. The running number advances after that, which keeps the
            // sequence free of gaps.
            while (!Ring::writeFloat(&ring, burst.data(), n, c))
                std::this_thread::yield();
            seq[c] += static_cast<uint32_t>(n);
        }
    });

    Rows out(iChannels, iReadBlock);
    // Starts as silence, because a channel that misses before its first block repeats zeros.
    std::vector<std::vector<float>> last(iChannels, std::vector<float>(iReadBlock, 0.0f));
    std::vector<uint32_t> seq(iChannels, 0);
    std::vector<int64_t> got(iChannels, 0);
    std::vector<int> reps(iChannels, 0);
    int64_t i64Bad = 0, i64Repeats = 0;
    // A channel that has reached its total is still read while the others catch up; it then gives
    // repetitions and silence, which are checked as well.
    auto done = [&] {
        for (int c = 0; c < iChannels; c++)
            if (got[c] < total[c])
                return false;
        return true;
    };
    while (!done())
    {
        const bool bAll = Ring::read(&ring, out.ptrs.data(), 0);
        bool bAny = false;
        for (int c = 0; c < iChannels; c++)
        {
            const std::vector<float>& row = out.data[c];
            // The first sample tells a new block from the rest: with 64 samples seen it must be
            // 65, while the last block began with 33 and silence is 0.
            if (row[0] == static_cast<float>(seq[c] % uMod + 1u))
            {
                // Mismatches are added up and checked once at the end, as an expectation per
                // sample would be far too slow for some 50 million samples.
                for (int i = 0; i < iReadBlock; i++)
                    i64Bad += row[i] != static_cast<float>((seq[c] + static_cast<uint32_t>(i)) % uMod + 1u);
                seq[c] += static_cast<uint32_t>(iReadBlock);
                got[c] += iReadBlock;
                last[c] = row;
                reps[c] = 0;
                bAny = true;
            }
            else if (reps[c]++ < iMaxReps)
            {
                // Reached with a previous count of 0, 1 or 2, so the first three misses in a row
                // must repeat the block and the fourth must be zeros.
                i64Bad += row != last[c];
                i64Repeats++;
            }
            else
                i64Bad += row != std::vector<float>(iReadBlock, 0.0f);
        }
        // The ring may not report a full read when no channel brought a new block.
        i64Bad += bAll && !bAny;
        if (!bAny)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(i64Bad, 0);
    // Without this the run could pass with no repetition having taken place.
    EXPECT_GT(i64Repeats, 0);
    for (int c = 0; c < iChannels; c++)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(got[c], total[c]);
        EXPECT_EQ(Ring::filledCount(&ring, c), 0);
        EXPECT_EQ(Ring::filledCount(&ring, c) + Ring::freeCount(&ring, c), iSize);
        // Equal positions alone could mean full or empty; together with the filled count of 0 they
        // show an empty channel.
        EXPECT_EQ(ring.piOffsetRead[c], ring.piOffsetWrite[c]);
    }
}

}  // namespace connections_common_ringbuffer_multichannel_test
