// The sonar's transmit side: the synthesised pulses against their closed
// forms (double-precision phases, within 1e-4), the CutFM burst pattern
// bit for bit, pulse energies and the normalisation value; the sweeps'
// instantaneous frequency from scipy.signal.hilbert (sonar_transmit_ref.py)
// within 1 % of the ends; the transmit beamformer's notch weights, its
// far-field pattern by numpy (steered beam at the steering angle, notch
// below -30 dB there), pseudo-omnidirectional areas sending 0/1/0 and the
// omnidirectional staves; the output normalisation's adaptation, the
// silent-pulse and quiet-then-loud cases; the wave-file reader with rewind
// and the no-loop rule; and the whole transmit side inside the sonar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "core_root_fixture.h"
#include "test_support.h"

// A named namespace: the test files are compiled together.
namespace sonar_transmit_test
{

const double kTwoPi = 6.283185307179586476925;
const double kPi = 3.14159265358979323846;
const int kF = 64;
const float kFs = 44100.0f;
// 65 bins, 0 to 64, are the non-negative half of a 128-point transform of real samples. They lie
// 44100 / 128 = 344.5 Hz apart, so bin 50 is at about 17.2 kHz and bin 64 at the Nyquist
// frequency.
const int kBins = kF + 1;
const int kFft = 2 * kF;

// The window's zeros lie just outside the pulse, at m = -1 and m = n, so every sample inside has a
// weight above 0. For n = 3 the weights are 0.5, 1, 0.5, and for n = 1 the single weight is 1. The
// burst pattern test relies on this: a pattern value of 0 can only mean a gap.
double hann(int m, int n)
{
    return (std::cos(kTwoPi * (m + 1) / (n + 1) - kPi) + 1.0) / 2.0;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(double d)
{
    return int(d < 0.0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

// The CutFM pattern as the pulse description gives it, for a pulse of n
// samples with bursts of l samples.
std::vector<float> cutFmPattern(int n, int l)
{
    std::vector<float> p(size_t(n), 0.0f);
    // A burst of l samples is followed by a gap of 2 l, and a burst is started only if it fits
    // whole. For n = 448 and l = 10 the last index is (44 - 1) / 3 = 14, so 15 bursts start at 0,
    // 30, ..., 420. For l = 21 there are 7, the last one at 378; an eighth would start at 441 and
    // be cut off, so it is left out. For l = n the division gives 0 and one burst fills the pulse.
    for (int b = 0; b <= (n / l - 1) / 3; ++b)
        for (int i = 0; i < l && 3 * l * b + i < n; ++i)
            p[size_t(3 * l * b + i)] = float(hann(i, l));
    return p;
}

// Sample m of the unwindowed pulse of a type (closed forms, double).
double closedForm(int type, double fc, double B, int m, int n, double fs, const std::vector<float>& cutter)
{
    // T is n / fs, one sample past the last one, so a sweep's end frequency is reached just after
    // sample n - 1. For 448 samples at 44.1 kHz it is 10.16 ms.
    const double t = m / fs, T = n / fs;
    switch (type)
    {
    case 1:
        return 0.999 * std::sin(kTwoPi * fc * t);
    // The derivative of the phase is fc - B/2 + B t / T, a straight line. With 12,050 Hz and 20
    // kHz it runs from 2050 Hz to 22,050 Hz, which is exactly the Nyquist frequency.
    case 2:
        return 0.999 * std::sin(kTwoPi * ((fc - B / 2) * t + B / (2 * T) * t * t));
    // The inner sine makes the frequency swing around fc by 9 * 375 = 3375 Hz to either side.
    case 3:
        return 0.999 * std::sin(kTwoPi * fc * t + 9.0 * std::sin(kTwoPi * 375.0 * t));
    // The linear sweep of type 2, gated by the burst pattern. The cutter needs at least n entries;
    // the other types do not read it.
    case 4:
        return 0.999 * std::sin(kTwoPi * ((fc - B / 2) * t + B / (2 * T) * t * t)) * cutter[size_t(m)];
    case 5:
    case 6:
    {
        // f(t) = f0 / (1 + k f0 t): from f0 at t = 0 to f0 + delta at T.
        const double delta = type == 5 ? -B : B, f0 = fc - delta / 2;
        // k is chosen so that 1 + k f0 T equals f0 / (f0 + delta), which puts the frequency at f0
        // + delta at T. Integrating f(t) gives log(1 + k f0 t) / k, hence the log1p below. B must
        // not be 0 here, since k would then be 0 and the phase undefined; the zero-bandwidth sweep
        // is compared with the CW pulse instead.
        const double k = (f0 / (f0 + delta) - 1.0) / (f0 * T);
        return 0.999 * std::sin(kTwoPi / k * std::log1p(k * f0 * t));
    }
    // Type 0, the noise, ends here: its stored pulse is expected to be all zeros, because its
    // samples are made frame by frame.
    default:
        return 0.0;
    }
}

// Headerless 32-bit floats in the host's byte order. The reader cannot tell the shape from the
// file, so the script gets the dimensions as arguments.
void writeRaw(const std::string& path, const std::vector<float>& v)
{
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float)));
}

// 16-bit PCM mono wave file at 44.1 kHz.
void writeWave(const std::string& path, const std::vector<float>& x)
{
    // Puts the low byte first whatever the host's byte order is: 0x1234 becomes 34 12.
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    // Two bytes per sample. The RIFF size adds the 36 header bytes that follow it: 640 samples
    // give 1280 data bytes and a size of 1316.
    const uint32_t uData = uint32_t(x.size() * 2);
    std::string s = "RIFF" + littleEndian32(36 + uData) + "WAVEfmt " + littleEndian32(16) + le16(1) + le16(1) +
                    littleEndian32(44100) + littleEndian32(88200) + le16(2) + le16(16) + "data" +
                    littleEndian32(uData);
    // 0.5 is stored as 16384. Samples must stay below 1.0, because 1.0 would become 32768 and wrap
    // to -32768 in 16 bits.
    for (float v : x)
        s += le16(uint16_t(int16_t(std::lround(v * 32768.0f))));
    writeFileBytes(path, s);
}

// Base of the fixtures below that test the transmit modules one by one, without the sonar around
// them.
class SonarTransmit : public CoreRootTest
{
protected:
    // The number of signals is taken from types alone, so fc and bw must have at least as many
    // entries. pfNorm is read and rewritten by the init, and may be null when a test has no
    // interest in it. The caller frees the result.
    tTovixAlgCoreSonarSignalPrototype* prototype(int n, const std::vector<int>& types, const std::vector<float>& fc,
                                                 const std::vector<float>& bw, float* pfNorm)
    {
        return TovixAlgCoreSonarSignalPrototypeInit(psRoot, psRootProfiler, nullptr, kF, kFs, 5, 64, kBins, kFft,
                                                    int(types.size()), types.data(), fc.data(), bw.data(), n, n,
                                                    pfNorm);
    }
    // Runs the reference script out of the test's own folder and returns its output, which the
    // callers read as numbers separated by blanks.
    std::string python(const std::string& args)
    {
        return runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/sonar_transmit_ref.py"),
                               m_folder + "sonar_transmit_ref.py", args);
    }
};

