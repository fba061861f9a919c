// Combiner type changes of a running seat: a type chosen on the GUI thread is
// only requested; the seat takes it over, with all its copies, blocking
// counts and postfilter factors, at the start of its next frame or at its
// reset.  Checked single-threaded as a table and with a second thread that
// requests types while the processing thread runs frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/noisered.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_combpf_test {

namespace
{
const float kFs = 16000.0f;
const int kN = 256, kR = 64, kK = 129, kMics = 6;

// Distinct dB rows so that a factor from the wrong row shows.
const char* const kIni = "Enabled Sigenh VAD = false\n"
                         "Combpf Row0 Pos0 Post Noisered Overest Noise1 IndB Snrcomb = 1\n"
                         "Combpf Row0 Pos0 Post Noisered Overest Noise2 IndB Snrcomb = 2\n"
                         "Combpf Row0 Pos0 Post Noisered Overest Noise1 IndB Beam = 4\n"
                         "Combpf Row0 Pos0 Post Noisered Overest Noise2 IndB Beam = 6\n";

class CombpfTypeTest : public SigenhTest
{
protected:
    tTovixAlgCoreSpeechenhIccSigenh* make()
    {
        MessageCapture messages;
        tTovixAlgCoreConfig* psConfig = load(kIni);
        tTovixAlgCoreSpeechenhIccSigenh* ps = TovixAlgCoreSpeechenhIccSigenhInit(
            psRoot, psRootProfiler, psConfig, kR, kFs, kN, kK, kMics, 1, 0, m_seats.data(), m_listeners.data(),
            nullptr);
        TovixAlgCoreConfigFree(psConfig);
        EXPECT_NE(ps, nullptr) << messages.dump();
        return ps;
    }
    std::vector<int> m_seats{2};
    std::vector<int> m_listeners{1};
};

// Everything that follows from the seat's type agrees with it; an empty
// string when it does, otherwise what disagrees.  The factors are compared
// with a double evaluation of 10^(dB/10) within 1e-6 relative (float pow).
std::string disagreement(const tTovixAlgCoreSpeechenhIccSigenhCombpf* S)
{
    const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = S->psMiccomb;
    const int t = S->iMiccombType;
    if (M->iMiccombType != t)
        return "combination type";
    if (M->psBlock->iMiccombType != t)
        return "blocking matrix type";
    if (M->psInterfc->iMiccombType != t)
        return "canceller type";
    if (M->psResinterfest->iMiccombType != t)
        return "residual interference type";
    if (t >= 1)
    {
        const int U = M->psInterfc->iNumBlockOut;
        const int B = t == 3 ? U : U - 1;
        if (M->psInterfc->iNumBlockSignals != B)
            return "canceller count";
        if (M->psResinterfest->iNumBlockSignals != B)
            return "residual interference count";
        if (M->psResinterfest->fInvNumBlockSignals != 1.0f / static_cast<float>(B))
            return "reciprocal";
    }
    const float* row = S->psPost->ppfOverestNoiseIndB[t == 0 ? 0 : 1];
    const tTovixAlgCoreCommonNoisered5Terms* N = S->psPost->psNoisered;
    const float lin[5] = {N->fOverestNoise1Lin, N->fOverestNoise2Lin, N->fOverest3, N->fOverest4, N->fOverest5};
    for (int k = 0; k < 5; ++k)
    {
        const double ref = std::pow(10.0, double(row[k]) / 10.0);
        if (std::fabs(lin[k] - ref) > 1e-6 * ref)
            return "postfilter factor " + std::to_string(k);
    }
    return std::string();
}

// Random microphone spectra, fixed seed.
struct Frame
{
    Frame() : mics(kMics, kK), echo(kMics, kK, 0.0f), feedback(kMics, kK, 0.0f)
    {
        std::mt19937 gen(7);
        std::normal_distribution<float> d(0.0f, 1.0f);
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < kK; ++k)
                mics.data[m][k] = {d(gen), d(gen)};
    }
    CxRows mics;
    Rows<float> echo, feedback;
};

TEST_F(CombpfTypeTest, ARequestedTypeWaitsForTheNextFrameOrReset)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[0][0];
    ASSERT_TRUE(S->psMiccomb->bGscPossible);
    ASSERT_EQ(S->iMiccombTypePending, -1);
    Frame in;
    SeatBuffers out(m_seats, kK);
    struct Case
    {
        int type;
        bool byReset;
    } cases[] = {{3, false}, {1, true}, {2, false}, {0, true}, {3, true}, {0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.byReset ? " by reset" : " by process"));
        const int iBefore = S->iMiccombType;
        S->psMiccomb->psAdaptc->bTalkerDetected = 1;
        TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, c.type);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S), c.type);
        // Nothing of the seat has changed yet.
        EXPECT_EQ(S->iMiccombType, iBefore);
        EXPECT_EQ(S->psMiccomb->iMiccombType, iBefore);
        EXPECT_EQ(S->psMiccomb->psAdaptc->bTalkerDetected, 1);
        EXPECT_EQ(disagreement(S), "");
        if (c.byReset)
            ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhReset(ps), 0);
        else
        {
            TovixAlgCoreSpeechenhIccSigenhProcess(ps, in.mics.ptr(), in.feedback.ptr(), in.echo.ptr(), nullptr,
                                                  out.out(), out.flags());
            // The adaptation control of a GSC may find the talker again in
            // the frame itself; a change to type 0 or 1 leaves it cleared.
            if (c.type < 2)
            {
                EXPECT_EQ(S->psMiccomb->psAdaptc->bTalkerDetected, 0);
            }
        }
        EXPECT_EQ(S->iMiccombType, c.type);
        EXPECT_EQ(S->iMiccombTypePending, -1);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S), c.type);
        EXPECT_EQ(disagreement(S), "");
    }
    // Out-of-range requests are ignored; a later request replaces an earlier one.
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, 4);
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, -1);
    EXPECT_EQ(S->iMiccombTypePending, -1);
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, 2);
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, 1);
    TovixAlgCoreSpeechenhIccSigenhCombpfApplyPendingType(S);
    EXPECT_EQ(S->iMiccombType, 1);
    // The other seat was never touched.
    EXPECT_EQ(ps->pppsCombpf[0][1]->iMiccombTypePending, -1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(ps), 0);
}

