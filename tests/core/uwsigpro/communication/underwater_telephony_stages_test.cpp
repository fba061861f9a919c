// The telephony's stages: the noise suppression's recursive Wiener gains
// against numpy, the noise-dependent gain against its closed form in dB,
// the talk intention's truth table and voice count, push to talk through the
// whole telephony, the projector limiter, and the speech-like quality figure
// (log-spectral distance against an ideal single-sideband shift made with
// scipy.signal.hilbert).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/underwater_telephony_nele.h"
#include "core/uwsigpro/communication/underwater_telephony_speechenh.h"
#include "core/uwsigpro/communication/underwater_telephony_talkint.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const int kStR = 64;
const int kStN = 256;
const int kStK = kStN / 2 + 1;
const float kStFs = 48000.0f;
const double kStPi = 3.14159265358979323846;
const char kStFile[] = "sonar_processing_underwatertelephony.ini";

class TelephonyStagesTest : public CoreRootTest
{
protected:
    tTovixAlgCoreUnderwaterTelephony* psTel = nullptr;
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(psTel), 0);
        psTel = nullptr;
        std::remove((m_folder + kStFile).c_str());
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreConfig* load(const std::string& text)
    {
        writeConfigFile("telephony_stage.ini", text);
        return TovixAlgCoreConfigLoad("telephony_stage.ini");
    }
    tTovixAlgCoreUnderwaterTelephony* startTelephony(const std::string& text, int iMic = 1)
    {
        writeConfigFile(kStFile, text);
        psTel = TovixAlgCoreUnderwaterTelephonyInit(psRoot, psRootProfiler, kStR, kStFs, iMic, 1, 1, 1, kStN);
        return psTel;
    }
    // One telephony frame; returns the projector and loudspeaker frames.
    void frame(const std::vector<float>& mic, const std::vector<float>& hyd, std::vector<float>* proj,
               std::vector<float>* lsp)
    {
        std::vector<float> m(mic), h(hyd);
        proj->assign(kStR, 0.0f);
        lsp->assign(kStR, 0.0f);
        T_FLOAT* pMic = m.data();
        T_FLOAT* pHyd = h.data();
        T_FLOAT* pProj = proj->data();
        T_FLOAT* pLsp = lsp->data();
        TovixAlgCoreUnderwaterTelephonyProcess(psTel, &pHyd, &pMic, &pProj, &pLsp);
    }
    std::string python(const std::string& args)
    {
        return runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/telephony_stages_ref.py"),
                               m_folder + "telephony_stages_ref.py", args);
    }
};

double stRms(const std::vector<float>& x)
{
    double d = 0.0;
    for (float v : x)
        d += double(v) * v;
    return std::sqrt(d / double(x.empty() ? 1 : x.size()));
}

