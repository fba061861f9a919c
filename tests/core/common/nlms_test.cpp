// Partitioned NLMS filter matrix: process, adapt and the shared update and
// accumulation routines against a float64 numpy model (subband_ref.py) and
// double-precision loops, the convergence of the misalignment against the
// model's, the impulse-response conversion against its closed form, and the
// running power sums over a long loud/quiet run.
//
// Tolerances.  The module computes in float (rounding 6e-8 per operation);
// a frame sums I P products per bin and the adaptation feeds the errors
// back; over 200 frames the deviation from the float64 model stays at a few
// 1e-7 relative (printed), far inside the 1e-4 allowed.  The
// misalignment curves of float and float64 runs of the same algorithm agree
// to a small fraction of a dB until float rounding (about -130 dB) is
// reached; the test allows 1 dB.

#include "core/common/nlms.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_nlms_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef std::complex<double> Cd;

typedef SpectraRows Spectra;

class Gauss
{
public:
    explicit Gauss(unsigned uSeed) : m_gen(uSeed) {}
    Cx next(double dScale = 1.0)
    {
        return Cx{float(dScale * m_dist(m_gen)), float(dScale * m_dist(m_gen))};
    }

private:
    std::mt19937 m_gen;
    std::normal_distribution<double> m_dist{0.0, std::sqrt(0.5)};
};

void push(std::vector<double>& v, const Cx& c)
{
    v.push_back(c.re);
    v.push_back(c.im);
}

Cd cd(const Cx& c)
{
    return Cd(c.re, c.im);
}

// Every value of every row of the spectra, from g.
void fillGauss(Gauss& g, std::vector<Spectra>& v, double dScale = 1.0)
{
    for (auto& sp : v)
        for (auto& r : sp.data)
            for (Cx& c : r)
                c = g.next(dScale);
}

class NlmsTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonNlms* make(int I, int O, int K, int P, int F = 16, int N = 4, int iResponses = 0)
    {
        tTovixAlgCoreCommonNlms* ps = TovixAlgCoreCommonNlmsInit(psRoot, psRootProfiler, N, 16000.0f, F, K, I, O, P,
                                                                 iResponses);
        EXPECT_NE(ps, nullptr);
        return ps;
    }
};

// Relative deviation of module values from model values (Frobenius norms).
double relativeDeviation(const std::vector<Cd>& got, const std::vector<Cd>& want, double dScale)
{
    double dDiff = 0.0;
    for (size_t n = 0; n < got.size(); ++n)
        dDiff += std::norm(got[n] - want[n]);
    return std::sqrt(dDiff) / dScale;
}

double normOf(const std::vector<Cd>& v)
{
    double d = 0.0;
    for (const Cd& c : v)
        d += std::norm(c);
    return std::sqrt(d);
}

}  // namespace

// 200 frames of a 3-input, 2-output matrix with a short path, a switched-off
// path and step sizes that differ per output and bin (some 0), with and
// without adaptation (the latter from random filters), against the model:
// filtered outputs, errors and the final filters within 1e-4 relative.
TEST_F(NlmsTest, ProcessAdaptAndUpdateAgreeWithTheFloat64ModelOver200Frames)
{
    const int I = 3, O = 2, K = 17, P = 4, T = 200;
    for (int iAdapt : {1, 0})
    {
        SCOPED_TRACE(iAdapt ? "process and adapt" : "process only");
        tTovixAlgCoreCommonNlms* ps = make(I, O, K, P);
        ASSERT_NE(ps, nullptr);
        Gauss g(1234 + iAdapt);
        ps->ppiFilterlength[1][2] = 2;
        ps->ppbActive[0][1] = 0;
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
                ps->ppfStepSizeMatrix[o][k] = (k % 5 == 3) ? 0.0f : 0.05f + 0.1f * float((o + k) % 4);
        std::vector<double> input;
        std::vector<Spectra> xs(T, Spectra(I, K)), ds(T, Spectra(O, K));
        for (int t = 0; t < T; ++t)
            for (int i = 0; i < I; ++i)
                for (int k = 0; k < K; ++k)
                {
                    xs[t].data[i][k] = g.next();
                    push(input, xs[t].data[i][k]);
                }
        for (int t = 0; t < T; ++t)
            for (int o = 0; o < O; ++o)
                for (int k = 0; k < K; ++k)
                {
                    ds[t].data[o][k] = g.next(2.0);
                    push(input, ds[t].data[o][k]);
                }
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
                input.push_back(ps->ppfStepSizeMatrix[o][k]);
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                input.push_back(ps->ppiFilterlength[o][i]);
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                input.push_back(ps->ppbActive[o][i]);
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                for (int p = 0; p < P; ++p)
                    for (int k = 0; k < K; ++k)
                    {
                        ps->ppppcFilterMatrix[o][i][p][k] = iAdapt ? Cx{0.0f, 0.0f} : g.next(0.5);
                        push(input, ps->ppppcFilterMatrix[o][i][p][k]);
                    }
        const std::vector<double> ref = runReferenceScript("subband_ref.py", "nlms", input, {I, O, K, P, T, double(iAdapt)});
        ASSERT_EQ(ref.size(), size_t(2 * (2 * T * O * K + O * I * P * K)));

        Spectra y(O, K);
        double dWorstY = 0.0, dWorstE = 0.0;
        for (int t = 0; t < T; ++t)
        {
            std::vector<Cd> gotY, wantY, gotE, wantE, desired;
            if (iAdapt)
                TovixAlgCoreCommonNlmsProcessAndAdapt(ps, xs[t].ptr(), ds[t].ptr());
            else
                TovixAlgCoreCommonNlmsProcess(ps, xs[t].ptr(), y.ptr());
            for (int o = 0; o < O; ++o)
                for (int k = 0; k < K; ++k)
                {
                    const size_t n = size_t(2 * ((t * O + o) * K + k));
                    const size_t m = n + size_t(2 * T * O * K);
                    gotY.push_back(cd(iAdapt ? ps->ppcFilteredSignalMatrix[o][k] : y.data[o][k]));
                    wantY.push_back(Cd(ref[n], ref[n + 1]));
                    gotE.push_back(cd(ps->ppcErrorSignalMatrix[o][k]));
                    wantE.push_back(Cd(ref[m], ref[m + 1]));
                    desired.push_back(cd(ds[t].data[o][k]));
                }
            // Frame 0 of the adapting run filters with zero filters: its
            // outputs must be exactly 0.
            const double dScaleY = normOf(wantY);
            if (dScaleY == 0.0)
            {
                EXPECT_EQ(normOf(gotY), 0.0) << "frame " << t;
            }
            else
            {
                const double dDev = relativeDeviation(gotY, wantY, dScaleY);
                dWorstY = std::max(dWorstY, dDev);
                EXPECT_LT(dDev, 1e-4) << "filtered output, frame " << t;
            }
            if (iAdapt)
            {
                // e = d - y: its deviation is that of y, measured on d's scale.
                const double dDev = relativeDeviation(gotE, wantE, normOf(desired));
                dWorstE = std::max(dWorstE, dDev);
                EXPECT_LT(dDev, 1e-4) << "error, frame " << t;
            }
        }
        std::vector<Cd> gotW, wantW;
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                for (int p = 0; p < P; ++p)
                    for (int k = 0; k < K; ++k)
                    {
                        const size_t n = size_t(2 * (2 * T * O * K + ((o * I + i) * P + p) * K + k));
                        gotW.push_back(cd(ps->ppppcFilterMatrix[o][i][p][k]));
                        wantW.push_back(Cd(ref[n], ref[n + 1]));
                    }
        const double dDevW = relativeDeviation(gotW, wantW, normOf(wantW));
        EXPECT_LT(dDevW, 1e-4) << "filters after the last frame";
        std::printf("[          ] %s: worst relative deviation filtered %.2e, error %.2e, filters %.2e\n",
                    iAdapt ? "adapting" : "filtering", dWorstY, dWorstE, dDevW);
        TovixAlgCoreCommonNlmsFree(ps);
    }
}

