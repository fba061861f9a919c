// One comparison frame of the feedback-cancellation test at 4 microphones x
// 8 loudspeakers x 257 subbands x 64 partitions (16 kHz / 128: an 8 ms
// frame), exact and approximate measures.  Figure: microseconds per frame
// against the 8000 us frame.  The canceller
// is a plain struct holding only what the comparison reads (its estimates
// and partition counts); the test module's arrays are laid out as its init
// lays them out.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>
#include <xmmintrin.h>

#include "core/speechenh/icc/fctest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

// Hand-builds just enough state for the compare call and then times that call. Tables of row
// pointers over contiguous blocks receive fixed-seed noise or constants, and their addresses are
// wired into a canceller struct and a test struct. The harness owns all the storage while both
// structs only point into it, so it has to stay in place as long as they are used. The benchmark
// argument replaces both computation modes once the harness is built.
typedef tTovixAlgCoreComplex Cx;

// Gives C code a T*** view of one block, indexed tables[i][j][k]. With b = 8 and c = 257, element
// [1][2][3] lies at (1 * 8 + 2) * 257 + 3 = 2573. The pointers are taken once, so resizing a
// vector afterwards would leave them dangling.
template <typename T>
struct Table3
{
    Table3(int a, int b, int c) : data(size_t(a) * b * c), rows(size_t(a) * b), tables(a)
    {
        for (int i = 0; i < a; ++i)
        {
            for (int j = 0; j < b; ++j)
                rows[size_t(i) * b + j] = data.data() + (size_t(i) * b + j) * c;
            tables[i] = rows.data() + size_t(i) * b;
        }
    }
    std::vector<T> data;
    std::vector<T*> rows;
    std::vector<T**> tables;
};

// Same scheme one level deeper, indexed mics[m][l][p][k]. The row for m = 1, l = 2, p = 3 is (1 *
// 8 + 2) * 64 + 3 = 643, and its subbands start at element 643 * 257.
struct Table4
{
    Table4(int M, int L, int P, int K) : data(size_t(M) * L * P * K), rows(size_t(M) * L * P), paths(size_t(M) * L), mics(M)
    {
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = data.data() + r * K;
        for (size_t p = 0; p < paths.size(); ++p)
            paths[p] = rows.data() + p * P;
        for (int m = 0; m < M; ++m)
            mics[m] = paths.data() + size_t(m) * L;
    }
    std::vector<Cx> data;
    std::vector<Cx*> rows;
    std::vector<Cx**> paths;
    std::vector<Cx***> mics;
};

struct CompareHarness
{
    enum { M = 4, L = 8, K = 257, P = 64 };
    CompareHarness()
        : estimate(M, L, P, K), reference(M, L, P, K), partitions(M, L, 1), error(M, L, K), accFreq(M, L, K),
          accFreqRef(M, L, K), accIr(M, L, P), accIrRef(M, L, P), accRef(M, L, 1), chErr(M, L, 1), chErrCopy(M, L, 1)
    {
        std::mt19937 gen(1);
        std::normal_distribution<float> n(0.0f, 1.0f);
        // Estimate and reference draw on one generator in turn, so they differ from each other,
        // while the fixed seed repeats them from run to run.
        for (Cx& c : estimate.data)
            c = Cx{n(gen), n(gen)};
        for (Cx& c : reference.data)
            c = Cx{n(gen), n(gen)};
        for (T_INT& p : partitions.data)
            p = P;
        for (float& f : accFreqRef.data)
            f = 1.0f;
        for (float& f : accRef.data)
            f = 1.0f;
        std::vector<T_INT*> partRows(M);
        canc = tTovixAlgCoreSpeechenhIccFeedbcanc{};
        canc.iNumMics = M;
        canc.iNumLsps = L;
        canc.iNumSubbands = K;
        canc.ppppcEstimatedFrequencyResponse = estimate.mics.data();
        // Sized before its address is handed to the canceller below; growing it later would
        // invalidate that pointer.
        partTable.resize(M);
        for (int m = 0; m < M; ++m)
            partTable[m] = partitions.data.data() + m * L;
        canc.ppiImpRespLengthInFramesSubsampled = partTable.data();
        fc = tTovixAlgCoreSpeechenhIccFctest{};
        fc.psFeedbackCanceller = &canc;
        fc.iNumSubbands = K;
        fc.iNumMic = M;
        fc.iNumLsp = L;
        fc.iMaxPartitions = P;
        fc.iLastPartition = P;
        fc.iSubbandMax = K;
        fc.iComputationModeError = 1;
        fc.iComputationModeAccResp = 1;
        fc.ppppcReferenceFrequencyResponse = reference.mics.data();
        fc.pppfFrequencyResponseError = error.tables.data();
        fc.pppfAccFreqResp = accFreq.tables.data();
        fc.pppfAccFreqRespReference = accFreqRef.tables.data();
        fc.pppfAccSubbandIr = accIr.tables.data();
        fc.pppfAccSubbandIrReference = accIrRef.tables.data();
        flat2(accRef, &fc.ppfAccReference, accRefRows);
        flat2(chErr, &fc.ppfChannelEstimationError, chErrRows);
        flat2(chErrCopy, &fc.ppfChannelEstimationErrorCopy, chErrCopyRows);
    }
    // Drops one pointer level for fields that are indexed [mic][loudspeaker]. It relies on the
    // table's last dimension being 1, so that a microphone's L values are adjacent: row 3 starts
    // at element 24 and [3][7] is element 31, the last. The rows vector must live as long as the
    // struct that receives its address.
    static void flat2(Table3<float>& t, T_FLOAT*** ppp, std::vector<T_FLOAT*>& rows)
    {
        rows.resize(M);
        for (int m = 0; m < M; ++m)
            rows[m] = t.data.data() + m * L;
        *ppp = rows.data();
    }
    Table4 estimate, reference;
    Table3<T_INT> partitions;
    std::vector<T_INT*> partTable;
    Table3<float> error, accFreq, accFreqRef, accIr, accIrRef, accRef, chErr, chErrCopy;
    std::vector<T_FLOAT*> accRefRows, chErrRows, chErrCopyRows;
    // fc holds the address of this member, so a copied harness would still refer to the canceller
    // of its source.
    tTovixAlgCoreSpeechenhIccFeedbcanc canc;
    tTovixAlgCoreSpeechenhIccFctest fc;
};

void BM_FctestCompare(benchmark::State& state)
{
    // Bit 15 is flush-to-zero and bit 6 denormals-are-zero; the OR keeps the other control bits.
    // The register belongs to the calling thread, so it is set here, ahead of the timed loop.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    CompareHarness h;
    h.fc.iComputationModeError = int(state.range(0));
    h.fc.iComputationModeAccResp = int(state.range(0));
    for (auto _ : state)
    {
        TovixAlgCoreSpeechenhIccFctestCompare(&h.fc);
        benchmark::DoNotOptimize(h.fc.ppfChannelEstimationError[3][7]);
    }
    // A constant, not a measurement, printed beside the time for comparison.
    state.counters["frame_us_budget"] = 8000;
}
BENCHMARK(BM_FctestCompare)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
