// The polynomial coefficients reach the processing thread as whole sets: a
// second thread commits new sets while frames run, and every frame must equal
// the frame of a sequential run that applied the set this frame took, at the
// same frame.  A frame that mixed two sets matches neither.  Also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/common/nonlinearity.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

const int kChannels = 2;
const int kFrame = 64;
const int kOrder = 5;
const unsigned kSets = 300;

class NonlinearityHandoverTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonNonlinearity* make()
    {
        // Polynomials on both channels, no level stages: the output is the
        // polynomial of the input and nothing else.
        tTovixAlgCoreConfig* psConfig = loadConfigText(
            "NlTypeChannel0 = 1\r\nNlTypeChannel1 = 1\r\nNlPolynomialMaxOrder = " + std::to_string(kOrder) +
            "\r\nNlPowerAdjustmentChannel0Active = 0\r\nNlPowerAdjustmentChannel1Active = 0\r\n"
            "NlMeanRemovalChannel0Active = 0\r\nNlMeanRemovalChannel1Active = 0\r\n");
        tTovixAlgCoreCommonNonlinearity* ps =
            TovixAlgCoreCommonNonlinearityInit(psRoot, psRootProfiler, psConfig, "Nl", kFrame, 44100.0f, kChannels);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Set g differs from every other set in every coefficient; set 0 is the one
// Init read.
float coefficient(unsigned g, int c, int k)
{
    return 0.001f * static_cast<float>(g) + 0.1f * static_cast<float>(k) - 0.05f * static_cast<float>(c);
}

void writeSet(tTovixAlgCoreCommonNonlinearity* ps, unsigned g)
{
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < kOrder; ++k)
            ps->ppfPolyCoeffs[c][k] = coefficient(g, c, k);
}

void fillFrame(Frames& fr, int iFrame)
{
    for (int c = 0; c < kChannels; ++c)
        for (int n = 0; n < kFrame; ++n)
            fr.data[c][n] = 0.9f * static_cast<float>(((iFrame * kFrame + n + 17 * c) % 101) - 50) / 50.0f;
}

}  // namespace

TEST_F(NonlinearityHandoverTest, SetsCommittedWhileFramesRunMatchASequentialRunAtTheSameFrames)
{
    tTovixAlgCoreCommonNonlinearity* psLive = make();
    tTovixAlgCoreCommonNonlinearity* psSequential = make();
    ASSERT_NE(psLive, nullptr);
    ASSERT_NE(psSequential, nullptr);
    // Init's set holds the identity: give both runs set 0 of the table.
    writeSet(psLive, 0);
    writeSet(psSequential, 0);
    ASSERT_EQ(TovixAlgCoreCommonNonlinearityCommitPolynomial(psLive), 0);
    ASSERT_EQ(TovixAlgCoreCommonNonlinearityCommitPolynomial(psSequential), 0);
    // Generation 1 is that commit; set g arrives as generation g + 1.
    std::atomic<bool> bStart{false};
    std::atomic<bool> bDone{false};
    std::thread tab([&] {
        while (!bStart.load())
        {
        }
        for (unsigned g = 1; g <= kSets; ++g)
        {
            writeSet(psLive, g);
            EXPECT_EQ(TovixAlgCoreCommonNonlinearityCommitPolynomial(psLive), 0);
        }
        bDone.store(true);
    });

    std::vector<std::vector<float>> out;
    std::vector<unsigned> used;
    Frames fr(kChannels, kFrame);
    bStart.store(true);
    // Frames run until the last set was taken (it is, at the frame after its
    // commit at the latest).
    for (int i = 0;; ++i)
    {
        const bool bAllCommitted = bDone.load();
        fillFrame(fr, i);
        TovixAlgCoreCommonNonlinearityProcess(psLive, fr.ptr(), kFrame);
        const unsigned uGeneration = TovixAlgCoreFrameSwapCurrent(&psLive->sPolySwap)->uGeneration;
        used.push_back(uGeneration);
        for (int c = 0; c < kChannels; ++c)
            out.push_back(fr.data[c]);
        if (bAllCommitted && uGeneration == kSets + 1)
            break;
    }
    tab.join();

    unsigned uApplied = 1;
    for (size_t i = 0; i < used.size(); ++i)
    {
        ASSERT_GE(used[i], uApplied) << "frame " << i << " went back to an older set";
        if (used[i] != uApplied)
        {
            writeSet(psSequential, used[i] - 1);
            ASSERT_EQ(TovixAlgCoreCommonNonlinearityCommitPolynomial(psSequential), 0);
            uApplied = used[i];
        }
        fillFrame(fr, static_cast<int>(i));
        TovixAlgCoreCommonNonlinearityProcess(psSequential, fr.ptr(), kFrame);
        for (int c = 0; c < kChannels; ++c)
            ASSERT_EQ(0, std::memcmp(fr.data[c].data(), out[i * kChannels + c].data(), sizeof(float) * kFrame))
                << "frame " << i << ", channel " << c << ", set " << used[i] - 1;
    }
    EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(psLive), 0);
    EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(psSequential), 0);
}
