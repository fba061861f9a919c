/*
 * Samples one sensor grid into a Qwt spectrogram and wraps the plot so that it can lie in a
 * graphics scene. A new time fraction enters at the proxy, goes to the raster data, which copies
 * one value per sensor from the parameters, and the replot then reads that copy pixel by pixel.
 * The copy is written before a render starts and only read while the render threads run.
 */
#include "exo/medical/exo_me_msa_result_xyc.h"

#include <QFont>
#include <QPen>

#include <qwt_interval.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include "exo/medical/exo_me_msa_maths.h"
#include "exo/medical/exo_me_msa_params.h"
#include "plotter/spectrogram_threads.h"

SpectrogramDataMe::SpectrogramDataMe(const int* piInterpolation, const TovixExoMeMsaParams* pParams, int nX, int nY,
                                     int iGridType)
    : mpiInterpolation(piInterpolation), mpParams(pParams), mnX(nX), mnY(nY), miGridType(iGridType)
{
    // Sensor centres lie on whole numbers, so a row of 8 sensors spans -0.5 to 7.5 and the outer
    // cells keep their full width.
    const double L = pParams != nullptr ? pParams->miFluxScaleLimit : 50;
    setInterval(Qt::XAxis, QwtInterval(-0.5, nX - 0.5));
    setInterval(Qt::YAxis, QwtInterval(-0.5, nY - 0.5));
    setInterval(Qt::ZAxis, QwtInterval(-L, L));
    refresh();
}

void SpectrogramDataMe::refresh()
{
    // A side of zero or less gives an empty copy, for which value() passes a null pointer on.
    // Without parameters the values stay 0.
    const int n = mnX > 0 && mnY > 0 ? mnX * mnY : 0;
    mvValues.assign(static_cast<size_t>(n), 0.0);
    if (mpParams == nullptr)
        return;
    for (int k = 0; k < n; ++k)
        mvValues[static_cast<size_t>(k)] = mpParams->getSensorValue(k, mfTime, miGridType);
}

void SpectrogramDataMe::setTime(float f)
{
    // The time has to be stored first, since refresh() asks for the values at mfTime.
    mfTime = f;
    refresh();
}

void SpectrogramDataMe::initRaster(const QRectF& area, const QSize& raster)
{
    QwtRasterData::initRaster(area, raster);
    refresh();
}

double SpectrogramDataMe::value(double x, double y) const
{
    // Runs in several render threads at once, so it must not change any member. A mode other than
    // 1 counts as flat.
    const int iMode = mpiInterpolation != nullptr ? *mpiInterpolation : 0;
    return exoMeMsaFluxValue(mvValues.empty() ? nullptr : mvValues.data(), mnX, mnY, x, y, iMode == 1 ? 1 : 0);
}

