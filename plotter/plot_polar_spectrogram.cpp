// The plan position indicator of the sonar windows.

#include "plotter/plot_polar_spectrogram.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <limits>

#include <qwt_scale_engine.h>
#include <qwt_symbol.h>

#include "core/common/interpolation.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mch_corr.h"

namespace
{
const char* const kGradientSheet =
    "background-color: qlineargradient(         x1: 0, y1: 1,          x2: 0, y2: 0,          stop: 0 #B7CBD8,  "
    "        stop: 1 #EFEFEF);";
const QString kDegree = QStringLiteral("<FONT face=Symbol size=4>&#176;</FONT>");


// Web-map zoom limits: tile levels and the latitude the square projection ends at.
const double kMaxMapLatitude = 85.05;
const double kMaxMapZoom = 20.0;
}  // namespace

// ------------------------------------------------------------ raster data

TovixPlotPolarSpectrogramData::TovixPlotPolarSpectrogramData(float*** frames, int rangeCells, int azimuthCells,
                                                             float apertureDeg)
    : iNumRangeCells(rangeCells), iNumAzimuthCells(azimuthCells), pppfPpi(frames)
{
    // The first frame is shown from the start, and null frames leave ppfPpi null, which the
    // lookups and the renderer test for. The aperture is centred on pi: 120 degrees gives half =
    // pi / 3 and limits of 2 pi / 3 and 4 pi / 3.
    ppfPpi = frames != nullptr ? frames[0] : nullptr;
    const double half = apertureDeg / 180.0 * M_PI / 2.0;
    dAzimuthMin = M_PI - half;
    dAzimuthMax = M_PI + half;
    dAzimuthWidth = dAzimuthMax - dAzimuthMin;
}

// Only swaps the frame pointer and copies no samples, so later lookups read the frame memory as it
// is at that time. A negative index or missing frames keep the current frame. The number of frames
// is not known here, so the caller must keep i below it.
void TovixPlotPolarSpectrogramData::selectFrame(int i)
{
    if (pppfPpi != nullptr && i >= 0)
        ppfPpi = pppfPpi[i];
}

// Finds the two range cells and two azimuth cells around a point and the weight of the lower cell
// of each pair. value and the raster share it, so the tracker's amplitude and the picture follow
// the same interpolation. The outputs are written only when it returns true.
bool TovixPlotPolarSpectrogramData::cellWeights(double x, double y, int* pr0, int* pr1, int* pa0, int* pa1,
                                                double* pwr, double* pwa) const
{
    // No cells or no aperture: nothing to interpolate (checked before any
    // division by them).
    if (iNumRangeCells <= 0 || iNumAzimuthCells <= 0 || !(dAzimuthWidth > 0.0) || ppfPpi == nullptr)
        return false;
    // The x interval holds the range limits set by the plot's constructor, so it is compared with
    // y, the radius, and not with x, the azimuth.
    const QwtInterval& xi = interval(Qt::XAxis);
    const double xmin = xi.minValue(), xmax = xi.maxValue();
    // The comparisons are written negated so that a NaN radius fails them and is rejected, as is
    // an empty range interval, which would make the cell size below zero or negative. The azimuth
    // test further down is built the same way.
    if (!(y >= xmin && y <= xmax) || !(xmax > xmin))
        return false;
    // The frame's azimuth cells run against the plot's azimuth, so the angle is mirrored about pi:
    // plot azimuth 0.9 pi looks up phi = 1.1 pi, and pi stays where it is.
    const double phi = 2.0 * M_PI - x;
    if (!(phi >= dAzimuthMin && phi <= dAzimuthMax))
        return false;
    const double cr = (xmax - xmin) / iNumRangeCells;
    const double ca = dAzimuthWidth / iNumAzimuthCells;
    // Rounding gives the cell border nearest to the point, and the cells on both sides of it are
    // the pair to blend. With cells of 1 m from 0, y = 2.3 rounds to 2, which gives cells 1 and 2
    // with centres at 1.5 and 2.5.
    const int r = tovixRoundHalfAway((y - xmin) / cr);
    const int a = tovixRoundHalfAway((phi - dAzimuthMin) / ca);
    // In the outer half of the first or last cell there is no neighbour, so both indices name the
    // same cell and the weights cancel out: the value stays constant up to the edge and no index
    // leaves the frame. The azimuth pair below is handled alike.
    int r1 = r, r0 = r - 1;
    if (r0 < 0)
        r0 = r1 = r;
    else if (r1 >= iNumRangeCells)
        r1 = r - 1;
    int a1 = a, a0 = a - 1;
    if (a0 < 0)
        a0 = a1 = a;
    else if (a1 >= iNumAzimuthCells)
        a1 = a - 1;
    *pr0 = r0;
    *pr1 = r1;
    *pa0 = a0;
    *pa1 = a1;
    *pwr = ((r1 + 0.5) * cr + xmin - y) / cr;
    *pwa = ((a1 + 0.5) * ca + dAzimuthMin - phi) / ca;
    // Each weight is the distance to the upper cell's centre in cells. For y = 2.3 in 1 m cells it
    // is 2.5 - 2.3 = 0.2, so cell 1 counts 0.2 and cell 2 counts 0.8.
    return true;
}

// Bilinear blend of the four cells chosen by cellWeights, with x as azimuth and y as radius.
// Points outside the range or the aperture give NaN, which a caller must expect.
double TovixPlotPolarSpectrogramData::value(double x, double y) const
{
    int r0, r1, a0, a1;
    double wr, wa;
    if (!cellWeights(x, y, &r0, &r1, &a0, &a1, &wr, &wa))
        return std::numeric_limits<double>::quiet_NaN();
    const float* p0 = ppfPpi[r0];
    const float* p1 = ppfPpi[r1];
    return (1.0 - wa) * ((1.0 - wr) * p1[a1] + wr * p0[a1]) + wa * ((1.0 - wr) * p1[a0] + wr * p0[a0]);
}

