// The MAD telephony's carrier modulation in both directions against numpy
// (one continuous carrier over 100 frames), its sidebands at 96 kHz, reset
// and the inactive stage, its switch in "sonar_processing_mad_telephony.ini",
// and its place in the speech node (it runs second and its frames replace
// the analog telephony's).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const double kMadTestPi = 3.14159265358979323846;

class UwcMadCommTest : public CoreRootTest
{
protected:
    tTovixAlgCoreUwcMadComm* ps = nullptr;
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreUwcMadCommFree(ps), 0);
        ps = nullptr;
        std::remove((m_folder + "sonar_processing_mad_telephony.ini").c_str());
        CoreRootTest::TearDown();
    }
    std::vector<double> numpy(const std::vector<float>& x, double fs, int N, int iFrames)
    {
        writeFileBytes(m_folder + "mad_x.f32",
                       std::string(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(float)));
        char acArgs[512];
        std::snprintf(acArgs, sizeof acArgs, "mad %smad_x.f32 %g 25000 %d %d %smad_y.f64", m_folder.c_str(), fs, N,
                      iFrames, m_folder.c_str());
        runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/telephony_stages_ref.py"),
                        m_folder + "telephony_stages_ref.py", acArgs);
        return readRawValues<double>(m_folder + "mad_y.f64");
    }
};

// Both directions over 100 frames, each against numpy's
// x[n] cos(2 pi 25000 n / fs) within 1e-5; only channel 0 of the inputs is
// used; the energy-reduction rows stay zero.
TEST_F(UwcMadCommTest, BothDirectionsEqualNumpysCarrierOver100Frames)
{
    struct Case
    {
        float fs;
        int N;
    };
    const Case cases[] = {{48000.0f, 1024}, {96000.0f, 64}, {44100.0f, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fs << " Hz, " << c.N);
        ps = TovixAlgCoreUwcMadCommInit(psRoot, psRootProfiler, c.N, c.fs);
        ASSERT_NE(ps, nullptr);
        const int F = 100;
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<float> mic(size_t(c.N) * F), hyd(size_t(c.N) * F), proj, lsp;
        for (size_t i = 0; i < mic.size(); i++)
        {
            mic[i] = u(gen);
            hyd[i] = u(gen);
        }
        TestRows<float> in(2, c.N), hin(2, c.N), out(1, c.N), lout(1, c.N);
        for (int f = 0; f < F; f++)
        {
            for (int n = 0; n < c.N; n++)
            {
                in.data[0][n] = mic[size_t(f) * c.N + n];
                in.data[1][n] = 7.0f;  // ignored
                hin.data[0][n] = hyd[size_t(f) * c.N + n];
                hin.data[1][n] = -7.0f;
            }
            TovixAlgCoreUwcMadCommProcess(ps, hin.ptr(), in.ptr(), out.ptr(), lout.ptr());
            proj.insert(proj.end(), out.data[0].begin(), out.data[0].end());
            lsp.insert(lsp.end(), lout.data[0].begin(), lout.data[0].end());
            for (int n = 0; n < c.N; n++)
            {
                ASSERT_EQ(ps->ppfEnergyRedTX[0][n], 0.0f);
                ASSERT_EQ(ps->ppfEnergyRedRX[0][n], 0.0f);
            }
            ASSERT_GE(ps->psAnaMod->pfCosModSigPhi[0], 0.0f);
            ASSERT_LT(ps->psAnaMod->pfCosModSigPhi[0], float(2.0 * kMadTestPi));
        }
        const std::vector<double> refTx = numpy(mic, c.fs, c.N, F);
        const std::vector<double> refRx = numpy(hyd, c.fs, c.N, F);
        ASSERT_EQ(refTx.size(), proj.size());
        ASSERT_EQ(refRx.size(), lsp.size());
        double dWorst = 0.0;
        for (size_t i = 0; i < proj.size(); i++)
        {
            dWorst = std::max(dWorst, std::fabs(proj[i] - refTx[i]));
            dWorst = std::max(dWorst, std::fabs(lsp[i] - refRx[i]));
        }
        std::printf("MAD carrier at %.0f Hz, N = %d: worst difference to numpy %.3g over %d frames\n", c.fs, c.N,
                    dWorst, F);
        EXPECT_LT(dWorst, 1e-5);
        EXPECT_EQ(TovixAlgCoreUwcMadCommFree(ps), 0);
        ps = nullptr;
    }
}

