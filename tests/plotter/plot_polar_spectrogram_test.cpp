// The plan position indicator: raster values against a numpy model, the
// bearing conventions of contacts, targets and tracker, the automatic
// intensity scaling against a Python model, labels, rotation and the
// guarded inputs (no cells, no aperture, oversized contact counts).

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include <qwt_symbol.h>

#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"
#include "ppi_fixture.h"
#include "test_support_gui.h"

namespace
{
std::string refScript()
{
    return std::string(TOVIX_TEST_SOURCE_DIR) + "/ppi_ref.py";
}

std::string runRef(const std::string& args)
{
    std::string out;
    runCommand("/usr/bin/python3 " + refScript() + " " + args, &out);
    return out;
}

using Ppi = PpiFixture;

std::vector<QwtPointPolar> markerPositions(const TovixPolarPlot& plot)
{
    std::vector<QwtPointPolar> out;
    for (const TovixPolarItem* item : plot.itemList())
        if (item->rtti() == TovixPolarItem::Rtti_Marker)
            out.push_back(static_cast<const TovixPolarMarker*>(item)->position());
    return out;
}
}  // namespace

// value() against the numpy model at 10^5 random points (inside, at and
// beyond the edges of the sector and of the radius interval) and at the
// exact edges: the same NaN pattern, values within 2e-6 of the frame's range.
TEST(PlotPolarSpectrogram, ValueMatchesANumpyBilinearModel)
{
    const int rows = 37, cols = 23;
    const float aperture = 120.0f, range = 500.0f;
    Ppi p(rows, cols, aperture, range);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> vals(-5.0f, 20.0f);
    float vmin = 1e9f, vmax = -1e9f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const float v = vals(rng);
            p.snap.frames()[0][r][c] = v;
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string framePath = dir.filePath("frame.bin").toStdString();
    {
        std::ofstream f(framePath, std::ios::binary);
        f << rows << " " << cols << " " << aperture << " " << range << "\n";
        for (int r = 0; r < rows; ++r)
            f.write(reinterpret_cast<const char*>(p.snap.frames()[0][r]), sizeof(float) * cols);
    }
    const double half = aperture / 180.0 * M_PI / 2.0;
    std::vector<double> pts;
    std::uniform_real_distribution<double> az(M_PI - half - 0.1, M_PI + half + 0.1), rad(-10.0, range + 10.0);
    for (int i = 0; i < 100000; ++i)
    {
        pts.push_back(az(rng));
        pts.push_back(rad(rng));
    }
    // The exact edges: radius 0 and the outer radius, both sector edges.
    for (double a : {M_PI - half, M_PI + half, M_PI})
        for (double r : {0.0, double(range), 250.0})
        {
            pts.push_back(a);
            pts.push_back(r);
        }
    const std::string pointsPath = dir.filePath("points.bin").toStdString();
    {
        std::ofstream f(pointsPath, std::ios::binary);
        f.write(reinterpret_cast<const char*>(pts.data()), sizeof(double) * pts.size());
    }
    const std::string outPath = dir.filePath("out.bin").toStdString();
    runRef("value " + framePath + " " + pointsPath + " " + outPath);
    std::ifstream in(outPath, std::ios::binary);
    std::vector<double> ref(pts.size() / 2);
    in.read(reinterpret_cast<char*>(ref.data()), sizeof(double) * ref.size());
    ASSERT_TRUE(in.good()) << "the model wrote nothing";
    const double tol = 2e-6 * (vmax - vmin);
    int nans = 0;
    double worst = 0.0;
    for (size_t i = 0; i < ref.size(); ++i)
    {
        const double v = p.plot.data()->value(pts[2 * i], pts[2 * i + 1]);
        ASSERT_EQ(std::isnan(v), std::isnan(ref[i])) << pts[2 * i] << " " << pts[2 * i + 1];
        if (std::isnan(v))
        {
            ++nans;
            continue;
        }
        worst = std::max(worst, std::fabs(v - ref[i]));
    }
    EXPECT_LE(worst, tol);
    // Both kinds of points were drawn.
    EXPECT_GT(nans, 5000);
    EXPECT_LT(nans, 50000);
    std::printf("value(): worst |difference| %.3g over %zu points (tolerance %.3g)\n", worst, ref.size(), tol);
}

