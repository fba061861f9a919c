// ME control branch: the children its switches create (also without a
// file), the two paths frame by frame, and the whole loop through the ME top
// with a simulated sensor: carrier + g * compensation + sidebands that
// depend on the DC value, with the carrier compensation started by Adjust
// and the analog gain control switched on at the lock.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro.h"
#include "core/medsigpro/mesigpro_control.h"
#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"
#include "mesigpro_control_support.h"

namespace mesigpro_control_tests
{

typedef tTovixAlgCoreMedsigproMesigproControl tControl;

const int kCtF = 64;
const float kCtFs = 22050.0f;
const int kCtFft = 1024;
const int kCtBins = kCtFft / 2 + 1;

class MeControlTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlFree(ps), 0);
        }
        CoreRootTest::TearDown();
    }
    // M ME channels, C compensation channels; ini: the file's text (null:
    // no file, no list).
    tControl* make(int M, int C, const char* pcIni)
    {
        tTovixAlgCoreConfig* psList = nullptr;
        if (pcIni != nullptr)
        {
            writeConfigFile("medsigpro_mesigpro.ini", pcIni);
            psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
        }
        ps = TovixAlgCoreMedsigproMesigproControlInit(psRoot, psRootProfiler, psList, kCtF, kCtF, kCtFs, kCtFs, M, C,
                                                      kCtFft, kCtBins);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
    tControl* ps = nullptr;
};

// Without a file: every child exists, the branch and the carrier
// compensation are inactive, everything else active; the counts' defaults.
TEST_F(MeControlTest, WithoutAFileEveryChildExistsAndTheBranchIsInactive)
{
    ASSERT_NE(make(3, 2, nullptr), nullptr);
    EXPECT_EQ(ps->bActive, 0);
    ASSERT_NE(ps->psCarcan, nullptr);
    ASSERT_NE(ps->psDcantifield, nullptr);
    ASSERT_NE(ps->psAnaFB, nullptr);
    ASSERT_NE(ps->psAnaFBDc, nullptr);
    ASSERT_NE(ps->psSigsel, nullptr);
    ASSERT_NE(ps->psSigselAna, nullptr);
    ASSERT_NE(ps->psSigselAnaDc, nullptr);
    EXPECT_EQ(ps->psCarcan->bActive, 0);
    EXPECT_EQ(ps->psDcantifield->bActive, 1);
    EXPECT_EQ(ps->psAnaFB->bActive, 1);
    EXPECT_EQ(ps->psAnaFBDc->bActive, 1);
    EXPECT_EQ(ps->psSigsel->bActive, 1);
    EXPECT_EQ(ps->psSigselAna->bActive, 1);
    EXPECT_EQ(ps->psSigselAnaDc->bActive, 1);
    EXPECT_EQ(ps->iNumChannelsAna, 3);
    EXPECT_EQ(ps->iNumChannelsDcAna, 2);
    EXPECT_EQ(ps->iFftOrderHigh, 32768);
    EXPECT_EQ(ps->iNumSubbandsDc, 16385);
    EXPECT_EQ(ps->psCarcan->iNumChannels, 2);
    EXPECT_EQ(ps->psCarcan->iNumChannelsAna, 3);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psCarcan->psMemManagement), "ControlCarcan");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psDcantifield->psMemManagement), "DCantifield");
    EXPECT_EQ(ps->psDcantifield->iNumChannels, 2);
    EXPECT_EQ(ps->psDcantifield->iFftOrder, 32768);
}

