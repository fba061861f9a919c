// The beat serial of the ME averaging, which lets a display on another
// thread take one whole averaged beat: even after every frame, two steps for
// every averaged beat and for every reset, and a copy through it equals the
// averaged beat.
#include <gtest/gtest.h>

#include <vector>

#include "core/medsigpro/cardio_averaging.h"
#include "medsigpro_fixture.h"

TEST_F(CardioTest, BeatSerialStepsTwicePerAveragedBeatAndReset)
{
    writeCardioIni("");
    tTovixAlgCoreCardioAveraging* ps =
        TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, "FeatExtMcgaveraging", kF, kFs, 2, 1);
    ASSERT_NE(ps, nullptr);
    const int A = ps->iAveragedBufferLength;
    Rows me(2, kF), ecg(1, kF), marker(1, kF), out(2, A);
    int iAveraged = 0, iSerial = ps->iBeatSerial;
    EXPECT_EQ(iSerial % 2, 0);
    for (int f = 0; f < 3000; ++f)
    {
        for (int j = 0; j < kF; ++j)
            me.data[0][j] = float(f % 7), me.data[1][j] = -1.0f, ecg.data[0][j] = 2.0f;
        marker.data[0][0] = f % 12 == 0 ? 1.0f : 0.0f;
        TovixAlgCoreCardioAveragingProcess(ps, me.rows(), ecg.rows(), marker.rows(), out.rows());
        const int iNew = ps->iNumAveraged - iAveraged;
        ASSERT_EQ(ps->iBeatSerial, iSerial + 2 * iNew) << f;
        iSerial = ps->iBeatSerial;
        iAveraged = ps->iNumAveraged;
    }
    ASSERT_GT(iAveraged, 100);
    std::vector<float> beat(static_cast<size_t>(A));
    ASSERT_EQ(TovixAlgCoreCardioAveragingCopyBeat(ps, 0, 0, beat.data(), A), 1);
    for (int j = 0; j < A; ++j)
        ASSERT_EQ(beat[static_cast<size_t>(j)], ps->ppfAverageBufferMe[0][j]) << j;
    ASSERT_EQ(TovixAlgCoreCardioAveragingCopyBeat(ps, 1, 0, beat.data(), A), 1);
    for (int j = 0; j < A; ++j)
        ASSERT_EQ(beat[static_cast<size_t>(j)], ps->ppfAverageBufferEcg[0][j]) << j;
    EXPECT_NEAR(beat[static_cast<size_t>(A / 2)], 2.0f, 1e-5f);
    EXPECT_EQ(TovixAlgCoreCardioAveragingReset(ps), 0);
    EXPECT_EQ(ps->iBeatSerial, iSerial + 2);
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}