// One input, one output, P = 8, K = 129, white complex input, a random true
// filter, mu = 0.1: the module's misalignment curve tracks the model's
// within 1 dB for all 500 frames and ends at least as low (within 1 dB).
TEST_F(NlmsTest, MisalignmentCurveTracksTheModelWithin1dB)
{
    const int P = 8, K = 129, T = 500;
    const double mu = 0.1;
    tTovixAlgCoreCommonNlms* ps = make(1, 1, K, P, 256, 128);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonNlmsSetStepSize(ps, float(mu));
    Gauss g(99);
    std::vector<double> input;
    std::vector<Spectra> xs(T, Spectra(1, K));
    for (int t = 0; t < T; ++t)
        for (int k = 0; k < K; ++k)
        {
            xs[t].data[0][k] = g.next();
            push(input, xs[t].data[0][k]);
        }
    std::vector<std::vector<Cx>> wTrue(P, std::vector<Cx>(K));
    double dRef = 0.0;
    for (int p = 0; p < P; ++p)
        for (int k = 0; k < K; ++k)
        {
            // Decaying like a room response over the partitions.
            wTrue[p][k] = g.next(std::exp(-0.3 * p));
            push(input, wTrue[p][k]);
            dRef += std::norm(cd(wTrue[p][k]));
        }
    const std::vector<double> ref = runReferenceScript("subband_ref.py", "misalign", input, {P, K, T, mu});
    ASSERT_EQ(ref.size(), size_t(2 * T * K + T));
    Spectra d(1, K);
    double dWorst = 0.0, dLast = 0.0;
    for (int t = 0; t < T; ++t)
    {
        for (int k = 0; k < K; ++k)
            d.data[0][k] = Cx{float(ref[2 * (t * K + k)]), float(ref[2 * (t * K + k) + 1])};
        TovixAlgCoreCommonNlmsProcessAndAdapt(ps, xs[t].ptr(), d.ptr());
        double dErr = 0.0;
        for (int p = 0; p < P; ++p)
            for (int k = 0; k < K; ++k)
                dErr += std::norm(cd(ps->ppppcFilterMatrix[0][0][p][k]) - cd(wTrue[p][k]));
        const double dDb = 10.0 * std::log10(dErr / dRef);
        const double dModel = ref[2 * T * K + t];
        dWorst = std::max(dWorst, std::fabs(dDb - dModel));
        EXPECT_NEAR(dDb, dModel, 1.0) << "frame " << t;
        if (t % 100 == 99)
            std::printf("[          ] frame %3d: misalignment %7.2f dB, model %7.2f dB\n", t + 1, dDb, dModel);
        dLast = dDb;
    }
    // The model reaches about -25 dB after 500 frames; the module as well.
    EXPECT_LT(ref[2 * T * K + T - 1], -20.0);
    EXPECT_LE(dLast, ref[2 * T * K + T - 1] + 1.0);
    std::printf("[          ] largest difference to the model: %.3f dB\n", dWorst);
    TovixAlgCoreCommonNlmsFree(ps);
}

