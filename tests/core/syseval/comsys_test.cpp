#include "core/syseval/comsys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/common/siggen.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "comsys_call_support.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

std::vector<std::string> gComsysRequests;
void receiveComsysRequest(const char* pcText)
{
    gComsysRequests.push_back(pcText);
}

const double kComsysPi = 3.14159265358979323846;

class ComsysTest : public CoreRootTest
{
protected:
    static const int F = 64;
    static constexpr float kFs = 8192.0f;  // a frame of 1/128 s

    void SetUp() override
    {
        CoreRootTest::SetUp();
        gComsysRequests.clear();
        TovixAlgCoreSetGuiRequestReceiver(receiveComsysRequest);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSysevalComsysFree(ps), 0);
        ps = nullptr;
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        CoreRootTest::TearDown();
    }

    tTovixAlgCoreSysevalComsys* make(const std::string& ini)
    {
        writeConfigFile("comsys.ini", "iFftSize = 256\r\n" + ini);
        ps = TovixAlgCoreSysevalComsysInit(psRoot, psRootProfiler, F, kFs, 1);
        return ps;
    }

    // One frame of key `code` (-1: silence); the output row.
    void frame(int code)
    {
        comsysKeyFrame(in, F, code, &m_t, kFs);
        float* ppfIn[1] = {in};
        float* ppfOut[1] = {out};
        TovixAlgCoreSysevalComsysProcess(ps, ppfIn, ppfOut);
    }

    // Frames of a key until the detector reports it (at most 40).
    bool press(int code)
    {
        return comsysPress(ps, code, [this](int c) { frame(c); });
    }

    int count(const char* pcRequest) const
    {
        int n = 0;
        for (const std::string& s : gComsysRequests)
            n += s == pcRequest;
        return n;
    }

    // What the answering machine writes when it acts on a request.
    void machineActs(int state) { comsysMachineActs(ps, state); }

    tTovixAlgCoreSysevalComsys* ps = nullptr;
    float in[F] = {}, out[F] = {};
    long m_t = 0;
};

// The whole call: -1 -> 0 -> 1 -> 2 -> 3 -> 0, each request posted once,
// the sub-modules on during the call only; the record keys start and stop
// the recording, the hang-up key "#" ends the call.
TEST_F(ComsysTest, CallSequenceWithTheAnsweringMachineMovingTheState)
{
    MessageCapture messages;
    ASSERT_NE(make("iHangup = 12\r\n"), nullptr);
    EXPECT_EQ(messages.count("hang-up key"), 0);
    ASSERT_NE(ps->psDtmf, nullptr);
    ASSERT_NE(ps->psRec, nullptr);
    ASSERT_NE(ps->psPlay, nullptr);
    std::vector<int> states = {ps->iCallState};

    for (int j = 0; j < 5; j++)
        frame(-1);
    EXPECT_EQ(count(kTovixComsysRequestActivate), 1);
    EXPECT_EQ(ps->bRequestPending, 1);
    machineActs(TOVIX_COMSYS_CALL_WAITING);
    states.push_back(ps->iCallState);
    // Keys before the call reach nobody.
    EXPECT_FALSE(press(12));
    EXPECT_EQ(count(kTovixComsysRequestHangUp), 0);

    TovixAlgCoreFieldStore(&ps->bRinging, 1);
    for (int j = 0; j < 5; j++)
        frame(-1);
    EXPECT_EQ(count(kTovixComsysRequestPickUp), 1);
    machineActs(TOVIX_COMSYS_CALL_PICKED_UP);
    states.push_back(ps->iCallState);
    frame(-1);
    states.push_back(ps->iCallState);
    EXPECT_EQ(count(kTovixComsysRequestRefresh), 1);
    EXPECT_EQ(ps->psDtmf->bActive, 1);
    EXPECT_EQ(ps->psRec->bActive, 1);
    EXPECT_EQ(ps->psPlay->bActive, 1);

    ASSERT_TRUE(press(8));
    EXPECT_EQ(ps->psRec->bRecording, 1);
    for (int j = 0; j < 10; j++)
        frame(-1);
    EXPECT_NEAR(ps->psRec->fRecordingTime, (10 + 1) / 128.0, 1e-6);
    ASSERT_TRUE(press(9));
    EXPECT_EQ(ps->psRec->bRecording, 0);
    EXPECT_EQ(ps->psRec->fRecordingTime, 0.0f);
    EXPECT_EQ(count(kTovixComsysRequestHangUp), 0);

    ASSERT_TRUE(press(12));
    frame(12);  // the next frame sees the key of this one
    EXPECT_EQ(count(kTovixComsysRequestHangUp), 1);
    for (int j = 0; j < 10; j++)
        frame(12);
    EXPECT_EQ(count(kTovixComsysRequestHangUp), 1);  // once while pending
    machineActs(TOVIX_COMSYS_CALL_HUNG_UP);
    states.push_back(ps->iCallState);
    frame(-1);
    states.push_back(ps->iCallState);
    EXPECT_EQ(states, (std::vector<int>{-1, 0, 1, 2, 3, 0}));
    EXPECT_EQ(count(kTovixComsysRequestRefresh), 2);
    EXPECT_EQ(ps->psDtmf->bActive, 0);
    EXPECT_EQ(ps->psRec->bActive, 0);
    EXPECT_EQ(ps->psPlay->bActive, 0);
    EXPECT_EQ(count(kTovixComsysRequestActivate), 1);
    EXPECT_EQ(count(kTovixComsysRequestDeactivate), 0);

    // Deactivated on the tab: one Deactivate, state -1 by the machine, and
    // nothing more while bAnswermaActive stays clear.
    TovixAlgCoreFieldStore(&ps->bAnswermaActive, 0);
    frame(-1);
    EXPECT_EQ(count(kTovixComsysRequestDeactivate), 1);
    machineActs(TOVIX_COMSYS_CALL_INACTIVE);
    for (int j = 0; j < 400; j++)
        frame(-1);
    EXPECT_EQ(gComsysRequests.size(), 6u);
}

