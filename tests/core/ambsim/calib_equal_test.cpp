// Equaliser of the calibration: its keys as stored (dB to linear, dB/s to a
// per-frame factor); a closed loop of one loudspeaker and one microphone
// (mic = 0.5 x output per bin, reference 0.8 x the generated magnitude)
// against a float64 model of the LMS rule, within 1e-4 over 2000 frames,
// stopping only after more than trunc(fs) / frame shift = 689 steps with
// one call of the completion callback; no activity: the gains stay and
// the warning comes once; silent generated spectra give no NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>
#include <string>

#include "ambsim_fixture.h"
#include "core/ambsim/calib_equal.h"
#include "core/runtime/message.h"

namespace core_ambsim_calib_equal_test {

namespace
{

typedef tTovixAlgCoreAmbsimCalibEqual tEqual;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
const int kB = kN / 2 + 1;

void countCall(void* pv, int)
{
    ++*static_cast<int*>(pv);
}

// Mapping matrix [1][1][kB] of ones.
struct Mapping
{
    Mapping() : row(kB, 1.0f), rows{row.data()}, lsp{rows} {}
    std::vector<float> row;
    float* rows[1];
    float** lsp[1];
};

}  // namespace

class CalibEqualTest : public AmbsimTest
{
protected:
    tEqual* make(const std::string& ini, int iMic = 1, int iLsp = 1, int iSub = 0)
    {
        return TovixAlgCoreAmbsimCalibEqualInit(psRoot, psRootProfiler, loadAmbsimIni(ini), "Equal", "Equalizer",
                                                "AmbsimCalib", kF, kFs, kN, iMic, iLsp, iSub);
    }
};

TEST_F(CalibEqualTest, KeysAreStoredAsGainsAndAPerFrameFactor)
{
    MessageCapture messages;
    tEqual* ps = make("AmbsimCalibEqualiTimeSmoothingOrder = 3\n", 2, 5, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("The smoothing order is not within the given range! Set smoothing order to 2.",
                             TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(ps->iNumLsp, 4);
    EXPECT_NEAR(ps->fMaxAmplification, std::pow(10.0, 0.5), 1e-6);
    EXPECT_NEAR(ps->fMinAmplification, 1.0, 1e-7);
    EXPECT_NEAR(ps->fMicActivityThreshold, 0.1, 1e-7);
    EXPECT_NEAR(ps->fErrorThreshold, std::pow(10.0, -2.5), 1e-8);
    EXPECT_NEAR(ps->fActivityThreshold, 1e-8, 1e-14);
    EXPECT_NEAR(ps->fAdaptationFactor, std::pow(10.0, -500.0 / 20.0 * kF / kFs), 1e-6);
    EXPECT_NEAR(ps->fSmoothingBetaTime, 0.99f, 1e-7f);
    EXPECT_EQ(ps->iTimeSmoothingOrder, 2);
    EXPECT_EQ(ps->eAdaptSwitch, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ps->ppfEqualFilterMatrix[i][7], 1.0f);
    EXPECT_EQ(TovixAlgCoreAmbsimCalibEqualFree(ps), 0);
}

// Without smoothing every bin follows the same rule, so the float64 model
// is one gain: the microphone of frame t hears 0.5 x the output of frame
// t - 1, the error normalised by the generated magnitude is
// 0.8 - 0.5 g(t - 1), and g += a x that error (a = 10^(-20000 / 20 x 64 /
// 44100)); the largest error is 0.56 x |0.8 - 0.5 g(t - 1)|.
TEST_F(CalibEqualTest, ClosedLoopFollowsTheFloat64ModelAndStopsAfterOneSecondOfSteps)
{
    tEqual* ps = make("AmbsimCalibEqualeAdaptSwitch = 1\nAmbsimCalibEqualbTimeSmoothEnabled = false\n"
                      "AmbsimCalibEqualfAdaptationFactor[dB/s] = -20000\n");
    ASSERT_NE(ps, nullptr);
    Mapping map;
    TovixAlgCoreAmbsimCalibEqualSetMappingMatrix(ps, map.lsp);
    int iCalls = 0;
    TovixAlgCoreAmbsimCalibEqualSetCallback(ps, &countCall, &iCalls);
    ASSERT_EQ(TovixAlgCoreAmbsimCalibEqualReset(ps), 0);
    const double a = std::pow(10.0, -20000.0 / 20.0 * kF / kFs);
    const double dThreshold = std::pow(10.0, -50.0 / 20.0);
    TestRows<tTovixAlgCoreComplex> gen(1, kB), ref(1, kB), mic(1, kB), out(1, kB);
    std::vector<float> magnitude(kB);
    for (int b = 0; b < kB; ++b)
        magnitude[b] = 0.2f + 0.01f * float(b % 37);
    double g = 1.0, gPrevious = 1.0;
    int iModelSteps = 0, iModelDoneAt = -1, iDoneAt = -1;
    double dWorst = 0.0;
    for (int t = 0; t < 2000; ++t)
    {
        for (int b = 0; b < kB; ++b)
        {
            const float p = 0.7f * float(b) + 1.3f * float(t);
            gen.data[0][b] = {magnitude[b] * std::cos(p), magnitude[b] * std::sin(p)};
            ref.data[0][b] = {0.8f * magnitude[b] * std::cos(p + 0.4f), 0.8f * magnitude[b] * std::sin(p + 0.4f)};
        }
        TovixAlgCoreAmbsimCalibEqualProcess(ps, gen.ptr(), gen.ptr(), ref.ptr(), mic.ptr(), out.ptr());
        for (int b = 0; b < kB; ++b)
            mic.data[0][b] = {0.5f * out.data[0][b].re, 0.5f * out.data[0][b].im};
        const double gUsed = g;
        if (t > 0 && iModelDoneAt < 0)  // frame 0: a silent microphone, no activity
        {
            const double e = 0.8 - 0.5 * gPrevious;
            g = std::min(std::max(g + a * e, 1e-15), std::pow(10.0, 0.5));
            ++iModelSteps;
            if (0.56 * std::fabs(e) < dThreshold && iModelSteps > 689)
                iModelDoneAt = iModelSteps;
        }
        gPrevious = gUsed;
        for (int b = 0; b < kB; ++b)
            dWorst = std::max(dWorst, std::fabs(double(ps->ppfEqualFilterMatrix[0][b]) - g));
        if (ps->bDone && iDoneAt < 0)
            iDoneAt = ps->iAdaptationCounter;
    }
    std::cout << "largest gain difference to the model " << dWorst << ", stopped after " << iDoneAt
              << " steps (model " << iModelDoneAt << "), gain " << ps->ppfEqualFilterMatrix[0][5] << "\n";
    EXPECT_LT(dWorst, 1e-4);
    EXPECT_EQ(iDoneAt, iModelDoneAt);
    EXPECT_GT(iDoneAt, 689);
    EXPECT_NEAR(ps->ppfEqualFilterMatrix[0][5], 1.6f, 1e-2f);
    EXPECT_EQ(TovixAlgCoreAmbsimCalibEqualReset(ps), 0);  // waits for the completion job
    EXPECT_EQ(iCalls, 1);
    EXPECT_EQ(ps->ppfEqualFilterMatrix[0][5], 1.0f);
    EXPECT_EQ(ps->bDone, 0);
    EXPECT_EQ(TovixAlgCoreAmbsimCalibEqualFree(ps), 0);
}

// No activity: gains unchanged, the warning once; silent generated spectra
// with an error: the normalisation is skipped, no NaN.
TEST_F(CalibEqualTest, SilenceLeavesTheGainsAndGivesNoNaN)
{
    tEqual* ps = make("AmbsimCalibEqualbTimeSmoothEnabled = false\n");
    ASSERT_NE(ps, nullptr);
    Mapping map;
    TovixAlgCoreAmbsimCalibEqualSetMappingMatrix(ps, map.lsp);
    TestRows<tTovixAlgCoreComplex> gen(1, kB), ref(1, kB, {0.3f, 0.0f}), mic(1, kB), out(1, kB);
    MessageCapture messages;
    for (int t = 0; t < 3; ++t)
        TovixAlgCoreAmbsimCalibEqualProcess(ps, gen.ptr(), gen.ptr(), ref.ptr(), mic.ptr(), out.ptr());
    EXPECT_EQ(messages.count("Calibration: No microphone or loudspeaker signal activity!", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(ps->iAdaptationCounter, 0);
    EXPECT_EQ(ps->ppfEqualFilterMatrix[0][3], 1.0f);
    // Active microphone and loudspeakers in some bins only: the silent bins
    // are not normalised.
    for (int b = 0; b < kB; b += 2)
        gen.data[0][b] = {1.0f, 0.0f};
    mic = TestRows<tTovixAlgCoreComplex>(1, kB, {0.1f, 0.0f});
    for (int t = 0; t < 5; ++t)
        TovixAlgCoreAmbsimCalibEqualProcess(ps, gen.ptr(), gen.ptr(), ref.ptr(), mic.ptr(), out.ptr());
    EXPECT_EQ(ps->iAdaptationCounter, 5);
    for (int b = 0; b < kB; ++b)
    {
        ASSERT_TRUE(std::isfinite(ps->ppfEqualFilterMatrix[0][b])) << b;
        ASSERT_TRUE(std::isfinite(out.data[0][b].re)) << b;
        ASSERT_EQ(ps->ppfEqualFilterMatrix[0][b] != 1.0f, b % 2 == 0) << b;
    }
    EXPECT_EQ(TovixAlgCoreAmbsimCalibEqualFree(ps), 0);
}

}  // namespace core_ambsim_calib_equal_test
