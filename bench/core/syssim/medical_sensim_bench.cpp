// One frame of the sensor simulation's magnetic coupling, S flux-gate
// sensors (S = 4, 16, 64) at 1 kHz and 64 samples per frame, S x S
// lowpass cascades of 2 sections:
//
//   BM_SyssimSensim/lanes/S    the module's process: the cascades of the
//                              coupling matrix run side by side in the SIMD
//                              lanes of the vector layer's biquad kernel
//   BM_SyssimSensim/scalar/S   the same frame with the cascades run one at a
//                              time by the kernel's plain reference loops
//                              (same coefficients, same copies and sums)
//
// Counter us_per_frame; both run alternately in one run (registered twice).
// The lanes are to be at least 3 times as fast as the scalar path at S = 16.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/pal/pal_iir.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/syssim/medical_sensim.h"

namespace
{

const int kF = 64;
const float kFs = 1000.0f;
// Must equal iNumBiquadsMagnCoupling in the configuration text below, because the constructor
// reads this many sections from each of the module's cascades.
const int kSections = 2;

struct Setup
{
    // Builds the module from a temporary configuration folder, then copies its coefficients for
    // the scalar path. Every early return leaves ps null, which is what the benchmarks test before
    // they touch anything else. Inside the body S means the parameter, which equals the member.
    explicit Setup(int S) : S(S)
    {
        TovixAlgCoreResmanSetDefaults();
        char pcFolder[] = "/tmp/tovix_sensim_bench_XXXXXX";
        if (mkdtemp(pcFolder) == nullptr)
            return;
        // The file name is appended directly, so the folder needs its trailing slash.
        folder = std::string(pcFolder) + "/";
        const std::string name = folder + "syssim_medical_sensim.ini";
        FILE* f = std::fopen(name.c_str(), "w");
        if (f == nullptr)
            return;
        std::fputs("SimMedicalSenSimbActive = 1\nSimMedicalSenSimbBiquadMatrixMagnEnabled = 1\n"
                   "SimMedicalSenSimbSigSelSenSimInEnabled = 1\nSimMedicalSenSimbSigSelSenSimOutEnabled = 1\n"
                   "SimMedicalSenSimBiquadMatrixMagnCouplingActive = 1\n"
                   "SimMedicalSenSimeBiquadMatrixFilterTypeMagnCoupling = 1\n"
                   "SimMedicalSenSimiNumBiquadsMagnCoupling = 2\n",
                   f);
        std::fclose(f);
        // The configuration path is global to the process. It is saved here, pointed at this
        // object's own pcPath, and put back by the destructor; until then the global refers into
        // this object, so a Setup must stay where it was built.
        previous = TovixAlgCoreGetGlobals()->pcConfigPath;
        std::snprintf(pcPath, sizeof pcPath, "%s", folder.c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = pcPath;
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreSyssimMedicalSensimInit(psRoot, nullptr, "SimMedicalSenSim", kF, kFs, 0, 0, S, 0);
        // The file has served its purpose once init returns. It has to go first, since rmdir
        // removes only empty folders.
        std::remove(name.c_str());
        rmdir(pcFolder);
        b.assign(S, std::vector<double>(kF));
        out.assign(S, std::vector<float>(kF));
        mech.assign(S, std::vector<float>(kF));
        for (int i = 0; i < S; ++i)
        {
            bRows.push_back(b[i].data());
            outRows.push_back(out[i].data());
            mechRows.push_back(mech[i].data());
        }
        // The benchmark leaves exc and mech at zero for the whole run; only b changes from frame
        // to frame.
        exc.assign(kF, 0.0f);
        excRows.push_back(exc.data());
        // The copies below read through ps, so a failed init has to stop here.
        if (ps == nullptr)
            return;
        // The scalar path's own copies of every cascade's coefficients and
        // histories.
        work.assign(size_t(S) * S, std::vector<float>(kF));
        // One entry per section of each cascade, with three numerator and two denominator
        // coefficients. At S = 64 that makes 64 * 64 * 2 = 8192 entries.
        num.assign(size_t(S) * S * kSections, std::vector<float>(3));
        den.assign(size_t(S) * S * kSections, std::vector<float>(2));
        // The histories start at zero and carry over from frame to frame, separately from the
        // module's own.
        memIn.assign(size_t(S) * S * kSections, std::vector<float>(2, 0.0f));
        memOut.assign(size_t(S) * S * kSections, std::vector<float>(2, 0.0f));
        for (int r = 0; r < S; ++r)
            for (int c = 0; c < S; ++c)
                for (int k = 0; k < kSections; ++k)
                {
                    const tTovixAlgCoreCommonBiquad* psB = ps->psBiquadMatrixMagnCoupling->pppsBiquadMatrix[r][c];
                    // Row, column and section are flattened with the section running fastest, so
                    // the sections of one cascade lie next to each other. For S = 4, r = 1, c = 2,
                    // k = 1 the index is (4 + 2) * 2 + 1 = 13.
                    const size_t n = (size_t(r) * S + c) * kSections + k;
                    for (int q = 0; q < 3; ++q)
                        num[n][q] = psB->ppfBiquadNumerator[k][q];
                    for (int q = 0; q < 2; ++q)
                        den[n][q] = psB->ppfBiquadDenominator[k][q];
                }
        // The pointers are collected only after all vectors have their final size. They share the
        // flat index, so the address of a cascade's first entry serves as its table of sections.
        for (size_t n = 0; n < num.size(); ++n)
        {
            pNum.push_back(num[n].data());
            pDen.push_back(den[n].data());
            pMemIn.push_back(memIn[n].data());
            pMemOut.push_back(memOut[n].data());
        }
    }
    ~Setup()
    {
        TovixAlgCoreSyssimMedicalSensimFree(ps);
        if (psRoot != nullptr)
            TovixAlgCoreMemmanDeinit(psRoot);
        // Both are null when the constructor returned before redirecting the path; writing null
        // back then would wipe a setting this object never changed.
        if (previous != nullptr || psRoot != nullptr)
            TovixAlgCoreGetGlobals()->pcConfigPath = previous;
    }
    void fill(int k)
    {
        // Sensor i advances 0.01 * (i + 1) rad per sample with the phase continuing across frames.
        // At 1 kHz that is about 1.6 Hz for the first sensor and 102 Hz for the 64th.
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < kF; ++t)
                b[i][t] = std::sin(0.01 * double((k * kF + t) * (i + 1)));
    }
    // The coupling of one frame as the module computes it, each cascade by
    // the reference loops.
    void scalarFrame()
    {
        // The braces zero all fields that are not set below.
        tTovixPalBiquadJob sJob{};
        sJob.iNumSections = kSections;
        sJob.iLen = kF;
        sJob.bResetNonFinite = 1;
        sJob.iExpand = 1;
        std::vector<double>* pB = b.data();
        // Each sensor's own field goes in unfiltered; the filtered contributions are added on top
        // later, so output r is b[r] plus the sum over c of cascade (r, c) applied to b[c].
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < kF; ++t)
                ps->ppdB[i][t] = pB[i][t];
        for (int r = 0; r < S; ++r)
            for (int c = 0; c < S; ++c)
            {
                // The cascade filters this buffer in place, so the column's field is converted to
                // float afresh for every row.
                float* pf = work[size_t(r) * S + c].data();
                for (int t = 0; t < kF; ++t)
                    pf[t] = float(pB[c][t]);
                // Index of the cascade's first section: for S = 4, r = 1, c = 2 it is 12, and the
                // lane uses entries 12 and 13.
                const size_t n = (size_t(r) * S + c) * kSections;
                // Input and output are the same buffer. The history tables refer to members, so
                // each call continues where the previous frame stopped and frames must be run in
                // order.
                const tTovixPalBiquadLane sLane{pf, pf, &pMemIn[n], &pMemOut[n], &pNum[n], &pDen[n], nullptr};
                TovixPalBiquadCascadeReference(&sJob, &sLane, 1, false);
            }
        // The cascades read b and not ppdB, so these sums never feed another sensor's filter.
        for (int r = 0; r < S; ++r)
        {
            double* pd = ps->ppdB[r];
            for (int c = 0; c < S; ++c)
            {
                const float* pf = work[size_t(r) * S + c].data();
                for (int t = 0; t < kF; ++t)
                    pd[t] += pf[t];
            }
            // The sum is kept in double and narrowed once at the end.
            for (int t = 0; t < kF; ++t)
                out[r][t] = float(pd[t]);
        }
    }
    int S;
    std::string folder;
    char pcPath[256] = {};
    char* previous = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSyssimMedicalSensim* ps = nullptr;
    // These vectors own the samples, coefficients and histories; the pointer tables declared after
    // them only refer into their storage.
    std::vector<std::vector<double>> b;
    std::vector<std::vector<float>> out, mech, work, num, den, memIn, memOut;
    std::vector<float> exc;
    std::vector<double*> bRows;
    std::vector<float*> outRows, mechRows, excRows;
    std::vector<const float*> pNum, pDen;
    std::vector<float*> pMemIn, pMemOut;
};

