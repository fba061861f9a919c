#ifndef TOVIX_TESTS_SRC_CASCADE_RESPONSE_H
#define TOVIX_TESTS_SRC_CASCADE_RESPONSE_H

// Response in dB at dFreq Hz of the integer-rate converter's stored cascade
// of rate iRate (sections with added denominators) at the high rate
// dSampleRate, by scipy's sosfreqz: the independent reference of the tests
// that run a converter pair.  Header only, for the programs that link the
// common modules.

#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <vector>

#include "core/common/sampleratecon.h"
#include "test_support.h"

inline double srcCascadeResponseDb(int iRate, double dFreq, double dSampleRate)
{
    const int S = TovixAlgCoreCommonSamplerateconTableSections(iRate);
    std::vector<std::vector<T_FLOAT>> num(size_t(S), std::vector<T_FLOAT>(3)), den(size_t(S), std::vector<T_FLOAT>(2));
    std::vector<T_FLOAT*> pn, pd;
    for (int i = 0; i < S; ++i)
    {
        pn.push_back(num[size_t(i)].data());
        pd.push_back(den[size_t(i)].data());
    }
    TovixAlgCoreCommonSamplerateconFillTable(iRate, pn.data(), pd.data());
    std::ostringstream args;
    args.precision(9);
    args << dFreq << ' ' << dSampleRate;
    for (int i = 0; i < S; ++i)
        args << ' ' << num[size_t(i)][0] << ' ' << num[size_t(i)][1] << ' ' << num[size_t(i)][2] << ' '
             << den[size_t(i)][0] << ' ' << den[size_t(i)][1];
    const std::string script =
        "import sys\nimport numpy as np\nfrom scipy.signal import sosfreqz\n"
        "v = [float(a) for a in sys.argv[1:]]\nf = v[0]\nfs = v[1]\n"
        "sos = [[v[i], v[i+1], v[i+2], 1.0, -v[i+3], -v[i+4]] for i in range(2, len(v), 5)]\n"
        "w, h = sosfreqz(np.array(sos), worN=[2 * np.pi * f / fs])\n"
        "print('%.6f' % (20 * np.log10(abs(h[0]))))\n";
    QTemporaryDir dir;
    return std::stod(runPythonScript(script, dir.path().toStdString() + "/src_response.py", args.str()));
}

#endif
