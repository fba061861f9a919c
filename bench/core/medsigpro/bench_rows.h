#ifndef TOVIX_BENCH_CORE_MEDSIGPRO_BENCH_ROWS_H
#define TOVIX_BENCH_CORE_MEDSIGPRO_BENCH_ROWS_H
// What the medical benchmarks share: zeroed [row][sample] float frames with
// their row pointers, and one memory root for the modules they make.
#include <cstddef>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

struct MedicalBenchRows
{
    // At least one row, so that the pointer list is never empty.
    MedicalBenchRows(int r, int n) : data(size_t(r > 0 ? r : 1), std::vector<float>(size_t(n), 0.0f))
    {
        for (auto& v : data)
            ptr.push_back(v.data());
    }
    float** rows() { return ptr.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

inline tTovixAlgCoreMemManagement* medicalBenchRoot()
{
    static tTovixAlgCoreMemManagement* psRoot = [] {
        TovixAlgCoreResmanSetDefaults();
        return TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    }();
    return psRoot;
}

#endif
