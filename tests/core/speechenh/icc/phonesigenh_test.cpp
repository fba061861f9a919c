// ICC phone signal enhancement: which parts exist and which one runs, the
// pass-through, a two-talker scene through the state-driven path against the
// closed-form mix, and the step of the ICC top that runs it.
#include "../speechenh_fixture.h"

#include <cmath>
#include <random>

#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/phonesigenh.h"

namespace core_speechenh_icc_phonesigenh_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenh tPse;
using CRows = TestRows<tTovixAlgCoreComplex>;

class PhoneSigenhTest : public SpeechenhTest
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhFree(ps), 0);
        }
        SpeechenhTest::TearDown();
    }
    void make(const std::string& ini, int I, int O)
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!ini.empty())
        {
            writeConfigFile("speechenh_icc.ini", ini);
            psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
            ASSERT_NE(psConfig, nullptr);
        }
        ps = TovixAlgCoreSpeechenhIccPhonesigenhInit(psRoot, psRootProfiler, psConfig, R, fs, K, I, O);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhReset(ps), 0);
        in = CRows(I, K);
        out = CRows(O, K, tTovixAlgCoreComplex{9.0f, 9.0f});
    }
    void fill(std::mt19937& gen)
    {
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (auto& row : in.data)
            for (auto& c : row)
                c = {dist(gen), dist(gen)};
    }
    void frame() { TovixAlgCoreSpeechenhIccPhonesigenhProcess(ps, in.ptr(), out.ptr()); }
    static constexpr int K = 129;
    static constexpr int R = 128;
    const float fs = 16000.0f;
    tPse* ps = nullptr;
    CRows in{1, 1}, out{1, 1};
};

bool quiet(const std::vector<tTovixAlgCoreComplex>& row)
{
    for (const auto& c : row)
        if (!(std::fabs(c.re) <= 1e-10f && std::fabs(c.im) <= 1e-10f))
            return false;
    return true;
}

// Which parts are built from the enables and the input count.
TEST_F(PhoneSigenhTest, PartsFollowTheEnablesAndTheInputCount)
{
    struct Row
    {
        const char* ini;
        int inputs;
        bool noiseest, spatial, mixanddec;
        const char* message;
    };
    const Row rows[] = {
        {"", 2, false, false, false, nullptr},
        {"EnabledPhonesigenhSpatialProc = true\r\n", 1, false, false, false, nullptr},
        {"EnabledPhonesigenhSpatialProc = true\r\nEnabledPhonesigenhNoiseSup = true\r\n", 1, true, false, false,
         "Initialization of the noise suppression module has been successful"},
        {"EnabledPhonesigenhSpatialProc = true\r\n", 2, true, true, false,
         "Initialization of the spatial processing module has been successful"},
        {"EnabledPhonesigenhSpatialProc = true\r\nEnabledPhonesigenhMixAndDec = true\r\n", 2, true, true, true,
         "Initialization of the mixer and decorrelation module has been successful"},
        {"EnabledPhonesigenhGc = true\r\n", 2, false, false, false,
         "Initialization of the gain control module has been successful"},
    };
    for (const Row& r : rows)
    {
        MessageCapture messages;
        make(std::string(r.ini) + "Dummy = 0\r\n", r.inputs, 2);
        EXPECT_EQ(ps->psNoiseest != nullptr, r.noiseest) << r.ini;
        EXPECT_EQ(ps->bNoiseestEnabled != 0, r.noiseest) << r.ini;
        EXPECT_EQ(ps->psSpatialProc != nullptr, r.spatial) << r.ini;
        EXPECT_EQ(ps->bSpatialProcEnabled != 0, r.spatial) << r.ini;
        EXPECT_EQ(ps->psMixAndDec != nullptr, r.mixanddec) << r.ini;
        if (r.message != nullptr)
        {
            EXPECT_EQ(messages.count(r.message, 0), 1) << r.ini;
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhFree(ps), 0);
        ps = nullptr;
    }
}

