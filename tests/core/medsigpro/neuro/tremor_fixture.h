#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_NEURO_TREMOR_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_NEURO_TREMOR_FIXTURE_H
// Shared set-up of the tremor-analysis tests: NerveTest's root context,
// configuration folder and python runner, "neuro_tremor_analysis.ini"
// written there, and frames of rows handed to the modules.
#include <string>
#include <vector>

#include "nerve_fixture.h"

class TremorTest : public NerveTest
{
protected:
    void writeTremorIni(const std::string& text);
    // Writes the samples as float32 into the configuration folder; the path.
    std::string writeSamples(const std::string& name, const std::vector<float>& samples);
};

// The numpy model of the tremor spectra and the power test (arguments and
// output described at its definition).
extern const char kTremorSpectraModelScript[];

// Rows of one frame: channels x frameshift, with the pointer table the
// modules take.
struct FrameRows
{
    FrameRows(int iChannels, int iFrameshift);
    float** rows() { return pp.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> pp;
};

#endif
