// Basic frequency shift of the decorrelation: tone frequency and level of a
// constant shift, the frequency swing of a modulated one (scipy), the init
// checks, bypass, and the phase accumulators over a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/decorr_freqshiftbasic.h"
#include "decorr_tone.h"
#include "splittereq_fixture.h"
#include "test_support.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic tFb;

class DecorrFreqshiftbasicTest : public SplitterEqTest
{
protected:
    tFb* make(const char* pcIni, int L = 1, int K = 129, int N = 256)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tFb* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicInit(psConfig, psRoot, psRootProfiler, L, N,
                                                                             K, 16000.0f, 64);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    std::vector<double> python(const std::string& args)
    {
        std::istringstream s(runPythonScript(shiftRefScript(), m_folder + "decorr_shift_ref.py", args));
        std::vector<double> v;
        double d;
        while (s >> d)
            v.push_back(d);
        return v;
    }
};
}  // namespace

TEST_F(DecorrFreqshiftbasicTest, DefaultsSplitTheBandEvenly)
{
    MessageCapture messages;
    tFb* ps = make(nullptr, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fBandwidth, 8000.0f);
    const int edges[4] = {0, 43, 86, 129};
    for (int j = 0; j <= 3; ++j)
        EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[1][j], edges[j]);
    EXPECT_NEAR(ps->ppfPMShiftFreqLimit[0][0], 2666.67, 0.01);
    EXPECT_FLOAT_EQ(ps->pfModAngle[0], 0.0f);
    EXPECT_NEAR(ps->pfModAngle[1], M_PI, 1e-6);
    EXPECT_FLOAT_EQ(ps->ppfPMShiftCenter[1][2], 10.0f);
    EXPECT_FLOAT_EQ(ps->ppfPMShiftAmp[1][2], 0.0f);
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}

TEST_F(DecorrFreqshiftbasicTest, ValuesThatCannotBeUsedAreReplacedWithTheirWarnings)
{
    struct Case
    {
        const char* ini;
        const char* warning;
    };
    const Case cases[] = {
        {"FreqShiftPMShiftFreqLsp0 = 0\n", "Modulation frequency 0.000000 Hz is not available. Set to 0.1 Hz."},
        {"FreqShiftPMInitialPhaseLsp0 = 400\n", "Initial modulation phase angle of 400.000000 degree"},
        {"FreqShiftPMShiftAmpLsp0PMSbb1 = -2\n",
         "Phasemodulation amplitude for loudspeaker 0 and shifting band 1 has to be positive. Reset to 0. "},
        {"FreqShiftPMShiftFreqLimitLsp0PMSbb0 = 9000\n",
         "Shifting band limit for loudspeaker 0 and shifting band 0 of 9000.000000 Hz is not valid. Reset to "
         "2666.666748. "},
        {"FreqShiftNumPMShiftSubbands = 0\n", "Number of frequency shift subbands 0.000000 out of valid range."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tFb* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.warning, TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_GT(ps->pfModFreq[0], 0.0f);
        EXPECT_FLOAT_EQ(ps->pfModAngle[0], 0.0f);
        EXPECT_GE(ps->ppfPMShiftAmp[0][1], 0.0f);
        EXPECT_EQ(ps->iNumPMShiftSubbands, 3);
        EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[0][1], 43);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
    }
}

