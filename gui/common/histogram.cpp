/*
 * Shows a module's histograms, one per interval of most recent values, each with a Gaussian curve,
 * in a single plot. The constructor creates a bar item, a curve and a check box per interval and
 * ends with a first updateHistogram(); each update request runs that method again on the copy the
 * processing has published. The three lists share the interval index, so they must be filled in
 * the same order. The curve points are allocated in the module's memory context, so the module
 * must outlive the tab. The INI text is produced separately, from the module alone.
 */
#include "gui/common/histogram.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPen>
#include <QScrollArea>
#include <qwt_interval.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_histogram.h>
#include <qwt_samples.h>

#include "core/common/histogram.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "gui/common/plot_grid.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

QString TovixAlgstructCommonHistogram::generateIniText() const
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psHistogram->psMemManagement);
    // Falls back to the key of the module type when this instance has none.
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonHistogramGetType()->pcKey);
    const IniParamWriter w(TovixAlgCoreCommonHistogramGetType()->ppsTables[0], m_psHistogram, key);
    return w.line(QStringLiteral("    "), &m_psHistogram->bActive) + iniLineBreaks(1);
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixCommonHistogram::TabAlgoStructureTovixCommonHistogram(tTovixAlgCoreCommonHistogram* psHistogram,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_rwaveanalysis_histogram.html")),
      m_psHistogram(psHistogram)
{
    setObjectName(QStringLiteral("Histogram"));
    const tTovixAlgCoreCommonHistogram* ps = psHistogram;
    const int K = ps->iNumIntervalsHist;
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Histogram"));
    pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
    m_pPlot = new QwtPlot;
    pGrid->addWidget(m_pPlot, 1, 0);
    m_pPlot->setCanvasBackground(Qt::white);
    tovixAttachGrayGrid(m_pPlot);
    // The curve's points live in the module's memory context, beside the
    // arrays they are drawn from (freed with the tab).
    m_iXYLength = ps->iNumBins > 0 ? ps->iNumBins : 1;
    // Row 0 holds the x values and row 1 the y values. The length is kept in a member because
    // freeing needs the same sizes, and it is at least 1 so that a module without bins still asks
    // for a valid block. After a failure the bars are still drawn, as later uses check the
    // pointer.
    if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&m_ppdHistXYCoordinate), 2, m_iXYLength, int(sizeof(double)),
                                  "ppdHistXYCoordinate", ps->psMemManagement) != 0)
        TovixAlgCoreMessage("Histogram: no memory for the curve points; the Gaussian is not drawn.",
                            TOVIX_MESSAGE_ERROR);
    for (int k = 0; k < K; k++)
    {
        const int h = (300 / K) * k + 120;
        QColor colour = QColor::fromHsl(h, 255, 127);
        QwtPlotHistogram* pHist = new QwtPlotHistogram(QStringLiteral("Histogram"));
        // The bars are half transparent so that overlapping intervals remain visible through each
        // other; the curve gets the same colour, opaque.
        colour.setAlpha(127);
        pHist->setBrush(QBrush(colour));
        QwtPlotCurve* pCurve = new QwtPlotCurve;
        colour.setAlpha(255);
        pCurve->setPen(QPen(colour));
        pHist->attach(m_pPlot);
        pCurve->attach(m_pPlot);
        m_histograms.push_back(pHist);
        m_curves.push_back(pCurve);
    }
    const QString axis = QString::fromUtf8(ps->pcAxisText != nullptr ? ps->pcAxisText : "");
    m_pPlot->setAxisTitle(QwtPlot::xBottom, axis);
    m_pPlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("Counts"));

    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    m_pMode = new QComboBox;
    m_pMode->setFixedWidth(200);
    // The order of the entries matters: updateHistogram() takes index 1 as density.
    m_pMode->addItem(QStringLiteral("Counts"));
    m_pMode->addItem(QStringLiteral("Density"));
    pGroupGrid->addWidget(m_pMode, 0, 0);
    for (int k = 0; k < K; k++)
    {
        // Interval k covers the newest (k + 1) / K of the buffer: with 1000 values and four
        // intervals the labels read 250, 500, 750 and 1000.
        QCheckBox* pBox = new QCheckBox(QStringLiteral("Last ") +
                                        QString::number((k + 1) * ps->iLengthBuffer / K, 'g', 6) +
                                        QStringLiteral(" values"));
        pBox->setChecked(true);
        // Fills two rows column by column, starting right of the mode box: k = 0 and 1 go to
        // column 1, k = 2 and 3 to column 2.
        pGroupGrid->addWidget(pBox, k % 2, k / 2 + 1);
        m_checkBoxes.push_back(pBox);
    }
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);
    // Has to come last, since it reads the mode box and every check box.
    updateHistogram();
}