// The switches and counts of the file, with the reader's and the init's
// messages for values outside their ranges.
TEST_F(MeControlTest, SwitchesAndCountsTable)
{
    struct Case
    {
        const char* pcIni;
        bool bCarcan, bSigsel, bSigselAna, bAnaFB;
        int iAna, iDc, iHigh;
        T_BOOL bFbActive, bFbDcActive;
        const char* pcMessage;
    };
    const Case cases[] = {
        {"ControlbActive = 1\n", true, true, true, true, 3, 2, 32768, 1, 1, nullptr},
        {"ControlbCarcanEnabled = 0\nControlbSigselEnabled = 0\n", false, false, true, true, 3, 2, 32768, 1, 1,
         nullptr},
        {"ControlbSigselAnaEnabled = 0\nControlbAnaFBEnabled = 0\n", true, true, false, false, 3, 2, 32768, 1, 1,
         nullptr},
        {"ControliNumChannelsAna = 1\nControliNumChannelsDcAna = 4\nControliFftOrderHigh = 2048\n", true, true, true,
         true, 1, 4, 2048, 1, 1, nullptr},
        {"ControlAnaFBbActive = 0\nControlAnaFBDcbActive = false\n", true, true, true, true, 3, 2, 32768, 0, 0,
         nullptr},
        {"ControliFftOrderHigh = 1000\n", true, true, true, true, 3, 2, 32768, 1, 1, "is no power of two"},
        {"ControliNumChannelsAna = -1\n", true, true, true, true, 3, 2, 32768, 1, 1, "out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        MessageCapture capture;
        ASSERT_NE(make(3, 1, c.pcIni), nullptr);
        EXPECT_EQ(ps->psCarcan != nullptr, c.bCarcan);
        EXPECT_EQ(ps->psSigsel != nullptr, c.bSigsel);
        EXPECT_EQ(ps->psSigselAna != nullptr, c.bSigselAna);
        EXPECT_EQ(ps->psAnaFB != nullptr, c.bAnaFB);
        EXPECT_EQ(ps->iNumChannelsAna, c.iAna);
        EXPECT_EQ(ps->iNumChannelsDcAna, c.iDc);
        EXPECT_EQ(ps->iFftOrderHigh, c.iHigh);
        EXPECT_EQ(ps->psDcantifield->iNumChannels, c.iDc);
        if (ps->psAnaFB != nullptr)
        {
            EXPECT_EQ(ps->psAnaFB->bActive, c.bFbActive);
        }
        EXPECT_EQ(ps->psAnaFBDc->bActive, c.bFbDcActive);
        if (c.pcMessage != nullptr)
        {
            EXPECT_EQ(capture.count(c.pcMessage, TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlFree(ps), 0);
        ps = nullptr;
    }
}

// One frame through both paths: the selections copy the channels, the
// filterbanks put a bin-centred sine into its bin, the complex selection
// passes the spectrum through unchanged, the carrier compensation reads
// it, and the DC anti-field control writes the generator's DC record.
// Without the selection to analysis the filterbank transforms zeros.
TEST_F(MeControlTest, BothPathsCarryTheFrame)
{
    for (const bool bSelection : {true, false})
    {
        SCOPED_TRACE(bSelection);
        const std::string ini = std::string("ControliFftOrderHigh = 4096\nControlCarcanpiErrorMEChannelCh0 = 1\n"
                                            "ControlCarcanpiCenterSubbandCh0 = 40\n") +
                                (bSelection ? "" : "ControlbSigselAnaEnabled = 0\n");
        ASSERT_NE(make(2, 1, ini.c_str()), nullptr);
        ps->psCarcan->bActive = 1;
        ps->psDcantifield->piCostfunctionCarrierBin[0] = 160;
        ps->psDcantifield->pfOffset[1] = 0.375f;
        Rows me(2, kCtF);
        GeneratorRecords gen(1, 2);
        const double w = 2.0 * M_PI * 160.0 / 4096.0;  // bin 40 of 1024, bin 160 of 4096
        for (int k = 0; k < 64; ++k)
        {
            for (int n = 0; n < kCtF; ++n)
            {
                me.data[0][n] = float(0.5 * std::sin(w * (k * kCtF + n)));
                me.data[1][n] = float(2.0 * std::cos(w * (k * kCtF + n)));
            }
            TovixAlgCoreMedsigproMesigproControlProcess(ps, me.rows(), me.rows(), nullptr, &gen.control);
        }
        for (int r = 0; r < 2; ++r)
        {
            EXPECT_EQ(std::vector<float>(ps->ppfToDc[r], ps->ppfToDc[r] + kCtF), me.data[r]);
            int iPeak = 0, iPeakDc = 0;
            for (int b = 0; b < kCtBins; ++b)
                if (std::hypot(ps->ppcSpectrum[r][b].re, ps->ppcSpectrum[r][b].im) >
                    std::hypot(ps->ppcSpectrum[r][iPeak].re, ps->ppcSpectrum[r][iPeak].im))
                    iPeak = b;
            for (int b = 0; b < ps->iNumSubbandsDc; ++b)
                if (std::hypot(ps->ppcToDc[r][b].re, ps->ppcToDc[r][b].im) >
                    std::hypot(ps->ppcToDc[r][iPeakDc].re, ps->ppcToDc[r][iPeakDc].im))
                    iPeakDc = b;
            EXPECT_EQ(iPeakDc, 160);
            if (bSelection)
            {
                EXPECT_EQ(iPeak, 40);
            }
            for (int b = 0; b < kCtBins; ++b)
            {
                ASSERT_EQ(ps->ppcSpectrumToCarcan[r][b].re, ps->ppcSpectrum[r][b].re);
                ASSERT_EQ(ps->ppcSpectrumToCarcan[r][b].im, ps->ppcSpectrum[r][b].im);
                if (!bSelection)
                {
                    // Zeros (the filterbank's guard against denormals
                    // leaves a trace far below the signal).
                    ASSERT_LT(std::hypot(ps->ppcSpectrum[r][b].re, ps->ppcSpectrum[r][b].im), 1e-6);
                }
            }
        }
        // The carrier compensation's error window is bin 40 of channel 1
        // (its single-precision magnitude within 4 ulps of the double one:
        // without the selection the bin holds only the filterbank's guard
        // trace, whose value depends on the frames processed before).
        EXPECT_FLOAT_EQ(ps->psCarcan->ppfSpec[0][0],
                        float(std::hypot(ps->ppcSpectrum[1][40].re, ps->ppcSpectrum[1][40].im)));
        EXPECT_EQ(gen.sineOn[0], 1);
        EXPECT_EQ(gen.sineFreq[0], 860.0f);
        EXPECT_EQ(gen.dcOn, std::vector<T_BOOL>({1, 1}));
        EXPECT_EQ(gen.dcAmp[1], 0.375f);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlFree(ps), 0);
        ps = nullptr;
    }
}

// ------------------------------------------------ through the ME top

std::vector<int>* g_pAgcFlags = nullptr;
void recordAgc(void*, bool bOn)
{
    if (g_pAgcFlags != nullptr)
        g_pAgcFlags->push_back(bOn ? 1 : 0);
}
const TovixAppServiceHooks kAgcHooks = {nullptr, nullptr, nullptr, recordAgc};

// The ME top at FFT 1024, 22.05 kHz, frameshift 64 with the generator (one
// sine, one DC channel) and the control branch.  The simulated sensor puts
// out the carrier A0∠φ0, the compensation sine of the generator's record
// through the coupling g, and two sidebands 16 DC bins (86 Hz) from the
// carrier whose ratio is exp(κ(DC − DC*)), DC being the generator's DC
// value; the values of a frame act in the next one.  After Adjust the
// carrier is down by at least 40 dB within 60 s of simulated time (at the
// optimum within 0.5° and 1 %), the analog gain control turns on at the lock
// and not before, and the sidebands approach balance.
TEST_F(MeControlTest, ThroughTheMeTopTheCarrierGoesDownAndTheGainControlTurnsOnAtLock)
{
    writeConfigFile("medsigpro_mesigpro.ini",
                    "iNumMe = 1\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 1\niFftOrder = 1024\n"
                    "bSignalgeneratorEnabled = 1\nbControlEnabled = 1\n"
                    "SiggeniNumChannelsWaveread = 0\nSiggeniNumChannelsSinegen = 1\nSiggeniNumChannelsNoise = 0\n"
                    "SiggeniNumChannelsDcgen = 1\nSiggeniNumChannelsTriggen = 0\nSiggeniNumChannelsChirpgen = 0\n"
                    "SiggeniNumChannelsColoredNoise = 0\n"
                    "ControlbActive = 1\nControliNumChannelsDcAna = 1\nControliFftOrderHigh = 4096\n"
                    "ControlCarcanbActive = 1\nControlCarcanpiErrorMEChannelCh0 = 0\n"
                    "ControlCarcanpiCenterSubbandCh0 = 40\nControlCarcanpfFrequencyCh0 = 861.328125\n"
                    "ControlCarcanfAmplitudeUpperLimit = 2\n"
                    "DCantifieldpiCostfunctionCarrierBin0 = 160\nDCantifieldpiCostfunctionPilotBin0 = 16\n"
                    "DCantifieldpbActiveControl0 = 1\nDCantifieldfControlI = -60\nDCantifieldfControlP = -200\n");
    tTovixAlgCoreMedsigproMesigpro* psMe =
        TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, kCtF, kCtFs, 1, 0, 0, 1);
    ASSERT_NE(psMe, nullptr);
    ASSERT_NE(psMe->psControl, nullptr);
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan = psMe->psControl->psCarcan;
    ASSERT_NE(psCarcan, nullptr);
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDcaf = psMe->psControl->psDcantifield;
    psDcaf->fSmoothingConstant = 0.05f;
    tTovixAlgCoreCommonSiggenExternalControl* psExt = psMe->psSiggenExternalControl;
    ASSERT_NE(psExt, nullptr);
    ASSERT_NE(psExt->psSingenControl, nullptr);
    ASSERT_NE(psExt->psDcgenControl, nullptr);
    std::vector<int> flags;
    g_pAgcFlags = &flags;
    TovixAppServicesInstall(&kAgcHooks);
    int iHandle = 0;
    TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(psCarcan, &iHandle);

    ASSERT_EQ(TovixAlgCoreMedsigproMesigproReset(psMe), 0);

    const double kDeg = M_PI / 180.0;
    const double A0 = 1.0, phi0 = 37.0, gAbs = 0.8, gDeg = 200.0;
    const double kappa = 2.0, dcStar = 0.3, L = 0.05;
    const double wc = 2.0 * M_PI * 160.0 / 4096.0, wl = 2.0 * M_PI * 144.0 / 4096.0,
                 wu = 2.0 * M_PI * 176.0 / 4096.0;
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 1e-4);  // -80 dB
    Rows me(1, kCtF), none(1, kCtF), out(1, kCtF), mod(1, kCtF);
    const int iFrames = int(60.0 * kCtFs / kCtF);
    // Adjust after one second, with the filterbanks' history filled (the
    // initial error is measured in the second frame after it).
    const int iAdjust = int(kCtFs / kCtF);
    int iLock = -1;
    double a = 0.0, phi = 0.0, dc = 0.0;  // what the generator put out in the last frame
    for (int k = 0; k < iAdjust + iFrames; ++k)
    {
        if (k == iAdjust)
            TovixAlgCoreMedsigproMesigproControlCarcanAdjust(psCarcan);
        const double e = dc - dcStar;
        const double Lu = L * std::exp(kappa * e / 2.0), Ll = L * std::exp(-kappa * e / 2.0);
        for (int n = 0; n < kCtF; ++n)
        {
            const double t = double(k) * kCtF + n;
            me.data[0][n] = float(A0 * std::sin(wc * t + phi0 * kDeg) + gAbs * a * std::sin(wc * t + (phi + gDeg) * kDeg) +
                                  Lu * std::sin(wu * t) + Ll * std::sin(wl * t) + noise(rng));
        }
        TovixAlgCoreMedsigproMesigproProcess(psMe, me.rows(), none.rows(), none.rows(), out.rows(), mod.rows());
        a = psExt->psSingenControl->pbActive[0] ? psExt->psSingenControl->pfAmplitude[0] : 0.0;
        phi = psExt->psSingenControl->pfPhase[0];
        dc = psExt->psDcgenControl->pbActive[0] ? psExt->psDcgenControl->pfAmplitude[0] : 0.0;
        if (iLock < 0 && k > iAdjust + 1 &&
            TovixAlgCoreMedsigproMesigproControlCarcanState(psCarcan, 0) == TOVIX_CARCAN_STATE_LOCK)
            iLock = k;
    }
    TovixAppServicesInstall(nullptr);
    g_pAgcFlags = nullptr;
    ASSERT_GE(iLock, 0) << "no lock within 60 s";
    const double residual = std::abs(std::polar(A0, phi0 * kDeg) + std::polar(gAbs * a, (phi + gDeg) * kDeg));
    double dPhase = std::fmod(phi - (phi0 + 180.0 - gDeg), 360.0);
    dPhase -= 360.0 * std::round(dPhase / 360.0);
    const double ratio = std::exp(kappa * (dc - dcStar));
    std::printf("lock after %.2f s: carrier down %.1f dB (gain %.1f dB), phase %+.3f deg, amplitude %+.3f %%; "
                "sideband ratio %.5f at DC %.5f\n",
                (iLock + 1 - iAdjust) * kCtF / double(kCtFs), 20.0 * std::log10(A0 / residual),
                20.0 * std::log10(double(psCarcan->pfGain[0])), dPhase, 100.0 * (a / (A0 / gAbs) - 1.0), ratio, dc);
    EXPECT_GE(20.0 * std::log10(A0 / residual), 40.0);
    EXPECT_GE(20.0 * std::log10(double(psCarcan->pfGain[0])), 40.0);
    EXPECT_LT(std::fabs(dPhase), 0.5);
    EXPECT_LT(std::fabs(a / (A0 / gAbs) - 1.0), 0.01);
    // Locked (idle) before Adjust, searching from it until the lock.
    ASSERT_EQ(int(flags.size()), iAdjust + iFrames);
    for (int k = 0; k < iAdjust; ++k)
        ASSERT_EQ(flags[k], 1) << k;
    for (int k = iAdjust; k < iLock; ++k)
        ASSERT_EQ(flags[k], 0) << k;
    for (int k = iLock; k < iAdjust + iFrames; ++k)
        ASSERT_EQ(flags[k], 1) << k;
    EXPECT_NEAR(ratio, 1.0, 0.01);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(psMe), 0);
}

