/*
 * Supplies the convolution tests with response files, a float64 reference, a frame loop and guards
 * for global state. Typically a test writes responses into a fresh folder, points the core at it,
 * sends noise through runFrames() and measures the result against referenceConvolution() with
 * relativeRms(). The two Scoped classes replace a process-wide pointer and put the old one back,
 * so nested objects must end in reverse order.
 */
#include "conv_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "test_support.h"

// Defined here because the header only forward-declares MessageCapture, and the unique_ptr member
// needs the complete type to delete it.
ConvTest::ConvTest() = default;
ConvTest::~ConvTest() = default;

void ConvTest::SetUp()
{
    m_memoryReports = std::make_unique<MessageCapture>();
    FilterTest::SetUp();
}

void ConvTest::TearDown()
{
    // The base teardown runs while the capture is still active, so reports raised by it are
    // counted below.
    FilterTest::TearDown();
    for (const char* pcReport : {"Trying to free", "still allocated", "freed that were not allocated", "Memory leak",
                                 "has not been de-initialized"})
        EXPECT_EQ(m_memoryReports->count(pcReport), 0) << pcReport << "\n" << m_memoryReports->dump();
    m_memoryReports.reset();
}

namespace
{

// The folders this process made, removed with everything in them when the
// process ends (each test runs in a process of its own under CTest).
struct TempFolders
{
    ~TempFolders()
    {
        for (const std::string& folder : folders)
        {
            // The error_code overload reports failure without throwing; an exception leaving this
            // destructor would end the process.
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    }
    std::vector<std::string> folders;
};

}  // namespace

std::string convTempFolder(const std::string& name)
{
    static int s_iCall = 0;
    static TempFolders s_made;
    const std::string folder =
        ::testing::TempDir() + name + "_" + std::to_string(getpid()) + "_" + std::to_string(s_iCall++) + "/";
    // Only a folder created by this call is listed for removal at exit.
    if (mkdir(folder.c_str(), 0700) == 0)
        s_made.folders.push_back(folder);
    return folder;
}

void writeFir(const std::string& path, const std::vector<float>& samples)
{
    std::string bytes = littleEndian32(static_cast<uint32_t>(samples.size()));
    for (float f : samples)
    {
        uint32_t u;
        // Copies the bit pattern, not the value: 1.0f is 0x3F800000 and lands in the file as 00 00
        // 80 3F.
        std::memcpy(&u, &f, 4);
        bytes += littleEndian32(u);
    }
    writeFileBytes(path, bytes);
}

std::vector<double> referenceConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> input(x.begin(), x.end());
    // Signal and response share one array, and the parameter marks the split: 640 samples and 10
    // taps give 650 values with 640 as the parameter.
    input.insert(input.end(), h.begin(), h.end());
    return runReference("convolve", input, {double(x.size())});
}

double relativeRms(const std::vector<float>& y, const std::vector<double>& ref)
{
    double dErr = 0.0, dRef = 0.0;
    const size_t n = std::min(y.size(), ref.size());
    for (size_t i = 0; i < n; ++i)
    {
        const double d = y[i] - ref[i];
        dErr += d * d;
        dRef += ref[i] * ref[i];
    }
    // A length mismatch returns a value beyond any tolerance in use, so a short output can't pass
    // on its matching part.
    if (y.size() != ref.size())
        return 1e9;
    // An all-zero reference would divide by zero, so the absolute error is returned instead.
    return dRef > 0.0 ? std::sqrt(dErr / dRef) : std::sqrt(dErr);
}

std::vector<std::vector<float>> runFrames(const std::vector<std::vector<float>>& x, int N, int iOutputs,
                                          const std::function<void(float**, float**)>& process)
{
    const int iInputs = static_cast<int>(x.size());
    const int iLength = iInputs > 0 ? static_cast<int>(x[0].size()) : 0;
    std::vector<std::vector<float>> y(static_cast<size_t>(iOutputs), std::vector<float>(iLength, 0.0f));
    Frames in(iInputs, N), out(iOutputs, N);
    // Whole frames only: 100 samples with N = 32 run three frames, and samples 96 to 99 of the
    // result stay zero.
    for (int n0 = 0; n0 + N <= iLength; n0 += N)
    {
        for (int c = 0; c < iInputs; ++c)
            std::copy(x[c].begin() + n0, x[c].begin() + n0 + N, in.data[c].begin());
        process(in.ptr(), out.ptr());
        for (int j = 0; j < iOutputs; ++j)
            std::copy(out.data[j].begin(), out.data[j].end(), y[j].begin() + n0);
    }
    return y;
}

ScopedSystemsPath::ScopedSystemsPath(const std::string& folder)
{
    std::snprintf(m_buffer, sizeof m_buffer, "%s", folder.c_str());
    m_previous = TovixAlgCoreGetGlobals()->pcSystemsPath;
    // The global points into this object, so the object must outlive every use of the path.
    TovixAlgCoreGetGlobals()->pcSystemsPath = m_buffer;
}

ScopedSystemsPath::~ScopedSystemsPath()
{
    TovixAlgCoreGetGlobals()->pcSystemsPath = m_previous;
}

ScopedJobPool::ScopedJobPool(int iThreads) : m_pool(createJobPool(iThreads, 4096)), m_previous(tovixJobPool())
{
    setTovixJobPool(m_pool);
}

ScopedJobPool::~ScopedJobPool()
{
    // Unpublished before deletion, so the global never points to a deleted pool.
    setTovixJobPool(m_previous);
    delete m_pool;
}

std::vector<float> decayingResponse(int n, unsigned uSeed)
{
    std::vector<float> h = noise(n, uSeed);
    // The factor is 1 at the first tap, about 0.032 halfway and close to 0.001 at the end.
    for (int i = 0; i < n; ++i)
        h[i] *= static_cast<float>(std::pow(10.0, -3.0 * i / std::max(1, n)));
    return h;
}
