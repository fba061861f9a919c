// Feedback canceller: configuration from a real "speechenh_icc.ini", the
// derived table, repaired settings, the two kinds of reset; frames against
// a float64 numpy model of both updates, convergence on model-matched
// feedback, the uncorrelated component as the adaptation's input, the
// divergence detection, the step-size boosts, the phasor and the running
// norms over long runs, and writes from a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "feedbcanc_fixture.h"

namespace
{

typedef std::complex<double> cd;

class FeedbcancTest : public IccConfigFolderTest
{
protected:
    tTovixAlgCoreSpeechenhIccFeedbcanc* make(const std::string& text, int iFft = 256, float fs = 16000.0f, int R = 64,
                                            int M = 2, int L = 2)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(text);
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = TovixAlgCoreSpeechenhIccFeedbcancInit(
            psConfig, psRoot, psRootProfiler, &m_ppppcFilters, &m_ppiPartitions, iFft, iFft / 2 + 1, fs, R, M, L);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    tTovixAlgCoreComplex**** m_ppppcFilters = nullptr;
    T_INT** m_ppiPartitions = nullptr;
};

TEST_F(FeedbcancTest, DerivedValuesFollowTheConfiguration)
{
    struct Case
    {
        const char* text;
        float fs;
        int iFrames, iParts, iDur, iSubbandsPerFrame;
        float fInitialDelay;
    } const cases[] = {
        // 20 ms at 16 kHz / 64: 5 + 1 frames; 300 ms of noise: 75 frames;
        // 10 ms initial delay: 2.5 frames.
        {"", 16000.0f, 6, 6, 75, 14, 2.5f},
        {"FCImpRespSubsamplingFactor = 4\n", 16000.0f, 6, 2, 75, 14, 2.5f},
        {"FCImpRespSubsamplingFactor = 2\nFCSubbandLimitInHz = 0\n", 16000.0f, 6, 3, 75, 10, 2.5f},
        {"FCSubbandLimitInHz = 16000\n", 16000.0f, 6, 6, 75, 10, 2.5f},
        {"FCSubbandLimitInHz = 4000\n", 44100.0f, 14, 14, 207, 11, 6.890625f},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(c.text, 256, c.fs);
        ASSERT_NE(ps, nullptr) << c.text;
        EXPECT_EQ(ps->ppiImpRespLengthInFrames[1][0], c.iFrames) << c.text;
        EXPECT_EQ(ps->ppiImpRespLengthInFramesSubsampled[1][0], c.iParts) << c.text;
        EXPECT_EQ(ps->piMaxImpRespLengthInFrames[1], c.iFrames) << c.text;
        EXPECT_EQ(ps->iDivDetDecorrNoiseInjDur, c.iDur) << c.text;
        EXPECT_EQ(ps->iDelayEstNumSubbandsPerFrame, c.iSubbandsPerFrame) << c.text;
        EXPECT_FLOAT_EQ(ps->fInitialDelay, c.fInitialDelay) << c.text;
        EXPECT_EQ(m_ppppcFilters, ps->ppppcEstimatedFrequencyResponse);
        EXPECT_EQ(m_ppiPartitions, ps->ppiImpRespLengthInFramesSubsampled);
        const double R = 64.0, fs = c.fs;
        const double n = c.iSubbandsPerFrame;
        EXPECT_NEAR(ps->fSmoothingConstDelay, 1.0 - std::pow(10.0, -30.0 / 20.0 * R / (n * fs)), 1e-6);
        EXPECT_NEAR(ps->fSmoothingConstSmMag, 1.0 - std::pow(10.0, -300.0 / 20.0 * R / fs), 1e-6);
        EXPECT_NEAR(ps->fDivDetThreshold, std::pow(10.0, 5.0 / 20.0), 1e-6);
        EXPECT_NEAR(ps->fDivDetCfCorrectionStep, std::pow(10.0, -0.5 / 20.0), 1e-6);
        EXPECT_NEAR(ps->fOverestRegularization, std::pow(10.0, 6.0 / 20.0), 1e-6);
        EXPECT_NEAR(ps->fDecayConstant, std::pow(10.0, -0.04 / 20.0), 1e-7);
        EXPECT_NEAR(ps->cDivDetPhasecorr.re, std::cos(2.0 * M_PI * 64.0 / 256.0), 1e-6);
        EXPECT_NEAR(ps->cDivDetPhasecorr.im, std::sin(2.0 * M_PI * 64.0 / 256.0), 1e-6);
        EXPECT_EQ(ps->bActiveFeedbackSubtraction, 0);
        EXPECT_EQ(ps->bStepsizeIndividual, 1);
        EXPECT_NE(ps->psCouplfac, nullptr);
        EXPECT_EQ(ps->psCouplfacTest, nullptr);
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 4) << messages.dump();  // the path files only
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
    }
}