// Draws in two passes. The first works out for each pixel which cells it blends and with what
// weights, and is kept in m_table; the second reads the samples of the current frame through that
// table. A new frame with unchanged geometry therefore costs no coordinate conversion.
QImage TovixPlotPolarSpectrogramRaster::renderImage(const TovixPolarPlot* plot, const QRectF& canvasRect) const
{
    // Data of another type has no cell table, so the general renderer of the base class takes
    // over.
    const auto* d = dynamic_cast<const TovixPlotPolarSpectrogramData*>(data());
    if (d == nullptr)
        return TovixPolarSpectrogram::renderImage(plot, canvasRect);
    const QRect rect = canvasRect.toAlignedRect();
    QImage image(rect.size(), QImage::Format_ARGB32);
    image.fill(0);
    if (colorMap() == nullptr || rect.isEmpty() || d->ppfPpi == nullptr)
        return image;
    const TovixPolarGeometry g = plot->geometry();
    const QwtInterval xi = d->interval(Qt::XAxis);
    // Everything the table depends on has to be in this key: canvas rectangle, plot geometry,
    // range interval, cell counts and aperture. An input left out would leave old cells in use
    // after it changes. Samples, intensity interval and colour map are missing on purpose of the
    // second pass, which reads them anew on each call.
    const std::vector<double> key{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height()),
                                  g.cx, g.cy, g.zx, g.zy, g.factor, g.radius, g.r0, g.r1, g.a0, g.a1, g.origin,
                                  xi.minValue(), xi.maxValue(), double(d->iNumRangeCells),
                                  double(d->iNumAzimuthCells), d->dAzimuthMin, d->dAzimuthMax};
    const int width = rect.width();
    if (key != m_key)
    {
        // The assignment resets each entry, so pixels that were inside the aperture under the old
        // geometry do not keep their cells when they now fall outside.
        m_table.assign(size_t(width) * rect.height(), Cell());
        // Each band writes only the table entries of its own rows, so the bands need no lock among
        // themselves.
        tovixPolarForRowBands(rect.height(), renderThreadCount(), [&](int rowBegin, int rowEnd) {
            for (int row = rowBegin; row < rowEnd; ++row)
                for (int col = 0; col < width; ++col)
                {
                    double azimuth, radius, wr, wa;
                    // The half pixel samples the centre of the pixel instead of its corner.
                    g.toPolar(rect.x() + col + 0.5, rect.y() + row + 0.5, &azimuth, &radius);
                    int r0, r1, a0, a1;
                    if (!d->cellWeights(azimuth, radius, &r0, &r1, &a0, &a1, &wr, &wa))
                        continue;
                    Cell& c = m_table[size_t(row) * width + col];
                    c.r1 = r1;
                    c.a1 = a1;
                    // The two indices of a pair differ by 0 or 1, so the distance fits a byte, and
                    // the second pass gets the lower cell back as r1 - dr.
                    c.dr = uint8_t(r1 - r0);
                    c.da = uint8_t(a1 - a0);
                    c.wr = float(wr);
                    c.wa = float(wa);
                }
        });
        // The key is stored only after the table is filled, so a matching key stands for a
        // complete table. m_builds counts the rebuilds.
        m_key = key;
        ++m_builds;
    }
    float** P = d->ppfPpi;
    const QwtColorMap* map = colorMap();
    const QwtInterval z = d->interval(Qt::ZAxis);
    tovixPolarForRowBands(rect.height(), renderThreadCount(), [&](int rowBegin, int rowEnd) {
        for (int row = rowBegin; row < rowEnd; ++row)
        {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            const Cell* cells = m_table.data() + size_t(row) * width;
            for (int col = 0; col < width; ++col)
            {
                const Cell& c = cells[col];
                // A negative r1 marks a pixel without cells. It keeps the 0 from the fill above
                // and stays fully transparent.
                if (c.r1 < 0)
                    continue;
                const float* p1 = P[c.r1];
                const float* p0 = P[c.r1 - c.dr];
                const double wr = c.wr, wa = c.wa;
                // This must remain the same blend as in value, with the lower cells reached
                // through dr and da.
                const double v = (1.0 - wa) * ((1.0 - wr) * p1[c.a1] + wr * p0[c.a1]) +
                                 wa * ((1.0 - wr) * p1[c.a1 - c.da] + wr * p0[c.a1 - c.da]);
                line[col] = map->rgb(z, v);
            }
        }
    });
    return image;
}

namespace
{
// Scans count frames from first on and returns the extremes cut to whole numbers, so samples from
// 0.7 to 12.9 give 0 and 12. Null frames or no cells return the start values, 10000 as minimum and
// -10000 as maximum. The same start values bound the result: the minimum never exceeds 10000 and
// the maximum is never below -10000.
void measureFrames(float*** frames, int first, int count, int rows, int cols, int* piMin, int* piMax)
{
    float mx = -10000.0f, mn = 10000.0f;
    for (int f = first; frames != nullptr && f < first + count; ++f)
        for (int r = 0; r < rows; ++r)
        {
            const float* row = frames[f][r];
            for (int c = 0; c < cols; ++c)
            {
                // The order of the arguments matters: with the running extreme first, a NaN sample
                // compares false and leaves the extreme unchanged.
                mx = std::max(mx, row[c]);
                mn = std::min(mn, row[c]);
            }
        }
    *piMax = static_cast<int>(mx);
    *piMin = static_cast<int>(mn);
}
}  // namespace

void TovixPlotPolarSpectrogramData::measure()
{
    // The shown frame.
    float** saved = ppfPpi;
    // A one-element array of frames lets the shown frame go through the same scan as several
    // frames. Without a frame the scan gets null and returns its start values.
    float** one[1] = {saved};
    measureFrames(saved != nullptr ? one : nullptr, 0, 1, iNumRangeCells, iNumAzimuthCells, &iDataMin, &iDataMax);
}

// Takes the first n frames whichever one is shown, and keeps the result apart from that of
// measure. A negative n counts as 0; n must not exceed the number of frames.
void TovixPlotPolarSpectrogramData::measureMultiPpi(int n)
{
    measureFrames(pppfPpi, 0, std::max(0, n), iNumRangeCells, iNumAzimuthCells, &iDataMinMultiPpi,
                  &iDataMaxMultiPpi);
}

// ------------------------------------------------------------ colour map, bar

TovixPlotPolarSpectrogramColorMap::TovixPlotPolarSpectrogramColorMap(int alpha)
    : QwtLinearColorMap(QColor(Qt::transparent), QColor(Qt::darkRed), QwtColorMap::RGB)
{
    setAlpha(alpha);
}

// Rebuilds the whole ramp, since the stops carry their alpha in their colour. setColorInterval
// discards the existing stops, so it has to come before the addColorStop calls. The lower end
// stays fully transparent for each alpha, so the weakest values let the background through.
void TovixPlotPolarSpectrogramColorMap::setAlpha(int alpha)
{
    auto withAlpha = [alpha](Qt::GlobalColor g) {
        QColor c(g);
        c.setAlpha(alpha);
        return c;
    };
    setColorInterval(QColor(Qt::transparent), withAlpha(Qt::darkRed));
    addColorStop(0.1, withAlpha(Qt::darkBlue));
    addColorStop(0.2, withAlpha(Qt::blue));
    addColorStop(0.4, withAlpha(Qt::cyan));
    addColorStop(0.6, withAlpha(Qt::yellow));
    addColorStop(0.8, withAlpha(Qt::red));
}