// At 96 kHz a 1 kHz tone leaves at 24 and 26 kHz, each at half its
// amplitude, and nothing stays at 1 kHz or 25 kHz.
TEST_F(UwcMadCommTest, SidebandsLieAtTheCarrierPlusAndMinusTheTone)
{
    const float fs = 96000.0f;
    const int N = 96, F = 100;
    ps = TovixAlgCoreUwcMadCommInit(psRoot, psRootProfiler, N, fs);
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(1, N), hin(1, N, 0.0f), out(1, N), lout(1, N);
    std::vector<float> proj;
    for (int f = 0; f < F; f++)
    {
        for (int n = 0; n < N; n++)
            in.data[0][n] = float(0.8 * std::cos(2.0 * kMadTestPi * 1000.0 * (f * N + n) / fs));
        TovixAlgCoreUwcMadCommProcess(ps, hin.ptr(), in.ptr(), out.ptr(), lout.ptr());
        proj.insert(proj.end(), out.data[0].begin(), out.data[0].end());
    }
    auto amplitude = [&](double f) {
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < proj.size(); n++)
        {
            re += proj[n] * std::cos(2.0 * kMadTestPi * f * double(n) / fs);
            im -= proj[n] * std::sin(2.0 * kMadTestPi * f * double(n) / fs);
        }
        return 2.0 * std::sqrt(re * re + im * im) / double(proj.size());
    };
    EXPECT_NEAR(amplitude(24000.0), 0.4, 1e-4);
    EXPECT_NEAR(amplitude(26000.0), 0.4, 1e-4);
    EXPECT_LT(amplitude(25000.0), 1e-4);
    EXPECT_LT(amplitude(1000.0), 1e-4);
}

