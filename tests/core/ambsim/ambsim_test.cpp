// The ambience top: the family keys and their corrections (each with its
// message, the faulty counts bounded), the scenario files (names, common
// paths, absolute names), the control state table run as jobs with and
// without a pool, the calibration through the top in a closed loop of real
// filterbanks (1 -> 2 -> 3 with exactly one callback(3)), silence while
// held, and a processing thread that runs frames while jobs pause and
// re-initialise 200 times (no stage runs while held; under the thread
// sanitizer in the sanitizer build).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/ambsim.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace core_ambsim_top_test {

namespace
{

typedef tTovixAlgCoreAmbsim tAmbsim;

const int kF = 64;
const float kFs = 44100.0f;

// The state codes the callback saw, in order (it may run on a worker).
struct Calls
{
    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<int> iCount{0};
    static void record(void* pv, int iState)
    {
        Calls* p = static_cast<Calls*>(pv);
        {
            std::lock_guard<std::mutex> lock(p->mutex);
            p->seen.push_back(iState);
        }
        p->iCount.fetch_add(1);
    }
    std::vector<int> states()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    int count(int iState)
    {
        int n = 0;
        for (int s : states())
            n += s == iState;
        return n;
    }
};

// Runs a control function as a job (inline without a pool) and waits for it.
void runJob(TovixJobFunction pf, tAmbsim* ps, int iArgument)
{
    TovixAlgCoreJobmanWait(TovixAlgCoreJobmanAddJob(pf, ps, iArgument, false));
}

// A pool published for the scope, or none.
class ScopedPool
{
public:
    explicit ScopedPool(bool bPool) : m_pBefore(tovixJobPool())
    {
        if (bPool)
        {
            m_pPool = createJobPool(2, 16);
            setTovixJobPool(m_pPool);
        }
    }
    ~ScopedPool()
    {
        setTovixJobPool(m_pBefore);
        delete m_pPool;
    }

private:
    TovixJobPool* m_pBefore;
    TovixJobPool* m_pPool = nullptr;
};

// The video switch's wait clock: every look a second later, so a switch
// without a window gives up after two looks.
int64_t steppingClock()
{
    static std::atomic<int64_t> s_iNow{0};
    return s_iNow.fetch_add(1000000000) + 1000000000;
}

bool allZero(const TestRows<float>& y, int iRows)
{
    for (int r = 0; r < iRows; ++r)
        for (float v : y.data[size_t(r)])
            if (v != 0.0f)
                return false;
    return true;
}

}  // namespace

class AmbsimTopTest : public AmbsimTest
{
protected:
    tAmbsim* make(const std::string& ini, int iMic, int iLsp)
    {
        writeConfigFile("ambsim.ini", ini);
        return TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, iMic, iLsp);
    }
    // The scene's wave files (lsp0, lsp1, ref0) of n samples.
    void writeWaves(int n)
    {
        ASSERT_EQ(runReference("ambsig_ref.py", "write " + m_dir.path().toStdString() + " " + std::to_string(n)),
                  "ok\n");
    }
    // Scenario i plays lsp<i % 2> with the reference pcRef.
    void writeScenario(int i, const std::string& extra = "", const char* pcRef = "ref0.wav")
    {
        const std::string p = "AmbsimScenario" + std::to_string(i);
        writeConfigFile("scenario_" + std::to_string(i) + ".ini",
                        p + "WavreaderLspCommonPath = " + m_folder + "\n" + p + "WavreaderLspFileName0 = lsp" +
                            std::to_string(i % 2) + ".wav\n" + p + "WavreaderRefCommonPath = " + m_folder + "\n" +
                            p + "WavreaderRefFileName0 = " + pcRef + "\n" + extra);
    }
};

