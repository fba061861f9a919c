#ifndef TOVIX_TESTS_CORE_COMMON_CONV_FIXTURE_H
#define TOVIX_TESTS_CORE_COMMON_CONV_FIXTURE_H

// Shared pieces of the convolution tests: ".fir" files, the float64 numpy
// reference, the error measure, running an engine over a long signal frame
// by frame, the systems folder and a job pool for the lifetime of a test.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter_fixture.h"

class TovixJobPool;
class MessageCapture;

// The filter fixture, and a test fails when the memory manager reported a
// block freed with another size than it was allocated with, a leak, or a
// module left without deinit while it ran (the engines free many blocks
// whose sizes follow from the partitioning).
class ConvTest : public FilterTest
{
protected:
    ConvTest();
    ~ConvTest() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<MessageCapture> m_memoryReports;
};

// A fresh folder below the test temporary folder ("<name>_<pid>_<n>/").
std::string convTempFolder(const std::string& name);
// Writes a ".fir" file (int32 count, float32 samples, little-endian).
void writeFir(const std::string& path, const std::vector<float>& samples);

// First x.size() samples of numpy.convolve(x, h) in float64.
std::vector<double> referenceConvolution(const std::vector<float>& x, const std::vector<float>& h);
// ||y - ref|| / ||ref|| over all samples.
double relativeRms(const std::vector<float>& y, const std::vector<double>& ref);

// Runs iChannels (inputs) x iLength samples through process frame by frame
// (frames of N, rows copied in, the output rows collected).  x[c] and the
// results have iLength samples each; iOutputs rows come out.
std::vector<std::vector<float>> runFrames(const std::vector<std::vector<float>>& x, int N, int iOutputs,
                                          const std::function<void(float**, float**)>& process);

// Sets the core's systems folder for the lifetime of the object.
class ScopedSystemsPath
{
public:
    explicit ScopedSystemsPath(const std::string& folder);
    ~ScopedSystemsPath();

private:
    char m_buffer[256];
    char* m_previous;
};

// A job pool of its own, published for the lifetime of the object (the
// previous one, normally none, comes back afterwards).
class ScopedJobPool
{
public:
    explicit ScopedJobPool(int iThreads);
    ~ScopedJobPool();

private:
    TovixJobPool* m_pool;
    TovixJobPool* m_previous;
};

// Deterministic noise response of n taps that decays by about 60 dB.
std::vector<float> decayingResponse(int n, unsigned uSeed);

#endif
