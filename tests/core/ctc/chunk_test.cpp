/*
 * Checks how one chunk record is read from an INI text and when a chunk counts as usable for given
 * spectra. The reading tests go through a helper that writes the text to the fixture's folder,
 * loads it, reads one record and drops the configuration again, so a record has to stand on its
 * own. The usability test skips the file and fills the record by hand. Records come from the
 * fixture's root context and each test frees its own before TearDown closes that context.
 */
#include "core/ctc/chunk.h"

#include <gtest/gtest.h>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace
{

class ChunkTest : public CtcTest
{
protected:
    // Each call overwrites the same file, so a record sees only the text of its own call. The file
    // is loaded by its bare name through the configuration path set in SetUp. The check is an
    // EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
    // The caller tests the result for null and frees it.
    tTovixAlgCoreCtcChunk* read(const std::string& text, int iIndex, int N = 256, float fs = 44100.0f)
    {
        writeConfig("ctc_post.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("ctc_post.ini");
        EXPECT_NE(psConfig, nullptr);
        tTovixAlgCoreCtcChunk* ps = TovixAlgCoreCtcChunkRead(psRoot, psConfig, iIndex, N, fs);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Bins are value / fs * N rounded with halves away from zero (44.1 kHz, 256
// bins: 1000 Hz is 5.80, 3000 Hz is 17.41; 430.6640625 Hz is exactly 2.5).
TEST_F(ChunkTest, FrequenciesBecomeBinsRoundedAwayFromZero)
{
    struct Case
    {
        const char* pcKey;
        double dHz;
        // The pointer to member lets one loop check three different fields.
        int tTovixAlgCoreCtcChunk::*piBins;
        int iBins;
    };
    // The 2.5 case tells the rounding rules apart: halves to even would give 2 instead of 3. 22050
    // Hz is half the sampling rate and lands on the last bin, 256 / 2 = 128.
    const Case cases[] = {
        {"fChunk0StartFreqIn", 1000.0, &tTovixAlgCoreCtcChunk::iStartBinIn, 6},
        {"fChunk0Len", 3000.0, &tTovixAlgCoreCtcChunk::iLenBins, 17},
        {"fChunk0StartFreqOut", 0.0, &tTovixAlgCoreCtcChunk::iStartBinOut, 0},
        {"fChunk0StartFreqOut", 430.6640625, &tTovixAlgCoreCtcChunk::iStartBinOut, 3},
        {"fChunk0Len", 602.9296875, &tTovixAlgCoreCtcChunk::iLenBins, 4},  // 3.5 bins
        {"fChunk0StartFreqIn", 22050.0, &tTovixAlgCoreCtcChunk::iStartBinIn, 128},
    };
    for (const Case& c : cases)
    {
        char pcLine[128];
        // Ten digits are needed to write 430.6640625 exactly. The default six would give 430.664,
        // just below 2.5 bins, and the case would round to 2.
        std::snprintf(pcLine, sizeof pcLine, "%s = %.10g\n", c.pcKey, c.dHz);
        tTovixAlgCoreCtcChunk* ps = read(pcLine, 0);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->*c.piBins, c.iBins) << pcLine;
        TovixAlgCoreCtcChunkFree(psRoot, &ps);
        EXPECT_EQ(ps, nullptr);
    }
}

// Every key of record i carries i; absent keys leave zero, except the
// compression factor, which is 1 (a factor of 0 would divide by zero in the
// splitter and combiner).
TEST_F(ChunkTest, RecordElevenReadsItsOwnKeysAndAbsentKeysKeepTheirDefaults)
{
    // The keys of record 1 are a trap: if index 10 were cut to its first digit, iChIn would be 7
    // and the compression factor 3.
    tTovixAlgCoreCtcChunk* ps = read("iChunk10ChIn = 1\niChunk10ChOut = 2\nfChunk10Gain = 0.5\nbChunk10Ref = true\n"
                                     "fChunk10StartFreqIn = 1000\niChunk1ChIn = 7\nfChunk1CompFactor = 3\n",
                                     10);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iChIn, 1);
    EXPECT_EQ(ps->iChOut, 2);
    EXPECT_FLOAT_EQ(ps->fGain, 0.5f);
    EXPECT_EQ(ps->bRef, 1);
    EXPECT_EQ(ps->iStartBinIn, 6);
    EXPECT_EQ(ps->fCompFactor, 1.0f);
    EXPECT_EQ(ps->fLen, 0.0f);
    EXPECT_EQ(ps->iLenBins, 0);
    TovixAlgCoreCtcChunkFree(psRoot, &ps);

    // Record 3 is read although records 0 to 2 are absent. A gain that is not given is 0, not 1.
    ps = read("iChunk3ChIn = 1\niChunk3ChOut = 1\n", 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fGain, 0.0f);
    EXPECT_EQ(ps->fCompFactor, 1.0f);
    TovixAlgCoreCtcChunkFree(psRoot, &ps);
}

TEST_F(ChunkTest, CompressionFactorOfZeroOrLessIsRefusedWithAWarning)
{
    for (const char* pcValue : {"0", "-2", "nan"})
    {
        // The capture must exist before the read that reports, and a new one per value keeps an
        // earlier message from satisfying the check.
        MessageCapture capture;
        tTovixAlgCoreCtcChunk* ps = read(std::string("fChunk0CompFactor = ") + pcValue + "\n", 0);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->fCompFactor, 1.0f) << pcValue;
        // "nan" is no number: refused by the reader itself, with an error.
        EXPECT_TRUE(capture.contains("fChunk0CompFactor", TOVIX_MESSAGE_WARNING) ||
                    capture.contains("fChunk0CompFactor", TOVIX_MESSAGE_ERROR))
            << capture.dump();
        TovixAlgCoreCtcChunkFree(psRoot, &ps);
    }
    // A factor between 0 and 1 is valid and must come through unchanged.
    tTovixAlgCoreCtcChunk* ps = read("fChunk0CompFactor = 0.5\n", 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fCompFactor, 0.5f);
    TovixAlgCoreCtcChunkFree(psRoot, &ps);
}

// A user with 2 inputs, 3 outputs and 129 bins: every chunk outside them is
// refused with a warning naming the reason.
TEST_F(ChunkTest, ChunksOutsideTheSpectraAreRefusedWithTheirReason)
{
    struct Case
    {
        int iChIn, iChOut, iIn, iOut, iLen;
        const char* pcReason;  // null: usable
    };
    // The upper limit is exact: 120 + 9 = 129 still fits, 121 + 9 = 130 and 125 + 5 = 130 do not.
    // In the last row start plus length is 4,000,000,000, beyond a 32-bit int, so a wrapped sum
    // must not pass as a small one. Its output band is too long as well, yet the input band has to
    // be named.
    const Case cases[] = {
        {0, 0, 0, 0, 129, nullptr},
        {1, 2, 100, 120, 9, nullptr},
        {2, 0, 0, 0, 1, "input channel"},
        {-1, 0, 0, 0, 1, "input channel"},
        {0, 3, 0, 0, 1, "output channel"},
        {0, 0, 0, 0, -1, "negative"},
        {0, 0, 121, 0, 9, "input band"},
        {0, 0, -1, 0, 2, "input band"},
        {0, 0, 0, 125, 5, "output band"},
        {0, 0, 0, -4, 2, "output band"},
        {0, 0, 2000000000, 0, 2000000000, "input band"},
    };
    for (const Case& c : cases)
    {
        // The gain stays 0 in every row, so a silent chunk still counts as usable.
        tTovixAlgCoreCtcChunk s{};
        s.iChIn = c.iChIn;
        s.iChOut = c.iChOut;
        s.iStartBinIn = c.iIn;
        s.iStartBinOut = c.iOut;
        s.iLenBins = c.iLen;
        s.fCompFactor = 1.0f;
        MessageCapture capture;
        const bool bUsable = TovixAlgCoreCtcChunkUsable(&s, 4, 2, 3, 129, "Test user");
        EXPECT_EQ(bUsable, c.pcReason == nullptr) << c.iChIn << " " << c.iChOut << " " << c.iIn << " " << c.iOut;
        if (c.pcReason != nullptr)
        {
            EXPECT_TRUE(capture.contains(c.pcReason, TOVIX_MESSAGE_WARNING)) << capture.dump();
            EXPECT_TRUE(capture.contains("Test user: chunk 4", TOVIX_MESSAGE_WARNING)) << capture.dump();
        }
        else
        {
            // A usable chunk must be accepted without a message of any level.
            EXPECT_EQ(capture.entries().size(), 0u) << capture.dump();
        }
    }
}

}  // namespace