// The corrections of the family keys after reading, on a record set up as
// the init sets it up (no stage is created here).
TEST_F(AmbsimTopTest, FamilyKeysAreCorrectedWithTheirMessages)
{
    struct Case
    {
        const char* ini;
        int iCoreLsp;
        int iLsp, iSub, iFft, iScenarios, iSources;
        bool bCalib, bPre, bSigsplit, bRendering;
        const char* message;
        int iLevel;
    };
    const char* kAmbsigOff = "Ambsig module not enabled! All modules turned off.";
    const char* kCalibNeeds = "A required module for the calibration module is not enabled!";
    const char* kNoSplit = "SignalSplitting is not running! Subwoofers are removed.";
    const Case cases[] = {
        {"", 2, 2, 0, 256, 1, 0, false, false, false, false, kAmbsigOff, 3},
        // Calibration without the ambiance signals: five bytes cleared; rendering keeps its byte.
        {"AmbsimbCalibrationEnabled = 1\nAmbsimbPreprocEnabled = 1\nAmbsimbRenderingEnabled = 1\n", 2, 2, 0, 256, 1,
         0, false, false, false, true, kAmbsigOff, 3},
        // Calibration without post-processing.
        {"AmbsimbAmbsigEnabled = 1\nAmbsimbCalibrationEnabled = 1\nAmbsimbPreprocEnabled = 1\n", 2, 2, 0, 256, 1, 0,
         false, false, false, false, kCalibNeeds, 3},
        // Calibration disabled, post-processing disabled: nothing cleared.
        {"AmbsimbAmbsigEnabled = 1\nAmbsimbPreprocEnabled = 1\n", 2, 2, 0, 256, 1, 0, false, true, false, false,
         kCalibNeeds, -2},
        // Three loudspeakers, five subwoofers asked for: two, with signal splitting.
        {"AmbsimbAmbsigEnabled = 1\nAmbsimbSigsplitEnabled = 1\nAmbsimiNumAuxSubOut = 5\n", 3, 3, 2, 256, 1, 0,
         false, false, true, false, kNoSplit, -2},
        // ... without: one loudspeaker left, no subwoofer, the warning.
        {"AmbsimbAmbsigEnabled = 1\nAmbsimiNumAuxSubOut = 5\n", 3, 1, 0, 256, 1, 0, false, false, false, false,
         kNoSplit, 2},
        {"AmbsimbAmbsigEnabled = 1\nAmbsimbSigsplitEnabled = 1\nAmbsimiNumAuxSubOut = 1\n", 2, 2, 1, 256, 1, 0,
         false, false, true, false, kNoSplit, -2},
        // A negative subwoofer count would raise the loudspeaker count above
        // the core's rows: it becomes 0.
        {"AmbsimbAmbsigEnabled = 1\nAmbsimiNumAuxSubOut = -2\n", 2, 2, 0, 256, 1, 0, false, false, false, false,
         "iNumAuxSubOut = -2 is below 0, using 0.", 2},
        {"AmbsimiNumAuxLspOut = 10\n", 2, 2, 0, 256, 1, 0, false, false, false, false, "iNumAuxLspOut", -2},
        {"AmbsimiNumAuxLspOut = -3\n", 2, 0, 0, 256, 1, 0, false, false, false, false,
         "iNumAuxLspOut = -3 is below 0, using 0.", 2},
        {"AmbsimFftOrder = 512\n", 2, 2, 0, 512, 1, 0, false, false, false, false, "FftOrder", -2},
        {"AmbsimFftOrder = 100\n", 2, 2, 0, 256, 1, 0, false, false, false, false,
         "FftOrder = 100 does not suit the filterbanks", 2},
        {"AmbsimFftOrder = -64\n", 2, 2, 0, 256, 1, 0, false, false, false, false,
         "FftOrder = -64 does not suit the filterbanks", 2},
        {"AmbsimiNumScenarios = 0\n", 2, 2, 0, 256, 1, 0, false, false, false, false, "iNumScenarios", -2},
        {"AmbsimiNumScenarios = -4\n", 2, 2, 0, 256, 1, 0, false, false, false, false, "iNumScenarios", -2},
        {"AmbsimiNumScenarios = 5000000\n", 2, 2, 0, 256, 1000, 0, false, false, false, false,
         "iNumScenarios = 5000000 is above 1000, using 1000.", 2},
        {"AmbsimiNumVsources = 100000\n", 2, 2, 0, 256, 1, 64, false, false, false, false, "iNumVsources", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        loadAmbsimIni(c.ini);
        tAmbsim s;
        std::memset(&s, 0, sizeof(s));
        TovixAlgCoreParamTableSetDefaults(TovixAlgCoreAmbsimGetFamilyTable(), &s);
        s.iFrameshift = kF;
        s.fSampleRate = kFs;
        s.iFftSize = 4 * kF;
        s.iNumAuxLspOut = c.iCoreLsp;
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreAmbsimReadParameters(&s, psList, "Ambsim", 0, 0), 0);
        EXPECT_EQ(s.iNumAuxLspOut, c.iLsp);
        EXPECT_EQ(s.iNumAuxSubOut, c.iSub);
        EXPECT_EQ(s.iFftSize, c.iFft);
        EXPECT_EQ(s.iNumBins, c.iFft / 2 + 1);
        EXPECT_EQ(s.iNumScenarios, c.iScenarios);
        EXPECT_EQ(s.iNumVsources, c.iSources);
        EXPECT_EQ(s.bCalibrationEnabled != 0, c.bCalib);
        EXPECT_EQ(s.bPreprocEnabled != 0, c.bPre);
        EXPECT_EQ(s.bSigsplitEnabled != 0, c.bSigsplit);
        EXPECT_EQ(s.bRenderingEnabled != 0, c.bRendering);
        EXPECT_EQ(s.bActive, 1);
        if (c.iLevel >= 0)
            EXPECT_EQ(messages.count(c.message, c.iLevel), 1) << messages.dump();
        else
            EXPECT_EQ(messages.count(c.message, -c.iLevel), 0) << messages.dump();
    }
}

