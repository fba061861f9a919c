// Speech-enhancement top: call ratios, rate conversion against a scipy
// model, routing and the families that are not built.
#include "speechenh_fixture.h"

#include <cmath>
#include <random>
#include <sstream>

#include "core/common/sampleratecon.h"
#include "core/runtime/shared_field.h"

namespace
{

const char* const kIccOn = "bIccEnabled = true\r\n";

struct RatioCase
{
    int iFamilyF;
    float fFamilyRate;
    int iRatio;       // 0: the init fails with the message
    int iSubFrame;
};

class SpeechenhRatioTest : public SpeechenhTest, public ::testing::WithParamInterface<RatioCase>
{
};

// Main path 16 kHz / 64.  The ICC's own rate and frame shift come from its
// file; the top must derive the call ratio (main frames per ICC frame) and
// the sub-frame length (ICC samples per main frame), or refuse.
TEST_P(SpeechenhRatioTest, CallRatioAndSubFrameLengthOrTheMessage)
{
    const RatioCase c = GetParam();
    writeConfigFile("speechenh.ini", kIccOn);
    writeConfigFile("speechenh_icc.ini", iccIni("IccFrameShift = " + std::to_string(c.iFamilyF) +
                                                "\r\nIccSampleRate = " + std::to_string(int(c.fFamilyRate)) + "\r\n"));
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1, 0, 0, 1, 0, 0);
    T_INT iRatio = -7, iSub = -7;
    const int iResult = TovixAlgCoreSpeechenhCallRatio(64, 16000.0f, c.iFamilyF, c.fFamilyRate, &iRatio, &iSub);
    if (c.iRatio == 0)
    {
        EXPECT_EQ(d.ps, nullptr);
        EXPECT_EQ(iResult, -1);
        EXPECT_TRUE(messages.contains("Parameters for subsampled call of speech enhancement (ICC) cannot be set with "
                                      "the current configuration!",
                                      3))
            << messages.dump();
        return;
    }
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    EXPECT_EQ(d.ps->iIccCallRatio, c.iRatio);
    EXPECT_EQ(d.ps->iIccSubFrameLength, c.iSubFrame);
    EXPECT_EQ(iRatio, c.iRatio);
    EXPECT_EQ(iSub, c.iSubFrame);
    // The ICC runs on every ratio-th main frame: its call phase wraps to 0.
    int iCalls = 0;
    for (int n = 0; n < 4 * c.iRatio; ++n)
    {
        d.process();
        iCalls += d.ps->iIccCallPhase == 0 ? 1 : 0;
    }
    EXPECT_EQ(iCalls, 4);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeechenhRatioTest,
                         ::testing::Values(RatioCase{64, 16000.0f, 1, 64},   // same rate and frame shift
                                           RatioCase{64, 8000.0f, 2, 32},    // half rate
                                           RatioCase{128, 8000.0f, 4, 32},   // half rate, double frame
                                           RatioCase{64, 4000.0f, 4, 16},    // quarter rate
                                           RatioCase{64, 32000.0f, 0, 0},    // rate above the main rate
                                           RatioCase{80, 8000.0f, 0, 0},     // 2.5 main frames per frame
                                           RatioCase{64, 12000.0f, 0, 0}));  // not a whole-number divisor

TEST_F(SpeechenhTest, WithoutIniRunsNoFamilyAndZeroesItsOutputs)
{
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 1, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->psIcc, nullptr);
    EXPECT_EQ(d.ps->bActive, 1);
    for (auto* r : {&d.lsp, &d.phoneOut, &d.recognizer})
        for (auto& row : r->data)
            row.assign(row.size(), 0.5f);
    for (auto& row : d.mic.data)
        row.assign(row.size(), 0.25f);
    d.process();
    for (auto* r : {&d.lsp, &d.phoneOut, &d.recognizer})
        for (auto& row : r->data)
            for (float v : row)
                EXPECT_EQ(v, 0.0f);
}

struct FailingFamilyCase
{
    const char* pcKey;
    const char* pcFamilyFile;  // family configuration that makes its init fail
    const char* pcFamilyText;
    const char* pcMessage;
};

class SpeechenhFailingFamilyTest : public SpeechenhTest, public ::testing::WithParamInterface<FailingFamilyCase>
{
};

