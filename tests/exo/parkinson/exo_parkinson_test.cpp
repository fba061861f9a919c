// The Parkinson task window over the medical chain: bound only when every
// switch of the chain is on (the chain fixture also builds the cardiology,
// localisation and neurology when asked); the core's switches reach the
// buttons queued on the GUI thread; the texts of a measurement; Results
// opens only an existing report page below the results folder; Exit and
// closing post "Tovix.System.Exit"; a window deleted while a thread
// switches it 10^4 times is never called afterwards; the preferences tab
// and the row of the window kind.

#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/runtime/app_services.h"
#include "core/runtime/shared_field.h"
#include "exo/exo_displays.h"
#include "exo/exo_settings.h"
#include "exo/medical/exo_parkinson.h"
#include "layout_checks.h"
#include "park_requests_fixture.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <atomic>
#include <thread>

namespace exo_parkinson_exo_parkinson_test {

namespace
{

const int kWaitMs = 10000;

TEST_F(ParkWindowTest, TheChainDecidesWhetherTheWindowIsBound)
{
    struct Case
    {
        const char* pcName;
        bool bLogo, bParkinson, bManager, bMainSwitch, bBound;
        const char* pcGap;  // the switch an unbound window names
    } const cases[] = {
        {"whole chain", true, true, true, true, true, ""},
        {"medical family off", true, true, true, false, false, "parameters.ini: bMedsigproEnabled = true"},
        {"no logopedic module", false, true, true, true, false, "medsigpro.ini: bLogoEnabled = true"},
        {"no Parkinson top", true, false, true, true, false, "medsigpro.ini: LOGO bParkinsonEnabled = true"},
        {"no test manager", true, true, false, true, false, "parksigpro.ini: bManagerEnabled = true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        MedicalChainSwitches s;
        s.bLogo = c.bLogo;
        s.bParkinson = c.bParkinson;
        s.bManager = c.bManager;
        ASSERT_TRUE(build(s));
        chain.core.sMainParams.bMedsigproEnabled = c.bMainSwitch ? 1 : 0;
        {
            TovixExoParkinson window(&chain.core, nullptr);
            EXPECT_EQ(window.isBound(), c.bBound);
            EXPECT_EQ(window.startButton() == nullptr, !c.bBound);
            EXPECT_EQ(exoParkinsonGap(&chain.core), QString::fromLatin1(c.pcGap));
            // An unbound window is no blank page: it names what feeds it.
            auto* pNotice = window.findChild<QLabel*>(QStringLiteral("ExoMissingData"));
            EXPECT_EQ(pNotice != nullptr, !c.bBound);
            if (pNotice != nullptr)
            {
                EXPECT_TRUE(pNotice->text().startsWith(QStringLiteral("No data to show.")));
                EXPECT_TRUE(pNotice->text().contains(QStringLiteral("Parkinson test manager")));
                EXPECT_TRUE(pNotice->text().contains(QString::fromLatin1(c.pcGap))) << pNotice->text().toStdString();
            }
            if (tTovixAlgCoreLogoParkMan* psMan = chain.man())
            {
                EXPECT_EQ(psMan->bExoConnected, c.bBound ? 1 : 0);
                EXPECT_EQ(psMan->pExoWindow, c.bBound ? static_cast<void*>(static_cast<QObject*>(&window)) : nullptr);
            }
            // An empty window's slots do nothing.
            window.startProgress();
            window.setFinalText();
        }
        // Only a bound window ends the program when it goes.
        EXPECT_EQ(ParkRequests::take(), c.bBound ? QStringList{QStringLiteral("Tovix.System.Exit")} : QStringList{});
        if (tTovixAlgCoreLogoParkMan* psMan = chain.man())
        {
            EXPECT_EQ(psMan->bExoConnected, 0);
            EXPECT_EQ(psMan->pExoWindow, nullptr);
        }
        EXPECT_EQ(chain.free(), 0);
    }
}

// The shared chain builds the other children by their switches.
TEST_F(ParkWindowTest, TheChainBuildsTheChosenChildren)
{
    MedicalChainSwitches s;
    s.bCardio = s.bLoc = s.bNeuro = true;
    ASSERT_TRUE(build(s));
    EXPECT_NE(chain.cardio(), nullptr);
    EXPECT_NE(chain.loc(), nullptr);
    EXPECT_NE(chain.neuro(), nullptr);
    EXPECT_EQ(chain.med()->pvNeuro, static_cast<void*>(chain.neuro()));
    ASSERT_NE(chain.man(), nullptr);
    EXPECT_EQ(chain.core.psMedsigpro, chain.med());
    EXPECT_EQ(chain.free(), 0);

    MedicalChainSwitches off;
    off.bLogo = false;
    ASSERT_TRUE(build(off));
    EXPECT_EQ(chain.logo(), nullptr);
    EXPECT_EQ(chain.cardio(), nullptr);
    EXPECT_EQ(chain.loc(), nullptr);
    EXPECT_EQ(chain.neuro(), nullptr);
}

// The core switches the controls from its own thread: the buttons change on
// the GUI thread, Start on and Stop off, then both off.
TEST_F(ParkWindowTest, CoreSwitchesReachTheButtonsQueued)
{
    ASSERT_TRUE(build());
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    TovixExoParkinson window(&chain.core, nullptr);
    window.stopButton()->setEnabled(true);
    std::thread([psMan] {
        if (TovixAlgCoreFieldLoad(&psMan->bExoConnected))
            enableUserControls(TovixAlgCoreFieldLoad(&psMan->pExoWindow));
    }).join();
    // Nothing changed before the GUI thread ran its events.
    EXPECT_FALSE(window.startButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.startButton()->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(window.stopButton()->isEnabled());
    std::thread([psMan] { disableUserControls(TovixAlgCoreFieldLoad(&psMan->pExoWindow)); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.startButton()->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(window.stopButton()->isEnabled());
}

// One measurement without task pages: the hint and the greyed instruction,
// Start (recording folder requested, onStartProgress), Stop (waiting text,
// a silence measurement no longer ready), the final text with Results.
TEST_F(ParkWindowTest, TextsOfAMeasurementWithoutTaskPages)
{
    ASSERT_TRUE(build(MedicalChainSwitches{true, true, true, false, false, false, "",
                                           "bRecordingEnabled = true\r\nbResultButtonEnabled = true\r\n"}));
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    ASSERT_NE(chain.park()->psRec, nullptr);
    psMan->bTaskPagesEnabled = 0;
    psMan->bResultButtonEnabled = 1;
    TovixExoParkinson window(&chain.core, nullptr);
    window.resize(1000, 700);
    window.show();
    EXPECT_EQ(window.mainLabel()->text(), QString::fromUtf8(TovixExoParkinson::kWelcomeText));

    window.prepareNewMeas();
    EXPECT_TRUE(window.hintLabel()->isVisible());
    EXPECT_EQ(window.hintLabel()->text(), QStringLiteral("Bitte starten Sie zunächst die Aufnahme!"));
    EXPECT_EQ(window.mainLabel()->text(), QStringLiteral("Bitte halten Sie das /a/ so lange wie möglich.\n"));
    EXPECT_TRUE(window.mainLabel()->isVisible());
    EXPECT_FALSE(window.mainLabel()->isEnabled());
    EXPECT_FALSE(window.webView()->isVisible());

    QSignalSpy started(&window, &TovixExoParkinson::onStartProgress);
    QSignalSpy stopped(&window, &TovixExoParkinson::onStopProgress);
    window.enableUserControls();
    ASSERT_TRUE(window.startButton()->isEnabled());
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(window.startButton()->isEnabled());
    EXPECT_TRUE(window.stopButton()->isEnabled());
    EXPECT_FALSE(window.hintLabel()->isVisible());
    EXPECT_TRUE(window.mainLabel()->isEnabled());
    EXPECT_EQ(chain.park()->psRec->bNewRecordingFolder, 1);

    psMan->iNoiseScenarioIndex = -1;
    psMan->bScenarioReady = 1;
    QTest::mouseClick(window.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(window.stopButton()->isEnabled());
    EXPECT_EQ(window.mainLabel()->text(), QString::fromUtf8(TovixExoParkinson::kWaitingText));
    EXPECT_EQ(psMan->bScenarioReady, 0);
    // Stop of a scenario measurement leaves its scenario ready.
    psMan->iNoiseScenarioIndex = 0;
    psMan->bScenarioReady = 1;
    window.stopProgress();
    EXPECT_EQ(psMan->bScenarioReady, 1);

    EXPECT_FALSE(window.resultsButton()->isVisible());
    window.setFinalText();
    EXPECT_EQ(window.mainLabel()->text(),
              QStringLiteral("Vielen Dank für Ihre Teilnahme\n      an der Aufnahmesitzung!\n"));
    EXPECT_TRUE(window.resultsButton()->isVisible());
    EXPECT_TRUE(window.hintLabel()->text().isEmpty());
    // The labels follow the task box: the smaller of H/30 and W/40 points.
    window.resize(1200, 900);
    QCoreApplication::processEvents();
    QWidget* pTask = window.mainLabel()->parentWidget();
    EXPECT_EQ(window.mainLabel()->font().pointSize(), std::min(pTask->height() / 30, pTask->width() / 40));
    EXPECT_TRUE(window.mainLabel()->font().bold());
    window.grab().save(reviewPicture(QStringLiteral("exo_parkinson_final.png")));

    window.onProcessingStopped();
    EXPECT_FALSE(window.startButton()->isEnabled());
    EXPECT_FALSE(window.stopButton()->isEnabled());
    EXPECT_TRUE(window.mainLabel()->text().isEmpty());

    // The window at its smallest and at a large size: nothing clipped or
    // overlapping (the scroll area takes what does not fit).
    for (const QSize size : {QSize(800, 600), QSize(1600, 1000)})
    {
        const QStringList faults = layoutFaultsAt(&window, size.width(), size.height());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// Results hands only an existing HTML page below the results folder to the
// desktop's handler; anything else gets a message and opens nothing.
TEST_F(ParkWindowTest, ResultsOpensOnlyAnExistingReportPageBelowTheResults)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(results) + QStringLiteral("eval 1")));
    const std::string report = std::string(results) + "eval 1/report #1.html";
    writeFileBytes(report, "<html><title>r</title></html>");
    writeFileBytes(std::string(results) + "eval 1/run.sh", "#!/bin/sh\n");
    writeFileBytes(folder + "outside.html", "<html></html>");
    // A page-named link below the results that leads outside them.
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder + "outside.html"),
                            QString::fromUtf8(results) + QStringLiteral("eval 1/link.html")));
    TovixExoParkinson window(&chain.core, nullptr);
    struct Case
    {
        std::string path;
        bool bOpened;
    } const cases[] = {
        {report, true},
        {std::string(results) + "eval 1\\report #1.html", true},
        {std::string(results) + "eval 1/run.sh", false},
        {std::string(results) + "eval 1/missing.html", false},
        {std::string(results) + "eval 1/../../outside.html", false},
        {folder + "outside.html", false},
        {std::string(results) + "eval 1/link.html", false},
        {std::string(results) + "eval 1", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        catcher.urls.clear();
        std::snprintf(chain.park()->pcReportFileName, sizeof(chain.park()->pcReportFileName), "%s", c.path.c_str());
        window.showResults();
        if (c.bOpened)
        {
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(report)));
        }
        else
            EXPECT_TRUE(catcher.urls.isEmpty());
    }
}

TEST_F(ParkWindowTest, ExitPostsTheProgramsEnd)
{
    ASSERT_TRUE(build());
    auto* pWindow = new TovixExoParkinson(&chain.core, nullptr);
    QTest::mouseClick(pWindow->exitButton(), Qt::LeftButton);
    EXPECT_EQ(ParkRequests::take(), QStringList{QStringLiteral("Tovix.System.Exit")});
    delete pWindow;
    EXPECT_EQ(ParkRequests::take(), QStringList{QStringLiteral("Tovix.System.Exit")});
}

// What the Parkinson top does each frame, 10^4 times, while the GUI thread
// deletes the window: the window is never called after it went (ASan and
// TSan builds run this too).
TEST_F(ParkWindowTest, WindowDeletedWhileTheCoreSwitchesIt)
{
    ASSERT_TRUE(build());
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    auto* pWindow = new TovixExoParkinson(&chain.core, nullptr);
    std::atomic<int> iDone{0};
    std::atomic<bool> bStarted{false};
    std::thread core([&] {
        for (int i = 0; i < 10000; i++)
        {
            if (i == 100)
                bStarted.store(true);
            if (TovixAlgCoreFieldLoad(&psMan->bExoConnected))
            {
                void* pvWindow = TovixAlgCoreFieldLoad(&psMan->pExoWindow);
                if (i % 2 == 0)
                    enableUserControls(pvWindow);
                else
                    disableUserControls(pvWindow);
            }
            iDone.fetch_add(1);
        }
    });
    while (!bStarted.load())
        std::this_thread::yield();
    delete pWindow;
    core.join();
    EXPECT_EQ(iDone.load(), 10000);
    EXPECT_EQ(psMan->pExoWindow, nullptr);
    EXPECT_EQ(psMan->bExoConnected, 0);
    // Queued switches for the deleted window are dropped with it.
    QCoreApplication::processEvents();
    ParkRequests::take();
}

TEST_F(ParkWindowTest, PreferencesTabAndTheKindsRow)
{
    TovixExoParkinsonValue setting;
    setting.dummy = -20.0f;
    TabTovixExoParkinson tab(&setting, nullptr);
    QDoubleSpinBox* pSpin = tab.findChild<QDoubleSpinBox*>();
    ASSERT_NE(pSpin, nullptr);
    EXPECT_DOUBLE_EQ(pSpin->value(), -20.0);
    EXPECT_DOUBLE_EQ(pSpin->minimum(), -150.0);
    EXPECT_DOUBLE_EQ(pSpin->maximum(), 0.0);
    EXPECT_DOUBLE_EQ(pSpin->singleStep(), 5.0);
    QSignalSpy changed(&tab, &TabTovixExoParkinson::paramsChanged);
    pSpin->setValue(-35.0);
    EXPECT_FLOAT_EQ(setting.dummy, -35.0f);
    EXPECT_EQ(changed.count(), 1);

    const TovixExoDisplayFactory* psRow = exoDisplayFactory(TOVIX_EXO_KIND_PARKINSON);
    ASSERT_NE(psRow, nullptr);
    EXPECT_STREQ(psRow->pcPreferencesTitle, "Parkinson");
    EXPECT_EQ(std::string(exoKind(TOVIX_EXO_KIND_PARKINSON)->pcModuleName), "Parkinson");
    ASSERT_TRUE(build());
    QWidget* pDisplay = psRow->pfCreate(&chain.core, &setting, nullptr, nullptr);
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_TRUE(static_cast<TovixExoParkinson*>(pDisplay)->isBound());
    psRow->pfSettings(pDisplay);
    EXPECT_FLOAT_EQ(setting.dummy, 0.0f);
    psRow->pfStopped(pDisplay);
    delete pDisplay;
    QWidget* pTab = psRow->pfPreferences(&setting, nullptr);
    ASSERT_NE(pTab, nullptr);
    delete pTab;
    ParkRequests::take();
}

}  // namespace

}  // namespace exo_parkinson_exo_parkinson_test