TovixPlotPolarSpectrogramColorMapScale::TovixPlotPolarSpectrogramColorMapScale(TovixPlotPolarSpectrogram* plot)
    : QwtScaleWidget(QwtScaleDraw::LeftScale), m_plot(plot)
{
    setColorBarEnabled(true);
    QwtText title(QStringLiteral("Intensity [linear]"));
    QFont f = font();
    f.setBold(true);
    title.setFont(f);
    setTitle(title);
    // Reads the interval through m_plot, so the plot must already have its data when a bar is
    // created for it.
    TovixPlotPolarSpectrogram::updateColorMapScale(this);
}

// ------------------------------------------------------------ labels, picker

QwtText TovixPlotPolarSpectrogramAzimuthScaleDraw::label(double v) const
{
    // Ticks come from a division in steps of pi / 4 and carry its rounding:
    // a tick within 1e-9 of a multiple of pi / 4 counts as that multiple.
    const double q = v / (M_PI / 4.0);
    // k counts steps of 45 degrees and the label is the bearing 180 - 45 k: pi / 4 gives 135, pi
    // gives 0 and 3 pi / 2 gives -90. The multiples of 8, azimuth 0 and 2 pi, are the same
    // direction and are caught first, as k = 8 would otherwise print -180.
    const double k = std::round(q);
    if (std::fabs(q - k) < 1e-9)
    {
        if (std::fmod(k, 8.0) == 0.0)
            return QwtText(QStringLiteral("180") + kDegree);
        return QwtText(QLocale().toString(180 - static_cast<int>(k) * 45) + kDegree);
    }
    return QwtRoundScaleDraw::label(v);
}

// Adds the unit to each tick except 0, so 12.5 becomes "12.5m" with the decimal sign of the
// locale.
QwtText TovixPlotPolarSpectrogramScaleDraw::label(double v) const
{
    if (v == 0.0)
        return QwtText(QLocale().toString(v, 'g', 6));
    return QwtText(QLocale().toString(v, 'g', 6) + QStringLiteral("m"));
}

TovixPlotPolarSpectrogramPicker::TovixPlotPolarSpectrogramPicker(TovixPolarCanvas* canvas,
                                                                 TovixPlotPolarSpectrogramData* data)
    : TovixPolarPicker(canvas), m_data(data)
{
}

// Turns the plot azimuth back into a bearing and metres: azimuth pi is bearing 0 with PosY = r,
// and pi / 2 is bearing 90 with PosX = r. m_data is the object the raster draws, so the amplitude
// belongs to the shown frame; outside the aperture it is NaN.
QwtText TovixPlotPolarSpectrogramPicker::trackerTextPolar(const QwtPointPolar& pos) const
{
    const double az = pos.azimuth(), r = pos.radius();
    const float bearing = static_cast<float>((az - M_PI) / -M_PI * 180.0);
    const float px = static_cast<float>(std::sin(az) * r);
    const float py = static_cast<float>(-std::cos(az) * r);
    const float amplitude = static_cast<float>(m_data->value(az, r));
    QwtText text(QString::asprintf("Radius: %.2fm, Azimuth: %.2f<FONT face=Symbol size=4>&#176;</FONT> | PosX: "
                                   "%.2fm, PosY: %.2fm | Amplitude: %.2f",
                                   r, bearing, px, py, amplitude),
                 QwtText::PlainText);
    text.setBackgroundBrush(QBrush(QColor(255, 255, 255, 200)));
    return text;
}

// The bounding rectangle has azimuth as x and radius as y and is worked out once here, as the
// points are fixed from then on. An empty list keeps the invalid rectangle of size -1, so it is
// not taken for a single point at the origin.
TovixPlotPolarSpectrogramPainterData::TovixPlotPolarSpectrogramPainterData(const QVector<QwtPointPolar>& points)
    : QwtArraySeriesData<QwtPointPolar>(points), m_rect(0, 0, -1, -1)
{
    if (points.isEmpty())
        return;
    double amin = points[0].azimuth(), amax = amin, rmin = points[0].radius(), rmax = rmin;
    for (const QwtPointPolar& p : points)
    {
        amin = std::min(amin, p.azimuth());
        amax = std::max(amax, p.azimuth());
        rmin = std::min(rmin, p.radius());
        rmax = std::max(rmax, p.radius());
    }
    m_rect = QRectF(amin, rmin, amax - amin, rmax - rmin);
}

// ------------------------------------------------------------ plot