// Rebuilds each stored pulse in double precision and compares it sample by sample, then checks the
// energies derived from it and finally the frames in which a ping hands the pulse out.
TEST_F(SonarTransmit, PulsesMatchTheirClosedForms)
{
    // The default pulse at 44.1 kHz: 448 samples, 12,050 Hz (the clamped
    // centre) and 20 kHz; types 0 (noise) to 6.
    const int N = 448;
    // The types are in ascending order, so index i in the pulse buffers is also the type number.
    const std::vector<int> types = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<float> fc(7, 12050.0f), bw(7, 20000.0f);
    // The value per projector before the division by the pulse energy: 50000 / 8 = 6250.
    float fNorm = 50000.0f / 8.0f;
    // Has to exist before the init, whose messages it is to catch.
    MessageCapture messages;
    tTovixAlgCoreSonarSignalPrototype* ps = prototype(N, types, fc, bw, &fNorm);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Initialization of the signal gen. signal prototype generation...", 0));
    EXPECT_TRUE(messages.contains("Initialization of the analysis filterbank was successful", 0));
    // sqrt(448 / 20000 * 44100) is 31.43; a third of it is 10.48, which rounds to 10 samples.
    const int L = nearest(std::sqrt(double(N) / 20000.0 * 44100.0) / 3.0);
    ASSERT_EQ(L, 10);
    EXPECT_EQ(ps->piCutFmBurstLength[4], 10);
    const std::vector<float> cutter = cutFmPattern(N, L);
    double worst = 0.0, dEmax = 0.0;
    for (int i = 0; i < 7; ++i)
    {
        double E = 0.0;
        for (int m = 0; m < N; ++m)
        {
            // The Hann window over the whole pulse comes on top of the closed form. A CutFM is
            // therefore windowed twice, once per burst and once over all 448 samples.
            const double want = closedForm(types[size_t(i)], 12050.0, 20000.0, m, N, 44100.0, cutter) * hann(m, N);
            const double got = ps->ppfPulseBuff[i][m];
            worst = std::max(worst, std::fabs(got - want));
            ASSERT_NEAR(got, want, 1e-4) << "type " << types[size_t(i)] << " sample " << m;
            // The energy is the plain sum of squares. For the CW it is close to 0.999^2 / 2 * 3/8
            // * 449, about 84.
            E += want * want;
        }
        // The relative part allows for single-precision summing. The small absolute part is there
        // for the noise, whose expected energy is 0 and would leave no tolerance at all.
        EXPECT_NEAR(ps->pfPulseEnergy[i], E, 1e-5 * E + 1e-9) << "type " << types[size_t(i)];
        dEmax = std::max(dEmax, E);
    }
    std::printf("largest difference to the closed forms: %.3g\n", worst);
    // Emax rounded up; the normalisation value divided by it.
    EXPECT_EQ(ps->fMaxPulseEnergy, float(std::ceil(dEmax)));
    // Follows from the two steps above: 6250 divided by the rounded-up largest energy, not by the
    // energy of each signal.
    EXPECT_FLOAT_EQ(fNorm, float(6250.0 / std::ceil(dEmax)));
    std::printf("E of the CW %.4f, Emax %.0f, normalisation value %.4f\n", double(ps->pfPulseEnergy[1]),
                double(ps->fMaxPulseEnergy), double(fNorm));

    // The frames of a ping: the pulse in frames 0 .. 6, noise for type 0,
    // zeros from frame 7.
    TestRows<float> time(7, kF);
    TestRows<tTovixAlgCoreComplex> spec(7, kBins);
    // 448 samples are 7 frames of 64, so frames 7 and 8 lie behind the pulse and have to be
    // overwritten with zeros.
    for (int c = 0; c < 9; ++c)
    {
        TovixAlgCoreSonarSignalPrototypeProcess(ps, time.ptr(), spec.ptr(), types.data(), 7, c);
        for (int i = 0; i < 7; ++i)
            for (int n = 0; n < kF; ++n)
            {
                // The noise row cannot be compared with its pulse buffer, which holds zeros, so
                // its range is checked instead, with the upper limit excluded. The other rows must
                // be exact copies of samples c * 64 to c * 64 + 63.
                const float v = time.data[size_t(i)][size_t(n)];
                if (c >= 7)
                    ASSERT_EQ(v, 0.0f);
                else if (i == 0)
                    ASSERT_TRUE(v >= -kTovixSonarNoisePulseAmplitude && v < kTovixSonarNoisePulseAmplitude);
                else
                    ASSERT_EQ(v, ps->ppfPulseBuff[i][c * kF + n]);
            }
    }
    EXPECT_EQ(TovixAlgCoreSonarSignalPrototypeFree(ps), 0);
}

// Covers the burst length at its limits and the hyperbolic sweeps that have no regular formula:
// bandwidth 0 and a band that reaches below 0 Hz.
TEST_F(SonarTransmit, CutFmBurstPatternAndDegenerateSweeps)
{
    const int N = 448;
    struct Case
    {
        const char* name;
        float fB;
        int L;
    };
    // L = nearest(sqrt(N / B * fs) / 3), at most the pulse.
    const Case cases[] = {{"20 kHz", 20000.0f, 10}, {"5 kHz", 5000.0f, 21}, {"no bandwidth", 0.0f, N},
                          {"10 Hz: a burst longer than the pulse", 10.0f, N}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A CutFM of 20 kHz first: its bursts must not stay in the pattern of the second.
        const std::vector<int> types = {4, 4};
        // Only the second signal varies. The first one writes 15 short bursts into the pattern
        // array that both signals share.
        const std::vector<float> fc = {12050.0f, 12050.0f}, bw = {20000.0f, c.fB};
        tTovixAlgCoreSonarSignalPrototype* ps = prototype(N, types, fc, bw, nullptr);
        ASSERT_NE(ps, nullptr);
        // The pattern array holds the pattern of the signal built last, so index 1 is the one to
        // compare with.
        EXPECT_EQ(ps->piCutFmBurstLength[1], c.L);
        const std::vector<float> pattern = cutFmPattern(N, c.L);
        for (int m = 0; m < N; ++m)
        {
            ASSERT_EQ(ps->pfCutFmCutter[m], pattern[size_t(m)]) << "sample " << m;  // bit for bit
            // Would catch an infinity or a NaN carried over from dividing by a bandwidth of 0.
            ASSERT_TRUE(std::isfinite(ps->ppfPulseBuff[1][m]));
            // Inside a burst the weights are above 0, so this selects the gaps alone. When the
            // burst fills the pulse there are none and the branch is never entered.
            if (pattern[size_t(m)] == 0.0f)
            {
                ASSERT_EQ(ps->ppfPulseBuff[1][m], 0.0f) << "sample " << m << " lies in a gap";
            }
        }
        EXPECT_GT(ps->pfPulseEnergy[1], 0.0f);
        EXPECT_EQ(TovixAlgCoreSonarSignalPrototypeFree(ps), 0);
    }

    // An HFM of bandwidth 0 is the CW at its frequency; one that would reach
    // 0 Hz stays silent with a warning.
    MessageCapture messages;
    const std::vector<int> types = {5, 1, 6};
    // The third signal would sweep from 1000 - 2000 = -1000 Hz to 3000 Hz, the two numbers in the
    // expected warning.
    const std::vector<float> fc = {3000.0f, 3000.0f, 1000.0f}, bw = {0.0f, 0.0f, 4000.0f};
    float fNorm = 100.0f;
    tTovixAlgCoreSonarSignalPrototype* ps = prototype(N, types, fc, bw, &fNorm);
    ASSERT_NE(ps, nullptr);
    for (int m = 0; m < N; ++m)
    {
        // Exact equality, not a tolerance: the sweep without bandwidth must give the very samples
        // of the CW beside it.
        ASSERT_EQ(ps->ppfPulseBuff[0][m], ps->ppfPulseBuff[1][m]);
        ASSERT_EQ(ps->ppfPulseBuff[2][m], 0.0f);
    }
    EXPECT_TRUE(messages.contains("a hyperbolic sweep from -1000.0 Hz to 3000.0 Hz cannot be made", 2))
        << messages.dump();
    EXPECT_EQ(TovixAlgCoreSonarSignalPrototypeFree(ps), 0);
}