// No cells or no aperture: NaN everywhere, before any division by them.
TEST(PlotPolarSpectrogram, ValueIsNanWithoutCellsOrAperture)
{
    const struct
    {
        int rows, cols;
        float aperture;
    } cases[] = {{0, 10, 90.0f}, {10, 0, 90.0f}, {10, 10, 0.0f}, {0, 0, 0.0f}};
    for (const auto& c : cases)
    {
        Ppi p(c.rows, c.cols, c.aperture, 100.0f);
        for (double r : {0.0, 50.0, 100.0})
            EXPECT_TRUE(std::isnan(p.plot.data()->value(M_PI, r))) << c.rows << " " << c.cols << " " << c.aperture;
        p.plot.updateAutoIntensity();  // a pass over no cells keeps the start values
        EXPECT_EQ(p.plot.dataIntensityMax(), c.rows * c.cols == 0 ? -10000 : 0);
    }
}

// Contacts: bearing b at the scale value (180 - b) / 180 * pi within 1e-5
// rad, bearing 0 straight up and 90 to the right; targets at
// pi - atan2(x, y) around the hydrophones' centroid; a published count
// beyond the 300 records is clamped; marker sizes above 8 bits survive.
TEST(PlotPolarSpectrogram, ContactsAndTargetsFollowTheBearingConvention)
{
    TovixSonarSimScene sim;
    sim.bChannelSimEnabled = true;
    sim.afHydrophones = {1, 2, 0, 3, 4, 0};  // centroid (2, 3)
    const float targets[][2] = {{102.0f, 3.0f}, {2.0f, -297.0f}, {-58.0f, 63.0f}, {32.0f, 43.0f}};
    for (const auto& t : targets)
    {
        TovixSonarSimScene::Target tg;
        tg.afPosition[0] = t[0];
        tg.afPosition[1] = t[1];
        tg.afDirection[0] = 1.0f;
        sim.targets.push_back(tg);
    }
    Ppi p(10, 10, 90.0f, 1000.0f, &sim);
    p.plot.resize(400, 400);
    EXPECT_TRUE(p.plot.bSimulationView);
    EXPECT_FLOAT_EQ(p.plot.pfArrayCenter[0], 2.0f);
    EXPECT_FLOAT_EQ(p.plot.pfArrayCenter[1], 3.0f);

    tTovixAlgCoreSonarDetectionSet set = {};
    std::vector<tTovixAlgCoreSonarContactData> contacts(TOVIX_SONAR_CONTACT_CAPACITY);
    const float bearings[] = {0.0f, 90.0f, -90.0f, 45.5f, -179.0f, 12.25f};
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        contacts[i].fAzimuth = bearings[i % 6];
        contacts[i].fRange = 10.0f + float(i);
    }
    set.psContactData = contacts.data();
    set.iNumContacts = 100000;  // beyond the records
    ASSERT_TRUE(p.snap.copySet(&set));
    EXPECT_EQ(p.snap.numContacts(), TOVIX_SONAR_CONTACT_CAPACITY);
    p.plot.setShowContacts(true);
    p.plot.setContactMarkerSize(200, 150);
    p.plot.setAutoIntensityScaling(false);
    p.plot.refreshOverlays(false, 1);
    std::vector<QwtPointPolar> pos = markerPositions(p.plot);
    ASSERT_EQ(pos.size(), size_t(TOVIX_SONAR_CONTACT_CAPACITY));
    for (size_t i = 0; i < pos.size(); ++i)
    {
        EXPECT_NEAR(pos[i].azimuth(), (180.0 - bearings[i % 6]) * M_PI / 180.0, 1e-5);
        EXPECT_FLOAT_EQ(float(pos[i].radius()), 10.0f + float(i));
    }
    const auto* marker = static_cast<const TovixPolarMarker*>(p.plot.itemList().back());
    EXPECT_EQ(marker->symbol()->size(), QSize(200, 150));
    // Bearing 0 lies straight up, 90 to the right.
    const QPointF c = p.plot.poleCenter();
    const QPointF up = p.plot.transform(pos[0]), right = p.plot.transform(pos[1]);
    // The bearings come through single precision: the offset across the
    // direction is a rounding of the angle times the disc's radius.
    const double dAcross = 1e-9 * std::max(1.0, p.plot.plotRadius());
    EXPECT_NEAR(up.x(), c.x(), dAcross);
    EXPECT_LT(up.y(), c.y());
    EXPECT_NEAR(right.y(), c.y(), dAcross);
    EXPECT_GT(right.x(), c.x());

    p.plot.setShowContacts(false);
    p.plot.setShowSimulationTargets(true);
    p.plot.refreshOverlays(false, 1);
    pos = markerPositions(p.plot);
    ASSERT_EQ(pos.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const double x = targets[i][0] - 2.0, y = targets[i][1] - 3.0;
        EXPECT_NEAR(pos[i].azimuth(), M_PI - std::atan2(x, y), 1e-5) << i;
        EXPECT_NEAR(pos[i].radius(), std::hypot(x, y), 1e-3) << i;
    }
    // A target moving to the right has its label on its left.
    p.plot.setShowTargetLabels(true);
    p.plot.refreshOverlays(false, 1);
    const auto* first = static_cast<const TovixPolarMarker*>(p.plot.itemList().back());
    EXPECT_EQ(first->labelAlignment(), Qt::AlignLeft);
    EXPECT_TRUE(first->label().text().contains(QStringLiteral("Target 3")));
}

