// The underwater Kalman filters: the motion model's matrices against their
// closed forms, every step against a double-precision numpy model of the
// same equations (within 1e-4 of the compared quantity's largest
// magnitude: single-precision products over a few hundred steps), and the
// steps whose innovation covariance cannot be inverted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/uwsigpro/common/kalman_model.h"
#include "core/uwsigpro/common/kalmanlin.h"
#include "core/uwsigpro/common/kalmanlin6d.h"
#include "core/uwsigpro/common/kalmanlinmcu.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

class KalmanLinTest : public CoreRootTest
{
protected:
    // Replays the log with the numpy model; the largest relative difference.
    double replay(const std::string& log)
    {
        const std::string path = m_folder + "kalman.log";
        writeFileBytes(path, log);
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/kalman_ref.py");
        EXPECT_FALSE(script.empty());
        const std::string result = runPythonScript(script, m_folder + "kalman_ref.py", TOVIX_TEST_SOURCE_DIR " " + path);
        EXPECT_FALSE(result.empty());
        std::printf("largest relative difference to the numpy model: %s", result.c_str());
        return result.empty() ? 1.0 : std::stod(result);
    }
};

void logValues(std::string* pLog, const char* pcName, const float* pf, int n)
{
    *pLog += pcName;
    char ac[32];
    for (int i = 0; i < n; ++i)
    {
        std::snprintf(ac, sizeof(ac), " %.9g", pf[i]);
        *pLog += ac;
    }
    *pLog += "\n";
}

void logMatrix(std::string* pLog, const char* pcName, float** ppf, int rows, int cols)
{
    std::vector<float> flat;
    for (int r = 0; r < rows; ++r)
        flat.insert(flat.end(), ppf[r], ppf[r] + cols);
    logValues(pLog, pcName, flat.data(), int(flat.size()));
}

void logLine(std::string* pLog, const char* pcOp, std::vector<float> values)
{
    logValues(pLog, pcOp, values.data(), int(values.size()));
}

// A plausible track state: position, velocity, acceleration in three axes.
void startTrack(TestRows<float>* pX, TestRows<float>* pP)
{
    const float afX[9] = {120.0f, -40.0f, 15.0f, 2.5f, -1.0f, 0.2f, 0.05f, 0.01f, 0.0f};
    for (int i = 0; i < 9; ++i)
        pX->data[0][i] = afX[i];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            pP->data[i][j] = i == j ? 4.0f + i : (i % 3 == j % 3 ? 0.5f : 0.0f);
}

// The 6-D state with its absolute position (the filter keeps offsets).
void logState6D(std::string* pLog, const tTovixAlgCoreUwsigproCommonKalmanLin6D* ps)
{
    char ac[64];
    std::snprintf(ac, sizeof(ac), "x %.17g %.17g", TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(ps),
                  TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps));
    *pLog += ac;
    logValues(pLog, "", ps->pfEstStateX + 2, 4);
}

// The track's start as the model's first line: state, then covariance.
std::string engineStart(TestRows<float>* pX, TestRows<float>* pP)
{
    startTrack(pX, pP);
    std::vector<float> values = pX->data[0];
    for (const std::vector<float>& row : pP->data)
        values.insert(values.end(), row.begin(), row.end());
    std::string log;
    logLine(&log, "eng", values);
    return log;
}

// A tracking prediction as the model's line with everything it sets.
void logTrackingPrediction(std::string* pLog, const tTovixAlgCoreUwsigproCommonKalmanLin* ps, float T,
                           TestRows<float>* pX, TestRows<float>* pP)
{
    logLine(pLog, "trkpred", {T});
    logValues(pLog, "x", pX->data[0].data(), 9);
    logMatrix(pLog, "P", pP->ptr(), 9, 9);
    logMatrix(pLog, "S", ps->ppfInnoCovS, 3, 3);
    logMatrix(pLog, "Sinv", ps->ppfInnoCovInvS, 3, 3);
    logMatrix(pLog, "K", ps->ppfKalmanGainK, 9, 3);
    logMatrix(pLog, "KT", ps->ppfKalmanGainKT, 3, 9);
    logValues(pLog, "Hx", ps->pfTempRes4D, 3);
}

}  // namespace

