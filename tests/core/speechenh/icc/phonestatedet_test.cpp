// Phone state detection: VAD, voice-activity and noise analysis against a
// numpy frame model, the grace period, level and phase deltas in closed
// form, guarded divisions, and the scenario machine's frame sequences with a
// real mixer.
#include "../speechenh_fixture.h"

#include <atomic>
#include <cmath>
#include <sstream>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/phonestatedet.h"

namespace core_speechenh_icc_phonestatedet_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedet tSd;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad tVad;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana tNa;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana tSa;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixer tMixer;
using CRows = TestRows<tTovixAlgCoreComplex>;

int64_t steppingClock()
{
    static std::atomic<int64_t> t{1};
    return t.fetch_add(2000000000) + 2000000000;
}

class PhoneStatedetTest : public SpeechenhTest
{
protected:
    void TearDown() override
    {
        TovixAlgCoreMessageSetClock(nullptr);
        if (psSd != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(psSd), 0);
        }
        if (psMixer != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(psMixer), 0);
        }
        SpeechenhTest::TearDown();
    }
    tTovixAlgCoreConfig* load(const std::string& ini)
    {
        if (ini.empty())
            return nullptr;
        writeConfigFile("speechenh_icc.ini", ini);
        tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        EXPECT_NE(ps, nullptr);
        return ps;
    }
    void makeDetection(const std::string& ini, bool bMixer)
    {
        tTovixAlgCoreConfig* psConfig = load(ini);
        if (bMixer)
        {
            psMixer = TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(psRoot, psRootProfiler, psConfig, R, fs, 2, 2, K);
            ASSERT_NE(psMixer, nullptr);
        }
        psSd = TovixAlgCoreSpeechenhIccPhonesigenhStatedetInit(psRoot, psRootProfiler, psConfig, psMixer, R, fs, K, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psSd, nullptr);
    }
    std::string runScript(const std::string& name, const std::string& args)
    {
        const std::string text = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/icc/" + name);
        return runPythonScript(text, m_folder + name, args);
    }
    static constexpr int K = 129;
    static constexpr int R = 128;
    const float fs = 16000.0f;
    tSd* psSd = nullptr;
    tMixer* psMixer = nullptr;
};

std::string mixerStates()
{
    std::string t = "MixerNumStates = 5\r\n";
    for (int s = 0; s < 5; ++s)
        t += "Mixer State" + std::to_string(s) + "Name = \"S" + std::to_string(s) + "\"\r\n";
    return t;
}

