// The analog underwater telephony at 48 kHz, N = 256, R = 64: a microphone
// tone shifted up to the projector and, fed back to the hydrophone, shifted
// down to the loudspeaker (against the closed-form tone, least-squares fit);
// the chain's delay with the shifts off (analysis + synthesis: N - R
// samples); the path choice; the channel checks of init.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/underwater_telephony_bandpass.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const int kTelR = 64;
const int kTelN = 256;
const float kTelFs = 48000.0f;
const double kTelPi = 3.14159265358979323846;
const char kTelFile[] = "sonar_processing_underwatertelephony.ini";

// Amplitude of the best-fitting sinusoid at f and the ratio of its power to
// the residual's (dB).
struct tTelToneFit
{
    double dAmplitude;
    double dSnrDb;
};

tTelToneFit telFitTone(const std::vector<float>& x, double f)
{
    double c = 0.0, s = 0.0, cc = 0.0, ss = 0.0, cs = 0.0;
    for (size_t n = 0; n < x.size(); n++)
    {
        const double w = 2.0 * kTelPi * f * double(n) / kTelFs;
        c += x[n] * std::cos(w);
        s += x[n] * std::sin(w);
        cc += std::cos(w) * std::cos(w);
        ss += std::sin(w) * std::sin(w);
        cs += std::cos(w) * std::sin(w);
    }
    const double det = cc * ss - cs * cs;
    const double a = (c * ss - s * cs) / det;
    const double b = (s * cc - c * cs) / det;
    double dSig = 0.0, dRes = 0.0;
    for (size_t n = 0; n < x.size(); n++)
    {
        const double w = 2.0 * kTelPi * f * double(n) / kTelFs;
        const double y = a * std::cos(w) + b * std::sin(w);
        dSig += y * y;
        dRes += (x[n] - y) * (x[n] - y);
    }
    return {std::sqrt(a * a + b * b), 10.0 * std::log10(dSig / (dRes + 1e-30))};
}

// Frequency of the largest DFT magnitude over 0 .. fs/2 in 25 Hz steps.
double telPeakFrequency(const std::vector<float>& x)
{
    double dBest = 0.0, dBestF = 0.0;
    for (double f = 0.0; f <= kTelFs / 2; f += 25.0)
    {
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < x.size(); n++)
        {
            const double w = 2.0 * kTelPi * f * double(n) / kTelFs;
            re += x[n] * std::cos(w);
            im -= x[n] * std::sin(w);
        }
        if (re * re + im * im > dBest)
        {
            dBest = re * re + im * im;
            dBestF = f;
        }
    }
    return dBestF;
}

class UnderwaterTelephonyTest : public CoreRootTest
{
protected:
    tTovixAlgCoreUnderwaterTelephony* ps = nullptr;
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(ps), 0);
        ps = nullptr;
        std::remove((m_folder + kTelFile).c_str());
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreUnderwaterTelephony* start(const std::string& text, int iMic = 1, int iHyd = 1, int iProj = 1,
                                            int iLsp = 1)
    {
        writeConfigFile(kTelFile, text);
        ps = TovixAlgCoreUnderwaterTelephonyInit(psRoot, psRootProfiler, kTelR, kTelFs, iMic, iHyd, iProj, iLsp,
                                                 kTelN);
        return ps;
    }
};

const char kShiftKeys[] =
    "ModulationFreqShiftNumPMShiftSubbands=1\n"
    "ModulationFreqShiftPMShiftCenterChan0PMSbb0=8000\n"
    "ModulationFreqShiftPMShiftFreqLimitChan0PMSbb0=4000\n"
    "DemodulationFreqShiftNumPMShiftSubbands=1\n"
    "DemodulationFreqShiftPMShiftCenterChan0PMSbb0=-8000\n"
    "DemodulationFreqShiftPMShiftFreqLimitChan0PMSbb0=16000\n"
    "HydBandpassCh0LowCutOffFrequency=8000\n"
    "HydBandpassCh0HighCutOffFrequency=12000\n";

