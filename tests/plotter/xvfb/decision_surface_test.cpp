// The decision plot on a real OpenGL context (Xvfb, Mesa): the surface
// and area proxies against numpy and Python models, the map buttons, the
// view from above across theme changes, and the PNG export through the
// injectable size and file chooser (saved, cancelled, failed).

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include <QtDataVisualization/Q3DTheme>

#include "plotter/decision_plot.h"
#include "plotter/pred_plot_3d.h"
#include "test_support_gui.h"

using namespace QtDataVisualization;

namespace
{
std::string refScript()
{
    return "/usr/bin/python3 " + std::string(TOVIX_TEST_SOURCE_DIR) + "/decision_ref.py ";
}

// The default geometry: 101 range cells of 5 m, 73 azimuth cells of 5 degrees.
TovixDecisionDisplayCopy defaultCopy(unsigned seed)
{
    TovixDecisionDisplayCopy c;
    c.fRangeStart = 0;
    c.fRangeStop = 500;
    c.fRangeSpan = 500;
    c.fRangeResolution = 5;
    c.fAzimuthStart = -180;
    c.fAzimuthStop = 180;
    c.fAzimuthSpan = 360;
    c.fAzimuthResolution = 5;
    c.resize(101, 73);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> v(0.0f, 2.0f);
    for (auto& m : c.afMaps)
        for (float& x : m)
            x = v(rng);
    c.iDecisionRangeCell = 40;
    c.iDecisionAzimuthCell = 30;
    c.iRangeOfInterestCells = 6;
    c.iAzimuthOfInterestCells = 5;
    return c;
}

std::vector<std::pair<int, int>> areaCells(const TovixDecisionPlotWidget& w)
{
    std::vector<std::pair<int, int>> out;
    const QSurfaceDataArray* a = w.qAreaProxy->array();
    for (const QSurfaceDataRow* row : *a)
        for (const QSurfaceDataItem& item : *row)
            out.emplace_back(int(std::lround(item.z() / w.fRangeResolution)),
                             int(std::lround(item.x() / w.fAzimuthResolution)));
    return out;
}
}  // namespace

// The surface of every map type against numpy, exactly; out-of-range types
// show the main map; an unchecked button changes nothing.
TEST(DecisionSurface, ProxiesMatchNumpyForEveryMap)
{
    TovixDecisionDisplayCopy copy = defaultCopy(1);
    TovixDecisionPlotWidget w(new Q3DSurface, &copy);
    QTemporaryDir dir;
    for (int type : {0, 1, 2, 3, 7, -1})
    {
        const int map = type >= 1 && type <= 3 ? type : 0;
        const std::string mapPath = dir.filePath("map.bin").toStdString();
        const std::string outPath = dir.filePath("out.bin").toStdString();
        {
            std::ofstream f(mapPath, std::ios::binary);
            f.write(reinterpret_cast<const char*>(copy.afMaps[map].data()), sizeof(float) * copy.afMaps[map].size());
        }
        std::string out;
        runCommand(refScript() + "surface " + mapPath + " " + outPath + " 101 73 5 5", &out);
        std::ifstream in(outPath, std::ios::binary);
        std::vector<float> ref(101 * 73 * 3);
        in.read(reinterpret_cast<char*>(ref.data()), sizeof(float) * ref.size());
        ASSERT_TRUE(in.good());
        w.showDecisionMap(type, true);
        EXPECT_EQ(w.iMapType, type);
        ASSERT_EQ(w.qMapProxy->rowCount(), 101);
        for (int i = 0; i < 101; ++i)
            for (int j = 0; j < 73; ++j)
            {
                const QVector3D p = w.qMapProxy->itemAt(i, j)->position();
                const float* r = &ref[(size_t(i) * 73 + j) * 3];
                ASSERT_EQ(p.x(), r[0]) << i << "," << j;
                ASSERT_EQ(p.y(), r[1]) << i << "," << j;
                ASSERT_EQ(p.z(), r[2]) << i << "," << j;
            }
    }
    // Unchecking a button leaves the shown map.
    w.showDecisionMap(2, true);
    const float before = w.qMapProxy->itemAt(3, 4)->y();
    w.showDecisionMap(1, false);
    EXPECT_EQ(w.iMapType, 2);
    EXPECT_EQ(w.qMapProxy->itemAt(3, 4)->y(), before);
}

