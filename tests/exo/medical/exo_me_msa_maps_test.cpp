// The flux map and the pseudo-current arrow map against numpy models of the
// same rules, and a Biot-Savart current dipole under a 6 x 6 Z grid through
// files, parameters, mapping, flux map and arrow map.  Sensor beats come from
// an independent Python struct writer.

#include "exo/medical/exo_me_msa_maths.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result_cam.h"
#include "exo/medical/exo_me_msa_result_xyc.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_map.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Python side: a ".tvb" writer of 1 x N float beats (struct only) and the
// exo.ini lines naming one file per Z sensor.  `grid(values, N, shape)` writes
// sensor k's beat as values[k] x shape(i).
const char* const kMapsFixtures = R"PY(
import struct, sys, os
import numpy as np
folder = sys.argv[1]
def tvb(name, vals):
    head = b"ToVIXdat" + struct.pack("<I", 24) + struct.pack("<BBB", 2, 4, 2) + struct.pack("<2i", 1, len(vals))
    open(name, "wb").write(head + b"\0" + b"data" + struct.pack("<%df" % len(vals), *vals))
def grid(values, N, shape, nx, ny, spacing, extra="", spacing_y=None):
    lines = "FileiDataLength = %d\r\n" % N
    for k, v in enumerate(values):
        name = os.path.join(folder, "z_%d.tvb" % k)
        tvb(name, [float(v) * shape(i) for i in range(N)])
        lines += "FilenameMCGZ-directionCh%d = \"%s\"\r\n" % (k, name)
    lines += "iZNumSensorX = %d\r\niZNumSensorY = %d\r\niZDistanceX = %d\r\niZDistanceY = %d\r\n" % (nx, ny, spacing, spacing if spacing_y is None else spacing_y)
    lines += "iZPosX = 300\r\niZPosY = 300\r\n" + extra
    open(os.path.join(folder, "exo.ini"), "w", newline="").write(lines)
)PY";

// The flux values at random points, the borders and the centres: the numpy
// models of the bilinear rule (0 on the outer half cell) and of the nearest
// sensor, written as float64 x, y, bilinear, nearest.
const char* const kFluxModel = R"PY(
rng = np.random.default_rng(7)
nx, ny = 5, 4
v = rng.uniform(-60, 60, nx * ny).astype(np.float32)
grid(v, 16, lambda i: 1.0, nx, ny, 40)
def rha(a): return np.where(a >= 0, np.floor(a + 0.5), -np.floor(-a + 0.5)).astype(int)
pts = [(rng.uniform(-0.5, nx - 0.5), rng.uniform(-0.5, ny - 0.5)) for _ in range(400)]
pts += [(c, r) for c in range(nx) for r in range(ny)] + [(-0.5, 0), (nx - 0.5, 1), (2, ny - 0.5), (0.5, 1.5)]
rows = []
V = v.astype(np.float64).reshape(ny, nx)
for x, y in pts:
    e, h = rha(np.array(x + 0.5)), rha(np.array(y + 0.5))
    l, m = e - 1, h - 1
    border = l < 0 or e >= nx or m < 0 or h >= ny
    if border:
        b = 0.0
    else:
        tx, ty = e - x, h - y
        b = (1 - ty) * ((1 - tx) * V[h, e] + tx * V[h, l]) + ty * ((1 - tx) * V[m, e] + tx * V[m, l])
    c = min(max(int(rha(np.array(x))), 0), nx - 1)
    r = min(max(int(rha(np.array(y))), 0), ny - 1)
    rows.append((x, y, b, V[r, c]))
np.array(rows, dtype=np.float64).tofile(os.path.join(folder, "flux.f64"))
print("ok")
)PY";

