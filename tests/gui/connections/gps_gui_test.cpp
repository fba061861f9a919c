// The GPS receiver's page offscreen on a real module: processing start and
// stop through the connections tab start and stop the recording (the
// automatic switch as the file or the check box sets it), a note lands in
// the next recording's first point, the texts follow the module, a track
// file that cannot be opened is said in the protocol, and the layout at
// both window widths.

#include "gui/connections/gps_gui.h"

#include "connections/gps/gps.h"
#include "connections/manager/connections.h"
#include "connections/serial/serial_ports.h"
#include "core_root_fixture.h"
#include "gui/connections/connections_gui.h"
#include "gui/connections/serial_module_gui.h"
#include "layout_checks.h"
#include "scoped_globals.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gps_gui_test
{

// Drives the GPS page through real objects: each test has the fixture write the configuration,
// build the manager and build the tab over it, then takes the page from the tab and the GPS module
// from the manager. Clicks and tab calls go in at the page's side, while sentences are handed
// straight to the module, so no receiver is needed. Results are read from the module's recording
// state, the page's widgets and the recorded file. The tests must call make() before they touch
// page or gps, which are null until then.
const char* const kSentence = "$GPRMC,144621.000,A,4318.9060,N,00509.0082,E,1.38,0.00,100913,,,A*6D";

class GpsPage : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        globals.reset(new ScopedGlobals(m_folder));
        // The factory is set through a static call, not on one tab, so it is cleared before make()
        // builds the tab.
        TovixConnectionsGui::setPageFactory(TovixConnections::GPS, nullptr);
    }
    void TearDown() override
    {
        // The tab was built on the manager's raw pointer, so it goes first. The plain pointers
        // page and gps are not to be used after this.
        tab.reset();
        manager.reset();
        globals.reset();
        CoreRootTest::TearDown();
    }
    // Appends more to the configuration, so each extra setting needs its own newline. Call it once
    // per test: a second call would destroy the manager while the earlier tab still points to it.
    void make(const std::string& more)
    {
        writeConfigFile("connections.ini", "bGpsEnabled = true\n" + more);
        manager.reset(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &onePort));
        tab.reset(new TovixConnectionsGui(manager.get(), nullptr));
        page = qobject_cast<TovixConnectionsGpsGui*>(tab->gpsPage());
        gps = qobject_cast<TovixConnectionsGps*>(manager->module(TovixConnections::GPS));
    }
    // A file that cannot be opened gives an empty string, so the caller's text checks fail instead
    // of the read.
    QString fileText(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The manager is given this list's address. Declared before the manager, the list is also
    // destroyed after it.
    const TovixSerialPortList onePort{QStringList{QStringLiteral("ttyUSB0")}};
    std::unique_ptr<ScopedGlobals> globals;
    std::unique_ptr<TovixConnections> manager;
    std::unique_ptr<TovixConnectionsGui> tab;
    TovixConnectionsGpsGui* page = nullptr;
    TovixConnectionsGps* gps = nullptr;
};

TEST_F(GpsPage, ProcessingStartsAndStopsTheRecording)
{
    make("GPSStartStopRecordingAutomatically = true\n");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(tab->tabWidget()->tabText(tab->tabWidget()->indexOf(page)), QStringLiteral("GPS module"));
    // The box does not show the file's switch; the module has it.
    EXPECT_FALSE(page->autoRecordBox()->isChecked());
    EXPECT_FALSE(page->informationBox()->isEnabled());
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_FALSE(page->stopButton()->isEnabled());

    tab->onProcessingStarted();
    EXPECT_TRUE(gps->isRecording());
    EXPECT_FALSE(page->startButton()->isEnabled());
    EXPECT_TRUE(page->stopButton()->isEnabled());
    EXPECT_TRUE(page->elapsedLabel()->isEnabled());
    const QString first = gps->getRecordingFileName();
    tab->onProcessingStarted();  // no second recording
    EXPECT_EQ(gps->getRecordingFileName(), first);
    tab->onProcessingStopped();
    EXPECT_FALSE(gps->isRecording());
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_FALSE(page->elapsedLabel()->isEnabled());

    // The box switched on and off again: processing starts nothing; a
    // recording started by hand ends with the processing.
    QTest::mouseClick(page->autoRecordBox(), Qt::LeftButton);
    EXPECT_TRUE(gps->isAutoRecord());
    // The first click only brought the box into line with the module, which already had true from
    // the file; this one turns both off.
    QTest::mouseClick(page->autoRecordBox(), Qt::LeftButton);
    EXPECT_FALSE(gps->isAutoRecord());
    tab->onProcessingStarted();
    EXPECT_FALSE(gps->isRecording());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    EXPECT_TRUE(gps->isRecording());
    tab->onProcessingStopped();
    EXPECT_FALSE(gps->isRecording());
}

