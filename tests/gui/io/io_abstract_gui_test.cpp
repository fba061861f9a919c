// The device page base over a file master with its whole input chain: the
// general parameters of the moment the page was built, the chain pages in
// order, the input diagram with the analog gain control block and its
// feedback line, blocks that lead to their pages and "On" boxes bound to the
// modules; without the control the diagram has 5 block columns.

#include "gui/io/io_abstract_gui.h"

#include "app/widgets/overview_page.h"
#include "core/common/aagc.h"
#include "core/common/calibpower.h"
#include "core/common/equalizer_peak.h"
#include "gui/common/aagc.h"
#include "gui/common/calibpower.h"
#include "gui/common/equalizer_peak.h"
#include "gui/io/io_async_abstract_gui.h"
#include "gui/common/sampleratecon.h"
#include "gui/io/ringbuffer_gui.h"
#include "io/io_abstract.h"
#include "io/io_async_abstract.h"
#include "io/io_file.h"
#include "io_gui_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace gui_io_io_abstract_gui_test {

namespace
{

QStringList tabTexts(const QTabWidget* p)
{
    QStringList l;
    for (int i = 0; i < p->count(); i++)
        l << p->tabText(i);
    return l;
}

QStringList labelTexts(const QWidget* p)
{
    QStringList l;
    for (const QLabel* pLabel : p->findChildren<QLabel*>())
        l << pLabel->text();
    return l;
}

} // namespace

TEST(IOAbstractGuiTest, ChainPagesAndInputDiagram)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start("FILE bAnalogGainControlEnabled = true\nFILE bCalibpowerEnabled = true\n"
                        "FILE bEqualizerInput = true\n"));
    IOAbstract* d = f.io->master();
    ASSERT_NE(d->psAagc, nullptr);
    ASSERT_NE(d->psCalibpower, nullptr);
    ASSERT_NE(d->psEqualizerPeakIn, nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    IOAbstractGui page(d, &root, nullptr, QString());
    EXPECT_EQ(page.moduleName(), QString("File IO"));
    EXPECT_EQ(page.inputChannelCount(), 2);
    EXPECT_EQ(tabTexts(page.tabs()), (QStringList{"Main input", "Parameter", "Analog gain control", "Calibration",
                                                  "Input equalizer", "Input buffer", "Output buffer"}));
    EXPECT_EQ(page.tabs()->currentWidget(), page.inputDiagram());
    EXPECT_EQ(page.outputDiagram(), nullptr);
    const QStringList general = labelTexts(page.generalParameters());
    for (const char* text : {"Mode: Master", "Sample rate: 44100 Hz", "Frameshift: 64", "Input channels: 2",
                             "Output channels: 0"})
        EXPECT_TRUE(general.contains(text)) << text;
    EXPECT_EQ(page.generalParameters()->maximumWidth(), 175);

    TabAlgoStructureCommonOverviewGui* p = page.inputDiagram();
    EXPECT_EQ(p->columns(), 6);
    const auto& b = p->pushButtons();
    ASSERT_EQ(b.size(), 6u);
    const char* const wide[] = {"Input", "Analog\ngain control", "Power\ncalibration", "Equalizer",
                                "Sample rate\nconversion", "Buffer"};
    const bool enabled[] = {true, true, true, true, false, true};
    const QWidget* targets[] = {page.parameterWidget(), page.aagcPage(), page.calibrationPage(),
                                page.inputPeakEqualizerPage(), nullptr, page.inputRingPage()};
    for (size_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(b[i]->qWideText, QString(wide[i]));
        EXPECT_EQ(b[i]->isEnabled(), enabled[i]) << i;
        EXPECT_EQ(b[i]->pTargetPage, targets[i]) << i;
    }
    b[3]->click();
    EXPECT_EQ(page.tabs()->currentWidget(), page.inputPeakEqualizerPage());

    // The "On" boxes: analog gain control, calibration, equaliser.
    const auto& boxes = p->checkBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->flag(), &d->psAagc->bActive);
    EXPECT_EQ(boxes[1]->flag(), &d->psCalibpower->bActive);
    EXPECT_EQ(boxes[2]->flag(), &d->psEqualizerPeakIn->bActive);
    const T_BOOL before = d->psEqualizerPeakIn->bActive;
    boxes[2]->click();
    EXPECT_NE(d->psEqualizerPeakIn->bActive, before);

    // The feedback line: down from the control block, left, up into the input.
    int vertical = 0;
    for (const auto* c : p->connectors())
        vertical += c->orientation() == 1;
    EXPECT_EQ(vertical, 2);

    // The general group shows the values of the moment it was built.
    d->iFrameshift = 128;
    EXPECT_TRUE(labelTexts(page.generalParameters()).contains("Frameshift: 64"));
    d->iFrameshift = 64;
    // A request for the device's power calibration shows the channels'
    // states again; other letter case or other paths change nothing.
    QLabel* pState = page.calibrationPage()->channel(0)->stateLabel();
    const QString before0 = pState->text();
    d->psCalibpower->peCalibState[0] = 3;
    for (const char* path : {"filecalibpower", "FILECalibpowerX", "PACalibpower"})
    {
        page.handleUpdateRequest(path);
        EXPECT_EQ(pState->text(), before0) << path;
    }
    page.handleUpdateRequest("FILECalibpower.State");
    EXPECT_NE(pState->text(), before0);
    EXPECT_TRUE(page.calibrationPage()->channel(0)->applyButton()->isEnabled());
}

