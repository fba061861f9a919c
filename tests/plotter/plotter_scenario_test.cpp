// Plot scenario: registration of signals and channel distribution.

#include <vector>

#include "plotter_fixture.h"
#include "test_support.h"

namespace
{
// (signal index, element of dimension 0) of every channel; -1 for none.
std::vector<std::pair<int, int>> channelPicks(TovixPlotterScenario* s)
{
    std::vector<std::pair<int, int>> picks;
    for (int c = 0; c < s->getNumChannels(); c++)
    {
        TovixPlotterChannel* ch = s->getChannel(c);
        const int* sel = ch->getDimSelection(0);
        // Both conditions are needed: a channel without a signal has a negative index, and the
        // selection pointer may be null. Either case gives -1 as the element, so the pointer is
        // never dereferenced when null.
        picks.emplace_back(ch->getSignalIndex(), ch->getSignalIndex() >= 0 && sel ? *sel : -1);
    }
    return picks;
}
}  // namespace

using PlotterScenarioTest = PlotterTest;

TEST_F(PlotterScenarioTest, SignalsByAddressAndNameAndUnknownBuffers)
{
    float** a = addFloat2D("ppfA", 2, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    float** b = addFloat2D("ppfB", 2, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    addSpectrum("ppcC", 2, 9);
    float** d = addFloat2D("ppfD", 2, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    TovixPlotterScenario* s = new TovixPlotterScenario("S", nullptr, true, nullptr);
    // Indices follow the order of adding, and adding by address or by name shares one count, so
    // ppcC, added by name between two address calls, gets 2.
    EXPECT_EQ(s->addSignal(psMem, a), 0);
    EXPECT_EQ(s->addSignal(psMem, b), 1);
    EXPECT_EQ(s->addSignalByName(psMem, "ppcC"), 2);
    EXPECT_EQ(s->addSignal(psMem, d), 3);
    EXPECT_EQ(s->getSignal(0)->displayMode, 0);  // time domain: linear
    EXPECT_EQ(s->getSignal(2)->displayMode, 2);  // frequency domain: dB
    // Three channels: signals 0..2 assigned and on, the fourth unassigned.
    EXPECT_EQ(channelPicks(s), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    for (int c = 0; c < 3; c++)
        EXPECT_TRUE(s->getChannel(c)->isActive());

    MessageCapture messages;
    int unknown = 0;
    // The address of a local variable belongs to no registered buffer. With no name to quote, the
    // message is checked in two pieces; the lookup by name below can check the whole text.
    EXPECT_EQ(s->addSignal(psMem, &unknown), -1);
    EXPECT_TRUE(messages.contains("Plotter: Could not find signal", TOVIX_MESSAGE_ERROR)) << messages.dump();
    EXPECT_TRUE(messages.contains("in module PlotTest.")) << messages.dump();
    EXPECT_EQ(s->addSignalByName(psMem, "ppfNone"), -1);
    EXPECT_TRUE(messages.contains("Plotter: Could not find signal ppfNone in module PlotTest.", TOVIX_MESSAGE_ERROR))
        << messages.dump();
    // Both failed calls leave the list as it was, at the four signals added before them.
    EXPECT_EQ(s->getNumSignals(), 4);
}

TEST_F(PlotterScenarioTest, DistributionTable)
{
    float** a = addFloat2D("ppfA", 4, TOVIX_SAL_AXIS_CHANNEL, 8, TOVIX_SAL_AXIS_SAMPLE);
    float** b = addFloat2D("ppfB", 4, TOVIX_SAL_AXIS_CHANNEL, 8, TOVIX_SAL_AXIS_SAMPLE);
    float** x = addFloat2D("ppfX", 4, TOVIX_SAL_AXIS_CHANNEL, 8, TOVIX_SAL_AXIS_SAMPLE);
    struct Case
    {
        const char* name;
        int channels;
        bool list;
        // Elements of dimension 0 dealt out per signal: two signals with n 2 fill 2 * 2 = 4
        // channels, so with six channels the last two end without a signal and off. List cases
        // don't read it.
        int n;
        // Signal index per slot, -1 for an empty one, which is passed over without using up a
        // channel: 0, -1, 1 over three channels gives a/0, b/0, a/1. Cases without a list need
        // exactly six entries, as each is read by position.
        std::vector<int> slotSignals;
        std::vector<std::pair<int, int>> expected;
        // Needs one entry per channel, since the check indexes it up to the channel count.
        std::vector<bool> active;
    };
    // Signals: a = 0, b = 1, x = 2.
    const std::vector<Case> cases = {
        {"two signals, n 2, four channels", 4, false, 2, {0, 1, -1, -1, -1, -1},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {true, true, true, true}},
        {"two signals, n 2, six channels", 6, false, 2, {0, 1, -1, -1, -1, -1},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, -1}, {-1, -1}}, {true, true, true, true, false, false}},
        {"cursor wraps from slot 5", 2, false, 2, {-1, -1, -1, -1, -1, 2}, {{2, 0}, {2, 1}}, {true, true}},
        {"list a, -1, b", 3, true, 0, {0, -1, 1}, {{0, 0}, {1, 0}, {0, 1}}, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TovixPlotterScenario* s = new TovixPlotterScenario(c.name, nullptr, true, nullptr);
        // A new scenario brings its own channels, so the count is adjusted in either direction
        // before signals are added.
        while (s->getNumChannels() < c.channels)
            s->addChannel();
        while (s->getNumChannels() > c.channels)
            s->removeChannel(s->getNumChannels() - 1);
        // This order gives the indices 0, 1 and 2 that the table's slots refer to.
        s->addSignal(psMem, a);
        s->addSignal(psMem, b);
        s->addSignal(psMem, x);
        if (c.list)
            s->distributeSignalList(static_cast<int>(c.slotSignals.size()), c.slotSignals.data());
        else
            s->distributeSignals(c.n, c.slotSignals[0], c.slotSignals[1], c.slotSignals[2], c.slotSignals[3], c.slotSignals[4], c.slotSignals[5]);
        EXPECT_EQ(channelPicks(s), c.expected);
        for (int i = 0; i < c.channels; i++)
            EXPECT_EQ(s->getChannel(i)->isActive(), c.active[static_cast<size_t>(i)]) << "channel " << i;
    }
    // No valid slot: nothing changes.
    TovixPlotterScenario* s = new TovixPlotterScenario("none", nullptr, true, nullptr);
    s->addSignal(psMem, a);
    // Taken after the signal is added, because adding can itself assign channels.
    const auto before = channelPicks(s);
    s->distributeSignals(2, -1, -1, -1, -1, -1, -1);
    const int empty[2] = {-1, -1};
    s->distributeSignalList(2, empty);
    EXPECT_EQ(channelPicks(s), before);
}
