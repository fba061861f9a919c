// Feedback canceller: configuration from a real "speechenh_icc.ini", the
// derived table, repaired settings, the two kinds of reset; frames against
// a float64 numpy model of both updates, convergence on model-matched
// feedback, the uncorrelated component as the adaptation's input, the
// divergence detection, the step-size boosts, the phasor and the running
// norms over long runs, and writes from a second thread.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "feedbcanc_fixture.h"

namespace core_speechenh_icc_feedbackest_feedbcanc_test {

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
public:
    // One microphone and loudspeaker, K 9, the step-size control with the
    // measured coupling of the path (dB per subband, written as its
    // feedback-path file), reset.
    tTovixAlgCoreSpeechenhIccFeedbcanc* makeForLoop(bool bSubtraction, const std::vector<double>& couplingDb)
    {
        // The path falls 6 dB per frame of 4 ms: T60 40 ms.
        std::string par = "% measured path\nPre Delay = 0\n% coupling factors\n";
        for (size_t k = 0; k < couplingDb.size(); ++k)
            par += "Coupling Factor " + std::to_string(k) + " = " + std::to_string(couplingDb[k]) + "\n" +
                   "Reverberation Time " + std::to_string(k) + " = 40\n";
        writeFileBytes(m_folder + "parameters/residual_feedback_lsp0_mic0.par", par);
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps =
            make(std::string("ActiveFCFcSubtraction = ") + (bSubtraction ? "1" : "0") +
                     "\nFCCouplFacOverestimationMic0Lsp0 = -6\n",
                 16, 16000.0f, 64, 1, 1);
        if (ps != nullptr && TovixAlgCoreSpeechenhIccClearCancellerState(ps) != 0)
        {
            TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
            return nullptr;
        }
        return ps;
    }
    // The residual feedback estimation of the last makeForLoop's path, on
    // that canceller's responses.
    tTovixAlgCoreSpeechenhIccResidualFeedback* makeResidualForLoop()
    {
        tTovixAlgCoreConfig* psConfig = loadIni("");
        tTovixAlgCoreSpeechenhIccResidualFeedback* ps = TovixAlgCoreSpeechenhIccResidualFeedbackInit(
            psConfig, psRoot, psRootProfiler, m_ppppcFilters, m_ppiPartitions, 16, 9, 16000.0f, 64, 1, 1, 1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackReset(ps), 0);
        }
        return ps;
    }

protected:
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
        {
            EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1) << c.text << messages.dump();
        }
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

