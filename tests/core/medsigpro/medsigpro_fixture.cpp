/*
 * Supplies the cardiology tests with their configuration file, the printed result of a Python
 * reference script and a synthetic ECG whose R positions are known. The ECG is built in stages:
 * the clean beats first, then the noise level, then the sum with wander, mains and noise. A level
 * derived from the signal-to-noise ratio therefore refers to the beats alone. The generator is
 * seeded from the spec, so repeated calls with one spec give the same samples.
 */
#include "medsigpro_fixture.h"

#include <cmath>
#include <random>

#include "core/runtime/message.h"
#include "core/runtime/resman.h"

void CardioTest::writeCardioIni(const std::string& text)
{
    writeFileBytes(m_folder + "medsigpro_cardio.ini", text);
}

std::string CardioTest::runReference(const char* pcScript, const std::string& args)
{
    // An empty script is reported but still run, because EXPECT_FALSE does not return.
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + pcScript);
    EXPECT_FALSE(script.empty()) << pcScript;
    return runPythonScript(script, m_folder + pcScript, args);
}

SyntheticEcg makeSyntheticEcg(const SyntheticEcgSpec& spec)
{
    const double kPi = 3.14159265358979323846;
    const int n = int(spec.dSeconds * spec.dFs);
    SyntheticEcg ecg;
    std::vector<double> clean(n, 0.0);
    const double dMeanRr = 60.0 / spec.dBpm;
    // 75 bpm gives an interval of 0.8 s and a scale of 1; 150 bpm gives 0.4 s and 0.5, which moves
    // the T wave from 0.3 s to about 0.21 s after R.
    const double dScale = dMeanRr / 0.8;
    double t = 0.3;
    while (t < spec.dSeconds)
    {
        ecg.rPeaks.push_back(int(std::lround(t * spec.dFs)));
        // Wave offset (s), height, width (s); the T wave comes earlier at
        // faster rates.
        const double dQt = 0.3 * std::sqrt(dScale);
        const double waves[5][3] = {{-0.16 * std::sqrt(dScale), 0.15, 0.025},
                                    {-0.025, -0.1, 0.008},
                                    {0.0, 1.0, 0.008},
                                    {0.025, -0.25, 0.008},
                                    {dQt, 0.3, 0.04}};
        // The waves are placed around the rounded sample position and not around t, so the R
        // wave's centre falls on the recorded index.
        const double dR = ecg.rPeaks.back() / spec.dFs;
        for (const auto& w : waves)
        {
            // Each wave is cut off five widths from its centre, where exp(-12.5) leaves about 4e-6
            // of its height.
            const int lo = int((dR + w[0] - 5.0 * w[2]) * spec.dFs);
            const int hi = int((dR + w[0] + 5.0 * w[2]) * spec.dFs);
            for (int k = lo < 0 ? 0 : lo; k <= hi && k < n; ++k)
            {
                const double u = (k / spec.dFs - dR - w[0]) / w[2];
                clean[k] += w[1] * std::exp(-0.5 * u * u);
            }
        }
        t += dMeanRr + dScale * (0.05 * std::sin(2.0 * kPi * 0.1 * t) + 0.03 * std::sin(2.0 * kPi * 0.25 * t));
    }
    // t can lie just below the end and still round up to n, which is no valid sample index.
    while (!ecg.rPeaks.empty() && ecg.rPeaks.back() >= n)
        ecg.rPeaks.pop_back();
    double dSigma = spec.dNoiseSigma;
    if (dSigma < 0.0)
    {
        double dPower = 0.0;
        for (double x : clean)
            dPower += x * x;
        // 20 dB divides the mean power by 100, so sigma becomes a tenth of the clean signal's RMS
        // value.
        dSigma = std::sqrt(dPower / n / std::pow(10.0, spec.dSnrDb / 10.0));
    }
    std::mt19937 gen(spec.uSeed);
    std::normal_distribution<double> noise(0.0, 1.0);
    ecg.samples.resize(n);
    for (int k = 0; k < n; ++k)
    {
        const double tk = k / spec.dFs;
        ecg.samples[k] = float(clean[k] + spec.dWander * std::sin(2.0 * kPi * 0.2 * tk) +
                               spec.dMains * std::sin(2.0 * kPi * 50.0 * tk) + dSigma * noise(gen));
    }
    return ecg;
}
