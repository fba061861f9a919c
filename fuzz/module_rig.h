#ifndef TOVIX_FUZZ_MODULE_RIG_H
#define TOVIX_FUZZ_MODULE_RIG_H

// What the targets that build a whole module from its INI file share: a root
// memory context and profiler record under which each input builds the
// module, the work folder as configuration folder, sample blocks sized from
// what the module reads back, and the check that no input leaves memory of
// the memory manager behind:
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//   {
//       tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
//       tovixfuzz::writeInput("speechenh_pas.ini", data, size);
//       tovixfuzz::requireNoMemoryLeft(r.root, [&] {
//           auto* ps = TovixAlgCoreSpeechenhPasInit(r.root, r.profiler, 64, 16000.0f, 2, 8);
//           ...
//       });
//       return 0;
//   }

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

#include <cstdint>
#include <vector>

namespace tovixfuzz {

struct ModuleRig
{
    char pcConfig[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
};

// The process's one rig, made on first use: messages kept quiet, the work
// folder as configuration folder, a root context "Tovix" with its profiler.
ModuleRig& moduleRig();

// One block per channel (at least one row, so a module that reads back zero
// channels still gets a valid pointer), each of n samples.
class Rows
{
public:
    Rows(int iRows, int n, float fValue = 0.0f);
    // Every row a sine of its own phase, continuing with the block index k.
    void fillSine(int k, float fAmplitude = 0.3f, float fStep = 0.05f);
    float** data() { return m_rows.data(); }
    float* row(int r) { return m_rows[size_t(r)]; }
    bool finite() const;

private:
    std::vector<std::vector<float>> m_data;
    std::vector<float*> m_rows;
};

// Aborts, naming what failed, unless bOk.
void require(bool bOk, const char* pcWhat);

// Aborts when the context's byte count differs from i64Before.
void requireBalance(const tTovixAlgCoreMemManagement* psContext, int64_t i64Before);

// Runs the body and aborts when the context's byte count afterwards differs
// from before (a module that did not give back all it took).
template <class Body>
void requireNoMemoryLeft(tTovixAlgCoreMemManagement* psContext, Body&& body)
{
    const int64_t i64Before = psContext->i64TotalBytes;
    body();
    requireBalance(psContext, i64Before);
}

}  // namespace tovixfuzz

#endif
