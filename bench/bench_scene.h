#ifndef TOVIX_BENCH_SUPPORT_BENCH_SCENE_H
#define TOVIX_BENCH_SUPPORT_BENCH_SCENE_H

// What the benchmarks of whole processing set-ups share: a configuration
// folder of their own holding the INI files the set-up reads, a root memory
// context and profiler to build it under, sample rows, and the count of heap
// allocations and memory-manager blocks made while frames run:
//
//   struct Scene
//   {
//       Scene() : in(2, 64), out(8, 64)
//       {
//           config.write("speechenh_pas.ini", "EnabledRoomeffects = true\n");
//           ps = TovixAlgCoreSpeechenhPasInit(config.root(), config.profiler(), 64, 16000.0f, 2, 8);
//       }
//       ~Scene() { if (ps) TovixAlgCoreSpeechenhPasFree(ps); }
//       BenchConfigFolder config{"pas"};     // first: built before, freed after the module
//       tTovixAlgCoreSpeechenhPas* ps = nullptr;
//       BenchRows in, out;
//   };
//   benchRunFrames(state, s.ps != nullptr, [&] { TovixAlgCoreSpeechenhPasProcess(s.ps, s.in.ptrs.data(), ...); });
//
// Linking this library replaces the global operator new with one that counts.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

// Heap allocations since the program started: operator new, malloc, calloc,
// realloc and the aligned forms (memalign, posix_memalign, aligned_alloc).
long benchHeapAllocations();

// Heap allocations and memory-manager blocks made since construction.
class BenchAllocCount
{
public:
    BenchAllocCount();
    double since() const;

private:
    long m_lNews;
    int m_iBlocks;
};

// Rows of samples, one per channel, with the row pointers a process call takes.
struct BenchRows
{
    BenchRows(int iRows, int iColumns);
    // Uniform noise in [-a, a) from a linear congruential generator whose
    // state the caller keeps (so several rows continue one sequence).
    void fillNoise(unsigned* pu, float a);
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

// A temporary configuration folder, the resource defaults, and a root memory
// context with its profiler record; the previous configuration folder comes
// back and the folder is removed on destruction.
class BenchConfigFolder
{
public:
    explicit BenchConfigFolder(const char* pcTag);
    ~BenchConfigFolder();
    BenchConfigFolder(const BenchConfigFolder&) = delete;
    BenchConfigFolder& operator=(const BenchConfigFolder&) = delete;
    // Writes a file below the folder (subfolders are made as needed).
    void write(const std::string& name, const std::string& text);
    const std::string& folder() const { return m_folder; }
    tTovixAlgCoreMemManagement* root() const { return m_psRoot; }
    tTovixAlgCoreProfiler* profiler() const { return m_psProfiler; }

private:
    std::string m_folder;
    char m_pcPath[512];
    char* m_pcPrevious = nullptr;
    tTovixAlgCoreMemManagement* m_psRoot = nullptr;
    tTovixAlgCoreProfiler* m_psProfiler = nullptr;
};

// Runs 8 frames untimed, then one frame per iteration; the counter "allocs"
// gives the allocations made during the timed frames (0 expected).  A
// set-up that could not be built is reported as the benchmark's error.
template <class Frame>
void benchRunFrames(benchmark::State& state, bool bReady, Frame&& frame)
{
    if (!bReady)
    {
        state.SkipWithError("init failed");
        return;
    }
    for (int i = 0; i < 8; ++i)
        frame();
    const BenchAllocCount count;
    for (auto _ : state)
        frame();
    state.counters["allocs"] = count.since();
}

#endif
