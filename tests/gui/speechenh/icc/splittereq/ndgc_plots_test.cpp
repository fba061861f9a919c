// Signal registration of the NDGC: the names, kinds and shapes of its
// entries for the default layout, the noise scenario's channels per seat
// (also after a row without listener seats and with more seats than
// channels), and no music entries without a music reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "gui/speechenh/icc/splittereq/ndgc_plots.h"
#include "ndgc_gui_fixture.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_speechenh_icc_splittereq_ndgc_plots_test {

namespace
{
// Owns the plotter category tree for one test. The constructor expects no root left over from an
// earlier test, and the destructor deletes whatever root is then current. Declare it before the
// object under test: locals are destroyed in reverse order, so the tree outlives the scenarios'
// owner.
class TreeGuard
{
public:
    TreeGuard()
    {
        EXPECT_EQ(getPlotterCategoryRoot(), nullptr);
        parent = new TovixPlotterCategory(QStringLiteral("Splitter and equalizer"), nullptr, true, nullptr);
    }
    ~TreeGuard() { delete getPlotterCategoryRoot(); }
    TovixPlotterCategory* parent;
};

// Names registered in a context, oldest first.
std::vector<std::string> salNames(const tTovixAlgCoreMemManagement* psMem)
{
    std::vector<std::string> names;
    // The walk meets the newest entry first, so inserting each name at the front turns the list
    // into registration order.
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
        names.insert(names.begin(), e->pcName);
    return names;
}

// The seat a channel shows (its selection on the seat axis), -1 without one.
int seatOf(TovixPlotterScenario* pScenario, int c)
{
    TovixPlotterChannel* pChannel = pScenario->getChannel(c);
    // An axis of the seat kind without a selection is passed over like any other axis, so -1 also
    // covers a channel that has a seat axis but no chosen seat.
    for (int d = 0; d < pChannel->getNumDims(); ++d)
        if (pChannel->getAxisKind(d) == TOVIX_SAL_AXIS_SEAT && pChannel->getDimSelection(d) != nullptr)
            return *pChannel->getDimSelection(d);
    return -1;
}
}  // namespace