// A two-channel script at 16 kHz / 128 with K = 129: talker on channel 0,
// then on channel 1, pauses with identical noise and pauses with noise of
// another level and phase on channel 1.  Activities, decisions and deltas
// match the float32 numpy model (activities and deltas within 1e-5; the
// model takes the mel weights from the module, whose own tests cover them).
TEST_F(PhoneStatedetTest, MatchesTheNumpyFrameModel)
{
    makeDetection("VadGracePeriod = 3\r\nVadMaxVADFreq = 6000\r\nEnabledStatedetStateAnalysis = false\r\n", false);
    tVad* psVad = psSd->psVad;
    tNa* psNa = psSd->psNoiseana;
    ASSERT_NE(psVad, nullptr);
    ASSERT_NE(psNa, nullptr);
    ASSERT_NE(psSd->psVaana, nullptr);
    EXPECT_EQ(psVad->iMaxVADBin, 96);
    std::ostringstream data;
    data.precision(9);
    const auto* psMel = psNa->psMelFilterbank;
    data << psMel->iNumMelBands << "\n";
    for (int b = 0; b < psMel->iNumMelBands; ++b)
    {
        data << psMel->piMelBandEdges[b] << " " << psMel->piMelBandLengths[b] << "\n";
        for (int i = 0; i < psMel->piMelBandLengths[b]; ++i)
            data << psMel->ppfMelFilters[b][i] << "\n";
    }
    uint32_t seed = 7u;
    auto uni = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    };
    // Segments: frames, talker amplitude per channel, noise gain and phase
    // offset of channel 1.
    struct Segment
    {
        int frames;
        float talk0, talk1, noise1, phase1;
    };
    const Segment script[] = {
        {30, 0, 0, 1, 0}, {40, 3, 0, 1, 0}, {20, 0, 0, 1, 0}, {40, 0.5f, 4, 1, 0}, {30, 0, 0, 2, 1.5f}, {10, 2, 2, 1, 0},
    };
    CRows X(2, K);
    Rows N(2, K, 0.05f);
    std::vector<CRows> frames;
    std::vector<Rows> noises;
    for (const Segment& s : script)
        for (int f = 0; f < s.frames; ++f)
        {
            for (int k = 0; k < K; ++k)
                N.data[1][k] = 0.05f * s.noise1;  // the estimate follows channel 1's noise
            for (int k = 0; k < K; ++k)
            {
                const float nr = 0.05f * uni(), ni = 0.05f * uni();
                const float c = std::cos(s.phase1), sn = std::sin(s.phase1);
                X.data[0][k] = {nr + s.talk0 * uni(), ni + s.talk0 * uni()};
                X.data[1][k] = {s.noise1 * (c * nr - sn * ni) + s.talk1 * uni(),
                                s.noise1 * (sn * nr + c * ni) + s.talk1 * uni()};
            }
            frames.push_back(X);
            noises.push_back(N);
            for (size_t r = 0; r < 2; ++r)
                noises.back().rows[r] = noises.back().data[r].data();
            for (size_t r = 0; r < 2; ++r)  // the copy's rows point to its own data
                frames.back().rows[r] = frames.back().data[r].data();
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < K; ++k)
                    data << X.data[c][k].re << " " << X.data[c][k].im << "\n";
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < K; ++k)
                    data << N.data[c][k] << "\n";
        }
    writeFileBytes(m_folder + "sd_data.txt", data.str());
    std::istringstream model(runScript("phonestatedet_ref.py", m_folder + "sd_data.txt 129 16000 128 " +
                                                                   std::to_string(frames.size()) +
                                                                   " 96 3 0.5 1.5 300 300 8 0.5 0.05"));
    int iSpeech = 0, iSpatial = 0, iActive1 = 0;
    for (size_t t = 0; t < frames.size(); ++t)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetProcess(psSd, frames[t].ptr(), noises[t].ptr());
        double a0, a1, dsig, dph;
        int speech, active, spatial;
        std::string sSig, sPh;
        ASSERT_TRUE(model >> a0 >> a1 >> speech >> active >> spatial >> sSig >> sPh) << "frame " << t;
        EXPECT_NEAR(psSd->pfVoiceActivity[0], a0, 1e-5) << t;
        EXPECT_NEAR(psSd->pfVoiceActivity[1], a1, 1e-5) << t;
        ASSERT_EQ(psSd->bGeneralActivity, speech) << t;
        ASSERT_EQ(psSd->iActiveChannel, active) << t;
        ASSERT_EQ(psSd->bSpatialNoise, spatial) << t;
        if (!speech)
        {
            dsig = std::stod(sSig);
            dph = std::stod(sPh);
            EXPECT_NEAR(psNa->fDeltaSignal, dsig, 1e-5) << t;
            EXPECT_NEAR(psNa->fDeltaPhase, dph, 1e-5) << t;
        }
        iSpeech += speech;
        iSpatial += spatial;
        iActive1 += active == 1;
    }
    // The script exercises every decision.
    EXPECT_GT(iSpeech, 50);
    EXPECT_GT(iSpatial, 10);
    EXPECT_GT(iActive1, 10);
}

