// The internal-signal tree and the property box of an entry, offscreen.

#include "measrec_fixture.h"

namespace gui_measrec_measrec_rec_internal_test {

namespace
{
using namespace measrec_test;

QTreeWidgetItem* child(QTreeWidgetItem* p, const QString& text)
{
    for (int i = 0; i < p->childCount(); i++)
        if (p->child(i)->text(0) == text)
            return p->child(i);
    return nullptr;
}

QString boxValue(MeasrecRecInternalBox* b, const QString& label)
{
    const QList<QLabel*> labels = b->findChildren<QLabel*>();
    for (int i = 0; i + 1 < labels.size(); i++)
        if (labels[i]->text() == label)
            return labels[i + 1]->text();
    return QString();
}

// The tree: contexts as module items (an unnamed one as "unknown"),
// recordable entries under "Signals" and "Parameters", others not shown;
// the box of an entry and its check boxes with the selection rules.
TEST_F(MeasrecTabs, InternalSignalTreeAndPropertyBox)
{
    makeTop();
    TabAlgoStructureTovixMeasrecRecInternal page(core.get(), nullptr);
    QTreeWidget* t = page.tree();
    EXPECT_EQ(t->headerItem()->text(0), "Module / signal");
    EXPECT_EQ(t->headerItem()->text(3), "Bitrate");
    ASSERT_GE(t->topLevelItemCount(), 1);
    QTreeWidgetItem* top = t->topLevelItem(0);
    EXPECT_EQ(top->text(0), "ToVIX");
    QTreeWidgetItem* algcore = child(top, "Algorithmic core");
    ASSERT_NE(algcore, nullptr);
    QTreeWidgetItem* sigItem = child(algcore, "Signals");
    ASSERT_NE(sigItem, nullptr);
    // The module item is itself called "Signals": its signals go directly
    // under it, its parameters into a group.
    QTreeWidgetItem* time = child(sigItem, "Time rows");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->foreground(0).color(), QColor("#007F00"));
    EXPECT_EQ(time->text(3), QString("%L1 KiB/s").arg(16000LL * 4 / 64 * 2 * 64 / 1024));
    QTreeWidgetItem* params = child(sigItem, "Parameters");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->foreground(0).color(), QColor("#00007F"));
    ASSERT_NE(child(params, "Gain"), nullptr);
    QTreeWidgetItem* unknown = child(sigItem, "unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->childCount(), 0);  // its only entry is not recordable

    // A time-domain entry: both boxes; WAV brings the recording along, and
    // taking the recording away takes the WAV too.
    page.clickOnModules(time);
    MeasrecRecInternalBox* b = page.box();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->title(), "Time rows");
    EXPECT_EQ(boxValue(b, "Category:"), "Signal");
    EXPECT_EQ(boxValue(b, "Dimensions:"), "2");
    EXPECT_EQ(boxValue(b, " - Samples:"), "64");
    EXPECT_EQ(boxValue(b, "Bitrate:"), QString("%L1 B/s").arg(16000 * 4 / 64 * 2 * 64));
    const QString qFile = reviewPicture("measrec_internal_signals.png");
    if (!qFile.isEmpty())
    {
        page.resize(1000, 400);
        EXPECT_TRUE(page.grab().save(qFile)) << qFile.toStdString();
    }
    ASSERT_NE(b->recordBox(), nullptr);
    ASSERT_NE(b->wavBox(), nullptr);
    b->wavBox()->click();
    EXPECT_TRUE(b->recordBox()->isChecked());
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(entry("ppfTime")));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForWav(entry("ppfTime")));
    b->recordBox()->click();
    EXPECT_FALSE(b->wavBox()->isChecked());
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForRecording(entry("ppfTime")));
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForWav(entry("ppfTime")));

    // A frequency-domain entry: only the binary data file; a parameter
    // without dimensions: no boxes; a group item removes the box.
    page.clickOnModules(child(sigItem, "Spectrum"));
    ASSERT_NE(page.box(), nullptr);
    EXPECT_NE(page.box()->recordBox(), nullptr);
    EXPECT_EQ(page.box()->wavBox(), nullptr);
    page.clickOnModules(child(params, "Gain"));
    ASSERT_NE(page.box(), nullptr);
    EXPECT_EQ(page.box()->recordBox(), nullptr);
    page.clickOnModules(params);
    EXPECT_EQ(page.box(), nullptr);
}

// Bit rates: shown in bytes per second up to 131072, in KiB/s above.
TEST_F(MeasrecTabs, BitrateUnitsChangeAbove131072BytesPerSecond)
{
    struct Case
    {
        float rate;
        int shift, size;
        long long bitrate;
    };
    const Case cases[] = {{32768.0f, 4, 4, 131072}, {131073.0f, 4, 1, 131073}};
    for (const Case& c : cases)
    {
        float pf[4] = {};
        tTovixAlgCoreSalEntry e{};
        int dims[1] = {c.size};
        int axes[1] = {TOVIX_SAL_AXIS_SAMPLE};
        e.pvData = pf;
        e.pcName = const_cast<char*>("pfX");
        e.pcDescription = const_cast<char*>("X");
        e.iNumDims = 1;
        e.piDims = dims;
        e.piAxes = axes;
        e.fSampleRate = c.rate;
        e.iFrameShift = c.shift;
        e.iDataType = TOVIX_SAL_TYPE_FLOAT;
        e.iElementSize = 4;
        e.iDomain = TOVIX_SAL_DOMAIN_TIME;
        EXPECT_EQ(measrecEntryBitrate(&e), c.bitrate);
        MeasrecRecInternalBox b(nullptr, &e);
        EXPECT_EQ(boxValue(&b, "Bitrate:"),
                  c.bitrate <= 131072 ? QString("%L1 B/s").arg(c.bitrate) : QString("%L1 KiB/s").arg(c.bitrate / 1024));
    }
}

}  // namespace

}  // namespace gui_measrec_measrec_rec_internal_test
