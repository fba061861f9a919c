// Channel strip: a one-cell strip equals its cell, impulses routed through
// every mixer pair of a 2 x 3 grid, silence without mixer keys, the
// replacements of rows, columns and codes, and a failing cell that leaves
// nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/common/channelstrip.h"
#include "core/common/nonlinearity.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

class ChannelstripTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonChannelstrip* make(const std::string& ini, int iChannels = 2, int F = 64)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonChannelstrip* ps =
            TovixAlgCoreCommonChannelstripInit(psRoot, psRootProfiler, psConfig, "Fx", F, 48000.0f, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

// One row, one column, a nonlinearity cell and a 0 dB mixer: the strip's
// output is the cell's, bit for bit (the mixer adds 1 x the cell's output to
// zero), frame after frame.
TEST_F(ChannelstripTest, OneCellWithAUnitMixerEqualsItsCell)
{
    const std::string ini =
        "FxNumberEffectRows = 1\r\nFxNumberEffectColumns = 1\r\nFxEnabledLimiter = false\r\n"
        "FxEffectTypeRow0Col0 = 8\r\nFxRow0Col0TypeChannel1 = 2\r\n"
        "FxMixerCol0Channel0In0Out0Active = 1\r\nFxMixerCol0Channel1In0Out0Active = 1\r\n"
        "FxMixerCol0Channel0In0Out0Gain = 0\r\nFxMixerCol0Channel1In0Out0Gain = 0\r\n";
    tTovixAlgCoreCommonChannelstrip* ps = make(ini);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreConfig* psConfig = loadConfigText(ini);
    tTovixAlgCoreCommonNonlinearity* psCell =
        TovixAlgCoreCommonNonlinearityInit(psRoot, nullptr, psConfig, "FxRow0Col0", 64, 48000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psCell, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripReset(ps), 0);
    TovixAlgCoreCommonNonlinearityReset(psCell);
    EXPECT_EQ(ps->pppsMixingMatrices[0][0]->iNumInputs, 1);
    EXPECT_EQ(ps->pppsMixingMatrices[0][1]->iNumOutputs, 1);
    const std::vector<float> x = noise(64 * 20 * 2, 4);
    Frames a(2, 64), b(2, 64);
    for (int f = 0; f < 20; ++f)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                a.data[c][n] = b.data[c][n] = 0.3f * x[(f * 2 + c) * 64 + n];
        TovixAlgCoreCommonChannelstripProcess(ps, a.ptr());
        TovixAlgCoreCommonNonlinearityProcess(psCell, b.ptr(), 64);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                ASSERT_EQ(a.data[c][n], b.data[c][n]) << f << " " << c << " " << n;
    }
    EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(psCell), 0);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// Two rows, three empty columns (every cell passes its row).  For each
// pair (i, j) of each column's mixer, a strip with only that pair on (gain
// g) plus the pairs that carry row j onwards (row j to row 0 behind the
// later columns) gives g times the impulse on every channel; any other
// pair alone gives silence where the path is broken.
TEST_F(ChannelstripTest, ImpulsesFollowEveryMixerPairOfATwoByThreeGrid)
{
    for (int col = 0; col < 3; ++col)
    {
        const int iOutputs = col == 2 ? 1 : 2;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < iOutputs; ++j)
            {
                SCOPED_TRACE(std::to_string(col) + " " + std::to_string(i) + " " + std::to_string(j));
                std::string ini = "FxEnabledLimiter = 0\r\n";
                auto pair = [&ini](int c, int in, int out, const char* pcGain) {
                    for (int k = 0; k < 2; ++k)
                    {
                        const std::string key = "FxMixerCol" + std::to_string(c) + "Channel" + std::to_string(k) +
                                                "In" + std::to_string(in) + "Out" + std::to_string(out);
                        ini += key + "Active = 1\r\n" + key + "Gain = " + pcGain + "\r\n";
                    }
                };
                // Before the pair's column the input reaches row i straight
                // through; behind it row j goes on to the output.
                for (int c = 0; c < col; ++c)
                    pair(c, i, i, "0");
                pair(col, i, j, "-6");
                for (int c = col + 1; c < 3; ++c)
                    pair(c, c == 2 ? j : j, c == 2 ? 0 : j, "0");
                tTovixAlgCoreCommonChannelstrip* ps = make(ini);
                ASSERT_NE(ps, nullptr);
                Frames fr(2, 64);
                fr.data[0][5] = 1.0f;
                fr.data[1][9] = -0.5f;
                TovixAlgCoreCommonChannelstripProcess(ps, fr.ptr());
                const float g = std::pow(10.0f, -6.0f / 20.0f);
                for (int n = 0; n < 64; ++n)
                {
                    EXPECT_NEAR(fr.data[0][n], n == 5 ? g : 0.0f, 1e-6f) << n;
                    EXPECT_NEAR(fr.data[1][n], n == 9 ? -0.5f * g : 0.0f, 1e-6f) << n;
                }
                // The same path with the pair switched off carries nothing.
                ps->pppsMixingMatrices[col][0]->ppbActivationMatrix[i][j] = 0;
                ps->pppsMixingMatrices[col][1]->ppbActivationMatrix[i][j] = 0;
                Frames fr2(2, 64);
                fr2.data[0][5] = 1.0f;
                fr2.data[1][9] = -0.5f;
                TovixAlgCoreCommonChannelstripProcess(ps, fr2.ptr());
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < 64; ++n)
                        EXPECT_EQ(fr2.data[c][n], 0.0f);
                EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
            }
    }
}