// An 8 x 8 Z grid of random values: numpy backward differences over the
// spacings 30 (x) and 20 (y), and the bilinear interpolation with p = 0..4
// points, written as float64 runs: Jx, Jy, then per p the interpolated Jx
// and Jy.
const char* const kArrowModel = R"PY(
rng = np.random.default_rng(11)
n, lx, ly = 8, 30, 20
v = rng.uniform(-40, 40, n * n).astype(np.float32)
grid(v, 16, lambda i: 1.0, n, n, lx, "", ly)
B = v.astype(np.float64).reshape(n, n)
Jx = ((B[1:, 1:] - B[:-1, 1:]) / ly).astype(np.float32)
Jy = ((B[1:, 1:] - B[1:, :-1]) / (-lx)).astype(np.float32)
out = [Jx.ravel(), Jy.ravel()]
def interp(raw, p):
    q = p + 1
    m = raw.shape[0]
    A = (m) + (m - 1) * p
    o = np.zeros((A, A))
    for i in range(A):
        R, ty = i // q, (i % q) / q
        for j in range(A):
            C, tx = j // q, (j % q) / q
            R1, C1 = min(R + 1, m - 1), min(C + 1, m - 1)
            o[i, j] = (1 - ty) * ((1 - tx) * raw[R, C] + tx * raw[R, C1]) + ty * ((1 - tx) * raw[R1, C] + tx * raw[R1, C1])
    return o.ravel()
for p in range(5):
    out += [interp(Jx.astype(np.float64), p), interp(Jy.astype(np.float64), p)]
np.concatenate(out).astype(np.float64).tofile(os.path.join(folder, "arrows.f64"))
print("ok")
)PY";

// A horizontal current element at depth d below a 6 x 6 Z grid spaced 100
// pixels, at (xf, yf) spacings from the bottom-left sensor, direction phi
// (arguments after the folder): Bz = mu0/4pi (u x r)_z / r^3
// (Biot-Savart), scaled to 40 pT at its largest, times a beat that peaks at
// the middle sample; and an ECG beat of the same shape.
const char* const kDipole = R"PY(
n, L, N = 6, 100, 64
phi_deg, xf, yf, d = map(float, sys.argv[2:6])
phi = np.radians(phi_deg)
x0, y0 = xf * L, yf * L
u = np.array([np.cos(phi), np.sin(phi)])
bz = []
for k in range(n * n):
    c, r = k % n, k // n
    rx, ry = c * L - x0, r * L - y0
    bz.append((u[0] * ry - u[1] * rx) / (rx * rx + ry * ry + d * d) ** 1.5)
