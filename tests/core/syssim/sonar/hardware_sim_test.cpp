// Hardware simulation of the sonar simulation: both sides through the
// filterbanks against the delayed, scaled input; the scale of the spectra
// between the filterbanks; a peak voltage of 0 that mutes; the side keys;
// refused set-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "core/syssim/sonar/system.h"
#include "sonar_channel_fixture.h"

namespace core_syssim_sonar_hardware_sim_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarHardwareSim tHw;
typedef tTovixAlgCoreSyssimSonarSystem tSys;

const float kFs = 250000.0f;
const int kShift = 512;
const int kFft = 1024;
const float kSize[3] = {500.0f, 400.0f, 300.0f};

class HardwareSimTest : public SonarChannelTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareSimFree(psHw), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(psSys), 0);
        TovixAlgCoreConfigFree(psList);
        psHw = nullptr;
        psSys = nullptr;
        psList = nullptr;
        SonarChannelTest::TearDown();
    }
    // Next case of a table: everything freed and checked, a fresh root.
    void restart()
    {
        TearDown();
        SetUp();
    }
    // System with flat curves vTx, vRx and one hardware side (iDirection 1:
    // wet to dry over 3 hydrophones, 0: dry to wet over 2 projectors).
    void make(int iDirection, double vTx, double vRx, const std::string& extra)
    {
        psList = loadConfig(curveKeys(kFs, kFft, vTx, vRx) + extra);
        psSys = TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, psList, "Sys", "System", "SonarSim", kShift,
                                                  kFs, kFft, 3, 2, kSize);
        ASSERT_NE(psSys, nullptr);
        psHw = TovixAlgCoreSyssimSonarHardwareSimInit(
            psRoot, psRootProfiler, psList, iDirection == 1 ? "HardwareSimWetToDry" : "HardwareSimDryToWet",
            "Hardware simulation", "SonarSim", kShift, kFs, kFft, 3, 2, iDirection, psSys);
        ASSERT_NE(psHw, nullptr);
    }
    // Runs the frames of a noise input per channel; returns the outputs.
    std::vector<std::vector<float>> run(int iFrames, std::vector<std::vector<float>>* pIn)
    {
        const int C = psHw->iNumChannels;
        std::vector<std::vector<float>> out(static_cast<size_t>(C));
        pIn->clear();
        for (int c = 0; c < C; ++c)
            pIn->push_back(gaussian(iFrames * kShift, 11u + static_cast<unsigned>(c)));
        std::vector<float> inFrame(static_cast<size_t>(C * kShift)), outFrame(static_cast<size_t>(C * kShift));
        std::vector<float*> inRows, outRows;
        for (int c = 0; c < C; ++c)
        {
            inRows.push_back(&inFrame[static_cast<size_t>(c * kShift)]);
            outRows.push_back(&outFrame[static_cast<size_t>(c * kShift)]);
        }
        for (int f = 0; f < iFrames; ++f)
        {
            for (int c = 0; c < C; ++c)
                std::copy_n(&(*pIn)[static_cast<size_t>(c)][static_cast<size_t>(f * kShift)], kShift, inRows[c]);
            TovixAlgCoreSyssimSonarHardwareSimProcess(psHw, inRows.data(), outRows.data());
            for (int c = 0; c < C; ++c)
                out[static_cast<size_t>(c)].insert(out[static_cast<size_t>(c)].end(), outRows[c], outRows[c] + kShift);
        }
        return out;
    }

    tTovixAlgCoreConfig* psList = nullptr;
    tSys* psSys = nullptr;
    tHw* psHw = nullptr;
};

