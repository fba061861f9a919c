// Carrier compensation with spectra injected frame by frame: the frame
// sequence after Adjust, the decision rules (reversal and halving, equal
// errors, the domain rule, the upper limit, the lock), the start from the
// current values, channels switched off, the checks of the values read, and
// the closed loop against the closed-form optimum of a carrier plus the
// compensation through a complex coupling, with the analog gain control
// switched through the I/O manager's handle.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_control_carcan.h"
#include "core/runtime/app_services.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"
#include "mesigpro_control_support.h"

namespace mesigpro_control_carcan_tests
{

typedef tTovixAlgCoreMedsigproMesigproControlCarcan tCarcan;

const int kCcF = 16;
const float kCcFs = 1000.0f;
const int kCcFft = 64;
const int kCcBins = kCcFft / 2 + 1;

// What the I/O manager's analog gain control switch was given, frame by
// frame (the hook our application installs; here one of the test's own).
struct AgcLog
{
    std::vector<int> flags;
    void* pvHandle = nullptr;
};
AgcLog* g_psAgcLog = nullptr;

void recordAgc(void* pvIoManager, bool bOn)
{
    if (g_psAgcLog == nullptr)
        return;
    g_psAgcLog->pvHandle = pvIoManager;
    g_psAgcLog->flags.push_back(bOn ? 1 : 0);
}

const TovixAppServiceHooks kAgcHooks = {nullptr, nullptr, nullptr, recordAgc};

class CarcanTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        g_psAgcLog = &m_agc;
        TovixAppServicesInstall(&kAgcHooks);
    }
    void TearDown() override
    {
        TovixAppServicesInstall(nullptr);
        g_psAgcLog = nullptr;
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanFree(ps), 0);
        }
        CoreRootTest::TearDown();
    }
    // C compensation channels over A analysis channels; ini: the file's text
    // (null: no file).
    tCarcan* make(int C, int A, const char* pcIni = nullptr, int iFft = kCcFft)
    {
        if (pcIni != nullptr)
            writeConfigFile("medsigpro_mesigpro.ini", pcIni);
        ps = TovixAlgCoreMedsigproMesigproControlCarcanInit(psRoot, psRootProfiler, "ControlCarcan", kCcF, kCcFs, A, C,
                                                             iFft / 2 + 1, iFft);
        return ps;
    }
    void frame(SpectrumRows& spec, GeneratorRecords& sine)
    {
        TovixAlgCoreMedsigproMesigproControlCarcanProcess(ps, spec.ptr.data(), &sine.sine);
    }
    T_INT state(int i) const { return TovixAlgCoreMedsigproMesigproControlCarcanState(ps, i); }

    tCarcan* ps = nullptr;
    AgcLog m_agc;
    int m_iHandle = 0;  // its address stands for the I/O manager
};

