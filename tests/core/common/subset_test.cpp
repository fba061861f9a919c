/*
 * Checks that a subset never grows past the capacity given at creation, whether it is filled by
 * single adds or from a range.
 */
#include "core/common/subset.h"

#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

class SubsetTest : public FilterTest
{
};

TEST_F(SubsetTest, HoldsItsCapacity)
{
    tTovixAlgCoreCommonSubset* ps = TovixAlgCoreCommonSubsetInit(psRoot, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(TovixAlgCoreCommonSubsetAdd(ps, 7));
    EXPECT_TRUE(TovixAlgCoreCommonSubsetAdd(ps, 2));
    EXPECT_TRUE(TovixAlgCoreCommonSubsetAdd(ps, 9));
    EXPECT_FALSE(TovixAlgCoreCommonSubsetAdd(ps, 1));
    EXPECT_EQ(ps->iCount, 3);
    // The order of adding is kept, and the failed fourth add changes neither the count nor the
    // entries.
    EXPECT_EQ(std::vector<int>(ps->piChosenOnes, ps->piChosenOnes + 3), (std::vector<int>{7, 2, 9}));
    EXPECT_EQ(TovixAlgCoreCommonSubsetFree(psRoot, ps), 0);
    ps = TovixAlgCoreCommonSubsetInitRange(psRoot, 5, 2, 6);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(std::vector<int>(ps->piChosenOnes, ps->piChosenOnes + ps->iCount), (std::vector<int>{2, 3, 4, 5, 6}));
    // The range 2 to 6 includes both ends and uses all 5 places.
    EXPECT_FALSE(TovixAlgCoreCommonSubsetAdd(ps, 7));
    EXPECT_EQ(TovixAlgCoreCommonSubsetFree(psRoot, ps), 0);
    MessageCapture capture;
    // Five values exceed the capacity of 3, so no subset is created.
    EXPECT_EQ(TovixAlgCoreCommonSubsetInitRange(psRoot, 3, 2, 6), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonSubsetInitRange(psRoot, 3, 6, 2), nullptr);
    EXPECT_TRUE(capture.contains("does not fit into a capacity of 3", 3));
    EXPECT_EQ(TovixAlgCoreCommonSubsetFree(psRoot, nullptr), 0);
    ps = TovixAlgCoreCommonSubsetInit(psRoot, 0);
    ASSERT_NE(ps, nullptr);
    // With capacity 0 creation succeeds, but even the first add is refused.
    EXPECT_FALSE(TovixAlgCoreCommonSubsetAdd(ps, 0));
    TovixAlgCoreCommonSubsetFree(psRoot, ps);
}
