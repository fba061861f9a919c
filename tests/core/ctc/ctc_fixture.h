#ifndef TOVIX_TESTS_CORE_CTC_CTC_FIXTURE_H
#define TOVIX_TESTS_CORE_CTC_CTC_FIXTURE_H

// Shared set-up of the channel transmission tests: a root memory context and
// profiler, a configuration folder of the test's own (the INI files the
// modules load by name are written there), and the Python references of
// ctc_ref.py.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

class CtcTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file of the configuration folder.
    void writeConfig(const std::string& name, const std::string& text) const;

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::string configFolder;

private:
    std::unique_ptr<ScopedConfigPath> m_config;
};

// A sine of amplitude 1 at f Hz, n samples at fs.
std::vector<double> sineWave(double f, double fs, int n);
// ctc_ref.py fit: amplitude and SNR (dB) of the sinusoid at f in x.
bool fitSinusoid(const std::vector<double>& x, double f, double fs, double* pAmplitude, double* pSnrDb);
// ctc_ref.py bandpass: dB of the scipy reference at the frequencies.
std::vector<double> referenceBandpassDb(double fs, double fl, double fh, int order, const std::vector<double>& f);
// ctc_ref.py edges: -3 dB edges of the transfer from x to y.
bool transferEdges(const std::vector<double>& x, const std::vector<double>& y, double fs, double* pLow,
                   double* pHigh);
// Writes doubles to a temporary file and returns its name.
std::string writeTempDoubles(const std::vector<double>& v, const std::string& tag);
std::vector<double> readDoubles(const std::string& path);

#endif