// Grace period 3: after the activity falls below the threshold, speech is
// still reported for 2 frames; with 0 or 1 there is no hold.  Activity
// exactly at the threshold is speech.
TEST_F(PhoneStatedetTest, GracePeriodHoldsOneFrameLessThanItsLength)
{
    struct Row
    {
        int grace;
        int held;
    };
    for (const Row r : {Row{3, 2}, Row{0, 0}, Row{1, 0}, Row{5, 4}})
    {
        tTovixAlgCoreConfig* psConfig =
            load("VadGracePeriod = " + std::to_string(r.grace) + "\r\nVadSmoothingdBps = 100000\r\n");
        tVad* ps = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadInit(psRoot, psRootProfiler, psConfig, R, fs, K, 1);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        CRows loud(1, K, tTovixAlgCoreComplex{1.0f, 0.0f}), quiet(1, K, tTovixAlgCoreComplex{0.1f, 0.0f});
        Rows noise(1, K, 0.1f);
        float a = 0;
        T_BOOL b = 0;
        // At the threshold exactly: noise 0 gives W = 1; threshold 1.
        ps->fActivityThreshold = 1.0f;
        Rows none(1, K, 0.0f);
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(ps, none.ptr(), loud.ptr(), &a, &b);
        EXPECT_EQ(a, 1.0f);
        EXPECT_EQ(b, 1);
        ps->fActivityThreshold = 0.5f;
        for (int n = 0; n < 5; ++n)
        {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(ps, noise.ptr(), loud.ptr(), &a, &b);
            ASSERT_EQ(b, 1);
        }
        int held = 0;
        for (int n = 0; n < 10; ++n)
        {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(ps, noise.ptr(), quiet.ptr(), &a, &b);
            ASSERT_LT(a, 0.5f);
            held += b;
            if (n >= r.held)
            {
                EXPECT_EQ(b, 0) << "grace " << r.grace << " frame " << n;
            }
        }
        EXPECT_EQ(held, r.held) << "grace " << r.grace;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(ps), 0);
    }
}

// Digital silence with a zero noise estimate is no speech (0/0 guarded);
// a maximum frequency above fs/2 is limited to the last bin, with the
// generic warning; a maximum of 0 evaluates no bin and reports 0.
TEST_F(PhoneStatedetTest, GuardedDivisionsAndLimitedFrequencies)
{
    MessageCapture messages;
    tTovixAlgCoreConfig* psConfig = load("VadMaxVADFreq = 20000\r\nNoiseanaMaxFreq = 12000\r\n");
    tVad* ps = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadInit(psRoot, psRootProfiler, psConfig, R, fs, K, 2);
    tNa* psNa = TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaInit(psRoot, psRootProfiler, psConfig, R, fs, K, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psNa, nullptr);
    EXPECT_EQ(ps->fMaxVADFreq, 8000.0f);
    EXPECT_EQ(ps->iMaxVADBin, K);
    EXPECT_EQ(psNa->fMaxFreq, 8000.0f);
    EXPECT_EQ(psNa->psMelFilterbank->iNumBins, K);
    EXPECT_EQ(messages.count("out of range", 2), 2) << messages.dump();
    CRows zero(2, K);
    Rows none(2, K, 0.0f);
    float a[2] = {7, 7};
    T_BOOL b = 1;
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(ps, none.ptr(), zero.ptr(), a, &b);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(a[1], 0.0f);
    EXPECT_EQ(b, 0);
    T_BOOL bSpatial = 1;
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaProcess(psNa, zero.ptr(), &bSpatial);
    EXPECT_EQ(psNa->fDeltaSignal, 0.0f);
    EXPECT_EQ(psNa->fDeltaPhase, 0.0f);
    EXPECT_EQ(bSpatial, 0);
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetMaxFreq(ps, 0.0f);
    EXPECT_EQ(ps->iMaxVADBin, 0);
    CRows loud(2, K, tTovixAlgCoreComplex{1.0f, 1.0f});
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(ps, none.ptr(), loud.ptr(), a, &b);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(psNa), 0);
}

