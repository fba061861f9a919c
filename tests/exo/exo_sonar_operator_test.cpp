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
#include "exo/exo_sonar_settings.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/tovix_widget.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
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
        txbf.fAngularResolution = 5.0f;
        txbf.fFanWidth = 120.0f;
        sonar.pTabSonar = static_cast<QObject*>(&top);
        sonar.iNumRangeCells = kCells;
        sonar.iNumBeams = kBeams;
        sonar.iAllocSpreads = 2;
        sonar.iAllocCells = kCells;
        sonar.iAllocBeams = kBeams;
        sonar.fDetectionRange = 200.0f;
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
            // A disabled page is left empty.
            EXPECT_EQ(pPages->widget(i)->layout() != nullptr, abExpected[i]) << i;
        }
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
}

}  // namespace exo_sonar_operator_test

#include "exo_sonar_operator_test.moc"