// The matrices the motion model gives, against their closed forms.
TEST(KalmanModel, TransitionAndProcessNoiseRowsFollowTheConstantAccelerationModel)
{
    TestRows<float> a(9, 9), q(9, 9);
    TovixUwsigproKalmanTransition(a.ptr(), 9, 3, 1.0f);
    TovixUwsigproKalmanProcessNoise(q.ptr(), 9, 3, 1.0f);
    EXPECT_EQ(a.data[0], (std::vector<float>{1, 0, 0, 1, 0, 0, 0.5f, 0, 0}));
    EXPECT_EQ(q.data[0], (std::vector<float>{0.25f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0}));
    // Q = G G^T per axis with G = (T^2/2, T, 1), at T = 0.3 in the two-axis layout.
    const double T = 0.3;
    const double g[3] = {T * T / 2, T, 1.0};
    TestRows<float> q6(6, 6), a6(6, 6);
    TovixUwsigproKalmanProcessNoise(q6.ptr(), 6, 2, float(T));
    TovixUwsigproKalmanTransition(a6.ptr(), 6, 2, float(T));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            const double want = i % 2 == j % 2 ? g[i / 2] * g[j / 2] : 0.0;
            EXPECT_NEAR(q6.data[i][j], want, 1e-7) << i << "," << j;
            const double wantA = j == i ? 1.0 : j - i == 2 ? T : j - i == 4 ? T * T / 2 : 0.0;
            EXPECT_NEAR(a6.data[i][j], wantA, 1e-7) << i << "," << j;
        }
}

// The 6-D filter: the start values, then 300 predictions with an update
// every tenth against the numpy model.
TEST_F(KalmanLinTest, SixDimensionalFilterFollowsTheNumpyModel)
{
    tTovixAlgCoreUwsigproCommonKalmanLin6D* ps =
        TovixAlgCoreUwsigproCommonKalmanLin6DInit(psRoot, psRootProfiler, 64, 44100.0f, 0.1f, 48.1f, 11.6f, 0, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iDimState, 6);
    EXPECT_EQ(ps->iDimMeas, 4);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_FLOAT_EQ(ps->ppfCovMatP[i][j], i == j ? 0.1f : 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(ps->ppfMeasNoisCovMatR[i][j], i == j ? 100.0f : 0.0f);
    // Zero rates: the prediction keeps the position and copies it.
    TovixAlgCoreUwsigproCommonKalmanLin6DPredict(ps);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(ps), 11.6f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps), 48.1f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(ps, true), 11.6f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps, true), 48.1f);

    std::string log = "init6d 0.1 48.1 11.6 0 0\n";
    logLine(&log, "p6", {});
    logState6D(&log, ps);
    logMatrix(&log, "P", ps->ppfCovMatP, 6, 6);
    for (int k = 1; k <= 300; ++k)
    {
        TovixAlgCoreUwsigproCommonKalmanLin6DPredict(ps);
        logLine(&log, "p6", {});
        logState6D(&log, ps);
        logMatrix(&log, "P", ps->ppfCovMatP, 6, 6);
        if (k % 10 == 0)
        {
            // A vessel heading north-east at about 10 m/s.
            const float fLon = 11.6f + 1.2e-5f * k;
            const float fLat = 48.1f + 9.0e-6f * k;
            ASSERT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdate(ps, fLon, fLat, 0.0f, 0.0f), 0);
            logLine(&log, "u6", {fLon, fLat, 0.0f, 0.0f});
            logState6D(&log, ps);
            logMatrix(&log, "P", ps->ppfCovMatP, 6, 6);
        }
    }
    EXPECT_LT(replay(log), 1e-4);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DFree(ps), 0);
}

