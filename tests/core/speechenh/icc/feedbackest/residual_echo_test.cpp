// Residual echo estimation: the estimate passes bit for bit.
#include <gtest/gtest.h>

#include <cstring>

#include "core/runtime/memman.h"
#include "core/speechenh/icc/feedbackest/residual_echo.h"
#include "echocanc_fixture.h"

namespace
{

// Runs the residual echo module once, in place, on a known estimate and compares each microphone
// row with a copy made beforehand.
class ResidualEchoTest : public EchocancTest
{
};

TEST_F(ResidualEchoTest, PassesTheEstimateUnchanged)
{
    tTovixAlgCoreSpeechenhIccResidualEcho* ps =
        TovixAlgCoreSpeechenhIccResidualEchoInit(nullptr, psRoot, psRootProfiler, 256, 129, 16000.0f, 64, 2, 3, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->iNumMics, 3);
    EXPECT_EQ(ps->iNumLsps, 2);
    RealRows r(3, 129), before(3, 129);
    // Every seventh bin is -0.0f; the others differ from bin to bin, such as 1/131 at i = 1, k =
    // 1, so swapped rows or bins would show.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 129; ++k)
            r.data[i][k] = before.data[i][k] = (k % 7 == 0) ? -0.0f : 1.0f / float(1 + i * 129 + k);
    TovixAlgCoreSpeechenhIccResidualEchoProcess(ps, r.ptr());
    // Compares bytes because -0.0f == 0.0f holds, so a float comparison would miss a lost sign.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(r.data[i].data(), before.data[i].data(), 129 * sizeof(float)), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualEchoReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualEchoFree(ps), 0);
}

}  // namespace
