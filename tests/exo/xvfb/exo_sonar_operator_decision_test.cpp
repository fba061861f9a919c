// The sonar operator window's decision page on an X server with OpenGL
// (Xvfb, Mesa): the surface is made with the main control unit's first
// published decision set (at opening or at the first tick that finds one),
// redrawn by a tick only for a new build, and driven by the page's
// controls: map, selection mode, theme, gradients, view from above, export.

#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_settings.h"

#include "app/widgets/tovix_widget.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/uwsigpro.h"
#include "plotter/decision_plot.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"
#include "layout_checks.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtDataVisualization/Q3DTheme>

#include <memory>
#include <vector>

using namespace QtDataVisualization;

namespace exo_sonar_operator_decision_test
{

// Stands in for the sonar top tab (the window registers with it).
class DecisionTopStandIn : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void connectExoSonarOperator(QWidget*) {}
    Q_INVOKABLE void disconnectExoSonarOperator() {}
};

// A sonar with main control unit and detection only (no PPI pages); the
// unit publishes decision sets of 10 range cells of 5 m and 12 azimuth
// cells of 10 degrees, map m cell (r, a) = (build + 100 m + 10 r + a / 100)
// / 250, within the plot's rating axis 0 ... 2.
struct DecisionCore
{
    static constexpr int kRange = 10, kAzimuth = 12;
    std::unique_ptr<tTovixAlgCore> core{new tTovixAlgCore()};
    tTovixAlgCoreUwsigpro uw{};
    tTovixAlgCoreSonar sonar{};
    tTovixAlgCoreSonarDetection detection{};
    std::unique_ptr<tTovixAlgCoreSonarMctrlUnit> unit{new tTovixAlgCoreSonarMctrlUnit()};
    DecisionTopStandIn top;
    std::vector<float> maps[2];
    tTovixAlgCoreSonarMctrlDecisionSet sets[2];

    DecisionCore()
    {
        core->sMainParams.bUwsigproEnabled = 1;
        core->psUwsigpro = &uw;
        uw.bSonarEnabled = 1;
        uw.psSonar = &sonar;
        sonar.bEnableTracking = 1;
        sonar.bEnableMainControlUnit = 1;
        sonar.iNumberProcessedSignals = 1;
        sonar.psDetection = &detection;
        sonar.psMctrlUnit = unit.get();
        sonar.pTabSonar = static_cast<QObject*>(&top);
        for (auto& s : sets)
            s.iReaders.store(0);
    }
    static float value(int build, int m, int r, int a)
    {
        return (float(build) + 100.0f * m + 10.0f * r + a / 100.0f) / 250.0f;
    }
    // Publishes build b in the set b % 2.
    void publish(int b)
    {
        tTovixAlgCoreSonarMctrlDecisionSet& s = sets[b % 2];
        std::vector<float>& v = maps[b % 2];
        v.assign(size_t(TOVIX_MCTRL_NUM_MAPS) * kRange * kAzimuth, 0.0f);
        for (int m = 0; m < TOVIX_MCTRL_NUM_MAPS; ++m)
            for (int r = 0; r < kRange; ++r)
                for (int a = 0; a < kAzimuth; ++a)
                    v[(size_t(m) * kRange + r) * kAzimuth + a] = value(b, m, r, a);
        s.iBuild = b;
        s.sGeo = tTovixAlgCoreSonarMctrlGeometry();
        s.sGeo.fMapRangeStart = 0, s.sGeo.fMapRangeStop = 50, s.sGeo.fMapRangeSpan = 50;
        s.sGeo.fMapRangeResolution = 5, s.sGeo.iMapNumRange = kRange;
        s.sGeo.fMapAzimuthStart = -60, s.sGeo.fMapAzimuthStop = 60, s.sGeo.fMapAzimuthSpan = 120;
        s.sGeo.fMapAzimuthResolution = 10, s.sGeo.iMapNumAzimuth = kAzimuth;
        s.sResult = tTovixAlgCoreSonarMainCtrlDecisionResult();
        s.sResult.iRangeIndex = 4, s.sResult.iAzimuthIndex = 6;
        s.sResult.iRangeCells = 2, s.sResult.iAzimuthCells = 3;
        s.pfMaps = v.data();
        unit->psPublishedDecision.store(&s);
    }
};