// The main control unit engine: full steps with changing time steps, a
// prediction alone and the look-ahead, on the caller's arrays.
TEST_F(KalmanLinTest, MainControlUnitStepsFollowTheNumpyModel)
{
    tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps =
        TovixAlgCoreUwsigproCommonKalmanLinMcuInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 3);
    ASSERT_NE(ps, nullptr);
    TestRows<float> x(1, 9), P(9, 9), R(3, 3, 7.0f);
    std::string log = engineStart(&x, &P);
    for (int k = 0; k < 40; ++k)
    {
        const float T = k == 0 ? 0.5f : 0.2f + 0.05f * float(k % 7);
        const float z[3] = {120.0f + 2.4f * k, -40.0f - 1.1f * k, 15.0f + 0.3f * std::sin(0.4f * k)};
        ASSERT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(ps, T, z[0], z[1], z[2], x.data[0].data(), P.ptr(),
                                                                R.ptr()),
                  0);
        if (k == 0)
        {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_FLOAT_EQ(R.data[i][j], i == j ? 1000.0f : 0.0f);
        }
        logLine(&log, "mcu", {T, z[0], z[1], z[2]});
        logValues(&log, "x", x.data[0].data(), 9);
        logMatrix(&log, "P", P.ptr(), 9, 9);
        logMatrix(&log, "R", R.ptr(), 3, 3);
    }
    TovixAlgCoreUwsigproCommonKalmanLinMcuPredict(ps, x.data[0].data(), P.ptr(), 0.7f);
    logLine(&log, "mcupred", {0.7f});
    logValues(&log, "x", x.data[0].data(), 9);
    logMatrix(&log, "P", P.ptr(), 9, 9);
    const std::vector<float> before = x.data[0];
    float afPos[3];
    TovixAlgCoreUwsigproCommonKalmanLinMcuPredictPosition(ps, x.data[0].data(), 2.0f, &afPos[0], &afPos[1],
                                                          &afPos[2]);
    EXPECT_EQ(x.data[0], before);
    logLine(&log, "mcupos", {2.0f});
    logValues(&log, "pos", afPos, 3);
    EXPECT_LT(replay(log), 1e-4);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuFree(ps), 0);
}

// The tracking engine: the prediction's S, S^-1, K, K^T and H x, then the
// update with an innovation the caller forms; a zero innovation keeps the
// state.
TEST_F(KalmanLinTest, TrackingPredictionAndUpdateFollowTheNumpyModel)
{
    tTovixAlgCoreUwsigproCommonKalmanLin* ps =
        TovixAlgCoreUwsigproCommonKalmanLinInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 3);
    ASSERT_NE(ps, nullptr);
    TestRows<float> x(1, 9), P(9, 9), R(3, 3);
    std::string log = engineStart(&x, &P);
    for (int k = 0; k < 30; ++k)
    {
        const float T = 0.25f + 0.1f * float(k % 4);
        ASSERT_EQ(TovixAlgCoreUwsigproCommonKalmanLinPredict(ps, T, x.data[0].data(), P.ptr(), R.ptr()), 0);
        logTrackingPrediction(&log, ps, T, &x, &P);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_FLOAT_EQ(R.data[i][j], i == j ? T : 0.0f);
        if (k % 5 == 4)
        {
            const std::vector<float> before = x.data[0];
            TovixAlgCoreUwsigproCommonKalmanLinUpdate(ps, T, 0.0f, 0.0f, 0.0f, x.data[0].data());
            EXPECT_EQ(x.data[0], before);
            continue;
        }
        const float y[3] = {0.8f * std::cos(0.3f * k), -0.5f + 0.1f * k, 0.05f * k};
        TovixAlgCoreUwsigproCommonKalmanLinUpdate(ps, T, y[0], y[1], y[2], x.data[0].data());
        logLine(&log, "trkupd", {y[0], y[1], y[2]});
        logValues(&log, "x", x.data[0].data(), 9);
    }
    EXPECT_LT(replay(log), 1e-4);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinFree(ps), 0);
}

