// OPM enhancement: the active shielding against a float64 model and in a
// closed loop with a simulated plant, its limits, the defaults, and the
// routing of the OPM enhancement and of the signal enhancement around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/opmenhancement.h"
#include "core/medsigpro/sigenh.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"
#include "mesigpro_test_support.h"

namespace opmenhancement_tests
{

typedef tTovixAlgCoreMedsigproOpmenhancementActiveshielding tShield;
typedef tTovixAlgCoreMedsigproOpmenhancement tOpm;

class OpmTest : public CoreRootTest
{
protected:
    // The active shielding from "opm_enhancement.ini" holding text.
    tShield* shield(const std::string& text, int M, int R, int O, int F = 4)
    {
        writeConfigFile("opm_enhancement.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("opm_enhancement.ini");
        tShield* ps = TovixAlgCoreMedsigproOpmenhancementActiveshieldingInit(psRoot, psRootProfiler, psList, F,
                                                                             1000.0f, M, R, O);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
};

// Two sensors (the first per axis, the second total field), three input
// channels each, three reference channels, six outputs each, weights of
// their own: 10^4 frames of means that change sign (and frames whose
// references are all 0) against a float64 model of the control.
TEST_F(OpmTest, ActiveShieldingFollowsTheModelOverTenThousandFrames)
{
    const int F = 4, M = 6, R = 3, O = 12, S = 2, P = 3, K = 6, iFrames = 10000;
    std::string ini = "bActiveShieldingActive = 1\niNumberOfInputChannelsPerActiveShieldedSensor = 3\n"
                      "iNumberOfOutputChannelsPerActiveShieldedSensor = 6\npbSensorMeasuresTotalField_sensor1 = 1\n";
    std::vector<double> weights;
    for (int s = 0; s < S; ++s)
        for (int k = 0; k < K; ++k)
        {
            weights.push_back(0.5 + 0.25 * (s * K + k) * (k % 2 ? -1 : 1));
            ini += "ppfOutputWeights_sensor" + std::to_string(s) + "_channel" + std::to_string(k) + " = " +
                   std::to_string(weights.back()) + "\n";
        }
    tShield* ps = shield(ini, M, R, O, F);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumberOfActiveShieldedSensors, S);
    ASSERT_TRUE(ps->pbSensorMeasuresTotalField[1]);
    EXPECT_FLOAT_EQ(ps->ppfOutputWeights[1][5], float(weights[11]));
    ps->fProportionalControlConstant = 0.01f;
    ps->fIntegralControlConstant = 0.002f;
    ps->fControlTargetValue = 0.05f;
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 1.0f);
    Rows med(M, F), ref(R, F), out(O, F);
    std::vector<double> file;
    file.reserve(size_t(iFrames) * (M + R + O) * F + weights.size());
    for (int f = 0; f < iFrames; ++f)
    {
        const bool bZeroRefs = f % 97 == 5;
        for (auto* rows : {&med, &ref})
            for (auto& r : rows->data)
            {
                const float fMean = g(rng);
                for (float& v : r)
                    v = fMean + 0.1f * g(rng);
            }
        if (bZeroRefs)
            for (auto& r : ref.data)
                std::fill(r.begin(), r.end(), 0.0f);
        TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(ps, med.rows(), ref.rows(), out.rows());
        for (auto* rows : {&med, &ref, &out})
            for (auto& r : rows->data)
                file.insert(file.end(), r.begin(), r.end());
    }
    file.insert(file.end(), weights.begin(), weights.end());
    const std::string path = m_folder + "shield.bin";
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(file.data()), file.size() * sizeof(double)));
    char pcArgs[512];
    std::snprintf(pcArgs, sizeof(pcArgs), "shield %s %d %d %d %d %d %d %d %d 0.01 0.002 0.05 0,1", path.c_str(),
                  iFrames, F, M, R, O, S, P, K);
    const std::string result = runMesigproReference(m_folder, pcArgs);
    double d = 1.0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf", &d), 1) << result;
    std::printf("relative rms difference to the float64 model: %.2e\n", d);
    EXPECT_LT(d, 1e-5);
    EXPECT_EQ(TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(ps), 0);
}

