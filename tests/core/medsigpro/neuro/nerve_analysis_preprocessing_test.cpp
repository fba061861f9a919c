// Nerve pre-processing: the mains notch against its closed form and
// scipy's frequency response, the Butterworth low-pass against scipy's
// design, and the chain of stages against a double-precision scipy run.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/medsigpro/neuro/nerve_analysis_preprocessing.h"
#include "nerve_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysisPreprocessing tPrepro;

tPrepro* initPrepro(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, int F, float fs, int iEng, int iMng)
{
    return TovixAlgCoreNeuroNerveAnalysisPreprocessingInit(psRoot, psProf, F, fs, iEng, iMng);
}

// b0 b1 b2 a1 a2 of section s of a cascade's editing tables.
std::vector<double> section(const tTovixAlgCoreCommonBiquad* psCascade, int s)
{
    return {psCascade->ppfBiquadNumerator[s][0], psCascade->ppfBiquadNumerator[s][1],
            psCascade->ppfBiquadNumerator[s][2], psCascade->ppfBiquadDenominator[s][0],
            psCascade->ppfBiquadDenominator[s][1]};
}

// Prints 20 log10 |H| at 50 Hz, DC and Nyquist, then the width of the band
// where |H| <= V sqrt(2), then the width where |H| <= -3 dB.
const char kResponseScript[] = R"(
import sys, numpy as np, scipy.signal as s
v = [float(x) for x in sys.argv[1:]]
fs, V = v[0], v[1]
b, a = v[2:5], [1.0] + v[5:7]
w, H = s.freqz(b, a, worN=[50.0, 0.0, fs / 2], fs=fs)
print(*(20 * np.log10(np.abs(H))))
f = np.arange(0.0, 300.0, 0.0005)
w, H = s.freqz(b, a, worN=f, fs=fs)
m = np.abs(H)
i = np.where(m <= V * np.sqrt(2))[0]
print(f[i[-1]] - f[i[0]])
i = np.where(m <= 10 ** (-3 / 20))[0]
print(f[i[-1]] - f[i[0]])
)";

}  // namespace

// The first notch section at the two nerve-path rates equals the closed
// form (values recomputed in double, rounded to 8 decimals) within 1e-7: the
// float tables add at most 6e-8 near 1.  scipy.signal.freqz of the stored
// section: -26.02 dB (20 log10 0.05) at 50 Hz within 0.01 dB, 0 dB at DC
// and Nyquist within 0.001 dB.  The 2.5 Hz width is the width at V sqrt(2)
// (3 dB above the floor, 2.5055 Hz with the float section); measured at
// -3 dB the stop band is about 50 Hz wide.  Both widths are pinned so that
// nobody "corrects" the design's bandwidth convention unnoticed.
TEST_F(NerveTest, NotchSectionEqualsClosedFormAndScipyResponse)
{
    struct Case
    {
        float fs;
        double pdExpected[5];
    } cases[] = {
        {44100.0f, {0.99662821, -1.99285092, 0.99627328, -1.99285092, 0.99290149}},
        {22050.0f, {0.99328027, -1.98565164, 0.99257293, -1.98565164, 0.98585319}},
    };
    writeNerveIni("bNotchEnabled = true\r\nfCenterNotch = 50\r\nfWidthNotch = 2.5\r\nfDamplingNotch = 0.05\r\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fs);
        tPrepro* ps = initPrepro(psRoot, psRootProfiler, 32, c.fs, 2, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psNotch, nullptr);
        EXPECT_EQ(ps->psLowpass, nullptr);
        const std::vector<double> coeffs = section(ps->psNotch, 0);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(coeffs[k], c.pdExpected[k], 1e-7) << "coefficient " << k;
        const std::vector<double> r = python(kResponseScript, numbersText(std::vector<double>{double(c.fs), 0.05}) + numbersText(coeffs));
        ASSERT_EQ(r.size(), 5u);
        EXPECT_NEAR(r[0], 20.0 * std::log10(0.05), 0.01);
        EXPECT_NEAR(r[1], 0.0, 0.001);
        EXPECT_NEAR(r[2], 0.0, 0.001);
        EXPECT_NEAR(r[3], 2.5, 0.01) << "width at V sqrt(2)";
        EXPECT_NEAR(r[4], 50.0, 0.1) << "width at -3 dB";
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(ps), 0);
    }
}