// After Adjust: the first frame only resets (no generator value, no state
// changes), the second stores the initial error, iNumWaitFrames + 2 frames
// run, and the first decision is taken in the sixth frame (iNumWaitFrames
// 1).  The first decision compares with the error 0 left from init, so it
// reverses the direction and halves the phase step.  Every frame reports
// "not all locked" to the analog gain control while the channel searches.
TEST_F(CarcanTest, AdjustGivesResetStartRunAndTheFirstDecisionInFrameSix)
{
    ASSERT_NE(make(1, 1), nullptr);
    ps->iNumWaitFrames = 1;
    ps->piErrorMEChannel[0] = 0;
    ps->piCenterSubband[0] = 10;
    TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(ps, &m_iHandle);
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
    SpectrumRows spec(1, kCcBins);
    GeneratorRecords sine(1, 0);
    sine.sineOn[0] = 7;  // untouched until the channel is served

    frame(spec, sine);  // locked, idle
    EXPECT_EQ(m_agc.flags, std::vector<int>({1}));
    EXPECT_EQ(m_agc.pvHandle, &m_iHandle);
    EXPECT_EQ(sine.sineOn[0], 1);
    sine.sineOn[0] = 7;

    TovixAlgCoreMedsigproMesigproControlCarcanAdjust(ps);
    const std::vector<int> expected = {TOVIX_CARCAN_STATE_START, TOVIX_CARCAN_STATE_RUN, TOVIX_CARCAN_STATE_RUN,
                                       TOVIX_CARCAN_STATE_RUN,   TOVIX_CARCAN_STATE_DECIDE, TOVIX_CARCAN_STATE_RUN};
    std::vector<int> states;
    for (int k = 1; k <= 6; ++k)
    {
        const float m = 1.0f + 0.25f * float(k);  // the carrier's magnitude in frame k
        spec.set(0, 10, std::polar(double(m), 0.3 * k));
        frame(spec, sine);
        states.push_back(state(0));
        if (k == 1)
        {
            EXPECT_EQ(sine.sineOn[0], 7) << "the reset frame writes no generator value";
            EXPECT_EQ(ps->pfErrorInitial[0], 0.0f);
        }
        if (k == 2)
        {
            EXPECT_FLOAT_EQ(ps->pfErrorInitial[0], 1.5f);
        }
        if (k >= 3 && k <= 5)
        {
            EXPECT_FLOAT_EQ(ps->pfError[0], m);
            EXPECT_FLOAT_EQ(ps->pfGain[0], 1.5f / m);
        }
        if (k <= 5)
        {
            EXPECT_EQ(ps->pfPhase[0], 0.0f) << "frame " << k;
        }
    }
    EXPECT_EQ(states, expected);
    // The decision: the error 2.25 of frame 5 against 0.
    EXPECT_EQ(ps->peCurrentStateDirection[0], TOVIX_CARCAN_DIRECTION_DOWN);
    EXPECT_EQ(ps->pfPhaseCurrentRange[0], 45.0f);
    EXPECT_EQ(ps->pfPhase[0], -45.0f);
    EXPECT_EQ(ps->piSwapCounter[0], 1);
    EXPECT_EQ(ps->piDirectionCounter[0], 1);
    EXPECT_EQ(ps->pfErrorOld[0], 2.25f);
    EXPECT_EQ(sine.sineOn[0], 1);
    EXPECT_EQ(sine.sinePhase[0], -45.0f);
    EXPECT_EQ(sine.sineAmp[0], 2.0f);
    EXPECT_EQ(sine.sineFreq[0], 860.0f);
    EXPECT_EQ(m_agc.flags, std::vector<int>({1, 0, 0, 0, 0, 0, 0}));

    // Stop: LOCK at once, the last values stay in the generator.
    TovixAlgCoreMedsigproMesigproControlCarcanStop(ps);
    frame(spec, sine);
    EXPECT_EQ(state(0), TOVIX_CARCAN_STATE_LOCK);
    EXPECT_EQ(sine.sinePhase[0], -45.0f);
    EXPECT_EQ(m_agc.flags.back(), 1);
}