// Test mode: a 1 kHz microphone tone leaves the projector at 9 kHz (within
// one bin, 187.5 Hz) at its level; the projector fed back to the hydrophone
// one frame later reaches the loudspeaker at 1 kHz within 1 dB.
TEST_F(UnderwaterTelephonyTest, TestModeShiftsAToneUpAndBackDown)
{
    // The noise estimate runs (the Wiener filter is off: it would take the
    // steady tone for noise) and drives the noise-dependent gain; the
    // automatic gain control is off, so the expected level is the tone's
    // times that gain.
    ASSERT_NE(start(std::string("TestmodeActive=1\nSpeechEnhNoiseSupWienerActive=0\n"
                                "NeleAutomaticgaincontrolenabled=0\n") +
                    kShiftKeys),
              nullptr);
    ASSERT_NE(ps->psNele->psNdgc, nullptr);
    const int kFrames = 300, kSettle = 100;
    const double dAmp = 0.5;
    std::vector<float> mic(kTelR), hyd(kTelR, 0.0f), proj(kTelR), lsp(kTelR);
    std::vector<float> projAll, lspAll;
    for (int f = 0; f < kFrames; f++)
    {
        for (int n = 0; n < kTelR; n++)
            mic[n] = float(dAmp * std::sin(2.0 * kTelPi * 1000.0 * double(f * kTelR + n) / kTelFs));
        T_FLOAT* pMic = mic.data();
        T_FLOAT* pHyd = hyd.data();
        T_FLOAT* pProj = proj.data();
        T_FLOAT* pLsp = lsp.data();
        TovixAlgCoreUnderwaterTelephonyProcess(ps, &pHyd, &pMic, &pProj, &pLsp);
        EXPECT_EQ(ps->bMicPathActive, 1);
        EXPECT_EQ(ps->bHydPathActive, 1);
        hyd = proj;
        if (f >= kSettle)
        {
            projAll.insert(projAll.end(), proj.begin(), proj.end());
            lspAll.insert(lspAll.end(), lsp.begin(), lsp.end());
        }
    }
    const double dNdgcDb = ps->psNele->psNdgc->fGaindB;
    std::printf("noise-dependent gain %.3f dB at a noise level of %.2f dB\n", dNdgcDb,
                ps->psNele->psNdgc->fNoiseLevelSmootheddB);
    EXPECT_GE(dNdgcDb, 0.0);
    EXPECT_LE(dNdgcDb, 15.0);
    const double dBin = kTelFs / kTelN;
    EXPECT_NEAR(telPeakFrequency(projAll), 9000.0, dBin);
    EXPECT_NEAR(telPeakFrequency(lspAll), 1000.0, dBin);
    const tTelToneFit sProj = telFitTone(projAll, 9000.0);
    const tTelToneFit sLsp = telFitTone(lspAll, 1000.0);
    std::printf("projector 9 kHz: level error %.3f dB, SNR %.1f dB; loudspeaker 1 kHz: level error %.3f dB, "
                "SNR %.1f dB\n",
                20.0 * std::log10(sProj.dAmplitude / dAmp), sProj.dSnrDb,
                20.0 * std::log10(sLsp.dAmplitude / dAmp) - dNdgcDb,
                sLsp.dSnrDb);
    EXPECT_NEAR(20.0 * std::log10(sProj.dAmplitude / dAmp), 0.0, 1.0);
    EXPECT_NEAR(20.0 * std::log10(sLsp.dAmplitude / dAmp), dNdgcDb, 1.0);
    EXPECT_GT(sProj.dSnrDb, 40.0);
    EXPECT_GT(sLsp.dSnrDb, 40.0);
}