// The height the surface shows at range cell r, azimuth cell a.
float shown(const TovixDecisionPlotWidget* p, int r, int a)
{
    return p->qMapProxy->array()->at(r)->at(a).y();
}

class ExoSonarOperatorDecision : public ::testing::Test
{
protected:
    std::unique_ptr<TovixExoSonarOperator> open(DecisionCore& c)
    {
        return std::make_unique<TovixExoSonarOperator>(c.core.get(), &settings, nullptr);
    }
    TovixExoSonarSettings settings;
};

TEST_F(ExoSonarOperatorDecision, SurfaceFromThePublishedSetFollowsThePagesControls)
{
    ASSERT_TRUE(exoSonarOperatorOpenGlAvailable());
    DecisionCore c;
    c.publish(1);
    auto w = open(c);
    EXPECT_EQ(w->decisionNoOpenGlLabel(), nullptr);
    TovixDecisionPlotWidget* p = w->decisionPlot();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(c.sets[1].iReaders.load(), 0);  // the copy holds nothing of the unit's
    ASSERT_EQ(p->qMapProxy->array()->size(), DecisionCore::kRange);
    ASSERT_EQ(p->qMapProxy->array()->at(0)->size(), DecisionCore::kAzimuth);
    for (int r : {0, 4, 9})
        for (int a : {0, 6, 11})
            EXPECT_FLOAT_EQ(shown(p, r, a), DecisionCore::value(1, 0, r, a)) << r << " " << a;
    // The third theme, set after the connections, with the surface still in
    // the first gradient; no selection.
    EXPECT_EQ(p->qGraph->activeTheme()->type(), Q3DTheme::Theme(2));
    auto firstStop = [p]() { return p->qGraph->seriesList().at(0)->baseGradient().stops().first().second; };
    EXPECT_EQ(p->qGraph->seriesList().at(0)->colorStyle(), Q3DTheme::ColorStyleRangeGradient);
    EXPECT_EQ(firstStop(), QColor(Qt::darkBlue));
    auto areaStop = [p]() { return p->qGraph->seriesList().at(1)->baseGradient().stops().first().second; };
    EXPECT_EQ(areaStop(), QColor(Qt::magenta));
    EXPECT_EQ(p->qGraph->seriesList().at(1)->colorStyle(), Q3DTheme::ColorStyleRangeGradient);
    EXPECT_EQ(p->qGraph->selectionMode(), QAbstract3DGraph::SelectionFlags(QAbstract3DGraph::SelectionNone));

    // The model buttons show their map.
    for (int m : {2, 3, 1, 0})
    {
        w->decisionModelGroup()->button(m)->click();
        EXPECT_EQ(p->iMapType, m);
        EXPECT_FLOAT_EQ(shown(p, 7, 3), DecisionCore::value(1, m, 7, 3)) << m;
    }
    // Selection modes, "No selection" included (an unchecked "Item" must not
    // select items again).
    const struct
    {
        int iButton;
        QAbstract3DGraph::SelectionFlags eMode;
    } aModes[] = {
        {1, QAbstract3DGraph::SelectionItem},
        {2, QAbstract3DGraph::SelectionItemAndRow | QAbstract3DGraph::SelectionSlice},
        {3, QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice},
        {1, QAbstract3DGraph::SelectionItem},
        {0, QAbstract3DGraph::SelectionNone},
    };
    for (const auto& m : aModes)
    {
        w->decisionSelectionButton(m.iButton)->click();
        EXPECT_EQ(p->qGraph->selectionMode(), m.eMode) << m.iButton;
    }
    // Themes, the view from above kept across a theme change, gradients.
    w->decisionThemeComboBox()->setCurrentIndex(5);
    EXPECT_EQ(p->qGraph->activeTheme()->type(), Q3DTheme::Theme(5));
    w->decisionViewAboveCheckBox()->setChecked(true);
    EXPECT_TRUE(p->bViewAbove);
    EXPECT_TRUE(p->qGraph->isOrthoProjection());
    w->decisionThemeComboBox()->setCurrentIndex(0);
    EXPECT_TRUE(p->qGraph->isOrthoProjection());
    w->decisionViewAboveCheckBox()->setChecked(false);
    EXPECT_FALSE(p->qGraph->isOrthoProjection());
    emit w->decisionGradientButton(1)->pressed();
    EXPECT_EQ(firstStop(), QColor(Qt::darkGreen));
    // A theme change keeps the chosen gradient.
    w->decisionThemeComboBox()->setCurrentIndex(4);
    EXPECT_EQ(p->qGraph->seriesList().at(0)->colorStyle(), Q3DTheme::ColorStyleRangeGradient);
    EXPECT_EQ(firstStop(), QColor(Qt::darkGreen));
    EXPECT_EQ(areaStop(), QColor(Qt::magenta));
    EXPECT_EQ(p->qGraph->seriesList().at(1)->colorStyle(), Q3DTheme::ColorStyleRangeGradient);
    emit w->decisionGradientButton(0)->pressed();
    EXPECT_EQ(firstStop(), QColor(Qt::darkBlue));

    // "Save as image" asks with the window as parent and writes the picture.
    QTemporaryDir dir;
    QWidget* pAskedWith = nullptr;
    const QString qFile = dir.filePath("decision.png");
    p->setExportImage(QSize(160, 120), 0);
    p->setFileChooser([&](QWidget* pParent) {
        pAskedWith = pParent;
        return qFile;
    });
    emit w->decisionSaveButton()->pressed();
    EXPECT_EQ(pAskedWith, w.get());
    EXPECT_EQ(p->lastSaveResult(), 1);
    EXPECT_EQ(QImage(qFile).size(), QSize(160, 120));
}

