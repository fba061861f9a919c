#ifndef TOVIX_TESTS_CORE_SYSSIM_SONAR_CHANNEL_FIXTURE_H
#define TOVIX_TESTS_CORE_SYSSIM_SONAR_CHANNEL_FIXTURE_H
// Set-up shared by the tests of the channel branch of the sonar simulation:
// a root context, flat sensitivity curve files and a system description made
// from them, and signal helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/system.h"
#include "core_root_fixture.h"

class SonarChannelTest : public CoreRootTest
{
protected:
    // A flat curve of value v for an FFT of n points at rate fs.
    static std::string flatCurve(float fs, int n, double v)
    {
        std::string text = std::to_string(fs) + ", " + std::to_string(n) + ",\n";
        char pc[64];
        for (int k = 0; k <= n / 2; ++k)
        {
            std::snprintf(pc, sizeof(pc), "%.9g,%s", v, k % 8 == 7 ? "\n" : " ");
            text += pc;
        }
        return text;
    }
    // Keys that make the system read tx.txt and rx.txt, flat at vTx and vRx.
    std::string curveKeys(float fs, int n, double vTx, double vRx)
    {
        writeConfigFile("tx.txt", flatCurve(fs, n, vTx));
        writeConfigFile("rx.txt", flatCurve(fs, n, vRx));
        return "SonarSimSysCommonPath = \"" + m_folder +
               "\"\nSonarSimSysTransmittersensitivityfilename = \"tx.txt\"\n"
               "SonarSimSysReceiversensitivityfilename = \"rx.txt\"\n";
    }
    tTovixAlgCoreConfig* loadConfig(const std::string& text)
    {
        writeConfigFile("syssim.ini", text);
        return TovixAlgCoreConfigLoad("syssim.ini");
    }
    static std::vector<float> gaussian(int n, unsigned seed, double sigma = 1.0)
    {
        std::mt19937 gen(seed);
        std::normal_distribution<double> d(0.0, sigma);
        std::vector<float> v(static_cast<size_t>(n));
        for (float& x : v)
            x = static_cast<float>(d(gen));
        return v;
    }
    // 10 log10 of sum(ref^2) / sum((out - g * ref)^2) over [from, to).
    static double snrDb(const std::vector<float>& out, const std::vector<float>& ref, double g, size_t from, size_t to)
    {
        double s = 0.0, e = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            s += (g * ref[i]) * (g * ref[i]);
            const double d = out[i] - g * ref[i];
            e += d * d;
        }
        return 10.0 * std::log10(s / e);
    }
};

#endif