// Without the generator the branch exists but never runs (no external
// control); the ME top's init succeeds.
TEST_F(MeControlTest, WithoutTheGeneratorTheBranchNeverRuns)
{
    writeConfigFile("medsigpro_mesigpro.ini", "iNumMe = 1\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 1\n"
                                              "iFftOrder = 1024\nbControlEnabled = 1\nControlbActive = 1\n"
                                              "ControliFftOrderHigh = 2048\n");
    MessageCapture capture;
    tTovixAlgCoreMedsigproMesigpro* psMe =
        TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, kCtF, kCtFs, 1, 0, 0, 1);
    ASSERT_NE(psMe, nullptr);
    EXPECT_EQ(capture.count("Control (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG), 1);
    ASSERT_NE(psMe->psControl, nullptr);
    EXPECT_EQ(psMe->psSiggenExternalControl, nullptr);
    EXPECT_EQ(psMe->psControl->iNumChannelsCarcan, 0);
    Rows me(1, kCtF), none(1, kCtF), out(1, kCtF), mod(1, kCtF);
    me.data[0][3] = 1.0f;
    TovixAlgCoreMedsigproMesigproProcess(psMe, me.rows(), none.rows(), none.rows(), out.rows(), mod.rows());
    EXPECT_EQ(psMe->psControl->ppfToDc[0][3], 0.0f) << "the branch did not run";
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(psMe), 0);
}

}  // namespace mesigpro_control_tests