// The routines owners call on their own buffers, against double loops of
// their definitions: the three accumulations (with and without a bin table)
// and the three updates (strided, common index, weighted through a table).
TEST(NlmsRoutines, AccumulationsAndUpdatesFollowTheirDefinitions)
{
    const int S = 5, K = 11, P = 4, I = 2, O = 2, KF = 23;
    Gauss g(7);
    // Histories of I inputs with KF full bins; filters with K bins.
    std::vector<Spectra> hist(I, Spectra(S, KF));
    fillGauss(g, hist);
    std::vector<std::vector<Spectra>> filt(O, std::vector<Spectra>(I, Spectra(P, K)));
    for (auto& fo : filt)
        fillGauss(g, fo, 0.3);
    std::vector<T_INT> bins(K);
    for (int k = 0; k < K; ++k)
        bins[k] = (3 * k + 1) % KF;

    auto accumulateRef = [&](const std::vector<std::pair<int, int>>& slots, const T_INT* table) {
        std::vector<Cd> acc(K, Cd(0.5, -0.25));
        for (auto [h, p] : slots)
            for (int k = 0; k < K; ++k)
                acc[k] += cd(hist[0].data[h][table ? table[k] : k]) * std::conj(cd(filt[0][0].data[p][k]));
        return acc;
    };
    auto check = [&](const Spectra& got, const std::vector<Cd>& want, const char* what) {
        for (int k = 0; k < K; ++k)
            EXPECT_NEAR(std::abs(cd(got.data[0][k]) - want[k]), 0.0, 1e-5) << what << " bin " << k;
    };
    for (const T_INT* table : {static_cast<const T_INT*>(nullptr), static_cast<const T_INT*>(bins.data())})
    {
        SCOPED_TRACE(table ? "bin table" : "no table");
        Spectra acc(1, K);
        for (Cx& c : acc.data[0])
            c = Cx{0.5f, -0.25f};
        // Newest index 1, four partitions: slots 1, 0 then the wrap 4, 3.
        const int iDone =
            TovixAlgCoreCommonConvAccumulatePartitions(hist[0].ptr(), filt[0][0].ptr(), acc.data[0].data(), 1, P, K,
                                                       table);
        EXPECT_EQ(iDone, 2);
        TovixAlgCoreCommonConvAccumulatePartitionsWrap(hist[0].ptr(), filt[0][0].ptr(), acc.data[0].data(), S - 1, P,
                                                       iDone, K, table);
        check(acc, accumulateRef({{1, 0}, {0, 1}, {4, 2}, {3, 3}}, table), "newest, then wrap");
        for (Cx& c : acc.data[0])
            c = Cx{0.5f, -0.25f};
        // Stride 2 from slot 3: 3, 1, then 3 + 5 - 4 ... = 4, 2.
        TovixAlgCoreCommonConvAccumulatePartitionsStep(hist[0].ptr(), filt[0][0].ptr(), acc.data[0].data(), 3, S, P, K,
                                                       2, table);
        check(acc, accumulateRef({{3, 0}, {1, 1}, {4, 2}, {2, 3}}, table), "strided");
    }

    // Updates.  Norms, errors and step sizes of O outputs.
    std::vector<std::vector<std::vector<float>>> norms(O, std::vector<std::vector<float>>(I, std::vector<float>(KF)));
    std::vector<std::vector<float*>> normRows(O, std::vector<float*>(I));
    std::vector<float**> normTable(O);
    for (int o = 0; o < O; ++o)
    {
        for (int i = 0; i < I; ++i)
        {
            for (int k = 0; k < KF; ++k)
                norms[o][i][k] = (k == 5) ? 0.0f : 0.5f + float((o + i + k) % 7);
            normRows[o][i] = norms[o][i].data();
        }
        normTable[o] = normRows[o].data();
    }
    Spectra err(O, K);
    for (auto& r : err.data)
        for (Cx& c : r)
            c = g.next();
    std::vector<std::vector<float>> mu(O, std::vector<float>(K));
    std::vector<float*> muRows(O);
    for (int o = 0; o < O; ++o)
    {
        for (int k = 0; k < K; ++k)
            mu[o][k] = 0.1f * float(1 + (k + o) % 3);
        muRows[o] = mu[o].data();
    }
    std::vector<Cx**> histTable(I);
    for (int i = 0; i < I; ++i)
        histTable[i] = hist[i].ptr();
    auto filterTables = [&](std::vector<std::vector<Spectra>>& f, std::vector<std::vector<Cx**>>& rows,
                            std::vector<Cx***>& table) {
        rows.assign(O, std::vector<Cx**>(I));
        table.assign(O, nullptr);
        for (int o = 0; o < O; ++o)
        {
            for (int i = 0; i < I; ++i)
                rows[o][i] = f[o][i].ptr();
            table[o] = rows[o].data();
        }
    };
    // Reference: W[o][i][p][k] += X_i[h_p][b(k)] conj(e_o[k]) mu_o[k] / Q_o[k].
    auto updateRef = [&](const std::vector<std::vector<Spectra>>& f0, const std::vector<std::vector<int>>& slots,
                         const T_INT* table, double dThreshold, const std::vector<std::vector<int>>& active,
                         const std::vector<std::vector<int>>& lengths,
                         const std::vector<std::vector<float>>* weights = nullptr) {
        std::vector<std::vector<std::vector<std::vector<Cd>>>> w(O);
        for (int o = 0; o < O; ++o)
        {
            w[o].resize(I);
            std::vector<double> q(K, 0.0);
            for (int k = 0; k < K; ++k)
            {
                for (int i = 0; i < I; ++i)
                    q[k] += norms[o][i][table ? table[k] : k];
                q[k] = q[k] < dThreshold ? 0.0 : 1.0 / (q[k] + 1e-15) * mu[o][k];
            }
            for (int i = 0; i < I; ++i)
            {
                w[o][i].assign(P, std::vector<Cd>(K));
                for (int p = 0; p < P; ++p)
                    for (int k = 0; k < K; ++k)
                    {
                        w[o][i][p][k] = cd(f0[o][i].data[p][k]);
                        if (active[o][i] && p < lengths[o][i])
                            w[o][i][p][k] += (weights != nullptr ? double((*weights)[i][p]) : 1.0) *
                                             cd(hist[i].data[slots[i][p]][table ? table[k] : k]) *
                                             std::conj(cd(err.data[o][k])) * q[k];
                    }
            }
        }
        return w;
    };
    auto checkFilters = [&](const std::vector<std::vector<Spectra>>& f,
                            const std::vector<std::vector<std::vector<std::vector<Cd>>>>& want, const char* what) {
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                for (int p = 0; p < P; ++p)
                    for (int k = 0; k < K; ++k)
                        ASSERT_NEAR(std::abs(cd(f[o][i].data[p][k]) - want[o][i][p][k]), 0.0, 1e-5)
                            << what << " o " << o << " i " << i << " p " << p << " k " << k;
    };
    std::vector<Cx> work(KF), work2(KF);
    std::vector<float> workf(KF);
    {
        // UpdateFilters: stride 2, current indexes 3 and 0, history lengths
        // S; path (1, 0) switched off, path (0, 1) with 3 partitions.
        auto f = filt;
        std::vector<std::vector<Cx**>> rows;
        std::vector<Cx***> table;
        filterTables(f, rows, table);
        T_INT piCurrent[I] = {3, 0};
        T_INT piLengths[I] = {S, S};
        T_INT pppL[O][I] = {{P, 3}, {P, P}};
        T_INT* ppL[O] = {pppL[0], pppL[1]};
        T_BOOL ppA[O][I] = {{1, 1}, {0, 1}};
        T_BOOL* ppActive[O] = {ppA[0], ppA[1]};
        // Kept to the first K bins of the norms (no table).
        TovixAlgCoreCommonNlmsUpdateFilters(histTable.data(), table.data(), err.ptr(), muRows.data(), I, O, K,
                                            normTable.data(), ppL, piCurrent, piLengths, work.data(), workf.data(),
                                            ppActive, 2);
        // Input 0 from 3: 3, 1, 4, 2; input 1 from 0: 0, 3, 1, 4.
        checkFilters(f, updateRef(filt, {{3, 1, 4, 2}, {0, 3, 1, 4}}, nullptr, 1e-5, {{1, 1}, {0, 1}}, {{P, 3}, {P, P}}),
                     "UpdateFilters");
    }
    {
        // Update: newest index 2 in histories of P slots.
        auto f = filt;
        std::vector<std::vector<Cx**>> rows;
        std::vector<Cx***> table;
        filterTables(f, rows, table);
        TovixAlgCoreCommonNlmsUpdate(histTable.data(), table.data(), err.ptr(), muRows.data(), I, O, K,
                                     normTable.data(), 2, P, work.data(), workf.data(), nullptr);
        checkFilters(f, updateRef(filt, {{2, 1, 0, 3}, {2, 1, 0, 3}}, nullptr, 1e-5, {{1, 1}, {1, 1}}, {{P, P}, {P, P}}),
                     "Update");
    }
    {
        // UpdatePartitionWeighted: every partition of every input with its
        // own weight, path (1, 0) switched off.
        auto f = filt;
        std::vector<std::vector<Cx**>> rows;
        std::vector<Cx***> table;
        filterTables(f, rows, table);
        std::vector<std::vector<float>> weights(I, std::vector<float>(P));
        std::vector<float*> weightRows(I);
        for (int i = 0; i < I; ++i)
        {
            for (int p = 0; p < P; ++p)
                weights[i][p] = 0.25f + 0.5f * float((i + 2 * p) % 5);
            weightRows[i] = weights[i].data();
        }
        T_BOOL ppA[O][I] = {{1, 1}, {0, 1}};
        T_BOOL* ppActive[O] = {ppA[0], ppA[1]};
        TovixAlgCoreCommonNlmsUpdatePartitionWeighted(histTable.data(), table.data(), err.ptr(), muRows.data(), I, O,
                                                      K, normTable.data(), 2, P, work.data(), workf.data(), ppActive,
                                                      weightRows.data());
        checkFilters(f,
                     updateRef(filt, {{2, 1, 0, 3}, {2, 1, 0, 3}}, nullptr, 1e-5, {{1, 1}, {0, 1}}, {{P, P}, {P, P}},
                               &weights),
                     "UpdatePartitionWeighted");
    }
    {
        // UpdateWeighted: bins through the table, threshold 1e-10.
        auto f = filt;
        std::vector<std::vector<Cx**>> rows;
        std::vector<Cx***> table;
        filterTables(f, rows, table);
        TovixAlgCoreCommonNlmsUpdateWeighted(histTable.data(), table.data(), err.ptr(), muRows.data(), I, O, K,
                                             normTable.data(), 0, P, work.data(), workf.data(), work2.data(),
                                             bins.data());
        checkFilters(f, updateRef(filt, {{0, 3, 2, 1}, {0, 3, 2, 1}}, bins.data(), 1e-10, {{1, 1}, {1, 1}},
                                  {{P, P}, {P, P}}),
                     "UpdateWeighted");
    }
}

