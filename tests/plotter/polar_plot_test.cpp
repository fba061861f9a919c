// The polar plot layer: canvas <-> polar transforms, zoom position and
// factor, panner, magnifier, picker, and the raster filled row by row.

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <random>

#include <qwt_color_map.h>
#include <qwt_raster_data.h>
#include <qwt_symbol.h>

#include "plotter/polar_plot.h"
#include "test_support_gui.h"

namespace
{
// Normalised azimuth difference in [-pi, pi).
double azimuthDiff(double a, double b)
{
    double d = std::fmod(a - b + M_PI, 2.0 * M_PI);
    if (d < 0.0)
        d += 2.0 * M_PI;
    return d - M_PI;
}

// A drag as the canvas sees it (QTest::mouseMove carries no buttons).
void dragMove(QWidget* w, QPoint pos, Qt::MouseButton button)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

struct PlotGuard
{
    TovixPolarPlot plot;
    PlotGuard(int w, int h)
    {
        plot.resize(w, h);
        plot.setAttribute(Qt::WA_DontShowOnScreen);
        plot.show();
        QCoreApplication::processEvents();
    }
};

// A constant value inside the azimuth sector [lo, hi], NaN outside.
class SectorData : public QwtRasterData
{
public:
    SectorData(double lo, double hi, double v) : m_lo(lo), m_hi(hi), m_v(v)
    {
        setInterval(Qt::ZAxis, QwtInterval(0.0, 1.0));
    }
    double value(double x, double y) const override
    {
        return x >= m_lo && x <= m_hi && y >= 0.0 ? m_v : std::nan("");
    }

private:
    double m_lo, m_hi, m_v;
};
}  // namespace

// Round trips on several geometries: random polar points go to the canvas
// and back, to 1e-9 in azimuth (radians) and radius (relative).
TEST(PolarPlot, TransformRoundTripsOverSizesOriginsAndZoom)
{
    struct Case
    {
        int w, h;
        double origin;
        double r0, r1;
        QwtPointPolar zoomPos;
        double factor;
    } cases[] = {
        {400, 400, 3 * M_PI / 2, 0.0, 1000.0, QwtPointPolar(), 1.0},
        {640, 360, 0.0, 0.0, 50.0, QwtPointPolar(1.0, 20.0), 0.5},
        {301, 517, M_PI / 3, 100.0, 600.0, QwtPointPolar(4.0, 450.0), 0.1},
        {800, 800, 3 * M_PI / 2, 0.0, 2500.0, QwtPointPolar(M_PI, 1200.0), 0.013},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases)
    {
        PlotGuard g(c.w, c.h);
        g.plot.setAzimuthOrigin(c.origin);
        g.plot.setScale(TOVIX_POLAR_SCALE_RADIUS, c.r0, c.r1);
        g.plot.zoom(c.zoomPos, c.factor);
        std::uniform_real_distribution<double> az(0.0, 2 * M_PI), rad(c.r0, c.r1);
        for (int i = 0; i < 2000; ++i)
        {
            const QwtPointPolar p(az(rng), rad(rng));
            const QwtPointPolar back = g.plot.invTransform(g.plot.transform(p));
            ASSERT_NEAR(azimuthDiff(back.azimuth(), p.azimuth()), 0.0, 1e-9) << c.w << "x" << c.h;
            ASSERT_NEAR(back.radius(), p.radius(), 1e-9 * c.r1);
        }
    }
}

