#ifndef TOVIX_TESTS_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_TONE_H
#define TOVIX_TESTS_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_TONE_H
// A tone through analysis filterbank -> a subband stage -> synthesis
// filterbank (one channel, N = 256, R = 64, 16 kHz), written to a text file
// for the Python references.
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "splittereq_fixture.h"

// Any signal x (a whole number of frames) through the chain; the output
// written one sample a line.
inline bool signalThroughStage(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf,
                               const std::vector<float>& x, const std::function<void(Spectra& in, Spectra& out)>& stage,
                               const std::string& path)
{
    const int N = 256, R = 64, K = N / 2 + 1;
    const float fs = 16000.0f;
    tTovixAlgCoreCommonFilterbankAnalysis* psA = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psProf, nullptr, nullptr, nullptr, nullptr, 0, N, R, fs, 1, 0);
    tTovixAlgCoreCommonFilterbankSynthesis* psS = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, psProf, nullptr, nullptr, nullptr, nullptr, 0, N, N, R, fs, 1, 0);
    if (psA == nullptr || psS == nullptr)
        return false;
    std::vector<float> frame(R), out(R);
    float* pIn = frame.data();
    float* pOut = out.data();
    Spectra spec(1, K), shifted(1, K);
    std::ofstream file(path);
    file.precision(9);
    const int iFrames = static_cast<int>(x.size()) / R;
    for (int m = 0; m < iFrames; ++m)
    {
        for (int n = 0; n < R; ++n)
            frame[n] = x[static_cast<size_t>(m * R + n)];
        TovixAlgCoreCommonFilterbankAnalysisProcess(psA, &pIn, spec.ptr());
        stage(spec, shifted);
        TovixAlgCoreCommonFilterbankSynthesisProcess(psS, shifted.ptr(), &pOut);
        for (int n = 0; n < R; ++n)
            file << out[n] << '\n';
    }
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    return true;
}

// A tone of amplitude 0.5 at dFreq Hz (16 kHz), iFrames frames of 64.
inline std::vector<float> toneSamples(double dFreq, int iFrames)
{
    std::vector<float> x(static_cast<size_t>(iFrames) * 64);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = float(0.5 * std::cos(2.0 * M_PI * dFreq * double(n) / 16000.0));
    return x;
}

inline bool toneThroughStage(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, double dFreq,
                             int iFrames, const std::function<void(Spectra& in, Spectra& out)>& stage,
                             const std::string& path)
{
    return signalThroughStage(psRoot, psProf, toneSamples(dFreq, iFrames), stage, path);
}

// The level of the same chain without a stage, for the gain.
inline std::string shiftRefScript()
{
    std::ifstream f(std::string(TOVIX_TEST_SOURCE_DIR) + "/decorr_shift_ref.py");
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

#endif