namespace
{

// Model-matched subband feedback: true paths stored conjugated with one
// tap per partition (the frames 0, S, 2S, ... older than the newest),
// complex white loudspeaker signals, microphones = feedback + white noise.
struct FeedbackScene
{
    FeedbackScene(const tTovixAlgCoreSpeechenhIccFeedbcanc* ps, unsigned uSeed)
        : M(ps->iNumMics), L(ps->iNumLsps), K(ps->iNumSubbands), S(ps->iImpRespSubsamplingFactor), rng(uSeed),
          X(L, K), Xu(L, K), Y(M, K), hist(L), P(M, std::vector<int>(L)), h(M * L)
    {
        for (int l = 0; l < L; ++l)
            hist[l].assign(ps->piMaxImpRespLengthInFrames[l], std::vector<cd>(K, cd(0.0, 0.0)));
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
                P[m][l] = ps->ppiImpRespLengthInFramesSubsampled[m][l];
    }
    void randomPaths(double gain = 0.5)
    {
        std::normal_distribution<double> g(0.0, std::sqrt(0.5));
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
            {
                auto& H = h[m * L + l];
                H.assign(P[m][l], std::vector<cd>(K));
                for (int p = 0; p < P[m][l]; ++p)
                    for (int k = 0; k < K; ++k)
                        H[p][k] = gain * std::pow(0.6, p) * cd(g(rng), g(rng));
            }
    }
    // Next frame; correlated: level of a component of X that Xu lacks;
    // local: signal added to every microphone.
    void step(double correlated = 0.0, const std::vector<std::vector<cd>>* local = nullptr)
    {
        std::normal_distribution<double> g(0.0, std::sqrt(0.5));
        for (int l = 0; l < L; ++l)
        {
            for (int j = int(hist[l].size()) - 1; j > 0; --j)
                hist[l][j] = hist[l][j - 1];
            for (int k = 0; k < K; ++k)
            {
                const cd u(g(rng), g(rng));
                cd x = u + correlated * cd(g(rng), g(rng));
                if (xExtra != nullptr)
                    x += (*xExtra)[l][k];
                hist[l][0][k] = x;
                X.data[l][k] = {float(x.real()), float(x.imag())};
                Xu.data[l][k] = {float(u.real()), float(u.imag())};
            }
        }
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
            {
                cd y = noiseLevel * cd(g(rng), g(rng));
                for (int l = 0; l < L; ++l)
                    for (int p = 0; p < P[m][l]; ++p)
                        y += hist[l][p * S][k] * std::conj(h[m * L + l][p][k]);
                if (local != nullptr)
                    y += (*local)[m][k];
                Y.data[m][k] = {float(y.real()), float(y.imag())};
            }
    }
    double misalignmentDb(const tTovixAlgCoreSpeechenhIccFeedbcanc* ps) const
    {
        double num = 0.0, den = 0.0;
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
                for (int p = 0; p < P[m][l]; ++p)
                    for (int k = 0; k < K; ++k)
                    {
                        const tTovixAlgCoreComplex c = ps->ppppcEstimatedFrequencyResponse[m][l][p][k];
                        num += std::norm(cd(c.re, c.im) - h[m * L + l][p][k]);
                        den += std::norm(h[m * L + l][p][k]);
                    }
        return 10.0 * std::log10(num / den);
    }
    int M, L, K, S;
    std::mt19937 rng;
    Spectra X, Xu, Y;
    std::vector<std::vector<std::vector<cd>>> hist;  // [L][H][K], newest first
    std::vector<std::vector<int>> P;
    std::vector<std::vector<std::vector<cd>>> h;  // [M L][P][K]
    double noiseLevel = 1e-3;
    const std::vector<std::vector<cd>>* xExtra = nullptr;  // added to X (and kept in the history)
};

std::vector<double> values(const Spectra& s)
{
    std::vector<double> v;
    for (const auto& row : s.data)
        for (const tTovixAlgCoreComplex& c : row)
        {
            v.push_back(c.re);
            v.push_back(c.im);
        }
    return v;
}

const char* const kFixedStep =
    "% fixed step size, subtraction on\n"
    "Active FC Fc Subtraction = 1\n"
    "FC Active Fixed Step Size = 1\n"
    "FC Fixed Step Size = 0.5\n";

// 100 frames of unequal pair lengths with X != Xu against the float64
// model of the histories, both convolutions, both updates and the delay
// search: the output, the filters and the delays agree within 1e-4.
TEST_F(FeedbcancTest, AgreesWithTheFloat64ModelOfBothUpdates)
{
    const int M = 2, L = 2, K = 17;
    for (int S : {1, 2})
        for (int iIndividual : {1, 0})
        {
            const std::string text = std::string(kFixedStep) + "FCImpRespSubsamplingFactor = " + std::to_string(S) +
                                     "\nFCImpRespLengthInMilliSecondsLsp1ToMic0 = 12\n"
                                     "FCImpRespLengthInMilliSecondsLsp0ToMic1 = 8\n";
            tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(text, 32);
            ASSERT_NE(ps, nullptr);
            ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
            ps->bStepsizeIndividual = static_cast<T_BOOL>(iIndividual);
            const std::string path = m_folder + "feedbcanc_model.txt";
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "P M %d\nP L %d\nP K %d\nP S %d\nP individual %d\nP mu %.9g\nP n %d\nP decay %.9g\n", M, L,
                         K, S, iIndividual, ps->fFixedStepSize, int(ps->iDelayEstNumSubbandsPerFrame),
                         ps->fDecayConstant);
            std::fprintf(f, "P a %.9g\nP d0 %.9g\nP b0 %d\nP aXs %.9g\n", ps->fSmoothingConstDelay,
                         ps->fInitialDelay, int(ps->iDelayEstSubbandIndex),
                         ps->psNoiseestLspUncorr->fSmoothingFactor);
            putRecord(f, "H", std::vector<double>(ps->piMaxImpRespLengthInFrames, ps->piMaxImpRespLengthInFrames + L));
            std::vector<double> vP;
            for (int m = 0; m < M; ++m)
                for (int l = 0; l < L; ++l)
                    vP.push_back(ps->ppiImpRespLengthInFramesSubsampled[m][l]);
            putRecord(f, "PARTS", vP);
            FeedbackScene scene(ps, 11u + S);
            scene.randomPaths();
            Spectra out(M, K);
            std::vector<T_BOOL> flags(K, 0);
            for (int n = 0; n < 100; ++n)
            {
                scene.step(0.7);
                // Loudspeaker pauses: frames 40 to 59 60 dB down, so that the
                // norms collapse once the loud frames have left the histories
                // and the step sizes are held.
                if (n >= 40 && n < 60)
                    for (int l = 0; l < L; ++l)
                        for (int k = 0; k < K; ++k)
                            for (Spectra* pS : {&scene.X, &scene.Xu})
                            {
                                pS->data[l][k].re *= 1e-3f;
                                pS->data[l][k].im *= 1e-3f;
                            }
                TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, scene.Y.ptr(), scene.X.ptr(), scene.Xu.ptr(), out.ptr(),
                                                         flags.data());
                std::fprintf(f, "F %d\n", n);
                putRecord(f, "Y", values(scene.Y));
                putRecord(f, "X", values(scene.X));
                putRecord(f, "XU", values(scene.Xu));
                putRecord(f, "OUT", values(out));
                std::vector<double> vW, vD;
                for (int m = 0; m < M; ++m)
                    for (int l = 0; l < L; ++l)
                    {
                        vD.push_back(ps->ppfEstimatedDelayOfLspOutSignal[m][l]);
                        for (int p = 0; p < ps->ppiImpRespLengthInFramesSubsampled[m][l]; ++p)
                            for (int k = 0; k < K; ++k)
                            {
                                vW.push_back(ps->ppppcEstimatedFrequencyResponse[m][l][p][k].re);
                                vW.push_back(ps->ppppcEstimatedFrequencyResponse[m][l][p][k].im);
                            }
                    }
                putRecord(f, "W", vW);
                putRecord(f, "DELAY", vD);
            }
            std::fclose(f);
            EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
            std::string output;
            ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/feedbcanc_ref.py " + path, &output), 0)
                << output;
            std::printf("S %d, individual %d:\n%s", S, iIndividual, output.c_str());
            std::istringstream lines(output);
            std::string kind, name;
            double value = 0.0;
            int iChecks = 0;
            double dHeld = 0.0;
            std::string line;
            while (std::getline(lines, line))
            {
                std::istringstream words(line);
                if (!(words >> kind))
                    continue;
                if (kind == "err" && words >> name >> value)
                {
                    EXPECT_LE(value, 1e-4) << name << " S " << S << " individual " << iIndividual;
                    ++iChecks;
                }
                else if (kind == "held")
                    words >> dHeld;
            }
            EXPECT_EQ(iChecks, 3);
            // The collapsed norms held the step sizes in some frames.
            EXPECT_GT(dHeld, 0.0) << "S " << S << " individual " << iIndividual;
        }
}

