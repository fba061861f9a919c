// The sonar operator window on a core record of our own with a sonar built
// by hand: refusal without sonar or sonar tab, page and control states from
// the sonar's switches, processing control, the refresh period, snapping of
// the steering dial, and the type hand-over with the real transmit
// beamformer tab (reached, as in the program, through the sonar's pTabSonar).

#include "exo/exo_displays.h"
#include "exo/exo_geometry.h"
#include "exo/exo_host.h"
#include "exo/exo_sonar_operator_tab.h"
#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_sim_scene.h"
#include "recording_map_fixture.h"
#include "exo/exo_sonar_settings.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/tovix_widget.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/published_set.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/system.h"
#include "core/syssim/sonar/target.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"
#include "core/uwsigpro/pelmaron.h"
#include "exo/exo_map_align.h"
#include "exo/exo_map_tiles.h"
#include "plotter/map_marker_model.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/pred_plot_2d.h"
#include "plotter/sonar_display_snapshot.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGeoCoordinate>
#include <QQuickWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QButtonGroup>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <qwt_interval.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace exo_sonar_operator_test
{

// Stands in for the sonar top tab: hands the window on to the real transmit
// beamformer tab, as the top tab does through the signal generation tab.
class SonarTopStandIn : public QObject
{
    Q_OBJECT
public:
    TabAlgStructTovixSonarTransmitBf* pTxbfTab = nullptr;
    int iConnects = 0, iDisconnects = 0;
    Q_INVOKABLE void connectExoSonarOperator(QWidget* pWindow)
    {
        ++iConnects;
        if (pTxbfTab != nullptr)
            pTxbfTab->connectExoSonarOperator(pWindow);
    }
    Q_INVOKABLE void disconnectExoSonarOperator()
    {
        ++iDisconnects;
        if (pTxbfTab != nullptr)
            pTxbfTab->disconnectExoSonarOperator();
    }
};

QStringList gRequests;
void recordRequest(const char* pcText)
{
    gRequests << QString::fromUtf8(pcText);
}

// Two spreads, main control unit, tracking, detection, no simulation; three
// processed signals, transmit resolution 5 over a 120 degree fan.
struct OperatorCore
{
    std::unique_ptr<tTovixAlgCore> core{new tTovixAlgCore()};
    tTovixAlgCoreUwsigpro uw{};
    tTovixAlgCoreSonar sonar{};
    tTovixAlgCoreSonarSignalGeneration siggen{};
    tTovixAlgCoreSonarTransmitBeamformer txbf{};
    tTovixAlgCoreSonarDetection detection{};
    tTovixAlgCoreSonarCfar cfar{};
    int aiSteer[3] = {12, -7, 30};
    SonarTopStandIn top;

    OperatorCore()
    {
        core->sMainParams.bUwsigproEnabled = 1;
        core->psUwsigpro = &uw;
        uw.bSonarEnabled = 1;
        uw.psSonar = &sonar;
        sonar.bEnableSignalGeneration = 1;
        sonar.bEnableReceiveBeamformer = 1;
        sonar.bEnableTracking = 1;
        sonar.bEnableMultichannelCorrelation = 1;
        sonar.bEnableMainControlUnit = 1;
        sonar.iNumberSpreads = 2;
        sonar.iNumberProcessedSignals = 3;
        sonar.iBeamformerType = 0;
        sonar.fRxBfAngularResolution = 3.0f;
        sonar.fRxBfFanWidth = 90.0f;
        sonar.fTxBfAngularResolution = 5.0f;
        sonar.piSteerDir = aiSteer;
        sonar.psSignalGeneration = &siggen;
        siggen.psTransmitBeamformer = &txbf;
        sonar.psDetection = &detection;
        detection.psCfar = &cfar;
        cfar.bClipDisplay = 1;  // as after the CFAR's init
        txbf.fAngularResolution = 5.0f;
        txbf.fFanWidth = 120.0f;
        sonar.pTabSonar = static_cast<QObject*>(&top);
        sonar.iNumRangeCells = kCells;
        sonar.iNumBeams = kBeams;
        sonar.iAllocSpreads = 2;
        sonar.iAllocCells = kCells;
        sonar.iAllocBeams = kBeams;
        sonar.fDetectionRange = 200.0f;
        sonar.fSoundVelocity = 1500.0f;
        sonar.fDopplerFactorMin = 0.99f;
        sonar.fDopplerFactorMax = 1.01f;
    }
    static const int kCells = 8, kBeams = 6;
};

// A published detection result: map value 1000 f + 10 r + b, no contacts.
struct PublishedResult
{
    std::vector<float> values;
    std::vector<float*> rows;
    std::vector<float**> frames;
    tTovixAlgCoreSonarDetectionSet set{};
    explicit PublishedResult(int iPing)
    {
        const int F = 3, R = OperatorCore::kCells, B = OperatorCore::kBeams;
        values.resize(size_t(F) * R * B);
        for (int f = 0; f < F; ++f)
            for (int r = 0; r < R; ++r)
                for (int b = 0; b < B; ++b)
                    values[(size_t(f) * R + r) * B + b] = 1000.0f * f + 10.0f * r + b;
        for (int i = 0; i < F * R; ++i)
            rows.push_back(&values[size_t(i) * B]);
        for (int f = 0; f < F; ++f)
            frames.push_back(&rows[size_t(f) * R]);
        set.iPingNumber = iPing;
        set.pppfDetectorMap = frames.data();
    }
};

class ExoSonarOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRequests.clear();
        TovixAlgCoreSetGuiRequestReceiver(recordRequest);
    }
    void TearDown() override { TovixAlgCoreSetGuiRequestReceiver(nullptr); }
    std::unique_ptr<TovixExoSonarOperator> open(OperatorCore& c)
    {
        return std::make_unique<TovixExoSonarOperator>(c.core.get(), &settings, nullptr);
    }
    TovixExoSonarSettings settings;
};

TEST_F(ExoSonarOperatorTest, RefusesWithoutSonarOrSonarTabAndTheFactoryBuildsNothing)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_SONAR_OPERATOR);
    ASSERT_NE(psFactory, nullptr);
    ASSERT_NE(psFactory->pfPreferences, nullptr);
    // What is missing: 0 family, 1 family pointer, 2 sonar switch, 3 sonar, 4 sonar tab, 5 nothing.
    for (int iCase = 0; iCase <= 5; ++iCase)
    {
        SCOPED_TRACE(iCase);
        OperatorCore c;
        if (iCase == 0)
            c.core->sMainParams.bUwsigproEnabled = 0;
        if (iCase == 1)
            c.core->psUwsigpro = nullptr;
        if (iCase == 2)
            c.uw.bSonarEnabled = 0;
        if (iCase == 3)
            c.uw.psSonar = nullptr;
        if (iCase == 4)
            c.sonar.pTabSonar = nullptr;
        EXPECT_EQ(exoSonarOperatorRefusal(c.core.get()) == nullptr, iCase == 5);
        if (iCase == 5)
            continue;
        bool bFullscreen = false;
        EXPECT_EQ(psFactory->pfCreate(c.core.get(), &settings, &bFullscreen, nullptr), nullptr);
        EXPECT_EQ(c.top.iConnects, 0);
    }
    EXPECT_EQ(exoSonarOperatorRefusal(nullptr) != nullptr, true);
}

TEST_F(ExoSonarOperatorTest, RefreshPeriodIsFiniteForEveryDesiredRate)
{
    const struct
    {
        int iFps, iMs;
        bool bClamped;
    } aCases[] = {{1, 1000, false}, {3, 333, false}, {30, 33, false}, {120, 8, false},
                  {0, 1000, true},   {-4, 1000, true}, {121, 8, true},   {1000000, 8, true}};
    for (const auto& c : aCases)
    {
        bool bClamped = !c.bClamped;
        EXPECT_EQ(exoSonarOperatorIntervalMs(c.iFps, &bClamped), c.iMs) << c.iFps;
        EXPECT_EQ(bClamped, c.bClamped) << c.iFps;
    }
}

TEST_F(ExoSonarOperatorTest, PagesAndControlsFollowTheSonarsSwitches)
{
    // Switches: correlation, tracking, main control unit, signal generation.
    const struct
    {
        bool bCorr, bTrack, bMcu, bSigGen;
    } aCases[] = {{true, true, true, true}, {false, true, true, true}, {true, false, false, true},
                  {false, false, false, false}};
    for (const auto& k : aCases)
    {
        SCOPED_TRACE(::testing::Message() << k.bCorr << k.bTrack << k.bMcu << k.bSigGen);
        OperatorCore c;
        c.sonar.bEnableMultichannelCorrelation = k.bCorr;
        c.sonar.bEnableTracking = k.bTrack;
        c.sonar.bEnableMainControlUnit = k.bMcu;
        c.sonar.bEnableSignalGeneration = k.bSigGen;
        c.sonar.bEnableCognitiveMode = 1;
        auto w = open(c);
        TovixTabWidget* pPages = w->pages();
        ASSERT_EQ(pPages->count(), 6);
        const bool abExpected[6] = {k.bCorr, k.bCorr, k.bTrack, k.bMcu, false, k.bMcu};
        const char* const titles[6] = {"Plan position indicator plot", "Multiple plan position indicator plots",
                                       "Tracker", "Predictor 2D", "Predictor 3D", "Decision plot"};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(pPages->tabText(i), QString::fromLatin1(titles[i]));
            EXPECT_EQ(pPages->isTabEnabled(i), abExpected[i]) << i;
            // A disabled page's title looks disabled (the "Predictor 3D"
            // page is never enabled).
            if (!abExpected[i])
                EXPECT_EQ(pPages->tabBar()->tabTextColor(i), TovixTabWidget::disabledTitleColor()) << i;
            else
                EXPECT_NE(pPages->tabBar()->tabTextColor(i), TovixTabWidget::disabledTitleColor()) << i;
            // A disabled page is left empty.
            EXPECT_EQ(pPages->widget(i)->layout() != nullptr, abExpected[i]) << i;
        }
        // The Tracker page draws nothing: it says where the tracks are.
        if (k.bTrack)
        {
            ASSERT_NE(w->trackerNote(), nullptr);
            EXPECT_TRUE(pPages->widget(2)->isAncestorOf(w->trackerNote()));
            EXPECT_TRUE(w->trackerNote()->text().contains(QStringLiteral("\"Target markers (Tracking)\"")));
        }
        else
            EXPECT_EQ(w->trackerNote(), nullptr);
        EXPECT_EQ(w->cognitiveModeCheckBox()->isEnabled(), k.bMcu);
        EXPECT_EQ(w->cognitiveModeCheckBox()->isChecked(), k.bMcu);
        EXPECT_FALSE(w->rxGroup()->isEnabled());
        EXPECT_EQ(w->txSignalComboBox()->count(), 3);
        EXPECT_EQ(w->txSignalComboBox()->itemText(2), QStringLiteral("Signal 2"));
        EXPECT_EQ(w->txSignalComboBox()->isEnabled(), k.bSigGen);
        EXPECT_EQ(w->txAngleResDial()->isEnabled(), k.bSigGen);
        EXPECT_TRUE(w->typeButton(0)->isChecked());
        EXPECT_TRUE(w->startButton()->isEnabled());
        EXPECT_FALSE(w->stopButton()->isEnabled());
        EXPECT_EQ(w->timerId(), 0);
        if (k.bSigGen)
        {
            EXPECT_EQ(w->txAngleResDial()->value(), 5);
            EXPECT_EQ(w->txAngleResLabel()->text(), QString::fromUtf8("5\u00B0"));
            EXPECT_EQ(w->txSteerDirDial()->minimum(), -60);
            EXPECT_EQ(w->txSteerDirDial()->maximum(), 60);
            EXPECT_EQ(w->txSteerDirDial()->singleStep(), 5);
        }
        EXPECT_EQ(w->txSteerDirDial()->value(), 12);
        EXPECT_EQ(c.aiSteer[0], 12);  // opening writes no direction
        EXPECT_EQ(c.top.iConnects, 1);
        w.reset();
        EXPECT_EQ(c.top.iDisconnects, 1);
    }
}

