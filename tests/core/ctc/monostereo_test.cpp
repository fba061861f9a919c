/*
 * Runs the mono stage on constant channels and checks both the output and what is left in the
 * input buffer, then checks its state when no configuration file exists.
 */
#include "core/ctc/monostereo.h"

#include <gtest/gtest.h>

#include "ctc_fixture.h"

namespace
{

using MonostereoTest = CtcTest;

// Every output is the mean of the inputs; the input is left scaled by 1/C.
TEST_F(MonostereoTest, EveryOutputIsTheMeanAndTheInputIsLeftScaled)
{
    writeConfig("ctc.ini", "MonostereoActive = true\n");
    struct Case
    {
        std::vector<float> in;
        float fMean;
    };
    // The channel counts 2, 1 and 4 are powers of two, so scaling by 1/C is exact in float and the
    // results can be compared for equality. The last case gives (1 + 2 + 4 - 3) / 4 = 1.
    const Case cases[] = {{{1.0f, 3.0f}, 2.0f}, {{5.0f}, 5.0f}, {{1.0f, 2.0f, 4.0f, -3.0f}, 1.0f}};
    for (const Case& c : cases)
    {
        const int C = static_cast<int>(c.in.size());
        tTovixAlgCoreCtcMonostereo* ps = TovixAlgCoreCtcMonostereoInit(psRoot, psRootProfiler, 4, 44100.0f, C);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 1);
        // The outputs start at -7, which is none of the means, so a sample left unwritten fails.
        TestRows<float> in(C, 4), out(C, 4, -7.0f);
        for (int ch = 0; ch < C; ++ch)
            for (float& v : in.data[static_cast<size_t>(ch)])
                v = c.in[static_cast<size_t>(ch)];
        TovixAlgCoreCtcMonostereoProcess(ps, in.ptr(), out.ptr());
        for (int ch = 0; ch < C; ++ch)
            for (int n = 0; n < 4; ++n)
            {
                EXPECT_EQ(out.data[ch][n], c.fMean);
                EXPECT_EQ(in.data[ch][n], c.in[static_cast<size_t>(ch)] / static_cast<float>(C));
            }
        EXPECT_EQ(TovixAlgCoreCtcFreeBareModule(ps), 0);
    }
}

TEST_F(MonostereoTest, WithoutItsFileTheStageStartsInactive)
{
    // The fixture's folder is new for each test, so no ctc.ini is found. Init must still return a
    // module, only switched off.
    tTovixAlgCoreCtcMonostereo* ps = TovixAlgCoreCtcMonostereoInit(psRoot, psRootProfiler, 4, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(TovixAlgCoreCtcFreeBareModule(ps), 0);
}

}  // namespace