// Model-matched feedback, two microphones and loudspeakers, fixed step 0.5:
// the filters come within -30 dB of the true paths in 1000 frames.
TEST_F(FeedbcancTest, ConvergesOnModelMatchedFeedback)
{
    for (int S : {1, 2})
        for (int iIndividual : {1, 0})
        {
            tTovixAlgCoreSpeechenhIccFeedbcanc* ps =
                make(std::string(kFixedStep) + "FCImpRespSubsamplingFactor = " + std::to_string(S) + "\n", 32);
            ASSERT_NE(ps, nullptr);
            ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
            ps->bStepsizeIndividual = static_cast<T_BOOL>(iIndividual);
            FeedbackScene scene(ps, 5u);
            scene.randomPaths();
            scene.noiseLevel = 1e-3;  // -60 dB
            Spectra out(2, 17);
            std::vector<T_BOOL> flags(17, 0);
            for (int n = 0; n < 1000; ++n)
            {
                scene.step();
                TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, scene.Y.ptr(), scene.X.ptr(), scene.Xu.ptr(), out.ptr(),
                                                         flags.data());
            }
            const double dMis = scene.misalignmentDb(ps);
            std::printf("S %d, individual %d: misalignment %.1f dB\n", S, iIndividual, dMis);
            EXPECT_LE(dMis, -30.0) << "S " << S << " individual " << iIndividual;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
        }
}

}  // namespace

namespace
{

// Closed loop: the loudspeakers play decorrelation noise Xu plus the local
// talker s picked up one frame earlier, X = Xu + s(n - 1); the talker is
// in every microphone and correlated from frame to frame (first-order
// recursion 0.95 per subband).  Adapting with Xu finds the paths; adapting
// with X (passed as the uncorrelated input) is biased by the talker.
double closedLoopMisalignmentDb(FeedbcancTest* pTest, tTovixAlgCoreSpeechenhIccFeedbcanc* ps, bool bAdaptWithX)
{
    (void)pTest;
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    FeedbackScene scene(ps, 23u);
    scene.randomPaths();
    std::mt19937 rng(29u);
    std::normal_distribution<double> g(0.0, std::sqrt(0.5));
    std::vector<std::vector<cd>> s(M, std::vector<cd>(K)), sPrev(L, std::vector<cd>(K)), local(M, std::vector<cd>(K));
    std::vector<cd> talker(K, cd(0.0, 0.0));
    Spectra out(M, K);
    std::vector<T_BOOL> flags(K, 0);
    for (int n = 0; n < 10000; ++n)
    {
        for (int l = 0; l < L; ++l)
            sPrev[l] = talker;
        for (int k = 0; k < K; ++k)
            talker[k] = 0.95 * talker[k] + 0.2 * cd(g(rng), g(rng));
        for (int m = 0; m < M; ++m)
            local[m] = talker;
        scene.xExtra = &sPrev;
        scene.step(0.0, &local);
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, scene.Y.ptr(), scene.X.ptr(),
                                                 bAdaptWithX ? scene.X.ptr() : scene.Xu.ptr(), out.ptr(),
                                                 flags.data());
    }
    return scene.misalignmentDb(ps);
}

TEST_F(FeedbcancTest, TheUncorrelatedComponentKeepsTheClosedLoopUnbiased)
{
    double dMis[2];
    for (int i = 0; i < 2; ++i)
    {
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make("Active FC Fc Subtraction = 1\nFC Active Fixed Step Size = 1\n"
                                                      "FC Fixed Step Size = 0.005\n",
                                                      32);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
        dMis[i] = closedLoopMisalignmentDb(this, ps, i == 1);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
    }
    std::printf("misalignment adapting with Xu %.1f dB, with X %.1f dB\n", dMis[0], dMis[1]);
    EXPECT_LE(dMis[0], -20.0);
    EXPECT_GE(dMis[1] - dMis[0], 10.0);
}

}  // namespace