// One decision from hand-set states: reversal and halving when the error
// grew, direction and step kept when it is equal or smaller, the amplitude
// step and its upper limit, the domain rule and the lock test.
TEST_F(CarcanTest, DecisionRulesTable)
{
    struct Case
    {
        const char* pcName;
        int eDomain, eDirection;
        float fError, fErrorOld;
        float fPhase, fPhaseRange, fAmp, fAmpRange;
        int iDirCounter, iSwapCounter;
        // expected
        int eDomainAfter, eDirectionAfter;
        float fPhaseAfter, fPhaseRangeAfter, fAmpAfter, fAmpRangeAfter;
        int iDirCounterAfter, iSwapCounterAfter, eStateAfter;
    };
    // Settings: limit 1.5, min 10 / max 40 decisions, swap ratio 0.3,
    // phase minimum 0.001, start of amplitude below 1 degree, amplitude
    // minimum 0.1.
    const Case cases[] = {
        {"grown error: reverse, halve the phase step", 0, 0, 2.0f, 1.0f, 10.0f, 8.0f, 1.0f, 0.5f, 0, 0, 0, 1, 6.0f,
         4.0f, 1.0f, 0.5f, 1, 1, TOVIX_CARCAN_STATE_RUN},
        {"equal error keeps direction and step", 0, 1, 1.0f, 1.0f, 10.0f, 8.0f, 1.0f, 0.5f, 3, 1, 0, 1, 2.0f, 8.0f,
         1.0f, 0.5f, 4, 1, TOVIX_CARCAN_STATE_RUN},
        {"smaller error, phase up", 0, 0, 0.5f, 1.0f, 10.0f, 8.0f, 1.0f, 0.5f, 3, 1, 0, 0, 18.0f, 8.0f, 1.0f, 0.5f, 4,
         1, TOVIX_CARCAN_STATE_RUN},
        {"amplitude down", 1, 1, 0.5f, 1.0f, 10.0f, 8.0f, 1.0f, 0.25f, 3, 1, 1, 1, 10.0f, 8.0f, 0.75f, 0.25f, 4, 1,
         TOVIX_CARCAN_STATE_RUN},
        {"amplitude up stops at the limit", 1, 0, 0.5f, 1.0f, 10.0f, 8.0f, 1.2f, 0.5f, 3, 1, 1, 0, 10.0f, 8.0f, 1.5f,
         0.5f, 4, 1, TOVIX_CARCAN_STATE_RUN},
        {"grown error in amplitude halves the amplitude step", 1, 0, 2.0f, 1.0f, 10.0f, 8.0f, 1.0f, 0.5f, 3, 1, 1, 1,
         10.0f, 8.0f, 0.75f, 0.25f, 4, 2, TOVIX_CARCAN_STATE_RUN},
        {"beyond the maximum count, phase step too large: stays in phase", 0, 0, 0.5f, 1.0f, 10.0f, 2.0f, 1.0f, 0.5f,
         41, 0, 0, 0, 12.0f, 2.0f, 1.0f, 0.5f, 0, 0, TOVIX_CARCAN_STATE_RUN},
        {"beyond the maximum count, small phase step: amplitude", 0, 0, 0.5f, 1.0f, 10.0f, 0.5f, 1.0f, 0.5f, 41, 0, 1,
         0, 10.5f, 0.5f, 1.0f, 0.5f, 0, 0, TOVIX_CARCAN_STATE_RUN},
        {"many swaps after the minimum count: amplitude back to phase", 1, 0, 0.5f, 1.0f, 10.0f, 0.5f, 1.0f, 0.5f, 11,
         4, 0, 0, 10.0f, 0.5f, 1.5f, 0.5f, 0, 0, TOVIX_CARCAN_STATE_RUN},
        {"few swaps after the minimum count: no change", 1, 0, 0.5f, 1.0f, 10.0f, 0.5f, 1.0f, 0.5f, 11, 3, 1, 0, 10.0f,
         0.5f, 1.5f, 0.5f, 12, 3, TOVIX_CARCAN_STATE_RUN},
        {"both steps below their minimums: lock", 1, 0, 2.0f, 1.0f, 10.0f, 0.0005f, 1.0f, 0.15f, 3, 1, 1, 1, 10.0f,
         0.0005f, 0.925f, 0.075f, 4, 2, TOVIX_CARCAN_STATE_LOCK},
        {"only the phase step small: no lock", 0, 0, 2.0f, 1.0f, 10.0f, 0.0015f, 1.0f, 0.5f, 3, 1, 0, 1, 9.99925f,
         0.00075f, 1.0f, 0.5f, 4, 2, TOVIX_CARCAN_STATE_RUN},
    };
    ASSERT_NE(make(1, 1), nullptr);
    ps->piErrorMEChannel[0] = 0;
    ps->fAmplitudeUpperLimit = 1.5f;
    SpectrumRows spec(1, kCcBins);
    GeneratorRecords sine(1, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
        ps->peCurrentStateDomain[0] = c.eDomain;
        ps->peCurrentStateDirection[0] = c.eDirection;
        ps->pfError[0] = c.fError;
        ps->pfErrorOld[0] = c.fErrorOld;
        ps->pfPhase[0] = c.fPhase;
        ps->pfPhaseCurrentRange[0] = c.fPhaseRange;
        ps->pfAmplitude[0] = c.fAmp;
        ps->pfAmplitudeCurrentRange[0] = c.fAmpRange;
        ps->piDirectionCounter[0] = c.iDirCounter;
        ps->piSwapCounter[0] = c.iSwapCounter;
        ps->peCurrentState[0] = TOVIX_CARCAN_STATE_DECIDE;
        frame(spec, sine);
        EXPECT_EQ(ps->peCurrentStateDomain[0], c.eDomainAfter);
        EXPECT_EQ(ps->peCurrentStateDirection[0], c.eDirectionAfter);
        EXPECT_FLOAT_EQ(ps->pfPhase[0], c.fPhaseAfter);
        EXPECT_FLOAT_EQ(ps->pfPhaseCurrentRange[0], c.fPhaseRangeAfter);
        EXPECT_FLOAT_EQ(ps->pfAmplitude[0], c.fAmpAfter);
        EXPECT_FLOAT_EQ(ps->pfAmplitudeCurrentRange[0], c.fAmpRangeAfter);
        EXPECT_EQ(ps->piDirectionCounter[0], c.iDirCounterAfter);
        EXPECT_EQ(ps->piSwapCounter[0], c.iSwapCounterAfter);
        EXPECT_EQ(ps->pfErrorOld[0], c.fError);
        EXPECT_EQ(state(0), c.eStateAfter);
        EXPECT_EQ(sine.sinePhase[0], ps->pfPhase[0]);
        EXPECT_EQ(sine.sineAmp[0], ps->pfAmplitude[0]);
    }
}