// The area of interest against the Python index model: columns wrap in
// azimuth, rows are clamped and the last range row is never part of it,
// extents count by magnitude and at most the map, an invalid cell hides it.
TEST(DecisionSurface, AreaOfInterestMatchesTheIndexModel)
{
    TovixDecisionDisplayCopy copy = defaultCopy(2);
    TovixDecisionPlotWidget w(new Q3DSurface, &copy);
    const struct
    {
        int x, y, R, A;
    } cases[] = {
        {40, 30, 6, 5},    // inside
        {40, 1, 6, 5},     // next to azimuth cell 0: wraps to the last cells
        {71, 72, 4, 7},    // next to the last azimuth cell
        {99, 10, 8, 3},    // last range rows: stops before the last cell
        {0, 36, 5, 4},     // first range row
        {50, 20, -6, -2},  // negative extents: their magnitudes
        {50, 20, 500, 400},  // larger than the map: the whole map at most
        {50, 20, 0, 0},
    };
    for (const auto& c : cases)
    {
        copy.iRangeOfInterestCells = c.R;
        copy.iAzimuthOfInterestCells = c.A;
        w.highlightAreaOfInterest(QPoint(c.x, c.y));
        EXPECT_TRUE(w.qAreaSeries->isVisible());
        std::string out;
        runCommand(refScript() + "area 101 73 " + std::to_string(c.R) + " " + std::to_string(c.A) + " " +
                       std::to_string(c.x) + " " + std::to_string(c.y),
                   &out);
        std::istringstream ref(out);
        std::vector<std::pair<int, int>> expected;
        for (int r, col; ref >> r >> col;)
            expected.emplace_back(r, col);
        EXPECT_EQ(areaCells(w), expected) << c.x << "," << c.y << " R " << c.R << " A " << c.A;
        // Lifted by 0.001 over the map.
        const QSurfaceDataArray* a = w.qAreaProxy->array();
        if (!a->isEmpty() && !a->at(0)->isEmpty())
        {
            const auto& [r, col] = expected.front();
            EXPECT_FLOAT_EQ(a->at(0)->at(0).y(), w.qMapProxy->itemAt(r, col)->y() + 0.001f);
        }
    }
    // The decision read at refresh; an invalid one hides the area.
    copy.iDecisionRangeCell = -1;
    copy.iDecisionAzimuthCell = -1;
    w.refreshDecisionMap();
    EXPECT_FALSE(w.qAreaSeries->isVisible());
    EXPECT_EQ(w.qSelectedCell, QPoint(-1, -1));
}

// The view from above survives a theme change; gradients and selection
// modes reach the graph.
TEST(DecisionSurface, ViewFromAboveSurvivesThemeChanges)
{
    TovixDecisionDisplayCopy copy = defaultCopy(3);
    TovixDecisionPlotWidget w(new Q3DSurface, &copy);
    EXPECT_TRUE(w.qGraph->isPolar());
    EXPECT_EQ(w.qGraph->seriesList().size(), 2);
    EXPECT_EQ(w.qGraph->axisX()->title(), QStringLiteral("Azimuth [") + QChar(0x00B0) + QStringLiteral("]"));
    EXPECT_EQ(w.qGraph->axisZ()->max(), 500.0f);
    w.viewAbove(true);
    w.changeTheme(Q3DTheme::ThemeEbony);
    EXPECT_TRUE(w.bViewAbove);
    EXPECT_EQ(w.qGraph->activeTheme()->type(), Q3DTheme::ThemeEbony);
    EXPECT_EQ(w.qGraph->activeTheme()->lightStrength(), 0.0f);
    EXPECT_TRUE(w.qGraph->isOrthoProjection());
    EXPECT_TRUE(w.qGraph->flipHorizontalGrid());
    w.viewAbove(false);
    EXPECT_EQ(w.qGraph->activeTheme()->lightStrength(), 1.0f);
    EXPECT_FALSE(w.qGraph->isOrthoProjection());
    w.useGradientGreenToDarkRed();
    EXPECT_EQ(w.qMapSeries->baseGradient().stops().size(), 4);
    w.useSelectionRowSlice();
    EXPECT_EQ(w.qGraph->selectionMode(), QAbstract3DGraph::SelectionItemAndRow | QAbstract3DGraph::SelectionSlice);
    w.useSelectionColumnSlice();
    EXPECT_EQ(w.qGraph->selectionMode(),
              QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice);
    w.useSelectionItem();
    EXPECT_EQ(w.qGraph->selectionMode(), QAbstract3DGraph::SelectionItem);
}

// The PNG export: saved at the injected size; Cancel does nothing; a path
// that cannot be written is reported.
TEST(DecisionSurface, PngExportSavedCancelledOrReported)
{
    TovixDecisionDisplayCopy copy = defaultCopy(4);
    TovixDecisionPlotWidget w(new Q3DSurface, &copy);
    w.setExportImage(QSize(320, 240), 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("decision.png"));
    w.setFileChooser([&](QWidget*) { return path; });
    w.saveSurface(nullptr);
    EXPECT_EQ(w.lastSaveResult(), 1);
    const QImage saved(path);
    EXPECT_EQ(saved.size(), QSize(320, 240));
    QFile::copy(path, reviewPicture(QStringLiteral("decision_surface.png")));

    int asked = 0;
    w.setFileChooser([&](QWidget*) {
        ++asked;
        return QString();
    });
    w.saveSurface(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.lastSaveResult(), 0);

    w.setFileChooser([&](QWidget*) { return dir.filePath(QStringLiteral("missing/folder/x.png")); });
    w.saveSurface(nullptr);
    EXPECT_EQ(w.lastSaveResult(), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/folder/x.png"))));
}

#ifdef TOVIX_PREDICTOR_3D
// Built on request only: construction and the sample surface in closed form.
TEST(PredictorSurface3D, ConstructsWithTheSampleSurface)
{
    TovixPredPlot3DWidget w(new Q3DSurface);
    ASSERT_EQ(w.qSqrtSinProxy->rowCount(), 50);
    const QVector3D p = w.qSqrtSinProxy->itemAt(10, 20)->position();
    const float x = 20 * 0.3265306f - 8.0f, z = 10 * 0.3265306f - 8.0f;
    const float R = std::sqrt(x * x + z * z) + 0.01f;
    EXPECT_FLOAT_EQ(p.y(), (std::sin(R) / R + 0.24f) * 1.61f);
    EXPECT_EQ(w.iHeightMapWidth, 0);
    w.changeTheme(Q3DTheme::ThemeQt);
    EXPECT_EQ(w.qGraph->activeTheme()->type(), Q3DTheme::ThemeQt);
}
#endif