TEST_F(DecorrFreqshiftbasicTest, ATenHertzShiftMovesAToneByTenHertzAtTheSameLevel)
{
    tFb* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    const std::string path = m_folder + "tone_shift.txt", ref = m_folder + "tone_ref.txt";
    ASSERT_TRUE(toneThroughStage(psRoot, psRootProfiler, 1000.0, 500, [&](Spectra& in, Spectra& out) {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    }, path));
    ASSERT_TRUE(toneThroughStage(psRoot, psRootProfiler, 1000.0, 500, [&](Spectra& in, Spectra& out) {
        out.data = in.data;
    }, ref));
    const std::vector<double> shifted = python("fit " + path + " 16000 4000");
    const std::vector<double> plain = python("fit " + ref + " 16000 4000");
    ASSERT_EQ(shifted.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NEAR(plain[0], 1000.0, 0.2);
    EXPECT_NEAR(shifted[0], 1010.0, 0.2);
    EXPECT_NEAR(20.0 * std::log10(shifted[1] / plain[1]), 0.0, 0.5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}

TEST_F(DecorrFreqshiftbasicTest, AModulatedShiftSwingsTheInstantaneousFrequencyByItsAmplitude)
{
    // The swing enters twice: as the phase term (amplitude x cos) and as the
    // whole-subband move round(amplitude x N / fs x cos), and with this
    // filterbank (R = N / 4) a move of n subbands shifts by n x 62.5 Hz as
    // well.  25 Hz keeps the move at 0 (0.4 subbands), so the phase term
    // alone must give +-25 Hz; 100 Hz (moves of up to 2 subbands) is
    // measured and printed.
    struct Case
    {
        int amp;
        bool checked;
    };
    for (const Case c : {Case{25, true}, Case{100, false}})
    {
        SCOPED_TRACE(c.amp);
        std::string ini;
        for (int j = 0; j < 3; ++j)
            ini += "FreqShiftPMShiftCenterLsp0PMSbb" + std::to_string(j) + " = 0\nFreqShiftPMShiftAmpLsp0PMSbb" +
                   std::to_string(j) + " = " + std::to_string(c.amp) + "\n";
        tFb* ps = make(ini.c_str());
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->ppfPMShiftAmp[0][0], float(c.amp));  // index = amplitude / 1 Hz
        const std::string path = m_folder + "tone_pm.txt";
        ASSERT_TRUE(toneThroughStage(psRoot, psRootProfiler, 1000.0, 750, [&](Spectra& in, Spectra& out) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
        }, path));
        const std::vector<double> swing = python("ifreq " + path + " 16000 4000 1000 1");
        ASSERT_EQ(swing.size(), 2u);
        std::printf("amplitude %d Hz: instantaneous frequency swing %.2f .. %.2f Hz\n", c.amp, swing[0], swing[1]);
        if (c.checked)
        {
            EXPECT_NEAR(swing[0], -c.amp, 0.1 * c.amp);
            EXPECT_NEAR(swing[1], c.amp, 0.1 * c.amp);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
    }
}

TEST_F(DecorrFreqshiftbasicTest, BypassCopiesAndKeepsTheState)
{
    tFb* ps = make(nullptr, 2, 9, 16);
    ASSERT_NE(ps, nullptr);
    Spectra in(2, 9), out(2, 9);
    for (int k = 0; k < 9; ++k)
        in.data[1][k] = tTovixAlgCoreComplex{float(k), -1.0f};
    ps->bBypass = 1;
    const float fAngle = ps->pfModAngle[1], fFactor = ps->ppfPMFactor[1][2];
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(out.data[1][k].re, float(k));
    EXPECT_EQ(ps->pfModAngle[1], fAngle);
    EXPECT_EQ(ps->ppfPMFactor[1][2], fFactor);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}

TEST_F(DecorrFreqshiftbasicTest, PhasesStayInTheirRangeOverAMillionFramesAtMinusEightyHertz)
{
    // -80 Hz centres turn the band phases backwards every frame; a 300 Hz
    // modulation steps its angle by more than 2 pi per frame.
    tFb* ps = make("FreqShiftPMShiftCenterLsp0PMSbb0 = -80\nFreqShiftPMShiftCenterLsp0PMSbb1 = -80\n"
                   "FreqShiftPMShiftCenterLsp0PMSbb2 = -80\nFreqShiftPMShiftAmpLsp0PMSbb1 = 20\n"
                   "FreqShiftPMShiftFreqLsp1 = 300\nFreqShiftPMShiftCenterLsp1PMSbb0 = -5000\n",
                   2, 17, 32);
    ASSERT_NE(ps, nullptr);
    Spectra in(2, 17), out(2, 17);
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 17; ++k)
            in.data[l][k] = tTovixAlgCoreComplex{0.5f, 0.25f};
    const float fTwoPi = 6.2831855f;
    bool bOk = true;
    for (long f = 0; f < 1000000 && bOk; ++f)
    {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
        for (int l = 0; l < 2; ++l)
        {
            bOk = bOk && ps->pfModAngle[l] >= 0.0f && ps->pfModAngle[l] < fTwoPi;
            for (int j = 0; j < 3; ++j)
                bOk = bOk && ps->ppfPMFactor[l][j] >= 0.0f && ps->ppfPMFactor[l][j] < fTwoPi;
        }
        if ((f & 1023) == 0)
            for (int k = 0; k < 17; ++k)
                bOk = bOk && std::isfinite(out.data[0][k].re) && std::isfinite(out.data[1][k].im);
    }
    EXPECT_TRUE(bOk);
    // The phase still advances by its step after the long run.
    const float fBefore = ps->ppfPMFactor[0][0];
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    const float fStep = TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(ps->ppfPMFactor[0][0] - fBefore);
    EXPECT_NEAR(fStep, TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(ps->ppfPMFactorUpdate[0][0]), 1e-5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}

TEST(DecorrWrapPhase, WrapsBothWaysIntoTheRange)
{
    const float fTwoPi = 6.2831855f;
    const struct
    {
        float in;
        double expected;
    } cases[] = {{0.0f, 0.0}, {1.0f, 1.0}, {fTwoPi, 0.0}, {7.0f, 7.0 - 6.2831855}, {-0.5f, 6.2831855 - 0.5},
                 {-20.0f, -20.0 + 4 * 6.2831855}, {100.0f, 100.0 - 15 * 6.2831855}, {-1e-9f, 0.0}};
    for (const auto& c : cases)
    {
        const float f = TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(c.in);
        EXPECT_GE(f, 0.0f) << c.in;
        EXPECT_LT(f, fTwoPi) << c.in;
        EXPECT_NEAR(f, std::fmod(c.expected, 6.2831855), 1e-5) << c.in;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(NAN), 0.0f);
}

// A packaged peer: Debian's LADSPA frequency shifter ("bodeShifter", its
// "Up out" port) run by applyplugin at the same constant 10 Hz shift.  Both
// move a 1 kHz tone to the same frequency within 0.2 Hz (least-squares fits,
// double precision; the filterbank chain keeps the tone within 0.2 Hz of
// 1010 Hz as checked above).  The magnitude-squared coherence of both
// outputs with white noise at the input above 1 kHz is printed side by
// side, with the unshifted chain as the anchor (below 1 because of the
// chain's delay within the 1024-point segments); each shift must lower it.
TEST_F(DecorrFreqshiftbasicTest, AgreesWithAPackagedFrequencyShifter)
{
    const std::string env = "LADSPA_PATH=${LADSPA_PATH:-/usr/lib/ladspa:/usr/local/lib/ladspa} ";
    std::string listed;
    if (runCommand("command -v applyplugin >/dev/null 2>&1", &listed) != 0 ||
        runCommand(env + "listplugins 2>/dev/null", &listed) != 0 || listed.find("/bodeShifter)") == std::string::npos)
        GTEST_SKIP() << "applyplugin (ladspa-sdk) or the frequency shifter (swh-plugins) is not installed "
                        "(scripts/setup.sh installs both)";
    const std::string plugin = "bode_shifter_1431.so bodeShifter 10";

    // The tone.
    tFb* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> tone = toneSamples(1000.0, 500);
    const std::string toneIn = m_folder + "peer_tone_in.txt", toneOurs = m_folder + "peer_tone_ours.txt";
    const std::string toneWav = m_folder + "peer_tone_in.wav", tonePeer = m_folder + "peer_tone_peer.wav";
    {
        std::ofstream f(toneIn);
        f.precision(9);
        for (float v : tone)
            f << v << '\n';
    }
    ASSERT_TRUE(signalThroughStage(psRoot, psRootProfiler, tone, [&](Spectra& in, Spectra& out) {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    }, toneOurs));
    python("wav " + toneIn + " " + toneWav + " 16000");
    std::string printed;
    ASSERT_EQ(runCommand(env + "applyplugin " + toneWav + " " + tonePeer + " " + plugin + " 2>&1", &printed), 0)
        << printed;
    const std::vector<double> ours = python("fit " + toneOurs + " 16000 4000");
    const std::vector<double> peer = python("fitwav " + tonePeer + " 1 4000");
    ASSERT_EQ(ours.size(), 2u);
    ASSERT_EQ(peer.size(), 2u);
    std::printf("1 kHz tone shifted by 10 Hz: ours %.4f Hz, packaged shifter %.4f Hz\n", ours[0], peer[0]);
    EXPECT_NEAR(ours[0], peer[0], 0.2);
    EXPECT_NEAR(peer[0], 1010.0, 0.2);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);

    // White noise: coherence with the input above 1 kHz.
    ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    std::mt19937 gen(74);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> noise(64 * 2500);
    for (float& v : noise)
        v = dist(gen);
    const std::string noiseIn = m_folder + "peer_noise_in.txt", noiseOurs = m_folder + "peer_noise_ours.txt";
    const std::string noisePlain = m_folder + "peer_noise_plain.txt";
    const std::string noiseWav = m_folder + "peer_noise_in.wav", noisePeer = m_folder + "peer_noise_peer.wav";
    {
        std::ofstream f(noiseIn);
        f.precision(9);
        for (float v : noise)
            f << v << '\n';
    }
    ASSERT_TRUE(signalThroughStage(psRoot, psRootProfiler, noise, [&](Spectra& in, Spectra& out) {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    }, noiseOurs));
    ASSERT_TRUE(signalThroughStage(psRoot, psRootProfiler, noise, [&](Spectra& in, Spectra& out) {
        out.data = in.data;
    }, noisePlain));
    python("wav " + noiseIn + " " + noiseWav + " 16000");
    ASSERT_EQ(runCommand(env + "applyplugin " + noiseWav + " " + noisePeer + " " + plugin + " 2>&1", &printed),
              0)
        << printed;
    const std::vector<double> coh =
        python("coh " + noiseIn + " 16000 1000 " + noisePlain + " " + noiseOurs + " " + noisePeer + ":1");
    ASSERT_EQ(coh.size(), 3u);
    std::printf("coherence with the input above 1 kHz: unshifted chain %.3f, ours %.3f, packaged shifter %.3f\n",
                coh[0], coh[1], coh[2]);
    EXPECT_LT(coh[1], coh[0]);
    EXPECT_LT(coh[2], coh[0]);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}