// Each side with flat curves: the output is the input delayed by the
// filterbank pair's latency (N - R samples), scaled by the side's factor.
// Identity (curve 1, 0 dB, 1 V) and two scaled set-ups per side; SNR >= 50 dB
// after the first two frames (the filterbanks' start-up).
TEST_F(HardwareSimTest, OutputIsTheDelayedScaledInput)
{
    struct Case
    {
        int iDirection;
        double vTx, vRx, gainDb, volt;
        double factor;
    };
    const Case cases[] = {
        {0, 1.0, 1.0, 0.0, 1.0, 1.0},
        {1, 1.0, 1.0, 0.0, 1.0, 1.0},
        {0, 2.5, 1.0, 20.0, 3.0, 2.5 * 10.0 * 3.0},
        {1, 1.0, 0.5, 6.0, 4.0, 0.5 * std::pow(10.0, 0.3) / 4.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iDirection);
        SCOPED_TRACE(c.gainDb);
        const char* pcSide = c.iDirection == 1 ? "SonarSimHardwareSimWetToDryWetToDry" : "SonarSimHardwareSimDryToWetDryToWet";
        char pcKeys[256];
        std::snprintf(pcKeys, sizeof(pcKeys), "%sCurrentGain[dB] = %g\n%sCurrentpeakvoltage[V] = %g\n", pcSide,
                      c.gainDb, pcSide, c.volt);
        make(c.iDirection, c.vTx, c.vRx, pcKeys);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::vector<float>> in;
        const int iFrames = 40;
        const std::vector<std::vector<float>> out = run(iFrames, &in);
        const size_t D = kFft - kShift;
        for (size_t ch = 0; ch < out.size(); ++ch)
        {
            std::vector<float> delayed(out[ch].size(), 0.0f);
            for (size_t i = D; i < delayed.size(); ++i)
                delayed[i] = in[ch][i - D];
            const double snr = snrDb(out[ch], delayed, c.factor, 2 * kShift, out[ch].size());
            EXPECT_GE(snr, 50.0) << "channel " << ch;
            if (ch == 0)
                std::printf("direction %d, factor %g: SNR %.1f dB\n", c.iDirection, c.factor, snr);
        }
        restart();
    }
}

// Between the filterbanks: dry to wet at 0 dB, 18 V and the constant
// transmitting sensitivity 2.4e7 scales every bin by 4.32e8; wet to dry at
// 20 dB and 3.5 V by S_rx * 10 / 3.5; a gain above the maximum is used
// unchanged.  Relative error 1e-6.
TEST_F(HardwareSimTest, SpectraAreScaledExactly)
{
    struct Case
    {
        int iDirection;
        double gainDb, volt, maxGain;
        double curve, expected;
    };
    const Case cases[] = {
        {0, 0.0, 18.0, 100.0, 2.4e7, 4.32e8},
        {1, 20.0, 3.5, 1000.0, 1.25e-10, 1.25e-10 * 10.0 / 3.5},
        {0, 40.0, 2.0, 10.0, 3.0, 3.0 * 100.0 * 2.0},  // above "MaxGain[dB]"
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const char* pcSide = c.iDirection == 1 ? "SonarSimHardwareSimWetToDryWetToDry" : "SonarSimHardwareSimDryToWetDryToWet";
        char pcKeys[320];
        std::snprintf(pcKeys, sizeof(pcKeys), "%sCurrentGain[dB] = %g\n%sCurrentpeakvoltage[V] = %g\n%sMaxGain[dB] = %g\n",
                      pcSide, c.gainDb, pcSide, c.volt, pcSide, c.maxGain);
        make(c.iDirection, c.curve, c.curve, pcKeys);
        ASSERT_FALSE(HasFatalFailure());
        const int C = psHw->iNumChannels, B = psHw->iNumBins;
        for (int ch = 0; ch < C; ++ch)
            for (int k = 0; k < B; ++k)
                psHw->ppcHardwareSimInAndOut[ch][k] = {1.0f + 0.001f * static_cast<float>(k), -0.5f + ch};
        if (c.iDirection == 1)
            TovixAlgCoreSyssimSonarWetToDryProcess(psHw->psWetToDry, psHw->ppcHardwareSimInAndOut);
        else
            TovixAlgCoreSyssimSonarDryToWetProcess(psHw->psDryToWet, psHw->ppcHardwareSimInAndOut);
        for (int ch = 0; ch < C; ++ch)
            for (int k = 0; k < B; ++k)
            {
                const double re = (1.0 + 0.001 * k) * c.expected;
                const double im = (-0.5 + ch) * c.expected;
                ASSERT_NEAR(psHw->ppcHardwareSimInAndOut[ch][k].re, re, 1e-6 * std::fabs(re)) << ch << " " << k;
                ASSERT_NEAR(psHw->ppcHardwareSimInAndOut[ch][k].im, im, 1e-6 * std::fabs(im)) << ch << " " << k;
            }
        restart();
    }
}

