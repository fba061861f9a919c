/*
 * Computes the response of a second-order peak filter, builds the parameter and plot pages for
 * resonances and polynomial curves, and draws data into those plots. The design function turns
 * centre, bandwidth and gain into three coefficients, which the response function evaluates one
 * frequency at a time on the points of the grid function. The two build functions return the
 * widgets that the show functions later fill. In the resonance plots curve 0 is the computed
 * response and curve 1 the measured one, so measured data needs a layout with two curves.
 */
#include "gui/syssim/medical_resonance_pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "core/pal/polynomial.h"
#include "plotter/static_plot_vector.h"

const int kPlotMinimumWidth = 200;

// Yields the coefficients of a peak filter whose gain is V at the centre and 1 at 0 Hz and at half
// the sample rate. The bandwidth must stay below half the sample rate, where the tangent has its
// pole.
void medicalPeakFilterDesign(double dCentre, double dBandwidth, double dGaindB, double dSampleRate, double* pdAlpha,
                             double* pdBeta, double* pdGamma)
{
    // From decibels to a linear factor: 20 dB gives 10, -20 dB gives 0.1.
    const double V = std::pow(10.0, dGaindB / 20.0);
    const double t = std::tan(M_PI * dBandwidth / dSampleRate);
    // A cut uses V in place of 1, which makes it the exact inverse of the boost by 1 / V. With a
    // bandwidth of a quarter of the sample rate t is 1, so V = 2 gives a = 0 and V = 0.5 gives a =
    // 0.5 / 1.5 = 0.333. At V = 1 both forms agree, so there is no jump between them.
    const double a = V >= 1.0 ? (t - 1.0) / (t + 1.0) : (t - V) / (t + V);
    *pdAlpha = a;
    *pdBeta = -std::cos(2.0 * M_PI * dCentre / dSampleRate) * (1.0 - a);
    *pdGamma = (V - 1.0) / 2.0;
}

// Evaluates the transfer function on the unit circle at a single frequency. The magnitude is
// linear, not in decibels, and the phase lies within -180 .. 180 degrees.
void medicalPeakFilterResponse(double dAlpha, double dBeta, double dGamma, double dFrequency, double dSampleRate,
                               double* pdMagnitude, double* pdPhaseDegrees)
{
    // Numerator (1 + g + g a) + b z^-1 - (a + g + g a) z^-2 over the
    // allpass denominator 1 + b z^-1 - a z^-2.
    const double b0 = 1.0 + dGamma + dGamma * dAlpha;
    const double b2 = dAlpha + dGamma + dGamma * dAlpha;
    // Angle per sample: half the sample rate maps to pi.
    const double w = 2.0 * M_PI * dFrequency / dSampleRate;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    // With z^-k = cos(k w) - j sin(k w) the sine terms enter the imaginary parts with the opposite
    // sign of their coefficients.
    const double dRe = 1.0 + dBeta * c1 - dAlpha * c2;
    const double dIm = -dBeta * s1 + dAlpha * s2;
    const double nRe = b0 + dBeta * c1 - b2 * c2;
    const double nIm = -dBeta * s1 + b2 * s2;
    // The tiny addend keeps the divisions below finite if the denominator vanishes.
    const double d2 = dRe * dRe + dIm * dIm + 1e-20;
    const double re = (nRe * dRe + nIm * dIm) / d2;
    const double im = (nIm * dRe - nRe * dIm) / d2;
    double phase = std::atan(im / re);
    // The arctangent covers just -90 .. 90 degrees, so a negative real part needs half a turn
    // more. For re = -1 and im = 1 it gives -45, corrected to 135; for re = -1 and im = -1 it
    // gives 45, corrected to -135.
    if (re < 0.0 && im > 0.0)
        phase += M_PI;
    else if (re < 0.0 && im <= 0.0)
        phase -= M_PI;
    *pdMagnitude = std::sqrt(re * re + im * im + 1e-20);
    *pdPhaseDegrees = phase * 180.0 / M_PI;
}

// Evenly spaced frequencies, both ends included: n = 3 at a sample rate of 1000 gives 10, 255 and
// 500 Hz.
double medicalResonanceGridPoint(int k, int n, double dSampleRate)
{
    // The last point is returned directly, so rounding cannot push it past half the sample rate.
    // With n = 1 this also avoids the division by zero.
    if (k >= n - 1)
        return 0.5 * dSampleRate;
    return kMedicalResonanceLowest + k * (0.5 * dSampleRate - kMedicalResonanceLowest) / (n - 1);
}

