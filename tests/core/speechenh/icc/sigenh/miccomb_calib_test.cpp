// Microphone calibration of a seat: a float32 numpy model over 600 frames,
// the closed-form gains for microphones at 0, 0 and -6 dB, the per-frame
// rate, frames without the talker, refused keys and the frame without a
// stationary microphone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_miccomb_calib_test {

namespace
{

// Runs the microphone calibration over synthetic spectra and checks its gains, outputs and
// smoothed power, once against a Python model and otherwise against values computed by hand. Each
// test builds a module from a configuration text and a list of used microphones, feeds it frames
// and frees it. The module adapts its gains from frame to frame, so the closed-form tests run
// thousands of frames before they look. For the model comparison, parameters, inputs and results
// go to a text file, which the script reads once the C++ side has finished.
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib tCalib;

const float kFs = 16000.0f;
const int kN = 256, kR = 64, kK = 129;

class MiccombCalibTest : public SigenhTest
{
protected:
    // Turns the list into the flag row, counts the used microphones for Init and passes a null
    // configuration for an empty text, which selects the defaults. The configuration is freed
    // after Init; the caller frees the module.
    tCalib* make(const std::string& text, const std::vector<T_BOOL>& used)
    {
        m_used = Rows<T_BOOL>(1, int(used.size()));
        m_used.data[0] = used;
        // Assigning the vector may move its storage, so the row pointer handed to Init has to be
        // set again.
        m_used.rows[0] = m_used.data[0].data();
        int U = 0;
        for (T_BOOL b : used)
            U += b ? 1 : 0;
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tCalib* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibInit(psConfig, psRoot, psRootProfiler, kN, kK, kFs,
                                                                         kR, int(used.size()), U, m_used.ptr(), 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    Rows<T_BOOL> m_used{1, 0};
};

// Writes one line per spectrum: the name, then the real and imaginary parts of the 129 bins in
// turn. The number of digits is that of the stream.
void writeCx(std::ostream& os, const char* name, const tTovixAlgCoreComplex* pc)
{
    os << name;
    for (int k = 0; k < kK; ++k)
        os << ' ' << pc[k].re << ' ' << pc[k].im;
    os << '\n';
}

TEST_F(MiccombCalibTest, FollowsTheModelOverSixHundredFrames)
{
    // Microphone 1 is unused, so indices of microphones and of used microphones differ from there
    // on.
    const std::vector<T_BOOL> used = {1, 0, 1, 1};
    const int M = 4;
    tCalib* ps = make("Combpf Row0 Pos0 Miccomb Calib Inc Factor = 60\n"
                      "Combpf Row0 Pos0 Miccomb Calib Dec Factor = 40\n"
                      "Combpf Row0 Pos0 Miccomb Calib Max Factor = 1.5\n",
                      used);
    ASSERT_NE(ps, nullptr);
    const std::string path = m_folder + "calib.txt";
    std::ofstream os(path);
    // Nine significant digits bring a float32 back unchanged, so the model starts from exactly the
    // same numbers.
    os.precision(9);
    // The header holds the module's own derived parameters, so the model need not repeat the
    // conversion from the configuration values.
    os << "P K " << kK << "\nP M " << M << "\nP beta " << ps->fBeta << "\nP inc " << ps->fIncFactorLin << "\nP dec "
       << ps->fDecFactorLin << "\nP offset " << ps->fPowerOffset << "\nP max " << ps->fMaxCalibFactor << "\nP min "
       << ps->fMinCalibFactor << "\nused";
    for (T_BOOL b : used)
        os << ' ' << int(b);
    os << '\n';
    std::mt19937 rng(21u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    // The unused microphone has the highest level, 3.0, and would shift the mean clearly if it
    // were counted.
    const float level[4] = {1.0f, 3.0f, 0.4f, 1.3f};
    CxRows X(M, kK), Y(M, kK);
    std::vector<T_BOOL> longFlags(M, 0);
    for (int f = 0; f < 600; ++f)
    {
        // Blocks of 40 frames: three with the talker, then one without. Frames 120 to 159 are the
        // first without.
        const bool bVoice = (f / 40) % 4 != 3;
        longFlags[2] = f >= 300 && f < 350;
        longFlags[3] = f >= 320 && f < 340;  // with 2: no stationary used microphone
        int n = 0;
        // An unused microphone never counts. n is 3 in normal frames, 2 while one of the flags is
        // set, and 1 in frames 320 to 339, where microphone 0 is left. Those are talker frames
        // (320 / 40 = 8, and 8 % 4 = 0), so the module adapts with the reduced count.
        for (int m = 0; m < M; ++m)
            n += used[m] && !longFlags[m] ? 1 : 0;
        const float fInvN = n > 0 ? 1.0f / float(n) : 0.0f;
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < kK; ++k)
                X.data[m][k] = {level[m] * g(rng), level[m] * g(rng)};
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(ps, bVoice ? 1 : 0, fInvN, longFlags.data(), X.ptr(),
                                                                Y.ptr());
        os << "F " << (bVoice ? 1 : 0) << ' ' << fInvN << "\nlong";
        for (int m = 0; m < M; ++m)
            os << ' ' << int(longFlags[m]);
        os << '\n';
        for (int m = 0; m < M; ++m)
            writeCx(os, "X", X.rows[m]);
        for (int m = 0; m < M; ++m)
            writeCx(os, "Y", Y.rows[m]);
        // Three gain rows, one for each used microphone and not one for each of the four inputs.
        // They are written after the call and so hold the gains as this frame left them.
        for (int c = 0; c < 3; ++c)
        {
            os << 'G';
            for (int k = 0; k < kK; ++k)
                os << ' ' << ps->ppfMicCalibFactors[c][k];
            os << '\n';
        }
        for (int k = 0; k < kK; ++k)
            ASSERT_TRUE(std::isfinite(ps->pfSmoothedAvrMicSignalPower[k]));
    }
    // Closing flushes the file; the script would otherwise read a cut-off last part.
    os.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/miccomb_calib_ref.py " + path, &output), 0)
        << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    int iChecked = 0;
    while (is >> name >> value)
    {
        if (name == "frames")
            EXPECT_EQ(value, 600.0);
        else
            // Same float32 operations in the same order; the magnitudes may
            // differ by an ulp (hypot against sqrt of the sum).
            EXPECT_LE(value, 1e-5) << name << "\n" << output;
        ++iChecked;
    }
    // One frame count and two error values. Without this check an empty output would pass, since
    // the loop would compare nothing.
    EXPECT_EQ(iChecked, 3) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(ps), 0);
}

// Microphones at 0, 0 and -6 dB (magnitudes 1, 1, 0.5): the target is their
// mean 0.8333, so the gains settle at 0.833, 0.833 and 1.667 within the
// 2 % band plus one step.
TEST_F(MiccombCalibTest, GainsSettleOnTheMeanMagnitude)
{
    tCalib* ps = make("", {1, 1, 1});
    ASSERT_NE(ps, nullptr);
    // 5 dB per second at 64 / 16000 = 4 ms per frame gives 10^0.001 = 1.0023 per frame upwards and
    // about 0.9977 downwards.
    EXPECT_NEAR(ps->fIncFactorLin, std::pow(10.0, 5.0 / 20.0 * kR / kFs), 1e-7);
    EXPECT_NEAR(ps->fIncFactorLin, 1.0023, 5e-5);
    EXPECT_NEAR(ps->fDecFactorLin, std::pow(10.0, -5.0 / 20.0 * kR / kFs), 1e-7);
    CxRows X(3, kK), Y(3, kK);
    const float mag[3] = {1.0f, 1.0f, 0.5f};
    std::vector<T_BOOL> longFlags(3, 0);
    std::mt19937 rng(5u);
    std::uniform_real_distribution<float> ph(0.0f, 6.2831853f);
    // 3,000 frames are 12 seconds, enough for 60 dB at this rate, while the largest gain needed,
    // 1.667, is only 4.4 dB.
    for (int f = 0; f < 3000; ++f)
    {
        for (int m = 0; m < 3; ++m)
            for (int k = 0; k < kK; ++k)
            {
                // The phase is random but the magnitude fixed, so the gains have a constant
                // target.
                const float a = ph(rng);
                X.data[m][k] = {mag[m] * std::cos(a), mag[m] * std::sin(a)};
            }
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(ps, 1, 1.0f / 3.0f, longFlags.data(), X.ptr(),
                                                                Y.ptr());
    }
    const double target[3] = {2.5 / 3.0, 2.5 / 3.0, 5.0 / 3.0};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kK; ++k)
        {
            // The band and the step are relative to the gain: for 1.667 the tolerance is about
            // 1.667 * 0.0223 = 0.037.
            const double tol = target[c] * (0.02 + (ps->fIncFactorLin - 1.0f)) + 1e-6;
            ASSERT_NEAR(ps->ppfMicCalibFactors[c][k], target[c], tol) << c << ' ' << k;
        }
    // No talker: the gains are applied unchanged and nothing moves.
    const std::vector<float> gains(ps->ppfMicCalibFactors[2], ps->ppfMicCalibFactors[2] + kK);
    const std::vector<float> smooth(ps->pfSmoothedAvrMicSignalPower, ps->pfSmoothedAvrMicSignalPower + kK);
    // Twenty times the former magnitude, so an update in spite of the missing talker would show in
    // both gain and smoothed power.
    for (int k = 0; k < kK; ++k)
        X.data[2][k] = {10.0f, 0.0f};
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(ps, 0, 1.0f / 3.0f, longFlags.data(), X.ptr(), Y.ptr());
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_EQ(ps->ppfMicCalibFactors[2][k], gains[k]);
        EXPECT_EQ(ps->pfSmoothedAvrMicSignalPower[k], smooth[k]);
        EXPECT_EQ(Y.data[2][k].re, 10.0f * gains[k]);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(ps), 0);
}