TovixPlotPolarSpectrogram::TovixPlotPolarSpectrogram(const TovixSonarSimScene* sim, float*** frames,
                                                     const tTovixAlgCoreSonarContactData* contacts,
                                                     const int* numContacts, int rangeCells, int azimuthCells,
                                                     float apertureDeg, float maxRange, float intensityMax,
                                                     float gridLineWidth)
    : TovixPolarPlot(nullptr),
      piNumContacts(numContacts),
      fGridLineWidth(gridLineWidth),
      psSim(sim),
      pcContacts(contacts)
{
    // The plot keeps plain pointers to the data and the colour map for later changes, but both are
    // handed to the raster below, which owns them from then on.
    qData = new TovixPlotPolarSpectrogramData(frames, rangeCells, azimuthCells, apertureDeg);
    qColorMap = new TovixPlotPolarSpectrogramColorMap;

    bSimulationView = sim != nullptr && sim->bChannelSimEnabled;
    if (bSimulationView)
    {
        // The hydrophones are stored as x, y, z triples, and their mean becomes the origin of the
        // simulated targets. The sum runs in double to keep precision over many elements, and an
        // empty list gives the origin 0.
        const size_t n = sim->afHydrophones.size() / 3;
        double sum[3] = {0, 0, 0};
        for (size_t h = 0; h < n; ++h)
            for (int k = 0; k < 3; ++k)
                sum[k] += sim->afHydrophones[3 * h + k];
        for (int k = 0; k < 3; ++k)
            pfArrayCenter[k] = n > 0 ? static_cast<float>(sum[k] * (1.0 / n)) : 0.0f;
    }

    // With automatic replotting off, setters do not redraw by themselves; methods here that should
    // show at once call replot.
    setAutoReplot(false);
    setAzimuthOrigin(3.0 * M_PI / 2.0);
    setScaleMaxMinor(TOVIX_POLAR_SCALE_AZIMUTH, 2);
    setScaleMaxMinor(TOVIX_POLAR_SCALE_RADIUS, 2);
    setScale(TOVIX_POLAR_SCALE_AZIMUTH, 0.0, 2.0 * M_PI, M_PI / 4.0);
    setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, maxRange);
    qData->setInterval(Qt::ZAxis, QwtInterval(0.0, intensityMax));
    // The range goes into the x interval of the data, where cellWeights looks for it. It has to
    // match the radius scale set above, or the cells would be stretched over another range than
    // the one on the axis.
    qData->setInterval(Qt::XAxis, QwtInterval(0.0, maxRange));

    qAzimuthScaleDraw = new TovixPlotPolarSpectrogramAzimuthScaleDraw;
    qScaleDrawLeft = new TovixPlotPolarSpectrogramScaleDraw;
    qScaleDrawRight = new TovixPlotPolarSpectrogramScaleDraw;
    qScaleDrawTop = new TovixPlotPolarSpectrogramScaleDraw;
    qGrid = new TovixPolarGrid;
    qGrid->setAzimuthScaleDraw(qAzimuthScaleDraw);
    // The alignments are copied from the grid's own scale draws before those are replaced; after
    // setScaleDraw the originals can no longer be asked. Each axis gets an object of its own,
    // since the grid owns its scale draws.
    qScaleDrawLeft->setAlignment(qGrid->scaleDraw(TOVIX_POLAR_AXIS_LEFT)->alignment());
    qScaleDrawRight->setAlignment(qGrid->scaleDraw(TOVIX_POLAR_AXIS_RIGHT)->alignment());
    qScaleDrawTop->setAlignment(qGrid->scaleDraw(TOVIX_POLAR_AXIS_TOP)->alignment());
    qGrid->setScaleDraw(TOVIX_POLAR_AXIS_LEFT, qScaleDrawLeft);
    qGrid->setScaleDraw(TOVIX_POLAR_AXIS_RIGHT, qScaleDrawRight);
    qGrid->setScaleDraw(TOVIX_POLAR_AXIS_TOP, qScaleDrawTop);
    // Needs qGrid and so cannot run earlier in the constructor.
    applyLook(false);
    setAxesVisible(bAxisLeftEnabled, bAxisRightEnabled, bAxisTopEnabled);
    qGrid->setZ(2.0);
    qGrid->attach(this);

    qSpectrogram = new TovixPlotPolarSpectrogramRaster;
    qSpectrogram->setRenderThreadCount(0);
    qSpectrogram->setData(qData);
    qSpectrogram->setColorMap(qColorMap);
    qSpectrogram->setZ(1.0);
    qSpectrogram->attach(this);

    qPicker = new TovixPlotPolarSpectrogramPicker(canvas(), qData);
    qPicker->setTrackerMode(TovixPolarPicker::ActiveOnly);
    // The right button alone shows the tracker, and with Shift it magnifies, so the two helpers do
    // not react to the same press. The marker picker takes the middle button and shows no tracker
    // text.
    qPicker->setMousePattern(Qt::RightButton, Qt::NoModifier);
    qMagnifier = new TovixPolarMagnifier(canvas());
    qMagnifier->setMouseButton(Qt::RightButton, Qt::ShiftModifier);
    qPanner = new TovixPolarPanner(canvas());
    qMarkerPicker = new TovixPolarPicker(canvas());
    qMarkerPicker->setEnabled(true);
    qMarkerPicker->setTrackerMode(TovixPolarPicker::AlwaysOff);
    qMarkerPicker->setMousePattern(Qt::MiddleButton);
}

TovixPlotPolarSpectrogram::~TovixPlotPolarSpectrogram()
{
    // Items (raster with data and colour map, grid with its scale draws,
    // overlays) go with the base plot; the mouse helpers with the canvas.
}

// Switches between the two looks. Over a map the widget, its style sheet and the plot background
// all have to be transparent, as one opaque layer would hide the map, and the major grid turns
// black. Otherwise the grid is white on dark blue inside a gradient frame. It does not redraw.
void TovixPlotPolarSpectrogram::applyLook(bool map)
{
    const QPen major(map ? Qt::black : Qt::white, fGridLineWidth, Qt::SolidLine);
    qGrid->setPen(major);
    qGrid->setAxisPen(TOVIX_POLAR_AXIS_AZIMUTH, QPen(Qt::black, fGridLineWidth));
    for (int s = 0; s < TOVIX_POLAR_NUM_SCALES; ++s)
    {
        qGrid->showGrid(s, true);
        qGrid->showMinorGrid(s, true);
        qGrid->setMinorGridPen(s, QPen(Qt::gray, fGridLineWidth));
    }
    if (map)
    {
        setPlotBackground(QBrush(Qt::transparent));
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("background-color: transparent"));
        setPlotBackground(QBrush(Qt::transparent));
    }
    else
    {
        setPlotBackground(QBrush(Qt::darkBlue, Qt::SolidPattern));
        setAutoFillBackground(true);
        setStyleSheet(QString::fromLatin1(kGradientSheet));
        setPlotBackground(QBrush(Qt::darkBlue, Qt::SolidPattern));
    }
}

void TovixPlotPolarSpectrogram::showGrid(bool on)
{
    qGrid->setVisible(on);
    replot();
}

void TovixPlotPolarSpectrogram::showMap(bool on)
{
    applyLook(on);
    replot();
}

// Moves the azimuth origin to the next multiple of step degrees and so also pulls an uneven angle
// back onto the steps. From 270 or 272 with step 15, k is 18 and the origin becomes 285; with step
// -15, k is -18 and 270 becomes 255. Step 0 would divide by zero.
void TovixPlotPolarSpectrogram::rotate(int step)
{
    if (step == 0)
        return;
    const double originDeg = azimuthOrigin() * 180.0 / M_PI;
    const int k = tovixRoundHalfAway(originDeg / step);
    setAzimuthOrigin(((k + 1) * step) * M_PI / 180.0);
    replot();
}

// Switching off clears the history, so the next switching on starts from fresh measurements. The
// interval in use stays as it is.
void TovixPlotPolarSpectrogram::setAutoIntensityScaling(bool on)
{
    bAutoIntensityScale = on;
    if (!on)
        resetAutoIntensityScaling();
}

// The bounds start crossed over and the counters above the threshold, so the first measurement is
// taken over at once. A data maximum of 50 exceeds -10000, the counter goes from 5 to 6, which is
// more than 4, and 50 becomes the bound.
void TovixPlotPolarSpectrogram::resetAutoIntensityScaling()
{
    iIntensityMin = iIntensityMinMultiPpi = 10000;
    iIntensityMax = iIntensityMaxMultiPpi = -10000;
    iCountThreshold = 4;
    iCountMin = iCountMax = iCountMinMultiPpi = iCountMaxMultiPpi = 5;
}

