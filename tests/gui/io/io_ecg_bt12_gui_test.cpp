// The ECG recorder's page on a real device reading a pseudo-terminal: frames
// written by the recorder's side set pulse, battery and electrode contacts;
// the page's refresh shows them (pulse colour by range, thermometer levels,
// one dot colour per electrode).

#include "gui/io/io_ecg_bt12_gui.h"

#include "core_fixture.h"
#include "io/ecg_stream.h"
#include "io/io_ecg_bt12.h"
#include "pty_pair.h"
#include "test_support.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QLCDNumber>
#include <QPen>
#include <QTest>
#include <QTimer>

#include <qwt_thermo.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gui_io_io_ecg_bt12_gui_test {

namespace
{

class EcgPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.path.empty());
        ASSERT_TRUE(test.start({{"io.ini", "ECG pcPortName = \"" + pty.path + "\"\n"}}));
        dev.reset(new IOEcgBt12(test.psRoot, test.psRootProfiler, 500.0f, 32.0f));
        ASSERT_EQ(dev->init(), 0);
        page.reset(new IOEcgBt12Gui(dev.get(), &root, nullptr));
        dev->start();
    }
    void TearDown() override
    {
        page.reset();
        dev.reset();
    }
    // One frame with the header values; waits until the device took them.
    void sendHeader(int iPulse, int iBattery, int iElectrodes)
    {
        const std::vector<std::vector<int>> sets(7, std::vector<int>(8, 1));
        pty.writeBytes(ecgstream::frame(sets, iPulse, iBattery, iElectrodes));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return dev->pulse() == static_cast<float>(iPulse) &&
                       dev->batteryLevel() == static_cast<float>(iBattery) && dev->electrodeBits() == iElectrodes;
            },
            30000));
        page->handleNewPulse();
        page->handleNewBatteryStatus();
        page->handleNewElectrodesConntected();
        page->handleNewElectrodesStatus();
    }
    QColor pulseColour() const { return page->pulseDisplay()->palette().color(QPalette::WindowText); }

    PtyPair pty;
    TestCore test;
    std::unique_ptr<IOEcgBt12> dev;
    TovixWidget root{nullptr, nullptr, QString()};
    std::unique_ptr<IOEcgBt12Gui> page;
};

}  // namespace

TEST_F(EcgPage, InitialState)
{
    EXPECT_EQ(page->timer()->interval(), 1000);
    EXPECT_TRUE(page->timer()->isActive());
    EXPECT_EQ(pulseColour(), QColor(Qt::darkBlue));
    EXPECT_EQ(page->batteryThermo()->value(), 0.0);
    EXPECT_EQ(page->batteryThermo()->upperBound(), 100.0);
    for (int i = 0; i < IOEcgBt12Gui::NUM_ELECTRODES; i++)
    {
        ASSERT_NE(page->electrodeDot(i), nullptr);
        EXPECT_EQ(page->electrodeDot(i)->brush().color(), QColor(Qt::black));
        EXPECT_EQ(page->electrodeDot(i)->rect().size(), QSizeF(30, 30));
    }
    EXPECT_EQ(page->electrodeDot(0)->rect().topLeft(), QPointF(246, 314));
    EXPECT_EQ(page->electrodeDot(9)->rect().topLeft(), QPointF(452, 165));
    EXPECT_EQ(page->electrodeDot(10), nullptr);
}

// Pulse colour by range (60 and 80 included in the green band), battery
// level times 33.4, contacts times 10, dot colours by contact bit.
TEST_F(EcgPage, HeaderValuesAreShown)
{
    struct Case
    {
        int pulse;
        Qt::GlobalColor colour;
        int battery;
        int electrodes;  // contact bits, C1 = bit 0
        int contacts;
    };
    const Case cases[] = {
        {75, Qt::green, 2, 0x3FF, 10}, {59, Qt::red, 0, 0x000, 0}, {60, Qt::green, 1, 0x155, 5},
        {80, Qt::green, 3, 0x2AA, 5},  {81, Qt::red, 2, 0x001, 1},
    };
    for (const Case& c : cases)
    {
        sendHeader(c.pulse, c.battery, c.electrodes);
        EXPECT_EQ(page->pulseDisplay()->value(), c.pulse);
        EXPECT_EQ(pulseColour(), QColor(c.colour)) << c.pulse;
        EXPECT_NEAR(page->batteryThermo()->value(), c.battery * 33.4, 1e-9);
        EXPECT_EQ(page->electrodeThermo()->value(), c.contacts * 10.0);
        for (int i = 0; i < IOEcgBt12Gui::NUM_ELECTRODES; i++)
        {
            const QColor expected((c.electrodes >> i) & 1 ? Qt::green : Qt::red);
            EXPECT_EQ(page->electrodeDot(i)->brush().color(), expected) << c.pulse << " electrode " << i;
            EXPECT_EQ(page->electrodeDot(i)->pen().color(), expected);
        }
    }
}

}  // namespace gui_io_io_ecg_bt12_gui_test
