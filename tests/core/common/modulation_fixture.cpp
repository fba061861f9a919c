#include "modulation_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::vector<double> runModulationReference(const std::string& command, const std::vector<double>& input,
                                           const std::vector<double>& args)
{
    static int s_iCall = 0;
    const std::string base = ::testing::TempDir() + "tovix_modulation_ref_" + std::to_string(getpid()) + "_" +
                             std::to_string(s_iCall++);
    const std::string in = base + ".in", out = base + ".out";
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 8));
    }
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << "/usr/bin/python3 " << TOVIX_TEST_SOURCE_DIR << "/modulation_ref.py " << command << " " << in << " "
        << out;
    for (double d : args)
        cmd << " " << d;
    std::vector<double> result;
    if (std::system(cmd.str().c_str()) == 0)
    {
        std::ifstream f(out, std::ios::binary);
        double d;
        while (f.read(reinterpret_cast<char*>(&d), 8))
            result.push_back(d);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

std::vector<float> processInFrames(const std::vector<float>& signal, int iChannels, int iFrameshift,
                                   const std::function<void(float**)>& process)
{
    const int iLength = static_cast<int>(signal.size()) / iChannels;
    const int iFrames = iLength / iFrameshift;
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
        process(rows.data());
        for (int c = 0; c < iChannels; ++c)
            for (int n = 0; n < iFrameshift; ++n)
                out[c * iLength + k * iFrameshift + n] = frame[c][n];
    }
    return out;
}