// Scenario names and file lists: the common path joined (a '/' added where
// it lacks one), absolute names kept, absent keys empty, absent files the
// default name; the ambiance signals get scenario 0's files at init.
TEST_F(AmbsimTopTest, ScenarioFilesGiveNamesAndFileLists)
{
    writeConfigFile("scenario_0.ini",
                    "AmbsimScenario0Name = \"Busy street\"\n"
                    "AmbsimScenario0WavreaderLspCommonPath = /data/scene\n"
                    "AmbsimScenario0WavreaderLspFileName0 = a.wav\n"
                    "AmbsimScenario0WavreaderLspFileName1 = /abs/b.wav\n"
                    "AmbsimScenario0WavreaderLspFileName2 = C:\\abs\\c.wav\n"
                    "AmbsimScenario0WavreaderRefCommonPath = refs/\n"
                    "AmbsimScenario0WavreaderRefFileName1 = r1.wav\n"
                    "AmbsimScenario0VidplayVidfile = street.ogv\n"
                    "AmbsimScenario1Name = wrong_index\n");
    writeConfigFile("scenario_1.ini", "AmbsimScenario1Name = Office\nAmbsimScenario1WavreaderLspFileName0 = o.wav\n");
    tAmbsim* ps = make("AmbsimiNumScenarios = 3\n", 2, 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumScenarios, 3);
    const tTovixAlgCoreAmbsimScenario* s = ps->psScen;
    EXPECT_STREQ(s[0].pcName, "Busy street");
    EXPECT_STREQ(s[0].ppcLspSignalFileName[0], "/data/scene/a.wav");
    EXPECT_STREQ(s[0].ppcLspSignalFileName[1], "/abs/b.wav");
    EXPECT_STREQ(s[0].ppcLspSignalFileName[2], "C:\\abs\\c.wav");
    EXPECT_STREQ(s[0].ppcRefSignalFileName[0], "");
    EXPECT_STREQ(s[0].ppcRefSignalFileName[1], "refs/r1.wav");
    EXPECT_STREQ(s[0].pcVideoFileName, "street.ogv");
    EXPECT_STREQ(s[1].pcName, "Office");
    EXPECT_STREQ(s[1].ppcLspSignalFileName[0], "o.wav");
    EXPECT_STREQ(s[2].pcName, "scenario_2");
    EXPECT_STREQ(s[2].ppcLspSignalFileName[0], "");
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), int(TOVIX_AMBSIM_STATE_READY_FOR_PREP));
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 1);
    EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
}