// The paired update walks the filters once for two histories; each filter
// element must end with the same bits as after the two updates one after
// the other (more rows than one chunk, partial chunks, an inactive path,
// unequal lengths, strides 1 and 2), and the scratch rows as after the
// second update.
TEST(NlmsRoutines, PairedUpdateEqualsTwoUpdatesBitForBit)
{
    const int S = 13, K = 37, P = 11, I = 3, O = 2;
    Gauss g(11);
    std::vector<Spectra> hist(I, Spectra(S, K)), hist2(I, Spectra(S, K));
    fillGauss(g, hist);
    fillGauss(g, hist2);
    std::vector<std::vector<Spectra>> filt(O, std::vector<Spectra>(I, Spectra(P, K)));
    for (auto& fo : filt)
        fillGauss(g, fo, 0.3);
    std::vector<std::vector<std::vector<float>>> norms(O, std::vector<std::vector<float>>(I, std::vector<float>(K)));
    std::vector<std::vector<float*>> normRows(O, std::vector<float*>(I));
    std::vector<float**> normTable(O);
    std::vector<std::vector<float>> mu(O, std::vector<float>(K)), mu2(O, std::vector<float>(K));
    std::vector<float*> muRows(O), mu2Rows(O);
    for (int o = 0; o < O; ++o)
    {
        for (int i = 0; i < I; ++i)
        {
            for (int k = 0; k < K; ++k)
                norms[o][i][k] = (k == 4) ? 0.0f : 0.25f + float((2 * o + i + k) % 5);
            normRows[o][i] = norms[o][i].data();
        }
        normTable[o] = normRows[o].data();
        for (int k = 0; k < K; ++k)
        {
            mu[o][k] = 0.1f * float(1 + (k + o) % 3);
            mu2[o][k] = 0.07f * float(1 + (2 * k + o) % 4);
        }
        muRows[o] = mu[o].data();
        mu2Rows[o] = mu2[o].data();
    }
    Spectra err(O, K);
    for (auto& r : err.data)
        for (Cx& c : r)
            c = g.next();
    std::vector<Cx**> histTable(I), hist2Table(I);
    for (int i = 0; i < I; ++i)
    {
        histTable[i] = hist[i].ptr();
        hist2Table[i] = hist2[i].ptr();
    }
    T_INT piCurrent[I] = {3, 0, 12};
    T_INT piLengths[I] = {S, S, 9};
    T_INT pppL[O][I] = {{P, 3, 9}, {7, P, 1}};
    T_INT* ppL[O] = {pppL[0], pppL[1]};
    T_BOOL ppA[O][I] = {{1, 1, 1}, {0, 1, 1}};
    T_BOOL* ppActive[O] = {ppA[0], ppA[1]};
    for (int iStride : {1, 2})
    {
        auto f1 = filt, f2 = filt;
        std::vector<std::vector<Cx**>> rows1(O, std::vector<Cx**>(I)), rows2(O, std::vector<Cx**>(I));
        std::vector<Cx***> table1(O), table2(O);
        for (int o = 0; o < O; ++o)
        {
            for (int i = 0; i < I; ++i)
            {
                rows1[o][i] = f1[o][i].ptr();
                rows2[o][i] = f2[o][i].ptr();
            }
            table1[o] = rows1[o].data();
            table2[o] = rows2[o].data();
        }
        std::vector<Cx> work1(K), work2(K), workOther(K);
        std::vector<float> workf1(K), workf2(K);
        TovixAlgCoreCommonNlmsUpdateFilters(histTable.data(), table1.data(), err.ptr(), muRows.data(), I, O, K,
                                            normTable.data(), ppL, piCurrent, piLengths, work1.data(), workf1.data(),
                                            ppActive, iStride);
        TovixAlgCoreCommonNlmsUpdateFilters(hist2Table.data(), table1.data(), err.ptr(), mu2Rows.data(), I, O, K,
                                            normTable.data(), ppL, piCurrent, piLengths, work1.data(), workf1.data(),
                                            ppActive, iStride);
        TovixAlgCoreCommonNlmsUpdateFiltersPair(histTable.data(), hist2Table.data(), table2.data(), err.ptr(),
                                                muRows.data(), mu2Rows.data(), I, O, K, normTable.data(), ppL,
                                                piCurrent, piLengths, work2.data(), workOther.data(), workf2.data(),
                                                ppActive, iStride);
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                for (int p = 0; p < P; ++p)
                    for (int k = 0; k < K; ++k)
                    {
                        ASSERT_EQ(f2[o][i].data[p][k].re, f1[o][i].data[p][k].re)
                            << "stride " << iStride << " o " << o << " i " << i << " p " << p << " k " << k;
                        ASSERT_EQ(f2[o][i].data[p][k].im, f1[o][i].data[p][k].im)
                            << "stride " << iStride << " o " << o << " i " << i << " p " << p << " k " << k;
                    }
        for (int k = 0; k < K; ++k)
        {
            EXPECT_EQ(work2[k].re, work1[k].re) << k;
            EXPECT_EQ(work2[k].im, work1[k].im) << k;
            EXPECT_EQ(workf2[k], workf1[k]) << k;
        }
        // The updates did something: the filters moved.
        EXPECT_NE(f1[1][1].data[0][1].re, filt[1][1].data[0][1].re);
    }
}