// A microphone 20 dB quieter: its gain climbs to the bound and stops one
// step above it at most.
TEST_F(MiccombCalibTest, GainsStopWithinOneStepOfTheirBounds)
{
    // The mean of 1 and 0.1 is 0.55, so microphone 1 would need a gain of 5.5 and runs into the
    // upper bound of 2. Microphone 0 needs 0.55, just above the lower bound of 0.5.
    tCalib* ps = make("", {1, 1});
    ASSERT_NE(ps, nullptr);
    CxRows X(2, kK), Y(2, kK);
    std::vector<T_BOOL> longFlags(2, 0);
    for (int k = 0; k < kK; ++k)
    {
        X.data[0][k] = {1.0f, 0.0f};
        X.data[1][k] = {0.1f, 0.0f};
    }
    for (int f = 0; f < 5000; ++f)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(ps, 1, 0.5f, longFlags.data(), X.ptr(), Y.ptr());
    for (int k = 0; k < kK; ++k)
    {
        // Together with the next check this pins the gain between 2 and 2 * 1.0023 = 2.0046: it
        // has passed the bound, but by no more than one step.
        EXPECT_LE(ps->ppfMicCalibFactors[1][k], 2.0f * ps->fIncFactorLin);
        EXPECT_GT(ps->ppfMicCalibFactors[1][k], 2.0f);
        EXPECT_GE(ps->ppfMicCalibFactors[0][k], 0.5f * ps->fDecFactorLin);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(ps), 0);
}