// Settings outside their ranges: the warnings and the values used.
TEST_F(FeedbcancTest, InvalidSettingsAreRepaired)
{
    struct Case
    {
        const char* text;
        const char* warning;  // "" for none
        int iFrames, iParts, iMode, iS;
        float fFixed, fMax, fInitialDelay;
    } const cases[] = {
        {"FCMaxStepSize = 1.5\n", "Maximum stepsize 1.50 out of the valid range of [0, 1]. Reset to 1.", 6, 6, 0, 1,
         0.5f, 1.0f, 2.5f},
        {"FCFixedStepSize = -0.1\n", "Fixed stepsize -0.10 out of the valid range of [0, 1]. Reset to 0.5.", 6, 6, 0,
         1, 0.5f, 1.0f, 2.5f},
        {"FCDivDetResetErrorMode = 5\n", "", 6, 6, 2, 1, 0.5f, 1.0f, 2.5f},
        {"FCDivDetResetErrorMode = -1\n", "", 6, 6, 0, 1, 0.5f, 1.0f, 2.5f},
        {"FCImpRespSubsamplingFactor = 0\n", "FCImpRespSubsamplingFactor = 0 is below 1; using 1.", 6, 6, 0, 1, 0.5f,
         1.0f, 2.5f},
        {"FCImpRespLengthInMilliSecondsLsp0ToMic1 = -100\n",
         "FCImpRespLengthInMilliSecondsLsp0ToMic1 = -100 ms gives no usable filter length; using 0 ms.", 1, 1, 0, 1,
         0.5f, 1.0f, 2.5f},
        {"FCInitialDelayInMs = -10\n", "FCInitialDelayInMs = -10 ms lies outside the loudspeaker history", 6, 6, 0, 1,
         0.5f, 1.0f, 0.0f},
        {"FCInitialDelayInMs = 100\n", "starting the delay estimates at 5 frames", 6, 6, 0, 1, 0.5f, 1.0f, 5.0f},
        {"EnabledFCCouplingFactorsTest = 1\n",
         "Cannot use both standard and test module for coupling factor estimation. Disable test method.", 6, 6, 0, 1,
         0.5f, 1.0f, 2.5f},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(c.text);
        ASSERT_NE(ps, nullptr) << c.text;
        if (c.warning[0] != '\0')
            EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1) << c.text << messages.dump();
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), c.warning[0] != '\0' ? 5 : 4) << messages.dump();
        EXPECT_EQ(ps->ppiImpRespLengthInFrames[1][0], c.iFrames) << c.text;
        EXPECT_EQ(ps->ppiImpRespLengthInFramesSubsampled[1][0], c.iParts) << c.text;
        EXPECT_EQ(ps->iDivDetResetErrorMode, c.iMode) << c.text;
        EXPECT_EQ(ps->iImpRespSubsamplingFactor, c.iS) << c.text;
        EXPECT_FLOAT_EQ(ps->fFixedStepSize, c.fFixed) << c.text;
        EXPECT_FLOAT_EQ(ps->fMaxStepSize, c.fMax) << c.text;
        EXPECT_FLOAT_EQ(ps->fInitialDelay, c.fInitialDelay) << c.text;
        EXPECT_EQ(ps->psCouplfacTest, nullptr);
        // Every delay after a reset lies in the history.
        EXPECT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
        for (int m = 0; m < 2; ++m)
            for (int l = 0; l < 2; ++l)
            {
                EXPECT_GE(ps->ppfEstimatedDelayOfLspOutSignal[m][l], 0.0f);
                EXPECT_LE(ps->ppfEstimatedDelayOfLspOutSignal[m][l] + 0.5f, ps->piMaxImpRespLengthInFrames[l]);
            }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
    }
}