namespace
{

// A run-away coefficient in one subband of microphone 0: steady inputs for
// 20 frames, then W[0][0][0][k] = 100 and one more frame.
struct DivergenceRun
{
    DivergenceRun(FeedbcancTest* pTest, tTovixAlgCoreSpeechenhIccFeedbcanc* ps_, int k)
        : ps(ps_), K(ps_->iNumSubbands), y(2, K), x(1, K), out(2, K), flags(K, 0)
    {
        (void)pTest;
        for (int i = 0; i < K; ++i)
        {
            y.data[0][i] = {0.1f, 0.05f};
            y.data[1][i] = {-0.1f, 0.02f};
            x.data[0][i] = {1.0f, 0.0f};
        }
        for (int n = 0; n < 20; ++n)
            frame();
        ps->ppppcEstimatedFrequencyResponse[0][0][0][k] = {100.0f, 0.0f};
        phasor = ps->cDivDetPhasecorr;
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
    }
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps;
    int K;
    Spectra y, x, out;
    std::vector<T_BOOL> flags;
    tTovixAlgCoreComplex phasor;
};

const char* const kDivergence =
    "Active FC Fc Subtraction = 1\n"
    "Active FC Adaptation = 0\n"
    "Active FC Delay Estimation = 0\n"
    "FC Div Det Reset Ir = 1\n"
    "FC Div Det Correct Cf = 1\n"
    "FC Div Det Noise Injection = 1\n"
    "FC Div Det Decorr Noise Inj Dur = 20\n"
    "FC Div Det Decorr Noise Inj Sbb Extension = 2\n";

// Flags and counters of k - 2 .. k + 2, their run-down, the coefficient
// reset and the coupling-factor correction.
TEST_F(FeedbcancTest, DivergenceFlagsAndCountersRunDownExactly)
{
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(std::string(kDivergence) + "FCDivDetResetError = 1\n", 16,
                                                  16000.0f, 64, 2, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iDivDetDecorrNoiseInjDur, 5);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
    DivergenceRun run(this, ps, 1);
    for (int k = 0; k < run.K; ++k)
        ASSERT_EQ(run.flags[k], 0) << "no divergence while steady";
    const float fCf = ps->psCouplfac->pppfCouplingFactorsLspMic[0][0][1];
    run.frame();
    // Subbands below and at k keep the full count; above, the same frame
    // already counted one down.
    const int piCounters[] = {5, 5, 4, 4, 0, 0, 0, 0, 0};
    for (int k = 0; k < run.K; ++k)
    {
        EXPECT_EQ(run.flags[k], k <= 3 ? 1 : 0) << k;
        EXPECT_EQ(ps->piDecorrNoiseInjCounter[k], piCounters[k]) << k;
    }
    for (int p = 0; p < ps->ppiImpRespLengthInFramesSubsampled[0][0]; ++p)
        EXPECT_EQ(ps->ppppcEstimatedFrequencyResponse[0][0][p][1].re, 0.0f) << p;
    EXPECT_EQ(ps->ppppcEstimatedFrequencyResponse[1][0][0][1].re, 1e-15f) << "microphone 1 did not diverge";
    EXPECT_NEAR(ps->psCouplfac->pppfCouplingFactorsLspMic[0][0][1], fCf * std::pow(10.0, -0.5 / 20.0), 1e-9);
    EXPECT_EQ(ps->psCouplfac->pppfCouplingFactorsLspMic[0][0][2], fCf);
    // Mode 0: the error of that subband leaves the module as 0.
    EXPECT_EQ(run.out.data[0][1].re, 0.0f);
    EXPECT_EQ(run.out.data[0][1].im, 0.0f);
    for (int j = 1; j <= 6; ++j)
    {
        run.frame();
        EXPECT_EQ(ps->piDecorrNoiseInjCounter[0], std::max(5 - j, 0)) << j;
        EXPECT_EQ(ps->piDecorrNoiseInjCounter[3], std::max(4 - j, 0)) << j;
        EXPECT_EQ(run.flags[0], j <= 5 ? 1 : 0) << j;
        EXPECT_EQ(run.flags[3], j <= 4 ? 1 : 0) << j;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
}

// The three error resets against a twin without error reset, and the
// coefficient resets: subband 0 becomes 0 (never copied nor scaled), above
// it the lower neighbour is copied (and rotated by the phasor) and scaled.
TEST_F(FeedbcancTest, DivergenceResetsGiveTheExactValues)
{
    for (int iErrMode : {0, 1, 2})
    {
        const std::string text = std::string(kDivergence) + "FCDivDetResetErrorMode = " + std::to_string(iErrMode) +
                                 "\nFCDivDetResetErrorOverest = -6\n";
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(text + "FCDivDetResetError = 1\n", 16, 16000.0f, 64, 2, 1);
        tTovixAlgCoreSpeechenhIccFeedbcanc* psTwin = make(text, 16, 16000.0f, 64, 2, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(psTwin, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(psTwin), 0);
        DivergenceRun run(this, ps, 4), twin(this, psTwin, 4);
        run.frame();
        twin.frame();
        const double o = std::pow(10.0, -6.0 / 20.0);
        const int k = 4;
        const tTovixAlgCoreComplex e = run.out.data[0][k], et = twin.out.data[0][k];
        const tTovixAlgCoreComplex eu = ps->ppcCompensatedUncorr[0][k], eut = psTwin->ppcCompensatedUncorr[0][k];
        const float fEmN = ps->psNoiseestErrMic->ppfNoiseEstMag[0][k], fEmS = ps->psNoiseestErrMic->ppfSmoothedMag1[0][k];
        const float fEuN = ps->psNoiseestErrUncorr->ppfNoiseEstMag[0][k];
        const float fEuS = ps->psNoiseestErrUncorr->ppfSmoothedMag[0][k];
        const float fMag2 = psTwin->psNoiseestErrMic->ppfSmoothedMag2[0][k];
        auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); };
        if (iErrMode == 0)
        {
            EXPECT_TRUE(e.re == 0.0f && e.im == 0.0f && eu.re == 0.0f && eu.im == 0.0f);
            EXPECT_TRUE(fEmN == 0.0f && fEmS == 0.0f && fEuN == 0.0f && fEuS == 0.0f);
        }
        else if (iErrMode == 1)
        {
            EXPECT_TRUE(near(e.re, o * et.re) && near(e.im, o * et.im)) << e.re << " " << et.re;
            EXPECT_TRUE(near(eu.re, o * eut.re) && near(eu.im, o * eut.im));
            EXPECT_TRUE(near(fEmN, o * psTwin->psNoiseestErrMic->ppfNoiseEstMag[0][k]));
            EXPECT_TRUE(near(fEmS, o * psTwin->psNoiseestErrMic->ppfSmoothedMag1[0][k]));
            EXPECT_TRUE(near(fEuN, o * psTwin->psNoiseestErrUncorr->ppfNoiseEstMag[0][k]));
            EXPECT_TRUE(near(fEuS, o * psTwin->psNoiseestErrUncorr->ppfSmoothedMag[0][k]));
        }
        else
        {
            EXPECT_TRUE(near(e.re, o * 0.1) && near(e.im, o * 0.05)) << e.re << " " << e.im;
            EXPECT_TRUE(eu.re == e.re && eu.im == e.im);
            for (float v : {fEmN, fEmS, fEuN, fEuS})
                EXPECT_TRUE(near(v, o * fMag2)) << v << " " << fMag2;
        }
        // Microphone 1 and the other subbands are the twin's.
        EXPECT_EQ(run.out.data[1][k].re, twin.out.data[1][k].re);
        EXPECT_TRUE(near(run.out.data[0][k - 1].re, twin.out.data[0][k - 1].re));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(psTwin), 0);
    }