// Neither part: three outputs from two inputs, outputs 0 and 1 are the
// inputs, output 2 quiet noise.  Noise suppression alone runs the noise
// estimation every frame and still copies.
TEST_F(PhoneSigenhTest, PassThroughWithQuietNoiseOnExtraOutputs)
{
    make("EnabledPhonesigenhNoiseSup = true\r\n", 2, 3);
    std::mt19937 gen(1);
    for (int m = 0; m < 5; ++m)
    {
        fill(gen);
        frame();
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < K; ++k)
            {
                ASSERT_EQ(out.data[c][k].re, in.data[c][k].re);
                ASSERT_EQ(out.data[c][k].im, in.data[c][k].im);
            }
        EXPECT_TRUE(quiet(out.data[2]));
    }
    double dSum = 0;
    for (int k = 0; k < K; ++k)
        dSum += ps->psNoiseest->ppfSmoothedMag[0][k];
    EXPECT_GT(dSum, 1.0);
}

// Both parts enabled: only the mixer and decorrelation runs (its counter
// moves, the state detection's VAD never sees a frame); switched off, the
// spatial processing takes over.
TEST_F(PhoneSigenhTest, MixerAndDecorrelationHasPriority)
{
    make("EnabledPhonesigenhSpatialProc = true\r\nEnabledPhonesigenhMixAndDec = true\r\n"
         "EnabledSpatialProcMixer = true\r\nEnabledSpatialProcStateDet = true\r\n",
         2, 2);
    ASSERT_NE(ps->psSpatialProc->psStatedet, nullptr);
    std::mt19937 gen(2);
    fill(gen);
    frame();
    frame();
    EXPECT_EQ(ps->psMixAndDec->uFrameCounter, 2u);
    const auto* psVad = ps->psSpatialProc->psStatedet->psVad;
    EXPECT_EQ(psVad->ppfPhoneMag[0][5], 0.0f);
    TovixAlgCoreFieldStore(&ps->psMixAndDec->bActive, 0);
    frame();
    EXPECT_EQ(ps->psMixAndDec->uFrameCounter, 2u);
    EXPECT_GT(psVad->ppfPhoneMag[0][5], 0.0f);
}

// Scene at 16 kHz / 128, two inputs, four outputs, homogeneous noise: talker
// A on channel 0 for 5 s, then talker B joins on channel 1.  After B's 51st
// active frame the scenario is "Multiple speakers, homogenous noise", the
// mixer is set at once to state 3 and fades over 2 s (250 frames) to state
// 1.  Every output frame equals the closed-form mix of the inputs with the
// gains of that frame (float against double: 1e-5 relative to the level).
TEST_F(PhoneSigenhTest, TwoTalkerSceneFollowsTheScenario)
{
    const int O = 4;
    std::string ini = "EnabledPhonesigenhSpatialProc = true\r\nEnabledSpatialProcMixer = true\r\n"
                      "EnabledSpatialProcStateDet = true\r\nMixerNumStates = 5\r\n";
    auto gain = [](int s, int i, int o) { return 0.1 * (s + 1) + 0.05 * i - 0.02 * o; };
    for (int s = 0; s < 5; ++s)
    {
        ini += "Mixer State" + std::to_string(s) + "Name = \"S " + std::to_string(s) + "\"\r\n";
        for (int i = 0; i < 2; ++i)
            for (int o = 0; o < O; ++o)
                ini += "MixerState" + std::to_string(s) + "In" + std::to_string(i) + "Out" + std::to_string(o) +
                       " = " + std::to_string(gain(s, i, o)) + "\r\n";
    }
    make(ini, 2, O);
    const auto* psSd = ps->psSpatialProc->psStatedet;
    const auto* psMixer = ps->psSpatialProc->psMixer;
    ASSERT_NE(psSd, nullptr);
    ASSERT_NE(psSd->psStateana, nullptr);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    const int iA = 625, iTotal = 625 + 600;
    int iActiveB = 0, iChange = -1;
    for (int m = 0; m < iTotal; ++m)
    {
        // Syllables of 25 frames with pauses of 25 frames; B talks in A's
        // pauses.  The noise (0.01) is the same on both channels
        // (homogeneous).
        const bool bSlotA = (m / 25) % 2 == 0;
        const float a = bSlotA ? 0.5f : 0.0f;
        const float b = (m >= iA && !bSlotA) ? 0.8f : 0.0f;
        for (int k = 0; k < K; ++k)
        {
            const tTovixAlgCoreComplex n{0.01f * dist(gen), 0.01f * dist(gen)};
            in.data[0][k] = {n.re + a * dist(gen), n.im + a * dist(gen)};
            in.data[1][k] = {n.re + b * dist(gen), n.im + b * dist(gen)};
        }
        frame();
        if (m >= iA && psSd->bGeneralActivity && psSd->iActiveChannel == 1)
            ++iActiveB;
        if (iChange < 0 && psSd->psStateana->iScenario == 2)
        {
            iChange = m;
            EXPECT_EQ(iActiveB, 51) << "B active frames at the change";
            EXPECT_EQ(psSd->psStateana->iCommand, 3);
        }
        // Gains of this frame.
        double p = 0.0;
        int from = 0, to = 0;
        if (iChange >= 0)
        {
            from = 3;
            to = 1;
            p = std::min(1.0, double(m - iChange + 1) / 250.0);
        }
        double dMax = 0.0, dLevel = 0.0;
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
            {
                double re = 0, im = 0;
                for (int i = 0; i < 2; ++i)
                {
                    const double g = (1 - p) * gain(from, i, o) + p * gain(to, i, o);
                    re += g * in.data[i][k].re;
                    im += g * in.data[i][k].im;
                }
                dMax = std::max(dMax, std::hypot(out.data[o][k].re - re, out.data[o][k].im - im));
                dLevel = std::max(dLevel, std::hypot(re, im));
            }
        ASSERT_LE(dMax, 1e-5 * dLevel) << "frame " << m;
    }
    ASSERT_GE(iChange, iA);
    EXPECT_LT(iChange, iTotal - 260);
    EXPECT_TRUE(psSd->psStateana->pbSpeakerPresent[0]);
    EXPECT_STREQ(phoneScenarioNames[psSd->psStateana->iScenario], "Multiple speakers\nhomogenous noise");
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(psMixer), 1);
    EXPECT_FALSE(psMixer->bFading);
}

