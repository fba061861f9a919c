// The "IO manager" tab over a real I/O manager with the file device as
// master: its pages in order, the frame-path diagram, the forwarded file
// controls (stepwise pacing advances exactly one frame per step), device
// pages that plug in by type with the plain page as fallback, and a picture
// of the tab for review.

#include "gui/io/io_manager_gui.h"

#include "app/widgets/overview_page.h"
#include "gui/io/io_abstract_gui.h"
#include "gui/io/io_file_gui.h"
#include "gui/io/io_gps_async_gui.h"
#include "gui/io/io_udp_gui.h"
#include "gui/io/io_signal_mapper_gui.h"
#include "io/io_abstract.h"
#include "io/io_file.h"
#include "io/io_types.h"
#include "io_gui_fixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace gui_io_io_manager_gui_test {

namespace
{

QStringList tabTexts(const QTabWidget* p)
{
    QStringList l;
    for (int i = 0; i < p->count(); i++)
        l << p->tabText(i);
    return l;
}

std::atomic<int> g_frames{0};
void countingCore(tTovixAlgCore*) { g_frames.fetch_add(1); }

} // namespace

// Main, the master's page, then the mapping pages that exist: the file
// device has inputs only, so there is no output mapping page.
TEST(IOManagerGuiTest, PagesInOrderAndTheFramePathDiagram)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start());
    TovixWidget root(nullptr, nullptr, QString());
    IOManagerGui tab(f.io.get(), &root, nullptr);
    EXPECT_EQ(tabTexts(tab.tabs()), (QStringList{"Main", "File IO", "Signal mapping input"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    ASSERT_EQ(tab.devicePages().size(), 1);
    EXPECT_NE(qobject_cast<IOFileGui*>(tab.devicePages()[0]), nullptr);
    EXPECT_NE(tab.inputMappingPage(), nullptr);
    EXPECT_EQ(tab.outputMappingPage(), nullptr);

    // One device: 2 block rows; its left block enabled (inputs), its right
    // block disabled (no outputs); the output mapping leads nowhere.
    TabAlgoStructureCommonOverviewGui* pMain = tab.mainPage();
    EXPECT_EQ(pMain->columns(), 5);
    EXPECT_EQ(pMain->rows(), 2);
    const auto& b = pMain->pushButtons();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0]->qWideText, QString("File IO"));
    EXPECT_TRUE(b[0]->isEnabled());
    EXPECT_EQ(b[0]->pTargetPage, tab.devicePages()[0]);
    EXPECT_EQ(b[1]->qWideText, QString("Signal\nmapping"));
    EXPECT_TRUE(b[1]->isEnabled());
    EXPECT_EQ(b[1]->pTargetPage, tab.inputMappingPage());
    EXPECT_EQ(b[2]->qWideText, QString("Algorithmic\ncore"));
    EXPECT_FALSE(b[3]->isEnabled());
    EXPECT_EQ(b[3]->pTargetPage, nullptr);
    EXPECT_FALSE(b[4]->isEnabled());
    EXPECT_EQ(b[4]->pTargetPage, tab.devicePages()[0]);

    QSignalSpy core(&tab, &IOManagerGui::switchToMainOverviewTab);
    b[2]->click();
    EXPECT_EQ(core.count(), 1);
    b[0]->click();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.devicePages()[0]);
    tab.switchToTabMapperIn(IO_GROUP_AUDIO);
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.inputMappingPage());
    tab.switchToTabMapperOut(IO_GROUP_AUDIO);  // no such page: nothing changes
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.inputMappingPage());

    tab.resize(1100, 500);
    tab.show();
    tab.tabs()->setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    const QImage image = tab.grab().toImage();
    EXPECT_GT(colourCount(image), 4);
    const QString file = reviewPicture("io_manager_tab.png");
    if (!file.isEmpty())
    {
        EXPECT_TRUE(image.save(file));
    }
    // The file page (its parameter page) and the input mapping page.
    IOFileGui* pFile = qobject_cast<IOFileGui*>(tab.devicePages()[0]);
    pFile->showWaveformBox()->click();
    tab.tabs()->setCurrentWidget(pFile);
    pFile->tabs()->setCurrentWidget(pFile->parameterWidget());
    const struct
    {
        QWidget* page;
        const char* name;
    } pages[] = {{pFile, "io_file_page.png"}, {tab.inputMappingPage(), "io_mapper_page.png"}};
    for (const auto& p : pages)
    {
        tab.tabs()->setCurrentWidget(p.page);
        const QImage picture = tab.grab().toImage();
        EXPECT_GT(colourCount(picture), 4) << p.name;
        const QString name = reviewPicture(p.name);
        if (!name.isEmpty())
        {
            EXPECT_TRUE(picture.save(name));
        }
    }
}

