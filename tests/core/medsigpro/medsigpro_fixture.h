#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_MEDSIGPRO_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_MEDSIGPRO_FIXTURE_H
// Shared set-up of the cardiology tests: a root memory context and profiler
// (the teardown checks that nothing leaked), a temporary configuration folder
// for "medsigpro_cardio.ini", messages captured, and frame rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core_root_fixture.h"
#include "test_support.h"

// Rate and frameshift of most cardiology tests.
const int kF = 64;
const float kFs = 1000.0f;

// Rows of float frames [rows][cols] with a row table.
struct Rows
{
    Rows(int iRows, int iCols) : data(iRows, std::vector<float>(iCols, 0.0f)), ptr(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            ptr[r] = data[r].data();
    }
    float** rows() { return ptr.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

// Synthetic ECG with known R times: P, Q, R, S and T waves as Gaussians (R
// of height 1), the beat-to-beat interval modulated around its mean
// (+-50 ms at 0.1 Hz and +-30 ms at 0.25 Hz at 0.8 s, scaled with the mean),
// baseline wander 0.3 at 0.2 Hz, mains 0.1 at 50 Hz and white noise.
struct SyntheticEcg
{
    std::vector<float> samples;
    std::vector<int> rPeaks;  // sample index of every R peak
};
struct SyntheticEcgSpec
{
    double dFs = 1000.0;
    double dSeconds = 300.0;
    double dBpm = 75.0;
    double dNoiseSigma = 0.05;  // < 0: noise from dSnrDb against the clean beats
    double dSnrDb = 20.0;
    double dWander = 0.3;
    double dMains = 0.1;
    unsigned uSeed = 1;
};
SyntheticEcg makeSyntheticEcg(const SyntheticEcgSpec& spec);

class CardioTest : public CoreRootTest
{
protected:
    // Writes "medsigpro_cardio.ini" into the configuration folder.
    void writeCardioIni(const std::string& text);
    // Runs a script beside the tests with /usr/bin/python3 and the arguments;
    // what it printed.
    std::string runReference(const char* pcScript, const std::string& args);

};

#endif
