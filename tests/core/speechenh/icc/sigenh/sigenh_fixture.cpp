/*
 * Loads test configurations, lays out seat buffers and checks values handed between threads.
 * SeatBuffers owns its storage and exposes pointer views into it. runFramesWhileCommitting
 * overlaps commits with frames; a record of the value each frame used can then go to
 * expectCommittedSetsInOrder.
 */
#include "sigenh_fixture.h"

#include "core/runtime/resman.h"

#include <atomic>
#include <thread>

tTovixAlgCoreConfig* SigenhTest::load(const std::string& text)
{
    writeFileBytes(m_folder + "speechenh_icc.ini", text);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    EXPECT_NE(psConfig, nullptr);
    return psConfig;
}

SeatBuffers::SeatBuffers(const std::vector<int>& seatsPerRow, int K)
{
    for (int n : seatsPerRow)
    {
        // A row of zero seats still gets one, so its row pointers stay valid.
        seats.emplace_back(n > 0 ? n : 1, K);
        flagData.emplace_back(static_cast<size_t>(n > 0 ? n : 1), T_BOOL(0));
    }
    // Pointers are taken only once both vectors have stopped growing.
    for (size_t r = 0; r < seats.size(); ++r)
    {
        rowPtrs.push_back(seats[r].ptr());
        flagRows.push_back(flagData[r].data());
    }
}

void runFramesWhileCommitting(int iSets, int iMinFrames, const std::function<void(int)>& commit,
                              const std::function<void(int)>& frame)
{
    std::atomic<bool> bDone{false};
    std::thread builder([&] {
        for (int i = 0; i < iSets; ++i)
            commit(i);
        bDone.store(true);
    });
    bool bLast = false;
    for (int f = 0; f < iMinFrames || !bLast; ++f)
    {
        // Read before the frame: once true, this frame begins after the last commit.
        bLast = bDone.load();
        frame(f);
    }
    builder.join();
}

void expectCommittedSetsInOrder(const std::vector<float>& used, float fInitial, int iSets,
                                const std::function<float(int)>& valueOf)
{
    int iLast = -1;
    for (size_t f = 0; f < used.size(); ++f)
    {
        // -1 is the initial value, -2 no match; values must be distinct. After set 1, set 1 or 2
        // passes, set 0 fails.
        int iSet = used[f] == fInitial ? -1 : -2;
        for (int i = 0; i < iSets && iSet == -2; ++i)
            if (used[f] == valueOf(i))
                iSet = i;
        ASSERT_NE(iSet, -2) << "frame " << f << " used a value no one committed: " << used[f];
        EXPECT_GE(iSet, iLast) << "frame " << f;
        iLast = iSet;
    }
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(used.back(), valueOf(iSets - 1)) << "the frame begun after the last commit";
}
