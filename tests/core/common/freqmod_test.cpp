// Frequency modulation: the output against the closed form (exact phase
// integrals, no wrapping), the carrier phase after ten seconds, the spectral
// peak of a constant input, the unit count and the power adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/common/freqmod.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "modulation_fixture.h"
#include "test_support.h"

namespace
{

class FreqmodTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonFreqmod* make(const std::string& ini, int iFrameshift = 64, float fs = 44100.0f,
                                     int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonFreqmod* ps =
            TovixAlgCoreCommonFreqmodInit(psRoot, psRootProfiler, psConfig, "Fm", fs, iFrameshift, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Magnitude of the DFT of x at frequency f (Hz), normalised by the length.
double dftMagnitude(const std::vector<float>& x, int iFirst, int iCount, double f, double fs)
{
    std::complex<double> sum = 0.0;
    for (int n = 0; n < iCount; ++n)
        sum += double(x[iFirst + n]) * std::polar(1.0, -2.0 * M_PI * f * n / fs);
    return std::abs(sum) / iCount;
}

}  // namespace

// One second of band-limited input (EEG-like amplitudes, the modulation
// indices of the defaults and others) against the closed form.  The module's
// phases are kept in double; its error is the float output and the float
// smoothing of the magnitude (relative 1e-6 of amplitudes up to 3).
TEST_F(FreqmodTest, OutputMatchesTheClosedForm)
{
    struct Case
    {
        const char* name;
        std::string ini;
    };
    const Case cases[] = {
        {"defaults without power adjustment", "FmPoweradjustActive = false\r\n"},
        {"defaults with power adjustment", "FmPoweradjustOverestimation = 3\r\n"},
        {"three units",
         "FmNumParallelModulations = 3\r\nFmPoweradjustActive = 0\r\nFmModulationFrequency0 = 220\r\n"
         "FmModulationFrequency1 = 1375.5\r\nFmModulationFrequency2 = 3000\r\nFmModulationIndex0 = 50\r\n"
         "FmModulationIndex1 = 2000\r\nFmModulationIndex2 = -300\r\nFmGain0 = -6\r\nFmGain1 = 0\r\nFmGain2 = -20\r\n"},
    };
    const int C = 2, F = 64, iLength = 689 * F;
    std::vector<float> x = noise(C * iLength, 21);
    // A slow signal: the noise through a one-pole low-pass, amplitude about 0.3.
    for (int c = 0; c < C; ++c)
    {
        float s = 0.0f;
        for (int n = 0; n < iLength; ++n)
            x[c * iLength + n] = s = 0.99f * s + 0.05f * x[c * iLength + n];
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonFreqmod* ps = make(c.ini, F);
        ASSERT_NE(ps, nullptr);
        std::vector<double> args = {44100.0,
                                    double(C),
                                    double(ps->iNumParallelModulations),
                                    double(ps->bPoweradjustActive),
                                    double(ps->fPoweradjustSmoothing),
                                    double(ps->fPoweradjustOverestimation)};
        for (int k = 0; k < ps->iNumParallelModulations; ++k)
        {
            args.push_back(ps->pfModulationFrequency[k]);
            args.push_back(ps->piModulationIndex[k]);
            args.push_back(ps->pfGain[k]);
        }
        const std::vector<float> y =
            processInFrames(x, C, F, [&](float** pp) { TovixAlgCoreCommonFreqmodProcess(ps, pp); });
        const std::vector<double> ref = runModulationReference("freqmod", std::vector<double>(x.begin(), x.end()), args);
        ASSERT_EQ(ref.size(), y.size());
        double dMax = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            dMax = std::max(dMax, std::fabs(double(y[i]) - ref[i]));
        EXPECT_LT(dMax, 2e-5);
        EXPECT_EQ(TovixAlgCoreCommonFreqmodFree(ps), 0);
    }
}

// Zero input without power adjustment: the two default carriers, 2 cos(2 pi
// 500 t).  After ten seconds the phase is still right to 1e-3 rad, so the
// output lies within 2 * 1e-3 of the closed form (plus the float output).
TEST_F(FreqmodTest, ZeroInputGivesTheCarriersWithExactPhaseAfterTenSeconds)
{
    const int F = 64;
    tTovixAlgCoreCommonFreqmod* ps = make("FmPoweradjustActive = false\r\n", F, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    Frames f(1, F);
    const int iFrames = 441000 / F + 10;
    double dMax = 0.0;
    for (int k = 0; k < iFrames; ++k)
    {
        for (int n = 0; n < F; ++n)
            f.data[0][n] = 0.0f;
        TovixAlgCoreCommonFreqmodProcess(ps, f.ptr());
        for (int n = 0; n < F; ++n)
        {
            const double t = double(k * F + n + 1) / 44100.0;
            const double dErr = std::fabs(f.data[0][n] - 2.0 * std::cos(2.0 * M_PI * 500.0 * t));
            if (k >= iFrames - 20)
                dMax = std::max(dMax, dErr);
            else
                ASSERT_LT(dErr, 2e-3 + 1e-6) << k;
        }
    }
    EXPECT_LT(dMax, 2e-3 + 1e-6);
    // Power adjustment on: the smoothed magnitude of silence is 0.
    tTovixAlgCoreCommonFreqmod* psOn = make("", F, 44100.0f, 1);
    for (int n = 0; n < F; ++n)
        f.data[0][n] = 0.0f;
    TovixAlgCoreCommonFreqmodProcess(psOn, f.ptr());
    for (float v : f.data[0])
        EXPECT_EQ(v, 0.0f);
    TovixAlgCoreCommonFreqmodFree(psOn);
    TovixAlgCoreCommonFreqmodFree(ps);
}

// A constant 0.1 with index 1000 moves the tone to 600 Hz: over one second
// (1 Hz resolution) the 600 Hz bin holds the whole amplitude, its neighbours
// and 500 Hz next to nothing.
TEST_F(FreqmodTest, ConstantInputShiftsTheToneByIndexTimesInput)
{
    const int F = 100;
    tTovixAlgCoreCommonFreqmod* ps = make("FmPoweradjustActive = 0\r\nFmNumParallelModulations = 1\r\n", F, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    std::vector<float> x(44100, 0.1f);
    const std::vector<float> y = processInFrames(x, 1, F, [&](float** pp) { TovixAlgCoreCommonFreqmodProcess(ps, pp); });
    const int iCount = 44100;
    EXPECT_NEAR(dftMagnitude(y, 0, iCount, 600.0, 44100.0), 0.5, 1e-3);
    for (double f : {599.0, 601.0, 500.0})
        EXPECT_LT(dftMagnitude(y, 0, iCount, f, 44100.0), 1e-3) << f;
    TovixAlgCoreCommonFreqmodFree(ps);
}

TEST_F(FreqmodTest, UnitCountsAndConversions)
{
    struct Case
    {
        const char* ini;
        int K;
        int iWarnings;
    };
    const Case cases[] = {
        {"FmNumParallelModulations = 0\r\n", 0, 0},
        {"FmNumParallelModulations = -3\r\n", 0, 1},
        {"FmNumParallelModulations = 4\r\n", 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture capture;
        tTovixAlgCoreCommonFreqmod* ps = make(std::string(c.ini) + "FmPoweradjustActive = 0\r\n", 64, 44100.0f, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumParallelModulations, c.K);
        EXPECT_EQ(capture.count("negative number of modulation units", TOVIX_MESSAGE_WARNING), c.iWarnings);
        Frames f(2, 64);
        for (int n = 0; n < 64; ++n)
            f.data[0][n] = f.data[1][n] = 0.3f;
        TovixAlgCoreCommonFreqmodProcess(ps, f.ptr());
        for (int n = 0; c.K == 0 && n < 64; ++n)
            EXPECT_EQ(f.data[0][n], 0.0f);
        for (int k = 0; k < c.K; ++k)
        {
            EXPECT_EQ(ps->pfModulationFrequency[k], 500.0f);
            EXPECT_EQ(ps->piModulationIndex[k], 1000);
            EXPECT_EQ(ps->pfGain[k], 1.0f);
        }
        TovixAlgCoreCommonFreqmodFree(ps);
    }
    // Overestimation 6 dB is a factor of about 2; smoothing 100 dB/s per
    // sample at 44.1 kHz is 1 - 10^(-100 / (20 * 44100)) to float precision,
    // and converts back to 100 dB/s.
    tTovixAlgCoreCommonFreqmod* ps = make("FmPoweradjustOverestimation = 6\r\nFmGain1 = -6\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(ps->fPoweradjustOverestimation, std::pow(10.0, 6.0 / 20.0), 1e-6);
    EXPECT_NEAR(ps->pfGain[1], 0.501187, 1e-6);
    EXPECT_NEAR(ps->fPoweradjustSmoothing, 1.0 - std::pow(10.0, -100.0 / (20.0 * 44100.0)), 1e-10);
    EXPECT_NEAR(TovixAlgCoreCommonFreqmodRateFromSmoothing(ps->fPoweradjustSmoothing, 44100.0f), 100.0, 1e-4);
    TovixAlgCoreCommonFreqmodFree(ps);
}

TEST_F(FreqmodTest, ResetRestartsCarriersAndSmoothing)
{
    tTovixAlgCoreCommonFreqmod* ps = make("", 64, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> x = noise(20 * 64, 6);
    const std::vector<float> y1 = processInFrames(x, 1, 64, [&](float** pp) { TovixAlgCoreCommonFreqmodProcess(ps, pp); });
    EXPECT_GT(ps->pfSmoothedEegInput[0], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonFreqmodReset(ps), 0);
    EXPECT_EQ(ps->pfSmoothedEegInput[0], 0.0f);
    const std::vector<float> y2 = processInFrames(x, 1, 64, [&](float** pp) { TovixAlgCoreCommonFreqmodProcess(ps, pp); });
    EXPECT_EQ(y1, y2);
    TovixAlgCoreCommonFreqmodFree(ps);
}