// An initial amplitude above the limit is output as it is until the first
// amplitude step.  With bUseCurrentAsInitial a new Adjust keeps phase and
// amplitude and restarts the steps; without it the initial values return.
TEST_F(CarcanTest, AdjustStartsFromTheInitialOrTheCurrentValues)
{
    ASSERT_NE(make(2, 2), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        ps->piErrorMEChannel[i] = i;
        ps->pfAmplitudeInitial[i] = 3.0f;  // above the limit 1
        ps->pfPhaseInitial[i] = 5.0f;
    }
    SpectrumRows spec(2, kCcBins);
    GeneratorRecords sine(2, 0);
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
    frame(spec, sine);
    EXPECT_EQ(sine.sineAmp[0], 3.0f);
    EXPECT_EQ(sine.sinePhase[1], 5.0f);

    for (const bool bKeep : {true, false})
    {
        SCOPED_TRACE(bKeep);
        ps->bUseCurrentAsInitial = bKeep;
        ps->pfPhase[0] = 33.0f;
        ps->pfAmplitude[0] = 0.7f;
        ps->pfPhaseCurrentRange[0] = 0.01f;
        ps->pfAmplitudeCurrentRange[0] = 0.02f;
        TovixAlgCoreMedsigproMesigproControlCarcanAdjust(ps);
        frame(spec, sine);  // the reset
        EXPECT_EQ(ps->pfPhase[0], bKeep ? 33.0f : 5.0f);
        EXPECT_EQ(ps->pfAmplitude[0], bKeep ? 0.7f : 3.0f);
        EXPECT_EQ(ps->pfPhaseCurrentRange[0], 90.0f);
        EXPECT_EQ(ps->pfAmplitudeCurrentRange[0], 0.5f);
        EXPECT_EQ(state(0), TOVIX_CARCAN_STATE_START);
        frame(spec, sine);
        EXPECT_EQ(state(0), TOVIX_CARCAN_STATE_RUN);
        EXPECT_EQ(sine.sineAmp[0], bKeep ? 0.7f : 3.0f);
    }
}