QwtInterval TovixPlotPolarSpectrogram::intensityInterval() const
{
    return qData->interval(Qt::ZAxis);
}

// Changes the data only. The picture follows at the next replot, and a colour bar needs
// updateColorMapScale.
void TovixPlotPolarSpectrogram::setIntensityInterval(double min, double max)
{
    qData->setInterval(Qt::ZAxis, QwtInterval(min, max));
}

namespace
{
// One step of the automatic scaling on measured extremes; returns how many
// bounds changed (each change is one signal).
int autoIntensityStep(int dataMin, int dataMax, int& intensityMin, int& intensityMax, int& countMin, int& countMax,
                      int threshold, bool minFollowsMax, int& changedMax, int& changedMin)
{
    // The relative drop guards the maximum against jitter. With a bound of 100, a data maximum of
    // 80 gives -0.2 and resets the counter, while 60 gives -0.4 and counts, as does each value
    // above 100. If both are 0 the quotient is NaN, which compares false, so nothing is counted.
    const float relMax = static_cast<float>(dataMax - intensityMax) /
                         std::max(static_cast<float>(intensityMax), static_cast<float>(dataMax));
    const float relMin = static_cast<float>(dataMin - intensityMin) /
                         std::fabs(std::max(static_cast<float>(intensityMin), static_cast<float>(dataMin)));
    countMax = (dataMax > intensityMax || relMax < -0.3f) ? countMax + 1 : 0;
    countMin = (dataMin < intensityMin || relMin < 0.3f) ? countMin + 1 : 0;
    changedMax = changedMin = 0;
    // A bound moves only after threshold + 1 counted calls in a row: with threshold 4 and a
    // counter of 0, the fifth one takes over the current data maximum, not the largest of the run.
    if (countMax > threshold)
    {
        intensityMax = dataMax;
        countMax = 0;
        // Here the minimum is tied to the maximum, so 100 gives 30, and the measured minimum is
        // not used. The branch for the minimum below is then shut off, or it would overwrite the
        // derived value.
        if (minFollowsMax)
            intensityMin = static_cast<int>(static_cast<float>(intensityMax) * 0.3f);
        changedMax = 1;
    }
    if (countMin > threshold && !minFollowsMax)
    {
        intensityMin = dataMin;
        countMin = 0;
        changedMin = 1;
    }
    return changedMax + changedMin;
}
}  // namespace

// Measures the shown frame and moves the bounds. When both change in one call the signal comes
// twice, but the interval already holds both new bounds at the first.
void TovixPlotPolarSpectrogram::updateAutoIntensity()
{
    qData->measure();
    int changedMax = 0, changedMin = 0;
    autoIntensityStep(qData->iDataMin, qData->iDataMax, iIntensityMin, iIntensityMax, iCountMin, iCountMax,
                      iCountThreshold, bIntensityMinFollowsMax, changedMax, changedMin);
    if (changedMax)
    {
        setIntensityInterval(iIntensityMin, iIntensityMax);
        emit autoIntensityUpdateDone();
    }
    if (changedMin)
    {
        setIntensityInterval(iIntensityMin, iIntensityMax);
        emit autoIntensityUpdateDone();
    }
}

// Same step over the first n frames, with bounds, counters and a signal of its own. The threshold
// and the displayed interval are shared with the single-frame variant, so whichever ran last
// decides the colours.
void TovixPlotPolarSpectrogram::updateAutoIntensityMultiPpi(int n)
{
    qData->measureMultiPpi(n);
    int changedMax = 0, changedMin = 0;
    autoIntensityStep(qData->iDataMinMultiPpi, qData->iDataMaxMultiPpi, iIntensityMinMultiPpi,
                      iIntensityMaxMultiPpi, iCountMinMultiPpi, iCountMaxMultiPpi, iCountThreshold,
                      bIntensityMinFollowsMax, changedMax, changedMin);
    if (changedMax)
    {
        setIntensityInterval(iIntensityMinMultiPpi, iIntensityMaxMultiPpi);
        emit autoIntensityUpdateDoneMultiPpi();
    }
    if (changedMin)
    {
        setIntensityInterval(iIntensityMinMultiPpi, iIntensityMaxMultiPpi);
        emit autoIntensityUpdateDoneMultiPpi();
    }
}

// The flags are stored for later queries. The azimuth axis is always on and the bottom axis always
// off, whatever the caller asks for.
void TovixPlotPolarSpectrogram::setAxesVisible(bool left, bool right, bool top)
{
    bAxisLeftEnabled = left;
    bAxisRightEnabled = right;
    bAxisTopEnabled = top;
    qGrid->showAxis(TOVIX_POLAR_AXIS_AZIMUTH, true);
    qGrid->showAxis(TOVIX_POLAR_AXIS_LEFT, left);
    qGrid->showAxis(TOVIX_POLAR_AXIS_RIGHT, right);
    qGrid->showAxis(TOVIX_POLAR_AXIS_TOP, top);
    qGrid->showAxis(TOVIX_POLAR_AXIS_BOTTOM, false);
}

// Azimuth pi / 2 is the point x = r, y = 0 in the convention of the overlays.
void TovixPlotPolarSpectrogram::zoomAtRange(float r)
{
    zoom(QwtPointPolar(M_PI / 2.0, r), 0.65);
}

// Turns transparency into alpha and limits it: 55 gives 200, 300 gives 0 and -10 gives 255. The
// colour bar has a map of its own and does not change, and the plot shows the new alpha at the
// next replot.
void TovixPlotPolarSpectrogram::setColorMapTransparency(int t)
{
    qColorMap->setAlpha(std::max(0, std::min(255, 255 - t)));
}

// ------------------------------------------------------------ overlays

void TovixPlotPolarSpectrogram::setContactMarkerSize(int width, int height)
{
    cDetMarkersWidth = width;
    cDetMarkersHeight = height;
}

void TovixPlotPolarSpectrogram::setTargetMarkerSize(int width, int height)
{
    iSimMarkersWidth = width;
    iSimMarkersHeight = height;
}

// The marker belongs to the plot once attached, and refreshOverlays deletes it with the other
// markers, so a caller must not keep the returned pointer beyond the next refresh. A null symbol
// leaves just the label.
TovixPolarMarker* TovixPlotPolarSpectrogram::addPolarMarker(TovixPolarPlot* plot, const QwtPointPolar& pos,
                                                            QwtSymbol* symbol, const QwtText& label,
                                                            Qt::Alignment align)
{
    auto* marker = new TovixPolarMarker;
    marker->setPosition(pos);
    marker->setSymbol(symbol);
    marker->setLabel(label);
    marker->setLabelAlignment(align);
    marker->setZ(3.0);
    marker->attach(plot);
    return marker;
}

