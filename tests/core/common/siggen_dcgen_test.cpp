#include "core/common/siggen_dcgen.h"

#include <limits>

#include "filter_fixture.h"

class DcgenTest : public FilterTest
{
};

// A new generator is off and outputs zeros; with the module and a channel
// switched on the whole row is the channel's value; a channel driven from
// outside (flag exactly 1) outputs the driven value even when its own flag
// is off, a flag of 2 does not drive it; an infinite value gives zeros.
TEST_F(DcgenTest, ChannelsFollowTheirFlagsAndTheOutsideDrive)
{
    tTovixAlgCoreCommonSiggenDcgen* ps =
        TovixAlgCoreCommonSiggenDcgenInit(psRoot, psRootProfiler, nullptr, "Dc", "", 16, 16000.0f, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    Frames out(3, 16);
    for (auto& row : out.data)
        row.assign(16, 7.0f);
    TovixAlgCoreCommonSiggenDcgenProcess(ps, nullptr, out.ptr());
    for (const auto& row : out.data)
        for (float v : row)
            ASSERT_EQ(v, 0.0f);

    ps->pbActive[0] = 1;
    ps->pfValue[0] = 0.5f;
    ps->pfValue[1] = 0.75f;  // channel off
    tTovixAlgCoreCommonSiggenDcgenExternalControl* psControl = TovixAlgCoreCommonSiggenDcgenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    psControl->pbActive[2] = 1;
    psControl->pfAmplitude[2] = -2.0f;
    psControl->pbActive[1] = 2;
    psControl->pfAmplitude[1] = 3.0f;
    TovixAlgCoreCommonSiggenDcgenProcess(ps, psControl, out.ptr());
    const float expected[3] = {0.5f, 0.0f, -2.0f};
    for (int c = 0; c < 3; ++c)
        for (float v : out.data[size_t(c)])
            ASSERT_EQ(v, expected[c]) << c;
    // A value without a number gives zeros.
    ps->pfValue[0] = -std::numeric_limits<float>::infinity();
    TovixAlgCoreCommonSiggenDcgenProcess(ps, psControl, out.ptr());
    for (float v : out.data[0])
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenDeactivateExternalControl(psControl), 0);
    EXPECT_EQ(psControl->pbActive[2], 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenFreeExternalControl(ps, nullptr), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenFree(ps), 0);
}
