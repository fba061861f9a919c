#include "core/ctc/subband_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

#include "core/ctc/post.h"
#include "core/ctc/pre.h"
#include "ctc_fixture.h"

namespace core_ctc_subband_stage_test {

namespace
{

const float kFs = 44100.0f;
const int kR = 64;

// Only the bridge between the filterbanks: no other stage changes its input.
const std::string kBridgeOnly =
    "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
    "bGainEnabled = false\n";
// Input 0, 24 .. 43 bins, to output 1 from bin 15 (N = 256 at 44.1 kHz).
const std::string kChunk =
    "iNumOfChunk = 1\niChunk0ChIn = 0\niChunk0ChOut = 1\nfChunk0StartFreqIn = 4134.375\n"
    "fChunk0StartFreqOut = 2583.984375\nfChunk0Len = 3445.3125\nfChunk0Gain = 1\nfChunk0CompFactor = 1\n";

// Which way the output spectra were made.
enum class Road
{
    Copy,    // the first min(in, out) input spectra bit for bit, the other outputs zero
    Silent,  // every output spectrum zero
    Phone,   // the phone channel splitter (output 0 holds input bins 0 .. B-1, output 1 input bin B as its DC)
    Chunk    // the chunk-based splitter (the chunk fills output 1 only)
};

bool isZero(const tTovixAlgCoreComplex& c)
{
    return c.re == 0.0f && c.im == 0.0f;
}

bool allZero(const tTovixAlgCoreComplex* pc, int n)
{
    return std::all_of(pc, pc + n, isZero);
}

// Checks the output spectra against the input spectra of the same frame.
void expectRoad(Road eRoad, tTovixAlgCoreComplex** ppcAna, tTovixAlgCoreComplex** ppcSyn, int iIn, int iOut, int K,
                int B)
{
    switch (eRoad)
    {
    case Road::Copy:
        for (int c = 0; c < iOut; ++c)
            for (int k = 0; k < K; ++k)
            {
                const tTovixAlgCoreComplex want = c < iIn ? ppcAna[c][k] : tTovixAlgCoreComplex{0.0f, 0.0f};
                ASSERT_EQ(ppcSyn[c][k].re, want.re) << "output " << c << " bin " << k;
                ASSERT_EQ(ppcSyn[c][k].im, want.im) << "output " << c << " bin " << k;
            }
        break;
    case Road::Silent:
        for (int c = 0; c < iOut; ++c)
            EXPECT_TRUE(allZero(ppcSyn[c], K)) << "output " << c;
        break;
    case Road::Phone:
        for (int k = 0; k < B; ++k)
            ASSERT_EQ(ppcSyn[0][k].re, ppcAna[0][k].re) << "bin " << k;
        EXPECT_TRUE(allZero(ppcSyn[0] + B, K - B));
        EXPECT_EQ(ppcSyn[1][0].re, ppcAna[0][B].re);
        EXPECT_EQ(ppcSyn[1][0].im, 0.0f);
        break;
    case Road::Chunk:
        EXPECT_TRUE(allZero(ppcSyn[0], K));
        EXPECT_FALSE(allZero(ppcSyn[1], K));
        break;
    }
}

}  // namespace

class SubbandStageTest : public CtcTest
{
};

// The road both subband stages share: the first variant its keys select and
// its run switch lets run makes the output spectra (the phone splitter
// before the chunk-based one); with none running the channel splitter passes
// its first spectra unchanged and silences the others, and the combiner is
// silent.
TEST_F(SubbandStageTest, TheFirstVariantThatRunsOrTheStagesOwnFallbackMakesTheOutputSpectra)
{
    struct Case
    {
        const char* pcName;
        bool bPre;
        int iIn;
        int iOut;
        std::string text;
        Road eRoad;
    };
    const std::string kBoth = "bChSplitterEnabled = true\nbChunkBasedSplitterEnabled = true\n"
                              "bChunkPhoneChannelSplitterActive = true\n" + kChunk;
    const Case cases[] = {
        {"splitter, both selected", false, 1, 2, kBoth, Road::Phone},
        {"splitter, phone splitter not running", false, 1, 2, kBoth + "bPhoneChannelSplitterActive = false\n",
         Road::Chunk},
        {"splitter, phone splitter not running, chunks not selected", false, 1, 2,
         "bPhoneChannelSplitterActive = false\n", Road::Copy},
        {"splitter, none selected, more outputs", false, 2, 3, "bChSplitterEnabled = false\n", Road::Copy},
        {"splitter, none selected, fewer outputs", false, 3, 2, "bChSplitterEnabled = false\n", Road::Copy},
        {"splitter, chunks selected but not running", false, 2, 3,
         "bChSplitterEnabled = false\nbChunkBasedSplitterEnabled = true\nbChunkPhoneChannelSplitterActive = false\n" +
             kChunk,
         Road::Copy},
        {"combiner, none selected", true, 2, 1, "bChCombinerEnabled = false\n", Road::Silent},
        {"combiner, neither running", true, 3, 2,
         "bSignalCombinationActive = false\nbChunkBasedCombinerEnabled = true\n"
         "bChunkPhoneChannelCombinerActive = false\n" + kChunk,
         Road::Silent},
    };
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeConfig(c.bPre ? "ctc_pre.ini" : "ctc_post.ini", kBridgeOnly + c.text);
        tTovixAlgCoreCtcPre* psPre = nullptr;
        tTovixAlgCoreCtcPost* psPost = nullptr;
        tTovixAlgCoreCtcSubbandStage* psStage = nullptr;
        tTovixAlgCoreComplex** ppcAna = nullptr;
        tTovixAlgCoreComplex** ppcSyn = nullptr;
        int B = 0;
        if (c.bPre)
        {
            psPre = TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, kFs, c.iOut, c.iIn);
            ASSERT_NE(psPre, nullptr);
            ASSERT_NE(psPre->psCombDelayCorrection, nullptr);
            psStage = psPre->psCombDelayCorrection;
            ppcAna = psPre->psCombDelayCorrection->ppcAnaOut;
            ppcSyn = psPre->psCombDelayCorrection->ppcSynIn;
        }
        else
        {
            psPost = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, kR, kFs, c.iIn, c.iOut);
            ASSERT_NE(psPost, nullptr);
            ASSERT_NE(psPost->psChannelSplitter, nullptr);
            psStage = psPost->psChannelSplitter;
            ppcAna = psPost->psChannelSplitter->ppcFBAnaOut;
            ppcSyn = psPost->psChannelSplitter->ppcFBSynIn;
            B = psPost->psChannelSplitter->psPhoneChannelSplitter->iBSubChannel;
        }
        const int K = psStage->iFftOrder / 2 + 1;
        TestRows<float> in(c.iIn, kR), out(c.iOut, kR, 9.0f);
        for (int m = 0; m < 4; ++m)
        {
            for (auto& row : in.data)
                for (float& v : row)
                    v = noise(gen);
            if (c.bPre)
                TovixAlgCoreCtcPreProcess(psPre, in.ptr(), out.ptr());
            else
                TovixAlgCoreCtcPostProcess(psPost, in.ptr(), out.ptr());
            // The input spectra are not all zero, so a copy is told from silence.
            ASSERT_FALSE(allZero(ppcAna[0], K));
            expectRoad(c.eRoad, ppcAna, ppcSyn, c.iIn, c.iOut, K, B);
        }
        EXPECT_EQ(c.bPre ? TovixAlgCoreCtcPreFree(psPre) : TovixAlgCoreCtcPostFree(psPost), 0);
    }
}

