#include "core/syseval/syseval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ambsim/ambsim.h"
#include "core/common/sampleratecon.h"
#include "core/runtime/message.h"
#include "core/syseval/spchcomsys.h"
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

// Without the ambience simulation the speech-communication evaluation is
// not created: its flags and counts end at 0, the init succeeds.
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

// ------------------------------------------------ speech-communication path

// The rig of the speech-communication path: counts per group, a real
// ambience simulation (two scenarios) unless told otherwise.
struct SysevalRig
{
    int iStdMic = 2, iAuxMic = 1, iStdLsp = 3, iAuxLsp = 2;
    bool bAmbsim = true;
};

class SysevalSpchPathTest : public CoreRootTest
{
protected:
    static constexpr int F = 64;
    static constexpr float kFs = 16000.0f;

    void TearDown() override
    {
        release();
        CoreRootTest::TearDown();
    }
    void release()
    {
        EXPECT_EQ(TovixAlgCoreSysevalFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
    }

    tTovixAlgCoreSyseval* make(const std::string& ini, const SysevalRig& rig = SysevalRig())
    {
        m_rig = rig;
        writeConfigFile("ambsim.ini", "AmbsimiNumScenarios = 2\n");
        writeConfigFile("scenario_0.ini", "AmbsimScenario0Name = Kitchen\n");
        writeConfigFile("scenario_1.ini", "AmbsimScenario1Name = Motorway\n");
        if (rig.bAmbsim)
        {
            psAmbsim = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, F, kFs, rig.iAuxMic, rig.iAuxLsp);
            if (psAmbsim == nullptr)
                return nullptr;
        }
        writeConfigFile("syseval.ini", "Syseval bSpchcomsysEvalEnabled = true\r\n" + ini);
        ps = TovixAlgCoreSysevalInit(psRoot, psRootProfiler, F, kFs, rig.iStdMic, rig.iAuxMic, 1, 1, rig.iAuxLsp,
                                     rig.iStdLsp, psAmbsim);
        return ps;
    }

    // Random inputs on every group, the output preset to garbage, then one
    // frame.
    void frame(std::mt19937& rng)
    {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int r = 0; r < 4; r++)
            for (int n = 0; n < F; n++)
            {
                stdMic[r][n] = u(rng);
                auxMic[r][n] = u(rng);
                stdLsp[r][n] = u(rng);
                out[r][n] = 99.0f;
            }
        process();
    }

    // One frame of the inputs as they stand.
    void process()
    {
        float* ppfStdMic[4] = {stdMic[0], stdMic[1], stdMic[2], stdMic[3]};
        float* ppfAuxMic[4] = {auxMic[0], auxMic[1], auxMic[2], auxMic[3]};
        float* ppfStdLsp[4] = {stdLsp[0], stdLsp[1], stdLsp[2], stdLsp[3]};
        float* ppfOut[4] = {out[0], out[1], out[2], out[3]};
        float fDown[F] = {}, fUp[F] = {};
        float* ppfDown[1] = {fDown};
        float* ppfUp[1] = {fUp};
        TovixAlgCoreSysevalProcess(ps, ppfStdMic, ppfAuxMic, ppfStdLsp, ppfDown, ppfUp, ppfOut);
    }

    static bool rowEqual(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

    tTovixAlgCoreSyseval* ps = nullptr;
    tTovixAlgCoreAmbsim* psAmbsim = nullptr;
    SysevalRig m_rig;
    float stdMic[4][F] = {}, auxMic[4][F] = {}, stdLsp[4][F] = {}, out[4][F] = {};
};

