// The page of one sample ring: its four rows read the ring's channel count,
// size and block sizes once; a ring made with size 0 shows its default.

#include "gui/io/ringbuffer_gui.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/memman.h"

#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace gui_io_ringbuffer_gui_test {

TEST(RingbufferPage, RowsShowTheRingsDimensions)
{
    // Only the four dimensions are read: a ring that was never initialised
    // serves as well as a live one.
    TovixConnectionsCommonRingbuffer ring{};
    ring.iNumChannels = 3;
    ring.iSize = 4096;
    ring.iWriteBlock = 256;
    ring.iReadBlock = 64;
    TovixConnectionsCommonRingbufferGui page(&ring, nullptr);
    const QStringList labels = {"Number of channels:", "Buffersize:", "Size input packet (default):",
                                "Size output packet:"};
    const QStringList values = {"3", "4096", "256", "64"};
    QStringList shown;
    for (QLabel* p : page.findChildren<QLabel*>())
        shown << p->text();
    for (int r = 0; r < 4; r++)
    {
        EXPECT_TRUE(shown.contains(labels[r])) << labels[r].toStdString();
        ASSERT_NE(page.valueLabel(r), nullptr);
        EXPECT_EQ(page.valueLabel(r)->text(), values[r]);
    }
    ASSERT_EQ(page.findChildren<QGroupBox*>().size(), 1);
    EXPECT_EQ(page.findChildren<QGroupBox*>().front()->title(), QStringLiteral("Parameters"));
    // Read once: a later change of the ring does not reach the page.
    ring.iSize = 8;
    EXPECT_EQ(page.valueLabel(1)->text(), QStringLiteral("4096"));
}

TEST(RingbufferPage, ARingMadeWithSizeZeroShowsItsDefault)
{
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "Test", "Test");
    TovixConnectionsCommonRingbuffer ring{};
    ASSERT_NE(TovixConnectionsCommonRingbuffer::init(&ring, "Ring", "Ring", 16, 16000.0f, psMem, nullptr, 2, 0, 16,
                                                     16, TOVIX_RING_FLOAT),
              nullptr);
    {
        TovixConnectionsCommonRingbufferGui page(&ring, nullptr);
        EXPECT_EQ(page.valueLabel(0)->text(), QStringLiteral("2"));
        EXPECT_EQ(page.valueLabel(1)->text(), QStringLiteral("128"));
    }
    TovixConnectionsCommonRingbuffer::free(&ring);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psMem), 0);
}

} // namespace gui_io_ringbuffer_gui_test