TEST_P(SpeechenhFailingFamilyTest, AFamilyWhoseInitFailsFailsTheTopWithItsMessage)
{
    writeConfigFile("speechenh.ini", std::string(GetParam().pcKey) + " = true\r\n");
    writeConfigFile(GetParam().pcFamilyFile, GetParam().pcFamilyText);
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 0, 2, 1, 1);
    EXPECT_EQ(d.ps, nullptr);
    EXPECT_TRUE(messages.contains(GetParam().pcMessage, 3)) << messages.dump();
}

// The room effects need 8 loudspeakers; the top gives 2.
INSTANTIATE_TEST_SUITE_P(Table, SpeechenhFailingFamilyTest,
                         ::testing::Values(FailingFamilyCase{"bPasEnabled", "speechenh_pas.ini",
                                                             "EnabledRoomeffects = true\r\n",
                                                             "Public address system init failed!"}));

// Ratio 2 (16 kHz / 64 main, 8 kHz / 64 ICC).  The microphone block the ICC
// gets and the phone signal that comes back (the ICC copies the phone input
// to its phone loudspeaker output while phone post-processing is off) are
// compared with the scipy model of the converter's cascade, decimation and
// hold-up.  Tolerance 1e-5: the float32 cascade of three elliptic sections
// against float64, on signals of amplitude <= 0.5.
TEST_F(SpeechenhTest, ConvertedBlocksMatchTheScipyModelOfTheConverter)
{
    writeConfigFile("speechenh.ini", kIccOn);
    writeConfigFile("speechenh_icc.ini", iccIni("IccSampleRate = 8000\r\n"));
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1, 0, 0, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_EQ(d.ps->iIccCallRatio, 2);
    ASSERT_NE(d.ps->psSrcIcc, nullptr);
    const int iFrames = 64;
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> x(size_t(iFrames) * 64), p(size_t(iFrames) * 64);
    for (size_t n = 0; n < x.size(); ++n)
    {
        x[n] = dist(gen);
        p[n] = dist(gen);
    }
    std::vector<float> micBlocks, phoneBack;
    for (int m = 0; m < iFrames; ++m)
    {
        std::copy(x.begin() + m * 64, x.begin() + (m + 1) * 64, d.mic.data[0].begin());
        std::copy(p.begin() + m * 64, p.begin() + (m + 1) * 64, d.phone.data[0].begin());
        d.process();
        if (d.ps->iIccCallPhase == 0)
            micBlocks.insert(micBlocks.end(), d.ps->ppfMicConvertedToIcc[0], d.ps->ppfMicConvertedToIcc[0] + 64);
        phoneBack.insert(phoneBack.end(), d.ps->ppfIccConvertedToPhoneLsp[0],
                         d.ps->ppfIccConvertedToPhoneLsp[0] + 64);
    }
    const int S = TovixAlgCoreCommonSamplerateconTableSections(2);
    Rows num(S, 3), den(S, 2);
    ASSERT_EQ(TovixAlgCoreCommonSamplerateconFillTable(2, num.ptr(), den.ptr()), 0);
    auto model = [&](const std::vector<float>& in, std::vector<double>* pDown, std::vector<double>* pUp) {
        std::ostringstream data;
        data.precision(9);
        for (int s = 0; s < S; ++s)
            data << "b " << num.data[s][0] << ' ' << num.data[s][1] << ' ' << num.data[s][2] << ' ' << den.data[s][0]
                 << ' ' << den.data[s][1] << '\n';
        for (float v : in)
            data << "x " << v << '\n';
        writeFileBytes(m_folder + "src_data.txt", data.str());
        std::istringstream out(runRef("speechenh_ref.py", m_folder + "src_data.txt 2"));
        std::string tag;
        double v;
        while (out >> tag >> v)
            (tag == "d" ? pDown : pUp)->push_back(v);
    };
    std::vector<double> down, up, phoneDown, phoneUp;
    model(x, &down, &up);
    model(p, &phoneDown, &phoneUp);
    ASSERT_EQ(micBlocks.size(), down.size());
    for (size_t n = 0; n < down.size(); ++n)
        ASSERT_NEAR(micBlocks[n], down[n], 1e-5) << "sample " << n;
    // The phone signal comes back one main frame later: the ICC frame made
    // on main frame 2j + 1 is played on main frames 2j + 1 and 2j + 2.
    ASSERT_EQ(phoneBack.size(), phoneUp.size());
    for (size_t n = 0; n < 64; ++n)
        ASSERT_LE(std::fabs(phoneBack[n]), 1e-9f);
    for (size_t n = 64; n < phoneBack.size(); ++n)
        ASSERT_NEAR(phoneBack[n], phoneUp[n - 64], 1e-5) << "sample " << n;
}

