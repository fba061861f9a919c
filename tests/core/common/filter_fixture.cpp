/*
 * Supplies what the filter tests share: a per-test memory root and profiler, a bridge to Python
 * reference scripts, and harnesses that run processing on a second thread. Reference data and
 * configuration texts travel through temporary files that are removed once read. The threaded
 * harnesses either check noise output against a limit, or replay one schedule of edits
 * sequentially and against a live processing thread and compare the frames exactly. Frames pass
 * between the two threads through atomic counters, not locks.
 */
#include "filter_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <utility>

#include "core/common/biquad.h"
#include "core/runtime/resman.h"
#include "test_support.h"

void FilterTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // The profiler is created on psRoot, so the memory root has to exist first; TearDown releases
    // the two in reverse order.
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
}

void FilterTest::TearDown()
{
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

std::vector<double> runReference(const std::string& command, const std::vector<double>& input,
                                 const std::vector<double>& args)
{
    return runReferenceScript("filters_ref.py", command, input, args);
}

// Runs the script as a child process and exchanges raw 8-byte doubles through two files. Process
// id plus call counter keep file names apart between parallel test processes and repeated calls. A
// non-zero exit status gives an empty vector, so callers should check the size before indexing.
std::vector<double> runReferenceScript(const std::string& script, const std::string& command,
                                       const std::vector<double>& input, const std::vector<double>& args)
{
    static int s_iCall = 0;
    const std::string base = ::testing::TempDir() + "tovix_filters_ref_" + std::to_string(getpid()) + "_" +
                             std::to_string(s_iCall++);
    const std::string in = base + ".in", out = base + ".out";
    {
        // The inner scope closes the stream, so all input is on disk before the script starts.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 8));
    }
    std::ostringstream cmd;
    // 17 significant digits let a double survive the trip through decimal text unchanged.
    cmd.precision(17);
    cmd << "/usr/bin/python3 " << TOVIX_TEST_SOURCE_DIR << "/" << script << " " << command << " " << in << " "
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

// The file is needed only during the load and is deleted right after. The caller owns the returned
// configuration and releases it with TovixAlgCoreConfigFree.
tTovixAlgCoreConfig* loadConfigText(const std::string& text)
{
    static int s_iCall = 0;
    const std::string name =
        ::testing::TempDir() + "tovix_filters_" + std::to_string(getpid()) + "_" + std::to_string(s_iCall++) + ".ini";
    writeFileBytes(name, text);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(name.c_str());
    std::remove(name.c_str());
    return psConfig;
}

std::vector<float> noise(int iCount, unsigned uSeed)
{
    std::mt19937 gen(uSeed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(iCount);
    for (float& f : v)
        f = dist(gen);
    return v;
}

// One row of six per biquad: three numerator values, a leading denominator coefficient of 1, then
// the two stored ones with their sign kept.
std::vector<double> sosOf(const tTovixAlgCoreCommonBiquad* ps)
{
    std::vector<double> v;
    for (int k = 0; k < ps->iNumBiquads; ++k)
    {
        const float* b = ps->ppfBiquadNumerator[k];
        const float* a = ps->ppfBiquadDenominator[k];
        v.insert(v.end(), {b[0], b[1], b[2], 1.0, a[0], a[1]});
    }
    return v;
}

std::vector<double> sosAdded(float** ppfB, float** ppfA, int n)
{
    std::vector<double> v;
    for (int k = 0; k < n; ++k)
        v.insert(v.end(), {ppfB[k][0], ppfB[k][1], ppfB[k][2], 1.0, -double(ppfA[k][0]), -double(ppfA[k][1])});
    return v;
}

// The thread starts inside the initialiser list, and members are initialised in declaration order,
// so m_thread must be declared after everything run() uses.
NoiseProcessingThread::NoiseProcessingThread(int iChannels, int iLength, float fLimit,
                                             std::function<void(float**)> process)
    : m_process(std::move(process)), m_thread([this, iChannels, iLength, fLimit] { run(iChannels, iLength, fLimit); })
{
}

NoiseProcessingThread::~NoiseProcessingThread()
{
    m_bStop.store(true);
    // After finish() the thread is already joined, and joining it again would throw.
    if (m_thread.joinable())
        m_thread.join();
}

// Waits for ten more completed frames, so at least nine begin after the call and see the caller's
// last edits. Call it once: a stopped thread no longer advances the count, and a second call would
// spin forever.
void NoiseProcessingThread::finish()
{
    const long lTarget = m_lFrames.load() + 10;
    while (m_lFrames.load() < lTarget)
        std::this_thread::yield();
    m_bStop.store(true);
    m_thread.join();
}

void NoiseProcessingThread::run(int iChannels, int iLength, float fLimit)
{
    Frames f(iChannels, iLength);
    unsigned s = 1;
    while (!m_bStop.load())
    {
        for (int c = 0; c < iChannels; ++c)
            for (float& v : f.data[c])
            {
                // Unsigned arithmetic wraps by definition. The shift keeps the upper 23 bits,
                // which are mapped to [-1, 1): 0 gives -1, and 6291456 gives 2097152 / 4194304 =
                // 0.5.
                s = s * 1664525u + 1013904223u;
                v = float(int(s >> 9) - (1 << 22)) / float(1 << 22);
            }
        m_process(f.ptr());
        for (int c = 0; c < iChannels; ++c)
            for (float v : f.data[c])
                if (!std::isfinite(v) || std::abs(v) > fLimit)
                    m_bBad.store(true);
        m_lFrames.fetch_add(1);
    }
}

namespace
{
std::vector<float> flatten(const Frames& f)
{
    std::vector<float> out;
    for (const std::vector<float>& row : f.data)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}
}  // namespace

// Defines the expected result: both edits numbered i take effect before frame i is processed.
std::vector<std::vector<float>> runEditsSequentially(const EditSchedule& schedule)
{
    std::vector<std::vector<float>> out;
    Frames f(schedule.iChannels, schedule.iLength);
    for (int i = 0; i < schedule.iFrames; ++i)
    {
        schedule.during(i);
        schedule.between(i);
        schedule.fill(i, f.ptr());
        schedule.process(f.ptr());
        out.push_back(flatten(f));
    }
    return out;
}

// Here during(i) may overlap frame i - 1, while between(i) runs in the gap before frame i. For i =
// 1: wait until frame 0 has started, call during(1), wait until frame 0 is done, call between(1),
// then allow frame 1.
std::vector<std::vector<float>> runEditsFromBuilderThread(const EditSchedule& schedule)
{
    // Frame counters of the handshake: the processing thread starts frame f
    // once allowed >= f and reports started = f before and done = f after
    // the process call.  Waits spin: the processing side never blocks.
    std::atomic<int> allowed{-1}, started{-1}, done{-1};
    // Sized up front so the processing thread only fills existing elements; the vector is read
    // after the join.
    std::vector<std::vector<float>> out(static_cast<size_t>(schedule.iFrames));
    std::thread processing([&] {
        Frames f(schedule.iChannels, schedule.iLength);
        for (int i = 0; i < schedule.iFrames; ++i)
        {
            while (allowed.load(std::memory_order_acquire) < i)
                std::this_thread::yield();
            started.store(i, std::memory_order_release);
            schedule.fill(i, f.ptr());
            schedule.process(f.ptr());
            out[static_cast<size_t>(i)] = flatten(f);
            done.store(i, std::memory_order_release);
        }
    });
    for (int i = 0; i < schedule.iFrames; ++i)
    {
        while (started.load(std::memory_order_acquire) < i - 1)
            std::this_thread::yield();
        schedule.during(i);  // concurrent with frame i - 1
        while (done.load(std::memory_order_acquire) < i - 1)
            std::this_thread::yield();
        schedule.between(i);
        // The release store pairs with the acquire load in the processing thread, making the edits
        // visible to frame i.
        allowed.store(i, std::memory_order_release);
    }
    processing.join();
    return out;
}

// Samples are stored frame by frame, channel after channel: with 2 channels of 16 samples, frame
// 3, channel 1 starts at (3 * 2 + 1) * 16 = 112. The vector is captured by reference and must
// outlive the returned function.
std::function<void(int, float**)> framesFrom(const std::vector<float>& x, int iChannels, int iLength)
{
    return [&x, iChannels, iLength](int f, float** ppf) {
        for (int c = 0; c < iChannels; ++c)
        {
            const size_t uStart = static_cast<size_t>((f * iChannels + c) * iLength);
            std::copy(x.begin() + uStart, x.begin() + uStart + iLength, ppf[c]);
        }
    };
}

::testing::AssertionResult builderThreadMatchesSequentialRun(const EditSchedule& sequential,
                                                             const EditSchedule& threaded)
{
    const std::vector<std::vector<float>> reference = runEditsSequentially(sequential);
    const std::vector<std::vector<float>> output = runEditsFromBuilderThread(threaded);
    if (output.size() != reference.size())
        return ::testing::AssertionFailure() << output.size() << " frames instead of " << reference.size();
    for (size_t f = 0; f < reference.size(); ++f)
        if (output[f] != reference[f])
            return ::testing::AssertionFailure() << "frame " << f << " differs";
    // A schedule whose frames all pass unchanged would prove nothing.
    Frames input(sequential.iChannels, sequential.iLength);
    // Calls fill again after the run, so it must reproduce the same input for a given frame
    // number. One changed frame is enough to succeed; a schedule of zero frames fails.
    for (int f = 0; f < sequential.iFrames; ++f)
    {
        sequential.fill(f, input.ptr());
        if (flatten(input) != reference[static_cast<size_t>(f)])
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "every frame passed unchanged";
}