void finish(benchmark::State& state)
{
    // The inverted rate is the time per iteration, scaled by 1e-6 to microseconds: 2000 iterations
    // in 0.01 s give 5.
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SyssimSensimLanes(benchmark::State& state)
{
    Setup x(int(state.range(0)));
    if (x.ps == nullptr)
    {
        state.SkipWithError("the sensor simulation could not be created");
        return;
    }
    int k = 0;
    for (auto _ : state)
    {
        x.fill(k++);
        TovixAlgCoreSyssimMedicalSensimProcess(x.ps, x.excRows.data(), x.bRows.data(), x.mechRows.data(),
                                               x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    finish(state);
}

void BM_SyssimSensimScalar(benchmark::State& state)
{
    Setup x(int(state.range(0)));
    // The scalar path needs the module too: its coefficients come from there and it sums in the
    // module's ppdB.
    if (x.ps == nullptr)
    {
        state.SkipWithError("the sensor simulation could not be created");
        return;
    }
    int k = 0;
    for (auto _ : state)
    {
        x.fill(k++);
        x.scalarFrame();
        benchmark::DoNotOptimize(x.out[0].data());
    }
    finish(state);
}

}  // namespace

// The sizes give 16, 256 and 4096 cascades per frame, since their number grows with the square of
// S.
BENCHMARK(BM_SyssimSensimLanes)->Name("BM_SyssimSensim/lanes")->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_SyssimSensimScalar)->Name("BM_SyssimSensim/scalar")->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_SyssimSensimLanes)->Name("BM_SyssimSensim/lanes")->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_SyssimSensimScalar)->Name("BM_SyssimSensim/scalar")->Arg(4)->Arg(16)->Arg(64);