// The frame rule in float, step by step in its order, as the reference the
// module must meet bit for bit: the leaving power subtracted from each
// path's norm and the new one added (a full sum of the window at slot 0),
// the filtered sum over the active paths' partitions in order, the error,
// the weighting conj(e) mu / Q and the update of every active path.
struct FrameRuleModel
{
    FrameRuleModel(int I_, int O_, int K_, int P_)
        : I(I_), O(O_), K(K_), P(P_), hist(size_t(I * P * K)), W(size_t(O * I * P * K)), norm(size_t(O * I * K)),
          y(size_t(O * K)), e(size_t(O * K)), now(size_t(I), 0)
    {
    }
    static float power(const Cx& c) { return c.re * c.re + c.im * c.im; }
    Cx& H(int i, int s, int k) { return hist[size_t((i * P + s) * K + k)]; }
    Cx& F(int o, int i, int p, int k) { return W[size_t(((o * I + i) * P + p) * K + k)]; }
    float& Q(int o, int i, int k) { return norm[size_t((o * I + i) * K + k)]; }
    void frame(Cx** x, Cx** d, T_INT** L, T_BOOL** active, T_FLOAT** mu)
    {
        for (int i = 0; i < I; ++i)
        {
            const int t = now[size_t(i)];
            for (int o = 0; o < O; ++o)
                if (t != 0)
                    for (int k = 0; k < K; ++k)
                    {
                        Q(o, i, k) -= power(H(i, (t - L[o][i] + P) % P, k));
                        Q(o, i, k) += power(x[i][k]);
                    }
            for (int k = 0; k < K; ++k)
                H(i, t, k) = x[i][k];
            for (int o = 0; o < O; ++o)
                if (t == 0)
                    for (int k = 0; k < K; ++k)
                    {
                        Q(o, i, k) = 0.0f;
                        for (int p = 0; p < L[o][i]; ++p)
                            Q(o, i, k) += power(H(i, (t - p + P) % P, k));
                    }
        }
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
            {
                Cx s{0.0f, 0.0f};
                for (int i = 0; i < I; ++i)
                    for (int p = 0; active[o][i] && p < L[o][i]; ++p)
                    {
                        const Cx a = H(i, (now[size_t(i)] - p + P) % P, k), b = F(o, i, p, k);
                        s.re += a.re * b.re + a.im * b.im;
                        s.im += a.im * b.re - a.re * b.im;
                    }
                y[size_t(o * K + k)] = s;
                Cx& ek = e[size_t(o * K + k)];
                ek = Cx{d[o][k].re - s.re, d[o][k].im - s.im};
                float q = 0.0f;
                for (int i = 0; i < I; ++i)
                    q += Q(o, i, k);
                q = q < 1e-5f ? 0.0f : 1.0f / (q + 1e-15f);
                q = mu[o][k] * q;
                const Cx g{ek.re * q, -ek.im * q};
                for (int i = 0; i < I; ++i)
                    for (int p = 0; active[o][i] && p < L[o][i]; ++p)
                    {
                        const Cx a = H(i, (now[size_t(i)] - p + P) % P, k);
                        Cx& w = F(o, i, p, k);
                        w.re += a.re * g.re - a.im * g.im;
                        w.im += a.im * g.re + a.re * g.im;
                    }
            }
        for (int i = 0; i < I; ++i)
            now[size_t(i)] = (now[size_t(i)] + 1) % P;
    }
    int I, O, K, P;
    std::vector<Cx> hist, W;
    std::vector<float> norm;
    std::vector<Cx> y, e;
    std::vector<int> now;
};

