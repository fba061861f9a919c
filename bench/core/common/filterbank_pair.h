/*
 * Drives an analysis filterbank into a synthesis filterbank on rows owned by one object, so that a
 * benchmark loop holds nothing but the two process calls. The constructor creates the memory
 * manager, both filterbanks and the rows, then fills the inputs with noise. Each frame reads the
 * same inputs, writes the spectra and turns them into output rows. A failed filterbank set-up is
 * only recorded, so callers test ok() before the first frame(). The destructor releases everything
 * against the same manager, which therefore goes last.
 */
#ifndef TOVIX_BENCH_CORE_COMMON_FILTERBANK_PAIR_H
#define TOVIX_BENCH_CORE_COMMON_FILTERBANK_PAIR_H

// The analysis + synthesis filterbank pair the filterbank benchmarks time
// against their bare transforms (filterbank_bare_pair.h): shared by the
// filterbank benchmark and the estimate benchmark.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/memman.h"

namespace fbpeer
{

// A filterbank pair with its caller's rows: input frames of noise, spectra,
// output frames.
class Pair
{
public:
    Pair(int N, int R, int C, bool bAligned) : m_C(C), m_N(N), m_R(R), m_bAligned(bAligned)
    {
        m_psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
        m_psA = TovixAlgCoreCommonFilterbankAnalysisInit(m_psRoot, nullptr, nullptr, "", "", "", 0, N, R, 16000.0f, C,
                                                         0);
        m_psS = TovixAlgCoreCommonFilterbankSynthesisInit(m_psRoot, nullptr, nullptr, "", "", "", 0, N, N, R, 16000.0f,
                                                          C, 0);
        const int iBins = N / 2 + 1;
        if (bAligned)
        {
            for (int c = 0; c < C; ++c)
            {
                // aligned_alloc wants a size that is a multiple of the alignment, so the byte
                // count is rounded up to whole 64-byte blocks. R = 64 gives 256 bytes, already 4
                // blocks; 129 bins of 8 bytes give 1032, rounded up to 17 blocks or 1088.
                m_in.push_back(static_cast<float*>(std::aligned_alloc(64, 64 * ((R * 4 + 63) / 64))));
                m_out.push_back(static_cast<float*>(std::aligned_alloc(64, 64 * ((R * 4 + 63) / 64))));
                m_spec.push_back(
                    static_cast<tTovixAlgCoreComplex*>(std::aligned_alloc(64, 64 * ((iBins * 8 + 63) / 64))));
            }
        }
        else
        {
            float** ppfIn = nullptr;
            float** ppfOut = nullptr;
            tTovixAlgCoreComplex** ppcSpec = nullptr;
            TovixAlgCoreMemmanAlloc2D(&ppfIn, C, R, sizeof(float), "in", m_psRoot);
            TovixAlgCoreMemmanAlloc2D(&ppfOut, C, R, sizeof(float), "out", m_psRoot);
            TovixAlgCoreMemmanAlloc2D(&ppcSpec, C, iBins, sizeof(tTovixAlgCoreComplex), "spec", m_psRoot);
            // The vectors copy only the row pointers, so frame() works alike for both kinds of
            // rows. The tables themselves are kept as well, because the destructor hands them back
            // to the manager.
            m_in.assign(ppfIn, ppfIn + C);
            m_out.assign(ppfOut, ppfOut + C);
            m_spec.assign(ppcSpec, ppcSpec + C);
            m_ppfIn = ppfIn;
            m_ppfOut = ppfOut;
            m_ppcSpec = ppcSpec;
        }
        // The fixed seed gives every run the same input.
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < R; ++i)
                m_in[size_t(c)][i] = dist(gen);
    }
    ~Pair()
    {
        // Has to take the same branch as the constructor: std::free for aligned rows, the manager
        // with the allocation's dimensions for the others.
        if (m_bAligned)
        {
            for (int c = 0; c < m_C; ++c)
            {
                std::free(m_in[size_t(c)]);
                std::free(m_out[size_t(c)]);
                std::free(m_spec[size_t(c)]);
            }
        }
        else
        {
            TovixAlgCoreMemmanFree2D(&m_ppfIn, m_C, m_R, sizeof(float), m_psRoot);
            TovixAlgCoreMemmanFree2D(&m_ppfOut, m_C, m_R, sizeof(float), m_psRoot);
            TovixAlgCoreMemmanFree2D(&m_ppcSpec, m_C, m_N / 2 + 1, sizeof(tTovixAlgCoreComplex), m_psRoot);
        }
        TovixAlgCoreCommonFilterbankSynthesisFree(m_psS);
        TovixAlgCoreCommonFilterbankAnalysisFree(m_psA);
        TovixAlgCoreMemmanDeinit(m_psRoot);
    }
    // A copy would release the same rows and filterbanks a second time.
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    bool ok() const { return m_psA != nullptr && m_psS != nullptr; }
    void frame()
    {
        TovixAlgCoreCommonFilterbankAnalysisProcess(m_psA, m_in.data(), m_spec.data());
        TovixAlgCoreCommonFilterbankSynthesisProcess(m_psS, m_spec.data(), m_out.data());
        benchmark::DoNotOptimize(m_out[0][0]);
    }

private:
    int m_C, m_N, m_R;
    bool m_bAligned;
    tTovixAlgCoreMemManagement* m_psRoot = nullptr;
    tTovixAlgCoreCommonFilterbankAnalysis* m_psA = nullptr;
    tTovixAlgCoreCommonFilterbankSynthesis* m_psS = nullptr;
    std::vector<float*> m_in, m_out;
    std::vector<tTovixAlgCoreComplex*> m_spec;
    // Set only when the rows come from the manager; they stay null with aligned rows.
    float** m_ppfIn = nullptr;
    float** m_ppfOut = nullptr;
    tTovixAlgCoreComplex** m_ppcSpec = nullptr;
};

}  // namespace fbpeer

#endif