// Shifts and band limit off: the transmit chain is analysis + synthesis, so an impulse
// reaches the projector N - R samples later with unit height; two
// microphones are summed into the one projector.
TEST_F(UnderwaterTelephonyTest, TransmitChainDelaysByTheFilterbankPair)
{
    ASSERT_NE(start("ModulatorEnabled=0\nMicBandpassEnabled=0\nSpeechEnhEnabled=0\nTalkIntEnabled=0\n", 2, 1, 1, 1),
              nullptr);
    ps->psPostproc->psLimiter->bActive = 0;
    const int kFrames = 8;
    std::vector<float> proj(kTelR), lsp(kTelR), hyd(kTelR, 0.0f);
    std::vector<float> mic0(kTelR), mic1(kTelR), projAll;
    for (int f = 0; f < kFrames; f++)
    {
        for (int n = 0; n < kTelR; n++)
        {
            mic0[n] = (f * kTelR + n == 10) ? 1.0f : 0.0f;
            mic1[n] = (f * kTelR + n == 20) ? 0.5f : 0.0f;
        }
        T_FLOAT* ppMic[] = {mic0.data(), mic1.data()};
        T_FLOAT* pHyd = hyd.data();
        T_FLOAT* pProj = proj.data();
        T_FLOAT* pLsp = lsp.data();
        TovixAlgCoreUnderwaterTelephonyProcess(ps, &pHyd, ppMic, &pProj, &pLsp);
        for (float v : lsp)
            ASSERT_EQ(v, 0.0f);  // the talk flags are all set: transmit only
        projAll.insert(projAll.end(), proj.begin(), proj.end());
    }
    const int D = kTelN - kTelR;
    for (int n = 0; n < int(projAll.size()); n++)
    {
        const float fExpected = n == 10 + D ? 1.0f : (n == 20 + D ? 0.5f : 0.0f);
        ASSERT_NEAR(projAll[n], fExpected, 1e-4f) << "sample " << n;
    }
}

// Init's channel checks and failures.
TEST_F(UnderwaterTelephonyTest, InitChecksChannelsAndSizes)
{
    {
        MessageCapture capture;
        ASSERT_NE(start("", 1, 2, 1, 1), nullptr);
        EXPECT_TRUE(capture.contains("Underwatertelephony demodulator disabled", TOVIX_MESSAGE_WARNING));
        EXPECT_EQ(ps->DemodulatorEnabled, 0);
        EXPECT_EQ(ps->psDemodulation, nullptr);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(ps), 0);
        ps = nullptr;
    }
    {
        ASSERT_NE(start("", 0, 1, 1, 1), nullptr);
        EXPECT_EQ(ps->psFbAnaMic, nullptr);
        EXPECT_EQ(ps->psModulation, nullptr);
        EXPECT_EQ(ps->psPostproc, nullptr);
        // No microphone: nobody talks, the receive path runs.
        std::vector<float> hyd(kTelR, 0.25f), proj(kTelR), lsp(kTelR);
        T_FLOAT* pHyd = hyd.data();
        T_FLOAT* pProj = proj.data();
        T_FLOAT* pLsp = lsp.data();
        TovixAlgCoreUnderwaterTelephonyProcess(ps, &pHyd, nullptr, &pProj, &pLsp);
        EXPECT_EQ(ps->bMicPathActive, 0);
        EXPECT_EQ(ps->bHydPathActive, 1);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(ps), 0);
        ps = nullptr;
    }
    ps = TovixAlgCoreUnderwaterTelephonyInit(psRoot, psRootProfiler, 0, kTelFs, 1, 1, 1, 1, kTelN);
    EXPECT_EQ(ps, nullptr);
}