    struct IrCase
    {
        int k, iMode;
    } const irCases[] = {{0, 1}, {0, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 7}};
    for (const IrCase& c : irCases)
    {
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(kDivergence, 16, 16000.0f, 64, 2, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
        ps->iDivDetResetIrMode = c.iMode;
        ps->fDivDetResetIrOverest = 2.0f;
        DivergenceRun run(this, ps, c.k);
        tTovixAlgCoreComplex** ppcW = ps->ppppcEstimatedFrequencyResponse[0][0];
        if (c.k > 0)
            ppcW[1][c.k - 1] = {0.03f, 0.01f};
        const tTovixAlgCoreComplex cLow = c.k > 0 ? ppcW[1][c.k - 1] : tTovixAlgCoreComplex{0.0f, 0.0f};
        const tTovixAlgCoreComplex cOwn = ppcW[1][c.k];
        const tTovixAlgCoreComplex ph = run.phasor;
        run.frame();
        const tTovixAlgCoreComplex got = ppcW[1][c.k];
        double wantRe = 0.0, wantIm = 0.0;
        if (c.k > 0)
        {
            if (c.iMode == 1)
            {
                wantRe = 2.0 * cLow.re;
                wantIm = 2.0 * cLow.im;
            }
            else if (c.iMode == 2)
            {
                wantRe = 2.0 * (cLow.re * ph.re - cLow.im * ph.im);
                wantIm = 2.0 * (cLow.re * ph.im + cLow.im * ph.re);
            }
            else if (c.iMode != 0)
            {
                wantRe = 2.0 * cOwn.re;
                wantIm = 2.0 * cOwn.im;
            }
        }
        EXPECT_NEAR(got.re, wantRe, 1e-7) << c.k << " " << c.iMode;
        EXPECT_NEAR(got.im, wantIm, 1e-7) << c.k << " " << c.iMode;
        // Partition 0 held the run-away 100.
        const float fW0 = ppcW[0][c.k].re;
        if (c.k == 0 || c.iMode == 0)
            EXPECT_EQ(fW0, 0.0f) << c.k << " " << c.iMode;
        else if (c.iMode == 7)
            EXPECT_EQ(fW0, 200.0f) << c.k << " " << c.iMode;
        else
            EXPECT_LT(std::fabs(fW0), 1e-14f) << c.k << " " << c.iMode;  // the tiny neighbour, copied
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
    }
}

}  // namespace

namespace
{

// With the step-size control inactive the stored step sizes stay; the
// noise-injection and offset boosts act on each frame's copy only, limited
// to the maximum step size, so they never compound.
TEST_F(FeedbcancTest, StepSizeBoostsDoNotCompound)
{
    struct Case
    {
        const char* text;
        bool bOffset;
        float fMu0, fMu1;  // expected frame step size in subbands 0 and K-1 of microphone 0
    } const cases[] = {
        {"FCDivDetStepsizeBoost = 6\n", false, 0.2f * 3.98107f, 0.2f * 3.98107f},
        {"FCDivDetStepsizeBoost = 10\n", false, 0.9f, 0.9f},
        {"FCDivDetNoiseInjection = 0\nFCDivDetStepsizeBoost = 10\nEnabledFCCouplingFactors = 0\n"
         "EnabledFCCouplingFactorsTest = 1\n",
         true, 0.4f, 0.2f},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps =
            make(std::string(c.text) + "FCDivDetNoiseInjection = 1\nFCMaxStepSize = 0.9\nActiveFCStepsizeControl = 0\n",
                 32);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
        ps->bStepsizeIndividual = 0;
        ps->bActiveCouplingFactors = 0;
        ps->fOffsetDetStepsizeBoost = 2.0f;
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < 17; ++k)
                ps->ppfStepSizeMatrix[m][k] = 0.2f;
        if (c.bOffset)
            ps->psCouplfacTest->ppbOffsetDetction[0][0] = 1;
        Spectra y(2, 17), x(2, 17), out(2, 17);
        std::vector<T_BOOL> flags(17, 0);
        for (int n = 0; n < 50; ++n)
        {
            for (int k = 0; k < 17; ++k)
            {
                flags[k] = 1;
                x.data[n % 2][k] = {0.5f, -0.25f};
                y.data[0][k] = {0.1f, 0.2f};
            }
            TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
        }
        EXPECT_EQ(ps->ppfStepSizeMatrix[0][0], 0.2f) << c.text;
        EXPECT_EQ(ps->ppfStepSizeMatrix[1][16], 0.2f) << c.text;
        EXPECT_NEAR(ps->ppfStepSizeFrame[0][0], c.fMu0, 1e-5) << c.text;
        EXPECT_NEAR(ps->ppfStepSizeFrame[0][16], c.fMu1, 1e-5) << c.text;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
    }
}