// A channel whose error channel is -1 (or one the tab set beyond the
// analysis channels) is LOCK with gain 1 and its sine off, and does not
// keep the analog gain control off; without channels every frame reports
// "all locked".
TEST_F(CarcanTest, ChannelsOffAndNoChannelsLeaveTheGainControlOn)
{
    ASSERT_NE(make(3, 2), nullptr);
    TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(ps, &m_iHandle);
    ps->piErrorMEChannel[0] = -1;
    ps->piErrorMEChannel[1] = 1;
    ps->piErrorMEChannel[2] = 1;
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
    SpectrumRows spec(2, kCcBins);
    GeneratorRecords sine(3, 0);
    std::fill(sine.sineOn.begin(), sine.sineOn.end(), T_BOOL(1));
    TovixAlgCoreMedsigproMesigproControlCarcanAdjust(ps);
    frame(spec, sine);
    frame(spec, sine);
    TovixAlgCoreFieldStore(&ps->piErrorMEChannel[2], 2);  // beyond the two analysis channels
    frame(spec, sine);
    EXPECT_EQ(state(0), TOVIX_CARCAN_STATE_LOCK);
    EXPECT_EQ(ps->pfGain[0], 1.0f);
    EXPECT_EQ(sine.sineOn[0], 0);
    EXPECT_EQ(state(1), TOVIX_CARCAN_STATE_RUN);
    EXPECT_EQ(sine.sineOn[1], 1);
    EXPECT_EQ(state(2), TOVIX_CARCAN_STATE_LOCK);
    EXPECT_EQ(sine.sineOn[2], 0);
    EXPECT_EQ(m_agc.flags, std::vector<int>({0, 0, 0}));
    // Channel 1 stopped: all channels are locked or off.
    ps->piErrorMEChannel[1] = -1;
    frame(spec, sine);
    EXPECT_EQ(m_agc.flags.back(), 1);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanFree(ps), 0);

    ps = make(0, 2);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(ps, &m_iHandle);
    GeneratorRecords none(0, 0);
    m_agc.flags.clear();
    for (int k = 0; k < 3; ++k)
        frame(spec, none);
    EXPECT_EQ(m_agc.flags, std::vector<int>({1, 1, 1}));
    // Without a handle nothing is reported.
    TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(ps, nullptr);
    frame(spec, none);
    EXPECT_EQ(m_agc.flags.size(), 3u);
}

