// The OSC mixer control's page offscreen, sending to a loopback stand-in
// of the mixer whose port comes from "connections.ini": the gain box sends
// the gain pair for the channel shown, the channel box sends nothing, "Set"
// sends the gain pair and the volume triple; the labels show the settings;
// the layout at both window widths.

#include "gui/connections/osc_gui.h"

#include "connections/osc/osc_connection.h"
#include "connections/osc/osc_peer_fixture.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace osc_gui_test
{

class OscPage : public CoreRootTest
{
protected:
    void make()
    {
        ASSERT_GT(peer.port(), 0);
        writeConfigFile("connections.ini",
                        "bOscEnabled = true\nOSC pcIP = 127.0.0.1\nOSC iPort = " + std::to_string(peer.port()) + "\n");
        module.reset(new TovixConnectionsOSC(nullptr, psRoot, QStringLiteral("connections.ini")));
        page.reset(new TovixConnectionsOSCGui(nullptr, module.get(), nullptr));
    }
    void TearDown() override
    {
        page.reset();
        module.reset();
        CoreRootTest::TearDown();
    }
    OscTestPeer peer;
    std::unique_ptr<TovixConnectionsOSC> module;
    std::unique_ptr<TovixConnectionsOSCGui> page;
};

TEST_F(OscPage, ControlsSendWhatTheMixerReads)
{
    make();
    EXPECT_EQ(page->ipLabel()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page->portLabel()->text(), QString::number(peer.port()));
    EXPECT_EQ(page->channelSpinBox()->maximum(), 99);
    EXPECT_EQ(page->gainSpinBox()->maximum(), 65.0);
    EXPECT_EQ(page->volumeSpinBox()->maximum(), 1.0);

    // The channel box sends nothing; one step of the gain box sends the
    // pair for channel 4.
    page->channelSpinBox()->setValue(4);
    page->gainSpinBox()->stepUp();
    EXPECT_EQ(page->gainSpinBox()->value(), 0.5);
    EXPECT_EQ(module->oscPort()->sentCount(), 2);
    page->volumeSpinBox()->setValue(0.25);
    QTest::mouseClick(page->setButton(), Qt::LeftButton);
    const std::vector<QByteArray> got = peer.receive(10);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(decodeOscPackets(got),
              (std::vector<std::string>{"/setBankStart|f|4.0", "/2/gain|f|0.007692307699471712",
                                        "/2/busInput|f|1.0", "/setBankStart|f|4.0", "/2/volume|f|0.25",
                                        "/setBankStart|f|4.0", "/2/gain|f|0.007692307699471712",
                                        "/2/busInput|f|1.0", "/setBankStart|f|4.0", "/2/volume|f|0.25"}));

    // Shown connected, once, when the tab asks.
    QSignalSpy status(page.get(), &TovixConnectionsOSCGui::moduleStatusChanged);
    page->emitModuleStatus();
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
}

TEST_F(OscPage, EveryTextIsWholeAtBothWidths)
{
    make();
    for (int iWidth : {1100, 1600})
    {
        const QStringList faults = layoutFaultsAt(page.get(), iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("connections_osc_%1.png").arg(iWidth));
        if (!file.isEmpty())
            page->grab().save(file);
    }
}

}  // namespace osc_gui_test