// One per-axis sensor, one reference axis, a plant m = B + c u (u: the
// first output's target): the loop m(k+1) = (1 - c(kp+ki)) m(k) + c(kp-ki)
// m(k-1) settles at its dominant pole, below 1e-3 |B| when the pole says.
TEST_F(OpmTest, ClosedLoopWithAPlantSettlesAtTheComputedPole)
{
    const double B = 2.0, c = 1.0, kp = 0.1, ki = 0.15;
    tShield* ps = shield("bActiveShieldingActive = 1\niNumberOfOutputChannelsPerActiveShieldedSensor = 2\n", 1, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumberOfActiveShieldedSensors, 1);
    ps->fProportionalControlConstant = float(kp);
    ps->fIntegralControlConstant = float(ki);
    const double dSum = 1.0 - c * (kp + ki), dProduct = c * (ki - kp);
    const double dPole = 0.5 * (dSum + std::sqrt(dSum * dSum - 4.0 * dProduct));
    Rows med(1, 4), ref(1, 4), out(2, 4);
    std::fill(ref.data[0].begin(), ref.data[0].end(), 1.0f);
    std::vector<double> m;
    double u = 0.0;
    for (int f = 0; f < 80; ++f)
    {
        m.push_back(B + c * u);
        std::fill(med.data[0].begin(), med.data[0].end(), float(m.back()));
        TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(ps, med.rows(), ref.rows(), out.rows());
        u = ps->pfOutputTargetValues[0];
        ASSERT_EQ(ps->pfOutputTargetValues[1], float(u));
    }
    // Once the faster pole has died out, frames fall by the dominant pole
    // (later, m nears the float rounding of B + c u).
    for (int f = 6; f < 14; ++f)
        EXPECT_NEAR(m[f + 1] / m[f], dPole, 1e-3) << f;
    // Below 1e-3 |B| from the frame the pole predicts (within two frames).
    const double dC = m[20] / std::pow(dPole, 20);
    const int iPredicted = int(std::ceil(std::log(1e-3 * B / dC) / std::log(dPole)));
    int iSettled = -1;
    for (int f = 0; f < int(m.size()); ++f)
        if (std::fabs(m[f]) < 1e-3 * B && iSettled < 0)
            iSettled = f;
    std::printf("pole %.4f: below 1e-3 |B| from frame %d (predicted %d)\n", dPole, iSettled, iPredicted);
    EXPECT_NEAR(iSettled, iPredicted, 2);
    for (int f = iSettled; f < int(m.size()); ++f)
        EXPECT_LT(std::fabs(m[f]), 1e-3 * B);
    EXPECT_EQ(TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(ps), 0);
}

// Defaults (one sensor, one medical channel, three reference channels, six
// outputs): only reference 0 acts, outputs 2 to 5 stay 0, and a constant
// error grows the actuation by 2 ki w per frame after the first.
TEST_F(OpmTest, DefaultsDriveOnlyTheFirstOutputPair)
{
    tShield* ps = shield("bActiveShieldingActive = 1\n", 1, 3, 6);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumberOfActiveShieldedSensors, 1);
    EXPECT_EQ(ps->fProportionalControlConstant, 0.001f);
    EXPECT_EQ(ps->fIntegralControlConstant, 0.0001f);
    Rows med(1, 4), ref(3, 4), out(6, 4);
    for (float& v : med.data[0])
        v = 2.0f;
    for (int r = 0; r < 3; ++r)
        std::fill(ref.data[r].begin(), ref.data[r].end(), float(r + 1));
    const double w = -2.0 * 1.0 / std::sqrt(14.0);  // e = t - m, weight |1| / sqrt(1 + 4 + 9)
    std::vector<double> a;
    for (int f = 0; f < 5; ++f)
    {
        TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(ps, med.rows(), ref.rows(), out.rows());
        a.push_back(ps->ppfActuationValues[0][0]);
        for (int o = 2; o < 6; ++o)
            for (float v : out.data[o])
                ASSERT_EQ(v, 0.0f);
    }
    EXPECT_NEAR(a[0], 0.0011 * w, 1e-9);
    for (int f = 1; f < 5; ++f)
        EXPECT_NEAR(a[f] - a[f - 1], 2.0 * 0.0001 * w, 1e-9) << f;
    EXPECT_NEAR(out.data[1][0], a[3], 1e-9);  // the ramp starts at the previous target
    EXPECT_EQ(TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(ps), 0);
}