// Reset: phases 0 and buffers zero, so the carrier starts again at cos(0);
// an inactive modulation repeats its last frame; the file's switch is read.
TEST_F(UwcMadCommTest, ResetInactiveStageAndSwitch)
{
    writeConfigFile("sonar_processing_mad_telephony.ini", "bMadCommActive = false\n");
    MessageCapture capture;
    ps = TovixAlgCoreUwcMadCommInit(psRoot, psRootProfiler, 48, 48000.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bMadCommActive, 0);
    EXPECT_TRUE(capture.contains("AnaMod MAD-Comm initialization successful.", TOVIX_MESSAGE_DEBUG));
    EXPECT_TRUE(capture.contains("alias", TOVIX_MESSAGE_WARNING));
    TestRows<float> in(1, 48, 1.0f), hin(1, 48, 2.0f), out(1, 48), lout(1, 48);
    for (int f = 0; f < 3; f++)
        TovixAlgCoreUwcMadCommProcess(ps, hin.ptr(), in.ptr(), out.ptr(), lout.ptr());
    const std::vector<float> lastRx = lout.data[0];
    EXPECT_FLOAT_EQ(lastRx[0], 2.0f);  // 25 carrier periods a frame: cos(0) again
    // Inactive: both directions repeat the last modulated frame (the
    // receive one), whatever comes in.
    ps->psAnaMod->bActive = 0;
    in.data[0].assign(48, 0.5f);
    TovixAlgCoreUwcMadCommProcess(ps, hin.ptr(), in.ptr(), out.ptr(), lout.ptr());
    EXPECT_EQ(out.data[0], lastRx);
    EXPECT_EQ(lout.data[0], lastRx);
    ps->psAnaMod->bActive = 1;
    EXPECT_EQ(TovixAlgCoreUwcMadCommReset(ps), 0);
    EXPECT_EQ(ps->psAnaMod->pfCosModSigPhi[0], 0.0f);
    EXPECT_EQ(ps->psAnaMod->pfCosDemodSigPhi[0], 0.0f);
    EXPECT_EQ(ps->psAnaMod->pfModOut[5], 0.0f);
    TovixAlgCoreUwcMadCommProcess(ps, hin.ptr(), in.ptr(), out.ptr(), lout.ptr());
    EXPECT_FLOAT_EQ(out.data[0][0], 0.5f);
    EXPECT_FLOAT_EQ(lout.data[0][0], 2.0f);
    EXPECT_NEAR(out.data[0][1], 0.5f * std::cos(2.0 * kMadTestPi * 25000.0 / 48000.0), 1e-6);
    // 96 kHz: no alias warning.
    MessageCapture capture96;
    tTovixAlgCoreUwcMadComm* ps96 = TovixAlgCoreUwcMadCommInit(psRoot, psRootProfiler, 48, 96000.0f);
    ASSERT_NE(ps96, nullptr);
    EXPECT_FALSE(capture96.contains("alias", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreUwcMadCommFree(ps96), 0);
}

// In the speech node with both telephonies the MAD frames replace the analog
// ones (projector row 0 and loudspeaker row 0); with the MAD switch off the
// analog telephony's frames come through.
TEST_F(UwcMadCommTest, InTheSpeechNodeTheMadFramesReplaceTheAnalogOnes)
{
    const int N = 64;
    for (int iMadActive = 1; iMadActive >= 0; iMadActive--)
    {
        SCOPED_TRACE(iMadActive);
        writeConfigFile("sonar_processing_underwatercommunication.ini", "bUnderwaterSpeechCommEnabled = true\n");
        writeConfigFile("sonar_processing_underwatertelephony.ini",
                        "TalkIntEnabled = false\nSpeechEnhEnabled = false\nModulatorEnabled = false\n");
        writeConfigFile("sonar_processing_mad_telephony.ini",
                        iMadActive ? "bMadCommActive = true\n" : "bMadCommActive = false\n");
        tTovixAlgCoreUnderwaterCommunication* psUwc =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, N, 96000.0f, 1, 1, 1, 1, 4 * N);
        ASSERT_NE(psUwc, nullptr);
        ASSERT_NE(psUwc->psSpeechComm->psMadComm, nullptr);
        ASSERT_NE(psUwc->psSpeechComm->psAnalogTelephony, nullptr);
        tTovixAlgCoreUwcMadComm* psRef = TovixAlgCoreUwcMadCommInit(psRoot, psRootProfiler, N, 96000.0f);
        ASSERT_NE(psRef, nullptr);
        TestRows<float> mic(1, N), hyd(1, N), proj(1, N), lsp(1, N), rproj(1, N), rlsp(1, N);
        double dProjEnergy = 0.0;
        for (int f = 0; f < 20; f++)
        {
            for (int n = 0; n < N; n++)
            {
                mic.data[0][n] = float(0.3 * std::sin(0.05 * (f * N + n)));
                hyd.data[0][n] = float(0.2 * std::cos(0.03 * (f * N + n)));
            }
            TovixAlgCoreUnderwaterCommunicationProcess(psUwc, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
            TovixAlgCoreUwcMadCommProcess(psRef, hyd.ptr(), mic.ptr(), rproj.ptr(), rlsp.ptr());
            if (iMadActive)
            {
                ASSERT_EQ(proj.data[0], rproj.data[0]) << "frame " << f;
                ASSERT_EQ(lsp.data[0], rlsp.data[0]) << "frame " << f;
            }
            else
            {
                ASSERT_NE(proj.data[0], rproj.data[0]) << "frame " << f;
                // Without a talk intention the analog telephony transmits.
                ASSERT_EQ(lsp.data[0], std::vector<float>(N, 0.0f));
                for (float v : proj.data[0])
                    dProjEnergy += double(v) * v;
            }
        }
        if (!iMadActive)
        {
            EXPECT_GT(dProjEnergy, 1.0);
        }
        EXPECT_EQ(TovixAlgCoreUwcMadCommFree(psRef), 0);
        EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(psUwc), 0);
    }
    std::remove((m_folder + "sonar_processing_underwatercommunication.ini").c_str());
    std::remove((m_folder + "sonar_processing_underwatertelephony.ini").c_str());
}

}  // namespace