// Without "ambsim.ini": no stage; silence while held and also after Run
// (no post-processing writes the rows); rows beyond the family's are left.
// Every row of the family is written each frame, so nothing of an earlier
// frame is played again.
TEST_F(AmbsimTopTest, WithoutStagesTheRowsAreSilentEveryFrame)
{
    tAmbsim* ps = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, 1, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psAmbsig, nullptr);
    EXPECT_EQ(ps->psPostproc, nullptr);
    EXPECT_STREQ(ps->psScen[0].pcName, "scenario_0");
    TestRows<float> mic(1, kF, 0.5f), out(3, kF);
    for (int t = 0; t < 4; ++t)
    {
        if (t == 2)
            TovixAlgCoreAmbsimRun(ps);
        for (auto& row : out.data)
            std::fill(row.begin(), row.end(), 7.0f);
        TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
        EXPECT_TRUE(allZero(out, 2)) << t;
        EXPECT_EQ(out.data[2][0], 7.0f);
    }
    EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
}

// bStartOnStartup: every reset (a processing start) prepares and runs the
// scene, as the control tab's buttons do; without it a reset leaves the
// scene held and ready for preparation.  With the calibration on, the run
// follows the end of the calibration.
TEST_F(AmbsimTopTest, StartOnStartupPreparesAndRunsTheSceneAtEveryReset)
{
    for (const bool bStart : {false, true})
    {
        SCOPED_TRACE(bStart ? "bStartOnStartup" : "default");
        tAmbsim* ps = make(std::string("AmbsimbPostprocEnabled = 1\n") +
                               (bStart ? "AmbsimbStartOnStartup = true\n" : ""),
                           1, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bStartOnStartup, bStart ? 1 : 0);
        for (int iRestart = 0; iRestart < 2; ++iRestart)
        {
            EXPECT_EQ(TovixAlgCoreAmbsimReset(ps), 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState),
                      bStart ? TOVIX_AMBSIM_STATE_RUNNING : TOVIX_AMBSIM_STATE_READY_FOR_PREP);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), bStart ? 0 : 1);
        }
        EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
    }
}

