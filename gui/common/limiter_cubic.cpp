/*
 * Edits the two scales of a cubic soft limiter and draws the transfer curve they give. Each change
 * of a box goes the same way: the new value is stored in the module, the curve's points are
 * recomputed into the member arrays, and the plot is redrawn from them. The module struct is the
 * shared state, since each slot takes the scale it does not change from there.
 */
#include "gui/common/limiter_cubic.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "core/common/limiter_cubic.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_vector.h"

TabAlgoStructureTovixCubicLimiter::TabAlgoStructureTovixCubicLimiter(tTovixAlgCoreCommonLimiterCubic* psLimiter,
                                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psLimiter(psLimiter)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setFixedWidth(300);
    pScroll->setWidgetResizable(true);
    pLayout->addWidget(pScroll);
    QWidget* pInner = new QWidget(pScroll);
    QVBoxLayout* pBox = new QVBoxLayout(pInner);
    pScroll->setWidget(pInner);

    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Parameters"), pInner);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(QStringLiteral("Input scale factor"), pGroup), 1, 0);
    m_pInputScale = new QDoubleSpinBox(pGroup);
    m_pInputScale->setObjectName(QStringLiteral("InputScale"));
    m_pInputScale->setRange(0.3, 10.0);
    m_pInputScale->setSingleStep(0.1);
    // A spin box clamps to its range and rounds to its decimals, so a configured scale of 0.1
    // shows as 0.30. The module keeps 0.1, and the first curve is computed from the module's
    // value, not from the box.
    m_pInputScale->setValue(double(psLimiter->fMaxInputScale));
    pGrid->addWidget(m_pInputScale, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Output scale factor"), pGroup), 2, 0);
    m_pOutputScale = new QDoubleSpinBox(pGroup);
    m_pOutputScale->setObjectName(QStringLiteral("OutputScale"));
    m_pOutputScale->setRange(0.0, 10.0);
    m_pOutputScale->setSingleStep(0.1);
    m_pOutputScale->setValue(double(psLimiter->fMaxOutputScale));
    pGrid->addWidget(m_pOutputScale, 2, 1);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 2);
    pBox->addWidget(pGroup);

    computeLimiterCurve(psLimiter->fMaxInputScale, psLimiter->fMaxOutputScale);
    m_pPlot = new TovixStaticPlotVector(this, -1.8f, 1.8f, kNumPoints, 1, 0, false, true);
    pLayout->addWidget(m_pPlot);
    plotLimiterCurve(psLimiter->fMaxOutputScale);
    // Connected last: the slots draw into m_pPlot, and setting the initial values above must not
    // store anything in the module.
    connect(m_pInputScale, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCubicLimiter::updateinputscale);
    connect(m_pOutputScale, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCubicLimiter::updateoutputscale);
}

// Fills both arrays in three runs: a flat lower end, a flat upper end and the module's curve
// between. Example with input scale 1: d = 6/65, about 0.092, and 2/d is 21.7, so e = 21. Points 0
// to 20 and 45 to 65 are flat, and points 21 to 44 are evaluated.
void TabAlgoStructureTovixCubicLimiter::computeLimiterCurve(float fInputScale, float fOutputScale)
{
    // The curve spans +-(I + 2) so that both saturated ends show.
    const float d = 2.0f * (fInputScale + 2.0f) / float(kNumIntervals);
    // Rounding down keeps the flat runs inside the saturated zones, which are 2 wide on each side.
    // For an input scale of zero or more, e is at most 32, so the two runs cannot meet within the
    // 66 points.
    const int e = int(2.0f / d);
    m_iSaturated = e;
    for (int k = 0; k < kNumPoints; ++k)
        m_pfX[k] = -(fInputScale + 2.0f) + float(k) * d;
    for (int k = 0; k < e && k < kNumPoints; ++k)
        m_pfY[k] = -2.0f / 3.0f * fOutputScale;
    for (int k = kNumPoints - e; k < kNumPoints; ++k)
        if (k >= 0)
            m_pfY[k] = 2.0f / 3.0f * fOutputScale;
    // The points between follow the module's own curve, which saturates
    // beyond +-I as the process does.
    for (int k = e; k <= kNumIntervals - e; ++k)
        m_pfY[k] = TovixAlgCoreCommonLimiterCubicCurve(m_pfX[k], fInputScale, fOutputScale);
}

void TabAlgoStructureTovixCubicLimiter::plotLimiterCurve(float fYmax)
{
    // The curve levels off at two thirds of the output scale, so limits of the full scale leave a
    // margin above and below it.
    m_pPlot->setYLimits(-fYmax, fYmax);
    // The y values come first, then the x values.
    m_pPlot->showDataLinear(0, m_pfY, m_pfX, 0.0f, 1.0f);
    m_pPlot->setYLabel(QStringLiteral("Output"));
    m_pPlot->setXLabel(QStringLiteral("Input"));
}

void TabAlgoStructureTovixCubicLimiter::updateinputscale(double dValue)
{
    TovixAlgCoreFieldStore(&m_psLimiter->fMaxInputScale, float(dValue));
    computeLimiterCurve(float(dValue), m_psLimiter->fMaxOutputScale);
    plotLimiterCurve(m_psLimiter->fMaxOutputScale);
}

void TabAlgoStructureTovixCubicLimiter::updateoutputscale(double dValue)
{
    TovixAlgCoreFieldStore(&m_psLimiter->fMaxOutputScale, float(dValue));
    computeLimiterCurve(m_psLimiter->fMaxInputScale, float(dValue));
    plotLimiterCurve(float(dValue));
}
