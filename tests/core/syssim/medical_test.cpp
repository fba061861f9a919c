// Medical simulation: the linear chain (converters and coil) against a
// single-precision model in Python with the core's uniform generator
// reproduced bit for bit; the converters' noise statistics and their
// settings; the sensor simulation's coupling cascades against scipy's
// sosfilt, its pass-through sum, the noise exchange between frames; and the
// mended faults (counts checked, the coupling never integrating, model
// noise inputs cleared without the ME input selection, outputs cleared when
// an output selection does not run).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "core/pal/random.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical.h"
#include "core/syssim/syssim.h"
#include "core_root_fixture.h"

namespace core_syssim_medical_test {

namespace
{

typedef tTovixAlgCoreSyssimMedical tMed;
typedef tTovixAlgCoreSyssimMedicalSensim tSen;
typedef tTovixAlgCoreSyssimMedicalAdc tAdc;

const float kFs = 1000.0f;

std::string lines(std::initializer_list<std::string> items)
{
    std::string s;
    for (const std::string& item : items)
        s += item + "\n";
    return s;
}

// Output channel (iOut, iOutChannel) of the selection under pcKey takes
// channel iChannel of input signal iSignal.
std::string select(const std::string& key, int iOut, int iOutChannel, int iSignal, int iChannel)
{
    std::ostringstream o;
    o << key << "SelectSignal" << iOut << "_" << iOutChannel << " = " << iSignal << "\n"
      << key << "SelectChannel" << iOut << "_" << iOutChannel << " = " << iChannel << "\n";
    return o.str();
}

class MedicalTest : public CoreRootTest
{
protected:
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/medical_ref.py");
        writeFileBytes(m_folder + "random_ref.py", readFileBytes(TOVIX_TEST_SOURCE_DIR "/../pal/random_ref.py"));
        return runPythonScript(script, m_folder + "medical_ref.py", args);
    }

    tMed* initMedical(int F, int iIn, int iOut)
    {
        return TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, "SimMedical", "Medical system simulation", F, kFs,
                                             iIn, iOut);
    }

    tSen* initSensim(int F, int nD, int nM, int nFlux, int nMI)
    {
        return TovixAlgCoreSyssimMedicalSensimInit(psRoot, psRootProfiler, "SimMedicalSenSim", F, kFs, nD, nM, nFlux,
                                                   nMI);
    }
};

// ------------------------------------------------------------ the chain

// The linear chain's file: two flux-gate sensors driven by the coil, the
// values of medical_ref.py.
std::string linearChainIni()
{
    const std::string m = "SimMedical";
    std::string ini = lines({m + "bActive = 1", m + "iNumDeltaeSensors = 0", m + "iNumMfcSensors = 0",
                             m + "iNumFluxSensors = 2", m + "bSigselMeInEnabled = 1", m + "bSigselMeOutEnabled = 1",
                             m + "bDacEnabled = 1", m + "bCoilEnabled = 1", m + "bAdcEnabled = 1",
                             m + "bMeDesiredSignalsEnabled = 1"});
    // Drives into the coil rows, no trigger; output k = flux-gate row k.
    ini += select(m + "SigselMeIn", 1, 0, 0, 0) + select(m + "SigselMeIn", 1, 1, 0, 1) +
           select(m + "SigselMeIn", 2, 0, -1, -1) + select(m + "SigselMeOut", 0, 0, 2, 0) +
           select(m + "SigselMeOut", 0, 1, 2, 1);
    for (int i = 0; i < 2; ++i)
    {
        const std::string c = std::to_string(i);
        ini += lines({m + "DacpbActive" + c + " = 1", m + "DacpfGain" + c + " = 0.5", m + "DacpfLimitDown" + c + " = -1",
                      m + "DacpfLimitUp" + c + " = 1", m + "DacpiBits" + c + " = 24", m + "CoilpbActive" + c + " = 1",
                      m + "CoilpfGain" + c + " = 1.5", m + "AdcpbActive" + c + " = 1", m + "AdcpfGain" + c + " = 2",
                      m + "AdcpfLimitDown" + c + " = -8", m + "AdcpfLimitUp" + c + " = 8", m + "AdcpiBits" + c + " = 12"});
    }
    const std::string g = m + "SiggenMEDesired";
    ini += lines({g + "bActive = 1", g + "iNumChannelsWaveread = 0", g + "iNumChannelsSinegen = 0",
                  g + "iNumChannelsNoise = 0", g + "iNumChannelsDcgen = 2", g + "iNumChannelsTriggen = 0",
                  g + "iNumChannelsChirpgen = 0", g + "iNumChannelsColoredNoise = 0", g + "MixmatrixIn0Out0Active = 1",
                  g + "MixmatrixIn1Out1Active = 1", g + "DcgenbActive = 1", g + "DcgenpbActive0 = 1",
                  g + "DcgenpbActive1 = 1", g + "DcgenpfValue0 = 0.25", g + "DcgenpfValue1 = -0.125"});
    return ini;
}