TEST_F(ExoSonarOperatorTest, StartStopPostRequestsAndTheTimerRunsOnlyWhileProcessing)
{
    OperatorCore c;
    settings.DesiredFps = 3;
    auto w = open(c);
    EXPECT_EQ(w->timerIntervalMs(), 333);
    w->startButton()->click();
    EXPECT_EQ(gRequests, QStringList{QStringLiteral("Tovix.System.Start")});
    EXPECT_FALSE(w->startButton()->isEnabled());
    EXPECT_TRUE(w->stopButton()->isEnabled());
    EXPECT_FALSE(w->txAngleResDial()->isEnabled());
    EXPECT_EQ(w->timerId(), 0);  // only the framework's report starts it
    w->onProcessingStarted();
    EXPECT_NE(w->timerId(), 0);
    // The single and the four multiple PPIs over one copy of the result.
    ASSERT_NE(w->ppiPlot(), nullptr);
    for (int k = 0; k < 4; ++k)
        ASSERT_NE(w->multiPpiPlot(k), nullptr) << k;
    ASSERT_NE(w->displayCopy(), nullptr);
    w->refreshTick();  // nothing published yet
    EXPECT_EQ(w->ticks(), 1);
    EXPECT_EQ(w->displayCopy()->copies(), 0);
    PublishedResult result(7);
    c.sonar.psPublishedSet = &result.set;
    w->refreshTick();
    EXPECT_EQ(w->displayCopy()->copies(), 1);
    EXPECT_EQ(result.set.iReaders, 0);  // given back
    const TovixSonarDisplaySnapshot* pCopy = w->displayCopy();
    for (int f = 0; f < 3; ++f)
        EXPECT_FLOAT_EQ(const_cast<TovixSonarDisplaySnapshot*>(pCopy)->frames()[f][7][5], 1000.0f * f + 75.0f);
    EXPECT_EQ(pCopy->pingNumber(), 7);
    c.sonar.psPublishedSet = nullptr;
    // Without the detection module a tick draws nothing.
    c.sonar.psDetection = nullptr;
    w->refreshTick();
    EXPECT_EQ(w->ticks(), 2);
    c.sonar.psDetection = &c.detection;

    // Stop with a pseudo-omnidirectional type keeps the resolution dial off.
    w->typeButton(2)->click();
    w->stopButton()->click();
    EXPECT_EQ(gRequests.last(), QStringLiteral("Tovix.System.Stop"));
    EXPECT_TRUE(w->startButton()->isEnabled());
    EXPECT_FALSE(w->txAngleResDial()->isEnabled());
    w->onProcessingStopped();
    EXPECT_EQ(w->timerId(), 0);
    w->typeButton(1)->click();
    w->startButton()->click();
    w->stopButton()->click();
    EXPECT_TRUE(w->txAngleResDial()->isEnabled());
    // "Clear Scene" while the buttons say running re-enables Start.
    w->startButton()->click();
    w->clearWholeScene();
    EXPECT_TRUE(w->startButton()->isEnabled());
    EXPECT_FALSE(w->stopButton()->isEnabled());

    // A window opened while processing runs starts its timer at once.
    c.core->bRun.store(1);
    settings.DesiredFps = 0;  // clamped to 1 frame per second
    auto w2 = open(c);
    EXPECT_NE(w2->timerId(), 0);
    EXPECT_EQ(w2->timerIntervalMs(), 1000);
    EXPECT_FALSE(w2->startButton()->isEnabled());
    EXPECT_FALSE(w2->txAngleResDial()->isEnabled());
    settings.DesiredFps = 3;
    w2->applySettings();
    EXPECT_EQ(w2->timerIntervalMs(), 333);
    EXPECT_NE(w2->timerId(), 0);
    c.core->bRun.store(0);
}

TEST_F(ExoSonarOperatorTest, SteeringSnapsToTheResolutionAndCognitiveModeIsWritten)
{
    OperatorCore c;
    auto w = open(c);
    QDial* pSteer = w->txSteerDirDial();
    // While moving: toward zero; stored for the current signal and shown.
    const struct
    {
        int iMoved, iStored;
    } aMoves[] = {{13, 10}, {-13, -10}, {4, 0}, {60, 60}};
    for (const auto& m : aMoves)
    {
        pSteer->setValue(m.iMoved);
        EXPECT_EQ(pSteer->value(), m.iStored) << m.iMoved;
        EXPECT_EQ(c.aiSteer[0], m.iStored) << m.iMoved;
        EXPECT_EQ(w->txSteerDirLabel()->text(), QString::number(m.iStored) + QChar(0x00B0));
    }
    // After the resolution dial is released: nearest multiple.
    const struct
    {
        int iAt, iAfter;
    } aReleases[] = {{13, 15}, {-12, -10}};
    for (const auto& r : aReleases)
    {
        pSteer->blockSignals(true);
        pSteer->setValue(r.iAt);
        pSteer->blockSignals(false);
        emit w->txAngleResDial()->sliderReleased();
        EXPECT_EQ(pSteer->value(), r.iAfter) << r.iAt;
    }
    // A new resolution reaches both fields and the steering steps.
    w->txAngleResDial()->setValue(4);
    EXPECT_FLOAT_EQ(c.txbf.fAngularResolution, 4.0f);
    EXPECT_FLOAT_EQ(c.sonar.fTxBfAngularResolution, 4.0f);
    EXPECT_EQ(pSteer->singleStep(), 4);
    // Signal 2 shows its direction and the next move is stored there.
    w->txSignalComboBox()->setCurrentIndex(2);
    EXPECT_EQ(pSteer->value(), 28);  // 30 snapped at resolution 4
    pSteer->setValue(-9);
    EXPECT_EQ(c.aiSteer[2], -8);
    // A resolution below 1 degree is taken as 1.
    c.txbf.fAngularResolution = 0.0f;
    pSteer->setValue(7);
    EXPECT_EQ(c.aiSteer[2], 7);

    w->cognitiveModeCheckBox()->setChecked(true);
    EXPECT_EQ(c.sonar.bEnableCognitiveMode, 1);
    w->cognitiveModeCheckBox()->setChecked(false);
    EXPECT_EQ(c.sonar.bEnableCognitiveMode, 0);
}

TEST_F(ExoSonarOperatorTest, TypeFollowsTheTransmitTabBothWaysWithoutEcho)
{
    OperatorCore c;
    auto tab = std::make_unique<TabAlgStructTovixSonarTransmitBf>(&c.uw, nullptr, nullptr, 0, 180, 1.0f, 1.0f,
                                                                  20.0f);
    c.top.pTxbfTab = tab.get();
    auto w = open(c);
    EXPECT_GT(tab->operatorConnections(), 0);
    QSignalSpy windowType(w.get(), &TovixExoSonarOperator::signalTxbfSteerTypeChanged);
    QSignalSpy tabNotch(tab->typeButton(0), &QRadioButton::clicked);
    QSignalSpy windowNotch(w->typeButton(0), &QRadioButton::clicked);

    w->typeButton(2)->click();  // pseudo-omnidirectional on the window
    EXPECT_EQ(c.sonar.iBeamformerType, 2);
    EXPECT_TRUE(tab->typeButton(2)->isChecked());
    EXPECT_FALSE(w->txSteerDirDial()->isEnabled());
    EXPECT_FALSE(w->txSignalComboBox()->isEnabled());
    EXPECT_EQ(windowType.count(), 1);

    tab->typeButton(0)->click();  // notch on the tab
    EXPECT_EQ(c.sonar.iBeamformerType, 0);
    EXPECT_TRUE(w->typeButton(0)->isChecked());
    EXPECT_TRUE(w->txSteerDirDial()->isEnabled());
    EXPECT_EQ(windowType.count(), 1);  // no echo back to the tab
    EXPECT_EQ(windowNotch.count(), 0);
    EXPECT_EQ(tabNotch.count(), 1);

    // The chosen signal reaches the tab.
    w->txSignalComboBox()->setCurrentIndex(1);
    EXPECT_EQ(tab->activeSignal(), 1);
    w.reset();
    EXPECT_EQ(tab->operatorConnections(), 0);
    tab->typeButton(3)->click();  // nothing left to reach
    EXPECT_EQ(c.sonar.iBeamformerType, 3);
}

class OneScreen : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

TEST_F(ExoSonarOperatorTest, TheHostOpensKind6ForwardsProcessingAndEveryPreferenceStepApplies)
{
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    OperatorCore c;
    settings.DesiredFps = 3;
    OneScreen screen;
    TovixExo host(nullptr, TOVIX_EXO_KIND_SONAR_OPERATOR, false, c.core.get(), &settings, QString(), &screen);
    auto* pWindow = qobject_cast<TovixExoSonarOperator*>(host.display());
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(c.top.iConnects, 1);
    host.onProcessingStarted();
    EXPECT_NE(pWindow->timerId(), 0);
    EXPECT_EQ(pWindow->timerIntervalMs(), 333);
    EXPECT_FALSE(pWindow->startButton()->isEnabled());
    host.onProcessingStopped();
    EXPECT_EQ(pWindow->timerId(), 0);

    // Without the sonar tab the host builds no display and shows no window.
    {
        OperatorCore without;
        without.sonar.pTabSonar = nullptr;
        TovixExo refused(nullptr, TOVIX_EXO_KIND_SONAR_OPERATOR, false, without.core.get(), &settings, QString(),
                         &screen);
        EXPECT_EQ(refused.display(), nullptr);
        refused.toggleVisible();
        EXPECT_FALSE(refused.isShown());
        EXPECT_FALSE(refused.window()->isVisible());
    }

    // The preferences page as the settings tab wires it: one apply per step.
    TabTovixExoSonarOperator tab(&settings, nullptr);
    QObject::connect(&tab, &TabTovixExoSonarOperator::paramsChanged, &host, &TovixExo::applySettings);
    tab.verticalPosSpinBox()->stepBy(1);
    tab.horizontalNegSpinBox()->setValue(401.0);
    EXPECT_EQ(pWindow->settingsApplied(), 2);
    EXPECT_FLOAT_EQ(settings.HorizontalNeg, 400.0f);
    EXPECT_FLOAT_EQ(settings.VerticalPos, 305.0f);
}

// Two tracks (three and two contacts, one second apart) in a published set.
struct PublishedTracks
{
    PublishedResult result{9};
    tTovixAlgCoreSonarTrackSnapshotList lists[2] = {};
    tTovixAlgCoreSonarTrackSnapshotContact contacts[5] = {};
    PublishedTracks()
    {
        const int aiCount[2] = {3, 2};
        int n = 0;
        for (int t = 0; t < 2; ++t)
        {
            lists[t].iListNumber = t;
            lists[t].iTrackId = t + 1;
            lists[t].iDisplayState = TOVIX_SONAR_TRACK_NORMAL;
            lists[t].iFirstContact = n;
            lists[t].iNumContacts = aiCount[t];
            for (int i = 0; i < aiCount[t]; ++i, ++n)
            {
                contacts[n].iContactNumber = i;
                contacts[n].fAzimuth = -40.0f + 60.0f * t + 2.0f * i;
                contacts[n].fRange = 150.0f + 20.0f * i;
                contacts[n].fTimeStamp = 100.0f + float(i);
            }
        }
        result.set.iNumTracks = 2;
        result.set.iNumTrackContacts = n;
        result.set.psTracks = lists;
        result.set.psTrackContacts = contacts;
    }
};

// The predictor page draws the tracks of the display copy, renewed by the
// tick, never the sonar's live set; it is built with the main control unit
// even when the PPI pages are off.
TEST_F(ExoSonarOperatorTest, PredictorPageDrawsTheTracksOfTheTicksCopy)
{
    for (const bool bCorr : {true, false})
    {
        SCOPED_TRACE(bCorr);
        OperatorCore c;
        c.sonar.bEnableMultichannelCorrelation = bCorr;
        auto w = open(c);
        TovixPredPlot2DWidget* pView = w->predPlot2D();
        ASSERT_NE(pView, nullptr);
        EXPECT_TRUE(w->pages()->widget(3)->isAncestorOf(pView));
        EXPECT_EQ(pView->psSnapshot, w->displayCopy());
        EXPECT_EQ(pView->iRangeMaximum, settings.PredictorRangeMaximum);
        EXPECT_EQ(pView->iNumberSegments, settings.PredictorNumberSegments);
        EXPECT_EQ(w->ppiPlot() != nullptr, bCorr);
        pView->resize(500, 500);

        pView->grab();
        EXPECT_TRUE(pView->qTrackPoints.empty());
        EXPECT_GT(pView->iDrawnRings, 0);

        PublishedTracks published;
        c.sonar.psPublishedSet = &published.result.set;
        w->refreshTick();
        c.sonar.psPublishedSet = nullptr;
        EXPECT_EQ(published.result.set.iReaders, 0);
        // The live set changes after the tick: the view keeps the copy.
        published.lists[1].iNumContacts = 0;
        published.result.set.iNumTracks = 0;
        pView->grab();
        ASSERT_EQ(pView->qTrackPoints.size(), 2u);
        // Each track's points name contacts of that track in the copy.
        const int aiFirst[2] = {0, 3}, aiEnd[2] = {3, 5};
        int iPoints = 0;
        for (int t = 0; t < 2; ++t)
            for (const auto& point : pView->qTrackPoints[size_t(t)])
            {
                EXPECT_GE(point.iContact, aiFirst[t]) << t;
                EXPECT_LT(point.iContact, aiEnd[t]) << t;
                ++iPoints;
            }
        // Two seconds of track, no stamps: only the middle contact of the
        // first track is left for hit tests (a track's ends are not).
        EXPECT_EQ(pView->iDrawnStamps, 0);
        EXPECT_EQ(iPoints, 1);
    }
}

