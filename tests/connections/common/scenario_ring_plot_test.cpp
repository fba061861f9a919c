// A plot scenario as the plot of its owner's sample rings: the statistics a
// ring registers appear in the scenario, shown linear, as a subband plot
// from 0 to 100 percent; without a scenario the ring registers nothing.

#include "connections/common/scenario_ring_plot.h"

#include "connections/common/ringbuffer.h"
#include "connections/common/ringbuffer_multichannel.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

int salEntries(const tTovixAlgCoreMemManagement* psMem)
{
    int n = 0;
    for (const tTovixAlgCoreSalEntry* p = psMem->psSalList; p; p = p->psNext)
        ++n;
    return n;
}

}  // namespace

TEST(ScenarioRingPlot, RingStatisticsAppearInTheScenarioAsALinearSubbandPlot)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    // A scenario of its own, outside the program's category chain: a node
    // deleted out of that chain would leave the node before it pointing at
    // freed memory for the next test of this process.
    std::unique_ptr<TovixPlotterScenario> scenario(new TovixPlotterScenario("Buffers", nullptr, false, nullptr));
    TovixScenarioRingPlot plot(scenario.get());
    TovixConnectionsCommonRingbuffer ring;
    ASSERT_EQ(TovixConnectionsCommonRingbuffer::init(&ring, "Ring", "Buffer input", 64, 44100.0f, psRoot, plot.get(),
                                                     2, 128, 64, 64, TOVIX_RING_FLOAT),
              &ring);
    TovixConnectionsCommonRingbufferMultichannel multi;
    ASSERT_EQ(TovixConnectionsCommonRingbufferMultichannel::init(&multi, "Multi", "Buffer (downlink)", 32, 48000.0f,
                                                                 psRoot, plot.get(), 3, 64, 16, TOVIX_RING_FLOAT,
                                                                 false, 0, 16),
              &multi);

    const void* const expected[] = {&ring.fBufferFilledPercent,         &ring.fBufferFilledPercentSmoothed,
                                    &ring.fBufferReadOffsetPercent,      &multi.pfBufferFilledPercent,
                                    &multi.pfBufferFilledPercentSmoothed, &multi.pfBufferReadOffsetPercent,
                                    &multi.pfBufferWriteOffsetPercent};
    ASSERT_EQ(scenario->getNumSignals(), 7);
    for (int s = 0; s < 7; ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_EQ(scenario->getSignal(s)->getData(), expected[s]);
        EXPECT_EQ(scenario->getSignal(s)->displayMode, 0);  // linear
    }
    EXPECT_STREQ(scenario->getSignal(0)->getDescription(), "Buffer input filled percent");
    EXPECT_EQ(scenario->getPlotSetting(), TOVIX_PLOT_KIND_SUBBANDS);
    EXPECT_EQ(scenario->getYAxisLinMin(), 0.0f);
    EXPECT_EQ(scenario->getYAxisLinMax(), 100.0f);

    // Without a scenario there is no plot, and the ring registers nothing.
    TovixScenarioRingPlot none(nullptr);
    EXPECT_EQ(none.get(), nullptr);
    TovixConnectionsCommonRingbuffer quiet;
    ASSERT_EQ(TovixConnectionsCommonRingbuffer::init(&quiet, "Quiet", "Quiet", 64, 44100.0f, psRoot, none.get(), 1, 128,
                                                     64, 64, TOVIX_RING_FLOAT),
              &quiet);
    EXPECT_EQ(salEntries(quiet.psMem), 0);

    scenario.reset();
    TovixConnectionsCommonRingbuffer::free(&quiet);
    TovixConnectionsCommonRingbufferMultichannel::free(&multi);
    TovixConnectionsCommonRingbuffer::free(&ring);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