// The band mask: bins round(f / df) (halves away from zero) inclusive;
// low >= high blocks all silently; a high cut-off beyond the last bin passes
// everything with a warning.  Process = input x mask, bin by bin.
TEST_F(UnderwaterTelephonyTest, BandpassMaskFollowsTheCutOffs)
{
    struct Case
    {
        const char* pcWhat;
        const char* pcKeys;
        int N;
        int iFrom, iTo;  // passed bins, inclusive (iFrom > iTo: none)
        bool bWarning;
    };
    const Case cases[] = {
        {"defaults 0 .. 3100 Hz, df 187.5", "", 256, 0, 17, false},
        {"halves away from zero, df 500", "BpLowCutOffFrequency=250\nBpHighCutOffFrequency=750\n", 96, 1, 2, false},
        {"low at the high cut-off blocks all", "BpLowCutOffFrequency=3000\nBpHighCutOffFrequency=3000\n", 256, 1, 0,
         false},
        {"high at the last bin", "BpHighCutOffFrequency=24000\n", 256, 0, 128, false},
        {"high beyond the last bin passes all", "BpHighCutOffFrequency=24500\n", 256, 0, 128, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcWhat);
        writeConfigFile("telephony_bandpass_case.ini", c.pcKeys);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("telephony_bandpass_case.ini");
        MessageCapture capture;
        tTovixAlgCoreUnderwaterTelephonyBandpass* psBp =
            TovixAlgCoreUnderwaterTelephonyBandpassInit(psRoot, psRootProfiler, psList, "Bp", kTelR, kTelFs, c.N, 2);
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        ASSERT_NE(psBp, nullptr);
        EXPECT_EQ(capture.contains("Bandpass disabled", TOVIX_MESSAGE_WARNING), c.bWarning);
        const int K = c.N / 2 + 1;
        std::vector<tTovixAlgCoreComplex> in0(K), in1(K), out0(K), out1(K);
        for (int k = 0; k < K; k++)
        {
            in0[k] = {float(k + 1), -0.5f * float(k)};
            in1[k] = {-2.0f, float(k) * 0.25f};
        }
        tTovixAlgCoreComplex* ppIn[] = {in0.data(), in1.data()};
        tTovixAlgCoreComplex* ppOut[] = {out0.data(), out1.data()};
        TovixAlgCoreUnderwaterTelephonyBandpassProcess(psBp, ppIn, ppOut);
        for (int k = 0; k < K; k++)
        {
            const bool bPass = k >= c.iFrom && k <= c.iTo;
            EXPECT_EQ(psBp->pfBp[k], bPass ? 1.0f : 0.0f) << "bin " << k;
            EXPECT_EQ(out0[k].re, bPass ? in0[k].re : 0.0f) << "bin " << k;
            EXPECT_EQ(out1[k].im, bPass ? in1[k].im : 0.0f) << "bin " << k;
        }
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyBandpassFree(psBp), 0);
        std::remove((m_folder + "telephony_bandpass_case.ini").c_str());
    }
}

// The receive path's band limit: with the hydrophone bandpass (default
// 0 .. 3100 Hz) a 9 kHz hydrophone tone is blocked; with HydroBandpassActive
// off it passes (shifts off, test mode).
TEST_F(UnderwaterTelephonyTest, HydrophoneBandpassFollowsItsSwitch)
{
    ASSERT_NE(start("TestmodeActive=1\nDemodulatorEnabled=0\nModulatorEnabled=0\nNeleEnabled=0\n", 1, 1, 1, 2),
              nullptr);
    ASSERT_NE(ps->ppsUnderwaterTelephonyBpHyd[1], nullptr);
    for (int iActive = 1; iActive >= 0; iActive--)
    {
        SCOPED_TRACE(iActive);
        ps->HydroBandpassActive = T_BOOL(iActive);
        std::vector<float> mic(kTelR, 0.0f), hyd(kTelR), proj(kTelR), lsp0(kTelR), lsp1(kTelR), lspAll;
        for (int f = 0; f < 40; f++)
        {
            for (int n = 0; n < kTelR; n++)
                hyd[n] = float(0.5 * std::sin(2.0 * kTelPi * 9000.0 * double(f * kTelR + n) / kTelFs));
            T_FLOAT* pMic = mic.data();
            T_FLOAT* pHyd = hyd.data();
            T_FLOAT* pProj = proj.data();
            T_FLOAT* ppLsp[] = {lsp0.data(), lsp1.data()};
            TovixAlgCoreUnderwaterTelephonyProcess(ps, &pHyd, &pMic, &pProj, ppLsp);
            EXPECT_EQ(ps->ppsUnderwaterTelephonyBpHyd[0]->bActive, iActive);
            EXPECT_EQ(lsp0, lsp1);
            if (f >= 20)
                lspAll.insert(lspAll.end(), lsp0.begin(), lsp0.end());
        }
        const double dLevelDb = 20.0 * std::log10(telFitTone(lspAll, 9000.0).dAmplitude / 0.5 + 1e-12);
        if (iActive)
            EXPECT_LT(dLevelDb, -60.0);
        else
            EXPECT_NEAR(dLevelDb, 0.0, 0.1);
    }
}

}  // namespace