// The predictor page's street map: under the view in the same cell, handed
// to the view, hidden until "Show map", with the tile cache of the settings
// (its plugin starts); each update recentres it on the general position,
// turns it to the bearing and pans it with the view.  The view is not
// painted before the map is first shown: the map still gets the view's zoom
// with the first centre.
TEST_F(ExoSonarOperatorTest, PredictorMapFollowsShowMapPositionBearingAndPan)
{
    OperatorCore c;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    settings.MapCacheDirectory = dir.filePath("cache");
    settings.MapCacheSize = 123.0;
    settings.PPIGeneralLatitude = 54.5;
    settings.PPIGeneralLongitude = 10.25;
    settings.PredictorBearing = 12.0f;
    auto w = open(c);
    const TovixExoSonarMapView& map = w->predictor2DMap();
    TovixPredPlot2DWidget* pView = w->predPlot2D();
    w->pages()->setCurrentIndex(3);
    w->resize(1280, 720);
    w->show();
    // No map (and no QML engine) until it is first shown.
    EXPECT_EQ(map.pWidget, nullptr);
    EXPECT_EQ(pView->qMapObject, nullptr);

    w->predictor2DShowMapCheckBox()->setChecked(true);
    ASSERT_NE(map.pWidget, nullptr);
    ASSERT_NE(map.pMainMap, nullptr);
    EXPECT_EQ(pView->qMapObject, map.pMainMap);
    EXPECT_EQ(map.pWidget->parentWidget(), pView->parentWidget());
    // Under the view, in the same place.
    const QWidgetList siblings = pView->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_LT(siblings.indexOf(map.pWidget), siblings.indexOf(pView));
    EXPECT_EQ(map.pWidget->geometry(), pView->geometry());
    EXPECT_TRUE(map.pWidget->isVisible());
    EXPECT_TRUE(map.pMainMap->property("visible").toBool());
    EXPECT_EQ(map.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheDir"))->property("value").toString(),
              settings.MapCacheDirectory);
    EXPECT_EQ(map.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheSize"))->property("value").toDouble(), 123.0);
    auto centre = [&map]() { return map.pMainMap->property("center").value<QGeoCoordinate>(); };
    EXPECT_NEAR(centre().latitude(), 54.5, 1e-6);
    EXPECT_NEAR(centre().longitude(), 10.25, 1e-6);
    EXPECT_NEAR(map.pMainMap->property("bearing").toDouble(), 12.0, 1e-6);
    EXPECT_NEAR(map.pMainMap->property("zoomLevel").toDouble(), double(pView->fMapZoomLevel), 1e-6);

    // A new bearing turns the map; a new position recentres it on the next
    // update (here the tick's).
    w->bearingSpinBox()->setValue(-40.0);
    EXPECT_NEAR(map.pMainMap->property("bearing").toDouble(), 320.0, 1e-6);  // the map keeps 0 ... 360
    settings.PPIGeneralLatitude = 54.0;
    w->refreshTick();
    EXPECT_NEAR(centre().latitude(), 54.0, 1e-6);

    w->predictor2DShowMapCheckBox()->setChecked(false);
    EXPECT_FALSE(map.pWidget->isVisible());
    EXPECT_FALSE(map.pMainMap->property("visible").toBool());
    // Shown again: the same map.
    QObject* pFirst = map.pMainMap;
    w->predictor2DShowMapCheckBox()->setChecked(true);
    EXPECT_EQ(map.pMainMap, pFirst);
    EXPECT_TRUE(map.pMainMap->property("visible").toBool());
}

// The predictor page's boxes start from the settings and write the settings
// and the view; the time-stamp interval waits for another box or the tick.
TEST_F(ExoSonarOperatorTest, PredictorControlsWriteTheSettingsAndTheView)
{
    OperatorCore c;
    settings.PredictorRangeStart = 10;
    settings.PredictorRangeStop = 500;
    settings.PPIGeneralLatitude = 54.5;
    settings.PPIGeneralLongitude = 10.25;
    auto w = open(c);
    TovixPredPlot2DWidget* pView = w->predPlot2D();
    ASSERT_NE(pView, nullptr);
    EXPECT_FALSE(w->predictor2DShowMapCheckBox()->isChecked());
    EXPECT_EQ(w->minRangeSpinBox()->minimum(), 10.0);
    EXPECT_EQ(w->minRangeSpinBox()->maximum(), 500.0);
    EXPECT_EQ(w->maxRangeSpinBox()->value(), 500.0);
    EXPECT_EQ(w->maxRangeSpinBox()->suffix(), QStringLiteral(" m"));
    EXPECT_EQ(w->bearingSpinBox()->suffix(), QString::fromUtf8(" \u00B0"));
    EXPECT_EQ(w->timeStampIntervalSpinBox()->minimum(), -1800.0);
    EXPECT_EQ(w->timeStampIntervalSpinBox()->value(), -10.0);

    const struct
    {
        QDoubleSpinBox* pBox;
        double dValue;
        int TovixExoSonarSettings::*piSetting;
        int TovixPredPlot2DWidget::*piView;
        float TovixExoSonarSettings::*pfSetting;
        float TovixPredPlot2DWidget::*pfView;
    } aCases[] = {
        {w->minRangeSpinBox(), 120.7, &TovixExoSonarSettings::PredictorRangeStart,
         &TovixPredPlot2DWidget::iRangeStart, nullptr, nullptr},
        {w->maxRangeSpinBox(), 333.9, &TovixExoSonarSettings::PredictorRangeStop, &TovixPredPlot2DWidget::iRangeStop,
         nullptr, nullptr},
        {w->minAzimuthSpinBox(), -45.5, &TovixExoSonarSettings::PredictorAzimuthStart,
         &TovixPredPlot2DWidget::iAzimuthStart, nullptr, nullptr},
        {w->maxAzimuthSpinBox(), 60.2, &TovixExoSonarSettings::PredictorAzimuthStop,
         &TovixPredPlot2DWidget::iAzimuthStop, nullptr, nullptr},
        {w->bearingSpinBox(), -30.5, nullptr, nullptr, &TovixExoSonarSettings::PredictorBearing,
         &TovixPredPlot2DWidget::fBearing},
        {w->timeDisplayContactsSpinBox(), -120.25, nullptr, nullptr,
         &TovixExoSonarSettings::PredictorTimeDisplayContacts, &TovixPredPlot2DWidget::fTimeDisplayContacts},
    };
    for (const auto& k : aCases)
    {
        SCOPED_TRACE(k.dValue);
        k.pBox->setValue(k.dValue);
        if (k.piSetting != nullptr)
        {
            EXPECT_EQ(settings.*k.piSetting, int(k.dValue));  // truncated
            EXPECT_EQ(pView->*k.piView, int(k.dValue));
        }
        else
        {
            EXPECT_EQ(settings.*k.pfSetting, float(k.dValue));
            EXPECT_EQ(pView->*k.pfView, float(k.dValue));
        }
        EXPECT_EQ(pView->dLatitude, 54.5);
        EXPECT_EQ(pView->dLongitude, 10.25);
    }

    w->timeStampIntervalSpinBox()->setValue(-25.5);
    EXPECT_EQ(pView->fTimeDisplayTimeStamps, -10.0f);
    EXPECT_EQ(settings.PredictorTimeDisplayTimeStamps, -10.0f);
    w->refreshTick();
    EXPECT_EQ(pView->fTimeDisplayTimeStamps, -25.5f);
    EXPECT_EQ(settings.PredictorTimeDisplayTimeStamps, -25.5f);

    w->predictor2DShowMapCheckBox()->setChecked(true);
    EXPECT_TRUE(pView->bShowMap);
    w->predictor2DShowMapCheckBox()->setChecked(false);
    EXPECT_FALSE(pView->bShowMap);
}

// The view's report of a clicked contact fills the track and point panels;
// the list's end times come from the tick's copy.
TEST_F(ExoSonarOperatorTest, PredictorPanelsShowTheReportedTrackAndPoint)
{
    OperatorCore c;
    auto w = open(c);
    TovixPredPlot2DWidget* pView = w->predPlot2D();
    ASSERT_NE(pView, nullptr);
    PublishedTracks published;
    published.contacts[0].fTimeStamp = 12.5f;
    published.contacts[2].fTimeStamp = 14.125f;
    c.sonar.psPublishedSet = &published.result.set;
    w->refreshTick();
    c.sonar.psPublishedSet = nullptr;

    const struct
    {
        int iState;
        const char* pcStatus;
    } aStates[] = {{0, "hidden"}, {1, "normal"}, {2, "highlighted"}, {5, "highlighted"}};
    for (const auto& k : aStates)
    {
        tTovixAlgCoreSonarTrackSnapshotList list = published.lists[0];
        list.iTrackId = 41;
        list.iDisplayState = k.iState;
        tTovixAlgCoreSonarTrackSnapshotContact contact = published.contacts[1];
        contact.iContactNumber = 7;
        contact.fTimeStamp = 12.5f;
        contact.fWeight = 0.5f;
        contact.fPosX = -3.125f;
        contact.fPosY = 250.0f;
        contact.fPosZ = 0.004f;
        emit pView->informationPointAndTrackChanged(list, contact);
        const char* const apcExpected[TovixExoSonarOperator::iNumInfoLabels] = {
            "41", "12.50 s", "14.13 s", k.pcStatus, "7", "12.50 s", "0.50", "-3.13 m", "250.00 m", "0.00 m"};
        for (int i = 0; i < TovixExoSonarOperator::iNumInfoLabels; ++i)
            EXPECT_EQ(w->infoLabel(i)->text(), QString::fromLatin1(apcExpected[i])) << k.iState << " " << i;
    }
}

// The global column driven while a stand-in processing thread reads, frame
// by frame, every field the column writes: each value it sees is one the
// column can write, and the last writes arrive.
TEST_F(ExoSonarOperatorTest, GlobalColumnWhileFramesRead)
{
    OperatorCore c;
    auto w = open(c);
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::atomic<bool> bValid{true};
    std::mutex m;
    std::condition_variable cv;
    std::thread frames([&] {
        while (!bStop.load())
        {
            const int iType = TovixAlgCoreFieldLoad(&c.sonar.iBeamformerType);
            const float fRes = TovixAlgCoreFieldLoad(&c.txbf.fAngularResolution);
            const float fSonarRes = TovixAlgCoreFieldLoad(&c.sonar.fTxBfAngularResolution);
            const int bCognitive = TovixAlgCoreFieldLoad(&c.sonar.bEnableCognitiveMode);
            bool bOk = iType >= 0 && iType <= 3 && fRes >= 1.0f && fRes <= 20.0f && fSonarRes >= 1.0f &&
                       fSonarRes <= 20.0f && (bCognitive == 0 || bCognitive == 1);
            for (int i = 0; i < 3; ++i)
            {
                const int iDir = TovixAlgCoreFieldLoad(&c.aiSteer[i]);
                bOk = bOk && iDir >= -60 && iDir <= 60;
            }
            // The detection's and the CFAR's display switches.
            const int iMode = TovixAlgCoreFieldLoad(&c.detection.iDisplayMode);
            const int bCurve = TovixAlgCoreFieldLoad(&c.cfar.bMakeDisplayData);
            const int bClip = TovixAlgCoreFieldLoad(&c.cfar.bClipDisplay);
            bOk = bOk && iMode >= 0 && iMode <= 3 && (bCurve == 0 || bCurve == 1) && (bClip == 0 || bClip == 1);
            if (!bOk)
                bValid.store(false);
            {
                std::lock_guard<std::mutex> lock(m);
                iFrames.fetch_add(1);
            }
            cv.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return iFrames.load() > 0; });
    }
    const int kChanges = 200;
    for (int i = 0; i < kChanges; ++i)
    {
        w->typeButton(i % 4)->click();
        w->txAngleResDial()->setValue(1 + i % 20);
        w->txSignalComboBox()->setCurrentIndex(i % 3);
        w->txSteerDirDial()->setValue(-60 + (7 * i) % 121);
        w->cognitiveModeCheckBox()->setChecked(i % 2 == 0);
        w->dataToPlotComboBox(i % 2 == 1)->setCurrentIndex((i + 3) % 4);
        w->setMinValueCheckBox(i % 3 == 0)->setChecked(i % 2 == 1);
    }
    bStop.store(true);
    frames.join();
    EXPECT_TRUE(bValid.load());
    const int iLast = kChanges - 1;
    EXPECT_EQ(c.sonar.iBeamformerType, iLast % 4);
    EXPECT_EQ(c.sonar.bEnableCognitiveMode, iLast % 2 == 0 ? 1 : 0);
    EXPECT_EQ(c.txbf.fAngularResolution, float(1 + iLast % 20));
    EXPECT_EQ(c.detection.iDisplayMode, (iLast + 3) % 4);
    EXPECT_EQ(c.cfar.bMakeDisplayData, (iLast + 3) % 4 == 3 ? 1 : 0);
    EXPECT_EQ(c.cfar.bClipDisplay, iLast % 2 == 1 ? 1 : 0);
}

TEST_F(ExoSonarOperatorTest, PpiOverlaySwitchesTransparencyAndSlotsWriteSettingsAndPlots)
{
    OperatorCore c;
    settings.PPIGeneralTransparencyinpercent = 40.0f;  // 40 x 2.55 = 102
    settings.MultiPPIEnableDetMarkers = true;
    auto w = open(c);
    ASSERT_NE(w->ppiPlot(), nullptr);
    ASSERT_NE(w->multiPpiPlot(0), nullptr);
    TovixPlotPolarSpectrogram* pPpi = w->ppiPlot();
    auto alphaOf = [](TovixPlotPolarSpectrogram* p) { return qAlpha(p->qColorMap->rgb(QwtInterval(0, 1), 1.0)); };

    // A stored transparency reaches the plot through the slider at opening.
    EXPECT_EQ(w->transparencySlider()->value(), 102);
    EXPECT_EQ(alphaOf(pPpi), 255 - 102);
    const struct
    {
        int iValue;
        float fPercent;
    } aTransparency[] = {{255, 100.0f}, {0, 0.0f}, {51, 20.0f}};
    for (const auto& t : aTransparency)
    {
        w->transparencySlider()->setValue(t.iValue);
        EXPECT_NEAR(settings.PPIGeneralTransparencyinpercent, t.fPercent, 1e-4f) << t.iValue;
        EXPECT_EQ(alphaOf(pPpi), 255 - t.iValue);
    }

    // Marker switches start from the settings and write settings and plots.
    EXPECT_FALSE(w->targetMarkerCheckBox()->isChecked());
    EXPECT_FALSE(w->detMarkerCheckBox()->isChecked());
    EXPECT_FALSE(w->multiPpiTargetMarkerCheckBox()->isChecked());
    EXPECT_TRUE(w->multiPpiDetMarkerCheckBox()->isChecked());
    const struct
    {
        QCheckBox* pBox;
        bool TovixExoSonarSettings::*pbSetting;
        bool TovixPlotPolarSpectrogram::*pbFlag;
        bool bMulti;
    } aSwitches[] = {
        {w->targetMarkerCheckBox(), &TovixExoSonarSettings::TrackingPPIShowTargetMarker,
         &TovixPlotPolarSpectrogram::bShowTrackingMarkers, false},
        {w->detMarkerCheckBox(), &TovixExoSonarSettings::PPIEnableDetMarkers,
         &TovixPlotPolarSpectrogram::bShowDetMarkers, false},
        {w->multiPpiTargetMarkerCheckBox(), &TovixExoSonarSettings::TrackingMultiPPIShowTargetMarker,
         &TovixPlotPolarSpectrogram::bShowTrackingMarkers, true},
        {w->multiPpiDetMarkerCheckBox(), &TovixExoSonarSettings::MultiPPIEnableDetMarkers,
         &TovixPlotPolarSpectrogram::bShowDetMarkers, true},
    };
    for (const auto& k : aSwitches)
        for (bool bOn : {true, false, true})
        {
            SCOPED_TRACE(::testing::Message() << k.pBox->text().toStdString() << k.bMulti << bOn);
            k.pBox->setChecked(bOn);
            EXPECT_EQ(settings.*k.pbSetting, bOn);
            if (!k.bMulti)
            {
                EXPECT_EQ(pPpi->*k.pbFlag, bOn);
            }
            for (int i = 0; k.bMulti && i < 4; ++i)
                EXPECT_EQ(w->multiPpiPlot(i)->*k.pbFlag, bOn) << i;
        }
    // The single page's switches leave the multiple plots alone and back.
    w->detMarkerCheckBox()->setChecked(false);
    EXPECT_TRUE(w->multiPpiPlot(3)->bShowDetMarkers);
    w->multiPpiDetMarkerCheckBox()->setChecked(false);
    w->detMarkerCheckBox()->setChecked(true);
    EXPECT_TRUE(pPpi->bShowDetMarkers);
    EXPECT_FALSE(w->multiPpiPlot(0)->bShowDetMarkers);

    // Slots: two spreads make slots 0 and 1 shown, 2 and 3 disabled.  A
    // click on a slot's box shows or hides its plot and colour bar.
    w->pages()->setCurrentIndex(1);
    w->resize(1200, 800);
    w->show();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const bool bOn = i < 2;
        EXPECT_EQ(w->multiPpiGroupBox(i)->isChecked(), bOn);
        EXPECT_EQ(w->multiPpiPlot(i)->isVisible(), bOn);
        EXPECT_EQ(w->multiPpiDisabledLabel(i)->isVisible(), !bOn);
        EXPECT_EQ(w->multiPpiDisabledLabel(i)->text(), QStringLiteral("Plot is currently disabled."));
    }
    // The box's own click (as its title check box sends it).
    emit w->multiPpiGroupBox(2)->clicked(true);
    emit w->multiPpiGroupBox(1)->clicked(false);
    EXPECT_TRUE(w->multiPpiGroupBox(2)->isChecked());
    EXPECT_TRUE(w->multiPpiPlot(2)->isVisible());
    EXPECT_FALSE(w->multiPpiDisabledLabel(2)->isVisible());
    EXPECT_FALSE(w->multiPpiGroupBox(1)->isChecked());
    EXPECT_FALSE(w->multiPpiPlot(1)->isVisible());
    EXPECT_TRUE(w->multiPpiDisabledLabel(1)->isVisible());
    // An index outside the four slots changes nothing.
    w->updateVisibilityMultiPpiGroupboxContent(4, false);
    w->updateVisibilityMultiPpiGroupboxContent(-1, false);
    EXPECT_TRUE(w->multiPpiPlot(0)->isVisible());
}

