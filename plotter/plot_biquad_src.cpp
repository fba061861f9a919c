/*
 * Computes and draws the frequency response of a cascade of second-order sections. The constructor
 * sets up grid, axes, curves and text markers and ends with a first updatePlot, so the plot is
 * filled before it is shown. updatePlot reads the caller's coefficient tables afresh, adds up
 * level and phase of the sections at each grid frequency, derives the group delay from the phase
 * and hands the results to the two curves. Since just the pointers to the tables are kept, the
 * tables must outlive the last update, and a change in them shows after the next updatePlot.
 */
#include "plotter/plot_biquad_src.h"

#include <QPen>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

#include <vector>

#include "plotter/biquad_response.h"

namespace
{

// Group delay is -dphase / domega with omega = 2 pi f, times 1000 for milliseconds. A phase drop
// of 0.01 rad over 3 Hz gives -0.01 / 3 * -159.15 = 0.53 ms.
const double kMsPerRadianPerHz = -159.1549430918954;  // -1000 / (2 pi)

QwtText boldText(const QString& qText, int iPointSize, const QColor& qColor)
{
    QwtText t(qText);
    QFont qFont(QStringLiteral("Helvetica"), iPointSize);
    qFont.setWeight(75);
    t.setFont(qFont);
    t.setColor(qColor);
    return t;
}

}  // namespace