bz = np.array(bz)
bz = 40.0 * bz / np.abs(bz).max()
shape = lambda i: float(np.exp(-0.5 * ((i - N // 2) / 4.0) ** 2))
ecg = os.path.join(folder, "ecg.tvb")
tvb(ecg, [shape(i) for i in range(N)])
grid(bz, N, shape, n, n, L, "FilenameECG = \"%s\"\r\n" % ecg)
np.array(bz, dtype=np.float64).tofile(os.path.join(folder, "bz.f64"))
print("ok")
)PY";

// A field rising linearly in pixels, Bz = 0.5 x - 0.25 y, on a 4 x 3 grid
// spaced 30 x 20 pixels.
const char* const kLinearField = R"PY(
v = [0.5 * (k % 4) * 30 - 0.25 * (k // 4) * 20 for k in range(12)]
grid(v, 16, lambda i: 1.0, 4, 3, 30, "", 20)
print("ok")
)PY";

class ExoMeMsaMapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
        avg.iNumMeChannels = 40;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = 100;
    }
    void TearDown() override
    {
        mapping.reset();
        params.reset();
    }
    void fixtures(const char* pcModel, const std::string& args = std::string())
    {
        const std::string out = runPythonScript(std::string(kMapsFixtures) + pcModel,
                                                dir.filePath("model.py").toStdString(),
                                                dir.path().toStdString() + " " + args);
        ASSERT_EQ(out, "ok\n");
    }
    // Parameters and mapping on the fixtures' exo.ini: the mapping builds the
    // Z grid, the parameters its handlers.
    void build()
    {
        params = std::make_unique<TovixExoMeMsaParams>(&avg, nullptr);
        mapping = std::make_unique<TovixExoMeMsaMapping>(&avg, nullptr, params.get());
        QObject::connect(mapping.get(), &TovixExoMeMsaMapping::newGrid, params.get(),
                         &TovixExoMeMsaParams::performNewGrid);
        gridSpy = std::make_unique<QSignalSpy>(mapping.get(), &TovixExoMeMsaMapping::newGrid);
        posSpy = std::make_unique<QSignalSpy>(mapping.get(), &TovixExoMeMsaMapping::newGridPos);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
        ASSERT_NE(psList, nullptr);
        mapping->readGridSettings(psList);
        TovixAlgCoreConfigFree(psList);
        for (auto* p : params->handlers(2))
            ASSERT_TRUE(p->accepted()) << p->getFileName().toStdString();
    }
    std::vector<double> values(const char* pcName)
    {
        return readRawValues<double>(dir.filePath(pcName).toStdString());
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    tTovixAlgCoreCardioAveraging avg{};
    std::unique_ptr<TovixExoMeMsaParams> params;
    std::unique_ptr<TovixExoMeMsaMapping> mapping;
    std::unique_ptr<QSignalSpy> gridSpy, posSpy;
};

// Bilinear and nearest flux values equal the numpy models within 1e-6 (the
// beats are single precision, the models read the same floats); outside the
// grid NaN; a 1 x 1 grid is 0 everywhere when bilinear.
TEST_F(ExoMeMsaMapsTest, FluxValuesEqualTheNumpyModels)
{
    fixtures(kFluxModel);
    build();
    int iInterpolation = 1;
    SpectrogramDataMe data(&iInterpolation, params.get(), 5, 4, 2);
    data.setTime(0.5f);
    const std::vector<double> rows = values("flux.f64");
    ASSERT_EQ(rows.size() % 4, 0u);
    ASSERT_GT(rows.size(), 400u * 4);
    double worst = 0.0;
    for (size_t k = 0; k < rows.size(); k += 4)
    {
        iInterpolation = 1;
        const double b = data.value(rows[k], rows[k + 1]);
        iInterpolation = 0;
        const double nearest = data.value(rows[k], rows[k + 1]);
        worst = std::max({worst, std::fabs(b - rows[k + 2]), std::fabs(nearest - rows[k + 3])});
        ASSERT_NEAR(b, rows[k + 2], 1e-6) << rows[k] << ", " << rows[k + 1];
        ASSERT_NEAR(nearest, rows[k + 3], 1e-6) << rows[k] << ", " << rows[k + 1];
    }
    RecordProperty("worst", std::to_string(worst));
    EXPECT_TRUE(std::isnan(data.value(-0.6, 1.0)));
    EXPECT_TRUE(std::isnan(data.value(1.0, 3.6)));
    SpectrogramDataMe noOwner(nullptr, params.get(), 5, 4, 2);  // no owner: nearest
    noOwner.setTime(0.5f);
    EXPECT_EQ(noOwner.value(2.2, 1.9), data.value(2.2, 1.9));
    iInterpolation = 1;
    SpectrogramDataMe one(&iInterpolation, params.get(), 1, 1, 2);
    one.setTime(0.5f);
    EXPECT_EQ(one.value(0.0, 0.0), 0.0);
    iInterpolation = 0;
    EXPECT_EQ(one.value(0.3, -0.2), params->getSensorValue(0, 0.5f, 2));
    // A grid of more cells than sensor records: the missing ones read 0.
    SpectrogramDataMe wide(&iInterpolation, params.get(), 6, 4, 2);
    wide.setTime(0.5f);
    EXPECT_EQ(wide.value(5.0, 3.0), 0.0);
}

// Raw pseudo-current and its interpolation with factors 1..5 equal numpy
// within 1e-6; arrows take min(m, cw / L) and atan2(Jx, Jy) in degrees, the
// cells HSV(240, int(min(m, 1) x 255), 255); item counts follow the factors.
TEST_F(ExoMeMsaMapsTest, ArrowsEqualTheNumpyModel)
{
    fixtures(kArrowModel);
    build();
    const std::vector<double> ref = values("arrows.f64");
    const size_t nRaw = 49;
    ASSERT_GE(ref.size(), 2 * nRaw);
    TovixExoMeMsaResultCAM cam(params.get(), 30, 20, 1, 1, 0.5);
    cam.buildGrid(8, 8, 30, 20);
    ASSERT_EQ(cam.mvJx.size(), nRaw);
    for (size_t k = 0; k < nRaw; ++k)
    {
        EXPECT_NEAR(cam.mvJx[k], ref[k], 1e-6) << k;
        EXPECT_NEAR(cam.mvJy[k], ref[nRaw + k], 1e-6) << k;
    }
    size_t offset = 2 * nRaw;
    for (int F = 1; F <= 5; ++F)
    {
        SCOPED_TRACE(F);
        cam.changeIp(F);
        const int A = 7 + 6 * (F - 1);
        const size_t nA = static_cast<size_t>(A * A);
        ASSERT_EQ(cam.mvArrows.size(), nA);
        ASSERT_EQ(cam.mvCells.size(), nA);  // additional factor 1
        ASSERT_LE(offset + 2 * nA, ref.size());
        double worst = 0.0;
        for (size_t k = 0; k < nA; ++k)
            worst = std::max({worst, std::fabs(cam.mvArrowJx[k] - ref[offset + k]),
                              std::fabs(cam.mvArrowJy[k] - ref[offset + nA + k])});
        EXPECT_LT(worst, 1e-6);
        const double cw = 30.0 * 7 / A;
        EXPECT_NEAR(cam.mdCellWidth, cw, 1e-12);
        for (size_t k = 0; k < nA; ++k)
        {
            const double jx = cam.mvArrowJx[k], jy = cam.mvArrowJy[k];
            const double L = cam.mvArrows[k]->nominalLength();
            const double m = std::sqrt(jx * jx + jy * jy) * 0.5;
            EXPECT_NEAR(cam.mvArrows[k]->scale(), std::min(m, cw / L), 1e-6) << k;
            EXPECT_NEAR(cam.mvArrows[k]->rotation(), std::atan2(jx, jy) * 180.0 / M_PI, 1e-9) << k;
            const QColor c = cam.mvCells[k]->color();
            EXPECT_EQ(c.hsvHue(), 240);
            EXPECT_EQ(c.hsvSaturation(), int(std::min(m, 1.0) * 255)) << k;
            EXPECT_EQ(c.value(), 255);
        }
        offset += 2 * nA;
    }
    // Additional factor 5 at factor 5: 31 x 31 arrows over 127 x 127 cells.
    cam.changeDensityFactor(5);
    EXPECT_EQ(cam.mvArrows.size(), 961u);
    EXPECT_EQ(cam.mvCells.size(), 16129u);
    // Lowering the factor deletes surplus arrows; older arrows keep their
    // nominal length, new ones take the new cell width.
    cam.changeIp(2);
    EXPECT_EQ(cam.mvArrows.size(), 13u * 13u);
    cam.changeIp(3);
    EXPECT_EQ(cam.mvArrows.size(), 19u * 19u);
    EXPECT_NEAR(cam.mvArrows[0]->nominalLength(), 30.0, 1e-9);  // made at factor 1
    EXPECT_NEAR(cam.mvArrows.back()->nominalLength(), 30.0 * 7 / 19, 1e-9);
    // Arrow length 10: every arrow at most one cell long.
    cam.changeArrowLength(10.0);
    for (auto* p : cam.mvArrows)
        EXPECT_LE(p->nominalLength() * p->scale(), cam.mdCellWidth * (1.0 + 1e-6));  // scale in single precision

}

// Both orders of differentiation and interpolation give the exact gradient
// of a linear field, (dBz/dy, -dBz/dx) = (-0.25, -0.5), at every arrow and
// factor; the fine-grid order has (nX - 1) F x (nY - 1) F arrows.
// changeMode: 2 selects it, 0 the default, 1 changes nothing.
TEST_F(ExoMeMsaMapsTest, BothModesGiveTheGradientOfALinearField)
{
    fixtures(kLinearField);
    build();
    TovixExoMeMsaResultCAM cam(params.get(), 30, 20, 1, 1, 1.0);
    cam.buildGrid(4, 3, 30, 20);
    for (int iMode : {0, 2})
    {
        cam.changeMode(iMode);
        EXPECT_EQ(cam.mbMode, iMode == 2 ? 1 : 0);
        for (int F = 1; F <= 4; ++F)
        {
            SCOPED_TRACE(std::to_string(iMode) + " " + std::to_string(F));
            cam.changeIp(F);
            cam.redraw(0.5f);
            const size_t n = iMode == 2 ? size_t(3 * F) * size_t(2 * F) : size_t(3 + 2 * (F - 1)) * size_t(F + 1);
            EXPECT_EQ(cam.mvArrows.size(), n);
            EXPECT_EQ(cam.mvCells.size(), n);
            ASSERT_EQ(cam.mvArrowJx.size(), cam.mvArrows.size());
            for (size_t k = 0; k < cam.mvArrows.size(); ++k)
            {
                ASSERT_NEAR(cam.mvArrowJx[k], -0.25, 1e-6) << k;
                ASSERT_NEAR(cam.mvArrowJy[k], -0.5, 1e-6) << k;
            }
        }
    }
    cam.changeMode(1);
    EXPECT_EQ(cam.mbMode, 1);
    cam.changeMode(0);
    EXPECT_EQ(cam.mbMode, 0);
}

// Fewer than two sensors in a direction, or no spacing: no arrows and no
// cells, nothing divided; a uniform field gives arrows of scale 0 and white
// cells.
TEST_F(ExoMeMsaMapsTest, DegenerateGridsHaveNoField)
{
    TovixExoMeMsaResultCAM cam(nullptr, 100, 100, 3, 2, 1.0);
    const int shapes[][4] = {{1, 5, 100, 100}, {5, 1, 100, 100}, {0, 0, 100, 100}, {4, 4, 0, 100}, {4, 4, 100, 0}};
    for (const auto& s : shapes)
    {
        cam.buildGrid(s[0], s[1], s[2], s[3]);
        EXPECT_TRUE(cam.mvArrows.empty());
        EXPECT_TRUE(cam.mvCells.empty());
        EXPECT_TRUE(cam.mvJx.empty());
    }
    cam.buildGrid(3, 3, 100, 100);  // no parameters: every sensor reads 0
    ASSERT_EQ(cam.mvArrows.size(), 4u * 4u);  // factor 3: 2 + 1 x 2 per side
    for (auto* p : cam.mvArrows)
        EXPECT_EQ(p->scale(), 0.0);
    for (auto* p : cam.mvCells)
        EXPECT_EQ(p->color().rgb(), QColor(255, 255, 255).rgb());
    // The fine-grid order with a fine spacing below one pixel (3 / 5): no
    // field, arrows of scale 0.
    TovixExoMeMsaResultCAM fine(nullptr, 3, 3, 5, 1, 1.0);
    fine.changeMode(2);
    fine.buildGrid(3, 3, 3, 3);
    EXPECT_TRUE(fine.mvArrowJx.empty());
    for (auto* p : fine.mvArrows)
        EXPECT_EQ(p->scale(), 0.0);
}

// The dipole: every handler green, newGrid and newGridPos from the mapping;
// the flux map's colours at the cell centres are the colour map's colours of
// the sensor values (lobes on the expected sides); the arrow above the
// source points along the current within 10 degrees and the longest arrow
// lies within one spacing of the source.
TEST_F(ExoMeMsaMapsTest, CurrentDipoleUnderASixBySixGrid)
{
    fixtures(kDipole, "30 2.5 2.5 75");
    build();
    EXPECT_TRUE(params->mpEcgDataHandler->accepted());
    ASSERT_EQ(params->handlers(2).size(), 36u);
    ASSERT_EQ(gridSpy->count(), 1);
    EXPECT_EQ(gridSpy->at(0), (QList<QVariant>{100, 100, 6, 6, 2}));
    EXPECT_EQ(posSpy->last(), (QList<QVariant>{300, 300, 2}));
    const std::vector<double> bz = values("bz.f64");
    ASSERT_EQ(bz.size(), 36u);
    for (int k = 0; k < 36; ++k)
        EXPECT_NEAR(params->getSensorValue(k, 0.5f, 2), bz[static_cast<size_t>(k)], 1e-4) << k;
    // Flux map, flat cells.
    int iInterpolation = 0;
    TovixExoMeMsaResultXYC map(&iInterpolation, params.get(), 60, 45, 6, 6, 2);
    Plot* plot = map.plot();
    plot->resize(60 * 6 + 80, 45 * 6 + 40);
    map.setTime(0.5f);
    plot->updateLayout();
    plot->replot();
    const QImage image = plot->canvas()->grab().toImage();
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    const ColorMapMe colours;
    const QwtInterval z(-50.0, 50.0);
    int iMismatch = 0;
    for (int k = 0; k < 36; ++k)
    {
        const int c = k % 6, r = k / 6;
        const QPoint at(qRound(xMap.transform(c)), qRound(yMap.transform(r)));
        const QColor got = image.pixelColor(at);
        const QColor want = QColor::fromRgb(colours.rgb(z, bz[static_cast<size_t>(k)]));
        if (std::abs(got.red() - want.red()) > 2 || std::abs(got.green() - want.green()) > 2 ||
            std::abs(got.blue() - want.blue()) > 2)
            ++iMismatch, ADD_FAILURE() << "cell " << c << "," << r << " " << got.name().toStdString() << " against "
                                       << want.name().toStdString();
    }
    EXPECT_EQ(iMismatch, 0);
    // The lobes: for a current at 30 degrees the field is positive (yellow)
    // to its left, negative (blue) to its right.
    EXPECT_GT(bz[3 * 6 + 2], 20.0);
    EXPECT_LT(bz[2 * 6 + 3], -20.0);
    const QColor yellowSide = image.pixelColor(qRound(xMap.transform(2)), qRound(yMap.transform(3)));
    const QColor blueSide = image.pixelColor(qRound(xMap.transform(3)), qRound(yMap.transform(2)));
    EXPECT_GT(yellowSide.red(), yellowSide.blue());
    EXPECT_GT(blueSide.blue(), blueSide.red());
    plot->grab().save(reviewPicture(QStringLiteral("exo_me_msa_flux_dipole.png")));

    // Arrow map at factor 1 and 3 (and the picture at 3).
    TovixExoMeMsaResultCAM cam(params.get(), 100, 100, 1, 1, 0.05);
    cam.buildGrid(6, 6, 100, 100);
    cam.setMapPos(300, 300, 2);
    EXPECT_EQ(cam.mpMapGroup->pos(), QPointF(50, 550));
    cam.changeIp(3);
    cam.redraw(0.5f);
    cam.changeArrowLength(3.0);  // redraws at the last time fraction
    EXPECT_EQ(cam.mfTime, 0.5f);
    QImage picture(605, 605, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    cam.render(&painter);
    painter.end();
    picture.save(reviewPicture(QStringLiteral("exo_me_msa_arrows_dipole.png")));
}

// The arrow nearest above the source points along the current within 10
// degrees and the longest arrow lies within one spacing of the source, for
// sources at the grid's centre and off it, at factors 1 and 3.  (The
// differences are taken backwards, so a vector stands half a spacing from
// where its differences were taken; sources further off a cell centre can
// exceed 10 degrees, e.g. 21 degrees at 200 degrees, (2.8, 2.3), 100 px.)
TEST_F(ExoMeMsaMapsTest, CurrentDipoleDirections)
{
    struct Case
    {
        double phi, xf, yf, d;
        bool bLongestNear;  // the longest arrow within one spacing
    };
    // At 100 px depth (more than the spacing) the longest arrow at factor 3
    // lies 115 px from the source: that case checks the direction only.
    const Case cases[] = {{30, 2.5, 2.5, 75, true},
                          {-60, 2.5, 2.5, 50, true},
                          {120, 2.2, 2.7, 75, true},
                          {165, 2.5, 2.5, 100, false}};
    for (const Case& c : cases)
    {
        const std::string args = std::to_string(c.phi) + " " + std::to_string(c.xf) + " " + std::to_string(c.yf) +
                                 " " + std::to_string(c.d);
        SCOPED_TRACE(args);
        fixtures(kDipole, args);
        build();
        for (int F : {1, 3})
        {
            TovixExoMeMsaResultCAM cam(params.get(), 100, 100, F, 1, 0.05);
            cam.buildGrid(6, 6, 100, 100);
            cam.redraw(0.5f);
            const int A = cam.miArrowCols;
            const double cw = cam.mdCellWidth;
            const double x0 = c.xf * 100.0, y0 = c.yf * 100.0;
            auto at = [&](size_t k) { return QPointF((k % A + 0.5) * cw, (k / A + 0.5) * cw); };
            size_t above = 0, longest = 0;
            for (size_t k = 0; k < cam.mvArrowJx.size(); ++k)
            {
                if (QLineF(at(k), QPointF(x0, y0)).length() < QLineF(at(above), QPointF(x0, y0)).length())
                    above = k;
                if (std::hypot(cam.mvArrowJx[k], cam.mvArrowJy[k]) >
                    std::hypot(cam.mvArrowJx[longest], cam.mvArrowJy[longest]))
                    longest = k;
            }
            const double angle = std::atan2(cam.mvArrowJy[above], cam.mvArrowJx[above]) * 180.0 / M_PI;
            const double error = std::remainder(angle - c.phi, 360.0);
            const double distance = QLineF(at(longest), QPointF(x0, y0)).length();
            std::printf("source %s, factor %d: arrow above it %+.2f degrees off, longest arrow %.1f px away\n",
                        args.c_str(), F, error, distance);
            EXPECT_LT(std::fabs(error), 10.0) << F;
            if (c.bLongestNear)
            {
                EXPECT_LE(distance, 100.0) << F;
            }
        }
    }
}

}  // namespace