// A bit pattern of one frame's seat outputs.
uint64_t frameHash(SeatBuffers& out)
{
    uint64_t h = 1469598103934665603ull;
    for (auto& rows : out.seats)
        for (size_t s = 0; s < rows.data.size(); ++s)
            for (int k = 0; k < kK; ++k)
            {
                uint32_t u[2];
                std::memcpy(u, &rows.data[s][k], sizeof u);
                h = (h ^ u[0]) * 1099511628211ull;
                h = (h ^ u[1]) * 1099511628211ull;
            }
    return h;
}

// The GUI thread requests 200 types while the processing thread runs
// frames; after every frame the processing thread checks that the seat's
// type and everything derived from it agree, and notes the frame in which
// each type was taken.  The requester waits until each request has been
// taken and a frame has run after it (counters, no clocks).  A sequential
// run of a second top, with the same requests before the same frames and the
// same random state, gives the same outputs bit for bit.
TEST_F(CombpfTypeTest, TypeChangesFromAnotherThreadNeverLeaveAFrameHalfSwitched)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = make();
    tTovixAlgCoreSpeechenhIccSigenh* psReplay = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psReplay, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[0][0];
    Frame in;
    SeatBuffers out(m_seats, kK);
    std::atomic<bool> bStop{false};
    std::atomic<long> iFramesChecked{0};
    std::atomic<int> iBadFrames{0};
    std::atomic<int> iNonFinite{0};
    std::string firstBad;
    std::vector<uint64_t> hashes;
    std::vector<std::pair<long, int>> taken;  // frame, type
    const uint32_t uSeed = 12345u;
    TovixPalSetRandomUniformState(uSeed);
    std::thread processing([&] {
        int iType = S->iMiccombType;
        while (!bStop.load())
        {
            TovixAlgCoreSpeechenhIccSigenhProcess(ps, in.mics.ptr(), in.feedback.ptr(), in.echo.ptr(), nullptr,
                                                  out.out(), out.flags());
            const long f = static_cast<long>(hashes.size());
            hashes.push_back(frameHash(out));
            if (S->iMiccombType != iType)
            {
                iType = S->iMiccombType;
                taken.emplace_back(f, iType);
            }
            const std::string d = disagreement(S);
            if (!d.empty() && iBadFrames.fetch_add(1) == 0)
                firstBad = d;
            for (int k = 0; k < kK; ++k)
                if (!std::isfinite(out.seats[0].data[0][k].re) || !std::isfinite(out.seats[0].data[0][k].im))
                {
                    iNonFinite.fetch_add(1);
                    break;
                }
            iFramesChecked.fetch_add(1);
        }
    });
    const int kTypes[] = {3, 0, 2, 1, 3, 2, 0, 1};
    int iTaken = 0;
    for (int i = 0; i < 200; ++i)
    {
        const int t = kTypes[i % 8];
        TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, t);
        while (__atomic_load_n(&S->iMiccombTypePending, __ATOMIC_ACQUIRE) != -1)
            std::this_thread::yield();
        const long iFrames = iFramesChecked.load();
        while (iFramesChecked.load() < iFrames + 1)
            std::this_thread::yield();
        if (TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S) == t)
            ++iTaken;
    }
    bStop.store(true);
    processing.join();
    EXPECT_EQ(iTaken, 200);
    EXPECT_EQ(iBadFrames.load(), 0) << firstBad;
    EXPECT_EQ(iNonFinite.load(), 0);
    EXPECT_GE(iFramesChecked.load(), 200);
    ASSERT_EQ(taken.size(), 200u);

    // The same requests before the same frames, one thread.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* R = psReplay->pppsCombpf[0][0];
    TovixPalSetRandomUniformState(uSeed);
    size_t iNext = 0;
    long iFirstDifference = -1;
    for (long f = 0; f < static_cast<long>(hashes.size()); ++f)
    {
        if (iNext < taken.size() && taken[iNext].first == f)
            TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(R, taken[iNext++].second);
        TovixAlgCoreSpeechenhIccSigenhProcess(psReplay, in.mics.ptr(), in.feedback.ptr(), in.echo.ptr(), nullptr,
                                              out.out(), out.flags());
        if (frameHash(out) != hashes[static_cast<size_t>(f)] && iFirstDifference < 0)
            iFirstDifference = f;
    }
    EXPECT_EQ(iFirstDifference, -1) << "of " << hashes.size() << " frames";
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(psReplay), 0);
}

} // namespace

}  // namespace core_speechenh_icc_sigenh_combpf_test