// Ratio 1: the converter reports equal rates and stays inactive; the blocks
// are copies, bit for bit, and the ICC runs on every frame.
TEST_F(SpeechenhTest, RatioOneCopiesBitExactly)
{
    writeConfigFile("speechenh.ini", kIccOn);
    writeConfigFile("speechenh_icc.ini", iccIni(""));
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 0, 1, 2, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->iIccCallRatio, 1);
    EXPECT_TRUE(messages.contains("High and low sample rate and frameshift are equal. Sample rate conversion "
                                  "deactivated.",
                                  2));
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int m = 0; m < 8; ++m)
    {
        for (auto* r : {&d.mic, &d.phone, &d.ref})
            for (auto& row : r->data)
                for (float& v : row)
                    v = dist(gen);
        d.process();
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                ASSERT_EQ(d.ps->ppfMicConvertedToIcc[c][n], d.mic.data[c][n]);
        for (int n = 0; n < 64; ++n)
        {
            ASSERT_EQ(d.ps->ppfReferenceConvertedToIcc[0][n], d.ref.data[0][n]);
            ASSERT_EQ(d.ps->ppfIccConvertedToPhoneLsp[0][n], d.phone.data[0][n]);
        }
    }
}

// The ICC output switch off: the ICC still runs (its blocks change) but
// nothing of it reaches the outputs.
TEST_F(SpeechenhTest, IccOutputSwitchOffSilencesTheOutputsOnly)
{
    writeConfigFile("speechenh.ini", kIccOn);
    writeConfigFile("speechenh_icc.ini", iccIni("", true, true));
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 0, 0, 0, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    TovixAlgCoreFieldStore(&d.ps->bSigselIccOutOn, 0);
    double dIcc = 0.0, dOut = 0.0;
    for (int m = 0; m < 50; ++m)
    {
        for (int n = 0; n < 64; ++n)
            d.mic.data[0][n] = 0.5f * std::sin(0.2f * float(m * 64 + n));
        d.process();
        for (int n = 0; n < 64; ++n)
        {
            dIcc += std::fabs(d.ps->ppfIccToLsp[0][n]);
            dOut += std::fabs(d.lsp.data[0][n]);
        }
    }
    EXPECT_GT(dIcc, 1.0);
    EXPECT_EQ(dOut, 0.0);
}

// The selections' keys in "speechenh.ini" route main channels to the ICC;
// with the input switch off the default routing (channel i to row i) holds.
TEST_F(SpeechenhTest, SelectionKeysRouteTheInputsAndTheSwitchFallsBack)
{
    writeConfigFile("speechenh.ini", std::string(kIccOn) +
                                          "MicToIccSelectSignal0_0 = 0\r\nMicToIccSelectChannel0_0 = 2\r\n");
    writeConfigFile("speechenh_icc.ini", iccIni("IccNumMicIn = 1\r\n"));
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 3, 0, 0, 0, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_EQ(d.ps->iNumIccMicIn, 1);
    for (int c = 0; c < 3; ++c)
        d.mic.data[size_t(c)].assign(64, float(c + 1));
    d.process();
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(d.ps->ppfMicConvertedToIcc[0][n], 3.0f);
    TovixAlgCoreFieldStore(&d.ps->bSigselIccInOn, 0);
    d.process();
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(d.ps->ppfMicConvertedToIcc[0][n], 1.0f);
}

// Reset starts every family frame anew: call phases 0, blocks zero.
TEST_F(SpeechenhTest, ResetRestartsTheFamilyFrames)
{
    writeConfigFile("speechenh.ini", kIccOn);
    writeConfigFile("speechenh_icc.ini", iccIni("IccSampleRate = 8000\r\n"));
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1, 0, 0, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    d.mic.data[0].assign(64, 0.5f);
    d.phone.data[0].assign(64, 0.5f);
    d.process();
    ASSERT_EQ(d.ps->iIccCallPhase, 1);
    EXPECT_EQ(TovixAlgCoreSpeechenhReset(d.ps), 0);
    EXPECT_EQ(d.ps->iIccCallPhase, 0);
    EXPECT_EQ(d.ps->psSrcIcc->iSubsamplingIndex, 0);
    for (int r = 0; r < 2; ++r)  // microphone and phone rows
        for (int n = 0; n < 64; ++n)
        {
            ASSERT_EQ(d.ps->ppfAllSelectedToIcc[r][n], 0.0f);
            ASSERT_EQ(d.ps->ppfAllConvertedToIcc[r][n], 0.0f);
        }
}

}  // namespace