// Probabilistic data association on the tracking engine: per ping a few
// gated contacts with their association weights b_j and innovations v_j;
// the combined innovation v = sum b_j v_j updates the state, the spread
// Psi = sum b_j v_j v_j^T - v v^T goes into the PDA covariance.  The numpy
// model forms v, Psi and the covariance from the logged contacts itself.
// A ping without gated contacts (B = 0, Psi = 0) keeps the prediction
// exactly.
TEST_F(KalmanLinTest, TrackingPdaCovarianceFollowsTheNumpyModel)
{
    tTovixAlgCoreUwsigproCommonKalmanLin* ps =
        TovixAlgCoreUwsigproCommonKalmanLinInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 3);
    ASSERT_NE(ps, nullptr);
    TestRows<float> x(1, 9), P(9, 9), R(3, 3), psi(3, 3);
    std::string log = engineStart(&x, &P);
    for (int k = 0; k < 24; ++k)
    {
        const float T = 0.3f + 0.05f * float(k % 5);
        ASSERT_EQ(TovixAlgCoreUwsigproCommonKalmanLinPredict(ps, T, x.data[0].data(), P.ptr(), R.ptr()), 0);
        logTrackingPrediction(&log, ps, T, &x, &P);
        // Every sixth ping no contact falls into the gate; the others have
        // one to three contacts with a summed weight below 1.
        const int contacts = k % 6 == 5 ? 0 : 1 + k % 3;
        std::vector<float> pda = {float(contacts)};
        float nu[3] = {0, 0, 0}, weight = 0;
        for (int j = 0; j < contacts; ++j)
        {
            const float beta = 0.6f / float(contacts) + 0.02f * float(j);
            const float v[3] = {1.5f * std::cos(0.7f * float(k + j)), -0.8f + 0.3f * float(j),
                                0.4f * std::sin(1.3f * float(k) - float(j))};
            pda.insert(pda.end(), {beta, v[0], v[1], v[2]});
            weight += beta;
            for (int a = 0; a < 3; ++a)
                nu[a] += beta * v[a];
        }
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
            {
                psi.data[a][b] = -nu[a] * nu[b];
                for (int j = 0; j < contacts; ++j)
                    psi.data[a][b] += pda[1 + 4 * j] * pda[2 + 4 * j + a] * pda[2 + 4 * j + b];
            }
        const std::vector<std::vector<float>> predicted = P.data;
        const std::vector<float> predictedX = x.data[0];
        if (contacts > 0)
            TovixAlgCoreUwsigproCommonKalmanLinUpdate(ps, T, nu[0], nu[1], nu[2], x.data[0].data());
        TovixAlgCoreUwsigproCommonKalmanLinPdaCovariance(ps, weight, psi.ptr(), P.ptr());
        if (contacts == 0)
        {
            EXPECT_EQ(P.data, predicted);
            EXPECT_EQ(x.data[0], predictedX);
        }
        logLine(&log, "pda", pda);
        logValues(&log, "x", x.data[0].data(), 9);
        logMatrix(&log, "P", P.ptr(), 9, 9);
    }
    EXPECT_LT(replay(log), 1e-4);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinFree(ps), 0);
}