bool sameBits(const Cx& a, const Cx& b)
{
    return std::memcmp(&a, &b, sizeof(Cx)) == 0;
}

// 5 inputs and 3 outputs of 6 partitions (30 rows per output, more than one
// call of the vector layer takes), 19 bins (remainders of every register
// width), 40 frames (several passes through the history): outputs with
// paths of their own lengths, one with the lengths of the first (its norms
// may be taken from it), a length changed while running, a path switched
// off, quiet bins under the power threshold.  Filtered sums, errors, norms
// and filters equal the frame rule's bit for bit on every instruction set.
TEST_F(NlmsTest, ProcessAndAdaptFollowsTheFrameRuleBitForBitOnEveryInstructionSet)
{
    const int I = 5, O = 3, K = 19, P = 6, T = 40;
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
    {
        if (TovixPalLimitIsa(iIsa) != iIsa)
            continue;
        SCOPED_TRACE("instruction set " + std::to_string(iIsa));
        tTovixAlgCoreCommonNlms* ps = make(I, O, K, P);
        ASSERT_NE(ps, nullptr);
        FrameRuleModel m(I, O, K, P);
        const T_INT aiLengths[O][I] = {{P, P, P, P, P}, {3, P, 1, 5, P}, {P, P, P, P, P}};
        for (int o = 0; o < O; ++o)
        {
            for (int i = 0; i < I; ++i)
                ps->ppiFilterlength[o][i] = aiLengths[o][i];
            for (int k = 0; k < K; ++k)
                ps->ppfStepSizeMatrix[o][k] = 0.02f + 0.05f * float((3 * o + k) % 7);
        }
        ps->ppbActive[1][3] = 0;
        Gauss g(77);
        Spectra x(I, K), d(O, K);
        for (int t = 0; t < T; ++t)
        {
            if (t == 17)
                ps->ppiFilterlength[2][1] = 2;
            for (int i = 0; i < I; ++i)
                for (int k = 0; k < K; ++k)
                    x.data[i][k] = (k == 5 || k == 6) ? g.next(1e-5) : g.next();
            for (int o = 0; o < O; ++o)
                for (int k = 0; k < K; ++k)
                    d.data[o][k] = g.next(2.0);
            TovixAlgCoreCommonNlmsProcessAndAdapt(ps, x.ptr(), d.ptr());
            m.frame(x.ptr(), d.ptr(), ps->ppiFilterlength, ps->ppbActive, ps->ppfStepSizeMatrix);
            for (int o = 0; o < O; ++o)
                for (int k = 0; k < K; ++k)
                {
                    ASSERT_TRUE(sameBits(ps->ppcFilteredSignalMatrix[o][k], m.y[size_t(o * K + k)]))
                        << "filtered, frame " << t << " o " << o << " k " << k;
                    ASSERT_TRUE(sameBits(ps->ppcErrorSignalMatrix[o][k], m.e[size_t(o * K + k)]))
                        << "error, frame " << t << " o " << o << " k " << k;
                    for (int i = 0; i < I; ++i)
                        ASSERT_EQ(ps->pppfInputSignalNorm[o][i][k], m.Q(o, i, k))
                            << "norm, frame " << t << " o " << o << " i " << i << " k " << k;
                }
        }
        for (int o = 0; o < O; ++o)
            for (int i = 0; i < I; ++i)
                for (int p = 0; p < P; ++p)
                    for (int k = 0; k < K; ++k)
                        ASSERT_TRUE(sameBits(ps->ppppcFilterMatrix[o][i][p][k], m.F(o, i, p, k)))
                            << "filter o " << o << " i " << i << " p " << p << " k " << k;
        // The quiet bins stayed below the threshold and were not adapted.
        EXPECT_EQ(ps->ppppcFilterMatrix[0][0][0][5].re, 0.0f);
        EXPECT_NE(ps->ppppcFilterMatrix[0][0][0][4].re, 0.0f);
        TovixAlgCoreCommonNlmsFree(ps);
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}

// Edge cases of the module, table-driven where they share a set-up.
TEST_F(NlmsTest, StepSizesLeftAtZeroNeverChangeTheFilters)
{
    tTovixAlgCoreCommonNlms* ps = make(2, 1, 9, 3);
    Gauss g(3);
    Spectra x(2, 9), d(1, 9);
    for (int t = 0; t < 50; ++t)
    {
        for (auto& r : x.data)
            for (Cx& c : r)
                c = g.next();
        for (Cx& c : d.data[0])
            c = g.next();
        TovixAlgCoreCommonNlmsProcessAndAdapt(ps, x.ptr(), d.ptr());
    }
    for (int i = 0; i < 2; ++i)
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 9; ++k)
            {
                EXPECT_EQ(ps->ppppcFilterMatrix[0][i][p][k].re, 0.0f);
                EXPECT_EQ(ps->ppppcFilterMatrix[0][i][p][k].im, 0.0f);
            }
    TovixAlgCoreCommonNlmsFree(ps);
}