// The ICC top builds the phone signal enhancement from "EnabledPhonesigenh",
// takes "ActivePhonesigenh" as its run switch and runs it on the phone
// spectra; switched off, its step copies the phone spectra.
TEST_F(SpeechenhTest, IccRunsThePhoneSignalEnhancement)
{
    for (const bool bActive : {true, false})
    {
        writeConfigFile("speechenh_icc.ini",
                        iccIni(std::string("EnabledPhonesigenhMixAndDec = true\r\nActivePhonesigenh = ") +
                                   (bActive ? "true" : "false") + "\r\nEnabledAnaFBPhone = true\r\n",
                               true, false, true));
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIcc* psIcc =
            TovixAlgCoreSpeechenhIccInit(psRoot, psRootProfiler, 64, 16000.0f, 1, 0, 1, 1, 0, 0);
        ASSERT_NE(psIcc, nullptr);
        EXPECT_TRUE(messages.contains("Initialization of the phone signal enhancement module has been successful", 0));
        ASSERT_NE(psIcc->psPhonesigenh, nullptr);
        ASSERT_NE(psIcc->psPhonesigenh->psMixAndDec, nullptr);
        EXPECT_EQ(psIcc->psPhonesigenh->bActive, bActive ? 1 : 0);
        const int R = psIcc->iFrameshift;
        Rows mic(1, R), ref(0, R), phone(1, R), lsp(1, R), net(0, R), rec(0, R), phoneLsp(1, R);
        std::mt19937 gen(4);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        for (int m = 0; m < 4; ++m)
        {
            for (float& v : phone.data[0])
                v = dist(gen);
            TovixAlgCoreSpeechenhIccProcess(psIcc, mic.ptr(), ref.ptr(), phone.ptr(), lsp.ptr(), net.ptr(), rec.ptr(),
                                            phoneLsp.ptr());
        }
        const int K = psIcc->iNumSubbands;
        bool bSame = true;
        for (int k = 0; k < K; ++k)
            bSame = bSame && psIcc->ppcPhoneSigEnhSpec[0][k].re == psIcc->ppcPhoneInSpec[0][k].re &&
                    psIcc->ppcPhoneSigEnhSpec[0][k].im == psIcc->ppcPhoneInSpec[0][k].im;
        EXPECT_EQ(psIcc->psPhonesigenh->psMixAndDec->uFrameCounter, bActive ? 4u : 0u);
        EXPECT_EQ(bSame, !bActive);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFree(psIcc), 0);
    }
}

}  // namespace

}  // namespace core_speechenh_icc_phonesigenh_test