// Rounds to six significant digits: 1234.567 with unit Hz becomes " = 1234.57 Hz".
QString medicalValueText(double dValue, const QString& qUnit)
{
    return QStringLiteral(" = ") + QString::number(dValue, 'g', 6) + QStringLiteral(" ") + qUnit;
}

// The widgets become descendants of pOwner, which deletes them; the returned structure merely
// points to them. pOwner must not have a layout yet, as one is installed here. The returned lists
// are indexed by channel, from 0, while the titles count from 1.
tMedicalResonancePages buildMedicalResonancePages(QWidget* pOwner, int iNumChannels, double dSampleRate,
                                                  const tMedicalResonanceLayout& layout,
                                                  const std::function<QList<QPair<QString, QString>>(int)>& rows)
{
    tMedicalResonancePages pages;
    QWidget* pContent = new QWidget(pOwner);
    QGridLayout* pOuter = new QGridLayout(pOwner);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pContent, 0, 0);
    QGridLayout* pGrid = new QGridLayout(pContent);
    pages.pDataTabs = new TovixTabWidget(pContent);
    // The parameter pages do not scroll: their minimum widths reach the
    // grid, and the plots give way.
    pages.pDataTabs->setPagesScroll(false);
    pages.pPlotTabs = new TovixTabWidget(pContent);
    // A plot is created for at least two points, whatever the layout asks for.
    const int iPoints = layout.iNumPoints > 1 ? layout.iNumPoints : 2;
    for (int i = 0; i < iNumChannels; ++i)
    {
        const int n = i + 1;
        QWidget* pPage = new QWidget(pages.pDataTabs);
        QGridLayout* pPageGrid = new QGridLayout(pPage);
        if (!layout.bStacked)
            pPageGrid->setContentsMargins(5, 5, 5, 5);
        QGroupBox* pGroup =
            new QGroupBox(QObject::tr("Peak equalizer parameters for channel %1").arg(n), pPage);
        if (!layout.bStacked)
            pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pPageGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
        QGridLayout* pBox = new QGridLayout(pGroup);
        if (layout.bStacked)
            pBox->setContentsMargins(5, 5, 5, 5);
        pBox->setAlignment(Qt::AlignTop);
        // Row 0 is a blank spacer, so parameter k sits in row k + 1.
        pBox->addWidget(new QLabel(QStringLiteral(" "), pGroup), 0, 0);
        QList<QLabel*> values;
        const QList<QPair<QString, QString>> r = rows(i);
        for (int k = 0; k < r.size(); ++k)
        {
            pBox->addWidget(new QLabel(r[k].first, pGroup), k + 1, 0);
            QLabel* pValue = new QLabel(r[k].second, pGroup);
            pBox->addWidget(pValue, k + 1, 1);
            values.append(pValue);
        }
        keepMinimumWidth(pGroup, 0);  // the title shown whole, in the fonts it gets
        pages.parameterLabels.append(values);
        pages.pDataTabs->addTab(pPage, QObject::tr("Sensor %1").arg(n));

        QWidget* pPlotPage = new QWidget(pages.pPlotTabs);
        // Exactly one of the two layouts is created. Stacked pages put title, plot, title, plot
        // below each other; otherwise the two plots stand side by side under their titles. addPlot
        // tells the cases apart by pColumn.
        QGridLayout* pPlotGrid = layout.bStacked ? nullptr : new QGridLayout(pPlotPage);
        QVBoxLayout* pColumn = layout.bStacked ? new QVBoxLayout(pPlotPage) : nullptr;
        auto addPlot = [&](int iColumn, const QString& qTitle, const QString& qYLabel) {
            QLabel* pTitle = new QLabel(qTitle, pPlotPage);
            pTitle->setAlignment(Qt::AlignCenter);
            if (pColumn != nullptr)
                pColumn->addWidget(pTitle);
            else
                pPlotGrid->addWidget(pTitle, 0, iColumn);
            TovixStaticPlotVector* p =
                new TovixStaticPlotVector(pPlotPage, static_cast<float>(kMedicalResonanceLowest),
                                          static_cast<float>(0.5 * dSampleRate), iPoints, layout.iNumCurves,
                                          layout.iNumCurves, false, true);
            p->setXLabel(QObject::tr("Frequency in Hz"));
            p->setYLabel(qYLabel);
            p->setDataLabel(0, QObject::tr("Simulated sensor"));
            p->setDataLabelPosition(-1, 0, 0);
            p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // The plots give way to the parameter list on a narrow page.
            p->setMinimumWidth(kPlotMinimumWidth);
            if (pColumn != nullptr)
                pColumn->addWidget(p, 1);
            else
                pPlotGrid->addWidget(p, 1, iColumn);
            return p;
        };
        pages.magnitudePlots.append(addPlot(0, layout.qMagnitudeTitle, layout.qMagnitudeYLabel));
        pages.phasePlots.append(addPlot(1, layout.qPhaseTitle, QObject::tr("Phase in degrees")));
        // Spare height goes to the plots in row 1 and not to the titles.
        if (pPlotGrid != nullptr)
            pPlotGrid->setRowStretch(1, 1);
        // Both tab widgets get their pages in the same loop, so one index means the same sensor on
        // either side.
        pages.pPlotTabs->addTab(pPlotPage, QObject::tr("Resonance %1").arg(n));
    }
    pGrid->addWidget(pages.pDataTabs, 0, 0);
    pGrid->addWidget(pages.pPlotTabs, 0, 1);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);
    return pages;
}