// Noise suppression on two channels of noisy spectra (a steady noise floor
// with speech-like bursts): every frame's Wiener gains equal the recursive
// rule computed by numpy from the same input and noise magnitudes within
// 1e-6, the output is the input times the gain, and the dB keys set the
// overestimation and the floor.
TEST_F(TelephonyStagesTest, WienerGainsFollowTheRecursiveRuleOfNumpy)
{
    struct Case
    {
        const char* pcKeys;
        double dOverestDb, dFloorDb;
    };
    const Case cases[] = {
        {"", 1.5, -9.0},
        {"SpeechEnhNoiseSupWienerOverestimation[dB]=3\nSpeechEnhNoiseSupWienerNoisefloor[dB]=-20\n", 3.0, -20.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcKeys);
        tTovixAlgCoreConfig* psList = load(c.pcKeys);
        const int C = 2, F = 60;
        tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps = TovixAlgCoreUnderwaterTelephonyNoiseSupInit(
            psRoot, psRootProfiler, psList, "SpeechEnhNoiseSup", kStR, kStFs, kStN, kStK, C);
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->psWiener->fOverestNoiseLin, float(std::pow(10.0, c.dOverestDb / 10.0)));
        EXPECT_FLOAT_EQ(ps->psWiener->pfSpectralFloor[7], float(std::pow(10.0, c.dFloorDb / 20.0)));
        std::mt19937 gen(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        TestRows<tTovixAlgCoreComplex> spectra(C, kStK);
        std::vector<float> xs, ns, gs;
        int iAttenuated = 0;
        for (int f = 0; f < F; f++)
        {
            for (int ch = 0; ch < C; ch++)
                for (int k = 0; k < kStK; k++)
                {
                    const float fBurst = ((f / 10) % 2 == 1 && k % 7 == ch) ? 20.0f : 1.0f;
                    spectra.data[ch][k] = {0.1f * fBurst * noise(gen), 0.1f * fBurst * noise(gen)};
                }
            const std::vector<std::vector<tTovixAlgCoreComplex>> in = spectra.data;
            TovixAlgCoreUnderwaterTelephonyNoiseSupProcess(ps, spectra.ptr());
            for (int ch = 0; ch < C; ch++)
                for (int k = 0; k < kStK; k++)
                {
                    const float g = ps->psWiener->ppfAttFactor[ch][k];
                    xs.push_back(ps->ppfInputMag[ch][k]);
                    ns.push_back(ps->psNoiseEst->ppfNoiseEstMag[ch][k]);
                    gs.push_back(g);
                    ASSERT_EQ(spectra.data[ch][k].re, in[ch][k].re * g);
                    ASSERT_EQ(spectra.data[ch][k].im, in[ch][k].im * g);
                    iAttenuated += g < 0.99f;
                }
        }
        EXPECT_GT(iAttenuated, 100);
        writeFileBytes(m_folder + "x.f32", std::string(reinterpret_cast<const char*>(xs.data()), xs.size() * 4));
        writeFileBytes(m_folder + "n.f32", std::string(reinterpret_cast<const char*>(ns.data()), ns.size() * 4));
        char acArgs[512];
        std::snprintf(acArgs, sizeof acArgs, "wiener %sx.f32 %sn.f32 %d %d %d %g %g %sg.f64", m_folder.c_str(),
                      m_folder.c_str(), F, C, kStK, c.dFloorDb, c.dOverestDb, m_folder.c_str());
        python(acArgs);
        const std::vector<double> ref = readRawValues<double>(m_folder + "g.f64");
        ASSERT_EQ(ref.size(), gs.size());
        double dWorst = 0.0;
        for (size_t i = 0; i < gs.size(); i++)
            dWorst = std::max(dWorst, std::fabs(double(gs[i]) - ref[i]));
        std::printf("Wiener gains: worst difference to numpy %.3g over %zu gains\n", dWorst, gs.size());
        EXPECT_LT(dWorst, 1e-6);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNoiseSupReset(ps), 0);
        EXPECT_EQ(ps->ppfInputMag[1][3], 0.5f);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNoiseSupFree(ps), 0);
    }
}

// The speech enhancement on the telephony's transmit path (shift, band
// limit and limiter off): steady microphone noise is lowered towards the
// Wiener floor (9 dB) once the estimate has settled, while a tone burst
// standing 20 dB above it passes within 1 dB.
TEST_F(TelephonyStagesTest, SpeechEnhancementLowersSteadyNoiseAndKeepsSpeech)
{
    ASSERT_NE(startTelephony("ModulatorEnabled=0\nMicBandpassEnabled=0\nTalkIntEnabled=0\n"), nullptr);
    TovixAlgCoreFieldStore(&psTel->psPostproc->psLimiter->bActive, T_BOOL(0));
    ASSERT_NE(psTel->psSpeechEnh, nullptr);
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<float> mic(kStR), hyd(kStR, 0.0f), proj, lsp, inNoise, outNoise, outBurst, toneBurst;
    const int kNoiseFrames = 1500, kBurstFrames = 40;  // 2 s of noise, then a burst
    const int D = kStN - kStR;
    std::vector<float> tone, projAll;
    for (int f = 0; f < kNoiseFrames + kBurstFrames; f++)
    {
        for (int n = 0; n < kStR; n++)
        {
            const float t = f >= kNoiseFrames ? float(0.1 * std::sqrt(2.0) *
                                                      std::sin(2.0 * kStPi * 1000.0 * (f * kStR + n) / kStFs))
                                              : 0.0f;
            tone.push_back(t);
            mic[n] = noise(gen) + t;
        }
        frame(mic, hyd, &proj, &lsp);
        projAll.insert(projAll.end(), proj.begin(), proj.end());
        if (f >= kNoiseFrames - 200 && f < kNoiseFrames - 20)
            inNoise.insert(inNoise.end(), mic.begin(), mic.end());
    }
    const size_t iNoiseEnd = size_t(kNoiseFrames - 20) * kStR;
    outNoise.assign(projAll.begin() + long(iNoiseEnd - 180 * kStR + D), projAll.begin() + long(iNoiseEnd + D));
    const size_t iBurst = size_t(kNoiseFrames + 10) * kStR;
    std::vector<float> burstIn(tone.begin() + long(iBurst), tone.end() - D);
    outBurst.assign(projAll.begin() + long(iBurst + D), projAll.end());
    const double dNoiseDb = 20.0 * std::log10(stRms(outNoise) / stRms(inNoise));
    const double dBurstDb = 20.0 * std::log10(stRms(outBurst) / stRms(burstIn));
    std::printf("speech enhancement: steady noise %.2f dB, tone burst 20 dB above it %.2f dB\n", dNoiseDb, dBurstDb);
    EXPECT_LT(dNoiseDb, -6.0);
    EXPECT_GE(dNoiseDb, -9.5);
    EXPECT_NEAR(dBurstDb, 0.0, 1.0);
}

