// The core with its ambience simulation, from real configuration files:
// the family is created for the auxiliary loudspeakers, runs last in the
// frame, and its two loudspeaker rows (of the core's three) reach the
// auxiliary outputs.  Reference: the ambiance signals and the
// post-processing made directly from the same files and run frame by frame
// beside the core (the top adds only its tiny noise, +-1e-10 per bin, in
// between).  While held (after the reset of a real-time start) the rows are
// silent; the third row is never written.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ambsim/ambsim.h"
#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "core_fixture.h"

namespace algcore_ambsim_test
{

const int kF = 64;
const int kN = 256;
const int kB = kN / 2 + 1;
const float kFs = 44100.0f;

// 16-bit PCM mono wave file at 44.1 kHz.
void writeWave(const std::string& path, const std::vector<float>& x)
{
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    const uint32_t uData = uint32_t(x.size() * 2);
    std::string s = "RIFF" + littleEndian32(36 + uData) + "WAVEfmt " + littleEndian32(16) + le16(1) + le16(1) +
                    littleEndian32(44100) + littleEndian32(88200) + le16(2) + le16(16) + "data" +
                    littleEndian32(uData);
    for (float v : x)
    {
        const long l = std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, v * 32768.0f)));
        s += le16(uint16_t(int16_t(l)));
    }
    writeFileBytes(path, s);
}

std::vector<float> tone(int n, double f, double a, double phi)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = float(a * std::sin(2.0 * 3.14159265358979323846 * f / 44100.0 * i + phi) +
                             0.05 * std::sin(0.37 * double(i) * double(i)));
    return x;
}

}  // namespace algcore_ambsim_test

TEST(AlgcoreAmbsim, LoudspeakerRowsMatchTheStagesRunDirectly)
{
    using namespace algcore_ambsim_test;
    // The scene's wave files in a folder of their own, named by scenario 0.
    QTemporaryDir waves;
    ASSERT_TRUE(waves.isValid());
    const std::string w = waves.path().toStdString() + "/";
    writeWave(w + "lsp0.wav", tone(kF * 200, 440.0, 0.3, 0.0));
    writeWave(w + "lsp1.wav", tone(kF * 200, 1234.5, 0.2, 1.0));
    writeWave(w + "ref0.wav", tone(kF * 200, 700.0, 0.25, 0.5));
    TestCore c;
    const std::string ambsim = "AmbsimbAmbsigEnabled = 1\nAmbsimbPostprocEnabled = 1\nAmbsimiNumAuxLspOut = 2\n";
    const std::string scenario = "AmbsimScenario0WavreaderLspCommonPath = " + w +
                                 "\nAmbsimScenario0WavreaderLspFileName0 = lsp0.wav\n"
                                 "AmbsimScenario0WavreaderLspFileName1 = lsp1.wav\n"
                                 "AmbsimScenario0WavreaderRefFileName0 = " +
                                 w + "ref0.wav\n";
    ASSERT_TRUE(c.start({{"parameters.ini", "bAmbsimEnabled = true\nfSampleRate = 44100\niFrameshift = 64\n"
                                            "iNumAuxLspOut = 3\niNumAuxMicIn = 1\n"},
                         {"ambsim.ini", ambsim},
                         {"scenario_0.ini", scenario}}));
    tTovixAlgCoreAmbsim* ps = c.core->psAmbsim;
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psAmbsig, nullptr);
    ASSERT_NE(ps->psPostproc, nullptr);
    EXPECT_EQ(ps->iNumAuxLspOut, 2);
    EXPECT_EQ(ps->iFftSize, kN);
    EXPECT_STREQ(ps->psScen[0].ppcLspSignalFileName[1], (w + "lsp1.wav").c_str());

    // The reference chain from the same files.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("ambsim.ini");
    ASSERT_NE(psList, nullptr);
    tTovixAlgCoreAmbsimAmbsig* psAmb = TovixAlgCoreAmbsimAmbsigInit(c.psRoot, c.psRootProfiler, psList, "Ambsig",
                                                                     "Ambiance signals", "Ambsim", kF, kFs, kN, 2, 1);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psAmb, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimAmbsigSetScenarioFiles(psAmb, ps->psScen[0].ppcLspSignalFileName,
                                                       ps->psScen[0].ppcRefSignalFileName),
              0);
    tTovixAlgCoreAmbsimPostproc* psPost = TovixAlgCoreAmbsimPostprocInit(c.psRoot, c.psRootProfiler, kF, kFs, kN, 2);
    ASSERT_NE(psPost, nullptr);
    TestRows<tTovixAlgCoreComplex> lsp(2, kB), ref(1, kB);
    TestRows<float> expected(2, kF);

    TovixAlgCoreReset(c.core.get());
    const tTovixAlgCoreMainSignals& s = c.core->sMainSignals;
    // Held after the reset: silence.
    TovixAlgCoreProcess(c.core.get());
    for (int l = 0; l < 3; ++l)
        for (int n = 0; n < kF; ++n)
            ASSERT_EQ(s.ppfAuxLspOut[l][n], 0.0f);
    TovixAlgCoreAmbsimRun(ps);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), int(TOVIX_AMBSIM_STATE_RUNNING));
    double dMaxErr = 0.0, dPower = 0.0;
    for (int t = 0; t < 300; ++t)
    {
        TovixAlgCoreProcess(c.core.get());
        TovixAlgCoreAmbsimAmbsigProcess(psAmb, lsp.ptr(), ref.ptr());
        TovixAlgCoreAmbsimPostprocProcess(psPost, lsp.ptr(), expected.ptr());
        for (int l = 0; l < 2; ++l)
            for (int n = 0; n < kF; ++n)
            {
                dMaxErr = std::fmax(dMaxErr, std::fabs(double(s.ppfAuxLspOut[l][n]) - expected.data[l][n]));
                dPower += double(expected.data[l][n]) * expected.data[l][n];
            }
        for (int n = 0; n < kF; ++n)
            ASSERT_EQ(s.ppfAuxLspOut[2][n], 0.0f);
    }
    std::cout << "largest difference to the direct chain: " << dMaxErr << "\n";
    EXPECT_GT(dPower / (300.0 * 2 * kF), 1e-3);
    // The tiny noise (at most 1e-10 per bin and part) changes the rounding
    // of the synthesis: a few float steps at values of about 0.3 (2^-24 x
    // 0.5 = 3e-8 each); measured 6e-8.
    EXPECT_LT(dMaxErr, 1e-6);
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(psAmb), 0);
}