void TovixPlotPolarSpectrogram::drawContacts()
{
    // The contact array and its count belong to the caller and are read anew at each refresh, so
    // both must outlive the plot. The count is limited to 0 up to the array's capacity, and a
    // missing pointer counts as no contacts.
    const int n = piNumContacts != nullptr && pcContacts != nullptr
                      ? std::max(0, std::min(*piNumContacts, int(TOVIX_SONAR_CONTACT_CAPACITY)))
                      : 0;
    for (int i = 0; i < n; ++i)
    {
        const tTovixAlgCoreSonarContactData& c = pcContacts[i];
        auto* symbol = new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::transparent),
                                     QPen(qDetMarkersColor, 2, Qt::SolidLine),
                                     QSize(cDetMarkersWidth, cDetMarkersHeight));
        // The reverse of the tracker's bearing: a contact at 90 degrees goes to azimuth pi / 2,
        // one at 0 degrees to pi.
        const float azimuth = static_cast<float>((180.0f - c.fAzimuth) / 180.0f * static_cast<float>(M_PI));
        addPolarMarker(this, QwtPointPolar(azimuth, c.fRange), symbol, QwtText(QString()), Qt::AlignRight);
    }
}

void TovixPlotPolarSpectrogram::drawSimTargets()
{
    if (psSim == nullptr)
        return;
    // Converts scene coordinates to plot coordinates as seen from the array centre. The arguments
    // of atan2 are x, y, so the angle is counted from the y axis: an offset of x = 3, y = 4 gives
    // 36.87 degrees, radius 5 and plot azimuth 143.13 degrees.
    auto toPolar = [this](float x, float y) {
        x -= pfArrayCenter[0];
        y -= pfArrayCenter[1];
        const float angle = std::atan2(x, y);
        const float r = std::sqrt(x * x + y * y);
        return QwtPointPolar(static_cast<float>(static_cast<float>(M_PI) - angle), r);
    };
    if (bShowSimTargetPaths)
    {
        QPen pen(QBrush(qSimTargetPathsColor), iSimTargetPathsWidth, static_cast<Qt::PenStyle>(iSimTargetPathsStyle));
        for (const TovixSonarSimScene::Target& t : psSim->targets)
        {
            QVector<QwtPointPolar> pts;
            // Waypoints are x, y, z triples of which the height is not drawn. The bound w + 2
            // skips an incomplete triple at the end, so 7 numbers give 2 points.
            for (size_t w = 0; w + 2 < t.afWaypoints.size(); w += 3)
            {
                pts.append(toPolar(t.afWaypoints[w], t.afWaypoints[w + 1]));
            }
            auto* curve = new TovixPolarCurve;
            curve->setData(new TovixPlotPolarSpectrogramPainterData(pts));
            curve->setPen(pen);
            curve->setZ(2.5);
            curve->attach(this);
        }
    }
    for (size_t t = 0; t < psSim->targets.size(); ++t)
    {
        const TovixSonarSimScene::Target& tg = psSim->targets[t];
        const float x = tg.afPosition[0] - pfArrayCenter[0], y = tg.afPosition[1] - pfArrayCenter[1];
        const QwtPointPolar here = toPolar(tg.afPosition[0], tg.afPosition[1]);
        const float s = tg.fFirstSpeed, dx = tg.afDirection[0], dy = tg.afDirection[1];
        // End points of the two heading lines relative to the array centre: one reaches as far as
        // the target travels in 10 s at its first speed, the other 1000 m. With a direction of
        // length 1 and 5 m/s the first is 50 m long.
        const float vx = x + s * 10.0f * dx, vy = y + s * 10.0f * dy;
        const float hx = x + 1000.0f * dx, hy = y + 1000.0f * dy;
        QwtSymbol* symbol = nullptr;
        const QPixmap pic(QStringLiteral(":/res/exo_common_sonar_ppiplot_target_marker_02.png"));
        // If the picture is not in the resources the symbol stays null and the target is shown by
        // its label and lines alone.
        if (!pic.isNull())
        {
            symbol = new QwtSymbol(QwtSymbol::Pixmap);
            symbol->setPixmap(pic);
            symbol->setSize(iSimMarkersWidth, iSimMarkersHeight);
        }
        // The label goes to the side the target is heading away from, so it stays clear of the
        // heading lines.
        const Qt::Alignment align = dx > 0 ? Qt::AlignLeft : Qt::AlignRight;
        QwtText label;
        if (bShowSimLabels)
        {
            const float angleDeg = std::atan2(x, y) * 180.0f / static_cast<float>(M_PI);
            const float r = std::sqrt(x * x + y * y);
            label = QwtText(QStringLiteral("<html><b>  Target ") + QString::number(int(t)) +
                                QStringLiteral("</b><br/>  ") +
                                QString::number(angleDeg, 'f', 1) + QStringLiteral(" ") + QChar(0x00B0) +
                                QStringLiteral("   ") + QChar(0x01C0) + QString::number(r, 'f', 1) +
                                QStringLiteral(" m\n") + QStringLiteral("<br/>  ") + QString::number(s, 'f', 1) +
                                QStringLiteral(" m/s") + QStringLiteral("</html> "),
                            QwtText::RichText);
            label.setRenderFlags(Qt::AlignLeft | Qt::AlignVCenter);
            if (bShowSimLabelBoxes)
            {
                label.setBorderPen(QPen(qSimLabelsBoxColor, iSimLabelsBoxWidth, Qt::SolidLine));
                label.setBackgroundBrush(QBrush(qSimLabelBackgroundColor));
            }
        }
        if (bShowSimHeadings)
        {
            // The end points are relative to the array centre but toPolar subtracts that centre
            // itself, so it is added back first. Otherwise it would be subtracted twice.
            auto line = [&](float ex, float ey, const QColor& c, int w) {
                QVector<QwtPointPolar> pts{toPolar(tg.afPosition[0], tg.afPosition[1]),
                                           toPolar(ex + pfArrayCenter[0], ey + pfArrayCenter[1])};
                auto* curve = new TovixPolarCurve;
                curve->setData(new TovixPlotPolarSpectrogramPainterData(pts));
                curve->setPen(QPen(c, w, Qt::SolidLine));
                curve->setZ(2.5);
                curve->attach(this);
            };
            line(hx, hy, qSimHeadingLongColor, iSimHeadingLongWidth);
            line(vx, vy, qSimHeadingVelColor, iSimHeadingVelWidth);
        }
        addPolarMarker(this, here, symbol, label, align);
    }
}