// The noise-dependent gain against its closed form in dB: the mean of the
// noise rows' bins 1 .. K-1 divided by K x rows, smoothed, taken as
// 20 log10 and mapped to clamp(slope (level - min), 0, max gain); the
// defaults give slope 1, 15 dB above -35 dB and 0 dB below -50 dB.
TEST_F(TelephonyStagesTest, NoiseDependentGainFollowsItsClosedFormInDb)
{
    struct Case
    {
        const char* pcKeys;
        double dLevelDb;   // mean noise magnitude of every frame, dB
        double dGainDb;    // expected gain once settled
    };
    const Case cases[] = {
        {"", -80.0, 0.0},
        {"", -50.0, 0.0},
        {"", -45.0, 5.0},
        {"", -38.0, 12.0},
        {"", -35.0, 15.0},
        {"", -10.0, 15.0},
        {"NeleNdgcMinimumNoisedB=-60\nNeleNdgcMaximumNoisedB=-20\nNeleNdgcMaximumGaindB=10\n", -40.0, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pcKeys) + " level " + std::to_string(c.dLevelDb));
        tTovixAlgCoreConfig* psList = load(c.pcKeys);
        const int iNoiseRows = 2;
        tTovixAlgCoreUnderwaterTelephonyNdgc* ps = TovixAlgCoreUnderwaterTelephonyNdgcInit(
            psRoot, psRootProfiler, psList, "NeleNdgc", kStR, kStFs, kStN, kStK, 1, iNoiseRows);
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        ASSERT_NE(ps, nullptr);
        // Noise rows whose bins 1 .. K-1 sum to the level x K x rows; bin 0
        // is huge and must be left out.
        const double dMean = std::pow(10.0, c.dLevelDb / 20.0);
        TestRows<float> noise(iNoiseRows, kStK, float(dMean * kStK / (kStK - 1)));
        noise.data[0][0] = noise.data[1][0] = 1e6f;
        TestRows<tTovixAlgCoreComplex> spectra(1, kStK, {1.0f, -2.0f});
        double dSmoothed = 0.0;
        for (int f = 0; f < 400; f++)
        {
            for (int k = 0; k < kStK; k++)
                spectra.data[0][k] = {1.0f, -2.0f};
            TovixAlgCoreUnderwaterTelephonyNdgcProcess(ps, spectra.ptr(), noise.ptr());
            dSmoothed = 0.05 * dMean + 0.95 * dSmoothed;
            const double dSlope = ps->MaximumGaindB / (ps->MaximumNoisedB - ps->MinimumNoisedB);
            double dGain = dSlope * (20.0 * std::log10(dSmoothed) - ps->MinimumNoisedB);
            dGain = std::min(std::max(dGain, 0.0), double(ps->MaximumGaindB));
            ASSERT_NEAR(ps->fNoiseLevel, dMean, dMean * 1e-5) << "frame " << f;
            ASSERT_NEAR(ps->fGaindB, dGain, 1e-3) << "frame " << f;
            const float fLin = float(std::pow(10.0, ps->fGaindB / 20.0));
            ASSERT_NEAR(spectra.data[0][kStK - 1].re, fLin, 1e-5f * fLin);
            ASSERT_NEAR(spectra.data[0][0].im, -2.0f * fLin, 2e-5f * fLin);
        }
        EXPECT_NEAR(ps->fGaindB, c.dGainDb, 1e-3);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNdgcReset(ps), 0);
        EXPECT_EQ(ps->fNoiseLevelSmoothed, 0.0f);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNdgcFree(ps), 0);
    }
    // Limits that leave no range: a warning, and the gain stays 0 dB.
    tTovixAlgCoreConfig* psList = load("NeleNdgcMinimumNoisedB=-30\nNeleNdgcMaximumNoisedB=-30\n");
    MessageCapture capture;
    tTovixAlgCoreUnderwaterTelephonyNdgc* ps = TovixAlgCoreUnderwaterTelephonyNdgcInit(
        psRoot, psRootProfiler, psList, "NeleNdgc", kStR, kStFs, kStN, kStK, 1, 1);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("maximum noise level must lie above the minimum", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNdgcGaindB(ps, 1.0f), 0.0f);
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNdgcFree(ps), 0);
    // A gain no loudspeaker survives (the fuzzer's 1e30 dB made the outputs
    // infinite): refused with a message naming the key, the default kept.
    psList = load("NeleNdgcMaximumGaindB=1e30\n");
    MessageCapture captureGain;
    ps = TovixAlgCoreUnderwaterTelephonyNdgcInit(psRoot, psRootProfiler, psList, "NeleNdgc", kStR, kStFs, kStN, kStK,
                                                 1, 1);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(captureGain.contains("NeleNdgcMaximumGaindB")) << captureGain.dump();
    EXPECT_EQ(ps->MaximumGaindB, 15.0f);
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNdgcGaindB(ps, 1.0f), 15.0f);
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyNdgcFree(ps), 0);
}

