/*
 * Draws a fixed number of curves and computes filter responses and DFT magnitudes to show in them.
 * All curves share the two work vectors m_x and m_y: the showData methods fill them and end in
 * showCurve, which copies them into one curve, so the vectors are free for the next curve at once.
 * The response methods build their results in local buffers and hand them to showDataLinear,
 * whereas computeAbsDFT only leaves its result in the work vectors. The getters and the export
 * that work per curve read the copy held by the curve, not the work vectors.
 */
#include "plotter/static_plot_vector.h"

#include <QBrush>
#include <QPen>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>

#include "core/common/biquad.h"
#include "core/common/equalizer_peak.h"
#include "core/runtime/datafile.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "plotter/biquad_response.h"

namespace
{

// A phase that falls by 0.0062832 rad per Hz gives 1 ms. The phase must be in radians and the grid
// in Hz.
const double kVectorMsPerRadianPerHz = -159.1549430918954;  // -1000 / (2 pi): group delay in ms from dphi/df

QFont labelFont()
{
    QFont qFont(QStringLiteral("Helvetica"), 9);
    qFont.setWeight(75);
    return qFont;
}

// Group delay in ms from the summed phase on the grid f: backward
// differences where both levels lie above -90 dB (else the last valid
// difference is kept), wrapped into [-pi, pi] by steps of pi.
std::vector<float> groupDelay(const std::vector<double>& phase, const std::vector<double>& level,
                              const double* pdFreq, int n)
{
    std::vector<float> gd(static_cast<size_t>(n), 0.0f);
    double d = 0.0;
    for (int i = 1; i < n; ++i)
    {
        // Very low levels make the phase meaningless, so d keeps its last value there. The
        // difference is held, not the delay, so on an uneven grid the result still changes with
        // df.
        if (level[i] > -90.0 && level[i - 1] > -90.0)
            d = phase[i] - phase[i - 1];
        while (d > M_PI)
            d -= M_PI;
        while (d < -M_PI)
            d += M_PI;
        const double df = pdFreq[i] - pdFreq[i - 1];
        // Two equal grid frequencies give 0 instead of a division by zero.
        gd[i] = df != 0.0 ? static_cast<float>(d / df * kVectorMsPerRadianPerHz) : 0.0f;
    }
    // The first point has no predecessor and takes the value of the second. A single point keeps
    // the 0 it was created with.
    if (n > 1)
        gd[0] = gd[1];
    return gd;
}

}  // namespace

