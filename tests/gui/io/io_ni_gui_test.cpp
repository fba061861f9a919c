// The acquisition card's page: the warning, the rate limits and buffer
// delays, one row of choices per channel whose choice reaches the channel's
// index and the io.ini text.

#include "gui/io/io_ni_gui.h"

#include "io/io_ni.h"
#include "io/io_types.h"
#include "io_gui_fixture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace gui_io_io_ni_gui_test {

namespace
{

// Checks the page against a real device whose limits, buffer lengths and channel list are filled
// in by hand. The fixture stops after init(), and each test builds its own page once the device
// fields are set, so the page sees them at construction. The first test reads the fixed cells, the
// second follows a choice from a combo box into the channel's index and on into the text of
// writeIni().
class NiPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test.start({{"io.ini", ""}}));
        dev.reset(new IONi(test.psRoot, test.psRootProfiler, 44100.0f, 64.0f));
        ASSERT_EQ(dev->init(), 0);
    }

    TestCore test;
    std::unique_ptr<IONi> dev;
    TovixWidget root{nullptr, nullptr, QString()};
};

} // namespace

// Without channels: the warning, the limits and both delays, no rows; the
// page has no diagrams, so "Parameter" is its first and current tab, with
// the pages of the two (empty) rings after it.
TEST_F(NiPage, FieldsWithoutChannels)
{
    dev->dMinSampleRate = 1000.0;
    dev->dMaxSampleRateSingle = 250000.0;
    dev->dMaxSampleRateMulti = 125000.0;
    dev->iBufferLengthIn = 3;
    dev->iBufferLengthOut = 10;
    IONiGui page(dev.get(), &root, nullptr);
    ASSERT_EQ(page.tabs()->count(), 3);
    EXPECT_EQ(page.tabs()->tabText(0), QString("Parameter"));
    EXPECT_EQ(page.tabs()->currentIndex(), 0);
    EXPECT_EQ(page.tabs()->tabText(1), QString("Input buffer"));
    EXPECT_EQ(page.tabs()->tabText(2), QString("Output buffer"));
    EXPECT_EQ(page.cellText(0, 0),
              QString("Important: Any changes will have an effect after saving the IO config and restart ToVIX!"));
    struct Cell
    {
        int r, c;
        const char* text;
    };
    // Delays follow from the 64 samples per frame and 44100 Hz given to the device: 3 frames are
    // 192 samples, 192 / 44100 = 0.00435374 s, and 10 frames are 640 samples or 0.0145125 s.
    // Columns 0 and 1 use iBufferLengthIn, columns 10 and 11 iBufferLengthOut.
    const Cell cells[] = {
        {1, 0, "Minimum sample rate :"}, {1, 1, "1000 Hz"},
        {2, 0, "Maximum sample rate @single:"}, {2, 1, "250000 Hz"},
        {3, 0, "Maximum sample rate @multi:"}, {3, 1, "125000 Hz"},
        {4, 0, "Buffer delay:"}, {4, 1, "3 frames / 192 samples / 0.00435374 s"},
        {1, 10, "Minimum sample rate:"}, {2, 11, "250000 Hz"},
        {4, 11, "10 frames / 640 samples / 0.0145125 s"}, {3, 10, ""},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(page.cellText(c.r, c.c), QString(c.text)) << c.r << "," << c.c;
    // Grid row 10 is where the first input channel would sit, as the next test shows.
    EXPECT_EQ(page.channelGrid()->itemAtPosition(10, 0), nullptr);
}

TEST_F(NiPage, ChannelRowWritesTheIndexAndTheIniText)
{
    IONiChannel ch;
    ch.qsTitle = "Analog in";
    ch.qsName = "ai0";
    ch.qsKeyPrefix = "NIIn";
    ch.iNumber = 0;
    ch.termCfgs = {IONiTermCfgCodes[0], 10078};
    ch.termTypes = {IONiTermTypeCodes[0]};
    ch.voltageRanges = {10.0f, 5.0f};
    ch.currentRanges = {0.02f};
    ch.couplings = {IONiTermCouplingCodes[0], IONiTermCouplingCodes[1]};
    // Each index selects from the list above it, so voltage index 1 means 5. iCurrentRangeIndex
    // keeps its default, for which the box below shows no choice (-1).
    ch.iTermCfgIndex = 1;
    ch.iTermTypeIndex = 0;
    ch.iVoltageRangeIndex = 1;
    ch.iCouplingIndex = 0;
    // The device gets the address of a local object, so the entry has to leave the list before ch
    // goes out of scope.
    dev->inputChannels.append(&ch);
    {
        // The page is gone before writeIni() runs, so the text can only come from the indices
        // stored in ch, not from the widgets.
        IONiGui page(dev.get(), &root, nullptr);
        QLayoutItem* pItem = page.channelGrid()->itemAtPosition(10, 0);
        ASSERT_NE(pItem, nullptr);
        IONiGuiElement* row = qobject_cast<IONiGuiElement*>(pItem->widget());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->titleLabel()->text(), QString("Analog in #0 (ai0)"));
        EXPECT_EQ(row->termCfgBox()->currentText(), QString("NRSE "));
        EXPECT_EQ(row->voltageRangeBox()->currentText(), QString("5"));
        EXPECT_EQ(row->currentRangeBox()->currentIndex(), -1);
        EXPECT_EQ(row->couplingBox()->currentText(), QString("DC"));
        row->couplingBox()->setCurrentIndex(1);
        EXPECT_EQ(ch.iCouplingIndex, 1);
        row->currentRangeBox()->setCurrentIndex(0);
        EXPECT_EQ(ch.iCurrentRangeIndex, 0);
    }
    const QString text = dev->writeIni();
    // Spacing is matched exactly, including the blank after NRSE and the missing one after some
    // equals signs. CRange and Coupling carry the values picked on the page.
    EXPECT_TRUE(text.contains("NIIn ai0 [0] TermCfg = NRSE \r\n"));
    EXPECT_TRUE(text.contains("NIIn ai0 [0] Type = Voltage\r\n"));
    EXPECT_TRUE(text.contains("NIIn ai0 [0] VRange = 5\r\n"));
    EXPECT_TRUE(text.contains("NIIn ai0 [0] CRange =0.02\r\n"));
    EXPECT_TRUE(text.contains("NIIn ai0 [0] Coupling =AC\r\n\r\n"));
    dev->inputChannels.clear();
}

}  // namespace gui_io_io_ni_gui_test