// The talk intention over its three modes, the button and the voice
// decision; a voice count equal to the threshold talks; a smoothed magnitude
// of 0 is no voice (no NaN); reset sets every flag and releases the button.
TEST_F(TelephonyStagesTest, TalkIntentionTruthTableAndVoiceCount)
{
    const int C = 2;
    tTovixAlgCoreUnderwaterTelephonyTalkInt* ps = TovixAlgCoreUnderwaterTelephonyTalkIntInit(
        psRoot, psRootProfiler, nullptr, "TalkInt", kStR, kStFs, kStN, kStK, C);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->Pushtotalkactive, 1);
    EXPECT_EQ(ps->Voiceactivitydetectionactive, 0);
    EXPECT_EQ(ps->Permanenton, 0);
    EXPECT_FLOAT_EQ(ps->Voiceactivitythresh, 0.75f);
    EXPECT_EQ(ps->Subbandswithvoicethresh, 10);
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psEst = TovixAlgCoreCommonNoiseestAdvancedRobustInit(
        psRoot, psRootProfiler, nullptr, "Est", kStFs, kStK, kStR, C);
    ASSERT_NE(psEst, nullptr);
    const float fRatio = psEst->fEstimateToInstRatio;
    // Channel 0: exactly 10 voice bins (d = 0.5: 1 - d^2 = 0.75); channel 1:
    // 9 voice bins and the rest with a smoothed magnitude of 0.
    for (int c = 0; c < C; c++)
        for (int k = 0; k < kStK; k++)
        {
            psEst->ppfSmoothedMag[c][k] = 1.0f;
            psEst->ppfNoiseEstDetMag[c][k] = 0.9f / fRatio;
        }
    for (int k = 0; k < 10; k++)
        psEst->ppfNoiseEstDetMag[0][k] = 0.5f / fRatio;
    for (int k = 0; k < 9; k++)
        psEst->ppfNoiseEstDetMag[1][k] = 0.25f / fRatio;
    for (int k = 9; k < kStK; k++)
    {
        psEst->ppfSmoothedMag[1][k] = 0.0f;
        psEst->ppfNoiseEstDetMag[1][k] = 0.0f;
    }
    struct Case
    {
        int iPermanent, iPtt, iVad, iPressed;
        int iFlag0, iFlag1;
    };
    // Voice decision: channel 0 talks, channel 1 does not.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1}, {1, 1, 1, 0, 1, 1}, {1, 1, 0, 1, 1, 1},  // permanently on
        {0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 1, 1},                      // push to talk: the button
        {0, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 1, 0},                      // both: voice while held
        {0, 0, 1, 0, 1, 0}, {0, 0, 1, 1, 1, 0},                      // voice detection alone
        {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0},                      // no mode
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "permanent " << c.iPermanent << " ptt " << c.iPtt << " vad " << c.iVad
                                        << " pressed " << c.iPressed);
        TovixAlgCoreFieldStore(&ps->Permanenton, T_BOOL(c.iPermanent));
        TovixAlgCoreFieldStore(&ps->Pushtotalkactive, T_BOOL(c.iPtt));
        TovixAlgCoreFieldStore(&ps->Voiceactivitydetectionactive, T_BOOL(c.iVad));
        TovixAlgCoreFieldStore(&ps->bPushToTalkPressed, T_BOOL(c.iPressed));
        T_BOOL abFlags[C] = {7, 7};
        TovixAlgCoreUnderwaterTelephonyTalkIntProcess(ps, psEst, abFlags);
        EXPECT_EQ(abFlags[0], c.iFlag0);
        EXPECT_EQ(abFlags[1], c.iFlag1);
        EXPECT_EQ(ps->ppbOut[0], c.iFlag0);
    }
    // One voice bin fewer on channel 0: it no longer talks; one threshold
    // lower, channel 1 talks too.
    TovixAlgCoreFieldStore(&ps->Permanenton, T_BOOL(0));
    TovixAlgCoreFieldStore(&ps->Pushtotalkactive, T_BOOL(0));
    TovixAlgCoreFieldStore(&ps->Voiceactivitydetectionactive, T_BOOL(1));
    psEst->ppfNoiseEstDetMag[0][9] = 0.9f / fRatio;
    T_BOOL abFlags[C] = {7, 7};
    TovixAlgCoreUnderwaterTelephonyTalkIntProcess(ps, psEst, abFlags);
    EXPECT_EQ(abFlags[0], 0);
    TovixAlgCoreFieldStore(&ps->Subbandswithvoicethresh, 9);
    TovixAlgCoreUnderwaterTelephonyTalkIntProcess(ps, psEst, abFlags);
    EXPECT_EQ(abFlags[0], 1);
    EXPECT_EQ(abFlags[1], 1);
    EXPECT_EQ(ps->iNumVoiceSubbands, 9);
    // Without an estimator the voice detection finds nobody.
    TovixAlgCoreUnderwaterTelephonyTalkIntProcess(ps, nullptr, abFlags);
    EXPECT_EQ(abFlags[0], 0);
    EXPECT_EQ(abFlags[1], 0);
    TovixAlgCoreFieldStore(&ps->bPushToTalkPressed, T_BOOL(1));
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyTalkIntReset(ps), 0);
    EXPECT_EQ(ps->ppbOut[0], 1);
    EXPECT_EQ(ps->ppbOut[1], 1);
    EXPECT_EQ(ps->bPushToTalkPressed, 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(psEst), 0);
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyTalkIntFree(ps), 0);
}