TEST(IOAbstractGuiTest, WithoutTheGainControlFiveColumnsAndDisabledBlocks)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start());
    TovixWidget root(nullptr, nullptr, QString());
    IOAbstractGui page(f.io->master(), &root, nullptr, QString());
    TabAlgoStructureCommonOverviewGui* p = page.inputDiagram();
    EXPECT_EQ(p->columns(), 5);
    const auto& b = p->pushButtons();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[1]->qWideText, QString("Power\ncalibration"));
    EXPECT_FALSE(b[1]->isEnabled());
    EXPECT_FALSE(b[2]->isEnabled());
    for (const auto* c : p->connectors())
        EXPECT_NE(c->orientation(), 1);
    for (const auto* box : p->checkBoxes())
        EXPECT_EQ(box->flag(), nullptr);
}

// The asynchronous page base shows both channel counts, also when they are 0.
namespace
{
class NoAsyncDevice : public IOAsyncAbstract
{
public:
    NoAsyncDevice() : IOAsyncAbstract(nullptr, nullptr) {}
    void initDevice() override {}
    void readDeviceIni() override {}
    int start() override { return 0; }
    int reconnect() override { return 0; }
    int disconnect() override { return 0; }
    QString writeIni() override { return QString(); }
    void activate() override {}
    void deactivate() override {}
};
} // namespace

TEST(IOAsyncAbstractGuiTest, ShowsTheChannelCounts)
{
    NoAsyncDevice d;
    TovixWidget root(nullptr, nullptr, QString());
    IOAsyncAbstractGui page(&d, &root, nullptr, QString());
    const QStringList labels = labelTexts(page.generalParameters());
    EXPECT_TRUE(labels.contains("Input channels: 0"));
    EXPECT_TRUE(labels.contains("Output channels: 0"));
    EXPECT_EQ(page.tabs()->tabText(0), QString("Parameter"));
    EXPECT_EQ(page.generalParameters()->minimumWidth(), 175);
}

// A slave at half the master's rate and frameshift converts: its page has
// the input converter tab (the file device has no outputs, so no output
// converter) and the input diagram's converter block leads to it; the
// master's page has none.
TEST(IOAbstractGuiTest, ConvertingSlaveShowsTheConverterPages)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start());
    IOFile slave(f.test.psRoot, f.test.psRootProfiler, 44100.0f, 64.0f);
    slave.fSampleRate = 22050.0f;
    slave.iFrameshift = 32;
    ASSERT_EQ(slave.init(), 0);
    ASSERT_TRUE(slave.bSampleRateConversion);
    TovixWidget root(nullptr, nullptr, QString());
    IOAbstractGui page(&slave, &root, nullptr, QString());
    const QStringList tabs = tabTexts(page.tabs());
    EXPECT_TRUE(tabs.contains("Input sample rate conversion"));
    EXPECT_EQ(tabs.contains("Output sample rate conversion"), slave.psSrcOut != nullptr);
    EXPECT_TRUE(labelTexts(page.generalParameters()).contains("Mode: Slave"));
    const auto& b = page.inputDiagram()->pushButtons();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_TRUE(b[3]->isEnabled());
    EXPECT_EQ(b[3]->pTargetPage, page.inputConverterPage());

    IOAbstractGui master(f.io->master(), &root, nullptr, QString());
    EXPECT_FALSE(tabTexts(master.tabs()).contains("Input sample rate conversion"));
}

}  // namespace gui_io_io_abstract_gui_test