TEST_F(NdgcGuiTest, DefaultLayoutRegistersRowBuffersMusicAndEightMappingEntries)
{
    TreeGuard tree;
    ASSERT_NE(make({2}), nullptr);
    TovixAlgstructSpeechenhIccSplittereqNdgc algstruct(ps, tree.parent);
    EXPECT_FALSE(algstruct.registrationFailed());
    // The vector comparison checks order and count as well as names. The mapping part comes from 2
    // seats x 1 slot x 1 accumulation band x 1 mel band x 2 points x 2 values (gain and noise) = 8
    // entries.
    const std::vector<std::string> expected = {
        "pppfListenerAcc_row0",
        "pppfNoiseEstMag_icc_ndgc_row0",
        "pfMDGCMusicAbsSmoothdB",
        "ppppppsMappingNoiseToGainRow0Listener0Lsp0Accband0Mel0Point0_gain",
        "ppppppsMappingNoiseToGainRow0Listener0Lsp0Accband0Mel0Point0_noise",
        "ppppppsMappingNoiseToGainRow0Listener0Lsp0Accband0Mel0Point1_gain",
        "ppppppsMappingNoiseToGainRow0Listener0Lsp0Accband0Mel0Point1_noise",
        "ppppppsMappingNoiseToGainRow0Listener1Lsp0Accband0Mel0Point0_gain",
        "ppppppsMappingNoiseToGainRow0Listener1Lsp0Accband0Mel0Point0_noise",
        "ppppppsMappingNoiseToGainRow0Listener1Lsp0Accband0Mel0Point1_gain",
        "ppppppsMappingNoiseToGainRow0Listener1Lsp0Accband0Mel0Point1_noise",
    };
    EXPECT_EQ(salNames(ps->psMemManagement), expected);

    const tTovixAlgCoreSalEntry* psNoise = TovixAlgCoreSalFindInContext(ps->psMemManagement,
                                                                        "pppfNoiseEstMag_icc_ndgc_row0");
    ASSERT_NE(psNoise, nullptr);
    EXPECT_EQ(psNoise->iKind, TOVIX_SAL_KIND_SIGNAL);
    // Fatal on a mismatch, because the lines below index the axis and dimension arrays up to
    // element 2.
    ASSERT_EQ(psNoise->iNumDims, 3);
    EXPECT_EQ(psNoise->piAxes[0], TOVIX_SAL_AXIS_NONE);
    // Dimension 1 has length 2 for the two seats of row 0, and its axis kind is what seatOf()
    // looks for in a channel.
    EXPECT_EQ(psNoise->piDims[1], 2);
    EXPECT_EQ(psNoise->piAxes[1], TOVIX_SAL_AXIS_SEAT);
    EXPECT_EQ(psNoise->piDims[2], 1);
    const tTovixAlgCoreSalEntry* psGain = TovixAlgCoreSalFindInContext(
        ps->psMemManagement, "ppppppsMappingNoiseToGainRow0Listener1Lsp0Accband0Mel0Point1_gain");
    ASSERT_NE(psGain, nullptr);
    EXPECT_EQ(psGain->iKind, TOVIX_SAL_KIND_PARAMETER);
    EXPECT_EQ(psGain->iNumDims, 0);
    // The entry must hold the address of the module's own field, not of a copy, so that a read
    // through the registry follows later changes to the point.
    EXPECT_EQ(psGain->pvData, static_cast<void*>(&ps->ppppppsMappingNoiseToGain[0][1][0][0][0][1].fGaindB));
    EXPECT_STREQ(psGain->pcDescription, "Mapping of noise to gain: Row 0 Listener 1 Loudspeaker 0 Accband 0 Mel-band 0 "
                                        "Mapping point 1 -- gain");

    // Found by dotted path from the root, values read through the layer.
    EXPECT_EQ(TovixAlgCoreSalFindSignal(psRoot, "Tovix.Ndgc.pppfListenerAcc_row0"),
              TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppfListenerAcc_row0"));
    EXPECT_EQ(TovixAlgCoreSalFindSignal(psRoot, "Tovix.Ndgc.pppfNoiseEstMag_icc_ndgc_row0"), psNoise);
    // Starts at a value different from the expected 4.5, so a read that leaves the output
    // untouched fails the test.
    T_FLOAT fGain = 0.0f;
    EXPECT_EQ(TovixAlgCoreSalGetFloat(psRoot, "Tovix.Ndgc.ppppppsMappingNoiseToGainRow0Listener1Lsp0Accband0Mel0Point1_gain",
                                      &fGain, TOVIX_SAL_SCALE_LINEAR),
              0);
    EXPECT_EQ(fGain, 4.5f);

    TovixPlotterScenario* pNoise = algstruct.noiseScenario();
    ASSERT_NE(pNoise, nullptr);
    EXPECT_EQ(pNoise->getName(), QStringLiteral("NDGC noise estimation"));
    EXPECT_EQ(pNoise->getPlotSetting(), 4);
    EXPECT_EQ(pNoise->getYAxisLogMin(), -80.0f);
    EXPECT_EQ(pNoise->getYAxisLogMax(), -20.0f);
    ASSERT_GE(pNoise->getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(pNoise->getChannel(c)->isActive()) << c;
        // Both seats belong to row 0 and therefore share signal 0; the seat selection is what
        // tells the two channels apart.
        EXPECT_EQ(pNoise->getChannel(c)->getSignalIndex(), 0) << c;
        EXPECT_EQ(seatOf(pNoise, c), c);
    }
    ASSERT_NE(algstruct.musicScenario(), nullptr);
    EXPECT_EQ(algstruct.musicScenario()->getYAxisLinMin(), -50.0f);
    EXPECT_EQ(algstruct.musicScenario()->getYAxisLinMax(), 20.0f);
}

// Rows {0, 2, 1}: the empty row has no entries; channels 0, 1 show row 1's
// seats and channel 2 row 2's seat.  No music reference: no music entry or
// scenario.
TEST_F(NdgcGuiTest, RowsWithoutSeatsAreSkippedAndNoMusicMeansNoMusicEntries)
{
    TreeGuard tree;
    ASSERT_NE(make({0, 2, 1}, {}, 0), nullptr);
    TovixAlgstructSpeechenhIccSplittereqNdgc algstruct(ps, tree.parent);
    const std::vector<std::string> names = salNames(ps->psMemManagement);
    // Stops the test before names[0] to names[3] are read from a list that is too short.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "pppfListenerAcc_row1");
    EXPECT_EQ(names[1], "pppfListenerAcc_row2");
    EXPECT_EQ(names[2], "pppfNoiseEstMag_icc_ndgc_row1");
    EXPECT_EQ(names[3], "pppfNoiseEstMag_icc_ndgc_row2");
    // Four row buffers plus 3 seats x 2 points x 2 values = 16 entries. The exact total rules out
    // extra entries for the empty row or for music.
    EXPECT_EQ(names.size(), 4u + 3u * 2u * 2u);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "pfMDGCMusicAbsSmoothdB"), nullptr);
    EXPECT_EQ(algstruct.musicScenario(), nullptr);
    TovixPlotterScenario* pNoise = algstruct.noiseScenario();
    ASSERT_NE(pNoise, nullptr);
    ASSERT_GE(pNoise->getNumChannels(), 3);
    // The signal index counts the noise entries that exist, not the rows: row 0 has none, so row 1
    // is signal 0 and row 2 is signal 1. Seat numbers restart in each row, which is why channel 2
    // expects seat 0.
    const int aiSignal[] = {0, 0, 1};
    const int aiSeat[] = {0, 1, 0};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(pNoise->getChannel(c)->getSignalIndex(), aiSignal[c]) << c;
        EXPECT_EQ(seatOf(pNoise, c), aiSeat[c]) << c;
        EXPECT_TRUE(pNoise->getChannel(c)->isActive()) << c;
    }
}

// Four seats and the scenario's three channels: the fourth seat gets no
// channel and no channel is added for it.
TEST_F(NdgcGuiTest, SeatsBeyondTheLastChannelGetNone)
{
    TreeGuard tree;
    ASSERT_NE(make({2, 2}), nullptr);
    TovixAlgstructSpeechenhIccSplittereqNdgc algstruct(ps, tree.parent);
    TovixPlotterScenario* pNoise = algstruct.noiseScenario();
    ASSERT_NE(pNoise, nullptr);
    // An exact count here, unlike the lower bounds in the tests above, since a channel added for
    // the fourth seat is the failure to catch.
    ASSERT_EQ(pNoise->getNumChannels(), 3);
    // Channels fill row by row: row 0 takes two, row 1's seat 0 takes the third, and row 1's seat
    // 1 is left without one.
    const int aiSignal[] = {0, 0, 1};
    const int aiSeat[] = {0, 1, 0};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(pNoise->getChannel(c)->getSignalIndex(), aiSignal[c]) << c;
        EXPECT_EQ(seatOf(pNoise, c), aiSeat[c]) << c;
    }
}

}  // namespace gui_speechenh_icc_splittereq_ndgc_plots_test