// Push to talk through the telephony: released, the loudspeaker carries the
// hydrophone and the projector is silent; pressed, the very next frame
// transmits and the loudspeaker falls silent; released again, it receives.
TEST_F(TelephonyStagesTest, PushToTalkSwitchesThePathInTheNextFrame)
{
    ASSERT_NE(startTelephony("ModulatorEnabled=0\nDemodulatorEnabled=0\nSpeechEnhEnabled=0\n"
                             "NeleAutomaticgaincontrolenabled=0\n"),
              nullptr);
    ASSERT_NE(psTel->psTalkInt, nullptr);
    ASSERT_NE(psTel->psPostproc, nullptr);
    ASSERT_NE(psTel->psNele, nullptr);
    std::vector<float> mic(kStR), hyd(kStR), proj, lsp;
    auto tone = [&](int f) {
        for (int n = 0; n < kStR; n++)
        {
            mic[n] = float(0.3 * std::sin(2.0 * kStPi * 1000.0 * (f * kStR + n) / kStFs));
            hyd[n] = float(0.3 * std::sin(2.0 * kStPi * 1500.0 * (f * kStR + n) / kStFs));
        }
    };
    const int iPress = 20, iRelease = 40;
    for (int f = 0; f < 60; f++)
    {
        if (f == iPress)
            TovixAlgCoreFieldStore(&psTel->psTalkInt->bPushToTalkPressed, T_BOOL(1));
        if (f == iRelease)
            TovixAlgCoreFieldStore(&psTel->psTalkInt->bPushToTalkPressed, T_BOOL(0));
        tone(f);
        frame(mic, hyd, &proj, &lsp);
        const bool bTalking = f >= iPress && f < iRelease;
        SCOPED_TRACE(f);
        EXPECT_EQ(psTel->bMicPathActive, bTalking ? 1 : 0);
        EXPECT_EQ(psTel->bHydPathActive, bTalking ? 0 : 1);
        if (bTalking)
        {
            EXPECT_EQ(stRms(lsp), 0.0);
            if (f >= iPress + 4)  // the projector synthesis filled
            {
                EXPECT_GT(stRms(proj), 0.1);
            }
        }
        else
        {
            EXPECT_EQ(stRms(proj), 0.0);
            if (f >= 4 && (f < iPress || f >= iRelease + 4))
            {
                EXPECT_GT(stRms(lsp), 0.1);
            }
        }
    }
}