TEST_F(ExoSonarOperatorTest, IntensityControlsBoundTheSlidersAndFollowTheMeasuredRange)
{
    OperatorCore c;
    settings.GlobalPPIInitialIntensityMax = 25000.5f;  // the pages round it differently
    settings.GlobalPPIInitialIntensityMin = 3;
    auto w = open(c);
    ASSERT_NE(w->ppiPlot(), nullptr);
    TovixPlotPolarSpectrogram* apPpi[1] = {w->ppiPlot()};
    TovixPlotPolarSpectrogram* apMulti[4] = {w->multiPpiPlot(0), w->multiPpiPlot(1), w->multiPpiPlot(2),
                                             w->multiPpiPlot(3)};
    const struct
    {
        bool bMulti;
        TovixPlotPolarSpectrogram** pPlots;
        int n;
        int iMinSliderMax;
        const char* pcMinCaption;
    } aPages[] = {{false, apPpi, 1, 25000, "Minimum intensity [lin.]: "},
                  {true, apMulti, 4, 24999, "Minimum intensity [lin.]:"}};
    for (const auto& p : aPages)
    {
        SCOPED_TRACE(p.bMulti);
        const TovixExoSonarIntensityControls& C = w->intensityControls(p.bMulti);
        // Opening state: automatic scaling on, manual widgets unusable.
        EXPECT_TRUE(C.qAutoCheckBox->isChecked());
        EXPECT_EQ(C.qAutoCheckBox->text(), QStringLiteral("Auto intensity scaling"));
        EXPECT_EQ(C.qMinLabel->text(), QString::fromLatin1(p.pcMinCaption));
        EXPECT_EQ(C.qMinSlider->minimum(), 0);
        EXPECT_EQ(C.qMinSlider->maximum(), p.iMinSliderMax);
        EXPECT_EQ(C.qMinSlider->value(), 3);
        EXPECT_EQ(C.qMinMinEdit->text(), QStringLiteral("0"));
        EXPECT_EQ(C.qMinMaxLabel->text(), QString::number(p.iMinSliderMax));
        EXPECT_EQ(C.qMaxSlider->minimum(), 1);
        EXPECT_EQ(C.qMaxSlider->maximum(), 100000);
        EXPECT_EQ(C.qMaxSlider->value(), 25001);
        EXPECT_EQ(C.qMaxMinLabel->text(), QStringLiteral("1"));
        EXPECT_EQ(C.qMaxMaxEdit->text(), QStringLiteral("100000"));
        for (QWidget* pW : std::initializer_list<QWidget*>{C.qMinSlider, C.qMinMinEdit, C.qMinMaxLabel, C.qMinLabel,
                                                           C.qMaxSlider, C.qMaxMinLabel, C.qMaxMaxEdit, C.qMaxLabel})
            EXPECT_FALSE(pW->isEnabled());

        // Automatic scaling off: the measured range widens the bounds first
        // (maximum above the upper-bound edit, minimum below the lower one),
        // then loads the sliders; a minimum below -500 loads 0.
        for (int i = 0; i < p.n; ++i)
        {
            p.pPlots[i]->qData->iDataMin = -700;
            p.pPlots[i]->qData->iDataMax = 900;
            p.pPlots[i]->qData->iDataMinMultiPpi = -600;
            p.pPlots[i]->qData->iDataMaxMultiPpi = 200000;
        }
        if (!p.bMulti)
        {
            p.pPlots[0]->qData->iDataMin = -600;
            p.pPlots[0]->qData->iDataMax = 200000;
        }
        C.qAutoCheckBox->setChecked(false);
        for (int i = 0; i < p.n; ++i)
            EXPECT_FALSE(p.pPlots[i]->autoIntensityScaling()) << i;
        EXPECT_TRUE(C.qMinSlider->isEnabled());
        EXPECT_TRUE(C.qMaxMaxEdit->isEnabled());
        EXPECT_EQ(C.qMaxMaxEdit->text(), QStringLiteral("200000"));
        EXPECT_EQ(C.qMaxSlider->maximum(), 200000);
        EXPECT_EQ(C.qMinMinEdit->text(), QStringLiteral("-600"));
        EXPECT_EQ(C.qMinSlider->minimum(), -600);
        EXPECT_EQ(C.qMinSlider->value(), 0);
        EXPECT_EQ(C.qMaxSlider->value(), 200000);

        // The sliders bound each other and set every plot's interval.
        C.qMinSlider->setValue(40);
        EXPECT_EQ(C.qMaxSlider->minimum(), 41);
        EXPECT_EQ(C.qMaxMinLabel->text(), QStringLiteral("41"));
        C.qMaxSlider->setValue(500);
        EXPECT_EQ(C.qMinSlider->maximum(), 499);
        EXPECT_EQ(C.qMinMaxLabel->text(), QStringLiteral("499"));
        for (int i = 0; i < p.n; ++i)
        {
            EXPECT_EQ(p.pPlots[i]->intensityInterval().minValue(), 40.0) << i;
            EXPECT_EQ(p.pPlots[i]->intensityInterval().maxValue(), 500.0) << i;
        }

        // A finished bound edit moves the slider's bound; letters never get in.
        C.qMinMinEdit->clear();
        QTest::keyClicks(C.qMinMinEdit, "-5x0");
        QTest::keyClick(C.qMinMinEdit, Qt::Key_Return);
        EXPECT_EQ(C.qMinMinEdit->text(), QStringLiteral("-50"));
        EXPECT_EQ(C.qMinSlider->minimum(), -50);
        C.qMaxMaxEdit->clear();
        QTest::keyClicks(C.qMaxMaxEdit, "7000");
        QTest::keyClick(C.qMaxMaxEdit, Qt::Key_Return);
        EXPECT_EQ(C.qMaxSlider->maximum(), 7000);

        // A step of the automatic scaling carries the interval to the bar.
        p.pPlots[p.n - 1]->setIntensityInterval(-20, 640);
        if (p.bMulti)
            emit p.pPlots[p.n - 1]->autoIntensityUpdateDoneMultiPpi();
        else
            emit p.pPlots[0]->autoIntensityUpdateDone();
        const TovixPlotPolarSpectrogramColorMapScale* pBar = p.bMulti ? w->multiPpiColorMapScale(p.n - 1)
                                                                      : w->ppiColorMapScale();
        EXPECT_EQ(pBar->colorBarInterval().minValue(), -20.0);
        EXPECT_EQ(pBar->colorBarInterval().maxValue(), 640.0);

        // Back to automatic: the manual widgets lock; the single page shows
        // the measured range at once.
        C.qAutoCheckBox->setChecked(true);
        EXPECT_FALSE(C.qMaxSlider->isEnabled());
        EXPECT_FALSE(C.qMinMinEdit->isEnabled());
        for (int i = 0; i < p.n; ++i)
            EXPECT_TRUE(p.pPlots[i]->autoIntensityScaling()) << i;
        if (!p.bMulti)
        {
            EXPECT_EQ(p.pPlots[0]->intensityInterval().minValue(), -600.0);
            EXPECT_EQ(p.pPlots[0]->intensityInterval().maxValue(), 200000.0);
        }
    }
}