// Over 10^6 frames of level changes of 60 dB the phasor keeps its
// magnitude within [0.95, 1.05] and the running norms stay within 1e-3 of
// the power summed afresh from the history (never negative).
TEST_F(FeedbcancTest, PhasorAndNormsStayExactOverAMillionFrames)
{
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps =
        make("EnabledFCNoiseest = 0\nEnabledFCDelayEstimation = 0\nFCImpRespSubsamplingFactor = 2\n"
             "FCImpRespLengthInMilliSecondsLsp0ToMic0 = 36\n",
             4, 16000.0f, 64, 1, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
    const int K = 3, H = ps->piMaxImpRespLengthInFrames[0];
    ASSERT_EQ(H, 10);
    Spectra y(1, K), x(1, K), out(1, K);
    std::vector<T_BOOL> flags(K, 0);
    std::mt19937 rng(41u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    double dWorstNorm = 0.0, dMinMag = 2.0, dMaxMag = 0.0;
    bool bNegative = false;
    // A phasor pushed off the unit circle is brought back in one frame.
    ps->cDivDetPhasecorr = {1.2f, 0.0f};
    TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
    EXPECT_NEAR(std::hypot(ps->cDivDetPhasecorr.re, ps->cDivDetPhasecorr.im), 1.0, 1e-6);
    for (int n = 0; n < 1000000; ++n)
    {
        const float fLevel = (n / 997) % 2 == 0 ? 1.0f : 1e-3f;
        for (int k = 0; k < K; ++k)
        {
            x.data[0][k] = {fLevel * u(rng), fLevel * u(rng)};
            y.data[0][k] = {0.3f * x.data[0][k].re, 0.3f * x.data[0][k].im};
        }
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
        const tTovixAlgCoreComplex c = ps->cDivDetPhasecorr;
        const double dMag = std::sqrt(double(c.re) * c.re + double(c.im) * c.im);
        dMinMag = std::min(dMinMag, dMag);
        dMaxMag = std::max(dMaxMag, dMag);
        if (n % 101 == 0)
            for (int k = 0; k < K; ++k)
            {
                double dExact = 0.0;
                for (int h = 0; h < H; ++h)
                {
                    const tTovixAlgCoreComplex v = ps->pppcLspOutUncorrBuffer[0][h][k];
                    dExact += (double(v.re) * v.re + double(v.im) * v.im) / 2.0;
                }
                const double dGot = ps->pppfSignalNorm[0][0][k];
                bNegative = bNegative || dGot < 0.0;
                dWorstNorm = std::max(dWorstNorm, std::fabs(dGot - dExact) / dExact);
            }
    }
    std::printf("phasor magnitude %.6f .. %.6f, worst relative norm error %.3g\n", dMinMag, dMaxMag, dWorstNorm);
    EXPECT_GE(dMinMag, 0.95);
    EXPECT_LE(dMaxMag, 1.05);
    EXPECT_LT(dWorstNorm, 1e-3);
    EXPECT_FALSE(bNegative);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
}

// A second thread writes parameters and requests resets once per frame
// while the frames run (a ThreadSanitizer build checks the accesses).  The
// frames go on past 2000 until the writer has had 100 turns: on a loaded
// machine the writer may not be scheduled at all during the first frames.
TEST_F(FeedbcancTest, ParameterWritesAndResetRequestsFromAnotherThread)
{
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make("Active FC Fc Subtraction = 1\n", 32);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
    std::atomic<int> frames(0);
    std::atomic<bool> done(false);
    std::atomic<int> writes(0);
    std::thread writer([&] {
        int iSeen = 0;
        while (!done.load())
        {
            const int n = frames.load();
            if (n == iSeen)
            {
                std::this_thread::yield();
                continue;
            }
            iSeen = n;
            TovixAlgCoreFieldStore(&ps->fFixedStepSize, n % 2 == 0 ? 0.3f : 0.6f);
            TovixAlgCoreFieldStore(&ps->bActiveFixedStepSize, static_cast<T_BOOL>(n % 3 == 0));
            TovixAlgCoreFieldStore(&ps->bActiveAdaptation, static_cast<T_BOOL>(n % 5 != 0));
            TovixAlgCoreFieldStore(&ps->bStepsizeIndividual, static_cast<T_BOOL>(n % 7 != 0));
            TovixAlgCoreFieldStore(&ps->fDivDetThreshold, n % 2 == 0 ? 1.5f : 2.0f);
            if (n % 50 == 0)
                TovixAlgCoreSpeechenhIccFeedbcancRequestReset(ps);
            writes.fetch_add(1);
        }
    });
    Spectra y(2, 17), x(2, 17), out(2, 17);
    std::vector<T_BOOL> flags(17, 0);
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    bool bFinite = true;
    for (int n = 0; n < 2000 || writes.load() < 100; ++n)
    {
        for (int k = 0; k < 17; ++k)
        {
            for (int l = 0; l < 2; ++l)
                x.data[l][k] = {g(rng), g(rng)};
            for (int m = 0; m < 2; ++m)
                y.data[m][k] = {0.4f * x.data[0][k].re + 0.01f * g(rng), 0.2f * x.data[1][k].im};
        }
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), x.ptr(), out.ptr(), flags.data());
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < 17; ++k)
                bFinite = bFinite && std::isfinite(out.data[m][k].re) && std::isfinite(out.data[m][k].im);
        frames.store(n + 1);
    }
    done.store(true);
    writer.join();
    EXPECT_TRUE(bFinite);
    EXPECT_GE(writes.load(), 100);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
}

}  // namespace

