#include "core/syseval/syseval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

class SysevalTopTest : public CoreRootTest
{
protected:
    static const int F = 128;
    static constexpr float kFs = 16000.0f;

    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSysevalFree(ps), 0);
        ps = nullptr;
        CoreRootTest::TearDown();
    }

    // The rig: 2 standard and 1 auxiliary microphones, phone channels as
    // given, 2 auxiliary and 2 standard loudspeakers.
    tTovixAlgCoreSyseval* make(const std::string& ini, int iPhoneIn = 2, int iPhoneOut = 2)
    {
        if (!ini.empty())
            writeConfigFile("syseval.ini", ini);
        ps = TovixAlgCoreSysevalInit(psRoot, psRootProfiler, F, kFs, 2, 1, iPhoneIn, iPhoneOut, 2, 2, nullptr);
        return ps;
    }

    // One frame with distinct ramps on every phone-downlink row, the uplink
    // rows preset to a marker, the loudspeaker buffer to garbage.
    void frame()
    {
        for (int r = 0; r < 2; r++)
            for (int n = 0; n < F; n++)
            {
                down[r][n] = 0.001f * float(n + 1) + float(r + 1);
                up[r][n] = 7.0f + float(r);
                lsp[r][n] = 99.0f;
            }
        float* ppfDown[2] = {down[0], down[1]};
        float* ppfUp[2] = {up[0], up[1]};
        float* ppfLsp[2] = {lsp[0], lsp[1]};
        TovixAlgCoreSysevalProcess(ps, nullptr, nullptr, nullptr, ppfDown, ppfUp, ppfLsp);
    }

    tTovixAlgCoreSyseval* ps = nullptr;
    float down[2][F] = {}, up[2][F] = {}, lsp[2][F] = {};
};

// Without "syseval.ini" only the module is on; a frame leaves the phone
// uplink alone and the family adds silence to the auxiliary loudspeakers.
TEST_F(SysevalTopTest, MissingFileLeavesEverythingButTheModuleOff)
{
    ASSERT_NE(make(""), nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->bSpchcomsysEvalEnabled, 0);
    EXPECT_EQ(ps->bComsysEvalEnabled, 0);
    EXPECT_EQ(ps->bSigselPhoneDownEnabled, 0);
    EXPECT_EQ(ps->psComsys, nullptr);
    EXPECT_EQ(ps->psSigselPhoneDown, nullptr);
    EXPECT_EQ(ps->iNumComsysIn, 1);
    EXPECT_EQ(ps->iNumComsysOut, 1);
    EXPECT_EQ(ps->iSampleratconFactor, 1);
    frame();
    for (int n = 0; n < F; n++)
    {
        ASSERT_EQ(up[0][n], 7.0f);
        ASSERT_EQ(lsp[0][n], 0.0f);
        ASSERT_EQ(lsp[1][n], 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreSysevalReset(ps), 0);
}

// The communication evaluation exists only with a phone channel on both
// sides; otherwise a warning, no evaluation, and the init still succeeds.
TEST_F(SysevalTopTest, CommunicationEvaluationNeedsPhoneRowsOnBothSides)
{
    struct Case
    {
        int iIn, iOut;
        bool bCreated;
    };
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {0, 0, false}, {1, 1, true}, {3, 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.iIn) + " in, " + std::to_string(c.iOut) + " out");
        MessageCapture messages;
        ASSERT_NE(make("Syseval bActive = true\r\nSyseval bComsysEvalEnabled = true\r\n", c.iIn, c.iOut), nullptr);
        EXPECT_EQ(ps->bComsysEvalEnabled, c.bCreated ? 1 : 0);
        EXPECT_EQ(ps->bSigselPhoneDownEnabled, ps->bComsysEvalEnabled);
        EXPECT_EQ(ps->psComsys != nullptr, c.bCreated);
        EXPECT_EQ(ps->psSigselPhoneDown != nullptr, c.bCreated);
        EXPECT_EQ(messages.contains("at least one phone input", TOVIX_MESSAGE_WARNING), !c.bCreated)
            << messages.dump();
        EXPECT_EQ(TovixAlgCoreSysevalFree(ps), 0);
        ps = nullptr;
    }
}

// The selected downlink channel reaches the evaluation unchanged, the
// evaluation's output (silence while nothing is played) replaces uplink row
// 0 only; with the evaluation switched off the uplink is left alone.
TEST_F(SysevalTopTest, SelectedDownlinkInUplinkRowZeroOut)
{
    ASSERT_NE(make("Syseval bComsysEvalEnabled = true\r\n"
                   "PhoneDownToComsys SelectSignal0_0 = 0\r\nPhoneDownToComsys SelectChannel0_0 = 1\r\n"),
              nullptr);
    ASSERT_NE(ps->psComsys, nullptr);
    for (int k = 0; k < 3; k++)
    {
        frame();
        for (int n = 0; n < F; n++)
        {
            ASSERT_EQ(ps->ppfComsysIn[0][n], down[1][n]);
            ASSERT_EQ(ps->psComsys->ppfIn[0][n], down[1][n]);
            ASSERT_EQ(up[0][n], 0.0f);
            ASSERT_EQ(up[1][n], 8.0f);
        }
    }
    TovixAlgCoreFieldStore(&ps->psComsys->bActive, 0);
    frame();
    for (int n = 0; n < F; n++)
        ASSERT_EQ(up[0][n], 7.0f);
    EXPECT_EQ(TovixAlgCoreSysevalReset(ps), 0);
}

// The speech-communication evaluation is refused without auxiliary
// loudspeakers or microphones and, while its module is not built, always:
// its flags and counts end at 0, the init succeeds.
TEST_F(SysevalTopTest, SpeechCommunicationEvaluationNotCreatedLeavesItsFlagsOff)
{
    ASSERT_NE(make("Syseval bSpchcomsysEvalEnabled = true\r\n"), nullptr);
    EXPECT_EQ(ps->bSpchcomsysEvalEnabled, 0);
    EXPECT_EQ(ps->bSigselStdMicEnabled + ps->bSigselAuxMicEnabled + ps->bSigselStdLspEnabled +
                  ps->bSigselAuxLspEnabled + ps->bSampleratconEnabled,
              0);
    EXPECT_EQ(ps->iNumStdMicToSpchcomsys + ps->iNumAuxMicToSpchcomsys + ps->iNumStdLspToSpchcomsys +
                  ps->iNumAuxLspFromSpchcomsys,
              0);
    EXPECT_EQ(ps->psSigselStdMic, nullptr);
    EXPECT_EQ(ps->psSpchcomsys, nullptr);
}

}  // namespace