// Noise contributes no pulse energy, so the largest energy stays 0 and the division of the
// normalisation value has to be skipped.
TEST_F(SonarTransmit, AllNoiseLeavesTheNormalisationValue)
{
    MessageCapture messages;
    const std::vector<int> types = {0, 0};
    const std::vector<float> fc(2, 12050.0f), bw(2, 20000.0f);
    float fNorm = 6250.0f;
    tTovixAlgCoreSonarSignalPrototype* ps = prototype(448, types, fc, bw, &fNorm);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fMaxPulseEnergy, 0.0f);
    EXPECT_EQ(fNorm, 6250.0f);  // not divided by 0
    EXPECT_TRUE(messages.contains("all noise", 2)) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSonarSignalPrototypeFree(ps), 0);
}

// The closed forms share their formula with the expectation, so the sweeps' direction and end
// frequencies are measured here independently from the samples.
TEST_F(SonarTransmit, SweepsCoverTheirBandByHilbert)
{
    // 1024 samples (16 frames), 5 to 15 kHz: far from 0 Hz and the Nyquist
    // frequency, where the analytic signal is reliable.
    const int N = 1024;
    const std::vector<int> types = {2, 5, 6};
    const std::vector<float> fc(3, 10000.0f), bw(3, 10000.0f);
    tTovixAlgCoreSonarSignalPrototype* ps = prototype(N, types, fc, bw, nullptr);
    ASSERT_NE(ps, nullptr);
    std::vector<float> all;
    // The three pulses go into one file, one after the other, 3 * 1024 floats.
    for (int i = 0; i < 3; ++i)
        all.insert(all.end(), ps->ppfPulseBuff[i], ps->ppfPulseBuff[i] + N);
    writeRaw(m_folder + "pulses.f32", all);
    // The length and the rate must match the file, and the three words stand in the order of the
    // types: one linear sweep, then two hyperbolic ones.
    const std::string out = python("ifreq " + m_folder + "pulses.f32 1024 44100 lin hyp hyp");
    std::istringstream lines(out);
    // Start and end frequency, 10 kHz plus or minus 5 kHz. Type 5 falls and types 2 and 6 rise.
    const double want[3][2] = {{5000.0, 15000.0}, {15000.0, 5000.0}, {5000.0, 15000.0}};
    for (int i = 0; i < 3; ++i)
    {
        double fa = 0.0, fb = 0.0;
        // Fails as well when the script printed too few numbers; its whole output is then shown.
        ASSERT_TRUE(lines >> fa >> fb) << out;
        std::printf("type %d: %.1f Hz to %.1f Hz\n", types[size_t(i)], fa, fb);
        // One per cent of the expected frequency is 50 Hz at 5 kHz and 150 Hz at 15 kHz.
        EXPECT_NEAR(fa, want[i][0], 0.01 * want[i][0]) << "type " << types[size_t(i)];
        EXPECT_NEAR(fb, want[i][1], 0.01 * want[i][1]) << "type " << types[size_t(i)];
    }
    EXPECT_EQ(TovixAlgCoreSonarSignalPrototypeFree(ps), 0);
}

// ------------------------------------------------------------ transmit beamformer

class SonarTxBf : public SonarTransmit
{
protected:
    void SetUp() override
    {
        SonarTransmit::SetUp();
        psArray = TovixAlgCoreUwsigproCommonArrayParamsInit(psRoot, psRootProfiler, nullptr, "TxBf",
                                                            "Transmit Array Setup", kF, kFs, 0, 8);
        ASSERT_NE(psArray, nullptr);
    }
    // The beamformer goes first because it was built on the array. Freeing a null beamformer must
    // return 0 too, since some tests have already freed theirs and cleared the pointer.
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSonarTransmitBeamformerFree(psTx), 0);
        EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(psArray), 0);
        SonarTransmit::TearDown();
    }
    // Steps of 2 degrees over a fan of 120 degrees, bins 5 to 64 as the band. An angle a therefore
    // belongs to row (a + 60) / 2.
    void make(int iType, int iSignals, int iAreaWidth = 40)
    {
        psTx = TovixAlgCoreSonarTransmitBeamformerInit(psRoot, psRootProfiler, psArray, iType, staves, kF, kFs, 16, 8,
                                                       5, 64, kBins, 1500.0f, 0.03f, 2.0f, 120.0f, iSignals, 0,
                                                       iAreaWidth);
        ASSERT_NE(psTx, nullptr);
    }
    // Far field of the projector spectra by numpy.
    std::string pattern(const TestRows<tTovixAlgCoreComplex>& proj, const std::string& what, const std::string& args)
    {
        // Real and imaginary parts alternate, bin by bin and then projector by projector: 8 * 65 *
        // 2 = 1040 floats. The positions follow in a file of their own, all eight first
        // coordinates before the eight second ones.
        std::vector<float> spec, pos;
        for (const auto& row : proj.data)
            for (const auto& c : row)
            {
                spec.push_back(c.re);
                spec.push_back(c.im);
            }
        for (int d = 0; d < 2; ++d)
            for (int p = 0; p < 8; ++p)
                pos.push_back(psArray->Params.ppfElementPositions[d][p]);
        writeRaw(m_folder + "spec.f32", spec);
        writeRaw(m_folder + "pos.f32", pos);
        // The fixed numbers repeat the set-up of the fixture: 8 projectors, 65 bins, transform
        // length 128, 44,100 Hz and 1500 as passed to the init. They have to be changed together
        // with make() and the constants.
        return python(what + " " + m_folder + "spec.f32 " + m_folder + "pos.f32 8 65 128 44100 1500 " + args);
    }
    tTovixAlgCoreUwsigproCommonArray* psArray = nullptr;
    tTovixAlgCoreSonarTransmitBeamformer* psTx = nullptr;
    // Signal 0 goes to projector 5 and signal 1 to projector 2 in the omnidirectional mode. The
    // fixture keeps the array as a member, so it outlives the beamformers that get its address.
    T_INT staves[2] = {5, 2};
};