// Bins whose inputs are silent (summed power below 1e-5) are not adapted,
// the others are; and with one input and the desired signal the input of
// the frame before, the error falls frame by frame.
TEST_F(NlmsTest, SilentBinsStayUnadaptedAndADelayedInputIsLearnt)
{
    const int K = 8, P = 4;
    tTovixAlgCoreCommonNlms* ps = make(1, 1, K, P);
    TovixAlgCoreCommonNlmsSetStepSize(ps, 0.1f);
    Gauss g(5);
    Spectra x(1, K), d(1, K), previous(1, K);
    std::vector<double> errors;
    for (int t = 0; t < 300; ++t)
    {
        for (int k = 0; k < K; ++k)
            x.data[0][k] = (k == 2) ? Cx{1e-4f, 0.0f} : g.next();  // bin 2: power 1e-8 per frame
        d.data[0] = previous.data[0];
        TovixAlgCoreCommonNlmsProcessAndAdapt(ps, x.ptr(), d.ptr());
        previous.data[0] = x.data[0];
        double e = 0.0;
        for (int k = 0; k < K; ++k)
            if (k != 2)
                e += std::norm(cd(ps->ppcErrorSignalMatrix[0][k]));
        errors.push_back(e);
    }
    for (int p = 0; p < P; ++p)
        EXPECT_EQ(ps->ppppcFilterMatrix[0][0][p][2].re, 0.0f) << "partition " << p;
    // Partition 1 learns the unit delay: conj(W[1]) = 1.
    EXPECT_NEAR(ps->ppppcFilterMatrix[0][0][1][0].re, 1.0f, 1e-3);
    // Averaged over 20 frames, the error falls from block to block.
    double dPrevious = 1e30;
    for (int b = 0; b < 5; ++b)
    {
        double dBlock = 0.0;
        for (int t = 20 * b; t < 20 * b + 20; ++t)
            dBlock += errors[size_t(t)];
        EXPECT_LT(dBlock, dPrevious) << "block " << b;
        dPrevious = dBlock;
    }
    TovixAlgCoreCommonNlmsFree(ps);
}

// Filtering only moves the histories on too: a unit filter in partition 1
// gives the input of the frame before.
TEST_F(NlmsTest, FilteringOnlyAdvancesTheHistory)
{
    const int K = 5, P = 3;
    tTovixAlgCoreCommonNlms* ps = make(1, 1, K, P);
    for (int k = 0; k < K; ++k)
        ps->ppppcFilterMatrix[0][0][1][k] = Cx{1.0f, 0.0f};
    Spectra x(1, K), y(1, K);
    for (int t = 0; t < 7; ++t)
    {
        for (int k = 0; k < K; ++k)
            x.data[0][k] = Cx{float(t + 1), float(k)};
        TovixAlgCoreCommonNlmsProcess(ps, x.ptr(), y.ptr());
        for (int k = 0; k < K; ++k)
        {
            EXPECT_EQ(y.data[0][k].re, t == 0 ? 0.0f : float(t)) << "frame " << t;
            EXPECT_EQ(y.data[0][k].im, t == 0 ? 0.0f : float(k)) << "frame " << t;
        }
    }
    TovixAlgCoreCommonNlmsFree(ps);
}

TEST_F(NlmsTest, SwitchesResetsAndStepSizes)
{
    tTovixAlgCoreCommonNlms* ps = make(4, 2, 6, 2);
    // An input out of range changes no path.
    TovixAlgCoreCommonNlmsSetInputActive(ps, 5, 0);
    TovixAlgCoreCommonNlmsSetInputActive(ps, -1, 0);
    for (int o = 0; o < 2; ++o)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ps->ppbActive[o][i], 1);
    TovixAlgCoreCommonNlmsSetInputActive(ps, 2, 0);
    for (int o = 0; o < 2; ++o)
        EXPECT_EQ(ps->ppbActive[o][2], 0);
    TovixAlgCoreCommonNlmsSetStepSize(ps, 0.25f);
    for (int o = 0; o < 2; ++o)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(ps->ppfStepSizeMatrix[o][k], 0.25f);
    // Reset clears histories and norms and keeps the filters; ResetFilters
    // clears the filters.
    Gauss g(11);
    Spectra x(4, 6), d(2, 6);
    for (int t = 0; t < 5; ++t)
    {
        for (auto& r : x.data)
            for (Cx& c : r)
                c = g.next();
        for (auto& r : d.data)
            for (Cx& c : r)
                c = g.next();
        TovixAlgCoreCommonNlmsProcessAndAdapt(ps, x.ptr(), d.ptr());
    }
    const Cx w = ps->ppppcFilterMatrix[1][3][1][4];
    EXPECT_NE(w.re, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonNlmsReset(ps), 0);
    EXPECT_EQ(ps->ppppcFilterMatrix[1][3][1][4].re, w.re);
    EXPECT_EQ(ps->pppcInputSignalMatrix[3][0][4].re, 0.0f);
    EXPECT_EQ(ps->pppfInputSignalNorm[1][3][4], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonNlmsResetFilters(ps), 0);
    EXPECT_EQ(ps->ppppcFilterMatrix[1][3][1][4].re, 0.0f);
    TovixAlgCoreCommonNlmsFree(ps);
}

// Sizes that cannot make a module are refused with the failure message.
TEST_F(NlmsTest, UnusableSizesAreRefused)
{
    struct Case
    {
        int N, F, K, I, O, P, ir;
    };
    const Case cases[] = {
        {0, 16, 9, 1, 1, 2, 0},   // no frameshift
        {4, 16, 0, 1, 1, 2, 0},   // no bins
        {4, 16, 9, -1, 1, 2, 0},  // negative inputs
        {4, 16, 9, 1, 1, 0, 0},   // no partitions
        {4, 16, 8, 1, 1, 2, 1},   // impulse responses need F/2 + 1 bins
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreCommonNlmsInit(psRoot, nullptr, c.N, 16000.0f, c.F, c.K, c.I, c.O, c.P, c.ir), nullptr);
        EXPECT_TRUE(capture.contains("Initialization of the nlms module failed!", TOVIX_MESSAGE_ERROR));
    }
}

