/*
 * Computes reference gain curves outside the C++ code: the floor and the (beta, kind) pairs go to
 * an embedded Python script as command-line arguments, and each line it prints is parsed back into
 * one row of doubles.
 */
#include "gain_curve_fixture.h"

#include <cstdio>
#include <sstream>

#include "test_support.h"

namespace
{
// The falling sweep runs from the last point down but stores by index, so its row is still in
// ascending SNR order like the others.
const char* const kScript = R"PY(
import sys
import numpy as np
n = 300
floor = float(sys.argv[1])
x = np.arange(n) * 20.0 / n
snr = 10.0 ** (x / 10.0)
for arg in sys.argv[2:]:
    beta, kind = arg.split(':')
    beta = float(beta)
    out = np.zeros(n)
    if kind == 'plain':
        out = np.maximum(floor, 1.0 - beta / snr)
    else:
        g = 0.5 if kind == 'rising' else 1.0
        order = range(n) if kind == 'rising' else range(n - 1, -1, -1)
        for i in order:
            G = max(floor, 1.0 - beta / (g * snr[i]))
            out[i] = G
            g = max(0.5, G)
    print(' '.join(repr(float(v)) for v in out))
)PY";
}  // namespace

std::vector<std::vector<double>> gainCurvesByNumpy(const std::vector<std::pair<float, std::string>>& curves,
                                                   float fFloor, const std::string& folder)
{
    char buffer[64];
    // Nine significant digits are enough to give a float back unchanged.
    std::snprintf(buffer, sizeof buffer, "%.9g", double(fFloor));
    std::string args = buffer;
    for (const auto& c : curves)
    {
        std::snprintf(buffer, sizeof buffer, " %.9g:", double(c.first));
        args += buffer + c.second;
    }
    std::istringstream in(runPythonScript(kScript, folder + "gain_curves.py", args));
    std::vector<std::vector<double>> result;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream values(line);
        std::vector<double> row;
        double v = 0.0;
        while (values >> v)
            row.push_back(v);
        result.push_back(row);
    }
    return result;
}