// "Data to plot:" on both pages: the detection's display mode, the CFAR's
// display curve and clamp, titles and captions for linear or dB data, and
// the two pages in step whichever one is changed.
TEST_F(ExoSonarOperatorTest, DataToPlotSelectsTheDetectionsDisplayAndTheScaleTitlesOnBothPages)
{
    OperatorCore c;
    c.detection.iDisplayMode = 1;
    c.cfar.bClipDisplay = 0;
    auto w = open(c);
    ASSERT_NE(w->dataToPlotComboBox(false), nullptr);
    ASSERT_NE(w->dataToPlotComboBox(true), nullptr);
    const QStringList items = {"Correlated sonar data [lin.]", "Correlated sonar data [dB]", "CFAR filtered data [dB]",
                               "Modified squared input data [dB]"};
    auto barTitle = [](TovixPlotPolarSpectrogramColorMapScale* p) { return p->title().text(); };
    std::vector<TovixPlotPolarSpectrogram*> plots = {w->ppiPlot()};
    std::vector<TovixPlotPolarSpectrogramColorMapScale*> bars = {w->ppiColorMapScale()};
    for (int k = 0; k < 4; ++k)
    {
        plots.push_back(w->multiPpiPlot(k));
        bars.push_back(w->multiPpiColorMapScale(k));
    }
    // Opening: the stored mode on both pages, clamp unchecked and unusable
    // (mode 1 is not the display curve), dB titles for the dB data.
    for (bool bMulti : {false, true})
    {
        SCOPED_TRACE(bMulti);
        QComboBox* pCombo = w->dataToPlotComboBox(bMulti);
        ASSERT_EQ(pCombo->count(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(pCombo->itemText(i), items[i]);
            EXPECT_EQ(pCombo->itemData(i).toInt(), i);
        }
        EXPECT_EQ(pCombo->currentIndex(), 1);
        EXPECT_EQ(w->setMinValueCheckBox(bMulti)->text(), QStringLiteral("Set min. value to plot:"));
        EXPECT_FALSE(w->setMinValueCheckBox(bMulti)->isChecked());
        EXPECT_FALSE(w->setMinValueCheckBox(bMulti)->isEnabled());
        EXPECT_EQ(w->intensityControls(bMulti).qMaxLabel->text(), QStringLiteral("Maximum intensity [dB]"));
    }
    for (auto* pBar : bars)
        EXPECT_EQ(barTitle(pBar), QStringLiteral("Intensity [dB]"));

    // Each choice, made on alternating pages, reaches the other page, the
    // detection and the CFAR; running bounds of every plot start again.
    const struct
    {
        int iIndex;
        bool bMulti;
    } aSteps[] = {{3, false}, {0, true}, {2, false}, {3, true}, {1, true}, {0, false}};
    for (const auto& st : aSteps)
    {
        SCOPED_TRACE(::testing::Message() << st.iIndex << " on " << st.bMulti);
        for (auto* p : plots)
        {
            p->iIntensityMin = 5;
            p->iIntensityMax = 7;
            p->iCountThreshold = 0;
        }
        w->dataToPlotComboBox(st.bMulti)->setCurrentIndex(st.iIndex);
        const bool bLinear = st.iIndex == 0, bCurve = st.iIndex == 3;
        EXPECT_EQ(w->dataToPlotComboBox(!st.bMulti)->currentIndex(), st.iIndex);
        EXPECT_EQ(c.detection.iDisplayMode, st.iIndex);
        EXPECT_EQ(c.cfar.bMakeDisplayData, bCurve ? 1 : 0);
        for (bool bMulti : {false, true})
        {
            EXPECT_EQ(w->setMinValueCheckBox(bMulti)->isEnabled(), bCurve) << bMulti;
            const TovixExoSonarIntensityControls& C = w->intensityControls(bMulti);
            EXPECT_EQ(C.qMaxLabel->text(),
                      bLinear ? QStringLiteral("Maximum intensity [lin.]") : QStringLiteral("Maximum intensity [dB]"));
            EXPECT_EQ(C.qMinLabel->text(),
                      bLinear ? QStringLiteral("Minimum intensity [lin.]") : QStringLiteral("Minimum intensity [dB]"));
        }
        for (auto* pBar : bars)
            EXPECT_EQ(barTitle(pBar), bLinear ? QStringLiteral("Intensity [linear]") : QStringLiteral("Intensity [dB]"));
        for (auto* p : plots)
        {
            EXPECT_EQ(p->bIntensityMinFollowsMax, !bLinear);
            EXPECT_EQ(p->iIntensityMin, 10000);
            EXPECT_EQ(p->iIntensityMax, -10000);
            EXPECT_EQ(p->iCountThreshold, 4);
        }
    }

    // The clamp: either page's box writes the CFAR and checks the other.
    w->dataToPlotComboBox(false)->setCurrentIndex(3);
    for (const auto& st : {std::make_pair(true, false), std::make_pair(false, true), std::make_pair(true, true),
                           std::make_pair(false, false)})
    {
        SCOPED_TRACE(::testing::Message() << st.first << " on " << st.second);
        w->setMinValueCheckBox(st.second)->setChecked(st.first);
        EXPECT_EQ(c.cfar.bClipDisplay, st.first ? 1 : 0);
        EXPECT_EQ(w->setMinValueCheckBox(!st.second)->isChecked(), st.first);
    }
}

// A display mode outside the four items shows the display curve (as the
// detection treats it); without the CFAR module the rows are missing.
TEST_F(ExoSonarOperatorTest, DataToPlotRowsNeedTheCfarAndShowAnUnknownModeAsTheDisplayCurve)
{
    {
        OperatorCore c;
        c.detection.iDisplayMode = 7;
        auto w = open(c);
        for (bool bMulti : {false, true})
        {
            EXPECT_EQ(w->dataToPlotComboBox(bMulti)->currentIndex(), 3) << bMulti;
            EXPECT_TRUE(w->setMinValueCheckBox(bMulti)->isChecked()) << bMulti;
            EXPECT_TRUE(w->setMinValueCheckBox(bMulti)->isEnabled()) << bMulti;
        }
        EXPECT_EQ(c.detection.iDisplayMode, 7);  // opening writes nothing
    }
    {
        OperatorCore c;
        c.detection.psCfar = nullptr;
        auto w = open(c);
        EXPECT_EQ(w->dataToPlotComboBox(false), nullptr);
        EXPECT_EQ(w->dataToPlotComboBox(true), nullptr);
        EXPECT_EQ(w->setMinValueCheckBox(false), nullptr);
        EXPECT_EQ(w->intensityControls(false).qMaxLabel->text(), QStringLiteral("Maximum intensity [lin.]: "));
    }
}

// Every overlay setting reaches its page's plots at opening: the single
// plot the "PPI" fields, the four multiple plots the "MultiPPI" fields (set
// to other values, so a crossed field shows).
TEST_F(ExoSonarOperatorTest, PlotsTakeEveryOverlaySettingOfTheirPageAtOpening)
{
    OperatorCore c;
    TovixExoSonarSettings& S = settings;
    S.TrackingPPIShowTargetMarker = true;
    S.PPIEnableDetMarkers = true;
    S.PPIDetMarkersWidth = 11, S.PPIDetMarkersHeigth = 12;
    S.PPISimLabelsEnabled = false, S.PPISimLabelsBoxEnabled = true, S.PPISimHeadingEnabled = false;
    S.PPISimTargetPathsEnabled = true, S.PPISimMarkersEnabled = false;
    S.PPISimLabelsTextColor = QColor(1, 2, 3), S.PPISimLabelsBoxColor = QColor(4, 5, 6);
    S.PPISimLabelBackgroundColor = QColor(7, 8, 9, 10), S.PPISimHeadingVelColor = QColor(11, 12, 13);
    S.PPISimHeadingLongColor = QColor(14, 15, 16), S.PPISimTargetPathsColor = QColor(17, 18, 19);
    S.PPISimMarkersWidth = 31, S.PPISimMarkersHeigth = 32;
    S.PPISimLabelsBoxWidth = 3, S.PPISimHeadingVelWidth = 5, S.PPISimHeadingLongWidth = 6;
    S.PPISimTargetPathsWidth = 7, S.iFurtherSingleWidth = Qt::DotLine;
    S.PPIGeneralAxisLeftEnabled = true, S.PPIGeneralAxisRightEnabled = false, S.PPIGeneralAxisTopEnabled = true;
    S.GlobalPPIAutoIntensityScale = false;
    S.TrackingMultiPPIShowTargetMarker = false;
    S.MultiPPIEnableDetMarkers = false;
    S.MultiPPIDetMarkersWidth = 21, S.MultiPPIDetMarkersHeigth = 22;
    S.MultiPPISimLabelsEnabled = true, S.MultiPPISimLabelsBoxEnabled = false, S.MultiPPISimHeadingEnabled = true;
    S.MultiPPISimTargetPathsEnabled = false, S.MultiPPISimMarkersEnabled = true;
    S.MultiPPISimLabelsTextColor = QColor(101, 2, 3), S.MultiPPISimLabelsBoxColor = QColor(104, 5, 6);
    S.MultiPPISimLabelBackgroundColor = QColor(107, 8, 9, 110), S.MultiPPISimHeadingVelColor = QColor(111, 12, 13);
    S.MultiPPISimHeadingLongColor = QColor(114, 15, 16), S.MultiPPISimTargetPathsColor = QColor(117, 18, 19);
    S.MultiPPISimMarkersWidth = 41, S.MultiPPISimMarkersHeigth = 42;
    S.MultiPPISimLabelsBoxWidth = 8, S.MultiPPISimHeadingVelWidth = 9, S.MultiPPISimHeadingLongWidth = 10;
    S.MultiPPISimTargetPathsWidth = 13, S.iFurtherMultiWidth = Qt::DashDotLine;
    S.MultiPPIGeneralAxisLeftEnabled = false, S.MultiPPIGeneralAxisRightEnabled = true;
    S.MultiPPIGeneralAxisTopEnabled = false;
    auto w = open(c);
    std::vector<std::pair<TovixPlotPolarSpectrogram*, bool>> plots = {{w->ppiPlot(), false}};
    for (int k = 0; k < 4; ++k)
        plots.push_back({w->multiPpiPlot(k), true});
    for (const auto& pm : plots)
    {
        const TovixPlotPolarSpectrogram& P = *pm.first;
        const bool m = pm.second;
        SCOPED_TRACE(m);
        EXPECT_EQ(P.bShowTrackingMarkers, m ? S.TrackingMultiPPIShowTargetMarker : S.TrackingPPIShowTargetMarker);
        EXPECT_EQ(P.bShowDetMarkers, m ? S.MultiPPIEnableDetMarkers : S.PPIEnableDetMarkers);
        EXPECT_EQ(P.cDetMarkersWidth, m ? 21 : 11);
        EXPECT_EQ(P.cDetMarkersHeight, m ? 22 : 12);
        EXPECT_EQ(P.bShowSimLabels, m);
        EXPECT_EQ(P.bShowSimLabelBoxes, !m);
        EXPECT_EQ(P.bShowSimHeadings, m);
        EXPECT_EQ(P.bShowSimTargetPaths, !m);
        EXPECT_EQ(P.bShowSimTargets, m);
        EXPECT_EQ(P.qSimLabelsTextColor, m ? S.MultiPPISimLabelsTextColor : S.PPISimLabelsTextColor);
        EXPECT_EQ(P.qSimLabelsBoxColor, m ? S.MultiPPISimLabelsBoxColor : S.PPISimLabelsBoxColor);
        EXPECT_EQ(P.qSimLabelBackgroundColor, m ? S.MultiPPISimLabelBackgroundColor : S.PPISimLabelBackgroundColor);
        EXPECT_EQ(P.qSimHeadingVelColor, m ? S.MultiPPISimHeadingVelColor : S.PPISimHeadingVelColor);
        EXPECT_EQ(P.qSimHeadingLongColor, m ? S.MultiPPISimHeadingLongColor : S.PPISimHeadingLongColor);
        EXPECT_EQ(P.qSimTargetPathsColor, m ? S.MultiPPISimTargetPathsColor : S.PPISimTargetPathsColor);
        EXPECT_EQ(P.iSimMarkersWidth, m ? 41 : 31);
        EXPECT_EQ(P.iSimMarkersHeight, m ? 42 : 32);
        EXPECT_EQ(P.iSimLabelsBoxWidth, m ? 8 : 3);
        EXPECT_EQ(P.iSimHeadingVelWidth, m ? 9 : 5);
        EXPECT_EQ(P.iSimHeadingLongWidth, m ? 10 : 6);
        EXPECT_EQ(P.iSimTargetPathsWidth, m ? 13 : 7);
        EXPECT_EQ(P.iSimTargetPathsStyle, m ? int(Qt::DashDotLine) : int(Qt::DotLine));
        EXPECT_EQ(P.bAxisLeftEnabled, !m);
        EXPECT_EQ(P.bAxisRightEnabled, m);
        EXPECT_EQ(P.bAxisTopEnabled, !m);
        // Only the single plot takes the automatic scaling switch.
        EXPECT_EQ(P.autoIntensityScaling(), m);
    }
}

TEST_F(ExoSonarOperatorTest, SpreadSelectorsPickTheFrameEachPlotShowsAndFollowTheSlots)
{
    OperatorCore c;
    auto w = open(c);
    ASSERT_NE(w->ppiPlot(), nullptr);
    auto shownFrame = [](TovixPlotPolarSpectrogram* p) {
        for (int f = 0; f < 3; ++f)
            if (p->qData->ppfPpi == p->qData->pppfPpi[f])
                return f;
        return -1;
    };
    // The single page: two spreads and the combined frame.
    QComboBox* pActive = w->activeSpreadComboBox();
    ASSERT_EQ(pActive->count(), 3);
    EXPECT_TRUE(pActive->itemText(0).startsWith(QStringLiteral("Spread No.1 ["))) << pActive->itemText(0).toStdString();
    EXPECT_TRUE(pActive->itemText(1).startsWith(QStringLiteral("Spread No.2 [")));
    // Factor 0.99 at 1500 m/s, sonar at rest: 1500 x 0.01 / 1.99 = 7.54 m/s.
    EXPECT_EQ(pActive->itemText(0), QStringLiteral("Spread No.1 [7.54m/s]"));
    EXPECT_EQ(pActive->itemText(2), QStringLiteral("Combined"));
    EXPECT_EQ(pActive->currentIndex(), 0);
    EXPECT_EQ(shownFrame(w->ppiPlot()), 0);
    for (int i : {2, 1, 0})
    {
        pActive->setCurrentIndex(i);
        EXPECT_EQ(shownFrame(w->ppiPlot()), i);
    }
    // Out-of-range requests leave the shown frame alone.
    w->selectSpreadOf(w->ppiPlot(), 3);
    w->selectSpreadOf(w->ppiPlot(), -1);
    EXPECT_EQ(shownFrame(w->ppiPlot()), 0);

    // The multiple page: slot i shows spread i where there is one; the
    // selectors of disabled slots are disabled until their slot is shown.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        QComboBox* pCombo = w->multiPpiSpreadComboBox(i);
        ASSERT_EQ(pCombo->count(), 2);
        EXPECT_TRUE(pCombo->itemText(1).startsWith(QStringLiteral("MPPI") + QString::number(i) +
                                                   QStringLiteral(" Spread No.2 [")))
            << pCombo->itemText(1).toStdString();
        EXPECT_EQ(pCombo->isEnabled(), i < 2);
        EXPECT_EQ(shownFrame(w->multiPpiPlot(i)), i < 2 ? i : 0);
    }
    emit w->multiPpiGroupBox(3)->clicked(true);
    EXPECT_TRUE(w->multiPpiSpreadComboBox(3)->isEnabled());
    w->multiPpiSpreadComboBox(3)->setCurrentIndex(1);
    EXPECT_EQ(shownFrame(w->multiPpiPlot(3)), 1);
    EXPECT_EQ(shownFrame(w->multiPpiPlot(1)), 1);
    emit w->multiPpiGroupBox(0)->clicked(false);
    EXPECT_FALSE(w->multiPpiSpreadComboBox(0)->isEnabled());
}