// Identical channels give deltas of 0 and no spatial noise; channel 1 at
// half the level of channel 0 in every bin gives a level delta of
// log10(2) = 0.30103 in every band (the smoothing is linear, so the ratio
// holds from the first frame), below the default threshold 0.5.
TEST_F(PhoneStatedetTest, LevelDeltaOfHalvedChannelIsLog10Of2)
{
    tNa* ps = TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaInit(psRoot, psRootProfiler, nullptr, R, fs, K, 2);
    ASSERT_NE(ps, nullptr);
    CRows X(2, K);
    uint32_t seed = 3u;
    T_BOOL bSpatial = 1;
    for (int f = 0; f < 20; ++f)
    {
        for (int k = 0; k < K; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const float v = 0.1f + float(seed >> 8) / float(1 << 24);
            X.data[0][k] = {v, 0.5f * v};
            X.data[1][k] = f < 10 ? X.data[0][k] : tTovixAlgCoreComplex{0.5f * v, 0.25f * v};
        }
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaProcess(ps, X.ptr(), &bSpatial);
        if (f < 10)
        {
            EXPECT_EQ(ps->fDeltaSignal, 0.0f);
            EXPECT_EQ(ps->fDeltaPhase, 0.0f);
            EXPECT_EQ(bSpatial, 0);
        }
    }
    // Frames 0..9 identical, then halved: the smoothed ratio is no longer
    // exactly 1/2; drive it there with a long run of halved frames.
    for (int f = 0; f < 2000; ++f)
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaProcess(ps, X.ptr(), &bSpatial);
    EXPECT_NEAR(ps->fDeltaSignal, std::log10(2.0), 1e-5);
    EXPECT_NEAR(ps->fDeltaPhase, 0.0, 1e-6);
    EXPECT_EQ(bSpatial, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(ps), 0);
}

// Without the VAD: one warning, no sub-module, no speech, no channel.
TEST_F(PhoneStatedetTest, WithoutTheVadNothingRuns)
{
    MessageCapture messages;
    makeDetection("EnabledStatedetVad = false\r\n", false);
    EXPECT_EQ(messages.count("All state detection modules have been disabled because the required VAD module is not "
                             "enabled!",
                             2),
              1);
    EXPECT_EQ(psSd->psVad, nullptr);
    EXPECT_EQ(psSd->psVaana, nullptr);
    EXPECT_EQ(psSd->psNoiseana, nullptr);
    EXPECT_EQ(psSd->psStateana, nullptr);
    CRows X(2, K, tTovixAlgCoreComplex{1, 1});
    Rows N(2, K, 0.0f);
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetProcess(psSd, X.ptr(), N.ptr());
    EXPECT_EQ(psSd->bGeneralActivity, 0);
    EXPECT_EQ(psSd->iActiveChannel, -1);
}

// ------------------------------------------------------- state analysis

class PhoneStateanaTest : public PhoneStatedetTest
{
protected:
    void TearDown() override
    {
        if (psSa != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaFree(psSa), 0);
        }
        PhoneStatedetTest::TearDown();
    }
    void make(const std::string& extra = "")
    {
        tTovixAlgCoreConfig* psConfig = load(mixerStates() + extra);
        psMixer = TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(psRoot, psRootProfiler, psConfig, R, fs, 2, 2, K);
        psSa = TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaInit(psRoot, psRootProfiler, psConfig, psMixer, R,
                                                                       fs, K, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psMixer, nullptr);
        ASSERT_NE(psSa, nullptr);
    }
    // n frames of (speech, active channel, spatial noise).
    void run(int n, bool bSpeech, int iActive, bool bSpatial)
    {
        for (int i = 0; i < n; ++i)
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaProcess(psSa, bSpeech, iActive, bSpatial);
    }
    int current() const { return TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(psMixer); }
    int target() const
    {
        for (int s = 0; s < psMixer->iNumStates; ++s)
            if (psMixer->ppsStates[s] == psMixer->psTargetState)
                return s;
        return -1;
    }
    tSa* psSa = nullptr;
};

// The default hold at 16 kHz / 128 is 10 s: 1250 frames.
TEST_F(PhoneStateanaTest, DefaultsAt16kHz)
{
    make();
    EXPECT_EQ(psSa->iHoldFramesVoice, 1250);
    EXPECT_EQ(psSa->iHoldFramesNoise, 1250);
    EXPECT_EQ(psSa->iMinFramesVoice, 50);
    EXPECT_EQ(std::string(phoneScenarioNames[2]), "Multiple speakers\nhomogenous noise");
}

