// The plan position indicator drawn offscreen: a blob of the raster at its
// pixel, map mode on and off restoring the look exactly, the web-map zoom
// against pyproj's Web Mercator, stepwise map panning and the spread
// selector's texts.

#include <QComboBox>
#include <QImage>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <sstream>

#include <qwt_symbol.h>

#include "core/uwsigpro/sonar.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"
#include "ppi_fixture.h"
#include "test_support_gui.h"

namespace
{
// Records the map calls the plot makes.
class RecordingMap : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void panMap(const QVariant& dx, const QVariant& dy, const QVariant& zoom)
    {
        calls << QStringLiteral("panMap(%1, %2, %3)").arg(dx.toInt()).arg(dy.toInt()).arg(zoom.toDouble());
    }
};

// Shown offscreen at 500 x 500.
struct Ppi : PpiFixture
{
    Ppi(int rows, int cols, float aperture, float range, const TovixSonarSimScene* sim = nullptr)
        : PpiFixture(rows, cols, aperture, range, sim, true)
    {
    }
};

// The model's zoom levels for (latitude, metres per 100 px) pairs.
std::vector<double> pyprojZoom(const std::vector<std::pair<double, double>>& pairs)
{
    std::string args;
    for (const auto& p : pairs)
        args += " " + std::to_string(p.first) + " " + std::to_string(p.second);
    std::string out;
    runCommand("/usr/bin/python3 " + std::string(TOVIX_TEST_SOURCE_DIR) + "/ppi_ref.py zoom" + args, &out);
    std::istringstream in(out);
    std::vector<double> z;
    for (double v; in >> v;)
        z.push_back(v);
    return z;
}
}  // namespace