// The state table, each control call run as a job, without a pool (inline)
// and on a pool of two workers.
TEST_F(AmbsimTopTest, StateTableWithAndWithoutAPool)
{
    writeWaves(64 * 100);
    writeScenario(0);
    for (bool bPool : {false, true})
    {
        SCOPED_TRACE(bPool ? "pool" : "inline");
        ScopedPool pool(bPool);
        // Without calibration (video player on: Prepare starts it; no video
        // window answers the switch, whose wait runs on a stepping clock).
        TovixAlgCoreAmbsimVidplaySetClock(&steppingClock);
        {
            tAmbsim* ps = make("AmbsimbAmbsigEnabled = 1\nAmbsimbPostprocEnabled = 1\nAmbsimbVideoPlayerEnabled = 1\n"
                               "AmbsimiNumScenarios = 2\n",
                               1, 1);
            ASSERT_NE(ps, nullptr);
            ASSERT_NE(ps->psVidplay, nullptr);
            Calls calls;
            TovixAlgCoreAmbsimSetStateCallback(ps, &Calls::record, &calls);
            EXPECT_EQ(TovixAlgCoreAmbsimReset(ps), 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 1);
            runJob(&TovixAlgCoreAmbsimPrepareJob, ps, 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 3);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->psVidplay->iVideoPlayerState), int(TOVIX_VIDPLAY_START));
            EXPECT_EQ(calls.states(), std::vector<int>({3}));
            runJob(&TovixAlgCoreAmbsimRunJob, ps, 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 4);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 0);
            // Scenario index iNumScenarios: -1, state 0 and the hold stay;
            // the frames are silent.
            MessageCapture messages;
            TovixAlgCoreJobmanWait(TovixAlgCoreJobmanAddJob(&TovixAlgCoreAmbsimPauseAndReinitJob, ps, 2, false));
            EXPECT_EQ(TovixAlgCoreAmbsimPauseAndReinit(ps, 2), -1);
            EXPECT_EQ(messages.count("Ambiance simulation re-initialization: Scenario does not exist", 3), 2);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 1);
            TestRows<float> mic(1, kF, 0.1f), out(1, kF, 3.0f);
            TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
            EXPECT_TRUE(allZero(out, 1));
            EXPECT_EQ(calls.states(), std::vector<int>({3}));
            // Scenario 1 has no file: "not found", still reset: state 1, callback(1).
            EXPECT_EQ(TovixAlgCoreAmbsimPauseAndReinit(ps, 1), 0);
            EXPECT_EQ(messages.count("Ambiance simulation re-initialization: Scenario not found", 3), 1);
            EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iCurrentScenario), 1);
            EXPECT_EQ(calls.states(), std::vector<int>({3, 1}));
            // Load scenario 0: switch (callback 1), then prepare (callback 3).
            runJob(&TovixAlgCoreAmbsimLoadScenarioJob, ps, 0);
            EXPECT_EQ(messages.count("Ambiance simulation re-initializing done.", 0), 1);
            EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iCurrentScenario), 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 3);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 0);
            EXPECT_EQ(calls.states(), std::vector<int>({3, 1, 1, 3}));
            // A failed switch prepares nothing.
            EXPECT_EQ(TovixAlgCoreAmbsimLoadScenario(ps, -1), -1);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 0);
            EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
        }
        TovixAlgCoreAmbsimVidplaySetClock(nullptr);
        // With calibration, by its state and iRestartCalib.
        struct Case
        {
            int iCalibState, iRestart;
            int iHoldBefore;
            int iState, iHold, iCalibStateAfter, iCallbacks3;
        };
        const Case cases[] = {
            {0, 0, 1, 2, 0, 0, 0},  // fresh: hold released, the calibration runs in the frames
            {2, 0, 1, 2, 0, 0, 0},  // finished, restart: reset, hold released
            {2, 1, 1, 3, 1, 2, 1},  // finished, keep: ready for running, hold kept
            {2, 1, 0, 3, 0, 2, 1},
            {2, 2, 1, 2, 1, 2, 0},  // finished, ask: stays in preparation, hold kept
            {1, 2, 1, 2, 0, 0, 0},  // any other state: reset, hold released
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "calibration state " << c.iCalibState << ", iRestartCalib "
                                              << c.iRestart << ", hold " << c.iHoldBefore);
            tAmbsim* ps = make("AmbsimbAmbsigEnabled = 1\nAmbsimbPreprocEnabled = 1\nAmbsimbPostprocEnabled = 1\n"
                               "AmbsimbCalibrationEnabled = 1\nAmbsimCalibbRoomestEnabled = 1\n"
                               "AmbsimCalibbDelayEnabled = 1\nAmbsimCalibbEqualEnabled = 1\nAmbsimiRestartCalib = " +
                                   std::to_string(c.iRestart) + "\n",
                               1, 1);
            ASSERT_NE(ps, nullptr);
            ASSERT_NE(ps->psCalib, nullptr);
            EXPECT_EQ(ps->iRestartCalib, c.iRestart);
            Calls calls;
            TovixAlgCoreAmbsimSetStateCallback(ps, &Calls::record, &calls);
            TovixAlgCoreFlagStore(&ps->psCalib->iCalibState, c.iCalibState);
            TovixAlgCoreFlagStore(&ps->bHold, c.iHoldBefore);
            runJob(&TovixAlgCoreAmbsimPrepareJob, ps, 0);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), c.iState);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), c.iHold);
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->psCalib->iCalibState), c.iCalibStateAfter);
            EXPECT_EQ(calls.count(3), c.iCallbacks3);
            EXPECT_EQ(int(calls.states().size()), c.iCallbacks3);
            EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
        }
    }
}