TEST_F(ChannelstripTest, WithoutMixerKeysTheOutputIsSilence)
{
    tTovixAlgCoreCommonChannelstrip* ps = make("FxEffectTypeRow0Col0 = 9\r\nFxEffectTypeRow1Col2 = 2\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->psLimiter, nullptr);
    TovixAlgCoreCommonChannelstripReset(ps);
    const std::vector<float> x = noise(128, 9);
    Frames fr(2, 64);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            fr.data[c][n] = x[c * 64 + n];
    TovixAlgCoreCommonChannelstripProcess(ps, fr.ptr());
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            EXPECT_EQ(fr.data[c][n], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

TEST_F(ChannelstripTest, SizesAndCodesOutOfRangeAreReplaced)
{
    MessageCapture capture;
    tTovixAlgCoreCommonChannelstrip* ps =
        make("FxNumberEffectRows = 0\r\nFxNumberEffectColumns = 0\r\nFxEffectTypeRow0Col0 = 13\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumberEffectRows, 1);
    EXPECT_EQ(ps->iNumberEffectColumns, 1);
    EXPECT_EQ(ps->ppeFxType[0][0], 0);
    EXPECT_EQ(ps->pppvChstripModules[0][0], nullptr);
    EXPECT_TRUE(capture.contains("Invalid number of effect columns: 0. Reset to 1.", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(capture.contains("Invalid number of effect rows: 0. Reset to 1.", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(capture.contains("Invalid effect type 13 in Row 0Col0. Deactivate effect module.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
    MessageCapture quiet;
    ps = make("FxEffectTypeRow0Col0 = -1\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppeFxType[0][0], -1);
    EXPECT_EQ(ps->pppvChstripModules[0][0], nullptr);
    EXPECT_EQ(quiet.count("Invalid effect type"), 0);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// An equaliser cannot run without channels: its cell fails, the later
// cells stay empty, the limiter is still built, and init returns null with
// nothing left in the parent's context.
TEST_F(ChannelstripTest, AFailingCellReleasesEverything)
{
    MessageCapture capture;
    tTovixAlgCoreCommonChannelstrip* ps =
        make("FxEffectTypeRow0Col0 = 1\r\nFxEffectTypeRow0Col1 = 7\r\nFxEffectTypeRow1Col0 = 2\r\n", 0);
    EXPECT_EQ(ps, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of effect row 0, col 1 failed!", TOVIX_MESSAGE_ERROR))
        << capture.dump();
    EXPECT_TRUE(capture.contains("Init: Tovix.Channelstrip.Lim")) << capture.dump();
    EXPECT_FALSE(capture.contains("Init: Tovix.Channelstrip.Flange")) << capture.dump();
    EXPECT_TRUE(capture.contains("Deinit: Tovix.Channelstrip.Lim")) << capture.dump();
    EXPECT_TRUE(capture.contains("Deinit: Tovix.Channelstrip")) << capture.dump();
}

// Every cell type in one strip: built, reset, run and freed.
TEST_F(ChannelstripTest, EveryCellTypeRunsAndResets)
{
    std::string ini = "FxNumberEffectRows = 3\r\nFxNumberEffectColumns = 4\r\n";
    for (int code = 1; code <= 12; ++code)
        ini += "FxEffectTypeRow" + std::to_string((code - 1) / 4) + "Col" + std::to_string((code - 1) % 4) +
               " = " + std::to_string(code) + "\r\n";
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 3; ++i)
                ini += "FxMixerCol" + std::to_string(c) + "Channel" + std::to_string(k) + "In" + std::to_string(i) +
                       "Out" + std::to_string(c == 3 ? 0 : i) + "Active = 1\r\n";
    tTovixAlgCoreCommonChannelstrip* ps = make(ini);
    ASSERT_NE(ps, nullptr);
    for (int code = 1; code <= 12; ++code)
        EXPECT_NE(ps->pppvChstripModules[(code - 1) / 4][(code - 1) % 4], nullptr) << code;
    EXPECT_EQ(TovixAlgCoreCommonChannelstripReset(ps), 0);
    const std::vector<float> x = noise(64 * 2 * 30, 2);
    Frames fr(2, 64);
    for (int f = 0; f < 30; ++f)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                fr.data[c][n] = 0.2f * x[(f * 2 + c) * 64 + n];
        TovixAlgCoreCommonChannelstripProcess(ps, fr.ptr());
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                ASSERT_TRUE(std::isfinite(fr.data[c][n]));
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}