// The configured start angles (degrees) and amplitudes (Hz) stay as they
// were read while the running angle moves and the amplitude is used as a
// modulation index (Hz / modulation frequency).
TEST_F(DecorrFreqshiftbasicTest, ConfiguredAnglesAndAmplitudesKeepTheirFileUnits)
{
    tFb* ps = make("FreqShiftPMShiftFreqLsp1 = 4\nFreqShiftPMInitialPhaseLsp1 = 90\n"
                   "FreqShiftPMShiftAmpLsp1PMSbb2 = 100\nFreqShiftPMShiftAmpLsp0PMSbb0 = -3\n",
                   2);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->pfModInitialPhase[0], 0.0f);
    EXPECT_FLOAT_EQ(ps->pfModInitialPhase[1], 90.0f);
    EXPECT_NEAR(ps->pfModAngle[1], M_PI / 2.0, 1e-6);
    EXPECT_FLOAT_EQ(ps->ppfPMShiftAmpHz[1][2], 100.0f);
    EXPECT_FLOAT_EQ(ps->ppfPMShiftAmp[1][2], 25.0f);
    EXPECT_FLOAT_EQ(ps->ppfPMShiftAmpHz[0][0], 0.0f);  // the refused -3
    Spectra in(2, 129), out(2, 129);
    for (int m = 0; m < 50; ++m)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    // 50 frames of 4 ms at 4 Hz: 0.8 turns on from 90 degrees.
    EXPECT_NEAR(ps->pfModAngle[1], std::fmod(M_PI / 2.0 + 0.8 * 2.0 * M_PI, 2.0 * M_PI), 1e-4);
    EXPECT_FLOAT_EQ(ps->pfModInitialPhase[1], 90.0f);
    EXPECT_FLOAT_EQ(ps->ppfPMShiftAmpHz[1][2], 100.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}