TEST_F(SonarTxBf, NotchWeightsAndSteeringGrid)
{
    make(0, 1);
    // 120 / 2 + 1 = 61 rows, both edges of the fan included.
    EXPECT_EQ(psTx->iNumSteerDirections, 61);
    EXPECT_EQ(psTx->iNumGridDirections, 181);
    for (int k = 0; k < psTx->iNumSteerDirections; ++k)
    {
        double sum = 0.0;
        for (int p = 0; p < 8; ++p)
        {
            // One projector sends with weight 1 and the other seven with -1/7 each. The sum is 0,
            // so signals that arrive in phase cancel, which makes the notch in the steering
            // direction.
            ASSERT_EQ(psTx->ppfBroadsZeroBF[k][p], p == 4 ? 1.0f : -1.0f / 7.0f) << "row " << k << " projector " << p;
            sum += psTx->ppfBroadsZeroBF[k][p];
        }
        // Not exactly 0, because 1/7 has no exact single-precision value.
        ASSERT_NEAR(sum, 0.0, 1e-6);
    }
    // Row 30 is broadside: every delay 0, every phase factor 1.
    for (int p = 0; p < 8; ++p)
    {
        EXPECT_NEAR(psTx->ppfTau[30][p], 0.0f, 1e-6f);
        EXPECT_NEAR(psTx->pppcDelay[30][p][40].re, 1.0f, 1e-6f);
    }
    // Sinc weights of the area width with unit sum; a width of 0 gives 1 / P.
    double sum = 0.0;
    for (int p = 0; p < 8; ++p)
        sum += psTx->pfWeightsIdeal[p];
    EXPECT_NEAR(sum, 1.0, 1e-6);
    // Changes the area width from 40 to 0 on the existing beamformer, so the weights must be
    // computed anew without another init.
    ASSERT_EQ(TovixAlgCoreSonarTransmitBeamformerReset(psTx, 2, 0), 0);
    for (int p = 0; p < 8; ++p)
        EXPECT_FLOAT_EQ(psTx->pfWeightsIdeal[p], 1.0f / 8.0f);
}

// Compares the beamformer with a far field computed outside the module from the element positions,
// so a wrong sign of the delays shows up as a beam at the mirror angle.
TEST_F(SonarTxBf, FarFieldPatternOfSteeredBeamAndNotch)
{
    struct Case
    {
        int iType;
        int iAngle;
    };
    // Type 1 is the steered beam, type 0 the notch. The angles are not symmetrical, so that an
    // angle and its mirror image can be told apart.
    const Case cases[] = {{1, 20}, {1, -36}, {1, 0}, {0, 20}, {0, -36}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.iType << ", " << c.iAngle << " degrees");
        make(c.iType, 1);
        TestRows<tTovixAlgCoreComplex> sig(1, kBins), proj(8, kBins);
        // A flat spectrum of value 1 leaves nothing but the beamformer's own weights and phases in
        // the projector spectra.
        for (int b = 5; b <= 64; ++b)
            sig.data[0][size_t(b)] = {1.0f, 0.0f};
        // 20 degrees gives row 40, -36 gives row 12 and 0 gives row 30. Angles have to be even to
        // fall on a row.
        const T_INT count = 1, dir = (c.iAngle + 60) / 2;  // the sonar's row of the angle
        TovixAlgCoreSonarTransmitBeamformerProcess(psTx, sig.ptr(), proj.ptr(), &count, &dir, c.iType);
        for (int p = 0; p < 8; ++p)
            for (int b = 0; b < 5; ++b)
                ASSERT_EQ(proj.data[size_t(p)][size_t(b)].re, 0.0f);  // outside the band
        double peak = 0.0, peakDb = 0.0, atSteer = 0.0, atMirror = 0.0;
        std::istringstream res(
            pattern(proj, "pattern", std::to_string(c.iAngle) + " " + std::to_string(-c.iAngle)));
        // The order is fixed by the script's output: angle of the peak, its level, then the levels
        // at the two angles given as arguments.
        ASSERT_TRUE(res >> peak >> peakDb >> atSteer >> atMirror);
        std::printf("type %d steered to %d: pattern peak at %.1f degrees, %.2f dB at the steering angle, %.2f dB "
                    "at its mirror\n",
                    c.iType, c.iAngle, peak, atSteer, atMirror);
        if (c.iType == 1)
        {
            EXPECT_NEAR(peak, c.iAngle, 1.0);
            // At 0 degrees the mirror image is the steering angle itself, so there is nothing to
            // tell apart.
            if (c.iAngle != 0)
            {
                EXPECT_LT(atMirror, -3.0) << "the beam points at the mirror image";
            }
        }
        else
        {
            EXPECT_LT(atSteer, -30.0);
        }
        // Freed for the next round of the loop. Clearing the pointer keeps TearDown from freeing
        // it a second time after the last one.
        EXPECT_EQ(TovixAlgCoreSonarTransmitBeamformerFree(psTx), 0);
        psTx = nullptr;
    }
}