// A peak voltage of 0 on the wet-to-dry side (the tab's dial reaches it
// while frames run) mutes the side instead of dividing by it: every output
// sample is finite and at the filterbank's floor.
TEST_F(HardwareSimTest, ZeroPeakVoltageMutes)
{
    make(1, 1.0, 1.0, "");
    ASSERT_FALSE(HasFatalFailure());
    psHw->psWetToDry->fCurrentPeakVoltage = 0.0f;
    std::vector<std::vector<float>> in;
    const std::vector<std::vector<float>> out = run(6, &in);
    for (const std::vector<float>& row : out)
        for (float v : row)
        {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_LE(std::fabs(v), 1e-9f);
        }
    EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareScale(TOVIX_SONAR_HARDWARE_WET_TO_DRY, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareScale(TOVIX_SONAR_HARDWARE_DRY_TO_WET, 0.0f, 0.0f), 0.0f);
}

// Defaults of each side, the keys under the composed prefixes, and a
// negative peak voltage refused (the default stays, with the reader's
// warning).
TEST_F(HardwareSimTest, SideDefaultsAndKeys)
{
    make(0, 1.0, 1.0, "");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(psHw->psDryToWet, nullptr);
    EXPECT_EQ(psHw->psWetToDry, nullptr);
    EXPECT_EQ(psHw->iHardwareSimMode, TOVIX_SONAR_HARDWARE_DRY_TO_WET);
    EXPECT_EQ(psHw->iNumChannels, 2);
    EXPECT_EQ(psHw->psDryToWet->fMaxGain, 100.0f);
    EXPECT_EQ(psHw->psDryToWet->fCurrentGain, 1.0f);
    EXPECT_EQ(psHw->psDryToWet->fMaxPeakVoltage, 48.0f);
    EXPECT_EQ(psHw->psDryToWet->fCurrentPeakVoltage, 18.0f);
    EXPECT_EQ(psHw->psDryToWet->fBinWidth, kFs / kFft);
    restart();
    MessageCapture messages;
    make(1, 1.0, 1.0,
         "SonarSimHardwareSimWetToDryWetToDryMaxGain[dB] = 55\nSonarSimHardwareSimWetToDryWetToDryMaxpeakvoltage[V] = 9\n"
         "SonarSimHardwareSimWetToDryWetToDryCurrentpeakvoltage[V] = -2\n"
         "SonarSimHardwareSimWetToDryMaxGain[dB] = 77\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(psHw->psWetToDry, nullptr);
    EXPECT_EQ(psHw->iHardwareSimMode, TOVIX_SONAR_HARDWARE_WET_TO_DRY);
    EXPECT_EQ(psHw->iNumChannels, 3);
    EXPECT_EQ(psHw->psWetToDry->fMaxGain, 55.0f);
    EXPECT_EQ(psHw->psWetToDry->fMaxPeakVoltage, 9.0f);
    EXPECT_EQ(psHw->psWetToDry->fCurrentPeakVoltage, 3.5f);
    EXPECT_EQ(psHw->psWetToDry->fCurrentGain, 1.0f);
    EXPECT_TRUE(messages.contains("Currentpeakvoltage[V]", 2)) << messages.dump();
}

// Refused: a direction other than 0 and 1 (no message of its own), an FFT
// shorter than two frames, a system made for another FFT length.
TEST_F(HardwareSimTest, UnusableSetUpsAreRefused)
{
    make(0, 1.0, 1.0, "");
    ASSERT_FALSE(HasFatalFailure());
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareSimInit(psRoot, psRootProfiler, nullptr, "HardwareSimX", "x", "SonarSim",
                                                     kShift, kFs, kFft, 3, 2, 2, psSys),
              nullptr);
    EXPECT_EQ(messages.count("", -1), 0);
    EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareSimInit(psRoot, psRootProfiler, nullptr, "HardwareSimX", "x", "SonarSim",
                                                     kShift, kFs, kShift, 3, 2, 1, psSys),
              nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareSimInit(psRoot, psRootProfiler, nullptr, "HardwareSimX", "x", "SonarSim",
                                                     kShift, kFs, 2 * kFft, 3, 2, 1, psSys),
              nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarHardwareSimInit(psRoot, psRootProfiler, nullptr, "HardwareSimX", "x", "SonarSim",
                                                     kShift, kFs, kFft, 9, 2, 1, psSys),
              nullptr);
    EXPECT_EQ(messages.count("", 3), 3) << messages.dump();
}

}  // namespace

}  // namespace core_syssim_sonar_hardware_sim_test