// A modulation frequency or an amplitude beyond the float range is refused
// like a negative one; a finite amplitude that moves a band beyond the row
// (1e30 Hz) drops the band: the output holds only the noise of amplitude
// 1e-7.
TEST_F(DecorrFreqshiftbasicTest, MovesBeyondTheRowDropTheBand)
{
    {
        MessageCapture messages;
        tFb* ps = make("FreqShiftPMShiftFreqLsp0 = 1e39\nFreqShiftPMShiftAmpLsp0PMSbb1 = 1e39\n");
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains("Set to 0.1 Hz.", TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_TRUE(messages.contains("shifting band 1 has to be positive", TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_FLOAT_EQ(ps->pfModFreq[0], 0.1f);
        EXPECT_FLOAT_EQ(ps->ppfPMShiftAmp[0][1], 0.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
    }
    std::string ini;
    for (int j = 0; j < 3; ++j)
        ini += "FreqShiftPMShiftAmpLsp0PMSbb" + std::to_string(j) + " = 1e30\n";
    tFb* ps = make(ini.c_str());
    ASSERT_NE(ps, nullptr);
    Spectra in(1, 129), out(1, 129);
    for (int k = 0; k < 129; ++k)
        in.data[0][k] = tTovixAlgCoreComplex{1.0f, -1.0f};
    // Start angle 0: the swing moves every band by +1.6e28 subbands.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    // The noise is uniform with variance 1e-14 / 2 per part (1e-14 in the
    // outer bins): at most sqrt(3) x 1e-7 in magnitude.
    for (int k = 0; k < 129; ++k)
    {
        EXPECT_LE(std::fabs(out.data[0][k].re), 1.7321e-7f) << k;
        EXPECT_LE(std::fabs(out.data[0][k].im), 1.7321e-7f) << k;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps), 0);
}