// Values read (or left at their defaults) are checked, also without a file;
// a failing one is replaced with its Info message.
TEST_F(CarcanTest, ChecksOfTheValuesReadTable)
{
    struct Case
    {
        const char* pcIni;  // null: no file
        const char* pcMessage;
        const char* pcField;
        double dExpected;
    };
    const Case cases[] = {
        {nullptr, "Sanity check for piCenterSubbandCh0 failed", "piCenterSubband0", kCcBins / 2},
        {"ControlCarcaniNumSubbandsBW = 3\nControlCarcanpiCenterSubbandCh0 = 0\nControlCarcanpiCenterSubbandCh1 = 20\n",
         "Sanity check for piCenterSubbandCh0 failed", "piCenterSubband0", kCcBins / 2},
        {"ControlCarcaniNumSubbandsBW = 3\nControlCarcanpiCenterSubbandCh1 = 30\n", nullptr, "piCenterSubband1", 30},
        {"ControlCarcaniNumSubbandsBW = 3\nControlCarcanpiCenterSubbandCh1 = 31\n",
         "Sanity check for piCenterSubbandCh1 failed", "piCenterSubband1", kCcBins / 2},
        {"ControlCarcaniNumSubbandsBW = 34\n", "Sanity check for iNumSubbandsBW failed!", "iNumSubbandsBW", 1},
        {"ControlCarcaniNumWaitFrames = 0\n", "Sanity check for iNumWaitFrames failed!", "iNumWaitFrames", 1},
        {"ControlCarcaniNumWaitFramesUpdate = -2\n", "Sanity check for iNumWaitFramesUpdate failed!",
         "iNumWaitFramesUpdate", 1},
        {"ControlCarcaniNumWaitDirectionMin = 0\n", "Sanity check for iNumWaitDirectionMin failed!",
         "iNumWaitDirectionMin", 1},
        {"ControlCarcaniNumWaitDirectionMax = 0\n", "Sanity check for iNumWaitDirectionMax failed!",
         "iNumWaitDirectionMax", 1},
        {"ControlCarcanfPhaseRangeMin = -1\n", "Sanity check for fPhaseRangeMin failed!", "fPhaseRangeMin", 0.1},
        {"ControlCarcanfPhaseRangeMinToStartAmp = -1\n", "Sanity check for fPhaseRangeMinToStartAmp failed!",
         "fPhaseRangeMinToStartAmp", 3},
        {"ControlCarcanfAmplitudeRangeMin = 1.5\n", "Sanity check for fAmplitudeRangeMin failed!", "fAmplitudeRangeMin",
         0.1},
        {"ControlCarcanfAmplitudeUpperLimit = -0.5\n", "Sanity check for fAmplitudeUpperLimit failed!",
         "fAmplitudeUpperLimit", 1},
        {"ControlCarcanpiErrorMEChannelCh1 = 2\n", "Sanity check for piErrorMEChannelCh1 failed", "piErrorMEChannel1",
         -1},
        {"ControlCarcanpiErrorMEChannelCh1 = 1\n", nullptr, "piErrorMEChannel1", 1},
        {"ControlCarcanpfPhaseInitialCh0 = 361\n", "Sanity check for pfPhaseInitialCh0 failed", "pfPhaseInitial0", 0},
        {"ControlCarcanpfPhaseRangeInitialCh1 = 400\n", "Sanity check for pfPhaseRangeInitialCh1 failed",
         "pfPhaseRangeInitial1", 180},
        {"ControlCarcanpfAmplitudeInitialCh0 = -1\n", "Sanity check for pfAmplitudeInitialCh0 failed",
         "pfAmplitudeInitial0", 1},
        {"ControlCarcanpfAmplitudeRangeInitialCh0 = -1\n", "Sanity check for pfAmplitudeRangeInitialCh0 failed",
         "pfAmplitudeRangeInitial0", 0.01},
        {"ControlCarcanpfFrequencyCh1 = -5\n", "Sanity check for pfFrequencyCh1 failed", "pfFrequency1", 1000},
        {"ControlCarcanpfFrequencyCh1 = 77.5\n", nullptr, "pfFrequency1", 77.5},
        {"", nullptr, "iNumWaitFrames", 5},  // trunc(1.1 * 64 / 16 + 1)
        {"", nullptr, "iNumWaitFramesUpdate", 5},
    };
    // The fields by the names the cases give.
    const std::map<std::string, std::function<double(const tCarcan*)>> fields = {
        {"piCenterSubband0", [](const tCarcan* p) { return double(p->piCenterSubband[0]); }},
        {"piCenterSubband1", [](const tCarcan* p) { return double(p->piCenterSubband[1]); }},
        {"piErrorMEChannel1", [](const tCarcan* p) { return double(p->piErrorMEChannel[1]); }},
        {"pfPhaseInitial0", [](const tCarcan* p) { return double(p->pfPhaseInitial[0]); }},
        {"pfPhaseRangeInitial1", [](const tCarcan* p) { return double(p->pfPhaseRangeInitial[1]); }},
        {"pfAmplitudeInitial0", [](const tCarcan* p) { return double(p->pfAmplitudeInitial[0]); }},
        {"pfAmplitudeRangeInitial0", [](const tCarcan* p) { return double(p->pfAmplitudeRangeInitial[0]); }},
        {"pfFrequency1", [](const tCarcan* p) { return double(p->pfFrequency[1]); }},
        {"iNumSubbandsBW", [](const tCarcan* p) { return double(p->iNumSubbandsBW); }},
        {"iNumWaitFrames", [](const tCarcan* p) { return double(p->iNumWaitFrames); }},
        {"iNumWaitFramesUpdate", [](const tCarcan* p) { return double(p->iNumWaitFramesUpdate); }},
        {"iNumWaitDirectionMin", [](const tCarcan* p) { return double(p->iNumWaitDirectionMin); }},
        {"iNumWaitDirectionMax", [](const tCarcan* p) { return double(p->iNumWaitDirectionMax); }},
        {"fPhaseRangeMin", [](const tCarcan* p) { return double(p->fPhaseRangeMin); }},
        {"fPhaseRangeMinToStartAmp", [](const tCarcan* p) { return double(p->fPhaseRangeMinToStartAmp); }},
        {"fAmplitudeRangeMin", [](const tCarcan* p) { return double(p->fAmplitudeRangeMin); }},
        {"fAmplitudeUpperLimit", [](const tCarcan* p) { return double(p->fAmplitudeUpperLimit); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni != nullptr ? c.pcIni : "(no file)");
        if (c.pcIni != nullptr)
        {
            // Centres inside the spectrum unless the case sets them.
            std::string text = c.pcIni;
            for (const std::string ch : {"Ch0", "Ch1"})
                if (text.find("piCenterSubband" + ch) == std::string::npos)
                    text += "ControlCarcanpiCenterSubband" + ch + " = 5\n";
            writeConfigFile("medsigpro_mesigpro.ini", text);
        }
        else
        {
            std::remove((m_folder + "medsigpro_mesigpro.ini").c_str());
        }
        MessageCapture capture;
        ASSERT_NE(make(2, 2), nullptr);
        const auto field = fields.find(c.pcField);
        ASSERT_NE(field, fields.end()) << c.pcField;
        const double d = field->second(ps);
        EXPECT_NEAR(d, c.dExpected, 1e-6);
        if (c.pcMessage != nullptr)
        {
            EXPECT_EQ(capture.count(c.pcMessage, TOVIX_MESSAGE_INFO), 1) << capture.dump();
        }
        else
        {
            EXPECT_EQ(capture.count("Sanity check"), 0) << capture.dump();
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanFree(ps), 0);
        ps = nullptr;
    }
}

// A centre subband the tab sets outside the spectrum while frames run is
// read inside it (the window is kept within the bins).
TEST_F(CarcanTest, CentreOutsideTheSpectrumReadsInside)
{
    writeConfigFile("medsigpro_mesigpro.ini", "ControlCarcaniNumSubbandsBW = 3\nControlCarcanpiCenterSubbandCh0 = 5\n");
    ASSERT_NE(make(1, 1), nullptr);
    T_INT iMin = -1, iMax = -1;
    TovixAlgCoreMedsigproMesigproControlCarcanCenterRange(ps, &iMin, &iMax);
    EXPECT_EQ(iMin, 1);
    EXPECT_EQ(iMax, kCcBins - 3);
    ps->piErrorMEChannel[0] = 0;
    SpectrumRows spec(1, kCcBins);
    for (int k = 0; k < kCcBins; ++k)
        spec.set(0, k, std::complex<double>(0.0, k + 1.0));
    GeneratorRecords sine(1, 0);
    const std::pair<int, std::vector<float>> cases[] = {
        {5, {5, 6, 7}}, {100000, {31, 32, 33}}, {-7, {1, 2, 3}}, {kCcBins - 1, {31, 32, 33}}};
    for (const auto& c : cases)
    {
        TovixAlgCoreFieldStore(&ps->piCenterSubband[0], c.first);
        frame(spec, sine);
        EXPECT_EQ(std::vector<float>(ps->ppfSpec[0], ps->ppfSpec[0] + 3), c.second) << c.first;
    }
}

std::vector<std::string>* g_pRequests = nullptr;
void collectRequest(const char* pcPath)
{
    if (g_pRequests != nullptr)
        g_pRequests->push_back(pcPath);
}

// The tab is asked to refresh once every iNumWaitFramesUpdate + 2 frames,
// with the module's own path (which the tabs on the way hand down).
TEST_F(CarcanTest, RefreshRequestsEveryWaitFramesUpdatePlusTwoFrames)
{
    ASSERT_NE(make(1, 1), nullptr);
    ps->iNumWaitFramesUpdate = 3;
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
    SpectrumRows spec(1, kCcBins);
    GeneratorRecords sine(1, 0);
    std::vector<std::string> requests;
    std::vector<int> frames;
    g_pRequests = &requests;
    TovixAlgCoreSetGuiRequestReceiver(&collectRequest);
    for (int k = 1; k <= 20; ++k)
    {
        const size_t n = requests.size();
        frame(spec, sine);
        if (requests.size() > n)
            frames.push_back(k);
    }
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    g_pRequests = nullptr;
    EXPECT_EQ(frames, std::vector<int>({5, 10, 15, 20}));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], "Tovix.ControlCarcan");
}