// Which parts of the path are created for which rig: without auxiliary
// loudspeakers, auxiliary microphones or the ambience simulation nothing
// (init succeeds); a group without channels loses only its selection and
// its rows.  At the core's rate there is never a converter, the factor is 1
// and the rate-conversion context exists.
TEST_F(SysevalSpchPathTest, CreatedPartsFollowTheRig)
{
    struct Case
    {
        const char* pcName;
        SysevalRig rig;
        bool bCreated;
        int iRows;                     // R
        bool bStdMic, bStdLsp;         // selections beside the two always there
    };
    const Case cases[] = {
        {"full rig", {2, 1, 3, 2, true}, true, 6, true, true},
        {"no aux loudspeakers", {2, 1, 3, 0, true}, false, 0, false, false},
        {"no aux microphones", {2, 0, 3, 2, true}, false, 0, false, false},
        {"no ambience simulation", {2, 1, 3, 2, false}, false, 0, false, false},
        {"no std microphones", {0, 1, 3, 2, true}, true, 4, false, true},
        {"no std loudspeakers", {2, 1, 0, 2, true}, true, 3, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        ASSERT_NE(make("", c.rig), nullptr);
        EXPECT_EQ(ps->bSpchcomsysEvalEnabled, c.bCreated ? 1 : 0);
        EXPECT_EQ(ps->psSpchcomsys != nullptr, c.bCreated);
        EXPECT_EQ(ps->bSigselAuxMicEnabled, c.bCreated ? 1 : 0);
        EXPECT_EQ(ps->bSigselAuxLspEnabled, c.bCreated ? 1 : 0);
        EXPECT_EQ(ps->psSigselAuxMic != nullptr, c.bCreated);
        EXPECT_EQ(ps->psSigselAuxLsp != nullptr, c.bCreated);
        EXPECT_EQ(ps->bSigselStdMicEnabled, c.bStdMic ? 1 : 0);
        EXPECT_EQ(ps->psSigselStdMic != nullptr, c.bStdMic);
        EXPECT_EQ(ps->bSigselStdLspEnabled, c.bStdLsp ? 1 : 0);
        EXPECT_EQ(ps->psSigselStdLsp != nullptr, c.bStdLsp);
        EXPECT_EQ(ps->iNumStdMicToSpchcomsys + ps->iNumAuxMicToSpchcomsys + ps->iNumStdLspToSpchcomsys, c.iRows);
        EXPECT_EQ(ps->iNumAuxLspFromSpchcomsys, c.bCreated ? c.rig.iAuxLsp : 0);
        EXPECT_EQ(ps->bSampleratconEnabled, 0);
        EXPECT_EQ(ps->psSampleratecon, nullptr);
        EXPECT_EQ(ps->iSampleratconFactor, 1);
        EXPECT_EQ(ps->iSampleratconSlotLength, F);
        EXPECT_EQ(ps->iFrameshiftSpchcomsys, F);
        EXPECT_EQ(ps->fSampleRateSpchcomsys, kFs);
        ASSERT_NE(ps->psMemSampleratecon, nullptr);
        EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemSampleratecon), "Sampleratecon");
        EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psMemSampleratecon), "Sample rate conversion");
        EXPECT_EQ(ps->ppfAllSelectedToSpchComSys != nullptr, c.bCreated);
        if (c.bCreated)
        {
            // The part pointers split the rows in the group order.
            EXPECT_EQ(ps->ppfAllSelectedAuxMic - ps->ppfAllSelectedStdMic, ps->iNumStdMicToSpchcomsys);
            EXPECT_EQ(ps->ppfAllSelectedStdLsp - ps->ppfAllSelectedAuxMic, ps->iNumAuxMicToSpchcomsys);
            EXPECT_EQ(ps->ppfAllConvertedStdLsp - ps->ppfAllConvertedAuxMic, ps->iNumAuxMicToSpchcomsys);
            EXPECT_EQ(ps->psSpchcomsys->iNumScenarios, 2);
        }
        release();
    }
}