TEST_F(ExoSonarOperatorDecision, WaitsForTheFirstSetAndATickRedrawsOnlyANewBuild)
{
    ASSERT_TRUE(exoSonarOperatorOpenGlAvailable());
    DecisionCore c;
    auto w = open(c);
    // Nothing published: no axes to build yet.
    EXPECT_EQ(w->decisionPlot(), nullptr);
    EXPECT_EQ(w->decisionNoOpenGlLabel(), nullptr);
    w->refreshTick();
    EXPECT_EQ(w->decisionPlot(), nullptr);
    // Controls changed before the first set reach the plot made later.
    w->decisionModelGroup()->button(2)->click();
    w->decisionSelectionButton(3)->click();
    w->decisionThemeComboBox()->setCurrentIndex(6);
    w->decisionViewAboveCheckBox()->setChecked(true);
    c.publish(1);
    w->refreshTick();
    TovixDecisionPlotWidget* p = w->decisionPlot();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iMapType, 2);
    EXPECT_FLOAT_EQ(shown(p, 2, 5), DecisionCore::value(1, 2, 2, 5));
    EXPECT_EQ(p->qGraph->selectionMode(),
              QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice);
    EXPECT_EQ(p->qGraph->activeTheme()->type(), Q3DTheme::Theme(6));
    EXPECT_TRUE(p->qGraph->isOrthoProjection());

    QSignalSpy spy(p->qMapProxy, &QSurfaceDataProxy::arrayReset);
    w->refreshTick();  // the same build again
    EXPECT_EQ(spy.count(), 0);
    c.publish(2);
    w->refreshTick();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(shown(p, 2, 5), DecisionCore::value(2, 2, 2, 5));
    EXPECT_EQ(w->decisionCopy()->iBuild, 2);
    EXPECT_EQ(c.sets[0].iReaders.load(), 0);
}