// The master file page's controls through the tab: ticking "Stepwise" is
// forwarded as stepControlEnabled(true), and with the loop running every
// step lets exactly one more frame through the core.
TEST(IOManagerGuiTest, StepwiseAdvancesOneFramePerStep)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start());
    TovixWidget root(nullptr, nullptr, QString());
    IOManagerGui tab(f.io.get(), &root, nullptr);
    QSignalSpy step(&tab, &IOManagerGui::stepControlEnabled);
    tab.setFileStepControl(true);
    ASSERT_EQ(step.count(), 1);
    EXPECT_TRUE(step[0][0].toBool());
    IOFile* pFile = static_cast<IOFile*>(f.io->master());
    EXPECT_EQ(pFile->bStepwise, 1);

    tab.setFileSpeed(2.5f);
    EXPECT_FLOAT_EQ(pFile->fFactorFasterThanRealtime, 2.5f);

    g_frames.store(0);
    f.io->setCoreProcess(&countingCore);
    setRealtimeProcessing(f.io.get(), true);
    f.io->startIOs();
    // The first frame passes without a step.
    ASSERT_TRUE(QTest::qWaitFor([] { return g_frames.load() >= 1; }, 60000));
    int expected = g_frames.load();
    for (int k = 0; k < 5; k++)
    {
        tab.fileStep();
        ++expected;
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_frames.load() >= expected; }, 60000));
        EXPECT_EQ(g_frames.load(), expected);
    }
    setRealtimeProcessing(f.io.get(), false);
}

// A page registered for the file type replaces the library's own page (here
// the plain page base, without an information page, as a type without a
// page of its own gets); removing the registration brings the own page back.
TEST(IOManagerGuiTest, DevicePagesPlugInByType)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start());
    TovixWidget root(nullptr, nullptr, QString());
    int iCalls = 0;
    IOManagerGui::registerDevicePage(IO_FILE, [&iCalls](IOAbstract* d, TovixWidget* t, QWidget* p) {
        ++iCalls;
        return new IOAbstractGui(d, t, p, QString());
    });
    {
        IOManagerGui tab(f.io.get(), &root, nullptr);
        EXPECT_EQ(iCalls, 1);
        ASSERT_EQ(tab.devicePages().size(), 1);
        EXPECT_EQ(qobject_cast<IOFileGui*>(tab.devicePages()[0]), nullptr);
        EXPECT_EQ(tab.devicePages()[0]->infoTab(), nullptr);
        // No file page as master: the file operations do nothing.
        QSignalSpy step(&tab, &IOManagerGui::stepControlEnabled);
        tab.setFileStepControl(true);
        tab.fileStep();
        EXPECT_EQ(step.count(), 0);
    }
    // A constructor that builds nothing leaves the plain page base.
    IOManagerGui::registerDevicePage(IO_FILE, [](IOAbstract*, TovixWidget*, QWidget*) -> IOAbstractGui* {
        return nullptr;
    });
    {
        IOManagerGui tab(f.io.get(), &root, nullptr);
        ASSERT_EQ(tab.devicePages().size(), 1);
        EXPECT_STREQ(tab.devicePages()[0]->metaObject()->className(), "IOAbstractGui");
        EXPECT_EQ(tab.tabs()->tabText(1), QString("File IO"));
    }
    IOManagerGui::registerDevicePage(IO_FILE, nullptr);
    {
        IOManagerGui tab(f.io.get(), &root, nullptr);
        EXPECT_EQ(iCalls, 1);
        EXPECT_NE(qobject_cast<IOFileGui*>(tab.devicePages()[0]), nullptr);
    }
}

// The UDP slave and the GPS device get their own pages in the tab, after
// the master's.
TEST(IOManagerGuiTest, UdpAndGpsDevicesGetTheirPages)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start("bUdpEnabled = true\nUDP bPlotterEnabled = false\n"
                        "bAsyncGpsEnabled = true\n"));
    TovixWidget root(nullptr, nullptr, QString());
    IOManagerGui tab(f.io.get(), &root, nullptr);
    ASSERT_EQ(tab.devicePages().size(), 2);
    EXPECT_NE(qobject_cast<IOUdpGui*>(tab.devicePages()[1]), nullptr);
    ASSERT_EQ(tab.asyncDevicePages().size(), 1);
    EXPECT_NE(qobject_cast<IOGpsAsyncGui*>(tab.asyncDevicePages()[0]), nullptr);
    EXPECT_EQ(tabTexts(tab.tabs()).mid(0, 4), (QStringList{"Main", "File IO", "UDP", "Asynchronous GPS"}));
}

}  // namespace gui_io_io_manager_gui_test