// At equal rates selection -> evaluation -> auxiliary loudspeakers is a
// bit-exact copy: every row the evaluation is handed equals the input
// channel its selection names, every loudspeaker row the channel of the
// evaluation's output its selection names (no conversion touches a bit).
// The same with the selections switched off: rows copied one to one, extra
// rows zero.
TEST_F(SysevalSpchPathTest, EqualRatesCopyEveryBitThroughThePath)
{
    ASSERT_NE(make("SigselSpchcomsysInputStdMic SelectChannel0_0 = 1\r\n"
                   "SigselSpchcomsysInputStdMic SelectChannel0_1 = 0\r\n"
                   "SigselSpchcomsysInputStdLsp SelectChannel0_0 = 1\r\n"
                   "SigselSpchcomsysInputStdLsp SelectChannel0_1 = 0\r\n"
                   "SigselSpchcomsysInputStdLsp SelectChannel0_2 = 0\r\n"),
              nullptr);
    ASSERT_NE(ps->psSpchcomsys, nullptr);
    std::mt19937 rng(137);
    for (int k = 0; k < 5; k++)
    {
        SCOPED_TRACE("frame " + std::to_string(k));
        // What the evaluated system gives back this frame (the evaluation
        // itself writes nothing into it).
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int r = 0; r < ps->iNumAuxLspFromSpchcomsys; r++)
            for (int n = 0; n < F; n++)
                ps->ppfSpchComSysToAuxLsp[r][n] = u(rng);
        frame(rng);
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdMic[0], stdMic[1], F));
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdMic[1], stdMic[0], F));
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedAuxMic[0], auxMic[0], F));
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdLsp[0], stdLsp[1], F));
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdLsp[1], stdLsp[0], F));
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdLsp[2], stdLsp[0], F));
        ASSERT_TRUE(rowEqual(ps->ppfSpchComSysConvertedToAuxLsp[0], ps->ppfSpchComSysToAuxLsp[0], F));
        ASSERT_TRUE(rowEqual(ps->ppfSpchComSysConvertedToAuxLsp[1], ps->ppfSpchComSysToAuxLsp[1], F));
        // The loudspeaker selection read the standard loudspeakers' keys,
        // channel 1 then 0, clamped to its own two channels.
        ASSERT_TRUE(rowEqual(out[0], ps->ppfSpchComSysToAuxLsp[1], F));
        ASSERT_TRUE(rowEqual(out[1], ps->ppfSpchComSysToAuxLsp[0], F));
    }

    for (tTovixAlgCoreCommonSigsel* p : {ps->psSigselStdMic, ps->psSigselAuxMic, ps->psSigselStdLsp, ps->psSigselAuxLsp})
        TovixAlgCoreFieldStore(&p->bActive, 0);
    frame(rng);
    for (int r = 0; r < 2; r++)
    {
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdMic[r], stdMic[r], F));
        ASSERT_TRUE(rowEqual(out[r], ps->ppfSpchComSysToAuxLsp[r], F));
    }
    for (int r = 0; r < 3; r++)
        ASSERT_TRUE(rowEqual(ps->ppfAllConvertedStdLsp[r], stdLsp[r], F));

    // The evaluation switched off gives back silence.
    TovixAlgCoreFieldStore(&ps->psSpchcomsys->bActive, 0);
    frame(rng);
    for (int r = 0; r < 2; r++)
        for (int n = 0; n < F; n++)
            ASSERT_EQ(out[r][n], 0.0f);
    EXPECT_EQ(TovixAlgCoreSysevalReset(ps), 0);
}

// The auxiliary-loudspeaker selection keeps the keys stored files hold (the
// standard loudspeakers' prefix) but clamps their channels to its own group
// and has a dotted path of its own; each path finds its own context.
TEST_F(SysevalSpchPathTest, AuxLoudspeakerSelectionReadsSharedKeysWithItsOwnPath)
{
    ASSERT_NE(make("SigselSpchcomsysInputStdLsp SelectChannel0_0 = 2\r\n"
                   "SigselSpchcomsysInputStdLsp SelectChannel0_1 = 2\r\n"),
              nullptr);
    ASSERT_NE(ps->psSigselStdLsp, nullptr);
    ASSERT_NE(ps->psSigselAuxLsp, nullptr);
    // Standard loudspeakers: 3 channels, channel 2 exists.
    EXPECT_EQ(ps->psSigselStdLsp->ppiChannelMapping[0][0], 2);
    EXPECT_EQ(ps->psSigselStdLsp->ppiChannelMapping[0][1], 2);
    // Auxiliary loudspeakers: the evaluated side's 2 channels.
    EXPECT_EQ(ps->psSigselAuxLsp->piNumChannelsIn[0], 2);
    EXPECT_EQ(ps->psSigselAuxLsp->ppiChannelMapping[0][0], 1);
    EXPECT_EQ(ps->psSigselAuxLsp->ppiChannelMapping[0][1], 1);

    char acStd[256], acAux[256];
    TovixAlgCoreMemmanGetModulePath(ps->psSigselStdLsp->psMemManagement, acStd, sizeof(acStd));
    TovixAlgCoreMemmanGetModulePath(ps->psSigselAuxLsp->psMemManagement, acAux, sizeof(acAux));
    EXPECT_STRNE(acStd, acAux);
    EXPECT_NE(std::string(acAux).find(kTovixSysevalAuxLspContextKey), std::string::npos) << acAux;
    EXPECT_EQ(TovixAlgCoreMemmanFindByPath(psRoot, acStd, false), ps->psSigselStdLsp->psMemManagement);
    EXPECT_EQ(TovixAlgCoreMemmanFindByPath(psRoot, acAux, false), ps->psSigselAuxLsp->psMemManagement);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psSigselAuxLsp->psMemManagement),
                 "Signal selection (Signal selection to speech communication system aux lsp)");
}

