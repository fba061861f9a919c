// ICC microphone calibration: closed-form settling and its guards.
#include "speechenh_fixture.h"

#include <cmath>
#include <random>

#include "core/runtime/config.h"
#include "core/speechenh/icc/calibration.h"

namespace
{

// Two microphones in white noise, the second 3 dB louder.  The group mean
// of the noise levels is (1 + 10^(3/20)) / 2 of the first microphone's, so
// the factors settle at 20 log10 of mean / N_j: +1.629 dB and -1.371 dB
// (closed form).  At 10 dB/s they get there well within 3 s; the mean over
// the subbands is checked within 0.3 dB (the per-bin noise estimates
// fluctuate), and every factor stays within +-10 dB.  They start at 1.
TEST_F(SpeechenhTest, CalibrationSettlesAtTheGroupMeanOverEachMicrophone)
{
    const int K = 129, R = 64, T = 750;  // 3 s at 16 kHz / 64
    tTovixAlgCoreSpeechenhIccSiganaResults sResults{};
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccCalibration* ps = TovixAlgCoreSpeechenhIccCalibrationInit(
        psRoot, psRootProfiler, nullptr, &sResults, 2, 16000.0f, R, K, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Microphone signal analysis disabled. Microphone calibration will assume that all "
                                  "microphones are ok.",
                                  2));
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < K; ++k)
            ASSERT_EQ(sResults.ppfCalibrationFactor[j][k], 1.0f);
    TovixAlgCoreSpeechenhIccCalibrationReset(ps);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    TestRows<tTovixAlgCoreComplex> spectra(2, K);
    const float fMismatch = std::pow(10.0f, 3.0f / 20.0f);
    for (int t = 0; t < T; ++t)
    {
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < K; ++k)
                spectra.data[j][k] = {dist(gen) * (j == 1 ? fMismatch : 1.0f), dist(gen) * (j == 1 ? fMismatch : 1.0f)};
        TovixAlgCoreSpeechenhIccCalibrationProcess(ps, spectra.ptr(), nullptr);
    }
    const double dExpected[2] = {20.0 * std::log10((1.0 + fMismatch) / 2.0),
                                 20.0 * std::log10((1.0 + fMismatch) / 2.0 / fMismatch)};
    for (int j = 0; j < 2; ++j)
    {
        double dSum = 0.0;
        for (int k = 0; k < K; ++k)
        {
            const double dDb = 20.0 * std::log10(sResults.ppfCalibrationFactor[j][k]);
            ASSERT_LE(std::fabs(dDb), 10.0 + 1e-4);
            dSum += dDb;
        }
        EXPECT_NEAR(dSum / K, dExpected[j], 0.3) << "microphone " << j;
    }
    EXPECT_NEAR(dExpected[0], 1.63, 0.005);
    EXPECT_NEAR(dExpected[1], -1.37, 0.005);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCalibrationFree(ps), 0);
}

// Group settings that would index outside the groups are replaced, with
// the warning naming the value used.
TEST_F(SpeechenhTest, CalibrationGroupIndicesAreChecked)
{
    writeConfigFile("speechenh_icc.ini",
                    "PreProcCalibrationNumReferenceGroups = 0\r\nPreProcCalibrationGroupMicrophone0 = 3\r\n"
                    "PreProcCalibrationGroupMicrophone1 = -2\r\n");
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreSpeechenhIccSiganaResults sResults{};
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccCalibration* ps = TovixAlgCoreSpeechenhIccCalibrationInit(
        psRoot, psRootProfiler, psConfig, &sResults, 2, 16000.0f, 64, 33, 0);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumReferenceGroups, 1);
    EXPECT_EQ(ps->piRefGroupForMic[0], 0);
    EXPECT_EQ(ps->piRefGroupForMic[1], 0);
    EXPECT_TRUE(messages.contains("ICC PreProc Calibration: Microphone 0 assigned to reference group 3, but there are "
                                  "only 1 groups. Reset to group 0",
                                  2))
        << messages.dump();
    EXPECT_TRUE(messages.contains("ICC PreProc Calibration: Microphone 1 assigned to reference group -2", 2));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCalibrationFree(ps), 0);
}

}  // namespace