tMedicalCurvePages buildMedicalCurvePages(QWidget* pOwner, int iNumChannels, int iOrder, float* const* ppfCoeff,
                                          float* const* ppfNodes, int iPoints, const QString& qTitle,
                                          const QString& qYLabel)
{
    tMedicalCurvePages pages;
    if (iNumChannels > 0)
    {
        // A polynomial of order n has n + 1 nodes, so index iOrder is the last one. The first and
        // last node serve as the ends of the range, which presumes nodes in ascending order.
        // Without channels the range keeps its initial values.
        pages.fXMin = ppfNodes[0][0];
        pages.fXMax = ppfNodes[0][iOrder];
    }
    const float fXMin = pages.fXMin, fXMax = pages.fXMax;
    QWidget* pContent = new QWidget(pOwner);
    QGridLayout* pOuter = new QGridLayout(pOwner);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pContent, 0, 0);
    QGridLayout* pGrid = new QGridLayout(pContent);
    pages.pTabs = new TovixTabWidget(pContent);
    pages.pTabs->setPagesScroll(false);  // see buildMedicalResonancePages
    for (int c = 0; c < iNumChannels; ++c)
    {
        QWidget* pPage = new QWidget(pages.pTabs);
        QGridLayout* pPageGrid = new QGridLayout(pPage);
        pPageGrid->setContentsMargins(5, 5, 5, 5);
        QGroupBox* pGroup = new QGroupBox(QObject::tr("Newton coefficients for channel %1").arg(c + 1), pPage);
        pPageGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
        QGridLayout* pBox = new QGridLayout(pGroup);
        pBox->setAlignment(Qt::AlignTop);
        pBox->addWidget(new QLabel(QStringLiteral(" "), pGroup), 0, 0);
        QList<QLabel*> values;
        for (int j = 0; j <= iOrder; ++j)
        {
            const float f = ppfCoeff[c][j];
            pBox->addWidget(new QLabel(QStringLiteral("d(%1)").arg(j), pGroup), j + 1, 0);
            // Numbers without a minus sign get two more spaces to line up roughly with negative
            // ones: " =   0.5" above " = -0.5".
            QLabel* pValue = new QLabel((f < 0.0f ? QStringLiteral(" = ") : QStringLiteral(" =   ")) +
                                            QString::number(static_cast<double>(f), 'g', 6),
                                        pGroup);
            pBox->addWidget(pValue, j + 1, 1);
            values.append(pValue);
        }
        keepMinimumWidth(pGroup, 0);  // the title shown whole, in the fonts it gets
        pages.values.append(values);
        pages.pTabs->addTab(pPage, QObject::tr("Sensor %1").arg(c + 1));
    }
    if (iNumChannels > 0)
        pages.pTabs->setCurrentIndex(0);
    pGrid->addWidget(pages.pTabs, 0, 0, 2, 1);
    QLabel* pTitle = new QLabel(qTitle, pContent);
    pTitle->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(pTitle, 0, 1);
    // The plot is created with at least one curve, even when there are no sensors.
    pages.pPlot = new TovixStaticPlotVector(pContent, fXMin, fXMax, iPoints, iNumChannels > 0 ? iNumChannels : 1, 0,
                                            false, true);
    pages.pPlot->setXLabel(QObject::tr("Magnetic flux in T"));
    pages.pPlot->setYLabel(qYLabel);
    pages.pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pages.pPlot->setMinimumWidth(kPlotMinimumWidth);
    pGrid->addWidget(pages.pPlot, 1, 1);
    pGrid->setRowStretch(1, 1);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);
    return pages;
}