// Rebuilds all overlays from the current contacts and scene. The old markers and curves are
// deleted first, or they would pile up with each call; this includes those a caller attached
// through addPolarMarker. The intensity step runs before replot so that a new interval already
// applies to this picture. n matters only with multiplePpi.
void TovixPlotPolarSpectrogram::refreshOverlays(bool multiplePpi, int n)
{
    detachItems(TovixPolarItem::Rtti_Marker, true);
    detachItems(TovixPolarItem::Rtti_Curve, true);
    if (bShowDetMarkers)
        drawContacts();
    if (bSimulationView && bShowSimTargets)
        drawSimTargets();
    if (bAutoIntensityScale)
    {
        if (multiplePpi)
            updateAutoIntensityMultiPpi(n);
        else
            updateAutoIntensity();
    }
    replot();
}

// The frame is switched before the refresh, because the automatic scaling measures the frame that
// is selected at that moment.
void TovixPlotPolarSpectrogram::selectSpread(int i)
{
    qData->selectFrame(i);
    refreshOverlays(false, 1);
}

// ------------------------------------------------------------ shared operations

void TovixPlotPolarSpectrogram::updateColorMapScale(TovixPlotPolarSpectrogramColorMapScale* bar)
{
    if (bar == nullptr || bar->plot() == nullptr)
        return;
    const QwtInterval z = bar->plot()->intensityInterval();
    bar->setAlignment(QwtScaleDraw::LeftScale);
    // The bar takes ownership of the map it is given, so it gets a new one; passing the plot's map
    // would leave two owners deleting the same object.
    bar->setColorMap(z, new TovixPlotPolarSpectrogramColorMap);
    QwtLinearScaleEngine engine(10);
    bar->setScaleDiv(engine.divideScale(z.minValue(), z.maxValue(), 8, 5, 0.0));
    int start = 0, end = 0;
    // The border hint depends on the tick labels, so it is asked for after the new scale division
    // is set. With the old division the outer labels could be cut off.
    bar->getBorderDistHint(start, end);
    bar->setBorderDist(start, end);
}

void TovixPlotPolarSpectrogram::updateColorMapScaleAt(TovixPlotPolarSpectrogramColorMapScale** bars, int i)
{
    if (bars != nullptr && i >= 0)
        updateColorMapScale(bars[i]);
}

// For manual scaling: takes the measured data extremes as interval. With automatic scaling on it
// does nothing, since the interval is then moved by the automatic step. The bar may be null.
void TovixPlotPolarSpectrogram::applyDataIntensityRange(TovixPlotPolarSpectrogram* plot,
                                                        TovixPlotPolarSpectrogramColorMapScale* bar, bool automatic)
{
    if (automatic || plot == nullptr)
        return;
    plot->setIntensityInterval(plot->dataIntensityMin(), plot->dataIntensityMax());
    updateColorMapScale(bar);
}

// The bars are optional, as a whole or one by one, but each of the n plot pointers must be valid.
void TovixPlotPolarSpectrogram::setIntensityRange(TovixPlotPolarSpectrogram** plots,
                                                  TovixPlotPolarSpectrogramColorMapScale** bars, int min, int max,
                                                  int n)
{
    for (int i = 0; i < n; ++i)
    {
        plots[i]->setIntensityInterval(min, max);
        updateColorMapScale(bars != nullptr ? bars[i] : nullptr);
    }
}

// Works with onIntensityMinSlider to keep the minimum below the maximum: each slider limits the
// travel of the other to one step before its own value. At a maximum of 80 the minimum slider ends
// at 79, and the label shows that new limit.
void TovixPlotPolarSpectrogram::onIntensityMaxSlider(TovixPlotPolarSpectrogram** plots,
                                                     TovixPlotPolarSpectrogramColorMapScale** bars,
                                                     QSlider* minSlider, QSlider* maxSlider, QLabel* label, int n)
{
    const int max = maxSlider->value();
    setIntensityRange(plots, bars, minSlider->value(), max, n);
    minSlider->setMaximum(max - 1);
    label->setText(QString::asprintf("%d", max - 1));
}

void TovixPlotPolarSpectrogram::onIntensityMinSlider(TovixPlotPolarSpectrogram** plots,
                                                     TovixPlotPolarSpectrogramColorMapScale** bars,
                                                     QSlider* minSlider, QSlider* maxSlider, QLabel* label, int n)
{
    const int min = minSlider->value();
    setIntensityRange(plots, bars, min, maxSlider->value(), n);
    maxSlider->setMinimum(min + 1);
    label->setText(QString::asprintf("%d", min + 1));
}

// Text that is not a decimal integer reads as 0, so the slider's maximum becomes 0. Qt lowers the
// minimum too when it would lie above the new maximum. The next method does the same for the lower
// end.
void TovixPlotPolarSpectrogram::setSliderMaximumFromText(QSlider* slider, QLineEdit* edit)
{
    slider->setMaximum(edit->text().toInt(nullptr, 10));
}

void TovixPlotPolarSpectrogram::setSliderMinimumFromText(QSlider* slider, QLineEdit* edit)
{
    slider->setMinimum(edit->text().toInt(nullptr, 10));
}

void TovixPlotPolarSpectrogram::setColorMapScaleTitle(TovixPlotPolarSpectrogramColorMapScale* bar,
                                                      const QString& title)
{
    // Works on a copy of the present title so that its bold font is kept; setting a plain string
    // would lose it.
    QwtText t = bar->title();
    t.setText(title);
    bar->setTitle(t);
}

void TovixPlotPolarSpectrogram::setButtonChecked(bool on, QAbstractButton* button)
{
    button->setChecked(on);
}

bool TovixPlotPolarSpectrogram::setSettingFlag(bool on, uint8_t* setting)
{
    if (setting != nullptr)
        *setting = on ? 1 : 0;
    return on;
}

// Stores the flag in the settings and in each plot, with the member pointer choosing which flag.
// Nothing is redrawn: the overlays follow at the next refreshOverlays.
void TovixPlotPolarSpectrogram::setFlagAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n,
                                           bool TovixPlotPolarSpectrogram::*flag)
{
    setSettingFlag(on, setting);
    for (int i = 0; i < n; ++i)
        plots[i]->*flag = on;
}

void TovixPlotPolarSpectrogram::setShowDetMarkersAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots,
                                                     int n)
{
    setFlagAll(on, setting, plots, n, &TovixPlotPolarSpectrogram::bShowDetMarkers);
}

void TovixPlotPolarSpectrogram::setShowSimLabelsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots,
                                                    int n)
{
    setFlagAll(on, setting, plots, n, &TovixPlotPolarSpectrogram::bShowSimLabels);
}