// The talk-intention tab's writes (button, modes, thresholds) and the test
// mode from another thread while frames run (ThreadSanitizer clean): every
// frame chooses its path from one consistent reading, so only the path's
// output carries signal; once the writer is done, the next frame follows
// its last values.
TEST_F(TelephonyStagesTest, TabWritesWhileFramesRunKeepEveryFrameConsistent)
{
    ASSERT_NE(startTelephony("ModulatorEnabled=0\nDemodulatorEnabled=0\nNeleAutomaticgaincontrolenabled=0\n"), nullptr);
    tTovixAlgCoreUnderwaterTelephonyTalkInt* psTalk = psTel->psTalkInt;
    ASSERT_NE(psTalk, nullptr);
    std::vector<float> mic(kStR), hyd(kStR), proj, lsp;
    for (int n = 0; n < kStR; n++)
    {
        mic[n] = float(0.3 * std::sin(0.21 * n));
        hyd[n] = float(0.3 * std::sin(0.37 * n));
    }
    const int kWrites = 20000;
    std::atomic<int> written{0};
    std::thread tab([&] {
        for (int i = 0; i < kWrites; i++)
        {
            TovixAlgCoreFieldStore(&psTalk->bPushToTalkPressed, T_BOOL(i % 3 == 0));
            TovixAlgCoreFieldStore(&psTalk->Voiceactivitydetectionactive, T_BOOL(i % 5 == 0));
            TovixAlgCoreFieldStore(&psTalk->Voiceactivitythresh, 0.5f + 0.001f * float(i % 100));
            TovixAlgCoreFieldStore(&psTalk->Subbandswithvoicethresh, 1 + i % 20);
            TovixAlgCoreFieldStore(&psTel->TestmodeActive, T_BOOL(i % 7 == 0));
            TovixAlgCoreFieldStore(&psTel->HydroBandpassActive, T_BOOL(i % 2));
            written.store(i + 1, std::memory_order_release);
        }
        // Last: push to talk alone, button held, no test mode.
        TovixAlgCoreFieldStore(&psTalk->Voiceactivitydetectionactive, T_BOOL(0));
        TovixAlgCoreFieldStore(&psTel->TestmodeActive, T_BOOL(0));
        TovixAlgCoreFieldStore(&psTalk->bPushToTalkPressed, T_BOOL(1));
        written.store(kWrites + 1, std::memory_order_release);
    });
    int iFrames = 0, iTxFrames = 0, iRxFrames = 0;
    while (written.load(std::memory_order_acquire) <= kWrites || iFrames < 50)
    {
        frame(mic, hyd, &proj, &lsp);
        ++iFrames;
        // Byte loads: the path flags sit next to the test mode the other
        // thread writes, and a plain read of both may be one wider load.
        const T_BOOL bTx = TovixAlgCoreFieldLoad(&psTel->bMicPathActive);
        const T_BOOL bRx = TovixAlgCoreFieldLoad(&psTel->bHydPathActive);
        ASSERT_TRUE(bTx || bRx) << "frame " << iFrames;
        iTxFrames += bTx;
        iRxFrames += bRx;
        if (!bTx)
        {
            ASSERT_EQ(stRms(proj), 0.0) << "frame " << iFrames;
        }
        if (!bRx)
        {
            ASSERT_EQ(stRms(lsp), 0.0) << "frame " << iFrames;
        }
        for (float v : proj)
            ASSERT_TRUE(std::isfinite(v));
        for (float v : lsp)
            ASSERT_TRUE(std::isfinite(v));
    }
    tab.join();
    std::printf("%d frames while the tab wrote: %d transmitting, %d receiving\n", iFrames, iTxFrames, iRxFrames);
    frame(mic, hyd, &proj, &lsp);
    EXPECT_EQ(psTel->bMicPathActive, 1);
    EXPECT_EQ(psTel->bHydPathActive, 0);
    EXPECT_EQ(stRms(lsp), 0.0);
}