TEST_F(MiccombCalibTest, RefusedKeysKeepTheirValuesWithWarnings)
{
    struct Case
    {
        // An empty warning marks a case whose keys must be accepted without a message.
        std::string text, warning;
        float fMax, fMin, fOffset;
    } cases[] = {
        {"Combpf Row0 Pos0 Miccomb Calib Max Factor = 4\n",
         "Calibration max factor 4.000000 is not available. Set to 2.000000. ", 2.0f, 0.5f, 0.02f},
        {"Combpf Row0 Pos0 Miccomb Calib Min Factor = 2.5\n",
         "Calibration min factor 2.500000 is not available. Set to 0.500000. ", 2.0f, 0.5f, 0.02f},
        {"Combpf Row0 Pos0 Miccomb Calib Power Offset = 1.5\n",
         "Calibration power offset 1.500000 is not available. Set to 0.020000. ", 2.0f, 0.5f, 0.02f},
        {"Combpf Row0 Pos0 Miccomb Calib Smooth Factor = -1\n",
         "Calibration smooth factor -1.000000 is not available. Set to 600.000000. ", 2.0f, 0.5f, 0.02f},
        {"Combpf Row0 Pos0 Miccomb Calib Max Factor = 1.2\nCombpf Row0 Pos0 Miccomb Calib Min Factor = 1.1\n", "",
         1.2f, 1.1f, 0.02f},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so a warning from an earlier case cannot satisfy the check.
        MessageCapture messages;
        tCalib* ps = make(c.text, {1, 1, 1});
        ASSERT_NE(ps, nullptr);
        if (!c.warning.empty())
            EXPECT_TRUE(messages.contains(c.warning, 2)) << messages.dump();
        else
            EXPECT_FALSE(messages.contains("is not available")) << messages.dump();
        // Exact comparison: accepted values and defaults are stored as the same float literals. In
        // the case of the smooth factor only the warning tells of the refusal, as these three
        // values do not depend on it.
        EXPECT_EQ(ps->fMaxCalibFactor, c.fMax);
        EXPECT_EQ(ps->fMinCalibFactor, c.fMin);
        EXPECT_EQ(ps->fPowerOffset, c.fOffset);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(ps), 0);
    }
    // No configuration: the defaults and their derived factors.
    tCalib* ps = make("", {1, 1});
    ASSERT_NE(ps, nullptr);
    // The default of 600 dB per second means 2.4 dB per 4 ms frame, so beta = 1 - 10^-0.12, about
    // 0.241.
    EXPECT_NEAR(ps->fBeta, 1.0 - std::pow(10.0, -600.0 / 20.0 * kR / kFs), 1e-7);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_miccomb_calib_test