// Closed loop: the error bin holds the carrier A0∠φ0 plus the compensation
// sine a∠φ through the coupling g, and -80 dB of noise.  The optimum is
// a* = A0 / |g|, φ* = φ0 + 180° - ∠g.  The search locks at it within 0.5°
// and 1 %, at least 40 dB below the carrier, and the analog gain control
// turns on in the frame of the lock and not before.
TEST_F(CarcanTest, ClosedLoopLocksAtTheOptimum)
{
    struct Plant
    {
        double A0, phi0Deg, gAbs, gDeg;
    };
    const Plant plants[] = {{1.0, 37.0, 0.8, 200.0}, {0.5, -120.0, 1.6, 75.0}, {2.0, 250.0, 2.5, -30.0}};
    for (const Plant& p : plants)
    {
        SCOPED_TRACE(p.phi0Deg);
        ASSERT_NE(make(1, 1), nullptr);
        TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(ps, &m_iHandle);
        ps->iNumWaitFrames = 1;
        ps->piErrorMEChannel[0] = 0;
        ps->piCenterSubband[0] = 9;
        ps->fAmplitudeUpperLimit = 2.0f;  // above every a* here
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
        m_agc.flags.clear();
        SpectrumRows spec(1, kCcBins);
        GeneratorRecords sine(1, 0);
        const double kDeg = M_PI / 180.0;
        const std::complex<double> carrier = std::polar(p.A0, p.phi0Deg * kDeg);
        const std::complex<double> g = std::polar(p.gAbs, p.gDeg * kDeg);
        std::mt19937 rng(17);
        std::normal_distribution<double> noise(0.0, p.A0 * 1e-4 / std::sqrt(2.0));
        TovixAlgCoreMedsigproMesigproControlCarcanAdjust(ps);
        int iLockFrame = -1;
        const int kMaxFrames = 40000;
        for (int k = 0; k < kMaxFrames && iLockFrame < 0; ++k)
        {
            // The generator's values of the last frame act now.
            const std::complex<double> comp =
                sine.sineOn[0] ? std::polar(double(sine.sineAmp[0]), double(sine.sinePhase[0]) * kDeg) : 0.0;
            spec.set(0, 9, carrier + g * comp + std::complex<double>(noise(rng), noise(rng)));
            frame(spec, sine);
            if (k > 1 && state(0) == TOVIX_CARCAN_STATE_LOCK)
                iLockFrame = k;
        }
        ASSERT_GE(iLockFrame, 0) << "no lock";
        const double aStar = p.A0 / p.gAbs;
        const double phiStar = p.phi0Deg + 180.0 - p.gDeg;
        double dPhase = std::fmod(double(ps->pfPhase[0]) - phiStar, 360.0);
        dPhase -= 360.0 * std::round(dPhase / 360.0);
        const double residual = std::abs(carrier + g * std::polar(double(ps->pfAmplitude[0]), ps->pfPhase[0] * kDeg));
        const double dAttenuation = 20.0 * std::log10(p.A0 / residual);
        std::printf("lock after %d frames: phase %+.4f deg, amplitude %+.4f %%, attenuation %.1f dB (gain %.1f dB)\n",
                    iLockFrame, dPhase, 100.0 * (ps->pfAmplitude[0] / aStar - 1.0), dAttenuation,
                    20.0 * std::log10(double(ps->pfGain[0])));
        EXPECT_LT(std::fabs(dPhase), 0.5);
        EXPECT_LT(std::fabs(ps->pfAmplitude[0] / aStar - 1.0), 0.01);
        EXPECT_GE(dAttenuation, 40.0);
        EXPECT_GE(20.0 * std::log10(double(ps->pfGain[0])), 40.0);
        // Off during the search (the reset frame included), on from the lock.
        ASSERT_EQ(int(m_agc.flags.size()), iLockFrame + 1);
        for (int k = 0; k < iLockFrame; ++k)
            ASSERT_EQ(m_agc.flags[k], 0) << k;
        EXPECT_EQ(m_agc.flags[iLockFrame], 1);
        EXPECT_EQ(m_agc.pvHandle, &m_iHandle);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanFree(ps), 0);
        ps = nullptr;
    }
}

}  // namespace mesigpro_control_carcan_tests