// V = 1: h = 0, b0 = 1, b1 = a1, b2 = a2, and the section passes a signal
// unchanged up to float rounding: the pole pair at radius 0.993 near DC
// amplifies the rounding of each step (6e-8 of terms up to 2) by up to
// 1/|1 + a1 + a2| = 4,000, i.e. 5e-4; 1e-3 allowed.  With every stage off the output is the input bit
// for bit, ENG rows first, then MNG rows.
TEST_F(NerveTest, UnitNotchGainAndStagesOffPassTheInput)
{
    struct Case
    {
        const char* pcIni;
        double dTolerance;
    } cases[] = {
        {"bNotchEnabled = true\r\nfDamplingNotch = 1\r\n", 1e-3},
        {"", 0.0},
    };
    const int F = 32;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeNerveIni(c.pcIni);
        tPrepro* ps = initPrepro(psRoot, psRootProfiler, F, 22050.0f, 1, 2);
        ASSERT_NE(ps, nullptr);
        if (ps->bNotchEnabled)
        {
            const std::vector<double> s = section(ps->psNotch, 0);
            EXPECT_EQ(s[0], 1.0);
            EXPECT_EQ(s[1], s[3]);
            EXPECT_EQ(s[2], s[4]);
        }
        std::mt19937 gen(7);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        TestRows<float> eng(1, F), mng(2, F), out(3, F);
        double dMax = 0.0;
        for (int frame = 0; frame < 200; ++frame)
        {
            for (auto* rows : {&eng, &mng})
                for (auto& row : rows->data)
                    for (float& x : row)
                        x = noise(gen);
            TovixAlgCoreNeuroNerveAnalysisPreprocessingProcess(ps, eng.ptr(), mng.ptr(), out.ptr());
            for (int j = 0; j < F; ++j)
            {
                dMax = std::max(dMax, double(std::fabs(out.data[0][j] - eng.data[0][j])));
                dMax = std::max(dMax, double(std::fabs(out.data[1][j] - mng.data[0][j])));
                dMax = std::max(dMax, double(std::fabs(out.data[2][j] - mng.data[1][j])));
            }
        }
        EXPECT_LE(dMax, c.dTolerance);
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(ps), 0);
    }
}

// Low-pass (2 sections at 300 Hz) then notch, at 22.05 kHz: the low-pass
// cascade's response equals scipy.signal.butter(4, 300) within 5e-5 at 0 to
// 2 kHz (rounding the sections to float moves it by 1.7e-5), and the module's output over 100 frames equals
// sosfilt of the low-pass sections followed by the notch section, in double
// precision with the module's own float coefficients, within 5e-4 of the
// rms (float rounding amplified by up to 4,000 by the notch's poles, see
// above); the low-pass alone is more than 0.1 away, so the order low-pass
// then notch is pinned too.
TEST_F(NerveTest, LowpassThenNotchEqualsScipy)
{
    const int F = 32;
    const float fs = 22050.0f;
    writeNerveIni(
        "bLowpassEnabled = true\r\nPrepro.NumBiquads = 2\r\nPrepro.Cutoff = 300\r\nbNotchEnabled = true\r\n");
    tPrepro* ps = initPrepro(psRoot, psRootProfiler, F, fs, 2, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psLowpass, nullptr);
    ASSERT_NE(ps->psNotch, nullptr);
    const int n = 100 * F;
    std::vector<float> x(n);
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    for (int t = 0; t < n; ++t)
        x[t] = noise(gen) + 0.5f * float(std::sin(2.0 * 3.14159265358979 * 50.0 * t / fs));
    std::vector<double> y(n);
    TestRows<float> eng(2, F), out(2, F);
    for (int s = 0; s < n; s += F)
    {
        for (int j = 0; j < F; ++j)
            eng.data[0][j] = eng.data[1][j] = x[s + j];
        TovixAlgCoreNeuroNerveAnalysisPreprocessingProcess(ps, eng.ptr(), nullptr, out.ptr());
        for (int j = 0; j < F; ++j)
        {
            y[s + j] = out.data[0][j];
            ASSERT_EQ(out.data[1][j], out.data[0][j]);
        }
    }
    const std::vector<double> lp0 = section(ps->psLowpass, 0), lp1 = section(ps->psLowpass, 1);
    const std::vector<double> notch = section(ps->psNotch, 0);
    const char kScript[] = R"(
import sys, numpy as np, scipy.signal as s
v = np.array([float(a) for a in sys.argv[1:]])
fs, co, x = v[0], v[1:16].reshape(3, 5), v[16:]
sos = np.hstack([co[:, :3], np.ones((3, 1)), co[:, 3:]])
f = np.linspace(0.0, 2000.0, 401)
w, h = s.sosfreqz(sos[:2], worN=f, fs=fs)
w, href = s.sosfreqz(s.butter(4, 300.0, fs=fs, output='sos'), worN=f, fs=fs)
print(np.max(np.abs(h - href)))
print(*s.sosfilt(sos, x))
print(*s.sosfilt(sos[:2], x))
)";
    std::vector<double> args = {fs};
    for (const auto* s : {&lp0, &lp1, &notch})
        args.insert(args.end(), s->begin(), s->end());
    for (float v : x)
        args.push_back(v);
    const std::vector<double> r = python(kScript, numbersText(args));
    ASSERT_EQ(r.size(), size_t(1 + 2 * n));
    EXPECT_LE(r[0], 5e-5) << "low-pass response against butter";
    double dErr = 0.0, dRef = 0.0, dLp = 0.0;
    for (int t = 0; t < n; ++t)
    {
        dErr += (y[t] - r[1 + t]) * (y[t] - r[1 + t]);
        dRef += r[1 + t] * r[1 + t];
        dLp += (r[1 + n + t] - r[1 + t]) * (r[1 + n + t] - r[1 + t]);
    }
    EXPECT_LE(std::sqrt(dErr / dRef), 5e-4);
    EXPECT_GT(std::sqrt(dLp / dRef), 0.1);
    EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(ps), 0);
}