// One talker on channel 0: present after its 51st frame, scenario 0, no
// command.  A second talker on channel 1: after its 51st active frame the
// scenario is 2, the mixer is set at once to state 3 and fades to state 1.
TEST_F(PhoneStateanaTest, NewTalkerOnChannel1SetsState3AndFadesTo1)
{
    make();
    run(50, true, 0, false);
    EXPECT_FALSE(psSa->pbSpeakerPresent[0]);
    run(1, true, 0, false);
    EXPECT_TRUE(psSa->pbSpeakerPresent[0]);
    EXPECT_EQ(psSa->iScenario, 0);
    EXPECT_EQ(psSa->iCommand, 5);
    EXPECT_FALSE(psMixer->bFading);
    run(50, true, 1, false);
    EXPECT_FALSE(psSa->pbSpeakerPresent[1]);
    EXPECT_EQ(psSa->iScenario, 0);
    run(1, true, 1, false);
    EXPECT_TRUE(psSa->pbSpeakerPresent[1]);
    EXPECT_EQ(psSa->iScenario, 2);
    EXPECT_EQ(psSa->iCommand, 3);
    EXPECT_EQ(current(), 3);
    EXPECT_TRUE(psMixer->bFading);
    EXPECT_EQ(target(), 1);
}

// 51 pause frames with spatial noise in scenario 0: scenario 1 and a fade to
// state 4; 1251 pause frames of homogeneous noise later it ends: scenario 0
// and a fade to state 0.
TEST_F(PhoneStateanaTest, SpatialNoiseComesAfter51FramesAndGoesAfterTheHold)
{
    make();
    run(50, false, -1, true);
    EXPECT_EQ(psSa->iScenario, 0);
    run(1, false, -1, true);
    EXPECT_EQ(psSa->iScenario, 1);
    EXPECT_EQ(psSa->iCommand, 4);
    EXPECT_EQ(target(), 4);
    run(1250, false, -1, false);
    EXPECT_EQ(psSa->iScenario, 1);
    run(1, false, -1, false);
    EXPECT_EQ(psSa->iScenario, 0);
    EXPECT_EQ(psSa->iCommand, 0);
    EXPECT_EQ(target(), 0);
}

// Two present talkers; then only channel 1 speaks: channel 0 is dropped
// after more than 1250 such frames (scenario 2 -> 0, fade to the mono
// state); frames without speech change no counter; a run of more than 50
// active frames of channel 0 in between clears its hold.
TEST_F(PhoneStateanaTest, HoldOf1250FramesDropsASilentTalker)
{
    make();
    run(51, true, 0, false);
    run(51, true, 1, false);
    ASSERT_EQ(psSa->iScenario, 2);
    // Channel 0 already held for the 51 frames that made channel 1 present.
    run(1000, true, 1, false);
    run(500, false, -1, false);  // pauses: no counting
    run(199, true, 1, false);
    EXPECT_TRUE(psSa->pbSpeakerPresent[0]);
    run(1, true, 1, false);
    EXPECT_FALSE(psSa->pbSpeakerPresent[0]);
    EXPECT_EQ(psSa->iScenario, 0);
    EXPECT_EQ(psSa->iCommand, 0);
    // The hold is cleared by more than 50 own frames.
    run(51, true, 0, false);
    ASSERT_TRUE(psSa->pbSpeakerPresent[0]);
    run(1200, true, 1, false);
    run(51, true, 0, false);
    run(1250, true, 1, false);
    EXPECT_TRUE(psSa->pbSpeakerPresent[0]);
}

// Mixer in manual mode: the scenario still changes, and the refused command
// gives the mixer's warning and the state analysis's own.
TEST_F(PhoneStateanaTest, ManualMixerRefusesWithTwoWarnings)
{
    TovixAlgCoreMessageSetClock(steppingClock);
    make("MixerManualMode = true\r\n");
    MessageCapture messages;
    run(51, false, -1, true);
    EXPECT_EQ(psSa->iScenario, 1);
    EXPECT_FALSE(psMixer->bFading);
    EXPECT_EQ(messages.count("Switching of states blocked, mixer in manual mode.", 2), 1);
    EXPECT_EQ(messages.count("Command for mixer could not be executed, automatic switching of states might be "
                             "blocked.",
                             2),
              1);
    // After a reset: scenario 0 and no command without an event.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaReset(psSa), 0);
    run(1, false, -1, false);
    EXPECT_EQ(psSa->iScenario, 0);
    EXPECT_EQ(psSa->iCommand, 5);
}

}  // namespace

}  // namespace core_speechenh_icc_phonestatedet_test