// The calibration through the top: 1 mic, 1 loudspeaker, the room half the
// loudspeaker frame one frame later (time domain, through the real
// pre- and post-processing filterbanks).  Prepare (state 2) releases the
// hold; the calibration measures, equalises and finishes: state 3 with
// exactly one callback(3) and the hold set again, after which the frames are
// silent.  Without a pool the completion runs inside a frame, which ends the
// handler once it is over; with a pool it runs beside the frames.
TEST_F(AmbsimTopTest, CalibrationThroughTheTopEndsInStateThreeWithOneCallback)
{
    writeWaves(64 * 2000);
    // The reference is the loudspeaker's own file: the equaliser has to
    // make up the room's half (6 dB, within its 10 dB).
    writeScenario(0, "", "lsp0.wav");
    for (bool bPool : {false, true})
    {
        SCOPED_TRACE(bPool ? "pool" : "inline");
        ScopedPool pool(bPool);
        tAmbsim* ps = make("AmbsimbAmbsigEnabled = 1\nAmbsimbPreprocEnabled = 1\nAmbsimbPostprocEnabled = 1\n"
                           "AmbsimbCalibrationEnabled = 1\nAmbsimCalibbRoomestEnabled = 1\n"
                           "AmbsimCalibbDelayEnabled = 1\nAmbsimCalibbEqualEnabled = 1\n"
                           "AmbsimCalibRoomestfNlmsTime[s] = 0.5\nAmbsimCalibRoomesteMappingSwitch = 2\n"
                           "AmbsimCalibEqualeAdaptSwitch = 1\nAmbsimCalibEqualbTimeSmoothEnabled = false\n"
                           "AmbsimCalibEqualfAdaptationFactor[dB/s] = -7250\n"
                           // The stop rule's error bound out of the way: the
                           // equaliser stops on its step count alone (its own
                           // convergence is tested with it).
                           "AmbsimCalibEqualfErrorThreshold[dB] = 20\n",
                           1, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psCalib, nullptr);
        ASSERT_NE(ps->psCalib->psEqual, nullptr);
        Calls calls;
        TovixAlgCoreAmbsimSetStateCallback(ps, &Calls::record, &calls);
        ASSERT_EQ(TovixAlgCoreAmbsimReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 1);
        // As the control tab starts a scenario: the players, then Prepare.
        TovixAlgCoreAmbsimAmbsigStartPlayback(ps->psAmbsig);
        runJob(&TovixAlgCoreAmbsimPrepareJob, ps, 0);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 2);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 0);
        TestRows<float> mic(1, kF), out(1, kF);
        int t = 0, iDoneAt = -1;
        double dPower = 0.0;
        for (; t < 200000; ++t)
        {
            TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
            for (int n = 0; n < kF; ++n)
            {
                mic.data[0][n] = 0.5f * out.data[0][n];
                ASSERT_TRUE(std::isfinite(out.data[0][n])) << t;
                dPower += double(out.data[0][n]) * out.data[0][n];
            }
            // The state is set before the callback runs (on a worker with a
            // pool): the frames go on until the callback has been seen.
            if (calls.iCount.load() > 0)
            {
                iDoneAt = t;
                break;
            }
        }
        ASSERT_GE(iDoneAt, 0);
        std::cout << (bPool ? "pool" : "inline") << ": state 3 after " << iDoneAt << " frames\n";
        EXPECT_GT(dPower, 0.0);
        // More than a second of equaliser steps after the measuring.
        EXPECT_GT(iDoneAt, ps->psCalib->psRoomest->iFramesPerLsp + 689);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 3);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->psCalib->iCalibState), int(TOVIX_CALIB_STATE_DONE));
        EXPECT_EQ(calls.states(), std::vector<int>({3}));
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 1);
        for (int k = 0; k < 3; ++k)
        {
            TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
            EXPECT_TRUE(allZero(out, 1));
        }
        EXPECT_EQ(calls.states(), std::vector<int>({3}));
        EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
    }
}