// One direct tick with a new detection result and a new decision set
// refreshes all five PPIs (each reports its first automatic scaling step)
// and the decision surface.
TEST_F(ExoSonarOperatorDecision, OneTickRefreshesTheFivePpisAndTheDecisionSurface)
{
    ASSERT_TRUE(exoSonarOperatorOpenGlAvailable());
    DecisionCore c;
    const int S = 2, R = 8, B = 6;
    c.sonar.bEnableMultichannelCorrelation = 1;
    c.sonar.iNumberSpreads = S;
    c.sonar.iNumRangeCells = R;
    c.sonar.iNumBeams = B;
    c.sonar.iAllocSpreads = S;
    c.sonar.iAllocCells = R;
    c.sonar.iAllocBeams = B;
    c.sonar.fDetectionRange = 200.0f;
    c.sonar.fRxBfFanWidth = 90.0f;
    c.sonar.fSoundVelocity = 1500.0f;
    c.publish(1);
    auto w = open(c);
    ASSERT_NE(w->decisionPlot(), nullptr);
    ASSERT_NE(w->ppiPlot(), nullptr);
    QSignalSpy ppiSpy(w->ppiPlot(), &TovixPlotPolarSpectrogram::autoIntensityUpdateDone);
    std::vector<std::unique_ptr<QSignalSpy>> multiSpies;
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_NE(w->multiPpiPlot(k), nullptr);
        multiSpies.emplace_back(
            new QSignalSpy(w->multiPpiPlot(k), &TovixPlotPolarSpectrogram::autoIntensityUpdateDoneMultiPpi));
    }
    QSignalSpy decisionSpy(w->decisionPlot()->qMapProxy, &QSurfaceDataProxy::arrayReset);

    // The frame: map value 100 f + 10 r + b + 1.
    std::vector<float> values(size_t(S + 1) * R * B);
    for (int f = 0; f <= S; ++f)
        for (int r = 0; r < R; ++r)
            for (int b = 0; b < B; ++b)
                values[(size_t(f) * R + r) * B + b] = 100.0f * f + 10.0f * r + b + 1.0f;
    std::vector<float*> rows;
    for (int i = 0; i < (S + 1) * R; ++i)
        rows.push_back(&values[size_t(i) * B]);
    std::vector<float**> frames;
    for (int f = 0; f <= S; ++f)
        frames.push_back(&rows[size_t(f) * R]);
    tTovixAlgCoreSonarDetectionSet set{};
    set.iPingNumber = 3;
    set.pppfDetectorMap = frames.data();
    c.sonar.psPublishedSet = &set;
    c.publish(2);
    w->refreshTick();
    EXPECT_EQ(w->displayCopy()->pingNumber(), 3);
    EXPECT_GE(ppiSpy.count(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_GE(multiSpies[size_t(k)]->count(), 1) << k;
    EXPECT_EQ(decisionSpy.count(), 1);
    EXPECT_FLOAT_EQ(shown(w->decisionPlot(), 5, 7), DecisionCore::value(2, 0, 5, 7));
    c.sonar.psPublishedSet = nullptr;
}

TEST_F(ExoSonarOperatorDecision, PageFitsWithTheSurfaceAndIsPicturedForReview)
{
    ASSERT_TRUE(exoSonarOperatorOpenGlAvailable());
    DecisionCore c;
    c.publish(1);
    auto w = open(c);
    w->pages()->setCurrentIndex(5);
    for (const int iWidth : {1280, 1600})
    {
        const QStringList faults = layoutFaultsAt(w.get(), iWidth, 720);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1280, 720);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_operator_decision_gl.png")));
    // The window grab leaves the native surface out: the surface itself.
    const QImage qSurface = w->decisionPlot()->qGraph->renderToImage(0, QSize(640, 480));
    EXPECT_FALSE(qSurface.isNull());
    EXPECT_TRUE(qSurface.save(reviewPicture("exo_sonar_operator_decision_surface.png")));
}

}  // namespace exo_sonar_operator_decision_test

#include "exo_sonar_operator_decision_test.moc"
