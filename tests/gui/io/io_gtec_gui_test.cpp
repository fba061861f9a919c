// The EEG amplifier's page: the electrode labels of the schematic head, the
// impedance colours and texts by band, the ground label that never changes
// and the measurement state.

#include "gui/io/io_gtec_gui.h"

#include "io/io_gtec.h"
#include "io_gui_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

class GtecPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test.start({{"io.ini", ""}}));
        dev.reset(new IOGtec(test.psRoot, test.psRootProfiler, 44100.0f, 64.0f));
        ASSERT_EQ(dev->init(), 0);
        page.reset(new IOGtecGui(dev.get(), &root, nullptr));
    }

    TestCore test;
    std::unique_ptr<IOGtec> dev;
    TovixWidget root{nullptr, nullptr, QString()};
    std::unique_ptr<IOGtecGui> page;
};

} // namespace

TEST_F(GtecPage, ElectrodesAndInitialState)
{
    EXPECT_EQ(page->statusLabel()->text(), QString("inactive"));
    EXPECT_EQ(page->impedanceGroup()->size(), QSize(280, 200));
    EXPECT_EQ(page->timer()->interval(), 1000);
    EXPECT_TRUE(page->timer()->isActive());
    struct Case
    {
        int channel;
        const char* text;
        const char* name;
    };
    const Case cases[] = {{0, "FP1", "e00"}, {15, "CZ", "e15"}, {27, "PO7", "e27"},
                          {28, "P03", "e28"}, {31, "OZ", "e31"}};
    for (const Case& c : cases)
    {
        ASSERT_NE(page->electrodeLabel(c.channel), nullptr);
        EXPECT_EQ(page->electrodeLabel(c.channel)->text(), QString(c.text));
        EXPECT_EQ(page->electrodeLabel(c.channel)->objectName(), QString(c.name));
    }
    EXPECT_EQ(page->groundLabel()->text(), QString("GND"));
    EXPECT_EQ(page->electrodeLabel(32), nullptr);
    // A count of 0 touches no label.
    page->update();
    EXPECT_EQ(page->electrodeLabel(0)->text(), QString("FP1"));
    EXPECT_TRUE(page->electrodeLabel(0)->styleSheet().isEmpty());
    // The device contributes nothing to io.ini.
    EXPECT_TRUE(dev->writeIni().isEmpty());
}

TEST_F(GtecPage, ImpedanceBands)
{
    struct Case
    {
        double ohms;
        const char* colour;
        const char* text;  // after the update
    };
    const Case cases[] = {
        {12345.0, "#AADDAA", "12.345"},  {30000.0, "#FFFF00", "30"},      {34999.0, "#FFFF00", "34.999"},
        {35000.0, "#FF0000", "35"},      {500999.0, "#FF0000", "500.999"}, {501000.0, "#d3d3d3", "500.999"},
        {0.0, "#d3d3d3", "500.999"},     {-5.0, "#d3d3d3", "500.999"},
    };
    dev->iImpedanceCount = 1;
    for (const Case& c : cases)
    {
        dev->pdImpedances[0] = c.ohms;
        page->update();
        EXPECT_EQ(page->electrodeLabel(0)->styleSheet(), QString("background-color: %1;").arg(c.colour)) << c.ohms;
        EXPECT_EQ(page->electrodeLabel(0)->text(), QString(c.text)) << c.ohms;
    }
    // A count beyond the electrodes is held to 32; the ground never changes.
    dev->iImpedanceCount = 1000;
    for (int i = 0; i < IOGtec::NUM_ELECTRODES; i++)
        dev->pdImpedances[i] = 1000.0;
    page->update();
    EXPECT_EQ(page->electrodeLabel(31)->text(), QString("1"));
    EXPECT_EQ(page->groundLabel()->text(), QString("GND"));
    EXPECT_TRUE(page->groundLabel()->styleSheet().isEmpty());

    dev->bImpedanceMeasurementActive = 1;
    page->update();
    EXPECT_EQ(page->statusLabel()->text(), QString("active"));
    EXPECT_EQ(page->statusLabel()->palette().color(page->statusLabel()->foregroundRole()), QColor(Qt::green));
    dev->bImpedanceMeasurementActive = 0;
    page->update();
    EXPECT_EQ(page->statusLabel()->text(), QString("inactive"));
    EXPECT_EQ(page->statusLabel()->palette().color(page->statusLabel()->foregroundRole()), QColor(Qt::red));
}