// A request nobody acts on is posted again after about a second, not every
// frame; a reset keeps the pending flag (the machine clears it).
TEST_F(ComsysTest, PendingRequestPostedAgainAfterAboutASecond)
{
    ASSERT_NE(make(""), nullptr);
    const int R = TovixAlgCoreSysevalComsysRepostFrames(F, kFs);
    EXPECT_EQ(R, 128);
    for (int j = 0; j < R; j++)
        frame(-1);
    EXPECT_EQ(count(kTovixComsysRequestActivate), 1);
    frame(-1);
    EXPECT_EQ(count(kTovixComsysRequestActivate), 2);
    for (int j = 0; j < 3 * R; j++)
        frame(-1);
    EXPECT_EQ(count(kTovixComsysRequestActivate), 5);
    ASSERT_EQ(TovixAlgCoreSysevalComsysReset(ps), 0);
    EXPECT_EQ(ps->bRequestPending, 1);
    EXPECT_EQ(ps->iCallState, -1);
    EXPECT_EQ(ps->piDtmfOut[0], -1);
}

// The evaluation's own moves take the state only from the value it read: a
// hang-up written by the machine while the state is 1 is not replaced by 2.
TEST_F(ComsysTest, OwnMovesNeverOverwriteTheMachinesState)
{
    ASSERT_NE(make("iHangup = 12\r\n"), nullptr);
    for (int state : {TOVIX_COMSYS_CALL_INACTIVE, TOVIX_COMSYS_CALL_WAITING, TOVIX_COMSYS_CALL_RUNNING})
    {
        TovixAlgCoreFieldStore(&ps->iCallState, state);
        TovixAlgCoreFieldStore(&ps->bAnswermaActive, state != TOVIX_COMSYS_CALL_INACTIVE);
        frame(-1);
        EXPECT_EQ(ps->iCallState, state);
    }
    machineActs(TOVIX_COMSYS_CALL_PICKED_UP);
    machineActs(TOVIX_COMSYS_CALL_HUNG_UP);  // before the evaluation saw the 1
    frame(-1);
    EXPECT_EQ(ps->iCallState, TOVIX_COMSYS_CALL_WAITING);
}

// The same with the machine on another thread: it picks up and hangs up
// while a frame runs, in every interleaving the rounds happen to give; the
// frame after it always ends the call (a lost hang-up would leave state 2).
TEST_F(ComsysTest, HangupWrittenWhileAFrameRunsIsNeverLost)
{
    ASSERT_NE(make("iHangup = 12\r\nbPlayEnabled = false\r\nbRecEnabled = false\r\n"), nullptr);
    int iLost = 0;
    for (int round = 0; round < 2000; round++)
    {
        TovixAlgCoreFieldStore(&ps->iCallState, TOVIX_COMSYS_CALL_WAITING);
        std::thread machine([this] {
            TovixAlgCoreFieldStore(&ps->iCallState, TOVIX_COMSYS_CALL_PICKED_UP);
            TovixAlgCoreFieldStore(&ps->iCallState, TOVIX_COMSYS_CALL_HUNG_UP);
        });
        frame(-1);
        machine.join();
        frame(-1);
        iLost += TovixAlgCoreFieldLoad(&ps->iCallState) != TOVIX_COMSYS_CALL_WAITING;
    }
    EXPECT_EQ(iLost, 0);
}