Plot::Plot(const int* piInterpolation, const TovixExoMeMsaParams* pParams, int /*iLX*/, int /*iLY*/, int iNSenX,
           int iNSenY, int gridType, QWidget* pParent)
    : QwtPlot(pParent)
{
    mpSpectrogram = new QwtPlotSpectrogram();
    mpSpectrogram->setRenderThreadCount(kTovixSpectrogramRenderThreads);
    mpSpectrogram->setColorMap(new ColorMapMe());
    mpData = new SpectrogramDataMe(piInterpolation, pParams, iNSenX, iNSenY, gridType);
    // The spectrogram owns the data from here on; mpData stays as a plain pointer for setTime().
    mpSpectrogram->setData(mpData);
    mpSpectrogram->attach(this);
    const QwtInterval zInterval = mpData->interval(Qt::ZAxis);
    QwtScaleWidget* pRight = axisWidget(QwtPlot::yRight);
    QwtText title(QStringLiteral("Mag. flux in pT"));
    QFont titleFont(font().family(), 8);
    title.setFont(titleFont);
    pRight->setTitle(title);
    pRight->setColorBarEnabled(true);
    // Gets a colour map of its own, because the scale widget and the spectrogram both delete the
    // one they were given.
    pRight->setColorMap(zInterval, new ColorMapMe());
    QFont axisFont(font().family(), 8);
    axisFont.setBold(true);
    setAxisFont(QwtPlot::yRight, axisFont);
    setAxisScale(QwtPlot::yRight, zInterval.minValue(), zInterval.maxValue());
    enableAxis(QwtPlot::yRight);
    pRight->scaleDraw()->setMinimumExtent(40);
    static const char* const apcTitles[3] = {"X direction", "Y direction", "Z direction"};
    if (gridType >= 0 && gridType <= 2)
        setTitle(QString::fromLatin1(apcTitles[gridType]));
    enableAxis(QwtPlot::yLeft, false);
    enableAxis(QwtPlot::xBottom, false);
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine());
    setAxisScaleEngine(QwtPlot::yLeft, new QwtLinearScaleEngine());
    axisScaleEngine(QwtPlot::xBottom)->setAttribute(QwtScaleEngine::Floating, true);
    axisScaleEngine(QwtPlot::yLeft)->setAttribute(QwtScaleEngine::Floating, true);
    setAxisScale(QwtPlot::xBottom, -0.5, iNSenX - 0.5);
    setAxisScale(QwtPlot::yLeft, -0.5, iNSenY - 0.5);
    setMaximumSize(3000, 3000);
    setStyleSheet(QStringLiteral("background: transparent"));
    // With no margin the cells fill the canvas to its edge, which the pixel size set by the proxy
    // counts on.
    for (int a = 0; a < QwtPlot::axisCnt; ++a)
        plotLayout()->setCanvasMargin(0, a);
    plotLayout()->setAlignCanvasToScales(true);
}

void Plot::showContour(bool bOn)
{
    mpSpectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, bOn);
    replot();
}

void Plot::showSpectrogram(bool bOn)
{
    mpSpectrogram->setDisplayMode(QwtPlotSpectrogram::ImageMode, bOn);
    // Without a pen Qwt takes the colour of a contour line from the colour map, so lines stay
    // readable when the image is off.
    mpSpectrogram->setDefaultContourPen(bOn ? QPen() : QPen(Qt::NoPen));
    replot();
}

TovixExoMeMsaResultXYC::TovixExoMeMsaResultXYC(const int* piInterpolation, const TovixExoMeMsaParams* pParams,
                                               int iLX, int iLY, int iNSenX, int iNSenY, int gridType,
                                               QWidget* pParentWidget)
{
    mpPlot = new Plot(piInterpolation, pParams, iLX, iLY, iNSenX, iNSenY, gridType, pParentWidget);
    mpPlot->spectrogram()->setDisplayMode(QwtPlotSpectrogram::ImageMode, true);
    mpPlot->spectrogram()->setDefaultContourPen(QPen());
    mpPlot->replot();
    mpPlot->spectrogram()->setDisplayMode(QwtPlotSpectrogram::ContourMode, true);
    mpPlot->replot();
    setWidget(mpPlot);
    // The extra 80 pixels leave room for the colour bar: 8 sensors of 40 pixels give a width of
    // 400. performNewGridPos() shifts by half of this, so change both together.
    setMinimumSize(iLX * iNSenX + 80, iLY * iNSenY);
    setMaximumSize(iLX * iNSenX + 80, iLY * iNSenY);
}

void TovixExoMeMsaResultXYC::setTime(float f)
{
    mpPlot->data()->setTime(f);
    mpPlot->replot();
}

void TovixExoMeMsaResultXYC::mousePressEvent(QGraphicsSceneMouseEvent* mouseEvent)
{
    // Calls the plain item handler instead of the proxy's, so the press does not reach the
    // embedded plot.
    QGraphicsItem::mousePressEvent(mouseEvent);
}
