// Cost of access by dotted path: finding the context along the depth-first
// list, then the entry along the context's list (newest first), then parsing
// the indices and converting the value.  Used by the GUI and the remote
// control, never per frame.

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int kCount = 1000;
T_FLOAT g_pfData[4];

std::string entryName(int i)
{
    char pcName[32];
    std::snprintf(pcName, sizeof pcName, "pfSignal%04d", i);
    return pcName;
}

// 1,000 entries in one module context "Tovix.Algcore.Bench".
struct ManyEntries
{
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    tTovixAlgCoreMemManagement* psBench = nullptr;

    ManyEntries()
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        psBench = TovixAlgCoreMemmanInit(psAlgcore, "Bench", "Benchmark");
        for (int i = 0; i < kCount; ++i)
            TovixAlgCoreSalAddSignal(g_pfData, psBench, entryName(i).c_str(), "", 16000.0f, 64,
                                     TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 4}});
    }
    ~ManyEntries()
    {
        TovixAlgCoreMemmanDeinit(psBench);
        TovixAlgCoreMemmanDeinit(psAlgcore);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
};

// 1,000 module contexts under "Tovix.Algcore", one entry each.
struct ManyContexts
{
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    std::vector<tTovixAlgCoreMemManagement*> modules;

    ManyContexts()
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        for (int i = 0; i < kCount; ++i)
        {
            char pcKey[32];
            std::snprintf(pcKey, sizeof pcKey, "Module%04d", i);
            tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(psAlgcore, pcKey, pcKey);
            TovixAlgCoreSalAddSignal(g_pfData, psMem, "pfGain", "", 16000.0f, 64, TOVIX_SAL_KIND_PARAMETER,
                                     TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                     {{TOVIX_SAL_AXIS_CHANNEL, 4}});
            modules.push_back(psMem);
        }
    }
    ~ManyContexts()
    {
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            TovixAlgCoreMemmanDeinit(*it);
        TovixAlgCoreMemmanDeinit(psAlgcore);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
};

} // namespace

// Entry registered first: the last of the context's list (worst case).
static void BM_SalFindSignalOldestOf1000Entries(benchmark::State& state)
{
    ManyEntries tree;
    const std::string sPath = "Tovix.Algcore.Bench." + entryName(0) + "[2]";
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreSalFindSignal(tree.psRoot, sPath.c_str()));
}
BENCHMARK(BM_SalFindSignalOldestOf1000Entries);

// Entry registered last: the head of the list (best case).
static void BM_SalFindSignalNewestOf1000Entries(benchmark::State& state)
{
    ManyEntries tree;
    const std::string sPath = "Tovix.Algcore.Bench." + entryName(kCount - 1) + "[2]";
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreSalFindSignal(tree.psRoot, sPath.c_str()));
}
BENCHMARK(BM_SalFindSignalNewestOf1000Entries);

// Whole write in dB (find, parse, convert, range check, store), worst case.
static void BM_SalSetFloatDbOldestOf1000Entries(benchmark::State& state)
{
    ManyEntries tree;
    const std::string sPath = "Tovix.Algcore.Bench." + entryName(0) + "[2]";
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreSalSetFloat(tree.psRoot, sPath.c_str(), -6.0f, TOVIX_SAL_SCALE_DB));
}
BENCHMARK(BM_SalSetFloatDbOldestOf1000Entries);

// 1,000 sibling contexts: a context inserted right after its parent puts the
// first-created sibling at the end of the depth-first list (worst case).
static void BM_SalFindSignalAmong1000Contexts(benchmark::State& state)
{
    ManyContexts tree;
    const std::string sPath = "Tovix.Algcore.Module0000.pfGain[1]";
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreSalFindSignal(tree.psRoot, sPath.c_str()));
}
BENCHMARK(BM_SalFindSignalAmong1000Contexts);