// The bands in bins, halves away from zero: at 44.1 kHz and N = 256 a bin is
// 172.27 Hz, so 500 Hz (2.90 bins) is 3 and 3500 Hz (20.32) is 20, and the
// reference band starts at 20 - 15 + 1 = 6; a value no spectrum holds is -1.
// (The start is not checked here: the users refuse a negative one.)
TEST(SubbandStageBands, HzBecomeWholeBinsAndTheReferenceBandSitsBelowTheFirstSubChannelsEdge)
{
    struct Case
    {
        float fRef, fSub;
        int iRef, iSub, iStart;
    };
    const float kInf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {500.0f, 3500.0f, 3, 20, 6},
        {258.3984375f, 430.6640625f, 2, 3, -6},  // 1.5 and 2.5 bins exactly
        {-258.3984375f, 3500.0f, -2, 20, 31},    // -1.5 bins
        {kInf, 1e12f, -1, -1, 5},
    };
    for (const Case& c : cases)
    {
        T_INT iRef = 0, iSub = 0, iStart = 0;
        TovixAlgCoreCtcSubbandBandsInBins(kFs, 256, c.fRef, c.fSub, &iRef, &iSub, &iStart);
        EXPECT_EQ(iRef, c.iRef) << c.fRef;
        EXPECT_EQ(iSub, c.iSub) << c.fSub;
        EXPECT_EQ(iStart, c.iStart) << c.fRef << " " << c.fSub;
    }
}

}  // namespace core_ctc_subband_stage_test