// The evaluated system at half the core's rate (the seam sets the rate the
// evaluation reports; its frame shift stays 64, so one of its frames spans
// two core frames).
void sysevalHalfRateEvaluation(tTovixAlgCoreSysevalSpchcomsys* psEval)
{
    psEval->fSampleRate = 8000.0f;
}

// Amplitude of the sinusoid at f (least squares over sin and cos) and the
// RMS of what is left, relative to the fitted tone's RMS.
void sysevalToneFit(const std::vector<float>& y, size_t iFrom, double f, double fs, double* pdAmp, double* pdRest)
{
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t n = iFrom; n < y.size(); n++)
    {
        const double s = std::sin(2.0 * M_PI * f * double(n) / fs), c = std::cos(2.0 * M_PI * f * double(n) / fs);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double rest = 0;
    for (size_t n = iFrom; n < y.size(); n++)
    {
        const double e = y[n] - a * std::sin(2.0 * M_PI * f * double(n) / fs) - b * std::cos(2.0 * M_PI * f * double(n) / fs);
        rest += e * e;
    }
    *pdAmp = std::hypot(a, b);
    *pdRest = std::sqrt(rest / double(y.size() - iFrom)) / (*pdAmp / std::sqrt(2.0));
}

// When the evaluated system runs at 8 kHz beside the core's 16 kHz the
// converter is created under the "Sampleratecon" context (rate 2, two
// slots of 32 samples per evaluated frame), a tone on every input reaches
// the evaluation at 8 kHz, and a tone the evaluation returns reaches the
// auxiliary loudspeakers at 16 kHz; everything is freed with the module.
// Tolerances: the rate-2 cascade's passband (0 .. 3.5 kHz) lies within
// -0.5 .. 0 dB (its sections through scipy's sosfreqz); going up, the
// repetition adds cos(pi f / 16 kHz).  The image at 8 kHz - f lies in the
// stopband (>= 60 dB down at 7 kHz and above), so what is left beside the
// tone stays below -40 dB: a tone at another frequency would leave it all.
TEST_F(SysevalSpchPathTest, HalfRateEvaluationConvertsDownAndUpKeepingATone)
{
    const double A = 0.5;
    for (double f : {440.0, 1000.0, 3000.0})
    {
        SCOPED_TRACE(f);
        const int64_t iBytes = psRoot->i64TotalBytes;
        TovixAlgCoreSysevalSetSpchcomsysHook(sysevalHalfRateEvaluation);
        tTovixAlgCoreSyseval* p = make("");
        TovixAlgCoreSysevalSetSpchcomsysHook(nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ps->fSampleRateSpchcomsys, 8000.0f);
        EXPECT_EQ(ps->iFrameshiftSpchcomsys, F);
        EXPECT_EQ(ps->bSampleratconEnabled, 1);
        EXPECT_EQ(ps->iSampleratconFactor, 2);
        EXPECT_EQ(ps->iSampleratconSlotLength, F / 2);
        tTovixAlgCoreCommonSampleratecon* psSrc = ps->psSampleratecon;
        ASSERT_NE(psSrc, nullptr);
        EXPECT_EQ(psSrc->iConversionRate, 2);
        EXPECT_EQ(psSrc->iSubsamplingFactor, 2);
        EXPECT_EQ(psSrc->iFrameshiftHigh, F);
        EXPECT_EQ(psSrc->iFrameshiftLow, F / 2);
        EXPECT_EQ(psSrc->fSampleRateHigh, kFs);
        EXPECT_EQ(psSrc->fSampleRateLow, 8000.0f);
        const int R = ps->iNumStdMicToSpchcomsys + ps->iNumAuxMicToSpchcomsys + ps->iNumStdLspToSpchcomsys;
        EXPECT_EQ(psSrc->iNumChannelsDown, R);
        EXPECT_EQ(psSrc->iNumChannelsUp, 2);
        EXPECT_GT(psSrc->psMemManagement->i64TotalBytes, 0);
        char acSrc[256], acCtx[256];
        TovixAlgCoreMemmanGetModulePath(psSrc->psMemManagement, acSrc, sizeof(acSrc));
        TovixAlgCoreMemmanGetModulePath(ps->psMemSampleratecon, acCtx, sizeof(acCtx));
        EXPECT_EQ(std::string(acSrc).rfind(std::string(acCtx) + ".", 0), 0u) << acSrc << " under " << acCtx;

        // 80 core frames: 40 evaluated frames.  Before each odd core frame
        // the evaluation's next return frame is written (the up direction
        // reads its first half then and its second half one frame later).
        std::vector<float> down, up;
        for (int k = 0; k < 80; k++)
        {
            for (int n = 0; n < F; n++)
            {
                const float x = float(A * std::sin(2.0 * M_PI * f * double(k * F + n) / 16000.0));
                for (int r = 0; r < 4; r++)
                    stdMic[r][n] = auxMic[r][n] = stdLsp[r][n] = x;
            }
            if (k % 2 == 1)
                for (int r = 0; r < ps->iNumAuxLspFromSpchcomsys; r++)
                    for (int m = 0; m < F; m++)
                        ps->ppfSpchComSysToAuxLsp[r][m] =
                            float(A * std::sin(2.0 * M_PI * f * double((k / 2) * F + m) / 8000.0));
            process();
            if (k % 2 == 1)
                down.insert(down.end(), ps->ppfAllConvertedAuxMic[0], ps->ppfAllConvertedAuxMic[0] + F);
            if (k >= 1)
                up.insert(up.end(), out[0], out[0] + F);
        }
        const double droop = 20.0 * std::log10(std::cos(M_PI * f / 16000.0));
        double amp = 0, rest = 0;
        sysevalToneFit(down, 512, f, 8000.0, &amp, &rest);  // after 64 ms of settling
        EXPECT_GE(20.0 * std::log10(amp / A), -0.5 - 0.01);
        EXPECT_LE(20.0 * std::log10(amp / A), 0.0 + 0.01);
        EXPECT_LT(rest, 0.01);
        sysevalToneFit(up, 1024, f, 16000.0, &amp, &rest);
        EXPECT_GE(20.0 * std::log10(amp / A), -0.5 + droop - 0.01);
        EXPECT_LE(20.0 * std::log10(amp / A), 0.0 + droop + 0.01);
        EXPECT_LT(rest, 0.01);
        release();
        EXPECT_EQ(psRoot->i64TotalBytes, iBytes);
        EXPECT_EQ(TovixAlgCoreMemmanFindByPath(psRoot, acSrc, false), nullptr);
    }
}

