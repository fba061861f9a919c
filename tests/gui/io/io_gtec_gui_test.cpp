// The EEG amplifier's page: the electrode labels of the schematic head, the
// impedance colours and texts by band, the ground label that never changes
// and the measurement state.

#include "gui/io/io_gtec_gui.h"

#include "io/io_gtec.h"
#include "io_gui_fixture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace gui_io_io_gtec_gui_test {

namespace
{

// Drives the impedance page by writing straight into the public fields of a real, initialised
// device and reading the labels back after update(). No event loop runs in these tests, so the
// page's 1000 ms timer cannot fire in between and a changed field shows up through the explicit
// update() calls. The fixture builds the device and then the page anew for each test. The first
// test checks the layout and the untouched state, the second takes one page through the impedance
// bands and the measurement flag.
class GtecPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT ends SetUp() and gtest then skips the test body, so the bodies use dev
        // and page without checking them.
        ASSERT_TRUE(test.start({{"io.ini", ""}}));
        dev.reset(new IOGtec(test.psRoot, test.psRootProfiler, 44100.0f, 64.0f));
        ASSERT_EQ(dev->init(), 0);
        page.reset(new IOGtecGui(dev.get(), &root, nullptr));
    }

    // Members are destroyed from the bottom up: page was given raw pointers to dev and root and
    // goes before both, and dev goes before the core it was built on.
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
    // Every electrode of the schematic head: text, object name and grid cell
    // (rows 1 to 9, columns 0 to 4), centred; entry 32 is the ground.
    struct Case
    {
        const char* text;
        const char* name;
        int row;
        int column;
    };
    // The position in the table is the index passed to electrodeLabel(), so the order matters:
    // entry 14 has to be C3 with the name e14.
    const Case cases[] = {
        {"FP1", "e00", 1, 1}, {"FP2", "e01", 1, 3}, {"AF3", "e02", 2, 1}, {"AF4", "e03", 2, 3}, {"F7", "e04", 2, 0},
        {"F3", "e05", 3, 1},  {"FZ", "e06", 3, 2},  {"F4", "e07", 3, 3},  {"F8", "e08", 2, 4},  {"FC5", "e09", 4, 0},
        {"FC1", "e10", 4, 1}, {"FC2", "e11", 4, 3}, {"FC6", "e12", 4, 4}, {"T7", "e13", 5, 0},  {"C3", "e14", 5, 1},
        {"CZ", "e15", 5, 2},  {"C4", "e16", 5, 3},  {"T8", "e17", 5, 4},  {"CP5", "e18", 6, 0}, {"CP1", "e19", 6, 1},
        {"CP2", "e20", 6, 3}, {"CP6", "e21", 6, 4}, {"P7", "e22", 8, 0},  {"P3", "e23", 7, 1},  {"PZ", "e24", 7, 2},
        {"P4", "e25", 7, 3},  {"P8", "e26", 8, 4},  {"PO7", "e27", 9, 1}, {"P03", "e28", 8, 1}, {"P04", "e29", 8, 3},
        {"P08", "e30", 9, 3}, {"OZ", "e31", 9, 2},  {"GND", "egnd", 2, 2},
    };
    auto* grid = qobject_cast<QGridLayout*>(page->impedanceGroup()->layout());
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 33; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        QLabel* label = i < 32 ? page->electrodeLabel(i) : page->groundLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString(c.text));
        EXPECT_EQ(label->objectName(), QString(c.name));
        // indexOf() gives -1 for a widget outside the layout; stopping there keeps itemAt(index)
        // below from yielding a null item.
        const int index = grid->indexOf(label);
        ASSERT_GE(index, 0);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(rowSpan, 1);
        EXPECT_EQ(columnSpan, 1);
        EXPECT_EQ(grid->itemAt(index)->alignment(), Qt::AlignCenter);
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    }
    EXPECT_EQ(page->groundLabel()->text(), QString("GND"));
    // Index 32 is one past the last electrode and yields null, not the ground label.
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
    // The rows run in order on one page and the last three depend on it: 501000, 0 and -5 turn the
    // label grey but leave the text of the row before, 500.999. A text is the ohms divided by
    // 1000, so 34999 reads 34.999. The neighbours 34999/35000 and 500999/501000 pin two band
    // edges: 35000 is already red, 501000 already grey.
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
    // The status colour sits in the palette, not in a style sheet as for the electrodes. Going
    // back to 0 proves that text and colour are set again on each change.
    EXPECT_EQ(page->statusLabel()->palette().color(page->statusLabel()->foregroundRole()), QColor(Qt::green));
    dev->bImpedanceMeasurementActive = 0;
    page->update();
    EXPECT_EQ(page->statusLabel()->text(), QString("inactive"));
    EXPECT_EQ(page->statusLabel()->palette().color(page->statusLabel()->foregroundRole()), QColor(Qt::red));
}

}  // namespace gui_io_io_gtec_gui_test