void showMedicalNewtonCurves(TovixStaticPlotVector* pPlot, int iNumChannels, int iOrder, double* const* ppdNodes,
                             double* const* ppdCoeff, float fXMin, float fXMax, int iPoints)
{
    // The grid step divides by iPoints - 1.
    if (iPoints < 2)
        return;
    std::vector<double> x(static_cast<size_t>(iPoints)), y(static_cast<size_t>(iPoints));
    for (int k = 0; k < iPoints; ++k)
        x[static_cast<size_t>(k)] = fXMin + static_cast<float>(k) * (fXMax - fXMin) / static_cast<float>(iPoints - 1);
    // The label sits at four fifths of the curve: index 800 of 1001 points. The product is below
    // iPoints, so the index stays in range.
    const size_t iLabel = static_cast<size_t>(0.8 * iPoints);
    for (int c = 0; c < iNumChannels; ++c)
    {
        for (int k = 0; k < iPoints; ++k)
        {
            double d = 0.0;
            if (iOrder > 0)
                TovixPalNewtonPolynomialEval1DDouble(ppdNodes[c], ppdCoeff[c], x[static_cast<size_t>(k)], &d, iOrder);
            y[static_cast<size_t>(k)] = d;
        }
        pPlot->showCurve(c, y.data(), x.data(), iPoints);
        pPlot->setDataLabel(c, QObject::tr("Simulated sensor %1").arg(c + 1));
        pPlot->setDataLabelPosition(c, static_cast<float>(x[iLabel]), static_cast<float>(y[iLabel]));
    }
}

// Draws the computed response as curve 0, either on its own grid or, with pfMeasured given,
// starting near the first measured frequency. pdX must be ascending, and pfMeasured must hold as
// many values as are shown.
void showMedicalResponse(TovixStaticPlotVector* pMagnitude, TovixStaticPlotVector* pPhase, const double* pdX,
                         const double* pdMagnitude, const double* pdPhase, int n, int iNumPoints,
                         const float* pfMeasured)
{
    if (pfMeasured == nullptr)
    {
        // Never more points than were computed or than iNumPoints allows.
        const int iShown = n < iNumPoints ? n : iNumPoints;
        pMagnitude->showCurve(0, const_cast<double*>(pdMagnitude), const_cast<double*>(pdX), iShown);
        pPhase->showCurve(0, const_cast<double*>(pdPhase), const_cast<double*>(pdX), iShown);
        return;
    }
    // Looks for the first grid point in the same whole hertz as the first measured frequency, so
    // 12.4 can match a grid point at 12.1. If there is none, the first point at or above it is
    // taken, and failing that the start of the grid.
    int t = -1;
    for (int k = 0; k < n && t < 0; ++k)
        if (static_cast<long long>(pdX[k]) == static_cast<long long>(pfMeasured[0]))
            t = k;
    for (int k = 0; k < n && t < 0; ++k)
        if (pdX[k] >= pfMeasured[0])
            t = k;
    if (t < 0)
        t = 0;
    // Limited by the values left from t on: n = 1000, t = 200 and iNumPoints = 900 show 800
    // points.
    const int iShown = n - t < iNumPoints ? n - t : iNumPoints;
    std::vector<double> xs(static_cast<size_t>(iShown));
    for (int k = 0; k < iShown; ++k)
        xs[static_cast<size_t>(k)] = pfMeasured[k];
    pMagnitude->showCurve(0, const_cast<double*>(pdMagnitude) + t, xs.data(), iShown);
    pPhase->showCurve(0, const_cast<double*>(pdPhase) + t, xs.data(), iShown);
}

void showMedicalMeasured(TovixStaticPlotVector* pMagnitude, TovixStaticPlotVector* pPhase, const float* pfFrequency,
                         const float* pfMagnitude, const float* pfPhase, int iLength)
{
    // showCurve is given double buffers here, so the float data is converted first.
    std::vector<double> x(pfFrequency, pfFrequency + iLength), m(pfMagnitude, pfMagnitude + iLength),
        phi(pfPhase, pfPhase + iLength);
    pMagnitude->showCurve(1, m.data(), x.data(), iLength);
    pPhase->showCurve(1, phi.data(), x.data(), iLength);
    for (TovixStaticPlotVector* p : {pMagnitude, pPhase})
    {
        p->setDataLabel(1, QObject::tr("Real sensor"));
        p->setDataLabelPosition(-1, 0, 0);
    }
}

void selectSamePage(QTabWidget* pTabs, int iIndex)
{
    // If two tab widgets follow each other through this function, the answering call finds the
    // index already equal and the exchange ends.
    if (pTabs->currentIndex() != iIndex)
        pTabs->setCurrentIndex(iIndex);
}