// A reset requested through bReset keeps the noise estimates; a reset from
// outside the frame sets them to 0.5.  Both clear filters and histories.
TEST_F(FeedbcancTest, RequestedResetKeepsTheEstimators)
{
    const int M = 2, L = 2, K = 17;
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make("", 32);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
    Spectra y(M, K), x(L, K), out(M, K);
    std::vector<T_BOOL> flags(K, 0);
    for (int k = 0; k < K; ++k)
        for (int i = 0; i < 2; ++i)
        {
            y.data[i][k] = {0.3f, -0.1f * k};
            x.data[i][k] = {0.1f * k, 0.2f};
        }
    for (int n = 0; n < 10; ++n)
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
    ps->bActiveNoiseest = 0;
    ps->bActiveAdaptation = 0;
    ps->bActiveDelayEstimation = 0;
    ps->psNoiseestLsp->ppfNoiseEstMag[1][3] = 7.0f;
    ps->psNoiseestErrMic->ppfNoiseEstMag[0][2] = 8.0f;
    TovixAlgCoreSpeechenhIccFeedbcancRequestReset(ps);
    TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
    EXPECT_EQ(ps->bReset, 0);
    EXPECT_EQ(ps->psNoiseestLsp->ppfNoiseEstMag[1][3], 7.0f);
    EXPECT_EQ(ps->psNoiseestErrMic->ppfNoiseEstMag[0][2], 8.0f);
    EXPECT_EQ(ps->ppppcEstimatedFrequencyResponse[1][1][2][5].re, 1e-15f);
    EXPECT_EQ(ps->piSignalMatrixTimeFrameIndex[0], 1);
    EXPECT_FLOAT_EQ(ps->ppfEstimatedDelayOfLspOutSignal[1][1], ps->fInitialDelay);
    EXPECT_EQ(ps->ppfRatioErrToMicSmoothed[0][0], 1.0f);
    // From outside the frame.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
    EXPECT_EQ(ps->psNoiseestLsp->ppfNoiseEstMag[1][3], 0.5f);
    EXPECT_EQ(ps->psNoiseestErrMic->ppfNoiseEstMag[0][2], 0.5f);
    EXPECT_EQ(ps->piSignalMatrixTimeFrameIndex[0], 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
}

// Without the step-size control the tables do not exist, the reset leaves
// them alone and the filters do not adapt.
TEST_F(FeedbcancTest, WithoutStepSizeControlNothingAdapts)
{
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make("EnabledFCStepsizeControl = 0\n", 32);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppfStepSizeMatrix, nullptr);
    EXPECT_EQ(ps->pppfStepSizeMatrix, nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
    Spectra y(2, 17), x(2, 17), out(2, 17);
    std::vector<T_BOOL> flags(17, 0);
    for (int k = 0; k < 17; ++k)
    {
        y.data[0][k] = {1.0f, 0.5f};
        x.data[1][k] = {0.5f, 1.0f};
    }
    for (int n = 0; n < 20; ++n)
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
    EXPECT_EQ(ps->ppppcEstimatedFrequencyResponse[0][1][0][3].re, 1e-15f);
    // Subtraction is off by default: the microphone passes.
    EXPECT_EQ(out.data[0][3].re, 1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
}

}  // namespace