// A blob in the raster shows its colour at its pixel; contacts and targets
// are drawn over it; map mode on and off gives back the same look and the
// same picture.
TEST(PpiRender, BlobAtItsPixelAndMapModeRestoredExactly)
{
    TovixSonarSimScene sim;
    sim.bChannelSimEnabled = true;
    sim.afHydrophones = {0, 0, 0};
    TovixSonarSimScene::Target tg;
    tg.afWaypoints = {-300, -100, 0, 150, -250, 0, 300, 100, 0};
    tg.afPosition[0] = 150;
    tg.afPosition[1] = -250;
    tg.fFirstSpeed = 5;
    tg.afDirection[0] = 0.8f;
    tg.afDirection[1] = 0.6f;
    sim.targets.push_back(tg);
    const int rows = 50, cols = 30;
    const float aperture = 120.0f, range = 500.0f;
    Ppi p(rows, cols, aperture, range, &sim);
    // A quiet background and one loud 3 x 3 blob.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.snap.frames()[0][r][c] = 15.0f;
    const int br = 31, bc = 9;
    for (int r = br - 1; r <= br + 1; ++r)
        for (int c = bc - 1; c <= bc + 1; ++c)
            p.snap.frames()[0][r][c] = 90.0f;
    tTovixAlgCoreSonarContactData contact = {};
    contact.fAzimuth = 30.0f;
    contact.fRange = 200.0f;
    tTovixAlgCoreSonarDetectionSet set = {};
    set.psContactData = &contact;
    set.iNumContacts = 1;
    // The published map is the copy's own frames (copied onto themselves).
    set.pppfDetectorMap = p.snap.frames();
    ASSERT_TRUE(p.snap.copySet(&set));
    p.plot.setAutoIntensityScaling(false);
    p.plot.setShowContacts(true);
    p.plot.setShowSimulationTargets(true);
    p.plot.setShowTargetLabels(true);
    p.plot.setShowTargetLabelBoxes(true);
    p.plot.setShowTargetHeadings(true);
    p.plot.setShowTargetPaths(true);
    p.plot.refreshOverlays(false, 1);

    // The blob's centre cell: radius (r + 0.5) cells, bearing from the left
    // edge of the sector clockwise.
    const double cr = range / rows, ca = aperture / cols;
    const double bearing = -aperture / 2.0 + (bc + 0.5) * ca;
    const QwtPointPolar centre((180.0 - bearing) / 180.0 * M_PI, (br + 0.5) * cr);
    const QPoint px = p.plot.transform(centre).toPoint();
    const QRgb expected = p.plot.qColorMap->rgb(p.plot.intensityInterval(), 90.0);
    const QImage shot = p.plot.canvas()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(px)), QColor(expected)) << px.x() << "," << px.y();
    // The quiet raster elsewhere in the sector has its own colour.
    const QPoint quiet = p.plot.transform(QwtPointPolar(M_PI + 0.3, 130.0)).toPoint();
    const QRgb quietColour = p.plot.qColorMap->rgb(p.plot.intensityInterval(), 15.0);
    EXPECT_EQ(QColor(shot.pixel(quiet)), QColor(quietColour));
    // The contact's magenta frame around its position.
    const QPoint cp = p.plot.transform(QwtPointPolar(M_PI * 150.0 / 180.0, 200.0)).toPoint();
    bool magenta = false;
    for (int dx = -6; dx <= 6 && !magenta; ++dx)
        for (int dy = -6; dy <= 6 && !magenta; ++dy)
            magenta = QColor(shot.pixel(cp + QPoint(dx, dy))) == QColor(Qt::magenta);
    EXPECT_TRUE(magenta);
    shot.save(reviewPicture(QStringLiteral("ppi_render.png")));

    const QString sheet = p.plot.styleSheet();
    const QBrush background = p.plot.plotBackground();
    const QPen gridPen = p.plot.grid()->majorGridPen(TOVIX_POLAR_SCALE_RADIUS);
    const bool autoFill = p.plot.autoFillBackground();
    EXPECT_EQ(background.color(), QColor(Qt::darkBlue));
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("background-color: qlineargradient(         x1: 0, y1: 1,")));
    p.plot.showMap(true);
    EXPECT_EQ(p.plot.plotBackground().color(), QColor(Qt::transparent));
    EXPECT_EQ(p.plot.styleSheet(), QStringLiteral("background-color: transparent"));
    EXPECT_EQ(p.plot.grid()->majorGridPen(TOVIX_POLAR_SCALE_RADIUS).color(), QColor(Qt::black));
    EXPECT_FALSE(p.plot.autoFillBackground());
    const QImage mapShot = p.plot.canvas()->grab().toImage();
    EXPECT_EQ(qAlpha(mapShot.pixel(2, 2)), 0);  // the map behind shows through
    p.plot.showMap(false);
    EXPECT_EQ(p.plot.styleSheet(), sheet);
    EXPECT_EQ(p.plot.plotBackground(), background);
    EXPECT_EQ(p.plot.grid()->majorGridPen(TOVIX_POLAR_SCALE_RADIUS), gridPen);
    EXPECT_EQ(p.plot.autoFillBackground(), autoFill);
    EXPECT_EQ(p.plot.canvas()->grab().toImage(), shot);

    // Transparency keeps the colours and lowers their alpha.
    p.plot.setColorMapTransparency(100);
    EXPECT_EQ(qAlpha(p.plot.qColorMap->rgb(p.plot.intensityInterval(), 90.0)), 155);
    EXPECT_EQ(qRed(p.plot.qColorMap->rgb(p.plot.intensityInterval(), 90.0)), qRed(expected));
}