// Rate factors of the evaluated system's frame against the core's (checked
// by hand: P = F * fs', Q = F' * fs).
TEST(SysevalRateFactors, WholeMultiplesOnly)
{
    struct Case
    {
        int F;
        float fs;
        int F2;
        float fs2;
        int iResult, iFactor, iSlot;
    };
    const Case cases[] = {
        {128, 16000.0f, 128, 16000.0f, 0, 1, 128},  // equal
        {64, 48000.0f, 32, 24000.0f, 0, 1, 32},     // same frame duration
        {128, 16000.0f, 128, 8000.0f, 0, 2, 64},    // 8 kHz frame twice as long
        {32, 48000.0f, 128, 16000.0f, 0, 12, 10},   // 10 samples per core frame, 12 frames
        {128, 16000.0f, 96, 8000.0f, 1, -7, -7},    // 1.5 frames
        {128, 16000.0f, 32, 8000.0f, 1, -7, -7},    // shorter than a core frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.F) + " @ " + std::to_string(c.fs) + " vs " + std::to_string(c.F2) + " @ " +
                     std::to_string(c.fs2));
        int iFactor = -7, iSlot = -7;
        EXPECT_EQ(TovixAlgCoreSysevalRateFactors(c.F, c.fs, c.F2, c.fs2, &iFactor, &iSlot), c.iResult);
        EXPECT_EQ(iFactor, c.iFactor);
        EXPECT_EQ(iSlot, c.iSlot);
    }
}

}  // namespace