TEST_F(ExoSonarOperatorTest, SimulationSwitchesWriteSettingsAndPlotsAndTheMarkerGatesTheRest)
{
    OperatorCore c;
    tTovixAlgCoreSyssim syssim{};
    c.core->sMainParams.bSyssimEnabled = 1;
    c.core->psSyssim = &syssim;
    syssim.bSimSonarEnabled = 1;
    settings.PPISimMarkersEnabled = false;  // the others stay on
    auto w = open(c);
    ASSERT_NE(w->simCheckBox(false, 0), nullptr);
    bool TovixPlotPolarSpectrogram::*const apFlag[5] = {
        &TovixPlotPolarSpectrogram::bShowSimTargets, &TovixPlotPolarSpectrogram::bShowSimLabels,
        &TovixPlotPolarSpectrogram::bShowSimLabelBoxes, &TovixPlotPolarSpectrogram::bShowSimHeadings,
        &TovixPlotPolarSpectrogram::bShowSimTargetPaths};
    bool TovixExoSonarSettings::*const apSingle[5] = {
        &TovixExoSonarSettings::PPISimMarkersEnabled, &TovixExoSonarSettings::PPISimLabelsEnabled,
        &TovixExoSonarSettings::PPISimLabelsBoxEnabled, &TovixExoSonarSettings::PPISimHeadingEnabled,
        &TovixExoSonarSettings::PPISimTargetPathsEnabled};
    bool TovixExoSonarSettings::*const apMulti[5] = {
        &TovixExoSonarSettings::MultiPPISimMarkersEnabled, &TovixExoSonarSettings::MultiPPISimLabelsEnabled,
        &TovixExoSonarSettings::MultiPPISimLabelsBoxEnabled, &TovixExoSonarSettings::MultiPPISimHeadingEnabled,
        &TovixExoSonarSettings::MultiPPISimTargetPathsEnabled};
    const char* const apcText[5] = {"enable Marker", "enable Label", "enable Label Box", "enable Heading",
                                    "enable Paths"};
    for (bool bMulti : {false, true})
    {
        SCOPED_TRACE(bMulti);
        const int n = bMulti ? 4 : 1;
        auto plot = [&](int k) { return bMulti ? w->multiPpiPlot(k) : w->ppiPlot(); };
        bool TovixExoSonarSettings::*const* apSetting = bMulti ? apMulti : apSingle;
        // Opening: the single page's marker is off, so its other four are
        // disabled; the plots start from the settings.
        for (int i = 0; i < 5; ++i)
        {
            QCheckBox* pBox = w->simCheckBox(bMulti, i);
            EXPECT_EQ(pBox->text(), QString::fromLatin1(apcText[i]));
            EXPECT_EQ(pBox->isChecked(), settings.*apSetting[i]) << i;
            EXPECT_EQ(pBox->isEnabled(), i == 0 || bMulti) << i;
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(plot(k)->*apFlag[i], settings.*apSetting[i]) << i << k;
        }
        for (bool bOn : {true, false, true})
            for (int i = 4; i >= 0; --i)
            {
                SCOPED_TRACE(::testing::Message() << i << bOn);
                w->simCheckBox(bMulti, i)->setChecked(bOn);
                EXPECT_EQ(settings.*apSetting[i], bOn);
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(plot(k)->*apFlag[i], bOn) << k;
                if (i == 0)
                {
                    for (int j = 1; j < 5; ++j)
                        EXPECT_EQ(w->simCheckBox(bMulti, j)->isEnabled(), bOn) << j;
                }
            }
    }
    // The two pages keep their own settings.
    w->simCheckBox(true, 2)->setChecked(false);
    EXPECT_TRUE(settings.PPISimLabelsBoxEnabled);
    EXPECT_TRUE(w->ppiPlot()->bShowSimLabelBoxes);
    // The longer pages still fit.
    for (int iPage : {0, 1})
    {
        w->pages()->setCurrentIndex(iPage);
        const QStringList faults = layoutFaultsAt(w.get(), 1280, 720);
        EXPECT_TRUE(faults.isEmpty()) << iPage << faults.join("\n").toStdString();
    }
}

// The tracker page: "Modify Plot Properties" with its controls as built,
// "Clear Scene" hands processing control back, the prediction switch has
// no effect; without tracking the page and its controls are not built.
TEST_F(ExoSonarOperatorTest, TrackerPageControlsAndClearScene)
{
    {
        OperatorCore c;
        auto w = open(c);
        ASSERT_NE(w->scaleGridComboBox(), nullptr);
        EXPECT_EQ(w->scaleGridComboBox()->count(), 0);
        EXPECT_FALSE(w->predictionVisibleCheckBox()->isChecked());
        EXPECT_TRUE(w->predictionVisibleCheckBox()->text().isEmpty());
        EXPECT_EQ(w->clearSceneButton()->text(), QStringLiteral("Clear Scene"));
        EXPECT_FALSE(w->confirmedTracksEdit()->isEnabled());
        EXPECT_FALSE(w->activeTracksEdit()->isEnabled());
        auto* pBox = qobject_cast<QGroupBox*>(w->clearSceneButton()->parentWidget());
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->title(), QStringLiteral("Modify Plot Properties"));
        QStringList captions;
        for (QLabel* pLabel : pBox->findChildren<QLabel*>())
            captions << pLabel->text();
        EXPECT_EQ(captions, (QStringList{"Scale Grid:", "Prediction Visible:", "Number of confirmed Tracks:",
                                         "Number of active Tracks:"}));
        w->predictionVisibleCheckBox()->setChecked(true);
        w->onProcessingStarted();
        ASSERT_FALSE(w->startButton()->isEnabled());
        w->clearSceneButton()->click();
        EXPECT_TRUE(w->startButton()->isEnabled());
        EXPECT_FALSE(w->stopButton()->isEnabled());
        EXPECT_TRUE(gRequests.isEmpty());  // nothing posted
    }
    {
        OperatorCore c;
        c.sonar.bEnableTracking = 0;
        auto w = open(c);
        EXPECT_FALSE(w->pages()->isTabEnabled(2));
        EXPECT_EQ(w->clearSceneButton(), nullptr);
    }
}

// The decision page's controls as built.  Without OpenGL (the offscreen
// display) the plot is replaced by a notice and every control works
// without a plot; the plot itself is tested on an X server.
TEST_F(ExoSonarOperatorTest, DecisionPageControlsAndTheNoticeWithoutOpenGl)
{
    OperatorCore c;
    auto w = open(c);
    ASSERT_NE(w->decisionModelGroup(), nullptr);
    const QStringList models = {"Main Decision Map", "Prediction Decision Map", "Mode Offset Decision Map",
                                "Reduction Map"};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(w->decisionModelGroup()->button(k)->text(), models[k]);
        EXPECT_EQ(w->decisionModelGroup()->button(k)->isChecked(), k == 0);
    }
    const QStringList selections = {"No selection", "Item", "Row Slice", "Column Slice"};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(w->decisionSelectionButton(k)->text(), selections[k]);
        EXPECT_EQ(w->decisionSelectionButton(k)->isChecked(), k == 0);
    }
    QComboBox* pTheme = w->decisionThemeComboBox();
    ASSERT_EQ(pTheme->count(), 8);
    EXPECT_EQ(pTheme->itemText(0), QStringLiteral("Qt"));
    EXPECT_EQ(pTheme->itemText(1), QStringLiteral("Primary Colors"));
    EXPECT_FALSE(pTheme->itemText(2).isEmpty());
    EXPECT_EQ(pTheme->itemText(3), QStringLiteral("Stone Moss"));
    EXPECT_EQ(pTheme->itemText(4), QStringLiteral("Army Blue"));
    EXPECT_EQ(pTheme->itemText(5), QStringLiteral("Retro"));
    EXPECT_EQ(pTheme->itemText(6), QStringLiteral("Ebony"));
    EXPECT_EQ(pTheme->itemText(7), QStringLiteral("Isabelle"));
    EXPECT_EQ(pTheme->currentIndex(), 2);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(w->decisionGradientButton(k)->text().isEmpty());
        EXPECT_EQ(w->decisionGradientButton(k)->iconSize(), QSize(24, 100));
        EXPECT_FALSE(w->decisionGradientButton(k)->icon().isNull());
    }
    // The icons: dark red (128, 0, 0) at the top of both, dark blue or dark
    // green (128 in their channel) at the bottom.  A pixel row's centre lies
    // half a row (t = 0.005) inside the gradient: at most 127 x 0.005 / 0.1
    // = 6.4 towards the next stop.
    const QImage qBlueIcon = w->decisionGradientButton(0)->icon().pixmap(24, 100).toImage();
    const QImage qGreenIcon = w->decisionGradientButton(1)->icon().pixmap(24, 100).toImage();
    auto expectChannel = [](QRgb c, int iRed, int iGreen, int iBlue) {
        EXPECT_NEAR(qRed(c), iRed, 7);
        EXPECT_NEAR(qGreen(c), iGreen, 7);
        EXPECT_NEAR(qBlue(c), iBlue, 7);
    };
    expectChannel(qBlueIcon.pixel(12, 0), 128, 0, 0);
    expectChannel(qGreenIcon.pixel(12, 0), 128, 0, 0);
    expectChannel(qBlueIcon.pixel(12, 99), 0, 0, 128);
    expectChannel(qGreenIcon.pixel(12, 99), 0, 128, 0);
    EXPECT_FALSE(w->decisionViewAboveCheckBox()->isChecked());
    EXPECT_EQ(w->decisionSaveButton()->text(), QStringLiteral("Save as image"));
    if (exoSonarOperatorOpenGlAvailable())
        GTEST_SKIP() << "this display offers OpenGL";
    ASSERT_NE(w->decisionNoOpenGlLabel(), nullptr);
    EXPECT_EQ(w->decisionPlot(), nullptr);
    // Every control without a plot: nothing happens, nothing breaks.
    w->decisionModelGroup()->button(3)->click();
    w->decisionSelectionButton(2)->click();
    pTheme->setCurrentIndex(5);
    emit w->decisionGradientButton(1)->pressed();
    w->decisionViewAboveCheckBox()->setChecked(true);
    emit w->decisionSaveButton()->pressed();
    w->refreshTick();
    EXPECT_EQ(w->decisionPlot(), nullptr);
}

// With the sonar simulation's channel simulation the plan position
// indicators draw its targets: the window copies the simulated hydrophones
// and targets (the simulator window's copy) and hands them to the plots,
// which then show the simulation; without it they do not.
TEST_F(ExoSonarOperatorTest, PpiDrawsTheTargetsOfTheChannelSimulation)
{
    OperatorCore c;
    tTovixAlgCoreSyssim syssim{};
    tTovixAlgCoreSyssimSonar sim{};
    tTovixAlgCoreSyssimSonarChannelSim chan{};
    tTovixAlgCoreSyssimSonarEnvironment env{};
    tTovixAlgCoreSyssimSonarSystem sys{};
    tTovixAlgCoreSyssimSonarTarget target{};
    float afHyd[2][3] = {{249.0f, 0.0f, 0.0f}, {251.0f, 0.0f, 0.0f}};
    float* apfHyd[2] = {afHyd[0], afHyd[1]};
    float afWaypoint[3] = {350.0f, 250.0f, 0.0f};
    float* apfWaypoints[1] = {afWaypoint};
    float afPos[3] = {350.0f, 250.0f, 0.0f}, afDir[3] = {0.0f, 1.0f, 0.0f}, afVel[1] = {2.5f};
    target.iMaximumNumberOfWaypoints = 1;
    target.iNumberOfWaypoints = 1;
    target.ppfWaypointPos = apfWaypoints;
    target.pfCurrPos = afPos;
    target.pfMovementDirection = afDir;
    target.pfVelocity = afVel;
    tTovixAlgCoreSyssimSonarTarget* apsTargets[1] = {&target};
    env.ppsTargetsGui = apsTargets;
    env.iNumberOfTargetsGui = 1;
    sys.iNumHydrophones = 2;
    sys.ppfRxArrayPos = apfHyd;
    chan.psEnvironment = &env;
    chan.psSystem = &sys;
    sim.bChannelsimulationEnabled = 1;
    sim.psChannelSim = &chan;
    syssim.bSimSonarEnabled = 1;
    syssim.psSimSonar = &sim;
    c.core->sMainParams.bSyssimEnabled = 1;
    c.core->psSyssim = &syssim;
    EXPECT_EQ(exoSonarChannelSim(c.core.get()), &chan);
    {
        auto w = open(c);
        ASSERT_NE(w->ppiPlot(), nullptr);
        EXPECT_TRUE(w->ppiPlot()->bSimulationView);
        EXPECT_FLOAT_EQ(w->ppiPlot()->pfArrayCenter[0], 250.0f);
        const TovixSonarSimScene& scene = w->simScene();
        EXPECT_TRUE(scene.bChannelSimEnabled);
        EXPECT_EQ(scene.afHydrophones, (std::vector<float>{249, 0, 0, 251, 0, 0}));
        ASSERT_EQ(scene.targets.size(), 1u);
        EXPECT_EQ(scene.targets[0].afWaypoints, (std::vector<float>{350, 250, 0}));
        EXPECT_FLOAT_EQ(scene.targets[0].afPosition[1], 250.0f);
        EXPECT_FLOAT_EQ(scene.targets[0].afDirection[1], 1.0f);
        EXPECT_FLOAT_EQ(scene.targets[0].fFirstSpeed, 2.5f);
        for (int k = 0; k < 4; ++k)
        {
            if (w->multiPpiPlot(k) != nullptr)
            {
                EXPECT_TRUE(w->multiPpiPlot(k)->bSimulationView) << k;
            }
        }
    }
    // The wave reader instead of the channel simulation: no simulation view.
    sim.bChannelsimulationEnabled = 0;
    EXPECT_EQ(exoSonarChannelSim(c.core.get()), nullptr);
    auto w = open(c);
    EXPECT_FALSE(w->ppiPlot()->bSimulationView);
    EXPECT_TRUE(w->simScene().targets.empty());
}