// The raster drawn from the per-pixel table equals the one that asks
// value() for every pixel (weights kept in float: a colour step at most);
// the table is built once per geometry, again after a zoom or a rotation.
TEST(PpiRender, TableRasterEqualsPerPixelValuesAndFollowsGeometry)
{
    Ppi p(200, 31, 120.0f, 800.0f);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 31; ++c)
            p.snap.frames()[0][r][c] = float((r * 7 + c * 13) % 100);
    const QRectF rect = p.plot.canvas()->contentsRect();
    TovixPlotPolarSpectrogramRaster* raster = p.plot.spectrogram();
    raster->renderImage(&p.plot, rect);  // the table of this geometry
    const int before = raster->tableBuilds();
    for (int turn = 0; turn < 3; ++turn)
    {
        const QImage table = raster->renderImage(&p.plot, rect);
        const QImage direct = raster->TovixPolarSpectrogram::renderImage(&p.plot, rect);
        int differing = 0, worst = 0;
        for (int y = 0; y < table.height(); ++y)
            for (int x = 0; x < table.width(); ++x)
            {
                const QRgb a = table.pixel(x, y), b = direct.pixel(x, y);
                if (a == b)
                    continue;
                ++differing;
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 1) << turn;
        EXPECT_LT(differing, table.width() * table.height() / 1000) << turn;
        raster->renderImage(&p.plot, rect);  // same geometry: no new table
        EXPECT_EQ(raster->tableBuilds(), before + turn);
        if (turn == 0)
            p.plot.zoom(QwtPointPolar(M_PI, 400.0), 0.4);
        else
            p.plot.rotate(45);
    }
}

// The zoom level against pyproj's Web Mercator (EPSG:3857) within 1e-3 at
// 0, 43.3 and 60 degrees, on the whole plot and zoomed in; a degenerate
// scale or a pole latitude gives no zoom; the result stays in [0, 20].
TEST(PpiRender, MapZoomLevelMatchesWebMercator)
{
    Ppi p(10, 10, 90.0f, 600.0f);
    std::vector<std::pair<double, double>> pairs;
    std::vector<double> ours;
    for (double factor : {1.0, 0.3})
    {
        p.plot.zoom(QwtPointPolar(M_PI / 2, 100.0), factor);
        // Metres of 100 pixels across, from the plot's own scale.
        const double d = 100.0 * factor * 600.0 / p.plot.plotRadius();
        for (double lat : {0.0, 43.3, 60.0, -43.3})
        {
            pairs.emplace_back(lat, d);
            ours.push_back(TovixPlotPolarSpectrogram::computeMapZoomLevel(&p.plot, lat));
        }
    }
    const std::vector<double> ref = pyprojZoom(pairs);
    ASSERT_EQ(ref.size(), pairs.size());
    for (size_t i = 0; i < ref.size(); ++i)
    {
        EXPECT_NEAR(ours[i], ref[i], 1e-3) << pairs[i].first << " " << pairs[i].second;
        std::printf("zoom at %.1f deg, %.3f m per 100 px: %.6f (pyproj %.6f)\n", pairs[i].first, pairs[i].second,
                    ours[i], ref[i]);
    }
    EXPECT_TRUE(std::isnan(TovixPlotPolarSpectrogram::computeMapZoomLevel(&p.plot, 90.0)));
    EXPECT_TRUE(std::isnan(TovixPlotPolarSpectrogram::computeMapZoomLevel(&p.plot, -95.0)));
    // Near the pole the latitude is held at 85.05 degrees.
    EXPECT_DOUBLE_EQ(TovixPlotPolarSpectrogram::computeMapZoomLevel(&p.plot, 89.0),
                     TovixPlotPolarSpectrogram::computeMapZoomLevel(&p.plot, 85.05));
    // A range of 0 (before a detection range is known): no scale, no zoom.
    Ppi flat(10, 10, 90.0f, 0.0f);
    EXPECT_TRUE(std::isnan(TovixPlotPolarSpectrogram::computeMapZoomLevel(&flat.plot, 10.0)));
    // A huge range: never below level 0.
    Ppi huge(10, 10, 90.0f, 1e12f);
    EXPECT_EQ(TovixPlotPolarSpectrogram::computeMapZoomLevel(&huge.plot, 10.0), 0.0);
}