PlotBiQuadSrc::PlotBiQuadSrc(float fSampleRate, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator, int iNumSections,
                             QWidget* pParent)
    : QwtPlot(pParent),
      m_fSampleRate(fSampleRate),
      m_ppfNumerator(ppfNumerator),
      m_ppfDenominator(ppfDenominator),
      m_iNumSections(iNumSections)
{
    setAutoReplot(false);
    setCanvasBackground(QBrush(Qt::darkBlue));

    auto* pGrid = new QwtPlotGrid;
    pGrid->enableXMin(true);
    pGrid->setMajorPen(QPen(Qt::white, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    pGrid->setMinorPen(QPen(Qt::gray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    pGrid->attach(this);

    enableAxis(QwtPlot::yRight);
    setAxisTitle(QwtPlot::xBottom, boldText(tr("Frequency in Hz"), 9, Qt::black));
    setAxisTitle(QwtPlot::yLeft, boldText(tr("Amplitude in dB"), 9, Qt::black));
    setAxisTitle(QwtPlot::yRight, boldText(tr("Group delay in ms"), 9, Qt::black));

    setAxisMaxMajor(QwtPlot::xBottom, 6);
    setAxisMaxMinor(QwtPlot::xBottom, 10);
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine(10));
    setAxisScale(QwtPlot::xBottom, 0.0, 0.5 * fSampleRate);

    m_pMagnitude = new QwtPlotCurve(tr("Amplitude"));
    m_pMagnitude->setPen(QPen(Qt::yellow));
    m_pMagnitude->setRenderHint(QwtPlotItem::RenderAntialiased);
    m_pMagnitude->setYAxis(QwtPlot::yLeft);
    m_pMagnitude->attach(this);
    m_pGroupDelay = new QwtPlotCurve(tr("Phase"));
    m_pGroupDelay->setPen(QPen(Qt::cyan));
    m_pGroupDelay->setRenderHint(QwtPlotItem::RenderAntialiased);
    m_pGroupDelay->setYAxis(QwtPlot::yRight);
    m_pGroupDelay->attach(this);

    m_pGroupDelayMarker = new QwtPlotMarker;
    m_pGroupDelayMarker->setValue(0.0, 0.0);
    m_pGroupDelayMarker->setLineStyle(QwtPlotMarker::VLine);
    m_pGroupDelayMarker->setLinePen(QPen(Qt::green, 0, Qt::NoPen));
    m_pGroupDelayMarker->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pGroupDelayMarker->attach(this);
    m_pMaximumMarker = new QwtPlotMarker;
    m_pMaximumMarker->setValue(0.0, 0.0);
    m_pMaximumMarker->setLineStyle(QwtPlotMarker::HLine);
    m_pMaximumMarker->setLinePen(QPen(QColor(200, 150, 0, 255), 0, Qt::NoPen));
    m_pMaximumMarker->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pMaximumMarker->attach(this);

    updatePlot();
    setAutoReplot(true);
    setToolTip(tr("Double click on the plot to set its properties"));
}

void PlotBiQuadSrc::updatePlot()
{
    const bool bAutoReplot = autoReplot();
    setAutoReplot(false);

    const int n = kNumPoints;
    const double fs = m_fSampleRate;
    // n points span n - 1 steps, so that the last one lies on fs / 2: at 48000 Hz the step is
    // 24000 / 7999, about 3 Hz.
    const double dStep = 0.5 * fs / (n - 1);
    // Without usable tables no section is read and the level stays at 0 dB.
    const int iSections =
        (m_ppfNumerator != nullptr && m_ppfDenominator != nullptr && m_iNumSections > 0) ? m_iNumSections : 0;
    std::vector<double> freq(n), level(n, 0.0), phase(n, 0.0), gd(n, 0.0);
    for (int i = 0; i < n; ++i)
    {
        freq[i] = i * dStep;
        const double dOmega = fs > 0.0 ? 2.0 * M_PI * freq[i] / fs : 0.0;
        for (int k = 0; k < iSections; ++k)
        {
            const T_FLOAT* b = m_ppfNumerator[k];
            const T_FLOAT* a = m_ppfDenominator[k];
            // The converters add their denominator terms.
            const TovixSectionResponse r = tovixSectionResponse(b[0], b[1], b[2], a[0], a[1], -1.0, dOmega);
            // The sections run in series, so their gains multiply; levels in dB and phases
            // therefore add.
            level[i] += tovixSectionLevel(r.dMagnitude);
            phase[i] += r.dPhase;
        }
    }

    double dMaxLevel = -1000.0, dMaxFreq = 10.0, dMaxPhase = -1000.0;
    for (int i = 0; i < n; ++i)
    {
        // The strict comparison keeps the first of equal maxima, so a flat response is marked at 0
        // Hz.
        if (level[i] > dMaxLevel)
        {
            dMaxLevel = level[i];
            dMaxFreq = freq[i];
        }
        if (phase[i] > dMaxPhase)
            dMaxPhase = phase[i];
    }

    // Group delay from forward differences of the phase; below -90 dB the
    // last valid difference is kept.
    double d = 0.0;
    for (int i = 0; i + 1 < n; ++i)
    {
        if (level[i + 1] > -90.0 && level[i] > -90.0)
            d = phase[i + 1] - phase[i];
        while (d > 3.14)
            d -= M_PI;
        while (d < -3.14)
            d += M_PI;
        gd[i + 1] = d / dStep * kMsPerRadianPerHz;
    }
    // The differences fill gd[1] onwards; the first point has no predecessor and takes its
    // neighbour's value.
    gd[0] = gd[1];

    m_pMaximumMarker->setValue(dMaxFreq, dMaxLevel);
    m_pMaximumMarker->setLabel(boldText(tr("Magnitude response (downsampling)"), 10, Qt::yellow));
    m_pGroupDelayMarker->setValue(11.0, dMaxPhase);
    m_pGroupDelayMarker->setLabel(boldText(tr("Group delay (downsampling)"), 10, Qt::cyan));

    // setSamples copies the arrays, so the local vectors may go out of scope.
    m_pMagnitude->setSamples(freq.data(), level.data(), n);
    m_pGroupDelay->setSamples(freq.data(), gd.data(), n);

    // Restores the caller's state, which is off during the constructor, and draws once explicitly
    // in either case.
    setAutoReplot(bAutoReplot);
    replot();
}