// An innovation covariance that cannot be inverted (a covariance no real
// track has: negative) leaves the prediction standing and reports it; the
// step after a failure is not spoilt by what the failed one left behind.
TEST_F(KalmanLinTest, AFailedInversionKeepsThePredictionAndSkipsTheUpdate)
{
    tTovixAlgCoreUwsigproCommonKalmanLinMcu* psMcu =
        TovixAlgCoreUwsigproCommonKalmanLinMcuInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 3);
    tTovixAlgCoreUwsigproCommonKalmanLinMcu* psTwin =
        TovixAlgCoreUwsigproCommonKalmanLinMcuInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 3);
    tTovixAlgCoreUwsigproCommonKalmanLin* psTrk =
        TovixAlgCoreUwsigproCommonKalmanLinInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 3);
    tTovixAlgCoreUwsigproCommonKalmanLin6D* ps6 =
        TovixAlgCoreUwsigproCommonKalmanLin6DInit(psRoot, psRootProfiler, 64, 44100.0f, 0.1f, 48.1f, 11.6f, 0, 0);
    ASSERT_TRUE(psMcu != nullptr && psTwin != nullptr && psTrk != nullptr && ps6 != nullptr);

    // Main control unit: a good step first, so that an inverse of S is left.
    TestRows<float> x(1, 9), P(9, 9), R(3, 3), xTwin(1, 9), PTwin(9, 9);
    startTrack(&x, &P);
    ASSERT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(psMcu, 0.5f, 121, -41, 15, x.data[0].data(), P.ptr(),
                                                            R.ptr()),
              0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            P.data[i][j] = i == j ? -1.0e6f : 0.0f;
    xTwin.data = x.data;
    PTwin.data = P.data;
    TovixUwsigproKalmanProcessNoise(psTwin->ppfProcNoiseCovMatQ, 9, 3, 0.5f);
    TovixAlgCoreUwsigproCommonKalmanLinMcuPredict(psTwin, xTwin.data[0].data(), PTwin.ptr(), 0.5f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(psMcu, 0.5f, 500, 500, 500, x.data[0].data(), P.ptr(),
                                                            R.ptr()),
              1);
    EXPECT_EQ(x.data, xTwin.data);
    EXPECT_EQ(P.data, PTwin.data);

    // ... and where S is positive definite but so small that its inverse
    // overflows: a position covariance worn down to 1e-42 by steps of T = 0
    // (no measurement noise), one more such step.  The inverse is not
    // finite: the step is refused with the prediction standing, never a
    // non-finite gain and state.
    startTrack(&x, &P);
    for (int i = 0; i < 3; ++i)
        P.data[i][i] = 1.0e-42f;
    xTwin.data = x.data;
    PTwin.data = P.data;
    TovixUwsigproKalmanProcessNoise(psTwin->ppfProcNoiseCovMatQ, 9, 3, 0.0f);
    TovixAlgCoreUwsigproCommonKalmanLinMcuPredict(psTwin, xTwin.data[0].data(), PTwin.ptr(), 0.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(psMcu, 0.0f, 121, -41, 15, x.data[0].data(), P.ptr(),
                                                            R.ptr()),
              1);
    EXPECT_EQ(x.data, xTwin.data);
    EXPECT_EQ(P.data, PTwin.data);
    for (float v : x.data[0])
        EXPECT_TRUE(std::isfinite(v));

    // Tracking: no gain, so the update keeps the predicted state.
    startTrack(&x, &P);
    for (int i = 0; i < 9; ++i)
        P.data[i][i] = -1.0e6f;
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinPredict(psTrk, 0.5f, x.data[0].data(), P.ptr(), R.ptr()), 1);
    const std::vector<float> predicted = x.data[0];
    TovixAlgCoreUwsigproCommonKalmanLinUpdate(psTrk, 0.5f, 3.0f, -2.0f, 1.0f, x.data[0].data());
    EXPECT_EQ(x.data[0], predicted);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(psTrk->ppfKalmanGainKT[i][j], 0.0f);
    // ... and the PDA covariance keeps the predicted covariance.
    const std::vector<std::vector<float>> predictedP = P.data;
    TestRows<float> spread(3, 3, 0.5f);
    TovixAlgCoreUwsigproCommonKalmanLinPdaCovariance(psTrk, 0.7f, spread.ptr(), P.ptr());
    EXPECT_EQ(P.data, predictedP);

    // 6-D: S = 0 (the measured block of P cancels R).
    for (int i = 0; i < 4; ++i)
        ps6->ppfCovMatP[i][i] = -100.0f;
    const std::vector<float> state(ps6->pfEstStateX, ps6->pfEstStateX + 6);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdate(ps6, 11.7f, 48.2f, 0, 0), 1);
    EXPECT_EQ(std::vector<float>(ps6->pfEstStateX, ps6->pfEstStateX + 6), state);
    EXPECT_EQ(ps6->ppfCovMatP[0][0], -100.0f);

    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DFree(ps6), 0);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinFree(psTrk), 0);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuFree(psTwin), 0);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuFree(psMcu), 0);
}

// Only the nine-state, three-measurement layout exists; anything else is
// refused with the filter's message.
TEST_F(KalmanLinTest, EnginesRefuseOtherDimensions)
{
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinMcuInit(psRoot, psRootProfiler, 64, 44100.0f, 6, 2), nullptr);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLinInit(psRoot, psRootProfiler, 64, 44100.0f, 9, 4), nullptr);
    EXPECT_TRUE(capture.contains("Initialization of the KalmanLinMcu module failed!", 3));
    EXPECT_TRUE(capture.contains("Initialization of the kalman filter module failed!", 3));
}
