/*
 * Sets up the memory root and profiler shared by the targets, fills and checks sample blocks, and
 * turns a failed check into a message on stderr and an abort, which the fuzzer reports as a crash.
 * The root outlives each input, so requireBalance compares byte counts against an earlier reading,
 * not against zero.
 */
#include "module_rig.h"

#include "core/runtime/globals.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovixfuzz {

ModuleRig& moduleRig()
{
    static ModuleRig* s_psRig = [] {
        static ModuleRig sRig;
        quietMessages();
        // Transforms are planned by estimate, as in the test programs: an
        // input naming a long FFT would otherwise spend seconds measuring
        // plans (the program measures them once and keeps its wisdom).
        setenv("TOVIX_FFT_PLANNING", "estimate", 0);
        std::snprintf(sRig.pcConfig, sizeof sRig.pcConfig, "%s", workFolder().c_str());
        // The globals hold only this pointer, so the path lives in the static rig, not in a
        // temporary string.
        TovixAlgCoreGetGlobals()->pcConfigPath = sRig.pcConfig;
        sRig.root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        sRig.profiler = TovixAlgCoreProfilerInit(nullptr, sRig.root, "Tovix", "Root", 1, 1.0f);
        return &sRig;
    }();
    return *s_psRig;
}

Rows::Rows(int iRows, int n, float fValue)
    : m_data(size_t(iRows > 0 ? iRows : 1), std::vector<float>(size_t(n > 0 ? n : 1), fValue)), m_rows(m_data.size())
{
    // These pointers stay valid because no method resizes m_data afterwards.
    for (size_t r = 0; r < m_data.size(); ++r)
        m_rows[r] = m_data[r].data();
}

void Rows::fillSine(int k, float fAmplitude, float fStep)
{
    for (size_t r = 0; r < m_data.size(); ++r)
    {
        const size_t n = m_data[r].size();
        // With n = 16, block k = 2 starts at sample 32, right after block 1's last, 31; row r
        // leads by r radians.
        for (size_t i = 0; i < n; ++i)
            m_data[r][i] = fAmplitude * std::sin(fStep * float(size_t(k) * n + i) + float(r));
    }
}

bool Rows::finite() const
{
    for (const auto& row : m_data)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

void require(bool bOk, const char* pcWhat)
{
    if (bOk)
        return;
    std::fprintf(stderr, "failed: %s\n", pcWhat);
    std::abort();
}

void requireBalance(const tTovixAlgCoreMemManagement* psContext, int64_t i64Before)
{
    // A lower count fails too, and prints as a negative number.
    if (psContext->i64TotalBytes == i64Before)
        return;
    std::fprintf(stderr, "memory left behind: %lld bytes\n",
                 static_cast<long long>(psContext->i64TotalBytes - i64Before));
    std::abort();
}

}  // namespace tovixfuzz