TEST_F(GpsPage, ANoteLandsInTheNextRecordingsFirstPoint)
{
    make("");
    QTest::keyClicks(page->noteEdit(), QStringLiteral("bridge"));
    // Return hands the note over, and the emptied field shows that it was taken.
    QTest::keyClick(page->noteEdit(), Qt::Key_Return);
    EXPECT_TRUE(page->noteEdit()->text().isEmpty());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(gps->isRecording());
    // The same sentence goes in twice, so the file must hold two points with the note in just one
    // of them. Latitude 4318.9060 means 43 degrees and 18.9060 minutes, 43 + 18.9060 / 60 =
    // 43.3151; the digits expected below are a single-precision value near that, so they depend on
    // the arithmetic type. Speed is in knots: 1.38 * 1.852 = 2.56 km/h. The date 100913 is day,
    // month, year.
    gps->handleLine(QString::fromLatin1(kSentence));
    gps->handleLine(QString::fromLatin1(kSentence));
    page->handleUpdateRequest(QStringLiteral("Serial"));
    EXPECT_EQ(page->valueLabel(0)->text(), QStringLiteral("2013-09-10"));
    EXPECT_EQ(page->valueLabel(1)->text(), QStringLiteral("14:46:21 UTC"));
    EXPECT_EQ(page->valueLabel(2)->text(), QStringLiteral("43.3150978088"));
    EXPECT_EQ(page->valueLabel(3)->text(), QStringLiteral("5.1501369476"));
    EXPECT_EQ(page->valueLabel(4)->text(), QStringLiteral("2.56 km/h"));
    // Only the start is compared, because the seconds depend on how fast the test runs.
    EXPECT_TRUE(page->elapsedLabel()->text().startsWith(QStringLiteral("Time elapsed: 00:00:")));
    const QString file = gps->getRecordingFileName();
    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    const QString text = fileText(file);
    EXPECT_EQ(text.count(QStringLiteral("<trkpt ")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<desc>bridge</desc>")), 1) << text.toStdString();
    // A missing status tag fails here too: indexOf then gives -1, which is below the position of
    // any note found.
    EXPECT_LT(text.indexOf(QStringLiteral("<desc>")), text.indexOf(QStringLiteral("<status>")));
}

TEST_F(GpsPage, AFileThatCannotBeOpenedIsSaidInTheProtocol)
{
    make("");
    // The recording folder becomes a subfolder that the test does not create, so opening the file
    // fails.
    std::snprintf(globals->rec, sizeof globals->rec, "%smissing/", m_folder.c_str());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    EXPECT_FALSE(gps->isRecording());
    QTreeWidget* protocol = page->serialGui()->protocol();
    // Must stop the test when the protocol is empty, or the row index below would be -1 and the
    // item null.
    ASSERT_GT(protocol->topLevelItemCount(), 0);
    const QString last = protocol->topLevelItem(protocol->topLevelItemCount() - 1)->text(3);
    EXPECT_TRUE(last.startsWith(QStringLiteral("Opening output file ") + QString::fromStdString(m_folder) +
                                QStringLiteral("missing/gpsdata_")))
        << last.toStdString();
    // Start and end are checked separately, which leaves the varying part of the file name open.
    EXPECT_TRUE(last.endsWith(QStringLiteral(" failed. Recording not possible")));
    // "Stop" brings the buttons back.
    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(page->startButton()->isEnabled());
}

TEST_F(GpsPage, EveryTextIsWholeAtBothWidths)
{
    make("");
    gps->handleLine(QString::fromLatin1(kSentence));
    // Fills the value labels first, so the layout is checked with real texts in them.
    page->updateGpsDataLabels();
    tab->tabWidget()->setCurrentWidget(page);
    for (int iWidth : {1100, 1600})
    {
        const QStringList faults = layoutFaultsAt(tab.get(), iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
        // An empty name means that no picture is wanted, and the layout check alone counts.
        const QString file = reviewPicture(QStringLiteral("connections_gps_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab->grab().save(file);
    }
}

}  // namespace gps_gui_test