// Stepwise panning issues the calls of the example (800 px, dx 1000), one
// horizontal and one vertical call per pass; both directions and both signs.
TEST(PpiRender, PanMapStepwiseIssuesHalfViewSteps)
{
    const struct
    {
        int w, h, dx, dy;
        QStringList calls;
    } cases[] = {
        {800, 600, 1000, 0,
         {"panMap(400, 0, 12.5)", "panMap(0, 0, 12.5)", "panMap(400, 0, 12.5)", "panMap(0, 0, 12.5)",
          "panMap(200, 0, 12.5)", "panMap(0, 0, 12.5)"}},
        {800, 600, -450, 650,
         {"panMap(-400, 0, 12.5)", "panMap(0, 300, 12.5)", "panMap(-50, 0, 12.5)", "panMap(0, 300, 12.5)",
          "panMap(0, 0, 12.5)", "panMap(0, 50, 12.5)"}},
        {800, 600, 0, 0, {}},
        // A view below 2 pixels takes the rest at once.
        {1, 1, 7, -3, {"panMap(7, 0, 12.5)", "panMap(0, -3, 12.5)"}},
    };
    for (const auto& c : cases)
    {
        RecordingMap map;
        TovixPlotPolarSpectrogram::panMapStepwise(&map, c.w, c.h, c.dx, c.dy, 12.5);
        EXPECT_EQ(map.calls, c.calls) << c.dx << " " << c.dy;
    }
}

// The spread selector: one text per spread with its speed, later items
// (the combined frame) untouched.
TEST(PpiRender, SpreadSelectorTextsCarryTheSpreadSpeeds)
{
    tTovixAlgCoreSonar sonar = {};
    sonar.iNumberSpreads = 3;
    sonar.fSoundVelocity = 1500.0f;
    sonar.fSpeedOfSonar = 0.0f;
    sonar.fDopplerFactorMin = 0.99f;
    sonar.fDopplerFactorMax = 1.01f;
    QComboBox combo;
    for (int i = 0; i < 4; ++i)
        combo.addItem(QStringLiteral("x"));
    TovixPlotPolarSpectrogram::updateSpreadComboBox(&sonar, &combo, QStringLiteral("PPI 1: "));
    const float factors[] = {0.99f, 1.0f, 1.01f};
    for (int i = 0; i < 3; ++i)
    {
        const double q = factors[i];
        const double v = 1500.0 * (1.0 - q) / (1.0 + q);
        EXPECT_EQ(combo.itemText(i), QStringLiteral("PPI 1: Spread No.%1 [%2m/s]").arg(i + 1).arg(v, 0, 'f', 2));
    }
    EXPECT_EQ(combo.itemText(3), QStringLiteral("x"));
    EXPECT_EQ(combo.itemText(0), QStringLiteral("PPI 1: Spread No.1 [7.54m/s]"));
}

// Without a speed to show (sound velocity 0, the sonar as fast as sound, a
// factor of -1) the item carries "-", never "nan" or "inf".
TEST(PpiRender, SpreadSelectorShowsNoSpeedWhereNoneFollows)
{
    const struct
    {
        float fSound, fOwn, fFactor;
    } cases[] = {{0.0f, 0.0f, 0.99f}, {1500.0f, 1500.0f, 0.99f}, {1500.0f, 0.0f, -1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fSound << " " << c.fOwn << " " << c.fFactor);
        tTovixAlgCoreSonar sonar = {};
        sonar.iNumberSpreads = 1;
        sonar.fSoundVelocity = c.fSound;
        sonar.fSpeedOfSonar = c.fOwn;
        sonar.fDopplerFactorMin = c.fFactor;
        sonar.fDopplerFactorMax = c.fFactor;
        QComboBox combo;
        combo.addItem(QStringLiteral("x"));
        TovixPlotPolarSpectrogram::updateSpreadComboBox(&sonar, &combo, QString());
        EXPECT_EQ(combo.itemText(0), QStringLiteral("Spread No.1 [-m/s]"));
    }
}

#include "ppi_render_test.moc"
