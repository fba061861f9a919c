#ifndef TOVIX_TESTS_CORE_COMMON_FILTER_FIXTURE_H
#define TOVIX_TESTS_CORE_COMMON_FILTER_FIXTURE_H

// Shared pieces of the filter tests: a root memory context and profiler the
// modules are created under, frame buffers, the scipy reference runner, and a
// processing thread for the tests that edit a filter while it runs.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "test_support.h"

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

// Rows of floats with a T_FLOAT** view for the processing functions.
struct Frames
{
    Frames(int iRows, int iCols) : data(iRows, std::vector<float>(iCols, 0.0f)), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data[r].data();
    }
    float** ptr() { return rows.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// Rows of complex values (spectra) with a tTovixAlgCoreComplex** view;
// copies view their own rows.
struct SpectraRows
{
    SpectraRows(int iRows, int iCols)
        : data(static_cast<size_t>(iRows), std::vector<tTovixAlgCoreComplex>(static_cast<size_t>(iCols),
                                                                              tTovixAlgCoreComplex{0.0f, 0.0f}))
    {
        view();
    }
    SpectraRows(const SpectraRows& o) : data(o.data) { view(); }
    SpectraRows& operator=(const SpectraRows& o)
    {
        data = o.data;
        view();
        return *this;
    }
    void view()
    {
        rows.resize(data.size());
        for (size_t r = 0; r < data.size(); ++r)
            rows[r] = data[r].data();
    }
    tTovixAlgCoreComplex** ptr() { return rows.data(); }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// Runs filters_ref.py with the command, input values and numeric arguments;
// returns its output values (empty when the script failed).
std::vector<double> runReference(const std::string& command, const std::vector<double>& input,
                                 const std::vector<double>& args);
// The same with another script of this folder (same calling convention).
std::vector<double> runReferenceScript(const std::string& script, const std::string& command,
                                       const std::vector<double>& input, const std::vector<double>& args);

// Writes INI text into a temporary file and loads it with the reader.
tTovixAlgCoreConfig* loadConfigText(const std::string& text);

// Deterministic white noise in [-1, 1).
std::vector<float> noise(int iCount, unsigned uSeed);

struct tTovixAlgCoreCommonBiquad;

// Sections of a cascade's editing tables in scipy's sos layout
// (b0 b1 b2 1 a1 a2 per section).
std::vector<double> sosOf(const tTovixAlgCoreCommonBiquad* ps);

// Sections with added denominators (the converters' tables) in scipy's
// layout: [b0 b1 b2 1 -a1 -a2].
std::vector<double> sosAdded(float** ppfB, float** ppfA, int n);

// The processing side of a concurrency test: from construction on, a thread
// of its own fills iChannels x iLength frames with noise (a fixed generator,
// so every run sees the same input), hands them to process and flags any
// output sample that is not finite or exceeds fLimit in magnitude, frame
// after frame, until finish().
class NoiseProcessingThread
{
public:
    NoiseProcessingThread(int iChannels, int iLength, float fLimit, std::function<void(float**)> process);
    ~NoiseProcessingThread();
    NoiseProcessingThread(const NoiseProcessingThread&) = delete;
    NoiseProcessingThread& operator=(const NoiseProcessingThread&) = delete;

    // Waits for ten more frames, so that the last edit has been taken over,
    // then stops the thread and joins it.
    void finish();
    // Some output sample was not finite or out of bounds.
    bool bad() const { return m_bBad.load(); }
    // Frames processed so far.
    long frames() const { return m_lFrames.load(); }

private:
    void run(int iChannels, int iLength, float fLimit);

    std::function<void(float**)> m_process;
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_lFrames{0};
    std::atomic<bool> m_bBad{false};
    std::thread m_thread;  // last: starts once everything above exists
};

// Edits at known frames, applied once from a builder thread while a
// processing thread runs and once sequentially, so that the two outputs can
// be compared bit for bit.  For every frame f, before it is processed:
//   during(f)  edits of builder-owned memory only (the editing tables, no
//              publish); on the builder thread they run while frame f - 1 is
//              being processed;
//   between(f) edits that publish (setters, commits, resets); on the builder
//              thread they run after frame f - 1 has returned and before
//              frame f starts, so each is taken over exactly at frame f.
// Frame f is filled by fill(f, frames) and then processed in place.
struct EditSchedule
{
    int iChannels;
    int iLength;
    int iFrames;
    std::function<void(int, float**)> fill;
    std::function<void(float**)> process;
    std::function<void(int)> during;
    std::function<void(int)> between;
};
// The outputs, [frame][channel][sample] flattened per frame.
std::vector<std::vector<float>> runEditsSequentially(const EditSchedule& schedule);
std::vector<std::vector<float>> runEditsFromBuilderThread(const EditSchedule& schedule);
// Frame f of iChannels rows of iLength samples, taken in turn from x.
std::function<void(int, float**)> framesFrom(const std::vector<float>& x, int iChannels, int iLength);
// Runs the first schedule sequentially and the second (the same edits on a
// second instance) from a builder thread; success when every frame is equal
// bit for bit and at least one frame differs from its input.
::testing::AssertionResult builderThreadMatchesSequentialRun(const EditSchedule& sequential,
                                                             const EditSchedule& threaded);

#endif