TEST_F(SonarTxBf, PseudoOmniThreeAreasTwoSignalsSendZeroOneZero)
{
    // Type 2 spreads the signals over areas in turn: with two signals, areas 0, 1 and 2 send
    // signals 0, 1 and 0.
    make(2, 2);
    // Signal 0 only in bin 50 (17.2 kHz), signal 1 only in bin 45 (15.5 kHz).
    TestRows<tTovixAlgCoreComplex> sig(2, kBins), proj(8, kBins);
    // With one bin per signal, the signal behind each value of the projector spectra is known
    // without separating them.
    sig.data[0][50] = {1.0f, 0.0f};
    sig.data[1][45] = {1.0f, 0.0f};
    const T_INT count = 3, dirs[3] = {10, 30, 50};  // the areas' centres: -40, 0, +40 degrees
    TovixAlgCoreSonarTransmitBeamformerProcess(psTx, sig.ptr(), proj.ptr(), &count, dirs, 2);
    for (int p = 0; p < 8; ++p)
    {
        const tTovixAlgCoreComplex a = psTx->pppcArealBf[10][p][50], b = psTx->pppcArealBf[50][p][50];
        // Bin 50 must hold the sum of the two outer areas and bin 45 the middle area alone. The
        // sum is formed in the order of accumulation, starting from 0, because the comparison is
        // exact.
        EXPECT_EQ(proj.data[size_t(p)][50].re, (0.0f + a.re) + b.re);
        EXPECT_EQ(proj.data[size_t(p)][50].im, (0.0f + a.im) + b.im);
        EXPECT_EQ(proj.data[size_t(p)][45].re, psTx->pppcArealBf[30][p][45].re);
        EXPECT_EQ(proj.data[size_t(p)][45].im, psTx->pppcArealBf[30][p][45].im);
    }
    double s0[3], s1[3];
    // The first number is the bin, the others are the angles for which a level is returned.
    std::istringstream a0(pattern(proj, "binpattern", "50 -40 0 40"));
    std::istringstream a1(pattern(proj, "binpattern", "45 -40 0 40"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE((a0 >> s0[i]) && (a1 >> s1[i]));
    std::printf("signal 0 at -40/0/+40 degrees: %.1f %.1f %.1f dB; signal 1: %.1f %.1f %.1f dB\n", s0[0], s0[1], s0[2],
                s1[0], s1[1], s1[2]);
    // Signal 0 must be stronger at both outer centres than in the middle, and signal 1 the other
    // way round, each by more than 6 dB.
    EXPECT_GT(s0[0], s0[1] + 6.0);
    EXPECT_GT(s0[2], s0[1] + 6.0);
    EXPECT_GT(s1[1], s1[0] + 6.0);
    EXPECT_GT(s1[1], s1[2] + 6.0);
    // Unit gain of an area towards its centre (sinc weights of sum 1).
    EXPECT_NEAR(s1[1], 0.0, 0.5);
}

TEST_F(SonarTxBf, OmniStavesAndSteeringOutsideTheFan)
{
    make(3, 2);
    // The projector spectra start at 9 so that bins left alone can be told from bins set to 0.
    TestRows<tTovixAlgCoreComplex> sig(2, kBins), proj(8, kBins, {9.0f, 9.0f});
    for (int b = 0; b < kBins; ++b)
    {
        // The imaginary part carries the bin number, so a shift between bins would not go
        // unnoticed.
        sig.data[0][size_t(b)] = {1.0f, float(b)};
        sig.data[1][size_t(b)] = {-2.0f, 0.5f};
    }
    const T_INT count = 2, dirs[2] = {0, 0};
    TovixAlgCoreSonarTransmitBeamformerProcess(psTx, sig.ptr(), proj.ptr(), &count, dirs, 3);
    for (int p = 0; p < 8; ++p)
        for (int b = 0; b < kBins; ++b)
        {
            const tTovixAlgCoreComplex v = proj.data[size_t(p)][size_t(b)];
            if (b < 5)
            {
                EXPECT_EQ(v.re, 9.0f);  // outside the band: never written
                continue;
            }
            // Each signal reaches its own stave unchanged, and the six other projectors get zeros
            // within the band instead of keeping the 9.
            const tTovixAlgCoreComplex want =
                p == 5 ? sig.data[0][size_t(b)] : (p == 2 ? sig.data[1][size_t(b)] : tTovixAlgCoreComplex{0.0f, 0.0f});
            EXPECT_EQ(v.re, want.re);
            EXPECT_EQ(v.im, want.im);
        }
    // Freed here because make() below replaces the pointer.
    EXPECT_EQ(TovixAlgCoreSonarTransmitBeamformerFree(psTx), 0);
    // A row the tab sets outside the fan is limited to its edge.
    make(1, 1);
    TestRows<tTovixAlgCoreComplex> one(1, kBins, {1.0f, 0.0f}), far(8, kBins), edge(8, kBins);
    // Row 60 is the last of the 61 rows, +60 degrees. Row 1000 must give the same spectra rather
    // than read behind the tables.
    const T_INT c1 = 1, d1 = 1000, d2 = 60;
    TovixAlgCoreSonarTransmitBeamformerProcess(psTx, one.ptr(), far.ptr(), &c1, &d1, 1);
    TovixAlgCoreSonarTransmitBeamformerProcess(psTx, one.ptr(), edge.ptr(), &c1, &d2, 1);
    for (int p = 0; p < 8; ++p)
        for (int b = 5; b < kBins; ++b)
            EXPECT_EQ(far.data[size_t(p)][size_t(b)].im, edge.data[size_t(p)][size_t(b)].im);
}

// A fan of 360 degrees at 1 degree holds 361 directions: the tables get
// that many rows instead of 181, and the last direction is steerable.
TEST_F(SonarTxBf, FanWiderThanTheGrid)
{
    psTx = TovixAlgCoreSonarTransmitBeamformerInit(psRoot, psRootProfiler, psArray, 1, staves, kF, kFs, 16, 8, 5, 64,
                                                   kBins, 1500.0f, 0.03f, 1.0f, 360.0f, 1, 0, 40);
    ASSERT_NE(psTx, nullptr);
    // 360 / 1 + 1 = 361. The fan of 61 rows kept a grid of 181 directions; here the grid has to
    // grow with the rows.
    EXPECT_EQ(psTx->iNumSteerDirections, 361);
    EXPECT_EQ(psTx->iNumGridDirections, 361);
    TestRows<tTovixAlgCoreComplex> sig(1, kBins, {1.0f, 0.0f}), proj(8, kBins);
    const T_INT count = 1, dir = 360;
    TovixAlgCoreSonarTransmitBeamformerProcess(psTx, sig.ptr(), proj.ptr(), &count, &dir, 1);
    // Direction 360 is +180 degrees, the back of the broadside: delays 0.
    for (int p = 0; p < 8; ++p)
        EXPECT_NEAR(proj.data[size_t(p)][30].re, 1.0f, 1e-5f);
}

// ------------------------------------------------------------ output normalisation

class SonarNormOut : public SonarTransmit
{
protected:
    // The 7 is the number of pulse frames and 0.1 the tolerance below the desired amplitude within
    // which the gain is left alone: 0.9 to 1 for a desired amplitude of 1.
    void make(int iSignals, float fDesired = 1.0f)
    {
        ps = TovixAlgCoreSonarOutputNormalizationInit(psRoot, psRootProfiler, kF, kFs, iSignals, 7, 0.1f, fDesired, 8);
        ASSERT_NE(ps, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSonarOutputNormalizationFree(ps), 0);
        SonarTransmit::TearDown();
    }
    // One ping of 20 frames: frames 0 .. 6 carry a Hann-windowed tone of
    // amplitude a on every projector; returns the largest output sample.
    float ping(float a)
    {
        float fMax = 0.0f;
        for (int c = 0; c < 20; ++c)
        {
            TestRows<float> out(8, kF);
            if (c < 7)
                for (int p = 0; p < 8; ++p)
                    for (int n = 0; n < kF; ++n)
                    {
                        // The sample counter runs on over the frames, so window and tone have no
                        // jumps at frame borders. The offset p in the phase gives every projector
                        // a different waveform. Frames from 7 on stay zero.
                        const int m = c * kF + n;
                        out.data[size_t(p)][size_t(n)] =
                            float(a * hann(m, 448) * std::sin(kTwoPi * 3000.0 * m / 44100.0 + p));
                    }
            TovixAlgCoreSonarOutputNormalizationProcess(ps, c, out.ptr());
            for (const auto& row : out.data)
                for (float v : row)
                    fMax = std::max(fMax, std::fabs(v));
        }
        return fMax;
    }
    tTovixAlgCoreSonarOutputNormalization* ps = nullptr;
};

TEST_F(SonarNormOut, GainAdaptsOncePerPing)
{
    make(4);
    EXPECT_EQ(ps->fGain, 0.25f);  // the first ping: 1 / signals
    // Scaled peak 0.95 lies in [0.9, 1]: the gain stays.  The peak of the
    // windowed tone is a little below its amplitude: measure it first.
    const float fShape = ping(1.0f) / 0.25f;
    // Brings the gain back to 0.25, as the ping before has changed it.
    ASSERT_EQ(TovixAlgCoreSonarOutputNormalizationReset(ps), 0);
    // The input peak is 0.95 / 0.25 = 3.8, and times the gain of 0.25 the output peak is 0.95.
    EXPECT_NEAR(ping(0.95f / 0.25f / fShape), 0.95f, 1e-5f);
    EXPECT_EQ(ps->fGain, 0.25f);
    // Scaled peak 0.5: the gain doubles at the last pulse frame.
    ASSERT_EQ(TovixAlgCoreSonarOutputNormalizationReset(ps), 0);
    EXPECT_NEAR(ping(0.5f / 0.25f / fShape), 0.5f, 1e-5f);
    // This ping still goes out with the old gain and peaks at 0.5; the new gain, 0.25 * 1 / 0.5 =
    // 0.5, takes effect afterwards.
    EXPECT_NEAR(ps->fGain, 0.5f, 1e-6f);
}

TEST_F(SonarNormOut, PulsePeakReachesTheDesiredAmplitudeFromTheSecondPing)
{
    struct Case
    {
        const char* name;
        int iSignals;
        float fDesired;
        float fAmplitude;
    };
    // In the quiet case the first gain is 1/3 and the first peak about 0.1, so the gain has to
    // rise. In the loud case an input of 37 meets a gain of 1 and has to be held down in the very
    // first ping.
    const Case cases[] = {{"quiet pulses", 3, 1.0f, 0.3f},
                          {"loud pulses", 1, 1.0f, 37.0f},
                          {"desired 0.5", 2, 0.5f, 4.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        make(c.iSignals, c.fDesired);
        for (int p = 0; p < 5; ++p)
        {
            const float fPeak = ping(c.fAmplitude);
            // The upper limit holds for every ping, the first included. The lower limit can be
            // asked for only once a full pulse has been measured.
            EXPECT_LE(fPeak, c.fDesired * (1.0f + 1e-6f)) << "ping " << p;
            if (p >= 1)
            {
                EXPECT_NEAR(fPeak, c.fDesired, 0.1f * c.fDesired) << "ping " << p;
            }
        }
        EXPECT_EQ(TovixAlgCoreSonarOutputNormalizationFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(SonarNormOut, SilentAndQuietPulsesNeverLeadToClipping)
{
    make(1);
    // Two pings let the gain settle at about 1/3 for an input peak of 3.
    ping(3.0f);
    ping(3.0f);
    const float fGain = ps->fGain;
    // Nothing sent for a ping: the gain stays (not multiplied by 1e15).
    EXPECT_EQ(ping(0.0f), 0.0f);
    // A peak of 0 says nothing about the level of the next pulse, so the ping is counted as silent
    // and the gain is kept. The ping after it must come out at the right level at once.
    EXPECT_EQ(ps->fGain, fGain);
    EXPECT_EQ(ps->iSilentPulses, 1);
    EXPECT_NEAR(ping(3.0f), 1.0f, 0.1f);
    // A quiet ping raises the gain 1000-fold; the loud ping after it is
    // held to the desired amplitude from its first loud frame.
    ping(0.003f);
    // The exact factor is not checked. An input of 0.003 calls for a gain of about 333, so the
    // loud ping that follows would reach about 1000 without the limiting.
    EXPECT_GT(ps->fGain, 100.0f * fGain);
    const float fLoud = ping(3.0f);
    EXPECT_LE(fLoud, 1.0f + 1e-6f);
    EXPECT_GT(ps->iLimitedFrames, 0);
    EXPECT_NEAR(ping(3.0f), 1.0f, 0.1f);
    EXPECT_EQ(TovixAlgCoreSonarOutputNormalizationFree(ps), 0);
    // The gain is clamped: a desired amplitude of 1000 for a pulse of 1e-5.
    make(1, 1000.0f);
    // The peak would need a gain of about 1000 / 1e-5 = 1e8, beyond the upper limit.
    ping(1e-5f);
    EXPECT_EQ(ps->fGain, kTovixSonarNormOutMaxGain);
}

// ------------------------------------------------------------ file reader

class SonarFileReader : public SonarTransmit
{
protected:
    // Returns null when the init fails, which one test expects. The configuration is freed right
    // after the init, so the later frames run without it.
    tTovixAlgCoreSonarSignalGeneration* make(const std::string& ini)
    {
        writeConfigFile("sonar.ini", ini);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("sonar.ini");
        const T_INT types[2] = {1, 1}, staves[2] = {0, 1};
        const T_FLOAT fc[2] = {5000.0f, 5000.0f}, bw[2] = {1000.0f, 1000.0f};
        fNorm = 100.0f;
        tTovixAlgCoreSonarSignalGeneration* ps = TovixAlgCoreSonarSignalGenerationInit(
            psRoot, psRootProfiler, psList, 0, nullptr, 1, staves, kF, kFs, 2, 2, 5, 64, kBins, 1500.0f, 0.03f,
            kFft, 2, types, bw, fc, 7 * kF, 7 * kF, 2.0f, 120.0f, &fNorm, 0, 40);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
    // Runs ping frame c: returns the time frames.
    void frame(tTovixAlgCoreSonarSignalGeneration* ps, int c)
    {
        const T_INT types[2] = {1, 1};
        TovixAlgCoreSonarSignalGenerationProcess(ps, nullptr, time.ptr(), spec.ptr(), proj.ptr(), types, nullptr,
                                                 nullptr, 7, c, 1);
    }
    float fNorm = 0.0f;
    TestRows<float> time{2, kF};
    TestRows<tTovixAlgCoreComplex> spec{2, kBins}, proj{2, kBins};
};

TEST_F(SonarFileReader, WaveFilesPlayOncePerPingAndRewind)
{
    // Signal 0: a file of 10 frames (longer than the pulse), signal 1: 3
    // frames (shorter).
    std::vector<float> w0(640), w1(192);
    for (size_t i = 0; i < w0.size(); ++i)
        w0[i] = float(0.5 * std::sin(0.05 * double(i)));
    // A ramp from -0.3 to 0.446: each sample differs from the next, so an offset by one sample
    // shows.
    for (size_t i = 0; i < w1.size(); ++i)
        w1[i] = float(i) / 256.0f - 0.3f;
    writeWave(m_folder + "p0.wav", w0);
    writeWave(m_folder + "p1.wav", w1);
    MessageCapture messages;
    tTovixAlgCoreSonarSignalGeneration* ps =
        make("ActivateSignalPrototyping = false\nWavreaderFileName0 = " + m_folder + "p0.wav\nWavreaderFileName1 = " +
             m_folder + "p1.wav\nWavreaderSignalsLoop = true\n");
    ASSERT_NE(ps, nullptr) << messages.dump();
    ASSERT_NE(ps->psFilereader, nullptr);
    EXPECT_TRUE(ps->psFilereader->bActive);
    EXPECT_FALSE(ps->psPrototype->bActive);
    EXPECT_EQ(ps->psFilereader->psWavreader->bSignalsLoop, 0);  // switched off at init
    for (int ping = 0; ping < 3; ++ping)
    {
        SCOPED_TRACE(ping);
        if (ping == 2)  // the tab switches the loop on
            ps->psFilereader->psWavreader->bSignalsLoop = 1;
        // The frame number starts at 0 for each ping and so does the expected sample, which holds
        // only if the reader goes back to the start of both files.
        for (int c = 0; c < 10; ++c)
        {
            frame(ps, c);
            for (int n = 0; n < kF; ++n)
            {
                const int m = c * kF + n;
                // The long file stops with the pulse after 448 samples, although 192 more are
                // left; the short one is followed by zeros.
                const float want0 = c < 7 ? w0[size_t(m)] : 0.0f;
                const float want1 = c < 3 ? w1[size_t(m)] : 0.0f;
                // One step of the 16-bit format, about 3.1e-5. Rounding when the file is written
                // takes up to half of it.
                ASSERT_NEAR(time.data[0][size_t(n)], want0, 1.0 / 32768.0) << "frame " << c;
                ASSERT_NEAR(time.data[1][size_t(n)], want1, 1.0 / 32768.0) << "frame " << c;
            }
        }
        EXPECT_EQ(ps->psFilereader->iRewinds, ping + 1);
    }
    // The loop was asked for twice, in the configuration and again before the third ping. It ends
    // up off, and this text is counted once over the whole run.
    EXPECT_EQ(ps->psFilereader->psWavreader->bSignalsLoop, 0);
    EXPECT_EQ(messages.count("Activation of wavreader loop is not allowed in signal generation of sonar signal "
                             "processing",
                             2),
              1);
    // The prototype is built (and divides the value by its pulse energy)
    // whether or not it sends.
    EXPECT_FLOAT_EQ(fNorm, 100.0f / ps->psPrototype->fMaxPulseEnergy);
    EXPECT_EQ(TovixAlgCoreSonarSignalGenerationFree(ps), 0);
}

TEST_F(SonarFileReader, PrototypeWinsAndBadFilesFailTheInit)
{
    writeWave(m_folder + "p0.wav", std::vector<float>(640, 0.25f));
    // The prototype is not switched off here, so it takes precedence although a valid file is
    // named.
    tTovixAlgCoreSonarSignalGeneration* ps = make("WavreaderFileName0 = " + m_folder + "p0.wav\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->psPrototype->bActive);
    EXPECT_FALSE(ps->psFilereader->bActive);
    frame(ps, 3);
    // Frame 3, sample 5 is sample 197 of the pulse. The file's constant 0.25 must not appear.
    EXPECT_EQ(time.data[0][5], ps->psPrototype->ppfPulseBuff[0][3 * kF + 5]);
    EXPECT_EQ(TovixAlgCoreSonarSignalGenerationFree(ps), 0);

    MessageCapture messages;
    // There is nothing to free after a failed init, which returns null.
    EXPECT_EQ(make("ActivateSignalPrototyping = false\nWavreaderFileName0 = " + m_folder + "missing.wav\n"), nullptr);
    EXPECT_TRUE(messages.contains("Wavereader for sonar signalgeneration filereader failed!", 3)) << messages.dump();
}

// ------------------------------------------------------------ in the sonar

class SonarTransmitChain : public CoreRootTest
{
protected:
    // The main control unit and the detection are switched off so that they take no part in the
    // transmit tests. The text adds further lines of configuration to these two.
    tTovixAlgCoreSonar* init(const std::string& text)
    {
        writeConfigFile("sonar.ini", "EnableMainControlUnit = false\nEnableDetection = false\n" + text);
        return TovixAlgCoreSonarInit(psRoot, psRootProfiler, kF, kFs, 16, 8, 0.0f);
    }
};

TEST_F(SonarTransmitChain, PulseFramesAndProjectorSpectraOfEachPing)
{
    MessageCapture messages;
    tTovixAlgCoreSonar* ps = init("SigGenSignal0Type = 2\nTxBfSteeringDirectionSignal0 = 20\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Signal generation module initialization successful.", 0));
    tTovixAlgCoreSonarSignalGeneration* psGen = ps->psSignalGeneration;
    ASSERT_NE(psGen, nullptr);
    ASSERT_NE(psGen->psTransmitBeamformer, nullptr);
    ASSERT_NE(ps->psOutputNormalization, nullptr);
    EXPECT_TRUE(ps->bEnableSignalPrototyping);
    EXPECT_TRUE(ps->bFileReaderEnabled);
    EXPECT_FALSE(psGen->psFilereader->bActive);  // the prototype wins
    // 20 degrees becomes row (20 + 60) / 2 = 40 of the steering table.
    EXPECT_EQ(ps->piActiveSteerDir[0], 40);
    const float fEmax = psGen->psPrototype->fMaxPulseEnergy;
    EXPECT_GT(fEmax, 0.0f);
    // The same division as in the prototype test, here with the value handed on to the sonar.
    EXPECT_FLOAT_EQ(ps->fNormalizeValuePerProjector, float(50000.0 / 8.0 / double(fEmax)));
    TestRows<float> in(16, kF), out(8, kF);
    float afPeak[2] = {0.0f, 0.0f};
    for (int ping = 0; ping < 2; ++ping)
        for (int c = 0; c < ps->iFramesBetweenPings; ++c)
        {
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
            for (int p = 0; p < 8; ++p)
                for (int n = 0; n < kF; ++n)
                    afPeak[ping] = std::max(afPeak[ping], std::fabs(out.data[p][n]));
            // Behind the first ten frames of a ping nothing but the peak is collected, which must
            // cover the entire ping.
            if (c >= 10)
                continue;
            double band = 0.0;
            for (int p = 0; p < 8; ++p)
                for (int b = ps->iLowerBin; b <= ps->iUpperBin; ++b)
                    band += std::hypot(ps->ppcProjSpectra[p][b].re, ps->ppcProjSpectra[p][b].im);
            // Frames 7 to 9 check that the pulse ends and zeros follow. That the second ping
            // matches too shows that the pulse restarts after iFramesBetweenPings frames.
            for (int n = 0; n < kF; ++n)
                ASSERT_EQ(ps->ppfGenSignTimeFrame[0][n], c < 7 ? psGen->psPrototype->ppfPulseBuff[0][c * kF + n] : 0.0f)
                    << "ping " << ping << " frame " << c;
            // A spectrum is demanded while the pulse is sent; nothing is claimed about the frames
            // behind it.
            if (c < 7)
            {
                EXPECT_GT(band, 1.0) << "frame " << c;
            }
        }
    // The synthesis filterbank turns the projector spectra into frames: the
    // first ping's pulse sets the gain, and from the second ping on the pulse
    // peak is the desired amplitude within 10 %.
    EXPECT_EQ(ps->psOutputNormalization->iSilentPulses, 0);
    EXPECT_GT(afPeak[0], 0.0f);
    EXPECT_NEAR(afPeak[1], ps->fDesiredMaxAmplitude, 0.1f * ps->fDesiredMaxAmplitude)
        << "first ping " << afPeak[0];
    EXPECT_EQ(TovixAlgCoreSonarReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
}

// Pseudo-omnidirectional mode through the sonar's steering tables: three
// areas (rows 10, 30, 50) and two signals; every projector spectrum is
// signal 0 through areas 0 and 2 plus signal 1 through area 1.
TEST_F(SonarTransmitChain, PseudoOmniThroughTheSteeringTables)
{
    tTovixAlgCoreSonar* ps = init("MaximumNumberProcessedSignals = 2\nNumberProcessedSignals = 2\n"
                                  "SigGenSignal0Type = 1\nSigGenSignal1Type = 2\nTxBfBeamformerType = 2\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(*ps->piActiveSteerCount, 3);
    TestRows<float> in(16, kF), out(8, kF);
    // Four frames stay well inside the pulse, so both signals are present when the spectra of the
    // last frame are compared.
    for (int c = 0; c < 4; ++c)
        TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
    const tTovixAlgCoreSonarTransmitBeamformer* psTx = ps->psSignalGeneration->psTransmitBeamformer;
    auto mul = [](tTovixAlgCoreComplex a, tTovixAlgCoreComplex b) {
        return tTovixAlgCoreComplex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    };
    double worst = 0.0, scale = 0.0;
    for (int p = 0; p < 8; ++p)
        for (int b = ps->iLowerBin; b <= ps->iUpperBin; ++b)
        {
            // The expected value uses the signal spectra the sonar itself left behind and the
            // beamformer's own tables, so it tests which area gets which signal, not the tables.
            const tTovixAlgCoreComplex s0 = ps->ppcGenSignSpecFrame[0][b], s1 = ps->ppcGenSignSpecFrame[1][b];
            const tTovixAlgCoreComplex a = mul(s0, psTx->pppcArealBf[10][p][b]), m = mul(s1, psTx->pppcArealBf[30][p][b]),
                                       z = mul(s0, psTx->pppcArealBf[50][p][b]);
            const double re = double(a.re) + m.re + z.re, im = double(a.im) + m.im + z.im;
            worst = std::max(worst, std::hypot(ps->ppcProjSpectra[p][b].re - re, ps->ppcProjSpectra[p][b].im - im));
            scale = std::max(scale, std::hypot(re, im));
        }
    // Makes sure that something was sent at all; the error is then measured against the largest
    // expected value, as the sonar sums in single precision.
    EXPECT_GT(scale, 0.1);
    EXPECT_LT(worst, 1e-5 * scale);
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
}

// A transmit array of three coordinates has no delays: the transmit
// beamformer, the signal generation and the sonar fail, leaving nothing
// allocated (checked by the fixture).
TEST_F(SonarTransmitChain, TransmitArrayWithoutDelaysFailsTheInit)
{
    MessageCapture messages;
    EXPECT_EQ(init("TxBfDimensions = 3\n"), nullptr);
    EXPECT_TRUE(messages.contains("the element delays of the transmit array cannot be computed", 3)) << messages.dump();
    EXPECT_TRUE(messages.contains("Signal generation module initialization failed!", 3));
}

TEST_F(SonarTransmitChain, SwitchesOfTheTransmitSide)
{
    // bBuilt says whether the signal generation exists, bRuns whether it produces a signal, bTxBf
    // and bNorm whether those two modules exist.
    struct Case
    {
        const char* name;
        const char* text;
        bool bBuilt, bRuns, bTxBf, bNorm;
    };
    // A generation that is not built differs from one that is built but not active: the latter
    // still has its transmit beamformer, yet sends nothing.
    const Case cases[] = {
        {"generation off", "EnableSignalGeneration = false\n", false, false, false, true},
        {"generation not active", "ActivateSignalGeneration = false\n", true, false, true, true},
        {"no transmit beamformer", "EnableTransmitBeamformer = false\n", true, true, false, true},
        {"output normalisation off", "EnableOutputNormalization = false\n", true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreSonar* ps = init(c.text);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psSignalGeneration != nullptr, c.bBuilt);
        EXPECT_EQ(ps->psOutputNormalization != nullptr, c.bNorm);
        // Without the generation there is no pointer to follow to the beamformer.
        if (ps->psSignalGeneration != nullptr)
        {
            EXPECT_EQ(ps->psSignalGeneration->psTransmitBeamformer != nullptr, c.bTxBf);
        }
        TestRows<float> in(16, kF), out(8, kF);
        // Three frames lie inside the pulse, so a running generation must show samples other than
        // 0.
        for (int i = 0; i < 3; ++i)
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        float fTime = 0.0f, fProj = 0.0f;
        for (int n = 0; n < kF; ++n)
            fTime = std::max(fTime, std::fabs(ps->ppfGenSignTimeFrame[0][n]));
        for (int b = 0; b < kBins; ++b)
            fProj = std::max(fProj, std::fabs(ps->ppcProjSpectra[0][b].re));
        EXPECT_EQ(fTime > 0.0f, c.bRuns);
        // The projector spectra need both a running generation and a beamformer. With either
        // missing they have to stay at 0 rather than hold stale values.
        EXPECT_EQ(fProj > 0.0f, c.bRuns && c.bTxBf);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

}  // namespace sonar_transmit_test