// Impulse responses: a unit filter in partition p gives an impulse at p N +
// F - 1 whose height is the sum of the squared window at the frame positions
// F - 1 - sN it still meets (s < P - p): 1 when it meets all F / N of them
// (the window is scaled so), less for the last partitions.  Within float
// rounding of the transforms; computing twice gives the same result.
TEST_F(NlmsTest, ImpulseResponsesOfUnitFiltersAreWindowedImpulses)
{
    const int F = 64, N = 16, K = F / 2 + 1, P = 6;
    tTovixAlgCoreCommonNlms* ps = make(2, 1, K, P, F, N, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iImpulseResponseLength, P * N + F);
    for (int k = 0; k < K; ++k)
    {
        ps->ppppcFilterMatrix[0][0][0][k] = Cx{1.0f, 0.0f};
        ps->ppppcFilterMatrix[0][1][2][k] = Cx{-0.5f, 0.0f};
        ps->ppppcFilterMatrix[0][1][4][k] = Cx{2.0f, 0.0f};
    }
    // The window: Hann without zero end points, its squares at 0, N, 2N, 3N
    // summing to 1.
    std::vector<double> w(F);
    double dSum = 0.0;
    for (int i = 0; i < F; ++i)
        w[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * (i + 1) / (F + 1));
    for (int m = 0; m < F; m += N)
        dSum += w[size_t(m)] * w[size_t(m)];
    auto height = [&](int p) {
        double h = 0.0;
        for (int s = 0; s < F / N && s < P - p; ++s)
            h += w[size_t(F - 1 - s * N)] * w[size_t(F - 1 - s * N)] / dSum;
        return h;
    };
    EXPECT_NEAR(height(0), 1.0, 1e-12);
    TovixAlgCoreCommonNlmsComputeImpulseResponses(ps);
    const std::vector<float> first(ps->pppfImpulseResponse[0][1], ps->pppfImpulseResponse[0][1] + P * N + F);
    for (int n = 0; n < P * N + F; ++n)
    {
        EXPECT_NEAR(ps->pppfImpulseResponse[0][0][n], n == F - 1 ? 1.0 : 0.0, 1e-5) << "sample " << n;
        const double dWant = n == 2 * N + F - 1 ? -0.5 * height(2) : (n == 4 * N + F - 1 ? 2.0 * height(4) : 0.0);
        EXPECT_NEAR(ps->pppfImpulseResponse[0][1][n], dWant, 1e-5) << "sample " << n;
    }
    TovixAlgCoreCommonNlmsComputeImpulseResponses(ps);
    for (int n = 0; n < P * N + F; ++n)
        EXPECT_EQ(ps->pppfImpulseResponse[0][1][n], first[size_t(n)]);
    TovixAlgCoreCommonNlmsFree(ps);
}

// A million frames of input alternating between loud (power 1e6) and quiet
// (power 1e-6) blocks: the window power the module keeps follows the exact
// sum of the newest spectra.  A running sum in float keeps the rounding of a
// loud frame after it has left the window; the module sums the window afresh
// once per pass through the history, so that rounding lasts at most one
// pass and never piles up.  Bounds (eps = 2^-24): at the refresh frame, P + 1
// roundings of the window's sum; between refreshes, 2 (2P + 1) roundings of
// the powers of the last two passes.
TEST_F(NlmsTest, WindowPowerStaysExactOverAMillionLoudAndQuietFrames)
{
    const int K = 4, P = 4;
    const double eps = 5.9604644775390625e-08;
    tTovixAlgCoreCommonNlms* ps = make(1, 1, K, P);
    Spectra x(1, K), d(1, K);
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<double>> recent(2 * P, std::vector<double>(K, 0.0));
    double dWorstRefresh = 0.0, dWorstBetween = 0.0;
    for (int t = 0; t < 1000000; ++t)
    {
        const float fLevel = ((t / 7) % 2 == 0) ? 1e3f : 1e-3f;
        for (int k = 0; k < K; ++k)
        {
            x.data[0][k] = Cx{fLevel * dist(gen), fLevel * dist(gen)};
            recent[size_t(t % (2 * P))][size_t(k)] = std::norm(cd(x.data[0][k]));
        }
        const bool bRefresh = ps->piCurrentIndex[0] == 0;
        TovixAlgCoreCommonNlmsProcessAndAdapt(ps, x.ptr(), d.ptr());
        for (int k = 0; k < K; ++k)
        {
            double dExact = 0.0, dRecent = 0.0;
            for (int s = 0; s < P; ++s)
                dExact += std::norm(cd(ps->pppcInputSignalMatrix[0][s][k]));
            for (const auto& r : recent)
                dRecent += r[size_t(k)];
            const double dDev = std::fabs(ps->pppfInputSignalNorm[0][0][k] - dExact);
            if (bRefresh)
            {
                dWorstRefresh = std::max(dWorstRefresh, dDev / dExact);
                ASSERT_LE(dDev, (P + 1) * eps * dExact) << "refresh frame " << t << " bin " << k;
            }
            else
            {
                dWorstBetween = std::max(dWorstBetween, dDev / dRecent);
                ASSERT_LE(dDev, 2 * (2 * P + 1) * eps * dRecent) << "frame " << t << " bin " << k;
            }
        }
    }
    std::printf("[          ] window power off by at most %.2e of the window's power at a refresh, "
                "%.2e of the last two passes' power between\n",
                dWorstRefresh, dWorstBetween);
    TovixAlgCoreCommonNlmsFree(ps);
}

}  // namespace core_common_nlms_test