namespace
{

// Subband closed loop around the canceller alone (K 9, one microphone and
// one loudspeaker).  The loudspeaker plays g times the canceller's output
// two frames earlier plus decorrelation noise 20 dB below that signal (its
// magnitude in every subband and frame, with a random phase), which is also
// the canceller's uncorrelated input Xu.  The microphone picks up a
// speech-like talker (bursts of 0.6 s with pauses of 0.4 s) and the
// loudspeaker through a fixed random path per subband (6 frames, falling
// 6 dB per frame).  The gain rises from -10 dB in steps of 1 dB, each held
// for 20 s while the canceller goes on adapting; a step is stable when no
// output power exceeds 1e8 and the output power of its last 2 s stays less
// than 20 dB above the talker's.  The step sizes come from the canceller's
// own control, with the path's measured coupling and decay in its
// feedback-path file and the coupling's fixed overestimation at -6 dB (the
// file holds the coupling of the whole path, the control wants that of the
// path left after cancellation).
//
// With subtraction on, the residual feedback estimation runs beside it on
// the loudspeaker signal with the same file; in every stable step from
// -5 dB on, each subband whose true residual feedback (the path less the
// canceller's filter, applied to the loudspeaker history) exceeds 1e-3 is
// compared with the estimate.
struct LoopResult
{
    double dLargestDb = -100.0;                       // last stable gain
    std::vector<double> estimateToTrueDb;             // 20 log10(estimate / true)
    // The same frames split up: the estimate over the feedback of the whole
    // path (before cancellation), and that feedback over the true residual.
    std::vector<double> estimateToPathDb;
    std::vector<double> pathToTrueDb;
};

LoopResult closedLoop(FeedbcancTest* pTest, bool bSubtraction, unsigned uSeed)
{
    LoopResult result;
    const int K = 9, P = 6, D = 2, iStep = 5000, iTail = 500;
    std::mt19937 rng(uSeed);
    std::normal_distribution<double> gn(0.0, std::sqrt(0.5));
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::vector<std::vector<cd>> H(P, std::vector<cd>(K));
    std::vector<double> couplingDb(K);
    for (int k = 0; k < K; ++k)
    {
        double dPower = 0.0;
        for (int p = 0; p < P; ++p)
        {
            H[p][k] = 0.45 * std::pow(0.5, p) * cd(gn(rng), gn(rng));
            dPower += std::norm(H[p][k]);
        }
        couplingDb[k] = 10.0 * std::log10(dPower);
    }
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = pTest->makeForLoop(bSubtraction, couplingDb);
    if (ps == nullptr || ps->iNumSubbands != K || ps->ppiImpRespLengthInFramesSubsampled[0][0] != P)
        return result;
    tTovixAlgCoreSpeechenhIccResidualFeedback* psRes = bSubtraction ? pTest->makeResidualForLoop() : nullptr;
    std::vector<std::vector<cd>> xHist(P, std::vector<cd>(K)), eHist(D + 1, std::vector<cd>(K));
    Spectra y(1, K), x(1, K), xu(1, K), out(1, K);
    RealRows estimate(1, K);
    std::vector<T_BOOL> flags(K, 0);
    for (int iDb = -10; iDb <= 40; ++iDb)
    {
        const double g = std::pow(10.0, iDb / 20.0);
        double dOut = 0.0, dTalker = 0.0;
        bool bStable = true;
        std::vector<double> ratios, toPath, pathToTrue;
        for (int j = 0; j < iStep && bStable; ++j)
        {
            const int n = (iDb + 10) * iStep + j;
            const int iPhase = n % 250;
            const double dEnv = iPhase < 150 ? std::sin(M_PI * iPhase / 150.0) : 0.0;
            for (int p = P - 1; p > 0; --p)
                xHist[p] = xHist[p - 1];
            for (int k = 0; k < K; ++k)
            {
                const cd ge = g * eHist[D][k];
                const cd u = 0.1 * std::abs(ge) * std::polar(1.0, phase(rng));
                xHist[0][k] = ge + u;
                x.data[0][k] = {float(xHist[0][k].real()), float(xHist[0][k].imag())};
                xu.data[0][k] = {float(u.real()), float(u.imag())};
                const cd s = dEnv * cd(gn(rng), gn(rng));
                cd v = s;
                for (int p = 0; p < P; ++p)
                    v += xHist[p][k] * std::conj(H[p][k]);
                y.data[0][k] = {float(v.real()), float(v.imag())};
                if (j >= iStep - iTail)
                    dTalker += std::norm(s);
            }
            TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), xu.ptr(), out.ptr(), flags.data());
            for (int i = D; i > 0; --i)
                eHist[i] = eHist[i - 1];
            for (int k = 0; k < K; ++k)
            {
                eHist[0][k] = cd(out.data[0][k].re, out.data[0][k].im);
                const double e = std::norm(eHist[0][k]);
                if (!(e < 1e8))
                    bStable = false;
                if (j >= iStep - iTail)
                    dOut += e;
            }
            if (psRes == nullptr)
                continue;
            TovixAlgCoreSpeechenhIccResidualFeedbackProcess(psRes, x.ptr(), estimate.ptr());
            if (iDb < -5)
                continue;
            for (int k = 0; k < K; ++k)
            {
                cd r(0.0, 0.0), f(0.0, 0.0);
                for (int p = 0; p < P; ++p)
                {
                    const tTovixAlgCoreComplex w = ps->ppppcEstimatedFrequencyResponse[0][0][p][k];
                    r += xHist[p][k] * std::conj(H[p][k] - cd(w.re, w.im));
                    f += xHist[p][k] * std::conj(H[p][k]);
                }
                const double dTrue = std::fabs(r.real()) + std::fabs(r.imag());
                const double dPath = std::fabs(f.real()) + std::fabs(f.imag());
                if (dTrue > 1e-3)
                {
                    ratios.push_back(20.0 * std::log10(estimate.data[0][k] / dTrue));
                    toPath.push_back(20.0 * std::log10(estimate.data[0][k] / dPath));
                    pathToTrue.push_back(20.0 * std::log10(dPath / dTrue));
                }
            }
        }
        bStable = bStable && dOut < 100.0 * dTalker;
        if (!bStable)
            break;
        result.dLargestDb = iDb;
        result.estimateToTrueDb.insert(result.estimateToTrueDb.end(), ratios.begin(), ratios.end());
        result.estimateToPathDb.insert(result.estimateToPathDb.end(), toPath.begin(), toPath.end());
        result.pathToTrueDb.insert(result.pathToTrueDb.end(), pathToTrue.begin(), pathToTrue.end());
    }
    if (psRes != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(psRes), 0);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0);
    return result;
}