// The pixel of a known bearing and range: with the origin at the bottom
// (3 pi / 2) the scale value pi lies straight up, pi / 2 to the right.
TEST(PolarPlot, KnownAzimuthAndRadiusLandOnTheExpectedPixel)
{
    PlotGuard g(500, 420);
    g.plot.setAzimuthOrigin(3 * M_PI / 2);
    g.plot.setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 800.0);
    const QPointF c = g.plot.poleCenter();
    const double R = g.plot.plotRadius();
    EXPECT_DOUBLE_EQ(c.x(), 250.0);
    EXPECT_DOUBLE_EQ(c.y(), 210.0);
    // Room for the rim's labels, at least 28 pixels.
    EXPECT_LE(R, 210.0 - 28.0);
    EXPECT_GT(R, 150.0);
    const struct
    {
        double azimuth, radius, dx, dy;
    } cases[] = {
        {M_PI, 400.0, 0.0, -R / 2},       // straight up
        {M_PI / 2, 800.0, R, 0.0},        // right, on the rim
        {0.0, 200.0, 0.0, R / 4},         // bottom
        {3 * M_PI / 2, 600.0, -0.75 * R, 0.0},  // left
        {3 * M_PI / 4, 800.0, R * std::sqrt(0.5), -R * std::sqrt(0.5)},  // up right
    };
    for (const auto& k : cases)
    {
        const QPointF p = g.plot.transform(QwtPointPolar(k.azimuth, k.radius));
        EXPECT_NEAR(p.x(), c.x() + k.dx, 1e-9) << k.azimuth;
        EXPECT_NEAR(p.y(), c.y() + k.dy, 1e-9) << k.azimuth;
    }
}

// Zoom: the zoom position comes to the canvas centre, distances grow by
// 1 / factor, and every change of geometry is announced.
TEST(PolarPlot, ZoomCentresThePositionAndAnnouncesLayoutChanges)
{
    PlotGuard g(400, 400);
    QSignalSpy spy(&g.plot, &TovixPolarPlot::layoutChanged);
    g.plot.setAzimuthOrigin(3 * M_PI / 2);
    g.plot.setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 1000.0);
    const QwtPointPolar pos(M_PI / 2, 500.0);
    const QPointF before = g.plot.transform(QwtPointPolar(M_PI / 2, 600.0)) - g.plot.transform(pos);
    g.plot.zoom(pos, 0.25);
    EXPECT_EQ(spy.count(), 3);
    const QPointF centre = g.plot.transform(pos);
    EXPECT_NEAR(centre.x(), 200.0, 1e-9);
    EXPECT_NEAR(centre.y(), 200.0, 1e-9);
    const QPointF after = g.plot.transform(QwtPointPolar(M_PI / 2, 600.0)) - g.plot.transform(pos);
    EXPECT_NEAR(after.x(), before.x() * 4.0, 1e-9);
    // A factor above 1 is the whole plot; 0 or less is refused.
    g.plot.zoom(pos, 3.0);
    EXPECT_DOUBLE_EQ(g.plot.zoomFactor(), 1.0);
    g.plot.zoom(pos, 0.0);
    EXPECT_DOUBLE_EQ(g.plot.zoomFactor(), 1.0);
    EXPECT_EQ(spy.count(), 4);
    g.plot.resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_GE(spy.count(), 5);
}

// The panner: a drag moves a magnified picture with the mouse (the polar
// point under the press stays under the cursor); at factor 1 it does nothing.
TEST(PolarPlot, PannerFollowsTheMouseOnlyWhenMagnified)
{
    PlotGuard g(400, 400);
    g.plot.setAzimuthOrigin(3 * M_PI / 2);
    g.plot.setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 1000.0);
    auto* panner = new TovixPolarPanner(g.plot.canvas());
    QSignalSpy spy(panner, &TovixPolarPanner::panned);
    QWidget* canvas = g.plot.canvas();

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    dragMove(canvas, QPoint(130, 80), Qt::LeftButton);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(130, 80));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(g.plot.zoomFactor(), 1.0);
    EXPECT_NEAR(g.plot.transform(QwtPointPolar(0.0, 0.0)).x(), 200.0, 1e-9);

    g.plot.zoom(QwtPointPolar(M_PI, 300.0), 0.5);
    const QwtPointPolar grabbed = g.plot.invTransform(QPointF(100, 100));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    dragMove(canvas, QPoint(130, 80), Qt::LeftButton);
    dragMove(canvas, QPoint(150, 60), Qt::LeftButton);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 30);
    EXPECT_EQ(spy[0][1].toInt(), -20);
    const QPointF now = g.plot.transform(grabbed);
    EXPECT_NEAR(now.x(), 150.0, 1e-6);
    EXPECT_NEAR(now.y(), 60.0, 1e-6);
}