// A processing thread runs frames back to back while the main thread
// pauses and re-initialises 200 times (as jobs on a pool of two workers,
// and inline), each switch handing the players the other scenario's files.
// A frame that starts after a switch has returned and before the next Run
// must be silent (no stage runs while held); frames run again after Run.
TEST_F(AmbsimTopTest, FramesStaySilentWhileJobsPauseAndReinitialise)
{
    writeWaves(64 * 50);
    writeScenario(0);
    writeScenario(1);
    for (bool bPool : {true, false})
    {
        SCOPED_TRACE(bPool ? "pool" : "inline");
        ScopedPool pool(bPool);
        tAmbsim* ps = make("AmbsimbAmbsigEnabled = 1\nAmbsimbPostprocEnabled = 1\nAmbsimiNumScenarios = 2\n", 1, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreAmbsimReset(ps), 0);
        TovixAlgCoreAmbsimRun(ps);
        std::atomic<bool> bStop{false}, bHeld{false};
        std::atomic<long> lFrames{0}, lSounding{0}, lViolations{0};
        std::thread processing([&] {
            TestRows<float> mic(1, kF), out(1, kF);
            while (!bStop.load())
            {
                const bool bHeldAtStart = bHeld.load();
                TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
                const bool bSilent = allZero(out, 1);
                if (!bSilent)
                    lSounding.fetch_add(1);
                if (bHeldAtStart && !bSilent)
                    lViolations.fetch_add(1);
                lFrames.fetch_add(1);
            }
        });
        auto waitFrames = [&](long n) {
            const long lUntil = lFrames.load() + n;
            while (lFrames.load() < lUntil)
                std::this_thread::yield();
        };
        long lSoundingAfterRun = 0;
        for (int i = 0; i < 200; ++i)
        {
            runJob(&TovixAlgCoreAmbsimPauseAndReinitJob, ps, i % 2);
            ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), 1);
            bHeld.store(true);
            waitFrames(3);
            // Every frame that saw the flag set ends before Run.
            bHeld.store(false);
            waitFrames(2);
            const long lBefore = lSounding.load();
            runJob(&TovixAlgCoreAmbsimRunJob, ps, 0);
            waitFrames(3);
            lSoundingAfterRun += lSounding.load() - lBefore > 0 ? 1 : 0;
        }
        bStop.store(true);
        processing.join();
        EXPECT_EQ(lViolations.load(), 0);
        EXPECT_EQ(lSoundingAfterRun, 200);
        std::cout << (bPool ? "pool" : "inline") << ": " << lFrames.load() << " frames, " << lSounding.load()
                  << " sounding\n";
        EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
    }
}

// Fade-out services forward to the ambiance signals only when they run.
TEST_F(AmbsimTopTest, FadeOutOnlyWithTheAmbianceSignals)
{
    writeWaves(64 * 100);
    writeScenario(0);
    tAmbsim* ps = make("AmbsimbAmbsigEnabled = 1\n", 1, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreAmbsimGetFadeOutFrames(ps), TovixAlgCoreAmbsimAmbsigGetFadeOutFrames(ps->psAmbsig));
    TovixAlgCoreAmbsimStartFadeOut(ps);
    EXPECT_NE(TovixAlgCoreFlagLoad(&ps->psAmbsig->iPendingCommand) & TOVIX_AMBSIG_COMMAND_FADE_OUT, 0);
    EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
    tAmbsim* psNone = make("", 1, 1);
    ASSERT_NE(psNone, nullptr);
    EXPECT_EQ(TovixAlgCoreAmbsimGetFadeOutFrames(psNone), 0);
    TovixAlgCoreAmbsimStartFadeOut(psNone);
    EXPECT_EQ(TovixAlgCoreAmbsimFree(psNone), 0);
}

// A stage that cannot be made fails the init with its message and its byte
// cleared, and nothing is left behind (the teardown checks the leak list,
// the stages made before it included); sizes no stage can take are refused
// before anything is made.
TEST_F(AmbsimTopTest, AFailingStageFailsTheInitAndFreesEverything)
{
    writeWaves(64 * 100);
    writeScenario(0);
    MessageCapture messages;
    // No virtual sources: the module is switched off with its warning.
    tAmbsim* ps = make("AmbsimbVsourcesEnabled = 1\n", 1, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bVsourcesEnabled, 0);
    EXPECT_EQ(messages.count("No virtual sources specified, module disabled.", 2), 1);
    EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
    // The Lombard speaker's own file makes its init fail (last stage).
    writeConfigFile("lombardspk.ini", "bSignalselectionEnabled = 1\nbNoiseestimationEnabled = 0\n");
    EXPECT_EQ(make("AmbsimbAmbsigEnabled = 1\nAmbsimbPreprocEnabled = 1\nAmbsimbPostprocEnabled = 1\n"
                   "AmbsimbSignalGenerationEnabled = 1\nAmbsimbLombardspkEnabled = 1\n",
                   1, 2),
              nullptr);
    EXPECT_EQ(messages.count("Lombard speaker init failed!", 3), 1);
    EXPECT_EQ(TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, 0, kFs, 1, 1), nullptr);
    EXPECT_EQ(TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, 0.0f, 1, 1), nullptr);
    EXPECT_EQ(TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, -1, 1), nullptr);
}

}  // namespace core_ambsim_top_test
