// A display thread copies the averaged beat while frames run: every copy the
// averaging accepts is one whole published beat (the beat before the first
// average, or the beat after one of the averages), never a mix of two.
// Built with ThreadSanitizer (build-tsan) this also shows that the copy's
// loads and the averaging's stores do not race.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace
{

// The ME row 0 of the averaged beat as the processing thread sees it.
std::vector<float> cardioCopyTestRow(const tTovixAlgCoreCardioAveraging* ps, int bEcg)
{
    const float* pf = bEcg ? ps->ppfAverageBufferEcg[0] : ps->ppfAverageBufferMe[0];
    return std::vector<float>(pf, pf + ps->iAveragedBufferLength);
}

}  // namespace

TEST_F(CardioTest, CopiesWhileFramesRunAreWholePublishedBeats)
{
    writeCardioIni("");
    tTovixAlgCoreCardioAveraging* ps =
        TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, "FeatExtMcgaveraging", kF, kFs, 2, 1);
    ASSERT_NE(ps, nullptr);
    const int A = ps->iAveragedBufferLength;
    const int kFrames = 3000;

    // Published beats of both rows, filled by the processing thread only;
    // read after the join.
    std::set<std::vector<float>> published[2];
    published[0].insert(cardioCopyTestRow(ps, 0));
    published[1].insert(cardioCopyTestRow(ps, 1));
    int iDone = 0;

    std::thread processing([&] {
        Rows me(2, kF), ecg(1, kF), marker(1, kF), out(2, A);
        for (int f = 0; f < kFrames; ++f)
        {
            for (int j = 0; j < kF; ++j)
                me.data[0][j] = float(f % 7) + 0.125f * float(j), me.data[1][j] = -1.0f,
                ecg.data[0][j] = float(f % 5);
            marker.data[0][0] = f % 12 == 0 ? 1.0f : 0.0f;
            const int iBefore = ps->iBeatSerial;
            TovixAlgCoreCardioAveragingProcess(ps, me.rows(), ecg.rows(), marker.rows(), out.rows());
            if (ps->iBeatSerial != iBefore)
            {
                published[0].insert(cardioCopyTestRow(ps, 0));
                published[1].insert(cardioCopyTestRow(ps, 1));
            }
        }
        TovixAlgCoreFlagStore(&iDone, 1);
    });

    // The copies: taken until the frames are done and once more after.
    std::vector<std::vector<float>> copies[2];
    std::vector<float> beat(static_cast<size_t>(A));
    int iRefused = 0;
    for (bool bLast = false; !bLast;)
    {
        bLast = TovixAlgCoreFlagLoad(&iDone) != 0;
        for (int bEcg = 0; bEcg < 2; ++bEcg)
        {
            if (TovixAlgCoreCardioAveragingCopyBeat(ps, bEcg, 0, beat.data(), A) == 1)
            {
                if (copies[bEcg].size() < 4000u || bLast)
                    copies[bEcg].push_back(beat);
            }
            else
                ++iRefused;
        }
    }
    processing.join();

    EXPECT_GT(published[0].size(), 100u);
    EXPECT_GT(published[1].size(), 2u);
    for (int bEcg = 0; bEcg < 2; ++bEcg)
    {
        // The copy after the last frame is accepted and is the final beat.
        ASSERT_FALSE(copies[bEcg].empty());
        EXPECT_EQ(copies[bEcg].back(), cardioCopyTestRow(ps, bEcg));
        int iMixed = 0;
        for (const std::vector<float>& c : copies[bEcg])
            iMixed += published[bEcg].count(c) == 0 ? 1 : 0;
        EXPECT_EQ(iMixed, 0) << (bEcg ? "ECG" : "ME") << ", " << copies[bEcg].size() << " copies, " << iRefused
                             << " refused";
    }
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}