// The maker's logo atop the left column: a box "Zel" holding the picture
// (120 pixels wide), centred, shown above "Global settings:" with a gap, beside the pages and
// overlapping neither, on every page at both widths; the layout check stays
// clean.
TEST_F(ExoSonarOperatorTest, LogoBoxAtopTheGlobalColumnOnEveryPage)
{
    OperatorCore c;
    auto w = open(c);
    QGroupBox* pLogoBox = w->logoBox();
    QGroupBox* pGlobal = w->globalSettingsBox();
    ASSERT_NE(pLogoBox, nullptr);
    ASSERT_NE(pGlobal, nullptr);
    EXPECT_EQ(pLogoBox->title(), QStringLiteral("Zel"));
    const QList<QLabel*> labels = pLogoBox->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    const QPixmap picture(QStringLiteral(":/res/zel_logo_only_blue.gif"));
    ASSERT_FALSE(picture.isNull()) << "the logo's resource";
    EXPECT_EQ(labels[0]->pixmap(Qt::ReturnByValue).size(),
              picture.scaledToWidth(TovixExoSonarOperator::kLogoWidth).size());
    EXPECT_EQ(labels[0]->alignment(), Qt::AlignCenter);
    EXPECT_EQ(pLogoBox->parentWidget(), pGlobal->parentWidget());
    for (int iPage = 0; iPage < w->pages()->count(); ++iPage)
    {
        w->pages()->setCurrentIndex(iPage);
        for (const int iWidth : {1280, 1600})
        {
            SCOPED_TRACE("page " + std::to_string(iPage) + ", width " + std::to_string(iWidth));
            const QStringList faults = layoutFaultsAt(w.get(), iWidth, 720);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            EXPECT_TRUE(pLogoBox->isVisible());
            EXPECT_TRUE(labels[0]->isVisible());
            // The picture fits the box and the box the label.
            EXPECT_TRUE(pLogoBox->contentsRect().contains(labels[0]->geometry()));
            EXPECT_GE(labels[0]->width(), TovixExoSonarOperator::kLogoWidth);
            EXPECT_GE(labels[0]->height(), labels[0]->pixmap(Qt::ReturnByValue).height());
            // Above "Global settings:", at least the 5-pixel gap apart, and
            // clear of the pages.
            const QRect logo = pLogoBox->geometry(), global = pGlobal->geometry();
            EXPECT_LE(logo.bottom() + 5, global.top()) << logo.bottom() << " " << global.top();
            EXPECT_FALSE(logo.intersects(global));
            const QRect pages(w->pages()->mapTo(pLogoBox->parentWidget(), QPoint(0, 0)), w->pages()->size());
            EXPECT_FALSE(logo.intersects(pages));
            EXPECT_LT(logo.right(), pages.left());
        }
    }
}

TEST_F(ExoSonarOperatorTest, FitsTheWindowAndIsPicturedForReview)
{
    OperatorCore c;
    auto w = open(c);
    for (const int iWidth : {1280, 1600})
    {
        const QStringList faults = layoutFaultsAt(w.get(), iWidth, 720);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1280, 720);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_operator.png")));
    // The predictor page with its controls.
    w->pages()->setCurrentIndex(3);
    for (const int iWidth : {1280, 1600})
    {
        const QStringList faults = layoutFaultsAt(w.get(), iWidth, 720);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1280, 720);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_operator_predictor.png")));
    // The multiple PPI page with two slots shown and two disabled.
    w->pages()->setCurrentIndex(1);
    for (const int iWidth : {1280, 1600})
    {
        const QStringList faults = layoutFaultsAt(w.get(), iWidth, 720);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1280, 720);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_operator_mppi.png")));
    // The tracker and the decision page (the notice without OpenGL).
    for (const auto& page : {std::make_pair(2, "exo_sonar_operator_tracker.png"),
                             std::make_pair(5, "exo_sonar_operator_decision.png")})
    {
        w->pages()->setCurrentIndex(page.first);
        for (const int iWidth : {1280, 1600})
        {
            const QStringList faults = layoutFaultsAt(w.get(), iWidth, 720);
            EXPECT_TRUE(faults.isEmpty()) << page.first << faults.join("\n").toStdString();
        }
        w->resize(1280, 720);
        EXPECT_TRUE(w->grab().save(reviewPicture(page.second)));
    }
}

class ExoSonarOperatorMapTest : public ExoSonarOperatorTest
{
protected:
    // The window shown with the PPI page and a recording map of 600 x 400
    // pixels in place of the QML view.
    std::unique_ptr<TovixExoSonarOperator> openWithMap(OperatorCore& c)
    {
        auto w = open(c);
        w->pages()->setCurrentIndex(0);
        w->resize(1280, 800);
        w->show();
        QCoreApplication::processEvents();
        TovixExoSonarMapView v;
        v.pWidget = new QQuickWidget(w->ppiPlot()->parentWidget());
        const QRect plotRect = static_cast<QWidget*>(w->ppiPlot())->geometry();
        v.pWidget->setGeometry(plotRect.x(), plotRect.y(), 600, 400);
        v.pMainMap = &map;
        w->useMapView(v);
        return w;
    }
    QString z() const { return RecordingMap::num(settings.PPIGeneralMapZoomLevel); }
    RecordingMap map;
};

// operator_map_run: a pan by 500 px on a 600 px map goes in two steps, a
// zoom beyond 0.01 snaps back with the map following, the multiple PPI
// plots keep one zoom, a rotation recentres and turns the map.
TEST_F(ExoSonarOperatorMapTest, PanZoomSyncAndRotationGiveTheExpectedMapCalls)
{
    OperatorCore c;
    settings.PPIGeneralLatitude = 54.5;
    settings.PPIGeneralLongitude = 10.25;
    auto w = openWithMap(c);
    TovixPlotPolarSpectrogram* p = w->ppiPlot();
    ASSERT_TRUE(std::isfinite(TovixPlotPolarSpectrogram::computeMapZoomLevel(p, 54.5)));

    // Unzoomed: every alignment recentres and turns the map first.
    w->updateMapCenter(p, w->ppiMap().pWidget, 0, 0);
    EXPECT_EQ(map.calls, QStringList({"recenter 54.500000 10.250000 " + z(), "bearingOfMap 0.000000",
                                      "panMap 0 0 " + z()}));

    const double dUnzoomed = settings.PPIGeneralMapZoomLevel;
    ASSERT_LT(dUnzoomed, 19.0);
    p->zoom(QwtPointPolar(M_PI / 2, 50.0), 0.5);
    EXPECT_NEAR(settings.PPIGeneralMapZoomLevel, dUnzoomed + 1.0, 1e-9);  // twice the magnification: one level
    map.calls.clear();
    w->updateMapCenter(p, w->ppiMap().pWidget, 500, 0);
    EXPECT_EQ(map.calls, QStringList({"panMap -300 0 " + z(), "panMap -200 0 " + z()}));
    map.calls.clear();
    w->updateMapCenter(p, w->ppiMap().pWidget, -30, 450);
    EXPECT_EQ(map.calls, QStringList({"panMap 0 -200 " + z(), "panMap 30 -250 " + z()}));

    // Beyond the strongest magnification: back to 0.01, the map follows.
    map.calls.clear();
    p->zoom(QwtPointPolar(M_PI / 2, 50.0), 0.005);
    EXPECT_DOUBLE_EQ(p->zoomFactor(), 0.01);
    EXPECT_EQ(map.calls, QStringList({"panMap 0 0 " + z()}));

    // Multiple PPI: plot 1 at 0.005 sets the others to 0.01 at its position.
    const QwtPointPolar pos(M_PI / 3, 70.0);
    w->multiPpiPlot(1)->zoom(pos, 0.005);
    EXPECT_DOUBLE_EQ(w->multiPpiPlot(1)->zoomFactor(), 0.005);
    for (int k : {0, 2, 3})
    {
        EXPECT_DOUBLE_EQ(w->multiPpiPlot(k)->zoomFactor(), 0.01) << k;
        EXPECT_EQ(w->multiPpiPlot(k)->zoomPos(), pos) << k;
    }
    w->multiPpiPlot(2)->zoom(pos, 0.3);
    for (int k : {0, 1, 3})
        EXPECT_DOUBLE_EQ(w->multiPpiPlot(k)->zoomFactor(), 0.3) << k;

    // A rotation while zoomed: the map turned about the sonar, which stays
    // under the pole's pixel (its centre set by coordinate: the registration
    // test measures where), then the zero pan; applied once.
    map.calls.clear();
    w->rotateMapSpinBox()->setValue(30.0);
    ASSERT_EQ(map.calls.size(), 3);
    EXPECT_TRUE(map.calls[0].startsWith("recenter ") && map.calls[0].endsWith(" " + z())) << map.calls[0].toStdString();
    EXPECT_NE(map.calls[0], "recenter 54.500000 10.250000 " + z());  // the pole is off the centre here
    EXPECT_EQ(map.calls[1], "bearingOfMap 30.000000");
    EXPECT_EQ(map.calls[2], "panMap 0 0 " + z());
    EXPECT_DOUBLE_EQ(settings.dMapRotationApplied, 30.0);
    map.calls.clear();
    w->updateMapCenter(p, w->ppiMap().pWidget, 0, 0);
    EXPECT_EQ(map.calls, QStringList({"panMap 0 0 " + z()}));
    // Unzoomed, the new rotation reaches the map at once.
    p->unzoom();
    map.calls.clear();
    w->rotateMapSpinBox()->setValue(-45.0);
    EXPECT_EQ(map.calls, QStringList({"recenter 54.500000 10.250000 " + z(), "bearingOfMap -45.000000",
                                      "panMap 0 0 " + z()}));
    // A settings change (here a new position) reaches the map likewise.
    settings.PPIGeneralLatitude = 54.25;
    map.calls.clear();
    w->applySettings();
    EXPECT_EQ(map.calls, QStringList({"recenter 54.250000 10.250000 " + z(), "bearingOfMap -45.000000",
                                      "panMap 0 0 " + z()}));
    settings.PPIGeneralLatitude = 54.5;

    // The top-half views.
    w->topHalfViewButton()->click();
    EXPECT_DOUBLE_EQ(p->zoomFactor(), 0.65);
    EXPECT_NEAR(p->zoomPos().radius(), 100.0, 1e-4);
    w->multiPpiTopHalfViewButton()->click();
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(w->multiPpiPlot(k)->zoomFactor(), 0.65) << k;
}

// Registration: the recorded map calls of 200 random sequences of pans,
// zooms and rotations, integrated by a Web-Mercator camera model (pyproj,
// EPSG:3857), put the sonar where the plot draws its pole.  The map lies on
// the plot's canvas here, so canvas and map pixels coincide.
TEST_F(ExoSonarOperatorMapTest, RegistrationOfMapAndPlotOverRandomSequences)
{
    OperatorCore c;
    // A 5 km range keeps every zoom of the sequences below the map's
    // highest level (20), where the map could no longer follow the plot.
    c.sonar.fDetectionRange = 5000.0f;
    settings.PPIGeneralLatitude = 54.5;
    settings.PPIGeneralLongitude = 10.25;
    auto w = openWithMap(c);
    TovixPlotPolarSpectrogram* p = w->ppiPlot();
    QWidget* pCanvas = reinterpret_cast<QWidget*>(p->canvas());
    QWidget* pMapWidget = w->ppiMap().pWidget;
    pMapWidget->setGeometry(QRect(pCanvas->mapTo(pMapWidget->parentWidget(), QPoint(0, 0)), pCanvas->size()));
    std::mt19937 rng(2124);
    std::uniform_int_distribution<int> op(0, 2), pan(-250, 250);
    std::uniform_real_distribution<double> factor(0.02, 0.8), rotation(-180.0, 180.0);
    std::string input;
    for (int iSeq = 0; iSeq < 200; ++iSeq)
    {
        map.exact.clear();
        p->unzoom();
        p->unzoom();  // the map recentred however the last sequence ended
        for (int i = 0; i < 6; ++i)
        {
            const int o = op(rng);
            if (o == 0)
                p->zoom(p->zoomPos(), factor(rng));
            else if (o == 1)
                p->qPanner->moveCanvas(pan(rng), pan(rng));
            else
                w->rotateMapSpinBox()->setValue(rotation(rng));
        }
        const QPointF k = p->transform(QwtPointPolar(0.0, 0.0));
        input += std::to_string(pMapWidget->width()) + " " + std::to_string(pMapWidget->height()) + "\n";
        for (const QString& call : map.exact)
            input += call.toStdString() + "\n";
        char line[160];
        std::snprintf(line, sizeof line, "K %.17g %.17g %.17g %.17g\n", settings.PPIGeneralLatitude,
                      settings.PPIGeneralLongitude, k.x(), k.y());
        input += line;
    }
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const std::string in = work.path().toStdString() + "/calls.txt";
    {
        std::ofstream f(in);
        f << input;
    }
    std::string out;
    runCommand("/usr/bin/python3 " + std::string(TOVIX_TEST_SOURCE_DIR) + "/map_camera_ref.py < " + in, &out);
    std::istringstream s(out);
    std::vector<double> errors;
    for (double e; s >> e;)
        errors.push_back(e);
    ASSERT_EQ(errors.size(), 200u) << out;
    double dMax = 0.0, dSum = 0.0;
    for (double e : errors)
    {
        dMax = std::max(dMax, e);
        dSum += e;
    }
    std::printf("map registration at the sonar over 200 sequences: max %.3f px, mean %.3f px (map %d x %d px)\n",
                dMax, dSum / 200.0, pMapWidget->width(), pMapWidget->height());
    EXPECT_LE(dMax, 1.0);
}