// Without a detector the steering stays -1: neither playback nor recording
// nor hang-up is triggered; the default keys warn that 5 both arms the
// playback and ends the call.
TEST_F(ComsysTest, SubModulesAsEnabledAndTheHangupKeyClash)
{
    {
        MessageCapture messages;
        ASSERT_NE(make(""), nullptr);
        EXPECT_EQ(messages.count("hang-up key 5 is also iPlayStart", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        EXPECT_EQ(ps->iHangup, 5);
        EXPECT_EQ(ps->psPlay->iPlayStart, 5);
    }
    EXPECT_EQ(TovixAlgCoreSysevalComsysFree(ps), 0);
    ps = nullptr;
    ASSERT_NE(make("bDtmfEnabled = false\r\nbPlayEnabled = false\r\niHangup = 8\r\n"), nullptr);
    EXPECT_EQ(ps->psDtmf, nullptr);
    EXPECT_EQ(ps->psPlay, nullptr);
    ASSERT_NE(ps->psRec, nullptr);
    machineActs(TOVIX_COMSYS_CALL_PICKED_UP);
    for (int j = 0; j < 50; j++)
    {
        frame(8);
        EXPECT_EQ(ps->piDtmfOut[0], -1);
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
    }
    EXPECT_EQ(ps->iCallState, TOVIX_COMSYS_CALL_RUNNING);
    EXPECT_EQ(ps->psRec->bRecording, 0);
    EXPECT_EQ(count(kTovixComsysRequestHangUp), 0);
}

// The recording control stops in the first frame whose recording time is
// above iMaxRecLength; the start key starts only below it.
TEST_F(ComsysTest, RecordingStopsInTheFirstFrameAboveTheLongestRecording)
{
    tTovixAlgCoreSysevalComsysRec* psRec = TovixAlgCoreSysevalComsysRecInit(psRoot, psRootProfiler, nullptr, F, kFs);
    ASSERT_NE(psRec, nullptr);
    psRec->iMaxRecLength = 1;
    psRec->bActive = 1;
    float pfOut[F];
    int k = 8;
    TovixAlgCoreSysevalComsysRecProcess(psRec, &k, pfOut);  // start: the clock at one frame
    ASSERT_EQ(psRec->bRecording, 1);
    k = -1;
    int j = 1;
    for (; j < 1000 && psRec->bRecording; j++)
    {
        // 1/128 s frames add up exactly: time (j + 1) / 128 after frame j.
        if (j == 127)
        {
            ASSERT_EQ(psRec->fRecordingTime, 127.0f / 128.0f);
        }
        TovixAlgCoreSysevalComsysRecProcess(psRec, &k, pfOut);
        if (j == 127)
        {
            // At exactly the longest length: the start key is refused, nothing stops.
            EXPECT_EQ(psRec->fRecordingTime, 1.0f);
            int kStart = 8;
            psRec->fRecordingTime -= 1.0f / 128.0f;
            TovixAlgCoreSysevalComsysRecProcess(psRec, &kStart, pfOut);
            EXPECT_EQ(psRec->fRecordingTime, 1.0f);
            EXPECT_EQ(psRec->bRecording, 1);
        }
    }
    EXPECT_EQ(j - 1, 128);  // the frame that made the time 129 / 128 s
    EXPECT_EQ(psRec->fRecordingTime, 0.0f);
    for (float v : pfOut)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreSysevalComsysRecFree(psRec), 0);
}

// Key 5 arms the playback and plays wave channel 5 from its start into the
// output, a later key its own channel alone, key 4 stops; unarmed keys play
// nothing.  Channel k's file holds the constant (k + 1) x 3000 / 32768.
TEST_F(ComsysTest, PlaybackKeysSelectTheWaveChannels)
{
    const std::string script =
        "import sys, wave, struct\n"
        "for k in range(6):\n"
        "    w = wave.open(sys.argv[1] + 'ch%d.wav' % k, 'wb')\n"
        "    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8192)\n"
        "    w.writeframes(struct.pack('<h', (k + 1) * 3000) * 16384)\n"
        "    w.close()\n";
    runPythonScript(script, m_folder + "wav.py", m_folder);
    std::string ini = "iHangup = 12\r\nSiggeniNumChannelsWaveread = 6\r\n";
    for (int k = 0; k < 6; k++)
        ini += "SiggenWavreaderFileName" + std::to_string(k) + " = \"" + m_folder + "ch" + std::to_string(k) +
               ".wav\"\r\nSiggenMixmatrixIn" + std::to_string(k) + "Out0Active = 1\r\n";
    ASSERT_NE(make(ini), nullptr);
    ASSERT_EQ(ps->psPlay->psExternalControl->psWavreaderControl->iNumChannels, 6);
    machineActs(TOVIX_COMSYS_CALL_PICKED_UP);
    auto level = [&](int code) {
        frame(code);
        return out[F - 1];
    };
    for (int j = 0; j < 5; j++)
        EXPECT_EQ(level(-1), 0.0f);
    struct Step
    {
        int key;
        float level;  // once the key has been reported
    };
    const Step steps[] = {{3, 0.0f}, {5, 18000.0f}, {-1, 18000.0f}, {2, 9000.0f}, {0, 3000.0f},
                          {4, 0.0f}, {1, 0.0f},     {5, 18000.0f}};
    for (const Step& s : steps)
    {
        if (s.key >= 0)
        {
            ASSERT_TRUE(press(s.key)) << s.key;
        }
        for (int j = 0; j < 20; j++)
            frame(-1);
        for (float v : out)
            EXPECT_NEAR(v, s.level / 32768.0f, 1e-6f) << "after key " << s.key;
    }
}

}  // namespace