// Four paths: the canceller adds at least 3 dB of stable gain on each and
// 6 dB on average (measured: 6, 7, 6 and 9 dB).  The residual feedback
// estimate's quality in the same loops is printed (measured: median 11.6 dB
// above the true residual, every subband frame overestimated: the fixed
// model describes the whole path, summed in magnitude, not what the filter
// leaves of it).
TEST_F(FeedbcancTest, ClosedLoopCancellationAddsStableGain)
{
    double dSum = 0.0;
    std::vector<double> all, toPath, pathToTrue;
    const unsigned seeds[] = {61u, 62u, 63u, 64u};
    for (unsigned u : seeds)
    {
        const LoopResult off = closedLoop(this, false, u);
        const LoopResult on = closedLoop(this, true, u);
        const double dAdded = on.dLargestDb - off.dLargestDb;
        std::printf("closed loop, path %u: largest stable gain with subtraction off %.0f dB, on %.0f dB, added "
                    "stable gain %.0f dB\n",
                    u, off.dLargestDb, on.dLargestDb, dAdded);
        EXPECT_GE(dAdded, 3.0) << u;
        dSum += dAdded;
        all.insert(all.end(), on.estimateToTrueDb.begin(), on.estimateToTrueDb.end());
        toPath.insert(toPath.end(), on.estimateToPathDb.begin(), on.estimateToPathDb.end());
        pathToTrue.insert(pathToTrue.end(), on.pathToTrueDb.begin(), on.pathToTrueDb.end());
    }
    const double dMean = dSum / 4.0;
    std::printf("closed loop: mean added stable gain %.2f dB\n", dMean);
    EXPECT_GE(dMean, 6.0);
    ASSERT_FALSE(all.empty());
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    const double dMedian = all[all.size() / 2];
    const double dOver = double(std::count_if(all.begin(), all.end(), [](double d) { return d > 0.0; })) / all.size();
    std::printf("closed loop: residual feedback estimate over the true residual, median %.1f dB, overestimated in "
                "%.0f %% of %zu active subband frames\n",
                dMedian, 100.0 * dOver, all.size());
    // Where it comes from: the model against the whole path's feedback, and
    // what the canceller removes of that feedback.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::printf("closed loop: estimate over the feedback of the whole path, median %.1f dB; that feedback over the "
                "true residual, median %.1f dB\n",
                median(toPath), median(pathToTrue));
}

}  // namespace

namespace
{

// Every enable switch decides which buffers and children exist: all on,
// each one off, all off (and the offset-driven estimator instead of the
// standard one), each for 100 frames of both updates with divergences,
// noise injection and every reaction on: the outputs stay finite.
TEST_F(FeedbcancTest, EverySwitchConfigurationGivesFiniteOutputs)
{
    const char* const kSwitches[] = {"EnabledFCConvolution", "EnabledFCAdaptation",     "EnabledFCStepsizeControl",
                                     "EnabledFCDelayEstimation", "EnabledFCStepsizeComp", "EnabledFCCouplingFactors",
                                     "EnabledFCNoiseest"};
    const int iNum = int(sizeof(kSwitches) / sizeof(kSwitches[0]));
    std::vector<std::string> configs;
    auto build = [&](int iOff, bool bAllOff, bool bTest) {
        std::string text = "ActiveFCFcSubtraction = 1\nFCDivDetResetIr = 1\nFCDivDetResetError = 1\n"
                           "FCDivDetCorrectCf = 1\nFCDivDetNoiseInjection = 1\nFCDivDetStepsizeBoost = 3\n"
                           "FCActiveActiveRegularization = 1\nFCDivDetDecorrNoiseInjSbbExtension = 1\n";
        for (int i = 0; i < iNum; ++i)
        {
            const bool bOn = !bAllOff && i != iOff && !(bTest && i == 5);
            text += std::string(kSwitches[i]) + " = " + (bOn ? "1" : "0") + "\n";
        }
        text += std::string("EnabledFCCouplingFactorsTest = ") + (bTest ? "1" : "0") + "\n";
        return text;
    };
    configs.push_back(build(-1, false, false));
    configs.push_back(build(-1, false, true));
    for (int i = 0; i < iNum; ++i)
    {
        configs.push_back(build(i, false, false));
        configs.push_back(build(i, false, true));
    }
    configs.push_back(build(-1, true, false));
    configs.push_back(build(-1, true, true));
    std::mt19937 rng(17u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (const std::string& text : configs)
    {
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = make(text, 32);
        ASSERT_NE(ps, nullptr) << text;
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0) << text;
        Spectra y(2, 17), x(2, 17), xu(2, 17), out(2, 17);
        std::vector<T_BOOL> flags(17, 0);
        bool bFinite = true;
        for (int n = 0; n < 100; ++n)
        {
            ps->bStepsizeIndividual = (n / 25) % 2;
            ps->iDivDetResetIrMode = n % 3;
            ps->iDivDetResetErrorMode = (n / 3) % 3;
            const float fBurst = n % 20 == 10 ? 30.0f : 0.0f;
            for (int k = 0; k < 17; ++k)
            {
                for (int l = 0; l < 2; ++l)
                {
                    xu.data[l][k] = {g(rng), g(rng)};
                    x.data[l][k] = {xu.data[l][k].re + 0.5f * g(rng), xu.data[l][k].im};
                }
                for (int m = 0; m < 2; ++m)
                    y.data[m][k] = {0.4f * x.data[0][k].re + fBurst, 0.3f * x.data[1][k].im + 0.01f * g(rng)};
            }
            TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, y.ptr(), x.ptr(), xu.ptr(), out.ptr(), flags.data());
            for (int m = 0; m < 2; ++m)
                for (int k = 0; k < 17; ++k)
                    bFinite = bFinite && std::isfinite(out.data[m][k].re) && std::isfinite(out.data[m][k].im);
        }
        EXPECT_TRUE(bFinite) << text;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(ps), 0) << text;
    }
}

}  // namespace

}  // namespace core_speechenh_icc_feedbackest_feedbcanc_test