// Negative counts become 0 before the vectors are sized. Members are initialised in declaration
// order, so m_iDataSize has to be declared ahead of m_x and m_y.
TovixStaticPlotVector::TovixStaticPlotVector(QWidget* pParent, float fXmin, float fXmax, int iDataSize,
                                             int iNumCurves, int iMarkersPerCurve, bool bRightYAxis, bool bAutoScale)
    : TovixStaticPlot(pParent, fXmin, fXmax),
      m_iNumCurves(std::max(iNumCurves, 0)),
      m_iDataSize(std::max(iDataSize, 0)),
      m_iMarkersPerCurve(std::max(iMarkersPerCurve, 0)),
      m_bAutoScale(bAutoScale),
      m_x(static_cast<size_t>(m_iDataSize), 0.0),
      m_y(static_cast<size_t>(m_iDataSize), 0.0)
{
    setXDataVector(fXmin, fXmax, 0, 0);
    // Attaching an item would otherwise trigger a redraw each time. Automatic replot is switched
    // on again at the end, and from then on a changed curve or marker redraws the plot without an
    // explicit call.
    setAutoReplot(false);

    setCanvasBackground(QBrush(Qt::white));
    m_pGrid->enableXMin(true);
    QPen qMajor(Qt::lightGray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    QPen qMinor(Qt::gray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    m_pGrid->setMajorPen(qMajor);
    m_pGrid->setMinorPen(qMinor);

    if (bRightYAxis)
        enableAxis(QwtPlot::yRight);

    setAxisMaxMajor(QwtPlot::xBottom, 6);
    setAxisMaxMinor(QwtPlot::xBottom, 10);
    setXAxisScale(0, 0);
    setXLimits(fXmin, fXmax, 0);

    for (int i = 0; i < m_iNumCurves; ++i)
    {
        auto* pCurve = new QwtPlotCurve(QStringLiteral("curve%1").arg(i));
        pCurve->setRenderHint(QwtPlotItem::RenderAntialiased);
        pCurve->setYAxis(QwtPlot::yLeft);
        pCurve->attach(this);
        m_curves.append(pCurve);

        // The entries of m_dataLabels and m_additionalLabels run parallel to m_curves, so one
        // curve index addresses all three lists.
        auto* pLabel = new QwtPlotMarker;
        pLabel->setValue(0.0, 0.0);
        pLabel->setLabelAlignment(Qt::AlignLeft);
        pLabel->attach(this);
        m_dataLabels.append(pLabel);
        auto* pAdditional = new QwtPlotMarker;
        pAdditional->setValue(0.0, 0.0);
        pAdditional->setLabelAlignment(Qt::AlignLeft);
        pAdditional->attach(this);
        m_additionalLabels.append(pAdditional);

        const QColor qColor = getDefaultColor(i);
        pCurve->setPen(QPen(qColor));
        pCurve->setBrush(QBrush(qColor, Qt::NoBrush));
        pCurve->setBaseline(0.0);
        // The point markers lie in one flat list, curve by curve: with 2 per curve, entries 2 and
        // 3 belong to curve 1. They stay hidden until SetDataMarker places them.
        for (int k = 0; k < m_iMarkersPerCurve; ++k)
        {
            auto* pMarker = new QwtPlotMarker;
            pMarker->setSymbol(new QwtSymbol(QwtSymbol::DTriangle, QBrush(qColor), QPen(qColor), QSize(7, 7)));
            pMarker->setValue(0.0, 0.0);
            pMarker->attach(this);
            pMarker->hide();
            m_pointMarkers.append(pMarker);
        }
    }
    setAutoReplot(true);
}

// Curves and markers are attached to the plot, and Qwt by default deletes attached items with it,
// so nothing has to be deleted here.
TovixStaticPlotVector::~TovixStaticPlotVector() = default;

// ------------------------------------------------------------ helpers

void TovixStaticPlotVector::fillX(const T_FLOAT* xdata, int iLength)
{
    // Without x data the grid already in m_x stays in use, whether it came from setXDataVector or
    // from an earlier call.
    if (xdata == nullptr)
        return;
    for (int i = 0; i < iLength; ++i)
        m_x[i] = xdata[i];
}

void TovixStaticPlotVector::zeroFrom(int iFirst)
{
    // Clears what an earlier, longer curve left in the shared vector, since showCurve by default
    // passes on the full data size.
    for (int i = std::max(iFirst, 0); i < m_iDataSize; ++i)
        m_y[i] = 0.0;
}

// ------------------------------------------------------------ showing data

void TovixStaticPlotVector::showDataLinear(T_INT iCurve, T_FLOAT* ydata, T_FLOAT* xdata, T_FLOAT fOffSet,
                                           T_FLOAT fGain, T_INT iLength)
{
    // A length of 0, a negative one or one above the data size means the full data size: with 512
    // points, both 0 and 600 give 512. The source arrays must hold that many values.
    int iL = (iLength <= 0 || iLength > m_iDataSize) ? m_iDataSize : iLength;
    fillX(xdata, iL);
    // Null y data gives a flat line at 0 over the whole length, without the offset.
    if (ydata == nullptr)
        iL = 0;
    for (int i = 0; i < iL; ++i)
        m_y[i] = fGain * ydata[i] + fOffSet;
    zeroFrom(iL);
    showCurve(iCurve);
}

void TovixStaticPlotVector::showDataLinearReversed(T_INT iCurve, T_FLOAT* ydata, T_FLOAT* xdata, T_FLOAT fOffSet,
                                                   T_FLOAT fGain, T_INT iLength)
{
    // The first L values of the source, last one first: only L values are
    // read, so a source of L values is enough.
    int iL = (iLength <= 0 || iLength > m_iDataSize) ? m_iDataSize : iLength;
    fillX(xdata, iL);
    if (ydata == nullptr)
        iL = 0;
    // With a length of 4 the points come from source indices 3, 2, 1, 0. The x values are not
    // reversed.
    for (int i = 0; i < iL; ++i)
        m_y[i] = fGain * ydata[iL - 1 - i] + fOffSet;
    zeroFrom(iL);
    showCurve(iCurve);
}

void TovixStaticPlotVector::showDataDB(T_INT iCurve, T_FLOAT* ydata, T_FLOAT* xdata, T_FLOAT fOffSet, T_FLOAT fGain,
                                       T_INT iLength)
{
    const int iL = (iLength <= 0 || iLength > m_iDataSize) ? m_iDataSize : iLength;
    fillX(xdata, iL);
    for (int i = 0; i < iL; ++i)
    {
        // Null y data converts what m_y already holds, for instance the result of computeAbsDFT.
        // This happens in place, so a second such call would convert dB values again. The small
        // addend turns an input of 0 into -300 dB instead of minus infinity.
        const T_FLOAT fValue = (ydata != nullptr ? ydata[i] : static_cast<T_FLOAT>(m_y[i])) + 1e-15f;
        // The gain scales the dB value and not the input, so 0.5 turns 20 log10 into 10 log10.
        m_y[i] = 20.0f * std::log10(fValue) * fGain + fOffSet;
    }
    zeroFrom(iL);
    showCurve(iCurve);
}

// Three curve points form one bar, so 30 points show 10 bars and ydata needs a third of the
// length. The x positions are computed here and overwrite m_x, so a later linear curve needs its
// own x data or a new setXDataVector.
void TovixStaticPlotVector::showDataBar(T_INT iCurve, T_FLOAT* ydata, T_FLOAT* xdata, T_FLOAT fOffSet, T_FLOAT fGain,
                                        T_INT iLength, T_BOOL bFlagPlotInDB)
{
    (void)xdata;
    const int iL = (iLength <= 0 || iLength > m_iDataSize) ? m_iDataSize : iLength;
    const T_FLOAT fWidth = 0.75f / static_cast<T_FLOAT>(std::max(m_iNumCurves, 1));
    const T_FLOAT fStep = 0.75f * fWidth;
    // Spreads the curves evenly around the whole number. Two curves give a width of 0.375 and a
    // step of 0.28125, hence shifts of -0.140625 and +0.140625. As the step is three quarters of
    // the width, neighbouring bars overlap by a quarter.
    const double dShift = iCurve * fStep - (m_iNumCurves - 1) * 0.5 * fStep;
    for (int i = 0; i < iL && ydata != nullptr; ++i)
    {
        const int n = i / 3;
        double dX = 0.0;
        T_FLOAT fY = 0.0f;
        // The first two points lie on the base line, at the cell border and at the left edge of
        // the bar. The third carries the height at the right edge, and the step style draws that
        // height back to the left edge.
        switch (i % 3)
        {
        case 0:
            dX = n - 0.5;
            break;
        case 1:
            dX = n - fWidth / 2;
            break;
        default:
            dX = n + fWidth / 2;
            fY = bFlagPlotInDB ? 20.0f * std::log10(ydata[n]) : ydata[n];
            break;
        }
        m_x[i] = dX + dShift;
        m_y[i] = fGain * fY + fOffSet;
    }
    QwtPlotCurve* pCurve = m_curves[iCurve];
    pCurve->setStyle(QwtPlotCurve::Steps);
    pCurve->setBrush(QBrush(pCurve->pen().color(), Qt::SolidPattern));
    // Bars are centred around whole numbers, so half a unit more on both sides leaves room for the
    // outer ones.
    setXLimits(m_fXmin - 0.5f, m_fXmax + 0.5f, 0);
    showCurve(iCurve);
}

// ------------------------------------------------------------ labels, styles

void TovixStaticPlotVector::setDataLabel(T_INT iCurve, QString sLabel)
{
    QwtText qText(sLabel);
    qText.setFont(labelFont());
    // The colour is taken from the curve now. setDataColor does not touch the label, so it should
    // be called before this method.
    qText.setColor(m_curves[iCurve]->pen().color());
    m_dataLabels[iCurve]->setLabel(qText);
}

void TovixStaticPlotVector::setAdditionalDataLabel(T_INT iCurve, QString sLabel, QColor sDataLabelColor,
                                                   T_FLOAT fXPos, T_FLOAT fYPos)
{
    QwtText qText(sLabel);
    qText.setFont(labelFont());
    qText.setColor(sDataLabelColor);
    QwtPlotMarker* pMarker = m_additionalLabels[iCurve];
    pMarker->setLabel(qText);
    pMarker->setSymbol(
        new QwtSymbol(QwtSymbol::Diamond, QBrush(sDataLabelColor), QPen(sDataLabelColor), QSize(7, 7)));
    pMarker->setValue(fXPos, fYPos);
}

void TovixStaticPlotVector::setAdditionalDataVisible(T_INT iCurve, T_BOOL bVisible)
{
    m_additionalLabels[iCurve]->setVisible(bVisible != 0);
}

void TovixStaticPlotVector::setDataLabelPosition(T_INT iCurve, T_FLOAT fXPos, T_FLOAT fYPos)
{
    // With a curve index the position is absolute. With -1 all labels are stacked near the right
    // end of the x axis, and fXPos and fYPos are offsets to that arrangement.
    if (iCurve != -1)
    {
        m_dataLabels[iCurve]->setValue(fXPos, fYPos);
        return;
    }
    const float fYmax = getYmax(0);
    const float fYmin = getYmin(0);
    // Every label gets an equal slice of the y range and sits a tenth of a slice below its top.
    // For a range of 0 to 100 and 4 curves the heights are 97.5, 72.5, 47.5 and 22.5.
    const double dHeight = (fYmax - fYmin) / static_cast<double>(std::max(m_iNumCurves, 1));
    const double dX = 0.95 * axisScaleDiv(QwtPlot::xBottom).upperBound() + fXPos;
    for (int i = 0; i < m_iNumCurves; ++i)
        m_dataLabels[i]->setValue(dX, getYmax(0) + fYPos - (i + 0.1) * dHeight);
}

void TovixStaticPlotVector::setDataColor(T_INT iCurve, QColor qCurveColor, T_INT iLineStyle, T_INT iAreaStyle,
                                         T_FLOAT fBaseLine)
{
    // The pen is built anew, so a width set earlier with setLinieWidth is replaced by the default
    // width. Symbols set by setDataMarker keep their old colour.
    QPen qPen(qCurveColor);
    if (iLineStyle != 0)
        qPen.setDashPattern(QVector<qreal>{10, 10});
    Qt::BrushStyle eStyle = Qt::NoBrush;
    if (iAreaStyle == 1)
        eStyle = Qt::FDiagPattern;
    else if (iAreaStyle == 2)
        eStyle = Qt::BDiagPattern;
    QwtPlotCurve* pCurve = m_curves[iCurve];
    pCurve->setPen(qPen);
    pCurve->setBrush(QBrush(qCurveColor, eStyle));
    pCurve->setBaseline(fBaseLine);
}

// Places a single point marker and takes y before x, while the marker itself wants x first. Not to
// be confused with setDataMarker, which differs in the first letter and gives the curve a symbol
// at its samples.
void TovixStaticPlotVector::SetDataMarker(T_INT iCurve, T_INT iDataMarker, T_FLOAT fYDataPoint, T_FLOAT fXDataPoint)
{
    QwtPlotMarker* pMarker = pointMarker(iCurve, iDataMarker);
    pMarker->setValue(fXDataPoint, fYDataPoint);
    pMarker->show();
}

void TovixStaticPlotVector::setLinieWidth(T_INT iCurve, T_INT iWidth)
{
    QwtPlotCurve* pCurve = m_curves[iCurve];
    // Only the colour is carried over to the new pen, so a dash pattern from setDataColor becomes
    // a solid line.
    pCurve->setPen(QPen(pCurve->pen().color(), iWidth));
}

void TovixStaticPlotVector::setDataMarker(T_INT iCurve, QwtSymbol::Style markerStyle, T_INT iMarkerWidth,
                                          T_INT iMarkerHeihgt)
{
    QwtPlotCurve* pCurve = m_curves[iCurve];
    // Takes the pen colour at the time of the call, so the curve colour should be set first.
    const QColor qColor = pCurve->pen().color();
    pCurve->setSymbol(new QwtSymbol(markerStyle, QBrush(qColor), QPen(qColor), QSize(iMarkerWidth, iMarkerHeihgt)));
}

void TovixStaticPlotVector::setDataVisible(T_INT iCurve, T_BOOL bVisible)
{
    m_curves[iCurve]->setVisible(bVisible != 0);
    // The label follows its curve. The additional label and the point markers keep their own
    // visibility.
    m_dataLabels[iCurve]->setVisible(bVisible != 0);
}

T_BOOL TovixStaticPlotVector::curveIsVisible(T_INT iCurve)
{
    return m_curves[iCurve]->isVisible() ? 1 : 0;
}

// ------------------------------------------------------------ grid and data

void TovixStaticPlotVector::setXDataVector(T_FLOAT fMin, T_FLOAT fMax, T_INT iMode, T_INT iLength)
{
    // An empty vector has no last element, which the filling of the tail below reads.
    if (m_iDataSize == 0)
        return;
    const int iL = (iLength <= 0 || iLength > m_iDataSize) ? m_iDataSize : iLength;
    // Mode 0 gives a linear grid and mode 1 a logarithmic one. Another mode leaves the first
    // points as they are and only resets the tail and the axes.
    if (iMode == 0)
    {
        // The grid stops one step short of fMax: 4 points from 0 to 8 are 0, 2, 4 and 6.
        // computeAbsDFT relies on this spacing for its bin frequencies.
        for (int i = 0; i < iL; ++i)
            m_x[i] = static_cast<double>(i) / iL * (static_cast<double>(fMax) - fMin) + fMin;
    }
    else if (iMode == 1)
    {
        // The addend keeps the logarithm finite when fMin is 0. fMax has none and must be greater
        // than 0.
        const float fLo = std::log10(fMin + 1e-15f);
        const float fHi = std::log10(fMax);
        for (int i = 0; i < iL; ++i)
            m_x[i] = std::pow(10.0f, static_cast<float>(i) / iL * (fHi - fLo) + fLo);
    }
    // Unused points all collapse onto one x value, which for a positive grid lies to its right:
    // after a last point of 6 they sit at 7.2.
    for (int i = iL; i < m_iDataSize; ++i)
        m_x[i] = 1.2 * m_x[iL - 1];
    // With automatic scaling on, this replaces fixed axis limits set earlier. The constructor
    // therefore sets its x limits after the call.
    setAxisAutoScale(QwtPlot::xBottom, m_bAutoScale);
    setAxisAutoScale(QwtPlot::yLeft, m_bAutoScale);
    setAxisAutoScale(QwtPlot::yRight, m_bAutoScale);
}

void TovixStaticPlotVector::setYAxis(T_INT iCurve, T_INT iAxes)
{
    m_curves[iCurve]->setYAxis(iAxes);
}

void TovixStaticPlotVector::setYDataSample(T_FLOAT fValue, T_INT iIndex)
{
    // An index out of range is ignored. The new value appears in a curve only after showCurve.
    if (iIndex >= 0 && iIndex < m_iDataSize)
        m_y[iIndex] = fValue;
}

float TovixStaticPlotVector::getXData(int index)
{
    // Reads the work vector and not a curve. The index is not checked and must lie between 0 and
    // the data size minus 1, likewise in getYData.
    return static_cast<float>(m_x[index]);
}

float TovixStaticPlotVector::getYData(int index)
{
    return static_cast<float>(m_y[index]);
}

float TovixStaticPlotVector::getXDataOfCurve(int iCurve, int index)
{
    const QwtPlotCurve* pCurve = m_curves[iCurve];
    // A curve may hold fewer points than the data size, since showCurve accepts a smaller count.
    // An index beyond them gives 0.
    if (index < 0 || static_cast<size_t>(index) >= pCurve->dataSize())
        return 0.0f;
    return static_cast<float>(pCurve->sample(index).x());
}

float TovixStaticPlotVector::getYDataOfCurve(int iCurve, int index)
{
    const QwtPlotCurve* pCurve = m_curves[iCurve];
    if (index < 0 || static_cast<size_t>(index) >= pCurve->dataSize())
        return 0.0f;
    return static_cast<float>(pCurve->sample(index).y());
}

int TovixStaticPlotVector::getDataSize()
{
    return m_iDataSize;
}

int TovixStaticPlotVector::getNumberOfCurves()
{
    return m_iNumCurves;
}

QColor TovixStaticPlotVector::getDefaultColor(int iColorIndex)
{
    // Index 0 and indices from 7 on fall to the default colour, so curves 0 and 7 start out alike.
    switch (iColorIndex)
    {
    case 1:
        return Qt::darkCyan;
    case 2:
        return Qt::darkMagenta;
    case 3:
        return Qt::green;
    case 4:
        return Qt::red;
    case 5:
        return Qt::darkGray;
    case 6:
        return Qt::magenta;
    default:
        return Qt::darkBlue;
    }
}

void TovixStaticPlotVector::showCurve(T_INT iCurve, double* pdYDataIn, double* pdXDataIn, T_INT iSizeIn)
{
    const double* pdX = pdXDataIn != nullptr ? pdXDataIn : m_x.data();
    const double* pdY = pdYDataIn != nullptr ? pdYDataIn : m_y.data();
    // A negative size means the data size, while 0 empties the curve. If both arrays come from the
    // caller the size is not limited, and they must hold that many values.
    int iSize = iSizeIn < 0 ? m_iDataSize : iSizeIn;
    // The plot's own vectors hold data-size values.
    if ((pdXDataIn == nullptr || pdYDataIn == nullptr) && iSize > m_iDataSize)
        iSize = m_iDataSize;
    // This overload copies the samples. That lets all curves share m_x and m_y and lets callers
    // pass short-lived buffers.
    m_curves[iCurve]->setSamples(pdX, pdY, iSize);
}

// ------------------------------------------------------------ responses

void TovixStaticPlotVector::computeBiquadFreqResponse(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iFlagXlog,
                                                      T_INT iCurve, T_INT bShowOnlyMagnitude, T_INT iFlagPhaseGrDelay)
{
    if (psBiquad == nullptr || m_iDataSize == 0)
        return;
    const double fs = psBiquad->fSampleRate;
    // The grid runs up to half the sample rate and replaces m_x. iFlagXlog is passed on as the
    // grid mode and below also selects the value shown: 0 is linear magnitude, 1 is level in dB.
    setXDataVector(m_fXmin, static_cast<T_FLOAT>(0.5 * fs), iFlagXlog, 0);

    // The editing tables belong to this (the builder's) thread.
    const int iSections = psBiquad->ppfBiquadNumerator != nullptr && psBiquad->ppfBiquadDenominator != nullptr
                              ? std::max<int>(psBiquad->iNumBiquads, 0)
                              : 0;
    const int n = m_iDataSize;
    // The start values are those of a filter without sections, magnitude 1 at 0 dB and phase 0, so
    // missing tables or a count of 0 draw a neutral response.
    std::vector<double> magnitude(static_cast<size_t>(n), 1.0), level(static_cast<size_t>(n), 0.0),
        phase(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
    {
        // Converts Hz to radians per sample: a quarter of the sample rate gives pi / 2.
        const double dOmega = 2.0 * M_PI * m_x[i] / fs;
        for (int k = 0; k < iSections; ++k)
        {
            const T_FLOAT* pfB = psBiquad->ppfBiquadNumerator[k];
            const T_FLOAT* pfA = psBiquad->ppfBiquadDenominator[k];
            const TovixSectionResponse r = tovixSectionResponse(pfB[0], pfB[1], pfB[2], pfA[0], pfA[1], 1.0, dOmega);
            // The sections are in series, so magnitudes multiply while levels and phases add. The
            // summed phase can exceed pi, which groupDelay copes with by wrapping the differences.
            magnitude[i] *= r.dMagnitude;
            level[i] += tovixSectionLevel(r.dMagnitude);
            phase[i] += r.dPhase;
        }
    }
    const std::vector<float> gd = groupDelay(phase, level, m_x.data(), n);

    // Holds data-size values, the most showDataLinear can read. As that method copies them, the
    // buffer can be reused for the phase.
    std::vector<float> shown(static_cast<size_t>(n));
    setYAxis(iCurve, QwtPlot::yLeft);
    if (iFlagXlog == 0 || iFlagXlog == 1)
    {
        for (int i = 0; i < n; ++i)
            shown[i] = static_cast<float>(iFlagXlog == 0 ? magnitude[i] : level[i]);
        showDataLinear(iCurve, shown.data());
    }
    // The second quantity goes into the next curve on the right axis and is left out when iCurve
    // is the last one. Flag 0 shows the group delay in ms, flag 1 the phase in radians.
    if (bShowOnlyMagnitude == 0 && iCurve + 1 < m_iNumCurves)
    {
        setYAxis(iCurve + 1, QwtPlot::yRight);
        if (iFlagPhaseGrDelay == 0)
            showDataLinear(iCurve + 1, const_cast<float*>(gd.data()));
        else if (iFlagPhaseGrDelay == 1)
        {
            for (int i = 0; i < n; ++i)
                shown[i] = static_cast<float>(phase[i]);
            showDataLinear(iCurve + 1, shown.data());
        }
    }
}

void TovixStaticPlotVector::computePeakfilterFreqResponse(tTovixAlgCoreCommonEqualizerPeak* psPeakEq,
                                                          T_INT iChannel)
{
    // Curve 0 receives the level and curve 1 the phase, so at least two curves are needed.
    if (psPeakEq == nullptr || iChannel < 0 || iChannel >= psPeakEq->iNumChannels || m_iDataSize == 0 ||
        m_iNumCurves < 2)
        return;
    const int n = m_iDataSize;
    const float fs = psPeakEq->fSampleRate;
    std::vector<float> freq(static_cast<size_t>(n));
    const float fFirst = 10.0f, fLast = 0.5f * fs;
    // Unlike the grid of setXDataVector, this one includes its end point. With a sample rate of
    // 32000 and 3 points it is 10, 400 and 16000 Hz. With one point the loop does not run, so n -
    // 1 is never a divisor of 0.
    freq[0] = fFirst;
    for (int i = 1; i < n; ++i)
        freq[i] = std::exp(static_cast<float>(i) * (std::log(fLast) - std::log(fFirst)) / static_cast<float>(n - 1) +
                           std::log(fFirst));

    // First-order stages as sections with b2 = a2 = 0; denominators 1 + a z^-1 ...
    struct Stage
    {
        double b0, b1, b2, a1, a2;
    };
    std::vector<Stage> stages;
    const int c = iChannel;
    if (psPeakEq->pbLowShelvActivation[c] != 0)
    {
        // This is 1 + K(1 + a)(1 + z^-1) / (1 + a z^-1): gain 1 + 2K at 0 Hz and 1 at half the
        // sample rate. K = 0.5 doubles the low end, about 6 dB, and K = 0 is flat.
        const double K = psPeakEq->pfLowShelvGain[c], a = psPeakEq->pfLowShelvAlpha[c];
        stages.push_back(Stage{1.0 + K + K * a, K * a + a + K, 0.0, a, 0.0});
    }
    for (int k = 0; k < psPeakEq->piNumPeakFilters[c]; ++k)
    {
        // A filter switched off adds no stage. With no stage at all the loops below give 0 dB and
        // phase 0 throughout.
        if (psPeakEq->ppbPeakFiltActivation[c][k] == 0)
            continue;
        const double K = psPeakEq->ppfPeakFiltGain[c][k], al = psPeakEq->ppfPeakFiltAlpha[c][k],
                     be = psPeakEq->ppfPeakFiltBeta[c][k];
        // Numerator and denominator have equal sums at 0 Hz and at half the sample rate, so the
        // gain is 1 at both ends and the filter acts only in between.
        stages.push_back(Stage{1.0 + K + K * al, be, -(K * al + al + K), be, -al});
    }
    if (psPeakEq->pbHighShelvActivation[c] != 0)
    {
        const double K = psPeakEq->pfHighShelvGain[c], a = psPeakEq->pfHighShelvAlpha[c];
        // The mirror image of the low shelf: gain 1 at 0 Hz and 1 + 2K at half the sample rate.
        stages.push_back(Stage{1.0 + K - K * a, K * a + a - K, 0.0, a, 0.0});
    }

    std::vector<float> level(static_cast<size_t>(n), 0.0f), phase(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const double dOmega = 2.0 * M_PI * freq[i] / fs;
        double dLevel = 0.0, dPhase = 0.0;
        for (const Stage& s : stages)
        {
            const TovixSectionResponse r = tovixSectionResponse(s.b0, s.b1, s.b2, s.a1, s.a2, 1.0, dOmega);
            dLevel += tovixSectionLevel(r.dMagnitude);
            dPhase += r.dPhase;
        }
        level[i] = static_cast<float>(dLevel);
        // The phase is shown in degrees here, while computeBiquadFreqResponse shows radians.
        phase[i] = static_cast<float>(dPhase / M_PI * 180.0);
    }
    setYAxis(0, QwtPlot::yLeft);
    // Passing freq also overwrites m_x, so the work grid afterwards is this logarithmic one.
    showDataLinear(0, level.data(), freq.data());
    setYAxis(1, QwtPlot::yRight);
    showDataLinear(1, phase.data(), freq.data());
    setXAxisScale(1, m_fXmin);
}

// Leaves the spectrum in m_y and its frequencies in m_x without drawing. A showCurve that uses the
// work vectors must follow, or showDataDB with null y data for a display in dB.
void TovixStaticPlotVector::computeAbsDFT(T_FLOAT* pfYData, T_FLOAT fSampleRate, T_BOOL bSquare, T_INT iNumFreqbins,
                                          T_INT iDataLength)
{
    if (pfYData == nullptr || m_iDataSize == 0)
        return;
    // At most data-size bins fit the vectors.
    const int iBins = (iNumFreqbins < 0 || iNumFreqbins > m_iDataSize) ? m_iDataSize : iNumFreqbins;
    // The number of samples is independent of the number of bins and is not limited by the data
    // size. A negative length means data-size samples, which pfYData must then hold.
    const int iSamples = iDataLength < 0 ? m_iDataSize : iDataLength;
    if (iBins == 0)
        return;
    // The grid must match the angles used below. At a sample rate of 16000 with 4 bins, bin 1 lies
    // at 2000 Hz and has the angle step pi / 4.
    setXDataVector(0.0f, fSampleRate * 0.5f, 0, iBins);
    for (int i = 0; i < iBins; ++i)
    {
        const double dStep = i * M_PI / iBins;
        double dRe = 0.0, dIm = 0.0;
        // A direct sum, so the bin and sample counts need not be powers of two, but the cost grows
        // with their product.
        for (int j = 0; j < iSamples; ++j)
        {
            const float fTheta = static_cast<float>(j * dStep);
            dRe += pfYData[j] * std::cos(fTheta);
            dIm -= pfYData[j] * std::sin(fTheta);
        }
        const double dPower = dRe * dRe + dIm * dIm;
        // The result is not divided by the length: 100 samples of 1 give 100 in bin 0, or 10000
        // when squared. The addend keeps the magnitude above 0, at about 3.2e-8 for silence.
        m_y[i] = bSquare ? dPower : std::sqrt(static_cast<float>(dPower + 1e-15));
    }
}

// ------------------------------------------------------------ export

void TovixStaticPlotVector::exportDataToFile()
{
    QString qFilter;
    const QString qName = tovixStaticPlotSaveFileName(this, tr("Save Image"), tovixStaticPlotExportFolder(),
                                                      tr("tvb file (*.tvb);;"), &qFilter);
    // An empty name means that the dialog was cancelled.
    if (qName.isEmpty())
        return;

    QString qInfoText = QStringLiteral("x_label: ") + getAxisTitle(QwtPlot::xBottom) + QStringLiteral(";\r\n yleft_label: ") +
                    getAxisTitle(QwtPlot::yLeft) + QStringLiteral(";\r\n yright_label: ") +
                    getAxisTitle(QwtPlot::yRight);
    for (int c = 0; c < m_iNumCurves; ++c)
        qInfoText += QStringLiteral(";\r\n legend entry: ") + getDataLabel(c);
    qInfoText += QStringLiteral(";\r\n");
    // Both byte arrays are named variables because the writer gets bare pointers into them, which
    // must stay valid during the call. Characters outside Latin-1 are lost in the info text, while
    // the file name is passed as UTF-8.
    const QByteArray info = qInfoText.toLatin1();
    const QByteArray name = qName.toUtf8();

    // The last two sizes match the record buffer below, 2 rows of data-size values.
    const int piSizes[3] = {0, 2, m_iDataSize};
    tTovixAlgCoreTvbFileInfo* psFile =
        TovixAlgCoreTvbWriterOpen(name.constData(), nullptr, 3, 2, 4, piSizes, info.constData());
    if (psFile == nullptr)
        return;
    // A handle can come back together with an error, so it still has to be closed on this path.
    if (TovixAlgCoreTvbGetError(psFile) != 0)
    {
        TovixAlgCoreMessage("Save data to file failed, file cannot be opened.", TOVIX_MESSAGE_WARNING);
        TovixAlgCoreTvbWriterClose(psFile, nullptr);
        return;
    }
    T_FLOAT** ppfRecord = nullptr;
    // At least one column is requested, so a plot with data size 0 does not ask for an empty
    // block. The free call below has to repeat the same sizes.
    if (TovixAlgCoreMemmanAlloc2D(&ppfRecord, 2, std::max(m_iDataSize, 1), sizeof(T_FLOAT), "ppfRecord", nullptr) !=
        0)
    {
        TovixAlgCoreMessage("Save data to file failed, no memory for the data.", TOVIX_MESSAGE_WARNING);
        TovixAlgCoreTvbWriterClose(psFile, nullptr);
        return;
    }
    // Row 0 the y values, row 1 the x values; samples a curve does not hold
    // (after showCurve with fewer points) are written as 0.
    for (int c = 0; c < m_iNumCurves; ++c)
    {
        for (int i = 0; i < m_iDataSize; ++i)
        {
            ppfRecord[0][i] = getYDataOfCurve(c, i);
            ppfRecord[1][i] = getXDataOfCurve(c, i);
        }
        // One record per curve, in the order of the legend entries in the info text. Hidden curves
        // are written too.
        TovixAlgCoreTvbWriterAppend(psFile, ppfRecord);
    }
    TovixAlgCoreMemmanFree2D(&ppfRecord, 2, std::max(m_iDataSize, 1), sizeof(T_FLOAT), nullptr);
    TovixAlgCoreTvbWriterClose(psFile, nullptr);
}