// Without the speech enhancement's noise estimate (enhancement or its noise
// suppression not created) the noise-dependent gain is left out and the
// voice detection finds nobody talking, each with a warning at init; with
// the estimate neither warning is given.
TEST_F(TelephonyStagesTest, WithoutANoiseEstimateTheDependentStagesStandAside)
{
    struct Case
    {
        const char* pcKeys;
        bool bEstimate;
    };
    const Case cases[] = {
        {"SpeechEnhEnabled=0\n", false},
        {"SpeechEnhNoisesuppressionenabled=0\n", false},
        {"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcKeys);
        MessageCapture capture;
        ASSERT_NE(startTelephony(std::string(c.pcKeys) +
                                 "TalkIntPushtotalkactive=0\nTalkIntVoiceactivitydetectionactive=1\n"
                                 "NeleAutomaticgaincontrolenabled=0\nModulatorEnabled=0\nDemodulatorEnabled=0\n"),
                  nullptr);
        EXPECT_EQ(capture.count("the noise dependent gain control is left out", TOVIX_MESSAGE_WARNING),
                  c.bEstimate ? 0 : 1);
        EXPECT_EQ(capture.count("the voice activity detection finds nobody talking", TOVIX_MESSAGE_WARNING),
                  c.bEstimate ? 0 : 1);
        ASSERT_NE(psTel->psNele->psNdgc, nullptr);
        std::vector<float> mic(kStR), hyd(kStR), proj, lsp;
        for (int f = 0; f < 60; f++)
        {
            for (int n = 0; n < kStR; n++)
            {
                mic[n] = float(0.5 * std::sin(2.0 * kStPi * 700.0 * (f * kStR + n) / kStFs));
                hyd[n] = float(0.1 * std::sin(2.0 * kStPi * 1500.0 * (f * kStR + n) / kStFs));
            }
            frame(mic, hyd, &proj, &lsp);
            if (!c.bEstimate)
            {
                ASSERT_EQ(psTel->bHydPathActive, 1) << "frame " << f;
                ASSERT_EQ(psTel->psNele->psNdgc->fGain, 1.0f);
            }
        }
        if (!c.bEstimate)
        {
            // The loudspeaker carries the hydrophone at its own level.
            EXPECT_NEAR(20.0 * std::log10(stRms(lsp) / (0.1 / std::sqrt(2.0))), 0.0, 0.5);
        }
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(psTel), 0);
        psTel = nullptr;
    }
}

// The projector limiter: a tone of amplitude 4 leaves the projector bounded
// by the limiter; with the limiter switched off it passes at its level.
TEST_F(TelephonyStagesTest, ProjectorOutputIsLimited)
{
    ASSERT_NE(startTelephony("ModulatorEnabled=0\nSpeechEnhEnabled=0\nTalkIntEnabled=0\n"), nullptr);
    ASSERT_NE(psTel->psPostproc->psLimiter, nullptr);
    ASSERT_NE(psTel->psPostproc->psFbSyn, nullptr);
    for (int iLimiter = 1; iLimiter >= 0; iLimiter--)
    {
        SCOPED_TRACE(iLimiter);
        TovixAlgCoreFieldStore(&psTel->psPostproc->psLimiter->bActive, T_BOOL(iLimiter));
        std::vector<float> mic(kStR), hyd(kStR, 0.0f), proj, lsp;
        double dPeak = 0.0;
        for (int f = 0; f < 200; f++)
        {
            for (int n = 0; n < kStR; n++)
                mic[n] = float(4.0 * std::sin(2.0 * kStPi * 1000.0 * (f * kStR + n) / kStFs));
            frame(mic, hyd, &proj, &lsp);
            if (f >= 100)
                for (float v : proj)
                    dPeak = std::max(dPeak, double(std::fabs(v)));
        }
        std::printf("projector peak with the limiter %s: %.4f\n", iLimiter ? "on" : "off", dPeak);
        if (iLimiter)
            EXPECT_LT(dPeak, 1.2);
        else
            EXPECT_NEAR(dPeak, 4.0, 0.05);
    }
}