// The magnifier zooms in on a forward wheel step and out on a backward one
// (the sign of angleDelta), never beyond the whole plot.
TEST(PolarPlot, MagnifierFollowsTheWheelsSign)
{
    PlotGuard g(400, 400);
    new TovixPolarMagnifier(g.plot.canvas());
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(g.plot.canvas(), &e);
    };
    const struct
    {
        int delta;
        double factor;
    } steps[] = {{120, 0.9}, {240, 0.9 * 0.81}, {-120, 0.81}, {-480, 1.0}, {-120, 1.0}};
    for (const auto& s : steps)
    {
        wheel(s.delta);
        EXPECT_NEAR(g.plot.zoomFactor(), s.factor, 1e-12) << s.delta;
    }
}

// The picker: active while its button is held, tracker text meanwhile,
// selected with the polar point of the release.
TEST(PolarPlot, PickerSelectsThePolarPointOfTheRelease)
{
    PlotGuard g(400, 400);
    g.plot.setAzimuthOrigin(3 * M_PI / 2);
    g.plot.setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 1000.0);
    auto* picker = new TovixPolarPicker(g.plot.canvas());
    picker->setMousePattern(Qt::MiddleButton);
    QSignalSpy spy(picker, &TovixPolarPicker::selected);
    QWidget* canvas = g.plot.canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_EQ(spy.count(), 0);
    QTest::mousePress(canvas, Qt::MiddleButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_TRUE(picker->isActive());
    QTest::mouseRelease(canvas, Qt::MiddleButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_FALSE(picker->isActive());
    ASSERT_EQ(spy.count(), 1);
    const QwtPointPolar p = spy[0][0].value<QwtPointPolar>();
    EXPECT_NEAR(azimuthDiff(p.azimuth(), M_PI), 0.0, 1e-12);  // straight up
    EXPECT_NEAR(p.radius(), 100.0 / g.plot.plotRadius() * 1000.0, 1e-9);
}

// The raster: inside the sector the colour of the value, outside it and
// beyond the outer circle transparent; the row-parallel fill gives the same
// image as one thread; a marker's symbol lands on its pixel.
TEST(PolarPlot, RasterLeavesNanTransparentAndIsTheSameOnAnyThreadCount)
{
    PlotGuard g(300, 300);
    g.plot.setAzimuthOrigin(3 * M_PI / 2);
    g.plot.setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 100.0);
    auto* raster = new TovixPolarSpectrogram;
    raster->setData(new SectorData(M_PI - 0.5, M_PI + 0.5, 0.5));  // around straight up
    raster->setColorMap(new QwtLinearColorMap(Qt::black, Qt::white));
    raster->attach(&g.plot);
    const QRectF r = g.plot.canvas()->contentsRect();
    raster->setRenderThreadCount(1);
    const QImage one = raster->renderImage(&g.plot, r);
    raster->setRenderThreadCount(0);
    const QImage many = raster->renderImage(&g.plot, r);
    EXPECT_EQ(one, many);
    const QPoint up = g.plot.transform(QwtPointPolar(M_PI, 50.0)).toPoint();
    const QPoint down = g.plot.transform(QwtPointPolar(0.0, 50.0)).toPoint();
    EXPECT_EQ(one.pixel(up), QColor(128, 128, 128).rgb());
    EXPECT_EQ(qAlpha(one.pixel(down)), 0);
    EXPECT_EQ(qAlpha(one.pixel(2, 2)), 0);  // beyond the outer circle

    auto* marker = new TovixPolarMarker;
    marker->setPosition(QwtPointPolar(0.0, 50.0));
    marker->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::red), QPen(Qt::red), QSize(9, 9)));
    marker->attach(&g.plot);
    g.plot.setPlotBackground(QBrush(Qt::darkBlue));
    const QImage shot = g.plot.canvas()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(down)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(up)), QColor(128, 128, 128));
    // Items go with the plot; detaching by kind deletes only that kind.
    g.plot.detachItems(TovixPolarItem::Rtti_Marker, true);
    EXPECT_EQ(g.plot.itemList().size(), 1);
}