TabAlgoStructureTovixCommonHistogram::~TabAlgoStructureTovixCommonHistogram()
{
    // Items the plot does not hold (detached) are deleted here; the plot
    // deletes the attached ones.
    for (QwtPlotHistogram* pHist : m_histograms)
        if (pHist->plot() == nullptr)
            delete pHist;
    for (QwtPlotCurve* pCurve : m_curves)
        if (pCurve->plot() == nullptr)
            delete pCurve;
    // The curves keep their own copies of the points, so the block can go before the plot deletes
    // its attached curves.
    if (m_ppdHistXYCoordinate != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&m_ppdHistXYCoordinate), 2, m_iXYLength,
                                 int(sizeof(double)), m_psHistogram->psMemManagement);
}

void TabAlgoStructureTovixCommonHistogram::handleUpdateRequest(const QString& path)
{
    (void)path;
    updateHistogram();
}

void TabAlgoStructureTovixCommonHistogram::updateHistogram()
{
    // The copy the frames published, held while it is drawn.
    const tTovixAlgCoreCommonHistogramShownScope sShown(m_psHistogram);
    const tTovixAlgCoreCommonHistogram* ps = sShown.get();
    // The point rows were sized from the bin count at construction, so this count must not grow
    // beyond it.
    const int Nb = ps->iNumBins;
    const double dMin = ps->fBinMin, dRes = ps->fBinRes, dMax = ps->fBinMax;
    const bool bDensity = m_pMode->currentIndex() == 1;
    // These start values also mean "not found yet" in the search for the first and last filled bin
    // below.
    double xLow = 0.0, xHigh = dMax;
    // Runs from the longest interval to the shortest, so the longest ticked one is the first to
    // set the axis range.
    for (int k = ps->iNumIntervalsHist - 1; k >= 0; k--)
    {
        // A hidden interval is only detached, ready to be attached again, and is skipped before it
        // can influence the axis range.
        if (!m_checkBoxes[k]->isChecked())
        {
            m_histograms[k]->detach();
            m_curves[k]->detach();
            continue;
        }
        const float* pfCounts = ps->ppfHist[0][k];
        // The total needs a pass of its own, because every density value below is divided by it.
        double dSum = 0.0;
        for (int m = 0; m < Nb; m++)
            dSum += pfCounts[m];
        QVector<QwtIntervalSample> samples(Nb);
        for (int m = 0; m < Nb; m++)
        {
            // Bin m counts [edge(m-1), edge(m)); bin 0 everything below min.
            const double dUpper = dMin + m * dRes;
            // With a minimum of 0 and a width of 10, bin 3 is drawn from 20 to 30, and bin 0 from
            // -10 to 0 although it collects everything lower.
            const double dLower = dUpper - dRes;
            double dValue = pfCounts[m];
            // Scales the bars to a total area of 1: counts 2, 6, 2 at width 0.5 become 0.4, 1.2,
            // 0.4. An interval with no counts gives 0 instead of a division by zero.
            if (bDensity)
                dValue = dSum > 0.0 ? dValue / (dSum * dRes) : 0.0;
            samples[m] = QwtIntervalSample(dValue, QwtInterval(dLower, dUpper, QwtInterval::ExcludeMaximum));
            if (m_ppdHistXYCoordinate != nullptr)
            {
                m_ppdHistXYCoordinate[0][m] = dUpper;
                m_ppdHistXYCoordinate[1][m] = ps->ppfGaussianFunction[0][k][m];
            }
            // One loop searches from both ends, m upwards for the low limit and Nb - 1 - m
            // downwards for the high one, each with a margin of five bins. With minimum 0 and
            // width 10, a first filled bin 30 gives 300 - 10 - 50 = 240, and a last filled bin 60
            // gives 600 + 50 = 650.
            if (xLow == 0.0 && pfCounts[m] > 0.0f)
                xLow = dLower - 5.0 * dRes;
            if (xHigh == dMax && pfCounts[Nb - 1 - m] > 0.0f)
                xHigh = dMin + (Nb - 1 - m) * dRes + 5.0 * dRes;
        }
        m_histograms[k]->setSamples(samples);
        if (m_ppdHistXYCoordinate != nullptr)
            m_curves[k]->setSamples(m_ppdHistXYCoordinate[0], m_ppdHistXYCoordinate[1], Nb);
        // Brings back items detached by an earlier update; for those already in the plot it
        // changes nothing.
        m_histograms[k]->attach(m_pPlot);
        m_curves[k]->attach(m_pPlot);
        m_pPlot->setAxisTitle(QwtPlot::xBottom,
                              QString::fromUtf8(ps->pcAxisText != nullptr ? ps->pcAxisText : ""));
        m_pPlot->setAxisTitle(QwtPlot::yLeft, bDensity ? QStringLiteral("Density") : QStringLiteral("Counts"));
    }
    if (!(xHigh == 0.0 && xLow == dMax))
        m_pPlot->setAxisScale(QwtPlot::xBottom, xLow, xHigh);
    // A single redraw after all changes, still while the published copy is held.
    m_pPlot->replot();
}
