// The UDP/IP audio stream's fill-level plot in a plotter window: the
// window's tree shows the category "Connections" with the scenario
// "UDP/IP audio", a channel picks the downlink's filled percent, and the
// plot draws the fill level of the ring frame by frame as it changes.
#include "connections/common/ringbuffer_multichannel.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/config.h"
#include "core_root_fixture.h"
#include "plotter/plot_qwt_xy.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QImage>
#include <QTreeWidget>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

class UdpipAudioPlotTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        window.reset();
        // The plot tree goes before the signals it shows.
        delete getPlotterCategoryRoot();
        module.reset();
        CoreRootTest::TearDown();
    }

    std::unique_ptr<TovixConnectionsUdpipAudio> module;
    std::unique_ptr<TovixPlotterGui> window;
};

}  // namespace

TEST_F(UdpipAudioPlotTest, FillLevelsOfTheDownlinkChannelsInAPlotterWindow)
{
    const int kSize = 600;
    writeConfigFile("connections.ini", "Udpipaudio RemoteAddress = 127.0.0.1\nUdpipaudio PortIn = 0\n"
                                       "Udpipaudio SizeBuffer = " + std::to_string(kSize) + "\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Connections"), nullptr, true, nullptr);
    module.reset(new TovixConnectionsUdpipAudio(psRoot, psRootProfiler, psList, 64, 16000.0f, "Udpipaudio",
                                                "Udpipaudio", 0, pCategory));
    TovixAlgCoreConfigFree(psList);
    TovixConnectionsCommonRingbufferMultichannel* psDown = module->downlinkTime();
    ASSERT_NE(psDown, nullptr);
    // Channel 0 holds 150 of 600 frames (25 %), channel 1 420 (70 %).
    const std::vector<float> block(420, 0.5f);
    ASSERT_TRUE(TovixConnectionsCommonRingbufferMultichannel::writeFloat(psDown, block.data(), 150, 0));
    ASSERT_TRUE(TovixConnectionsCommonRingbufferMultichannel::writeFloat(psDown, block.data(), 420, 1));

    window.reset(new TovixPlotterGui(64, 16000.0f, true));
    window->resize(1200, 650);
    window->show();
    QApplication::processEvents();
    QTreeWidget* tree = window->control()->tree();
    QTreeWidgetItem* pItem = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QStringLiteral("Connections"))
            pItem = tree->topLevelItem(i);
    ASSERT_NE(pItem, nullptr);
    ASSERT_EQ(pItem->childCount(), 1);
    EXPECT_EQ(pItem->child(0)->text(0), QStringLiteral("UDP/IP audio"));

    TovixPlotterScenario* pCopy = nullptr;
    for (TovixPlotterCategory* n = window->tree(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getName() == QStringLiteral("UDP/IP audio"))
            pCopy = static_cast<TovixPlotterScenario*>(n);
    ASSERT_NE(pCopy, nullptr);
    window->switchScenario(pCopy);
    // Channel 0 shows the downlink's filled percent (signal 3), as a user
    // picks it.
    TovixPlotterGuiControlPanelChannel* pChannel = window->control()->panel()->channelPanel(0);
    ASSERT_NE(pChannel, nullptr);
    ASSERT_GE(pChannel->signalBox()->count(), 4);
    EXPECT_EQ(pChannel->signalBox()->itemText(3), QStringLiteral("Buffer (downlink, time domain) filled percent"));
    pChannel->signalBox()->setCurrentIndex(3);
    emit pChannel->signalBox()->activated(3);
    if (!pChannel->activeBox()->isChecked())
        pChannel->activeBox()->click();
    QApplication::processEvents();
    // One plotted value per frame (250 frames per second): 20 frames at
    // 25 %, then channel 0 filled to 300 of 600 frames, 20 frames at 50 %.
    for (int f = 0; f < 20; ++f)
        capturePlotData();
    ASSERT_TRUE(TovixConnectionsCommonRingbufferMultichannel::writeFloat(psDown, block.data(), 150, 0));
    for (int f = 0; f < 20; ++f)
        capturePlotData();
    auto* pView = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(1));
    ASSERT_NE(pView, nullptr);
    pView->refresh();
    QApplication::processEvents();
    const QImage image = window->grab().toImage();
    const QString name = reviewPicture(QStringLiteral("connections_udpip_fill_levels.png"));
    if (!name.isEmpty())
    {
        EXPECT_TRUE(image.save(name));
    }
    const QwtPlotCurve* pCurve = pView->curve(0);
    ASSERT_NE(pCurve, nullptr);
    ASSERT_GE(pCurve->dataSize(), size_t(40));
    for (size_t i = 0; i < 40; ++i)
    {
        EXPECT_NEAR(pCurve->sample(i).x(), double(i) / 250.0, 1e-6) << i;
        EXPECT_NEAR(pCurve->sample(i).y(), i < 20 ? 25.0 : 50.0, 1e-4) << i;
    }
}