// "Show map" lays the real street map under the PPI plot, in the plot's
// place, with the marker model; hidden again with the box.
TEST_F(ExoSonarOperatorTest, ShowMapLaysTheStreetMapUnderThePpiPlot)
{
    OperatorCore c;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    settings.MapCacheDirectory = dir.filePath("cache");
    auto w = open(c);
    w->pages()->setCurrentIndex(0);
    w->resize(1280, 800);
    w->show();
    EXPECT_FALSE(w->showMapCheckBox()->isChecked());
    EXPECT_EQ(w->ppiMap().pWidget, nullptr);
    w->showMapCheckBox()->setChecked(true);
    const TovixExoSonarMapView& map = w->ppiMap();
    ASSERT_NE(map.pWidget, nullptr);
    ASSERT_NE(map.pMainMap, nullptr);
    QWidget* pPlot = w->ppiPlot();
    EXPECT_EQ(map.pWidget->parentWidget(), pPlot->parentWidget());
    const QWidgetList siblings = pPlot->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_LT(siblings.indexOf(map.pWidget), siblings.indexOf(pPlot));
    EXPECT_EQ(map.pWidget->geometry(), pPlot->geometry());
    EXPECT_TRUE(map.pWidget->isVisible());
    EXPECT_TRUE(map.pMainMap->property("visible").toBool());
    EXPECT_EQ(map.pCustomHost->property("value").toString().left(8), QStringLiteral("file:///"));
    w->showMapCheckBox()->setChecked(false);
    EXPECT_FALSE(map.pWidget->isVisible());
    EXPECT_FALSE(map.pMainMap->property("visible").toBool());
}

// A middle-click pick at azimuth pi and 1111.2 m sets a marker 0.01 degrees
// north; the flat 111120 m per degree step against pyproj's WGS84 geodesic
// for 100 m to 5 km at |latitude| <= 60 degrees; "Remove all" with 51
// markers sends 51 removal notices.
TEST_F(ExoSonarOperatorMapTest, PicksSetMarkersAndRemoveAllSendsOneNoticePerMarker)
{
    OperatorCore c;
    settings.PPIGeneralLatitude = 54.5;
    settings.PPIGeneralLongitude = 10.25;
    auto w = openWithMap(c);
    QAbstractItemModel* pModel = static_cast<QAbstractItemModel*>(w->markerModel());
    emit w->ppiPlot()->qMarkerPicker->selected(QwtPointPolar(M_PI, 1111.2));
    ASSERT_EQ(pModel->rowCount(), 1);
    const QGeoCoordinate m = pModel->data(pModel->index(0, 0), Qt::UserRole + 1).value<QGeoCoordinate>();
    EXPECT_NEAR(m.latitude(), 54.51, 1e-12);
    EXPECT_NEAR(m.longitude(), 10.25, 1e-12);
    // Rotated by 90 degrees the same pick points east.
    w->rotateMapSpinBox()->setValue(90.0);
    emit w->ppiPlot()->qMarkerPicker->selected(QwtPointPolar(M_PI, 1111.2));
    const QGeoCoordinate e = pModel->data(pModel->index(1, 0), Qt::UserRole + 1).value<QGeoCoordinate>();
    EXPECT_NEAR(e.latitude(), 54.5, 1e-12);
    EXPECT_NEAR(e.longitude(), 10.25 + 0.01 / std::cos(54.5 * M_PI / 180.0), 1e-12);

    for (int i = 0; i < 60; ++i)
        emit w->ppiPlot()->qMarkerPicker->selected(QwtPointPolar(M_PI + 0.01 * i, 100.0 + i));
    ASSERT_EQ(pModel->rowCount(), 51);
    QSignalSpy removed(pModel, &QAbstractItemModel::rowsRemoved);
    w->removeMarkersButton()->click();
    EXPECT_EQ(removed.count(), 51);
    EXPECT_EQ(pModel->rowCount(), 0);

    // The flat step against the WGS84 geodesic.
    std::mt19937 rng(124);
    std::uniform_real_distribution<double> lat(-60.0, 60.0), az(0.0, 2.0 * M_PI), range(100.0, 5000.0);
    std::string args;
    std::vector<std::array<double, 6>> cases;
    for (int i = 0; i < 100; ++i)
    {
        const double dLat0 = lat(rng), dAz = az(rng), r = range(rng);
        double dLat = 0.0, dLon = 0.0;
        ASSERT_TRUE(exoMapMarkerPosition(dLat0, 20.0, 0.0, r, dAz, &dLat, &dLon));
        cases.push_back({dLat0, 20.0, r, dAz, dLat, dLon});
        char line[256];
        std::snprintf(line, sizeof line, " %.12f %.12f %.12f %.12f %.12f", dLat0, 20.0, dLat, dLon, r);
        args += line;
    }
    std::string out;
    runCommand("/usr/bin/python3 -c \"import sys\nfrom pyproj import Geod\ng=Geod(ellps='WGS84')\n"
               "a=list(map(float,sys.argv[1:]))\nw=0.0\ns=0.0\nfor i in range(0,len(a),5):\n"
               " f,b,d=g.inv(a[i+1],a[i],a[i+3],a[i+2])\n e=abs(d-a[i+4])/a[i+4]\n w=max(w,e)\n s+=e\n"
               "print(w, s/(len(a)/5))\"" + args,
               &out);
    double dMax = 1.0, dMean = 1.0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &dMax, &dMean), 2) << out;
    std::printf("marker distance error against the WGS84 geodesic: max %.3f %%, mean %.3f %%\n", 100.0 * dMax,
                100.0 * dMean);
    EXPECT_LT(dMax, 0.02);
}

// The first showing with offline maps and start tiles fills the cache around
// the sonar; destroying the window leaves the cache as it was.
TEST_F(ExoSonarOperatorMapTest, FirstShowingPlacesStartTilesAndClosingTakesThemOut)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString cache = root.path() + "/cache", offline = root.path() + "/offline";
    QDir().mkpath(cache);
    QDir().mkpath(offline);
    settings.UseOfflineMaps = true;
    settings.CopyTilesForStart = true;
    settings.MapCacheDirectory = cache;
    settings.MapOfflineDirectory = offline;
    settings.PPIGeneralLatitude = 0.0;
    settings.PPIGeneralLongitude = 0.0;
    OperatorCore c;
    auto w = openWithMap(c);
    double dZoom = TovixPlotPolarSpectrogram::computeMapZoomLevel(w->ppiPlot(), 0.0);
    TovixExoMapTileArea area;
    ASSERT_TRUE(exoMapTileArea(dZoom, 0.0, 0.0, w->ppiPlot()->width(), w->ppiPlot()->height(), &area));
    const QStringList names = exoMapTileNames(area, false, settings.MapTypeIndex);
    for (const QString& n : names)
    {
        QFile f(offline + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("offline");
    }
    {
        QFile f(cache + "/" + names[0]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    w->showMapCheckBox()->setChecked(true);
    EXPECT_TRUE(settings.bStartTilesCopied);
    EXPECT_EQ(settings.startTilesCopied, names);
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), names.size());
    EXPECT_TRUE(map.calls.contains("showMap 1"));
    w->showMapCheckBox()->setChecked(false);
    w->showMapCheckBox()->setChecked(true);  // set up once per window
    EXPECT_EQ(w->startTiles().records.size(), size_t(names.size()));
    w.reset();
    EXPECT_FALSE(settings.bStartTilesCopied);
    EXPECT_EQ(QDir(cache).entryList(QDir::Files), QStringList({names[0]}));
    QFile mine(cache + "/" + names[0]);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
}

// With the recorded-ping reader active the window shows its rotation box,
// which hands the compass to the reader, and the map centres on the
// reader's reference position while a file is open.
TEST_F(ExoSonarOperatorMapTest, PingReaderRotationAndReferencePosition)
{
    OperatorCore c;
    tTovixAlgCoreUwsigproPelmaron reader{};
    reader.bActive = 1;
    reader.dCompass = 15.0;
    reader.dReferenceLat = 12.5;
    reader.dReferenceLong = -3.25;
    c.uw.bPelmaronEnabled = 1;
    c.uw.psPelmaron = &reader;
    auto w = openWithMap(c);
    ASSERT_NE(w->pelmaronRotationSpinBox(), nullptr);
    EXPECT_DOUBLE_EQ(w->pelmaronRotationSpinBox()->value(), 15.0);
    w->pelmaronRotationSpinBox()->setValue(90.0);
    EXPECT_DOUBLE_EQ(TovixAlgCoreFieldLoad(&reader.dCompass), 90.0);
    double dLat = 0.0, dLon = 0.0;
    w->sonarPosition(&dLat, &dLon);
    EXPECT_DOUBLE_EQ(dLat, settings.PPIGeneralLatitude);  // no file open
    // The reader publishes its file and position as one set.
    auto publish = [&reader](int iSet, bool bOpen, double dSetLat, double dSetLon) {
        tTovixUwsigproPelmaronPosition& s = reader.asPositionSets[iSet].sPosition;
        s.bFileOpen = bOpen;
        std::snprintf(s.acFileName, sizeof(s.acFileName), "%s", bOpen ? "ping.sig" : "");
        s.dReferenceLat = dSetLat;
        s.dReferenceLong = dSetLon;
        TovixAlgCorePublishedSetPublish(&reader.psPublishedPosition, &reader.asPositionSets[iSet]);
    };
    publish(0, false, 12.5, -3.25);
    w->sonarPosition(&dLat, &dLon);
    EXPECT_DOUBLE_EQ(dLat, settings.PPIGeneralLatitude);
    publish(1, true, 12.5, -3.25);
    w->sonarPosition(&dLat, &dLon);
    EXPECT_DOUBLE_EQ(dLat, 12.5);
    EXPECT_DOUBLE_EQ(dLon, -3.25);
    publish(0, false, 12.5, -3.25);
    OperatorCore plain;
    auto w2 = open(plain);
    EXPECT_EQ(w2->pelmaronRotationSpinBox(), nullptr);
}

// The window with the real recorded-ping reader running on a processing
// thread of its own, a job pool of two loading its pings: the GUI thread
// turns "Pelmaron rotation:" many times (each turn stores the compass and
// recentres the unzoomed map on the sonar) while the reader plays three
// files, each with its own reference position.  The map is only ever
// centred on a file's position or on the settings' one, and the reader
// keeps the last rotation.  Clean under the thread sanitizer.
TEST_F(ExoSonarOperatorMapTest, PingReaderRunsWhileTheWindowTurnsItAndCentresOnIt)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const std::string folder = config.path().toStdString() + "/";
    ScopedConfigPath configPath(folder);
    writeFileBytes(folder + "pelmaron.ini", "NumberofHydrophons = 4\nSamplesperHydrophonPing = 100\n"
                                            "CurentSamplerate = 60000\nDesiredSamplerate = 240000\n");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "pelmaron")));
    QStringList positions{QStringLiteral("54.500000 10.250000")};  // the settings'
    for (int k = 0; k < 3; ++k)
    {
        const double dLat = 10.5 + k, dLon = -20.25 - k;
        positions << QStringLiteral("%1 %2").arg(dLat, 0, 'f', 6).arg(dLon, 0, 'f', 6);
        // Two pings of silence: 4 hydrophones x 100 samples x 4 bytes each.
        const std::string ping = "$DATA\n" + std::string(4 * 100 * 4, '\0');
        writeFileBytes(folder + "pelmaron/p" + std::to_string(k) + ".sig",
                       "$SIGNAL_FILE\nSampleRate = 60000\nArray Size = 4 * 100\nPelm Reference Lat = " +
                           std::to_string(dLat) + "\nPelm Reference Long = " + std::to_string(dLon) + "\n" + ping +
                           ping);
    }
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 16));
    setTovixJobPool(pool.get());
    tTovixAlgCoreUwsigproPelmaron* psReader = TovixAlgCoreUwsigproPelmaronInit(psRoot, psProfiler, 64, 240000.0f);
    ASSERT_NE(psReader, nullptr);

    OperatorCore c;
    c.uw.bPelmaronEnabled = 1;
    c.uw.psPelmaron = psReader;
    settings.PPIGeneralLatitude = 54.5;
    settings.PPIGeneralLongitude = 10.25;
    auto w = openWithMap(c);
    ASSERT_NE(w->pelmaronRotationSpinBox(), nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<int> iPings{0};
    std::thread processing([&]() {
        while (!bStop.load())
        {
            TovixAlgCoreUwsigproPelmaronProcess(psReader);
            iPings.store(psReader->iPingCount);
        }
    });
    int iTurns = 0;
    while (iPings.load() < 30)
        w->pelmaronRotationSpinBox()->setValue(double(1 + iTurns++ % 359));
    bStop.store(true);
    processing.join();
    int iCentres = 0;
    QSet<QString> seen;
    for (const QString& call : map.calls)
        if (call.startsWith(QStringLiteral("recenter ")))
        {
            ++iCentres;
            const QString position = call.section(QLatin1Char(' '), 1, 2);
            EXPECT_TRUE(positions.contains(position)) << call.toStdString();
            seen.insert(position);
        }
    std::printf("%d turns, %d pings, %d centres on %d positions\n", iTurns, iPings.load(), iCentres, int(seen.size()));
    EXPECT_EQ(iCentres, iTurns);
    EXPECT_GE(seen.size(), 2);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&psReader->dCompass), double(1 + (iTurns - 1) % 359));
    w.reset();
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(psReader), 0);
    setTovixJobPool(nullptr);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

}  // namespace exo_sonar_operator_test

#include "exo_sonar_operator_test.moc"