// Speech-like multitone (seven tones between 500 and 2900 Hz) through the
// default transmit chain (enhancement off: its noise estimate would learn
// the steady tones) with a shift of +8 kHz: the projector against an ideal
// single-sideband shift made with scipy.signal.hilbert, and in test mode the
// loudspeaker (demodulation -8 kHz) against the input, as log-spectral
// distances.
TEST_F(TelephonyStagesTest, MultitoneLogSpectralDistanceToAnIdealSingleSidebandShift)
{
    ASSERT_NE(startTelephony("TestmodeActive=1\nSpeechEnhEnabled=0\nNeleAutomaticgaincontrolenabled=0\n"
                             "ModulationFreqShiftNumPMShiftSubbands=1\n"
                             "ModulationFreqShiftPMShiftCenterChan0PMSbb0=8000\n"
                             "ModulationFreqShiftPMShiftFreqLimitChan0PMSbb0=4000\n"
                             "DemodulationFreqShiftNumPMShiftSubbands=1\n"
                             "DemodulationFreqShiftPMShiftCenterChan0PMSbb0=-8000\n"
                             "DemodulationFreqShiftPMShiftFreqLimitChan0PMSbb0=16000\n"
                             "HydBandpassCh0LowCutOffFrequency=8000\n"
                             "HydBandpassCh0HighCutOffFrequency=12000\n"),
              nullptr);
    const double adF[] = {500.0, 900.0, 1300.0, 1700.0, 2100.0, 2500.0, 2900.0};
    const double adPhase[] = {0.1, 1.3, 2.2, 0.7, 2.9, 1.9, 0.4};
    const int kFrames = 800;
    std::vector<float> mic(kStR), hyd(kStR, 0.0f), proj, lsp, x, projAll, lspAll;
    for (int f = 0; f < kFrames; f++)
    {
        for (int n = 0; n < kStR; n++)
        {
            double v = 0.0;
            for (int i = 0; i < 7; i++)
                v += 0.08 * std::sin(2.0 * kStPi * adF[i] * (f * kStR + n) / kStFs + adPhase[i]);
            mic[n] = float(v);
        }
        frame(mic, hyd, &proj, &lsp);
        hyd = proj;
        x.insert(x.end(), mic.begin(), mic.end());
        projAll.insert(projAll.end(), proj.begin(), proj.end());
        lspAll.insert(lspAll.end(), lsp.begin(), lsp.end());
    }
    // Delays: analysis + synthesis N - R; the feedback one frame more.
    const int D1 = kStN - kStR, D2 = 2 * (kStN - kStR) + kStR, S = 100 * kStR;
    auto write = [&](const std::string& name, const std::vector<float>& v, int iFrom, int iLen) {
        writeFileBytes(m_folder + name,
                       std::string(reinterpret_cast<const char*>(v.data() + iFrom), size_t(iLen) * sizeof(float)));
    };
    const int L = int(x.size()) - S - D2;
    write("x.f32", x, S, L);
    write("proj.f32", projAll, S + D1, L);
    write("xl.f32", x, S, L);
    write("lsp.f32", lspAll, S + D2, L);
    const double dProj = std::stod(python("lsd " + m_folder + "x.f32 " + m_folder + "proj.f32 48000 8000 1024"));
    const double dLsp = std::stod(python("lsd " + m_folder + "xl.f32 " + m_folder + "lsp.f32 48000 0 1024"));
    std::printf("log-spectral distance: projector %.3f dB, loudspeaker %.3f dB\n", dProj, dLsp);
    EXPECT_LT(dProj, 1.0);
    EXPECT_LT(dLsp, 1.0);
}

}  // namespace