// Two flux-gate sensors driven by the coil: DA converter (gain 0.5, 24 bits
// over +-1), coil (gain 1.5), desired field 0.25 and -0.125 (DC rows of the
// desired-field generator), sensor simulation off, AD converter (gain 2,
// 12 bits over +-8).  The output equals the Python model bit for bit, and
// with the AD converter's own noise taken off it equals
// g_a (g_c g_d drive + desired) within 1e-6 (the DA converter's noise is
// below 1.8e-7 there, the roundings a few float steps of values below 2).
TEST_F(MedicalTest, LinearChainEqualsTheModelBitExact)
{
    const int F = 64, kFrames = 50, N = F * kFrames;
    const uint32_t uSeed = 20261216u;
    ASSERT_EQ(python("chain " + m_folder + " " + std::to_string(uSeed) + " " + std::to_string(F) + " " +
                     std::to_string(kFrames)),
              "ok\n");
    const std::string ini = linearChainIni();
    writeConfigFile("syssim_medical.ini", ini);
    tMed* ps = initMedical(F, 2, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumSensors, 2);
    ASSERT_NE(ps->psAdc, nullptr);
    ASSERT_NE(ps->psDac, nullptr);
    ASSERT_NE(ps->psCoil, nullptr);

    const std::vector<float> drive = readRawValues<float>(m_folder + "drive.f32");
    const std::vector<float> expected = readRawValues<float>(m_folder + "out.f32");
    const std::vector<double> clean = readRawValues<double>(m_folder + "clean.f64");
    ASSERT_EQ(drive.size(), size_t(2 * N));
    ASSERT_EQ(expected.size(), size_t(2 * N));
    TestRows<float> in(2, F), out(2, F);
    TovixPalSetRandomUniformState(uSeed);
    double dWorst = 0.0;
    for (int k = 0; k < kFrames; ++k)
    {
        for (int i = 0; i < 2; ++i)
            for (int t = 0; t < F; ++t)
                in.data[i][t] = drive[size_t(i) * N + k * F + t];
        TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
        for (int i = 0; i < 2; ++i)
            for (int t = 0; t < F; ++t)
            {
                const size_t n = size_t(i) * N + k * F + t;
                ASSERT_EQ(out.data[i][t], expected[n]) << "channel " << i << " sample " << k * F + t;
                const double dClean = double(out.data[i][t]) - double(ps->psAdc->ppfBitNoise[i][t]);
                dWorst = std::max(dWorst, std::fabs(dClean - clean[n]));
            }
    }
    EXPECT_LT(dWorst, 1e-6);
    const float q = 16.0f / 4096.0f;
    EXPECT_FLOAT_EQ(ps->psAdc->pfVarBitNoise[0], q * q / 12.0f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// The same chain inside the system simulation (core frame length, no
// converters of the rates, no selections of the top): the system's medical
// inputs are the model's output bit for bit.
TEST_F(MedicalTest, LinearChainThroughTheSystemSimulation)
{
    const int F = 64, kFrames = 20, N = F * kFrames;
    const uint32_t uSeed = 77u;
    ASSERT_EQ(python("chain " + m_folder + " " + std::to_string(uSeed) + " " + std::to_string(F) + " " +
                     std::to_string(kFrames)),
              "ok\n");
    writeConfigFile("syssim_medical.ini", linearChainIni());
    writeConfigFile("syssim.ini", "SysSimulationActive = 1\nSimMedicalEnabled = 1\nNumMedInInternal = 2\n"
                                  "NumMedOutInternal = 2\n");
    tTovixAlgCoreSyssim* ps = TovixAlgCoreSyssimInit(psRoot, psRootProfiler, F, kFs, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSimMedical, nullptr);
    ASSERT_TRUE(ps->psSimMedical->bActive);
    const std::vector<float> drive = readRawValues<float>(m_folder + "drive.f32");
    const std::vector<float> expected = readRawValues<float>(m_folder + "out.f32");
    ASSERT_EQ(expected.size(), size_t(2 * N));
    TestRows<float> none(1, F), medIn(2, F), medOut(2, F);
    TovixPalSetRandomUniformState(uSeed);
    for (int k = 0; k < kFrames; ++k)
    {
        for (int i = 0; i < 2; ++i)
            for (int t = 0; t < F; ++t)
                medOut.data[i][t] = drive[size_t(i) * N + k * F + t];
        TovixAlgCoreSyssimProcess(ps, none.ptr(), none.ptr(), none.ptr(), medIn.ptr(), none.ptr(), none.ptr(),
                                  none.ptr(), none.ptr(), none.ptr(), medOut.ptr(), none.ptr());
        for (int i = 0; i < 2; ++i)
            for (int t = 0; t < F; ++t)
                ASSERT_EQ(medIn.data[i][t], expected[size_t(i) * N + k * F + t])
                    << "channel " << i << " sample " << k * F + t;
    }
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// Every child made but the sensor models (one MI and one flux-gate sensor):
// the chain's converters and coil, the desired field with the nerve
// response started by a trigger in frame 10, a silent mechanical-noise
// generator, the sensor simulation with its three coupling matrices (the
// magnetic one a lowpass of 2 sections) and its selections' default maps,
// the ME sensor simulation without sensors.  After 100 frames every output
// channel equals the numpy model within 1e-5 (the cascades filter in single
// precision, the model in double; the converter noise is the same draws).
TEST_F(MedicalTest, MedicalChainEqualsTheNumpyModel)
{
    const int F = 32, kFrames = 100, N = F * kFrames;
    const uint32_t uSeed = 4242u;
    const std::string m = "SimMedical";
    std::string ini = lines({m + "bActive = 1", m + "iNumDeltaeSensors = 0", m + "iNumMfcSensors = 0",
                             m + "iNumMISensors = 1", m + "iNumFluxSensors = 1", m + "bSigselMeInEnabled = 1",
                             m + "bSigselMeOutEnabled = 1", m + "bDacEnabled = 1", m + "bCoilEnabled = 1",
                             m + "bAdcEnabled = 1", m + "bMeDesiredSignalsEnabled = 1", m + "bNervSignalsEnabled = 1",
                             m + "bMechNoiseSignalsEnabled = 1", m + "bSenSimEnabled = 1",
                             m + "NerveSiggenfAmplitude = 0.5"});
    ini += select(m + "SigselMeIn", 1, 0, 0, 0) + select(m + "SigselMeIn", 1, 1, 0, 1) +
           select(m + "SigselMeIn", 2, 0, 0, 2);
    for (int i = 0; i < 2; ++i)
    {
        const std::string c = std::to_string(i);
        ini += lines({m + "DacpbActive" + c + " = 1", m + "DacpfGain" + c + " = 0.5", m + "DacpfLimitDown" + c + " = -1",
                      m + "DacpfLimitUp" + c + " = 1", m + "DacpiBits" + c + " = 24", m + "CoilpbActive" + c + " = 1",
                      m + "CoilpfGain" + c + " = 1.5", m + "AdcpbActive" + c + " = 1", m + "AdcpfGain" + c + " = 2",
                      m + "AdcpfLimitDown" + c + " = -8", m + "AdcpfLimitUp" + c + " = 8", m + "AdcpiBits" + c + " = 12"});
    }
    for (const char* pcGen : {"SiggenMEDesired", "SiggenMechNoise"})
    {
        const std::string g = m + pcGen;
        ini += lines({g + "bActive = 1", g + "iNumChannelsWaveread = 0", g + "iNumChannelsSinegen = 0",
                      g + "iNumChannelsNoise = 0", g + "iNumChannelsDcgen = 2", g + "iNumChannelsTriggen = 0",
                      g + "iNumChannelsChirpgen = 0", g + "iNumChannelsColoredNoise = 0", g + "DcgenbActive = 1"});
    }
    const std::string d = m + "SiggenMEDesired";
    ini += lines({d + "MixmatrixIn0Out0Active = 1", d + "MixmatrixIn1Out1Active = 1", d + "DcgenpbActive0 = 1",
                  d + "DcgenpbActive1 = 1", d + "DcgenpfValue0 = 0.25", d + "DcgenpfValue1 = -0.125"});
    writeConfigFile("syssim_medical.ini", ini);
    const std::string s = "SimMedicalSenSim";
    std::string sensim;
    for (const char* pc : {"bActive", "bMeSimEnabled", "bFluxSimEnabled", "bMiSimEnabled", "bBiquadMatrixMagnEnabled",
                           "bBiquadMatrixMechEnabled", "bBiquadMatrixElecEnabled", "bSigSelSenSimInEnabled",
                           "bSigSelSenSimOutEnabled"})
        sensim += s + pc + " = 1\n";
    sensim += lines({s + "iNumBiquadsMagnCoupling = 2", s + "eBiquadMatrixFilterTypeMagnCoupling = 1",
                     s + "fCutOffLowMagnCoupling = 100", s + "BiquadMatrixMagnCouplingActive = 1",
                     s + "BiquadMatrixMechCouplingActive = 1", s + "BiquadMatrixElecCouplingActive = 1"});
    writeConfigFile("syssim_medical_sensim.ini", sensim);
    writeConfigFile("syssim_medical_mesim.ini", lines({s + "MeSimbActive = 1", s + "MeSimbSigSelMeSimInEnabled = 1",
                                                       s + "MeSimbSigSelMeSimOutEnabled = 1"}));
    tMed* ps = initMedical(F, 3, 4);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSenSim, nullptr);
    ASSERT_NE(ps->psSenSim->psMeSim, nullptr);
    ASSERT_NE(ps->psSenSim->psBiquadMatrixElecCoupling, nullptr);
    ASSERT_NE(ps->psNerveSignalGenerator, nullptr);
    ASSERT_NE(ps->psSiggenMechNoise, nullptr);

    const float* pfNerve = TovixAlgCoreCommonNerveSiggenResponse();
    writeFileBytes(m_folder + "nerve.f32",
                   std::string(reinterpret_cast<const char*>(pfNerve), TOVIX_NERVE_RESPONSE_LENGTH * sizeof(float)));
    std::vector<double> coeffs;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            const tTovixAlgCoreCommonBiquad* psB = ps->psSenSim->psBiquadMatrixMagnCoupling->pppsBiquadMatrix[r][c];
            ASSERT_EQ(psB->iNumBiquads, 2);
            for (int k = 0; k < 2; ++k)
                for (double v : {double(psB->ppfBiquadNumerator[k][0]), double(psB->ppfBiquadNumerator[k][1]),
                                 double(psB->ppfBiquadNumerator[k][2]), 1.0, double(psB->ppfBiquadDenominator[k][0]),
                                 double(psB->ppfBiquadDenominator[k][1])})
                    coeffs.push_back(v);
        }
    writeFileBytes(m_folder + "coeffs.f64",
                   std::string(reinterpret_cast<const char*>(coeffs.data()), coeffs.size() * sizeof(double)));
    ASSERT_EQ(python("full " + m_folder + " " + std::to_string(uSeed) + " " + std::to_string(F) + " " +
                     std::to_string(kFrames)),
              "ok\n");
    const std::vector<float> drive = readRawValues<float>(m_folder + "drive3.f32");
    const std::vector<double> expected = readRawValues<double>(m_folder + "full.f64");
    ASSERT_EQ(drive.size(), size_t(3 * N));
    ASSERT_EQ(expected.size(), size_t(4 * N));
    TestRows<float> in(3, F), out(4, F);
    TovixPalSetRandomUniformState(uSeed);
    double dWorst = 0.0, dNervePeak = 0.0;
    for (int k = 0; k < kFrames; ++k)
    {
        for (int i = 0; i < 3; ++i)
            for (int t = 0; t < F; ++t)
                in.data[i][t] = drive[size_t(i) * N + k * F + t];
        TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
        for (int i = 0; i < 4; ++i)
            for (int t = 0; t < F; ++t)
                dWorst = std::max(dWorst, std::fabs(double(out.data[i][t]) - expected[size_t(i) * N + k * F + t]));
        dNervePeak = std::max(dNervePeak, std::fabs(double(ps->ppfNerveSignal[0][0])));
    }
    EXPECT_LT(dWorst, 1e-5);
    EXPECT_GT(dNervePeak, 0.0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// ----------------------------------------------------------- converters

// 10^5 samples of one channel at 8 bits over +-1 (gain 0, so only the
// noise is left): uniform of amplitude q/2, standard deviation q/sqrt(12)
// within 2 %, the variance field q^2/12.
TEST_F(MedicalTest, ConverterNoiseIsUniformWithStandardDeviationOfTheStepOverRootTwelve)
{
    writeConfigFile("syssim_medical.ini", "XAdcpbActive0 = 1\nXAdcpfLimitDown0 = -1\nXAdcpfLimitUp0 = 1\n"
                                          "XAdcpiBits0 = 8\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical.ini");
    const int F = 1000;
    tAdc* ps = TovixAlgCoreSyssimMedicalAdcInit(psRoot, psRootProfiler, psList, "XAdc", F, kFs, 1);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(1, F, 0.3f), out(1, F);
    const double q = 2.0 / 256.0;
    double dSum = 0.0, dSquares = 0.0, dMax = 0.0;
    for (int k = 0; k < 100; ++k)
    {
        TovixAlgCoreSyssimMedicalAdcProcess(ps, in.ptr(), out.ptr());
        for (float f : out.data[0])
        {
            dSum += f;
            dSquares += double(f) * f;
            dMax = std::max(dMax, std::fabs(double(f)));
        }
    }
    const double dMean = dSum / 1e5;
    const double dStd = std::sqrt(dSquares / 1e5 - dMean * dMean);
    EXPECT_NEAR(dStd / (q / std::sqrt(12.0)), 1.0, 0.02) << "std " << dStd;
    EXPECT_LE(dMax, q / 2.0);
    EXPECT_FLOAT_EQ(ps->pfVarBitNoise[0], float(q * q / 12.0));
    EXPECT_EQ(TovixAlgCoreSyssimMedicalAdcFree(ps), 0);
}

struct ConverterCase
{
    const char* pcName;
    const char* pcIni;   // keys of channel 0 under "XAdc"
    float fIn;
    float fOut;          // every output sample
    const char* pcWarning;  // fragment of a level-2 message, or ""
};

class ConverterCaseTest : public MedicalTest, public ::testing::WithParamInterface<ConverterCase>
{
};

TEST_P(ConverterCaseTest, ChannelGivesItsOutputWithItsWarning)
{
    const ConverterCase& c = GetParam();
    writeConfigFile("syssim_medical.ini", c.pcIni);
    MessageCapture messages;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical.ini");
    tAdc* ps = TovixAlgCoreSyssimMedicalAdcInit(psRoot, psRootProfiler, psList, "XAdc", 16, kFs, 1);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bActive);
    if (*c.pcWarning != '\0')
        EXPECT_TRUE(messages.contains(c.pcWarning, TOVIX_MESSAGE_WARNING)) << messages.dump();
    else
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
    TestRows<float> in(1, 16, c.fIn), out(1, 16, 99.0f);
    TovixAlgCoreSyssimMedicalAdcProcess(ps, in.ptr(), out.ptr());
    for (float f : out.data[0])
        ASSERT_EQ(f, c.fOut);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalAdcFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ConverterCaseTest,
    ::testing::Values(
        ConverterCase{"NoKeysGiveSilence", "", 1.0f, 0.0f, ""},
        ConverterCase{"EqualLimitsGiveThatLimit", "XAdcpbActive0 = 1\nXAdcpfGain0 = 1\nXAdcpfLimitDown0 = 0.5\n"
                                                  "XAdcpfLimitUp0 = 0.5\n",
                      3.0f, 0.5f, ""},
        // A lower limit above the upper one is taken as the range it
        // describes (the input is clipped to 1, not pinned to 1 below).
        ConverterCase{"SwappedLimitsAreOrdered", "XAdcpbActive0 = 1\nXAdcpfGain0 = 1\nXAdcpfLimitDown0 = 1\n"
                                                 "XAdcpfLimitUp0 = -1\nXAdcpiBits0 = 100\n",
                      5.0f, 1.0f, "lower limit 1 above upper limit -1"},
        // Negative bits keep the default 0: the noise spans the whole range,
        // and the clipping keeps the output at the only value of the range.
        ConverterCase{"NegativeBitsAreRefused", "XAdcpbActive0 = 1\nXAdcpfGain0 = 1\nXAdcpfLimitDown0 = 2\n"
                                                "XAdcpfLimitUp0 = 2\nXAdcpiBits0 = -3\n",
                      0.0f, 2.0f, "XAdcpiBits0"},
        // An endless gain keeps the default 0 (else 0 x inf would give NaN,
        // which no clipping stops).
        ConverterCase{"EndlessGainIsRefused", "XAdcpbActive0 = 1\nXAdcpfGain0 = inf\n", 0.0f, 0.0f, "XAdcpfGain0"}),
    [](const ::testing::TestParamInfo<ConverterCase>& info) { return std::string(info.param.pcName); });

// The AC-coupling flag is read back as the writer writes it (it used to be
// written but never read, so it was lost at every start).
TEST_F(MedicalTest, AcCouplingIsReadBack)
{
    writeConfigFile("syssim_medical.ini", "XAdcbActive = false\nXAdcpbAcCoupling1 = 1\nXCoilpbActive1 = 1\n"
                                          "XCoilpfGain1 = 1.25\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical.ini");
    tAdc* ps = TovixAlgCoreSyssimMedicalAdcInit(psRoot, psRootProfiler, psList, "XAdc", 16, kFs, 2);
    tTovixAlgCoreSyssimMedicalCoil* psCoil =
        TovixAlgCoreSyssimMedicalCoilInit(psRoot, psRootProfiler, psList, "XCoil", 16, kFs, 2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psCoil, nullptr);
    EXPECT_FALSE(ps->bActive);
    EXPECT_FALSE(ps->pbAcCoupling[0]);
    EXPECT_TRUE(ps->pbAcCoupling[1]);
    EXPECT_TRUE(psCoil->bActive);
    TestRows<float> in(2, 16, 2.0f), out(2, 16, 7.0f);
    TovixAlgCoreSyssimMedicalCoilProcess(psCoil, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[0][3], 0.0f);
    EXPECT_EQ(out.data[1][3], 2.5f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalCoilFree(psCoil), 0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalAdcFree(ps), 0);
}

// ------------------------------------------------------ the medical top

// Counts outside 0 .. 64 keep their defaults with the reader's warning
// (a negative count gave negative sizes).
TEST_F(MedicalTest, SensorCountsOutOfRangeKeepTheirDefaults)
{
    writeConfigFile("syssim_medical.ini", "SimMedicalbActive = 1\nSimMedicaliNumDeltaeSensors = -3\n"
                                          "SimMedicaliNumMfcSensors = 1000000\nSimMedicaliNumFluxSensors = 3\n");
    MessageCapture messages;
    tMed* ps = initMedical(32, 2, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("SimMedicaliNumDeltaeSensors", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_TRUE(messages.contains("SimMedicaliNumMfcSensors", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_EQ(ps->iNumDeltaeSensors, 2);
    EXPECT_EQ(ps->iNumMfcSensors, 2);
    EXPECT_EQ(ps->iNumFluxSensors, 3);
    EXPECT_EQ(ps->iNumSensors, 7);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// More than 64 sensors in all: the default array, with a warning (the
// coupling matrices grow with the square of the count).
TEST_F(MedicalTest, TooManySensorsInAllGiveTheDefaultArray)
{
    writeConfigFile("syssim_medical.ini", "SimMedicaliNumDeltaeSensors = 30\nSimMedicaliNumMfcSensors = 30\n"
                                          "SimMedicaliNumFluxSensors = 5\n");
    MessageCapture messages;
    tMed* ps = initMedical(32, 2, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("65 sensors exceed the maximum of 64", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_EQ(ps->iNumSensors, 4);
    EXPECT_EQ(ps->iNumFluxSensors, 0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// No file: 2 delta-E and 2 MFC sensors, inactive, every child off; the
// frame writes zeros (no output selection).
TEST_F(MedicalTest, WithoutItsFileTheModuleIsInactiveAndSilent)
{
    tMed* ps = initMedical(16, 3, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bActive);
    EXPECT_EQ(ps->iNumSensors, 4);
    EXPECT_EQ(ps->psSenSim, nullptr);
    EXPECT_EQ(ps->psAdc, nullptr);
    TestRows<float> in(3, 16, 1.0f), out(2, 16, 5.0f);
    TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
    for (const auto& row : out.data)
        for (float f : row)
            ASSERT_EQ(f, 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// Unticking the output selection clears the medical inputs from the next
// frame on instead of repeating the last frame.
TEST_F(MedicalTest, OutputSelectionSwitchedOffClearsTheOutput)
{
    const std::string m = "SimMedical";
    writeConfigFile("syssim_medical.ini",
                    lines({m + "bActive = 1", m + "iNumDeltaeSensors = 0", m + "iNumMfcSensors = 0",
                           m + "iNumFluxSensors = 2", m + "bSigselMeInEnabled = 1", m + "bSigselMeOutEnabled = 1"}) +
                        select(m + "SigselMeIn", 1, 0, 0, 0) + select(m + "SigselMeIn", 1, 1, 0, 1) +
                        select(m + "SigselMeIn", 2, 0, -1, -1) + select(m + "SigselMeOut", 0, 0, 2, 0) +
                        select(m + "SigselMeOut", 0, 1, 2, 1));
    tMed* ps = initMedical(16, 2, 2);
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(2, 16, 0.75f), out(2, 16);
    TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[1][5], 0.75f);
    ps->psSigselMeOut->bActive = 0;
    TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
    for (const auto& row : out.data)
        for (float f : row)
            ASSERT_EQ(f, 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// The tabs write the converters' and the coil's per-channel fields and the
// children's switches while frames run; under the thread sanitizer this
// shows the accesses race-free (every frame reads each field once, with a
// relaxed load).
TEST_F(MedicalTest, ConverterFieldsChangedWhileFramesRun)
{
    const std::string m = "SimMedical";
    writeConfigFile("syssim_medical.ini",
                    lines({m + "bActive = 1", m + "iNumDeltaeSensors = 1", m + "iNumMfcSensors = 1",
                           m + "iNumFluxSensors = 2", m + "bSigselMeInEnabled = 1", m + "bSigselMeOutEnabled = 1",
                           m + "bDacEnabled = 1", m + "bCoilEnabled = 1", m + "bAdcEnabled = 1",
                           m + "bSenSimEnabled = 1"}));
    writeConfigFile("syssim_medical_sensim.ini", "SimMedicalSenSimbActive = 1\nSimMedicalSenSimbSigSelSenSimOutEnabled = 1\n");
    tMed* ps = initMedical(16, 3, 4);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSenSim, nullptr);
    tAdc* const apsConv[2] = {ps->psDac, ps->psAdc};
    int iStop = 0;
    std::thread gui([&] {
        for (unsigned n = 0; TovixAlgCoreFlagLoad(&iStop) == 0; ++n)
        {
            tAdc* psConv = apsConv[n % 2];
            const int i = int(n % unsigned(psConv->iNumChannels));
            TovixAlgCoreFieldStore(&psConv->pbActive[i], !TovixAlgCoreFieldLoad(&psConv->pbActive[i]));
            TovixAlgCoreFieldStore(&psConv->pbAcCoupling[i], (n & 4) != 0);
            TovixAlgCoreFieldStore(&psConv->pfGain[i], float(n % 17) * 0.1f);
            TovixAlgCoreFieldStore(&psConv->pfLimitUp[i], float(n % 5));
            TovixAlgCoreFieldStore(&psConv->pfLimitDown[i], -float(n % 3));
            TovixAlgCoreFieldStore(&psConv->piBits[i], int(n % 24));
            const int c = int(n % unsigned(ps->psCoil->iNumChannels));
            TovixAlgCoreFieldStore(&ps->psCoil->pbActive[c], (n & 8) != 0);
            TovixAlgCoreFieldStore(&ps->psCoil->pfGain[c], float(n % 7));
            T_BOOL* const apb[] = {&ps->psDac->bActive, &ps->psAdc->bActive, &ps->psCoil->bActive,
                                   &ps->psSigselMeIn->bActive, &ps->psSigselMeOut->bActive, &ps->psSenSim->bActive};
            T_BOOL* pb = apb[n % 6];
            TovixAlgCoreFieldStore(pb, !TovixAlgCoreFieldLoad(pb));
        }
    });
    TestRows<float> in(3, 16, 0.5f), out(4, 16);
    bool bFinite = true;
    for (int k = 0; k < 5000; ++k)
    {
        TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
        for (const auto& row : out.data)
            for (float f : row)
                bFinite = bFinite && std::isfinite(f);
    }
    TovixAlgCoreFlagStore(&iStop, 1);
    gui.join();
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// ---------------------------------------------------- sensor simulation

std::string sensimMagnetic(const std::string& extra)
{
    const std::string s = "SimMedicalSenSim";
    return lines({s + "bActive = 1", s + "bBiquadMatrixMagnEnabled = 1", s + "bSigSelSenSimOutEnabled = 1",
                  s + "BiquadMatrixMagnCouplingActive = 1"}) +
           extra;
}

// Three flux-gate sensors, lowpass cascades of 2 sections with a cutoff of
// their own each.  With only sensor j driven, row i != j gets cascade (i, j)
// of it: scipy's sosfilt with the cascade's coefficients within 1e-5 (single
// precision filtering of values below 1 over 1,280 samples); row j gets its
// own field only (the diagonal is silenced).
TEST_F(MedicalTest, EachCouplingCascadeEqualsSosfilt)
{
    const int S = 3, F = 64, kFrames = 20, N = F * kFrames, kSections = 2;
    const std::string s = "SimMedicalSenSim";
    std::string ini = sensimMagnetic(lines({s + "bSigSelSenSimInEnabled = 1", s + "iNumBiquadsMagnCoupling = 2",
                                            s + "eBiquadMatrixFilterTypeMagnCoupling = 1",
                                            s + "fCutOffLowMagnCoupling = 100"}));
    for (int r = 0; r < S; ++r)
        for (int c = 0; c < S; ++c)
            ini += s + "BiquadMatrixMagnCouplingChannel" + std::to_string(r) + "_" + std::to_string(c) +
                   "Cutoff = " + std::to_string(40 + 15 * (3 * r + c)) + "\n";
    writeConfigFile("syssim_medical_sensim.ini", ini);

    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<double> x(size_t(S) * N);
    for (double& d : x)
        d = dist(gen);
    std::vector<double> coeffs;
    for (int j = 0; j < S; ++j)
    {
        tSen* ps = initSensim(F, 0, 0, S, 0);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psBiquadMatrixMagnCoupling, nullptr);
        if (j == 0)
        {
            for (int r = 0; r < S; ++r)
                for (int c = 0; c < S; ++c)
                {
                    const tTovixAlgCoreCommonBiquad* psB = ps->psBiquadMatrixMagnCoupling->pppsBiquadMatrix[r][c];
                    ASSERT_EQ(psB->iNumBiquads, kSections);
                    for (int k = 0; k < kSections; ++k)
                    {
                        const float* b = psB->ppfBiquadNumerator[k];
                        const float* a = psB->ppfBiquadDenominator[k];
                        for (double v : {double(b[0]), double(b[1]), double(b[2]), 1.0, double(a[0]), double(a[1])})
                            coeffs.push_back(v);
                    }
                }
            std::string bytes(reinterpret_cast<const char*>(coeffs.data()), coeffs.size() * sizeof(double));
            writeFileBytes(m_folder + "coeffs.f64", bytes);
            writeFileBytes(m_folder + "x.f64",
                           std::string(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(double)));
            ASSERT_EQ(python("sos " + m_folder + " 3 2 " + std::to_string(N)), "ok\n");
        }
        const std::vector<double> y = readRawValues<double>(m_folder + "y.f64");
        ASSERT_EQ(y.size(), size_t(S) * S * N);
        TestRows<double> b(S, F);
        TestRows<float> exc(1, F), noise(S, F), out(S, F);
        double dWorst = 0.0;
        for (int k = 0; k < kFrames; ++k)
        {
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < F; ++t)
                    b.data[i][t] = i == j ? x[size_t(j) * N + k * F + t] : 0.0;
            TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), out.ptr());
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < F; ++t)
                {
                    const int n = k * F + t;
                    const double dWant = i == j ? x[size_t(j) * N + n] : y[(size_t(i) * S + j) * N + n];
                    dWorst = std::max(dWorst, std::fabs(double(out.data[i][t]) - dWant));
                }
        }
        EXPECT_LT(dWorst, 1e-5) << "source sensor " << j;
        EXPECT_EQ(TovixAlgCoreSyssimMedicalSensimFree(ps), 0);
    }
}

// Pass-through cascades (the custom default: one identity section) and no
// input selection: every frame starts from zeros, so row i is the sum of
// the other rows, and stays so over 10^5 frames (the coupling used to add
// onto the last frame's sum, an integrator without bound).
TEST_F(MedicalTest, PassThroughCouplingGivesTheSumOfTheOthersAndStaysBounded)
{
    const int S = 3, F = 16;
    writeConfigFile("syssim_medical_sensim.ini", sensimMagnetic(""));
    tSen* ps = initSensim(F, 0, 0, S, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psSigSelSenSimIn, nullptr);
    TestRows<double> b(S, F);
    TestRows<float> exc(1, F), noise(S, F), out(S, F);
    for (int i = 0; i < S; ++i)
        for (int t = 0; t < F; ++t)
            b.data[i][t] = float(0.25 * (i + 1) + 0.01 * t);
    TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), out.ptr());
    for (int i = 0; i < S; ++i)
        for (int t = 0; t < F; ++t)
        {
            double dWant = 0.0;
            for (int j = 0; j < S; ++j)
                dWant += j == i ? 0.0 : b.data[j][t];
            ASSERT_NEAR(out.data[i][t], dWant, 1e-6) << "row " << i << " sample " << t;
        }
    for (int k = 0; k < 100000; ++k)
        TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), out.ptr());
    for (int i = 0; i < S; ++i)
        for (int t = 0; t < F; ++t)
        {
            double dWant = 0.0;
            for (int j = 0; j < S; ++j)
                dWant += j == i ? 0.0 : b.data[j][t];
            ASSERT_NEAR(out.data[i][t], dWant, 1e-6) << "row " << i << " sample " << t;
        }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalSensimFree(ps), 0);
}

// One delta-E and one MFC sensor (the MFC stand-in adds the noise that
// reaches it to the field; the delta-E model runs only its mechanical
// resonance, at 0 dB, which hands the coupled mechanical noise to the
// output unchanged), no field, mechanical coupling off: the ME
// signals of frame k are the external mechanical noise of frame k - 1, bit
// for bit.  Then the ME input selection is switched off: the models get no
// noise at all (they used to read their own noise of the frame before).
TEST_F(MedicalTest, MechanicalNoiseReachesTheMeSensorsOneFrameLate)
{
    const int F = 32, S = 2;
    const std::string s = "SimMedicalSenSim";
    writeConfigFile("syssim_medical_sensim.ini",
                    lines({s + "bActive = 1", s + "bMeSimEnabled = 1", s + "bSigSelSenSimInEnabled = 1",
                           s + "bSigSelSenSimOutEnabled = 1"}));
    const std::string me = s + "MeSim";
    const std::string in = me + "SigSelMeSimIn", out = me + "SigselMeSimOut";
    std::string mesim = lines({me + "bActive = 1", me + "bMfcEnabled = 1", me + "bDeltaeEnabled = 1",
                               me + "bSigSelMeSimInEnabled = 1", me + "bSigSelMeSimOutEnabled = 1"});
    // Inputs: sensor 0 (delta-E) and sensor 1 (MFC) of field, electric and
    // mechanical noise; outputs: the two sensors of each.
    for (int k = 0; k < 3; ++k)
    {
        mesim += select(in, k, 0, k, 0) + select(in, 3 + k, 0, k, 1);
        mesim += select(out, k, 0, k, 0) + select(out, k, 1, 3 + k, 0);
    }
    writeConfigFile("syssim_medical_mesim.ini", mesim);
    const std::string de = me + "Deltae";
    writeConfigFile("syssim_medical_mesim_deltae.ini", lines({de + "bActive = 1", de + "bMechResEnabled = 1"}));
    writeConfigFile("syssim_medical_mesim_deltae_mres.ini",
                    lines({de + "MechResbActive = 1", de + "MechRes0fGaindB = 0"}));
    // The MFC model active with every block off: an ideal sensor.
    writeConfigFile("syssim_medical_mesim_mfc.ini", lines({me + "MfcbActive = 1"}));
    tSen* ps = initSensim(F, 1, 1, 0, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psMeSim, nullptr);
    ASSERT_NE(ps->psMeSim->psSigSelMeSimIn, nullptr);
    ASSERT_NE(ps->psMeSim->psDeltae, nullptr);
    TestRows<double> b(S, F);
    TestRows<float> exc(1, F), noise(S, F), result(S, F);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<float>> previous(S, std::vector<float>(F, 0.0f));
    for (int k = 0; k < 20; ++k)
    {
        for (auto& row : noise.data)
            for (float& f : row)
                f = dist(gen);
        TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), result.ptr());
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
                ASSERT_EQ(result.data[i][t], previous[i][t]) << "frame " << k << " sensor " << i;
        previous = noise.data;
    }
    ps->psMeSim->psSigSelMeSimIn->bActive = 0;
    TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), result.ptr());
    for (const auto& row : result.data)
        for (float f : row)
            ASSERT_EQ(f, 0.0f);
    // The ME output selection switched off clears the ME signals.
    ps->psMeSim->psSigSelMeSimIn->bActive = 1;
    TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), result.ptr());
    EXPECT_EQ(result.data[1][4], noise.data[1][4]);
    // A row the selection leaves alone ("do nothing") brings no noise either
    // (the delta-E model's own noise of the frame before stays out).
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psMeSim->psSigSelMeSimIn, 2, 0, TOVIX_SIGSEL_DO_NOTHING, -1), 0);
    TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), result.ptr());
    for (float f : result.data[0])
        ASSERT_EQ(f, 0.0f);
    ps->psMeSim->psSigSelMeSimOut->bActive = 0;
    TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), result.ptr());
    for (const auto& row : result.data)
        for (float f : row)
            ASSERT_EQ(f, 0.0f);
    // And so does the sensor simulation's own output selection.
    ps->psMeSim->psSigSelMeSimOut->bActive = 1;
    ps->psSigSelSenSimOut->bActive = 0;
    result.data[0][0] = 3.0f;
    TovixAlgCoreSyssimMedicalSensimProcess(ps, exc.ptr(), b.ptr(), noise.ptr(), result.ptr());
    EXPECT_EQ(result.data[0][0], 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalSensimFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_medical_test
