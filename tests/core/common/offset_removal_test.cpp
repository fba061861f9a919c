#include "core/common/offset_removal.h"

#include <cmath>

#include "filter_fixture.h"
#include "test_support.h"

class OffsetRemovalTest : public FilterTest
{
};

// Against a direct double-precision model of the moving average of frame
// means; a constant 5 (giving 5 - 5k/300) is one case.
TEST_F(OffsetRemovalTest, MatchesMovingAverageModel)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("Detrendinglength = 3\n");
    tTovixAlgCoreCommonOffsetRemoval* ps = TovixAlgCoreCommonOffsetRemovalInit(psRoot, psRootProfiler, psConfig, 10, 1000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumFrames, 300);
    Frames in(2, 10), out(2, 10);
    std::vector<double> means;
    const std::vector<float> x = noise(10 * 700, 9);
    for (int k = 0; k < 700; ++k)
    {
        double m = 0;
        for (int j = 0; j < 10; ++j)
        {
            in.data[0][j] = 5.0f;
            in.data[1][j] = 2.0f + x[10 * k + j] + 0.001f * float(k);
            m += in.data[1][j];
        }
        means.push_back(m / 10.0);
        TovixAlgCoreCommonOffsetRemovalProcess(ps, in.ptr(), out.ptr());
        double s = 0;
        for (int i = std::max(0, k - 299); i <= k; ++i)
            s += means[i];
        s /= 300.0;
        for (int j = 0; j < 10; ++j)
        {
            ASSERT_NEAR(out.data[0][j], k + 1 >= 300 ? 0.0 : 5.0 - 5.0 * (k + 1) / 300.0, 2e-5) << k;
            ASSERT_NEAR(out.data[1][j], in.data[1][j] - s, 2e-5) << k;
        }
    }
    TovixAlgCoreCommonOffsetRemovalFree(ps);
}

// A window shorter than one frame would give M = 0 (an empty ring and 1/0):
// it is raised to one frame with a warning, and the output stays finite.
TEST_F(OffsetRemovalTest, ShortWindowIsRaisedToOneFrame)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("Detrendinglength = 0.001\n");
    MessageCapture cap;
    tTovixAlgCoreCommonOffsetRemoval* ps = TovixAlgCoreCommonOffsetRemovalInit(psRoot, nullptr, psConfig, 64, 16000.0f, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumFrames, 1);
    EXPECT_TRUE(cap.contains("shorter than one frame", 2));
    Frames in(1, 64), out(1, 64);
    for (int j = 0; j < 64; ++j)
        in.data[0][j] = 3.0f + float(j % 2);
    TovixAlgCoreCommonOffsetRemovalProcess(ps, in.ptr(), out.ptr());
    for (int j = 0; j < 64; ++j)
        EXPECT_FLOAT_EQ(out.data[0][j], j % 2 ? 0.5f : -0.5f);
    TovixAlgCoreCommonOffsetRemovalFree(ps);
}
