/*
 * Forwards reference requests to the modulation script and drives an in-place processing callback
 * frame by frame over a signal stored channel after channel.
 */
#include "modulation_fixture.h"

#include "filter_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::vector<double> runModulationReference(const std::string& command, const std::vector<double>& input,
                                           const std::vector<double>& args)
{
    return runReferenceScript("modulation_ref.py", command, input, args);
}

std::vector<float> processInFrames(const std::vector<float>& signal, int iChannels, int iFrameshift,
                                   const std::function<void(float**)>& process)
{
    const int iLength = static_cast<int>(signal.size()) / iChannels;
    const int iFrames = iLength / iFrameshift;
    // Samples after the last whole frame keep this zero: with 10 samples per channel and a shift
    // of 4, samples 8 and 9 stay 0.
    std::vector<float> out(signal.size(), 0.0f);
    std::vector<std::vector<float>> frame(iChannels, std::vector<float>(iFrameshift));
    std::vector<float*> rows(iChannels);
    for (int c = 0; c < iChannels; ++c)
        rows[c] = frame[c].data();
    for (int k = 0; k < iFrames; ++k)
    {
        for (int c = 0; c < iChannels; ++c)
            for (int n = 0; n < iFrameshift; ++n)
                frame[c][n] = signal[c * iLength + k * iFrameshift + n];
        // The callback overwrites the rows it is given, and frames arrive in time order, so state
        // it keeps carries over from one frame to the next.
        process(rows.data());
        for (int c = 0; c < iChannels; ++c)
            for (int n = 0; n < iFrameshift; ++n)
                out[c * iLength + k * iFrameshift + n] = frame[c][n];
    }
    return out;
}