void TovixPlotPolarSpectrogram::setShowSimLabelBoxesAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots,
                                                        int n)
{
    setFlagAll(on, setting, plots, n, &TovixPlotPolarSpectrogram::bShowSimLabelBoxes);
}

void TovixPlotPolarSpectrogram::setShowSimHeadingsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots,
                                                      int n)
{
    setFlagAll(on, setting, plots, n, &TovixPlotPolarSpectrogram::bShowSimHeadings);
}

void TovixPlotPolarSpectrogram::setShowSimTargetPathsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots,
                                                         int n)
{
    setFlagAll(on, setting, plots, n, &TovixPlotPolarSpectrogram::bShowSimTargetPaths);
}

void TovixPlotPolarSpectrogram::setShowSimTargetsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots,
                                                     QWidget* labels, QWidget* boxes, QWidget* headings,
                                                     QWidget* paths, int n)
{
    setFlagAll(on, setting, plots, n, &TovixPlotPolarSpectrogram::bShowSimTargets);
    // The dependent controls are only greyed out. Their flags stay as they were, so labels, boxes,
    // headings and paths come back unchanged with the targets.
    for (QWidget* w : {labels, boxes, headings, paths})
        if (w != nullptr)
            w->setEnabled(on);
}

// Measures the scale from the plot itself: two canvas points 100 pixels apart in one row are
// turned back into metres, and the difference of their x positions divided by 100 is the metres
// per pixel. Subtracting pi only flips the sign of x, which the absolute value removes.
double TovixPlotPolarSpectrogram::computeMapZoomLevel(const TovixPolarPlot* plot, double latitudeDeg)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (plot == nullptr || !std::isfinite(latitudeDeg) || std::fabs(latitudeDeg) >= 90.0)
        return nan;
    const QwtPointPolar p0 = plot->invTransform(QPointF(0, 0));
    const QwtPointPolar p1 = plot->invTransform(QPointF(100, 0));
    const float d = std::fabs(static_cast<float>(std::sin(p0.azimuth() - M_PI) * p0.radius()) -
                              static_cast<float>(std::sin(p1.azimuth() - M_PI) * p1.radius()));
    return tovixWebMapZoomLevel(d / 100.0f, latitudeDeg);
}

double tovixWebMapZoomLevel(float metresPerPixel, double latitudeDeg)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!(metresPerPixel > 0.0f) || !std::isfinite(metresPerPixel) || !std::isfinite(latitudeDeg) ||
        std::fabs(latitudeDeg) >= 90.0)
        return nan;
    // Latitudes beyond the projection's end count as its edge, so the cosine does not run towards
    // 0 and drag the logarithm down without limit.
    const double lat = std::max(-kMaxMapLatitude, std::min(kMaxMapLatitude, latitudeDeg));
    // Each halving of the metres per pixel raises the level by one. At latitude 0 and 10 m per
    // pixel the quotient is 4007501.6, its logarithm 21.93 and the level 13.93. The result is then
    // held between 0 and kMaxMapZoom.
    const float zoom = std::log2(std::cos(static_cast<float>(lat) / 360.0f * 2.0f * static_cast<float>(M_PI)) *
                                 40075016.0f / metresPerPixel) -
                       8.0f;
    return std::max(0.0, std::min(kMaxMapZoom, static_cast<double>(zoom)));
}

// Splits a long pan into several calls of the map object's panMap function, found by name at run
// time with QVariant arguments. With width 200 and dx = 250 the x steps are 100, 100 and 50. Both
// axes advance in the same round, and the loop ends when neither has a rest.
void TovixPlotPolarSpectrogram::panMapStepwise(QObject* map, int width, int height, int dx, int dy, double zoom)
{
    if (map == nullptr)
        return;
    const int hw = width / 2, hh = height / 2;
    auto pan = [map, zoom](int x, int y) {
        QMetaObject::invokeMethod(map, "panMap", Q_ARG(QVariant, QVariant(x)), Q_ARG(QVariant, QVariant(y)),
                                  Q_ARG(QVariant, QVariant(zoom)));
    };
    // Half a view at most per call; a view of width or height below 2 takes
    // the rest in one call (a step of 0 would never end).
    while (dx != 0 || dy != 0)
    {
        if (std::abs(dx) > hw && hw > 0)
        {
            const int step = dx > 0 ? hw : -hw;
            pan(step, 0);
            dx -= step;
        }
        else
        {
            pan(dx, 0);
            dx = 0;
        }
        if (std::abs(dy) > hh && hh > 0)
        {
            const int step = dy > 0 ? hh : -hh;
            pan(0, step);
            dy -= step;
        }
        else
        {
            pan(0, dy);
            dy = 0;
        }
    }
}

// Relabels entries that already exist and adds none, so the box must be filled with one entry per
// spread beforehand. Entries beyond the number of spreads keep their text.
void TovixPlotPolarSpectrogram::updateSpreadComboBox(const tTovixAlgCoreSonar* ps, QComboBox* combo,
                                                     const QString& prefix)
{
    if (ps == nullptr || combo == nullptr)
        return;
    const int spreads = ps->iNumberSpreads;
    const tTovixAlgCoreCommonInterpolation* interp =
        ps->psMchCorr != nullptr ? ps->psMchCorr->psInterpolation : nullptr;
    for (int i = 0; i < spreads && i < combo->count(); ++i)
    {
        float factor;
        // The factor comes from the interpolation's own table where that covers entry i. Otherwise
        // the spreads are spaced evenly: with limits 0.98 and 1.02 and 5 spreads, i = 2 gives 1.0.
        // A single spread takes the minimum, as spreads - 1 would be a division by zero.
        if (interp != nullptr && interp->pfSpreads != nullptr && i < interp->iNumSpreads)
            factor = interp->pfSpreads[i];
        else
            factor = spreads > 1 ? ps->fDopplerFactorMin +
                                       (ps->fDopplerFactorMax - ps->fDopplerFactorMin) * float(i) / float(spreads - 1)
                                 : ps->fDopplerFactorMin;
        const float v = TovixAlgCoreSonarDopplerFactorToSpeed(ps, factor);
        // No speed follows from a sound velocity of 0 (or one the sonar
        // itself moves at): the item says so instead of "nan".
        const QString speed = std::isfinite(v) ? QString::number(v, 'f', 2) : QStringLiteral("-");
        combo->setItemText(i, prefix + QStringLiteral("Spread No.") + QString::number(i + 1) + QStringLiteral(" [") +
                                  speed + QStringLiteral("m/s]"));
    }
}