// Per-sensor counts below 1 and more outputs per sensor than two per
// reference channel leave the shielding without sensors, with a warning.
TEST_F(OpmTest, ActiveShieldingLimitsAreCheckedAtInit)
{
    const char* const bad[] = {"iNumberOfInputChannelsPerActiveShieldedSensor = 0\n",
                               "iNumberOfOutputChannelsPerActiveShieldedSensor = 0\n",
                               "iNumberOfOutputChannelsPerActiveShieldedSensor = 7\n",
                               "iNumberOfInputChannelsPerActiveShieldedSensor = -2\n"};
    for (const char* pc : bad)
    {
        SCOPED_TRACE(pc);
        MessageCapture capture;
        tShield* ps = shield(std::string("bActiveShieldingActive = 1\n") + pc, 3, 3, 12);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(capture.count("is disabled.", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        EXPECT_FALSE(ps->bActive);
        EXPECT_EQ(ps->iNumberOfActiveShieldedSensors, 0);
        // Switched on by a tab: nothing is read or written outside the tables.
        ps->bActive = 1;
        Rows med(3, 4), ref(3, 4), out(12, 4);
        for (auto& r : out.data)
            std::fill(r.begin(), r.end(), std::nanf(""));
        TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(ps, med.rows(), ref.rows(), out.rows());
        for (const auto& r : out.data)
            for (float v : r)
                ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(ps), 0);
    }
}

// The signal enhancement with the OPM enhancement created but not active
// (its default): the first OPM input rows pass as the medical inputs from
// the OPM enhancement and into the first of its medical outputs.
TEST_F(OpmTest, InactiveOpmEnhancementIsBridgedByTheSignalEnhancement)
{
    writeConfigFile("medsigpro.ini", "bOpmEnhancementEnabled = 1\niNumberOfOpmEnhancementInputChannels = 3\n"
                                     "iNumberOfMedicalInputChannelsFromOpmEnhancement = 2\n"
                                     "iNumberOfMedicalOutputChannelsFromOpmEnhancement = 4\n");
    tTovixAlgCoreMedsigproSigenh* ps = TovixAlgCoreMedsigproSigenhInit(psRoot, psRootProfiler, 8, 1000.0f, 3, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psOpmenhancement, nullptr);
    EXPECT_FALSE(ps->psOpmenhancement->bActive);
    Rows in(3, 8), enh(3, 8), out(2, 8);
    for (int i = 0; i < 3; ++i)
        for (int n = 0; n < 8; ++n)
            in.data[i][n] = float(10 * i + n + 1);
    TovixAlgCoreMedsigproSigenhProcess(ps, in.rows(), enh.rows(), out.rows());
    for (int n = 0; n < 8; ++n)
    {
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(ps->ppfMedicalInputSignalFromOpmEnhancement[i][n], in.data[i][n]);
            EXPECT_EQ(ps->ppfMedicalOutputSignalFromOpmEnhancement[i][n], in.data[i][n]);
        }
        for (int i = 2; i < 4; ++i)
            EXPECT_EQ(ps->ppfMedicalOutputSignalFromOpmEnhancement[i][n], 0.0f);
    }
    // Switched on with active shielding on its default groups: the shielding
    // drives the compensation outputs, the medical pass-through stays a copy.
    writeConfigFile("opm_enhancement.ini", "bOpmEnhancementActive = 1\nbActiveShieldingEnabled = 1\n"
                                           "bActiveShieldingActive = 1\n"
                                           "iNumberOfOutputChannelsPerActiveShieldedSensor = 4\n");
    EXPECT_EQ(TovixAlgCoreMedsigproSigenhFree(ps), 0);
    ps = TovixAlgCoreMedsigproSigenhInit(psRoot, psRootProfiler, 8, 1000.0f, 3, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psOpmenhancement, nullptr);
    ASSERT_NE(ps->psOpmenhancement->psActiveshielding, nullptr);
    EXPECT_EQ(ps->psOpmenhancement->psActiveshielding->iNumberOfActiveShieldedSensors, 1);
    TovixAlgCoreMedsigproSigenhProcess(ps, in.rows(), enh.rows(), out.rows());
    TovixAlgCoreMedsigproSigenhProcess(ps, in.rows(), enh.rows(), out.rows());
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(ps->ppfMedicalInputSignalFromOpmEnhancement[1][n], in.data[1][n]);
    EXPECT_NE(ps->ppfMedicalOutputSignalFromOpmEnhancement[0][7], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproSigenhReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproSigenhFree(ps), 0);
}

}  // namespace opmenhancement_tests
