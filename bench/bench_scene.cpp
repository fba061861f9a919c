#include "bench_scene.h"

#include "alloc_counter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <stdlib.h>

#include "core/runtime/globals.h"
#include "core/runtime/resman.h"

long benchHeapAllocations()
{
    // Every heap allocation the program makes: operator new, and the C heap
    // with its aligned forms (FFTW's own buffers), from the counting
    // allocation functions of the tests.
    return tovixTestAllocations();
}

BenchAllocCount::BenchAllocCount() : m_lNews(benchHeapAllocations()), m_iBlocks(TovixAlgCoreMemmanGetBlockCount())
{
}

double BenchAllocCount::since() const
{
    return double(benchHeapAllocations() - m_lNews + TovixAlgCoreMemmanGetBlockCount() - m_iBlocks);
}

BenchRows::BenchRows(int iRows, int iColumns)
    : data(size_t(iRows), std::vector<float>(size_t(iColumns))), ptrs(size_t(iRows))
{
    for (size_t i = 0; i < data.size(); ++i)
        ptrs[i] = data[i].data();
}

void BenchRows::fillNoise(unsigned* pu, float a)
{
    for (auto& row : data)
        for (float& v : row)
        {
            *pu = *pu * 1664525u + 1013904223u;
            v = a * (float(*pu >> 8) / 8388608.0f - 1.0f);
        }
}

BenchConfigFolder::BenchConfigFolder(const char* pcTag)
{
    std::string tmpl = std::string("/tmp/tovix_bench_") + pcTag + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
    {
        std::perror("mkdtemp");
        std::abort();
    }
    m_folder = std::string(name.data()) + "/";
    TovixAlgCoreResmanSetDefaults();
    m_pcPrevious = TovixAlgCoreGetGlobals()->pcConfigPath;
    std::snprintf(m_pcPath, sizeof m_pcPath, "%s", m_folder.c_str());
    TovixAlgCoreGetGlobals()->pcConfigPath = m_pcPath;
    m_psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    m_psProfiler = TovixAlgCoreProfilerInit(nullptr, m_psRoot, "Tovix", "ToVIX", 1, 1.0f);
}

BenchConfigFolder::~BenchConfigFolder()
{
    TovixAlgCoreProfilerDeinit(m_psProfiler, m_psRoot);
    TovixAlgCoreMemmanDeinit(m_psRoot);
    TovixAlgCoreGetGlobals()->pcConfigPath = m_pcPrevious;
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void BenchConfigFolder::write(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = m_folder + name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (FILE* f = std::fopen(path.c_str(), "w"))
    {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}