// The automatic scaling against the Python model on scripted sequences,
// with and without the minimum following the maximum: the bounds, the
// counters and the signals after every refresh match exactly.
TEST(PlotPolarSpectrogram, AutomaticIntensityStepsMatchAPythonModel)
{
    struct Step
    {
        int follows, dataMin, dataMax;
    };
    std::vector<Step> script;
    // The first refresh takes the measured range at once, then a bound
    // moves only after five refreshes in a row that ask for it.
    for (int i = 0; i < 3; ++i)
        script.push_back({0, 2, 50});
    for (int i = 0; i < 7; ++i)
        script.push_back({0, 1, 80});
    for (int i = 0; i < 6; ++i)
        script.push_back({0, 5, 20});  // max falls by more than 30 %
    for (int i = 0; i < 4; ++i)
        script.push_back({0, -3, 20});
    script.push_back({0, 4, 20});  // a break in the run
    for (int i = 0; i < 8; ++i)
        script.push_back({1, -8, 120});
    for (int i = 0; i < 6; ++i)
        script.push_back({1, 0, 0});  // zero maximum: a division by zero in the ratios
    for (int i = 0; i < 6; ++i)
        script.push_back({0, -20, -2});
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> lo(-50, 30), span(0, 200), coin(0, 3);
    for (int i = 0; i < 200; ++i)
    {
        const int a = lo(rng);
        script.push_back({coin(rng) == 0 ? 1 : 0, a, a + span(rng)});
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("script.txt").toStdString();
    {
        std::ofstream f(path);
        for (const Step& s : script)
            f << s.follows << " " << s.dataMin << " " << s.dataMax << "\n";
    }
    std::istringstream ref(runRef("intensity " + path));

    Ppi p(4, 3, 90.0f, 100.0f);
    QSignalSpy spy(&p.plot, &TovixPlotPolarSpectrogram::autoIntensityUpdateDone);
    int checked = 0;
    for (const Step& s : script)
    {
        // The frame's extremes are the scripted ones.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                p.snap.frames()[0][r][c] = float(s.dataMin);
        p.snap.frames()[0][3][2] = float(s.dataMax);
        p.plot.setIntensityMinFollowsMax(s.follows != 0);
        const int before = spy.count();
        p.plot.updateAutoIntensity();
        ASSERT_EQ(p.plot.dataIntensityMin(), s.dataMin);
        ASSERT_EQ(p.plot.dataIntensityMax(), s.dataMax);
        int mn, mx, cmin, cmax, emitted;
        ASSERT_TRUE(bool(ref >> mn >> mx >> cmin >> cmax >> emitted)) << "model output ended at " << checked;
        ASSERT_EQ(p.plot.iIntensityMin, mn) << "step " << checked;
        ASSERT_EQ(p.plot.iIntensityMax, mx) << "step " << checked;
        ASSERT_EQ(p.plot.iCountMin, cmin) << "step " << checked;
        ASSERT_EQ(p.plot.iCountMax, cmax) << "step " << checked;
        ASSERT_EQ(spy.count() - before, emitted) << "step " << checked;
        if (emitted > 0)
        {
            EXPECT_EQ(p.plot.intensityInterval().minValue(), mn);
            EXPECT_EQ(p.plot.intensityInterval().maxValue(), mx);
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(script.size()));

    // The multiple-PPI pass measures frames 0 .. n - 1 into its own state.
    QSignalSpy multi(&p.plot, &TovixPlotPolarSpectrogram::autoIntensityUpdateDoneMultiPpi);
    p.plot.resetAutoIntensityScaling();
    p.snap.frames()[1][2][1] = 500.0f;
    p.snap.frames()[1][1][1] = -40.0f;
    p.plot.updateAutoIntensityMultiPpi(2);
    EXPECT_EQ(p.plot.dataIntensityMaxMultiPpi(), 500);
    EXPECT_EQ(p.plot.dataIntensityMinMultiPpi(), -40);
    EXPECT_EQ(p.plot.iIntensityMaxMultiPpi, 500);
    EXPECT_EQ(p.plot.iIntensityMinMultiPpi, -40);
    EXPECT_EQ(multi.count(), 2);
}

// Labels, tracker text and rotation.
// The rim's bearings and the range axis show only labels that fit: inside
// the canvas and clear of each other, in the narrow room a plot of the
// multiple-PPI page gets as in a large one; the disc keeps most of the room.
TEST(PlotPolarSpectrogram, AxisLabelsFitTheirRoomAtEverySize)
{
    for (const QSize size : {QSize(134, 580), QSize(240, 240), QSize(430, 620), QSize(800, 800)})
    {
        SCOPED_TRACE(size.width());
        Ppi p(10, 10, 90.0f, 200.0f, nullptr, true);
        p.plot.resize(size);
        QCoreApplication::processEvents();
        const QRect canvas = p.plot.canvas()->contentsRect();
        const QVector<QRectF> rects = p.plot.grid()->labelRects(&p.plot);
        for (int i = 0; i < rects.size(); ++i)
        {
            EXPECT_TRUE(QRectF(canvas).contains(rects[i])) << i;
            for (int j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
        }
        const double half = 0.5 * std::min(canvas.width(), canvas.height());
        EXPECT_GE(p.plot.plotRadius(), 0.74 * half);
        if (size.width() >= 400)
        {
            EXPECT_GE(rects.size(), 6);  // bearings and ranges still read
        }
    }
}

TEST(PlotPolarSpectrogram, LabelsTrackerAndRotation)
{
    Ppi p(10, 10, 90.0f, 1000.0f);
    const QString deg = QStringLiteral("<FONT face=Symbol size=4>&#176;</FONT>");
    // The ticks as the scale division gives them (accumulated steps).
    const QList<double> ticks = p.plot.scaleDiv(TOVIX_POLAR_SCALE_AZIMUTH).ticks(QwtScaleDiv::MajorTick);
    ASSERT_EQ(ticks.size(), 9);
    const char* expected[] = {"180", "135", "90", "45", "0", "-45", "-90", "-135", "180"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p.plot.qAzimuthScaleDraw->label(ticks[i]).text(), QString::fromLatin1(expected[i]) + deg) << i;
    EXPECT_EQ(p.plot.qScaleDrawRight->label(0.0).text(), QStringLiteral("0"));
    EXPECT_EQ(p.plot.qScaleDrawRight->label(500.0).text(), QStringLiteral("500m"));
    EXPECT_EQ(p.plot.qScaleDrawRight->label(1234.5).text(), QLocale().toString(1234.5, 'g', 6) + QStringLiteral("m"));

    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            p.snap.frames()[0][r][c] = 7.0f;
    const QwtText t = p.plot.qPicker->trackerTextPolar(QwtPointPolar(M_PI / 2 + M_PI / 2, 300.0));
    EXPECT_EQ(t.text(), QStringLiteral("Radius: 300.00m, Azimuth: 0.00") + deg +
                            QStringLiteral(" | PosX: 0.00m, PosY: 300.00m | Amplitude: 7.00"));
    const QwtText out = p.plot.qPicker->trackerTextPolar(QwtPointPolar(M_PI / 2, 300.0));
    EXPECT_TRUE(out.text().endsWith(QStringLiteral("Amplitude: nan"))) << out.text().toStdString();

    const struct
    {
        int step;
        double originDeg;
    } rotations[] = {{90, 360.0}, {90, 450.0}, {45, 495.0}, {-90, 450.0}};
    for (const auto& r : rotations)
    {
        p.plot.rotate(r.step);
        EXPECT_NEAR(p.plot.azimuthOrigin() * 180.0 / M_PI, r.originDeg, 1e-9) << r.step;
    }
}

// The operations both windows share: sliders and edits drive the intensity
// range of every plot and its colour bar, the switches reach every plot and
// the settings byte, the data range applies only without automatic scaling.
TEST(PlotPolarSpectrogram, SharedOperationsDriveRangesBarsAndSwitches)
{
    Ppi a(4, 4, 90.0f, 100.0f), b(4, 4, 90.0f, 100.0f);
    TovixPlotPolarSpectrogram* plots[2] = {&a.plot, &b.plot};
    TovixPlotPolarSpectrogramColorMapScale barA(&a.plot), barB(&b.plot);
    TovixPlotPolarSpectrogramColorMapScale* bars[2] = {&barA, &barB};
    EXPECT_EQ(barA.title().text(), QStringLiteral("Intensity [linear]"));
    EXPECT_TRUE(barA.title().font().bold());
    QSlider minSlider, maxSlider;
    minSlider.setRange(-100, 1000);
    maxSlider.setRange(-100, 1000);
    minSlider.setValue(10);
    maxSlider.setValue(250);
    QLabel label;
    TovixPlotPolarSpectrogram::onIntensityMaxSlider(plots, bars, &minSlider, &maxSlider, &label, 2);
    for (auto* p : plots)
    {
        EXPECT_EQ(p->intensityInterval().minValue(), 10.0);
        EXPECT_EQ(p->intensityInterval().maxValue(), 250.0);
    }
    EXPECT_EQ(minSlider.maximum(), 249);
    EXPECT_EQ(label.text(), QStringLiteral("249"));
    EXPECT_EQ(barB.colorBarInterval().maxValue(), 250.0);
    TovixPlotPolarSpectrogram::onIntensityMinSlider(plots, bars, &minSlider, &maxSlider, &label, 1);
    EXPECT_EQ(maxSlider.minimum(), 11);
    EXPECT_EQ(label.text(), QStringLiteral("11"));
    QLineEdit edit(QStringLiteral("700"));
    TovixPlotPolarSpectrogram::setSliderMaximumFromText(&maxSlider, &edit);
    EXPECT_EQ(maxSlider.maximum(), 700);
    edit.setText(QStringLiteral("lots"));
    TovixPlotPolarSpectrogram::setSliderMinimumFromText(&minSlider, &edit);
    EXPECT_EQ(minSlider.minimum(), 0);
    TovixPlotPolarSpectrogram::setColorMapScaleTitle(&barA, QStringLiteral("Intensity [dB]"));
    EXPECT_EQ(barA.title().text(), QStringLiteral("Intensity [dB]"));

    // The measured range applies only without automatic scaling.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a.snap.frames()[0][r][c] = float(r * 10 + c);
    a.plot.updateAutoIntensity();
    TovixPlotPolarSpectrogram::applyDataIntensityRange(&a.plot, &barA, true);
    a.plot.setIntensityInterval(1, 2);
    TovixPlotPolarSpectrogram::applyDataIntensityRange(&a.plot, &barA, true);
    EXPECT_EQ(a.plot.intensityInterval().maxValue(), 2.0);
    TovixPlotPolarSpectrogram::applyDataIntensityRange(&a.plot, &barA, false);
    EXPECT_EQ(a.plot.intensityInterval().minValue(), 0.0);
    EXPECT_EQ(a.plot.intensityInterval().maxValue(), 33.0);
    EXPECT_EQ(barA.colorBarInterval().maxValue(), 33.0);

    uint8_t setting = 0;
    TovixPlotPolarSpectrogram::setShowDetMarkersAll(true, &setting, plots, 2);
    EXPECT_EQ(setting, 1);
    EXPECT_TRUE(a.plot.bShowDetMarkers && b.plot.bShowDetMarkers);
    QCheckBox labels, boxes, headings, paths;
    TovixPlotPolarSpectrogram::setShowSimTargetsAll(false, &setting, plots, &labels, &boxes, &headings, &paths, 2);
    EXPECT_EQ(setting, 0);
    EXPECT_FALSE(a.plot.bShowSimTargets || b.plot.bShowSimTargets);
    EXPECT_FALSE(labels.isEnabled() || boxes.isEnabled() || headings.isEnabled() || paths.isEnabled());
    TovixPlotPolarSpectrogram::setShowSimTargetsAll(true, &setting, plots, &labels, &boxes, &headings, &paths, 2);
    EXPECT_TRUE(labels.isEnabled() && paths.isEnabled() && b.plot.bShowSimTargets);
    EXPECT_FALSE(TovixPlotPolarSpectrogram::setSettingFlag(false, &setting));
    EXPECT_EQ(setting, 0);

    // Switching automatic scaling off starts it afresh next time.
    a.plot.setAutoIntensityScaling(false);
    EXPECT_EQ(a.plot.iIntensityMax, -10000);
    EXPECT_EQ(a.plot.iCountMax, 5);
}
